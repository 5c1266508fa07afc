// The constructions of the 2004-2005 family (AgrinVoltra17, Terrak) and of
// the DTD 02 family (Aquor, Voltra, Repra) for modules_bench, each of the
// Mekan16 construction's size. A construction is made at layout version 2,
// as the modules' first versions left it, and each step is timed beside its
// reference in the same run:
//   (o) the module's document opens it: the conversion to the current
//       layout (for the 2004-2005 family with the regrouping of the other
//       documents, which moves their files) and the tree written back,
//       against xmllint --noout, zip and xmllint --encode Shift_JIS of the
//       data tree;
//   (b) 900 files added as meeting-record titles (Repra: as items of its
//       first binder, which is made empty) by one add-titles command,
//       against cp of them;
//   (c), (d) the delivery and its import, as for Mekan16.
#include <afxtesthook.h>
#include <afxwin.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "D02Doc.h"
#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D03Doc.h"
#include "D03Module.h"
#include "DBSystem.h"
#include "ModuleHost.h"
#include "ModulesBench.h"
#include "NodeOb.h"
#include "PathFunc.h"
#include "ReadXml.h"
#include "RequiredItems.h"
#include "WriteXml.h"
#include "win/pathmap.h"

namespace modbench {

namespace {

using bench::Now;

enum class Family { kD03, kD02, kRepra };

struct Row {
  const char* key;       // the row's name on the command line
  const char* word;      // the module file's word
  const char* standard;  // the applied standard the photo database stores
  const char* name;      // the construction's name
  const char* choice;    // what the standard choice of an import shows for it
  Family family;
  int index;             // the module's row of its family
};

const Row kRows[] = {
    {"agrinvoltra17", "AgrinVoltra17", "農林水産省(電気通信設備H16)", "電気通信設備工事", "電気通信設備(平成17年)",
     Family::kD03, d03::kAgrinVoltra17},
    {"terrak", "Terrak", "国土交通省(一般土木H16)", "一般土木工事", "一般土木(平成16年)", Family::kD03, d03::kTerrak},
    {"aquor", "Aquor", "水資源機構", "水資源工事", nullptr, Family::kD02, d02::kAquor},
    {"voltra", "Voltra", "国土交通省(電気通信設備)", "電気通信工事", "電気通信設備", Family::kD02, d02::kVoltra},
    {"repra", "Repra", "国土交通省(営繕工事)", "営繕工事", "営繕", Family::kRepra, 0},
};

// A binder that holds titles, as the construction's tree and folder have it.
struct TitleBinder {
  const char* element;  // binder element
  const char* kind;     // data_name
  const char* item;     // item element
  const char* org;      // original-file element of an item
  const char* orgName;  // name element of an original file, or null
  const char* folder;   // the construction's folder of the binder
  int limit;            // the most titles the construction is made with
};

// The most titles a binder's delivery can name (Z9), and the most items a
// Repra binder holds.
constexpr int kNamedTitles = 359;
constexpr int kRepraItems = 999;

std::vector<TitleBinder> TitleBinders(const Row& row) {
  std::vector<TitleBinder> out;
  int n = 0;
  if (row.family == Family::kD03) {
    const d03::BinderRow* rows = d03::Binders(d03::Module(static_cast<d03::ModuleIndex>(row.index)), &n);
    for (int i = 0; i < n; ++i)
      if (std::strcmp(rows[i].item, "図面情報") != 0)
        out.push_back({rows[i].element, rows[i].dataName, rows[i].item, "オリジナルファイル情報", rows[i].orgName,
                       rows[i].folder, std::strcmp(rows[i].dataName, "meet") == 0 ? 9999 : kNamedTitles});
  } else if (row.family == Family::kD02) {
    const d02::Kind* kinds = d02::Kinds(d02::Module(static_cast<d02::ModuleIndex>(row.index)), &n);
    for (int i = 0; i < n; ++i)
      if (std::strcmp(kinds[i].item, "図面情報") != 0)
        out.push_back({kinds[i].element, kinds[i].dataName, kinds[i].item, "オリジナルファイル情報", kinds[i].nameEle,
                       kinds[i].folder, std::strcmp(kinds[i].dataName, "facility") == 0 ? kNamedTitles : 9999});
  } else {
    const repra::RepraKind* kinds = repra::Kinds(&n);
    for (int i = 0; i < n; ++i)
      if (!kinds[i].drawing)
        out.push_back({kinds[i].element, kinds[i].dataName, repra::ItemElement(false), repra::OrgElement(false),
                       repra::OrgNameElement(false), kinds[i].folder, kRepraItems});
    // The binder the add-titles command fills starts empty: it holds no
    // more than 999 items.
    if (!out.empty()) out.front().limit = 0;
  }
  return out;
}

CNodeOb* Add(CNodeOb* p, const char* name, const CString& text) {
  return text.IsEmpty() ? p->AddChild(name) : p->InsertChild(CString(name), text, p->GetChildCnt());
}

// The other documents' kinds of a layout 2 tree: the regrouping makes a
// sub-folder of each.
const char* const kOthrsKinds[] = {"工事履行報告書", "段階確認書", "材料確認書", "写真"};

// The construction's layout 2 tree and its files: the module's new tree
// with the titles spread over its title binders. The number of files
// written, 0 on failure.
int MakeLayoutTwo(const Row& row, HMODULE module, const fs::path& data, int titles, int perTitle) {
  auto empty = reinterpret_cast<CNodeOb* (*)()>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
  if (!empty) return 0;
  std::unique_ptr<CNodeOb> pTree(empty());
  CNodeOb* pList = pTree ? pTree->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  if (!pList) return 0;
  std::vector<TitleBinder> binders = TitleBinders(row);
  std::vector<CNodeOb*> nodes;
  for (const TitleBinder& b : binders) nodes.push_back(pList->GetChild(b.element));
  const fs::path con = data / "documents" / "Dlv00001";
  std::string block(kFileSize, 'x');
  int written = 0;
  for (int t = 0, slot = 0; t < titles; ++t) {
    // The next binder with room, in turn.
    int b = -1;
    for (size_t tries = 0; tries < binders.size() && b < 0; ++tries, ++slot) {
      int i = slot % static_cast<int>(binders.size());
      if (nodes[i] && nodes[i]->GetChildCnt() < binders[i].limit) b = i;
    }
    if (b < 0) break;
    CNodeOb* pBinder = nodes[b];
    char folder[16], title[32];
    snprintf(folder, sizeof folder, "%05d", pBinder->GetChildCnt());
    snprintf(title, sizeof title, "資料%04d", t + 1);
    CNodeOb* pItem = pBinder->AddChild(binders[b].item);
    pItem->AddAtt(CString("item_type"), CString("data"));
    pItem->AddAtt(CString("folder_name"), CString(folder));
    if (std::strcmp(binders[b].kind, "othrs") == 0 && row.family == Family::kD03)
      Add(pItem, "その他サブフォルダ日本語名",
          kOthrsKinds[pBinder->GetChildCnt() % (sizeof kOthrsKinds / sizeof kOthrsKinds[0])]);
    fs::create_directories(con / binders[b].folder / folder);
    int f = 0;
    if (row.family == Family::kRepra) {
      // A Repra item is a document of its own in the binder's folder; its
      // further files are its originals.
      char name[32];
      snprintf(name, sizeof name, "F%05d_%d.pdf", t + 1, ++f);
      Add(pItem, "資料名称", title);
      Add(pItem, "資料ファイル名", CString());
      Add(pItem, "file_path", CString("documents\\Dlv00001\\") + binders[b].folder + "\\" + name);
      WriteFile((con / binders[b].folder / name).string(), block, t * 7);
      ++written;
    }
    for (; f < perTitle; ++f) {
      char name[32];
      snprintf(name, sizeof name, "F%05d_%d.pdf", t + 1, f + 1);
      CNodeOb* pOrg = pItem->AddChild(binders[b].org);
      if (binders[b].orgName) Add(pOrg, binders[b].orgName, name);
      Add(pOrg, "file_path", CString("documents\\Dlv00001\\") + binders[b].folder + "\\" + folder + "\\" + name);
      WriteFile((con / binders[b].folder / folder / name).string(), block, t * 7 + f);
      ++written;
    }
  }
  fs::create_directories(con);
  std::string dlv = win::ToWindowsPath((con / "Dlv00001.dlv").string());
  if (!CWriteXml(pTree.get(), CString()).WriteFile(dlv.c_str(), 0)) return 0;
  return written;
}

std::unique_ptr<CBaseDoc> NewDocument(const Row& row) {
  switch (row.family) {
    case Family::kD03: return std::make_unique<CD03Doc>(d03::Module(static_cast<d03::ModuleIndex>(row.index)));
    case Family::kD02: return std::make_unique<CD02Doc>(d02::Module(static_cast<d02::ModuleIndex>(row.index)));
    default: return std::make_unique<CRepraDoc>();
  }
}

// One add-titles command of the document on the binder; the titles added.
int AddTitles(const Row& row, CBaseDoc* pDoc, CNodeOb* pBinder, const char* kind, CStringArray& paths) {
  CNodeList added(0);
  if (row.family == Family::kD03)
    pDoc->AddMeet16Hyodai(pBinder, &paths, CString(), nullptr, 0, &added, 0);
  else if (row.family == Family::kD02)
    pDoc->AddMeetHyodai(pBinder, &paths, CString(), nullptr, 0, &added, 0,
                        static_cast<unsigned>(d02::Module(static_cast<d02::ModuleIndex>(row.index)).layoutNumber));
  else
    static_cast<CRepraDoc*>(pDoc)->AddShiryouFiles(pBinder, &paths, CString(kind), CString(), nullptr, 0, &added, 0);
  int n = added.GetCount();
  added.RemoveAll(0);
  return n;
}

// The set-up file prefix of the row's module.
const char* Prefix(const Row& row) {
  switch (row.family) {
    case Family::kD03: return d03::Module(static_cast<d03::ModuleIndex>(row.index)).prefix;
    case Family::kD02: return d02::Module(static_cast<d02::ModuleIndex>(row.index)).prefix;
    default: return "repra";
  }
}

// The converted data tree of the construction with the required items of
// its records filled as a user of the standard fills them, so that the
// delivery is of whole records and valid against its DTDs. False when a
// file cannot be read or written.
bool FillRequiredItems(const Row& row, const fs::path& dlv) {
  auto load = [](const CString& path) {
    CReadXml reader(0);
    std::unique_ptr<CNodeOb> p(reader.ReadFileSax(path, false) == 1 ? reader.GetObTree() : nullptr);
    reader.m_pObTree = nullptr;
    return p;
  };
  const CString setup = GetHomeDir() + "MastSet\\" + Prefix(row);
  std::unique_ptr<CNodeOb> pChk = load(setup + "_xmlchk.cfg"), pCtrl = load(setup + "_ctrl.cfg");
  const CString file = win::ToWindowsPath(dlv.string()).c_str();
  std::unique_ptr<CNodeOb> pTree = load(file);
  if (!pChk || !pCtrl || !pTree) return false;
  benchdocs::RequiredItems(pChk.get(), pCtrl.get()).Fill(pTree.get(), CString(), nullptr);
  benchdocs::RequiredItems::Position(pTree.get());
  return CWriteXml(pTree.get(), CString()).WriteFile(file, 0) != 0;
}

std::set<std::string> Folders(const fs::path& dir) {
  std::set<std::string> names;
  if (fs::exists(dir))
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

bool RunRow(const Row& row, int titles, int perTitle, const fs::path& root) {
  const fs::path data = root / "data", out = root / "out", ref = root / "reference";
  fs::create_directories(data / "documents");
  fs::create_directories(data / "dlvsetting");
  AfxTestHook hook;
  bool ok = true;
  CDatabase db;
  std::string dsn = std::string("Bench") + row.word;
  if (!MakePhotoDatabase(db, dsn.c_str(), data, root / "bench.db", row.standard, row.name)) return false;
  HMODULE module = ::LoadLibrary((std::string(row.word) + ".dll").c_str());
  if (!module) {
    fprintf(stderr, "%s is not in the program folder\n", row.word);
    return false;
  }
  printf("making %d titles with %d files of %zu KB each at layout 2...\n", titles, perTitle, kFileSize / 1024);
  int files = MakeLayoutTwo(row, module, data, titles, perTitle);
  if (files == 0) {
    ::FreeLibrary(module);
    return false;
  }
  sync();
  const fs::path dlv = data / "documents" / "Dlv00001" / "Dlv00001.dlv";

  modkit::HostValues host;
  host.dataPath = win::ToWindowsPath(data.string()).c_str();
  host.settingPath = win::ToWindowsPath((data / "dlvsetting").string()).c_str();
  host.dlvFilePath = win::ToWindowsPath(dlv.string()).c_str();
  host.conNumber = 1;
  modkit::SetHostValuesForTest(&host);
  {
    // (o) The first open, conversion included.
    double tools = bench::TimeTreeTools(dlv.string(), root.string());
    std::unique_ptr<CBaseDoc> doc = NewDocument(row);
    doc->m_bAutoDelete = FALSE;
    double t0 = Now();
    BOOL opened = doc->OnOpenDocument(host.dlvFilePath);
    double openTime = Now() - t0;
    sync();
    CString version;
    if (doc->GetTreeData()) doc->GetTreeData()->GetChildByPathText("dlvdata\\manage_info\\dlv_version", version);
    printf("(o) opened at layout %s\n", static_cast<LPCTSTR>(version));
    ok = ok && opened && version == "6";
    Report("(o) first open with the conversion", openTime, "xmllint, zip, xmllint --encode of the tree", tools, 2.0);

    // (b) One add-titles command, beside mkdir of as many folders and cp of
    // the same files. The command runs kAddRuns times, the first time on the
    // document just opened and then on the construction opened afresh, and
    // the best run is counted, as the best of the reference's runs is.
    std::vector<TitleBinder> binders = TitleBinders(row);
    const TitleBinder& b = binders.front();
    CStringArray sources;
    double cpTime = MakeAddedFiles(root / "titles", root / "titles_cp", kAddedTitles, sources);
    const fs::path binderFolder = data / "documents" / "Dlv00001" / b.folder;
    std::set<std::string> before = Folders(binderFolder);
    double addTime = -1;
    for (int run = 0; run < kAddRuns; ++run) {
      std::unique_ptr<CBaseDoc> reopened;
      CBaseDoc* pDoc = run == 0 ? doc.get() : nullptr;
      if (run > 0) {
        // One document of the construction at a time, as a user has.
        doc.reset();
        reopened = NewDocument(row);
        reopened->m_bAutoDelete = FALSE;
        if (!reopened->OnOpenDocument(host.dlvFilePath)) {
          printf("(b) the construction could not be opened again\n");
          ok = false;
          break;
        }
        pDoc = reopened.get();
      }
      CNodeOb* pBinder = pDoc->GetDataNode(pDoc->GetTreeData(), b.kind);
      Profile(true, 'b');
      t0 = Now();
      int added = pBinder ? AddTitles(row, pDoc, pBinder, b.kind, sources) : 0;
      double took = Now() - t0;
      Profile(false, 'b');
      sync();
      printf("(b) %d of %d titles added\n", added, kAddedTitles);
      ok = ok && added == kAddedTitles;
      if (addTime < 0 || took < addTime) addTime = took;
      // The next run, and the delivery, are of the construction as it was
      // opened: the document is not saved and the added titles' folders go.
      for (const std::string& name : Folders(binderFolder))
        if (!before.count(name)) fs::remove_all(binderFolder / name);
      sync();
    }
    printf("(b) best of %d runs\n", kAddRuns);
    Report("(b) add-titles command of 900 files", addTime, "mkdir and cp", cpTime, 1.5);
  }
  // (c), (d) The delivery and its import, of whole records.
  if (!FillRequiredItems(row, dlv)) {
    printf("%s: the required items cannot be filled\n", row.word);
    ok = false;
  }
  ok = Deliver(db, data, out, ref, files) && ok;
  ok = Import(db, hook, data, out, ref, files, row.choice) && ok;
  if (!ok)
    for (const auto& r : hook.Shown()) printf("  shown: %s\n", r.text.c_str());
  modkit::SetHostValuesForTest(nullptr);
  ::FreeLibrary(module);
  CDBSystem::m_pdb = NULL;
  db.Close();
  return ok;
}

}  // namespace

bool RunFamilyRows(const std::string& rows, int titles, int perTitle, const fs::path& root) {
  bool ok = true;
  for (const Row& row : kRows) {
    if (!rows.empty() && ("," + rows + ",").find(std::string(",") + row.key + ",") == std::string::npos) continue;
    printf("== %s\n", row.word);
    bool done = RunRow(row, titles, perTitle, root / row.key);
    if (!done) printf("%s: FAILED\n", row.word);
    if (!getenv("MODULES_BENCH_KEEP")) fs::remove_all(root / row.key);
    ok = ok && done;
  }
  return ok;
}

}  // namespace modbench
