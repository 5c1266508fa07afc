// The document of a construction of the 2004-2005 family: set-up trees and
// options, the flat binder list, the facility documents with their original
// files, the construction kinds of drawings, the deletion of meeting
// records with their links, the version conversion at open and the checks.
// Each module of the family derives its own document class from it.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "BaseDoc.h"
#include "D03Module.h"
#include "FacilityDocHost.h"
#include "ModuleHost.h"

class CInXml;
class CD03Option;

namespace d03 {
// Documents of the module open in the process right now.
int OpenDocuments(const D03Module& module);
}  // namespace d03

class CD03Doc : public CBaseDoc, public CFacilityDocHost {
  DECLARE_DYNAMIC(CD03Doc)

 public:
  explicit CD03Doc(const d03::D03Module& module);
  ~CD03Doc() override;

  const d03::D03Module& Module() const { return m_module; }
  CD03Option& Option() const;

  // ---- Delivery classes of the family (its writers and reader) -----------------
  // A writer over a tree (null: no data) for file lists and the check tree.
  virtual COutXml* NewWriter(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  // The export writer of one binder's copy, its files named and the copy
  // fitted to the definition.
  virtual COutXml* NewExportWriter(CString strDataName, CNodeOb* pTree, CNodeOb* pChkTree);
  // The family's delivered-XML reader (null: none).
  virtual CInXml* NewReader(int nConNum, CString strDataFolder, CNodeOb* pChkTree);
  // Repairs of the items of a binder through the reader (meetings and
  // facility documents have their own).
  virtual int RepairItems(CInXml* pReader, CString strDataName, CString strItemEle);

  // ---- Identity, open and close -------------------------------------------------------
  CString Criterion() override;
  int GetConName(CString& strName) override;
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  void OnCloseDocument() override;
  // The version conversion of an opened tree; 1 when done, 0 without a
  // tree, -1 when the converted tree could not be written.
  int ConvertProc();
  // The default sub-folders of the other documents of a new construction.
  void AddNewConstructionFolders();

  // ---- Set-up trees ------------------------------------------------------------------------
  CString GetSettingFilePath(CString strFileName);
  void LoadListData();
  void LoadCtrlData();
  void LoadExplainData();
  void LoadOutputCSVData();
  void LoadXmlChkData();
  void LoadHistoryData();
  void LoadCandidateData();
  // Older lists (cfg_version 0) gain the sub-folder name entry.
  static void ConvertHistoryData(CNodeOb* pRoot);
  static void ConvertCandidateData(CNodeOb* pRoot);
  int WriteSettingFile(CString strPath, UINT nId);
  int SaveHistoryFile();
  int SaveCandidateFile();
  void SetSettingPath(const CString& s) { m_strSettingPath = s; }

  // ---- Options through the document ----------------------------------------------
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
  void SetDrawsConKindNum(CString s) override;
  void SetDrarsConKind(CString s) override;
  void SetDrawfConKindNum(CString s) override;
  void SetDrawfConKind(CString s) override;
  CString GetDrawsConKindNum() override;
  CString GetDrawsConKind() override;
  CString GetDrawfConKindNum() override;
  CString GetDrawfConKind() override;
  CStringArray* GetOthrsTypeAry() override;

  // ---- Binders, data nodes and checks ----------------------------------------------
  int GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) override;
  CString GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) override;
  int RepairBinder(CNodeOb* pBinder) override;
  int ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int SetConType(CNodeOb* pDrawInfo, CString strCriterion) override;
  void DelChildOrgFileNode(CNodeOb* pParent, CNodeList* pItems) override;
  int GetHyoudaiAllCnt() override;
  char** GetDataName() override;
  char** GetDataNameJp() override;
  int GetDataCnt() override;
  int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                 long lUser) override;
  int ChkDataStructure(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, int n1,
                       int n2) override;
  int DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                 long lUser) override;
  int NoInpChk(CString strDataName, CDWordArray& items, CNoInpList* pResult) override;
  int NoInpChk(CNoInpList* pResult) override;
  void UpdateIndexData(CString strDataName, CNodeList* pItems) override;

  void RenameOrgFileName(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);
  void RenameOrgFileVersion(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);
  // Removes the links of the other meeting records to the item.
  void DelUpLowMeetSerial(CNodeOb* pItem);

  // ---- Facility documents -----------------------------------------------------------------
  void CreateFacilityItem(CNodeOb* pBinder, CString strFileName, CString& strCreated, CString strDefault,
                          int nRefresh);
  CNodeOb* AddFacilityItem(CNodeOb* pBinder, CString strFileName, CString strTemplate, CString& strCreated,
                           CString strDefault, int nRefresh);
  void AddFacilityItems(CNodeOb* pBinder, CStringArray* pPaths, CString strDefault, FILEPROGRESSPROC pProc,
                        long lUser, CNodeList* pNew, int nRefresh);
  void AddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                   int nRefresh);
  void AddOrgFile(CNodeOb* pItem, CString strFileName, CString strSource, CString& strCreated, int nRefresh);
  void CreateOrgFile(CNodeOb* pItem, CString strFileName, CString& strCreated, int nRefresh);
  void UpdateOrgFileNo(CNodeList* pRecords);
  void DelFacilityOrgFile(CNodeOb* pItem, CNodeList* pRecords);
  CNodeOb* CreateFacilityNode(CNodeOb* pBinder, CString strFileName, CString strDefault, int& nFolder);
  CNodeOb* CreateFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString& strPath);
  CNodeOb* AddFacilityOrgFile(CNodeOb* pItem, CString strSource, CString& strPath, CString strDestName);
  CNodeOb* AddOtherNode(CNodeOb* pItem);
  void ChkFacilityName(CString& strTitle);
  // What the kit's facility view asks: the family's pages and the
  // operations above (D03FacilityPages.cpp).
  void NewFacilityPages(CFacilityNamePage*& pName, CFacilityReservePage*& pReserve) override;
  void FacilityAddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                           int nHint) override;
  void FacilityNewOrgFile(CNodeOb* pItem, const CString& strName, CString& strCreated) override;
  void FacilityTempOrgFile(CNodeOb* pItem, const CString& strName, const CString& strTemplate,
                           CString& strCreated) override;
  void FacilityUpdateIndex(CNodeList* pRecords) override;

  // Test access to what the host fills.
  void SetHostValues(const modkit::HostValues& v);

 protected:
  void LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, bool bTestFirst);
  void LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource,
                void (*upgrade)(CNodeOb*));
  int SaveTree(CNodeOb* pTree, const CString& strFile);
  CNodeOb* AddFacilityRecord(CNodeOb* pItem, const CString& strPath);

  const d03::D03Module& m_module;
  CString m_strSettingPath;

  // The save command (Ctrl+S) writes the data tree through the document
  // base's save.
  DECLARE_MESSAGE_MAP()
};
