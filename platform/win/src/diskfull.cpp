#include "win/diskfull.h"

#include "win/pathmap.h"

#include <sys/stat.h>

#include <cctype>

namespace win {

std::string DiskOf(const char* path)
{
    if (!path || !*path) return {};
    std::string p = ToLinuxPath(path);
    if (p.empty()) p = path;
    struct stat st {};
    // The nearest folder that exists.
    while (!p.empty() && stat(p.c_str(), &st) != 0) {
        size_t slash = p.find_last_of('/');
        if (slash == std::string::npos) return {};
        p.resize(slash ? slash : 1);
        if (slash == 0 && stat("/", &st) == 0) break;
    }
    if (p.empty()) return {};
    // Up while the parent lies on the same file system.
    while (p != "/") {
        size_t slash = p.find_last_of('/');
        std::string parent = slash == 0 ? "/" : p.substr(0, slash);
        struct stat ps {};
        if (stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev) break;
        p = parent;
    }
    std::string disk = ToWindowsPath(p);
    // A path given with its drive letter names its disk by that letter
    // when the drive table puts the mount folder under another one.
    const unsigned char d = (unsigned char)path[0];
    if (isalpha(d) && path[1] == ':' && (disk.size() < 2 || toupper((unsigned char)disk[0]) != toupper(d) || disk[1] != ':'))
        disk = std::string(1, (char)toupper(d)) + ":\\";
    return disk;
}

std::string DiskFullText(const char* path)
{
    const std::string disk = DiskOf(path);
    return "ディスク「" + (disk.empty() ? std::string(path ? path : "") : disk) + "」の空き容量が不足しています。";
}

}  // namespace win
