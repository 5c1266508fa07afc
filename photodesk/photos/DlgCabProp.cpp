#include "DlgCabProp.h"

#include <DBSystem.h>
#include <FieldHistory.h>
#include <Records.h>
#include <SiteFields.h>

#include "DlgPlacement.h"
#include "ExtView.h"
#include "FieldGrid.h"
#include "LeftView.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

namespace {
const int kAlwaysOverwrite = 0x100;
const char kPlacement[] = "DLG_CAB_PROP_PLACEMENT";
const char* const kLevelFields[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};

SITEFIELDSINFO* BoxField(const CString& view)
{
    int i = sitefields::fldCabinet.FindIndex(view);
    return i >= 1 && i < sitefields::fldCabinet.GetSize() ? &sitefields::fldCabinet.GetAt(i) : nullptr;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDlgCabProp, CResizingDialog)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_BN_CLICKED(1231, OnPrev)
ON_BN_CLICKED(1232, OnNext)
ON_EN_KILLFOCUS(1308, OnNameKillFocus)
ON_NOTIFY(EXGN_CLICKCELL, 1015, OnClickCell)
ON_NOTIFY(EXGN_DBLCLICKCELL, 1015, OnClickCell)
ON_NOTIFY(EXGN_KEYPRESS, 1015, OnKeyPress)
ON_NOTIFY(EXGN_KEYDOWN, 1015, OnKeyDown)
ON_NOTIFY(EXGN_ENDEDITING, 1015, OnEndEditing)
END_MESSAGE_MAP()

int CDlgCabProp::ShowCabProp(CCabinet* box, CQvDBMainDoc* doc)
{
    m_pCab = box;
    m_pDoc = doc;
    CExGridCtrl::RegisterWindowClass(AfxGetInstanceHandle());
    return (int)DoModal();
}

const char* CDlgCabProp::ActionText(const CString& value, int attr)
{
    return (!value.IsEmpty() || (attr & kAlwaysOverwrite)) ? "上書き" : "変更なし";
}

void CDlgCabProp::DoDataExchange(CDataExchange* pDX)
{
    CResizingDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1015, m_grid);
}

BOOL CDlgCabProp::OnInitDialog()
{
    AddResizeCtrl(1308, 4);
    AddResizeCtrl(1015, 12);
    AddResizeCtrl(1231, 2);
    AddResizeCtrl(1232, 2);
    AddResizeCtrl(IDOK, 3);
    AddResizeCtrl(IDCANCEL, 3);
    CResizingDialog::OnInitDialog();
    int rows = std::max(0, sitefields::fldCabinet.GetSize() - 1);
    m_grid.SetRows(rows + 1);
    m_grid.SetCols(4);
    m_grid.SetFixedRows(1);
    m_grid.SetFixedCols(2);
    const char* heads[] = {"必", "項目", "動作", "内容"};
    for (int c = 0; c < 4; c++) {
        m_grid.SetTextMatrix(0, c, heads[c]);
        m_grid.SetCellAlignment(0, c, 9);  // centred both ways
    }
    for (int i = 1; i <= rows; i++) {
        const SITEFIELDSINFO& f = sitefields::fldCabinet[i];
        m_grid.SetTextMatrix(i, 0, f.GetRankCode());
        m_grid.SetTextMatrix(i, 1, f.View());
        m_grid.SetCellAlignment(i, 1, 7);
        m_grid.SetCellAlignment(i, 3, f.Line() > 1 ? 1 : 7);
        if (f.Line() > 1) {
            m_grid.SetIsMultiline(i, 3, 1);
            m_grid.SetRowHeight(i, f.Line() * 240);
        }
    }
    m_grid.SetScrollBars(2);
    m_grid.SetSelectMode(0);
    m_grid.SetColWidth(0, 240);
    m_grid.SetColWidth(1, 1920);
    m_grid.SetColWidth(2, 1080);
    FitValueColumn();
    LoadValues();

    CString desc;
    desc.Format("写真の新規追加%s時に、下記の動作と内容で写真情報が設定されます。\nまた一括更新で「標準にする」に設定された項目は"
                "下記の動作と内容で写真情報を更新します。",
                CDBSystem::m_CopyMove ? "と写真移動（コピー）" : "");
    m_header.SetTitleText("写真箱の情報");
    m_header.SetDescText(desc);
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(353) : nullptr;
    if (icon) SetIcon(icon, TRUE);
    m_header.SetIconHandle(icon);
    m_header.SetHeaderHeight(90);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    // The opening size, band included, is the smallest the user may make it.
    CRect opened;
    GetWindowRect(&opened);
    m_sizeMin = opened.Size();
    RestoreDlgPlacement(this, kPlacement);
    m_grid.SetFocus();
    return FALSE;
}

// The value column takes what the three others and the grid lines leave of
// the grid's width, less a pixel, so that nothing is left to scroll sideways.
void CDlgCabProp::FitValueColumn()
{
    if (!m_grid.GetSafeHwnd()) return;
    CRect rc;
    m_grid.GetClientRect(&rc);
    int tpx = g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15;
    m_grid.SetColWidth(3, std::max(480L, (long)(rc.Width() - 5) * tpx - 3240));
}

void CDlgCabProp::OnSize(UINT nType, int cx, int cy)
{
    CResizingDialog::OnSize(nType, cx, cy);
    // The band follows the width once it exists.
    if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
    if (nType != SIZE_MINIMIZED && m_grid.GetCols() == 4) FitValueColumn();
}

void CDlgCabProp::OnDestroy()
{
    StoreDlgPlacement(this, kPlacement);
    CResizingDialog::OnDestroy();
}

bool CDlgCabProp::CanEdit()
{
    CConstruction* con = m_pCab ? m_pCab->ItemCon() : nullptr;
    return con && con->CanEdit(1) && !CDBSystem::IsLock(20) && !CDBSystem::IsLock(1);
}

void CDlgCabProp::SetAction(int row)
{
    SITEFIELDSINFO* f = BoxField(m_grid.GetTextMatrix(row, 1));
    const char* action = ActionText(m_grid.GetTextMatrix(row, 3), f ? f->Attr() : 0);
    m_grid.SetTextMatrix(row, 2, action);
    m_grid.SetCellBackColor(row, 3, ::GetSysColor(strcmp(action, "上書き") == 0 ? COLOR_WINDOW : COLOR_BTNFACE));
}

void CDlgCabProp::LoadValues()
{
    if (!m_pCab) return;
    bool wasOpen = m_pCab->IsInit();
    if (wasOpen) m_pCab->Exit();
    m_pCab->Init(1);
    bool editable = CanEdit();
    for (int i = 1; i < m_grid.GetRows(); i++) {
        const SITEFIELDSINFO& f = sitefields::fldCabinet[i];
        CString value;
        m_pCab->GetField(f.Name(), value);
        f.ConvValue(value, 0, 1, 0);
        m_grid.SetTextMatrix(i, 3, value);
        m_grid.SetCellColor(i, 3, ::GetSysColor(COLOR_WINDOWTEXT));
        m_grid.SetCellBackColor(i, 3, ::GetSysColor(editable && !(f.Attr() & SFA_READONLY) ? COLOR_WINDOW : COLOR_BTNFACE));
        SetAction(i);
    }
    // The work-type ranks against the box's photo classification.
    CExGridCtrl& g = m_grid;
    fieldgrid::MarkWorkTypeRanks(g);
    m_pCab->GetField("CAB_NAME", m_strName);
    if (!wasOpen) m_pCab->Exit();
    SetDlgItemText(1308, m_strName);
    BOOL root = m_pCab->IsRootCab();
    GetDlgItem(1308)->ShowWindow(root ? SW_HIDE : SW_SHOW);
    GetDlgItem(1268)->ShowWindow(root ? SW_HIDE : SW_SHOW);
    GetDlgItem(1308)->EnableWindow(editable && !(g_pDBSystem && g_pDBSystem->IsDBLock()));
    UpdateStepButtons();
}

BOOL CDlgCabProp::BeginEdit(int row, int ch)
{
    if (row < 1 || row >= m_grid.GetRows()) return FALSE;
    CString item = m_grid.GetTextMatrix(row, 1);
    SITEFIELDSINFO* f = BoxField(item);
    CConstruction* con = m_pCab ? m_pCab->ItemCon() : nullptr;
    bool refused = !f || (f->Attr() & SFA_READONLY) || (MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(item) >= 0) ||
                   (con && con->GetTreeDspMode() == 1 && item == "撮影箇所") || !CanEdit() ||
                   (g_pDBSystem && g_pDBSystem->IsDBLock());
    if (refused) {
        ::MessageBeep(MB_ICONINFORMATION);
        return FALSE;
    }
    if (m_grid.GetTextMatrix(row, 2) == "上書き") m_grid.SetCellBackColor(row, 3, ::GetSysColor(COLOR_WINDOW));
    if (ch == kDeleteKey) {
        m_grid.SetTextMatrix(row, 3, "");
        SetAction(row);
        m_bModified = TRUE;
        return TRUE;
    }
    int kind = f->Type();
    if (!(kind <= 4 || kind == SFT_SIGNED)) return FALSE;
    fieldgrid::LoadFieldHistory(m_grid, item);
    if (ch >= 32) m_grid.SetTextMatrix(row, 3, "");
    m_grid.ShowEdit(row, 3, 0);
    if (ch < 32) m_grid.SetSelControl(-1, -1);
    return TRUE;
}

void CDlgCabProp::EndEdit(int row, CString& text)
{
    CString item = m_grid.GetTextMatrix(row, 1);
    if (!text.IsEmpty())
        if (CFieldHistoryItem* h = g_fieldHistory.GetItem(item, 1)) h->AddText(text);
    if (SITEFIELDSINFO* f = BoxField(item)) {
        CString stored = text;
        if (f->ConvValue(stored, 1, 1, 0)) {
            f->ConvValue(stored, 0, 1, 0);
            text = stored;
        }
    }
    m_grid.SetTextMatrix(row, 3, text);
    m_grid.SetCellColor(row, 3, ::GetSysColor(COLOR_WINDOWTEXT));
    m_bModified = TRUE;
    SetAction(row);
}

BOOL CDlgCabProp::TakeName()
{
    if (!m_pCab || m_pCab->IsRootCab()) return TRUE;
    CString name;
    GetDlgItemText(1308, name);
    name.Trim();
    if (SITEFIELDSINFO* f = BoxField("写真箱名称")) f->ConvValue(name, 1, 1, 0);
    if (name == m_strName) return TRUE;
    if (name.IsEmpty() || !m_pCab->IsRightCabName(name, nullptr)) {
        AfxMessageBox("写真箱の名称が重なっているか、不正です", MB_OK | MB_ICONSTOP);
        SetDlgItemText(1308, m_strName);
        GetDlgItem(1308)->SetFocus();
        return FALSE;
    }
    SetDlgItemText(1308, name);
    m_strName = name;
    int level = m_pCab->GetTreeLevel();
    if (CDBSystem::m_EditCab && level >= 2 && level <= 7) {
        int row = fieldgrid::FindFieldRow(m_grid, kLevelFields[level - 2]);
        if (row > 0) {
            m_grid.SetTextMatrix(row, 3, name);
            SetAction(row);
        }
    }
    m_bModified = TRUE;
    return TRUE;
}

void CDlgCabProp::Save()
{
    if (m_grid.GetVisibleCtrl()) m_grid.HideControl();
    if (m_bModified && m_pCab) {
        m_pCab->Init(1);
        if (!m_pCab->IsRootCab()) m_pCab->SetField("CAB_NAME", m_strName);
        for (int i = 1; i < m_grid.GetRows(); i++) {
            const SITEFIELDSINFO& f = sitefields::fldCabinet[i];
            if (f.Attr() & SFA_READONLY) continue;
            CString value = m_grid.GetTextMatrix(i, 3);
            f.ConvValue(value, 1, 1, 0);
            m_pCab->SetField(f.Name(), value);
        }
        m_pCab->UpdateCabinet();
        m_pCab->Exit();
    }
    RefreshView();
}

void CDlgCabProp::RefreshView()
{
    if (!m_pDoc || !m_pCab) return;
    if (m_pDoc->IsNoFillingCab((int)m_pCab->ID())) {
        if (CExtView* ext = m_pDoc->GetExtView()) ext->RefreshCab((int)m_pCab->ID());
    } else if (CLeftView* left = m_pDoc->GetLeftView()) {
        left->RefreshCab((int)m_pCab->ID());
    }
}

int CDlgCabProp::NextBox(int direction)
{
    if (!m_pDoc || !m_pCab) return -1;
    int id = -1;
    if (m_pDoc->IsNoFillingCab((int)m_pCab->ID())) {
        if (CExtView* ext = m_pDoc->GetExtView()) id = ext->GetNextCabID((int)m_pCab->ID(), direction);
    } else if (CLeftView* left = m_pDoc->GetLeftView()) {
        id = left->GetNextCabID((int)m_pCab->ID(), direction);
        CConstruction* con = m_pCab->ItemCon();
        if (con && id == (int)con->RootID()) id = -1;
    }
    return id;
}

void CDlgCabProp::UpdateStepButtons()
{
    GetDlgItem(1231)->EnableWindow(NextBox(0) > 0);
    GetDlgItem(1232)->EnableWindow(NextBox(1) > 0);
}

void CDlgCabProp::StepBox(int direction)
{
    if (!TakeName()) return;
    Save();
    int id = NextBox(direction);
    if (id <= 0) return;
    CCabinet* next = m_pDoc->FindCab(id);
    if (!next) return;
    if (m_pDoc->IsNoFillingCab(id)) {
        if (CExtView* ext = m_pDoc->GetExtView()) ext->SelectCab(id);
    } else if (CLeftView* left = m_pDoc->GetLeftView()) {
        left->SelectCab(id);
    }
    m_pCab = next;
    // The modified mark stays: once something was edited, every later save
    // writes the box then shown as well.
    LoadValues();
}

void CDlgCabProp::OnOK()
{
    if (!TakeName()) return;
    Save();
    EndDialog(IDOK);
}

void CDlgCabProp::OnClickCell(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->col == 3 && nm->row > 0) BeginEdit(nm->row, 0);
}

void CDlgCabProp::OnKeyPress(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (!m_grid.GetVisibleCtrl() && m_grid.GetCol() == 3 && (nm->keyCode == 13 || nm->keyCode >= 32))
        BeginEdit(m_grid.GetRow(), nm->keyCode);
}

void CDlgCabProp::OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->keyCode == VK_DELETE && m_grid.GetCol() == 3) BeginEdit(m_grid.GetRow(), kDeleteKey);
}

void CDlgCabProp::OnEndEditing(NMHDR* pNMHDR, LRESULT* pResult)
{
    NM_EXGRIDVIEW* nm = (NM_EXGRIDVIEW*)pNMHDR;
    *pResult = 0;
    if (nm->row > 0 && nm->col == 3) EndEdit(nm->row, nm->text);
}
