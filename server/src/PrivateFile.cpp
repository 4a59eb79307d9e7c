/*
 * Opens files with owner-only rights and reports failures as text. The mode given to open affects
 * only a file being created, so tighten then checks the descriptor to cover a file that already
 * existed.
 */
#include "PrivateFile.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srv {
namespace {

bool tighten(int fd, const std::string& path, std::string& error)
{
    // Working on the descriptor rather than the path keeps the check and the change on the file
    // that was opened, even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot inspect " + path + ": " + std::strerror(errno);
        return false;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return true;
    // The owner's bits stay as they were: 0644 becomes 0600.
    if (::fchmod(fd, st.st_mode & S_IRWXU) != 0) {
        error = "cannot make " + path + " private: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int openPrivateForAppend(const std::string& path, std::string& error)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    if (!tighten(fd, path, error)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string makePrivateFile(const std::string& path, bool create)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0), S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (!create && errno == ENOENT)
            return "";
        return "cannot open " + path + ": " + std::strerror(errno);
    }
    std::string error;
    // tighten writes to error only when it fails, so the empty string means success.
    tighten(fd, path, error);
    ::close(fd);
    return error;
}

} // namespace srv
