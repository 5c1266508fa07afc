// The document window at 1280 x 1024 on a construction made here: 12
// binders, 300 folders and 20,000 records, 10,000 of them file records of one
// drawing binder, each with a small file. Times the binder tree's building
// with its texts (without the per-item pause, and with the pause the program
// keeps), and selecting the large binder until its first page shows every
// column and until the timer has filled every row. In the same run Qt's tree
// widget is filled with the same items, its table widget with the same rows,
// and find(1) lists the same files with their sizes and times. Prints each
// time, the share of its steps (the building dialog alone; the records and
// rows made on selecting the binder, the timer's fill) and the ratios
// (goal: at most 1.5 x).
//
//   docframe_bench [work folder]
#include <afxwin.h>
#include <afxext.h>
#include <shellapi.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "BenchSupport.h"
#include "ChangeViewWnd.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "ReadAnimeThread.h"
#include "UtilityView.h"
#include "win/codepage.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

const int kBinders = 12;
const char* const kJp[kBinders] = {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料", "工事写真",
                                   "段階確認",   "材料確認", "品質管理",   "出来形管理", "安全管理",   "工程表"};
const char* const kData[kBinders] = {"drawings", "meet",    "plan",    "drawingf", "othrs",  "photo",
                                     "stage",    "material", "quality", "form",     "safety", "schedule"};
// The large drawing binder; not the first, which the finished tree selects.
const int kLarge = 3;
const int kFolders = 300;
const int kRecords = 20000;
const int kFiles = 10000;
const char* const kKinds[] = {"平面図", "縦断図", "横断図", "構造図"};

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("DocFrameBench") {}
};
CBenchApp theApp;

// A module's document: its binders and the large binder's list definition.
class CFrameBenchDoc : public CBaseDoc {
 public:
  CFrameBenchDoc(const CString& strDataPath, int nConNum) {
    m_strDataPath = strDataPath;
    m_nConNum = nConNum;
    for (int i = 0; i < kBinders; ++i) {
      m_jp[i] = const_cast<char*>(kJp[i]);
      m_data[i] = const_cast<char*>(kData[i]);
    }
    m_jp[kBinders] = m_data[kBinders] = nullptr;
  }
  CString Criterion() override { return "MEKAN16"; }
  char** GetDataName() override { return m_data; }
  char** GetDataNameJp() override { return m_jp; }
  int GetDataCnt() override { return kBinders; }
  int RepairBinder(CNodeOb*) override { return 1; }

  // The large binder's list as a module's set-up defines it: a tab for
  // each kind of drawing, the record's fields and its file's.
  bool ReadListDefinitions(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<list_data><list data_name=\"" << kData[kLarge]
        << "\"><tab data_name=\"kind\"><t name=\"全体\"/>";
    for (const char* k : kKinds) out << "<t name=\"" << k << "\"/>";
    out << "</tab><column>";
    const char* const defs[][3] = {{"No", "", "number"},
                                   {"名称", "rec\\title", "title"},
                                   {"図面番号", "rec\\drawing_no", "drawing_no"},
                                   {"種別", "rec\\kind", "kind"},
                                   {"ファイル名", "rec\\file_path", "file_name"},
                                   {"サイズ", "rec\\file_path", "file_size"},
                                   {"更新日時", "rec\\file_path", "file_date"},
                                   {"ファイルの種類", "rec\\file_path", "file_type"}};
    int no = 0;
    for (const auto& d : defs)
      out << "<c no=\"" << no++ << "\" name=\"" << d[0] << "\" data_path=\"" << d[1] << "\" data_name=\"" << d[2]
          << "\" width=\"120\"/>";
    out << "</column></list></list_data>\r\n";
    out.close();
    InitListData();
    m_pListData = LoadXmlFile(win::ToWindowsPath(path).c_str());
    return m_pListData != nullptr;
  }

 private:
  char* m_jp[kBinders + 1];
  char* m_data[kBinders + 1];
};

class CBenchTree : public CLeftViewBase {
  DECLARE_DYNCREATE(CBenchTree)
};
IMPLEMENT_DYNCREATE(CBenchTree, CLeftViewBase)

double ThreadCpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A list that times its fill passes (the timer's messages).
class CBenchList : public CDataListViewBase {
  DECLARE_DYNCREATE(CBenchList)
 public:
  using CDataListViewBase::CreateDataList;
  using CDataListViewBase::UpdataViewData;
  double m_fillSec = 0;
  double m_fillCpu = 0;  // processor time of the passes
  int m_passes = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_TIMER) return CDataListViewBase::WindowProc(message, wParam, lParam);
    double t = bench::Now(), c = ThreadCpu();
    LRESULT r = CDataListViewBase::WindowProc(message, wParam, lParam);
    m_fillSec += bench::Now() - t;
    m_fillCpu += ThreadCpu() - c;
    ++m_passes;
    return r;
  }
};
IMPLEMENT_DYNCREATE(CBenchList, CDataListViewBase)

// A module's frame: the split windows, one list per binder.
class CBenchFrame : public CMainFrameBase {
  DECLARE_DYNCREATE(CBenchFrame)
 public:
  double m_listSec = 0;  // the list's part of the last switch
  // A binder's views come to the front and its list reads the binder.
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override {
    int nNum = GetViewNum(strDataName);
    m_pRightWnd->SwitchToView(0, nNum);
    m_pBottomWnd->SwitchToView(0, nNum);
    m_pBottomWnd->SwitchToView(1, nNum);
    SetViewHeight(strDataName);
    CDataListViewBase* pList = GetDataListViewFromNum(nNum);
    double t = bench::Now();
    if (pList) pList->InitViewListData(pNode);
    m_listSec = bench::Now() - t;
    return pList;
  }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!CreateSplitterWnd(RUNTIME_CLASS(CBenchTree), pContext)) return FALSE;
    m_pRightWnd->AddView(0, RUNTIME_CLASS(CEmptyView), pContext);
    m_pBottomWnd->AddView(0, RUNTIME_CLASS(CEmptyView), pContext);
    m_pBottomWnd->AddView(1, RUNTIME_CLASS(CEmptyView), pContext);
    for (const char* pszKind : kData)
      AddDataView(pszKind, RUNTIME_CLASS(CBenchList), RUNTIME_CLASS(CEmptyView), RUNTIME_CLASS(CEmptyView), pContext);
    m_pBaseWnd->SetInitialStatus();
    m_pMainWnd->ToggleSide(1);
    m_pBottomWnd->ToggleSide(1);
    m_pBaseWnd->ToggleSide(1);
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(CBenchFrame, CMainFrameBase)

// The data tree and the drawing files. The large binder holds the file
// records; the other records and the folders are spread over the others.
void Generate(const std::string& folder) {
  fs::create_directories(folder + "/DRAW");
  std::string bytes(600, 'x');
  char line[768];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(line, sizeof line, "%s/DRAW/D%05d.pdf", folder.c_str(), i + 1);
    std::ofstream(line, std::ios::binary) << "%PDF-1.4\n" << bytes;
  }
  std::ofstream out(folder + "/Dlv00001.dlv", std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata>\r\n<manage_info>\r\n"
      << "<criterion>MEKAN16</criterion>\r\n<check_flg>1</check_flg>\r\n"
      << "<dll_version>6, 5, 0, 0</dll_version>\r\n<dlv_version>3</dlv_version>\r\n</manage_info>\r\n"
      << "<完成図書データ>\r\n";
  const int others = kBinders - 1, titles = kRecords - kFiles;
  int folderNo = 0, titleNo = 0;
  for (int b = 0; b < kBinders; ++b) {
    out << "<" << kJp[b] << " data_name=\"" << kData[b] << "\" item_type=\"binder\" DTD_version=\"03\">\r\n";
    if (b == kLarge) {
      for (int i = 0; i < kFiles; ++i) {
        std::snprintf(line, sizeof line,
                      "<rec item_type=\"file\" no=\"%d\"><title>道路改良工事 図面 %d</title>"
                      "<drawing_no>D-%05d</drawing_no><kind>%s</kind>"
                      "<file_path>DRAW\\D%05d.pdf</file_path></rec>\r\n",
                      i + 1, i + 1, i + 1, kKinds[i % 4], i + 1);
        out << line;
      }
    } else {
      int slot = b < kLarge ? b : b - 1;
      int nFolders = kFolders * (slot + 1) / others - kFolders * slot / others;
      int nTitles = titles * (slot + 1) / others - titles * slot / others;
      // The binder's titles: a share at its top, the rest in its folders.
      int perGroup = nTitles / (nFolders + 1);
      auto titlesOut = [&](int n) {
        for (int i = 0; i < n; ++i, ++titleNo) {
          std::snprintf(line, sizeof line,
                        "<rec item_type=\"hyoudai\" no=\"%d\"><title>工事書類 No.%d</title>"
                        "<date>2026-12-%02d</date></rec>\r\n",
                        i + 1, titleNo + 1, titleNo % 28 + 1);
          out << line;
        }
      };
      titlesOut(nTitles - perGroup * nFolders);
      for (int f = 0; f < nFolders; ++f, ++folderNo) {
        std::snprintf(line, sizeof line, "<資料%03d item_type=\"folder\" folder_name=\"F%03d\">\r\n", folderNo + 1,
                      folderNo + 1);
        out << line;
        titlesOut(perGroup);
        std::snprintf(line, sizeof line, "</資料%03d>\r\n", folderNo + 1);
        out << line;
      }
    }
    out << "</" << kJp[b] << ">\r\n";
  }
  out << "</完成図書データ>\r\n</dlvdata>\r\n";
}

// Serves the window messages and Qt's events until done() says so; the
// seconds it took.
template <class Done>
double PumpUntil(Done done, double limit = 600) {
  double start = bench::Now();
  MSG msg;
  while (!done()) {
    bool any = false;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
      any = true;
    }
    QApplication::processEvents();
    if (!any) ::Sleep(1);
    if (bench::Now() - start > limit) return -1;
  }
  return bench::Now() - start;
}

// Serves what is pending now: the window messages, then Qt's events, the
// paints among them.
void ServePending() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  QApplication::processEvents();
}

bool RowFilled(CListCtrl* l, int row) {
  auto* p = reinterpret_cast<CItemData*>(l->GetItemData(row));
  return p && p->m_bFilled;
}

// Processor time (user and system) of this process and of its waited-for
// children: under load the steadier figure.
double Cpu() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
double ChildCpu() {
  rusage ru;
  getrusage(RUSAGE_CHILDREN, &ru);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return sec(ru.ru_utime) + sec(ru.ru_stime);
}

QString Q(const CString& s) { return QString::fromStdString(win::ToUtf8(std::string(s))); }

// The tree's items as parent index and text, in order.
void CollectTree(CTreeCtrl& t, HTREEITEM h, int parent, std::vector<std::pair<int, QString>>& out) {
  for (; h; h = t.GetNextSiblingItem(h)) {
    out.emplace_back(parent, Q(t.GetItemText(h)));
    CollectTree(t, t.GetChildItem(h), static_cast<int>(out.size()) - 1, out);
  }
}

// With DOCFRAME_BENCH_MARKS set, the start and end of the large binder's
// fill on the monotonic clock, to cut a profile taken with "perf record -k
// CLOCK_MONOTONIC" to it ("perf report --time a,b").
void Mark(const char* phase) {
  if (!std::getenv("DOCFRAME_BENCH_MARKS")) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "mark %s %ld.%06ld\n", phase, static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
}

// Builds and opens the frame on the document; null on failure.
CBenchFrame* OpenFrame(CFrameBenchDoc* pDoc) {
  CCreateContext ctx;
  ctx.m_pCurrentDoc = pDoc;
  auto* pFrame = new CBenchFrame;
  if (!pFrame->LoadFrame(25004, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) return nullptr;
  theApp.m_pMainWnd = pFrame;
  pFrame->MoveWindow(0, 0, 1280, 1024);
  pFrame->InitialUpdateFrame(pDoc, TRUE);
  pFrame->ShowWindow(SW_SHOW);
  pFrame->RecalcLayout();
  pFrame->GetRightWnd()->SetRowInfo(0, 600, 10);
  pFrame->GetRightWnd()->RecalcLayout();
  PumpUntil([] { return true; });
  return pFrame;
}

// The tree-building dialog alone, closed as soon as it stands: its share of
// the tree's time (shown, the frame disabled and enabled again, destroyed).
class CClosingTreeDlg : public CMakeTreeDlg {
 public:
  using CMakeTreeDlg::CMakeTreeDlg;
  BOOL OnInitDialog() override {
    CMakeTreeDlg::OnInitDialog();
    AllowClose();
    PostMessage(WM_CLOSE);
    return TRUE;
  }
};

double DialogAlone(CWnd* pParent) {
  CClosingTreeDlg dlg(pParent);
  double t = bench::Now();
  dlg.DoModal();
  return bench::Now() - t;
}

// Processor time of the process (user and system, every thread), seconds.
double ProcessorTime() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double TreeBuild(CLeftViewBase* pTree, int pauseMs, double* cpu = nullptr) {
  CLeftViewBase::SetInsertPause(pauseMs);
  double c = ProcessorTime();
  double t = bench::Now();
  int ok = pTree->CreateTree();
  // The tree painted, as Qt's is in its turn.
  ServePending();
  t = bench::Now() - t;
  if (cpu) *cpu = ProcessorTime() - c;
  return ok ? t : -1;
}

// Qt's tree filled with the same items, at the same size: seconds, and the
// processor time in *cpu.
double QtTreeFill(const std::vector<std::pair<int, QString>>& items, double* cpu) {
  // Set up as the document window's tree control is: one column without
  // a header, rows of one height, labels shown whole, the column fitted
  // once to its widest shown label after the fill (the tree control
  // scrolls sideways as the native one does; Qt's stretched last column
  // would do none of that work).
  QTreeWidget w;
  w.setHeaderHidden(true);
  w.setColumnCount(1);
  w.header()->setStretchLastSection(false);
  w.header()->setSectionResizeMode(0, QHeaderView::Interactive);
  w.setUniformRowHeights(true);
  w.resize(1280, 1024);
  w.show();
  QApplication::processEvents();
  double c = ProcessorTime();
  double s = bench::Now();
  std::vector<QTreeWidgetItem*> made;
  made.reserve(items.size());
  for (const auto& it : items) {
    auto* item = it.first < 0 ? new QTreeWidgetItem(&w) : new QTreeWidgetItem(made[it.first]);
    item->setText(0, it.second);
    made.push_back(item);
  }
  for (int i = 0; i < w.topLevelItemCount(); ++i) w.topLevelItem(i)->setExpanded(true);
  w.resizeColumnToContents(0);
  QApplication::processEvents();
  s = bench::Now() - s;
  c = ProcessorTime() - c;
  *cpu = c;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string root = argc > 1 ? std::string(argv[1]) : bench::MakeScratchRoot("docframe");
  if (root.empty()) return std::printf("no work folder\n"), 1;
  fs::create_directories(root);
  std::string folder = root + "/data";
  fs::remove_all(folder);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!AfxWinInit()) return 1;
  theApp.InitInstance();

  Generate(folder);
  std::printf("data tree: %d binders, %d folders, %d records (%d files of one binder)\n", kBinders, kFolders, kRecords,
              kFiles);
  auto* pDoc = new CFrameBenchDoc(win::ToWindowsPath(folder).c_str(), 1);
  pDoc->m_bAutoDelete = FALSE;
  if (!pDoc->OnOpenDocument(win::ToWindowsPath(folder + "/Dlv00001.dlv").c_str())) return std::printf("open failed\n"), 1;
  if (!pDoc->ReadListDefinitions(folder + "/list.xml")) return std::printf("no list definitions\n"), 1;
  CBenchFrame* pFrame = OpenFrame(pDoc);
  if (!pFrame) return std::printf("no frame\n"), 1;
  CLeftViewBase* pTree = pFrame->GetLeftViewBase();
  if (!pTree) return std::printf("no tree\n"), 1;

  // The start of the construction's work: the tree as the program builds it,
  // with its pause between items; then the tree again without the pause for
  // the comparison.
  const int kPause = CLeftViewBase::GetInsertPause();
  double paced = bench::Now();
  pFrame->StartProcess();
  paced = bench::Now() - paced;
  // The start left the first binder's views to paint; that is not the
  // tree's work. A build takes milliseconds, which a loaded machine varies
  // by as much: builds and fills of Qt's tree with the same items take turns,
  // so that neither side has the process's quieter moments to itself, and
  // the best of each is compared. DOCFRAME_TREE_RUNS builds the tree that
  // many times more (for a profile).
  ServePending();
  const int kTreeRounds = 7;
  double treeCpu = -1, tree = -1, qtTree = -1, qtTreeCpu = -1;
  std::vector<std::pair<int, QString>> shown;
  auto best = [](double v, double& b) {
    if (v >= 0 && (b < 0 || v < b)) b = v;
  };
  for (int i = 0; i < kTreeRounds; ++i) {
    double cpu = 0, took = TreeBuild(pTree, 0, &cpu);
    best(took, tree);
    if (took >= 0) best(cpu, treeCpu);
    // What the build left to the event loop (paints, the list's timers) is
    // served before Qt's turn, never inside it.
    double settled = bench::Now() + 0.1;
    PumpUntil([&] { return bench::Now() >= settled; });
    if (shown.empty()) {
      CTreeCtrl& t = pTree->GetTreeCtrl();
      CollectTree(t, t.GetRootItem(), -1, shown);
    }
    best(QtTreeFill(shown, &cpu), qtTree);
    best(cpu, qtTreeCpu);
  }
  const int treeRuns = bench::EnvInt("DOCFRAME_TREE_RUNS", 1);
  double repeated = 0, repeatedCpu = 0;
  for (int i = 1; i < treeRuns; ++i) {
    double cpu = 0;
    repeated += TreeBuild(pTree, 0, &cpu);
    repeatedCpu += cpu;
  }
  CLeftViewBase::SetInsertPause(kPause);
  double dialog = DialogAlone(pTree);
  const int dialogRuns = bench::EnvInt("DOCFRAME_DIALOG_RUNS", 1);
  double dialogs = 0, dialogsCpu = ThreadCpu();
  for (int i = 1; i < dialogRuns; ++i) dialogs += DialogAlone(pTree);
  dialogsCpu = ThreadCpu() - dialogsCpu;
  if (dialogRuns > 1)
    std::printf("  (building dialog opened %d times more: %.2f ms each, processor time %.2f ms each)\n", dialogRuns - 1,
                dialogs * 1000 / (dialogRuns - 1), dialogsCpu * 1000 / (dialogRuns - 1));
  CTreeCtrl& t = pTree->GetTreeCtrl();
  std::vector<std::pair<int, QString>> items;
  CollectTree(t, t.GetRootItem(), -1, items);
  std::printf("tree items: %zu\n", items.size());

  // Selecting the large binder: the first page with every column, then
  // every row.
  CNodeOb* pLarge = pDoc->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + kJp[kLarge]);
  HTREEITEM hLarge = pLarge ? pTree->SearchItem(pLarge, nullptr) : nullptr;
  if (!hLarge) return std::printf("large binder not in the tree\n"), 1;
  CDataListViewBase* pList = pFrame->GetDataListView(kData[kLarge]);
  CListCtrl* l = pList ? pList->GetListCtrl() : nullptr;
  if (!l) return std::printf("no list\n"), 1;
  Mark("fill");
  double start = bench::Now(), cpuStart = Cpu();
  t.SelectItem(hLarge);
  double selected = bench::Now() - start;
  double firstPage = PumpUntil([&] {
    int n = l->GetItemCount();
    if (n < kFiles) return false;
    int top = l->GetTopIndex(), page = l->GetCountPerPage();
    for (int i = top; i < n && i < top + page; ++i)
      if (!RowFilled(l, i)) return false;
    return true;
  });
  if (firstPage >= 0) firstPage = bench::Now() - start;
  double full = PumpUntil([&] { return RowFilled(l, l->GetItemCount() - 1); });
  if (full >= 0) full = bench::Now() - start;
  double cpuFull = Cpu() - cpuStart;
  Mark("fill");
  int rows = l->GetItemCount(), cols = l->GetHeaderCtrl() ? l->GetHeaderCtrl()->GetItemCount() : 0;
  std::printf("list: %d rows, %d columns, %d rows on the first page\n", rows, cols, l->GetCountPerPage());
  std::vector<QString> cells;
  cells.reserve(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back(Q(l->GetItemText(r, c)));
  auto* pBenchList = static_cast<CBenchList*>(pList);
  double passes = pBenchList->m_fillSec;
  int nPasses = pBenchList->m_passes;
  // DOCFRAME_FILL_RUNS selects the large binder that many times more, from
  // the first binder, each time until every row is filled (for a profile).
  const int fillRuns = bench::EnvInt("DOCFRAME_FILL_RUNS", 1);
  double refills = 0, refillsCpu = 0, refillPasses = pBenchList->m_fillCpu;
  for (int i = 1; i < fillRuns; ++i) {
    t.SelectItem(t.GetRootItem());
    ServePending();
    double s = bench::Now(), c = Cpu();
    t.SelectItem(hLarge);
    PumpUntil([&] { return l->GetItemCount() == kFiles && RowFilled(l, l->GetItemCount() - 1); });
    refills += bench::Now() - s;
    refillsCpu += Cpu() - c;
  }
  refillPasses = pBenchList->m_fillCpu - refillPasses;


  // Qt's table with the same rows, at the same size, once the document
  // window's own work has been served.
  ServePending();
  double qtTable, cpuTable = 0;
  {
    QTableWidget w;
    w.resize(1280, 1024);
    w.show();
    QApplication::processEvents();
    double s = bench::Now(), c = Cpu();
    w.setColumnCount(cols);
    w.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) w.setItem(r, c, new QTableWidgetItem(cells[static_cast<size_t>(r) * cols + c]));
    QApplication::processEvents();
    qtTable = bench::Now() - s;
    cpuTable = Cpu() - c;
  }
  std::string find = bench::Which("find");
  double cpuFind = ChildCpu();
  double found = find.empty() ? -1 : bench::Time({find, folder + "/DRAW", "-printf", "%s %T+ %p\n"});
  cpuFind = ChildCpu() - cpuFind;

  // The steps of the list on their own, after the references (rows inserted
  // again wait for the timer's fill): what a row's fill asks of the file
  // system and the shell, then the records read and the rows inserted again.
  double stats = bench::Now();
  for (int i = 0; i < kFiles; ++i) {
    char rel[32];
    std::snprintf(rel, sizeof rel, "DRAW\\D%05d.pdf", i + 1);
    CString strSize, strTime;
    GetFileSizeTimeText(pDoc->GetDataPath() + "\\" + rel, &strSize, &strTime);
  }
  stats = bench::Now() - stats;
  double icons = bench::Now();
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D%05d.pdf", i + 1);
    SHFILEINFO sfi = {};
    SHGetFileInfo(name, 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
  }
  icons = bench::Now() - icons;
  double records = bench::Now();
  pBenchList->CreateDataList();
  records = bench::Now() - records;
  double inserted = bench::Now();
  pBenchList->UpdataViewData();
  inserted = bench::Now() - inserted;

  std::printf("start (binder tree with the program's %d ms pause per item)   %8.3f s\n", kPause, paced);
  bench::Ratio("binder tree (CreateTree, no pause, best of 7, turns with Qt's)", tree, "QTreeWidget", qtTree, 1.5);
  std::printf("  (of which the building dialog alone, opened and closed %.3f s)\n", dialog);
  std::printf("  (processor time: binder tree %.3f s, QTreeWidget %.3f s, %.2f x)\n", treeCpu, qtTreeCpu,
              qtTreeCpu > 0 ? treeCpu / qtTreeCpu : 0.0);
  if (treeRuns > 1)
    std::printf("  (binder tree built %d times more: %.1f ms each, processor time %.1f ms each)\n", treeRuns - 1,
                repeated * 1000 / (treeRuns - 1), repeatedCpu * 1000 / (treeRuns - 1));
  std::printf("first page of the large binder, every column   %8.1f ms\n", firstPage * 1000);
  std::printf("  (selecting it %.1f ms, of which the list's records read and rows inserted %.1f ms)\n",
              selected * 1000, pFrame->m_listSec * 1000);
  bench::Ratio("large binder, every row filled", full, "table+find", qtTable + found, 1.5);
  std::printf("  (the timer's fill after the first page %.3f s: %d passes %.3f s, the loop and painting between them"
              " the rest)\n",
              full - firstPage, nPasses, passes);
  std::printf("  (alone: records read %.3f s, rows inserted %.3f s, files' size and time %.3f s, icons by name %.3f s)\n",
              records, inserted, stats, icons);
  std::printf("  (QTableWidget %.3f s, find -printf %.3f s)\n", qtTable, found);
  if (fillRuns > 1)
    std::printf("  (large binder filled %d times more: %.1f ms each, processor time %.1f ms each, of which the"
                " timer's passes %.1f ms)\n",
                fillRuns - 1, refills * 1000 / (fillRuns - 1), refillsCpu * 1000 / (fillRuns - 1),
                refillPasses * 1000 / (fillRuns - 1));
  std::printf("  (processor time: every row filled %.3f s, QTableWidget %.3f s + find %.3f s, ratio %.2f)\n", cpuFull,
              cpuTable, cpuFind, cpuTable + cpuFind > 0 ? cpuFull / (cpuTable + cpuFind) : 0.0);

  pDoc->SetModifiedFlag(FALSE);
  pFrame->SendMessage(WM_CLOSE);
  theApp.m_pMainWnd = nullptr;
  delete pDoc;
  if (argc <= 1) fs::remove_all(root);
  else fs::remove_all(folder);
  return 0;
}
