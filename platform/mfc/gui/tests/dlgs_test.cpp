// Common dialogs and property sheets answered through the test hook.
#include <afxwin.h>
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QLineEdit>
#include <win/pathmap.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rc/resdata.h"

namespace {

// Drops one trailing slash, so "/tmp/" becomes "/tmp". The tests append "/name" themselves and
// compare whole path strings, and a doubled slash would make those comparisons fail.
std::string TempDir() {
  std::string d = ::testing::TempDir();
  if (!d.empty() && d.back() == '/') d.pop_back();
  return d;
}

// Creates the file empty, or truncates one left from an earlier run. The path is returned even
// when fopen fails, so such a failure shows up later, in the test that uses the path.
std::string MakeFile(const char* name) {
  std::string p = TempDir() + "/" + name;
  FILE* f = fopen(p.c_str(), "wb");
  if (f) fclose(f);
  return p;
}

// Fills in just the paths; the other fields of the answer keep their defaults, which the tests
// rely on to mean that the dialog was accepted.
AfxFileAnswer Files(std::vector<std::string> paths) {
  AfxFileAnswer a;
  a.paths = std::move(paths);
  return a;
}

TEST(FileDialog, OpenReturnsThePathAndItsParts) {
  std::string path = MakeFile("photo_01.jpg");
  // The hook has to exist before DoModal runs, and its answers are queued before the dialog that
  // consumes them.
  AfxTestHook hook;
  hook.AnswerFileDialog(Files({path}));
  CFileDialog dlg(TRUE, "jpg", "start.jpg", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "画像|*.jpg;*.jpeg|全て|*.*||");
  std::string dir = TempDir();
  // The structure holds a bare pointer, so the string it points into must stay alive and unchanged
  // until DoModal returns.
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string((LPCTSTR)dlg.GetPathName()), path);
  EXPECT_STREQ((LPCTSTR)dlg.GetFileName(), "photo_01.jpg");
  EXPECT_STREQ((LPCTSTR)dlg.GetFileExt(), "jpg");
  EXPECT_STREQ((LPCTSTR)dlg.GetFileTitle(), "photo_01");
  EXPECT_EQ(std::string((LPCTSTR)dlg.GetFolderPath()), dir);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->kind, AfxShownRecord::FileDialog);
  // The filter passed in ends with two bars and the recorded one with a single bar: the closing
  // bar of the list is not part of the last entry.
  EXPECT_EQ(hook.Last()->filter, "画像|*.jpg;*.jpeg|全て|*.*|");
  EXPECT_EQ(hook.Last()->initialPath, dir + "/start.jpg");
  EXPECT_TRUE(hook.Last()->type & OFN_FILEMUSTEXIST);
}

// The dialog itself (no hook): a file whose name code page 932 cannot hold
// comes back as its folder's short alias for it, which opens the file.
TEST(FileDialog, NameOutsideTheCodePageComesBackAsItsAlias) {
  // The folder name is plain ASCII, so the file name alone lies outside the code page. The result
  // of mkdir is not checked because the folder may remain from an earlier run; the fopen below
  // catches a folder that is really absent.
  const std::string dir = TempDir() + "/alias_dialog";
  mkdir(dir.c_str(), 0755);
  const std::string real = dir + u8"/café.jpg";
  FILE* f = fopen(real.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("accent", f);
  fclose(f);
  ASSERT_TRUE(AfxWinInit());
  QTimer timer;
  std::unique_ptr<AfxTestHook> after;   // answers whatever follows the dialog (a refusal) instead of a person
  // DoModal blocks in its own event loop, and this timer fires inside that loop to play the user.
  // The lambda captures locals by reference, so they have to outlive the DoModal call.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A tick can come before the dialog is up; the timer then simply keeps running and tries again
    // 20 ms later.
    if (!files) return;
    timer.stop();
    files->selectFile(QString::fromStdString(real));
    // QFileDialog declares accept as protected while QDialog has it public. The call through the
    // base is virtual, so the file dialog's own acceptance code still runs.
    static_cast<QDialog*>(files)->accept();
    // Created this late because a hook present when DoModal starts would answer the request
    // itself, and no Qt dialog would appear to be driven.
    after = std::make_unique<AfxTestHook>();
  });
  timer.start(20);
  CFileDialog dlg(TRUE, "jpg", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "画像|*.jpg||");
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->Shown().empty());
  after.reset();
  std::string chosen = (LPCTSTR)dlg.GetPathName();
  // A question mark is the usual substitute for a character the code page lacks, and a path
  // containing one would not name the real file.
  EXPECT_EQ(chosen.find('?'), std::string::npos) << chosen;
  EXPECT_NE(std::string((LPCTSTR)dlg.GetFileName()).find('~'), std::string::npos) << chosen;
  HANDLE h = CreateFile(chosen.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << chosen;
  char buf[16] = {};
  DWORD got = 0;
  ReadFile(h, buf, sizeof buf, &got, nullptr);
  CloseHandle(h);
  // Reading back the bytes written above proves that the alias leads to this very file, not merely
  // that some file could be opened.
  EXPECT_EQ(std::string(buf, got), "accent");
}

// The dialog itself: a new name with a character code page 932 lacks (an
// emoji) is refused with a message naming it and the dialog asks again; the
// program never gets a path with a '?' nobody typed.
TEST(FileDialog, ANewNameOutsideTheCodePageIsRefusedAndAskedAgain) {
  const std::string dir = TempDir() + "/save_dialog";
  mkdir(dir.c_str(), 0755);
  ASSERT_TRUE(AfxWinInit());
  QTimer timer;
  int asked = 0;
  std::unique_ptr<AfxTestHook> after;  // answers the refusal instead of a person
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A dialog that exists but is not on screen does not count as an asking, which keeps the
    // counter at one step per dialog actually shown.
    if (!files || !files->isVisible()) return;
    // The timer is left running after the first pass on purpose: tick one enters the unsuitable
    // name, and the next tick that sees a visible dialog counts the second asking and cancels it.
    if (++asked == 1) {
      files->selectFile(QString::fromStdString(dir + u8"/写真\U0001F600.xml"));
      // Set up before accept, unlike in the alias test, so that the hook is already in place if
      // the refusal is raised while accept is still running.
      after = std::make_unique<AfxTestHook>();
      static_cast<QDialog*>(files)->accept();
    } else {
      timer.stop();
      files->reject();
    }
  });
  timer.start(20);
  CFileDialog dlg(FALSE, "xml", nullptr, OFN_HIDEREADONLY, "XML|*.xml||");
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  // The cancel comes from the second asking. Had the first name been let through, the result would
  // be IDOK and the counter would stop at 1.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(asked, 2);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(after->Shown().size(), 1u);
  // The message is itself code page text, so the emoji appears in it as an underscore.
  EXPECT_NE(after->Shown()[0].text.find("ファイル名「写真_.xml」には、シフトJIS（JIS X 0208）で表せない文字があります。"),
            std::string::npos)
      << after->Shown()[0].text;
  after.reset();
}

// The dialog itself: its list of file types reads as the program wrote the
// descriptions, the patterns added only where a description lacks them.
TEST(FileDialog, TypeListShowsEachDescriptionOnce) {
  ASSERT_TRUE(AfxWinInit());
  QStringList shown;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!files) return;
    timer.stop();
    // The combo box is found by the object name Qt's own file dialog gives it. If it is not found,
    // the list stays empty and the comparison at the end fails.
    if (auto* types = files->findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    files->reject();
  });
  timer.start(20);
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                  "XML Files (*.xml)|*.xml|写真|*.jpg;*.bmp|全て (*.*)|*.*||");
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The first and third descriptions already contain their patterns and stay unchanged. The second
  // has none, so "*.jpg;*.bmp" is appended in brackets, with the semicolon turned into a space.
  EXPECT_EQ(shown, QStringList({"XML Files (*.xml)", QString::fromUtf8(u8"写真 (*.jpg *.bmp)"),
                                QString::fromUtf8(u8"全て (*.*)")}));
}

TEST(FileDialog, MissingFileIsRefusedWithAMessageThenAskedAgain) {
  std::string good = MakeFile("exists.txt");
  AfxTestHook hook;
  // Answers are used up in the order queued: the missing file, OK to the message, then the
  // existing file. The three records shown follow the same order, so index 1 is the message.
  hook.AnswerFileDialog(Files({TempDir() + "/nothing-here.txt"}));
  hook.AnswerMessageBox(IDOK);
  hook.AnswerFileDialog(Files({good}));
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "テキスト|*.txt||");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string((LPCTSTR)dlg.GetPathName()), good);
  ASSERT_EQ(hook.Shown().size(), 3u);
  EXPECT_EQ(hook.Shown()[1].kind, AfxShownRecord::MessageBox);
  EXPECT_NE(hook.Shown()[1].text.find("nothing-here.txt\nファイルが見つかりません。"), std::string::npos);
  // Without a further answer the dialog counts as cancelled.
  AfxTestHook again;
  // The newer hook, which has no answers queued, handles this dialog although the first hook is
  // still in scope.
  CFileDialog other(TRUE);
  EXPECT_EQ(other.DoModal(), IDCANCEL);
  EXPECT_TRUE(again.Last()->unanswered);
}

TEST(FileDialog, SaveAsksBeforeOverwritingAndAddsTheDefaultExtension) {
  std::string existing = MakeFile("report.xml");
  AfxTestHook hook;
  hook.AnswerFileDialog(Files({existing}));
  hook.AnswerMessageBox(IDNO);
  // Answering No to the overwrite question leads to a second asking. This name has no extension,
  // so "xml" is added and the result is report2.xml.
  hook.AnswerFileDialog(Files({TempDir() + "/report2"}));
  CFileDialog dlg(FALSE, "xml", nullptr, OFN_OVERWRITEPROMPT, "XML|*.xml||");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string((LPCTSTR)dlg.GetPathName()), TempDir() + "/report2.xml");
  ASSERT_EQ(hook.Shown().size(), 3u);
  EXPECT_EQ(hook.Shown()[1].text, existing + " は既に存在します。\n上書きしますか?");
  // The low four bits of a message box type hold the button set; the mask removes icon and
  // default-button flags.
  EXPECT_EQ(hook.Shown()[1].type & 0xF, (UINT)MB_YESNO);
}

TEST(FileDialog, MultipleSelectionWalksEveryPath) {
  std::string dir = TempDir();
  AfxTestHook hook;
  // None of these files is created here, which is fine because OFN_FILEMUSTEXIST is not given. The
  // name with a space checks that a blank does not split the list.
  hook.AnswerFileDialog(Files({dir + "/a.jpg", dir + "/b.jpg", dir + "/c d.jpg"}));
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  std::vector<std::string> got;
  // GetNextPathName moves the position on and sets it to null after the last path, which ends the
  // loop.
  for (POSITION pos = dlg.GetStartPosition(); pos;) got.push_back((LPCTSTR)dlg.GetNextPathName(pos));
  EXPECT_EQ(got, (std::vector<std::string>{dir + "/a.jpg", dir + "/b.jpg", dir + "/c d.jpg"}));
  // One file chosen in a multi-selection dialog is a plain path.
  hook.AnswerFileDialog(Files({dir + "/only.jpg"}));
  // The same dialog object runs again, so the three paths of the first run must give way to the
  // new single one.
  ASSERT_EQ(dlg.DoModal(), IDOK);
  POSITION pos = dlg.GetStartPosition();
  EXPECT_EQ(std::string((LPCTSTR)dlg.GetNextPathName(pos)), dir + "/only.jpg");
  EXPECT_EQ(pos, nullptr);
}

TEST(ColorAndFontDialogs, ScriptedAnswers) {
  AfxTestHook hook;
  hook.AnswerColorDialog(TRUE, RGB(10, 20, 30));
  CColorDialog cd(RGB(255, 0, 0), CC_FULLOPEN);
  ASSERT_EQ(cd.DoModal(), IDOK);
  EXPECT_EQ(cd.GetColor(), RGB(10, 20, 30));
  hook.AnswerColorDialog(FALSE, 0);
  EXPECT_EQ(cd.DoModal(), IDCANCEL);

  LOGFONT lf = {};
  lf.lfHeight = -16;  // 12 points at 96 dpi
  lf.lfWeight = FW_BOLD;
  // The face name field holds 32 characters including the terminator, and strcpy does not check
  // that; a longer name would overrun it.
  strcpy(lf.lfFaceName, "ＭＳ ゴシック");
  hook.AnswerFontDialog(TRUE, lf);
  CFontDialog fd;
  ASSERT_EQ(fd.DoModal(), IDOK);
  EXPECT_STREQ((LPCTSTR)fd.GetFaceName(), "ＭＳ ゴシック");
  // GetSize counts in tenths of a point: 16 pixels * 72 / 96 = 12 points, hence 120.
  EXPECT_EQ(fd.GetSize(), 120);
  EXPECT_TRUE(fd.IsBold());
  LOGFONT out = {};
  fd.GetCurrentFont(&out);
  EXPECT_EQ(out.lfHeight, -16);
}

// ---- Property sheets -------------------------------------------------------------------

const UINT kEdit = 100;
const rc::DialogItem kPageItems[] = {
    {"Edit", "", 0, kEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 7, 7, 100, 14, 0, nullptr, 0},
};
rc::DialogTemplate PageTemplate(const char* caption) {
  return rc::DialogTemplate{false, WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 0, 180, 80, caption, nullptr, 0, nullptr,
                            "MS Shell Dlg", 9, 400, 0, 1, 0, 1, kPageItems};
}
// The pages are given the addresses of these templates, so they have to outlive every page built
// on them.
const rc::DialogTemplate kT1 = PageTemplate("一"), kT2 = PageTemplate("二"), kT3 = PageTemplate("三");

// Shared by all pages and compared as a whole sequence, so each test clears it before a sheet
// runs.
std::vector<std::string> g_log;

// A page that logs its notifications as "tag:event" and whose public fields let a test steer its
// answers. Its one edit control is tied to m_text through DoDataExchange.
class Page : public CPropertyPage {
 public:
  // The layout comes from the template in memory. The id still matters, because a wizard jump
  // names its target page by it.
  Page(UINT id, const rc::DialogTemplate* t, const char* tag) : CPropertyPage(id), m_tag(tag) { InitModalIndirect(t); }
  std::string m_tag;
  CString m_text;
  DWORD m_buttons = PSWIZB_BACK | PSWIZB_NEXT;
  // What OnWizardNext returns when the edit says "skip": 0 moves to the following page, -1 stays,
  // and another value is the id of the page to go to.
  LRESULT m_next = 0;
  BOOL m_allowCancel = TRUE;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kEdit, m_text); }
  BOOL OnSetActive() override {
    g_log.push_back(m_tag + ":set");
    // The wizard buttons belong to the sheet and not to the page, so each page sets its own
    // combination whenever it becomes active.
    if (GetSheet()->IsWizard()) GetSheet()->SetWizardButtons(m_buttons);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    g_log.push_back(m_tag + ":kill");
    return CPropertyPage::OnKillActive();
  }
  LRESULT OnWizardNext() override {
    g_log.push_back(m_tag + ":next");
    // The page's normal data transfer happens in OnKillActive, which comes after this call.
    // Without the explicit update, m_text would still hold the old text and "skip" would go
    // unnoticed.
    UpdateData(TRUE);
    return m_text == "skip" ? m_next : 0;
  }
  BOOL OnApply() override {
    g_log.push_back(m_tag + ":apply");
    return CPropertyPage::OnApply();
  }
  BOOL OnQueryCancel() override { return m_allowCancel; }
};

TEST(PropertySheet, WizardNavigatesSkipsAndFinishes) {
  g_log.clear();
  Page p1(501, &kT1, "1"), p2(502, &kT2, "2"), p3(503, &kT3, "3");
  p1.m_buttons = PSWIZB_NEXT;
  p1.m_next = 503;  // "skip" jumps to the third page
  p3.m_buttons = PSWIZB_BACK | PSWIZB_FINISH;
  CPropertySheet sheet("ウィザード");
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.AddPage(&p3);
  sheet.SetWizardMode();
  AfxTestHook hook;
  std::vector<int> seen;
  // The callback runs while DoModal has the sheet open, so it can click buttons and inspect pages
  // as a user would.
  hook.AnswerPropertySheet([&](CWnd* w) {
    seen.push_back(sheet.GetActiveIndex());
    EXPECT_FALSE(w->GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
    AfxTestHook::SetText(&p1, kEdit, "skip");
    // Click gives -1 while the sheet stays open, and the closing button's id once it has closed.
    EXPECT_EQ(AfxTestHook::Click(w, ID_WIZNEXT), -1);
    seen.push_back(sheet.GetActiveIndex());
    // Page 3 asks for Back and Finish without Next, so Finish takes the place of Next.
    EXPECT_TRUE(w->GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
    EXPECT_FALSE(w->GetDlgItem(ID_WIZNEXT)->IsWindowVisible());
    AfxTestHook::Click(w, ID_WIZBACK);  // back goes one page, not to where we came from
    seen.push_back(sheet.GetActiveIndex());
    // The edit on page 2 is empty, so its OnWizardNext returns 0 and the wizard moves on to page
    // 3.
    AfxTestHook::Click(w, ID_WIZNEXT);
    seen.push_back(sheet.GetActiveIndex());
    return AfxTestHook::Click(w, ID_WIZFINISH);
  });
  EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
  // Indexes are zero-based: start on 0, skip to 2, Back to 1, Next to 2.
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 1, 2}));
  EXPECT_EQ(std::string((LPCTSTR)p1.m_text), "skip");
  // Going back logs a kill without a "next", and Finish adds no entry of its own for page 3.
  EXPECT_EQ(g_log, (std::vector<std::string>{"1:set", "1:next", "1:kill", "3:set", "3:kill", "2:set", "2:next",
                                             "2:kill", "3:set"}));
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->kind, AfxShownRecord::PropertySheet);
  EXPECT_EQ(hook.Last()->caption, "ウィザード");
}

TEST(PropertySheet, TabbedSheetAppliesVisitedPagesAndHonoursQueryCancel) {
  g_log.clear();
  Page p1(511, &kT1, "1"), p2(512, &kT2, "2");
  // Set before the sheet opens, so the data exchange puts it into the edit when the page is
  // created.
  p1.m_text = "初期";
  CPropertySheet sheet("設定");
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  AfxTestHook hook;
  hook.AnswerPropertySheet([&](CWnd* w) {
    EXPECT_EQ(AfxTestHook::GetText(&p1, kEdit), "初期");
    EXPECT_TRUE(w->GetDlgItem(IDOK) != nullptr);
    EXPECT_FALSE(w->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    AfxTestHook::SetText(&p1, kEdit, "変更");
    // Page has no handler for edits to its text, so the test itself reports the change; that is
    // what enables Apply.
    p1.SetModified();
    EXPECT_TRUE(w->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    return AfxTestHook::Click(w, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_STREQ((LPCTSTR)p1.m_text, "変更");
  EXPECT_EQ(g_log, (std::vector<std::string>{"1:set", "1:kill", "1:apply"})) << "page 2 was never shown";

  g_log.clear();
  // Page 1 now refuses to cancel, yet the sheet still closes, because page 2 is active by then and
  // its consent is the one that counts.
  p1.m_allowCancel = FALSE;
  hook.AnswerPropertySheet([&](CWnd* w) {
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActivePage(), &p2);
    EXPECT_EQ(AfxTestHook::Click(w, IDCANCEL), IDCANCEL) << "page 2 lets the sheet close";
    // This value does not decide the result: the click has already closed the sheet, and DoModal
    // is expected to give IDCANCEL.
    return IDOK;
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Cancelling adds neither a kill nor an apply, so page 2 ends with its "set" entry.
  EXPECT_EQ(g_log, (std::vector<std::string>{"1:set", "1:kill", "2:set"}));
}

}  // namespace

TEST(FileDialog, BarSeparatedFilterEndingAtTheLastByteIsNotOverread) {
  // The filter ends with one NUL right before an unreadable page.
  long page = sysconf(_SC_PAGESIZE);
  void* mem = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mem, MAP_FAILED);
  // With the second page closed to access, reading a single byte too far stops the test with a
  // memory fault instead of passing unnoticed.
  ASSERT_EQ(mprotect(static_cast<char*>(mem) + page, page, PROT_NONE), 0);
  const char text[] = "Images|*.jpg|";
  // sizeof includes the terminator: 13 characters plus the NUL make 14 bytes, so the NUL sits on
  // the last readable byte.
  char* filter = static_cast<char*>(mem) + page - sizeof text;
  memcpy(filter, text, sizeof text);
  AfxTestHook hook;
  AfxFileAnswer answer;
  EXPECT_TRUE(hook.OnFileDialog(TRUE, 0, "t", "", filter, answer));
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->filter, "Images|*.jpg|");
  // A NUL-separated list is still read up to its empty entry.
  const char nulList[] = "Text\0*.txt\0";
  // The literal's own terminator supplies the second NUL, the empty entry that ends the list: 12
  // bytes in all, again flush with the closed page.
  char* list = static_cast<char*>(mem) + page - sizeof nulList;
  memcpy(list, nulList, sizeof nulList);
  EXPECT_TRUE(hook.OnFileDialog(TRUE, 0, "t", "", list, answer));
  EXPECT_EQ(hook.Last()->filter, "Text|*.txt|");
  munmap(mem, 2 * page);
}

namespace {
// A folder given as the initial folder (in Windows form, with or without
// its last separator) or as the folder of the offered name: the dialog a
// person sees opens in that folder, and its name box holds only the name.
TEST(FileDialog, OpensInTheInitialFolderWithOnlyTheNameInTheNameBox) {
  const std::string dir = TempDir() + "/initial_dialog";
  mkdir(dir.c_str(), 0755);
  const std::string win = win::ToWindowsPath(dir);
  // Makes sure the conversion really yields backslashes; otherwise the Windows-form cases would
  // test nothing beyond the plain folder.
  ASSERT_NE(win.find('\\'), std::string::npos) << win;
  // One run of the dialog: the folder given, the name offered, and the text expected in the name
  // box. An empty initialDir means that the field is left unset.
  struct Case {
    std::string initialDir, file, name;
  } cases[] = {{win, "", ""},
               {win + "\\", "", ""},
               {dir, "", ""},
               {"", win + "\\plan.dxf", "plan.dxf"},
               // A name that differs only in case from a file there names that file.
               {"", win + "\\Photo.xml", "PHOTO.XML"},
               {win, "Photo.xml", "PHOTO.XML"}};
  // Must exist before the dialogs open, so that "Photo.xml" can be matched to its real spelling.
  // No plan.dxf is created here, and that name is expected back as given.
  FILE* f = fopen((dir + "/PHOTO.XML").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_TRUE(AfxWinInit());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initialDir + " | " + c.file);
    QTimer timer;
    // The placeholder tells a dialog that was never seen apart from one whose name box was empty.
    QString shownDir, shownName = "<no dialog>";
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!files) return;
      timer.stop();
      shownDir = files->directory().absolutePath();
      auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
      shownName = edit ? edit->text() : "<no name box>";
      files->reject();
    });
    timer.start(20);
    // This buffer takes the place of the dialog's own. It carries the offered name in and can
    // receive the chosen path, so it must be writable and outlive DoModal.
    char buffer[MAX_PATH] = {};
    snprintf(buffer, sizeof buffer, "%s", c.file.c_str());
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "すべてのファイル|*.*||");
    dlg.m_ofn.lpstrFile = buffer;
    dlg.m_ofn.nMaxFile = sizeof buffer;
    if (!c.initialDir.empty()) dlg.m_ofn.lpstrInitialDir = c.initialDir.c_str();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shownDir.toStdString(), dir);
    EXPECT_EQ(shownName.toStdString(), c.name);
  }
}
}  // namespace

namespace {
// The column titles of the file list of the dialog shown while the script
// runs, in their order.
std::vector<std::string> FileColumnTitles() {
  std::vector<std::string> titles;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!files) return;
    for (QTreeView* view : files->findChildren<QTreeView*>()) {
      QHeaderView* header = view->header();
      // Skips tree views that are hidden or have fewer than the four columns of the detailed file
      // list.
      if (!header || header->count() < 4 || !view->isVisible()) continue;
      for (int c = 0; c < header->count(); ++c)
        titles.push_back(header->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    }
    // The list may not be on screen at the first tick, so the dialog is closed only after titles
    // have been collected.
    if (titles.empty()) return;
    timer.stop();
    files->reject();
  });
  timer.start(20);
  CFileDialog dlg(TRUE, "jpg", nullptr, OFN_HIDEREADONLY, "画像|*.jpg||");
  std::string dir = TempDir();
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  // Added with an OR so that the flags set by the constructor are kept.
  dlg.m_ofn.Flags |= OFN_EXPLORER;
  EXPECT_NE(dlg.DoModal(), IDOK);
  return titles;
}
}  // namespace

// The file list's columns are titled as the suite's own file lists are,
// whatever the session's language (the library's catalogue says タイプ and
// 更新日, and an English session loads no catalogue at all).
TEST(FileDialog, FileListColumnsAreTitledAsTheSuitesOwnLists) {
  ASSERT_TRUE(AfxWinInit());
  // (The titles come back in UTF-8.)
  EXPECT_EQ(FileColumnTitles(), (std::vector<std::string>{u8"名前", u8"サイズ", u8"種類", u8"更新日付"}));
}
