// Photos added, removed, updated and copied as a whole: the trash box,
// adding from files, the bulk update, the forced copy into the data folder,
// output to a folder; and the counts that the panes use for their captions.
#include "DocCommands.h"

#include "DlgPicAdd.h"
#include "MainOption.h"
#include "PicTask.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <ApiDialogs.h>
#include <DlgCancel.h>
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Draft.h>
#include <FieldInfo.h>

#include "BoxTreeDialogs.h"
#include <PicPart.h>
#include <Picture.h>
#include <RecordTypes.h>
#include <dbms/dialect.h>
#include <dbms/odbc.h>

#include <map>
#include <set>

#include "DocSql.h"

using namespace doccmd;

// ---- The trash box ----------------------------------------------------------------------

BOOL CQvDBMainDoc::HasTrashPictures(CConstruction* pCon)
{
    // NULL stands for the open construction. A missing database, a missing trash box and a failed
    // query all give FALSE, so the menu handler that calls this simply disables its command.
    CConstruction* con = pCon ? pCon : GetConstruction();
    CDatabase* db = CDBSystem::GetDatabase();
    if (!con || !db || !db->IsOpen() || con->TrashBoxID() <= 0) return FALSE;
    try {
        // The count comes from the database itself, so the trash box doesn't have to be opened for
        // it.
        auto v = dbms::QueryValue(db->m_hdbc, "SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = ? AND CAB_RECNO = ?",
                                  {(long)con->ID(), (long)con->TrashBoxID()});
        return v && atol(v->c_str()) > 0;
    } catch (const dbms::Error&) {
        return FALSE;
    }
}

namespace {

// Empties the clipboard when it holds photos of this program.
void ClearPictureClipboard()
{
    CWnd* main = AfxGetMainWnd();
    // Registering the same name again returns the same format number, so this finds photos that
    // were put there under that name. Any other content stays on the clipboard.
    UINT format = ::RegisterClipboardFormat("HolloDB DragDrop Picture");
    // Opening fails while another window holds the clipboard; it is then left as it is.
    if (!::OpenClipboard(main ? main->GetSafeHwnd() : NULL)) return;
    if (::IsClipboardFormatAvailable(format)) ::EmptyClipboard();
    ::CloseClipboard();
}

}  // namespace

void CQvDBMainDoc::EmptyTrash(CConstruction* pCon)
{
    // Deletes the photos of the trash box for good, after a question. The trash box of any
    // construction may be given, so the list and the search result on screen are renewed only when
    // they are concerned.
    CConstruction* con = pCon ? pCon : GetConstruction();
    if (!con || !con->TrashBox()) return;
    int trash = (int)con->TrashBoxID();
    // Tested before the question, so the user isn't asked to confirm something that can't be done
    // while another user works in the box.
    if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(con->ID(), trash)) {
        ShowOtherUser(this, "%sが編集中のため、ごみ箱を空にできません。");
        return;
    }
    // The second button, Cancel, is the default, so pressing Enter by habit deletes nothing.
    if (AfxMessageBox("ごみ箱に含まれる写真を削除します。一旦削除された写真は、復活させる事はできません。\n"
                      "注意してください。また、クリップボードはクリアされます。",
                      MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK)
        return;
    {
        CWaitCursor wait;
        // Photos on the clipboard might be among those deleted next, and pasting them later would
        // refer to photos that no longer exist.
        ClearPictureClipboard();
        CCabinet* box = con->TrashBox();
        box->Init(1);
        // Counting down keeps the indexes still to come valid while photos disappear: three photos
        // are deleted as 2, 1, 0. Counting up would pass over the one that moves into the freed
        // place.
        for (int i = box->CountPicAll() - 1; i >= 0; i--) box->DeletePicFromAll(box->ItemIDPicFromAll(i));
        box->Exit();
    }
    if (m_nCurCab == trash) docview::LoadCabinet(this);
    // A search result may hold photos that are gone now.
    if (con == GetConstruction() && m_pQuery && g_toolDialogs.SearchReset) g_toolDialogs.SearchReset(this, 0);
    con->CountPictureAll();
    WriteLog("ゴミ箱の写真を削除しました。");
}

void CQvDBMainDoc::OnEmptyTrash()
{
    EmptyTrash();
}

void CQvDBMainDoc::OnUpdateEmptyTrash(CCmdUI* pCmdUI)
{
    // The tests run from left to right and stop at the first failure, so the database query at the
    // end is made only when all others have passed.
    pCmdUI->Enable(Open(this) && Idle(this) && !CDBSystem::IsLock(30) && Rights(2) && HasTrashPictures());
}

// ---- Counting by classification ------------------------------------------------------------

void CQvDBMainDoc::CollectBoxTree(CArray<long, long&>& list, long lCab)
{
    // Adds the box itself first, then each box below it, depth first. The id is added before the
    // lookup, so the list holds at least the given box even when it isn't found.
    list.Add(lCab);
    CCabinet* box = FindCab((int)lCab);
    if (!box) return;
    for (int i = 0; i < box->CountCab(); i++) CollectBoxTree(list, box->ItemIDCab(i));
}

void CQvDBMainDoc::CountPicturesByClass(int nCab, int& nConCount, int& nTreeCount, LPCTSTR lpszClass)
{
    // Results and map are cleared first, so each early return leaves zeros and no counts from the
    // previous call.
    nConCount = nTreeCount = 0;
    m_mapLastCounts.clear();
    CConstruction* open = GetConstruction();
    CDatabase* db = CDBSystem::GetDatabase();
    if (!open || !db || !db->IsOpen()) return;
    bool unsorted = IsNoFillingCab(nCab) != FALSE;
    // Photos of unsorted boxes are kept in a construction of their own, and they are counted for
    // its user only. Sorted boxes get an empty user.
    CConstruction* con = unsorted && GetNoFilling() ? GetNoFilling() : open;
    CArray<long, long&> tree;
    CollectBoxTree(tree, nCab);
    // The map of counts per box stays in the document after the call, because the overload below
    // reads the box's own count from it.
    m_mapLastCounts = CountByBox(db, con, lpszClass, !unsorted, unsorted ? con->GetNoFillingUser() : CString(), NULL);
    SumCounts(m_mapLastCounts, tree, nConCount, nTreeCount);
}

// The photos of a box and all boxes below it; the box's own in pnOwn.
int CQvDBMainDoc::CountPicturesByClass(int nCab, LPCTSTR lpszKey, int* pnOwn)
{
    int conCount = 0, treeCount = 0;
    // An empty key is turned into NULL, which counts without regard to class. With 3 photos in the
    // box and 4 in a box below it, the result is 7 and *pnOwn becomes 3.
    CountPicturesByClass(nCab, conCount, treeCount, lpszKey && *lpszKey ? lpszKey : NULL);
    if (pnOwn) {
        // A box without an entry in the map has no matching photos, so it counts as 0. The lookup
        // relies on the map filled by the call just above.
        auto it = m_mapLastCounts.find(nCab);
        *pnOwn = it == m_mapLastCounts.end() ? 0 : it->second;
    }
    return treeCount;
}

int CQvDBMainDoc::CountSubmittedPictures(int nCab)
{
    // Counts the same tree as CountPicturesByClass, but without a class and with "1" as the value
    // of the last filter. The map is used in passing only, so m_mapLastCounts keeps the result of
    // the last class count.
    CConstruction* open = GetConstruction();
    CDatabase* db = CDBSystem::GetDatabase();
    if (!open || !db || !db->IsOpen()) return 0;
    bool unsorted = IsNoFillingCab(nCab) != FALSE;
    CConstruction* con = unsorted && GetNoFilling() ? GetNoFilling() : open;
    CArray<long, long&> tree;
    CollectBoxTree(tree, nCab);
    int conCount = 0, treeCount = 0;
    SumCounts(CountByBox(db, con, NULL, false, unsorted ? con->GetNoFillingUser() : CString(), "1"), tree, conCount,
              treeCount);
    return treeCount;
}

// ---- Files dropped from the file manager ------------------------------------------------------

BOOL CQvDBMainDoc::CanDropFiles(const CStringArray& files)
{
    if (!Free() || docview::Mode(this) == 5) return FALSE;
    // A folder is accepted only when it is dropped alone; among several items it has to pass the
    // file test like the rest.
    if (files.GetSize() == 1 && CPicFileImport::IsFolder(files[0])) return TRUE;
    // One usable file is enough to accept the drop: nine unknown files and one photo give a count
    // of 1. Paths longer than 500 aren't counted.
    int count = 0;
    for (int i = 0; i < files.GetSize(); i++)
        if (files[i].GetLength() <= 500 && CPicture::IsAvailableFile(files[i])) count++;
    if (count == 0) return FALSE;
    // The lock and the rights concern sorted boxes only, so a drop on an unsorted box is accepted
    // before they are tested.
    if (IsNoFillingCab(m_nCurCab)) return TRUE;
    return !CDBSystem::IsLock(30) && Rights(0);
}

// ---- The next or previous box, for the photo information sheet ---------------------------------

namespace {

// Boxes of a construction in tree order, depth first from its root.
void TreeOrder(CCabinet* box, CArray<long, long&>& order)
{
    // A box comes before the boxes below it. Root 1 with boxes 2 and 4, where 2 holds 3, gives 1,
    // 2, 3, 4, the order that NextInTree steps through.
    if (!box) return;
    long id = box->ID();
    order.Add(id);
    for (int i = 0; i < box->CountCab(); i++) TreeOrder(box->ItemCab(i), order);
}

long NextInTree(CQvDBMainDoc* doc, int direction)
{
    // Finds the neighbour of the current box in tree order, forward for a positive direction and
    // backward otherwise. It doesn't wrap around: -1 comes back at either end, and also when the
    // current box isn't in the tree.
    bool unsorted = doc->IsNoFillingCab(doc->m_nCurCab) != FALSE;
    // Unsorted boxes have a tree of their own, so stepping never leads from one kind of box to the
    // other.
    CConstruction* con = unsorted ? doc->GetNoFilling() : doc->GetConstruction();
    if (!con) return -1;
    CArray<long, long&> order;
    TreeOrder(con->RootCab(), order);
    for (int i = 0; i < order.GetSize(); i++) {
        if (order[i] != doc->m_nCurCab) continue;
        // The trash box is stepped over. In the order 1, 2, 3, 4 with 3 as the trash box, going
        // forward from 2 gives 4; were 3 the last entry, the index would run off the end and give
        // -1.
        int j = i + (direction > 0 ? 1 : -1);
        while (j >= 0 && j < order.GetSize() && order[j] == con->TrashBoxID()) j += direction > 0 ? 1 : -1;
        return j >= 0 && j < order.GetSize() ? order[j] : -1;
    }
    return -1;
}

}  // namespace

int CQvDBMainDoc::SelectNextCab(int nDirection, CArray<long, long&>* pIds)
{
    long next = NextInTree(this, nDirection);
    if (next <= 0) return -1;
    // The switch has to come first, because AllIds then delivers the photos of the new box. When
    // there is no next box, pIds is left untouched.
    SetCurrentCab((int)next);
    if (pIds) docview::AllIds(this, *pIds);
    return (int)next;
}

int CQvDBMainDoc::HasNextCab(int nDirection)
{
    // Uses the same search as SelectNextCab, so a button enabled by this answer leads to a box.
    return NextInTree(this, nDirection) > 0 ? 1 : 0;
}

// ---- Adding photos from files ---------------------------------------------------------------

int CQvDBMainDoc::AddPicturesFromDialog()
{
    // Returns how many files the dialog yielded, not how many photos were stored: a bulk import
    // reports the files counted beforehand, and a task reports its files before it has added them.
    // Cancelling gives 0.
    CConstruction* con = GetConstruction();
    CCabinet* box = FindCab(m_nCurCab);
    if (!con || !box) return 0;
    CDlgPicAdd dlg(con, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return 0;
    if (dlg.m_bBulk) {
        // The whole folder, a photo box per folder when asked.
        int count = dlg.m_nResultMode == 1 ? dlg.m_nResultCount : dlg.CountFiles(dlg.m_strListFolder, dlg.m_bSubFolders);
        dlg.Import(m_nCurCab, count, m_strCurTabKey, dlg.m_bCreateBoxes ? 1 : 0);
        // The construction's counts don't cover unsorted boxes, so an import into one of those
        // needs no recount.
        if (!IsNoFillingCab(m_nCurCab)) con->CountPictureAll();
        UpdateAllViews(NULL, PD_HINT_RELOAD);
        return count;
    }
    int n = (int)dlg.m_aryResult.GetSize();
    if (n == 1) {
        // One file is added at once: the log names it only once it is in.
        if (AddPictureFile(dlg.m_aryResult[0], -1) > 0) {
            CString log;
            log.Format("%sの写真箱へ%d枚の写真を追加しました。", (LPCTSTR)box->Name(), 1);
            WriteLog(log);
        }
    } else if (n > 1) {
        // The task runs on after this returns: its end logs what it added.
        CPicAddTask* task = new CPicAddTask;
        // The task isn't deleted here, because it goes on after this call. It works with the
        // document, construction and box given here, which therefore have to outlast it.
        task->m_pDoc = this;
        task->m_pCon = con;
        task->m_pTarget = box;
        task->m_nInsert = -1;
        task->m_bLogAdded = TRUE;
        // The names are copied because the dialog and its list are gone when this function
        // returns.
        task->m_aryFiles.Copy(dlg.m_aryResult);
        task->Begin();
    }
    return n;
}

void CQvDBMainDoc::OnAddPicture()
{
    AddPicturesFromDialog();
}

void CQvDBMainDoc::OnUpdateAddPicture(CCmdUI* pCmdUI)
{
    bool enable = ViewOk(this) && Open(this) && Idle(this) && Box(this) && Free();
    // Sorted boxes depend on lock 30 and the adding right, unsorted boxes on UnsortedOk alone.
    if (enable) enable = Sorted(this) ? (!CDBSystem::IsLock(30) && Rights(0)) : UnsortedOk(this);
    pCmdUI->Enable(enable);
}

// Shows the add dialog; its result is not used.
void CQvDBMainDoc::OnShowAddDialog()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CDlgPicAdd dlg(con, AfxGetMainWnd());
    dlg.DoModal();
}

// ---- Bulk update ----------------------------------------------------------------------------

void CQvDBMainDoc::OnBatchUpdate()
{
    CConstruction* con = GetConstruction();
    if (!con || !g_toolDialogs.BatchUpdate) return;
    // The update can reach photos in any box, so it is refused while another user is in the
    // construction at all, not just in the current box.
    if (OtherUsers(con)) {
        ShowOtherUser(this, "%sがアクセス中のため一括更新処理はできません。");
        return;
    }
    // Editors are hidden before the selection is read and the dialog opens, so none stays open on
    // a field that is about to change.
    docview::HideEditors(this);
    CArray<long, long&> selected;
    docview::SelectedIds(this, selected);
    int target = 0;
    CArray<PICTUPDATE, PICTUPDATE&> updates;
    CArray<long, long&> found;
    // The photos found are asked for only when a search exists. The dialog learns just whether the
    // selection and the search result hold anything, and answers with the chosen target.
    if (m_pQuery && g_toolDialogs.SearchResult) g_toolDialogs.SearchResult(this, found);
    if (g_toolDialogs.BatchUpdate(AfxGetMainWnd(), con, selected.GetSize() > 0, found.GetSize() > 0, &target,
                                  &updates) != IDOK)
        return;
    int kind = 0;
    CArray<long, long&> list;
    // The kind tells UpdatePictures how to read the list: 1 means ids of boxes, 2 the selected
    // photos, 3 the photos found. Target 1 lists the current box with all below it, target 2 that
    // box alone. Any other target gives kind 0 with an empty list.
    switch (target) {
    case 1: kind = 1; CollectBoxTree(list, m_nCurCab); break;
    case 2: {
        long cab = m_nCurCab;
        kind = 1;
        list.Add(cab);
        break;
    }
    case 3: kind = 2; list.Copy(selected); break;
    case 4: kind = 3; list.Copy(found); break;
    default: kind = 0; break;
    }
    CWaitCursor wait;
    // Automatic titles are made after the update, from the updated fields.
    bool autoTitle = false;
    PICTUPDATE end;
    end.nKind = 0;
    // UpdatePictures gets a bare pointer without a length, so an entry of kind 0 marks the end.
    // The loop below stops at the same mark.
    updates.Add(end);
    for (int i = 0; i < updates.GetSize() && updates[i].nKind; i++) {
        // Kind 2 on the title field asks for automatic titles. The entry goes on as kind 1, and
        // the flag makes UpdateAutoTitle run afterwards on the same kind and list.
        if (updates[i].strField == "写真タイトル" && updates[i].nKind == 2) {
            updates[i].nKind = 1;
            autoTitle = true;
        }
    }
    // When the update fails, neither titles nor list nor counts are touched, and other users
    // aren't notified.
    if (!con->UpdatePictures(kind, &list, updates.GetData(), 1)) return;
    if (autoTitle) con->UpdateAutoTitle(kind, &list);
    docview::LoadCabinet(this);
    con->CountPictureAll();
    // 0 is passed instead of a box number, since the photos changed may lie in several boxes.
    NotifyCabChanged(0);
}

void CQvDBMainDoc::OnUpdateBatchUpdate(CCmdUI* pCmdUI)
{
    bool enable = g_toolDialogs.BatchUpdate != NULL && Open(this) && Idle(this) && Box(this) && Free() && Rights(1) &&
                  Sorted(this);
    if (enable) {
        CConstruction* con = GetConstruction();
        int conCount = 0, treeCount = 0;
        // Counts from the root, so the command needs at least one photo anywhere in the
        // construction. This runs last because it queries the database; it also replaces
        // m_mapLastCounts.
        CountPicturesByClass(con->RootID() > 0 ? (int)con->RootID() : m_nCurCab, conCount, treeCount, NULL);
        enable = conCount > 0;
    }
    pCmdUI->Enable(enable);
}

// ---- Forced copy into the data folder -----------------------------------------------------------

void CQvDBMainDoc::OnForceCopy()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CDWordArray pics;
    CStringArray drafts;
    // Photos and drafts that aren't in the data folder yet are listed first and then copied in two
    // separate rounds. Each round has its own question, so declining the photos still leaves the
    // drafts to be copied.
    con->GetNoCopyPictures(pics);
    con->GetNoCopyDrafts(drafts);
    if (pics.GetSize() == 0 && drafts.GetSize() == 0) {
        AfxMessageBox("コピーされていない写真および参考図はありません。", MB_OK);
        return;
    }
    // With copy mode 0 files aren't copied at all, so the user is told to change the setting and
    // nothing is started.
    if (MainOption.m_nFileCopyMode == 0) {
        AfxMessageBox("写真の強制コピーを実行するにはvazuvedを終了後、データベースユーティリティの「写真の取扱い」で\n"
                      "写真を「コピーする」または「JPEGに変換してコピー」に設定する必要があります。",
                      MB_OK);
        return;
    }
    CWnd* owner = docview::Wnd(this);
    CStringArray failed;
    if (pics.GetSize()) {
        CString text;
        text.Format("%d件のコピーされていない写真がみつかりました。\nこれらの写真を強制的にコピーします。", (int)pics.GetSize());
        if (AfxMessageBox(text, MB_OKCANCEL) == IDOK) {
            CDlgCancel cancel(owner);
            cancel.DoCreate(owner);
            cancel.ShowWindow(SW_SHOW);
            cancel.m_progress.SetRange32(0, (int)pics.GetSize());
            for (int i = 0; i < pics.GetSize(); i++) {
                // Cancelling takes effect between two photos. Those already copied stay copied,
                // and the rest will be found again next time.
                if (cancel.IsCancel()) break;
                // The photo object obtained here belongs to this loop, so each way out of the loop
                // body after this point closes and deletes it. The drafts below come from the
                // construction and are only closed.
                CPicture* pic = con->GetByIDPic((long)pics[i], 1);
                if (!pic) continue;
                CString label;
                label.Format("「%s」コピー中", (LPCTSTR)pic->Name());
                cancel.m_strMessage = label;
                cancel.m_progress.SetPos(i + 1);
                // Moves the new message text from the member variable into the dialog's control;
                // without it the old name would stay on show.
                cancel.UpdateData(FALSE);
                pic->Init(1);
                CString file = pic->GetPicFileName(1);
                if (file.IsEmpty()) {
                    pic->Exit();
                    delete pic;
                    break;
                }
                // The medium is forgotten only once the file lies in the data folder.
                if (pic->AddPicture(file) > 0) {
                    CString none;
                    pic->SetField("PIC_MEDIA", none);
                } else {
                    failed.Add(pic->Name());
                }
                pic->Exit();
                delete pic;
            }
            cancel.DoExit();
        }
    }
    if (drafts.GetSize()) {
        CString text;
        text.Format("%d件のコピーされていない参考図がみつかりました。\nこれらの参考図を強制的にコピーします。", (int)drafts.GetSize());
        if (AfxMessageBox(text, MB_OKCANCEL) == IDOK) {
            CDlgCancel cancel(owner);
            cancel.DoCreate(owner);
            cancel.ShowWindow(SW_SHOW);
            cancel.m_progress.SetRange32(0, (int)drafts.GetSize());
            for (int i = 0; i < drafts.GetSize(); i++) {
                if (cancel.IsCancel()) break;
                CDraft* drawing = con->ItemDra(drafts[i]);
                if (!drawing) continue;
                CString label;
                label.Format("「%s」コピー中", (LPCTSTR)drawing->DraName());
                cancel.m_strMessage = label;
                cancel.m_progress.SetPos(i + 1);
                cancel.UpdateData(FALSE);
                drawing->Init();
                CString file = drawing->GetDraFileName();
                if (file.IsEmpty()) {
                    drawing->Exit();
                    break;
                }
                // Same rule as for photos: the record of the original medium is cleared only after
                // the file has been copied, so a failed draft can still be traced to its source.
                if (drawing->AddDraft(file) > 0) {
                    CString none;
                    drawing->SetField("DRA_MEDIA", none);
                } else {
                    failed.Add(drawing->DraName());
                }
                drawing->Exit();
            }
            cancel.DoExit();
        }
    }
    if (failed.GetSize()) {
        CString text = "次のファイルはコピーできませんでした。元の場所の記録はそのまま残しています。";
        // The message names 20 entries at most to keep the box on the screen. With 23 failures it
        // shows 20 names and then a line for the other 3.
        for (INT_PTR i = 0; i < failed.GetSize() && i < 20; i++) text += "\n" + failed[i];
        if (failed.GetSize() > 20) {
            CString more;
            more.Format("\nほか%d件", (int)(failed.GetSize() - 20));
            text += more;
        }
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
}

// ---- Output to a folder ---------------------------------------------------------------------

void CQvDBMainDoc::OutputPictures(int nMode)
{
    CConstruction* con = GetConstruction();
    if (!con || !g_toolDialogs.PicOut) return;
    CArray<long, long&> ids;
    // Mode 1 puts out the photos of the last search, other modes the selected ones. An empty list
    // ends the command before any state has been changed.
    if (nMode == 1) {
        if (!g_toolDialogs.Search || !g_toolDialogs.SearchResult || !m_pQuery) return;
        g_toolDialogs.SearchResult(this, ids);
    } else {
        docview::SelectedIds(this, ids);
    }
    if (ids.GetSize() == 0) return;
    CQvDBMainApp* app = QvApp();
    int wasStarted = app ? app->m_bStarted : 0;
    // Idle work is held back while the output runs. The value found on entry is put back at the
    // end, so a call made while it was already 0 doesn't switch it on.
    if (app) app->m_bStarted = 0;
    // The flag and the box number stand only while PicOut runs. Both are withdrawn right after it,
    // so no return may be added between here and there.
    AddOwnFlag(0x40000);
    CString box;
    box.Format("%d", docview::CabNo(this));
    SetOwnMess(box);
    g_toolDialogs.PicOut(AfxGetMainWnd(), con, ids, nMode);
    RemoveOwnFlag(0x40000);
    SetOwnMess("");
    if (app) app->m_bStarted = wasStarted;
}

void CQvDBMainDoc::OnOutputSelected()
{
    OutputPictures(0);
}

void CQvDBMainDoc::OnOutputSearched()
{
    OutputPictures(1);
}

void CQvDBMainDoc::OnUpdateOutputSearched(CCmdUI* pCmdUI)
{
    // The search window exists and its last search found photos.
    bool enable = g_toolDialogs.PicOut != NULL && g_toolDialogs.Search != NULL && m_pQuery != NULL &&
                  g_toolDialogs.SearchResult != NULL;
    if (enable) {
        // The result is fetched only to learn whether it holds photos; OutputPictures fetches it
        // again when the command runs.
        CArray<long, long&> ids;
        enable = g_toolDialogs.SearchResult(this, ids) > 0;
    }
    pCmdUI->Enable(enable);
}

// ---- Several boxes at once ------------------------------------------------------------------

void CQvDBMainDoc::OnMultiCabAdd()
{
    CConstruction* con = GetConstruction();
    CCabinet* under = FindCab(m_nCurCab);
    if (!con || !under || !g_toolDialogs.MultiCabAdd) return;
    CStringArray names;
    if (g_toolDialogs.MultiCabAdd(AfxGetMainWnd(), names) != IDOK) return;
    // Access is taken only after the dialog has closed, so other users aren't kept from creating
    // boxes while the names are being typed. A refusal discards the input and changes nothing.
    if (!TakeAccess(con, ACCESS_CABCREATE)) {
        CString text;
        text.Format("%sが写真箱作成中のため%sができません。時間を置いてから再度実行してください。", "他のユーザ", "写真箱の追加");
        AfxMessageBox(text, MB_OK);
        return;
    }
    // The dialog gives the tree of boxes as one text.
    ApplyCabTreeText(this, under, names.GetSize() ? names[0] : CString());
    // Gives back what TakeAccess obtained. Anything added between the two must not return early,
    // or box creation would stay barred for other users.
    con->ClrAccess(ACCESS_CABCREATE);
    UpdateAllViews(NULL, PD_HINT_RELOAD);
}

void CQvDBMainDoc::OnUpdateMultiCabAdd(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.MultiCabAdd != NULL && Open(this) && Idle(this) && Box(this) && Sorted(this) &&
                   !CDBSystem::IsLock(20));
}
