#pragma once
// Files that hold password hashes or what players do (the database, the log) are for the
// server's own user only: created owner-only whatever the umask, and an older file that others
// could read loses those rights when the server opens it.

#include <string>

namespace srv {

// Creates `path` if it is missing (unless `create` is false), mode 0600, and takes group and
// other rights away from an existing file. Empty on success (or when a file not to be created
// is missing), otherwise why it failed.
std::string makePrivateFile(const std::string& path, bool create = true);

// Opens `path` for appending, created or tightened as above. The descriptor, or -1 with `error`
// set.
int openPrivateForAppend(const std::string& path, std::string& error);

} // namespace srv
