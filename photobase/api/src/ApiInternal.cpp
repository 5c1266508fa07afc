/*
 * Gives the exported functions their common groundwork: a counted hold on the database connection,
 * label conversion, bounded text output, the client login, plug-in loading and the window search.
 * The state lives in the application object and in CDBSystem's static members, not here. Label
 * conversion needs the library that AcquireApiDatabase loads, so it works only while a reference
 * is held. Reference and SavedConnection act by scope: they take or note something when built and
 * give it back when destroyed.
 */
#include "ApiInternal.h"

#include <string.h>

#include <string>

#include "ApiConnect.h"
#include "ClientUser.h"
#include "SiteFieldsExports.h"
#include "DBSystem.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace api {

const char kProductKey[] = "Software\\Zelk Arden Inc.\\NxOstrel";
const char kDbKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ";
const char kOdbcKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\ODBC";
const char kOptionsPath[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";

// A failed open ends here instead of reaching the caller: m_held stays false and Db() gives null.
// AcquireApiDatabase raises its count only at its end, so there is then nothing to release.
Reference::Reference()
{
    try {
        AcquireApiDatabase(NULL, NULL);
        m_held = true;
    } catch (CException* e) {
        e->Delete();
    }
}

Reference::~Reference()
{
    // Releasing without a successful acquire would take the count from 0 to -1, or drop a
    // reference that another caller holds.
    if (m_held) ReleaseApiDatabase();
}

CString ColumnOfLabel(const char* label, int mode)
{
    // The buffer is both input and output of the conversion. Labels beyond 1023 bytes are cut, and
    // the zero fill supplies the terminator that strncpy omits then.
    char buf[1024] = {0};
    if (label) strncpy(buf, label, sizeof buf - 1);
    if (auto toColumn = SiteProc<PFN_GetSiteFieldsName>("GetSiteFieldsName")) toColumn(mode, buf, sizeof buf);
    return buf;
}

CString FieldItemAt(int index)
{
    CStringArray& items = App()->m_aryFieldItem;
    return index >= 0 && index < items.GetSize() ? items[index] : CString();
}

int CopyOut(char* buffer, int size, const CString& text)
{
    // The terminating zero needs a byte of its own: with size 10 a text of 9 bytes fits and one of
    // 10 is refused.
    if (!buffer || size <= 0 || text.GetLength() >= size) return 0;
    memcpy(buffer, (LPCTSTR)text, (size_t)text.GetLength() + 1);
    return 1;
}

CString ComputerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {0};
    DWORD size = sizeof name;
    if (!GetComputerName(name, &size)) return CString();
    return name;
}

CString OsUserName()
{
    char user[257] = {0};
    DWORD size = sizeof user;
    return GetUserName(user, &size) && *user ? CString(user) : CString("local");
}

bool IsLocalDataSource(const char* dsn)
{
    // A data source without a Driver entry counts as not local, so ClientLogin goes on to look for
    // a login.
    CString driver = dbms::DataSourceAttribute(dsn ? dsn : "", "Driver").c_str();
    driver.MakeUpper();
    return driver.Find("SQLITE") >= 0;
}

void ClientLogin(const char* dsn, CString& login, CString& password)
{
    login.Empty();
    password.Empty();
    if (IsLocalDataSource(dsn)) return;
    login = CClientUserDlg::s_strUser;
    password = CClientUserDlg::s_strPasswd;
    // Login and password are taken as a pair: the stored ones are asked for only when this process
    // has no login.
    if (login.IsEmpty()) {
        CClientUserDlg reg(NULL);
        reg.GetUserReg(login);
        reg.GetPasswdReg(password);
    }
}

HMODULE LoadPlugin(const char* name)
{
    // The program folder's own copy, never one found on a search path.
    std::string folder = win::ToWindowsPath(win::ProgramFolder());
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return LoadLibrary((folder + name).c_str());
}

namespace {

// Returning TRUE keeps the enumeration going, for skipped windows too, so when several captions
// match, the last window enumerated is the one kept.
BOOL CALLBACK CollectWindow(HWND hWnd, LPARAM)
{
    if (!IsWindowVisible(hWnd) || GetWindow(hWnd, GW_OWNER)) return TRUE;
    char title[129] = {0};
    char cls[129] = {0};
    if (GetWindowText(hWnd, title, sizeof title) <= 0 || !title[0]) return TRUE;
    GetClassName(hWnd, cls, sizeof cls);
    if (strcmp(cls, "Progman") == 0 || strcmp(cls, "CabinetWClass") == 0) return TRUE;
    CPhotobaseApp* app = App();
    app->m_aryWndTitle.Add(title);
    // CString searches by character: a trail byte never starts a match.
    if (CString(title).Find("- vazuved") >= 0) app->m_hPhotoWnd = hWnd;
    return TRUE;
}

}  // namespace

void EnumTopWindows(bool clearPhotoWnd)
{
    CPhotobaseApp* app = App();
    app->m_aryWndTitle.RemoveAll();
    if (clearPhotoWnd) app->m_hPhotoWnd = NULL;
    EnumWindows(CollectWindow, 0);
}

SavedConnection::SavedConnection()
    : m_pdb(CDBSystem::m_pdb), m_id(CDBSystem::m_connect_id), m_name(CDBSystem::m_connect_name)
{
}

// Only the pointer was kept, not ownership, so the saved connection must outlive this object.
SavedConnection::~SavedConnection()
{
    CDBSystem::m_pdb = m_pdb;
    CDBSystem::m_connect_id = m_id;
    CDBSystem::m_connect_name = m_name;
}

}  // namespace api
