// nx-sample-delivery run over every standard of the program folder's list:
// every XML it wrote is valid against the DTD beside it (xmllint), every
// folder an index names is on the disk, and every binder XML of the
// completion documents goes back through the document program's data
// import into a new construction of the standard's module, record by
// record, with nothing left for the checks to mend and no required item
// empty. A title a standard cannot hold stops the program before anything
// is written.
#include <afxtesthook.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "D02Doc.h"
#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D03Doc.h"
#include "D03Module.h"
#include "DataImportDlg.h"
#include "KitEndToEnd.h"
#include "KitTestSupport.h"
#include "MechDoc.h"
#include "MechModule.h"
#include "ModuleHost.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "SampleDocs.h"
#include "ApiDialogs.h"
#include "Construction.h"
#include "CopyDlg.h"
#include "PhotoExport.h"
#include "XmlExpJob.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

// The program with its arguments, its output and status.
Ran RunProgram(const std::vector<std::string>& args) {
  const std::string program = std::string(getenv("SUITE_BIN_DIR") ? getenv("SUITE_BIN_DIR") : ".") +
                              "/nx-sample-delivery";
  char outName[] = "/tmp/sample_out.XXXXXX", errName[] = "/tmp/sample_err.XXXXXX";
  int out = mkstemp(outName), err = mkstemp(errName);
  Ran r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  r.out = slurp(outName);
  r.err = slurp(errName);
  close(out);
  close(err);
  unlink(outName);
  unlink(errName);
  return r;
}

// What a program says (its output and errors together) run in `dir` with
// `args`; `ok` tells whether it ended with status 0.
std::string Said(const fs::path& dir, const std::vector<std::string>& args, bool& ok) {
  ok = false;
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string said;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) said.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return said;
}

// xmllint's validity errors of an XML file against the DTD its DOCTYPE
// names beside it. xmllint runs in the file's folder on the bare name, so a
// folder path with spaces never reaches its arguments; a file that names no
// DTD, or whose DTD is not beside it, is an error too.
std::string ValidityErrors(const fs::path& xml) {
  std::ifstream in(xml, std::ios::binary);
  std::string head(512, '\0');
  in.read(&head[0], head.size());
  head.resize(in.gcount());
  size_t at = head.find("SYSTEM \"");
  if (at == std::string::npos) return "names no DTD";
  at += 8;
  const std::string dtd = head.substr(at, head.find('"', at) - at);
  if (!fs::exists(xml.parent_path() / dtd)) return dtd + " is not beside it";
  bool ok = false;
  const std::string said =
      Said(xml.parent_path(), {"/usr/bin/xmllint", "--valid", "--noout", "--nonet", xml.filename().string()}, ok);
  if (ok && said.empty()) return std::string();
  return said.empty() ? "xmllint failed" : said;
}

// The elements its DTD requires that an XML file leaves empty, one path a
// line, as empty_required.py (beside the sample program's sources) reads
// the file with its DTD.
std::string EmptyRequired(const fs::path& xml) {
  const char* data = getenv("SUITE_TEST_DATA");
  bool ok = false;
  std::string said = Said(xml.parent_path(),
                          {"/usr/bin/python3", std::string(data ? data : ".") + "/empty_required.py",
                           xml.filename().string()},
                          ok);
  if (!ok) return "empty_required.py failed: " + said;
  std::string out;
  for (size_t at = 0; at < said.size();) {
    size_t end = said.find('\n', at);
    if (end == std::string::npos) end = said.size();
    const std::string line = said.substr(at, end - at);
    out += line.substr(line.find('\t') + 1) + "\n";
    at = end + 1;
  }
  return out;
}

// The 適用要領基準 an XML file names, if any (Shift_JIS bytes).
std::string AppliedStandardOf(const fs::path& xml) {
  const std::string text = kittest::ReadBytes(xml.string());
  const std::string open = win::FromUtf8(u8"<適用要領基準>");
  size_t at = text.find(open);
  if (at == std::string::npos) return std::string();
  at += open.size();
  return text.substr(at, text.find('<', at) - at);
}

int CountLines(const std::string& text, const char* word) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(word) != std::string::npos) ++n;
  return n;
}

std::vector<CNodeOb*> Elements(CNodeOb* p) {
  std::vector<CNodeOb*> out;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT) out.push_back(p->GetChild(i));
  return out;
}

// The records of a binder (or of a binder XML's tree): the documents of the
// other documents' sub-folders, else the child elements that are not
// binders themselves.
std::vector<CNodeOb*> Records(CNodeOb* p) {
  std::vector<CNodeOb*> out;
  if (p->GetChild("サブフォルダ情報")) {
    for (CNodeOb* sub : Elements(p))
      if (sub->EleName() == "サブフォルダ情報")
        for (CNodeOb* d : Elements(sub))
          if (d->EleName() == "その他資料情報") out.push_back(d);
    return out;
  }
  for (CNodeOb* c : Elements(p))
    if (kittest::AttOf(c, "data_name").IsEmpty()) out.push_back(c);
  return out;
}

// "path = text" of every leaf with text below a record; the stored file's
// place (file_path) is the construction's, not the delivery's.
void Leaves(CNodeOb* p, const std::string& path, std::multiset<std::string>& out) {
  for (CNodeOb* c : Elements(p)) {
    const std::string name = static_cast<LPCTSTR>(c->EleName());
    if (name == "file_path") continue;
    const std::string here = path + "/" + name;
    std::vector<CNodeOb*> kids = Elements(c);
    if (!kids.empty()) {
      Leaves(c, here, out);
      continue;
    }
    CString text;
    c->GetChildText(&text);
    if (!text.IsEmpty()) out.insert(here + " = " + static_cast<LPCTSTR>(text));
  }
}

CNodeOb* FindBinder(CNodeOb* p, const std::string& dataName) {
  for (CNodeOb* c : Elements(p)) {
    if (std::string(static_cast<LPCTSTR>(kittest::AttOf(c, "data_name"))) == dataName) return c;
    if (CNodeOb* found = FindBinder(c, dataName)) return found;
  }
  return nullptr;
}

// What the document's required-item check finds in the binders named, one
// line each: the record, the item and the message.
std::string Unentered(CBaseDoc& doc, const std::set<std::string>& binders) {
  CNoInpList findings;
  doc.NoInpChk(&findings);
  std::string lines;
  for (int i = 0; i < findings.GetSize(); ++i) {
    const NOINPCHK_DATA* f = findings.GetObjectA(i);
    if (!binders.count(static_cast<LPCTSTR>(kittest::AttOf(f->pDataNode, "data_name")))) continue;
    lines += std::string(f->szDataName) + " " + (f->pNode[0] ? static_cast<LPCTSTR>(f->pNode[0]->EleName()) : "") +
             ": " + f->szMessage + "\n";
  }
  return win::ToUtf8(lines);
}

// Empties the naming item of the first record of one of the binders named
// that the check configuration knows; that item's name, or empty when none
// was found.
CString EmptyOneTitle(CNodeOb* pTree, CNodeOb* pChk, const std::set<std::string>& binders) {
  for (CNodeOb* pKind : Elements(pChk)) {
    if (!binders.count(static_cast<LPCTSTR>(pKind->EleName()))) continue;
    std::vector<CNodeOb*> defs = Elements(pKind);
    if (defs.empty()) continue;
    CString field = kittest::AttOf(defs.front(), "dataname");
    CNodeOb* pBinder = FindBinder(pTree, static_cast<LPCTSTR>(pKind->EleName()));
    if (field.IsEmpty() || !pBinder || field.Find("ファイル名") >= 0) continue;
    for (CNodeOb* pRecord : Records(pBinder)) {
      CNodeOb* pField = pRecord->GetChild(static_cast<LPCTSTR>(field));
      if (!pField) continue;
      pField->DelAllChild(1);
      return field;
    }
  }
  return CString();
}

std::unique_ptr<CBaseDoc> NewDocument(const sample::DocModule& m) {
  switch (m.family) {
    case sample::Family::kMech:
      return std::make_unique<CMechDoc>(mech::Module(static_cast<mech::ModuleIndex>(m.index)));
    case sample::Family::kD03:
      return std::make_unique<CD03Doc>(d03::Module(static_cast<d03::ModuleIndex>(m.index)));
    case sample::Family::kD02:
      return std::make_unique<CD02Doc>(d02::Module(static_cast<d02::ModuleIndex>(m.index)));
    case sample::Family::kRepra: return std::make_unique<CRepraDoc>();
    default: return nullptr;
  }
}

// What one standard's delivery came to.
struct Figures {
  size_t files = 0, xmls = 0;
  int lintErrors = 0, emptyRequired = 0;
  std::set<std::string> applied;  // UTF-8
  int written = 0, readBack = 0, binders = 0;
};

class SampleDelivery : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(AfxWinInit());
    // An output folder with a space and Japanese in its path.
    char tmpl[] = "/tmp/sample_delivery.XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root_ = tmpl;
    out_ = root_ / u8"提出 先";
    run_ = RunProgram({out_.string()});
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // The import of every binder XML of a delivery into a new construction of
  // its module: records in the XML, records the binder holds afterwards
  // whose items are the XML's.
  void ReadBack(const sample::DocModule& m, const fs::path& delivery, const fs::path& data, Figures& f) {
    HMODULE module = ::LoadLibrary(m.file.c_str());
    ASSERT_NE(nullptr, module) << m.file;
    auto empty = reinterpret_cast<CNodeOb* (*)()>(::GetProcAddress(module, "DLLGetEmptyDlvTree"));
    ASSERT_NE(nullptr, empty);
    fs::create_directories(data / "documents" / "Dlv00002");
    modkit::HostValues host;
    host.dataPath = kittest::Win(data.string());
    host.settingPath = kittest::Win(data.string());
    host.conNumber = 2;
    std::unique_ptr<CBaseDoc> doc = NewDocument(m);
    ASSERT_TRUE(doc);
    if (m.family == sample::Family::kMech)
      static_cast<CMechDoc*>(doc.get())->SetHostValues(host);
    else if (m.family == sample::Family::kD03)
      static_cast<CD03Doc*>(doc.get())->SetHostValues(host);
    else if (m.family == sample::Family::kD02)
      static_cast<CD02Doc*>(doc.get())->SetHostValues(host);
    else
      static_cast<CRepraDoc*>(doc.get())->SetHostValues(host);
    CNodeOb* pTree = empty();
    if (m.family == sample::Family::kD03)
      if (CNodeOb* version = pTree->GetChildByPath("dlvdata\\manage_info\\dlv_version")) {
        version->DelAllChild(1);
        version->AddChild(CString("6"), static_cast<UINT>(CNodeOb::NODE_TEXT));
      }
    doc->SetTreeData(pTree);
    std::set<std::string> read, xmls;
    // The ledger check of the mechanical modules reads the ledger files
    // beside the chosen XML, as the import dialog names it.
    auto chosen = [&doc, &m](const std::string&, const CString& xml) {
      if (m.family == sample::Family::kMech) static_cast<CMechDoc*>(doc.get())->SetImportFilePath(xml);
    };
    for (const kittest::BinderRead& r : kittest::ReadEachBinderBack(*doc, delivery.string(), chosen)) {
      SCOPED_TRACE(r.xml);
      ++f.binders;
      read.insert(r.dataName);
      xmls.insert(r.xml);
      EXPECT_EQ("", r.findings);
      if (r.dataName == "spec") {
        // Files only: each one is a record.
        f.written += r.records;
        f.readBack += std::min(r.records, r.imported);
        EXPECT_EQ(r.records, r.imported);
        continue;
      }
      std::unique_ptr<CNodeOb> pXml(kittest::Load((delivery / r.xml).string()));
      ASSERT_TRUE(pXml);
      CDataImportDlg::SetAsideHeader(pXml.get(), kittest::Win((delivery / r.xml).string()));
      std::vector<CNodeOb*> written = Records(pXml.get());
      CNodeOb* pBinder = FindBinder(doc->GetTreeData(), r.dataName);
      ASSERT_TRUE(pBinder);
      std::vector<CNodeOb*> imported = Records(pBinder);
      EXPECT_GT(written.size(), 0u);
      EXPECT_EQ(written.size(), imported.size());
      f.written += static_cast<int>(written.size());
      for (size_t i = 0; i < written.size() && i < imported.size(); ++i) {
        std::multiset<std::string> a, b;
        Leaves(written[i], "", a);
        Leaves(imported[i], "", b);
        // Every item the delivery holds is the record's; the record may
        // keep more (the construction's own attributes and empty items).
        std::vector<std::string> missing;
        for (const std::string& leaf : a)
          if (!b.count(leaf)) missing.push_back(leaf);
        EXPECT_EQ("", win::ToUtf8(kittest::Lines(missing))) << "record " << i + 1;
        if (missing.empty()) ++f.readBack;
      }
    }
    // Every file the binders delivered (originals, drawings, main files,
    // ledgers) is stored byte for byte in the new construction.
    std::vector<std::string> delivered, stored;
    for (auto it = fs::recursive_directory_iterator(delivery); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = fs::relative(it->path(), delivery);
      if (it->is_directory() && rel == "PHOTO") {
        it.disable_recursion_pending();
        continue;
      }
      std::string ext = it->path().extension().string();
      for (char& c : ext) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if (!it->is_regular_file() || ext == ".DTD" || rel.parent_path().empty() || xmls.count(rel.string())) continue;
      delivered.push_back(kittest::ReadBytes(it->path().string()));
    }
    kittest::ForEachStoredFile(doc->GetTreeData(), data.string(),
                               [&](const std::string& path) { stored.push_back(kittest::ReadBytes(path)); });
    std::sort(delivered.begin(), delivered.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_GT(delivered.size(), 0u);
    EXPECT_TRUE(delivered == stored) << delivered.size() << " files delivered, " << stored.size() << " stored";

    // The module's required-item check finds nothing empty in what came
    // back; the same check finds the title of a record emptied.
    std::unique_ptr<CNodeOb> pChk(
        kittest::Load(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/" + m.prefix + "_xmlchk.cfg"));
    ASSERT_TRUE(pChk);
    EXPECT_EQ("", Unentered(*doc, read));
    CString emptied = EmptyOneTitle(doc->GetTreeData(), pChk.get(), read);
    ASSERT_FALSE(emptied.IsEmpty());
    EXPECT_NE(std::string::npos, Unentered(*doc, read).find(win::ToUtf8(static_cast<LPCTSTR>(emptied))))
        << win::ToUtf8(static_cast<LPCTSTR>(emptied));
    doc.reset();
    ::FreeLibrary(module);
  }

  static fs::path root_, out_;
  static Ran run_;
};
fs::path SampleDelivery::root_, SampleDelivery::out_;
Ran SampleDelivery::run_;

TEST_F(SampleDelivery, EveryStandardIsValidBesideItsDtdsAndReadsBackRecordByRecord) {
  ASSERT_EQ(0, run_.status) << run_.out << run_.err;
  // The standards of the list, each a folder NN_CODE.
  std::vector<fs::path> folders;
  for (auto& e : fs::directory_iterator(out_))
    if (e.is_directory()) folders.push_back(e.path());
  std::sort(folders.begin(), folders.end());
  const std::string list = kittest::ReadBytes(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/kijyun.xml");
  size_t standards = 0;
  for (size_t at = list.find(u8"<項目情報>"); at != std::string::npos; at = list.find(u8"<項目情報>", at + 1))
    ++standards;
  ASSERT_GT(standards, 0u);
  EXPECT_EQ(standards, folders.size());

  int withDocuments = 0;
  std::string table;
  for (const fs::path& folder : folders) {
    const std::string name = folder.filename().string();
    SCOPED_TRACE(name);
    Figures f;
    for (auto& e : fs::recursive_directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      ++f.files;
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if (ext != ".XML") continue;
      ++f.xmls;
      const std::string errors = ValidityErrors(e.path());
      EXPECT_EQ("", errors) << e.path();
      if (!errors.empty()) f.lintErrors += std::max(1, CountLines(errors, "error"));
      // No required element empty, but the four retention categories of
      // the water works' technical index, which its documents no longer
      // hold and its writer writes empty.
      std::string empty = EmptyRequired(e.path());
      for (size_t at = 0; (at = empty.find('\n', at)) != std::string::npos; ++at) ++f.emptyRequired;
      if (e.path().filename() == "AQUOR_K.XML")
        for (const char* kept : {u8"保存大区分コード", u8"保存大区分名称", u8"保存中区分コード", u8"保存中区分名称"}) {
          const std::string line = std::string(u8"indexdata/インデックス情報/") + kept + "\n";
          size_t at = empty.find(line);
          if (at != std::string::npos) empty.erase(at, line.size());
        }
      EXPECT_EQ("", empty) << e.path();
      const std::string applied = AppliedStandardOf(e.path());
      if (!applied.empty()) f.applied.insert(win::ToUtf8(applied));
    }
    // One applied standard for every file of the delivery.
    EXPECT_EQ(1u, f.applied.size());
    const sample::DocModule m = sample::FindDocModule(name.substr(name.find('_') + 1));
    if (m.family != sample::Family::kNone) {
      ++withDocuments;
      // Every folder the index names is a folder of the delivery.
      EXPECT_EQ("", kittest::Lines(kittest::IndexFoldersNotOnDisk(folder.string())));
      const fs::path data = root_ / "read" / name;
      ReadBack(m, folder, data, f);
      EXPECT_EQ(f.written, f.readBack);
      EXPECT_GT(f.binders, 0);
    }
    std::string applied;
    for (const std::string& a : f.applied) applied += (applied.empty() ? "" : " ") + a;
    char line[512];
    snprintf(line, sizeof line, "%-17s files %3zu, XML %2zu, xmllint errors %d, empty required %2d, binders %2d, "
             "records written %2d, read back %2d, applied standard %s\n", name.c_str(), f.files, f.xmls, f.lintErrors,
             f.emptyRequired, f.binders, f.written, f.readBack, applied.c_str());
    table += line;
  }
  printf("%s", table.c_str());
  EXPECT_GT(withDocuments, 0);
}

// The DTD a delivered PHOTO.XML names ("PHOTO04.DTD").
std::string PhotoDtd(const fs::path& xml) {
  const std::string text = kittest::ReadBytes(xml.string());
  size_t at = text.find("SYSTEM \"");
  if (at == std::string::npos) return std::string();
  at += 8;
  return text.substr(at, text.find('"', at) - at);
}

// Every standard's photo-only delivery goes back through the photo import
// into a new construction of the standard it was delivered under, and that
// construction delivers again under the same photo DTD. Where the delivery
// states a text several standards share, the import asks among them: the
// delivered one must be offered, and is picked.
TEST_F(SampleDelivery, EveryPhotoOnlyDeliveryReadsBackUnderItsOwnStandard) {
  const fs::path out = root_ / "photos";
  Ran r = RunProgram({"--photos-only", out.string()});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string list = kittest::ReadBytes(std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/kijyun.xml");
  std::vector<std::pair<std::string, std::string>> standards;  // title, applied key (UTF-8)
  for (size_t at = list.find(u8"<項目情報>"); at != std::string::npos; at = list.find(u8"<項目情報>", at + 1)) {
    auto value = [&](const std::string& tag) {
      size_t a = list.find("<" + tag + ">", at) + tag.size() + 2;
      return list.substr(a, list.find("</" + tag + ">", a) - a);
    };
    standards.push_back({value(u8"値1"), value(u8"値4")});
  }
  int readBack = 0;
  for (auto& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    SCOPED_TRACE(name);
    const size_t n = static_cast<size_t>(atoi(name.c_str()));
    ASSERT_TRUE(n >= 1 && n <= standards.size());
    const std::string title = standards[n - 1].first, key = standards[n - 1].second;
    const fs::path photoXml = e.path() / "PHOTO" / "PHOTO.XML";
    pet::PhotoDb db(dbms::Engine::SQLite);
    ASSERT_TRUE(db.Ok());
    AfxTestHook hook;
    AfxFileAnswer pick;
    pick.paths = {win::ToWindowsPath(photoXml.string())};
    hook.AnswerFileDialog(pick);
    if (!fs::exists(photoXml)) {
      // The building works deliver their photos as a folder tree without
      // XML: the import says why it cannot read them.
      long target = -1;
      hook.AnswerMessageBox(IDOK, "写真をフォルダと説明文のTXTファイルで整理した提出データ");
      EXPECT_EQ(0, XmlImp(db.Enterprise(), &target, 0, 0, 1));
      EXPECT_EQ(0u, hook.PendingAnswers()) << (hook.Shown().empty() ? "" : hook.Shown().back().text);
      printf("%-17s no PHOTO.XML, said why\n", name.c_str());
      continue;
    }
    const std::string dtd = PhotoDtd(photoXml);
    std::string offered;
    bool found = false;
    hook.AnswerDialog(1050, [&](CDialog* d) {
      auto* choose = static_cast<CDlgSelKijyun*>(d);
      for (int i = 0; i < choose->Names().GetSize(); ++i) {
        const std::string text = win::ToUtf8(static_cast<LPCTSTR>(choose->Names()[i]));
        offered += text + "; ";
        if (text.size() >= title.size() && text.compare(text.size() - title.size(), title.size(), title) == 0 &&
            (text.size() == title.size() || text[text.size() - title.size() - 1] == ' ')) {
          choose->m_nSelect = i;
          found = true;
        }
      }
      return found ? IDOK : IDCANCEL;
    });
    hook.AnswerDialog(501, [](CDialog* d) {
      auto* copy = static_cast<CXmlCopyDlg*>(d);
      for (int i = 0; i < 5000 && !copy->IsEnded(); ++i) {
        AfxPumpPendingMessages();
        usleep(2000);
      }
      return IDCANCEL;
    });
    hook.AnswerMessageBox(IDYES, "の提出データを読み込みます");
    hook.AnswerMessageBox(IDOK, "正常に終了しました");
    long target = -1;
    ASSERT_EQ(1, XmlImp(db.Enterprise(), &target, 0, 0, 1)) << offered;
    EXPECT_EQ(key, db.Query(("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = " + std::to_string(target)).c_str()))
        << "offered: " << offered;
    // Delivered again, photo-only, under the same photo DTD.
    CConstruction* con = db.Open(target);
    ASSERT_TRUE(con);
    CArray<long, long&> ids;
    con->GetXmlPic(ids, NULL);
    pet::TempFolder again("nxagain");
    auto job = pet::MakeJob(con, 1, again.Win(), &ids);
    int flags[22] = {};
    job->SetFolderOn(flags);
    ASSERT_TRUE(job->CheckDrive() && job->GetCapacity());
    ASSERT_EQ(1, job->PlanDisks());
    ASSERT_EQ(1, job->WriteDisks());
    EXPECT_EQ(dtd, PhotoDtd(fs::path(again.path) / "PHOTO" / "PHOTO.XML"));
    printf("%-17s %s, %s\n", name.c_str(), dtd.c_str(), offered.empty() ? "not asked" : ("asked: " + offered).c_str());
    ++readBack;
  }
  EXPECT_GT(readBack, 0);
}

// A title with a character the standard's set lacks, or longer than its
// items take, names the field and the character and writes nothing.
TEST_F(SampleDelivery, ATitleTheStandardCannotHoldIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* title;
    const char* named;  // what the refusal names
  } cases[] = {
      {u8"護岸①", u8"「①」"},
      {u8"髙橋邸", u8"「髙」"},
      {u8"ｸｲ打ち", u8"「ｸ」"},
      {u8"見本\u2603", u8"「\u2603」"},
      {u8"見本\U0001F600", u8"「\U0001F600」"},
      {u8"見本\t題名", u8"「\t」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path out = root_ / "refused";
    Ran r = RunProgram({"--title", c.title, out.string(), "TERRAK"});
    EXPECT_EQ(3, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.named)) << r.err;
    for (const char* field : {u8"写真タイトル", u8"打合せ簿名称"})
      EXPECT_NE(std::string::npos, r.err.find(field)) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  const std::string longTitle(200, 'A');
  Ran r = RunProgram({"--title", longTitle, (root_ / "refused").string(), "MEKAN16"});
  EXPECT_EQ(3, r.status);
  EXPECT_NE(std::string::npos, r.err.find(u8"長さの上限")) << r.err;
  EXPECT_FALSE(fs::exists(root_ / "refused"));

  // A plain title is held by every standard, the building repair works'
  // controls among them.
  r = RunProgram({"--title", u8"普通の題名", (root_ / "plain").string()});
  EXPECT_EQ(0, r.status) << r.out << r.err;
  fs::remove_all(root_ / "plain");

  // A title the standard holds is every title of the delivery.
  const char* title = u8"掘削 状況 No.1";
  r = RunProgram({"--title", title, (root_ / "titled").string(), "MEKAN16"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const fs::path d = root_ / "titled" / "07_MEKAN16";
  const std::string sjis = win::FromUtf8(title);
  for (const char* xml : {"PHOTO/PHOTO.XML", "MEET/MEET.XML", "PLAN/PLAN.XML", "DRAWINGS/DRAWINGS.XML", "BS.XML"}) {
    std::string path;
    for (auto& e : fs::recursive_directory_iterator(d))
      if (e.path().string().size() >= strlen(xml) &&
          e.path().string().compare(e.path().string().size() - strlen(xml), strlen(xml), xml) == 0)
        path = e.path().string();
    ASSERT_FALSE(path.empty()) << xml;
    EXPECT_NE(std::string::npos, kittest::ReadBytes(path).find(">" + sjis + "<")) << xml;
  }
}

}  // namespace
