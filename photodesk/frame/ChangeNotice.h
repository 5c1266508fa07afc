// A change notice between photo management windows of one workstation: the
// business and construction and the photo boxes whose photos changed, and
// its binary block (length, business, construction, count, 8-byte items).
#pragma once
#include <afx.h>
#include <afxtempl.h>

struct CHANGE_ITEM {
  WORD wKind;   // 2: a photo box
  WORD wFlags;  // 2: its photos changed
  DWORD dwID;   // the box number
};

// The shared block of a frame is 4096 bytes: 16 header bytes and at most
// 510 items.
#define CHANGE_BLOCK_SIZE 4096
#define CHANGE_MAX_ITEMS 510

class CChangeNotice {
 public:
  CChangeNotice();
  CChangeNotice(int nEnt, int nCon);

  int AddChange(int nKind, DWORD dwID, int nFlags);
  int FindChange(int nKind, DWORD dwID) const;
  // The block, allocated with malloc (the caller frees it), and its length.
  void* WriteBlock(DWORD& dwLength) const;
  // 1 read; 0 when the block ends before its fields or claims more than it holds.
  int ReadBlock(const void* pBlock, DWORD dwLength);

  int m_nEnt;
  int m_nCon;
  CArray<CHANGE_ITEM, CHANGE_ITEM&> m_aryItems;
};
