#include "StrChk.h"

namespace {

struct TypeSets {
  unsigned check;
  unsigned correct;
};

// Check and correction flag sets per data type code 0 to 5.
const TypeSets kTypeSets[6] = {
    {0x1B87, 0x4B000},  // full-width characters and half-width letters and digits
    {0x207, 0x40000},   // full-width characters
    {0x1980, 0xB000},   // half-width letters and digits
    {0x880, 0xB000},    // half-width capitals and digits
    {0x80, 0x1000},     // half-width digits
    {0x480, 0x1000},    // half-width digits and the hyphen
};

}  // namespace

int ChkStringDataImpl(CString* pText, int nType, int nMax, int bCorrect) {
  if (!pText) return 0;
  bool known = nType >= 0 && nType <= 5;
  if (!bCorrect) {
    if (pText->GetLength() > nMax) return 0;
    unsigned flags = known ? kTypeSets[nType].check : static_cast<unsigned>(nType);
    return CStrChk::ChkString(CString(*pText), flags);
  }
  unsigned flags = known ? kTypeSets[nType].correct : static_cast<unsigned>(nType);
  int r = CStrChk::CorrectString(*pText, flags);
  r |= CStrChk::CorrectStringLen(*pText, static_cast<unsigned>(nMax));
  return r;
}

extern "C" int ChkStringData(CString* pText, int nType, int nMax, int bCorrect) {
  return ChkStringDataImpl(pText, nType, nMax, bCorrect);
}
