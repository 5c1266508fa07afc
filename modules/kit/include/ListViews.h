// The data list of one binder in the module families: the commands on its
// selection (copy as CSV or for Excel, open the file, send by mail), finding
// the tree and the item view through the family's frame, answering the
// document's update hints for its binder, and placing the records a drop
// of files made. A family derives its list view and supplies what its data
// kinds differ in: deleting, the drop itself, the kind of frame it lives in.
#pragma once

#include <afxwin.h>

#include "DataListViewBase.h"

class CNodeList;

class CKitListView : public CDataListViewBase {
  DECLARE_DYNAMIC(CKitListView)

 public:
  // Hints of the document for a binder: rebuild, rows added at the end,
  // select a record.
  enum { HINT_REBUILD = 1229, HINT_ADDED = 1230, HINT_SELECT = 1331 };

  ~CKitListView() override;

  // Takes the tree and the item view of the list's data kind from the
  // frame the list lives in, or the thread's main frame.
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  CKitListView();

  // The kind of frame that holds the family's tree and item views.
  virtual CRuntimeClass* FrameClass() const;

  // After a drop made the records in added: notes the dropped paths as
  // recorded when every one of the nOffered files got a record (a move out
  // of the daily folder then takes them away), shows the new records from
  // the row nAt on and updates the tree's counts.
  void PlaceDropped(const CStringArray& paths, INT_PTR nOffered, int nAt, CNodeList& added);

  afx_msg void OnCopyCsv();
  afx_msg void OnCopyExcel();
  afx_msg void OnOpenFile();
  afx_msg void OnSendMail();
  afx_msg void OnUpdateSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOpenFile(CCmdUI* pCmdUI);

  DECLARE_MESSAGE_MAP()
};
