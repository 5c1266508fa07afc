/*
 * Tests loading, finding and naming modules, using a plugin in the plugins folder beside the test
 * binary. The fixture points SUITE_BIN_DIR there before each test and puts the old value back
 * afterwards, since the environment is shared by the whole process. The tests then compare handles
 * obtained by name, by address and from the plugin itself.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include "testutil.h"

namespace {

// Copies the bits of a function pointer into a data pointer, as ModuleFromAddress is given one;
// the assertion stops the build where the two sizes differ.
template <class F>
const void* CodeAddress(F f) {
  const void* p;
  static_assert(sizeof p == sizeof f, "code pointer size");
  memcpy(&p, &f, sizeof p);
  return p;
}

class WinModules : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("SUITE_BIN_DIR");
    saved = old ? old : "";
    setenv("SUITE_BIN_DIR", (testutil::TestBinDir() + "/plugins").c_str(), 1);
  }
  void TearDown() override {
    if (saved.empty()) unsetenv("SUITE_BIN_DIR");
    else setenv("SUITE_BIN_DIR", saved.c_str(), 1);
  }
  std::string saved;
};

TEST_F(WinModules, LoadsByWindowsNameWithoutRegardToCase) {
  EXPECT_EQ(win::ProgramFolder(), testutil::TestBinDir() + "/plugins");
  HMODULE a = LoadLibrary("nxtestplug.DLL");
  ASSERT_NE(a, nullptr);
  // No extension and different case from the first load, yet the same module must be found.
  HMODULE b = LoadLibrary("NxTestPlug");
  EXPECT_EQ(a, b);  // the same module, one handle value
  typedef int (*AnswerFn)();
  typedef HMODULE (*SelfFn)();
  auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(a, "NxPlugAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  auto self = reinterpret_cast<SelfFn>(GetProcAddress(a, "NxPlugSelf"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), a);  // the module's own view of its handle
  EXPECT_EQ(GetModuleHandle("NXTESTPLUG.dll"), a);

  char path[MAX_PATH];
  DWORD n = GetModuleFileName(a, path, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(path, n), win::ToWindowsPath(testutil::TestBinDir() + "/plugins/libNxTestPlug.so"));
  char tiny[5];
  // A path that does not fit is cut to 4 characters plus the terminator, and the return value
  // equals the buffer size, 5.
  EXPECT_EQ(GetModuleFileName(a, tiny, sizeof tiny), 5u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(strlen(tiny), 4u);

  EXPECT_EQ(GetProcAddress(a, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  // One FreeLibrary for each of the two LoadLibrary calls; the GetModuleHandle lookup adds no
  // reference to release.
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_TRUE(FreeLibrary(a));
}

TEST_F(WinModules, MissingLibrariesAndTheExecutable) {
  EXPECT_EQ(LoadLibrary("NoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  HMODULE exe = GetModuleHandle(nullptr);
  ASSERT_NE(exe, nullptr);
  // TestBinDir is linked into the test program, so its code address must map back to the
  // executable's handle.
  EXPECT_EQ(win::ModuleFromAddress(CodeAddress(&testutil::TestBinDir)), exe);
  EXPECT_NE(win::ModuleFromAddress(CodeAddress(&GetTickCount)), exe);  // inside the layer's library
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileName(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(std::string(path), win::ToWindowsPath(testutil::TestBinDir() + "/pf_win_tests"));
}

}  // namespace
