// The find dialog and its results window, the image information of a photo
// and the update of the photo organisation flags.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <functional>
#include <vector>

#include "DialogHeader.h"
#include "PhotoFlags.h"
#include <widgets/ResizingDialog.h>

// Dialog 140: the search text, exact match and the page range.
class CFindDlg : public CDialog {
 public:
  enum { IDD = 140 };
  CFindDlg(CWnd* pParent, int firstPage, int pageCount, BOOL bExact);
  CString m_text;
  int m_first, m_last, m_count;
  BOOL m_exact;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTextChange();
  DECLARE_MESSAGE_MAP()
  int m_firstAllowed;
  CDialogHeader m_header;
};

// Window 158: the hits of the last find; a click jumps to the hit's page.
class CFindResultDlg : public CResizingDialog {
 public:
  enum { IDD = 158 };
  CFindResultDlg();
  BOOL CreateHidden(CWnd* pParent);
  void AddHit(int page, const char* text);
  void ClearHits();
  int GetHitCount() const;
  // Called with the 1-based page of a clicked hit.
  std::function<void(int)> m_jump;
  // The row of a click at a point of the list (beside the columns the row
  // at that height), or -1.
  int RowFromPoint(CPoint pt);
  void ClickRow(CPoint listPoint);
  CListCtrl m_list;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { ShowWindow(SW_HIDE); }
  void OnCancel() override { ShowWindow(SW_HIDE); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
  CDialogHeader m_header;
};

// Dialog 1548: file name, kind, pixel size, file size and times of a photo.
class CImageInfoDlg : public CDialog {
 public:
  enum { IDD = 1548 };
  CImageInfoDlg(CWnd* pParent, const char* displayName, const char* path, const BITMAPINFOHEADER* pHeader);
  // "%d X %d (%dBitColors)" from the file, else from the loaded image.
  static CString PictureSizeText(const char* path, const BITMAPINFOHEADER* pHeader);
  static CString FormatText(const char* path);
  static CString ShownName(const char* displayName, const char* path);

 protected:
  BOOL OnInitDialog() override;
  CString m_name, m_path;
  BITMAPINFOHEADER m_header;
  BOOL m_hasHeader;
};

// Dialog 1549: the albums of the construction whose files exist; "更新"
// marks the photos of the chosen ones.
class CFlagUpdateDlg : public CResizingDialog {
 public:
  enum { IDD = 1549 };
  CFlagUpdateDlg(CWnd* pParent, long construction, const char* albumPath);
  // The construction's albums with an existing file, in byte order of name.
  static std::vector<AlbumFileEntry> LoadAlbums(long construction);
  std::vector<AlbumFileEntry> m_albums;
  BOOL m_albumsGiven = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSelectAll();
  afx_msg void OnSelChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  void UpdateButtons();
  long m_construction;
  CString m_albumPath;
  CListBox m_list;
};
