// The family's version conversion, unentered-item check and original-file
// naming, each the framework's class with this standard's steps.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D03Module.h"
#include "FileConvert.h"
#include "NamingFiles.h"
#include "NoInpChk.h"

class CNodeOb;
class CNodeList;

// Layout 2 trees reach layout 6: item types of binders and items, the other
// documents' kind renamed, and the other documents regrouped into
// sub-folders (which moves their files). The converter writes nothing
// itself: Run writes a converted tree back, through a temporary file.
class CFileConvertD03 : public CFileConvert {
 public:
  // bMayMoveFiles: the caller holds the construction's lock. Without it the
  // regrouping step is left out (the tree stays at layout 5, its files where
  // they are) and Blocked() tells so.
  CFileConvertD03(const d03::D03Module& module, CNodeOb* pRoot, CString strDataPath, int nConNum,
                  bool bMayMoveFiles = true);

  void Convert0to1() override;
  void Convert1to2() override;
  void Convert2to3() override;
  void Convert3to4() override;
  void Convert4to5() override;
  void Convert5to6() override;

  // Converts; when a step ran and strOutPath is not empty, writes the tree
  // there. 1 done (or nothing to do), 0 without a tree, -1 when the write
  // failed (the user was told, naming the file): the files the regrouping
  // moved are then put back and the tree is as it was before the call, so
  // that the tree on disk still names every file where it lies.
  int Run(const CString& strOutPath);
  bool Ran() const { return m_bRan; }
  bool Blocked() const { return m_bBlocked; }

 private:
  void Mark() { m_bRan = true; }
  // Moves the folders the regrouping moved into sub-folders back to their
  // flat places of pBefore and removes the sub-folders made for them.
  void PutRegroupedFilesBack(CNodeOb* pBefore);
  const d03::D03Module& m_module;
  bool m_bMayMoveFiles;
  bool m_bRan = false;
  bool m_bBlocked = false;
};

namespace d03 {
// Whether converting the tree would move files: the regrouping step would
// run and the other documents hold items.
bool ConversionMovesFiles(CNodeOb* pRoot);

// The conversion of an output job's tree, loaded from the construction's
// data tree file. Holding the construction's lock it converts and writes the
// tree back; when another program holds the lock it converts in memory if no
// step moves files, and otherwise refuses, naming the holder. 1 when the
// tree may be delivered, 0 when refused.
int ConvertForOutput(const D03Module& module, CNodeOb* pRoot, CString strDataPath, int nConNum);
}  // namespace d03

// The family's checks of drawing positions, latitudes and longitudes, new
// layers and meeting-record links.
class CNoInpChkD03 : public CNoInpChk {
 public:
  CNoInpChkD03(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : CNoInpChk(pDataRoot, pDefRoot) {}

  NOINPCHK_DATA* ExceptionChk(CString strName, CNodeOb* pKind, CNodeOb* pNode) override;
  NOINPCHK_DATA* ChkDrawingPosition(CString strName, CNodeOb* pKind, CNodeOb* pNode);
  NOINPCHK_DATA* ChkLatitude(CString strName, CNodeOb* pKind, CNodeOb* pNode);
  NOINPCHK_DATA* ChkLongitude(CString strName, CNodeOb* pKind, CNodeOb* pNode);
  NOINPCHK_DATA* ChkNewLayer(CString strName, CNodeOb* pKind, CNodeOb* pNode);
  NOINPCHK_DATA* ChkMeetRelation(CString strName, CNodeOb* pKind, CNodeOb* pNode);

 private:
  NOINPCHK_DATA* ChkDms(CString strName, CNodeOb* pKind, CNodeOb* pNode, int nLower, int nUpper,
                        const char* pszRange);
};

// Delivery names of the original files: the framework's names of meetings,
// plans and 特記仕様書, and this standard's names of the facility documents.
class CNamingFilesD03 : public CNamingFiles {
 public:
  // Reads the module's option file (only while no document of the module is
  // open in the process: an open document's edits are the current ones).
  CNamingFilesD03(const d03::D03Module& module, CNodeOb* pTree, CString strDataPath = CString());
  // Writes the option object back when it changed.
  ~CNamingFilesD03() override;

  int NamingOthrsFile(int nNumber, CString strPrefix, CNodeList* pFiles, CString strNameNode) override;
  void GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) override;

  int NamingAll();
  int NamingData(CString strKind, CNodeOb* pBinder);
  int NamingFacility();
  int NamingFacility(CNodeOb* pBinder);
  int NamingFacilityFile(int nSerial, CNodeList* pRecords);
  int SetFacilitySerialNum(CNodeOb* pBinder);

  CString m_strDataPath;

 private:
  CString OptionPath() const;
  const d03::D03Module& m_module;
};
