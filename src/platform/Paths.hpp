#pragma once
// Where the application keeps its data (settings store, password key, logs) and where its
// content (images, sounds, texts) is read from. Set once by the host before the engine starts.

#include <string>

namespace nv {

struct Paths {
    static void setDataDir(std::string dir);   // created when missing
    static const std::string& dataDir();       // default: "./novaren-data"
    static void setAssetDir(std::string dir);
    static const std::string& assetDir();      // default: "assets"
    static std::string dataPath(const std::string& name);   // dataDir() + "/" + name
    static std::string assetPath(const std::string& name);  // assetDir() + "/" + name
};

} // namespace nv
