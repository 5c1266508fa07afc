// A drawing binder of the general civil works module (records with files of
// about 200 KB) written out by the data output dialog and read back by the
// data import dialog into an empty construction, offscreen, the dialogs
// answered as a user would; in the same run cp -r copies the same files and
// xmllint reads the written XML. Prints each time, the ratio to its reference
// and to the same document calls made directly, so the dialogs' own cost
// (log, progress, checks) shows. Then, without a goal, the daily management
// folder listing of 10,000 files beside ls -l of that folder.
//
//   docexchange_bench [records] [work folder]
//
// DOCEXCHANGE_BENCH_STEPS picks the steps by letter: o the data output, i
// its import (runs the output first), d the daily folder listing; all when
// unset.
#include <afxwin.h>
#include <afxtesthook.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <edelres/EdelResId.h>
#include <win/pathmap.h>

#include "BenchSupport.h"
#include "D03Doc.h"
#include "D03Module.h"
#include "DataExportDlg.h"
#include "DataImportDlg.h"
#include "FolderExplorer.h"
#include "ItemRef.h"
#include "MainFrameBase.h"
#include "ModuleHost.h"
#include "NodeOb.h"
#include "RegLayout.h"
#include "WriteXml.h"

namespace fs = std::filesystem;

namespace {

class CBenchApp : public CWinApp {
 public:
  CBenchApp() : CWinApp("DocExchangeBench") {}
};
CBenchApp theApp;

const int kFileBytes = 200 * 1024;
const int kDailyFiles = 10000;

CString Win(const std::string& s) { return win::ToWindowsPath(s).c_str(); }

CNodeOb* Add(CNodeOb* p, const char* name, const char* text = nullptr) {
  if (text && *text) return p->InsertChild(CString(name), CString(text), p->GetChildCnt());
  return p->AddChild(name);
}

CNodeOb* Binder(CNodeOb* pTree, const char* kind) {
  CNodeOb* pList = pTree ? pTree->GetChild("完成図書データ") : nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i) {
    CString s;
    pList->GetChild(i)->GetAttValue(CString("data_name"), &s);
    if (s == kind) return pList->GetChild(i);
  }
  return nullptr;
}

std::string ConFolder(const std::string& data, int con) {
  char b[32];
  snprintf(b, sizeof b, "/documents/Dlv%05d", con);
  return data + b;
}

// The construction's data tree file: the module's empty tree at the current
// layout, its drawing binder holding `records` drawings with their files.
std::string MakeConstruction(const std::string& data, int con, int records) {
  using PFN_Empty = CNodeOb* (*)();
  HMODULE lib = ::LoadLibrary("Terrak.dll");
  auto empty = lib ? reinterpret_cast<PFN_Empty>(::GetProcAddress(lib, "DLLGetEmptyDlvTree")) : nullptr;
  if (!empty) return std::string();
  std::unique_ptr<CNodeOb> pTree(empty());
  pTree->GetChild("manage_info")->SetChildText(CString("dlv_version"), CString("6"));
  std::string folder = ConFolder(data, con);
  fs::create_directories(folder + "/DRAWINGS");
  std::string bytes(kFileBytes, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
  CNodeOb* pBinder = Binder(pTree.get(), "drawings");
  char rel[64], name[32], title[32];
  for (int i = 0; i < records; ++i) {
    snprintf(name, sizeof name, "D%07d.P21", i + 1);
    snprintf(title, sizeof title, "平面図%d", i + 1);
    snprintf(rel, sizeof rel, "documents\\Dlv%05d\\DRAWINGS\\%s", con, name);
    CNodeOb* d = Add(pBinder, "図面情報");
    d->AddAtt(CString("item_type"), CString("file"));
    Add(d, "図面名", title);
    Add(d, "図面ファイル名", name);
    Add(d, "作成者名", "設計室");
    Add(d, "縮尺", "1:100");
    Add(d, "file_path", rel);
    bytes[0] = static_cast<char>(i);
    bytes[1] = static_cast<char>(i >> 8);
    std::ofstream(folder + "/DRAWINGS/" + name, std::ios::binary) << bytes;
  }
  char tree[32];
  snprintf(tree, sizeof tree, "/Dlv%05d.dlv", con);
  std::string path = folder + tree;
  if (!CWriteXml(pTree.get(), CString()).WriteFile(Win(path), 0)) return std::string();
  return path;
}

// The document of a construction as the document program opens it.
std::unique_ptr<CD03Doc> OpenDocument(const std::string& data, int con, const std::string& treeFile) {
  modkit::HostValues host;
  host.dataPath = Win(data);
  host.settingPath = Win(data + "/dlvsetting");
  host.conNumber = con;
  host.dlvFilePath = Win(treeFile);
  modkit::SetHostValuesForTest(&host);
  std::unique_ptr<CD03Doc> doc(new CD03Doc(d03::Module(d03::kTerrak)));
  doc->m_bAutoDelete = FALSE;
  doc->SetHostValues(host);
  if (!doc->OnOpenDocument(Win(treeFile))) doc.reset();
  return doc;
}

// Processor seconds (user and system) of the calling thread, and of the
// children waited for so far: on a loaded machine these move far less than
// the elapsed times.
double Cpu(int who) {
  struct rusage ru;
  getrusage(who, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

void CALLBACK SettleTick(HWND, UINT, UINT_PTR, DWORD) {}

// Waits as the dialog's modal loop would, asleep until a message comes, until
// the dialog's worker has ended and its posted updates ran; a slow tick keeps
// a missed wake-up from stopping the bench. Gives the processor time the GUI
// thread spent meanwhile (the dialog's own work while the worker runs).
template <class Dlg>
double Settle(Dlg& dlg) {
  const double cpu = Cpu(RUSAGE_THREAD);
  HWND hWnd = dlg.GetSafeHwnd();
  const UINT_PTR kTick = 0x5e771e;
  ::SetTimer(hWnd, kTick, 100, SettleTick);
  while (dlg.IsRunning()) WaitMessage();
  ::KillTimer(hWnd, kTick);
  for (int i = 0; i < 20; ++i) AfxPumpPendingMessages();
  return Cpu(RUSAGE_THREAD) - cpu;
}

// Every timed step starts with nothing left to write back: a gigabyte still
// being written by the step before would slow whichever step comes next.
void WriteBack() { sync(); }

// Once a step is timed, its copy is written back and its pages are given
// back to the system: the steps make some ten gigabytes of files, which
// would otherwise use up the free memory part way through, so that the later
// steps (and their references) would pay, each by chance of timing, for the
// system taking back cached pages. The files stay (see Exchange::trash).
void Release(const std::string& folder) {
  WriteBack();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

double CopyTree(const std::string& from, const std::string& to) {
  static const std::string cp = bench::Which("cp");
  WriteBack();
  return cp.empty() ? -1 : bench::Time({cp, "-r", from, to});
}

int CountFiles(const std::string& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) ++n;
  return n;
}

// Where a direct document call spends its time, from its progress reports:
// what comes before the first report of a file (the XML and DTD written, or
// the items prepared), the files one by one, and what follows the last one
// (the binder's tree brought to order).
struct Phases {
  double start = 0, firstFile = -1, lastFile = -1, end = 0;
  double firstCpu = 0, lastCpu = 0;  // processor time of the thread at the first and the last file
  double Before() const { return (firstFile < 0 ? end : firstFile) - start; }
  double Files() const { return firstFile < 0 ? 0 : lastFile - firstFile; }
  double After() const { return end - (lastFile < 0 ? end : lastFile); }
};

int RecordPhase(long lParam, CString, CString, int, int nTotal, int) {
  auto* p = reinterpret_cast<Phases*>(lParam);
  if (nTotal > 0) {
    p->lastFile = bench::Now();
    p->lastCpu = Cpu(RUSAGE_THREAD);
    if (p->firstFile < 0) {
      p->firstFile = p->lastFile;
      p->firstCpu = p->lastCpu;
    }
  }
  return 1;
}

struct Exchange {
  std::string work, data;
  int records = 5000;
  CMainFrameBase* frame = nullptr;
  // Copies left until the timed steps are done: a file system may pass
  // over the inodes of files deleted moments before when it makes new ones
  // (ext4 can, for some time after the deletion), which would charge
  // thousands of deletions to whichever step comes next.
  std::vector<std::string> trash;
  void EmptyTrash() {
    for (const std::string& folder : trash) fs::remove_all(folder);
    trash.clear();
  }
};

// The data output of every drawing through the dialog, and the same call
// made directly; best of two rounds, the reference first in the second.
bool RunOutput(Exchange& x, CD03Doc& doc, std::string& outFolder) {
  CNodeOb* pBinder = Binder(doc.GetTreeData(), "drawings");
  double ours = -1, direct = -1, ref = -1, checks = -1, directCpu = -1, refCpu = -1;
  double dialogCpu = -1, directProcessCpu = -1;  // every thread of the process
  // Where the dialog's processor time goes, from the round that took least:
  // the GUI thread until the run starts (the dialog made, its list filled,
  // the checks), while the worker runs, and after (the dialog closed), and
  // every other thread (the worker).
  struct {
    double opened = 0, waiting = 0, closed = 0, others = 0;
  } split;
  Phases phases;
  int written = 0;
  // Nothing is deleted between the timed steps (see Exchange::trash): the
  // copies go once the import is timed too.
  std::vector<std::string> made;
  auto copyFiles = [&](int round) {
    std::string copy = x.work + "/cp" + std::to_string(round);
    fs::remove_all(copy);
    double children = Cpu(RUSAGE_CHILDREN);
    double r = CopyTree(ConFolder(x.data, 1) + "/DRAWINGS", copy);
    children = Cpu(RUSAGE_CHILDREN) - children;
    Release(copy);
    if (r >= 0 && (ref < 0 || r < ref)) ref = r;
    if (r >= 0 && (refCpu < 0 || children < refCpu)) refCpu = children;
    made.push_back(copy);
  };
  for (int round = 0; round < 2; ++round) {
    if (round % 2) copyFiles(round);
    std::string dest = x.work + "/out" + std::to_string(round);
    fs::remove_all(dest);
    fs::create_directories(dest);
    CDataExportDlg dlg(nullptr);
    dlg.m_strDataName = "drawings";
    dlg.m_strEleName = "発注図面";
    dlg.m_pSelNode = pBinder;
    dlg.m_pDoc = &doc;
    AfxTestHook hook;
    double took = -1, checked = -1;
    double guiStarted = 0, guiWaited = 0;
    hook.AnswerDialog(IDD_EDEL_DATAEXPORT, [&](CDialog* d) {
      AfxTestHook::SetText(d, IDC_EDEL_EXPORT_FOLDER, Win(dest) + "\\");
      double t = bench::Now();
      // The checks run on the click; the worker is started when it returns.
      AfxTestHook::Click(d, IDOK);
      checked = bench::Now() - t;
      guiStarted = Cpu(RUSAGE_THREAD);
      guiWaited = guiStarted + Settle(dlg);
      took = bench::Now() - t;
      return IDCANCEL;
    });
    WriteBack();
    double processCpu = Cpu(RUSAGE_SELF), gui = Cpu(RUSAGE_THREAD);
    dlg.DoModal();
    processCpu = Cpu(RUSAGE_SELF) - processCpu;
    if (dialogCpu < 0 || processCpu < dialogCpu) {
      dialogCpu = processCpu;
      split.opened = guiStarted - gui;
      split.waiting = guiWaited - guiStarted;
      split.closed = Cpu(RUSAGE_THREAD) - guiWaited;
      split.others = processCpu - (Cpu(RUSAGE_THREAD) - gui);
    }
    written = CountFiles(dest + "/DRAWINGS");
    // The last round's output is what the import reads: it stays cached.
    if (round == 0) Release(dest);
    if (took >= 0 && (ours < 0 || took < ours)) {
      ours = took;
      checks = checked;
    }
    outFolder = dest;

    std::string direct_dest = x.work + "/direct" + std::to_string(round);
    fs::remove_all(direct_dest);
    fs::create_directories(direct_dest);
    CDWordArray items;
    for (int i = 0; i < pBinder->GetChildCnt(); ++i)
      if (pBinder->GetChild(i)->EleName() == "図面情報") items.Add(NodeToItemRef(pBinder->GetChild(i)));
    Phases ph;
    WriteBack();
    double cpu = Cpu(RUSAGE_THREAD);
    processCpu = Cpu(RUSAGE_SELF);
    ph.start = bench::Now();
    doc.DataExport("drawings", Win(direct_dest), items, RecordPhase, reinterpret_cast<long>(&ph));
    ph.end = bench::Now();
    cpu = Cpu(RUSAGE_THREAD) - cpu;
    processCpu = Cpu(RUSAGE_SELF) - processCpu;
    if (directCpu < 0 || cpu < directCpu) directCpu = cpu;
    if (directProcessCpu < 0 || processCpu < directProcessCpu) directProcessCpu = processCpu;
    double d = ph.end - ph.start;
    if (direct < 0 || d < direct) {
      direct = d;
      phases = ph;
    }
    Release(direct_dest);
    made.push_back(direct_dest);
    if (round % 2 == 0) copyFiles(round);
  }
  x.trash.insert(x.trash.end(), made.begin(), made.end());
  std::printf("data output: %d files in DRAWINGS (the drawings, the XML and its DTD); checks %.3f s, then "
              "DataExport with its log and progress %.3f s\n",
              written, checks, ours - checks);
  bench::Ratio("data output through its dialog", ours, "cp -r of the files", ref, 1.5);
  std::printf("  the dialog against the direct DataExport (%.3f s): %.2f x\n", direct, direct > 0 ? ours / direct : 0);
  std::printf("  the direct DataExport: XML and DTD %.3f s, the files %.3f s, the rest %.3f s\n", phases.Before(),
              phases.Files(), phases.After());
  std::printf("  processor time: the direct DataExport %.3f s (the files %.3f s), cp -r %.3f s (%.2f x the files)\n",
              directCpu, phases.lastCpu - phases.firstCpu, refCpu,
              refCpu > 0 ? (phases.lastCpu - phases.firstCpu) / refCpu : 0);
  std::printf("  processor time of the whole process: through the dialog %.3f s (%.2f x cp -r), the direct "
              "DataExport %.3f s (%.2f x cp -r); the dialog against the direct call %.2f x\n",
              dialogCpu, refCpu > 0 ? dialogCpu / refCpu : 0, directProcessCpu,
              refCpu > 0 ? directProcessCpu / refCpu : 0, directProcessCpu > 0 ? dialogCpu / directProcessCpu : 0);
  std::printf("  the dialog's processor time: the GUI thread %.3f s until the run (made, filled, checked), %.3f s "
              "while the worker ran, %.3f s after; the other threads %.3f s\n",
              split.opened, split.waiting, split.closed, split.others);
  return written >= x.records;
}

// Its import into an empty construction's drawing binder through the
// dialog (load and checks, then the import of every item), and the same
// import called directly; best of two rounds, the reference first in the
// second.
bool RunImport(Exchange& x, const std::string& outFolder) {
  static const std::string xmllint = bench::Which("xmllint");
  const std::string xml = outFolder + "/DRAWINGS/DRAWINGS.XML";
  double ours = -1, direct = -1, ref = -1, load = -1, reading = 0;
  double oursCpu = -1, loadCpu = -1, refCpu = -1, directCpu = -1;  // every thread of the process, or the tools
  Phases phases;
  int imported = 0;
  // The reference, after the import in the first round and before it in
  // the second: whichever comes first meets a file system that has just
  // made thousands of files.
  auto reference = [&](int round) {
    std::string copy = x.work + "/cpi" + std::to_string(round);
    fs::remove_all(copy);
    WriteBack();
    double children = Cpu(RUSAGE_CHILDREN);
    double lint = xmllint.empty() ? -1 : bench::Time({xmllint, "--noout", xml});
    double r = CopyTree(outFolder + "/DRAWINGS", copy);
    children = Cpu(RUSAGE_CHILDREN) - children;
    Release(copy);
    if (lint >= 0 && r >= 0 && (ref < 0 || lint + r < ref)) ref = lint + r;
    if (lint >= 0 && r >= 0 && (refCpu < 0 || children < refCpu)) refCpu = children;
    x.trash.push_back(copy);
  };
  for (int round = 0; round < 2; ++round) {
    if (round % 2) reference(round);
    const int con = 2 + round * 2;
    std::string tree = MakeConstruction(x.data, con, 0);
    std::unique_ptr<CD03Doc> doc = tree.empty() ? nullptr : OpenDocument(x.data, con, tree);
    if (!doc) return std::printf("the empty construction did not open\n"), false;
    CDataImportDlg dlg(Binder(doc->GetTreeData(), "drawings"));
    dlg.m_pDoc = doc.get();
    AfxTestHook hook;
    AfxFileAnswer file;
    file.paths.push_back(win::ToWindowsPath(xml));
    hook.AnswerFileDialog(file);
    double took = -1, loaded = -1, tookCpu = -1, loadedCpu = -1;
    hook.AnswerDialog(IDD_EDEL_DATAIMPORT, [&](CDialog* d) {
      double t = bench::Now(), cpu = Cpu(RUSAGE_SELF);
      AfxTestHook::Click(d, IDC_EDEL_EXPORT_BROWSE);
      Settle(dlg);
      loaded = bench::Now() - t;
      loadedCpu = Cpu(RUSAGE_SELF) - cpu;
      AfxTestHook::Click(d, IDOK);
      Settle(dlg);
      took = bench::Now() - t;
      tookCpu = Cpu(RUSAGE_SELF) - cpu;
      return IDCANCEL;
    });
    WriteBack();
    dlg.DoModal();
    imported = CountFiles(ConFolder(x.data, con) + "/DRAWINGS");
    Release(ConFolder(x.data, con));
    if (took >= 0 && (ours < 0 || took < ours)) {
      ours = took;
      load = loaded;
    }
    if (tookCpu >= 0 && (oursCpu < 0 || tookCpu < oursCpu)) {
      oursCpu = tookCpu;
      loadCpu = loadedCpu;
    }

    // The same reading and import called directly.
    std::string tree2 = MakeConstruction(x.data, con + 1, 0);
    std::unique_ptr<CD03Doc> doc2 = tree2.empty() ? nullptr : OpenDocument(x.data, con + 1, tree2);
    if (doc2) {
      WriteBack();
      double t = bench::Now(), cpu = Cpu(RUSAGE_SELF);
      std::unique_ptr<CNodeOb> pRead(LoadXmlFile(Win(xml)));
      if (pRead) {
        CNodeList items(0);
        for (int i = 0; i < pRead->GetChildCnt(); ++i)
          if (pRead->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT) items.AddTail(pRead->GetChild(i));
        Phases ph;
        ph.start = bench::Now();
        doc2->DataImport("drawings", Win(outFolder + "/DRAWINGS"), &items, RecordPhase, reinterpret_cast<long>(&ph));
        ph.end = bench::Now();
        cpu = Cpu(RUSAGE_SELF) - cpu;
        Release(ConFolder(x.data, con + 1));
        if (directCpu < 0 || cpu < directCpu) directCpu = cpu;
        double d = ph.end - t;
        if (direct < 0 || d < direct) {
          direct = d;
          reading = ph.start - t;
          phases = ph;
        }
      }
    }

    if (round % 2 == 0) reference(round);
  }
  std::printf("data import: %d files in the new construction; load and checks %.3f s, then DataImport with its log "
              "and progress %.3f s\n",
              imported, load, ours - load);
  bench::Ratio("data import through its dialog", ours, "xmllint --noout + cp -r", ref, 1.5);
  if (direct > 0) {
    std::printf("  the dialog against the direct reading and DataImport (%.3f s): %.2f x\n", direct, ours / direct);
    std::printf("  direct: the XML read %.3f s; DataImport: the items prepared %.3f s, the files %.3f s, the binder "
                "put in order %.3f s\n",
                reading, phases.Before(), phases.Files(), phases.After());
  } else
    std::printf("  the direct reading and DataImport did not run\n");
  std::printf("  processor time of the whole process: through the dialog %.3f s (load and checks %.3f s), %.2f x "
              "xmllint --noout + cp -r (%.3f s); the direct reading and DataImport %.3f s (%.2f x)\n",
              oursCpu, loadCpu, refCpu > 0 ? oursCpu / refCpu : 0, refCpu, directCpu,
              refCpu > 0 ? directCpu / refCpu : 0);
  return imported >= x.records;
}

// The host of the daily management folder's explorer, as the page hosts it:
// its controls' notifications go to the explorer.
class CDailyHost : public CWnd {
 public:
  CFolderExplorer* explorer = nullptr;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (explorer && explorer->OnNotify(reinterpret_cast<NMHDR*>(lParam), pResult)) return TRUE;
    return CWnd::OnNotify(wParam, lParam, pResult);
  }
};

bool EveryRowHasItsDetails(CListCtrl& list) {
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, 3).IsEmpty()) return false;
  return true;
}

// The daily management folder page's explorer opening a folder of 10,000
// files until every row shows its size, type and time, beside ls -l.
void RunDailyListing(Exchange& x) {
  std::string root = x.work + "/daily";
  std::string folder = root + "/日報";
  fs::create_directories(folder);
  for (int i = 0; i < kDailyFiles; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/report%05d.txt", i);
    std::ofstream(folder + name) << "report " << i;
  }
  CDailyHost host;
  CTreeCtrl tree;
  CListCtrl list;
  CFolderExplorer ex;
  if (!host.CreateEx(0, AfxRegisterWndClass(0), "daily", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr) ||
      !tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 250, 700), &host, 10) ||
      !list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(260, 0, 900, 700), &host, 11)) {
    std::printf("daily management folder: the page's windows could not be made\n");
    return;
  }
  host.explorer = &ex;
  ex.Attach(&host, &tree, &list, CFolderExplorer::kPage);
  ex.Start();
  ex.SetRootPath(Win(root));
  ex.SetListStyle();
  ex.InitListView();
  ex.InitTreeImages();
  ex.InitFolder();
  double t = bench::Now();
  ex.ChangeCurrentPath(Win(folder));
  ex.ShowFile(nullptr, 1, 1);
  double listed = bench::Now() - t;
  int ticks = 0;
  while (!(ticks % 50 == 0 && EveryRowHasItsDetails(list)) && ticks < 1000000) {
    ex.OnTimer(CFolderExplorer::kTimerId);
    ++ticks;
  }
  double ours = bench::Now() - t;
  int rows = list.GetItemCount();
  ex.OnDestroy();
  host.DestroyWindow();
  static const std::string ls = bench::Which("ls");
  double ref = ls.empty() ? -1 : bench::Time({ls, "-l", folder});
  std::printf("daily management folder page: %d rows listed in %.3f s, every row's details after %.3f s (%d timer "
              "ticks); ls -l %.3f s",
              rows, listed, ours, ticks, ref);
  if (ref > 0) std::printf(" (%.1f x, no goal)", ours / ref);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Exchange x;
  if (argc > 1) x.records = std::max(1, std::atoi(argv[1]));
  x.work = argc > 2 ? argv[2] : "/tmp/docexchange_bench";
  x.data = x.work + "/data";
  fs::remove_all(x.work);
  fs::create_directories(x.data + "/dlvsetting");
  fs::create_directories(x.data + "/documents");
  if (!AfxWinInit()) return 1;
  CString none = "", role = "Picture", key = "Pic", folder = Win(x.data) + "\\";
  RegSetCurDsn(none);
  RegSetKeys(role, key);
  RegSetDir(key, folder);

  x.frame = new CMainFrameBase;
  if (!x.frame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480))) return 1;
  AfxGetApp()->m_pMainWnd = x.frame;

  double t = bench::Now();
  std::string tree = MakeConstruction(x.data, 1, x.records);
  if (tree.empty()) return std::printf("the module Terrak is not in the program folder\n"), 1;
  std::printf("construction: %d drawings of %d KB (%.1f MB) made in %.1f s\n", x.records, kFileBytes / 1024,
              x.records * (kFileBytes / 1048576.0), bench::Now() - t);
  std::unique_ptr<CD03Doc> doc = OpenDocument(x.data, 1, tree);
  if (!doc) return std::printf("the construction did not open\n"), 1;

  const char* steps = std::getenv("DOCEXCHANGE_BENCH_STEPS");
  auto step = [steps](char c) { return !steps || std::strchr(steps, c); };
  std::string out;
  bool ok = true;
  if (step('o') || step('i')) ok = RunOutput(x, *doc, out);
  if (step('i')) ok = RunImport(x, out) && ok;
  x.EmptyTrash();
  if (step('d')) RunDailyListing(x);

  AfxGetApp()->m_pMainWnd = nullptr;
  x.frame->DestroyWindow();
  modkit::SetHostValuesForTest(nullptr);
  fs::remove_all(x.work);
  return ok ? 0 : 1;
}
