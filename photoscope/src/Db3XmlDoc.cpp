// The document: loading a delivery, the photo box tree and its counts, and
// the commands of the menus.
#include "Db3XmlDoc.h"

#include <afxdlgs.h>

#include <PathFunc.h>

#include <algorithm>
#include <functional>

#include "App.h"
#include "Db3XmlView.h"
#include "FileInfo.h"
#include "ImageDll.h"
#include "InfoDisp.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "PicProp.h"
#include "Settings.h"
#include "resource.h"

// ---- Photo file cache and box filter ----------------------------------------------------

const CPhotoFileCache::Entry* CPhotoFileCache::Get(LPCTSTR path, int photo, int key) {
  // A new non-zero key empties the cache, which also ends the life of the entries handed out
  // before. Key 0 means "whatever is cached now" and never clears.
  if (key != 0 && key != m_nKey) {
    m_entries.clear();
    m_nKey = key;
  }
  // A hit is decided by the photo number alone; path matters only when the photo isn't cached yet.
  for (const Entry& e : m_entries)
    if (e.photo == photo) return &e;
  if (!path || !*path) return nullptr;
  CFile f;
  // The file is opened only to prove that it can be read. A failure is not stored, so the next
  // call tries again.
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone)) return nullptr;
  f.Close();
  m_entries.push_back(Entry{path, photo});
  return &m_entries.back();
}

BOOL CBoxFilter::Passes(int photo) const {
  // Mode 0 or the choice "(指定なし)" lets every photo through, even one without a record.
  if (mode == 0 || value == "(指定なし)") return TRUE;
  CPhotoRecord* p = GetPhotoRecord(photo);
  if (!p) return FALSE;
  // An item that this delivery doesn't have reads as an empty string, so it matches only an empty
  // filter value.
  int pos = Model().photoItems.Find(item);
  CString v = pos < 0 ? CString() : p->GetValues().TextAt(pos);
  return v == value;
}

BOOL IsXmlFileName(LPCTSTR path) {
  // The comparison is case-sensitive, so just these two spellings are accepted.
  CString ext = GetFileExt(path);
  return ext == ".xml" || ext == ".XML";
}

// ---- The document ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDb3XmlDoc, CDocument)

BEGIN_MESSAGE_MAP(CDb3XmlDoc, CDocument)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateLoaded)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateLoaded)
  ON_UPDATE_COMMAND_UI(ID_TREE_RANGE, OnUpdateLoaded)
  ON_COMMAND_RANGE(ID_VIEW_GRID, ID_VIEW_GRID, OnDisplayMode)
  ON_COMMAND_RANGE(ID_VIEW_LARGE, ID_VIEW_SMALL, OnDisplayMode)
  ON_COMMAND_RANGE(ID_VIEW_CARD, ID_VIEW_CARD, OnDisplayMode)
  ON_COMMAND_RANGE(ID_VIEW_FILELIST, ID_VIEW_FILELIST, OnDisplayMode)
  ON_UPDATE_COMMAND_UI(ID_VIEW_LARGE, OnUpdateDisplayMode)
  ON_UPDATE_COMMAND_UI(ID_VIEW_MEDIUM, OnUpdateDisplayMode)
  ON_UPDATE_COMMAND_UI(ID_VIEW_SMALL, OnUpdateDisplayMode)
  ON_UPDATE_COMMAND_UI(ID_VIEW_CARD, OnUpdateDisplayMode)
  ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, OnUpdateDisplayMode)
  ON_UPDATE_COMMAND_UI(ID_VIEW_FILELIST, OnUpdateDisplayMode)
  ON_COMMAND(ID_PAGE_UP, OnPageUp)
  ON_COMMAND(ID_PAGE_DOWN, OnPageDown)
  ON_UPDATE_COMMAND_UI(ID_PAGE_UP, OnUpdatePageUp)
  ON_UPDATE_COMMAND_UI(ID_PAGE_DOWN, OnUpdatePageDown)
  ON_COMMAND(ID_PHOTO_INFO, OnPhotoInfo)
  ON_UPDATE_COMMAND_UI(ID_PHOTO_INFO, OnUpdatePhotoInfo)
  ON_COMMAND(ID_REF_DRAWING, OnRefDrawing)
  ON_UPDATE_COMMAND_UI(ID_REF_DRAWING, OnUpdateRefDrawing)
  ON_COMMAND(ID_INFO_DISP, OnInfoDisp)
  ON_UPDATE_COMMAND_UI(ID_INFO_DISP, OnUpdateInfoDisp)
  ON_COMMAND(ID_FILE_PROPERTY, OnFileProperty)
  ON_UPDATE_COMMAND_UI(ID_FILE_PROPERTY, OnUpdateFileProperty)
  ON_COMMAND_RANGE(ID_ROTATE_RIGHT, ID_ROTATE_LEFT, OnRotate)
  ON_COMMAND_RANGE(ID_ROTATE_180, ID_ROTATE_180, OnRotate)
  ON_COMMAND(ID_OPTIONS, OnOptions)
END_MESSAGE_MAP()

CDb3XmlDoc::CDb3XmlDoc() {
  // Seeing a photo can change the icon of its own box and of the boxes above it, so those are
  // updated and the rest of the tree is left alone. A photo that was not placed has no box and no
  // ancestors, and nothing happens.
  m_data.m_onSeen = [this](int photo) {
    CPhotoRecord* p = GetPhotoRecord(photo);
    if (!p) return;
    if (p->m_hBox) UpdateBoxIcon(p->m_hBox);
    for (HTREEITEM a : p->m_ancestors) UpdateBoxIcon(a);
  };
}

CDb3XmlDoc::~CDb3XmlDoc() {}

BOOL CDb3XmlDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CDb3XmlDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  // The view loads the delivery when it first updates; nothing is read here
  // that the loading would not read again.
  m_strXmlPath = lpszPathName ? lpszPathName : "";
  return TRUE;
}

// Finds the view by its type, so the order of the views doesn't matter. The result is null while
// no such view exists, and callers have to test for it. GetLeftView works the same way.
CDb3XmlView* CDb3XmlDoc::GetThumbView() {
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* v = dynamic_cast<CDb3XmlView*>(GetNextView(pos))) return v;
  return nullptr;
}

CScopeTabView* CDb3XmlDoc::GetLeftView() {
  POSITION pos = GetFirstViewPosition();
  while (pos)
    if (auto* v = dynamic_cast<CScopeTabView*>(GetNextView(pos))) return v;
  return nullptr;
}

CTreeCtrl* CDb3XmlDoc::GetTree() {
  // An override takes precedence over the left view's tree. Without one, the result is null until
  // the tree control has a window.
  if (m_pTreeOverride) return m_pTreeOverride;
  CScopeTabView* left = GetLeftView();
  return left && left->m_tree.m_hWnd ? &left->m_tree : nullptr;
}

void CDb3XmlDoc::ClearBoxMaps() {
  // m_own lists the photos placed directly in a box, m_below those in the boxes under it. Both are
  // keyed by tree item handles, so they must be emptied whenever the tree's items are deleted.
  m_own.clear();
  m_below.clear();
}

void CDb3XmlDoc::AddBoxPhoto(HTREEITEM node, int photo, int below) {
  CPhotoRecord* p = GetPhotoRecord(photo);
  if (!p) return;
  // Each box has one list per class, and list 0 holds its photos of every class. A photo of class
  // 2 grows the lists to three and goes into 0 and 2, leaving 1 as it was. A negative class counts
  // as 0.
  int c = p->GetClass();
  if (c < 0) c = 0;
  auto& lists = (below ? m_below : m_own)[node];
  // Grown only as far as the highest class met in this box, so readers must check a class against
  // the size before indexing.
  if ((int)lists.size() < c + 1) lists.resize(c + 1);
  lists[0].push_back(photo);
  if (c != 0) lists[c].push_back(photo);
}

CString CDb3XmlDoc::BareName(HTREEITEM node) const {
  // The name without the counts that UpdateBoxCaptions adds to the item's text; empty for an
  // unknown box.
  auto it = m_names.find(node);
  return it == m_names.end() ? CString() : it->second;
}

// Fills list with the box's own photos first and, when m_nTreeDspMode is set, those of the boxes
// below after them. The return value counts only the own photos that pass the filter: with two
// passing and five below, list holds seven and the result is 2.
int CDb3XmlDoc::CollectBoxPhotos(HTREEITEM node, std::vector<int>& list, int cls) const {
  list.clear();
  int own = 0;
  auto it = m_own.find(node);
  if (it != m_own.end() && cls >= 0 && cls < (int)it->second.size()) {
    for (int photo : it->second[cls])
      if (m_filter.Passes(photo)) {
        list.push_back(photo);
        ++own;
      }
  }
  if (m_nTreeDspMode) {
    auto b = m_below.find(node);
    if (b != m_below.end() && cls >= 0 && cls < (int)b->second.size())
      list.insert(list.end(), b->second[cls].begin(), b->second[cls].end());
  }
  return own;
}

int CDb3XmlDoc::CountSelectedBox() {
  // Both counts are reset first, so they are 0 when there is no tree or no selected box.
  m_nOwnCount = m_nTotalCount = 0;
  CTreeCtrl* tree = GetTree();
  if (!tree || !m_hSelBox || !tree->GetRootItem()) return 0;
  std::vector<int> tmp;
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM n) {
    m_nOwnCount += GetBoxPhotoCount(*tree, n);
    // Adds the returned number of own photos, not the size of the list. The walk visits every box
    // of the subtree, so photos listed from below would otherwise be counted several times.
    m_nTotalCount += CollectBoxPhotos(n, tmp, m_nCurClass);
    for (HTREEITEM c = tree->GetChildItem(n); c; c = tree->GetNextSiblingItem(c)) walk(c);
  };
  walk(m_hSelBox);
  return m_nOwnCount;
}

std::vector<CString> PhotoBoxPath(CPhotoRecord* p) {
  CViewerModel& m = Model();
  std::vector<CString> names;
  // The path starts with these three levels and stops at the first empty value, so it never has a
  // gap. A photo with 工種 filled, 種別 empty and 細別 filled gets a path of one name.
  const char* const levels[] = {"工種", "種別", "細別"};
  for (const char* l : levels) {
    int pos = m.photoItems.Find(l);
    CString v = pos < 0 ? CString() : p->GetValues().TextAt(pos);
    if (v.IsEmpty()) return names;
    names.push_back(v);
  }
  // The spare levels follow. The item may occur several times and may repeat within one
  // occurrence, so both are walked until the path has six names: the three above and at most three
  // from here.
  for (int i = 0; i < m.photoItems.GetSize() && names.size() < 6; ++i) {
    if (m.photoItems.TextAt(i) != "工種区分予備") continue;
    int reps = m.photoItems.Count(i);
    for (int k = 0; k < reps && names.size() < 6; ++k) {
      CString v = p->GetValues().TextAt(i, k);
      if (v.IsEmpty()) return names;
      names.push_back(v);
    }
  }
  return names;
}

// ---- Box tree ------------------------------------------------------------------------------

namespace {

// The boxes made while the tree is built, by parent and name, so that the
// tree's items are not read back for every photo.
using ChildIndex = std::map<std::pair<HTREEITEM, std::string>, HTREEITEM>;

HTREEITEM FindOrAddChild(CTreeCtrl& tree, ChildIndex& made, HTREEITEM parent, const CString& name) {
  // The parent is part of the key, so the same name under two parents makes two boxes. New boxes
  // go last, which keeps the order in which the photos first mention them.
  auto key = std::make_pair(parent, std::string((LPCTSTR)name));
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  HTREEITEM n = tree.InsertItem(name, kBoxImage, kBoxImageSelected, parent, TVI_LAST);
  tree.SetItemData(n, 0);
  made.emplace(key, n);
  return n;
}

BOOL FileExists(LPCTSTR path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Returns the number of photos placed in the tree. With keep the existing items and photo lists
// stay, and only captions, icons and expansion are done again; without it everything is built anew
// from the records.
int CDb3XmlDoc::BuildBoxTree(CTreeCtrl& tree, int range, BOOL keep) {
  CWaitCursor wait;
  CViewerModel& m = Model();
  int placed = 0;
  if (!keep) {
    // Deleting the items makes their handles invalid, so the maps keyed by them are cleared
    // together with the tree.
    tree.DeleteAllItems();
    m_names.clear();
    ClearBoxMaps();
    HTREEITEM root = tree.InsertItem(m_data.m_strTitle, kBoxImage, kBoxImageSelected, TVI_ROOT, TVI_LAST);
    tree.SetItemData(root, 0);
    ChildIndex made;
    std::map<HTREEITEM, int> own;
    for (size_t i = 0; i < m.photos.size(); ++i) {
      CPhotoRecord* p = m.photos[i].get();
      // Handles left from an earlier tree are dropped before the range test, so a photo skipped
      // there is known by its null m_hBox.
      p->m_hBox = nullptr;
      p->m_ancestors.clear();
      // Range 1 shows only photos whose picture file exists.
      if (range == 1 && !FileExists(m_data.GetPhotoPath((int)i, IDS_PHOTO_FILE))) continue;
      // A delivery without the items 工種, 種別 or 細別 places its photos at
      // the construction: stopping the build there would leave a readable
      // delivery with no photo to look at.
      std::vector<CString> path = PhotoBoxPath(p);
      HTREEITEM node = root;
      // The boxes along the path without the root; the last one is the photo's own box.
      std::vector<HTREEITEM> prefixes;
      for (const CString& name : path) {
        node = FindOrAddChild(tree, made, node, name);
        prefixes.push_back(node);
      }
      ++own[node];
      p->m_hBox = node;
      AddBoxPhoto(node, (int)i, 0);
      // A photo at the root has no boxes above it. For a path A, B, C the photo is an own photo of
      // C and a photo below for the root, A and B.
      if (node != root) {
        p->m_ancestors.push_back(root);
        AddBoxPhoto(root, (int)i, 1);
        // Stops one short of the end, because the last box already holds the photo as its own.
        for (size_t k = 0; k + 1 < prefixes.size(); ++k) {
          p->m_ancestors.push_back(prefixes[k]);
          AddBoxPhoto(prefixes[k], (int)i, 1);
        }
      }
      ++placed;
    }
    for (const auto& o : own) AddBoxPhotoCount(tree, o.first, o.second);
  } else {
    // In a kept tree, the placed photos are those that still have a box.
    for (auto& p : m.photos)
      if (p->m_hBox) ++placed;
  }
  // Bare names, root first, depth first.
  std::function<void(HTREEITEM)> names = [&](HTREEITEM n) {
    m_names[n] = tree.GetItemText(n);
    for (HTREEITEM c = tree.GetChildItem(n); c; c = tree.GetNextSiblingItem(c)) names(c);
  };
  // The names must be taken before UpdateBoxCaptions adds counts to the texts. Items of a kept
  // tree already carry counts, so there the names stored earlier stay in use.
  if (!keep)
    if (HTREEITEM root = tree.GetRootItem()) names(root);
  UpdateBoxCaptions(tree);
  PruneBoxTree(tree);
  if (Options().cabHide) {
    // Deepest boxes first within each level.
    std::function<void(HTREEITEM)> icons = [&](HTREEITEM n) {
      for (HTREEITEM c = tree.GetChildItem(n); c; c = tree.GetNextSiblingItem(c)) icons(c);
      UpdateBoxIcon(tree, n);
    };
    if (HTREEITEM root = tree.GetRootItem()) icons(root);
  }
  std::function<void(HTREEITEM)> expand = [&](HTREEITEM n) {
    tree.Expand(n, TVE_EXPAND);
    for (HTREEITEM c = tree.GetChildItem(n); c; c = tree.GetNextSiblingItem(c)) expand(c);
  };
  if (HTREEITEM root = tree.GetRootItem()) {
    // Mode 1 opens only the first level; otherwise every box is opened.
    if (Options().treeOpen == 1)
      tree.Expand(root, TVE_EXPAND);
    else
      expand(root);
  }
  return placed;
}

void CDb3XmlDoc::UpdateBoxCaptions() {
  if (CTreeCtrl* tree = GetTree()) UpdateBoxCaptions(*tree);
}

void CDb3XmlDoc::UpdateBoxCaptions(CTreeCtrl& tree) {
  CWaitCursor wait;
  std::vector<int> tmp;
  int cabCount = Options().cabCount;
  BOOL hide = Options().cabHide;
  // Own photos of the current class that pass the filter, and the sum over
  // the subtree.
  std::function<int(HTREEITEM)> caption = [&](HTREEITEM n) -> int {
    int own = 0;
    auto it = m_own.find(n);
    // A box without photos of the current class may have too few lists, so the size is checked
    // first.
    if (it != m_own.end() && m_nCurClass < (int)it->second.size())
      for (int photo : it->second[m_nCurClass])
        if (m_filter.Passes(photo)) ++own;
    int below = own;
    // The children are captioned first, because the sum for this box needs their results.
    for (HTREEITEM c = tree.GetChildItem(n); c; c = tree.GetNextSiblingItem(c)) below += caption(c);
    if (hide) AddBoxPhotoCount(tree, n, own);
    // Starts from the stored name rather than the item's text, or each refresh would add another
    // count.
    CString name = BareName(n), text;
    // Square brackets hold the sum over the subtree and round ones the own photos. With two own
    // photos and children summing to three and one, the caption ends in "(2)" for 0, "[6]" for 1
    // and "[6](2)" for other values; -1 shows the name alone.
    switch (cabCount) {
      case -1: text = name; break;
      case 0: text.Format("%s (%d)", (LPCTSTR)name, own); break;
      case 1: text.Format("%s [%d]", (LPCTSTR)name, below); break;
      default: text.Format("%s [%d](%d)", (LPCTSTR)name, below, own); break;
    }
    tree.SetItemText(n, text);
    return below;
  };
  if (HTREEITEM root = tree.GetRootItem()) caption(root);
}

void CDb3XmlDoc::UpdateBoxIcon(HTREEITEM node) {
  if (CTreeCtrl* tree = GetTree()) UpdateBoxIcon(*tree, node);
}

void CDb3XmlDoc::UpdateBoxIcon(CTreeCtrl& tree, HTREEITEM node) {
  if (!node) return;
  int seen = 0, total = 0;
  // Uses list 0, so the icon reflects all own photos whatever class or filter is chosen.
  auto it = m_own.find(node);
  if (it != m_own.end() && !it->second.empty()) {
    total = (int)it->second[0].size();
    for (int photo : it->second[0])
      if (CPhotoRecord* p = GetPhotoRecord(photo))
        if (p->m_nSeen) ++seen;
  }
  // The all-seen image is final here: once a box has it, later calls leave the icon alone and
  // don't propagate again.
  if (GetBoxImage(tree, node) != kBoxImageAllSeen) {
    // The test for 0 matters for a box without own photos, where seen and total are both 0 and
    // would otherwise look complete.
    if (seen == 0 || seen != total) {
      tree.SetItemImage(node, kBoxImage, kBoxImageSelected);
    } else if (ChildrenSeen(tree, node)) {
      tree.SetItemImage(node, kBoxImageAllSeen, kBoxImageAllSeen);
      PropagateSeenIcon(tree, node);
    } else {
      tree.SetItemImage(node, kBoxImageOwnSeen, kBoxImageOwnSeen);
    }
  }
  SetBoxSeenCount(tree, node, seen);
}

void CDb3XmlDoc::EmptyAll() {
  Model().Clear();
  if (CTreeCtrl* tree = GetTree()) tree->DeleteAllItems();
  ClearBoxMaps();
  m_names.clear();
  // The selected box was an item of the deleted tree, so its handle must not be kept.
  m_hSelBox = nullptr;
}

// Loads a delivery and builds its tree, or with keep works on the records already loaded. Returns
// TRUE only when at least one photo was placed, so a readable delivery can still give FALSE, for
// example with range 1 when no picture file exists.
BOOL CDb3XmlDoc::OpenDelivery(LPCTSTR path, int range, BOOL keep) {
  CWaitCursor wait;
  CViewerModel& m = Model();
  CDb3XmlView* view = GetThumbView();
  // The list holds indexes into the model's photos, so it is emptied before those can be replaced.
  if (view) view->m_boxList.clear();
  if (keep) {
    for (auto& p : m.photos) p->m_ancestors.clear();
    m_nCurClass = 0;
    if (view && view->m_tab.m_hWnd) view->m_tab.SetCurSel(0);
  } else {
    m.classValues.RemoveAll();
    m_nCurClass = 0;
    // Set before ReadDeliverySet, so that the choice is in place when the data is read.
    m.classesFromData = Options().kunbunMode == 1;
    m_printSettings = CPrintSettings();
    // Leaves at once, without touching the tree; OnFileOpen then clears everything through
    // EmptyAll.
    if (ReadDeliverySet(m_data, path, GetLeftView()) < 1) return FALSE;
  }
  CTreeCtrl* tree = GetTree();
  int placed = 0;
  if (tree) {
    // With cabHide on, the tree is rebuilt even when the caller asked to keep it.
    placed = BuildBoxTree(*tree, range, keep && !Options().cabHide);
    m_hSelBox = tree->GetRootItem();
  }
  if (CScopeFrame* f = MainFrame()) {
    f->SetPlacedCount(placed);
    f->SetListedCount(placed, placed, 0);
  }
  // A photo index may now stand for another picture, so the view's cached ones are dropped.
  if ((view = GetThumbView())) view->m_cache.Clear();
  SetTitle(m_data.m_strTitle);
  return placed > 0;
}

// ---- Commands ------------------------------------------------------------------------------

void CDb3XmlDoc::OnFileOpen() {
  CDb3XmlView* view = GetThumbView();
  CScopeTabView* left = GetLeftView();
  CString proposed = m_strXmlPath;
  path::RemovePathDelimiter(proposed);
  // The stored path may be just a folder; the dialog is then offered Photo.xml inside it.
  if (!proposed.IsEmpty() && !IsXmlFileName(proposed)) proposed += "\\Photo.xml";
  CFileDialog dlg(TRUE, nullptr, proposed, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_OVERWRITEPROMPT,
                  "XML Files (*.xml)|*.xml||", AfxGetMainWnd());
  if (dlg.DoModal() != IDOK) return;
  if (view && !Model().photos.empty() && view->m_grid.m_hWnd) {
    // Column widths are saved while the old delivery is still in the grid, since the columns are
    // set up again after loading. Column 0 is not stored.
    for (int k = 1; k <= 35 && k < view->m_grid.GetCols(); ++k) Options().listWidth[k] = (int)view->m_grid.GetColWidth(k);
  }
  POSITION pos = dlg.GetStartPosition();
  // Several files can be picked, but only the first is opened.
  CString chosen = pos ? dlg.GetNextPathName(pos) : dlg.GetPathName();
  m_strXmlPath = chosen;
  char folder[MAX_PATH * 2] = {0};
  // The length test keeps spltpath within the buffer; for a longer path folder stays empty.
  if (chosen.GetLength() < (int)sizeof folder) spltpath(folder, chosen);
  Options().loadPath = folder;
  Options().loadPathStored = folder;
  ViewerApp()->m_strCurDir = folder;
  // A name typed into the dialog can get past its filter, so the extension is checked again.
  if (!IsXmlFileName(chosen)) {
    ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, "サポートされていないファイル形式です。",
                 "NorvixPHOTO XMLビューア", MB_ICONWARNING);
    return;
  }
  // What belongs to the former delivery, including the filter, is reset before loading, because
  // the captions made during the load count photos through the filter.
  Model().locations.RemoveAll();
  Model().representativeLabel.Empty();
  if (left) {
    left->ResetFilter();
    left->SelectFilterTab(0);
  }
  int range = MainFrame() ? MainFrame()->GetDisplayRange() : 0;
  BOOL ok = OpenDelivery(chosen, range, FALSE);
  if (left) left->ApplyFilterMode();
  if (ok) {
    UpdateAllViews(nullptr, 100);
  } else {
    // The model is emptied before the views are updated, so that they redraw without the old
    // photos.
    EmptyAll();
    if (view) view->m_boxList.clear();
    UpdateAllViews(nullptr, 0);
    SetTitle("");
    return;
  }
  if ((view = GetThumbView())) {
    view->LayoutControls();
    view->m_bInitialised = TRUE;
    view->SetupGridColumns();
    view->ApplyCardLayout();
  }
  // The root is selected last, when the view's controls, grid columns and card layout are ready
  // for its photos.
  if ((left = GetLeftView())) left->SelectRoot();
}

void CDb3XmlDoc::OnFilePrint() {
  if (CDb3XmlView* view = GetThumbView()) {
    // Set first, because SendMessage runs the print command to its end before returning. The view
    // must handle the command itself: a view passes unhandled commands on to its document, which
    // would lead back here.
    view->m_bShowPrintDialog = TRUE;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  }
}

void CDb3XmlDoc::OnFilePrintPreview() {
  if (CDb3XmlView* view = GetThumbView()) view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
}

void CDb3XmlDoc::OnUpdateLoaded(CCmdUI* pCmdUI) { pCmdUI->Enable(!Model().photos.empty()); }

void CDb3XmlDoc::OnDisplayMode(UINT nID) {
  // The modes are 0 large, 1 medium, 2 small, 3 card and 4 grid; the remaining command, the file
  // list, gives 5. OnUpdateDisplayMode repeats this mapping and must be changed with it, or the
  // wrong menu item is checked.
  int mode = nID == ID_VIEW_LARGE ? 0 : nID == ID_VIEW_MEDIUM ? 1 : nID == ID_VIEW_SMALL ? 2
           : nID == ID_VIEW_CARD ? 3 : nID == ID_VIEW_GRID ? 4 : 5;
  if (CDb3XmlView* view = GetThumbView()) view->SetDisplayMode(mode);
}

void CDb3XmlDoc::OnUpdateDisplayMode(CCmdUI* pCmdUI) {
  CDb3XmlView* view = GetThumbView();
  UINT id = pCmdUI->m_nID;
  int mode = id == ID_VIEW_LARGE ? 0 : id == ID_VIEW_MEDIUM ? 1 : id == ID_VIEW_SMALL ? 2
           : id == ID_VIEW_CARD ? 3 : id == ID_VIEW_GRID ? 4 : 5;
  pCmdUI->Enable(!Model().photos.empty());
  pCmdUI->SetCheck(view && view->GetDisplayMode() == mode);
}

void CDb3XmlDoc::OnPageUp() {
  if (CDb3XmlView* view = GetThumbView()) view->m_thumb.EmulateKey(VK_PRIOR);
}

void CDb3XmlDoc::OnPageDown() {
  if (CDb3XmlView* view = GetThumbView()) view->m_thumb.EmulateKey(VK_NEXT);
}

void CDb3XmlDoc::OnUpdatePageUp(CCmdUI* pCmdUI) {
  CDb3XmlView* view = GetThumbView();
  // Paging applies to the thumbnail modes 0 to 3, and there is nothing above once the first item
  // is at the top.
  pCmdUI->Enable(view && view->m_thumb.m_hWnd && view->GetDisplayMode() < 4 && view->m_thumb.GetTopIndex() != 0);
}

void CDb3XmlDoc::OnUpdatePageDown(CCmdUI* pCmdUI) {
  CDb3XmlView* view = GetThumbView();
  // Enabled while items remain past the visible page. With the top at 12 and 3 rows of 4, the page
  // ends before item 24, so a list of 24 disables the command and one of 25 enables it.
  BOOL on = view && view->m_thumb.m_hWnd && view->GetDisplayMode() < 4 &&
            view->m_thumb.GetTopIndex() + view->m_thumb.GetVisibleRows() * view->m_thumb.GetVisibleCols() <
                view->m_thumb.GetListCount();
  pCmdUI->Enable(on);
}

void CDb3XmlDoc::OnPhotoInfo() {
  CDb3XmlView* view = GetThumbView();
  if (view && view->m_thumb.GetListIndex() >= 0) view->ShowPhotoInfo(view->m_thumb.GetListIndex());
}

void CDb3XmlDoc::OnUpdatePhotoInfo(CCmdUI* pCmdUI) {
  CDb3XmlView* view = GetThumbView();
  pCmdUI->Enable(view && view->m_thumb.m_hWnd && view->m_thumb.GetListCount() > 0 && view->m_thumb.GetListIndex() >= 0);
}

void CDb3XmlDoc::OnRefDrawing() {
  CDb3XmlView* view = GetThumbView();
  if (!view || view->m_boxList.empty()) return;
  int item = view->m_thumb.GetListIndex();
  // The thumbnail's index is a position in m_boxList, which in turn gives the photo number, so it
  // is checked against that list.
  if (item < 0 || item >= (int)view->m_boxList.size()) return;
  int photo = view->m_boxList[item];
  CPhotoRecord* rec = GetPhotoRecord(photo);
  if (!rec) return;
  CDlgDraSelect dlg(rec, AfxGetMainWnd());
  if (dlg.DoModal() != IDOK) return;
  for (int d : dlg.m_result) {
    CString title;
    // Each chosen drawing gets its own window; one for which GetDrawing returns nothing is
    // skipped.
    if (!m_data.GetDrawing(photo, d, title).IsEmpty()) ShowDrawingWnd(this, &m_data, photo, d);
  }
}

void CDb3XmlDoc::OnUpdateRefDrawing(CCmdUI* pCmdUI) {
  CDb3XmlView* view = GetThumbView();
  pCmdUI->Enable(view && view->CanShowDrawing(0));
}

void CDb3XmlDoc::OnInfoDisp() {
  CInfoDispDlg dlg(GetThumbView());
  dlg.DoModal();
}

void CDb3XmlDoc::OnUpdateInfoDisp(CCmdUI* pCmdUI) { pCmdUI->Enable(Model().construction.GetValues().GetSize() > 0); }

void CDb3XmlDoc::OnFileProperty() {
  CDb3XmlView* view = GetThumbView();
  if (!view) return;
  int item = view->m_thumb.GetListIndex();
  if (item < 0 || item >= (int)view->m_boxList.size()) return;
  CString path = m_data.GetPhotoPath(view->m_boxList[item], IDS_PHOTO_FILE);
  CImageDll dll;
  // An empty path and a picture that can't be loaded end in the same message.
  void* dib = path.IsEmpty() ? nullptr : dll.LoadPicture(path);
  if (!dib) {
    AfxMessageBox("ファイル読み込みに失敗しました。", MB_ICONERROR);
    return;
  }
  CFilePropDlg dlg(AfxGetMainWnd(), path, dib);
  dlg.DoModal();
  // The picture is owned here. The dialog uses it while DoModal runs, so it can be released only
  // afterwards.
  GlobalUnlock(dib);
  GlobalFree(dib);
}

void CDb3XmlDoc::OnUpdateFileProperty(CCmdUI* pCmdUI) {
  CDb3XmlView* view = GetThumbView();
  pCmdUI->Enable(view && view->m_thumb.m_hWnd && view->m_thumb.GetListIndex() >= 0);
}

void CDb3XmlDoc::Rotate(int quarterTurns) {
  CDb3XmlView* view = GetThumbView();
  if (!view || !view->m_thumb.m_hWnd) return;
  int n = view->m_thumb.GetListCount();
  // Bounded by both the control's count and the box list, since the index is used in both.
  for (int i = 0; i < n && i < (int)view->m_boxList.size(); ++i) {
    if (!view->m_thumb.GetIsItemSelected(i)) continue;
    CPhotoRecord* p = GetPhotoRecord(view->m_boxList[i]);
    if (!p) continue;
    // Rotation is kept in the record as 0 to 3 quarter turns, and the picture file is not changed.
    // A turn to the right from 3 gives 4 % 4 = 0.
    p->m_nRotation = (p->m_nRotation + quarterTurns) % 4;
    view->m_thumb.SetIsReqImage(i, 1);
    view->m_thumb.SetIsItemSelected(i, 1);
    // The photo bar shows the current photo, so it is refreshed only when that one was turned.
    if (MainFrame() && MainFrame()->IsPhotoBarVisible() && view->m_thumb.GetListIndex() == i)
      MainFrame()->ShowPhotoInBar(view->m_boxList[i]);
  }
  view->m_thumb.Invalidate();
}

// A left turn is passed as 3 rather than -1, because the % of a negative number can be negative in
// C++ and would leave the range 0 to 3.
void CDb3XmlDoc::OnRotate(UINT nID) { Rotate(nID == ID_ROTATE_LEFT ? 3 : nID == ID_ROTATE_RIGHT ? 1 : 2); }

void CDb3XmlDoc::OnOptions() {
  CViewerOptions& o = Options();
  // o refers to the live options and shows the new values after the dialog, so the old ones are
  // copied for comparison.
  int kunbun = o.kunbunMode, hide = o.cabHide;
  CDlgOptions dlg(AfxGetMainWnd());
  if (dlg.DoModal() != IDOK) return;
  CScopeTabView* left = GetLeftView();
  CDb3XmlView* view = GetThumbView();
  if (o.sokutenTab != m_nSokutenTab) {
    m_nSokutenTab = o.sokutenTab;
    if (left) left->SetFilterTabs(o.sokutenTab);
  }
  if (view) view->m_thumb.SetCardDraMode(o.cardDraMode);
  int range = MainFrame() ? MainFrame()->GetDisplayRange() : 0;
  // These two options affect how the data is read and how the tree is built, so the delivery is
  // loaded again. The new tree display mode is taken over first, since it decides which photos a
  // box lists.
  if (o.kunbunMode != kunbun || o.cabHide != hide) {
    if (o.treeDspMode != m_nTreeDspMode) m_nTreeDspMode = o.treeDspMode;
    OpenDelivery(m_strXmlPath, range, FALSE);
    UpdateAllViews(nullptr, 100);
    if ((left = GetLeftView())) left->SelectRoot();
  } else if (o.treeDspMode == m_nTreeDspMode) {
    // Nothing that shapes the tree has changed, so refreshing the current box and the captions is
    // enough.
    if (view) view->RefreshBox();
    UpdateBoxCaptions();
  } else {
    m_nTreeDspMode = o.treeDspMode;
    OpenDelivery(m_strXmlPath, range, FALSE);
    if ((left = GetLeftView())) left->SelectRoot();
  }
}
