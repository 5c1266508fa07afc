#include "ServerCreate.h"

#include <afxdb.h>

#include <ctime>

#include "Agent.h"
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

}  // namespace

int CreateServerDatabase(const ServerLogin& sa, const CreateRequest& request, const AskFunction& ask, CString& message)
{
    std::string database = (LPCTSTR)ServerDatabaseName(request.database);
    dbms::Dialect& pg = dbms::Dialect::Get(dbms::Engine::PostgreSQL);
    Cdblink admin;
    if (admin.OpenConnect(ServerConnect(GetServerSetting("maintenance", "postgres"), sa.user.c_str(),
                                        sa.password.c_str())) != 0) {
        message = "SA（システム管理者）のパスワードを入力してください。";
        return -1;
    }
    bool exists = admin.SelectSQL("SELECT 1 FROM pg_database WHERE datname = ?", {dbms::Param(database)}) == 0 &&
                  admin.NextRec() == 0;
    if (exists) {
        if (!ask("既にＤＢが存在します。このＤＢを初期化してもよろしいですか？") ||
            !ask("ＤＢを初期化するとユーザー情報（登録したユーザー名）、データフォルダも削除されますがよろしいですか？")) {
            message = "データベースの作成は中断されました。";
            return 2;
        }
        // The logins the suite registered in the old database go with it;
        // no other role of the server is touched.
        std::vector<std::string> logins;
        {
            Cdblink old;
            if (old.OpenConnect(ServerConnect(database.c_str(), sa.user.c_str(), sa.password.c_str())) == 0 &&
                old.SelectSQL("SELECT USER_NAME FROM USERPASSTABLE") == 0)
                while (old.NextRec() == 0) logins.push_back((LPCTSTR)old.GetValue(1));
        }
        if (admin.ExecSQL(("DROP DATABASE " + pg.QuoteIdent(database)).c_str()) != 0) {
            message = "DROP DATABASEできませんでした。\nサーバーに接続しているユーザーがいないか確認して下さい。";
            return -1;
        }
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
    if (admin.ExecSQL(("CREATE DATABASE " + pg.QuoteIdent(database) + " ENCODING 'UTF8' TEMPLATE template0").c_str()) != 0) {
        message = "CREATE DATABASEできませんでした。";
        return -1;
    }
    admin.CloseDB();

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
        if (db.ExecSQL("INSERT INTO dbpath (path, UserEntryFlg, MaxLogCnt, LogCnt, RefDate) VALUES (?, 1, ?, 0, ?)",
                       {(LPCTSTR)(GetServerComputerName() + "\\" + request.shareName), request.maxLogCount,
                        (LPCTSTR)Today()}) != 0) {
            message = "insert into";
            return -1;
        }
    }
    EnsureAgentDatabase(sa);

    std::string errors;
    if (!CServerSchemaScript(request.database, "").Build(login, request.workDir + "/TABLE.SQL", &errors)) {
        message = ("データベースの作成中にエラーが発生しました。\n" + errors).c_str();
        return -1;
    }
    CMasterImport import(MaxRecno(login, "EMS_RECNO", "ENTMASTER"), MaxRecno(login, "MST_RECNO", "MASTER"));
    CDatabase names;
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
    }
    if (!AddAdminLogin(login, request.adminLogin, request.adminPassword)) {
        message = "データベースの作成中にエラーが発生しました。";
        return -1;
    }
    message = "データベースの作成は正常に終了しました。";
    return 1;
}
