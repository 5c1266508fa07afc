// modules_bench: a Mekan16 construction made here in a local photo database
// (SQLite) with its completion documents: 2,000 titles holding 10,000
// original files of about 100 KB, spread over the eleven book and drawing
// binders. Each step is timed beside its reference in the same run:
//   (a) the document program opening the construction offscreen until its
//       binder tree and first list are painted, saving and closing it,
//       against xmllint --noout, zip and xmllint --encode Shift_JIS of the
//       data tree file;
//   (b) 900 files added as titles of the other documents by one add-titles
//       command of the document, against cp of the same files;
//   (c) a completion-documents delivery through the photo delivery library
//       (planning and writing), against cp -r of the documents folder;
//   (d) that delivery read into a new construction through the library's
//       import, against cp -r of the delivery.
// Prints each time and its ratio to the goal.
//
//   modules_bench [titles] [files per title]
#include <afxtesthook.h>
#include <afxwin.h>

#include <QApplication>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ApiDialogs.h"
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
#include "NodeOb.h"
#include "ReadXml.h"
#include "Records.h"
#include "RegLayout.h"
#include "WriteXml.h"
#include "XmlExpJob.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

using bench::Now;
using bench::Run;

const size_t kFileSize = 100 * 1024;
const int kAddedTitles = 900;
const UINT kChooseStandard = 1050;  // the choice of the standard of a new construction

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

void Exec(CDatabase& db, const std::string& sql) {
  dbms::Stmt st(db.m_hdbc);
  st.Exec((LPCTSTR)db.TranslateSQL(sql.c_str()));
}

CNodeOb* Add(CNodeOb* p, const char* name, const CString& text) {
  return text.IsEmpty() ? p->AddChild(name) : p->InsertChild(CString(name), text, p->GetChildCnt());
}

void WriteFile(const std::string& path, std::string& block, int seed) {
  for (size_t k = 0; k < block.size(); k += 4096) block[k] = static_cast<char>(seed + k / 4096);
  std::ofstream(path, std::ios::binary) << block;
}

// The construction's data tree and its files, as the document lays them
// out; the number of files written.
int MakeDocuments(HMODULE module, CNodeOb* pChk, const fs::path& data, int titles, int filesPerTitle) {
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
  std::string dlv = win::ToWindowsPath((con / "Dlv00001.dlv").string());
  if (!CWriteXml(pTree.get(), CString()).WriteFile(dlv.c_str(), 0)) return 0;
  return written;
}

size_t FileCount(const fs::path& dir) {
  size_t n = 0;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) ++n;
  return n;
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

void Report(const char* what, double took, const char* reference, double ref, double goal) {
  double ratio = ref > 0 ? took / ref : 0;
  printf("%s: %.2f s; %s: %.2f s; ratio %.2f (goal <= %.1f)%s\n", what, took, reference, ref, ratio, goal,
         ratio <= goal ? "" : "  MISSED");
}


// (a) The document program started on the construction in this process,
// until its binder tree stands and the list it shows first has its first
// page filled and painted; then the window closed, which saves the tree.
// The second of two sessions is timed. Beside it the
// data tree file read by xmllint, packed by zip and written again in
// Shift_JIS by xmllint.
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
  std::string xmllint = bench::Which("xmllint"), zip = bench::Which("zip");
  if (xmllint.empty() || zip.empty()) {
    fprintf(stderr, "(a) xmllint or zip is missing\n");
    return false;
  }
  sync();
  double ref = 0;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {xmllint, "--noout", dlv.string()},
           {zip, "-q", "-j", (work / "tree.zip").string(), dlv.string()},
           {xmllint, "--encode", "Shift_JIS", "--output", (work / "tree.xml").string(), dlv.string()}}) {
    double t = bench::Time(args);
    if (t < 0) return false;
    ref += t;
  }
  sync();

  // The first session leaves the program's settings (window and column
  // sizes) behind; the second is timed.
  bool ok = false;
  double took = -1;
  for (int session = 0; session < 2; ++session) {
    auto before = fs::last_write_time(dlv);
    double t0 = Now();
    auto* app = new CDocDeskApp;
    AfxWinInit();
    ok = false;
    double painted = -1, closed = -1;
    {
      bench::Desk desk(*app);
      if (desk.Start("-c:1 -k:MEKAN16")) {
        CMainFrameBase* pFrame = desk.Frame();
        int items = -1;
        painted = bench::PumpUntil([&] {
          CLeftViewBase* pTree = pFrame ? pFrame->GetLeftViewBase() : nullptr;
          CBaseDoc* pDoc = pFrame ? pFrame->GetDoc() : nullptr;
          if (!pTree || !pDoc || !pDoc->GetTreeData()) return false;
          if (items < 0) items = TreeItems(pDoc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ"));
          if (static_cast<int>(pTree->GetTreeCtrl().GetCount()) < items) return false;
          CDataListViewBase* pList = pFrame->GetShowDataListView();
          return pList && pList->GetDataNode() == pTree->GetSelectedItemData() && bench::FirstPageFilled(pList);
        });
        // What the loop left to paint is painted before the clock is read.
        if (painted >= 0) {
          QApplication::processEvents();
          painted = Now() - t0;
          // Closing the window saves the document first.
          ok = desk.CloseAll();
          closed = Now() - t0;
        }
      }
    }
    delete app;
    took = Now() - t0;
    sync();
    ok = ok && fs::last_write_time(dlv) != before;
    printf("(a) %s session: tree and first list painted %.2f s, saved and closed %.2f s, program ended %.2f s%s\n",
           session ? "second" : "first", painted, closed - painted, took - closed,
           ok ? "" : "  (the construction did not open, save and close)");
    if (!ok) return false;
  }
  Report("(a) document program: open, save and close", took, "xmllint, zip, xmllint --encode", ref, 2.0);
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int titles = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 2000;
  const int perTitle = argc > 2 && atoi(argv[2]) > 0 ? std::min(atoi(argv[2]), 9) : 5;
  char tmpl[] = "/tmp/modules_bench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl, data = root / "data", out = root / "out", ref = root / "reference";
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
  fs::create_directories(root / "config");
  fs::create_directories(data / "documents");
  if (!AfxWinInit()) return 1;
  AfxTestHook hook;
  bool ok = true;

  CDatabase db;
  if (!bench::OpenPhotoDatabase(db, "BenchModules", data.string(), (root / "bench.db").string())) return 1;
  Exec(db, "INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  Exec(db,
       "INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CAB_RECNO, CON_ACCESS, CON_TEKIYO, [工事名称], [発注年度], "
       "[工事番号], [住所1], [工期開始日], [工期終了日], [発注者-大分類], [発注者コード], [請負者名]) VALUES (1, 1, 1, 0, "
       "'国土交通省(機械設備工事H16)', '機械設備工事', '2026', '20260001', '東京都千代田区', '20260401', '20270331', "
       "'国土交通省', '12345678', '建設株式会社')");
  Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (1, 0, 1, 1, '機械設備工事')");
  Exec(db, "INSERT INTO CABINET (CAB_RECNO, CAB_PARENT, CAB_SORT, CON_RECNO, CAB_NAME) VALUES (2, -1, 1, 1, 'ごみ箱')");

  HMODULE module = ::LoadLibrary("Mekan16.dll");
  if (!module) {
    fprintf(stderr, "Mekan16 is not in the program folder\n");
    return 1;
  }
  CReadXml chkReader(0);
  std::string chk = win::ToWindowsPath(std::string(getenv("SUITE_BIN_DIR") ? getenv("SUITE_BIN_DIR") : ".") +
                                       "/MastSet/mekan16_xmlchk.cfg");
  if (!chkReader.ReadFileSax(chk.c_str(), false) || !chkReader.GetObTree()) {
    fprintf(stderr, "the check configuration %s cannot be read\n", chk.c_str());
    return 1;
  }
  std::unique_ptr<CNodeOb> pChk(chkReader.GetObTree());
  printf("making %d titles with %d files of %zu KB each...\n", titles, perTitle, kFileSize / 1024);
  int files = MakeDocuments(module, pChk.get(), data, titles, perTitle);
  if (files == 0) return 1;
  sync();

  ok = OpenSaveClose(root, data) && ok;

  // (b) One add-titles command of the document: 900 files, each a new title
  // of the other documents with its original file, beside cp of the same
  // files.
  {
    const fs::path src = root / "titles", copy = root / "titles_cp";
    fs::create_directories(src);
    fs::create_directories(copy);
    std::string block(kFileSize, 'd');
    CStringArray sources;
    std::vector<std::string> cp = {"/bin/cp"};
    for (int i = 0; i < kAddedTitles; ++i) {
      char name[32];
      snprintf(name, sizeof name, "DOC%03d.pdf", i + 1);
      WriteFile((src / name).string(), block, i);
      sources.Add(win::ToWindowsPath((src / name).string()).c_str());
      cp.push_back((src / name).string());
    }
    cp.push_back(copy.string());
    sync();
    double t0 = Now();
    Run(cp);
    double cpTime = Now() - t0;
    sync();

    MechHostValues host;
    host.dataPath = win::ToWindowsPath(data.string()).c_str();
    host.settingPath = win::ToWindowsPath((root / "setting").string()).c_str();
    fs::create_directories(root / "setting");
    host.dlvFilePath = win::ToWindowsPath((data / "documents" / "Dlv00001" / "Dlv00001.dlv").string()).c_str();
    host.conNumber = 1;
    CMechDoc doc(mech::Module(mech::kMekan16));
    doc.SetHostValues(host);
    CReadXml treeReader(0);
    if (!treeReader.ReadFileSax(host.dlvFilePath, false)) return 1;
    doc.SetTreeData(treeReader.GetObTree());
    CNodeOb* pOthrs = doc.GetDataNode(doc.GetTreeData(), "othrs");
    CNodeList added(0);
    t0 = Now();
    doc.AddHyodaiItems(pOthrs, &sources, "その他資料情報", CString(), nullptr, 0, &added, 0, 0);
    double addTime = Now() - t0;
    sync();
    printf("(b) %d of %d titles added\n", static_cast<int>(added.GetCount()), kAddedTitles);
    ok = ok && added.GetCount() == kAddedTitles;
    Report("(b) add-titles command of 900 files", addTime, "cp", cpTime, 2.0);
    added.RemoveAll(0);
    // The benchmark's delivery is of the construction as it was made.
    fs::remove_all(data / "documents" / "Dlv00001" / "OTHRS");
  }

  // (c) The delivery beside cp -r of the documents folder.
  double deliveryTime = 0, cpDocs = 0;
  {
    CEnterprise ent(1, &db);
    ent.Init(0);
    CConstruction* con = ent.FindByID(1);
    if (!con) return 1;
    con->Init(1, 1);
    cpDocs = bench::TimeCopy((data / "documents").string(), ref.string());

    // What one short job of the module costs: the library's module set
    // finds the module, which opens the construction's data for output.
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
    fs::create_directories(out);
    CArray<long, long&> ids;
    double t0 = Now();
    CXmlExpJob job(0);
    job.construction = con;
    job.criterion = static_cast<unsigned>(con->GetEnterKbn());
    job.photoIds = &ids;
    job.LoadDefinitions();
    std::string outWin = win::ToWindowsPath(out.string());
    strcpy(job.diskRoot, outWin.c_str());
    strcpy(job.outputRoot, outWin.c_str());
    int flags[22];
    for (int& f : flags) f = 1;
    flags[5] = 0;  // no photos
    job.SetFolderOn(flags);
    bool planned = job.CheckDrive() && job.GetCapacity() && job.PlanDisks() == 1;
    double planTime = Now() - t0;
    bool wrote = planned && job.WriteDisks();
    deliveryTime = Now() - t0;
    sync();
    size_t delivered = fs::exists(out) ? FileCount(out) : 0;
    printf("(c) planning %.2f s, writing %.2f s, %zu files delivered\n", planTime, deliveryTime - planTime, delivered);
    ok = ok && wrote && delivered >= static_cast<size_t>(files);
    Report("(c) completion-documents delivery", deliveryTime, "cp -r of the documents folder", cpDocs, 1.5);
    con->Exit();
    ent.Exit();
  }

  // (d) Its import into a new construction beside cp -r of the delivery.
  {
    double cpDelivery = bench::TimeCopy(out.string(), ref.string());
    Exec(db, "UPDATE CONSTRUCTION SET [工事名称] = '元の工事' WHERE CON_RECNO = 1");
    for (int i = 0; i < 8; ++i) hook.AnswerMessageBox(IDYES);
    CEnterprise ent(1, &db);
    ent.Init(0);
    pe::ImportTarget() = -1;
    // Both standards of the mechanical works share the owner code, so a new
    // construction asks which one it takes: the benchmark's is the first.
    hook.AnswerDialog(kChooseStandard, [](CDialog* d) {
      static_cast<CDlgSelKijyun*>(d)->m_nSelect = 0;
      return IDOK;
    });
    std::string index = win::ToWindowsPath((out / "INDEX_C.XML").string());
    double t0 = Now();
    auto* job = new CXmlImpJob;
    job->SetUp(1, index.c_str());
    job->business = &ent;
    job->running = 1;
    int read = job->Prepare() && job->Main();
    delete job;
    double took = Now() - t0;
    sync();
    long target = pe::ImportTarget();
    char folderName[32];
    snprintf(folderName, sizeof folderName, "Dlv%05ld", target);
    fs::path imported = data / "documents" / folderName;
    size_t n = target > 1 && fs::exists(imported) ? FileCount(imported) : 0;
    printf("(d) %zu files in the new construction %ld\n", n, target);
    ok = ok && read && n > static_cast<size_t>(files);
    Report("(d) import of the delivery", took, "cp -r of the delivery", cpDelivery, 1.5);
    ent.Exit();
  }
  if (!ok)
    for (const auto& r : hook.Shown()) printf("  shown: %s\n", r.text.c_str());
  ::FreeLibrary(module);
  CDBSystem::m_pdb = NULL;
  db.Close();
  fs::remove_all(root);
  return ok ? 0 : 1;
}
