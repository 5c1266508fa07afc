#include "Settings.h"

#include <windows.h>

#include <PathFunc.h>
#include <XRegKey.h>

#include <cstdio>

const int kCardSizes[3] = {186, 144, 128};

CViewerOptions::CViewerOptions()
    : colorStdThumb(0x80000000 | COLOR_BTNFACE),
      colorExpThumb(RGB(255, 255, 128)),
      colorAlbThumb(RGB(255, 128, 128)),
      colorEpcirThumb(RGB(255, 255, 128)),
      colorAbcirThumb(RGB(255, 128, 128)) {
  for (int& w : listWidth) w = -1;
  for (int& w : fileWidth) w = -1;
  loadPath = DefaultLoadPath();
}

CViewerOptions& Options() {
  static CViewerOptions options;
  return options;
}

CString CViewerOptions::DefaultLoadPath() {
  char cur[MAX_PATH * 2] = {0};
  GetCurrentDirectory(sizeof cur, cur);
  path::RemovePathDelimiter(cur);
  CString folder;
  folder.Format("%s\\..\\PHOTO\\", cur);
  char full[MAX_PATH * 2] = {0};
  DWORD attr = GetFileAttributes(folder);
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) &&
      GetFullPathName(folder, sizeof full, full, nullptr)) {
    CString f = full;
    path::AddPathDelimiter(f);
    return f;
  }
  return cur;
}

namespace {

// A colour is taken only when it is stored as a double word.
void ReadColor(CXRegKey& key, LPCTSTR name, COLORREF& color) {
  DWORD type = 0, value = 0, size = sizeof value;
  if (key.GetKeyValue(name, &type, &value, &size) != ERROR_SUCCESS) return;
  if (size != sizeof value) return;
  if (type == REG_DWORD) color = value;
  if (type == REG_DWORD_BIG_ENDIAN)
    color = ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

}  // namespace

void CViewerOptions::ReadOptions() {
  CXRegKey key;
  if (key.OpenPath(HKEY_CURRENT_USER, VIEWER_OPTIONS_KEY) != ERROR_SUCCESS) return;
  ReadColor(key, "COLOR_EXP_THUMB", colorExpThumb);
  ReadColor(key, "COLOR_ALB_THUMB", colorAlbThumb);
  ReadColor(key, "COLOR_EPCIR_THUMB", colorEpcirThumb);
  ReadColor(key, "COLOR_ABCIR_THUMB", colorAbcirThumb);
  key.GetKeyValue("DEFAULTDSP", defaultDsp);
  char name[32];
  for (int i = 0; i < 36; ++i) {
    snprintf(name, sizeof name, "LISTWIDTH%02d", i);
    key.GetKeyValue(name, listWidth[i]);
  }
  for (int i = 0; i < 10; ++i) {
    snprintf(name, sizeof name, "FILEWIDTH%02d", i);
    key.GetKeyValue(name, fileWidth[i]);
  }
  key.GetKeyValue("TREEWIDTH", treeWidth);
  CString stored;
  if (key.GetKeyValue("LOADPATH", stored) == ERROR_SUCCESS) {
    loadPathStored = stored;
    if (!stored.IsEmpty()) loadPath = stored;
  }
  key.GetKeyValue("CABCOUNT", cabCount);
  key.GetKeyValue("SOKUTENTAB", sokutenTab);
  key.GetKeyValue("TREEDSPMODE", treeDspMode);
  key.GetKeyValue("CARDDRAMODE", cardDraMode);
  key.GetKeyValue("CARDVIEW", cardView);
  key.GetKeyValue("TREEOPEN", treeOpen);
  key.GetKeyValue("CABHIDE", cabHide);
  key.GetKeyValue("KUNBUNMODE", kunbunMode);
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
  key.SetKeyValue("DEFAULTDSP", (DWORD)defaultDsp);
  char name[32];
  for (int i = 0; i < 36; ++i) {
    snprintf(name, sizeof name, "LISTWIDTH%02d", i);
    key.SetKeyValue(name, (DWORD)listWidth[i]);
  }
  for (int i = 0; i < 10; ++i) {
    snprintf(name, sizeof name, "FILEWIDTH%02d", i);
    key.SetKeyValue(name, (DWORD)fileWidth[i]);
  }
  key.SetKeyValue("TREEWIDTH", (DWORD)treeWidth);
  key.SetKeyValue("LOADPATH", (LPCTSTR)loadPathStored);
  key.SetKeyValue("CABCOUNT", (DWORD)cabCount);
  key.SetKeyValue("SOKUTENTAB", (DWORD)sokutenTab);
  key.SetKeyValue("TREEDSPMODE", (DWORD)treeDspMode);
  key.SetKeyValue("CARDDRAMODE", (DWORD)cardDraMode);
  key.SetKeyValue("CARDVIEW", (DWORD)cardView);
  key.SetKeyValue("TREEOPEN", (DWORD)treeOpen);
  key.SetKeyValue("CABHIDE", (DWORD)cabHide);
  key.SetKeyValue("KUNBUNMODE", (DWORD)kunbunMode);
}
