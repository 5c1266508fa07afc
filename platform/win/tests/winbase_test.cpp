/*
 * Checks kernel-style services of the platform layer: scaled division, INI files, version
 * conditions, folder watches and global atoms. The file-based tests work in a new folder each,
 * writing through Linux paths and passing the converted Windows path to the calls under test.
 * Within a test the steps build on each other, as each edit, added reference or watch signal sets
 * the state that the next check expects.
 */
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <windows.h>
#include "win/atom.h"
#include "testutil.h"

namespace {

TEST(WinKernel, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, result;
  };
  // 10*3/4 is 7.5 and gives 8, and -7.5 gives -8. A zero divisor or a result beyond 32 bits gives
  // -1. In the last case the product of 10000000000 does not fit 32 bits but the result does, so
  // the product has to be formed in a wider type.
  const Case cases[] = {{10, 3, 4, 8},   {-10, 3, 4, -8}, {10, -3, 4, -8}, {7, 1, 2, 4},
                        {-7, 1, 2, -4},  {96, 72, 96, 72}, {1, 1, 0, -1},  {0x7FFFFFFF, 2, 1, -1},
                        {0x40000000, 4, 2, -1}, {100000, 100000, 100000, 100000}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(WinKernel, ProfileFilesReadAndWriteLikeWindows) {
  std::string dir = testutil::NewDir("ini");
  testutil::WriteText(dir + "/app.ini", "; settings\r\n[Main]\r\nName = \"写真 一覧\"\r\nCount=12\r\n\r\n[Other]\r\nx=1\r\n");
  std::string ini = win::ToWindowsPath(dir + "/app.ini");
  char buf[64];
  // Section and key match whatever their case, and the spaces around the equals sign are not part
  // of the value. The length is in bytes without the NUL: four two-byte characters and a space
  // make 9.
  EXPECT_EQ(GetPrivateProfileString("main", "NAME", "", buf, sizeof buf, ini.c_str()), 9u);
  EXPECT_STREQ(buf, "写真 一覧");  // quotes removed
  EXPECT_EQ(GetPrivateProfileInt("Main", "Count", 5, ini.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileInt("Main", "Missing", 5, ini.c_str()), 5u);
  // Trailing spaces of the default are dropped, leaving 3 bytes.
  EXPECT_EQ(GetPrivateProfileString("Main", "Missing", "def  ", buf, sizeof buf, ini.c_str()), 3u);
  EXPECT_STREQ(buf, "def");
  // Five bytes leave four for text after the NUL, exactly two double-byte characters.
  EXPECT_EQ(GetPrivateProfileString("Main", "Name", "", buf, 5, ini.c_str()), 4u);  // cut, never mid-character
  EXPECT_STREQ(buf, "写真");

  ASSERT_TRUE(WritePrivateProfileString("Main", "Count", "13", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Main", "New", "新規", ini.c_str()));
  // A null key removes the whole section, header included.
  ASSERT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("Added", "k", "v", ini.c_str()));
  // Compares the whole file, because an edit must leave the comment, spacing and quotes of other
  // lines alone. The new key goes before the blank line that closes its section.
  EXPECT_EQ(testutil::ReadText(dir + "/app.ini"),
            "; settings\r\n[Main]\r\nName = \"写真 一覧\"\r\nCount=13\r\nNew=新規\r\n\r\n[Added]\r\nk=v\r\n");
  // A null value removes just this key, so the listings below show only Count and New.
  ASSERT_TRUE(WritePrivateProfileString("Main", "Name", nullptr, ini.c_str()));

  char list[64];
  // A null section asks for the section names, each ended by a NUL. The returned length leaves out
  // the extra NUL closing the list: 5 for Main and 6 for Added make 11.
  DWORD n = GetPrivateProfileString(nullptr, nullptr, nullptr, list, sizeof list, ini.c_str());
  EXPECT_EQ(std::string(list, n), std::string("Main\0Added\0", 11));
  n = GetPrivateProfileString("Main", nullptr, nullptr, list, sizeof list, ini.c_str());
  EXPECT_EQ(std::string(list, n), std::string("Count\0New\0", 10));
  n = GetPrivateProfileSection("Main", list, sizeof list, ini.c_str());
  // The literal holds NULs, so its length comes from sizeof, less the one the compiler appends.
  EXPECT_EQ(std::string(list, n), std::string("Count=13\0New=新規\0", sizeof("Count=13\0New=新規\0") - 1));

  std::string fresh = win::ToWindowsPath(dir + "/fresh.ini");
  // A missing file acts like a missing key and gives the default; the write below then creates it.
  EXPECT_EQ(GetPrivateProfileString("A", "b", "none", buf, sizeof buf, fresh.c_str()), 4u);
  ASSERT_TRUE(WritePrivateProfileString("A", "b", "c", fresh.c_str()));
  EXPECT_EQ(testutil::ReadText(dir + "/fresh.ini"), "[A]\r\nb=c\r\n");
}

TEST(WinKernel, VersionConditionsAnswerAsACurrentDesktop) {
  OSVERSIONINFOEX want = {};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwMajorVersion = 5;
  want.dwMinorVersion = 1;
  ULONGLONG mask = 0;
  VER_SET_CONDITION(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  VER_SET_CONDITION(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  // The minor version counts only when the major versions are equal, so a system at 10.0 passes
  // 5.1 although 0 is less than 1. Asking for 10.1 below makes the minor version decide, and that
  // fails.
  EXPECT_TRUE(VerifyVersionInfo(&want, VER_MAJORVERSION | VER_MINORVERSION, mask));  // "at least XP"
  want.dwMajorVersion = 10;
  want.dwMinorVersion = 1;
  EXPECT_FALSE(VerifyVersionInfo(&want, VER_MAJORVERSION | VER_MINORVERSION, mask));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_OLD_WIN_VERSION);
  want.wSuiteMask = VER_SUITE_TERMINAL;
  // VER_AND demands that every suite bit asked for is present, and the terminal suite is not.
  EXPECT_FALSE(VerifyVersionInfo(&want, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));

  // Looked up by name in the system library, as programs do for optional functions.
  HMODULE k = LoadLibrary("KERNEL32.DLL");
  ASSERT_NE(k, nullptr);
  // Both library names must lead to one module handle.
  EXPECT_EQ(GetModuleHandle("ntdll.dll"), k);
  typedef BOOL(WINAPI * VerifyFn)(OSVERSIONINFOEX*, DWORD, ULONGLONG);
  auto verify = reinterpret_cast<VerifyFn>(GetProcAddress(k, "VerifyVersionInfoA"));
  ASSERT_NE(verify, nullptr);
  want.dwMajorVersion = 6;
  want.dwMinorVersion = 0;
  EXPECT_TRUE(verify(&want, VER_MAJORVERSION | VER_MINORVERSION, mask));
  EXPECT_NE(GetProcAddress(GetModuleHandle("ntdll.dll"), "VerSetConditionMask"), nullptr);
  FreeLibrary(k);
}

TEST(WinKernel, FolderChangeNotification) {
  std::string dir = testutil::NewDir("watch");
  HANDLE h = FindFirstChangeNotification(win::ToWindowsPath(dir).c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_TIMEOUT);
  testutil::WriteText(dir + "/new.txt", "x");
  EXPECT_EQ(WaitForSingleObject(h, 2000), (DWORD)WAIT_OBJECT_0);
  // Re-arms the watch; the creation already reported must not signal it a second time.
  EXPECT_TRUE(FindNextChangeNotification(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_TRUE(FindCloseChangeNotification(h));
  EXPECT_EQ(FindFirstChangeNotification("C:\\no\\such\\dir", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

// A watch on a folder and all its sub-folders signals for a change deep
// inside, made by another process, at once: the test never waits.
TEST(WinKernel, SubtreeChangeNotificationFromAnotherProcess) {
  std::string dir = testutil::NewDir("watchtree");
  std::string deep = dir + "/a/b";
  // The sub-folders are made before the watches start, so that only the new file can signal them.
  ASSERT_EQ(system(("mkdir -p " + deep).c_str()), 0);
  HANDLE flat = FindFirstChangeNotification(win::ToWindowsPath(dir).c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  HANDLE tree = FindFirstChangeNotification(win::ToWindowsPath(dir).c_str(), TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
  ASSERT_NE(tree, INVALID_HANDLE_VALUE);
  pid_t pid = fork();
  if (pid == 0) {
    execl("/usr/bin/touch", "touch", (deep + "/made.txt").c_str(), (char*)nullptr);
    // Reached only if execl fails. _exit skips the exit handlers inherited from the parent, one of
    // which deletes the temporary folder the parent still uses.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The child has been reaped, so the file exists by now and a zero timeout is enough. The flat
  // watch is the counter-check: it must not report a change two levels down.
  EXPECT_EQ(WaitForSingleObject(tree, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(flat, 0), (DWORD)WAIT_TIMEOUT);
  FindCloseChangeNotification(flat);
  FindCloseChangeNotification(tree);
}

}  // namespace

// Atoms: one per name whatever its case, counted per add, gone after the
// last delete; an unknown atom gives no name.
TEST(GlobalAtoms, NamesAreSharedCountedAndDeleted) {
  ATOM a = GlobalAddAtom("C:\\data\\Dlv00012.dlv");
  // Atoms made from strings start at 0xC000; lower values are integer atoms.
  ASSERT_GE(a, 0xC000);
  // This second add raises the count to two, so two deletes are needed below. Looking an atom up
  // does not count.
  EXPECT_EQ(GlobalAddAtom("c:\\DATA\\dlv00012.DLV"), a);
  EXPECT_EQ(GlobalFindAtom("C:\\DATA\\DLV00012.DLV"), a);
  char name[64] = {0};
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 20u);
  // The spelling of the first add is kept.
  EXPECT_STREQ(name, "C:\\data\\Dlv00012.dlv");
  char small[5] = {0};
  // Five bytes hold four characters and the NUL, and the returned length is that of the cut text.
  EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 4u);
  EXPECT_STREQ(small, "C:\\d");
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("C:\\data\\Dlv00012.dlv"), a) << "one reference left";
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("C:\\data\\Dlv00012.dlv"), 0);
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 0u);
  EXPECT_EQ(GlobalAddAtom(""), 0);
}
