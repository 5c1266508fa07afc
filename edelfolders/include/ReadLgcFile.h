// Reading a previous version's archive into a data tree of today's layout.
#pragma once

#include "LgcObjects.h"

class CNodeOb;

class EDELFOLDERS_API CReadLgcFile : public CObject {
 public:
  // With nOwnTree nonzero the reader deletes the tree it built.
  explicit CReadLgcFile(int nOwnTree = 1);
  ~CReadLgcFile() override;
  CReadLgcFile(const CReadLgcFile&) = delete;
  CReadLgcFile& operator=(const CReadLgcFile&) = delete;

  CNodeOb* GetObTree() const { return m_pObTree; }
  // 1 when the archive was read into a tree and the tree was repaired.
  int LoadLgcFile(CString strPath);

 private:
  int RepairLgcXmlData(CString strPath, CNodeOb* pRoot);
  int SetConNameAndEntKbn(CNodeOb* pRoot, UINT nConNum);
  int EnterKbnNumFromDb(UINT nConNum, CString& strCriterion);
  int MoveSpec(CNodeOb* pRoot);
  int RepairDrawings(CNodeOb* pRoot);
  int RepairDrawingf(CNodeOb* pRoot);
  int RepairSpec(CNodeOb* pRoot);
  int RepairMeet(CNodeOb* pRoot);
  int RepairPlan(CNodeOb* pRoot);
  int RepairOthrs(CNodeOb* pRoot);
  int RepariDrawingData(CNodeOb* pItem, int nIndex);
  int RepairSpecData(CNodeOb* pItem, int nIndex);
  int RepairMeetData(CNodeOb* pItem, int nIndex);
  int RepairPlanData(CNodeOb* pItem, int nIndex);
  int RepairOthrsData(CNodeOb* pItem, int nIndex);
  int LoadAquorFile(CNodeOb* pRoot, CString strPath);
  int SortData(CNodeOb* pRoot);
  UINT LgcFileNameToConNum(CString strPath);
  void InitObTree();
  // Not used by the load.
  int MoveToParent(CNodeOb* pNode, CString strPath);
  int SetConNum(CString strPath, CNodeOb* pRoot, UINT& nConNum);
  int SetTreeStructure(CNodeOb* pRoot);
  long GetODBCReg(CString& strDsn);

  // The items of a binder's node by their element name, each repaired with
  // its index; 0 when the binder is missing.
  int RepairItems(CNodeOb* pRoot, const char* pszBinder, const char* pszItem,
                  int (CReadLgcFile::*pfnRepair)(CNodeOb*, int));
  CString Criterion(CNodeOb* pRoot);

  int m_nOwnTree;
  CDataManage* m_pRoot = nullptr;
  CNodeOb* m_pObTree = nullptr;
  CString m_strCriterion;
};
