#include "AlbumAppender.h"

#include <cstring>
#include <vector>

#include "AlbumIO.h"

namespace {

// Copies a file to another; the copy counts only when every byte arrived.
BOOL CopyWhole(const char* from, const char* to) {
  if (!CopyFile(from, to, FALSE)) return FALSE;
  CFileStatus a, b;
  return CFile::GetStatus(from, a) && CFile::GetStatus(to, b) && a.m_size64 == b.m_size64;
}

BOOL AppendPages(const char* target, const char* source, int total) {
  CFile t, s;
  if (!t.Open(target, CFile::modeReadWrite | CFile::shareExclusive)) return FALSE;
  if (!s.Open(source, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  try {
    ALBUMHEADER h;
    if (!ReadAlbumHeader(&t, h)) return FALSE;
    h.pageCount = (DWORD)total;
    t.SeekToBegin();
    if (!FileWrite(&t, h)) return FALSE;
    t.SeekToEnd();
    ALBUMHEADER sh;
    if (!ReadAlbumHeader(&s, sh)) return FALSE;
    std::vector<char> buf(8192);
    for (;;) {
      UINT n = s.Read(buf.data(), (UINT)buf.size());
      if (n == 0) break;
      t.Write(buf.data(), n);
    }
    t.Flush();
    t.Close();
  } catch (CFileException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int CAlbumAppender::ReadAlbumSummary(const char* path, AlbumSummary& summary) {
  summary = AlbumSummary();
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
  ALBUMHEADER h;
  if (!ReadAlbumHeader(&f, h)) return 0;
  if (std::memcmp(h.magic, "HLX1", 4) == 0 && h.major == 1 && h.minor == 0) {
    summary.status = 7;
    summary.pageCount = (int)h.pageCount;
    summary.direction = (int)h.direction;
    summary.editLock = (int)h.editLock;
  }
  return 1;
}

int CAlbumAppender::AppendAlbumFile(const char* target, const char* source) {
  AlbumSummary a, b;
  if (!ReadAlbumSummary(target, a) || !ReadAlbumSummary(source, b)) return 0;
  if (a.status != 7 || b.status != 7 || a.direction != b.direction) return 0;
  // The total is checked as it is, not cut to the file's 16-bit reading.
  if (a.pageCount < 0 || b.pageCount < 0 || a.pageCount + b.pageCount > ALBUM_MAX_PAGES) return 0;
  // Nothing is written without a complete backup.
  char tempDir[MAX_PATH] = {0}, backup[MAX_PATH] = {0};
  if (!GetTempPath(sizeof tempDir, tempDir) || !GetTempFileName(tempDir, "ALB", 0, backup)) return 0;
  if (!CopyWhole(target, backup)) {
    DeleteFile(backup);
    return 0;
  }
  BOOL ok = AppendPages(target, source, a.pageCount + b.pageCount);
  if (!ok && !CopyWhole(backup, target)) {
    // The target could not be put back: the backup is kept for the user.
    TRACE("album backup kept at %s\n", backup);
    return 0;
  }
  DeleteFile(backup);
  return ok ? 1 : 0;
}
