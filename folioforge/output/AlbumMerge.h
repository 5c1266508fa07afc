// Joining saved albums of the open construction into one new album: the
// first album's file copied under the new album's name, the page records of
// the others appended, and a new album row that takes the page total and
// the paper direction.
#pragma once
#include <afxwin.h>

#include <vector>

// An album of the album list as the merge sees it.
struct MergeEntry {
  long row = -1;
  int position = 0;  // 1-based place in the album list
  int version = 0;   // 7 current file version, 0 unreadable, other: older
  CString name, category, author, path;
  int pageCount = 0;
  int direction = 1;
};

// The albums of a construction, in the album list's order, with the facts
// of their files' headers.
std::vector<MergeEntry> LoadMergeEntries(long construction);
// The version mark of an album file: 7 current, 1 an older layout, 0
// unreadable.
int AlbumFileVersion(const char* path, int* pPageCount = nullptr, int* pDirection = nullptr);

// "結合アルバム", or "結合アルバム (n)" with the first n that no album uses.
CString MakeDefaultMergeName(const std::vector<MergeEntry>& albums);

// The checks before a merge, with their messages: two or more entries, all
// of the current version, one paper direction; FALSE when refused.
BOOL ValidateMergeList(const std::vector<MergeEntry>& list);
// The check of a selection about to be added: FALSE with the message for the
// first album of another version.
BOOL CheckSelectedVersions(const std::vector<MergeEntry>& selection);

class CAlbumMerger {
 public:
  // Merges the list into a new album of the construction. Each album file
  // is read under its row's hold; an album another user holds stops the
  // merge with the holder's name. On success the new row is returned; on
  // any failure no row and no file remain and -1 is returned, the messages
  // shown.
  long MergeAlbums(const std::vector<MergeEntry>& list, const std::vector<MergeEntry>& albums, const CString& name,
                   const CString& category, const CString& author, long construction);
  CString m_newPath;

 private:
  long MergeInto(const std::vector<MergeEntry>& list, const std::vector<MergeEntry>& albums, const CString& name,
                 const CString& category, const CString& author, long construction);
};

int GetTotalPageCount(const std::vector<MergeEntry>& list);
