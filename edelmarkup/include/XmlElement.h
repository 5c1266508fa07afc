// Static element definitions of the delivery XML files: name, data type code,
// maximum length, rank, occurrence code, children in document order, the
// attributes every such element carries and, on roots, the DTD file name.
#pragma once

#include <afx.h>
#include <afxcoll.h>

struct XMLATTRIBUTE {
  XMLATTRIBUTE() = default;
  explicit XMLATTRIBUTE(const char* pszText) : m_pszText(pszText) {}
  XMLATTRIBUTE(const XMLATTRIBUTE&) = default;
  XMLATTRIBUTE& operator=(const XMLATTRIBUTE&) = default;
  virtual ~XMLATTRIBUTE() = default;
  const char* Text() const { return m_pszText; }

  const char* m_pszText = nullptr;  // attribute text name="value"; null ends an array
};

struct XMLELEMENT {
  // Occurrence codes: required (0, 1) and optional (2, 3).
  enum { REPEAT_ONE = 0, REPEAT_ONE_OR_MORE = 1, REPEAT_ANY = 2, REPEAT_OPTIONAL = 3 };

  XMLELEMENT() {}
  XMLELEMENT(const char* pszName, int nType, int nSize, int nRank, int nRepeat, XMLELEMENT* pAry,
             XMLATTRIBUTE* pAttribute)
      : m_pszName(pszName), m_nType(nType), m_nSize(nSize), m_nRank(nRank), m_nRepeat(nRepeat),
        m_pAry(pAry), m_pAttribute(pAttribute), m_pszDtdFileName(nullptr) {}
  // Roots: type -1, size, rank and repeat 0.
  XMLELEMENT(const char* pszName, const char* pszDtdFileName, XMLELEMENT* pAry, XMLATTRIBUTE* pAttribute)
      : m_pszName(pszName), m_nType(-1), m_nSize(0), m_nRank(0), m_nRepeat(0), m_pAry(pAry),
        m_pAttribute(pAttribute), m_pszDtdFileName(pszDtdFileName) {}
  XMLELEMENT(const XMLELEMENT&) = default;
  XMLELEMENT& operator=(const XMLELEMENT&) = default;
  virtual ~XMLELEMENT() = default;

  const char* Name() const { return m_pszName; }
  int Type() const { return m_nType; }
  int Size() const { return m_nSize; }
  int Rank() const { return m_nRank; }
  int Repeat() const { return m_nRepeat; }
  XMLELEMENT* Ary() const { return m_pAry; }
  XMLATTRIBUTE* Attribute() const { return m_pAttribute; }
  const char* DtdFileName() const { return m_pszDtdFileName; }

  int GetCnt() const;
  int FindIndex(const char* pszName) const;
  XMLELEMENT& GetAt(int nIndex) const { return m_pAry[nIndex]; }
  XMLELEMENT* GetXmlElement(CStringArray& path);

  const char* m_pszName = nullptr;
  int m_nType = 0;
  int m_nSize = 0;
  int m_nRank = 0;
  int m_nRepeat = 0;
  XMLELEMENT* m_pAry = nullptr;
  XMLATTRIBUTE* m_pAttribute = nullptr;
  const char* m_pszDtdFileName = nullptr;
};

// The definitions of the delivery files.
extern XMLELEMENT constdata;
extern XMLELEMENT drawingdata;
extern XMLELEMENT meetdata;
extern XMLELEMENT plandata;
extern XMLELEMENT othrsdata;
extern XMLELEMENT indexdata;
extern XMLELEMENT photodata_new;
extern XMLELEMENT photodata_old;
extern XMLELEMENT apli_list;
