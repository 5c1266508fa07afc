// The block that carries photos and photo boxes through drag and drop and the
// clipboard: a 32-byte header of 32-bit words (size, construction, source
// box, capacity, count, sender, flag, reserved) followed by 44-byte entries
// whose first word is the photo number.
#pragma once
#include <afxwin.h>

#define DDN_HEADER_SIZE 32
#define DDN_ENTRY_SIZE 44
#define DDN_GROW 64

struct DDN_HEADER {
  DWORD dwSize;
  LONG lCon;
  LONG lCab;
  DWORD dwCapacity;
  DWORD dwCount;
  DWORD dwSender;
  DWORD dwFlag;
  DWORD dwReserved;
};

// Registered at load time; the clipboard uses their low 16 bits.
extern UINT g_cfDragPicture;  // "HolloDB DragDrop Picture"
extern UINT g_cfDragCabinet;  // "HolloDB DragDrop Cabinet"

class CDragDropNode {
 public:
  CDragDropNode();
  ~CDragDropNode();
  CDragDropNode(const CDragDropNode&) = delete;
  CDragDropNode& operator=(const CDragDropNode&) = delete;

  void Alloc(int n);
  void Realloc(int n);
  void Add(DWORD dwPic);
  // Views a block that belongs to someone else (clipboard, data object).
  // Returns FALSE, leaving the object empty, when the block is smaller than
  // its header, or when its header claims more entries than it holds.
  BOOL Attach(HGLOBAL hMem);
  // Checks a block of the given byte length before it is read.
  static BOOL IsValidBlock(const void* p, SIZE_T nLength);
  HGLOBAL Detach();
  void Empty();

  DDN_HEADER* Header() const { return (DDN_HEADER*)m_pData; }
  int GetCount() const { return m_pData ? (int)Header()->dwCount : 0; }
  DWORD GetPic(int i) const;
  // The photo numbers in order.
  void GetPics(CDWordArray& pics) const;

  int m_bOwner;
  HGLOBAL m_hMem;
  BYTE* m_pData;
};
