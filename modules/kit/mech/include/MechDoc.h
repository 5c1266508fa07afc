// The document of a mechanical-works construction: its set-up trees and
// options, its binders and their checks and repairs, the items and files the
// views add, the version conversion at open and the unentered-item checks.
// Each module of the family derives its own document class from it, which
// names the module and supplies its delivery writer and reader.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include <vector>

#include "BaseDoc.h"
#include "MechModule.h"
#include "ModuleHost.h"

class CInXml;
class CMechOption;
namespace modkit {
class SetupReads;
}

// What the document takes over from the program that opens it.
using MechHostValues = modkit::HostValues;

namespace mech {
using modkit::ReadHostValues;
using modkit::SetHostValuesForTest;

// The ledger kind of a file under the module's ledger settings: 0 none,
// 1 facility ledger, 2 equipment ledger; -1 when the ledger library cannot
// answer.
int LedgerKind(const MechModule& module, const CString& strPath);
// Asks the ledger library to create a ledger file; its answer (-1 without it).
int LedgerCreate(const MechModule& module, long lConNum, const CString& strPath, int nKind);

// The codes a ledger file holds, in file order without repeats: its
// 施設コード and its 機器コード (empty for a file that cannot be read).
struct LedgerCodes {
  std::vector<CString> facility;
  std::vector<CString> device;
};
LedgerCodes ReadLedgerCodes(const CString& strPath);
// Gives a file record of a ledger the ledger's codes, for each code element
// the record carries (施設コード; 機器コード only where the record has one).
// A code kind whose codes the record holds already is left alone unless they
// are the ledger's codes of before (pBefore): those the ledger gave, not
// ones the user typed. True when the record changed.
bool FillLedgerCodes(CNodeOb* pRecord, const LedgerCodes& now, const LedgerCodes* pBefore);

// Documents of the module open in the process right now.
int OpenDocuments(const MechModule& module);
}  // namespace mech

class CMechDoc : public CBaseDoc {
  DECLARE_DYNAMIC(CMechDoc)

 public:
  explicit CMechDoc(const mech::MechModule& module);
  ~CMechDoc() override;

  const mech::MechModule& Module() const { return m_module; }
  CMechOption& Option() const;

  // ---- Delivery classes of the module (its writer and reader) ---------------------
  // A writer over a tree (null: no data) for file lists and the check tree.
  virtual COutXml* NewWriter(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  // The export writer of one binder's copy, its files named and the copy
  // fitted to the definition.
  virtual COutXml* NewExportWriter(CString strDataName, CNodeOb* pTree, CNodeOb* pChkTree);
  // The module's delivered-XML reader.
  virtual CInXml* NewReader(int nConNum, CString strDataFolder, CNodeOb* pChkTree);
  // Repairs the items of a book or draw binder through the reader.
  virtual int RepairItems(CInXml* pReader, CNodeOb* pTree, CString strDataName, CString strItemEle);
  // Imports chosen items of a delivered binder XML into the tree.
  virtual int ImportPartData(CInXml* pReader, CString strDataName, CString strPath, CNodeOb* pTree,
                             CNodeList* pItems, DLVPROGRESSPROC pProc, long lUser);

  // ---- Identity, open and close -------------------------------------------------------
  CString Criterion() override;
  int GetConName(CString& strName) override;
  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  void OnCloseDocument() override;
  // The version conversion of an opened tree; 1 when it ran.
  int ConvertProc();

  // ---- Set-up trees ------------------------------------------------------------------------
  CString GetSettingFilePath(CString strFileName);
  void LoadListData();
  void LoadCtrlData();
  void LoadExplainData();
  void LoadOutputCSVData();
  void LoadXmlChkData();
  void LoadHistoryData();
  void LoadCandidateData();
  int WriteSettingFile(CString strPath, UINT nId);
  int SaveHistoryFile();
  int SaveCandidateFile();
  void SetSettingPath(const CString& s) { m_strSettingPath = s; }
  CString GetSettingPath() const { return m_strSettingPath; }

  // ---- Options through the document ----------------------------------------------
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

  // ---- Binders, data nodes and checks ----------------------------------------------
  int GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList) override;
  CString GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile) override;
  int ChkOldOthrsData(CNodeOb* pBinder) override;
  int RepairBinder(CNodeOb* pBinder) override;
  int ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName) override;
  int GetHyoudaiAllCnt() override;
  char** GetDataName() override;
  char** GetDataNameJp() override;
  int ChkBinder() override;
  void CorrectBinder() override;
  int ChkLastBinder() override;
  CNodeOb* GetDataNode(CNodeOb* pTree, CString strDataName) override;
  int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                 long lUser) override;
  int ChkDataStructure(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, int n1,
                       int n2) override;
  int DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                 long lUser) override;
  int NoInpChk(CString strDataName, CDWordArray& items, CNoInpList* pResult) override;
  int NoInpChk(CNoInpList* pResult) override;
  void UpdateIndexData(CString strDataName, CNodeList* pItems) override;

  // The two checks of imported ledger items. pathOfXml is the imported
  // ledger XML; its folder holds the ledger files.
  static int ChkLedgerImport(const mech::MechModule& module, CNodeOb* pNode, CString strXmlPath,
                             DLVPROGRESSPROC pProc, long lUser);
  static int ChkLedgerImportKind(const mech::MechModule& module, CNodeOb* pNode, CString strXmlPath,
                                 DLVPROGRESSPROC pProc, long lUser);
  // The chosen import file of the data import dialog (its user value).
  void SetImportFilePath(const CString& s) { m_strImportFile = s; }

  // ---- Items and files -----------------------------------------------------------------------
  CNodeOb* AddMekan16OrgFile(CNodeOb* pNode, CString strSrc, CString& strOut, CString strNewName,
                             int nFlag) override;
  CNodeOb* CreateMekan16OrgFile(CNodeOb* pNode, CString strName, CString& strOut, int nFlag) override;
  void AddDrawingFiles(CNodeOb* pParent, CStringArray* pSources, CString strDefault, FILEPROGRESSPROC pProc,
                       long lUser, CNodeList* pNew, int nHint, int nDrawings);
  CNodeOb* TempDrawingFile(CNodeOb* pParent, CString strFileName, CString strTemplate, CString& strCreated,
                           CString strDefault, int nHint, int nDrawings);
  void CreateDrawingFile(CNodeOb* pParent, CString strFileName, CString& strCreated, CString strDefault, int nHint,
                         int nDrawings);
  CNodeOb* TempSpecFile(CNodeOb* pParent, CString strFileName, CString strTemplate, CString& strCreated,
                        CString strDefault, int nHint);
  void AddHyodaiItems(CNodeOb* pParent, CStringArray* pSources, CString strItemEle, CString strDefault,
                      FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint, int nDevice);
  CNodeOb* CreateHyodaiItem(CNodeOb* pParent, CString strFileName, CString strItemEle, CString& strCreated,
                            CString strDefault, int nHint, int nDevice);
  CNodeOb* TempHyodaiItem(CNodeOb* pParent, CString strFileName, CString strItemEle, CString strTemplate,
                          CString& strCreated, CString strDefault, int nHint, int nDevice);
  void TempOrgFile(CNodeOb* pItem, CString strFileName, CString strTemplate, CString& strCreated, int nHint,
                   int nDevice);
  void CreateOrgFile(CNodeOb* pItem, CString strFileName, CString& strCreated, int nHint, int nDevice);
  void AddOrgFiles(CNodeOb* pItem, CStringArray* pSources, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                   int nHint, int nDevice);
  void UpdateIndexOrgFile(CNodeList* pRecords);
  CNodeOb* CreateDrawingNode(CNodeOb* pParent, CString strPath, int nDrawings);
  // A new title of the binder named after the source; nFolder is its folder
  // number, -1 for the lowest the binder leaves free.
  CNodeOb* CreateHyodaiNode(CNodeOb* pParent, CString strItemEle, CString strNameSource, int nFolder = -1);
  void AddOtherNode(CNodeOb* pItem);
  int ChkLedgerFile(CNodeOb* pItem, CString strSource);
  // Opens a ledger file of the document in the ledger library's editor
  // (kind 1 facility, 2 equipment); the file records of D台帳 that describe
  // it then take the codes the ledger holds (FillLedgerCodes). The editor's
  // answer.
  int EditLedger(const CString& strPath, int nKind);

  // Test access to what the host fills.
  void SetHostValues(const MechHostValues& v);

 protected:
  void LoadCfg(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile);
  void LoadList(CNodeOb*& pTree, void (CBaseDoc::*init)(), const CString& strFile, UINT nResource);
  int SaveTree(CNodeOb* pTree, const CString& strFile);
  CNodeOb* AddOrgRecord(CNodeOb* pItem, const CString& strPath, int nDevice);

  const mech::MechModule& m_module;
  CString m_strSettingPath;
  CString m_strImportFile;
  // While the document is made: its set-up files, read side by side.
  modkit::SetupReads* m_pSetupReads = nullptr;

  // The save command (Ctrl+S) writes the data tree through the document
  // base's save.
  DECLARE_MESSAGE_MAP()
};
