// The condition page of the search window: scope, simple search and the
// detail grid, and the search itself.
#include "PshQuery.h"

#include <algorithm>

#include <Construction.h>
#include <QueryCab.h>
#include <SiteFields.h>
#include <StrExt.h>

#include "QueryCond.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "SearchDlgs.h"

const SimpleOperator g_textOperators[14] = {
    {"等しい", " = '%s'", 1},
    {"異なる", " <> '%s'", 1},
    {"以上", " >= '%s'", 1},
    {"以下", " <= '%s'", 1},
    {"より大きい", " > '%s'", 1},
    {"より小さい", " < '%s'", 1},
    {"含む", " LIKE '%%%s%%'", 1},
    {"含まない", " NOT LIKE '%%%s%%'", 1},
    {"先頭一致", " LIKE '%s%%'", 1},
    {"先頭不一致", " NOT LIKE '%s%%'", 1},
    {"後方一致", " LIKE '%%%s'", 1},
    {"後方不一致", " NOT LIKE '%%%s'", 1},
    {"範囲", " BETWEEN '%s' AND '%s'", 2},
    {"LIKE", " LIKE '%s'", 1},
};

const SimpleOperator g_otherOperators[7] = {
    {"等しい", " = '%s'", 1},
    {"異なる", " <> '%s'", 1},
    {"以上", " >= '%s'", 1},
    {"以下", " <= '%s'", 1},
    {"より大きい", " > '%s'", 1},
    {"より小さい", " < '%s'", 1},
    {"範囲", " BETWEEN '%s' AND '%s'", 2},
};

namespace {

const char kFlagItem[] = "写真整理フラグ";
const COLORREF kRed = RGB(255, 0, 0);

// The view names a search may name: fields of rank 0 or more, then the
// submission flag.
void SearchItems(CStringArray& items)
{
    items.RemoveAll();
    for (int i = 0; i < sitefields::fldPicture.GetSize(); ++i)
        if (sitefields::fldPicture.GetAt(i).Rank() >= 0) items.Add(sitefields::fldPicture.GetAt(i).View());
    items.Add(kFlagItem);
}

// A key in the form the search compares: the field's stored form when the
// value converts (the edit then shows it in its shown form), half-width for
// the submission flag; quotes doubled.
CString PrepareKey(CEdit* edit, const CString& field, int index)
{
    CString key;
    if (edit) edit->GetWindowText(key);
    if (index >= 0) {
        CString stored = key;
        if (sitefields::fldPicture.GetAt(index).ConvValue(stored, 1, 1, 0)) {
            CString shown = stored;
            sitefields::fldPicture.GetAt(index).ConvValue(shown, 0, 1, 0);
            if (edit) edit->SetWindowText(shown);
            key = stored;
        }
    } else if (field == kFlagItem) {
        key = CStrExt::StrMbcToMbb(key);
    }
    key.Replace("'", "''");
    return key;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPpgQuery, CPropertyPage)
    ON_BN_CLICKED(IDC_PQ_SIMPLE, OnSimple)
    ON_BN_CLICKED(IDC_PQ_DETAIL, OnDetail)
    ON_BN_CLICKED(IDC_PQ_EXECUTE, OnExecute)
    ON_CBN_SELCHANGE(IDC_PQ_FIELD, OnFieldChange)
    ON_CBN_SELCHANGE(IDC_PQ_SCOPE, OnScopeChange)
    ON_CBN_SELCHANGE(IDC_PQ_OPERATOR, OnCtrlChange)
    ON_EN_CHANGE(IDC_PQ_KEY1, OnCtrlChange)
    ON_EN_CHANGE(IDC_PQ_KEY2, OnCtrlChange)
    ON_WM_SIZE()
    ON_NOTIFY(EXGN_DBLCLICKCELL, IDC_PQ_GRID, OnGridDblClick)
    ON_NOTIFY(EXGN_KEYDOWN, IDC_PQ_GRID, OnGridKeyDown)
    ON_NOTIFY(EXGN_KEYPRESS, IDC_PQ_GRID, OnGridCtrlKeyPress)
    ON_NOTIFY(EXGN_ENDEDITING, IDC_PQ_GRID, OnGridEndEdit)
    ON_NOTIFY(EXGN_CLICKCELL, IDC_PQ_GRID, OnGridClick)
    ON_NOTIFY(EXGN_CHANGECELL, IDC_PQ_GRID, OnGridChangeCell)
END_MESSAGE_MAP()

CPpgQuery::CPpgQuery() : CPropertyPage(IDD), m_pSheet(nullptr), m_nScope(0), m_pTable(nullptr), m_nTableSize(0) {}

BOOL CPpgQuery::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_grid.SubclassDlgItem(IDC_PQ_GRID, this);
    m_grid.SetRows(ROWS + 1);
    m_grid.SetCols(COLS + 1);
    m_grid.SetFixedRows(0);
    m_grid.SetFixedCols(1);
    m_grid.SetTextMatrix(0, 0, "項目名");
    for (int r = 1; r <= ROWS; ++r) {
        m_grid.SetTextMatrix(r, 0, "検索条件");
        m_grid.SetCellColor(r, 0, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    for (int c = 1; c <= COLS; ++c) m_grid.SetCellBackColor(0, c, RGB(192, 192, 255));
    m_grid.SetSelectMode(0);
    for (int r = 0; r <= ROWS; ++r) m_grid.SetRowHeight(r, 240);
    m_grid.SetColWidth(0, 960);
    for (int c = 1; c <= COLS; ++c) m_grid.SetColWidth(c, 1920);
    m_grid.MoveCurrent(0, 1);

    CComboBox* scope = (CComboBox*)GetDlgItem(IDC_PQ_SCOPE);
    if (scope) {
        scope->ResetContent();
        scope->AddString("工事全体");
        scope->AddString("現在の写真箱のみ");
        scope->AddString("現在の写真箱以降");
        scope->SetCurSel(0);
    }
    m_nScope = 0;
    CComboBox* fields = (CComboBox*)GetDlgItem(IDC_PQ_FIELD);
    if (fields) {
        fields->ResetContent();
        CStringArray items;
        SearchItems(items);
        for (int i = 0; i < items.GetSize(); ++i) fields->AddString(items[i]);
    }
    return TRUE;
}

BOOL CPpgQuery::OnSetActive()
{
    UpdateCtrls();
    return CPropertyPage::OnSetActive();
}

void CPpgQuery::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    MoveWndTwips(GetDlgItem(IDC_PQ_EXECUTE), -1500, 120, -60, 480);
    // The grid starts below the detail search button, which it would hide
    // where the dialog font is taller than the grid's fixed top allows.
    int top = 1800;
    if (CWnd* detail = GetDlgItem(IDC_PQ_DETAIL)) {
        CRect r;
        detail->GetWindowRect(&r);
        ScreenToClient(&r);
        int ty = g_nTwipsPerPixelY > 0 ? g_nTwipsPerPixelY : 15;
        top = std::max(top, (r.bottom + 4) * ty);
    }
    MoveWndTwips(m_grid.GetSafeHwnd() ? &m_grid : nullptr, 60, top, -60, -60);
}

void CPpgQuery::OnSimple()
{
    CheckDlgButton(IDC_PQ_SIMPLE, BST_CHECKED);
    CheckDlgButton(IDC_PQ_DETAIL, BST_UNCHECKED);
    UpdateCtrls();
}

void CPpgQuery::OnDetail()
{
    CheckDlgButton(IDC_PQ_DETAIL, BST_CHECKED);
    CheckDlgButton(IDC_PQ_SIMPLE, BST_UNCHECKED);
    UpdateCtrls();
}

void CPpgQuery::OnScopeChange()
{
    CComboBox* scope = (CComboBox*)GetDlgItem(IDC_PQ_SCOPE);
    if (scope && scope->GetCurSel() >= 0) m_nScope = scope->GetCurSel();
}

void CPpgQuery::OnCtrlChange()
{
    UpdateCtrls();
}

void CPpgQuery::OnFieldChange()
{
    SelectField();
    OnSimple();
}

void CPpgQuery::SelectField()
{
    CComboBox* fields = (CComboBox*)GetDlgItem(IDC_PQ_FIELD);
    CComboBox* ops = (CComboBox*)GetDlgItem(IDC_PQ_OPERATOR);
    if (!fields || !ops) return;
    CString name;
    if (fields->GetCurSel() >= 0) fields->GetLBText(fields->GetCurSel(), name);
    const SimpleOperator* table = nullptr;
    int size = 0;
    if (name == kFlagItem) {
        table = g_otherOperators;
        size = 7;
    } else {
        int i = sitefields::fldPicture.FindIndex(name);
        if (i < 0) {
            ops->ResetContent();
        } else {
            int type = sitefields::fldPicture.GetAt(i).Type();
            bool text = type == SFT_TEXT || type == SFT_FREE;
            table = text ? g_textOperators : g_otherOperators;
            size = text ? 14 : 7;
        }
    }
    if (table != m_pTable) {
        CString before;
        if (ops->GetCurSel() >= 0) ops->GetLBText(ops->GetCurSel(), before);
        ops->ResetContent();
        int keep = -1;
        for (int k = 0; k < size; ++k) {
            ops->AddString(table[k].caption);
            if (!before.IsEmpty() && before == table[k].caption) keep = k;
        }
        ops->SetCurSel(keep);
    }
    m_pTable = table;
    m_nTableSize = size;
}

const SimpleOperator* CPpgQuery::CurrentOperator()
{
    CComboBox* ops = (CComboBox*)GetDlgItem(IDC_PQ_OPERATOR);
    if (!ops || !m_pTable) return nullptr;
    int sel = ops->GetCurSel();
    return sel >= 0 && sel < m_nTableSize ? &m_pTable[sel] : nullptr;
}

int CPpgQuery::LastNamedColumn()
{
    int last = 0;
    for (int c = 1; c <= COLS; ++c)
        if (!m_grid.GetTextMatrix(0, c).IsEmpty()) last = c;
    return last;
}

BOOL CPpgQuery::CanExecuteDetail()
{
    bool named = false;
    for (int c = 1; c <= COLS; ++c) {
        if (m_grid.GetTextMatrix(0, c).IsEmpty()) continue;
        named = true;
        bool any = false;
        for (int r = 1; r <= ROWS && !any; ++r) any = !m_grid.GetTextMatrix(r, c).IsEmpty();
        if (!any) return FALSE;
    }
    return named;
}

void CPpgQuery::UpdateCtrls()
{
    if (!GetSafeHwnd()) return;
    BOOL simple = IsDlgButtonChecked(IDC_PQ_SIMPLE) == BST_CHECKED;
    BOOL detail = IsDlgButtonChecked(IDC_PQ_DETAIL) == BST_CHECKED;
    CComboBox* fields = (CComboBox*)GetDlgItem(IDC_PQ_FIELD);
    const SimpleOperator* op = CurrentOperator();
    auto enable = [this](UINT id, BOOL on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    enable(IDC_PQ_FIELD, simple);
    enable(IDC_PQ_KEY1, simple);
    enable(IDC_PQ_OPERATOR, simple && fields && fields->GetCurSel() >= 0);
    enable(IDC_PQ_KEY2, simple && op && op->keys == 2);
    m_grid.EnableWindow(detail);
    BOOL run = FALSE;
    if (detail) {
        run = CanExecuteDetail();
    } else if (simple) {
        CString name;
        if (fields && fields->GetCurSel() >= 0) fields->GetLBText(fields->GetCurSel(), name);
        run = !name.IsEmpty() && op && m_pTable;
    }
    enable(IDC_PQ_EXECUTE, run);
    if (!m_pSheet) return;
    if (simple)
        m_pSheet->SetHeader("検索条件の設定",
                            "簡易検索：検索したい項目、検索方法を選択します。(検索方法によりキーを入力する場合もあります)\n");
    else if (detail) {
        m_pSheet->SetHeader("検索条件の設定",
                            "詳細検索：検索したい項目、検索方法を選択します。検索条件を横方向に入力するとＡＮＤ設定、"
                            "縦方向に入力するとＯＲ設定になります。(詳細はﾍﾙﾌﾟを参照してください)");
        m_grid.SetFocus();
    } else
        m_pSheet->SetHeader("検索条件の設定", "検索の条件を設定します。");
}

CString CPpgQuery::FieldNameOf(const CString& header)
{
    if (header == kFlagItem) return header;
    if (header.IsEmpty()) return CString();
    for (int i = 0; i < sitefields::fldPicture.GetSize(); ++i)
        if (sitefields::fldPicture.GetAt(i).View() == header) return sitefields::fldPicture.GetAt(i).Name();
    return CString();
}

void CPpgQuery::MakeSimpleCondition(CStringArray& fields, CStringArray& conds)
{
    fields.RemoveAll();
    conds.RemoveAll();
    CComboBox* list = (CComboBox*)GetDlgItem(IDC_PQ_FIELD);
    CString view;
    if (list && list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), view);
    const SimpleOperator* op = CurrentOperator();
    if (!op) op = &g_textOperators[0];
    int index = view == kFlagItem ? -1 : sitefields::fldPicture.FindIndex(view);
    CString name = index >= 0 ? sitefields::fldPicture.GetAt(index).Name() : view;
    CString k1 = PrepareKey((CEdit*)GetDlgItem(IDC_PQ_KEY1), view, index);
    // The contains, prefix and suffix searches look for the key as typed:
    // its "%" and "_" are no wildcards (the "LIKE" operator takes a pattern).
    if (op >= &g_textOperators[6] && op <= &g_textOperators[11]) k1 = EscapeLikeKey(k1);
    CString k2 = op->keys == 2 ? PrepareKey((CEdit*)GetDlgItem(IDC_PQ_KEY2), view, index) : CString();
    CString cond;
    if (op->keys == 2)
        cond.Format(op->format, (LPCTSTR)k1, (LPCTSTR)k2);
    else
        cond.Format(op->format, (LPCTSTR)k1);
    fields.Add(name);
    conds.Add(cond);
}

void CPpgQuery::MakeDetailConditions(CStringArray& fields, CStringArray& conds)
{
    m_grid.HideControl();
    fields.RemoveAll();
    conds.RemoveAll();
    for (int c = 1; c <= COLS; ++c) fields.Add(FieldNameOf(m_grid.GetTextMatrix(0, c)));
    for (int r = 1; r <= ROWS; ++r)
        for (int c = 1; c <= COLS; ++c) conds.Add(m_grid.GetTextMatrix(r, c));
}

BOOL CPpgQuery::CheckConditions(const CStringArray& fields, const CStringArray& conds, BOOL detail)
{
    CConstruction* con = m_pSheet ? m_pSheet->GetConstruction() : nullptr;
    CDatabase* db = con ? con->GetDatabase() : nullptr;
    const int cols = (int)fields.GetSize();
    for (int i = 0; cols && i < conds.GetSize(); ++i) {
        CString probe = conds[i];
        probe.Trim(" ");
        if (probe.IsEmpty()) continue;
        int r = i / cols, c = i % cols;
        if (!fields[c].IsEmpty() && CQueryCab::IsReadableCell(db, fields[c], conds[i])) continue;
        CString item = detail ? m_grid.GetTextMatrix(0, c + 1) : CString(fields[c]);
        if (item.IsEmpty()) item = "(項目名なし)";
        CString text;
        if (detail)
            text.Format("%d行目の「%s」の検索条件「%s」を解釈できません。\n検索条件を修正してください。", r + 1,
                        (LPCTSTR)item, (LPCTSTR)conds[i]);
        else
            text.Format("「%s」の検索条件「%s」を解釈できません。\n検索キーを修正してください。", (LPCTSTR)item,
                        (LPCTSTR)probe);
        MessageBox(text, "検索", MB_OK | MB_ICONEXCLAMATION);
        if (detail) {
            m_grid.MoveCurrent(r + 1, c + 1);
            m_grid.SetCellColor(r + 1, c + 1, kRed);
        }
        return FALSE;
    }
    return TRUE;
}

void CPpgQuery::OnExecute()
{
    CConstruction* con = m_pSheet ? m_pSheet->GetConstruction() : nullptr;
    if (!con) return;
    CCabinet* current = m_pSheet->m_pDoc ? con->FindByID(m_pSheet->m_pDoc->m_nCurCab) : nullptr;
    BOOL detail = IsDlgButtonChecked(IDC_PQ_DETAIL) == BST_CHECKED;
    CStringArray fields, conds;
    if (detail)
        MakeDetailConditions(fields, conds);
    else
        MakeSimpleCondition(fields, conds);
    if (!CheckConditions(fields, conds, detail)) return;
    CQueryCab* found = nullptr;
    {
        CWaitCursor wait;
        found = con->CreateQueryCab(fields, conds, m_nScope, current);
    }
    if (!found) return;
    int n = found->CountPic();
    BOOL accept = FALSE;
    if (n == 0) {
        MessageBox("指定された写真は見つかりませんでした。", "検索", MB_OK);
    } else if (n <= 100) {
        CString text;
        text.Format("%d件の写真が見つかりました。", n);
        // A cancelled search leaves the shown result as it was, limit included.
        accept = MessageBox(text, "検索", MB_OKCANCEL) == IDOK;
        if (accept) m_pSheet->m_nDispMax = 0;
    } else {
        CDlgQueryResult dlg(this);
        CString format;
        if (!format.LoadString(41007))
            format = "検索の結果%d件の写真が該当しました。件数が多いため、表示に時間が掛かります。"
                     "全ての写真を表示するか、先頭の%d件だけを表示するか、選択できます。";
        dlg.m_strMessage.Format(format, n, 100);
        dlg.m_nChoice = 0;
        if (dlg.DoModal() == IDOK) {
            accept = TRUE;
            m_pSheet->m_nDispMax = dlg.m_nChoice == 0 ? 100 : 0;
        }
    }
    if (accept) {
        m_pSheet->SetResult(found);
        m_pSheet->SetActivePage(1);
    } else {
        con->DeleteQueryCab(found);
    }
}

// ---- detail grid ------------------------------------------------------------------------------

BOOL CPpgQuery::CanEditCell(int row, int col)
{
    if (col <= 0 || col > COLS || row < 0 || row > ROWS) return FALSE;
    if (row >= 1) return !m_grid.GetTextMatrix(0, col).IsEmpty();
    return col <= LastNamedColumn() + 1;
}

BOOL CPpgQuery::IsCondText(const char* header, const char* text)
{
    if (!header || !*header || !text || !*text) return FALSE;
    const char* p = text;
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    CString word(p, (int)(end - p));
    static const char* const words[] = {">", ">=", "<", "<=", "=", "<>", "NOT", "LIKE", "BETWEEN"};
    bool known = false;
    for (const char* w : words) known = known || word.CompareNoCase(w) == 0;
    if (!known) return FALSE;
    while (*end == ' ') ++end;
    return *end != 0;
}

void CPpgQuery::RecolourColumn(int col)
{
    CString header = m_grid.GetTextMatrix(0, col);
    for (int r = 1; r <= ROWS; ++r) {
        if (header.IsEmpty()) {
            m_grid.SetTextMatrix(r, col, "");
            continue;
        }
        CString text = m_grid.GetTextMatrix(r, col);
        if (text.IsEmpty()) continue;
        m_grid.SetCellColor(r, col, IsCondText(header, text) ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
    }
}

BOOL CPpgQuery::EditCell(int row, int col)
{
    if (!CanEditCell(row, col)) return FALSE;
    if (row == 0) {
        CStringArray items;
        SearchItems(items);
        CString name = m_grid.GetTextMatrix(0, col);
        CDlgHistory dlg(this);
        if (dlg.SelectString(name, items)) {
            m_grid.SetTextMatrix(0, col, name);
            RecolourColumn(col);
        }
    } else {
        CString text = m_grid.GetTextMatrix(row, col);
        CDlgQueryCond dlg(this);
        if (dlg.EditCond(m_grid.GetTextMatrix(0, col), text)) {
            m_grid.SetTextMatrix(row, col, text);
            m_grid.SetCellColor(row, col, IsCondText(m_grid.GetTextMatrix(0, col), text) ? ::GetSysColor(COLOR_WINDOWTEXT)
                                                                                           : kRed);
        }
    }
    UpdateCtrls();
    return TRUE;
}

void CPpgQuery::OnGridDblClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    if (nm->button != 1) return;
    if (!CanEditCell(nm->row, nm->col)) {
        MessageBeep(MB_OK);
        return;
    }
    EditCell(nm->row, nm->col);
}

void CPpgQuery::OnGridKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    int row = m_grid.GetRow(), col = m_grid.GetCol();
    if (nm->keyCode == VK_RETURN) {
        if (CanEditCell(row, col)) EditCell(row, col);
    } else if (nm->keyCode == VK_DELETE && nm->shift == 0 && CanEditCell(row, col)) {
        if (row == 0) {
            for (int r = 0; r <= ROWS; ++r) m_grid.SetTextMatrix(r, col, "");
        } else {
            m_grid.SetTextMatrix(row, col, "");
        }
        UpdateCtrls();
    }
}

// Typing into a condition cell opens the cell's editor with the key; the
// names of the header row are only chosen from the list.
void CPpgQuery::OnGridCtrlKeyPress(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    int row = m_grid.GetRow(), col = m_grid.GetCol();
    if (row < 1 || nm->keyCode < 32 || !CanEditCell(row, col) || m_grid.GetVisibleCtrl()) return;
    m_grid.ShowEdit(row, col, 0);
    char typed[2] = {(char)nm->keyCode, 0};
    m_grid.SetControlText(typed);
    m_grid.SetSelControl(1, 1);
}

void CPpgQuery::OnGridEndEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    if (nm->row == 0) {
        // Headers come from the list only.
        nm->text = m_grid.GetTextMatrix(0, nm->col);
        return;
    }
    if (!nm->text.IsEmpty())
        m_grid.SetCellColor(nm->row, nm->col, IsCondText(m_grid.GetTextMatrix(0, nm->col), nm->text)
                                                  ? ::GetSysColor(COLOR_WINDOWTEXT)
                                                  : kRed);
    // The grid stores the text after this notification: the controls are
    // brought up to date once it has.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_PQ_KEY1, EN_CHANGE), 0);
}

void CPpgQuery::OnGridClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    m_grid.SetFocus();
}

void CPpgQuery::OnGridChangeCell(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    UpdateCtrls();
}
