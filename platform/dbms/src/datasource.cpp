// User data sources through unixODBC's installer (the user's odbc.ini).
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

#include <odbcinst.h>
#include <pwd.h>
#include <unistd.h>
#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

namespace dbms {

namespace {

std::string InstallerError()
{
    DWORD code = 0;
    char msg[512] = {0};
    WORD len = 0;
    if (SQLInstallerError(1, &code, msg, sizeof msg, &len) == SQL_SUCCESS) return FromUtf8(msg);
    return std::string();
}

// The user's data sources live in $HOME/.odbc.ini, as every other setting
// of the suite follows $HOME. The driver manager itself looks in the
// account's home from the password database unless ODBCINI names the file,
// so ODBCINI is set for it; a file the user named there is kept.
void UseHomeForUserDataSources()
{
    static std::string ours;
    const char* ini = getenv("ODBCINI");
    if (ini && *ini && ours != ini) return;
    const char* home = getenv("HOME");
    if (!home || !*home) return;
    std::string want = std::string(home) + "/.odbc.ini";
    if (!ini || want != ini) setenv("ODBCINI", want.c_str(), 1);
    ours = want;
}
// Before the program's first connection.
[[maybe_unused]] const bool kHomeForUserDataSources = (UseHomeForUserDataSources(), true);

// The user's odbc.ini as the driver manager finds it: ODBCINI (see above),
// else the account's home from the password database.
std::string UserIniPath()
{
    UseHomeForUserDataSources();
    if (const char* ini = getenv("ODBCINI"); ini && *ini) return ini;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::string(pw->pw_dir) + "/.odbc.ini";
    if (const char* home = getenv("HOME"); home && *home) return std::string(home) + "/.odbc.ini";
    return std::string();
}

// The odbc.ini section of a data source name.
std::string Section(const std::string& name) { return name.empty() ? kLocalDataSourceSection : name; }

}  // namespace

const char kLocalDataSourceSection[] = "LocalPhotoDB";

bool CheckDataSourceName(const std::string& name, std::string* message)
{
    static const char kForbidden[] = "[]{}(),;?*=!@\\/";
    bool ok = name != "." && name != "..";
    for (size_t i = 0; i < name.size() && ok; ++i) {
        unsigned char c = (unsigned char)name[i];
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;   // a double-byte character; its trail byte may be 0x5C
            continue;
        }
        ok = c >= 0x20 && c != 0x7F && !strchr(kForbidden, c);
    }
    if (!ok && message)
        *message = "データソース名「" + name +
                   "」には使用できない文字が含まれています。\n"
                   "データソース名には次の文字は使用できません。\n[ ] { } ( ) , ; ? * = ! @ \\ /";
    return ok;
}

bool AddDataSource(const std::string& name, const std::string& driver,
                   const std::vector<std::string>& attributes, std::string* error)
{
    if (!CheckDataSourceName(name, error)) return false;
    UseHomeForUserDataSources();
    // The installer takes "KEY=value" entries each ended by a NUL, the list
    // by a second NUL.
    std::string list = ToUtf8("DSN=" + Section(name));
    list += '\0';
    for (const auto& a : attributes) {
        if (a.compare(0, 4, "DSN=") == 0) continue;
        list += ToUtf8(a);
        list += '\0';
    }
    list += '\0';
    SQLSetConfigMode(ODBC_USER_DSN);
    BOOL ok = SQLConfigDataSource(nullptr, ODBC_ADD_DSN, ToUtf8(driver).c_str(), list.data());
    if (!ok) {
        // Drivers without a set-up library: write the entries directly.
        std::string dsn = ToUtf8(Section(name));
        ok = SQLWriteDSNToIni(dsn.c_str(), ToUtf8(driver).c_str());
        for (const auto& a : attributes) {
            size_t eq = a.find('=');
            if (!ok || eq == std::string::npos || a.compare(0, 4, "DSN=") == 0) continue;
            ok = SQLWritePrivateProfileString(dsn.c_str(), ToUtf8(a.substr(0, eq)).c_str(),
                                              ToUtf8(a.substr(eq + 1)).c_str(), "odbc.ini");
        }
    }
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!ok && error) *error = InstallerError();
    return ok != 0;
}

bool RemoveDataSource(const std::string& name, std::string* error)
{
    if (!CheckDataSourceName(name, error)) return false;
    UseHomeForUserDataSources();
    SQLSetConfigMode(ODBC_USER_DSN);
    BOOL ok = SQLRemoveDSNFromIni(ToUtf8(Section(name)).c_str());
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!ok && error) *error = InstallerError();
    return ok != 0;
}

// The entries of one section of an ini file, values trimmed; false when
// the file or the section is missing.
static bool ReadIniSection(const std::string& path, const std::string& section, std::vector<ConnectAttr>& entries)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return false;
    char line[2048];
    bool in = false, found = false;
    auto trim = [](std::string s) {
        size_t b = s.find_first_not_of(" \t\r\n");
        size_t e = s.find_last_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    while (fgets(line, sizeof line, f)) {
        std::string l = trim(line);
        if (l.empty() || l[0] == '#' || l[0] == ';') continue;
        if (l[0] == '[') {
            in = strcasecmp(trim(l.substr(1, l.find(']') - 1)).c_str(), section.c_str()) == 0;
            found = found || in;
            continue;
        }
        size_t eq = l.find('=');
        if (in && eq != std::string::npos) entries.emplace_back(trim(l.substr(0, eq)), trim(l.substr(eq + 1)));
    }
    fclose(f);
    return found;
}

// The installer caches what it read for a second; an attribute is read
// from the files themselves so that a change shows at once.
static bool ReadIni(const std::string& path, const std::string& section, const std::string& key,
                    std::string& value)
{
    std::vector<ConnectAttr> entries;
    if (!ReadIniSection(path, section, entries)) return false;
    for (const auto& entry : entries)
        if (strcasecmp(entry.first.c_str(), key.c_str()) == 0) {
            value = entry.second;
            return true;
        }
    return false;
}

std::string DriverConnectText(const std::string& text)
{
    const std::string dsn = ConnectValue(text, "DSN");
    if (dsn.empty() || !ConnectValue(text, "DRIVER").empty() || !ConnectValue(text, "FILEDSN").empty()) return {};
    // The system file is where the driver manager keeps it unless
    // ODBCSYSINI moves it; a section in both files is left to it.
    if (const char* sys = getenv("ODBCSYSINI"); sys && *sys) return {};
    const std::string section = ToUtf8(dsn), user = UserIniPath();
    std::vector<ConnectAttr> entries, system;
    const bool inUser = !user.empty() && ReadIniSection(user, section, entries);
    const bool inSystem = ReadIniSection("/etc/odbc.ini", section, system);
    if (inUser == inSystem) return {};
    if (inSystem) entries = std::move(system);

    // The SQLite driver asks for these two with a default of its own when
    // the data source lacks them; every other attribute it asks for
    // defaults to nothing.
    struct Default {
        const char* key;
        const char* value;
    };
    static const Default kLookupDefaults[] = {{"Timeout", "100000"}, {"SyncPragma", "NORMAL"}};
    std::string driver;
    std::vector<ConnectAttr> attrs;
    auto given = [&](const std::string& key) { return !ConnectValue(text, key).empty(); };
    for (auto& [key, value] : entries) {
        if (strcasecmp(key.c_str(), "Description") == 0 || strcasecmp(key.c_str(), "DSN") == 0) continue;
        // The driver reads values up to the next ";" and knows no braces;
        // an empty value it would look up in the file again.
        if (key.empty() || value.empty() || key.find_first_of(";{}= ") != std::string::npos ||
            value.find(';') != std::string::npos || value[0] == '{')
            return {};
        if (strcasecmp(key.c_str(), "Driver") == 0) {
            driver = FromUtf8(value);
            continue;
        }
        if (!given(key)) attrs.emplace_back(FromUtf8(key), FromUtf8(value));
    }
    std::string lower = driver;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    const size_t slash = lower.rfind('/');
    if (lower != "sqlite3" && lower.compare(slash == std::string::npos ? 0 : slash + 1, 14, "libsqlite3odbc") != 0)
        return {};
    for (const Default& d : kLookupDefaults) {
        bool inSection = false;
        for (const auto& e : entries) inSection = inSection || strcasecmp(e.first.c_str(), d.key) == 0;
        if (!inSection && !given(d.key)) attrs.emplace_back(d.key, d.value);
    }

    std::string out = "DRIVER=" + QuoteConnectValue(driver, true);
    for (const auto& [key, value] : attrs) out += ";" + key + "=" + value;
    std::string rest = RemoveConnectValue(text, "DSN");
    for (const auto& a : attrs) rest = RemoveConnectValue(rest, a.first);
    return rest.empty() ? out : out + ";" + rest;
}

std::string DataSourceAttribute(const std::string& name, const std::string& key)
{
    if (!CheckDataSourceName(name)) return std::string();
    std::string user = UserIniPath();
    std::string value;
    std::string section = ToUtf8(Section(name)), k = ToUtf8(key);
    if ((!user.empty() && ReadIni(user, section, k, value)) || ReadIni("/etc/odbc.ini", section, k, value))
        return FromUtf8(value);
    return std::string();
}

bool SetDataSourceAttribute(const std::string& name, const std::string& key, const std::string* value,
                            std::string* error)
{
    if (!CheckDataSourceName(name, error)) return false;
    bool exists = false;
    for (const auto& n : UserDataSources()) exists = exists || strcasecmp(n.c_str(), name.c_str()) == 0;
    if (!exists) {
        if (error) *error = "データソース「" + name + "」が見つかりません。";
        return false;
    }
    std::string v = value ? ToUtf8(*value) : std::string();
    if (v.find_first_of("\r\n") != std::string::npos) {
        if (error) *error = "invalid attribute value";
        return false;
    }
    SQLSetConfigMode(ODBC_USER_DSN);
    BOOL ok = SQLWritePrivateProfileString(ToUtf8(Section(name)).c_str(), ToUtf8(key).c_str(), value ? v.c_str() : nullptr,
                                           "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    if (!ok && error) *error = InstallerError();
    return ok != 0;
}

std::vector<std::string> UserDataSources()
{
    UseHomeForUserDataSources();
    std::vector<std::string> out;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return out;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLCHAR dsn[256], desc[256];
    SQLSMALLINT l1 = 0, l2 = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST_USER;
    while (SQL_SUCCEEDED(SQLDataSources(env, dir, dsn, sizeof dsn, &l1, desc, sizeof desc, &l2))) {
        std::string n = FromUtf8(reinterpret_cast<char*>(dsn));
        out.push_back(n == kLocalDataSourceSection ? std::string() : n);
        dir = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

bool DriverInstalled(const std::string& driver)
{
    char path[1024] = {0};
    return SQLGetPrivateProfileString(ToUtf8(driver).c_str(), "Driver", "", path, sizeof path, "ODBCINST.INI") > 0 &&
           path[0] != 0;
}

std::string QuoteConnectValue(const std::string& value, bool always)
{
    bool braces = always || value.find_first_of(";{}=") != std::string::npos ||
                  (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!braces) return value;
    std::string out = "{";
    for (char c : value) {
        if (c == '}') out += '}';
        out += c;
    }
    return out + "}";
}

std::string ConnectText(const std::vector<ConnectAttr>& attrs)
{
    std::string out;
    for (const auto& [key, value] : attrs) {
        if (!out.empty()) out += ';';
        bool always = strcasecmp(key.c_str(), "PWD") == 0 || strcasecmp(key.c_str(), "DRIVER") == 0;
        out += key + "=" + QuoteConnectValue(value, always);
    }
    return out;
}

namespace {

// One attribute of a connect text: its key, its value unquoted, and the
// whole "KEY=value" part as written.
struct ConnectPart {
    std::string key, value, raw;
};

std::vector<ConnectPart> SplitConnectText(const std::string& text)
{
    std::vector<ConnectPart> out;
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t from = i;
        size_t eq = text.find_first_of("=;", i);
        if (eq == std::string::npos || text[eq] == ';') {
            // A part without "=": skipped.
            i = eq == std::string::npos ? n : eq + 1;
            continue;
        }
        ConnectPart part;
        part.key = text.substr(i, eq - i);
        size_t b = part.key.find_first_not_of(' ');
        part.key = b == std::string::npos ? std::string()
                                          : part.key.substr(b, part.key.find_last_not_of(' ') - b + 1);
        i = eq + 1;
        bool braced = i < n && text[i] == '{';
        if (braced) {
            for (++i; i < n; ++i) {
                if (text[i] == '}') {
                    if (i + 1 < n && text[i + 1] == '}') {
                        part.value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                part.value += text[i];
            }
        }
        size_t semi = text.find(';', i);
        if (!braced) part.value = text.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1);
        part.raw = text.substr(from, (semi == std::string::npos ? n : semi) - from);
        i = semi == std::string::npos ? n : semi + 1;
        if (!part.key.empty()) out.push_back(part);
    }
    return out;
}

}  // namespace

std::vector<ConnectAttr> ParseConnectText(const std::string& text)
{
    std::vector<ConnectAttr> out;
    for (const auto& p : SplitConnectText(text)) out.emplace_back(p.key, p.value);
    return out;
}

std::string ConnectValue(const std::string& text, const std::string& key)
{
    for (const auto& p : SplitConnectText(text))
        if (strcasecmp(p.key.c_str(), key.c_str()) == 0) return p.value;
    return std::string();
}

std::string RemoveConnectValue(const std::string& text, const std::string& key)
{
    std::string out;
    for (const auto& p : SplitConnectText(text))
        if (strcasecmp(p.key.c_str(), key.c_str()) != 0) out += (out.empty() ? "" : ";") + p.raw;
    return out;
}

std::string DataSourceConnect(const std::string& dsn, const std::string& uid, const std::string& pwd,
                              const std::vector<ConnectAttr>& extra)
{
    if (!CheckDataSourceName(dsn)) return std::string();
    std::vector<ConnectAttr> attrs = {{"DSN", Section(dsn)}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    if (!uid.empty()) {
        attrs.emplace_back("UID", uid);
        attrs.emplace_back("PWD", pwd);
    }
    return ConnectText(attrs);
}

}  // namespace dbms
