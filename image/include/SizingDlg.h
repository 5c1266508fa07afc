// A resizable dialog base with a size grip, and the header band at the top of
// a dialog (icon, title, description).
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

// The image library keeps its own header band, private to this library:
// another library of the suite exports a band of the same name, so this one
// lives in a namespace of its own.
namespace imagelib {
class CDialogHeader {
public:
  CDialogHeader();
  void SetTitleText(LPCTSTR text) { m_title = text; }
  void SetDescText(LPCTSTR text) { m_desc = text; }
  void SetIconHandle(HICON icon) { m_icon = icon; }
  void SetHeaderHeight(int pixels) { m_height = pixels; }
  // Creates the band and makes room for it: the dialog grows by the band.
  void Init(CWnd* parent);
  // Moves the dialog's controls below the band.
  void MoveCtrls(CWnd* parent);
  // Lays the band out again after a resize.
  void MoveHeader(CWnd* parent);

  CString m_title, m_desc;
  HICON m_icon;
  int m_height;
  CStatic m_iconCtl, m_titleCtl, m_descCtl;
};
}  // namespace imagelib
using imagelib::CDialogHeader;

