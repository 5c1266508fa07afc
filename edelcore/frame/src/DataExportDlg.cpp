/*
 * Sets up the data export dialog from the tree view's current selection: the constructor records
 * the selected node, its names and the main frame's document, and DoDataExchange ties the controls
 * to their members.
 */
#include "DataExportDlg.h"

#include <edelres/EdelResId.h>

#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace {
CBaseDoc* MainFrameDoc() {
  CWinApp* pApp = AfxGetApp();
  // dynamic_cast gives null both for a null window and for a main window of another class, so one
  // test covers both.
  auto* pFrame = dynamic_cast<CMainFrameBase*>(pApp ? pApp->m_pMainWnd : nullptr);
  return pFrame ? pFrame->GetDoc() : nullptr;
}
}  // namespace

// The view may be null, and so may its selection; the names are then empty and the node null.
CDataExportDlg::CDataExportDlg(CLeftViewBase* pView, CWnd* pParent)
    : CSizingDlg(IDD_EDEL_DATAEXPORT, pParent),
      m_strDataName(pView ? pView->GetSelectedItemDataName() : CString()),
      m_strEleName(pView && pView->GetSelectedItemData() ? pView->GetSelectedItemData()->GetEleName(0) : CString()),
      m_pView(pView),
      m_pSelNode(pView ? pView->GetSelectedItemData() : nullptr),
      m_pDoc(MainFrameDoc()) {}

CDataExportDlg::~CDataExportDlg() {
  if (m_fontTitle.GetSafeHandle()) m_fontTitle.DeleteObject();
}

void CDataExportDlg::DoDataExchange(CDataExchange* pDX) {
  CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_EXPORT_FOLDER, m_editFolder);
  DDX_Control(pDX, IDC_EDEL_EXPORT_MESSAGE, m_editMessage);
  DDX_Control(pDX, IDC_EDEL_EXPORT_PROGRESS, m_ctrlProgress);
  DDX_Control(pDX, IDC_EDEL_EXPORT_LIST, m_ctrlList);
  DDX_Control(pDX, IDC_EDEL_EXPORT_TITLE, m_staticTitle);
}
