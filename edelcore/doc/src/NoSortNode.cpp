// Ordering of numbered sibling nodes by their "no" attribute.
#include "NoSortNode.h"

#include <NodeOb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The number is what atoi reads from the front of the text, so "12a" counts as 12 and an empty or
// non-numeric "no" as 0, which puts it ahead of "1".
int NoKey(const CNodeOb* p) {
  CString strNo;
  p->GetAttValue(CString("no"), &strNo);
  return atoi(strNo);
}

// Each key is read once up front rather than in every comparison. The stable sort keeps equal
// numbers in their present order: 2, 1, 2 becomes 1, first 2, second 2.
void SortByNo(std::vector<CNodeOb*>& nodes) {
  std::vector<std::pair<int, CNodeOb*>> keyed;
  keyed.reserve(nodes.size());
  for (CNodeOb* p : nodes) keyed.emplace_back(NoKey(p), p);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<int, CNodeOb*>& a, const std::pair<int, CNodeOb*>& b) { return a.first < b.first; });
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = keyed[i].second;
}

// Orders the whole list in place, whatever the node's type or name. Only the pointers move, and 0
// means there was no list.
int SortList(CNodeList* pList) {
  if (!pList) return 0;
  CNodeVec& items = pList->Items();
  std::vector<CNodeOb*> nodes(items.begin(), items.end());
  SortByNo(nodes);
  items.assign(nodes.begin(), nodes.end());
  return 1;
}

// Takes the node's children that pick() accepts off it, sorts them and
// appends them behind the remaining children, followed by the tail node when
// one was set aside.
template <class Pick>
void MoveSortedToEnd(CNodeOb* pNode, Pick pick, const CString* pTailName) {
  CNodeList* pChildren = pNode->ChildList();
  if (!pChildren) return;
  CNodeVec& items = pChildren->Items();
  std::vector<CNodeOb*> keep, sorted;
  CNodeOb* pTail = nullptr;
  for (CNodeOb* c : items) {
    // The tail test comes before pick(), so the first node of that name is never sorted. A second
    // one is treated like any other child.
    if (pTailName && !pTail && c->GetNodeType() == CNodeOb::NODE_ELEMENT && c->EleName() == *pTailName)
      pTail = c;
    else if (pick(c))
      sorted.push_back(c);
    else
      keep.push_back(c);
  }
  SortByNo(sorted);
  keep.insert(keep.end(), sorted.begin(), sorted.end());
  if (pTail) keep.push_back(pTail);
  // Each child went into exactly one of keep, sorted or pTail, so writing the list back neither
  // loses nor doubles a node.
  items.assign(keep.begin(), keep.end());
}

}  // namespace

// The first element with a "no" decides which name is sorted; numbered siblings of other names
// keep their order. A, B2, B1, C1 becomes A, C1, B1, B2.
int CNoSortNode::SortNode(CNodeOb* pNode) {
  if (!pNode) return 1;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* c = pNode->GetChild(i);
    if (c->GetNodeType() == CNodeOb::NODE_ELEMENT && CheckNoNode(c)) {
      SortNoNode(pNode, c->EleName());
      // SortNoNode has just rearranged the list this loop walks, so the index no longer fits.
      break;
    }
  }
  return 1;
}

int CNoSortNode::CheckNoNode(CNodeOb* pNode) {
  if (!pNode) return 0;
  // An attribute "no" with any value counts, also an empty one.
  for (int i = 0; i < pNode->GetAttCnt(); ++i) {
    CString strName;
    if (pNode->GetAttName(static_cast<UINT>(i), &strName) && strName == "no") return 1;
  }
  return 0;
}

int CNoSortNode::SortNoNode(CNodeOb* pNode, CString strName) {
  if (!pNode) return 0;
  MoveSortedToEnd(
      pNode, [&](CNodeOb* c) { return c->GetNodeType() == CNodeOb::NODE_ELEMENT && c->EleName() == strName; },
      nullptr);
  return 1;
}

int CNoSortNode::ExactNode(CNodeList* pList) { return SortList(pList); }

int CCorrectDlvTree::EnableOrgFileInfoIndex(CString) { return 0; }

// Elements named strName go behind the others by number, and the first その他 element ends up last of
// all.
int CCorrectDlvTree::ExactIndexOrgFileInfo(CNodeOb* pNode, CString strName) {
  if (!pNode) return 0;
  const CString strOther("その他");
  MoveSortedToEnd(
      pNode, [&](CNodeOb* c) { return c->GetNodeType() == CNodeOb::NODE_ELEMENT && c->EleName() == strName; },
      &strOther);
  return 1;
}

int CCorrectDlvTree::ExactIndexData(CNodeOb* pNode) {
  if (!pNode) return 0;
  SortList(pNode->ChildList());
  return 1;
}

int CCorrectDlvTree::ExactIndex(CNodeList* pList) { return SortList(pList); }
