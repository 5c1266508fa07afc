// The window of the electrical equipment module with its facility documents
// (設備図書), driven as a user drives it: the tree shows the facility binder
// with its count, a click shows its list with the facility sheet and the
// original-file page, the sheet edits the selected title and a save and a
// new window show the edit again, the page lists and takes the title's
// files, and the frame's title command adds facility titles.
#include <afxwin.h>
#include <afxext.h>
#include <afxole.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <win/pathmap.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "ChangeViewWnd.h"
#include "D02FacilityDoc.h"
#include "D02FacilityPages.h"
#include "D02Frame.h"
#include "D02ListView.h"
#include "D02Module.h"
#include "D02Option.h"
#include "D02OrgFilePages.h"
#include "D02TreeView.h"
#include "DragDropPayload.h"
#include "FacilityViews.h"
#include "KitTestSupport.h"
#include "KitWindowTest.h"
#include "ModuleHost.h"
#include "NodeOb.h"
#include "TestDataSource.h"
#include "UtilityView.h"
#include "widgets/CoreUtil.h"

namespace fs = std::filesystem;
using kittest::Pump;
using kittest::ReadBytes;
using kittest::Shown;
using kittest::Win;
using kittest::WriteBytes;

namespace {

std::string S(const CString& s) { return std::string(static_cast<LPCTSTR>(s)); }

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }
void Key(CWnd* w, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(W(w), &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(W(w), &release);
}
void Type(CWnd* w, const char* ascii) {
  for (const char* c = ascii; *c; ++c) Key(w, Qt::Key_unknown, QString(QChar(*c)));
}

CString ChildText(CNodeOb* p, const char* path) {
  CNodeOb* c = p ? p->GetChildByPath(path) : nullptr;
  CString s;
  if (c) c->GetChildText(&s);
  return s;
}

const char kItem[] = "設備図書情報";
const char kRecord[] = "オリジナルファイル情報";
const char kFileEle[] = "設備図書オリジナルファイル名";
const char kRecordName[] = "オリジナルファイル情報\\設備図書オリジナルファイル名";

// The texts of a list row, its columns joined.
std::string Row(CListCtrl* pList, int nRow) {
  std::string s;
  int n = pList->GetHeaderCtrl() ? pList->GetHeaderCtrl()->GetItemCount() : 1;
  for (int c = 0; c < n; ++c) s += S(pList->GetItemText(nRow, c)) + "|";
  return s;
}

// A construction of the module with one facility title and its one file.
const char kTree[] =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
    "<dlvdata><manage_info><check_flg>0</check_flg><criterion>VOLTRA</criterion><dll_version>1, 0, 0, 0"
    "</dll_version><dlv_version>6</dlv_version></manage_info><完成図書データ>"
    "<発注図面 data_name=\"drawings\" item_type=\"binder\"/><特記仕様書 data_name=\"spec\" item_type=\"binder\"/>"
    "<打合せ簿 data_name=\"meet\" item_type=\"binder\"/><施工計画書 data_name=\"plan\" item_type=\"binder\"/>"
    "<完成図面 data_name=\"drawingf\" item_type=\"binder\"/><その他資料 data_name=\"othrs\" item_type=\"binder\"/>"
    "<設備図書 data_name=\"facility\" item_type=\"binder\">"
    "<設備図書情報 item_type=\"hyoudai\" folder_name=\"00000\" no=\"1\"><シリアル番号>1</シリアル番号>"
    "<設備図書名称>受変電設備</設備図書名称>"
    "<オリジナルファイル情報 item_type=\"orgfile\" no=\"1\"><設備図書オリジナルファイル名>manual.pdf"
    "</設備図書オリジナルファイル名><オリジナルファイル作成ソフトバージョン/><オリジナルファイル内容>manual"
    "</オリジナルファイル内容><file_path>documents\\Dlv00001\\FACILITY\\00000\\manual.pdf</file_path>"
    "</オリジナルファイル情報>"
    "<その他><請負者説明文/><発注者説明文/><予備/><予備/><予備/></その他></設備図書情報>"
    "</設備図書></完成図書データ></dlvdata>\r\n";

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("VoltraWindowTest") {}
};
CTestApp theApp;

// The module's classes as its plug-in makes them.
class CTestTree : public CD02TreeView {
  DECLARE_DYNCREATE(CTestTree)
};
IMPLEMENT_DYNCREATE(CTestTree, CD02TreeView)
class CTestList : public CD02ListView {
  DECLARE_DYNCREATE(CTestList)
};
IMPLEMENT_DYNCREATE(CTestList, CD02ListView)
class CTestOrgFile : public CD02OrgFileView {
  DECLARE_DYNCREATE(CTestOrgFile)
};
IMPLEMENT_DYNCREATE(CTestOrgFile, CD02OrgFileView)

CRuntimeClass* TreeClass() { return RUNTIME_CLASS(CTestTree); }
CRuntimeClass* ListClass() { return RUNTIME_CLASS(CTestList); }
CRuntimeClass* OrgFileClass() { return RUNTIME_CLASS(CTestOrgFile); }
const d02::ViewClasses kViews = {TreeClass, ListClass, OrgFileClass, nullptr, nullptr};

class CTestFrame : public CD02Frame {
  DECLARE_DYNCREATE(CTestFrame)
 public:
  CTestFrame() : CD02Frame(d02::Module(d02::kVoltra), kViews) {}
};
IMPLEMENT_DYNCREATE(CTestFrame, CD02Frame)

class VoltraWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxWinInit());
    AfxGetApp()->InitInstance();
    m_dir = kittest::StartHost("voltrawin", m_host);
    d02::Options(Module()).SetDefaults();
    d02::Options(Module()).m_bShowWnd = FALSE;
    CLeftViewBase::SetInsertPause(0);
    m_hook.reset(new AfxTestHook);
    WriteBytes(Con() + "/Dlv00001.dlv", kTree);
    WriteBytes(Con() + "/FACILITY/00000/manual.pdf", "manual");
  }
  void TearDown() override {
    Close();
    m_hook.reset();
    modkit::SetHostValuesForTest(nullptr);
    fs::remove_all(m_dir);
  }

  const d02::D02Module& Module() { return d02::Module(d02::kVoltra); }
  std::string Con() { return m_dir + "/data/documents/Dlv00001"; }
  std::string Src(const char* name, const char* bytes = "x") {
    std::string p = m_dir + "/src/" + name;
    WriteBytes(p, bytes);
    return p;
  }

  CD02Frame* Open() {
    m_doc.reset(new CD02FacilityDoc(Module()));
    m_doc->m_bAutoDelete = FALSE;
    m_doc->SetHostValues(m_host);
    if (!m_doc->OnOpenDocument(m_host.dlvFilePath)) return nullptr;
    m_frame = static_cast<CTestFrame*>(kittest::OpenFrame(new CTestFrame, m_doc.get()));
    return m_frame;
  }
  void Close(bool bSave = false) {
    if (!m_frame) return;
    if (bSave) {
      m_doc->OnFileSave();
      Pump();
    }
    kittest::CloseFrame(m_frame, m_doc.get());
    m_frame = nullptr;
  }

  CD02TreeView* Tree() { return dynamic_cast<CD02TreeView*>(m_frame->GetLeftViewBase()); }
  CNodeOb* Binder() { return m_doc->GetDataNode(m_doc->GetTreeData(), "facility"); }
  HTREEITEM BinderItem() { return Tree()->SearchItem(Binder(), nullptr); }
  std::string BinderText() { return S(Tree()->GetTreeCtrl().GetItemText(BinderItem())); }
  void ClickBinder() {
    HTREEITEM h = BinderItem();
    ASSERT_NE(nullptr, h);
    kittest::ClickItem(Tree()->GetTreeCtrl(), h);
  }
  CDataListViewBase* List() { return m_frame->GetDataListView("facility"); }
  CFacilityView* View() { return dynamic_cast<CFacilityView*>(m_frame->GetInputView("facility")); }
  CD02OrgFilePage* Page() {
    auto* pOrg = dynamic_cast<CD02OrgFileView*>(m_frame->GetOrgFileView("facility"));
    return pOrg ? pOrg->GetD02Page() : nullptr;
  }
  void ClickRow(int nRow) {
    CListCtrl* pList = List()->GetListCtrl();
    CRect rc;
    pList->GetItemRect(nRow, &rc, LVIR_BOUNDS);
    auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(pList->GetSafeHwnd()));
    QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                      qt->viewport()->mapFrom(qt, QPoint(rc.left + 10, rc.CenterPoint().y)));
    Pump();
  }
  // The control of the facility sheet's page.
  CWnd* Control(int nPage, UINT nID) {
    CFacilityView* v = View();
    CPropertySheet* s = v && v->GetItemSheet() ? v->GetItemSheet()->SheetWnd() : nullptr;
    CPropertyPage* p = s && nPage < s->GetPageCount() ? s->GetPage(nPage) : nullptr;
    return p && p->GetSafeHwnd() ? p->GetDlgItem(nID) : nullptr;
  }
  void TypeInto(CWnd* pEdit, const char* text) {
    m_frame->SetActiveWindow();
    pEdit->SetFocus();
    Pump();
    Key(pEdit, Qt::Key_End);
    Type(pEdit, text);
    Pump();
  }
  std::string Messages() { return kittest::Messages(*m_hook); }

  std::string m_dir;
  modkit::HostValues m_host;
  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<CD02FacilityDoc> m_doc;
  CD02Frame* m_frame = nullptr;
};

}  // namespace

// The tree counts the facility titles; a click on the binder shows its list
// of titles, the facility sheet beside it and the original-file side, and
// names the delivery folder in the assist pane.
TEST_F(VoltraWindow, FacilityBinderShowsItsCountListSheetAndFilePane) {
  ASSERT_NE(nullptr, Open()) << Messages();
  EXPECT_EQ("設備図書 [1]", BinderText());
  ClickBinder();
  EXPECT_EQ("facility", S(Tree()->GetSelectedItemDataName()));
  EXPECT_EQ(1, Tree()->GetChildDataCnt());
  ASSERT_TRUE(Shown(List()));
  EXPECT_EQ(Binder(), List()->GetDataNode());
  EXPECT_EQ(1, List()->GetListCtrl()->GetItemCount());
  EXPECT_TRUE(List()->IsHyoudai());
  EXPECT_FALSE(m_frame->GetRightWnd()->IsSideHidden(1)) << "the item view is shown beside the list";
  ASSERT_NE(nullptr, View());
  EXPECT_FALSE(m_frame->GetBottomWnd()->IsSideHidden(1)) << "the original-file side is shown";
  std::string assist = S(m_frame->GetAssistView()->GetText());
  EXPECT_EQ("FACILITY", assist.substr(0, assist.find('\n')));
}

// The first page shows the selected title's name; typing changes the item
// and its list row at once, a reserve field reaches the item, a read-only
// construction takes no keys, and a save and a new window show the edits.
TEST_F(VoltraWindow, FacilityPagesEditTheTitleAndTheEditsSurviveReopening) {
  ASSERT_NE(nullptr, Open()) << Messages();
  ClickBinder();
  ClickRow(0);
  CFacilityView* v = View();
  ASSERT_NE(nullptr, v);
  CPropertySheet* pSheet = v->GetItemSheet()->SheetWnd();
  ASSERT_TRUE(pSheet->IsWindowVisible());
  ASSERT_EQ(2, pSheet->GetPageCount());
  EXPECT_TRUE(pSheet->GetPage(0)->IsKindOf(RUNTIME_CLASS(CFacilityPage1)));
  EXPECT_TRUE(pSheet->GetPage(1)->IsKindOf(RUNTIME_CLASS(CFacilityPage2)));
  CNodeOb* pItem = v->GetCurrentNode();
  ASSERT_NE(nullptr, pItem);

  CWnd* pName = Control(0, CFacilityPage1::IDC_NAME);
  CWnd* pReserve2 = Control(1, CFacilityPage2::IDC_RESERVE2);
  ASSERT_TRUE(pName && pReserve2);
  CString strShown;
  pName->GetWindowText(strShown);
  EXPECT_EQ("受変電設備", S(strShown));
  TypeInto(pName, "A");
  EXPECT_EQ("受変電設備A", S(ChildText(pItem, "設備図書情報\\設備図書名称")));
  EXPECT_NE(std::string::npos, Row(List()->GetListCtrl(), 0).find("受変電設備A")) << Row(List()->GetListCtrl(), 0);
  pSheet->SetActivePage(1);
  TypeInto(pReserve2, "r2");
  CNodeList reserves(0);
  ASSERT_EQ(3, pItem->GetChild("その他")->GetChildNodes("予備", &reserves));
  CString strReserve;
  reserves.GetObjectA(1)->GetChildText(&strReserve);
  EXPECT_EQ("r2", S(strReserve)) << "the second reserve field, not the first";

  m_doc->ReadOnlyCon(1);
  Pump();
  pSheet->SetActivePage(0);
  TypeInto(pName, "B");
  EXPECT_EQ("受変電設備A", S(ChildText(pItem, "設備図書情報\\設備図書名称"))) << "read-only takes no keys";
  m_doc->ReadOnlyCon(0);
  Pump();
  Close(true);

  ASSERT_NE(nullptr, Open());
  CNodeOb* pAgain = Binder()->GetChild(kItem);
  ASSERT_NE(nullptr, pAgain);
  EXPECT_EQ("受変電設備A", S(ChildText(pAgain, "設備図書情報\\設備図書名称")));
  CNodeList again(0);
  ASSERT_EQ(3, pAgain->GetChild("その他")->GetChildNodes("予備", &again));
  CString strAgain;
  again.GetObjectA(1)->GetChildText(&strAgain);
  EXPECT_EQ("r2", S(strAgain));
}

// The original-file page under the sheet lists the title's files as the
// facility kind; files dropped on it join the title with the facility
// element names and the first new one is selected; deleting a row deletes
// its file and numbers the rest from 1.
TEST_F(VoltraWindow, OriginalFilePageListsAddsAndDeletesTheTitlesFiles) {
  ASSERT_NE(nullptr, Open()) << Messages();
  ClickBinder();
  ClickRow(0);
  CD02OrgFilePage* pPage = Page();
  ASSERT_NE(nullptr, pPage);
  EXPECT_EQ(3, pPage->GetDataType());
  ASSERT_EQ(1, pPage->GetListCtrl()->GetItemCount());
  EXPECT_NE(std::string::npos, Row(pPage->GetListCtrl(), 0).find("manual.pdf")) << Row(pPage->GetListCtrl(), 0);

  CD02OrgFileDropTarget target;
  CRect rc;
  pPage->GetListCtrl()->GetWindowRect(&rc);
  pPage->ScreenToClient(&rc);
  CStringArray dropped;
  dropped.Add(Win(Src("wiring.doc", "wiring")));
  CTestSource source;
  source.Add(CF_HDROP, CreateDropFilesData(dropped));
  COleDataObject data(&source);
  target.OnDrop(pPage, &data, DROPEFFECT_COPY, rc.CenterPoint());
  Pump();
  CNodeOb* pItem = Binder()->GetChild(kItem);
  CNodeList records(0);
  ASSERT_EQ(2, pItem->GetChildNodes(kRecord, &records)) << Messages();
  EXPECT_EQ("wiring.doc", S(ChildText(records.GetObjectA(1), kRecordName)));
  EXPECT_EQ(2, pPage->GetListCtrl()->GetItemCount());

  // The frame's add command: the page shows the title's files again and
  // selects the first new one.
  CStringArray paths;
  paths.Add(Win(Src("panel.xls", "panel")));
  void* cell = &paths;
  FRAME_ADDFILES_DATA add = {&cell, nullptr, m_frame};
  View()->SendMessage(WM_FRAME_ADDFILES, reinterpret_cast<WPARAM>(&add), 1);
  std::unique_ptr<CNodeList> added(cell != &paths ? static_cast<CNodeList*>(cell) : nullptr);
  Pump();
  EXPECT_EQ(3, pItem->GetChildNodes(kRecord, &records));
  ASSERT_EQ(3, pPage->GetListCtrl()->GetItemCount());
  EXPECT_EQ(2, pPage->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED)) << "the new file is selected";

  std::string first = Con() + "/FACILITY/00000/manual.pdf";
  ASSERT_TRUE(fs::exists(first));
  CListCtrl* pList = pPage->GetListCtrl();
  for (int i = 0; i < pList->GetItemCount(); ++i) pList->SetItemState(i, i == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
  pPage->DeleteSelectedItems();
  Pump();
  EXPECT_FALSE(fs::exists(first));
  CNodeList rest(0);
  ASSERT_EQ(2, pItem->GetChildNodes(kRecord, &rest));
  CString strNo;
  rest.GetObjectA(0)->GetAttValue(CString("no"), &strNo);
  EXPECT_EQ("1", S(strNo));
  EXPECT_EQ("wiring.doc", S(ChildText(rest.GetObjectA(0), kRecordName)));
  EXPECT_EQ(2, pPage->GetListCtrl()->GetItemCount());
}

// The frame's title command on the facility binder: each chosen file
// becomes a title with its file, the list and the count follow; a drop on
// the list and the tree's new-file request add titles too; a new file
// requested for the shown title comes back through the request buffer; a
// read-only construction takes no titles.
TEST_F(VoltraWindow, TitleCommandAndFileRequestsAddFacilityTitlesAndFiles) {
  ASSERT_NE(nullptr, Open()) << Messages();
  ClickBinder();
  ASSERT_TRUE(kittest::Enabled(m_frame, 32773));
  m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Src("panel.pdf"), Src("tests.xls")}});
  kittest::SendCommand(m_frame, 32773);
  CNodeList items(0);
  ASSERT_EQ(3, Binder()->GetChildNodes(kItem, &items)) << Messages();
  CNodeOb* pNew = items.GetObjectA(1);
  EXPECT_EQ("panel", S(ChildText(pNew, "設備図書情報\\設備図書名称")));
  EXPECT_NE(nullptr, pNew->GetChild(kRecord) ? pNew->GetChild(kRecord)->GetChild(kFileEle) : nullptr);
  EXPECT_EQ(3, List()->GetListCtrl()->GetItemCount());
  EXPECT_EQ("設備図書 [3]", BinderText());

  // A file dropped on the list and the tree's new-title request add a
  // title each.
  CDataListDropTarget listTarget;
  CStringArray dropped;
  dropped.Add(Win(Src("cable.pdf")));
  CTestSource source;
  source.Add(CF_HDROP, CreateDropFilesData(dropped));
  COleDataObject data(&source);
  CRect rc;
  List()->GetListCtrl()->GetWindowRect(&rc);
  List()->ScreenToClient(&rc);
  listTarget.OnDrop(List(), &data, DROPEFFECT_COPY, rc.CenterPoint());
  Pump();
  CString strCreated;
  EXPECT_EQ(1, Tree()->CreateDataNew("schedule.xls", strCreated));
  EXPECT_TRUE(fs::exists(win::ToLinuxPath(static_cast<LPCTSTR>(strCreated)))) << S(strCreated);
  ASSERT_EQ(5, Binder()->GetChildNodes(kItem, &items)) << Messages();
  EXPECT_EQ("cable", S(ChildText(items.GetObjectA(3), "設備図書情報\\設備図書名称")));
  EXPECT_EQ("schedule", S(ChildText(items.GetObjectA(4), "設備図書情報\\設備図書名称")));
  EXPECT_EQ("設備図書 [5]", BinderText());

  ClickRow(2);
  ASSERT_EQ(items.GetObjectA(2), View()->GetCurrentNode());
  char buffer[512] = {};
  std::strcpy(buffer, "memo.txt");
  View()->SendMessage(WM_FRAME_NEWEMPTYFILE, reinterpret_cast<WPARAM>(buffer));
  std::string created = win::ToLinuxPath(buffer + 256);
  ASSERT_FALSE(created.empty()) << Messages();
  EXPECT_TRUE(fs::exists(created));
  std::memset(buffer, 0, sizeof buffer);
  std::strcpy(buffer, "form.doc");
  std::strcpy(buffer + 256, Win(Src("template.doc", "TEMPLATE")));
  View()->SendMessage(WM_FRAME_NEWFROMTEMPLATE, reinterpret_cast<WPARAM>(buffer));
  EXPECT_EQ("TEMPLATE", ReadBytes(win::ToLinuxPath(buffer + 256))) << buffer + 256;
  CNodeList records(0);
  EXPECT_EQ(3, items.GetObjectA(2)->GetChildNodes(kRecord, &records));

  m_doc->ReadOnlyCon(1);
  EXPECT_FALSE(kittest::Enabled(m_frame, 32773));
}
