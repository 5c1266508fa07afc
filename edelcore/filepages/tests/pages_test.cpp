// The forms dialog and the daily management folder page, offscreen through
// the test hook, on folders of the test's own.
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <afxwin.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <edelres/EdelResId.h>
#include <win/pathmap.h>

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "DataNewDlg.h"
#include "DragDropPayload.h"
#include "FilePage.h"
#include "MainFrameBase.h"
#include "widgets/CoreUtil.h"
#include "TestDataSource.h"

namespace fs = std::filesystem;

namespace {

// MFC keeps one global application object, and AfxGetApp returns it. The fixtures use that object
// to set m_pMainWnd and to write a profile value, so the test binary has to supply one.
class CPagesTestApp : public CWinApp {
 public:
  CPagesTestApp() : CWinApp("FilePagesTest") {}
};
// Constructed during static initialisation, so the object is already registered with MFC when
// SetUp calls AfxWinInit.
CPagesTestApp theApp;

// A document of a construction: data folder and number.
class CPagesDoc : public CBaseDoc {
 public:
  // Writes the base members directly, so no document file is opened. The number shows up again in
  // the folder path: 12 gives Dlv00012.
  void Set(const CString& strData, int nConNum) {
    m_strDataPath = strData;
    m_nConNum = nConNum;
  }
};

// A frame that counts the option command the page sends.
class CCountingFrame : public CMainFrameBase {
 public:
  // Counts, then passes the command on, so the base frame still handles it. The low word of wParam
  // holds the command id; the high word can carry a notification code and is left out of the
  // comparison.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == ID_EDEL_OPTION) ++options;
    return CMainFrameBase::OnCommand(wParam, lParam);
  }
  int options = 0;
};

class CDocView : public CView {
 public:
  // CView declares OnDraw pure virtual, so the class could not be instantiated without this empty
  // override.
  void OnDraw(CDC*) override {}
};

// An ofstream does not create missing directories, so the parents come first. The temporary stream
// closes at the end of its statement, which puts the text on disk before the caller opens a page
// on the folder. An existing file is truncated and replaced.
void Put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class FilePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and dir_ can be taken
    // from tmpl only after the call. An unset or empty XDG_RUNTIME_DIR falls back to /tmp.
    std::string tmpl = std::string(run && *run ? run : "/tmp") + "/filepages.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A Linux path (UTF-8) as the suite writes it (CP932, drive letter).
  CString Win(const std::string& p) const { return win::ToWindowsPath(p).c_str(); }
  // Delivers a control notification as the control itself would, with its id in wParam and the
  // header in lParam. SendMessage returns after the handler has run, so the header can live on the
  // stack.
  static void Notify(CWnd* pDlg, CWnd* pCtrl, UINT code) {
    NMHDR nm = {pCtrl->GetSafeHwnd(), static_cast<UINT_PTR>(pCtrl->GetDlgCtrlID()), code};
    pDlg->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  }
  // Finds a row by the exact text of its first column and returns -1 when there is none. List
  // controls take item index -1 in a state change to mean all items, so the name passed in should
  // be one the list really shows.
  static int Row(CListCtrl& list, const char* text) {
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i, 0) == text) return i;
    return -1;
  }
  static void Select(CListCtrl& list, std::vector<int> rows) {
    // Clears the old selection first, so exactly the given rows end up selected. The mask limits
    // the change to the selected bit and leaves other item state, such as focus, alone.
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
  std::string dir_;
};

// A missing forms folder is made, empty; 作成 then wants one template.
TEST_F(FilePagesTest, FormsDialogMakesTheFormsFolder) {
  // The parent "data" does not exist yet either, so the dialog has to make two levels.
  std::string forms = dir_ + "/data/doc_templates";
  CDataNewDlg dlg(Win(forms));
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "ファイルは１個だけ選択してください。");
  // The callback runs inside DoModal, while the dialog's controls exist. A result of -1 from Click
  // means OK did not close the dialog; returning IDCANCEL then ends it.
  hook.AnswerDialog(IDD_EDEL_FORMS, [&](CDialog* d) {
    EXPECT_EQ(0, dlg.m_list.GetItemCount());
    EXPECT_FALSE(d->GetDlgItem(IDC_EDEL_FORMS_RESET)->IsWindowVisible());
    EXPECT_EQ(-1, AfxTestHook::Click(d, IDOK));
    return IDCANCEL;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_TRUE(fs::is_directory(forms));
  EXPECT_EQ(0u, hook.PendingAnswers());
}

// 作成 accepts exactly one template and a name without the characters a
// file name cannot hold, as typed; a click on a template proposes its name.
TEST_F(FilePagesTest, FormsDialogAcceptsOneTemplateAndAPlainName) {
  std::string forms = dir_ + "/doc_templates";
  Put(forms + u8"/報告書.xls", "r");
  Put(forms + u8"/様式1.doc", "s");
  // A null message marks an input that must be accepted; otherwise the text and the icon of the
  // refusal are both checked. The last row ends in a blank that FileName() has to return
  // unchanged.
  const struct {
    const char* name;
    std::vector<const char*> rows;
    const char* typed;  // null: keep what the click proposed
    const char* message;
    UINT icon;
  } cases[] = {
      {"two templates", {"報告書.xls", "様式1.doc"}, "x", "ファイルは１個だけ選択してください。", 0},
      {"empty name", {"報告書.xls"}, "", "出力するファイル名が入力されていません。", 0},
      {"separator", {"報告書.xls"}, "a\\b", "ファイル名には次の文字は使えません。", MB_ICONERROR},
      {"drive", {"報告書.xls"}, "C:x", "ファイル名には次の文字は使えません。", MB_ICONERROR},
      {"proposed", {"報告書.xls"}, nullptr, nullptr, 0},
      {"trailing blank kept", {"様式1.doc"}, "見積書 ", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDataNewDlg dlg(Win(forms));
    AfxTestHook hook;
    if (c.message) hook.AnswerMessageBox(IDOK, c.message);
    std::string proposed;
    hook.AnswerDialog(IDD_EDEL_FORMS, [&](CDialog* d) {
      std::vector<int> rows;
      for (const char* r : c.rows) rows.push_back(Row(dlg.m_list, r));
      Select(dlg.m_list, rows);
      // The click must come after the selection and before SetText: it proposes a name, which
      // would otherwise replace the typed one.
      Notify(d, &dlg.m_list, NM_CLICK);
      proposed = AfxTestHook::GetText(d, IDC_EDEL_FORMS_NAME);
      if (c.typed) AfxTestHook::SetText(d, IDC_EDEL_FORMS_NAME, c.typed);
      int r = AfxTestHook::Click(d, IDOK);
      // A refused OK leaves the dialog open and gives -1, which is turned into IDCANCEL so that
      // DoModal returns. Refused cases therefore finish with IDCANCEL.
      return r == -1 ? IDCANCEL : r;
    });
    int r = dlg.DoModal();
    EXPECT_EQ(0u, hook.PendingAnswers());
    if (c.message) {
      EXPECT_EQ(IDCANCEL, r);
      ASSERT_NE(nullptr, hook.Last());
      EXPECT_EQ(c.icon, hook.Last()->icon);
      continue;
    }
    ASSERT_EQ(IDOK, r);
    EXPECT_EQ(c.typed ? CString(c.typed) : CString("報告書"), dlg.FileName());
    // PathName() is the path of the chosen template, with its extension, while FileName() is the
    // name for the new file. For the "proposed" row these are 報告書.xls in the forms folder and 報告書.
    EXPECT_EQ(Win(forms) + "\\" + c.rows[0], dlg.PathName());
  }
  CDataNewDlg dlg(Win(forms));
  AfxTestHook hook;
  hook.AnswerDialog(IDD_EDEL_FORMS, [&](CDialog* d) {
    Select(dlg.m_list, {Row(dlg.m_list, "報告書.xls")});
    Notify(d, &dlg.m_list, NM_CLICK);
    EXPECT_EQ("報告書", AfxTestHook::GetText(d, IDC_EDEL_FORMS_NAME));
    return IDCANCEL;
  });
  dlg.DoModal();
}

// The page of construction 12: its folder is made once and the option
// command goes out once; the standard tree is copied from the program
// folder; a new document from a form is a writable copy, refused when the
// name is taken; only files a binder took over are deleted.
class FilePageTest : public FilePagesTest {
 protected:
  void SetUp() override {
    FilePagesTest::SetUp();
    frame_ = new CCountingFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
    AfxGetApp()->m_pMainWnd = frame_;
    // A CDocument deletes itself when its last view goes unless this flag is off. doc_ is a member
    // of the fixture, so that delete would hit memory that was never allocated on its own.
    doc_.m_bAutoDelete = FALSE;
    doc_.Set(Win(dir_ + "/data"), 12);
    view_ = new CDocView;
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame_, AFX_IDW_PANE_FIRST, nullptr));
    doc_.AddView(view_);
    frame_->SetActiveView(view_);
    daily_ = dir_ + u8"/data/documents/Dlv00012/日常管理フォルダ";
  }
  void TearDown() override {
    // Cleared before the frame is destroyed, so the application does not keep a pointer to a dead
    // window. The frame came from new and is not deleted here, because an MFC frame window frees
    // itself once destroyed.
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_->DestroyWindow();
    // The environment belongs to the whole process, so a program folder set by one test would
    // otherwise still be seen by the next.
    unsetenv("SUITE_BIN_DIR");
    FilePagesTest::TearDown();
  }
  // Opens a modeless page as a child of the frame and returns null if creation fails. Tests call
  // DestroyWindow on the result but never delete it, since pages_ owns the object.
  CFilePage* OpenPage() {
    auto* page = new CFilePage;
    if (!page->Create(IDD_EDEL_DAILYFOLDER, frame_)) return nullptr;
    pages_.emplace_back(page);
    return page;
  }
  CCountingFrame* frame_ = nullptr;
  CDocView* view_ = nullptr;
  CPagesDoc doc_;
  std::string daily_;
  std::vector<std::unique_ptr<CFilePage>> pages_;
};

TEST_F(FilePageTest, FolderIsMadeOnceAndTheOptionsOpenOnce) {
  CFilePage* first = OpenPage();
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(fs::is_directory(daily_));
  first->CreateDailyFolder();
  first->CreateDailyFolder();
  EXPECT_EQ(1, frame_->options);
  EXPECT_EQ(Win(daily_), first->GetOpenPath());
  first->DestroyWindow();
  // A second page object on the same folder must not raise the count, so remembering it in the
  // first page alone would not be enough.
  CFilePage* second = OpenPage();
  ASSERT_NE(nullptr, second);
  second->CreateDailyFolder();
  EXPECT_EQ(1, frame_->options);
  second->DestroyWindow();
}

TEST_F(FilePageTest, StandardTreeIsCopiedWithoutOverwriting) {
  std::string bin = dir_ + "/bin";
  Put(bin + u8"/DailyFolder/標準/A/a.txt", "template");
  Put(bin + u8"/DailyFolder/標準/B/C/c.txt", "c");
  fs::create_directories(bin + u8"/DailyFolder/標準/D");
  Put(dir_ + "/outside.txt", "o");
  // The tree covers a file that already exists in the target, a nested folder, an empty folder and
  // a symbolic link. The link leads out of the template tree and must not appear in the copy.
  fs::create_symlink(dir_ + "/outside.txt", bin + u8"/DailyFolder/標準/link.txt");
  setenv("SUITE_BIN_DIR", bin.c_str(), 1);
  Put(daily_ + "/A/a.txt", "mine");
  CFilePage* page = OpenPage();
  ASSERT_NE(nullptr, page);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES, "のフォルダツリーを作成しますか？");
  page->CreateFolderTree(1);
  EXPECT_EQ(0u, hook.PendingAnswers());
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("日常管理フォルダ", hook.Last()->caption);
  std::ifstream in(daily_ + "/A/a.txt");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("mine", kept);
  EXPECT_TRUE(fs::exists(daily_ + "/B/C/c.txt"));
  EXPECT_TRUE(fs::is_directory(daily_ + "/D"));
  EXPECT_FALSE(fs::exists(daily_ + "/link.txt"));
  page->DestroyWindow();
}

// The root's popup offers the standard tree only while the folder has no
// sub-folder; chosen, it makes the tree.
TEST_F(FilePageTest, RootPopupOffersTheStandardTreeOnlyWhenEmpty) {
  std::string bin = dir_ + "/bin";
  fs::create_directories(bin + u8"/DailyFolder/標準/写真");
  setenv("SUITE_BIN_DIR", bin.c_str(), 1);
  CFilePage* page = OpenPage();
  ASSERT_NE(nullptr, page);
  page->m_tree.SelectItem(page->m_explorer.GetRootItem());
  {
    AfxTestHook hook;
    hook.AnswerPopupMenu(ID_EDEL_FOLDER_TREE_CREATE);
    hook.AnswerMessageBox(IDYES, "のフォルダツリーを作成しますか？");
    Notify(page, &page->m_tree, NM_RCLICK);
    // The chosen command may still be queued when Notify returns. Pumping lets the question appear
    // and the tree be made before the checks below.
    for (int i = 0; i < 5; ++i) AfxPumpPendingMessages();
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_NE(std::string::npos, hook.Shown()[0].text.find("フォルダツリーの作成(&C)"));
    EXPECT_EQ(0u, hook.PendingAnswers());
  }
  EXPECT_TRUE(fs::is_directory(daily_ + u8"/写真"));
  {
    AfxTestHook hook;
    hook.AnswerPopupMenu(0);
    Notify(page, &page->m_tree, NM_RCLICK);
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(std::string::npos, hook.Shown()[0].text.find("フォルダツリーの作成(&C)"));
  }
  page->DestroyWindow();
}

TEST_F(FilePageTest, NewDocumentFromAFormIsAWritableCopy) {
  std::string forms = dir_ + "/data/doc_templates";
  Put(forms + u8"/様式1.xls", "form");
  // A plain copy that kept the mode would be read-only as well; the S_IWUSR check at the end
  // catches that.
  chmod((forms + u8"/様式1.xls").c_str(), 0444);
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt("Setting", "DataNew_RunApli", 0);
  CFilePage* page = OpenPage();
  ASSERT_NE(nullptr, page);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    AfxTestHook hook;
    hook.AnswerDialog(IDD_EDEL_FORMS, [&](CDialog* d) {
      // The page creates this dialog itself inside OnDataNewFilePage, so the pointer from the hook
      // is the test's way to reach its list.
      auto* dlg = static_cast<CDataNewDlg*>(d);
      Select(dlg->m_list, {Row(dlg->m_list, "様式1.xls")});
      AfxTestHook::SetText(d, IDC_EDEL_FORMS_NAME, "見積書");
      return AfxTestHook::Click(d, IDOK);
    });
    // Round 0 has already made 見積書.xls, so the same name is refused in round 1. The typed name has
    // no extension; .xls comes from the template.
    if (round == 1) hook.AnswerMessageBox(IDOK, "既に『見積書』は存在します。名前を変えて作成してください。");
    page->OnDataNewFilePage();
    EXPECT_EQ(0u, hook.PendingAnswers());
  }
  struct stat st;
  ASSERT_EQ(0, stat((daily_ + u8"/見積書.xls").c_str(), &st));
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  page->DestroyWindow();
}

TEST_F(FilePageTest, MoveDropDeletesOnlyTakenOverFiles) {
  Put(daily_ + "/taken.pdf", "t");
  Put(daily_ + "/refused.pdf", "r");
  CFilePage* page = OpenPage();
  ASSERT_NE(nullptr, page);
  // Fills the list from the folder, which the row lookups below depend on.
  page->m_explorer.ShowFile(nullptr, 1, 0);
  CListCtrl& list = page->m_list;
  Select(list, {Row(list, "taken.pdf"), Row(list, "refused.pdf")});
  CStringArray registered;
  registered.Add(Win(daily_ + "/taken.pdf"));
  // Two rows are selected but one path is registered, so the result is 1 and refused.pdf stays,
  // although it was selected too.
  EXPECT_EQ(1, page->DeleteSelectedItems(registered));
  EXPECT_FALSE(fs::exists(daily_ + "/taken.pdf"));
  EXPECT_TRUE(fs::exists(daily_ + "/refused.pdf"));
  page->DestroyWindow();
}

// A binder list that makes a record of the first dropped file only.
class CTakingList : public CDataListViewBase {
 public:
  using CDataListViewBase::OnInitialUpdate;
  using CDataListViewBase::OnUpdate;
  // Reports one record even when two files are dropped, and notes the path it took through
  // AddDropRecorded. The effect is stored so the test can see what the drop target passed on.
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint) override {
    effect = dwEffect;
    if (pPaths->IsEmpty()) return 0;
    AddDropRecorded((*pPaths)[0]);
    return 1;
  }
  DWORD effect = 0;
};


// Moving files from the page onto a binder list: the files the list made a
// record of leave the folder, the refused one stays; a copy leaves both.
TEST_F(FilePageTest, MoveDropOntoABinderListDeletesWhatGotARecord) {
  auto* list = new CTakingList;
  list->SetDataName("drawings");
  doc_.AddView(list);
  ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame_, 1234, nullptr));
  // Called by hand because the list is created directly, without a document template to send the
  // initial update.
  list->OnInitialUpdate();
  list->OnUpdate(nullptr, HINT_DLV_START, nullptr);
  // DROPEFFECT_LINK stands for the move here. Copy leaves both files; link removes taken.pdf. Both
  // files are written again at the start of each pass.
  for (DWORD effect : {DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_LINK)}) {
    SCOPED_TRACE(effect);
    Put(daily_ + "/taken.pdf", "t");
    Put(daily_ + "/refused.pdf", "r");
    CFilePage* page = OpenPage();
    ASSERT_NE(nullptr, page);
    page->m_explorer.ShowFile(nullptr, 1, 0);
    CListCtrl& rows = page->m_list;
    Select(rows, {Row(rows, "taken.pdf"), Row(rows, "refused.pdf")});
    CStringArray paths;
    paths.Add(Win(daily_ + "/taken.pdf"));
    paths.Add(Win(daily_ + "/refused.pdf"));
    CDragDropNoRegFile block(64);
    block.SetSender(page);
    block.AddPaths(paths, nullptr);
    CTestSource source;
    source.Add(CF_HDROP, CreateDropFilesData(paths));
    // Detach gives up the block's memory handle, so the data source can hold it without the block
    // object releasing it as well.
    source.Add(cfmtNxDlvNoRegistFile, static_cast<HGLOBAL>(block.Detach()));
    COleDataObject data(&source);
    CDataListDropTarget target;
    EXPECT_TRUE(target.OnDrop(list, &data, effect, CPoint(200, 150)));
    EXPECT_EQ(effect, list->effect);
    EXPECT_EQ(effect != DROPEFFECT_LINK, fs::exists(daily_ + "/taken.pdf"));
    EXPECT_TRUE(fs::exists(daily_ + "/refused.pdf"));
    page->DestroyWindow();
  }
  list->DestroyWindow();
}

}  // namespace
