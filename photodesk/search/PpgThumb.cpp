// The search result as thumbnails, dragged onto photo boxes or album pages.
#include "PshQuery.h"

#include <Construction.h>
#include <DBSystem.h>
#include <Dib.h>
#include <Picture.h>
#include <QueryCab.h>

#include "PhotoDragBlock.h"
#include "MainOption.h"
#include "QvDBMainApp.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CPpgThumb, CPropertyPage)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_NOTIFY(THN_MOUSEDOWN, IDC_PT_THUMBS, OnThumbMouseDown)
    ON_NOTIFY(THN_MOUSEMOVE, IDC_PT_THUMBS, OnThumbMouseMove)
    ON_NOTIFY(THN_REQUESTIMAGE, IDC_PT_THUMBS, OnThumbRequestImage)
END_MESSAGE_MAP()

CPpgThumb::CPpgThumb() : CPropertyPage(IDD), m_pSheet(nullptr), m_bArmed(0) {}

BOOL CPpgThumb::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_thumbs.SubclassDlgItem(IDC_PT_THUMBS, this);
    m_thumbs.SetBackGroundPattern((long)MainOption.m_clrFore, (long)MainOption.m_clrBack, (short)MainOption.m_nBackMode);
    m_thumbs.SetSelectMode(1);
    m_thumbs.SetLineThick(5);
    m_thumbs.SetViewMode(0);
    m_thumbs.SetImageSize2(128);
    return TRUE;
}

BOOL CPpgThumb::OnSetActive()
{
    if (m_pSheet)
        m_pSheet->SetHeader("検索結果のサムネイル表示",
                            "検索結果のサムネイルを表示します。D&&D操作で写真箱への登録やアルバムへの貼り付けが可能です。\n"
                            "(編集はできません)");
    Refill();
    return CPropertyPage::OnSetActive();
}

void CPpgThumb::Refill()
{
    if (!m_thumbs.GetSafeHwnd()) return;
    m_thumbs.RemoveAll();
    CQueryCab* result = m_pSheet ? m_pSheet->m_pResult : nullptr;
    if (!result) return;
    CWaitCursor wait;
    if (!m_pSheet->m_strSortColumn.IsEmpty())
        result->SetSortOrder(m_pSheet->m_strSortColumn, m_pSheet->m_bDescending);
    int n = m_pSheet->GetResultCount();
    for (int i = 0; i < n; ++i) {
        CPicture* pic = result->ItemPic(i);
        int item = m_thumbs.AddItem(pic ? (LPCTSTR)pic->Name() : "", -1);
        m_thumbs.SetItemData(item, result->ItemIDPic(i));
        m_thumbs.SetIsReqImage(item, 1);
    }
}

void CPpgThumb::OnThumbRequestImage(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
    *pResult = 0;
    CQueryCab* result = m_pSheet ? m_pSheet->m_pResult : nullptr;
    if (!result || nm->index < 0 || nm->index >= m_thumbs.GetCount()) return;
    CPicture* pic = result->FindByIDPic((int)m_thumbs.GetItemData(nm->index));
    if (!pic) return;
    pic->Init(1);
    CBitmap* bitmap = nullptr;
    CDib* stored = pic->GetThumbNail();
    bool fromStore = stored && stored->GetSizeImage() > 0;
    if (fromStore) {
        bitmap = GraphUtil::ConvBitmap(*stored);
        stored->Empty();
    } else {
        CDib dib;
        if (pic->LoadDib(dib, 128) > 0) bitmap = GraphUtil::ConvBitmap(dib);
    }
    if (bitmap) {
        IPictureDisp* picture = CreateThumbPicture((HBITMAP)bitmap->Detach());
        m_thumbs.SetListImage(nm->index, picture);
        if (picture) picture->Release();
        delete bitmap;
    }
    if (!fromStore) m_thumbs.SetIsReqImage(nm->index, 0);
    m_thumbs.SetItemColor(nm->index, GetPicFlagColor(pic));
    pic->Exit();
}

void CPpgThumb::OnThumbMouseDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
    *pResult = 0;
    m_bArmed = 1;
    m_ptDown = CPoint(nm->x, nm->y);
}

void CPpgThumb::OnThumbMouseMove(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_THUMBVIEW*>(pNMHDR);
    *pResult = 0;
    if (!m_bArmed) return;
    if (abs(nm->x - m_ptDown.x) < 12 && abs(nm->y - m_ptDown.y) < 12) return;
    m_bArmed = 0;
    if (nm->button & 1) BeginDrag();
}

DROPEFFECT CPpgThumb::BeginDrag()
{
    CConstruction* con = m_pSheet ? m_pSheet->GetConstruction() : nullptr;
    if (!con) return DROPEFFECT_NONE;
    CPhotoDragBlock node;
    {
        CWaitCursor wait;
        node.Alloc(DDN_GROW);
        for (int i = 0; i < m_thumbs.GetCount(); ++i) {
            if (!m_thumbs.GetIsItemSelected(i)) continue;
            long id = m_thumbs.GetItemData(i);
            long box = con->FindIDByPic(id);
            if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(con->ID(), box)) {
                MessageBox("他のユーザがアクセスしている写真箱の写真は移動できません。", nullptr, MB_OK);
                return DROPEFFECT_NONE;
            }
            node.Add((DWORD)id);
        }
    }
    if (node.GetCount() == 0) return DROPEFFECT_NONE;
    node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
    node.Header()->lCon = (LONG)con->ID();
    node.Header()->lCab = 0;
    node.Header()->dwReserved = 0;
    m_dataSource.Empty();
    m_dataSource.CacheGlobalData((CLIPFORMAT)g_cfDragPicture, node.Detach());
    OfferDragOrigin(m_dataSource);
    DROPEFFECT effect = m_dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK);
    if (effect == DROPEFFECT_LINK) {
        // Moved into another box: the photos leave this view of the result.
        for (int i = m_thumbs.GetCount() - 1; i >= 0; --i)
            if (m_thumbs.GetIsItemSelected(i)) m_thumbs.RemoveAt(i);
    }
    return effect;
}

void CPpgThumb::OnSize(UINT nType, int cx, int cy)
{
    CPropertyPage::OnSize(nType, cx, cy);
    MoveWndTwips(m_thumbs.GetSafeHwnd() ? &m_thumbs : nullptr, 60, 60, -60, -60);
}

// Only the thumbnails are repainted: invalidating the page itself while its
// background is erased would erase it again without end.
BOOL CPpgThumb::OnEraseBkgnd(CDC* pDC)
{
    if (m_thumbs.GetSafeHwnd()) m_thumbs.Invalidate(FALSE);
    return CPropertyPage::OnEraseBkgnd(pDC);
}
