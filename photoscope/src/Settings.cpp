/*
 * Keeps the viewer's settings in one shared record and finds the folder photos are loaded from.
 * The constructor sets the defaults, ReadOptions lays registry values over them and WriteOptions
 * stores the record. Both use the NumberSettings table, so a whole number is read and written
 * under the same name. The default load folder depends on the current folder at the moment it is
 * computed.
 */
#include "Settings.h"

#include <windows.h>

#include <PathFunc.h>
#include <XRegKey.h>

#include <utility>
#include <vector>

const int kCardSizes[3] = {186, 144, 128};

// RGB() leaves the top byte zero, so the high bit sets the system colour index in colorStdThumb
// apart from the plain RGB colours.
CViewerOptions::CViewerOptions()
    : colorStdThumb(0x80000000 | COLOR_BTNFACE),
      colorExpThumb(RGB(255, 255, 128)),
      colorAlbThumb(RGB(255, 128, 128)),
      colorEpcirThumb(RGB(255, 255, 128)),
      colorAbcirThumb(RGB(255, 128, 128)) {
  for (int& w : listWidth) w = -1;
  for (int& w : fileWidth) w = -1;
  // loadPathStored stays empty here, so a folder that was only computed is not saved at exit.
  loadPath = DefaultLoadPath();
}

CViewerOptions& Options() {
  static CViewerOptions options;
  return options;
}

CString DeliveryPhotoFolder(bool requireXml) {
  char cur[MAX_PATH * 2] = {0};
  GetCurrentDirectory(sizeof cur, cur);
  CString bases[2] = {cur, GetHomeDir()};
  for (CString base : bases) {
    if (base.IsEmpty()) continue;
    path::RemovePathDelimiter(base);
    CString folder = base + "\\..\\PHOTO\\";
    DWORD attr = GetFileAttributes(folder);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (requireXml) {
      DWORD x = GetFileAttributes(folder + "Photo.xml");
      if (x == INVALID_FILE_ATTRIBUTES || (x & FILE_ATTRIBUTE_DIRECTORY)) continue;
    }
    char full[MAX_PATH * 2] = {0};
    // Resolves the "..": the base D:\VIEWER gives D:\PHOTO\.
    if (!GetFullPathName(folder, sizeof full, full, nullptr)) continue;
    CString f = full;
    path::AddPathDelimiter(f);
    return f;
  }
  return CString();
}

CString CViewerOptions::DefaultLoadPath() {
  CString folder = DeliveryPhotoFolder(false);
  if (!folder.IsEmpty()) return folder;
  char cur[MAX_PATH * 2] = {0};
  GetCurrentDirectory(sizeof cur, cur);
  return cur;
}

namespace {

// A colour is taken only when it is stored as a double word.
void ReadColor(CXRegKey& key, LPCTSTR name, COLORREF& color) {
  DWORD type = 0, value = 0, size = sizeof value;
  if (key.GetKeyValue(name, &type, &value, &size) != ERROR_SUCCESS) return;
  // Four bytes of another registry type pass this test but neither type test below, so the colour
  // keeps its default.
  if (size != sizeof value) return;
  if (type == REG_DWORD) color = value;
  // The bytes 12 34 56 78 arrive as 0x78563412 on a little-endian machine and are turned round to
  // 0x12345678.
  if (type == REG_DWORD_BIG_ENDIAN)
    color = ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

// The whole-number settings under their value names.
std::vector<std::pair<CString, int*>> NumberSettings(CViewerOptions& o) {
  // The pointers lead into o itself, so the list must not outlive it. The loop bounds below must
  // match the sizes of listWidth and fileWidth.
  std::vector<std::pair<CString, int*>> v = {{"DEFAULTDSP", &o.defaultDsp}};
  CString name;
  for (int i = 0; i < 36; ++i) {
    name.Format("LISTWIDTH%02d", i);
    v.emplace_back(name, &o.listWidth[i]);
  }
  for (int i = 0; i < 10; ++i) {
    name.Format("FILEWIDTH%02d", i);
    v.emplace_back(name, &o.fileWidth[i]);
  }
  v.insert(v.end(), {{"TREEWIDTH", &o.treeWidth},
                     {"CABCOUNT", &o.cabCount},
                     {"SOKUTENTAB", &o.sokutenTab},
                     {"TREEDSPMODE", &o.treeDspMode},
                     {"CARDDRAMODE", &o.cardDraMode},
                     {"CARDVIEW", &o.cardView},
                     {"TREEOPEN", &o.treeOpen},
                     {"CABHIDE", &o.cabHide},
                     {"KUNBUNMODE", &o.kunbunMode}});
  return v;
}

}  // namespace

void CViewerOptions::ReadOptions() {
  CXRegKey key;
  if (key.OpenPath(HKEY_CURRENT_USER, VIEWER_OPTIONS_KEY) != ERROR_SUCCESS) return;
  ReadColor(key, "COLOR_EXP_THUMB", colorExpThumb);
  ReadColor(key, "COLOR_ALB_THUMB", colorAlbThumb);
  ReadColor(key, "COLOR_EPCIR_THUMB", colorEpcirThumb);
  ReadColor(key, "COLOR_ABCIR_THUMB", colorAbcirThumb);
  for (auto& n : NumberSettings(*this)) key.GetKeyValue(n.first, *n.second);
  CString stored;
  if (key.GetKeyValue("LOADPATH", stored) == ERROR_SUCCESS) {
    loadPathStored = stored;
    // An empty stored path leaves the computed default in use.
    if (!stored.IsEmpty()) loadPath = stored;
  }
  if (cardView < 0 || cardView > 2) cardView = 0;
}

void CViewerOptions::WriteOptions() {
  CXRegKey key;
  if (key.CreatePath(HKEY_CURRENT_USER, VIEWER_OPTIONS_KEY) != ERROR_SUCCESS) return;
  key.SetKeyValue("COLOR_STD_THUMB", (DWORD)colorStdThumb);
  key.SetKeyValue("COLOR_EXP_THUMB", (DWORD)colorExpThumb);
  key.SetKeyValue("COLOR_ALB_THUMB", (DWORD)colorAlbThumb);
  key.SetKeyValue("COLOR_EPCIR_THUMB", (DWORD)colorEpcirThumb);
  key.SetKeyValue("COLOR_ABCIR_THUMB", (DWORD)colorAbcirThumb);
  // A width of -1 is written as 0xFFFFFFFF.
  for (auto& n : NumberSettings(*this)) key.SetKeyValue(n.first, (DWORD)*n.second);
  key.SetKeyValue("LOADPATH", (LPCTSTR)loadPathStored);
}
