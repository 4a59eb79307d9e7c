#include "platform/Paths.hpp"

#include "platform/Log.hpp"
#include "platform/PrivateFiles.hpp"

#include <filesystem>
#include <system_error>

namespace nv {
namespace {

std::string& dataDirStorage()
{
    static std::string dir = "./novaren-data";
    return dir;
}

std::string& assetDirStorage()
{
    static std::string dir = "assets";
    return dir;
}

std::string stripTrailingSlashes(std::string dir)
{
    // Stops at one character so the root survives: "data//" becomes "data", "/" stays "/".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    // Through the setters only the root still ends in a slash: "/" with "a.txt" gives "/a.txt",
    // not "//a.txt".
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

} // namespace

void Paths::setDataDir(std::string dir)
{
    dir = stripTrailingSlashes(std::move(dir));
    if (dir.empty())
        dir = ".";
    // The folder holds the saved login: owner-only when this creates it.
    std::error_code ec;
    if (!makePrivateDir(dir, ec))
        log("Paths: cannot create data folder %s: %s", dir.c_str(), ec.message().c_str());
    dataDirStorage() = std::move(dir);
}

const std::string& Paths::dataDir()
{
    return dataDirStorage();
}

void Paths::setAssetDir(std::string dir)
{
    dir = stripTrailingSlashes(std::move(dir));
    assetDirStorage() = dir.empty() ? std::string(".") : std::move(dir);
}

const std::string& Paths::assetDir()
{
    return assetDirStorage();
}

std::string Paths::dataPath(const std::string& name)
{
    return join(dataDirStorage(), name);
}

std::string Paths::assetPath(const std::string& name)
{
    return join(assetDirStorage(), name);
}

} // namespace nv
