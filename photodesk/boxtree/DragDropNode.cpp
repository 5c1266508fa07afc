// The drag-and-drop and clipboard block of photos and photo boxes.
#include "DragDropNode.h"

#include <cstring>

// Builds and reads a movable global memory block made of a header and a row of photo entries. Add
// fills a block this object owns and has Realloc enlarge it when it is full, while Attach views
// memory owned by someone else once IsValidBlock accepts its header. Reads and writes go through
// the locked pointer m_pData, and m_bOwner decides whether Empty frees the memory or just unlocks
// it.
UINT g_cfDragPicture = ::RegisterClipboardFormat("HolloDB DragDrop Picture");
UINT g_cfDragCabinet = ::RegisterClipboardFormat("HolloDB DragDrop Cabinet");

CDragDropNode::CDragDropNode() : m_bOwner(0), m_hMem(nullptr), m_pData(nullptr) {}
CDragDropNode::~CDragDropNode() { Empty(); }

static SIZE_T BlockSize(int n) { return (SIZE_T)n * DDN_ENTRY_SIZE + DDN_HEADER_SIZE; }

void CDragDropNode::Alloc(int n) {
  Empty();
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BlockSize(n));
  if (!h) AfxThrowMemoryException();
  m_hMem = h;
  m_pData = (BYTE*)::GlobalLock(h);
  Header()->dwSize = (DWORD)BlockSize(n);
  Header()->dwCount = 0;
  Header()->dwCapacity = (DWORD)n;
  m_bOwner = 1;
}

void CDragDropNode::Realloc(int n) {
  // A negative n asks for growth by DDN_GROW: a capacity of 64 becomes 128, and with no block yet
  // it becomes 64.
  if (n < 0) n = (m_pData ? (int)Header()->dwCapacity : 0) + DDN_GROW;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, BlockSize(n));
  if (!h) AfxThrowMemoryException();
  BYTE* p = (BYTE*)::GlobalLock(h);
  if (m_pData) {
    SIZE_T old = Header()->dwSize;
    if (old > BlockSize(n)) old = BlockSize(n);
    memcpy(p, m_pData, old);
  }
  ((DDN_HEADER*)p)->dwCapacity = (DWORD)n;
  ((DDN_HEADER*)p)->dwSize = (DWORD)BlockSize(n);
  // The old block goes only after its bytes are copied, since Empty frees memory this object owns.
  Empty();
  m_hMem = h;
  m_pData = p;
  m_bOwner = 1;
}

void CDragDropNode::Add(DWORD dwPic) {
  if (!m_pData) Alloc(DDN_GROW);
  if (Header()->dwCount == Header()->dwCapacity) Realloc(-1);
  BYTE* e = m_pData + DDN_HEADER_SIZE + (SIZE_T)Header()->dwCount * DDN_ENTRY_SIZE;
  memcpy(e, &dwPic, 4);
  memset(e + 4, 0, 4);
  Header()->dwCount++;
}

BOOL CDragDropNode::IsValidBlock(const void* p, SIZE_T nLength) {
  if (!p || nLength < DDN_HEADER_SIZE) return FALSE;
  const DDN_HEADER* h = (const DDN_HEADER*)p;
  // The count may not exceed the capacity, and both the stated size and the
  // entries in use must lie within the memory actually handed over.
  if (h->dwCount > h->dwCapacity) return FALSE;
  if (h->dwSize > nLength || h->dwSize < DDN_HEADER_SIZE) return FALSE;
  // Dividing avoids a product of dwCount and the entry size that could wrap in 32 bits. A size of
  // 120 leaves 88 bytes, room for 2 entries, so a count of 3 fails.
  if ((h->dwSize - DDN_HEADER_SIZE) / DDN_ENTRY_SIZE < h->dwCount) return FALSE;
  return TRUE;
}

BOOL CDragDropNode::Attach(HGLOBAL hMem) {
  Empty();
  if (!hMem) return FALSE;
  BYTE* p = (BYTE*)::GlobalLock(hMem);
  if (!p || !IsValidBlock(p, ::GlobalSize(hMem))) {
    if (p) ::GlobalUnlock(hMem);
    return FALSE;
  }
  m_hMem = hMem;
  m_pData = p;
  m_bOwner = 0;
  return TRUE;
}

HGLOBAL CDragDropNode::Detach() {
  if (m_pData) ::GlobalUnlock(m_hMem);
  HGLOBAL h = m_hMem;
  m_hMem = nullptr;
  m_pData = nullptr;
  m_bOwner = 0;
  return h;
}

void CDragDropNode::Empty() {
  if (m_pData) ::GlobalUnlock(m_hMem);
  if (m_hMem && m_bOwner) ::GlobalFree(m_hMem);
  m_pData = nullptr;
  m_hMem = nullptr;
  m_bOwner = 0;
}

DWORD CDragDropNode::GetPic(int i) const {
  DWORD v = 0;
  if (m_pData && i >= 0 && i < GetCount()) memcpy(&v, m_pData + DDN_HEADER_SIZE + (SIZE_T)i * DDN_ENTRY_SIZE, 4);
  return v;
}

void CDragDropNode::GetPics(CDWordArray& pics) const {
  pics.RemoveAll();
  for (int i = 0; i < GetCount(); i++) pics.Add(GetPic(i));
}
