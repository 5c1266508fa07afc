// The photo view.
#include "QvDBMainView.h"

#include "CellClipboard.h"
#include "ChangeNotice.h"
#include "PicPropSheet.h"
#include "PhotoDragBlock.h"
#include "ExtView.h"
#include "FieldGrid.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "MainOption.h"
#include "PhotoHolders.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

#include <algorithm>
#include <Cabinet.h>
#include <MessageDlg.h>
#include <Construction.h>
#include <DBSystem.h>
#include <FieldHistory.h>
#include <Picture.h>
#include <Dib.h>
#include <imgfile.h>
#include <Recset.h>
#include <SiteFields.h>

#include <afxdesk.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CQvDBMainView, CView)

namespace {

enum {
  ID_EDIT_CLEAR_ = 57632,
  ID_EDIT_COPY_ = 57634,
  ID_EDIT_CUT_ = 57635,
  ID_EDIT_PASTE_ = 57637,
  ID_SELECT_ALL_PICS = 32782,
  ID_PIC_DELETE_ = 32781,
  ID_VIEW_CARD = 33070,
  ID_VIEW_FILES = 32815,
  ID_PIC_INFO_ = 32779,
  ID_SUBMIT_PHOTOS = 32850,
  ID_CLEAR_CELLS = 32820,
  ID_UNSUBMIT_PHOTOS = 32875,
  ID_SORT_INTO_BOXES = 32893,
  ID_JUMP_OWN_BOX = 33088,
  ID_MAIL_PHOTOS = 33061,
  ID_TITLE_EDIT = 32853,
};

const COLORREF kRed = RGB(255, 0, 0);
const DWORD kAltKey = 0x20;  // the Alt key in a drag's key state
const int kFileColumns = 10;  // the file list shows at most this many columns

}  // namespace

// The field of the title list entry, or the photo field at the fallback
// definition position.
const SITEFIELDSINFO* CQvDBMainView::ThumbTitleField(int entry, int fallback) {
  CString name;
  if (MainOption.m_pThumbTitle && entry < MainOption.m_pThumbTitle->GetSize())
    name = (*MainOption.m_pThumbTitle)[entry];
  int i = name.IsEmpty() ? fallback : sitefields::fldPicture.FindIndex(name);
  if (i < 0 || i >= sitefields::fldPicture.GetSize()) return nullptr;
  return &sitefields::fldPicture.GetAt(i);
}

BEGIN_MESSAGE_MAP(CQvDBMainView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_NOTIFY(TCN_SELCHANGING, IDC_VIEW_TAB, OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, IDC_VIEW_TAB, OnTabChange)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_VIEW_FILES, OnFilesNotify)
  ON_NOTIFY(LVN_GETDISPINFO, IDC_VIEW_FILES, OnFilesGetDispInfo)
  ON_NOTIFY(NM_DBLCLK, IDC_VIEW_FILES, OnFilesDblClick)
  ON_NOTIFY(LVN_KEYDOWN, IDC_VIEW_FILES, OnFilesKeyDown)
  ON_NOTIFY(EXGN_ENDEDITING, IDC_VIEW_GRID, OnGridEndEdit)
  ON_NOTIFY(EXGN_REQUESTVALUE, IDC_VIEW_GRID, OnGridRequestValue)
  ON_NOTIFY(EXGN_KEYPRESS, IDC_VIEW_GRID, OnGridKeyPress)
  ON_NOTIFY(THN_REQUESTIMAGE, IDC_VIEW_THUMBS, OnThumbRequestImage)
  ON_NOTIFY(EXGN_CHANGECELL, IDC_VIEW_GRID, OnGridChangeCell)
  ON_NOTIFY(THN_MOUSEDOWN, IDC_VIEW_THUMBS, OnThumbMouseDown)
  ON_NOTIFY(THN_MOUSEUP, IDC_VIEW_THUMBS, OnThumbMouseUp)
  ON_NOTIFY(THN_MOUSEMOVE, IDC_VIEW_THUMBS, OnThumbMouseMove)
  ON_NOTIFY(THN_DBLCLICK, IDC_VIEW_THUMBS, OnThumbDblClick)
  ON_NOTIFY(THN_KEYDOWN, IDC_VIEW_THUMBS, OnThumbKeyDown)
  ON_NOTIFY(THN_ENDLABELEDIT, IDC_VIEW_THUMBS, OnThumbEndLabelEdit)
  ON_NOTIFY(THN_TABLEFILL, IDC_VIEW_THUMBS, OnThumbTableFill)
  ON_NOTIFY(THN_TABLESTARTEDIT, IDC_VIEW_THUMBS, OnThumbTableStartEdit)
  ON_NOTIFY(THN_TABLEENDEDIT, IDC_VIEW_THUMBS, OnThumbTableEndEdit)
  ON_NOTIFY(THN_DRAWINGDBLCLICK, IDC_VIEW_THUMBS, OnThumbDrawingDblClick)
  ON_NOTIFY(THN_ITEMAFTERSORT, IDC_VIEW_THUMBS, OnThumbAfterSort)
  ON_NOTIFY(THN_COMPARE, IDC_VIEW_THUMBS, OnThumbCompare)
  ON_NOTIFY(THN_TOPINDEXCHANGED, IDC_VIEW_THUMBS, OnThumbTopIndexChanged)
  ON_COMMAND(ID_TITLE_EDIT, OnTitleEdit)
  ON_UPDATE_COMMAND_UI(ID_TITLE_EDIT, OnUpdateTitleEdit)
  ON_COMMAND(ID_SUBMIT_PHOTOS, OnSubmit)
  ON_UPDATE_COMMAND_UI(ID_SUBMIT_PHOTOS, OnUpdateFlagCommand)
  ON_COMMAND(ID_UNSUBMIT_PHOTOS, OnUnsubmit)
  ON_UPDATE_COMMAND_UI(ID_UNSUBMIT_PHOTOS, OnUpdateFlagCommand)
  ON_COMMAND(ID_SET_REPPHOTO, OnKeyPhotoOn)
  ON_UPDATE_COMMAND_UI(ID_SET_REPPHOTO, OnUpdateFlagCommand)
  ON_COMMAND(ID_CLR_REPPHOTO, OnKeyPhotoOff)
  ON_UPDATE_COMMAND_UI(ID_CLR_REPPHOTO, OnUpdateFlagCommand)
  ON_COMMAND_RANGE(ID_PICKIND_FIRST, ID_PICKIND_FIRST + 20, OnPhotoClass)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PICKIND_FIRST, ID_PICKIND_FIRST + 20, OnUpdatePhotoClass)
  ON_COMMAND(ID_SORT_INTO_BOXES, OnSortIntoBoxes)
  ON_UPDATE_COMMAND_UI(ID_SORT_INTO_BOXES, OnUpdateSortIntoBoxes)
  ON_COMMAND(ID_JUMP_OWN_BOX, OnJumpToOwnBox)
  ON_UPDATE_COMMAND_UI(ID_JUMP_OWN_BOX, OnUpdateJumpToOwnBox)
  ON_COMMAND(ID_MAIL_PHOTOS, OnMail)
  ON_UPDATE_COMMAND_UI(ID_MAIL_PHOTOS, OnUpdateMail)
  ON_NOTIFY(EXGN_CLICKCELL, IDC_VIEW_GRID, OnGridClickCell)
  ON_NOTIFY(EXGN_DBLCLICKCELL, IDC_VIEW_GRID, OnGridDblClickCell)
  ON_NOTIFY(EXGN_CHANGEROW, IDC_VIEW_GRID, OnGridChangeRow)
  ON_NOTIFY(EXGN_KEYDOWN, IDC_VIEW_GRID, OnGridKeyDown)
  ON_NOTIFY(EXGN_MOUSEDOWN, IDC_VIEW_GRID, OnGridMouseDown)
  ON_NOTIFY(EXGN_MOUSEMOVE, IDC_VIEW_GRID, OnGridMouseMove)
  ON_COMMAND(ID_CLEAR_CELLS, OnClearCells)
  ON_UPDATE_COMMAND_UI(ID_CLEAR_CELLS, OnUpdateClearCells)
  ON_COMMAND(ID_VIEW_CARD, OnModeCard)
  ON_COMMAND(ID_VIEW_FILES, OnModeFiles)
  ON_COMMAND(ID_SELECT_ALL_PICS, OnSelectAll)
  ON_COMMAND(ID_PIC_INFO_, OnPicInfo)
  ON_COMMAND(ID_EDIT_COPY_, OnCopy)
  ON_COMMAND(ID_EDIT_CUT_, OnCut)
  ON_COMMAND(ID_EDIT_PASTE_, OnPaste)
  ON_COMMAND(ID_PIC_DELETE_, OnDelete)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_, OnUpdateEdit)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT_, OnUpdateEdit)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_, OnUpdateEdit)
END_MESSAGE_MAP()

CQvDBMainView::CQvDBMainView()
    : m_nViewMode(-1), m_nSavedViewMode(-1), m_nCurTab(0), m_nLockedCab(0), m_bPendingUpdate(0), m_nCurCab(0),
      m_pCab(nullptr) {}
CQvDBMainView::~CQvDBMainView() {}

CQvDBMainDoc* CQvDBMainView::GetDocument() const { return (CQvDBMainDoc*)m_pDocument; }

// ---- creation and layout ------------------------------------------------------------------------

int CQvDBMainView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_dropTarget.Register(this)) return -1;
  m_tab.Create(WS_CHILD | WS_VISIBLE | TCS_SINGLELINE, CRect(0, 0, 10, 10), this, IDC_VIEW_TAB);
  CThumbnail::RegisterWindowClass();
  CExGridCtrl::RegisterWindowClass();
  m_thumbs.Create("ThumbnailCtrl", "", WS_CHILD | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_VIEW_THUMBS);
  m_grid.Create("ExGridCtrl", "", WS_CHILD | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDC_VIEW_GRID);
  m_files.Create(WS_CHILD | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS |
                     LVS_NOSORTHEADER | LVS_OWNERDATA,
                 CRect(0, 0, 10, 10), this, IDC_VIEW_FILES);
  return 0;
}

void CQvDBMainView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  m_thumbs.SetSelectMode(1);
  m_thumbs.SetLineThick(5);
  m_thumbs.SetViewMode(0);
  ApplyThumbOptions();
  // The list has no data rows yet; the grid makes cell (1, 1) current when
  // the first ones arrive (a box loaded, or a photo added to an empty box).
  m_grid.SetRows(1);
  m_grid.SetFixedRows(1);
  m_grid.SetFixedCols(1);
  SetupGridColumns(TRUE);
  m_grid.SetSelectMode(5);  // cells, blocks and whole rows; no whole columns
  m_grid.SetIsColResize(1);
  m_files.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  if (!m_bFileColumns) {
    m_bFileColumns = 1;
    // The columns are the information the image library gives of a file.
    CStringArray columns;
    ::GetPhotoFileInfo(nullptr, &columns, nullptr);
    for (int c = 0; c < columns.GetSize() && c < kFileColumns; c++) {
      int width = MainOption.m_aFileWidth[c];
      m_files.InsertColumn(c, columns[c], LVCFMT_LEFT, width < 0 ? 100 : width);
      m_nFileColumns = c + 1;
    }
  }
  SetupTooltip();
  LoadMarkIcons();
  m_tab.SetItemSize(CSize(100, 22));
  if (m_tab.GetItemCount() == 0) m_tab.InsertItem(0, "全体");
  m_tab.HighlightItem(0);
  Layout();
  ShowModeControl();
}

void CQvDBMainView::SetupGridColumns(BOOL bCapWidth) {
  // A row header column and one column per photo field, as wide as the
  // options keep it (in twips).
  const int fields = sitefields::fldPicture.GetSize();
  m_grid.SetCols(fields + 1);
  m_grid.SetColWidth(0, 720);
  m_grid.SetRowHeight(0, 480);
  for (int i = 0; i < fields; i++) {
    int width = i + 1 < 35 ? MainOption.m_aListWidth[i + 1] : 1440;
    if (width < 0 || (bCapWidth && width > 20000)) width = 1440;
    m_grid.SetColWidth(i + 1, width);
    m_grid.SetTextMatrix(0, i + 1, sitefields::fldPicture.GetAt(i).View());
    m_grid.SetCellColor(0, i + 1, ::GetSysColor(COLOR_WINDOWTEXT));
    m_grid.SetIsMultiline(0, i + 1, 1);
  }
}

void CQvDBMainView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  Layout();
}

BOOL CQvDBMainView::OnEraseBkgnd(CDC*) {
  // Erasing under the controls would only make them flicker. Systems of the
  // old family do not repaint the thumbnails by themselves after that.
  if ((::GetVersion() & 0x80000000) && m_thumbs.GetSafeHwnd()) m_thumbs.Invalidate();
  return TRUE;
}

void CQvDBMainView::Layout() {
  if (!m_tab.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(&rc);
  CRect area = rc;
  m_tab.AdjustRect(FALSE, &area);
  for (CWnd* w : {(CWnd*)&m_thumbs, (CWnd*)&m_grid, (CWnd*)&m_files})
    if (w->GetSafeHwnd()) w->MoveWindow(&area);
}

void CQvDBMainView::ShowModeControl() {
  CWnd* shown = m_nViewMode == PV_LIST ? (CWnd*)&m_grid : m_nViewMode == PV_FILES ? (CWnd*)&m_files : (CWnd*)&m_thumbs;
  for (CWnd* w : {(CWnd*)&m_thumbs, (CWnd*)&m_grid, (CWnd*)&m_files}) {
    if (!w->GetSafeHwnd()) continue;
    w->ShowWindow(w == shown ? SW_SHOW : SW_HIDE);
    w->EnableWindow(w == shown);
  }
}

void CQvDBMainView::OnDraw(CDC*) {}

void CQvDBMainView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  CQvDBMainDoc* doc = GetDocument();
  if (m_nViewMode == PV_LIST) HideEditors();
  if (lHint == PD_HINT_RELOAD && doc && doc->m_pCon) {
    // The class tabs of the construction's standard: every class first
    // (no caption, so no tab, for the building repair standard), then one
    // per photo classification with its short name.
    for (INT_PTR i = 0; i < doc->m_aryTabs.GetSize(); i++) delete doc->m_aryTabs[i];
    doc->m_aryTabs.RemoveAll();
    TABITEM* all = new TABITEM;
    all->strCaption = doc->m_pCon->GetEnterKbn() == 7 ? "" : "全体";
    doc->m_aryTabs.Add(all);
    for (INT_PTR k = 0; k < sitefields::aryPhotoSelect.GetSize(); k++) {
      TABITEM* tab = new TABITEM;
      tab->strKey = sitefields::aryPhotoSelect[k];
      tab->strCaption = k < sitefields::aryPhotoSelSml.GetSize() ? sitefields::aryPhotoSelSml[k] : tab->strKey;
      doc->m_aryTabs.Add(tab);
    }
    m_nCurTab = 0;
    // The fields of the construction's standard are the list's columns.
    if (m_grid.GetSafeHwnd()) SetupGridColumns(FALSE);
  }
  if (lHint == PD_HINT_RELOAD) RebuildTabs();
  // The class histories follow the standard's classifications.
  if (lHint == PD_HINT_RELOAD && doc && doc->m_pCon) g_fieldHistory.AddStandardItems();
  if (!doc || !doc->m_pCon) {
    ClearView();
    return;
  }
  if (doc->m_nCurCab != m_nCurCab || lHint == PD_HINT_RELOAD || doc->m_bCabChanged) {
    doc->m_bCabChanged = 0;
    // The items' field grids may be edited unless the database is locked.
    if (m_thumbs.GetSafeHwnd()) m_thumbs.SetEditGrid(!(g_pDBSystem && g_pDBSystem->IsDBLock()));
    LoadCabinet(doc->m_nCurCab, 0);
  }
}

// ---- tabs ----------------------------------------------------------------------------------------------

void CQvDBMainView::RebuildTabs() {
  CQvDBMainDoc* doc = GetDocument();
  if (!m_tab.GetSafeHwnd()) return;
  m_tab.DeleteAllItems();
  if (!doc || doc->m_aryTabs.GetSize() == 0) {
    m_tab.InsertItem(0, "全体");
  } else {
    for (INT_PTR i = 0; i < doc->m_aryTabs.GetSize(); i++)
      if (!doc->m_aryTabs[i]->strCaption.IsEmpty()) m_tab.InsertItem((int)i, doc->m_aryTabs[i]->strCaption);
  }
  if (m_nCurTab >= m_tab.GetItemCount()) m_nCurTab = 0;
  m_tab.SetItemSize(CSize(100, 22));
  m_tab.SetCurSel(m_nCurTab);
  m_tab.HighlightItem(m_nCurTab);
  Layout();
}

void CQvDBMainView::SelectTab(int nTab) {
  CQvDBMainDoc* doc = GetDocument();
  if (nTab < 0 || nTab >= m_tab.GetItemCount()) nTab = 0;
  if (m_nCurTab != nTab) m_tab.HighlightItem(m_nCurTab, FALSE);
  m_tab.SetCurSel(nTab);
  if (doc) doc->m_strCurTabKey = nTab < doc->m_aryTabs.GetSize() ? doc->m_aryTabs[nTab]->strKey : CString();
  if (doc && doc->m_pCon) LoadCabinet(m_nCurCab, 1);
  m_tab.HighlightItem(nTab);
  m_nCurTab = nTab;
}

void CQvDBMainView::OnTabChanging(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_tab.HighlightItem(m_nCurTab, FALSE);
}

void CQvDBMainView::OnTabChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  SelectTab(m_tab.GetCurSel());
  if (!doc || !doc->m_pCon) return;
  // The boxes' captions carried counts of the old class: the tree shows
  // their names again, and every box counts its photos anew when asked.
  if (CLeftView* tree = doc->GetLeftView()) tree->RefreshCabNames();
  doc->m_pCon->SetModifyAllCab(1);
}

// ---- modes and loading ----------------------------------------------------------------------------------

void CQvDBMainView::SetViewMode(int nMode) {
  CQvDBMainDoc* doc = GetDocument();
  if (nMode < 0 || nMode > 5) return;
  if (doc && doc->IsNoFillingCab(m_nCurCab) && (nMode == PV_LIST || nMode == PV_CARD)) {
    nMode = MainOption.m_nViewMode;
    if (nMode == PV_LIST || nMode == PV_CARD || nMode < 0 || nMode > 5) nMode = 0;
  }
  CWnd* focus = GetFocus();
  bool hadFocus = focus && (focus == &m_thumbs || focus == &m_grid || focus == &m_files);
  if (nMode == m_nViewMode) return;
  if (m_nViewMode == PV_LIST) HideEditors();
  m_nViewMode = nMode;
  ShowModeControl();
  // The thumbnails take the new mode's layout even with no box to show.
  if (nMode == PV_LIST) {
    if (m_pCab) LoadGrid();
  } else if (nMode == PV_FILES) {
    if (m_pCab) LoadFileList();
  } else {
    FillThumbnails();
  }
  if (hadFocus) (nMode == PV_LIST ? (CWnd*)&m_grid : nMode == PV_FILES ? (CWnd*)&m_files : (CWnd*)&m_thumbs)->SetFocus();
}

void CQvDBMainView::OnModeLarge() { SetViewMode(PV_LARGE); }
void CQvDBMainView::OnModeMedium() { SetViewMode(PV_MEDIUM); }
void CQvDBMainView::OnModeSmall() { SetViewMode(PV_SMALL); }
void CQvDBMainView::OnModeList() { SetViewMode(PV_LIST); }
void CQvDBMainView::OnModeCard() { SetViewMode(PV_CARD); }
void CQvDBMainView::OnModeFiles() { SetViewMode(PV_FILES); }

void CQvDBMainView::ReleaseCabinet() {
  CQvDBMainDoc* doc = GetDocument();
  // Only a box its construction still holds is given back: its lock (unless
  // photos are being moved or registered in it) and the open reference this
  // view took on it.
  if (m_pCab && doc && doc->FindCab(m_nCurCab) == m_pCab) {
    if (m_nViewMode == PV_LIST) HideEditors();
    if (!m_pCab->IsMovePic() && !m_pCab->IsRegPic()) m_pCab->ClearLock();
    m_pCab->Exit();
  }
  m_pCab = nullptr;
}

void CQvDBMainView::ClearView() {
  ReleaseCabinet();
  m_nCurCab = 0;
  if (m_thumbs.GetSafeHwnd()) m_thumbs.RemoveAll();
  if (m_grid.GetSafeHwnd()) {
    // The header row alone, scrolled back to the top.
    if (m_grid.GetRows() > 1) m_grid.SetTopRow(1);
    m_grid.SetRows(1);
  }
  if (m_files.GetSafeHwnd()) m_files.DeleteAllItems();
}

void CQvDBMainView::ForgetCabinet() { ClearView(); }

BOOL CQvDBMainView::LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
void CQvDBMainView::UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

void CQvDBMainView::LoadCabinet(int nCab, int) {
  CQvDBMainDoc* doc = GetDocument();
  CWaitCursor wait;
  // A new load starts at no current photo; only a switch of mode keeps it.
  if (m_thumbs.GetSafeHwnd()) m_thumbs.SetListIndex(-1);
  if (m_nViewMode < 0) {
    int mode = MainOption.m_nViewMode;
    SetViewMode(mode >= 0 && mode <= 5 ? mode : 0);
  }
  // Give back the box shown so far, even when the same box is loaded again,
  // so that the load below reads it afresh.
  ReleaseCabinet();
  CCabinet* cab = doc ? doc->FindCab(nCab) : nullptr;
  m_pCab = cab;
  m_nCurCab = cab ? nCab : 0;
  if (!cab) {
    ClearView();
    return;
  }
  // A pending one-time order applies to this load alone.
  if (doc->m_bSortChanged) {
    doc->m_bSortChanged = 0;
    cab->SetSortOrder(doc->m_strSortItem.IsEmpty() ? nullptr : (LPCTSTR)doc->m_strSortItem,
                      doc->m_strSortItem.IsEmpty() ? 0 : doc->m_bSortDescending);
  } else {
    cab->SetSortOrder(nullptr, 0);
  }
  cab->SetPicPart(doc->m_strCurTabKey);
  cab->Init(1);
  cab->SetSortOrder(nullptr, 0);
  if (m_nViewMode == PV_LIST) LoadGrid();
  else if (m_nViewMode == PV_FILES) LoadFileList();
  else FillThumbnails();
}

void CQvDBMainView::ReloadCurrentCab() { LoadCabinet(m_nCurCab, 1); }

void CQvDBMainView::ApplyThumbOptions() {
  m_thumbs.SetCardDraMode(MainOption.m_bCardDraMode);
  m_thumbs.SetBackGroundPattern((long)MainOption.m_clrFore, (long)MainOption.m_clrBack, (short)MainOption.m_nBackMode);
  if (m_thumbs.GetSafeHwnd()) m_thumbs.Invalidate();
}

void CQvDBMainView::RefreshCabinet() {
  CQvDBMainDoc* doc = GetDocument();
  if (!m_pCab || !doc || doc->FindCab(m_nCurCab) != m_pCab) return;
  CWaitCursor wait;
  m_pCab->Exit();
  m_pCab->SetPicPart(doc->m_strCurTabKey);
  m_pCab->Init(1);
  const int n = m_pCab->CountPic();
  const int b = CurrentItem();
  if (m_nViewMode == PV_LIST) {
    LoadGrid();
    int last = m_grid.GetRows() - 1;
    if (last >= 1) m_grid.SetRow(std::min(b < 0 ? 1 : b + 1, last));
    return;
  }
  if (m_nViewMode == PV_FILES) {
    LoadFileList();
    int last = m_files.GetItemCount() - 1;
    if (last >= 0 && b >= 0)
      m_files.SetItemState(std::min(b, last), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  // Thumbnails: drop the items of photos the box no longer holds, add the
  // new ones, then put every item at its photo's place in the box.
  const int top = m_thumbs.GetTopIndex();
  m_mapPosition.clear();
  for (int i = 0; i < n; i++) m_mapPosition[m_pCab->ItemIDPic(i)] = i;
  std::map<long, int> shown;
  for (int i = m_thumbs.GetCount() - 1; i >= 0; i--) {
    long id = m_thumbs.GetItemData(i);
    if (m_mapPosition.count(id)) shown[id] = i;
    else m_thumbs.RemoveAt(i);
  }
  const BOOL loadNow = MainOption.m_bCreateThumb && (m_nViewMode == PV_MEDIUM || m_nViewMode == PV_SMALL);
  for (int i = 0; i < n; i++) {
    CPicture* pic = m_pCab->ItemPic(i);
    if (pic && !shown.count(pic->ID())) AddThumbnailItem(pic, loadNow, -1);
  }
  CConstruction* con = doc->m_pCon;
  const BOOL subBoxes = con && (con->GetTreeDspMode() & 0x10);
  m_thumbs.Sort(subBoxes ? 2 : 1);
  // A box that lists its sub-boxes' photos has its items' field grids
  // filled again from their photos after the sort.
  if (subBoxes) m_thumbs.RelloadGridData();
  const int count = m_thumbs.GetCount();
  if (count > 0) m_thumbs.SetTopIndex(std::min(top, count - 1));
  if (b >= 0 && b < count) m_thumbs.SetListIndex(b);
}

void CQvDBMainView::OnThumbCompare(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  auto pos = [this](long id) {
    auto it = m_mapPosition.find(id);
    return it == m_mapPosition.end() ? 0 : it->second;
  };
  *pResult = pos(nm->data1) - pos(nm->data2);
}

void CQvDBMainView::ReloadThumbnailsOfBox() {
  m_bThumbReload = 1;
  LoadCabinet(m_nCurCab, 1);
  m_bThumbReload = 0;
}

void CQvDBMainView::NotifyBoxChanged() {
  if (CQvDBMainDoc* doc = GetDocument())
    if (m_nCurCab > 0) doc->NotifyCabChanged(m_nCurCab);
}

void CQvDBMainView::ReloadThumbnailData() {
  if (m_nViewMode <= PV_SMALL) FillThumbnails();
}

CPicture* CQvDBMainView::PictureAt(int nIndex) {
  if (!m_pCab || nIndex < 0 || nIndex >= m_pCab->CountPic()) return nullptr;
  return m_pCab->ItemPic(nIndex);
}

void CQvDBMainView::SetCanMoveMark(int nItem) {
  CQvDBMainDoc* doc = GetDocument();
  CConstruction* con = doc ? doc->m_pCon : nullptr;
  // Photos of sub-boxes shown in a parent box cannot be reordered there.
  if (m_pCab && con && !doc->IsNoFillingCab(m_nCurCab) && m_nCurCab != (int)con->TrashBoxID() &&
      (con->GetTreeDspMode() & 0x10))
    m_thumbs.SelectCanMove(nItem, nItem < m_pCab->CountOwnPic() ? 1 : 0);
}

void CQvDBMainView::SetItemMarks(int nItem, CPicture* pPic) {
  CQvDBMainDoc* doc = GetDocument();
  if (!pPic || !doc || !m_pCab) return;
  CConstruction* con = doc->m_pCon;
  // The drawing icon: 0 with a linked drawing, else 1.
  pPic->GetItemDlk();
  m_thumbs.SelectIcon(nItem, pPic->IsExistDra(0) ? 0 : 1);
  SetCanMoveMark(nItem);
  int kind = con ? con->GetEnterKbn() : 0;
  if (kind >= 8 && kind <= 10) m_thumbs.SelectKeyPhoto(nItem, pPic->IsKeyPhoto() ? 1 : 0);
}

CString CQvDBMainView::FieldOf(CPicture* pPic, const SITEFIELDSINFO& info) {
  CString value;
  if (pPic) pPic->GetField(info.Name(), value);
  return value;
}

COLORREF CQvDBMainView::FieldTextColor(const SITEFIELDSINFO* info, const CString& value) {
  if (!info || value.IsEmpty()) return ::GetSysColor(COLOR_WINDOWTEXT);
  CString copy = value;
  return info->ConvValue(copy, 1, 1, 0) ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed;
}

void CQvDBMainView::SetThumbnailLabel(int nItem, CPicture* pPic) {
  CQvDBMainDoc* doc = GetDocument();
  if (!pPic) return;
  if (doc && doc->IsNoFillingCab(m_nCurCab)) {
    CString name;
    pPic->GetField("写真ファイル日本語名", name);
    if (name.IsEmpty()) {
      name = pPic->GetPicFileName(0);
      int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
      name = name.Mid(slash + 1);
      if (name.ReverseFind('.') > 0) name = name.Left(name.ReverseFind('.'));
    }
    m_thumbs.SetList(nItem, name);
    return;
  }
  if (m_nViewMode == PV_SMALL) {
    const SITEFIELDSINFO* f = LabelField();
    CString v = f ? FieldOf(pPic, *f) : CString();
    if (f) f->ConvValue(v, 0, 1, 0);
    m_thumbs.SetList(nItem, v);
    return;
  }
  CString major, cls;
  pPic->GetField("写真-大分類", major);
  pPic->GetField("写真区分", cls);
  for (int r = 0, rows = ItemGridRows(); r < rows; r++) {
    const SITEFIELDSINFO* f = ItemGridField(r);
    if (!f) continue;
    CString v = FieldOf(pPic, *f);
    COLORREF colour = ItemValueColor(*f, v, major, cls);
    if (colour != kRed) f->ConvValue(v, 0, 1, 0);
    m_thumbs.SetGridValue(nItem, r, 0, f->View());
    m_thumbs.SetGridValue(nItem, r, 1, v);
    m_thumbs.SetGridTextClr(nItem, r, 1, colour);
  }
  if (m_nViewMode == PV_CARD) SetCardDrawings(nItem, pPic);
}

void CQvDBMainView::FillThumbnails() {
  if (!m_thumbs.GetSafeHwnd()) return;
  CQvDBMainDoc* doc = GetDocument();
  BOOL plain = !m_pCab || (doc && doc->IsNoFillingCab(m_nCurCab));
  int card = MainOption.m_nCardView == 1 ? 128 : MainOption.m_nCardView == 2 ? 96 : 186;
  switch (m_nViewMode) {
    case PV_LARGE:
      m_thumbs.SetViewMode(0);
      m_thumbs.SetGridStatus(plain ? 0 : 1);
      m_thumbs.SetImageSize(186, 186, 68);
      break;
    case PV_MEDIUM:
      m_thumbs.SetViewMode(0);
      m_thumbs.SetGridStatus(plain ? 0 : 1);
      // The three rows of the field grid take the label height of the large
      // thumbnails, whichever mode came before.
      if (!plain) m_thumbs.SetLabelHeight(68);
      m_thumbs.SetImageSize2(128);
      break;
    case PV_CARD:
      m_thumbs.SetCardDraMode(MainOption.m_bCardDraMode);
      m_thumbs.SetViewMode(plain ? 0 : 1);
      m_thumbs.SetGridStatus(plain ? 0 : 1);
      m_thumbs.SetImageSize(card, card, 68);
      break;
    default:
      m_thumbs.SetViewMode(0);
      m_thumbs.SetGridStatus(0);
      m_thumbs.SetImageSize2(96);
      break;
  }
  if (!plain) {
    int rows = m_nViewMode == PV_CARD && MainOption.m_pCardList ? (int)MainOption.m_pCardList->GetSize() : 3;
    m_thumbs.SetGridRowCount((short)rows);
    m_thumbs.SetGridColCount(2);
    m_thumbs.SetGridFixedColCount(1);
  }
  if (!m_pCab) {
    m_thumbs.RemoveAll();
    return;
  }
  // A thumbnail reload holds the box's free photos until it has read them all.
  if (m_bThumbReload)
    m_pCab->SetLock();
  else if (!m_pCab->IsMovePic() && !m_pCab->IsRegPic())
    m_pCab->ClearLock();
  const int keep = m_thumbs.GetListIndex();
  const int rows = std::max(1, m_thumbs.GetVisibleRows()), cols = std::max(1, m_thumbs.GetVisibleCols());
  m_thumbs.RemoveAll();
  // Large thumbnails and cards are read as the control draws them (its image
  // request brings the label, colour and marks too); the other modes fill
  // the first screenful at once and leave the rest to the requests. A
  // thumbnail reload reads every medium and small image again from its file
  // at once, unless Escape is held down.
  const BOOL lazyMode = m_nViewMode == PV_LARGE || m_nViewMode == PV_CARD;
  const int now = lazyMode ? 0 : rows * cols;
  CFrameWnd* frame = m_bThumbReload ? dynamic_cast<CFrameWnd*>(AfxGetMainWnd()) : nullptr;
  CString escText;
  if (m_bThumbReload && !escText.LoadString(IDS_ESC_TO_STOP)) escText = "ESCで、処理を中断することができます";
  BOOL escaped = FALSE;
  for (int i = 0; i < m_pCab->CountPic(); i++) {
    CPicture* pic = m_pCab->ItemPic(i);
    if (!pic) continue;
    BOOL loadNow = i < now;
    if (m_bThumbReload) {
      if (frame && frame->GetSafeHwnd()) {
        frame->SetTimer(PD_TIMER_TASK, 100, nullptr);
        frame->SetMessageText(escText);
      }
      if (!escaped && (::GetAsyncKeyState(VK_ESCAPE) & 0x8000)) escaped = TRUE;
      loadNow = !lazyMode && !escaped;
    }
    AddThumbnailItem(pic, loadNow, -1);
  }
  if (m_bThumbReload) {
    m_pCab->ClearLock();
    NotifyBoxChanged();
  }
  // A switch of mode keeps the current photo and brings it into view.
  if (keep >= 0 && keep < m_thumbs.GetCount()) {
    m_thumbs.SetListIndex(keep);
    m_thumbs.SetIsItemSelected(keep, 1);
    const int top = m_thumbs.GetTopIndex();
    if (keep < top)
      m_thumbs.SetTopIndex(cols * (keep / cols));
    else if (keep >= top + rows * cols)
      m_thumbs.SetTopIndex(cols * ((keep - cols * (rows - 1)) / cols));
    m_thumbs.SetIsReqImage(keep, 1);
    m_thumbs.SetIsItemSelected(keep, 1);
  } else if (m_thumbs.GetCount() > 0) {
    m_thumbs.SetListIndex(0);
  }
  m_nClickedItem = -1;
}

// Gives the item its image: the photo's stored thumbnail (freed once handed
// over) unless a size is asked for, else the photo read at that size (128
// pixels when none). FALSE when no image could be made.
BOOL CQvDBMainView::GiveItemImage(int nItem, CPicture* pPic, int nSize) {
  CBitmap* bitmap = nullptr;
  if (nSize == 0) {
    CDib* stored = pPic->GetThumbNail();
    if (stored && stored->GetSizeImage() > 0) {
      bitmap = GraphUtil::ConvBitmap(*stored);
      stored->Empty();
    }
  }
  if (!bitmap) {
    CDib dib;
    if (pPic->LoadDib(dib, nSize ? nSize : 128) > 0) bitmap = GraphUtil::ConvBitmap(dib);
  }
  if (!bitmap) return FALSE;
  IPictureDisp* picture = CreateThumbPicture((HBITMAP)bitmap->Detach());
  m_thumbs.SetListImage(nItem, picture);
  if (picture) picture->Release();
  delete bitmap;
  return TRUE;
}

int CQvDBMainView::AddThumbnailItem(CPicture* pPic, BOOL bLoadNow, int nPosition) {
  int item = m_thumbs.AddItem("", nPosition);
  m_thumbs.SetItemData(item, pPic->ID());
  m_thumbs.SetIsReqImage(item, 1);  // until the image is there
  if (!bLoadNow) return item;
  pPic->Init(1);
  // A thumbnail reload rebuilds the stored thumbnail from the file first.
  if (m_bThumbReload) pPic->ReloadPicture();
  SetThumbnailLabel(item, pPic);
  m_thumbs.SetItemColor(item, GetPicFlagColor(pPic));
  if (GiveItemImage(item, pPic, 0)) m_thumbs.SetIsReqImage(item, 0);
  SetItemMarks(item, pPic);
  pPic->Exit();
  pPic->ClrViewTouch();
  return item;
}

void CQvDBMainView::FillGridRow(int nRow, CPicture* pPic) {
  // The row holds its photo for editing until the box is given back; a
  // photo another user holds (or that may not be updated) greys the row.
  pPic->SetLock();
  const BOOL held = pPic->IsLock(0) >= 2;
  CString number;
  number.Format("%d", nRow);
  m_grid.SetTextMatrix(nRow, 0, number);
  m_grid.SetCellData(nRow, 0, pPic->ID());
  // The major class counts from its own column on.
  CString major;
  for (int c = 0; c < sitefields::fldPicture.GetSize() && c + 1 < m_grid.GetCols(); c++) {
    const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(c);
    CString v = FieldOf(pPic, f);
    if (f.Name() == "写真-大分類") major = v;
    // A field never written is shown as stored.
    CString check = v;
    BOOL valid = (f.Attr() & SFA_READONLY) || f.ConvValue(check, 1, 1, major == "工事");
    if (valid) f.ConvValue(v, 0, 0, 0);
    m_grid.SetTextMatrix(nRow, c + 1, v);
    m_grid.SetCellBackColor(nRow, c + 1, CellBackColor(f, held));
    m_grid.SetCellAlignment(nRow, c + 1, 7);
    m_grid.SetCellColor(nRow, c + 1,
                        valid && IsCellValueValid(nRow, c + 1, v) ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
  }
  fieldgrid::ColorManageValueCells(m_grid, nRow);
}

void CQvDBMainView::LoadGrid() {
  m_bRefresh = FALSE;
  if (!m_grid.GetSafeHwnd()) return;
  CWaitCursor wait;
  m_bGridWriting = 1;
  const int n = m_pCab ? m_pCab->CountPic() : 0;
  const int left = m_grid.GetLeftCol();
  m_grid.SetRows(1);  // nothing of the box shown before stays behind
  m_grid.SetRows(n + 1);
  BOOL changed = FALSE;
  // Rows out of sight get their number and photo and are filled when the
  // grid asks for them.
  for (int i = 0; i < n; i++) {
    const int row = i + 1;
    CPicture* pic = m_pCab->ItemPic(i);
    if (pic && m_grid.IsRowVisible(row)) {
      pic->Init(1);
      FillGridRow(row, pic);
      if (pic->GetViewTouch()) {
        changed = TRUE;
        pic->ClrViewTouch();  // shown now
      }
      pic->Exit();
      continue;
    }
    CString number;
    number.Format("%d", row);
    m_grid.SetTextMatrix(row, 0, number);
    m_grid.SetCellData(row, 0, m_pCab->ItemIDPic(i));
    for (int c = 1; c < m_grid.GetCols(); c++) m_grid.SetIsRequestValue(row, c, 1);
  }
  m_bGridWriting = 0;
  if (n > 0) {
    int current = m_thumbs.GetListIndex();
    if (current < 0 || current >= n) current = 0;
    m_grid.MoveCurrent(current + 1, 1);
    m_grid.SetLeftCol(left >= 1 && left < m_grid.GetCols() ? left : 1);
  }
  if (changed) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(1034, 400);
    NotifyBoxChanged();
  }
}

void CQvDBMainView::LoadFileList() {
  if (!m_files.GetSafeHwnd()) return;
  m_files.DeleteAllItems();
  const int n = m_pCab ? m_pCab->CountPic() : 0;
  // Rows are asked for as they are drawn; nothing is read here.
  m_aFileText.assign(kFileColumns, std::vector<CString>(n));
  m_aFileIcon.assign(n, -1);
  m_lFileInfoPic = 0;
  m_strFileInfoPath.Empty();
  m_aFileInfo.RemoveAll();
  if (m_files.GetImageList(LVSIL_SMALL) == nullptr) {
    // The shell's small icons of the files' types.
    SHFILEINFO shell;
    if (HIMAGELIST icons = (HIMAGELIST)::SHGetFileInfo("a.jpg", FILE_ATTRIBUTE_NORMAL, &shell, sizeof shell,
                                                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
      m_files.SetImageList(CImageList::FromHandle(icons), LVSIL_SMALL);
  }
  m_files.SetItemCount(n);
  int current = m_thumbs.GetListIndex();
  if (current < 0 || current >= n) current = 0;
  if (n > 0) {
    m_files.SetItemState(current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_files.EnsureVisible(current, FALSE);
  }
}

int CQvDBMainView::AddPictureItem(long lPic, int nIndex) {
  if (!m_pCab || m_nViewMode == PV_FILES) return 0;
  // The box's cursor already holds the new photo.
  CPicture* pic = m_pCab->FindByIDPic((int)lPic);
  if (!pic) return 0;
  if (m_nViewMode == PV_LIST) {
    // A row after row nIndex, or a new last row.
    int rows = m_grid.GetRows();
    int row = nIndex < 0 || nIndex + 1 >= rows ? rows : nIndex + 1;
    if (row >= rows)
      m_grid.SetRows(rows + 1);
    else
      m_grid.InsertRow(row, 1);
    // The rows below it are numbered again.
    for (int r = row + 1; r < m_grid.GetRows(); r++) {
      CString number;
      number.Format("%d", r);
      m_grid.SetTextMatrix(r, 0, number);
    }
    pic->Init(1);
    FillGridRow(row, pic);
    pic->Exit();
    return 1;
  }
  AddThumbnailItem(pic, FALSE, nIndex);
  return 1;
}

// ---- counts and selection -------------------------------------------------------------------------------

int CQvDBMainView::GetPictureCount() { return m_pCab ? m_pCab->CountPic() : 0; }

int CQvDBMainView::CurrentItem() {
  // The list and the file list are filled without thumbnails: their own
  // current row is the current photo.
  if (m_nViewMode == PV_LIST) return m_grid.GetSafeHwnd() && m_grid.GetRows() > 1 ? m_grid.GetRow() - 1 : -1;
  if (m_nViewMode == PV_FILES) return m_files.GetSafeHwnd() ? m_files.GetNextItem(-1, LVNI_SELECTED) : -1;
  return m_thumbs.GetSafeHwnd() ? m_thumbs.GetListIndex() : -1;
}

int CQvDBMainView::GetCurrentIndex() {
  if (m_nViewMode == PV_LIST) return std::max(0, m_grid.GetRow() - 1);
  if (m_nViewMode == PV_FILES) {
    int i = m_files.GetNextItem(-1, LVNI_SELECTED);
    return i < 0 ? 0 : i;
  }
  return m_thumbs.GetListIndex();
}

int CQvDBMainView::GetCurrentCabConstruction() {
  return m_pCab && m_pCab->m_pCabinet && m_pCab->m_pCabinet->ItemCon() ? (int)m_pCab->m_pCabinet->ItemCon()->ID() : 0;
}

CString CQvDBMainView::GetPicMoveUser() {
  CString user;
  if (m_pCab) m_pCab->GetPicMoveUser(user);
  return user;
}

int CQvDBMainView::CountSelectedThumbnails(CDWordArray* ids) {
  int n = 0;
  for (int i = 0; i < m_thumbs.GetCount(); i++)
    if (m_thumbs.GetIsItemSelected(i)) {
      n++;
      if (ids) ids->Add((DWORD)m_thumbs.GetItemData(i));
    }
  return n;
}

int CQvDBMainView::GetSelectedPictureIds(CDWordArray& ids) {
  ids.RemoveAll();
  if (m_nViewMode == PV_LIST) {
    // The rows of the grid's selection ranges, last first.
    std::vector<char> marked(m_grid.GetRows() + 1, 0);
    for (short k = 0; k < (short)m_grid.GetSelRangeCount(); k++) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      m_grid.GetSelRange(k, &r1, &c1, &r2, &c2);
      for (int r = std::max(1, std::min(r1, r2)); r <= std::max(r1, r2) && r < (int)marked.size(); r++) marked[r] = 1;
    }
    for (int r = (int)marked.size() - 1; r >= 1; r--)
      if (marked[r] && m_pCab && r - 1 < m_pCab->CountPic()) ids.Add((DWORD)m_pCab->ItemIDPic(r - 1));
    return (int)ids.GetSize();
  }
  if (m_nViewMode == PV_FILES) {
    // The rows of the file list are the box's photos in order.
    int i = m_files.GetNextItem(-1, LVNI_SELECTED);
    if (i >= 0 && m_pCab && i < m_pCab->CountPic()) ids.Add((DWORD)m_pCab->ItemIDPic(i));
    return (int)ids.GetSize();
  }
  for (int i = m_thumbs.GetCount() - 1; i >= 0; i--)
    if (m_thumbs.GetIsItemSelected(i)) ids.Add((DWORD)m_thumbs.GetItemData(i));
  return (int)ids.GetSize();
}

int CQvDBMainView::GetSelectedPictureIdsAndIndexes(CDWordArray& ids, CDWordArray& indexes) {
  indexes.RemoveAll();
  int n = GetSelectedPictureIds(ids);
  for (INT_PTR i = 0; i < ids.GetSize(); i++)
    indexes.Add((DWORD)(m_pCab ? m_pCab->ItemIdxPic((int)ids[i]) : -1));
  return n;
}

void CQvDBMainView::UpdateChangedPictures() {
  CQvDBMainDoc* doc = GetDocument();
  m_bRefresh = FALSE;
  if (!m_pCab) return;
  int b = CurrentItem();
  if (m_nViewMode == PV_LIST) {
    LoadGrid();
    int last = m_grid.GetRows() - 1;
    if (last >= 1) m_grid.SetRow(std::min(std::max(b, 0) + 1, last));
    return;
  }
  if (m_nViewMode == PV_FILES) {
    LoadFileList();
    int last = m_files.GetItemCount() - 1;
    if (last >= 0) {
      b = std::min(std::max(b, 0), last);
      m_files.SetItemState(b, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      if (b < m_thumbs.GetCount()) m_thumbs.SetListIndex(b);
    }
    return;
  }
  BOOL modified = FALSE;
  std::vector<int> movedTo;  // the boxes moved photos now belong to
  for (int i = 0; i < m_thumbs.GetCount(); i++) {
    CPicture* pic = m_pCab->FindByIDPic((int)m_thumbs.GetItemData(i));
    if (!pic || !pic->GetViewTouch()) continue;
    modified = TRUE;
    pic->Init(1);
    pic->GetItemDlk();
    m_thumbs.SetItemColor(i, GetPicFlagColor(pic));
    SetThumbnailLabel(i, pic);
    SetItemMarks(i, pic);
    if (pic->GetSectTouch()) {
      // Its box is read while the photo is still loaded.
      int box = 0;
      pic->GetField("CAB_RECNO", box);
      if (box > 0) movedTo.push_back(box);
    }
    pic->Exit();
    pic->ClrViewTouch();
  }
  if (m_thumbs.GetCount() > 0) m_thumbs.SetListIndex(std::min(std::max(b, 0), m_thumbs.GetCount() - 1));
  if (modified) NotifyBoxChanged();
  if (!movedTo.empty()) {
    RefreshCabinet();
    if (CConstruction* con = doc ? doc->m_pCon : nullptr)
      for (int box : movedTo) con->CountPictureAll(box);
  }
  b = m_thumbs.GetListIndex();
  if (m_nViewMode == PV_CARD && b >= 0)
    if (CPicture* pic = m_pCab->FindByIDPic((int)m_thumbs.GetItemData(b))) {
      pic->Init(1);
      SetCardDrawings(b, pic);
      pic->Exit();
    }
}

void CQvDBMainView::ClearThumbnailSelection() { m_thumbs.ClearSelectItem(); }

void CQvDBMainView::HideEditors() {
  if (m_nViewMode == PV_LIST) {
    if (m_grid.GetSafeHwnd() && m_grid.GetVisibleCtrl()) m_grid.HideControl();
    return;
  }
  if (m_thumbs.GetSafeHwnd() && m_thumbs.IsEditing()) m_thumbs.HideEdit();
  if (GetSafeHwnd()) SetFocus();
}

void CQvDBMainView::SelectAllPictures() {
  if (m_nViewMode == PV_LIST) {
    // Every row, from the first cell on.
    if (m_grid.GetRows() > 1) {
      m_grid.MoveCurrent(1, 1);
      m_grid.SelectRow(1, m_grid.GetRows() - 1);
    }
    return;
  }
  for (int i = 0; i < m_thumbs.GetCount(); i++) m_thumbs.SetIsItemSelected(i, 1);
}

void CQvDBMainView::OnSelectAll() { SelectAllPictures(); }

void CQvDBMainView::SelectPicture(int nIndex) {
  if (nIndex < 0 || nIndex >= m_thumbs.GetCount()) return;
  m_thumbs.SetListIndex(nIndex);
  m_thumbs.SetIsItemSelected(nIndex, 1);
  if (m_nViewMode == PV_LIST) m_grid.SetRow(nIndex + 1);
  if (m_nViewMode == PV_FILES) m_files.SetItemState(nIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_bPendingUpdate = 0;
}

void CQvDBMainView::SelectPictureIds(const CDWordArray& ids) {
  // From the last item to the first, so that the first one selected ends up current.
  for (int i = m_thumbs.GetCount() - 1; i >= 0; i--) {
    long id = m_thumbs.GetItemData(i);
    for (INT_PTR k = 0; k < ids.GetSize(); k++)
      if ((long)ids[k] == id) {
        SelectPicture(i);
        break;
      }
  }
}

void CQvDBMainView::ShowPictureById(long lPic) {
  if (!m_pCab) return;
  int index = m_pCab->ItemIdxPic((int)lPic);
  if (index < 0) return;
  m_thumbs.EnsureVisible(index);
  ClearThumbnailSelection();
  SelectPicture(index);
}

BOOL CQvDBMainView::CanShowPictureInfo() {
  if (m_nViewMode == PV_FILES) return m_files.GetSelectedCount() > 0;
  if (m_nViewMode == PV_LIST) return m_grid.GetRows() > 1 && m_grid.GetRow() > 0;
  return CountSelectedThumbnails() == 1;
}

BOOL CQvDBMainView::CanMovePicture(long lPic) { return m_pCab ? m_pCab->CanMovePic((int)lPic) : FALSE; }

int CQvDBMainView::CountDeletable() {
  CQvDBMainDoc* doc = GetDocument();
  if (!m_pCab || m_nViewMode == PV_FILES) return 0;
  CDWordArray ids;
  int n = GetSelectedPictureIds(ids);
  BOOL perPhoto = doc && doc->m_pCon && (doc->m_pCon->GetTreeDspMode() & 0x10) && !doc->IsNoFillingCab(m_nCurCab);
  if (perPhoto)
    for (INT_PTR i = 0; i < ids.GetSize(); i++)
      if (!CanMovePicture((long)ids[i])) return 0;
  return n;
}

// ---- list editing ------------------------------------------------------------------------------------------------

BOOL CQvDBMainView::EditField(int nRow, int nCol, const CString& value) {
  CQvDBMainDoc* doc = GetDocument();
  if (!m_pCab || nRow < 1 || nRow > m_pCab->CountPic() || nCol < 1 || nCol > sitefields::fldPicture.GetSize()) return FALSE;
  if (!doc || doc->m_nLockUpdate > 0 || doc->m_bReadOnly || (g_pDBSystem && g_pDBSystem->IsDBLock())) return FALSE;
  CPicture* pic = m_pCab->ItemPic(nRow - 1);
  if (!pic) return FALSE;
  const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(nCol - 1);
  // A field never written in place, or a photo another user holds (or that
  // may not be updated), keeps its value whatever the grid was given.
  if (f.Attr() & SFA_READONLY) return FALSE;
  if (pic->IsLock(0) == 0) pic->SetLock();
  if (pic->IsLock(0) > 1) return FALSE;
  // Stored as converted: cut to the field's size, a bad date emptied.
  CString v = value;
  f.ConvValue(v, 1, 1, 0);
  pic->Init(1);
  CString stored = v;
  int ok = pic->SetField(f.Name(), stored) > 0;
  // The edited row is written at once.
  if (ok && pic->GetRecset()) ok = pic->GetRecset()->Dispose() > 0;
  pic->Exit();
  if (!ok) return FALSE;
  if (!value.IsEmpty())
    if (CFieldHistoryItem* item = g_fieldHistory.GetItem(f.View(), 1)) item->AddText(value);
  pic->Init(1);
  FillGridRow(nRow, pic);
  pic->Exit();
  return TRUE;
}

void CQvDBMainView::StoreColumnWidths() {
  if (m_grid.GetSafeHwnd())
    for (int c = 1; c <= sitefields::fldPicture.GetSize() && c < 35; c++) MainOption.m_aListWidth[c] = m_grid.GetColWidth(c);
  if (m_files.GetSafeHwnd())
    for (int c = 0; c < 10; c++)
      if (MainOption.m_aFileWidth[c] > 0) MainOption.m_aFileWidth[c] = m_files.GetColumnWidth(c);
}

// ---- drag and drop, clipboard, deletion ---------------------------------------------------------------------------

HGLOBAL CQvDBMainView::BuildCabinetPictureBlock(int nCab) {
  CQvDBMainDoc* doc = GetDocument();
  CCabinet* cab = doc ? doc->FindCab(nCab) : nullptr;
  if (!cab) return nullptr;
  // A box not open yet is opened with its photos for the block and
  // released again, so that no recordset stays open after the drag.
  const bool opened = !cab->IsInit();
  if (opened) cab->Init(1);
  CPhotoDragBlock node;
  node.Alloc(std::max(1, cab->CountPicAll()));
  node.Header()->lCon = cab->ItemCon() ? (LONG)cab->ItemCon()->ID() : 0;
  node.Header()->lCab = nCab;
  node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
  for (int i = 0; i < cab->CountPicAll(); i++) node.Add((DWORD)cab->ItemIDPicFromAll(i));
  if (opened) cab->Exit();
  return node.Detach();
}

HGLOBAL CQvDBMainView::BuildPictureBlock() {
  CDWordArray ids;
  GetSelectedPictureIds(ids);
  if (!m_pCab || ids.GetSize() == 0) return nullptr;
  CPhotoDragBlock node;
  node.Alloc((int)ids.GetSize());
  node.Header()->lCon = GetCurrentCabConstruction();
  node.Header()->lCab = m_nCurCab;
  node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
  // In box order: the selection lists the last first.
  for (INT_PTR i = ids.GetSize() - 1; i >= 0; i--) node.Add(ids[i]);
  return node.Detach();
}

DROPEFFECT CQvDBMainView::BeginPictureDrag() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || doc->m_nLockUpdate > 0) return DROPEFFECT_NONE;
  // Rows dragged by their numbers, or the selected thumbnails; the files
  // come along for the file manager.
  HGLOBAL block = m_nViewMode == PV_LIST ? BuildGridPictureBlock() : BuildPictureBlock();
  if (!block) return DROPEFFECT_NONE;
  HGLOBAL files = BuildFileDropList();
  m_dataSource.Empty();
  m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragPicture, block);
  if (files) m_dataSource.CacheGlobalData(CF_HDROP, files);
  OfferDragOrigin(m_dataSource);
  m_bRefresh = TRUE;
  return m_dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK, nullptr, &m_dropSource);
}

HGLOBAL CQvDBMainView::BuildFileDropList() {
  CDWordArray ids;
  GetSelectedPictureIds(ids);
  if (!m_pCab) return nullptr;
  // The stored files of the selection in box order, as a dropped-files block.
  std::string names;
  for (INT_PTR i = ids.GetSize() - 1; i >= 0; i--) {
    CPicture* pic = m_pCab->FindByIDPic((int)ids[i]);
    if (!pic) continue;
    pic->Init(0);
    CString file = pic->GetPicFileName(1);
    pic->Exit();
    if (file.IsEmpty() || ::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) continue;
    names.append((LPCTSTR)file, file.GetLength());
    names.push_back('\0');
  }
  if (names.empty()) return nullptr;
  names.push_back('\0');
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
  if (!block) return nullptr;
  auto* header = static_cast<DROPFILES*>(::GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  memcpy(header + 1, names.data(), names.size());
  ::GlobalUnlock(block);
  return block;
}

void CQvDBMainView::CopySelection(BOOL bCut) {
  HGLOBAL block = BuildPictureBlock();
  if (!block) return;
  // A copy also offers the files themselves to other programs; a cut only
  // the photos.
  HGLOBAL files = bCut ? nullptr : BuildFileDropList();
  if (!OpenClipboard()) {
    ::GlobalFree(block);
    if (files) ::GlobalFree(files);
    return;
  }
  ::EmptyClipboard();
  ::SetClipboardData(g_cfDragPicture & 0xFFFF, block);
  PutClipboardOrigin();
  if (files) ::SetClipboardData(CF_HDROP, files);
  ::CloseClipboard();
  if (bCut) {
    m_bDeleteConfirm = 0;
    // Photos the cut did not take out of the box (refused by the server,
    // held, the right missing) leave the clipboard: a paste would bring
    // back photos that never left.
    if (!DeleteSelectedPictures(FALSE, TRUE)) ClearOwnClipboardPhotos();
    m_bDeleteConfirm = 1;
  }
}

void CQvDBMainView::PasteFromClipboard() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !m_pCab || doc->m_nLockUpdate > 0 || !OpenClipboard()) return;
  bool refused = false, pasted = false;
  HANDLE block = ClipboardPhotoBlock(this, &refused);
  if (refused) return;
  if (HANDLE h = block) {
    CPhotoDragBlock node;
    if (node.Attach((HGLOBAL)h)) {
      node.m_bOwner = 0;
      CConstruction* unsorted = CDBSystem::GetNoFillingCab();
      LONG con = node.Header()->lCon;
      if (con != (LONG)doc->m_pCon->ID() && !(unsorted && con == (LONG)unsorted->ID()))
        MessageBox("異なる工事同士での写真データのペーストはできません。", nullptr, MB_OK);
      else {
        doc->StartPhotoPasteSet(m_nCurCab, node, doc->m_strCurTabKey);
        pasted = true;
      }
      node.Empty();
    }
  } else if (HANDLE files = ::GetClipboardData(CF_HDROP)) {
    CStringArray list;
    for (const std::string& f : COleDataSource::FilesOfDropBlock((HGLOBAL)files)) list.Add(f.c_str());
    doc->DropFiles(list, m_nCurCab, -1);
  }
  ::CloseClipboard();
  // The pasted photos are shown by loading the box again.
  if (pasted) LoadCabinet(m_nCurCab);
}

BOOL CQvDBMainView::DeleteSelectedPictures(BOOL bConfirm, BOOL bCut) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !m_pCab || m_nViewMode == PV_FILES) return FALSE;
  if (CountDeletable() <= 0) return FALSE;
  // The trash box of the box's own construction: the unsorted boxes have theirs.
  CConstruction* owner = m_pCab->ItemCon();
  CCabinet* trash = owner ? owner->TrashBox() : nullptr;
  if (!trash) return FALSE;
  const int trashId = (int)trash->ID();
  const bool final = m_nCurCab == trashId;
  const bool unsorted = doc->IsNoFillingCab(m_nCurCab) != 0;
  // Outside the unsorted boxes, photos go into the trash (or out of it for
  // good) only with the right to delete, however the deletion was asked for.
  if (!unsorted && CDBSystem::IsLock(2)) return FALSE;
  CString title = AfxGetAppName();
  if (final) {
    // Photos deleted from the trash are gone for good: always asked, even for cut.
    if (MessageBox("ごみ箱に含まれる写真を削除します。一旦削除された写真は、復活させる事はできません。\n"
                   "注意してください。また、クリップボードはクリアされます。",
                   title, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
      return FALSE;
  } else if (bConfirm && m_bDeleteConfirm && MainOption.m_bTrashCheck) {
    int dontAsk = 0;
    if (MessageDlg("指定された写真をごみ箱に移動します。よろしいですか？", "削除の確認", MB_YESNO, &dontAsk) != IDYES)
      return FALSE;
    if (dontAsk) MainOption.m_bTrashCheck = 0;
  }
  // The photos, first to last: whole list rows, or the selected thumbnails.
  std::vector<long> order;
  std::vector<int> items;
  if (m_nViewMode == PV_LIST) {
    order = GetWholeRowIds();
  } else {
    items = SelectedItems();
    for (int i : items) order.push_back(m_thumbs.GetItemData(i));
  }
  if (!final && !unsorted) {
    // Albums refer to their photos where they are.
    BOOL inAlbum = FALSE;
    for (size_t i = 0; i < order.size() && !inAlbum; i++)
      if (CPicture* pic = m_pCab->FindByIDPic((int)order[i])) {
        pic->Init(0);
        inAlbum = pic->IsAlbPhoto();
        pic->Exit();
      }
    if (inAlbum && MessageBox("指定された写真の中にはアルバムに貼付けられた写真が含まれます。\n"
                              "この写真をごみ箱に移動するとリンクが切れてアルバムから参照することができなくなります。\n"
                              "このまま処理を続けてもよろしいですか？",
                              title, MB_YESNO | MB_DEFBUTTON2) != IDYES)
      return FALSE;
  }
  CString busyFormat, busy;
  if (!busyFormat.LoadString(IDS_CANNOT_MOVE)) busyFormat = "%sが%sため移動できません。";
  CString who = "他のユーザ";
  const char* why = FindPhotoHolder(CDBSystem::GetDatabase(), m_pCab, FALSE, who) || !m_pCab->CanMovePic()
                        ? "写真編集中"
                    : m_pCab->IsMovePic() ? "写真の移動またはコピー中"
                    : m_pCab->IsRegPic()  ? "写真の登録中"
                                          : nullptr;
  if (why) {
    busy.Format(busyFormat, (LPCTSTR)who, why);
    if (bCut) busy += "\nクリップボードはクリアされます。";
    MessageBox(busy, title, MB_OK);
    return FALSE;
  }
  if (order.empty()) return FALSE;  // a list without whole rows changes nothing

  // While the photos go, idle work waits and this client's row says so,
  // naming the trash box.
  CString user;
  CDBSystem::GetCurUser(user);
  if (!SetUserFlagIfClear(user, UFLAG_MOVE)) {
    busy.Format(busyFormat, "他のユーザ", "写真の移動またはコピー中");
    MessageBox(busy, title, MB_OK);
    return FALSE;
  }
  CQvDBMainApp* app = QvApp();
  const int wasStarted = app ? app->m_bStarted : 0;
  if (app) app->m_bStarted = 0;
  int mark = trashId;
  CDBSystem::SetUserTbl("CAB_RECNO", mark, user);
  CChangeNotice notice(doc->m_nEnt, doc->m_nCon);
  notice.AddChange(2, (DWORD)m_nCurCab, 2);
  notice.AddChange(2, (DWORD)trashId, 2);
  trash->Init(1);

  int done = 0;
  // The server may refuse a move (the delete right withdrawn since the start):
  // the refused photos stay in the box and in the view.
  CString refused;
  std::vector<long> kept;
  for (long id : order) {
    if (final) {
      trash->DeletePicFromAll(id);
      done++;
    } else if (CPicture* pic = m_pCab->FindByIDPic((int)id)) {
      if (m_pCab->MovePic(trash, pic, nullptr, 0)) {
        done++;
      } else {
        kept.push_back(id);
        if (refused.IsEmpty()) refused = m_pCab->m_strMoveError;
      }
    }
  }
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (std::find(kept.begin(), kept.end(), (long)m_thumbs.GetItemData(*it)) == kept.end()) m_thumbs.RemoveAt(*it);
  if (final) ClearOwnClipboardPhotos();
  trash->SetSortAfterMove();
  m_pCab->SetModify(1);
  trash->SetModify(1);
  if (m_nViewMode == PV_LIST) ReloadCurrentCab();
  if (done > 0) {
    CString log;
    log.Format("%sの写真箱から%d枚の写真を削除しました。", (LPCTSTR)m_pCab->Name(), done);
    doc->WriteLog(log);
  }

  trash->Exit();
  owner->CountPictureAll();
  if (app) app->SendChangeNotice(notice);
  ClearUserFlagBits(user, UFLAG_MOVE);
  // The row names the box this client shows again: with 0 the box would
  // count as nobody's and could be deleted under this user's eyes.
  mark = (int)m_nCurCab;
  CDBSystem::SetUserTbl("CAB_RECNO", mark, user);
  if (app) app->m_bStarted = wasStarted;
  // The other users: of the unsorted boxes, or of the construction.
  NotifyBoxChanged();
  if (!kept.empty()) {
    CString text;
    text.Format("%d枚の写真をごみ箱に移動できませんでした。写真は元の写真箱に残っています。\n\n%s", (int)kept.size(),
                (LPCTSTR)refused);
    if (bCut) text += "\n\nクリップボードはクリアされます。";
    MessageBox(text, title, MB_OK | MB_ICONEXCLAMATION);
  }
  return kept.empty() ? TRUE : FALSE;
}

void CQvDBMainView::ClearOwnClipboardPhotos() {
  if (!OpenClipboard()) return;
  if (::IsClipboardFormatAvailable(g_cfDragPicture & 0xFFFF)) ::EmptyClipboard();
  ::CloseClipboard();
}

namespace {
const char kRangesMessage[] = "複数の選択範囲をコピーまたは、切り取りすることはできません。";
}

void CQvDBMainView::OnCopy() {
  if (m_nViewMode == PV_FILES) return;
  CWaitCursor wait;
  if (m_nViewMode != PV_LIST) return CopySelection(FALSE);
  if (m_grid.GetVisibleCtrl()) return m_grid.CopyCtrl();
  switch (GetGridSelType(m_grid)) {
    case 1:
    case 2: return CopyCells();
    case 3: return CopySelection(FALSE);  // whole rows: their photos
    default: MessageBox(kRangesMessage, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
  }
}

BOOL CQvDBMainView::CanCut() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !m_pCab || m_nViewMode == PV_FILES || doc->m_nLockUpdate > 0) return FALSE;
  if (g_pDBSystem && g_pDBSystem->IsDBLock()) return FALSE;
  if (doc->IsNoFillingCab(m_nCurCab)) {
    CExtView* tree = doc->GetExtView();
    if (tree && !tree->IsEditable()) return FALSE;
    // Nor while another client has the unsorted box open.
    if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(GetCurrentCabConstruction(), m_nCurCab)) return FALSE;
  } else if (!doc->m_pCon->CanEdit(1) || CDBSystem::IsLock(2)) {
    return FALSE;
  }
  // Photos of sub-boxes shown in a parent box stay where they are.
  if (doc->m_pCon->GetTreeDspMode() & 0x10) {
    CDWordArray ids;
    GetSelectedPictureIds(ids);
    for (INT_PTR i = 0; i < ids.GetSize(); i++)
      if (!CanMovePicture((long)ids[i])) return FALSE;
  }
  return TRUE;
}

void CQvDBMainView::OnCut() {
  if (!CanCut()) return;
  CWaitCursor wait;
  if (m_nViewMode != PV_LIST) return CopySelection(TRUE);
  int kind = GetGridSelType(m_grid);
  // Whole rows are photos: they go to the clipboard and into the trash box.
  if (kind == 3) return CopySelection(TRUE);
  if (m_grid.GetVisibleCtrl()) return m_grid.CutCtrl();
  if (kind == 1 || kind == 2) {
    // Cells: copied, then cleared after the clearing question.
    CopyCells();
    ClearSelectedCells();
    return;
  }
  MessageBox(kRangesMessage, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
}

BOOL CQvDBMainView::CanPaste() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !m_pCab || doc->m_nLockUpdate > 0 || m_nViewMode == PV_FILES) return FALSE;
  if (doc->IsNoFillingCab(m_nCurCab)) {
    CExtView* tree = doc->GetExtView();
    if (tree && !tree->IsEditable()) return FALSE;
  } else if (CDBSystem::IsLock(30) || CDBSystem::IsLock(0) || !doc->m_pCon->CanEdit(0)) {
    // As for a drop: a construction closed to this user takes nothing.
    return FALSE;
  }
  return ::IsClipboardFormatAvailable(g_cfDragPicture & 0xFFFF) || ::IsClipboardFormatAvailable(CF_HDROP) ||
         (m_nViewMode == PV_LIST && ::IsClipboardFormatAvailable(g_cfClipboardCells & 0xFFFF));
}

void CQvDBMainView::OnPaste() {
  if (!CanPaste() || (g_pDBSystem && g_pDBSystem->IsDBLock())) return;
  CWaitCursor wait;
  if (m_nViewMode == PV_LIST) {
    if (m_grid.GetVisibleCtrl()) return m_grid.PasteCtrl();
    if (::IsClipboardFormatAvailable(g_cfClipboardCells & 0xFFFF)) return PasteCells();
  }
  PasteFromClipboard();
}

void CQvDBMainView::CopyCells() {
  // Rows the grid has not shown yet are read first.
  for (short k = 0; k < (short)m_grid.GetSelRangeCount(); k++) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    m_grid.GetSelRange(k, &r1, &c1, &r2, &c2);
    FillRequestedRows(std::min(r1, r2), std::max(r1, r2));
  }
  CCellClipboard cells;
  if (!cells.SetFromGrid(m_grid) || cells.m_nKind == CCellClipboard::kEmpty) return;
  if (!::OpenClipboard(GetSafeHwnd())) return;
  ::EmptyClipboard();
  cells.SetClipboard();
  ::CloseClipboard();
}

void CQvDBMainView::PasteCells() {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !m_pCab) return;
  CCellClipboard cells;
  if (!::OpenClipboard(GetSafeHwnd())) return;
  int have = cells.GetClipboard();
  ::CloseClipboard();
  if (!have) return;
  // The grid takes the values; every cell that changed is written to its photo.
  std::vector<CString> before;
  int rows = m_grid.GetRows(), cols = m_grid.GetCols();
  FillRequestedRows(m_grid.GetRow(), rows - 1);
  for (int r = 1; r < rows; r++)
    for (int c = 1; c < cols; c++) before.push_back(m_grid.GetTextMatrix(r, c));
  cells.Paste(m_grid, doc->GetConstruction());
  size_t k = 0;
  for (int r = 1; r < rows; r++)
    for (int c = 1; c < cols; c++, k++) {
      CString now = m_grid.GetTextMatrix(r, c);
      if (now == before[k]) continue;
      const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(c - 1);
      CString stored = now;
      f.ConvValue(stored, 1, 1, 0);
      if (!EditField(r, c, stored)) m_grid.SetTextMatrix(r, c, before[k]);
    }
}

void CQvDBMainView::OnPicInfo() {
  if (!CanShowPictureInfo()) return;
  ShowPictureInfo(-1, 0, 0);
}
void CQvDBMainView::OnDelete() { DeleteSelectedPictures(TRUE); }

void CQvDBMainView::OnUpdateEdit(CCmdUI* pCmdUI) {
  CQvDBMainDoc* doc = GetDocument();
  BOOL busy = !doc || !doc->m_pCon || !m_pCab || doc->m_nLockUpdate > 0 || m_nViewMode == PV_FILES;
  if (busy) return pCmdUI->Enable(FALSE);
  if (pCmdUI->m_nID == ID_EDIT_PASTE_) return pCmdUI->Enable(CanPaste());
  // Copy and cut: never in the trash box; outside the unsorted boxes they
  // need the rights on photos, copy the insert right too.
  if (m_nCurCab == (int)doc->m_pCon->TrashBoxID()) return pCmdUI->Enable(FALSE);
  if (!doc->IsNoFillingCab(m_nCurCab) &&
      (CDBSystem::IsLock(30) || (pCmdUI->m_nID == ID_EDIT_COPY_ && CDBSystem::IsLock(0))))
    return pCmdUI->Enable(FALSE);
  if (pCmdUI->m_nID == ID_EDIT_CUT_ && !CanCut()) return pCmdUI->Enable(FALSE);
  if (m_nViewMode == PV_LIST) return pCmdUI->Enable(GetGridSelType(m_grid) != 0);
  CDWordArray ids;
  pCmdUI->Enable(GetSelectedPictureIds(ids) > 0);
}

DROPEFFECT CQvDBMainView::OnDragEnter(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  return OnDragOver(pData, dwKeyState, point);
}

DROPEFFECT CQvDBMainView::GetDropEffect(CPhotoDragBlock& node, DWORD dwKeyState) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !m_pCab || !node.Header()) return DROPEFFECT_NONE;
  const int source = (int)node.Header()->lCab;
  // Another client works in the source box.
  if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(node.Header()->lCon, source)) return DROPEFFECT_NONE;
  const BOOL fromUnsorted = doc->IsNoFillingCab(source);
  if (fromUnsorted) {
    CExtView* tree = doc->GetExtView();
    if (tree && !tree->IsEditable()) return DROPEFFECT_NONE;
  }
  if (node.Header()->lCon != GetCurrentCabConstruction()) return DROPEFFECT_NONE;
  // Photos of sub-boxes shown in a parent box cannot be placed among them.
  CConstruction* con = m_pCab->ItemCon();
  if (!fromUnsorted && con && (con->GetTreeDspMode() & 0x10) && !(dwKeyState & MK_CONTROL))
    for (int i = 0; i < node.GetCount(); i++)
      if (!m_pCab->CanMovePic((int)node.GetPic(i))) return DROPEFFECT_NONE;
  const BOOL unsortedHere = doc->IsNoFillingCab(m_nCurCab);
  if (source != m_nCurCab) {
    const DWORD keys = dwKeyState & (MK_CONTROL | MK_SHIFT | kAltKey);
    if (keys == MK_CONTROL) return unsortedHere || !CDBSystem::IsLock(0) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (keys != 0 && keys != MK_SHIFT) return DROPEFFECT_NONE;
  }
  // A move, and every drop into the source box itself (a new order).
  return unsortedHere || !CDBSystem::IsLock(1) ? DROPEFFECT_LINK : DROPEFFECT_NONE;
}

int CQvDBMainView::TabAt(CPoint point) {
  if (!m_tab.GetSafeHwnd()) return -1;
  for (int i = 0; i < m_tab.GetItemCount(); i++) {
    CRect rc;
    if (m_tab.GetItemRect(i, &rc) && rc.PtInRect(point)) return i;
  }
  return -1;
}

BOOL CQvDBMainView::IsBlockHeldByOthers(CPhotoDragBlock& node) {
  // Only photos of the box shown have records to ask; the drop on a tab
  // acts on those alone.
  if (!m_pCab || node.Header()->lCab != m_nCurCab) return TRUE;
  for (int i = 0; i < node.GetCount(); i++)
    if (CPicture* pic = m_pCab->FindByIDPic((int)node.GetPic(i)))
      if (pic->IsLock(1) > 1) return TRUE;
  return FALSE;
}

int CQvDBMainView::DropPicturesOnTab(CPhotoDragBlock& node, int nTab, DROPEFFECT effect) {
  CQvDBMainDoc* doc = GetDocument();
  // Photos of the box shown take the class of the tab and stay in the box.
  if (!doc || !m_pCab || nTab <= 0 || nTab >= doc->m_aryTabs.GetSize() || effect != DROPEFFECT_LINK ||
      node.Header()->lCab != m_nCurCab)
    return 0;
  return doc->StartKindChange(m_nCurCab, node, doc->m_aryTabs[nTab]->strKey);
}

DROPEFFECT CQvDBMainView::OnDragOver(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || !m_pCab || doc->m_nLockUpdate > 0) return m_dwLastEffect = DROPEFFECT_NONE;
  const BOOL unsortedHere = doc->IsNoFillingCab(m_nCurCab);
  if ((g_pDBSystem && g_pDBSystem->IsDBLock()) || (!unsortedHere && CDBSystem::IsLock(30)) ||
      pData->IsDataAvailable((CLIPFORMAT)g_cfDragCabinet))
    return m_dwLastEffect = DROPEFFECT_NONE;
  const BOOL photos = pData->IsDataAvailable((CLIPFORMAT)g_cfDragPicture) && !IsForeignDragOrigin(pData);
  const int tab = TabAt(point);
  if (tab == 0) return m_dwLastEffect = DROPEFFECT_NONE;  // the tab of every class
  if (tab < 0 && !DisplayRect().PtInRect(point)) return m_dwLastEffect = DROPEFFECT_NONE;
  // Near the top or the bottom the view scrolls under the drag.
  const DROPEFFECT scrolled = AutoScroll(point) ? DROPEFFECT_SCROLL : DROPEFFECT_NONE;
  // The effect a drop would have is remembered without the scroll mark.
  auto finish = [&](DROPEFFECT effect) {
    m_dwLastEffect = effect;
    return effect | scrolled;
  };
  if (tab > 0 && photos) {
    // Over a class tab: the photos would take its class.
    HGLOBAL block = pData->GetGlobalData((CLIPFORMAT)g_cfDragPicture);
    CPhotoDragBlock node;
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (block && node.Attach(block) && (unsortedHere || !CDBSystem::IsLock(1)) && !IsBlockHeldByOthers(node))
      effect = DROPEFFECT_LINK;
    node.Empty();
    if (block) ::GlobalFree(block);
    return finish(effect);
  }
  if (!unsortedHere && !doc->m_pCon->CanEdit(0)) return finish(DROPEFFECT_NONE);
  // Numbers of another database name other photos here: only its files count.
  if (pData->IsDataAvailable((CLIPFORMAT)g_cfDragPicture) && !IsForeignDragOrigin(pData)) {
    HGLOBAL block = pData->GetGlobalData((CLIPFORMAT)g_cfDragPicture);
    CPhotoDragBlock node;
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (block && node.Attach(block)) effect = GetDropEffect(node, dwKeyState);
    node.Empty();
    if (block) ::GlobalFree(block);
    // In a box listing its sub-boxes' photos a drop may come before the
    // first of them, never among the later ones.
    CConstruction* con = m_pCab->ItemCon();
    if (effect != DROPEFFECT_NONE && con && (con->GetTreeDspMode() & 0x10) && m_nCurCab != (int)con->TrashBoxID() &&
        ItemAt(point) > m_pCab->CountOwnPic())
      effect = DROPEFFECT_NONE;
    return finish(effect);
  }
  if (pData->IsDataAvailable(CF_HDROP)) {
    if (unsortedHere) {
      CExtView* tree = doc->GetExtView();
      if (tree && !tree->IsEditable()) return finish(DROPEFFECT_NONE);
    }
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (HGLOBAL files = pData->GetGlobalData(CF_HDROP)) {
      CStringArray list;
      for (const std::string& f : COleDataSource::FilesOfDropBlock(files)) list.Add(f.c_str());
      ::GlobalFree(files);
      effect = doc->CanDropFiles(list) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    return finish(effect);
  }
  return finish(DROPEFFECT_NONE);
}

void CQvDBMainView::OnDragLeave() { m_dwLastEffect = DROPEFFECT_NONE; }

BOOL CQvDBMainView::OnDrop(COleDataObject* pData, DROPEFFECT, CPoint point) {
  CQvDBMainDoc* doc = GetDocument();
  DROPEFFECT effect = m_dwLastEffect;
  m_dwLastEffect = DROPEFFECT_NONE;
  if (!doc || effect == DROPEFFECT_NONE) return FALSE;
  int index = ItemAt(point);
  const int tab = TabAt(point);
  if (pData->IsDataAvailable((CLIPFORMAT)g_cfDragPicture) && !IsForeignDragOrigin(pData)) {
    HGLOBAL block = pData->GetGlobalData((CLIPFORMAT)g_cfDragPicture);
    CPhotoDragBlock node;
    BOOL ok = FALSE;
    if (block && node.Attach(block) && tab >= 0) {
      ok = tab > 0 && DropPicturesOnTab(node, tab, effect) > 0;
    } else if (block && node.Header() && node.Header()->lCon == GetCurrentCabConstruction()) {
      int source = (int)node.Header()->lCab;
      if (effect == DROPEFFECT_COPY) doc->StartPhotoCopy(m_nCurCab, source, node.GetCount(), node.Entries(), index);
      else doc->MovePhotos(m_nCurCab, source, node.GetCount(), node.Entries(), index);
      ok = TRUE;
    }
    node.Empty();
    if (block) ::GlobalFree(block);
    return ok;
  }
  if (pData->IsDataAvailable(CF_HDROP) && doc->m_pCon && m_nCurCab == (int)doc->m_pCon->TrashBoxID()) {
    MessageBox("ごみ箱に新規の写真を登録することはできません。", AfxGetAppName(), MB_OK);
    return FALSE;
  }
  if (tab > 0 && pData->IsDataAvailable(CF_HDROP)) {
    // Files dropped on a class tab go in under that class: the tab is
    // selected first (the box tree keeps its captions).
    if (m_tab.GetCurSel() != tab) SelectTab(tab);
    if (CWnd* main = AfxGetMainWnd()) {
      main->SetForegroundWindow();
      main->SetFocus();
    }
    index = -1;
  }
  if (HGLOBAL files = pData->GetGlobalData(CF_HDROP)) {
    CStringArray list;
    for (const std::string& f : COleDataSource::FilesOfDropBlock(files)) list.Add(f.c_str());
    ::GlobalFree(files);
    return doc->DropFiles(list, m_nCurCab, index) > 0;
  }
  return FALSE;
}

// ---- control notifications --------------------------------------------------------------------------------------

void CQvDBMainView::OnFilesNotify(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* lv = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  if ((lv->uNewState & LVIS_SELECTED) && lv->iItem >= 0 && lv->iItem < m_thumbs.GetCount()) {
    m_thumbs.SetListIndex(lv->iItem);
    m_thumbs.ClearSelectItem();
    m_thumbs.SetIsItemSelected(lv->iItem, 1);
  }
}

void CQvDBMainView::OnGridChangeCell(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  // The editor of the cell offers the field's input history.
  m_grid.ClearHistory();
  if (nm->col < 1 || nm->col > sitefields::fldPicture.GetSize()) return;
  if (CFieldHistoryItem* item = g_fieldHistory.GetItem(sitefields::fldPicture.GetAt(nm->col - 1).View(), 0)) {
    m_grid.SetHistoryCount((short)item->GetCount());
    for (int i = 0; i < item->GetCount(); i++) m_grid.SetHistoryList((short)i, item->GetText(i));
  }
}

void CQvDBMainView::OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  if (m_bGridWriting || nm->row < 1) return;
  // The grid shows the text given back.
  EndCellEdit(nm->row, nm->col, nm->text);
}

CWnd* CQvDBMainView::OpenPicPropSheet() {
  struct Found {
    HWND main;
    CWnd* sheet;
  } found = {AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, nullptr};
  if (!found.main) return nullptr;
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Found*>(lp);
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (!w || !w->GetRuntimeClass() || strcmp(w->GetRuntimeClass()->m_lpszClassName, "CPshPicProp") != 0)
          return TRUE;
        // Over the main window: owned by it (or by one of its panes).
        for (HWND o = ::GetWindow(h, GW_OWNER); o; o = ::GetParent(o))
          if (o == f->main) {
            f->sheet = w;
            return FALSE;
          }
        return TRUE;
      },
      (LPARAM)&found);
  return found.sheet;
}

void CQvDBMainView::OnThumbRequestImage(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
  *pResult = 0;
  if (!m_pCab || nm->index < 0 || nm->index >= m_thumbs.GetCount()) return;
  CPicture* pic = m_pCab->FindByIDPic((int)m_thumbs.GetItemData(nm->index));
  if (!pic) return;
  pic->Init(1);
  int card = MainOption.m_nCardView == 1 ? 128 : MainOption.m_nCardView == 2 ? 96 : 186;
  // Large thumbnails and full-size cards load the photo at 186 pixels; the
  // others take the stored thumbnail, else a 128-pixel load.
  BOOL large = m_nViewMode == PV_LARGE || (m_nViewMode == PV_CARD && card >= 186);
  if (large) m_thumbs.SetIsReqImage(nm->index, 0);
  if (GiveItemImage(nm->index, pic, large ? 186 : 0)) m_thumbs.SetIsReqImage(nm->index, 0);
  // The marks read the drawing links again: an open information sheet
  // shows them as they are now.
  SetItemMarks(nm->index, pic);
  if (CWnd* sheet = OpenPicPropSheet()) sheet->SendMessage(WM_COMMAND, 100);
  SetThumbnailLabel(nm->index, pic);
  m_thumbs.SetItemColor(nm->index, GetPicFlagColor(pic));
  pic->Exit();
}
