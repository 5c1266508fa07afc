// The thumbnail view: filling its controls for the selected box and class,
// loading the pictures that are seen, and its actions.
#include "Db3XmlView.h"

#include <afxole.h>

#include <DiskInfo.h>
#include <PathFunc.h>
#include <shellapi.h>
#include <widgets/CoreUtil.h>
#include <win/pathmap.h>

#include <algorithm>
#include <cmath>

#include "App.h"
#include "FileInfo.h"
#include "ImageDll.h"
#include "imgfile.h"
#include "InfoDisp.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "PicProp.h"
#include "ViewerPrint.h"
#include "Settings.h"
#include "resource.h"

// Shows the photos of the selected tree box and class as thumbnails, cards, a grid or a file list,
// and handles opening, dragging out, requesting media, jumping and printing. Data flows from the
// document's box through CollectBoxList into m_boxList, then through Fill into the control of the
// current mode. Item i of the thumbnails, row i + 1 of the grid and line i of the file list stand
// for m_boxList[i]. The thumbnail control is refilled in the other modes too, because its current
// item is the selection the commands use. OnInitialUpdate must attach the controls before the rest
// can work.
IMPLEMENT_DYNCREATE(CDb3XmlView, CFormView)

BEGIN_MESSAGE_MAP(CDb3XmlView, CFormView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_MOUSEWHEEL()
  ON_COMMAND(ID_JUMP_TO_BOX, OnJumpToBox)
  ON_UPDATE_COMMAND_UI(ID_JUMP_TO_BOX, OnUpdateJumpToBox)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// A picture object of a DIB for the thumbnail control (one reference, the caller's).
IPictureDisp* PictureOf(CDib& dib) {
  CBitmap* bmp = GraphUtil::ConvBitmap(dib);
  if (!bmp) return nullptr;
  // The handle is detached first because the CBitmap destructor would otherwise delete the GDI
  // bitmap that the picture object is to be made from.
  HBITMAP h = (HBITMAP)bmp->Detach();
  delete bmp;
  return h ? CreateThumbPicture(h) : nullptr;
}

// A value with the top bit set names a system colour by its low byte: 0x80000005 gives
// GetSysColor(5), while 0x000000FF is returned unchanged as red.
COLORREF ResolveColor(COLORREF c) { return (c & 0x80000000) ? ::GetSysColor((int)(c & 0xFF)) : c; }

}  // namespace

CDb3XmlView::CDb3XmlView() : CFormView(IDD_DB3XML_FORM) {}
CDb3XmlView::~CDb3XmlView() {}

// ---- Start-up ------------------------------------------------------------------------------

void CDb3XmlView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  // The framework can call this again for a further document. The controls are then already
  // subclassed, and subclassing them twice would fail.
  if (m_thumb.m_hWnd) return;
  CDb3XmlDoc* doc = GetDocument();
  m_tab.SubclassDlgItem(IDC_CLASS_TAB, this);
  m_thumb.SubclassDlgItem(IDC_THUMBNAIL, this);
  m_grid.SubclassDlgItem(IDC_PHOTO_GRID, this);
  m_list.SubclassDlgItem(IDC_FILE_LIST, this);
  // All controls stay hidden until they have been placed and filled; the tab is shown after
  // LayoutControls, and SetDisplayMode shows the one control of its mode.
  for (CWnd* w : {(CWnd*)&m_tab, (CWnd*)&m_thumb, (CWnd*)&m_grid, (CWnd*)&m_list}) w->ShowWindow(SW_HIDE);
  m_thumb.SetSelectMode(1);
  m_thumb.SetViewMode(0);
  m_thumb.SetUnderCabDispMode(0);
  m_thumb.SetCardDraMode(Options().cardDraMode);

  // The delivery named on the command line, else the one the viewer was
  // started from.
  if (doc) {
    CString path = doc->m_strXmlPath;
    if (path.IsEmpty()) {
      CString folder = DeliveryPhotoFolder(true);
      // The name is joined without a separator, so the folder has to end with one.
      if (!folder.IsEmpty()) path = folder + "Photo.xml";
    }
    if (!path.IsEmpty()) {
      doc->m_strXmlPath = path;
      int range = MainFrame() ? MainFrame()->GetDisplayRange() : 0;
      // UpdateAllViews leaves out the view passed as sender, so this view does not get hint 100
      // itself. That is why the class tabs are inserted and laid out directly further down.
      if (doc->OpenDelivery(path, range, FALSE)) doc->UpdateAllViews(this, 100);
    }
    if (CScopeTabView* left = doc->GetLeftView()) left->SelectRoot();
  }

  InsertClassTabs();
  LayoutControls();
  m_tab.ShowWindow(SW_SHOW);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The shell's small icons of file types; the list only borrows them.
  SHFILEINFO shell;
  // The name x.jpg needs no real file: with SHGFI_USEFILEATTRIBUTES the shell goes by the
  // extension alone. The handle is that of the system image list, into which the indices from
  // FileIconIndex point.
  if (HIMAGELIST icons = (HIMAGELIST)::SHGetFileInfo("x.jpg", FILE_ATTRIBUTE_NORMAL, &shell, sizeof shell,
                                                     SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    m_list.SetImageList(CImageList::FromHandle(icons), LVSIL_SMALL);
  CStringArray names, values;
  GetImageFileInfo(nullptr, names, values);
  for (int i = 0; i < names.GetSize(); ++i) {
    // Widths are stored for the first ten columns only. A negative one counts as not stored and
    // gives 100, as does a column past the tenth.
    int w = i < 10 ? Options().fileWidth[i] : -1;
    if (w < 0) w = 100;
    m_list.InsertColumn(i, names[i], LVCFMT_LEFT, w);
  }
  // The order matters: FillThumbnails selects icon 0 for a photo with drawings and icon 1 for one
  // without.
  const UINT icons[4] = {IDI_HAS_DRAWING, IDI_NO_DRAWING, IDI_ICON412, IDI_ICON413};
  for (int i = 0; i < 4; ++i)
    if (HICON h = AfxGetApp()->LoadIcon(icons[i])) {
      IPictureDisp* pic = CreateThumbIconPicture(h);
      m_thumb.SetListIcon(i, pic);
      pic->Release();
    }
  // The columns must exist before LoadViewMode, because a saved mode 4 leads straight to FillGrid,
  // which reads m_gridItems and the column count.
  SetupGridColumns();
  m_bInitialised = TRUE;
  LoadViewMode(TRUE);
}

void CDb3XmlView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // The base class's OnInitialUpdate already calls OnUpdate, before the controls are subclassed;
  // without this test the thumbnail control would be used with no window.
  if (!m_thumb.m_hWnd) return;
  m_thumb.RemoveAll();
  // Hint 100 is sent after a delivery was loaded, when the class list may differ. Other hints only
  // empty the thumbnails.
  if (lHint == 100) {
    InsertClassTabs();
    LayoutControls();
  }
}

void CDb3XmlView::InsertClassTabs() {
  if (!m_tab.m_hWnd) return;
  m_tab.DeleteAllItems();
  const auto& classes = Model().classes;
  // The tab index equals the class index. RefreshBox and OnClassTabChanged rely on this when they
  // pass a tab number on as the class.
  for (size_t i = 0; i < classes.size(); ++i) m_tab.InsertItem((int)i, classes[i].label);
  // SetCurSel sends no TCN_SELCHANGE, so OnClassTabChanged does not run from here.
  m_tab.SetCurSel(0);
}

void CDb3XmlView::LayoutControls() {
  if (!m_tab.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  m_tab.MoveWindow(&rc);
  CRect area = rc;
  m_tab.AdjustRect(FALSE, &area);
  // The three controls share the page area of the tab because one of them is visible at a time.
  // They are siblings of the tab, which covers the whole client area, so they must be raised above
  // it to be seen.
  for (CWnd* w : {(CWnd*)&m_thumb, (CWnd*)&m_grid, (CWnd*)&m_list}) {
    w->MoveWindow(&area);
    w->BringWindowToTop();
  }
}

void CDb3XmlView::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  // A minimised window reports no usable size, so the layout is left as it was.
  if (nType == SIZE_MINIMIZED) return;
  // Scroll sizes equal to the client area keep the form from showing scroll bars of its own; the
  // controls inside do the scrolling.
  SetScrollSizes(MM_TEXT, CSize(cx, cy));
  LayoutControls();
}

// Reporting the background as erased avoids flicker, as the tab control covers the client area.
BOOL CDb3XmlView::OnEraseBkgnd(CDC*) { return TRUE; }

void CDb3XmlView::LoadViewMode(BOOL load) {
  CString section;
  section.LoadString(IDS_ENV_SECTION);
  if (load) {
    int mode = (int)AfxGetApp()->GetProfileInt(section, "ViewMode", 0);
    if (mode < 0 || mode > 5) mode = 0;
    // SetDisplayMode returns at once when the mode is unchanged. With -1 as the current mode, any
    // saved mode from 0 to 5 is really applied.
    m_nMode = -1;
    SetDisplayMode(mode);
  } else {
    // If no mode was ever set, m_nMode can still be negative; 0 is stored then.
    AfxGetApp()->WriteProfileInt(section, "ViewMode", std::max(0, m_nMode));
  }
}

void CDb3XmlView::OnDestroy() {
  // Column 0 holds the row numbers, so widths are kept from column 1 to 35. Without photos
  // SetupGridColumns leaves the grid alone, and saving its widths then would overwrite the user's
  // own.
  if (!Model().photos.empty() && m_grid.m_hWnd)
    for (int k = 1; k <= 35 && k < m_grid.GetCols(); ++k) Options().listWidth[k] = (int)m_grid.GetColWidth(k);
  if (m_list.m_hWnd)
    for (int i = 0; i < 10; ++i) {
      int w = m_list.GetColumnWidth(i);
      if (w > 0 && Options().fileWidth[i] > 0) Options().fileWidth[i] = w;
      else if (w > 0) Options().fileWidth[i] = w;
    }
  LoadViewMode(FALSE);
  CFormView::OnDestroy();
}

// ---- Display modes ---------------------------------------------------------------------------

void CDb3XmlView::SetDisplayMode(int mode) {
  if (mode == m_nMode || mode < 0 || mode > 5) return;
  CWnd* focus = GetFocus();
  // The focus is noted before the switch because hiding the control that has it would lose it; at
  // the end it goes to the control of the new mode.
  bool hadFocus = focus && (focus == &m_thumb || focus == &m_grid || focus == &m_list ||
                            m_thumb.IsChild(focus) || m_grid.IsChild(focus) || m_list.IsChild(focus));
  m_nMode = mode;
  // The view mode and grid status of the cards are taken back here, and ApplyCardLayout sets them
  // again for mode 3 only.
  m_thumb.SetViewMode(0);
  m_thumb.SetGridStatus(0);
  m_cache.Clear();
  // Queued pictures were requested at the former mode's decode size, so they are dropped before
  // that size changes.
  m_jobs.Clear();
  // Modes 1 and 2 have fixed sizes and decode to the image width. Mode 0 gets its size in
  // FillThumbnails, since it depends on the window, and modes 4 and 5 show no pictures.
  switch (mode) {
    case 1:
      m_thumb.SetImageSizeEx(186, 148);
      m_cache.m_nDecodeSize = 186;
      break;
    case 2:
      m_thumb.SetImageSizeEx(128, 102);
      m_cache.m_nDecodeSize = 128;
      break;
    case 3:
      ApplyCardLayout();
      break;
    default: break;
  }
  // The new control is filled while still hidden, so it appears with its content.
  Fill();
  m_thumb.ShowWindow(mode <= 3 ? SW_SHOW : SW_HIDE);
  m_grid.ShowWindow(mode == 4 ? SW_SHOW : SW_HIDE);
  m_list.ShowWindow(mode == 5 ? SW_SHOW : SW_HIDE);
  if (CScopeFrame* f = MainFrame()) f->SetDisplayMode(mode);
  if (hadFocus) (mode <= 3 ? (CWnd*)&m_thumb : mode == 4 ? (CWnd*)&m_grid : (CWnd*)&m_list)->SetFocus();
}

void CDb3XmlView::ApplyCardLayout() {
  if (m_nMode != 3) return;
  // The stored option is limited to 0 to 2, so a bad setting cannot index outside the three sizes
  // used here.
  int size = kCardSizes[std::max(0, std::min(2, Options().cardView))];
  m_thumb.SetGridStatus(1);
  m_thumb.SetViewMode(1);
  m_thumb.SetGridColCount(2);
  m_thumb.SetGridFixedColCount(1);
  // Total is used rather than the number of items, because FillCard gives each repetition of an
  // item a row of its own.
  m_thumb.SetGridRowCount((short)Model().photoItems.Total());
  m_thumb.SetEditGrid(0);
  m_thumb.SetLabelHeight(size);
  m_thumb.SetImageSize2(size);
  m_cache.m_nDecodeSize = size;
}

void CDb3XmlView::CollectBoxList() {
  CDb3XmlDoc* doc = GetDocument();
  // The list is cleared before the tests, so without a document or a selected box it is empty
  // rather than left over from the last box.
  m_boxList.clear();
  if (!doc || !doc->m_hSelBox) return;
  doc->CollectBoxPhotos(doc->m_hSelBox, m_boxList, doc->m_nCurClass);
}

void CDb3XmlView::ReportCounts() {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc) return;
  // The document counts first, because its totals are read just below. Callers run CollectBoxList
  // before this, since the size of m_boxList is reported as well.
  doc->CountSelectedBox();
  if (CScopeFrame* f = MainFrame()) f->SetListedCount((int)m_boxList.size(), doc->m_nTotalCount, doc->m_nOwnCount);
}

void CDb3XmlView::Fill() {
  if (!m_thumb.m_hWnd) return;
  if (m_nMode == 4)
    FillGrid();
  else if (m_nMode == 5)
    FillFileList();
  else
    FillThumbnails();
}

void CDb3XmlView::RefreshBox() {
  Fill();
  CDb3XmlDoc* doc = GetDocument();
  if (doc && m_tab.m_hWnd) {
    const auto& classes = Model().classes;
    std::vector<int> list;
    for (int i = 0; i < m_tab.GetItemCount() && i < (int)classes.size(); ++i) {
      // The return value of CollectBoxPhotos, the box's own photos, is dropped; the tab shows the
      // size of the filled list. A class labelled A with 3 listed photos becomes "A(3)", and
      // without a selected box the number is 0.
      int n = doc->m_hSelBox ? (doc->CollectBoxPhotos(doc->m_hSelBox, list, i), (int)list.size()) : 0;
      CString caption;
      caption.Format("%s(%d)", (LPCTSTR)classes[i].label, n);
      TCITEM item = {};
      char buf[256] = {0};
      item.mask = TCIF_TEXT;
      item.pszText = buf;
      item.cchTextMax = sizeof buf;
      m_tab.GetItem(i, &item);
      // A tab is written only when its text differs, which spares needless redrawing.
      if (caption != buf) {
        item.pszText = const_cast<char*>((LPCTSTR)caption);
        m_tab.SetItem(i, &item);
      }
    }
  }
  // With nothing listed, the photo bar is given -1, which is no photo number, in place of the
  // photo it showed last.
  if (m_boxList.empty())
    if (CScopeFrame* f = MainFrame()) f->ShowPhotoInBar(-1);
  m_thumb.Invalidate();
  m_grid.Invalidate();
  m_list.Invalidate();
}

void CDb3XmlView::FillThumbnails() {
  CDb3XmlDoc* doc = GetDocument();
  if (m_nMode == 0) {
    // Two columns and two rows; a scroll bar once five photos are listed.
    CollectBoxList();
    CRect rc;
    m_thumb.GetWindowRect(&rc);
    // The list has to be collected before this, as its length decides whether the scroll bar takes
    // room. In a window of 804 by 604 with five photos and a bar 17 wide, w is (804 - 17 - 4) / 2
    // - 29 = 362 and h is (604 - 4) / 2 - 52 = 248. Both are kept at 16 or more for tiny windows.
    int s = m_boxList.size() >= 5 ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    int w = (rc.Width() - s - 4) / 2 - 29, h = (rc.Height() - 4) / 2 - 52;
    m_thumb.SetImageSizeEx((short)std::max(16, w), (short)std::max(16, h));
    m_cache.m_nDecodeSize = std::max(16, w);
    if (CScopeFrame* f = MainFrame()) f->ShowPhotoInBar(-1);
  }
  CollectBoxList();
  // The current item is read before RemoveAll so that a refill keeps the position; one outside the
  // new list falls back to the first photo.
  int current = m_thumb.GetListIndex();
  if (current < 0 || current >= (int)m_boxList.size()) current = 0;
  ReportCounts();
  m_jobs.Clear();
  m_thumb.RemoveAll();
  if (m_boxList.empty()) {
    m_thumb.Invalidate();
    return;
  }
  BOOL under = doc && doc->m_nTreeDspMode;
  BOOL keyPhotos = UsesCurrentFields();
  // At least one item counts as visible, even while the control reports no columns or rows.
  int visible = std::max(1, m_thumb.GetVisibleCols() * m_thumb.GetVisibleRows());
  for (size_t i = 0; i < m_boxList.size(); ++i) {
    int photo = m_boxList[i];
    CString media;
    media.Format("ﾒﾃﾞｨｱ %s", (LPCTSTR)doc->m_data.GetMediaNumber(photo));
    int item = m_thumb.AddItemEx(doc->m_data.GetPhotoTitle(photo), -1, media);
    m_thumb.SetItemData(item, photo);
    CPhotoRecord* rec = GetPhotoRecord(photo);
    m_thumb.SelectIcon(item, rec && rec->GetDrawingCount() > 0 ? 0 : 1);
    // When photos of the boxes below are listed too, those whose own box is not the selected one
    // are marked; these are the ones JumpToPhotoBox can lead away from.
    if (under) m_thumb.SelectCanMove(item, rec && rec->m_hBox == doc->m_hSelBox ? 0 : 1);
    if (keyPhotos) m_thumb.SelectKeyPhoto(item, doc->m_data.IsRepresentative(photo) ? 1 : 0);
    // Items after the first page only get the mark that their picture is still to come. They load
    // on THN_REQUESTIMAGE, and QueuePictures uses the mark to choose what to decode ahead.
    if ((int)i >= visible) m_thumb.SetIsReqImage(item, 1);
  }
  // The first page's pictures decode side by side, then show in order.
  int shown = std::min(visible, m_thumb.GetListCount());
  if (shown > 0) QueuePictures(0, shown);
  for (int i = 0; i < shown; ++i) LoadItemPicture(i, TRUE);
  SelectItem(current);
  // These values are remembered so that the handlers of THN_TOPINDEXCHANGED and THN_RESIZE can
  // skip messages that change nothing.
  m_nTopIndex = m_thumb.GetTopIndex();
  m_nVisCols = m_thumb.GetVisibleCols();
  m_nVisRows = m_thumb.GetVisibleRows();
  LoadVisiblePictures();
}

void CDb3XmlView::SelectItem(int item) {
  int n = m_thumb.GetListCount();
  if (item < 0 || item >= n) return;
  m_thumb.SetListIndex(item);
  m_thumb.SetIsItemSelected(item, 1);
  m_thumb.EnsureVisible(item);
  if (CScopeFrame* f = MainFrame())
    if (f->IsPhotoBarVisible() && item < (int)m_boxList.size()) f->ShowPhotoInBar(m_boxList[item]);
}

void CDb3XmlView::LoadItemPicture(int item, BOOL prepared) {
  if (m_nMode >= 4 || item < 0 || item >= (int)m_boxList.size()) return;
  CDb3XmlDoc* doc = GetDocument();
  int photo = m_boxList[item];
  CString flag = doc->m_data.GetOrganiseFlag(photo);
  // An empty flag counts as "0". The flags "0" and "1" have colours of their own, and every other
  // value takes the third.
  if (flag.IsEmpty()) flag = "0";
  COLORREF color = flag == "0" ? Options().colorExpThumb : flag == "1" ? Options().colorAlbThumb : Options().colorStdThumb;
  m_thumb.SetItemColor(item, ResolveColor(color));
  CString path = doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE);
  // When the photo's file does not open, its job is dropped and its request mark cleared;
  // otherwise QueuePictures would go on counting the item as wanted.
  if (!m_cache.Get(path, photo)) {
    m_jobs.Drop(item);
    m_thumb.SetIsReqImage(item, 0);
    return;
  }
  CDib dib;
  CImageDll dll;
  HGLOBAL block = nullptr;
  void* bits = nullptr;
  if (prepared) {
    // An item that was not queued is started now, along with others near it. Take can still return
    // null, in which case the library loads the file below.
    if (!m_jobs.Queued(item)) QueuePictures(item, 1);
    bits = m_jobs.Take(item, photo, m_cache.m_nDecodeSize, &block);
  } else {
    // This way loads the file directly, so a decode still queued for the item is no longer needed.
    m_jobs.Drop(item);
  }
  if (bits) {
    dib.AttachMemory(bits, TRUE, block);
  } else {
    // Not decoded ahead (another kind of file, or one that failed): the
    // library loads it here and reports what is wrong with it.
    if (!dll.LoadDib(dib, path, m_cache.m_nDecodeSize, 0)) return;
  }
  CPhotoRecord* rec = GetPhotoRecord(photo);
  // The rotation is applied after decoding. Requests carry only item, photo and path, so a changed
  // rotation does not affect queued work.
  if (rec && rec->m_nRotation) dll.RotateDib(dib, rec->m_nRotation);
  if (IPictureDisp* pic = PictureOf(dib)) {
    m_thumb.SetListImage(item, pic);
    pic->Release();
  }
}

void CDb3XmlView::QueuePictures(int first, int must) {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc || m_nMode >= 4) return;
  int count = std::min(m_thumb.GetListCount(), (int)m_boxList.size());
  int page = std::max(1, m_thumb.GetVisibleCols() * m_thumb.GetVisibleRows());
  // From the top of the visible page when it holds the item asked for.
  int top = m_thumb.GetTopIndex(), from = first >= top && first < top + page ? top : first;
  std::vector<CThumbJobs::Request> list;
  for (int i = std::max(0, from); i < count && i < from + 2 * page; ++i) {
    // The items asked for are wanted whatever their state, the others only
    // while their pictures are still to come.
    bool wanted = (i >= first && i < first + must) || m_thumb.GetIsReqImage(i);
    if (!wanted) continue;
    int photo = m_boxList[i];
    list.push_back({i, photo, doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE)});
  }
  m_jobs.Start(list, m_cache.m_nDecodeSize, FileCheck::HalftoneReduction());
}

void CDb3XmlView::LoadVisiblePictures() {
  if (m_nMode >= 4) return;
  CDb3XmlDoc* doc = GetDocument();
  int cols = m_thumb.GetVisibleCols(), rows = m_thumb.GetVisibleRows();
  int top = m_thumb.GetTopIndex();
  // No picture is loaded here. Each visible photo's file is opened and closed again to learn
  // whether it can be reached, and the result is recorded as its seen state, 1 or 0.
  for (int i = top; i < top + cols * rows && i < (int)m_boxList.size(); ++i) {
    int photo = m_boxList[i];
    CString path = doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE);
    CFile f;
    BOOL opened = !path.IsEmpty() && f.Open(path, CFile::modeRead | CFile::shareDenyNone);
    if (opened) f.Close();
    doc->m_data.SetSeen(photo, opened ? 1 : 0);
  }
  // The box icon is refreshed last, once the states of the whole page are recorded.
  if (doc->m_hSelBox) doc->UpdateBoxIcon(doc->m_hSelBox);
}

// ---- Grid and file list ------------------------------------------------------------------------

void CDb3XmlView::SetupGridColumns() {
  if (!m_grid.m_hWnd || Model().photos.empty()) return;
  CXmlItemTable items;
  items.Copy(Model().photoItems);
  m_gridItems.clear();
  m_gridReps.clear();
  const CFieldDefTable& fields = PhotoFieldTable();
  std::vector<CString> headers;
  for (int i = 0; i < items.GetSize(); ++i) {
    int reps = items.Count(i);
    CString name = Model().photoItems.TextAt(i);
    // Each repetition gets its own column: an item with three gives headers ending in (1), (2) and
    // (3). For grid column c, entry c - 1 of m_gridItems and m_gridReps tells which item and which
    // repetition, counted from 0, FillGrid has to read.
    for (int k = 0; k < reps; ++k) {
      m_gridItems.push_back(i);
      m_gridReps.push_back(k);
      CString h;
      if (reps >= 2)
        h.Format("%s%s(%d)", (LPCTSTR)fields.MarkOf(name), (LPCTSTR)name, k + 1);
      else
        h.Format("%s%s", (LPCTSTR)fields.MarkOf(name), (LPCTSTR)name);
      headers.push_back(h);
    }
  }
  int cols = (int)headers.size() + 1;
  m_grid.SetCols(cols);
  // There are never fewer than two rows, because the fixed header row needs an ordinary row beside
  // it.
  m_grid.SetRows(std::max(2, (int)m_boxList.size() + 1));
  m_grid.SetFixedRows(1);
  m_grid.SetFixedCols(1);
  m_grid.SetColWidth(0, 540);
  CDb3XmlDoc* doc = GetDocument();
  for (int j = 1; j < cols; ++j) {
    m_grid.SetTextMatrix(0, j, headers[j - 1]);
    // Stored widths exist for columns 1 to 35, and a negative one means none. The width then
    // follows the longer of header and longest value: 8 and 12 characters give 90 * 12 = 1080,
    // unless m_nMaxGridChars is below 12.
    int stored = j <= 35 ? Options().listWidth[j] : -1;
    if (stored >= 0) {
      m_grid.SetColWidth(j, stored);
    } else {
      int longest = 0;
      int item = m_gridItems[j - 1];
      if (doc && item < doc->m_data.m_widths.GetSize()) longest = (int)doc->m_data.m_widths[item];
      int chars = std::min(m_nMaxGridChars, std::max(headers[j - 1].GetLength(), longest));
      m_grid.SetColWidth(j, 90 * chars);
    }
  }
  m_grid.SetCol(1);
}

void CDb3XmlView::FillGrid() {
  CollectBoxList();
  ReportCounts();
  CDb3XmlDoc* doc = GetDocument();
  int rows = (int)m_boxList.size() + 1;
  m_grid.SetRows(std::max(rows, 2));
  int cols = m_grid.GetCols();
  COLORREF back = ::GetSysColor(COLOR_WINDOW);
  for (int r = 1; r < rows; ++r) {
    int photo = m_boxList[r - 1];
    CString n;
    n.Format("%d", r);
    m_grid.SetTextMatrix(r, 0, n);
    m_grid.SetCellData(r, 0, photo);
    CPhotoRecord* rec = GetPhotoRecord(photo);
    long height = m_grid.GetRowHeight(r);
    for (int c = 1; c < cols && c - 1 < (int)m_gridItems.size(); ++c) {
      CString v = rec ? rec->GetValues().TextAt(m_gridItems[c - 1], m_gridReps[c - 1]) : CString();
      m_grid.SetTextMatrix(r, c, v);
      m_grid.SetCellBackColor(r, c, back);
      m_grid.SetCellAlignment(r, c, 7);
      long width = m_grid.GetColWidth(c);
      int perLine = std::max(1L, width / 90);
      // The division rounds up. In a column 900 wide, 10 characters fit a line, so a text of
      // length 25 needs 3 lines, and the cell becomes multiline if its row is lower than 3 * 240 =
      // 720.
      int lines = (v.GetLength() + perLine - 1) / perLine;
      m_grid.SetIsMultiline(r, c, lines > 1 && height < lines * 240);
    }
  }
  // With no photos the one ordinary row remains, so its old texts are blanked.
  if (rows == 1) {
    for (int c = 0; c < cols; ++c) m_grid.SetTextMatrix(1, c, "");
  }
  // Thumbnail items count from 0 and grid rows from 1, below the header. The index is read here
  // because the thumbnails are emptied further down.
  int current = m_thumb.GetListIndex() + 1;
  if (current < 1 || current >= rows) current = 1;
  int left = m_grid.GetLeftCol();
  m_grid.MoveCurrent(current, m_grid.GetCol() >= 1 ? m_grid.GetCol() : 1);
  if (left < 1 || left >= cols) m_grid.SetLeftCol(1);
  // The thumbnails follow, so that item and row numbers stay in step.
  m_thumb.RemoveAll();
  for (int photo : m_boxList) m_thumb.SetItemData(m_thumb.AddItemEx(doc->m_data.GetPhotoTitle(photo), -1, ""), photo);
  if (current - 1 < m_thumb.GetListCount()) {
    m_thumb.SetListIndex(current - 1);
    m_thumb.SetIsItemSelected(current - 1, 1);
  }
}

// The shell's icon of a file's type, found by the name alone (the file may be
// on another medium); the cache holds it plus one, 0 while not looked up.
int CDb3XmlView::FileIconIndex(int item, const CString& name) {
  if (item < 0 || item >= (int)m_iconCache.size()) return -1;
  if (m_iconCache[item] == 0) {
    SHFILEINFO shell;
    // After a failed lookup the cache entry stays 0, so the next call tries again; -1 tells the
    // list that there is no icon.
    if (!::SHGetFileInfo(name, FILE_ATTRIBUTE_NORMAL, &shell, sizeof shell,
                         SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
      return -1;
    m_iconCache[item] = shell.iIcon + 1;
  }
  return m_iconCache[item] - 1;
}

void CDb3XmlView::FillFileList() {
  CollectBoxList();
  ReportCounts();
  CDb3XmlDoc* doc = GetDocument();
  m_list.DeleteAllItems();
  for (auto& c : m_textCache) c.assign(m_boxList.size(), CString());
  m_iconCache.assign(m_boxList.size(), 0);
  m_strInfoPath.Empty();
  // The texts come from the per-cell function and its caches; the list holds them.
  for (size_t i = 0; i < m_boxList.size(); ++i) {
    int photo = m_boxList[i];
    CString path = doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE);
    // The file information is read again only when the path differs from the previous one, so
    // neighbouring photos that share a file cost one read.
    if (path != m_strInfoPath) {
      m_strInfoPath = path;
      m_infoNames.RemoveAll();
      m_infoValues.RemoveAll();
      if (!path.IsEmpty()) GetImageFileInfo(path, m_infoNames, m_infoValues);
    }
    for (int c = 0; c < 6; ++c) {
      CString text;
      // Column 0 falls back to the file name in the photo's record when there is no path. Column 1
      // names the medium when the file gave no information, so the user can see which disc is
      // needed.
      if (c == 0)
        text = splitename(path.IsEmpty() ? doc->m_data.GetPhotoFileName(photo) : path);
      else if (c < m_infoValues.GetSize())
        text = m_infoValues[c];
      else if (c == 1)
        text.Format("【メディア %s】", (LPCTSTR)doc->m_data.GetMediaNumber(photo));
      if (text.IsEmpty()) text = "     ";
      m_textCache[c][i] = text;
      if (c == 0)
        m_list.InsertItem((int)i, text, FileIconIndex((int)i, path.IsEmpty() ? doc->m_data.GetPhotoFileName(photo) : path));
      else
        m_list.SetItemText((int)i, c, text);
    }
  }
  int current = m_thumb.GetListIndex();
  if (current < 0 || current >= (int)m_boxList.size()) current = 0;
  if (!m_boxList.empty()) {
    // Selecting the line sends LVN_ITEMCHANGED, so OnListNotify also puts the photo into the photo
    // bar if that is visible.
    m_list.SetItemState(current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(current, FALSE);
  }
  // The hidden thumbnails are rebuilt in the same order, then given the same current item, for the
  // commands that read their list index.
  m_thumb.RemoveAll();
  for (int photo : m_boxList) m_thumb.SetItemData(m_thumb.AddItemEx(doc->m_data.GetPhotoTitle(photo), -1, ""), photo);
  if (current < m_thumb.GetListCount()) {
    m_thumb.SetListIndex(current);
    m_thumb.SetIsItemSelected(current, 1);
  }
}

// ---- Notifications ---------------------------------------------------------------------------

BOOL CDb3XmlView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return CFormView::OnNotify(wParam, lParam, pResult);
  switch (hdr->idFrom) {
    case IDC_THUMBNAIL:
      // The sender's window is compared as well as the control number; other messages with this
      // number go on to the base class.
      if (hdr->hwndFrom == m_thumb.m_hWnd) {
        OnThumbNotify(reinterpret_cast<tagNM_THUMBVIEW*>(lParam), pResult);
        return TRUE;
      }
      break;
    case IDC_PHOTO_GRID:
      OnGridNotify(reinterpret_cast<tagNM_EXGRIDVIEW*>(lParam));
      return TRUE;
    case IDC_FILE_LIST:
      OnListNotify(hdr, pResult);
      return TRUE;
    case IDC_CLASS_TAB:
      if (hdr->code == (UINT)TCN_SELCHANGE) {
        OnClassTabChanged();
        return TRUE;
      }
      break;
    default: break;
  }
  return CFormView::OnNotify(wParam, lParam, pResult);
}

void CDb3XmlView::OnThumbNotify(tagNM_THUMBVIEW* nm, LRESULT* pResult) {
  switch ((int)nm->hdr.code) {
    case THN_MOUSEDOWN:
      // The press is kept along with the item and label sizes of that moment, because PageOfPress
      // and IsOnJumpMark work out later which part of the item was hit.
      m_press.button = nm->button;
      m_press.x = nm->x;
      m_press.y = nm->y;
      m_press.itemWidth = m_thumb.GetItemWidth();
      m_press.itemHeight = m_thumb.GetItemHeight();
      m_press.labelHeight = (int)m_thumb.GetLabelHeight();
      m_press.labelLines = m_thumb.GetLabelCount();
      m_thumb.SetFocus();
      break;
    case THN_MOUSEMOVE:
      // A drag starts once the pointer has moved 12 pixels in either direction with button 1 down,
      // and only if the press was on an item. From (100, 50), a move to (113, 52) is enough.
      if (m_press.button == 1 &&
          (std::abs(nm->x - m_press.x) >= 12 || std::abs(nm->y - m_press.y) >= 12) &&
          m_thumb.HitTest(m_press.x, m_press.y) >= 0)
        BuildDropFiles();
      break;
    case THN_MOUSEUP:
      if (nm->button == 2) {
        int item = m_thumb.HitTest(nm->x, nm->y);
        if (item >= 0) {
          m_thumb.SetListIndex(item);
          // A right click on an item already selected keeps a multiple selection for the menu; on
          // another item it replaces the selection.
          if (!m_thumb.GetIsItemSelected(item)) {
            m_thumb.ClearSelectItem();
            m_thumb.SetIsItemSelected(item, 1);
          }
          CPoint pt;
          ::GetCursorPos(&pt);
          ViewerApp()->ShowContextMenu(pt.x, pt.y);
        }
      }
      m_press.button = 0;
      break;
    case THN_DBLCLICK:
      if (IsOnJumpMark())
        SendMessage(WM_COMMAND, ID_JUMP_TO_BOX);
      else
        ShowPhotoInfo(m_thumb.GetListIndex());
      break;
    case THN_RESIZE:
      // Mode 0 is left out, since its layout stays at two columns by two rows whatever the window
      // size.
      if (m_nMode != 0 && (m_thumb.GetVisibleCols() != m_nVisCols || m_thumb.GetVisibleRows() != m_nVisRows)) {
        m_nVisCols = m_thumb.GetVisibleCols();
        m_nVisRows = m_thumb.GetVisibleRows();
        LoadVisiblePictures();
      }
      break;
    case THN_SELCHANGE:
      if (m_nMode <= 3)
        if (CScopeFrame* f = MainFrame()) {
          int item = m_thumb.GetListIndex();
          if (f->IsPhotoBarVisible() && item >= 0 && item < (int)m_boxList.size()) f->ShowPhotoInBar(m_boxList[item]);
        }
      break;
    case THN_REQUESTIMAGE: {
      LoadItemPicture(nm->index, TRUE);
      break;
    }
    case THN_TOPINDEXCHANGED:
      if (m_thumb.GetTopIndex() != m_nTopIndex) {
        m_nTopIndex = m_thumb.GetTopIndex();
        LoadVisiblePictures();
      }
      break;
    case THN_BUTTONCLICK:
      RequestMedia(nm->index);
      break;
    case THN_TABLEFILL:
      FillCard(nm->index);
      break;
    case THN_TABLEDBLCLICK: {
      int item = m_thumb.GetListIndex();
      if (item >= 0 && item < (int)m_boxList.size()) {
        ShowPropPic(this, &m_boxList, &GetDocument()->m_data, item, GetDocument(), 0);
        // The picture is loaded again after the window closes, so that a rotation changed
        // meanwhile shows.
        LoadItemPicture(item);
      }
      break;
    }
    default: break;
  }
  if (pResult) *pResult = 0;
}

void CDb3XmlView::FillCard(int item) {
  if (item < 0 || item >= (int)m_boxList.size()) return;
  CDb3XmlDoc* doc = GetDocument();
  CPhotoRecord* rec = GetPhotoRecord(m_boxList[item]);
  if (!rec) return;
  CXmlItemTable& items = Model().photoItems;
  int row = 0;
  for (int i = 0; i < items.GetSize(); ++i) {
    int reps = items.Count(i);
    // The row number runs on across items and is not reset for each: items with 2 and 3
    // repetitions take rows 0 to 1 and 2 to 4.
    for (int k = 0; k < reps; ++k, ++row) {
      m_thumb.SetGridValue(item, row, 0, ItemLabel(items.TextAt(i), k, reps));
      m_thumb.SetGridValue(item, row, 1, rec->GetValues().TextAt(i, k));
    }
  }
  CImageList* images = m_thumb.GetDraImageList(item);
  CListCtrl* list = m_thumb.GetDraListCtrl(item);
  if (!images || !list) return;
  // Both lists are emptied before refilling, or the drawings of an earlier fill would stay on the
  // card.
  images->SetImageCount(0);
  list->DeleteAllItems();
  CRect area = m_thumb.GetDraRect(item);
  // Each drawing gets half the area's width less 55, for example 145 for a width of 400, but at
  // least 8.
  int size = std::max(8, (int)(area.Width() / 2 - 55));
  CImageDll dll;
  CBitmap mask;
  mask.LoadBitmap(IDB_DRAWING_MASK);
  for (int d = 0; d < rec->GetDrawingCount(); ++d) {
    CString title;
    CString path = doc->m_data.GetDrawing(m_boxList[item], d, title);
    if (path.IsEmpty()) continue;
    CDib dib;
    if (!dll.LoadDib(dib, path, size, 0)) continue;
    CBitmap* bmp = GraphUtil::ConvBitmap(dib);
    if (!bmp) continue;
    // The image list copies the bitmap, so it can be deleted right after. The returned index is
    // used for the entry because drawings that do not load are skipped and d would no longer
    // match.
    int image = images->Add(bmp, mask.GetSafeHandle() ? &mask : nullptr);
    delete bmp;
    if (!title.IsEmpty()) list->InsertItem(list->GetItemCount(), title, image);
  }
}

void CDb3XmlView::OnGridNotify(tagNM_EXGRIDVIEW* nm) {
  switch ((int)nm->hdr.code) {
    case EXGN_CHANGEROW: {
      int r = nm->row;
      // Row 0 is the header and row r shows m_boxList[r - 1]; rows outside the list are ignored,
      // including the blank one of an empty box.
      if (r <= 0 || r > (int)m_boxList.size()) break;
      CScopeFrame* f = MainFrame();
      if (f && f->IsPhotoBarVisible()) {
        GetDocument()->m_data.SetSeen(m_boxList[r - 1], 1);
        f->ShowPhotoInBar(m_boxList[r - 1]);
      }
      if (r - 1 < m_thumb.GetListCount()) {
        m_thumb.SetListIndex(r - 1);
        m_thumb.SetIsItemSelected(r - 1, 1);
      }
      break;
    }
    case EXGN_CLICKCELL: m_grid.SetFocus(); break;
    case EXGN_DBLCLICKCELL: ShowPhotoInfo(nm->row - 1); break;
    default: break;
  }
}

void CDb3XmlView::OnListNotify(NMHDR* hdr, LRESULT* pResult) {
  if (hdr->code == (UINT)LVN_ITEMCHANGED) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    // The message also comes for focus changes and deselection, so only a line that has just
    // become selected is acted on.
    if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED) && nm->iItem >= 0 &&
        nm->iItem < (int)m_boxList.size()) {
      CScopeFrame* f = MainFrame();
      if (f && f->IsPhotoBarVisible()) {
        GetDocument()->m_data.SetSeen(m_boxList[nm->iItem], 1);
        f->ShowPhotoInBar(m_boxList[nm->iItem]);
      }
      if (nm->iItem < m_thumb.GetListCount()) {
        m_thumb.SetListIndex(nm->iItem);
        m_thumb.SetIsItemSelected(nm->iItem, 1);
      }
    }
  } else if (hdr->code == (UINT)NM_DBLCLK) {
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (pos) ShowPhotoInfo(m_list.GetNextSelectedItem(pos));
  }
  if (pResult) *pResult = 0;
}

void CDb3XmlView::OnClassTabChanged() {
  CDb3XmlDoc* doc = GetDocument();
  int tab = m_tab.GetCurSel();
  if (!doc || tab < 0) return;
  doc->m_nCurClass = tab;
  CScopeTabView* left = doc->GetLeftView();
  std::vector<int> all;
  HTREEITEM root = left ? left->m_tree.GetRootItem() : nullptr;
  int saved = doc->m_nTreeDspMode;
  // The mode is set to 1 for this one call so that photos of the boxes below the root are gathered
  // too, then restored. The list only serves to tell whether the class has any photo at all.
  doc->m_nTreeDspMode = 1;
  if (root) doc->CollectBoxPhotos(root, all, tab);
  doc->m_nTreeDspMode = saved;
  if (left && Options().cabHide && !all.empty()) {
    // The selected box is remembered by its path, because rebuilding the tree makes its item
    // handles invalid. If the path no longer exists afterwards, the root is selected.
    CString path = left->GetBoxPath(left->m_tree.GetSelectedItem());
    for (auto& p : Model().photos) p->m_ancestors.clear();
    int range = MainFrame() ? MainFrame()->GetDisplayRange() : 0;
    doc->BuildBoxTree(left->m_tree, range, FALSE);
    HTREEITEM node = left->FindBoxPath(path);
    left->SelectBox(node ? node : left->m_tree.GetRootItem());
  } else {
    doc->UpdateBoxCaptions();
  }
  // The first item is made current before RefreshBox, whose fill methods take the position from
  // the thumbnail control.
  if (m_thumb.GetListCount() > 0) {
    m_thumb.SetListIndex(0);
    m_thumb.SetIsItemSelected(0, 1);
  }
  RefreshBox();
}

BOOL CDb3XmlView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  CScopeFrame* f = MainFrame();
  // The flag keeps the message from going round in circles: if the frame sends it back here, the
  // second arrival clears the flag and goes to the base class.
  if (f && f->IsPhotoBarVisible() && !m_bWheelForwarded) {
    m_bWheelForwarded = TRUE;
    f->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta), MAKELPARAM(pt.x, pt.y));
    return TRUE;
  }
  m_bWheelForwarded = FALSE;
  return CFormView::OnMouseWheel(nFlags, zDelta, pt);
}

// ---- Photo information window ---------------------------------------------------------------------

int CDb3XmlView::PageOfPress(int item) {
  if (m_nMode >= 3) return 1;
  if (m_press.itemWidth <= 0 || m_press.itemHeight <= 0) return 0;
  // The remainders turn the press into a position within its item, whichever row and column it was
  // in. The rectangle from 11 to 61 across and 6 to 34 down gives page 2 when the photo has
  // drawings, else page 1.
  int x = m_press.x % m_press.itemWidth, y = m_press.y % m_press.itemHeight;
  if (x > 10 && x < 62 && y > 5 && y < 35) {
    CPhotoRecord* rec = item >= 0 && item < (int)m_boxList.size() ? GetPhotoRecord(m_boxList[item]) : nullptr;
    return rec && rec->GetDrawingCount() > 0 ? 2 : 1;
  }
  int lines = std::max(1, m_press.labelLines);
  int lineHeight = std::max(1, m_press.labelHeight / lines);
  // This counts label lines up from the bottom. With an item 200 high and three lines of 15, a
  // press at y = 135 gives 3 - 45 / 15 = 0 and page 1, while y = 136 gives 3 - 44 / 15 = 1 and
  // page 0. So presses above the label lead to page 1 and presses on it to page 0.
  return lines - (m_press.itemHeight - y - 20) / lineHeight <= 0 ? 1 : 0;
}

void CDb3XmlView::ShowPhotoInfo(int item) {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc || item < 0 || item >= (int)m_boxList.size()) return;
  int photo = m_boxList[item];
  // If the photo's file does not open, no window is shown.
  if (!m_cache.Get(doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE), photo)) return;
  ShowPropPic(this, &m_boxList, &doc->m_data, item, doc, PageOfPress(item));
  LoadItemPicture(item);
  // The index is read again because the current photo may have changed while the window was open;
  // the list or grid is then moved to it.
  int current = m_thumb.GetListIndex();
  if (m_nMode == 5 && current >= 0) {
    m_list.SetItemState(current, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(current, FALSE);
  } else if (m_nMode == 4 && current >= 0) {
    int col = m_grid.GetCol() >= 1 ? m_grid.GetCol() : 1;
    m_grid.MoveCurrent(current + 1, col);
  }
  if (m_nMode >= 4 && current >= 0 && current < (int)m_boxList.size())
    if (CScopeFrame* f = MainFrame())
      if (f->IsPhotoBarVisible()) {
        doc->m_data.SetSeen(m_boxList[current], 1);
        f->ShowPhotoInBar(m_boxList[current]);
      }
}

BOOL CDb3XmlView::CanShowDrawing(int n) {
  int item = m_thumb.m_hWnd ? m_thumb.GetListIndex() : -1;
  if (m_boxList.empty() || item < 0 || item >= (int)m_boxList.size()) return FALSE;
  CString title;
  return !GetDocument()->m_data.GetDrawing(m_boxList[item], n, title).IsEmpty();
}

// ---- Drag out, media request, jump -------------------------------------------------------------------

void CDb3XmlView::BuildDropFiles() {
  // Clearing the button keeps the next mouse move from starting a second drag.
  m_press.button = 0;
  if (!m_dataSource) m_dataSource = std::make_unique<COleDataSource>();
  m_dataSource->Empty();
  CDb3XmlDoc* doc = GetDocument();
  std::vector<int> photos;
  if (m_nMode == 4) {
    int ranges = m_grid.GetSelRangeCount();
    for (int i = 0; i < ranges; ++i) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      short kind = m_grid.GetSelRange((short)i, &r1, &c1, &r2, &c2);
      if (kind == 0) continue;
      // A selection kind other than 0 or 1 discards what was collected from the grid, and the loop
      // ends with no photos.
      if (kind != 1) {
        photos.clear();
        break;
      }
      // Rows are taken from the bottom up: a range of rows 2 to 4 adds the photos of rows 4, 3 and
      // 2. Row 0 and rows past the list are skipped.
      for (int r = std::max(r1, r2); r >= std::min(r1, r2); --r)
        if (r >= 1 && r <= (int)m_boxList.size()) photos.push_back(m_boxList[r - 1]);
    }
  } else {
    for (int i = 0; i < m_thumb.GetListCount() && i < (int)m_boxList.size(); ++i)
      if (m_thumb.GetIsItemSelected(i)) photos.push_back(m_boxList[i]);
  }
  // Names outside the delivery are not offered (they come back empty).
  CStringArray names;
  for (int photo : photos) {
    CString path = doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE);
    if (!path.IsEmpty()) names.Add(path);
    CPhotoRecord* rec = GetPhotoRecord(photo);
    for (int d = 0; rec && d < rec->GetDrawingCount(); ++d) {
      CString title;
      CString dpath = doc->m_data.GetDrawing(photo, d, title);
      if (!dpath.IsEmpty()) names.Add(dpath);
    }
  }
  if (names.GetSize() > 0)
    if (HGLOBAL block = CreateDropFilesData(names)) m_dataSource->CacheGlobalData(CF_HDROP, block);
  m_dataSource->DoDragDrop(DROPEFFECT_COPY);
}

namespace {
// A path in its drive form, which the drive and volume checks expect.
CString DrivePath(const char* path) {
  std::string local = win::ToLinuxPath(path);
  // A path that cannot be converted is returned as it came.
  if (local.empty()) return path;
  std::string drive = win::ToWindowsPath(local);
  return drive.empty() ? CString(path) : CString(drive.c_str());
}
}  // namespace

BOOL CDb3XmlView::RequestMedia(int item) {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc || item < 0 || item >= (int)m_boxList.size()) return FALSE;
  int photo = m_boxList[item];
  CString path = doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE);
  char root[MAX_PATH] = {0};
  UINT photoType = 0, curType = 0;
  char cur[MAX_PATH * 2] = {0};
  GetCurrentDirectory(sizeof cur, cur);
  int havePhoto = DrvInit(DrivePath(path), root, photoType);
  int haveCur = DrvInit(DrivePath(cur), root, curType);
  // Drive types 0 and 1 mean unknown and without a root; no medium can sensibly be asked for on
  // such a drive.
  if (!havePhoto || !haveCur || photoType <= 1 || curType <= 1) return FALSE;
  CString media;
  media.Format("メディア番号: %s ", (LPCTSTR)doc->m_data.GetMediaNumber(photo));
  for (;;) {
    CWaitCursor wait;
    DWORD serial = 0;
    UINT type = 0;
    DWORD a = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(path);
    // The loop ends only when the volume can be read and the photo's file exists, so the wrong
    // disc leads to another request.
    if (GetDiskVol(DrivePath(path), serial, type) && a != INVALID_FILE_ATTRIBUTES) break;
    // When the current directory is itself on a removable medium or CD, the user is told to close
    // the viewer before changing discs, and the request ends.
    if (curType == DRIVE_REMOVABLE || curType == DRIVE_CDROM) {
      AfxMessageBox("NorvixフォトＸＭＬビューア を終了後、" + media + "のディスクに入れ替えてください。", MB_OK);
      return FALSE;
    }
    if (photoType == DRIVE_REMOVABLE || photoType == DRIVE_CDROM) {
      CString msg;
      msg.Format("%sのディスクを挿入して、アクセスランプが消えるのを待ってOKボタンをクリックしてください。\n（しばらくして反応がない場合はディスクを一旦取り出し、再度挿入してサムネイル上のボタンをクリックしてください）",
                 (LPCTSTR)media);
      if (MessageBox(msg, "メディアの要求", MB_OKCANCEL) != IDOK) return FALSE;
      continue;
    }
    CString prompt;
    prompt.Format("%sの提出データがあるPhotoフォルダを指定してください。", (LPCTSTR)media);
    // On other drives the user picks the folder instead. The document is pointed to it and the
    // path worked out anew, so the loop tests the new place and asks again if the photo is not
    // there.
    CString folder = doc->m_data.m_strBase;
    if (SelectPhotoFolder(folder, prompt) != 1 || folder.IsEmpty()) return FALSE;
    doc->m_strXmlPath = folder + "Photo.xml";
    doc->m_data.SetFolder(folder);
    path = doc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE);
  }
  // The scroll position is saved because the refill starts again at the top. The cache is cleared
  // first, as its entries may belong to the former medium or folder.
  int top = m_thumb.GetTopIndex();
  m_cache.Clear();
  FillThumbnails();
  m_thumb.SetTopIndex(top);
  return TRUE;
}

BOOL CDb3XmlView::IsOnJumpMark() const {
  CDb3XmlDoc* doc = GetDocument();
  if (!doc || !doc->m_nTreeDspMode || m_press.itemWidth <= 0 || m_press.itemHeight <= 0) return FALSE;
  int dx;
  // In card mode the mark lies 5 to 23 pixels left of the label, so it is measured from the
  // label's edge rather than the item's.
  if (m_nMode == 3) {
    RECT rc;
    int item = const_cast<CThumbnail&>(m_thumb).HitTest(m_press.x, m_press.y);
    if (item < 0 || !const_cast<CThumbnail&>(m_thumb).GetLabelRect(rc, item, 0)) return FALSE;
    dx = rc.left - m_press.x - 4;
  } else {
    // The distance is taken from the item's right edge. With items 150 wide, a press at x = 430
    // lies 130 into its item and gives dx = 150 - 130 - 7 = 13, a hit. Offsets 124 to 142 across
    // and 9 to 32 down count as the mark.
    dx = m_press.itemWidth - (m_press.x % m_press.itemWidth) - 7;
  }
  int dy = (m_press.y % m_press.itemHeight) + 7;
  return dx > 0 && dx < 20 && dy >= 16 && dy < 40;
}

void CDb3XmlView::JumpToPhotoBox() {
  CDb3XmlDoc* doc = GetDocument();
  int item = m_thumb.GetListIndex();
  if (!doc || item < 0 || item >= (int)m_boxList.size()) return;
  int photo = m_boxList[item];
  CPhotoRecord* rec = GetPhotoRecord(photo);
  CScopeTabView* left = doc->GetLeftView();
  if (!rec || !left) return;
  // The names by which the tree placed the photo.
  std::vector<CString> names = PhotoBoxPath(rec);
  HTREEITEM node = left->m_tree.GetRootItem();
  for (const CString& name : names) {
    HTREEITEM found = nullptr;
    // Each level is searched among the children by bare name, not by the text shown in the tree.
    // If a name is not found, the walk stops and the deepest box reached is selected.
    for (HTREEITEM c = left->m_tree.GetChildItem(node); c; c = left->m_tree.GetNextSiblingItem(c))
      if (doc->BareName(c) == name) {
        found = c;
        break;
      }
    if (!found) break;
    node = found;
  }
  if (!node) return;
  left->SelectBox(node);
  // The photo is looked up again after the box is selected, because its place in the list of that
  // box can differ from the one it had here.
  for (size_t i = 0; i < m_boxList.size(); ++i) {
    if (m_boxList[i] != photo) continue;
    m_thumb.ClearSelectItem();
    m_thumb.SetListIndex((int)i);
    m_thumb.SetIsItemSelected((int)i, 1);
    m_thumb.EnsureVisible((int)i);
    break;
  }
}

void CDb3XmlView::OnJumpToBox() { JumpToPhotoBox(); }

void CDb3XmlView::OnUpdateJumpToBox(CCmdUI* pCmdUI) {
  CDb3XmlDoc* doc = GetDocument();
  pCmdUI->Enable(doc && doc->m_nTreeDspMode);
}

// ---- Printing -------------------------------------------------------------------------------------

void CDb3XmlView::OnFilePrint() {
  // This is set before the base class call, which runs the whole print job, OnPreparePrinting
  // included.
  m_bShowPrintDialog = TRUE;
  CFormView::OnFilePrint();
}

void CDb3XmlView::OnFilePrintPreview() {
  m_bShowPrintDialog = FALSE;
  CFormView::OnFilePrintPreview();
}

BOOL CDb3XmlView::OnPreparePrinting(CPrintInfo* pInfo) {
  // The pointer is cleared first so that a cancelled dialog leaves no data of an earlier job for
  // the print handlers to use.
  m_pPrintData = nullptr;
  pInfo->m_lpUserData = GetDocument();
  CViewerPrintHost host(GetDocument());
  CDlgPrintMain dlg(pInfo, &host, this);
  if (dlg.DoModal() != IDOK) return FALSE;
  m_pPrintData = dlg.GetPrintData(pInfo);
  if (!m_pPrintData) return FALSE;
  // The dialog's printer DC prints the job.
  if (!pInfo->m_pPD->m_pd.hDC) pInfo->m_pPD->m_pd.hDC = AfxCreatePrinterDC(dlg.m_strDevice, nullptr);
  return pInfo->m_pPD->m_pd.hDC != nullptr;
}

void CDb3XmlView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (m_pPrintData) m_pPrintData->BeginPrinting(pDC, pInfo);
}

void CDb3XmlView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (m_pPrintData) m_pPrintData->PrintPage(pDC, pInfo);
}

void CDb3XmlView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (m_pPrintData) m_pPrintData->EndPrinting(pDC, pInfo);
  // The data is let go but not deleted here. The handlers above test for null, so nothing prints
  // until the next OnPreparePrinting sets it.
  m_pPrintData = nullptr;
}
