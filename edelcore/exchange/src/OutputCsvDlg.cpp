/*
 * Lets the user pick a kind of data, put together an ordered list of its items and choose a CSV
 * file to save to. The kinds and items come from the document's CSV definition tree, and each
 * combo entry and list row carries its CNodeOb pointer as item data, so the tree has to outlive
 * those rows and the node list built from them. Picking a kind refills the item list and empties
 * the output list. The buttons and double-clicks then edit the output list, and OK turns it into
 * the node list, data name and path that the caller reads.
 */
#include "OutputCsvDlg.h"

#include <afxdlgs.h>
#include <edelres/EdelResId.h>

#include "FileDialogs.h"

#include <vector>

#include "BaseDoc.h"

namespace {

// Gives an empty string for a null node, which lets callers treat a missing node and an empty
// attribute alike.
CString AttOf(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}

bool IsElement(CNodeOb* p) { return p && p->GetNodeType() == CNodeOb::NODE_ELEMENT; }

// Copies the selected row numbers in ascending order, so callers can change a list while walking
// the result. GetSel returns a negative value on error, hence the test for greater than 0.
std::vector<int> Selected(CListBox& list) {
  std::vector<int> rows;
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetSel(i) > 0) rows.push_back(i);
  return rows;
}

// Tests the caret row, which in a multiple-selection list can be a row that is not selected. The
// range check also covers an empty list.
bool HasCaret(CListBox& list) {
  int n = list.GetCaretIndex();
  return n >= 0 && n < list.GetCount();
}

}  // namespace

BEGIN_MESSAGE_MAP(COutputCsvDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_EDEL_CSV_DATAKIND, OnSelchangeOutCombo)
  ON_LBN_SELCHANGE(IDC_EDEL_CSV_ITEMS, OnSelchangeItems)
  ON_LBN_DBLCLK(IDC_EDEL_CSV_ITEMS, OnDblclkItems)
  ON_LBN_SELCHANGE(IDC_EDEL_CSV_OUTITEMS, OnSelchangeOut)
  ON_LBN_DBLCLK(IDC_EDEL_CSV_OUTITEMS, OnDblclkOut)
  ON_BN_CLICKED(IDC_EDEL_CSV_ADD, OnAddBtn)
  ON_BN_CLICKED(IDC_EDEL_CSV_INSERT, OnInsertBtn)
  ON_BN_CLICKED(IDC_EDEL_CSV_CLEAR, OnClearBtn)
  ON_BN_CLICKED(IDC_EDEL_CSV_DELETE, OnDelBtn)
END_MESSAGE_MAP()

COutputCsvDlg::COutputCsvDlg(CBaseDoc* pDoc, CWnd* pParent) : CDialog(IDD_EDEL_CSVOUTPUT, pParent), m_pDoc(pDoc) {}

COutputCsvDlg::~COutputCsvDlg() { m_nodeList.RemoveAll(0); }

int COutputCsvDlg::DoModal() { return CDialog::DoModal(); }

void COutputCsvDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_CSV_DATAKIND, m_comboData);
  DDX_Control(pDX, IDC_EDEL_CSV_OUTITEMS, m_listOut);
  DDX_Control(pDX, IDC_EDEL_CSV_ITEMS, m_listItems);
}

void COutputCsvDlg::Enable(UINT nID, BOOL bEnable) {
  if (CWnd* p = GetDlgItem(nID)) p->EnableWindow(bEnable);
}

BOOL COutputCsvDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the combo and list members; they can't be
  // used before it.
  CDialog::OnInitDialog();
  HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(IDI_EDEL_ICON_25020), RT_GROUP_ICON);
  m_header.SetHeaderData(::LoadIcon(hRes, MAKEINTRESOURCE(IDI_EDEL_ICON_25020)), "CSVﾌｧｲﾙの出力",
                         "「出力するﾃﾞｰﾀ」から出力したいﾃﾞｰﾀを選し、「項目一覧」から出力する項目を選択してください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(60);
  m_header.MoveCtrls(this);
  SetComboCtrl();
  // No kind is preselected, so OnOK refuses until the user has picked one.
  m_comboData.SetCurSel(-1);
  m_listOut.ResetContent();
  m_listItems.ResetContent();
  for (UINT id : {static_cast<UINT>(IDC_EDEL_CSV_DELETE), static_cast<UINT>(IDC_EDEL_CSV_CLEAR),
                  static_cast<UINT>(IDC_EDEL_CSV_ADD), static_cast<UINT>(IDC_EDEL_CSV_INSERT)})
    Enable(id, FALSE);
  return TRUE;
}

void COutputCsvDlg::SetComboCtrl() {
  // The entries come from the document's definition only; whatever the
  // template put in the combo is replaced.
  m_comboData.ResetContent();
  CNodeOb* pRoot = m_pDoc ? m_pDoc->GetOutputCSVData() : nullptr;
  CNodeOb* pTypes = pRoot ? pRoot->GetChild("outcsv_type") : nullptr;
  if (!pTypes) return;
  for (int i = 0; i < pTypes->GetChildCnt(); ++i) {
    CNodeOb* pDef = pTypes->GetChild(i);
    if (!IsElement(pDef)) continue;
    CString strName = AttOf(pDef, "item_name");
    if (strName.IsEmpty()) continue;
    // AddString returns the row where the text landed, which in a sorted combo need not be the
    // last, so the node is attached through that index.
    int n = m_comboData.AddString(strName);
    m_comboData.SetItemData(n, reinterpret_cast<DWORD_PTR>(pDef));
  }
}

void COutputCsvDlg::SetRightListData(CNodeOb* pDef) {
  m_listItems.ResetContent();
  if (!pDef) return;
  for (int i = 0; i < pDef->GetChildCnt(); ++i) {
    CNodeOb* pItem = pDef->GetChild(i);
    if (!IsElement(pItem)) continue;
    CString strName = AttOf(pItem, "name");
    if (strName.IsEmpty()) continue;
    int n = m_listItems.AddString(strName);
    m_listItems.SetItemData(n, reinterpret_cast<DWORD_PTR>(pItem));
  }
}

void COutputCsvDlg::OnSelchangeOutCombo() {
  // The output rows point to items of the kind chosen before, so they can't be kept under a new
  // one.
  m_listOut.ResetContent();
  int nSel = m_comboData.GetCurSel();
  if (nSel < 0) {
    AfxMessageBox("ｴﾗｰ : COutputCsvDlg::OnSelchangeOutCombo() ", MB_OK);
    return;
  }
  SetRightListData(reinterpret_cast<CNodeOb*>(m_comboData.GetItemData(nSel)));
  Enable(IDC_EDEL_CSV_DELETE, FALSE);
  Enable(IDC_EDEL_CSV_ADD, FALSE);
  Enable(IDC_EDEL_CSV_INSERT, FALSE);
  Enable(IDC_EDEL_CSV_CLEAR, m_listOut.GetCount() > 0);
}

void COutputCsvDlg::OnSelchangeItems() { Enable(IDC_EDEL_CSV_ADD, HasCaret(m_listItems)); }

// Adds the whole selection of the item list, not just the row that was clicked.
void COutputCsvDlg::OnDblclkItems() { OnAddBtn(); }

void COutputCsvDlg::UpdateOutButtons() {
  BOOL bCaret = HasCaret(m_listOut);
  Enable(IDC_EDEL_CSV_INSERT, bCaret);
  Enable(IDC_EDEL_CSV_DELETE, bCaret);
}

void COutputCsvDlg::OnSelchangeOut() { UpdateOutButtons(); }

// Removes the caret row only and ignores the rest of the selection, unlike OnDelBtn.
void COutputCsvDlg::OnDblclkOut() {
  int n = m_listOut.GetCaretIndex();
  if (n >= 0 && n < m_listOut.GetCount()) m_listOut.DeleteString(n);
  Enable(IDC_EDEL_CSV_INSERT, FALSE);
  Enable(IDC_EDEL_CSV_DELETE, FALSE);
  if (m_listOut.GetCount() == 0) Enable(IDC_EDEL_CSV_CLEAR, FALSE);
}

void COutputCsvDlg::OnAddBtn() {
  // Clears the old selection so that only the rows added below end up selected. An item already in
  // the output list is added again, as duplicates are allowed.
  for (int i = 0; i < m_listOut.GetCount(); ++i) m_listOut.SetSel(i, FALSE);
  for (int i : Selected(m_listItems)) {
    CString strText;
    m_listItems.GetText(i, strText);
    int n = m_listOut.AddString(strText);
    m_listOut.SetItemData(n, m_listItems.GetItemData(i));
    m_listOut.SetSel(n, TRUE);
  }
  if (m_listItems.GetCount() > 0) Enable(IDC_EDEL_CSV_CLEAR, TRUE);
  UpdateOutButtons();
}

void COutputCsvDlg::OnInsertBtn() {
  std::vector<int> out = Selected(m_listOut);
  // Without a selected output item the items go to the end, in order.
  int nPos = out.empty() ? m_listOut.GetCount() : out.front();
  for (int i : Selected(m_listItems)) {
    CString strText;
    m_listItems.GetText(i, strText);
    int n = m_listOut.InsertString(nPos, strText);
    m_listOut.SetItemData(n, m_listItems.GetItemData(i));
    // Moving on after each insertion keeps the items in their listed order. With output row 1
    // selected and items 1 and 2 chosen, they land in rows 1 and 2 and the old row 1 moves to row
    // 3; a fixed position would reverse them.
    ++nPos;
  }
  if (m_listOut.GetCount() > 0) Enable(IDC_EDEL_CSV_CLEAR, TRUE);
}

void COutputCsvDlg::OnClearBtn() {
  if (MessageBox("出力項目を全て削除します。\nよろしいですか？", "ﾘｽﾄｸﾘｱ", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_listOut.ResetContent();
  Enable(IDC_EDEL_CSV_CLEAR, FALSE);
  Enable(IDC_EDEL_CSV_INSERT, FALSE);
  Enable(IDC_EDEL_CSV_DELETE, FALSE);
}

void COutputCsvDlg::OnDelBtn() {
  std::vector<int> out = Selected(m_listOut);
  // Deletes from the bottom up, because each deletion shifts the rows below it. For rows 1 and 3,
  // deleting 1 first would move the other to row 2 and the wrong row would go.
  for (auto it = out.rbegin(); it != out.rend(); ++it) m_listOut.DeleteString(*it);
  Enable(IDC_EDEL_CSV_INSERT, FALSE);
  Enable(IDC_EDEL_CSV_DELETE, FALSE);
  if (m_listOut.GetCount() == 0) Enable(IDC_EDEL_CSV_CLEAR, FALSE);
}

// Each early return leaves the dialog open with its lists intact. Only a confirmed save path
// reaches EndDialog.
void COutputCsvDlg::OnOK() {
  int nSel = m_comboData.GetCurSel();
  if (nSel < 0) {
    MessageBox("出力するﾃﾞｰﾀが選択されていません。", "CSVﾌｧｲﾙ出力", MB_ICONWARNING);
    return;
  }
  // Starts afresh on each OK; otherwise a retry after a cancelled save dialog would append the
  // same nodes again.
  m_nodeList.RemoveAll(0);
  if (m_listOut.GetCount() == 0) {
    MessageBox("出力項目が選択されていません。", "CSVﾌｧｲﾙ出力", MB_ICONWARNING);
    return;
  }
  // List order becomes the order of the node list, and an item listed twice gives the same pointer
  // twice.
  for (int i = 0; i < m_listOut.GetCount(); ++i)
    if (auto* p = reinterpret_cast<CNodeOb*>(m_listOut.GetItemData(i))) m_nodeList.AddTail(p);
  CNodeOb* pDef = reinterpret_cast<CNodeOb*>(m_comboData.GetItemData(nSel));
  CString strFile = AttOf(pDef, "file_name");
  m_strDataName = AttOf(pDef, "data_name");
  // A new file is the usual answer here: the save dialog asks for an
  // existing folder and before overwriting, not for an existing file.
  CCustomFileDlg dlg(FALSE, "CSV", strFile, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT,
                  "CSV(ｶﾝﾏ区切り)(*.CSV)|*.CSV||", this);
  dlg.m_ofn.lpstrTitle = "CSVﾌｧｲﾙの出力先";
  dlg.m_strOkText = "出力";
  if (dlg.DoModal() != IDOK) return;
  m_strPathName = dlg.GetPathName();
  EndDialog(IDOK);
}
