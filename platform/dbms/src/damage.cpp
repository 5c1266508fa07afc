#include "dbms/damage.h"
#include "dbms/dialect.h"

#include <strings.h>
#include <sys/stat.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

namespace dbms {

namespace {

std::mutex g_lock;
// Files found sound in this process, with the size and time they had then.
std::set<std::tuple<std::string, long long, long long>> g_sound;
// The file of every SQLite connection checked, and those found damaged.
std::unordered_map<SQLHDBC, std::string> g_files;
std::set<SQLHDBC> g_damaged;
std::atomic<int> g_anyDamaged{0};

bool Contains(const std::string& text, const char* what) { return strcasestr(text.c_str(), what) != nullptr; }

std::string FirstLine(std::string text)
{
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    if (text.size() > 200) text.resize(200);
    return text;
}

std::string MainFile(SQLHDBC dbc)
{
    Stmt st(dbc);
    if (!SQL_SUCCEEDED(st.TryExec("PRAGMA database_list"))) return {};
    while (st.Fetch())
        if (st.Get(2).value_or("") == "main") return st.Get(3).value_or("");
    return {};
}

}  // namespace

bool IsDamage(const Diag& d)
{
    return Contains(d.message, "database disk image is malformed") || Contains(d.message, "file is not a database");
}

std::string DamageMessage(const std::string& file, const std::string& reason)
{
    char text[1024];
    snprintf(text, sizeof text,
             "データベースファイル「%s」は壊れています（%s）。\n"
             "このファイルには書き込みません。バックアップから復元してください。",
             file.c_str(), FirstLine(reason).c_str());
    return text;
}

void CheckIntact(SQLHDBC dbc)
{
    if (Dialect::For(dbc).GetEngine() != Engine::SQLite) return;
    std::string file;
    try {
        file = MainFile(dbc);
    } catch (const Error&) {
    }
    if (file.empty()) return;  // an in-memory database
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_files[dbc] = file;
        g_damaged.erase(dbc);
        g_anyDamaged = (int)g_damaged.size();
    }
    struct stat sb {};
    std::tuple<std::string, long long, long long> key;
    if (stat(file.c_str(), &sb) == 0) {
        key = {file, (long long)sb.st_size, (long long)sb.st_mtim.tv_sec * 1000000000LL + sb.st_mtim.tv_nsec};
        std::lock_guard<std::mutex> g(g_lock);
        if (g_sound.count(key)) return;
    }
    // The quick check reads every page of the file once but skips the
    // comparison of indexes with their tables: seconds for gigabytes.
    std::string reason;
    Stmt st(dbc);
    if (!SQL_SUCCEEDED(st.TryExec("PRAGMA quick_check(1)"))) {
        reason = st.LastDiag().message;
    } else {
        try {
            reason = st.Fetch() ? st.Get(1).value_or("") : "";
        } catch (const Error& e) {
            reason = e.diag.message;
        }
        if (reason == "ok") {
            std::lock_guard<std::mutex> g(g_lock);
            if (!std::get<0>(key).empty()) g_sound.insert(key);
            return;
        }
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_damaged.insert(dbc);
        g_anyDamaged = (int)g_damaged.size();
    }
    Diag d;
    d.state = "HY000";
    d.native = 11;
    d.message = DamageMessage(FromUtf8(file), reason.empty() ? "database disk image is malformed" : reason);
    throw Error(SQL_ERROR, d);
}

Diag NoteFailure(SQLHDBC dbc, const Diag& d)
{
    if (!IsDamage(d)) return d;
    std::string file;
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_damaged.insert(dbc);
        g_anyDamaged = (int)g_damaged.size();
        auto it = g_files.find(dbc);
        if (it != g_files.end()) file = it->second;
        // The file's sound state is no longer known.
        for (auto s = g_sound.begin(); s != g_sound.end();)
            s = std::get<0>(*s) == file ? g_sound.erase(s) : std::next(s);
    }
    Diag out = d;
    out.message = DamageMessage(FromUtf8(file), d.message);
    return out;
}

bool IsDamaged(SQLHDBC dbc)
{
    if (g_anyDamaged.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> g(g_lock);
    return g_damaged.count(dbc) != 0;
}

void ForgetDamage(SQLHDBC dbc)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_damaged.erase(dbc);
        g_anyDamaged = (int)g_damaged.size();
    g_files.erase(dbc);
}

bool IsChange(const std::string& sql)
{
    size_t i = 0;
    while (i < sql.size() && (isspace((unsigned char)sql[i]) || sql[i] == '(')) ++i;
    auto starts = [&](const char* word) { return strncasecmp(sql.c_str() + i, word, strlen(word)) == 0; };
    if (starts("SELECT") || starts("ROLLBACK")) return false;
    if (starts("PRAGMA")) return sql.find('=') != std::string::npos;
    return true;
}

}  // namespace dbms
