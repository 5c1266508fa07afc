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
extern UINT g_cfDragOrigin;   // "HolloDB DragDrop Origin"

class COleDataSource;
class COleDataObject;

// The numbers in a block mean something only in the database they come
// from. A drag of this program offers, beside its blocks, the origin: a
// digest of where the database lives (data source, server, database or
// file; never a user name or password). A drop whose origin is another
// database is refused; data without an origin (another program) are taken
// as the blocks describe them.
CString DragOriginOfDatabase();
void OfferDragOrigin(COleDataSource& source);
void OfferDragOrigin(COleDataSource& source, const CString& origin);
BOOL IsForeignDragOrigin(COleDataObject* data);
// The same for the clipboard, while it is open.
void PutClipboardOrigin();
BOOL IsForeignClipboardOrigin();
// The photo block on the open clipboard, null when there is none or it comes
// from another database (whose photos come in by their files, or not at
// all). A block of another database without files closes the clipboard,
// tells the user through owner and sets *refused.
HANDLE ClipboardPhotoBlock(CWnd* owner, bool* refused);

class CPhotoDragBlock {
 public:
  CPhotoDragBlock();
  ~CPhotoDragBlock();
  CPhotoDragBlock(const CPhotoDragBlock&) = delete;
  CPhotoDragBlock& operator=(const CPhotoDragBlock&) = delete;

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
  // The entries in place, 44 bytes (11 words) each, as the document's
  // transfers take them; null when empty.
  const DWORD* Entries() const { return m_pData ? (const DWORD*)(m_pData + DDN_HEADER_SIZE) : nullptr; }

  int m_bOwner;
  HGLOBAL m_hMem;
  BYTE* m_pData;
};
