// The list of one binder of a DTD 02 construction: titles or files by
// kind, deleting, files dropped from the shell or the daily management
// folder, and the document's update hints for its binder.
#pragma once

#include <afxwin.h>

#include "ListViews.h"

class CD02Doc;

class CD02ListView : public CKitListView {
  DECLARE_DYNAMIC(CD02ListView)

 public:
  CD02ListView();
  ~CD02ListView() override;

  CD02Doc* GetD02Doc() const;

  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override;

};
