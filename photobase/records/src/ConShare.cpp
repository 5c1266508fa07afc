// Sharing a construction among clients and among the programs of one
// workstation: the user table, the access bits, the use counter and the
// album and document programs' windows.
#include "Construction.h"

#include <afxwin.h>
#include <windows.h>

#include <string.h>

#include "DBSystem.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

// The mask ClrAccess gets when the first session enters or the last one leaves. Bits outside the
// mask survive the reset.
const int kAccessResetMask = 14335;
const UINT kDocDeskAsk = 6124;

// Top-level windows as the programs of the suite see each other: visible,
// unowned, titled, and not the desktop or a folder window.
bool IsProgramWindow(HWND hWnd, CString& title)
{
    if (!IsWindowVisible(hWnd) || GetWindow(hWnd, GW_OWNER)) return false;
    char text[512] = {0};
    if (GetWindowText(hWnd, text, sizeof text) <= 0 || !text[0]) return false;
    char cls[256] = {0};
    GetClassName(hWnd, cls, sizeof cls);
    if (strcmp(cls, "Progman") == 0 || strcmp(cls, "CabinetWClass") == 0) return false;
    title = text;
    return true;
}

// Called by EnumWindows for each top-level window; TRUE goes on and FALSE ends the search. Results
// go back through the members of the construction passed in lParam, which the caller must reset
// beforehand.
BOOL CALLBACK TestWindow(HWND hWnd, LPARAM lParam)
{
    CConstruction* con = reinterpret_cast<CConstruction*>(lParam);
    CString title;
    if (!IsProgramWindow(hWnd, title)) return TRUE;
    if (title.Find("- アルバム作成ツール") >= 0) {
        con->m_bAlbumOpen = 1;
        if (con->m_bAlbumMsg) {
            AfxMessageBox("アルバム作成ツールを閉じてから操作してください。", MB_ICONEXCLAMATION);
            SetForegroundWindow(hWnd);
        }
        return FALSE;
    }
    // The search goes on after the document program's window, so an album window further on is
    // still found.
    if (title.Find("- 図書管理ツール") >= 0) {
        con->m_bLgcRunning = 1;
        con->m_hLgcWnd = hWnd;
    }
    return TRUE;
}

// Recognises the window by a property set on it, not by its title, and ends the search at the
// first one.
BOOL CALLBACK FindAlbumProperty(HWND hWnd, LPARAM lParam)
{
    if (!GetProp(hWnd, "DorozOdadu")) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

}  // namespace

void CConstruction::InitUserTable()
{
    CRecset rs(m_pDatabase);
    // The lock covers both the counting and the entry of this session. Without it two clients
    // starting together could each count the other wrongly. When the lock cannot be had, the
    // session is not entered at all.
    if (!rec::LockCountTable(rs)) return;
    CString cond;
    cond.Format("CON_RECNO = %ld AND OWNER_FLAG = 1", m_nID);
    // Counted before this session's row gets the construction number below, so the count is that
    // of the sessions already in the construction.
    int others = CDBSystem::GetCountUserTbl(cond);
    int one = 1;
    CDBSystem::SetUserTbl("OWNER_FLAG", one, NULL);
    m_strConnectID = CDBSystem::m_connect_id;
    // With nobody else in the construction, access bits still set are left over from earlier
    // sessions and are reset.
    if (others == 0) ClrAccess(kAccessResetMask);
    int con = (int)m_nID;
    CDBSystem::SetUserTbl("CON_RECNO", con, NULL);
    rec::UnlockCountTable(rs);
}

void CConstruction::ExitUserTable()
{
    CString cond;
    cond.Format("CON_RECNO = %ld AND OWNER_FLAG = 1", m_nID);
    // This session's own row is still in the count, so 1 means that it is the last. The test must
    // therefore come before the row is set to zero.
    if (CDBSystem::GetCountUserTbl(cond) == 1) ClrAccess(kAccessResetMask);
    int zero = 0;
    CDBSystem::SetUserTbl("CON_RECNO", zero, NULL);
    CDBSystem::SetUserTbl("OWNER_FLAG", zero, NULL);
}

// Gives the matching bits themselves, not 1: a value of 6 with mask 4 gives 4. A value that cannot
// be read counts as no bits set.
int CConstruction::IsAccess(int mask)
{
    int value = 0;
    if (GetFieldData("CON_ACCESS", value) != SQL_SUCCESS) value = 0;
    return value & mask;
}

// Each change of the bits is one statement, so clients changing different
// bits at the same moment keep each other's bits.
short CConstruction::SetAccess(int mask)
{
    // A NULL column counts as 0. A value of 1 with mask 4 becomes 5, and setting a bit twice
    // changes nothing.
    return (short)rec::TryExec(m_pDatabase,
                               "UPDATE CONSTRUCTION SET CON_ACCESS = COALESCE(CON_ACCESS, 0) | CAST(? AS INTEGER) WHERE CON_RECNO = ?",
                               {mask, m_nID});
}

short CConstruction::ClrAccess(int mask)
{
    // Only the bits in the mask go: 5 with mask 4 becomes 1. The result is the code of the
    // statement, as in SetAccess.
    return (short)rec::TryExec(m_pDatabase,
                               "UPDATE CONSTRUCTION SET CON_ACCESS = COALESCE(CON_ACCESS, 0) & ~CAST(? AS INTEGER) WHERE CON_RECNO = ?",
                               {mask, m_nID});
}

// Editing is refused only when flag is set and m_other_access_cab is set too.
int CConstruction::CanEdit(int flag) { return flag && CDBSystem::m_other_access_cab ? 0 : 1; }

int CConstruction::CanDeletePic()
{
    // The query is not limited to this construction: a mark of another running session on any
    // picture is enough to refuse. This session's own marks are left out by the connection text,
    // and a failed query refuses as well.
    if (!m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    // Only the marks of sessions that still run hold pictures.
    CStringArray holders;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query("SELECT DISTINCT DB_CONNECT FROM PICTURE WHERE DB_CONNECT IS NOT NULL AND DB_CONNECT <> ?",
                 {(LPCTSTR)CDBSystem::m_connect_id});
        while (st.Fetch()) holders.Add(st.Text(1).c_str());
    } catch (const dbms::Error&) {
        return 0;
    }
    for (int i = 0; i < holders.GetSize(); ++i)
        if (rec::LockHolderState(m_pDatabase, holders[i]) == 2) return 0;
    return 1;
}

// Tries the holder stored in DB_CONNECT first, then the login name of the session, and at last
// uses a general phrase for another network user, so text is never left without a wording in the
// last two cases.
void CConstruction::GetOwnerName(CString& text)
{
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    if (!holder.IsEmpty()) {
        rec::OwnerPhrase(m_pDatabase, holder, text);
        return;
    }
    CString login;
    GetSessionLoginName(m_pDatabase, NULL, login);
    if (login.IsEmpty())
        text = "他のネットワークユーザ";
    else
        text.Format("ユーザ『%s』さん", (LPCTSTR)login);
}

int CConstruction::GetCount()
{
    return (int)rec::QueryNumber(m_pDatabase, "SELECT CON_USER FROM CONSTRUCTION WHERE CON_RECNO = ?", {m_nID}, 0);
}

namespace {

// Changes the counter in one statement and reads the new value in the same
// transaction, so that concurrent changes are neither lost nor misreported.
int ChangeCount(CDatabase* db, long id, int step)
{
    // Commit and rollback are done only when this call began the transaction; otherwise both are
    // left to the code that did.
    BOOL own = db->BeginTrans();
    try {
        rec::Exec(db, "UPDATE CONSTRUCTION SET CON_USER = COALESCE(CON_USER, 0) + CAST(? AS INTEGER) WHERE CON_RECNO = ?", {step, id});
        int value = (int)rec::QueryNumber(db, "SELECT CON_USER FROM CONSTRUCTION WHERE CON_RECNO = ?", {id}, 0);
        if (own) db->CommitTrans();
        return value;
    } catch (CDBException*) {
        if (own) db->Rollback();
        // The exception goes on to the caller, so code calling IncCount or DecCount has to be
        // ready for a CDBException.
        throw;
    }
}

}  // namespace

int CConstruction::IncCount() { return ChangeCount(m_pDatabase, m_nID, 1); }
int CConstruction::DecCount() { return ChangeCount(m_pDatabase, m_nID, -1); }

// Both members are set before the search because TestWindow reads the one and writes the other.
// The message setting stays in m_bAlbumMsg afterwards, and IsStartingDorozOdadu uses it.
int CConstruction::IsAlbumOpen(int showMessage)
{
    m_bAlbumMsg = showMessage;
    m_bAlbumOpen = 0;
    EnumWindows(TestWindow, reinterpret_cast<LPARAM>(this));
    return m_bAlbumOpen;
}

// Finds the album by its window property. It takes no message argument: whether a message appears
// depends on the last call of IsAlbumOpen.
int CConstruction::IsStartingDorozOdadu()
{
    Sleep(100);
    HWND album = NULL;
    EnumWindows(FindAlbumProperty, reinterpret_cast<LPARAM>(&album));
    if (!album) return 0;
    m_bAlbumOpen = 1;
    if (m_bAlbumMsg) {
        AfxMessageBox("アルバムを閉じてから操作してください。", MB_ICONEXCLAMATION);
        SetForegroundWindow(album);
    }
    return 1;
}

int CConstruction::IsLgcOpen()
{
    m_bLgcRunning = 0;
    m_hLgcWnd = NULL;
    // The mutex is only tested for existence, so its handle is closed at once. The window search
    // runs only when the mutex exists.
    HANDLE mutex = OpenMutex(MUTEX_ALL_ACCESS, FALSE, "DOCDESK_RUNNING");
    if (mutex) {
        CloseHandle(mutex);
        m_bLgcRunning = 1;
        EnumWindows(TestWindow, reinterpret_cast<LPARAM>(this));
    }
    if (m_hLgcWnd) {
        CWnd* main = AfxGetMainWnd();
        // SendMessage returns only after the other program has handled the message. The main
        // window's handle goes along, or NULL when there is no main window.
        SendMessage(m_hLgcWnd, kDocDeskAsk, (WPARAM)(main ? main->GetSafeHwnd() : NULL), 0);
    }
    return m_bLgcRunning;
}
