// The page entries of the page lists and the list box of album entries
// shown as "%3d %s" (position + 1, name), each entry owning a copy of the
// caller's record.
#pragma once
#include <afxcoll.h>
#include <afxwin.h>

#include "AlbumObjects.h"

// One page of a page list: three texts and three numbers; the first number
// is the 1-based page number, the second the entry's state.
class CPageInfoObject : public CObject {
  DECLARE_DYNAMIC(CPageInfoObject)
 public:
  CPageInfoObject() {}
  CString m_text[3];
  int m_value[3] = {0, 0, 0};
};

// The entries are their owner's: the list never deletes them.
class CPageInfoList : public CObList {
 public:
  CPageInfoList() : CObList(10) {}
  CPageInfoObject* GetAt(POSITION pos) const { return (CPageInfoObject*)CObList::GetAt(pos); }
};

// A field-by-field copy of an album entry (entries are not copyable).
CAlbumInfoObject* CopyAlbumInfo(const CAlbumInfoObject& from);

class CPageInfoListBox : public CListBox {
 public:
  // The destructor leaves the records alone; the owner calls DeleteAllItems
  // while the window still exists.
  ~CPageInfoListBox() override {}
  static CString TextOf(const CAlbumInfoObject& record);
  // The index of the new entry, or LB_ERR (the copy is then freed).
  int AddItem(const CAlbumInfoObject& record);
  int InsertItem(int index, const CAlbumInfoObject& record);
  // -1 for an index without entry.
  int DeleteItem(int index);
  void DeleteAllItems();
  // Exchanges texts and records; the selection of both places is kept
  // where it was. Nothing happens when either index has no entry.
  void SwapItems(int a, int b);
  CAlbumInfoObject* GetRecord(int index) const;
};
