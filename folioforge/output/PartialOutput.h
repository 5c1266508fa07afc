// The page range of a partial album output, and the preview picture of an
// album that lies beside its file and the control that shows it.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "DialogHeader.h"

class CPartialOutputDlg : public CDialog {
 public:
  enum { IDD = 214 };
  CPartialOutputDlg(CWnd* parent, int first, int last);
  int GetStartPage() const { return m_first; }
  int GetEndPage() const { return m_last; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  int m_first, m_last, m_pageCount;
  CDialogHeader m_header;
};

// "<folder><title>.jpg" for an album file.
CString GetAlbumPreviewPath(const char* albumPath);

class CAlbumPreview : public CStatic {
 public:
  ~CAlbumPreview() override;
  void SetAlbumPath(const char* path);
  void DrawPreview();
  // Whether the cached image shows a picture (FALSE: the text instead).
  BOOL m_showsPicture = FALSE;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  void Release();
  CString m_path;
  CDC* m_cache = nullptr;
  CBitmap* m_bitmap = nullptr;
  CBitmap* m_oldBitmap = nullptr;
  CRect m_cachedFor;
};
