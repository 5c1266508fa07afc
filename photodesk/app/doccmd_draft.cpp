// Reference drawing commands: linking drawings to photos, registering
// unsorted photos as drawings, previews, in-place adjustment and trimming of
// a photo's first drawing, and writing the drawings of photos to a folder.
#include "DocCommands.h"

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Draft.h>
#include <Picture.h>
#include <PlanSheet.h>
#include <StrExt.h>
#include <MessageDlg.h>
#include <imgdib.h>
#include <imgfile.h>

using namespace doccmd;

namespace {

// Used for both limits in OnLinkDraft: more than one drawing chosen, and a photo that already has
// one.
const char kRepairOne[] = "営繕工事では２枚以上の参考図は登録できません。";

// The name of a path without folder and extension.
CString BareName(const CString& path)
{
    // ReverseFind gives -1 when a separator is missing, so the larger value is the last separator
    // of either kind. With neither present, Mid starts at 0 and keeps the whole name.
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    // Only the last extension goes: "plan.01.jpg" becomes "plan.01". A name whose only dot comes
    // first, such as ".jpg", is kept whole.
    return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

// ---- Linking drawings to photos -----------------------------------------------------------

void CQvDBMainDoc::OnLinkDraft()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CArray<long, long&> ids;
    CArray<int, int> indexes;
    // The two arrays run in parallel: indexes[i] is the position in the view of the photo ids[i],
    // which the drawing mark needs later.
    docview::SelectedItems(this, ids, indexes);
    bool sorted = !IsNoFillingCab(m_nCurCab);
    bool canLink = sorted && ids.GetSize() > 0;
    CArray<DRAINFO, DRAINFO&> chosen;
    if (CDraftSheet::SelDraft(AfxGetMainWnd(), con, 0, &chosen, g_pDBSystem ? g_pDBSystem->IsDBLock() : 0,
                              canLink ? 1 : 0) != 1)
        return;
    if (!canLink) return;  // the sheet served to manage drawings only
    int n = (int)chosen.GetSize();
    // For this kind of construction a photo may have one drawing at most. The number chosen is
    // checked here, and the drawings a photo already has are checked in the loop.
    bool repair = con->GetEnterKbn() == 7;
    if (repair && n > 1) {
        AfxMessageBox(kRepairOne, MB_OK);
        return;
    }
    if (n == 0) return;
    CString text;
    text.Format("指定された %d 枚の参考図を %d 枚の写真にリンクします。よろしいですか？", n, (int)ids.GetSize());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CBCabinet* box = docview::Cab(this);
    bool toldRepair = false;
    for (int i = 0; i < ids.GetSize(); i++) {
        CPicture* pic = box ? box->FindByIDPic(ids[i]) : NULL;
        if (!pic) return;  // no notice
        pic->Init(1);
        pic->GetItemDlk();
        if (repair && pic->CountDlk() > 0) {
            pic->Exit();
            // The message appears once per command, however many photos are passed over; the
            // remaining photos are still handled.
            if (!toldRepair) AfxMessageBox(kRepairOne, MB_OK);
            toldRepair = true;
            continue;
        }
        pic->Exit();
        pic->SetLock();
        if (pic->IsLock(0) == 2) {
            CString holder;
            pic->GetOwnerName(holder);
            CString msg;
            msg.Format("選択の写真は%sが編集中のため、参照以外の編集操作はできません。", (LPCTSTR)holder);
            AfxMessageBox(msg, MB_OK);
            return;  // those linked before stay linked, no notice
        }
        // The drawings are read again after the lock is set, so the links are added to the state
        // of the photo as it is under the lock, not as it was at the check above.
        pic->Init(1);
        pic->GetItemDlk();
        for (int k = 0; k < n; k++) pic->CreateDlk(chosen[k].strGuid, chosen[k].strTitle, NULL);
        // Each photo shows its mark as soon as it is linked, so that a stop
        // at a held photo leaves the marks of those before it right.
        docview::ShowDrawingMark(this, indexes[i], pic->IsExistDra(0));
        pic->Exit();
        pic->ClearLock();
    }
    NotifyCabChanged(0);
}

void CQvDBMainDoc::OnUpdateLinkDraft(CCmdUI* pCmdUI)
{
    // Two commands share this handler. Managing drawings needs no selection, since OnLinkDraft
    // opens the sheet without one and then links nothing.
    if (pCmdUI->m_nID == ID_DRAFT_MANAGER) {
        pCmdUI->Enable(Open(this) && Idle(this));
        return;
    }
    bool enable = !CDBSystem::IsLock(30) && Rights(1);
    CArray<long, long&> ids;
    if (enable) enable = docview::SelectedIds(this, ids) > 0;
    CBCabinet* box = docview::Cab(this);
    // The loop ends at the first photo whose lock state is above 1, so one such photo turns the
    // command off for the whole selection.
    for (int i = 0; enable && box && i < ids.GetSize(); i++) {
        CPicture* pic = box->FindByIDPic(ids[i]);
        if (pic && pic->IsLock(1) > 1) enable = false;
    }
    pCmdUI->Enable(enable);
}

// ---- Registering unsorted photos as drawings -----------------------------------------------

void CQvDBMainDoc::OnRegisterDraft()
{
    CConstruction* con = GetConstruction();
    CBCabinet* box = docview::Cab(this);
    CArray<long, long&> ids;
    if (!con || !box || docview::SelectedIds(this, ids) == 0) return;
    // Every file must be there before anything is registered.
    CString firstName;
    // Both loops run from the last id to the first, so the name kept here belongs to the photo
    // registered first. With three ids that is ids[2].
    for (int i = (int)ids.GetSize() - 1; i >= 0; i--) {
        CPicture* pic = box->FindByIDPic(ids[i]);
        if (!pic) continue;
        pic->Init(0);
        CString file = pic->GetPicFileName(1);
        CString jpn = pic->GetPicJpnName();
        pic->Exit();
        if (jpn.IsEmpty()) jpn = file;
        if (firstName.IsEmpty()) firstName = BareName(jpn);
        CFile probe;
        // Opened only to see that the file can be read; the probe closes itself at the end of each
        // pass. Sharing is left open so that the test does not shut out other readers.
        if (!probe.Open(file, CFile::modeRead | CFile::shareDenyNone)) {
            AfxMessageBox("指定された写真(" + file + ")が見つかりません。", MB_OK | MB_ICONSTOP);
            return;
        }
    }
    CString title = firstName;
    if (ids.GetSize() == 1) {
        // A title is asked for only when one photo is selected, and cancelling registers nothing.
        // With several photos each drawing takes its own file name.
        if (!g_toolDialogs.DraTitle || g_toolDialogs.DraTitle(AfxGetMainWnd(), title) != IDOK) return;
    }
    bool first = true;
    for (int i = (int)ids.GetSize() - 1; i >= 0; i--) {
        CPicture* pic = box->FindByIDPic(ids[i]);
        if (!pic) break;
        pic->Init(0);
        CString file = pic->GetPicFileName(1);
        CString jpn = pic->GetPicJpnName();
        pic->Exit();
        if (jpn.IsEmpty()) jpn = file;
        CString name = first ? title : BareName(jpn);
        first = false;
        // The drawing record is created before its file is stored, so each later way out without a
        // stored file has to delete the record again.
        CDraft* drawing = con->CreateDra(name);
        if (!drawing) continue;
        int mode = 1;
        // JPEG and TIFF G4 files go in without a question. For others, the first button keeps copy
        // mode 1 and the second, which arrives as IDNO, selects mode 2 for conversion to JPEG.
        if (!CStrExt::IsJpegFile(file) && !FileCheck::IsTiffG4(file)) {
            const char* buttons[] = {"このまま実行", "JPEGに変換", "キャンセル"};
            int answer = MessageDlg("指定された写真は、JPEG形式ではないため\nあとで画像編集をすることができません。\n"
                                    "画像編集をする必要がある場合はJPEG変換を実行してください。",
                                    "参考図の登録", MB_YESNOCANCEL | MB_ICONQUESTION, NULL, buttons);
            // Cancel removes only the record just created. Drawings registered in earlier passes
            // stay, and their photos are already gone from the box.
            if (answer == IDCANCEL) {
                con->DeleteDra(drawing);
                return;
            }
            mode = answer == IDNO ? 2 : 1;
        }
        // The copy mode is shared by the whole program. It is put back right after AddDraft,
        // before the result is tested, so a failure cannot leave the changed mode behind.
        int saved = CDBSystem::GetCopyMode();
        CDBSystem::SetCopyMode(mode);
        drawing->Init();
        int added = drawing->AddDraft(file);
        CDBSystem::SetCopyMode(saved);
        // A photo whose file could not be stored stays in its box, and the loop goes on with the
        // next one.
        if (added <= 0) {
            drawing->Exit();
            con->DeleteDra(drawing);
            continue;
        }
        CString japanese = jpn;
        drawing->SetField("参考図ファイル日本語名", japanese);
        drawing->Exit();
        // The photo is deleted only after the drawing has its file. pic must not be used after
        // this line; the next pass looks up its own photo by id.
        box->DeletePic(pic);
        box->SetSortAfterMove();
        docview::RefreshCabinet(this);
    }
}

void CQvDBMainDoc::OnUpdateRegisterDraft(CCmdUI* pCmdUI)
{
    // The rights test can only turn the command off; it does not enable what UpdatePhotoCommand
    // refused.
    if (UpdatePhotoCommand(pCmdUI, 0, 1) && !Rights(0)) pCmdUI->Enable(FALSE);
}

// ---- Previews ---------------------------------------------------------------------------

int CQvDBMainDoc::HasDraft(int n)
{
    CArray<long, long&> ids;
    if (docview::SelectedIds(this, ids) != 1) return 0;
    CBCabinet* box = docview::Cab(this);
    CPicture* pic = box ? box->FindByIDPic(ids[0]) : NULL;
    if (!pic) return 0;
    pic->Init(0);
    pic->GetItemDlk();
    // n counts from 1: a photo with two drawings answers 1 for n = 2 and 0 for n = 3.
    int has = pic->CountDlk() >= n ? 1 : 0;
    pic->Exit();
    return has;
}

void CQvDBMainDoc::PreviewDraft(int n)
{
    CArray<long, long&> ids;
    if (docview::SelectedIds(this, ids) != 1) return;
    CBCabinet* box = docview::Cab(this);
    CPicture* pic = box ? box->FindByIDPic(ids[0]) : NULL;
    if (!pic) return;
    pic->Init(0);
    pic->GetItemDlk();
    // n = 0 stands for the photo itself and 1 upwards for its drawings, while GetDraft counts from
    // 0; n = 2 therefore fetches GetDraft(1).
    CDraft* drawing = n > 0 ? pic->GetDraft(n - 1) : NULL;
    pic->Exit();
    if (n == 0)
        docview::Preview(this, pic, NULL);
    else if (drawing)
        docview::Preview(this, NULL, drawing);
    // The drawing object is owned here and is released after the preview call. For the photo
    // itself it is NULL, which delete accepts.
    delete drawing;
}

void CQvDBMainDoc::OnPreviewPhoto()
{
    PreviewDraft(0);
}

void CQvDBMainDoc::OnUpdatePreviewPhoto(CCmdUI* pCmdUI)
{
    if (!docview::CanPreview(this)) {
        pCmdUI->Enable(FALSE);
        return;
    }
    UpdatePhotoCommand(pCmdUI, 1, 0);
}

void CQvDBMainDoc::OnPreviewDraft(UINT nID)
{
    // The preview command ids must be consecutive: ID_PREVIEW_DRAFT1 + 2 gives drawing 3. The
    // update handler uses the same sum.
    PreviewDraft((int)(nID - ID_PREVIEW_DRAFT1) + 1);
}

void CQvDBMainDoc::OnUpdatePreviewDraft(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(docview::CanPreview(this) && HasDraft((int)(pCmdUI->m_nID - ID_PREVIEW_DRAFT1) + 1));
}

// ---- Drawing 1 adjusted or trimmed in place -------------------------------------------------

namespace {

// Works on the first selected photo only. The trim flag selects the dialog and the wording of the
// question; storing the result is the same for both.
void AdjustDraft(CQvDBMainDoc* doc, bool trim)
{
    CArray<long, long&> ids;
    CBCabinet* box = docview::Cab(doc);
    if (docview::SelectedIds(doc, ids) == 0 || !box) return;
    CPicture* pic = box->FindByIDPic(ids[0]);
    if (!pic) return;
    pic->Init(0);
    CString name;
    // Drawing 1 is found through the name in this photo field; an empty field means there is
    // nothing to adjust.
    pic->GetField("参考図１", name);
    CDraft* drawing = name.IsEmpty() ? NULL : pic->ItemDra(name);
    pic->Exit();
    if (!drawing) return;
    drawing->Init();
    CString file = drawing->GetDraFileName();
    drawing->Exit();
    CWnd* frame = AfxGetMainWnd();
    // The dialog returns a new bitmap, or NULL when there is nothing to store. The bitmap belongs
    // to this function and is freed whether or not the user agrees to overwrite.
    void* bits = trim ? doc->RunTrimDialog(frame, file) : doc->RunEffectDialog(frame, file);
    if (bits) {
        if (AfxMessageBox(trim ? "トリミング結果を上書きしてよろしいですか？" : "調整結果を上書きしてよろしいですか？",
                          MB_YESNO | MB_ICONQUESTION) == IDYES) {
            CWaitCursor wait;
            // The new picture is stored first; the old file goes only once
            // the new one is in place, so a failed store loses nothing.
            CString old = file;
            CString keep = old + ".old";
            // The old file is set aside under a longer name, so "plan.jpg" becomes "plan.jpg.old".
            // moved records whether that worked, and only then is the copy deleted or moved back.
            bool moved = ::MoveFile(old, keep) != 0;
            drawing->Init();
            int stored = drawing->AddDraft((BITMAPINFO*)bits);
            drawing->Exit();
            if (stored > 0) {
                if (moved) ::DeleteFile(keep);
            } else {
                if (moved) ::MoveFile(keep, old);
                AfxMessageBox("参考図の保存に失敗しました。元の参考図はそのまま残っています。", MB_OK | MB_ICONSTOP);
            }
        }
        DibFree(bits);
    }
    delete drawing;
}

}  // namespace

void CQvDBMainDoc::OnDraftEffect()
{
    AdjustDraft(this, false);
}

void CQvDBMainDoc::OnDraftTrim()
{
    AdjustDraft(this, true);
}

void CQvDBMainDoc::OnUpdateDraftEffect(CCmdUI* pCmdUI)
{
    // HasDraft demands exactly one selected photo with at least one drawing, which fits
    // AdjustDraft taking the first id.
    pCmdUI->Enable(HasDraft(1));
}

// "選択された参考図の出力(&R)..."
void CQvDBMainDoc::OnOutputDrafts()
{
    OutputPictures(2);
}
