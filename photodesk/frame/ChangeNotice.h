// A change notice between the photo management windows of one workstation:
// the business and construction and the photo boxes whose photos changed,
// and its binary block.
//
// Block layout, little-endian and packed:
//   0  total length = 16 + 8 * count
//   4  business number
//   8  construction number
//  12  count of items
//  16  items: kind (2 bytes), flags (2 bytes), object id (4 bytes)
// A frame's shared block is 4096 bytes, so one block holds at most 510
// items; a longer notice goes out as several blocks.
#pragma once
#include <afx.h>
#include <afxtempl.h>

struct CHANGE_ITEM {
  WORD wKind;   // 2: a photo box
  WORD wFlags;  // 2: its photos changed
  DWORD dwID;   // the box number
};

#define CHANGE_BLOCK_SIZE 4096
#define CHANGE_HEADER_SIZE 16
#define CHANGE_MAX_ITEMS 510
#define CHANGE_KIND_CABINET 2
#define CHANGE_FLAG_PICTURES 2

class CChangeNotice {
 public:
  CChangeNotice();
  CChangeNotice(int nEnt, int nCon);

  // ORs the flags into the item of (kind, id), appended with flags 0 when
  // new; returns the item's flags.
  int AddChange(int nKind, DWORD dwID, int nFlags);
  // Index of the item of (kind, id), -1 when there is none.
  int FindChange(int nKind, DWORD dwID) const;
  int GetCount() const { return (int)m_aryItems.GetSize(); }

  // The block, allocated with malloc (the caller frees it), and its length.
  // Holds every item; use the part form to fit the shared block.
  void* WriteBlock(DWORD& dwLength) const;
  // Number of blocks of at most 510 items the notice needs (1 when empty),
  // and block nPart of them.
  int GetPartCount() const;
  void* WritePart(int nPart, DWORD& dwLength) const;
  // 1 read; 0 (notice emptied) when the bytes end before the fields, the
  // count is more than a 4096-byte block holds, or the leading length is
  // not 16 + 8 * count.
  int ReadBlock(const void* pBlock, DWORD dwLength);

  int m_nEnt;
  int m_nCon;
  CArray<CHANGE_ITEM, CHANGE_ITEM&> m_aryItems;

 private:
  void* Write(int nFirst, int nCount, DWORD& dwLength) const;
};
