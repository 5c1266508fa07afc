// The photo box tree pane.
#include "LeftView.h"

#include <algorithm>

#include <StrExt.h>

#include "Db3XmlView.h"
#include "FileInfo.h"
#include "MainFrm.h"
#include "Settings.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CScopeTabView, CFormView)

BEGIN_MESSAGE_MAP(CScopeTabView, CFormView)
  ON_WM_SIZE()
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

void CScopeTabView::OnFilePrint() {
  if (CDb3XmlDoc* doc = GetDocument()) doc->OnFilePrint();
}

void CScopeTabView::OnFilePrintPreview() {
  if (CDb3XmlDoc* doc = GetDocument()) doc->OnFilePrintPreview();
}

CScopeTabView::CScopeTabView() : CFormView(IDD_LEFT_FORM) {}
CScopeTabView::~CScopeTabView() {}

void CScopeTabView::OnInitialUpdate() {
  // MFC may call this again for the same view when another document is opened, and the controls
  // can be attached just once.
  if (!m_tree.m_hWnd) {
    m_tab.SubclassDlgItem(IDC_FILTER_TAB, this);
    m_combo.SubclassDlgItem(IDC_LOCATION_COMBO, this);
    m_tree.SubclassDlgItem(IDC_BOX_TREE, this);
    m_tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    m_tree.SetIndent(20);
    CBitmap bmp;
    if (bmp.LoadBitmap(IDB_TREE_IMAGES)) {
      BITMAP bm = {};
      bmp.GetBitmap(&bm);
      // The strip is cut into images 20 pixels wide, with the bitmap's own height; white becomes
      // transparent through the mask.
      m_images.Create(20, bm.bmHeight, ILC_COLOR8 | ILC_MASK, 8, 1);
      m_images.Add(&bmp, RGB(255, 255, 255));
      m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    }
    m_combo.ShowWindow(SW_HIDE);
    if (CDb3XmlDoc* doc = GetDocument()) doc->m_nSokutenTab = Options().sokutenTab;
    SetFilterTabs(Options().sokutenTab);
  }
  CFormView::OnInitialUpdate();
}

void CScopeTabView::OnUpdate(CView*, LPARAM, CObject*) { Layout(); }

int CScopeTabView::TabCount() { return m_tab.m_hWnd ? m_tab.GetItemCount() : 0; }
// Ignored while the tabs are switched off; SetFilterTabs(TRUE) rebuilds the standard tabs from
// scratch anyway.
void CScopeTabView::InsertTab(int pos, LPCTSTR label) {
  if (m_tab.m_hWnd && m_bTabs) m_tab.InsertItem(pos, label);
}
void CScopeTabView::DeleteTab(int pos) {
  if (m_tab.m_hWnd) m_tab.DeleteItem(pos);
}

// Shows the filter tabs or puts them away. The position of a tab is used as the filter mode by
// OnFilterTabChanged, so 通常, 撮影箇所 and the representative photos must stay at 0, 1 and 2; the last
// is added when the model has a label for it.
void CScopeTabView::SetFilterTabs(BOOL on) {
  m_bTabs = on;
  if (!m_tab.m_hWnd) return;
  if (on) {
    m_tab.DeleteAllItems();
    m_tab.InsertItem(0, "通常");
    m_tab.InsertItem(1, "撮影箇所");
    if (!Model().representativeLabel.IsEmpty()) m_tab.InsertItem(2, Model().representativeLabel);
    m_tree.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    m_tab.ShowWindow(SW_SHOW);
  } else {
    m_tab.SetCurSel(0);
    // SetCurSel sends no TCN_SELCHANGE, so the filter has to be reset by hand, or a hidden tab
    // would go on filtering.
    ResetFilter();
    ApplyFilterMode();
    m_tree.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    m_tab.ShowWindow(SW_HIDE);
  }
  Layout();
}

// Changes the document's filter alone; the tree keeps its boxes until the delivery is loaded
// again.
void CScopeTabView::ResetFilter() {
  if (CDb3XmlDoc* doc = GetDocument()) doc->m_filter = CBoxFilter();
}

// Moves the tab mark without running OnFilterTabChanged, as a selection set by code sends no
// notification.
void CScopeTabView::SelectFilterTab(int tab) {
  if (m_tab.m_hWnd && tab < m_tab.GetItemCount()) m_tab.SetCurSel(tab);
}

void CScopeTabView::ApplyFilterMode() {
  CDb3XmlDoc* doc = GetDocument();
  int mode = doc ? doc->m_filter.mode : 0;
  if (m_combo.m_hWnd) m_combo.ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
  Layout();
}

// Places the tab, the location list and the tree in the client area. Callers may use it at any
// time, since it does nothing until the tree is attached.
void CScopeTabView::Layout() {
  if (!m_tree.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  CRect area = rc;
  if (m_bTabs && m_tab.m_hWnd) {
    m_tab.MoveWindow(&rc);
    // AdjustRect shrinks the area to the inside of the tab control, below its labels.
    m_tab.AdjustRect(FALSE, &area);
  }
  CDb3XmlDoc* doc = GetDocument();
  if (doc && doc->m_filter.mode == 1 && m_combo.m_hWnd) {
    CRect cr;
    m_combo.GetWindowRect(&cr);
    int h = cr.Height() > 0 ? cr.Height() : 22;
    m_combo.MoveWindow(area.left, area.top + 3, area.Width(), h);
    // Leaves 3 pixels above the list and 6 below it: with a height of 22 the tree starts 31 pixels
    // lower.
    area.top += 3 + h + 6;
  }
  m_tree.MoveWindow(&area);
  // The tab control covers the same area as a sibling window, so the tree has to be raised above
  // it, and the list after that.
  m_tree.BringWindowToTop();
  if (m_combo.IsWindowVisible()) m_combo.BringWindowToTop();
}

void CScopeTabView::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  // A scroll size equal to the client area keeps the form view from showing scroll bars.
  SetScrollSizes(MM_TEXT, CSize(cx, cy));
  Layout();
}

// Climbs from the node to its root and puts each name in front, so B below A gives "A\B". A null
// node gives an empty path. FindBoxPath reads the result back and must compare the same kind of
// name.
CString CScopeTabView::GetBoxPath(HTREEITEM node) const {
  CDb3XmlDoc* doc = GetDocument();
  CString path;
  for (HTREEITEM n = node; n; n = m_tree.GetParentItem(n)) {
    CString name = doc ? doc->BareName(n) : m_tree.GetItemText(n);
    path = path.IsEmpty() ? name : name + "\\" + path;
  }
  return path;
}

// Takes one name off the path per tree level and looks for it among the siblings there; the first
// match wins. An empty path, or a name missing at any level, gives null and not the part found so
// far.
HTREEITEM CScopeTabView::FindBoxPath(LPCTSTR path) const {
  CDb3XmlDoc* doc = GetDocument();
  CString rest = path ? path : "";
  HTREEITEM node = nullptr;
  for (HTREEITEM level = m_tree.GetRootItem(); !rest.IsEmpty();) {
    int sep = -1;
    // The names are code page 932: a separator is a single byte, never a trail byte.
    for (int i = 0; i < rest.GetLength(); ++i) {
      // The second byte of a character can equal a backslash: 表 is 0x95 0x5C. Skipping both bytes
      // keeps such a name whole.
      if (IsSjisLead((unsigned char)rest[i])) {
        ++i;
        continue;
      }
      if (rest[i] == '\\') {
        sep = i;
        break;
      }
    }
    CString name = sep < 0 ? rest : rest.Left(sep);
    rest = sep < 0 ? CString() : rest.Mid(sep + 1);
    HTREEITEM found = nullptr;
    for (HTREEITEM s = level; s; s = m_tree.GetNextSiblingItem(s))
      if ((doc ? doc->BareName(s) : m_tree.GetItemText(s)) == name) {
        found = s;
        break;
      }
    if (!found) return nullptr;
    node = found;
    level = m_tree.GetChildItem(found);
  }
  return node;
}

// Walks the boxes in the order of a fully expanded tree: direction 0 gives the next box, any other
// value the one before. With A holding B and C, D inside C, and E after A, the box after D is E
// and the box before E is D. Past either end the result is null.
HTREEITEM CScopeTabView::GetNeighbourBox(HTREEITEM node, int direction) const {
  if (!node) return nullptr;
  if (direction == 0) {
    if (HTREEITEM c = m_tree.GetChildItem(node)) return c;
    // Without children, the next box is the following sibling of the node or of its nearest
    // ancestor that has one.
    for (HTREEITEM n = node; n; n = m_tree.GetParentItem(n))
      if (HTREEITEM s = m_tree.GetNextSiblingItem(n)) return s;
    return nullptr;
  }
  HTREEITEM prev = m_tree.GetPrevSiblingItem(node);
  if (!prev) return m_tree.GetParentItem(node);
  // The box before is the last one inside the previous sibling, so this goes down to the last
  // child until there are no more.
  for (HTREEITEM c = m_tree.GetChildItem(prev); c; c = m_tree.GetChildItem(prev)) {
    prev = c;
    while (HTREEITEM s = m_tree.GetNextSiblingItem(prev)) prev = s;
  }
  return prev;
}

void CScopeTabView::SelectRoot() {
  if (HTREEITEM root = m_tree.GetRootItem()) SelectBox(root);
}

void CScopeTabView::SelectBox(HTREEITEM node) {
  if (!node) return;
  if (m_tree.GetSelectedItem() != node) m_tree.SelectItem(node);
  // The direct call refreshes the view even when the node was already selected, where the tree
  // sends no notification.
  OnSelChanged();
}

void CScopeTabView::OnSelChanged() {
  // Keeps a selection change caused by the work below from entering this method again.
  if (m_bSelecting) return;
  m_bSelecting = TRUE;
  CDb3XmlDoc* doc = GetDocument();
  HTREEITEM node = m_tree.GetSelectedItem();
  if (doc && node) {
    doc->UpdateBoxIcon(node);
    doc->m_hSelBox = node;
    if (CDb3XmlView* view = doc->GetThumbView()) {
      // The list and its index are cleared before the refresh, so nothing of the box shown before
      // carries over.
      view->m_boxList.clear();
      if (view->m_thumb.m_hWnd) view->m_thumb.SetListIndex(0);
      view->RefreshBox();
    }
  }
  m_bSelecting = FALSE;
}

void CScopeTabView::ReloadKeepingSelection(BOOL updateViews) {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc) return;
  // The selection is remembered as a path of names, because item handles do not outlast a rebuilt
  // tree.
  CString path = GetBoxPath(m_tree.GetSelectedItem());
  int range = MainFrame() ? MainFrame()->GetDisplayRange() : 0;
  doc->OpenDelivery(doc->m_strXmlPath, range, !Options().cabHide);
  if (updateViews) doc->UpdateAllViews(nullptr);
  m_tree.SetFocus();
  HTREEITEM node = FindBoxPath(path);
  // A changed filter may have removed the box; the root is then selected, and with an empty tree
  // SelectBox gets null and does nothing.
  SelectBox(node ? node : m_tree.GetRootItem());
}

void CScopeTabView::OnFilterTabChanged() {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc) return;
  int tab = m_tab.GetCurSel();
  // Choosing the current tab again is no change, which saves a reload.
  if (tab == doc->m_filter.mode) return;
  doc->m_filter.mode = tab;
  if (tab == 1) {
    m_combo.ResetContent();
    m_combo.AddString("(指定なし)");
    std::vector<CString> places;
    CStringArray& locs = Model().locations;
    // Photos without a location add no entry. The others are sorted without regard to case, after
    // the "no choice" entry.
    for (int i = 0; i < locs.GetSize(); ++i)
      if (!locs[i].IsEmpty()) places.push_back(locs[i]);
    std::stable_sort(places.begin(), places.end(),
                     [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    for (const CString& p : places) m_combo.AddString(p);
    m_combo.SetCurSel(0);
    doc->m_filter.item = "撮影箇所";
    // Set by hand to match the entry selected above, since SetCurSel sends no CBN_SELCHANGE to
    // OnLocationChanged.
    doc->m_filter.value = "(指定なし)";
  } else if (tab == 2) {
    doc->m_filter.item = "代表写真";
    doc->m_filter.value = "1";
  } else {
    doc->m_filter.item.Empty();
    doc->m_filter.value.Empty();
  }
  doc->m_nTreeDspMode = Options().treeDspMode;
  ApplyFilterMode();
  // Without an open delivery the new filter is just kept in the document.
  if (!doc->m_strXmlPath.IsEmpty()) ReloadKeepingSelection(TRUE);
}

void CScopeTabView::OnLocationChanged() {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc) return;
  int sel = m_combo.GetCurSel();
  if (sel < 0) return;
  m_combo.GetLBText(sel, doc->m_filter.value);
  // Passes FALSE, so the general view update is skipped; the thumbnail view is still refreshed
  // when the box is selected again.
  ReloadKeepingSelection(FALSE);
}

// Both changes are handled here and end with TRUE, so the base class does not see them; other
// notifications go on to it.
BOOL CScopeTabView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_BOX_TREE && hdr->code == (UINT)TVN_SELCHANGED) {
    OnSelChanged();
    return TRUE;
  }
  if (hdr && hdr->idFrom == IDC_FILTER_TAB && hdr->code == (UINT)TCN_SELCHANGE) {
    OnFilterTabChanged();
    return TRUE;
  }
  return CFormView::OnNotify(wParam, lParam, pResult);
}

BOOL CScopeTabView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // For a control's message the low word is its id and the high word the notification code, so
  // other events of the list pass to the base class.
  if (LOWORD(wParam) == IDC_LOCATION_COMBO && HIWORD(wParam) == CBN_SELCHANGE) {
    OnLocationChanged();
    return TRUE;
  }
  return CFormView::OnCommand(wParam, lParam);
}
