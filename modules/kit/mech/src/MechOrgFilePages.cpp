// The original-file page, sheet and view of the mechanical works.
#include "MechOrgFilePages.h"

#include <afxcmn.h>

#include <cstring>

#include "BaseDoc.h"
#include "DragDropPayload.h"
#include "InstCodeListDlg.h"
#include "MainFrameBase.h"
#include "MechModule.h"
#include "NodeOb.h"
#include "ViewData.h"

namespace {
// These must equal the control ids in the page's dialog template: OnNotify recognises the list by
// its id, and WindowProc and ReSizeCtrl the splitter.
enum { IDC_LIST = 25016, IDC_SPLIT = 25005 };
// Document hints the view answers.
enum { kHintReadOnlyOn = 1231, kHintReadOnlyOff = 1324, kHintSaveHistory = 1326 };

// The binders whose records carry the facility code only.
bool InstCodeOnly(const CString& s) {
  // The comparison is exact, including letter case. CodeFields asks this before it asks
  // HasDeviceCode, so a kind named here gets no device code field.
  return s == "b_spc" || s == "b_check" || s == "b_inst" || s == "d_ldr" || s == "d_spc" || s == "d_check";
}

CString ChildText(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetChildText(CString(pszName), &s);
  return s;
}

// Controls without a window yet are skipped, so this may be called before the page is created.
// Disabling goes with hiding because a hidden but enabled button can still be triggered by its
// mnemonic key.
void Show(CWnd& w, int bShow) {
  if (!w.GetSafeHwnd()) return;
  w.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  w.EnableWindow(bShow);
}
}  // namespace

// ---- Drop target --------------------------------------------------------------------

namespace {
// Files of the shell, without the formats of the suite's own drags.
bool OnlyShellFiles(COleDataObject* pDataObject) {
  // A drag from within the suite may offer CF_HDROP beside its own formats; the two further checks
  // make it count as the suite's own and leave it to the framework's handling.
  return pDataObject->IsDataAvailable(CF_HDROP) && !pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile) &&
         !pDataObject->IsDataAvailable(cfmtNxDlvOrgFileNode);
}
}  // namespace

DROPEFFECT CMechOrgFileDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                              CPoint point) {
  // The framework's handler runs first even for the ledger page, so its own drag handling takes
  // place before the effect is replaced by none.
  DROPEFFECT effect = COrgFileDropTarget::OnDragOver(pWnd, pDataObject, dwKeyState, point);
  // Ledger files come only through the ledger commands, never from the shell.
  auto* pPage = DYNAMIC_DOWNCAST(CMechOrgFilePage, pWnd);
  if (pPage && pPage->GetDataName() == "d_ldr" && OnlyShellFiles(pDataObject)) return DROPEFFECT_NONE;
  return effect;
}

// Shell files take one of two ways here: refused for the ledger, or filtered by length and passed
// to the page. Drags in the suite's own formats, and targets that are not this page, go to the
// framework.
BOOL CMechOrgFileDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  auto* pPage = DYNAMIC_DOWNCAST(CMechOrgFilePage, pWnd);
  if (pPage && pPage->GetDataName() == "d_ldr" && OnlyShellFiles(pDataObject)) {
    // The framework's OnDrop is not reached on this way, so the insertion line has to be removed
    // here.
    pPage->DeleteDragLine();
    return FALSE;
  }
  if (pPage && OnlyShellFiles(pDataObject)) {
    // Dropped shell paths of more than 256 characters are not taken (the
    // document's file requests carry at most that many); folders and
    // missing paths are not files to take.
    pPage->DeleteDragLine();
    // The handle from GetGlobalData belongs to the caller, hence the GlobalFree once the paths
    // have been copied out.
    HGLOBAL h = pDataObject->GetGlobalData(CF_HDROP);
    CStringArray all, paths;
    ReadDropFilePaths(h, all);
    if (h) ::GlobalFree(h);
    // A path of 256 characters is kept and one of 257 is left out, without stopping the rest of
    // the drop. The list passed to DropFiles may end up empty.
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
      if (all[i].GetLength() <= 256) paths.Add(all[i]);
    return pPage->DropFiles(&paths, dropEffect, point);
  }
  return COrgFileDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);
}

// ---- Page ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMechOrgFilePage, COrgFilePageCommon)
BEGIN_MESSAGE_MAP(CMechOrgFilePage, COrgFilePageCommon)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_INSTCODE_BTN, OnInstCodeBtn)
  ON_BN_CLICKED(IDC_DEVICECODE_BTN, OnDeviceCodeBtn)
END_MESSAGE_MAP()

CMechOrgFilePage::CMechOrgFilePage()
    : COrgFilePageCommon(IDD, 0), m_pBlank(new CNodeOb(CString("オリジナルファイル情報"), nullptr)) {
  m_pDropTarget = new CMechOrgFileDropTarget;
}
// The page owns the blank record, which must exist as long as ReleaseFields can be called.
CMechOrgFilePage::~CMechOrgFilePage() { delete m_pBlank; }

// Points the four fields at the blank record, so that none stays tied to a file record that is
// about to go. Must run before the record is deleted.
void CMechOrgFilePage::ReleaseFields() {
  for (CClrEdit* p : {&m_edVersion, &m_edContent, &m_edInstCode, &m_edDeviceCode})
    if (p->GetSafeHwnd()) p->SetDataToCtrl(m_pBlank);
}

// The fields are released only if the record being deleted is the one shown; deleting another
// leaves the display alone. The release comes before the base call, which does the removal.
void CMechOrgFilePage::DelItem(CNodeOb* pNode) {
  if (pNode && pNode == m_pCurFileNode) {
    ReleaseFields();
    ShowView(0);
  }
  COrgFilePageCommon::DelItem(pNode);
}

// Releases the fields without asking which records are in the list, since the shown one may be
// among them.
void CMechOrgFilePage::DelSelectedItems(CNodeList* pList) {
  ReleaseFields();
  ShowView(0);
  COrgFilePageCommon::DelSelectedItems(pList);
}

// Tells how many code fields a kind uses: 0 for none, 1 for the facility code, 2 for facility and
// device code. So "plan" gives 0, "b_check" 1 and "othrs" 2; an unknown name without a device code
// gives 0.
int CMechOrgFilePage::CodeFields(const CString& s) {
  if (s == "meet" || s == "plan") return 0;
  if (InstCodeOnly(s)) return 1;
  if (s == "othrs" || mech::HasDeviceCode(s)) return 2;
  return 0;
}

void CMechOrgFilePage::DoDataExchange(CDataExchange* pDX) {
  COrgFilePageCommon::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INSTCODE_LABEL, m_stInstCode);
  DDX_Control(pDX, IDC_DEVICECODE_LABEL, m_stDeviceCode);
  DDX_Control(pDX, IDC_INSTCODE, m_edInstCode);
  DDX_Control(pDX, IDC_DEVICECODE, m_edDeviceCode);
  DDX_Control(pDX, IDC_INSTCODE_BTN, m_btnInstCode);
  DDX_Control(pDX, IDC_DEVICECODE_BTN, m_btnDeviceCode);
}

// Finds out which kind of document the page serves and names its controls accordingly. Three
// sources are tried in turn: the view's own data name, the frame's table of views, and the class
// name of the input view. Without an input view the page keeps the name it had.
void CMechOrgFilePage::SetDataType() {
  // The page's parent is the sheet and the sheet's parent is the view. The cast gives null for a
  // missing or different parent.
  auto* pView = DYNAMIC_DOWNCAST(CMechOrgFileView, GetParent() ? GetParent()->GetParent() : nullptr);
  CWnd* pInput = pView ? pView->GetInputWnd() : nullptr;
  if (!pInput) return;
  CString strKind = pView->GetDataName();
  // The frame keeps the views of one kind at one index: the input view's
  // kind is the data name of the list at the same index.
  if (strKind.IsEmpty())
    if (CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame()) {
      int nCount = 0;
      const mech::BinderRow* rows = mech::Binders(&nCount);
      for (int i = 0; i < nCount && strKind.IsEmpty(); ++i) {
        // Sharing the input view is not enough to settle the kind; the list view of the same row
        // must also report that row's data name. The first row that passes both ends the loop.
        if (!rows[i].item || pFrame->GetInputView(rows[i].dataName) != pInput) continue;
        auto* pList = dynamic_cast<CViewData*>(pFrame->GetDataListView(rows[i].dataName));
        if (pList && pList->GetDataName() == rows[i].dataName) strKind = rows[i].dataName;
      }
    }
  if (strKind.IsEmpty()) {
    CString strClass = pInput->GetRuntimeClass()->m_lpszClassName;
    // Input views of other classes count as "othrs", so the kind is not empty from here on.
    strKind = strClass == "CMeetView" ? "meet" : strClass == "CPlanView" ? "plan" : "othrs";
  }
  m_strDataName = strKind;
  // The control name is the kind plus a suffix, such as "b_device_instcode". CodeDialog builds the
  // same names for its dialogs, so the suffixes must stay alike in both places.
  m_edVersion.SetCtrlName(strKind + "_softversion");
  m_edContent.SetCtrlName(strKind + "_filecontent");
  m_edInstCode.SetCtrlName(strKind + "_instcode");
  m_edDeviceCode.SetCtrlName(strKind + "_devicecode");
  int nCodes = CodeFields(strKind);
  // Fields the kind does not use are hidden here, and ShowCodes leaves them untouched later, so
  // they stay hidden when a file is selected.
  if (nCodes < 2) {
    Show(m_stDeviceCode, 0);
    Show(m_edDeviceCode, 0);
    Show(m_btnDeviceCode, 0);
  }
  if (nCodes < 1) {
    Show(m_stInstCode, 0);
    Show(m_edInstCode, 0);
    Show(m_btnInstCode, 0);
  }
}

// This and the three methods below look up document data under m_strDataName, so SetDataType must
// have set the name first. They give null when the page has no document.
CNodeOb* CMechOrgFilePage::GetCtrlData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetCtrlData(m_strDataName) : nullptr;
}
CNodeOb* CMechOrgFilePage::GetExplainData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetExplainData(m_strDataName) : nullptr;
}
CNodeOb* CMechOrgFilePage::GetHistoryData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetHistoryData(m_strDataName) : nullptr;
}
CNodeOb* CMechOrgFilePage::GetCandidateData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetCandidateData(m_strDataName) : nullptr;
}

BOOL CMechOrgFilePage::OnInitDialog() {
  // The framework page starts the list, the splitter and the version and
  // content fields; the code fields take definitions and explanations only.
  COrgFilePageCommon::OnInitDialog();
  CNodeOb* pCtrl = GetCtrlData();
  CNodeOb* pExplain = GetExplainData();
  // Both fields get their definitions even if the kind uses one or none; the unused ones are
  // merely hidden.
  for (CClrEdit* p : {&m_edInstCode, &m_edDeviceCode}) {
    if (pCtrl) p->SetCtrlInfo(pCtrl);
    if (pExplain) p->SetExplainData(pExplain);
  }
  ReSizeCtrl();
  // No file is selected at the start, so the fields stay hidden until OnNotify sees a selection.
  ShowView(0);
  return TRUE;
}

// The code fields are hidden after new data is set, until a selection in the list shows them
// again. The result is 0 on both ways and says nothing about success.
int CMechOrgFilePage::SetData(CNodeOb* pNode) {
  if (!pNode || !GetSafeHwnd()) return 0;
  COrgFilePageCommon::SetData(pNode);
  ShowCodes(0);
  return 0;
}

// Touches just the fields that the kind uses. For "b_spc" that is the facility code group, while
// the device code group keeps the hidden state given by SetDataType.
void CMechOrgFilePage::ShowCodes(int bShow) {
  int nCodes = CodeFields(m_strDataName);
  if (nCodes >= 1) {
    Show(m_stInstCode, bShow);
    Show(m_edInstCode, bShow);
    Show(m_btnInstCode, bShow);
  }
  if (nCodes >= 2) {
    Show(m_stDeviceCode, bShow);
    Show(m_edDeviceCode, bShow);
    Show(m_btnDeviceCode, bShow);
  }
}

void CMechOrgFilePage::ShowView(int bShow) {
  COrgFilePageCommon::ShowView(bShow);
  ShowCodes(bShow);
}

// Binds the code fields to the same record as the framework's fields, as far as the kind has them.
// A null record leaves the present binding in place.
void CMechOrgFilePage::SetFileData(CNodeOb* pNode) {
  if (!pNode) return;
  COrgFilePageCommon::SetFileData(pNode);
  if (CodeFields(m_strDataName) >= 1) m_edInstCode.SetDataToCtrl(pNode);
  if (CodeFields(m_strDataName) >= 2) m_edDeviceCode.SetDataToCtrl(pNode);
}

// Brings the user to the field with the given data path, after selecting the record if one is
// given. Returns 0 when no field matches or the parent is not a sheet; the selection made before
// then remains.
int CMechOrgFilePage::SelectEditCtrl(CString strDataPath, CNodeOb* pNode) {
  if (pNode) SelectItem(pNode);
  // The first match in this order wins. Fields with an empty path are passed over, so an empty
  // strDataPath finds nothing.
  CClrEdit* order[4] = {&m_edVersion, &m_edContent, &m_edInstCode, &m_edDeviceCode};
  CClrEdit* pTarget = nullptr;
  for (CClrEdit* p : order)
    if (!pTarget && p->GetSafeHwnd() && !p->GetDataPath().IsEmpty() && p->GetDataPath() == strDataPath) pTarget = p;
  auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent());
  if (!pTarget || !pSheet) return 0;
  // The page has to be the active one before the focus is set, as a control on a hidden page
  // cannot usefully take it.
  pSheet->SetActivePage(this);
  pTarget->SetFocus();
  return 1;
}

BOOL CMechOrgFilePage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_LIST && hdr->code == LVN_ITEMCHANGED) {
    // While the list is being updated by code, its change messages are swallowed, so the fields do
    // not flicker through records in between.
    if (m_bUpdating) return TRUE;
    // Cleared before the selection is examined. With no file or several selected it stays null,
    // and CodeDialog then does nothing.
    m_pCurFileNode = nullptr;
    int n = SingleSelected();
    auto* p = n >= 0 ? reinterpret_cast<CItemData*>(m_listCtrl.GetItemData(n)) : nullptr;
    if (p) {
      ShowView(1);
      SetFileData(p->m_pNode);
    } else {
      ShowView(0);
    }
    return TRUE;
  }
  return COrgFilePageCommon::OnNotify(wParam, lParam, pResult);
}

// The base handles the message first and moves its own controls; its result is returned unchanged.
// The code controls are then shifted sideways by the same distance, so the two groups stay aligned
// during a splitter drag.
LRESULT CMechOrgFilePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = COrgFilePageCommon::WindowProc(message, wParam, lParam);
  // The framework moves the list, the labels and the two fields; the code
  // fields and their buttons move with the labels.
  if (message == WM_NOTIFY && wParam == IDC_SPLIT && lParam) {
    int nDelta = reinterpret_cast<SPC_NMHDR*>(lParam)->delta;
    for (CWnd* p : {static_cast<CWnd*>(&m_stInstCode), static_cast<CWnd*>(&m_stDeviceCode),
                    static_cast<CWnd*>(&m_edInstCode), static_cast<CWnd*>(&m_edDeviceCode),
                    static_cast<CWnd*>(&m_btnInstCode), static_cast<CWnd*>(&m_btnDeviceCode)})
      if (p->GetSafeHwnd()) CSplitterControl::ChangePos(p, nDelta, 0);
  }
  return r;
}

// Sizes can arrive before the controls exist; ReSizeCtrl then returns without doing anything, and
// OnInitDialog calls it again.
void CMechOrgFilePage::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  ReSizeCtrl();
}

// The list at the left with its full height; right of the splitter the
// labels in one column and the fields after the longest label.
void CMechOrgFilePage::ReSizeCtrl() {
  // The layout reads sizes from the list and the labels, so it is done completely or not at all:
  // one missing window ends it.
  if (!m_listCtrl.GetSafeHwnd() || !m_wndSplitter.GetSafeHwnd() || !GetDlgItem(IDC_SPLIT)) return;
  for (CWnd* p : {static_cast<CWnd*>(&m_stVersion), static_cast<CWnd*>(&m_stContent),
                  static_cast<CWnd*>(&m_stInstCode), static_cast<CWnd*>(&m_stDeviceCode),
                  static_cast<CWnd*>(&m_edVersion), static_cast<CWnd*>(&m_edContent),
                  static_cast<CWnd*>(&m_edInstCode), static_cast<CWnd*>(&m_edDeviceCode),
                  static_cast<CWnd*>(&m_btnInstCode), static_cast<CWnd*>(&m_btnDeviceCode)})
    if (!p->GetSafeHwnd()) return;
  CRect rcClient, rcList, rc;
  GetClientRect(&rcClient);
  // The present width of the list is kept, so a splitter position chosen by the user survives a
  // resize; just the height follows the page.
  m_listCtrl.GetWindowRect(&rcList);
  int W = rcList.Width(), H = rcClient.Height();
  CSize label[4];
  CStatic* labels[4] = {&m_stVersion, &m_stContent, &m_stInstCode, &m_stDeviceCode};
  for (int i = 0; i < 4; ++i) {
    labels[i]->GetClientRect(&rc);
    label[i] = rc.Size();
  }
  CRect rcButton;
  m_btnInstCode.GetWindowRect(&rcButton);
  // The width of the content label sets the column for the four fields. With a list 200 wide and a
  // label 80 wide, the labels start at 214 and the fields at 299.
  int C = label[1].cx;
  int lx = W + 14, ex = W + 14 + C + 5;
  // The label rows follow from the label heights, the fields from fixed steps of 23. With labels
  // 12 high the rows are 23, 46, 69 and 92, each 5 below the top of its field at 18, 41, 64 and
  // 87.
  int yVersion = 23, yContent = label[0].cy + 34;
  int yInst = yContent + label[1].cy + 11, yDevice = yInst + label[2].cy + 11;
  // Takes the rest of the page less a margin of 8: 393 for a page 700 wide with the fields at 299.
  // The floor of 40 keeps the width from turning negative on a narrow page.
  int fw = rcClient.Width() - ex - 8;
  if (fw < 40) fw = 40;
  m_listCtrl.MoveWindow(2, 2, W, H - 4);
  m_stVersion.MoveWindow(lx, yVersion, label[0].cx, label[0].cy);
  m_stContent.MoveWindow(lx, yContent, label[1].cx, label[1].cy);
  m_stInstCode.MoveWindow(lx, yInst, label[2].cx, label[2].cy);
  m_stDeviceCode.MoveWindow(lx, yDevice, label[3].cx, label[3].cy);
  m_edVersion.MoveWindow(ex, 18, fw, 18);
  m_edContent.MoveWindow(ex, 41, fw, 18);
  m_edInstCode.MoveWindow(ex, 64, 150, 18);
  m_edDeviceCode.MoveWindow(ex, 87, 150, 18);
  int bh = rcButton.Height() > 0 ? rcButton.Height() : 20;
  // Centres the button on its field, which is 18 high: a button 20 high starts one above it, at
  // 63.
  m_btnInstCode.MoveWindow(ex + 160, 64 + (18 - bh) / 2, 70, bh);
  m_btnDeviceCode.MoveWindow(ex + 160, 87 + (18 - bh) / 2, 70, bh);
  GetDlgItem(IDC_SPLIT)->MoveWindow(W + 2, 0, 5, H);
  m_wndSplitter.MoveWindow(W + 2, 0, 5, H);
  Invalidate();
}

// Opens the code list for the selected file. The record is taken once at the start, so the text
// shown afterwards comes from the one the dialog was given.
void CMechOrgFilePage::CodeDialog(bool bDevice) {
  CNodeOb* pRecord = m_pCurFileNode;
  if (!pRecord) return;
  CString strName = m_strDataName + (bDevice ? "_devicecode" : "_instcode");
  if (bDevice) {
    CDrawDevicecodeDlg dlg(pRecord, GetCtrlData(), GetExplainData(), strName);
    dlg.DoModal();
    // The field is refilled from the record however the dialog was closed, so it shows what the
    // record now holds.
    m_edDeviceCode.SetWindowText(ChildText(pRecord, "機器コード"));
  } else {
    CDrawInstcodeDlg dlg(pRecord, GetCtrlData(), GetExplainData(), strName);
    dlg.DoModal();
    m_edInstCode.SetWindowText(ChildText(pRecord, "施設コード"));
  }
}

void CMechOrgFilePage::OnInstCodeBtn() { CodeDialog(false); }
void CMechOrgFilePage::OnDeviceCodeBtn() { CodeDialog(true); }

// ---- Sheet and view ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMechOrgFileSheet, COrgFileSheet16Base)

IMPLEMENT_DYNCREATE(CMechOrgFileView, COrgFileView16Base)
BEGIN_MESSAGE_MAP(CMechOrgFileView, COrgFileView16Base)
END_MESSAGE_MAP()

CMechOrgFileView::CMechOrgFileView() { m_pSheet = new CMechOrgFileSheet(this); }

CMechOrgFilePage* CMechOrgFileView::GetMechPage() {
  return DYNAMIC_DOWNCAST(CMechOrgFilePage, COrgFileViewCommon::GetFilePage());
}

void CMechOrgFileView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // A page still to be made takes the read-only switches when it is made;
  // nothing was typed into it to keep in the history lists.
  if (SheetDue()) {
    if (lHint == kHintReadOnlyOn || lHint == kHintReadOnlyOff) KeepReadOnly(lHint == kHintReadOnlyOn ? 1 : 0);
    return;
  }
  CMechOrgFilePage* p = GetMechPage();
  if (!p || !p->GetSafeHwnd()) return;
  // Other hints have no effect, and the base OnUpdate is not called, so a general update of the
  // views does not redraw this one from here.
  switch (lHint) {
    case kHintReadOnlyOn: p->ReadOnlyCon(1); break;
    case kHintReadOnlyOff: p->ReadOnlyCon(0); break;
    case kHintSaveHistory: p->GetHistoryCandidate(); break;
    default: break;
  }
}

namespace mech {
// Null means that the binder gets no view of this class: the name is unknown, its row has no item,
// or the item is 図面情報. The item is checked for null before strcmp reads it.
CRuntimeClass* OrgFileViewClass(const CString& strDataName) {
  const BinderRow* row = FindBinder(strDataName);
  if (!row || !row->item || !std::strcmp(row->item, "図面情報")) return nullptr;
  return RUNTIME_CLASS(CMechOrgFileView);
}
}  // namespace mech
