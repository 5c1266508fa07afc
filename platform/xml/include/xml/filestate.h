// What a file was when it was read, so that a reader keeping what it made
// of the file (a tree, a grammar, a table) can tell from one stat(2) whether
// the file is still the one it read.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace pfxml {

class FileState {
 public:
  // A file written this recently may be written again within the same tick
  // of the file system's clock (or second, on file systems that keep no
  // more) and keep its times: what was read from it is not kept.
  static constexpr time_t kSettledSeconds = 2;

  // Unknown: the same as no file.
  FileState() = default;
  explicit FileState(const struct stat& st)
      : known_(true),
        device_(st.st_dev),
        inode_(st.st_ino),
        size_(st.st_size),
        modified_(st.st_mtim),
        changed_(st.st_ctim) {}

  // The state of the regular file at path (links followed); unknown when
  // there is none.
  static FileState Of(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileState();
    return FileState(st);
  }

  bool Known() const { return known_; }

  // The same file (device and inode) with the same size, modification and
  // change times to the nanosecond.
  bool Same(const FileState& other) const {
    return known_ && other.known_ && device_ == other.device_ && inode_ == other.inode_ && size_ == other.size_ &&
           modified_.tv_sec == other.modified_.tv_sec && modified_.tv_nsec == other.modified_.tv_nsec &&
           changed_.tv_sec == other.changed_.tv_sec && changed_.tv_nsec == other.changed_.tv_nsec;
  }
  bool Same(const struct stat& st) const { return Same(FileState(st)); }

  // Known and last written long enough ago that what was read from it may
  // be kept (see kSettledSeconds).
  bool Settled() const {
    if (!known_) return false;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return modified_.tv_sec + kSettledSeconds < now.tv_sec;
  }

  // The state as text, for keys that are compared and never shown.
  std::string Stamp() const {
    return std::to_string(device_) + ":" + std::to_string(inode_) + ":" + std::to_string(size_) + ":" +
           std::to_string(modified_.tv_sec) + "." + std::to_string(modified_.tv_nsec) + ":" +
           std::to_string(changed_.tv_sec) + "." + std::to_string(changed_.tv_nsec);
  }

 private:
  bool known_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  off_t size_ = 0;
  timespec modified_{};
  timespec changed_{};
};

}  // namespace pfxml
