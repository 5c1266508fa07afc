// The facts of one album: its construction, name, category and creator from
// the album row, where its file lies, the file's size and times; with Shift
// held while it opens, a button that sends the album to the support centre.
#pragma once
#include <afxwin.h>

#include "DialogHeader.h"

class CAlbumPropertyDlg : public CDialog {
 public:
  enum { IDD = 243 };
  CAlbumPropertyDlg(CWnd* parent, long albumRow);

  long m_row;
  CString m_construction, m_name, m_category, m_author, m_path;
  // Whether Shift is down when the dialog opens (-1: ask the keyboard).
  int m_shiftDown = -1;
  // The file time as the dialog shows it.
  static CString FormatTime(const CTime& t);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSupport();
  DECLARE_MESSAGE_MAP()
  CDialogHeader m_header;
};
