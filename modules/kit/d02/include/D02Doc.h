// The document of a construction under a DTD 02 standard: its set-up trees
// and options, its binders with their checks and repairs, the code tables
// of the technical information pages, the version conversion at open, and
// export and import of chosen items. Each module of the family derives its
// own document class from it.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "BaseDoc.h"
#include "D02Module.h"
#include "ModuleHost.h"

class CD02Option;
class CInXml;

class CD02Doc : public CBaseDoc {
  DECLARE_DYNAMIC(CD02Doc)

 public:
  explicit CD02Doc(const d02::D02Module& module);
  ~CD02Doc() override;

  const d02::D02Module& Module() const { return m_module; }
  CD02Option& Option() const;

  // ---- The code tables of the technical information pages, one text line
  // per entry, header lines included --------------------------------------------------
  enum CodeTable {
    kDepartments, kCategories, kMajors, kMiddleMinor, kFacilities, kRetention, kMunicipalities, kCodeTableCount
  };
  static const char* CodeTableFile(CodeTable t);
  const CStringArray& Codes(CodeTable t) const { return m_codes[t]; }
  // Reads the seven tables from the program's MastSet folder; a table whose
  // file does not open stays empty.
  void LoadCodeTables();

  // ---- Identity, open and close ----------------------------------------------------------
  CString Criterion() override;
  int GetConName(CString& strName) override;
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  void OnCloseDocument() override;
  // The version conversion of the opened tree. 1 done; 0 when the converted
  // tree could not be written back (reported; the tree stays converted in
  // memory and the file as it was).
  int ConvertProc();

  // ---- Set-up trees -----------------------------------------------------------------------
  CString GetSettingFilePath(CString strFileName);
  int WriteSettingFile(CString strPath, UINT nId);
  int SaveHistoryFile();
  int SaveCandidateFile();

  // ---- Options through the document ------------------------------------------------------
  CString GetFilePagePathOption() override;
  int GetFileAddPreViewOption() override;
  void SetFileAddPreViewOption(int n) override;
  int GetMeetOpEnable() override;
  CString GetMeetMaker() override;
  CString GetMeetSubmit() override;
  CString GetMeetType() override;
  CString GetOthrsType() override;
  CString GetDrawsDrawer() override;
  CString GetDrawsScale() override;
  CString GetDrawfDrawer() override;
  CString GetDrawfScale() override;
  void SetMeetOpEnable(int n) override;
  void SetMeetMaker(CString s) override;
  void SetMeetSubmit(CString s) override;
  void SetMeetType(CString s) override;
  void SetOthrsType(CString s) override;
  void SetDrawsDrawer(CString s) override;
  void SetDrawsScale(CString s) override;
  void SetDrawfDrawer(CString s) override;
  void SetDrawfScale(CString s) override;
  int GetEnablePath() override;
  void SetAddPath(CString s) override;

  // ---- What differs by module --------------------------------------------------------
  CString DrawKeepPlace() override;
  void InitMeetTypeList() override;
  int ChkOldOthrsData(CNodeOb* pBinder) override;

  // ---- Binders -------------------------------------------------------------------------------
  int GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) override;
  CString GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) override;
  int RepairBinder(CNodeOb* pBinder) override;
  int ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int GetHyoudaiAllCnt() override;
  char** GetDataName() override;
  char** GetDataNameJp() override;
  int GetDataCnt() override;
  int ChkBinder() override;
  void CorrectBinder() override;
  int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                 long lUser) override;
  int DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                 long lUser) override;
  void UpdateIndexData(CString strDataName, CNodeList* pItems) override;

  // Test access to what the host fills.
  void SetHostValues(const modkit::HostValues& v);

 protected:
  void LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile);
  void LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource);
  int SaveTree(CNodeOb* pTree, const CString& strFile);

  const d02::D02Module& m_module;
  CString m_strSettingPath;
  CStringArray m_codes[kCodeTableCount];

  // The save command (Ctrl+S) writes the data tree through the document
  // base's save.
  DECLARE_MESSAGE_MAP()
};
