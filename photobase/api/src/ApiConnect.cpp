// The exported functions' own connection and the temporary data source.
#include "ApiConnect.h"
#include "dbms/connect.h"

#include <afxwin.h>
#include <windows.h>

#include <string>
#include <vector>

#include "AdminLogin.h"
#include "ApiCursors.h"
#include "ApiInternal.h"
#include "DBSystem.h"
#include "RegLayout.h"
#include "SiteFieldsExports.h"
#include "dbms/dialect.h"

namespace {

const char kServerUtilityMutex[] = "HOSTADMIN";
const char kStandardsFile[] = "kijyun.xml";

// Set when this library filled the process's connection id from its own
// connection, so that closing that connection also forgets the id.
bool s_bOwnConnectId = false;

// Text that would end a value of a connect string is refused.
bool SafeConnectValue(const CString& s) { return s.FindOneOf(";{}") < 0; }

// The directory of the local server's socket: a connection through it
// authenticates the account that runs the program.
std::string LocalServerSocket()
{
    CString dir = GetLoginSetting("server", "socket");
    return dir.IsEmpty() ? std::string("/var/run/postgresql") : std::string((LPCTSTR)dir);
}

void ReleaseHook() { ReleaseApiDatabase(); }

// The release runs at library unload whatever references remain.
struct InstallHook {
    InstallHook() { CPhotobaseApp::s_pfnReleaseApiDatabase = ReleaseHook; }
} s_installHook;

}  // namespace

// ------------------------------------------------------- temporary data source

int IsSqlServerDsn(const char* name)
{
    if (!name || !*name) return 0;
    return dbms::DataSourceAttribute(name, "Driver").empty() ? 0 : 1;
}

// The temporary data source reaches the database of the data source that
// would otherwise be used (the current one, else the one the login
// library registered) on this computer's own server, with the account's own
// authentication; a local database file stays the same file.
int AddSqlServerDsn(const char* name)
{
    if (!name || !*name) return 0;
    CString source;
    if (RegGetCurDsn(source) != ERROR_SUCCESS || source == name) {
        source.Empty();
        RegGetODBCINFODsn(source);
    }
    std::string src = (LPCTSTR)source;
    std::string driver = src.empty() ? std::string() : dbms::DataSourceAttribute(src, "Driver");
    std::vector<std::string> attrs;
    CString upper = driver.c_str();
    upper.MakeUpper();
    if (upper.Find("SQLITE") >= 0) {
        for (const char* key : {"Database", "DBQ", "Timeout"}) {
            std::string v = dbms::DataSourceAttribute(src, key);
            if (!v.empty()) attrs.push_back(std::string(key) + "=" + v);
        }
    } else {
        if (driver.empty()) driver = "PostgreSQL ANSI";
        attrs.push_back("Servername=" + LocalServerSocket());
        attrs.push_back(std::string("SERVER=") + (LPCTSTR)api::ComputerName());
        for (const char* key : {"Port", "Database", "ConnSettings"}) {
            std::string v = dbms::DataSourceAttribute(src, key);
            if (!v.empty()) attrs.push_back(std::string(key) + "=" + v);
        }
    }
    attrs.push_back("TRUSTED_CONNECTION=YES");
    if (!dbms::AddDataSource(name, driver, attrs)) return 0;
    CPhotobaseApp* app = api::App();
    app->m_strSavedDsn.Empty();
    RegGetCurDsn(app->m_strSavedDsn);
    CString dsn = name;
    RegSetCurDsn(dsn);
    return 1;
}

int RemoveSqlServerDsn(const char* name)
{
    if (!name) return 0;
    CString cur;
    if (RegGetCurDsn(cur) == ERROR_SUCCESS && cur == name) {
        // The second deletion fails while other data sources keep their
        // folders under the key, which is what keeps them.
        RegDeleteKey(HKEY_CURRENT_USER, api::kOdbcKey);
        RegDeleteKey(HKEY_CURRENT_USER, api::kDbKey);
    }
    int ok = dbms::RemoveDataSource(name) ? 1 : 0;
    CPhotobaseApp* app = api::App();
    if (!app->m_strSavedDsn.IsEmpty()) RegSetCurDsn(app->m_strSavedDsn);
    return ok;
}

// ------------------------------------------------------------- the connection

BOOL GetApiAdminLogin(CString& login, CString& password) { return GetAdminLogin(login, password); }

CDatabase* OpenApiDatabase(const char* login, const char* password)
{
    CPhotobaseApp* app = api::App();
    CString dsn;
    bool noDsn = RegGetCurDsn(dsn) != ERROR_SUCCESS;
    bool utilityRuns = false;
    if (HANDLE h = OpenMutex(MUTEX_ALL_ACCESS, FALSE, kServerUtilityMutex)) {
        CloseHandle(h);
        utilityRuns = true;
    }
    app->m_bNoTempDsn = 1;
    if (noDsn || utilityRuns) {
        if (IsSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn)) RemoveSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn);
        app->m_bNoTempDsn = 0;
        AddSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn);
        dsn = CPhotobaseApp::s_szServerUtilDsn;
    }

    // The temporary data source authenticates the account that runs the
    // program; any other uses this workstation's client login unless the
    // caller names one.
    CString user = login ? login : "", pw = password ? password : "";
    if (!login && dsn != CPhotobaseApp::s_szServerUtilDsn) api::ClientLogin(dsn, user, pw);

    CDatabase* db = new CDatabase;
    std::string why;
    if (!dbms::CheckDataSourceName((LPCTSTR)dsn, &why) || !SafeConnectValue(user) || !SafeConnectValue(pw)) {
        delete db;
        AfxThrowDBException(SQL_ERROR, NULL, SQL_NULL_HSTMT);
    }
    // The local database's data source has the empty name, which the
    // connect text still names.
    // Every value goes in through the connect text's quoting.
    CString connect;
    if (!user.IsEmpty())
        connect = dbms::DataSourceConnect((LPCTSTR)dsn, (LPCTSTR)user, (LPCTSTR)pw, {{"APP", PB_APP_NAME}}).c_str();
    else
        connect = dbms::DataSourceConnect((LPCTSTR)dsn, "", "", {{"APP", PB_APP_NAME}, {"UID", (LPCTSTR)api::OsUserName()}})
                      .c_str();
    if (connect.IsEmpty()) {
        delete db;
        AfxThrowDBException(SQL_ERROR, NULL, SQL_NULL_HSTMT);
    }
    try {
        db->OpenEx(connect, CDatabase::noOdbcDialog);
    } catch (CException*) {
        delete db;
        throw;
    }
    CDBSystem::UserDB(db);
    return db;
}

void AcquireApiDatabase(const char* login, const char* password)
{
    CPhotobaseApp* app = api::App();
    if (app->m_nApiRef == 0) {
        HMODULE lib = api::LoadPlugin("sitefields.dll");
        if (!app->m_pApiDb) {
            try {
                app->m_pApiDb = OpenApiDatabase(login, password);
            } catch (CException*) {
                if (lib) FreeLibrary(lib);
                // The temporary data source made for the failed open goes.
                if (app->m_bNoTempDsn == 0) RemoveSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn);
                app->m_bNoTempDsn = 1;
                throw;
            }
            if (CDBSystem::m_pdb) app->m_pSavedDb = CDBSystem::m_pdb;
            CDBSystem::m_pdb = app->m_pApiDb;
            if (CDBSystem::m_connect_id.IsEmpty()) {
                GetOwnSessionId(app->m_pApiDb, CDBSystem::m_connect_id);
                s_bOwnConnectId = !CDBSystem::m_connect_id.IsEmpty();
            }
        }
        app->m_hSiteFields = lib;
        if (lib) {
            if (auto init = reinterpret_cast<PFN_InitKijyunArray>(GetProcAddress(lib, "InitKijyunArray")))
                init(kStandardsFile);
        }
    }
    ++app->m_nApiRef;
}

void ReleaseApiDatabase()
{
    CPhotobaseApp* app = api::App();
    if (--app->m_nApiRef != 0) return;
    EndPicReads();   // what a run read ahead goes with its connection
    if (app->m_pOpenCon) CloseCon();
    if (app->m_pOpenPic) EndPic();
    if (app->m_pCurAlb) CloseAlb();
    if (CDatabase* db = app->m_pApiDb) {
        if (CDBSystem::m_pdb == db) CDBSystem::m_pdb = app->m_pSavedDb;
        if (s_bOwnConnectId) {
            CDBSystem::m_connect_id.Empty();
            s_bOwnConnectId = false;
        }
        if (db->IsOpen()) db->Close();
        delete db;
        app->m_pApiDb = NULL;
        app->m_pSavedDb = NULL;
        if (app->m_bNoTempDsn == 0) {
            RemoveSqlServerDsn(CPhotobaseApp::s_szServerUtilDsn);
            app->m_bNoTempDsn = 1;
        }
    }
    if (HMODULE lib = app->m_hSiteFields) {
        if (auto exit = reinterpret_cast<PFN_ExitKijyunArray>(GetProcAddress(lib, "ExitKijyunArray"))) exit();
        FreeLibrary(lib);
        app->m_hSiteFields = NULL;
    }
}

void DB3Init() { AcquireApiDatabase(NULL, NULL); }

void DB3Exit() { ReleaseApiDatabase(); }
