// The option pages the standard modules share and the dialog that shows
// them.
#include "KitOptionPages.h"

#include <algorithm>
#include <utility>

#include "ExtDlgs.h"
#include "FileDialogs.h"
#include "Option.h"
#include "widgets/SettingsDialog.h"

namespace {

// Whether the settings dialog holding the page is being closed with OK.
bool ClosedWithOk(CWnd* pPage) {
  // The pages ask this from OnDestroy to decide whether to store. A page whose parent is not a
  // CSettingsDialog counts as not confirmed, so its values are dropped.
  auto* pHost = dynamic_cast<CSettingsDialog*>(pPage->GetParent());
  return pHost && pHost->GetClickedOkFlg();
}

// The rows the folder pages of the dialog being opened work on.
std::vector<CFilePlcOp::Place> g_places;
// Pages are created through their default constructor, which takes no arguments. SetPlaces
// therefore leaves the rows and the flag here, and the CFilePlcOp constructor copies them into the
// page.
BOOL* g_pEnable = nullptr;

// Letters a to z in upper case; the bytes of a two-byte character stay.
CString UpperAscii(const CString& s) {
  CString out = s;
  for (int i = 0; i < out.GetLength(); ++i) {
    // Plain char can be signed, so a lead byte such as 0x83 would be negative and miss the range
    // tests below.
    unsigned char c = static_cast<unsigned char>(out[i]);
    // In the bytes 0x83 0x61 the second one equals 'a' but belongs to the two-byte character;
    // changing it to 0x41 would give another character.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // lead byte: its trail byte is not a letter
      continue;
    }
    if (c >= 'a' && c <= 'z') out.SetAt(i, static_cast<char>(c - 'a' + 'A'));
  }
  return out;
}

// ---- The extension list as a CSV file ---------------------------------------------------
// Fields are written in quotes (a quote inside doubled), and read quoted or
// plain: written bare, a version text with a comma would come back cut at
// the comma.

CString QuoteField(const CString& s) {
  // The text a"b comes out as "a""b", which SplitLine turns back into a"b.
  CString q = s;
  q.Replace("\"", "\"\"");
  return "\"" + q + "\"";
}

// The fields of one line.
CStringArray* SplitLine(const CString& line, CStringArray& fields) {
  // Any earlier contents of fields are dropped, so one array can serve line after line. The line
  // "DWG","6,0" gives the two fields DWG and 6,0, and an empty line gives one empty field.
  fields.RemoveAll();
  int i = 0;
  const int n = line.GetLength();
  while (true) {
    CString field;
    if (i < n && line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          // Two quotes in a row stand for one quote in the text; a single one closes the field. A
          // field that is never closed runs to the end of the line.
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      while (i < n && line[i] != ',') ++i;  // text after the closing quote is dropped
    } else {
      while (i < n && line[i] != ',') field += line[i++];
    }
    fields.Add(field);
    // The end is tested after the field is added and before the comma is skipped. So "DWG,"
    // without its quotes gives DWG and then an empty second field, not just one field.
    if (i >= n) break;
    ++i;  // the comma
  }
  return &fields;
}

const char kCsvFilter[] = "CSV(ｶﾝﾏ区切り)(*.CSV)|*.CSV||";
const DWORD kCsvFlags = 6660;  // must exist, path must exist, multiple selection, no read-only box

}  // namespace

// ---- 作成ソフトバージョンの設定 -------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFileVerOp, CPropertyPage)
BEGIN_MESSAGE_MAP(CFileVerOp, CPropertyPage)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_ENABLE, OnEnable)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, OnItemChanged)
  ON_NOTIFY(NM_CLICK, IDC_LIST, OnListClick)
  ON_NOTIFY(NM_RCLICK, IDC_LIST, OnListClick)
  ON_BN_CLICKED(IDC_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_NEW, OnNew)
  ON_BN_CLICKED(IDC_EDIT, OnEdit)
  ON_BN_CLICKED(IDC_DEFAULT, OnDefault)
  ON_BN_CLICKED(IDC_EXPORT, OnExport)
  ON_BN_CLICKED(IDC_IMPORT, OnImport)
END_MESSAGE_MAP()

CFileVerOp::CFileVerOp() : CPropertyPage(IDD) {}
CFileVerOp::~CFileVerOp() = default;

void CFileVerOp::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENABLE, m_chkEnable);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CFileVerOp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | 0x220);
  CRect rc;
  m_list.GetClientRect(&rc);
  m_list.InsertColumn(0, "拡張子", LVCFMT_LEFT, 80);
  // The second column takes the width left over, but at least 40. With a client width of 300 and
  // an edge of 2 it gets 300 - 4 - 100 = 196; with a width of 100 the sum is negative and 40 is
  // used.
  m_list.InsertColumn(1, "作成ソフトバージョン", LVCFMT_LEFT,
                      std::max(40, rc.Width() - 2 * ::GetSystemMetrics(SM_CXEDGE) - 100));
  m_chkEnable.SetCheck(ComOption.m_bEnableFileVer ? BST_CHECKED : BST_UNCHECKED);
  EnableCtrls(ComOption.m_bEnableFileVer);
  // Extension and version are paired by index across two arrays, so the shorter one sets how many
  // rows can be shown.
  INT_PTR n = std::min(ComOption.m_aryFileExt.GetSize(), ComOption.m_aryFileVersion.GetSize());
  for (INT_PTR i = 0; i < n; ++i) AddRow(ComOption.m_aryFileExt[i], ComOption.m_aryFileVersion[i]);
  return TRUE;
}

int CFileVerOp::RowCount() { return m_list.GetSafeHwnd() ? m_list.GetItemCount() : 0; }
CString CFileVerOp::RowExt(int nRow) { return m_list.GetItemText(nRow, 0); }
CString CFileVerOp::RowVer(int nRow) { return m_list.GetItemText(nRow, 1); }

// Appends at the end and returns the new row's index, or a negative value when the insert fails.
// It doesn't look for duplicates; OnImport does that before it calls.
int CFileVerOp::AddRow(const CString& strExt, const CString& strVer) {
  int nRow = m_list.InsertItem(m_list.GetItemCount(), strExt);
  if (nRow >= 0) m_list.SetItemText(nRow, 1, strVer);
  return nRow;
}

void CFileVerOp::SelectionButtons(int bOn) {
  if (CWnd* p = GetDlgItem(IDC_DELETE)) p->EnableWindow(bOn);
  if (CWnd* p = GetDlgItem(IDC_EDIT)) p->EnableWindow(bOn);
}

void CFileVerOp::EnableCtrls(int bEnable) {
  m_list.SetSelectionMark(-1);
  // Delete and Edit are missing from this list because they also depend on a selection. They are
  // switched off below and come back through OnItemChanged or OnListClick.
  for (UINT id : {UINT(IDC_LIST), UINT(IDC_NEW), UINT(IDC_DEFAULT), UINT(IDC_EXPORT), UINT(IDC_IMPORT)})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(bEnable);
  SelectionButtons(0);
}

void CFileVerOp::OnEnable() { EnableCtrls(m_chkEnable.GetCheck() == BST_CHECKED); }

void CFileVerOp::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  (void)pNMHDR;
  // m_nSelected follows the first selected row and is -1 when there is none. OnDelete and OnEdit
  // work on this index, so code that removes rows has to reset it.
  m_nSelected = m_list.GetNextItem(-1, LVNI_SELECTED);
  SelectionButtons(m_nSelected >= 0);
  *pResult = 0;
}

void CFileVerOp::OnListClick(NMHDR* pNMHDR, LRESULT* pResult) {
  (void)pNMHDR;
  // The buttons go on only for exactly one selected row, so a click on empty space or a multiple
  // selection turns them off.
  SelectionButtons(m_list.GetSelectedCount() == 1);
  *pResult = 0;
}

void CFileVerOp::OnDelete() {
  if (m_nSelected < 0 || m_nSelected >= m_list.GetItemCount()) return;
  CString strText;
  strText.Format("拡張子 『 %s 』 を登録から削除します。よろしいですか？", static_cast<LPCTSTR>(RowExt(m_nSelected)));
  if (AfxMessageBox(strText, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK) return;
  m_list.DeleteItem(m_nSelected);
  // The old index would now name the following row, or none at all if the last row was deleted.
  m_nSelected = -1;
  SelectionButtons(0);
}

void CFileVerOp::OnNew() {
  m_nSelected = -1;
  SelectionButtons(0);
  CExtAddDlg dlg(this);
  CStringArray exts;
  // The dialog gets the extensions now in the list, including rows added since the page opened
  // that ComOption doesn't hold yet.
  for (int i = 0; i < m_list.GetItemCount(); ++i) exts.Add(RowExt(i));
  dlg.SetExtArray(exts);
  if (dlg.DoModal() != IDOK) return;
  if (!dlg.Ext().IsEmpty() && !dlg.Ver().IsEmpty()) AddRow(dlg.Ext(), dlg.Ver());
}

void CFileVerOp::OnEdit() {
  if (m_nSelected < 0 || m_nSelected >= m_list.GetItemCount()) return;
  CExtEditDlg dlg(this);
  dlg.SetExt(RowExt(m_nSelected));
  dlg.SetVer(RowVer(m_nSelected));
  if (dlg.DoModal() != IDOK) return;
  // An empty extension or version leaves the row as it was, so OnEdit can't blank either half of a
  // pair.
  if (dlg.Ext().IsEmpty() || dlg.Ver().IsEmpty()) return;
  m_list.SetItemText(m_nSelected, 0, dlg.Ext());
  m_list.SetItemText(m_nSelected, 1, dlg.Ver());
}

void CFileVerOp::OnDefault() {
  if (AfxMessageBox("現在の設定を削除し初期状態に戻します。よろしいですか？", MB_OKCANCEL) != IDOK) return;
  m_list.DeleteAllItems();
  m_nSelected = -1;
  // The pairs come from a fresh local object and go only into the list. ComOption keeps its
  // current ones until the page is closed with OK.
  CComOption defaults;  // made with the default pairs
  for (INT_PTR i = 0; i < defaults.m_aryFileExt.GetSize(); ++i)
    AddRow(defaults.m_aryFileExt[i], defaults.m_aryFileVersion[i]);
}

void CFileVerOp::OnExport() {
  if (m_list.GetItemCount() == 0) {
    AfxMessageBox("出力する拡張子が登録されいません。", MB_OK | MB_ICONERROR);
    return;
  }
  CCustomFileDlg dlg(FALSE, "CSV", "拡張子.CSV", kCsvFlags, kCsvFilter, nullptr);
  dlg.m_ofn.lpstrTitle = "CSVﾌｧｲﾙの出力先";
  dlg.m_strOkText = "出力";
  if (dlg.DoModal() != IDOK) return;
  CString strPath = dlg.GetPathName();
  if (::GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES) {
    CString strAsk;
    strAsk.Format("すでに %s は存在します。上書きしてもよろしいですか？", static_cast<LPCTSTR>(strPath));
    if (AfxMessageBox(strAsk, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  }
  CStdioFile file;
  // Binary mode writes the "\r\n" of each line as it stands; text mode would turn it into
  // "\r\r\n".
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    CString strLine = QuoteField(RowExt(i)) + "," + QuoteField(RowVer(i)) + "\r\n";
    file.Write(static_cast<LPCTSTR>(strLine), strLine.GetLength());
  }
  file.Close();
  AfxMessageBox("ＣＳＶﾌｧｲﾙを出力しました。", MB_OK | MB_ICONINFORMATION);
}

void CFileVerOp::OnImport() {
  if (AfxMessageBox("登録されている拡張子のリストをCSVファイルで取り込みます。\n現在登録されている拡張子はすべて削除されますがよろしいですか？",
                    MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  CCustomFileDlg dlg(FALSE, "CSV", "拡張子.CSV", kCsvFlags, kCsvFilter, nullptr);
  dlg.m_ofn.lpstrTitle = "CSVﾌｧｲﾙの取り込み先";
  dlg.m_strOkText = "取り込み";
  if (dlg.DoModal() != IDOK) return;
  CStdioFile file;
  if (!file.Open(dlg.GetPathName(), CFile::modeRead | CFile::typeText)) {
    AfxMessageBox("CSVファイルの読み込みに失敗しました。");
    return;
  }
  // The whole file is collected here before the list is touched, so a bad line ends the import
  // with the current rows intact.
  CStringArray exts, vers, fields;
  CString strLine;
  while (file.ReadString(strLine)) {
    // A carriage return left at the end of an unquoted line would become part of the version.
    strLine.TrimRight("\r\n");
    if (strLine.IsEmpty()) break;  // the list ends at the first empty line
    SplitLine(strLine, fields);
    // Fields beyond the second are ignored. This test comes before the length test, so a line with
    // a long extension and no version still stops the import.
    if (fields.GetSize() < 2 || fields[0].IsEmpty() || fields[1].IsEmpty()) {
      AfxMessageBox("CSVファイルの読み込み中にエラーが起きました。処理を中断します。");
      file.Close();
      return;
    }
    // Extensions of more than three bytes are passed over without a message: JPEG is left out and
    // the lines after it are still read.
    if (fields[0].GetLength() > 3) continue;
    exts.Add(fields[0]);
    vers.Add(fields[1]);
  }
  file.Close();
  m_list.DeleteAllItems();
  m_nSelected = -1;
  SelectionButtons(0);
  for (INT_PTR i = 0; i < exts.GetSize(); ++i) {
    CString strExt = UpperAscii(exts[i]);
    bool bKnown = false;
    // Names are compared in upper case and the first one wins. Lines for dwg with version 1 and
    // DWG with version 2 give a single row, DWG with version 1.
    for (int r = 0; r < m_list.GetItemCount() && !bKnown; ++r) bKnown = RowExt(r) == strExt;
    if (!bKnown) AddRow(strExt, vers[i]);
  }
  AfxMessageBox("CSVファイルを取り込みました。", MB_OK | MB_ICONINFORMATION);
}

void CFileVerOp::OnDestroy() {
  // The child controls still exist while the page handles WM_DESTROY, so the rows can be read
  // here. This is where the edits reach ComOption; on Cancel they go away with the list.
  if (ClosedWithOk(this) && m_list.GetSafeHwnd()) {
    ComOption.m_aryFileExt.RemoveAll();
    ComOption.m_aryFileVersion.RemoveAll();
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
      ComOption.m_aryFileExt.Add(RowExt(i));
      ComOption.m_aryFileVersion.Add(RowVer(i));
    }
    ComOption.m_bEnableFileVer = m_chkEnable.GetCheck() == BST_CHECKED;
    // Called last, once both arrays hold the new rows.
    ComOption.MakeExtVerMap();
  }
  CPropertyPage::OnDestroy();
}

// ---- ファイルの場所設定 --------------------------------------------------------------------------

void CFilePlcOp::SetPlaces(const std::vector<Place>& places, BOOL* pEnable) {
  // This has to be called before the dialog makes its pages. The rows are copied, but their folder
  // pointers and pEnable are not, so what they point to must outlive the dialog.
  g_places = places;
  g_pEnable = pEnable;
}

IMPLEMENT_DYNCREATE(CFilePlcOp, CPropertyPage)
BEGIN_MESSAGE_MAP(CFilePlcOp, CPropertyPage)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_ENABLE, OnEnable)
  ON_LBN_SELCHANGE(IDC_LIST, OnSelChange)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CFilePlcOp::CFilePlcOp() : CPropertyPage(IDD), m_places(g_places), m_pEnable(g_pEnable) {}
CFilePlcOp::~CFilePlcOp() = default;

void CFilePlcOp::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENABLE, m_chkEnable);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_FOLDER, m_edtFolder);
}

BOOL CFilePlcOp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // With no flag to point at, the page opens unticked and disabled, and OnDestroy stores nothing.
  int bEnable = m_pEnable && *m_pEnable;
  m_chkEnable.SetCheck(bEnable ? BST_CHECKED : BST_UNCHECKED);
  m_list.EnableWindow(bEnable);
  m_edtFolder.EnableWindow(bEnable);
  if (CWnd* p = GetDlgItem(IDC_BROWSE)) p->EnableWindow(FALSE);
  m_list.ResetContent();
  for (const Place& row : m_places) {
    // AddString returns the place where the entry landed, which in a sorted list box differs from
    // the order of m_places, so the folder is attached by that index.
    int i = m_list.AddString(row.text);
    // Each entry holds its folder whole, however long.
    auto* pFolder = new CString(row.folder ? *row.folder : CString());
    // The list box only keeps the pointer. The page owns the string and deletes it in OnDestroy.
    m_list.SetItemDataPtr(i, pFolder);
  }
  return TRUE;
}

void CFilePlcOp::OnEnable() {
  BOOL bEnable = m_chkEnable.GetCheck() == BST_CHECKED;
  m_list.EnableWindow(bEnable);
  m_edtFolder.EnableWindow(bEnable);
  // Ticking the box doesn't bring Browse back by itself; OnSelChange does that once an entry is
  // chosen.
  if (!bEnable)
    if (CWnd* p = GetDlgItem(IDC_BROWSE)) p->EnableWindow(FALSE);
}

void CFilePlcOp::OnSelChange() {
  int i = m_list.GetCurSel();
  if (i < 0) return;
  if (CWnd* p = GetDlgItem(IDC_BROWSE)) p->EnableWindow(TRUE);
  auto* pFolder = static_cast<CString*>(m_list.GetItemDataPtr(i));
  m_edtFolder.SetWindowText(pFolder ? *pFolder : CString());
}

void CFilePlcOp::OnBrowse() {
  int i = m_list.GetCurSel();
  if (i < 0) return;
  CString strEntry, strTitle, strStart;
  m_list.GetText(i, strEntry);
  strTitle.Format("「 %s 」の場所を選んで下さい。", static_cast<LPCTSTR>(strEntry));
  m_edtFolder.GetWindowText(strStart);
  CFolderDialog dlg(strTitle, strStart, this, BIF_RETURNONLYFSDIRS);
  if (dlg.DoModal() != IDOK) return;
  CString strFolder = dlg.GetFolderPath();
  m_edtFolder.SetWindowText(strFolder);
  // An empty result clears the edit box but leaves the entry's stored folder alone. The new folder
  // stays in the list's own copy until OnDestroy carries it over.
  if (!strFolder.IsEmpty())
    if (auto* pFolder = static_cast<CString*>(m_list.GetItemDataPtr(i))) *pFolder = strFolder;
}

void CFilePlcOp::OnDestroy() {
  bool bStore = ClosedWithOk(this) && m_pEnable;
  // The loop runs on Cancel as well, because each entry's string has to be freed whether or not it
  // is stored.
  for (int i = 0; i < m_list.GetCount(); ++i) {
    auto* pFolder = static_cast<CString*>(m_list.GetItemDataPtr(i));
    if (bStore && pFolder) {
      CString strEntry;
      m_list.GetText(i, strEntry);
      // The row is found by its text because the list index need not match the index in m_places.
      for (const Place& row : m_places)
        if (strEntry == row.text && row.folder) *row.folder = *pFolder;
    }
    delete pFolder;
    // The entry lives on until the list box is destroyed, so it must not keep a pointer to the
    // deleted string.
    m_list.SetItemDataPtr(i, nullptr);
  }
  if (bStore) *m_pEnable = m_chkEnable.GetCheck() == BST_CHECKED;
  CPropertyPage::OnDestroy();
}

// ---- 設定 ------------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSettingOp, CPropertyPage)
BEGIN_MESSAGE_MAP(CSettingOp, CPropertyPage)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSettingOp::CSettingOp() : CPropertyPage(IDD) {}
CSettingOp::~CSettingOp() = default;

BOOL CSettingOp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // This page attaches its check box here and not in DoDataExchange; OnDestroy tests the handle
  // before it reads the box.
  m_chkStartWin.SubclassDlgItem(IDC_STARTWIN, this);
  m_chkStartWin.SetCheck(ComOption.m_bStartWinSize ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CSettingOp::OnDestroy() {
  if (ClosedWithOk(this) && m_chkStartWin.GetSafeHwnd())
    ComOption.m_bStartWinSize = m_chkStartWin.GetCheck() == BST_CHECKED;
  CPropertyPage::OnDestroy();
}

// ---- The dialog ------------------------------------------------------------------------------------

namespace kit {

namespace {

const char kFileVerInfo[] =
    "ファイルの追加時に「作成ソフトバージョン」の自動入力を行います。\n"
    "ファイルの拡張子毎に「作成ソフトバージョン」を設定できますので、必要に応じて「作成ソフトバージョン」の編集を行ってください。\n"
    "「出力」ボタンで登録されている拡張子をCSVファイルとして出力します。\n"
    "「取り込み」ボタンでCSVファイルを取り込むこともできます。";
const char kPlaceInfo[] =
    "ファイルを追加する時の「ファイルの追加」ダイアログが開く場所を設定します。（工事ごとの設定は出来ません。）";
const char kSettingInfo[] = "起動時のウインドウ表示";

}  // namespace

const char kDefaultsInfo[] = "ファイルの追加時に項目の自動入力を行います。\n必要に応じて各項目の設定値を入力してください。";

OptionPage FileVerPage() {
  return {RUNTIME_CLASS(CFileVerOp), "作成ソフトバージョンの設定", CFileVerOp::IDD, kFileVerInfo};
}
// The page shows the rows given to CFilePlcOp::SetPlaces, so that call comes before
// RunOptionDialog.
OptionPage PlacePage() { return {RUNTIME_CLASS(CFilePlcOp), "ファイルの場所設定", CFilePlcOp::IDD, kPlaceInfo}; }
OptionPage SettingPage() { return {RUNTIME_CLASS(CSettingOp), "設定", CSettingOp::IDD, kSettingInfo}; }

// Returns DoModal's result. By then the pages have stored their values themselves in OnDestroy, so
// the caller has nothing to copy back.
int RunOptionDialog(CWnd* pParent, const std::vector<OptionPage>& pages) {
  CSettingsDialog dlg(pParent);
  dlg.m_pNotifyWnd = nullptr;  // modal: the dialog ends itself on OK and Cancel
  dlg.SetTitle("オプション設定");
  std::vector<std::pair<CString, CWnd*>> added;
  for (const OptionPage& p : pages) {
    CWnd* pUnder = nullptr;
    // Only pages already added are searched, so a parent must stand before its children in the
    // list. With A and then B under A, B gets A's window; in the reverse order B gets a null
    // parent. If captions repeat, the last one added is used.
    for (const auto& a : added)
      if (p.parent && a.first == p.parent) pUnder = a.second;
    added.emplace_back(p.caption, dlg.AddPage(p.cls, p.caption, p.id, pUnder, p.info));
  }
  int nResult = static_cast<int>(dlg.DoModal());
  // The rows and the flag pointer are dropped after the run, so a later dialog can't pick up
  // pointers meant for this one.
  CFilePlcOp::SetPlaces({}, nullptr);
  return nResult;
}

}  // namespace kit
