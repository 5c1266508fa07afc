/*
 * Runs the Windows file and time calls on a Linux system and checks both the results and the exact
 * GetLastError codes. Tests set up real files under a folder from NewDir, mostly with POSIX calls
 * and WriteText, then act on them through converted Windows paths or, for the win:: copy
 * functions, Linux paths. The outcome is read back mainly from the Linux side, so a call cannot
 * vouch for itself. Share-mode tests also start a helper program, because a lock has to be seen by
 * another process. Within a test the steps build on each other: files, handles and last-error
 * values left by one step are often the starting point of the next.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <win/filecopy.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>
#include "testutil.h"

namespace {

using testutil::NewDir;
using testutil::ReadText;
using testutil::WriteText;

// Tests keep the Linux spelling for POSIX checks and convert only what goes to a Windows call; the
// win:: copy functions take the Linux path unconverted.
std::string Win(const std::string& linuxPath) { return win::ToWindowsPath(linuxPath); }

// Polls 500 times with a 10 ms sleep, so it gives up after roughly 5 seconds and returns false
// instead of hanging the test run.
bool WaitForFile(const std::string& p) {
  for (int i = 0; i < 500; ++i) {
    if (access(p.c_str(), F_OK) == 0) return true;
    usleep(10000);
  }
  return false;
}

// The same path goes through the whole table, so the rows depend on their order: the first
// CREATE_NEW makes the file that the second one is refused for and that the later rows find.
// Moving a row changes what the following ones should expect.
TEST(WinFiles, CreateDispositionsAndTheirErrors) {
  std::string dir = NewDir("dispositions");
  std::string f = Win(dir + "/a.txt");
  struct Step {
    DWORD disposition;
    bool ok;
    DWORD error;  // GetLastError() after the call
  };
  const Step steps[] = {
      {OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {CREATE_NEW, true, ERROR_SUCCESS},
      {CREATE_NEW, false, ERROR_FILE_EXISTS},
      {CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {OPEN_EXISTING, true, ERROR_SUCCESS},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.disposition);
    HANDLE h = CreateFile(f.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, s.disposition, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, s.ok);
    // Checked after successes as well: the first CREATE_NEW follows two ERROR_FILE_NOT_FOUND rows
    // and must still leave ERROR_SUCCESS, so a successful open has to reset the code.
    // CREATE_ALWAYS and OPEN_ALWAYS succeed yet report ERROR_ALREADY_EXISTS, which is how a caller
    // learns that the file was there.
    EXPECT_EQ(GetLastError(), s.error);
    // The handle was opened with share mode 0, so leaving it open would make the next row fail on
    // sharing instead of on its disposition.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // A missing folder on the way is told apart from a missing file in an existing folder, which
  // gave ERROR_FILE_NOT_FOUND above.
  std::string missingDir = Win(dir + "/nope/a.txt");
  EXPECT_EQ(CreateFile(missingDir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFile(Win(dir).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);  // a folder without FILE_FLAG_BACKUP_SEMANTICS
}

TEST(WinFiles, ReadWriteSeekAndTruncate) {
  std::string f = Win(NewDir("rw") + "/data.bin");
  HANDLE h = CreateFile(f.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // The offset counts from the end of the 10 bytes: 10 - 4 = 6, leaving "6789" to be read.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  // Zero-filled, so the 4 bytes read are followed by a terminator and can be compared as a string.
  char buf[16] = {0};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(buf, "6789");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // end of file: success with 0 bytes
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  // SetEndOfFile cuts at the current position, so the pointer has to be placed first; position 3
  // leaves a file of 3 bytes.
  SetFilePointer(h, 3, nullptr, FILE_BEGIN);
  EXPECT_TRUE(SetEndOfFile(h));
  // Starts at 1 so that the check for 0 below proves GetFileSize wrote the high half.
  DWORD hi = 1;
  EXPECT_EQ(GetFileSize(h, &hi), 3u);
  EXPECT_EQ(hi, 0u);
  CloseHandle(h);
  // A handle closed twice must be reported as invalid, not accepted quietly.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  // The file itself is writable; the write is refused because this handle was opened with
  // GENERIC_READ alone.
  HANDLE ro = CreateFile(f.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFile(ro, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  CloseHandle(ro);
}

// A helper process holds the file while this process tries conflicting opens, a delete and a move;
// then the roles are swapped. The ready file is the signal between the two, and killing the helper
// shows that its hold ends with it.
TEST(WinFiles, ShareModeRefusalIsSeenByAnotherProcess) {
  std::string dir = NewDir("share");
  std::string linux = dir + "/lock.dat";
  WriteText(linux, "held");
  std::string f = Win(linux);
  std::string ready = dir + "/ready";
  // The other program holds the file for reading and lets others only read.
  int pid = testutil::StartHelper({"open-deny", f, std::to_string(FILE_SHARE_READ), ready});
  // Without this wait the opens below could run before the helper has the file, and would succeed.
  ASSERT_TRUE(WaitForFile(ready));

  // Our own share mode would allow the reader; the refusal comes from the helper, which does not
  // share writing.
  HANDLE w = CreateFile(f.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(w, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  HANDLE exclusive = CreateFile(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);  // we would deny the reader it already has
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  // Compatible both ways: we only read, which the helper shares, and we share the reading it does.
  HANDLE r = CreateFile(f.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(r, INVALID_HANDLE_VALUE);
  CloseHandle(r);
  // Deleting, like the move below, needs the holder to share FILE_SHARE_DELETE, and the helper
  // shares only reading.
  EXPECT_FALSE(DeleteFile(f.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  std::string moved = Win(dir + "/moved.dat");
  EXPECT_FALSE(MoveFile(f.c_str(), moved.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  // A CREATE_ALWAYS refused by the share mode must not have truncated the file.
  EXPECT_EQ(CreateFile(f.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // Read through the Linux path, this also shows that the refused delete and move left the file in
  // place with its content.
  EXPECT_EQ(ReadText(linux), "held");

  // SIGKILL gives the helper no chance to close its handle, so the release has to come from the
  // end of the process itself. waitpid makes sure that end has been reached before the file is
  // opened again.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Share mode 0 makes this an exclusive hold, which the helper runs below must run into until it
  // is closed.
  w = CreateFile(f.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(w, INVALID_HANDLE_VALUE);  // the locks went with the process

  // And the other way round: our exclusive open is honoured by the other program.
  EXPECT_EQ(testutil::RunHelper({"open", f, "r", "7"}), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(testutil::RunHelper({"delete", f}), ERROR_SHARING_VIOLATION);
  CloseHandle(w);
  // The same kinds of request that were just refused now go through. The delete comes last because
  // it removes the file the open needs.
  EXPECT_EQ(testutil::RunHelper({"open", f, "rw", "0"}), 0);
  EXPECT_EQ(testutil::RunHelper({"delete", f}), 0);
}

// The stream's deny mode has to act like a share mode towards another process: writers are
// refused, readers let in, and fclose ends it.
TEST(WinFiles, StreamOpenedWithDenyWriteHoldsItsLockUntilClosed) {
  std::string dir = NewDir("fsopen");
  std::string f = Win(dir + "/log.txt");
  FILE* fp = _fsopen(f.c_str(), "w", _SH_DENYWR);
  ASSERT_NE(fp, nullptr);
  fputs("line\n", fp);
  EXPECT_EQ(testutil::RunHelper({"open", f, "w", "3"}), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(testutil::RunHelper({"open", f, "r", "3"}), 0);
  fclose(fp);
  EXPECT_EQ(testutil::RunHelper({"open", f, "w", "3"}), 0);
  // The text is intact after the helper opened the file for writing, so that open did not truncate
  // it.
  EXPECT_EQ(ReadText(dir + "/log.txt"), "line\n");
}

// Limited to folders, a listing leaves out the files and keeps folders and
// links to folders, in the same order as the full listing.
TEST(WinFiles, FolderOnlyListingLeavesOutFiles) {
  // The folder ends up with three files, three folders and one link, seven entries in all; the
  // limited listing should give the last four.
  std::string dir = NewDir("findex");
  for (const char* n : {"a.jpg", "B.txt", "c"}) WriteText(dir + "/" + n, "x");
  for (const char* n : {"Zeta", "alpha", u8"写真"}) mkdir((dir + "/" + n).c_str(), 0755);
  ASSERT_EQ(symlink((dir + "/alpha").c_str(), (dir + "/link").c_str()), 0);
  // Returns the names in a vector, in the order the search delivered them, so that the comparison
  // below checks the order too. A failed search gives an empty vector.
  auto list = [&](FINDEX_SEARCH_OPS op) {
    std::vector<std::string> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx((Win(dir) + "\\*.*").c_str(), FindExInfoStandard, &fd, op, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      // In the limited mode an entry must also carry the directory attribute, and that includes
      // the link to a folder.
      EXPECT_TRUE(op != FindExSearchLimitToDirectories || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          << fd.cFileName;
      // Converted because the expected names that are not ASCII are written as UTF-8 literals.
      names.push_back(win::ToUtf8(fd.cFileName));
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return names;
  };
  // The order ignores case: "Zeta" comes after "link", although by byte value 'Z' sorts before
  // 'a'.
  EXPECT_EQ(list(FindExSearchLimitToDirectories), (std::vector<std::string>{"alpha", "link", "Zeta", u8"写真"}));
  EXPECT_EQ(list(FindExSearchNameMatch).size(), 7u);
}

// Checks wildcards, plain names and names that come and go, all against one folder. Matching
// ignores case, but the name returned is the one stored on disk, not the one asked for.
TEST(WinFiles, FolderListingMatchesWithoutCaseAndSkipsDotEntries) {
  std::string dir = NewDir("find");
  for (const char* n : {"Photo1.JPG", "photo2.jpg", "readme", "notes.txt", u8"写真.jpg"}) WriteText(dir + "/" + n, "x");
  mkdir((dir + "/Sub").c_str(), 0755);
  // Collects into a set, so order plays no part here. A failed search gives an empty set, the same
  // as no match; the error codes for those cases are checked separately at the end of the test.
  auto list = [&](const std::string& pattern) {
    std::set<std::string> names;
    WIN32_FIND_DATA fd;
    // The pattern is passed on as written and only the results are converted, which is why the
    // Japanese pattern below has no u8 prefix while the expected name does.
    HANDLE h = FindFirstFile((Win(dir) + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.insert(win::ToUtf8(fd.cFileName));
    while (FindNextFile(h, &fd));
    // The loop must have ended because the entries ran out, not on some other error. The code is
    // read before FindClose, which could change it.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    FindClose(h);
    return names;
  };
  EXPECT_EQ(list("*.jpg"), (std::set<std::string>{"Photo1.JPG", "photo2.jpg", u8"写真.jpg"}));
  // The question mark stands for the single character after "photo", so both '1' and '2' match.
  EXPECT_EQ(list("PHOTO?.*"), (std::set<std::string>{"Photo1.JPG", "photo2.jpg"}));
  EXPECT_EQ(list("*.*").size(), 6u);  // "*.*" also matches names without a dot; no "." or ".."
  EXPECT_EQ(list("*"), list("*.*"));
  EXPECT_EQ(list("README"), (std::set<std::string>{"readme"}));
  // A plain name: as written, or in another case, one entry either way.
  EXPECT_EQ(list("notes.txt"), (std::set<std::string>{"notes.txt"}));
  EXPECT_EQ(list("photo1.jpg"), (std::set<std::string>{"Photo1.JPG"}));
  EXPECT_EQ(list("写真.JPG"), (std::set<std::string>{u8"写真.jpg"}));
  // An existing "notes.txt" must not answer for a longer name that merely begins with it.
  EXPECT_EQ(list("notes.txt.bak"), (std::set<std::string>{}));
  EXPECT_EQ(list("sub"), (std::set<std::string>{"Sub"}));
  EXPECT_EQ(list("README."), (std::set<std::string>{"readme"}));  // a final dot also matches no extension
  // A missing name is answered from the folder's kept listing, which follows
  // what is made and removed afterwards.
  EXPECT_EQ(list("later.txt"), (std::set<std::string>{}));
  // Created directly on the Linux side, in another case, right after a miss for the same name. An
  // answer kept from that miss would make the next search fail.
  WriteText(dir + "/Later.TXT", "x");
  EXPECT_EQ(list("later.txt"), (std::set<std::string>{"Later.TXT"}));
  // The opposite direction: once the file is removed, the name must no longer be found.
  ASSERT_EQ(unlink((dir + "/Later.TXT").c_str()), 0);
  EXPECT_EQ(list("later.txt"), (std::set<std::string>{}));

  // No match in an existing folder and a missing folder are different errors: the first is
  // ERROR_FILE_NOT_FOUND, the second ERROR_PATH_NOT_FOUND.
  WIN32_FIND_DATA fd;
  EXPECT_EQ(FindFirstFile((Win(dir) + "\\*.bmp").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile((Win(dir) + "\\missing\\*.*").c_str(), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  // A folder's plain name finds the folder itself as one entry, not its contents.
  HANDLE h = FindFirstFile((Win(dir) + "\\sub").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
}

// One folder is carried through copy, move, attribute and delete steps in sequence; later steps
// rely on which files the earlier ones left behind.
TEST(WinFiles, AttributesCopiesMovesAndFolders) {
  std::string dir = NewDir("ops");
  std::string a = Win(dir + "/a.txt"), b = Win(dir + "/b.txt"), sub = Win(dir + "/sub");
  WriteText(dir + "/a.txt", "AAA");
  EXPECT_EQ(GetFileAttributes(Win(dir + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  // TRUE means fail if the destination exists, so the first copy creates b.txt and the identical
  // second call is refused.
  EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), TRUE));
  EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  // MoveFile reports an existing destination as ERROR_ALREADY_EXISTS, where CopyFile gave
  // ERROR_FILE_EXISTS; callers that test for one code would miss the other.
  EXPECT_FALSE(MoveFile(a.c_str(), b.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // b.txt still holds "AAA" from the copy, so new text in a.txt is what proves that the move
  // replaced it.
  WriteText(dir + "/a.txt", "NEW");
  EXPECT_TRUE(MoveFileEx(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadText(dir + "/b.txt"), "NEW");

  EXPECT_TRUE(SetFileAttributes(b.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributes(b.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFile(b.c_str()));  // read-only files are not deleted
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // FILE_ATTRIBUTE_NORMAL clears the read-only state, after which the delete that was just refused
  // succeeds.
  EXPECT_TRUE(SetFileAttributes(b.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile(b.c_str()));
  EXPECT_FALSE(DeleteFile(b.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(CreateDirectory(sub.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectory(sub.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // The parent "x" does not exist, and only the last level of a path is created.
  EXPECT_FALSE(CreateDirectory(Win(dir + "/x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  // One file makes the folder non-empty, so RemoveDirectory must refuse until that file is deleted
  // below.
  WriteText(dir + "/sub/f", "");
  EXPECT_FALSE(RemoveDirectory(sub.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFile((sub + "\\F").c_str()));  // matched without regard to case
  EXPECT_TRUE(RemoveDirectory(sub.c_str()));

  // Renaming to a different case only is a real rename.
  WriteText(dir + "/case.txt", "c");
  // A lookup that ignores case finds the source at the destination name, and that must not count
  // as an existing file in the way.
  EXPECT_TRUE(MoveFile(Win(dir + "/case.txt").c_str(), Win(dir + "/CASE.TXT").c_str()));
  EXPECT_EQ(ReadText(dir + "/CASE.TXT"), "c");

  char tmp[MAX_PATH];
  // With 0 as the number the call picks a unique one, creates the file and returns the number
  // used, hence a non-zero result and a file that already exists.
  UINT u = GetTempFileName(Win(dir).c_str(), "nxs", 0, tmp);
  EXPECT_NE(u, 0u);
  EXPECT_NE(GetFileAttributes(tmp), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(strstr(tmp, "\\nxs"), nullptr);
}

// Each refused copy gives its error and leaves every file as it was; a copy
// that goes through replaces the whole destination and takes the source's
// mode and times.
TEST(WinFiles, CopyFileRefusalsAndOverwrites) {
  // Every refusal case runs against the same set of files and is followed by a comparison with
  // their saved contents. The overwrites come afterwards, when the two handles have been closed.
  std::string dir = NewDir("copy");
  auto at = [&](const char* name) { return Win(dir + "/" + name); };
  WriteText(dir + "/src.txt", "SOURCE");
  chmod((dir + "/src.txt").c_str(), 0640);
  // The first entry is the access time, the second the modification time; the 500 nanoseconds show
  // whether fractions of a second survive the copy.
  struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/src.txt").c_str(), times, 0), 0);
  WriteText(dir + "/old.txt", "OLD AND LONGER CONTENT");
  WriteText(dir + "/ro.txt", "READ-ONLY");
  chmod((dir + "/ro.txt").c_str(), 0444);
  WriteText(dir + "/held.txt", "HELD");
  WriteText(dir + "/denied.txt", "DENIED");
  ASSERT_EQ(link((dir + "/src.txt").c_str(), (dir + "/same.txt").c_str()), 0);
  mkdir((dir + "/sub").c_str(), 0755);
  // Another handle reads held.txt sharing everything; one holds denied.txt
  // and lets nobody else read it.
  HANDLE hHeld = CreateFile(at("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE hDenied = CreateFile(at("denied.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
  ASSERT_NE(hDenied, INVALID_HANDLE_VALUE);
  const std::vector<std::string> files = {"src.txt", "old.txt", "ro.txt", "held.txt", "denied.txt"};
  std::vector<std::string> before;
  // Taken before the first attempt, so damage done by one refused copy shows up in the case that
  // caused it.
  for (const auto& f : files) before.push_back(ReadText(dir + "/" + f));

  struct Case {
    const char* from;
    const char* to;
    BOOL failIfExists;
    DWORD error;
  } cases[] = {
      {"none.txt", "x.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {"nodir\\none.txt", "x.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"sub", "x.txt", FALSE, ERROR_ACCESS_DENIED},
      {"src.txt", "nodir\\x.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"src.txt", "old.txt", TRUE, ERROR_FILE_EXISTS},
      {"src.txt", "SRC.TXT", FALSE, ERROR_SHARING_VIOLATION},   // itself, in another case
      {"src.txt", "same.txt", FALSE, ERROR_SHARING_VIOLATION},  // itself, by a hard link
      {"src.txt", "ro.txt", FALSE, ERROR_ACCESS_DENIED},
      {"src.txt", "sub", FALSE, ERROR_ACCESS_DENIED},
      {"src.txt", "held.txt", FALSE, ERROR_SHARING_VIOLATION},
      {"denied.txt", "x.txt", FALSE, ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Neighbouring rows often expect the same error, so a code left over from the previous case
    // could otherwise pass for this one.
    SetLastError(0);
    EXPECT_FALSE(CopyFile(at(c.from).c_str(), at(c.to).c_str(), c.failIfExists));
    EXPECT_EQ(GetLastError(), c.error);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadText(dir + "/" + files[i]), before[i]) << files[i];
    // A copy refused because of its source must not leave an empty destination behind.
    EXPECT_NE(access((dir + "/x.txt").c_str(), F_OK), 0);
  }
  // held.txt is a destination in the loop below and would still be refused while this handle is
  // open.
  CloseHandle(hHeld);
  CloseHandle(hDenied);

  // Over a longer file, then onto a new one; the held file once released.
  for (const char* to : {"old.txt", "new.txt", "held.txt"}) {
    SCOPED_TRACE(to);
    ASSERT_TRUE(CopyFile(at("src.txt").c_str(), at(to).c_str(), FALSE));
    // "SOURCE" has 6 characters and old.txt held 22, so equality also shows that the old tail was
    // cut off.
    EXPECT_EQ(ReadText(dir + "/" + to), "SOURCE");
    struct stat st;
    ASSERT_EQ(stat((dir + "/" + to).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
  }
  // More than one pass of the copy loop, with an odd tail.
  std::string big(3 * 1024 * 1024 + 7, '\0');
  // The second term shifts the pattern by one for each 4096-byte block: byte 0 is 0 and byte 4096
  // is 1. Neighbouring blocks therefore differ, and one written in the place of the next is
  // noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + i / 4096);
  WriteText(dir + "/big.bin", big);
  ASSERT_TRUE(CopyFile(at("big.bin").c_str(), at("big2.bin").c_str(), TRUE));
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 3 MB each.
  EXPECT_TRUE(ReadText(dir + "/big2.bin") == big);
}

// The copy from a handle the caller already holds: the whole file whatever
// the handle's position, which stays; a link at the destination is refused
// when asked, and a handle that cannot read copies nothing.
TEST(WinFiles, CopyFromAnOpenHandle) {
  // One read handle serves several copies with different flags, then a write-only handle and a
  // read-only source are tried.
  std::string dir = NewDir("copyh");
  WriteText(dir + "/src.txt", "0123456789");
  WriteText(dir + "/target.txt", "TARGET");
  ASSERT_EQ(symlink((dir + "/target.txt").c_str(), (dir + "/link.txt").c_str()), 0);
  ASSERT_EQ(symlink((dir + "/nowhere.txt").c_str(), (dir + "/dangling.txt").c_str()), 0);
  HANDLE h = CreateFile(Win(dir + "/src.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  int fd = win::FileHandleFd(h);
  struct stat a, b;
  ASSERT_EQ(fstat(fd, &a), 0);
  ASSERT_EQ(stat((dir + "/src.txt").c_str(), &b), 0);
  // Equal inode numbers show that the descriptor refers to the very file the handle was opened on.
  EXPECT_EQ(a.st_ino, b.st_ino);
  SetLastError(0);
  EXPECT_EQ(win::FileHandleFd(INVALID_HANDLE_VALUE), -1);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  // The position is moved off the start so that two things can be told: the copy still has all ten
  // digits, and the next read gives '4', the byte at offset 4.
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  ASSERT_TRUE(win::CopyHandleToPath(h, dir + "/copy.txt", win::COPY_HANDLE_FAIL_IF_EXISTS));
  EXPECT_EQ(ReadText(dir + "/copy.txt"), "0123456789");
  char c = 0;
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(h, &c, 1, &n, nullptr));
  EXPECT_EQ(c, '4');
  EXPECT_FALSE(win::CopyHandleToPath(h, dir + "/copy.txt", win::COPY_HANDLE_FAIL_IF_EXISTS));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);

  for (const char* name : {"link.txt", "dangling.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(win::CopyHandleToPath(h, dir + "/" + name, win::COPY_HANDLE_NO_FOLLOW));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    // Refused by the exclusive create, still named as a link.
    EXPECT_FALSE(
        win::CopyHandleToPath(h, dir + "/" + name, win::COPY_HANDLE_NO_FOLLOW | win::COPY_HANDLE_FAIL_IF_EXISTS));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  }
  // Four refused copies through the two links must have left the target's text alone and not
  // created the file the dangling link points to.
  EXPECT_EQ(ReadText(dir + "/target.txt"), "TARGET");
  EXPECT_NE(access((dir + "/nowhere.txt").c_str(), F_OK), 0);
  ASSERT_TRUE(win::CopyHandleToPath(h, dir + "/link.txt", 0));  // as CopyFile: through the link
  EXPECT_EQ(ReadText(dir + "/target.txt"), "0123456789");
  CloseHandle(h);

  // This open depends on the CloseHandle above, since the earlier handle shared only reading.
  HANDLE w = CreateFile(Win(dir + "/src.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr);
  ASSERT_NE(w, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(win::CopyHandleToPath(w, dir + "/w.txt", 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // The unreadable source is noticed without leaving an empty file at the destination.
  EXPECT_NE(access((dir + "/w.txt").c_str(), F_OK), 0);
  CloseHandle(w);

  // A read-only source gives a read-only copy, unless it is asked writable.
  ASSERT_EQ(chmod((dir + "/src.txt").c_str(), 0444), 0);
  HANDLE r = CreateFile(Win(dir + "/src.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(win::CopyHandleToPath(r, dir + "/ro.txt", 0));
  ASSERT_TRUE(win::CopyHandleToPath(r, dir + "/rw.txt", win::COPY_HANDLE_FAIL_IF_EXISTS | win::COPY_HANDLE_WRITABLE));
  CloseHandle(r);
  struct stat ro, rw;
  ASSERT_EQ(stat((dir + "/ro.txt").c_str(), &ro), 0);
  ASSERT_EQ(stat((dir + "/rw.txt").c_str(), &rw), 0);
  EXPECT_EQ(ro.st_mode & 0777, 0444u);
  // COPY_HANDLE_WRITABLE adds the owner's write bit to the source's mode: 0444 with 0200 gives
  // 0644.
  EXPECT_EQ(rw.st_mode & 0777, 0644u);
  EXPECT_EQ(ReadText(dir + "/rw.txt"), "0123456789");
  chmod((dir + "/src.txt").c_str(), 0644);
}

// A copy by the source's Linux path answers as CreateFile with read access
// and shared reading and writing would, then as CopyHandleToPath; so does a
// copy into a file the caller created.
TEST(WinFiles, CopyByPathRefusesAsTheOpenWould) {
  // The table is run twice, first with a copy that creates the destination by name, then with one
  // that fills a file already created and opened here.
  std::string dir = NewDir("copybypath");
  WriteText(dir + "/src.txt", "0123456789");
  WriteText(dir + "/taken.txt", "TAKEN");
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  struct Case {
    const char* what;
    const char* from;
    const char* to;
    DWORD holderAccess, holderShare;  // a handle open on src.txt during the copy; no handle when 0
    DWORD error;                      // ERROR_SUCCESS: copied
  };
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The two sharing refusals differ in cause. One holder does not share reading, which the copy
  // needs. The other shares everything but holds DELETE access, which the copy's own open, sharing
  // only reading and writing, does not allow.
  const Case cases[] = {
      {"copied", "src.txt", "a.txt", 0, 0, ERROR_SUCCESS},
      {"beside a reader and a writer", "src.txt", "b.txt", GENERIC_READ | GENERIC_WRITE, all, ERROR_SUCCESS},
      {"no such file", "none.txt", "c.txt", 0, 0, ERROR_FILE_NOT_FOUND},
      {"no such folder", "nodir/src.txt", "d.txt", 0, 0, ERROR_PATH_NOT_FOUND},
      {"a folder", "folder", "e.txt", 0, 0, ERROR_ACCESS_DENIED},
      {"another handle denies reading", "src.txt", "f.txt", GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE,
       ERROR_SHARING_VIOLATION},
      {"another handle deletes it", "src.txt", "g.txt", DELETE, all, ERROR_SHARING_VIOLATION},
      {"the name is taken", "src.txt", "taken.txt", 0, 0, ERROR_FILE_EXISTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holderAccess) {
      holder = CreateFile(Win(dir + "/src.txt").c_str(), c.holderAccess, c.holderShare, nullptr, OPEN_EXISTING, 0,
                          nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    SetLastError(0);
    BOOL ok = win::CopyPathToPath(dir + "/" + c.from, dir + "/" + c.to,
                                  win::COPY_HANDLE_FAIL_IF_EXISTS | win::COPY_HANDLE_WRITABLE);
    // Saved at once, because closing the holder may change the last error.
    DWORD err = GetLastError();
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    EXPECT_EQ(ok != FALSE, c.error == ERROR_SUCCESS);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(err, c.error);
      // taken.txt is left out because it existed beforehand; its unchanged content is checked
      // after the loop.
      if (std::string(c.to) != "taken.txt") EXPECT_NE(access((dir + "/" + c.to).c_str(), F_OK), 0);
    } else {
      EXPECT_EQ(ReadText(dir + "/" + c.to), "0123456789");
    }
  }
  EXPECT_EQ(ReadText(dir + "/taken.txt"), "TAKEN");

  // The same sources copied into a file the caller created: the same
  // errors, and a failed copy leaves nothing under the name.
  for (const Case& c : cases) {
    // This row is about a name already in use, which cannot arise when the caller has created the
    // file itself.
    if (std::string(c.to) == "taken.txt") continue;
    SCOPED_TRACE(std::string("into a created file: ") + c.what);
    // The prefix keeps clear of the files the first loop left, such as a.txt, which would make the
    // O_EXCL open fail.
    std::string to = dir + "/new_" + c.to;
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.holderAccess) {
      holder = CreateFile(Win(dir + "/src.txt").c_str(), c.holderAccess, c.holderShare, nullptr, OPEN_EXISTING, 0,
                          nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    SetLastError(0);
    BOOL ok = win::CopyPathToCreated(dir + "/" + c.from, out, to, win::COPY_HANDLE_WRITABLE);
    DWORD err = GetLastError();
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    EXPECT_EQ(ok != FALSE, c.error == ERROR_SUCCESS);
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(err, c.error);
      // The file existed before the call, so a failed copy has to remove it, not merely avoid
      // creating it.
      EXPECT_NE(access(to.c_str(), F_OK), 0);
    } else {
      EXPECT_EQ(ReadText(to), "0123456789");
    }
  }

  // The copy takes the source's times and is writable from a read-only source.
  struct timespec old[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/src.txt").c_str(), old, 0), 0);
  ASSERT_EQ(chmod((dir + "/src.txt").c_str(), 0444), 0);
  ASSERT_TRUE(win::CopyPathToPath(dir + "/src.txt", dir + "/h.txt", win::COPY_HANDLE_WRITABLE));
  int out = open((dir + "/h2.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  ASSERT_TRUE(win::CopyPathToCreated(dir + "/src.txt", out, dir + "/h2.txt", win::COPY_HANDLE_WRITABLE));
  for (const char* name : {"/h.txt", "/h2.txt"}) {
    struct stat st;
    ASSERT_EQ(stat((dir + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000) << name;
    // The source is 0444 and h2.txt was created as 0600, so 0644 can only come from the source's
    // mode plus the write bit.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
  }
  chmod((dir + "/src.txt").c_str(), 0644);
}

// What stands at the destination decides a copy's outcome, the same whether
// the copy looks first or, expecting a new name, creates first. The source's
// mode (one that the umask would change) and times are kept on whatever the
// copy writes.
TEST(WinFiles, CopyOverWhatStandsAtTheDestination) {
  // Thirteen situations are each tried in two orders, with and without COPY_HANDLE_CREATE_FIRST,
  // and held to the same expected result, so the flag may change how the copy proceeds but not
  // what the caller sees.
  std::string dir = NewDir("copyover");
  enum Stands { Nothing, WritableFile, ReadOnlyFile, LinkToFile, DanglingLink, Folder, HeldFile, TheSource, NoFolder };
  struct Case {
    const char* what;
    Stands stands;
    DWORD flags;
    DWORD error;  // ERROR_SUCCESS: copied
  };
  const Case cases[] = {
      {"a new name", Nothing, 0, ERROR_SUCCESS},
      {"a new name, refusing one taken", Nothing, win::COPY_HANDLE_FAIL_IF_EXISTS, ERROR_SUCCESS},
      {"a file", WritableFile, 0, ERROR_SUCCESS},
      {"a file, refusing one taken", WritableFile, win::COPY_HANDLE_FAIL_IF_EXISTS, ERROR_FILE_EXISTS},
      {"a read-only file", ReadOnlyFile, 0, ERROR_ACCESS_DENIED},
      {"a link, written through", LinkToFile, 0, ERROR_SUCCESS},
      {"a link, refused", LinkToFile, win::COPY_HANDLE_NO_FOLLOW, ERROR_ACCESS_DENIED},
      {"a dangling link, written through", DanglingLink, 0, ERROR_SUCCESS},
      {"a dangling link, refused", DanglingLink, win::COPY_HANDLE_NO_FOLLOW, ERROR_ACCESS_DENIED},
      {"a folder", Folder, 0, ERROR_ACCESS_DENIED},
      {"a file another handle holds", HeldFile, 0, ERROR_SHARING_VIOLATION},
      {"the source itself", TheSource, 0, ERROR_SUCCESS /* set below */},
      {"a missing folder", NoFolder, 0, ERROR_PATH_NOT_FOUND},
  };
  const std::string src = dir + "/src.txt";
  WriteText(src, "0123456789");
  // Under the usual umask of 022 a file created with 0664 would come out as 0644, so the copy has
  // to set the mode explicitly to pass the check below.
  ASSERT_EQ(chmod(src.c_str(), 0664), 0);
  struct timespec times[2] = {{1000000000, 0}, {1300000000, 700}};
  ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
  int n = 0;
  for (DWORD order : {DWORD(0), win::COPY_HANDLE_CREATE_FIRST}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (order ? ", created first" : ", looked at first"));
      // A fresh numbered folder for each run, so nothing left by one case can stand at the
      // destination of another.
      const std::string sub = dir + "/" + std::to_string(++n);
      ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
      // The two paths part for links: the copy is addressed to the link, while the bytes should
      // land in the file it points to.
      std::string to = sub + "/to.txt", written = to;  // written: the file the copy should fill
      HANDLE holder = INVALID_HANDLE_VALUE;
      DWORD error = c.error;
      switch (c.stands) {
        case Nothing: break;
        case WritableFile: case HeldFile: case ReadOnlyFile:
          WriteText(to, "OLD");
          // Neither mode equals the source's 0664, so finding 0664 after a successful copy shows
          // that it was carried over.
          ASSERT_EQ(chmod(to.c_str(), c.stands == ReadOnlyFile ? 0444 : 0600), 0);
          if (c.stands == HeldFile)
            holder = CreateFile(Win(to).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
          break;
        case LinkToFile:
          WriteText(sub + "/target.txt", "OLD");
          // The target is relative and so resolves inside this case's own folder, where target.txt
          // was just written.
          ASSERT_EQ(symlink("target.txt", to.c_str()), 0);
          written = sub + "/target.txt";
          break;
        case DanglingLink:
          ASSERT_EQ(symlink("target.txt", to.c_str()), 0);
          written = sub + "/target.txt";
          break;
        case Folder: ASSERT_EQ(mkdir(to.c_str(), 0755), 0); break;
        // Replaces the table's placeholder. Copying the file onto itself must be refused even
        // though the source handle below shares both reading and writing.
        case TheSource: to = written = src; error = ERROR_SHARING_VIOLATION; break;
        case NoFolder: to = written = sub + "/none/to.txt"; break;
      }
      HANDLE h = CreateFile(Win(src).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      SetLastError(0);
      BOOL ok = win::CopyHandleToPath(h, to, c.flags | order);
      // Saved before the two CloseHandle calls, which may change it.
      DWORD err = GetLastError();
      CloseHandle(h);
      if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
      EXPECT_EQ(ok != FALSE, error == ERROR_SUCCESS);
      struct stat st;
      if (error != ERROR_SUCCESS) {
        EXPECT_EQ(err, error);
        // Whatever stood there is as it was.
        if (c.stands == WritableFile || c.stands == ReadOnlyFile || c.stands == HeldFile || c.stands == LinkToFile)
          EXPECT_EQ(ReadText(written), "OLD");
        // A refused copy must not have created the link's missing target, nor anything in the
        // missing folder.
        if (c.stands == DanglingLink || c.stands == NoFolder) EXPECT_NE(access(written.c_str(), F_OK), 0);
        if (c.stands == TheSource) EXPECT_EQ(ReadText(src), "0123456789");
        continue;
      }
      EXPECT_EQ(ReadText(written), "0123456789");
      // lstat looks at the written file itself; if a link stood there instead, its own mode would
      // show and fail the check.
      ASSERT_EQ(lstat(written.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0664u);
      EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
      EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    }
  }

  // A source whose size shows nothing is still read to its end.
  ASSERT_TRUE(win::CopyPathToPath("/proc/self/status", dir + "/status.txt", win::COPY_HANDLE_CREATE_FIRST));
  // Files under /proc report a size of 0, so a copy that trusted the size would be empty. The rest
  // of the text varies from run to run, so only its opening label is compared.
  EXPECT_EQ(ReadText(dir + "/status.txt").compare(0, 5, "Name:"), 0);

  // A FIFO put where a file was looked at, with nobody writing to it, does
  // not hold the copy up: the open does not wait for a writer.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  // Atomic because the copying thread sets it while this thread polls it.
  std::atomic<bool> returned{false};
  std::thread copier([&] {
    win::CopyPathToPath(dir + "/fifo", dir + "/fifo.txt", win::COPY_HANDLE_CREATE_FIRST);
    returned = true;
  });
  for (int i = 0; i < 500 && !returned; ++i) usleep(10000);
  // Recorded before the thread is released below, so that a copy which only returns because of
  // that release still counts as late.
  const bool inTime = returned;
  if (!inTime) {
    // Let the stuck open go, so that the test ends with its failure.
    int w = open((dir + "/fifo").c_str(), O_WRONLY | O_NONBLOCK);
    // The non-blocking open fails when nobody is reading the FIFO, in which case there is nothing
    // to close.
    if (w >= 0) close(w);
  }
  // The thread uses local variables by reference and must have ended before they go out of scope;
  // destroying a thread that was not joined would also end the program.
  copier.join();
  EXPECT_TRUE(inTime) << "the copy waited for a writer of the FIFO";
}

// Takes one instant through the system, file, DOS and local forms of time and back, with expected
// numbers that can be worked out by hand.
TEST(WinTimes, ConversionsAgreeWithKnownValues) {
  // 2024-02-29 12:34:56.789 UTC
  SYSTEMTIME st = {2024, 2, 0, 29, 12, 34, 56, 789};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  // A FILETIME is one 64-bit count split into two halves; the union joins them without relying on
  // the structure's alignment.
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  // Counts 100-nanosecond steps since 1601, so the 789 milliseconds appear as the final 7890000.
  EXPECT_EQ(v.QuadPart, 133536836967890000ULL);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  // The input gave 0 for the weekday; the value returned is computed from the date.
  EXPECT_EQ(back.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(back.wMilliseconds, 789);
  EXPECT_EQ(back.wDay, 29);

  WORD date, time;
  ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &time));
  EXPECT_EQ(date, ((2024 - 1980) << 9) | (2 << 5) | 29);
  // The seconds field holds half the value: 56 / 2 = 28.
  EXPECT_EQ(time, (12 << 11) | (34 << 5) | 28);
  FILETIME dos;
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, &dos));
  // The trip through DOS time comes back as 12:34:56.000, 789 milliseconds earlier than the
  // original, so it compares as less.
  EXPECT_EQ(CompareFileTime(&dos, &ft), -1);  // DOS time has 2-second steps

  // In turn: 29 February in a year that is not a leap year, month 13, a year before the 1601 start
  // of the scale, and hour 24.
  const SYSTEMTIME bad[] = {{2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0},
                            {2024, 1, 0, 1, 24, 0, 0, 0}};
  for (const SYSTEMTIME& b : bad) EXPECT_FALSE(SystemTimeToFileTime(&b, &ft));

  // The zone is set for the whole process, so tests that run later would inherit it; it is cleared
  // again at the end. tzset makes the C library take up each change.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  FILETIME local, utc;
  // Computed again because the rejected conversions above were given ft as their output.
  SystemTimeToFileTime(&st, &ft);
  FileTimeToLocalFileTime(&ft, &local);
  FileTimeToSystemTime(&local, &back);
  // Tokyo is nine hours ahead of UTC: 12 + 9 = 21.
  EXPECT_EQ(back.wHour, 21);
  LocalFileTimeToFileTime(&local, &utc);
  EXPECT_EQ(CompareFileTime(&utc, &ft), 0);
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(&tz);
  // The bias is what must be added to local time to reach UTC, in minutes, so nine hours ahead is
  // -9 * 60 = -540.
  EXPECT_EQ(tz.Bias, -540);
  unsetenv("TZ");
  tzset();
}

}  // namespace
