#include "ServerCreate.h"

#include <afxdb.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "AdminLogin.h"
#include "Agent.h"
#include "EntryKey.h"
#include "MasterImport.h"
#include "RegTable.h"
#include "ServerSchema.h"
#include "ServerUsers.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

CString Today()
{
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[16];
    strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
    return buf;
}

void Tell(const CreateRequest& request, int position)
{
    if (request.progress) request.progress(position);
}

}  // namespace

bool OnRemovableDisk(const std::string& folder, const std::string& sysRoot)
{
    std::filesystem::path p = folder;
    std::error_code ec;
    while (!p.empty() && !std::filesystem::exists(p, ec)) p = p.parent_path();
    struct stat st;
    if (p.empty() || stat(p.c_str(), &st) != 0) return false;
    std::string dev = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    std::filesystem::path node = std::filesystem::canonical(sysRoot + "/dev/block/" + dev, ec);
    if (ec) return false;
    // A partition's own folder has no "removable"; its disk's has.
    for (int up = 0; up < 2 && !node.empty(); ++up, node = node.parent_path()) {
        std::ifstream f(node / "removable");
        int removable = 0;
        if (f >> removable) return removable != 0;
    }
    return false;
}

int ClearFolder(const std::string& folder)
{
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return -1;
    int failed = 0;
    std::vector<std::filesystem::path> entries;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return -1;
        entries.push_back(it->path());
    }
    // remove_all removes a link itself, never what it points to.
    for (const auto& e : entries) {
        std::error_code rc;
        std::filesystem::remove_all(e, rc);
        if (rc) ++failed;
    }
    return failed;
}

int UpgradeServerDatabase(const ServerLogin& saOnDb, const ServerLogin& adminOnDb, CString* why)
{
    // The entry login keeps the password clients already hold; a new one
    // is made only when there is none.
    CString entryUser, entryPassword;
    bool made = false;
    if (!GetEntryLogin(entryUser, entryPassword)) {
        entryPassword = MakeEntryPassword();
        made = true;
    }
    if (entryPassword.IsEmpty()) return 0;
    CDatabase db, admin;
    try {
        db.OpenEx(ServerConnect(saOnDb.database.c_str(), saOnDb.user.c_str(), saOnDb.password.c_str()).c_str(),
                  CDatabase::noOdbcDialog);
        admin.OpenEx(
            ServerConnect(adminOnDb.database.c_str(), adminOnDb.user.c_str(), adminOnDb.password.c_str()).c_str(),
            CDatabase::noOdbcDialog);
    } catch (CException* e) {
        e->Delete();
        if (why) *why = "データベースに接続できません。";
        return 0;
    }
    // A database made by an earlier version lacks the owner column of the
    // unsorted boxes.
    try {
        dbms::Stmt(db.m_hdbc).Exec((LPCTSTR)CServerSchemaScript::UnsortedOwnerColumn());
    } catch (const dbms::Error& e) {
        if (why) *why = e.what();
        return 0;
    }
    if (!InstallServerFunctions(&db, &admin, adminOnDb.user.c_str(), entryPassword, why)) return 0;
    return !made || SetEntryPassword(entryPassword) ? 1 : 0;
}

// Fills a new, empty database: its tables, the masters, the logins.
static int BuildServerDatabase(const ServerLogin& sa, const CreateRequest& request, const std::string& database,
                               CString& message);

namespace {

// Everything the creation reads from files is checked before the server is
// touched: a missing file stops it with the old database as it was.
bool FilesPresent(const CreateRequest& request, CString& message)
{
    for (const auto& m : request.masters)
        if (access(m.csvFile.c_str(), R_OK) != 0) {
            message = ("データベースの作成中にエラーが発生しました。\nマスタファイルが見つかりません。\n" + m.csvFile).c_str();
            return false;
        }
    struct stat st;
    if (stat(request.workDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        message = ("データベースの作成中にエラーが発生しました。\n作業フォルダがありません。\n" + request.workDir).c_str();
        return false;
    }
    return true;
}

bool DropDatabase(Cdblink& admin, const std::string& name)
{
    dbms::Dialect& pg = dbms::Dialect::Get(dbms::Engine::PostgreSQL);
    return admin.ExecSQL(("DROP DATABASE IF EXISTS " + pg.QuoteIdent(name)).c_str()) == 0;
}

}  // namespace

int CreateServerDatabase(const ServerLogin& sa, const CreateRequest& request, const AskFunction& ask, CString& message)
{
    if (!FilesPresent(request, message)) return -1;
    std::string database = (LPCTSTR)ServerDatabaseName(request.database);
    // The new database is built under a name of its own and takes the real
    // name only when it is complete: a failure on the way leaves the old
    // database (and its data folder and logins) as they were.
    size_t cut = std::min<size_t>(database.size(), 48);
    while (cut > 0 && cut < database.size() && ((unsigned char)database[cut] & 0xC0) == 0x80) --cut;
    std::string building = database.substr(0, cut) + "_nxbuild";
    dbms::Dialect& pg = dbms::Dialect::Get(dbms::Engine::PostgreSQL);
    Cdblink admin;
    if (admin.OpenConnect(ServerConnect(GetServerSetting("maintenance", "postgres"), sa.user.c_str(),
                                        sa.password.c_str())) != 0) {
        message = "SA（システム管理者）のパスワードを入力してください。";
        return -1;
    }
    bool exists = admin.SelectSQL("SELECT 1 FROM pg_database WHERE datname = ?", {dbms::Param(database)}) == 0 &&
                  admin.NextRec() == 0;
    if (exists &&
        (!ask("既にＤＢが存在します。このＤＢを初期化してもよろしいですか？") ||
         !ask("ＤＢを初期化するとユーザー情報（登録したユーザー名）、データフォルダも削除されますがよろしいですか？"))) {
        message = "データベースの作成は中断されました。";
        return 2;
    }
    // A build that broke off earlier leaves its half-made database behind.
    DropDatabase(admin, building);
    if (admin.ExecSQL(("CREATE DATABASE " + pg.QuoteIdent(building) + " ENCODING 'UTF8' TEMPLATE template0").c_str()) != 0) {
        message = "CREATE DATABASEできませんでした。";
        return -1;
    }
    admin.CloseDB();
    int r = BuildServerDatabase(sa, request, building, message);
    if (!admin.IsOpen() &&
        admin.OpenConnect(ServerConnect(GetServerSetting("maintenance", "postgres"), sa.user.c_str(),
                                        sa.password.c_str())) != 0) {
        message = "SA（システム管理者）のパスワードを入力してください。";
        return -1;
    }
    if (r != 1) {
        DropDatabase(admin, building);
        return r;
    }
    // The logins the suite registered in the old database go with it; no
    // other role of the server is touched.
    std::vector<std::string> logins;
    if (exists) {
        {
            Cdblink old;
            if (old.OpenConnect(ServerConnect(database.c_str(), sa.user.c_str(), sa.password.c_str())) == 0 &&
                old.SelectSQL("SELECT USER_NAME FROM USERPASSTABLE") == 0)
                while (old.NextRec() == 0) logins.push_back((LPCTSTR)old.GetValue(1));
        }
        if (admin.ExecSQL(("DROP DATABASE " + pg.QuoteIdent(database)).c_str()) != 0) {
            DropDatabase(admin, building);
            message = "DROP DATABASEできませんでした。\nサーバーに接続しているユーザーがいないか確認して下さい。";
            return -1;
        }
    }
    if (admin.ExecSQL(("ALTER DATABASE " + pg.QuoteIdent(building) + " RENAME TO " + pg.QuoteIdent(database)).c_str()) !=
        0) {
        message = "データベースの作成中にエラーが発生しました。\nALTER DATABASE RENAME";
        return -1;
    }
    admin.CloseDB();
    if (exists) {
        // The data folder goes with the database it belongs to.
        if (!request.dataFolder.empty()) ClearFolder(request.dataFolder);
        for (const auto& login : logins)
            if (login != (LPCTSTR)request.adminLogin && login != sa.user) {
                try {
                    dbms::Connection c;
                    c.Open(ServerConnect(GetServerSetting("maintenance", "postgres"), sa.user.c_str(),
                                         sa.password.c_str()));
                    dbms::Dialect& d = dbms::Dialect::For(c.Handle());
                    if (d.LoginExists(c.Handle(), login)) d.DropLogin(c.Handle(), login);
                } catch (const dbms::Error&) {
                }
            }
    }
    Tell(request, 90);
    message = "データベースの作成は正常に終了しました。";
    return 1;
}

static int BuildServerDatabase(const ServerLogin& sa, const CreateRequest& request, const std::string& database,
                               CString& message)
{
    ServerLogin login = sa;
    login.database = database;
    {
        Cdblink db;
        if (db.OpenConnect(ServerConnect(database.c_str(), sa.user.c_str(), sa.password.c_str())) != 0 ||
            db.ExecSQL("CREATE TABLE dbpath (path varchar(256), UserEntryFlg integer, MaxLogCnt integer, "
                       "LogCnt integer, RefDate varchar(127))") != 0) {
            message = "CREATE table dbpath";
            return -1;
        }
        // Clients may not register themselves until the server utility's
        // user page allows it.
        if (db.ExecSQL("INSERT INTO dbpath (path, UserEntryFlg, MaxLogCnt, LogCnt, RefDate) VALUES (?, 0, ?, 0, ?)",
                       {(LPCTSTR)(GetServerComputerName() + "\\" + request.shareName), request.maxLogCount,
                        (LPCTSTR)Today()}) != 0) {
            message = "insert into";
            return -1;
        }
    }
    EnsureAgentDatabase(sa);
    {
        // The job log starts anew: one row for the backup and one for the
        // restore, dated today.
        Cdblink agent;
        if (agent.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str())) == 0) {
            agent.ExecSQL("DELETE FROM joblog");
            for (const char* job : {"BackUp", "Restore"})
                agent.ExecSQL("INSERT INTO joblog (job, \"startDateTime\") VALUES (?, ?)", {job, (LPCTSTR)Today()});
        }
    }
    Tell(request, 30);

    std::string errors;
    if (!CServerSchemaScript(request.database, "").Build(login, request.workDir + "/TABLE.SQL", &errors)) {
        message = ("データベースの作成中にエラーが発生しました。\n" + errors).c_str();
        return -1;
    }
    Tell(request, 40);
    Tell(request, 50);
    CMasterImport import(MaxRecno(login, "EMS_RECNO", "ENTMASTER"), MaxRecno(login, "MST_RECNO", "MASTER"));
    CDatabase names;
    int imported = 0;
    for (const auto& m : request.masters) {
        CString why;
        int number = m.masterNo;
        if (!m.name.IsEmpty()) {
            // The name row gives the master its number (the first one 0), as the
            // photo programs list it.
            try {
                if (!names.IsOpen())
                    names.OpenEx(ServerConnect(database.c_str(), sa.user.c_str(), sa.password.c_str()).c_str(),
                                 CDatabase::noOdbcDialog);
                number = CMasterNameTable(&names).AddName(m.name);
            } catch (CException* e) {
                e->Delete();
                number = -1;
            }
            if (number < 0) {
                message = "データベースの作成中にエラーが発生しました。\n" + m.name;
                return -1;
            }
        }
        if (import.ImportBusinessMaster(m.csvFile, number, login, request.workDir, &why) != 1) {
            message = "データベースの作成中にエラーが発生しました。\n" + why;
            return -1;
        }
        if (++imported <= 6) Tell(request, 50 + 2 * imported);
    }
    Tell(request, 70);
    // Without a given password the administrator login gets a new random
    // one, kept where the server utility and the job agent read it.
    CString adminPassword = request.adminPassword.IsEmpty() ? MakeRandomPassword() : request.adminPassword;
    if (adminPassword.IsEmpty() || !AddAdminLogin(login, request.adminLogin, adminPassword)) {
        message = "データベースの作成中にエラーが発生しました。";
        return -1;
    }
    Tell(request, 80);
    if (request.adminPassword.IsEmpty() && !SetAdminPassword(adminPassword)) {
        message = "データベースの作成中にエラーが発生しました。";
        return -1;
    }
    CString why;
    if (!UpgradeServerDatabase(login, {database, (LPCTSTR)request.adminLogin, (LPCTSTR)adminPassword}, &why)) {
        message = "データベースの作成中にエラーが発生しました。\n登録用の関数を作成できませんでした。\n" + why;
        return -1;
    }
    return 1;
}
