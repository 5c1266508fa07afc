// Collection templates: CArray, CList, CMap and the typed pointer wrappers.
#pragma once

#include <afx.h>

#include <new>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// Element helpers; specialise them for types that need other behaviour.

// Each helper comes in the class library's two historical signatures (int
// and INT_PTR counts) so that specialisations written for either are used:
// the collections call the INT_PTR form, which by default calls the int form.

template <class TYPE>
inline void AFXAPI ConstructElements(TYPE* pElements, int nCount) {
  // Builds each element in raw storage with placement new. TYPE() value-initialises, so numbers
  // and pointers start at zero instead of holding whatever the memory contained.
  for (; nCount-- > 0; pElements++) ::new ((void*)pElements) TYPE();
}
template <class TYPE>
inline void AFXAPI ConstructElements(TYPE* pElements, INT_PTR nCount) {
  ConstructElements<TYPE>(pElements, (int)nCount);
}

// The counterpart of ConstructElements: it runs destructors and leaves the memory to the caller.
// For pointer elements this does nothing to the objects pointed at, so whoever filled the
// collection still owns them.
template <class TYPE>
inline void AFXAPI DestructElements(TYPE* pElements, int nCount) {
  for (; nCount-- > 0; pElements++) pElements->~TYPE();
}
template <class TYPE>
inline void AFXAPI DestructElements(TYPE* pElements, INT_PTR nCount) {
  DestructElements<TYPE>(pElements, (int)nCount);
}

// Copies by assignment, so the destination elements must already be constructed. CArray calls
// SetSize before it for that reason.
template <class TYPE>
inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, int nCount) {
  while (nCount-- > 0) *pDest++ = *pSrc++;
}
template <class TYPE>
inline void AFXAPI CopyElements(TYPE* pDest, const TYPE* pSrc, INT_PTR nCount) {
  CopyElements<TYPE>(pDest, pSrc, (int)nCount);
}

// Elements without a serialisation of their own are archived as raw bytes,
// as the class library has always done.
template <class TYPE>
inline void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, int nCount) {
  // An empty collection may pass a null element pointer, so nothing is read or written for a count
  // of zero.
  if (nCount <= 0) return;
  // For example, 10 elements of a 4-byte type make one block of 40 bytes. The bytes are only
  // meaningful for plain data; a type that holds pointers needs its own specialisation, since an
  // address read back refers to nothing.
  UINT nBytes = (UINT)(nCount * sizeof(TYPE));
  // A short read throws instead of leaving the tail of the elements half filled, so a caller that
  // gets control back has a complete set.
  if (ar.IsStoring())
    ar.Write((const void*)pElements, nBytes);
  else if (ar.Read((void*)pElements, nBytes) != nBytes)
    AfxThrowArchiveException(CArchiveException::endOfFile);
}
template <class TYPE>
inline void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount) {
  SerializeElements<TYPE>(ar, pElements, (int)nCount);
}

// The fewest bytes one element takes in an archive, against which counts
// read from an archive are checked: the raw size of a number, a length byte
// of a string, the tag of an object, and one byte for any other type (its
// own serialisation may write less than its size).
template <class TYPE>
inline UINT AFXAPI ArchivedElementBytes() {
  // A double gives 8 and an int 4, while a CString or a structure gives 1. The result is a lower
  // bound, so a valid archive is not refused for holding small elements.
  return std::is_arithmetic<TYPE>::value ? (UINT)sizeof(TYPE) : 1u;
}
// A pointer is not an arithmetic type, so without this specialisation object pointers would be
// counted at one byte each.
template <>
inline UINT AFXAPI ArchivedElementBytes<CObject*>() {
  return 2;
}

// Strings go one by one through the archive operators because their characters lie outside the
// CString object; the raw form would store the object's internal pointer.
template <>
inline void AFXAPI SerializeElements<CString>(CArchive& ar, CString* pElements, int nCount) {
  for (; nCount-- > 0; pElements++) {
    if (ar.IsStoring())
      ar << *pElements;
    else
      ar >> *pElements;
  }
}

// Stores the objects themselves through the archive operators, not their addresses. On loading,
// each pointer is replaced by what the archive delivers, and a previous value in the slot is not
// deleted here.
template <>
inline void AFXAPI SerializeElements<CObject*>(CArchive& ar, CObject** pElements, int nCount) {
  for (; nCount-- > 0; pElements++) {
    if (ar.IsStoring())
      ar << *pElements;
    else
      ar >> *pElements;
  }
}

// The default dumps nothing; specialise it for element types that should show their contents.
template <class TYPE>
inline void AFXAPI DumpElements(CDumpContext&, const TYPE*, INT_PTR) {}

// Equality used by CList::Find and by the key search of CMap. The stored type and the argument
// type may differ, as with a CString compared with an LPCTSTR. Two plain character pointers are
// compared by address, not by text.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

// Keys that compare equal must give the same hash, otherwise CMap cannot find them again. Dropping
// four bits suits aligned pointers: 0x1230 becomes 0x123 (291), which is bucket 2 of 17. Small
// integers share hashes, as 0 to 15 all give 0.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
  // Integers, enums and pointers: the value itself, low bits dropped.
  return (UINT)(((uintptr_t)key) >> 4);
}

// Each step multiplies the hash by 33 and adds the next character: "AB" gives 65, then 65 * 33 +
// 66 = 2211. Unsigned overflow simply wraps. A null pointer hashes to 0, like an empty string, and
// case matters.
inline UINT AfxHashString(LPCTSTR key) {
  UINT nHash = 0;
  // The BYTE cast keeps characters from 0x80 upwards positive where char is signed, so they add
  // 128 to 255 and not a negative number.
  if (key != NULL)
    while (*key) nHash = (nHash << 5) + nHash + (BYTE)*key++;
  return nHash;
}
// CMap names HashKey<ARG_KEY> explicitly, so each way of passing a text key needs a specialisation
// of its own. They all hash the characters, so the same text gives the same value whichever one is
// used.
template <> inline UINT AFXAPI HashKey<LPCTSTR>(LPCTSTR key) { return AfxHashString(key); }
template <> inline UINT AFXAPI HashKey<LPTSTR>(LPTSTR key) { return AfxHashString(key); }
template <> inline UINT AFXAPI HashKey<const CString&>(const CString& key) { return AfxHashString(key); }
template <> inline UINT AFXAPI HashKey<CString>(CString key) { return AfxHashString(key); }
template <> inline UINT AFXAPI HashKey<CString&>(CString& key) { return AfxHashString(key); }

// ---------------------------------------------------------------------------
// CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  // No memory is allocated until the first growth. A grow-by of 0 leaves the step to be chosen by
  // SetSize.
  CArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
  ~CArray() override { RemoveAll(); }

  int GetSize() const { return (int)m_nSize; }
  int GetCount() const { return (int)m_nSize; }
  BOOL IsEmpty() const { return m_nSize == 0; }
  // Gives -1 for an empty array, so a loop that runs up to and including the upper bound does not
  // start.
  int GetUpperBound() const { return (int)m_nSize - 1; }

  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
  void FreeExtra();
  // The -1 keeps the current grow-by setting. The memory block is released too, not just the
  // elements.
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(INT_PTR nIndex) const { ASSERT(nIndex >= 0 && nIndex < m_nSize); return m_pData[nIndex]; }
  TYPE& GetAt(INT_PTR nIndex) { ASSERT(nIndex >= 0 && nIndex < m_nSize); return m_pData[nIndex]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { ASSERT(nIndex >= 0 && nIndex < m_nSize); m_pData[nIndex] = newElement; }
  TYPE& ElementAt(INT_PTR nIndex) { ASSERT(nIndex >= 0 && nIndex < m_nSize); return m_pData[nIndex]; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[nIndex]; }

  // Null while the array has no block. The pointer becomes invalid as soon as a call reallocates
  // or frees the storage, for instance Add, SetSize or FreeExtra.
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
  // Returns the index of the new element, which is the size before the call.
  int Add(ARG_TYPE newElement) {
    INT_PTR nIndex = m_nSize;
    SetAtGrow(nIndex, newElement);
    return (int)nIndex;
  }
  int Append(const CArray& src);
  void Copy(const CArray& src);

  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);
  void InsertAt(INT_PTR nStartIndex, CArray* pNewArray);

  void Serialize(CArchive& ar) override;

 protected:
  // Elements 0 to m_nSize - 1 are constructed; the slots from there to m_nMaxSize are raw memory.
  // Every change of size has to construct or destroy elements to keep this true.
  TYPE* m_pData;
  INT_PTR m_nSize;
  INT_PTR m_nMaxSize;
  // The number of slots to add when the block is full, or 0 to derive it from the size.
  INT_PTR m_nGrowBy;

 private:
  void Reallocate(INT_PTR nNewMax);
};

// Moves the elements into a new block of exactly nNewMax slots and leaves m_nSize unchanged.
// nNewMax must be at least m_nSize, as the loop moves every element. Pointers and references into
// the old block are invalid afterwards.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax) {
  TYPE* pNewData = static_cast<TYPE*>(::operator new(sizeof(TYPE) * (size_t)nNewMax));
  for (INT_PTR i = 0; i < m_nSize; i++) {
    ::new ((void*)(pNewData + i)) TYPE(std::move(m_pData[i]));
    // A moved-from object still has to be destroyed, because the block is released as raw memory
    // and runs no destructors.
    m_pData[i].~TYPE();
  }
  ::operator delete(m_pData);
  m_pData = pNewData;
  m_nMaxSize = nNewMax;
}

// All size changes that add elements go through here. Size 0 frees the block, a size within the
// capacity constructs or destroys just the difference, and a larger size reallocates first. A
// negative nGrowBy leaves the stored step alone, so the default argument does not reset it.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy) {
  ASSERT(nNewSize >= 0);
  if (nNewSize < 0) AfxThrowMemoryException();
  if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
  if (nNewSize == 0) {
    if (m_pData != NULL) {
      DestructElements<TYPE>(m_pData, m_nSize);
      ::operator delete(m_pData);
      m_pData = NULL;
    }
    m_nSize = m_nMaxSize = 0;
  } else if (nNewSize <= m_nMaxSize) {
    // Shrinking keeps the block and its capacity, so growing back to the old size needs no
    // allocation. FreeExtra gives the spare slots back.
    if (nNewSize > m_nSize)
      ConstructElements<TYPE>(&m_pData[m_nSize], nNewSize - m_nSize);
    else if (m_nSize > nNewSize)
      DestructElements<TYPE>(&m_pData[nNewSize], m_nSize - nNewSize);
    m_nSize = nNewSize;
  } else {
    INT_PTR nGrow = m_nGrowBy;
    if (nGrow == 0) {
      // An eighth of the size, held between 4 and 1024: 10 elements give 4, 100 give 12 and 20000
      // give 1024.
      nGrow = m_nSize / 8;
      nGrow = (nGrow < 4) ? 4 : ((nGrow > 1024) ? 1024 : nGrow);
    }
    // Takes the larger of the stepped capacity and the request. With 100 slots full and a step of
    // 12, a size of 101 allocates 112 slots, while a size of 200 allocates exactly 200.
    INT_PTR nNewMax = (nNewSize < m_nMaxSize + nGrow) ? m_nMaxSize + nGrow : nNewSize;
    Reallocate(nNewMax);
    // Reallocate has left m_nSize at the old value, so it still marks where the unconstructed
    // slots begin. It may be raised only after this.
    ConstructElements<TYPE>(&m_pData[m_nSize], nNewSize - m_nSize);
    m_nSize = nNewSize;
  }
}

// Trims the capacity to the size. An array whose elements have gone through RemoveAt can be empty
// and still hold a block, which is the case handled separately here.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize != m_nMaxSize) {
    if (m_nSize == 0) {
      ::operator delete(m_pData);
      m_pData = NULL;
      m_nMaxSize = 0;
    } else {
      Reallocate(m_nSize);
    }
  }
}

// Writing past the end grows the array to nIndex + 1. With 2 elements, setting index 5 makes the
// size 6 and leaves elements 2 to 4 default constructed.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
  ASSERT(nIndex >= 0);
  if (nIndex >= m_nSize) {
    // The new element may live inside this array: copy it before growing.
    TYPE temp(newElement);
    SetSize(nIndex + 1, -1);
    m_pData[nIndex] = std::move(temp);
  } else {
    m_pData[nIndex] = newElement;
  }
}

// Returns the index of the first appended element. The source must be another array: its size is
// read again after SetSize, which would already have changed it if both were the same.
template <class TYPE, class ARG_TYPE>
int CArray<TYPE, ARG_TYPE>::Append(const CArray& src) {
  ASSERT(this != &src);
  INT_PTR nOldSize = m_nSize;
  SetSize(m_nSize + src.m_nSize);
  CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, src.m_nSize);
  return (int)nOldSize;
}

// Makes the size equal to the source's and assigns over the elements that remain. Copying an empty
// array therefore releases this array's block.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src) {
  if (this == &src) return;
  SetSize(src.m_nSize);
  CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount) {
  ASSERT(nIndex >= 0 && nCount > 0);
  if (nCount <= 0) return;
  // The argument may refer to an element of this array, which the growth or the shift below would
  // move, so a copy is taken first.
  TYPE temp(newElement);
  if (nIndex >= m_nSize) {
    // An index beyond the end leaves default constructed elements in the gap: size 2, index 5 and
    // count 1 give size 6.
    SetSize(nIndex + nCount, -1);
  } else {
    INT_PTR nOldSize = m_nSize;
    SetSize(m_nSize + nCount, -1);
    // Shifts from the back so that no element is overwritten before it has moved. Inserting 2 at
    // index 1 of three elements moves 2 to 4, then 1 to 3, and frees places 1 and 2.
    for (INT_PTR i = nOldSize - 1; i >= nIndex; i--) m_pData[i + nCount] = std::move(m_pData[i]);
  }
  for (INT_PTR i = 0; i < nCount; i++) m_pData[nIndex + i] = temp;
}

// Closes the gap by moving the later elements down, then destroys the surplus at the end. Removing
// 2 at index 1 of five moves 3 to 1 and 4 to 2, then destroys 3 and 4. The capacity stays, even
// when no element is left.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount) {
  ASSERT(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= m_nSize);
  if (nIndex < 0 || nCount <= 0 || nIndex >= m_nSize) return;
  // Limits a count that runs past the end, so that the removal stops at the last element.
  if (nIndex + nCount > m_nSize) nCount = m_nSize - nIndex;
  for (INT_PTR i = nIndex; i + nCount < m_nSize; i++) m_pData[i] = std::move(m_pData[i + nCount]);
  DestructElements<TYPE>(&m_pData[m_nSize - nCount], nCount);
  m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray* pNewArray) {
  ASSERT(pNewArray != NULL && nStartIndex >= 0);
  if (pNewArray == NULL || pNewArray->GetSize() == 0) return;
  CArray copy;
  copy.Copy(*pNewArray);  // the source may be this array
  // One call opens the whole gap, filled with copies of the first element, so the later elements
  // shift just once. The loop then puts each element in its place.
  InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
  for (INT_PTR i = 0; i < copy.GetSize(); i++) SetAt(nStartIndex + i, copy.GetAt(i));
}

// The count goes first, then the elements. Loading replaces the contents: the array takes the
// stored size and every element is read over.
template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nSize);
  } else {
    DWORD nOldSize = ar.ReadCount();
    // The count comes from the archive, so it is checked before SetSize allocates memory for it.
    ar.CheckReadCount(nOldSize, ArchivedElementBytes<TYPE>());
    SetSize(nOldSize, -1);
  }
  SerializeElements<TYPE>(ar, m_pData, m_nSize);
}

// ---------------------------------------------------------------------------
// CList

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 protected:
  // The POSITION values handed out are addresses of these nodes. A position stays valid while
  // other elements are added or removed, and ends with its own node.
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR nBlockSize = 10) : m_pNodeHead(NULL), m_pNodeTail(NULL), m_nCount(0) {}
  ~CList() override { RemoveAll(); }

  int GetCount() const { return (int)m_nCount; }
  int GetSize() const { return (int)m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { ASSERT(m_pNodeHead != NULL); return m_pNodeHead->data; }
  const TYPE& GetHead() const { ASSERT(m_pNodeHead != NULL); return m_pNodeHead->data; }
  TYPE& GetTail() { ASSERT(m_pNodeTail != NULL); return m_pNodeTail->data; }
  const TYPE& GetTail() const { ASSERT(m_pNodeTail != NULL); return m_pNodeTail->data; }

  TYPE RemoveHead();
  TYPE RemoveTail();

  POSITION AddHead(ARG_TYPE newElement);
  POSITION AddTail(ARG_TYPE newElement);
  void AddHead(CList* pNewList);
  void AddTail(CList* pNewList);

  void RemoveAll();

  POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
  // Returns the element at the position and moves the position on, to null after the last one. The
  // position must not be null on entry. As it has already advanced, the element just returned can
  // be removed without losing the place.
  TYPE& GetNext(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pNext;
    return pNode->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* pNode = (CNode*)rPosition;
    rPosition = (POSITION)pNode->pPrev;
    return pNode->data;
  }

  TYPE& GetAt(POSITION position) { return ((CNode*)position)->data; }
  const TYPE& GetAt(POSITION position) const { return ((CNode*)position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { ((CNode*)pos)->data = newElement; }
  void RemoveAt(POSITION position);

  POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = NULL) const;
  POSITION FindIndex(INT_PTR nIndex) const;

  void Serialize(CArchive& ar) override;

 protected:
  CNode* m_pNodeHead;
  CNode* m_pNodeTail;
  INT_PTR m_nCount;

  // Sets the links of the new node and counts it. The caller still has to point the neighbours, or
  // the head and tail, at it.
  CNode* NewNode(CNode* pPrev, CNode* pNext, ARG_TYPE value) {
    CNode* p = new CNode{pNext, pPrev, TYPE(value)};
    m_nCount++;
    return p;
  }
  // Deletes and uncounts a node, but does not unlink it; the caller must have taken it out of the
  // chain before.
  void FreeNode(CNode* pNode) {
    delete pNode;
    m_nCount--;
  }
};

// The list must not be empty. The value is moved out before the node is deleted, and removing the
// last element clears the tail as well.
template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveHead() {
  ASSERT(m_pNodeHead != NULL);
  CNode* pOldNode = m_pNodeHead;
  TYPE returnValue = std::move(pOldNode->data);
  m_pNodeHead = pOldNode->pNext;
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = NULL;
  else
    m_pNodeTail = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

template <class TYPE, class ARG_TYPE>
TYPE CList<TYPE, ARG_TYPE>::RemoveTail() {
  ASSERT(m_pNodeTail != NULL);
  CNode* pOldNode = m_pNodeTail;
  TYPE returnValue = std::move(pOldNode->data);
  m_pNodeTail = pOldNode->pPrev;
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = NULL;
  else
    m_pNodeHead = NULL;
  FreeNode(pOldNode);
  return returnValue;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement) {
  CNode* pNewNode = NewNode(NULL, m_pNodeHead, newElement);
  if (m_pNodeHead != NULL)
    m_pNodeHead->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  m_pNodeHead = pNewNode;
  return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement) {
  CNode* pNewNode = NewNode(m_pNodeTail, NULL, newElement);
  if (m_pNodeTail != NULL)
    m_pNodeTail->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  m_pNodeTail = pNewNode;
  return (POSITION)pNewNode;
}

// Walks the other list from its tail, so its elements keep their order: adding [a b] before [c]
// puts in b, then a, and gives [a b c].
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddHead(CList* pNewList) {
  ASSERT(pNewList != NULL);
  POSITION pos = pNewList->GetTailPosition();
  while (pos != NULL) AddHead(pNewList->GetPrev(pos));
}

// The other list keeps its elements; they are copied. Appending [a b] to itself gives [a b a b],
// as the count taken at the start stops the walk before it reaches the new nodes.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::AddTail(CList* pNewList) {
  ASSERT(pNewList != NULL);
  INT_PTR n = pNewList->GetCount();  // stable when the list is appended to itself
  POSITION pos = pNewList->GetHeadPosition();
  while (pos != NULL && n-- > 0) AddTail(pNewList->GetNext(pos));
}

template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAll() {
  CNode* pNode = m_pNodeHead;
  while (pNode != NULL) {
    // The link has to be read before the node that holds it is deleted.
    CNode* pNext = pNode->pNext;
    delete pNode;
    pNode = pNext;
  }
  m_pNodeHead = m_pNodeTail = NULL;
  m_nCount = 0;
}

// The head and tail have no neighbour on one side, so the list's own pointers are changed there
// instead. A single element is both, and its removal leaves both pointers null.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position) {
  CNode* pOldNode = (CNode*)position;
  ASSERT(pOldNode != NULL);
  if (pOldNode == m_pNodeHead)
    m_pNodeHead = pOldNode->pNext;
  else
    pOldNode->pPrev->pNext = pOldNode->pNext;
  if (pOldNode == m_pNodeTail)
    m_pNodeTail = pOldNode->pPrev;
  else
    pOldNode->pNext->pPrev = pOldNode->pPrev;
  FreeNode(pOldNode);
}

// A null position means the front of the list, while InsertAfter takes it as the end.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement) {
  if (position == NULL) return AddHead(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode->pPrev, pOldNode, newElement);
  if (pOldNode->pPrev != NULL)
    pOldNode->pPrev->pNext = pNewNode;
  else
    m_pNodeHead = pNewNode;
  pOldNode->pPrev = pNewNode;
  return (POSITION)pNewNode;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement) {
  if (position == NULL) return AddTail(newElement);
  CNode* pOldNode = (CNode*)position;
  CNode* pNewNode = NewNode(pOldNode, pOldNode->pNext, newElement);
  if (pOldNode->pNext != NULL)
    pOldNode->pNext->pPrev = pNewNode;
  else
    m_pNodeTail = pNewNode;
  pOldNode->pNext = pNewNode;
  return (POSITION)pNewNode;
}

// A linear search that begins after startAfter, or at the head when it is null. Passing the last
// result back in therefore finds the next match.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const {
  CNode* pNode = (CNode*)startAfter;
  pNode = (pNode == NULL) ? m_pNodeHead : pNode->pNext;
  for (; pNode != NULL; pNode = pNode->pNext)
    if (CompareElements<TYPE>(&pNode->data, &searchValue)) return (POSITION)pNode;
  return NULL;
}

// Walks nIndex links from the head, so the cost grows with the index. An index out of range gives
// null.
template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const {
  if (nIndex >= m_nCount || nIndex < 0) return NULL;
  CNode* pNode = m_pNodeHead;
  while (nIndex--) pNode = pNode->pNext;
  return (POSITION)pNode;
}

// Elements are archived one at a time because the nodes are separate allocations. Loading appends
// to whatever the list already holds; it does not clear it first.
template <class TYPE, class ARG_TYPE>
void CList<TYPE, ARG_TYPE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nCount);
    for (CNode* pNode = m_pNodeHead; pNode != NULL; pNode = pNode->pNext)
      SerializeElements<TYPE>(ar, &pNode->data, (INT_PTR)1);
  } else {
    DWORD nNewCount = ar.ReadCount();
    ar.CheckReadCount(nNewCount, ArchivedElementBytes<TYPE>());
    while (nNewCount--) {
      // Value-initialised, so a number or pointer is not left undefined before it is read.
      TYPE newData{};
      SerializeElements<TYPE>(ar, &newData, (INT_PTR)1);
      AddTail(newData);
    }
  }
}

// ---------------------------------------------------------------------------
// CMap: a hash table; iteration order is that of the buckets.

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 protected:
  // One entry in a bucket's chain. The full hash is kept with it, so Rehash and GetNextAssoc can
  // find its bucket without hashing the key again.
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

 public:
  struct CPair {
    const KEY key;
    VALUE value;
  };

  typedef KEY BASE_KEY;
  typedef ARG_KEY BASE_ARG_KEY;
  typedef VALUE BASE_VALUE;
  typedef ARG_VALUE BASE_ARG_VALUE;

  // The bucket table is not allocated here; the first insertion through operator[] creates it with
  // the size set.
  explicit CMap(INT_PTR nBlockSize = 10) : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0) {}
  ~CMap() override { RemoveAll(); }

  int GetCount() const { return (int)m_nCount; }
  int GetSize() const { return (int)m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // Does not insert anything. When the key is missing, rValue keeps what it held before.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    UINT nHash;
    CAssoc* pAssoc = GetAssocAt(key, nHash);
    if (pAssoc == NULL) return FALSE;
    rValue = pAssoc->value;
    return TRUE;
  }

  VALUE& operator[](ARG_KEY key);
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key);
  void RemoveAll();

  // A marker for "before the first entry" instead of an address, so finding the first used bucket
  // is left to GetNextAssoc. An empty map gives null, which ends an iteration loop before it
  // starts.
  POSITION GetStartPosition() const { return (m_nCount == 0) ? NULL : BEFORE_START_POSITION; }
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

  UINT GetHashTableSize() const { return m_nHashTableSize; }
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

  void Serialize(CArchive& ar) override;

 protected:
  CAssoc** m_pHashTable;
  UINT m_nHashTableSize;
  INT_PTR m_nCount;

  CAssoc* GetAssocAt(ARG_KEY key, UINT& nHash) const {
    // The hash is set even when there is no table yet, because operator[] uses it to create the
    // missing entry.
    nHash = HashKey<ARG_KEY>(key);
    if (m_pHashTable == NULL) return NULL;
    // The stored hashes are compared first, so keys that merely share a bucket are usually told
    // apart without a full comparison.
    for (CAssoc* pAssoc = m_pHashTable[nHash % m_nHashTableSize]; pAssoc != NULL; pAssoc = pAssoc->pNext)
      if (pAssoc->nHashValue == nHash && CompareElements(&pAssoc->key, &key)) return pAssoc;
    return NULL;
  }
  void Rehash(UINT nNewSize);
};

// Sets the number of buckets, normally before the map is filled. Without bAllocNow only the size
// is recorded, and the table is created by the first insertion.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
  ASSERT(m_nCount == 0 && nHashSize > 0);
  if (nHashSize == 0) nHashSize = 17;
  if (m_nCount != 0) {
    Rehash(nHashSize);
    return;
  }
  delete[] m_pHashTable;
  m_pHashTable = NULL;
  if (bAllocNow) m_pHashTable = new CAssoc*[nHashSize]();
  m_nHashTableSize = nHashSize;
}

// Relinks the existing entries into a new table without copying them, so references to values stay
// valid. The order of iteration can change. Hash 291, for example, goes from bucket 2 of 17 to
// bucket 11 of 35.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Rehash(UINT nNewSize) {
  CAssoc** pNew = new CAssoc*[nNewSize]();
  if (m_pHashTable != NULL) {
    for (UINT i = 0; i < m_nHashTableSize; i++) {
      CAssoc* pAssoc = m_pHashTable[i];
      while (pAssoc != NULL) {
        // The link is about to be overwritten for the new chain, so the rest of the old chain is
        // remembered first.
        CAssoc* pNext = pAssoc->pNext;
        UINT nBucket = pAssoc->nHashValue % nNewSize;
        pAssoc->pNext = pNew[nBucket];
        pNew[nBucket] = pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] m_pHashTable;
  }
  m_pHashTable = pNew;
  m_nHashTableSize = nNewSize;
}

// Inserts a default value when the key is missing, so even a mere read through this operator can
// enlarge the map. Use Lookup to test for a key.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key) {
  UINT nHash;
  CAssoc* pAssoc = GetAssocAt(key, nHash);
  if (pAssoc != NULL) return pAssoc->value;
  // The table grows when there are two entries per bucket: with 17 buckets the 35th key raises it
  // to 35, and with 35 the 71st key raises it to 71.
  if (m_pHashTable == NULL)
    InitHashTable(m_nHashTableSize);
  else if ((UINT)m_nCount >= m_nHashTableSize * 2)
    Rehash(m_nHashTableSize * 2 + 1);  // keep chains short for large tables
  pAssoc = new CAssoc{NULL, nHash, KEY(key), VALUE()};
  // Computed after a possible Rehash, since the bucket depends on the current table size.
  UINT nBucket = nHash % m_nHashTableSize;
  pAssoc->pNext = m_pHashTable[nBucket];
  m_pHashTable[nBucket] = pAssoc;
  m_nCount++;
  return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key) {
  if (m_pHashTable == NULL) return FALSE;
  UINT nHash = HashKey<ARG_KEY>(key);
  // Points at the link that leads to the current entry, be it the bucket itself or the previous
  // entry's pNext, so unlinking needs no special case for the first one.
  CAssoc** ppAssocPrev = &m_pHashTable[nHash % m_nHashTableSize];
  for (CAssoc* pAssoc = *ppAssocPrev; pAssoc != NULL; pAssoc = pAssoc->pNext) {
    if (pAssoc->nHashValue == nHash && CompareElements(&pAssoc->key, &key)) {
      *ppAssocPrev = pAssoc->pNext;
      delete pAssoc;
      m_nCount--;
      return TRUE;
    }
    ppAssocPrev = &pAssoc->pNext;
  }
  return FALSE;
}

// Deletes the entries and the table but keeps m_nHashTableSize, so the next insertion allocates a
// table of the same size again.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll() {
  if (m_pHashTable != NULL) {
    for (UINT i = 0; i < m_nHashTableSize; i++) {
      CAssoc* pAssoc = m_pHashTable[i];
      while (pAssoc != NULL) {
        CAssoc* pNext = pAssoc->pNext;
        delete pAssoc;
        pAssoc = pNext;
      }
    }
    delete[] m_pHashTable;
    m_pHashTable = NULL;
  }
  m_nCount = 0;
}

// Returns the entry at the position and advances to the next one, or to null at the end. The entry
// just returned may be removed during a loop, but removing the one the position now names would
// leave it dangling, and an insertion may rehash the table.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
  ASSERT(m_pHashTable != NULL);
  CAssoc* pAssocRet = (CAssoc*)rNextPosition;
  if (pAssocRet == (CAssoc*)BEFORE_START_POSITION) {
    pAssocRet = NULL;
    for (UINT nBucket = 0; m_pHashTable != NULL && nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocRet = m_pHashTable[nBucket]) != NULL) break;
    if (pAssocRet == NULL) {
      rNextPosition = NULL;
      return;
    }
  }
  CAssoc* pAssocNext = pAssocRet->pNext;
  if (pAssocNext == NULL) {
    // At the end of a chain the search goes on in the following buckets. An entry with hash 291
    // lies in bucket 2 of 17, so it starts at bucket 3.
    for (UINT nBucket = (pAssocRet->nHashValue % m_nHashTableSize) + 1; nBucket < m_nHashTableSize; nBucket++)
      if ((pAssocNext = m_pHashTable[nBucket]) != NULL) break;
  }
  rNextPosition = (POSITION)pAssocNext;
  rKey = pAssocRet->key;
  rValue = pAssocRet->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteCount((DWORD)m_nCount);
    // An empty map may have no table at all, although its size is already set, so the loop must
    // not run.
    if (m_nCount == 0) return;
    for (UINT nHash = 0; nHash < m_nHashTableSize; nHash++)
      for (CAssoc* pAssoc = m_pHashTable[nHash]; pAssoc != NULL; pAssoc = pAssoc->pNext) {
        SerializeElements<KEY>(ar, &pAssoc->key, (INT_PTR)1);
        SerializeElements<VALUE>(ar, &pAssoc->value, (INT_PTR)1);
      }
  } else {
    DWORD nNewCount = ar.ReadCount();
    // A pair takes at least the minimum of its key plus that of its value: a CString key with a
    // 4-byte int value counts as 1 + 4 = 5 bytes.
    ar.CheckReadCount(nNewCount, ArchivedElementBytes<KEY>() + ArchivedElementBytes<VALUE>());
    while (nNewCount--) {
      KEY newKey{};
      VALUE newValue{};
      SerializeElements<KEY>(ar, &newKey, (INT_PTR)1);
      SerializeElements<VALUE>(ar, &newValue, (INT_PTR)1);
      // Loading goes through SetAt, so it merges into the existing contents: a key already present
      // gets the new value and other entries stay.
      SetAt(newKey, newValue);
    }
  }
}

// ---------------------------------------------------------------------------
// Typed pointer wrappers over the pointer collections of afxcoll.h.

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  // Converts the stored pointer by value. Here and in the list and map wrappers, the storage and
  // its rules are those of the base class, and the type is added by casts alone without a check at
  // run time.
  TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  // Reinterprets the slot itself, so that the caller can assign to it. No pointer adjustment takes
  // place, so TYPE must have the same representation as the base's element pointer.
  TYPE& ElementAt(INT_PTR nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  int Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  int Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
  void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) { BASE_CLASS::InsertAt(nIndex, newElement, nCount); }
  void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
  TYPE operator[](INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
  TYPE* GetData() { return (TYPE*)BASE_CLASS::GetData(); }
  const TYPE* GetData() const { return (const TYPE*)BASE_CLASS::GetData(); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  TYPE& GetHead() { return (TYPE&)BASE_CLASS::GetHead(); }
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE& GetTail() { return (TYPE&)BASE_CLASS::GetTail(); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
  POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
  void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
  void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
  // As in the base list, the position advances before the element is returned. This form gives the
  // slot itself, the const form a converted copy of the pointer.
  TYPE& GetNext(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetNext(rPosition); }
  TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
  TYPE& GetPrev(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetPrev(rPosition); }
  TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
  TYPE& GetAt(POSITION position) { return (TYPE&)BASE_CLASS::GetAt(position); }
  TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
  POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
  POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
  POSITION Find(TYPE searchValue, POSITION startAfter = NULL) const { return BASE_CLASS::Find(searchValue, startAfter); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

  BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& rValue) const {
    // The base class needs a variable of its own value type to fill; the result is converted
    // afterwards, and rValue stays untouched when the key is missing.
    typename BASE_CLASS::BASE_VALUE v;
    if (!BASE_CLASS::Lookup(key, v)) return FALSE;
    rValue = (VALUE)v;
    return TRUE;
  }
  // Inserts a missing key as the base map does, with a null pointer as its value.
  VALUE& operator[](typename BASE_CLASS::BASE_ARG_KEY key) { return (VALUE&)BASE_CLASS::operator[](key); }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    // The base fills variables of its own key and value types, which are then converted to the
    // typed ones.
    typename BASE_CLASS::BASE_KEY k;
    typename BASE_CLASS::BASE_VALUE v;
    BASE_CLASS::GetNextAssoc(rPosition, k, v);
    rKey = (KEY)k;
    rValue = (VALUE)v;
  }
};

#include <afxcoll.h>
