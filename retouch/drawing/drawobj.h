// The editor's drawing objects: lines, arrows, rectangles, rounded
// rectangles, ellipses, closed polygons and text boxes drawn over the photo.
// Each object keeps its geometry in view pixels (current zoom and scroll) and
// in image pixels; the clipboard carries them as archive records.
#pragma once
#include <afxwin.h>

class CDrawObj;

// What an object needs of the view that shows it.
class CDrawObjView {
 public:
  virtual ~CDrawObjView() {}
  virtual double GetZoom() const = 0;
  // Horizontal and vertical scroll offsets in pixels.
  virtual CPoint GetScrollOffset() const = 0;
  virtual void InvalidateObject(CDrawObj* obj) = 0;
  // The window DC for tracking outlines (released with ReleaseTrackDC) and
  // the area of the view the image covers.
  virtual CDC* GetTrackDC() = 0;
  virtual void ReleaseTrackDC(CDC* dc) = 0;
  virtual CRect GetImageArea() const = 0;
  // Screen DC used for text measuring; may be the track DC.
  virtual int GetLogPixelsY() const { return 96; }
  virtual void EditObjectProperties(CDrawObj* obj) { (void)obj; }
};

// What an object needs of the document that owns it.
class CDrawObjDoc {
 public:
  virtual ~CDrawObjDoc() {}
  virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
  // Repaints the object in every view (update with hint 1).
  virtual void InvalidateObject(CDrawObj* obj) = 0;
  virtual CDrawObjView* GetActiveDrawView() { return nullptr; }
  virtual void AddObject(CDrawObj* obj) = 0;
};

enum DrawShape { shapeRectangle = 0, shapeRoundRect = 1, shapeEllipse = 2, shapeLine = 3, shapeArrow = 4 };

// Current line and fill colours of the editor, read when an object is made.
struct DrawDefaults {
  static COLORREF lineColour;
  static COLORREF fillColour;
};

class CDrawObj : public CObject {
  DECLARE_SERIAL(CDrawObj)
 protected:
  CDrawObj();

 public:
  explicit CDrawObj(const CRect& position, CDrawObjView* view = nullptr);
  ~CDrawObj() override;
  void Serialize(CArchive& ar) override;

  virtual int HandleCount();
  virtual CPoint HandlePoint(int nHandle);
  virtual LPCTSTR HandleCursor(int nHandle);
  virtual void SetLineColour(COLORREF colour);
  virtual void SetFillColour(COLORREF colour);
  virtual void SetTextColour(COLORREF colour);
  virtual void Draw(CDC* dc);
  virtual void DrawHandles(CDC* dc, int state);
  virtual void MoveBounds(const CRect& rect, CDrawObjView* view);
  virtual int HitHandle(int x, int y, CDrawObjView* view, BOOL selected);
  virtual BOOL Intersects(const CRect& rect);
  virtual BOOL IsInsideRect(const CRect& rect);
  virtual void MoveHandle(int nHandle, int x, int y, CDrawObjView* view);
  virtual void Open(CDrawObjView* view);
  virtual void EditProperties(CDrawObjView* view);
  virtual CDrawObj* Clone(CDrawObjDoc* doc);
  virtual void Destroy();
  virtual void DrawTrackOutline(CDrawObjView* view);

  void Invalidate();
  void UpdateImageRect(CDrawObjView* view = nullptr);
  void BeginTracking();
  virtual void CommitTracking(CDrawObjView* view);
  // Recomputes the view geometry from the image geometry.
  virtual void PlaceForView(double zoom, int dx, int dy);
  // Shifts the view geometry (used while rendering a part of the view).
  virtual void Offset(int dx, int dy);
  int PenWidthForZoom(double zoom) const { return (int)(m_logpen.lopnWidth.x * zoom); }
  void MarkModified();

  CRect m_position;
  CDrawObjDoc* m_pDocument;
  CRect m_rectImage;
  LOGPEN m_logpen;
  int m_nTransparency;
  CRect m_rectTrack;
  BOOL m_bTrackShown;
  BOOL m_bPen;
  BOOL m_bBrush;
  int m_nLineStyle;
  LOGBRUSH m_logbrush;
  BOOL m_bRoundPen;
  // Zoom the object was last placed for (used by drawing).
  double m_zoom;

 protected:
  void CopyAttributesTo(CDrawObj* other) const;
  void DrawDashedOutline(CDC* dc, const CRect& r, int shape, CSize corner);
};

class CDrawRect : public CDrawObj {
  DECLARE_SERIAL(CDrawRect)
 protected:
  CDrawRect();

 public:
  explicit CDrawRect(const CRect& position, CDrawObjView* view = nullptr);
  void Serialize(CArchive& ar) override;
  int HandleCount() override;
  CPoint HandlePoint(int nHandle) override;
  LPCTSTR HandleCursor(int nHandle) override;
  void Draw(CDC* dc) override;
  BOOL Intersects(const CRect& rect) override;
  void MoveHandle(int nHandle, int x, int y, CDrawObjView* view) override;
  void EditProperties(CDrawObjView* view) override;
  CDrawObj* Clone(CDrawObjDoc* doc) override;
  void DrawTrackOutline(CDrawObjView* view) override;
  void PlaceForView(double zoom, int dx, int dy) override;

  // The corner ellipse point of handle 9 and the hit test shared with text boxes.
  BOOL HasCornerHandle() const;
  CPoint CornerHandlePoint() const;
  void MoveCornerHandle(int x, int y, CDrawObjView* view);
  BOOL IntersectsShape(const CRect& rect, UINT shape);
  void DrawShape(CDC* dc, UINT shape);
  void DrawArrow(CDC* dc);

  CSize m_roundness;
  CSize m_roundnessImage;
  UINT m_nShape;
  UINT m_nStartHead;
  UINT m_nEndHead;
  int m_nStartHeadSize;
  int m_nEndHeadSize;

 protected:
  void CopyRectAttributesTo(CDrawRect* other) const;
};

class CDrawPoly : public CDrawObj {
  DECLARE_SERIAL(CDrawPoly)
 protected:
  CDrawPoly();

 public:
  explicit CDrawPoly(const CRect& position, CDrawObjView* view = nullptr);
  ~CDrawPoly() override;
  void Serialize(CArchive& ar) override;
  int HandleCount() override;
  CPoint HandlePoint(int nHandle) override;
  LPCTSTR HandleCursor(int nHandle) override;
  void Draw(CDC* dc) override;
  void MoveBounds(const CRect& rect, CDrawObjView* view) override;
  BOOL Intersects(const CRect& rect) override;
  void MoveHandle(int nHandle, int x, int y, CDrawObjView* view) override;
  void EditProperties(CDrawObjView* view) override;
  CDrawObj* Clone(CDrawObjDoc* doc) override;
  void DrawTrackOutline(CDrawObjView* view) override;
  void CommitTracking(CDrawObjView* view) override;
  void PlaceForView(double zoom, int dx, int dy) override;
  void Offset(int dx, int dy) override;

  void AddPoint(const CPoint& point, CDrawObjView* view);
  BOOL RecalcBounds(CDrawObjView* view);
  void UpdateImagePoints(CDrawObjView* view = nullptr);
  void BeginPolyTracking();

  int m_nPoints;
  int m_nAllocPoints;
  CPoint* m_points;
  CPoint* m_pointsImage;
  CPoint* m_pointsTrack;
};

class CDrawText : public CDrawRect {
  DECLARE_SERIAL(CDrawText)
 protected:
  CDrawText();

 public:
  explicit CDrawText(const CRect& position, CDrawObjView* view = nullptr);
  void Serialize(CArchive& ar) override;
  int HandleCount() override;
  CPoint HandlePoint(int nHandle) override;
  LPCTSTR HandleCursor(int nHandle) override;
  void SetTextColour(COLORREF colour) override;
  void Draw(CDC* dc) override;
  BOOL Intersects(const CRect& rect) override;
  void MoveHandle(int nHandle, int x, int y, CDrawObjView* view) override;
  void EditProperties(CDrawObjView* view) override;
  CDrawObj* Clone(CDrawObjDoc* doc) override;
  virtual void FitToText(CDrawObjView* view);

  // The stored font scaled to the zoom for a screen of `dpi` dots per inch.
  BOOL CreateZoomedFont(CFont& font, int dpi, double zoom) const;
  // Width of the widest piece cut at CR and LF, and the height of the pieces
  // cut at CR, measured with the font selected in dc.
  void MeasureText(CDC* dc, int& width, int& height) const;

  CString m_text;
  int m_nAlign;
  int m_nFrame;
  LOGFONT m_logfont;
  COLORREF m_textColour;
  // The DPI used for text measuring when no view is at hand.
  static int s_screenDpi;
};

// Fills a default 10-point font record for text boxes.
void DefaultTextFont(LOGFONT& lf, int dpi);
// Line-style and arrow-head names shown by the pickers.
LPCTSTR LineStyleName(int style);
LPCTSTR ArrowHeadName(int style);
// trunc((v + scroll) / zoom)
inline int ViewToImage(int v, int scroll, double zoom) { return (int)((v + scroll) / zoom); }
