#include "platform/PrivateFiles.hpp"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

bool makePrivateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 &&
                    ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::fchmod(fd, st.st_mode & S_IRWXU) == 0);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool makePrivateDir(const std::string& path, std::error_code& ec)
{
    namespace fs = std::filesystem;
    ec.clear();
    if (fs::is_directory(path, ec))
        return true;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::create_directories(parent, ec) && ec)
        return false;
    if (::mkdir(path.c_str(), S_IRWXU) != 0) {
        const int err = errno;
        if (err == EEXIST && fs::is_directory(path, ec))
            return true;   // made by someone else meanwhile: not ours to tighten
        ec.assign(err, std::generic_category());
        return false;
    }
    // The umask can only take rights away; a strict one may have taken the owner's too.
    if (::chmod(path.c_str(), S_IRWXU) != 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    return true;
}

} // namespace nv
