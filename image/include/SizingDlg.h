// A resizable dialog base with a size grip.
#pragma once
#include <afxwin.h>

// The photo database library exports a resizable dialog base of the same
// names; this library's own stays in a namespace of its own, so that neither
// binds to the other's code when both are loaded.
namespace imagelib {
class CSizingCtrl : public CScrollBar {};

class CSizingDlg : public CDialog {
public:
  CSizingDlg(UINT nIDTemplate, CWnd* pParent);
  CSizingCtrl m_grip;
  enum { kGripId = 100, kGripSize = 13 };

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void PlaceGrip();
  DECLARE_MESSAGE_MAP()
};
}  // namespace imagelib
using imagelib::CSizingCtrl;
using imagelib::CSizingDlg;


