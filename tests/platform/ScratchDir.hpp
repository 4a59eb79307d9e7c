/*
 * Gives a test its own folder on disk for as long as one object lives, with helpers to place and
 * read back files as raw bytes. Names are taken relative to that folder.
 */
#pragma once
// A fresh, empty folder under the system's temporary folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixture {

class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "novaren-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place and creates the folder in the same step, so two
        // tests running at once cannot get the same one.
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        m_path = tmpl;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        // The error_code form reports failure without throwing, which matters in a destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the folder while the first object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const
    {
        write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }
    void write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        const std::filesystem::path p = file(name);
        // Lets a name contain subfolders; an existing folder is no error.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

} // namespace fixture
