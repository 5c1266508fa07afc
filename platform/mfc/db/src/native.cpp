#include "native.h"

#include <sqlite3.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace native {
namespace {

// Connections opened on this thread while a capture runs.
thread_local bool t_capturing = false;
thread_local int t_opened = 0;
thread_local sqlite3* t_db = nullptr;

// Runs for every SQLite connection opened in the process, the driver's
// included (it shares this process's SQLite library).
int OnOpen(sqlite3* db, char**, const sqlite3_api_routines*)
{
    if (t_capturing) {
        ++t_opened;
        t_db = db;
    }
    return SQLITE_OK;
}

std::mutex g_mutex;
std::unordered_map<SQLHDBC, sqlite3*> g_handles;
bool g_enabled = getenv("SUITE_SQLITE_ODBC_ROWS") == nullptr;

}  // namespace

void BeginCapture()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension((void (*)(void))OnOpen); });
    t_capturing = true;
    t_opened = 0;
    t_db = nullptr;
}

sqlite3* EndCapture()
{
    t_capturing = false;
    sqlite3* db = t_opened == 1 ? t_db : nullptr;
    // Only a connection that serialises its own use is shared with the
    // driver: a caller's threads may reach it both ways.
    if (db && !sqlite3_db_mutex(db)) db = nullptr;
    t_db = nullptr;
    t_opened = 0;
    return db;
}

void Remember(SQLHDBC dbc, sqlite3* db)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (db)
        g_handles[dbc] = db;
    else
        g_handles.erase(dbc);
}

void Forget(SQLHDBC dbc)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_handles.erase(dbc);
}

sqlite3* For(SQLHDBC dbc)
{
    if (!g_enabled) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(dbc);
    return it == g_handles.end() ? nullptr : it->second;
}

void SetEnabled(bool on) { g_enabled = on; }
bool Enabled() { return g_enabled; }

}  // namespace native
