// A private scratch folder for one test, removed afterwards.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Makes a uniquely named directory under the system temp folder on construction, writes byte-exact
// files into it on request, and deletes the whole tree on destruction.
class TestDir {
public:
    TestDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "edeldrawXXXXXX").string();
        // mkdtemp fills in the X's in place; on failure path_ stays empty.
        if (mkdtemp(&tmpl[0])) path_ = tmpl;
    }
    ~TestDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string p = path_ + "/" + name;
        if (FILE* f = fopen(p.c_str(), "wb")) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return p;
    }

private:
    std::string path_;
};
