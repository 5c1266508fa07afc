// Photo file information as label and value lists, and the folder listing.
#include "imgfile.h"
#include "imgcodec.h"

#include <FSExifToolKit.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

int GetImageFileType(const char* path) {
  // Drawings have no format name of their own here. A ".tiff" photo is
  // named TIFF like a ".tif" one: the photo loading reads both (scanners and
  // cameras on this system write ".tiff"), and its information must not
  // call a photo it shows unsupported.
  ImgFormat f = ImgFormatOf(path);
  if (f == IMG_DXF) return IMG_UNKNOWN;
  return f;
}

namespace {
// The numbers are those GetImageFileType returns; a value outside 1 to 8 is named as unsupported.
const char* FormatName(int kind) {
  switch (kind) {
    case 1: return "Photo CD";
    case 2: return "Flash Pix";
    case 3: return "BITMAP";
    case 4: return "JPEG";
    case 5: return "GIF";
    case 6: return "TIFF";
    case 7: return "RLE";
    case 8: return "不明";
    default: return "未サポート";
  }
}

// Puts a comma wherever the digits still to come are a multiple of three: 1234567 has seven
// digits, so commas go before index 1 and index 4, giving 1,234,567. The i > 0 test keeps 123456
// from starting with one.
CString Grouped(unsigned long long n) {
  CString digits;
  digits.Format("%llu", n);
  CString out;
  int len = digits.GetLength();
  for (int i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) out += ",";
    out += digits[i];
  }
  return out;
}

// File times are kept in UTC, hence the step through local time. A time that cannot be converted
// gives an empty string.
CString LocalTimeText(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return CString();
  CString s;
  s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return s;
}
}

void AppendKBytes(CString& text, DWORD bytes) {
  // Rounds up, so 1025 bytes count as 2 KB and 0 bytes as 0 KB. Testing the remainder avoids
  // adding 1023 first, which could wrap a DWORD near its upper end.
  unsigned long long kb = bytes / 1024 + (bytes % 1024 ? 1 : 0);
  text += Grouped(kb) + " KB";
}

int GetPhotoFileInfo(const char* path, CStringArray* names, CStringArray* values) {
  // The lambdas capture nothing and only adapt the path to CString, so one static set serves every
  // call. GetPhotoFileInfoWith takes the readers as a parameter and can therefore run with others.
  static const PhotoSizeReaders own = {
      [](const char* p, unsigned long& w, unsigned long& h, unsigned long& bits) {
        CString s(p);
        return CFileRead::GetInfoImage(s, w, h, bits);
      },
      [](const char* p) {
        CString s(p);
        return CFileRead::LoadPicture(s);
      }};
  return GetPhotoFileInfoWith(path, names, values, own);
}

// Either list may be null. Labels are added first and values last, so a return of 0 leaves the
// labels in names and nothing new in values.
int GetPhotoFileInfoWith(const char* path, CStringArray* names, CStringArray* values, const PhotoSizeReaders& readers) {
  static const char* const kLabels[] = {"ファイル名", "ファイルサイズ", "画像サイズ", "フォーマット", "更新日時", "Exif撮影日時"};
  if (names)
    for (const char* l : kLabels) names->Add(l);
  // A null path is a request for the labels alone and counts as success.
  if (!path) return 1;
  int kind = GetImageFileType(path);
  unsigned long w = 0, h = 0, bits = 0;
  // Kinds 1 to 4 get their size from the header reader. The others are loaded as a whole picture,
  // measured and freed at once, which costs far more time and memory.
  if (kind >= 1 && kind <= 4) {
    if (!readers.headerSize(path, w, h, bits)) return 0;
  } else {
    void* dib = readers.loadPicture(path);
    if (!dib) return 0;
    w = (unsigned long)DibWidth(dib);
    h = (unsigned long)DibHeight(dib);
    bits = (unsigned long)DibBitCount(dib);
    DibFree(dib);
  }
  if (kind == 5 && bits > 8) bits = 8;
  CString format = FormatName(kind);
  // Rounds to the nearest ten thousand pixels: 1600 x 1200 is 1920000, plus 5000 and divided by
  // 10000 gives 192. Under 5000 pixels the result is 0 and the count is left out of the text. The
  // cast keeps the product from overflowing where unsigned long has 32 bits.
  unsigned long long n = ((unsigned long long)w * h + 5000) / 10000;
  CString size;
  if (n) size.Format("%lu X %lu (%llu万画素)", w, h, n);
  else size.Format("%lu X %lu", w, h);
  CString fileSize, updated;
  WIN32_FIND_DATA fd;
  // If the entry is not found, size and date stay empty, yet the function goes on and succeeds.
  HANDLE f = FindFirstFileA(path, &fd);
  if (f != INVALID_HANDLE_VALUE) {
    FindClose(f);
    AppendKBytes(fileSize, fd.nFileSizeLow);
    updated = LocalTimeText(fd.ftLastWriteTime);
  }
  CString shot;
  char dt[32] = "";
  if (FSExifToolKit::FSGetDateTimeOriginal(path, dt)) {
    // The pieces are cut at the fixed positions of the Exif form: "2004:05:06 07:08:09" becomes
    // "2004/05/06 07:08:09".
    CString s(dt);
    shot.Format("%s/%s/%s %s:%s:%s", (LPCTSTR)s.Mid(0, 4), (LPCTSTR)s.Mid(5, 2), (LPCTSTR)s.Mid(8, 2), (LPCTSTR)s.Mid(11, 2),
                (LPCTSTR)s.Mid(14, 2), (LPCTSTR)s.Mid(17, 2));
  } else if (kind == 4) {
    shot = "【Exif情報がありません】";
  }
  if (kind == 4) {
    char ver[8] = "";
    if (FSExifToolKit::FSGetExifVersion(path, ver)) {
      // The version comes as digits: "0220" reads as 220, split into 2 and 20, and the trailing
      // zero is dropped to show Exif2.2, while "0221" shows Exif2.21. Text that is no number reads
      // as 0 and adds nothing.
      int v = std::atoi(ver);
      if (v > 100 && v < 10000) {
        int major = v / 100, minor = v % 100;
        if (minor % 10 == 0) minor /= 10;
        CString add;
        add.Format(" (Exif%d.%d)", major, minor);
        format += add;
      }
    }
  }
  char fname[_MAX_FNAME] = "", ext[_MAX_EXT] = "";
  _splitpath(path, nullptr, nullptr, fname, ext);
  if (values) {
    // The order must match kLabels, since a value belongs to its label only by position. Unknown
    // values are added as empty strings to keep the two lists in step.
    values->Add(CString(fname) + ext);
    values->Add(fileSize);
    values->Add(size);
    values->Add(format);
    values->Add(updated);
    values->Add(shot);
  }
  return 1;
}

// ---- folder listing ----

void CInfoList::RemoveAll() {
  // The list owns its entries. GetNext moves pos on before the entry it returns is deleted, so the
  // walk never touches freed memory.
  POSITION pos = GetHeadPosition();
  while (pos) delete GetNext(pos);
  // Drops the pointers, which by now refer to deleted objects.
  CObList::RemoveAll();
}

CFileIO::CFileIO() { std::memset(&m_data, 0, sizeof m_data); }
CFileIO::~CFileIO() {}

// Appends to the list without clearing it, and returns the total count, including entries that
// were there before. A folder that cannot be read leaves the count unchanged.
int CFileIO::MakeFileList(CObList& list, const char* folder, int flags) {
  CString dir(folder);
  if (!dir.IsEmpty()) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>((LPCTSTR)dir);
    int n = dir.GetLength();
    // In double-byte code pages such as Shift-JIS the second byte of a character can equal a
    // backslash, so the last byte is stripped only when it is a character of its own. The
    // separator added next is then never doubled.
    if (s[n - 1] == '\\' && !_ismbstrail(s, s + n - 1)) dir = dir.Left(n - 1);
  }
  dir += "\\";
  std::string native;
  if (!win::ToLinuxPath(dir.Left(dir.GetLength() - 1), native)) return (int)list.GetCount();
  WIN32_FIND_DATA fd;
  HANDLE f = FindFirstFileA(dir + "*", &fd);
  if (f == INVALID_HANDLE_VALUE) return (int)list.GetCount();
  do {
    // In a do-while loop, continue jumps to the condition, so the next entry is still fetched.
    if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
    DWORD attributes = fd.dwFileAttributes;
    // A link is listed as what it is and never as a folder.
    struct stat st;
    // lstat looks at the link itself instead of its target. With the directory bit cleared, a link
    // to a folder is selected by the file flag below.
    if (lstat((native + "/" + win::ToUtf8(fd.cFileName)).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      attributes = (attributes & ~FILE_ATTRIBUTE_DIRECTORY) | FILE_ATTRIBUTE_REPARSE_POINT;
    bool isDir = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Bit 1 asks for folders and bit 2 for everything else: 3 lists both, 0 lists nothing.
    if (isDir ? !(flags & 1) : !(flags & 2)) continue;
    // The list receives a bare pointer. CInfoList::RemoveAll deletes such entries; a plain CObList
    // only forgets them.
    CFileInfo* info = new CFileInfo;
    info->m_name = fd.cFileName;
    info->m_attributes = attributes;
    list.AddTail(info);
  } while (FindNextFileA(f, &fd));
  FindClose(f);
  return (int)list.GetCount();
}

int CFileIO::GetFileInfo(const char* path, WIN32_FIND_DATA* data) {
  if (!path || !*path || !data) return 0;
  // The full path may be of any length: ask for the size first.
  DWORD need = GetFullPathNameA(path, 0, nullptr, nullptr);
  if (!need) return 0;
  std::vector<char> full(need + 1, 0);
  DWORD n = GetFullPathNameA(path, (DWORD)full.size(), full.data(), nullptr);
  // On success the length excludes the terminator, so a value at or above the buffer size means
  // that the path did not fit.
  if (!n || n >= full.size()) return 0;
  // The length test keeps the backslash of a root such as "C:\", while "C:\photos\" loses its last
  // one.
  if (n > 3 && full[n - 1] == '\\' &&
      !_ismbstrail(reinterpret_cast<unsigned char*>(full.data()), reinterpret_cast<unsigned char*>(full.data() + n - 1)))
    full[n - 1] = 0;
  // The name is looked up as it stands: "*" and "?" are ordinary characters
  // of Linux file names, not patterns.
  WIN32_FILE_ATTRIBUTE_DATA a;
  std::string native;
  if (!GetFileAttributesExA(full.data(), GetFileExInfoStandard, &a) || !win::ResolvePath(full.data(), native)) return 0;
  // The caller's structure is first touched here, after every lookup has succeeded; a return of 0
  // leaves it as it was.
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = a.dwFileAttributes;
  data->ftCreationTime = a.ftCreationTime;
  data->ftLastAccessTime = a.ftLastAccessTime;
  data->ftLastWriteTime = a.ftLastWriteTime;
  data->nFileSizeHigh = a.nFileSizeHigh;
  data->nFileSizeLow = a.nFileSizeLow;
  // The entry's own name as the folder stores it.
  size_t slash = native.find_last_of('/');
  std::string name = win::FromUtf8(slash == std::string::npos ? native : native.substr(slash + 1));
  // A name too long for the field is cut and still terminated.
  lstrcpynA(data->cFileName, name.c_str(), MAX_PATH);
  return 1;
}
