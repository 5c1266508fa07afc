// The drag-and-drop and clipboard block of photos and photo boxes.
#include "PhotoDragBlock.h"

#include <afxdb.h>
#include <afxole.h>

#include <DBSystem.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

extern CDBSystem* g_pDBSystem;

// The three formats are registered when the program loads, and registering the same name in
// another process yields the same number, so the blocks can pass between running copies.
UINT g_cfDragPicture = ::RegisterClipboardFormat("HolloDB DragDrop Picture");
UINT g_cfDragCabinet = ::RegisterClipboardFormat("HolloDB DragDrop Cabinet");
UINT g_cfDragOrigin = ::RegisterClipboardFormat("HolloDB DragDrop Origin");

namespace {

// The connection's place: its "key=value" parts without the credentials,
// keys in capitals, in order.
std::string PlaceOfConnect(const CString& connect) {
  // Parts without an equals sign are dropped and credential keys are matched after capitalising,
  // so "DSN=a;uid=b;Database=c" gives "DATABASE=c;DSN=a;". The values keep their case.
  std::vector<std::string> parts;
  std::string all = (LPCTSTR)connect;
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(at, end - at);
    size_t eq = part.find('=');
    if (eq != std::string::npos) {
      std::string key = part.substr(0, eq);
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return (char)std::toupper(c); });
      if (key != "UID" && key != "PWD" && key != "USER" && key != "USERNAME" && key != "PASSWORD")
        parts.push_back(key + "=" + part.substr(eq + 1));
    }
    at = end + 1;
  }
  // Sorting makes the digest independent of the order in which the parts stand in the connect
  // string.
  std::sort(parts.begin(), parts.end());
  std::string place;
  for (const std::string& p : parts) place += p + ";";
  return place;
}

}  // namespace

CString DragOriginOfDatabase() {
  CDatabase* db = g_pDBSystem && g_pDBSystem->m_pDatabase ? g_pDBSystem->m_pDatabase : CDBSystem::m_pdb;
  // An empty origin means the database cannot be told; nothing is then offered with a drag or put
  // on the clipboard.
  if (!db || !db->IsOpen()) return CString();
  std::string place = PlaceOfConnect(db->GetConnect());
  if (place.empty()) return CString();
  // Two 64-bit FNV-1a digests of the place, with different offsets.
  unsigned long long a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
  for (unsigned char c : place) {
    a = (a ^ c) * 0x100000001b3ull;
    b = (b ^ c) * 0x100000001b3ull;
  }
  CString digest;
  digest.Format("%016llx%016llx", a, b);
  return digest;
}

void OfferDragOrigin(COleDataSource& source) { OfferDragOrigin(source, DragOriginOfDatabase()); }


namespace {
HGLOBAL OriginBlock(const CString& origin) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)origin.GetLength() + 1);
  if (!h) return nullptr;
  std::memcpy(::GlobalLock(h), (LPCTSTR)origin, (size_t)origin.GetLength());
  ::GlobalUnlock(h);
  return h;
}
CString OriginOfBlock(HGLOBAL h) {
  CString origin;
  if (const char* p = h ? (const char*)::GlobalLock(h) : nullptr) {
    // The length is bounded by the size of the block, so a block without a terminator is not read
    // past its end.
    origin = CString(p, (int)strnlen(p, ::GlobalSize(h)));
    ::GlobalUnlock(h);
  }
  return origin;
}
}  // namespace

void PutClipboardOrigin() {
  CString origin = DragOriginOfDatabase();
  if (origin.IsEmpty()) return;
  // After a successful SetClipboardData the system owns the handle; only a failed call leaves it
  // to be freed here.
  if (HGLOBAL h = OriginBlock(origin))
    if (!::SetClipboardData(g_cfDragOrigin & 0xFFFF, h)) ::GlobalFree(h);
}

BOOL IsForeignClipboardOrigin() {
  HANDLE h = ::GetClipboardData(g_cfDragOrigin & 0xFFFF);
  return h && OriginOfBlock((HGLOBAL)h) != DragOriginOfDatabase();
}

HANDLE ClipboardPhotoBlock(CWnd* owner, bool* refused) {
  *refused = false;
  if (!IsForeignClipboardOrigin()) return ::GetClipboardData(g_cfDragPicture & 0xFFFF);
  // With files present the clipboard stays open and *refused stays false, so the caller can take
  // the files instead. Otherwise it is closed before the message box, because an open clipboard
  // would shut other programs out while the box waits.
  if (!::IsClipboardFormatAvailable(CF_HDROP)) {
    ::CloseClipboard();
    owner->MessageBox("異なる工事同士での写真データのペーストはできません。", nullptr, MB_OK);
    *refused = true;
  }
  return nullptr;
}

BOOL IsForeignDragOrigin(COleDataObject* data) {
  if (!data || !data->IsDataAvailable((CLIPFORMAT)g_cfDragOrigin)) return FALSE;
  // GetGlobalData gives the caller a handle to free, whereas the one IsForeignClipboardOrigin
  // reads stays the clipboard's.
  HGLOBAL h = data->GetGlobalData((CLIPFORMAT)g_cfDragOrigin);
  if (!h) return FALSE;
  CString theirs = OriginOfBlock(h);
  ::GlobalFree(h);
  return theirs != DragOriginOfDatabase();
}

void OfferDragOrigin(COleDataSource& source, const CString& origin) {
  if (origin.IsEmpty()) return;
  if (HGLOBAL h = OriginBlock(origin)) source.CacheGlobalData((CLIPFORMAT)g_cfDragOrigin, h);
}

CPhotoDragBlock::CPhotoDragBlock() : m_bOwner(0), m_hMem(nullptr), m_pData(nullptr) {}
CPhotoDragBlock::~CPhotoDragBlock() { Empty(); }

// For 64 entries this is 64 * 44 + 32 = 2848 bytes.
static SIZE_T BlockSize(int n) { return (SIZE_T)n * DDN_ENTRY_SIZE + DDN_HEADER_SIZE; }

void CPhotoDragBlock::Alloc(int n) {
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

void CPhotoDragBlock::Realloc(int n) {
  // A negative n means grow by DDN_GROW: a full block of 64 entries gets room for 128, which is
  // 5664 bytes.
  if (n < 0) n = (m_pData ? (int)Header()->dwCapacity : 0) + DDN_GROW;
  // The new block is allocated before the old one is let go, so a failed allocation throws with
  // the old contents intact.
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
  Empty();
  m_hMem = h;
  m_pData = p;
  m_bOwner = 1;
}

void CPhotoDragBlock::Add(DWORD dwPic) {
  if (!m_pData) Alloc(DDN_GROW);
  if (Header()->dwCount == Header()->dwCapacity) Realloc(-1);
  // Computed only after a possible Realloc, which replaces m_pData. Entry 2 starts at byte 32 + 2
  // * 44 = 120.
  BYTE* e = m_pData + DDN_HEADER_SIZE + (SIZE_T)Header()->dwCount * DDN_ENTRY_SIZE;
  memcpy(e, &dwPic, 4);
  memset(e + 4, 0, 4);
  Header()->dwCount++;
}

BOOL CPhotoDragBlock::IsValidBlock(const void* p, SIZE_T nLength) {
  if (!p || nLength < DDN_HEADER_SIZE) return FALSE;
  const DDN_HEADER* h = (const DDN_HEADER*)p;
  // The count may not exceed the capacity, and both the stated size and the
  // entries in use must lie within the memory actually handed over.
  if (h->dwCount > h->dwCapacity) return FALSE;
  // A size below the header is turned away here, or the unsigned subtraction in the next test
  // would wrap. Dividing there avoids the overflow a huge count could cause in a product: size 120
  // holds (120 - 32) / 44 = 2 entries.
  if (h->dwSize > nLength || h->dwSize < DDN_HEADER_SIZE) return FALSE;
  if ((h->dwSize - DDN_HEADER_SIZE) / DDN_ENTRY_SIZE < h->dwCount) return FALSE;
  return TRUE;
}

BOOL CPhotoDragBlock::Attach(HGLOBAL hMem) {
  Empty();
  if (!hMem) return FALSE;
  BYTE* p = (BYTE*)::GlobalLock(hMem);
  if (!p || !IsValidBlock(p, ::GlobalSize(hMem))) {
    if (p) ::GlobalUnlock(hMem);
    return FALSE;
  }
  // The lock taken above is kept while the block is viewed, and Empty or Detach releases it. With
  // m_bOwner at 0, Empty does not free the memory.
  m_hMem = hMem;
  m_pData = p;
  m_bOwner = 0;
  return TRUE;
}

HGLOBAL CPhotoDragBlock::Detach() {
  if (m_pData) ::GlobalUnlock(m_hMem);
  HGLOBAL h = m_hMem;
  // Clearing the fields keeps the destructor from freeing the handle, which is now the caller's to
  // release.
  m_hMem = nullptr;
  m_pData = nullptr;
  m_bOwner = 0;
  return h;
}

void CPhotoDragBlock::Empty() {
  if (m_pData) ::GlobalUnlock(m_hMem);
  if (m_hMem && m_bOwner) ::GlobalFree(m_hMem);
  m_pData = nullptr;
  m_hMem = nullptr;
  m_bOwner = 0;
}

DWORD CPhotoDragBlock::GetPic(int i) const {
  DWORD v = 0;
  if (m_pData && i >= 0 && i < GetCount()) memcpy(&v, m_pData + DDN_HEADER_SIZE + (SIZE_T)i * DDN_ENTRY_SIZE, 4);
  return v;
}

void CPhotoDragBlock::GetPics(CDWordArray& pics) const {
  pics.RemoveAll();
  for (int i = 0; i < GetCount(); i++) pics.Add(GetPic(i));
}
