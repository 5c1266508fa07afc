#include "DlgBatchUpdate.h"

#include <FieldHistory.h>
#include <Records.h>
#include <SiteFields.h>

#include "FieldGrid.h"
#include "MainOption.h"
#include "QvDBMainApp.h"

namespace {
const char kFlagItem[] = "写真整理フラグ";
const char kTitleItem[] = "写真タイトル";

bool InCabinetTable(const char* name)
{
    return sitefields::fldCabinet.FindIndex(name) >= 0;
}

const char* AutoTitleRule(int rule)
{
    static const char* const names[] = {"(自動登録しない)", "(工種から)", "(工種、種別から)", "(工種、種別、細別から)",
                                        "(種別から)", "(細別から)", "(写真箱名称から)"};
    return rule >= 0 && rule < 7 ? names[rule] : "";
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgBatchUpdate, CDialog)
ON_BN_CLICKED(1043, OnExec)
ON_NOTIFY(EXGN_CLICKCELL, 1039, OnClickCell)
ON_NOTIFY(EXGN_DBLCLICKCELL, 1039, OnDblClickCell)
ON_NOTIFY(EXGN_KEYPRESS, 1039, OnKeyPress)
ON_NOTIFY(EXGN_KEYDOWN, 1039, OnKeyDown)
ON_NOTIFY(EXGN_ENDEDITING, 1039, OnEndEditing)
END_MESSAGE_MAP()

CDlgBatchUpdate::CDlgBatchUpdate(CWnd* parent, CConstruction* con) : CDialog(IDD, parent), m_pCon(con)
{
    CExGridCtrl::RegisterWindowClass(AfxGetInstanceHandle());
}

CString CDlgBatchUpdate::GetOpName(int op)
{
    switch (op) {
    case kKeep: return "変更しない";
    case kOverwrite: return "上書き";
    case kStandard: return "標準にする";
    default: return "----";
    }
}

void CDlgBatchUpdate::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1039, m_grid);
    DDX_Radio(pDX, 1161, m_nScope);
}

BOOL CDlgBatchUpdate::OnInitDialog()
{
    m_nScope = m_bHasSelection ? kSelected : kBox;
    if (m_bHasSearch) m_nScope = m_bHasSelection ? kSelected : kSearched;
    CDialog::OnInitDialog();
    if (CWnd* w = GetDlgItem(1164)) w->EnableWindow(m_bHasSelection);
    if (CWnd* w = GetDlgItem(1165)) w->EnableWindow(m_bHasSearch);

    // The submission flag has its own last row with its own check, so a
    // standard that lists it among the photo fields does not show it twice.
    int fields = 0;
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++) {
        const SITEFIELDSINFO& f = sitefields::fldPicture[i];
        if (f.Rank() >= 0 && f.View() != kFlagItem) fields++;
    }
    m_grid.SetScrollBars(2);
    m_grid.SetRows(fields + 2);
    m_grid.SetCols(4);
    m_grid.SetFixedCols(2);
    m_grid.SetFixedRows(1);
    m_grid.SetColWidth(0, 240);
    m_grid.SetColWidth(1, 1920);
    m_grid.SetColWidth(2, 1080);
    const char* heads[] = {"必", "項目", "作業", "内容"};
    for (int c = 0; c < 4; c++) {
        m_grid.SetTextMatrix(0, c, heads[c]);
        m_grid.SetCellAlignment(0, c, 9);
    }
    m_grid.SetSelectMode(0);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int row = 1;
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++) {
        const SITEFIELDSINFO& f = sitefields::fldPicture[i];
        if (f.Rank() < 0 || f.View() == kFlagItem) continue;
        m_grid.SetTextMatrix(row, 0, f.GetRankCode());
        m_grid.SetTextMatrix(row, 1, f.View());
        SetRowOp(row, (f.Attr() & SFA_READONLY) ? kReadOnly : kKeep);
        for (int c = 0; c < 4; c++) m_grid.SetCellAlignment(row, c, 7);
        row++;
    }
    m_grid.SetTextMatrix(row, 1, kFlagItem);
    SetRowOp(row, kKeep);
    for (int c = 0; c < 4; c++) m_grid.SetCellAlignment(row, c, 7);
    fieldgrid::MarkWorkTypeRanks(m_grid);
    FitValueColumn();
    UpdateExecButton();

    m_header.SetTitleText("写真の一括更新");
    m_header.SetDescText("対象写真の情報を一括して変更します。\n作業で「標準にする」になっている項目は写真箱情報に設定されている"
                         "内容で更新し、「上書き」に設定されている項目は右側の内容で更新します。\n\n"
                         "※更新後は元に戻すことができませんので慎重に操作してください。");
    m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(354) : nullptr);
    m_header.SetHeaderHeight(100);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    (void)face;
    return TRUE;
}

void CDlgBatchUpdate::FitValueColumn()
{
    CRect rc;
    m_grid.GetClientRect(&rc);
    CDC* dc = GetDC();
    int tpp = dc ? 1440 / std::max(1, dc->GetDeviceCaps(LOGPIXELSX)) : 15;
    if (dc) ReleaseDC(dc);
    long w = (rc.Width() - 5) * tpp - 3240;
    if (w > 0) m_grid.SetColWidth(3, w);
}

void CDlgBatchUpdate::SetRowOp(int row, int op)
{
    if (op < -1 || op > 2) op = -1;
    m_grid.SetCellData(row, 2, op);
    m_grid.SetTextMatrix(row, 2, GetOpName(op));
    m_grid.SetCellBackColor(row, 3, ::GetSysColor(op == kOverwrite ? COLOR_WINDOW : COLOR_BTNFACE));
}

void CDlgBatchUpdate::UpdateExecButton()
{
    bool any = false;
    for (int r = 1; r < m_grid.GetRows(); r++)
        if (RowOp(r) == kOverwrite || RowOp(r) == kStandard) any = true;
    if (CWnd* w = GetDlgItem(1043)) w->EnableWindow(any);
}

bool CDlgBatchUpdate::Refused(int row)
{
    CString item = m_grid.GetTextMatrix(row, 1);
    CString narrowing = fieldgrid::NarrowingField(m_pCon);
    if ((MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(item) >= 0) || (!narrowing.IsEmpty() && item == narrowing)) {
        ::MessageBeep(MB_ICONINFORMATION);
        return true;
    }
    return RowOp(row) == kReadOnly;
}

void CDlgBatchUpdate::CycleOperation(int row)
{
    if (row < 1 || row >= m_grid.GetRows() || Refused(row)) return;
    CString item = m_grid.GetTextMatrix(row, 1);
    int op = RowOp(row);
    if (item == kTitleItem && MainOption.m_nAutoTitle > 0) {
        op = (op + 1) % 3;
        SetRowOp(row, op);
        if (op == kStandard) {
            if (m_grid.GetVisibleCtrl()) m_grid.HideControl();
            m_grid.SetTextMatrix(row, 2, "自動ﾀｲﾄﾙ");
            m_grid.SetTextMatrix(row, 3, AutoTitleRule(MainOption.m_nAutoTitle));
            m_grid.SetCellColor(row, 3, ::GetSysColor(COLOR_BTNTEXT));
        } else {
            m_grid.SetTextMatrix(row, 3, "");
        }
    } else {
        op = (op + 1) % (InCabinetTable(item) ? 3 : 2);
        SetRowOp(row, op);
    }
    if (op == kOverwrite) {
        fieldgrid::LoadFieldHistory(m_grid, item);
        m_grid.ShowEdit(row, 3, 0);
    }
    UpdateExecButton();
}

void CDlgBatchUpdate::BeginValueEdit(int row, int ch)
{
    if (row < 1 || row >= m_grid.GetRows() || Refused(row)) return;
    CString item = m_grid.GetTextMatrix(row, 1);
    if (RowOp(row) == kStandard && item == kTitleItem) m_grid.SetTextMatrix(row, 3, "");
    SetRowOp(row, kOverwrite);
    SITEFIELDSINFO* f = fieldgrid::PhotoField(item);
    int type = f ? f->Type() : SFT_TEXT;
    if (f && !(type <= 4 || type == SFT_SIGNED)) {
        UpdateExecButton();
        return;
    }
    fieldgrid::LoadFieldHistory(m_grid, item);
    if (ch) m_grid.SetTextMatrix(row, 3, "");
    m_grid.ShowEdit(row, 3, 0);
    if (!ch) m_grid.SetSelControl(-1, -1);
    UpdateExecButton();
}

void CDlgBatchUpdate::EndValueEdit(int row, CString& text)
{
    CString item = m_grid.GetTextMatrix(row, 1);
    if (item == "写真区分" || item == "写真-大分類" || fieldgrid::WorkTypeLevel(item) >= 0) {
        m_grid.SetTextMatrix(row, 3, text);
        fieldgrid::MarkWorkTypeRanks(m_grid);
    }
    if (!text.IsEmpty())
        if (CFieldHistoryItem* h = g_fieldHistory.GetItem(item, 1)) h->AddText(text);
    SITEFIELDSINFO* f = item == kFlagItem ? nullptr : fieldgrid::PhotoField(item);
    if (!f) {
        if (!text.IsEmpty() && text != "0" && text != "1") {
            CString msg;
            msg.Format("%sには空白（非提出写真）または半角数値 0（提出写真）、1（アルバム提出写真）以外は入力できません。",
                       (LPCTSTR)item);
            AfxMessageBox(msg, MB_OK | MB_ICONSTOP);
            text.Empty();
            SetRowOp(row, kKeep);
            UpdateExecButton();
        }
        m_grid.SetCellColor(row, 3, ::GetSysColor(COLOR_WINDOWTEXT));
        return;
    }
    CString stored = text;
    if (f->ConvValue(stored, 1, 0, 0)) {
        f->ConvValue(stored, 0, 1, 0);
        text = stored;
        m_grid.SetCellColor(row, 3, ::GetSysColor(COLOR_WINDOWTEXT));
    } else {
        m_grid.SetCellColor(row, 3, fieldgrid::kRed);
    }
}

void CDlgBatchUpdate::OnExecute()
{
    if (m_grid.GetVisibleCtrl()) m_grid.HideControl();
    m_result.RemoveAll();
    m_bHaveResult = FALSE;
    for (int r = 1; r < m_grid.GetRows(); r++) {
        int op = RowOp(r);
        if (op != kOverwrite && op != kStandard) continue;
        PICTUPDATE u;
        u.nKind = op;
        u.strField = m_grid.GetTextMatrix(r, 1);
        if (op == kOverwrite) {
            u.strValue = m_grid.GetTextMatrix(r, 3);
            // Values go to bound statements: a quote is stored as typed.
            if (SITEFIELDSINFO* f = u.strField == kFlagItem ? nullptr : fieldgrid::PhotoField(u.strField))
                f->ConvValue(u.strValue, 1, 0, 0);
        }
        m_result.Add(u);
        m_bHaveResult = TRUE;
    }
    UpdateData(TRUE);
    if (m_bHaveResult) EndDialog(IDOK);
}

BOOL CDlgBatchUpdate::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB) {
        CWnd* focus = GetFocus();
        if (focus && focus != GetDlgItem(1043) && focus != GetDlgItem(IDCANCEL)) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgBatchUpdate::OnClickCell(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->row < 1) return;
    if (nm->col == 2) CycleOperation(nm->row);
    else if (nm->col == 3) BeginValueEdit(nm->row, 0);
}

void CDlgBatchUpdate::OnDblClickCell(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->row < 1 || nm->col != 3) return;
    SITEFIELDSINFO* f = fieldgrid::PhotoField(m_grid.GetTextMatrix(nm->row, 1));
    if (f && f->Type() == SFT_FREE) BeginValueEdit(nm->row, 0);
}

void CDlgBatchUpdate::OnKeyPress(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    int row = m_grid.GetRow(), col = m_grid.GetCol();
    if (row < 1 || m_grid.GetVisibleCtrl()) return;
    if (col == 2 && (nm->keyCode == 13 || nm->keyCode == ' ')) CycleOperation(row);
    else if (col == 3 && (nm->keyCode == 13 || nm->keyCode >= 32)) BeginValueEdit(row, nm->keyCode == 13 ? 0 : nm->keyCode);
}

void CDlgBatchUpdate::OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->keyCode == VK_DELETE && m_grid.GetCol() == 3 && m_grid.GetRow() > 0) BeginValueEdit(m_grid.GetRow(), '.');
}

void CDlgBatchUpdate::OnEndEditing(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->row > 0 && nm->col == 3) EndValueEdit(nm->row, nm->text);
}
