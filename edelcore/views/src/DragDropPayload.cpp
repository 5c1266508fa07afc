/*
 * Builds and reads drag-and-drop payloads held in one movable global memory block: a header
 * followed by fixed-size entries. The Add methods get a slot from NextSlot, fill it and then raise
 * the count; Detach hands the block over, and Attach checks a received one before its entries are
 * read. The sender travels as a window id plus a process id, resolved through a mutex-guarded
 * table. Helpers read file drops, report paths that did not fit and choose the drag cursor.
 */
#include "DragDropPayload.h"

#include <edelres/EdelResId.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "DocUtil.h"

// ---- Window ids ----

namespace {
std::mutex g_idLock;
std::map<DWORD, CWnd*> g_windows;
DWORD g_nNextWindow = 0;
}  // namespace

DWORD DragWindowId(CWnd* pWnd) {
  if (!pWnd) return 0;
  std::lock_guard<std::mutex> lock(g_idLock);
  // A window already listed keeps its id, so repeated calls return the same number.
  for (const auto& it : g_windows)
    if (it.second == pWnd) return it.first;
  // Id 0 means no window, so the counter skips it on wrapping: 0xFFFFFFFF goes to 0, then to 1.
  if (++g_nNextWindow == 0) ++g_nNextWindow;
  g_windows[g_nNextWindow] = pWnd;
  return g_nNextWindow;
}

CWnd* DragWindowFromId(DWORD dwId) {
  std::lock_guard<std::mutex> lock(g_idLock);
  auto it = g_windows.find(dwId);
  return it == g_windows.end() ? nullptr : it->second;
}

// Once forgotten, a window's old id resolves to null instead of a stale pointer.
void DragWindowForget(CWnd* pWnd) {
  std::lock_guard<std::mutex> lock(g_idLock);
  for (auto it = g_windows.begin(); it != g_windows.end();) {
    if (it->second == pWnd) it = g_windows.erase(it);
    else ++it;
  }
}

DWORD CDragItemIds::Add(void* p) {
  // Unlike DragWindowId, this does not look for duplicates: adding one pointer twice yields two
  // ids.
  if (++m_nNext == 0) ++m_nNext;
  m_map[m_nNext] = p;
  return m_nNext;
}

void* CDragItemIds::Find(DWORD dwId) const {
  auto it = m_map.find(dwId);
  return it == m_map.end() ? nullptr : it->second;
}

// ---- Blocks ----

CDragDropBlock::~CDragDropBlock() { Empty(); }

void CDragDropBlock::Alloc(int n) {
  // The old contents go first, so if the allocation throws, the block is left empty.
  Empty();
  if (n < 0) n = 0;
  SIZE_T nSize = sizeof(DRAGDROP_HEADER) + (SIZE_T)n * m_nEntry;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize);
  BYTE* p = h ? static_cast<BYTE*>(::GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) ::GlobalFree(h);
    AfxThrowMemoryException();
  }
  m_hMem = h;
  m_pData = p;
  m_bOwns = 1;
  Header()->dwSize = (DWORD)nSize;
  Header()->dwCapacity = (DWORD)n;
  Header()->dwCount = 0;
}

void CDragDropBlock::Realloc(int n) {
  if (!m_pData) {
    Alloc(n < 0 ? 64 : n);
    return;
  }
  // A negative n means grow by 64 entries, so a capacity of 64 becomes 128. An explicit n is
  // raised to the current count, so no used entry is cut off.
  if (n < 0) n = GetCapacity() + 64;
  if (n < GetSize()) n = GetSize();
  SIZE_T nSize = sizeof(DRAGDROP_HEADER) + (SIZE_T)n * m_nEntry;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize);
  BYTE* p = h ? static_cast<BYTE*>(::GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) ::GlobalFree(h);
    AfxThrowMemoryException();
  }
  SIZE_T nOld = Header()->dwSize;
  // The copy includes the header, which carries over the count and sender; size and capacity are
  // rewritten below. The old block is released only now, so a failed allocation leaves it intact.
  memcpy(p, m_pData, nOld < nSize ? nOld : nSize);
  Empty();
  m_hMem = h;
  m_pData = p;
  m_bOwns = 1;
  Header()->dwSize = (DWORD)nSize;
  Header()->dwCapacity = (DWORD)n;
}

// May move the block, so take references to entries only after this call. The count stays
// unchanged until the caller has filled the slot.
int CDragDropBlock::NextSlot() {
  if (!m_pData) Alloc(64);
  if (GetSize() >= GetCapacity()) Realloc(-1);
  return GetSize();
}

void CDragDropBlock::DeleleAt(int i) {
  int n = GetSize();
  if (i < 0 || i >= n) return;
  // With 5 entries and i = 1, three entries move down and slot 4 is cleared.
  memmove(Entry(i), Entry(i + 1), (size_t)(n - i - 1) * m_nEntry);
  memset(Entry(n - 1), 0, m_nEntry);
  Header()->dwCount = (DWORD)(n - 1);
}

BOOL CDragDropBlock::Attach(void* hMem) {
  Empty();
  if (!hMem) return FALSE;
  HGLOBAL h = static_cast<HGLOBAL>(hMem);
  SIZE_T nReal = ::GlobalSize(h);
  BYTE* p = static_cast<BYTE*>(::GlobalLock(h));
  if (!p) return FALSE;
  const auto* hdr = reinterpret_cast<const DRAGDROP_HEADER*>(p);
  // The stated size must fit the real allocation and equal header plus capacity times entry size.
  // The 64-bit product keeps a huge capacity from wrapping round to a matching size.
  bool ok = nReal >= sizeof(DRAGDROP_HEADER) && hdr->dwSize <= nReal &&
            (hdr->dwSize - sizeof(DRAGDROP_HEADER)) / m_nEntry >= hdr->dwCapacity &&
            (uint64_t)hdr->dwCapacity * m_nEntry + sizeof(DRAGDROP_HEADER) == hdr->dwSize &&
            hdr->dwCount <= hdr->dwCapacity;
  if (!ok) {
    ::GlobalUnlock(h);
    return FALSE;
  }
  m_hMem = h;
  m_pData = p;
  // The handle stays the caller's: Empty will unlock it but not free it.
  m_bOwns = 0;
  return TRUE;
}

// The caller receives the handle unlocked and becomes responsible for it, as the destructor no
// longer sees it.
void* CDragDropBlock::Detach() {
  HGLOBAL h = m_hMem;
  if (h && m_pData) ::GlobalUnlock(h);
  m_hMem = nullptr;
  m_pData = nullptr;
  m_bOwns = 0;
  return h;
}

void CDragDropBlock::Empty() {
  if (m_hMem) {
    if (m_pData) ::GlobalUnlock(m_hMem);
    if (m_bOwns) ::GlobalFree(m_hMem);
  }
  m_hMem = nullptr;
  m_pData = nullptr;
  m_bOwns = 0;
}

void CDragDropBlock::SetSender(CWnd* pWnd) {
  if (!m_pData) Alloc(64);
  Header()->dwView = DragWindowId(pWnd);
  Header()->dwProcess = ::GetCurrentProcessId();
}

BOOL CDragDropBlock::IsFromWindow(CWnd* pWnd) const {
  // Without the null test, a null pWnd would match a payload whose sender cannot be resolved.
  return pWnd && GetSenderWnd() == pWnd;
}

CWnd* CDragDropBlock::GetSenderWnd() const {
  // Window ids mean something only in the process that issued them, so a payload from another
  // process has no sender window here.
  if (!m_pData || Header()->dwProcess != ::GetCurrentProcessId()) return nullptr;
  return DragWindowFromId(Header()->dwView);
}

int CDragDropNode::Add(long lData) {
  int i = NextSlot();
  DRAGNODE& e = (*this)[i];
  e.dwData = (DWORD)lData;
  e.szText[0] = 0;
  Header()->dwCount = (DWORD)(i + 1);
  return i;
}

int CDragDropNoRegFile::Add(CString strPath) {
  // An overlong path is refused with -1 rather than cut short, since a truncated path would name a
  // different file.
  if (strPath.GetLength() > DRAG_NOREG_PATH_MAX) return -1;
  int i = NextSlot();
  DRAG_NOREG_FILE& e = (*this)[i];
  e.dwReserved = 0;
  memset(e.szPath, 0, sizeof(e.szPath));
  memcpy(e.szPath, (LPCTSTR)strPath, (size_t)strPath.GetLength());
  Header()->dwCount = (DWORD)(i + 1);
  return i;
}

int CDragDropNoRegFile::AddPaths(const CStringArray& paths, CStringArray* pLeftOut) {
  int nAdded = 0;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    if (Add(paths[i]) >= 0) ++nAdded;
    else if (pLeftOut) pLeftOut->Add(paths[i]);
  }
  return nAdded;
}

CString CDragDropNoRegFile::GetPath(int i) {
  if (i < 0 || i >= GetSize()) return CString();
  const DRAG_NOREG_FILE& e = (*this)[i];
  // The bounded length stops at the end of the field even if an attached block holds no terminator
  // there.
  return CString(e.szPath, (int)strnlen(e.szPath, sizeof(e.szPath)));
}

void ShowPathsLeftOut(CWnd* pOwner, const CStringArray& leftOut) {
  if (leftOut.IsEmpty()) return;
  CString strText = "次のファイルはパスが長すぎるため移動できません。";
  for (INT_PTR i = 0; i < leftOut.GetSize(); ++i) strText += "\n" + leftOut[i];
  if (pOwner && pOwner->GetSafeHwnd()) pOwner->MessageBox(strText, nullptr, MB_OK | MB_ICONEXCLAMATION);
  else AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

int ReadDropFilePaths(HGLOBAL hDrop, CStringArray& paths) {
  paths.RemoveAll();
  if (!hDrop) return 0;
  HDROP h = reinterpret_cast<HDROP>(hDrop);
  // Index 0xFFFFFFFF asks for the number of files; a null buffer below asks for a length without
  // the terminator, hence len + 1.
  UINT n = ::DragQueryFile(h, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    UINT len = ::DragQueryFile(h, i, nullptr, 0);
    if (!len) continue;
    std::vector<char> buf(len + 1, 0);
    ::DragQueryFile(h, i, buf.data(), len + 1);
    CString strPath(buf.data());
    // Folders and names that no longer exist are not files to take in.
    if (::GetFileAttributes(strPath) == INVALID_FILE_ATTRIBUTES || IsFolder(strPath)) continue;
    paths.Add(strPath);
  }
  return (int)paths.GetSize();
}

// ---- Drop source ----

CNxDlvDropSrc::CNxDlvDropSrc() {
  LPCTSTR pszMove = MAKEINTRESOURCE(IDC_EDEL_DRAGMOVE), pszCopy = MAKEINTRESOURCE(IDC_EDEL_DRAGCOPY);
  m_hMove = ::LoadCursor(AfxFindResourceHandle(pszMove, RT_CURSOR), pszMove);
  m_hCopy = ::LoadCursor(AfxFindResourceHandle(pszCopy, RT_CURSOR), pszCopy);
}

SCODE CNxDlvDropSrc::GiveFeedback(DROPEFFECT dropEffect) {
  HCURSOR hCursor = nullptr;
  if (dropEffect == DROPEFFECT_COPY) hCursor = m_hCopy;
  else if (dropEffect == DROPEFFECT_MOVE || dropEffect == DROPEFFECT_LINK) hCursor = m_hMove;
  // An effect without its own cursor, or a cursor that failed to load, falls back to the MFC
  // default.
  if (!hCursor) return COleDropSource::GiveFeedback(dropEffect);
  ::SetCursor(hCursor);
  // S_OK tells OLE to keep the cursor just set instead of showing its standard one.
  return S_OK;
}
