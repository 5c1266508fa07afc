// Common controls of the class library: list and tree views, progress,
// up-down, slider, date/time picker, month calendar, tab, IP address and
// status windows, and image lists.
#pragma once
#include <afxwin.h>
#include <commctrl.h>
#if __has_include(<afxdisp.h>)
#include <afxdisp.h>
// Defined only where the compiler finds afxdisp.h, so the COleDateTime overloads below come and go
// with that header, and callers of those overloads have to test the same macro. The guarded
// members are non-virtual and add no data, so the class layouts are the same either way.
#define AFX_HAS_OLEDATETIME 1
#endif

// Wraps the common controls in classes that mostly hold no state of their own: apart from the tool
// tip and animation classes, the CWnd-derived controls here declare no data members, and what they
// show lives in the control's window. An object is therefore constructed first and has to get its
// window, through Create for instance, before its other methods mean anything. Pictures travel
// separately, as image lists that the controls take and answer by pointer. The header control's
// inline methods show the path: a message goes to m_hWnd, and a handle in the answer becomes an
// object again through FromHandle. The DDX functions at file level move values between some of
// these controls and a dialog's variables.
class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  HIMAGELIST m_hImageList;
  CImageList();
  virtual ~CImageList();
  operator HIMAGELIST() const;
  HIMAGELIST GetSafeHandle() const;
  static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // cx is the width of one image, and the number of images follows from the width of the bitmap: a
  // bitmap 64 pixels wide with cx 16 gives four images, numbered 0 to 3. Pixels of the colour
  // crMask become transparent.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(CImageList* pImageList);
  BOOL DeleteImageList();
  int GetImageCount() const;
  // Growing the list this way adds images without defined contents; each new index needs a Replace
  // before it is drawn.
  BOOL SetImageCount(UINT uNewCount);
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon);
  // Later images move down by one: after Remove(2) the former image 3 is image 2, so indexes kept
  // in control items have to be adjusted. An index of -1 removes all the images.
  BOOL Remove(int nImage);
  BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
  int Replace(int nImage, HICON hIcon);
  // Makes a new icon that belongs to the caller, who frees it with DestroyIcon.
  HICON ExtractIcon(int nImage);
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  COLORREF SetBkColor(COLORREF cr);
  COLORREF GetBkColor() const;
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
  // nOverlay counts from 1, while nImage counts from 0. The overlay is drawn when Draw gets
  // INDEXTOOVERLAYMASK(nOverlay) in its style.
  BOOL SetOverlayImage(int nImage, int nOverlay);
  BOOL GetIconSize(int* cx, int* cy) const;
};

// The header of a list view in report mode: its items are the list's
// columns, each with a text and an image of the header's own image list.
// It answers through the list control's window.
class CHeaderCtrl : public CWnd {
 public:
  // The message answers -1 on failure, which the cast to int keeps, so a loop up to this count
  // simply does not run.
  int GetItemCount() const { return (int)::SendMessage(m_hWnd, HDM_GETITEMCOUNT, 0, 0); }
  // The mask of pHeaderItem is input: it names the fields to fill. With HDI_TEXT the caller also
  // supplies pszText and cchTextMax, since the text is copied into the caller's buffer.
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const {
    return (BOOL)::SendMessage(m_hWnd, HDM_GETITEM, (WPARAM)nPos, (LPARAM)pHeaderItem);
  }
  BOOL SetItem(int nPos, HDITEM* pHeaderItem) {
    return (BOOL)::SendMessage(m_hWnd, HDM_SETITEM, (WPARAM)nPos, (LPARAM)pHeaderItem);
  }
  // The message answers the handle of the list that was set before, so the result describes the
  // old list and not pImageList.
  CImageList* SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(
        (HIMAGELIST)::SendMessage(m_hWnd, HDM_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle()));
  }
  CImageList* GetImageList() const {
    return CImageList::FromHandle((HIMAGELIST)::SendMessage(m_hWnd, HDM_GETIMAGELIST, 0, 0));
  }
  // Display order: positions left to right hold item indexes.
  int OrderToIndex(int nOrder) const { return (int)::SendMessage(m_hWnd, HDM_ORDERTOINDEX, (WPARAM)nOrder, 0); }
  // piArray needs room for iCount numbers. With three columns of which the last was dragged to the
  // front, the array reads 2, 0, 1, and OrderToIndex(0) answers 2.
  BOOL GetOrderArray(LPINT piArray, int iCount) const {
    return (BOOL)::SendMessage(m_hWnd, HDM_GETORDERARRAY, (WPARAM)iCount, (LPARAM)piArray);
  }
  // Takes its parameters in the opposite order to GetOrderArray: the count comes first here. The
  // array has to name each column index once.
  BOOL SetOrderArray(int iCount, LPINT piArray) {
    return (BOOL)::SendMessage(m_hWnd, HDM_SETORDERARRAY, (WPARAM)iCount, (LPARAM)piArray);
  }
};

// A list view whose items are addressed by position. Inserting or deleting an item shifts the
// indexes after it and sorting reorders them, so code that must recognise an item later keeps its
// identity in the item data instead of the index. Subitem 0 is the item's own text; higher
// subitems fill the further columns of report mode.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  CListCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF cr);
  COLORREF GetTextColor() const;
  BOOL SetTextColor(COLORREF cr);
  COLORREF GetTextBkColor() const;
  BOOL SetTextBkColor(COLORREF cr);
  CImageList* GetImageList(int nImageList) const;
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  int GetItemCount() const;
  // For a list with LVS_OWNERDATA this sets the number of items shown; for other lists it only
  // reserves memory ahead of many insertions.
  BOOL SetItemCount(int nItems);
  BOOL GetItem(LVITEM* pItem) const;
  BOOL SetItem(const LVITEM* pItem);
  // nMask (LVIF_TEXT, LVIF_IMAGE, LVIF_STATE, LVIF_PARAM) decides which of the later arguments
  // count. With LVIF_IMAGE alone, lpszItem and lParam are ignored.
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  UINT GetCallbackMask() const;
  BOOL SetCallbackMask(UINT nMask);
  // The search starts after nItem, so -1 includes item 0 and feeding each answer back in walks all
  // matches. It ends with -1.
  int GetNextItem(int nItem, int nFlags) const;
  // Starts a walk over the selection: the position is null when nothing is selected, and
  // GetNextSelectedItem answers an item while moving the position on, until it is null. Deleting
  // items during the walk shifts the indexes still to come, so collect them first.
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref);
  BOOL SetItemPosition(int nItem, POINT pt);
  BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const;
  int GetStringWidth(LPCTSTR lpsz) const;
  CEdit* GetEditControl() const;
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  int GetColumnCount() const;
  BOOL SetColumnOrderArray(int iCount, LPINT piArray);
  // With the default iCount of -1 the caller states no size, so piArray must have room for every
  // column.
  BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1);
  BOOL GetViewRect(LPRECT lpRect) const;
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL GetOrigin(LPPOINT lpPoint) const;
  BOOL SetItemState(int nItem, LVITEM* pItem);
  // Only the bits in nMask change. With nState 0 and nMask LVIS_SELECTED the item is deselected,
  // while its focus and other states stay as they were.
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const;
  CString GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark();
  int SetSelectionMark(int iIndex);
  // Replaces the whole set of extended styles and answers the old one. To add a single style,
  // combine it with GetExtendedStyle() first, or the others are switched off.
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  DWORD GetExtendedStyle();
  BOOL GetCheck(int nItem) const;
  BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
  int GetHotItem();
  int SetHotItem(int iIndex);
  CHeaderCtrl* GetHeaderCtrl();

  int InsertItem(const LVITEM* pItem);
  // Answers the index the item really got, or -1. A sorted list may place it elsewhere than nItem,
  // so use the answer when setting subitem texts or data.
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  int SubItemHitTest(LPLVHITTESTINFO pInfo);
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  BOOL Scroll(CSize size);
  BOOL RedrawItems(int nFirst, int nLast);
  BOOL Arrange(UINT nCode);
  CEdit* EditLabel(int nItem);
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  // The -1 defaults mean that no width and no subitem are given, rather than being values to
  // store.
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  BOOL Update(int nItem);
  // Sorts by the items' data values through the comparison function.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
};

// The image combo box: a drop-down list whose items show an image of an
// image list beside their text.
class CComboBoxEx : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxEx)
 public:
  CComboBoxEx();
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int InsertItem(const COMBOBOXEXITEM* pCBItem);
  int DeleteItem(int iIndex);
  BOOL GetItem(COMBOBOXEXITEM* pCBItem);
  BOOL SetItem(const COMBOBOXEXITEM* pCBItem);
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const;
};

// A tree view whose items are addressed by handles. Unlike list indexes, a handle stays the same
// while other items are inserted, sorted or deleted, and it ends with its own item.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  CTreeCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
  UINT GetCount() const;
  UINT GetIndent() const;
  void SetIndent(UINT nIndent);
  CImageList* GetImageList(UINT nImageList) const;
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  // Answers the first child, or null. Calling GetNextSiblingItem from there until it answers null
  // visits all direct children; deeper levels need the same walk for each child.
  HTREEITEM GetChildItem(HTREEITEM hItem) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetParentItem(HTREEITEM hItem) const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const;
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const;
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetDropHilightItem() const;
  // The first top-level item. A tree can have several, and the others are its siblings.
  HTREEITEM GetRootItem() const;
  BOOL GetItem(TVITEM* pItem) const;
  CString GetItemText(HTREEITEM hItem) const;
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItem(TVITEM* pItem);
  BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
               UINT nStateMask, LPARAM lParam);
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  CEdit* GetEditControl() const;
  UINT GetVisibleCount() const;
  BOOL GetCheck(HTREEITEM hItem) const;
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);
  COLORREF SetBkColor(COLORREF clr);
  COLORREF SetTextColor(COLORREF clr);

  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  // Takes the item's whole subtree with it, so handles kept for descendants end as well. A loop
  // that deletes siblings has to fetch the next one before the call.
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();
  BOOL Expand(HTREEITEM hItem, UINT nCode);
  // nCode chooses the meaning: TVGN_CARET selects, TVGN_DROPHILITE marks a drop target and
  // TVGN_FIRSTVISIBLE scrolls. The three methods that follow are named for these cases.
  BOOL Select(HTREEITEM hItem, UINT nCode);
  BOOL SelectItem(HTREEITEM hItem);
  BOOL SelectDropTarget(HTREEITEM hItem);
  BOOL SelectSetFirstVisible(HTREEITEM hItem);
  CEdit* EditLabel(HTREEITEM hItem);
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
  // The new image list belongs to the caller, who deletes it after the drag.
  CImageList* CreateDragImage(HTREEITEM hItem);
  BOOL SortChildren(HTREEITEM hItem);
  BOOL EnsureVisible(HTREEITEM hItem);
  // The comparison function receives the items' data values, not their handles, so each child
  // needs data that identifies it before the sort.
  BOOL SortChildrenCB(LPTVSORTCB pSort);
};

// The tool bar control behind CToolBar (CToolBar::GetToolBarCtrl).
class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  CToolBarCtrl() {}
  // Button images from image lists: normal, under the mouse, and disabled.
  // Each returns the list set before.
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const;
  CImageList* SetHotImageList(CImageList* pImageList);
  CImageList* GetHotImageList() const;
  CImageList* SetDisabledImageList(CImageList* pImageList);
  CImageList* GetDisabledImageList() const;
  BOOL SetButtonSize(CSize size);
  BOOL SetBitmapSize(CSize size);
  // Packs both sizes into one number: the width is in the low word and the height in the high
  // word.
  DWORD GetButtonSize() const;
  // nID is the button's command ID, not its position in the bar.
  BOOL EnableButton(int nID, BOOL bEnable = TRUE);
  BOOL CheckButton(int nID, BOOL bCheck = TRUE);
  BOOL IsButtonEnabled(int nID) const;
  BOOL IsButtonChecked(int nID) const;
  int GetButtonCount() const;
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  CProgressCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The limits are short, so they end at 32767: an upper limit of 40000 would arrive as -25536.
  // SetRange32 takes such ranges.
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper);
  int GetPos();
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  int SetPos(int nPos);
  // Advances by the amount given to SetStep and answers the position before the step.
  int StepIt();
  COLORREF SetBarColor(COLORREF clrBar);
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  CSpinButtonCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL SetAccel(int nAccel, UDACCEL* pAccel);
  UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
  int SetBase(int nBase);
  UINT GetBase() const;
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
  int SetPos(int nPos);
  int GetPos() const;
  // nLower may be greater than nUpper; the up arrow then decreases the position.
  void SetRange(int nLower, int nUpper);
  void SetRange32(int nLower, int nUpper);
  // Holds 16 bits for each limit, the upper in the low word and the lower in the high word: 1 to
  // 100 reads 0x00010064. Wider ranges need GetRange32.
  DWORD GetRange() const;
  void GetRange(int& lower, int& upper) const;
  void GetRange32(int& lower, int& upper) const;
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  CSliderCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetLineSize() const;
  int SetLineSize(int nSize);
  int GetPageSize() const;
  int SetPageSize(int nSize);
  int GetRangeMax() const;
  int GetRangeMin() const;
  void GetRange(int& nMin, int& nMax) const;
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  int GetPos() const;
  void SetPos(int nPos);
  BOOL SetTic(int nTic);
  void SetTicFreq(int nFreq);
  void ClearTics(BOOL bRedraw = FALSE);
};

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
 public:
  CDateTimeCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  COLORREF GetMonthCalColor(int iColor) const;
  COLORREF SetMonthCalColor(int iColor, COLORREF ref);
  // Display format in the Windows picture syntax ("yyyy/MM/dd", "HH:mm", ...).
  BOOL SetFormat(LPCTSTR pstrFormat);
  CWnd* GetMonthCalCtrl() const;
  CFont* GetMonthCalFont() const;
  void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE);
  // The answer is a set of flags, GDTR_MIN and GDTR_MAX, that tells which limits exist; a time
  // whose flag is missing carries no limit.
  DWORD GetRange(CTime* pMinTime, CTime* pMaxTime) const;
  BOOL SetRange(const CTime* pMinTime, const CTime* pMaxTime);
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
  // Answers GDT_VALID, which is 0, when a date is set and GDT_NONE when the box is unchecked.
  // Success is zero here, unlike in the BOOL overload for COleDateTime, so the two cannot share a
  // test.
  DWORD GetTime(CTime& timeDest) const;
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
  BOOL SetTime(const CTime* pTimeNew);
  // A null time clears the date, which needs the DTS_SHOWNONE style. SetTime() picks this overload
  // through its default, whereas a bare nullptr would be ambiguous with the CTime pointer.
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);
#ifdef AFX_HAS_OLEDATETIME
  BOOL GetTime(COleDateTime& timeDest) const;
  BOOL SetTime(const COleDateTime& timeNew);
  BOOL GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
  BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
#endif
};

class CMonthCalCtrl : public CWnd {
  DECLARE_DYNAMIC(CMonthCalCtrl)
 public:
  CMonthCalCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL GetMinReqRect(RECT* pRect) const;
  BOOL GetCurSel(LPSYSTEMTIME pDateTime) const;
  // const LPSYSTEMTIME makes the pointer constant and not the time behind it, so the address of a
  // const SYSTEMTIME does not convert to it.
  BOOL SetCurSel(const LPSYSTEMTIME pDateTime);
  BOOL GetCurSel(CTime& refDateTime) const;
  BOOL SetCurSel(const CTime& refDateTime);
  BOOL GetToday(LPSYSTEMTIME pDateTime) const;
  void SetToday(const LPSYSTEMTIME pDateTime);
  BOOL SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange);
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
  // Days count from Monday as 0 to Sunday as 6, which differs from wDayOfWeek in SYSTEMTIME, where
  // Sunday is 0.
  BOOL SetFirstDayOfWeek(int iDay, int* lpnOld = nullptr);
  int GetFirstDayOfWeek(BOOL* pbLocal = nullptr) const;
#ifdef AFX_HAS_OLEDATETIME
  BOOL GetCurSel(COleDateTime& refDateTime) const;
  BOOL SetCurSel(const COleDateTime& refDateTime);
#endif
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  CTabCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CImageList* GetImageList() const;
  CImageList* SetImageList(CImageList* pImageList);
  int GetItemCount() const;
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
  BOOL GetItemRect(int nItem, LPRECT lpRect) const;
  int GetCurSel() const;
  // Answers the tab selected before, or -1. Selecting from code sends no TCN_SELCHANGE, so the
  // caller switches the page itself.
  int SetCurSel(int nItem);
  int GetCurFocus() const;
  void SetCurFocus(int nItem);
  int GetRowCount() const;
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  // Client area of the tab control for a window rect (bLarger = FALSE) and back.
  void AdjustRect(BOOL bLarger, LPRECT lpRect);
  int HitTest(TCHITTESTINFO* pHitTestInfo) const;
  // Width (fixed-width tabs only) and height of the tabs; answers the old size.
  CSize SetItemSize(CSize size);
  // Space around each tab's icon and label.
  void SetPadding(CSize size);
  // Narrowest tab; -1 restores the default. Answers the old width.
  int SetMinTabWidth(int cx);
  BOOL HighlightItem(int idItem, BOOL fHighlight = TRUE);
  DWORD GetItemState(int nItem, DWORD dwMask) const;
  BOOL SetItemState(int nItem, DWORD dwMask, DWORD dwState);
};

class CIPAddressCtrl : public CWnd {
  DECLARE_DYNAMIC(CIPAddressCtrl)
 public:
  CIPAddressCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL IsBlank() const;
  void ClearAddress();
  int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3);
  int GetAddress(DWORD& dwAddress);
  void SetAddress(DWORD dwAddress);
  void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3);
  void SetFieldFocus(WORD nField);
  void SetFieldRange(int nField, BYTE nLower, BYTE nUpper);
};

class CStatusBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CStatusBarCtrl)
 public:
  CStatusBarCtrl() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL SetText(LPCTSTR lpszText, int nPane, int nType);
  CString GetText(int nPane, int* pType = nullptr) const;
  int GetTextLength(int nPane, int* pType = nullptr) const;
  // Despite the name, pWidths holds the right edge of each pane, and -1 reaches to the end of the
  // window. The values 100, 180, -1 make panes of 100 and 80 pixels and one with the rest.
  BOOL SetParts(int nParts, int* pWidths);
  int GetParts(int nParts, int* pParts) const;
  void SetSimple(BOOL bSimple = TRUE);
};

// pDX->m_bSaveAndValidate gives the direction: true reads the control into value, false shows
// value in the control.
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
#ifdef AFX_HAS_OLEDATETIME
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
#endif
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value);

// Tool tips: texts shown for tool windows (or rectangles of a window).
class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl() {}
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // The default text is a marker, not a string: the tip then asks for its text by notification
  // when it is about to show. The pair of pWnd and nIDTool identifies the tool in later calls.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  int GetToolCount() const;
  void Activate(BOOL bActivate);
  // Tips react only to mouse messages they get to see, so a window normally passes its messages
  // here from PreTranslateMessage.
  void RelayEvent(LPMSG lpMsg);
  // The automatic delays (initial, auto-pop and reshow follow from it).
  void SetDelayTime(UINT nDelay);
  // One delay (TTDT_INITIAL, TTDT_AUTOPOP, TTDT_RESHOW) in milliseconds; a
  // negative time goes back to the default.
  void SetDelayTime(DWORD dwDuration, int iTime);
  // dwDuration is not a length of time here: it selects the delay (TTDT_INITIAL and so on), as
  // iTime does in the setter.
  int GetDelayTime(DWORD dwDuration) const;
  int SetMaxTipWidth(int iWidth);
  int GetMaxTipWidth() const;
  // Hides a tip that is showing.
  void Pop();
  // Only declared here, so its fields can change without altering the size of the control class.
  // Code that creates or deletes one needs the full definition.
  struct Data;
 protected:
  Data* m_pData = nullptr;
 public:
  virtual ~CToolTipCtrl();
};

// The animation control ("SysAnimate32"): plays a silent AVI clip, from a
// file or from an "AVI" resource, frame by frame on a timer. Clips may be
// uncompressed or run-length encoded with 8 bits.
class CAnimateCtrl : public CWnd {
  DECLARE_DYNAMIC(CAnimateCtrl)
 public:
  // m_pAnim has no initializer in the class, unlike the tool tip's m_pData, so its first value has
  // to come from this constructor.
  CAnimateCtrl();
  ~CAnimateCtrl() override;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL Open(LPCTSTR lpszFileName);
  BOOL Open(UINT nID);
  // From and to are frame numbers (to 0xFFFF or -1: the last frame); nRep is
  // the number of plays, -1 for ever.
  BOOL Play(UINT nFrom, UINT nTo, UINT nRep);
  // Ends the playing but leaves the clip open, so Play or Seek can follow; after Close a clip has
  // to be opened again.
  BOOL Stop();
  BOOL Close();
  BOOL Seek(UINT nTo);
  BOOL IsPlaying() const;
  // Frames of the open clip (0 when none); the frame shown.
  int GetFrameCount() const;
  int GetCurrentFrame() const;
  struct Data;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT nIDEvent);
  DECLARE_MESSAGE_MAP()
  Data* m_pAnim;
};
