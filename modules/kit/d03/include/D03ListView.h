// The list of one data kind of a construction of the 2004-2005 family:
// titles or files by kind, deleting, files dropped from the shell, and the
// document's update hints for its binder or folder.
#pragma once

#include <afxwin.h>

#include "DataListViewBase.h"

class CD03Doc;

class CD03ListView : public CDataListViewBase {
  DECLARE_DYNAMIC(CD03ListView)

 public:
  // Hints of the document for a binder: rebuild, rows added at the end,
  // select a record.
  enum { HINT_REBUILD = 1229, HINT_ADDED = 1230, HINT_SELECT = 1331 };

  CD03ListView();
  ~CD03ListView() override;

  CD03Doc* GetD03Doc() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override;

 protected:
  // Whether the list's rows are titles the delete command removes.
  bool TitleList();

  afx_msg void OnCopyCsv();
  afx_msg void OnCopyExcel();
  afx_msg void OnOpenFile();
  afx_msg void OnSendMail();
  afx_msg void OnUpdateSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenFile(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};
