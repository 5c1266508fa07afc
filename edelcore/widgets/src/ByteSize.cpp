// Byte counts as the document tools show them.
#include "widgets/PathDelim.h"

#include <cstdio>
#include <cstring>

CString& FormatByteSize(CString& text, ULONGLONG number) {
  char digits[32];
  snprintf(digits, sizeof digits, "%llu", number);
  CString out;
  int len = (int)strlen(digits);
  for (int i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  text = out + " バイト";
  return text;
}
