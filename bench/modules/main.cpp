// modules_bench: a Mekan16 construction made here in a local photo database
// (SQLite) with its completion documents: 2,000 titles holding 10,000
// original files of about 100 KB, spread over the eleven book and drawing
// binders. Each step is timed beside its reference in the same run:
//   (a) the document program opening the construction offscreen until its
//       binder tree and first list are painted, saving and closing it,
//       against xmllint --noout, zip and xmllint --encode Shift_JIS of the
//       data tree file;
//   (b) 900 files added as titles of the other documents by one add-titles
//       command of the document, against mkdir of as many folders and cp
//       of the same files;
//   (c) a completion-documents delivery through the photo delivery library
//       (planning and writing), against cp -r of the documents folder;
//   (d) that delivery read into a new construction through the library's
//       import, against cp -r of the delivery.
// Prints each time and its ratio to the goal. The modules of the 2004-2005
// and DTD 02 families follow with constructions of the same size
// (family_rows.cpp).
//
//   modules_bench [titles] [files per title] [rows]
//
// rows: the constructions to run, comma-separated, of mekan16,
// agrinvoltra17, terrak, aquor, voltra and repra; all when left out.
// MODULES_BENCH_STEPS=a (or b, cd, ...) runs only those steps of Mekan16.
#include <afxtesthook.h>
#include <afxwin.h>

#include <QApplication>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PathFunc.h"
#include "BenchSupport.h"
#include "BaseDoc.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "DataListViewBase.h"
#include "DeskBench.h"
#include "DocDeskApp.h"
#include "ImpJob.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "MechModule.h"
#include "MechOutXml.h"
#include "ModulesBench.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "RequiredItems.h"
#include "Records.h"
#include "WriteXml.h"
#include "XmlExpJob.h"
#include "edelres/EdelResId.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

using bench::Now;
using modbench::kAddedTitles;
using modbench::kFileSize;
using modbench::Report;
using modbench::WriteFile;

// MODULES_BENCH_STEPS names the steps of the Mekan16 construction to run
// ("a", "cd", ...; the import needs the delivery, which is then made too);
// all when it is not set.
bool Step(char step) {
  const char* steps = getenv("MODULES_BENCH_STEPS");
  return !steps || !*steps || strchr(steps, step);
}

// The binders that hold the titles, with their item elements and folders.
struct Binder {
  const char* kind;
  const char* item;
  const char* folder;
};
const Binder kBinders[] = {
    {"b_spc", "実施仕様書情報", "B_SPC"},       {"b_check", "計算書情報", "B_CHECK"},
    {"b_inst", "施工図面情報", "B_INST"},       {"b_device", "機器図情報", "B_DEVICE"},
    {"b_exam", "施工管理記録書情報", "B_EXAM"}, {"b_manual", "取扱説明書情報", "B_MANUAL"},
    {"d_spc", "実施仕様書情報", "D_SPC"},       {"d_check", "計算書情報", "D_CHECK"},
    {"d_device", "機器図情報", "D_DEVICE"},     {"d_exam", "施工管理記録書情報", "D_EXAM"},
    {"d_manual", "取扱説明書情報", "D_MANUAL"},
};

CNodeOb* Add(CNodeOb* p, const char* name, const CString& text) {
  return text.IsEmpty() ? p->AddChild(name) : p->InsertChild(CString(name), text, p->GetChildCnt());
}

// The construction's data tree and its files, as the document lays them
// out; the number of files written.
int MakeDocuments(HMODULE module, CNodeOb* pChk, CNodeOb* pCtrl, const fs::path& data, int titles,
                  int filesPerTitle) {
  auto empty = reinterpret_cast<CNodeOb* (*)()>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
  if (!empty) return 0;
  std::unique_ptr<CNodeOb> pTree(empty());
  const fs::path con = data / "documents" / "Dlv00001";
  std::string block(kFileSize, 'x');
  int written = 0;
  const int binders = static_cast<int>(sizeof kBinders / sizeof kBinders[0]);
  for (int t = 0; t < titles; ++t) {
    const Binder& b = kBinders[t % binders];
    CNodeOb* pBinder = mech::FindKindNode(pTree.get(), b.kind);
    int index = pBinder->GetChildCnt();
    char folder[16], title[32];
    snprintf(folder, sizeof folder, "%05d", index);
    snprintf(title, sizeof title, "資料%04d", t + 1);
    CNodeOb* pItem = pBinder->AddChild(b.item);
    pItem->AddAtt(CString("item_type"), CString("hyoudai"));
    pItem->AddAtt(CString("folder_name"), CString(folder));
    Add(pItem, "資料名", title);
    fs::create_directories(con / b.folder / folder);
    for (int f = 0; f < filesPerTitle; ++f) {
      char name[32];
      snprintf(name, sizeof name, "F%05d_%d.pdf", t + 1, f + 1);
      CNodeOb* pOrg = pItem->AddChild("オリジナルファイル情報");
      Add(pOrg, "オリジナルファイル名", name);
      Add(pOrg, "オリジナルファイル作成ソフトバージョン情報", "PDF 1.4");
      Add(pOrg, "オリジナルファイル内容", title);
      if (mech::HasDeviceCode(b.kind)) Add(pOrg, "機器コード", "P-01");
      Add(pOrg, "file_path", CString("documents\\Dlv00001\\") + b.folder + "\\" + folder + "\\" + name);
      WriteFile((con / b.folder / folder / name).string(), block, t * 7 + f);
      ++written;
    }
  }
  CExactTreeMech(pTree.get(), pChk).FillUpAll();
  // Whole records: the required items filled as a user of the standard
  // fills them, so that the delivery is valid against its DTDs.
  benchdocs::RequiredItems(pChk, pCtrl).Fill(pTree.get(), CString(), nullptr);
  std::string dlv = win::ToWindowsPath((con / "Dlv00001.dlv").string());
  if (!CWriteXml(pTree.get(), CString()).WriteFile(dlv.c_str(), 0)) return 0;
  return written;
}

// The binders and folders the binder tree shows.
int TreeItems(CNodeOb* p) {
  int n = 0;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    CNodeOb* c = p->GetChild(i);
    CString type;
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT || !c->GetAttValue(CString("item_type"), &type)) continue;
    if (type == "binder" || type == "folder") n += 1 + TreeItems(c);
  }
  return n;
}

// Why a list's first page does not count as filled yet.
std::string ListState(CMainFrameBase* pFrame, CDataListViewBase* pList) {
  CListCtrl* l = pList->GetListCtrl();
  if (!l) return "the list control";
  int n = l->GetItemCount(), top = l->GetTopIndex(), page = l->GetCountPerPage();
  int unfilled = -1, empty = 0;
  for (int i = std::max(0, top); i < n && i < top + page; ++i) {
    auto* p = reinterpret_cast<CItemData*>(l->GetItemData(i));
    if (!p) ++empty;
    if ((!p || !p->m_bFilled) && unfilled < 0) unfilled = i;
  }
  char text[256];
  snprintf(text, sizeof text,
           "the first page: visible %d, rows %d, top %d, page %d, first unfilled row %d, rows without data %d, "
           "frame busy %d, fill timer %lu",
           pList->IsWindowVisible() ? 1 : 0, n, top, page, unfilled, empty, pFrame->IsBusy(),
           static_cast<unsigned long>(pList->m_nTimer));
  return text;
}

// When the add-titles command reached its first and its last title, from its
// progress calls (one after each title).
struct TitleClock {
  double first = -1, last = -1;
};
int TitleTick(long lUser, int) {
  auto* clock = reinterpret_cast<TitleClock*>(lUser);
  clock->last = Now();
  if (clock->first < 0) clock->first = clock->last;
  return 1;
}

// A session that has not painted its tree and first list by then failed;
// the steps after it still run.
constexpr double kOpenLimit = 120;

// Wall and processor time at the moments a session passes.
struct Mark {
  double wall = -1, cpu = 0;
  void Take() {
    wall = Now();
    cpu = modbench::OwnProcessorTime();
  }
};

// What each part of a session took: wall seconds with processor seconds
// (every thread of the process) in brackets.
void PrintParts(const Mark& begin, const Mark& tree, const Mark& started, const Mark& painted, const Mark& closed,
                const Mark& ended, int treeItems) {
  auto part = [](const char* what, const Mark& a, const Mark& b) {
    if (a.wall < 0 || b.wall < 0) return;
    printf("    %-68s %5.2f s (processor %.2f s)\n", what, b.wall - a.wall, b.cpu - a.cpu);
  };
  part("program start, database, modules, data tree read, frame and views", begin, tree.wall < 0 ? started : tree);
  char paced[128];
  snprintf(paced, sizeof paced, "binder tree of %d items (paced %d ms an item: at least %.2f s)", treeItems,
           CLeftViewBase::GetInsertPause(), treeItems * CLeftViewBase::GetInsertPause() / 1000.0);
  part(paced, tree, started);
  part("first list filled and painted", started, painted);
  part("settings and data tree saved, window closed", painted, closed);
  part("program ended", closed, ended);
}

// (a) The document program started on the construction in this process,
// until its binder tree stands and the list it shows first has its first
// page filled and painted; then the window closed, which saves the tree.
// The better of the second and third of three sessions is timed. Beside it
// the best of three runs of the tools on the data tree file: read by
// xmllint, packed by zip and written again in Shift_JIS by xmllint.
bool OpenSaveClose(const fs::path& root, const fs::path& data) {
  const fs::path dlv = data / "documents" / "Dlv00001" / "Dlv00001.dlv";
  const fs::path work = root / "desk";
  fs::create_directories(work);
  bench::UsePrivateSession(work.string());
  if (!bench::AddSqliteDataSource("BenchModules", (root / "bench.db").string()) ||
      !bench::MakeDailyFolder(data.string(), 1)) {
    fprintf(stderr, "(a) the data source cannot be added\n");
    return false;
  }
  sync();
  // A third of a second varies by as much from one try to the next on the
  // same machine: the tools' best of three is set against the program's
  // better of its two timed sessions.
  double ref = -1, refCpu = 0;
  for (int i = 0; i < 3; ++i) {
    double c = modbench::ChildProcessorTime();
    double t = bench::TimeTreeTools(dlv.string(), work.string());
    c = modbench::ChildProcessorTime() - c;
    if (t < 0) {
      fprintf(stderr, "(a) xmllint or zip is missing\n");
      return false;
    }
    if (ref < 0 || t < ref) ref = t, refCpu = c;
  }
  sync();

  // The first session leaves the program's settings (window and column
  // sizes) behind; the second and the third are timed.
  bool ok = false;
  double took = -1, cpu = 0, paced = 0, pacedCpu = 0;
  int treeItems = 0;
  static const char* const kSession[] = {"first", "second", "third"};
  for (int session = 0; session < 3; ++session) {
    auto before = fs::last_write_time(dlv);
    // The tree-building dialog opens when the document has been read and
    // its window made; the benchmark's hook ends it at once as it ends any
    // dialog it is not told of, and the tree's worker goes on without it.
    Mark begin, tree, started, shown, shut, ended;
    if (AfxTestHook* hook = AfxTestHook::Current())
      hook->AnswerDialog(IDD_EDEL_TREEBUILD, [&tree](CDialog*) {
        tree.Take();
        return IDCANCEL;
      });
    if (session > 0) modbench::Profile(true, 'a');
    begin.Take();
    double t0 = begin.wall;
    auto* app = new CDocDeskApp;
    AfxWinInit();
    ok = false;
    double painted = -1, closed = -1;
    {
      bench::Desk desk(*app);
      bool running = desk.Start("-c:1 -k:MEKAN16");
      started.Take();
      if (running) {
        CMainFrameBase* pFrame = desk.Frame();
        int items = -1;
        // What was still missing when the loop last looked.
        std::string waiting;
        painted = bench::PumpUntil([&] {
          CLeftViewBase* pTree = pFrame ? pFrame->GetLeftViewBase() : nullptr;
          CBaseDoc* pDoc = pFrame ? pFrame->GetDoc() : nullptr;
          if (!pTree || !pDoc || !pDoc->GetTreeData()) return waiting = "the tree view or the document", false;
          if (items < 0) treeItems = items = TreeItems(pDoc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ"));
          if (static_cast<int>(pTree->GetTreeCtrl().GetCount()) < items) return waiting = "the tree's items", false;
          CDataListViewBase* pList = pFrame->GetShowDataListView();
          if (!pList) return waiting = "a list shown", false;
          if (pList->GetDataNode() != pTree->GetSelectedItemData())
            return waiting = "the list of the selected binder", false;
          if (bench::FirstPageFilled(pList)) return true;
          waiting = ListState(pFrame, pList);
          return false;
        }, kOpenLimit);
        if (painted < 0) printf("(a) no paint within %.0f s; waiting for %s\n", kOpenLimit, waiting.c_str());
        // What the loop left to paint is painted before the clock is read.
        if (painted >= 0) {
          QApplication::processEvents();
          shown.Take();
          painted = shown.wall - t0;
          // Closing the window saves the document first.
          ok = desk.CloseAll();
          shut.Take();
          closed = shut.wall - t0;
        }
      }
    }
    delete app;
    ended.Take();
    if (session > 0) modbench::Profile(false, 'a');
    const double sessionTook = ended.wall - t0, sessionCpu = ended.cpu - begin.cpu;
    sync();
    ok = ok && fs::last_write_time(dlv) != before;
    printf("(a) %s session: tree and first list painted %.2f s, saved and closed %.2f s, program ended %.2f s%s\n",
           kSession[session], painted, closed - painted, sessionTook - closed,
           ok ? "" : "  (the construction did not open, save and close)");
    if (painted >= 0) PrintParts(begin, tree, started, shown, shut, ended, treeItems);
    if (!ok) return false;
    // The binder tree is built paced, an item at a time with a pause
    // between them, as the program shows it growing: that part is the
    // program's own pacing, timed apart from the rest.
    const double sessionPaced = tree.wall >= 0 ? started.wall - tree.wall : 0;
    const double sessionPacedCpu = tree.wall >= 0 ? started.cpu - tree.cpu : 0;
    if (session > 0 && (took < 0 || sessionTook - sessionPaced < took - paced)) {
      took = sessionTook;
      cpu = sessionCpu;
      paced = sessionPaced;
      pacedCpu = sessionPacedCpu;
    }
  }
  printf("(a) document program: open, save and close: %.2f s, of it the paced binder tree %.2f s; xmllint, zip, "
         "xmllint --encode: %.2f s; ratio %.2f with the paced tree\n",
         took, paced, ref, ref > 0 ? took / ref : 0);
  Report("(a) document program: open, save and close apart from the paced tree", took - paced,
         "xmllint, zip, xmllint --encode", ref, 1.5);
  modbench::ReportProcessor("(a) document program: open, save and close apart from the paced tree", cpu - pacedCpu,
                            "xmllint, zip, xmllint --encode", refCpu);
  return ok;
}

// The Mekan16 construction: made, 900 titles added, delivered and imported.
bool RunMekan16(const fs::path& root, int titles, int perTitle) {
  const fs::path data = root / "data", out = root / "out", ref = root / "reference";
  fs::create_directories(data / "documents");
  AfxTestHook hook;
  bool ok = true;

  CDatabase db;
  if (!modbench::MakePhotoDatabase(db, "BenchModules", data, root / "bench.db", "国土交通省(機械設備工事H16)",
                                   "機械設備工事"))
    return false;

  HMODULE module = ::LoadLibrary("Mekan16.dll");
  if (!module) {
    fprintf(stderr, "Mekan16 is not in the program folder\n");
    return false;
  }
  CReadXml chkReader(0);
  // The standard's files lie in the program folder, wherever the benchmark is run from.
  std::string chk = static_cast<LPCTSTR>(GetHomeDir() + "MastSet\\mekan16_xmlchk.cfg");
  if (!chkReader.ReadFileSax(chk.c_str(), false) || !chkReader.GetObTree()) {
    fprintf(stderr, "the check configuration %s cannot be read\n", chk.c_str());
    return false;
  }
  std::unique_ptr<CNodeOb> pChk(chkReader.GetObTree());
  chkReader.m_pObTree = nullptr;
  CReadXml ctrlReader(0);
  std::string ctrl = static_cast<LPCTSTR>(GetHomeDir() + "MastSet\\mekan16_ctrl.cfg");
  if (!ctrlReader.ReadFileSax(ctrl.c_str(), false) || !ctrlReader.GetObTree()) {
    fprintf(stderr, "the control file of mekan16 cannot be read\n");
    return false;
  }
  std::unique_ptr<CNodeOb> pCtrl(ctrlReader.GetObTree());
  ctrlReader.m_pObTree = nullptr;
  printf("making %d titles with %d files of %zu KB each...\n", titles, perTitle, kFileSize / 1024);
  int files = MakeDocuments(module, pChk.get(), pCtrl.get(), data, titles, perTitle);
  if (files == 0) return false;
  sync();

  // MODULES_BENCH_OPENS repeats (a) that many times.
  const int opens = getenv("MODULES_BENCH_OPENS") ? std::max(1, atoi(getenv("MODULES_BENCH_OPENS"))) : 1;
  for (int i = 0; Step('a') && i < opens; ++i) ok = OpenSaveClose(root, data) && ok;

  // (b) One add-titles command of the document: 900 files, each a new title
  // (a folder of its own) of the other documents with its original file,
  // beside mkdir of as many folders and cp of the same files.
  if (Step('b')) {
    CStringArray sources;
    double cpCpu = 0;
    double cpTime = modbench::MakeAddedFiles(root / "titles", root / "titles_cp", kAddedTitles, sources, &cpCpu);

    MechHostValues host;
    host.dataPath = win::ToWindowsPath(data.string()).c_str();
    host.settingPath = win::ToWindowsPath((root / "setting").string()).c_str();
    fs::create_directories(root / "setting");
    host.dlvFilePath = win::ToWindowsPath((data / "documents" / "Dlv00001" / "Dlv00001.dlv").string()).c_str();
    host.conNumber = 1;
    // The command runs kAddRuns times, each time on the document as it was
    // read, and the best run is counted, as the best of the reference's
    // runs is.
    double addTime = -1, addCpu = -1, t0 = 0;
    TitleClock clock;
    for (int run = 0; run < modbench::kAddRuns; ++run) {
      CMechDoc doc(mech::Module(mech::kMekan16));
      doc.SetHostValues(host);
      CReadXml treeReader(0);
      if (!treeReader.ReadFileSax(host.dlvFilePath, false)) return false;
      doc.SetTreeData(treeReader.GetObTree());
      CNodeOb* pOthrs = doc.GetDataNode(doc.GetTreeData(), "othrs");
      CNodeList added(0);
      TitleClock runClock;
      modbench::Profile(true, 'b');
      double c0 = modbench::OwnProcessorTime();
      double runStart = Now();
      doc.AddHyodaiItems(pOthrs, &sources, "その他資料情報", CString(), TitleTick, reinterpret_cast<long>(&runClock),
                         &added, 0, 0);
      double took = Now() - runStart;
      double used = modbench::OwnProcessorTime() - c0;
      modbench::Profile(false, 'b');
      sync();
      printf("(b) %d of %d titles added\n", static_cast<int>(added.GetCount()), kAddedTitles);
      ok = ok && added.GetCount() == kAddedTitles;
      if (addTime < 0 || took < addTime) {
        addTime = took;
        t0 = runStart;
        clock = runClock;
      }
      if (addCpu < 0 || used < addCpu) addCpu = used;
      added.RemoveAll(0);
      // The next run, and the benchmark's delivery, are of the construction
      // as it was made.
      fs::remove_all(data / "documents" / "Dlv00001" / "OTHRS");
      sync();
    }
    if (clock.first >= 0)
      printf("(b) the binder read and the first title %.3f s, the other titles %.3f s (%.0f us each), after the last "
             "title %.3f s (the best run)\n",
             clock.first - t0, clock.last - clock.first,
             kAddedTitles > 1 ? 1e6 * (clock.last - clock.first) / (kAddedTitles - 1) : 0, t0 + addTime - clock.last);
    printf("(b) best of %d runs\n", modbench::kAddRuns);
    Report("(b) add-titles command of 900 files", addTime, "mkdir and cp", cpTime, 1.5);
    modbench::ReportProcessor("(b) add-titles command of 900 files", addCpu, "mkdir and cp", cpCpu);
  }

  // What one short job of the module costs: the library's module set finds
  // the module, which opens the construction's data for output.
  {
    CXmlOutModuleSet modules(1, "MEKAN16");
    modules.SetStandard(10);
    double s0 = Now();
    modules.Scan();
    double scanned = Now();
    modules.Select();
    double selected = Now();
    modules.Exit();
    printf("(c) one output job: module list %.2f s, list and open %.2f s, close %.2f s\n", scanned - s0,
           selected - scanned, Now() - selected);
  }
  // (c) The delivery beside cp -r of the documents folder; (d) its import
  // into a new construction beside cp -r of the delivery.
  if (Step('c') || Step('d')) ok = modbench::Deliver(db, data, out, ref, files) && ok;
  if (Step('d')) ok = modbench::Import(db, hook, data, out, ref, files, nullptr) && ok;
  if (!ok)
    for (const auto& r : hook.Shown()) printf("  shown: %s\n", r.text.c_str());
  ::FreeLibrary(module);
  CDBSystem::m_pdb = NULL;
  db.Close();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int titles = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 2000;
  const int perTitle = argc > 2 && atoi(argv[2]) > 0 ? std::min(atoi(argv[2]), 9) : 5;
  const std::string rows = argc > 3 ? argv[3] : "";
  char tmpl[] = "/tmp/modules_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
  fs::create_directories(root / "config");
  if (!AfxWinInit()) return 1;
  bool ok = true;
  if (rows.empty() || ("," + rows + ",").find(",mekan16,") != std::string::npos) {
    printf("== Mekan16\n");
    ok = RunMekan16(root / "mekan16", titles, perTitle) && ok;
    if (!getenv("MODULES_BENCH_KEEP")) fs::remove_all(root / "mekan16");
  }
  ok = modbench::RunFamilyRows(rows, titles, perTitle, root) && ok;
  // MODULES_BENCH_KEEP keeps the constructions and deliveries to look at.
  if (getenv("MODULES_BENCH_KEEP"))
    printf("kept: %s\n", root.c_str());
  else
    fs::remove_all(root);
  return ok ? 0 : 1;
}
