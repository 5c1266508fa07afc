// The shared-memory blocks of change notices: a frame's own writable block
// and read-only views of the blocks of the other frames it heard from, the
// broadcast of message 1025 to every frame of the frame's window class, and
// the checks a received notice must pass.
#pragma once
#include <windows.h>
#include <afx.h>

#include <vector>

class CChangeNotice;

class CChangeMappings {
 public:
  CChangeMappings() = default;
  ~CChangeMappings();
  CChangeMappings(const CChangeMappings&) = delete;
  CChangeMappings& operator=(const CChangeMappings&) = delete;

  // "QvDBMain%08x.tmp" with the frame's handle.
  static CString MappingName(ULONG_PTR ownerHandle);

  // Creates and maps the frame's own block for writing; on failure shows
  // the system's text for the error and returns FALSE.
  BOOL CreateOwn(HWND own);
  // The view of that frame's block: the recorded one, or the block opened
  // for reading and recorded; null when it cannot be opened or mapped.
  const BYTE* GetView(ULONG_PTR ownerHandle);
  // Closes every mapping handle, last first. Views stay mapped (they go
  // with the process).
  void CloseAll();
  int GetCount() const { return (int)m_maps.size(); }

  // Sends the message synchronously to every top-level window whose class
  // name equals own's, own included. Returns 1.
  static BOOL BroadcastToFrames(HWND own, UINT message, WPARAM wParam, LPARAM lParam);

  // Writes the notice into the own block and announces it with 1025, one
  // block of at most 510 items at a time. FALSE (nothing written or sent)
  // without an own block.
  BOOL Publish(HWND own, const CChangeNotice& notice);

  // Whether lParam of a 1025 names a live frame of own's window class:
  // a window of this process when the message came from this process,
  // else a window the sending process lists under that handle.
  static BOOL IsSenderFrame(HWND own, LPARAM sender);
  // The window a request names by its handle in lParam: a window of the
  // process that sent the message being handled (of this process for a
  // message from here); null for any other number.
  static HWND RequesterWindow(LPARAM lParam);
  // Checks the sender, then reads its block into the notice. FALSE for a
  // sender that is not a live frame, a block that cannot be mapped, or a
  // block that fails CChangeNotice::ReadBlock.
  BOOL Receive(HWND own, LPARAM sender, CChangeNotice& notice);

 private:
  struct Entry {
    ULONG_PTR owner;
    HANDLE mapping;
    BYTE* view;
  };
  std::vector<Entry> m_maps;
  int Find(ULONG_PTR owner) const;
};
