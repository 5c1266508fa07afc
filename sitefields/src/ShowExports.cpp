// The construction list and the construction information editor for other
// programs of the suite, on a connection of their own.
#include "DlgOpenCon.h"

#include "DBSystem.h"
#include "Construction.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "XRegKey.h"

#include <string.h>

namespace {

const UINT kMsgOpenConstruction = 6024;

// The photo database must have been set up on this workstation.
bool DatabaseReady()
{
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/ＤＢ/") == ERROR_SUCCESS) return true;
    AfxMessageBox("データベースが初期化されていません。最初にNorvixデータベースを起動してデータベースを初期化してください。",
                  MB_OK);
    return false;
}

// The photo management program's main window among this user's programs:
// visible, unowned, titled, not the desktop or a folder window, its title
// holding "- vazuved"; the last one found.
BOOL CALLBACK FindPhotoWindow(HWND hWnd, LPARAM lParam)
{
    if (!::IsWindowVisible(hWnd) || ::GetWindow(hWnd, GW_OWNER)) return TRUE;
    char title[512] = {0};
    if (::GetWindowText(hWnd, title, sizeof title) <= 0 || !title[0]) return TRUE;
    char cls[256] = {0};
    ::GetClassName(hWnd, cls, sizeof cls);
    if (strcmp(cls, "Progman") == 0 || strcmp(cls, "CabinetWClass") == 0) return TRUE;
    if (strstr(title, "- vazuved")) *reinterpret_cast<HWND*>(lParam) = hWnd;
    return TRUE;
}

}  // namespace

long SelectCon(CWnd* pParent, long nCon, int nFlag)
{
    if (!DatabaseReady()) return 0;
    CDBSystem sys(NULL, NULL, nFlag == 0 ? 1 : 0);
    if (sys.m_nStatus <= 0) return 0;
    sys.Init();
    long chosen = nCon;
    int result;
    {
        CDlgOpenCon dlg(&sys, 0, pParent);
        result = dlg.ShowSelCon(chosen);
    }
    sys.Exit();
    // The photo management program is told the construction the list left,
    // chosen or not, so that both programs show the same one.
    HWND photo = NULL;
    ::EnumWindows(FindPhotoWindow, reinterpret_cast<LPARAM>(&photo));
    if (photo) ::SendMessage(photo, kMsgOpenConstruction, 0, (LPARAM)chosen);
    return result == 1 ? chosen : 0;
}

int InformationCon(CWnd*, int nCon)
{
    if (!DatabaseReady()) return 0;
    CDBSystem sys(NULL, NULL, 1);
    if (sys.m_nStatus <= 0) {
        if (sys.m_nStatus == -2)
            AfxMessageBox("データベーステーブルが作成されていません。", MB_OK);
        else if (sys.m_nStatus != -5)
            AfxMessageBox("データベースが存在しないか、または壊れています。", MB_OK);
        return 0;
    }
    sys.Init();
    int shown = 0;
    for (int i = 0; i < sys.GetItemCount() && !shown; ++i) {
        CEnterprise* ent = sys.Item(i);
        if (!ent) continue;
        ent->Init(0);
        bool found = ent->FindByID(nCon) != NULL;
        ent->Exit();
        if (!found) continue;
        ent->Init(0);
        if (CConstruction* con = ent->FindByID(nCon)) {
            con->Init(1, 1);
            CDlgTreeConInfo dlg(&sys, 1, NULL);
            dlg.ShowInfo(ent, con);
            con->Exit();
            shown = nCon;
        }
        ent->Exit();
    }
    sys.Exit();
    return shown;
}
