/*
 * Drives a module's output jobs to write a delivery to disk and its input job to read one back,
 * then compares the bytes. CopyKindFiles fills the map that ExpectStoredAsDelivered searches by
 * bare file name, so entries made with a keyFolder do not match there.
 */
#include "KitDeliveryTest.h"

#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "KitTestSupport.h"
#include "NodeOb.h"

namespace fs = std::filesystem;

namespace kittest {

void WriteKindXmlAndDtd(modkit::ModuleJobs& j, const char* kind, const std::string& xmlPath,
                        const std::string& dtdPath) {
  fs::create_directories(fs::path(xmlPath).parent_path());
  CFile f;
  EXPECT_TRUE(f.Open(Win(xmlPath), CFile::modeCreate | CFile::modeWrite)) << xmlPath;
  // The job must return a positive number; 0 and negative results both fail the test.
  EXPECT_LT(0, modkit::CreateXML(j, &f, kind)) << kind;
  f.Close();
  CFile d;
  EXPECT_TRUE(d.Open(Win(dtdPath), CFile::modeCreate | CFile::modeWrite)) << dtdPath;
  EXPECT_LT(0, modkit::CreateDTD(j, &d, kind)) << kind;
  d.Close();
}

void CopyKindFiles(modkit::ModuleJobs& j, const char* kind, const std::string& folder,
                   std::map<std::string, std::string>& files, const char* keyFolder) {
  CStringArray names, paths;
  CDWordArray sizes;
  modkit::GetNameAry(j, &names, kind);
  modkit::GetPathAry(j, &paths, kind);
  modkit::GetSizeAry(j, &sizes, kind);
  EXPECT_EQ(names.GetSize(), paths.GetSize()) << kind;
  EXPECT_EQ(names.GetSize(), sizes.GetSize()) << kind;
  // Unequal lengths were reported above without stopping, so the loop ends at the shorter array.
  for (INT_PTR i = 0; i < names.GetSize() && i < paths.GetSize(); ++i) {
    std::string name(static_cast<LPCTSTR>(names[i]));
    for (char& c : name)
      if (c == '\\') c = '/';
    std::string bytes = ReadBytes(Linux(paths[i]));
    if (i < sizes.GetSize()) EXPECT_EQ(bytes.size(), static_cast<size_t>(sizes[i])) << kind << " " << name;
    WriteBytes(folder + "/" + name, bytes);
    // The name "ORG\A.PDF" has become "ORG/A.PDF" by now; its key is "A.PDF", or "PLAN/ORG/A.PDF"
    // with keyFolder "PLAN".
    files[keyFolder ? std::string(keyFolder) + "/" + name : fs::path(name).filename().string()] = bytes;
  }
}

void ExpectStoredAsDelivered(CNodeOb* pTree, const std::string& dataFolder,
                             const std::map<std::string, std::string>& files) {
  size_t nStored = 0;
  ForEachStoredFile(pTree, dataFolder, [&](const std::string& path) {
    std::string name = fs::path(path).filename().string();
    ++nStored;
    auto it = files.find(name);
    if (it == files.end())
      ADD_FAILURE() << name << " was stored but not delivered";
    else
      EXPECT_EQ(it->second, ReadBytes(path)) << name;
  });
  // The walk only finds stored files that were not delivered; the count catches delivered files
  // that were not stored.
  EXPECT_EQ(files.size(), nStored);
}

int ImportWithMessages(const modkit::ModuleDesc& desc, long nConNum, const std::string& folder,
                       std::vector<std::string>* pShown) {
  AfxTestHook hook;
  // The answers are queued before the jobs run, because a message box would otherwise wait for one
  // in mid-job.
  for (int i = 0; i < 4; ++i) hook.AnswerMessageBox(IDOK);
  modkit::ModuleJobs in;
  int r = modkit::InitInXmlData(desc, in, nConNum);
  // Each step runs only after a 1, so r ends as the first other result or as ImportStart's.
  if (r == 1) r = modkit::ChkStructure(in, Win(folder));
  if (r == 1) r = modkit::CreateDir(in);
  if (r == 1) r = modkit::ImportStart(in, Win(folder), nullptr, 0);
  // Runs after a failed step too, and before the texts are collected, so its own messages are
  // included.
  modkit::ExitInXmlData(in);
  pShown->clear();
  for (const AfxShownRecord& shown : hook.Shown()) pShown->push_back(shown.text);
  return r;
}

}  // namespace kittest
