// The reference drawing page: its controls, activation with the drawing
// locks, the two views of the items, the current drawing, selection and
// keys, the context menu, renaming, deleting, full view and layout.
#include "PlanInternal.h"

#include <algorithm>

#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DraCab.h"
#include "Dib.h"
#include "Draft.h"
#include "ExGridCtrl.h"
#include "ImageWnd.h"
#include "InfoStatic.h"
#include "Picture.h"
#include "SmallDlgs.h"
#include "StrExt.h"
#include "Thumbnail.h"
#include "XRegKey.h"
#include "imgfile.h"
#include "resource.h"

namespace {

// OnTimer handles this timer itself and passes any other to the base class.
const UINT kTimerZoom = 102;
// The bars' thickness in pixels, which LayoutControls and the limits in MoveSplit both use.
const int kSplitThick = 8;
const char kOptionsSub[] = "MAIN/OPTIONS";

// The colour depth's name in the image information.
const char* ColorName(int bits)
{
    switch (bits) {
    case 1: return "MONO";
    case 4: return "16";
    case 8: return "256";
    case 16: return "High color";
    case 24:
    case 32: return "True color";
    // Any other depth is shown as unknown.
    default: return "不明";
    }
}

}  // namespace

// Returns the fallback when the registry value is absent or can't be read, so callers needn't tell
// the two apart.
DWORD ReadOption(const char* name, DWORD fallback)
{
    DWORD value = 0;
    return GetRegData(kOptionsSub, name, REG_DWORD, &value, sizeof value) == ERROR_SUCCESS ? value : fallback;
}

void SetThumbBackground(CThumbnail* thumb, BOOL photo)
{
    // Photos and drawings have separate colours, told apart by the 1 at the end of the value name.
    // BACKMODE is shared by both.
    COLORREF fore = ReadOption(photo ? "FORECOLOR1" : "FORECOLOR", 0xC0C0C0);
    COLORREF back = ReadOption(photo ? "BACKCOLOR1" : "BACKCOLOR", 0xFFFFFF);
    thumb->SetBackGroundPattern((long)fore, (long)back, (short)ReadOption("BACKMODE", 5));
}

// Returns a picture that the caller must Release, or NULL when the image can't be turned into a
// bitmap.
IPictureDisp* ThumbPictureOf(CDib& dib)
{
    CBitmap* bmp = GraphUtil::ConvBitmap(dib);
    if (!bmp) return NULL;
    // Detach takes the GDI handle out of the CBitmap. Without it, deleting bmp would destroy the
    // bitmap the picture is to be made from.
    HBITMAP h = (HBITMAP)bmp->Detach();
    delete bmp;
    return h ? CreateThumbPicture(h) : NULL;
}

const char kOptionsKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";
// InitGrid loads the field history from this key under HKEY_CURRENT_USER.
const char kHistoryKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/HISTORY";

CString NameNoExt(const char* path)
{
    CString name = NameWithExt(path);
    int dot = name.ReverseFind('.');
    // Only the last extension goes: "a.b.jpg" gives "a.b". A name that starts with its sole dot,
    // such as ".jpg", is kept whole, so the result isn't empty.
    return dot > 0 ? name.Left(dot) : name;
}

CString NameWithExt(const char* path)
{
    // NULL counts as an empty path.
    CString p = path ? path : "";
    // Both kinds of separator may occur in one path, so the later one counts. Without any, the
    // result is -1 and Mid(0) returns the whole text.
    int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    return p.Mid(slash + 1);
}

CString ExtOf(const char* path)
{
    // The folder part is cut off first, so a dot in a folder name isn't taken for an extension:
    // "a.b/plan" gives an empty one.
    CString name = NameWithExt(path);
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot) : CString();
}

CString AppCaption()
{
    CString caption;
    if (CWnd* main = AfxGetMainWnd()) main->GetWindowText(caption);
    // Without a main window, or when it has no title, the application's name is used; if that is
    // missing too, the caption stays empty.
    if (caption.IsEmpty() && AfxGetApp() && AfxGetApp()->m_pszAppName) caption = AfxGetApp()->m_pszAppName;
    return caption;
}

// ================================================================ CDraSplitter

BEGIN_MESSAGE_MAP(CDraSplitter, CStatic)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CDraSplitter::CDraSplitter() : m_bVertical(TRUE), m_nMin(0), m_nMax(0x7FFF), m_bTracking(FALSE) {}

void CDraSplitter::OnLButtonDown(UINT, CPoint)
{
    m_bTracking = TRUE;
    // The bar is narrow and the pointer soon leaves it; the capture keeps the moves coming until
    // the button is released.
    SetCapture();
}

void CDraSplitter::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking) return;
    CWnd* parent = GetParent();
    CPoint at = point;
    // The point arrives in the bar's own coordinates, while the limits and SetWindowPos work in
    // those of the parent.
    MapWindowPoints(parent, &at, 1);
    // With limits 208 and 750, a drag to 150 stops at 208. If the limits cross in a small window,
    // the lower one wins.
    int pos = std::max(m_nMin, std::min(m_nMax, (int)(m_bVertical ? at.x : at.y)));
    CRect r;
    GetWindowRect(&r);
    parent->ScreenToClient(&r);
    if (m_bVertical)
        SetWindowPos(NULL, pos, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
        SetWindowPos(NULL, r.left, pos, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CDraSplitter::OnLButtonUp(UINT, CPoint)
{
    // A button release that didn't start with a press on the bar is ignored.
    if (!m_bTracking) return;
    m_bTracking = FALSE;
    ReleaseCapture();
    CRect r;
    GetWindowRect(&r);
    GetParent()->ScreenToClient(&r);
    // The parent learns the new place only when the drag ends. The page then lays out its panes
    // once in OnSplitMoved instead of at each move.
    GetParent()->SendMessage(WM_DRA_SPLITMOVED, GetDlgCtrlID(), m_bVertical ? r.left : r.top);
}

BOOL CDraSplitter::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(::LoadCursor(NULL, m_bVertical ? IDC_SIZEWE : IDC_SIZENS));
    // TRUE stops further handling, which could put another cursor back.
    return TRUE;
}

// ================================================================ CDraftPage

IMPLEMENT_DYNCREATE(CDraftPage, CPropertyPage)

CString CDraftPage::m_useid;
// Twips per pixel: 1440 / 96 = 15 is the start value, and OnInitDialog replaces both with the
// screen's own.
int CDraftPage::s_nTwipsX = 15;
int CDraftPage::s_nTwipsY = 15;

// The notifications of the thumbnails, and those of the grid, each share one handler that switches
// on the code. A new code needs an entry here and a case there.
BEGIN_MESSAGE_MAP(CDraftPage, CPropertyPage)
ON_COMMAND(ID_DRAFT_ADD, OnDraftAdd)
ON_COMMAND(ID_DRAFT_CLIP, OnDraftClip)
ON_COMMAND(ID_DRAFT_TWAIN, OnDraftTwain)
ON_COMMAND(ID_LINK_DRA, OnLinkDra)
ON_BN_CLICKED(IDC_BTN_LINK, OnBtnLink)
ON_COMMAND(ID_DRAFT_CLR, OnDarftClr)
ON_COMMAND(ID_LINK_PIC, OnLinkPic)
ON_COMMAND(ID_DRAFT_DEL, OnDraftDel)
ON_COMMAND(ID_DRAFT_EDITLABEL, OnDraftEditlabel)
ON_COMMAND(ID_POP_DRATHUMB_S, OnPopDrathumbS)
ON_COMMAND(ID_POP_DRATHUMB, OnPopDrathumb)
ON_COMMAND(ID_POP_DRALIST, OnPopDralist)
ON_BN_CLICKED(IDC_BTN_VIEW, OnBtnVw)
ON_BN_CLICKED(IDC_BTN_ADD, OnBtnAdd)
ON_COMMAND(ID_DRAFT_EXP, OnDraftExp)
ON_COMMAND(ID_SEND_MAIL, OnSendMail)
ON_COMMAND(ID_DRACAB_ADD, OnDracabAdd)
ON_COMMAND(ID_DRACAB_RENAME, OnDracabRename)
ON_COMMAND(ID_DRACAB_DEL, OnDracabDel)
ON_UPDATE_COMMAND_UI(ID_DRACAB_ADD, OnUpdateNothing)
ON_UPDATE_COMMAND_UI(ID_DRACAB_RENAME, OnUpdateNothing)
ON_UPDATE_COMMAND_UI(ID_DRACAB_DEL, OnUpdateNothing)
ON_NOTIFY(THN_MOUSEDOWN, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_MOUSEUP, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_MOUSEMOVE, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_SELCHANGE, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_REQUESTIMAGE, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_ENDLABELEDIT, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_DRA_LIST, OnListItemChanged)
ON_NOTIFY(NM_CLICK, IDC_DRA_LIST, OnListClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_DRA_LIST, OnListKeyDown)
ON_NOTIFY(NM_RCLICK, IDC_DRA_LIST, OnListRClick)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_DRA_LIST, OnListEndLabelEdit)
ON_NOTIFY(LVN_BEGINDRAG, IDC_DRA_LIST, OnListBeginDrag)
ON_NOTIFY(TVN_SELCHANGED, IDC_DRA_TREE, OnTreeSelChanged)
ON_NOTIFY(TVN_SELCHANGING, IDC_DRA_TREE, OnTreeSelChanging)
ON_NOTIFY(NM_RCLICK, IDC_DRA_TREE, OnTreeRClick)
ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_DRA_TREE, OnTreeBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDIT, IDC_DRA_TREE, OnTreeEndLabelEdit)
ON_NOTIFY(EXGN_ENDEDITING, IDC_DRA_GRID, OnGridNotify)
ON_NOTIFY(EXGN_CLICKCELL, IDC_DRA_GRID, OnGridNotify)
ON_NOTIFY(EXGN_KEYDOWN, IDC_DRA_GRID, OnGridNotify)
ON_NOTIFY(EXGN_KEYPRESS, IDC_DRA_GRID, OnGridNotify)
ON_NOTIFY(1144, IDC_DRA_VIEW, OnChangeSize)
ON_MESSAGE(WM_DRA_SPLITMOVED, OnSplitMoved)
ON_WM_TIMER()
ON_WM_INITMENU()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDraftPage::CDraftPage()
    : CPropertyPage(IDD_DRAFTPAGE), m_pConstruction(NULL), m_bManage(1), m_pPicture(NULL), m_pDBSystem(NULL),
      m_nDraCount(0), m_nDspIndex(0), m_nDspMode(0), m_bReadOnly(0), m_bFullView(0), m_bFullViewChanged(0),
      m_nSplitX(0), m_nSplitY(0), m_pDraCab(NULL), m_dwItemColor(0xFAE5D3), m_pThumb(new CThumbnail),
      m_pViewer(new CImage), m_pGrid(new CExGridCtrl), m_pGuide(new CInfoStatic), m_pBtnView(new CBmpButton),
      m_pBtnLink(new CBmpButton), m_pBtnAdd(new CBmpButton), m_bMenuLoaded(FALSE), m_pDropTarget(NULL),
      m_pDib(NULL), m_nPressButton(0), m_nListKey(0), m_crGuide(::GetSysColor(COLOR_INFOBK)), m_dLastZoom(-1),
      m_bEditStarted(0), m_bTreeFilled(FALSE), m_bActive(FALSE), m_bInitDone(FALSE), m_hDropItem(NULL)
{
    // The template and the window classes are this library's.
    m_hResource = rc::ThisModule();
    // The dialog template creates these controls by class name, so both classes must be registered
    // before the page's window is made.
    CThumbnail::RegisterWindowClass(rc::ThisModule());
    CExGridCtrl::RegisterWindowClass(rc::ThisModule());
}

// Deletes the drawings in m_arOwned and the control objects made by the constructor. m_pDraCab is
// closed with Exit but not deleted here.
CDraftPage::~CDraftPage()
{
    for (int i = 0; i < m_arOwned.GetSize(); ++i) delete static_cast<CDraft*>(m_arOwned[i]);
    delete m_pDropTarget;
    if (m_pDraCab) m_pDraCab->Exit();
    delete m_pDib;
    delete m_pThumb;
    delete m_pViewer;
    delete m_pGrid;
    delete m_pGuide;
    delete m_pBtnView;
    delete m_pBtnLink;
    delete m_pBtnAdd;
}

void CDraftPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DRA_THUMB, *m_pThumb);
    DDX_Control(pDX, IDC_DRA_LIST, m_list);
    DDX_Control(pDX, IDC_DRA_TREE, m_tree);
    DDX_Control(pDX, IDC_DRA_VIEW, *m_pViewer);
    DDX_Control(pDX, IDC_DRA_GRID, *m_pGrid);
    DDX_Control(pDX, IDC_DRA_INFO, m_info);
    DDX_Control(pDX, IDC_DRA_GUIDE, *m_pGuide);
    DDX_Control(pDX, IDC_DRA_ZOOM, m_zoom);
    DDX_Control(pDX, IDC_SPLIT_V, m_splitV);
    DDX_Control(pDX, IDC_SPLIT_H, m_splitH);
    DDX_Control(pDX, IDC_BTN_VIEW, *m_pBtnView);
    DDX_Control(pDX, IDC_BTN_LINK, *m_pBtnLink);
    DDX_Control(pDX, IDC_BTN_ADD, *m_pBtnAdd);
}

// Tells the two hosts of the page apart: the drawing sheet, with its box tree and remembered
// layout, or another property sheet.
BOOL CDraftPage::IsSheetHost()
{
    CWnd* parent = GetParent();
    return parent && parent->IsKindOf(RUNTIME_CLASS(CDraftSheet));
}

CDraftSheet* CDraftPage::GetDraftSheet() { return IsSheetHost() ? static_cast<CDraftSheet*>(GetParent()) : NULL; }

// For kind 7 the page has no attribute grid and no guide, and its list has a single column.
int CDraftPage::IsConstructionKind7() { return m_pConstruction && m_pConstruction->GetEnterKbn() == 7; }

// The one way from an item index to its record. The slots hold drawings, or links when m_pPicture
// is set. NULL comes back for an index out of range and for a slot emptied during deletion.
CDBRecord* CDraftPage::ItemRecord(int index)
{
    if (index < 0 || index >= m_arDraft.GetSize()) return NULL;
    return reinterpret_cast<CDBRecord*>(m_arDraft[index]);
}

BOOL CDraftPage::OnInitDialog()
{
    PlanResources res;
    CPropertyPage::OnInitDialog();
    if (HDC dc = ::GetDC(NULL)) {
        // 96 dots per inch give 15 twips per pixel, 144 give 10. It must precede InitGrid, which
        // uses both values for its sizes.
        s_nTwipsX = 1440 / std::max(1, ::GetDeviceCaps(dc, LOGPIXELSX));
        s_nTwipsY = 1440 / std::max(1, ::GetDeviceCaps(dc, LOGPIXELSY));
        ::ReleaseDC(NULL, dc);
    }
    m_info.SetColor(::GetSysColor(COLOR_BTNFACE));
    InitGrid();
    m_pThumb->SetGridStatus(0);
    m_pThumb->SetImageSize2(128);
    SetBackGround();
    m_splitV.m_bVertical = TRUE;
    m_splitH.m_bVertical = FALSE;
    if (CDraftSheet* sheet = GetDraftSheet()) {
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        static const char* const columns[] = {"参考図ﾀｲﾄﾙ", "参考図ﾌｧｲﾙ日本語名", "付加情報"};
        // Kind 7 shows the title alone. UpdateListColumns and OnDestroy use the same rule, so
        // columns 1 and 2 aren't touched when they don't exist.
        int count = IsConstructionKind7() ? 1 : 3;
        // Widths come from the sheet, where OnDestroy leaves them; one not yet set falls back to
        // 120.
        for (int i = 0; i < count; ++i)
            m_list.InsertColumn(i, columns[i], LVCFMT_LEFT, sheet->m_nListWidth[i] > 0 ? sheet->m_nListWidth[i] : 120);
    }
    m_pBtnView->LoadBitmap(IDB_DRA_VIEW);
    m_pBtnLink->LoadBitmap(IDB_DRA_LINK);
    m_pBtnAdd->LoadBitmap(IDB_DRA_ADD);
    // The order matters: SelectIcon is called with 0 for a linked drawing and 1 for one that can
    // be deleted.
    const UINT icons[] = {IDI_DRA_LINKED, IDI_DRA_FREE};
    for (int i = 0; i < 2; ++i)
        if (HICON icon = ::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(icons[i])))
            if (IPictureDisp* pic = CreateThumbIconPicture(icon)) {
                m_pThumb->SetListIcon(i, pic);
                pic->Release();
            }
    if (CWnd* parent = GetParent()) {
        // The hint belongs to the parent sheet, because it lies below the tab, outside the page.
        // OnDestroy therefore destroys it explicitly.
        m_hint.Create("", WS_CHILD, CRect(0, 0, 10, 10), parent);
        m_hint.SetFont(GetFont());
    }
    // Until now OnSize and LayoutControls did nothing, since the controls they move weren't ready.
    m_bInitDone = TRUE;
    return TRUE;
}

void CDraftPage::SetBackGround()
{
    SetThumbBackground(m_pThumb, m_pPicture != NULL);
    // The present colour serves as the fallback, so a missing setting leaves it as it is.
    m_dwItemColor = ReadOption("COLOR_STD_THUMB1", m_dwItemColor);
}

// ---- Views ---------------------------------------------------------------------------

void CDraftPage::AddItemViews(CDBRecord* record, const char* title)
{
    // Appends the item to both views. The caller must add the record at the same place in
    // m_arDraft, because an index is used for all three.
    int index = m_pThumb->AddItem(title, -1);
    if (index < 0) index = m_pThumb->GetCount() - 1;
    m_pThumb->SetItemData(index, (long)(LONG_PTR)record);
    int row = m_list.InsertItem(m_list.GetItemCount(), title);
    m_list.SetItemData(row, (DWORD_PTR)record);
    UpdateListColumns(record, row);
    // A link gets the item colour. A drawing gets the icon that tells whether it can be deleted.
    if (m_pPicture)
        m_pThumb->SetItemColor(index, m_dwItemColor);
    else if (m_pConstruction && record)
        m_pThumb->SelectIcon(index, m_pConstruction->CanDeleteDra(static_cast<CDraft*>(record)) ? 1 : 0);
}

void CDraftPage::UpdateListColumns(CDBRecord* record, int row)
{
    if (!record || IsConstructionKind7()) return;
    m_list.SetItemText(row, 1, record->JPFName());
    m_list.SetItemText(row, 2, record->AddInfo());
}

// Builds both views anew from m_arDraft, after which item i is the same drawing in the array, the
// thumbnails and the list.
int CDraftPage::CreateDraThumb()
{
    CWaitCursor wait;
    m_pThumb->RemoveAll();
    m_list.DeleteAllItems();
    for (int i = 0; i < m_arDraft.GetSize(); ++i) {
        CDBRecord* record = ItemRecord(i);
        // An empty slot still gets an entry, without a title, so the indexes of the later items
        // stay right.
        AddItemViews(record, record ? record->DraName() : CString());
    }
    return 1;
}

void CDraftPage::GetSelectedItems(CDWordArray& out)
{
    out.RemoveAll();
    // The view in use holds the valid selection; the other is brought up to date when the mode
    // changes. The indexes come out in rising order, which lets callers remove items by going
    // backwards.
    if (m_nDspMode == 2) {
        for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;) out.Add((DWORD)m_list.GetNextSelectedItem(pos));
    } else {
        for (int i = 0; i < m_pThumb->GetCount(); ++i)
            if (m_pThumb->GetIsItemSelected(i)) out.Add((DWORD)i);
    }
}

int CDraftPage::SetPageTitle(const char* text)
{
    CPropertySheet* sheet = GetSheet();
    // If GetSheet finds nothing, the parent itself is tried as a property sheet.
    if (!sheet) sheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent());
    if (!sheet) return 1;
    CTabCtrl* tab = sheet->GetTabControl();
    int index = sheet->GetPageIndex(this);
    if (tab && index >= 0) {
        TCITEM item = {};
        item.mask = TCIF_TEXT;
        // SetItem only reads the text, so the constness can be cast away.
        item.pszText = const_cast<char*>(text);
        tab->SetItem(index, &item);
    }
    return 1;
}

void CDraftPage::ReloadTitle()
{
    // The tab shows the title and the item count, such as "Title  (5)". m_nDraCount must therefore
    // be right before this call.
    m_strPageTitle.Format("%s  (%d)", (LPCTSTR)m_strTitle, m_nDraCount);
    SetPageTitle(m_strPageTitle);
}

// Takes one item out of both views, the array and the count. The record itself isn't freed; the
// callers see to that beforehand.
void CDraftPage::RemoveThumb(int index)
{
    if (index < 0 || index >= m_arDraft.GetSize()) return;
    // The current item is unloaded while its index is still valid in the views. Afterwards
    // m_nDspIndex is -1 and the correction below doesn't apply.
    if (index == m_nDspIndex) UnLoadDraft();
    m_pThumb->RemoveAt(index);
    m_list.DeleteItem(index);
    m_arDraft.RemoveAt(index);
    // The current item moves down when one before it goes: with 4 current, removing 2 makes it 3.
    if (m_nDspIndex > index) --m_nDspIndex;
    --m_nDraCount;
    ReloadTitle();
}

// ---- Current drawing -----------------------------------------------------------------

void CDraftPage::UnLoadDraft()
{
    if (m_pViewer->GetSafeHwnd()) {
        // The viewer lets go of the image before m_pDib, which owns it, is deleted.
        m_pViewer->SetDib(NULL, 0);
        m_pViewer->SetMode(0);
    }
    delete m_pDib;
    m_pDib = NULL;
    m_strInfo.Empty();
    if (m_info.GetSafeHwnd()) m_info.SetWindowText("");
    if (m_zoom.GetSafeHwnd()) m_zoom.SetWindowText("");
    // The old selection is cleared with the old index, so this has to happen before m_nDspIndex
    // becomes -1.
    if (m_pThumb->GetSafeHwnd() && m_nDspIndex >= 0 && m_nDspIndex < m_pThumb->GetCount())
        m_pThumb->SetIsItemSelected(m_nDspIndex, 0);
    if (m_list.GetSafeHwnd() && m_nDspIndex >= 0) m_list.SetItemState(m_nDspIndex, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_nDspIndex = -1;
    // Empties the grid and the guide, and needs the new index for the hint in full view.
    LoadDraData(-1);
}

// Composes the image information in m_strInfo without showing it; LoadDraft puts it on the panel.
// The record must be a drawing, not a link, because it is cast to CDraft.
void CDraftPage::LoadInfo(CDBRecord* record)
{
    m_strInfo.Empty();
    if (!record) return;
    record->Init();
    CString path;
    int color = 0, width = 0, height = 0, size = 0;
    record->GetField("DRA_SAVEPATH", path);
    record->GetField("DRA_COLOR", color);
    record->GetField("DRA_WIDTH", width);
    record->GetField("DRA_HEIGHT", height);
    record->GetField("DRA_FILESIZE", size);
    CString full = static_cast<CDraft*>(record)->GetDraFileName();
    record->Exit();
    // The size is rounded up to whole kilobytes: 1 byte gives 1 KB, 1024 give 1 and 1025 give 2.
    m_strInfo.Format("●画像情報\r\nMIME\t%s\r\n色数\t%s\r\n解像度\t%dx%d\r\nサイズ\t%dKB\r\n内部ファイル名\r\n%s",
                     (LPCTSTR)FileCheck::GetMime(full), ColorName(color), width, height, (size + 1023) / 1024,
                     (LPCTSTR)NameWithExt(full));
}

// Loads the drawing's image and hands it to the viewer, while the page keeps ownership through
// m_pDib.
void CDraftPage::LoadDraImage(CDBRecord* record)
{
    CDib* dib = new CDib;
    CString file;
    // The size argument is -1 here, where the thumbnails ask for 128.
    if (record && record->LoadDib(*dib, -1)) {
        file = static_cast<CDraft*>(record)->GetDraFileName();
        // The new image goes in before the old one is deleted, so the viewer isn't left with a
        // freed image.
        CDib* old = m_pViewer->SetDib(dib, 0);
        // The viewer usually returns the image that m_pDib holds, and the next line deletes that.
        // Only a different one is deleted here, or it would be freed twice.
        if (old != m_pDib) delete old;
        delete m_pDib;
        m_pDib = dib;
        // The drawing can be edited in the viewer if the page isn't read-only, IsCopyDra agrees
        // and the file is a JPEG.
        BOOL editable = !m_bReadOnly && static_cast<CDraft*>(record)->IsCopyDra() &&
                        FileCheck::GetMime(file) == "image/jpeg";
        m_pViewer->SetMode(file.IsEmpty() ? 0 : (editable ? 19 : 3));
        if (m_bManage) {
            m_pViewer->SetFullImage(m_bFullView);
            // The viewer gets the file name only for an editable drawing on a managing page.
            if (editable) m_pViewer->SetFileName(file, NULL);
        }
    } else {
        delete dib;
        // Without an image the viewer is emptied first, then the page's image is freed. LoadDraft
        // fills the grid again afterwards, so the attributes show even when the file can't be
        // read.
        m_pViewer->SetDib(NULL, 0);
        delete m_pDib;
        m_pDib = NULL;
        m_pViewer->SetMode(0);
        LoadDraData(-1);
    }
}

// Makes the item current: information, image and then attributes. A negative index is refused with
// 0 and changes nothing.
int CDraftPage::LoadDraft(int index)
{
    if (index < 0) return 0;
    CDBRecord* item = ItemRecord(index);
    // In photo mode the item is the link: the drawing behind it is read.
    CDraft* behind = NULL;
    CDBRecord* record = item;
    if (m_pPicture && item) {
        behind = static_cast<CDraftLink*>(item)->GetDraft();
        record = behind;
    }
    // Set before the loading starts, because LoadDraData uses it for the title and position in the
    // full view hint.
    m_nDspIndex = index;
    LoadInfo(record);
    LoadDraImage(record);
    // The drawing got from the link was needed just for the two calls above; the viewer shows
    // m_pDib, not this object.
    delete behind;
    // The grid takes the item itself, so in photo mode it shows and edits the fields of the link.
    LoadDraData(index);
    m_info.SetWindowText(m_strInfo);
    return 1;
}

// ---- Activation ----------------------------------------------------------------------

void CDraftPage::EnumLockRecords(CObArray& out, CPtrArray& owned)
{
    // The drawings are returned in owned and the caller has to delete them; out is merely emptied.
    out.RemoveAll();
    owned.RemoveAll();
    if (m_pPicture) {
        for (int i = 0; i < m_arDraft.GetSize(); ++i)
            if (CDraft* d = m_pPicture->GetDraft(i)) owned.Add(d);
    } else if (m_pConstruction) {
        CArray<DRAINFO, DRAINFO&> list;
        // On a construction the drawings come from EnumDra, not from the items in m_arDraft.
        m_pConstruction->EnumDra(list);
        for (int i = 0; i < list.GetSize(); ++i)
            if (CDraft* d = m_pConstruction->ItemDra(list[i].lNo)) owned.Add(d);
    }
}

// Locks (1) or unlocks (0) the drawings the page shows; while locking, a
// drawing held by another user makes the page read-only.
void CDraftPage::LockAll(int lock)
{
    CObArray unused;
    CPtrArray drawings;
    EnumLockRecords(unused, drawings);
    for (int i = 0; i < drawings.GetSize(); ++i) {
        CDraft* d = static_cast<CDraft*>(drawings[i]);
        if (lock) {
            // The lock is requested first and then queried, so the answer 2 means that someone
            // else holds the drawing.
            d->SetLock();
            if (d->IsLock(0) == 2) {
                // One such drawing is enough to make the whole page read-only.
                m_bReadOnly = 1;
                CString owner, id;
                d->GetOwnerID(id);
                // m_useid remembers the last owner reported, so several drawings held in a row by
                // one user bring up one message. OnDestroy empties it, and a new page reports
                // again.
                if (m_useid != id) {
                    m_useid = id;
                    d->GetOwnerName(owner);
                    CString format, text;
                    {
                        PlanResources res;
                        format.LoadString(IDS_DRAFT_LOCKED);
                    }
                    text.Format(format, (LPCTSTR)owner);
                    ::MessageBox(m_hWnd, text, AppCaption(), MB_OK | MB_ICONINFORMATION);
                }
            }
        } else {
            d->ClearLock();
        }
        // The objects served for the locking alone. Unlocking fetches new ones through
        // EnumLockRecords.
        delete d;
    }
}

// Brings the page up in a fixed order: views, menu, locks, current drawing, tree, layout. The
// locks come before the drawing is loaded, because they decide whether it can be edited.
BOOL CDraftPage::OnSetActive()
{
    PlanResources res;
    m_bActive = TRUE;
    CreateDraThumb();
    m_hint.ShowWindow(SW_SHOW);
    m_nDspMode = 1;
    m_pViewer->LoadCursorA(1);

    // Loaded once for the life of the page; the removals below are made by position and would take
    // out further commands if repeated.
    if (m_bManage && !m_bMenuLoaded && m_menu.LoadMenu(IDR_DRAFTMENU)) {
        m_bMenuLoaded = TRUE;
        CMenu* popup = m_menu.GetSubMenu(0);
        int count = popup->GetMenuItemCount();
        if (IsSheetHost()) {
            // The higher position goes first. With 12 entries these are 8 and 0; removing 0 first
            // would move the other one.
            popup->RemoveMenu(count - 4, MF_BYPOSITION);
            popup->RemoveMenu(0, MF_BYPOSITION);
        } else {
            popup->RemoveMenu(count - 1, MF_BYPOSITION);
            popup->RemoveMenu(count - 2, MF_BYPOSITION);
            // Positions from the end downwards and then 1, so each removal leaves the next
            // position unchanged.
            popup->RemoveMenu(count - 3, MF_BYPOSITION);
            popup->RemoveMenu(1, MF_BYPOSITION);
        }
    }

    LockAll(1);
    if (m_bReadOnly) {
        m_pBtnAdd->ShowWindow(SW_HIDE);
        m_pBtnLink->ShowWindow(SW_HIDE);
    }
    if (CDraftSheet* sheet = GetDraftSheet()) {
        sheet->m_nActiveIndex = sheet->GetPageIndex(this);
        sheet->EnableOK();
    }

    // Without a current drawing, full view takes the first item. If there is none, full view is
    // switched off, as it would have nothing to show.
    if (m_nDspIndex < 0) {
        if (m_bFullView && m_arDraft.GetSize() > 0) {
            SelectOnly(0);
            LoadDraft(0);
        } else {
            m_bFullView = 0;
            LoadDraData(-1);
        }
    } else if (m_nDspIndex < m_arDraft.GetSize()) {
        SelectOnly(m_nDspIndex);
        LoadDraft(m_nDspIndex);
    } else {
        // The index lies past the end, which can happen when the array has become shorter.
        UnLoadDraft();
    }

    // Once a second OnTimer refreshes the zoom display and looks for a drawing saved in the
    // viewer.
    SetTimer(kTimerZoom, 1000, NULL);
    // Matches m_nDspMode, set to 1 above.
    m_pThumb->ShowWindow(SW_SHOW);
    m_list.ShowWindow(SW_HIDE);

    // The box tree appears in the drawing sheet only, and there not on a page that shows a photo's
    // links without managing them.
    BOOL tree = IsSheetHost() && (m_bManage || !m_pPicture);
    m_tree.ShowWindow(tree ? SW_SHOW : SW_HIDE);
    m_splitH.ShowWindow(tree ? SW_SHOW : SW_HIDE);
    // The tree is filled at the first activation and keeps its state when the user comes back to
    // the page.
    if (tree && !m_bTreeFilled) {
        m_bTreeFilled = TRUE;
        m_treeImages.Create(IDB_DRACAB, 16, 1, RGB(255, 255, 255));
        m_tree.SetImageList(&m_treeImages, TVSIL_NORMAL);
        InitCabinetTree();
        // Dropping into boxes changes data, so the tree accepts it on a managing page only.
        if (m_bManage && !m_pDropTarget) {
            m_pDropTarget = new CDraDropTarget(this);
            m_pDropTarget->Register(&m_tree);
        }
    }
    // Has to follow the showing of the tree, because the layout asks whether the tree is visible.
    LayoutControls();
    m_bFullViewChanged = 0;
    if (CWnd* parent = GetParent())
        if (CMenu* sys = parent->GetSystemMenu(FALSE)) sys->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SetInfoMessage();
    return CPropertyPage::OnSetActive();
}

BOOL CDraftPage::OnKillActive()
{
    KillTimer(kTimerZoom);
    // An open cell editor is closed before the page is left and its locks are given up.
    if (m_pGrid->GetSafeHwnd()) m_pGrid->HideControl();
    GetSelectedItems(m_arSelect);
    m_hint.ShowWindow(SW_HIDE);
    if (CWnd* parent = GetParent())
        if (CMenu* sys = parent->GetSystemMenu(FALSE)) sys->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    // Undoes the locking of OnSetActive. m_bActive then tells OnDestroy that nothing is left to
    // unlock.
    LockAll(0);
    m_bActive = FALSE;
    return CPropertyPage::OnKillActive();
}

void CDraftPage::OnDestroy()
{
    if (CDraftSheet* sheet = GetDraftSheet())
        if (m_bManage) {
            // The sheet keeps the splitter positions and column widths beyond this page;
            // OnInitDialog reads the widths back.
            sheet->m_nSplitX = m_nSplitX;
            sheet->m_nSplitY = m_nSplitY;
            int count = IsConstructionKind7() ? 1 : 3;
            for (int i = 0; i < count; ++i) sheet->m_nListWidth[i] = m_list.GetColumnWidth(i);
        }
    // If the page is destroyed while still active, OnKillActive hasn't released the locks, so it
    // is done here.
    if (m_bActive) LockAll(0);
    m_bActive = FALSE;
    m_useid.Empty();
    // The drop target is withdrawn while the tree window still exists; its object goes in the
    // destructor.
    if (m_pDropTarget) m_pDropTarget->Revoke();
    if (m_hint.GetSafeHwnd()) m_hint.DestroyWindow();
    CPropertyPage::OnDestroy();
}

void CDraftPage::OnOK()
{
    // Closes an open cell editor before the base class ends the page.
    if (m_pGrid->GetSafeHwnd()) m_pGrid->HideControl();
    CPropertyPage::OnOK();
}

void CDraftPage::OnCancel()
{
    if (m_pGrid->GetSafeHwnd()) m_pGrid->HideControl();
    CPropertyPage::OnCancel();
}

BOOL CDraftPage::OnEraseBkgnd(CDC* pDC)
{
    if (m_pThumb->GetSafeHwnd()) m_pThumb->Invalidate();
    return CPropertyPage::OnEraseBkgnd(pDC);
}

// ---- Selection and keys ----------------------------------------------------------------

void CDraftPage::SelectOnly(int index)
{
    m_pThumb->ClearSelectItem();
    for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // An index out of range, such as -1, leaves both views without a selection.
    if (index < 0 || index >= m_pThumb->GetCount()) return;
    m_pThumb->SetIsItemSelected(index, 1);
    m_pThumb->SetListIndex(index);
    m_list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CDraftPage::MoveCurrent(int index)
{
    if (m_arDraft.GetSize() == 0) return;
    // Held within the items: with 5 of them, 7 becomes 4 and -1 becomes 0. The empty case has
    // returned already.
    index = std::max(0, std::min((int)m_arDraft.GetSize() - 1, index));
    if (m_pGrid->GetSafeHwnd()) m_pGrid->HideControl();
    SelectOnly(index);
    m_pThumb->EnsureVisible(index);
    m_list.EnsureVisible(index, FALSE);
    LoadDraft(index);
}

// Looks at the keys before the focused control does, so paging through the drawings works wherever
// the focus is on the page.
BOOL CDraftPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        UINT key = (UINT)pMsg->wParam;
        BOOL editing = m_pGrid->GetSafeHwnd() && m_pGrid->GetVisibleCtrl();
        int current = m_nDspIndex;
        switch (key) {
        case VK_UP:
        case VK_DOWN:
            // Up and Down stay with an open cell editor. The paging keys, Home and End change the
            // drawing even then.
            if (editing) break;
            [[fallthrough]];
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            if (current >= 0) {
                int last = (int)m_arDraft.GetSize() - 1;
                // One step back or forward, or straight to an end. At the first drawing Up gives
                // -1, which the next line refuses.
                int target = key == VK_HOME ? 0 : key == VK_END ? last : (key == VK_PRIOR || key == VK_UP) ? current - 1 : current + 1;
                if (target >= 0 && target <= last) MoveCurrent(target);
            }
            // The key is used up even if no drawing is current, so it doesn't move anything in the
            // control below.
            return TRUE;
        default: break;
        }
    }
    if (pMsg->message == WM_MOUSEWHEEL && m_pViewer->GetSafeHwnd()) {
        CRect r;
        m_pViewer->GetWindowRect(&r);
        CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
        // The wheel message goes to the window with the focus. It is passed on when the pointer is
        // over the viewer, but not if the viewer is already the receiver.
        if (r.PtInRect(pt) && pMsg->hwnd != m_pViewer->GetSafeHwnd()) {
            m_pViewer->SendMessage(WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    if (ProcessMessage(*pMsg)) return TRUE;
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CDraftPage::OnThumbNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* nm = reinterpret_cast<tagNM_THUMBVIEW*>(pNMHDR);
    switch ((int)pNMHDR->code) {
    case THN_MOUSEDOWN: {
        // The selection handler needs to know which button caused the change, so it is kept from
        // the press.
        m_nPressButton = nm->button;
        CPoint pt(nm->x, nm->y);
        if (nm->button == 1) m_ptPress = pt;
        if (m_pThumb->HitTest(pt.x, pt.y) < 0) m_pThumb->ClearSelectItem();
        if (nm->button == 2) m_pThumb->HideEdit();
        break;
    }
    case THN_SELCHANGE: {
        // For the left button the point of the press decides which item is loaded; for the right
        // button it is the pointer's present place, because m_ptPress isn't updated then.
        CPoint pt = m_ptPress;
        if (m_nPressButton == 2) {
            ::GetCursorPos(&pt);
            m_pThumb->ScreenToClient(&pt);
        }
        int index = m_pThumb->HitTest(pt.x, pt.y);
        if (index >= 0) LoadDraft(index);
        break;
    }
    case THN_MOUSEUP: {
        int index = m_pThumb->HitTest(nm->x, nm->y);
        if (nm->button == 2 && index >= 0) {
            // CanEditLable and OnDraftEditlabel later use this point to find the item the menu was
            // opened on.
            m_ptThumbMenu = CPoint(nm->x, nm->y);
            m_pThumb->SetListIndex(index);
            // An item outside the selection becomes the sole selected one; a right click within
            // the selection leaves it alone, so the commands apply to all of it.
            if (!m_pThumb->GetIsItemSelected(index)) {
                m_pThumb->ClearSelectItem();
                m_pThumb->SetIsItemSelected(index, 1);
                // A right click doesn't replace a drawing already shown.
                if (m_nDspIndex < 0) LoadDraft(index);
            }
            CPoint screen;
            ::GetCursorPos(&screen);
            ShowPopup(0, screen);
        } else if (index < 0) {
            // A release on the empty area leaves no drawing current.
            UnLoadDraft();
        }
        break;
    }
    case THN_MOUSEMOVE:
        // Only drawings on a managing page can be dragged, not the links of a photo.
        if ((nm->button & 1) && !m_pPicture && m_bManage) {
            CPoint pt(nm->x, nm->y);
            // The pointer has to travel more than 11 pixels in one direction, so a shaky click
            // isn't a drag: from 100, 111 is too little and 112 starts it. The press must also
            // have been on an item.
            if ((abs(pt.x - m_ptPress.x) > 11 || abs(pt.y - m_ptPress.y) > 11) &&
                m_pThumb->HitTest(m_ptPress.x, m_ptPress.y) >= 0) {
                HGLOBAL block;
                {
                    CWaitCursor wait;
                    block = copyDragDropThumbnail();
                }
                // Without the right to edit the drag is shown but nothing takes it.
                StartDrag(block, CDBSystem::IsLock(1) ? DROPEFFECT_NONE : DROPEFFECT_COPY | DROPEFFECT_LINK);
                // Moves the remembered point off the items, so further moves can't start a second
                // drag before the next press.
                m_ptPress = CPoint(-1000, -1000);
            }
        }
        break;
    case THN_REQUESTIMAGE: {
        CDBRecord* record = ItemRecord(nm->index);
        CDib dib;
        // Thumbnails are loaded when the control asks for them, so a long list doesn't read its
        // images up front.
        if (record && record->LoadDib(dib, 128))
            if (IPictureDisp* pic = ThumbPictureOf(dib)) {
                m_pThumb->SetListImage(nm->index, pic);
                pic->Release();
            }
        if (record) m_pThumb->SetList(nm->index, record->DraName());
        break;
    }
    case THN_ENDLABELEDIT: {
        CDBRecord* record = ItemRecord(nm->index);
        // An empty or unchanged name isn't stored; the record's title is put back in the control.
        if (!record || nm->text.IsEmpty() || nm->text == record->DraName()) {
            if (record) m_pThumb->SetList(nm->index, record->DraName());
            break;
        }
        record->Init();
        record->SetName(nm->text);
        record->Exit();
        // The list has to follow, because it shows the same titles.
        m_list.SetItemText(nm->index, 0, nm->text);
        break;
    }
    default: break;
    }
}

void CDraftPage::OnListItemChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Only a change that follows Up or Down loads a drawing. Changes made by the page's own code,
    // as in SelectOnly, are ignored, and clicks are handled in OnListClick.
    if (m_nListKey != VK_UP && m_nListKey != VK_DOWN) return;
    // The key counts for one change; further notifications do nothing until the next key.
    m_nListKey = 0;
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (pos) LoadDraft(m_list.GetNextSelectedItem(pos));
}

void CDraftPage::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* ia = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    // A click beside the rows has the index -1.
    if (ia->iItem >= 0) LoadDraft(ia->iItem);
    if (m_list.GetSelectedCount() == 0) UnLoadDraft();
}

void CDraftPage::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    m_nListKey = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR)->wVKey;
}

void CDraftPage::OnListRClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CPoint screen;
    ::GetCursorPos(&screen);
    ShowPopup(0, screen);
}

void CDraftPage::OnListEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* di = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    *pResult = FALSE;
    CDBRecord* record = ItemRecord(di->item.iItem);
    // The text is NULL when the user cancels the edit. An empty or unchanged title is refused as
    // well, and the FALSE set above makes the list keep the old one.
    if (!record || !di->item.pszText || !*di->item.pszText || record->DraName() == di->item.pszText) return;
    record->Init();
    record->SetName(di->item.pszText);
    record->Exit();
    m_pThumb->SetList(di->item.iItem, di->item.pszText);
    *pResult = TRUE;
}

// ---- View modes ------------------------------------------------------------------------

void CDraftPage::OnPopDralist()
{
    m_nDspMode = 2;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        // The list was hidden, so selection and titles are copied from the thumbnails before it
        // appears.
        m_list.SetItemState(i, m_pThumb->GetIsItemSelected(i) ? LVIS_SELECTED : 0, LVIS_SELECTED);
        m_list.SetItemText(i, 0, m_pThumb->GetList(i));
    }
    if (m_nDspIndex >= 0) {
        m_list.EnsureVisible(m_nDspIndex, FALSE);
        // Gives the current drawing the focus mark, which is where the arrow keys start.
        m_list.SetItemState(m_nDspIndex, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    m_pThumb->ShowWindow(SW_HIDE);
    m_list.ShowWindow(SW_SHOW);
    m_list.SetFocus();
}

void CDraftPage::OnPopDrathumb()
{
    // Kept before the mode changes. The selection is copied only when coming from the list;
    // otherwise the hidden list's old selection would replace the one in use.
    BOOL fromList = m_nDspMode == 2;
    m_nDspMode = 1;
    m_pThumb->SetImageSize2(128);
    if (fromList)
        for (int i = 0; i < m_pThumb->GetCount(); ++i)
            m_pThumb->SetIsItemSelected(i, (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) ? 1 : 0);
    m_list.ShowWindow(SW_HIDE);
    m_pThumb->ShowWindow(SW_SHOW);
}

void CDraftPage::OnPopDrathumbS()
{
    // Runs first because it needs the old mode to decide about the selection. The two lines below
    // then change large to small.
    OnPopDrathumb();
    m_nDspMode = 0;
    m_pThumb->SetImageSize2(64);
}

void CDraftPage::OnBtnVw()
{
    PlanResources res;
    CMenu menu;
    // A fresh copy is loaded instead of using m_menu, which exists on managing pages only. Submenu
    // 1 holds the views, as submenu 2 holds the ways to add.
    if (!menu.LoadMenu(IDR_DRAFTMENU)) return;
    CRect r;
    m_pBtnView->GetWindowRect(&r);
    CMenu* popup = menu.GetSubMenu(1);
    popup->CheckMenuItem(m_nDspMode == 0 ? ID_POP_DRATHUMB_S : m_nDspMode == 2 ? ID_POP_DRALIST : ID_POP_DRATHUMB,
                         MF_BYCOMMAND | MF_CHECKED);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, r.left, r.bottom, this);
}

void CDraftPage::OnBtnAdd()
{
    PlanResources res;
    CMenu menu;
    if (!menu.LoadMenu(IDR_DRAFTMENU)) return;
    CRect r;
    m_pBtnAdd->GetWindowRect(&r);
    menu.GetSubMenu(2)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, r.left, r.bottom, this);
}

// ---- Context menu ------------------------------------------------------------------------

void CDraftPage::ShowPopup(int index, CPoint screen)
{
    // On a page that doesn't manage drawings there is no context menu.
    if (!m_bManage || !m_bMenuLoaded) return;
    if (CMenu* popup = m_menu.GetSubMenu(index))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

BOOL CDraftPage::CanEditLable()
{
    CDWordArray sel;
    GetSelectedItems(sel);
    // Only a single item can be renamed.
    if (sel.GetSize() != 1) return FALSE;
    if (m_nDspMode == 2) return TRUE;
    // In the thumbnail views the item is the one under the point where the menu was opened.
    int index = m_pThumb->HitTest(m_ptThumbMenu.x, m_ptThumbMenu.y);
    if (index < 0) return FALSE;
    int top = m_pThumb->GetTopIndex();
    // One row is added for a row that is partly visible: 3 columns and 2 full rows give 9 items,
    // so with 6 at the top, 6 to 14 qualify.
    int visible = m_pThumb->GetVisibleCols() * (m_pThumb->GetVisibleRows() + 1);
    return index >= top && index < top + std::max(1, visible);
}

void CDraftPage::OnInitMenu(CMenu* pMenu)
{
    CPropertyPage::OnInitMenu(pMenu);
    if (!pMenu) return;
    // GetMenuState returns -1 for a command the menu lacks, so the add-box command tells the
    // tree's menu from the items' menu.
    if (pMenu->GetMenuState(ID_DRACAB_ADD, MF_BYCOMMAND) != (UINT)-1)
        EnableBoxMenu(pMenu);
    else
        EnableContextMenu(pMenu);
}

void CDraftPage::EnableContextMenu(CMenu* pMenu)
{
    BOOL canAdd = !CDBSystem::IsLock(0), canEdit = !CDBSystem::IsLock(1), canDelete = !CDBSystem::IsLock(2);
    CDWordArray sel;
    GetSelectedItems(sel);
    int count = (int)sel.GetSize();
    // A single selected drawing that can't be deleted blocks the command for the whole selection.
    // Links in photo mode don't count here.
    BOOL deletable = TRUE;
    for (int i = 0; i < count; ++i) {
        CDBRecord* r = ItemRecord((int)sel[i]);
        if (!m_pPicture && m_pConstruction && r && !m_pConstruction->CanDeleteDra(static_cast<CDraft*>(r)))
            deletable = FALSE;
    }
    BOOL blocked = m_bReadOnly || !canAdd || !m_pConstruction;
    // With no selection counted, the commands that need one are greyed too, export and mail among
    // them.
    if (blocked) count = 0;
    // A read-only page overrides the user's own rights.
    if (m_bReadOnly) canEdit = canDelete = FALSE;
    auto set = [pMenu](UINT id, BOOL on) { pMenu->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    set(ID_LINK_DRA, !blocked);
    set(ID_DRAFT_ADD, !blocked);
    set(ID_DRAFT_TWAIN, !blocked);
    set(ID_DRAFT_DEL, canDelete && count > 0 && deletable);
    set(ID_DRAFT_CLR, canDelete && count > 0);
    set(ID_DRAFT_EXP, count > 0);
    set(ID_SEND_MAIL, count > 0);
    set(ID_LINK_PIC, count == 1 && !deletable);
    set(ID_DRAFT_EDITLABEL, canEdit && CanEditLable());
    // The paste command needs an image on the clipboard in one of these formats.
    BOOL picture = ::IsClipboardFormatAvailable(CF_BITMAP) || ::IsClipboardFormatAvailable(CF_DIB) ||
                   ::IsClipboardFormatAvailable(CF_METAFILEPICT);
    set(ID_DRAFT_CLIP, !blocked && canAdd && picture);
    pMenu->CheckMenuItem(ID_POP_DRATHUMB_S, MF_BYCOMMAND | (m_nDspMode == 0 ? MF_CHECKED : MF_UNCHECKED));
    pMenu->CheckMenuItem(ID_POP_DRATHUMB, MF_BYCOMMAND | (m_nDspMode == 1 ? MF_CHECKED : MF_UNCHECKED));
    pMenu->CheckMenuItem(ID_POP_DRALIST, MF_BYCOMMAND | (m_nDspMode == 2 ? MF_CHECKED : MF_UNCHECKED));
}

// ---- Renaming and deleting -----------------------------------------------------------------

void CDraftPage::OnDraftEditlabel()
{
    // The visible view decides where the label is edited: in the list the first selected row,
    // otherwise the thumbnail under the menu point.
    if (m_list.IsWindowVisible()) {
        POSITION pos = m_list.GetFirstSelectedItemPosition();
        if (pos) {
            m_list.SetFocus();
            m_list.EditLabel(m_list.GetNextSelectedItem(pos));
        }
        return;
    }
    int index = m_pThumb->HitTest(m_ptThumbMenu.x, m_ptThumbMenu.y);
    if (index >= 0) m_pThumb->EditLabel(index);
}

// Puts a photo with the drawing's file into the trash box and deletes the drawing. The records go
// first, in one pass, and the views follow in a second, so the selected indexes hold throughout
// the first.
void CDraftPage::OnDraftDel()
{
    if (!m_pConstruction) return;
    if (::MessageBox(m_hWnd, "指定された参考図をごみ箱に移動します。よろしいですか？", "削除の確認",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CDWordArray sel;
    GetSelectedItems(sel);
    // Without a trash box the drawings are still deleted, just without the copy.
    CBCabinet* trash = m_pConstruction->TrashBox();
    if (trash) trash->Init();
    for (int i = 0; i < sel.GetSize(); ++i) {
        CDraft* drawing = static_cast<CDraft*>(ItemRecord((int)sel[i]));
        if (!drawing) continue;
        drawing->Init();
        // File and name are read now, because the drawing is gone after DeleteDra.
        CString file = drawing->GetDraFileName(), japanese;
        drawing->GetField("参考図ファイル日本語名", japanese);
        drawing->Exit();
        if (japanese.IsEmpty()) japanese = file;
        // The drawing's file is kept as a photo of the trash box.
        if (trash)
            if (CPicture* pic = trash->CreatePic(NameNoExt(japanese))) {
                pic->Init(0);
                pic->AddPicture(file);
                pic->SetField("写真ファイル日本語名", japanese);
                pic->Exit();
            }
        if (m_pDraCab) {
            // With a box, DeleteDra is given the drawing and the page doesn't delete the object.
            // The construction's DeleteDra leaves it to the page.
            m_pDraCab->DeleteDra(drawing);
        } else {
            m_pConstruction->DeleteDra(drawing);
            delete drawing;
        }
        // Emptied at once, so ItemRecord returns NULL for it and the drawing isn't reached again.
        m_arDraft[sel[i]] = NULL;
        if (CWnd* main = AfxGetMainWnd()) main->PostMessage(1034, 300, 0);
    }
    if (trash) trash->Exit();
    // Backwards, since a removal moves the items behind it: with 0 and 2 selected, removing 2
    // first leaves 0 valid.
    for (int i = (int)sel.GetSize() - 1; i >= 0; --i) RemoveThumb((int)sel[i]);
    if (m_tree.GetSafeHwnd() && m_tree.GetRootItem()) CountTree(m_tree.GetRootItem(), 1);
}

// ---- Timer, full view and layout -----------------------------------------------------------

void CDraftPage::ShowViewerZoom()
{
    if (!m_pViewer->GetDib()) {
        m_zoom.SetWindowText("");
        // A value that no real zoom has, so the next image's zoom is written even if it equals the
        // last one.
        m_dLastZoom = -1;
        return;
    }
    double zoom = m_pViewer->GetZoom();
    // The timer calls this once a second; an unchanged value isn't written again.
    if (zoom == m_dLastZoom) return;
    m_dLastZoom = zoom;
    CString text;
    // The viewer gives a factor, so 0.5 is shown as 50.0 %.
    text.Format("倍率  %7.1f %%", zoom * 100);
    m_zoom.SetWindowText(text);
}

void CDraftPage::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kTimerZoom) {
        CPropertyPage::OnTimer(nIDEvent);
        return;
    }
    ShowViewerZoom();
    // The image editor saved the drawing: its thumbnail and view are read again.
    if (m_pViewer->m_edited && m_nDspIndex >= 0) {
        // Cleared before the reload, so one save leads to one reload.
        m_pViewer->m_edited = 0;
        if (CDBRecord* record = ItemRecord(m_nDspIndex)) {
            CDib dib;
            if (record->LoadDib(dib, 128))
                if (IPictureDisp* pic = ThumbPictureOf(dib)) {
                    m_pThumb->SetListImage(m_nDspIndex, pic);
                    pic->Release();
                }
        }
        // The full image and the file information are read again too, not just the thumbnail.
        LoadDraft(m_nDspIndex);
    }
}

CString CDraftPage::GridTitle()
{
    // Without a current drawing the title is empty, which the hint then shows between its
    // brackets.
    if (m_nDspIndex < 0) return CString();
    CDBRecord* record = ItemRecord(m_nDspIndex);
    return record ? record->DraName() : CString();
}

void CDraftPage::SetHint(const char* text)
{
    if (m_hint.GetSafeHwnd()) m_hint.SetWindowText(text);
}

void CDraftPage::OnChangeSize(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_bFullView = !m_bFullView;
    // The layout reads m_bFullView, so the flag is turned over first.
    LayoutControls();
    if (m_bFullView) {
        CString text;
        text.Format("参考図タイトル『%s』(%d/%d)", (LPCTSTR)GridTitle(), m_nDspIndex + 1, (int)m_arDraft.GetSize());
        SetHint(text);
    } else {
        SetHint("右クリックでメニューを表示します。");
    }
    m_bFullViewChanged = 1;
}

void CDraftPage::SetInfoMessage()
{
    CPropertySheet* sheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent());
    // The hint and its place exist only in a property sheet, so another parent ends it here.
    if (!m_hint.GetSafeHwnd() || !sheet) return;
    CTabCtrl* tab = sheet->GetTabControl();
    CWnd* ok = sheet->GetDlgItem(IDOK);
    if (!tab || !ok) return;
    CRect t, o;
    tab->GetWindowRect(&t);
    ok->GetWindowRect(&o);
    sheet->ScreenToClient(&t);
    sheet->ScreenToClient(&o);
    // Placed 10 pixels below the tab and 20 high, in the coordinates of the sheet that owns the
    // hint.
    m_hint.MoveWindow(t.left, t.bottom + 10, std::max(0, (int)o.left - 10), 20);
    if (!m_bFullView) SetHint(m_bManage ? "右クリックでメニューを表示します。" : "");
}

LRESULT CDraftPage::OnSplitMoved(WPARAM wParam, LPARAM lParam)
{
    // The bar's control ID tells which of the two was moved; the position is already in the page's
    // coordinates.
    if (wParam == IDC_SPLIT_V)
        m_nSplitX = (int)lParam;
    else
        m_nSplitY = (int)lParam;
    LayoutControls();
    return 0;
}

void CDraftPage::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    if (m_bInitDone) LayoutControls();
}

// Sets how far the bars can be dragged and brings the wanted positions within their limits. A
// position of 0 or less leaves the old one.
void CDraftPage::MoveSplit(int x, int y)
{
    CRect client;
    GetClientRect(&client);
    m_splitV.m_nMin = client.left + 208;
    m_splitV.m_nMax = client.right - 250;
    m_splitH.m_nMin = client.top + 108;
    m_splitH.m_nMax = client.bottom - 100;
    // With a client 1000 wide, x is held between 200 and 1000 - 250 - 8 = 742. In a narrow one the
    // lower limit wins: at 300 wide the upper limit is 42, and x becomes 200.
    if (x > 0) m_nSplitX = std::max(200, std::min(x, (int)client.right - 250 - kSplitThick));
    if (y > 0) m_nSplitY = std::max(100, std::min(y, (int)client.bottom - 100 - kSplitThick));
}

void CDraftPage::ResizeSplit()
{
    CRect client;
    GetClientRect(&client);
    // Catches what that lower limit allows: in a client 190 wide, 200 would lie outside, so the
    // bar goes to 190 - 16 = 174.
    if (m_nSplitX > client.right - 8) m_nSplitX = std::max(8, (int)client.right - 16);
}

// Places the controls for the current size, splitters and mode. It can be called at any time, and
// before OnInitDialog has finished it does nothing.
void CDraftPage::LayoutControls()
{
    if (!m_bInitDone || !GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    m_rcClient = client;
    // A splitter that hasn't been set yet starts at two fifths of the width or a third of the
    // height: 1000 by 600 gives 400 and 200. MoveSplit stores the result.
    MoveSplit(m_nSplitX > 0 ? m_nSplitX : client.Width() * 2 / 5, m_nSplitY > 0 ? m_nSplitY : client.Height() / 3);
    ResizeSplit();
    BOOL kind7 = IsConstructionKind7();
    BOOL tree = m_tree.IsWindowVisible();
    if (m_bFullView) {
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if (c != m_pViewer) c->ShowWindow(SW_HIDE);
        m_pViewer->ShowWindow(SW_SHOW);
        m_pViewer->MoveWindow(6, 8, std::max(0, (int)client.Width() - 12), std::max(0, (int)client.Height() - 16));
        return;
    }
    int x = m_nSplitX, y = m_nSplitY;
    // Left pane: buttons, the box tree and its splitter, the items.
    m_pBtnView->MoveWindow(4, 4, 42, 24);
    // The two buttons are placed from the splitter to the left: with x = 400 they begin at 354 and
    // 306.
    m_pBtnAdd->MoveWindow(x - 46, 4, 42, 24);
    m_pBtnLink->MoveWindow(x - 94, 4, 42, 24);
    m_pBtnView->ShowWindow(m_pPicture ? SW_HIDE : SW_SHOW);
    // Adding needs a managing page without foreign locks, and linking needs a photo as well.
    BOOL adding = m_bManage && !m_bReadOnly;
    m_pBtnAdd->ShowWindow(adding ? SW_SHOW : SW_HIDE);
    m_pBtnLink->ShowWindow(adding && m_pPicture ? SW_SHOW : SW_HIDE);
    int itemsTop = 32;
    if (tree) {
        m_tree.MoveWindow(4, 32, x - 8, y - 32);
        m_splitH.MoveWindow(4, y, x - 8, kSplitThick);
        // The items begin below the tree's splitter; without a tree they begin at 32, right under
        // the buttons.
        itemsTop = y + kSplitThick;
    }
    // Thumbnails and list get the same rectangle, and the mode decides further down which is
    // shown.
    m_pThumb->MoveWindow(4, itemsTop, x - 8, client.bottom - itemsTop - 4);
    m_list.MoveWindow(4, itemsTop, x - 8, client.bottom - itemsTop - 4);
    m_splitV.MoveWindow(x, 4, kSplitThick, client.bottom - 8);
    m_splitV.ShowWindow(SW_SHOW);
    // Right pane: viewer, zoom, grid, and the two panels at the bottom.
    int left = x + kSplitThick, width = client.right - left - 4;
    int panels = 90, bottom = client.bottom - 4;
    int gridHeight = kind7 ? 0 : std::max(60, (int)client.Height() / 4);
    // Worked out from the bottom up. At a height of 600, bottom is 596 and the grid 150 high, so
    // the viewer ends at 596 - 90 - 4 - 154 - 16 = 332. The zoom line then starts at 334, the grid
    // at 350 and the panels at 506.
    int viewerBottom = bottom - panels - 4 - (kind7 ? 0 : gridHeight + 4) - 16;
    m_pViewer->ShowWindow(SW_SHOW);
    m_pViewer->MoveWindow(left, 4, width, std::max(10, viewerBottom - 4));
    m_zoom.ShowWindow(SW_SHOW);
    m_zoom.MoveWindow(left, viewerBottom + 2, width, 14);
    m_pGrid->ShowWindow(kind7 ? SW_HIDE : SW_SHOW);
    m_pGuide->ShowWindow(kind7 ? SW_HIDE : SW_SHOW);
    if (!kind7) m_pGrid->MoveWindow(left, viewerBottom + 18, width, gridHeight);
    m_info.ShowWindow(SW_SHOW);
    if (kind7) {
        // Without the guide, the information panel takes the full width.
        m_info.MoveWindow(left, bottom - panels, width, panels);
    } else {
        m_info.MoveWindow(left, bottom - panels, width / 2 - 2, panels);
        // Both panels leave 2 pixels at the middle. A width of 588 gives them 292 each with a gap
        // of 4.
        m_pGuide->MoveWindow(left + width / 2 + 2, bottom - panels, width - width / 2 - 2, panels);
    }
    // The lines above show neither view, so the one that belongs to the mode is shown here and the
    // other hidden.
    if (m_nDspMode == 2) {
        m_list.ShowWindow(SW_SHOW);
        m_pThumb->ShowWindow(SW_HIDE);
    } else {
        m_pThumb->ShowWindow(SW_SHOW);
        m_list.ShowWindow(SW_HIDE);
    }
    // Grid columns in twips: the value column takes the rest.
    if (!kind7 && m_pGrid->GetCols() >= 3) {
        CRect g;
        m_pGrid->GetClientRect(&g);
        // The same sum as in InitGrid, where 2160 is the width of the first two columns. If
        // nothing is left, the value column keeps its width.
        long rest = (g.Width() - 3) * s_nTwipsX - 2160;
        m_pGrid->SetColWidth(0, 240);
        m_pGrid->SetColWidth(1, 1920);
        if (rest > 0) m_pGrid->SetColWidth(2, rest);
    }
}

// Leaves the state of the box commands alone; OnInitMenu passes their menu to EnableBoxMenu.
void CDraftPage::OnUpdateNothing(CCmdUI*) {}
