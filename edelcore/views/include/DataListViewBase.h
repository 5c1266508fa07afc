// The record list of one binder: the upper right-hand pane of the document
// window. Columns and category tabs come from the standard's list
// configuration, row texts from the records' nodes; the columns after the
// first are filled on a timer. Rows are reordered by commands and by drag
// and drop and the order is committed to the data tree; rows are copied,
// mailed and deleted.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxext.h>
#include <afxole.h>

#include <vector>

#include "DragDropPayload.h"
#include "widgets/SortListCtrl.h"

class CBaseDoc;
class CLeftViewBase;
class CNodeOb;
class CNodeList;

// Messages to the input view of the same data kind.
#define WM_DLV_SHOWINPUT 1124    // lParam 1: one record selected
#define WM_DLV_FORGETITEM 1127
#define WM_DLV_LOADITEM 1126     // wParam: the record's node
#define WM_DLV_GOTOITEM 1141
// Commands the view handles itself.
#define ID_DLV_HYODAI_ORDER 32880
#define ID_DLV_FILE_ORDER 32881
#define ID_DLV_SELECT_ALL 32900
#define ID_DLV_FILE_PROP 32797
// Notifications of the list for its Delete and Enter keys.
#define NM_DLV_DELETEKEY 1524
#define NM_DLV_ENTERKEY 1525
#define IDC_DLV_LIST 12005
#define IDC_DLV_TAB 12006
// Document hints the view answers.
#define HINT_DLV_START 1330
#define HINT_DLV_EMPTY 1339

struct COLDATA {
  int no;
  char name[256];
  int format;
  int width;
  char data_name[256];
  char data_path[256];
};

// One row's record.
class CItemData {
 public:
  int m_bFilled = 0;
  int m_bFileColumnsLeft = 0;  // the file's size, time and type wait for the row's fill
  CString m_strPath;  // relative to the document's data folder
  // The texts by the column list's value slots (CColList::Slot): columns
  // of one data name share a slot. A slot never read is empty.
  std::vector<CString> m_values;
  CNodeOb* m_pNode = nullptr;
};

// The column set (at most kMaxCols columns).
class CColList {
 public:
  enum { kMaxCols = 32 };
  int AddColData(const COLDATA& col);
  int GetColData(int nIndex, COLDATA& col) const;
  // The column itself, null out of range.
  const COLDATA* At(int nIndex) const { return nIndex >= 0 && nIndex < GetCount() ? &m_cols[nIndex] : nullptr; }
  int GetCount() const { return static_cast<int>(m_cols.size()); }
  void RemoveAll() {
    m_cols.clear();
    m_slots.clear();
  }
  // A record's value slot of a column: the index of the first column of
  // its data name.
  int Slot(int nIndex) const { return nIndex >= 0 && nIndex < GetCount() ? m_slots[nIndex] : -1; }
  // The slot of a data name, -1 when no column shows it.
  int SlotOf(const char* pszDataName) const;
  static int GetColData(CNodeOb* pNode, int& no, CString& name, CString& dataPath, int& format, int& width,
                        CString& dataName);

 private:
  std::vector<COLDATA> m_cols;
  std::vector<int> m_slots;
};

// The records of a list, owning them when asked to.
class CItemDataList {
 public:
  explicit CItemDataList(int bOwns = 1) : m_bOwns(bOwns) {}
  ~CItemDataList() { RemoveAll(m_bOwns); }
  CItemDataList(const CItemDataList&) = delete;
  CItemDataList& operator=(const CItemDataList&) = delete;
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CItemData* GetAt(int i) const { return i >= 0 && i < GetCount() ? m_items[i] : nullptr; }
  void Add(CItemData* p) { m_items.push_back(p); }
  void RemoveAt(int nIndex, int bDel);
  void RemoveAll(int bDel);
  int Find(const CItemData* p) const;

 private:
  std::vector<CItemData*> m_items;
  int m_bOwns;
};

class CDataListViewBase;

class CDataListDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;
  // Files dropped on a binder's item in the tree: they join the binder's
  // list at its end, as when dropped below the list's last row.
  static BOOL DropAtEnd(CDataListViewBase* pView, COleDataObject* pDataObject, DROPEFFECT dropEffect);
  // The effect a drop of files on a binder of the document has, or none.
  static DROPEFFECT FilesEffect(CBaseDoc* pDoc, COleDataObject* pDataObject, DWORD dwKeyState);

 private:
  static BOOL DropInList(CDataListViewBase* pView, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
};

class CDataListViewBase : public CFormView {
  DECLARE_DYNCREATE(CDataListViewBase)

 public:
  CDataListViewBase();
  ~CDataListViewBase() override;

  CBaseDoc* GetDocument() const;
  void SetDataName(const CString& s) { m_strDataName = s; }
  CString GetDataName() const { return m_strDataName; }
  CNodeOb* GetDataNode() const { return m_pDataNode; }
  void SetTreeView(CLeftViewBase* p) { m_pTreeView = p; }
  void SetInputView(CView* p) { m_pInputView = p; }

  // Operations a module's view replaces.
  virtual int DeleteSelectedItems();
  virtual int CanHyodaiDel();
  virtual int CanFileDel();
  virtual int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point);
  // DropFiles names here each dropped file it made a record of; a move
  // from the daily management folder deletes only these from the folder.
  void AddDropRecorded(const CString& strPath) { m_dropRecorded.Add(strPath); }
  virtual int IsHyoudai();
  virtual DROPEFFECT DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);

 private:
  CStringArray m_dropRecorded;
  friend class CDataListDropTarget;

 public:
  void InitViewListData(CNodeOb* pNode);
  // Re-reads the selected row's record and its texts.
  void UpdateSelectedItemText();
  CListCtrl* GetListCtrl() { return m_pList; }
  CTabCtrl& GetTabCtrl() { return m_tab; }
  int GetSelectTabName(CString& strName);
  CString GetDefaultDataFromTab();
  int SelectItem(CNodeOb* pNode);
  // Selects the first title or file node of a null-terminated array on the
  // tab "全体" and tells the input view (1141) where to go.
  int SelectItem(CNodeOb** ppNodes, int nData);
  int SelectFirstItem();
  // With one row selected: opens its file, or shows its properties.
  void OpenFileData();
  void ProFileData();
  void SelectAll();
  int GetSelectedItemCnt();
  // The selected records' files that are regular files inside the
  // construction's folder; the others are named in pstrRefused (one line
  // each), or in a message when it is null.
  int GetSelectedFileAry(CStringArray* pPaths, CString* pstrRefused = nullptr);
  int DelFileData();
  int HyodaiDel();
  int UpdateFilelistSet();
  void FileListSet();
  // Open and properties: one selected row of a file binder.
  int CanFileOpen();
  int CanFileProp() { return CanFileOpen(); }
  int CanUpMove();
  int CanDownMove();
  int CanUpMoveTop() { return CanUpMove(); }
  int CanDownMoveEnd() { return CanDownMove(); }
  void UpMoveTop();
  void UpMove();
  void DownMove();
  void DownMoveEnd();
  // Takes a title-node block of this view's own drag; another window's or
  // process's block is refused (0).
  int DropNode(void* hPayload, DWORD dwEffect, CPoint point);
  void DeleteDragLine();
  // The Delete key: asks, deletes, and commits the order when anything was
  // deleted.
  void DeleteKey();
  // Builds the drag data of the selected rows: the file list and the node
  // block (the caller's data source takes both).
  void BuildDragData(COleDataSource& source);
  int DataListCopyExcel();
  int DataListCopyCsv();
  // The clipboard text of the two copies.
  CString CopyText(int bCsv);
  int SendMailData();
  // Command handlers a module's view may map to its own menu items, each
  // with its enable rule (the frame handles the list menu's commands
  // itself through the operations above).
  void OnSendMailData() { SendMailData(); }
  void OnUpdateSendMailData(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
  void OnOpenFileData() { OpenFileData(); }
  void OnUpdateOpenFileData(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() == 1); }
  // Asks the document's file deletion question first.
  void OnDelFileData();
  void OnUpdateDelFileData(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFileDel() == 1); }
  void OnDatalistcopyCsv() { DataListCopyCsv(); }
  void OnUpdateDatalistcopyCsv(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
  void OnDatalistcopyExcel() { DataListCopyExcel(); }
  void OnUpdateDatalistcopyExcel(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
  void OnDelHyodaiData() { HyodaiDel(); }
  void OnUpdateDelHyodaiData(CCmdUI* pCmdUI) { pCmdUI->Enable(CanHyodaiDel() == 1); }
  int UpdateHyoudailistSet();
  void HyoudaiListSet();
  int ListExactNum();
  // The refill pass of the timer; 1 when a row was filled.
  int FillPass();

 protected:
  virtual void StartProcess();
  // Deletes the selected records; the number of rows deleted.
  virtual int DeleteSelectedItems(int bTitles);

  void CreateDataList();
  int AddTailDataList();
  CItemData* CreateItemData(CNodeOb* pNode);
  void UpdateItemData(CItemData* pItem);
  bool ColumnDeferred(int nCol) const;
  // What a fill pass finds once for all its rows (the frame, the document,
  // the columns left for the fill).
  struct FillContext;
  void MakeFillContext(FillContext& ctx);
  void ReadFileColumns(CItemData* pItem, const char* pszTypeName = nullptr);
  void ReadFileColumns(CItemData* pItem, const char* pszTypeName, const FillContext& ctx);
  void CheckItem(const char* pszDataName, CString& strText, CNodeOb* pValueNode);
  void UpdataViewData();
  void AddTailViewData(int nCount);
  int InsertData(int nRow, CItemData* pItem);
  int InsertData(CItemData* pItem) { return InsertData(-1, pItem); }
  // Inserts rows for the records of the list, in list order, from row nRow
  // on (-1: at the end); each shows its first column until the timer fills
  // it. The row of the first record, or -1 when none was inserted.
  int InsertItemData(int nRow, CItemDataList* pList);
  void UpdateItemText(int nRow);
  void UpdateItemText();
  int FindItemData(CItemData* pItem);
  void GetItemPathName(int nRow, CString& strPath);
  void MoveItem(int nRow, CItemDataList* pList);
  int GetInsertIndex(CPoint point);
  void GetSelectedIndexAry(CDWordArray* pAry);
  int GetSelectedItem();
  int GetColNum(CString strHeader);
  void GetColName(int nCol, CString& strName);
  void FilelistSet(CNodeList* pList);
  void DeleteAllListItem();
  void UnSelectAllItems();
  void SelectTab(CString strName);
  int FillRow(int nRow);
  int FillRow(int nRow, const FillContext& ctx);
  // Names the filled row in the frame's status bar.
  void ShowFillStatus(int nRow, const FillContext& ctx);
  BOOL RowShown(CItemData* pItem);
  CRect GetDragDrawLine(CPoint point);
  void SendSelection();

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnTimer(UINT nIDEvent);
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnHyodaiOrder() { HyoudaiListSet(); }
  void OnUpdateHyodaiOrder(CCmdUI* pCmdUI) { pCmdUI->Enable(UpdateHyoudailistSet()); }
  void OnFileOrder() { FileListSet(); }
  void OnUpdateFileOrder(CCmdUI* pCmdUI) { pCmdUI->Enable(UpdateFilelistSet()); }
  void OnSelectAll() { SelectAll(); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnFileProp() { ProFileData(); }
  void OnUpdateFileProp(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() == 1); }
  void OnContextMenu();
  void Layout();
  // The rightmost column reaches the list's right edge when the columns
  // leave room there; its own width (from the settings or the user) is the
  // one stored.
  void StretchLastColumn();
  int m_nLastOwnWidth = -1;
  int m_nLastShownWidth = -1;

 public:
  CTabCtrl m_tab;
  CSortListCtrl m_list;
  int m_bUpdating = 0;
  CDataListDropTarget m_dropTarget;
  CNodeOb* m_pListSetting = nullptr;
  UINT_PTR m_nTimer = 0;
  CColList m_colList;
  CItemDataList m_itemList{1};
  CRect m_rcDragLine;
  CListCtrl* m_pList = nullptr;
  CString m_strCategoryKey;
  CLeftViewBase* m_pTreeView = nullptr;
  CView* m_pInputView = nullptr;
  CDragItemIds m_dragIds;
  CString m_strDataName;
  CNodeOb* m_pDataNode = nullptr;

  DECLARE_MESSAGE_MAP()
};
