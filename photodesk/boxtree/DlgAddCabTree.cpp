#include "DlgAddCabTree.h"

#include <FieldHistory.h>

#include "CabTreeText.h"
#include "QvDBMainApp.h"
#include "resource.h"

namespace {
const char kHistory[] = "/ADDTREE";
}

BEGIN_MESSAGE_MAP(CDlgAddCabTree, CDialog)
ON_BN_CLICKED(1164, OnAddTop)
ON_BN_CLICKED(1165, OnAddChild)
ON_BN_CLICKED(1166, OnMoveUp)
ON_BN_CLICKED(1167, OnMoveDown)
ON_BN_CLICKED(1170, OnDelete)
ON_BN_CLICKED(1179, OnDeleteAll)
ON_BN_CLICKED(1171, OnNextHistory)
ON_BN_CLICKED(1173, OnRemoveHistory)
ON_BN_CLICKED(1172, OnRename)
ON_NOTIFY(TVN_SELCHANGED, 1163, OnSelChanged)
ON_NOTIFY(TVN_ENDLABELEDIT, 1163, OnEndLabelEdit)
ON_NOTIFY(NM_DBLCLK, 1163, OnDblClk)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CDlgAddCabTree::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1163, m_tree);
}

int CDlgAddCabTree::HistoryCount()
{
    CFieldHistoryItem* h = g_fieldHistory.GetItem(kHistory, 1);
    return h ? std::min(h->GetCount(), h->m_nMax) : 0;
}

BOOL CDlgAddCabTree::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_images.Create(IDB_EXTTREE, 16, 0, RGB(255, 255, 255))) m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    if (HistoryCount() > 0) {
        m_nHistory = 0;
        m_strHistory = g_fieldHistory.GetItem(kHistory, 1)->GetText(0);
        CString text = m_strHistory;
        BuildTree(TVI_ROOT, TVI_LAST, text);
    }
    if (HTREEITEM first = m_tree.GetRootItem()) m_tree.SelectItem(first);
    UpdateButtons();
    return TRUE;
}

void CDlgAddCabTree::OnDestroy()
{
    m_images.DeleteImageList();
    CDialog::OnDestroy();
}

CString CDlgAddCabTree::ItemText(HTREEITEM item)
{
    CString text = QuoteCabName(m_tree.GetItemText(item));
    if (HTREEITEM child = m_tree.GetChildItem(item)) {
        CString inner;
        for (; child; child = m_tree.GetNextSiblingItem(child)) {
            if (!inner.IsEmpty()) inner += ",";
            inner += ItemText(child);
        }
        text += "(" + inner + ")";
    }
    return text;
}

CString CDlgAddCabTree::TreeText()
{
    CString text;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        if (!text.IsEmpty()) text += ",";
        text += ItemText(item);
    }
    return text;
}

bool CDlgAddCabTree::BuildTree(HTREEITEM parent, HTREEITEM insertAfter, CString& text, HTREEITEM* first)
{
    HTREEITEM current = nullptr;
    HTREEITEM after = insertAfter;
    CString token;
    for (;;) {
        switch (GetCabTreeToken(token, text)) {
        case CTT_END: return true;
        case CTT_NAME:
            current = m_tree.InsertItem(token, 0, 1, parent, after ? after : TVI_FIRST);
            if (first && !*first) *first = current;
            break;
        case CTT_OPEN:
            if (!current || !BuildTree(current, TVI_LAST, text)) return false;
            m_tree.Expand(current, TVE_EXPAND);
            break;
        case CTT_CLOSE: return true;
        case CTT_COMMA:
            after = current;
            current = nullptr;
            break;
        default: return false;
        }
    }
}

CString CDlgAddCabTree::FreeName(HTREEITEM parent)
{
    auto taken = [&](const CString& name) {
        HTREEITEM c = parent == TVI_ROOT ? m_tree.GetRootItem() : m_tree.GetChildItem(parent);
        for (; c; c = m_tree.GetNextSiblingItem(c))
            if (m_tree.GetItemText(c) == name) return true;
        return false;
    };
    CString name = "新規写真箱";
    for (int i = 1; taken(name); i++) name.Format("新規写真箱%d", i);
    return name;
}

void CDlgAddCabTree::OnAddTop()
{
    HTREEITEM after = TVI_LAST;
    if (HTREEITEM sel = m_tree.GetSelectedItem()) {
        while (m_tree.GetParentItem(sel)) sel = m_tree.GetParentItem(sel);
        after = sel;
    }
    HTREEITEM item = m_tree.InsertItem(FreeName(TVI_ROOT), 0, 1, TVI_ROOT, after);
    m_tree.SelectItem(item);
    m_tree.EditLabel(item);
    UpdateButtons();
}

void CDlgAddCabTree::OnAddChild()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (!sel) return;
    HTREEITEM item = m_tree.InsertItem(FreeName(sel), 0, 1, sel, TVI_LAST);
    m_tree.Expand(sel, TVE_EXPAND);
    m_tree.SelectItem(item);
    m_tree.EditLabel(item);
    UpdateButtons();
}

void CDlgAddCabTree::OnMoveUp()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    HTREEITEM prev = sel ? m_tree.GetPrevSiblingItem(sel) : nullptr;
    if (!prev) return;
    HTREEITEM parent = m_tree.GetParentItem(sel);
    HTREEITEM before = m_tree.GetPrevSiblingItem(prev);
    CString text = ItemText(sel);
    m_tree.DeleteItem(sel);
    HTREEITEM made = nullptr;
    BuildTree(parent ? parent : TVI_ROOT, before ? before : TVI_FIRST, text, &made);
    if (made) m_tree.SelectItem(made);
    UpdateButtons();
}

void CDlgAddCabTree::OnMoveDown()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    HTREEITEM next = sel ? m_tree.GetNextSiblingItem(sel) : nullptr;
    if (!next) return;
    HTREEITEM parent = m_tree.GetParentItem(sel);
    CString text = ItemText(sel);
    m_tree.DeleteItem(sel);
    HTREEITEM made = nullptr;
    BuildTree(parent ? parent : TVI_ROOT, next, text, &made);
    if (made) m_tree.SelectItem(made);
    UpdateButtons();
}

void CDlgAddCabTree::OnDelete()
{
    if (HTREEITEM sel = m_tree.GetSelectedItem()) m_tree.DeleteItem(sel);
    UpdateButtons();
}

void CDlgAddCabTree::OnDeleteAll()
{
    m_tree.DeleteAllItems();
    UpdateButtons();
}

void CDlgAddCabTree::OnNextHistory()
{
    m_tree.DeleteAllItems();
    m_nHistory++;
    if (m_nHistory < HistoryCount()) {
        m_strHistory = g_fieldHistory.GetItem(kHistory, 1)->GetText(m_nHistory);
        CString text = m_strHistory;
        BuildTree(TVI_ROOT, TVI_LAST, text);
        if (HTREEITEM first = m_tree.GetRootItem()) m_tree.SelectItem(first);
    } else {
        m_nHistory = -1;
        m_strHistory.Empty();
    }
    UpdateButtons();
}

void CDlgAddCabTree::OnRemoveHistory()
{
    if (m_strHistory.IsEmpty()) return;
    if (CFieldHistoryItem* h = g_fieldHistory.GetItem(kHistory, 1)) h->RemoveText(m_strHistory);
    m_strHistory.Empty();
    m_tree.DeleteAllItems();
    UpdateButtons();
}

void CDlgAddCabTree::OnRename()
{
    if (HTREEITEM sel = m_tree.GetSelectedItem()) m_tree.EditLabel(sel);
    UpdateButtons();
}

bool CDlgAddCabTree::RenameItem(HTREEITEM item, const CString& name)
{
    HTREEITEM parent = m_tree.GetParentItem(item);
    HTREEITEM c = parent ? m_tree.GetChildItem(parent) : m_tree.GetRootItem();
    for (; c; c = m_tree.GetNextSiblingItem(c))
        if (c != item && m_tree.GetItemText(c) == name) {
            AfxMessageBox("写真箱の名称が重なっているか、不正です", MB_OK);
            return false;
        }
    m_tree.SetItemText(item, name);
    return true;
}

void CDlgAddCabTree::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMTVDISPINFO* info = (NMTVDISPINFO*)pNMHDR;
    *pResult = 0;
    if (info->item.pszText && *info->item.pszText) RenameItem(info->item.hItem, info->item.pszText);
}

void CDlgAddCabTree::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    UpdateButtons();
}

void CDlgAddCabTree::OnDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnRename();
}

void CDlgAddCabTree::UpdateButtons()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    auto enable = [this](UINT id, BOOL on) {
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    enable(IDOK, m_tree.GetRootItem() != nullptr);
    enable(1165, sel != nullptr);
    enable(1172, sel != nullptr);
    enable(1170, sel != nullptr);
    enable(1166, sel && m_tree.GetPrevSiblingItem(sel));
    enable(1167, sel && m_tree.GetNextSiblingItem(sel));
    enable(1173, !m_strHistory.IsEmpty() && m_strHistory == TreeText());
}

void CDlgAddCabTree::OnOK()
{
    m_strResult = TreeText();
    if (CFieldHistoryItem* h = g_fieldHistory.GetItem(kHistory, 1)) h->AddText(m_strResult);
    EndDialog(IDOK);
}

BOOL CDlgAddCabTree::PreTranslateMessage(MSG* pMsg)
{
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB &&
        pMsg->wParam != VK_RETURN) {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
