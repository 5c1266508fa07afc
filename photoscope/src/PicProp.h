// The photo property window (information, image and reference drawing pages)
// with its record navigator, the drawing selection and drawing windows, and
// the file properties of a photo.
#pragma once
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <Dib.h>
#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>
#include <widgets/ResizingDialog.h>

#include <vector>

// Declares a property sheet for photos whose three page classes hold a pointer back to it, so the
// view, box list, delivery data, document and photo index are reached through the sheet, while
// each page keeps its own bitmap and image pointer. A page's window, and with it its child
// controls, exists only once that page has first been shown, so a page object can be alive with
// nothing to draw on. Drawing windows live outside the sheet with their own document and data
// pointers and delete themselves, while the drawing selection leaves its outcome in a plain
// vector.
class CImage;
class CDb3XmlView;
class CDb3XmlDoc;
class CDeliveryData;
class CPhotoRecord;
class CPropPic;

// Unlike the other two pages, this one has no DECLARE_DYNAMIC, so GetRuntimeClass reports the base
// class and IsKindOf cannot single it out.
class CDlgPicProp : public CPropertyPage {
 public:
  explicit CDlgPicProp(CPropPic* sheet);
  ~CDlgPicProp() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void ShowPhoto(int index);
  void PlaceNavigator();
  CPropPic* m_pSheet;
  // CImage is only forward declared here, so code that deletes or uses the object must include its
  // full definition.
  CImage* m_pPreview = nullptr;
  CExGridCtrl m_grid;
  CRecMoveCtrl m_nav;
  CDib m_dib;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

class CPicView : public CPropertyPage {
  DECLARE_DYNAMIC(CPicView)
 public:
  CPicView(CPropPic* sheet, UINT titleId);
  ~CPicView() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Not virtual, and the information page's method of the same name returns void, so a
  // CPropertyPage pointer must be cast to the concrete page before the call.
  int ShowPhoto(int index);
  void RefreshPhoto(int index);
  BOOL MoveByKey(UINT key);
  void OnRecordChanged(int position);
  void MoveBox(int direction);
  void LayoutNavigator();
  CPropPic* m_pSheet;
  UINT m_nTitleId;
  CDib m_dib;
  CImage* m_pImage = nullptr;
  CRecMoveCtrl m_nav;
  // Starts at 0, which is no usable scale, so a real value must be set before anything divides by
  // it.
  double m_dMagnify = 0;

 protected:
  // MFC passes a queued message from the target control up through its parents, so the page sees
  // keys before the sheet does; returning TRUE ends the trip.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CPpgDraft : public CPropertyPage {
  DECLARE_DYNAMIC(CPpgDraft)
 public:
  explicit CPpgDraft(CPropPic* sheet);
  ~CPpgDraft() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The sheet calls this when the page loses activation and also on OK; returning FALSE keeps the
  // page in front.
  BOOL OnKillActive() override;
  void LoadDrawingList();
  void FillInfoGrid();
  void ShowDrawing(int index);
  void ShowDrawingValues(int index);
  void ClearDrawing();
  void PlaceSplitter(BOOL clamp);
  void Layout(int cx, int cy);
  CPropPic* m_pSheet;
  CDragBar m_bar;
  CImage* m_pImage = nullptr;
  CThumbnail m_thumbs;
  CExGridCtrl m_grid;
  std::vector<int> m_selected;
  CDib m_dib;
  int m_nSplit = 0;    // stored drag bar position, 0 = none
  int m_nDragged = 0;
  // Starts at -1 because 0 is a valid index.
  int m_nSel = -1;
  CPoint m_ptMouse;
  double m_dMagnify = 0;
  CRect m_rcLast;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CPropPic : public CPropertySheet {
  DECLARE_DYNAMIC(CPropPic)
 public:
  CPropPic(CDb3XmlView* view, std::vector<int>* boxList, CDeliveryData* data, int index, CDb3XmlDoc* doc,
           int startPage);
  ~CPropPic() override;
  BOOL OnInitDialog() override;
  void SetCurrentPhoto(int index);
  void RebuildPages(BOOL all);
  void SetTabTitles();
  void SetHintText(LPCTSTR text);
  void LayoutButtons();
  void LayoutTab(int cx, int h);
  void Placement(BOOL save);
  int CurrentPhoto() const;
  CDb3XmlView* m_pView;
  std::vector<int>* m_pBoxList;
  CDeliveryData* m_pData;
  int m_nIndex;
  CDb3XmlDoc* m_pDoc;
  int m_nStartPage;
  // MFC's sheet stores page pointers without owning them, so these objects must outlive the
  // sheet's window. The virtual destructor of the base makes deleting through this type run the
  // right page destructor.
  std::vector<CPropertyPage*> m_created;
  CStringArray m_titles;
  CStatic m_hint;
  // Maximised once the sheet is first shown (its placement comes after
  // the pages are built).
  BOOL m_bZoomOnShow = FALSE;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  // The rectangle is in screen coordinates, and changing it in place changes the size the drag
  // produces.
  afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

int ShowPropPic(CDb3XmlView* view, std::vector<int>* boxList, CDeliveryData* data, int index, CDb3XmlDoc* doc,
                int startPage);

// The drag bar position of the drawing page, kept while the program runs.
extern int g_nDraftSplit;

class CDlgDraSelect : public CResizingDialog {
 public:
  CDlgDraSelect(CPhotoRecord* photo, CWnd* pParent);
  BOOL OnInitDialog() override;
  // Still readable after DoModal returns, when the list box no longer has a window.
  std::vector<int> m_result;
  CPhotoRecord* m_pPhoto;
  CListBox m_list;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  // MFC's modal loop sends this when the message queue runs empty; a nonzero result asks for
  // further idle calls.
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
  void UpdateOk();
  DECLARE_MESSAGE_MAP()
};

class CDrawingWnd : public CResizingDialog {
 public:
  CDrawingWnd(CDb3XmlDoc* doc, CDeliveryData* data, int item, int drawing);
  ~CDrawingWnd() override;
  BOOL OnInitDialog() override;
  CDb3XmlDoc* m_pDoc;
  CDeliveryData* m_pData;
  int m_nItem, m_nDrawing;
  CDib m_dib;
  CImage* m_pImage = nullptr;

 protected:
  // The object frees itself once its window is gone, so it must be created with new, and no
  // pointer to it may be used after DestroyWindow.
  void PostNcDestroy() override { delete this; }
  // The default handler calls EndDialog, which only hides a modeless dialog; destroying the window
  // is what leads to PostNcDestroy and the delete.
  void OnCancel() override { DestroyWindow(); }
  void OnOK() override { DestroyWindow(); }
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};

// A modeless drawing window for drawing d of photo (box list entry item),
// moved 30 pixels per drawing index.
CDrawingWnd* ShowDrawingWnd(CDb3XmlDoc* doc, CDeliveryData* data, int photo, int drawing);

class CFilePropDlg : public CDialog {
 public:
  CFilePropDlg(CWnd* pParent, LPCTSTR path, void* dib);
  BOOL OnInitDialog() override;
  CString m_strPath;
  // Untyped, so the compiler accepts any pointer here and the cast at the point of use must match
  // what the caller passed.
  void* m_pDib;
};

// "Photo CD" ... "未サポート" followed by " ファイル".
CString FormatKindName(LPCTSTR path);
