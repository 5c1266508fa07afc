// The non-template collections: arrays, lists and maps of strings, words,
// pointers and objects. They are the templates of afxtempl.h with the
// element types and archive formats of the class library's own classes.
#pragma once

#include <afx.h>

#include <afxtempl.h>

// Gives common instances of CArray, CList and CMap class names of their own, so that each carries
// run-time class information. Storage and algorithms stay in the templates; the classes add
// constructors, overloads for plain strings and key lookup. Those declared with DECLARE_SERIAL can
// also be created from an archive, those with DECLARE_DYNAMIC cannot. Containers of pointers hold
// only the pointers: removing an element does not delete its object.
class CByteArray : public CArray<BYTE, BYTE> {
  DECLARE_SERIAL(CByteArray)
};

class CWordArray : public CArray<WORD, WORD> {
  DECLARE_SERIAL(CWordArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
  DECLARE_SERIAL(CDWordArray)
};

class CUIntArray : public CArray<UINT, UINT> {
  DECLARE_DYNAMIC(CUIntArray)
};

// Dynamic only, since a raw address has no meaning once read back from an archive.
class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

class CObArray : public CArray<CObject*, CObject*> {
  DECLARE_SERIAL(CObArray)
};

class CStringArray : public CArray<CString, const CString&> {
  DECLARE_SERIAL(CStringArray)
 public:
  // An Add declared here hides the template's, so the CString form is repeated beside the one for
  // plain strings.
  int Add(const CString& newElement) { return CArray::Add(newElement); }
  int Add(LPCTSTR newElement) { return CArray::Add(CString(newElement)); }
  // The only SetAt visible on this class: a CString argument converts to LPCTSTR and is built
  // anew, up to its first zero character.
  void SetAt(INT_PTR nIndex, LPCTSTR newElement) { CArray::SetAt(nIndex, CString(newElement)); }
  void SetAtGrow(INT_PTR nIndex, LPCTSTR newElement) { CArray::SetAtGrow(nIndex, CString(newElement)); }
  void InsertAt(INT_PTR nIndex, LPCTSTR newElement, INT_PTR nCount = 1) { CArray::InsertAt(nIndex, CString(newElement), nCount); }
  void InsertAt(INT_PTR nStartIndex, CStringArray* pNewArray) { CArray::InsertAt(nStartIndex, pNewArray); }
};

class CPtrList : public CList<void*, void*> {
  DECLARE_DYNAMIC(CPtrList)
 public:
  // nBlockSize is how many nodes are allocated at a time, not a limit on the list. explicit keeps
  // a number from turning into a list.
  explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

class CObList : public CList<CObject*, CObject*> {
  DECLARE_SERIAL(CObList)
 public:
  explicit CObList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

class CStringList : public CList<CString, const CString&> {
  DECLARE_SERIAL(CStringList)
 public:
  explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
  POSITION AddHead(LPCTSTR newElement) { return CList::AddHead(CString(newElement)); }
  POSITION AddHead(const CString& newElement) { return CList::AddHead(newElement); }
  void AddHead(CStringList* pNewList) { CList::AddHead(pNewList); }
  POSITION AddTail(LPCTSTR newElement) { return CList::AddTail(CString(newElement)); }
  POSITION AddTail(const CString& newElement) { return CList::AddTail(newElement); }
  void AddTail(CStringList* pNewList) { CList::AddTail(pNewList); }
  // Compares by text, because the searched value becomes a CString first. The search starts after
  // startAfter, or at the head when it is NULL.
  POSITION Find(LPCTSTR searchValue, POSITION startAfter = NULL) const { return CList::Find(CString(searchValue), startAfter); }
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
  DECLARE_DYNAMIC(CMapPtrToWord)
 public:
  explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
  DECLARE_DYNAMIC(CMapPtrToPtr)
 public:
  explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
  DECLARE_SERIAL(CMapWordToOb)
 public:
  explicit CMapWordToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

// Keys are stored as CString but passed as LPCTSTR, so the map keeps its own copy and the caller's
// buffer may change afterwards.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
  DECLARE_DYNAMIC(CMapStringToPtr)
 public:
  explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
  // Finds the stored key equal to key; rKey points into the map.
  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
};

class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
  DECLARE_SERIAL(CMapStringToOb)
 public:
  explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
  // Since rKey refers to the map's own key, it must not be used once that entry is removed.
  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
};

// Values are CString as well, so both texts of a pair are copied in.
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
  DECLARE_SERIAL(CMapStringToString)
 public:
  explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
  BOOL LookupKey(LPCTSTR key, LPCTSTR& rKey) const;
};
