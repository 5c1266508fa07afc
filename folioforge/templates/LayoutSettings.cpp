/*
 * Keeps the automatic layout's settings in the layout INI file, one set of keys per kind, division
 * and paper direction. Load and Save build the same keys and must change together. Plain numbers
 * are stored as decimal text, while the item lists and the text format go through a byte string
 * written as hex.
 */
#include "LayoutSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "TemplateFile.h"

namespace {
const char* const kSection = "Env";

// For example AT_Space with kind 1, division 1 x 3 and direction 1 becomes "AT_Space01_1_3_1".
CString Key(const char* name, int kindClass, int columns, int rows, int direction) {
  CString k;
  k.Format("%s%02d_%d_%d_%d", name, kindClass, columns, rows, direction);
  return k;
}

int ReadInt(const CString& ini, const CString& key, int fallback) {
  return (int)GetPrivateProfileInt(kSection, key, fallback, ini);
}

BOOL WriteInt(const CString& ini, const CString& key, int value) {
  CString v;
  v.Format("%d", value);
  return WritePrivateProfileString(kSection, key, v, ini);
}

// Byte blocks as two hex digits per byte; empty when missing or malformed.
std::string ReadBytes(const CString& ini, const CString& key) {
  char buf[4096] = {0};
  GetPrivateProfileString(kSection, key, "", buf, sizeof buf, ini);
  std::string hex = buf, out;
  // One bad digit pair or an odd length rejects the whole block, so callers never get a part of
  // it.
  if (hex.size() % 2) return std::string();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v;
    if (sscanf(hex.c_str() + i, "%2x", &v) != 1) return std::string();
    out.push_back((char)v);
  }
  return out;
}

BOOL WriteBytes(const CString& ini, const CString& key, const std::string& bytes) {
  std::string hex;
  char two[3];
  // The unsigned type matters: a negative char would be widened, and 0x80 would print as
  // "ffffff80", cut to "ff".
  for (unsigned char c : bytes) {
    snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return WritePrivateProfileString(kSection, key, hex.c_str(), ini);
}
}  // namespace

BOOL AutoLayoutSettings::Load(int kc, int columns, int rows, int direction) {
  const CString ini = CTemplateFile::GetLayoutIniPath();
  auto key = [&](const char* n) { return Key(n, kc, columns, rows, direction); };
  int n = ReadInt(ini, key("AT_ListCount"), -1);
  // A missing count means nothing was saved for this layout; the members keep their values.
  if (n < 0) return FALSE;
  // Item indexes of 256 and above are kept two bytes each; the one-byte form
  // of older settings is still read.
  std::string wide = ReadBytes(ini, key("AT_MakeListW"));
  std::string narrow = ReadBytes(ini, key("AT_MakeList"));
  std::string lineBytes = ReadBytes(ini, key("AT_MakeLineList"));
  items.clear();
  lines.clear();
  // A list is used only if its length matches the count exactly. If neither does, the loop ends at
  // once and the settings load without items. Missing or zero line counts become 1.
  for (int i = 0; i < n; ++i) {
    int index;
    if (wide.size() == (size_t)n * 2)
      index = (unsigned char)wide[2 * i] | ((unsigned char)wide[2 * i + 1] << 8);
    else if (narrow.size() == (size_t)n)
      index = (unsigned char)narrow[i];
    else
      break;
    items.push_back(index);
    lines.push_back(i < (int)lineBytes.size() ? std::max(1, (int)(unsigned char)lineBytes[i]) : 1);
  }
  pictureSize = ReadInt(ini, key("AT_PictureSize"), 7);
  std::string f = ReadBytes(ini, key("AT_FontProp"));
  // The format is stored as the raw structure, so a block of another size is ignored and the
  // present format stays.
  if (f.size() == sizeof(CAPTIONFORMAT)) memcpy(&format, f.data(), sizeof format);
  space = ReadInt(ini, key("AT_Space"), 1);
  itemNames = ReadInt(ini, key("AT_Item"), 1);
  frame = ReadInt(ini, key("AT_PicInfoLayout"), 1);
  fill = ReadInt(ini, key("AT_FillSpace"), 1);
  lineSpace = ReadInt(ini, key("AT_LineSpace"), 1);
  return TRUE;
}

BOOL AutoLayoutSettings::Save(int kc, int columns, int rows, int direction) const {
  const CString ini = CTemplateFile::GetLayoutIniPath();
  auto key = [&](const char* n) { return Key(n, kc, columns, rows, direction); };
  std::string narrow, wide, lineBytes;
  for (size_t i = 0; i < items.size(); ++i) {
    // Item 300 is 0x012C: the wide list gets 2C 01, low byte first, and the narrow list 255, as
    // one byte cannot hold it.
    narrow.push_back((char)(items[i] < 256 ? items[i] : 255));
    wide.push_back((char)(items[i] & 0xFF));
    wide.push_back((char)((items[i] >> 8) & 0xFF));
    int l = i < lines.size() ? lines[i] : 1;
    lineBytes.push_back((char)std::min(std::max(l, 1), 255));
  }
  BOOL ok = WriteInt(ini, key("AT_ListCount"), (int)items.size());
  // The write stands before "&& ok" so that it still runs after an earlier one has failed.
  ok = WriteBytes(ini, key("AT_MakeList"), narrow) && ok;
  ok = WriteBytes(ini, key("AT_MakeListW"), wide) && ok;
  ok = WriteBytes(ini, key("AT_MakeLineList"), lineBytes) && ok;
  ok = WriteInt(ini, key("AT_PictureSize"), pictureSize) && ok;
  ok = WriteBytes(ini, key("AT_FontProp"), std::string((const char*)&format, sizeof format)) && ok;
  ok = WriteInt(ini, key("AT_Space"), space) && ok;
  ok = WriteInt(ini, key("AT_Item"), itemNames) && ok;
  ok = WriteInt(ini, key("AT_PicInfoLayout"), frame) && ok;
  ok = WriteInt(ini, key("AT_FillSpace"), fill) && ok;
  ok = WriteInt(ini, key("AT_LineSpace"), lineSpace) && ok;
  return ok;
}
