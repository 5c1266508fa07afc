// The original-file view of a meeting record with a few files, for trying
// the page by hand:
//
//   edelcore_filepages_orgfile_hand [old]
//
// "old" shows the older standards' page with two fields; otherwise the newer
// page of other documents with its spare fields.
#include <afxwin.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFilePage.h"
#include "win/pathmap.h"

namespace {

// Deleted and built anew at every start, so keep nothing of value in it.
const std::string kFolder = "/tmp/edelcore_orgfile_hand";
const char kFile[] = "オリジナルファイル情報";

class CHandDoc : public CBaseDoc {
 public:
  void Init() {
    m_strDataPath = win::ToWindowsPath(kFolder).c_str();
    m_nConNum = 1;
  }
};

// Shared by the pages, which return it from GetCtrlData. It is filled before the view exists and
// freed in ExitInstance.
CNodeOb* g_ctrl = nullptr;

template <class Base>
class CHandPage : public Base {
 public:
  // These short names must match the "name" attributes set up in InitInstance, or the fields find
  // no definition. Members are reached through this-> because the base class depends on the
  // template argument.
  void SetDataType() override {
    this->m_nDataType = 2;
    this->m_strDataName = "othrs";
    this->m_edVersion.SetCtrlName("v");
    this->m_edContent.SetCtrlName("c");
    this->m_edJpName.SetCtrlName("j");
    this->m_edSpare[0].SetCtrlName("r1");
  }
  CNodeOb* GetCtrlData() override { return g_ctrl; }
};

template <class SheetBase, class PageBase>
class CHandSheet : public SheetBase {
 public:
  explicit CHandSheet(CWnd* p) : SheetBase(p) {}
  // Makes a new page on each call, in spite of its name. It is how the sheet gets the page type of
  // this program.
  COrgFilePageCommon* GetFilePage() override { return new CHandPage<PageBase>; }
};

template <class ViewBase, class SheetBase, class PageBase>
class CHandView : public ViewBase {
 public:
  // The sheet is in place from construction on, before the view's window is created.
  CHandView() { this->m_pSheet = new CHandSheet<SheetBase, PageBase>(this); }
  using ViewBase::OnInitialUpdate;
};
using CNewView = CHandView<COrgFileView16Base, COrgFileSheet16Base, COrgFilePage16Base>;
using COldView = CHandView<COrgFileViewBase, COrgFileSheetBase, COrgFilePageBase>;

class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("OrgFileHand") {}
  BOOL InitInstance() override;
  int ExitInstance() override {
    // Both pointers are still null if start-up ended early, and deleting null does nothing.
    delete m_pNode;
    delete g_ctrl;
    return CWinApp::ExitInstance();
  }
  CHandDoc m_doc;
  CNodeOb* m_pNode = nullptr;
};
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  bool old = m_lpCmdLine && std::string(m_lpCmdLine).find("old") != std::string::npos;
  std::filesystem::remove_all(kFolder);
  std::filesystem::create_directories(kFolder + "/ORG");
  g_ctrl = new CNodeOb(CString("ctrl"), nullptr);
  // Each pair leads from a field to its value: "v" names the control, its data path ends in
  // "soft_version", and the child of that name under each file node holds the text, such as "Ver
  // 1".
  const char* defs[][2] = {{"v", "soft_version"}, {"c", "file_content"}, {"j", "jp_name"}, {"r1", "reserve1"}};
  for (auto& d : defs) {
    CNodeOb* c = g_ctrl->AddChild("c", CNodeOb::NODE_ELEMENT);
    c->AddAtt("name", d[0]);
    c->AddAtt("data_path", CString(kFile) + "\\" + d[1]);
  }
  m_pNode = new CNodeOb(CString("othrs"), nullptr);
  const char* files[] = {"打合せ記録.doc", "数量表.xls", "平面図.dwg", "写真一覧.pdf"};
  for (int i = 0; i < 4; ++i) {
    std::ofstream(kFolder + "/ORG/" + files[i]) << "x";
    CNodeOb* f = m_pNode->AddChild(kFile);
    f->AddAtt("no", std::to_string(i + 1).c_str());
    f->AddChild(CString("file_path"), CString("ORG\\") + files[i]);
    f->AddChild(CString("soft_version"), CString("Ver ") + std::to_string(i + 1).c_str());
    f->AddChild(CString("file_content"), CString("内容 ") + files[i]);
    f->AddChild(CString("jp_name"), CString(files[i]));
    f->AddChild(CString("reserve1"), CString(""));
  }
  auto* pFrame = new CMainFrameBase;
  if (!pFrame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 400))) return FALSE;
  m_pMainWnd = pFrame;
  // The document is a member of the application object, so MFC must not delete it when its last
  // view closes.
  m_doc.m_bAutoDelete = FALSE;
  m_doc.Init();
  CScrollView* pView = old ? static_cast<CScrollView*>(new COldView) : new CNewView;
  // Attached before Create, so the view already has its document while its window is made.
  m_doc.AddView(pView);
  if (!pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 780, 360), pFrame, AFX_IDW_PANE_FIRST, nullptr))
    return FALSE;
  pFrame->SetActiveView(pView);
  auto* pOrg = dynamic_cast<COrgFileViewCommon*>(pView);
  // The hand-made views open OnInitialUpdate to callers with a using declaration, so the call
  // needs the exact view type.
  if (old) static_cast<COldView*>(pView)->OnInitialUpdate();
  else static_cast<CNewView*>(pView)->OnInitialUpdate();
  pOrg->ShowView(1);
  pOrg->GetFilePage()->SetData(m_pNode);
  // Row 0 exists only once SetData has filled the list.
  pOrg->GetFilePage()->SelectItemIndex(0);
  pFrame->RecalcLayout();
  pFrame->ShowWindow(SW_SHOW);
  return TRUE;
}

}  // namespace
int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
