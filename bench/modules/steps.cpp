// The delivery, the import and what they need, shared by every construction
// of modules_bench.
#include <afxtesthook.h>
#include <afxwin.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ApiDialogs.h"
#include "BenchSupport.h"
#include "FolderTables.h"
#include "ImpJob.h"
#include "ModulesBench.h"
#include "Records.h"
#include "XmlExpJob.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace modbench {

using bench::Now;

void Exec(CDatabase& db, const std::string& sql) {
  dbms::Stmt st(db.m_hdbc);
  st.Exec((LPCTSTR)db.TranslateSQL(sql.c_str()));
}

void WriteFile(const std::string& path, std::string& block, int seed) {
  for (size_t k = 0; k < block.size(); k += 4096) block[k] = static_cast<char>(seed + k / 4096);
  std::ofstream(path, std::ios::binary) << block;
}

size_t FileCount(const fs::path& dir) {
  size_t n = 0;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) ++n;
  return n;
}

void Report(const char* what, double took, const char* reference, double ref, double goal) {
  double ratio = ref > 0 ? took / ref : 0;
  printf("%s: %.2f s; %s: %.2f s; ratio %.2f (goal <= %.1f)%s\n", what, took, reference, ref, ratio, goal,
         ratio <= goal ? "" : "  MISSED");
}

namespace {
double Seconds(int who) {
  struct rusage ru;
  if (getrusage(who, &ru) != 0) return 0;
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}
}  // namespace

double OwnProcessorTime() { return Seconds(RUSAGE_SELF); }
double ChildProcessorTime() { return Seconds(RUSAGE_CHILDREN); }

// With MODULES_BENCH_PERF_CTL naming the control fifo of a
// "perf record --control fifo:..." started disabled (-D -1), only the timed
// steps are recorded; of them, when MODULES_BENCH_STEPS is set, only the
// steps it names (the delivery that an import alone needs is not).
void Profile(bool on, char step) {
  const char* ctl = getenv("MODULES_BENCH_PERF_CTL");
  if (!ctl || !*ctl) return;
  const char* steps = getenv("MODULES_BENCH_STEPS");
  if (steps && *steps && !strchr(steps, step)) return;
  if (FILE* f = fopen(ctl, "w")) {
    fputs(on ? "enable\n" : "disable\n", f);
    fclose(f);
  }
}

void ReportProcessor(const char* what, double ours, const char* reference, double ref) {
  printf("%s, processor time: %.2f s; %s: %.2f s; ratio %.2f\n", what, ours, reference, ref, ref > 0 ? ours / ref : 0);
}

bool MakePhotoDatabase(CDatabase& db, const char* dsn, const fs::path& data, const fs::path& file,
                       const char* standard, const char* name) {
  if (!bench::OpenPhotoDatabase(db, dsn, data.string(), file.string())) return false;
  Exec(db, "INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  Exec(db, std::string("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CAB_RECNO, CON_ACCESS, CON_TEKIYO, [工事名称], "
                       "[発注年度], [工事番号], [住所1], [工期開始日], [工期終了日], [発注者-大分類], [発注者コード], "
                       "[請負者名]) VALUES (1, 1, 1, 0, '") +
               standard + "', '" + name +
               "', '2026', '20260001', '東京都千代田区', '20260401', '20270331', '国土交通省', '12345678', "
               "'建設株式会社')");
  Exec(db, std::string("INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (1, 0, 1, 1, '") +
               name + "')");
  Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (2, -1, 1, 1, 'ごみ箱')");
  return true;
}

double MakeAddedFiles(const fs::path& src, const fs::path& copy, int count, CStringArray& paths, double* cpu) {
  fs::create_directories(src);
  fs::create_directories(copy);
  std::string block(kFileSize, 'd');
  std::vector<std::string> cp = {"/bin/cp"}, mkdir = {"/bin/mkdir"};
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "DOC%03d.pdf", i + 1);
    WriteFile((src / name).string(), block, i);
    paths.Add(win::ToWindowsPath((src / name).string()).c_str());
    cp.push_back((src / name).string());
    snprintf(name, sizeof name, "%05d", i + 1);
    mkdir.push_back((copy / name).string());
  }
  cp.push_back(copy.string());
  // cp swings with the machine's load: the best of three runs. Every title
  // the command adds gets a folder of its own, so the reference makes as
  // many folders (one mkdir) beside copying the files (one cp).
  double best = -1;
  for (int run = 0; run < kReferenceRuns; ++run) {
    fs::remove_all(copy);
    fs::create_directories(copy);
    sync();
    double c0 = ChildProcessorTime();
    double t0 = Now();
    bench::Run(mkdir);
    bench::Run(cp);
    double took = Now() - t0;
    double used = ChildProcessorTime() - c0;
    if (best < 0 || took < best) best = took;
    if (cpu && (run == 0 || used < *cpu)) *cpu = used;
  }
  sync();
  return best;
}

double BestCopy(const fs::path& from, const fs::path& to, double* cpu) {
  // Each run copies into a folder of its own, and the copies are removed
  // only after the step they are compared with: a file system that skips
  // recently freed inodes when it makes new ones would otherwise charge the
  // freeing of thousands of files to whatever runs next.
  double best = -1;
  for (int run = 0; run < kReferenceRuns; ++run) {
    const std::string target = to.string() + "." + std::to_string(run);
    std::error_code ec;
    fs::remove_all(target, ec);
    sync();
    double c0 = ChildProcessorTime();
    double t0 = Now();
    int rc = bench::Run({"/bin/cp", "-r", from.string(), target});
    double took = rc == 0 ? Now() - t0 : -1;
    double used = ChildProcessorTime() - c0;
    sync();
    if (took >= 0 && (best < 0 || took < best)) best = took;
    if (cpu && (run == 0 || used < *cpu)) *cpu = used;
  }
  return best;
}

void RemoveCopies(const fs::path& to) {
  for (int run = 0; run < kReferenceRuns; ++run) {
    std::error_code ec;
    fs::remove_all(to.string() + "." + std::to_string(run), ec);
  }
}

bool Deliver(CDatabase& db, const fs::path& data, const fs::path& out, const fs::path& ref, int files) {
  CEnterprise ent(1, &db);
  ent.Init(0);
  CConstruction* con = ent.FindByID(1);
  if (!con) return false;
  con->Init(1, 1);
  double cpDocsCpu = 0;
  double cpDocs = BestCopy(data / "documents", ref, &cpDocsCpu);
  fs::create_directories(out);
  CArray<long, long&> ids;
  // Nothing of an earlier step is left to write back when the clock starts.
  sync();
  Profile(true, 'c');
  double c0 = OwnProcessorTime();
  double t0 = Now();
  CXmlExpJob job(0);
  job.construction = con;
  job.criterion = static_cast<unsigned>(pe::DocumentsStandard(con));
  double standardTime = Now() - t0;
  job.photoIds = &ids;
  job.LoadDefinitions();
  std::string outWin = win::ToWindowsPath(out.string());
  strcpy(job.diskRoot, outWin.c_str());
  strcpy(job.outputRoot, outWin.c_str());
  int flags[22];
  for (int& f : flags) f = 1;
  // No photos: the photo folder, where the standard's set has one.
  for (int k = 0; k < pe::KindCount(static_cast<int>(job.criterion)); ++k) {
    const char* folder = pe::Row(static_cast<int>(job.criterion), k).folder;
    if (folder && std::strcmp(folder, "PHOTO") == 0) flags[k] = 0;
  }
  job.SetFolderOn(flags);
  bool planned = job.CheckDrive() && job.GetCapacity() && job.PlanDisks() == 1;
  double planTime = Now() - t0;
  bool wrote = planned && job.WriteDisks();
  double took = Now() - t0;
  double used = OwnProcessorTime() - c0;
  Profile(false, 'c');
  sync();
  size_t delivered = fs::exists(out) ? FileCount(out) : 0;
  printf("(c) planning %.2f s (of it the standard's module looked up %.2f s), writing %.2f s, %zu files delivered\n",
         planTime, standardTime, took - planTime, delivered);
  Report("(c) completion-documents delivery", took, "cp -r of the documents folder", cpDocs, 1.5);
  ReportProcessor("(c) completion-documents delivery", used, "cp -r of the documents folder", cpDocsCpu);
  RemoveCopies(ref);
  con->Exit();
  ent.Exit();
  return wrote && delivered >= static_cast<size_t>(files);
}

bool Import(CDatabase& db, AfxTestHook& hook, const fs::path& data, const fs::path& out, const fs::path& ref,
            int files, const char* standardText) {
  double cpDeliveryCpu = 0;
  double cpDelivery = BestCopy(out, ref, &cpDeliveryCpu);
  Exec(db, "UPDATE CONSTRUCTION SET [工事名称] = '元の工事' WHERE CON_RECNO = 1");
  // Standards that share the owner code make a new construction ask which
  // one it takes; each import is answered afresh.
  std::string wanted = standardText ? standardText : "";
  auto answer = [&hook, wanted]() {
    for (int i = 0; i < 8; ++i) hook.AnswerMessageBox(IDYES);
    hook.AnswerDialog(1050, [wanted](CDialog* d) {
      auto* dlg = static_cast<CDlgSelKijyun*>(d);
      dlg->m_nSelect = 0;
      auto* list = static_cast<CListBox*>(d->GetDlgItem(IDC_SELKIJYUN_LIST));
      bool found = wanted.empty();
      for (int i = 0; list && !found && i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        if (std::string(static_cast<LPCTSTR>(text)).find(wanted) != std::string::npos) {
          dlg->m_nSelect = i;
          found = true;
        }
      }
      if (!found) {
        printf("(d) no standard of the choice holds \"%s\":\n", wanted.c_str());
        for (int i = 0; list && i < list->GetCount(); ++i) {
          CString text;
          list->GetText(i, text);
          printf("  %s\n", static_cast<LPCTSTR>(text));
        }
      }
      return IDOK;
    });
  };
  // The electrical layouts name their index INDEX_EC.XML.
  fs::path indexFile = fs::exists(out / "INDEX_EC.XML") ? out / "INDEX_EC.XML" : out / "INDEX_C.XML";
  std::string index = win::ToWindowsPath(indexFile.string());
  // The delivery is imported as many times as the reference is copied,
  // each time into a new construction of its own, and the best import is
  // taken, as the best of the reference's copies is: a single import took
  // the machine's worse moments alone.
  double took = -1, used = -1;
  bool read = true;
  size_t n = 0;
  long target = -1;
  for (int run = 0; run < kImportRuns; ++run) {
    CEnterprise ent(1, &db);
    ent.Init(0);
    pe::ImportTarget() = -1;
    answer();
    sync();
    Profile(true, 'd');
    double c0 = OwnProcessorTime();
    double t0 = Now();
    auto* job = new CXmlImpJob;
    job->SetUp(1, index.c_str());
    job->business = &ent;
    job->running = 1;
    bool ok = job->Prepare() && job->Main();
    delete job;
    double runTook = Now() - t0;
    double runUsed = OwnProcessorTime() - c0;
    Profile(false, 'd');
    sync();
    long runTarget = pe::ImportTarget();
    char folderName[32];
    snprintf(folderName, sizeof folderName, "Dlv%05ld", runTarget);
    fs::path imported = data / "documents" / folderName;
    size_t runFiles = runTarget > 1 && runTarget != target && fs::exists(imported) ? FileCount(imported) : 0;
    printf("(d) %zu files in the new construction %ld\n", runFiles, runTarget);
    read = read && ok && runFiles > static_cast<size_t>(files);
    if (took < 0 || runTook < took) took = runTook;
    if (used < 0 || runUsed < used) used = runUsed;
    n = runFiles;
    target = runTarget;
    ent.Exit();
    // The construction made takes another name, so that the next import
    // makes a new one as the first did.
    if (runTarget > 1)
      Exec(db, "UPDATE CONSTRUCTION SET [工事名称] = '取り込んだ工事" + std::to_string(run + 1) +
                   "' WHERE CON_RECNO = " + std::to_string(runTarget));
  }
  Report("(d) import of the delivery, best of three", took, "cp -r of the delivery", cpDelivery, 1.5);
  ReportProcessor("(d) import of the delivery, best of three", used, "cp -r of the delivery", cpDeliveryCpu);
  RemoveCopies(ref);
  return read && n > static_cast<size_t>(files);
}

}  // namespace modbench
