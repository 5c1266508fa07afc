// The ledger binding with and without the library in the program folder,
// and the ledger choice dialog.
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <win/module.h>
#include <win/pathmap.h>

#include <filesystem>
#include <string>

#include "AssetLedger.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

// Both scripted answers in the first test carry this text, one for each binding built there.
const char kMissing[] = "error : AssetLedger.dllが見つかりません。";

// Each test picks its own program folder through SetUpFolder, so there is no SetUp here. A test
// that skipped the call would leave m_oldBin empty, and TearDown would then unset the variable.
class Ledger : public ::testing::Test {
 protected:
  void SetUpFolder(const std::string& folder) {
    const char* old = getenv("SUITE_BIN_DIR");
    // Copied into a string before setenv, which may invalidate the pointer getenv returned. A
    // second call within one test would save the first call's folder as the old value.
    m_oldBin = old ? old : "";
    setenv("SUITE_BIN_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    // Empty stands for "was not set", so a variable that was set to an empty string comes back
    // unset.
    if (m_oldBin.empty())
      unsetenv("SUITE_BIN_DIR");
    else
      setenv("SUITE_BIN_DIR", m_oldBin.c_str(), 1);
  }
  // The ledger library's call log.
  static std::string Log() {
    // GetModuleHandle takes no reference, so reading the log can't keep the library loaded and
    // hide a lost reference. The two bracketed texts tell a missing library from a missing export
    // when a comparison fails.
    HMODULE h = ::GetModuleHandle(CAssetLedger::LibraryPath());
    if (!h) return "<not loaded>";
    auto fn = reinterpret_cast<const char* (*)()>(::GetProcAddress(h, "TestLedgerLog"));
    return fn ? fn() : "<no log>";
  }
  std::string m_oldBin;
};

}  // namespace

TEST_F(Ledger, WithoutTheLibraryEachBindingSaysSoAndNothingIsCalled) {
  SetUpFolder(TestPath("MODULE_DIR"));  // a program folder without the ledger library
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, kMissing);
  hook.AnswerMessageBox(IDOK, kMissing);
  {
    // Two objects, because each one has to report the missing library itself: two messages shown
    // and no answer left over.
    CAssetLedger first;
    CAssetLedger second;
    EXPECT_FALSE(first.IsLoaded());
    // Filled beforehand so that any write by the failed validation shows up.
    char buf[64] = "untouched";
    // The failure value differs by call: -1 for the first two, 0 for import and validation.
    EXPECT_EQ(-1, first.GetDLInformation("a.xml", nullptr));
    EXPECT_EQ(-1, first.DLEdit(0, "a.xml", 1));
    EXPECT_EQ(0, first.ImportDLXML("a.xml", "b.xml"));
    EXPECT_EQ(0, first.ValidateDLXML("a.xml", buf));
    EXPECT_STREQ("untouched", buf);
  }
  ASSERT_EQ(2u, hook.Shown().size());
  EXPECT_EQ(0u, hook.PendingAnswers());
}

TEST_F(Ledger, CallsCarryTheStandardAndTheKindThrough) {
  SetUpFolder(TestPath("LEDGER_DIR"));
  AfxTestHook hook;  // an unexpected message box fails the test
  CAssetLedger ledger;
  ASSERT_TRUE(ledger.IsLoaded());
  auto clear = reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandle(CAssetLedger::LibraryPath()), "TestLedgerClear"));
  ASSERT_NE(nullptr, clear);
  // The log is kept in the library, so it is emptied before the exact comparison below.
  clear();
  EXPECT_EQ(5, ledger.GetDLInformation("d.xml", nullptr));
  // Set only after the first call, so the log shows both states: Info ends in 0, and each later
  // entry ends in 1.
  ledger.SetDLCriterion(1);
  EXPECT_EQ(2, ledger.DLEdit(0, "d.xml", 2));
  EXPECT_EQ(7, ledger.DLEdit(0, "d.xml", 7));
  EXPECT_EQ(1, ledger.ImportDLXML("i.xml", "j.xml"));
  char buf[256] = {0};
  // Here 0 comes with a message in the buffer, while without the library 0 leaves the buffer
  // alone.
  EXPECT_EQ(0, ledger.ValidateDLXML("v.xml", buf));
  EXPECT_STREQ("施設コードがありません", buf);
  EXPECT_EQ("Info(d.xml,0,0);Edit(d.xml,2,1);Edit(d.xml,7,1);Import(i.xml,0,1);Validate(v.xml,0,1);", Log());
  EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(Ledger, ACopyKeepsTheLibraryLoadedAfterTheOriginalGoes) {
  SetUpFolder(TestPath("LEDGER_DIR"));
  // On the heap, so that the original can be destroyed while the copy lives on.
  CAssetLedger* pOriginal = new CAssetLedger;
  ASSERT_TRUE(pOriginal->IsLoaded());
  pOriginal->SetDLCriterion(1);
  CAssetLedger copy(*pOriginal);
  delete pOriginal;
  ASSERT_NE(nullptr, ::GetModuleHandle(CAssetLedger::LibraryPath()));
  EXPECT_EQ(1, copy.DLEdit(0, "c.xml", 1));
  // Searched for rather than compared whole, since the log isn't cleared here. The last 1 is the
  // criterion set on the original, which shows that the copy took it over.
  EXPECT_NE(std::string::npos, Log().find("Edit(c.xml,1,1);"));
}

TEST(LedgerSelect, EachButtonEndsTheDialogWithItsAnswer) {
  struct Case {
    UINT button;
    int result;
  };
  // The device button already answers IDCANCEL, so closing without a choice needs a value of its
  // own, 0.
  const Case cases[] = {
      {CLdrSelectDlg::IDC_FACILITY, IDOK},
      {CLdrSelectDlg::IDC_DEVICE, IDCANCEL},
      {IDCANCEL, 0},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerDialog(CLdrSelectDlg::IDD, [&](CDialog* pDlg) {
      AfxTestHook::Click(pDlg, c.button);
      return -1;
    });
    CLdrSelectDlg dlg;
    EXPECT_EQ(c.result, dlg.DoModal()) << c.button;
  }
  // Escape: nothing chosen, not the equipment ledger.
  AfxTestHook hook;
  hook.AnswerDialog(CLdrSelectDlg::IDD, [](CDialog* pDlg) {
    // A plain dialog turns Escape into IDCANCEL, which a caller here would read as the device
    // choice.
    MSG msg = {pDlg->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
    pDlg->PreTranslateMessage(&msg);
    return -1;
  });
  CLdrSelectDlg dlg;
  EXPECT_EQ(0, dlg.DoModal());
}
