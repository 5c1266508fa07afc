// Puts numbered sibling nodes back into the order of their "no" attribute
// (its decimal value; a node without it counts as 0). Nodes are only moved
// within their parent, never created or deleted.
#pragma once
#include <afx.h>

class CNodeOb;
class CNodeList;

class CNoSortNode {
 public:
  CNoSortNode() {}
  virtual ~CNoSortNode() {}

  // Sorts the children named like the first numbered child; always 1.
  int SortNode(CNodeOb* pNode);
  // 1 when the node has a "no" attribute.
  int CheckNoNode(CNodeOb* pNode);
  // Takes the children of that name off the node and appends them sorted,
  // after the other children. 0 for a null node.
  int SortNoNode(CNodeOb* pNode, CString strName);
  // Sorts the list in place. 0 for a null list.
  int ExactNode(CNodeList* pList);
};

class CCorrectDlvTree {
 public:
  CCorrectDlvTree() {}
  virtual ~CCorrectDlvTree() {}
  virtual int EnableOrgFileInfoIndex(CString strName);

  // The children of that name sorted after the others, then "その他" last.
  int ExactIndexOrgFileInfo(CNodeOb* pNode, CString strName);
  // All children sorted.
  int ExactIndexData(CNodeOb* pNode);
  int ExactIndex(CNodeList* pList);
};
