/*
 * Shows the photos of a box in a property sheet: an information page with an editable field grid,
 * a drawings page and, for unsorted boxes, a page with the image alone. The sheet holds the shared
 * state: the box, its list of photo ids and the current index. A page moves by setting its
 * navigator; the navigator's notification calls MoveToPosition, which has the sheet change index
 * and then loads the photo. On the information page the old photo is saved before the new one is
 * locked and shown. Field access on a photo is bracketed by Init(1) and Exit().
 */
#include "PicPropSheet.h"

#include <algorithm>

#include <DBSystem.h>
#include <Draft.h>
#include <FieldHistory.h>
#include <PathFunc.h>
#include <Records.h>
#include <Recset.h>
#include <SiteFields.h>
#include <imgfile.h>

#include "DocCommands.h"
#include "FieldGrid.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

// These three are references into g_savedPlacement, so writing to them changes the saved block
// itself; the drawings page's splitter is kept beside them in dwSlideBar2.
DWORD& g_nPicPropSplit = g_savedPlacement.dwSlideBar;
WINDOWPLACEMENT& g_wpPicProp = g_savedPlacement.place;
int& g_bPicPropPlaced = g_savedPlacement.bValid;

namespace {

// Both pages use this id without a clash, because a timer id belongs to the window it was set for.
const UINT kZoomTimer = 102;
const char kFlagItem[] = "写真整理フラグ";
const char kKeyPhoto[] = "代表写真";
const char kNavHint[] = "Page Upキーで前の写真、Page Downキーで次の写真に移動します。";

COLORREF TextColor() { return ::GetSysColor(COLOR_WINDOWTEXT); }

CString Caption(CPicture* pic)
{
    CString path, text;
    if (pic) pic->GetTreePath(path);
    text.Format("写真情報 - %s", (LPCTSTR)path);
    return text;
}

// Takes the zoom as a factor, so 0.5 is shown as 50.0 %. The fixed field width keeps the digits in
// place as the number grows.
CString ZoomText(double zoom)
{
    CString s;
    s.Format("倍率  %7.1f %%", zoom * 100.0);
    return s;
}

// A null box or one that is not a CCabinet gives false, because dynamic_cast returns null for
// both. A box without a construction also counts as sorted, even if there is no no-filling
// construction to compare with.
bool IsUnsortedBox(CBCabinet* box)
{
    CCabinet* cab = dynamic_cast<CCabinet*>(box);
    return cab && cab->m_pConstruction && cab->m_pConstruction == CDBSystem::GetNoFillingCab();
}

bool DbLocked() { return g_pDBSystem && g_pDBSystem->IsDBLock(); }

// Page Up / Page Down (to the first or last with Shift), Home and End on the
// navigator; a position beyond the list stays where it is. FALSE for other keys.
bool StepByKey(CRecMoveCtrl& nav, UINT key, BOOL shift)
{
    // Positions run from 1 to n, and 0 stands for an empty list. With n = 0 no target passes the
    // range test below, yet the key still counts as handled.
    int p = nav.GetPos(), n = nav.GetCount();
    int target = p;
    switch (key) {
    case VK_PRIOR: target = shift ? 1 : p - 1; break;
    case VK_NEXT: target = shift ? n : p + 1; break;
    case VK_HOME: target = 1; break;
    case VK_END: target = n; break;
    default: return false;
    }
    // Setting the position makes the navigator report it, which saves and reloads the photo. The
    // test against p spares that work when the position would not change, such as Home on the
    // first photo.
    if (target >= 1 && target <= n && target != p) nav.SetPos(target);
    return true;
}

}  // namespace

// =====================================================================================
// The information page
// =====================================================================================

IMPLEMENT_DYNCREATE(CPpgPictImg, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgPictImg, CPropertyPage)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(1416, OnSubmitOn)
ON_BN_CLICKED(1417, OnSubmitOff)
ON_NOTIFY(EXGN_CLICKCELL, 1015, OnClickCell)
ON_NOTIFY(EXGN_DBLCLICKCELL, 1015, OnDblClickCell)
ON_NOTIFY(EXGN_KEYPRESS, 1015, OnKeyPress)
ON_NOTIFY(EXGN_KEYDOWN, 1015, OnKeyDown)
ON_NOTIFY(EXGN_ENDEDITING, 1015, OnEndEditing)
ON_NOTIFY(RMN_POSCHANGED, 1371, OnRecMove)
ON_NOTIFY(RMN_PREVBOX, 1371, OnPrevBox)
ON_NOTIFY(RMN_NEXTBOX, 1371, OnNextBox)
ON_NOTIFY(1144, 1023, OnPicOnly)
ON_CONTROL(DBN_DRAGGED, 1198, OnSplitDragged)
END_MESSAGE_MAP()

CPpgPictImg::CPpgPictImg() : CPropertyPage(IDD), m_recMove(1000, TRUE)
{
    // The dialog template creates these controls by class name, so both window classes have to be
    // registered before the page's window is made.
    CExGridCtrl::RegisterWindowClass(AfxGetInstanceHandle());
    CRecMoveCtrl::RegisterClass();
    m_bPicOnly = MainOption.m_bPicFullImage;
}

CPpgPictImg::~CPpgPictImg() {}

void CPpgPictImg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1015, m_grid);
    DDX_Control(pDX, 1023, m_viewer);
    DDX_Control(pDX, 1326, m_desc);
    DDX_Control(pDX, 1198, m_dragBar);
    DDX_Control(pDX, 1371, m_recMove);
}

BOOL CPpgPictImg::OnInitDialog()
{
    // Has to be set before the base call, which runs DoDataExchange and so attaches the navigator
    // to its window.
    m_recMove.m_nOneRow = 1;
    CPropertyPage::OnInitDialog();
    if (!m_pSheet) m_pSheet = dynamic_cast<CPshPicProp*>(GetParent());
    CConstruction* con = m_pSheet && m_pSheet->m_pDoc ? m_pSheet->m_pDoc->GetConstruction() : nullptr;
    fieldgrid::SetupFieldGrid(m_grid, sitefields::fldPicture, fieldgrid::kAll, con);
    // The saved width is unsigned; the cast makes zero and values with the top bit set fall back
    // to 4440 twips, which is 296 pixels at 15 twips per pixel.
    m_nSplit = (int)g_nPicPropSplit > 0 ? (int)g_nPicPropSplit : 4440;
    m_dragBar.SetMode(0, 0);
    RecalcLayout();
    SetTimer(kZoomTimer, 1000, nullptr);
    m_bNotify = FALSE;
    // The normal colour is remembered because ClearPicture greys the description; ShowPicture
    // restores it from here.
    m_crDesc = m_desc.GetColor();
    if (m_pSheet) {
        // The hint is a child of the sheet and not of the page, so it does not disappear with the
        // page by itself: OnSetActive shows it and OnKillActive hides it.
        m_hint.Create(kNavHint, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), m_pSheet);
        m_hint.SetFont(m_pSheet->GetFont());
        PlaceHint();
    }
    if (DbLocked() || fieldgrid::NarrowingField(con) == kKeyPhoto) {
        GetDlgItem(1416)->EnableWindow(FALSE);
        GetDlgItem(1417)->EnableWindow(FALSE);
    }
    // The callback captures this page and is stored under its window handle. OnDestroy takes it
    // out again, so it cannot be called after the page is gone.
    unsaved::Register(m_hWnd, [this](std::vector<unsaved::Entry>& out) { AddUnsaved(out); });
    return TRUE;
}

// Lists what has been typed but not written yet: the rows in m_editedRows, plus the text in an
// open cell editor. Nothing is listed when no photo is shown, or when the photo is locked by
// someone else and its edits could not be saved.
void CPpgPictImg::AddUnsaved(std::vector<unsaved::Entry>& out)
{
    if (!m_pPic || !m_pSheet || m_nShown < 0 || m_nShown >= m_pSheet->m_ids.GetSize() || m_nLockState > 1) return;
    CString where;
    where.Format("写真情報（写真番号 %ld）", (long)m_pSheet->m_ids[m_nShown]);
    // The row with an open editor is kept out of the loop, since its cell still holds the text
    // from before the edit; its typed text is taken from the control below. With no editor open
    // the value is -1, which matches no row.
    const int editing = m_grid.GetVisibleCtrl() ? m_grid.GetEditRow() : -1;
    for (int row : m_editedRows)
        if (row != editing) out.push_back({where + " - " + m_grid.GetTextMatrix(row, 1), m_grid.GetTextMatrix(row, 2)});
    if (editing > 0) {
        CString typed = m_grid.GetControlText();
        // An open editor counts when its text differs from the cell, or when the row was changed
        // in an earlier edit of the same photo.
        if (typed != m_grid.GetTextMatrix(editing, 2) ||
            std::find(m_editedRows.begin(), m_editedRows.end(), editing) != m_editedRows.end())
            out.push_back({where + " - " + m_grid.GetTextMatrix(editing, 1), typed});
    }
}

// Brings back the photo that OnKillActive let go of. The sheet's index starts at 0 and the
// navigator's position at 1, hence the + 1 below; an empty list gets position 0.
BOOL CPpgPictImg::OnSetActive()
{
    if (!CPropertyPage::OnSetActive()) return FALSE;
    if (!m_pSheet) m_pSheet = dynamic_cast<CPshPicProp*>(GetParent());
    m_nSplit = (int)g_nPicPropSplit > 0 ? (int)g_nPicPropSplit : 4440;
    if (m_pSheet && m_pSheet->m_pDoc && m_pSheet->m_pDoc->GetConstruction())
        m_nEnterKbn = m_pSheet->m_pDoc->GetConstruction()->GetEnterKbn();
    if (m_hint.GetSafeHwnd()) m_hint.ShowWindow(SW_SHOW);
    PlaceRecMove();
    UpdateControls();
    int count = m_pSheet ? (int)m_pSheet->m_ids.GetSize() : 0;
    m_recMove.SetCount(count);
    // Setting the position shows the photo (the navigator reports it).
    m_recMove.SetPos(count ? m_pSheet->m_nIndex + 1 : 0);
    return TRUE;
}

// Leaving the page saves the photo without asking and gives up its lock. With m_pPic null and
// m_nShown at -1, later saves and AddUnsaved find nothing until OnSetActive shows a photo again.
BOOL CPpgPictImg::OnKillActive()
{
    SavePicture();
    if (m_pPic) m_pPic->ClearLockFlag();
    m_pPic = nullptr;
    m_nShown = -1;
    if (m_hint.GetSafeHwnd()) m_hint.ShowWindow(SW_HIDE);
    return CPropertyPage::OnKillActive();
}

void CPpgPictImg::OnOK()
{
    g_nPicPropSplit = (DWORD)m_nSplit;
    // If another page is in front, OnKillActive has already saved this one. SavePicture returns
    // early when m_pPic is null, so a repeated call does no harm.
    if (m_pSheet && m_pSheet->GetActivePage() == this) SavePicture();
    CPropertyPage::OnOK();
}

// Does not save: by now OnOK, OnKillActive or LetGoOfRecords has written the edits, or the user
// chose to drop them. The base call comes last, while m_hWnd is still needed as the key and for
// the timer.
void CPpgPictImg::OnDestroy()
{
    MainOption.m_bPicFullImage = m_bPicOnly;
    unsaved::Unregister(m_hWnd);
    KillTimer(kZoomTimer);
    ReleasePicture();
    CPropertyPage::OnDestroy();
}

// Lets go of the lock without writing anything. To keep the edits, call SavePicture first, as
// LetGoOfRecords does.
void CPpgPictImg::ReleasePicture()
{
    if (m_pPic) m_pPic->ClearLock();
    m_pPic = nullptr;
}

// ---- moving between photos -----------------------------------------------------------

void CPpgPictImg::MoveToPosition(int p)
{
    // Comes first, while the grid still holds the old photo's values; ShowPicture overwrites them
    // further down.
    SavePicture();
    if (!m_pSheet) return;
    // An empty box has no photo to name in the title, so the box's own path is shown there and the
    // page is cleared.
    if (m_pSheet->m_ids.GetSize() == 0) {
        CString path;
        if (CCabinet* cab = dynamic_cast<CCabinet*>(m_pSheet->m_pCab)) cab->GetTreePath(path, 0);
        CString text;
        text.Format("写真情報 - %s", (LPCTSTR)path);
        m_pSheet->SetWindowText(text);
        ClearPicture();
        return;
    }
    // Positions outside the list are pulled to its ends: with 5 photos, position 9 becomes 5,
    // which is index 4.
    if (p < 1) p = 1;
    if (p > m_pSheet->m_ids.GetSize()) p = (int)m_pSheet->m_ids.GetSize();
    // Needs the old index as well as the new one, so it must run before GotoIndex overwrites
    // m_nIndex.
    if (m_pSheet->m_pDoc) docview::FollowPhoto(m_pSheet->m_pDoc, m_pSheet->m_pCab, m_pSheet->m_nIndex, p - 1);
    m_pSheet->GotoIndex(p - 1);
    m_nShown = p - 1;
    ShowPicture();
}

// Sets the navigator and leaves saving and loading to the notification it sends. The focus goes
// back to the grid so that the next key lands there.
void CPpgPictImg::MoveByKey(UINT key, BOOL shift)
{
    if (!StepByKey(m_recMove, key, shift)) return;
    if (m_grid.GetSafeHwnd() && m_grid.IsWindowEnabled()) m_grid.SetFocus();
}

void CPpgPictImg::MoveToBox(int direction)
{
    // The photo is written back while the sheet still describes its box; StepBox replaces the box
    // and the id list. After this m_pPic is null, so the SavePicture calls that follow from the
    // move write nothing.
    SavePicture();
    m_pPic = nullptr;
    m_nShown = -1;
    if (!m_pSheet || !m_pSheet->StepBox(direction)) return;
    int count = (int)m_pSheet->m_ids.GetSize();
    m_recMove.SetPos(count ? 1 : 0);
    m_recMove.SetCount(count);
    UpdateControls();
}

void CPpgPictImg::UpdateControls()
{
    if (m_pSheet) m_pSheet->EnableBoxButtons(m_recMove);
}

// ---- showing --------------------------------------------------------------------------

void CPpgPictImg::ShowPicture()
{
    if (!m_pSheet || m_nShown < 0 || m_nShown >= m_pSheet->m_ids.GetSize() || !m_pSheet->m_pCab) {
        ClearPicture();
        return;
    }
    CPicture* pic = m_pSheet->m_pCab->FindByIDPic((int)m_pSheet->m_ids[m_nShown]);
    if (!pic) {
        ClearPicture();
        return;
    }
    // ClearPicture disables the tab and the grid, so they are enabled again as soon as there is a
    // photo to show.
    if (CTabCtrl* tab = m_pSheet->GetTabControl()) tab->EnableWindow(TRUE);
    m_grid.EnableWindow(TRUE);

    // The lock is tried first and then asked about: state 2 means that someone else holds it. From
    // then on BeginEdit refuses edits and SavePicture writes nothing for this photo.
    pic->SetLock();
    m_nLockState = pic->IsLock(0);
    if (m_nLockState == 2) {
        CString owner;
        pic->GetOwnerID(owner);
        // The message comes once per owner. Paging through ten photos held by the same person
        // brings it up once; a photo held by someone else brings it up again.
        if (m_pSheet->m_strLastOwner.IsEmpty() || m_pSheet->m_strLastOwner != owner) {
            m_pSheet->m_strLastOwner = owner;
            CString name, text;
            pic->GetOwnerName(name);
            text.Format("選択の写真は%sが編集中のため、参照以外の編集操作はできません。", (LPCTSTR)name);
            // The sheet owns the box once it is on the screen; while it is
            // still being made (the first photo is shown before the sheet
            // appears) the main window does, so that the box comes up over
            // the program and not where the hidden sheet happens to lie.
            CWnd* owner = m_pSheet->IsWindowVisible() ? static_cast<CWnd*>(m_pSheet) : AfxGetMainWnd();
            ::MessageBox(owner ? owner->GetSafeHwnd() : NULL, text, AfxGetAppName(), MB_OK);
        }
    }
    CConstruction* con = m_pSheet->m_pDoc ? m_pSheet->m_pDoc->GetConstruction() : nullptr;
    CString narrowing = fieldgrid::NarrowingField(con);
    bool locked = m_nLockState >= 2;
    // Field i sits in grid row i + 1, because row 0 is the heading. SavePicture reads the values
    // back by the same rule, so the grid and fldPicture must keep the same order.
    for (int i = 0; i < sitefields::fldPicture.GetSize() && i + 1 < m_grid.GetRows(); i++) {
        const SITEFIELDSINFO& f = sitefields::fldPicture[i];
        int row = i + 1;
        m_grid.SetTextMatrix(row, 0, f.GetRankCode());
        m_grid.SetTextMatrix(row, 1, f.View());
        // Later choices win: an unused field (negative rank) overrides a value set by the box,
        // which overrides the grey of a locked photo.
        COLORREF back = ::GetSysColor(locked ? COLOR_BTNFACE : COLOR_WINDOW);
        if ((MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(f.View()) >= 0) ||
            (!narrowing.IsEmpty() && f.View() == narrowing))
            back = fieldgrid::kBoxSet;
        if (f.Rank() < 0) back = fieldgrid::kUnused;
        m_grid.SetCellBackColor(row, 2, back);
    }
    // Switching submission off clears 代表写真, so both buttons are disabled where that item is the
    // one the box is narrowed by.
    BOOL canSubmit = !locked && !DbLocked() && narrowing != kKeyPhoto;
    GetDlgItem(1416)->EnableWindow(canSubmit);
    GetDlgItem(1417)->EnableWindow(canSubmit);
    m_viewer.Initialize();
    if (m_bPicOnly) m_viewer.SetFullImage(1);

    pic->Init(1);
    for (int i = 0; i < sitefields::fldPicture.GetSize() && i + 1 < m_grid.GetRows(); i++) {
        const SITEFIELDSINFO& f = sitefields::fldPicture[i];
        CString value;
        pic->GetField(f.Name(), value);
        // The check works on a copy because ConvValue rewrites its argument. A value that passes
        // is then converted for display; one that fails is shown in red just as it was read.
        CString check = value;
        COLORREF color = fieldgrid::kRed;
        if (f.ConvValue(check, 1, 1, 0)) {
            f.ConvValue(value, 0, 1, 0);
            color = TextColor();
        }
        m_grid.SetTextMatrix(i + 1, 2, value);
        m_grid.SetCellColor(i + 1, 2, color);
    }
    fieldgrid::CheckWorkTypeRows(m_grid);
    fieldgrid::ColorManageValueRows(m_grid);
    CString flag;
    pic->GetField(kFlagItem, flag);
    // Both "0" and "1" mean submitted, and an empty or other value means not submitted.
    // SavePicture writes "0" for submitted, and asks before it replaces a "1".
    CheckRadioButton(1416, 1417, (flag == "0" || flag == "1") ? 1416 : 1417);
    m_dib.Empty();
    if (pic->LoadDib(m_dib, -1)) {
        m_viewer.SetDib(&m_dib, 0);
        m_viewer.SetMode(3);
    } else {
        m_viewer.SetMode(0);
    }
    // Runs between Init and Exit because it reads the photo's drawing links; the 0 says that the
    // drawings page is already part of the sheet.
    m_pSheet->SetDraftLinks(pic, 0);
    pic->Exit();
    m_pPic = pic;
    // Loading is not editing. Starting with clean flags keeps SavePicture from writing back a
    // photo that was merely looked at.
    m_bModified = m_bSubmitChanged = FALSE;
    m_editedRows.clear();
    if (m_desc.GetColor() != m_crDesc) m_desc.SetColor(m_crDesc);
    ShowImageInfo();
    ShowFieldInfo();
}

// Used when the box is empty or the photo can't be found. It disables the tab too, so the user
// can't change pages until ShowPicture has a photo again.
void CPpgPictImg::ClearPicture()
{
    for (int r = 1; r < m_grid.GetRows(); r++) {
        m_grid.SetTextMatrix(r, 2, "");
        m_grid.SetCellColor(r, 2, TextColor());
    }
    fieldgrid::CheckWorkTypeRows(m_grid);
    m_viewer.Initialize();
    m_viewer.SetMode(0);
    m_pPic = nullptr;
    m_grid.EnableWindow(FALSE);
    m_desc.SetColor(::GetSysColor(COLOR_BTNFACE));
    SetDlgItemText(1019, "");
    SetDlgItemText(1206, "");
    SetDlgItemText(1326, "");
    if (m_pSheet)
        if (CTabCtrl* tab = m_pSheet->GetTabControl()) tab->EnableWindow(FALSE);
}

void CPpgPictImg::ShowImageInfo()
{
    if (!m_pPic) return;
    m_pPic->Init(1);
    m_viewer.SetPorperty(m_pPic->GetPicFileName(0));
    int w = 0, h = 0, bytes = 0;
    m_pPic->GetField("PIC_WIDTH", w);
    m_pPic->GetField("PIC_HEIGHT", h);
    m_pPic->GetField("PIC_FILESIZE", bytes);
    m_pPic->Exit();
    CString text;
    // Sizes are rounded up to whole KB: 1 byte shows as 1 KB, 1024 bytes as 1 KB and 1025 as 2 KB.
    text.Format("◆解像度:%dx%d◆サイズ:%dKB", w, h, (bytes + 1023) / 1024);
    SetDlgItemText(1019, text);
    // In picture-only mode the grid is hidden but still filled, so the title can be read from its
    // first field row. The hint then carries the title, the place in the list and the way back to
    // the normal view.
    if (m_bPicOnly && m_hint.GetSafeHwnd()) {
        CString hint;
        hint.Format("写真タイトル『%s』(%d/%d)", (LPCTSTR)m_grid.GetTextMatrix(1, 2), m_nShown + 1,
                    m_pSheet ? (int)m_pSheet->m_ids.GetSize() : 0);
        hint += "　※「写真のみ表示」を解除するには、右クリックメニューで「写真のみ表示」を選択してください";
        m_hint.SetWindowText(hint);
        PlaceHint();
    }
}

void CPpgPictImg::ShowFieldInfo()
{
    int row = m_grid.GetRow();
    // The grid shows fields under their display names, so the field is looked up by the text in
    // column 1. An unknown name leaves the description as it was.
    SITEFIELDSINFO* f = fieldgrid::PhotoField(m_grid.GetTextMatrix(row, 1));
    if (!f) return;
    const char* need = "";
    switch (f->Rank()) {
    case 0: need = "任意記入"; break;
    case 1: need = "条件付必須記入"; break;
    case 2: need = "必須記入"; break;
    }
    CString repr, note;
    switch (f->Type()) {
    case 0:
        repr = "全角";
        note = (f->Attr() & SFA_ZENKAKU) ? "(英数字は含まず)" : "(英数字は半角のみ)";
        break;
    case 1:
    case 4: repr = "半角数字"; break;
    case 2: repr = "半角英数字"; break;
    case 3: repr = (m_nEnterKbn >= 8 && m_nEnterKbn <= 10) ? "半角数字-(HYPHEN-MINUS)" : "半角英数字"; break;
    case 10: repr = "半角数字-(HYPHEN-MINUS)"; break;
    }
    CString text;
    // Type 0 is full-width text at two bytes a character, so its size is halved: a Size of 64 is
    // shown as 32 characters. The other types show Size as it stands.
    text.Format("項目名:  \t%s\n必要度:  \t%s\nﾃﾞｰﾀ表現:\t%s%s\n文字数:  \t%d%s\n記入例:  \n%s", (LPCTSTR)f->View(), need,
                (LPCTSTR)repr, (LPCTSTR)note, f->Type() == 0 ? f->Size() / 2 : f->Size(),
                (f->Attr() & SFA_FIXLEN) ? "桁固定" : "", (LPCTSTR)f->Info());
    SetDlgItemText(1326, text);
}

// ---- editing ----------------------------------------------------------------------------

BOOL CPpgPictImg::BeginEdit(int row, int ch)
{
    // Opens the editor for a row or, on Delete, clears its value. ch says how it was reached: 0
    // for a click, 13 for Enter, kDeleteKey for Delete, otherwise the typed character. The checks
    // run from general to special, and a refusal returns FALSE.
    if (row < 1 || row >= m_grid.GetRows()) return FALSE;
    CString item = m_grid.GetTextMatrix(row, 1);
    SITEFIELDSINFO* f = fieldgrid::PhotoField(item);
    if (!f) return FALSE;
    if (!m_pPic || m_nLockState > 1 || (f->Attr() & SFA_READONLY) || DbLocked()) {
        ::MessageBeep(MB_ICONINFORMATION);
        return FALSE;
    }
    ShowFieldInfo();
    int level = fieldgrid::WorkTypeLevel(item);
    // With this option the work-type levels follow the box that the photo lies in. Typing or
    // Delete explains which box to move the photo to; a click or Enter leaves the text empty and
    // is refused silently.
    if (MainOption.m_bNoEditKosyu && level >= 0) {
        static const char* const boxes[] = {"１番上の工事箱", "２階層目の写真箱", "３階層目の写真箱",
                                            "４階層目の写真箱", "５階層目の写真箱", "６階層目の写真箱"};
        CString text;
        if (ch == kDeleteKey) {
            CString range;
            // Clearing a level takes the levels below it along, so the message names the range
            // from this level down to the last, index 5. For the last level itself the range is a
            // single name. boxes is indexed by the same 0 to 5.
            if (level == 5) range = fieldgrid::kWorkTypeLevels[5];
            else range.Format("%sから%sまで", (LPCTSTR)item, fieldgrid::kWorkTypeLevels[5]);
            text.Format("%sの項目を削除するには%sに写真を移動してください。", (LPCTSTR)range, boxes[level]);
        } else if (ch > 0 && ch < 128 && ch != 13) {
            text = "この項目は写真箱の階層が自動的に設定されます。内容を変更するには該当する写真箱に写真を移動してください。";
        }
        if (!text.IsEmpty()) AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    CConstruction* con = m_pSheet && m_pSheet->m_pDoc ? m_pSheet->m_pDoc->GetConstruction() : nullptr;
    if (item == fieldgrid::NarrowingField(con) || f->Rank() < 0) {
        ::MessageBeep(MB_ICONINFORMATION);
        return FALSE;
    }
    if (ch == kDeleteKey) {
        m_grid.SetTextMatrix(row, 2, "");
        // A free field is written to the record at once and does not wait for SavePicture;
        // m_bNotify makes the next save that changes the photo tell the other users.
        if (f->TypeAttr() == SFT_FREE) {
            CString empty;
            m_pPic->Init(1);
            m_pPic->SetField(f->Name(), empty);
            if (m_pPic->GetRecset()) m_pPic->GetRecset()->Dispose();
            m_pPic->Exit();
            m_bNotify = TRUE;
        } else {
            // The cleared value is saved with the photo like any other edit.
            m_bModified = TRUE;
        }
        return TRUE;
    }
    int type = f->Type();
    // Other field types have no cell editor and are refused here, after Delete has been handled;
    // they can be cleared but not typed into.
    if (!(type <= 4 || type == SFT_SIGNED)) return FALSE;
    fieldgrid::LoadFieldHistory(m_grid, item);
    // A typed character replaces the value, so the cell is emptied before the editor opens. A
    // click (0) or Enter (13) stays below 32 and keeps the old text for editing.
    if (ch >= 32) m_grid.SetTextMatrix(row, 2, "");
    m_grid.ShowEdit(row, 2, 0);
    if (ch == 0 || ch == 13) m_grid.SetSelControl(-1, -1);
    return TRUE;
}

// Takes over the text of a finished edit. The grid's cell still holds the old text at this point,
// which is how the change is detected. The text is passed by reference, so the converted form goes
// back to the caller.
void CPpgPictImg::EndEdit(int row, CString& text)
{
    CString item = m_grid.GetTextMatrix(row, 1);
    CString old = m_grid.GetTextMatrix(row, 2);
    if ((item == "写真区分" || item == "写真タイトル" || item == kFlagItem) && text != old) m_bNotify = TRUE;
    SITEFIELDSINFO* f = fieldgrid::PhotoField(item);
    bool valid = true;
    if (f) {
        // Converted on a copy, so that input which fails the check stays as the user typed it and
        // is only marked red.
        CString stored = text;
        valid = f->ConvValue(stored, 1, 0, 0) != 0;
        if (valid) {
            f->ConvValue(stored, 0, 1, 0);
            text = stored;
        }
    }
    m_grid.SetCellColor(row, 2, valid ? TextColor() : fieldgrid::kRed);
    if (item == "写真区分" || item == "写真-大分類" || fieldgrid::WorkTypeLevel(item) >= 0) {
        // The checks below read the grid and not the variable, so the new text has to be in the
        // cell first.
        m_grid.SetTextMatrix(row, 2, text);
        fieldgrid::CheckWorkTypeRows(m_grid);
    }
    if (valid) {
        if (!text.IsEmpty())
            if (CFieldHistoryItem* h = g_fieldHistory.GetItem(item, 1)) h->AddText(text);
        // A valid value is still shown in red when a level above it is empty, because the levels
        // have to be filled from the top down.
        m_grid.SetCellColor(row, 2, fieldgrid::IsUpperLevelFilled(m_grid, row) ? TextColor() : fieldgrid::kRed);
    }
    // Compared after conversion: retyping a value in another form that converts to the same text
    // does not mark the photo as changed. A row is listed once, however often it is edited.
    if (text != old) {
        m_bModified = TRUE;
        if (std::find(m_editedRows.begin(), m_editedRows.end(), row) == m_editedRows.end()) m_editedRows.push_back(row);
    }
    if (item.Left(5) == "施工管理値") {
        m_grid.SetTextMatrix(row, 2, text);
        fieldgrid::ColorManageValueRows(m_grid);
    }
    // A 代表写真 must be a submitted photo, so entering "1" switches submission on. OnSubmit keeps the
    // same rule from the other side by clearing the item when submission is switched off.
    if (item == kKeyPhoto && text == "1" && IsDlgButtonChecked(1417)) {
        CheckRadioButton(1416, 1417, 1416);
        m_bSubmitChanged = m_bModified = TRUE;
    }
}

void CPpgPictImg::OnSubmit(int submit)
{
    m_bSubmitChanged = m_bModified = TRUE;
    // An open editor is closed before the 代表写真 cell is read below; it may be the very cell being
    // edited.
    if (m_grid.GetVisibleCtrl()) m_grid.HideControl();
    CheckRadioButton(1416, 1417, submit ? 1416 : 1417);
    int row = fieldgrid::FindFieldRow(m_grid, kKeyPhoto);
    if (!submit && row > 0 && m_grid.GetTextMatrix(row, 2) == "1") {
        AfxMessageBox("提出しない場合、代表写真は解除されます。", MB_OK | MB_ICONINFORMATION);
        m_grid.SetTextMatrix(row, 2, "");
    }
    if (m_grid.GetSafeHwnd() && m_grid.IsWindowEnabled()) m_grid.SetFocus();
}

// Writes the grid back to the photo if something changed, and gives up the lock in either case.
// m_pPic stays set, so a caller that is leaving the photo has to clear or replace it. Without a
// photo nothing happens, which makes repeated calls harmless.
void CPpgPictImg::SavePicture()
{
    // Closing the editor ends the edit, so its text reaches the grid and m_bModified before both
    // are looked at.
    if (m_grid.GetSafeHwnd() && m_grid.GetVisibleCtrl()) m_grid.HideControl();
    CPicture* pic = m_pPic;
    if (!pic) return;
    if (m_bModified && m_nLockState <= 1) {
        m_bModified = FALSE;
        pic->Init(1);
        // The touch mark is cleared before the fields are set, so that GetViewTouch below tells
        // whether these writes changed something.
        pic->ClrViewTouch();
        for (int i = 0; i < sitefields::fldPicture.GetSize() && i + 1 < m_grid.GetRows(); i++) {
            const SITEFIELDSINFO& f = sitefields::fldPicture[i];
            // Read-only and unused fields are passed over, so the text shown for them is not
            // written into the record.
            if ((f.Attr() & SFA_READONLY) || f.Rank() < 0) continue;
            // Values that fail their check are kept as typed (shown red).
            CString value = m_grid.GetTextMatrix(i + 1, 2);
            f.ConvValue(value, 1, 1, 0);
            pic->SetField(f.Name(), value);
        }
        // Written only if the user touched the buttons, otherwise a stored "1" would become "0"
        // with any other edit.
        if (m_bSubmitChanged) {
            m_bSubmitChanged = FALSE;
            CString old, flag = IsDlgButtonChecked(1416) ? "0" : "";
            pic->GetField(kFlagItem, old);
            // A stored "1" with the first button checked would turn into "0", so the user is
            // asked; any answer but Yes keeps the "1".
            if (old == "1" && flag == "0" &&
                AfxMessageBox("アルバム提出フラグが解除されますが、よろしいですか？", MB_YESNO | MB_ICONQUESTION) != IDYES)
                flag = old;
            pic->SetField(kFlagItem, flag);
            // Has to come after the loop, which has just written the grid's own value of 代表写真.
            if (flag.IsEmpty()) {
                CString empty;
                pic->SetField(kKeyPhoto, empty);
            }
        }
        if (pic->GetRecset()) pic->GetRecset()->Dispose();
        pic->Exit();
        // Written: nothing typed is pending any more.
        m_editedRows.clear();
        // Other users are told to reload the box only if the record really changed and the edit
        // touched an item that sets m_bNotify, such as the title.
        if (pic->GetViewTouch() && m_bNotify) {
            CConstruction* con = m_pSheet && m_pSheet->m_pDoc ? m_pSheet->m_pDoc->GetConstruction() : nullptr;
            if (con) {
                CString name, who, text;
                CDBSystem::GetCurName(name);
                who = "『" + name + "』さん";
                text.Format("%sによって写真箱の内容が変更されました。\n写真箱を再ロードします。", (LPCTSTR)who);
                CDBSystem::QueSameConUserMsg((int)con->ID(), m_pSheet->m_pDoc->m_nCurCab, 1024, text);
            }
            m_bNotify = FALSE;
        }
    }
    m_bModified = FALSE;
    // Also reached when nothing was changed, so a photo that was only looked at does not stay
    // locked.
    pic->ClearLock();
}

// ---- layout and messages ---------------------------------------------------------------

void CPpgPictImg::RecalcLayout()
{
    // Sizes can arrive before DoDataExchange has attached the controls; there is nothing to lay
    // out then.
    if (!m_grid.GetSafeHwnd()) return;
    CRect rc;
    GetClientRect(&rc);
    // The layout is calculated in twips. 15 twips per pixel, the value at 96 dpi, stands in while
    // the global is not set.
    int tpx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
    int width = rc.Width() * tpx;
    // The right-hand limit is applied first and the minimum second, so the minimum wins in a
    // narrow window: at a width of 10000 twips the split is cut to 3728 and then raised to 4440.
    if (m_nSplit > width - 6272) m_nSplit = width - 6272;
    if (m_nSplit < 4440) m_nSplit = 4440;
    int S = m_nSplit;
    CRect nav(0, 0, 0, 0);
    if (m_recMove.GetSafeHwnd()) m_recMove.GetWindowRect(&nav);
    int N = nav.Width() * tpx;
    // The zoom and the picture's size share the navigator's row while the
    // size's text fits left of the navigator; otherwise they take a row of
    // their own above it and the picture ends that much higher.
    const int infoLeft = m_bPicOnly ? 1400 : S + 1372;
    int row = 0;
    if (CWnd* info = GetDlgItem(1019)) {
        CClientDC dc(info);
        CFont* old = dc.SelectObject(info->GetFont());
        // Measures a sample with five-digit dimensions and a six-digit size, not the current text,
        // so the layout does not jump from photo to photo.
        int need = dc.GetTextExtent("◆解像度:00000x00000◆サイズ:000000KB").cx * tpx;
        dc.SelectObject(old);
        // With a width of 15000, a navigator of 3000 and a split of 4440, the text starts at 5812
        // and has 15000 - 3000 - 200 - 5812 = 5988 twips. If it needs more, it moves up by 360.
        if (width - N - 200 - infoLeft < need) row = 360;
    }
    const int infoRight = row ? -72 : -N - 200;
    int show = m_bPicOnly ? SW_HIDE : SW_SHOW;
    m_dragBar.ShowWindow(show);
    m_grid.ShowWindow(show);
    m_desc.ShowWindow(show);
    GetDlgItem(1416)->ShowWindow(show);
    GetDlgItem(1417)->ShowWindow(show);
    if (!m_bPicOnly) {
        MoveWndTwips(&m_dragBar, S, 72, S + 72, -72);
        // The bar works in pixels and the split in twips, so the limits are converted here: 4440
        // twips are 296 pixels at 15 twips per pixel.
        m_dragBar.SetLimits(CRect(4440 / tpx, 0, rc.right - 6200 / tpx, rc.bottom));
        MoveWndTwips(&m_grid, 60, 444, S, -2364);
        MoveWndTwips(&m_desc, 60, -2244, S, -84);
        MoveWndTwips(&m_viewer, S + 72, 144, -72, -618 - row);
        MoveWndTwips(GetDlgItem(1206), S + 72, -420 - row, S + 1272, -184 - row);
        MoveWndTwips(GetDlgItem(1019), infoLeft, -420 - row, infoRight, -184 - row);
        CRect grc;
        m_grid.GetClientRect(&grc);
        m_grid.SetColWidth(0, 240);
        m_grid.SetColWidth(1, 1920);
        // The value column and the three grid lines stay a pixel short of
        // the width, which leaves nothing to scroll sideways.
        long w = (grc.Width() - 4) * tpx - 2160;
        // The 2160 taken off are the two fixed columns, 240 and 1920. A client width of 290 pixels
        // leaves 286 * 15 - 2160 = 2130 twips; a result of zero or less leaves the column as it
        // was.
        if (w > 0) m_grid.SetColWidth(2, w);
    } else {
        MoveWndTwips(&m_viewer, 60, 144, -72, -618 - row);
        MoveWndTwips(GetDlgItem(1206), 60, -420 - row, 1260, -184 - row);
        MoveWndTwips(GetDlgItem(1019), infoLeft, -420 - row, infoRight, -184 - row);
    }
}

// The layout comes first, since it shows or hides the controls by the new mode. After that the
// hint line gets the photo's title or goes back to the key help.
void CPpgPictImg::OnPicOnly(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_bPicOnly = !m_bPicOnly;
    RecalcLayout();
    if (m_bPicOnly) {
        ShowImageInfo();
    } else if (m_hint.GetSafeHwnd()) {
        m_hint.SetWindowText(kNavHint);
        PlaceHint();
    }
}

void CPpgPictImg::OnSplitDragged()
{
    int tpx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
    // The distance is in pixels, so 10 pixels at 15 twips add 150 to the split. Going too far does
    // no harm, because RecalcLayout brings the split back within its limits.
    m_nSplit += m_dragBar.GetDragDistance() * tpx;
    RecalcLayout();
}

void CPpgPictImg::PlaceRecMove()
{
    if (m_pSheet) m_pSheet->PlaceNavigator(this, m_recMove);
}

// The hint is a child of the sheet, so the screen rectangles are converted to the sheet's
// coordinates. It runs from the tab's left edge to 10 pixels before the OK button, and its width
// is kept from going below zero.
void CPpgPictImg::PlaceHint()
{
    if (!m_pSheet || !m_hint.GetSafeHwnd()) return;
    CTabCtrl* tab = m_pSheet->GetTabControl();
    CWnd* ok = m_pSheet->GetDlgItem(IDOK);
    if (!tab) return;
    CRect tr, orc;
    tab->GetWindowRect(&tr);
    m_pSheet->ScreenToClient(&tr);
    int right = tr.right;
    if (ok) {
        ok->GetWindowRect(&orc);
        m_pSheet->ScreenToClient(&orc);
        right = orc.left - 10;
    }
    m_hint.MoveWindow(tr.left, tr.bottom + 10, std::max(0, (int)(right - tr.left)), 20);
}

void CPpgPictImg::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    RecalcLayout();
    PlaceRecMove();
}

// Looks at the viewer's zoom once a second and sets the label only when the value has changed,
// which avoids flicker. -1 stands for no image, so the label is also cleared just once.
void CPpgPictImg::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kZoomTimer) return CPropertyPage::OnTimer(nIDEvent);
    if (m_viewer.GetDib()) {
        double zoom = m_viewer.GetZoom();
        if (zoom != m_fLastZoom) {
            SetDlgItemText(1206, ZoomText(zoom));
            m_fLastZoom = zoom;
        }
    } else if (m_fLastZoom != -1) {
        SetDlgItemText(1206, "");
        m_fLastZoom = -1;
    }
}

BOOL CPpgPictImg::PreTranslateMessage(MSG* pMsg)
{
    // Windows sends the wheel to the window with the focus, usually the grid here. When the
    // pointer is over the picture the message is passed to the viewer instead. The coordinates are
    // read as signed, since they can be negative on a second monitor.
    if (pMsg->message == WM_MOUSEWHEEL && m_viewer.GetSafeHwnd()) {
        CRect view;
        m_viewer.GetWindowRect(&view);
        if (view.PtInRect(CPoint((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)))) {
            m_viewer.SendMessage(WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    // While a cell editor is open the keys belong to it: Home and End move its caret there and do
    // not change the photo.
    if (pMsg->message == WM_KEYDOWN && !m_grid.GetVisibleCtrl()) {
        UINT key = (UINT)pMsg->wParam;
        // Ctrl+V is the grid's paste, not the dialog's.
        if (key == 'V' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            return TRUE;
        }
        if (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END) {
            MoveByKey(key, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return TRUE;
        }
        // Escape would close the sheet and lose the edits, so it is swallowed unless the user
        // answers Yes; No is the default button.
        if (key == VK_ESCAPE && m_bModified &&
            AfxMessageBox("写真情報が変更されていますが、このまま終了してもよろしいですか？",
                          MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
            return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CPpgPictImg::OnClickCell(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    // A plain left click on a value opens the editor; clicks with Shift or Ctrl, on the heading or
    // on another column do not.
    if (nm->button == 1 && nm->shift == 0 && nm->col == 2 && nm->row > 0) BeginEdit(nm->row, 0);
}

void CPpgPictImg::OnDblClickCell(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CPpgPictImg::OnKeyPress(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    // With an editor open the key already goes into it, so starting a second edit here would
    // disturb the first.
    if (m_grid.GetVisibleCtrl() || m_grid.GetCol() != 2) return;
    if (nm->keyCode == 13 || nm->keyCode >= 32) BeginEdit(m_grid.GetRow(), nm->keyCode);
}

void CPpgPictImg::OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    // Passes kDeleteKey and not VK_DELETE, because BeginEdit takes character codes and 46 is both
    // VK_DELETE and the full stop.
    if (nm->keyCode == VK_DELETE && m_grid.GetCol() == 2) BeginEdit(m_grid.GetRow(), kDeleteKey);
    else if (nm->keyCode == VK_UP || nm->keyCode == VK_DOWN) ShowFieldInfo();
}

void CPpgPictImg::OnEndEditing(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->row > 0 && nm->col == 2) EndEdit(nm->row, nm->text);
}

void CPpgPictImg::OnRecMove(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    MoveToPosition(((NMRECMOVE*)pNMHDR)->position);
}

void CPpgPictImg::OnPrevBox(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    MoveToBox(0);
}

void CPpgPictImg::OnNextBox(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    MoveToBox(1);
}

// =====================================================================================
// The image page of the unsorted boxes
// =====================================================================================

IMPLEMENT_DYNCREATE(CPpgPicDraft, CPropertyPage)

BEGIN_MESSAGE_MAP(CPpgPicDraft, CPropertyPage)
ON_WM_SIZE()
ON_WM_TIMER()
ON_NOTIFY(RMN_POSCHANGED, 1371, OnRecMove)
ON_NOTIFY(RMN_PREVBOX, 1371, OnPrevBox)
ON_NOTIFY(RMN_NEXTBOX, 1371, OnNextBox)
END_MESSAGE_MAP()

CPpgPicDraft::CPpgPicDraft() : CPropertyPage(IDD), m_recMove(1000, TRUE) { CRecMoveCtrl::RegisterClass(); }

void CPpgPicDraft::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 1173, m_viewer);
    DDX_Control(pDX, 1371, m_recMove);
}

BOOL CPpgPicDraft::OnInitDialog()
{
    m_recMove.m_nOneRow = 1;
    CPropertyPage::OnInitDialog();
    SetTimer(kZoomTimer, 1000, nullptr);
    return TRUE;
}

// Builds the text of the information box; it depends on its arguments alone. A colour depth not
// listed is shown as 不明, and the size is rounded up to whole KB.
CString CPpgPicDraft::BuildInfo(const CString& mime, int colors, int width, int height, long bytes, const CString& file)
{
    const char* depth;
    switch (colors) {
    case 1: depth = "MONO"; break;
    case 4: depth = "16"; break;
    case 8: depth = "256"; break;
    case 16: depth = "High color"; break;
    case 24:
    case 32: depth = "True color"; break;
    default: depth = "不明"; break;
    }
    // Long names are broken every 20 bytes, never inside a double-byte character.
    CString name = file;
    // Tells whether a double-byte character starts at idx. It walks from the start of the name
    // because a byte value alone does not show whether it is a first or a second byte. name is
    // captured by reference, so breaks already inserted are seen.
    auto leadAt = [&name](int idx) {
        int i = 0;
        while (i < idx) i += (_ismbblead((unsigned char)name[i]) && i + 1 < name.GetLength()) ? 2 : 1;
        return i == idx && _ismbblead((unsigned char)name[idx]);
    };
    int pos = 20;
    while (name.GetLength() > pos) {
        // If a double-byte character starts at the last byte of the line, the break moves one byte
        // on: a character in bytes 19 and 20 puts the break at 21 instead of 20.
        if (leadAt(pos - 1)) pos++;
        if (name.GetLength() <= pos) break;
        name.Insert(pos, "\r\n");
        // The inserted CR and LF count towards the next 20, so a single-byte name of 50 bytes is
        // split into 20, 18 and 12.
        pos += 20;
    }
    CString text;
    text.Format("●画像情報\r\n\r\nMIME\t%s\r\n色数\t%s\r\n解像度\t%dx%d\r\nサイズ\t%ldKB\r\n\r\n内部ファイル名\r\n%s",
                (LPCTSTR)mime, depth, width, height, (bytes + 1023) / 1024, (LPCTSTR)name);
    return text;
}

// Keeps the photo and prepares its text without touching a window, since ShowPicProp calls it
// before the page exists. ShowImage puts the text on the screen later. A null photo just drops the
// current one.
void CPpgPicDraft::SetPicture(CPicture* pic)
{
    m_pPic = pic;
    if (!pic) return;
    pic->Init(1);
    CString path;
    pic->GetField("PIC_SAVEPATH", path);
    int colors = 0, w = 0, h = 0, bytes = 0;
    pic->GetField("PIC_COLOR", colors);
    pic->GetField("PIC_WIDTH", w);
    pic->GetField("PIC_HEIGHT", h);
    pic->GetField("PIC_FILESIZE", bytes);
    pic->Exit();
    m_strInfo = BuildInfo(FileCheck::GetMime(path), colors, w, h, bytes, splitename(path));
}

void CPpgPicDraft::ShowImage()
{
    if (!m_pPic) return ShowNoImage();
    m_pPic->Init(1);
    m_dib.Empty();
    // The picture is loaded while the record is open, and Exit follows on success and on failure
    // alike, before any return.
    int loaded = m_pPic->LoadDib(m_dib, -1);
    m_pPic->Exit();
    if (!m_viewer.GetSafeHwnd()) return;
    m_viewer.Initialize();
    if (loaded) {
        m_viewer.SetDib(&m_dib, 0);
        m_viewer.SetMode(3);
    } else {
        m_viewer.SetMode(0);
    }
    SetDlgItemText(1019, m_strInfo);
}

void CPpgPicDraft::ShowNoImage()
{
    if (!m_viewer.GetSafeHwnd()) return;
    m_viewer.Initialize();
    m_viewer.SetMode(0);
    SetDlgItemText(1019, "画像情報\r\n\r\nなし");
}

void CPpgPicDraft::SetEmptyCaption()
{
    CString path, text;
    if (CCabinet* cab = m_pSheet ? dynamic_cast<CCabinet*>(m_pSheet->m_pCab) : nullptr) cab->GetTreePath(path, 0);
    text.Format("写真情報 - %s", (LPCTSTR)path);
    if (m_pSheet && m_pSheet->GetSafeHwnd()) m_pSheet->SetWindowText(text);
}

// Unlike the information page this one has nothing to save or lock, so a move is just the change
// of index and the new image. A photo that can't be found leaves the page without an image.
void CPpgPicDraft::MoveToPosition(int p)
{
    if (!m_pSheet) return;
    if (m_pSheet->m_ids.GetSize() == 0) {
        SetEmptyCaption();
        m_pPic = nullptr;
        ShowNoImage();
        return;
    }
    if (p < 1) p = 1;
    if (p > m_pSheet->m_ids.GetSize()) p = (int)m_pSheet->m_ids.GetSize();
    if (m_pSheet->m_pDoc) docview::FollowPhoto(m_pSheet->m_pDoc, m_pSheet->m_pCab, m_pSheet->m_nIndex, p - 1);
    CPicture* pic = m_pSheet->GotoIndex(p - 1);
    if (pic) {
        SetPicture(pic);
        ShowImage();
    } else {
        m_pPic = nullptr;
        ShowNoImage();
    }
}

void CPpgPicDraft::MoveByKey(UINT key, BOOL shift)
{
    StepByKey(m_recMove, key, shift);
}

void CPpgPicDraft::MoveToBox(int direction)
{
    // A failed step returns before anything is changed, so the current photo stays on the screen.
    if (!m_pSheet || !m_pSheet->StepBox(direction)) return;
    m_pPic = nullptr;
    int count = (int)m_pSheet->m_ids.GetSize();
    // The position first: the navigator never counts fewer than its position.
    m_recMove.SetPos(count ? 1 : 0);
    m_recMove.SetCount(count);
    UpdateControls();
}

void CPpgPicDraft::UpdateControls()
{
    if (m_pSheet) m_pSheet->EnableBoxButtons(m_recMove);
}

void CPpgPicDraft::PlaceRecMove()
{
    if (m_pSheet) m_pSheet->PlaceNavigator(this, m_recMove);
}

BOOL CPpgPicDraft::OnSetActive()
{
    if (!CPropertyPage::OnSetActive()) return FALSE;
    if (!m_pSheet) m_pSheet = dynamic_cast<CPshPicProp*>(GetParent());
    int count = m_pSheet ? (int)m_pSheet->m_ids.GetSize() : 0;
    m_recMove.SetCount(count);
    PlaceRecMove();
    if (CWnd* w = GetDlgItem(1018)) w->ShowWindow(SW_HIDE);
    UpdateControls();
    // No image has a zoom of -1, so the next timer tick is sure to write the label.
    m_fLastZoom = -1;
    if (!m_pPic) SetEmptyCaption();
    // Setting the position shows the photo (the navigator reports it).
    m_recMove.SetPos(count ? m_pSheet->m_nIndex + 1 : 0);
    return TRUE;
}

void CPpgPicDraft::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    // The first sizes arrive before the controls are attached, when there is nothing to move.
    if (!m_viewer.GetSafeHwnd()) return;
    MoveWndTwips(&m_viewer, 2760, 60, -60, -618);
    MoveWndTwips(GetDlgItem(1203), 60, -558, 2700, -198);
    MoveWndTwips(GetDlgItem(1019), 60, 860, 2700, -618);
    PlaceRecMove();
}

void CPpgPicDraft::OnRecMove(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    MoveToPosition(((NMRECMOVE*)pNMHDR)->position);
}

void CPpgPicDraft::OnPrevBox(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    MoveToBox(0);
}

void CPpgPicDraft::OnNextBox(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    MoveToBox(1);
}

void CPpgPicDraft::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kZoomTimer) return CPropertyPage::OnTimer(nIDEvent);
    // The viewer's editor changed the picture: show it again.
    if (m_viewer.m_edited) {
        // Cleared before the reload, so that one change leads to one reload and not to a new one
        // every second.
        m_viewer.m_edited = 0;
        ShowImage();
    }
    if (m_viewer.GetDib()) {
        double zoom = m_viewer.GetZoom();
        if (zoom != m_fLastZoom) {
            SetDlgItemText(1206, ZoomText(zoom));
            m_fLastZoom = zoom;
        }
    } else if (m_fLastZoom != -1) {
        SetDlgItemText(1206, "");
        m_fLastZoom = -1;
    }
}

BOOL CPpgPicDraft::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEWHEEL && m_viewer.GetSafeHwnd()) {
        CRect view;
        m_viewer.GetWindowRect(&view);
        if (view.PtInRect(CPoint((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)))) {
            m_viewer.SendMessage(WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    // There is no cell editor on this page, so the keys move between photos whatever has the
    // focus.
    if (pMsg->message == WM_KEYDOWN) {
        UINT key = (UINT)pMsg->wParam;
        if (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END) {
            MoveByKey(key, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
            return TRUE;
        }
    }
    return CPropertyPage::PreTranslateMessage(pMsg);
}

// =====================================================================================
// The sheet
// =====================================================================================

IMPLEMENT_DYNAMIC(CPshPicProp, CPropertySheet)

BEGIN_MESSAGE_MAP(CPshPicProp, CPropertySheet)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SYSCOMMAND()
ON_WM_CONTEXTMENU()
ON_COMMAND(100, OnDraftLinksChanged)
END_MESSAGE_MAP()

CPshPicProp::CPshPicProp(CWnd* parent) : CPropertySheet("写真情報", parent) {}

// The sheet owns the drawings it got from GetDraft, and the page's array merely points to them.
CPshPicProp::~CPshPicProp() { FreeDrafts(); }

// The photo view changed the drawing links of a photo while the sheet is open.
void CPshPicProp::OnDraftLinksChanged()
{
    // Does nothing unless a photo is loaded on the information page and the drawings page belongs
    // to this sheet; the sheet of an unsorted box has neither.
    CPicture* pic = m_pInfoPage ? m_pInfoPage->Picture() : nullptr;
    if (!pic || GetPageIndex(&m_draftPage) < 0) return;
    pic->Init(1);
    SetDraftLinks(pic, 0);
    pic->Exit();
}

void CPshPicProp::FreeDrafts()
{
    // The page's array is emptied first, because it holds the same pointers and would otherwise
    // point to deleted drawings. The cast is needed so that delete runs the CDraft destructor.
    m_draftPage.m_arDraft.RemoveAll();
    for (INT_PTR i = 0; i < m_drafts.GetSize(); i++) delete static_cast<CDraft*>(m_drafts[i]);
    m_drafts.RemoveAll();
}

// Fills the drawings page with the photo's drawings, or with none for a null photo. The caller has
// the photo open with Init. initial is 1 before the page is added to the sheet, when its caption
// can still be set directly, and 0 when the title of an existing tab has to change.
void CPshPicProp::SetDraftLinks(CPicture* pic, int initial)
{
    // The page has to let go of the drawing on display before FreeDrafts deletes it.
    if (m_draftPage.GetSafeHwnd()) m_draftPage.UnLoadDraft();
    FreeDrafts();
    int links = 0;
    if (pic && pic->GetItemDlk()) {
        links = pic->CountDlk();
        for (int i = 0; i < links; i++)
            if (CDraft* d = pic->GetDraft(i)) {
                // From here on the sheet owns the drawing and deletes it with the next photo or
                // when it is destroyed.
                m_drafts.Add(d);
                // The page keeps its records in an object array, as its own host does.
                m_draftPage.m_arDraft.Add(reinterpret_cast<CObject*>(static_cast<CDBRecord*>(d)));
            }
    }
    CCabinet* cab = dynamic_cast<CCabinet*>(m_pCab);
    m_draftPage.m_pConstruction = cab ? cab->ItemCon() : (m_pDoc ? m_pDoc->GetConstruction() : nullptr);
    m_draftPage.m_pPicture = pic;
    m_draftPage.m_pDBSystem = g_pDBSystem;
    m_draftPage.m_nDraCount = links;
    // Starts with no drawing chosen; ShowPicProp sets the one asked for after this call.
    m_draftPage.m_nDspIndex = -1;
    m_draftPage.m_bReadOnly = DbLocked() ? 1 : 0;
    m_draftPage.m_strTitle = "参考図";
    m_draftPage.m_strPageTitle.Format("%s  (%d)", "参考図", links);
    if (initial)
        m_draftPage.SetCaption(m_draftPage.m_strPageTitle);
    else
        m_draftPage.SetPageTitle(m_draftPage.m_strPageTitle);
}

// Takes a copy of the ids, so the caller's array may go away. The index returns to the first
// photo, and activating the page shows the new box when the sheet is on the screen.
void CPshPicProp::SetBox(CBCabinet* box, CArray<long, long&>& ids)
{
    m_pCab = box;
    m_ids.RemoveAll();
    for (INT_PTR i = 0; i < ids.GetSize(); i++) m_ids.Add((DWORD)ids[i]);
    m_nIndex = 0;
    int active = GetActiveIndex();
    if (active >= 2) active = 0;
    if (GetSafeHwnd()) SetActivePage(active);
}

// Sets the index and the title and returns the photo, or null if the index is out of range or the
// photo is not found. Saving, locking and drawing are left to the page that calls it, so it must
// save its own photo first.
CPicture* CPshPicProp::GotoIndex(int index)
{
    m_nIndex = index;
    if (!m_pCab || index < 0 || index >= m_ids.GetSize()) return nullptr;
    CPicture* pic = m_pCab->FindByIDPic((int)m_ids[index]);
    if (pic && GetSafeHwnd()) SetWindowText(Caption(pic));
    return pic;
}

BOOL CPshPicProp::StepBox(int direction)
{
    if (!m_pDoc) return FALSE;
    CArray<long, long&> ids;
    // direction is 0 for the previous box and 1 for the next, as in EnableBoxButtons. A result of
    // zero or less means that there is no such box, and the sheet stays as it is.
    int next = m_pDoc->SelectNextCab(direction, &ids);
    if (next <= 0) return FALSE;
    CCabinet* cab = m_pDoc->FindCab(next);
    // Without a photo view showing the box, its photos come from the box itself.
    if (ids.GetSize() == 0 && cab) {
        cab->Init();
        for (int i = 0; i < cab->CountPic(); i++) {
            // Needs a variable of its own, because the array's Add takes a long by reference and
            // can't bind to the returned value.
            long id = cab->ItemIDPic(i);
            ids.Add(id);
        }
    }
    SetBox(cab, ids);
    return TRUE;
}

void CPshPicProp::EnableBoxButtons(CRecMoveCtrl& nav)
{
    if (!nav.GetSafeHwnd()) return;
    nav.EnablePrevBox(m_pDoc && m_pDoc->HasNextCab(0));
    nav.EnableNextBox(m_pDoc && m_pDoc->HasNextCab(1));
}

void CPshPicProp::PlaceNavigator(CWnd* page, CRecMoveCtrl& nav)
{
    CTabCtrl* tab = GetTabControl();
    if (!page || !page->GetSafeHwnd() || !nav.GetSafeHwnd() || !tab) return;
    CRect tr, nr;
    tab->GetWindowRect(&tr);
    // The navigator is a child of the page, so the tab's rectangle is converted to the page's
    // coordinates. It is then set 12 pixels from the tab's right edge and 10 from its bottom, with
    // its size kept.
    page->ScreenToClient(&tr);
    nav.GetWindowRect(&nr);
    nav.SetWindowPos(nullptr, tr.right - 12 - nr.Width(), tr.bottom - 10 - nr.Height(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CPshPicProp::OnInitDialog()
{
    BOOL r = CPropertySheet::OnInitDialog();
    m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(369) : nullptr);
    m_header.SetHeaderHeight(60);
    m_header.Init(this);
    // One page and no information page is the make-up that ShowPicProp gives an unsorted box, so
    // the header speaks of looking at photos and not of entering data.
    if (GetPageCount() == 1 && !m_pInfoPage) {
        m_header.SetDescText("未整理写真の画像および情報を確認します。");
        m_header.SetTitleText("未整理写真の情報");
    } else {
        CString desc = "写真情報の入力および参考図のリンク、情報入力を行います。";
        if (MainOption.m_bNoEditKosyu) {
            CString note;
            // The fields under the names the construction's standard shows them by.
            SITEFIELDSINFO* first = fieldgrid::PhotoField("工種");
            SITEFIELDSINFO* last = fieldgrid::PhotoField("工種区分予備3");
            note.Format("\n　※現在、「オプション設定－動作」の設定により%s～%sが編集不可になっています。",
                        first ? (const char*)first->View() : "工種", last ? (const char*)last->View() : "工種区分予備3");
            desc += note;
        }
        m_header.SetDescText(desc);
        m_header.SetTitleText("写真情報の入力");
    }
    m_header.MoveChildCtrlsWithoutPage(this);
    if (g_bPicPropPlaced && !MainOption.m_bDefaultDsp) {
        m_draftPage.m_nSplitX = (int)g_savedPlacement.dwSlideBar2;
        WINDOWPLACEMENT wp = g_wpPicProp;
        // Only the place and size are restored: a sheet that was closed maximized or minimized
        // comes up as a normal window.
        wp.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(&wp);
    }
    CRect rc;
    GetWindowRect(&rc);
    m_minSize = rc.Size();
    // Help (9) and Cancel are hidden and OK stays; the close box and Escape still leave the sheet
    // without it.
    if (CWnd* w = GetDlgItem(9)) w->ShowWindow(SW_HIDE);
    if (CWnd* w = GetDlgItem(IDCANCEL)) w->ShowWindow(SW_HIDE);
    MoveWndTwips(GetDlgItem(IDOK), -1440, -360, -60, -60);
    Layout();
    return r;
}

// Lays out the header, the tab and the pages in the current client area. At 15 twips per pixel m
// is 4, so a client area of 740 x 480 gives the tab the rectangle 4, 64, 736, 452: 60 pixels for
// the header above and 28 for the buttons below.
void CPshPicProp::Layout()
{
    CTabCtrl* tab = GetTabControl();
    if (!tab) return;
    m_header.MoveHeader(this);
    CRect rc;
    GetClientRect(&rc);
    int tpx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
    int m = 60 / tpx;
    rc.DeflateRect(m, m, m, 7 * m);
    rc.top += 60;
    tab->MoveWindow(&rc);
    CRect page = rc;
    // Turns the tab's outer rectangle into the area inside it, where the pages go. A page has no
    // window until it is first shown, hence the test in the loop.
    tab->AdjustRect(FALSE, &page);
    for (int i = 0; i < GetPageCount(); i++)
        if (CPropertyPage* p = GetPage(i))
            if (p->GetSafeHwnd()) p->MoveWindow(&page);
}

int CPshPicProp::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPropertySheet::OnCreate(lpCreateStruct) == -1) return -1;
    // A property sheet normally has a fixed frame; these styles let the user size and maximize it,
    // which OnSizing and Layout then deal with.
    ModifyStyle(0, WS_THICKFRAME | WS_MAXIMIZEBOX);
    return 0;
}

void CPshPicProp::OnSize(UINT nType, int cx, int cy)
{
    CPropertySheet::OnSize(nType, cx, cy);
    // Moving the children can bring another size message, so the flag stops a second pass. A
    // minimized sheet is left alone, as it has no room to lay things out in.
    if (m_bInSize || (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED)) return;
    m_bInSize = TRUE;
    MoveWndTwips(GetDlgItem(IDOK), -1440, -360, -60, -60);
    Layout();
    m_bInSize = FALSE;
}

void CPshPicProp::OnSizing(UINT fwSide, LPRECT pRect)
{
    CPropertySheet::OnSizing(fwSide, pRect);
    int tpx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
    int tpy = g_nTwipsPerPixelY > 0 ? g_nTwipsPerPixelY : 15;
    // The smallest size is 11100 x 7200 twips, 740 x 480 pixels at 15 twips per pixel.
    if (pRect->right - pRect->left < 11100 / tpx) pRect->right = pRect->left + 11100 / tpx;
    if (pRect->bottom - pRect->top < 7200 / tpy) pRect->bottom = pRect->top + 7200 / tpy;
}

// Asks before edits are dropped, and returns FALSE if the user wants to stay. The editor is closed
// first so that text still being typed counts as a change. With another page in front there is
// nothing to ask, because the information page was saved when it was left.
BOOL CPshPicProp::QueryClose()
{
    if (m_pInfoPage && GetActivePage() == m_pInfoPage && m_pInfoPage->GetSafeHwnd()) {
        if (m_pInfoPage->Grid().GetVisibleCtrl()) m_pInfoPage->Grid().HideControl();
        if (m_pInfoPage->IsModifiedPage() &&
            AfxMessageBox("写真情報の変更を保存せずに終了してもよろしいですか？", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) !=
                IDYES)
            return FALSE;
    }
    return TRUE;
}

void CPshPicProp::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of nID itself, so they are masked off before the comparison.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        if (!QueryClose()) return;
        // The user chose to leave the edits.
        m_bDiscard = TRUE;
    }
    CPropertySheet::OnSysCommand(nID, lParam);
}

// A close asked for by another window (not the user's close box, and
// before the records it shows go) keeps the edits of the photo shown.
void CPshPicProp::OnClose() { LetGoOfRecords(); }

// Saves the shown photo unless the user chose to drop the edits, then gives up its lock and
// forgets the box and the ids before the dialog ends. Saving must come first, since ReleasePicture
// clears the photo that SavePicture writes.
void CPshPicProp::LetGoOfRecords()
{
    if (m_pInfoPage && m_pInfoPage->GetSafeHwnd()) {
        if (!m_bDiscard) m_pInfoPage->SavePicture();
        m_pInfoPage->ReleasePicture();
    }
    m_imagePage.SetPicture(nullptr);
    m_pCab = nullptr;
    m_ids.RemoveAll();
    EndDialog(IDCANCEL);
}

void CPshPicProp::OnDestroy()
{
    // Without the drawings page, as for an unsorted box, its splitter holds nothing worth saving,
    // and writing it would replace the width saved earlier.
    if (m_draftPage.GetSafeHwnd() || GetPageIndex(&m_draftPage) >= 0) {
        g_savedPlacement.dwSlideBar2 = (DWORD)m_draftPage.m_nSplitX;
        if (m_draftPage.m_bFullViewChanged) MainOption.m_nPicPropSaved = m_draftPage.m_bFullView;
    }
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp)) {
        // Saved while the window still exists, and the flag is set only once there is a placement
        // to restore.
        g_wpPicProp = wp;
        g_bPicPropPlaced = TRUE;
    }
    CPropertySheet::OnDestroy();
}

BOOL CPshPicProp::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB &&
        pMsg->wParam != VK_ESCAPE) {
        // The page gets the key first, so Page Up and Page Down also work while the focus is on
        // one of the sheet's own buttons.
        if (CPropertyPage* page = GetActivePage())
            if (page->PreTranslateMessage(pMsg)) return TRUE;
        CWnd* focus = GetFocus();
        // Sends the key straight to the focused control and past the dialog's own key handling,
        // where Enter would press OK instead of reaching the grid. Tab and Escape are excluded
        // above, so they keep their usual meaning.
        if (focus && focus != GetDlgItem(IDOK) && focus != GetDlgItem(IDCANCEL)) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            return TRUE;
        }
    }
    return CPropertySheet::PreTranslateMessage(pMsg);
}

// =====================================================================================

int ShowPicProp(CWnd* parent, CQvDBMainDoc* doc, CBCabinet* box, CArray<long, long&>& ids, int index, int page,
                int drawing)
{
    // Declared before the sheet and so destroyed after it: the sheet holds a pointer to this page.
    CPpgPictImg infoPage;
    CPshPicProp sheet(parent);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.m_psh.dwFlags &= ~PSH_HASHELP;
    sheet.m_pDoc = doc;
    sheet.m_pCab = box;
    for (INT_PTR i = 0; i < ids.GetSize(); i++) sheet.m_ids.Add((DWORD)ids[i]);
    sheet.m_nIndex = index;
    // An unsorted box gets the image page alone; the other boxes get the information page and the
    // drawings page. The image page is given its first photo here, or null when the id is not
    // found.
    if (IsUnsortedBox(box)) {
        sheet.m_imagePage.m_pSheet = &sheet;
        if (index >= 0 && index < ids.GetSize() && box)
            sheet.m_imagePage.SetPicture(box->FindByIDPic((int)ids[index]));
        sheet.AddPage(&sheet.m_imagePage);
    } else {
        infoPage.m_pSheet = &sheet;
        sheet.m_pInfoPage = &infoPage;
        sheet.AddPage(&infoPage);
        CPicture* first = index >= 0 && index < ids.GetSize() && box ? box->FindByIDPic((int)ids[index]) : nullptr;
        if (first) first->Init(1);
        // Must come before AddPage, since with 1 it sets the caption that the tab is made with.
        // The photo is open around the call because its links are read; a missing photo gives an
        // empty drawings page.
        sheet.SetDraftLinks(first, 1);
        if (first) first->Exit();
        sheet.m_draftPage.m_nSplitX = (int)g_savedPlacement.dwSlideBar2;
        sheet.m_draftPage.m_bFullView = MainOption.m_nPicPropSaved;
        // Comes after SetDraftLinks, which resets the index to -1.
        if (page == 2 && drawing >= 0) sheet.m_draftPage.m_nDspIndex = drawing;
        sheet.AddPage(&sheet.m_draftPage);
        sheet.m_strLastOwner.Empty();
    }
    if (page > 0) {
        // page counts from 1, and 0 keeps the default. A page 2 asked for on an unsorted box
        // becomes 1, the one page there is, and is activated as index 0.
        if (page > sheet.GetPageCount()) page = sheet.GetPageCount();
        sheet.SetActivePage(page - 1);
    }
    // The caller shows again what the sheet changed: the photos carry their
    // change marks until it has.
    return (int)sheet.DoModal();
}
