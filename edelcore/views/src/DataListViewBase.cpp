/*
 * Shows one data kind of a document as a report list with optional category tabs, and handles its
 * selection, order, deletion, copying, mail and drag and drop. OnInitialUpdate builds columns and
 * tabs from the list's setting node; InitViewListData then makes a CItemData per matching child
 * node and inserts a row whose item data is the pointer to that record. Rows start with their
 * first text only, and timer passes add images and the other texts, shown page first. Records live
 * in m_itemList, so rows must go before the records they point at. m_bUpdating is raised around
 * the view's own row changes, so that they do not reach the input view as a new selection.
 */
#include "DataListViewBase.h"

#include <cstdio>
#include <set>
#include <vector>

#include <commctrl.h>
#include <shellapi.h>
#include <algorithm>
#include <functional>
#include <string>
#include <edelres/EdelResId.h>
#include <sys/stat.h>

#include "BaseDoc.h"
#include "DocUtil.h"
#include "FilePage.h"
#include "IMapi.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "ViewFrameLink.h"
#include "XRegKey.h"
#include "widgets/CoreUtil.h"
#include "win/pathinside.h"
#include "win/pathmap.h"

namespace {
// The tab label that means no category filter. It is compared with the tab names read from the
// settings, so the two spellings must agree; under another label rows are filtered and the order
// cannot be committed.
const char kAllTab[] = "全体";

// A null node gives an empty string, so callers can pass the result of a look-up, such as a parent
// that may be missing, without testing it first.
CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

CString Text(CNodeOb* pNode) {
  CString s;
  if (pNode) pNode->GetChildText(&s);
  return s;
}

// One path component: no separator, no drive, not "." or "..".
bool IsPlainName(const CString& s) {
  if (s.IsEmpty() || s == "." || s == "..") return false;
  // Either slash would add a path level and a colon could name a drive, so "a\b" and "C:" fail
  // while "a.b" passes.
  return s.FindOneOf("\\/:") < 0;
}

// True when the path, or the folder it is in, is a symbolic link.
bool IsLinkOnPath(const CString& strPath, int nLevels) {
  std::string path = win::ToLinuxPath(strPath);
  // A path that cannot be mapped counts as a link, so the caller refuses it instead of going on
  // with it.
  if (path.empty()) return true;
  for (int i = 0; i < nLevels && !path.empty(); ++i) {
    struct stat st;
    // lstat looks at the entry itself and does not follow it. An entry that does not exist is no
    // link, and the search goes on with its parent.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) break;
    // Cuts the last component: with three levels, ".../Dlv00012/SPEC/a" is tested first, then
    // ".../Dlv00012/SPEC", then ".../Dlv00012".
    path.erase(slash);
  }
  return false;
}

// Takes the short word or the constant's name in any letter case. Everything else, an empty text
// included, is left-aligned.
int FormatOf(const CString& s) {
  if (s.CompareNoCase("right") == 0 || s.CompareNoCase("LVCFMT_RIGHT") == 0) return LVCFMT_RIGHT;
  if (s.CompareNoCase("center") == 0 || s.CompareNoCase("LVCFMT_CENTER") == 0) return LVCFMT_CENTER;
  return LVCFMT_LEFT;
}

// Fills one of COLDATA's fixed 256-byte fields: a longer text is cut at 255 bytes, which keeps the
// last byte for the terminator that the later strcmp calls rely on.
void CopyField(char (&dst)[256], const CString& src) {
  size_t n = std::min<size_t>((size_t)src.GetLength(), sizeof(dst) - 1);
  memcpy(dst, (LPCTSTR)src, n);
  dst[n] = 0;
}

// The full path of a record's file: the document's data folder and the
// path the record holds relative to it. Empty without a document or path.
CString RecordFilePath(CBaseDoc* pDoc, const CString& strRel) {
  if (!pDoc || strRel.IsEmpty()) return CString();
  return pDoc->GetDataPath() + "\\" + strRel;
}

// The record's file as open, drag and mail hand it on: only a regular file
// inside the construction's folder. Otherwise empty, and a line naming the
// record's path and the reason is added to strRefused.
CString RecordFileInside(CBaseDoc* pDoc, const CString& strRel, CString& strRefused) {
  // A record without a path gives an empty result but adds no line to strRefused, so callers that
  // show the refusals stay silent about it.
  if (!pDoc || strRel.IsEmpty()) return CString();
  CString strFull = RecordFilePath(pDoc, strRel), strFolder;
  // The number is padded to five digits: construction 12 has its files under documents\Dlv00012.
  // DeleteSelectedItems builds the same folder, so both formats must change together.
  strFolder.Format("%s\\documents\\Dlv%05d", static_cast<LPCTSTR>(pDoc->GetDataPath()), pDoc->GetConNum());
  std::string linux;
  win::InsideFault fault = win::ResolveFileInside(strFolder, strFull, linux);
  if (fault == win::InsideFault::None) return strFull;
  CString line;
  // Each entry brings its own leading line break, so entries can simply be appended and end up one
  // per line under the headline of ShowRefused.
  line.Format("\n%s（%s）", static_cast<LPCTSTR>(strRel), win::InsideFaultText(fault));
  strRefused += line;
  return CString();
}

// pszWhat completes the headline's sentence and says what was not done with the files. Nothing is
// shown when no file was refused, so callers need no test of their own.
void ShowRefused(const CString& strRefused, const char* pszWhat) {
  if (strRefused.IsEmpty()) return;
  CString text;
  text.Format("次のファイルは%s。%s", pszWhat, static_cast<LPCTSTR>(strRefused));
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

// ---- Columns and records ----

int CColList::AddColData(const COLDATA& col) {
  if (GetCount() >= kMaxCols) return 0;
  // The slot is looked up before the column is added, so only earlier columns count. Columns with
  // the same data_name share one value: the names "a", "b", "a" get the slots 0, 1, 0.
  int slot = SlotOf(col.data_name);
  m_cols.push_back(col);
  m_slots.push_back(slot >= 0 ? slot : GetCount() - 1);
  return 1;
}

// Gives the value slot of the first column with this data name, or -1 for a null or unknown name.
// SlotText turns -1 into an empty text.
int CColList::SlotOf(const char* pszDataName) const {
  for (int i = 0; pszDataName && i < GetCount(); ++i)
    if (strcmp(m_cols[i].data_name, pszDataName) == 0) return m_slots[i];
  return -1;
}

// An index out of range returns 0 and leaves col as it was, so a caller that ignores the result
// must have checked the index.
int CColList::GetColData(int nIndex, COLDATA& col) const {
  if (nIndex < 0 || nIndex >= GetCount()) return 0;
  col = m_cols[nIndex];
  return 1;
}

// Reads one column definition from its settings node. A number whose text is empty or not numeric
// becomes 0; a null node returns 0 with the outputs untouched.
int CColList::GetColData(CNodeOb* pNode, int& no, CString& name, CString& dataPath, int& format, int& width,
                         CString& dataName) {
  if (!pNode) return 0;
  no = atoi(Att(pNode, "no"));
  name = Att(pNode, "name");
  dataPath = Att(pNode, "data_path");
  format = FormatOf(Att(pNode, "format"));
  width = atoi(Att(pNode, "width"));
  dataName = Att(pNode, "data_name");
  return 1;
}

// bDel decides whether the record itself is deleted or only taken off the list. An index out of
// range does nothing, which lets callers pass on the -1 of Find.
void CItemDataList::RemoveAt(int nIndex, int bDel) {
  if (nIndex < 0 || nIndex >= GetCount()) return;
  if (bDel) delete m_items[nIndex];
  m_items.erase(m_items.begin() + nIndex);
}

// With bDel 0 the records live on and somebody else must still hold them; DeleteSelectedItems uses
// this to put the same records back in another order.
void CItemDataList::RemoveAll(int bDel) {
  if (bDel)
    for (CItemData* p : m_items) delete p;
  m_items.clear();
}

int CItemDataList::Find(const CItemData* p) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_items[i] == p) return i;
  return -1;
}

// ---- Drop target ----

DROPEFFECT CDataListDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  auto* pView = DYNAMIC_DOWNCAST(CDataListViewBase, pWnd);
  if (!pView) return DROPEFFECT_NONE;
  // The old line goes before the list may scroll; DragOver then draws a new one for the rows as
  // they stand afterwards.
  pView->DeleteDragLine();
  if (CListCtrl* pList = pView->GetListCtrl(); pList && pList->GetSafeHwnd()) {
    CRect rcItem, rcClient;
    pList->GetClientRect(&rcClient);
    // The row height sets the scroll zones: with rows of 20 in a client area 200 high, a y below
    // 40 scrolls up a line and one above 180 scrolls down. An empty list gives 0, which turns
    // scrolling off.
    int h = pList->GetItemRect(0, &rcItem, LVIR_BOUNDS) ? rcItem.Height() : 0;
    int pos = pList->GetScrollPos(SB_VERT);
    if (h > 0 && point.y < 2 * h) pList->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, pos), 0);
    else if (h > 0 && point.y > rcClient.Height() - h) pList->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, pos), 0);
  }
  return pView->DragOver(pDataObject, dwKeyState, point);
}

BOOL CDataListDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  auto* pView = DYNAMIC_DOWNCAST(CDataListViewBase, pWnd);
  CListCtrl* pList = pView ? pView->GetListCtrl() : nullptr;
  if (!pView || !pList || !pList->GetSafeHwnd()) return COleDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);
  CRect rc;
  pList->GetClientRect(&rc);
  // The drop point is in the view's coordinates, so the list's rectangle is brought there by way
  // of the screen before the test. A point outside it is left to the base class.
  pList->ClientToScreen(&rc);
  pView->ScreenToClient(&rc);
  pView->DeleteDragLine();
  if (!rc.PtInRect(point)) return COleDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);
  // What the drop adds becomes the list's selection, and its input pages
  // show it, as after 追加.
  std::set<CNodeOb*> before;
  // The nodes known before the drop are remembered, because a drop handler reports only a number.
  // Whatever node is in m_itemList afterwards and not in this set came with the drop.
  for (int i = 0; i < pView->m_itemList.GetCount(); ++i)
    if (CItemData* p = pView->m_itemList.GetAt(i)) before.insert(p->m_pNode);
  BOOL n = DropInList(pView, pDataObject, dropEffect, point);
  std::vector<CNodeOb*> added;
  for (int i = 0; i < pView->m_itemList.GetCount(); ++i)
    if (CItemData* p = pView->m_itemList.GetAt(i))
      if (p->m_pNode && !before.count(p->m_pNode)) added.push_back(p->m_pNode);
  if (!added.empty() && pView->GetSafeHwnd()) {
    const int nAdded = static_cast<int>(added.size());
    // SelectItem walks the array up to a null entry, so one is appended. The count was taken
    // before, so it covers the real nodes only.
    added.push_back(nullptr);
    pView->SelectItem(added.data(), nAdded);
  }
  return n;
}

BOOL CDataListDropTarget::DropAtEnd(CDataListViewBase* pView, COleDataObject* pDataObject, DROPEFFECT dropEffect) {
  CListCtrl* pList = pView ? pView->GetListCtrl() : nullptr;
  if (!pList || !pList->GetSafeHwnd()) return FALSE;
  // The list's bottom edge: below the last row, or in its lower half.
  CRect rc;
  pList->GetClientRect(&rc);
  // One pixel inside the left and bottom edges: PtInRect leaves the bottom edge out, so a point on
  // rc.bottom itself would fail the list test in OnDrop.
  CPoint point(rc.left + 1, rc.bottom - 1);
  pList->ClientToScreen(&point);
  pView->ScreenToClient(&point);
  // This target is not registered for any window; it only lends its OnDrop, so the drop takes the
  // same path as one made with the mouse.
  CDataListDropTarget target;
  return target.OnDrop(pView, pDataObject, dropEffect, point);
}

// The effect for dragged files: with the program's own format Shift gives DROPEFFECT_LINK, which
// DropInList treats as a move, and otherwise a copy. Files from elsewhere can only be copied, and
// a read-only construction takes nothing.
DROPEFFECT CDataListDropTarget::FilesEffect(CBaseDoc* pDoc, COleDataObject* pDataObject, DWORD dwKeyState) {
  if (!pDoc || pDoc->IsReadOnlyCon()) return DROPEFFECT_NONE;
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile))
    return (dwKeyState & MK_SHIFT) ? DROPEFFECT_LINK : DROPEFFECT_COPY;
  if (pDataObject->IsDataAvailable(CF_HDROP)) return DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

BOOL CDataListDropTarget::DropInList(CDataListViewBase* pView, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                                     CPoint point) {
  // The row format must be tested before CF_HDROP. A drag from the list can carry both, and taken
  // as files first, a change of order within the list would be handled as a drop of files.
  if (pDataObject->IsDataAvailable(cfmtNxDlvHyodaiNode)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvHyodaiNode);
    int n = pView->DropNode(h, dropEffect, point);
    if (h) ::GlobalFree(h);
    return n;
  }
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvNoRegistFile);
    CDragDropNoRegFile files;
    int n = 0;
    if (files.Attach(h)) {
      CStringArray paths;
      for (int i = 0; i < files.GetSize(); ++i) paths.Add(files.GetPath(i));
      CWnd* pSender = files.GetSenderWnd();
      // Emptied before DropFiles, so that only what this drop recorded can make the sending page
      // delete items further down.
      pView->m_dropRecorded.RemoveAll();
      n = pView->DropFiles(&paths, dropEffect, point);
      // A move from the daily management folder of this process: the files
      // that got a record leave the folder, the others stay.
      auto* pPage = DYNAMIC_DOWNCAST(CFilePage, pSender);
      if (n && dropEffect == DROPEFFECT_LINK && pPage && pPage->GetSafeHwnd() && pView->m_dropRecorded.GetSize() > 0)
        pPage->DeleteSelectedItems(pView->m_dropRecorded);
      pView->m_dropRecorded.RemoveAll();
    }
    files.Empty();
    if (h) ::GlobalFree(h);
    return n;
  }
  if (pDataObject->IsDataAvailable(CF_HDROP)) {
    HGLOBAL h = pDataObject->GetGlobalData(CF_HDROP);
    CStringArray paths;
    ReadDropFilePaths(h, paths);
    if (h) ::GlobalFree(h);
    return pView->DropFiles(&paths, dropEffect, point);
  }
  return FALSE;
}

// Without this the red line would stay on the view after the pointer has left it, as no further
// OnDragOver comes to erase it.
void CDataListDropTarget::OnDragLeave(CWnd* pWnd) {
  if (auto* pView = DYNAMIC_DOWNCAST(CDataListViewBase, pWnd)) pView->DeleteDragLine();
  COleDropTarget::OnDragLeave(pWnd);
}

// ---- View ----

IMPLEMENT_DYNCREATE(CDataListViewBase, CFormView)

BEGIN_MESSAGE_MAP(CDataListViewBase, CFormView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_COMMAND(ID_DLV_HYODAI_ORDER, OnHyodaiOrder)
  ON_UPDATE_COMMAND_UI(ID_DLV_HYODAI_ORDER, OnUpdateHyodaiOrder)
  ON_COMMAND(ID_DLV_FILE_ORDER, OnFileOrder)
  ON_UPDATE_COMMAND_UI(ID_DLV_FILE_ORDER, OnUpdateFileOrder)
  ON_COMMAND(ID_DLV_SELECT_ALL, OnSelectAll)
  ON_COMMAND(ID_DLV_FILE_PROP, OnFileProp)
  ON_UPDATE_COMMAND_UI(ID_DLV_FILE_PROP, OnUpdateFileProp)
END_MESSAGE_MAP()

namespace {
// The one tick that brings the next fill pass forward once a pass has
// filled the shown page: soon, yet after the loop has painted the page and
// served what input came meanwhile.
const UINT kFillSoonTimer = 0xD1F1;
const UINT kFillSoonMs = 10;

// The frame of a view's window when it is a document frame.
CMainFrameBase* FrameOf(CWnd* pWnd) {
  // Prefers the frame above the window and falls back on the thread's main frame. The result can
  // still be null, which the callers test.
  if (auto* p = DYNAMIC_DOWNCAST(CMainFrameBase, pWnd ? pWnd->GetParentFrame() : nullptr)) return p;
  return CMainFrameBase::GetThreadMainFrame();
}

// What the list's colouring needs of a row: the record's number, the data
// folder of the document of the frame being served, the record's path.
BOOL ResolveRow(DWORD_PTR itemData, CString& no, CString& dataPath, CString& filePath) {
  // Runs as a plain function without a view, so the data folder comes from the thread's main
  // frame. filePath is the record's own relative path; FALSE means the row has no usable record.
  auto* p = reinterpret_cast<CItemData*>(itemData);
  if (!p || !p->m_pNode) return FALSE;
  no = Att(p->m_pNode, "no");
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  CBaseDoc* pDoc = pFrame ? pFrame->GetDoc() : nullptr;
  dataPath = pDoc ? pDoc->GetDataPath() : CString();
  filePath = p->m_strPath;
  return TRUE;
}
}  // namespace

// The resolver is set for the list class as a whole, so each further view only sets the same
// function again.
CDataListViewBase::CDataListViewBase() : CFormView(IDD_EDEL_DATALIST) { CSortListCtrl::SetRowResolver(&ResolveRow); }

void CDataListViewBase::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  // OnCreate attaches both controls itself. Only a control that has no window yet is bound here,
  // so that none is attached twice.
  if (!m_tab.GetSafeHwnd()) DDX_Control(pDX, IDC_DLV_TAB, m_tab);
  if (!m_list.GetSafeHwnd()) DDX_Control(pDX, IDC_DLV_LIST, m_list);
}

CDataListViewBase::~CDataListViewBase() = default;

CBaseDoc* CDataListViewBase::GetDocument() const { return DYNAMIC_DOWNCAST(CBaseDoc, m_pDocument); }

int CDataListViewBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFormView::OnCreate(lpCreateStruct) == -1) return -1;
  // The form's tab control and list.
  m_tab.SubclassDlgItem(IDC_DLV_TAB, this);
  m_list.SubclassDlgItem(IDC_DLV_LIST, this);
  // Ticks every 50 ms to run FillPass. The id is taken from the window handle and the returned
  // value is kept, because OnTimer and OnDestroy go by it; 0 means there is no timer.
  m_nTimer = SetTimer((UINT)reinterpret_cast<UINT_PTR>(GetSafeHwnd()), 50, nullptr);
  if (!m_dropTarget.Register(this))
    AfxMessageBox("ﾄﾞﾛｯﾌﾟﾀｰｹﾞｯﾄの登録に失敗しました。", MB_OK | MB_ICONERROR);
  return 0;
}

void CDataListViewBase::OnDestroy() {
  if (m_pList && m_pList->GetSafeHwnd()) {
    // The stretched rightmost column is stored at its own width.
    const int n = m_colList.GetCount();
    // Undoes the stretch before the widths are saved. A last column of its own width 80 that was
    // shown at 300 is set back to 80; if its width is no longer 300 the user has dragged it since,
    // and that width is stored as it is.
    int order[32];
    if (m_nLastOwnWidth >= 0 && n >= 1 && n <= 32 && m_list.GetColumnOrderArray(order, n) &&
        m_list.GetColumnWidth(order[n - 1]) == m_nLastShownWidth)
      m_list.SetColumnWidth(order[n - 1], m_nLastOwnWidth);
    CBaseDoc* pDoc = GetDocument();
    CWinApp* pApp = AfxGetApp();
    for (int i = 0; pDoc && pApp && i < m_colList.GetCount(); ++i) {
      CString key;
      // OnInitialUpdate reads the same key, so both formats must match. The key holds the column's
      // index and not its data name: a column moved to another place in the settings takes the
      // width stored for that place.
      key.Format("%s_%s_%s%d", (LPCTSTR)pDoc->Criterion(), (LPCTSTR)m_strDataName, "DataListColumn", i);
      // Each write is a transaction of the settings store: only a width
      // the user changed is written.
      int width = m_pList->GetColumnWidth(i);
      // The default -1 equals no real width, so a column without a stored width is written too.
      if (static_cast<int>(pApp->GetProfileInt("Size", key, -1)) != width) pApp->WriteProfileInt("Size", key, width);
    }
  }
  if (m_nTimer) KillTimer(m_nTimer);
  KillTimer(kFillSoonTimer);
  // With 0 a late tick of the 50 ms timer no longer fills rows, and FillPass does not start the
  // short timer again.
  m_nTimer = 0;
  m_dropTarget.Revoke();
  DragWindowForget(this);
  CFormView::OnDestroy();
}

// Places the tab control and the list. From two tabs on the list lies within the tab's display
// area, otherwise it covers the whole client area. The last column is stretched at the end, since
// that needs the list's final width.
void CDataListViewBase::Layout() {
  if (!m_tab.GetSafeHwnd() || !m_list.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(&rc);
  if (m_tab.GetItemCount() >= 2) {
    CRect rcList = rc;
    m_tab.AdjustRect(FALSE, &rcList);
    m_list.MoveWindow(&rcList);
  } else {
    m_list.MoveWindow(&rc);
  }
  StretchLastColumn();
}

void CDataListViewBase::StretchLastColumn() {
  if (!m_list.GetSafeHwnd()) return;
  const int n = m_colList.GetCount();
  int order[32];
  if (n < 1 || n > 32 || !m_list.GetColumnOrderArray(order, n)) return;
  // The rightmost column as displayed, which need not be the one with the highest index once
  // columns have been moved.
  const int last = order[n - 1];
  const int current = m_list.GetColumnWidth(last);
  // A width given since the last stretch (the user's drag) is the column's own.
  if (m_nLastOwnWidth < 0 || current != m_nLastShownWidth) m_nLastOwnWidth = current;
  int others = 0;
  for (int i = 0; i < n; ++i)
    if (i != last) others += m_list.GetColumnWidth(i);
  CRect rc;
  m_list.GetClientRect(&rc);
  // Fills the space left over but does not go below the column's own width. With a client width of
  // 500, other columns of 350 and an own width of 100 it becomes 150; at a client width of 400
  // only 50 would be left, so it stays at 100 and the list scrolls sideways.
  const int want = std::max(m_nLastOwnWidth, static_cast<int>(rc.Width()) - others);
  if (want != current) m_list.SetColumnWidth(last, want);
  // Kept so that the next call can tell this stretched width from one the user has given.
  m_nLastShownWidth = want;
}

void CDataListViewBase::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  // The scroll size equals the client size, so the form itself shows no scroll bars and the
  // scrolling is left to the list.
  SetScrollSizes(MM_TEXT, CSize(cx, cy));
  Layout();
}

void CDataListViewBase::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  // Methods that test m_pList do nothing before this point. Both controls stay hidden until
  // StartProcess shows them.
  m_pList = &m_list;
  m_tab.ShowWindow(SW_HIDE);
  m_list.ShowWindow(SW_HIDE);
  CBaseDoc* pDoc = GetDocument();
  // Looks for the setting whose data_name is this view's m_strDataName. If there is none the list
  // gets no columns, and CreateItemData then makes no records either.
  m_pListSetting = nullptr;
  if (CNodeOb* pLists = pDoc ? pDoc->GetListData() : nullptr)
    for (int i = 0; i < pLists->GetChildCnt(); ++i)
      if (Att(pLists->GetChild(i), "data_name") == m_strDataName) {
        m_pListSetting = pLists->GetChild(i);
        break;
      }
  m_tab.DeleteAllItems();
  m_strCategoryKey.Empty();
  if (CNodeOb* pTabs = m_pListSetting ? m_pListSetting->GetChild("tab") : nullptr) {
    // Names the column whose text decides under which tab a record appears. Tabs without a name
    // are skipped and use up no index.
    m_strCategoryKey = Att(pTabs, "data_name");
    int n = 0;
    for (int i = 0; i < pTabs->GetChildCnt(); ++i) {
      CString name = Att(pTabs->GetChild(i), "name");
      if (!name.IsEmpty()) m_tab.InsertItem(n++, name);
    }
    m_tab.SetItemSize(CSize(100, 22));
    if (n) m_tab.SetCurSel(0);
  }
  // Row images: the document's title icons, or the system's small file
  // icons.
  if (pDoc) {
    CImageList* pImages = IsHyoudai() ? pDoc->GetHyoudaiImageList() : pDoc->GetSysImageList();
    if (pImages && pImages->GetSafeHandle()) m_list.SetImageList(pImages, LVSIL_SMALL);
  }
  m_list.ModifyStyle(0, LVS_REPORT | LVS_SHOWSELALWAYS);
  m_list.SetExtendedStyle(0x231);
  // Deleting shifts the later columns down, so index 0 is deleted until none is left. This lets
  // the method run again on a list that already has columns.
  while (m_list.DeleteColumn(0)) {
  }
  m_colList.RemoveAll();
  if (CNodeOb* pCols = m_pListSetting ? m_pListSetting->GetChild("column") : nullptr)
    for (int i = 0; i < pCols->GetChildCnt(); ++i) {
      COLDATA col = {};
      CString name, path, dataName;
      CColList::GetColData(pCols->GetChild(i), col.no, name, path, col.format, col.width, dataName);
      CopyField(col.name, name);
      CopyField(col.data_path, path);
      CopyField(col.data_name, dataName);
      if (!m_colList.AddColData(col)) break;  // at most 32 columns
    }
  CWinApp* pApp = AfxGetApp();
  for (int i = 0; i < m_colList.GetCount(); ++i) {
    COLDATA col;
    m_colList.GetColData(i, col);
    int width = col.width;
    if (pDoc && pApp) {
      CString key;
      key.Format("%s_%s_%s%d", (LPCTSTR)pDoc->Criterion(), (LPCTSTR)m_strDataName, "DataListColumn", i);
      // A width stored by OnDestroy wins; the width from the settings is only the default. The
      // mask keeps the result between 0 and 65535.
      width = pApp->GetProfileInt("Size", key, width) & 0xFFFF;
    }
    m_list.InsertColumn(i, col.name, col.format, width);
  }
  // -1 makes the Layout at the end take the new last column's width as its own, instead of
  // comparing it with values of the columns just removed.
  m_nLastOwnWidth = m_nLastShownWidth = -1;
  // Column 1 is shown leftmost, column 0 (the row text and image) second.
  int order[32];
  const int nCols = m_colList.GetCount();
  for (int i = 0; i < nCols && i < 32; ++i) order[i] = i;
  if (nCols >= 2) {
    // Only the display changes: four columns appear as 1, 0, 2, 3, while slots, row texts and
    // stored widths go on using the real indexes.
    std::swap(order[0], order[1]);
    m_list.SetColumnOrderArray(nCols, order);
  }
  Layout();
}

// The start hint shows the controls; the empty hint removes the rows but keeps the records. Other
// hints are ignored.
void CDataListViewBase::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == HINT_DLV_START) StartProcess();
  else if (lHint == HINT_DLV_EMPTY) DeleteAllListItem();
}

void CDataListViewBase::StartProcess() {
  if (m_tab.GetItemCount() > 1) m_tab.ShowWindow(SW_SHOW);
  m_list.ShowWindow(SW_SHOW);
  Layout();
}

// The base answers: no deletion of the selection, no deletion of titles, no drop of files, and
// rows that count as files and not as titles.
int CDataListViewBase::DeleteSelectedItems() { return 0; }
int CDataListViewBase::CanHyodaiDel() { return 0; }
int CDataListViewBase::DropFiles(CStringArray*, DWORD, CPoint) { return 0; }
int CDataListViewBase::IsHyoudai() { return 0; }

// The result is exactly 0 or 1, which matters because the deletion commands compare it with 1. The
// kinds must be spelled as in the data, "othrs_folder" included.
int CDataListViewBase::CanFileDel() {
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc || pDoc->IsReadOnlyCon()) return 0;
  static const char* kinds[] = {"drawings", "spec", "drawingf", "othrs_folder", "org_folder"};
  for (const char* k : kinds)
    if (m_strDataName == k) return GetSelectedItemCnt() > 0;
  return 0;
}

int CDataListViewBase::CanFileOpen() {
  bool files = m_strDataName == "drawings" || m_strDataName == "spec" || m_strDataName == "drawingf";
  return files && GetSelectedItemCnt() == 1;
}

// ---- Records ----

void CDataListViewBase::InitViewListData(CNodeOb* pNode) {
  // A null node is remembered too, and makes AddTailDataList add nothing, but the rows and records
  // already present stay as they are. Otherwise the records are made first, because the rows are
  // built from them.
  m_pDataNode = pNode;
  if (!pNode) return;
  CreateDataList();
  UpdataViewData();
  if (m_tab.GetItemCount()) m_tab.HighlightItem(0, TRUE);
}

void CDataListViewBase::CreateDataList() {
  if (m_pList && m_pList->GetSafeHwnd()) {
    m_bUpdating = 1;
    m_pList->DeleteAllItems();  // rows point at the records
    m_bUpdating = 0;
  }
  // Deletes the records, which is allowed only now that no row points at them any more.
  m_itemList.RemoveAll(1);
  AddTailDataList();
}

// Adds records for the nodes that have come since the last call and returns how many. Only
// children of this list's item type count, so titles and files may be mixed under one node.
int CDataListViewBase::AddTailDataList() {
  if (!m_pDataNode) return 0;
  CString type = IsHyoudai() ? "hyoudai" : "file";
  int nSeen = 0, nAdded = 0;
  for (int i = 0; i < m_pDataNode->GetChildCnt(); ++i) {
    CNodeOb* pChild = m_pDataNode->GetChild(i);
    if (Att(pChild, "item_type") != type) continue;
    // Skips as many matching nodes as there are records: with 5 records and 7 matching nodes the
    // sixth and seventh are added. This goes by number alone, so new nodes must stand after the
    // known ones.
    if (nSeen++ < m_itemList.GetCount()) continue;
    if (CItemData* p = CreateItemData(pChild)) {
      m_itemList.Add(p);
      ++nAdded;
    }
  }
  return nAdded;
}

namespace {
// The columns whose texts ask the file system (size, time, type): a
// binder of thousands of files would read them all before its first page
// showed. A new record leaves them to the row's fill, unless the row text,
// the tabs or the order check read them.
bool FileColumn(const COLDATA& col) {
  return strcmp(col.data_name, "file_size") == 0 || strcmp(col.data_name, "file_date") == 0 ||
         strcmp(col.data_name, "file_type") == 0;
}

// The value node of the data path one record's columns read last: the
// columns of a file's facts (name, size, time, type) share the file's path,
// which is then looked up once.
struct ValueLookup {
  // Remembers the pointer, not a copy, so the column data must outlive this object. The record is
  // not part of the comparison, so one object may serve a single record only.
  const char* pszPath = nullptr;
  CNodeOb* pNode = nullptr;
  CNodeOb* Find(CNodeOb* pRecord, const char* pszDataPath) {
    if (!pszPath || strcmp(pszPath, pszDataPath) != 0) {
      pNode = pRecord->GetChildByPath(pszDataPath);
      pszPath = pszDataPath;
    }
    return pNode;
  }
};

// A record's value of a column (into the column's slot); false when it
// has none.
template <class Convert>
bool ReadColumn(CItemData* pItem, const COLDATA& col, int nSlot, Convert convert, ValueLookup* pLookup = nullptr) {
  // Without a slot nothing is read. A column with an empty data path has no value node and can
  // only get the record number further down.
  if (nSlot < 0) return false;
  if (pItem->m_values.size() <= static_cast<size_t>(nSlot)) pItem->m_values.resize(nSlot + 1);
  CNodeOb* pValue = nullptr;
  if (col.data_path[0])
    pValue = pLookup ? pLookup->Find(pItem->m_pNode, col.data_path) : pItem->m_pNode->GetChildByPath(col.data_path);
  const char* dataName = col.data_name;
  if (pValue) {
    CString text = Text(pValue);
    // The full relative path is kept before convert runs, since convert cuts it for display:
    // "documents\Dlv00012\SPEC\A1.pdf" stays in m_strPath while the cell shows "A1.pdf".
    if (strcmp(dataName, "file_path") == 0 || strcmp(dataName, "file_name") == 0) pItem->m_strPath = text;
    convert(text, pValue);
    pItem->m_values[nSlot] = std::move(text);
    return true;
  }
  // A number column without a node of its own falls back on the "no" attribute of the record's
  // node.
  if (strcmp(dataName, "number") == 0) {
    pItem->m_values[nSlot] = Att(pItem->m_pNode, "no");
    return true;
  }
  // With the file name gone the old path is dropped too, so that opening or mailing the row no
  // longer finds the former file.
  if (strcmp(dataName, "file_name") == 0) pItem->m_strPath.Empty();
  return false;
}

// A record's text of a slot; empty when the slot was never read.
const CString& SlotText(const CItemData* pItem, int nSlot) {
  // Static, so that a reference can be returned for a missing value as well.
  static const CString empty;
  return pItem && nSlot >= 0 && static_cast<size_t>(nSlot) < pItem->m_values.size() ? pItem->m_values[nSlot] : empty;
}
}  // namespace

// What a fill pass finds once for all the rows it fills.
struct CDataListViewBase::FillContext {
  CMainFrameBase* pFrame = nullptr;  // shows the status text
  CBaseDoc* pDoc = nullptr;          // places the records' files
  std::vector<int> deferred;         // the columns left for the fill
  bool bWantType = false;            // a file type column among them
};

void CDataListViewBase::MakeFillContext(FillContext& ctx) {
  ctx.pFrame = FrameOf(this);
  ctx.pDoc = GetDocument();
  ctx.deferred.clear();
  ctx.bWantType = false;
  for (int i = 0; i < m_colList.GetCount(); ++i)
    if (ColumnDeferred(i)) {
      ctx.deferred.push_back(i);
      ctx.bWantType = ctx.bWantType || strcmp(m_colList.At(i)->data_name, "file_type") == 0;
    }
}

bool CDataListViewBase::ColumnDeferred(int nCol) const {
  // Column 0 is not put off because InsertData needs its text at once. The category column is read
  // by the tab filter and the "No" column by ListExactNum, both possibly before the row is filled.
  const COLDATA* col = nCol > 0 ? m_colList.At(nCol) : nullptr;
  if (!col || !FileColumn(*col)) return false;
  return m_strCategoryKey != col->data_name && strcmp(col->name, "No") != 0;
}

CItemData* CDataListViewBase::CreateItemData(CNodeOb* pNode) {
  // Without columns no record is made. Otherwise the caller takes the new record over and has to
  // put it on a list or delete it.
  if (!pNode || !m_colList.GetCount()) return nullptr;
  auto* p = new CItemData;
  p->m_pNode = pNode;
  p->m_values.resize(m_colList.GetCount());
  for (int i = 0; i < m_colList.GetCount(); ++i) {
    const COLDATA& col = *m_colList.At(i);
    if (ColumnDeferred(i)) {
      p->m_bFileColumnsLeft = 1;
      continue;
    }
    ReadColumn(p, col, m_colList.Slot(i), [&](CString& text, CNodeOb* pValue) { CheckItem(col.data_name, text, pValue); });
  }
  return p;
}

// pszTypeName: the shell's type name of the record's file when the row's
// image asked for it already.
void CDataListViewBase::ReadFileColumns(CItemData* pItem, const char* pszTypeName) {
  FillContext ctx;
  MakeFillContext(ctx);
  ReadFileColumns(pItem, pszTypeName, ctx);
}

void CDataListViewBase::ReadFileColumns(CItemData* pItem, const char* pszTypeName, const FillContext& ctx) {
  if (!pItem || !pItem->m_pNode || !pItem->m_bFileColumnsLeft) return;
  // Cleared before the reading, so a file's facts are read once even when nothing is found. Later
  // changes on disk show only after UpdateItemData reads the columns again.
  pItem->m_bFileColumnsLeft = 0;
  // The size and the time of a file come from one look-up.
  CString strLooked, strSize, strTime;
  bool bLooked = false;
  ValueLookup lookup;
  for (int i : ctx.deferred) {
    const COLDATA& col = *m_colList.At(i);
    ReadColumn(pItem, col, m_colList.Slot(i), [&](CString& text, CNodeOb* pValue) {
      bool bSize = strcmp(col.data_name, "file_size") == 0;
      if (text.IsEmpty()) return;
      if (pszTypeName && strcmp(col.data_name, "file_type") == 0) {
        // The type is the shell's answer by name, which the image asked for.
        text = pszTypeName;
      } else if (bSize || strcmp(col.data_name, "file_date") == 0) {
        CString full = RecordFilePath(ctx.pDoc, text);
        if (!bLooked || full != strLooked) {
          strSize.Empty();
          strTime.Empty();
          if (!full.IsEmpty()) GetFileSizeTimeText(full, &strSize, &strTime);
          strLooked = full;
          bLooked = true;
        }
        text = bSize ? strSize : strTime;
      } else {
        CheckItem(col.data_name, text, pValue);
      }
    }, &lookup);
  }
}

void CDataListViewBase::UpdateItemData(CItemData* pItem) {
  if (!pItem || !pItem->m_pNode) return;
  // All texts are emptied first, so a value that has gone from the data tree does not stay in its
  // cell. The file columns are then read at once and not put off.
  pItem->m_values.assign(m_colList.GetCount(), CString());
  for (int i = 0; i < m_colList.GetCount(); ++i) {
    const COLDATA& col = *m_colList.At(i);
    ReadColumn(pItem, col, m_colList.Slot(i), [&](CString& text, CNodeOb* pValue) { CheckItem(col.data_name, text, pValue); });
  }
  pItem->m_bFileColumnsLeft = 0;
  // A record reread here counts as unfilled, so the next pass sets its image and cells again,
  // unless the caller writes the cells itself and marks it filled, as UpdateItemText does.
  pItem->m_bFilled = 0;
}

// Turns a raw value into its display text in place. An empty value stays empty, and names without
// a rule here leave the text unchanged.
void CDataListViewBase::CheckItem(const char* pszDataName, CString& strText, CNodeOb* pValueNode) {
  if (!pszDataName || !*pszDataName || strText.IsEmpty() || !pValueNode) return;
  auto is = [pszDataName](const char* name) { return strcmp(pszDataName, name) == 0; };
  if (is("file_name")) {
    int n = strText.ReverseFind('\\');
    if (n >= 0) strText = strText.Mid(n + 1);
  } else if (is("file_size") || is("file_date") || is("file_type")) {
    // The file's own facts; none without a document to place it.
    CString full = RecordFilePath(GetDocument(), strText);
    SHFILEINFO sfi = {};
    if (full.IsEmpty()) strText.Empty();
    else if (is("file_size")) strText = GetFileSizeText(full);
    else if (is("file_date")) strText = GetFileTimeText(full);
    else strText = ::SHGetFileInfo(full, 0, &sfi, sizeof(sfi), SHGFI_TYPENAME) ? CString(sfi.szTypeName) : CString();
  } else if (is("file_cnt")) {
    // Counts the value node's siblings with the same element name, itself included: three such
    // nodes give "3". Without a parent the text becomes "0".
    CNodeOb* pParent = pValueNode->GetParentPtr();
    int n = 0;
    for (int i = 0; pParent && i < pParent->GetChildCnt(); ++i)
      if (pParent->GetChild(i)->EleName() == pValueNode->EleName()) ++n;
    strText.Format("%d", n);
  }
}

BOOL CDataListViewBase::RowShown(CItemData* pItem) {
  CString tab;
  // Without a selected tab, or under the one for everything, all records pass. Otherwise the
  // category text must equal the tab label exactly. AddTailViewData applies the same rule, so a
  // change must be made in both.
  if (!GetSelectTabName(tab) || tab == kAllTab) return TRUE;
  return SlotText(pItem, m_colList.SlotOf(m_strCategoryKey)) == tab;
}

void CDataListViewBase::UpdataViewData() {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  m_bUpdating = 1;
  m_pList->DeleteAllItems();
  AddTailViewData(m_itemList.GetCount());
  m_bUpdating = 0;
}

// Adds rows for the last nCount records that the current tab lets through: of 10 records, an
// nCount of 3 takes those with the indexes 7, 8 and 9.
void CDataListViewBase::AddTailViewData(int nCount) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  // The former value is put back at the end and not simply 0, because UpdataViewData calls this
  // with the flag already raised and still needs it.
  int old = m_bUpdating;
  m_bUpdating = 1;
  // Only reserves memory for the rows to come; it creates none. The tab filter may let fewer
  // through.
  m_pList->SetItemCount(m_pList->GetItemCount() + nCount);
  // The tab and its value slot, as RowShown reads them, once for all rows.
  CString tab;
  bool all = !GetSelectTabName(tab) || tab == kAllTab;
  int slot = m_colList.SlotOf(m_strCategoryKey);
  for (int i = std::max(0, m_itemList.GetCount() - nCount); i < m_itemList.GetCount(); ++i) {
    CItemData* p = m_itemList.GetAt(i);
    // A newly inserted row has no image and no text beyond its first column, so it must be filled
    // again even if an earlier row of this record was.
    p->m_bFilled = 0;
    if (all || SlotText(p, slot) == tab) InsertData(p);
  }
  // With 0 the input view gets the same message as from SendSelection when the selection is not
  // exactly one row.
  if (m_pInputView && m_pInputView->GetSafeHwnd()) m_pInputView->SendMessage(WM_DLV_SHOWINPUT, 0, 0);
  m_bUpdating = old;
}

int CDataListViewBase::InsertData(int nRow, CItemData* pItem) {
  if (!m_pList || !pItem) return -1;
  // A negative row or one past the end appends. Callers go on from the returned index and not from
  // the row they asked for.
  if (nRow < 0 || nRow > m_pList->GetItemCount()) nRow = m_pList->GetItemCount();
  const CString& text = SlotText(pItem, m_colList.Slot(0));
  int old = m_bUpdating;
  m_bUpdating = 1;
  int n = m_pList->InsertItem(LVIF_TEXT | LVIF_PARAM, nRow, text, 0, 0, 0, reinterpret_cast<LPARAM>(pItem));
  m_bUpdating = old;
  return n;
}

int CDataListViewBase::FillRow(int nRow) {
  FillContext ctx;
  MakeFillContext(ctx);
  int filled = FillRow(nRow, ctx);
  if (filled) ShowFillStatus(nRow, ctx);
  return filled;
}

void CDataListViewBase::ShowFillStatus(int nRow, const FillContext& ctx) {
  if (!ctx.pFrame) return;
  // "読み込み中(%d/%d)... '%s'", put together without a format.
  char counts[32];
  std::snprintf(counts, sizeof counts, "%d/%d", nRow + 1, m_pList->GetItemCount());
  CString msg("読み込み中(");
  msg += counts;
  msg += ")... '";
  msg += m_pList->GetItemText(nRow, 0);
  msg += "'";
  edelview::Link().statusText(ctx.pFrame, msg);
}

int CDataListViewBase::FillRow(int nRow, const FillContext& ctx) {
  auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData(nRow));
  // A filled row costs only this test, so a pass can run over the whole list again and again.
  if (!p || p->m_bFilled) return 0;
  int old = m_bUpdating;
  m_bUpdating = 1;
  // The row's image: the file's small system icon; titles take image 0.
  // The type's name comes with it when a column left for the fill shows it.
  int nImage = 0;
  CString strType;
  bool bType = false;
  if (!IsHyoudai()) {
    // The row's full path (GetItemPathName) of the record at hand.
    CString strFull = RecordFilePath(ctx.pDoc, p->m_strPath);
    bool bWantType = p->m_bFileColumnsLeft && ctx.bWantType;
    SHFILEINFO sfi = {};
    // SHGFI_USEFILEATTRIBUTES makes the shell answer from the name alone, without opening the
    // file. That keeps the pass quick and gives an icon even for a file that is not there.
    if (!strFull.IsEmpty() &&
        SHGetFileInfo(strFull, 0, &sfi, sizeof(sfi),
                      SHGFI_SYSICONINDEX | (bWantType ? SHGFI_TYPENAME : 0) | SHGFI_USEFILEATTRIBUTES |
                          SHGFI_SMALLICON)) {
      nImage = sfi.iIcon;
      strType = sfi.szTypeName;
      // Set only when the type name was asked for and the call succeeded. Otherwise
      // ReadFileColumns gets null and looks the type up itself.
      bType = bWantType;
    }
  }
  m_pList->SetItem(nRow, 0, LVIF_IMAGE, nullptr, nImage, 0, 0, 0);
  ReadFileColumns(p, bType ? static_cast<const char*>(strType) : nullptr, ctx);
  // Starts at 1 because InsertData has already set the text of column 0, which is not among the
  // columns put off.
  for (int i = 1; i < m_colList.GetCount(); ++i) m_pList->SetItemText(nRow, i, SlotText(p, m_colList.Slot(i)));
  p->m_bFilled = 1;
  m_bUpdating = old;
  return 1;
}

// Fills the shown rows first and the others only when none of the shown ones needed it. Returns 1
// when it filled something and 0 when nothing was left or the frame is busy.
int CDataListViewBase::FillPass() {
  if (!m_pList || !m_pList->GetSafeHwnd()) return 0;
  // Nothing is loaded while a page or a deletion changes the lists.
  CMainFrameBase* pFrame = FrameOf(this);
  if (pFrame && pFrame->IsBusy()) {
    edelview::Link().eraseStatus(pFrame);
    return 0;
  }
  DWORD start = ::GetTickCount();
  int n = m_pList->GetItemCount();
  int top = m_pList->GetTopIndex(), page = m_pList->GetCountPerPage();
  FillContext ctx;
  MakeFillContext(ctx);
  // The status bar names the last row the pass filled: it is painted only
  // once the pass is over, so the rows before it are not named.
  int last = -1;
  auto fill = [&](int i) {
    if (FillRow(i, ctx)) last = i;
  };
  auto done = [&] {
    if (last < 0) return false;
    ShowFillStatus(last, ctx);
    return true;
  };
  // The end is included to reach a row shown only in part: with top row 10 and 20 full rows per
  // page, rows 10 to 30 are filled.
  for (int i = std::max(0, top); i < n && i <= top + page; ++i) {
    fill(i);
    // The time is tested after a row has been filled, so each pass gets at least one row done,
    // however slow it is. After half a second the message loop gets its turn and the 50 ms timer
    // continues the work.
    if (last >= 0 && ::GetTickCount() - start > 500) return done();
  }
  if (done()) {
    // The shown page is painted first; the rows after it follow once it is,
    // rather than a whole tick of the timer later.
    if (m_nTimer) SetTimer(kFillSoonTimer, kFillSoonMs, nullptr);
    return 1;
  }
  // The whole list is gone through from the start with a fresh time limit; rows already filled
  // return at once, so the pass picks up where the last one stopped.
  start = ::GetTickCount();
  for (int i = 0; i < n; ++i) {
    fill(i);
    if (last >= 0 && ::GetTickCount() - start > 500) return done();
  }
  if (done()) return 1;
  if (pFrame) edelview::Link().eraseStatus(pFrame);
  return 0;
}

void CDataListViewBase::OnTimer(UINT nIDEvent) {
  if (nIDEvent == kFillSoonTimer) {
    // Killed first, because it is meant to tick once; FillPass starts it again if it has filled
    // more of a shown page.
    KillTimer(kFillSoonTimer);
    FillPass();
  } else if (m_nTimer && nIDEvent == (UINT)m_nTimer) {
    FillPass();
  } else {
    CFormView::OnTimer(nIDEvent);
  }
}

void CDataListViewBase::UpdateItemText(int nRow) {
  if (!m_pList) return;
  auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData(nRow));
  if (!p) return;
  UpdateItemData(p);
  for (int i = 0; i < m_colList.GetCount(); ++i) {
    const CString& text = SlotText(p, m_colList.Slot(i));
    if (m_pList->GetItemText(nRow, i) != text) {
      // Setting a text makes the list send LVN_ITEMCHANGED. Without the flag that would run
      // SendSelection, which calls this method again.
      m_bUpdating = 1;
      m_pList->SetItemText(nRow, i, text);
      m_bUpdating = 0;
    }
  }
  p->m_bFilled = 1;
}

void CDataListViewBase::UpdateSelectedItemText() {
  int nRow = m_pList && m_pList->GetSafeHwnd() ? m_pList->GetNextItem(-1, LVNI_SELECTED) : -1;
  if (nRow >= 0) UpdateItemText(nRow);
}

void CDataListViewBase::UpdateItemText() {
  for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i) UpdateItemText(i);
}

// Finds a record's row by its pointer without reading the record. -1 means it has no row, for
// instance because the current tab hides it.
int CDataListViewBase::FindItemData(CItemData* pItem) {
  for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i)
    if (reinterpret_cast<CItemData*>(m_pList->GetItemData(i)) == pItem) return i;
  return -1;
}

void CDataListViewBase::GetItemPathName(int nRow, CString& strPath) {
  strPath.Empty();
  auto* p = m_pList ? reinterpret_cast<CItemData*>(m_pList->GetItemData(nRow)) : nullptr;
  if (p) strPath = RecordFilePath(GetDocument(), p->m_strPath);
}

// ---- Selection and tabs ----

int CDataListViewBase::GetSelectTabName(CString& strName) {
  // The name is empty whenever 0 is returned, also for a list without tabs. CanCommit relies on
  // this and takes an empty name as no filter.
  strName.Empty();
  if (!m_tab.GetSafeHwnd()) return 0;
  int n = m_tab.GetCurSel();
  if (n < 0) return 0;
  char buf[256] = {};
  TCITEM item = {};
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = sizeof(buf);
  if (!m_tab.GetItem(n, &item)) return 0;
  strName = buf;
  return 1;
}

CString CDataListViewBase::GetDefaultDataFromTab() {
  CString s;
  GetSelectTabName(s);
  return s == kAllTab ? CString() : s;
}

// Only moves the tab selection. Setting it by code sends no TCN_SELCHANGE, so the caller must
// rebuild the rows itself, as SelectItem does. A name that no tab has changes nothing.
void CDataListViewBase::SelectTab(CString strName) {
  for (int i = 0; i < m_tab.GetItemCount(); ++i) {
    char buf[256] = {};
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof(buf);
    if (m_tab.GetItem(i, &item) && strName == buf) {
      m_tab.SetCurSel(i);
      return;
    }
  }
}

void CDataListViewBase::UnSelectAllItems() {
  for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i) m_pList->SetItemState(i, 0, LVIS_SELECTED);
}

// Searches the rows now shown, so a record hidden by the current tab returns 0.
int CDataListViewBase::SelectItem(CNodeOb* pNode) {
  if (!m_pList) return 0;
  UnSelectAllItems();
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData(i));
    if (p && p->m_pNode == pNode) {
      // Done without raising m_bUpdating: the list's notification then runs SendSelection, which
      // loads the record into the input view.
      m_pList->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_pList->EnsureVisible(i, FALSE);
      return 1;
    }
  }
  return 0;
}

int CDataListViewBase::SelectItem(CNodeOb** ppNodes, int nData) {
  if (!m_pList || !ppNodes) return 0;
  // A new record may have no row yet, or belong to another tab, so the list is first rebuilt
  // without a filter.
  SelectTab(kAllTab);
  UpdataViewData();
  CNodeOb* pNode = nullptr;
  // The array ends with a null entry. Its first title or file node decides the row, and the whole
  // array then goes to the input view, after the selection has loaded the record there.
  for (CNodeOb** pp = ppNodes; *pp; ++pp) {
    CString strType = Att(*pp, "item_type");
    if (strType == "hyoudai" || strType == "file") {
      pNode = *pp;
      break;
    }
  }
  if (!pNode || !SelectItem(pNode)) return 0;
  if (m_pInputView && m_pInputView->GetSafeHwnd())
    m_pInputView->SendMessage(WM_DLV_GOTOITEM, reinterpret_cast<WPARAM>(ppNodes), (LPARAM)nData);
  return 1;
}

// Open and properties go through the frame with the row's full path.
void CDataListViewBase::OpenFileData() {
  if (GetSelectedItemCnt() != 1) return;
  auto* p = m_pList ? reinterpret_cast<CItemData*>(m_pList->GetItemData(GetSelectedItem())) : nullptr;
  if (!p) return;
  CString strRefused;
  CString strPath = RecordFileInside(GetDocument(), p->m_strPath, strRefused);
  if (strPath.IsEmpty()) {
    ShowRefused(strRefused, "開けません");
    return;
  }
  if (CMainFrameBase* pFrame = FrameOf(this)) edelview::Link().runApli(pFrame, strPath);
}

void CDataListViewBase::ProFileData() {
  if (GetSelectedItemCnt() != 1) return;
  CString strPath;
  GetItemPathName(GetSelectedItem(), strPath);
  if (CMainFrameBase* pFrame = FrameOf(this)) edelview::Link().showFileProp(pFrame, strPath);
}

void CDataListViewBase::OnContextMenu() {
  CPoint pt;
  ::GetCursorPos(&pt);
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDEL_LISTMENU)) return;
  CMenu* pPopup = menu.GetSubMenu(IsHyoudai() ? 1 : 0);
  // The main window owns the menu, so a chosen command takes the usual route through the frame to
  // the active view.
  CWnd* pOwner = AfxGetMainWnd();
  if (pPopup && pOwner) pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, pOwner);
}

// Tab goes on to the input view below the list.
BOOL CDataListViewBase::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB) {
    if (CMainFrameBase* pFrame = FrameOf(this))
      if (CView* pInput = edelview::Link().showInputView(pFrame))
        if (CWnd* pFirst = pInput->GetWindow(GW_CHILD)) pFirst->SetFocus();
    // The key is consumed even when there is no input view to go to, so the dialog handling of the
    // form does not see it.
    return TRUE;
  }
  return CFormView::PreTranslateMessage(pMsg);
}

int CDataListViewBase::SelectFirstItem() {
  if (!m_pList || !m_pList->GetItemCount()) return 0;
  auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData(0));
  return p ? SelectItem(p->m_pNode) : 0;
}

void CDataListViewBase::SelectAll() {
  for (int i = 0; m_pList && i < m_pList->GetItemCount(); ++i) m_pList->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

int CDataListViewBase::GetSelectedItemCnt() { return m_pList ? (int)m_pList->GetSelectedCount() : 0; }

int CDataListViewBase::GetSelectedItem() { return m_pList ? m_pList->GetNextItem(-1, LVNI_SELECTED) : -1; }

// The rows come in ascending order. DeleteSelectedItems depends on that when it works through them
// from the end.
void CDataListViewBase::GetSelectedIndexAry(CDWordArray* pAry) {
  pAry->RemoveAll();
  for (int i = GetSelectedItem(); i >= 0; i = m_pList->GetNextItem(i, LVNI_SELECTED)) pAry->Add((DWORD)i);
}

int CDataListViewBase::GetSelectedFileAry(CStringArray* pPaths, CString* pstrRefused) {
  // -1 means there was nothing to ask about, and pPaths is left as it was. After this test the
  // result is the number of files let through, which is 0 when all were refused.
  if (!m_pList || !pPaths || !GetSelectedItemCnt()) return -1;
  pPaths->RemoveAll();
  CDWordArray rows;
  GetSelectedIndexAry(&rows);
  CString strRefused;
  for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
    auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData((int)rows[i]));
    CString path = p ? RecordFileInside(GetDocument(), p->m_strPath, strRefused) : CString();
    if (!path.IsEmpty()) pPaths->Add(path);
  }
  // A caller that passes a string shows the refusals when it suits it, as the drag does after it
  // has ended. Without one they are shown right here.
  if (pstrRefused)
    *pstrRefused = strRefused;
  else
    ShowRefused(strRefused, "工事のフォルダの外を指しているか通常のファイルではないため、除きました");
  return (int)pPaths->GetSize();
}

void CDataListViewBase::SendSelection() {
  int nSel = GetSelectedItemCnt();
  if (m_pInputView && m_pInputView->GetSafeHwnd()) {
    m_pInputView->SendMessage(WM_DLV_SHOWINPUT, 0, nSel == 1);
    // The input view is told to let go of the old record before it gets the next. With no row or
    // several rows selected it is given a null node.
    m_pInputView->SendMessage(WM_DLV_FORGETITEM, 0, 0);
    CItemData* p = nSel == 1 ? reinterpret_cast<CItemData*>(m_pList->GetItemData(GetSelectedItem())) : nullptr;
    m_pInputView->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(p ? p->m_pNode : nullptr), 0);
  }
  if (nSel == 1) UpdateItemText(GetSelectedItem());
  // Takes the focus back to the list after the input view has handled its messages, so that the
  // keyboard goes on working on the rows.
  if (m_pList->GetSafeHwnd()) m_pList->SetFocus();
  if (nSel == 0)
    if (CMainFrameBase* pFrame = FrameOf(this)) edelview::Link().clearExplain(pFrame);
}

BOOL CDataListViewBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_DLV_LIST) {
    switch (hdr->code) {
      case LVN_ITEMCHANGED:
        if (!m_bUpdating) SendSelection();
        return TRUE;
      case LVN_BEGINDRAG: {
        COleDataSource source;
        BuildDragData(source);
        CNxDlvDropSrc dropSource;
        source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK, nullptr, &dropSource);
        // The files the drag left out are named once it is over.
        CStringArray paths;
        CString strRefused;
        GetSelectedFileAry(&paths, &strRefused);
        ShowRefused(strRefused, "工事のフォルダの外を指しているか通常のファイルではないため、ドラッグから除きました");
        return TRUE;
      }
      case (UINT)NM_DLV_DELETEKEY:
        DeleteKey();
        return TRUE;
      case (UINT)NM_DLV_ENTERKEY:
        if (GetSelectedItemCnt() == 1) OpenFileData();
        return TRUE;
      case (UINT)NM_DBLCLK:
        if (GetSelectedItemCnt() == 1) OpenFileData();
        return TRUE;
      case (UINT)NM_CLICK:
        if (pResult) *pResult = 0;
        return TRUE;
      case (UINT)NM_RCLICK:
        OnContextMenu();
        return TRUE;
      default:
        break;
    }
  }
  if (hdr && hdr->idFrom == IDC_DLV_TAB && hdr->code == (UINT)TCN_SELCHANGE) {
    // The selection is cleared before the rebuild. UpdataViewData runs with m_bUpdating raised, so
    // the input view would not hear that its record is no longer selected.
    UnSelectAllItems();
    UpdataViewData();
    return TRUE;
  }
  return CFormView::OnNotify(wParam, lParam, pResult);
}

// ---- Order ----

int CDataListViewBase::CanUpMove() {
  return m_pList && GetSelectedItemCnt() == 1 && m_pList->GetItemCount() >= 2 && GetSelectedItem() > 0;
}

int CDataListViewBase::CanDownMove() {
  return m_pList && GetSelectedItemCnt() == 1 && m_pList->GetItemCount() >= 2 &&
         GetSelectedItem() < m_pList->GetItemCount() - 1;
}

// Moves rows so that they stand before the one now at nRow, or at the end for -1. Only the control
// changes; m_itemList and the data tree keep their order until the rows are committed.
void CDataListViewBase::MoveItem(int nRow, CItemDataList* pList) {
  if (!m_pList || !pList) return;
  // The anchor is held as a record because deleting the moved rows shifts the indexes. In A B C D,
  // moving C up names row 1, which is B; after C is removed B is found again and the result is A C
  // B D.
  auto* pAnchor = nRow >= 0 ? reinterpret_cast<CItemData*>(m_pList->GetItemData(nRow)) : nullptr;
  m_bUpdating = 1;
  for (int i = 0; i < pList->GetCount(); ++i) {
    int r = FindItemData(pList->GetAt(i));
    if (r >= 0) m_pList->DeleteItem(r);
  }
  int at = InsertItemData(pAnchor ? FindItemData(pAnchor) : -1, pList);
  for (int i = 0; at >= 0 && i < pList->GetCount(); ++i) m_pList->SetItemState(at + i, LVIS_SELECTED, LVIS_SELECTED);
  m_bUpdating = 0;
}

int CDataListViewBase::InsertItemData(int nRow, CItemDataList* pList) {
  if (!m_pList || !pList) return -1;
  if (nRow < 0 || nRow > m_pList->GetItemCount()) nRow = m_pList->GetItemCount();
  int first = -1;
  for (int i = 0; i < pList->GetCount(); ++i) {
    CItemData* p = pList->GetAt(i);
    if (!p) continue;
    // The row is new to the control and carries only its first text, so the next pass must give it
    // its image and other columns again.
    p->m_bFilled = 0;
    int r = InsertData(nRow, p);
    if (r < 0) continue;
    if (first < 0) first = r;
    nRow = r + 1;
  }
  return first;
}

void CDataListViewBase::UpMoveTop() {
  if (!CanUpMove()) return;
  CItemDataList one(0);
  one.Add(reinterpret_cast<CItemData*>(m_pList->GetItemData(GetSelectedItem())));
  MoveItem(0, &one);
}

void CDataListViewBase::UpMove() {
  if (!CanUpMove()) return;
  int r = GetSelectedItem();
  CItemDataList one(0);
  one.Add(reinterpret_cast<CItemData*>(m_pList->GetItemData(r)));
  MoveItem(r - 1, &one);
}

void CDataListViewBase::DownMove() {
  if (!CanDownMove()) return;
  int r = GetSelectedItem();
  CItemDataList one(0);
  one.Add(reinterpret_cast<CItemData*>(m_pList->GetItemData(r)));
  // The row must land before the one two places down: in A B C D, B moves before D and gives A C B
  // D. With no such row it goes to the end.
  MoveItem(r + 2 < m_pList->GetItemCount() ? r + 2 : -1, &one);
}

void CDataListViewBase::DownMoveEnd() {
  if (!CanDownMove()) return;
  CItemDataList one(0);
  one.Add(reinterpret_cast<CItemData*>(m_pList->GetItemData(GetSelectedItem())));
  MoveItem(-1, &one);
}

int CDataListViewBase::GetColNum(CString strHeader) {
  for (int i = 0; i < m_colList.GetCount(); ++i) {
    COLDATA col;
    m_colList.GetColData(i, col);
    if (strHeader == col.name) return i;
  }
  return -1;
}

void CDataListViewBase::GetColName(int nCol, CString& strName) {
  COLDATA col;
  strName = m_colList.GetColData(nCol, col) ? CString(col.name) : CString();
}

int CDataListViewBase::ListExactNum() {
  // Compares the "No" column with the row positions: the numbers 1, 3, 2 return 0 at the second
  // row. A list without such a column returns 1, so it has nothing to commit.
  int nCol = GetColNum("No");
  if (!m_pList || nCol < 0) return 1;
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData(i));
    if (atoi(SlotText(p, m_colList.Slot(nCol))) != i + 1) return 0;
  }
  return 1;
}

void CDataListViewBase::FilelistSet(CNodeList* pList) {
  CBaseDoc* pDoc = GetDocument();
  if (pDoc && pList) pDoc->UpdateIndexData(m_strDataName, pList);
}

static int CanCommit(CDataListViewBase* pView, int bTitles) {
  CBaseDoc* pDoc = pView->GetDocument();
  CListCtrl* pList = pView->GetListCtrl();
  CString tab;
  pView->GetSelectTabName(tab);
  // A new order can be stored only for a writable document, with at least two rows whose numbers
  // are out of step. It also needs the unfiltered tab, because under a category the control holds
  // only part of the records.
  return pDoc && !pDoc->IsReadOnlyCon() && pList && (pView->IsHyoudai() != 0) == (bTitles != 0) &&
         pList->GetItemCount() > 1 && !pView->ListExactNum() && (tab.IsEmpty() || tab == kAllTab);
}

int CDataListViewBase::UpdateFilelistSet() { return CanCommit(this, 0); }
int CDataListViewBase::UpdateHyoudailistSet() { return CanCommit(this, 1); }

// Hands the nodes to set in the order of the rows, which is how a moved row becomes a new order in
// the document. The node list lives only for the duration of the call.
static void CommitRows(CDataListViewBase* pView, CListCtrl* pList, std::function<void(CNodeList*)> set) {
  CNodeList nodes(0);
  for (int i = 0; pList && i < pList->GetItemCount(); ++i)
    if (auto* p = reinterpret_cast<CItemData*>(pList->GetItemData(i))) nodes.AddTail(p->m_pNode);
  set(&nodes);
  (void)pView;
}

void CDataListViewBase::FileListSet() {
  CommitRows(this, m_pList, [this](CNodeList* p) { FilelistSet(p); });
}
void CDataListViewBase::HyoudaiListSet() {
  CommitRows(this, m_pList, [this](CNodeList* p) { FilelistSet(p); });
}

// ---- Deletion ----

int CDataListViewBase::DeleteSelectedItems(int bTitles) {
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc || !m_pList) return 0;
  CMainFrameBase* pFrame = FrameOf(this);
  // Keeps FillPass away from rows and records while they are being deleted. The message boxes
  // below let timer ticks through, so a pass could otherwise start in the middle.
  if (pFrame) pFrame->SetBusy(1);
  int nDeleted = 0;
  CDWordArray rows;
  GetSelectedIndexAry(&rows);
  // From the last row to the first, so the indexes still to come stay right: with rows 2 and 5
  // selected, deleting 5 leaves 2 where it was.
  for (INT_PTR k = rows.GetSize() - 1; k >= 0; --k) {
    int r = (int)rows[k];
    auto* p = reinterpret_cast<CItemData*>(m_pList->GetItemData(r));
    if (!p || !p->m_pNode) continue;
    CNodeOb* pNode = p->m_pNode;
    if (bTitles) {
      // The title's folder is named by the data tree: each part must be one
      // plain name, so the folder stays inside the construction's document
      // folder, and no link on the way is followed.
      CString kind = Att(pNode->GetParentPtr(), "data_name"), folder = Att(pNode, "folder_name");
      CString docs;
      docs.Format("%s\\documents\\Dlv%05d", (LPCTSTR)pDoc->GetDataPath(), pDoc->GetConNum());
      // The folder on disk carries the kind in capitals: a title of kind "spec" lies under
      // documents\Dlv00012\SPEC for construction 12. The 3 levels tested for links are the title's
      // folder, the kind's and the construction's.
      kind.MakeUpper();
      CString path = docs + "\\" + kind + "\\" + folder;
      if (!IsPlainName(kind) || !IsPlainName(folder) || IsLinkOnPath(path, 3)) {
        AfxMessageBox("標題を削除することが出来ませんでした。", MB_OK);
        continue;
      }
      if (!pDoc->DelOrgFilePath(pNode)) {
        AfxMessageBox("標題を削除することが出来ませんでした。", MB_OK);
        continue;
      }
      if (IsFolder(path) && !DeleteFolder(path)) {
        AfxMessageBox("標題を削除することが出来ませんでした。", MB_OK);
        continue;
      }
    } else if (!pDoc->DelFilePath(pNode)) {
      AfxMessageBox("ファイルを削除することが出来ませんでした。", MB_OK);
      continue;
    }
    // From the outside in: the row points at the record and the record at the node, so they go in
    // this order. pNode was fetched beforehand because p is gone after the second step.
    m_bUpdating = 1;
    m_pList->DeleteItem(r);
    m_bUpdating = 0;
    m_itemList.RemoveAt(m_itemList.Find(p), 1);
    pNode->DeleteOwn();
    ++nDeleted;
  }
  // The records in row order.
  CItemDataList rest(0);
  // Puts m_itemList in the order of the rows, with the records that have no row behind them: rows
  // C, A and a hidden record B give C, A, B.
  for (int i = 0; i < m_pList->GetItemCount(); ++i) rest.Add(reinterpret_cast<CItemData*>(m_pList->GetItemData(i)));
  for (int i = 0; i < m_itemList.GetCount(); ++i)
    if (rest.Find(m_itemList.GetAt(i)) < 0) rest.Add(m_itemList.GetAt(i));  // rows of other tabs
  // The records are only taken off here, not deleted, because rest still points at them and puts
  // them back.
  m_itemList.RemoveAll(0);
  for (int i = 0; i < rest.GetCount(); ++i) m_itemList.Add(rest.GetAt(i));
  if (pFrame) pFrame->SetBusy(0);
  return nDeleted;
}

// Deletes without asking; the question is put by OnDelFileData beforehand. The tree's texts are
// refreshed afterwards.
int CDataListViewBase::DelFileData() {
  if (CanFileDel() != 1) return 0;
  DeleteSelectedItems(0);
  if (m_pTreeView) m_pTreeView->UpdateTreeItemText(nullptr);
  return 1;
}

int CDataListViewBase::HyodaiDel() {
  CBaseDoc* pDoc = GetDocument();
  if (CanHyodaiDel() == 1 && pDoc && pDoc->ShowDelHyodaiDlg()) {
    DeleteSelectedItems(1);
    if (m_pTreeView) m_pTreeView->UpdateTreeItemText(nullptr);
  }
  return 0;
}

void CDataListViewBase::DeleteKey() {
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc) return;
  if (!(IsHyoudai() ? pDoc->ShowDelHyodaiDlg() : pDoc->ShowDelFileDlg())) return;
  int n = DeleteSelectedItems();
  if (m_pTreeView) m_pTreeView->UpdateTreeItemText(nullptr);
  // A deletion leaves a gap in the numbers, such as 1, 3 after 2 has gone, so the remaining rows
  // are passed to the document in their shown order.
  if (n > 0) {
    if (IsHyoudai()) HyoudaiListSet();
    else FileListSet();
  }
}

// ---- Copies and mail ----

CString CDataListViewBase::CopyText(int bCsv) {
  CString out;
  if (!m_pList) return out;
  // Columns as the header shows them.
  int nCols = m_colList.GetCount();
  std::vector<int> order(nCols);
  for (int i = 0; i < nCols; ++i) order[i] = i;
  // The call needs an array of exactly the control's column count, so the counts are compared
  // first. If they differ or the call fails, the columns are taken in index order.
  if (nCols > 0 && (m_pList->GetColumnCount() != nCols || !m_pList->GetColumnOrderArray(order.data(), nCols)))
    for (int i = 0; i < nCols; ++i) order[i] = i;
  auto line = [&](std::function<CString(int)> cell) {
    CString s;
    for (int i = 0; i < nCols; ++i) {
      CString c = cell(order[i]);
      if (bCsv) QuoteCsvField(c);
      if (i) s += bCsv ? "," : "\t";
      s += c;
    }
    // Tab text loses its empty cells at the end of a line; CSV keeps them, so each line has the
    // same number of fields.
    if (!bCsv) s.TrimRight("\t");
    return s;
  };
  // The headings come first and are copied even when no row is selected.
  out = line([&](int c) { CString n; GetColName(c, n); return n; }) + "\r\n";
  CDWordArray rows;
  GetSelectedIndexAry(&rows);
  for (INT_PTR k = 0; k < rows.GetSize(); ++k)
    out += line([&](int c) { return m_pList->GetItemText((int)rows[k], c); }) + "\r\n";
  if (!bCsv) out.TrimRight("\r\n");
  return out;
}

int CDataListViewBase::DataListCopyExcel() { return SetClipboardText(CopyText(0)); }
int CDataListViewBase::DataListCopyCsv() { return SetClipboardText(CopyText(1)); }

void CDataListViewBase::OnDelFileData() {
  CBaseDoc* pDoc = GetDocument();
  if (CanFileDel() != 1 || !pDoc || !pDoc->ShowDelFileDlg()) return;
  DelFileData();
}

int CDataListViewBase::SendMailData() {
  CStringArray paths;
  // No string is passed for the refusals, so the user sees them before the mail is made, and the
  // files let through still go out. With none left nothing is sent.
  if (GetSelectedFileAry(&paths) <= 0) return 0;
  // The web mail client takes no attachments from a program.
  if (IsSetToHotmail()) {
    AfxMessageBox("Hotmailには対応していません。", MB_OK);
    return 0;
  }
  CIMapi mail;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (!mail.Attach(paths[i])) return 0;
  return mail.Send();
}

// ---- Drag and drop ----

void CDataListViewBase::BuildDragData(COleDataSource& source) {
  CStringArray paths;
  CString strRefused;  // named by the caller once the drag is over
  GetSelectedFileAry(&paths, &strRefused);
  // The file list is what other programs can take from the drag. It is left out when no file
  // passed the check, while the row format is added in either case. Each cached handle belongs to
  // the data source from then on.
  if (paths.GetSize())
    if (HGLOBAL h = CreateDropFilesData(paths)) source.CacheGlobalData(CF_HDROP, h);
  CDragDropNode node(64);
  node.SetSender(this);
  // The payload carries numbers in place of record pointers, and DropNode turns them back through
  // this table. The reset drops the numbers of earlier drags.
  m_dragIds.Reset();
  CDWordArray rows;
  GetSelectedIndexAry(&rows);
  for (INT_PTR i = 0; i < rows.GetSize(); ++i)
    if (void* p = reinterpret_cast<void*>(m_pList->GetItemData((int)rows[i]))) node.Add((long)m_dragIds.Add(p));
  source.CacheGlobalData(cfmtNxDlvHyodaiNode, static_cast<HGLOBAL>(node.Detach()));
}

CRect CDataListViewBase::GetDragDrawLine(CPoint point) {
  CRect none;
  if (!m_pList || !m_pList->GetItemCount()) return none;
  CPoint pt = point;
  ClientToScreen(&pt);
  m_pList->ScreenToClient(&pt);
  int n = m_pList->HitTest(pt);
  CRect rc;
  if (n < 0) {
    CRect last;
    // Below the last row the line goes under that row. In any other place without a row, such as
    // beside one, there is no line.
    m_pList->GetItemRect(m_pList->GetItemCount() - 1, &last, LVIR_BOUNDS);
    if (pt.y < last.bottom) return none;
    n = m_pList->GetItemCount() - 1;
  }
  m_pList->GetItemRect(n, &rc, LVIR_BOUNDS);
  CRect client;
  m_pList->GetClientRect(&client);
  // The upper half of a row gives its top edge, the lower half its bottom: for a row from 40 to
  // 60, y 45 puts the two-pixel band at 39 to 41 and y 55 at 59 to 61. It is returned in the
  // view's coordinates.
  int y = pt.y < rc.top + rc.Height() / 2 ? rc.top : rc.bottom;
  CRect band(client.left, y - 1, client.right, y + 1);
  m_pList->ClientToScreen(&band);
  ScreenToClient(&band);
  return band;
}

void CDataListViewBase::DeleteDragLine() {
  if (m_rcDragLine.IsRectEmpty()) return;
  InvalidateRect(&m_rcDragLine, TRUE);
  // Repaints at once and does not wait for the next paint message, so the old line has gone before
  // a new one is drawn.
  UpdateWindow();
  m_rcDragLine.SetRectEmpty();
}

DROPEFFECT CDataListViewBase::DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  CRect band = GetDragDrawLine(point);
  if (!band.IsRectEmpty()) {
    CClientDC dc(this);
    dc.FillSolidRect(&band, RGB(255, 0, 0));
    if (band != m_rcDragLine) DeleteDragLine();
    m_rcDragLine = band;
  }
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc || pDoc->IsReadOnlyCon() || !m_pList) return DROPEFFECT_NONE;
  CRect rc;
  m_pList->GetClientRect(&rc);
  m_pList->ClientToScreen(&rc);
  ScreenToClient(&rc);
  if (!rc.PtInRect(point)) return DROPEFFECT_NONE;
  if (pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvNoRegistFile);
    CDragDropNoRegFile files;
    DROPEFFECT e = DROPEFFECT_NONE;
    if (files.Attach(h) && files.GetSize()) {
      // Only the first path is looked at: if it is missing or a folder, the whole drag is refused.
      CString path = files.GetPath(0);
      if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES && !IsFolder(path))
        e = (dwKeyState & MK_SHIFT) ? DROPEFFECT_LINK : DROPEFFECT_COPY;
    }
    files.Empty();
    if (h) ::GlobalFree(h);
    return e;
  }
  if (pDataObject->IsDataAvailable(cfmtNxDlvHyodaiNode)) {
    HGLOBAL h = pDataObject->GetGlobalData(cfmtNxDlvHyodaiNode);
    CDragDropNode node;
    // Rows can be moved within their own list only, so a drag from another window is refused. As
    // in DropInList, this comes before CF_HDROP, which the same drag may carry too.
    DROPEFFECT e = node.Attach(h) && node.IsFromWindow(this) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
    node.Empty();
    if (h) ::GlobalFree(h);
    return e;
  }
  if (pDataObject->IsDataAvailable(CF_HDROP)) return DROPEFFECT_COPY;
  return DROPEFFECT_NONE;
}

int CDataListViewBase::GetInsertIndex(CPoint point) {
  if (!m_pList) return -1;
  CPoint pt = point;
  ClientToScreen(&pt);
  m_pList->ScreenToClient(&pt);
  int n = m_pList->HitTest(pt);
  if (n < 0) {
    CRect first;
    // Above the first row the insertion goes to the top. Every other place without a row means the
    // end, for which -1 stands, as in MoveItem.
    if (m_pList->GetItemCount() && m_pList->GetItemRect(0, &first, LVIR_BOUNDS) && pt.y < first.top) return 0;
    return -1;
  }
  CRect rc;
  m_pList->GetItemRect(n, &rc, LVIR_BOUNDS);
  // Over the lower half of a row the insertion goes behind it: on row 2 from 40 to 60, y 45 gives
  // 2 and y 55 gives 3. Behind the last row the result becomes -1.
  if (pt.y > rc.top + rc.Height() / 2 && pt.y < rc.bottom) ++n;
  return n >= m_pList->GetItemCount() ? -1 : n;
}

int CDataListViewBase::DropNode(void* hPayload, DWORD dwEffect, CPoint point) {
  CDragDropNode node;
  if (!node.Attach(hPayload) || !node.IsFromWindow(this)) return 0;
  if (dwEffect == DROPEFFECT_LINK) {
    CItemDataList moved(0);
    for (int i = 0; i < node.GetSize(); ++i) {
      auto* p = static_cast<CItemData*>(m_dragIds.Find(node[i].dwData));
      // A record is taken only if it still has a row and is not in the list yet. FindItemData
      // compares pointers only, so this test does not read the record.
      if (p && FindItemData(p) >= 0 && moved.Find(p) < 0) moved.Add(p);
    }
    // The anchor moves down past the moved rows: in A B C D, with B and C dropped before B, it
    // becomes D. If only moved rows follow, it becomes -1 and they go to the end.
    int at = GetInsertIndex(point);
    // The anchor must not be one of the moved rows.
    while (at >= 0 && moved.Find(reinterpret_cast<CItemData*>(m_pList->GetItemData(at))) >= 0)
      at = at + 1 < m_pList->GetItemCount() ? at + 1 : -1;
    if (moved.GetCount()) MoveItem(at, &moved);
  }
  node.Empty();
  return 1;
}

// Removes the rows but leaves the records in m_itemList, so UpdataViewData can show them again.
void CDataListViewBase::DeleteAllListItem() {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  m_bUpdating = 1;
  m_pList->DeleteAllItems();
  m_bUpdating = 0;
}

