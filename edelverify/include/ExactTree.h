// Fitting a data tree to its definition tree: ordering children as the
// definition does, creating what it asks for, removing empty optional nodes.
#pragma once

#include <afx.h>

#include "NodeOb.h"

class CExactTree {
 public:
  CExactTree(CNodeOb* pDataRoot, CNodeOb* pDefRoot);
  explicit CExactTree(CNodeOb* pDefRoot);
  CExactTree(const CExactTree&) = default;
  CExactTree& operator=(const CExactTree&) = default;
  virtual ~CExactTree();

  int Exact();
  int FillUp();
  int Eliminate();
  int Exact(CString strKind, CNodeOb* pKind);
  int FillUp(CString strKind, CNodeOb* pKind);
  int Eliminate(CString strKind, CNodeOb* pKind);

  static int GetFillUpFlg(CNodeOb* pDef);

 protected:
  int ExactDataNode(CNodeOb* pKind, CNodeOb* pKindDef);
  int FillUpDataNode(CNodeOb* pKind, CNodeOb* pKindDef);
  int EliminateDataNode(CNodeOb* pKind, CNodeOb* pKindDef);
  int ExactNode(CNodeOb* pNode, CNodeOb* pDef);
  int FillUpNode(CNodeOb* pNode, CNodeOb* pDef);
  int EliminateNode(CNodeOb* pNode, CNodeOb* pDef);
  int DelNodeChk(CNodeOb* pNode);

  CNodeOb* m_pDataRoot;
  CNodeOb* m_pDefRoot;

 private:
  enum Step { kExact, kFillUp, kEliminate };
  int WholeTree(Step step);
  int KindStep(Step step, CNodeOb* pKind, CNodeOb* pKindDef);
  int Order(CNodeOb* pNode, CNodeOb* pDef, bool bFill);
};
