// The new-user password as the hosts take it: from one environment variable, read once at
// start-up and handed to the ad, which checks it again and shows its mask for anything it
// cannot show. The messages name the variable and the rule, never the value: it is a
// password, and a bad one may hold bytes that a terminal or a log would act on.
#pragma once

namespace bannerad {

constexpr const char* kPasswordVariable = "BANNERAD_PASSWORD";
constexpr const char* kPasswordRule = "not 7 capital letters A-Z";
// The variable's entry in both programs' --help.
constexpr const char* kPasswordHelp =
    "  BANNERAD_PASSWORD  the board's new-user password shown on row 15: exactly 7\n"
    "                     capital letters A-Z; unset, the row shows \"*******\"\n";

}  // namespace bannerad
