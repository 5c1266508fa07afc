// A page of the album's paper with its columns x rows card grid, as the
// layout dialogs show it.
#pragma once
#include <afxwin.h>

class CLayoutPreview : public CStatic {
 public:
  int m_columns = 1;
  int m_rows = 3;
  int m_direction = 1;  // 1 portrait, anything else landscape
  BOOL m_sunken = FALSE;
  // The page rectangle inside a client area of that size.
  static CRect PageRect(const CRect& client, int direction);
  // Draws the control's picture into a device context of the client size.
  void Draw(CDC* dc, const CRect& client) const;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
