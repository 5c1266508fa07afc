#include "DropData.h"

#include <cstdint>
#include <cstring>

const char* const kDropPictureFormat = "HolloDB DragDrop Picture";
const char* const kDropCabinetFormat = "HolloDB DragDrop Cabinet";

namespace {
UINT g_picture = 0, g_cabinet = 0;

int32_t I32(const unsigned char* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}
}  // namespace

void RegisterDropFormats() {
  if (!g_picture) g_picture = RegisterClipboardFormat(kDropPictureFormat);
  if (!g_cabinet) g_cabinet = RegisterClipboardFormat(kDropCabinetFormat);
}

UINT GetDropPictureFormat() {
  RegisterDropFormats();
  return g_picture;
}

UINT GetDropCabinetFormat() {
  RegisterDropFormats();
  return g_cabinet;
}

BOOL ReadDropRecord(const void* data, SIZE_T size, DROPPHOTOS& out) {
  const unsigned char* p = (const unsigned char*)data;
  if (!p || size < 32) return FALSE;
  int32_t n = I32(p + 16);
  if (n <= 0 || (uint64_t)n > (size - 32) / 44) return FALSE;
  out.construction = I32(p + 4);
  out.box = I32(p + 8);
  out.records.clear();
  for (int32_t i = 0; i < n; ++i) out.records.push_back(I32(p + 32 + 44 * (size_t)i));
  return TRUE;
}

BOOL ReadDropRecord(HGLOBAL hData, DROPPHOTOS& out) {
  CGlobalBlock block;
  block.Attach(hData);
  return ReadDropRecord(block.Data(), block.Size(), out);
}

void CGlobalBlock::Attach(HGLOBAL h, BOOL bOwned) {
  Release();
  m_hMem = h;
  m_pData = h ? GlobalLock(h) : nullptr;
  m_bOwned = bOwned;
}

void CGlobalBlock::Release() {
  if (m_hMem && m_pData) GlobalUnlock(m_hMem);
  if (m_hMem && m_bOwned) GlobalFree(m_hMem);
  m_hMem = nullptr;
  m_pData = nullptr;
  m_bOwned = FALSE;
}
