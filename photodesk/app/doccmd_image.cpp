// Commands on the image of the selected photos: effect adjustment and
// trimming, rotations and mirroring, JPEG and size conversion, joining,
// comparing, editing in the image editor and adding from the clipboard.
#include "DocCommands.h"
#include "DocPrograms.h"

#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"

#include <Cabinet.h>
#include <ChangeNotice.h>
#include <ConnectTool.h>
#include <Construction.h>
#include <DBSystem.h>
#include <EffectDlg.h>
#include <Picture.h>
#include <TrimDlg.h>
#include <Dib.h>
#include <imgdib.h>
#include <imgfile.h>
#include <win/pathmap.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

using namespace doccmd;

namespace {

// Both texts fill the %s of the confirmation questions. The same flag that picks the wording also
// picks where the new photo is put, so the two must change together.
const char kEnd[] = "写真箱の最後";
const char kNext[] = "オリジナル写真の隣り";

// A private folder of this user's temporary folder for the work copies of
// one command, removed with all it holds when the command ends.
class WorkFolder {
public:
    // Makes the folder or leaves m_linux empty. Callers must ask Ok() before File(), since an
    // empty path here means that no folder exists.
    WorkFolder()
    {
        char tmp[MAX_PATH] = "";
        ::GetTempPath(MAX_PATH, tmp);
        std::string linux;
        // The Windows-style temporary path must become a Linux one for mkdtemp; when it can't be
        // resolved, /tmp serves instead.
        if (!win::ResolvePath(tmp, linux)) linux = "/tmp";
        std::string pattern = linux + "/pdwork-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        // mkdtemp overwrites the six X in the buffer it is given, so it needs a writable copy
        // ended by a zero, not the string itself.
        buf.push_back('\0');
        if (mkdtemp(buf.data())) m_linux = buf.data();
    }
    ~WorkFolder()
    {
        // Nothing was made, so nothing is removed. The error_code form of remove_all below reports
        // a failure without throwing, which a destructor must not do.
        if (m_linux.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_linux, ec);
    }
    bool Ok() const { return !m_linux.empty(); }
    // A Windows-style path of a file in the folder.
    CString File(const CString& name) const
    {
        CString dir(win::ToWindowsPath(m_linux).c_str());
        return dir + "\\" + name;
    }

private:
    std::string m_linux;
};

CString FileTitleOf(const CString& path)
{
    // Either separator may end the folder part. ReverseFind gives -1 for a missing one, so a bare
    // name yields Mid(0), the whole text; "C:\a\b.jpg" has its last separator at 4 and yields
    // "b.jpg".
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return path.Mid(slash + 1);
}

// "name.ext" -> "name_tmp.ext"
CString WorkName(const CString& file)
{
    CString title = FileTitleOf(file);
    // Only the last dot counts: "a.01.jpg" becomes "a.01_tmp.jpg". The extension is kept because
    // RunImageEditor later looks for the result under a name derived from this one.
    int dot = title.ReverseFind('.');
    if (dot < 0) return title + "_tmp";
    return title.Left(dot) + "_tmp" + title.Mid(dot);
}

CString ReplaceExt(const CString& path, const char* ext)
{
    // A dot counts only behind the last separator. In "C:\a.b\pic" the dot is at 4 and the
    // separator at 6, so ".jpg" is appended and the folder name stays whole; "C:\a\pic.png"
    // becomes "C:\a\pic.jpg".
    int dot = path.ReverseFind('.');
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return (dot > slash ? path.Left(dot) : path) + ext;
}

// New photos made from a photo are neither delivered nor in an album.
void ClearDeliveryFields(CPicture* pic)
{
    CString none;
    pic->SetField("写真整理フラグ", none);
    pic->SetField("代表写真", none);
}

bool NarrowedByClass(CConstruction* con)
{
    // Bit 0x01 of the tree display mode decides whether a new photo goes to the end of the box or
    // next to its original. Without a construction the answer is false, which means next to the
    // original.
    return con && (con->GetTreeDspMode() & 0x01);
}

// The change notice to other users after photos of the current box changed.
void NotifyBox(CQvDBMainDoc* doc)
{
    doc->NotifyCabChanged(doc->m_nCurCab);
}

}  // namespace

// ---- The common enabling rule --------------------------------------------------------

int CQvDBMainDoc::UpdatePhotoCommand(CCmdUI* pCmdUI, int n, int nCompare)
{
    // Enables the command by the number of selected photos: nCompare 0 asks for exactly n, 1 for
    // more than n, other values for fewer. For example (2, 0) wants a pair and (0, 1) at least one
    // photo. The result is 1 only when the command was left enabled, so a caller can add its own
    // rights test after it.
    if (!Free() || docview::Mode(this) == 5) {
        pCmdUI->Enable(FALSE);
        return 0;
    }
    CArray<long, long&> ids;
    docview::SelectedIds(this, ids);
    CBCabinet* box = docview::Cab(this);
    int count = (int)ids.GetSize();
    if (GetConstruction()) {
        // Setting the count to zero is how a refusal is expressed here: it fails both the "exactly
        // 1 or 2" and the "more than 0" tests used by the handlers below.
        if (IsNoFillingCab(m_nCurCab) && !UnsortedOk(this)) count = 0;
        for (int i = 0; count && i < ids.GetSize(); i++) {
            CPicture* pic = box ? box->FindByIDPic(ids[i]) : NULL;
            // One photo with a lock value above 1 bars the command for the whole selection, and
            // the zero count also ends the loop.
            if (pic && pic->IsLock(1) > 1) count = 0;
        }
    }
    bool enable = nCompare == 0 ? count == n : nCompare == 1 ? count > n : count < n;
    UINT id = pCmdUI->m_nID;
    // G3 and G4 TIFF files bar commands on a single photo, except registering it as a draft, and
    // bar joining a pair. Larger selections aren't looked at file by file.
    if (enable && box && ((count == 1 && id != ID_REGISTER_DRAFT) || (count == 2 && id == ID_JOIN))) {
        for (int i = 0; enable && i < count; i++) {
            CPicture* pic = box->FindByIDPic(ids[i]);
            if (!pic) continue;
            CString file = pic->GetPicFileName(0);
            if (FileCheck::IsTiffG3(file) || FileCheck::IsTiffG4(file)) enable = false;
        }
    }
    // The construction of the shown box goes before the open one, because the box on view may
    // belong to another construction.
    CConstruction* viewCon = box && box->m_pCabinet ? box->m_pCabinet->ItemCon() : GetConstruction();
    // With bit 0x10 of the display mode set, each selected photo must be movable; the first that
    // isn't ends the loop and disables the command.
    if (enable && box && viewCon && (viewCon->GetTreeDspMode() & 0x10))
        for (int i = 0; enable && i < count; i++) enable = box->CanMovePic(ids[i]) != 0;
    pCmdUI->Enable(enable);
    return enable ? 1 : 0;
}

void CQvDBMainDoc::OnUpdatePhotoEdit1(CCmdUI* pCmdUI)
{
    // Rights are tested for sorted boxes only, because UpdatePhotoCommand has already applied
    // UnsortedOk to the unsorted ones.
    if (UpdatePhotoCommand(pCmdUI, 1, 0) && GetConstruction() && Sorted(this) && !Rights(0)) pCmdUI->Enable(FALSE);
}

void CQvDBMainDoc::OnUpdateTransform(CCmdUI* pCmdUI)
{
    // The tool dialogs are reached through pointers that may be NULL. The command is then
    // disabled, and the handler that runs it tests the pointer again.
    if (!g_toolDialogs.PicRotate) {
        pCmdUI->Enable(FALSE);
        return;
    }
    if (UpdatePhotoCommand(pCmdUI, 0, 1) && GetConstruction() && Sorted(this) && !Rights(1)) pCmdUI->Enable(FALSE);
}

void CQvDBMainDoc::OnUpdateConvert(CCmdUI* pCmdUI)
{
    // One handler serves both conversions, so the command number decides which dialog has to be
    // present.
    bool have = pCmdUI->m_nID == ID_JPEG_CONV ? g_toolDialogs.JpegConv != NULL : g_toolDialogs.PicResize != NULL;
    if (!have) {
        pCmdUI->Enable(FALSE);
        return;
    }
    if (UpdatePhotoCommand(pCmdUI, 0, 1) && GetConstruction() && Sorted(this) && !Rights(0)) pCmdUI->Enable(FALSE);
}

void CQvDBMainDoc::OnUpdateJoin(CCmdUI* pCmdUI)
{
    if (UpdatePhotoCommand(pCmdUI, 2, 0) && GetConstruction() && Sorted(this) && !Rights(0)) pCmdUI->Enable(FALSE);
}

void CQvDBMainDoc::OnUpdateCompare(CCmdUI* pCmdUI)
{
    if (!g_toolDialogs.PicCompare) {
        pCmdUI->Enable(FALSE);
        return;
    }
    // No rights test follows, unlike in the handlers above: a pair of photos is all that this
    // command asks for.
    UpdatePhotoCommand(pCmdUI, 2, 0);
}

// ---- Effect adjustment and trimming -----------------------------------------------------

void* CQvDBMainDoc::RunEffectDialog(CWnd* pParent, LPCTSTR lpszFile)
{
    if (!CPicture::IsExistFile(lpszFile)) return NULL;
    CEffectDialog dlg(pParent, lpszFile);
    if (dlg.DoModal() != IDOK) return NULL;
    BITMAPINFO* bits = dlg.GetBitmapInfo();
    if (!bits) return NULL;
    // The picture is copied while the dialog still exists. The block comes from DibAlloc, so the
    // caller releases it with DibFree just like a trimming result; a failed allocation returns
    // NULL, the same as cancelling.
    DWORD size = FileCheck::GetBitFileSize(bits);
    void* copy = DibAlloc(size);
    if (copy) memcpy(copy, bits, size);
    return copy;
}

void* CQvDBMainDoc::RunTrimDialog(CWnd* pParent, LPCTSTR lpszFile)
{
    if (!CPicture::IsExistFile(lpszFile)) return NULL;
    CBCabinet* box = docview::Cab(this);
    CConstruction* con = box && box->m_pCabinet ? box->m_pCabinet->ItemCon() : GetConstruction();
    // The last argument passes on whether the tree is narrowed by class. EffectOrTrim puts its own
    // question about the output place only after an effect adjustment, not after trimming.
    CTrimDlg dlg(pParent, lpszFile, 0, NarrowedByClass(con) ? 1 : 0);
    if (dlg.DoModal() != IDOK) return NULL;
    // The dialog keeps no claim on its result (ownsResult 0): the caller frees it.
    return dlg.GetBitmapInfo();
}

namespace {

// Effect adjustment and trimming: the result becomes a new photo.
void EffectOrTrim(CQvDBMainDoc* doc, bool trim)
{
    // Takes the first selected photo, runs one of the two dialogs on its file and makes a new
    // photo from the returned bitmap. The original is only read. From the moment the dialog
    // returns, the bitmap belongs to this function.
    CArray<long, long&> ids;
    docview::SelectedIds(doc, ids);
    CBCabinet* box = docview::Cab(doc);
    CPicture* source = box && ids.GetSize() ? box->FindByIDPic(ids[0]) : NULL;
    if (!source) return;
    // Init and Exit enclose the access to a photo's data: 0 is passed where it is only read, 1
    // where fields are set, as for the new photo below.
    source->Init(0);
    CString file = source->GetPicFileName(1);
    source->Exit();
    CWnd* frame = AfxGetMainWnd();
    void* bits = trim ? doc->RunTrimDialog(frame, file) : doc->RunEffectDialog(frame, file);
    if (!bits) return;
    CConstruction* con = doc->GetConstruction();
    bool atEnd = NarrowedByClass(con);
    if (!trim) {
        CString text;
        text.Format("調整結果を%sに出力します。\n（出力される写真はJPEG形式の非提出写真になります）\nよろしいですか？",
                    atEnd ? kEnd : kNext);
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // Declining still has to release the bitmap, since no photo takes it over.
            DibFree(bits);
            return;
        }
    }
    CPicture* made = NULL;
    {
        CWaitCursor wait;
        // The third argument is 0 for the end of the box and 1 for the place next to the source,
        // matching the text of the question above.
        made = box->EffectCopy((BITMAPINFO*)bits, source, atEnd ? 0 : 1, NULL);
        if (made) {
            made->Init(1);
            ClearDeliveryFields(made);
            made->Exit();
        }
    }
    NotifyBox(doc);
    DibFree(bits);
    if (made) {
        // The counts are renewed before the refresh, so that the list is rebuilt when they are
        // already right.
        if (con) con->CountPictureAll();
        docview::RefreshCabinet(doc);
    }
}

}  // namespace

void CQvDBMainDoc::OnEffect()
{
    EffectOrTrim(this, false);
}

void CQvDBMainDoc::OnTrim()
{
    EffectOrTrim(this, true);
}

// ---- Rotations, mirroring and conversions -------------------------------------------------

void CQvDBMainDoc::TransformPictures(int nTurns, int bMirror)
{
    // Common path of the five turning and mirroring commands: nTurns counts quarter turns to the
    // right, and bMirror adds a left-right mirror. The ids gathered here also serve to restore the
    // selection after the list has been rebuilt.
    CArray<long, long&> ids;
    if (!g_toolDialogs.PicRotate || docview::SelectedIds(this, ids) == 0) return;
    if (g_toolDialogs.PicRotate(docview::Wnd(this), docview::Cab(this), ids, nTurns, bMirror) != IDOK) return;
    if (GetConstruction()) GetConstruction()->CountPictureAll();
    // The turned photos are shown afresh and stay selected.
    docview::RefreshCabinet(this);
    docview::ReloadSelectedItems(this);
    docview::SelectIds(this, ids);
    NotifyBox(this);
}

void CQvDBMainDoc::OnRotateRight()
{
    TransformPictures(1, 0);
}

void CQvDBMainDoc::OnRotateLeft()
{
    // Three quarter turns to the right equal one to the left, so the tool needs no negative value.
    TransformPictures(3, 0);
}

void CQvDBMainDoc::OnRotate180()
{
    TransformPictures(2, 0);
}

void CQvDBMainDoc::OnMirrorLR()
{
    TransformPictures(0, 1);
}

// A vertical flip is two quarter turns and a left-right mirror.
void CQvDBMainDoc::OnMirrorTB()
{
    TransformPictures(2, 1);
}

void CQvDBMainDoc::OnJpegConv()
{
    CArray<long, long&> ids;
    if (!g_toolDialogs.JpegConv || docview::SelectedIds(this, ids) == 0) return;
    // Anything but IDOK leaves the counts and the list as they are.
    if (g_toolDialogs.JpegConv(docview::Wnd(this), docview::Cab(this), ids) != IDOK) return;
    if (GetConstruction()) GetConstruction()->CountPictureAll();
    docview::RefreshCabinet(this);
}

void CQvDBMainDoc::OnResize()
{
    CArray<long, long&> ids;
    if (!g_toolDialogs.PicResize || docview::SelectedIds(this, ids) == 0) return;
    if (g_toolDialogs.PicResize(docview::Wnd(this), docview::Cab(this), ids) != IDOK) return;
    if (GetConstruction()) GetConstruction()->CountPictureAll();
    docview::RefreshCabinet(this);
}

// ---- Comparing and joining -----------------------------------------------------------

void CQvDBMainDoc::OnCompare()
{
    CArray<long, long&> ids;
    if (!g_toolDialogs.PicCompare || docview::SelectedIds(this, ids) != 2) return;
    CBCabinet* box = docview::Cab(this);
    // The pair is taken in reverse order of the selection list: ids[1] is the first photo and
    // ids[0] the second. OnJoin passes its pair the same way, so both commands agree on which
    // photo comes first.
    CPicture* first = box ? box->FindByIDPic(ids[1]) : NULL;
    CPicture* second = box ? box->FindByIDPic(ids[0]) : NULL;
    if (!first || !second) return;
    if (!CPicture::IsExistFile(first->GetPicFileName(0)) || !CPicture::IsExistFile(second->GetPicFileName(0))) return;
    g_toolDialogs.PicCompare(AfxGetMainWnd(), first, second);
}

int CQvDBMainDoc::RunJoinTool(CBCabinet* pCab, long lFirst, long lSecond)
{
    CQvDBMainApp* app = QvApp();
    CConnectHost* host = ConnectGetHost();
    if (!app || !pCab) return 0;
    // Join state as seen by the rest of the program: -1 until the tool has been started, 1 while
    // it runs, 0 once it has ended or failed to start.
    app->m_nJoinState = -1;
    CPicture* first = pCab->FindByIDPic(lFirst);
    CPicture* second = pCab->FindByIDPic(lSecond);
    if (!first || !second) return 0;
    first->Init(0);
    app->m_strJoinFile1 = first->GetPicFileName(1);
    CString title;
    first->GetField("写真タイトル", title);
    first->Exit();
    if (!CPicture::IsExistFile(app->m_strJoinFile1)) return 0;
    second->Init(0);
    app->m_strJoinFile2 = second->GetPicFileName(1);
    // The joined photo takes its title from the first photo; the second is asked only when the
    // first has none.
    if (title.IsEmpty()) second->GetField("写真タイトル", title);
    second->Exit();
    app->m_strJoinTitle = title;
    if (!CPicture::IsExistFile(app->m_strJoinFile2)) return 0;
    if (host) {
        // The host object carries the input of the tool, so paths and name must be in place before
        // the thread is resumed.
        host->m_strConnectPath1 = app->m_strJoinFile1;
        host->m_strConnectPath2 = app->m_strJoinFile2;
        host->m_strConnectName = app->m_strJoinTitle;
    }

    // The thread is created suspended, so that the main window can be disabled and the target box
    // noted before the tool does anything.
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CConnectThreadWnd), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread || !host) {
        AfxMessageBox("つなぎ写真処理の起動に失敗しました。", MB_OK | MB_ICONSTOP);
        app->m_nJoinState = 0;
        return 0;
    }
    CWnd* main = AfxGetMainWnd();
    if (main) main->EnableWindow(FALSE);
    // The result belongs to the box the photos came from; the current box stands in only when pCab
    // has no cabinet behind it.
    app->m_nJoinCab = pCab->m_pCabinet ? (int)pCab->m_pCabinet->ID() : m_nCurCab;
    thread->ResumeThread();
    app->m_nJoinState = host->m_nConnectRunning ? 1 : 0;
    // The tool enables the main window again and reports its result to it.
    while (host->m_nConnectRunning) {
        MSG msg;
        // Messages are dispatched here while the tool runs, so the windows keep painting and the
        // tool's report reaches the main window although this call hasn't returned yet.
        if (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            // This inner loop has taken WM_QUIT out of the queue. It is posted again for the outer
            // message loop, which would otherwise never learn that the program should end.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage((int)msg.wParam);
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        } else {
            ::WaitMessage();
        }
    }
    app->m_nJoinState = 0;
    // Covers the case that the tool ended without enabling the window. The handle is tested
    // because the window may have been destroyed during the loop.
    if (main && main->GetSafeHwnd() && !main->IsWindowEnabled()) main->EnableWindow(TRUE);
    // 1 says that the tool was run, not that a joined photo was made.
    return 1;
}

void CQvDBMainDoc::OnJoin()
{
    CArray<long, long&> ids;
    if (docview::SelectedIds(this, ids) != 2) return;
    CQvDBMainApp* app = QvApp();
    // Must be set before the tool starts, because RunJoinTool returns only after the tool has
    // ended.
    if (app) app->m_pJoinFrame = AfxGetMainWnd();
    RunJoinTool(docview::Cab(this), ids[1], ids[0]);
    if (GetConstruction()) GetConstruction()->CountPictureAll();
    docview::RefreshCabinet(this);
}

// ---- The image editor --------------------------------------------------------------------

void CQvDBMainDoc::OnImageEdit()
{
    CArray<long, long&> ids;
    if (docview::SelectedIds(this, ids) == 0) return;
    RunImageEditor(docview::Cab(this), ids[0]);
}

int CQvDBMainDoc::RunImageEditor(CBCabinet* pCab, long lId)
{
    // Copies the photo's file to a work folder, lets the editor change that copy, and stores the
    // outcome in a new photo of the same box. The original photo and its file stay unchanged.
    // Returns 1 only when the edited picture was stored.
    CWaitCursor wait;
    CPicture* source = pCab ? pCab->FindByIDPic(lId) : NULL;
    if (!source) return 0;
    source->Init(0);
    CString file = source->GetPicFileName(1);
    source->Exit();

    // The work copy lives in a private folder of the user's temporary
    // folder, removed with its folder on every path.
    WorkFolder work;
    if (!work.Ok()) return 0;
    CString workFile = work.File(WorkName(file));
    if (!::CopyFile(file, workFile, FALSE)) return 0;

    // The editor's exit code tells where the result lies: 1 means in the work file itself, 2 in a
    // file of the same name with the extension .jpg. Any other code ends the command without a new
    // photo.
    DWORD code = pdprog::RunAndWait("retouch", {workFile, "-D"}, AfxGetMainWnd());
    if (code != 1 && code != 2) return 0;

    CConstruction* con = pCab->m_pCabinet ? pCab->m_pCabinet->ItemCon() : GetConstruction();
    bool atEnd = NarrowedByClass(con);
    CString text;
    text.Format(code == 1 ? "編集結果を%sに出力します。\n（出力される写真は非提出写真になります）\nよろしいですか？"
                          : "編集結果をJPEG形式に変換後、%sに出力します。\n（出力される写真は非提出写真になります）\nよろしいですか？",
                atEnd ? kEnd : kNext);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;

    // The copy mode is shared by the whole program. It is forced to 1 for this one copy and
    // restored before the result is tested, so a failed copy leaves the old mode behind too.
    int savedMode = CDBSystem::GetCopyMode();
    CDBSystem::SetCopyMode(1);
    // NULL as the third argument goes with the end of the box, the source photo with the place
    // next to it. The first case also needs the box to be sorted afterwards.
    CPicture* copy = atEnd ? pCab->Larkspan(pCab->m_pCabinet, source, NULL, 1, 1)
                           : pCab->Larkspan(pCab->m_pCabinet, source, source, 1, 1);
    if (copy && atEnd) pCab->SetSortAfterMove();
    CDBSystem::SetCopyMode(savedMode);
    if (!copy) return 0;

    copy->Init(1);
    CString target = copy->GetPicFileName(1);
    bool stored = false;
    if (code == 1) {
        // The edited picture replaces the copy's own file.
        stored = ::CopyFile(workFile, target, FALSE) && copy->ReloadPicture() > 0;
    } else {
        // Example for code 2: the work file "a_tmp.png" has its result in "a_tmp.jpg". A copy
        // stored as "b.png" gets the new file "b.jpg" and is switched over to it, while a copy
        // named "b.JPG" keeps its name.
        CString jpeg = ReplaceExt(target, ".jpg");
        if (jpeg.CompareNoCase(target) == 0) {
            // The copy is a JPEG already: its file takes the picture. (Names
            // are matched without regard to case, so "changing" to the same
            // name would delete the picture just written.)
            stored = ::CopyFile(ReplaceExt(workFile, ".jpg"), target, FALSE) && copy->ReloadPicture() > 0;
        } else {
            stored = ::CopyFile(ReplaceExt(workFile, ".jpg"), jpeg, FALSE) && copy->ChangePicture(jpeg) > 0;
            // The box keeps file names of its own, so the changed extension has to be entered
            // there as well, and only once the photo really uses the new file.
            if (stored) pCab->SetFnameByIDPic((int)copy->ID(), FileTitleOf(jpeg));
        }
    }
    ClearDeliveryFields(copy);
    copy->Exit();
    if (con) con->CountPictureAll();
    docview::RefreshCabinet(this);
    NotifyBox(this);
    return stored ? 1 : 0;
}

// ---- Adding a photo from a bitmap -------------------------------------------------------

int CQvDBMainDoc::AddPictureFromBits(void* pPackedDib)
{
    // Adds a photo made from a packed bitmap to the current box and returns 1 on success. The
    // block is only read and stays with the caller, which frees it whatever the result.
    CCabinet* box = FindCab(m_nCurCab);
    if (!box || !pPackedDib) return 0;
    CQvDBMainApp* app = QvApp();
    int wasStarted = app ? app->m_bStarted : 0;
    if (app) app->m_bStarted = 0;  // idle work waits meanwhile
    struct Resume {
        CQvDBMainApp* app;
        int value;
        // Runs on each return below, the two refusals included, and puts back the value found on
        // entry rather than a fixed 1.
        ~Resume()
        {
            if (app) app->m_bStarted = value;
        }
    } resume{app, wasStarted};

    // Moving and adding by other users are two separate states of the box, and either one refuses
    // the new photo before anything has been created.
    if (box->IsMovePic()) {
        CString text;
        text.Format("%sが写真のコピー、移動、または削除のいずれかを実行中のため%sができません。時間を置いてから再度実行してください。",
                    "他のユーザ", "写真の追加");
        AfxMessageBox(text, MB_OK);
        return 0;
    }
    if (box->IsRegPic()) {
        CString text;
        text.Format("%sが写真の追加中のため%sができません。時間を置いてから再度実行してください。", "他のユーザ",
                    "写真の追加");
        AfxMessageBox(text, MB_OK);
        return 0;
    }
    CChangeNotice notice(m_nEnt, m_nCon);
    notice.AddChange(2, m_nCurCab, 2);
    CWaitCursor wait;
    // With automatic titles on, the photo starts without a title. In both cases the file name
    // replaces this start value once the picture has been stored.
    CPicture* pic = box->CreatePic(MainOption.m_nAutoTitle ? "" : "新規写真");
    bool made = false;
    if (pic) {
        pic->Init(1);
        int r = pic->CreatePictureFromBits((BITMAPINFO*)pPackedDib, NULL);
        if (r <= 0) {
            // The entry was created before its picture, so a failure has to take it out of the box
            // again. Its access is closed first, since the object is gone after DeletePic.
            pic->Exit();
            box->DeletePic(pic);
        } else {
            // The file name is read only after the picture has been stored. It goes to the box's
            // own list of names and to the title field alike.
            CString name = pic->GetPicFileName(0);
            name = FileTitleOf(name);
            box->SetFnameByIDPic((int)pic->ID(), name);
            pic->SetField("写真タイトル", name);
            // The id is noted while the photo is open, and the view is told only after Exit, when
            // the new fields have been closed.
            long id = pic->ID();
            pic->Exit();
            made = true;
            if (CQvDBMainView* view = GetMainView()) view->AddPictureItem(id, -1);
        }
    }
    box->SetSortAfterMove();
    if (app) app->SendChangeNotice(notice);
    if (GetConstruction()) GetConstruction()->CountPictureAll();
    if (made) NotifyCabChanged(m_nCurCab);
    return made ? 1 : 0;
}

// ---- Adding from the clipboard --------------------------------------------------------

void CQvDBMainDoc::OnPasteClipboard()
{
    CDib dib;
    if (!GetClipboardImage(&dib) || !dib.m_lpBMIH) return;
    CSize size = dib.GetDimensions();
    // Dimensions of zero or below are refused before they enter the size calculation.
    if (size.cx <= 0 || size.cy <= 0) {
        AfxMessageBox("画像サイズが不正です。", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // One packed block: header, colour table, pixels.
    DWORD header = (DWORD)dib.GetSizeHeader();
    // For a 24-bit image of 100 by 100 with a 40-byte header and no colour table, the rows take
    // 300 bytes each, so the total is 40 + 30000 = 30040. The pixels start right after the header
    // part.
    DWORD total = header + dib.GetSizeImage();
    void* packed = DibAlloc(total);
    if (!packed) return;
    memcpy(packed, dib.m_lpBMIH, header);
    memcpy((BYTE*)packed + header, dib.m_lpImage, dib.GetSizeImage());
    AddPictureFromBits(packed);
    DibFree(packed);
}

void CQvDBMainDoc::OnUpdatePasteClipboard(CCmdUI* pCmdUI)
{
    bool enable = ViewOk(this) && Open(this) && IsClipboardImage() && !CDBSystem::IsLock(30) && Rights(0);
    // An unsorted box has to pass UnsortedOk on top of the tests above, which it doesn't replace.
    if (enable && IsNoFillingCab(m_nCurCab)) enable = UnsortedOk(this);
    pCmdUI->Enable(enable);
}
