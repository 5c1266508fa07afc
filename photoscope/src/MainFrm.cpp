// The main frame, its bars and the options dialog.
#include "MainFrm.h"

#include <afxdlgs.h>

#include <ImageWnd.h>
#include <XRegKey.h>

#include <algorithm>
#include <cstring>

#include "App.h"
#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "FileInfo.h"
#include "ImageDll.h"
#include "InfoDisp.h"
#include "LeftView.h"
#include "Settings.h"
#include "resource.h"

namespace {

// Builds the frame window: status bar, two alternative tool bars, docked photo pane, and a
// splitter with the tree left and the thumbnails right. OnCreate makes and docks the bars before
// it applies the saved layout; OnClose and OnDestroy write layout, bar mode and placement back. A
// new choice in a bar's range list goes to ReloadForRange, which keeps both lists in step and
// reopens the delivery. Counts handed to the frame reach the screen through UpdateStatus. The
// photo pane keeps a pointer to the document's data, and the options dialog edits copies until OK
// writes them to Options().
const CSize kTextImage(34, 27);
// Used both for the frame's docking layout and for the photo bar's own state; BarStateFits builds
// its section names from it, such as "Control2Bar-Summary".
const char kBarState[] = "Control2Bar";
// MFC finds docked bars again by their control ID when it restores a layout, so these two IDs must
// differ from each other and stay the same between runs.
const UINT kPhotoBarId = AFX_IDW_CONTROLBAR_FIRST + 32;
const UINT kTextBarId = AFX_IDW_CONTROLBAR_FIRST + 33;

const TOOLBAR_TEXT_INFO kTexts[] = {{0, "開く"},  {1, "情報"},    {3, "印刷"},  {5, "表示"},     {7, "上へ"},
                                    {8, "下へ"},  {10, "確認"},   {11, "参考図"}, {15, "ﾊﾞｰｼﾞｮﾝ"}};

// The position in this array is the pane index UpdateStatus uses: total 0, box 1, listed 3, with
// the separator at 2. OnCreate passes the length 4 by hand, so a new pane needs a change in all
// three places.
const UINT kIndicators[] = {ID_INDICATOR_TOTAL, ID_INDICATOR_BOX, ID_SEPARATOR, ID_INDICATOR_LISTED};

}  // namespace

// Gives null when there is no main window or when it is of another class, so callers have to test
// the result.
CScopeFrame* MainFrame() { return dynamic_cast<CScopeFrame*>(AfxGetMainWnd()); }

// ---- Tree display mode bar -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTreeModeBar, CToolBarWT)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CTreeModeBar::CTreeModeBar() {
  // The bar has no window yet at construction, so the font is measured on the screen's DC. If that
  // fails, the header's default sizes 7 and 12 stay in force.
  CClientDC dc(nullptr);
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm = {};
  if (dc.GetTextMetrics(&tm)) {
    m_nAvgChar = std::max<int>(1, tm.tmAveCharWidth);
    m_nCharHeight = std::max<int>(1, tm.tmHeight);
  }
  // The DC must not be destroyed with the stock font still selected, so the former font goes back
  // first.
  dc.SelectObject(old);
}

CTreeModeBar::~CTreeModeBar() {}

int CTreeModeBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CToolBarWT::OnCreate(lpcs) == -1) return -1;
  if (!m_static.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0xFFFF)) return -1;
  // The height of 200 includes the dropped list. The width allows 30 average characters, so 180
  // pixels at an average of 6.
  if (!m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | WS_TABSTOP,
                      CRect(0, 0, 30 * m_nAvgChar, 200), this, ID_TREE_RANGE))
    return -1;
  m_combo.SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  m_combo.LimitText(32);
  return 0;
}

// The order of the strings is the range value itself: position 0 is the whole tree, 1 the tree
// within the medium, and OnCommand passes the position on unchanged to ReloadForRange.
void CTreeModeBar::FillModes() {
  if (!m_combo.m_hWnd) return;
  m_combo.ResetContent();
  m_combo.AddString("全体ツリー表示");
  m_combo.AddString("メディア内ツリー表示");
  PlaceCombo();
}

// Turns one button into a separator as wide as the combo box and lays the box over the gap. It has
// to run again whenever the buttons change size, as ApplyLargeBar does.
void CTreeModeBar::PlaceCombo() {
  if (!m_combo.m_hWnd) return;
  int index = CommandToIndex(ID_TREE_RANGE);
  // When no button carries the command yet, the third from the end is taken: with 16 buttons,
  // index 13. SetButtonInfo below gives it the command ID, so later calls find it directly.
  if (index < 0) index = GetCount() - 3;
  if (index < 0) return;
  CRect cr;
  m_combo.GetWindowRect(&cr);
  // The width is set before GetItemRect, because the rectangle read there must already have the
  // new width.
  SetButtonInfo(index, ID_TREE_RANGE, TBBS_SEPARATOR, cr.Width());
  CRect item;
  GetItemRect(index, &item);
  m_static.MoveWindow(item.left, item.top, 0, 0);
  // A height from 1 to 39 is kept; any other is replaced by the character height plus 8, for
  // example 12 + 8 = 20. The box is then centred: in an item 30 high it starts 5 below the top.
  int h = cr.Height() > 0 && cr.Height() < 40 ? cr.Height() : m_nCharHeight + 8;
  m_combo.MoveWindow(item.left, item.top + (item.Height() - h) / 2, cr.Width(), h);
  // A box that keeps a larger width (its longest entry) gets a place that
  // wide, so that it covers no button after it.
  CRect now;
  m_combo.GetWindowRect(&now);
  if (now.Width() > cr.Width()) {
    SetButtonInfo(index, ID_TREE_RANGE, TBBS_SEPARATOR, now.Width());
    GetItemRect(index, &item);
    m_combo.MoveWindow(item.left, item.top + (item.Height() - h) / 2, now.Width(), h);
  }
}

BOOL CTreeModeBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_TREE_RANGE && (HIWORD(wParam) == CBN_CLOSEUP || HIWORD(wParam) == CBN_SELCHANGE)) {
    int sel = m_combo.GetCurSel();
    // One choice can arrive both as a selection change and as the closing of the list. Comparing
    // with the last selection makes the delivery reload once, and not at all when the same entry
    // is picked again.
    if (sel >= 0 && sel != m_nLastSel) {
      m_nLastSel = sel;
      if (CScopeFrame* f = MainFrame()) f->ReloadForRange(sel);
    }
    return TRUE;
  }
  return CToolBarWT::OnCommand(wParam, lParam);
}

// ---- Photo pane of the display bar ------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPhotoPaneDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CPhotoPaneDlg::CPhotoPaneDlg() {}

CPhotoPaneDlg::~CPhotoPaneDlg() {
  if (m_pImage) {
    // The control is parted from its picture before it is deleted, since the picture lives in a
    // static CDib that the control does not own.
    m_pImage->SetDib(nullptr, 0);
    delete m_pImage;
  }
}

BOOL CPhotoPaneDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pImage = new CImage;
  // On failure the pointer goes back to null, which the other methods test before they touch the
  // picture.
  if (!m_pImage->SubclassDlgItem(IDC_IMAGE, this)) {
    delete m_pImage;
    m_pImage = nullptr;
  } else {
    m_pImage->Initialize();
  }
  m_grid.SubclassDlgItem(IDC_ITEM_GRID, this);
  return TRUE;
}

// Puts the grid in the left third, the text at the right edge and the picture in between. With cx
// = 900 the grid ends at 288, the picture starts at 298 and the text ends at 888. The std::max
// calls keep a small pane from giving negative sizes.
void CPhotoPaneDlg::Layout(int cx, int cy) {
  if (!m_grid.m_hWnd || !m_pImage) return;
  CWnd* text = GetDlgItem(IDC_PANE_TEXT);
  CRect g, t, i;
  m_grid.GetWindowRect(&g);
  ScreenToClient(&g);
  g.right = std::max((int)g.left, cx / 3 - 12);
  g.bottom = std::max((int)g.top, cy - 12);
  m_grid.MoveWindow(&g);
  if (text) {
    text->GetWindowRect(&t);
    ScreenToClient(&t);
    t.OffsetRect(cx - 12 - t.right, 0);
    text->MoveWindow(&t);
  }
  m_pImage->GetWindowRect(&i);
  ScreenToClient(&i);
  i.left = cx / 3 - 2;
  i.right = std::max((int)i.left, (text ? (int)t.left : cx) - 10);
  i.bottom = std::max((int)i.top, cy - 12);
  m_pImage->MoveWindow(&i);
  WidenLastColumn(m_grid);
}

void CPhotoPaneDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  Layout(cx, cy);
  // The picture was decoded for the old size of the control, so it is loaded again for the new
  // one.
  if (m_pData) ShowPhoto(m_nPhoto, m_pData);
  Invalidate();
}

// Remembers the data pointer even before the grid exists. A photo without a record leaves an empty
// grid laid out from the model's prototype and stores -1 as the current photo, which makes
// LoadPhoto clear the picture and OnNotify ignore zooming.
void CPhotoPaneDlg::ShowPhoto(int photo, CDeliveryData* data) {
  m_pData = data;
  if (!m_grid.m_hWnd) return;
  CWnd* text = GetDlgItem(IDC_PANE_TEXT);
  // Without photo items in the model there is nothing to lay out, so picture, grid and text are
  // hidden together.
  bool items = Model().photoItems.GetSize() > 0;
  for (CWnd* w : {(CWnd*)m_pImage, (CWnd*)&m_grid, text})
    if (w) w->ShowWindow(items ? SW_SHOW : SW_HIDE);
  if (!items) return;
  CPhotoRecord* rec = GetPhotoRecord(photo);
  SetupItemGrid(m_grid, rec ? (CXmlElementGroup&)*rec : (CXmlElementGroup&)Model().photoProto, TRUE);
  if (rec)
    FillItemGrid(m_grid, *rec);
  else
    ClearItemGrid(m_grid);
  m_nPhoto = rec ? photo : -1;
  LoadPhoto(m_nPhoto);
}

void CPhotoPaneDlg::LoadPhoto(int photo) {
  CWnd* text = GetDlgItem(IDC_PANE_TEXT);
  if (!m_pImage) return;
  if (photo < 0 || !m_pData) {
    m_pImage->SetDib(nullptr, 0);
    m_pImage->SetMode(0);
    m_pImage->LoadCursorA(0);
    if (text) text->SetWindowText("");
    return;
  }
  // The control lets go of the old picture first, because s_dib below is the same object that it
  // may still be showing.
  m_pImage->SetDib(nullptr, 0);
  m_pImage->Initialize();
  CString path = m_pData->GetPhotoPath(photo, IDS_PHOTO_FILE);
  if (path.IsEmpty()) return;
  DWORD attr = GetFileAttributes(path);
  if (attr == INVALID_FILE_ATTRIBUTES) {
    m_pImage->SetMode(0);
    if (text) text->SetWindowText("");
    return;
  }
  CRect rc;
  m_pImage->GetClientRect(&rc);
  CImageDll dll;
  static CDib s_dib;  // the pane shows one picture at a time
  CDib& dib = s_dib;
  // Decodes to the longer side of the control, so 320 for an area of 320 x 240. OnNotify loads the
  // whole picture when the user first zooms.
  if (dll.LoadDib(dib, path, std::max(rc.Width(), rc.Height()), 0)) {
    CPhotoRecord* rec = GetPhotoRecord(photo);
    // The rotation comes from the photo's record and is applied to the decoded copy, so it has to
    // be repeated after each load.
    if (rec && rec->m_nRotation) dll.RotateDib(dib, rec->m_nRotation);
    m_pImage->SetFileName(path, nullptr);
    m_pImage->SetDib(&dib, 1);
    m_pImage->SetMode(3);
    m_pImage->LoadCursorA(1);
  } else {
    m_pImage->SetMode(0);
    m_pImage->LoadCursorA(0);
  }
  CStringArray names, values;
  // Names and values come back as two lists; a name without a value at its position gets an empty
  // one instead of an access past the end.
  GetImageFileInfo(path, names, values);
  CString info;
  for (int i = 0; i < names.GetSize(); ++i)
    info += "▼" + names[i] + "\n\t" + (i < values.GetSize() ? values[i] : CString()) + "\n";
  if (text) text->SetWindowText(info);
}

BOOL CPhotoPaneDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_IMAGE && (int)hdr->code == -1 && m_pData && m_nPhoto >= 0 && m_pImage) {
    // The first zoom of the reduced picture: the whole picture.
    static CDib s_full;
    CString path = m_pData->GetPhotoPath(m_nPhoto, IDS_PHOTO_FILE);
    CImageDll dll;
    if (dll.LoadDib(s_full, path, 0, 0)) {
      CPhotoRecord* rec = GetPhotoRecord(m_nPhoto);
      if (rec && rec->m_nRotation) dll.RotateDib(s_full, rec->m_nRotation);
      // The full picture is set with 0 where the reduced one was set with 1. It has its own CDib,
      // so the reduced picture is not overwritten while the control may still use it.
      m_pImage->SetDib(&s_full, 0);
      m_pImage->LoadCursorA(1);
    } else {
      m_pImage->SetDib(nullptr, 0);
      m_pImage->SetMode(0);
    }
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CPhotoPaneDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Windows sends the wheel to the window with the focus, so it is passed on by hand when the
  // pointer is over the picture. Flags and distance are packed back into the form of the original
  // message.
  if (m_pImage && m_pImage->HitTest())
    m_pImage->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta), MAKELPARAM(pt.x, pt.y));
  return CDialog::OnMouseWheel(nFlags, zDelta, pt);
}

IMPLEMENT_DYNAMIC(CScopePhotoBar, CSizingControlBarG)

BEGIN_MESSAGE_MAP(CScopePhotoBar, CSizingControlBarG)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

int CScopePhotoBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CSizingControlBarG::OnCreate(lpcs) == -1) return -1;
  return m_dlg.Create(IDD_PHOTO_PANE, this) ? 0 : -1;
}

void CScopePhotoBar::OnSize(UINT nType, int cx, int cy) {
  // Below 400 x 100 the message is dropped before the base class sees it, and the dialog keeps its
  // last size: 399 x 300 changes nothing.
  if (cx < 400 || cy < 100) return;
  CSizingControlBarG::OnSize(nType, cx, cy);
  if (m_dlg.m_hWnd) {
    m_dlg.MoveWindow(3, 3, cx - 6, cy - 6);
    m_dlg.ShowWindow(SW_SHOW);
  }
}

// ---- Options dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgOptions, CDialog)
END_MESSAGE_MAP()

CDlgOptions::CDlgOptions(CWnd* pParent) : CDialog(IDD_OPTIONS, pParent) {}

BOOL CDlgOptions::OnInitDialog() {
  CDialog::OnInitDialog();
  CViewerOptions& o = Options();
  m_crExp = o.colorExpThumb;
  m_crAlb = o.colorAlbThumb;
  m_btnExp.SubclassDlgItem(IDC_OPT_EXP_COLOR, this);
  m_btnAlb.SubclassDlgItem(IDC_OPT_ALB_COLOR, this);
  m_btnExp.SetColor(m_crExp);
  m_btnAlb.SetColor(m_crAlb);
  if (auto* cb = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_CABCOUNT))) {
    for (const char* s : {"枚数表示なし", "(写真箱内)の枚数", "[写真箱以下]の枚数", "[写真箱以下]と(写真箱内)の枚数"})
      cb->AddString(s);
    // The stored values -1 to 2 map to the positions 0 to 3, so 1 selects the third entry. Values
    // outside the range are clamped to the nearest end; OnOK subtracts the 1 again.
    cb->SetCurSel(std::max(0, std::min(3, o.cabCount + 1)));
  }
  if (auto* cb = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_TREEOPEN))) {
    cb->AddString("すべて全開にする");
    cb->AddString("工種まで表示するように開く");
    cb->SetCurSel(o.treeOpen ? 1 : 0);
  }
  CheckRadioButton(IDC_OPT_DSP_OWN, IDC_OPT_DSP_BELOW, o.treeDspMode ? IDC_OPT_DSP_BELOW : IDC_OPT_DSP_OWN);
  CheckDlgButton(IDC_OPT_SOKUTEN, o.sokutenTab ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_OPT_CARDDRA, o.cardDraMode ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_OPT_CABHIDE, o.cabHide ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(IDC_OPT_KUBUN_STD, IDC_OPT_KUBUN_DATA, o.kunbunMode ? IDC_OPT_KUBUN_DATA : IDC_OPT_KUBUN_STD);
  return TRUE;
}

// Cancelling the colour dialog leaves the colour as it was. The result stays in the dialog's
// member, so Options() changes in OnOK and not here.
void CDlgOptions::ChooseColor(CColorButton& button, COLORREF& color) {
  CColorDialog dlg(color, CC_FULLOPEN, this);
  if (dlg.DoModal() == IDOK) color = dlg.GetColor();
  button.SetColor(color);
  button.Invalidate();
}

BOOL CDlgOptions::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_OPT_EXP_COLOR) {
      ChooseColor(m_btnExp, m_crExp);
      return TRUE;
    }
    if (LOWORD(wParam) == IDC_OPT_ALB_COLOR) {
      ChooseColor(m_btnAlb, m_crAlb);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgOptions::OnOK() {
  CViewerOptions& o = Options();
  o.colorExpThumb = m_crExp;
  o.colorAlbThumb = m_crAlb;
  if (auto* cb = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_CABCOUNT))) o.cabCount = cb->GetCurSel() - 1;
  // With nothing selected GetCurSel gives -1, which becomes 0 here.
  if (auto* cb = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_TREEOPEN))) o.treeOpen = std::max(0, cb->GetCurSel());
  o.treeDspMode = GetCheckedRadioButton(IDC_OPT_DSP_OWN, IDC_OPT_DSP_BELOW) == IDC_OPT_DSP_BELOW ? 1 : 0;
  o.sokutenTab = IsDlgButtonChecked(IDC_OPT_SOKUTEN) ? 1 : 0;
  o.cardDraMode = IsDlgButtonChecked(IDC_OPT_CARDDRA) ? 1 : 0;
  o.cabHide = IsDlgButtonChecked(IDC_OPT_CABHIDE) ? 1 : 0;
  o.kunbunMode = GetCheckedRadioButton(IDC_OPT_KUBUN_STD, IDC_OPT_KUBUN_DATA) == IDC_OPT_KUBUN_DATA ? 1 : 0;
  CDialog::OnOK();
}

// ---- Main frame ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CScopeFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CScopeFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SETTINGCHANGE()
  ON_COMMAND(ID_VIEW_TOOLBAR, OnToolBar)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateToolBar)
  ON_COMMAND(ID_TOOLBAR_MODE, OnToolBarMode)
  ON_UPDATE_COMMAND_UI(ID_TOOLBAR_MODE, OnUpdateToolBarMode)
  ON_COMMAND(ID_LARGE_TOOLBAR, OnLargeBar)
  ON_UPDATE_COMMAND_UI(ID_LARGE_TOOLBAR, OnUpdateLargeBar)
  ON_COMMAND(ID_DISPLAY_MENU, OnDisplayMenu)
  ON_COMMAND(ID_PHOTO_BAR, OnPhotoBar)
  ON_UPDATE_COMMAND_UI(ID_PHOTO_BAR, OnUpdatePhotoBar)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_TOTAL, OnUpdateIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_BOX, OnUpdateIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_LISTED, OnUpdateIndicator)
END_MESSAGE_MAP()

CScopeFrame::CScopeFrame() { memset(&m_placement, 0, sizeof m_placement); }
CScopeFrame::~CScopeFrame() {}

BOOL CScopeFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

namespace {
// The frame's placement: 44 bytes under the viewer's key; missing or
// malformed reads as zeros.
void ReadPlacement(WINDOWPLACEMENT& wp, BOOL& have) {
  memset(&wp, 0, sizeof wp);
  BYTE buf[44] = {0};
  have = GetRegData("NorvixフォトＸＭＬビューア", "plcMain", REG_BINARY, buf, sizeof buf) == ERROR_SUCCESS;
  // The stored form is eleven 32-bit integers: length, flags, show command, minimized point,
  // maximized point and the normal rectangle. WritePlacement must keep the same order.
  int32_t v[11];
  memcpy(v, buf, sizeof v);
  wp.length = sizeof wp;
  wp.flags = (UINT)v[1];
  wp.showCmd = (UINT)v[2];
  wp.ptMinPosition = CPoint(v[3], v[4]);
  wp.ptMaxPosition = CPoint(v[5], v[6]);
  wp.rcNormalPosition = CRect(v[7], v[8], v[9], v[10]);
  // The placement counts as present when the value could be read, its first integer is 44 and the
  // rectangle has a positive width.
  have = have && v[0] == 44 && wp.rcNormalPosition.right > wp.rcNormalPosition.left;
}

void WritePlacement(const WINDOWPLACEMENT& wp) {
  int32_t v[11] = {44,
                   (int32_t)wp.flags,
                   (int32_t)wp.showCmd,
                   wp.ptMinPosition.x,
                   wp.ptMinPosition.y,
                   wp.ptMaxPosition.x,
                   wp.ptMaxPosition.y,
                   wp.rcNormalPosition.left,
                   wp.rcNormalPosition.top,
                   wp.rcNormalPosition.right,
                   wp.rcNormalPosition.bottom};
  SetRegData("NorvixフォトＸＭＬビューア", "plcMain", REG_BINARY, v, sizeof v);
}

// A saved docking layout is taken only when every bar it names exists.
BOOL BarStateFits(CFrameWnd* frame, LPCTSTR profile) {
  CWinApp* app = AfxGetApp();
  CString summary;
  summary.Format("%s-Summary", profile);
  // These are the sections and keys in which MFC's SaveBarState keeps a layout. A count of 0, as
  // when nothing was saved yet, means there is no layout to load.
  int bars = (int)app->GetProfileInt(summary, "Bars", 0);
  if (bars <= 0) return FALSE;
  for (int i = 0; i < bars; ++i) {
    CString sec;
    sec.Format("%s-Bar%d", profile, i);
    int id = (int)app->GetProfileInt(sec, "BarID", 0);
    // The frame's own dock bars are stored in the same list but are not bars of the program, so
    // their IDs are passed over; any other ID must belong to a child window of the frame.
    if (id >= (int)AFX_IDW_DOCKBAR_TOP && id <= (int)AFX_IDW_DOCKBAR_FLOAT) continue;
    if (!frame->GetDlgItem(id)) return FALSE;
  }
  return TRUE;
}
}  // namespace

int CScopeFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  ReadPlacement(m_placement, m_bHavePlacement);
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 4)) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  if (!m_wndTextBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                             CRect(0, 0, 0, 0), kTextBarId) ||
      !m_wndTextBar.LoadToolBar(IDR_TOOLBAR_TEXT))
    return -1;
  m_wndTextBar.SetFullColorImage(IDB_TOOLBAR_TEXT, RGB(255, 0, 255), kTextImage.cx, kTextImage.cy);
  m_wndTextBar.InitToolBarText(kTexts, (int)(sizeof kTexts / sizeof kTexts[0]), kTextImage);
  m_wndTextBar.SetWindowText("ツールバー");
  m_wndTextBar.FillModes();
  m_wndTextBar.m_combo.SetCurSel(0);
  m_wndTextBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  // The frame has to allow docking before the first DockControlBar call, and each bar has to allow
  // it for itself as well.
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndTextBar);
  if (!m_wndPhotoBar.Create("写真情報", this, CSize(340, 340), TRUE, kPhotoBarId,
                            WS_CHILD | WS_VISIBLE | CBRS_BOTTOM))
    return -1;
  m_wndPhotoBar.EnableDocking(CBRS_ALIGN_BOTTOM);
  DockControlBar(&m_wndPhotoBar, AFX_IDW_DOCKBAR_BOTTOM);
  m_wndPhotoBar.LoadState(kBarState);
  // The photo bar starts hidden; a saved layout loaded further down can show it again.
  ShowControlBar(&m_wndPhotoBar, FALSE, FALSE);
  m_wndToolBar.SetWindowText("XMLﾂｰﾙﾊﾞｰ編集");
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  m_wndToolBar.FillModes();
  m_wndToolBar.m_combo.SetCurSel(0);
  CString section;
  section.LoadString(IDS_ENV_SECTION);
  m_nToolBarMode = (int)AfxGetApp()->GetProfileInt(section, "ToolBarMode", 1);
  m_bLargeBar = (int)AfxGetApp()->GetProfileInt(section, "LargeBar", 1);
  if (!m_bLargeBar) ApplyLargeBar();
  // Runs after all bars are created and docked, since the layout refers to them by ID.
  // ShowToolBarsByMode then follows, because the saved visibility may not match the saved tool bar
  // mode.
  if (BarStateFits(this, kBarState)) LoadBarState(kBarState);
  ShowToolBarsByMode();
  return 0;
}

BOOL CScopeFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (!m_wndSplitter.CreateStatic(this, 1, 2)) return FALSE;
  // A negative width stands for no stored width and gives 236 pixels. OnDestroy stores the current
  // column width.
  int width = Options().treeWidth < 0 ? 236 : Options().treeWidth;
  if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CScopeTabView), CSize(width, 100), pContext) ||
      !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CDb3XmlView), CSize(100, 100), pContext)) {
    m_wndSplitter.DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

CScopeTabView* CScopeFrame::GetLeftView() { return dynamic_cast<CScopeTabView*>(m_wndSplitter.GetPane(0, 0)); }
CDb3XmlView* CScopeFrame::GetThumbView() { return dynamic_cast<CDb3XmlView*>(m_wndSplitter.GetPane(0, 1)); }

void CScopeFrame::ShowToolBarsByMode() {
  CToolBar* current = m_nToolBarMode ? (CToolBar*)&m_wndTextBar : (CToolBar*)&m_wndToolBar;
  CToolBar* other = m_nToolBarMode ? (CToolBar*)&m_wndToolBar : (CToolBar*)&m_wndTextBar;
  // The current bar is shown just when it takes the place of the other one, so if the user had
  // hidden the tool bar it stays hidden.
  if (other->IsWindowVisible()) ShowControlBar(current, TRUE, FALSE);
  ShowControlBar(other, FALSE, FALSE);
}

void CScopeFrame::ApplyLargeBar() {
  m_wndTextBar.ChangeBarSize(m_bLargeBar, kTextImage);
  m_wndTextBar.RefreshFloatingBar(m_bLargeBar);
  m_wndTextBar.PlaceCombo();
  RecalcLayout();
}

void CScopeFrame::OnClose() {
  CString section;
  section.LoadString(IDS_ENV_SECTION);
  AfxGetApp()->WriteProfileInt(section, "ToolBarMode", m_nToolBarMode);
  AfxGetApp()->WriteProfileInt(section, "LargeBar", m_bLargeBar);
  // The bar states are saved before the base class call, which can destroy the frame and its bars.
  SaveBarState(kBarState);
  m_wndPhotoBar.SaveState(kBarState);
  CFrameWnd::OnClose();
}

void CScopeFrame::OnDestroy() {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp)) WritePlacement(wp);
  int cur = 0, minimum = 0;
  // During WM_DESTROY the child windows still exist, so the splitter can be asked for its column
  // width here.
  if (m_wndSplitter.m_hWnd) {
    m_wndSplitter.GetColumnInfo(0, cur, minimum);
    Options().treeWidth = cur;
  }
  CFrameWnd::OnDestroy();
}

void CScopeFrame::SetPlacedCount(int n) {
  m_nPlaced = n;
  UpdateStatus();
}

void CScopeFrame::SetListedCount(int listed, int own, int all) {
  m_nListed = listed;
  m_nBoxOwn = own;
  m_nBoxAll = all;
  UpdateStatus();
}

void CScopeFrame::UpdateStatus() {
  // The views are created inside CFrameWnd::OnCreate, before the status bar, so counts can arrive
  // early. They are kept in the members and shown by a later call.
  if (!m_wndStatusBar.m_hWnd) return;
  CString fmt, text;
  fmt.LoadString(IDS_FMT_TOTAL);
  text.Format(fmt, m_nPlaced);
  m_wndStatusBar.SetPaneText(0, text);
  fmt.LoadString(IDS_FMT_BOX);
  text.Format(fmt, m_nBoxOwn);
  CDb3XmlView* view = GetThumbView();
  CDb3XmlDoc* doc = view ? view->GetDocument() : nullptr;
  // The count of the whole box is added to its own count while the document's current class is
  // above 0.
  if (doc && doc->m_nCurClass > 0) {
    CString all;
    all.Format("（全体 %5d 件）", m_nBoxAll);
    text += all;
  }
  m_wndStatusBar.SetPaneText(1, text);
  fmt.LoadString(IDS_FMT_LISTED);
  text.Format(fmt, m_nListed);
  m_wndStatusBar.SetPaneText(3, text);
}

// MFC draws a pane as disabled, without its text, when no handler enables it.
void CScopeFrame::OnUpdateIndicator(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CScopeFrame::ReloadForRange(int range) {
  m_nRange = range;
  m_wndToolBar.m_combo.SetCurSel(range);
  m_wndTextBar.m_combo.SetCurSel(range);
  // Both bars take the new selection, so that switching bars later shows the right range and does
  // not start another reload.
  m_wndToolBar.m_nLastSel = m_wndTextBar.m_nLastSel = range;
  CScopeTabView* left = GetLeftView();
  CDb3XmlView* view = GetThumbView();
  CDb3XmlDoc* doc = view ? view->GetDocument() : nullptr;
  if (!left || !doc) return;
  // The box is remembered as a path of names, because reopening the delivery can invalidate the
  // tree handle. A path that no longer exists leaves the selection as the reload made it.
  CString path = left->GetBoxPath(left->m_tree.GetSelectedItem());
  CString xml = doc->m_strXmlPath;
  if (xml.IsEmpty()) xml = Options().loadPath + "Photo.xml";
  doc->OpenDelivery(xml, range, FALSE);
  if (view->m_tab.m_hWnd) view->m_tab.SetCurSel(0);
  HTREEITEM node = left->FindBoxPath(path);
  if (node) left->SelectBox(node);
  left->m_tree.SetFocus();
}

HMENU CScopeFrame::NewMenu() {
  m_menu.LoadMenu(IDR_MAINFRAME);
  m_menu.LoadToolbar(IDR_TOOLBAR_MENU);
  return m_menu.GetSafeHmenu();
}

void CScopeFrame::OnToolBar() {
  CToolBar* bar = m_nToolBarMode ? (CToolBar*)&m_wndTextBar : (CToolBar*)&m_wndToolBar;
  ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
}

void CScopeFrame::OnUpdateToolBar(CCmdUI* pCmdUI) {
  CToolBar* bar = m_nToolBarMode ? (CToolBar*)&m_wndTextBar : (CToolBar*)&m_wndToolBar;
  pCmdUI->SetCheck(bar->IsWindowVisible());
}

void CScopeFrame::OnToolBarMode() {
  // Visibility is read before the switch, so the new bar appears if either one was visible and
  // both stay hidden if neither was.
  BOOL visible = m_wndToolBar.IsWindowVisible() || m_wndTextBar.IsWindowVisible();
  m_nToolBarMode = !m_nToolBarMode;
  CToolBar* current = m_nToolBarMode ? (CToolBar*)&m_wndTextBar : (CToolBar*)&m_wndToolBar;
  CToolBar* other = m_nToolBarMode ? (CToolBar*)&m_wndToolBar : (CToolBar*)&m_wndTextBar;
  ShowControlBar(other, FALSE, FALSE);
  ShowControlBar(current, visible, FALSE);
}

void CScopeFrame::OnUpdateToolBarMode(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_nToolBarMode == 1); }

void CScopeFrame::OnLargeBar() {
  m_bLargeBar = !m_bLargeBar;
  ApplyLargeBar();
}

void CScopeFrame::OnUpdateLargeBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bLargeBar); }

void CScopeFrame::OnDisplayMenu() {
  int index = m_wndTextBar.CommandToIndex(ID_DISPLAY_MENU);
  CRect rc;
  if (index >= 0) m_wndTextBar.GetItemRect(index, &rc);
  m_wndTextBar.ClientToScreen(&rc);
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXT_MENU)) return;
  if (CMenu* popup = menu.GetSubMenu(2)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left, rc.bottom + 1, this);
}

BOOL CScopeFrame::IsPhotoBarVisible() const {
  return m_wndPhotoBar.m_hWnd && m_wndPhotoBar.IsWindowVisible();
}

// Does nothing while the bar is hidden, which spares the decoding; OnPhotoBar loads the selected
// photo when the bar is opened.
void CScopeFrame::ShowPhotoInBar(int photo) {
  if (!IsPhotoBarVisible()) return;
  CDb3XmlView* view = GetThumbView();
  CDb3XmlDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc) m_wndPhotoBar.m_dlg.ShowPhoto(photo, &doc->m_data);
}

void CScopeFrame::OnPhotoBar() {
  BOOL show = !IsPhotoBarVisible();
  ShowControlBar(&m_wndPhotoBar, show, FALSE);
  CDb3XmlView* view = GetThumbView();
  if (!show || !view) return;
  if (view->GetDisplayMode() == 0) view->SetDisplayMode(2);
  int item = view->m_thumb.GetListIndex();
  // The list index is a position in the current box, and m_boxList turns it into the photo number.
  // With nothing selected the index fails the test and the pane is left alone.
  if (item >= 0 && item < (int)view->m_boxList.size()) ShowPhotoInBar(view->m_boxList[item]);
}

void CScopeFrame::OnUpdatePhotoBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsPhotoBarVisible()); }

void CScopeFrame::OnUpdateDisplayMode(CCmdUI* pCmdUI) {}

// System settings can change fonts and sizes, so the button texts are made again and the bar is
// laid out anew with its combo box.
void CScopeFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CFrameWnd::OnSettingChange(uFlags, lpszSection);
  m_wndTextBar.InitToolBarText(kTexts, (int)(sizeof kTexts / sizeof kTexts[0]), kTextImage);
  ApplyLargeBar();
}
