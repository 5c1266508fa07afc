// The list of a construction's albums: one item per album row whose file
// path is known, with the row's texts, the file's facts and who holds it.
// Used by the album file dialog and by the album merge.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <memory>
#include <vector>

#include "AlbumObjects.h"
#include "EditListCtrl.h"

// A progress display for long list loads; the dialog's owner supplies it.
class CAlbumLoadProgress {
 public:
  virtual ~CAlbumLoadProgress() {}
  virtual void SetText(const CString& text) = 0;
  virtual void Step() = 0;
};
// Made with the owner and the number of rows; null shows nothing.
using AlbumProgressFactory = std::function<std::unique_ptr<CAlbumLoadProgress>(CWnd* pOwner, int count)>;
AlbumProgressFactory& AlbumListProgressFactory();

// Services of the album file dialog that live above the model: the first
// page's preview shown in the placeholder static, and the album property
// dialog for a row. Empty ones do nothing.
struct AlbumFileServices {
  std::function<void(CWnd* pPlaceholder, const CString& albumPath)> showPreview;
  std::function<void(CWnd* pParent, long row)> showProperties;
};
AlbumFileServices& GetAlbumFileServices();

enum { kAlbumListColumns = 9 };

// Name, category and creator are edited in place (the owner starts and
// checks the edits); sizing, scrolling and the wheel end an edit first.
class CAlbumListCtrl : public CEditListCtrl {
  DECLARE_DYNAMIC(CAlbumListCtrl)
 public:
  CAlbumListCtrl();
  ~CAlbumListCtrl() override;

  long m_construction = -1;
  // Rebuilds the entries from the photo database.
  void LoadAlbumList();
  // Rebuilds the items from the entries; the selection is lost.
  void FillList();
  void LoadIcons();
  // Sorts again by the last sorted column.
  void Resort();
  // Sorts by a column; a second call on the same column turns the order.
  void SortByColumn(int column);
  // Selects and shows the first item whose file path equals the path,
  // ignoring case; FALSE when none does.
  BOOL SelectByPath(const char* path);
  void DeleteEntries();
  // Takes an entry made by the owner (shown at the next FillList).
  void AddEntry(std::unique_ptr<CAlbumInfoObject> e) { m_entries.push_back(std::move(e)); }

  int GetEntryCount() const { return (int)m_entries.size(); }
  CAlbumInfoObject* GetEntry(int i) const { return m_entries[i].get(); }
  CAlbumInfoObject* GetItemEntry(int item) const { return (CAlbumInfoObject*)GetItemData(item); }
  // The text a cell shows for an entry.
  static CString CellText(const CAlbumInfoObject& e, int column);
  // Writes a cell of the entry's item again.
  void UpdateItem(int item);

  int m_sortColumn = -1;
  // Set means descending for the column's last sort.
  BOOL m_descending[kAlbumListColumns] = {};

 protected:
  std::vector<std::unique_ptr<CAlbumInfoObject>> m_entries;
  CImageList m_images;
  // The headings' sort arrows.
  CImageList m_arrows;
  // A column dragged narrower than 12 pixels is set to 12.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
  DECLARE_MESSAGE_MAP()
};

void InitAlbumListColumns(CListCtrl* pList);
// The least width of a column: 12, and for the time columns their whole
// text in the list's font.
int AlbumListMinimumWidth(CListCtrl* pList, int column);

// The sort orders of the columns, each negative, 0 or positive.
int CompareAlbumIndexes(const CAlbumInfoObject& a, const CAlbumInfoObject& b);
int CompareAlbumNames(const CAlbumInfoObject& a, const CAlbumInfoObject& b);
int CompareAlbumColumn(int column, const CAlbumInfoObject& a, const CAlbumInfoObject& b);
