/*
 * Opens the program's database connection, keeps a table of who is connected, and lets clients
 * pass messages and mark boxes as busy through that table. A CDBSystem object settles the login,
 * connects, checks the database, clears the rows of ended clients, registers the photo folder,
 * writes its own USERTABLE row and reads the table rights; its destructor removes the row and
 * closes the connection. The static methods work on the shared m_pdb and m_connect_id, so they
 * need a completed start first. In USERTABLE, USER_SUBNO 0 is a client's own row with its activity
 * flag, and higher numbers are messages waiting for that client.
 */
#include "DBSystem.h"

#include <map>
#include <afxwin.h>
#include <windows.h>
#include <unistd.h>

#include <stdlib.h>
#include <string.h>

#include "ApiDataSource.h"
#include "ClientUser.h"
#include "DBSchema.h"
#include "FileFuncs.h"
#include "NetShare.h"
#include "Recset.h"
#include "RegLayout.h"
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms/presence.h"

// The window library's application name, when a window library is linked.
LPCTSTR AfxGetAppName() __attribute__((weak));

// Shared by the static methods. The pointer belongs to the CDBSystem object that opened the
// connection, and that object's destructor sets it back to null if it still points there.
CDatabase* CDBSystem::m_pdb = NULL;
// The own id in the form "[spid][login time]", the key of this client's rows in USERTABLE.
CString CDBSystem::m_connect_id;
CString CDBSystem::m_connect_name;
// Rights as bit masks, read at the end of a successful start. Until then they are 0, which IsLock
// reports as locked.
int CDBSystem::m_con_perm = 0;
int CDBSystem::m_cab_perm = 0;
int CDBSystem::m_pic_perm = 0;
CConstruction* CDBSystem::m_pCurConst = NULL;
CConstruction* CDBSystem::m_pNoFilling = NULL;

namespace {

enum { kMB_OK = 0, kMB_OKCANCEL = 1, kMB_YESNO = 4, kMB_ICONSTOP = 0x10, kMB_ICONQUESTION = 0x20, kIDCANCEL = 2,
       kIDYES = 6 };

const char kUserTable[] = "USERTABLE";

// The host name up to its first dot, in capitals and cut to 15 characters:
// "photo-station-0042.local" gives "PHOTO-STATION-0".
CString ComputerName()
{
    char host[256] = {0};
    // One byte less than the buffer, so the zero at its end survives a name that is cut off.
    gethostname(host, sizeof host - 1);
    CString h = host;
    int dot = h.Find('.');
    if (dot >= 0) h = h.Left(dot);
    h.MakeUpper();
    return h.Left(15);
}

// The text between the first brackets of a connection id: "[57][abc]" gives "57". A null id or one
// without a bracket pair gives an empty string, which matches no session.
CString SpidOf(const char* id)
{
    CString s = id ? id : "";
    int open = s.Find('['), close = s.Find(']');
    if (open < 0 || close < open) return CString();
    return s.Mid(open + 1, close - open - 1);
}

// Forms the id that SpidOf and LoginTimeOf take apart again. The login time is part of it because
// a server can give the number of an ended session to a new one.
CString IdOf(const dbms::Session& s)
{
    CString id;
    id.Format("[%d][%s]", s.spid, (LPCTSTR)CString(s.loginTime.c_str()).Left(30));
    return id;
}

// Runs one statement on its own handle of the process's connection; the
// ODBC return code (100 when nothing was affected by a DELETE or UPDATE
// counts as success, as the server reports it).
short Exec(const char* sql, const dbms::Params& params = {})
{
    CDatabase* db = CDBSystem::m_pdb;
    if (!db || !db->IsOpen()) return SQL_ERROR;
    try {
        dbms::Stmt st(db->m_hdbc);
        SQLRETURN rc = st.TryExec((LPCTSTR)db->TranslateSQL(sql), params);
        // A failed statement comes back as its return code here, and one that throws as the code
        // in the exception, so callers have a single result to test.
        return (short)rc;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

// The engine's session list. An error gives an empty list, so callers cannot tell it from a list
// without sessions; ClearUser depends on this when it refuses to delete on an empty list.
std::vector<dbms::Session> Sessions(CDatabase* db)
{
    if (!db || !db->IsOpen()) return {};
    try {
        return db->GetDialect().Sessions(db->m_hdbc);
    } catch (const dbms::Error&) {
        return {};
    }
}

// A null id stands for this client in the USERTABLE methods that take one.
CString OwnIdOr(const char* id)
{
    return id ? CString(id) : CDBSystem::m_connect_id;
}

CString AppName()
{
    // The function is a weak symbol: its address is null when no window library is linked, so the
    // address is tested before the call.
    if (AfxGetAppName && AfxGetAppName()) return AfxGetAppName();
    return program_invocation_short_name;
}

// ----------------------------------------------------------------- sessions

// The login time of a connection id ("[spid][login time]").
CString LoginTimeOf(const char* id)
{
    // The text between the second brackets, which must follow the first pair directly. In
    // "[57][abc]" the first pair closes at index 3 and the second at 8, so 3 characters from index
    // 5 are taken: "abc". Any other form gives an empty string.
    CString s = id ? id : "";
    int close = s.Find(']');
    if (close < 0 || close + 1 >= s.GetLength() || s[close + 1] != '[') return CString();
    int end = s.Find(']', close + 1);
    if (end < 0) return CString();
    return s.Mid(close + 2, end - close - 2);
}

// Whether the session a connection id names still runs. Throws
// dbms::Error when the engine cannot tell.
bool IsSessionLive(CDatabase* db, const char* id)
{
    // An id that lacks either part counts as ended without the engine being asked. Callers that
    // want such ids treated as alive must test the form first, as LiveClientBoxes does.
    CString spid = SpidOf(id), time = LoginTimeOf(id);
    if (spid.IsEmpty() || time.IsEmpty()) return false;
    return dbms::SessionAlive(db->m_hdbc, atoi(spid), (LPCTSTR)time);
}

}  // namespace

// Adds the ids of this application's running sessions to the array without emptying it first.
void EnumAppSessions(CDatabase* db, CStringArray& ids)
{
    // The server shows another login's session without its login time: its
    // id is found among the client rows of its process number, and counts
    // while its session holds it.
    CStringArray rows;
    bool rowsRead = false;
    for (const auto& s : Sessions(db)) {
        CString program = s.program.c_str();
        // The program name may come padded with blanks, which would make the comparison fail.
        program.TrimRight();
        if (program != PB_APP_NAME) continue;
        if (!s.loginTime.empty()) {
            ids.Add(IdOf(s));
            continue;
        }
        // The client rows are read at most once, and just when a session without login time turns
        // up. The mark is set before the query, so a failing query is not repeated for each
        // further session.
        if (!rowsRead) {
            rowsRead = true;
            try {
                dbms::Stmt st(db->m_hdbc);
                st.Query("SELECT DISTINCT USER_ID FROM USERTABLE WHERE USER_SUBNO = 0");
                while (st.Fetch()) rows.Add(st.Text(1).c_str());
            } catch (const dbms::Error&) {
            }
        }
        CString spid;
        spid.Format("%d", s.spid);
        for (int i = 0; i < rows.GetSize(); ++i) {
            // The process number alone is not enough, as a row left by an ended client can carry
            // the same one. The check with the row's login time below sorts those out.
            if (SpidOf(rows[i]) != spid) continue;
            try {
                if (IsSessionLive(db, rows[i])) ids.Add(rows[i]);
            } catch (const dbms::Error&) {
            }
        }
    }
}

// This client's own connection: the engine knows it by its own process
// number, so two programs on one computer under one login stay apart.
void GetOwnSessionId(CDatabase* db, CString& id)
{
    // Without an open connection, on an engine error or when the session number is 0, the id keeps
    // the value the caller gave it.
    if (!db || !db->IsOpen()) return;
    try {
        dbms::Session s = db->GetDialect().OwnSession(db->m_hdbc);
        if (s.spid) id = IdOf(s);
    } catch (const dbms::Error&) {
    }
}

// Finds the login of the session with this number; null means this client's own session. When no
// session matches, login stays as it was, so callers pass in an empty string to recognise that
// case.
void GetSessionLoginName(CDatabase* db, const char* spid, CString& login)
{
    CString sp = spid ? CString(spid) : CString();
    if (!spid) {
        CString own;
        GetOwnSessionId(db, own);
        sp = SpidOf(own);
    }
    // Numbers are compared as text, so the empty string SpidOf gives for a malformed id matches
    // nothing.
    for (const auto& s : Sessions(db)) {
        CString n;
        n.Format("%d", s.spid);
        if (n == sp) {
            login = s.login.c_str();
            login.TrimRight();
            return;
        }
    }
}

// Works as GetSessionLoginName does, with null for the own session and host left untouched when
// nothing matches.
void GetSessionHostName(CDatabase* db, const char* spid, CString& host)
{
    CString sp = spid ? CString(spid) : CString();
    if (!spid) {
        CString own;
        GetOwnSessionId(db, own);
        sp = SpidOf(own);
    }
    for (const auto& s : Sessions(db)) {
        CString n;
        n.Format("%d", s.spid);
        if (n == sp) {
            host = s.host.c_str();
            return;
        }
    }
}

// The number of this application's sessions from one computer. A null host is compared as an empty
// name.
int CountHostSessions(CDatabase* db, const char* host)
{
    int n = 0;
    for (const auto& s : Sessions(db))
        if (s.host == (host ? host : "") && s.program == PB_APP_NAME) ++n;
    return n;
}

// ------------------------------------------------------- connection sequence

CDBSystem::CDBSystem(const char* dsn, CDatabase* database, int useStoredLogin, int, int)
    : m_nStatus(1), m_bExternalDB(0), m_strDSN(dsn ? dsn : ""), m_nInitCount(0), m_pDatabase(NULL),
      m_bSubAppOpen(0), m_hSubAppWnd(NULL), m_bDBLock(0)
{
    // The login dialog is forced just when this object must open its own connection and the caller
    // did not ask for the stored login. Refusing the dialog ends the start with -3, before any
    // connection exists.
    if (!CheckODBC(database == NULL && useStoredLogin == 0 ? 1 : 0, database)) {
        m_nStatus = -3;
        return;
    }
    if (m_strDSN.IsEmpty()) RegGetCurDsn(m_strDSN);

    // A connection handed in stays the caller's: the destructor neither closes nor deletes it.
    // This path sets none of the static members and writes no client row.
    if (database) {
        m_bExternalDB = 1;
        m_pDatabase = database;
        UserDB(database);
        m_nStatus = 1;
        return;
    }

    // One connection per process: this one replaces any earlier one, which
    // stays with the object that opened it.
    m_pdb = m_pDatabase = new CDatabase;
    // After a failed opening the status is 0. The destructor then still deletes the CDatabase
    // object, but skips the client row and the closing.
    m_nStatus = OpenLikeSequence(*m_pdb) ? 1 : 0;
    if (!m_nStatus) return;

    UserDB(m_pdb);

    CString app = AppName();
    // Just the programs named here stop while the database is read-only or in maintenance. Others
    // continue with the start.
    if (app == "vazuved" || app == "図書管理ツール" || app == PB_APP_NAME || app.CompareNoCase("NxUtl") == 0) {
        CString dbName = m_pdb->GetDatabaseName();
        if (IsDatabaseOptionON(dbName, "read only")) {
            AfxReportErrorText("現在サーバーが「バックアップ作成」の処理中です。しばらく時間を置いてから実行してください",
                               kMB_OK);
            m_nStatus = -5;
            return;
        }
        if (IsDatabaseOptionON("msdb", "ANSI nulls")) {
            AfxReportErrorText("現在サーバーが「サーバーユーティリティ」を起動中か、「バックアップ回復」の処理中です。"
                               "しばらく時間を置いてから実行してください",
                               kMB_OK);
            m_nStatus = -6;
            return;
        }
    }

    static const char* const kRequired[] = {"ALBUM", "ENTERPRISE", "CABINET", "PICTURE",
                                            "DRAFT", "ENTMASTER",  "USERTABLE", "MASTER"};
    // A required table that cannot even be counted (missing) is as bad as
    // one that gives no count row.
    for (const char* t : kRequired) {
        // An empty table passes, since its count is still one row. A failure sets -2 but does not
        // end the start: the steps below run all the same, and the caller must look at the status.
        if (CheckDBTable(t) <= 0) {
            m_nStatus = -2;
            break;
        }
    }

    // The own id has to be known before ClearUser, which spares the rows carrying it, and before
    // InsertUser, which writes it. The login name is needed later by GetPermission.
    GetOwnSessionId(m_pdb, m_connect_id);
    GetSessionLoginName(m_pdb, NULL, m_connect_name);
    m_pdb->SetQueryTimeout(60);

    // Clients that ended without removing their rows are cleared at each start, before the own row
    // is added.
    CStringArray ids, logins;
    GetAllUser(ids, logins);
    ClearUser(ids);

    // The stored path has no leading backslashes: "server\photo" is registered as "\\server\photo"
    // under the key "Pic". An empty result leaves the registered settings as they are.
    CString folder = GetDataFolderFromDB(m_pdb);
    if (!folder.IsEmpty()) {
        CString key = "Pic", value = "\\\\" + folder;
        RegSetDir(key, value);
        // New photo files go to the folder of the key the role "Picture"
        // names: a workstation that never registered the role would store
        // photos without files.
        CString role = "Picture";
        if (RegGetKeys(role) != ERROR_SUCCESS || role.IsEmpty()) {
            // The name is set again because RegGetKeys uses the same string for its question and
            // its answer.
            role = "Picture";
            RegSetKeys(role, key);
        }
    }
    // Resolved in two steps: the role "Picture" names a key, and the key names the folder. Both
    // calls replace the string passed in by their answer. A failure leaves picDir empty, and the
    // network check below is skipped.
    CString picDir;
    CString keyName = "Picture";
    if (RegGetKeys(keyName) == ERROR_SUCCESS && !keyName.IsEmpty()) {
        picDir = keyName;
        if (RegGetDir(picDir) != ERROR_SUCCESS) picDir.Empty();
    }
    // A server's folder this computer does not reach yet is asked for first.
    if (picDir.Left(2) == "\\\\" && MapServerFolder(picDir) >= 0 && ConnectDataFolder(picDir) != 0) {
        m_nStatus = -4;
        return;
    }

    // The client row is written after the steps that can end the start with -4, -5 or -6, so those
    // cases leave no row behind.
    InsertUser(NULL);
    m_con_perm = GetPermission("CONSTRUCTION");
    m_cab_perm = GetPermission("CABINET");
    m_pic_perm = GetPermission("PICTURE");
}

CDBSystem::~CDBSystem()
{
    // The lists own their record objects: the last Exit frees them, and
    // whatever another call filled is freed with them.
    if (m_nInitCount != 0) {
        // Setting the count to 1 makes this single call the last Exit, however many starts are
        // still open.
        m_nInitCount = 1;
        Exit();
    }
    DelAllItem();
    DelAllEMst();
    if (!m_bExternalDB && m_pDatabase) {
        CDatabase* own = m_pDatabase;
        // The client row is deleted through m_pdb, so this must happen before the connection is
        // closed. If a later object has replaced m_pdb, the row is left alone, since the statement
        // would run on the other connection.
        if (m_nStatus != 0 && own->IsOpen()) {
            if (own == m_pdb) DeleteUser(NULL);
            own->Close();
        }
        delete own;
        // The shared pointer is cleared just when it is this object's connection; one opened later
        // by another object stays in use.
        if (m_pdb == own) m_pdb = NULL;
        m_pDatabase = NULL;
    }
}

// Opens a connection with the connect text of the connection sequence,
// formed once, offering the data-source set-up after each failure; FALSE
// when the user declines it or it fails. A data source name that could add
// attributes to the connect text is refused.
BOOL CDBSystem::OpenLikeSequence(CDatabase& db)
{
    std::string why;
    if (!dbms::CheckDataSourceName((LPCTSTR)m_strDSN, &why)) {
        AfxReportErrorText(why.c_str(), kMB_OK | kMB_ICONSTOP);
        return FALSE;
    }
    CString question = "データソースを再設定しますか？";
    // Each value quoted: a stored login or password cannot add attributes.
    CString connect = dbms::ConnectText({{"DSN", (LPCTSTR)m_strDSN},
                                         {"APP", PB_APP_NAME},
                                         {"UID", (LPCTSTR)m_strUser},
                                         {"PWD", (LPCTSTR)m_strPasswd}})
                          .c_str();
    // Each pass tries the connection once. The loop ends with a successful opening, with an answer
    // other than yes, or with a data-source set-up that was not completed.
    for (;;) {
        try {
            if (db.OpenEx(connect, CDatabase::noOdbcDialog)) return TRUE;
        } catch (CDBException* e) {
            // The question now carries the driver's reason and state.
            question.Format("エラーのためデータベースに接続できませんでした。\n\n[理由]\n%s%s\nデータソースを再設定しますか？",
                            (LPCTSTR)e->m_strError, (LPCTSTR)e->m_strStateNativeOrigin);
            e->Delete();
        }
        if (AfxReportErrorText(question, kMB_YESNO | kMB_ICONQUESTION) != kIDYES || !SetConfigDSN()) return FALSE;
    }
}

// Tells whether the data source's database lists the user, comparing names without regard to case.
// It works on a temporary connection of its own, so m_pdb is not needed. Cancelling the message
// opens the data-source set-up and starts another pass; OK ends with 0.
int CDBSystem::IsDatabaseUser(const char* user)
{
    CWaitCursor wait;
    for (;;) {
        CDatabase db;
        if (!OpenLikeSequence(db)) return 0;
        CStringArray names;
        ListNtDbUsers(&db, names);
        CString database = db.GetDatabaseName();
        // Closed before the message appears, so that no connection is held while the user decides.
        db.Close();
        for (int i = 0; i < names.GetSize(); ++i)
            if (names[i].CompareNoCase(user ? user : "") == 0) return 1;
        CString text;
        text.Format("データベース『%s』にユーザー『%s』は登録されていません。\n"
                    "データベース管理者に連絡してユーザー登録をおこなってください。\n\n"
                    "（キャンセルをクリックするとデータソースの再設定を行います）",
                    (LPCTSTR)database, user ? user : "");
        if (AfxReportErrorText(text, kMB_OKCANCEL) != kIDCANCEL || !SetConfigDSN()) return 0;
    }
}

int GetDBStatus()
{
    // Runs a complete start and ends it again on return. The result is 1 for a good start, 0 for
    // no connection, -2 for a required table, -3 for a refused login, -4 for an unreachable
    // folder, -5 for a read-only database and -6 for maintenance. If a connection object was
    // created, m_pdb is null afterwards, so this belongs before the lasting CDBSystem is made.
    CDBSystem sys(NULL, NULL, 0, 0, 0);
    return sys.m_nStatus;
}

// Fills m_strUser and m_strPasswd for the connect text; 0 means that the user left the login
// dialog. A nonzero ask shows the dialog at once, while 0 first tries the login already known.
int CDBSystem::CheckODBC(int ask, CDatabase* database)
{
    // A local database file has no logins: the client is the system user.
    // A connection handed in already tells its engine; otherwise the data
    // source's driver does.
    bool local;
    if (database && database->IsOpen()) {
        local = database->GetDialect().GetEngine() == dbms::Engine::SQLite;
    } else {
        CString dsn = m_strDSN;
        // This runs before the constructor fills in an empty data source name, so the registered
        // one is looked up here as well. It goes into a local copy.
        if (dsn.IsEmpty()) RegGetCurDsn(dsn);
        CString driver = dbms::DataSourceAttribute((LPCTSTR)dsn, "Driver").c_str();
        driver.MakeUpper();
        local = driver.Find("SQLITE") >= 0;
    }
    if (local) {
        // The account that runs the program: the owner of a file it created.
        char user[257] = {0};
        DWORD size = sizeof user;
        // With no account name to be had, "local" keeps the user name from being empty.
        m_strUser = GetUserName(user, &size) && *user ? user : "local";
        m_strPasswd.Empty();
        return 1;
    }
    CClientUserDlg dlg(NULL);
    for (;;) {
        // On a first pass without asking, the login of this process or the stored one is taken. If
        // that leaves no user name, ask is set to 1 below and the next pass shows the dialog.
        if (ask && dlg.UserEntry() < 0) return 0;
        // The login entered in this process, else the stored one.
        m_strUser = CClientUserDlg::s_strUser;
        m_strPasswd = CClientUserDlg::s_strPasswd;
        if (m_strUser.IsEmpty()) {
            dlg.GetUserReg(m_strUser);
            dlg.GetPasswdReg(m_strPasswd);
        }
        ask = 1;
        if (!m_strUser.IsEmpty()) break;
    }
    return 1;
}

// Lets the user set up a data source and takes over its name. If that is not completed, m_strDSN
// keeps its old value.
int CDBSystem::SetConfigDSN()
{
    CString name;
    if (!SetUpServerDataSource(name)) return 0;
    m_strDSN = name;
    return 1;
}

// Selects the database named by the data source. A connection of the
// engines used here is always to one database, so there is nothing to
// switch; the result tells whether the connection can be used.
int CDBSystem::UserDB(CDatabase* db)
{
    return db && db->IsOpen() ? 1 : 0;
}

// Gives 1 when the table can be counted, even with no rows in it, 0 when no result row comes, and
// -1 on an error. The name goes into the SQL text as it is, so it must be a fixed name from the
// code.
int CDBSystem::CheckDBTable(const char* table)
{
    CString sql;
    sql.Format("SELECT COUNT(*) FROM %s", table);
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        if (!SQL_SUCCEEDED(st.TryExec((LPCTSTR)m_pdb->TranslateSQL(sql)))) return -1;
        return st.Fetch() ? 1 : 0;
    } catch (const dbms::Error&) {
        return -1;
    }
}

int CDBSystem::IsDatabaseOptionON(const char* db, const char* option)
{
    if (!m_pdb || !m_pdb->IsOpen() || !option) return 0;
    try {
        dbms::Dialect& d = m_pdb->GetDialect();
        // The option names are matched exactly. "ANSI nulls" serves as the sign of maintenance,
        // which the dialect answers. Any other name, or an engine error, gives 0.
        if (strcmp(option, "read only") == 0) return d.IsReadOnly(m_pdb->m_hdbc) ? TRUE : FALSE;
        if (strcmp(option, "ANSI nulls") == 0) return d.IsMaintenance(m_pdb->m_hdbc) ? TRUE : FALSE;
    } catch (const dbms::Error&) {
    }
    return 0;
}

// Rights of the connected login on one table, in the bits IsLock tests. It needs m_connect_name,
// so the constructor calls it last. A failure gives 0 and thereby no rights.
int CDBSystem::GetPermission(const char* table)
{
    if (!m_pdb || !m_pdb->IsOpen()) return 0;
    try {
        return m_pdb->GetDialect().TableRights(m_pdb->m_hdbc, (LPCTSTR)m_connect_name, table);
    } catch (const dbms::Error&) {
        return 0;
    }
}

CString CDBSystem::GetCurDSN()
{
    auto list = dbms::UserDataSources();
    // The last entry of the user's list of data sources counts as the current one.
    return list.empty() ? CString() : CString(list.back().c_str());
}

// The photo folder from the first row of dbpath. A missing table, no row or an error all give an
// empty string, which the constructor takes as "no folder stored".
CString CDBSystem::GetDataFolderFromDB(CDatabase* db)
{
    if (!db || !db->IsOpen()) return CString();
    try {
        dbms::Stmt st(db->m_hdbc);
        if (!SQL_SUCCEEDED(st.TryExec("SELECT path FROM dbpath"))) return CString();
        if (!st.Fetch()) return CString();
        return st.Text(1).c_str();
    } catch (const dbms::Error&) {
        return CString();
    }
}

// --------------------------------------------------------------- client rows

short CDBSystem::InsertUser(const char* id)
{
    CString own = OwnIdOr(id);
    CString login;
    GetSessionLoginName(m_pdb, SpidOf(own), login);
    // Login and computer share one column, as in "user1[{PC01}]". GetUserTbl cuts the name at the
    // first bracket to get the login back.
    CString name = login + "[{" + ComputerName() + "}]";
    return Exec("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME, USER_FLAG) VALUES (?, 0, ?, 0)",
                {(LPCTSTR)own, (LPCTSTR)name});
}

short CDBSystem::DeleteUser(const char* id)
{
    // There is no condition on USER_SUBNO, so messages still waiting for the client go together
    // with its row.
    return Exec("DELETE FROM USERTABLE WHERE USER_ID = ?", {(LPCTSTR)OwnIdOr(id)});
}

// Removes the rows of clients whose sessions have ended: the listed live
// ones stay, and so does every row whose session the engine still holds
// (another login's session is not listed in full).
short CDBSystem::ClearUser(CStringArray& ids)
{
    // Without any live connection listed the query failed: deleting every
    // client's rows would be wrong, so nothing is deleted.
    if (ids.GetSize() == 0 || !m_pdb || !m_pdb->IsOpen()) return SQL_NO_DATA;
    // The ended ids are collected first and deleted afterwards. If the engine cannot answer for
    // one of them, the exception leaves before anything has been deleted.
    CStringArray dead;
    try {
        CStringArray rows;
        {
            // The inner block ends this statement before IsSessionLive uses the same connection.
            dbms::Stmt st(m_pdb->m_hdbc);
            st.Query("SELECT DISTINCT USER_ID FROM USERTABLE");
            while (st.Fetch()) rows.Add(st.Text(1).c_str());
        }
        for (int i = 0; i < rows.GetSize(); ++i) {
            bool listed = rows[i] == m_connect_id;
            for (int k = 0; k < ids.GetSize() && !listed; ++k) listed = ids[k] == rows[i];
            // An id that is not of the form "[spid][login time]" counts as ended here, and its
            // rows are deleted.
            if (!listed && !IsSessionLive(m_pdb, rows[i])) dead.Add(rows[i]);
        }
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
    // The result is that of the last deletion, or SQL_NO_DATA when there was nothing to delete.
    short rc = SQL_NO_DATA;
    for (int i = 0; i < dead.GetSize(); ++i) rc = Exec("DELETE FROM USERTABLE WHERE USER_ID = ?", {(LPCTSTR)dead[i]});
    return rc;
}

// Gives two arrays in step, so that logins[i] belongs to ids[i]. A session that ends between the
// two queries leaves an empty login in its place.
void CDBSystem::GetAllUser(CStringArray& ids, CStringArray& logins)
{
    EnumAppSessions(m_pdb, ids);
    for (int i = 0; i < ids.GetSize(); ++i) {
        CString login;
        GetSessionLoginName(m_pdb, SpidOf(ids[i]), login);
        logins.SetAtGrow(i, login);
    }
}

// Reads one text column of a client's own row, cut to 255 characters. The value is set only on
// SQL_SUCCESS; without such a row the result is SQL_NO_DATA. The column name becomes part of the
// SQL text and must come from the code.
short CDBSystem::GetUserTbl(const char* column, CString& value, const char* id)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    CString sql;
    sql.Format("SELECT [%s] FROM USERTABLE WHERE USER_ID = ? AND USER_SUBNO = 0", column);
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        SQLRETURN rc = st.TryExec((LPCTSTR)m_pdb->TranslateSQL(sql), {(LPCTSTR)OwnIdOr(id)});
        if (!SQL_SUCCEEDED(rc)) return (short)rc;
        if (!st.Fetch()) return SQL_NO_DATA;
        CString v = st.Text(1).c_str();
        if (strcmp(column, "USER_NAME") == 0) {
            // Drops the computer part InsertUser appended: "user1[{PC01}]" becomes "user1".
            int b = v.Find('[');
            if (b >= 0) v = v.Left(b);
        }
        value = v.Left(255);
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

short CDBSystem::GetUserTbl(const char* column, int& value, const char* id)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    CString sql;
    sql.Format("SELECT [%s] FROM USERTABLE WHERE USER_ID = ? AND USER_SUBNO = 0", column);
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        SQLRETURN rc = st.TryExec((LPCTSTR)m_pdb->TranslateSQL(sql), {(LPCTSTR)OwnIdOr(id)});
        if (!SQL_SUCCEEDED(rc)) return (short)rc;
        if (!st.Fetch()) return SQL_NO_DATA;
        value = (int)st.Int(1, 0);
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

// Changes the client's own row and leaves its messages alone. It does not create a row: with none
// to update, the result is SQL_NO_DATA.
short CDBSystem::SetUserTbl(const char* column, CString& value, const char* id)
{
    CString sql;
    sql.Format("UPDATE USERTABLE SET [%s] = ? WHERE USER_ID = ? AND USER_SUBNO = 0", column);
    return Exec(sql, {dbms::Param::TextOrNull((LPCTSTR)value), (LPCTSTR)OwnIdOr(id)});
}

short CDBSystem::SetUserTbl(const char* column, int& value, const char* id)
{
    CString sql;
    sql.Format("UPDATE USERTABLE SET [%s] = ? WHERE USER_ID = ? AND USER_SUBNO = 0", column);
    return Exec(sql, {value, (LPCTSTR)OwnIdOr(id)});
}

// The condition is the caller's own SQL text (built from numbers and the
// quoted connection id).
int CDBSystem::GetCountUserTbl(const char* condition)
{
    // An error counts as 0, the same as no matching row. Callers for whom the difference matters
    // need another way to ask.
    if (!m_pdb || !m_pdb->IsOpen()) return 0;
    CString sql;
    sql.Format("SELECT COUNT(*) FROM USERTABLE WHERE %s", condition);
    try {
        auto v = dbms::QueryValue(m_pdb->m_hdbc, (LPCTSTR)m_pdb->TranslateSQL(sql));
        return v ? atoi(v->c_str()) : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

// The client whose row is marked as owner of the construction. Without one the result is
// SQL_NO_DATA and id stays unchanged.
short CDBSystem::GetOwnerID(int construction, CString& id)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        st.Exec("SELECT USER_ID FROM USERTABLE WHERE CON_RECNO = ? AND OWNER_FLAG = 1", {construction});
        if (!st.Fetch()) return SQL_NO_DATA;
        id = st.Text(1).c_str();
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

// The shorter forms fill in box 0 and this client as sender; the form with five parameters does
// the work.
short CDBSystem::QueUserMsg(const char* text, int kind, const char* to)
{
    return QueUserMsg(text, 0, kind, NULL, to);
}

short CDBSystem::QueUserMsg(const char* text, int box, int kind, const char* to)
{
    return QueUserMsg(text, box, kind, NULL, to);
}

short CDBSystem::QueUserMsg(const char* text, int box, int kind, const char* from, const char* to)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    // Null stands for this client on either side.
    CString recipient = OwnIdOr(to), sender = OwnIdOr(from);
    CString login;
    GetSessionLoginName(m_pdb, SpidOf(recipient), login);
    if (login.IsEmpty()) return SQL_NO_DATA;   // the recipient's connection has ended
    // The number is taken and the row written under the table's lock, so
    // two senders never pick the same number.
    BOOL own = m_pdb->BeginTrans();
    // The value of own decides three things: whether the table is locked, and whether this call
    // commits or rolls back. If BeginTrans did not succeed, ending a transaction is not this
    // call's business.
    short rc;
    try {
        if (own) m_pdb->GetDialect().LockTable(m_pdb->m_hdbc, kUserTable);
        auto v = dbms::QueryValue(m_pdb->m_hdbc, "SELECT MAX(USER_SUBNO) FROM USERTABLE WHERE USER_ID = ?",
                                  {(LPCTSTR)recipient});
        // With a client row alone the maximum is 0 and the message gets 1; after a highest number
        // of 3 it gets 4. With no rows the maximum is null and the number is again 1. Number 0
        // thus stays reserved for the client row.
        int next = (v && !v->empty() ? atoi(v->c_str()) : 0) + 1;
        dbms::Stmt st(m_pdb->m_hdbc);
        // A message uses the columns in its own way: CAB_RECNO holds the box, USER_FLAG the kind,
        // USER_NAME the recipient's login and the last column the sender's id.
        rc = (short)st.TryExec((LPCTSTR)m_pdb->TranslateSQL(
                                   "INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CAB_RECNO, USER_FLAG, USER_NAME, "
                                   "USER_MESS, [予備1]) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                               {(LPCTSTR)recipient, next, box, kind, (LPCTSTR)login, text ? text : "",
                                (LPCTSTR)sender});
    } catch (const dbms::Error& e) {
        rc = (short)e.rc;
    }
    // Either way the transaction ends here, and the table lock with it.
    if (own) {
        if (SQL_SUCCEEDED(rc)) m_pdb->CommitTrans(); else m_pdb->Rollback();
    }
    return rc;
}

short CDBSystem::QueAllUserMsg(int kind, CString& text)
{
    CStringArray ids, logins;
    GetAllUser(ids, logins);
    short rc = 0;
    for (int i = 0; i < ids.GetSize(); ++i) {
        if (ids[i] == m_connect_id) continue;
        CString row;
        // Sessions without a client row get no message, for example a program that is still
        // starting. The result of the whole call is that of the last message sent, or 0 when none
        // was.
        if (GetUserTbl("USER_ID", row, ids[i]) != SQL_SUCCESS) continue;
        rc = QueUserMsg(text, kind, ids[i]);
    }
    return rc;
}

short CDBSystem::QueSameConUserMsg(int construction, int kind, CString& text)
{
    return QueSameConUserMsg(construction, 0, kind, text);
}

// Sends to the other clients whose own row names the same construction. The return value is -1 if
// they cannot be read and SQL_NO_DATA otherwise; the outcome of the single messages is not
// reported.
short CDBSystem::QueSameConUserMsg(int construction, int box, int kind, CString& text)
{
    if (!m_pdb || !m_pdb->IsOpen()) return -1;
    // The recipients are gathered first, so that the reading statement has ended when QueUserMsg
    // begins its transaction on the same connection.
    CStringArray ids;
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        if (!SQL_SUCCEEDED(st.TryExec("SELECT USER_ID FROM USERTABLE WHERE CON_RECNO = ? AND USER_SUBNO = 0 "
                                      "AND USER_ID <> ?",
                                      {construction, (LPCTSTR)m_connect_id})))
            return -1;
        while (st.Fetch()) ids.Add(st.Text(1).c_str());
    } catch (const dbms::Error&) {
        return -1;
    }
    for (int i = 0; i < ids.GetSize(); ++i) QueUserMsg(text, box, kind, ids[i]);
    return SQL_NO_DATA;
}

BOOL CDBSystem::IsLinkLost()
{
    // No open connection is not a lost one, so the answer is FALSE.
    if (!m_pdb || !m_pdb->IsOpen()) return FALSE;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(m_pdb->m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
                   dead == SQL_CD_TRUE
               ? TRUE
               : FALSE;
}

BOOL CDBSystem::ProbeLink()
{
    if (!m_pdb || !m_pdb->IsOpen()) return FALSE;
    // The driver does not always mark a connection dead whose session the
    // server ended (a restart, an administrator): the probe's own answer,
    // a connection exception or the session's end, says so too.
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        // Just an error that means a broken link decides the matter here. Any other outcome leaves
        // the answer to the driver's own mark in IsLinkLost.
        if (!SQL_SUCCEEDED(st.TryExec("SELECT 1")) && dbms::IsLinkFailure(st.LastDiag().state)) return TRUE;
    } catch (const dbms::Error& e) {
        if (dbms::IsLinkFailure(e.diag.state)) return TRUE;
    }
    return IsLinkLost();
}

// Reads the waiting message with the lowest number, the oldest one, and returns that number. The
// row stays in the table, so the caller must pass the number to RemoveUserMsg or the same message
// is read again. No message and an error both give -1.
int CDBSystem::GetUserMsg(CString& text, CString& from, int& box, int& kind, const char* id)
{
    if (!m_pdb || !m_pdb->IsOpen()) return -1;
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        st.Exec((LPCTSTR)m_pdb->TranslateSQL("SELECT USER_SUBNO, CAB_RECNO, USER_FLAG, USER_MESS, [予備1] "
                                             "FROM USERTABLE WHERE USER_ID = ? AND USER_SUBNO <> 0 "
                                             "ORDER BY USER_SUBNO"),
                {(LPCTSTR)OwnIdOr(id)});
        if (!st.Fetch()) return -1;
        int subno = (int)st.Int(1);
        box = (int)st.Int(2);
        kind = (int)st.Int(3);
        text = CString(st.Text(4).c_str()).Left(255);
        from = CString(st.Text(5).c_str()).Left(255);
        return subno;
    } catch (const dbms::Error&) {
        return -1;
    }
}

int CDBSystem::GetUserMsg(CString& text, CString& from, int& kind, const char* id)
{
    int box = 0;
    return GetUserMsg(text, from, box, kind, id);
}

// The number must be one GetUserMsg returned: 0 would delete the client's own row.
short CDBSystem::RemoveUserMsg(int subno, const char* id)
{
    return Exec("DELETE FROM USERTABLE WHERE USER_ID = ? AND USER_SUBNO = ?", {(LPCTSTR)OwnIdOr(id), subno});
}

int CDBSystem::IsSameUser(const char* id1, const char* id2)
{
    CString l1, l2, admin, pw;
    GetSessionLoginName(m_pdb, SpidOf(id1), l1);
    GetSessionLoginName(m_pdb, SpidOf(id2), l2);
    GetAdminLogin(admin, pw);
    // The administrator login does not count as the same user, because several people may work
    // under it at once.
    return l1 == l2 && l1 != admin ? TRUE : FALSE;
}

int CDBSystem::CanEdit()
{
    CStringArray ids;
    EnumAppSessions(m_pdb, ids);
    for (int i = 0; i < ids.GetSize(); ++i)
        if (ids[i] != m_connect_id) return FALSE;
    return TRUE;
}

int CDBSystem::CountAllNetUser()
{
    int count = 0;
    CString last;
    bool first = true;
    for (const auto& s : Sessions(m_pdb)) {
        if (s.program != PB_APP_NAME) continue;
        // A host counts once as long as its sessions stand next to each other in the list; just
        // the last host is remembered.
        if (first || last != s.host.c_str()) {
            ++count;
            last = s.host.c_str();
            first = false;
        }
    }
    // This computer is taken off: sessions from PC1, PC1 and PC2 make two hosts and the result 1.
    return count - 1;
}

// ----------------------------------------------------------- activity flags

int CDBSystem::IsMovePicUserTbl(long box)
{
    // Looks for another client that is moving pictures: 2 means that the box is its destination, 1
    // that it is its source. The two columns are those SetMoveFlagUserTbl fills, as text, hence
    // the quoted number. The connection must exist, since the dialect quotes the own id.
    CString cond;
    cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND USER_MESS = '%ld' AND USER_FLAG = 1",
                m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str(), box);
    if (GetCountUserTbl(cond) > 0) return 2;
    cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND [予備1] = '%ld' AND USER_FLAG = 1",
                m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str(), box);
    return GetCountUserTbl(cond) > 0 ? 1 : 0;
}

// Gives 3 when another client has marked the box with flag 2 through SetRegFlagUserTbl. The code
// differs from those of the move check, so callers can tell the reasons apart.
int CDBSystem::IsRegPicUserTbl(long box)
{
    CString cond;
    cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND USER_MESS = '%ld' AND USER_FLAG = 2",
                m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str(), box);
    return GetCountUserTbl(cond) > 0 ? 3 : 0;
}

// Gives 4 when another client's row stands on this box with flag 0x4000. The box is taken from
// CAB_RECNO here, not from the text columns.
int CDBSystem::IsReloadThumbUserTbl(long box)
{
    CString cond;
    cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND CAB_RECNO = %ld AND USER_FLAG = %d",
                m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str(), box, 0x4000);
    return GetCountUserTbl(cond) > 0 ? 4 : 0;
}

int CDBSystem::IsMasterUserTbl()
{
    CString cond;
    cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND USER_FLAG = %d",
                m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str(), 0x20000);
    return GetCountUserTbl(cond) > 0 ? TRUE : FALSE;
}

namespace {

// The first reason found is returned, so the order sets the priority: source before destination,
// and move, registration, reload within each. The assignments inside the conditions keep the code
// of the check that answered.
int MoveChecks(long source, long destination)
{
    int r;
    if ((r = CDBSystem::IsMovePicUserTbl(source)) || (r = CDBSystem::IsRegPicUserTbl(source)) ||
        (r = CDBSystem::IsReloadThumbUserTbl(source)))
        return r;
    if ((r = CDBSystem::IsMovePicUserTbl(destination)) || (r = CDBSystem::IsRegPicUserTbl(destination)) ||
        (r = CDBSystem::IsReloadThumbUserTbl(destination)))
        return r;
    return 0;
}

// The second parameter is there to fit the signature SetActivityFlag calls.
int RegChecks(long box, long)
{
    int r;
    if ((r = CDBSystem::IsMovePicUserTbl(box)) || (r = CDBSystem::IsRegPicUserTbl(box)) ||
        (r = CDBSystem::IsReloadThumbUserTbl(box)))
        return r;
    return 0;
}

int MasterChecks(long, long) { return CDBSystem::IsMasterUserTbl() ? 1 : 0; }

}  // namespace

// Flags are set under the COUNTTABLE lock, so that the check and the write
// are one step for all clients.
int CDBSystem::SetActivityFlag(int flag, const CString& mess, const CString* reserve, int (*check)(long, long),
                               long a, long b)
{
    if (!m_pdb || !m_pdb->IsOpen()) return 0;
    CRecset rs(m_pdb);
    // The transaction must begin before COUNTTABLE is opened, so that the lock lasts until the
    // commit at the end.
    rs.BeginTrans();
    try {
        if (!rs.Open("SELECT * FROM COUNTTABLE")) {
            rs.RollbackTrans();
            return 0;
        }
    } catch (CDBException* e) {
        e->Delete();
        rs.RollbackTrans();
        return 0;
    }
    // Nonzero means that another client is in the way: nothing is written, and the code goes back
    // to the caller as the reason.
    int result = check(a, b);
    if (result == 0) {
        // The new flag is added to those already set: 0x4000 with flag 1 becomes 0x4001.
        int value = 0;
        GetUserTbl("USER_FLAG", value, NULL);
        value |= flag;
        SetUserTbl("USER_FLAG", value, NULL);
        // The texts belong to the flag. An empty mess, as for the master flag, leaves both columns
        // alone; a text without reserve empties the second one, so that no source of an earlier
        // move remains.
        if (!mess.IsEmpty()) {
            CString m = mess;
            SetUserTbl("USER_MESS", m, NULL);
            CString r = reserve ? *reserve : CString();
            SetUserTbl("予備1", r, NULL);
        }
    }
    // An error while closing is dropped, so that the commit below still runs and releases the
    // lock.
    try {
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
    rs.CommitTrans();
    return result;
}

// The destination goes to USER_MESS and the source to the other column, which is the layout
// IsMovePicUserTbl reads. After a move from 12 to 30, other clients get 1 for box 12 and 2 for box
// 30.
int CDBSystem::SetMoveFlagUserTbl(long source, long destination)
{
    CString mess, reserve;
    mess.Format("%ld", destination);
    reserve.Format("%ld", source);
    return SetActivityFlag(1, mess, &reserve, MoveChecks, source, destination);
}

int CDBSystem::SetRegFlagUserTbl(long box)
{
    CString mess;
    mess.Format("%ld", box);
    return SetActivityFlag(2, mess, NULL, RegChecks, box, 0);
}

int CDBSystem::SetMasterFlagUserTbl()
{
    return SetActivityFlag(0x20000, CString(), NULL, MasterChecks, 0, 0);
}

// Adds one numeric column of the matching rows to values, which is not emptied first. The
// condition is SQL text of the caller.
short CDBSystem::GetUserTblEnum(const char* column, const char* condition, CDWordArray& values)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    CString sql;
    sql.Format("SELECT [%s] FROM USERTABLE WHERE %s", column, condition);
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        SQLRETURN rc = st.TryExec((LPCTSTR)m_pdb->TranslateSQL(sql));
        if (!SQL_SUCCEEDED(rc)) return (short)rc;
        while (st.Fetch()) values.Add((DWORD)st.Int(1, 0));
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

short CDBSystem::GetUserTblEnum(const char* column1, const char* column2, const char* condition,
                                CStringArray& values1, CStringArray& values2)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    CString sql;
    sql.Format("SELECT [%s],[%s] FROM USERTABLE WHERE %s", column1, column2, condition);
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        SQLRETURN rc = st.TryExec((LPCTSTR)m_pdb->TranslateSQL(sql));
        if (!SQL_SUCCEEDED(rc)) return (short)rc;
        while (st.Fetch()) {
            values1.Add(CString(st.Text(1).c_str()).Left(255));
            values2.Add(CString(st.Text(2).c_str()).Left(255));
        }
        // Unlike the form with one column, a complete read ends with SQL_NO_DATA here, so callers
        // must not test for SQL_SUCCESS.
        return SQL_NO_DATA;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

namespace {

// The boxes of the client rows the condition picks whose clients are still
// there: a client that ended without leaving (a crash, a killed process)
// keeps its row until some start clears it, and must not hold a box for the
// others meanwhile, as for the photo locks. A session the engine cannot be
// asked about counts as there. Throws dbms::Error when the rows cannot be read.
void LiveClientBoxes(CDatabase* db, const CString& condition, CDWordArray& boxes)
{
    // The rows are copied and the statement ended before the engine is asked about sessions on the
    // same connection.
    std::vector<std::pair<long, std::string>> rows;
    {
        dbms::Stmt st(db->m_hdbc);
        st.Query("SELECT CAB_RECNO, USER_ID FROM USERTABLE WHERE " + std::string((LPCTSTR)db->TranslateSQL(condition)));
        while (st.Fetch()) rows.emplace_back((long)st.Int(1, 0), st.Text(2));
    }
    // Each id is asked about once, even if several rows carry it.
    std::map<std::string, bool> live;
    for (const auto& r : rows) {
        auto it = live.find(r.second);
        if (it == live.end()) {
            // An id not of the "[session][login time]" form (written by
            // another program) cannot be asked about either.
            bool there = true;
            try {
                if (!SpidOf(r.second.c_str()).IsEmpty() && !LoginTimeOf(r.second.c_str()).IsEmpty())
                    there = IsSessionLive(db, r.second.c_str());
            } catch (const dbms::Error&) {
            }
            it = live.emplace(r.second, there).first;
        }
        // One entry per row: a box used by two live clients appears twice.
        if (it->second) boxes.Add((DWORD)r.first);
    }
}

}  // namespace

// Adds the boxes other live clients are in. For construction -1 the boxes are found through
// CABINET; for the rest, the construction in the client row itself decides.
short CDBSystem::GetOtherUserAccessCab(long construction, CDWordArray& boxes)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    CString own = m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str();
    CString cond;
    if (construction == -1)
        cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND CAB_RECNO IN (SELECT CAB_RECNO FROM CABINET WHERE "
                    "CON_RECNO = -1)",
                    (LPCTSTR)own);
    else
        cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND CON_RECNO = %ld", (LPCTSTR)own, construction);
    try {
        LiveClientBoxes(m_pdb, cond, boxes);
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

int CDBSystem::IsOtherUserAccessCab(long construction, long box)
{
    if (!m_pdb || !m_pdb->IsOpen()) return FALSE;
    CString own = m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str();
    CString cond;
    if (construction == -1)
        cond.Format("USER_ID <> %s AND CAB_RECNO = %ld", (LPCTSTR)own, box);
    else
        cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND CON_RECNO = %ld AND CAB_RECNO = %ld", (LPCTSTR)own,
                    construction, box);
    CDWordArray boxes;
    try {
        LiveClientBoxes(m_pdb, cond, boxes);
    } catch (const dbms::Error&) {
        // If the rows or their sessions cannot be examined, a plain count decides, without sorting
        // out ended clients.
        return GetCountUserTbl(cond) > 0 ? TRUE : FALSE;
    }
    return boxes.GetSize() > 0 ? TRUE : FALSE;
}

// Fills two arrays in step, one pair for each other client that is moving or registering. A
// registration has no source, and its empty text becomes 0: registering into box 30 gives the pair
// 0 and 30. The connection must exist when this is called.
void CDBSystem::GetMoveCab(long construction, CDWordArray& sources, CDWordArray& destinations)
{
    CString own = m_pdb->GetDialect().QuoteLiteral((LPCTSTR)m_connect_id).c_str();
    CString cond;
    if (construction == -1)
        cond.Format("USER_ID <> %s AND USER_FLAG IN (1, 2) AND CAB_RECNO IN (SELECT CAB_RECNO FROM CABINET WHERE "
                    "CON_RECNO = -1)",
                    (LPCTSTR)own);
    else
        cond.Format("USER_ID <> %s AND USER_SUBNO = 0 AND CON_RECNO = %ld AND USER_FLAG IN (1, 2)", (LPCTSTR)own,
                    construction);
    CStringArray src, dst;
    GetUserTblEnum("予備1", "USER_MESS", cond, src, dst);
    for (int i = 0; i < src.GetSize(); ++i) {
        sources.Add((DWORD)atol(src[i]));
        destinations.Add((DWORD)atol(dst[i]));
    }
}

// Nonzero means locked. Kinds 0, 1 and 2 each test one right and lock as soon as it is missing on
// one of the three tables. Kinds 10, 20 and 30 look at one table and lock when none of the bits 2,
// 4 and 8 is set (0xE is their sum). With a mask of 3 for all tables, kind 0 is open, kind 1
// locked and kind 10 open. An unknown kind is not locked.
int CDBSystem::IsLock(int kind)
{
    switch (kind) {
    case 0: return !(m_con_perm & 2) || !(m_cab_perm & 2) || !(m_pic_perm & 2);
    case 1: return !(m_con_perm & 8) || !(m_cab_perm & 8) || !(m_pic_perm & 8);
    case 2: return !(m_con_perm & 4) || !(m_cab_perm & 4) || !(m_pic_perm & 4);
    case 10: return (m_con_perm & 0xE) == 0;
    case 20: return (m_cab_perm & 0xE) == 0;
    case 30: return (m_pic_perm & 0xE) == 0;
    default: return 0;
    }
}
