// The photo view: the photos of the current box as thumbnails, list or cards,
// under tabs of photo classifications.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

class CQvDBMainDoc;

class CQvDBMainView : public CView {
  DECLARE_DYNCREATE(CQvDBMainView)
 public:
  CQvDBMainView();
  ~CQvDBMainView() override;
  CQvDBMainDoc* GetDocument() const;

  int m_nViewMode;       // 0..2 thumbnails, 3 list, 4 cards, 5 files
  int m_nSavedViewMode;  // -1 when none
  int m_nCurTab;
  int m_nLockedCab;      // box locked for list editing, 0 when none
  CTabCtrl* GetTabCtrl() { return m_tab.GetSafeHwnd() ? &m_tab : nullptr; }
  void SetViewMode(int nMode);
  void ClearView();
  // Inserts the thumbnail of a newly registered photo at index (-1 the end).
  void InsertPicture(long lPic, int nIndex);
  void ReloadCurrentCab();

  void OnDraw(CDC* pDC) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  CTabCtrl m_tab;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};
