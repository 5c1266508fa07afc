// The item views' shell: the pane under a binder's data list that shows and
// edits the one item selected there, hosting the item's property sheet, and
// passes the frame's file commands (add, delete, new file, new file from a
// template, confirm the file order) on to the document and the
// original-file page below it.
#pragma once

#include <afxwin.h>
#include <afxext.h>

#include <vector>

#include "BaseDoc.h"
#include "ItemSheets.h"

class CBaseDoc;
class CDataListViewBase;
class CNodeList;
class CNodeOb;
class COrgFilePageCommon;
class COrgFileViewCommon;

// Update hints the item views answer besides the framework's.
enum : UINT {
  HINT_SAVE_HISTORY = 1326,  // the document saved and is closing
};

// The original files a view's document operations serve.
enum class RecordKind { None, Meet, Plan, Othrs };

// The layouts a family's record views hand the document: the layout number
// of added files and of new empty files; sixteen: the family keeps the 2004
// layout's records (the document's operations of that layout, which take no
// number).
struct RecordLayouts {
  unsigned add;
  unsigned create;
  bool sixteen;
};

// The shell of an item view: the sheet window at the top of a scroll view,
// shown while exactly one item is selected; the current node; the list view
// above and the original-file view below. A family derives one view per
// kind of item and supplies the document operations of that kind.
class CItemInputView : public CScrollView {
  DECLARE_DYNAMIC(CItemInputView)

 public:
  ~CItemInputView() override;

  // The data kind of the binder the view serves ("meet", "drawings", ...),
  // taken from the list view at the first initial update.
  CString GetDataName() const { return m_strDataName; }
  CNodeOb* GetCurrentNode() const { return m_pNode; }
  CDataListViewBase* GetListView() const { return m_pListView; }
  COrgFileViewCommon* GetOrgFileView() const { return m_pOrgFileView; }
  // The sheet, its window made first where it waits to be needed.
  CItemSheet* GetItemSheet();
  COrgFilePageCommon* GetOrgFilePage() const;
  CBaseDoc* GetBaseDoc() const;
  // Whether the view handles the file messages (all but the drawing view).
  virtual int HasOrgFiles() const { return 1; }
  // Makes the sheet window at the first call (hidden until an item is
  // selected), or readies it to be made when first needed.
  void OnInitialUpdate() override;

 protected:
  explicit CItemInputView(CItemSheet* pSheet, RecordKind kind = RecordKind::None);

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  // Steps before the sheet window is made; false: the sheet exists already.
  virtual bool PrepareSheet();
  // Whether the sheet window is made only when the view first shows an
  // item, sizes itself or jumps to a control, rather than at the initial
  // update: for families whose views pass every request through this shell.
  virtual bool MakesSheetWhenNeeded() const { return false; }
  // Makes a sheet that waits to be needed; whether the sheet window exists.
  bool EnsureSheet();
  void ShowSheet(int bShow);
  // The room the sheet needs in the pane (scroll range and standard height).
  CSize NeededSize() const;
  void ShowNode(CNodeOb* pNode);
  virtual void GotoElement(CNodeOb** ppChain);
  // The path builder of the kind's data layout: the control path of the
  // target and its reserve number; the original-file record it lies in.
  virtual CNodeOb* DataPath(CNodeOb** ppChain, CString& strPath, int& nSpare);
  void AddFiles(WPARAM wParam, LPARAM lParam);
  void DeleteFiles();
  void NewFile(WPARAM wParam, bool bTemplate);
  void ConfirmOrder();
  void RefreshListText();
  // Takes the row of a deleted record off the page.
  virtual void ForgetRecordRow(COrgFilePageCommon* pPage, CNodeOb* pRecord);

  // The document's file operations of the binder kind: by default those of
  // the view's record kind in the family's layouts (none without a kind).
  virtual void DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint);
  virtual void DocNewFile(const CString& strName, CString& strCreated);
  virtual void DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated);
  virtual void DocUpdateIndex(CNodeList* pRecords);
  // The document's refresh hint of this kind's original files; 0: none.
  virtual UINT ReloadHint() const;
  // The family's layouts of its original-file records.
  virtual RecordLayouts FileLayouts() const { return {2, 2, false}; }
  // Whether the read-only hints reach the sheet.
  virtual int FollowsReadOnly() const { return 1; }
  // Whether the closing document's history hint needs an item shown; the
  // pages keep the last item's values after the list has forgotten it.
  virtual int SavesHistoryOnlyWithNode() const { return 1; }

  CItemSheet* m_pSheet;  // owned
  CBrush m_brush;
  COLORREF m_clrBrush;
  CNodeOb* m_pNode = nullptr;
  CDataListViewBase* m_pListView = nullptr;
  COrgFileViewCommon* m_pOrgFileView = nullptr;
  CString m_strDataName;
  CSize m_sizeNeeded{0, 0};
  RecordKind m_kind;

 private:
  void MakeSheet();

  // The sheet window waits to be made (MakesSheetWhenNeeded), and the
  // read-only switches it is to be given then.
  bool m_bSheetDue = false;
  std::vector<int> m_pendingReadOnly;
};

// The view of drawing entries: no original files of its own; the frame's
// message 1152 brings the sheet's first page forward; a jump names the
// control by the element path below the item and the "no" of the numbered
// node.
class CItemDrawingView : public CItemInputView {
  DECLARE_DYNAMIC(CItemDrawingView)

 public:
  int HasOrgFiles() const override { return 0; }
  // Called for the frame's start of processing; nothing to do.
  virtual void StartProcess() {}

 protected:
  using CItemInputView::CItemInputView;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void GotoElement(CNodeOb** ppChain) override;
  // The node whose "no" tells repeated elements apart: the chain's last.
  virtual CNodeOb* NumberedNode(CNodeOb* pLast) const { return pLast; }
};

// Declares a family's view of one kind on the family's base view: the class
// with its run-time class and its default constructor, which gives the base
// the kind's sheet and record kind.
#define KIT_ITEM_VIEW(cls, base) \
  class cls : public base {      \
    DECLARE_DYNCREATE(cls)       \
                                 \
   public:                       \
    cls();                       \
  }

