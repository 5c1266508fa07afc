// Reading the small lock files the suite's programs leave beside the data
// they have open (a construction's document lock, for example). A lock file
// lies in a folder every user of the data may write to, so what is found
// under its name is not trusted: a link is not followed, a FIFO or device is
// not opened for reading (an open would wait or a read never end), and no
// more than a lock's text is read.
#pragma once

#include <cstddef>
#include <string>

namespace win {

// What a look at a lock file found.
enum class LockFileState {
  Missing,     // nothing under the name
  Read,        // a regular file; text holds its start
  NotRegular,  // a link, folder, FIFO, socket or device under the name
  Unreadable,  // a regular file that cannot be opened or read
};

// The most of a lock file that is read; a lock's text is one short line.
constexpr size_t kLockTextLimit = 4096;

// Reads the start of the lock file at a Linux path: at most limit bytes.
LockFileState ReadLockFile(const std::string& linuxPath, std::string& text, size_t limit = kLockTextLimit);

// The same for a path in the suite's form (drive letters, "\"), mapped
// through the file layer.
LockFileState ReadLockFileAt(const char* path, std::string& text, size_t limit = kLockTextLimit);

// The first line of a lock text, without its line end.
std::string LockTextFirstLine(const std::string& text);

// Whether a name in a folder walk is a folder of its own: a link to a
// folder is not, so a walk that follows this never loops (a -> ..).
bool IsRealFolder(const std::string& linuxPath);

}  // namespace win
