// Drag sources of the class library. A data source offers blocks in
// clipboard formats and starts a drag with them; a file drop list (CF_HDROP)
// is offered to other programs as a list of file URIs (text/uri-list), the
// other formats as the clipboard offers them.
#pragma once
#include <afxwin.h>

#include <string>
#include <vector>

#ifndef DROPEFFECT_NONE
typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#endif
typedef WORD CLIPFORMAT;

class COleDataSource : public CCmdTarget {
 public:
  COleDataSource();
  ~COleDataSource() override;
  // The source keeps the block and frees it when emptied.
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, void* lpFormatEtc = nullptr);
  void Empty();
  // Starts a drag and answers what the target did. Under the test hook (and
  // without a display) no drag runs: the offer is recorded and the answer is
  // DROPEFFECT_NONE.
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT lpRectStartDrag = nullptr, void* pDropSource = nullptr);
  // The local files (UTF-8 paths) a CF_HDROP block names, in order.
  static std::vector<std::string> FilesOfDropBlock(HGLOBAL hGlobal);

 private:
  struct Item {
    CLIPFORMAT format;
    HGLOBAL block;
  };
  std::vector<Item> m_items;
};

// What the last drag of this program offered: its files as local paths, and
// the URI list as other programs receive it.
struct AfxDragRecord {
  std::vector<std::string> files;
  std::string uriList;
  int drags = 0;
};
const AfxDragRecord& AfxGetLastDrag();
