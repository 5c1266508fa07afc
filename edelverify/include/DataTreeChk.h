// Structural checks of a data tree against a check definition tree:
// unnecessary nodes and texts outside their fixed values.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "NodeOb.h"

// Declares a checker built on two tree roots, one of data and one of definitions. Its public
// checks take a node of each tree and a node list, and the check for unnecessary nodes also
// accepts this callback, which receives the caller's own value first.
typedef int (*DATATREECHK_PROGRESS)(long lUser, CString str1, CString str2, int nStep, int nTotal, int nFlag);

class CDataTreeChk {
 public:
  CDataTreeChk(CNodeOb* pDataRoot, CNodeOb* pDefRoot);
  // Copies member by member, so both objects then point to the same two trees.
  CDataTreeChk(const CDataTreeChk&) = default;
  CDataTreeChk& operator=(const CDataTreeChk&) = default;
  virtual ~CDataTreeChk();

  int ChkUnNesNode(CString strName, CNodeOb* pData, CNodeOb* pDef, CNodeList* pList, DATATREECHK_PROGRESS pfnProgress,
                   long lUser, int nGate1, int nGate2);
  int ChkNodeContents(CString strName, CNodeOb* pData, CNodeOb* pDef, CNodeList* pList);

 protected:
  void SetFlgUnNesNode(CNodeOb* pData, CNodeOb* pDef);
  static int CanChk(CNodeOb* pDef);
  static int GetRepeat(CNodeOb* pDef);
  void ChkContents(CNodeOb* pData, CNodeOb* pDef);
  void FixDataChk(CNodeOb* pData, CNodeOb* pDef);

 private:
  static int StringToken(CString strText, CStringArray& out);

  CNodeOb* m_pDataRoot;
  CNodeOb* m_pDefRoot;
  CString m_strName;
};
