// The right pane: the photos of the selected box as thumbnails, cards, a
// grid or a file list, one photo class at a time.
#pragma once
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include <memory>
#include <vector>

#include "Db3XmlDoc.h"
#include "ThumbJobs.h"

class CBPrintData;
class COleDataSource;

class CDb3XmlView : public CFormView {
  DECLARE_DYNCREATE(CDb3XmlView)
 public:
  CDb3XmlView();
  ~CDb3XmlView() override;
  CDb3XmlDoc* GetDocument() const { return static_cast<CDb3XmlDoc*>(m_pDocument); }

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  void SetDisplayMode(int mode);
  int GetDisplayMode() const { return m_nMode; }
  void RefreshBox();
  void ShowPhotoInfo(int item);
  void SetupGridColumns();
  void ApplyCardLayout();
  void LoadViewMode(BOOL load);
  BOOL CanShowDrawing(int n);
  void LayoutControls();
  void InsertClassTabs();
  // Fills the box list for the selected box and the current class.
  void CollectBoxList();
  void Fill();
  void FillThumbnails();
  void FillGrid();
  void FillFileList();
  void LoadVisiblePictures();
  // Shows an item's picture. Prepared: taken from the decodes handed to the
  // workers (handing its page over first when it is not among them); else
  // loaded afresh, as after the photo's properties were shown.
  void LoadItemPicture(int item, BOOL prepared = FALSE);
  // Hands pictures over to the workers: the `must` items from `first`, and
  // those still to come of the page that holds `first` and of the page after.
  void QueuePictures(int first, int must);
  void ReportCounts();
  void SelectItem(int item);
  int PageOfPress(int item);
  // Drag out, media request and jump (the actions that reach beyond the view).
  void BuildDropFiles();
  BOOL RequestMedia(int item);
  void JumpToPhotoBox();
  BOOL IsOnJumpMark() const;

  CThumbnail m_thumb;
  CExGridCtrl m_grid;
  CScrollListCtrl m_list;
  CTabCtrl m_tab;
  int m_nMode = -1;
  std::vector<int> m_boxList;
  CPhotoFileCache m_cache;
  CThumbJobs m_jobs;
  struct Press {
    int button = 0;
    int x = 0, y = 0;
    int itemWidth = 0, itemHeight = 0, labelHeight = 0, labelLines = 0;
  } m_press;
  int m_nTopIndex = 0, m_nVisCols = 0, m_nVisRows = 0;
  std::vector<CString> m_textCache[10];
  std::vector<int> m_iconCache;
  int FileIconIndex(int item, const CString& name);
  CString m_strInfoPath;
  CStringArray m_infoNames, m_infoValues;
  int m_nMaxGridChars = 40;
  BOOL m_bInitialised = FALSE;
  BOOL m_bWheelForwarded = FALSE;
  std::vector<int> m_gridItems, m_gridReps;  // data column j: item, repetition
  std::unique_ptr<COleDataSource> m_dataSource;
  // Printing.
  BOOL m_bShowPrintDialog = FALSE;
  CBPrintData* m_pPrintData = nullptr;

 protected:
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnJumpToBox();
  afx_msg void OnUpdateJumpToBox(CCmdUI* pCmdUI);
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  void OnThumbNotify(tagNM_THUMBVIEW* nm, LRESULT* pResult);
  void OnGridNotify(tagNM_EXGRIDVIEW* nm);
  void OnListNotify(NMHDR* hdr, LRESULT* pResult);
  void OnClassTabChanged();
  void FillCard(int item);
  DECLARE_MESSAGE_MAP()
};
