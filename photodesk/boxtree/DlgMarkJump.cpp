#include "DlgMarkJump.h"

#include <Records.h>
#include <XRegKey.h>

#include <algorithm>
#include <vector>

namespace {
const char kMarkRoot[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/MARK";
const char kEnv[] = "Env";
}  // namespace

CString MarkKeyPath(CConstruction* con)
{
    CString path = kMarkRoot;
    if (con) path += "/" + SafeRegKeyPart(con->GetEnterName()) + "/" + SafeRegKeyPart(con->Name());
    return path;
}

void LoadMarks(CConstruction* con, CStringArray& paths, CStringArray& comments)
{
    paths.RemoveAll();
    comments.RemoveAll();
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, MarkKeyPath(con)) != ERROR_SUCCESS) return;
    key.GetKeyValue("MARK", paths);
    key.GetKeyValue("Comment", comments);
    // Both lists keep the same length.
    while (comments.GetSize() < paths.GetSize()) comments.Add(" ");
    comments.SetSize(paths.GetSize());
}

void SaveMarks(CConstruction* con, const CStringArray& paths, const CStringArray& comments)
{
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, MarkKeyPath(con)) != ERROR_SUCCESS) return;
    key.SetKeyValue("MARK", paths);
    key.SetKeyValue("Comment", comments);
}

BEGIN_MESSAGE_MAP(CDlgMarkJump, CResizingDialog)
ON_BN_CLICKED(1244, OnMark)
ON_BN_CLICKED(1236, OnJump)
ON_BN_CLICKED(1239, OnDelete)
ON_BN_CLICKED(1240, OnDeleteAll)
ON_NOTIFY(NM_CLICK, 1235, OnListClick)
ON_NOTIFY(NM_DBLCLK, 1235, OnListDblClk)
ON_NOTIFY(LVN_COLUMNCLICK, 1235, OnColumnClick)
ON_EN_SETFOCUS(1238, OnEditFocus)
ON_EN_SETFOCUS(1242, OnEditFocus)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgMarkJump::CDlgMarkJump(CConstruction* con, CCabinet* box, CWnd* parent)
    : CResizingDialog(IDD, parent), m_pCab(box), m_pCon(con)
{
}

void CDlgMarkJump::DoDataExchange(CDataExchange* pDX)
{
    CResizingDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1235, m_list);
}

BOOL CDlgMarkJump::OnInitDialog()
{
    AddResizeCtrl(1235, 12);
    AddResizeCtrl(1404, 2);
    AddResizeCtrl(1405, 2);
    AddResizeCtrl(1238, 6);
    AddResizeCtrl(1242, 6);
    AddResizeCtrl(1236, 1);
    AddResizeCtrl(IDCANCEL, 1);
    AddResizeCtrl(1239, 3);
    AddResizeCtrl(1240, 3);
    AddResizeCtrl(1244, 3);
    CResizingDialog::OnInitDialog();
    LoadMarks(m_pCon, m_paths, m_comments);
    m_list.InsertColumn(0, "写真箱ツリー", LVCFMT_LEFT, 100);
    m_list.InsertColumn(1, "コメント", LVCFMT_LEFT, 100);
    for (int i = 0; i < m_paths.GetSize(); i++) InsertRow(i);
    if (m_list.GetItemCount()) m_list.EnsureVisible(m_list.GetItemCount() - 1, FALSE);
    GetDlgItem(1236)->EnableWindow(FALSE);
    GetDlgItem(1239)->EnableWindow(FALSE);
    GetDlgItem(1240)->EnableWindow(m_list.GetItemCount() > 0);
    if (m_pCab) {
        CString path;
        m_pCab->GetTreePath(path, 0);
        SetDlgItemText(1238, path);
    }
    GetDlgItem(1242)->SetFocus();
    m_header.SetTitleText("写真箱のマーク＆ジャンプ");
    m_header.SetDescText("写真箱の位置を記憶（マーク）したり、記憶（マーク）された場所に移動（ジャンプ）することできます。\n"
                         "また必要であれば写真箱の内容などをコメントに記入しておくことができます。");
    m_header.SetHeaderHeight(80);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    CString rect = AfxGetApp() ? AfxGetApp()->GetProfileString(kEnv, "MarkJumpRect", "") : CString();
    CRect rc;
    if (!rect.IsEmpty() && sscanf(rect, "%ld,%ld,%ld,%ld", &rc.left, &rc.top, &rc.right, &rc.bottom) == 4)
        SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
    CRect lc;
    m_list.GetClientRect(&lc);
    for (int c = 0; c < 2; c++) {
        CString entry;
        entry.Format("MarkJumpColumn%d", c);
        int w = AfxGetApp() ? AfxGetApp()->GetProfileInt(kEnv, entry, lc.Width() / 2) : lc.Width() / 2;
        m_list.SetColumnWidth(c, w);
    }
    return FALSE;
}

void CDlgMarkJump::InsertRow(int index)
{
    int row = m_list.InsertItem(m_list.GetItemCount(), m_paths[index]);
    m_list.SetItemText(row, 1, m_comments[index]);
    m_list.SetItemData(row, index);
    GetDlgItem(1240)->EnableWindow(TRUE);
}

void CDlgMarkJump::RemoveRow(int row)
{
    // The lists follow the rows: row i shows entry i.
    m_paths.RemoveAt(row);
    m_comments.RemoveAt(row);
    m_list.DeleteItem(row);
}

void CDlgMarkJump::Mark()
{
    CString path, comment;
    GetDlgItemText(1238, path);
    if (path.IsEmpty()) return;
    GetDlgItemText(1242, comment);
    for (int i = 0; i < m_paths.GetSize(); i++)
        if (strcmp(m_paths[i], path) == 0) {
            RemoveRow(i);
            break;
        }
    m_paths.Add(path);
    m_comments.Add(comment.IsEmpty() ? CString(" ") : comment);
    InsertRow((int)m_paths.GetSize() - 1);
    m_list.EnsureVisible(m_list.GetItemCount() - 1, FALSE);
    SetDlgItemText(1238, "");
    SetDlgItemText(1242, "");
    for (UINT id : {1236u, 1239u, 1244u, 1242u}) GetDlgItem(id)->EnableWindow(FALSE);
}

void CDlgMarkJump::Jump()
{
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || m_paths[row].IsEmpty()) return;
    CCabinet* box = m_pCon ? m_pCon->FindByTree(m_paths[row]) : nullptr;
    if (box) {
        m_pCab = box;
        EndDialog(IDC_JUMP);
        return;
    }
    if (AfxMessageBox("ジャンプ先が見つかりませんでした。\nジャンプ先を削除しますか？", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        RemoveRow(row);
        GetDlgItem(1236)->EnableWindow(FALSE);
        GetDlgItem(1239)->EnableWindow(FALSE);
    }
    m_list.SetFocus();
}

void CDlgMarkJump::DeleteSelected()
{
    if (AfxMessageBox("選択されたマーク内容を削除します。よろしいですか？", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    for (int row = m_list.GetItemCount() - 1; row >= 0; row--)
        if (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) RemoveRow(row);
    if (m_list.GetItemCount() == 0) GetDlgItem(1240)->EnableWindow(FALSE);
    GetDlgItem(1236)->EnableWindow(FALSE);
    GetDlgItem(1239)->EnableWindow(FALSE);
}

void CDlgMarkJump::DeleteAll()
{
    if (AfxMessageBox("すべてのマーク内容を削除します。よろしいですか？", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    m_list.DeleteAllItems();
    m_paths.RemoveAll();
    m_comments.RemoveAll();
    GetDlgItem(1240)->EnableWindow(FALSE);
    GetDlgItem(1236)->EnableWindow(FALSE);
    GetDlgItem(1239)->EnableWindow(FALSE);
}

void CDlgMarkJump::SortBy(int column)
{
    m_nSort[column] = !m_nSort[column];
    bool descending = m_nSort[column] != 0;
    std::vector<int> order(m_paths.GetSize());
    for (size_t i = 0; i < order.size(); i++) order[i] = (int)i;
    const CStringArray& keys = column ? m_comments : m_paths;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int c = strcmp(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    CStringArray paths, comments;
    for (int i : order) {
        paths.Add(m_paths[i]);
        comments.Add(m_comments[i].IsEmpty() ? CString(" ") : m_comments[i]);
    }
    m_paths.Copy(paths);
    m_comments.Copy(comments);
    m_list.DeleteAllItems();
    for (int i = 0; i < m_paths.GetSize(); i++) InsertRow(i);
}

void CDlgMarkJump::UpdateButtons()
{
    UINT selected = m_list.GetSelectedCount();
    GetDlgItem(1239)->EnableWindow(selected >= 1);
    GetDlgItem(1236)->EnableWindow(selected == 1);
}

void CDlgMarkJump::OnListClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    UpdateButtons();
}

void CDlgMarkJump::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    Jump();
}

void CDlgMarkJump::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    int col = ((NMLISTVIEW*)pNMHDR)->iSubItem;
    if (col == 0 || col == 1) SortBy(col);
}

void CDlgMarkJump::OnEditFocus()
{
    GetDlgItem(1236)->EnableWindow(FALSE);
    GetDlgItem(1239)->EnableWindow(FALSE);
}

void CDlgMarkJump::OnSize(UINT nType, int cx, int cy)
{
    CResizingDialog::OnSize(nType, cx, cy);
    if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CDlgMarkJump::OnClose()
{
    m_bSave = 0;
    CResizingDialog::OnClose();
}

void CDlgMarkJump::OnDestroy()
{
    if (m_bSave) SaveMarks(m_pCon, m_paths, m_comments);
    if (CWinApp* app = AfxGetApp()) {
        if (!IsIconic() && !IsZoomed()) {
            CRect rc;
            GetWindowRect(&rc);
            CString text;
            text.Format("%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
            app->WriteProfileString(kEnv, "MarkJumpRect", text);
        }
        if (m_list.GetSafeHwnd()) {
            app->WriteProfileInt(kEnv, "MarkJumpColumn0", m_list.GetColumnWidth(0));
            app->WriteProfileInt(kEnv, "MarkJumpColumn1", m_list.GetColumnWidth(1));
        }
    }
    CResizingDialog::OnDestroy();
}

BOOL CDlgMarkJump::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB) {
        CWnd* focus = GetFocus();
        if (focus && focus != GetDlgItem(IDOK) && focus != GetDlgItem(IDCANCEL)) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            return TRUE;
        }
    }
    return CResizingDialog::PreTranslateMessage(pMsg);
}
