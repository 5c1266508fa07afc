// Single-instance check across processes, system tests, disk and volume
// information, shortcuts, identifiers, window sizing and the opener's
// messages.
#include "LanchChk.h"
#include "DiskInfo.h"
#include "SmallDlgs.h"
#include "XRegKey.h"
#include "PathFunc.h"
#include "ShellErrors.h"
#include "child.h"

#include <win/pathmap.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Helper role: holds the single-instance name given as argument until killed.
struct HolderRole {
  // Runs before main, like any global's constructor. Without the role it returns at once; with it
  // the process never gets to the tests.
  HolderRole() {
    if (ChildRole() != "holder") return;
    const char* name = getenv("COMMON_TEST_APP");
    const char* global = getenv("COMMON_TEST_GLOBAL");
    // Another account: its own uid and runtime folder (set up by the test).
    if (const char* uid = getenv("COMMON_TEST_UID")) {
      // The group must change first: once the root uid is given up, setgid would no longer be
      // allowed.
      if (setgid((gid_t)atoi(uid)) != 0 || setuid((uid_t)atoi(uid)) != 0) _exit(90);
    }
    CLanchChk chk;
    chk.SetAppName(name ? name : "");
    int running = chk.IsAppAlreadyRunning(global && *global == '1');
    printf("%d\n", running);
    // stdout is a pipe here and so is fully buffered; without the flush the digit would stay in
    // the buffer during pause and the test would wait for it.
    fflush(stdout);
    // chk stays in scope while the process sleeps, which keeps its handles open until the signal
    // comes.
    pause();
    _exit(0);
  }
} g_holder;

// The process id keeps two test runs at the same time from seeing each other's instance.
std::string UniqueName(const char* base) { return std::string(base) + std::to_string(getpid()); }

// Starts a holder and returns its process id; the caller must kill it and then call WaitChild. The
// settings travel through the environment, so they have to be in place before StartChild.
int StartHolder(const std::string& name, bool global) {
  setenv("COMMON_TEST_APP", name.c_str(), 1);
  setenv("COMMON_TEST_GLOBAL", global ? "1" : "0", 1);
  int fd = -1;
  int pid = StartChild("holder", {}, &fd);
  char c = 0;
  // The read blocks until the holder has answered, otherwise both checks would race for the name.
  // EXPECT is used because the ASSERT macros work only in functions that return void.
  EXPECT_EQ(1, read(fd, &c, 1));  // the holder has made its check
  EXPECT_EQ('0', c);
  close(fd);
  return pid;
}

}  // namespace

TEST(LanchChk, SecondStartInAnotherProcessIsRefusedUntilTheFirstEnds) {
  std::string name = UniqueName("CommonTestApp");
  int pid = StartHolder(name, true);

  CLanchChk chk;
  EXPECT_EQ(1, chk.IsXP());
  chk.SetAppName(name.c_str());
  EXPECT_EQ(1, chk.IsAppAlreadyRunning(1));
  EXPECT_EQ(1, chk.IsLocal());
  // A refused check keeps no handle. An open one would keep the name alive after the first
  // instance ended and block the next start.
  EXPECT_EQ(nullptr, chk.m_hLocal);

  kill(pid_t(pid), SIGKILL);  // the mutex is released when its process dies
  // The signal alone does not mean that the process is gone; waiting for it makes sure the names
  // are free before the next check.
  WaitChild(pid);
  CLanchChk again;
  again.SetAppName(name.c_str());
  EXPECT_EQ(0, again.IsAppAlreadyRunning(1));
  EXPECT_EQ(0, again.IsLocal());
  EXPECT_NE(nullptr, again.m_hLocal);
  EXPECT_NE(nullptr, again.m_hGlobal);
  // Gives up both names while the process goes on running, so another start could succeed from
  // here.
  again.LetAnotherInstanceRun();
  EXPECT_EQ(nullptr, again.m_hLocal);
  EXPECT_EQ(nullptr, again.m_hGlobal);
}

TEST(LanchChk, AnotherLogonIsSeenThroughTheGlobalName) {
  std::string name = UniqueName("CommonTestGlobal");
  // Another logon holds the global name only.
  std::string global = "Global\\" + name + " is global";
  // The text has to match, letter for letter, the global name that CLanchChk builds. The mutex is
  // created unowned, since its existence alone marks a running instance.
  HANDLE other = CreateMutex(nullptr, FALSE, global.c_str());
  ASSERT_NE(nullptr, other);
  CLanchChk chk;
  chk.SetAppName(name.c_str());
  EXPECT_EQ(1, chk.IsAppAlreadyRunning(1));
  // The result 1 came from the global name; IsLocal tells this case from an instance in the same
  // logon.
  EXPECT_EQ(0, chk.IsLocal());
  CloseHandle(other);
}

// Where a second start finds the first: the same display (brought to the
// front, no message), another display or login of the same account, or
// another account, each named with its account and display.
TEST(LanchChk, TheHolderIsNamedWithItsAccountAndDisplay) {
  // Puts the environment back on leaving the test. The destructor first removes the names and then
  // sets the saved ones, so a variable that was unset before ends up unset again.
  struct Saved {
    std::map<std::string, std::string> vars;
    Saved() {
      for (const char* v : {"DISPLAY", "XDG_RUNTIME_DIR", "NX_GLOBAL_OBJECT_DIR"})
        if (const char* x = getenv(v)) vars[v] = x;
    }
    ~Saved() {
      for (const char* v : {"DISPLAY", "XDG_RUNTIME_DIR", "NX_GLOBAL_OBJECT_DIR", "COMMON_TEST_UID"}) unsetenv(v);
      for (auto& kv : vars) setenv(kv.first.c_str(), kv.second.c_str(), 1);
    }
  } saved;
  const std::string me = getpwuid(geteuid()) ? getpwuid(geteuid())->pw_name : "";
  char tmpl[] = "/tmp/nxlanch_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  // mkdtemp makes the folder with mode 0700; the holder that runs under another uid has to be able
  // to pass through it.
  chmod(root.c_str(), 0755);
  const std::string shared = root + "/global";
  mkdir(shared.c_str(), 0755);
  setenv("NX_GLOBAL_OBJECT_DIR", shared.c_str(), 1);
  const std::string myRun = root + "/run-mine", otherRun = root + "/run-other", theirRun = root + "/run-theirs";
  for (const std::string& d : {myRun, otherRun, theirRun}) mkdir(d.c_str(), 0700);
  const unsigned otherUid = 40000 + (unsigned)getpid() % 20000;

  struct Case {
    const char* name;
    const char* holderDisplay;
    bool holderOwnRuntime;  // the holder's login has a runtime folder of its own
    bool otherAccount;
    // Also goes into the instance name, so each case has a name of its own and cannot meet the
    // holder of another.
    int place;
    const char* words[3];  // in the message ("" for none)
  };
  const Case cases[] = {
      {"same display", ":64", false, false, CLanchChk::kHeldHere, {"", "", ""}},
      {"another display of the same login", ":65", false, false, CLanchChk::kHeldOtherDisplay,
       {"同じアカウント", ":65", "Norvix"}},
      {"another login of the same account", ":66", true, false, CLanchChk::kHeldOtherLogin,
       {"同じアカウント", ":66", "Norvix"}},
      {"another account", ":67", true, true, CLanchChk::kHeldOtherAccount, {"他のアカウント", ":67", "uid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherAccount && geteuid() != 0) {
      // Acting as another account needs root.
      continue;
    }
    const std::string name = UniqueName("CommonTestPlace") + std::to_string(c.place);
    // The test process takes on the holder's display and runtime folder just long enough for the
    // child to inherit them, then switches to its own before making its check.
    setenv("DISPLAY", c.holderDisplay, 1);
    setenv("XDG_RUNTIME_DIR", c.otherAccount ? theirRun.c_str() : c.holderOwnRuntime ? otherRun.c_str() : myRun.c_str(),
           1);
    if (c.otherAccount) {
      // The runtime folder has mode 0700, so it must belong to the uid that the holder changes to.
      chown(theirRun.c_str(), otherUid, otherUid);
      setenv("COMMON_TEST_UID", std::to_string(otherUid).c_str(), 1);
    }
    int pid = StartHolder(name, true);
    // Left set, it would make the next holder change its account too.
    unsetenv("COMMON_TEST_UID");
    setenv("DISPLAY", ":64", 1);
    setenv("XDG_RUNTIME_DIR", myRun.c_str(), 1);
    CLanchChk chk;
    chk.SetAppName(name.c_str());
    // The answer is 1 wherever the holder sits; only HolderPlace tells the cases apart.
    EXPECT_EQ(1, chk.IsAppAlreadyRunning(1));
    EXPECT_EQ(c.place, chk.HolderPlace());
    CString text = chk.RunningElsewhereText("Norvix");
    if (c.place == CLanchChk::kHeldHere) {
      // An empty text means that there is nothing to show, so a caller has to test for it before
      // opening a message.
      EXPECT_TRUE(text.IsEmpty()) << (LPCTSTR)text;
    } else {
      for (const char* w : c.words) EXPECT_NE(-1, text.Find(w)) << w << " in " << (LPCTSTR)text;
      // The test's own account name can stand in the message only when the holder runs under the
      // same account; for the other one "uid" is looked for.
      if (!c.otherAccount) EXPECT_NE(-1, text.Find(me.c_str())) << (LPCTSTR)text;
    }
    kill(pid_t(pid), SIGKILL);
    WaitChild(pid);
  }
  std::string cmd = "rm -rf '" + root + "'";
  EXPECT_EQ(0, system(cmd.c_str()));
}

// A check whose folder is another account's says so instead of ending
// without a word.
TEST(LanchChk, AFolderOfAnotherAccountIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "making a folder of another account needs root";
  const char* old = getenv("XDG_RUNTIME_DIR");
  // The text is copied because the setenv below may make the pointer from getenv invalid.
  const std::string keep = old ? old : "";
  char tmpl[] = "/tmp/nxlanchf_XXXXXX";
  const std::string run = mkdtemp(tmpl);
  chown(run.c_str(), 40000 + (unsigned)getpid() % 20000, 0);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  CLanchChk chk;
  chk.SetAppName(UniqueName("CommonTestRefused").c_str());
  // No other instance exists, yet the answer is 1: a check that cannot be made counts against the
  // start. HolderPlace then gives kCheckRefused in place of a holder.
  EXPECT_EQ(1, chk.IsAppAlreadyRunning(1));
  EXPECT_EQ(CLanchChk::kCheckRefused, chk.HolderPlace());
  CString text = chk.RunningElsewhereText("Norvix");
  EXPECT_NE(-1, text.Find(run.c_str())) << (LPCTSTR)text;
  if (old) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  rmdir(run.c_str());
}

TEST(LanchChk, WithoutGlobalCheckTheBareNameIsUsed) {
  std::string name = UniqueName("CommonTestBare");
  CLanchChk first;
  first.SetAppName(name.c_str());
  EXPECT_EQ(0, first.IsAppAlreadyRunning(0));
  EXPECT_EQ(nullptr, first.m_hGlobal);
  HANDLE bare = CreateMutex(nullptr, FALSE, name.c_str());
  // CreateMutex succeeds on an existing name too and reports it through GetLastError, which must
  // be read before another call changes it. The handle is a real one and has to be closed.
  EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
  CloseHandle(bare);
  // A bare name lives in the logon's own namespace, as "Local\" names do.
  CLanchChk second;
  second.SetAppName(name.c_str());
  // The first instance checked without the global name and the second with it. They still meet,
  // because both names lie in the logon's namespace.
  EXPECT_EQ(1, second.IsAppAlreadyRunning(1));
  EXPECT_EQ(1, second.IsLocal());
}

TEST(PlatformTests, VersionAndExplorer) {
  EXPECT_EQ(1, IsWinNT());
  EXPECT_EQ(1, CLanchChk::IsWindosXP());
  EXPECT_EQ(1, CLanchChk::bIsWindowsVersionOK(4, 0, 5, 1, 2));
  // Only the last three arguments differ from the call above; asking for 99 in place of 5 is
  // enough to turn the answer to 0.
  EXPECT_EQ(0, CLanchChk::bIsWindowsVersionOK(4, 0, 99, 0, 0));

  CXRegKey key;
  ASSERT_EQ(0, key.CreatePath(HKEY_LOCAL_MACHINE, "Software/Microsoft/Internet Explorer"));
  // The major number decides first and the minor only when the majors are equal. "5.50" passes for
  // 5, 5 since 50 is at least 5, while "5.00" fails with 0.
  struct Case {
    const char* version;
    int major, minor, expected;
  };
  const Case cases[] = {
    {"6.0.2900.2180", 5, 0, 1},
    {"4.72.3110.8", 5, 0, 0},
    {"5.50.4134.100", 5, 5, 1},
    {"5.00.2920.0", 5, 5, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, key.SetKeyValue("version", c.version));
    EXPECT_EQ(c.expected, CheckExplore(c.major, c.minor)) << c.version;
  }
  // The key without its version value: no browser version to go by.
  key.RegDeleteValueA("version");
  // A key without the value counts as no browser, whereas a missing key counts as version 9.11.
  // The second passes for 5 and fails for 10, as checked below.
  EXPECT_EQ(0, CheckExplore(5, 0));
  // No key at all: a current desktop's 9.11.
  key.Close();
  CXRegKey parent;
  ASSERT_EQ(0, parent.OpenPath(HKEY_LOCAL_MACHINE, "Software/Microsoft"));
  // Deleting needs the parent's handle and a key without subkeys, which is why key is closed and
  // the parent opened.
  ASSERT_EQ(0, parent.DelRegKey("Internet Explorer"));
  EXPECT_EQ(1, CheckExplore(5, 0));
  EXPECT_EQ(0, CheckExplore(10, 0));

  CXRegKey suite;
  ASSERT_EQ(0, suite.CreatePath(HKEY_LOCAL_MACHINE, "System/CurrentControlSet/Control/ProductOptions"));
  CStringArray names;
  names.Add("Terminal Server");
  names.Add("Personal");
  ASSERT_EQ(0, suite.SetKeyValue("ProductSuite", names));
  EXPECT_EQ(1, CLanchChk::ValidateProductSuite("Personal"));
  // Entries are compared whole: "Terminal" is just the beginning of "Terminal Server" and does not
  // match.
  EXPECT_EQ(0, CLanchChk::ValidateProductSuite("Terminal"));
  EXPECT_EQ(1, CheckOcx(0));
}

TEST(DiskVolume, DriveRootsAndVolumes) {
  char root[MAX_PATH] = "unchanged";
  UINT type = 99;
  EXPECT_EQ(0, DrvInit("relative\\file", root, type));
  // A path without a drive is refused with 0 and the caller's root stays as it was, so the result
  // must be looked at before root is used.
  EXPECT_STREQ("unchanged", root);
  EXPECT_EQ(1, DrvInit("C:\\photos\\a.jpg", root, type));
  EXPECT_STREQ("C:\\", root);
  EXPECT_EQ(UINT(DRIVE_FIXED), type);

  DWORD serial = 0;
  EXPECT_NE(0, GetDiskVol("C:\\x.jpg", serial, type));
  DWORD again = 0;
  GetDiskVol("C:\\y.jpg", again, type);
  // The serial number belongs to the volume, so two different file names on C: give the same one.
  EXPECT_EQ(serial, again);
  EXPECT_EQ(0, GetDiskVol("noroot", serial, type));

  int total = 0, freeClusters = 0, bytes = 0;
  EXPECT_NE(0, GetDiskFree("C:\\", total, freeClusters, bytes));
  EXPECT_GT(bytes, 0);
  // Both counts are in clusters; bytes is the size of one cluster, by which they are multiplied to
  // get bytes.
  EXPECT_GE(total, freeClusters);
  EXPECT_EQ(0, IsInstalledTeskTool());
}

TEST(DiskVolume, ShortcutTargets) {
  char tmpl[] = "/tmp/common_links_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  std::string dir = tmpl;
  FILE* f = fopen((dir + "/photo.desktop").c_str(), "w");
  // fprintf turns "%%20" into "%20", so the file holds a percent-encoded URL, and the target must
  // come back with a real space.
  fprintf(f, "[Desktop Entry]\nType=Link\nName=写真\nComment=Photos folder\nURL=file://%s/pics%%20one\n", tmpl);
  fclose(f);
  f = fopen((dir + "/app.desktop").c_str(), "w");
  fprintf(f, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"/opt/view er\" %%f\n");
  fclose(f);
  ASSERT_EQ(0, symlink("/usr/bin", (dir + "/sym").c_str()));

  std::string winDir = win::ToWindowsPath(dir);
  char target[MAX_PATH], desc[MAX_PATH];
  EXPECT_EQ(S_OK, GetLinkInfo(nullptr, (winDir + "\\photo.desktop").c_str(), target, desc));
  EXPECT_EQ(winDir + "\\pics one", target);
  EXPECT_STREQ("Photos folder", desc);
  // The description may be left out with nullptr. From Exec the quotes and the "%f" placeholder
  // are removed, which leaves the program path alone.
  EXPECT_EQ(S_OK, GetLinkInfo(nullptr, (winDir + "\\app.desktop").c_str(), target, nullptr));
  EXPECT_EQ(win::ToWindowsPath("/opt/view er"), target);
  EXPECT_EQ(S_OK, GetLinkInfo(nullptr, (winDir + "\\sym").c_str(), target, desc));
  EXPECT_EQ(win::ToWindowsPath("/usr/bin"), target);
  // desc still holds "Photos folder" from the first call, so this shows that it is emptied for a
  // link without a comment.
  EXPECT_STREQ("", desc);
  EXPECT_TRUE(FAILED(GetLinkInfo(nullptr, (winDir + "\\missing.desktop").c_str(), target, desc)));
  // A failure empties the target as well, so the path of the previous link cannot be taken for
  // this one.
  EXPECT_STREQ("", target);
  std::string cmd = "rm -rf " + dir;
  ASSERT_EQ(0, system(cmd.c_str()));
}

TEST(GuidText, GuidShape) {
  std::string g = (LPCTSTR)GetGuid();
  // Lower-case digits in groups of 8, 4, 4, 4 and 12, without the braces that Windows often puts
  // around them.
  EXPECT_TRUE(std::regex_match(g, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << g;
}

TEST(WindowSizing, MinimumSizingMovesOnlyTheDraggedEdge) {
  struct Case {
    UINT edge;
    // The edge opposite the dragged one stays in place. From the left, 110 - 200 gives -90; from
    // the bottom right, 10 + 200 gives 210 and 20 + 100 gives 120. Dragging the left edge alone
    // leaves the height at 50, below the minimum.
    RECT expected;
  };
  const Case cases[] = {
    {WMSZ_BOTTOMRIGHT, {10, 20, 210, 120}}, {WMSZ_TOPLEFT, {-90, -30, 110, 70}},
    {WMSZ_LEFT, {-90, 20, 110, 70}},        {WMSZ_BOTTOM, {10, 20, 110, 120}},
    {WMSZ_TOPRIGHT, {10, -30, 210, 70}},
  };
  for (const Case& c : cases) {
    RECT r = {10, 20, 110, 70};  // 100 x 50
    MinimumSizing(c.edge, &r, 200, 100);
    EXPECT_EQ(c.expected.left, r.left) << c.edge;
    EXPECT_EQ(c.expected.top, r.top) << c.edge;
    EXPECT_EQ(c.expected.right, r.right) << c.edge;
    EXPECT_EQ(c.expected.bottom, r.bottom) << c.edge;
  }
  RECT big = {0, 0, 500, 500};
  // A window above the minimum is not shrunk to it.
  MinimumSizing(WMSZ_BOTTOMRIGHT, &big, 200, 100);
  EXPECT_EQ(500, big.right);
}

TEST(SpecialFolders, SpecialFoldersAreCreatedWithTrailingBackslash) {
  std::string docs = std::string(getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "/tmp") + "/docs_test";
  setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  char out[MAX_PATH];
  ASSERT_TRUE(GetMyDocumentFolder(out));
  EXPECT_EQ(win::ToWindowsPath(docs) + "\\", out);
  // The folder is made by the call itself. The result ends in a backslash, so a file name can be
  // appended directly.
  EXPECT_EQ(0, access(docs.c_str(), F_OK));
  ASSERT_TRUE(GetAppDataFolder(out));
  EXPECT_EQ('\\', out[strlen(out) - 1]);
}

// The manual's open failures as both programs show them: a missing folder
// or file is named, a missing reader gets the advice on its own line.
TEST(ShellErrors, PdfManualMessages) {
  // 3, 2 and 31 are the ShellExecute results for a missing path, a missing file and an extension
  // without a program. A code without a text of its own, such as -1, gets the general message.
  EXPECT_STREQ(PdfOpenErrorText(3), "指定されたパスが見つかりませんでした。");
  EXPECT_STREQ(PdfOpenErrorText(2), "指定されたファイルが見つかりませんでした。");
  EXPECT_STREQ(PdfOpenErrorText(31),
               "指定されたファイル拡張子に関連付けられたアプリケーションがありません。\n"
               "アクロバットリーダーをインストールしてください。");
  EXPECT_STREQ(PdfOpenErrorText(-1), "不明なエラーが発生しました。");
}
