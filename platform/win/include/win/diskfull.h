// Naming the disk a write ran out of room on: the folder where the file
// system that holds a path is mounted, in the suite's Windows form, for
// messages that tell the user which disk is full.
//
// Not part of the Win32 names: include it explicitly.
#pragma once
#include <string>

namespace win {

// The mount folder of the file system that holds `path` (a Windows or
// Linux path of this machine; a file that does not exist yet is looked up
// by its folder), in Windows form (code page 932); "" when not found.
std::string DiskOf(const char* path);

// The text "ディスク「X」の空き容量が不足しています。" for the disk of `path`.
std::string DiskFullText(const char* path);

// Whether an errno value means the disk (or the user's share of it) is full.
inline bool IsDiskFullErrno(int e) { return e == 28 /* ENOSPC */ || e == 122 /* EDQUOT */ || e == 27 /* EFBIG */; }

}  // namespace win
