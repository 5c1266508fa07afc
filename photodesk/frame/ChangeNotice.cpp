#include "ChangeNotice.h"

#include <cstdlib>
#include <cstring>

CChangeNotice::CChangeNotice() : m_nEnt(0), m_nCon(0) {}
CChangeNotice::CChangeNotice(int nEnt, int nCon) : m_nEnt(nEnt), m_nCon(nCon) {}

int CChangeNotice::FindChange(int nKind, DWORD dwID) const {
  for (int i = 0; i < (int)m_aryItems.GetSize(); i++)
    if (m_aryItems[i].wKind == nKind && m_aryItems[i].dwID == dwID) return i;
  return -1;
}

int CChangeNotice::AddChange(int nKind, DWORD dwID, int nFlags) {
  int i = FindChange(nKind, dwID);
  if (i < 0) {
    CHANGE_ITEM item = {(WORD)nKind, 0, dwID};
    i = (int)m_aryItems.Add(item);
  }
  m_aryItems[i].wFlags = (WORD)(m_aryItems[i].wFlags | nFlags);
  return m_aryItems[i].wFlags;
}

static void PutLE32(unsigned char* p, DWORD v) {
  p[0] = (unsigned char)v; p[1] = (unsigned char)(v >> 8); p[2] = (unsigned char)(v >> 16); p[3] = (unsigned char)(v >> 24);
}
static DWORD GetLE32(const unsigned char* p) {
  return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

void* CChangeNotice::WriteBlock(DWORD& dwLength) const {
  DWORD n = (DWORD)m_aryItems.GetSize();
  dwLength = 16 + 8 * n;
  unsigned char* p = (unsigned char*)malloc(dwLength);
  PutLE32(p, dwLength);
  PutLE32(p + 4, (DWORD)m_nEnt);
  PutLE32(p + 8, (DWORD)m_nCon);
  PutLE32(p + 12, n);
  for (DWORD i = 0; i < n; i++) {
    unsigned char* q = p + 16 + 8 * i;
    q[0] = (unsigned char)m_aryItems[i].wKind; q[1] = (unsigned char)(m_aryItems[i].wKind >> 8);
    q[2] = (unsigned char)m_aryItems[i].wFlags; q[3] = (unsigned char)(m_aryItems[i].wFlags >> 8);
    PutLE32(q + 4, m_aryItems[i].dwID);
  }
  return p;
}

int CChangeNotice::ReadBlock(const void* pBlock, DWORD dwLength) {
  const unsigned char* p = (const unsigned char*)pBlock;
  if (!p || dwLength < 16) return 0;
  DWORD n = GetLE32(p + 12);
  // The count must fit in the given length and in one shared block.
  if (n > CHANGE_MAX_ITEMS || 16 + 8 * n > dwLength) return 0;
  m_nEnt = (int)GetLE32(p + 4);
  m_nCon = (int)GetLE32(p + 8);
  m_aryItems.SetSize((INT_PTR)n);
  for (DWORD i = 0; i < n; i++) {
    const unsigned char* q = p + 16 + 8 * i;
    m_aryItems[i].wKind = (WORD)(q[0] | (q[1] << 8));
    m_aryItems[i].wFlags = (WORD)(q[2] | (q[3] << 8));
    m_aryItems[i].dwID = GetLE32(q + 4);
  }
  return 1;
}
