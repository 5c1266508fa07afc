// The new-file dialog over a registry and a templates folder of the test's
// own, the folder browser classes and the file property dialog.
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileDialogs.h"
#include "NewFileDataDlg.h"

namespace fs = std::filesystem;

namespace {

// MFC keeps one CWinApp object per program, so the tests need one at namespace scope, built before
// the first test runs. The check box test also stores and reads its setting through it.
class CDialogsTestApp : public CWinApp {
 public:
  CDialogsTestApp() : CWinApp("FilePagesDialogsTest") {}
};
CDialogsTestApp theApp;

// The dialogs speak Windows paths and std::filesystem host paths. Expected values go through the
// same mapping as the input, so both sides of a comparison have one form.
std::string W(const fs::path& p) { return win::ToWindowsPath(p.string()); }

class NewFileDlg : public ::testing::Test {
 protected:
  fs::path templates;
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/newfileXXXXXX";
    templates = mkdtemp(tmpl);
    setenv("XDG_TEMPLATES_DIR", templates.c_str(), 1);
    std::ofstream(templates / "memo.TXT") << "template";
    std::ofstream(templates / "sheet.ods") << "ods";
    // A folder whose name ends like a file's. The expected list has no .doc row, so a directory
    // must not be taken for a template.
    fs::create_directory(templates / "folder.doc");
    // A bare ShellNew is enough to list a type: .csv appears without a template. .txt has both the
    // key and a template file, and .ods comes from its file alone.
    Key(".txt\\ShellNew", nullptr);
    Key(".bat\\ShellNew", "Command");
    Key(".dat\\ShellNew", "Data");
    Key(".zzz", nullptr);
    Key(".csv\\ShellNew", nullptr);
  }
  void TearDown() override {
    unsetenv("XDG_TEMPLATES_DIR");
    fs::remove_all(templates);
  }
  // Creates a key under HKEY_CLASSES_ROOT, or opens it if it exists, so SetUp can run again for
  // the next test. The ASSERT leaves only this function on failure, which is why it returns void.
  static void Key(const char* path, const char* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    // The argument is the name of the registry value; its data is a fixed "x". The size 2 counts
    // the terminating zero, as REG_SZ data requires.
    if (value) RegSetValueEx(key, value, 0, REG_SZ, (const BYTE*)"x", 2);
    RegCloseKey(key);
  }
  // The rows' extensions as the dialog lists them.
  static std::vector<std::string> Types(CDialog* dlg) {
    // Each row's item data is a pointer to the dialog's Entry, so this is called from the answer
    // callback, while the dialog is up.
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(25009));
    std::vector<std::string> out;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      auto* e = reinterpret_cast<CNewFileDataDlg::Entry*>(list->GetItemData(i));
      // A plus sign marks an entry that has a template: ".ods+" has one, ".csv" has none.
      out.push_back(std::string((LPCSTR)e->ext) + (e->templ.IsEmpty() ? "" : "+"));
    }
    return out;
  }
  // Gives -1 when the type isn't listed. The comparison is exact, so pass the lower-case form the
  // list shows, even where the template file is named memo.TXT.
  static int RowOf(CDialog* dlg, const char* ext) {
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(25009));
    for (int i = 0; i < list->GetItemCount(); ++i)
      if (reinterpret_cast<CNewFileDataDlg::Entry*>(list->GetItemData(i))->ext == ext) return i;
    return -1;
  }
};

TEST_F(NewFileDlg, ListsTheTemplateTypesAndBuildsTheName) {
  // For .txt, "report.txt" already ends in the extension and stays, while "report.doc" gets it
  // appended. ".TXT" counts as the bare extension whatever its case, which leaves no name. A null
  // ext selects no row at all.
  struct Case {
    const char* ext;
    const char* typed;
    const char* fileName;  // null: the dialog stays with this message
    const char* message;
  } cases[] = {
      {".txt", "report.txt", "report.txt", nullptr},
      {".txt", "report.doc", "report.doc.txt", nullptr},
      {".txt", ".TXT", nullptr, "出力するファイル名が入力されていません。"},
      {".csv", "..\\up", nullptr, "ファイル名には次の文字は使えません。"},
      {".csv", "C:name", nullptr, "ファイル名には次の文字は使えません。"},
      {nullptr, "x", nullptr, "ファイル形式が選択されていません。"},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    std::vector<std::string> types;
    std::vector<std::string> shown;
    // The callback plays the user. It must be registered before DoModal, runs while the dialog is
    // open, and its return value becomes the dialog's result.
    hook.AnswerDialog(25065, [&](CDialog* dlg) {
      types = Types(dlg);
      if (c.ext) static_cast<CListCtrl*>(dlg->GetDlgItem(25009))->SetItemState(RowOf(dlg, c.ext), LVIS_SELECTED, LVIS_SELECTED);
      AfxTestHook::SetText(dlg, 25010, c.typed);
      int r = AfxTestHook::Click(dlg, IDOK);
      // Click gives -1 when OK left the dialog open. The messages are collected then, and IDCANCEL
      // closes the dialog so that DoModal can return.
      if (r == -1) {
        // Records of other kinds are skipped, so the size check below counts message boxes alone.
        for (auto& rec : AfxTestHook::Current()->Shown())
          if (rec.kind == AfxShownRecord::MessageBox) shown.push_back(rec.text);
        return IDCANCEL;
      }
      return r;
    });
    CNewFileDataDlg dlg;
    int result = (int)dlg.DoModal();
    // Types with a command or inline data, and keys without ShellNew, are
    // left out; memo.TXT is the template of .txt; sorted by extension.
    EXPECT_EQ(types, (std::vector<std::string>{".csv", ".ods+", ".txt+"})) << c.typed;
    if (c.fileName) {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(std::string((LPCSTR)dlg.FileName()), c.fileName);
      // PathName is the template's path and not that of the file to be made. Both accepted cases
      // choose .txt, so one expected value serves them.
      EXPECT_EQ(std::string((LPCSTR)dlg.PathName()), W(templates / "memo.TXT"));
    } else {
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(shown.size(), 1u) << c.typed;
      // rfind with position 0 tests for a prefix, so the message may go on after the expected
      // sentence.
      EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << c.typed;
    }
  }
}

TEST_F(NewFileDlg, TheCheckBoxKeepsItsState) {
  AfxTestHook hook;
  std::vector<int> states;
  auto run = [&](bool untick) {
    // untick is captured by value because the hook stores the callback, which must not refer to a
    // parameter of a finished call.
    hook.AnswerDialog(25065, [&, untick](CDialog* dlg) {
      auto* box = static_cast<CButton*>(dlg->GetDlgItem(25069));
      states.push_back(box->GetCheck());
      if (untick) box->SetCheck(BST_UNCHECKED);
      // Both runs end with Cancel, so the box's state has to be stored on that way out too.
      return IDCANCEL;
    });
    CNewFileDataDlg dlg;
    dlg.DoModal();
  };
  theApp.WriteProfileInt("Setting", "NewFileDataDlg_RunApli", 1);
  run(true);
  run(false);
  EXPECT_EQ(states, (std::vector<int>{BST_CHECKED, BST_UNCHECKED}));
  // The default given here is 1, so a 0 can only come from a stored value.
  EXPECT_EQ(theApp.GetProfileInt("Setting", "NewFileDataDlg_RunApli", 1), 0);
}

// A browser whose callbacks are the test's.
class CTestFolderDialog : public CFolderDialog {
 public:
  using CFolderDialog::CFolderDialog;
  std::vector<std::string> events;
  void OnInitialized() override {
    events.push_back("init");
    CFolderDialog::OnInitialized();
  }
  // The buffer starts empty, so an item without a file system path gives an empty string.
  // Switching OK off for "locked" is what makes the browser refuse that folder.
  void OnSelChanged(ITEMIDLIST* item) override {
    char path[MAX_PATH] = "";
    SHGetPathFromIDList(item, path);
    events.push_back(std::string("sel ") + path);
    EnableOK(std::string(path).find("locked") == std::string::npos);
  }
};

TEST(FolderDialogs, BrowserResultsAndEvents) {
  char tmpl[] = "/tmp/folderdlgXXXXXX";
  fs::path root = mkdtemp(tmpl);
  fs::create_directories(root / "pick");
  fs::create_directories(root / "locked");
  AfxTestHook hook;
  {
    CTestFolderDialog dlg("title", W(root).c_str(), nullptr, 0x41 | BIF_VALIDATE);
    // A refused folder keeps the browser open; a typed path that is no
    // folder asks, and No keeps it open too.
    hook.AnswerFolderDialog(TRUE, W(root / "locked").c_str());
    // The queued answers are used up in order within one DoModal: "locked" is refused, this path
    // brings up the question, No keeps the browser open and "pick" ends it. It causes no selection
    // event, so the list below has two "sel" entries for three answers.
    hook.AnswerFolderDialog(TRUE, "C:\\no\\such");
    hook.AnswerMessageBox(IDNO, "not valid");
    hook.AnswerFolderDialog(TRUE, W(root / "pick").c_str());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(dlg.GetFolderPath()), W(root / "pick"));
    EXPECT_STREQ(dlg.GetFolderDisplayName(), "pick");
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "sel " + W(root / "locked"), "sel " + W(root / "pick")}));
    EXPECT_EQ(hook.Shown()[0].initialPath, W(root));  // the initial folder was selected
  }
  {
    // Yes to the question closes the browser with nothing chosen.
    CFolderDialog dlg("title", nullptr, nullptr, 0x41 | BIF_VALIDATE);
    hook.AnswerFolderDialog(TRUE, "C:\\no\\such");
    hook.AnswerMessageBox(IDYES, "not valid");
    EXPECT_EQ(dlg.DoModal(), -1);
    hook.AnswerFolderDialog(FALSE, "");
    EXPECT_EQ(dlg.DoModal(), -1);
    // Without BIF_VALIDATE a path outside the file system is an item with
    // no path.
    dlg.GetBI().ulFlags = 0x41;
    hook.AnswerFolderDialog(TRUE, "C:\\no\\such");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  {
    CFolderDlg none;
    // Without an owner window the call gives 0 and no folder; the same class with an owner works
    // below.
    EXPECT_EQ(none.DoModal(), 0);
    EXPECT_EQ(none.GetFolder(), nullptr);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "o", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CFolderDlg dlg(&owner);
    hook.AnswerFolderDialog(TRUE, W(root / "pick").c_str());
    EXPECT_NE(dlg.DoModal(), 0);
    ASSERT_NE(dlg.GetFolder(), nullptr);
    // This class ends the path with a backslash, unlike GetFolderPath above.
    EXPECT_EQ(std::string((LPCSTR)*dlg.GetFolder()), W(root / "pick") + "\\");
    hook.AnswerFolderDialog(FALSE, "");
    EXPECT_EQ(dlg.DoModal(), 0);
    // A cancelled run clears the folder of the successful one before it.
    EXPECT_EQ(dlg.GetFolder(), nullptr);
    owner.DestroyWindow();
  }
  fs::remove_all(root);
}

TEST(FolderDialogs, FileDialogTakesItsOkCaption) {
  AfxTestHook hook;
  AfxFileAnswer answer;
  answer.bOK = FALSE;
  hook.AnswerFileDialog(answer);
  hook.AnswerFileDialog(answer);
  CCustomFileDlg dlg(TRUE, "xml", nullptr, OFN_HIDEREADONLY, "XML|*.xml||");
  dlg.m_strOkText = "取り込み";
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  CCustomFileDlg plain(TRUE, "xml", nullptr, OFN_HIDEREADONLY, "XML|*.xml||");
  plain.DoModal();
  ASSERT_EQ(hook.Shown().size(), 2u);
  ASSERT_FALSE(hook.Shown()[0].controls.empty());
  EXPECT_EQ(hook.Shown()[0].controls[0].text, "取り込み");
  EXPECT_EQ(hook.Shown()[1].controls[0].text, "開く(&O)");  // an empty caption keeps the system's
}

TEST(FolderDialogs, FilePropertiesShowNameSizeAndTimes) {
  char tmpl[] = "/tmp/filepropXXXXXX";
  fs::path root = mkdtemp(tmpl);
  std::ofstream(root / "data.bin") << std::string(1234567, 'x');
  struct Case {
    std::string path;
    std::vector<std::string> fields;  // name, size; the times only checked for length
  } cases[] = {
      {W(root / "data.bin"), {"data.bin", "1,234,567 ﾊﾞｲﾄ"}},
      {W(root / "gone.txt"), {"gone.txt", ""}},
      {"", {"", ""}},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    std::vector<std::string> got;
    hook.AnswerDialog(25103, [&](CDialog* dlg) {
      // The order of the ids fixes the indexes used below: 0 is the name, 1 the size and 3 a time.
      for (UINT id : {1103u, 1104u, 1322u, 1328u}) got.push_back(AfxTestHook::GetText(dlg, id));
      return IDOK;
    });
    CFilePropertyDlg dlg(nullptr, c.path.c_str());
    dlg.DoModal();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], c.fields[0]);
    EXPECT_EQ(got[1], c.fields[1]);
    // A time depends on when the test runs, so only its length is compared: 19 characters for an
    // existing file, none for a missing one.
    EXPECT_EQ(got[3].size(), c.fields[1].empty() ? 0u : 19u) << c.path;
  }
  EXPECT_EQ(FormatFileSizeBytes(999), "999 ﾊﾞｲﾄ");
  EXPECT_EQ(FormatFileSizeBytes(1000), "1,000 ﾊﾞｲﾄ");
  // Cut to 32 bits the number would show as 705,032,704.
  EXPECT_EQ(FormatFileSizeBytes(5000000000ULL), "5,000,000,000 ﾊﾞｲﾄ");  // sizes beyond 4 GB whole
  fs::remove_all(root);
}

}  // namespace
