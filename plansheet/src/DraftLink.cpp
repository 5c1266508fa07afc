// Links between drawings and photos: linking drawings picked in the drawing
// sheet, unlinking, and the list of the photos linked to one drawing.
#include "PlanInternal.h"

#include "Cabinet.h"
#include "Construction.h"
#include "Dib.h"
#include "Draft.h"
#include "Picture.h"
#include "SmallDlgs.h"
#include "Thumbnail.h"
#include "XRegKey.h"
#include "resource.h"


// ================================================================ The page's commands

void CDraftPage::OnBtnLink() { OnLinkDra(); }

// Lets the user pick drawings of the construction and links them to the current photo. The page is
// built anew before the links are added, and each link then goes to the end of the array and of
// both views.
void CDraftPage::OnLinkDra()
{
    if (!m_pPicture || !m_pConstruction) return;
    if (RefuseSecondDrawing(1)) return;
    CArray<DRAINFO, DRAINFO&> picked;
    CDraftSheet::SelDraft(GetParent(), m_pConstruction, m_pPicture->ID(), &picked, 0, 1);
    UnLoadDraft();
    // This fills the views from m_arDraft, so that a link added below gets the same index in the
    // array, the thumbnails and the list.
    OnSetActive();
    for (int i = 0; i < picked.GetSize(); ++i) {
        m_pPicture->Init(0);
        CDraftLink* link = m_pPicture->CreateDlk(picked[i].strGuid, picked[i].strTitle, NULL);
        m_pPicture->Exit();
        // A link that couldn't be made is passed over, and the remaining picks are still tried.
        if (!link) continue;
        link->Init();
        // OnSetActive took its locks before this link existed, so the new link is locked here.
        link->SetLock();
        link->Exit();
        m_arDraft.Add(reinterpret_cast<CObject*>(link));
        AddItemViews(link, picked[i].strTitle);
        ++m_nDraCount;
        ReloadTitle();
    }
    if (picked.GetSize() > 0) SendLinkNotice();
}

void CDraftPage::OnDarftClr()
{
    if (!m_pPicture || m_arDraft.GetSize() == 0) return;
    if (::MessageBox(m_hWnd,
                     "指定された参考図のリンクを解除します。（参考図自体は削除はされません）\n"
                     "処理を実行してもよろしいですか？",
                     AppCaption(), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    CDWordArray sel;
    GetSelectedItems(sel);
    // From the last selected item to the first, because a removal moves the later items down: with
    // 1 and 3 selected, removing 3 leaves 1 where it was.
    for (int i = (int)sel.GetSize() - 1; i >= 0; --i) {
        int index = (int)sel[i];
        auto* link = reinterpret_cast<CDraftLink*>(ItemRecord(index));
        if (!link) continue;
        if (CDraft* drawing = link->GetDraft()) {
            // The lock on the drawing is given up while the link can still lead to it. GetDraft's
            // object belongs to this loop and is deleted.
            drawing->ClearLock();
            delete drawing;
        }
        SendLinkNotice();
        m_pPicture->Init(0);
        int done = m_pPicture->DeleteDlk(link);
        m_pPicture->Exit();
        if (done) {
            // The link isn't used again after DeleteDlk, so its slot is emptied before RemoveThumb
            // works on the array. If DeleteDlk fails, the item stays in place.
            m_arDraft[index] = NULL;
            RemoveThumb(index);
        }
    }
}

void CDraftPage::OnLinkPic()
{
    PlanResources res;
    CDWordArray sel;
    GetSelectedItems(sel);
    if (sel.GetSize() == 0) return;
    // With several drawings selected, the dialog is shown for the first of them.
    int index = (int)sel[0];
    auto* drawing = static_cast<CDraft*>(ItemRecord(index));
    if (!drawing) return;
    CDraftSheet* sheet = GetDraftSheet();
    // The dialog gets the ID of the photo being edited so that it can refuse to unlink that one;
    // without a drawing sheet it is 0.
    CDlgLinkPicList dlg(m_pConstruction, sheet ? sheet->m_lEditPicID : 0, drawing, this);
    dlg.DoModal();
    // Unlinking in the dialog may have made the drawing deletable, so its icon is chosen again: 1
    // for deletable, 0 for linked.
    if (m_pConstruction) m_pThumb->SelectIcon(index, m_pConstruction->CanDeleteDra(drawing) ? 1 : 0);
}

// ================================================================ CDlgLinkPicList

BEGIN_MESSAGE_MAP(CDlgLinkPicList, CDialog)
ON_BN_CLICKED(IDC_BTN_VIEW, OnBtnView)
ON_COMMAND(ID_POP_DRATHUMB_S, OnPopThumbS)
ON_COMMAND(ID_POP_DRATHUMB, OnPopThumb)
ON_COMMAND(ID_POP_DRALIST, OnPopList)
ON_COMMAND(ID_DRAFT_CLR, OnUnlink)
ON_NOTIFY(THN_MOUSEDOWN, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_MOUSEUP, IDC_DRA_THUMB, OnThumbNotify)
ON_NOTIFY(THN_REQUESTIMAGE, IDC_DRA_THUMB, OnThumbNotify)
ON_WM_INITMENU()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgLinkPicList::CDlgLinkPicList(CConstruction* construction, long editPicId, CDraft* drawing, CWnd* parent)
    : CDialog(IDD_LINKPICLIST, parent), m_pConstruction(construction), m_lEditPicID(editPicId), m_pDraft(drawing),
      m_nViewMode(1), m_pBtnView(new CBmpButton), m_pThumb(new CThumbnail)
{
    // The dialog template is taken from this library, not from the program that loaded it.
    m_hResource = rc::ThisModule();
}

// Frees the two control objects made by the constructor. The photo records have already gone in
// OnDestroy, while the thumbnails still held them.
CDlgLinkPicList::~CDlgLinkPicList()
{
    delete m_pBtnView;
    delete m_pThumb;
}

void CDlgLinkPicList::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BTN_VIEW, *m_pBtnView);
    DDX_Control(pDX, IDC_DRA_LIST, m_list);
    DDX_Control(pDX, IDC_DRA_THUMB, *m_pThumb);
}

BOOL CDlgLinkPicList::OnInitDialog()
{
    // The base call runs DoDataExchange, which ties the controls to their windows. The lines below
    // must not come before it.
    CDialog::OnInitDialog();
    // OnSize and OnGetMinMaxInfo measure from these two starting rectangles.
    GetWindowRect(&m_rcStart);
    GetClientRect(&m_rcClientStart);
    m_pBtnView->LoadBitmap(IDB_DRA_VIEW);
    m_list.InsertColumn(0, "写真タイトル", LVCFMT_LEFT, 150);
    m_list.InsertColumn(1, "位置", LVCFMT_LEFT, 400);
    FillItems();
    m_pThumb->SetGridStatus(0);
    m_pThumb->SetImageSize2(128);
    m_pThumb->ShowWindow(SW_HIDE);
    CRect r;
    m_pThumb->GetWindowRect(&r);
    ScreenToClient(&r);
    // The list lies exactly over the thumbnails; SetViewMode shows one and hides the other.
    m_list.MoveWindow(&r);
    m_list.ShowWindow(SW_SHOW);
    m_menu.LoadMenu(IDR_LINKPICMENU);
    SetThumbBackground(m_pThumb, FALSE);
    return TRUE;
}

// Puts the photos linked to the drawing into both views. Each photo has the same index in the two,
// and both carry the same CPicture pointer, which OnDestroy or OnUnlink deletes.
void CDlgLinkPicList::FillItems()
{
    CWaitCursor wait;
    if (!m_pDraft) return;
    m_pDraft->Init();
    CStringArray guids;
    m_pDraft->GetLinkPicGuidArray(guids);
    for (int i = 0; i < guids.GetSize(); ++i) {
        CPicture* pic = m_pDraft->GetLinkPicture(guids[i]);
        // A GUID without a photo takes no row, so the two views stay in step.
        if (!pic) continue;
        pic->Init(0);
        CString title;
        pic->GetField("写真タイトル", title);
        CString place = m_pConstruction ? m_pConstruction->GetTreePath(pic, 0) : CString();
        pic->Exit();
        int at = m_pThumb->AddItem(title, -1);
        // A negative result is taken to mean the item just added, which is the last one.
        if (at < 0) at = m_pThumb->GetCount() - 1;
        m_pThumb->SetItemData(at, (long)(LONG_PTR)pic);
        int row = m_list.InsertItem(m_list.GetItemCount(), title);
        m_list.SetItemText(row, 1, place);
        m_list.SetItemData(row, (DWORD_PTR)pic);
    }
    m_pDraft->Exit();
}

void CDlgLinkPicList::OnThumbNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* nm = reinterpret_cast<tagNM_THUMBVIEW*>(pNMHDR);
    switch ((int)pNMHDR->code) {
    case THN_REQUESTIMAGE: {
        auto* pic = reinterpret_cast<CPicture*>(m_pThumb->GetItemData(nm->index));
        if (!pic) break;
        pic->Init(1);
        CDib* stored = pic->GetThumbNail();
        CDib loaded;
        // The photo's stored thumbnail is preferred when it has an image; otherwise the photo is
        // loaded at size 128 into a local image.
        CDib* shown = stored && stored->m_lpImage ? stored : (pic->LoadDib(loaded, 128) ? &loaded : NULL);
        if (shown)
            if (IPictureDisp* p = ThumbPictureOf(*shown)) {
                m_pThumb->SetListImage(nm->index, p);
                p->Release();
            }
        // The stored thumbnail is released only now, because shown may point to it until the
        // picture has been made.
        if (stored) pic->EmptyThumbNail();
        // The request is marked as answered even if no image could be made.
        m_pThumb->SetIsReqImage(nm->index, 0);
        pic->Exit();
        break;
    }
    case THN_MOUSEDOWN:
        if (m_pThumb->HitTest(nm->x, nm->y) < 0) m_pThumb->ClearSelectItem();
        break;
    case THN_MOUSEUP:
        if (nm->button == 2) {
            int index = m_pThumb->HitTest(nm->x, nm->y);
            if (index >= 0) {
                m_pThumb->SetListIndex(index);
                // A right click on an unselected item makes it the sole selection; on a selected
                // one it keeps the others, so the menu can act on several.
                if (!m_pThumb->GetIsItemSelected(index)) {
                    m_pThumb->ClearSelectItem();
                    m_pThumb->SetIsItemSelected(index, 1);
                }
            }
            CPoint screen;
            ::GetCursorPos(&screen);
            if (CMenu* popup = m_menu.GetSubMenu(0))
                popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
        }
        break;
    default: break;
    }
}

// Here 0 is large thumbnails, 1 the list and 2 small thumbnails. CDraftPage numbers its m_nDspMode
// differently: 0 small, 1 large, 2 list.
void CDlgLinkPicList::SetViewMode(int mode)
{
    // The selection goes with the view.
    if (mode == 1) {
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            m_list.SetItemState(i, m_pThumb->GetIsItemSelected(i) ? LVIS_SELECTED : 0, LVIS_SELECTED);
    } else if (m_nViewMode == 1) {
        for (int i = 0; i < m_pThumb->GetCount(); ++i)
            m_pThumb->SetIsItemSelected(i, (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) ? 1 : 0);
    }
    m_nViewMode = mode;
    if (mode != 1) m_pThumb->SetImageSize2(mode == 2 ? 64 : 128);
    m_pThumb->ShowWindow(mode == 1 ? SW_HIDE : SW_SHOW);
    m_list.ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
    (mode == 1 ? static_cast<CWnd*>(&m_list) : m_pThumb)->SetFocus();
}

void CDlgLinkPicList::OnBtnView()
{
    PlanResources res;
    CMenu menu;
    if (!menu.LoadMenu(IDR_DRAFTMENU)) return;
    CRect r;
    m_pBtnView->GetWindowRect(&r);
    // Submenu 1 holds the view commands. They are sent to this dialog, and OnInitMenu sets their
    // check marks.
    menu.GetSubMenu(1)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, r.left, r.bottom, this);
}

void CDlgLinkPicList::OnPopThumbS() { SetViewMode(2); }
void CDlgLinkPicList::OnPopThumb() { SetViewMode(0); }
void CDlgLinkPicList::OnPopList() { SetViewMode(1); }

void CDlgLinkPicList::OnInitMenu(CMenu* pMenu)
{
    CDialog::OnInitMenu(pMenu);
    BOOL any = FALSE;
    // The unlink command goes by the thumbnails' selection, as OnUnlink does.
    for (int i = 0; i < m_pThumb->GetCount(); ++i) any = any || m_pThumb->GetIsItemSelected(i);
    pMenu->EnableMenuItem(ID_DRAFT_CLR, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
    pMenu->CheckMenuItem(ID_POP_DRATHUMB_S, MF_BYCOMMAND | (m_nViewMode == 2 ? MF_CHECKED : MF_UNCHECKED));
    pMenu->CheckMenuItem(ID_POP_DRATHUMB, MF_BYCOMMAND | (m_nViewMode == 0 ? MF_CHECKED : MF_UNCHECKED));
    pMenu->CheckMenuItem(ID_POP_DRALIST, MF_BYCOMMAND | (m_nViewMode == 1 ? MF_CHECKED : MF_UNCHECKED));
}

void CDlgLinkPicList::OnUnlink()
{
    CString guid;
    if (m_pDraft) {
        m_pDraft->Init();
        // The drawing's GUID names the link to be deleted from each selected photo.
        m_pDraft->GetField("参考図GUID", guid);
        m_pDraft->Exit();
    }
    // Backwards, so that RemoveAt and DeleteItem don't move items still to be visited.
    for (int i = m_pThumb->GetCount() - 1; i >= 0; --i) {
        if (!m_pThumb->GetIsItemSelected(i)) continue;
        auto* pic = reinterpret_cast<CPicture*>(m_pThumb->GetItemData(i));
        if (!pic) continue;
        // The photo being edited ends the loop. Selected photos with a higher index have been
        // unlinked by then, those below stay linked.
        if (pic->ID() == m_lEditPicID) {
            ::MessageBox(m_hWnd, "指定された写真は現在編集中のためリンク情報を解除できません。", AppCaption(),
                         MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        pic->Init(0);
        pic->GetItemDlk();
        int done = pic->DeleteDlk(guid);
        pic->Exit();
        if (done) {
            // The record goes together with its entry in both views; an entry left behind would
            // make OnDestroy delete the photo twice.
            delete pic;
            m_pThumb->RemoveAt(i);
            m_list.DeleteItem(i);
        }
    }
}

void CDlgLinkPicList::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Sizing can arrive before the controls and the starting size exist.
    if (!m_pThumb->GetSafeHwnd() || m_rcClientStart.IsRectEmpty()) return;
    CRect t;
    m_pThumb->GetWindowRect(&t);
    ScreenToClient(&t);
    int dx = cx - m_rcClientStart.Width(), dy = cy - m_rcClientStart.Height();
    // The views grow with the window from a starting size of client less 14 by 52: a client once
    // 400 wide and now 500 gives 400 - 14 + 100 = 486. At least 10 pixels are kept.
    CRect startThumb(t.left, t.top, t.left + std::max(10, m_rcClientStart.Width() - 14 + dx),
                     t.top + std::max(10, m_rcClientStart.Height() - 52 + dy));
    m_pThumb->MoveWindow(&startThumb);
    m_list.MoveWindow(&startThumb);
    if (CWnd* ok = GetDlgItem(IDOK)) {
        CRect o;
        ok->GetWindowRect(&o);
        ScreenToClient(&o);
        // The OK button keeps its size and stays 7 pixels from the right and bottom edges.
        ok->MoveWindow(cx - 7 - o.Width(), cy - 7 - o.Height(), o.Width(), o.Height());
    }
}

void CDlgLinkPicList::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CDialog::OnGetMinMaxInfo(lpMMI);
    // The window can't be made smaller than it opened. The test skips calls that come before
    // OnInitDialog has measured it.
    if (!m_rcStart.IsRectEmpty()) lpMMI->ptMinTrackSize = CPoint(m_rcStart.Width(), m_rcStart.Height());
}

BOOL CDlgLinkPicList::OnEraseBkgnd(CDC* pDC)
{
    Invalidate(FALSE);
    return CDialog::OnEraseBkgnd(pDC);
}

void CDlgLinkPicList::OnDestroy()
{
    // The thumbnails' item data are the photo pointers, so they are freed here, before the items
    // go. The list holds the same pointers and must not free them again.
    for (int i = 0; i < m_pThumb->GetCount(); ++i) delete reinterpret_cast<CPicture*>(m_pThumb->GetItemData(i));
    m_pThumb->RemoveAll();
    CDialog::OnDestroy();
}
