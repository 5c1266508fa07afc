// The search result as an editable list: one row per photo found, one
// column per photo field. Every photo shown is locked for this user while
// the page shows it.
#include "FieldGrid.h"
#include "PshQuery.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <FieldHistory.h>
#include <PicPart.h>
#include <Picture.h>
#include <QueryCab.h>
#include <SiteFields.h>

#include "PhotoDragBlock.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Red is more than a look: CheckRank and EndEdit read the cell colour back and take red as "this
// value failed", so a cell must not be painted red for another reason.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kSetByBox = RGB(232, 232, 232);
const COLORREF kUnused = RGB(255, 232, 232);
// Column 0 holds the row number and, as cell data, the photo's id; column 1 holds the box path.
// Field i of fldPicture stands in column i + 2.
const int kFirstField = 2;

// The order matters: the first entry is the top level, which IsLowerWorkType leaves out because
// nothing stands above it.
const char* const kWorkTypes[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};

bool IsWorkType(const CString& name)
{
    for (const char* w : kWorkTypes)
        if (name == w) return true;
    return false;
}

// The work-type levels below the first, which need the level above.
bool IsLowerWorkType(const CString& name)
{
    return IsWorkType(name) && name != kWorkTypes[0];
}

// Converts a value towards its stored form; TRUE when it passed the check.
BOOL ToStored(const SITEFIELDSINFO& f, CString& value, BOOL construction)
{
    // The value is converted in place, so a caller that still needs the original text passes a
    // copy.
    return f.ConvValue(value, 1, 1, construction ? 1 : 0) != 0;
}

// The opposite direction to ToStored, also in place. The result of the check is ignored, so
// callers use it on values that have already passed ToStored.
void ToShown(const SITEFIELDSINFO& f, CString& value)
{
    f.ConvValue(value, 0, 1, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPpgListView, CPropertyPage)
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_NOTIFY(EXGN_MOUSEDOWN, IDC_PL_GRID, OnGridMouseDown)
    ON_NOTIFY(EXGN_MOUSEMOVE, IDC_PL_GRID, OnGridMouseMove)
    ON_NOTIFY(EXGN_CLICKCELL, IDC_PL_GRID, OnGridClick)
    ON_NOTIFY(EXGN_KEYPRESS, IDC_PL_GRID, OnGridKeyPress)
    ON_NOTIFY(EXGN_KEYDOWN, IDC_PL_GRID, OnGridKeyDown)
    ON_NOTIFY(EXGN_ENDEDITING, IDC_PL_GRID, OnGridEndEdit)
    ON_NOTIFY(EXGN_REQUESTVALUE, IDC_PL_GRID, OnGridRequestValue)
END_MESSAGE_MAP()

CPpgListView::CPpgListView() : CPropertyPage(IDD), m_pSheet(nullptr), m_bArmed(0) {}

// Builds the header row and the fixed set of columns; the photo rows come later from Refill. The
// grid control must be attached before any other call on it.
BOOL CPpgListView::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_grid.SubclassDlgItem(IDC_PL_GRID, this);
    int n = sitefields::fldPicture.GetSize();
    m_grid.SetCols(n + kFirstField);
    m_grid.SetRows(1);
    m_grid.SetFixedRows(1);
    m_grid.SetFixedCols(1);
    for (int c = 0; c < n + kFirstField; ++c) m_grid.SetColWidth(c, 1440);
    m_grid.SetColWidth(0, 720);
    m_grid.SetColWidth(1, 2880);
    m_grid.SetTextMatrix(0, 1, "写真箱位置");
    m_grid.SetCellAlignment(0, 0, 9);
    for (int i = 0; i < n; ++i) {
        // The header text is also the key by which FieldOfCol finds the field again, so changing a
        // caption here alone would cut the column off from its field.
        m_grid.SetTextMatrix(0, i + kFirstField, sitefields::fldPicture.GetAt(i).View());
        m_grid.SetCellAlignment(0, i + kFirstField, 9);
    }
    m_grid.SetSelectMode(1);
    m_grid.SetBackColor(5);
    m_grid.SetIsColResize(1);
    return TRUE;
}

BOOL CPpgListView::OnSetActive()
{
    if (m_pSheet)
        m_pSheet->SetHeader("検索結果の一覧表示",
                            "検索結果の一覧を表示します。D&&D操作で写真箱への登録やアルバムへの貼り付けが可能です。\n"
                            "(編集することができます)");
    // Refilled on each activation, because OnKillActive gave up the locks and the result or its
    // sort order may have changed meanwhile.
    Refill();
    return CPropertyPage::OnSetActive();
}

BOOL CPpgListView::OnKillActive()
{
    // The open cell editor is put away before the locks go, so that no edit control stays open
    // over a photo this page no longer holds.
    if (m_grid.GetSafeHwnd()) m_grid.HideControl();
    if (m_pSheet && m_pSheet->m_pResult) m_pSheet->m_pResult->ClearLock();
    return CPropertyPage::OnKillActive();
}

void CPpgListView::OnDestroy()
{
    // The locks are released here as well, for a page that is destroyed without having been
    // deactivated first.
    if (m_pSheet && m_pSheet->m_pResult) m_pSheet->m_pResult->ClearLock();
    CPropertyPage::OnDestroy();
}

BOOL CPpgListView::PreTranslateMessage(MSG* pMsg)
{
    // Ctrl+V goes to the grid rather than to the page's dialog keys.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'V' && (::GetKeyState(VK_CONTROL) & 0x8000))
        return CWnd::PreTranslateMessage(pMsg);
    return CPropertyPage::PreTranslateMessage(pMsg);
}

void CPpgListView::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has attached the grid; a null window is passed then.
    MoveWndTwips(m_grid.GetSafeHwnd() ? &m_grid : nullptr, 60, 60, -60, -60);
}

// Finds the photo by the id kept in column 0, not by the row's position. The header row, a missing
// sheet and a missing result give null, so a non-null photo also tells the caller that m_pSheet is
// set.
CPicture* CPpgListView::PictureOfRow(int row)
{
    CQueryCab* result = m_pSheet ? m_pSheet->m_pResult : nullptr;
    if (!result || row < 1) return nullptr;
    return result->FindByIDPic((int)m_grid.GetCellData(row, 0));
}

// Gives null for the number and path columns and for a header that matches no field. The pointer
// refers to the entry in fldPicture itself and is not to be freed.
const SITEFIELDSINFO* CPpgListView::FieldOfCol(int col)
{
    if (col < kFirstField) return nullptr;
    int i = sitefields::fldPicture.FindIndex(m_grid.GetTextMatrix(0, col));
    return i >= 0 ? &sitefields::fldPicture.GetAt(i) : nullptr;
}

// Rebuilds the rows from the result. Visible rows are locked together and filled at once; the
// others get only their number and id and are filled through OnGridRequestValue when the grid asks
// for them. With 500 photos and 20 rows in view, only 20 photos are read here.
void CPpgListView::Refill()
{
    if (!m_grid.GetSafeHwnd()) return;
    // Remembered because the rebuild may move the view; the horizontal position is put back at the
    // end.
    int left = m_grid.GetLeftCol();
    m_grid.HideControl();
    // The old rows go first, so that without a result only the header remains.
    m_grid.SetRows(1);
    CQueryCab* result = m_pSheet ? m_pSheet->m_pResult : nullptr;
    if (!result) return;
    CWaitCursor wait;
    if (!m_pSheet->m_strSortColumn.IsEmpty()) {
        result->SetSortOrder(m_pSheet->m_strSortColumn, m_pSheet->m_bDescending);
        // Read again so that the rows come in the new order.
        result->ClearLock();
        result->Exit();
        result->Init();
    }
    int n = m_pSheet->GetResultCount();
    m_grid.SetRows(n + 1);
    // Row 1 is the first photo; an empty result has only row 0 to stand on.
    m_grid.MoveCurrent(n ? 1 : 0, 1);
    const int cols = m_grid.GetCols();
    // The photos shown at once are marked together; the others are marked
    // one by one as they scroll into view.
    std::vector<CPicture*> shown;
    for (int r = 1; r <= n; ++r)
        if (m_grid.IsRowVisible(r))
            if (CPicture* pic = result->ItemPic(r - 1)) shown.push_back(pic);
    // This must come before the fill below, which passes TRUE for marked and so makes FillRow skip
    // its own SetLock.
    CQueryCab::SetLocks(result->GetDatabase(), shown);
    for (int r = 1; r <= n; ++r) {
        CString number;
        number.Format("%d", r);
        m_grid.SetTextMatrix(r, 0, number);
        // Set for hidden rows too: PictureOfRow needs the id to find the photo when the row is
        // requested.
        m_grid.SetCellData(r, 0, result->ItemIDPic(r - 1));
        if (m_grid.IsRowVisible(r)) {
            FillRow(r, result->ItemPic(r - 1), TRUE);
        } else {
            // Starts at column 1, as the row number in column 0 is already there.
            for (int c = 1; c < cols; ++c) m_grid.SetIsRequestValue(r, c, 1);
        }
    }
    if (left > 0 && left < cols) m_grid.SetLeftCol(left);
}

void CPpgListView::OnGridRequestValue(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    // A request for one cell fills the whole row and clears the request flags of its other cells,
    // so a row is not read once per column.
    CPicture* pic = PictureOfRow(nm->row);
    if (pic) FillRow(nm->row, pic);
}

// Reads one photo into its row, deciding text, background and text colour field by field from left
// to right. That order counts: the checks look at cells further left in the same row. Pass TRUE
// for marked only when the photo's lock has been set already.
void CPpgListView::FillRow(int row, CPicture* pic, BOOL marked)
{
    if (!pic) return;
    const int cols = m_grid.GetCols();
    // Cleared before anything is written, so that the cells no longer count as waiting for a
    // value.
    for (int c = 1; c < cols; ++c) m_grid.SetIsRequestValue(row, c, 0);
    if (!marked) pic->SetLock();
    pic->Init(0);
    CString path;
    pic->GetTreePath(path);
    m_grid.SetTextMatrix(row, 1, path);
    m_grid.SetCellBackColor(row, 1, ::GetSysColor(COLOR_BTNFACE));
    // Asked after SetLock, so the answer reflects this page's attempt to lock. A level of 2 or
    // more greys the fields here and makes BeginEdit and ClearField refuse the photo.
    int lock = pic->IsLock(0);
    CString reserved = fieldgrid::NarrowingField(m_pSheet ? m_pSheet->GetConstruction() : nullptr);
    CString major;
    for (int i = 0; i < sitefields::fldPicture.GetSize(); ++i) {
        const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(i);
        int col = i + kFirstField;
        CString value;
        pic->GetField(f.Name(), value);
        // The major class steers the conversion from its own field onwards; fields listed before
        // it are converted with an empty class.
        if (f.Name() == "写真-大分類") major = value;
        CString stored = value;
        COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
        // A value that passes is turned to the stored form and back, so the cell shows it in its
        // normal form. One that fails is shown exactly as read, in red.
        if (ToStored(f, stored, major == "工事")) {
            ToShown(f, stored);
            value = stored;
        } else {
            text = kRed;
        }
        m_grid.SetTextMatrix(row, col, value);
        // Later tests override earlier ones: a read-only field with a negative rank ends up in
        // kUnused, not in the button grey.
        COLORREF back = ::GetSysColor(COLOR_WINDOW);
        if (lock >= 2 || (f.Attr() & SFA_READONLY)) back = ::GetSysColor(COLOR_BTNFACE);
        if (MainOption.m_bNoEditKosyu && IsWorkType(f.Name())) back = kSetByBox;
        if (!reserved.IsEmpty() && f.Name() == reserved) back = kSetByBox;
        if (f.Rank() < 0) back = kUnused;
        m_grid.SetCellBackColor(row, col, back);
        m_grid.SetCellAlignment(row, col - 1, 7);
        m_grid.SetCellColor(row, col, text);
        // This can only add red. A value that failed its conversion stays red even when the rank
        // check passes.
        if (!CheckRank(row, col, value)) m_grid.SetCellColor(row, col, kRed);
    }
    pic->Exit();
    fieldgrid::ColorManageValueCells(m_grid, row);
}

// Judges a cell by the grid's contents, not by the database, so the row's cells must be up to date
// when it is called. It only returns the verdict; colouring is left to the caller.
BOOL CPpgListView::CheckRank(int row, int col, const CString& /*value*/)
{
    CConstruction* con = m_pSheet ? m_pSheet->GetConstruction() : nullptr;
    if (!con || con->GetEnterKbn() == 7) return TRUE;
    const SITEFIELDSINFO* f = FieldOfCol(col);
    if (!f) return TRUE;
    int kindCol = -1;
    for (int c = kFirstField; c < m_grid.GetCols(); ++c)
        if (const SITEFIELDSINFO* k = FieldOfCol(c))
            if (k->Name() == "写真区分") kindCol = c;
    CString kind = kindCol > 0 ? m_grid.GetTextMatrix(row, kindCol) : CString();
    CString major = "工事";
    // The major class is read from the column directly left of the photo kind, so this relies on
    // the two fields being neighbours in fldPicture. Without the option the class counts as "工事".
    if (MainOption.m_bKousyuCheck && kindCol > kFirstField) major = m_grid.GetTextMatrix(row, kindCol - 1);
    CPicPart parts;
    if (parts.GetRank(f->Name(), major, kind) == 3) return FALSE;
    // A lower level needs the level above, whether it holds a value or not,
    // as the work-type check of the row colours it after an edit.
    if (IsLowerWorkType(f->Name())) {
        if (col - 1 < kFirstField) return FALSE;
        // Red spreads to the right: if 工種 is empty, a 種別 in the next column fails and turns red,
        // and a 細別 after it fails too, although 種別 holds text. The levels must therefore stand
        // side by side in order.
        if (m_grid.GetCellColor(row, col - 1) == kRed || m_grid.GetTextMatrix(row, col - 1).IsEmpty()) return FALSE;
    }
    return TRUE;
}

// ---- editing ----------------------------------------------------------------------------------

BOOL CPpgListView::BeginEdit(int row, int col, short key)
{
    // Opens the cell editor if the field and the photo allow it. The key is 0 for a mouse click
    // and otherwise the character that started the edit.
    if (col < kFirstField || row < 1) return FALSE;
    const SITEFIELDSINFO* f = FieldOfCol(col);
    CPicture* pic = PictureOfRow(row);
    if (!f || !pic) return FALSE;
    if (pic->IsLock(0) >= 2 || (f->Attr() & SFA_READONLY)) {
        // A click on a locked or read-only cell is refused silently; only a key press beeps.
        if (key) MessageBeep(MB_ICONINFORMATION);
        return FALSE;
    }
    // The field the construction's boxes set is not edited on photos.
    CString reserved = fieldgrid::NarrowingField(m_pSheet ? m_pSheet->GetConstruction() : nullptr);
    if ((MainOption.m_bNoEditKosyu && IsWorkType(f->Name())) || f->Rank() < 0 ||
        (!reserved.IsEmpty() && f->Name() == reserved)) {
        MessageBeep(MB_ICONINFORMATION);
        return FALSE;
    }
    int type = f->Type();
    if (!(type <= 4 || type == 10)) return FALSE;
    m_grid.ClearHistory();
    if (CFieldHistoryItem* item = g_fieldHistory.GetItem(f->View(), 0)) {
        m_grid.SetHistoryCount((short)item->GetCount());
        for (int i = 0; i < item->GetCount(); ++i) m_grid.SetHistoryList((short)i, item->GetText(i));
    }
    // A printable character replaces the old text: the cell is emptied before the editor opens and
    // the character is put in as its first. Keys below 32, such as Enter (13), and clicks keep the
    // text.
    if (key >= 32) m_grid.SetTextMatrix(row, col, "");
    m_grid.MoveCurrent(row, col);
    m_grid.ShowEdit(row, col, 0);
    if (key >= 32) {
        char typed[2] = {(char)key, 0};
        m_grid.SetControlText(typed);
        m_grid.SetSelControl(1, 1);
    } else {
        m_grid.SetSelControl(-1, -1);
    }
    return TRUE;
}

// Takes the typed text through conversion, colouring and history, writes it to the photo, and
// returns the text the cell is to show. A value that fails the check is still stored; red is the
// only sign of it.
CString CPpgListView::EndEdit(int row, int col, const CString& typed)
{
    CPicture* pic = PictureOfRow(row);
    const SITEFIELDSINFO* f = FieldOfCol(col);
    if (!pic || !f) return typed;
    CString value = typed;
    CString stored = value;
    BOOL converted = ToStored(*f, stored, FALSE);
    COLORREF colour = converted ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed;
    const CString& name = f->Name();
    // Other cells of the row are judged by these fields, so an edit here needs the whole row
    // checked again rather than the one cell.
    bool special = name == "写真区分" || name == "写真-大分類" || IsWorkType(name);
    if (!special) {
        if (converted && CheckRank(row, col, typed)) {
            if (CFieldHistoryItem* item = g_fieldHistory.GetItem(f->View(), 1)) item->AddText(typed);
            colour = ::GetSysColor(COLOR_WINDOWTEXT);
        } else {
            colour = kRed;
        }
        m_grid.SetCellColor(row, col, colour);
    } else {
        // The new text must be in the grid before CheckWorkTypeCols, which works on the row's
        // cells.
        m_grid.SetTextMatrix(row, col, typed);
        m_grid.SetCellColor(row, col, colour);
        // The work-type levels of the row depend on one another.
        fieldgrid::CheckWorkTypeCols(m_grid, row);
        // The row check may have recoloured the cell, so a failed conversion is marked again. The
        // colour then decides whether the text enters the history.
        if (!converted) m_grid.SetCellColor(row, col, kRed);
        if (m_grid.GetCellColor(row, col) != kRed)
            if (CFieldHistoryItem* item = g_fieldHistory.GetItem(f->View(), 1)) item->AddText(typed);
    }
    if (name.Find("施工管理値") == 0) {
        m_grid.SetTextMatrix(row, col, typed);
        fieldgrid::ColorManageValueCells(m_grid, row);
    }
    // Stored as typed when it does not pass the check, never cut.
    CString toStore = converted ? stored : typed;
    pic->Init(1);
    CString old;
    // The old value has to be read before SetField; the comparison decides whether the main window
    // is told at the end.
    pic->GetField(name, old);
    BOOL changed = old != toStore;
    CQvDBMainDoc* doc = m_pSheet->m_pDoc;
    // Marks the document only when the photo lies in the box it has open at the moment.
    if (doc && pic->ItemCab() && (int)pic->ItemCab()->ID() == doc->m_nCurCab) doc->m_bCabChanged = 1;
    pic->SetField(name, toStore);
    // A representative photo must carry a submission flag: an empty one becomes "0", while an
    // existing "0" or "1" is kept. This counts as a change even if the edited field kept its
    // value.
    if (name == "代表写真" && toStore == "1") {
        CString flag;
        pic->GetField("写真整理フラグ", flag);
        if (flag.IsEmpty()) {
            CString zero = "0";
            pic->SetField("写真整理フラグ", zero);
            changed = TRUE;
        }
    }
    // These fields affect how a box looks to others, so a message naming the current user goes out
    // for the box the document has open. The built-in text is used if the string resource cannot
    // be loaded.
    if ((name == "写真タイトル" || name == "写真区分" || name == "写真整理フラグ" || name == "代表写真") &&
        pic->GetViewTouch()) {
        CString user, format, text;
        CDBSystem::GetCurName(user);
        if (!format.LoadString(61447)) format = "%sによって写真箱の内容が変更されました。\n写真箱を再ロードします。";
        text.Format(format, (LPCTSTR)("『" + user + "』さん"));
        CConstruction* con = m_pSheet->GetConstruction();
        CDBSystem::QueSameConUserMsg(con ? (int)con->ID() : 0, doc ? doc->m_nCurCab : 0, 1024, text);
    }
    pic->Exit();
    CString final = typed;
    if (converted) {
        final = stored;
        ToShown(*f, final);
    }
    m_grid.SetTextMatrix(row, col, final);
    // Posted rather than sent, so the main window reacts only after this edit has returned to the
    // grid.
    if (changed)
        if (CWnd* main = AfxGetMainWnd()) main->PostMessage(1034, 400, 0);
    return final;
}

// Empties a free-text field at once, without the editor, the history or the rank check. Other
// field types and photos with a lock level of 2 or more are left alone.
void CPpgListView::ClearField(int row, int col)
{
    CPicture* pic = PictureOfRow(row);
    const SITEFIELDSINFO* f = FieldOfCol(col);
    if (!pic || !f || f->Type() != SFT_FREE || pic->IsLock(0) >= 2) return;
    m_grid.SetTextMatrix(row, col, "");
    CString none;
    pic->Init(1);
    pic->SetField(f->Name(), none);
    pic->Exit();
    CQvDBMainDoc* doc = m_pSheet->m_pDoc;
    // The main view is reloaded so that it does not go on showing the deleted text.
    if (CQvDBMainView* view = doc ? doc->GetMainView() : nullptr) view->LoadCabinet(view->GetCurrentCabID(), 1);
}

void CPpgListView::SortBy(int col)
{
    const SITEFIELDSINFO* f = FieldOfCol(col);
    if (!f || !m_pSheet) return;
    // Nothing is reordered here; Refill applies the sort column and direction held by the sheet.
    m_pSheet->SetSort(f->Name(), -1);
}

void CPpgListView::OnGridClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    // Header clicks on the number and path columns fall through to BeginEdit, which refuses row 0.
    if (nm->row == 0 && nm->col >= kFirstField) {
        SortBy(nm->col);
        return;
    }
    if (nm->button == 1) BeginEdit(nm->row, nm->col, 0);
}

void CPpgListView::OnGridKeyPress(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    // While an editor is open the keys belong to it; starting again would clear the cell under it.
    if (m_grid.GetVisibleCtrl()) return;
    BeginEdit(m_grid.GetRow(), m_grid.GetCol(), nm->keyCode ? nm->keyCode : 0);
}

void CPpgListView::OnGridKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    if (nm->keyCode == VK_DELETE) ClearField(m_grid.GetRow(), m_grid.GetCol());
}

void CPpgListView::OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    // The converted text is handed back in the notification, so the grid takes over the same text
    // that EndEdit put into the cell.
    nm->text = EndEdit(nm->row, nm->col, nm->text);
}

// ---- dragging ---------------------------------------------------------------------------------

void CPpgListView::OnGridMouseDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    int row = 0, col = 0;
    if (m_grid.HitTest(nm->x, nm->y, &row, &col) != 2) return;
    // Only arms the drag; OnGridMouseMove starts it once the pointer has moved far enough, so a
    // plain click can still open the editor.
    m_bArmed = 1;
    m_ptDown = CPoint(nm->x, nm->y);
}

void CPpgListView::OnGridMouseMove(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    if (!m_bArmed) return;
    // Three units in either direction are enough: a move of (2, 2) keeps waiting, (3, 0) goes on.
    if (abs(nm->x - m_ptDown.x) < 3 && abs(nm->y - m_ptDown.y) < 3) return;
    // Disarmed before dragging, so that moves during the drag cannot start a second one. If the
    // button was released in the meantime, this move merely disarms.
    m_bArmed = 0;
    if (nm->button & 1) BeginDrag();
}

// Collects the ids of the photos in all selected ranges into one block and offers it for copy or
// link, never for move. It is all or nothing: a single photo in a box another user has open
// cancels the whole drag.
DROPEFFECT CPpgListView::BeginDrag()
{
    CConstruction* con = m_pSheet ? m_pSheet->GetConstruction() : nullptr;
    if (!con) return DROPEFFECT_NONE;
    CPhotoDragBlock node;
    {
        CWaitCursor wait;
        node.Alloc(DDN_GROW);
        for (short k = 0; k < (short)m_grid.GetSelRangeCount(); ++k) {
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (m_grid.GetSelRange(k, &r1, &c1, &r2, &c2) < 0) return DROPEFFECT_NONE;
            // A selection made upwards comes with its ends reversed. The loop then also skips the
            // header: a range from row 2 to row 0 gives rows 1 and 2.
            if (r1 > r2) std::swap(r1, r2);
            for (int r = std::max(1, r1); r <= r2 && r < m_grid.GetRows(); ++r) {
                long id = m_grid.GetCellData(r, 0);
                long box = con->FindIDByPic(id);
                if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(con->ID(), box)) {
                    MessageBox("他のユーザがアクセスしている写真箱の写真は移動できません。", nullptr, MB_OK);
                    return DROPEFFECT_NONE;
                }
                node.Add((DWORD)id);
            }
        }
    }
    if (node.GetCount() == 0) return DROPEFFECT_NONE;
    node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
    node.Header()->lCon = (LONG)con->ID();
    node.Header()->lCab = 0;
    m_dataSource.Empty();
    // Detach gives the memory block to the data source, so the header fields must be filled in
    // before this. The Empty above drops what an earlier drag left behind.
    m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragPicture, node.Detach());
    OfferDragOrigin(m_dataSource);
    return m_dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK);
}
