// Path, folder and file-information helpers of the document pages, the
// one-file zip archive and the theme test.
#include "DocUtil.h"

#include <afxwin.h>
#include <shellapi.h>
#include <win/pathmap.h>
#include <win/pathstat.h>

#include <minizip/zip.h>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Folder trees are created, deleted, copied and counted here, and file sizes, times and types are
// turned into display text. Paths arrive in Windows form and double-byte text, so byte scans must
// step over trail bytes, and calls to the system itself first map the path to its Linux form. The
// tree functions share one listing and one link-aware test of a path's kind, which keeps their
// recursion from following links. Most helpers report failure through an empty text, FALSE or -1,
// while the zip function also shows a message.
extern char** environ;

namespace {

// Null gives an empty text. All separators at the end go, so "C:\" becomes "C:" and "\" becomes
// empty; callers add their own separator again.
CString StripTrailingSlashes(const char* pszPath) {
  CString s(pszPath ? pszPath : "");
  while (!s.IsEmpty() && (s[s.GetLength() - 1] == '\\' || s[s.GetLength() - 1] == '/')) {
    // A trail byte of a double-byte character may be 0x5C: only a real
    // separator at the end goes.
    int n = s.GetLength();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(s));
    int i = 0;
    bool bTrail = false;
    // Only a walk from the start can tell a trail byte from a separator. For the two bytes 0x95
    // 0x5C, n is 2: the lead byte at i = 0 claims index 1, the last one, so bTrail is set and
    // nothing is cut.
    while (i < n - 1) {
      if (((b[i] >= 0x81 && b[i] <= 0x9F) || (b[i] >= 0xE0 && b[i] <= 0xFC)) && i + 1 < n) {
        if (i + 1 == n - 1) bTrail = true;
        i += 2;
      } else {
        ++i;
      }
    }
    if (bTrail) break;
    s = s.Left(n - 1);
  }
  return s;
}

// Kind of a path without following a final symbolic link.
enum class Kind { None, File, Folder, Link };

// A null, unmappable or missing path is None, and whatever is neither link nor directory counts as
// File. pst is filled only when the path exists.
Kind PathKind(const char* pszPath, struct stat* pst = nullptr) {
  std::string linux;
  if (!pszPath || !win::ToLinuxPath(pszPath, linux)) return Kind::None;
  struct stat st;
  if (lstat(linux.c_str(), &st) != 0) return Kind::None;
  if (pst) *pst = st;
  if (S_ISLNK(st.st_mode)) return Kind::Link;
  return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::File;
}

// Names in a folder, "." and ".." left out (by name).
std::vector<CString> ListFolder(const CString& strFolder) {
  // The names are collected in full before the caller acts, so deleting entries cannot disturb the
  // search. A folder that cannot be opened gives the same empty list as an empty one.
  std::vector<CString> names;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(strFolder + "\\*.*", &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0) names.emplace_back(fd.cFileName);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  return names;
}

// A link to a folder does not pass, since PathKind reports it as Link.
bool FolderListable(const CString& strFolder) { return PathKind(strFolder) == Kind::Folder; }

BOOL RemoveEntry(const CString& strPath) {
  // DeleteFile refuses a read-only file, so the attribute is cleared first.
  SetFileAttributes(strPath, FILE_ATTRIBUTE_NORMAL);
  return DeleteFile(strPath);
}

// The two texts a file list shows for each of its files, written without
// CString::Format (whose format conversion and measuring pass cost more
// than the stat itself in a list of thousands).
CString SizeText(long long n) {
  char buf[32];
  // Rounds up to whole kilobytes: 0 gives 0 KB, 1 and 1024 give 1 KB, 1025 gives 2 KB.
  std::snprintf(buf, sizeof buf, "%lld KB", (n + 1023) / 1024);
  return CString(buf);
}

// Writes v in at least `width` digits (zeros before), v >= 0.
char* PutDigits(char* p, int v, int width) {
  char tmp[12];
  int n = 0;
  // Digits come out lowest first and are then written back in reverse. With v = 7 and width 2, tmp
  // holds "7", then "70", and the output is "07". The do loop makes sure that 0 still yields a
  // digit.
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n < width) tmp[n++] = '0';
  while (n) *p++ = tmp[--n];
  // Returns the place after the last digit and writes no terminator, so that calls can be chained;
  // the caller ends the text.
  return p;
}

CString TimeText(time_t mt) {
  struct tm t;
  localtime_r(&mt, &t);
  char buf[64];
  const int year = t.tm_year + 1900;
  // PutDigits needs a value that is not negative, and the fast path is laid out for four-digit
  // years; other years take the general formatter.
  if (year < 0 || year > 9999) {
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", year, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return CString(buf);
  }
  // "%04d/%02d/%02d %02d:%02d:%02d"; the fields of a struct tm are in range.
  char* p = PutDigits(buf, year, 4);
  *p++ = '/';
  p = PutDigits(p, t.tm_mon + 1, 2);
  *p++ = '/';
  p = PutDigits(p, t.tm_mday, 2);
  *p++ = ' ';
  p = PutDigits(p, t.tm_hour, 2);
  *p++ = ':';
  p = PutDigits(p, t.tm_min, 2);
  *p++ = ':';
  p = PutDigits(p, t.tm_sec, 2);
  *p = 0;
  return CString(buf);
}

bool StatOf(const char* pszPath, struct stat& st) {
  return pszPath && win::StatPath(pszPath, st);
}

bool GetSize64(const char* pszPath, LONGLONG& n) {
  struct stat st;
  // A folder has no size to report, so it fails just like a missing file.
  if (!StatOf(pszPath, st) || S_ISDIR(st.st_mode)) return false;
  n = static_cast<LONGLONG>(st.st_size);
  return true;
}

}  // namespace

// The result keeps its closing separator: "C:\a\b.txt" gives "C:\a\".
CString GetFolderPart(const char* pszPath) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(pszPath ? pszPath : "", drive, dir, name, ext);
  return CString(drive) + dir;
}

// Only the last extension is dropped: "a.tar.gz" gives "a.tar".
CString GetFileNameNoExt(const char* pszPath) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(pszPath ? pszPath : "", drive, dir, name, ext);
  return CString(name);
}

CString GetFileTypeName(const char* pszPath) {
  SHFILEINFO info = {};
  // With SHGFI_USEFILEATTRIBUTES the type comes from the name and the attributes passed in, so the
  // file need not exist.
  if (!pszPath || !SHGetFileInfo(pszPath, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
    return CString();
  return CString(info.szTypeName);
}

CString GetFileSizeText(const char* pszPath) {
  LONGLONG n;
  if (!GetSize64(pszPath, n)) return CString();
  return SizeText(n);
}

CString GetFileTimeText(const char* pszPath) {
  struct stat st;
  return StatOf(pszPath, st) ? TimeText(st.st_mtime) : CString();
}

// One stat serves both texts, and either pointer may be null. A folder gets a time but an empty
// size; a missing path empties both.
void GetFileSizeTimeText(const char* pszPath, CString* pSize, CString* pTime) {
  struct stat st;
  bool found = StatOf(pszPath, st);
  if (pSize) *pSize = found && !S_ISDIR(st.st_mode) ? SizeText(st.st_size) : CString();
  if (pTime) *pTime = found ? TimeText(st.st_mtime) : CString();
}

BOOL GetFileByteSize(const char* pszPath, DWORD& dwSize) {
  LONGLONG n;
  dwSize = 0;
  if (!GetSize64(pszPath, n)) return FALSE;
  // Sizes beyond 32 bits are held at the maximum instead of wrapping: a file of exactly 4 GiB
  // would otherwise come out as 0.
  dwSize = n > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(n);
  return TRUE;
}

// Failure is -1 because 0 is the valid size of an empty file.
LONGLONG GetFileByteSize64(const char* pszPath) {
  LONGLONG n;
  return GetSize64(pszPath, n) ? n : -1;
}

BOOL IsFolder(const char* pszPath) {
  DWORD a = pszPath ? GetFileAttributes(pszPath) : INVALID_FILE_ATTRIBUTES;
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // first or a missing path would count as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL ShowFileProperties(const char* pszPath, CWnd* pOwner) {
  std::string linux;
  if (!pszPath || !win::ToLinuxPath(pszPath, linux) || access(linux.c_str(), F_OK) != 0) return FALSE;
  // The desktop's file manager shows its own properties window when it
  // offers the freedesktop file-manager interface on the session bus.
  const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* tool = "/usr/bin/dbus-send";
  if (bus && *bus && access(tool, X_OK) == 0) {
    char abs[PATH_MAX];
    std::string uri = "file://";
    // A file URI needs an absolute path; if realpath fails, the mapped path is used as it is.
    uri += realpath(linux.c_str(), abs) ? abs : linux.c_str();
    std::string items = "array:string:" + uri;
    // With --print-reply the tool waits for the answer, so its exit status tells whether a file
    // manager took the call. The list must end in a null pointer.
    const char* argv[] = {tool, "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                          "--type=method_call", "/org/freedesktop/FileManager1",
                          "org.freedesktop.FileManager1.ShowItemProperties", items.c_str(), "string:", nullptr};
    pid_t pid;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The printed reply and any error text of the child go to /dev/null, away from the program's
    // own output.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, tool, &fa, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    // Only a normal exit with status 0 counts as shown. A failed spawn, a signal or an error reply
    // falls through to the message box.
    if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) return TRUE;
  }
  // Otherwise a small box of our own with what the list pages show.
  CString strText;
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(pszPath, drive, dir, name, ext);
  // Format takes plain pointers, hence the casts; the temporary strings behind them live until the
  // call is done.
  strText.Format("名前:\t%s%s\n種類:\t%s\n場所:\t%s%s\nサイズ:\t%s\n更新日時:\t%s", name, ext,
                 static_cast<LPCTSTR>(GetFileTypeName(pszPath)), drive, dir,
                 static_cast<LPCTSTR>(GetFileSizeText(pszPath)), static_cast<LPCTSTR>(GetFileTimeText(pszPath)));
  CString strCaption = CString(name) + ext + "のプロパティ";
  ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, strText, strCaption, MB_OK | MB_ICONINFORMATION);
  return TRUE;
}

BOOL CreateFolder(const char* pszPath) {
  // The added separator lets the loop treat the last folder like the others: "C:\a\b" is tried as
  // "C:", "C:\a" and "C:\a\b".
  CString strPath = StripTrailingSlashes(pszPath) + "\\";
  if (strPath == "\\") return 0;
  // The result is that of the last CreateDirectory call. It stays 0 when every folder on the way
  // already exists and nothing had to be made.
  BOOL bResult = 0;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strPath));
  int n = strPath.GetLength();
  for (int i = 1; i < n; ++i) {
    if ((b[i - 1] >= 0x81 && b[i - 1] <= 0x9F) || (b[i - 1] >= 0xE0 && b[i - 1] <= 0xFC)) {
      // b[i] is the trail byte of a double-byte character, never a separator.
      continue;
    }
    if (b[i] != '\\' && b[i] != '/') continue;
    CString strPrefix = strPath.Left(i);
    bool bDrive = strPrefix.GetLength() == 2 && strPrefix[1] == ':';
    if (!bDrive && GetFileAttributes(strPrefix) == INVALID_FILE_ATTRIBUTES)
      bResult = CreateDirectory(strPrefix, nullptr);
    if (i == n - 1) break;
  }
  return bResult;
}

// A missing path, a file or a link returns 0 untouched. Contents go first because RemoveDirectory
// needs an empty folder; an entry that could not be deleted therefore shows up as the failure of
// that last call.
BOOL DeleteFolder(const char* pszPath) {
  CString strFolder = StripTrailingSlashes(pszPath);
  if (!FolderListable(strFolder)) return 0;
  for (const CString& name : ListFolder(strFolder)) {
    CString strItem = strFolder + "\\" + name;
    // A link to a folder is removed as a link: what it points to stays.
    if (PathKind(strItem) == Kind::Folder)
      DeleteFolder(strItem);
    else
      RemoveEntry(strItem);
  }
  return RemoveDirectory(strFolder);
}

bool CopyFileData(int in, int out) {
  for (;;) {
    // Null offsets make the kernel use and advance the positions of both descriptors, so each
    // round continues where the last one ended, up to 1 GiB at a time. The descriptors stay open
    // for the caller.
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // Only errors that mean the call cannot be used here lead to the fallback; others, such as a
    // full disk, end the copy. The fallback starts at the current positions, so bytes already
    // copied are not repeated.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    // Another file system or no support: plain reads and writes.
    static thread_local char buf[65536];
    for (;;) {
      ssize_t r = read(in, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return r == 0;
      // A write may take fewer bytes than asked. If 40000 of 65536 go out, off becomes 40000 and
      // the next round writes the remaining 25536.
      for (ssize_t off = 0; off < r;) {
        ssize_t w = write(out, buf + off, static_cast<size_t>(r - off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        off += w;
      }
    }
  }
}

BOOL CopyFolderTree(const char* pszSrc, const char* pszDest, BOOL bFailIfExists) {
  // CreateFolder returns 0 for a folder that already exists, so the destination must be new;
  // otherwise nothing is copied. The same holds for each subfolder on the way down.
  if (!CreateFolder(pszDest)) return 0;
  CString strSrc = StripTrailingSlashes(pszSrc), strDest = StripTrailingSlashes(pszDest);
  for (const CString& name : ListFolder(strSrc)) {
    CString strFrom = strSrc + "\\" + name, strTo = strDest + "\\" + name;
    switch (PathKind(strFrom)) {
      case Kind::Folder:
        if (!CopyFolderTree(strFrom, strTo, bFailIfExists)) return 0;
        break;
      case Kind::File:
        // The result of a single file copy is not passed on: the return value speaks for the
        // folders only.
        CopyFile(strFrom, strTo, bFailIfExists);
        break;
      default:  // links are not followed out of the tree
        break;
    }
  }
  return 1;
}

// Folders themselves are not counted, only what lies in them. A link counts as one, even if it
// points to a folder, and a missing folder gives 0.
int CountFolderFiles(const char* pszPath) {
  CString strFolder = StripTrailingSlashes(pszPath);
  int n = 0;
  for (const CString& name : ListFolder(strFolder)) {
    CString strItem = strFolder + "\\" + name;
    if (PathKind(strItem) == Kind::Folder)
      n += CountFolderFiles(strItem);
    else
      ++n;
  }
  return n;
}

void SelectComboString(CComboBox* pCombo, CString strText) {
  if (!pCombo || strText.IsEmpty()) return;
  // The search covers the whole list from the top and ignores case. Without a match the current
  // selection stays.
  int i = pCombo->FindStringExact(-1, strText);
  if (i != CB_ERR) pCombo->SetCurSel(i);
}

CString FormatCommaNumber(LONGLONG nValue) {
  if (nValue < 0) return CString();
  // Groups of three digits are stored lowest first: 1234567 becomes 567, 234, 1. The do loop gives
  // 0 its one group, so groups.back() is valid.
  std::vector<int> groups;
  do {
    groups.push_back(static_cast<int>(nValue % 1000));
    nValue /= 1000;
  } while (nValue > 0);
  CString s, part;
  s.Format("%d", groups.back());
  // Starts below the highest group, already written without padding, and runs down to index 0. The
  // zeros matter: 1005 is stored as 5 and 1, and must read "1,005".
  for (size_t i = groups.size() - 1; i-- > 0;) {
    part.Format(",%03d", groups[i]);
    s += part;
  }
  return s;
}

int CompareFileListItems(const void* p1, const void* p2) {
  // The sorted array holds pointers to items, so each argument is a pointer to such a pointer.
  const auto* a = *static_cast<CFileListItem* const*>(p1);
  const auto* b = *static_cast<CFileListItem* const*>(p2);
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a->m_data.cFileName);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b->m_data.cFileName);
  // Letters compare without case; a double-byte character compares whole, so
  // that its trail byte is never taken for a letter.
  for (;;) {
    bool bLeadX = (*x >= 0x81 && *x <= 0x9F) || (*x >= 0xE0 && *x <= 0xFC);
    bool bLeadY = (*y >= 0x81 && *y <= 0x9F) || (*y >= 0xE0 && *y <= 0xFC);
    unsigned cx = *x, cy = *y;
    // A lead byte right before the terminator is taken as a single byte, so that the step below
    // cannot jump past the end of the name.
    if (bLeadX && x[1]) cx = (cx << 8) | x[1];
    else if (cx >= 'A' && cx <= 'Z') cx += 'a' - 'A';
    if (bLeadY && y[1]) cy = (cy << 8) | y[1];
    else if (cy >= 'A' && cy <= 'Z') cy += 'a' - 'A';
    if (cx != cy) return cx < cy ? -1 : 1;
    if (!cx) return 0;
    // A value above 0xFF was built from two bytes, so the pointer moves by two; this keeps both
    // names on character boundaries.
    x += cx > 0xFF ? 2 : 1;
    y += cy > 0xFF ? 2 : 1;
  }
}

BOOL ZipOneFile(const char* pszFile, const char* pszZip) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(pszFile ? pszFile : "", drive, dir, name, ext);
  // The entry carries only name and extension, so no folder of the source path gets into the
  // archive.
  CString strEntry = CString(name) + ext;
  std::string src, zipPath;
  int err = ZIP_OK;
  const char* what = nullptr;
  zipFile zf = nullptr;
  // The archive's path is mapped last: if any earlier check fails, zipPath is still empty and the
  // cleanup below has nothing to remove.
  if (!pszFile || !pszZip || !win::ToLinuxPath(pszFile, src) || !win::ToLinuxPath(pszZip, zipPath)) {
    err = ZIP_PARAMERROR;
  } else if (!(zf = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE))) {
    err = ZIP_ERRNO;
    what = pszZip;
  } else {
    FILE* in = fopen(src.c_str(), "rb");
    if (!in) {
      err = ZIP_ERRNO;
      what = pszFile;
    } else {
      zip_fileinfo info = {};
      struct stat st;
      if (fstat(fileno(in), &st) == 0) {
        struct tm t;
        localtime_r(&st.st_mtime, &t);
        info.tmz_date.tm_year = t.tm_year + 1900;
        // minizip counts months from 0 like struct tm, so the month goes over unchanged, while the
        // year is given in full.
        info.tmz_date.tm_mon = t.tm_mon;
        info.tmz_date.tm_mday = t.tm_mday;
        info.tmz_date.tm_hour = t.tm_hour;
        info.tmz_date.tm_min = t.tm_min;
        info.tmz_date.tm_sec = t.tm_sec;
      }
      // Names inside the archive are kept in the system's code page, as the
      // archive tools of the users' systems read them.
      err = zipOpenNewFileInZip64(zf, strEntry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1);
      std::vector<char> buf(1 << 16);
      size_t got;
      while (err == ZIP_OK && (got = fread(buf.data(), 1, buf.size(), in)) > 0)
        err = zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(got));
      // fread returns 0 both at the end and on a read error; ferror tells them apart, so that a
      // half-read file is not archived as complete.
      if (err == ZIP_OK && ferror(in)) {
        err = ZIP_ERRNO;
        what = pszFile;
      }
      if (err == ZIP_OK) err = zipCloseFileInZip(zf);
      fclose(in);
    }
    // Closed on failure too, since this releases the handle. Its own error counts only if nothing
    // failed before, so the first cause is the one reported.
    int closeErr = zipClose(zf, nullptr);
    if (err == ZIP_OK) err = closeErr;
  }
  if (err == ZIP_OK) return TRUE;
  // After a failure no partial archive is left behind. An earlier file of that name is not kept
  // either, as APPEND_STATUS_CREATE starts it anew.
  if (!zipPath.empty()) unlink(zipPath.c_str());
  CString strMsg;
  switch (err) {
    case ZIP_ERRNO:
      // An archive write error may arrive without a file name, in which case what is null and the
      // second line stays blank.
      strMsg.Format("ファイルの入出力に失敗しました。\n%s", what ? what : "");
      break;
    case ZIP_PARAMERROR:
      strMsg = "ZIPファイルのパラメータが正しくありません。";
      break;
    case ZIP_BADZIPFILE:
      strMsg = "ZIPファイルが正しくありません。";
      break;
    default:
      strMsg.Format("ZIPファイルの作成に失敗しました。(%d)", err);
      break;
  }
  if (strMsg.GetLength() > 2047) strMsg = strMsg.Left(2047);
  AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

