/*
 * Runs deliveries and imports through the library's own calls with scripted dialog answers, then
 * measures what came out. Open comes first: it makes the database and loads the module that the
 * other fixture methods use. Deliver and Import queue their answers in the shared hook and then
 * make one library call, during which the hook drives the wizard and copy dialogs; Shown and
 * WasShown read the messages afterwards. The free functions compare a delivery with the disk and
 * feed its binders back through the document's checks and import, gathering log text in one shared
 * string.
 */
#include "KitEndToEnd.h"

#include <win/pathmap.h>

#include <unistd.h>

#include <algorithm>
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "ApiDialogs.h"
#include "Construction.h"
#include "CopyDlg.h"
#include "DataImportDlg.h"
#include "ReadXml.h"
#include "Enterprise.h"
#include "KitTestSupport.h"
#include "PeResource.h"
#include "PhotoExport.h"
#include "Settings.h"
#include "Wizard.h"

namespace kittest {

namespace {
// Dialog ids under which Import registers its answers: the first gets the caller's choice, the
// second waits for the copy worker.
constexpr UINT kChooseStandard = 1050;
constexpr UINT kImportCopy = 501;
}  // namespace

// Collects contents instead of paths and sorts them, so two trees compare equal when they hold the
// same files under other names or in another order. A file named twice appears twice.
std::vector<std::string> StoredFiles(CNodeOb* pTree, const std::string& dataFolder) {
  std::vector<std::string> out;
  ForEachStoredFile(pTree, dataFolder, [&](const std::string& path) { out.push_back(pet::ReadText(path)); });
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> IndexFoldersNotOnDisk(const std::string& delivery) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  // Counts the index files present, whatever they contain, so that a delivery without one is
  // reported and does not pass with an empty list.
  int nIndex = 0;
  for (const char* file : {"INDEX_C.XML", "INDEX_EC.XML", "INDEX_D.XML"}) {
    if (!fs::exists(fs::path(delivery) / file)) continue;
    ++nIndex;
    std::unique_ptr<CNodeOb> pIndex(Load(delivery + "/" + file));
    CNodeOb* pBasic = pIndex ? pIndex->GetChild("基礎情報") : nullptr;
    // An index that does not load gives the same line as one lacking the element, and the
    // remaining index files are still looked at.
    if (!pBasic) {
      out.push_back(std::string(file) + ": no 基礎情報");
      continue;
    }
    // Every element below 基礎情報 whose name ends in フォルダ名 names a
    // folder relative to the delivery (日本語名 elements are captions).
    std::function<void(CNodeOb*)> walk = [&](CNodeOb* p) {
      for (int i = 0; i < p->GetChildCnt(); ++i) {
        CNodeOb* c = p->GetChild(i);
        std::string name = static_cast<LPCTSTR>(c->EleName());
        const std::string tail = "フォルダ名";
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
          CString text;
          c->GetChildText(&text);
          std::string rel = static_cast<LPCTSTR>(text);
          // The disk needs forward slashes: A\B becomes A/B. An empty text is reported as well,
          // since it would otherwise resolve to the delivery folder itself and pass.
          std::replace(rel.begin(), rel.end(), '\\', '/');
          if (rel.empty() || !fs::is_directory(fs::path(delivery) / rel))
            out.push_back(std::string(file) + ": " + name + " = " + rel);
        }
        // Descends below matching elements too, so folder names are checked at any depth.
        walk(c);
      }
    };
    walk(pBasic);
  }
  if (nIndex == 0) out.push_back("no index file");
  return out;
}

namespace {
// The checks take a plain function as log callback, which cannot carry state, so its text gathers
// here. ReadEachBinderBack clears it before each check to keep one check's messages out of the
// next one's findings.
std::string g_log;
int Logged(long, CString, CString strText, int, int, int) {
  g_log += static_cast<LPCTSTR>(strText);
  return 0;
}
// Ignores letter case and returns the first match of the directory walk, whose order is
// unspecified; the name should therefore occur once below root. Empty when nothing matches.
std::string FindFile(const std::string& root, const std::string& name) {
  namespace fs = std::filesystem;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path().string();
  return std::string();
}
// The items the import dialog lists of a tree: the documents of the
// sub-folders of other documents, else the children of the root.
void Items(CNodeOb* p, CNodeList& items) {
  auto element = [](CNodeOb* c) { return c->GetNodeType() == CNodeOb::NODE_ELEMENT; };
  // A single such child decides the shape of the whole tree: the root's other children are then
  // not listed.
  if (p->GetChild("サブフォルダ情報")) {
    for (int i = 0; i < p->GetChildCnt(); ++i) {
      CNodeOb* pSub = p->GetChild(i);
      if (!element(pSub) || pSub->EleName() != "サブフォルダ情報") continue;
      for (int j = 0; j < pSub->GetChildCnt(); ++j)
        if (element(pSub->GetChild(j)) && pSub->GetChild(j)->EleName() == "その他資料情報") items.AddTail(pSub->GetChild(j));
    }
    return;
  }
  // A binder grouped inside another is not one of its items.
  for (int i = 0; i < p->GetChildCnt(); ++i)
    if (element(p->GetChild(i)) && AttOf(p->GetChild(i), "data_name").IsEmpty()) items.AddTail(p->GetChild(i));
}
}  // namespace

// Gathers the binders first, then takes each through finding its file, reading, three checks,
// import and count. Findings do not stop a binder, so one with complaints is still imported; a
// file that cannot be read is recorded without an import. A binder whose file the delivery lacks
// leaves no entry.
std::vector<BinderRead> ReadEachBinderBack(
    CBaseDoc& doc, const std::string& delivery,
    const std::function<void(const std::string& dataName, const CString& xml)>& before) {
  namespace fs = std::filesystem;
  std::vector<BinderRead> out;
  CNodeOb* pTree = doc.GetTreeData();
  // Tries a direct child first, then the path from dlvdata. With neither, pBinders is null and the
  // result stays empty.
  CNodeOb* pBinders = !pTree ? nullptr
                      : pTree->GetChild("完成図書データ") ? pTree->GetChild("完成図書データ")
                                                        : pTree->GetChildByPath("dlvdata\\完成図書データ");
  CNodeOb* pList = doc.GetListData();
  CNodeOb* pImport = nullptr;
  for (int i = 0; pList && i < pList->GetChildCnt(); ++i)
    if (AttOf(pList->GetChild(i), "data_name") == "data_import") pImport = pList->GetChild(i);
  // The binders, also those grouped below others, in tree order.
  std::vector<CNodeOb*> binders;
  // Takes an element that is spec or has a definition in data_import, and descends in either case.
  // The list is complete before the first import, so nodes an import adds are not walked.
  std::function<void(CNodeOb*)> collect = [&](CNodeOb* p) {
    for (int i = 0; p && i < p->GetChildCnt(); ++i) {
      CNodeOb* c = p->GetChild(i);
      if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
      CString strName = AttOf(c, "data_name");
      if (strName == "spec" || (pImport && !strName.IsEmpty() && pImport->GetChild(static_cast<LPCTSTR>(strName))))
        binders.push_back(c);
      collect(c);
    }
  };
  collect(pBinders);
  for (CNodeOb* pBinder : binders) {
    BinderRead r;
    r.dataName = static_cast<LPCTSTR>(AttOf(pBinder, "data_name"));
    const CString strData = r.dataName.c_str();
    std::unique_ptr<CNodeOb> pLoaded;
    std::string folder;
    if (r.dataName == "spec") {
      folder = FindFile(delivery, "SPEC01.PDF");
      if (folder.empty()) continue;
      folder = fs::path(folder).parent_path().string();
      // For spec, xml holds the folder, and the tree is built here with one file_name child per
      // folder entry: three entries make three records. Neither the checks nor before run for it.
      r.xml = fs::relative(folder, delivery).string();
      pLoaded.reset(new CNodeOb(CString("特記仕様書"), nullptr));
      for (auto& e : fs::directory_iterator(folder))
        pLoaded->AddChild(CString("file_name"), CString(e.path().filename().c_str()));
    } else {
      CNodeOb* pDef = pImport ? pImport->GetChild(static_cast<LPCTSTR>(strData)) : nullptr;
      std::string name = pDef ? std::string(static_cast<LPCTSTR>(AttOf(pDef, "filen_name"))) : std::string();
      std::string path = name.empty() ? std::string() : FindFile(delivery, name);
      if (path.empty()) continue;
      r.xml = fs::relative(path, delivery).string();
      folder = fs::path(path).parent_path().string();
      CReadXml reader(0);
      if (reader.ReadFileSax(Win(path), false) != 1 || !reader.GetObTree()) {
        r.findings = "not read\n";
        out.push_back(r);
        continue;
      }
      pLoaded.reset(reader.GetObTree());
      // pLoaded owns the tree from here on, so the reader gives up its pointer.
      reader.m_pObTree = nullptr;
      // Runs ahead of the checks, so that they and the item list see the tree as this step leaves
      // it.
      CDataImportDlg::SetAsideHeader(pLoaded.get(), Win(path));
      if (before) before(r.dataName, Win(path));
      g_log.clear();
      if (doc.ChkDataStructure(strData, pLoaded.get(), Logged, 1, 25, 20) != 0) r.findings += "structure: " + g_log;
      g_log.clear();
      if (doc.ChkDataContents(strData, pLoaded.get(), Logged, 1) != 0) r.findings += "contents: " + g_log;
      g_log.clear();
      if (doc.ChkFilePlace(strData, Win(folder), pLoaded.get(), Logged, 1, 65, 20) != 0) r.findings += "files: " + g_log;
    }
    CNodeList items(0);
    Items(pLoaded.get(), items);
    r.records = items.GetSize();
    if (doc.DataImport(strData, Win(folder), &items, nullptr, 0) == 0) r.findings += "import failed\n";
    // Lists the binder by the same rules as the loaded tree. The count is what the binder then
    // holds, not just what this import brought.
    CNodeList after(0);
    Items(pBinder, after);
    r.imported = after.GetSize();
    std::printf("[ read back ] %s %s: %d listed, %d in the binder%s\n", r.dataName.c_str(), r.xml.c_str(), r.records,
                r.imported, r.findings.empty() ? "" : " (findings)");
    out.push_back(r);
  }
  return out;
}

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& line : v) s += line + "\n";
  return s;
}

// Stops at the preview, at a refused Next or after four presses, so a page that keeps refusing
// cannot hold the test. Short of the preview the wizard is cancelled. IDCANCEL comes back either
// way, so the return value does not tell a finished wizard from a cancelled one.
int ThroughTheWizard(CWnd* sheet) {
  auto* w = static_cast<CXmlExpWizard*>(sheet);
  for (int i = 0; i < 4 && w->GetActivePage()->GetTemplateID() != IDD_XMLPREVIEW; ++i)
    if (!w->PressButton(CPropertySheet::PSBTN_NEXT)) break;
  if (w->GetActivePage()->GetTemplateID() == IDD_XMLPREVIEW)
    w->PressButton(CPropertySheet::PSBTN_FINISH);
  else
    w->PressButton(CPropertySheet::PSBTN_CANCEL);
  return IDCANCEL;
}

// Pumps messages between the waits so the dialog keeps being served while its worker runs. 10000
// rounds of 2 ms give it at least 20 seconds; running out returns the same IDCANCEL as a worker
// that ended.
int UntilTheWorkerEnds(CDialog* d) {
  auto* copy = static_cast<CXmlCopyDlg*>(d);
  for (int i = 0; i < 10000 && !copy->IsEnded(); ++i) {
    AfxPumpPendingMessages();
    usleep(2000);
  }
  return IDCANCEL;
}

// A failed ASSERT leaves only this method, so the calling SetUp has to look for a fatal failure
// before it uses db, chk or module.
void EndToEnd::Open(const char* prefix, const char* moduleWord) {
  ASSERT_TRUE(AfxWinInit());
  db = std::make_unique<pet::PhotoDb>(std::get<0>(GetParam()));
  ASSERT_TRUE(db->Ok());
  // The output folder and the options are written on each run, so that values stored by an earlier
  // one do not carry over.
  SetXmlDirsRegData(out.Win().c_str(), "ExPath");
  for (const char* name : {"ExeCopy", "AtInf", "BKLNOut", "CDImage", "ImageSize", "JpegConvFlg", "SelItem", "SelJapan"})
    SetXmlRegData(name, "");
  std::string cfg = program.path + "/MastSet/" + prefix + "_xmlchk.cfg";
  chk.reset(Load(cfg));
  ASSERT_TRUE(chk) << "the installed check configuration " << cfg;
  module = ::LoadLibrary((std::string(moduleWord) + ".dll").c_str());
  ASSERT_NE(nullptr, module) << moduleWord << " is not in the program folder";
}

// module is null when Open stopped before the load or the load failed.
void EndToEnd::TearDown() {
  if (module) ::FreeLibrary(module);
}

// Pads the number to five digits: 12 gives documents/Dlv00012 below the data folder, and DlvFile
// adds Dlv00012.dlv to that.
std::string EndToEnd::Con(long con) const {
  char b[32];
  snprintf(b, sizeof b, "/documents/Dlv%05ld", con);
  return Data() + b;
}

std::string EndToEnd::DlvFile(long con) const {
  char b[32];
  snprintf(b, sizeof b, "/Dlv%05ld.dlv", con);
  return Con(con) + b;
}

// The same folder relative to the data folder and with backslashes: 12 and a.pdf give
// documents\Dlv00012\a.pdf.
std::string EndToEnd::Rel(long con, const std::string& rest) const {
  char b[32];
  snprintf(b, sizeof b, "documents\\Dlv%05ld\\", con);
  return b + rest;
}

// The UPDATE goes to the database past the enterprise object, which is therefore shut down and
// started again to pick up the new name.
void EndToEnd::Rename(long con, const char* name) {
  db->Exec((std::string(u8"UPDATE CONSTRUCTION SET [工事名称] = '") + name + "' WHERE CON_RECNO = " +
            std::to_string(con)).c_str());
  db->Enterprise()->Exit();
  db->Enterprise()->Init(0);
}

// Returns -1 when the construction does not open, else the result of XmlExp. A differing criterion
// is recorded as a failure but the delivery still runs. The answers have to be queued before
// XmlExp, which opens the dialogs itself.
int EndToEnd::Deliver(long con, const char* criterion) {
  CConstruction* c = db->Open(con);
  if (!c) return -1;
  EXPECT_EQ(CString(criterion), c->GetCriterionName());
  hook.Clear();
  hook.AnswerPropertySheet(ThroughTheWizard);
  hook.AnswerDialog(IDD_XMLCOPY, UntilTheWorkerEnds);
  hook.AnswerMessageBox(IDOK, "正常に終了");
  return XmlExp(c, 0, NULL);
}

// target goes to XmlImp by address, so a caller who needs the old number keeps a copy. The answers
// are queued as given and have to follow the order in which the import asks.
int EndToEnd::Import(const std::string& folder, long& target,
                     const std::vector<std::pair<int, const char*>>& answers, int choice) {
  hook.Clear();
  AfxFileAnswer pick;
  // The electrical layouts name their index INDEX_EC.XML.
  const char* index = ::access((folder + "/INDEX_EC.XML").c_str(), F_OK) == 0 ? "/INDEX_EC.XML" : "/INDEX_C.XML";
  pick.paths = {win::ToWindowsPath(folder + index)};
  hook.AnswerFileDialog(pick);
  hook.AnswerDialog(kChooseStandard, [choice](CDialog* d) {
    static_cast<CDlgSelKijyun*>(d)->m_nSelect = choice;
    return IDOK;
  });
  hook.AnswerDialog(kImportCopy, UntilTheWorkerEnds);
  for (const auto& a : answers) hook.AnswerMessageBox(a.first, a.second);
  return XmlImp(db->Enterprise(), &target, 0, 1, 1);
}

// The tree comes from an export of the module, so Open must have loaded it. Null when the export
// is missing, yields no tree, or the tree has no dlv_version.
std::unique_ptr<CNodeOb> EndToEnd::EmptyTree(const char* dlvVersion) {
  using PFN_Empty = CNodeOb* (*)();
  auto empty = reinterpret_cast<PFN_Empty>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
  std::unique_ptr<CNodeOb> pTree(empty ? empty() : nullptr);
  CNodeOb* version = pTree ? pTree->GetChildByPath("dlvdata\\manage_info\\dlv_version") : nullptr;
  if (!version) return nullptr;
  // The old version text is removed first; otherwise the node would hold two texts.
  version->DelAllChild(1);
  version->AddChild(CString(dlvVersion), static_cast<UINT>(CNodeOb::NODE_TEXT));
  return pTree;
}

std::string EndToEnd::Shown() {
  std::string all;
  for (const auto& r : hook.Shown()) all += pet::Utf8(r.text) + "\n";
  return all;
}

// Searches each text as recorded, without the UTF-8 conversion Shown makes; part of a message is
// enough.
bool EndToEnd::WasShown(const char* text) {
  for (const auto& r : hook.Shown())
    if (r.text.find(text) != std::string::npos) return true;
  return false;
}

// Each case starts from a fresh copy of the delivery, so one change does not carry into the next.
// The target is not reset: each import works on what the one before left.
void EndToEnd::ImportCraftedCopies(long target, const std::string& xmlFile, const std::string& element,
                                   const std::string& indexDtd, int choice,
                                   const std::function<void(CNodeOb*)>& check) {
  namespace fs = std::filesystem;
  // Lies beside the delivery and so beside the crafted copy: from a folder one level below the
  // copy's top, ..\..\secret.pdf leads to it.
  pet::WriteText(fs::path(out.path).parent_path().string() + "/secret.pdf", "outside the delivery");
  const std::vector<std::pair<int, const char*>> again = {
      {IDYES, "工事名『"}, {IDYES, "既に同名の工事が存在します"}, {IDYES, "本当に実行してもよろしいですか"}};
  struct Case {
    const char* what;
    const char* name;  // the first delivered name of the element, or null
    bool dropIndexDtd;
    int result;
    const char* message;  // what the refusal shows, or null
  };
  const Case cases[] = {
      {"parent step", "..\\..\\secret.pdf", false, 1, nullptr},
      {"absolute", "C:\\secret.pdf", false, 1, nullptr},
      {"root", "\\secret.pdf", false, 1, nullptr},
      {"no index DTD", nullptr, true, 0, "ファイル構成"},
  };
  const std::string crafted = out.path + "_crafted";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(crafted);
    fs::copy(out.path, crafted, fs::copy_options::recursive);
    if (c.name) {
      const std::string path = crafted + "/" + xmlFile;
      std::string xmlText = pet::ReadText(path);
      const std::string open = "<" + element + ">";
      // Replaces only the text between the opening tag and the next angle bracket, so a.pdf
      // becomes \secret.pdf and the element stays whole. The assertion catches an element the XML
      // does not have, which would leave nothing changed to test.
      size_t at = xmlText.find(open);
      ASSERT_NE(std::string::npos, at);
      at += open.size();
      size_t end = xmlText.find('<', at);
      xmlText.replace(at, end - at, c.name);
      pet::WriteText(path, xmlText);
    }
    if (c.dropIndexDtd) fs::remove(crafted + "/" + indexDtd);
    // Read anew for each case, because the imports before it may have rewritten the file.
    const std::string before = pet::ReadText(DlvFile(target));

    // An accepted copy gets four answers, the three confirmations and the closing message. The
    // refused one gets six, with the refusal and one more OK before the closing message.
    std::vector<std::pair<int, const char*>> answers = again;
    if (c.message) answers.push_back({IDOK, c.message});
    if (!c.result) answers.push_back({IDOK, ""});
    answers.push_back({IDOK, c.result ? "正常に終了しました" : "処理は中断されました"});
    // Import may change the number it is given; comparing this copy with target shows that the
    // read stayed in the same construction.
    long into = target;
    EXPECT_EQ(c.result, Import(crafted, into, answers, choice)) << Shown();
    EXPECT_EQ(target, into);
    std::unique_ptr<CNodeOb> pRead(Load(DlvFile(target)));
    ASSERT_TRUE(pRead);
    if (!c.result) {
      EXPECT_EQ(before, pet::ReadText(DlvFile(target)));
      EXPECT_TRUE(WasShown(c.message)) << Shown();
      continue;
    }
    // Looks through the whole data folder by file name, so the outside file is found wherever it
    // was stored under that name.
    for (auto& e : fs::recursive_directory_iterator(Data()))
      EXPECT_NE("secret.pdf", e.path().filename().string()) << e.path();
    check(pRead.get());
  }
}

}  // namespace kittest
