// The day's zip copy of the data tree file, kept beside it, and the trimming
// of old copies.
#include "BaseDoc.h"

#include "DocInternal.h"
#include "win/diskfull.h"
#include "win/savefile.h"

#include <mbstring.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/zip.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

namespace {

const int kBackupNameLength = 18;  // "DlvBakYYYYMMDD.zip"
const int kBackupsKept = 3;

CString FolderOf(const char* lpszPath) {
  char szDrive[_MAX_DRIVE] = "", szDir[_MAX_DIR] = "";
  _splitpath(lpszPath ? lpszPath : "", szDrive, szDir, nullptr, nullptr);
  return CString(szDrive) + szDir;
}

// Writes a zip archive holding the one file under its name and extension.
// The archive is written under a temporary name and renamed when complete,
// so that a failed or interrupted write never leaves a partial backup.
bool ZipFileSafely(const CString& strFile, const CString& strZip, CString& strError) {
  std::string src = doc::LinuxPath(strFile);
  struct stat st;
  if (src.empty() || stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    strError = "ファイルが見つかりません。";
    return false;
  }
  FILE* in = fopen(src.c_str(), "rb");
  if (!in) {
    strError = "ファイルを開けません。";
    return false;
  }
  win::SaveFile save(strZip);
  if (!save.Begin()) {
    fclose(in);
    strError = "バックアップファイルを作成できません。";
    return false;
  }
  bool ok = false;
  zipFile zf = zipOpen(save.TempLinuxPath().c_str(), APPEND_STATUS_CREATE);
  if (zf) {
    zip_fileinfo info = {};
    struct tm tmFile;
    localtime_r(&st.st_mtime, &tmFile);
    info.tmz_date.tm_sec = static_cast<uInt>(tmFile.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(tmFile.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(tmFile.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(tmFile.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(tmFile.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(tmFile.tm_year + 1900);
    char szName[_MAX_FNAME] = "", szExt[_MAX_EXT] = "";
    _splitpath(strFile, nullptr, nullptr, szName, szExt);
    CString strEntry = CString(szName) + szExt;
    int rc = zipOpenNewFileInZip(zf, strEntry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION);
    std::vector<char> buf(256 * 1024);
    errno = 0;
    while (rc == ZIP_OK) {
      size_t n = fread(buf.data(), 1, buf.size(), in);
      if (n == 0) {
        if (ferror(in)) rc = ZIP_ERRNO;
        break;
      }
      rc = zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(n));
    }
    int err = rc == ZIP_OK ? 0 : errno;
    if (rc == ZIP_OK) rc = zipCloseFileInZip(zf);
    int rcClose = zipClose(zf, nullptr);
    if (!err && (rc != ZIP_OK || rcClose != ZIP_OK)) err = errno;
    ok = rc == ZIP_OK && rcClose == ZIP_OK;
    // A full disk is named: which disk, and that it is full.
    if (!ok && win::IsDiskFullErrno(err))
      strError = (win::DiskFullText(strZip) + "\nバックアップファイルを作成できません。").c_str();
    else if (!ok)
      strError.Format("zip error %d", rc != ZIP_OK ? rc : rcClose);
  } else {
    strError = "zip error: cannot create the archive";
  }
  fclose(in);
  if (ok && !save.Commit()) {
    strError = "バックアップファイルを保存できません。";
    ok = false;
  }
  if (!ok) save.Abandon();
  return ok;
}

}  // namespace

CString CBaseDoc::GetBackupFileName(const char* lpszPath) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  CString s;
  s.Format("%sDlvBak%04d%02d%02d.zip", static_cast<LPCTSTR>(FolderOf(lpszPath)), st.wYear, st.wMonth, st.wDay);
  return s;
}

void CBaseDoc::BackupDlv(const char* lpszPath) {
  if (!lpszPath || !*lpszPath) return;
  CString strZip = GetBackupFileName(lpszPath);
  if (GetFileAttributes(strZip) != INVALID_FILE_ATTRIBUTES) return;
  CString strError;
  if (!ZipFileSafely(lpszPath, strZip, strError)) {
    // A construction opened for the first time has no file to keep yet.
    if (GetFileAttributes(lpszPath) != INVALID_FILE_ATTRIBUTES) AfxMessageBox(strError, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  DeleteOldBackupFileName(lpszPath);
}

void CBaseDoc::DeleteOldBackupFileName(const char* lpszPath) {
  CString strFolder = FolderOf(lpszPath);
  std::string folder = doc::LinuxPath(strFolder.IsEmpty() ? CString(".") : strFolder);
  if (folder.empty()) return;
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  int nCount = 0;
  CString strOldest;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch("DlvBak*.zip", name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    CString strName = name.c_str();  // the names counted are plain ASCII
    if (strName.GetLength() != kBackupNameLength) continue;
    ++nCount;
    if (strOldest.IsEmpty() || _mbsicmp(reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strName)),
                                        reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strOldest))) < 0)
      strOldest = strName;
  }
  closedir(d);
  if (nCount > kBackupsKept) {
    std::string victim = folder + "/" + static_cast<LPCTSTR>(strOldest);
    unlink(victim.c_str());  // a link is removed itself, never its target
  }
}
