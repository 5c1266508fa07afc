// The list of one data kind of a mechanical-works construction: titles or
// files by kind, deleting, files dropped from the shell, and the document's
// update hints for its binder.
#pragma once

#include <afxwin.h>

#include "DataListViewBase.h"

class CMechDoc;

class CMechListView : public CDataListViewBase {
  DECLARE_DYNAMIC(CMechListView)

 public:
  // Hints of the document for a binder: rebuild, rows added at the end,
  // select a record.
  enum { HINT_REBUILD = 1229, HINT_ADDED = 1230, HINT_SELECT = 1331 };

  CMechListView();
  ~CMechListView() override;

  CMechDoc* GetMechDoc() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int CanFileDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override;
  DROPEFFECT DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;

 protected:
  afx_msg void OnCopyCsv();
  afx_msg void OnCopyExcel();
  afx_msg void OnOpenFile();
  afx_msg void OnSendMail();
  afx_msg void OnUpdateSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenFile(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};
