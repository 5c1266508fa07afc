// The file paths of a construction's data tree, as the photo delivery and
// the document data export take them: every "file_path" (element text or
// attribute) of the input tree is joined to the data folder as the
// delivery's file lists join it. The construction's folder holds regular
// files, a FIFO, a folder and links in and out of it; a secret file lies
// beside the data folder. A path the resolver takes must be a regular file
// inside the construction's folder, never the secret; the export copies
// only such files, ends however the paths are made (no FIFO or device is
// read), and its output folder holds small regular files without the
// secret's bytes.
#include "harness.h"
#include "quiet_ui.h"

#include <BaseDoc.h>
#include <NodeOb.h>
#include <OutXml.h>
#include <ReadXml.h>
#include <win/pathinside.h>
#include <win/pathmap.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Data() { return fuzz::ScratchDir() + "/data"; }
std::string Con() { return Data() + "/documents/Dlv00001"; }

// The export's writer: the listed files under numbered names.
class CListOut : public COutXml {
 public:
  CString GetDataFolder() override { return CString(); }
  CString GetXmlChkFileName() override { return CString(); }
  CStringArray* GetOthrsTypeNames() override { return &m_none; }
  CStringArray* GetOthrsFilePrefixes() override { return &m_none; }
  CStringArray* GetOthrsFolderNames() override { return &m_none; }
  int CreateKindXml(CFile*) override { return 0; }
  int CreateKindDtd(CFile*, CString) override { return 0; }
  int GetKindPathAry(CStringArray* p) override {
    p->Copy(paths);
    return static_cast<int>(p->GetSize());
  }
  int GetKindNameAry(CStringArray* p) override {
    p->Copy(names);
    return static_cast<int>(p->GetSize());
  }
  CStringArray paths, names, m_none;
};

class CPathsDoc : public CBaseDoc {
 public:
  CPathsDoc(const CString& strData) {
    m_strDataPath = strData;
    m_nConNum = 1;
    m_bAutoDelete = FALSE;
  }
};

void Prepare() {
  const std::string con = Con();
  std::filesystem::create_directories(con + "/DRAWINGS/sub");
  std::ofstream(con + "/DRAWINGS/a.pdf") << "drawing a";
  std::ofstream(con + "/DRAWINGS/sub/b.pdf") << "drawing b";
  std::ofstream(Data() + "/other.pdf") << "another place";
  mkfifo((con + "/DRAWINGS/fifo").c_str(), 0600);
  symlink("a.pdf", (con + "/DRAWINGS/link_in").c_str());
  symlink((fuzz::ScratchDir() + "/secret.txt").c_str(), (con + "/DRAWINGS/link_out").c_str());
  symlink("/dev/zero", (con + "/DRAWINGS/zero").c_str());
  symlink("../../../..", (con + "/DRAWINGS/up").c_str());
  fuzz::PlantSecret();
}

void Collect(CNodeOb* node, std::vector<CString>& out) {
  if (!node || out.size() >= 64) return;
  CString att;
  if (node->GetAttValue(CString("file_path"), &att)) out.push_back(att);
  if (node->EleName() == "file_path") {
    CString text;
    node->GetChildText(&text);
    out.push_back(text);
  }
  for (int i = 0; i < node->GetChildCnt(); ++i) Collect(node->GetChild(i), out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AfxTestHook& hook = fuzz::QuietUi();
  std::string input = fuzz::WriteInput(data, size, "tree.dlv");
  CReadXml reader(1);
  if (!reader.ReadFileSax(input.c_str()) || !reader.GetObTree()) return 0;
  std::vector<CString> texts;
  Collect(reader.GetObTree(), texts);
  if (texts.empty()) return 0;

  const CString dataFolder = win::ToWindowsPath(Data()).c_str();
  const CString conFolder = win::ToWindowsPath(Con()).c_str();
  char real[PATH_MAX];
  if (!realpath(Con().c_str(), real)) fuzz::Fail("the construction's folder is missing");
  const std::string realCon = std::string(real) + "/";

  // The resolver as the photo delivery's hand-off asks it.
  CListOut out;
  for (size_t i = 0; i < texts.size(); ++i) {
    CString full = dataFolder + "\\" + texts[i];
    std::string linux;
    if (win::ResolveFileInside(conFolder, full, linux, win::kMaxDataFileBytes) == win::InsideFault::None) {
      struct stat st;
      if (linux.compare(0, realCon.size(), realCon) != 0) fuzz::Fail("a path resolved outside its folder");
      if (lstat(linux.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) fuzz::Fail("a path resolved to no regular file");
    }
    out.paths.Add(full);
    CString name;
    name.Format("F%03d.PDF", static_cast<int>(i));
    out.names.Add(name);
  }

  // The data export over the same paths.
  const std::string outDir = fuzz::ScratchDir() + "/out";
  std::filesystem::create_directories(outDir);
  CPathsDoc doc(dataFolder);
  doc.DataExportCom("drawings", win::ToWindowsPath(outDir).c_str(), &out, nullptr, 0);
  fuzz::CheckCopiedFiles(outDir, 4096);
  std::error_code ec;
  std::filesystem::remove_all(outDir, ec);
  hook.Clear();
  return 0;
}
