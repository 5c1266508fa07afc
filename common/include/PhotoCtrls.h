// Small controls the photo programs share: the record navigator with its
// rounded bitmap buttons, the tree and list controls that report to their
// owner, the drag bar, the colour button and the tab control that hosts
// dialog pages.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

// ---- Rounded bitmap button ------------------------------------------------------

class CRgnButton : public CButton {
 public:
  CRgnButton();
  ~CRgnButton() override;
  int Create(LPCTSTR text, DWORD style, int imageWidth, int imageHeight, CWnd* parent, UINT id);
  int CreateWithBitmaps(LPCTSTR text, DWORD style, int imageWidth, int imageHeight, CWnd* parent, UINT id,
                        UINT normalBitmap, UINT disabledBitmap);
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  int m_nEdge = 2;                       // 2: a two-pixel edge, else one pixel
  COLORREF m_crBack = RGB(255, 255, 255);
  UINT m_nNormalBitmap = 0, m_nDisabledBitmap = 0;
  int m_nImageWidth = 0, m_nImageHeight = 0;

 protected:
  void PreSubclassWindow() override;
  CBitmap m_normal, m_disabled;
  HRGN m_hRgn = nullptr;  // the rounded window shape, freed with the button
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// ---- Record navigator ("NxRecMoveCtrl") -----------------------------------------------

// Notification record: the header, then the count and the position.
struct NMRECMOVE {
  NMHDR hdr;
  int count;
  int position;
};
#define RMN_POSCHANGED (-101)
#define RMN_PREVBOX (-102)
#define RMN_NEXTBOX (-103)

class CRecMoveCtrl : public CWnd {
  DECLARE_DYNAMIC(CRecMoveCtrl)
 public:
  // firstButton: the id of the "first" button, the others follow (1000 in the
  // photo management program, 2000 in the viewer). ownFont: the counter is
  // drawn in a 12-pixel "ＭＳ Ｐゴシック" (else in the DC's font).
  explicit CRecMoveCtrl(UINT firstButton = 1000, BOOL ownFont = TRUE);
  ~CRecMoveCtrl() override;
  // Registers the window class "NxRecMoveCtrl" (once per program).
  static BOOL RegisterClass();

  void SetPos(int pos);
  void SetCount(int count);
  int GetPos() const { return m_nPos; }
  int GetCount() const { return m_nCount; }
  void EnablePrevBox(BOOL on);
  void EnableNextBox(BOOL on);
  LRESULT Notify(int count, int position, int code);

  int m_nOneRow = 0;               // nonzero: all buttons in one row
  CWnd* m_pNotifyWnd = nullptr;    // receiver; none: the owner, else the parent

 protected:
  void PreSubclassWindow() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void UpdateButtons();
  void Layout();
  CRgnButton m_buttons[6];
  UINT m_nFirstId;
  BOOL m_bOwnFont;
  CFont m_font;
  int m_nCount = 0, m_nPos = 0;
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// ---- Tree and list controls that report to their owner ---------------------------

// Notification record of CNotifyTreeCtrl.
struct NMNOTIFYTREE {
  NMHDR hdr;
  int keyCode;
  int repeat;
  int flags;
  int x;
  int y;
  CWnd* prevFocus;
};
#define NTN_MOUSEMOVE (-50)
#define NTN_LDBLCLK (-51)
#define NTN_LBUTTONDOWN (-52)
#define NTN_LBUTTONUP (-53)
#define NTN_RBUTTONDOWN (-55)
#define NTN_RBUTTONUP (-56)
#define NTN_KEYDOWN (-15)
#define NTN_KEYUP (-58)
#define NTN_SETFOCUS (-59)

class CNotifyTreeCtrl : public CTreeCtrl {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A list control whose columns never become narrower than 24 pixels.
class CScrollListCtrl : public CListCtrl {
 public:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// ---- Static control showing a DIB ---------------------------------------------------------

class CDib;

// Paints a DIB centred at its own size on the button face, or lets its
// owner paint through the callback (paint DC, client rectangle, value).
class CDibStatic : public CStatic {
 public:
  typedef void (*PaintProc)(CDC* pDC, const CRect& rc, DWORD value);
  void SetDib(CDib* dib) {
    m_pDib = dib;
    if (m_hWnd) Invalidate();
  }
  void SetPaintProc(PaintProc proc, DWORD value) {
    m_pPaint = proc;
    m_dwValue = value;
  }
  CDib* m_pDib = nullptr;
  PaintProc m_pPaint = nullptr;
  DWORD m_dwValue = 0;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// ---- Drag bar ------------------------------------------------------------------------

#define DBN_DRAGGED 256

// Cursors of the program's resources shown over a drag bar.
#define IDC_DRAGBAR_WE 300  // the bar moves horizontally
#define IDC_DRAGBAR_NS 210  // the bar moves vertically

// A static control the user drags along one direction. While dragging an
// inverted outline follows the mouse; at the end its owner gets WM_COMMAND
// with DBN_DRAGGED and reads the distance moved.
class CDragBar : public CStatic {
 public:
  // direction 0: dragged horizontally, else vertically. The value is kept
  // for the owner. Returns the direction's cursor (null when the program
  // has none; the system's sizing cursor is shown then).
  HCURSOR SetMode(int direction, int value);
  // Limits in the parent's client coordinates; all 0 = none.
  void SetLimits(const CRect& rc) { m_rcLimits = rc; }
  int GetDragDistance() const { return m_nDistance; }
  BOOL IsDragging() const { return m_bDragging; }
  HCURSOR m_hCursor = nullptr;
  int m_nDirection = 0;
  int m_nValue = 4;
  CRect m_rcLimits = CRect(0, 0, 0, 0);

 protected:
  int m_nDistance = 0;
  CPoint m_ptStart;         // the press, in the bar's client coordinates
  CRect m_rcStart;          // the bar at the press, in its parent's client coordinates
  CRect m_rcTrack;          // the outline, in the bar's client coordinates
  BOOL m_bDragging = FALSE;
  // The distance along the moving axis for a mouse point, kept in the limits.
  int DistanceTo(CPoint point) const;
  void DrawTrack();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};

// ---- Colour button ------------------------------------------------------------------------

class CColorButton : public CButton {
 public:
  CColorButton();
  ~CColorButton() override;
  // Colours are RGB values, or with the top bit set a system colour index
  // in the low bits (the face follows the system colour then).
  void SetColor(COLORREF color) { m_crColor = color; }
  COLORREF GetColor() const { return m_crColor; }
  void SetTextColor(COLORREF color) { m_crText = color; }
  // The colour an encoded value stands for.
  static COLORREF GetColor(COLORREF encoded);
  // A 16 x 16 bitmap drawn in place of the swatch and caption (0: none).
  BOOL SetBitmap(UINT nIDBitmap);
  BOOL HasBitmap() const { return m_bitmap.GetSafeHandle() != nullptr; }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  COLORREF m_crColor;
  COLORREF m_crText;

 protected:
  void PreSubclassWindow() override;
  CBitmap m_bitmap;
};

// ---- Dialog pages on a tab control ------------------------------------------------------

class CFormTabPage : public CDialog {
  DECLARE_DYNAMIC(CFormTabPage)
 public:
  explicit CFormTabPage(UINT nIDTemplate);
  int DoModal() override { return 0; }
  virtual BOOL CreatePage(CWnd* pParent);
  virtual void OnDeactivatePage() {}
  virtual void OnActivatePage() {}
  CWnd* m_pOwner = nullptr;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  UINT m_nTemplate;
};

class CFormTabCtrl : public CTabCtrl {
 public:
  int AddPage(CFormTabPage* page, LPCTSTR caption, int index = -1);
  BOOL CreatePages(CWnd* owner);
  int SetCurSel(int index);
  int GetCurPage() const { return m_nCurrent; }
  CFormTabPage* GetPage(int index) const;
  int GetPageCount() const { return (int)m_pages.size(); }
  void UpdatePages(BOOL bSaveAndValidate);

 protected:
  struct Entry {
    CFormTabPage* page;
    CString caption;
  };
  std::vector<Entry> m_pages;
  int m_nCurrent = 0;
  CWnd* m_pOwner = nullptr;
  void PlacePage(CFormTabPage* page);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// ---- Printing helpers -------------------------------------------------------------------

// The Japanese name of a DEVMODE paper size code.
CString GetPaperName(int paperSize);
// A 24-bit copy of src whose longer side is the larger of the two sizes.
int ReducePrintImage(class CDib& dst, class CDib& src, CSize size);
// 1 when a byte length falls just before a double-byte character, 2 when
// it falls inside one, else 0.
int GetDbcsCutState(const char* text, int length);
