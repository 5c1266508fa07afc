#include "FieldGrid.h"

#include <ExGridCtrl.h>
#include <FieldHistory.h>
#include <Records.h>
#include <SiteFields.h>

#include "MainOption.h"
#include "QvDBMainApp.h"

namespace fieldgrid {

const char* const kWorkTypeLevels[6] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};

namespace {

COLORREF TextColor() { return ::GetSysColor(COLOR_WINDOWTEXT); }

// The value column of a vertical grid: the last one.
int ValueCol(CExGridCtrl& grid) { return grid.GetCols() - 1; }

bool ConvOk(const char* name, CString value, int save)
{
    SITEFIELDSINFO* f = PhotoField(name);
    return !f || f->ConvValue(value, save, 1, 0);
}

}  // namespace

int WorkTypeLevel(const char* name)
{
    for (int i = 0; i < 6; i++)
        if (name && strcmp(name, kWorkTypeLevels[i]) == 0) return i;
    return -1;
}

CString NarrowingField(CConstruction* con)
{
    if (!con || !(con->GetTreeDspMode() & 0x1)) return CString();
    return (con->GetTreeDspMode() & 0x2) ? "代表写真" : "撮影箇所";
}

SITEFIELDSINFO* PhotoField(const char* name)
{
    int i = sitefields::fldPicture.FindIndex(name);
    if (i < 0 || i >= sitefields::fldPicture.GetSize()) return nullptr;
    return &sitefields::fldPicture.GetAt(i);
}

CString GetRankMark(int rank)
{
    switch (rank) {
    case 1: return "◎";
    case 2: return "△";
    case 3: return "×";
    default: return "○";
    }
}

void SetupFieldGrid(CExGridCtrl& grid, CSiteFieldsNameDef& fields, int kind, CConstruction* con)
{
    if (!grid.GetSafeHwnd()) return;
    auto taken = [kind](const SITEFIELDSINFO& f) {
        if (kind == kRequiredOnly) return f.Rank() == 2;
        if (kind == kAllButRequired) return f.Rank() != 2;
        return true;
    };
    int count = 0;
    for (int i = 0; i < fields.GetSize(); i++)
        if (taken(fields[i])) count++;
    // Only the upright bar: set before the shape, so that the sideways one
    // is never given a range by the first layouts.
    grid.SetScrollBars(2);
    grid.SetRows(count + 1);
    grid.SetCols(3);
    grid.SetFixedRows(1);
    grid.SetFixedCols(2);
    grid.SetTextMatrix(0, 0, "必");
    grid.SetTextMatrix(0, 1, "項目");
    grid.SetTextMatrix(0, 2, "内容");
    grid.SetSelectMode(0);
    for (int c = 0; c < 3; c++) grid.SetCellAlignment(0, c, 9);
    CString narrowing = NarrowingField(con);
    int row = 1;
    for (int i = 0; i < fields.GetSize(); i++) {
        const SITEFIELDSINFO& f = fields[i];
        if (!taken(f)) continue;
        grid.SetTextMatrix(row, 0, f.GetRankCode());
        grid.SetTextMatrix(row, 1, f.View());
        grid.SetCellAlignment(row, 1, 7);
        grid.SetCellAlignment(row, 2, f.Line() > 1 ? 1 : 7);
        grid.SetIsMultiline(row, 2, f.Line() > 1);
        grid.SetRowHeight(row, (f.Line() > 0 ? f.Line() : 1) * 240);
        grid.SetRowArrowReturn(row, f.Line() > 2);
        COLORREF back = (f.Attr() & SFA_READONLY) ? ::GetSysColor(COLOR_BTNFACE) : ::GetSysColor(COLOR_WINDOW);
        if ((MainOption.m_bNoEditKosyu && WorkTypeLevel(f.View()) >= 0) || (!narrowing.IsEmpty() && f.View() == narrowing))
            back = kBoxSet;
        if (f.Rank() < 0) back = kUnused;
        grid.SetCellBackColor(row, 2, back);
        row++;
    }
    if (count > 0) grid.MoveCurrent(1, 2);
    grid.SetColWidth(0, 240);
    grid.SetColWidth(1, 1920);
}

int FindFieldRow(CExGridCtrl& grid, const char* name)
{
    for (int r = 0; r < grid.GetRows(); r++)
        if (grid.GetTextMatrix(r, 1) == name) return r;
    return -1;
}

int FindFieldCol(CExGridCtrl& grid, const char* name)
{
    for (int c = 0; c < grid.GetCols(); c++)
        if (grid.GetTextMatrix(0, c) == name) return c;
    return -1;
}

void CheckWorkTypeRows(CExGridCtrl& grid)
{
    if (!grid.GetSafeHwnd()) return;
    int clsRow = FindFieldRow(grid, "写真区分");
    if (clsRow < 0) return;
    CPicPart parts;
    int vc = ValueCol(grid);
    int majorRow = FindFieldRow(grid, "写真-大分類");
    CString major = "工事";
    if (MainOption.m_bKousyuCheck) {
        if (majorRow > 0) major = grid.GetTextMatrix(majorRow, vc);
        grid.SetTextMatrix(clsRow, 0, major == "工事" ? "◎" : "△");
    }
    CString cls = grid.GetTextMatrix(clsRow, vc);
    COLORREF color = TextColor();
    for (int level = 0; level < 6; level++) {
        int row = FindFieldRow(grid, kWorkTypeLevels[level]);
        if (row < 0) continue;
        int rank = 0;
        if (level < 3) {
            rank = parts.GetRank(kWorkTypeLevels[level], major, cls);
            color = rank == 3 ? kRed : TextColor();
        }
        if (level > 0 && color == TextColor()) {
            bool upperOk = row > 1 && grid.GetCellColor(row - 1, vc) == TextColor() &&
                           !grid.GetTextMatrix(row - 1, vc).IsEmpty();
            if (!upperOk) color = kRed;
        }
        if (color == TextColor() && !ConvOk(kWorkTypeLevels[level], grid.GetTextMatrix(row, vc), 1)) color = kRed;
        grid.SetCellColor(row, vc, color);
        if (level < 3) grid.SetTextMatrix(row, 0, GetRankMark(rank));
    }
    if (majorRow > 0) {
        CString v = grid.GetTextMatrix(majorRow, vc);
        grid.SetCellColor(majorRow, vc, ConvOk("写真-大分類", v, 0) ? TextColor() : kRed);
    }
    SITEFIELDSINFO* f = PhotoField("写真区分");
    CString v = cls;
    bool ok = !f || f->ConvValue(v, 0, 1, majorRow > 0 && grid.GetTextMatrix(majorRow, vc) == "工事");
    grid.SetCellColor(clsRow, vc, ok ? TextColor() : kRed);
}

void CheckWorkTypeCols(CExGridCtrl& grid, int row)
{
    if (!grid.GetSafeHwnd()) return;
    int clsCol = FindFieldCol(grid, "写真区分");
    if (clsCol < 0) return;
    CPicPart parts;
    int majorCol = FindFieldCol(grid, "写真-大分類");
    CString major = "工事";
    if (MainOption.m_bKousyuCheck && majorCol >= 0) major = grid.GetTextMatrix(row, majorCol);
    CString cls = grid.GetTextMatrix(row, clsCol);
    COLORREF color = TextColor();
    for (int level = 0; level < 6; level++) {
        int col = FindFieldCol(grid, kWorkTypeLevels[level]);
        if (col < 0) continue;
        if (level < 3) color = parts.GetRank(kWorkTypeLevels[level], major, cls) == 3 ? kRed : TextColor();
        if (level > 0 && color == TextColor()) {
            bool upperOk = col > 0 && grid.GetCellColor(row, col - 1) == TextColor() &&
                           !grid.GetTextMatrix(row, col - 1).IsEmpty();
            if (!upperOk) color = kRed;
        }
        if (color == TextColor() && !ConvOk(kWorkTypeLevels[level], grid.GetTextMatrix(row, col), 1)) color = kRed;
        grid.SetCellColor(row, col, color);
    }
    if (majorCol >= 0)
        grid.SetCellColor(row, majorCol, ConvOk("写真-大分類", grid.GetTextMatrix(row, majorCol), 0) ? TextColor() : kRed);
    SITEFIELDSINFO* f = PhotoField("写真区分");
    CString v = cls;
    bool ok = !f || f->ConvValue(v, 0, 1, majorCol >= 0 && grid.GetTextMatrix(row, majorCol) == "工事");
    grid.SetCellColor(row, clsCol, ok ? TextColor() : kRed);
}

void MarkWorkTypeRanks(CExGridCtrl& grid)
{
    if (!grid.GetSafeHwnd()) return;
    int clsRow = FindFieldRow(grid, "写真区分");
    if (clsRow < 0) return;
    CPicPart parts;
    const int vc = 3;
    CString major = "工事";
    if (MainOption.m_bKousyuCheck) {
        int majorRow = FindFieldRow(grid, "写真-大分類");
        if (majorRow > 0) major = grid.GetTextMatrix(majorRow, vc);
        grid.SetTextMatrix(clsRow, 0, major == "工事" ? "◎" : "△");
    }
    CString cls = grid.GetTextMatrix(clsRow, vc);
    for (int level = 0; level < 3; level++) {
        int row = FindFieldRow(grid, kWorkTypeLevels[level]);
        if (row > 0) grid.SetTextMatrix(row, 0, GetRankMark(parts.GetRank(kWorkTypeLevels[level], major, cls)));
    }
}

BOOL IsUpperLevelFilled(CExGridCtrl& grid, int row)
{
    if (row < 1 || row >= grid.GetRows()) return FALSE;
    if (grid.GetTextMatrix(row, 0) == "×") return FALSE;
    if (WorkTypeLevel(grid.GetTextMatrix(row, 1)) > 0) {
        int vc = ValueCol(grid);
        return row > 1 && grid.GetCellColor(row - 1, vc) == TextColor() && !grid.GetTextMatrix(row - 1, vc).IsEmpty();
    }
    return TRUE;
}

void ColorManageValueRows(CExGridCtrl& grid)
{
    if (!grid.GetSafeHwnd()) return;
    int main = FindFieldRow(grid, "施工管理値");
    if (main < 0) return;
    int vc = ValueCol(grid);
    COLORREF color = grid.GetTextMatrix(main, vc).IsEmpty() ? kRed : TextColor();
    for (const char* spare : {"施工管理値予備1", "施工管理値予備2", "施工管理値予備3"}) {
        int r = FindFieldRow(grid, spare);
        if (r > 0) grid.SetCellColor(r, vc, color);
    }
}

void ColorManageValueCells(CExGridCtrl& grid, int row)
{
    if (!grid.GetSafeHwnd()) return;
    int main = FindFieldCol(grid, "施工管理値");
    if (main < 0) return;
    COLORREF color = grid.GetTextMatrix(row, main).IsEmpty() ? kRed : TextColor();
    for (const char* spare : {"施工管理値予備1", "施工管理値予備2", "施工管理値予備3"}) {
        int c = FindFieldCol(grid, spare);
        if (c >= 0) grid.SetCellColor(row, c, color);
    }
}

void LoadFieldHistory(CExGridCtrl& grid, const char* name)
{
    grid.SetIsAllowHistory(1);
    grid.ClearHistory();
    CFieldHistoryItem* item = g_fieldHistory.GetItem(name, 1);
    if (!item) return;
    for (int i = 0; i < item->GetCount() && i < item->m_nMax; i++) grid.InsertHistory(item->GetText(i), -1);
}

}  // namespace fieldgrid
