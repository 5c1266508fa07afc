// Blocks that carry records and file paths through the document tools' own
// drags, the registered formats they travel in, and the drop source that
// gives the drag cursors.
//
// A block is one movable global memory block: a 36-byte header of 32-bit
// words followed by fixed-size entries. Addresses do not fit 32 bits and
// mean nothing in another process, so the header names the dragging window
// by an id of this process (DragWindowId) and carries the process id in its
// last word; node entries carry ids that the dragging window hands out and
// maps back itself (CDragItemIds). A block is read only after Attach has
// checked its header against the block's real size.
#pragma once

#include <afxwin.h>
#include <afxole.h>

#include <map>

#include "NxSingleDocTemplate.h"  // the registered formats (cfmtNxDlv...)

#pragma pack(push, 1)
struct DRAGDROP_HEADER {
  DWORD dwView;      // id of the window that started the drag
  DWORD dwSize;      // block size in bytes
  DWORD dwIdCon;     // construction id; 0 in the document tools
  DWORD dwIdCab;     // box id; 0 in the document tools
  DWORD dwCapacity;  // room for this many entries
  DWORD dwCount;     // entries in use
  DWORD dwInst;      // 0 in the document tools
  DWORD dwFlags;     // 0 in the document tools
  DWORD dwProcess;   // process that made the block
};

// A record of the dragging window: its id and an empty text.
struct DRAGNODE {
  DWORD dwData;
  char szText[40];
};

// A file that is not yet registered: its full path, NUL-terminated.
struct DRAG_NOREG_FILE {
  DWORD dwReserved;
  char szPath[256];
};
#pragma pack(pop)

static_assert(sizeof(DRAGDROP_HEADER) == 36, "block header");
static_assert(sizeof(DRAGNODE) == 44, "node entry");
static_assert(sizeof(DRAG_NOREG_FILE) == 260, "file entry");

// The longest path a file entry holds.
#define DRAG_NOREG_PATH_MAX 255

// Ids of this process's drag windows: a window gets one on its first drag
// and keeps it until it forgets it (on destruction).
DWORD DragWindowId(CWnd* pWnd);
CWnd* DragWindowFromId(DWORD dwId);
void DragWindowForget(CWnd* pWnd);

// The records one window drags, by the ids it writes into the entries.
class CDragItemIds {
 public:
  void Reset() { m_map.clear(); }
  DWORD Add(void* p);
  void* Find(DWORD dwId) const;

 private:
  std::map<DWORD, void*> m_map;
  DWORD m_nNext = 0;
};

// The handle, lock and size logic both block kinds share.
class CDragDropBlock {
 public:
  CDragDropBlock(const CDragDropBlock&) = delete;
  CDragDropBlock& operator=(const CDragDropBlock&) = delete;
  virtual ~CDragDropBlock();

  void Alloc(int n);
  // Grows to n entries (64 more when n is negative), keeping the entries.
  void Realloc(int n);
  void DeleleAt(int i);
  // Takes a block someone else owns. FALSE, leaving the object empty, when
  // the block is smaller than its header claims, its entry room does not
  // match its size or it counts more entries than it has room for.
  BOOL Attach(void* hMem);
  void* Detach();
  void Empty();

  int GetSize() const { return m_pData ? (int)Header()->dwCount : 0; }
  int GetCapacity() const { return m_pData ? (int)Header()->dwCapacity : 0; }
  void* GetItemPtr() const { return m_pData ? m_pData + sizeof(DRAGDROP_HEADER) : nullptr; }
  DWORD& ViewPtr() { return Header()->dwView; }
  DWORD& IdCon() { return Header()->dwIdCon; }
  DWORD& IdCab() { return Header()->dwIdCab; }
  DWORD& hInst() { return Header()->dwInst; }
  DWORD& dwFlags() { return Header()->dwFlags; }
  DWORD& ProcessId() { return Header()->dwProcess; }
  operator void*() const { return m_hMem; }

  // Marks the block as dragged by the window, in this process.
  void SetSender(CWnd* pWnd);
  // True when the block was made in this process by this window.
  BOOL IsFromWindow(CWnd* pWnd) const;
  // The window that made the block, when it is one of this process.
  CWnd* GetSenderWnd() const;

  int m_bOwns = 0;
  HGLOBAL m_hMem = nullptr;
  BYTE* m_pData = nullptr;

 protected:
  explicit CDragDropBlock(size_t nEntry) : m_nEntry(nEntry) {}
  DRAGDROP_HEADER* Header() const { return reinterpret_cast<DRAGDROP_HEADER*>(m_pData); }
  BYTE* Entry(int i) const { return m_pData + sizeof(DRAGDROP_HEADER) + (size_t)i * m_nEntry; }
  // Room for one more entry; its index.
  int NextSlot();

 private:
  size_t m_nEntry;
};

class CDragDropNode : public CDragDropBlock {
 public:
  CDragDropNode() : CDragDropBlock(sizeof(DRAGNODE)) {}
  explicit CDragDropNode(int n) : CDragDropNode() { Alloc(n); }
  explicit CDragDropNode(void* hMem) : CDragDropNode() { Attach(hMem); }
  ~CDragDropNode() override = default;

  int Add(long lData);
  DRAGNODE& operator[](int i) { return *reinterpret_cast<DRAGNODE*>(Entry(i)); }
};

class CDragDropNoRegFile : public CDragDropBlock {
 public:
  CDragDropNoRegFile() : CDragDropBlock(sizeof(DRAG_NOREG_FILE)) {}
  explicit CDragDropNoRegFile(int n) : CDragDropNoRegFile() { Alloc(n); }
  explicit CDragDropNoRegFile(void* hMem) : CDragDropNoRegFile() { Attach(hMem); }
  ~CDragDropNoRegFile() override = default;

  // The entry's index; -1, adding nothing, for a path longer than an entry
  // holds.
  int Add(CString strPath);
  // Adds every path that fits; the others go to pLeftOut. The count added.
  int AddPaths(const CStringArray& paths, CStringArray* pLeftOut);
  DRAG_NOREG_FILE& operator[](int i) { return *reinterpret_cast<DRAG_NOREG_FILE*>(Entry(i)); }
  // The path of entry i, read only inside the entry.
  CString GetPath(int i);
};

// Tells the user which files were left out of a drag because their paths
// are too long.
void ShowPathsLeftOut(CWnd* pOwner, const CStringArray& leftOut);

// The paths of a CF_HDROP block, whole, in order; folders and missing paths
// are left out.
int ReadDropFilePaths(HGLOBAL hDrop, CStringArray& paths);

// The drop source of the document tools: its own cursors for copying and
// for moving.
class CNxDlvDropSrc : public COleDropSource {
 public:
  CNxDlvDropSrc();
  ~CNxDlvDropSrc() override = default;
  SCODE GiveFeedback(DROPEFFECT dropEffect) override;

  HCURSOR m_hMove = nullptr;  // move and link
  HCURSOR m_hCopy = nullptr;  // copy
};
