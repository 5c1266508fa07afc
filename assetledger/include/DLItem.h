// The item tree of a ledger: what the settings files say about each ledger
// element (name, explanation, character class, limits) and, once a ledger is
// read, its value.
#pragma once

#include <afx.h>
#include <afxtempl.h>

class CDLItem;
typedef CTypedPtrArray<CPtrArray, CDLItem*> CDLItemArray;

class CDLItem {
 public:
  CDLItem() = default;
  virtual ~CDLItem() = default;
  CDLItem(const CDLItem&) = delete;
  CDLItem& operator=(const CDLItem&) = delete;

  virtual BOOL IsGroup() const { return FALSE; }
  virtual void AddChild(CDLItem*) {}
  // Destroys the children (and theirs); the item itself stays.
  virtual void DeleteChildren() {}
  virtual void ResetValue() {}
  virtual CDLItemArray* GetChildren() { return nullptr; }
  virtual CDLItem* Clone() const = 0;

  CString m_strName;
  CString m_strAlias;
  CString m_strExplanation;
  CString m_strType;
  CString m_strMethod;
  CString m_strScale;
  CString m_strValue;
  int m_nLength = 0;
  int m_nRank = 0;
  int m_nDisplay = 1;
  int m_nRepeat = 1;
  int m_nAddition = 0;
  CString m_strPreAttr;
  CString m_strPreVal;
};

class CDLValueItem : public CDLItem {
 public:
  // "なし" for the item that holds the related number, else empty.
  void ResetValue() override;
  // Every field but the value.
  CDLItem* Clone() const override;
};

class CDLGroupItem : public CDLItem {
 public:
  CDLGroupItem() { m_children.SetSize(0, 10); }
  // The children are not destroyed here: DeleteChildren does that.
  ~CDLGroupItem() override = default;
  BOOL IsGroup() const override { return TRUE; }
  void AddChild(CDLItem* pItem) override { m_children.Add(pItem); }
  void DeleteChildren() override;
  void ResetValue() override;
  CDLItemArray* GetChildren() override { return &m_children; }
  // Name, repeat and version attribute, with clones of the children.
  CDLItem* Clone() const override;

 private:
  CDLItemArray m_children;
};

// Destroys a whole tree (children first).
void DeleteItemTree(CDLItem* pItem);

// Character class codes of the string checker; -1 for an unknown or empty
// class name.
int GetCharTypeCode(const CString& strType);
// Bytes a value of the class may take: twice the length for class 0.
int GetCharByteLimit(int nCode, int nLength);
