#include "AlbumAppender.h"

#include <cstring>
#include <vector>

#include "AlbumIO.h"

#include <win/savefile.h>

namespace {

// Copies what is left of one file to another; FALSE when a read or write fails.
BOOL CopyRest(CFile& from, CFile& to) {
  std::vector<char> buf(65536);
  for (;;) {
    UINT n = from.Read(buf.data(), (UINT)buf.size());
    if (n == 0) return TRUE;
    to.Write(buf.data(), n);
  }
}

// Writes the merged album to `out`: the target's header with the sum of the
// page counts, the target's pages, then the source's pages.
BOOL WriteMerged(const char* target, const char* source, int total, const char* out) {
  CFile t, s, o;
  if (!t.Open(target, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  if (!s.Open(source, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  if (!o.Open(out, CFile::modeCreate | CFile::modeWrite)) return FALSE;
  try {
    ALBUMHEADER h, sh;
    if (!ReadAlbumHeader(&t, h) || !ReadAlbumHeader(&s, sh)) return FALSE;
    h.pageCount = (DWORD)total;
    if (!FileWrite(&o, h)) return FALSE;
    if (!CopyRest(t, o) || !CopyRest(s, o)) return FALSE;
    o.Close();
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
  // The merged album is a new file that replaces the target only when
  // complete: the target is never written in place.
  win::SaveFile save(target);
  if (!save.Begin()) return 0;
  if (!WriteMerged(target, source, a.pageCount + b.pageCount, save.TempPath())) return 0;
  return save.Commit() ? 1 : 0;
}
