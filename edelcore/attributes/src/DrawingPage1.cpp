// The drawing name and output file name page.
#include "DrawingPage1.h"

#include <cstdlib>

#include "DrawingKindDlg.h"
#include "NodeOb.h"
#include "WorkTypeDlg.h"

namespace {
// Names in the data tree, which have to match it exactly. The four Att names are attributes of the
// file name node, the two added-kind texts are children of kAddKindNode, and the two work type
// names are children of the drawing's own node.
const char kFileNameNode[] = "図面ファイル名";
const char kLifeCycleAtt[] = "ライフサイクル";
const char kSortNumAtt[] = "整理番号";
const char kDrawTypeAtt[] = "図面種類";
const char kHistoryAtt[] = "改定履歴";
const char kAddKindNode[] = "追加図面種類";
const char kAddKindValue[] = "追加図面種類-略語";
const char kAddKindCont[] = "追加図面種類-概要";
const char kConKindNum[] = "対象工種-数値";
const char kConKindText[] = "対象工種-概要";

CString Att(const CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}

// A null node reads as empty text. OnDrawtypeBtn depends on this when the drawing has no
// added-kind node.
CString ChildText(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetChildText(CString(pszName), &s);
  return s;
}

// The selected item's text of a combo box; empty without a selection.
CString SelText(CComboBox& box) {
  CString s;
  int n = box.GetCurSel();
  if (n != CB_ERR) box.GetLBText(n, s);
  return s;
}

// The extension of a path with its dot, upper case; empty without one.
CString UpperExtension(const CString& strPath) {
  int nDot = strPath.ReverseFind('.');
  int nSep = strPath.ReverseFind('\\');
  if (strPath.ReverseFind('/') > nSep) nSep = strPath.ReverseFind('/');
  // A dot before the last separator belongs to a folder. For C:\a.b\plan the dot is at 4 and the
  // separator at 6, so the result is empty, while plan.dwg gives .DWG.
  if (nDot < 0 || nDot < nSep) return CString();
  CString s = strPath.Mid(nDot);
  s.MakeUpper();
  return s;
}
}  // namespace

// Dynamic without creation: the constructor needs a template and the m_b16 flag, so only the two
// derived pages can be created from their class.
IMPLEMENT_DYNAMIC(CDrawingNamePage, CPropertyPage)

BEGIN_MESSAGE_MAP(CDrawingNamePage, CPropertyPage)
  ON_BN_CLICKED(IDC_DRAWTYPE_BTN, OnDrawtypeBtn)
  ON_BN_CLICKED(IDC_LAST, OnLastbtn)
  ON_BN_CLICKED(IDC_CONKIND_BTN, OnConKindBtn)
  ON_NOTIFY(CLRN_CHANGE, IDC_DRAWTYPE, OnUpdateDrawType)
  ON_NOTIFY(CLRN_CHANGE, IDC_NUM, OnUpdateDrawType)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_LIFECYCLE, OnUpdateLifeCycle)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_SORTNUM, OnUpdateSortNum)
  ON_NOTIFY(CLRN_SELCHANGE, IDC_HISTORY, OnUpdateHistory)
  ON_NOTIFY(CLRN_CHANGE, IDC_NAME, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_DRAWER, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_SOFT, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_SCALE, OnChangedCtrls)
  ON_NOTIFY(CLRN_CHANGE, IDC_FILENAME, OnChangedCtrls)
END_MESSAGE_MAP()

CDrawingNamePage::CDrawingNamePage(UINT nIDTemplate, bool b16) : CPropertyPage(nIDTemplate), m_b16(b16) {}
CDrawingNamePage::~CDrawingNamePage() = default;

void CDrawingNamePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NUMBER_RO, m_edtNumberRO);
  DDX_Control(pDX, IDC_LAST, m_btnLast);
  DDX_Control(pDX, IDC_DRAWTYPE_BTN, m_btnDrawType);
  // The work type controls are bound only for the page built with m_b16, since DDX_Control fails
  // on a control the template does not contain.
  if (m_b16) DDX_Control(pDX, IDC_CONKIND_BTN, m_btnConKind);
  DDX_Control(pDX, IDC_SORTNUM, m_cmbSortNum);
  DDX_Control(pDX, IDC_LIFECYCLE, m_cmbLifeCycle);
  DDX_Control(pDX, IDC_HISTORY, m_cmbHistory);
  DDX_Control(pDX, IDC_DRAWTYPE, m_edtDrawType);
  DDX_Control(pDX, IDC_SOFT, m_edtSoft);
  DDX_Control(pDX, IDC_SCALE, m_edtScale);
  DDX_Control(pDX, IDC_NUM, m_edtNum);
  DDX_Control(pDX, IDC_NAME, m_edtName);
  DDX_Control(pDX, IDC_FILENAME, m_edtFileName);
  DDX_Control(pDX, IDC_DRAWER, m_edtDrawer);
  if (m_b16) {
    DDX_Control(pDX, IDC_CONKINDNUM, m_edtConKindNum);
    DDX_Control(pDX, IDC_CONKIND, m_edtConKind);
  }
}

// Fills pOut and returns the number of entries. The callers provide room for 12, the larger of the
// two counts, so a new entry means enlarging their arrays as well.
int CDrawingNamePage::Table(attrpage::CtrlEntry* pOut) {
  using namespace attrpage;
  // DTD 02 keeps history and candidates of the file name edit as well; DTD
  // 03 gives the work type edits their explanations instead.
  const unsigned fileLists = m_b16 ? kExplain : kExplain | kLists;
  const CtrlEntry entries[] = {
      {&m_edtName, "draw_name", kExplain | kLists, true},
      {&m_edtSoft, "draw_soft", kExplain | kLists, true},
      {&m_edtDrawer, "draw_drawer", kExplain | kLists, true},
      {&m_edtScale, "draw_scale", kExplain | kLists, true},
      {&m_edtNum, "draw_num", kExplain | kLists, true},
      {&m_edtFileName, "draw_filename", fileLists, true},
      {&m_cmbSortNum, "draw_sortnum", 0, false},
      {&m_cmbLifeCycle, "draw_lifecycle", 0, false},
      {&m_cmbHistory, "draw_history", 0, false},
      {&m_edtDrawType, "draw_type", 0, false},
      {&m_edtConKindNum, "draw_conkindnum", kExplain, false},
      {&m_edtConKind, "draw_conkind", kExplain, false},
  };
  // The two work type edits must stay last in the table, because the other page simply stops after
  // the first 10 entries.
  int n = m_b16 ? 12 : 10;
  for (int i = 0; i < n; ++i) pOut[i] = entries[i];
  return n;
}

attrpage::Trees CDrawingNamePage::SheetTrees() const { return attrpage::SheetTrees(m_pParentSheet); }

BOOL CDrawingNamePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Has to be set before SheetTrees is called below, which works from m_pParentSheet.
  m_pParentSheet = GetParent();
  attrpage::CtrlEntry table[12];
  int n = Table(table);
  attrpage::StartControls(table, n, SheetTrees());
  // The limits match the parts of the file name: two characters of drawing type and three digits
  // of number.
  m_edtDrawType.SendMessage(EM_LIMITTEXT, 2);
  m_edtNum.SendMessage(EM_LIMITTEXT, 3);
  // The read-only number starts hidden; ReadOnlyCon shows it in place of the input controls.
  if (attrpage::AllExist(this, {IDC_LABEL_NUMBER_RO, IDC_NUMBER_RO}))
    attrpage::ShowCtrls(this, {IDC_LABEL_NUMBER_RO, IDC_NUMBER_RO}, false);
  return TRUE;
}

BOOL CDrawingNamePage::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CDrawingNamePage::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

// ---- The four calls of the sheet -------------------------------------------------------

int CDrawingNamePage::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  // While this is null, the Get methods return without writing. Notifications raised by binding
  // and erasing the controls therefore cannot put blank parts into the previous drawing or the new
  // one.
  m_pFileNameNode = nullptr;
  m_pData = pData;
  // Holds back UpdateDrawFileName while the controls are being filled. Otherwise a half-filled set
  // of parts would clear the file name and pass that on to the data.
  m_bSettingData = 1;
  attrpage::CtrlEntry table[12];
  attrpage::BindControls(table, Table(table), pData);
  // Selections of the previous drawing must go even if the new one has no file name node, in which
  // case the Set methods below are skipped.
  EraseDrawFileCtrl();
  m_pFileNameNode = pData->GetChild(kFileNameNode);
  if (m_pFileNameNode) {
    SetLifeCycle();
    SetSortNum();
    SetDrawType();
    SetHistory();
  }
  if (m_b16) {
    m_edtConKindNum.SetWindowText(ChildText(pData, kConKindNum));
    m_edtConKind.SetWindowText(ChildText(pData, kConKindText));
  }
  m_bSettingData = 0;
  return 0;
}

int CDrawingNamePage::SelectEditCtrl(CString strDataPath, int nDataNo) {
  attrpage::CtrlEntry table[12];
  return attrpage::SelectByPath(this, m_pParentSheet, table, Table(table), strDataPath, nDataNo);
}

// Switches between two views of the page. For input, the file name parts and their buttons are
// shown; in read-only mode they are hidden and a separate edit shows the drawing number, copied
// from m_edtNum at this moment.
void CDrawingNamePage::ReadOnlyCon(int bReadOnly) {
  for (CClrEdit* p : {&m_edtSoft, &m_edtScale, &m_edtNum, &m_edtName, &m_edtDrawer}) p->SetReadOnlyCtrl(bReadOnly);
  if (m_b16) attrpage::EnableCtrls(this, {IDC_LAST, IDC_DRAWTYPE_BTN, IDC_CONKIND_BTN}, !bReadOnly);
  else attrpage::EnableCtrls(this, {IDC_LAST, IDC_DRAWTYPE_BTN}, !bReadOnly);
  if (::IsWindow(m_edtNumberRO.GetSafeHwnd())) {
    CString strNum;
    if (::IsWindow(m_edtNum.GetSafeHwnd())) m_edtNum.GetWindowText(strNum);
    m_edtNumberRO.SetWindowText(strNum);
    m_edtNumberRO.SendMessage(EM_SETREADONLY, bReadOnly ? TRUE : FALSE);
  }
  if (attrpage::AllExist(this, {IDC_LABEL_NUMBER_RO, IDC_NUMBER_RO}))
    attrpage::ShowCtrls(this, {IDC_LABEL_NUMBER_RO, IDC_NUMBER_RO}, bReadOnly != 0);
  const bool bShowInput = bReadOnly == 0;
  if (m_b16) {
    std::initializer_list<int> ids = {IDC_LIFECYCLE, IDC_SORTNUM, IDC_DRAWTYPE, IDC_DRAWTYPE_BTN, IDC_NUM, IDC_HISTORY, IDC_LAST, IDC_GROUP,
                IDC_LABEL_LIFECYCLE, IDC_LABEL_SORTNUM, IDC_LABEL_DRAWTYPE, IDC_LABEL_NUM, IDC_LABEL_HISTORY,
                IDC_CONKIND_BTN};
    // The group is switched as a whole. If a single control is missing from the template, none of
    // them is shown or hidden.
    if (attrpage::AllExist(this, ids)) attrpage::ShowCtrls(this, ids, bShowInput);
  } else {
    std::initializer_list<int> ids = {IDC_LIFECYCLE, IDC_SORTNUM, IDC_DRAWTYPE, IDC_DRAWTYPE_BTN, IDC_NUM, IDC_HISTORY, IDC_LAST, IDC_GROUP,
                IDC_LABEL_LIFECYCLE, IDC_LABEL_SORTNUM, IDC_LABEL_DRAWTYPE, IDC_LABEL_NUM, IDC_LABEL_HISTORY};
    if (attrpage::AllExist(this, ids)) attrpage::ShowCtrls(this, ids, bShowInput);
  }
}

void CDrawingNamePage::SaveHistoryCandidate() {
  attrpage::CtrlEntry table[12];
  attrpage::SaveLists(table, Table(table), SheetTrees());
}

// ---- File name parts between the node and the controls ----------------------------------

namespace {
// The combo box's prefix search (not case sensitive); no selection for an
// empty value or one that no item begins with.
void SelectPrefix(CComboBox& box, const CString& strValue) {
  // Finding by prefix lets a stored first letter select the full item, so a stored "D" picks the
  // first item that begins with D or d. An empty value is handled apart and clears the selection.
  box.SetCurSel(strValue.IsEmpty() ? -1 : box.FindString(-1, strValue));
}
}  // namespace

void CDrawingNamePage::SetLifeCycle() { SelectPrefix(m_cmbLifeCycle, Att(m_pFileNameNode, kLifeCycleAtt)); }
void CDrawingNamePage::SetSortNum() { SelectPrefix(m_cmbSortNum, Att(m_pFileNameNode, kSortNumAtt)); }
void CDrawingNamePage::SetHistory() { SelectPrefix(m_cmbHistory, Att(m_pFileNameNode, kHistoryAtt)); }
void CDrawingNamePage::SetDrawType() { m_edtDrawType.SetWindowText(Att(m_pFileNameNode, kDrawTypeAtt)); }

// The old attribute is removed first, so without a selection it stays absent.
void CDrawingNamePage::GetLifeCycle() {
  if (!m_pFileNameNode) return;
  m_pFileNameNode->DelAtt(kLifeCycleAtt, 1);
  CString s = SelText(m_cmbLifeCycle);
  // Only the first character is stored, the same one that goes into the file name; SelectPrefix
  // finds the item again from it.
  if (m_cmbLifeCycle.GetCurSel() != CB_ERR) m_pFileNameNode->AddAtt(kLifeCycleAtt, s.Left(1));
}

// Unlike the life cycle, the item's whole text is stored, although the file name takes only its
// first character. GetHistory does the same.
void CDrawingNamePage::GetSortNum() {
  if (!m_pFileNameNode) return;
  m_pFileNameNode->DelAtt(kSortNumAtt, 1);
  if (m_cmbSortNum.GetCurSel() != CB_ERR) m_pFileNameNode->AddAtt(kSortNumAtt, SelText(m_cmbSortNum));
}

void CDrawingNamePage::GetHistory() {
  if (!m_pFileNameNode) return;
  m_pFileNameNode->DelAtt(kHistoryAtt, 1);
  if (m_cmbHistory.GetCurSel() != CB_ERR) m_pFileNameNode->AddAtt(kHistoryAtt, SelText(m_cmbHistory));
}

void CDrawingNamePage::GetDrawType() {
  if (!m_pFileNameNode) return;
  m_pFileNameNode->DelAtt(kDrawTypeAtt, 1);
  CString s;
  m_edtDrawType.GetWindowText(s);
  // The type is stored even when empty, whereas the combo boxes leave their attribute out when
  // nothing is selected.
  m_pFileNameNode->AddAtt(kDrawTypeAtt, s);
}

// Clears the controls only; the node's attributes are not touched here.
void CDrawingNamePage::EraseDrawFileCtrl() {
  m_cmbLifeCycle.SetCurSel(-1);
  m_cmbSortNum.SetCurSel(-1);
  m_cmbHistory.SetCurSel(-1);
  m_edtDrawType.SetWindowText("");
}

// Tells whether all five parts are there: three selections, a type of exactly two characters and a
// number that is not empty. Whether the number consists of digits is not checked.
int CDrawingNamePage::CanCreateDrawFile() {
  CString strType, strNum;
  m_edtDrawType.GetWindowText(strType);
  m_edtNum.GetWindowText(strNum);
  return m_cmbLifeCycle.GetCurSel() != CB_ERR && m_cmbSortNum.GetCurSel() != CB_ERR && strType.GetLength() == 2 &&
                 !strNum.IsEmpty() && m_cmbHistory.GetCurSel() != CB_ERR
             ? 1
             : 0;
}

// Joins the parts into the file name and stores them in the node. Life cycle "D", sort number "0",
// type "PL", number "5" and history "Z" give D0PL005Z; a file_path ending in .dwg adds .DWG.
int CDrawingNamePage::CreateDrawFileFromCtrl() {
  if (m_cmbLifeCycle.GetCurSel() == CB_ERR || m_cmbSortNum.GetCurSel() == CB_ERR ||
      m_cmbHistory.GetCurSel() == CB_ERR)
    return 0;
  CString strType, strNum, strDigits;
  m_edtDrawType.GetWindowText(strType);
  m_edtNum.GetWindowText(strNum);
  // Pads to three digits, so "5" becomes 005. Text that does not start with a number converts to 0
  // and gives 000.
  strDigits.Format("%03d", std::atoi(strNum));
  CString strName = SelText(m_cmbLifeCycle).Left(1) + SelText(m_cmbSortNum).Left(1) + strType + strDigits.Left(3) +
                    SelText(m_cmbHistory).Left(1);
  // Without a drawing nothing is written, yet the result is still 1, which reports only that the
  // selections were present.
  if (m_pData) {
    CString strFile;
    strFile.Format("%s%s", static_cast<LPCTSTR>(strName),
                   static_cast<LPCTSTR>(UpperExtension(ChildText(m_pData, "file_path"))));
    m_edtFileName.SetWindowText(strFile);
    GetLifeCycle();
    GetSortNum();
    GetDrawType();
    GetHistory();
  }
  return 1;
}

// Rebuilds the file name from the parts after each change of one of them. As soon as a part is
// missing the name is emptied, so a text put there in another way does not survive the next
// change.
void CDrawingNamePage::UpdateDrawFileName() {
  if (m_bSettingData) return;
  if (CanCreateDrawFile()) CreateDrawFileFromCtrl();
  else m_edtFileName.SetWindowText("");
  // Needed after both branches, so that the data follows a cleared name as well as a new one. The
  // shown list is refreshed after that to pick up the result.
  m_edtFileName.SetCtrlToData();
  attrpage::RefreshShownList();
}

// ---- Handlers -----------------------------------------------------------------------------

void CDrawingNamePage::OnUpdateDrawType(NMHDR*, LRESULT* pResult) {
  // Serves the type edit and the number edit alike, as both contribute to the file name.
  CString strText;
  m_edtDrawType.GetWindowText(strText);
  CString strUpper = strText;
  strUpper.MakeUpper();
  // The comparison keeps a repeated notification from rewriting the text endlessly: on the second
  // pass it is already upper case.
  if (strUpper != strText) m_edtDrawType.SetWindowText(strUpper);
  UpdateDrawFileName();
  int nLen = strUpper.GetLength();
  m_edtDrawType.SendMessage(EM_SETSEL, nLen, nLen);
  m_edtDrawType.SendMessage(EM_SCROLLCARET);
  // CreateDrawFileFromCtrl stores the type only when the name is complete. This call keeps the
  // attribute current for an incomplete one too.
  GetDrawType();
  if (pResult) *pResult = 0;
}

void CDrawingNamePage::OnUpdateLifeCycle(NMHDR*, LRESULT* pResult) {
  UpdateDrawFileName();
  // Repeated here because UpdateDrawFileName stores the parts only for a complete name. The sort
  // number and history handlers follow the same pattern.
  GetLifeCycle();
  if (pResult) *pResult = 0;
}

void CDrawingNamePage::OnUpdateSortNum(NMHDR*, LRESULT* pResult) {
  UpdateDrawFileName();
  GetSortNum();
  if (pResult) *pResult = 0;
}

void CDrawingNamePage::OnUpdateHistory(NMHDR*, LRESULT* pResult) {
  UpdateDrawFileName();
  GetHistory();
  if (pResult) *pResult = 0;
}

// The controls routed here are not parts of the generated name, so only the shown list needs
// refreshing.
void CDrawingNamePage::OnChangedCtrls(NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  if (pResult) *pResult = 0;
}

void CDrawingNamePage::OnLastbtn() {
  if (::IsWindow(m_cmbHistory.GetSafeHwnd())) {
    int n = m_cmbHistory.FindStringExact(-1, "Z");
    // The exact search ignores case; the revision is the upper-case "Z".
    if (n != CB_ERR) {
      CString s;
      m_cmbHistory.GetLBText(n, s);
      if (s == "Z") m_cmbHistory.SetCurSel(n);
    }
  }
  // SetCurSel raises no selection notification, so the name is rebuilt explicitly. Without a "Z"
  // item the present selection stays and the name is built from that.
  UpdateDrawFileName();
}

// Under a civil standard the m_b16 page opens the dialog with free entry; otherwise the plain list
// dialog is used. Both ways then set the type edit, rebuild the file name and store the type, and
// differ in what they do with the added-kind node.
void CDrawingNamePage::OnDrawtypeBtn() {
  CString strCode = m_b16 ? attrpage::Criterion() : CString();
  if (m_b16 && attrpage::IsCivilStandard(strCode)) {
    CNodeOb* pAdd = m_pData ? m_pData->GetChild(kAddKindNode) : nullptr;
    CDrawTypeSelect16Dlg dlg;
    // Presets come from the last free entry. The dialog starts in free entry only if both are
    // filled, so a drawing that used the list opens with the list.
    dlg.SetDrawValue(ChildText(pAdd, kAddKindValue));
    dlg.SetDrawCont(ChildText(pAdd, kAddKindCont));
    if (dlg.DoModal() != IDOK) return;
    CString strValue = dlg.GetDrawValue(), strCont = dlg.GetDrawCont();
    m_edtDrawType.SetWindowText(strValue);
    UpdateDrawFileName();
    GetDrawType();
    if (!pAdd) return;  // a drawing without the node keeps nothing of the added kind
    // Both texts are present only after free entry. A choice from the list returns an empty
    // content, and the two old texts are then emptied while the added-kind node stays.
    if (!strValue.IsEmpty() && !strCont.IsEmpty()) {
      pAdd->SetChildText(kAddKindValue, strValue);
      pAdd->SetChildText(kAddKindCont, strCont);
    } else {
      if (CNodeOb* p = pAdd->GetChild(kAddKindValue)) p->DelAllChild(1);
      if (CNodeOb* p = pAdd->GetChild(kAddKindCont)) p->DelAllChild(1);
    }
    return;
  }
  CDrawTypeSelDlg dlg;
  if (dlg.DoModal() != IDOK) return;
  m_edtDrawType.SetWindowText(dlg.GetDrawValue());
  UpdateDrawFileName();
  GetDrawType();
  // An added kind has no place with the plain dialog, so its node is removed as a whole. It is
  // looked up only now, after the dialog has been confirmed.
  if (m_b16 && m_pData)
    if (CNodeOb* pAdd = m_pData->GetChild(kAddKindNode)) pAdd->DeleteOwn();
}

void CDrawingNamePage::OnConKindBtn() {
  CConTypeSelectDlg dlg;
  dlg.SetConTypeNum(ChildText(m_pData, kConKindNum));
  dlg.SetConTypeTarget(ChildText(m_pData, kConKindText));
  if (dlg.DoModal() != IDOK) return;
  CString strNum = dlg.GetConTypeNum(), strText = dlg.GetConTypeTarget();
  m_edtConKindNum.SetWindowText(strNum);
  m_edtConKind.SetWindowText(strText);
  if (m_pData) {
    // Old entries are removed before the new ones are added, so that confirming the dialog again
    // does not pile up duplicates.
    m_pData->DelChild(CString(kConKindNum), 1);
    m_pData->DelChild(CString(kConKindText), 1);
    m_pData->AddChild(CString(kConKindNum), strNum);
    m_pData->AddChild(CString(kConKindText), strText);
  }
  // A work type that was not taken from the list calls for a drawing kind outside the list as
  // well. The user is asked whether to choose it now, and this happens after the work type has
  // been stored, so answering no loses nothing.
  if (!dlg.m_bFromList && attrpage::IsCivilStandard(attrpage::Criterion())) {
    int nAnswer = AfxMessageBox(
        "「その他の工種を追加」が選択されました。\n\n「その他の工種を追加」を選択した場合、図面種類に「その他の図面種類」を指定してください。\n\n図面種類を選択しますか？",
        MB_YESNO | MB_ICONINFORMATION);
    // Sends the same command as a click on the button, so the message map leads to OnDrawtypeBtn,
    // and its dialog is finished before this call returns.
    if (nAnswer == IDYES && ::IsWindow(m_btnDrawType.GetSafeHwnd()))
      SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DRAWTYPE_BTN, BN_CLICKED), reinterpret_cast<LPARAM>(m_btnDrawType.GetSafeHwnd()));
  }
}

// ---- The two exported pages ----------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawing16Page1, CDrawingNamePage)
BEGIN_MESSAGE_MAP(CDrawing16Page1, CDrawingNamePage)
END_MESSAGE_MAP()
CDrawing16Page1::CDrawing16Page1() : CDrawingNamePage(IDD, true) {}
CDrawing16Page1::~CDrawing16Page1() = default;

// Creation from the runtime class needs a constructor without arguments. Each derived page
// therefore supplies its own template and the matching flag; the two must agree, as the flag
// decides which controls DoDataExchange expects.
IMPLEMENT_DYNCREATE(CDrawingPage1, CDrawingNamePage)
BEGIN_MESSAGE_MAP(CDrawingPage1, CDrawingNamePage)
END_MESSAGE_MAP()
CDrawingPage1::CDrawingPage1() : CDrawingNamePage(IDD, false) {}
CDrawingPage1::~CDrawingPage1() = default;
