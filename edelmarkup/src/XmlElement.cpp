/*
 * Looks names up in nested element definition tables and applies what it finds to CNodeOb trees. A
 * definition can fill in a tree's properties, build a new tree, or repair an existing one. Repair
 * first adds and sorts nodes by name and only then copies the definition's values onto them.
 * Pruning needs no table: it works from the repeat value that an earlier step stored in each node.
 */
#include "XmlElement.h"

#include <cstring>
#include <vector>

#include "NodeOb.h"

// Counts up to the first entry with a null name, so a table must end with such an entry; no table
// at all gives 0.
int XMLELEMENT::GetCnt() const {
  int n = 0;
  if (m_pAry)
    while (m_pAry[n].m_pszName) ++n;
  return n;
}

int XMLELEMENT::FindIndex(const char* pszName) const {
  if (!pszName) return -1;
  for (int i = 0, n = GetCnt(); i < n; ++i)
    if (std::strcmp(m_pAry[i].m_pszName, pszName) == 0) return i;
  return -1;
}

// Uses the path up: each matched name is removed, so success leaves it empty and a failure leaves
// it from the first unmatched name on.
XMLELEMENT* XMLELEMENT::GetXmlElement(CStringArray& path) {
  if (path.GetSize() == 0 || !m_pszName || path[0] != m_pszName) return nullptr;
  path.RemoveAt(0);
  XMLELEMENT* pCur = this;
  while (path.GetSize() > 0) {
    int i = pCur->FindIndex(path[0]);
    if (i < 0) return nullptr;
    pCur = &pCur->m_pAry[i];
    path.RemoveAt(0);
  }
  return pCur;
}

// ---------------------------------------------------------------------------
// Node operations that use a definition

void CNodeOb::SetXmlElement(XMLELEMENT& element) {
  SetType(element.Type());
  m_nSize = element.Size();
  SetRank(element.Rank());
  SetRepeat(element.Repeat());
  if (XMLATTRIBUTE* a = element.Attribute())
    for (; a->Text(); ++a) AddAtt(CString(a->Text()));
}

void CNodeOb::SetXmlElementTree(XMLELEMENT& element) {
  SetXmlElement(element);
  if (m_children.IsEmpty()) return;
  for (CNodeOb* c : m_children.Items()) {
    if (c->GetNodeType() == NODE_TEXT) continue;
    // GetEleName(1) includes the attributes, so a child that already has some matches no entry and
    // its whole subtree is left as it was.
    int i = element.FindIndex(c->GetEleName(1));
    if (i >= 0) c->SetXmlElementTree(element.GetAt(i));
  }
}

CNodeOb* CNodeOb::AddChild(CString strName, XMLELEMENT& element) {
  CNodeOb* p = AddChild(std::move(strName));
  p->SetXmlElement(element);
  return p;
}

int CNodeOb::CreateNewNodeTree(CNodeOb* pRoot, XMLELEMENT* pElement) {
  if (!pRoot || !pElement) return 0;
  pRoot->SetEleName(pElement->Name());
  pRoot->SetXmlElement(*pElement);
  return CreateNodeTreeByEleDef(pRoot, pElement);
}

int CNodeOb::CreateNodeTreeByEleDef(CNodeOb* pNode, XMLELEMENT* pElement) {
  for (int i = 0, n = pElement->GetCnt(); i < n; ++i) {
    XMLELEMENT& child = pElement->GetAt(i);
    CNodeOb* p = pNode->AddChild(CString(child.Name()), child);
    CreateNodeTreeByEleDef(p, &child);
  }
  return 1;
}

// Children of the same name keep their order: B, A, X, A under a definition listing A, B becomes
// A, A, B, and the result is 0 because X was dropped.
int CNodeOb::SortNode(XMLELEMENT* pElement) {
  if (m_children.IsEmpty() || !pElement) return 1;
  CNodeVec& items = m_children.Items();
  std::vector<CNodeOb*> sorted;
  sorted.reserve(items.size());
  std::vector<bool> taken(items.size(), false);
  for (int d = 0, n = pElement->GetCnt(); d < n; ++d) {
    const char* pszName = pElement->GetAt(d).Name();
    for (size_t i = 0; i < items.size(); ++i)
      if (!taken[i] && items[i]->EleName() == pszName) {
        taken[i] = true;
        sorted.push_back(items[i]);
      }
  }
  bool bAll = sorted.size() == items.size();
  // Children that the definition does not list leave the tree and are destroyed.
  for (size_t i = 0; i < items.size(); ++i)
    if (!taken[i]) delete items[i];
  items.assign(sorted.begin(), sorted.end());
  return bAll ? 1 : 0;
}

int CNodeOb::RepairTreeNode(XMLELEMENT& element, int& bChanged) {
  for (int d = 0, n = element.GetCnt(); d < n; ++d) {
    XMLELEMENT& def = element.GetAt(d);
    if ((def.Repeat() == 0 || def.Repeat() == 1) && !GetChild(def.Name())) {
      // The loop below visits the new child too, which adds its own required children in turn.
      AddChild(CString(def.Name()));
      bChanged = 1;
    }
    if (!m_children.IsEmpty())
      for (size_t i = 0; i < m_children.Items().size(); ++i) {
        CNodeOb* c = m_children.Items()[i];
        if (c->EleName() == def.Name()) c->RepairTreeNode(def, bChanged);
      }
  }
  // Sorting against a definition without a table would match nothing and delete every child, text
  // included.
  if (element.Ary()) SortNode(&element);
  return 0;
}

int CNodeOb::RepairTree(XMLELEMENT& element, int& bChanged) {
  if (!element.Name() || EleName() != element.Name()) return 0;
  RepairTreeNode(element, bChanged);
  SetXmlElementTree(element);
  return 0;
}

int CNodeOb::DelNoNecessaryNode() {
  if (!m_children.IsEmpty())
    for (int i = GetChildCnt() - 1; i >= 0; --i) {
      if (m_children.IsEmpty()) break;
      if (CNodeOb* c = GetChild(i)) c->DelNoNecessaryNode();
    }
  if (GetChildCnt() == 0 && m_nNodeType == NODE_ELEMENT && m_nRepeat != 0 && m_nRepeat != 1 && m_pParent)
    DeleteOwn();
  return 1;
}
