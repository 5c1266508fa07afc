// The family's version conversion, unentered-item check and original-file
// naming, each the framework's class with this standard's steps.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "FileConvert.h"
#include "MechModule.h"
#include "NamingFiles.h"
#include "NoInpChk.h"

class CNodeOb;

// Steps 0 to 3 leave the tree as it is; step 4 is the framework's; step 5
// stamps layout version 6 and the module's file version.
class CFileConvertMech : public CFileConvert {
 public:
  // strOutPath empty: the converted tree stays in memory.
  CFileConvertMech(const mech::MechModule& module, CNodeOb* pRoot, CString strDataPath, int nConNum,
                   CString strOutPath);
  void Convert0to1() override {}
  void Convert1to2() override {}
  void Convert2to3() override {}
  void Convert3to4() override {}
  void Convert5to6() override;
};

namespace mech {
// The conversion of an output job's tree, loaded from the construction's
// data tree file: the converted tree is written back only while the job can
// take the construction's lock (nobody has the construction open), else the
// conversion stays in memory. Returns the driver's result; *pWroteBack
// tells whether the file was rewritten.
int ConvertForOutput(const MechModule& module, CNodeOb* pRoot, CString strDataPath, int nConNum,
                     bool* pWroteBack = nullptr);
}  // namespace mech

// The whole-construction check also walks the binders inside 完成図書 and
// 施工図, each against the definition of its own data name.
class CNoInpChkMech : public CNoInpChk {
 public:
  CNoInpChkMech(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : CNoInpChk(pDataRoot, pDefRoot) {}
  int Start(CNoInpList* pList) override;
  void CheckBinder(CNodeOb* pBinder, CNodeOb* pDefRoot, CNoInpList* pList);

 private:
  NOINPCHK_DATA* ExceptionChk(CString, CNodeOb*, CNodeOb*) override { return nullptr; }
};

// Delivery names of the original files: the framework's names of meetings,
// plans, other documents and 特記仕様書 files, and this standard's names of
// the book, draw and ledger binders.
class CNamingFilesMech : public CNamingFiles {
 public:
  // Reads the module's option file (only while no document of the module is
  // open in the process: an open document's option edits are the current
  // ones).
  CNamingFilesMech(const mech::MechModule& module, CNodeOb* pTree, CString strDataPath = CString());
  // Writes the option object back when it changed.
  ~CNamingFilesMech() override;

  void GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) override;
  using CNamingFiles::NamingSpec;
  int NamingSpec() override;

  int NamingAll();
  int NamingData(CString strKind, CNodeOb* pBinder);
  int NamingBinder(CString strKind, CString strPrefix);
  int NamingBinderItems(CNodeOb* pBinder, CString strNameEle, CString strPrefix);
  int NamingLedger(CNodeOb* pBinder);
  // The binder of a kind anywhere in the tree (nested binders included).
  CNodeOb* FindKindNode(CString strKind);

  CString m_strDataPath;

 private:
  CString OptionPath() const;
  const mech::MechModule& m_module;
};
