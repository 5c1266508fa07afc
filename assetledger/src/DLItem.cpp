/*
 * Handles ledger items as a tree: resetting, cloning and deleting run from a group down through
 * its children. A clone carries the definition fields but not m_strValue. DeleteItemTree empties
 * the root before deleting it and ignores null.
 */
#include "DLItem.h"

void CDLValueItem::ResetValue() {
  m_strValue = (m_strMethod == "individual_no") ? "なし" : "";
}

CDLItem* CDLValueItem::Clone() const {
  CDLValueItem* p = new CDLValueItem;
  p->m_strName = m_strName;
  p->m_strAlias = m_strAlias;
  p->m_strExplanation = m_strExplanation;
  p->m_strType = m_strType;
  p->m_strMethod = m_strMethod;
  p->m_strScale = m_strScale;
  p->m_nLength = m_nLength;
  p->m_nRank = m_nRank;
  p->m_nDisplay = m_nDisplay;
  p->m_nRepeat = m_nRepeat;
  p->m_nAddition = m_nAddition;
  p->m_strPreAttr = m_strPreAttr;
  p->m_strPreVal = m_strPreVal;
  return p;
}

void CDLGroupItem::DeleteChildren() {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
    m_children[i]->DeleteChildren();
    delete m_children[i];
  }
  m_children.RemoveAll();
}

void CDLGroupItem::ResetValue() {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) m_children[i]->ResetValue();
}

CDLItem* CDLGroupItem::Clone() const {
  CDLGroupItem* p = new CDLGroupItem;
  p->m_strName = m_strName;
  p->m_nRepeat = m_nRepeat;
  p->m_strPreAttr = m_strPreAttr;
  p->m_strPreVal = m_strPreVal;
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) p->AddChild(m_children[i]->Clone());
  return p;
}

void DeleteItemTree(CDLItem* pItem) {
  if (!pItem) return;
  pItem->DeleteChildren();
  delete pItem;
}

// The index in this table is the class code handed to the string checker, so the order matters.
// Only an exact match counts; any other text gives -1.
int GetCharTypeCode(const CString& strType) {
  static const char* const kTypes[] = {"全角文字半角英数字", "全角文字", "半角英数字", "半角英数大文字", "半角数字",
                                       "半角数字-(HYPHEN-MINUS)"};
  for (int i = 0; i < 6; ++i)
    if (strType == kTypes[i]) return i;
  return -1;
}

// Code 0 doubles the length, so 10 becomes 20; all other codes, -1 included, keep it as it is.
int GetCharByteLimit(int nCode, int nLength) { return nCode == 0 ? 2 * nLength : nLength; }
