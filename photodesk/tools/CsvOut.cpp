// The CSV lists of the photo box tree, the construction information and
// photo information.
#include "CsvOut.h"
#include "CsvOutFileDlg.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DlgCancel.h>
#include <PathFunc.h>
#include <Picture.h>
#include <SiteFields.h>
#include <shell/shell.h>
#include <shlobj.h>
#include <Recset.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "CsvText.h"
#include "LeftView.h"
#include "MainOption.h"
#include "OptionPages.h"
#include "QvDBMainDoc.h"

#if __has_include(<DeskPrint.h>)
#include <DeskPrint.h>
#define PD_HAVE_PRINT_JOBS 1
#endif

#define fldConstruction sitefields::fldConstruction
#define fldConstruction2 sitefields::fldConstruction2
#define fldPicture sitefields::fldPicture

namespace csvout {

namespace {

void TreeLines(const BoxNode& node, std::vector<CString>& path, bool withParents, CString& out) {
  path.push_back(node.name);
  CStringArray fields;
  for (size_t i = 0; i + 1 < path.size(); i++) fields.Add(withParents ? path[i] : CString());
  fields.Add(node.name);
  out += csvtext::Line(fields);
  for (const BoxNode& child : node.children) TreeLines(child, path, withParents, out);
  path.pop_back();
}

}  // namespace

CString BoxTreeText(const BoxNode& top, bool withParents) {
  CString out;
  std::vector<CString> path;
  TreeLines(top, path, withParents, out);
  return out;
}

CString ConstructionText(CConstruction* con, const CSiteFieldsNameDef& table, const CStringArray& items) {
  CString out;
  for (INT_PTR i = 0; i < items.GetSize(); i++) {
    int index = table.FindIndex(items[i]);
    if (index < 0 || index >= table.GetSize()) continue;
    CString value;
    // A field the record does not hold is written empty.
    if (con && con->GetField(table[index].Name(), value) <= 0) value.Empty();
    CStringArray fields;
    fields.Add(items[i]);
    fields.Add(value);
    out += csvtext::Line(fields);
  }
  return out;
}

namespace {

// Fields that the photo record computes from the photo file.
bool IsFileField(const CString& name) { return name == "ファイル更新日付" || name == "Exif撮影日付"; }

// The CSV lines of photos read in one statement: the lines one after
// another, and where each photo's line lies in them.
struct BulkLines {
  std::string text;
  std::unordered_map<long, std::pair<size_t, size_t>> where;   // offset and length
};

// The plain columns of the photos in one statement over the range of their
// numbers, as CSV lines; false when the statement fails or a value cannot
// be read.
bool ReadColumns(CDatabase* db, const std::vector<long>& ids, const CStringArray& names, BulkLines& lines) {
  if (!db || ids.empty()) return db != nullptr;
  const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
  std::unordered_set<long> wanted(ids.begin(), ids.end());
  CString sql = "SELECT PIC_RECNO";
  for (INT_PTR i = 0; i < names.GetSize(); i++) sql += ",[" + names[i] + "]";
  CString range;
  range.Format(" FROM PICTURE WHERE PIC_RECNO >= %ld AND PIC_RECNO <= %ld", *low, *high);
  sql += range;
  CRecset rs(db);
  rs.SetDefaultType(CRecordset::forwardOnly);
  try {
    if (!rs.Open(sql)) return false;
    lines.where.reserve(wanted.size());
    CString value;   // one buffer for every value read
    while (!rs.IsEOF()) {
      int id = 0;
      rs.GetField((short)0, id);
      if (wanted.count(id) && !lines.where.count(id)) {
        const size_t start = lines.text.size();
        for (INT_PTR i = 0; i < names.GetSize(); i++) {
          if (rs.GetField((short)(i + 1), value) <= 0) return false;
          csvtext::AppendField(lines.text, value, strlen(value), i == 0);
        }
        csvtext::EndLine(lines.text);
        lines.where.emplace(id, std::make_pair(start, lines.text.size() - start));
      }
      if (rs.MoveNext() != 1) break;
    }
    rs.RClose();
  } catch (CDBException* e) {
    e->Delete();
    return false;
  }
  return true;
}

// The file's text gathered and written in large pieces, not a write a
// line. Flush raises the file's error; what is left when the writer gives
// up early is still written, without a word, as it was line by line.
class BufferedOut {
 public:
  explicit BufferedOut(CFile& file) : m_file(file) { m_buf.reserve(kPiece + 4096); }
  ~BufferedOut() {
    try {
      Flush();
    } catch (CException* e) {
      e->Delete();
    }
  }
  void Append(const char* p, size_t n) {
    m_buf.append(p, n);
    if (m_buf.size() >= kPiece) Flush();
  }
  void Flush() {
    if (m_buf.empty()) return;
    try {
      m_file.Write(m_buf.data(), (UINT)m_buf.size());
    } catch (...) {
      m_buf.clear();
      throw;
    }
    m_buf.clear();
  }

 private:
  static constexpr size_t kPiece = 256 * 1024;
  CFile& m_file;
  std::string m_buf;
};

}  // namespace

int WritePictures(CFile& file, CConstruction* con, const std::vector<long>& ids, const CStringArray& items,
                  CDlgCancel* cancel) {
  // The field names, looked up once. An item the table does not know has
  // no column, in the header either, so that the columns stay aligned.
  CStringArray names, known;
  bool fileFields = false;
  for (INT_PTR i = 0; i < items.GetSize(); i++) {
    int index = fldPicture.FindIndex(items[i]);
    if (index < 0 || index >= fldPicture.GetSize()) continue;
    names.Add(fldPicture[index].Name());
    known.Add(items[i]);
    fileFields = fileFields || IsFileField(fldPicture[index].Name());
  }
  BufferedOut out(file);
  CString header = csvtext::Line(known);
  out.Append(header, header.GetLength());
  if (!con) return 0;
  // Plain columns come from one statement; fields computed from the photo
  // file need each photo's record.
  BulkLines lines;
  bool bulk = !fileFields && ReadColumns(con->GetDatabase(), ids, names, lines);
  int n = (int)ids.size();
  if (cancel && cancel->m_progress.GetSafeHwnd()) cancel->m_progress.SetRange32(0, n);
  for (int k = 0; k < n; k++) {
    if (cancel && cancel->IsCancel()) return 0;
    if (bulk) {
      auto line = lines.where.find(ids[k]);
      if (line == lines.where.end()) return 0;
      out.Append(lines.text.data() + line->second.first, line->second.second);
    } else {
      CPicture* pic = con->GetByIDPic(ids[k], 0);
      if (!pic) return 0;
      pic->Init(0);
      bool ok = true;
      CStringArray values;
      for (INT_PTR i = 0; i < names.GetSize() && ok; i++) {
        CString value;
        if (pic->GetField(names[i], value) <= 0) ok = false;
        values.Add(value);
      }
      pic->Exit();
      delete pic;
      if (!ok) return 0;
      CString line = csvtext::Line(values);
      out.Append(line, line.GetLength());
    }
    if (cancel && cancel->GetSafeHwnd()) {
      cancel->m_strMessage.Format("写真情報CSV出力 %d/%d 処理中", k + 1, n);
      cancel->UpdateData(FALSE);
      if (cancel->m_progress.GetSafeHwnd()) cancel->m_progress.SetPos(k + 1);
    }
  }
  out.Flush();
  return 1;
}

bool WriteFile(const char* path, const CString& text) {
  CFile file;
  CFileException* error = new CFileException;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, error)) {
    error->ReportError();
    error->Delete();
    return false;
  }
  error->Delete();
  try {
    file.Write((LPCTSTR)text, text.GetLength());
    file.Close();
  } catch (CFileException* e) {
    e->ReportError();
    e->Delete();
    return false;
  }
  return true;
}

}  // namespace csvout

// ---- Shared --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCsvOutDlg, CDialog)
  ON_BN_CLICKED(1368, OnBrowse)
  ON_BN_CLICKED(1371, OnItemsAdd)
  ON_LBN_DBLCLK(1375, OnItemsAdd)
  ON_BN_CLICKED(1372, OnItemsInsert)
  ON_BN_CLICKED(1378, OnItemsDelete)
  ON_LBN_DBLCLK(1376, OnItemsDelete)
  ON_BN_CLICKED(1353, OnItemsClear)
  ON_LBN_SELCHANGE(1376, OnItemsSelChange)
END_MESSAGE_MAP()

CCsvOutDlg::CCsvOutDlg(UINT idd, CQvDBMainDoc* doc, CWnd* parent) : CDialog(idd, parent), m_pDoc(doc) {}

bool CCsvOutDlg::InitHeader(const char* title, const char* text) {
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(405) : nullptr, title, text);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (!m_pDoc) {
    AfxMessageBox("ドキュメントクラスのポインタが設定されていません。", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CCsvOutDlg::InitPath(const CString& stored, const char* defaultName) {
  m_strPath = stored;
  if (m_strPath.IsEmpty()) {
    std::string docs;
    if (shell::SpecialFolder(CSIDL_PERSONAL, true, docs)) m_strPath = CString(docs.c_str()) + "\\" + defaultName;
  }
  SetDlgItemText(1369, m_strPath);
}

bool CCsvOutDlg::ConfirmOverwrite() {
  if (GetFileAttributes(m_strPath) == INVALID_FILE_ATTRIBUTES) return true;
  CString question;
  question.Format("すでに %s は存在します。上書きしてもよろしいですか？", (LPCTSTR)m_strPath);
  return AfxMessageBox(question, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void CCsvOutDlg::OnBrowse() {
  CCSVOutFileDlg dlg(FALSE, "CSV", m_strPath, 0x1A04, "CSV(ｶﾝﾏ区切り)(*.CSV)|*.CSV||", this);
  if (dlg.DoModal() == IDOK) {
    m_strPath = dlg.GetPathName();
    SetDlgItemText(1369, m_strPath);
  }
  UpdateButtons();
}

void CCsvOutDlg::OnItemsAdd() {
  AddSelectedItems(m_all, m_items, -1, false);
  UpdateButtons();
}

void CCsvOutDlg::OnItemsInsert() {
  std::vector<int> sel(m_items.GetCount() > 0 ? m_items.GetCount() : 1);
  if (m_items.GetSelItems((int)sel.size(), sel.data()) <= 0) return;
  AddSelectedItems(m_all, m_items, sel[0], false);
  UpdateButtons();
}

void CCsvOutDlg::OnItemsDelete() {
  for (int i = m_items.GetCount() - 1; i >= 0; i--)
    if (m_items.GetSel(i) > 0) m_items.DeleteString(i);
  UpdateButtons();
}

void CCsvOutDlg::OnItemsClear() {
  if (AfxMessageBox("出力項目を全て削除します。\nよろしいですか？", MB_YESNO | MB_ICONQUESTION) == IDYES)
    m_items.ResetContent();
  UpdateButtons();
}

void CCsvOutDlg::OnItemsSelChange() { UpdateButtons(); }

void CCsvOutDlg::UpdateButtons() {
  UpdateData(TRUE);
  BOOL selected = m_items.GetSelCount() > 0;
  GetDlgItem(1372)->EnableWindow(selected);
  GetDlgItem(1378)->EnableWindow(selected);
  GetDlgItem(1353)->EnableWindow(m_items.GetCount() > 0);
  GetDlgItem(1371)->EnableWindow(TRUE);
  GetDlgItem(IDOK)->EnableWindow(!m_strPath.IsEmpty() && m_items.GetCount() > 0);
}

// ---- Photo box tree ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgCabCsvOut, CCsvOutDlg)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgCabCsvOut::CDlgCabCsvOut(CQvDBMainDoc* doc, CWnd* parent) : CCsvOutDlg(IDD, doc, parent) {}

BOOL CDlgCabCsvOut::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!InitHeader("写真箱のCSV出力",
                  "写真箱ツリーをCSVファイルに出力します。出力先を設定して「出力」ボタンをクリックしてください。"))
    return TRUE;
  InitPath(MainOption.m_strCsvCabPath, "写真箱.CSV");
  return TRUE;
}

namespace {

void CollectItem(CTreeCtrl& tree, HTREEITEM item, CConstruction* con, csvout::BoxNode& node) {
  CCabinet* box = con->FindByID((int)tree.GetItemData(item));
  if (box) node.name = box->Name();
  for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child)) {
    node.children.emplace_back();
    CollectItem(tree, child, con, node.children.back());
  }
}

}  // namespace

bool CDlgCabCsvOut::CollectTree(CQvDBMainDoc* doc, csvout::BoxNode& top) {
  CLeftView* pane = doc ? doc->GetLeftView() : nullptr;
  CTreeCtrl* tree = pane ? pane->GetTree() : nullptr;
  CConstruction* con = doc ? doc->GetConstruction() : nullptr;
  if (!tree || !con) return false;
  // The first root is the construction's top box; the trash box, the second
  // root, is not written.
  HTREEITEM root = tree->GetRootItem();
  if (!root) return false;
  CollectItem(*tree, root, con, top);
  return true;
}

void CDlgCabCsvOut::OnOK() {
  GetDlgItemText(1369, m_strPath);
  if (m_strPath.IsEmpty()) {
    AfxMessageBox("出力先が指定されていません。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!ConfirmOverwrite()) return;
  csvout::BoxNode top;
  if (!CollectTree(m_pDoc, top)) return;
  CWaitCursor wait;
  if (!csvout::WriteFile(m_strPath, csvout::BoxTreeText(top, IsDlgButtonChecked(1367) != 0))) return;
  AfxMessageBox("CSVファイルを出力しました。", MB_OK | MB_ICONINFORMATION);
  EndDialog(IDOK);
}

void CDlgCabCsvOut::OnDestroy() {
  GetDlgItemText(1369, MainOption.m_strCsvCabPath);
  CDialog::OnDestroy();
}

// ---- Construction information ----------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgConCsvOut, CCsvOutDlg)
  ON_WM_DESTROY()
  ON_BN_CLICKED(1373, OnSetLib)
  ON_BN_CLICKED(1374, OnSetPhoto)
END_MESSAGE_MAP()

CDlgConCsvOut::CDlgConCsvOut(CQvDBMainDoc* doc, CWnd* parent)
    : CCsvOutDlg(IDD, doc, parent), m_pTable(&fldConstruction), m_bOnlyLib(false) {}

CStringArray& CDlgConCsvOut::ItemList() {
  return (m_bOnlyLib || m_pTable == &fldConstruction) ? MainOption.m_aryLibItem : MainOption.m_aryPhotoItem;
}

void CDlgConCsvOut::FillLists() {
  m_all.ResetContent();
  for (int i = 0; i < m_pTable->GetSize(); i++) m_all.AddString((*m_pTable)[i].View());
  m_items.ResetContent();
  CStringArray& list = ItemList();
  for (INT_PTR i = 0; i < list.GetSize(); i++) m_items.AddString(list[i]);
}

BOOL CDlgConCsvOut::OnInitDialog() {
  CDialog::OnInitDialog();
  m_all.SubclassDlgItem(1375, this);
  m_items.SubclassDlgItem(1376, this);
  if (!InitHeader("工事情報のCSV出力",
                  "工事情報をCSVファイルに出力します。出力先を設定して「出力」ボタンをクリックしてください。"))
    return TRUE;
  bool photoSet = MainOption.m_nPhotoConst == 1;
  CheckRadioButton(1373, 1374, photoSet ? 1374 : 1373);
  m_pTable = photoSet ? &fldConstruction2 : &fldConstruction;
  CConstruction* con = m_pDoc->GetConstruction();
  int kind = con ? con->GetEnterKbn() : 0;
  if (kind == 4 || (kind >= 7 && kind <= 10)) {
    // Only the completion-documents set: the choice is hidden and the rest
    // moves up into its place.
    m_bOnlyLib = true;
    m_pTable = &fldConstruction;
    for (UINT id : {1373u, 1374u, 1379u}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      if (child == &m_header) continue;
      CRect r;
      child->GetWindowRect(&r);
      ScreenToClient(&r);
      child->MoveWindow(r.left, r.top - 50, r.Width(), r.Height());
    }
    CRect w;
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, w.Width(), w.Height() - 50, SWP_NOMOVE | SWP_NOZORDER);
  }
  FillLists();
  InitPath(MainOption.m_strCsvConPath, "工事情報.CSV");
  UpdateButtons();
  return TRUE;
}

void CDlgConCsvOut::SwitchSet(int photoSet) {
  CSiteFieldsNameDef* table = photoSet ? &fldConstruction2 : &fldConstruction;
  if (table == m_pTable) return;
  ListTexts(m_items, ItemList());
  m_pTable = table;
  MainOption.m_nPhotoConst = photoSet;
  FillLists();
  UpdateButtons();
}

void CDlgConCsvOut::OnSetLib() { SwitchSet(0); }
void CDlgConCsvOut::OnSetPhoto() { SwitchSet(1); }

void CDlgConCsvOut::OnOK() {
  GetDlgItemText(1369, m_strPath);
  if (m_strPath.IsEmpty()) {
    AfxMessageBox("出力先が指定されていません。\n[参照]ボタンをクリックし出力先を指定してください。",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!ConfirmOverwrite()) return;
  CStringArray items;
  ListTexts(m_items, items);
  if (items.GetSize() > 0) {
    CWaitCursor wait;
    if (!csvout::WriteFile(m_strPath, csvout::ConstructionText(m_pDoc->GetConstruction(), *m_pTable, items))) return;
  }
  AfxMessageBox("CSVファイルを出力しました。", MB_OK | MB_ICONINFORMATION);
  EndDialog(IDOK);
}

void CDlgConCsvOut::OnDestroy() {
  if (m_items.GetSafeHwnd() && m_pDoc) ListTexts(m_items, ItemList());
  GetDlgItemText(1369, MainOption.m_strCsvConPath);
  CDialog::OnDestroy();
}

// ---- Photo information -----------------------------------------------------------

int SelectCsvPictures(CQvDBMainDoc* doc, int box, int mode, std::vector<long>& ids) {
  ids.clear();
#ifdef PD_HAVE_PRINT_JOBS
  CConstructionPhotos photos(doc->GetConstruction());
  CBPrintData job;
  job.m_pSource = &photos;
  int n = job.SelectPictures(box, mode);
  ids.assign(job.m_pics.begin(), job.m_pics.end());
  return n;
#else
  (void)doc;
  (void)box;
  (void)mode;
  return 0;
#endif
}

BEGIN_MESSAGE_MAP(CDlgPicCsvOut, CCsvOutDlg)
  ON_WM_DESTROY()
  ON_BN_CLICKED(1135, OnChoice)
  ON_BN_CLICKED(1136, OnChoice)
  ON_BN_CLICKED(1137, OnChoice)
  ON_BN_CLICKED(1138, OnChoice)
  ON_BN_CLICKED(1139, OnChoice)
  ON_BN_CLICKED(1140, OnChoice)
END_MESSAGE_MAP()

CDlgPicCsvOut::CDlgPicCsvOut(CQvDBMainDoc* doc, CWnd* parent)
    : CCsvOutDlg(IDD, doc, parent), m_nBoxRange(0), m_nKind(0), m_nCount(0) {}

void CDlgPicCsvOut::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, 1135, m_nBoxRange);
  DDX_Radio(pDX, 1138, m_nKind);
  DDX_Text(pDX, 1369, m_strPath);
  if (CWnd* ok = GetDlgItem(IDOK))
    ok->EnableWindow(!m_strPath.IsEmpty() && m_items.GetSafeHwnd() && m_items.GetCount() > 0 && m_nCount > 0);
}

void CDlgPicCsvOut::UpdateButtons() {
  CCsvOutDlg::UpdateButtons();
  UpdateData(TRUE);
}

void CDlgPicCsvOut::Count() {
  UpdateData(TRUE);
  int box = 0;
  if (m_nBoxRange == 0) {
    CConstruction* shown = m_pDoc->IsNoFillingCab(m_pDoc->m_nCurCab) && m_pDoc->m_pNoFilling ? m_pDoc->m_pNoFilling
                                                                                              : m_pDoc->GetConstruction();
    box = shown ? (int)shown->RootID() : 0;
  } else {
    box = m_pDoc->m_nCurCab;
  }
  m_nCount = SelectCsvPictures(m_pDoc, box, m_nBoxRange + 4 * m_nKind, m_ids);
  CString text;
  text.Format("出力写真件数:%d件", m_nCount);
  SetDlgItemText(1370, text);
  UpdateData(FALSE);
}

BOOL CDlgPicCsvOut::OnInitDialog() {
  m_all.SubclassDlgItem(1375, this);
  m_items.SubclassDlgItem(1376, this);
  CDialog::OnInitDialog();
  if (!InitHeader("写真情報のCSV出力",
                  "写真情報をCSVファイルに出力します。出力先を設定して「出力」ボタンをクリックしてください。"))
    return TRUE;
  for (int i = 0; i < fldPicture.GetSize(); i++) m_all.AddString(fldPicture[i].View());
  m_all.SetSel(0, TRUE);
  for (INT_PTR i = 0; i < MainOption.m_aryPicInfItem.GetSize(); i++) m_items.AddString(MainOption.m_aryPicInfItem[i]);
  InitPath(MainOption.m_strCsvPicPath, "写真情報.CSV");
  // The box range and the photo kind of the print dialog's photo choice.
  unsigned word = (unsigned)MainOption.m_nPrtSetting;
  m_nBoxRange = (int)std::min(2u, word & 3);
  m_nKind = (int)std::min(2u, (word >> 2) & 3);
  UpdateData(FALSE);
  Count();
  UpdateButtons();
  return TRUE;
}

void CDlgPicCsvOut::OnChoice() { Count(); }

void CDlgPicCsvOut::OnOK() {
  UpdateData(TRUE);
  if (m_strPath.IsEmpty()) {
    AfxMessageBox("出力先が指定されていません。\n[参照]ボタンをクリックし出力先を指定してください。",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!ConfirmOverwrite()) return;
  CStringArray items;
  ListTexts(m_items, items);
  CFile file;
  CFileException* error = new CFileException;
  if (!file.Open(m_strPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, error)) {
    error->ReportError();
    error->Delete();
    return;
  }
  error->Delete();
  int done = 0;
  {
    CDlgCancel cancel(this);
    cancel.DoCreate(this);
    cancel.ShowWindow(SW_SHOW);
    try {
      done = csvout::WritePictures(file, m_pDoc->GetConstruction(), m_ids, items, &cancel);
    } catch (CFileException* e) {
      e->ReportError();
      e->Delete();
      done = 0;
    }
    cancel.DoExit();
  }
  file.Close();
  if (!done) {
    CString question;
    question.Format("処理が中断されました。ファイル｢%s｣を削除しますか？", (LPCTSTR)splitename(m_strPath));
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) CFile::Remove(m_strPath);
  } else {
    AfxMessageBox("CSVファイルを出力しました。", MB_OK | MB_ICONINFORMATION);
  }
  EndDialog(IDOK);
}

void CDlgPicCsvOut::OnDestroy() {
  if (m_items.GetSafeHwnd()) ListTexts(m_items, MainOption.m_aryPicInfItem);
  GetDlgItemText(1369, MainOption.m_strCsvPicPath);
  CDialog::OnDestroy();
}
