// The module loader and the document template, with two modules of the
// tests in a folder that stands for the program folder.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <win/module.h>
#include <win/pathmap.h>
#include <win/winclip.h>

#include <filesystem>
#include <string>

#include "DLLwrapper.h"
#include "NxSingleDocTemplate.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

// The loader tests name modules by Windows paths, while TestPath and the file system calls work
// with the native form.
std::string WinPath(const std::string& linux) { return win::ToWindowsPath(linux); }

// The folder of the test modules is the program folder while a test runs.
class Loader : public ::testing::Test {
 protected:
  // The old value is copied before setenv replaces it, and TearDown puts it back even when a test
  // fails.
  void SetUp() override {
    const char* old = getenv("SUITE_BIN_DIR");
    m_oldBin = old ? old : "";
    setenv("SUITE_BIN_DIR", TestPath("MODULE_DIR").c_str(), 1);
  }
  void TearDown() override {
    if (m_oldBin.empty())
      unsetenv("SUITE_BIN_DIR");
    else
      setenv("SUITE_BIN_DIR", m_oldBin.c_str(), 1);
  }
  // Gives the full path: "Two" becomes libFrameModTwo.so inside the module folder.
  static std::string Module(const char* variant) {
    return WinPath(TestPath("MODULE_DIR") + "/libFrameMod" + variant + ".so");
  }
  std::string m_oldBin;
};

// Which of the fourteen entries are set, in the loader's order.
std::string Pattern(const DLLwrapper& w) {
  // The order here fixes what each digit means, and the expected strings below depend on it.
  // "11000000000000" says that only DLLDocTemplate and GetCriterion were found.
  const bool set[] = {w.DLLDocTemplate != nullptr,     w.GetCriterion != nullptr,   w.DLLRestoreWindow != nullptr,
                      w.DLLSetBC_MENU != nullptr,      w.DLLStartProcess != nullptr, w.DLLCloseFrame != nullptr,
                      w.DLLGetEmptyDlvTree != nullptr, w.DLLInitXmlData != nullptr, w.DLLExitXmlData != nullptr,
                      w.DLLGetNameAry != nullptr,      w.DLLGetPathAry != nullptr,  w.DLLGetSizeAry != nullptr,
                      w.DLLCreateXML != nullptr,       w.DLLCreateDTD != nullptr};
  std::string s;
  for (bool b : set) s += b ? '1' : '0';
  return s;
}

}  // namespace

TEST_F(Loader, EntriesFoundAreThoseTheModuleExports) {
  struct Case {
    const char* variant;  // null: empty path
    int loaded;
    const char* entries;
  };
  const Case cases[] = {
      {nullptr, 0, "00000000000000"},
      {"Two", 1, "11000000000000"},
      {"Full", 1, "11111110011111"},  // 8 and 9: no module exports them
  };
  for (const Case& c : cases) {
    DLLwrapper w(c.variant ? CString(Module(c.variant).c_str()) : CString());
    EXPECT_EQ(c.loaded, w.m_hModule != nullptr) << (c.variant ? c.variant : "empty");
    EXPECT_EQ(c.entries, Pattern(w)) << (c.variant ? c.variant : "empty");
    // Freeing answers 1 for a wrapper that never loaded anything, and again for one already freed.
    // It must also clear each entry, since a pointer kept into an unloaded module would crash when
    // called.
    EXPECT_EQ(1, w.FreeDLL());
    EXPECT_EQ("00000000000000", Pattern(w));
    EXPECT_TRUE(w.m_strPath.IsEmpty());
    EXPECT_EQ(nullptr, w.m_hModule);
    EXPECT_EQ(1, w.FreeDLL());
  }
}

TEST_F(Loader, OnlyAFullPathIntoTheProgramFolderLoads) {
  // The same module planted elsewhere, and ways of naming it that leave the
  // choice of file to a search or lead out of the program folder.
  fs::path other = fs::temp_directory_path() / ("nxframe_" + std::to_string(getpid()));
  // The process id in the folder name keeps test runs going on at the same time apart.
  fs::create_directories(other);
  fs::copy_file(TestPath("MODULE_DIR") + "/libFrameModTwo.so", other / "libFrameModTwo.so",
                fs::copy_options::overwrite_existing);
  // Two bare names, the planted copy, and two paths that begin with the program folder but climb
  // out of it through "..". A check of the leading text alone would let the last two pass.
  const std::string refused[] = {
      "FrameModTwo.dll",
      "libFrameModTwo.so",
      WinPath((other / "libFrameModTwo.so").string()),
      WinPath(TestPath("MODULE_DIR") + "/../frame_modules_x/libFrameModTwo.so"),
      WinPath(TestPath("MODULE_DIR") + "/../frame_ledger/libAssetLedger.so"),
  };
  for (const std::string& path : refused) {
    DLLwrapper w;
    // A refusal has to leave the wrapper as empty as a new one: no handle and no entries.
    EXPECT_EQ(0, w.LoadDLL(path.c_str())) << path;
    EXPECT_EQ(nullptr, w.m_hModule) << path;
    EXPECT_EQ("00000000000000", Pattern(w)) << path;
  }
  DLLwrapper w;
  // The same module loads from inside the program folder, so the refusals above come from the path
  // and not from the file.
  EXPECT_EQ(1, w.LoadDLL(Module("Two").c_str()));
  // The checks above are EXPECT, which don't leave the test, so the planted folder is removed
  // after a failed check too.
  fs::remove_all(other);
}

TEST_F(Loader, ACopyKeepsTheModuleLoadedAfterTheOriginalGoes) {
  std::string path = Module("Full");
  // The module must not be loaded yet. If something else held it, the last check of this test
  // could not come out null, and the checks in between would prove nothing.
  ASSERT_EQ(nullptr, ::GetModuleHandle(path.c_str()));
  DLLwrapper* pOriginal = new DLLwrapper(path.c_str());
  ASSERT_NE(nullptr, pOriginal->GetCriterion);
  DLLwrapper copy(*pOriginal);
  DLLwrapper assigned;
  // Construction and assignment are separate paths, and each has to take its own hold on the
  // module. From here there are three holders.
  assigned = *pOriginal;
  delete pOriginal;
  ASSERT_NE(nullptr, ::GetModuleHandle(path.c_str()));
  // Calls through the copied pointer, which is valid only while the module stays mapped.
  EXPECT_EQ(CString("TESTMOD"), copy.GetCriterion());
  // The holders go one at a time: the original, then the copy, then the assigned one. The module
  // has to survive the first two and be gone after the third.
  copy.FreeDLL();
  ASSERT_NE(nullptr, ::GetModuleHandle(path.c_str()));
  EXPECT_EQ(SW_SHOW, assigned.DLLRestoreWindow());  // no frame on this thread
  assigned.FreeDLL();
  EXPECT_EQ(nullptr, ::GetModuleHandle(path.c_str()));
}

TEST_F(Loader, TemplateRecordsTheModuleThatMadeIt) {
  DLLwrapper w(Module("Two").c_str());
  ASSERT_NE(nullptr, w.DLLDocTemplate);
  // The test owns the template it gets and deletes it while w still holds the module.
  CNxSingleDocTemplate* pTemplate = w.DLLDocTemplate();
  ASSERT_NE(nullptr, pTemplate);
  EXPECT_TRUE(pTemplate->IsKindOf(RUNTIME_CLASS(CNxSingleDocTemplate)));
  EXPECT_EQ(CString("TESTMOD"), pTemplate->GetCriterionName());
  EXPECT_EQ(25004u, pTemplate->GetResourceID());
  std::string file = (LPCTSTR)pTemplate->GetFileName();
  // No path is passed to DLLDocTemplate, yet the template reports the full path that was given to
  // the loader.
  EXPECT_EQ(Module("Two"), file);
  delete pTemplate;
}

TEST(ClipFormats, RegisteredByNameAtLoad) {
  const std::pair<CLIPFORMAT, const char*> formats[] = {
      {cfmtNxDlvOrgFileNode, "HolloDlv DragDrop OrgFileNode"},
      {cfmtNxDlvHyodaiNode, "HolloDlv DragDrop HyodaiNode"},
      {cfmtNxDlvNoRegistFile, "HolloDlv DragDrop NoRegistFile"},
  };
  for (const auto& f : formats) {
    EXPECT_NE(0, f.first) << f.second;
    // Registering a name again returns the number it already has, so this ties each constant to
    // its exact name. 0 would mean that registration had failed.
    EXPECT_EQ(f.first, static_cast<CLIPFORMAT>(::RegisterClipboardFormat(f.second))) << f.second;
  }
  // A shared number would leave a drop target unable to tell one kind of node from the other.
  EXPECT_NE(cfmtNxDlvOrgFileNode.m_cf, cfmtNxDlvHyodaiNode.m_cf);
  EXPECT_NE(cfmtNxDlvHyodaiNode.m_cf, cfmtNxDlvNoRegistFile.m_cf);
}
