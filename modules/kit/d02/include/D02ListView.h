// The list of one binder of a DTD 02 construction: titles or files by
// kind, deleting, files dropped from the shell or the daily management
// folder, and the document's update hints for its binder.
#pragma once

#include <afxwin.h>

#include "DataListViewBase.h"

class CD02Doc;

class CD02ListView : public CDataListViewBase {
  DECLARE_DYNAMIC(CD02ListView)

 public:
  // Hints of the document for a binder: rebuild, rows added at the end,
  // select an item.
  enum { HINT_REBUILD = 1229, HINT_ADDED = 1230, HINT_SELECT = 1331 };

  CD02ListView();
  ~CD02ListView() override;

  CD02Doc* GetD02Doc() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override;

 protected:
  afx_msg void OnCopyCsv();
  afx_msg void OnCopyExcel();
  afx_msg void OnOpenFile();
  afx_msg void OnSendMail();
  afx_msg void OnUpdateSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenFile(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};
