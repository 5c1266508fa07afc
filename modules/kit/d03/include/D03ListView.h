// The list of one data kind of a construction of the 2004-2005 family:
// titles or files by kind, deleting, files dropped from the shell, and the
// document's update hints for its binder or folder.
#pragma once

#include <afxwin.h>

#include "ListViews.h"

class CD03Doc;

class CD03ListView : public CKitListView {
  DECLARE_DYNAMIC(CD03ListView)

 public:
  CD03ListView();
  ~CD03ListView() override;

  CD03Doc* GetD03Doc() const;

  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override;

 protected:
  CRuntimeClass* FrameClass() const override;

  // Whether the list's rows are titles the delete command removes.
  bool TitleList();
};
