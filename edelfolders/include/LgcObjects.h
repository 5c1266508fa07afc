// Objects of the previous version's document archive ("Lgc%05d.lgc"): one
// class per record of the old data model, each serialised in the class
// library's archive format and able to turn itself into a node of the data
// tree (MakeObTree) and back (ReadObTree).
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <vector>

#define EDELFOLDERS_API __attribute__((visibility("default")))

class CNodeOb;

// Common operations of the archive classes. For the framework every class
// derives directly from CObject (its run-time class names CObject as base).
class EDELFOLDERS_API CLgcObject : public CObject {
 public:
  // Adds the object's content under a node of the data tree.
  virtual void MakeObTree(CNodeOb* pParent) = 0;
  // Replaces the object's content by what a node of the data tree holds; a
  // null node leaves the object empty.
  virtual void ReadObTree(CNodeOb* pNode) = 0;

 protected:
  CLgcObject() = default;
};

// One named element with its text and its rank in the standard's definition.
class EDELFOLDERS_API CElement : public CLgcObject {
  DECLARE_SERIAL(CElement)
 public:
  CElement() = default;
  CElement(const CString& strName, const CString& strText, int nRank)
      : m_strName(strName), m_strText(strText), m_nRank(nRank) {}
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CString m_strName;
  CString m_strText;
  int m_nRank = 0;
};

// A record made of its item element and a fixed row of element fields.
class EDELFOLDERS_API CLgcRecord : public CLgcObject {
 public:
  ~CLgcRecord() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CElement* m_pItem = nullptr;
  std::vector<CElement*> m_aFields;  // in stream order, null allowed

 protected:
  CLgcRecord(const char* const* ppszNames, int nCount);
  // Releases every field (element and object fields) and sets them null.
  virtual void Clear();
  void SerializeFields(CArchive& ar);
  // Adds the item element and the element fields; null when there is no item.
  CNodeOb* MakeFields(CNodeOb* pParent);
  // Takes the item from the node and each element field by name.
  void ReadFields(CNodeOb* pNode);
  const char* const* m_ppszNames;  // names the writer gives the fields
};

#define LGC_RECORD(cls)              \
  class EDELFOLDERS_API cls : public CLgcRecord { \
    DECLARE_SERIAL(cls)              \
   public:                           \
    cls();                           \
  };

// Free texts of a meeting, plan or other document.
LGC_RECORD(COther)
// Base point of a drawing.
LGC_RECORD(CBasePointInfo)
// Free texts of a drawing.
LGC_RECORD(CDrawOther)
// Place of a drawing.
LGC_RECORD(CDrawPlaceInfo)

// Output file name setting of a drawing: attributes of the drawing's file
// name element in the tree.
class EDELFOLDERS_API COutDrawFile : public CLgcRecord {
  DECLARE_SERIAL(COutDrawFile)
 public:
  COutDrawFile();
  void MakeObTree(CNodeOb* pParent) override;
  // Fills the setting from the attributes of a drawing's file name element
  // (the form MakeObTree leaves); false when it has none of them.
  bool ReadFileNameAtts(CNodeOb* pDrawing);
};

// One original file of a record.
class EDELFOLDERS_API COrgFileInfo : public CLgcRecord {
  DECLARE_SERIAL(COrgFileInfo)
 public:
  COrgFileInfo();
  ~COrgFileInfo() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CElement* m_pFilePath = nullptr;

 protected:
  void Clear() override;
};

// A meeting record, a construction plan or an other document: elements,
// original files and free texts.
class EDELFOLDERS_API CLgcPaper : public CLgcRecord {
 public:
  ~CLgcPaper() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CObArray* m_pOrgFiles = nullptr;  // of COrgFileInfo
  COther* m_pOther = nullptr;

 protected:
  using CLgcRecord::CLgcRecord;
  void Clear() override;
};

class EDELFOLDERS_API CMeetData : public CLgcPaper {
  DECLARE_SERIAL(CMeetData)
 public:
  CMeetData();
};
class EDELFOLDERS_API CPlanData : public CLgcPaper {
  DECLARE_SERIAL(CPlanData)
 public:
  CPlanData();
};
class EDELFOLDERS_API COtherData : public CLgcPaper {
  DECLARE_SERIAL(COtherData)
 public:
  COtherData();
};

// One drawing.
class EDELFOLDERS_API CDrawFileInfo : public CLgcRecord {
  DECLARE_SERIAL(CDrawFileInfo)
 public:
  CDrawFileInfo();
  ~CDrawFileInfo() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CElement* m_pFilePath = nullptr;
  CDrawPlaceInfo* m_pPlace = nullptr;
  CBasePointInfo* m_pBasePoint = nullptr;
  CDrawOther* m_pOther = nullptr;
  COutDrawFile* m_pOutFile = nullptr;

 protected:
  void Clear() override;
};

// A binder: its name element and its items.
class EDELFOLDERS_API CLgcBinder : public CLgcObject {
 public:
  ~CLgcBinder() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CElement* m_pName = nullptr;
  CObArray* m_pItems = nullptr;

 protected:
  CLgcBinder(const char* pszDataName, const char* pszItemName) : m_pszDataName(pszDataName), m_pszItemName(pszItemName) {}
  void Clear();
  // The element name of the binder's node; empty: no node.
  virtual CString NodeName() const;
  void ReadItems(CNodeOb* pNode);
  const char* m_pszDataName;  // data_name of the binder's node
  const char* m_pszItemName;  // element name of its items
};

class EDELFOLDERS_API CMeetBook : public CLgcBinder {
  DECLARE_SERIAL(CMeetBook)
 public:
  CMeetBook();
};
class EDELFOLDERS_API CWorkPlan : public CLgcBinder {
  DECLARE_SERIAL(CWorkPlan)
 public:
  CWorkPlan();
};
class EDELFOLDERS_API COtherPaper : public CLgcBinder {
  DECLARE_SERIAL(COtherPaper)
 public:
  COtherPaper();

 protected:
  CString NodeName() const override;
};
class EDELFOLDERS_API CCompleteDraw : public CLgcBinder {
  DECLARE_SERIAL(CCompleteDraw)
 public:
  CCompleteDraw();
};
class EDELFOLDERS_API CSpecialMethod : public CLgcBinder {
  DECLARE_SERIAL(CSpecialMethod)
 public:
  CSpecialMethod();
};
class EDELFOLDERS_API COrderDraw : public CLgcBinder {
  DECLARE_SERIAL(COrderDraw)
 public:
  COrderDraw();
  void ReadObTree(CNodeOb* pNode) override;
};

// The construction: its binders, its name and its check flag (kept in the
// file as a prefix of the name).
class EDELFOLDERS_API CConstData : public CLgcObject {
  DECLARE_SERIAL(CConstData)
 public:
  CConstData() = default;
  ~CConstData() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CObArray* m_pBinders = nullptr;
  CString m_strConName;
  int m_nCheckFlg = 0;

 private:
  void Clear();
};

// The archive's root object.
class EDELFOLDERS_API CDataManage : public CLgcObject {
  DECLARE_SERIAL(CDataManage)
 public:
  CDataManage() = default;
  ~CDataManage() override;
  void Serialize(CArchive& ar) override;
  void MakeObTree(CNodeOb* pParent) override;
  void ReadObTree(CNodeOb* pNode) override;

  CConstData* m_pConstData = nullptr;
};

// Reads the archive's one object (a new CDataManage) from a loading archive.
// The reader checks every tag, class, schema, count and length against the
// rules of the format and the bytes left, and bounds the nesting; a stream
// that breaks them throws CArchiveException and leaves nothing allocated.
// An object referred to a second time (a back-reference) is accepted and
// reads as the null reference there, so that every object has one holder and
// the objects form a tree (no cycle, nothing freed twice).
EDELFOLDERS_API CDataManage* LgcReadArchive(CArchive& ar);

// Deletes an array of archive objects together with its objects.
EDELFOLDERS_API void LgcFreeArray(CObArray* pArray);
