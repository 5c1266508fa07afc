#include "StartChecks.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <win/lockfile.h>

#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace fs = std::filesystem;

int ParseHostAdminMode(const CString& commandLine, bool& install)
{
    install = false;
    CString word = commandLine;
    word.TrimLeft();
    int blank = word.Find(' ');
    if (blank >= 0) word = word.Left(blank);
    word.MakeUpper();
    if (word == "CREATEDB") return kModeCreate;
    if (word == "USEREDIT") return kModeUsers;
    if (word == "CONVDB") return kModeConvert;
    if (word == "INITDB") install = true;
    return kModeAll;
}

namespace {

// Walks the document folders for the first lock file. Only real folders are
// walked (a link to a folder may lead back up and never end), and a lock is
// read without following a link or waiting on a FIFO, only as far as a
// lock's text goes: anything else under a lock's name is a lock of nobody known.
int WalkLocks(const fs::path& folder, const std::function<bool(const CString&)>& isClient, CString& user)
{
    std::error_code ec;
    std::vector<fs::path> folders, locks;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        fs::file_status st = e.symlink_status(ec);
        if (ec) continue;
        if (fs::is_directory(st))
            folders.push_back(e.path());
        else if (strcasecmp(e.path().extension().c_str(), ".lck") == 0)
            locks.push_back(e.path());
    }
    std::sort(folders.begin(), folders.end());
    std::sort(locks.begin(), locks.end());
    for (const auto& sub : folders)
        if (WalkLocks(sub, isClient, user)) return 1;
    if (locks.empty()) return 0;
    std::string text;
    if (win::ReadLockFile(locks.front().string(), text) != win::LockFileState::Read) {
        user.Empty();
        return 1;
    }
    std::string line = win::LockTextFirstLine(text);
    size_t open = line.find('['), close = line.find(']');
    if (open == std::string::npos || close == std::string::npos || open > close) {
        user = line.c_str();
        return 1;
    }
    CString host = line.substr(open + 1, close - open - 1).c_str();
    if (isClient && isClient(host)) {
        user = line.substr(close + 1).c_str();
        return 1;
    }
    // The host is gone: the lock is stale.
    fs::remove(locks.front(), ec);
    return 0;
}

}  // namespace

int CheckDocumentLocks(const std::string& dataFolder, const std::function<bool(const CString&)>& isClient,
                       CString& user)
{
    if (dataFolder.empty()) return 0;
    return WalkLocks(fs::path(dataFolder) / "documents", isClient, user);
}

CString RunningClients(const ServerLogin& admin, const CString& adminLogin)
{
    CString list;
    Cdblink link;
    if (link.OpenConnect(ServerConnect(admin.database.c_str(), admin.user.c_str(), admin.password.c_str())) != 0)
        return list;
    if (link.SelectSQL("SELECT DISTINCT usename FROM pg_stat_activity WHERE datname = current_database() AND "
                       "application_name LIKE 'Norvix%' ORDER BY 1") != 0)
        return list;
    while (link.NextRec() == 0) {
        CString name = link.GetValue(1);
        if (name.CompareNoCase(adminLogin) != 0) list += "『" + name + "』";
    }
    return list;
}

int SendExitRequest(const ServerLogin& admin)
{
    Cdblink link;
    if (link.OpenConnect(ServerConnect(admin.database.c_str(), admin.user.c_str(), admin.password.c_str())) != 0)
        return 0;
    std::vector<CString> ids;
    if (link.SelectSQL("SELECT USER_ID FROM USERTABLE") != 0) return 0;
    while (link.NextRec() == 0) ids.push_back(link.GetValue(1));
    bool ok = true;
    for (const auto& id : ids) {
        long next = 1;
        if (link.SelectSQL("SELECT MAX(USER_SUBNO) FROM USERTABLE WHERE USER_ID = ?", {(LPCTSTR)id}) == 0 &&
            link.NextRec() == 0)
            next = atol(link.GetValue(1)) + 1;
        ok = link.ExecSQL("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CAB_RECNO, USER_FLAG, USER_NAME, USER_MESS, "
                          "[予備1]) VALUES (?, ?, 0, 0, ?, ?, 'Admini')",
                          {(LPCTSTR)id, next, "データベース管理者",
                           "データベースのメンテナンスを行います。現在の処理を中断し、Norvixを終了してください。"}) == 0 &&
             ok;
    }
    return ok ? 1 : 0;
}

bool SetDenyOption(const ServerLogin& sa, bool on)
{
    try {
        dbms::Connection c;
        c.Open(ServerConnect(sa.database.c_str(), sa.user.c_str(), sa.password.c_str()));
        dbms::Stmt(c.Handle()).Exec("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
        dbms::Dialect::For(c.Handle()).SetMaintenance(c.Handle(), on);
    } catch (const dbms::Error&) {
        return false;
    }
    return true;
}
