/*
 * Packs a list of changed items into a little-endian byte block and reads such a block back.
 * AddChange merges flags by kind and id, both public writers share one serializer, and ReadBlock
 * checks the sizes before it takes over any field. Bytes are placed one at a time, so the layout
 * does not depend on structure packing or alignment.
 */
#include "ChangeNotice.h"

#include <algorithm>
#include <cstdlib>

namespace {

void Put32(unsigned char* p, DWORD v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}
void Put16(unsigned char* p, WORD v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}
// The top byte is widened to DWORD first, since a promoted int shifted by 24 could reach its sign
// bit.
DWORD Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((DWORD)p[3] << 24); }
WORD Get16(const unsigned char* p) { return (WORD)(p[0] | (p[1] << 8)); }

}  // namespace

CChangeNotice::CChangeNotice() : CChangeNotice(0, 0) {}

CChangeNotice::CChangeNotice(int nEnt, int nCon) : m_nEnt(nEnt), m_nCon(nCon) {}

int CChangeNotice::AddChange(int nKind, DWORD dwID, int nFlags) {
  int i = FindChange(nKind, dwID);
  if (i < 0) {
    CHANGE_ITEM item{(WORD)nKind, 0, dwID};
    i = (int)m_aryItems.Add(item);
  }
  m_aryItems[i].wFlags |= (WORD)nFlags;
  return m_aryItems[i].wFlags;
}

int CChangeNotice::FindChange(int nKind, DWORD dwID) const {
  for (int i = 0; i < (int)m_aryItems.GetSize(); i++)
    if (m_aryItems[i].wKind == (WORD)nKind && m_aryItems[i].dwID == dwID) return i;
  return -1;
}

void* CChangeNotice::Write(int nFirst, int nCount, DWORD& dwLength) const {
  dwLength = CHANGE_HEADER_SIZE + 8 * (DWORD)nCount;
  auto* p = static_cast<unsigned char*>(std::malloc(dwLength));
  if (!p) AfxThrowMemoryException();
  Put32(p, dwLength);
  Put32(p + 4, (DWORD)m_nEnt);
  Put32(p + 8, (DWORD)m_nCon);
  Put32(p + 12, (DWORD)nCount);
  for (int i = 0; i < nCount; i++) {
    const CHANGE_ITEM& item = m_aryItems[nFirst + i];
    unsigned char* q = p + CHANGE_HEADER_SIZE + 8 * i;
    Put16(q, item.wKind);
    Put16(q + 2, item.wFlags);
    Put32(q + 4, item.dwID);
  }
  return p;
}

void* CChangeNotice::WriteBlock(DWORD& dwLength) const { return Write(0, GetCount(), dwLength); }

// Rounds up: 510 items give 1 part, 511 give (511 + 509) / 510 = 2.
int CChangeNotice::GetPartCount() const { return std::max(1, (GetCount() + CHANGE_MAX_ITEMS - 1) / CHANGE_MAX_ITEMS); }

void* CChangeNotice::WritePart(int nPart, DWORD& dwLength) const {
  // With 600 items part 1 starts at 510 and holds 90; a part past the end starts at the count and
  // holds none.
  int first = std::min(GetCount(), std::max(0, nPart) * CHANGE_MAX_ITEMS);
  return Write(first, std::min(CHANGE_MAX_ITEMS, GetCount() - first), dwLength);
}

int CChangeNotice::ReadBlock(const void* pBlock, DWORD dwLength) {
  // Emptied first, so each refusal below leaves no items; the two numbers then keep their old
  // values.
  m_aryItems.RemoveAll();
  const auto* p = static_cast<const unsigned char*>(pBlock);
  if (!p || dwLength < CHANGE_HEADER_SIZE) return 0;
  DWORD total = Get32(p);
  // Compared with 510 before it is multiplied, so 16 + 8 * count cannot wrap.
  DWORD count = Get32(p + 12);
  // The count decides how much is read: it must fit a shared block, agree
  // with the leading length, and its bytes must be there.
  if (count > CHANGE_MAX_ITEMS || total != CHANGE_HEADER_SIZE + 8 * count || total > dwLength) return 0;
  m_nEnt = (int)Get32(p + 4);
  m_nCon = (int)Get32(p + 8);
  m_aryItems.SetSize((INT_PTR)count);
  for (DWORD i = 0; i < count; i++) {
    const unsigned char* q = p + CHANGE_HEADER_SIZE + 8 * i;
    m_aryItems[i].wKind = Get16(q);
    m_aryItems[i].wFlags = Get16(q + 2);
    m_aryItems[i].dwID = Get32(q + 4);
  }
  return 1;
}
