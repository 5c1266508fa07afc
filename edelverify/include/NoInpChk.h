// The unentered-data check of a document data tree against its check
// definition tree, and the list of its findings.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "NodeOb.h"

// One finding; a plain record of fixed size that callers copy whole.
struct NOINPCHK_DATA {
  int nViewed;          // left to the caller
  int nKind;            // 1: a missing original-file element; 0 otherwise
  char szMessage[256];  // what is wrong
  char szDataName[256]; // name of the record the finding lies in
  CNodeOb* pDataNode;   // the data-kind node
  CNodeOb* pNode[9];    // the node of the finding, its parent, ... up to the data-kind node (excluded)
};

// The findings; the list owns its records.
class CNoInpList : public CPtrList {
 public:
  CNoInpList();
  ~CNoInpList() override;
  void AddTail(NOINPCHK_DATA* pData);
  NOINPCHK_DATA* GetObjectA(int nIndex) const;
  int GetSize() const { return static_cast<int>(GetCount()); }
  void RemoveAll(int nDestroy);

 private:
  void RemoveAt(int nIndex, int nDestroy);
  void RemoveAt(POSITION pos, int nDestroy);
};

class CNoInpChk {
 public:
  CNoInpChk(CNodeOb* pDataRoot, CNodeOb* pDefRoot);
  CNoInpChk(const CNoInpChk&) = default;
  CNoInpChk& operator=(const CNoInpChk&) = default;
  // Virtual slots in this order: destructor, ExceptionChk, Start (the
  // standard modules derive from this class).
  virtual ~CNoInpChk();

 private:
  virtual NOINPCHK_DATA* ExceptionChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode);

 public:
  virtual int Start(CNoInpList* pList);
  int CheckData(CNodeOb* pKind, CNodeOb* pKindDef, CNoInpList* pList);

  static int GetRepeat(CNodeOb* pDef);
  static int GetImportant(CNodeOb* pDef);
  static int GetSize(CNodeOb* pDef);

 protected:
  NOINPCHK_DATA* SetErrNode(CNodeOb* pKind, CNodeOb* pNode, CString strDataName, CString strMessage);
  NOINPCHK_DATA* CheckDrawOrgFile(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CString strValue);
  NOINPCHK_DATA* CheckDrawingData(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CString strValue);

  CNodeOb* m_pDefRoot;
  CNodeOb* m_pDataRoot;

 private:
  int Chk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef, CNoInpList* pList);
  NOINPCHK_DATA* ImportantChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef);
  NOINPCHK_DATA* DataSizeChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef);
  NOINPCHK_DATA* FixDataChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef);
  NOINPCHK_DATA* DataTypeChk(CString strDataName, CNodeOb* pKind, CNodeOb* pNode, CNodeOb* pDef);
  static int StringToken(CString strText, CStringArray& out);
};

// Appends to the list what the delivery index of construction number
// `construction` requires of its construction information and the
// construction does not hold, as the photo delivery library names it (one
// finding each, record "工事情報", no node: the construction information is
// edited in its own window). Nothing when the library or the construction
// is not there. The number of findings added.
int AddConstructionFindings(long construction, CNoInpList* pList);
