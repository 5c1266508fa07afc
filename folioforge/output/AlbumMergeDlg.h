// The album merge dialog: the albums of the open construction, the list of
// albums to join in their order, and the new album's name, category and
// author.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "AlbumListCtrl.h"
#include "AlbumMerge.h"
#include "DialogHeader.h"
#include "PageInfoList.h"
#include "Splitter.h"
#include <widgets/ResizingDialog.h>

class CAlbumMergeDlg : public CResizingDialog {
 public:
  enum { IDD = 304 };
  explicit CAlbumMergeDlg(CWnd* parent = nullptr, long construction = -1);

  // The construction's albums; loaded on opening unless given before.
  std::vector<MergeEntry> m_albums;
  BOOL m_albumsGiven = FALSE;
  CString m_name, m_category, m_author;
  long m_construction;
  long m_newRow = -1;
  int m_splitterPos = 0;

  // The albums to join in the merge list's order; each entry of the list
  // owns its album's record.
  std::vector<MergeEntry> MergeOrder() const;
  void AddSelected(BOOL insert);
  void MoveCurrent(int step);
  void RemoveSelected();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnAdd() { AddSelected(FALSE); }
  afx_msg void OnInsert() { AddSelected(TRUE); }
  afx_msg void OnMoveUp() { MoveCurrent(-1); }
  afx_msg void OnMoveDown() { MoveCurrent(1); }
  afx_msg void OnRemove() { RemoveSelected(); }
  afx_msg void OnClear();
  afx_msg void OnSelectionChange() { UpdateButtons(); }
  afx_msg void OnNameChange() { UpdateButtons(); }
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  std::vector<int> SelectedAlbums() const;
  std::vector<int> SelectedEntries() const;
  void UpdateButtons();
  void ExchangeSettings(BOOL load);
  void MoveSplitter(int delta);
  void LoadAlbums();

  CPageInfoListBox m_mergeList;
  CAlbumListCtrl m_albumList;
  CSplitterControl m_splitter;
  CToolTipCtrl m_tips;
  CDialogHeader m_header;
  int m_gap = 0;
};
