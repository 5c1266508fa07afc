// The document of a DTD 02 module with facility documents (設備図書): the
// family's document with a seventh binder whose items hold a name, two
// explanations, three reserve fields and original files.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>

#include "D02Doc.h"
#include "FacilityDocHost.h"

class CD02FacilityDoc : public CD02Doc, public CFacilityDocHost {
  DECLARE_DYNAMIC(CD02FacilityDoc)

 public:
  explicit CD02FacilityDoc(const d02::D02Module& module);

  // The items of every binder of titles and files, the facility binder
  // included; 0 without a tree.
  int GetHyoudaiAllCnt() override;
  // The framework's binder check and correction (the family's skip the
  // technical information index, which this module has none of).
  int ChkBinder() override;
  void CorrectBinder() override;

  // ---- Original files of an item ------------------------------------------------------------
  // The record of a new empty file; null when refused, cancelled, answered
  // 上書き (the old record stays) or not made.
  CNodeOb* CreateFacilityOrgFileNode(CNodeOb* pItem, CString strFileName, CString& strPath);
  // The record of a copy of the source under the destination name's name
  // part (the source's when empty) and the source's extension.
  CNodeOb* AddFacilityOrgFileNode(CNodeOb* pItem, CString strSource, CString& strPath, CString strDestName);
  void CreateFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString& strPath, int nUpdate);
  // pCreated: the copy made, empty when none.
  void TempFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString strTemplate, int nUpdate,
                           CString* pCreated = nullptr);
  void AddFacilityOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                           CNodeList* pNew, int nUpdate);
  // Deletes the records' files (inside the construction's folder only) and
  // the records.
  void DelFacilityOrgFile(CNodeOb* pItem, CNodeList* pRecords);
  void UpdateIndexFacilityOrgFile(CNodeList* pRecords);

  // ---- Items --------------------------------------------------------------------------------
  // An item whose file cannot be made or copied is taken out again, with a
  // message naming the file: no item is left without the file it was made
  // for.
  void CreateFacilityHyodai(CNodeOb* pBinder, CString strFileName, CString& strPath, CString strDefault,
                            int nUpdate);
  CNodeOb* TempFacilityHyodai(CNodeOb* pBinder, CString strFileName, CString strTemplate, CString& strPath,
                              CString strDefault, int nUpdate);
  void AddFacilityHyodai(CNodeOb* pBinder, CStringArray* pPaths, CString strDefault, FILEPROGRESSPROC pProc,
                         long lUser, CNodeList* pNew, int nUpdate);
  void ChkFacilityName(CString& strName);

  // What the kit's facility view asks: the family's pages and the
  // operations above (D02FacilityPages.cpp).
  void NewFacilityPages(CFacilityNamePage*& pName, CFacilityReservePage*& pReserve) override;
  void FacilityAddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                           int nHint) override;
  void FacilityNewOrgFile(CNodeOb* pItem, const CString& strName, CString& strCreated) override;
  void FacilityTempOrgFile(CNodeOb* pItem, const CString& strName, const CString& strTemplate,
                           CString& strCreated) override;
  void FacilityUpdateIndex(CNodeList* pRecords) override;

  enum { HINT_FACILITY_ORGFILES = 2225, HINT_NEW_FACILITY_ORGFILE = 2227 };

 private:
  CNodeOb* NewItem(CNodeOb* pBinder, const CString& strName);
  void DropItem(CNodeOb* pBinder, CNodeOb* pItem, const char* pszMessage, const CString& strFile);
};
