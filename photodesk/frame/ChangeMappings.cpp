/*
 * Passes change notices between the main windows of running program instances through named shared
 * memory. A window creates its own block once, and publishing copies each part of a notice into it
 * and sends a message carrying the window handle to all top-level windows of the same class. A
 * receiver checks that handle, opens the sender's block by the name derived from it and reads the
 * notice. Opened blocks are kept by owner, so later notices reuse the view.
 */
#include "ChangeMappings.h"

#include "ChangeNotice.h"
#include "MessageDlg.h"

#include <afxdesk.h>
#include <afxwin.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kChangeNoticeMessage = 1025;

CString ClassNameOf(HWND h) {
  char name[257] = {0};
  ::GetClassName(h, name, 256);
  return name;
}

struct BroadcastCall {
  const char* className;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

BOOL CALLBACK SendToFrame(HWND h, LPARAM data) {
  const auto* call = reinterpret_cast<const BroadcastCall*>(data);
  if (ClassNameOf(h) == call->className) ::SendMessage(h, call->message, call->wParam, call->lParam);
  // TRUE keeps the enumeration going to the next window.
  return TRUE;
}

}  // namespace

CChangeMappings::~CChangeMappings() { CloseAll(); }

CString CChangeMappings::MappingName(ULONG_PTR ownerHandle) {
  CString name;
  // Sender and receiver must build the same name from the handle: 0xA04F2 gives
  // "QvDBMain000a04f2.tmp".
  name.Format("QvDBMain%08x.tmp", (unsigned)(ownerHandle & 0xFFFFFFFFu));
  return name;
}

int CChangeMappings::Find(ULONG_PTR owner) const {
  for (size_t i = 0; i < m_maps.size(); i++)
    if (m_maps[i].owner == owner) return (int)i;
  return -1;
}

BOOL CChangeMappings::CreateOwn(HWND own) {
  ULONG_PTR key = (ULONG_PTR)own;
  if (Find(key) >= 0) return TRUE;
  // INVALID_HANDLE_VALUE backs the block with the paging file, so no file on disk is made despite
  // the name.
  HANDLE h = ::CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, CHANGE_BLOCK_SIZE,
                                 MappingName(key));
  if (!h) {
    GSysErrorMsgBox(::GetLastError());
    return FALSE;
  }
  void* view = ::MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, CHANGE_BLOCK_SIZE);
  if (!view) {
    // Saved first, because CloseHandle may change the last error.
    DWORD e = ::GetLastError();
    ::CloseHandle(h);
    GSysErrorMsgBox(e);
    return FALSE;
  }
  m_maps.push_back(Entry{key, h, static_cast<BYTE*>(view)});
  return TRUE;
}

const BYTE* CChangeMappings::GetView(ULONG_PTR ownerHandle) {
  int i = Find(ownerHandle);
  if (i >= 0) return m_maps[i].view;
  HANDLE h = ::OpenFileMapping(FILE_MAP_READ, FALSE, MappingName(ownerHandle));
  if (!h) {
    GSysErrorMsgBox(::GetLastError());
    return nullptr;
  }
  void* view = ::MapViewOfFile(h, FILE_MAP_READ, 0, 0, CHANGE_BLOCK_SIZE);
  if (!view) {
    DWORD e = ::GetLastError();
    ::CloseHandle(h);
    GSysErrorMsgBox(e);
    return nullptr;
  }
  m_maps.push_back(Entry{ownerHandle, h, static_cast<BYTE*>(view)});
  return m_maps.back().view;
}

void CChangeMappings::CloseAll() {
  while (!m_maps.empty()) {
    if (m_maps.back().mapping) ::CloseHandle(m_maps.back().mapping);
    m_maps.pop_back();
  }
}

BOOL CChangeMappings::BroadcastToFrames(HWND own, UINT message, WPARAM wParam, LPARAM lParam) {
  CString cls = ClassNameOf(own);
  if (cls.IsEmpty()) return TRUE;
  // The call can live on the stack, since EnumWindows and SendMessage return only when all is
  // done.
  BroadcastCall call{cls, message, wParam, lParam};
  ::EnumWindows(SendToFrame, (LPARAM)&call);
  return TRUE;
}

BOOL CChangeMappings::Publish(HWND own, const CChangeNotice& notice) {
  int i = Find((ULONG_PTR)own);
  // Fails unless CreateOwn has succeeded for this window before.
  if (i < 0 || !m_maps[i].view) return FALSE;
  for (int part = 0; part < notice.GetPartCount(); part++) {
    DWORD length = 0;
    void* block = notice.WritePart(part, length);
    // The broadcast is synchronous: every receiver has read the block
    // before the next part overwrites it.
    std::memcpy(m_maps[i].view, block, length);
    // WritePart allocates a block for each part, which is released here before the message goes
    // out.
    std::free(block);
    BroadcastToFrames(own, kChangeNoticeMessage, 0, (LPARAM)own);
  }
  return TRUE;
}

HWND CChangeMappings::RequesterWindow(LPARAM lParam) {
  if (!lParam) return nullptr;
  DWORD pid = AfxGetMessageSenderProcessId();
  HWND h = pid ? AfxFindWindowOfProcess(pid, (ULONG_PTR)lParam) : (HWND)lParam;
  return h && ::IsWindow(h) ? h : nullptr;
}

BOOL CChangeMappings::IsSenderFrame(HWND own, LPARAM sender) {
  CString cls = ClassNameOf(own);
  if (cls.IsEmpty()) return FALSE;
  HWND h = RequesterWindow(sender);
  if (!h) return FALSE;
  // A frame, not a child window that happens to share the class name.
  if (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) return FALSE;
  return ClassNameOf(h) == cls;
}

BOOL CChangeMappings::Receive(HWND own, LPARAM sender, CChangeNotice& notice) {
  // The sender is checked before its block is opened, so a handle that is no frame causes no error
  // box.
  if (!IsSenderFrame(own, sender)) return FALSE;
  const BYTE* view = GetView((ULONG_PTR)sender);
  if (!view) return FALSE;
  return notice.ReadBlock(view, CHANGE_BLOCK_SIZE);
}
