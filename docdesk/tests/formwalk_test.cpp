// Every form the document program can show opens offscreen at its font and
// size with each text inside its control, each control painted and no
// painting warning of Qt: the program's own resources, the libraries it
// links (the document library's resource library among them), every
// standard module of the program folder as the program finds it, the
// equipment ledger editor it loads by name, and the class library's own
// forms. All faults of a run are reported together; nothing is left out.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <win/elfexports.h>
#include <win/pathmap.h>

#include <rc/resdata.h>
#include <rc/resources.h>

#include <string>
#include <vector>

#include "DocDeskApp.h"
#include "edelres/ResouceDumy.h"
#include "formwalk.h"

CDocDeskApp theApp;

namespace {

// Keeps the resource library linked: its templates are found by id.
CResouceDumy g_keep;

std::string NameOf(HINSTANCE h) {
  const rc::Module* m = rc::FindModule(h);
  return m && m->moduleName ? m->moduleName : "";
}

// The libraries the program loads by name from its folder: the standard
// modules (those that export the document template, as the program's start
// lists them) and the ledger editor.
std::vector<std::string> LoadedByName() {
  std::string folder = win::ProgramFolder();
  std::vector<std::string> files = win::LibrariesExporting(folder, {"DLLDocTemplate"});
  files.push_back(folder + "/libAssetLedger.so");
  return files;
}

}  // namespace

TEST(Forms, EveryFormTheDocumentProgramShowsFitsAndPaints) {
  ASSERT_TRUE(AfxWinInit());
  std::vector<std::string> files = LoadedByName();
  ASSERT_GE(files.size(), 14u) << "the program folder " << win::ProgramFolder() << " lacks standard modules";
  for (const std::string& f : files) {
    HMODULE h = ::LoadLibrary(win::ToWindowsPath(f).c_str());
    ASSERT_NE(h, nullptr) << f << " does not load";
    // A library without resources would be passed over by the walk.
    EXPECT_FALSE(NameOf(h).empty()) << f << " has no resources";
  }

  std::vector<std::string> faults = formwalk::WalkLoadedModules();
  int walked = formwalk::FormsWalked();
  std::vector<std::string> library = formwalk::WalkLibraryForms();
  faults.insert(faults.end(), library.begin(), library.end());
  // The resource library alone holds over a hundred templates: the pages of
  // every module's sheets and the document library's dialogs.
  EXPECT_GE(walked, 111) << "the document forms are not all reached";
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}
