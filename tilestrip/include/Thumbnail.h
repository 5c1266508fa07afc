// The thumbnail control: a scrolling page of cards laid out in rows, each
// showing a picture supplied by the parent, up to four labels, small status
// icons and a selection ring; in card mode a card shows a small editable
// table (and optionally a drawing list) instead of its labels.
// Window class "ThumbnailCtrl". Events go to the owner (or the parent) as
// WM_NOTIFY messages carrying a tagNM_THUMBVIEW record.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>
#include <afxctl.h>
#include <cstring>
#include <vector>

class CGridCtrl;
struct tagNM_GRIDVIEW;

// Pictures handed to the control are the class library's OLE picture objects
// (reference counted, with their type, handle and size in HIMETRIC units).
// These make one over a bitmap or an icon. The picture owns the handle and
// deletes it when the last reference goes. Starts with one reference.
IPictureDisp* CreateThumbPicture(HBITMAP hBitmap);
IPictureDisp* CreateThumbIconPicture(HICON hIcon);

// Notification codes of the thumbnail control (tagNM_THUMBVIEW::hdr.code).
#define THN_MOUSEDOWN (-1)
#define THN_MOUSEMOVE (-2)
#define THN_MOUSEUP (-3)
#define THN_DBLCLICK (-5)
#define THN_KEYDOWN (-6)
#define THN_RESIZE (-9)
#define THN_SELCHANGE (-10)
#define THN_COMPARE (-11)
#define THN_REQUESTIMAGE (-12)
#define THN_EDITKEYPRESS (-13)
#define THN_EDITKEYDOWN (-14)
#define THN_EDITKEYUP (-15)
#define THN_EDITCLICK (-16)
#define THN_EDITDBLCLICK (-17)
#define THN_ENDLABELEDIT (-18)
#define THN_TOPINDEXCHANGED (-20)
#define THN_BUTTONCLICK (-21)
#define THN_TABLEFILL (-22)
#define THN_TABLESTARTEDIT (-23)
#define THN_TABLEENDEDIT (-24)
#define THN_DRAWINGDBLCLICK (-25)
#define THN_ITEMAFTERSORT (-26)
#define THN_TABLECLICK (-27)
#define THN_TABLEDBLCLICK (-28)

struct tagNM_THUMBVIEW {
  NMHDR hdr;
  int index;
  int gridRow;
  int gridCol;
  int listItem;
  CString text;
  int data1;
  int data2;
  short keyCode;
  short button;
  short shift;
  int x;
  int y;
};
typedef tagNM_THUMBVIEW NM_THUMBVIEW;

class CThumbItem {
 public:
  CThumbItem();
  ~CThumbItem();
  IPictureDisp* m_pPicture;
  CStringArray m_labels;
  COLORREF m_crColor;
  long m_lData;
  int m_nFlags;        // 1 selected, 2 picture requested, 4 report after sort
  int m_nButtonFlags;  // 1 text button held down
  CRect m_rcDra;
  CGridCtrl* m_pGrid;
  BOOL m_bGridWnd;
  CListCtrl* m_pDraList;
  CImageList* m_pDraImages;
  int m_bShowIcon;
  short m_nIconIndex;
  CString m_strButton;
  short m_nCanMove;
  short m_nKeyPhoto;
  unsigned m_nStamp;  // paint serial of the last paint that showed the card
  BOOL m_bHeld;       // listed among the cards holding a picture or a table
};

class CThumbnail;

class CThumbLabelEdit : public CWnd {
 public:
  CThumbLabelEdit() : m_pOwner(nullptr), m_ptDown(-1000, -1000), m_nOpening(0) {}
  CThumbnail* m_pOwner;
  CPoint m_ptDown;
  int m_nOpening;  // counts the editor's openings; a posted commit names the one it belongs to
 protected:
  UINT PairCode(UINT nChar, UINT msg);
  void Released(short button, CPoint point);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg LRESULT OnCommit(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

class CThumbnail : public CWnd {
  DECLARE_DYNCREATE(CThumbnail)
 public:
  CThumbnail();
  virtual ~CThumbnail();

  static BOOL RegisterWindowClass(HINSTANCE hInstance = nullptr);
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // Items.
  int AddItem(LPCTSTR text, int position);
  int AddItemEx(LPCTSTR text, short position, LPCTSTR buttonText);
  int m_AddItem(LPCTSTR text, short position);
  int RemoveAt(int index);
  int m_RemoveAt(int index) { return RemoveAt(index); }
  void RemoveAll();
  void m_RemoveAll() { RemoveAll(); }
  int GetCount() const { return (int)m_items.size(); }
  int GetListCount() const { return (int)m_items.size(); }
  int FindInsertPos(CThumbItem* item);
  int GetNewItem() const { return m_nNewItem; }
  long GetItemData(int index);
  void SetItemData(int index, long data);
  COLORREF GetItemColor(int index);
  void SetItemColor(int index, COLORREF cr);
  CString GetList(int index);
  void SetList(int index, LPCTSTR text);
  CString GetListSubText(int index, short label);
  void SetListSubText(int index, short label, LPCTSTR text);
  short GetLabelCount() const { return (short)m_nLabelCount; }
  void SetLabelCount(short n);
  long GetLabelHeight() const { return m_nLabelHeight; }
  void SetLabelHeight(long h) { m_nLabelHeight = (int)h; }
  int SetImageSize(int width, int height, int labelHeight);
  short GetImageSize2() const { return (short)m_wImageSize; }
  void SetImageSize2(int size);
  void SetImageSizeEx(short width, short height) { SetImageSize(width, height, m_nLabelHeight); }
  int GetItemWidth() const { return m_nItemWidth; }
  int GetItemHeight() const { return m_nItemHeight; }
  void SetItemWidth(int);
  void SetItemHeight(int);
  int GetVisibleCols() const { return m_nCols; }
  int GetVisibleRows() const { return m_nRows; }
  int GetTopIndex() const { return m_nTopIndex; }
  void SetTopIndex(int index);
  void EnsureVisible(int index);
  int GetListIndex() const { return m_nCurrent; }
  void SetListIndex(int index);
  int GetIsItemSelected(int index);
  void SetIsItemSelected(int index, int flag);
  void ClearSelectItem();
  void Sort(short kind);
  int HitTest(long x, long y) { return FindByPosition(x, y, FALSE); }
  int FindByPosition(long x, long y, BOOL clamp);
  IPictureDisp* GetListImage(int index);
  void SetListImage(int index, IPictureDisp* picture);
  int GetIsReqImage(int index);
  void SetIsReqImage(int index, int flag);
  IPictureDisp* GetListIcon(int index);
  void SetListIcon(int index, IPictureDisp* picture);
  void SelectIcon(int index, short icon);
  // The icon slot the item shows, -1 when it shows none.
  short GetSelectIcon(int index);
  void SelectCanMove(int index, short value);
  void SelectKeyPhoto(int index, short value);
  void SetViewMode(short mode) { m_nViewMode = mode; }
  short GetViewMode() const { return (short)m_nViewMode; }
  void SetCardDraMode(int mode) { m_nCardDraMode = mode; }
  int GetCardDraMode() const { return m_nCardDraMode; }
  void SetUnderCabDispMode(int mode) { m_nUnderCabDisp = mode; }
  void SetSelectMode(short mode) { m_nRingMode = mode; }
  short GetSelectMode() const { return (short)m_nRingMode; }
  void SetSelectLineColor(COLORREF cr) { m_crRing = cr; }
  COLORREF GetSelectLineColor() const { return m_crRing; }
  void SetLineThick(short n) { m_nRingThick = n; }
  short GetLineThick() const { return (short)m_nRingThick; }
  void SetShadowColor(COLORREF cr) { m_crShadow = cr; }
  COLORREF GetShadowColor() const { return m_crShadow; }
  void SetBkColor(COLORREF cr);
  void SetSlColor(COLORREF cr);
  void SetDkEdge(COLORREF cr);
  void SetLtEdge(COLORREF cr);
  COLORREF SetBkColor() const { return m_crCard; }
  COLORREF SetSlColor() const { return m_crSel; }
  COLORREF SetDkEdge() const { return m_crDkEdge; }
  COLORREF SetLtEdge() const { return m_crLtEdge; }
  void SetBackGroundPattern(long color, long color2, short hatch);
  void GetBackImage();
  int GetImageData(LPCTSTR path);
  BOOL GetLabelRect(RECT& rc, int index, int label);
  BOOL GetItemRect(RECT& rc, int index);
  void EmulateKey(short key, short shift = 0);
  void EditLabel(int index) { EditLabelEx(index, 0); }
  void EditLabelEx(int index, short label);
  void HideEdit();
  void HideEditEscape();
  BOOL IsEditing() const { return ::IsWindow(m_edit.m_hWnd); }
  CThumbLabelEdit& GetLabelEdit() { return m_edit; }
  short getShiftKey();
  BOOL IsOnMouse();
  void OnBackColorChanged() {}
  // The selection behaviour: 0 single, 1 multiple (toggle), 2 extended.
  short GetSelectionKind() const { return (short)m_wSelBehaviour; }

  // Card tables and drawing lists.
  void SetGridStatus(short status);
  short GetGridStatus() const { return (short)m_wGridStatus; }
  void SetGridRowCount(short n) { m_nGridRows = n; }
  short GetGridRowCount() const { return (short)m_nGridRows; }
  void SetGridColCount(short n) { m_nGridCols = n; }
  short GetGridColCount() const { return (short)m_nGridCols; }
  void SetGridFixedRowCount(short n) { m_nGridFixedRows = n; }
  short GetGridFixedRowCount() const { return (short)m_nGridFixedRows; }
  void SetGridFixedColCount(short n) { m_nGridFixedCols = n; }
  short GetGridFixedColCount() const { return (short)m_nGridFixedCols; }
  void SetGridRowHeight(short n) { m_nGridRowHeight = n; }
  short GetGridRowHeight() const { return (short)m_nGridRowHeight; }
  void SetGridColWidth(short n) { m_nGridColWidth = n; }
  short GetGridColWidth() const { return (short)m_nGridColWidth; }
  void SetEditGrid(long f) { m_bEditGrid = (int)f; }
  long GetEditGrid() const { return m_bEditGrid; }
  CString GetGridValue(long index, long row, long col);
  void SetGridValue(long index, long row, long col, LPCTSTR text);
  void SetGridTextClr(int index, long row, long col, COLORREF cr);
  void SetGridBackClr(int index, long row, long col, COLORREF cr);
  void RelloadGridData();
  CListCtrl* GetDraListCtrl(int index);
  CImageList* GetDraImageList(int index);
  void SetDraImageList(int index, CImageList* list);
  CRect& GetDraRect(int index);
  int GetThumbIndexFromGridItem(tagNM_GRIDVIEW* nm);
  CGridCtrl* GetItemGrid(int index);
  int GetTableCard() const { return m_nGridCard; }

  void ThrowError(long code);

 protected:
  friend class CThumbLabelEdit;
  // For programs' subclasses that want the single (0) or multiple (1)
  // selection instead of the extended one (2).
  void SetSelectionKind(short kind) { m_wSelBehaviour = (WORD)kind; }
  LRESULT SendMessageToParent(tagNM_THUMBVIEW* nm);
  LRESULT Fire(int code, int index = 0);
  LRESULT FireMouse(int code, short button, CPoint pt);
  LRESULT FireEdit(int code, short key, short button);
  void DrawItem(CDC* pDC, int index);
  void drawItem(CDC* pDC, int index, BOOL faceDone);
  void drawCardFace(CDC* pDC, const CRect& slot, CBrush* brush);
  void labelRectInSlot(RECT& rc, const CRect& slot, int label, BOOL onCard) const;
  void fillBackground(CDC* pDC, const CRect& rc, BOOL cached = FALSE);
  BOOL preparePageCache(CDC* pDC, const CRect& client);
  void DrawImage(CDC* pDC, int index, const CRect& slot);
  void DrawLabel(CDC* pDC, int index, const CRect& slot, BOOL framesDone = FALSE);
  void DrawTextA(CDC* pDC, int index, const CRect& slot);
  BOOL GetImageRect(CRect& rc, int index, const CRect& slot);
  BOOL GetLabelRectOnCard(RECT& rc, int index, int label);
  BOOL GetButtonRect(CRect& rc, int index);
  BOOL GetButtonIconRect(CRect& rc, int index);
  void SetScrollBar();
  void recalcCounts();
  BOOL slotRect(int index, CRect& rc) const;
  int largestTop() const;
  bool hasButton(int index) const;
  void showTable(int index);
  void createTable(int index, CRect rc);
  void destroyTable(CThumbItem* item);
  void destroyTablesOutside(int first, int end);
  void cutToRows(CRect& rc, int rowHeight) const;
  void scrollFollowUp();
  BOOL OnFunctionKey(UINT key);

  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

  int m_nItemWidth, m_nItemHeight;
  int m_nImageWidth, m_nImageHeight;
  int m_nLabelHeight;
  int m_nLabelCount;
  int m_nCols, m_nRows;
  int m_nTopIndex;
  int m_nAnchor, m_nCurrent;
  int m_nNewItem;
  WORD m_wSelBehaviour;
  WORD m_wSortKind;
  WORD m_wImageSize;
  int m_nCapture;
  std::vector<CThumbItem*> m_items;
  COLORREF m_crDkEdge, m_crLtEdge, m_crCard, m_crSel;
  CPen m_penDkEdge, m_penLtEdge;
  CBrush m_brCard, m_brSel;
  int m_nPressedButton;
  std::vector<IPictureDisp*> m_icons;
  CBitmap m_bmpBack;
  CBrush m_brBack;
  int m_nHatch;
  COLORREF m_crHatchBack;
  int m_nUnderCabDisp;
  CThumbLabelEdit m_edit;
  int m_bCancel, m_nEditItem, m_nEditLabel;
  int m_nGridCard;
  WORD m_wGridStatus;
  int m_nGridRows, m_nGridCols, m_nGridFixedRows, m_nGridFixedCols, m_nGridRowHeight, m_nGridColWidth;
  int m_bEditGrid;
  int m_nViewMode;
  int m_nCardDraMode;
  int m_nRingMode;
  COLORREF m_crRing;
  int m_nRingThick;
  COLORREF m_crShadow;
  CRect m_rcEmpty;
  int m_nPaintingCard;  // card being drawn: its picture arrives during the draw
  CDC* m_pMemDC;        // memory device context shared by the pictures of one paint
  // The background with an empty card face (shadow, face and label frames) in
  // every slot of a page; a paint copies it and then draws only what differs
  // from card to card. Valid for the layout and colours in m_pageKey.
  struct PageKey {
    int cx, cy, itemW, itemH, cols, rows, imageW, imageH, labelCount, labelHeight, viewMode, gridStatus;
    COLORREF card, shadow;
    bool operator==(const PageKey& o) const { return memcmp(this, &o, sizeof o) == 0; }
  };
  CBitmap m_bmpPageCache;
  CBitmap m_bmpBackCache;  // the background alone, same size and validity as the page image
  CSize m_sizeBackCache;
  BOOL m_bBackCacheValid;
  PageKey m_pageKey;
  BOOL m_bPageCacheValid;
  // Cards that hold a picture or a table, so that a paint releases those of
  // the cards scrolled away without visiting every card.
  std::vector<CThumbItem*> m_held;
  unsigned m_nPaintStamp;
  HFONT m_hPaintFont;  // the parent's font, taken once per paint
  void hold(CThumbItem* item);
  void unhold(CThumbItem* item);
};
