#include "AdminLogin.h"
#include "win/savefile.h"

#include <dlfcn.h>
#include <errno.h>
#include <grp.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

// Any object of this library tells dladdr which file the library is.
const int s_anchor = 0;

std::string ProgramFolder()
{
    Dl_info info;
    if (dladdr(&s_anchor, &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        size_t slash = p.rfind('/');
        if (slash != std::string::npos) return p.substr(0, slash);
    }
    return ".";
}

}  // namespace

bool ReadIni(const std::string& path, const char* section, const char* key, std::string& value)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char line[1024];
    bool in = false, found = false;
    while (!found && fgets(line, sizeof line, f)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r' || l.back() == ' ')) l.pop_back();
        size_t b = l.find_first_not_of(' ');
        if (b == std::string::npos || l[b] == '#' || l[b] == ';') continue;
        l = l.substr(b);
        if (l[0] == '[') {
            in = strcasecmp(l.substr(1, l.find(']') - 1).c_str(), section) == 0;
            continue;
        }
        size_t eq = l.find('=');
        if (in && eq != std::string::npos) {
            std::string k = l.substr(0, eq);
            while (!k.empty() && k.back() == ' ') k.pop_back();
            if (strcasecmp(k.c_str(), key) == 0) {
                value = l.substr(eq + 1);
                size_t vb = value.find_first_not_of(' ');
                value = vb == std::string::npos ? std::string() : value.substr(vb);
                found = true;
            }
        }
    }
    fclose(f);
    return found;
}

namespace {

std::string SystemFolder()
{
    const char* sys = getenv("NX_SYSTEM_CONFIG_DIR");
    return sys && *sys ? sys : "/etc/nxsuite";
}

std::string SecretPath() { return SystemFolder() + "/loginadmin.secret"; }

// The group that may read the administrator password besides its owner
// ([admin] group); none when not set or unknown.
bool SecretGroup(gid_t& gid)
{
    std::string name;
    if (!ReadIni(SystemFolder() + "/loginadmin.ini", "admin", "group", name) || name.empty()) return false;
    struct group* g = getgrnam(name.c_str());
    if (!g) return false;
    gid = g->gr_gid;
    return true;
}

}  // namespace

CString GetLoginSetting(const char* section, const char* key)
{
    std::string value;
    if (ReadIni(SystemFolder() + "/loginadmin.ini", section, key, value)) return value.c_str();
    if (ReadIni(ProgramFolder() + "/loginadmin.ini", section, key, value)) return value.c_str();
    return CString();
}

BOOL GetAdminLogin(CString& user, CString& password)
{
    user = GetLoginSetting("admin", "user");
    password.Empty();
    if (user.IsEmpty()) return FALSE;
    // The password the server set-up made, in a file that only its owner
    // (and the administrators' group) may read; else a password the site
    // put into its own settings file. The installed file holds none.
    std::string value;
    struct stat st;
    std::string secret = SecretPath();
    if (stat(secret.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0) &&
        (st.st_mode & 007) == 0 && ReadIni(secret, "admin", "password", value) && !value.empty()) {
        password = value.c_str();
        return TRUE;
    }
    if (ReadIni(SystemFolder() + "/loginadmin.ini", "admin", "password", value) && !value.empty()) {
        password = value.c_str();
        return TRUE;
    }
    return FALSE;
}

CString AdminLoginSetupText()
{
    return ("管理者ログインのパスワードが見つかりません（" + SecretPath() +
            "）。\nサーバーを管理するアカウントでサーバーユーティリティを起動し、"
            "「データベースの作成」を実行してください。")
        .c_str();
}

CString MakeRandomPassword(int length)
{
    // Letters and digits only, drawn without bias from the system's random
    // source.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const unsigned n = sizeof kAlphabet - 1;
    std::string out;
    while ((int)out.size() < length) {
        unsigned char buf[64];
        ssize_t got = getrandom(buf, sizeof buf, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            return CString();
        }
        for (ssize_t i = 0; i < got && (int)out.size() < length; ++i)
            if (buf[i] < 256 - 256 % n) out += kAlphabet[buf[i] % n];
    }
    return out.c_str();
}

BOOL SetAdminPassword(const CString& password)
{
    if (password.IsEmpty() || password.FindOneOf("\r\n") >= 0) return FALSE;
    gid_t gid;
    unsigned group = 0;
    bool hasGroup = SecretGroup(gid);
    if (hasGroup) group = (unsigned)gid;
    std::string text = "[admin]\npassword=" + std::string((LPCTSTR)password) + "\n";
    return win::WritePrivateFile(SecretPath(), text, hasGroup ? &group : nullptr) ? TRUE : FALSE;
}

int CreateServerTables(CDatabase* db, const char* dataFolder, int userEntry)
{
    if (!db || !db->IsOpen()) return 0;
    dbms::Dialect& d = db->GetDialect();
    try {
        dbms::Stmt st(db->m_hdbc);
        st.TryExec("DROP TABLE USERPASSTABLE");
        st.TryExec("DROP TABLE dbpath");
        st.TryExec("DROP TABLE LOGTABLE");
        st.Exec(dbms::TranslateSql(d.GetEngine(),
                                   "CREATE TABLE USERPASSTABLE ([USER_TYPE] " + d.ColumnType(SQL_VARCHAR, 127) +
                                       ",[USER_NO] " + d.ColumnType(SQL_INTEGER, -1) + ",[USER_NAME] " +
                                       d.ColumnType(SQL_VARCHAR, 127) + ",[予備] " + d.ColumnType(SQL_VARCHAR, 255) +
                                       ",[USER_PASSWD] " + d.ColumnType(SQL_VARCHAR, 255) + ")"));
        st.Exec("CREATE TABLE dbpath (path " + d.ColumnType(SQL_VARCHAR, 256) + ", UserEntryFlg " +
                d.ColumnType(SQL_INTEGER, -1) + ", MaxLogCnt " + d.ColumnType(SQL_INTEGER, -1) + ", LogCnt " +
                d.ColumnType(SQL_INTEGER, -1) + ", RefDate " + d.ColumnType(SQL_VARCHAR, 127) + ")");
        st.Exec(dbms::TranslateSql(d.GetEngine(),
                                   "CREATE TABLE LOGTABLE ([NO] " + d.ColumnType(SQL_INTEGER, -1) + ",[USER_NAME] " +
                                       d.ColumnType(SQL_VARCHAR, 127) + ",[COMMAND] " + d.ColumnType(SQL_VARCHAR, 255) +
                                       ",[予備] " + d.ColumnType(SQL_VARCHAR, 255) + ",[DATE] " +
                                       d.ColumnType(SQL_VARCHAR, 127) + ")"));
        st.Exec("INSERT INTO dbpath (path, UserEntryFlg, MaxLogCnt, LogCnt) VALUES (?, ?, 1000, 0)",
                {dataFolder ? dataFolder : "", userEntry});
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

BOOL SetPasswordDigest(CDatabase* db, const char* login, const char* password)
{
    if (!db || !db->IsOpen() || !login) return FALSE;
    char digest[41];
    CSha1().GetHexDigest(password ? password : "", digest);
    try {
        dbms::Stmt st(db->m_hdbc);
        auto found = dbms::QueryValue(db->m_hdbc, "SELECT USER_NAME FROM USERPASSTABLE WHERE USER_NAME = ?", {login});
        if (found && *found == login) {
            st.Exec("UPDATE USERPASSTABLE SET USER_PASSWD = ? WHERE USER_NAME = ?", {digest, login});
        } else {
            st.Exec(dbms::TranslateSql(db->GetDialect().GetEngine(),
                                       "INSERT INTO USERPASSTABLE (USER_TYPE, USER_NO, USER_NAME, [予備], USER_PASSWD) "
                                       "VALUES ('SQL', 0, ?, NULL, ?)"),
                    {login, digest});
        }
    } catch (const dbms::Error&) {
        return FALSE;
    }
    return TRUE;
}
