#pragma once
// Files and folders that hold the player's login, protected password or what the player did
// are the player's user's alone: created owner-only whatever the umask.

#include <string>
#include <system_error>

namespace nv {

// Creates `path` if it is missing, mode 0600, and takes group and other rights away from an
// existing file. False when it cannot (errno says why).
bool makePrivateFile(const std::string& path);

// Creates the folder `path` with its missing parents; the folder itself is created mode 0700.
// An existing folder is left as it is: it may be one the player chose and shares. False, with
// `ec` set, when it cannot be created.
bool makePrivateDir(const std::string& path, std::error_code& ec);

} // namespace nv
