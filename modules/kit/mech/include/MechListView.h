// The list of one data kind of a mechanical-works construction: titles or
// files by kind, deleting, files dropped from the shell, and the document's
// update hints for its binder.
#pragma once

#include <afxwin.h>

#include "ListViews.h"

class CMechDoc;

class CMechListView : public CKitListView {
  DECLARE_DYNAMIC(CMechListView)

 public:
  CMechListView();
  ~CMechListView() override;

  CMechDoc* GetMechDoc() const;

  int DeleteSelectedItems() override;
  int CanHyodaiDel() override;
  int CanFileDel() override;
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) override;
  int IsHyoudai() override;
  DROPEFFECT DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;

 protected:
  CRuntimeClass* FrameClass() const override;
};
