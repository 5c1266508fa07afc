// Lock files read without trusting what lies under their name: opened
// without following a link and without waiting (O_NOFOLLOW | O_NONBLOCK),
// checked to be a regular file on the open descriptor, and read to a limit.
#include "win/lockfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win/pathmap.h"

namespace win {

LockFileState ReadLockFile(const std::string& linuxPath, std::string& text, size_t limit) {
  text.clear();
  if (linuxPath.empty()) return LockFileState::Missing;
  int fd = open(linuxPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LockFileState::Missing;
    // ELOOP: the name is a link; ENXIO: a socket.
    if (errno == ELOOP || errno == ENXIO) return LockFileState::NotRegular;
    struct stat st;
    if (lstat(linuxPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return LockFileState::NotRegular;
    return LockFileState::Unreadable;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return LockFileState::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return LockFileState::NotRegular;
  }
  text.resize(limit);
  size_t got = 0;
  while (got < limit) {
    ssize_t n = read(fd, &text[got], limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      text.clear();
      return LockFileState::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(got);
  return LockFileState::Read;
}

LockFileState ReadLockFileAt(const char* path, std::string& text, size_t limit) {
  text.clear();
  std::string mapped;
  if (!path || !*path || !ToLinuxPath(path, mapped)) return LockFileState::Missing;
  return ReadLockFile(mapped, text, limit);
}

std::string LockTextFirstLine(const std::string& text) {
  size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

bool IsRealFolder(const std::string& linuxPath) {
  struct stat st;
  return lstat(linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace win
