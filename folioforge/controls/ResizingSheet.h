// A property sheet and pages that follow the size of the dialog that hosts
// them: the sheet's tab control fills the sheet, and a page moves or
// stretches its controls by layout entries (flags in the high word, the
// control id in the low word: 1 move right, 2 move down, 4 stretch the
// width, 8 stretch the height).
#pragma once
#include <afxwin.h>
#include <afxdlgs.h>

class CResizingPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CResizingPropertySheet)
 public:
  CResizingPropertySheet(LPCTSTR caption, CWnd* pParent = nullptr, UINT iSelectPage = 0);
  ~CResizingPropertySheet() override {}

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CResizingPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CResizingPropertyPage)
 public:
  explicit CResizingPropertyPage(UINT nIDTemplate = 0);
  ~CResizingPropertyPage() override;
  void AddResizeCtrl(UINT id, WORD flags) { m_layout.Add(MAKELONG(id, flags)); }

  // Moves the controls of a window by its layout entries for a client area
  // that grew by dx, dy.
  static void MoveControls(CWnd* pParent, const CDWordArray& layout, int dx, int dy);

  BOOL m_bSizeGrip = TRUE;
  int m_reservedWidth = 0;
  int m_reservedHeight = 0;
  int m_lastWidth = 0;
  int m_lastHeight = 0;
  BOOL m_bResized = FALSE;
  CDWordArray m_layout;

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
