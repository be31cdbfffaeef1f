// The new-user password from a file of the board's own (bannerad --password-file), which
// board make writes beside the board's pictures when BANNERAD_PASSWORD was set for it: a sysop
// then hands the door the same password without editing the board software's environment.
// The file must be readable by its owner alone; one that others may read is refused, as a
// password in it would be no secret.
#pragma once

#include <string>

namespace bannerad {

// The name board make gives the file in the folder it writes.
constexpr const char* kPasswordFileName = "bannerad.password";

// Reads the password from path: 7 capital letters A-Z, a line end after them allowed. False,
// with problem saying what is wrong (never the file's bytes), for a file that cannot be read,
// is no regular file, can be read by its group or by others, or holds anything else.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& problem);

// Writes password into a new file at path that only its owner can read, as the door wants it.
// False, with problem set, when it cannot be made.
bool WritePasswordFile(const std::string& path, const std::string& password, std::string& problem);

}  // namespace bannerad
