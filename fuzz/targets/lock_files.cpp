// A construction's document lock file as the programs meet it in a shared
// data folder: the document program taking the lock, the photo database's
// walk for locks and the server utility's start check. The first byte of an
// input chooses what lies under the lock's name (the file itself, a link to
// a file holding the text, a FIFO, or the file below folder links that lead
// back up); the rest is the lock's text. Every reader must answer at once,
// never read more than a lock's text and never replace what a link names.
#include "harness.h"
#include "quiet_ui.h"

#include <ConLock.h>
#include <DBSystem.h>
#include <StartChecks.h>
#include <win/lockfile.h>
#include <win/pathmap.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Removes the tree without following its links (a -> .. must not take the
// scratch folder's parent with it).
void RemoveTree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  const std::string data_dir = fuzz::ScratchDir() + "/data";
  RemoveTree(data_dir);
  const std::string con = data_dir + "/documents/Dlv00001";
  std::error_code ec;
  std::filesystem::create_directories(con, ec);
  if (ec) return 0;

  const int shape = size ? data[0] % 4 : 0;
  const std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
  const std::string lock = con + "/Dlv00001.lck", target = fuzz::ScratchDir() + "/target.txt";
  fuzz::WriteScratchFile("target.txt", text);
  switch (shape) {
    case 0:
      fuzz::WriteScratchFile("data/documents/Dlv00001/Dlv00001.lck", text);
      break;
    case 1:
      symlink(target.c_str(), lock.c_str());
      break;
    case 2:
      mkfifo(lock.c_str(), 0666);
      break;
    case 3:
      symlink("..", (con + "/a").c_str());
      symlink("..", (con + "/b").c_str());
      fuzz::WriteScratchFile("data/documents/Dlv00001/Dlv00001.lck", text);
      break;
  }
  auto t0 = std::chrono::steady_clock::now();

  std::string read;
  win::ReadLockFile(lock, read);
  if (read.size() > win::kLockTextLimit) fuzz::Fail("more than a lock's text read");

  CString host;
  CDBSystem::SearchDlvTree((data_dir + "/documents").c_str(), host, 0);
  if ((size_t)host.GetLength() > 255) fuzz::Fail("the walk read more than a lock's first line");

  CString user;
  CheckDocumentLocks(data_dir, [](const CString&) { return true; }, user);
  if ((size_t)user.GetLength() > win::kLockTextLimit) fuzz::Fail("the start check read more than a lock's text");

  CFile* held = nullptr;
  CString holder;
  const std::string dlv = win::ToWindowsPath(con + "/Dlv00001.dlv");
  conlock::LockResult r = conlock::TakeLock(dlv.c_str(), "[WS01]yamada", &held, &holder);
  if ((size_t)holder.GetLength() > win::kLockTextLimit) fuzz::Fail("the document program read more than a lock's text");
  if (shape != 0 && shape != 3 && (r == conlock::LockResult::Adopted || r == conlock::LockResult::Created))
    fuzz::Fail("a crafted lock was taken over");
  delete held;

  // A link's target is never replaced or emptied.
  if (shape == 1) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size != text.size())
      fuzz::Fail("the file a lock's link names was changed");
  }
  if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(5)) fuzz::Fail("the lock readers took seconds");
  return 0;
}
