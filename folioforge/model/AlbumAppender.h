// Appending the pages of one album file to another at file level, without
// loading either: the target's header takes the sum of the page counts and
// the source's page records follow the target's. The merged album is
// written as a new file that replaces the target only when complete.
#pragma once
#include <afxwin.h>

struct AlbumSummary {
  int status = 0;  // 7: an album file of the current version
  int pageCount = 0;
  int direction = 1;
  int editLock = 0;
};

// The largest page count an album file may hold: readers of the file take
// the count as a signed 16-bit number.
const int ALBUM_MAX_PAGES = 0x7FFF;

class CAlbumAppender {
 public:
  virtual ~CAlbumAppender() {}
  // 1 when the source's pages were appended to the target, else 0 with the
  // target as it was.
  int AppendAlbumFile(const char* target, const char* source);
  // 1 with the header's facts, 0 when the file cannot be opened or its
  // header cannot be read.
  int ReadAlbumSummary(const char* path, AlbumSummary& summary);
};
