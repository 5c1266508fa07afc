// The picture viewer control and the photo property dialog.
#pragma once
#include <afxwin.h>

#include <string>
#include <vector>

// Lets the user view a picture in a static control, zooming, panning and dragging a rubber band
// over it. A host hands the picture in with SetDib. Mouse, wheel, timer and menu handlers then
// share one state: the picture pointer, two scale factors and a source and a destination
// rectangle. A separate dialog takes a name, a path and the picture through its constructor, and a
// free function lists the arguments that start an editor.
class CDib;

class CImage : public CStatic {
public:
  CImage();
  virtual ~CImage();

  static const double tblZooming[9];

  void Initialize();
  CDib* SetDib(CDib* dib, int notifyFirstZoom);
  CDib* GetDib() const { return m_pDib; }
  DWORD SetMode(DWORD mode);
  DWORD GetMode() const { return m_mode; }
  // The product of two factors: a fit scale of 0.25 with a zoom of 2 gives 0.5. A change to
  // m_fitScale therefore alters the result even while m_zoom stays the same.
  double GetZoom() const { return m_fitScale * m_zoom; }
  // The callback is a plain function pointer without a context argument, so a non-static member
  // function or a capturing lambda cannot be passed.
  void SetFileName(LPCTSTR path, void (*editCallback)());
  void SetPorperty(LPCTSTR path);
  void SetFullImage(int check);
  // Without UNICODE, windows.h turns LoadCursor into this name, so inside the class the Win32
  // function needs the :: prefix.
  void LoadCursorA(int load);
  void InitScale();
  void ADjustWindow();
  void ZoomUp(CPoint point);
  void ZoomDown(CPoint point);
  void ZoomRubber(CPoint a, CPoint b);
  void DragWithHand(CPoint point);
  int HitTest();

  // State the hosts read.
  DWORD m_mode;
  int m_dragState;
  int m_anchorX, m_anchorY;
  CPoint m_band;
  HCURSOR m_hZoomIn, m_hZoomOut, m_hCross;
  CDib* m_pDib;
  double m_fitScale;
  double m_zoom;
  int m_panOrigin[4];
  CRect m_dst;
  CRect m_src;
  int m_buttonHeld;
  int m_savedMode;
  HCURSOR m_hHandDrag, m_hHandReady;
  CMenu m_menu;
  POINT m_menuPoint;
  int m_swallowClick;
  CString m_fileName;
  int m_menuItems;
  CMenu* m_pOpenPopup;
  int m_notifyFirstZoom;
  void (*m_editCallback)();
  int m_edited;

protected:
  CRect CalcSrcRect(int x, int y, double scale);
  CRect CalcDstRect(const CRect& src, double scale);
  void DrawRubberBand();
  void CheckRubberBand(CPoint& point);
  void ZoomImage(double scale);
  void SetPanning(int state);
  int CanPanning();
  // Hides both CStatic::SetCursor(HCURSOR) and the global function within this class.
  void SetCursor();
  int ExcuteAndWait(const std::vector<std::string>& args);
  void InitDispRect() {}
  void NotifyFirstZoom();
  CPoint PicturePoint(CPoint client) const;
  LONG PicWidth() const;
  LONG PicHeight() const;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
  // Windows gives pt in screen coordinates here, whereas the button and move handlers get client
  // coordinates.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnAdjustWindow();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnPaning();
  afx_msg void OnZoom25();
  afx_msg void OnZoom50();
  afx_msg void OnZoom75();
  afx_msg void OnZoom100();
  afx_msg void OnZoom200();
  afx_msg void OnZoom300();
  afx_msg void OnZoom400();
  afx_msg void OnClipbord();
  afx_msg void OnFullDisp();
  afx_msg void OnEditFile();
  afx_msg void OnProperty();
  DECLARE_MESSAGE_MAP()
};

// No destructor is declared and m_pDib is a bare pointer, so the picture must outlive its use
// here.
class CImagePropertyDlg : public CDialog {
public:
  CImagePropertyDlg(CWnd* parent, LPCTSTR name, LPCTSTR path, void* dib);
  BOOL OnInitDialog() override;
  CWnd* m_pParent;
  CString m_name;
  CString m_path;
  void* m_pDib;
};

// The arguments that start the image editor on a file: the program in the
// program folder by full path, the file as its one argument, as it is.
std::vector<std::string> ImageEditorArguments(LPCTSTR path);
