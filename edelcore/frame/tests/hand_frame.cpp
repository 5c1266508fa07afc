// A document window put together from the frame and binder tree view bases
// with the resource library's menu, accelerators, tool bar and strings, over
// a small construction, for trying them by hand:
//
//   edelcore_frame_hand [--dialog <id>]... [--anime] [--maketree] [--utility]
//
// --dialog opens a template of the library as a dialog over the window (one
// after another), --anime shows the waiting animation in its own window,
// --maketree the tree-building dialog with a line of text and --utility
// starts with the utility pane shown.
#include <afxwin.h>
#include <afxext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "LeftViewBase.h"
#include "ChangeViewWnd.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "UtilityView.h"
#include "ReadAnimeThread.h"
#include "edelres/EdelResId.h"
#include "win/pathmap.h"

namespace {

const char* const kJp[] = {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料"};
const char* const kData[] = {"drawings", "meet", "plan", "drawingf", "othrs"};
const int kBinders = 5;

class CHandDoc : public CBaseDoc {
 public:
  CHandDoc(const CString& strDataPath, int nConNum) {
    m_strDataPath = strDataPath;
    m_nConNum = nConNum;
    for (int i = 0; i < kBinders; ++i) {
      m_jp[i] = const_cast<char*>(kJp[i]);
      m_data[i] = const_cast<char*>(kData[i]);
    }
    m_jp[kBinders] = m_data[kBinders] = nullptr;
  }
  CString Criterion() override { return "MEKAN16"; }
  int GetConName(CString& strName) override {
    strName = "国道123号線道路改良工事（その2）";
    return 1;
  }
  char** GetDataName() override { return m_data; }
  char** GetDataNameJp() override { return m_jp; }
  int GetDataCnt() override { return kBinders; }

 private:
  char* m_jp[kBinders + 1];
  char* m_data[kBinders + 1];
};

// A module's frame: the binder tree and the assist pane on the left, per
// binder a list over an input view (and a hidden original-file row), the
// utility pane under everything when asked for.
class CHandFrame : public CMainFrameBase {
 public:
  static int s_bUtility;
  CWnd* SwitchView(CString strDataName, CNodeOb*) override {
    int nNum = GetViewNum(strDataName);
    m_pRightWnd->SwitchToView(0, nNum);
    m_pBottomWnd->SwitchToView(0, nNum);
    m_pBottomWnd->SwitchToView(1, nNum);
    SetViewHeight(strDataName);
    return GetDataListViewFromNum(nNum);
  }
  long GetServerName(CString& strName) override {
    strName = "(ローカル)";
    return 1;
  }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!CreateSplitterWnd(RUNTIME_CLASS(CLeftViewBase), pContext)) return FALSE;
    m_pRightWnd->AddView(0, RUNTIME_CLASS(CEmptyView), pContext);
    m_pBottomWnd->AddView(0, RUNTIME_CLASS(CEmptyView), pContext);
    m_pBottomWnd->AddView(1, RUNTIME_CLASS(CEmptyView), pContext);
    for (int i = 0; i < kBinders; ++i)
      AddDataView(kData[i], RUNTIME_CLASS(CDataListViewBase), RUNTIME_CLASS(CEmptyView), RUNTIME_CLASS(CEmptyView),
                  pContext);
    m_pBaseWnd->SetInitialStatus();
    m_pMainWnd->ToggleSide(1);
    m_pBottomWnd->ToggleSide(1);
    if (!s_bUtility) m_pBaseWnd->ToggleSide(1);
    return TRUE;
  }
  // Every command without a rule of the frame is enabled, so that the menu
  // reads as it will in a module; choosing one shows its prompt.
  afx_msg void OnAny(UINT nID) {
    CString s;
    s.LoadString(nID);
    StatusBarMessage(s);
  }
  afx_msg void OnUpdateAny(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};
int CHandFrame::s_bUtility = 0;

BEGIN_MESSAGE_MAP(CHandFrame, CMainFrameBase)
  ON_COMMAND_RANGE(32768, 32772, OnAny)
  ON_UPDATE_COMMAND_UI_RANGE(32768, 32772, OnUpdateAny)
END_MESSAGE_MAP()

// The data tree of a small construction: the five binders, two folders and
// a few titles.
void WriteTree(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n<manage_info>\r\n"
      << "<criterion>MEKAN16</criterion>\r\n<check_flg>1</check_flg>\r\n"
      << "<dll_version>6, 5, 0, 0</dll_version>\r\n<dlv_version>3</dlv_version>\r\n</manage_info>\r\n"
      << "<完成図書データ>\r\n";
  for (int b = 0; b < kBinders; ++b) {
    out << "<" << kJp[b] << " data_name=\"" << kData[b] << "\" item_type=\"binder\" DTD_version=\"03\">\r\n";
    if (b == 4) {
      out << "<サブフォルダ item_type=\"folder\" folder_name=\"00000\"><サブフォルダ名称>品質管理資料</サブフォルダ名称>"
             "<サブフォルダ item_type=\"folder\" folder_name=\"00000\"><サブフォルダ名称>試験成績表</サブフォルダ名称>"
             "</サブフォルダ></サブフォルダ>\r\n";
    }
    for (int i = 0; i < 3; ++i)
      out << "<" << kData[b] << "情報 item_type=\"hyoudai\" no=\"" << i + 1 << "\"><名称>工事書類 No." << i + 1
          << "</名称></" << kData[b] << "情報>\r\n";
    out << "</" << kJp[b] << ">\r\n";
  }
  out << "</完成図書データ>\r\n</dlvdata>\r\n";
}

class CHandApp : public CWinApp {
 public:
  CHandApp() : CWinApp("EdelFrameHand") {}
  BOOL InitInstance() override;
  int ExitInstance() override {
    delete m_pDoc;
    return CWinApp::ExitInstance();
  }
  CHandDoc* m_pDoc = nullptr;
};
CHandApp theApp;

BOOL CHandApp::InitInstance() {
  std::vector<UINT> dialogs;
  bool bAnime = false, bMakeTree = false, bUtility = false;
  std::istringstream args(m_lpCmdLine ? m_lpCmdLine : "");
  for (std::string a; args >> a;) {
    if (a == "--dialog" && args >> a) dialogs.push_back(static_cast<UINT>(std::atoi(a.c_str())));
    else if (a == "--anime") bAnime = true;
    else if (a == "--maketree") bMakeTree = true;
    else if (a == "--utility") bUtility = true;
  }
  std::string folder = "/tmp/edelcore_frame_hand";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/documents/Dlv00001");
  WriteTree(folder + "/Dlv00001.dlv");

  m_pDoc = new CHandDoc(win::ToWindowsPath(folder).c_str(), 1);
  m_pDoc->m_bAutoDelete = FALSE;
  if (!m_pDoc->OnOpenDocument(win::ToWindowsPath(folder + "/Dlv00001.dlv").c_str())) return FALSE;
  CHandFrame::s_bUtility = bUtility;
  auto* pFrame = new CHandFrame;
  CCreateContext ctx;
  ctx.m_pCurrentDoc = m_pDoc;
  if (!pFrame->LoadFrame(IDR_EDEL_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) return FALSE;
  m_pMainWnd = pFrame;
  pFrame->InitialUpdateFrame(m_pDoc, TRUE);
  pFrame->SetActiveView(pFrame->GetLeftViewBase());
  pFrame->MoveWindow(0, 0, 1024, 738);
  pFrame->ShowWindow(SW_SHOW);
  pFrame->StartProcess();
  pFrame->RecalcLayout();
  pFrame->UpdateWindow();
  // The document's start hint: the tree is built behind its dialog.
  m_pDoc->UpdateAllViews(nullptr, 1330);

  for (UINT id : dialogs) {
    CDialog dlg(id, pFrame);
    dlg.DoModal();
  }
  if (bMakeTree) {
    CMakeTreeDlg dlg(pFrame);
    dlg.Create(IDD_EDEL_TREEBUILD, pFrame);
    dlg.SetText("打合せ簿\\工事書類 No.1");
    dlg.ShowWindow(SW_SHOW);
    dlg.AllowClose();
    dlg.RunModalLoop();
  }
  if (bAnime) {
    auto* pAnime = new CReadAnimeThread(1, nullptr);
    pAnime->m_bAutoDelete = FALSE;
    pAnime->CreateThread();
    AfxMessageBox("読み込み中のアニメーションを表示しています。", MB_OK);
    pAnime->ExitThread();
    delete pAnime;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
