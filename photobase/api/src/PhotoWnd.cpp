// The link to the photo management window: whether the photo programs run,
// photo properties shown by the photo management program, and its refresh
// notice.
#include "ApiFuncs.h"

#include <afxwin.h>

#include <atomic>
#include <thread>

#include "../../records/src/RecUtil.h"
#include "ApiInternal.h"
#include "LanchChk.h"

namespace {

const UINT kMsgPicProp = 1032;

bool AnyTitleHolds(const char* text, bool exact)
{
    CStringArray& titles = api::App()->m_aryWndTitle;
    for (int i = 0; i < titles.GetSize(); ++i)
        if (exact ? titles[i] == text : titles[i].Find(text) >= 0) return true;
    return false;
}

}  // namespace

int IsLoadApp()
{
    api::EnumTopWindows(true);
    {
        CLanchChk check;
        check.SetAppName("PhotoDesk");
        if (check.IsAppAlreadyRunning(TRUE)) {
            if (!check.IsLocal()) {
                // Which account and display hold it, so the user knows where to look.
                CString text = "他のアカウントでNorvixが稼動中です。";
                if (!check.HolderAccount().IsEmpty())
                    text += "\n（" + check.HolderAccount() + "、" +
                            (check.HolderDisplay().IsEmpty() ? CString("画面なし") : "画面 " + check.HolderDisplay()) + "）";
                AfxMessageBox(text, MB_OK);
            }
            return 1;
        }
        check.LetAnotherInstanceRun();
    }
    return AnyTitleHolds("- アルバム作成ツール", false) ? 1 : 0;
}

int IsExistDB()
{
    api::EnumTopWindows(true);
    return AnyTitleHolds("- vazuved", false) || AnyTitleHolds("Norvix", true) ? 1 : 0;
}

int PicProp(long picture)
{
    api::EnumTopWindows(true);
    HWND photo = api::App()->m_hPhotoWnd;
    if (!photo) return 0;
    CWnd* main = AfxGetMainWnd();
    HWND caller = main ? main->GetSafeHwnd() : NULL;
    // The question waits on a thread of its own while this thread keeps
    // its windows painted.
    std::atomic<bool> done(false);
    LRESULT answer = 0;
    std::thread worker([&] {
        answer = SendMessage(photo, kMsgPicProp, (WPARAM)picture, (LPARAM)caller);
        done = true;
    });
    if (caller) EnableWindow(caller, FALSE);
    SetForegroundWindow(photo);
    while (!done) {
        MSG msg;
        while (PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (!done) Sleep(10);
    }
    worker.join();
    // The caller is usable again whatever became of the photo window.
    if (caller && IsWindow(caller)) EnableWindow(caller, TRUE);
    if (answer == 2) {
        AfxMessageBox("データベース側のダイアログを閉じてから操作してください。", MB_OK);
        answer = 0;
    }
    return (int)answer;
}

int PicProp(const char* guid)
{
    CDatabase* db = api::App()->m_pApiDb;
    if (!db || !guid) return 0;
    long number = (long)rec::QueryNumber(db, "SELECT PIC_RECNO FROM PICTURE WHERE [写真GUID] = ?", {guid}, 0);
    return number > 0 ? PicProp(number) : 0;
}

void NotifyPhotoWnd(int wParam, int lParam)
{
    api::EnumTopWindows(true);
    HWND photo = api::App()->m_hPhotoWnd;
    if (!photo) return;
    Sleep(500);
    SendMessage(photo, WM_PHOTO_NOTIFY, (WPARAM)wParam, (LPARAM)lParam);
}
