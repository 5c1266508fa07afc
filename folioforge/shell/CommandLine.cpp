#include "CommandLine.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // a character that is no hex digit counts as 0
}
}  // namespace

BOOL DecodeHexString(const char* hex, CString& out, int maxBytes) {
  out.Empty();
  size_t n = strlen(hex);
  if (n / 2 > (size_t)maxBytes) return FALSE;
  if (n % 2) return TRUE;  // odd: empty text
  std::string bytes;
  for (size_t i = 0; i < n; i += 2) bytes += (char)(HexDigitValue(hex[i]) * 16 + HexDigitValue(hex[i + 1]));
  out = CString(bytes.data(), (int)bytes.size());
  return TRUE;
}

CString EncodeHexString(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    CString b;
    b.Format("%02X", (unsigned char)text[i]);
    out += b;
  }
  return out;
}

BOOL ParseAlbumSwitch(const char* param, ALBUMCOMMANDLINE& cl) {
  char c = (char)toupper((unsigned char)param[0]);
  if ((c == 'A' || c == 'C' || c == 'U') && param[1] == ':') {
    CString text;
    // A text that would decode to more than the limit is refused whole.
    if (!DecodeHexString(param + 2, text)) return TRUE;
    if (c == 'A') {
      cl.albumNamed = TRUE;
      cl.albumName = text;
    } else if (c == 'C') {
      cl.albumGroup = text;
    } else {
      cl.albumUser = text;
    }
    return TRUE;
  }
  if (c == 'D') {
    cl.rightHalf = TRUE;
    return TRUE;
  }
  if (c == 'L') {
    cl.reference = TRUE;
    return TRUE;
  }
  for (const char* p = param; *p; ++p)
    if (!isdigit((unsigned char)*p)) return FALSE;
  cl.construction = atol(param);
  return TRUE;
}
