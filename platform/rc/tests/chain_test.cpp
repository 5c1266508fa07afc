// The resource chain across the program and its libraries, module handles,
// and version information by module path.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "rc/resources.h"
#include "win/winres.h"
#include "test_paths.h"

using dbms_testing::TestPath;

extern "C" HINSTANCE LibAInstance();
extern "C" HINSTANCE LibBInstance();

namespace {

// Restores the current resource module after each test.
class ResourceChain : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = AfxGetResourceHandle(); }
  void TearDown() override { AfxSetResourceHandle(saved_); }
  HINSTANCE saved_ = nullptr;
};

HINSTANCE StringBlockOwner(UINT id) { return AfxFindResourceHandle(MAKEINTRESOURCE(id / 16 + 1), RT_STRING); }

TEST_F(ResourceChain, EachModuleHasItsOwnHandle) {
  HINSTANCE exe = rc::ThisModule();
  ASSERT_NE(exe, nullptr);
  EXPECT_EQ(AfxGetInstanceHandle(), exe);
  EXPECT_EQ(AfxGetResourceHandle(), exe);  // the default resource module
  EXPECT_NE(LibAInstance(), nullptr);
  EXPECT_NE(LibAInstance(), exe);
  EXPECT_NE(LibAInstance(), LibBInstance());
  EXPECT_NE(rc::FindModule(LibAInstance()), nullptr);
  // Two scripts compiled into the same program share its handle.
  EXPECT_STREQ(rc::FindString(exe, 2001), "from exe");
  EXPECT_NE(rc::FindDialog(exe, MAKEINTRESOURCE(100)), nullptr);
}

TEST_F(ResourceChain, CurrentModuleThenExecutableThenLoadOrder) {
  // A given handle searches that module only.
  EXPECT_STREQ(rc::FindString(LibBInstance(), 2001), "from B");
  EXPECT_EQ(rc::FindString(LibBInstance(), 2040), nullptr);

  // Null: the executable (current resource module) first, then libraries.
  EXPECT_STREQ(rc::FindString(nullptr, 2001), "from exe");
  EXPECT_STREQ(rc::FindString(nullptr, 2002), "B only");
  EXPECT_EQ(StringBlockOwner(2040), LibAInstance());

  // A library made the current resource module comes first.
  AfxSetResourceHandle(LibBInstance());
  EXPECT_EQ(AfxGetResourceHandle(), LibBInstance());
  EXPECT_STREQ(rc::FindString(nullptr, 2001), "from B");
  char buf[32];
  EXPECT_EQ(LoadString(AfxFindResourceHandle(MAKEINTRESOURCE(2001 / 16 + 1), RT_STRING), 2001, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "from B");
  EXPECT_STREQ(rc::FindDialog(nullptr, MAKEINTRESOURCE(500))->caption, "B");
  // ...and the rest of the chain still serves what it lacks.
  EXPECT_STREQ(rc::FindString(nullptr, 2040), "A only");

  AfxSetResourceHandle(LibAInstance());
  EXPECT_STREQ(rc::FindDialog(nullptr, MAKEINTRESOURCE(500))->caption, "A");

  // Nobody has it: the current resource module is the answer.
  EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(4000), RT_DIALOG), LibAInstance());
  EXPECT_EQ(rc::FindDialog(nullptr, MAKEINTRESOURCE(4000)), nullptr);
}

TEST_F(ResourceChain, LibraryLoadedLaterComesLastAndLeavesOnUnload) {
  void* lib = dlopen(TestPath("RC_TEST_LIBC").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto libC = reinterpret_cast<HINSTANCE (*)()>(reinterpret_cast<uintptr_t>(dlsym(lib, "LibCInstance")));
  ASSERT_NE(libC, nullptr);
  HINSTANCE c = libC();
  EXPECT_NE(c, LibAInstance());
  EXPECT_STREQ(rc::FindString(nullptr, 2003), "A and C");  // A was loaded first
  EXPECT_STREQ(rc::FindString(nullptr, 2004), "C only");
  AfxSetResourceHandle(c);
  EXPECT_STREQ(rc::FindString(nullptr, 2003), "C copy");
  AfxSetResourceHandle(saved_);

  ASSERT_EQ(dlclose(lib), 0);
  EXPECT_EQ(rc::FindString(nullptr, 2004), nullptr);
  EXPECT_EQ(rc::FindModule(c), nullptr);
}

// Reads one module's version block and a value of it.
struct Version {
  std::string block;
  bool Load(const char* path) {
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSize(path, &handle);
    EXPECT_EQ(handle, 0u);
    if (!size) return false;
    block.assign(size, '\0');
    return GetFileVersionInfo(path, 0, size, &block[0]) != FALSE;
  }
  std::string Value(const char* sub) {
    LPVOID p = nullptr;
    UINT len = 0;
    if (!VerQueryValue(block.data(), sub, &p, &len)) return "<none>";
    EXPECT_EQ(len, std::strlen(static_cast<const char*>(p)) + 1);
    return static_cast<const char*>(p);
  }
};

TEST(VersionInfo, LoadedModuleByWindowsPath) {
  Version v;
  ASSERT_TRUE(v.Load("C:\\Suite\\pf_rc_tests.exe"));
  LPVOID p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(v.block.data(), "\\", &p, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(p);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, DWORD(VS_FF_PRERELEASE));
  EXPECT_EQ(fixed->dwFileOS, DWORD(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, DWORD(VFT_DLL));

  ASSERT_TRUE(VerQueryValue(v.block.data(), "\\VarFileInfo\\Translation", &p, &len));
  ASSERT_EQ(len, 4u);
  const WORD* trans = static_cast<const WORD*>(p);
  EXPECT_EQ(trans[0], 0x0411);
  EXPECT_EQ(trans[1], 1200);

  EXPECT_EQ(v.Value("\\StringFileInfo\\041104b0\\FileVersion"), "1, 2, 3, 4");
  EXPECT_EQ(v.Value("\\StringFileInfo\\041104B0\\productname"), "テスト製品");
  EXPECT_EQ(v.Value("\\StringFileInfo\\041104b0\\Comments"), "試験用");  // trailing \0 dropped
  EXPECT_EQ(v.Value("\\StringFileInfo\\041104b0\\CompanyName"), "<none>");
  EXPECT_EQ(v.Value("\\StringFileInfo\\040904b0\\FileVersion"), "<none>");
}

TEST(VersionInfo, ModuleNamesAndTheBuildsVersionTable) {
  Version a;
  ASSERT_TRUE(a.Load("librc_test_liba.so"));
  EXPECT_EQ(a.Value("\\StringFileInfo\\041104b0\\ProductName"), "ライブラリＡ");
  ASSERT_TRUE(a.Load("RC_TEST_LIBA.DLL"));
  EXPECT_EQ(a.Value("\\StringFileInfo\\041104b0\\FileVersion"), "7, 0, 0, 1");

  // A module that is not loaded is read from the version table the build
  // wrote beside it.
  ASSERT_EQ(dlopen(TestPath("RC_TEST_LIBC").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  Version c;
  ASSERT_TRUE(c.Load(TestPath("RC_TEST_LIBC").c_str()));
  EXPECT_EQ(c.Value("\\StringFileInfo\\041104b0\\FileVersion"), "3.1.4.1");
  LPVOID p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(c.block.data(), "\\", &p, &len));
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(p)->dwFileVersionMS, 0x00030001u);
  EXPECT_FALSE(VerQueryValue(c.block.data(), "\\VarFileInfo\\Translation", &p, &len));  // none declared

  // Modules without version information, and garbage.
  Version none;
  EXPECT_FALSE(none.Load("librc_test_libb.so"));
  EXPECT_FALSE(none.Load("C:\\nowhere\\missing.exe"));
  EXPECT_FALSE(none.Load(""));
  const char junk[64] = "not a version block";
  EXPECT_FALSE(VerQueryValue(junk, "\\", &p, &len));
}

TEST(VersionInfo, TruncatedCopyStaysInBounds) {
  DWORD size = GetFileVersionInfoSize("pf_rc_tests", nullptr);
  ASSERT_GT(size, 80u);
  std::string part(size / 2, '\0');
  ASSERT_TRUE(GetFileVersionInfo("pf_rc_tests", 0, DWORD(part.size()), &part[0]));
  LPVOID p = nullptr;
  UINT len = 0;
  // Values beyond the copied part are not found (and not read).
  EXPECT_FALSE(VerQueryValue(part.data(), "\\StringFileInfo\\041104b0\\ProductName", &p, &len));
}

}  // namespace
