// The trimming dialog: a zoomable, pannable view of a photo in which the user
// drags the rectangle to cut out.
#pragma once
#include <afxwin.h>

#include "SizingDlg.h"

// Lets the user cut a rectangle out of a photo, using a view nested in a resizable dialog. The
// view loads the picture, handles zooming, panning and the dragged band, and holds the cut picture
// in its own result pointer. The outer dialog contains the view as a member and has a result
// pointer of its own, which is what its callers read.
class CTrimDlg;

class CTrimView : public CDialog {
public:
  enum { IDD = 4101 };
  CTrimView();
  ~CTrimView() override;

  int LoadPicture(LPCTSTR path);
  void* GetBitmapInfo() const { return m_pResult; }
  // Hands the result over and clears the member, so a second call returns null and releasing the
  // picture is up to the caller. GetBitmapInfo leaves the pointer in place.
  void* TakeResult() {
    void* r = m_pResult;
    m_pResult = nullptr;
    return r;
  }

  // Geometry.
  CRect DrawRect() const;
  double Zoom() const;
  CPoint PicturePoint(CPoint window) const;
  int CanPanning() const;
  // Shares its name with the const Zoom() above, which takes no arguments and only reports a
  // factor.
  void Zoom(CPoint point, LONG width, LONG height);
  void ZoomUpDown(CPoint point, bool in);
  void ZoomImage(double factor);
  void Cut(const CRect& band);

  CMenu m_menu;
  void* m_pPicture;
  void* m_pResult;
  CRect m_view;
  CRect m_band;
  bool m_down, m_bandDrawn, m_right, m_pan, m_menuShown, m_messageShown;
  DWORD m_pressTick;
  CPoint m_pressPoint;
  CPoint m_rightPoint;
  // The constructor takes no arguments, so the owner has to be set separately before it is used.
  CTrimDlg* m_pOwner;

protected:
  BOOL OnInitDialog() override;
  void DrawBand();
  void SetSizeText(LPCTSTR text);
  bool CutMode() const;
  LONG PicW() const;
  LONG PicH() const;
  afx_msg void OnPaint();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnFit();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnHand();
  afx_msg void OnZoom25();
  afx_msg void OnZoom50();
  afx_msg void OnZoom75();
  afx_msg void OnZoom100();
  afx_msg void OnZoom200();
  afx_msg void OnZoom300();
  afx_msg void OnZoom400();
  DECLARE_MESSAGE_MAP()
};

class CTrimDlg : public CSizingDlg {
public:
  enum { IDD = 4100 };
  CTrimDlg(CWnd* parent, LPCTSTR path, int ownsResult, int placeAtEnd);
  ~CTrimDlg() override;

  void* GetBitmapInfo() const { return m_pResult; }
  void CloseDialog();

  HINSTANCE m_hSavedResource;
  CTrimView m_view;
  CString m_path;
  int m_ready;
  CRect m_current;
  CRect m_initial;
  int m_ownsResult;
  // Separate from m_view.m_pResult: GetBitmapInfo of this class reads only this pointer, so a cut
  // held by the view is not visible to callers until it is stored here.
  void* m_pResult;
  CWnd* m_pParent;
  int m_placeAtEnd;

protected:
  BOOL OnInitDialog() override;
  void ResizeWindow();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // pRect is the drag rectangle in screen coordinates, and changes written to it alter the size
  // the window takes.
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  afx_msg void OnDestroy();
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnCutMode();
  DECLARE_MESSAGE_MAP()
};
