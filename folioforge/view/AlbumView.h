// The album view: shows the current page of the album, its cards in a grid.
#pragma once
#include <afxwin.h>
#include <afxdocview_.h>

#include "AlbumDoc.h"

class CQVView : public CView, public CAlbumViewLink {
  DECLARE_DYNCREATE(CQVView)
 public:
  CQVView() {}
  CQVDoc* GetDocument() const { return (CQVDoc*)m_pDocument; }

  // CAlbumViewLink
  int GetCurrentPage() override { return m_page; }
  void SetCurrentPage(int page) override;
  void SelectCard(int card) override { m_card = card; }
  void DestroyCardWindows() override {}
  void BuildCardWindows() override;
  void RelinkCardWindows() override { Invalidate(); }
  void RefreshDBData() override {}
  void SetPaperDirection(int) override { Invalidate(); }
  void AfterSave(const char*) override {}

  int m_page = 0;
  int m_card = -1;

 protected:
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  afx_msg void OnStartUp();
  afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
