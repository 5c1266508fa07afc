#include "CellClipboard.h"

#include <ExGridCtrl.h>
#include <Records.h>
#include <SiteFields.h>

#include "FieldGrid.h"
#include "MainOption.h"

UINT g_cfClipboardCells = ::RegisterClipboardFormat("HolloDB Clipboard Cells");

namespace {

const int kReloadThumbs = 1034;  // the main frame's reload message

void PutCount(std::vector<BYTE>& out, DWORD n)
{
    if (n < 0xFFFF) {
        out.push_back((BYTE)n);
        out.push_back((BYTE)(n >> 8));
        return;
    }
    out.push_back(0xFF);
    out.push_back(0xFF);
    for (int i = 0; i < 4; i++) out.push_back((BYTE)(n >> (8 * i)));
}

void PutString(std::vector<BYTE>& out, const CString& s)
{
    DWORD len = (DWORD)s.GetLength();
    if (len < 0xFF) {
        out.push_back((BYTE)len);
    } else if (len < 0xFFFE) {
        out.push_back(0xFF);
        out.push_back((BYTE)len);
        out.push_back((BYTE)(len >> 8));
    } else {
        out.push_back(0xFF);
        out.push_back(0xFF);
        out.push_back(0xFF);
        for (int i = 0; i < 4; i++) out.push_back((BYTE)(len >> (8 * i)));
    }
    out.insert(out.end(), (const BYTE*)(LPCTSTR)s, (const BYTE*)(LPCTSTR)s + len);
}

// Reads within the block only; every read says whether the bytes were there.
struct Reader {
    const BYTE* p;
    size_t left;
    bool Take(void* out, size_t n)
    {
        if (n > left) return false;
        memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    bool Word(WORD& w)
    {
        BYTE b[2];
        if (!Take(b, 2)) return false;
        w = (WORD)(b[0] | (b[1] << 8));
        return true;
    }
    bool Dword(DWORD& d)
    {
        BYTE b[4];
        if (!Take(b, 4)) return false;
        d = b[0] | (b[1] << 8) | (b[2] << 16) | ((DWORD)b[3] << 24);
        return true;
    }
    bool Count(DWORD& n)
    {
        WORD w;
        if (!Word(w)) return false;
        if (w != 0xFFFF) {
            n = w;
            return true;
        }
        return Dword(n);
    }
    bool String(CString& s)
    {
        BYTE b;
        if (!Take(&b, 1)) return false;
        DWORD len = b;
        if (b == 0xFF) {
            WORD w;
            if (!Word(w)) return false;
            len = w;
            if (w == 0xFFFF && !Dword(len)) return false;
        }
        if (len > left) return false;
        s = CString((const char*)p, (int)len);
        p += len;
        left -= len;
        return true;
    }
};

CString Header(CExGridCtrl& grid, int col) { return grid.GetTextMatrix(0, col); }

int ColumnType(CExGridCtrl& grid, int col)
{
    SITEFIELDSINFO* f = fieldgrid::PhotoField(Header(grid, col));
    return f ? f->Type() : 0;
}

void ReloadIfClassification(CExGridCtrl& grid, bool wrote)
{
    if (!wrote) return;
    if (CWnd* main = AfxGetMainWnd())
        if (main->GetSafeHwnd()) main->PostMessage(kReloadThumbs, 400, 0);
}

}  // namespace

void CCellClipboard::Clear()
{
    m_nKind = kEmpty;
    m_types.RemoveAll();
    m_texts.RemoveAll();
}

int CCellClipboard::SetFromGrid(CExGridCtrl& grid)
{
    if (grid.GetSelRangeCount() != 1) return 0;
    Clear();
    int r1, c1, r2, c2;
    short kind = grid.GetSelRange(0, &r1, &c1, &r2, &c2);
    if (kind == 0 || (kind == 3 && r1 == r2 && c1 == c2)) {
        m_nKind = kCell;
        m_types.Add((WORD)ColumnType(grid, c1));
        m_texts.Add(grid.GetTextMatrix(r1, c1));
    } else if (kind == 3) {
        m_nKind = kBlock;
        for (int c = c1; c <= c2; c++) m_types.Add((WORD)ColumnType(grid, c));
        for (int r = r1; r <= r2; r++)
            for (int c = c1; c <= c2; c++) m_texts.Add(grid.GetTextMatrix(r, c));
    }
    return 1;
}

std::vector<BYTE> CCellClipboard::ToBytes() const
{
    std::vector<BYTE> out;
    out.push_back((BYTE)m_nKind);
    out.push_back((BYTE)(m_nKind >> 8));
    PutCount(out, (DWORD)m_types.GetSize());
    for (INT_PTR i = 0; i < m_types.GetSize(); i++) {
        out.push_back((BYTE)m_types[i]);
        out.push_back((BYTE)(m_types[i] >> 8));
    }
    PutCount(out, (DWORD)m_texts.GetSize());
    for (INT_PTR i = 0; i < m_texts.GetSize(); i++) PutString(out, m_texts[i]);
    return out;
}

int CCellClipboard::FromBytes(const BYTE* data, size_t size)
{
    if (!data) return 0;
    Reader in{data, size};
    WORD kind;
    DWORD nTypes, nTexts;
    if (!in.Word(kind) || kind > kBlock || !in.Count(nTypes)) return 0;
    // Each entry needs at least its own bytes: a count beyond them is a lie.
    if ((size_t)nTypes * 2 > in.left) return 0;
    CWordArray types;
    for (DWORD i = 0; i < nTypes; i++) {
        WORD t;
        in.Word(t);
        types.Add(t);
    }
    if (!in.Count(nTexts) || nTexts > in.left) return 0;
    CStringArray texts;
    for (DWORD i = 0; i < nTexts; i++) {
        CString s;
        if (!in.String(s)) return 0;
        texts.Add(s);
    }
    m_nKind = kind;
    m_types.Copy(types);
    m_texts.Copy(texts);
    return 1;
}

int CCellClipboard::SetClipboard()
{
    if (m_nKind == kEmpty) return 0;
    std::vector<BYTE> bytes = ToBytes();
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (!mem) return 0;
    if (void* p = ::GlobalLock(mem)) {
        memcpy(p, bytes.data(), bytes.size());
        ::GlobalUnlock(mem);
    }
    ::SetClipboardData(g_cfClipboardCells & 0xFFFF, mem);
    return 1;
}

int CCellClipboard::GetClipboard()
{
    HGLOBAL mem = (HGLOBAL)::GetClipboardData(g_cfClipboardCells & 0xFFFF);
    if (!mem) return 0;
    const BYTE* p = (const BYTE*)::GlobalLock(mem);
    int ok = p ? FromBytes(p, ::GlobalSize(mem)) : 0;
    if (p) ::GlobalUnlock(mem);
    return ok;
}

bool CCellClipboard::Compatible(int source, int target)
{
    if (source == target) return true;
    return target == SFT_TEXT && source >= 0 && source <= 4;
}

int CCellClipboard::PasteCell(CExGridCtrl& grid, CConstruction* con, int row, int col, int sourceType,
                              const CString& text)
{
    CString header = Header(grid, col);
    if (MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(header) >= 0) return 0;
    CString narrowing = fieldgrid::NarrowingField(con);
    if (!narrowing.IsEmpty() && header == narrowing) return 0;
    SITEFIELDSINFO* f = fieldgrid::PhotoField(header);
    if (!f || (f->Attr() & SFA_READONLY) || !Compatible(sourceType, f->Type())) return 0;
    CString value = text;
    COLORREF color = fieldgrid::kRed;
    CString check = text;
    if (f->ConvValue(check, 1, 1, 0)) {
        value = check;
        f->ConvValue(value, 0, 1, 0);
        color = ::GetSysColor(COLOR_WINDOWTEXT);
    }
    grid.SetTextMatrix(row, col, value);
    grid.SetCellColor(row, col, color);
    return 1;
}

int CCellClipboard::PasteOne(CExGridCtrl& grid, CConstruction* con)
{
    if (m_types.GetSize() == 0 || m_texts.GetSize() == 0) return 0;
    bool classification = false;
    int pasted = 0;
    for (int k = 0; k < grid.GetSelRangeCount(); k++) {
        int r1, c1, r2, c2;
        short kind = grid.GetSelRange((short)k, &r1, &c1, &r2, &c2);
        if (kind == 1) {
            c1 = grid.GetFixedCols();
            c2 = grid.GetCols() - 1;
        } else if (kind == 2) {
            r1 = grid.GetFixedRows();
            r2 = grid.GetRows() - 1;
        } else if (kind == 0) {
            r2 = r1;
            c2 = c1;
        }
        for (int r = std::max(r1, grid.GetFixedRows()); r <= r2; r++)
            for (int c = std::max(c1, grid.GetFixedCols()); c <= c2; c++) {
                pasted += PasteCell(grid, con, r, c, m_types[0], m_texts[0]);
                if (Header(grid, c) == "写真区分") classification = true;
            }
    }
    ReloadIfClassification(grid, classification);
    return pasted > 0;
}

int CCellClipboard::PasteBlock(CExGridCtrl& grid, CConstruction* con)
{
    if (grid.GetSelRangeCount() != 1 || grid.GetSelRange(0, nullptr, nullptr, nullptr, nullptr) != 0) return 0;
    if (AfxMessageBox("複数選択された項目をコピーします。コピー先にデータがある場合、上書された内容は元に戻せません。\n"
                      "処理を続けてもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return 0;
    int row = grid.GetRow(), col = grid.GetCol();
    if (row < grid.GetFixedRows() || col < grid.GetFixedCols()) return 0;
    int cols = (int)m_types.GetSize();
    if (cols == 0) return 0;
    int rows = (int)m_texts.GetSize() / cols;
    bool classification = false;
    for (int r = 0; r < rows && row + r < grid.GetRows(); r++)
        for (int c = 0; c < cols && col + c < grid.GetCols(); c++) {
            PasteCell(grid, con, row + r, col + c, m_types[c], m_texts[r * cols + c]);
            if (Header(grid, col + c) == "写真区分") classification = true;
        }
    ReloadIfClassification(grid, classification);
    return 1;
}

int CCellClipboard::Paste(CExGridCtrl& grid, CConstruction* con)
{
    if (m_nKind == kCell) return PasteOne(grid, con);
    if (m_nKind == kBlock) return PasteBlock(grid, con);
    return 0;
}

int ClassifySelection(const std::vector<CGridSelRange>& ranges, int fixedRows, int fixedCols)
{
    if (ranges.empty()) return 0;
    if (ranges.size() == 1) {
        const CGridSelRange& r = ranges[0];
        bool single = r.kind == 0 || (r.kind == 3 && r.row1 == r.row2 && r.col1 == r.col2);
        if (single) return (r.row1 < fixedRows || r.col1 < fixedCols) ? 0 : 1;
        if (r.kind == 3) return 2;
    }
    for (const CGridSelRange& r : ranges)
        if (r.kind != 1) return 4;
    return 3;
}

int GetGridSelType(CExGridCtrl& grid)
{
    std::vector<CGridSelRange> ranges;
    for (int k = 0; k < grid.GetSelRangeCount(); k++) {
        CGridSelRange r;
        r.kind = grid.GetSelRange((short)k, &r.row1, &r.col1, &r.row2, &r.col2);
        ranges.push_back(r);
    }
    return ClassifySelection(ranges, grid.GetFixedRows(), grid.GetFixedCols());
}

void OnTabCtrlKeyDown(UINT nChar)
{
    bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_SHIFT) & 0x8000) &&
                !(::GetKeyState(VK_MENU) & 0x8000);
    if (!ctrl) return;
    UINT cmd = 0;
    switch (nChar) {
    case 'A': cmd = 32782; break;
    case 'C': cmd = 57634; break;
    case 'V': cmd = 57637; break;
    case 'X': cmd = 57635; break;
    }
    if (cmd && AfxGetMainWnd()) AfxGetMainWnd()->SendMessage(WM_COMMAND, cmd);
}

BEGIN_MESSAGE_MAP(CViewTabCtrl, CTabCtrl)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CViewTabCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    OnTabCtrlKeyDown(nChar);
    CTabCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}
