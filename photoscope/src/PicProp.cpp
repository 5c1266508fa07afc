// The photo property window and its pages, the drawing selection, the
// drawing windows and the file properties.
#include "PicProp.h"

#include <ImageWnd.h>
#include <PathFunc.h>
#include <SmallDlgs.h>
#include <XRegKey.h>
#include <imgfile.h>
#include <widgets/PathDelim.h>

#include <algorithm>
#include <cstdio>

#include "App.h"
#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "FileInfo.h"
#include "ImageDll.h"
#include "InfoDisp.h"
#include "LeftView.h"
#include "Settings.h"
#include "resource.h"

// Shows photos and drawings in detail. ShowPropPic builds a modal sheet: an information page, an
// image page when the photo has a file path, and a drawing page when it also has drawings. The
// pages share the sheet's m_nIndex, a position in the box list that CurrentPhoto turns into a
// photo number. On a move to another photo, RebuildPages replaces the pages that depend on it. The
// drawing chooser, drawing windows and file properties work without the sheet. g_nDraftSplit hands
// the drawing page's bar position from one page object to the next, with 0 for none.
int g_nDraftSplit = 0;

namespace {

const UINT kTimerMagnify = 102;
const UINT kHintId = 0xFFFF;

// The registry's drag bar position of the drawing page (a value of another
// type is ignored).
int ReadDraftSplit() {
  // A missing key, a missing value or another type gives 0, which PlaceSplitter takes as a sign to
  // use the bar's place in the dialog.
  CXRegKey key;
  DWORD value = 0;
  if (key.OpenPath(HKEY_CURRENT_USER, VIEWER_OPTIONS_KEY) != ERROR_SUCCESS) return 0;
  DWORD type = 0, size = sizeof value;
  if (key.GetKeyValue("SELDRASPLIT", &type, &value, &size) != ERROR_SUCCESS || type != REG_DWORD) return 0;
  return (int)value;
}

void WriteDraftSplit(int value) {
  CXRegKey key;
  // CreatePath makes the key when it does not exist yet, where reading merely opens it. The value
  // is written as a DWORD, the one type ReadDraftSplit accepts.
  if (key.CreatePath(HKEY_CURRENT_USER, VIEWER_OPTIONS_KEY) == ERROR_SUCCESS)
    key.SetKeyValue("SELDRASPLIT", (DWORD)value);
}

// The caller owns the returned control and has to delete it; null means that the dialog item could
// not be attached.
CImage* AttachImage(CWnd* parent, UINT id) {
  auto* image = new CImage;
  if (!image->SubclassDlgItem(id, parent)) {
    delete image;
    return nullptr;
  }
  image->Initialize();
  return image;
}

// Called from a timer, so it writes the text only when the zoom differs from the last one shown,
// which avoids flicker. A zoom of 0.5 reads as 50.0 %. Without a picture, last goes back to 0, so
// the next picture's zoom is written again.
void ShowMagnification(CImage* image, CWnd* text, double& last, BOOL emptyOnlyWhenShown) {
  if (!image || !text) return;
  if (image->GetDib()) {
    double m = image->GetZoom();
    if (m != last) {
      CString s;
      s.Format("倍率  %7.1f %%", m * 100);
      text->SetWindowText(s);
      last = m;
    }
  } else {
    if (!emptyOnlyWhenShown || last != 0) text->SetWindowText("");
    last = 0;
  }
}

}  // namespace

// ---- Photo information page ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgPicProp, CPropertyPage)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgPicProp::CDlgPicProp(CPropPic* sheet) : CPropertyPage(IDD_PIC_PROP), m_pSheet(sheet), m_nav(2000, FALSE) {}

CDlgPicProp::~CDlgPicProp() {
  if (m_pPreview) {
    // m_dib is a member of the page, so the control is told to drop it before both go away.
    m_pPreview->SetDib(nullptr, 0);
    delete m_pPreview;
  }
}

BOOL CDlgPicProp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pPreview = AttachImage(this, IDC_PREVIEW);
  if (m_pPreview) m_pPreview->MoveWindow(6, 6, 134, 134);
  m_grid.SubclassDlgItem(IDC_ITEM_GRID, this);
  m_nav.SubclassDlgItem(IDC_RECMOVE, this);
  // The grid is laid out once from the prototype; ShowPhoto later fills in the values alone.
  SetupItemGrid(m_grid, Model().photoProto, TRUE);
  return TRUE;
}

BOOL CDlgPicProp::OnSetActive() {
  CPropertyPage::OnSetActive();
  // The index may have moved on the image page in the meantime, so the photo is shown afresh at
  // each activation.
  ShowPhoto(m_pSheet->m_nIndex);
  m_pSheet->SetHintText("Page Up/Downキーで前/後の写真、Home/Endキーで先頭/最終の写真に移動します。");
  PlaceNavigator();
  return TRUE;
}

// Takes a position in the box list, not a photo number. An empty list or a position outside it
// clears and disables the grid and removes the preview.
void CDlgPicProp::ShowPhoto(int index) {
  std::vector<int>& list = *m_pSheet->m_pBoxList;
  if (list.empty() || index < 0 || index >= (int)list.size()) {
    ClearItemGrid(m_grid);
    m_grid.EnableWindow(FALSE);
    if (m_pPreview) m_pPreview->SetDib(nullptr, 0);
    return;
  }
  int photo = list[index];
  CPhotoRecord* rec = GetPhotoRecord(photo);
  if (rec) FillItemGrid(m_grid, *rec);
  m_grid.EnableWindow(TRUE);
  CDb3XmlView* view = m_pSheet->m_pView;
  CString path = m_pSheet->m_pData->GetPhotoPath(photo, IDS_PHOTO_FILE);
  // The preview is detached before m_dib is loaded again, since the control may still be drawing
  // from that object.
  if (m_pPreview) m_pPreview->SetDib(nullptr, 0);
  // The preview depends on the thumbnail view: without a view, or when its cache gives nothing for
  // the path, the grid is filled but no picture appears and the photo is not marked as seen.
  if (view && view->m_cache.Get(path, photo)) {
    m_pSheet->m_pData->SetSeen(photo, 1);
    CImageDll dll;
    if (m_pPreview) m_pPreview->SetFileName(path, nullptr);
    if (dll.LoadDib(m_dib, path, view->m_cache.m_nDecodeSize, 0)) {
      if (rec && rec->m_nRotation) dll.RotateDib(m_dib, rec->m_nRotation);
      if (m_pPreview) m_pPreview->SetDib(&m_dib, 0);
    }
  }
}

void CDlgPicProp::PlaceNavigator() {
  if (!m_nav.m_hWnd) return;
  int n = (int)m_pSheet->m_pBoxList->size();
  m_nav.SetCount(n);
  // The sheet's tab control. The navigator sits inside its lower right corner, 14 pixels from the
  // right and 10 from the bottom: with a right edge at 600 and a width of 200 it starts at 386.
  CWnd* tab = m_pSheet->GetDlgItem(0x3020);
  if (!tab) return;
  CRect t, r;
  tab->GetWindowRect(&t);
  m_nav.GetWindowRect(&r);
  // The tab's rectangle is turned into this page's coordinates, because the navigator is a child
  // of the page. Of the navigator's own rectangle just the size is used, so it can stay in screen
  // coordinates.
  ScreenToClient(&t);
  m_nav.MoveWindow(t.right - 14 - r.Width(), t.bottom - 10 - r.Height(), r.Width(), r.Height());
}

BOOL CDlgPicProp::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMRECMOVE*>(lParam);
  // The sender is checked before the position is read, because other notifications carry a
  // different structure behind lParam.
  if (!nm || nm->hdr.idFrom != IDC_RECMOVE) return CPropertyPage::OnNotify(wParam, lParam, pResult);
  CDb3XmlView* view = m_pSheet->m_pView;
  int code = (int)nm->hdr.code;
  if (code == RMN_POSCHANGED) {
    int p = nm->position;
    // Positions count from 1 and list indices from 0, so position 5 is index 4; position 0 means
    // an empty list and changes nothing.
    if (p < 1) return TRUE;
    if (view) {
      // m_nIndex still holds the old position here, so the old thumbnail is deselected before the
      // index is replaced below.
      view->m_thumb.SetIsItemSelected(m_pSheet->m_nIndex, 0);
      view->m_thumb.SetIsItemSelected(p - 1, 1);
      view->m_thumb.SetListIndex(p - 1);
      view->m_thumb.EnsureVisible(p - 1);
    }
    m_pSheet->m_nIndex = p - 1;
    ShowPhoto(p - 1);
    // This page is not among those that RebuildPages deletes, so it may ask for all of them to be
    // replaced.
    m_pSheet->RebuildPages(TRUE);
    return TRUE;
  }
  if (code == RMN_PREVBOX || code == RMN_NEXTBOX) {
    CDb3XmlDoc* doc = m_pSheet->m_pDoc;
    CScopeTabView* left = doc ? doc->GetLeftView() : nullptr;
    if (left) {
      HTREEITEM cur = left->m_tree.GetSelectedItem();
      HTREEITEM next = left->GetNeighbourBox(cur, code == RMN_PREVBOX ? 1 : 0);
      // At the first or last box there is no neighbour, and the current box is selected again.
      if (!next) next = cur;
      left->SelectBox(next);
    }
    // The size is read after SelectBox, because the list behind the pointer belongs to the
    // selected box. The new box starts at its first photo.
    int n = (int)m_pSheet->m_pBoxList->size();
    m_pSheet->m_nIndex = 0;
    m_nav.SetCount(std::max(n, 0));
    if (m_nav.GetPos() != (n ? 1 : 0)) m_nav.SetPos(n ? 1 : 0);
    m_nav.SetCount(n);
    ShowPhoto(0);
    m_pSheet->RebuildPages(TRUE);
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CDlgPicProp::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN &&
      (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_HOME || pMsg->wParam == VK_END)) {
    // The keys move just the navigator; the photo itself changes in the RMN_POSCHANGED branch of
    // OnNotify. At either end nothing moves, yet the key is still used up and does not reach the
    // grid.
    int p = m_nav.GetPos(), n = m_nav.GetCount();
    switch (pMsg->wParam) {
      case VK_PRIOR: if (p >= 2) m_nav.SetPos(p - 1); break;
      case VK_NEXT: if (p < n) m_nav.SetPos(p + 1); break;
      case VK_END: m_nav.SetPos(n); break;
      case VK_HOME: if (n > 0) m_nav.SetPos(1); break;
      default: break;
    }
    return TRUE;
  }
  return CPropertyPage::PreTranslateMessage(pMsg);
}

void CDlgPicProp::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  if (m_grid.m_hWnd) FitGridToPage(this, &m_grid);
  PlaceNavigator();
}

// ---- Image page ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPicView, CPropertyPage)

BEGIN_MESSAGE_MAP(CPicView, CPropertyPage)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPicView::CPicView(CPropPic* sheet, UINT titleId)
    : CPropertyPage(IDD_PICVIEW), m_pSheet(sheet), m_nTitleId(titleId), m_nav(2000, FALSE) {
  CString title;
  // The page adds its own tab title to the sheet, so pages must be constructed in the order of
  // their tabs. SetTabTitles puts the titles on the tabs after the first.
  title.LoadString(titleId == IDS_PHOTO_FILE ? IDS_IMAGE_TAB : titleId);
  sheet->m_titles.Add(title);
}

CPicView::~CPicView() {
  if (m_pImage) {
    m_pImage->SetDib(nullptr, 0);
    delete m_pImage;
  }
}

BOOL CPicView::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pImage = AttachImage(this, IDC_IMAGE);
  m_nav.SubclassDlgItem(IDC_RECMOVE, this);
  // The zoom is polled once a second, as the control changes it by itself when the user marks an
  // area.
  SetTimer(kTimerMagnify, 1000, nullptr);
  return TRUE;
}

void CPicView::OnDestroy() {
  KillTimer(kTimerMagnify);
  CPropertyPage::OnDestroy();
}

BOOL CPicView::OnSetActive() {
  CPropertyPage::OnSetActive();
  m_pSheet->SetCurrentPhoto(m_pSheet->m_nIndex);
  m_pSheet->SetHintText("ﾏｳｽの範囲指定で拡大、Page Up/Downキーで前/後の写真、Home/Endキーで先頭/最終の写真に移動します。");
  LayoutNavigator();
  return TRUE;
}

void CPicView::LayoutNavigator() {
  // A size message can arrive before the navigator is attached.
  if (!m_nav.m_hWnd) return;
  int n = (int)m_pSheet->m_pBoxList->size();
  m_nav.SetPos(n ? m_pSheet->m_nIndex + 1 : 0);
  m_nav.SetCount(n);
  CWnd* tab = m_pSheet->GetDlgItem(0x3020);
  if (!tab) return;
  CRect t, r;
  tab->GetWindowRect(&t);
  ScreenToClient(&t);
  m_nav.GetWindowRect(&r);
  m_nav.MoveWindow(t.right - 14 - r.Width(), t.bottom - 10 - r.Height(), r.Width(), r.Height());
  if (CWnd* text = GetDlgItem(IDC_MAGNIFY)) {
    CRect tr;
    text->GetWindowRect(&tr);
    text->MoveWindow(t.left + 20, t.bottom - 10 - tr.Height(), tr.Width(), tr.Height());
  }
}

// Loads the photo in full size, turns it as its record says and marks it as seen. Returns 0
// without an image control, for an index outside the list or for an empty path; otherwise 1, even
// when the file could not be decoded and the picture stays empty.
int CPicView::ShowPhoto(int index) {
  std::vector<int>& list = *m_pSheet->m_pBoxList;
  if (!m_pImage) return 0;
  if (index < 0 || index >= (int)list.size()) {
    m_pImage->SetDib(nullptr, 0);
    m_pImage->SetMode(0);
    m_pImage->LoadCursorA(0);
    return 0;
  }
  // The old picture is taken out of the control first, because m_dib is about to be overwritten.
  m_pImage->SetDib(nullptr, 0);
  m_pImage->Initialize();
  CString title;
  title.LoadString(m_nTitleId);
  SetWindowText(title);
  int photo = list[index];
  CString path = m_pSheet->m_pData->GetPhotoPath(photo, IDS_PHOTO_FILE);
  if (path.IsEmpty()) return 0;
  CImageDll dll;
  if (dll.LoadDib(m_dib, path, 0, 0)) {
    CPhotoRecord* rec = GetPhotoRecord(photo);
    if (rec && rec->m_nRotation) dll.RotateDib(m_dib, rec->m_nRotation);
    m_pImage->SetFileName(path, nullptr);
    m_pImage->SetDib(&m_dib, 0);
    m_pImage->SetMode(3);
    m_pImage->LoadCursorA(1);
    m_pSheet->m_pData->SetSeen(photo, 1);
    // Seeing a photo can change the state its box shows, so the icon is refreshed after SetSeen.
    if (m_pSheet->m_pDoc && m_pSheet->m_pDoc->m_hSelBox) m_pSheet->m_pDoc->UpdateBoxIcon(m_pSheet->m_pDoc->m_hSelBox);
  } else {
    m_pImage->SetDib(nullptr, 0);
  }
  // The drawing page hides the hint when it is activated; this brings it back.
  if (m_pSheet->m_hint.m_hWnd) m_pSheet->m_hint.ShowWindow(SW_SHOW);
  m_pImage->SetFocus();
  return 1;
}

void CPicView::OnRecordChanged(int position) {
  int n = (int)m_pSheet->m_pBoxList->size();
  // The position counts from 1; an empty list gives index 0, which ShowPhoto rejects and answers
  // by clearing the picture.
  int index = n ? position - 1 : 0;
  CDb3XmlView* view = m_pSheet->m_pView;
  if (view && view->m_thumb.m_hWnd && n) {
    CThumbnail& t = view->m_thumb;
    t.SetIsItemSelected(t.GetListIndex(), 0);
    t.SetIsItemSelected(index, 1);
    t.SetListIndex(index);
    int cols = std::max(1, t.GetVisibleCols()), rows = std::max(1, t.GetVisibleRows());
    // Scrolls by whole rows and no further than needed. With 4 columns, 3 rows and top 8, items 8
    // to 19 are visible: index 5 sets the top to 4, while index 22 sets it to 4 * ((22 - 8) / 4) =
    // 12, so 22 lies in the last visible row.
    int top = t.GetTopIndex();
    if (top >= index)
      t.SetTopIndex(cols * (index / cols));
    else if (index >= top + cols * rows)
      t.SetTopIndex(cols * ((index - cols * (rows - 1)) / cols));
  }
  m_pSheet->m_nIndex = index;
  m_pSheet->SetCurrentPhoto(index);
  ShowPhoto(index);
  // FALSE keeps the image page, whose own code is running at this point; just the drawing page is
  // made anew.
  m_pSheet->RebuildPages(FALSE);
}

// Works out the new position, shows the photo and then moves the navigator. From position 3 of 10,
// Page Down gives position 4 and index 3. Keys other than the four return FALSE and are left to
// the caller.
BOOL CPicView::MoveByKey(UINT key) {
  int p = m_nav.GetPos(), n = m_nav.GetCount(), np = p;
  switch (key) {
    case VK_PRIOR: np = p > 1 ? p - 1 : p; break;
    case VK_NEXT: np = p < n ? p + 1 : p; break;
    case VK_END: np = n; break;
    case VK_HOME: np = n <= 0 ? p : 1; break;
    default: return FALSE;
  }
  int index = n == 0 ? 0 : np - 1;
  m_pSheet->m_nIndex = index;
  ShowPhoto(index);
  m_pSheet->RebuildPages(FALSE);
  // The index and the photo are already up to date when the navigator moves, and it is left alone
  // if the position did not change.
  if (np != p) m_nav.SetPos(np);
  m_pSheet->SetCurrentPhoto(index);
  return TRUE;
}

// Direction 1 is the previous box and 0 the next, as in GetNeighbourBox. Selecting the box comes
// before RefreshPhoto, which reads the size of the box list.
void CPicView::MoveBox(int direction) {
  CDb3XmlDoc* doc = m_pSheet->m_pDoc;
  CScopeTabView* left = doc ? doc->GetLeftView() : nullptr;
  if (!left) return;
  HTREEITEM cur = left->m_tree.GetSelectedItem();
  HTREEITEM next = left->GetNeighbourBox(cur, direction);
  if (!next) next = cur;
  left->SelectBox(next);
  m_pSheet->m_nIndex = 0;
  RefreshPhoto(0);
}

// Brings the index, the caption, the navigator, the picture and the drawing page to the given
// position after a change of box.
void CPicView::RefreshPhoto(int index) {
  int n = (int)m_pSheet->m_pBoxList->size();
  m_pSheet->m_nIndex = index;
  m_pSheet->SetCurrentPhoto(index);
  m_nav.SetPos(n ? index + 1 : 0);
  m_nav.SetCount(n);
  ShowPhoto(index);
  m_pSheet->RebuildPages(FALSE);
}

BOOL CPicView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMRECMOVE*>(lParam);
  if (nm && nm->hdr.idFrom == IDC_RECMOVE) {
    switch ((int)nm->hdr.code) {
      case RMN_POSCHANGED: OnRecordChanged(nm->position); return TRUE;
      case RMN_PREVBOX: MoveBox(1); return TRUE;
      case RMN_NEXTBOX: MoveBox(0); return TRUE;
      default: break;
    }
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CPicView::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN &&
      (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_HOME || pMsg->wParam == VK_END))
    return MoveByKey((UINT)pMsg->wParam);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

void CPicView::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  if (!m_pImage) return;
  // The scale belongs to the old window size, so it is set up again when a picture is loaded.
  if (m_pImage->GetDib()) m_pImage->InitScale();
  CRect r;
  m_pImage->GetWindowRect(&r);
  ScreenToClient(&r);
  // Keeps the upper left corner and leaves 12 pixels at the right and 50 below, where the
  // navigator and the zoom text have their place.
  m_pImage->MoveWindow(r.left, r.top, std::max(0, cx - 12 - (int)r.left), std::max(0, cy - 50 - (int)r.top));
  // Starts at the page's lower right corner and so lies just outside the visible area, whatever
  // the size.
  if (CWnd* dummy = GetDlgItem(IDC_DUMMY)) dummy->MoveWindow(cx, cy, 60, 60);
  LayoutNavigator();
}

void CPicView::OnTimer(UINT nIDEvent) {
  if (nIDEvent == kTimerMagnify) ShowMagnification(m_pImage, GetDlgItem(IDC_MAGNIFY), m_dMagnify, FALSE);
}

// ---- Reference drawing page ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPpgDraft, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgDraft, CPropertyPage)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPpgDraft::CPpgDraft(CPropPic* sheet) : CPropertyPage(IDD_PPG_DRAFT), m_pSheet(sheet) {
  sheet->m_titles.Add("参考図");
}

CPpgDraft::~CPpgDraft() {
  if (m_pImage) {
    m_pImage->SetDib(nullptr, 0);
    delete m_pImage;
  }
}

BOOL CPpgDraft::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bar.SubclassDlgItem(IDC_DRAGBAR, this);
  m_pImage = AttachImage(this, IDC_DRA_IMAGE);
  m_thumbs.SubclassDlgItem(IDC_DRA_THUMBS, this);
  m_grid.SubclassDlgItem(IDC_ITEM_GRID, this);
  m_thumbs.SetSelectMode(1);
  m_thumbs.SetGridStatus(0);
  m_thumbs.SetImageSize2(128);
  m_bar.SetMode(0, 8);
  // Layout works with the difference from m_rcLast, so that has to be set before its first call;
  // here the difference is 0 and merely the splitter position takes effect.
  GetClientRect(&m_rcLast);
  PlaceSplitter(FALSE);
  Layout(m_rcLast.Width(), m_rcLast.Height());
  m_nSel = 0;
  return TRUE;
}

BOOL CPpgDraft::OnSetActive() {
  CPropertyPage::OnSetActive();
  if (m_pSheet->m_hint.m_hWnd) m_pSheet->m_hint.ShowWindow(SW_HIDE);
  // The photo may have changed since the page was last active, so the list is built again before a
  // drawing is selected.
  LoadDrawingList();
  FillInfoGrid();
  // -1 means that the user cleared the selection with a click on empty space. A fresh page starts
  // with 0, the first drawing.
  if (m_nSel < 0) {
    ShowDrawingValues(-1);
  } else if (m_thumbs.GetListCount() > 0 && m_nSel < m_thumbs.GetListCount()) {
    m_thumbs.SetIsItemSelected(m_nSel, 1);
    ShowDrawing((int)m_thumbs.GetItemData(m_nSel));
  } else {
    ClearDrawing();
  }
  // The timer runs from activation until OnKillActive, so the zoom is not polled while another
  // page is in front.
  SetTimer(kTimerMagnify, 1000, nullptr);
  return TRUE;
}

BOOL CPpgDraft::OnKillActive() {
  KillTimer(kTimerMagnify);
  m_selected.clear();
  for (int i = 0; i < m_thumbs.GetListCount(); ++i)
    if (m_thumbs.GetIsItemSelected(i)) m_selected.push_back(i);
  return CPropertyPage::OnKillActive();
}

void CPpgDraft::OnDestroy() {
  // Leaves the bar position for the next drawing page, which RebuildPages creates after it has
  // removed this one.
  g_nDraftSplit = m_nSplit;
  CPropertyPage::OnDestroy();
}

void CPpgDraft::PlaceSplitter(BOOL clamp) {
  if (!m_bar.m_hWnd) return;
  CRect rc, bar;
  GetClientRect(&rc);
  m_bar.GetWindowRect(&bar);
  ScreenToClient(&bar);
  // With no position set, the place from the dialog is adopted as the starting value and the bar
  // stays where it is.
  if (m_nSplit == 0) {
    m_nSplit = bar.right;
    return;
  }
  if (clamp) {
    // Keeps 200 pixels free on both sides. The left limit is applied last and wins on a narrow
    // page: at a width of 300 a split of 250 becomes 100 and then 200.
    m_nSplit = std::min(m_nSplit, (int)rc.right - 200);
    m_nSplit = std::max(m_nSplit, (int)rc.left + 200);
  }
  m_bar.MoveWindow(m_nSplit + 8 - 8, bar.top, 8, bar.Height());
}

// Expects the bar to be in its new place already, so PlaceSplitter goes first. Heights and right
// edges move by the change since m_rcLast, while the inner edges follow the bar; the callers store
// the new size in m_rcLast afterwards, or the change would be counted twice.
void CPpgDraft::Layout(int cx, int cy) {
  if (!m_bar.m_hWnd || !m_pImage) return;
  int dw = cx - m_rcLast.Width(), dh = cy - m_rcLast.Height();
  CRect bar, thumbs, image, grid, text;
  auto rectOf = [&](CWnd* w, CRect& r) {
    w->GetWindowRect(&r);
    ScreenToClient(&r);
  };
  rectOf(&m_bar, bar);
  rectOf(&m_thumbs, thumbs);
  rectOf(m_pImage, image);
  rectOf(&m_grid, grid);
  CWnd* magnify = GetDlgItem(IDC_DRA_MAGNIFY);
  if (magnify) rectOf(magnify, text);
  bar.right = bar.left + 8;
  bar.bottom += dh;
  m_bar.MoveWindow(&bar);
  thumbs.right = bar.left;
  thumbs.bottom += dh;
  m_thumbs.MoveWindow(&thumbs);
  // The right edge follows the page and not the bar, so it is worked out before the left edge
  // moves.
  int imageRight = image.right + dw;
  image.left = bar.right;
  image.right = std::max((int)image.left, imageRight);
  image.bottom += dh;
  m_pImage->MoveWindow(&image);
  grid.OffsetRect(0, dh);
  grid.left = bar.right;
  grid.right += dw;
  m_grid.MoveWindow(&grid);
  if (magnify) {
    text.OffsetRect(bar.right - text.left, dh);
    text.right += dw;
    magnify->MoveWindow(&text);
  }
  CRect gc;
  m_grid.GetClientRect(&gc);
  m_grid.SetColWidth(0, 240);
  if (m_grid.GetCols() > 1) m_grid.SetColWidth(1, 1920);
  // Column widths are in twips, and the last column gets what the first two (240 + 1920 = 2160)
  // leave. At 15 twips per pixel, a client width of 504 gives 500 * 15 - 2160 = 5340.
  long rest = (gc.Width() - 4) * TwipsPerPixelX() - 2160;
  if (rest > 0 && m_grid.GetCols() > 2) m_grid.SetColWidth(2, rest);
  CRect rc;
  GetClientRect(&rc);
  // The limits for dragging: on a page 1000 wide the bar can go from 208 to 800.
  m_bar.SetLimits(CRect(rc.left + 208, rc.top, rc.right - 200, rc.bottom));
  m_thumbs.Invalidate();
}

void CPpgDraft::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  PlaceSplitter(TRUE);
  Layout(cx, cy);
  // Stored after Layout, which needs the previous size to find the change.
  GetClientRect(&m_rcLast);
}

BOOL CPpgDraft::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_DRAGBAR && HIWORD(wParam) == DBN_DRAGGED) {
    m_nDragged = m_bar.GetDragDistance();
    // The control reports a distance, which is added to the position. PlaceSplitter clamps the
    // sum, and as the page size is unchanged, Layout shifts just the edges next to the bar.
    m_nSplit += m_nDragged;
    PlaceSplitter(TRUE);
    CRect rc;
    GetClientRect(&rc);
    Layout(rc.Width(), rc.Height());
    m_rcLast = rc;
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CPpgDraft::LoadDrawingList() {
  CWaitCursor wait;
  m_thumbs.RemoveAll();
  CPhotoRecord* rec = GetPhotoRecord(m_pSheet->CurrentPhoto());
  if (!rec) return;
  // When the model has no title item, the drawings are listed with empty titles.
  int titleItem = Model().drawingItems.Find("参考図タイトル");
  for (int d = 0; d < rec->GetDrawingCount(); ++d) {
    CString title = titleItem < 0 ? CString() : rec->GetDrawingAt(d)->GetValues().TextAt(titleItem);
    int item = m_thumbs.AddItemEx(title, -1, "");
    // The item data holds the drawing's index in the record; the other methods read the index from
    // there. The picture is asked for later by THN_REQUESTIMAGE, so filling the list decodes
    // nothing.
    m_thumbs.SetItemData(item, d);
    m_thumbs.SetIsReqImage(item, 1);
  }
}

void CPpgDraft::FillInfoGrid() {
  if (!UsesCurrentFields()) {
    m_grid.ShowWindow(SW_HIDE);
    return;
  }
  m_grid.ShowWindow(SW_SHOW);
  CXmlItemTable& items = Model().drawingItems;
  SetupGridHeader(m_grid, items.Total());
  // Row 0 is the header. A repeated item takes one row for each repetition: with counts 1 and 2,
  // the first item has row 1 and the second rows 2 and 3. ShowDrawingValues walks the same order,
  // so both loops must change together.
  int r = 1;
  for (int i = 0; i < items.GetSize(); ++i) {
    int reps = items.Count(i);
    for (int k = 0; k < reps; ++k, ++r) {
      m_grid.SetTextMatrix(r, 0, DrawingFields.MarkOf(items.TextAt(i)));
      m_grid.SetTextMatrix(r, 1, ItemLabel(items.TextAt(i), k, reps));
      m_grid.SetCellAlignment(r, 2, 7);
      m_grid.SetCellBackColor(r, 2, ::GetSysColor(COLOR_WINDOW));
    }
  }
  m_grid.MoveCurrent(1, 1);
}

// Fills the value column for one drawing; -1 or a missing record empties it. Rows left after the
// last item are emptied too, so no value of the previous drawing remains.
void CPpgDraft::ShowDrawingValues(int index) {
  CPhotoRecord* rec = GetPhotoRecord(m_pSheet->CurrentPhoto());
  CDrawingRecord* d = rec && index >= 0 ? rec->GetDrawingAt(index) : nullptr;
  CXmlItemTable& items = Model().drawingItems;
  int r = 1;
  for (int i = 0; i < items.GetSize(); ++i) {
    int reps = items.Count(i);
    for (int k = 0; k < reps && r < m_grid.GetRows(); ++k, ++r)
      m_grid.SetTextMatrix(r, 2, d ? d->GetValues().TextAt(i, k) : CString());
  }
  for (; r < m_grid.GetRows(); ++r) m_grid.SetTextMatrix(r, 2, "");
}

// Loads the drawing in full size. An index of -1, an empty path or a failed load leaves the
// picture empty and clears the values as well.
void CPpgDraft::ShowDrawing(int index) {
  if (!m_pImage) return;
  m_pImage->SetDib(nullptr, 0);
  m_pImage->Initialize();
  CString title;
  CString path = index >= 0 ? m_pSheet->m_pData->GetDrawing(m_pSheet->CurrentPhoto(), index, title) : CString();
  CImageDll dll;
  if (!path.IsEmpty() && dll.LoadDib(m_dib, path, 0, 0)) {
    m_pImage->SetFileName(path, nullptr);
    m_pImage->SetDib(&m_dib, 0);
    m_pImage->SetMode(3);
    m_pImage->LoadCursorA(1);
    ShowDrawingValues(index);
  } else {
    m_pImage->SetMode(0);
    ShowDrawingValues(-1);
  }
}

void CPpgDraft::ClearDrawing() {
  if (m_pImage) {
    m_pImage->SetDib(nullptr, 0);
    m_pImage->SetMode(0);
  }
  if (CWnd* t = GetDlgItem(IDC_DRA_MAGNIFY)) t->SetWindowText("");
  // Matches the emptied text, so the timer has nothing to clear and writes the zoom of the next
  // drawing.
  m_dMagnify = 0;
  if (m_nSel >= 0 && m_nSel < m_thumbs.GetListCount()) m_thumbs.SetIsItemSelected(m_nSel, 0);
  // Remembered across a change of page: OnSetActive then shows no drawing.
  m_nSel = -1;
}

BOOL CPpgDraft::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<tagNM_THUMBVIEW*>(lParam);
  // The window handle is compared as well as the ID before the thumbnail fields behind lParam are
  // used.
  if (!nm || nm->hdr.idFrom != IDC_DRA_THUMBS || nm->hdr.hwndFrom != m_thumbs.m_hWnd)
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
  switch ((int)nm->hdr.code) {
    case THN_REQUESTIMAGE: {
      int d = (int)m_thumbs.GetItemData(nm->index);
      CString title;
      CString path = m_pSheet->m_pData->GetDrawing(m_pSheet->CurrentPhoto(), d, title);
      CDib dib;
      CImageDll dll;
      if (!path.IsEmpty() && dll.LoadDib(dib, path, 128, 0)) {
        if (CBitmap* bmp = GraphUtil::ConvBitmap(dib)) {
          // Detach hands the bitmap handle over to the picture, so deleting the CBitmap afterwards
          // frees just the wrapper. Release gives up this method's own reference once the list has
          // the picture.
          IPictureDisp* pic = CreateThumbPicture((HBITMAP)bmp->Detach());
          delete bmp;
          m_thumbs.SetListImage(nm->index, pic);
          pic->Release();
        }
      } else {
        // A drawing that cannot be loaded is no longer marked as needing an image, so the list
        // does not ask for it again and again.
        m_thumbs.SetIsReqImage(nm->index, 0);
      }
      break;
    }
    case THN_SELCHANGE: {
      m_nSel = m_thumbs.GetListIndex();
      if (m_nSel >= 0) ShowDrawing((int)m_thumbs.GetItemData(m_nSel));
      break;
    }
    case THN_MOUSEDOWN:
      if (nm->button == 1) {
        m_ptMouse = CPoint(nm->x, nm->y);
        if (m_thumbs.HitTest(nm->x, nm->y) < 0) m_thumbs.ClearSelectItem();
      }
      m_thumbs.SetFocus();
      if (nm->button == 2) m_thumbs.HideEdit();
      break;
    case THN_MOUSEUP: {
      m_ptMouse = CPoint(nm->x, nm->y);
      int item = m_thumbs.HitTest(nm->x, nm->y);
      // Releasing the button over empty space clears the drawing, not just the mark in the list.
      if (item < 0) {
        ClearDrawing();
        break;
      }
      if (nm->button == 2) {
        m_thumbs.SetListIndex(item);
        // A right click on an unselected item selects it alone, while one inside an existing
        // selection leaves that selection as it is.
        if (!m_thumbs.GetIsItemSelected(item)) {
          m_thumbs.ClearSelectItem();
          m_thumbs.SetIsItemSelected(item, 1);
        }
      }
      break;
    }
    default: break;
  }
  if (pResult) *pResult = 0;
  return TRUE;
}

void CPpgDraft::OnTimer(UINT nIDEvent) {
  if (nIDEvent == kTimerMagnify) ShowMagnification(m_pImage, GetDlgItem(IDC_DRA_MAGNIFY), m_dMagnify, TRUE);
}

// ---- Property sheet ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropPic, CPropertySheet)

BEGIN_MESSAGE_MAP(CPropPic, CPropertySheet)
  ON_WM_CREATE()
  ON_WM_SIZING()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPropPic::CPropPic(CDb3XmlView* view, std::vector<int>* boxList, CDeliveryData* data, int index, CDb3XmlDoc* doc,
                   int startPage)
    : CPropertySheet(IDS_PROP_CAPTION, view),
      m_pView(view), m_pBoxList(boxList), m_pData(data), m_nIndex(index), m_pDoc(doc), m_nStartPage(startPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~PSH_HASHELP;
}

CPropPic::~CPropPic() {
  // Frees the pages made with new. The information page is a local of ShowPropPic and is not in
  // this list.
  for (CPropertyPage* p : m_created) delete p;
}

// Turns the position in the box list into a photo number; -1 when the position lies outside the
// list, as in an empty box.
int CPropPic::CurrentPhoto() const {
  return m_nIndex >= 0 && m_nIndex < (int)m_pBoxList->size() ? (*m_pBoxList)[m_nIndex] : -1;
}

int CPropPic::OnCreate(LPCREATESTRUCT lpcs) {
  if (CPropertySheet::OnCreate(lpcs) == -1) return -1;
  ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX);
  return 0;
}

BOOL CPropPic::OnInitDialog() {
  // Until this window exists, SetHintText returns without doing anything, so it is created ahead
  // of the base class call.
  m_hint.Create("マウスによる範囲指定で部分拡大", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, CRect(0, 0, 10, 10), this,
                kHintId);
  CPropertySheet::OnInitDialog();
  if (m_nStartPage != 0 && GetPageCount() > 2)
    if (auto* draft = dynamic_cast<CPpgDraft*>(GetPage(2))) draft->m_nSplit = g_nDraftSplit;
  Placement(FALSE);
  SetTabTitles();
  LayoutButtons();
  SetCurrentPhoto(m_nIndex);
  return TRUE;
}

void CPropPic::SetCurrentPhoto(int index) {
  // The index is stored even when there is no window or photo yet; those cases affect the caption
  // alone. Index 3 of 12 photos reads as (4/12).
  m_nIndex = index;
  if (!m_hWnd) return;
  int n = (int)m_pBoxList->size();
  if (n == 0 || index < 0 || index >= n) {
    SetWindowText("");
    return;
  }
  CString caption;
  caption.Format("写真情報   %s (%d/%d)", (LPCTSTR)m_pData->GetPhotoTitle((*m_pBoxList)[index]), index + 1, n);
  SetWindowText(caption);
}

void CPropPic::SetTabTitles() {
  CTabCtrl* tab = static_cast<CTabCtrl*>(GetDlgItem(0x3020));
  if (!tab) return;
  // Tab 0 is the information page, which has no entry in m_titles, so title i belongs to tab i +
  // 1. The second test stops at the last tab there is.
  for (int i = 0; i < m_titles.GetSize() && i + 1 < tab->GetItemCount(); ++i) {
    TCITEM item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>((LPCTSTR)m_titles[i]);
    tab->SetItem(i + 1, &item);
  }
}

// Call it with TRUE from the information page and with FALSE from the image page, which would
// otherwise be deleted while its own method runs.
void CPropPic::RebuildPages(BOOL all) {
  // Created pages from the last one down; the image page stays unless all.
  while (!m_created.empty()) {
    CPropertyPage* p = m_created.back();
    if (!all && m_created.size() == 1 && dynamic_cast<CPicView*>(p)) break;
    // The first page is activated before an active page is removed, so the sheet is not left on a
    // page about to be deleted.
    if (p == GetActivePage()) SetActivePage(0);
    RemovePage(p);
    m_created.pop_back();
    delete p;
  }
  // The page constructors below add their own titles, so the list starts empty and just a kept
  // image page needs its title entered by hand.
  m_titles.RemoveAll();
  for (CPropertyPage* p : m_created)
    if (dynamic_cast<CPicView*>(p)) m_titles.Add(CString(MAKEINTRESOURCE(IDS_IMAGE_TAB)));
  int photo = CurrentPhoto();
  if (photo >= 0 && !m_pData->GetPhotoPath(photo, IDS_PHOTO_FILE).IsEmpty()) {
    if (all) {
      m_created.push_back(new CPicView(this, IDS_PHOTO_FILE));
      AddPage(m_created.back());
    }
    CPhotoRecord* rec = GetPhotoRecord(photo);
    if (rec && rec->GetDrawingCount() > 0) {
      auto* draft = new CPpgDraft(this);
      draft->m_nSplit = g_nDraftSplit;
      m_created.push_back(draft);
      AddPage(draft);
    }
  }
  SetTabTitles();
}

void CPropPic::SetHintText(LPCTSTR text) {
  if (!m_hint.m_hWnd) return;
  CWnd* tab = GetDlgItem(0x3020);
  CWnd* ok = GetDlgItem(IDOK);
  if (tab && ok) {
    CRect t, o;
    tab->GetWindowRect(&t);
    ok->GetWindowRect(&o);
    ScreenToClient(&t);
    ScreenToClient(&o);
    // The hint runs from the tab's left edge to 10 pixels before the OK button; std::max keeps the
    // width from going below 0 in a narrow sheet.
    m_hint.MoveWindow(t.left, t.bottom + 10, std::max(0, (int)(o.left - 10 - t.left)), o.Height());
  }
  m_hint.SetFont(GetFont());
  m_hint.SetWindowText(text);
}

void CPropPic::LayoutButtons() {
  if (m_hint.m_hWnd) MoveWindowTwips(&m_hint, 200, -335, -1440, -60);
  if (CWnd* ok = GetDlgItem(IDOK)) MoveWindowTwips(ok, -1440, -375, -120, -60);
}

// Sizes the tab control and the active page inside it. For a client area of 800 x 600, OnSize
// passes 800 and 592: the tab ends at 796 and 561, the page at 792 and 557, which keeps 4 pixels
// of border.
void CPropPic::LayoutTab(int cx, int h) {
  CWnd* tab = GetDlgItem(0x3020);
  if (!tab) return;
  CRect t;
  tab->GetWindowRect(&t);
  ScreenToClient(&t);
  tab->MoveWindow(t.left, t.top, std::max(0, cx - 4 - (int)t.left), std::max(0, h - 31 - (int)t.top));
  if (CPropertyPage* page = GetActivePage()) {
    CRect p;
    page->GetWindowRect(&p);
    ScreenToClient(&p);
    page->MoveWindow(p.left, p.top, std::max(0, cx - 8 - (int)p.left), std::max(0, h - 35 - (int)p.top));
  }
}

void CPropPic::OnSizing(UINT nSide, LPRECT lpRect) {
  MinimumSizing(nSide, lpRect, 480, 364);
  CPropertySheet::OnSizing(nSide, lpRect);
}

void CPropPic::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  // WM_SIZE can come before the sheet's buttons exist; there is nothing to lay out then.
  if (!GetDlgItem(IDOK) || !GetDlgItem(IDCANCEL)) return;
  LayoutButtons();
  LayoutTab(cx, cy - 8);
  // The sheet offers OK alone; the Cancel and Help buttons are hidden again after each change of
  // size.
  if (CWnd* c = GetDlgItem(IDCANCEL)) c->ShowWindow(SW_HIDE);
  if (CWnd* h = GetDlgItem(9)) h->ShowWindow(SW_HIDE);
  Invalidate();
}

void CPropPic::Placement(BOOL save) {
  CString section;
  if (!section.LoadString(IDS_ENV_SECTION)) return;
  CWinApp* app = AfxGetApp();
  if (!save) {
    RestoreWindowRect(this, "PropPicRect");
    // With no stored value the sheet opens maximized. The flag is just noted here and carried out
    // in OnShowWindow.
    m_bZoomOnShow = app->GetProfileInt(section, "PropPicZoomed", 1) != 0;
    return;
  }
  // A minimized sheet stores nothing, so the last useful placement survives. A maximized one
  // stores the flag but not its rectangle, which keeps the former normal size.
  if (IsIconic()) return;
  if (IsZoomed()) {
    app->WriteProfileInt(section, "PropPicZoomed", 1);
  } else {
    app->WriteProfileInt(section, "PropPicZoomed", 0);
    SaveWindowRect(this, "PropPicRect");
  }
}

void CPropPic::OnShowWindow(BOOL bShow, UINT nStatus) {
  CPropertySheet::OnShowWindow(bShow, nStatus);
  if (bShow && m_bZoomOnShow) {
    // Cleared first, because maximizing can bring the sheet back into this handler.
    m_bZoomOnShow = FALSE;
    ShowWindow(SW_SHOWMAXIMIZED);
  }
}

void CPropPic::OnDestroy() {
  Placement(TRUE);
  WriteDraftSplit(g_nDraftSplit);
  CPropertySheet::OnDestroy();
}

BOOL CPropPic::PreTranslateMessage(MSG* pMsg) {
  // The sheet sees the keys before its controls do, so on the image page paging works whichever
  // control has the focus. The wheel goes to the picture when the pointer is over it.
  if (auto* view = dynamic_cast<CPicView*>(GetActivePage())) {
    if (pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_HOME || pMsg->wParam == VK_END))
      return view->MoveByKey((UINT)pMsg->wParam);
    if (pMsg->message == WM_MOUSEWHEEL && view->m_pImage && view->m_pImage->HitTest()) {
      view->m_pImage->SendMessage(WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CPropertySheet::PreTranslateMessage(pMsg);
}

int ShowPropPic(CDb3XmlView* view, std::vector<int>* boxList, CDeliveryData* data, int index, CDb3XmlDoc* doc,
                int startPage) {
  // The registry is read while no position is known; later sheets take over the one left by the
  // last drawing page.
  if (g_nDraftSplit == 0) g_nDraftSplit = ReadDraftSplit();
  CPropPic sheet(view, boxList, data, index, doc, startPage);
  CDlgPicProp info(&sheet);
  // The information page comes first and is not entered in m_created, so RebuildPages leaves it in
  // place.
  sheet.AddPage(&info);
  int photo = sheet.CurrentPhoto();
  if (photo >= 0 && !data->GetPhotoPath(photo, IDS_PHOTO_FILE).IsEmpty()) {
    sheet.m_created.push_back(new CPicView(&sheet, IDS_PHOTO_FILE));
    sheet.AddPage(sheet.m_created.back());
    CPhotoRecord* rec = GetPhotoRecord(photo);
    if (rec && rec->GetDrawingCount() > 0) {
      auto* draft = new CPpgDraft(&sheet);
      draft->m_nSplit = g_nDraftSplit;
      sheet.m_created.push_back(draft);
      sheet.AddPage(draft);
    }
    // A start page that this photo does not have is ignored: page 2 is asked for, but without
    // drawings there are two pages, so the sheet opens on page 0.
    if (startPage > 0 && startPage < sheet.GetPageCount()) sheet.m_psh.nStartPage = (UINT)startPage;
  }
  return sheet.DoModal();
}

// ---- Drawing selection --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgDraSelect, CResizingDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgDraSelect::CDlgDraSelect(CPhotoRecord* photo, CWnd* pParent)
    : CResizingDialog(IDD_DRA_SELECT, pParent), m_pPhoto(photo) {}

BOOL CDlgDraSelect::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_DRA_LIST, this);
  AddResizeCtrl(IDC_DRA_LIST, kStretchWidth | kStretchHeight);
  AddResizeCtrl(IDOK, kMoveRight);
  AddResizeCtrl(IDCANCEL, kMoveRight);
  int titleItem = Model().drawingItems.Find("参考図タイトル");
  // The rows are added in the order of the drawings; a null photo gives an empty list.
  for (int d = 0; m_pPhoto && d < m_pPhoto->GetDrawingCount(); ++d)
    m_list.AddString(titleItem < 0 ? CString() : m_pPhoto->GetDrawingAt(d)->GetValues().TextAt(titleItem));
  RestoreWindowRect(this, "DraSelRect");
  UpdateOk();
  return TRUE;
}

void CDlgDraSelect::UpdateOk() {
  // GetSelCount works on a list with multiple selection; on a single-selection list it returns -1,
  // and OK would stay disabled.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_list.GetSelCount() > 0);
}

LRESULT CDlgDraSelect::OnKickIdle(WPARAM, LPARAM) {
  UpdateOk();
  return 0;
}

BOOL CDlgDraSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_DRA_LIST) {
    if (HIWORD(wParam) == LBN_SELCHANGE) UpdateOk();
    if (HIWORD(wParam) == LBN_DBLCLK) {
      UpdateOk();
      OnOK();
      // OnOK has ended the dialog by now, so the double click is not passed on.
      return TRUE;
    }
  }
  return CResizingDialog::OnCommand(wParam, lParam);
}

void CDlgDraSelect::OnOK() {
  // A double click calls OnOK directly, past the disabled button, so the selection is tested here
  // once more.
  if (m_list.GetSelCount() <= 0) return;
  m_result.clear();
  // Collects the selected rows in ascending order; the caller reads their positions from m_result.
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (m_list.GetSel(i) > 0) m_result.push_back(i);
  CResizingDialog::OnOK();
}

void CDlgDraSelect::OnDestroy() {
  SaveWindowRect(this, "DraSelRect");
  CResizingDialog::OnDestroy();
}

// ---- Drawing windows -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrawingWnd, CResizingDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CDrawingWnd::CDrawingWnd(CDb3XmlDoc* doc, CDeliveryData* data, int item, int drawing)
    : CResizingDialog(IDD_DRAWING_WND, nullptr), m_pDoc(doc), m_pData(data), m_nItem(item), m_nDrawing(drawing) {}

CDrawingWnd::~CDrawingWnd() {
  if (m_pImage) {
    m_pImage->SetDib(nullptr, 0);
    delete m_pImage;
  }
}

BOOL CDrawingWnd::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_pImage = AttachImage(this, IDC_DRAWING_IMAGE);
  AddResizeCtrl(IDC_DRAWING_IMAGE, kStretchWidth | kStretchHeight);
  CString title;
  CString path = m_pData->GetDrawing(m_nItem, m_nDrawing, title);
  // The title is filled in by GetDrawing, so the caption can be set only after that call.
  SetWindowText("参考図  " + title);
  CImageDll dll;
  if (m_pImage && !path.IsEmpty() && dll.LoadDib(m_dib, path, 0, 0)) {
    m_pImage->SetFileName(path, nullptr);
    m_pImage->SetDib(&m_dib, 0);
    m_pImage->SetMode(3);
    m_pImage->LoadCursorA(1);
  } else if (m_pImage) {
    m_pImage->SetMode(0);
  }
  return TRUE;
}

// The window is modeless: the usual close through Cancel would merely hide it, so it is destroyed
// here.
void CDrawingWnd::OnClose() { DestroyWindow(); }

CDrawingWnd* ShowDrawingWnd(CDb3XmlDoc* doc, CDeliveryData* data, int photo, int drawing) {
  auto* wnd = new CDrawingWnd(doc, data, photo, drawing);
  if (!wnd->Create(IDD_DRAWING_WND, AfxGetMainWnd())) {
    delete wnd;
    return nullptr;
  }
  CRect rc;
  wnd->GetWindowRect(&rc);
  // Shifts each window by the number of its drawing, so several opened together do not cover one
  // another: drawing 2 lies 60 pixels right and down.
  rc.OffsetRect(30 * drawing, 30 * drawing);
  wnd->MoveWindow(&rc);
  wnd->ShowWindow(SW_SHOW);
  return wnd;
}

// ---- File properties ---------------------------------------------------------------------------------

CString FormatKindName(LPCTSTR path) {
  static const char* const kNames[] = {"未サポート", "Photo CD", "Flash Pix", "BITMAP", "JPEG",
                                       "GIF",        "TIFF",     "RLE",       "不明"};
  int kind = GetImageFileType(path);
  // The type number is the index into the names, so 4 gives "JPEG ファイル". A number outside the
  // table is shown as the unsupported type.
  if (kind < 0 || kind > 8) kind = 0;
  return CString(kNames[kind]) + " ファイル";
}

CFilePropDlg::CFilePropDlg(CWnd* pParent, LPCTSTR path, void* dib)
    : CDialog(IDD_FILE_PROP, pParent), m_strPath(path), m_pDib(dib) {}

BOOL CFilePropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_FP_NAME, splitefname(m_strPath));
  SetDlgItemText(IDC_FP_FORMAT, FormatKindName(m_strPath));
  unsigned long w = 0, h = 0, bits = 0;
  CImageDll dll;
  // The file itself is asked first. If that fails, the size and depth come from the header of the
  // picture passed in as a global memory handle; without one they stay 0.
  if (!dll.GetInfoImage(m_strPath, w, h, bits) && m_pDib) {
    if (auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(m_pDib))) {
      w = (unsigned long)bih->biWidth;
      // The height in a bitmap header is negative when the rows run from top to bottom.
      h = (unsigned long)std::abs(bih->biHeight);
      bits = bih->biBitCount;
      GlobalUnlock(m_pDib);
    }
    // Type 5 is GIF, which has at most 8 bits per pixel, while its decoded picture may have more:
    // 24 is shown as 8.
    if (GetImageFileType(m_strPath) == 5 && bits > 7) bits = 8;
  }
  CString size;
  size.Format("%lu X %lu (%luBitColors)", w, h, bits);
  SetDlgItemText(IDC_FP_PICSIZE, size);
  WIN32_FIND_DATA fd;
  HANDLE find = FindFirstFile(m_strPath, &fd);
  // When the file is not found, the size and both dates are left as the dialog has them. The
  // search handle can be closed at once, as fd already holds the data.
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    CString bytes;
    // The size comes in two 32-bit halves; a high part of 1 with a low part of 0 means 4294967296
    // bytes.
    FormatByteSize(bytes, ((ULONGLONG)fd.nFileSizeHigh << 32) | fd.nFileSizeLow);
    SetDlgItemText(IDC_FP_SIZE, bytes);
    const char* format = "%Y/%m/%d %H:%M:%S";
    SetDlgItemText(IDC_FP_CREATED, CTime(fd.ftCreationTime).Format(format));
    SetDlgItemText(IDC_FP_WRITTEN, CTime(fd.ftLastWriteTime).Format(format));
  }
  return TRUE;
}
