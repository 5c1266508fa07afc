// Commands that change how photos are shown: display modes, slide show and
// full-screen displays, the toolbar drop-downs, sorting, selecting all,
// mark and jump, thumbnail reloads, the background image, printing and the
// option sheet.
#include "DocCommands.h"
#include "DocSql.h"
#include "LeftView.h"

#include "MainFrm.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

#include <ApiDialogs.h>
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <MessageDlg.h>
#include <Picture.h>
#include <ChangeNotice.h>

using namespace doccmd;

// ---- Display modes ---------------------------------------------------------------------

void CQvDBMainDoc::OnViewFileList()
{
    docview::SetMode(this, 5);
}

void CQvDBMainDoc::OnViewCard()
{
    docview::SetMode(this, 4);
}

void CQvDBMainDoc::OnUpdateViewCard(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Sorted(this));
    // The mode number 4 is the one OnViewCard sets, so the check mark is right only while the two
    // handlers use the same number.
    pCmdUI->SetCheck(docview::Mode(this) == 4);
}

// ---- Slide show and full-screen displays ------------------------------------------------

void CQvDBMainDoc::OnSlideShow()
{
    // The entries of g_toolDialogs are pointers that may be NULL, so the call is guarded here as
    // well as in the update handler.
    if (g_toolDialogs.SlideShow) g_toolDialogs.SlideShow(AfxGetMainWnd(), this, IsNoFillingCab(m_nCurCab));
}

void CQvDBMainDoc::OnUpdateSlideShow(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.SlideShow != NULL && Open(this) && Idle(this) && !IsTrashCab(this, m_nCurCab));
}

void CQvDBMainDoc::OnFullScreen()
{
    if (!g_toolDialogs.FullScreen) return;
    CArray<long, long&> ids;
    // AllIds fills the list and returns the count. An empty box ends with a message, so the
    // display is not opened with an empty list.
    if (docview::AllIds(this, ids) == 0) {
        AfxMessageBox("表示する写真がありません。", MB_OK);
        return;
    }
    int cab = docview::CabNo(this);
    // A box for which IsNoFillingCab holds goes with the object from GetNoFilling, and any other
    // box with the open construction. The display must get the owner that matches the box.
    CConstruction* con = IsNoFillingCab(cab) ? GetNoFilling() : GetConstruction();
    g_toolDialogs.FullScreen(AfxGetMainWnd(), con, docview::Cab(this), &ids, NULL, docview::CurrentIndex(this),
                             "写真全画面表示");
}

void CQvDBMainDoc::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    OnUpdateSelAny(pCmdUI);
}

// Shows the drawings of the current photo. The display takes either a list of photo ids, as in
// OnFullScreen, or a list of drawings, as here; the list not used is passed as NULL.
void CQvDBMainDoc::OnFullScreenDraft()
{
    if (!g_toolDialogs.FullScreen) return;
    CBCabinet* box = docview::Cab(this);
    int index = docview::CurrentIndex(this);
    // The index is checked against the box before use: with 12 photos 0 to 11 are accepted, while
    // -1 or 12 gives no photo.
    CPicture* pic = box && index >= 0 && index < box->CountPic() ? box->ItemPic(index) : NULL;
    CArray<CObject*, CObject*> drawings;
    if (pic) {
        pic->Init(0);
        pic->GetItemDlk();
        // The pointers are stored under another type without conversion, so whoever reads the list
        // has to cast them back to the type ItemDlk returns.
        for (int i = 0; i < pic->CountDlk(); i++) drawings.Add(reinterpret_cast<CObject*>(pic->ItemDlk(i)));
    }
    // Without a photo the list stays empty, so one test covers both a missing photo and a photo
    // without drawings. Init is undone only if there was a photo.
    if (drawings.GetSize() == 0) {
        if (pic) pic->Exit();
        AfxMessageBox("表示する写真がありません。", MB_OK);
        return;
    }
    g_toolDialogs.FullScreen(AfxGetMainWnd(), GetConstruction(), box, NULL, &drawings, 0, "参考図全画面表示");
    // Exit waits until the display has returned, because the list holds pointers obtained from the
    // photo after Init. pic cannot be NULL here, since only a photo can have filled the list.
    pic->Exit();
}

void CQvDBMainDoc::OnUpdateFullScreenDraft(CCmdUI* pCmdUI)
{
    // The cheap tests come first, so a photo's drawings are read only when exactly one photo is
    // selected.
    bool enable = g_toolDialogs.FullScreen != NULL && !IsNoFillingCab(docview::CabNo(this)) &&
                  docview::SelectedCount(this) == 1;
    if (enable) {
        CArray<long, long&> ids;
        docview::SelectedIds(this, ids);
        CBCabinet* box = docview::Cab(this);
        CPicture* pic = box && ids.GetSize() ? box->FindByIDPic(ids[0]) : NULL;
        // Reset to false so that the command stays off when the selected id is not found in the
        // box.
        enable = false;
        if (pic) {
            pic->Init(0);
            pic->GetItemDlk();
            enable = pic->CountDlk() > 0;
            pic->Exit();
        }
    }
    pCmdUI->Enable(enable);
}

// ---- Toolbar drop-downs ---------------------------------------------------------------

// Where a tool bar drop-down opens: below its button (the display modes and
// the delivery commands on the main tool bar, the rest on the image bar), at
// the cursor only when the button is not shown.
CPoint CQvDBMainDoc::ToolbarMenuPoint(int nPopup, UINT nCmd)
{
    CPoint pt;
    ::GetCursorPos(&pt);
    // The cast gives NULL when the main window is missing or is not a CMainFrame; the cursor
    // position is then the answer.
    CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame) return pt;
    CToolBarWT& bar = (nPopup == 3 || nPopup == 6) ? frame->m_wndToolBar : frame->m_wndImageBar;
    // The window handle is tested before the bar is asked. An index of -1 stands for both a bar
    // without a window and a button that is not on the bar.
    int index = bar.GetSafeHwnd() ? bar.CommandToIndex(nCmd) : -1;
    if (index >= 0) {
        CRect rc;
        bar.GetItemRect(index, &rc);
        // GetItemRect answers in client coordinates, but a popup menu needs screen coordinates.
        // With the bar's client origin at (100, 60), a button with left 40 and bottom 24 opens its
        // menu at (140, 84).
        bar.ClientToScreen(&rc);
        pt = CPoint(rc.left, rc.bottom);
    }
    return pt;
}

// nPopup is the zero-based position of the submenu in IDR_POPUP_MAIN and also selects the bar in
// ToolbarMenuPoint. Reordering the submenus therefore means changing the drop-down handlers and
// that bar test together.
void CQvDBMainDoc::ShowToolbarMenu(int nPopup, UINT nCmd)
{
    CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame) return;
    BCMenu menu;
    if (!menu.LoadMenu(IDR_POPUP_MAIN)) return;
    for (UINT bar : {217u, 289u, 314u}) menu.LoadToolbar(bar);
    // The submenu belongs to the local menu object, which must stay alive until TrackPopupMenu
    // returns.
    CMenu* popup = menu.GetSubMenu(nPopup);
    if (!popup) return;
    CPoint pt = ToolbarMenuPoint(nPopup, nCmd);
    // The frame knows a menu is open (its status bar shows the prompts)
    // until the menu closes.
    frame->SetTrackingContextMenu(TRUE);
    // The frame is the owner of the menu, so the chosen item reaches it as an ordinary command
    // message and takes the normal command routing.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, frame);
}

void CQvDBMainDoc::OnDeliveryDrop()
{
    ShowToolbarMenu(6, ID_DELIVERY_DROP);
}

void CQvDBMainDoc::OnViewModeDrop()
{
    ShowToolbarMenu(3, ID_VIEWMODE_DROP);
}

void CQvDBMainDoc::OnRotateDrop()
{
    ShowToolbarMenu(4, ID_ROTATE_DROP);
}

void CQvDBMainDoc::OnFlipDrop()
{
    ShowToolbarMenu(5, ID_FLIP_DROP);
}

void CQvDBMainDoc::OnUpdateRule01(CCmdUI* pCmdUI)
{
    UpdatePhotoCommand(pCmdUI, 0, 1);
}

// ---- Sorting --------------------------------------------------------------------------

void CQvDBMainDoc::SetPhotoSort(LPCTSTR lpszItem, LPCTSTR lpszShown, int nDirection)
{
    CString item(lpszItem ? lpszItem : "");
    // An empty or NULL item and these two date items mean no stored sort. The fields are cleared
    // and the method returns before any question or reload.
    if (item.IsEmpty() || item == "Exif撮影日付" || item == "ファイル更新日付") {
        m_strSortItem.Empty();
        m_bSortDescending = 0;
        return;
    }
    CString shown(lpszShown && *lpszShown ? lpszShown : (LPCTSTR)item);
    int descending = nDirection == 1;
    // Direction 1 sorts descending and -1 toggles; other values sort ascending. With -1, a new
    // item starts ascending, choosing it again gives descending, and a third time ascending.
    if (nDirection == -1) descending = item == m_strSortItem && !m_bSortDescending;
    CConstruction* con = GetConstruction();
    // Either bit of the tree mode blocks sorting. With 0x01 set the message starts with the photo
    // class; with 0x10 alone that prefix is left empty.
    if (con && (con->GetTreeDspMode() & (0x01 | 0x10))) {
        CString text = con->GetTreeDspMode() & 0x01 ? "写真区分" : "";
        text += "での絞込み中、またはオプションで「指定された写真箱以下すべての写真」を指定している場合は、"
                "ソートを実行できません。";
        AfxMessageBox(text, MB_OK);
        return;
    }
    if (MainOption.m_bMoveCheck) {
        CString text;
        text.Format("指定された項目「%s」を%sにソートします。ソート後は元に戻せません。\nソートを実行してもよろしいですか？",
                    (LPCTSTR)shown, descending ? "降順" : "昇順");
        // The check state passes through a local copy, so a change made in the question is kept
        // only after Yes. Any other answer leaves the option and the current sort untouched.
        int check = MainOption.m_bMoveCheck;
        if (MessageDlg(text, "ソートの確認", MB_YESNO | MB_ICONQUESTION, &check) != IDYES) return;
        MainOption.m_bMoveCheck = check;
    }
    // The sort fields are set only after every refusal has returned, and before LoadCabinet runs,
    // so that the reload finds the new order in place.
    m_bSortChanged = 1;
    m_strSortItem = item;
    m_bSortDescending = descending;
    docview::LoadCabinet(this);
}

// ---- Selection, mark and jump ----------------------------------------------------------

void CQvDBMainDoc::OnSelectAll()
{
    docview::SelectAll(this);
}

void CQvDBMainDoc::OnUpdateSelectAll(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Idle(this) && docview::PictureCount(this) > 0);
}

void CQvDBMainDoc::OnMarkJump()
{
    if (!g_toolDialogs.MarkJump) return;
    // The box tree selects the box a jump chose.
    if (CLeftView* tree = GetLeftView()) {
        tree->ShowMarkJump(docview::CabNo(this));
        return;
    }
    // Starts at 0 so that a dialog that chooses nothing cannot change the current box.
    int chosen = 0;
    if (g_toolDialogs.MarkJump(AfxGetMainWnd(), GetConstruction(), docview::CabNo(this), &chosen) == 1236 && chosen > 0)
        SetCurrentCab(chosen);
}

void CQvDBMainDoc::OnUpdateMarkJump(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.MarkJump != NULL && Open(this) && Idle(this) && Sorted(this));
}

// ---- Thumbnail reloads -----------------------------------------------------------------

void CQvDBMainDoc::OnReloadThumbs()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    // The option selects between two different reloads: RecreateThumbnails gets 0 on this branch,
    // and 1 for the selected photos below. Each has its own question.
    if (MainOption.m_bCreateThumb) {
        if (AfxMessageBox("写真ファイルを読み込んでサムネイルの表示を更新します。（写真枚数が多い場合、時間がかかることがあります)\n"
                          "実行してもよろしいですか？",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The own flag and box are set before other users are looked for. Both ways out from here,
        // refusal and completion, must remove the flag again.
        AddOwnFlag(0x4000);
        SetOwnCab(m_nCurCab);
        if (OtherUsers(con)) {
            RemoveOwnFlag(0x4000);
            ShowOtherUser(this, "%sがアクセス中のためサムネイルの再読込はできません。");
            return;
        }
        docview::RecreateThumbnails(this, 0);
        RemoveOwnFlag(0x4000);
        return;
    }
    if (AfxMessageBox("選択された写真のサムネイルを更新ます。\nまた、選択された写真がExifの場合、Exif内の撮影日を「撮影年月日」に設定します。\n"
                      "処理を実行してもよろしいですか？",
                      MB_YESNO | MB_ICONQUESTION) == IDYES)
        docview::RecreateThumbnails(this, 1);
}

void CQvDBMainDoc::OnUpdateReloadThumbs(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ViewOk(this) && Open(this) && Idle(this) && Rights(1) && !docview::IsMovingOrRegistering(this));
}

void CQvDBMainDoc::OnReloadBox()
{
    // The same flag as in OnReloadThumbs is held for the whole reload. A return added between the
    // two flag calls would leave it set.
    AddOwnFlag(0x4000);
    SetOwnCab(m_nCurCab);
    CWaitCursor wait;
    docview::ReloadBoxThumbnails(this);
    RemoveOwnFlag(0x4000);
}

void CQvDBMainDoc::OnUpdateReloadBox(CCmdUI* pCmdUI)
{
    int mode = docview::Mode(this);
    // Mode 5 is the one OnViewFileList sets; in that mode and in mode 3 the command is off.
    pCmdUI->Enable(Open(this) && Idle(this) && UnsortedOk(this) && mode != 3 && mode != 5 &&
                   !docview::IsMovingOrRegistering(this));
}

// ---- Background image -----------------------------------------------------------------

void CQvDBMainDoc::OnBackImage()
{
    // The chosen background is drawn at once.
    if (SelBackImage(AfxGetMainWnd()) == 1) docview::ApplyThumbOptions(this);
}

// ---- Printing ---------------------------------------------------------------------------

void CQvDBMainDoc::OnFilePrint()
{
    RunPrint(1);
}

void CQvDBMainDoc::OnFilePrintPreview()
{
    RunPrint(0);
}

// The printing (print 1) or the preview (0) of the photos through the photo
// view, which checks the other users, marks the construction as being
// printed and clears the mark when the printing or the preview ends.
// Without a photo view the print dialog runs here, under the same mark.
void CQvDBMainDoc::RunPrint(int print)
{
    if (!g_toolDialogs.PrintSetup) return;
    // A nonzero result means the photo view has taken over the job, so nothing more may be done
    // here.
    if (docview::StartPrint(this, print)) return;
    CConstruction* con = GetConstruction();
    // Remembers whether the access mark was taken in this call, so that the end clears it only in
    // that case.
    bool marked = false;
    if (con && !IsNoFillingCab(docview::CabNo(this))) {
        // TakeAccess is tried only when no other user is found. If either test fails, the same
        // message appears and there is no mark to clear.
        if (OtherUsers(con) || !doccmd::TakeAccess(con, ACCESS_PRINT)) {
            CString text;
            text.Format("%sがアクセス中のため印刷または印刷プレビューを実行できません。", "他のユーザ");
            AfxMessageBox(text, MB_OK);
            return;
        }
        marked = true;
    }
    g_toolDialogs.PrintSetup(this, print);
    if (marked) con->ClrAccess(ACCESS_PRINT);
}

void CQvDBMainDoc::OnUpdateFilePrint(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.PrintSetup != NULL && Open(this) && Idle(this) && !IsTrashCab(this, m_nCurCab) &&
                   UnsortedOk(this));
}

// ---- Options ---------------------------------------------------------------------------

void CQvDBMainDoc::OnOptions()
{
    if (!g_toolDialogs.ShowOption) return;
    // The count is read before the sheet opens, because the sheet may change MainOption. It is
    // compared with the new value further down.
    int cabCount = MainOption.m_nCabCnt;
    if (g_toolDialogs.ShowOption(AfxGetMainWnd()) != IDOK) return;
    CConstruction* con = GetConstruction();
    if (con) {
        int mode = MainOption.m_nViewMode;
        // Modes 3 and 4 are not applied while the current box is one for which IsNoFillingCab
        // holds; the view then keeps its present mode.
        if (!(IsNoFillingCab(m_nCurCab) && (mode == 3 || mode == 4))) docview::SetMode(this, mode);
        docview::ApplyThumbOptions(this);
        // The document's display flags follow the option; the construction
        // follows them.
        m_nDispFlags = MainOption.m_nTreeDspMode ? (m_nDispFlags | 0x10) : (m_nDispFlags & ~0x10);
        int tree = con->GetTreeDspMode();
        // Only bit 0x10 is taken from the document flags and the other tree bits are kept. A tree
        // mode of 0x11 with the option off becomes 0x01, and 0x01 with the option on becomes 0x11.
        int wanted = (tree & ~0x10) | (m_nDispFlags & 0x10);
        // A changed tree mode reloads all views. Otherwise the current box is loaded again, and
        // the views get the reload hint only if the box count changed.
        if (wanted != tree) {
            con->SetTreeDspMode(wanted);
            UpdateAllViews(NULL, PD_HINT_RELOAD);
        } else {
            docview::LoadCabinet(this);
            if (cabCount != MainOption.m_nCabCnt) UpdateAllViews(NULL, PD_HINT_RELOAD);
        }
    }
    // Reached after OK even without a construction, but not when the sheet is cancelled.
    if (CQvDBMainApp* app = QvApp()) app->m_bReloadPending = 0;
}

void CQvDBMainDoc::OnUpdateOptions(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.ShowOption != NULL && Open(this) && Idle(this));
}

// ---- Change notices from other windows ----------------------------------------------------

void CQvDBMainDoc::OnBoxChangeNotice(CChangeNotice& notice)
{
    // Both numbers must match, so notices about another construction are ignored.
    if (notice.m_nEnt != m_nEnt || notice.m_nCon != m_nCon) return;
    for (int i = 0; i < notice.m_aryItems.GetSize(); i++) {
        const CHANGE_ITEM& item = notice.m_aryItems[i];
        // Only an item of kind 2 with flags set that names the current box counts. The first match
        // refreshes and returns, so a box listed twice is refreshed once.
        if (item.wKind == 2 && (int)item.dwID == m_nCurCab && item.wFlags) {
            docview::RefreshCabinet(this);
            return;
        }
    }
}
