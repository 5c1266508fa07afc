// The drawing kind selection dialogs and the DRAW.CSV tree.
#include "DrawingKindDlg.h"

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "CsvFile.h"
#include "PathFunc.h"

// ---- CDrawValue ------------------------------------------------------------------

CDrawValue::CDrawValue() = default;

// A node owns its children. Deleting a child runs this destructor again, so deleting the root
// frees the tree, while the CObArray itself releases only its pointers. The list boxes keep node
// pointers as item data, which are valid only as long as m_root is.
CDrawValue::~CDrawValue() {
  if (!m_pChildren) return;
  for (INT_PTR i = 0; i < m_pChildren->GetSize(); ++i) delete static_cast<CDrawValue*>(m_pChildren->GetAt(i));
  delete m_pChildren;
}

// The child array is created with the first child, so a null array means a leaf and counts as size
// 0.
int CDrawValue::GetSize() const { return m_pChildren ? static_cast<int>(m_pChildren->GetSize()) : 0; }

// An index outside 0 to GetSize() - 1 gives null. The range check also covers a leaf, whose size
// of 0 keeps the null array from being touched.
CDrawValue* CDrawValue::GetObjectA(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return nullptr;
  return static_cast<CDrawValue*>(m_pChildren->GetAt(nIndex));
}

// Adds without looking for an equal text; CreateDrawValue asks GetStrObject first to keep siblings
// distinct. The returned pointer still belongs to this node and must not be deleted by the caller.
CDrawValue* CDrawValue::NewObject(CString strText) {
  if (!m_pChildren) m_pChildren = new CObArray;
  auto* p = new CDrawValue;
  p->m_strText = strText;
  m_pChildren->Add(p);
  return p;
}

// Searches the direct children only and returns the first match. Null means no such child, which
// CreateDrawValue takes as the signal to add one.
CDrawValue* CDrawValue::GetStrObject(CString strText) const {
  for (int i = 0; i < GetSize(); ++i) {
    CDrawValue* p = GetObjectA(i);
    // Byte for byte: no case folding, no trimming.
    if (p->m_strText.GetLength() == strText.GetLength() && p->m_strText == strText) return p;
  }
  return nullptr;
}

// ---- CDrawTypeSelDlg ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrawTypeSelDlg, CResizingDialog)
  ON_CBN_SELCHANGE(IDC_COMBO, OnSelchangeCombo)
  ON_LBN_SELCHANGE(IDC_LEFTLIST, OnSelchangeLeftlist)
  ON_LBN_SELCHANGE(IDC_RIGHTLIST, OnSelchangeRightlist)
  ON_LBN_DBLCLK(IDC_RIGHTLIST, OnDblclkRightlist)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrawTypeSelDlg::CDrawTypeSelDlg(CWnd* pParent) : CDrawTypeSelDlg(IDD, pParent, "DrawTypeSelDlg_Placement") {}

// The derived dialog comes in here with its own template and placement name, so the two windows
// restore and save their placement under different names.
CDrawTypeSelDlg::CDrawTypeSelDlg(UINT nIDTemplate, CWnd* pParent, const char* pszPlacement)
    : CResizingDialog(nIDTemplate, pParent), m_pszPlacement(pszPlacement) {}

CDrawTypeSelDlg::~CDrawTypeSelDlg() = default;

// Only the standard's name travels as text through UpdateData. The value edit is bound as a
// control and is read and written directly.
void CDrawTypeSelDlg::DoDataExchange(CDataExchange* pDX) {
  CResizingDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VALUE, m_edtValue);
  DDX_Control(pDX, IDC_RIGHTLIST, m_lstRight);
  DDX_Control(pDX, IDC_LEFTLIST, m_lstLeft);
  DDX_Control(pDX, IDC_COMBO, m_cmbStandard);
  DDX_Text(pDX, IDC_STDNAME, m_strStandardName);
}

void CDrawTypeSelDlg::InitControls() {
  AddResizeCtrl(IDC_STDNAME, kStretchWidth);
  AddResizeCtrl(IDC_LEFTLIST, kStretchHeight);
  // The lists get no width flag because ResizeList divides the width between them. Moving the
  // right list still matters: ResizeList keeps its right edge and replaces only the left one.
  AddResizeCtrl(IDC_RIGHTLIST, kMoveRight | kStretchHeight);
  AddResizeCtrl(IDC_LABEL_KIND, kMoveDown);
  AddResizeCtrl(IDC_VALUE, kMoveDown);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
}

BOOL CDrawTypeSelDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  InitControls();
  // OnCancel ends the dialog but this function still returns to its caller, so a derived
  // OnInitDialog goes on running. It has to test m_bLoaded, which is set only after a successful
  // load.
  if (!LoadCSVFile()) {
    AfxMessageBox("図面種類の読み込みに失敗しました。");
    OnCancel();
    return TRUE;
  }
  m_bLoaded = 1;
  SetCombo();
  CString strDefault = GetDefaultDrawingKind();
  int nSel = strDefault.IsEmpty() ? CB_ERR : m_cmbStandard.FindStringExact(-1, strDefault);
  // FindStringExact ignores case; the preselection wants the exact text.
  if (nSel != CB_ERR) {
    CString strItem;
    m_cmbStandard.GetLBText(nSel, strItem);
    // A hit that differs only in case is dropped, and the first entry is taken below instead.
    if (strItem != strDefault) nSel = CB_ERR;
  }
  if (nSel == CB_ERR && m_cmbStandard.GetCount() > 0) nSel = 0;
  if (nSel != CB_ERR) m_cmbStandard.SetCurSel(nSel);
  // SetCurSel sends no CBN_SELCHANGE, so the handler is called by hand to fill the left list and
  // the standard's name for the initial selection.
  OnSelchangeCombo();
  RestoreWindow();
  return TRUE;
}

// Turns each CSV record into one path below m_root. Returns 0 only when the file cannot be opened;
// a field that cannot be read ends its record, and the fields before it are still used.
int CDrawTypeSelDlg::LoadCSVFile() {
  CString strPath = GetHomeDir() + "DRAW.CSV";
  CCsvFile file;
  if (!file.Open(strPath, CFile::modeRead | CFile::typeText)) return 0;
  while (file.ReadCSV()) {
    CStringArray fields;
    CString strField;
    for (int i = 0, n = file.GetSize(); i < n && file.GetDataStr(strField, i); ++i) fields.Add(strField);
    CreateDrawValue(&fields, &m_root);
  }
  file.Close();
  return 1;
}

// Walks down from pNode one level per field, reusing a child of the same text and creating it
// otherwise. The records A,B,C,X1 and A,B,D,X2 share the nodes A and B; C and D then hold one leaf
// each. A repeated record adds nothing. pFields is used up from the front and is empty afterwards.
void CDrawTypeSelDlg::CreateDrawValue(CStringArray* pFields, CDrawValue* pNode) {
  while (pFields->GetSize() > 0) {
    CString strText = pFields->GetAt(0);
    CDrawValue* pChild = pNode->GetStrObject(strText);
    if (!pChild) pChild = pNode->NewObject(strText);
    pFields->RemoveAt(0);
    pNode = pChild;
  }
}

void CDrawTypeSelDlg::SetCombo() {
  // A construction whose standard names its applied standard is offered that
  // one alone: the kinds of another edition would make file names its
  // standard does not know.
  CString strOwn = GetDefaultDrawingKind();
  // The own standard counts only if DRAW.CSV has it at the top level, in exactly the same text.
  // Without a configured name or a match, the loop below offers all standards.
  for (int i = 0; !strOwn.IsEmpty() && i < m_root.GetSize(); ++i)
    if (m_root.GetObjectA(i)->m_strText == strOwn) {
      m_cmbStandard.AddString(strOwn);
      return;
    }
  for (int i = 0; i < m_root.GetSize(); ++i) m_cmbStandard.AddString(m_root.GetObjectA(i)->m_strText);
}

namespace {
// Reads from the open document's drawing_kind.cfg, or from the one under the home directory when
// there is no document. An empty key or a missing entry yields an empty string, and a value longer
// than 511 bytes is cut to fit the buffer.
CString ReadCfg(const char* pszSection, const CString& strKey) {
  CBaseDoc* pDoc = attrpage::Doc();
  CString strPath = pDoc ? pDoc->GetConfigPathName("drawing_kind.cfg") : GetHomeDir() + "MastSet\\drawing_kind.cfg";
  char szValue[512] = "";
  if (!strKey.IsEmpty()) ::GetPrivateProfileString(pszSection, strKey, "", szValue, sizeof szValue, strPath);
  return CString(szValue);
}
}  // namespace

// Translates the criterion into a standard's name as used at the top level of the tree. SetCombo
// and OnInitDialog treat an empty result as no preference.
CString CDrawTypeSelDlg::GetDefaultDrawingKind() { return ReadCfg("Setting", attrpage::Criterion()); }

CString CDrawTypeSelDlg::GetCadStandard(CString strStandard) { return ReadCfg("Standards", strStandard); }

int CDrawTypeSelDlg::RestoreWindow() { return attrpage::RestorePlacement(this, m_pszPlacement) == 3 ? 3 : 1; }

void CDrawTypeSelDlg::SaveWindow() { attrpage::SavePlacement(this, m_pszPlacement); }

// Rebuilds the left list from the chosen standard. The right list is emptied too, since its
// entries belong to a design of the previous standard.
void CDrawTypeSelDlg::OnSelchangeCombo() {
  int nSel = m_cmbStandard.GetCurSel();
  if (nSel == CB_ERR) {
    m_strStandardName.Empty();
  } else {
    CString strText;
    m_cmbStandard.GetLBText(nSel, strText);
    CDrawValue* pStandard = m_root.GetStrObject(strText);
    m_lstLeft.ResetContent();
    m_lstRight.ResetContent();
    for (int i = 0; pStandard && i < pStandard->GetSize(); ++i) {
      CDrawValue* p = pStandard->GetObjectA(i);
      // AddString returns the position the item really got, which in a sorted list box need not be
      // i. The node pointer has to be attached at that position.
      int n = m_lstLeft.AddString(p->m_strText);
      m_lstLeft.SetItemDataPtr(n, p);
    }
    m_strStandardName = GetCadStandard(strText);
  }
  // Carries m_strStandardName to the dialog through DDX_Text, so it must be set before this call.
  UpdateData(FALSE);
}

void CDrawTypeSelDlg::OnSelchangeLeftlist() {
  m_lstRight.ResetContent();
  int nSel = m_lstLeft.GetCurSel();
  if (nSel == LB_ERR) return;
  // The pointer stored by OnSelchangeCombo leads straight to the node; no search by text is
  // needed.
  auto* pDesign = static_cast<CDrawValue*>(m_lstLeft.GetItemDataPtr(nSel));
  for (int i = 0; pDesign && i < pDesign->GetSize(); ++i) {
    CDrawValue* p = pDesign->GetObjectA(i);
    int n = m_lstRight.AddString(p->m_strText);
    m_lstRight.SetItemDataPtr(n, p);
  }
}

// A name selects a kind only if it has exactly one child, whose text is the value. For a record
// A,B,C,X1, choosing C yields the node X1. A name with no child or with several yields null, and
// the callers then leave the value as it is.
CDrawValue* CDrawTypeSelDlg::SelectedKind() {
  int nSel = m_lstRight.GetCurSel();
  if (nSel == LB_ERR) return nullptr;
  auto* pName = static_cast<CDrawValue*>(m_lstRight.GetItemDataPtr(nSel));
  return pName && pName->GetSize() == 1 ? pName->GetObjectA(0) : nullptr;
}

void CDrawTypeSelDlg::OnSelchangeRightlist() {
  if (CDrawValue* p = SelectedKind()) m_edtValue.SetWindowText(p->m_strText);
}

// Stores the result itself and ends the dialog without passing through OnOK. A name without a
// single kind leaves the dialog open.
void CDrawTypeSelDlg::OnDblclkRightlist() {
  CDrawValue* p = SelectedKind();
  if (!p) return;
  m_edtValue.SetWindowText(p->m_strText);
  m_strDrawValue = p->m_strText;
  EndDialog(IDOK);
}

// Takes the edit's text as it stands, even when empty. The derived dialog has its own OnOK, which
// refuses an empty value.
void CDrawTypeSelDlg::OnOK() {
  m_edtValue.GetWindowText(m_strDrawValue);
  EndDialog(IDOK);
}

void CDrawTypeSelDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  ResizeList();
}

void CDrawTypeSelDlg::ResizeList() {
  CWnd* pLeft = GetDlgItem(IDC_LEFTLIST);
  CWnd* pRight = GetDlgItem(IDC_RIGHTLIST);
  CWnd* pLabel = GetDlgItem(IDC_LABEL_NAME);
  // WM_SIZE can arrive while the dialog is being created, before its controls exist.
  if (!pLeft || !pRight) return;
  CRect rcClient, rcLeft, rcRight;
  GetClientRect(&rcClient);
  pLeft->GetWindowRect(&rcLeft);
  ScreenToClient(&rcLeft);
  pRight->GetWindowRect(&rcRight);
  ScreenToClient(&rcRight);
  const int W = rcClient.Width(), L = rcLeft.left;
  // Half the left margin is kept free on each side of the centre. With a client width of 400 and a
  // margin of 10, the left list ends at 195 and the right one starts at 205, so the gap equals the
  // margin.
  rcLeft.right = W / 2 - L / 2;
  pLeft->MoveWindow(&rcLeft);
  rcRight.left = W / 2 + L / 2;
  pRight->MoveWindow(&rcRight);
  if (pLabel) {
    CRect rcLabel;
    pLabel->GetWindowRect(&rcLabel);
    ScreenToClient(&rcLabel);
    rcLabel.left = rcRight.left;
    rcLabel.right = rcRight.right;
    pLabel->MoveWindow(&rcLabel);
  }
}

// The placement is saved first, while the window and its position are still there.
void CDrawTypeSelDlg::OnDestroy() {
  SaveWindow();
  CResizingDialog::OnDestroy();
}

// ---- CDrawTypeSelect16Dlg -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrawTypeSelect16Dlg, CDrawTypeSelDlg)
  ON_BN_CLICKED(IDC_LIST_RADIO, OnListRadio)
  ON_BN_CLICKED(IDC_OTHER_RADIO, OnOtherRadio)
  ON_NOTIFY(CLRN_CHANGE, IDC_TYPE, OnUpdateDrawType)
END_MESSAGE_MAP()

CDrawTypeSelect16Dlg::CDrawTypeSelect16Dlg(CWnd* pParent)
    : CDrawTypeSelDlg(IDD, pParent, "DrawTypeSel16Dlg_Placement") {}

CDrawTypeSelect16Dlg::~CDrawTypeSelect16Dlg() = default;

void CDrawTypeSelect16Dlg::DoDataExchange(CDataExchange* pDX) {
  CDrawTypeSelDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TYPE, m_edtType);
  DDX_Control(pDX, IDC_CONT, m_edtCont);
}

// The base version is not called, so the shared controls are listed again here. A control added to
// the base list needs its own entry in this one.
void CDrawTypeSelect16Dlg::InitControls() {
  AddResizeCtrl(IDC_STDNAME, kStretchWidth);
  AddResizeCtrl(IDC_LEFTLIST, kStretchHeight);
  AddResizeCtrl(IDC_RIGHTLIST, kMoveRight | kStretchHeight);
  AddResizeCtrl(IDC_NOTE, kMoveDown | kStretchWidth);
  AddResizeCtrl(IDC_LABEL_KIND, kMoveDown);
  AddResizeCtrl(IDC_VALUE, kMoveDown);
  AddResizeCtrl(IDC_OTHER_RADIO, kMoveDown);
  AddResizeCtrl(IDC_LABEL_TYPE, kMoveDown);
  AddResizeCtrl(IDC_TYPE, kMoveDown);
  AddResizeCtrl(IDC_LABEL_CONT, kMoveDown);
  AddResizeCtrl(IDC_CONT, kMoveDown | kStretchWidth);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
}

CNodeOb* CDrawTypeSelect16Dlg::GetCtrlDataNode() { return attrpage::EtcCtrlData(); }
CNodeOb* CDrawTypeSelect16Dlg::GetExplainNode() { return attrpage::EtcExplainData(); }

BOOL CDrawTypeSelect16Dlg::OnInitDialog() {
  CDrawTypeSelDlg::OnInitDialog();
  // The list could not be read: the dialog is already ending.
  if (!m_bLoaded) return TRUE;
  CheckDlgButton(IDC_LIST_RADIO, BST_CHECKED);
  ListEnable(1);
  m_edtType.SetCtrlName("drawing_type");
  m_edtCont.SetCtrlName("drawing_content");
  CNodeOb* pCtrl = GetCtrlDataNode();
  CNodeOb* pExplain = GetExplainNode();
  m_edtType.SetCtrlInfo(pCtrl);
  m_edtCont.SetCtrlInfo(pCtrl);
  m_edtType.SetExplainData(pExplain);
  m_edtCont.SetExplainData(pExplain);
  // Two characters, the length CanCreateDrawFile on the page demands of a drawing type.
  m_edtType.LimitText(2);
  // Only a complete pair opens the dialog in free entry. If either text is missing, the list mode
  // set above stays.
  if (!m_strPresetValue.IsEmpty() && !m_strPresetCont.IsEmpty()) {
    ListEnable(0);
    CheckDlgButton(IDC_OTHER_RADIO, BST_CHECKED);
    CheckDlgButton(IDC_LIST_RADIO, BST_UNCHECKED);
    m_edtType.SetWindowText(m_strPresetValue);
    m_edtCont.SetWindowText(m_strPresetCont);
  }
  return TRUE;
}

// The list controls and the two free entry edits are enabled in opposition, so input is possible
// in one group at a time.
void CDrawTypeSelect16Dlg::ListEnable(int bOn) {
  attrpage::EnableCtrls(this, {IDC_COMBO, IDC_LEFTLIST, IDC_RIGHTLIST, IDC_VALUE}, bOn != 0);
  attrpage::EnableCtrls(this, {IDC_TYPE, IDC_CONT}, bOn == 0);
}

void CDrawTypeSelect16Dlg::OnListRadio() { ListEnable(1); }
void CDrawTypeSelect16Dlg::OnOtherRadio() { ListEnable(0); }

void CDrawTypeSelect16Dlg::OnUpdateDrawType(NMHDR*, LRESULT* pResult) {
  CString strText;
  m_edtType.GetWindowText(strText);
  CString strUpper = strText;
  strUpper.MakeUpper();
  // Written back only when something changed. Should the write raise the notification again, the
  // second pass finds equal texts and stops there. The caret is then put at the end, because
  // replacing the text loses its position.
  if (strUpper != strText) m_edtType.SetWindowText(strUpper);
  int nLen = strUpper.GetLength();
  m_edtType.SendMessage(EM_SETSEL, nLen, nLen);
  m_edtType.SendMessage(EM_SCROLLCARET);
  if (pResult) *pResult = 0;
}

void CDrawTypeSelect16Dlg::OnDblclkRightlist() {
  CDrawValue* p = SelectedKind();
  if (!p) return;
  m_edtValue.SetWindowText(p->m_strText);
  m_strDrawValue = p->m_strText;
  // An empty content marks a choice from the list; OnDrawtypeBtn on the page relies on it to tell
  // the two modes apart.
  m_strDrawCont.Empty();
  EndDialog(IDOK);
}

void CDrawTypeSelect16Dlg::OnOK() {
  CWnd* pListRadio = GetDlgItem(IDC_LIST_RADIO);
  // A template without the list radio button is treated as list mode.
  if (!pListRadio || IsDlgButtonChecked(IDC_LIST_RADIO)) {
    CString strValue;
    m_edtValue.GetWindowText(strValue);
    if (strValue.IsEmpty()) {
      AfxMessageBox("図面種類が選択されていません。");
      return;
    }
    m_strDrawValue = strValue;
    m_strDrawCont.Empty();
    EndDialog(IDOK);
    return;
  }
  CString strType, strCont;
  m_edtType.GetWindowText(strType);
  m_edtCont.GetWindowText(strCont);
  // Free entry needs both texts. Each message returns without ending the dialog, so the entered
  // part is kept for correction.
  if (strType.IsEmpty()) {
    AfxMessageBox("図面種類(略語)が入力されていません。");
    return;
  }
  if (strCont.IsEmpty()) {
    AfxMessageBox("図面種類(概要)が入力されていません。");
    return;
  }
  m_strDrawValue = strType;
  m_strDrawCont = strCont;
  EndDialog(IDOK);
}
