// The original-file page, sheet and view of the building repair works.
#include "D02RepraOrgFilePages.h"

#include <afxcmn.h>

#include <edelres/EdelResId.h>

#include "BaseDoc.h"
#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "DragDropPayload.h"
#include "FilePage.h"
#include "ItemViews.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace {

// Document hints the view answers.
enum : LPARAM { kHintReadOnlyOn = 1231, kHintReadOnlyOff = 1324, kHintSaveHistory = 1326 };

// The hint that a file of the kind was just added (its node comes along).
struct AddedHint {
  LPARAM hint;
  const char* kind;
};
// Must agree with what GetItemUpdateHint sends: the nine kinds of its table, and its fallback
// 1338, which stands for othrs here. A pair that differs would leave the new row unselected.
const AddedHint kAddedHints[] = {{1337, "plan"},     {3246, "schedule"}, {1336, "meet"},    {3248, "material"},
                                 {3249, "process"},  {3250, "inspect"},  {3251, "salvage"}, {3252, "drawingf"},
                                 {3253, "maint"},    {1338, "othrs"}};

// Gives null for a null window and for one of another class, so callers test the result and
// nothing else.
COrgFilePageRepra* PageOf(CWnd* pWnd) { return DYNAMIC_DOWNCAST(COrgFilePageRepra, pWnd); }

// Hiding also disables the control, so it takes no input while out of sight. A window not yet
// created is passed over.
void Show(CWnd* p, int bShow) {
  if (!p || !p->GetSafeHwnd()) return;
  p->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  p->EnableWindow(bShow);
}

// The paths a drop may take; those too long are named in one message.
void TakeDropPaths(const CStringArray& all, CStringArray& taken, bool bFilesOnly) {
  CString strLong;
  for (INT_PTR i = 0; i < all.GetSize(); ++i) {
    // Length is tested before the folder test, so a folder with too long a path is named in the
    // message as well; other folders are dropped silently when bFilesOnly is set.
    if (all[i].GetLength() > repra::kMaxDropPath) {
      strLong += "\n" + all[i];
      continue;
    }
    if (bFilesOnly && IsFolder(all[i])) continue;
    taken.Add(all[i]);
  }
  if (!strLong.IsEmpty())
    AfxMessageBox("パスが長すぎるため、次のファイルは追加できません。" + strLong, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// ---- Drop target --------------------------------------------------------------------

DROPEFFECT COrgFileDropTargetRepra::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                               CPoint point) {
  // The base class decides whether a drop is possible here at all; the code below merely picks
  // which effect to show.
  DROPEFFECT effect = COrgFileDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
  if (effect == DROPEFFECT_NONE) return effect;
  // Files of the daily management folder move unless Ctrl is held; rows of
  // the list move; files of the shell are copied.
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile))
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  if (pDataObject->IsDataAvailable(cfmtNxDlvOrgFileNode)) return DROPEFFECT_MOVE;
  return DROPEFFECT_COPY;
}

// Tests the formats in a fixed order: own rows, daily folder files, shell files. Each branch frees
// the global handle it fetched, since GetGlobalData leaves that to the caller.
BOOL COrgFileDropTargetRepra::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  COrgFilePageRepra* pPage = PageOf(pWnd);
  if (!pPage) return FALSE;
  pPage->DeleteDragLine();
  // The list's own rows: the framework moves them on its link effect.
  if (pDataObject->IsDataAvailable(cfmtNxDlvOrgFileNode)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvOrgFileNode);
    int n = pPage->DropNode(h, dropEffect == DROPEFFECT_MOVE ? DROPEFFECT_LINK : dropEffect, point);
    if (h) ::GlobalFree(h);
    return n;
  }
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile)) {
    if (dropEffect != DROPEFFECT_COPY && dropEffect != DROPEFFECT_MOVE) return FALSE;
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvNoRegistFile);
    CDragDropNoRegFile files;
    int n = 0;
    if (files.Attach(h)) {
      CStringArray all, paths;
      // The paths go into arrays of their own first, so the filtering works apart from the dragged
      // data.
      for (int i = 0; i < files.GetSize(); ++i) all.Add(files.GetPath(i));
      TakeDropPaths(all, paths, false);
      CWnd* pSender = files.GetSenderWnd();
      // The page is told to copy even on a move; taking the files out of the folder is a separate
      // step below. If no path is left, the drop counts as handled, because the user has already
      // had the message.
      n = paths.GetSize() ? pPage->DropFiles(&paths, DROPEFFECT_COPY, point) : 1;
      // A move takes out of the folder only the files that got a record.
      auto* pFilePage = DYNAMIC_DOWNCAST(CFilePage, pSender);
      // Files leave the daily folder after a successful drop, on a move, when the sender is a file
      // page whose window still exists and at least one record was made.
      if (n && dropEffect == DROPEFFECT_MOVE && pFilePage && pFilePage->GetSafeHwnd() &&
          pPage->GetDropRecorded().GetSize() > 0)
        pFilePage->DeleteSelectedItems(pPage->GetDropRecorded());
    }
    // Emptied before the handle it was attached to is freed.
    files.Empty();
    if (h) ::GlobalFree(h);
    return n;
  }
  if (pDataObject->IsDataAvailable(CF_HDROP)) {
    if (dropEffect != DROPEFFECT_COPY) return FALSE;
    HGLOBAL h = pDataObject->GetGlobalData(CF_HDROP);
    CStringArray all, paths;
    ReadDropFilePaths(h, all);
    if (h) ::GlobalFree(h);
    // Folders from the shell are left out here, whereas the daily folder branch lets them through.
    TakeDropPaths(all, paths, true);
    return paths.GetSize() ? pPage->DropFiles(&paths, DROPEFFECT_COPY, point) : TRUE;
  }
  return FALSE;
}

// ---- Page ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(COrgFilePageRepra, COrgFilePageCommon)
BEGIN_MESSAGE_MAP(COrgFilePageRepra, COrgFilePageCommon)
  ON_WM_SIZE()
END_MESSAGE_MAP()

COrgFilePageRepra::COrgFilePageRepra()
    : COrgFilePageCommon(IDD, 0), m_pBlank(new CNodeOb(CString(repra::OrgElement(false)), nullptr)) {
  m_pDropTarget = new COrgFileDropTargetRepra;
}

// The page owns m_pBlank, a node outside the document that the software name edit is pointed at
// while no record is shown.
COrgFilePageRepra::~COrgFilePageRepra() { delete m_pBlank; }

// One field: the list, the label and the software name.
void COrgFilePageRepra::DoDataExchange(CDataExchange* pDX) {
  // Calls CPropertyPage directly, so the exchange of COrgFilePageCommon is not run; a control it
  // would bind has to be bound here.
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_listCtrl);
  DDX_Control(pDX, IDC_SOFT_LABEL, m_stVersion);
  DDX_Control(pDX, IDC_SOFT, m_edVersion);
}

int COrgFilePageRepra::IsDrawing() const { return m_strDataName == "drawingf"; }

// Finds the kind by going from the page to the sheet, on to the view, and from there to its input
// window. If a link is missing or the kind is unknown, the page stays as it was.
void COrgFilePageRepra::SetDataType() {
  auto* pView = DYNAMIC_DOWNCAST(COrgFileViewCommon, GetParent() ? GetParent()->GetParent() : nullptr);
  auto* pInput = DYNAMIC_DOWNCAST(CItemInputView, pView ? pView->GetInputWnd() : nullptr);
  if (!pInput) return;
  // Before its first update the input view knows its kind from its list.
  CString strKind = pInput->GetDataName();
  if (strKind.IsEmpty() && pInput->GetListView()) strKind = pInput->GetListView()->GetDataName();
  if (!repra::FindKind(strKind)) return;
  m_strDataName = strKind;
  // Ties the edit to the control of its kind: for plan the name is plan_orgsoftname.
  m_edVersion.SetCtrlName(strKind + "_orgsoftname");
  // Drawings use another element name for the software, so the label follows it; for other kinds
  // the text of the dialog template stays.
  if (IsDrawing() && m_stVersion.GetSafeHwnd()) m_stVersion.SetWindowText(repra::OrgSoftElement(true));
}

// This and the three getters below answer null until the page has a document and SetDataType has
// found the kind, so callers must test the result.
CNodeOb* COrgFilePageRepra::GetCtrlData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc && !m_strDataName.IsEmpty() ? pDoc->GetCtrlData(m_strDataName) : nullptr;
}
CNodeOb* COrgFilePageRepra::GetExplainData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc && !m_strDataName.IsEmpty() ? pDoc->GetExplainData(m_strDataName) : nullptr;
}
CNodeOb* COrgFilePageRepra::GetHistoryData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc && !m_strDataName.IsEmpty() ? pDoc->GetHistoryData(m_strDataName) : nullptr;
}
CNodeOb* COrgFilePageRepra::GetCandidateData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc && !m_strDataName.IsEmpty() ? pDoc->GetCandidateData(m_strDataName) : nullptr;
}

BOOL COrgFilePageRepra::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The template's placeholder supplies the rectangle, and the splitter takes over its ID, which
  // WindowProc waits for. LayoutCtrls later moves both together.
  if (CWnd* pHolder = GetDlgItem(IDC_SPLIT)) {
    CRect rc;
    pHolder->GetWindowRect(&rc);
    ScreenToClient(&rc);
    m_wndSplitter.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_SPLIT);
    m_wndSplitter.SetRange(200, 400);
    m_wndSplitter.SetStyle(CSplitterControl::SPS_VERTICAL);
  }
  // Has to run before the four getters below, which answer null without a data name and would
  // leave the edit without its control data.
  SetDataType();
  if (CNodeOb* p = GetCtrlData()) m_edVersion.SetCtrlInfo(p);
  if (CNodeOb* p = GetExplainData()) m_edVersion.SetExplainData(p);
  if (CNodeOb* p = GetHistoryData()) m_edVersion.SetHistoryData(p);
  if (CNodeOb* p = GetCandidateData()) m_edVersion.SetCandidateData(p);
  RestoreListCtrlWidth();
  SetListStyle();
  SetColumn();
  // Keeps the list width it finds, so it comes after RestoreListCtrlWidth.
  LayoutCtrls();
  // No row is selected yet, so there is no record whose software name could be shown.
  ShowSoftName(0);
  return TRUE;
}

// The list at the left with the page's height; right of the splitter the
// label and below it the software name up to the right edge.
void COrgFilePageRepra::LayoutCtrls() {
  // A size message can arrive while the dialog is still being built, before the controls are bound
  // or the splitter exists.
  if (!m_listCtrl.GetSafeHwnd() || !m_wndSplitter.GetSafeHwnd() || !m_stVersion.GetSafeHwnd() ||
      !m_edVersion.GetSafeHwnd() || !GetDlgItem(IDC_SPLIT))
    return;
  CRect rcClient, rcList, rcLabel, rcEdit;
  GetClientRect(&rcClient);
  m_listCtrl.GetWindowRect(&rcList);
  m_stVersion.GetClientRect(&rcLabel);
  m_edVersion.GetWindowRect(&rcEdit);
  int W = rcList.Width(), H = rcClient.Height();
  // With a list 300 wide in a page of 600 the label and edit start at 314, and the edit is 600 -
  // 314 - 8 = 278 wide. In a page of 330 that would leave 8, so the minimum of 20 applies.
  int x = W + 14;
  int w = rcClient.Width() - x - 8;
  if (w < 20) w = 20;
  m_listCtrl.MoveWindow(2, 2, W, H);
  m_stVersion.MoveWindow(x, 20, rcLabel.Width(), rcLabel.Height());
  // The label starts at 20, so the edit begins 10 below its lower edge: a label 14 high puts the
  // edit at 44.
  m_edVersion.MoveWindow(x, rcLabel.Height() + 30, w, rcEdit.Height());
  GetDlgItem(IDC_SPLIT)->MoveWindow(W + 2, 0, 5, H);
  m_wndSplitter.MoveWindow(W + 2, 0, 5, H);
  Invalidate();
}

void COrgFilePageRepra::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  LayoutCtrls();
}

LRESULT COrgFilePageRepra::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The splitter: the list grows, the label moves, the edit keeps its
  // right edge.
  if (message == WM_NOTIFY && wParam == IDC_SPLIT && lParam) {
    // A delta of 10 makes the list 10 wider, moves the label 10 to the right and takes 10 off the
    // edit's left side.
    int d = reinterpret_cast<SPC_NMHDR*>(lParam)->delta;
    CSplitterControl::ChangeWidth(&m_listCtrl, d, CSplitterControl::SPF_LEFT);
    CSplitterControl::ChangePos(&m_stVersion, d, 0);
    CSplitterControl::ChangeWidth(&m_edVersion, -d, CSplitterControl::SPF_RIGHT);
    Invalidate();
    UpdateWindow();
    // Goes straight to CPropertyPage, past COrgFilePageCommon, for the splitter's message; other
    // messages take the usual way.
    return CPropertyPage::WindowProc(message, wParam, lParam);
  }
  return COrgFilePageCommon::WindowProc(message, wParam, lParam);
}

void COrgFilePageRepra::ShowSoftName(int bShow) {
  Show(&m_stVersion, bShow);
  Show(&m_edVersion, bShow);
}

// Points the edit at the blank node so that it no longer refers to a document record. Needed
// before records are deleted or the list is filled anew.
void COrgFilePageRepra::ReleaseField() {
  if (m_edVersion.GetSafeHwnd()) m_edVersion.SetDataToCtrl(m_pBlank);
}

int COrgFilePageRepra::SetData(CNodeOb* pNode, int bDrawing) {
  if (!pNode || !GetSafeHwnd()) return 0;
  // The edit may still refer to a record of the item shown before, so it lets go before the rows
  // are replaced.
  ReleaseField();
  DeleteAllItemData(1);
  // Clearing the list sends change notices after DeleteAllItemData has run; the flag makes
  // OnNotify ignore them, so it doesn't look at row data that is gone.
  m_bUpdating = 1;
  m_listCtrl.DeleteAllItems();
  m_bUpdating = 0;
  CNodeList files(0);
  pNode->GetChildNodes(repra::OrgElement(bDrawing != 0), &files);
  for (CNodeOb* pChild : files.Items()) {
    auto* p = new CItemData;
    pChild->GetChildText(CString("file_path"), &p->m_strPath);
    p->m_pNode = pChild;
    // Once inserted, the data belongs to its row; if the insertion fails nobody else holds it, so
    // it is deleted here.
    if (InsertFile(m_listCtrl.GetItemCount(), p) < 0) delete p;
  }
  ShowSoftName(0);
  return 0;
}

BOOL COrgFilePageRepra::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_LIST && hdr->code == LVN_ITEMCHANGED) {
    if (m_bUpdating) return TRUE;
    // Cleared first and set again for a single selected row, so that DelItem can tell whether the
    // edit shows the record being deleted. With no single row selected, the fields are hidden and
    // released.
    m_pCurFileNode = nullptr;
    int n = SingleSelected();
    auto* p = n >= 0 ? reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(n)) : nullptr;
    if (p && p->m_pNode) {
      ShowSoftName(1);
      m_pCurFileNode = p->m_pNode;
      m_edVersion.SetDataToCtrl(p->m_pNode);
    } else {
      ShowSoftName(0);
      ReleaseField();
    }
    return TRUE;
  }
  return COrgFilePageCommon::OnNotify(wParam, lParam, pResult);
}

// The frame's shortcut keys work while the list has the focus.
BOOL COrgFilePageRepra::PreTranslateMessage(MSG* pMsg) {
  static HACCEL s_hAccel = nullptr;
  // Loaded once and shared by all pages of this class. If loading fails the handle stays null and
  // the next message tries again.
  if (!s_hAccel) {
    HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(25004), RT_ACCELERATOR);
    s_hAccel = ::LoadAccelerators(hRes, MAKEINTRESOURCE(25004));
  }
  CWnd* pMain = AfxGetMainWnd();
  // The key goes to the main window as a command; a translated key ends here and never reaches the
  // list.
  if (s_hAccel && pMain && pMain->GetSafeHwnd() && ::TranslateAccelerator(pMain->GetSafeHwnd(), s_hAccel, pMsg))
    return TRUE;
  return COrgFilePageCommon::PreTranslateMessage(pMsg);
}

int COrgFilePageRepra::SelectByDataPath(CString strDataPath, CNodeOb* pNode) {
  return SelectEditCtrl(strDataPath, pNode);
}

void COrgFilePageRepra::SaveHistoryCandidate() {
  CNodeOb* pHistory = GetHistoryData();
  CNodeOb* pCandidate = GetCandidateData();
  // History and candidates are saved together: if either node is missing, neither is written.
  if (!pHistory || !pCandidate) return;
  m_edVersion.GetHistoryData(pHistory);
  m_edVersion.GetCandidateData(pCandidate);
}

// The input view deletes the records before it asks for their rows: the
// edit lets go of them first.
void COrgFilePageRepra::DelItem(CNodeOb* pNode) {
  // Another record leaves the edit untouched, so deleting it doesn't disturb what the user sees.
  if (pNode && pNode == m_pCurFileNode) {
    ReleaseField();
    ShowSoftName(0);
  }
  COrgFilePageCommon::DelItem(pNode);
}

void COrgFilePageRepra::DelSelectedItems(CNodeList* pList) {
  // The record shown may be among those deleted, so the edit is released without comparing.
  ReleaseField();
  ShowSoftName(0);
  COrgFilePageCommon::DelSelectedItems(pList);
}

// ---- Sheet and view ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COrgFileSheetRepra, COrgFileSheet16Base)

IMPLEMENT_DYNCREATE(COrgFileViewRepra, COrgFileView16Base)
BEGIN_MESSAGE_MAP(COrgFileViewRepra, COrgFileView16Base)
END_MESSAGE_MAP()

COrgFileViewRepra::COrgFileViewRepra() { m_pSheet = new COrgFileSheetRepra(this); }

// Answers null until the page's window exists, so callers can use its controls without testing
// again.
COrgFilePageRepra* COrgFileViewRepra::GetRepraPage() {
  COrgFilePageRepra* p = m_pSheet ? PageOf(m_pSheet->GetOrgFilePage()) : nullptr;
  return p && p->GetSafeHwnd() ? p : nullptr;
}

BOOL COrgFileViewRepra::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // MFC passes pHandlerInfo when it asks who would handle a command rather than having it carried
  // out; such questions go to the base class.
  if (nID == ID_EDEL_KEY_SELECT_ALL && !pHandlerInfo) {
    COrgFilePageRepra* p = GetRepraPage();
    if (nCode == CN_UPDATE_COMMAND_UI) {
      static_cast<CCmdUI*>(pExtra)->Enable(p != nullptr);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      if (p) p->SelectAll();
      // The command counts as handled even without a page, which ends its routing here.
      return TRUE;
    }
  }
  return COrgFileView16Base::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void COrgFileViewRepra::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  COrgFilePageRepra* p = GetRepraPage();
  if (!p) return;
  switch (lHint) {
    case kHintReadOnlyOn: p->ReadOnlyCon(1); return;
    case kHintReadOnlyOff: p->ReadOnlyCon(0); return;
    case kHintSaveHistory: p->SaveHistoryCandidate(); return;
    default: break;
  }
  // Three things must agree: the hint, a node sent with it, and the kind of this page. That keeps
  // a view of another kind from changing its selection.
  for (const AddedHint& h : kAddedHints)
    if (h.hint == lHint && pHint && p->GetDataName() == h.kind) {
      // Every row of the file just added, selected and focused.
      p->UnSelectAllItems();
      // The document sends its node through the hint parameter; it is used for comparison with the
      // rows alone.
      auto* pNode = reinterpret_cast<CNodeOb*>(pHint);
      CListCtrl* pList = p->GetListCtrl();
      for (int i = 0; i < pList->GetItemCount(); ++i) {
        auto* pData = reinterpret_cast<CItemData*>(pList->GetItemData(i));
        if (!pData || pData->m_pNode != pNode) continue;
        pList->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        pList->EnsureVisible(i, FALSE);
      }
      return;
    }
}

namespace repra {
// The pointer is tested before FindKind sees it. Null means that this module has no original-file
// view for the name.
CRuntimeClass* OrgFileViewClass(const char* pszDataName) {
  return pszDataName && FindKind(pszDataName) ? RUNTIME_CLASS(COrgFileViewRepra) : nullptr;
}
}  // namespace repra
