// The album file dialog: opens an album of the construction, names the album
// being saved, or deletes albums. Its list shows the construction's albums;
// names, categories and creators are changed in the list or through the
// album information dialog.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "AlbumListCtrl.h"
#include "DialogHeader.h"
#include "Splitter.h"
#include "widgets/ResizingDialog.h"

enum { kAlbumTextMax = 128 };

class CAlbumFileDlg : public CResizingDialog {
 public:
  enum { IDD = 1554 };
  enum Mode { kOpen = 0, kSave = 1, kDelete = 2 };
  CAlbumFileDlg(CWnd* pParent, const char* title, const char* path, long construction, int mode,
                const char* description);

  UINT m_iconId = 128;
  BOOL m_preselect = FALSE;
  CString m_preselectPath;

  // Results after IDOK.
  CString m_resultPath, m_resultName, m_resultGroup, m_resultUser;
  long m_resultRow = -1;

  // The row of the construction's album with exactly these three texts,
  // or -1. bInUse tells whether another user holds it (pUser gets the name).
  long FindAlbum(const char* name, const char* group, const char* user, BOOL& bInUse, CString* pUser,
                 BOOL bReport) const;
  // The end of an in-place edit of a cell (columns 1 to 3); TRUE when the
  // text was taken. text null means the edit was cancelled.
  BOOL EndCellEdit(int item, int column, const char* text);
  // The album information button for the selected item.
  void ChangeAlbumInfo();
  // Moves the splitter by delta pixels (the bar itself too unless it has
  // moved already), the list and the preview with it; shows or hides the
  // preview.
  void MoveSplitter(int delta, BOOL bMoveBar = TRUE);
  void ShowPreview(BOOL bShow);

  CAlbumListCtrl& List() { return m_list; }
  // The proposed name of a new album: "新規アルバム", then with " (n)".
  static CString SuggestName(const CAlbumListCtrl& list);
  // Cuts a text to at most maxBytes, never in the middle of a double-byte
  // character.
  static CString CutToBytes(const CString& text, int maxBytes);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnPreviewCheck();
  afx_msg void OnProperties();
  afx_msg void OnInfoButton() { ChangeAlbumInfo(); }
  afx_msg void OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  void OkOpen();
  void OkSave();
  void OkDelete();
  void UpdateSelection();
  void UpdateButtons();
  void ReloadList();
  void ReadSettings();
  void WriteSettings();
  BOOL CheckLengths(const CString& name, const CString& group, const CString& user, BOOL bNameEmptyCheck);
  // Removes an album's file and its preview picture; FALSE when the file
  // could not be removed.
  BOOL DeleteAlbumFiles(const CString& path);

  int m_mode;
  long m_construction;
  CString m_title, m_description, m_initialPath;
  CString m_name, m_group, m_user;
  BOOL m_preview = FALSE;
  int m_splitterPos = 0;
  int m_gap = 0;
  CAlbumListCtrl m_list;
  CDialogHeader m_header;
  CToolTipCtrl m_tips;
  // The bar between the list and the preview, in place of static 1224.
  CSplitterControl m_splitter;
};

// The path of an album's preview picture: its folder and title with ".jpg".
CString AlbumPreviewPath(const char* albumPath);
