// The four checks of the connection checker, apart from its window: each
// reports its progress (0 to 100) and leaves its outcome text; success is
// always "正常に終了しました。". A database connection of the ＳＱＬ or
// 共有フォルダ check that cannot be opened, a failing undo statement and a
// failing lookup of the data folder end the check with the driver's error
// as a CDBException, which the window reports.
#pragma once
#include <afxdb.h>

#include <functional>

#define LINKPROBE_OK_TEXT "正常に終了しました。"

class CLinkChecks {
public:
    std::function<void(int)> m_progress;   // progress of the running check

    // PING: the address of the computer (resolved when address is empty).
    int Ping(const CString& computer, const CString& address, CString& text);
    // The login a check connects with: the administrator login on the
    // server; on a workstation the login typed in the server connection
    // dialog, else the user's own (stored) login, else the entry login; none
    // when this computer has none of them.
    struct Login {
        enum Kind { None, Admin, Own, Entry } kind = None;
        CString user, password;
    };
    static Login ChooseLogin();
    // The login the server connection dialog hands over in the environment
    // (NX_CHECK_USER, NX_CHECK_PASSWORD) becomes this process's typed login;
    // the variables are removed.
    static void TakeHandedLogin();

    // ODBC: the check's login connects through a test data source.
    int Odbc(const CString& computer, CString& text);
    // ＳＱＬ: on the server a test login is created and dropped; on a
    // workstation the check's login runs a statement.
    int Sql(const CString& computer, CString& text);
    // 共有フォルダ: the server's data folder is connected, written and read.
    int Share(const CString& computer, CString& text, CString& shareComputer, CString& shareName);

    // The test data source of the computer (driver, port and database from
    // the login settings).
    int SetTestDsn(const CString& server, const char* dsn);
    int RemoveTestDsn(const char* dsn);
    int TestOdbcConnect(const char* dsn, const CString& user, const CString& password, CString& error);
    int CreateTestLogin(const CString& computer, const CString& login, const CString& password, CString& text);
    int DropTestLogin(const CString& computer, const CString& login, CString& text);

private:
    void Progress(int value)
    {
        if (m_progress) m_progress(value);
    }
    void OpenAdmin(CDatabase& db);
    void OpenAs(CDatabase& db, const CString& user, const CString& password);
    int SqlAs(const CString& computer, const Login& login, CString& text);
};
