#include "ExactTree.h"

#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <vector>

#include "DefCodes.h"
#include "NoInpChk.h"

namespace {

const char kBinderRoot[] = "完成図書データ";

CString Att(CNodeOb* pNode, const char* pszName) {
  CString v;
  if (pNode) pNode->GetAttValue(pszName, &v);
  return v;
}

// The codes of an element definition the fitting asks for, read from its
// attributes once per walk: a walk over thousands of records asks the same
// few definitions again for every record. The definitions do not change
// while a walk runs; the table lives only as long as the outermost step.
struct DefCodes {
  int repeat;
  int important;
  int fillup;
};
using CodesScope = DefCodesScope<DefCodes>;

DefCodes ReadCodes(CNodeOb* pDef) {
  return {CNoInpChk::GetRepeat(pDef), CNoInpChk::GetImportant(pDef), CExactTree::GetFillUpFlg(pDef)};
}

const DefCodes& CodesOf(CNodeOb* pDef) {
  auto it = CodesScope::Current().find(pDef);
  if (it == CodesScope::Current().end()) it = CodesScope::Current().emplace(pDef, ReadCodes(pDef)).first;
  return it->second;
}

// The two working lists of a node being ordered, one pair for each depth of
// the walk on this thread, kept with their room for the next node at that
// depth.
struct ListPair {
  std::vector<CNodeOb*> remaining, ordered;
};
thread_local std::deque<ListPair> t_lists;
thread_local size_t t_depth = 0;

class Lists {
 public:
  Lists() : m_pair(Take()), remaining(m_pair.remaining), ordered(m_pair.ordered) {}
  ~Lists() {
    remaining.clear();
    ordered.clear();
    --t_depth;
  }
  Lists(const Lists&) = delete;
  Lists& operator=(const Lists&) = delete;

 private:
  static ListPair& Take() {
    if (t_depth == t_lists.size()) t_lists.emplace_back();
    return t_lists[t_depth++];
  }
  ListPair& m_pair;

 public:
  std::vector<CNodeOb*>& remaining;
  std::vector<CNodeOb*>& ordered;
};

}  // namespace

CExactTree::CExactTree(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : m_pDataRoot(pDataRoot), m_pDefRoot(pDefRoot) {}
CExactTree::CExactTree(CNodeOb* pDefRoot) : m_pDataRoot(nullptr), m_pDefRoot(pDefRoot) {}
CExactTree::~CExactTree() = default;

int CExactTree::GetFillUpFlg(CNodeOb* pDef) { return pDef ? std::atoi(Att(pDef, "fillup")) : 0; }

int CExactTree::WholeTree(Step step) {
  if (!m_pDataRoot || !m_pDefRoot) return 0;
  CodesScope codes;
  if (CNodeOb* pBinders = m_pDataRoot->GetChild(kBinderRoot)) {
    for (int i = 0; i < pBinders->GetChildCnt(); ++i) {
      CNodeOb* pKind = pBinders->GetChild(i);
      CNodeOb* pKindDef = m_pDefRoot->GetChild(static_cast<LPCTSTR>(Att(pKind, "data_name")));
      KindStep(step, pKind, pKindDef);
    }
    return 1;
  }
  CNodeOb* pDef = m_pDefRoot->GetChild("index_c");
  switch (step) {
    case kExact: ExactNode(m_pDataRoot, pDef); break;
    case kFillUp: FillUpNode(m_pDataRoot, pDef); break;
    case kEliminate: EliminateNode(m_pDataRoot, pDef); break;
  }
  return 1;
}

int CExactTree::KindStep(Step step, CNodeOb* pKind, CNodeOb* pKindDef) {
  if (!pKind || !pKindDef) return 0;
  CodesScope codes;
  CString strRecord = Att(pKindDef, "chk_node");
  CNodeOb* pRecordDef = pKindDef->GetChild(static_cast<LPCTSTR>(strRecord));
  if (!pRecordDef) return 1;
  switch (step) {
    case kExact:
      for (int i = 0; i < pKind->GetChildCnt(); ++i) ExactNode(pKind->GetChild(i), pRecordDef);
      break;
    case kFillUp:
      for (int i = 0; i < pKind->GetChildCnt(); ++i)
        if (pKind->GetChild(i)->EleName() == strRecord) FillUpNode(pKind->GetChild(i), pRecordDef);
      break;
    case kEliminate:
      for (int i = pKind->GetChildCnt() - 1; i >= 0; --i)
        if (i < pKind->GetChildCnt()) EliminateNode(pKind->GetChild(i), pRecordDef);
      break;
  }
  return 1;
}

int CExactTree::Exact() { return WholeTree(kExact); }
int CExactTree::FillUp() { return WholeTree(kFillUp); }
int CExactTree::Eliminate() { return WholeTree(kEliminate); }

int CExactTree::Exact(CString strKind, CNodeOb* pKind) {
  if (!m_pDefRoot || !pKind || strKind.IsEmpty()) return 0;
  return ExactDataNode(pKind, m_pDefRoot->GetChild(static_cast<LPCTSTR>(strKind)));
}
int CExactTree::FillUp(CString strKind, CNodeOb* pKind) {
  if (!m_pDefRoot || !pKind || strKind.IsEmpty()) return 0;
  return FillUpDataNode(pKind, m_pDefRoot->GetChild(static_cast<LPCTSTR>(strKind)));
}
int CExactTree::Eliminate(CString strKind, CNodeOb* pKind) {
  if (!m_pDefRoot || !pKind || strKind.IsEmpty()) return 0;
  return EliminateDataNode(pKind, m_pDefRoot->GetChild(static_cast<LPCTSTR>(strKind)));
}

int CExactTree::ExactDataNode(CNodeOb* pKind, CNodeOb* pKindDef) { return KindStep(kExact, pKind, pKindDef); }
int CExactTree::FillUpDataNode(CNodeOb* pKind, CNodeOb* pKindDef) { return KindStep(kFillUp, pKind, pKindDef); }
int CExactTree::EliminateDataNode(CNodeOb* pKind, CNodeOb* pKindDef) { return KindStep(kEliminate, pKind, pKindDef); }

int CExactTree::ExactNode(CNodeOb* pNode, CNodeOb* pDef) { return Order(pNode, pDef, false); }
int CExactTree::FillUpNode(CNodeOb* pNode, CNodeOb* pDef) { return Order(pNode, pDef, true); }

// The children of a node are put in the order of its definition's children;
// those no definition names keep their order after them. Filling makes the
// children the definition asks for that are missing. Every record of a
// binder comes through here, with its definition's few dozen children: the
// walk makes no copy of a name and no list per definition child, only the
// two lists of each node, taken from a pool kept for the walk's depth.
int CExactTree::Order(CNodeOb* pNode, CNodeOb* pDef, bool bFill) {
  if (!pNode || !pDef) return 0;
  const int nDefs = pDef->GetChildCnt();
  if (nDefs == 0) return 1;
  CodesScope codes;
  Lists lists;
  std::vector<CNodeOb*>& remaining = lists.remaining;
  std::vector<CNodeOb*>& ordered = lists.ordered;
  if (pNode->ChildList()) remaining.assign(pNode->ChildList()->Items().begin(), pNode->ChildList()->Items().end());
  ordered.reserve(remaining.size() + 4);
  // Every child of that name, in their order, to the ordered list; the
  // others stay, in theirs.
  auto takeAll = [&](const CString& name, CNodeOb* pChildDef) {
    size_t kept = 0;
    for (size_t i = 0; i < remaining.size(); ++i) {
      CNodeOb* x = remaining[i];
      if (x->EleName() == name) {
        ordered.push_back(x);
        Order(x, pChildDef, bFill);
      } else {
        remaining[kept++] = x;
      }
    }
    remaining.resize(kept);
  };
  auto countOf = [&](const CString& name) {
    int n = 0;
    for (CNodeOb* x : remaining) n += x->EleName() == name ? 1 : 0;
    return n;
  };
  auto newChild = [&](const CString& name) {
    CNodeOb* p = new CNodeOb(name, pNode);
    p->SetNodeType(CNodeOb::NODE_ELEMENT);
    remaining.push_back(p);
  };
  for (int d = 0; d < nDefs; ++d) {
    CNodeOb* pChildDef = pDef->GetChild(d);
    const CString& name = pChildDef->EleName();
    const DefCodes& childCodes = CodesOf(pChildDef);
    int nRepeat = childCodes.repeat;
    bool bSingle = nRepeat <= 1 && nRepeat != -1;
    if (bFill && childCodes.fillup == 0) {
      takeAll(name, pChildDef);
      continue;
    }
    if (bSingle) {
      if (bFill && countOf(name) == 0) newChild(name);
      for (size_t i = 0; i < remaining.size(); ++i)
        if (remaining[i]->EleName() == name) {
          CNodeOb* x = remaining[i];
          remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
          Order(x, pChildDef, bFill);
          ordered.push_back(x);
          break;
        }
      continue;
    }
    if (bFill) {
      int n = countOf(name);
      if (n < nRepeat) {
        for (int k = n; k < nRepeat; ++k) newChild(name);
      } else if (n == 0 && childCodes.important == 1 && nRepeat == -1) {
        newChild(name);
      }
    }
    takeAll(name, pChildDef);
  }
  if (ordered.empty()) return 1;
  ordered.insert(ordered.end(), remaining.begin(), remaining.end());
  // Every one of them has this node for its parent already (the children it
  // had and those made here): the list is written over in its own room.
  if (!pNode->ChildList()) pNode->AddChild(ordered.front());
  CNodeVec& items = pNode->ChildList()->Items();
  items.clear();
  items.reserve(ordered.size());
  for (CNodeOb* x : ordered) items.push_back(x);
  return 1;
}

int CExactTree::DelNodeChk(CNodeOb* pNode) {
  if (!pNode || pNode->GetChildCnt() == 0) return 1;
  return pNode->GetChild(0)->EleName().IsEmpty() ? 1 : 0;
}

int CExactTree::EliminateNode(CNodeOb* pNode, CNodeOb* pDef) {
  if (!pNode || !pDef) return 0;
  CodesScope codes;
  if (pDef->GetChildCnt() > 0) {
    for (int i = pNode->GetChildCnt() - 1; i >= 0; --i) {
      if (i >= pNode->GetChildCnt()) continue;
      CNodeOb* x = pNode->GetChild(i);
      if (CNodeOb* pChildDef = pDef->GetChild(static_cast<LPCTSTR>(x->EleName()))) EliminateNode(x, pChildDef);
    }
  }
  CNodeOb* pParent = pNode->GetParentPtr();
  if (pNode->GetChildCnt() <= 1 && pParent) {
    const DefCodes& defCodes = CodesOf(pDef);
    int nImportant = defCodes.important;
    int nRepeat = defCodes.repeat;
    if (nImportant > 1) {
      if (DelNodeChk(pNode)) pNode->DeleteOwn();
    } else if (nImportant == 1 && nRepeat > 1) {
      CNodeList same(0);
      if (pParent->GetChildNodes(pNode->EleName(), &same) > 1 && DelNodeChk(pNode)) pNode->DeleteOwn();
    }
  }
  return 1;
}
