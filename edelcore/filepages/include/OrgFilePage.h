// The original-file page, its one-page sheet and the scroll view that holds
// the sheet, in the two families of document standards: the newer family
// (three fields, six for other documents) and the older one (two fields).
// The standard modules derive their page, sheet and view from these and
// supply the data kind and the control definitions.
#pragma once

#include <afxdlgs.h>
#include <afxext.h>
#include <afxwin.h>

#include <vector>

#include "ClrCtrls.h"
#include "DataListViewBase.h"  // CItemData, CItemDataList
#include "MainFrameBase.h"
#include "OrgFileDropTarget.h"
#include "widgets/SortListCtrl.h"
#include "widgets/SplitterControl.h"

class CBaseDoc;
class CNodeOb;
class CNodeList;

// What both families' pages share; nSpareFields is 1 for the page that has
// the three spare fields of other documents.
class COrgFilePageCommon : public CPropertyPage {
  DECLARE_DYNAMIC(COrgFilePageCommon)

 public:
  COrgFilePageCommon(UINT nIDTemplate, int bSpareFields);
  ~COrgFilePageCommon() override;

  virtual void SetDataType() {}
  virtual CNodeOb* GetCtrlData() { return nullptr; }
  virtual CNodeOb* GetExplainData() { return nullptr; }
  virtual CNodeOb* GetHistoryData() { return nullptr; }
  virtual CNodeOb* GetCandidateData() { return nullptr; }
  virtual void DeleteSelectedItems() {}
  virtual int SetData(CNodeOb* pNode);

  int SelectItemIndex(int nItem);
  void SelectItem(CNodeOb* pNode);
  void UnSelectAllItems();
  void SelectAll();
  int GetSelectedItemNodes(CNodeList* pList);
  void DelSelectedItems(CNodeList* pList);
  void DelItem(CNodeOb* pNode);
  void FilelistSet(CNodeList* pList);
  int UpdateFilelistSet();
  int MoveItem(int nTarget, CItemDataList* pRecords);
  DROPEFFECT DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
  int DropNode(void* hPayload, DROPEFFECT dropEffect, CPoint point);
  int DropFiles(CStringArray* pPaths, DROPEFFECT dropEffect, CPoint point);
  // The dropped paths the last DropFiles made records of, whose files now
  // lie in the data folder; a move from the daily management folder
  // deletes only these there.
  const CStringArray& GetDropRecorded() const { return m_dropRecorded; }
  void DeleteDragLine();
  int SelectEditCtrl(CString strDataPath, CNodeOb* pNode);
  int GetHistoryCandidate();
  void ReadOnlyCon(int bReadOnly);
  void DeleteAllItemData(int bFree);
  void DeleteItems() { DeleteAllItemData(1); }
  void OpenFileOrg();
  int UpdateOpenFileOrg();
  void ProFileOrg();
  int UpdateProFileOrg();
  void SendMailOrg();
  int UpdateSendMailOrg();
  void FilelistcopyCsv();
  int UpdateFilelistcopyCsv();
  void FilelistcopyExcel();
  int UpdateFilelistcopyExcel();
  int UpdateFileAddOrg();
  int UpdateFileDelOrg();
  CString GetDataName() { return m_strDataName; }
  CListCtrl* GetListCtrl() { return &m_listCtrl; }

  // The view's moves of the single selected row.
  int CanUpMove();
  int CanDownMove();
  void UpMoveTop();
  void UpMove();
  void DownMove();
  void DownMoveEnd();

  // Loads the number and icon of one row; 1 when it did.
  int ShowFileInfo(int nItem, int nCount);
  // One step of the refresh timer.
  void RefreshStep();
  int GetInsertIndex(CPoint point);
  CRect GetDragDrawLine(CPoint point);
  // The two blocks a drag of the selected rows offers.
  void BuildDragData(COleDataSource& source);
  CRect GetDragLineRect() const { return m_rcDragLine; }
  CNodeOb* GetCurFileNode() const { return m_pCurFileNode; }
  // The row's full path: data folder, backslash, relative path.
  CString FullPath(const CItemData* pData);
  void ShowView(int bShow);
  void ReSizeCtrl();
  void DoResize(int nDelta);
  static int ListExactNum(CListCtrl* pList);

  CSortListCtrl m_listCtrl;
  CStatic m_stVersion, m_stContent, m_stJpName;
  CClrEdit m_edVersion, m_edContent, m_edJpName;
  CStatic m_stSpare[3];
  CClrEdit m_edSpare[3];
  CSplitterControl m_wndSplitter;
  COrgFileDropTarget* m_pDropTarget = nullptr;
  UINT_PTR m_nTimer = 0;
  CNodeOb* m_pCurFileNode = nullptr;
  int m_bUpdating = 0;
  CRect m_rcDragLine;
  int m_nDataType = -1;
  CString m_strDataName;
  CStringArray m_dropRecorded;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT nIDEvent);
  DECLARE_MESSAGE_MAP()

 protected:
  // Whether the page uses its spare fields (the newer family, kind 2).
  int UsesSpare() const { return m_bSpareFields && m_nDataType == 2; }
  int FieldCount() const { return UsesSpare() ? 6 : (m_bSpareFields ? 3 : 2); }
  CClrEdit* Field(int i);
  CStatic* Label(int i);
  CBaseDoc* GetDoc();
  CMainFrameBase* GetFrame();
  int IsReadOnly();
  int InsertFile(int nItem, CItemData* pData);
  // Notes the dropped path whose file the record of strRecordFile took.
  void NoteDropRecorded(const CStringArray& paths, const CString& strRecordFile);
  int FindItemData(const CItemData* p);
  int SelectedCount() { return (int)m_listCtrl.GetSelectedCount(); }
  int SingleSelected();
  void SetFileData(CNodeOb* pNode);
  void ResumeTimer();
  void SuspendTimer();
  void SaveListCtrlWidth();
  void RestoreListCtrlWidth();
  void SetListStyle();
  void SetColumn();
  CString CopyText(int bCsv);
  int IsActivePage();

  int m_bSpareFields;
  CDragItemIds m_dragIds;
};

class COrgFilePage16Base : public COrgFilePageCommon {
  DECLARE_DYNCREATE(COrgFilePage16Base)
 public:
  COrgFilePage16Base();
};

class COrgFilePageBase : public COrgFilePageCommon {
  DECLARE_DYNCREATE(COrgFilePageBase)
 public:
  COrgFilePageBase();
};

class COrgFileViewCommon;

class COrgFileSheetCommon : public CPropertySheet {
  DECLARE_DYNAMIC(COrgFileSheetCommon)
 public:
  COrgFileSheetCommon(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage);
  COrgFileSheetCommon(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage);
  COrgFileSheetCommon(CWnd* pParentWnd, UINT iSelectPage);
  ~COrgFileSheetCommon() override;

  virtual COrgFilePageCommon* GetFilePage() { return nullptr; }
  void AddPropPage();
  int MinPageWidth() const { return m_nPageWidth; }
  int MinPageHeight() const { return m_nPageHeight; }
  COrgFilePageCommon* GetOrgFilePage() { return m_pPage; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  COrgFilePageCommon* m_pPage = nullptr;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
};

class COrgFileView16Base;
class COrgFileViewBase;

class COrgFileSheet16Base : public COrgFileSheetCommon {
  DECLARE_DYNAMIC(COrgFileSheet16Base)
 public:
  using COrgFileSheetCommon::COrgFileSheetCommon;
  explicit COrgFileSheet16Base(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : COrgFileSheetCommon(pParentWnd, iSelectPage) {}
  COrgFileView16Base* GetOrgFileView();
};

class COrgFileSheetBase : public COrgFileSheetCommon {
  DECLARE_DYNAMIC(COrgFileSheetBase)
 public:
  using COrgFileSheetCommon::COrgFileSheetCommon;
  explicit COrgFileSheetBase(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : COrgFileSheetCommon(pParentWnd, iSelectPage) {}
  COrgFileViewBase* GetOrgFileView();
};

class COrgFileViewCommon : public CScrollView, public COrgFileViewLink {
  DECLARE_DYNAMIC(COrgFileViewCommon)

 public:
  ~COrgFileViewCommon() override;

  // The page, its sheet made first where it waits to be needed.
  COrgFilePageCommon* GetFilePage() {
    EnsureSheet();
    return m_pSheet ? m_pSheet->GetOrgFilePage() : nullptr;
  }
  COrgFileSheetCommon* GetFileSheet() {
    EnsureSheet();
    return m_pSheet;
  }
  CWnd* GetInputWnd() override { return m_pInputWnd; }
  void ReadOnlyCon(int bReadOnly);
  void ShowView(int bShow);
  void DelListData();

  int CanUpMove() override;
  int CanUpMoveTop() { return CanUpMove(); }
  int CanDownMove() override;
  int CanDownMoveEnd() { return CanDownMove(); }
  void UpMoveTop() override;
  void UpMove() override;
  void DownMove() override;
  void DownMoveEnd() override;

 protected:
  COrgFileViewCommon();
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  // Whether the sheet is made only when the page is first asked for,
  // rather than at the initial update: for families whose views reach
  // their page through GetFilePage alone.
  virtual bool MakesSheetWhenNeeded() const { return false; }
  // The sheet waits to be made; a read-only switch kept for it until then.
  bool SheetDue() const { return m_bSheetDue; }
  void KeepReadOnly(int bReadOnly) { m_pendingReadOnly.push_back(bReadOnly); }

 protected:
  CWnd* m_pInputWnd = nullptr;
  COrgFileSheetCommon* m_pSheet = nullptr;
  CBrush m_brush;
  COLORREF m_clrBrush = 0;

 private:
  void EnsureSheet();
  void MakeSheet();

  bool m_bSheetDue = false;
  std::vector<int> m_pendingReadOnly;
};

class COrgFileView16Base : public COrgFileViewCommon {
  DECLARE_DYNCREATE(COrgFileView16Base)
 public:
  int IsOrgFileView16() override { return 1; }
  COrgFilePage16Base* GetFilePage() { return DYNAMIC_DOWNCAST(COrgFilePage16Base, COrgFileViewCommon::GetFilePage()); }
 protected:
  COrgFileView16Base() = default;
};

class COrgFileViewBase : public COrgFileViewCommon {
  DECLARE_DYNCREATE(COrgFileViewBase)
 public:
  int IsOrgFileView16() override { return 0; }
  COrgFilePageBase* GetFilePage() { return DYNAMIC_DOWNCAST(COrgFilePageBase, COrgFileViewCommon::GetFilePage()); }
 protected:
  COrgFileViewBase() = default;
};
