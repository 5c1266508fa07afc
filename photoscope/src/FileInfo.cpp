#include "FileInfo.h"

#include <windows.h>

#include <FSExifToolKit.h>
#include <PathFunc.h>
#include <imgfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ImageDll.h"

namespace {

const char* const kNames[6] = {"ファイル名", "ファイルサイズ", "画像サイズ", "フォーマット", "更新日時", "Exif撮影日時"};
const char* const kFormats[9] = {"未サポート", "Photo CD", "Flash Pix", "BITMAP", "JPEG",
                                 "GIF",        "TIFF",     "RLE",       "不明"};

CString TimeText(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return CString();
  CString s;
  s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return s;
}

}  // namespace

int GetImageFileInfo(LPCTSTR path, CStringArray& names, CStringArray& values) {
  for (const char* n : kNames) names.Add(n);
  if (!path) return 1;
  int kind = GetImageFileType(path);
  if (kind < 0 || kind > 8) kind = 0;
  // Pixel size: the header for the kinds that have a reader, else the picture.
  unsigned long w = 0, h = 0, bits = 0;
  CImageDll dll;
  if (kind >= 1 && kind <= 4) {
    if (!dll.GetInfoImage(path, w, h, bits)) return 0;
  } else {
    void* dib = dll.LoadPicture(path);
    if (!dib) return 0;
    auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (bih) {
      w = (unsigned long)bih->biWidth;
      h = (unsigned long)std::labs(bih->biHeight);
      GlobalUnlock(dib);
    }
    GlobalFree(dib);
  }
  CString format = kFormats[kind];
  CString size, written;
  WIN32_FIND_DATA fd;
  HANDLE find = FindFirstFile(path, &fd);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    ULONGLONG bytes = ((ULONGLONG)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
    AppendKBytes(size, (DWORD)std::min<ULONGLONG>(bytes, 0xFFFFFFFFull));
    written = TimeText(fd.ftLastWriteTime);
  }
  CString pixels;
  long mega = std::lround((double)w * h / 10000.0);
  if (mega > 0)
    pixels.Format("%lu X %lu (%ld万画素)", w, h, mega);
  else
    pixels.Format("%lu X %lu", w, h);
  CString shot;
  char text[64] = {0};
  if (FSExifToolKit::FSGetDateTimeOriginal(path, text)) {
    // "YYYY:MM:DD HH:MM:SS" with slashes in the date.
    CString t = text;
    if (t.GetLength() >= 19) {
      shot.Format("%s/%s/%s %s:%s:%s", (LPCTSTR)t.Mid(0, 4), (LPCTSTR)t.Mid(5, 2), (LPCTSTR)t.Mid(8, 2),
                  (LPCTSTR)t.Mid(11, 2), (LPCTSTR)t.Mid(14, 2), (LPCTSTR)t.Mid(17, 2));
    }
  } else if (kind == 4) {
    shot = "【Exif情報がありません】";
  }
  if (kind == 4) {
    char version[16] = {0};
    if (FSExifToolKit::FSGetExifVersion(path, version)) {
      int v = atoi(version);
      if (v > 100 && v < 10000) {
        int major = v / 100, minor = v % 100;
        if (minor % 10 == 0) minor /= 10;
        CString e;
        e.Format(" (Exif%d.%d)", major, minor);
        format += e;
      }
    }
  }
  values.Add(splitename(path));
  values.Add(size);
  values.Add(pixels);
  values.Add(format);
  values.Add(written);
  values.Add(shot);
  return 1;
}

// ---- Box counts and images -----------------------------------------------------------------

// The item data holds both counts in full: the own photos in its low 32 bits
// and those seen in its high 32 bits (a box may hold more than 65535 photos).
namespace {
uint64_t Data(CTreeCtrl& tree, HTREEITEM item) { return (uint64_t)tree.GetItemData(item); }
}  // namespace

void AddBoxPhotoCount(CTreeCtrl& tree, HTREEITEM item, int count) {
  tree.SetItemData(item, (DWORD_PTR)((Data(tree, item) & 0xFFFFFFFF00000000ull) | (uint32_t)count));
}

void SetBoxSeenCount(CTreeCtrl& tree, HTREEITEM item, int count) {
  tree.SetItemData(item, (DWORD_PTR)((Data(tree, item) & 0xFFFFFFFFull) | ((uint64_t)(uint32_t)count << 32)));
}

void ClearBoxSeenCount(CTreeCtrl& tree, HTREEITEM item) { SetBoxSeenCount(tree, item, 0); }
int GetBoxPhotoCount(CTreeCtrl& tree, HTREEITEM item) { return (int)(uint32_t)Data(tree, item); }
int GetBoxSeenCount(CTreeCtrl& tree, HTREEITEM item) { return (int)(uint32_t)(Data(tree, item) >> 32); }

int GetBoxImage(CTreeCtrl& tree, HTREEITEM item) {
  int image = 0, selected = 0;
  tree.GetItemImage(item, image, selected);
  return image;
}

void PropagateSeenIcon(CTreeCtrl& tree, HTREEITEM item) {
  for (HTREEITEM level = item; level;) {
    HTREEITEM parent = tree.GetParentItem(level);
    if (!parent) return;
    for (HTREEITEM s = tree.GetChildItem(parent); s; s = tree.GetNextSiblingItem(s))
      if (GetBoxImage(tree, s) != kBoxImageAllSeen) return;
    int own = GetBoxPhotoCount(tree, parent);
    if (own == 0 || own == GetBoxSeenCount(tree, parent)) tree.SetItemImage(parent, kBoxImageAllSeen, kBoxImageAllSeen);
    level = parent;
  }
}

BOOL AllSeen(CTreeCtrl& tree, HTREEITEM item) {
  for (HTREEITEM s = item; s; s = tree.GetNextSiblingItem(s)) {
    if (GetBoxImage(tree, s) != kBoxImageAllSeen) return FALSE;
    if (HTREEITEM child = tree.GetChildItem(s))
      if (!AllSeen(tree, child)) return FALSE;
  }
  return TRUE;
}

BOOL ChildrenSeen(CTreeCtrl& tree, HTREEITEM item) {
  HTREEITEM child = tree.GetChildItem(item);
  return child ? AllSeen(tree, child) : TRUE;
}

BOOL PruneEmptyBoxes(CTreeCtrl& tree, HTREEITEM item) {
  BOOL nothing = TRUE;
  for (HTREEITEM s = item; s;) {
    HTREEITEM next = tree.GetNextSiblingItem(s);
    if (HTREEITEM child = tree.GetChildItem(s)) PruneEmptyBoxes(tree, child);
    if (!tree.GetChildItem(s) && GetBoxPhotoCount(tree, s) == 0) {
      tree.DeleteItem(s);
      nothing = FALSE;
    }
    s = next;
  }
  return nothing;
}

void PruneBoxTree(CTreeCtrl& tree) {
  if (HTREEITEM root = tree.GetRootItem()) PruneEmptyBoxes(tree, root);
}
