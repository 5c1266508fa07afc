// Path, folder and file helpers, checked against the file system itself and
// against the outside unzip tool.
#include <afxtesthook.h>

#include "DocUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// mkdtemp replaces the six X in place, so it needs a writable buffer ending in zero; the range
// copied from the string does not include that zero.
std::string TempDir() {
  std::string t = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/edelcore_XXXXXX";
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  return std::string(mkdtemp(buf.data()));
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call looks at it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// lstat looks at the link itself, so a link that was copied would be noticed even if its target
// were gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
// Only standard output is collected and the exit status is dropped: cat on a missing file simply
// gives an empty string.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[256];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

// Each test gets a new directory, removed with its content afterwards; rm takes links away without
// following them.
class Files : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { Shell("rm -rf '" + dir + "'"); }
  std::string P(const std::string& rel) const { return dir + "/" + rel; }
  std::string dir;
};

TEST_F(Files, SizesTimesAndKinds) {
  struct {
    size_t bytes;
    const char* text;
  } sizes[] = {{0, "0 KB"}, {1, "1 KB"}, {1024, "1 KB"}, {1025, "2 KB"}};
  // Sizes round up to whole KB: 1 byte gives 1, 1024 still gives 1, 1025 gives 2, and only an
  // empty file gives 0.
  for (auto& s : sizes) {
    Write(P("f"), std::string(s.bytes, 'x'));
    EXPECT_STREQ(s.text, GetFileSizeText(P("f").c_str())) << s.bytes;
    // The odd start value shows that the call really writes the size, for the empty file as well.
    DWORD n = 7;
    EXPECT_TRUE(GetFileByteSize(P("f").c_str(), n));
    EXPECT_EQ(s.bytes, n);
  }
  // Beyond 4 GB the size text stays right and the 32-bit size is clamped,
  // not wrapped to a small number.
  ASSERT_EQ(0, truncate(P("f").c_str(), 5LL << 30));
  EXPECT_STREQ("5242880 KB", GetFileSizeText(P("f").c_str()));
  DWORD big = 0;
  GetFileByteSize(P("f").c_str(), big);
  EXPECT_EQ(0xFFFFFFFFu, big);
  EXPECT_EQ(5LL << 30, GetFileByteSize64(P("f").c_str()));

  EXPECT_STREQ("", GetFileSizeText(P("missing").c_str()));
  EXPECT_STREQ("", GetFileTimeText(P("missing").c_str()));
  DWORD none = 9;
  EXPECT_FALSE(GetFileByteSize(P("missing").c_str(), none));
  EXPECT_EQ(0u, none);

  struct tm t = {};
  // Months count from 0, so 2 is March. With -1 mktime works out daylight saving itself, and as
  // the time is built as local time the expected text holds in any time zone.
  t.tm_year = 2024 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 7, t.tm_min = 8, t.tm_sec = 9, t.tm_isdst = -1;
  struct utimbuf u = {mktime(&t), mktime(&t)};
  ASSERT_EQ(0, utime(P("f").c_str(), &u));
  EXPECT_STREQ("2024/03/05 07:08:09", GetFileTimeText(P("f").c_str()));

  // Both texts from one look-up say what the two calls say: a folder has a
  // time and no size, a missing file neither.
  mkdir(P("d").c_str(), 0755);
  for (const char* name : {"f", "d", "missing"}) {
    // Both texts start as "x", so a text left untouched for the folder or the missing file would
    // show.
    CString size = "x", time = "x";
    GetFileSizeTimeText(P(name).c_str(), &size, &time);
    EXPECT_STREQ(GetFileSizeText(P(name).c_str()), size) << name;
    EXPECT_STREQ(GetFileTimeText(P(name).c_str()), time) << name;
  }
  EXPECT_STREQ("", GetFileSizeText(P("d").c_str()));
  EXPECT_STRNE("", GetFileTimeText(P("d").c_str()));
  EXPECT_TRUE(IsFolder(P("d").c_str()));
  EXPECT_TRUE(IsFolder((P("d") + "\\").c_str()));
  EXPECT_FALSE(IsFolder(P("f").c_str()));
  EXPECT_FALSE(IsFolder(P("missing").c_str()));  // a missing path is no folder
}

TEST(PathParts, SplitAndQuote) {
  EXPECT_STREQ("C:\\a\\b\\", GetFolderPart("C:\\a\\b\\c.txt"));
  EXPECT_STREQ("c", GetFileNameNoExt("C:\\a\\b\\c.txt"));
  // The second byte of 表 in code page 932 is a backslash. A search by bytes would cut inside the
  // character and return only 題.
  EXPECT_STREQ("表題", GetFileNameNoExt("C:\\表\\表題.doc"));
  EXPECT_STREQ("", GetFileNameNoExt(""));

  CString s = "a\"b";
  QuoteCsvField(s);
  EXPECT_STREQ("\"a\"\"b\"", s);
  // Quoting is not idempotent: the four quotes already there are doubled to eight and two more go
  // round them, so a field must be quoted just once.
  QuoteCsvField(&s);
  EXPECT_STREQ("\"\"\"a\"\"\"\"b\"\"\"", s);

  // Inner groups keep their zeros, as in 1,000,005; a negative number gives an empty text, and the
  // last value does not fit in 32 bits.
  struct {
    LONGLONG n;
    const char* text;
  } numbers[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {1000005, "1,000,005"},
                 {-5, ""}, {5000000000LL, "5,000,000,000"}};
  for (auto& c : numbers) EXPECT_STREQ(c.text, FormatCommaNumber(c.n)) << c.n;

  std::vector<CFileListItem> items(4);
  const char* names[] = {"b.txt", "A.txt", "表.txt", "c.TXT"};
  for (int i = 0; i < 4; ++i) strcpy(items[i].m_data.cFileName, names[i]);
  std::vector<CFileListItem*> order{&items[0], &items[1], &items[2], &items[3]};
  // The array holds pointers, so the comparison function receives pointers to pointers and the
  // items themselves stay where they are.
  qsort(order.data(), order.size(), sizeof(CFileListItem*), CompareFileListItems);
  EXPECT_STREQ("A.txt", order[0]->m_data.cFileName);
  EXPECT_STREQ("b.txt", order[1]->m_data.cFileName);
  EXPECT_STREQ("c.TXT", order[2]->m_data.cFileName);
  EXPECT_STREQ("表.txt", order[3]->m_data.cFileName);
  EXPECT_EQ(0u, items[0].m_dwState[4]);
}

TEST_F(Files, CreateFolderMakesOnlyWhatIsMissing) {
  mkdir(P("a").c_str(), 0755);
  std::string ab = dir + "\\a\\b\\";
  EXPECT_TRUE(CreateFolder(ab.c_str()));
  EXPECT_TRUE(IsFolder(P("a/b").c_str()));
  // FALSE here also means that there was nothing to create, so a caller can't take it as a failure
  // without checking the folder.
  EXPECT_FALSE(CreateFolder(ab.c_str()));
  EXPECT_FALSE(CreateFolder(""));
  // A double-byte name whose trail byte is a backslash in code page 932.
  std::string deep = dir + "\\表\\ソ\\x";
  EXPECT_TRUE(CreateFolder(deep.c_str()));
  EXPECT_TRUE(IsFolder(deep.c_str()));
}

TEST_F(Files, TreesAreCopiedCountedAndDeletedWithoutLeavingThem) {
  mkdir(P("outside").c_str(), 0755);
  Write(P("outside/secret"), "keep");
  mkdir(P("src").c_str(), 0755);
  mkdir(P("src/sub").c_str(), 0755);
  Write(P("src/one"), "1");
  Write(P("src/sub/two"), "2");
  Write(P("src/sub/three"), "3");
  ASSERT_EQ(0, symlink(P("outside").c_str(), P("src/linkdir").c_str()));
  ASSERT_EQ(0, symlink(P("outside/secret").c_str(), P("src/linkfile").c_str()));
  // A read-only file must neither stop the copy nor the deletion below.
  chmod(P("src/one").c_str(), 0444);

  // The five are one, two, three and the two links; the folder sub is not counted, nor is the file
  // behind the links.
  EXPECT_EQ(5, CountFolderFiles(P("src").c_str()));  // links count as entries, never followed

  EXPECT_TRUE(CopyFolderTree(P("src").c_str(), P("dst").c_str(), TRUE));
  EXPECT_EQ("1", Shell("cat '" + P("dst/one") + "'"));
  EXPECT_EQ("2", Shell("cat '" + P("dst/sub/two") + "'"));
  EXPECT_FALSE(Exists(P("dst/linkdir")));
  EXPECT_FALSE(Exists(P("dst/linkfile")));
  // Into an existing destination nothing is copied.
  Write(P("src/new"), "n");
  EXPECT_FALSE(CopyFolderTree(P("src").c_str(), P("dst").c_str(), TRUE));
  EXPECT_FALSE(Exists(P("dst/new")));

  EXPECT_TRUE(DeleteFolder(P("src").c_str()));
  EXPECT_FALSE(Exists(P("src")));
  EXPECT_EQ("keep", Shell("cat '" + P("outside/secret") + "'"));
  // A folder that is already gone gives FALSE, and counting in it gives 0.
  EXPECT_FALSE(DeleteFolder(P("src").c_str()));
  EXPECT_EQ(0, CountFolderFiles(P("src").c_str()));
}

// The whole content arrives whatever the two ends are: files (copied by the
// kernel), a pipe to read from or to write into (copied through the buffer),
// and writes into a slow pipe cut short by a timer's signals.
TEST_F(Files, CopyFileDataCopiesEverything) {
  // 4 MB is far more than a pipe holds, so one write can't finish the job, and the running numbers
  // make a lost, repeated or swapped block change the text.
  std::string data;
  for (int i = 0; data.size() < (4u << 20); ++i) data += std::to_string(i) + ",";
  Write(P("src"), data);
  auto readAll = [](int fd, bool slow) {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGALRM);
    // With the signal blocked in the reading thread, the timer's signals go to the thread that
    // runs the copy, whose writes are the ones to be interrupted.
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
      got.append(buf, static_cast<size_t>(n));
      if (slow) usleep(20);
    }
    close(fd);
    return got;
  };
  struct sigaction act {}, old {};
  // The handler does nothing but must exist: by default SIGALRM ends the process, and an ignored
  // signal would interrupt no call.
  act.sa_handler = [](int) {};
  sigaction(SIGALRM, &act, &old);  // no SA_RESTART: blocked calls return early
  for (const char* kind : {"file to file", "pipe to file", "file to pipe", "file to pipe, interrupted"}) {
    std::string k = kind;
    // The file of the run before must not be there to pass for this one's result.
    unlink(P("dst").c_str());
    int in = -1, out = -1, fds[2];
    std::thread feeder, drainer;
    std::string drained;
    ASSERT_EQ(0, pipe(fds));
    if (k == "pipe to file") {
      in = fds[0];
      // A write may take less than it was offered, so the offset moves by what was accepted.
      // Closing the end afterwards is what tells the copy that the data is over.
      feeder = std::thread([&, w = fds[1]] {
        for (size_t off = 0; off < data.size();)
          off += static_cast<size_t>(write(w, data.data() + off, std::min<size_t>(65536, data.size() - off)));
        close(w);
      });
    } else {
      in = open(P("src").c_str(), O_RDONLY);
    }
    // This tests for the beginning of the name, so it covers the interrupted run too.
    if (k.rfind("file to pipe", 0) == 0) {
      out = fds[1];
      drainer = std::thread([&, r = fds[0], slow = k != "file to pipe"] { drained = readAll(r, slow); });
    } else {
      out = open(P("dst").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (k == "file to file") {
        close(fds[0]);
        close(fds[1]);
      }
    }
    // The timer fires every 200 microseconds, and only in the last run.
    struct itimerval tick = {{0, 200}, {0, 200}}, stop = {};
    if (k == "file to pipe, interrupted") setitimer(ITIMER_REAL, &tick, nullptr);
    EXPECT_TRUE(CopyFileData(in, out)) << kind;
    setitimer(ITIMER_REAL, &stop, nullptr);
    close(in);
    // This must come before the join: the drainer's read ends only when the writing end is closed,
    // and the join would wait for ever.
    close(out);
    if (feeder.joinable()) feeder.join();
    if (drainer.joinable()) drainer.join();
    std::string got = k.rfind("file to pipe", 0) == 0 ? drained : Shell("cat '" + P("dst") + "'");
    // The texts are compared with == and only their sizes are printed, as a failure would
    // otherwise print megabytes.
    EXPECT_TRUE(got == data) << kind << ": " << got.size() << " of " << data.size() << " bytes";
  }
  // The old handler comes back only after the timer has been stopped; a late tick could otherwise
  // end the process.
  sigaction(SIGALRM, &old, nullptr);
}

TEST_F(Files, ZipOfOneFileOpensWithUnzip) {
  if (access("/usr/bin/unzip", X_OK) != 0) GTEST_SKIP() << "unzip is not installed";
  // The different ending shows that the last bytes arrive after the long run of equal ones.
  Write(P("data.dlv"), std::string(100000, 'z') + "end");
  ASSERT_EQ(0, mkdir(P("out").c_str(), 0755));
  EXPECT_TRUE(ZipOneFile(P("data.dlv").c_str(), P("out/send.zip").c_str()));
  // The space before the name and the line end after it show that the entry has the bare file
  // name, without its folders.
  EXPECT_NE(std::string::npos, Shell("/usr/bin/unzip -l '" + P("out/send.zip") + "'").find(" data.dlv\n"));
  EXPECT_EQ(std::string(100000, 'z') + "end", Shell("/usr/bin/unzip -p '" + P("out/send.zip") + "' data.dlv"));

  AfxTestHook hook;
  // A missing source leaves no half-made archive behind and gives one message naming the file.
  EXPECT_FALSE(ZipOneFile(P("missing.dlv").c_str(), P("out/bad.zip").c_str()));
  EXPECT_FALSE(Exists(P("out/bad.zip")));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("missing.dlv"));
}

TEST_F(Files, PropertiesAndSystemTests) {
  AfxTestHook hook;
  unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the fallback box of our own
  EXPECT_FALSE(ShowFileProperties(P("missing").c_str(), nullptr));
  EXPECT_TRUE(hook.Shown().empty());
  Write(P("report.txt"), "abc");
  EXPECT_TRUE(ShowFileProperties(P("report.txt").c_str(), nullptr));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("report.txtのプロパティ", hook.Shown()[0].caption);
  // The 3 bytes are rounded up to 1 KB here as well.
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("1 KB"));

  EXPECT_TRUE(CheckThemeActive()) << "the caption bands' answer";
  EXPECT_FALSE(GetFileTypeName("a.pdf").IsEmpty());
}

TEST(Clipboard, EmptyUnlessFilesOrPictures) {
  // Text alone counts as empty, since only files and pictures matter to this check.
  ASSERT_TRUE(SetClipboardText("text only"));
  EXPECT_TRUE(IsClipboardEmpty());
  CStringArray paths;
  paths.Add("/tmp/a.pdf");
  HGLOBAL h = CreateDropFilesData(paths);
  ASSERT_NE(nullptr, h);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // From here on the clipboard owns the memory, so the test does not free it.
  SetClipboardData(CF_HDROP, h);
  CloseClipboard();
  EXPECT_FALSE(IsClipboardEmpty());

  // Both forms: a 20-byte header, each path with its terminator, one more.
  CStringArray two;
  two.Add("C:\\a.pdf");
  two.Add("C:\\表.doc");
  HGLOBAL a = CreateDropFilesA(two);
  HGLOBAL w = CreateDropFilesData(&two);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, w);
  // "C:\a.pdf" takes 8 bytes and its zero; the second path takes 9 and its zero, as 表 has two
  // bytes. In the wide form 表 is one unit, so both paths take 9 units of two bytes.
  EXPECT_EQ(20u + 9 + 10 + 1, GlobalSize(a));
  EXPECT_EQ(20u + (9 + 9 + 1) * 2, GlobalSize(w));
  const char* pa = static_cast<const char*>(GlobalLock(a));
  EXPECT_EQ(0, reinterpret_cast<const DROPFILES*>(pa)->fWide);
  // The second path starts after the 20-byte header and the 9 bytes of the first.
  EXPECT_STREQ("C:\\表.doc", pa + 20 + 9);
  GlobalUnlock(a);
  EXPECT_EQ(1, reinterpret_cast<const DROPFILES*>(GlobalLock(w))->fWide);
  GlobalUnlock(w);
  // These two blocks were never handed to the clipboard, so they are still the test's to free.
  GlobalFree(a);
  GlobalFree(w);
  EXPECT_EQ(nullptr, CreateDropFilesData(static_cast<CStringArray*>(nullptr)));
}

}  // namespace
