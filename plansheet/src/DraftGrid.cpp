// The attribute grid of the current drawing (or link) and the input history
// of its fields.
#include "PlanInternal.h"

#include "DBRecord.h"
#include "Draft.h"
#include "ExGridCtrl.h"
#include "FieldHistory.h"
#include "InfoStatic.h"
#include "Picture.h"
#include "SiteFields.h"
#include "Thumbnail.h"
#include "XRegKey.h"
#include "resource.h"

namespace {

// OnEndEditingGridprop compares field names with this one to refuse an empty title.
const char kTitleField[] = "参考図タイトル";

CString TrimBlanks(const CString& text)
{
    // Half-width and full-width blanks at the front go.
    CString t = text;
    // The loop runs again after each cut because several blanks may stand in a row. An empty
    // string matches neither test and ends it.
    for (;;) {
        if (t.Left(1) == " ")
            t = t.Mid(1);
        else if (t.Left(2) == "　")
            t = t.Mid(2);
        else
            break;
    }
    return t;
}

}  // namespace

// ================================================================ History

CFieldHistory& DraftHistory()
{
    // Saved by its destructor when the library goes.
    static CFieldHistory history;
    // Built at the first call and shared: InitGrid loads it, Edit offers its texts and
    // OnEndEditingGridprop adds to it.
    return history;
}

// ================================================================ The grid

const SITEFIELDSINFO* CDraftPage::FieldOfRow(int row)
{
    // Row 0 holds the headings, so it has no field, and neither has a row beyond the grid. Callers
    // must expect NULL.
    if (row < 1 || row >= m_pGrid->GetRows()) return NULL;
    // The field is found by the label in column 1, not by the row number.
    int i = sitefields::fldDraft.FindIndex(m_pGrid->GetTextMatrix(row, 1));
    return i >= 0 && i < sitefields::fldDraft.GetSize() ? &sitefields::fldDraft[i] : NULL;
}

// Lays the grid out so that field i stands in row i + 1, with its label in column 1 and its value
// in column 2. LoadDraData and SaveDraData count on this order.
void CDraftPage::InitGrid()
{
    DraftHistory().Load(HKEY_CURRENT_USER, kHistoryKey);
    CSiteFieldsNameDef& fields = sitefields::fldDraft;
    int n = fields.GetSize();
    m_pGrid->SetRows(n + 1);
    m_pGrid->SetCols(3);
    m_pGrid->SetFixedRows(1);
    m_pGrid->SetFixedCols(2);
    const char* const heads[] = {"必", "項目", "内容"};
    for (int c = 0; c < 3; ++c) {
        m_pGrid->SetTextMatrix(0, c, heads[c]);
        m_pGrid->SetCellAlignment(0, c, 9);
    }
    CRect client;
    m_pGrid->GetClientRect(&client);
    // A quarter of the client height less the edge and 4 pixels, turned into twips. With 200
    // pixels, an edge of 2 and 15 twips per pixel this is (50 - 2 - 4) * 15 = 660.
    int rowHeight = (client.Height() / 4 - ::GetSystemMetrics(SM_CYEDGE) - 4) * s_nTwipsY;
    for (int i = 0; i < n; ++i) {
        const SITEFIELDSINFO& f = fields[i];
        int row = i + 1;
        m_pGrid->SetTextMatrix(row, 0, f.GetRankCode());
        // A field without a display label is shown under its own name.
        m_pGrid->SetTextMatrix(row, 1, f.View().IsEmpty() ? f.Name() : f.View());
        m_pGrid->SetCellAlignment(row, 1, 7);
        m_pGrid->SetCellAlignment(row, 2, f.Line() > 1 ? 1 : 7);
        if (f.Line() > 1) m_pGrid->SetIsMultiline(row, 2, 1);
        // The row grows with the field's line count: 660 twips and 3 lines give 1980. Both lower
        // limits of 1 keep the height positive in a very low window or with a line count of 0.
        m_pGrid->SetRowHeight(row, std::max(1, rowHeight) * std::max(1, f.Line()));
        m_pGrid->SetCellBackColor(row, 2, ::GetSysColor((f.TypeAttr() & 0x8000) ? COLOR_BTNFACE : COLOR_WINDOW));
    }
    m_pGrid->SetScrollBars(2);
    if (n > 0) {
        m_pGrid->SetRow(1);
        m_pGrid->SetCol(2);
    }
    m_pGrid->SetColWidth(0, 240);
    m_pGrid->SetColWidth(1, 1920);
    // The value column takes what the other two leave, 240 + 1920 = 2160 twips. A client width of
    // 303 pixels at 15 twips leaves 300 * 15 - 2160 = 2340; if nothing is left, 480 is used.
    long rest = (client.Width() - 3) * s_nTwipsX - 2160;
    m_pGrid->SetColWidth(2, rest > 0 ? rest : 480);
}

// Fills the value column from the item at index. A negative index, as UnLoadDraft passes, or an
// empty slot clears the values and disables the grid.
void CDraftPage::LoadDraData(int index)
{
    // UnLoadDraft can come here before the controls have windows.
    if (!m_pGrid->GetSafeHwnd()) return;
    CSiteFieldsNameDef& fields = sitefields::fldDraft;
    if (fields.GetSize() == 0) {
        m_info.SetColor(::GetSysColor(COLOR_BTNFACE));
        m_pGuide->SetColor(::GetSysColor(COLOR_BTNFACE));
        m_pGuide->SetWindowText("");
        return;
    }
    if (index >= 0)
        for (int i = 0; i < fields.GetSize(); ++i)
            m_pGrid->SetCellBackColor(i + 1, 2, ::GetSysColor(m_bReadOnly ? COLOR_BTNFACE : COLOR_WINDOW));
    // Freshly loaded values aren't edits, so SaveDraData must find nothing to write until Edit
    // runs again.
    m_bEditStarted = 0;
    m_pGrid->HideControl();
    CDBRecord* record = index >= 0 ? ItemRecord(index) : NULL;
    if (record) {
        PlanResources res;
        record->Init();
        for (int i = 0; i < fields.GetSize(); ++i) {
            CString value;
            record->GetField(fields[i].Name(), value);
            // ConvValue with 1 gives the stored form and tells whether the value fits the field;
            // with 0 it turns that form into the shown one. A value that doesn't fit is shown in
            // red.
            BOOL fits = fields[i].ConvValue(value, 1, 0, 0);
            if (fits) fields[i].ConvValue(value, 0, 0, 0);
            m_pGrid->SetCellColor(i + 1, 2, fits ? ::GetSysColor(COLOR_WINDOWTEXT) : RGB(255, 0, 0));
            m_pGrid->SetTextMatrix(i + 1, 2, value);
        }
        record->Exit();
    } else {
        for (int i = 0; i < fields.GetSize(); ++i) m_pGrid->SetTextMatrix(i + 1, 2, "");
    }
    // The grid takes input only when there is an item and the page is in managing mode.
    m_pGrid->EnableWindow(record && m_bManage);
    if (record) {
        SetInputInfo(FieldOfRow(m_pGrid->GetRow()));
        m_pGuide->SetColor(m_crGuide);
    } else {
        m_info.SetColor(::GetSysColor(COLOR_BTNFACE));
        m_pGuide->SetColor(::GetSysColor(COLOR_BTNFACE));
        m_pGuide->SetWindowText("");
    }
    if (m_bFullView) {
        CString text;
        // The position counts from 1: index 0 of 5 items reads (1/5). UnLoadDraft sets the index
        // to -1 first, which gives a 0 here.
        text.Format("参考図タイトル『%s』(%d/%d)", (LPCTSTR)GridTitle(), m_nDspIndex + 1, (int)m_arDraft.GetSize());
        SetHint(text);
    }
}

// Writes the whole value column back to the item, but only after Edit has opened a cell since the
// last load or save.
void CDraftPage::SaveDraData(int index)
{
    CSiteFieldsNameDef& fields = sitefields::fldDraft;
    if (fields.GetSize() == 0 || !m_bEditStarted) return;
    m_bEditStarted = 0;
    CDBRecord* record = index >= 0 ? ItemRecord(index) : NULL;
    if (!record) return;
    m_pGrid->HideControl();
    PlanResources res;
    record->Init();
    for (int i = 0; i < fields.GetSize(); ++i) {
        CString value = m_pGrid->GetTextMatrix(i + 1, 2);
        // The cells hold the shown form, so each value is converted to the stored form before
        // SetField, as at the end of an edit.
        fields[i].ConvValue(value, 1, 0, 0);
        record->SetField(fields[i].Name(), value);
    }
    record->Exit();
}

void CDraftPage::SetInputInfo(const SITEFIELDSINFO* field)
{
    // Rows without a field come here as NULL and leave the guide empty.
    if (!field) {
        m_pGuide->SetWindowText("");
        return;
    }
    static const char* const ranks[] = {"任意記入", "条件付必須記入", "必須記入"};
    int type = field->Type();
    CString kind, suffix;
    int chars = field->Size();
    switch (type) {
    case 0:
        kind = "全角";
        suffix = (field->TypeAttr() & 0x4000) ? "(英数字は含まず)" : "(英数字は半角のみ)";
        // For this type the size counts bytes, two to a full-width character: a size of 40 is
        // announced as 20 characters.
        chars = field->Size() / 2;
        break;
    case 1:
    case 4: kind = "半角数字"; break;
    case 2:
    case 3: kind = "半角英数字"; break;
    case 10: kind = "半角数字-(HYPHEN-MINUS)"; break;
    default: break;
    }
    // A rank outside 0 to 2 prints an empty text instead of reading past the ranks table.
    int rank = field->Rank();
    CString text;
    text.Format("項目名:  \t%s\n必要度:  \t%s\nﾃﾞｰﾀ表現:\t%s%s\n文字数:  \t%d\n記入例:  \n%s", (LPCTSTR)field->Name(),
                rank >= 0 && rank <= 2 ? ranks[rank] : "", (LPCTSTR)kind, (LPCTSTR)suffix, chars,
                (LPCTSTR)field->Info());
    m_pGuide->SetWindowText(text);
}

// Opens the editor in the value cell of a row. The key tells how: 0 is a mouse click, VK_RETURN
// the Enter key, and a printable code is the first character typed.
void CDraftPage::Edit(int row, short key)
{
    if (m_bReadOnly) {
        ::MessageBeep(MB_ICONASTERISK);
        return;
    }
    const SITEFIELDSINFO* field = FieldOfRow(row);
    // The guide follows the row even when the field turns out not to be editable in place.
    SetInputInfo(field);
    if (!field) return;
    if (key == VK_DELETE) {
        m_pGrid->SetTextMatrix(row, 2, "");
        return;
    }
    int type = field->Type();
    // Types 0 to 4 and 10 are edited in the cell; a type such as 5 stops here with just the guide
    // updated.
    if (!(type <= 4 || type == 10)) return;
    m_bEditStarted = 1;
    m_pGrid->SetIsAllowHistory(1);
    m_pGrid->ClearHistory();
    if (CFieldHistoryItem* e = DraftHistory().GetItem(field->Name(), 0)) {
        // The offered texts are limited both by what is stored and by the item's maximum: 12 texts
        // with a maximum of 10 give 10.
        int n = std::min(e->GetCount(), e->m_nMax);
        for (int i = 0; i < n; ++i) m_pGrid->InsertHistory(e->GetText(i), (short)i);
    }
    // Only ASCII characters from 0x20 to 0x7E replace the old text. With a higher code the editor
    // opens on the text that is already there.
    bool printable = key >= 0x20 && key < 0x7F;
    if (printable) m_pGrid->SetTextMatrix(row, 2, "");
    m_pGrid->SetRow(row);
    m_pGrid->SetCol(2);
    m_pGrid->ShowEdit(row, 2, 0);
    // The key went to the grid before the editor existed, so the character is put in by hand. The
    // editor may also have failed to open, hence the test.
    if (printable && m_pGrid->GetVisibleCtrl()) m_pGrid->SetControlText(CString((char)key));
    if ((key == VK_RETURN || key == 0) && m_pGrid->GetVisibleCtrl()) m_pGrid->SetSelControl(-1, -1);
}

void CDraftPage::OnGridNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* nm = reinterpret_cast<tagNM_EXGRIDVIEW*>(pNMHDR);
    // Declared ahead of the switch, so it covers the handlers and the message box one of them may
    // show.
    PlanResources res;
    switch ((int)pNMHDR->code) {
    case EXGN_ENDEDITING: OnEndEditingGridprop(nm); break;
    case EXGN_CLICKCELL: OnClickCellGridprop(nm); break;
    case EXGN_KEYDOWN: OnKeyDownGridprop(nm); break;
    case EXGN_KEYPRESS: OnKeyPressGridprop(nm); break;
    default: break;
    }
}

void CDraftPage::OnClickCellGridprop(tagNM_EXGRIDVIEW* nm)
{
    // A left click in the value column starts editing; any other click just gives the grid the
    // focus.
    if (nm->button == 1 && nm->row >= 1 && nm->col == 2)
        Edit(nm->row, 0);
    else
        m_pGrid->SetFocus();
}

void CDraftPage::OnKeyDownGridprop(tagNM_EXGRIDVIEW* nm)
{
    // While the cell editor is open, the keys belong to it.
    if (m_pGrid->GetVisibleCtrl()) return;
    int row = m_pGrid->GetRow(), col = m_pGrid->GetCol();
    short key = nm->keyCode;
    if (key == VK_DELETE && row >= 1 && col == 2) {
        Edit(row, VK_DELETE);
    } else if (key == VK_RETURN && row >= 1) {
        Edit(row, VK_RETURN);
    } else if (key == VK_UP || key == VK_DOWN) {
        // The guide is set for the row the key leads to, held between 1 and the last row: with 11
        // rows, Down in row 10 stays at 10.
        int target = std::max(1, std::min(m_pGrid->GetRows() - 1, row + (key == VK_UP ? -1 : 1)));
        SetInputInfo(FieldOfRow(target));
    }
}

void CDraftPage::OnKeyPressGridprop(tagNM_EXGRIDVIEW* nm)
{
    if (m_pGrid->GetVisibleCtrl()) return;
    short key = nm->keyCode;
    // Control characters such as Enter and Escape lie below 0x20 and don't start an edit here;
    // Enter is handled in OnKeyDownGridprop.
    if (key >= 0x20 && key != 0x7F && m_pGrid->GetRow() >= 1) Edit(m_pGrid->GetRow(), key);
}

// Takes over the text of a finished cell edit. The typed text goes to the history, its stored form
// to the item and its shown form back to the grid through nm->text.
void CDraftPage::OnEndEditingGridprop(tagNM_EXGRIDVIEW* nm)
{
    int row = nm->row;
    CString name = m_pGrid->GetTextMatrix(row, 1);
    const SITEFIELDSINFO* field = FieldOfRow(row);
    CString fieldName = field ? field->Name() : name;
    CString before = m_pGrid->GetTextMatrix(row, 2);
    CString text = nm->text;
    if (fieldName == kTitleField) {
        text = TrimBlanks(text);
        if (text.IsEmpty()) {
            ::MessageBox(m_hWnd, "参考図タイトルは空白にはできません。", AppCaption(), MB_OK | MB_ICONEXCLAMATION);
            // A refused title puts the old text back, and neither the history nor the item is
            // changed.
            nm->text = before;
            return;
        }
    }
    // The history gets the text before conversion, so a later edit offers what the user typed.
    DraftHistory().GetItem(fieldName, 1)->AddText(text);
    CString stored = text;
    if (field) {
        BOOL fits = field->ConvValue(stored, 1, 0, 0);
        // If the value doesn't fit, text stays in the form the first conversion left, and the cell
        // turns red.
        text = stored;
        if (fits) field->ConvValue(text, 0, 0, 0);
        m_pGrid->SetCellColor(row, 2, fits ? ::GetSysColor(COLOR_WINDOWTEXT) : RGB(255, 0, 0));
    }
    nm->text = text;
    CDBRecord* record = ItemRecord(m_nDspIndex);
    if (!record) return;
    record->Init();
    record->SetField(fieldName, stored);
    record->Exit();
    // The photo counts as changed only when the shown text differs from the one before the edit.
    if (m_pPicture && before != text) m_pPicture->SetTouch(1);
    record->Init();
    // The title and columns are read again from the item after the write, whichever field was
    // edited, so both views show what was stored.
    CString title = record->DraName();
    m_pThumb->SetList(m_nDspIndex, title);
    m_list.SetItemText(m_nDspIndex, 0, title);
    UpdateListColumns(record, m_nDspIndex);
    record->Exit();
}
