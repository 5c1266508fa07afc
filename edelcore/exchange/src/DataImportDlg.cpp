#include "DataImportDlg.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <afxdlgs.h>
#include <edelres/EdelResId.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include "BaseDoc.h"
#include "ExchangeUi.h"
#include "FileDialogs.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "ReadXml.h"

namespace {

const char kPlacementEntry[] = "DataImportDlg_Placement";
const char kChooseData[] = "取り込むデータにチェックをいれ取り込みボタンをクリックしてください。";

const exchange::LayoutIds kLayout = {IDC_EDEL_IMPORT_LABEL,   IDC_EDEL_IMPORT_SOURCE, IDC_EDEL_EXPORT_BROWSE,
                                     IDC_EDEL_EXPORT_FRAME,   IDC_EDEL_EXPORT_TITLE,  IDC_EDEL_IMPORT_LIST,
                                     IDC_EDEL_IMPORT_MESSAGE, IDC_EDEL_IMPORT_PROGRESS, 80, 100};

CString AttOf(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}

// Drive and directory of a path, without the trailing separator.
CString FolderOf(const CString& strPath) {
  char szDrive[_MAX_DRIVE] = "", szDir[_MAX_DIR] = "";
  _splitpath(strPath, szDrive, szDir, nullptr, nullptr);
  CString s = CString(szDrive) + szDir;
  if (s.GetLength() > 1 && (s[s.GetLength() - 1] == '\\' || s[s.GetLength() - 1] == '/'))
    s = s.Left(s.GetLength() - 1);
  return s;
}

// The SPEC files of a folder, in listing order: regular files only (no
// links, no folders) whose name without extension is longer than four
// characters and begins with "SPEC".
std::vector<CString> SpecFiles(const CString& strFolder) {
  std::vector<CString> names;
  std::string dir = win::ToLinuxPath(strFolder);
  DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
  if (!d) return names;
  std::vector<std::string> entries;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    if (lstat((dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back(n);
  }
  closedir(d);
  std::sort(entries.begin(), entries.end());
  for (const std::string& n : entries) {
    CString strName(win::FromUtf8(n.c_str()).c_str());
    char szTitle[_MAX_FNAME] = "";
    _splitpath(strName, nullptr, nullptr, szTitle, nullptr);
    CString strTitle(szTitle);
    if (strTitle.GetLength() > 4 && strTitle.Left(4) == "SPEC") names.push_back(strName);
  }
  return names;
}

// The first `limit` bytes of a file (all of a smaller one); empty when it
// cannot be read.
std::string HeadOf(const CString& strPath, size_t limit) {
  std::ifstream in(win::ToLinuxPath(strPath), std::ios::binary);
  if (!in) return std::string();
  std::string text(limit, '\0');
  in.read(&text[0], static_cast<std::streamsize>(limit));
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// The DTD a delivered XML names in its DOCTYPE, when that is a plain file
// name (the DTD lies beside the XML); empty otherwise.
std::string DoctypeDtd(const std::string& xml) {
  size_t at = xml.find("<!DOCTYPE");
  if (at == std::string::npos) return std::string();
  size_t end = xml.find('>', at);
  size_t sys = xml.find("SYSTEM", at);
  if (sys == std::string::npos || sys > end) return std::string();
  size_t q = xml.find_first_of("\"'", sys);
  if (q == std::string::npos || q > end) return std::string();
  size_t q2 = xml.find(xml[q], q + 1);
  if (q2 == std::string::npos || q2 > end) return std::string();
  std::string name = xml.substr(q + 1, q2 - q - 1);
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..")
    return std::string();
  return name;
}

// The children the DTD's content model of `root` names, each with whether
// it may repeat (marked * or +, or inside a repeated group). False when the
// DTD has no declaration of the element.
bool RootModel(const std::string& dtd, const std::string& root, std::vector<std::pair<std::string, bool>>& names) {
  const std::string decl = "<!ELEMENT " + root;
  size_t at = 0;
  for (;; at += decl.size()) {
    at = dtd.find(decl, at);
    if (at == std::string::npos) return false;
    char next = at + decl.size() < dtd.size() ? dtd[at + decl.size()] : '\0';
    if (next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '(') break;
  }
  size_t open = dtd.find('(', at), end = dtd.find('>', at);
  if (open == std::string::npos || end == std::string::npos || open > end) return false;
  const std::string model = dtd.substr(open, end - open);
  // Every place inside a group marked * or + repeats.
  std::vector<size_t> opens;
  std::vector<bool> repeatAt(model.size(), false);
  for (size_t i = 0; i < model.size(); ++i) {
    if (model[i] == '(') opens.push_back(i);
    if (model[i] == ')' && !opens.empty()) {
      char mark = i + 1 < model.size() ? model[i + 1] : '\0';
      if (mark == '*' || mark == '+')
        for (size_t k = opens.back(); k <= i; ++k) repeatAt[k] = true;
      opens.pop_back();
    }
  }
  auto isName = [](char c) {
    return !(c == '(' || c == ')' || c == ',' || c == '|' || c == '?' || c == '*' || c == '+' || c == ' ' ||
             c == '\t' || c == '\r' || c == '\n');
  };
  for (size_t i = 0; i < model.size();) {
    if (!isName(model[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < model.size() && isName(model[j])) ++j;
    std::string name = model.substr(i, j - i);
    char mark = j < model.size() ? model[j] : '\0';
    if (name != "#PCDATA") names.emplace_back(name, repeatAt[i] || mark == '*' || mark == '+');
    i = j;
  }
  return true;
}

}  // namespace

namespace {

// "path = text" of every leaf with text below a record; where a stored file
// lies (file_path) is the construction's, not the delivery's.
void RecordLeaves(CNodeOb* p, const std::string& path, std::multiset<std::string>& out) {
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    CNodeOb* c = p->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    const std::string name = static_cast<LPCTSTR>(c->EleName());
    if (name == "file_path") continue;
    bool inner = false;
    for (int k = 0; k < c->GetChildCnt() && !inner; ++k) inner = c->GetChild(k)->GetNodeType() == CNodeOb::NODE_ELEMENT;
    if (inner) {
      RecordLeaves(c, path + "/" + name, out);
      continue;
    }
    CString text;
    c->GetChildText(&text);
    if (!text.IsEmpty()) out.insert(path + "/" + name + " = " + static_cast<LPCTSTR>(text));
  }
}

// Whether every item of `item` is an item of `record`: the same record read
// in before (the record may hold more, its construction's own attributes).
bool HoldsAll(const std::multiset<std::string>& record, const std::multiset<std::string>& item) {
  if (item.empty()) return false;
  for (const std::string& leaf : item)
    if (!record.count(leaf)) return false;
  return true;
}

}  // namespace

// How many of the items already are records of the binder: a delivery read
// in a second time would add them again.
int CDataImportDlg::CountAlreadyImported(CNodeOb* pBinder, const std::vector<CNodeOb*>& items) {
  if (!pBinder) return 0;
  std::vector<std::multiset<std::string>> records;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* c = pBinder->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    records.emplace_back();
    RecordLeaves(c, "", records.back());
  }
  // An empty binder holds none of them (the items' leaves are not gathered).
  if (records.empty()) return 0;
  int n = 0;
  for (CNodeOb* p : items) {
    std::multiset<std::string> leaves;
    RecordLeaves(p, "", leaves);
    for (const auto& r : records)
      if (HoldsAll(r, leaves)) {
        ++n;
        break;
      }
  }
  return n;
}

int CDataImportDlg::SetAsideHeader(CNodeOb* pTree, const CString& strXmlPath) {
  if (!pTree) return 0;
  const std::string root = static_cast<LPCTSTR>(pTree->EleName());
  // What the binder's DTD places beside its records: what its root holds
  // once at most, and the makers' tags. The envelope names the published
  // binder DTDs use when the DTD cannot be read (missing, or in another
  // encoding than the XML's).
  std::vector<std::string> header;
  std::string dtdName = DoctypeDtd(HeadOf(strXmlPath, 4096));
  std::vector<std::pair<std::string, bool>> model;
  if (!dtdName.empty() &&
      RootModel(HeadOf(FolderOf(strXmlPath) + "\\" + dtdName.c_str(), 1 << 20), root, model)) {
    for (const auto& m : model)
      if (!m.second || m.first == "ソフトメーカ用TAG") header.push_back(m.first);
  } else {
    header = {"基礎情報", "ソフトウェア情報", "共通情報", "ソフトメーカ用TAG"};
  }
  int n = 0;
  for (int i = pTree->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = pTree->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (std::find(header.begin(), header.end(), std::string(static_cast<LPCTSTR>(c->EleName()))) == header.end())
      continue;
    pTree->DelChild(c, 1);
    ++n;
  }
  return n;
}

BEGIN_MESSAGE_MAP(CDataImportDlg, edelcore::CSizingDlg)
  ON_BN_CLICKED(IDC_EDEL_EXPORT_BROWSE, OnBrowse)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_DESTROY()
  ON_MESSAGE(exchange::WM_EXCHANGE_UI, OnPostedUi)
  ON_MESSAGE(WM_EDEL_IMPORT_FINISHED, OnImportFinished)
END_MESSAGE_MAP()

namespace {
// The import dialogs that live, for ChosenFileOf.
std::mutex g_liveMutex;
std::set<const CDataImportDlg*> g_live;
}  // namespace

CDataImportDlg::CDataImportDlg(CNodeOb* pBinder, CWnd* pParent)
    : CSizingDlg(IDD_EDEL_DATAIMPORT, pParent),
      m_strDataName(AttOf(pBinder, "data_name")),
      m_strEleName(pBinder ? pBinder->GetEleName(0) : CString()),
      m_pDoc(exchange::CurrentDoc()),
      m_pFrame(exchange::CurrentFrame()),
      m_pBinder(pBinder),
      m_pFeed(new exchange::LogFeed(*this, m_editMessage, m_ctrlProgress)) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  g_live.insert(this);
}

bool CDataImportDlg::ChosenFileOf(long lUser, CString& strPath) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  auto* pDlg = reinterpret_cast<const CDataImportDlg*>(lUser);
  if (!lUser || !g_live.count(pDlg)) return false;
  strPath = pDlg->m_strSourcePath;
  return true;
}

CDataImportDlg::~CDataImportDlg() {
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    g_live.erase(this);
  }
  if (m_pWorker) {
    m_pWorker->WaitForExit();
    delete m_pWorker;
  }
  delete m_pLoadTree;
  if (m_fontTitle.GetSafeHandle()) m_fontTitle.DeleteObject();
}

void CDataImportDlg::DoDataExchange(CDataExchange* pDX) {
  CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_IMPORT_SOURCE, m_editSource);
  DDX_Control(pDX, IDC_EDEL_IMPORT_MESSAGE, m_editMessage);
  DDX_Control(pDX, IDC_EDEL_IMPORT_PROGRESS, m_ctrlProgress);
  DDX_Control(pDX, IDC_EDEL_IMPORT_LIST, m_ctrlList);
  DDX_Control(pDX, IDC_EDEL_EXPORT_TITLE, m_staticTitle);
}

BOOL CDataImportDlg::OnInitDialog() {
  CSizingDlg::OnInitDialog();
  HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(IDI_EDEL_ICON_25129), RT_GROUP_ICON);
  m_header.SetHeaderData(::LoadIcon(hRes, MAKEINTRESOURCE(IDI_EDEL_ICON_25129)), "データの取り込み",
                         m_strDataName == "spec" ? "参照ボタンをクリックしてSPECフォルダを指定してください。"
                                                 : "参照ボタンをクリックして取り込むデータを指定してください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(60);
  m_header.MoveHeader(this);

  exchange::MakeTitleFont(m_fontTitle);
  m_staticTitle.SetFont(&m_fontTitle, TRUE);
  m_ctrlList.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_ctrlList.SetExtendedStyle(m_ctrlList.GetExtendedStyle() | 0x235);
  exchange::SetupColumns(m_ctrlList, m_pDoc, m_strDataName, m_strTitleDetail);

  CString strTitle;
  strTitle.Format("%s ( %s ) の取り込み", (LPCTSTR)m_strEleName, (LPCTSTR)m_strTitleDetail);
  m_staticTitle.SetWindowText(strTitle);

  exchange::ApplyPlacement(this, kPlacementEntry);
  Layout();
  EnableCtrl(IDOK, FALSE);
  return TRUE;
}

void CDataImportDlg::Layout() {
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
  exchange::LayoutControls(this, kLayout);
}

void CDataImportDlg::OnSize(UINT nType, int cx, int cy) {
  CSizingDlg::OnSize(nType, cx, cy);
  Layout();
}

void CDataImportDlg::OnSizing(UINT nSide, LPRECT pRect) {
  CSizingDlg::OnSizing(nSide, pRect);
  exchange::KeepMinimumSize(nSide, pRect, 500, 370);
}

void CDataImportDlg::OnDestroy() {
  m_pFeed->Stop();
  // The rows point into the loaded tree: they go first.
  if (m_ctrlList.GetSafeHwnd()) m_ctrlList.DeleteAllItems();
  delete m_pLoadTree;
  m_pLoadTree = nullptr;
  exchange::SavePlacement(this, kPlacementEntry);
  CSizingDlg::OnDestroy();
}

void CDataImportDlg::OnCancel() {
  if (m_pWorker) return;  // a worker uses the dialog and its tree
  CSizingDlg::OnCancel();
}

void CDataImportDlg::EnableCtrl(UINT nID, BOOL bEnable) {
  if (CWnd* p = GetDlgItem(nID)) p->EnableWindow(bEnable);
}

void CDataImportDlg::AppendLog(LPCTSTR lpszFormat, ...) {
  CString s;
  va_list args;
  va_start(args, lpszFormat);
  s.FormatV(lpszFormat, args);
  va_end(args);
  // A worker's lines go to the log a batch at a time.
  if (AfxIsGuiThread())
    m_pFeed->Show(s, 0, 0);
  else
    m_pFeed->Add(s, 0, 0);
}

void CDataImportDlg::StepProgressTo(int n) {
  if (AfxIsGuiThread()) {
    m_pFeed->Flush();
    exchange::StepProgressTo(m_ctrlProgress, n);
  } else {
    m_pFeed->Post([this, n] { exchange::StepProgressTo(m_ctrlProgress, n); });
  }
}

int CDataImportDlg::Ask(LPCTSTR lpszText, UINT nType) {
  // The lines that led to the question are shown before it.
  m_pFeed->Sync();
  return AfxMessageBox(lpszText, nType);
}

LRESULT CDataImportDlg::OnPostedUi(WPARAM, LPARAM lParam) { return exchange::RunPostedUi(lParam); }

void CDataImportDlg::StartWorker(AFX_THREADPROC pfn) {
  // The document's tree is changed or read by the worker: the frame's
  // timers, lists and input pages keep off it until the worker has ended.
  if (m_pFrame) m_pFrame->SetBusy(1);
  m_pWorker = AfxBeginThread(pfn, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!m_pWorker) {
    if (m_pFrame) m_pFrame->SetBusy(0);
    return;
  }
  m_pWorker->m_bAutoDelete = FALSE;
  m_pWorker->ResumeThread();
}

void CDataImportDlg::JoinWorker() {
  if (!m_pWorker) return;
  // Messages keep flowing while the thread winds down (it may still be
  // waiting for an answer shown on this thread).
  while (m_pWorker->WaitForExit(0) == STILL_ACTIVE) {
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else {
      AfxPumpPendingMessages();
    }
  }
  delete m_pWorker;
  m_pWorker = nullptr;
  if (m_pFrame) m_pFrame->SetBusy(0);
}

void CDataImportDlg::ClearSource() {
  if (AfxIsGuiThread())
    m_editSource.SetWindowText("");
  else
    m_pFeed->Post([this] { m_editSource.SetWindowText(""); });
}

void CDataImportDlg::OnBrowse() {
  if (m_pWorker) return;
  if (m_strDataName == "spec") {
    BrowseSpecFolder();
    return;
  }
  CString strFilter;
  strFilter.Format("XMLﾌｧｲﾙ(*.XML)|%s||", (LPCTSTR)m_strTitleDetail);
  CCustomFileDlg dlg(TRUE, "CSV", m_strTitleDetail, 0x1A04, strFilter, nullptr);
  dlg.m_ofn.lpstrTitle = "取り込むデータ";
  if (dlg.DoModal() != IDOK) return;
  m_strSourcePath = dlg.GetPathName();
  m_editSource.SetWindowText(m_strSourcePath);

  // Prepared here, on the GUI thread; the worker reads and checks.
  EnableCtrl(IDC_EDEL_EXPORT_BROWSE, FALSE);
  EnableCtrl(IDCANCEL, FALSE);
  EnableCtrl(IDOK, FALSE);
  m_ctrlList.DeleteAllItems();
  m_editMessage.SetWindowText("");
  m_ctrlProgress.SetRange(0, 100);
  m_ctrlProgress.SetPos(0);
  m_ctrlProgress.SetStep(1);
  delete m_pLoadTree;
  m_pLoadTree = nullptr;
  StartWorker(LoadAndCheck);
  if (!m_pWorker) {
    EnableCtrl(IDC_EDEL_EXPORT_BROWSE, TRUE);
    EnableCtrl(IDCANCEL, TRUE);
  }
}

UINT CDataImportDlg::LoadAndCheck(LPVOID pParam) {
  auto* pDlg = static_cast<CDataImportDlg*>(pParam);
  BOOL bShow = FALSE;
  CReadXml reader(0);  // the dialog takes the tree over
  if (reader.ReadFileSax(pDlg->m_strSourcePath, false) == 1 && reader.GetObTree()) {
    pDlg->m_pLoadTree = reader.GetObTree();
    reader.m_pObTree = nullptr;
    SetAsideHeader(pDlg->m_pLoadTree, pDlg->m_strSourcePath);
    bShow = pDlg->CheckLoaded();
  } else {
    delete reader.GetObTree();
    reader.m_pObTree = nullptr;
    pDlg->AppendLog("XMLファイルの読み込みに失敗しました...\n");
    // The file, and where and why it could not be read: an unassigned code
    // where it stands, else the line where it stops being well-formed.
    pDlg->AppendLog("%s\n", static_cast<LPCTSTR>(reader.FailureText(pDlg->m_strSourcePath)));
  }
  exchange::PostUi(pDlg, [pDlg, bShow] {
    pDlg->JoinWorker();
    // Everything the worker reported is shown before the rows.
    pDlg->m_pFeed->Flush();
    if (bShow) pDlg->ShowLoaded();
    pDlg->EnableCtrl(IDC_EDEL_EXPORT_BROWSE, TRUE);
    pDlg->EnableCtrl(IDCANCEL, TRUE);
  });
  return 0;
}

BOOL CDataImportDlg::CheckLoaded() {
  CBaseDoc* pDoc = m_pDoc;
  if (!pDoc) return TRUE;
  long lUser = reinterpret_cast<long>(this);
  AppendLog("データ構造の確認...\n");
  int r = pDoc->ChkDataStructure(m_strDataName, m_pLoadTree, nullptr, lUser, 25, 20);
  if (r == -1) Ask("データ構造の確認に失敗しました。", MB_OK);
  if (r > 0) {
    if (Ask("不正なデータ構造です。強制的に読み込みますか？\n（※一部、または全てのデータが読み込まれない場合があります。）",
                      MB_OKCANCEL) != IDOK) {
      ClearSource();
      return FALSE;
    }
    AppendLog("不要なノードの削除...\n");
    pDoc->DelUnNecData(m_strDataName, m_pLoadTree, ImportProgressCallback, lUser);
  }
  AppendLog("データ内容の確認...\n");
  r = pDoc->ChkDataContents(m_strDataName, m_pLoadTree, nullptr, lUser);
  if (r < 0) Ask("データ内容の確認に失敗しました", MB_OK);
  if (r > 0) {
    if (Ask("不正な内容のデータが存在します。不正なデータを削除して読み込みます。よろしいですか？\n",
                      MB_OKCANCEL) != IDOK) {
      ClearSource();
      return FALSE;
    }
    AppendLog("不正なデータの削除...\n");
    pDoc->DelUnNecText(m_strDataName, m_pLoadTree, ImportProgressCallback, lUser);
  }
  CString strFolder = FolderOf(m_strSourcePath);
  AppendLog("ファイルの確認...\n");
  r = pDoc->ChkFilePlace(m_strDataName, strFolder, m_pLoadTree, nullptr, lUser, 65, 20);
  if (r > 0) {
    if (Ask("存在しないファイルがあります。強制的に読み込みますか？\n（※強制的に読み込んだ場合、存在しないファイルのデータは削除されます）",
                      MB_OKCANCEL) != IDOK) {
      ClearSource();
      return FALSE;
    }
    AppendLog("存在しないファイルおよびデータの削除...\n");
    pDoc->DelNotFindFile(m_strDataName, strFolder, m_pLoadTree, ImportProgressCallback, lUser);
  }
  return TRUE;
}

void CDataImportDlg::ShowLoaded() {
  AppendLog("取り込み可能なデータの表示...\n");
  if (exchange::FillRows(m_ctrlList, m_pLoadTree, FALSE) == 0) {
    AfxMessageBox("取り込めるデータがありません。", MB_OK);
    return;
  }
  EnableCtrl(IDOK, TRUE);
  m_header.SetDescText(kChooseData);
  if (m_header.GetSafeHwnd()) m_header.Invalidate();
}

void CDataImportDlg::BrowseSpecFolder() {
  CWinApp* pApp = AfxGetApp();
  CString strStart = pApp ? pApp->GetProfileString("Setting", "ImportPath", "") : CString();
  CFolderDialog browse("SPECフォルダを選択してください。", strStart, this, 0x41);
  if (browse.DoModal() != IDOK) {
    EnableCtrl(IDC_EDEL_EXPORT_BROWSE, TRUE);
    EnableCtrl(IDCANCEL, TRUE);
    return;
  }
  CString strFolder(browse.GetFolderPath());
  if (pApp) pApp->WriteProfileString("Setting", "ImportPath", strFolder);
  EnableCtrl(IDC_EDEL_EXPORT_BROWSE, FALSE);
  EnableCtrl(IDOK, FALSE);
  EnableCtrl(IDCANCEL, FALSE);
  m_ctrlList.DeleteAllItems();
  delete m_pLoadTree;
  m_pLoadTree = nullptr;
  if (strFolder.GetLength() > 1 && strFolder[strFolder.GetLength() - 1] == '\\')
    strFolder = strFolder.Left(strFolder.GetLength() - 1);
  CString strTail = strFolder.Right(4);
  strTail.MakeUpper();
  if (strTail == "SPEC") {
    std::vector<CString> names = SpecFiles(strFolder);
    if (names.empty()) {
      AfxMessageBox("取り込めるファイルがありません。", MB_OK);
    } else {
      m_pLoadTree = new CNodeOb(CString("特記仕様書"), nullptr);
      for (const CString& name : names) {
        int nRow = m_ctrlList.InsertItem(m_ctrlList.GetItemCount(), name);
        CNodeOb* pFile = m_pLoadTree->AddChild(CString("file_name"), name);
        m_ctrlList.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pFile));
        m_ctrlList.SetCheck(nRow, TRUE);
      }
      m_editSource.SetWindowText(strFolder);
      EnableCtrl(IDOK, TRUE);
      m_header.SetDescText(kChooseData);
      if (m_header.GetSafeHwnd()) m_header.Invalidate();
    }
  }
  EnableCtrl(IDC_EDEL_EXPORT_BROWSE, TRUE);
  EnableCtrl(IDCANCEL, TRUE);
}

void CDataImportDlg::OnOK() {
  if (m_pWorker) return;
  const UINT four[] = {IDC_EDEL_EXPORT_BROWSE, IDC_EDEL_IMPORT_LIST, IDOK, IDCANCEL};
  for (UINT id : four) EnableCtrl(id, FALSE);
  m_editMessage.SetWindowText("");
  m_ctrlProgress.SetRange(0, 100);
  m_ctrlProgress.SetPos(0);
  m_ctrlProgress.SetStep(1);
  if (m_ctrlList.GetItemCount() == 0) {
    AfxMessageBox("出力するデータがありません。データ出力ダイアログを閉じます。", MB_OK);
    EndDialog(IDOK);
    return;
  }
  m_runItems.clear();
  for (int i = 0; i < m_ctrlList.GetItemCount(); ++i) {
    auto* p = reinterpret_cast<CNodeOb*>(m_ctrlList.GetItemData(i));
    if (m_ctrlList.GetCheck(i) && p) m_runItems.push_back(p);
  }
  if (m_runItems.empty()) {
    AfxMessageBox("出力するデータが選択されていません。", MB_OK);
    for (UINT id : four) EnableCtrl(id, TRUE);
    return;
  }
  // Reading the same delivery in again would give the binder a second,
  // identical record of each item: the user is asked first.
  if (int same = CountAlreadyImported(m_pBinder, m_runItems)) {
    CString text;
    text.Format("選択されたデータのうち %d 件は、同じ内容のデータが既にあります。\n"
                "重複して取り込みますか？",
                same);
    if (AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) {
      for (UINT id : four) EnableCtrl(id, TRUE);
      return;
    }
  }
  CString strSource;
  m_editSource.GetWindowText(strSource);
  m_strRunFolder = m_strDataName == "spec" ? strSource : FolderOf(strSource);
  if (m_strRunFolder.GetLength() > 1 && m_strRunFolder[m_strRunFolder.GetLength() - 1] == '\\')
    m_strRunFolder = m_strRunFolder.Left(m_strRunFolder.GetLength() - 1);
  StartWorker(RunImport);
  if (!m_pWorker) {
    for (UINT id : four) EnableCtrl(id, TRUE);
  }
}

UINT CDataImportDlg::RunImport(LPVOID pParam) {
  auto* pDlg = static_cast<CDataImportDlg*>(pParam);
  pDlg->AppendLog("データの取り込み...\n");
  CNodeList items(0);  // the rows' nodes stay in the loaded tree
  for (CNodeOb* p : pDlg->m_runItems) items.AddTail(p);
  pDlg->m_nFileCount = 0;
  int nResult = pDlg->m_pDoc ? pDlg->m_pDoc->DataImport(pDlg->m_strDataName, pDlg->m_strRunFolder, &items,
                                                       ImportProgressCallback, reinterpret_cast<long>(pDlg))
                             : 0;
  // Only a positive result is a finished import; the base's -1 (nothing
  // done) is reported like a failure.
  if (nResult <= 0) pDlg->Ask("error : CDataImportDlg::DataImport", MB_OK);
  pDlg->AppendLog("%d 個のﾌｧｲﾙを取込みました。\n", pDlg->m_nFileCount.load());
  pDlg->AppendLog(nResult > 0 ? "データの取り込みが完了しました。\n" : "処理を中断しました。\n");
  pDlg->StepProgressTo(100);
  pDlg->m_pFeed->Post([pDlg] {
    for (UINT id : {static_cast<UINT>(IDC_EDEL_EXPORT_BROWSE), static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL),
                    static_cast<UINT>(IDC_EDEL_IMPORT_LIST)})
      pDlg->EnableCtrl(id, TRUE);
  });
  ::PostMessage(pDlg->GetSafeHwnd(), WM_EDEL_IMPORT_FINISHED, 0, 0);
  return 0;
}

LRESULT CDataImportDlg::OnImportFinished(WPARAM, LPARAM) {
  if (!m_pWorker) return 0;
  JoinWorker();
  // Everything the worker reported is shown before the views hear of it.
  m_pFeed->Flush();
  if (!m_pDoc) return 0;
  CLeftViewBase* pTree = nullptr;
  for (POSITION pos = m_pDoc->GetFirstViewPosition(); pos && !pTree;)
    pTree = dynamic_cast<CLeftViewBase*>(m_pDoc->GetNextView(pos));
  m_pDoc->UpdateAllViews(nullptr, 1229, pTree ? pTree->GetSelectedItemData() : nullptr);
  if (pTree) pTree->UpdateTreeItemText(nullptr);
  return 0;
}

int CDataImportDlg::ImportProgressCallback(long lUser, CString, CString strText, int nPos, int nTotal, int nFlag) {
  auto* pDlg = reinterpret_cast<CDataImportDlg*>(lUser);
  if (!pDlg) return -1;
  if (nFlag) ++pDlg->m_nFileCount;
  // A worker's lines go to the log a batch at a time.
  if (AfxIsGuiThread())
    pDlg->m_pFeed->Show(strText, nPos, nTotal);
  else
    pDlg->m_pFeed->Add(strText, nPos, nTotal);
  return -1;
}
