// A test's stand-in for a full disk: while it is held, no file of the
// process may grow beyond the given size (a write past it fails with EFBIG
// instead of raising SIGXFSZ), also for the superuser.
#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace dbms_testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (!set_) signal(SIGXFSZ, oldHandler_);
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // False when the limit could not be set: the test cannot stand for a
  // full disk then.
  bool Set() const { return set_; }
  void Lift() {
    if (!set_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
    set_ = false;
  }

 private:
  struct rlimit saved_ {};
  void (*oldHandler_)(int) = nullptr;
  bool set_ = false;
};

}  // namespace dbms_testing
