// The original-file pane of the building repair works: the list of the
// original files of the document or drawing selected in the data list, and
// the name of the software that made the one selected file. The list works
// as the framework's original-file list; drops from the daily management
// folder copy with Ctrl and move without, rows of the list move.
#pragma once

#include <afxdlgs.h>
#include <afxext.h>
#include <afxwin.h>

#include "OrgFilePage.h"

class CNodeList;
class CNodeOb;

class COrgFileDropTargetRepra : public COrgFileDropTarget {
 public:
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  // Dropped paths longer than the document's file requests take are named
  // and left out; a move from the daily management folder then deletes
  // there only the files that got a record.
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
};

class COrgFilePageRepra : public COrgFilePageCommon {
  DECLARE_DYNCREATE(COrgFilePageRepra)

 public:
  enum { IDD = 25090, IDC_LIST = 25016, IDC_SPLIT = 25005, IDC_SOFT_LABEL = 25019, IDC_SOFT = 25017 };
  COrgFilePageRepra();
  ~COrgFilePageRepra() override;

  // The data kind from the input view paired with the page's view.
  void SetDataType() override;
  CNodeOb* GetCtrlData() override;
  CNodeOb* GetExplainData() override;
  CNodeOb* GetHistoryData() override;
  CNodeOb* GetCandidateData() override;
  // Lists the node's original files: the drawing's (bDrawing) or the
  // document's; the software name is hidden until one row is selected.
  int SetData(CNodeOb* pNode, int bDrawing);
  int SetData(CNodeOb* pNode) override { return SetData(pNode, IsDrawing()); }
  int IsDrawing() const;

  // Selects the node's row; activates the page and focuses the software
  // name when the path is that field's: 1.
  int SelectByDataPath(CString strDataPath, CNodeOb* pNode);
  void SaveHistoryCandidate();
  void DelItem(CNodeOb* pNode);
  void DelSelectedItems(CNodeList* pList);
  void ShowSoftName(int bShow);
  void LayoutCtrls();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // Binds the edit to an empty record, so that it writes nowhere.
  void ReleaseField();
  CNodeOb* m_pBlank;
};

class COrgFileSheetRepra : public COrgFileSheet16Base {
  DECLARE_DYNAMIC(COrgFileSheetRepra)

 public:
  explicit COrgFileSheetRepra(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : COrgFileSheet16Base(pParentWnd, iSelectPage) {}
  COrgFilePageCommon* GetFilePage() override { return new COrgFilePageRepra; }
};

class COrgFileViewRepra : public COrgFileView16Base {
  DECLARE_DYNCREATE(COrgFileViewRepra)

 public:
  COrgFilePageRepra* GetRepraPage();

 protected:
  COrgFileViewRepra();
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  DECLARE_MESSAGE_MAP()
};

namespace repra {
// The original-file view of the module's kinds; null for another kind.
CRuntimeClass* OrgFileViewClass(const char* pszDataName);
}  // namespace repra
