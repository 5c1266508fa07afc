// The delivery writer every standard module derives from: the binder XML
// files of both DTD generations written from clones of the binders, the
// naming of the other documents' sub-folders, and the lists of the files
// that go with each XML file.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CNodeOb;
class CNodeList;
class CStrAryEx;

class COutXml {
 public:
  COutXml();
  virtual ~COutXml();                                                        // 0

  // ---- Operations a module answers, in this order -------------------------
  virtual int SetDrawComInfo(CNodeOb* pBinder, int nCivil);                  // 1
  virtual CString GetDataFolder() = 0;                                       // 2
  virtual CString GetXmlChkFileName() = 0;                                   // 3
  virtual CStringArray* GetOthrsTypeNames() = 0;                             // 4
  virtual CStringArray* GetOthrsFilePrefixes() = 0;                          // 5
  virtual CStringArray* GetOthrsFolderNames() = 0;                           // 6
  virtual int CreateKindXml(CFile* pFile) = 0;                               // 7
  virtual int CreateKindDtd(CFile* pFile, CString strKind) = 0;              // 8
  virtual int GetKindPathAry(CStringArray* pPaths) = 0;                      // 9
  virtual int GetKindNameAry(CStringArray* pNames) = 0;                      // 10

  // ---- Binder XML, DTD 02 family (n != 0: the "N" DTDs) ---------------------
  int OutDrawingsXml(CFile* pFile, CNodeOb* pBinder, int n);
  int OutMeetXml(CFile* pFile, CNodeOb* pBinder, int n);
  int OutPlanXml(CFile* pFile, CNodeOb* pBinder, int n);
  int OutDrawingfXml(CFile* pFile, CNodeOb* pBinder, int n);
  int OutOthrsXml(CFile* pFile, CNodeOb* pBinder, int n);
  int OutDrawingsXml(CFile* pFile, int n);
  int OutMeetXml(CFile* pFile, int n);
  int OutPlanXml(CFile* pFile, int n);
  int OutDrawingfXml(CFile* pFile, int n);
  int OutOthrsXml(CFile* pFile, int n);

  // ---- Binder XML, DTD 03 family (civil != 0: civil works) -----------------
  int OutDrawingsXml_16(CFile* pFile, CNodeOb* pBinder, int nCivil);
  int OutMeetXml_16(CFile* pFile, CNodeOb* pBinder);
  int OutPlanXml_16(CFile* pFile, CNodeOb* pBinder);
  int OutDrawingfXml_16(CFile* pFile, CNodeOb* pBinder, int nCivil);
  int OutOthrsXml_16(CFile* pFile, CNodeOb* pBinder);
  int OutDrawingsXml_16(CFile* pFile, int nCivil);
  int OutMeetXml_16(CFile* pFile);
  int OutPlanXml_16(CFile* pFile);
  int OutDrawingfXml_16(CFile* pFile, int nCivil);
  int OutOthrsXml_16(CFile* pFile);

  // ---- Check configuration, flag and binders ---------------------------------
  CNodeOb* LoadXmlChkTree();
  int GetUnInpChkFlg();
  CNodeOb* GetDataNode(CString strKind);

  // ---- Software information ----------------------------------------------------
  static int InsertSoftWareInfo(CNodeOb* pNode);
  static void AddSoftMakerTag(CNodeOb* pNode);
  static void AddSoftMakerTag_Mekan16Draw(CNodeOb* pNode);

  // ---- Steps of the drawings writers ---------------------------------------------
  CNodeOb* GetTargetConInfo(CNodeOb* pBinder);
  int CheckSameNode(CNodeOb* pParent, CString strName, CString strText);
  int CheckSameAddConType(CNodeOb* pComInfo, CString strValue);
  int DeleteTargetInfo(CNodeOb* pBinder);
  void ChkIdoKeido(CNodeOb* pBinder);
  void ChkHeimen(CNodeOb* pBinder);

  // ---- Steps of the meeting-records and other-documents writers ----------------
  void RepairUpLowMeetSerial(CNodeOb* pBinder);
  void DeleteAllAttExceptSerial(CNodeOb* pNode);
  void AddSerialNumOnOrgFile(CNodeOb* pBinder);
  CString GetMeetNoFromFolderName(CString strFolder, CNodeOb* pBinder);

  // ---- Output folders ------------------------------------------------------------
  void CreateOutPath(CString& strFolder);
  CString CreatePath(CString strFolder, CString strName);

  // ---- Naming of the other documents, DTD 03 layout ------------------------------
  static void SetSubFolderName(CNodeOb* pBinder);
  // 0 (and nothing renamed) when a prefix would need a number past 359.
  static int NamingOthrsOrg(CNodeOb* pBinder);
  void DeleteSubNoData(CNodeOb* pBinder);
  int RepairOthrsXml(CNodeOb* pBinder);
  int GetOthersType(CNodeOb* pBinder, CStrAryEx& kinds);
  int GetTypeData(CNodeOb* pBinder, CString strKind, CNodeList* pOut);
  CString GetOthrsFolderName(CString strKind);
  CString GetOthrsFileStr(CString strKind);
  void RepairOthrsOrg(CNodeOb* pDocument, CString strKind, int nIndex, int& nSerial);

  // ---- File lists -------------------------------------------------------------------
  int GetHyoudaiFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                            CString strNameNode, CNodeList* pNodes, int nOrg);
  int GetHyoudaiFileDataAry_16(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                               CString strNameNode, CNodeList* pNodes);
  int GetDrawingFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                            CString strNameNode, int nSpec, CNodeList* pNodes);
  int GetOthrsFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                          CNodeList* pNodes);
  void GetOrgFolderDataAry(CNodeOb* pNode, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                           CNodeList* pNodes, CString strPrefix);
  static CString GetOrgFolderPath(CNodeOb* pOrgFolder);
  int GetSubFolderName(CStringArray* pNames, CStringArray* pJpNames);
  static int GetSubFolderAry(CNodeOb* pBinder, CStringArray& jpNames);

 protected:
  // One entry of a file list: the data file of the node (below strFolder,
  // the data folder, asked once per list), the name it is delivered under,
  // its size.
  void AddFileEntry(const CString& strFolder, CNodeOb* pFileNode, const CString& strName, CNodeOb* pNameNode,
                    CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes, CNodeList* pNodes);
  // The data folder when a list wants paths or sizes; empty otherwise.
  CString ListFolder(const CStringArray* pPaths, const CDWordArray* pSizes);
  // The DTD 02 writers: clone, strip, rename, software block, write.
  int OutXml02(CFile* pFile, CNodeOb* pBinder, const char* pszRoot, const char* pszDtd, int n, int bDrawingf);
  // Renames the clone, sets its DTD_version, appends the maker tags and
  // writes it; deletes the clone. The file's length.
  int Finish03(CFile* pFile, CNodeOb* pClone, const char* pszRoot, const char* pszDtd);

  CNodeOb* m_pTreeData = nullptr;    // "dlvdata" of the construction, not owned
  CNodeOb* m_pXmlChkTree = nullptr;  // the standard's check configuration, not owned
  CString m_strDlvPath;              // the data tree file
  CString m_strDataFolder;
  int m_nConNum = 0;
};
