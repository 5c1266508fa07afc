// The family's version conversion and the delivery names of its files.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D02Module.h"
#include "FileConvert.h"
#include "NamingFiles.h"

class CNodeOb;
namespace modkit {
struct ModuleDesc;
}

namespace d02 {
// A new technical information index binder's content: インデックス情報 with
// its 42 elements, 工期 set to today (local date) from and to. The caller
// adds the binder's attributes.
CNodeOb* CreateTechInfoNode();
// Today's date as the index's construction term ("2003.04.01-2003.04.01").
CString TodayTerm();
// Tests fix the clock of the term and of the index file's stamp (null: now).
void SetClockForTest(const SYSTEMTIME* pTime);
SYSTEMTIME LocalNow();
// The empty tree of a new construction: the kit's tree of the module, with
// the technical information index in front of the binders when the module
// has one.
CNodeOb* EmptyTree(const modkit::ModuleDesc& desc);
}  // namespace d02

// Steps 0 to 1 (the retention elements' new names), 4 to 5 (the technical
// information index binder) and 5 to 6 (the retention category elements
// gone) are the family's; 1 to 4 are the framework's.
class CFileConvertD02 : public CFileConvert {
 public:
  // strOutPath empty: the converted tree stays in memory.
  CFileConvertD02(const d02::D02Module& module, CNodeOb* pRoot, CString strDataPath, int nConNum,
                  CString strOutPath);
  void Convert0to1() override;
  void Convert3to4() override;
  void Convert4to5() override;
  void Convert5to6() override;

  // Whether the last Convert() ran a step, and whether writing the tree
  // back then failed.
  bool Converted() const { return m_bRan; }
  bool WriteFailed() const { return m_bWriteFailed; }
  // Runs the steps; when one ran and an output path is given, writes the
  // tree there. 1 done (written or nothing to write), 0 no tree or the
  // write failed.
  int ConvertAndWrite();

 private:
  CNodeOb* IndexInfo();
  const d02::D02Module& m_module;
  bool m_bRan = false;
  bool m_bWriteFailed = false;
};

// Delivery names of the originals of meetings, plans and other documents
// and of the 特記仕様書 files.
class CNamingFilesD02 : public CNamingFiles {
 public:
  // Reads the module's option file (only while no document of the module is
  // open in the process: an open document's option edits are the current
  // ones).
  CNamingFilesD02(const d02::D02Module& module, CNodeOb* pTree, CString strDataPath = CString());
  // Writes the option object back when it changed.
  ~CNamingFilesD02() override;

  void GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) override;
  using CNamingFiles::NamingSpec;
  int NamingSpec() override;

  int NamingAll();
  int NamingData(CString strKind, CNodeOb* pBinder);

 private:
  CString OptionPath() const;
  const d02::D02Module& m_module;
  CString m_strDataPath;
};
