// The mechanical family's drawing pages, design document sheet and
// original-file pane, offscreen in a document frame of each module, bound
// through the modules' own control definition files: what the controls
// show of a fixture node, what typed keys write into it, jumps, the
// read-only switch, and files dropped on and deleted from a title.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxole.h>
#include <afxtesthook.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "rc/resources.h"
#include <win/pathmap.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include <edelres/ResouceDumy.h>

#include "DragDropPayload.h"
#include "InstCodeListDlg.h"
#include "MainFrameBase.h"
#include "MechDesignPages.h"
#include "MechDoc.h"
#include "MechDrawPages.h"
#include "MechModule.h"
#include "MechOrgFilePages.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "SheetBases.h"
#include "TestDataSource.h"
#include "formwalk.h"
#include "widgets/CoreUtil.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

class CPagesApp : public CWinApp {
 public:
  CPagesApp() : CWinApp("MechPagesTest") {}
};
// MFC expects an application object to exist before windows are made. Being at namespace scope, it
// is built before any test runs, and AfxGetThread() in the fixture then has a thread whose
// m_pMainWnd can be set.
CPagesApp theApp;

// One row per module. The index picks the module the document is built for, word becomes the
// suffix of the test name, code is written as the criterion of the fixture trees, and prefix
// starts the names of the set-up files.
struct ModuleCase {
  mech::ModuleIndex index;
  const char* word;
  const char* code;
  const char* prefix;
};
// Both the test parameters and the copying in ProgramDir run over this table. A new row therefore
// needs its five .cfg files in MECH_MASTSET, because fs::copy_file throws when a source file is
// missing.
const ModuleCase kModules[] = {
    {mech::kMekan16, "Mekan16", "MEKAN16", "mekan16"},
    {mech::kAgrinMekan17, "AgrinMekan17", "AGRINMEKAN17", "agrinmekan17"},
};
// GoogleTest allows only letters, digits and underscores in this suffix and needs it to be unique,
// so a new row's word must keep to that.
std::string CaseName(const ::testing::TestParamInfo<ModuleCase>& info) { return info.param.word; }

CString Win(const std::string& p) { return win::ToWindowsPath(p).c_str(); }
std::string Linux(const CString& p) { return win::ToLinuxPath(static_cast<LPCTSTR>(p)); }

// Missing parent folders are made first, so callers can name a path in a folder that does not
// exist yet. Binary mode keeps the \r\n of the XML as given, and the temporary stream closes at
// the end of its statement, so the file is complete on return.
void WriteBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The program folder: the modules' own set-up files in MastSet.
std::string ProgramDir() {
  // The static initializer runs once per process: the first call builds the folder, and later
  // calls, one for each test's SetUp, just return its name.
  static std::string dir = [] {
    std::string d = (fs::temp_directory_path() / ("mechpages_prog_" + std::to_string(getpid()))).string();
    fs::remove_all(d);
    fs::create_directories(d + "/MastSet");
    for (const ModuleCase& m : kModules)
      for (const char* s : {"_ctrl.cfg", "_explain.cfg", "_list.cfg", "_outputcsv.cfg", "_xmlchk.cfg"})
        fs::copy_file(TestPath("MECH_MASTSET") + "/" + m.prefix + s, d + "/MastSet/" + m.prefix + s);
    setenv("SUITE_BIN_DIR", d.c_str(), 1);
    // atexit takes a plain function pointer, so the lambda cannot capture d and has to build the
    // path again. The expression must stay the same as the one used to create the folder, or the
    // folder is left behind.
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("mechpages_prog_" + std::to_string(getpid()))); });
    return d;
  }();
  return dir;
}

// The text goes through a file because the reader loads by path. The result is null when loading
// fails; otherwise DetachEleOb takes the tree out of the reader so that it outlives sax, and the
// caller has to own it, by a unique_ptr or by giving it to the document.
CNodeOb* ParseXml(const std::string& text) {
  std::string path = (fs::temp_directory_path() / ("mechpages_" + std::to_string(getpid()) + ".xml")).string();
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + text);
  CXmlSax sax;
  CNodeOb* p = sax.LoadFile(Win(path), false) ? sax.DetachEleOb() : nullptr;
  fs::remove(path);
  return p;
}

// The path starts with the name of p itself, as in 図面情報\図面名 for a 図面情報 node. A null node gives an
// empty string instead of a crash, so a comparison just fails.
CString Text(CNodeOb* p, const char* path) {
  CString s;
  if (p) p->GetChildByPathText(CString(path), s);
  return s;
}

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }
void Pump() {
  // Events posted by handlers during one round may need another round to be delivered, for example
  // a repaint or a notification that follows a focus change.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}
// sendEvent delivers straight to the control's widget before it returns, whatever has the focus.
// Work that the handlers post for later still waits for Pump.
void Key(CWnd* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(W(w), &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(W(w), &release);
}
// The text of a narrow string of the program (code page 932).
QString FromAnsi(const char* psz) {
  // The length -1 makes the count include the closing zero, so "ab" gives n = 3 and fromUtf16
  // finds its end in the buffer. If the conversion fails, n is 0 and the one zero element yields
  // an empty string.
  int n = ::MultiByteToWideChar(932, 0, psz, -1, nullptr, 0);
  std::vector<WCHAR> wide(n > 0 ? n : 1);
  ::MultiByteToWideChar(932, 0, psz, -1, wide.data(), n);
  return QString::fromUtf16(wide.data());
}
// Focuses the control, selects its text and types over it.
void TypeOver(CWnd* w, const char* text) {
  w->SetFocus();
  w->SendMessage(EM_SETSEL, 0, -1);
  // Delete empties the selection first, so the field holds nothing but the new text even if the
  // typed text is empty.
  Key(w, Qt::Key_Delete);
  // One key event is sent per character, as a user types, so that the control's own filtering of
  // length and letter case takes part. Japanese characters have no key code of their own, so the
  // character travels in the event text alone.
  for (QChar c : FromAnsi(text)) Key(w, Qt::Key_unknown, QString(c));
  Pump();
}
CString WindowText(CWnd* w) {
  CString s;
  if (w) w->GetWindowText(s);
  return s;
}
// With no selection GetCurSel returns CB_ERR, which is no valid index for GetLBText; the result is
// then an empty string.
CString SelText(CComboBox& box) {
  CString s;
  if (box.GetCurSel() != CB_ERR) box.GetLBText(box.GetCurSel(), s);
  return s;
}
// This reads the window's own style bit and not IsWindowVisible, which also needs visible parents.
// A control on a page that is not the active one can thus still be checked, as the drawing test
// does with page1 while another page is in front.
bool Visible(CWnd& w) { return w.GetSafeHwnd() && (w.GetStyle() & WS_VISIBLE); }
// The meaning of this style bit depends on the window class, so the helper is good for edit
// controls only.
bool ReadOnly(CWnd& w) { return (w.GetStyle() & ES_READONLY) != 0; }
int FocusId() {
  CWnd* f = CWnd::GetFocus();
  return f ? f->GetDlgCtrlID() : 0;
}

// CView leaves OnDraw pure virtual, so an empty override is needed to create one. The view serves
// as the parent window of the property sheets.
class PlainView : public CView {
 public:
  void OnDraw(CDC*) override {}
};

// A document of the module on a fixture tree, in a frame of this thread.
class Pages : public ::testing::TestWithParam<ModuleCase> {
 protected:
  void SetUp() override {
    // The program folder and SUITE_BIN_DIR must be in place before the document is made, since its
    // control definitions come from the files copied there.
    ProgramDir();
    m_dir = (fs::temp_directory_path() / ("mechpages_" + std::to_string(getpid()))).string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir + "/data/dlvsetting");
    m_host.dataPath = Win(m_dir + "/data");
    m_host.settingPath = Win(m_dir + "/data/dlvsetting");
    m_host.conNumber = 1;
    // The address of a fixture member is handed over, so TearDown has to set it back to null
    // before the fixture is destroyed.
    mech::SetHostValuesForTest(&m_host);
    doc.reset(new CMechDoc(mech::Module(GetParam().index)));
    // MFC deletes an auto-delete document when its last view goes. The unique_ptr owns this one,
    // so without this line the document would be deleted twice.
    doc->m_bAutoDelete = FALSE;
    doc->SetHostValues(m_host);
    ASSERT_NE(nullptr, doc->GetCtrlData(CString("drawings"))) << "control definitions of the module not loaded";
    // The frame and the view are held by plain pointers because MFC frames and views delete
    // themselves when their windows are destroyed. TearDown therefore destroys the frame's window
    // and does not delete either object.
    frame = new CMainFrameBase;
    ASSERT_TRUE(frame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 640)));
    AfxGetThread()->m_pMainWnd = frame;
    view = new PlainView;
    ASSERT_TRUE(view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 600), frame, AFX_IDW_PANE_FIRST));
    doc->AddView(view);
    frame->SetActiveView(view);
    // Offscreen there is no user to activate the window, and Qt gives keyboard focus only inside
    // the active window. Without this the FocusId checks after a jump could not succeed.
    QApplication::setActiveWindow(W(frame));
    hook.reset(new AfxTestHook);
    Pump();
  }
  void TearDown() override {
    hook.reset();
    // The order of this teardown matters: child windows go while the frame and the document still
    // exist, the sheet objects are freed only after their windows are gone, and the document goes
    // after every window that may refer to it.
    for (CWnd* w : m_windows)
      if (w->GetSafeHwnd()) w->DestroyWindow();
    m_sheets.clear();
    if (view) doc->RemoveView(view);
    // MFC ends the message loop when the thread's main window is destroyed. Clearing the pointer
    // first keeps the frame of one test from posting a quit message into the next.
    AfxGetThread()->m_pMainWnd = nullptr;
    if (frame && frame->GetSafeHwnd()) frame->DestroyWindow();
    doc.reset();
    mech::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  // Creates the sheet in the view and makes every page active once, as the
  // module's input views do.
  void Open(CPropertySheet* sheet) {
    ASSERT_TRUE(sheet->Create(view, WS_CHILD | WS_VISIBLE, 0));
    sheet->MoveWindow(0, 0, 860, 580);
    int n = sheet->GetActiveIndex();
    // A property page gets its window only when it first becomes active. Without this round,
    // controls such as those of page6 would have no window to show text or take keys.
    for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
    sheet->SetActivePage(n);
    m_windows.push_back(sheet);
    Pump();
  }
  // Counts the messages recorded by the hook that contain the text, so a test can tell a message
  // shown once from one repeated for each file.
  int Shown(const char* text) {
    int n = 0;
    for (const AfxShownRecord& r : hook->Shown())
      if (r.text.find(text) != std::string::npos) ++n;
    return n;
  }

  std::string m_dir;
  MechHostValues m_host;
  std::unique_ptr<CMechDoc> doc;
  CMainFrameBase* frame = nullptr;
  PlainView* view = nullptr;
  std::unique_ptr<AfxTestHook> hook;
  // Windows to destroy in TearDown. The list does not own the objects.
  std::vector<CWnd*> m_windows;
  // Owns the sheets, which do not delete themselves. A sheet is entered here before it is opened,
  // so it is freed even if Open fails.
  std::vector<std::unique_ptr<CWnd>> m_sheets;
};

INSTANTIATE_TEST_SUITE_P(Family, Pages, ::testing::ValuesIn(kModules), CaseName);

// ---- Drawing pages -----------------------------------------------------------------------

const char kDrawing[] =
    "<図面情報 item_type=\"file\"><file_path>DRAWINGS\\plan.p21</file_path><図面名>平面図</図面名>"
    "<図面ファイル名 ライフサイクル=\"C\" 整理番号=\"0\" 図面種類=\"MA\" 改定履歴=\"Z\">C0MA007Z.P21</図面ファイル名>"
    "<図面作成者名>x</図面作成者名><図面番号>7</図面番号><施設コード>F-1</施設コード><機器コード>K-1</機器コード>"
    "<場所情報><測地系>01</測地系></場所情報>"
    "<その他><予備 no=\"1\">one</予備><予備 no=\"2\">two</予備><予備 no=\"3\">three</予備></その他></図面情報>";

class DrawSheet : public CDrawingSheetBase {
 public:
  mech::DrawPages pages;
  // The data name decides which control definitions the pages are bound with, and the pages are
  // members of the sheet, so they live exactly as long as it does.
  explicit DrawSheet(const char* kind) {
    SetDataName(kind);
    pages.AddTo(*this);
  }
};

TEST_P(Pages, DrawingPagesShowTheDrawingAndComposeTheFileNameAsTyped) {
  std::unique_ptr<CNodeOb> node(ParseXml(kDrawing));
  ASSERT_TRUE(node);
  // Both kinds are opened on the same node, which shows that either set of definitions leads to
  // the same values.
  for (const char* kind : {"drawings", "d_drawf"}) {
    SCOPED_TRACE(kind);
    auto* sheet = new DrawSheet(kind);
    m_sheets.emplace_back(sheet);
    Open(sheet);
    mech::DrawPages& p = sheet->pages;
    p.SetData(node.get());
    EXPECT_STREQ("平面図", WindowText(&p.page1.m_edtName));
    EXPECT_STREQ("7", WindowText(&p.page1.m_edtNum));
    EXPECT_STREQ("C0MA007Z.P21", WindowText(&p.page1.m_edtFileName));
    // Only the first character is compared because the list entry is a code followed by further
    // text; the geodetic entry below is likewise checked for starting with "01 ".
    EXPECT_EQ('C', SelText(p.page1.m_cmbLifeCycle)[0]);
    EXPECT_STREQ("Z", SelText(p.page1.m_cmbHistory));
    EXPECT_STREQ("MA", WindowText(&p.page1.m_edtDrawType));
    EXPECT_STREQ("F-1", WindowText(&p.page1.m_edtInstCode));
    EXPECT_STREQ("K-1", WindowText(&p.page1.m_edtAppCode));
    EXPECT_STREQ("01", WindowText(&p.page2.m_edtSurvey));
    EXPECT_EQ(0, SelText(p.page2.m_cmbSurveyStr).Find("01 "));
    EXPECT_STREQ("two", WindowText(&p.page6.m_edt[1]));
  }
  // Editing goes on in the first sheet, the one of "drawings". The sheet of the other kind stays
  // open on the same node.
  mech::DrawPages& p = static_cast<DrawSheet*>(m_sheets[0].get())->pages;
  p.SetData(node.get());
  TypeOver(&p.page1.m_edtName, "立面図");
  EXPECT_STREQ("立面図", Text(node.get(), "図面情報\\図面名"));

  // The kind is typed in capitals into the name and the file name part; the
  // number takes three digits at most and is written with leading zeros.
  struct Case {
    const char* type;
    const char* num;
    const char* name;
    const char* stored;  // the number as stored
  } cases[] = {{"ab", "7", "C0AB007Z.P21", "7"}, {"ma", "0123", "C0MA012Z.P21", "012"}, {"m", "5", "", "5"}};
  // The name joins life cycle, serial number, kind, padded number and history: typing "0123" keeps
  // 012, so the parts C, 0, MA, 012 and Z give C0MA012Z.P21, while 7 is padded to 007. A kind of
  // one letter gives no name at all. The rows build on one node, and the last one leaves the
  // number 5 that the read-only check further down expects.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TypeOver(&p.page1.m_edtDrawType, c.type);
    TypeOver(&p.page1.m_edtNum, c.num);
    EXPECT_STREQ(c.name, WindowText(&p.page1.m_edtFileName));
    EXPECT_STREQ(c.name, Text(node.get(), "図面情報\\図面ファイル名"));
    CString upper = c.type;
    upper.MakeUpper();
    CString att;
    // GetChild takes the child's name alone, unlike the paths given to Text, which begin with the
    // node's own name.
    node->GetChild(CString("図面ファイル名"))->GetAttValue(CString("図面種類"), &att);
    EXPECT_STREQ(upper, att);
    EXPECT_STREQ(c.stored, Text(node.get(), "図面情報\\図面番号"));
  }

  // The device code list dialog writes the drawing; Cancel changes nothing.
  hook->AnswerDialog(CDrawDevicecodeDlg::IDD, [](CDialog* d) {
    // Something is entered before Cancel, so that the unchanged K-1 below proves the entry was
    // dropped and not merely absent.
    d->SetDlgItemText(CDrawDevicecodeDlg::IDC_FIRST_ROW, "K-9");
    return AfxTestHook::Click(d, IDCANCEL);
  });
  // The answer has to be registered before this click, because a modal dialog opens and closes
  // within the call.
  p.page1.m_btnAppCode.SendMessage(BM_CLICK);
  Pump();
  EXPECT_STREQ("K-1", Text(node.get(), "図面情報\\機器コード"));
  hook->AnswerDialog(CDrawDevicecodeDlg::IDD, [](CDialog* d) {
    d->SetDlgItemText(CDrawDevicecodeDlg::IDC_FIRST_ROW, "K-9");
    return AfxTestHook::Click(d, IDOK);
  });
  p.page1.m_btnAppCode.SendMessage(BM_CLICK);
  Pump();
  EXPECT_STREQ("K-9", Text(node.get(), "図面情報\\機器コード"));
  EXPECT_STREQ("K-9", WindowText(&p.page1.m_edtAppCode));

  // The geodetic system by name writes its two-character code.
  int other = p.page2.m_cmbSurveyStr.FindString(-1, "00");
  ASSERT_NE(CB_ERR, other);
  // SetCurSel sends no CBN_SELCHANGE to the parent, so the notification is sent by hand below.
  // Without it the page would not learn of the choice and the node would keep 01.
  p.page2.m_cmbSurveyStr.SetCurSel(other);
  p.page2.SendMessage(WM_COMMAND, MAKEWPARAM(CMechDrawPage2::IDC_SURVEYSTR, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(p.page2.m_cmbSurveyStr.GetSafeHwnd()));
  Pump();
  EXPECT_STREQ("00", Text(node.get(), "図面情報\\場所情報\\測地系"));

  // A jump to the second reserve field finds it, not the first.
  p.SelectEditCtrl("図面情報\\その他\\予備", 2);
  // The number passed counts from 1 while page indexes count from 0: reserve 2 is the second
  // field, on the page with index 5.
  Pump();
  EXPECT_EQ(1032, FocusId());
  EXPECT_EQ(5, static_cast<CPropertySheet*>(m_sheets[0].get())->GetActiveIndex());

  // Read-only: the file name group gives way to the plain number display.
  p.ReadOnlyCon(1);
  EXPECT_TRUE(ReadOnly(p.page1.m_edtName));
  EXPECT_FALSE(Visible(*p.page1.GetDlgItem(CDrawingNamePage::IDC_GROUP)));
  EXPECT_TRUE(Visible(p.page1.m_edtNumberRO));
  // The 5 comes from the last row of the typing cases.
  EXPECT_STREQ("5", WindowText(&p.page1.m_edtNumberRO));
  EXPECT_TRUE(ReadOnly(p.page2.m_edtPos[0]));
  EXPECT_TRUE(ReadOnly(p.page6.m_edt[2]));
  TypeOver(&p.page5.m_edt[2], "nowhere");
  // The fixture has no such element, so an empty result shows that the keys typed into the locked
  // field wrote nothing.
  EXPECT_STREQ("", Text(node.get(), "図面情報\\その他\\成果品保存場所"));
  p.ReadOnlyCon(0);
  EXPECT_TRUE(Visible(*p.page1.GetDlgItem(CDrawingNamePage::IDC_GROUP)));
  EXPECT_FALSE(Visible(p.page1.m_edtNumberRO));
}

// ---- Design document sheet ---------------------------------------------------------------

struct DesignCase {
  const char* kind;
  const char* item;
};

TEST_P(Pages, DesignSheetBindsTheNamesOfItsBinderAndFollowsTheReadOnlyState) {
  for (DesignCase c : {DesignCase{"b_device", "機器図情報"}, DesignCase{"d_ldr", "台帳情報"}}) {
    SCOPED_TRACE(c.kind);
    std::string item = c.item;
    std::unique_ptr<CNodeOb> node(ParseXml("<" + item + " item_type=\"hyoudai\" folder_name=\"00001\"><資料名>仕様</資料名>"
                                           "<その他><請負者説明文>c</請負者説明文><発注者説明文>o</発注者説明文>"
                                           "<予備 no=\"1\">r1</予備><予備 no=\"2\">r2</予備><予備 no=\"3\">r3</予備>"
                                           "</その他></" + item + ">"));
    ASSERT_TRUE(node);
    auto* sheet = new CMechDesignSheet;
    sheet->SetDataName(c.kind);
    m_sheets.emplace_back(sheet);
    Open(sheet);
    // The kind's own definitions: its item's paths and the reserve numbers.
    EXPECT_STREQ(CString(c.item) + "\\資料名", sheet->m_page1.m_edtName.GetDataPath());
    // The reserve fields share one path and differ only by their control number, which counts from
    // 1: the field at index 2 has number 3 and is bound to the element with no="3".
    EXPECT_STREQ(CString(c.item) + "\\その他\\予備", sheet->m_page2.m_edtReserve[2].GetDataPath());
    EXPECT_EQ(3, sheet->m_page2.m_edtReserve[2].GetCtrlNum());
    sheet->SetData(node.get());
    EXPECT_STREQ("仕様", WindowText(&sheet->m_page1.m_edtName));
    EXPECT_STREQ("c", WindowText(&sheet->m_page1.m_edtContNote));
    EXPECT_STREQ("r2", WindowText(&sheet->m_page2.m_edtReserve[1]));

    TypeOver(&sheet->m_page1.m_edtName, "取扱");
    EXPECT_STREQ("取扱", Text(node.get(), (item + "\\資料名").c_str()));
    TypeOver(&sheet->m_page2.m_edtReserve[2], "x3");
    CNodeList spares(0);
    node->GetChild(CString("その他"))->GetChildNodes(CString("予備"), &spares);
    ASSERT_EQ(3, spares.GetCount());
    CString s;
    // Index 2 of the list is the third 予備 element, so the typed text must have reached that one
    // and not the first match of the shared path.
    spares.GetObjectA(2)->GetChildText(&s);
    EXPECT_STREQ("x3", s);

    sheet->SelectEditCtrl(CString(c.item) + "\\その他\\予備", 2);
    Pump();
    EXPECT_EQ(1, sheet->GetActiveIndex());
    EXPECT_EQ(CMechDesignPage2::IDC_RESERVE2, FocusId());

    sheet->ReadOnlyCon(1);
    // The keys are really sent to the locked field; the node must still hold the text typed before
    // the lock.
    TypeOver(&sheet->m_page1.m_edtName, "変更");
    EXPECT_STREQ("取扱", Text(node.get(), (item + "\\資料名").c_str()));
    sheet->ReadOnlyCon(0);
    EXPECT_FALSE(ReadOnly(sheet->m_page1.m_edtName));
  }
}

// ---- Original-file pane -------------------------------------------------------------------

// The module's input view as far as the pane needs it: adds dropped paths
// to the current title through the document and deletes the selected
// records.
class CInputStub : public CWnd {
 public:
  CMechDoc* doc = nullptr;
  CNodeOb* title = nullptr;
  int device = 0;
  // Set by the test once the pane has made its page. It has to be there before WM_FRAME_DELORGFILE
  // arrives, which reads the selection from it.
  CMechOrgFilePage* page = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FRAME_ADDFILES) {
      // The request's ppPaths slot works both ways: it brings in a CStringArray of paths and takes
      // back a CNodeList of the records made. The casts on both sides must follow that direction.
      auto* req = reinterpret_cast<FRAME_ADDFILES_DATA*>(wParam);
      auto* paths = static_cast<CStringArray*>(*req->ppPaths);
      auto* nodes = new CNodeList(0);
      doc->AddOrgFiles(title, paths, nullptr, 0, nodes, static_cast<int>(lParam), device);
      *req->ppPaths = nodes;
      return 0;
    }
    if (message == WM_FRAME_DELORGFILE) {
      CNodeList nodes(0);
      page->GetSelectedItemNodes(&nodes);
      // A row leaves the list only when the document reports the record as deleted, which keeps
      // the list and the tree in step.
      for (int i = nodes.GetCount() - 1; i >= 0; --i)
        if (doc->DelOrgFile(nodes.GetObjectA(i))) page->DelItem(nodes.GetObjectA(i));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// OnInitialUpdate is made public because the tests create the view directly and have to make this
// call themselves, which a frame set up through a document template would do.
class COrgView : public CMechOrgFileView {
 public:
  using CMechOrgFileView::OnInitialUpdate;
};

struct PaneCase {
  const char* kind;
  const char* binder;
  const char* item;
  int codes;  // code fields shown: 0, 1 facility, 2 facility and device
};

TEST_P(Pages, OriginalFilePaneShowsTheBindersFieldsAndTakesDroppedFiles) {
  std::unique_ptr<CNodeOb> tree(ParseXml(
      std::string("<dlvdata><manage_info><criterion>") + GetParam().code +
      "</criterion><dlv_version>6</dlv_version></manage_info><完成図書データ>"
      "<完成図書 data_name=\"k_book\" item_type=\"binder\"><B施工図面 data_name=\"b_inst\" item_type=\"binder\"/></完成図書>"
      "<施工図 data_name=\"k_draw\" item_type=\"binder\"><D台帳 data_name=\"d_ldr\" item_type=\"binder\"/>"
      "<D取扱説明書 data_name=\"d_manual\" item_type=\"binder\"/></施工図>"
      "<その他資料 data_name=\"othrs\" item_type=\"binder\"/></完成図書データ></dlvdata>"));
  ASSERT_TRUE(tree);
  // Ownership of the tree passes to the document here, hence the release().
  doc->SetTreeData(tree.release());
  std::string src = m_dir + "/src";
  for (const char* f : {"a.doc", "b.xls", "c.jww"}) WriteBytes(src + "/" + f, f);

  // The three kinds that take files run the whole sequence. The ledger kind leaves the loop after
  // its refusal checks, since it gets no rows to work on.
  const PaneCase cases[] = {{"b_inst", "B施工図面", "施工図面情報", 1},
                            {"d_manual", "D取扱説明書", "取扱説明書情報", 2},
                            {"othrs", "その他資料", "その他資料情報", 2},
                            {"d_ldr", "D台帳", "台帳情報", 1}};
  for (const PaneCase& c : cases) {
    SCOPED_TRACE(c.kind);
    CNodeOb* binder = doc->GetDataNode(doc->GetTreeData(), c.kind);
    ASSERT_NE(nullptr, binder);
    CNodeOb* title = doc->CreateHyodaiNode(binder, c.item, "title");
    ASSERT_NE(nullptr, title);

    auto* input = new CInputStub;
    input->doc = doc.get();
    input->title = title;
    // Follows the kind, so that the document is told whether the records of this binder carry a
    // device code.
    input->device = mech::HasDeviceCode(c.kind) ? 1 : 0;
    ASSERT_TRUE(input->Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), frame, 4000, nullptr));
    m_windows.push_back(input);
    auto* v = new COrgView;
    v->SetDataName(c.kind);
    doc->AddView(v);
    ASSERT_TRUE(v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 300), frame, 4100, nullptr));
    m_windows.push_back(v);
    // The pane sends its add requests to this window, so it must be known before anything is
    // dropped. The page exists only after ShowView(1), which is why it is fetched last.
    v->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(input), 0);
    v->OnInitialUpdate();
    v->ShowView(1);
    CMechOrgFilePage* page = v->GetMechPage();
    ASSERT_TRUE(page && page->GetSafeHwnd());
    input->page = page;
    EXPECT_STREQ(c.kind, page->GetDataName());
    page->SetData(title);
    EXPECT_EQ(0, page->GetListCtrl()->GetItemCount());

    // Files from the shell: copied into the title's folder and listed.
    CStringArray paths;
    for (const char* f : {"a.doc", "b.xls"}) paths.Add(Win(src + "/" + f));
    CTestSource source;
    source.Add(CF_HDROP, CreateDropFilesData(paths));
    COleDataObject data(&source);
    CMechOrgFileDropTarget target;
    CRect rcList;
    page->GetListCtrl()->GetWindowRect(&rcList);
    // GetWindowRect gives screen coordinates, while the drop target is called with a point in the
    // page's client area. The centre of the converted rectangle is surely over the list.
    page->ScreenToClient(&rcList);
    CPoint inside = rcList.CenterPoint();
    if (std::string(c.kind) == "d_ldr") {
      // Ledger binders take no files from the shell.
      EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(page, &data, 0, inside));
      EXPECT_FALSE(target.OnDrop(page, &data, DROPEFFECT_COPY, inside));
      EXPECT_EQ(0, page->GetListCtrl()->GetItemCount());
      continue;
    }
    EXPECT_EQ(DROPEFFECT_COPY, target.OnDragOver(page, &data, 0, inside));
    EXPECT_TRUE(target.OnDrop(page, &data, DROPEFFECT_COPY, inside));
    CListCtrl* list = page->GetListCtrl();
    ASSERT_EQ(2, list->GetItemCount());
    CNodeList records(0);
    title->GetChildNodes(CString("オリジナルファイル情報"), &records);
    ASSERT_EQ(2, records.GetCount());
    std::vector<std::string> stored;
    for (int i = 0; i < 2; ++i) {
      CString rel;
      records.GetObjectA(i)->GetChildText(CString("file_path"), &rel);
      // The record holds a path relative to the data folder, so the folder is put in front before
      // the file is looked for on disk. The find() result of 0 below then means that the copy lies
      // inside that folder.
      stored.push_back(Linux(doc->GetDataPath() + "\\" + rel));
      EXPECT_TRUE(fs::exists(stored.back())) << stored.back();
      EXPECT_EQ(0u, stored.back().find(m_dir + "/data/")) << stored.back();
    }
    EXPECT_TRUE(fs::exists(src + "/a.doc"));  // copied, not moved

    // One row selected: the fields of the binder show, bound to the record.
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    EXPECT_TRUE(Visible(page->m_edVersion));
    // With codes = 1 only the facility field shows, with 2 the device field shows as well; both
    // checks also fail if a field appears that the binder should not have.
    EXPECT_EQ(c.codes >= 1, Visible(page->m_edInstCode));
    EXPECT_EQ(c.codes >= 2, Visible(page->m_edDeviceCode));
    TypeOver(&page->m_edContent, "表");
    // Row 1 is selected, so the text must land in the record with index 1.
    EXPECT_STREQ("表", Text(records.GetObjectA(1), "オリジナルファイル情報\\オリジナルファイル内容"));
    // The pane's sheet has no buttons: Enter and Esc in a field leave it open.
    Key(&page->m_edContent, Qt::Key_Return);
    Key(&page->m_edContent, Qt::Key_Escape);
    Pump();
    ASSERT_TRUE(page->GetSafeHwnd() && page->GetParent()->IsWindowVisible());
    EXPECT_FALSE(page->GetParent()->GetDlgItem(IDOK) && page->GetParent()->GetDlgItem(IDOK)->IsWindowVisible());
    if (c.codes >= 1) {
      TypeOver(&page->m_edInstCode, "S1");
      EXPECT_STREQ("S1", Text(records.GetObjectA(1), "オリジナルファイル情報\\施設コード"));
      // The code list dialog writes the record; the field shows its first code.
      hook->AnswerDialog(CDrawInstcodeDlg::IDD, [](CDialog* d) {
        d->SetDlgItemText(CDrawInstcodeDlg::IDC_FIRST_ROW, "S-7");
        return AfxTestHook::Click(d, IDOK);
      });
      page->m_btnInstCode.SendMessage(BM_CLICK);
      Pump();
      EXPECT_STREQ("S-7", WindowText(&page->m_edInstCode));
      EXPECT_STREQ("S-7", Text(records.GetObjectA(1), "オリジナルファイル情報\\施設コード"));
    }
    if (c.codes >= 2) {
      hook->AnswerDialog(CDrawDevicecodeDlg::IDD, [](CDialog* d) {
        d->SetDlgItemText(CDrawDevicecodeDlg::IDC_FIRST_ROW, "K-7");
        return AfxTestHook::Click(d, IDOK);
      });
      page->m_btnDeviceCode.SendMessage(BM_CLICK);
      Pump();
      EXPECT_STREQ("K-7", WindowText(&page->m_edDeviceCode));
      EXPECT_STREQ("K-7", Text(records.GetObjectA(1), "オリジナルファイル情報\\機器コード"));
    }

    // Moving the second row to the top offers the order confirmation.
    for (int i = 0; i < 3; ++i) page->RefreshStep();
    // Nothing has been moved yet, so there is no new order to confirm. This is the baseline for
    // the same call after the move.
    EXPECT_FALSE(page->UpdateFilelistSet());
    int can = 0;
    // The pane answers through the pointer in wParam. Row 1 can go up; once moved it is row 0 and
    // the second question must be answered with 0.
    v->SendMessage(WM_FRAME_CANUPMOVETOP, reinterpret_cast<WPARAM>(&can), 0);
    EXPECT_EQ(1, can);
    v->SendMessage(WM_FRAME_UPMOVETOP, 0, 0);
    EXPECT_TRUE(page->UpdateFilelistSet());
    can = 0;
    v->SendMessage(WM_FRAME_CANUPMOVE, reinterpret_cast<WPARAM>(&can), 0);
    EXPECT_EQ(0, can);

    // Deleting the selected row removes its record and its file.
    input->SendMessage(WM_FRAME_DELORGFILE, 0, 0);
    EXPECT_EQ(1, list->GetItemCount());
    records.RemoveAll(0);
    title->GetChildNodes(CString("オリジナルファイル情報"), &records);
    EXPECT_EQ(1, records.GetCount());
    // stored keeps the order from before the move. The selected row is now at the top but still
    // stands for the second file, so it is stored[1] that must be gone.
    EXPECT_FALSE(fs::exists(stored[1]));
    EXPECT_TRUE(fs::exists(stored[0]));
  }
}

TEST_P(Pages, FilesDroppedBeyondTheTitlesLimitAreRefusedWithTheDocumentsMessage) {
  doc->SetTreeData(ParseXml(std::string("<dlvdata><manage_info><criterion>") + GetParam().code +
                            "</criterion></manage_info><完成図書データ><完成図書 data_name=\"k_book\" "
                            "item_type=\"binder\"><B施工管理記録書 data_name=\"b_exam\" item_type=\"binder\"/>"
                            "</完成図書></完成図書データ></dlvdata>"));
  CNodeOb* title = doc->CreateHyodaiNode(doc->GetDataNode(doc->GetTreeData(), "b_exam"), "施工管理記録書情報", "t");
  ASSERT_NE(nullptr, title);
  auto* input = new CInputStub;
  input->doc = doc.get();
  input->title = title;
  input->device = 1;
  ASSERT_TRUE(input->Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), frame, 4000, nullptr));
  m_windows.push_back(input);
  auto* v = new COrgView;
  v->SetDataName("b_exam");
  doc->AddView(v);
  ASSERT_TRUE(v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 300), frame, 4100, nullptr));
  m_windows.push_back(v);
  v->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(input), 0);
  v->OnInitialUpdate();
  v->ShowView(1);
  CMechOrgFilePage* page = v->GetMechPage();
  ASSERT_TRUE(page && page->GetSafeHwnd());
  input->page = page;
  page->SetData(title);
  CStringArray paths;
  // Ten files are dropped in one go, one more than the nine the title takes.
  for (int i = 1; i <= 10; ++i) {
    std::string f = m_dir + "/src/f" + std::to_string(i) + ".txt";
    WriteBytes(f, "x");
    paths.Add(Win(f));
  }
  CTestSource source;
  source.Add(CF_HDROP, CreateDropFilesData(paths));
  COleDataObject data(&source);
  CMechOrgFileDropTarget target;
  CRect rcList;
  page->GetListCtrl()->GetWindowRect(&rcList);
  page->ScreenToClient(&rcList);
  // The drop counts as handled although one file is refused: the first nine are added and the user
  // is told about the rest by a message.
  EXPECT_TRUE(target.OnDrop(page, &data, DROPEFFECT_COPY, rcList.CenterPoint()));
  EXPECT_EQ(9, page->GetListCtrl()->GetItemCount());
  CNodeList records(0);
  title->GetChildNodes(CString("オリジナルファイル情報"), &records);
  EXPECT_EQ(9, records.GetCount());
  EXPECT_EQ(1, Shown("9個以上は追加できません。"));
}

TEST_P(Pages, ReadOnlyDocumentRefusesDropsAndLocksTheFields) {
  // The lock is set in the fixture's copy and the values are passed to the document again, before
  // the pane is created.
  m_host.lockedByOther = 1;
  doc->SetHostValues(m_host);
  auto* v = new COrgView;
  v->SetDataName("meet");
  // This stub gets no document, title or page, because the test only drags over the pane and never
  // drops or deletes.
  auto* input = new CInputStub;
  ASSERT_TRUE(input->Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), frame, 4000, nullptr));
  m_windows.push_back(input);
  doc->AddView(v);
  ASSERT_TRUE(v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 300), frame, 4100, nullptr));
  m_windows.push_back(v);
  v->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(input), 0);
  v->OnInitialUpdate();
  v->ShowView(1);
  CMechOrgFilePage* page = v->GetMechPage();
  ASSERT_TRUE(page && page->GetSafeHwnd());
  EXPECT_EQ(0, CMechOrgFilePage::CodeFields(page->GetDataName()));
  EXPECT_FALSE(page->UpdateFileAddOrg());
  CStringArray paths;
  WriteBytes(m_dir + "/x.txt", "x");
  paths.Add(Win(m_dir + "/x.txt"));
  CTestSource source;
  source.Add(CF_HDROP, CreateDropFilesData(paths));
  COleDataObject data(&source);
  CMechOrgFileDropTarget target;
  CRect rcList;
  page->GetListCtrl()->GetWindowRect(&rcList);
  page->ScreenToClient(&rcList);
  EXPECT_EQ(DROPEFFECT_NONE, target.OnDragOver(page, &data, 0, rcList.CenterPoint()));
  // A null sender sends the hint to every view. Hint 1231 locks the fields and 1324 opens them
  // again, even though the host values still mark the document as locked, so the field state here
  // follows the hints.
  doc->UpdateAllViews(nullptr, 1231, nullptr);
  EXPECT_TRUE(ReadOnly(page->m_edVersion));
  doc->UpdateAllViews(nullptr, 1324, nullptr);
  EXPECT_FALSE(ReadOnly(page->m_edVersion));
}

// The frame makes an original-file pane for every binder kind: the pane
// makes its page only when it is first shown, and the page then takes the
// read-only switches the document sent before, in their order.
TEST_P(Pages, APaneMakesItsPageWhenFirstShownWithTheSwitchesSentBefore) {
  // The second sequence ends with the opening hint, so a page that applied only the first hint, or
  // applied them in reverse, would fail.
  const std::vector<LPARAM> kOn = {1231}, kOnOff = {1231, 1324};
  for (const std::vector<LPARAM>* hints : {&kOn, &kOnOff}) {
    auto* v = new COrgView;
    v->SetDataName("meet");
    doc->AddView(v);
    ASSERT_TRUE(v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 300), frame, 4100, nullptr));
    m_windows.push_back(v);
    v->OnInitialUpdate();
    EXPECT_EQ(nullptr, v->GetWindow(GW_CHILD)) << "no page before the pane is shown";
    // The page does not exist yet, so the pane has to keep these hints until ShowView creates it.
    for (LPARAM hint : *hints) doc->UpdateAllViews(nullptr, hint, nullptr);
    v->ShowView(1);
    CMechOrgFilePage* page = v->GetMechPage();
    ASSERT_TRUE(page && page->GetSafeHwnd());
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(hints->back() == 1231, ReadOnly(page->m_edVersion)) << hints->size();
    // Detaches the pane so that the hints of the next round do not reach it. Its window is still
    // destroyed in TearDown.
    doc->RemoveView(v);
  }
}

// ---- Every form of the pages opens with its texts fitting ---------------------------------

TEST(MechPageForms, CaptionsFitAndControlsPaint) {
  CResouceDumy marker;
  // The first pointer of the object is its virtual table pointer. That table lies in the module
  // that defines the class, so its address leads to the library that holds the forms.
  HINSTANCE module = rc::ModuleOf(*reinterpret_cast<void**>(&marker));
  ASSERT_NE(module, nullptr);
  rc::ModuleScope scope(module);
  for (UINT id : {25140u, 25141u, 25142u, 25143u, 25144u, 25145u, 25146u, 25148u, 25149u}) {
    const rc::DialogTemplate* t = rc::FindDialog(module, MAKEINTRESOURCE(id));
    // A missing form ends the test at once because there is nothing to walk, while layout faults
    // are only recorded, so the remaining forms are still examined.
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> faults = formwalk::WalkTemplate(t, "dialog " + std::to_string(id));
    EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
  }
}

}  // namespace
