// What the module families' end-to-end tests share: a photo database on the
// engine under test, a module from the program folder, a delivery through
// the photo delivery library's wizard and copy, and its import.
#pragma once

#include <afxtesthook.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BaseDoc.h"
#include "NodeOb.h"
#include "fixture.h"

namespace kittest {

// The bytes of every stored file a tree names, sorted.
std::vector<std::string> StoredFiles(CNodeOb* pTree, const std::string& dataFolder);
std::string Lines(const std::vector<std::string>& v);
// What the index files of a delivery (INDEX_C.XML, INDEX_EC.XML, INDEX_D.XML
// at its top) name as folders in 基礎情報 that the delivery does not hold:
// one line "file: element = text" each; a line "no index file" when the
// delivery has none of them.
std::vector<std::string> IndexFoldersNotOnDisk(const std::string& delivery);
// Presses Next until the preview shows, then Finish.
int ThroughTheWizard(CWnd* sheet);
// The copy dialog of a delivery or an import runs until its worker closes it.
int UntilTheWorkerEnds(CDialog* d);

// One binder XML of a delivery read back through the document program's
// data import (as its dialog runs it) into the document's construction.
struct BinderRead {
  std::string dataName;
  std::string xml;       // the file, relative to the delivery
  std::string findings;  // what the checks found to mend, one line each
  int records = 0;       // the items the import lists
  int imported = 0;      // the binder's items afterwards
};
// For every binder of the document's tree whose file the delivery holds
// (the special specifications binder from its SPEC folder): read, checked,
// and imported with every listed item chosen.
// `before` is told each binder XML (Windows path) before its checks run.
std::vector<BinderRead> ReadEachBinderBack(
    CBaseDoc& doc, const std::string& delivery,
    const std::function<void(const std::string& dataName, const CString& xml)>& before = nullptr);

class EndToEnd : public testing::TestWithParam<std::tuple<dbms::Engine, int>> {
 protected:
  explicit EndToEnd(const char* scratch) : out{scratch} {}

  // Opens the database of the engine under test, points the delivery at the
  // scratch folder, reads the installed check configuration of the module's
  // set-up prefix and loads the module from the program folder. SetUp skips
  // first when the engine is missing.
  void Open(const char* prefix, const char* moduleWord);
  void TearDown() override;

  std::string Data() const { return db->PicFolder(); }
  std::string Con(long con) const;
  std::string DlvFile(long con) const;
  std::string Rel(long con, const std::string& rest) const;

  // Another name for a construction, as the business then reads it.
  void Rename(long con, const char* name);
  // A completion-documents delivery through the library's wizard and copy,
  // of a construction whose standard reads `criterion`.
  int Deliver(long con, const char* criterion);
  // An import of a delivery's index file; the messages are answered with the
  // answers given (in order), and where the user is asked for the standard
  // of a new construction the choice given is taken.
  int Import(const std::string& folder, long& target, const std::vector<std::pair<int, const char*>>& answers,
             int choice);

  std::string Shown();
  bool WasShown(const char* text);

  // The module's empty data tree with the data layout version given.
  std::unique_ptr<CNodeOb> EmptyTree(const char* dlvVersion);

  // Crafted copies of the delivery in `out` read into `target` (which
  // already holds it): the first text of `element` in the binder XML
  // `xmlFile` (relative to the delivery) replaced by a name leading outside
  // the delivery ("..", absolute, root), or the index DTD `indexDtd`
  // removed. The names are left out and the read goes through, where
  // `check` looks at what it brought in; the copy without its DTD is refused
  // and the documents stay as they were.
  void ImportCraftedCopies(long target, const std::string& xmlFile, const std::string& element,
                           const std::string& indexDtd, int choice, const std::function<void(CNodeOb*)>& check);

  pet::ProgramFolder program;
  std::unique_ptr<pet::PhotoDb> db;
  pet::TempFolder out;
  AfxTestHook hook;
  std::unique_ptr<CNodeOb> chk;
  HMODULE module = nullptr;
};

}  // namespace kittest
