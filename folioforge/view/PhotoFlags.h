// The photo organisation flags: every photo that the chosen albums of the
// construction use is marked in the photo database. Each album is read into
// pages of its own, apart from the album being edited, by the reader of its
// format (the current one or the older variant).
#pragma once
#include <afxwin.h>

#include <functional>
#include <vector>

class CPageListObject;

struct AlbumFileEntry {
  CString name;
  CString path;
};

extern const char* const kMsgFlagsUpdated;  // "写真整理フラグを更新しました。"

// Reads an album's pages without changing the program's state; FALSE when
// the file is missing, of an unknown kind or not read whole (the reader
// reports why).
BOOL ReadAlbumPagesApart(const char* path, CPageListObject& pages);
// The photo keys of the photos and of the texts linked to photos, each once.
void CollectAlbumPhotoKeys(const CPageListObject& pages, CStringArray& keys);
// Progress over the pages of the albums read: start with their number,
// then one step a page.
struct FlagProgress {
  std::function<void(int)> start;
  std::function<void()> step;
};

// Marks the photos of the albums and reports; the albums that could not be
// read are named. Returns the number of albums read.
int UpdatePhotoFlags(long construction, const std::vector<AlbumFileEntry>& albums,
                     const FlagProgress* pProgress = nullptr);
