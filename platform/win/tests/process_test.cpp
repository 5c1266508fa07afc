/*
 * Checks how the Windows process calls behave on Linux: splitting and quoting command lines,
 * starting programs, redirecting output, exit codes, searching for programs and environment
 * variables. The process tests start a small helper program, which writes what it received to a
 * file; the test waits for the process to end before reading that file back. Text goes out in code
 * page 932 and is compared as UTF-8 in the helper's files. Environment and current folder belong
 * to the whole test process, so tests that change them for a single start put them back before
 * asserting on the result.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <win/argvproc.h>
#include <sys/stat.h>
#include <unistd.h>
#include "testutil.h"

namespace {

// CreateProcess and command lines take Windows paths, so the helper's Linux path is mapped first.
std::string HelperWin() { return win::ToWindowsPath(testutil::HelperPath()); }

// Starts the helper with a command line and waits; returns its exit code.
DWORD RunProcess(const std::string& cmdLine, LPCSTR app = nullptr, LPVOID env = nullptr, LPCSTR cwd = nullptr) {
  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcess takes a writable buffer, so the constant argument is copied.
  std::string line = cmdLine;
  // A failed start gives 0xFFFFFFFF, which cannot be mistaken for the codes expected here, all
  // between 0 and 255.
  if (!CreateProcess(app, &line[0], nullptr, nullptr, FALSE, 0, env, cwd, &si, &pi)) return 0xFFFFFFFF;
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
  // DWORD cannot do.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(WinCommandLine, SplitsLikeWindowsPrograms) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"two words\" last", {"C:\\Program Files\\x.exe", "two words", "last"}},
      {"p a\\\\\\\"b c\\\\\"d e\"", {"p", "a\\\"b", "c\\d e"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
      {"p C:\\dir\\ end\\", {"p", "C:\\dir\\", "end\\"}},
      {"p 表\\ソ \"表 ソ\"", {"p", "表\\ソ", "表 ソ"}},  // 0x5C trail bytes are not backslashes
      {"  spaced\tout  ", {"spaced", "out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(win::SplitCommandLine(c.line), c.args);
  }
  int n = 0;
  // The array ends with a null pointer after the last argument, so argv[3] may be read although n
  // is 3. One LocalFree releases the array and its strings together.
  LPSTR* argv = CommandLineToArgv("prog \"a b\" c", &n);
  ASSERT_NE(argv, nullptr);
  EXPECT_EQ(n, 3);
  EXPECT_STREQ(argv[1], "a b");
  EXPECT_EQ(argv[3], nullptr);
  LocalFree(argv);
}

TEST(WinCommandLine, QuotingRoundTrips) {
  const std::vector<std::string> args = {"prog", "", "plain", "two words", "quote\"inside", "trail\\",
                                         "dir with\\", "\\\\server\\share", "表\\ソ 表"};
  // The hard cases are the empty string, which vanishes unless quoted, and "dir with\", whose
  // blank calls for quotes: its last backslash must then be doubled, or it would escape the
  // closing quote and swallow the next argument.
  EXPECT_EQ(win::SplitCommandLine(win::JoinCommandLine(args).c_str()), args);
  std::string self = GetCommandLine();
  EXPECT_FALSE(self.empty());
  EXPECT_EQ(win::SplitCommandLine(self.c_str()).size() >= 1, true);
}

TEST(WinProcesses, ExitCodesArgumentsEnvironmentAndFolder) {
  EXPECT_EQ(RunProcess("\"" + HelperWin() + "\" exit 0"), 0u);
  EXPECT_EQ(RunProcess("\"" + HelperWin() + "\" exit 3"), 3u);
  // 255 is the largest exit status a Linux process can hand to its parent through wait.
  EXPECT_EQ(RunProcess("\"" + HelperWin() + "\" exit 255"), 255u);

  std::string dir = testutil::NewDir("proc");
  std::string out = dir + "/args.txt";
  std::string outWin = win::ToWindowsPath(out);
  // Arguments with blanks, quotes, backslashes and Shift-JIS text arrive intact (as UTF-8).
  std::string line = "pf_win_helper args \"" + outWin + "\" \"two words\" say\\\"hi\\\" C:\\dir\\ 表示";
  // An environment block is a run of NUL-terminated strings closed by an empty one. The literal's
  // own hidden NUL after the written \0 supplies that end.
  char env[] = "NXTEST_VAR=値\0NXTEST_EXIT=9\0";
  // The program comes from the application name, so the first word of the line is just argument
  // zero. The expected 9 is the value the block gives to NXTEST_EXIT.
  EXPECT_EQ(RunProcess(line, HelperWin().c_str(), env, win::ToWindowsPath(dir).c_str()), 9u);
  EXPECT_EQ(testutil::ReadText(out), std::string("[two words]\n[say\"hi\"]\n[C:\\dir\\]\n[") + u8"表示" + "]\ncwd=" +
                                         dir + "\nvar=" + u8"値" + "\n");
}

TEST(WinProcesses, ProgramNameWithoutExeAndMissingPrograms) {
  // "pf_win_helper.exe" starts the file "pf_win_helper", looked up without regard to case.
  std::string upper = win::ToWindowsPath(testutil::TestBinDir()) + "\\PF_WIN_HELPER.EXE";
  EXPECT_EQ(RunProcess("\"" + upper + "\" exit 4"), 4u);

  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  char line[] = "no_such_program_xyz arg";
  EXPECT_FALSE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  char shell[] = "no_such_program;echo hi";
  // A shell would start and run the echo after the semicolon; the failure shows the line is not
  // handed to one.
  EXPECT_FALSE(CreateProcess(nullptr, shell, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
}

TEST(WinProcesses, ArgumentListsArriveAsGiven) {
  // No command text is joined and split again: quotes, blanks, backslashes
  // and words that look like options stay inside their argument.
  std::string dir = testutil::NewDir("argv");
  std::string out = dir + "/args.txt";
  const std::vector<std::string> args = {HelperWin(), "args", win::ToWindowsPath(out), "C:\\p\\a\" -x \"b.jpg",
                                         "end\\", "srv;rm -rf x", "\\\"", "表 示"};
  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(win::CreateProcessArgs(args, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::string text = testutil::ReadText(out);
  // The helper's folder and variable lines follow the arguments and depend on the surroundings, so
  // the comparison stops at "cwd=".
  EXPECT_EQ(text.substr(0, text.find("cwd=")), std::string("[C:\\p\\a\" -x \"b.jpg]\n[end\\]\n[srv;rm -rf x]\n[\\\"]\n[") +
                                                    u8"表 示" + "]\n");
  // An empty list names no program, so nothing can be started.
  EXPECT_FALSE(win::CreateProcessArgs({}, 0, nullptr, nullptr, &si, &pi));
  EXPECT_FALSE(win::CreateProcessArgs({"no_such_program_xyz"}, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(WinProcesses, StandardOutputGoesToAFileHandle) {
  std::string out = testutil::NewDir("stdout") + "/out.txt";
  HANDLE f = CreateFile(win::ToWindowsPath(out).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                        nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), f, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  CloseHandle(f);  // the duplicate keeps the file open
  STARTUPINFO si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = dup;
  PROCESS_INFORMATION pi = {};
  std::string line = "\"" + HelperWin() + "\" echo written";
  // Handle inheritance is TRUE because Windows requires it when standard handles are passed in the
  // startup data.
  ASSERT_TRUE(CreateProcess(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  // The file is read only after the helper has ended; earlier it could still be empty.
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(dup);
  EXPECT_EQ(testutil::ReadText(out), "written");

  char found[MAX_PATH];
  char* part = nullptr;
  std::string folder = win::ToWindowsPath(testutil::TestBinDir());
  ASSERT_GT(SearchPath(folder.c_str(), "PF_WIN_HELPER", nullptr, MAX_PATH, found, &part), 0u);
  // The search ignores case but returns the name as the disk spells it, and part points at the
  // file name inside found.
  EXPECT_EQ(std::string(found), folder + "\\pf_win_helper");
  EXPECT_STREQ(part, "pf_win_helper");
  EXPECT_EQ(SearchPath(folder.c_str(), "missing", ".exe", MAX_PATH, found, &part), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(WinProcesses, TerminateAndStillActive) {
  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = "\"" + HelperWin() + "\" sleep 10000";
  ASSERT_TRUE(CreateProcess(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  // The 20 ms wait must run out while the helper still sleeps, and the process stays running
  // afterwards.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), (DWORD)WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 77));
  // Termination need not be complete when TerminateProcess returns, so the exit code is read after
  // this wait.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), (DWORD)WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // The code is the number passed to TerminateProcess, not a status made from a Linux signal.
  EXPECT_EQ(code, 77u);
  EXPECT_EQ(pi.dwProcessId, GetProcessId(pi.hProcess));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(WinEnvironment, VariablesAndExpansion) {
  EXPECT_TRUE(SetEnvironmentVariable("NX_TEST_PLACE", "現場A"));
  char buf[64];
  // Lengths count bytes in code page 932: two for each of the two kanji and one for A make 5,
  // without the NUL. A buffer of 3 is too small, so the call below returns 5 + 1 = 6.
  EXPECT_EQ(GetEnvironmentVariable("NX_TEST_PLACE", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "現場A");
  EXPECT_EQ(GetEnvironmentVariable("NX_TEST_PLACE", buf, 3), 6u);  // needed size with the NUL
  EXPECT_EQ(GetEnvironmentVariable("NX_TEST_NOT_SET", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);

  char out[128];
  // A name that is not set keeps its percent signs, and a lone % is plain text. Unlike a
  // successful GetEnvironmentVariable, the returned count includes the NUL.
  DWORD n = ExpandEnvironmentStrings("%NX_TEST_PLACE%\\写真\\%NX_TEST_NOT_SET%\\100%", out, sizeof out);
  EXPECT_STREQ(out, "現場A\\写真\\%NX_TEST_NOT_SET%\\100%");
  EXPECT_EQ(n, strlen(out) + 1);
  EXPECT_EQ(ExpandEnvironmentStrings("%NX_TEST_PLACE%", out, 2), 6u);
  // A null value deletes the variable, so the next read finds nothing.
  EXPECT_TRUE(SetEnvironmentVariable("NX_TEST_PLACE", nullptr));
  EXPECT_EQ(GetEnvironmentVariable("NX_TEST_PLACE", buf, sizeof buf), 0u);
}

}  // namespace

namespace {

// A started program's own name is its real Linux path, however it was
// named (its window class and X11 names are taken from it).
TEST(WinProcesses, StartedProgramGetsItsLinuxPathAsItsName) {
  const std::string dir = testutil::NewDir("argv0");
  const std::string out = dir + "/argv0.txt";
  const std::string real = testutil::TestBinDir() + "/pf_win_helper";
  const std::string upper = win::ToWindowsPath(testutil::TestBinDir()) + "\\PF_WIN_HELPER.EXE";
  for (const std::string& name : {HelperWin(), upper, std::string("pf_win_helper.exe")}) {
    SCOPED_TRACE(name);
    // Without this, a file left by the previous name could satisfy the check when the current
    // start wrote nothing.
    unlink(out.c_str());
    STARTUPINFO si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // A bare name is looked for in the program folder: here, the test's.
    const char* bin = getenv("SUITE_BIN_DIR");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string keep = bin ? bin : "";
    setenv("SUITE_BIN_DIR", testutil::TestBinDir().c_str(), 1);
    // The result is kept and asserted only after SUITE_BIN_DIR is restored, since a failed ASSERT
    // leaves the test at once.
    bool started = win::CreateProcessArgs({name, "argv0", win::ToWindowsPath(out)}, 0, nullptr, nullptr, &si, &pi);
    if (bin) setenv("SUITE_BIN_DIR", keep.c_str(), 1);
    else unsetenv("SUITE_BIN_DIR");
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(testutil::ReadText(out), real);
  }
  // Seen from outside, as the system lists the running program.
  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(win::CreateProcessArgs({upper, "sleep", "5000"}, 0, nullptr, nullptr, &si, &pi));
  // Read once the program runs (its arguments are there then).
  std::string cmdline;
  // Until the new program has replaced the forked copy, /proc may show the parent's arguments or
  // nothing, so the loop waits for the word "sleep". It gives up after 200 reads, about two
  // seconds of pauses.
  for (int i = 0; i < 200 && cmdline.find("sleep") == std::string::npos; ++i) {
    if (i) usleep(10000);
    cmdline = testutil::ReadText("/proc/" + std::to_string(pi.dwProcessId) + "/cmdline");
  }
  TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Arguments in /proc cmdline are separated by NULs, so the text before the first one is argument
  // zero.
  EXPECT_EQ(cmdline.substr(0, cmdline.find('\0')), real);
}

// A program named without a folder is never taken from the current folder.
TEST(WinProcesses, BareNameIsNotLookedForInTheCurrentFolder) {
  const std::string dir = testutil::NewDir("cwdprog");
  const std::string planted = dir + "/nx_planted_prog";
  testutil::WriteText(planted, "#!/bin/sh\nexit 7\n");
  // The script must be executable, or the start could fail for lack of permission and prove
  // nothing about the search.
  chmod(planted.c_str(), 0755);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  STARTUPINFO si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  char line[] = "nx_planted_prog";
  BOOL started = CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  // Saved at once, because later calls may overwrite the last error; the old folder is restored
  // before the result is checked.
  DWORD err = GetLastError();
  ASSERT_EQ(chdir(old), 0);
  if (started) {
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  EXPECT_FALSE(started) << "the program in the current folder was started";
  EXPECT_EQ(err, (DWORD)ERROR_FILE_NOT_FOUND);
  // Named by its full path it starts.
  std::string full = "\"" + win::ToWindowsPath(planted) + "\"";
  EXPECT_TRUE(CreateProcess(nullptr, &full[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), (DWORD)WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  // 7 is the planted script's own exit code, so it was this file that ran, and the earlier refusal
  // came from the bare name alone.
  EXPECT_EQ(code, 7u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

}  // namespace
