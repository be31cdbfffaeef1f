// The built-in texts of the banner ad: the board Gloamwardhollow, its number, software, speeds,
// files, support, groups, networks and rules, as the BannerBoard the ad shows when its host hands
// in no other, and the few texts that belong to no board. The new-user password is not built in:
// the host reads it at start.
#pragma once

#include <cstdint>

#include "bannerad/board.h"

namespace bannerad {

constexpr const char* kBoardName = "Gloamwardhollow";

inline constexpr BannerBoard kBuiltInBoard = {
    .name = kBoardName,
    .dialInNumber = "313.555.0137",
    .software = "Wirestem 2.4",
    .speeds = "144OO/288OO",
    .files = "O-3 Days Warez",
    .support = {"IBM Support", "Super NES/Genesis Support", "HPAVC Support"},
    .groupNames = {"Quaver", "Nightoak", "Brasslantern", "Fenn", "Oxl", "Cobalt Weavers Guild",
                   "Lanternfish Coop"},
    .groupTags = {"QVR", "NOK", "BRL", "", "", "CWG", "LFC"},
    .groupRoles = {"Memberboard", "Courier HQ", "Memberboard", "Memberboard", "Distro Site",
                   "Western USHQ", "Net"},
    // Row 12 shows the first group's name as its first network.
    .firstNetworkName = {},
    .networkName = "Tidal",
    .ruleLines = {"New User Voting/New User Password ENFORCED",
                  "LD Callers/Artists/Traders all welcome"},
};

// Row 15 shows the board's new-user password, which the operator sets at start-up; without
// one it shows this mask, as long as a password, so that the line keeps its columns.
constexpr uint8_t kPasswordLength = 7;
constexpr const char* kPasswordMask = "*******";

// The SAUCE record of the capture's ANSI art. The date is fixed so that the same run gives
// the same file.
constexpr const char* kAnsAuthor = "Gloamward SysOp";
constexpr const char* kAnsGroup = "Gloamwardhollow BBS";
constexpr const char* kAnsDate = "19950301";

}  // namespace bannerad
