/*
 * Translates the names of three list column alignments into their numbers, kept in the map's
 * pointer slots.
 */
#include "LvcFormatMap.h"

#include <cstdint>

CLvcFormatMap::CLvcFormatMap() : m_map(10) {
  m_map.InitHashTable(17);
  m_map.SetAt("LVCFMT_LEFT", reinterpret_cast<void*>(static_cast<intptr_t>(0)));
  m_map.SetAt("LVCFMT_RIGHT", reinterpret_cast<void*>(static_cast<intptr_t>(1)));
  m_map.SetAt("LVCFMT_CENTER", reinterpret_cast<void*>(static_cast<intptr_t>(2)));
}

CLvcFormatMap::~CLvcFormatMap() { m_map.RemoveAll(); }

// A miss also sets nValue to 0, the value of LVCFMT_LEFT, so rely on the return value.
int CLvcFormatMap::Lookup(const char* pszKey, int& nValue) const {
  void* p = nullptr;
  if (!pszKey || !m_map.Lookup(pszKey, p)) {
    nValue = 0;
    return 0;
  }
  nValue = static_cast<int>(reinterpret_cast<intptr_t>(p));
  return 1;
}
