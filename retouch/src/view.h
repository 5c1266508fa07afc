// The editor's view: the image at a zoom between 25 % and 400 %, scrolling,
// the selection of drawing objects and the mouse input of the tools.
#pragma once
#include <afxwin.h>
#include <afxdocview_.h>

#include "drawtool.h"

class CQVVIEWDoc;

class CQVVIEWView : public CView, public CToolHost {
  DECLARE_DYNCREATE(CQVVIEWView)
 public:
  CQVVIEWView();
  ~CQVVIEWView() override;
  CQVVIEWDoc* GetDocument() const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL IsSelected(const CObject* obj) const override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObj) override;
  void OnDraw(CDC* dc) override;
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(CDC*, CPrintInfo*) override {}
  void OnEndPrinting(CDC*, CPrintInfo*) override {}
  void OnPrint(CDC* dc, CPrintInfo* info) override;

  // CDrawObjView
  double GetZoom() const override { return m_zoom; }
  CPoint GetScrollOffset() const override { return CPoint(m_scrollX, m_scrollY); }
  void InvalidateObject(CDrawObj* obj) override;
  // The area an object paints: its bounds with handles, pen and arrow heads.
  CRect ObjectPaintRect(CDrawObj* obj) const;
  CDC* GetTrackDC() override;
  void ReleaseTrackDC(CDC* dc) override;
  CRect GetImageArea() const override { return m_rectImageArea; }
  int GetLogPixelsY() const override;
  void EditObjectProperties(CDrawObj* obj) override;
  // CToolHost
  CObList& Selection() override { return m_selection; }
  void Select(CDrawObj* obj, BOOL add = FALSE) override;
  void Deselect(CDrawObj* obj) override;
  void SelectWithin(const CRect& rect, BOOL add) override;
  CDrawObj* ObjectAt(const CPoint& point) override;
  void AddObject(CDrawObj* obj) override;
  void RemoveObject(CDrawObj* obj) override;
  void SetDocModified() override;
  void UpdateOtherViews() override;
  void CaptureMouse() override { SetCapture(); }
  void ReleaseMouse() override;
  BOOL HasMouseCapture() const override;
  void SetToolCursor(LPCTSTR cursor) override;
  void DrawFocusRect(const CRect& rect) override;
  void ZoomInAt(const CPoint& point) override;
  void InvalidateArea(const CRect& rect, BOOL erase) override { InvalidateRect(&rect, erase); }
  BOOL EditNewTextBox(CDrawText* obj) override;

  void ResetView();
  void SetZoom(double zoom);
  void ZoomAround(double oldZoom, int x, int y);
  void FitZoom(const CRect& rect, int width, int height);
  void FitWindowToImage(BOOL keepZoom);
  void UpdateScrollBars();
  void ScrollBy(int dx, int dy);
  void PlaceAndDraw(BOOL draw);
  CSize ZoomedImageSize() const;
  void ShowZoom();
  void ShowImageSize();
  // Prints one page into a PDF file without asking (used by automation).
  BOOL PrintToFile(LPCTSTR pdfPath);
  void CopySelection();
  void Paste();
  void DeleteSelection();

  CObList m_selection;
  CRect m_rectImageArea;
  int m_nWindowType;
  double m_zoom;
  int m_scrollX, m_scrollY;
  static UINT s_clipFormat;
  CString m_strPdfOutput;

 protected:
  void LoadPlacement();
  void SavePlacement();
  void DrawImage(CDC* dc, const void* image);
  BOOL HasImage() const;
  void ChangeZoomStep(double delta);
  CDrawingTool* CurrentTool() const;
  void MoveSelected(int how);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnReady();
  afx_msg void OnReload();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnFitZoomToWindow();
  afx_msg void OnZoomFixed(UINT id);
  afx_msg void OnZoomAny();
  afx_msg void OnImageInfo();
  afx_msg void OnWindowSettings();
  afx_msg void OnFitWindowToImage();
  afx_msg void OnTool(UINT id);
  afx_msg void OnUpdateTool(CCmdUI* ui);
  afx_msg void OnLineColour();
  afx_msg void OnFillColour();
  afx_msg void OnObjectOrder(UINT id);
  afx_msg void OnProperties();
  afx_msg void OnEditDelete();
  afx_msg void OnEditCopy();
  afx_msg void OnEditCut();
  afx_msg void OnEditPaste();
  afx_msg void OnUpdateNeedImage(CCmdUI* ui);
  afx_msg void OnUpdateZoomIn(CCmdUI* ui);
  afx_msg void OnUpdateZoomOut(CCmdUI* ui);
  afx_msg void OnUpdateNeedSelection(CCmdUI* ui);
  afx_msg void OnUpdateProperties(CCmdUI* ui);
  afx_msg void OnUpdatePaste(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};
