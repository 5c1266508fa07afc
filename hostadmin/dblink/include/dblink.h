// The database connection class of the server utility and the operation
// log of every program: one object is one ODBC connection, opened through a
// data source made for the occasion and closed when the operation is done.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <memory>
#include <string>
#include <vector>

#ifndef DBLINK_API
#define DBLINK_API __attribute__((visibility("default")))
#endif

namespace dbms {
struct Param;
}

class DBLINK_API Cdblink {
public:
    Cdblink();
    ~Cdblink();
    Cdblink(const Cdblink&) = delete;
    Cdblink& operator=(const Cdblink&) = delete;

    // Nonzero when the data source exists.
    int DSNCheck(CString server, CString dsn, CString login, CString passwd);
    // Creates a data source for the database server of that computer. The
    // source opens the server's maintenance database for "sa" and the
    // database named after the computer for every other login, unless
    // database names one. Nonzero when created.
    int SetDSN(int kind, CString server, CString dsn, CString login, CString passwd, CString database = "");
    int DeleteDSN(CString server, CString dsn);

    // -1 when the connection fails, 0 when open.
    int OpenDB(CString dsn, CString login, CString passwd);
    // Opens by connect text (the photo programs' own sources).
    int OpenConnect(const std::string& connect);
    void CloseDB();
    BOOL IsOpen() const;

    // -1 on failure; otherwise the result set stands before its first row.
    // Values from outside go in as bound parameters ("?").
    int SelectSQL(CString sql);
    int SelectSQL(const CString& sql, const std::vector<dbms::Param>& params);
    // 0 when a (further) row became current, nonzero at the end.
    int NextRec();
    // Text of a column of the current row, from 1; empty when none.
    CString GetValue(int col);
    // -1 on failure, 0 when done.
    int ExecSQL(CString sql);
    int ExecSQL(const CString& sql, const std::vector<dbms::Param>& params);
    // The driver's message of the last failure.
    CString GetLastError() const { return m_strError; }

    // The server's login names into m_strList; nonzero on success. Opens
    // its own connection as "sa" when none is open.
    int EnumLoginName(CString server);
    // The logins holding rights in that database into m_strList.
    int EnumUserName(CString database);
    // The user's right bits on a table of the open database.
    int GetUserPermission(CString database, CString object, CString user, int& perm);

    // Appends one entry to the operation log table of the server database
    // named database (the computer name) with the program's name, through a
    // connection of its own, and counts it in dbpath. Nonzero when written.
    int SetLog(CString database, CString program, CString text);
    // The same for the photo programs: the entry goes to the database of
    // the log source (SetLogSource), else of the login library's data source.
    int SetLog(CString text);
    // 1 when the log holds at least its message output value of entries.
    int ChkLog(CString server);
    // 1 when the last backup job of the server reported an error.
    int ChkJobLog(CString server);

    // Where SetLog(text) writes: a connect text and the user name recorded
    // with each entry. An empty connect text returns to the default.
    static void SetLogSource(const CString& connect, const CString& user);

    CStringArray m_strList;

private:
    int Fail(const std::string& message);
    int SetLogOn(const std::string& connect, const CString& user, const CString& text);

    struct Impl;
    std::unique_ptr<Impl> m_p;
    CString m_strError;
};

// Settings of the database server the server utility administers, read
// from "hostadmin.ini" in the system settings folder ($NX_SYSTEM_CONFIG_DIR,
// else /etc/nxsuite), then in the program folder:
//   [server] host, port, maintenance (database), driver, bindir (its tools)
DBLINK_API CString GetServerSetting(const char* key, const char* fallback = "");
// That system settings folder.
DBLINK_API std::string ServerSettingsFolder();
// The "sa" password, from "hostadmin.secret" in the system settings folder
// ([sa] password=...). The file is read only when it belongs to this user
// and nobody else may read it; FALSE otherwise.
DBLINK_API BOOL GetSaPassword(CString& password);
// Stores the "sa" password in that file, created readable by its owner only.
DBLINK_API BOOL SetSaPassword(const CString& password);
// This computer's name as the server utility uses it (the database name).
DBLINK_API CString GetServerComputerName();
// A database's name as the server keeps it.
DBLINK_API CString ServerDatabaseName(const CString& name);
// The connect text of a server database for a login.
DBLINK_API std::string ServerConnect(const CString& database, const CString& login, const CString& passwd);
