// The current user, logins and table rights, the shared data folder, the
// sharing of the local database and folder access.
#include "ApiFuncs.h"

#include <afxdb.h>

#include <string>

#include "Album.h"
#include "ApiConnect.h"
#include "ApiInternal.h"
#include "ClientUser.h"
#include "DBSystem.h"
#include "FileFuncs.h"
#include "NetShare.h"
#include "ShareDB.h"
#include "net/net.h"
#include "win/pathmap.h"

namespace {

// A connection of the administrator login, for the login and rights
// functions only.
class AdminConnection {
public:
    // Opening throws on failure, so the exception is caught and deleted here (an MFC exception
    // caught by pointer must be) and m_db keeps its initial NULL. Construction therefore always
    // completes, and Db() may hand NULL to the login and rights functions.
    AdminConnection()
    {
        CString login, password;
        GetApiAdminLogin(login, password);
        try {
            m_db = OpenApiDatabase(login, password);
        } catch (CException* e) {
            e->Delete();
        }
    }
    ~AdminConnection()
    {
        if (!m_db) return;
        if (m_db->IsOpen()) m_db->Close();
        delete m_db;
    }
    CDatabase* Db() const { return m_db; }

private:
    CDatabase* m_db = NULL;
};

// Takes the text between a leading "[" and the first "]": "[57]HOST" has open 0 and close 3, so
// Mid(1, 2) gives "57". Text that does not start with "[" gives an empty string.
CString SpidOf(const CString& id)
{
    int open = id.Find('['), close = id.Find(']');
    return open == 0 && close > open ? id.Mid(1, close - 1) : CString();
}

}  // namespace

int GetUserNameA(char* out, int size)
{
    CString name;
    {
        // The inner block releases the reference once the name is read; the copy to the caller
        // needs no connection.
        api::Reference ref;
        CString id;
        GetOwnSessionId(ref.Db(), id);
        if (id.IsEmpty()) return 0;
        GetSessionLoginName(ref.Db(), SpidOf(id), name);
    }
    return api::CopyOut(out, size, name);
}

int GetUserAlb(char* out, int size)
{
    CAlbum* album = api::App()->m_pCurAlb;
    if (!album) return 0;
    CString holder;
    album->GetFieldData("DB_CONNECT", holder);
    if (holder.IsEmpty()) return 0;
    CString name;
    // Takes no api::Reference of its own but queries m_pApiDb directly, which is null while no
    // reference is held, so the caller must already hold one.
    GetSessionLoginName(api::App()->m_pApiDb, SpidOf(holder), name);
    return api::CopyOut(out, size, name);
}

int AddUserName(const char* login, const char* password)
{
    AdminConnection admin;
    return AddSqlLogin(admin.Db(), login, password);
}

int DelUserName(const char* login)
{
    AdminConnection admin;
    return DropSqlLogin(admin.Db(), login);
}

int SetUserPerm(const char* user, const char* table, int rights)
{
    AdminConnection admin;
    // The table goes before the user here, the reverse of this function's own parameters.
    return GrantTablePermissions(admin.Db(), table, user, rights);
}

int GetUserPerm(const char* user, const char* table)
{
    AdminConnection admin;
    return GetTablePermissions(admin.Db(), table, user);
}

void EnumUserName(CStringArray& logins)
{
    AdminConnection admin;
    ListSqlLogins(admin.Db(), logins);
}

void GetShareFld(CString& folder)
{
    // Emptied first so that an old value of the caller's does not survive. The loop then strips
    // every leading backslash: "\\SRV\Photo" becomes "SRV\Photo".
    folder.Empty();
    api::Reference ref;
    GetDataFolderFromDB(ref.Db(), folder);
    while (folder.Left(1) == "\\") folder = folder.Mid(1);
}

long GetLoginUser(CString& name)
{
    CClientUserDlg reg(NULL);
    return reg.GetUserReg(name);
}

int GetLgcUserName(char* out, int size)
{
    CString user;
    {
        COwnResources own;
        CClientUserDlg reg(NULL);
        reg.GetUserReg(user);
    }
    CString text;
    // Computer PC1 and user anna give "[PC1]anna", the computer in brackets in front.
    text.Format("[%s]%s", (LPCTSTR)api::ComputerName(), (LPCTSTR)user);
    return api::CopyOut(out, size, text);
}

int IsExistComUser(const char* computer)
{
    api::Reference ref;
    return CountHostSessions(ref.Db(), computer) > 0 ? 1 : 0;
}

int AddDBShare() { return CShareDB::AddDBShare(); }
int DelDBShare() { return CShareDB::DelDBShare(); }
int IsDBShared() { return CShareDB::IsDBShared(); }
int IsDBLocal() { return CShareDB::IsCurDBLocal(); }
int IsDBExist() { return CShareDB::IsCurDBExist(); }
int SetDBLocal() { return CShareDB::SetCurDBShare(NULL); }
// These four are fixed: the checks answer 0 and the other two do nothing, whatever the database's
// state.
int CheckSMPFile() { return 0; }
int CheckLDBFile() { return 0; }
void CreateSMPFile() {}
void DeleteSMPFile() {}

// The access mask's read, write and execute (traverse) bits become the
// rights of the folder's access list; a share gives them on its folder.
DWORD AddAccountAccess(CString& path, const char* account, DWORD mask)
{
    if (mask == 0 || path.IsEmpty() || !account || !*account) return ERROR_INVALID_PARAMETER;
    int rights = 0;
    // Builds a Unix-style digit, read 4, write 2, execute 1: GENERIC_ALL gives 7, and 0x0001 with
    // 0x0020 gives 5.
    if (mask & (GENERIC_READ | GENERIC_ALL | 0x0001)) rights |= 4;
    if (mask & (GENERIC_WRITE | GENERIC_ALL | 0x0002 | 0x0004)) rights |= 2;
    if (mask & (GENERIC_EXECUTE | GENERIC_ALL | 0x0020)) rights |= 1;
    // A nonzero mask can still hold none of the tested bits, such as DELETE alone.
    if (rights == 0) return ERROR_INVALID_PARAMETER;
    std::string folder;
    // Share paths are resolved first and fail when no folder matches; a path ToLinuxPath refuses
    // is used unchanged.
    if (path.Left(2) == "\\\\") {
        folder = net::MapUncPath((LPCTSTR)path);
        if (folder.empty()) return ERROR_BAD_NETPATH;
    } else if (!win::ToLinuxPath(path, folder)) {
        folder = (LPCTSTR)path;
    }
    return (DWORD)net::GrantFolderAccess(folder, account, rights);
}
