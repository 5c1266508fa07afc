// The conditions of the commands' enabling rules, the refusals for other
// users, the own user row's activity bits and the photo view as the commands
// see it.
#include "DocCommands.h"

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "ExtView.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <dbms/odbc.h>

// Supplies the conditions that the command handlers and their update handlers combine, along with
// the shared refusal message, the updates of the own user row and the probe for the backup
// library. The conditions read live state, such as the document's lock count, its current box and
// the user table, so an answer holds only for the moment it is asked. The dialog table starts
// zeroed, and the data commands test an entry for null before they call it.
PhotoToolDialogs g_toolDialogs = {};

namespace doccmd {

bool Free()
{
    return !g_pDBSystem || !g_pDBSystem->IsDBLock();
}

bool Rights(int kind)
{
    return !CDBSystem::IsLock(kind);
}

bool InsUpdDel(int kind)
{
    return Rights(kind);
}

bool Open(CQvDBMainDoc* doc)
{
    return doc && doc->GetConstruction() != NULL;
}

bool Idle(CQvDBMainDoc* doc)
{
    return doc && doc->m_nLockUpdate <= 0;
}

bool IsTrashCab(CQvDBMainDoc* doc, int cab)
{
    // The cab > 0 test keeps a box number of 0 from matching a TrashBoxID of 0.
    CConstruction* con = doc ? doc->GetConstruction() : NULL;
    return con && cab > 0 && con->TrashBoxID() == cab;
}

bool Box(CQvDBMainDoc* doc)
{
    return doc && doc->m_nCurCab > 0 && !IsTrashCab(doc, doc->m_nCurCab);
}

bool Sorted(CQvDBMainDoc* doc)
{
    return doc && !doc->IsNoFillingCab(doc->m_nCurCab);
}

bool UnsortedOk(CQvDBMainDoc* doc)
{
    if (Sorted(doc)) return true;
    // The unsorted tree is greyed (button-face background) while another
    // user's boxes are shown or it is locked.
    CExtView* ext = doc->GetExtView();
    if (!ext || !ext->GetSafeHwnd()) return true;
    return ext->IsEditable() != FALSE;
}

bool ViewOk(CQvDBMainDoc* doc)
{
    return docview::Mode(doc) != 5;
}

bool OtherUsers(CConstruction* con)
{
    if (!con) return false;
    CString cond;
    cond.Format("CON_RECNO = %d", (int)con->ID());
    // The own row is taken to be one of those counted, so 1 gives false and 2 gives true.
    return CDBSystem::GetCountUserTbl(cond) >= 2;
}

int ViewMessage(CQvDBMainDoc* doc, const char* text, UINT type)
{
    CWnd* owner = docview::Wnd(doc);
    if (!owner) owner = AfxGetMainWnd();
    return ::MessageBox(owner ? owner->GetSafeHwnd() : NULL, text, AfxGetAppName(), type);
}

void ShowOtherUser(CQvDBMainDoc* doc, const char* format)
{
    CString text;
    text.Format(format, "他のユーザ");
    ViewMessage(doc, text, MB_OK);
}

void AddOwnFlag(int bits)
{
    // The whole word is read and written back, which keeps the other bits: adding 0x2 to 0x40
    // stores 0x42.
    int value = 0;
    CDBSystem::GetUserTbl("USER_FLAG", value, NULL);
    value |= bits;
    CDBSystem::SetUserTbl("USER_FLAG", value, NULL);
}

void RemoveOwnFlag(int bits)
{
    int value = 0;
    CDBSystem::GetUserTbl("USER_FLAG", value, NULL);
    value &= ~bits;
    CDBSystem::SetUserTbl("USER_FLAG", value, NULL);
}

void SetOwnMess(const char* text)
{
    CString value(text ? text : "");
    CDBSystem::SetUserTbl("USER_MESS", value, NULL);
}

void SetOwnCab(int cab)
{
    CDBSystem::SetUserTbl("CAB_RECNO", cab, NULL);
}

bool HaveBackupLibrary()
{
    // -1 means not probed yet. The answer is kept for the life of the process, so a library that
    // appears later is not noticed until a restart.
    static int known = -1;
    if (known < 0) {
        HMODULE h = ::LoadLibrary("SafeKeep.DLL");
        known = h != NULL;
        if (h) ::FreeLibrary(h);
    }
    return known != 0;
}

}  // namespace doccmd
