// The drawing tools: mouse input of the view turned into selecting, moving,
// resizing and creating drawing objects.
#pragma once
#include <afxcoll.h>

#include "drawobj.h"

class CDrawText;

// What the tools need of the view and its document.
class CToolHost : public CDrawObjView {
 public:
  virtual CObList& Selection() = 0;
  virtual BOOL IsSelected(const CObject* obj) const = 0;
  virtual void Select(CDrawObj* obj, BOOL add = FALSE) = 0;
  virtual void Deselect(CDrawObj* obj) = 0;
  virtual void SelectWithin(const CRect& rect, BOOL add) = 0;
  virtual CDrawObj* ObjectAt(const CPoint& point) = 0;
  virtual void AddObject(CDrawObj* obj) = 0;
  virtual void RemoveObject(CDrawObj* obj) = 0;
  virtual void SetDocModified() = 0;
  // The document's update of the other views with hint 0.
  virtual void UpdateOtherViews() {}
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual BOOL HasMouseCapture() const = 0;
  virtual void SetToolCursor(LPCTSTR cursor) { (void)cursor; }
  virtual void DrawFocusRect(const CRect& rect) { (void)rect; }
  virtual void ZoomInAt(const CPoint& point) { (void)point; }
  virtual void InvalidateArea(const CRect& rect, BOOL erase) { (void)rect; (void)erase; }
  // The property sheet of a new text box (text page first); TRUE on OK with
  // the object's attributes set from the sheet.
  virtual BOOL EditNewTextBox(CDrawText* obj) = 0;
};

enum ToolKind {
  toolSelect = 0,
  toolLine = 1,
  toolRect = 2,
  toolRoundRect = 3,
  toolEllipse = 4,
  toolPoly = 5,
  toolArrow = 6,
  toolText = 7,
};

class CDrawingTool {
 public:
  explicit CDrawingTool(int kind);
  virtual ~CDrawingTool() {}
  virtual void OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point);
  virtual void OnLButtonDblClk(CToolHost* view, UINT flags, const CPoint& point);
  virtual void OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point);
  virtual void OnMouseMove(CToolHost* view, UINT flags, const CPoint& point);
  virtual void OnEditProperties(CToolHost* view);
  virtual void OnCancel();

  int m_kind;

  // Shared state of all tools.
  static int c_currentKind;
  static CPoint c_down;
  static UINT c_downFlags;
  static CPoint c_last;
  static CPoint c_drag;
  static int c_selectMode;  // 0 none, 1 net, 2 move, 3 size
  static int c_dragHandle;
};

class CSelectionTool : public CDrawingTool {
 public:
  CSelectionTool() : CDrawingTool(toolSelect) {}
  void OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonDblClk(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) override;
};

class CShapeTool : public CSelectionTool {
 public:
  explicit CShapeTool(int kind) { m_kind = kind; }
  void OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonDblClk(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) override;
};

class CPolygonTool : public CSelectionTool {
 public:
  CPolygonTool() : m_pDrawObj(nullptr) { m_kind = toolPoly; }
  void OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonDblClk(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnCancel() override;
  CDrawPoly* m_pDrawObj;
};

class CTextBoxTool : public CSelectionTool {
 public:
  CTextBoxTool() { m_kind = toolText; }
  void OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonDblClk(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) override;
};

// The one tool of a kind, or null.
CDrawingTool* FindDrawingTool(int kind);
