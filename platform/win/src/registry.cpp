// The registry store: one SQLite database per hive.
//
// keys(id, parent, name, lname, mtime): the hive root is id 1; names are
// code page 932 bytes, lname the case-folded form used for lookups.
// vals(key, name, lname, type, data): enumerated in creation order (rowid).
#include "internal.h"
#include "win/regtxn.h"
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

enum Hive { kHKCU = 0, kHKLM = 1, kHiveCount = 2 };

struct KeyHandle {
  Hive hive;
  sqlite3_int64 id;
};

std::recursive_mutex g_mutex;
sqlite3* g_db[kHiveCount] = {nullptr, nullptr};
bool g_readOnly[kHiveCount] = {false, false};
std::set<KeyHandle*>& Handles() {
  static auto* s = new std::set<KeyHandle*>;
  return *s;
}

std::string ConfigHome() {
  const char* x = getenv("XDG_CONFIG_HOME");
  if (x && *x) return x;
  const char* h = getenv("HOME");
  return std::string(h ? h : "/tmp") + "/.config";
}

bool MkdirAll(const std::string& path, mode_t mode) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if ((i == path.size() || path[i] == '/') && !cur.empty()) {
      if (mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) cur += path[i];
  }
  return true;
}

std::string HivePath(Hive h) {
  if (h == kHKCU) return ConfigHome() + "/nxsuite/registry/HKCU.db";
  const char* sys = getenv("NX_SYSTEM_CONFIG_DIR");
  if (sys && *sys) return std::string(sys) + "/registry/HKLM.db";
  std::string dir = "/var/lib/nxsuite/registry";
  if ((MkdirAll(dir, 0755) && access(dir.c_str(), W_OK) == 0) || access((dir + "/HKLM.db").c_str(), R_OK) == 0)
    return dir + "/HKLM.db";
  return ConfigHome() + "/nxsuite/registry/HKLM.db";
}

LONG ErrorOf(int rc, bool writing) {
  switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_DONE: case SQLITE_ROW: return ERROR_SUCCESS;
    case SQLITE_CORRUPT: case SQLITE_NOTADB: return ERROR_REGISTRY_CORRUPT;
    case SQLITE_READONLY: case SQLITE_PERM: case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CANTOPEN: return ERROR_CANTOPEN;
    default: return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
  }
}

// Opens (and creates) a hive's database. Returns an error code.
LONG Db(Hive h, sqlite3** out) {
  if (g_db[h]) {
    *out = g_db[h];
    return ERROR_SUCCESS;
  }
  std::string path = HivePath(h);
  std::string dir = path.substr(0, path.rfind('/'));
  mode_t dirMode = h == kHKCU ? 0700 : 0755;
  MkdirAll(dir, dirMode);
  if (h == kHKCU) chmod(dir.c_str(), 0700);  // passwords may be stored per user
  bool existed = access(path.c_str(), F_OK) == 0;
  bool writable = existed ? access(path.c_str(), W_OK) == 0 : access(dir.c_str(), W_OK) == 0;
  if (!existed && !writable) return ERROR_CANTOPEN;
  if (!existed) {
    // Create the file with its final mode before SQLite opens it: made no
    // wider than that (the process's umask, which other threads' files
    // follow, is left alone), then given exactly that.
    const mode_t mode = h == kHKCU ? 0600 : 0644;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return ERROR_CANTOPEN;
    fchmod(fd, mode);
    close(fd);
  }
  sqlite3* db = nullptr;
  int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return ERROR_CANTOPEN;
  }
  sqlite3_busy_timeout(db, 10000);
  // A store that has its tables is only read here: opening it must not wait
  // for another process's group of writes.
  bool hasTables = false;
  {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('keys','vals')", -1,
                           &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      hasTables = sqlite3_column_int(q, 0) == 2;
    sqlite3_finalize(q);
  }
  if (writable && !hasTables) {
    rc = sqlite3_exec(db,
                      "BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
                      " name BLOB NOT NULL, lname BLOB NOT NULL, mtime INTEGER NOT NULL DEFAULT 0,"
                      " UNIQUE(parent, lname));"
                      "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name BLOB NOT NULL, lname BLOB NOT NULL,"
                      " type INTEGER NOT NULL, data BLOB, UNIQUE(key, lname));"
                      "INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES(1, 0, x'', x'');"
                      "COMMIT;",
                      nullptr, nullptr, nullptr);
  } else {
    rc = sqlite3_exec(db, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    LONG e = ErrorOf(rc, false);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return e == ERROR_CANTREAD ? ERROR_REGISTRY_CORRUPT : e;
  }
  g_db[h] = db;
  g_readOnly[h] = !writable;
  *out = db;
  return ERROR_SUCCESS;
}

std::string Fold(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = (unsigned char)out[i];
    if (win::IsLeadByte(c) && i + 1 < out.size()) {
      unsigned char t = (unsigned char)out[i + 1];
      if (c == 0x82 && t >= 0x60 && t <= 0x79) out[i + 1] = (char)(t + 0x21);  // full-width A-Z
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = (char)(c + 32);
    }
  }
  return out;
}

// Splits "A\B\C" at backslashes that are not trail bytes; empty parts are skipped.
std::vector<std::string> SplitKey(const char* sub) {
  std::vector<std::string> parts;
  if (!sub) return parts;
  std::string cur;
  for (const char* p = sub; *p;) {
    size_t n = win::CharLen(p);
    if (n == 1 && *p == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(p, n);
    }
    p += n;
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Prepared statements are kept per database and reused (keyed by the
// statement text, which is always a literal): some programs read the
// registry for every file they handle, and preparing dominates a read. A
// statement that is in use when the same text is asked for again (a
// recursive walk) is prepared afresh for that use.
struct CachedStmt {
  sqlite3_stmt* s;
  bool busy;
};
std::map<std::pair<sqlite3*, const char*>, CachedStmt>& StmtCache() {
  // Never destroyed: settings are still written by static objects' destructors
  // at exit, after a static map would be gone (a program hung there in its
  // lookup).
  static auto* cache = new std::map<std::pair<sqlite3*, const char*>, CachedStmt>;
  return *cache;
}
void ForgetStatements(sqlite3* db) {
  auto& cache = StmtCache();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->first.first == db) {
      sqlite3_finalize(it->second.s);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

struct Stmt {
  sqlite3_stmt* s = nullptr;
  int rc = SQLITE_OK;
  CachedStmt* cached = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    auto& cache = StmtCache();
    auto it = cache.find({db, sql});
    if (it != cache.end() && !it->second.busy) {
      cached = &it->second;
    } else if (it == cache.end()) {
      sqlite3_stmt* p = nullptr;
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &p, nullptr);
      if (rc != SQLITE_OK) return;
      cached = &cache.emplace(std::make_pair(db, sql), CachedStmt{p, false}).first->second;
    }
    if (cached) {
      cached->busy = true;
      s = cached->s;
    } else {
      rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    }
  }
  ~Stmt() {
    if (!cached) {
      sqlite3_finalize(s);
      return;
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    cached->busy = false;
  }
  Stmt& Int(int i, sqlite3_int64 v) {
    sqlite3_bind_int64(s, i, v);
    return *this;
  }
  Stmt& Blob(int i, const std::string& v) {
    sqlite3_bind_blob(s, i, v.data(), (int)v.size(), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Blob(int i, const void* p, int n) {
    sqlite3_bind_blob(s, i, n ? p : "", n, SQLITE_TRANSIENT);
    return *this;
  }
  int Step() {
    if (rc != SQLITE_OK) return rc;
    return sqlite3_step(s);
  }
  std::string Text(int col) {
    const void* p = sqlite3_column_blob(s, col);
    int n = sqlite3_column_bytes(s, col);
    return p ? std::string((const char*)p, (size_t)n) : std::string();
  }
  sqlite3_int64 I(int col) { return sqlite3_column_int64(s, col); }
};

// The key handle whose group of writes holds a hive's transaction open
// (win::RegBeginTransaction), by database.
std::map<sqlite3*, KeyHandle*>& Groups() {
  static auto* m = new std::map<sqlite3*, KeyHandle*>;
  return *m;
}

// One call's transaction; rolled back unless committed. Inside a group the
// call is a savepoint of the group's transaction: a failed call takes back
// its own changes only, and nothing is committed before the group is.
struct Txn {
  sqlite3* db;
  bool open = false;
  bool nested = false;
  int rc;
  Txn(sqlite3* d, bool write) : db(d) {
    nested = Groups().count(db) && !sqlite3_get_autocommit(db);
    rc = sqlite3_exec(db, nested ? "SAVEPOINT regcall" : write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr,
                      nullptr);
    open = rc == SQLITE_OK;
  }
  int Commit() {
    int r = sqlite3_exec(db, nested ? "RELEASE regcall" : "COMMIT", nullptr, nullptr, nullptr);
    if (r == SQLITE_OK) open = false;
    return r;
  }
  ~Txn() {
    if (!open) return;
    if (nested)
      sqlite3_exec(db, "ROLLBACK TO regcall; RELEASE regcall", nullptr, nullptr, nullptr);
    else
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};

// Ends the group that a handle holds: its writes are committed (or, with
// commit false, taken back). ERROR_SUCCESS when the handle holds none.
LONG EndGroup(KeyHandle* k, bool commit) {
  auto& groups = Groups();
  for (auto it = groups.begin(); it != groups.end(); ++it) {
    if (it->second != k) continue;
    sqlite3* db = it->first;
    groups.erase(it);
    if (sqlite3_get_autocommit(db)) return commit ? ERROR_CANTWRITE : ERROR_SUCCESS;
    if (commit && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return ERROR_SUCCESS;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return commit ? ERROR_CANTWRITE : ERROR_SUCCESS;
  }
  return ERROR_SUCCESS;
}

// Reads that take several statements (a key path walked name by name, then
// its value) share one read transaction: the file is locked and checked for
// changes once instead of once per statement. Nothing is started inside a
// transaction that is already open.
struct ReadScope {
  sqlite3* db = nullptr;
  void Begin(sqlite3* d) {
    if (db || !sqlite3_get_autocommit(d)) return;
    Stmt b(d, "BEGIN");
    if (b.Step() == SQLITE_DONE) db = d;
  }
  ~ReadScope() {
    if (!db) return;
    Stmt c(db, "COMMIT");
    if (c.Step() != SQLITE_DONE) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
};

// Reads served from memory while the store is unchanged. Programs read the
// same few values (the data source, its folders) for every record they
// touch. The file change counter in the database header moves with every
// commit of any process; this connection's own changes, committed or not,
// show in its change count. Either moving empties the cache.
struct ReadCache {
  uint32_t counter = 0;
  sqlite3_int64 changes = -1;
  std::map<std::pair<sqlite3_int64, std::string>, sqlite3_int64> children;  // (parent, lname) -> id, 0 missing
  std::set<sqlite3_int64> keys;                                              // ids known to exist
  struct Value {
    bool found;
    DWORD type;
    std::string data;
  };
  std::map<std::pair<sqlite3_int64, std::string>, Value> values;  // (key, lname)
  // Keys whose values were all read at once: a name not in values is not
  // there. Programs read their settings value by value from a few keys.
  std::set<sqlite3_int64> complete;
};
std::map<sqlite3*, ReadCache>& Caches() {
  static auto* m = new std::map<sqlite3*, ReadCache>;
  return *m;
}

ReadCache* CacheFor(sqlite3* db) {
  sqlite3_file* f = nullptr;
  unsigned char b[4];
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods ||
      f->pMethods->xRead(f, b, 4, 24) != SQLITE_OK)
    return nullptr;
  uint32_t counter = (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
  sqlite3_int64 changes = sqlite3_total_changes64(db);
  ReadCache& c = Caches()[db];
  if (c.counter != counter || c.changes != changes) {
    c = ReadCache();
    c.counter = counter;
    c.changes = changes;
  }
  return &c;
}

sqlite3_int64 NowTicks() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return (sqlite3_int64)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

bool KeyExists(sqlite3* db, sqlite3_int64 id, ReadCache* cache = nullptr) {
  if (cache && cache->keys.count(id)) return true;
  Stmt q(db, "SELECT 1 FROM keys WHERE id=?");
  q.Int(1, id);
  bool exists = q.Step() == SQLITE_ROW;
  if (cache && exists) cache->keys.insert(id);
  return exists;
}

// Child key id by name, 0 when missing, -1 on a database error.
sqlite3_int64 Child(sqlite3* db, sqlite3_int64 parent, const std::string& name, ReadCache* cache = nullptr) {
  std::string lname = Fold(name);
  if (cache) {
    auto it = cache->children.find({parent, lname});
    if (it != cache->children.end()) return it->second;
  }
  Stmt q(db, "SELECT id FROM keys WHERE parent=? AND lname=?");
  q.Int(1, parent).Blob(2, lname);
  int r = q.Step();
  sqlite3_int64 id = r == SQLITE_ROW ? q.I(0) : r == SQLITE_DONE ? 0 : -1;
  if (cache && id >= 0) cache->children[{parent, lname}] = id;
  return id;
}

// Resolves a handle to its hive, database and key id. Predefined keys are
// resolved (HKEY_CLASSES_ROOT is HKLM\Software\Classes, created on demand).
LONG Resolve(HKEY h, Hive& hive, sqlite3*& db, sqlite3_int64& id, ReadScope* scope = nullptr,
             ReadCache** cache = nullptr) {
  ULONG_PTR v = (ULONG_PTR)h;
  const char* prefix = nullptr;
  if (v == (ULONG_PTR)HKEY_CURRENT_USER || v == (ULONG_PTR)HKEY_USERS) {
    hive = kHKCU;
    id = 1;
  } else if (v == (ULONG_PTR)HKEY_LOCAL_MACHINE) {
    hive = kHKLM;
    id = 1;
  } else if (v == (ULONG_PTR)HKEY_CLASSES_ROOT) {
    hive = kHKLM;
    id = 1;
    prefix = "Software\\Classes";
  } else if (v == (ULONG_PTR)HKEY_CURRENT_CONFIG) {
    hive = kHKLM;
    id = 1;
    prefix = "System\\CurrentControlSet\\Hardware Profiles\\Current";
  } else {
    auto* k = reinterpret_cast<KeyHandle*>(h);
    if (!h || !Handles().count(k)) return ERROR_INVALID_HANDLE;
    hive = k->hive;
    id = k->id;
  }
  LONG e = Db(hive, &db);
  if (e != ERROR_SUCCESS) return e;
  if (prefix) {
    for (const std::string& part : SplitKey(prefix)) {
      sqlite3_int64 c = Child(db, id, part);
      if (c < 0) return ERROR_CANTREAD;
      if (c == 0) {
        if (g_readOnly[hive]) return ERROR_FILE_NOT_FOUND;
        Stmt ins(db, "INSERT INTO keys(parent, name, lname, mtime) VALUES(?,?,?,?)");
        ins.Int(1, id).Blob(2, part).Blob(3, Fold(part)).Int(4, NowTicks());
        int r = ins.Step();
        if (r != SQLITE_DONE) return ErrorOf(r, true);
        c = sqlite3_last_insert_rowid(db);
      }
      id = c;
    }
    return ERROR_SUCCESS;
  }
  if (scope) scope->Begin(db);
  if (cache) *cache = CacheFor(db);
  if (id != 1 && !KeyExists(db, id, cache ? *cache : nullptr)) return ERROR_KEY_DELETED;
  return ERROR_SUCCESS;
}

HKEY NewKeyHandle(Hive hive, sqlite3_int64 id) {
  auto* k = new KeyHandle{hive, id};
  Handles().insert(k);
  return reinterpret_cast<HKEY>(k);
}

LONG OpenImpl(HKEY parent, LPCSTR sub, PHKEY out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  ReadScope scope;
  ReadCache* cache = nullptr;
  LONG e = Resolve(parent, hive, db, id, &scope, &cache);
  if (e != ERROR_SUCCESS) return e;
  for (const std::string& part : SplitKey(sub)) {
    sqlite3_int64 c = Child(db, id, part, cache);
    if (c < 0) return ERROR_CANTREAD;
    if (c == 0) return ERROR_FILE_NOT_FOUND;
    id = c;
  }
  *out = NewKeyHandle(hive, id);
  return ERROR_SUCCESS;
}

LONG CreateImpl(HKEY parent, LPCSTR sub, PHKEY out, LPDWORD disposition) {
  if (!out) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  // A key that is there already is opened without writing (a program's
  // settings open their section this way for every value).
  LONG e = OpenImpl(parent, sub, out);
  if (e != ERROR_FILE_NOT_FOUND) {
    if (e == ERROR_SUCCESS && disposition) *disposition = REG_OPENED_EXISTING_KEY;
    return e;
  }
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  e = Resolve(parent, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  std::vector<std::string> parts = SplitKey(sub);
  if (g_readOnly[hive]) return ERROR_ACCESS_DENIED;
  Txn t(db, true);
  if (!t.open) return ErrorOf(t.rc, true);
  if (id != 1 && !KeyExists(db, id)) return ERROR_KEY_DELETED;
  bool created = false;
  sqlite3_int64 cur = id;
  for (const std::string& part : parts) {
    sqlite3_int64 c = Child(db, cur, part);
    if (c < 0) return ERROR_CANTREAD;
    if (c == 0) {
      Stmt ins(db, "INSERT INTO keys(parent, name, lname, mtime) VALUES(?,?,?,?)");
      ins.Int(1, cur).Blob(2, part).Blob(3, Fold(part)).Int(4, NowTicks());
      int r = ins.Step();
      if (r != SQLITE_DONE) return ErrorOf(r, true);
      c = sqlite3_last_insert_rowid(db);
      created = true;
    }
    cur = c;
  }
  int r = t.Commit();
  if (r != SQLITE_OK) return ErrorOf(r, true);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *out = NewKeyHandle(hive, cur);
  return ERROR_SUCCESS;
}

// Copies a name into a caller buffer of *cch characters (including the NUL).
LONG CopyName(const std::string& name, LPSTR buf, LPDWORD cch) {
  if (!buf || !cch) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
  memcpy(buf, name.c_str(), name.size() + 1);
  *cch = (DWORD)name.size();
  return ERROR_SUCCESS;
}

}  // namespace

namespace win {
std::string RegistryHivePath(HKEY hive) {
  return HivePath(hive == HKEY_LOCAL_MACHINE || hive == HKEY_CLASSES_ROOT ? kHKLM : kHKCU);
}
void ResetRegistryStore() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  for (auto& db : g_db) {
    if (db) {
      if (Groups().count(db)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        Groups().erase(db);
      }
      ForgetStatements(db);
      Caches().erase(db);
      sqlite3_close(db);
    }
    db = nullptr;
  }
}
}  // namespace win

LONG RegOpenKeyEx(HKEY hKey, LPCSTR sub, DWORD, REGSAM, PHKEY out) { return OpenImpl(hKey, sub, out); }
LONG RegOpenKey(HKEY hKey, LPCSTR sub, PHKEY out) { return OpenImpl(hKey, sub, out); }
LONG RegCreateKeyEx(HKEY hKey, LPCSTR sub, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY out,
                    LPDWORD disposition) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  return CreateImpl(hKey, sub, out, disposition);
}
LONG RegCreateKey(HKEY hKey, LPCSTR sub, PHKEY out) { return CreateImpl(hKey, sub ? sub : "", out, nullptr); }

LONG RegCloseKey(HKEY h) {
  ULONG_PTR v = (ULONG_PTR)h;
  if (v >= 0x80000000UL && v <= 0x80000006UL) return ERROR_SUCCESS;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto* k = reinterpret_cast<KeyHandle*>(h);
  if (!h || !Handles().erase(k)) return ERROR_INVALID_HANDLE;
  LONG e = EndGroup(k, true);
  delete k;
  return e;
}

LONG RegFlushKey(HKEY h) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  // Every change outside a group is committed when its call returns; a
  // group held by this handle is committed now.
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  return EndGroup(reinterpret_cast<KeyHandle*>(h), true);
}

namespace win {
LONG RegBeginTransaction(HKEY h) {
  ULONG_PTR v = (ULONG_PTR)h;
  if (v >= 0x80000000UL && v <= 0x80000006UL) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  if (g_readOnly[hive]) return ERROR_ACCESS_DENIED;
  if (Groups().count(db) || !sqlite3_get_autocommit(db)) return ERROR_BUSY;
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return ErrorOf(rc, true);
  Groups()[db] = reinterpret_cast<KeyHandle*>(h);
  return ERROR_SUCCESS;
}

LONG RegRollbackTransaction(HKEY h) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto* k = reinterpret_cast<KeyHandle*>(h);
  if (!h || !Handles().count(k)) return ERROR_INVALID_HANDLE;
  return EndGroup(k, false);
}
}  // namespace win

namespace {
LONG DeleteKeyImpl(HKEY h, LPCSTR sub, bool tree) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  if (g_readOnly[hive]) return ERROR_ACCESS_DENIED;
  Txn t(db, true);
  if (!t.open) return ErrorOf(t.rc, true);
  for (const std::string& part : SplitKey(sub)) {
    sqlite3_int64 c = Child(db, id, part);
    if (c < 0) return ERROR_CANTREAD;
    if (c == 0) return ERROR_FILE_NOT_FOUND;
    id = c;
  }
  if (id == 1 && !tree) return ERROR_ACCESS_DENIED;
  // Collect the key and (for a tree) everything below it.
  std::vector<sqlite3_int64> victims{id};
  for (size_t i = 0; i < victims.size(); ++i) {
    Stmt q(db, "SELECT id FROM keys WHERE parent=?");
    q.Int(1, victims[i]);
    int r;
    bool any = false;
    while ((r = q.Step()) == SQLITE_ROW) {
      any = true;
      if (tree) victims.push_back(q.I(0));
    }
    if (r != SQLITE_DONE) return ErrorOf(r, false);
    if (any && !tree) return ERROR_ACCESS_DENIED;  // a key with subkeys is not deleted
  }
  // RegDeleteTree with NULL keeps the key itself and removes what is under it.
  bool keepTop = tree && (id == 1 || !sub);
  for (size_t i = 0; i < victims.size(); ++i) {
    Stmt dv(db, "DELETE FROM vals WHERE key=?");
    dv.Int(1, victims[i]);
    if (dv.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
    if (i == 0 && keepTop) continue;
    Stmt dk(db, "DELETE FROM keys WHERE id=?");
    dk.Int(1, victims[i]);
    if (dk.Step() != SQLITE_DONE) return ERROR_CANTWRITE;
  }
  int r = t.Commit();
  return r == SQLITE_OK ? ERROR_SUCCESS : ErrorOf(r, true);
}
}  // namespace

LONG RegDeleteKey(HKEY h, LPCSTR sub) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  return DeleteKeyImpl(h, sub, false);
}
LONG RegDeleteTree(HKEY h, LPCSTR sub) { return DeleteKeyImpl(h, sub, true); }

LONG RegDeleteValue(HKEY h, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  if (g_readOnly[hive]) return ERROR_ACCESS_DENIED;
  Stmt d(db, "DELETE FROM vals WHERE key=? AND lname=?");
  d.Int(1, id).Blob(2, Fold(name ? name : ""));
  int r = d.Step();
  if (r != SQLITE_DONE) return ErrorOf(r, true);
  return sqlite3_changes(db) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// The machine's store is read by every user (0644): a value whose name
// says it keeps a password or another secret is refused there unless it is
// empty. Secrets live in files only their owners read.
bool NamesSecret(const std::string& name) {
  std::string l;
  for (char c : name) l += (char)tolower((unsigned char)c);
  for (const char* word : {"passw", "pwd", "secret", "parm1enc", "parm2enc", "credential", "privatekey"})
    if (l.find(word) != std::string::npos) return true;
  return false;
}

LONG RegSetValueEx(HKEY h, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD cb) {
  if (!data && cb) return ERROR_NOACCESS;
  std::string bytes(data ? (const char*)data : "", data ? cb : 0);
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && (bytes.empty() || bytes.back() != '\0')) bytes += '\0';
  if (type == REG_MULTI_SZ) {
    // A multi-string ends with two NULs.
    if (bytes.empty() || bytes.back() != '\0') bytes += '\0';
    if (bytes.size() < 2 || bytes[bytes.size() - 2] != '\0') bytes += '\0';
  }
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  if (g_readOnly[hive]) return ERROR_ACCESS_DENIED;
  std::string n = name ? name : "";
  if (hive == kHKLM && NamesSecret(n) && bytes.find_first_not_of('\0') != std::string::npos)
    return ERROR_ACCESS_DENIED;
  Txn t(db, true);
  if (!t.open) return ErrorOf(t.rc, true);
  if (id != 1 && !KeyExists(db, id)) return ERROR_KEY_DELETED;
  // An update keeps the value's place in the enumeration order.
  Stmt u(db, "UPDATE vals SET type=?, data=? WHERE key=? AND lname=?");
  u.Int(1, type).Blob(2, bytes.data(), (int)bytes.size()).Int(3, id).Blob(4, Fold(n));
  int r = u.Step();
  if (r != SQLITE_DONE) return ErrorOf(r, true);
  if (sqlite3_changes(db) == 0) {
    Stmt ins(db, "INSERT INTO vals(key, name, lname, type, data) VALUES(?,?,?,?,?)");
    ins.Int(1, id).Blob(2, n).Blob(3, Fold(n)).Int(4, type).Blob(5, bytes.data(), (int)bytes.size());
    r = ins.Step();
    if (r != SQLITE_DONE) return ErrorOf(r, true);
  }
  Stmt m(db, "UPDATE keys SET mtime=? WHERE id=?");
  m.Int(1, NowTicks()).Int(2, id);
  m.Step();
  r = t.Commit();
  return r == SQLITE_OK ? ERROR_SUCCESS : ErrorOf(r, true);
}

LONG RegQueryValueEx(HKEY h, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cb) {
  if (data && !cb) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  ReadScope scope;
  ReadCache* cache = nullptr;
  LONG e = Resolve(h, hive, db, id, &scope, &cache);
  if (e != ERROR_SUCCESS) return e;
  std::string lname = Fold(name ? name : "");
  ReadCache::Value v;
  const ReadCache::Value* hit = nullptr;
  if (cache && !cache->complete.count(id)) {
    // The first value read from a key brings all of its values.
    Stmt all(db, "SELECT lname, type, data FROM vals WHERE key=?");
    all.Int(1, id);
    int r;
    while ((r = all.Step()) == SQLITE_ROW)
      cache->values[{id, all.Text(0)}] = ReadCache::Value{true, (DWORD)all.I(1), all.Text(2)};
    if (r == SQLITE_DONE) cache->complete.insert(id);
  }
  static const ReadCache::Value kMissing{false, 0, std::string()};
  if (cache) {
    auto it = cache->values.find({id, lname});
    if (it != cache->values.end()) hit = &it->second;
    else if (cache->complete.count(id)) hit = &kMissing;
  }
  if (hit) {
    v = *hit;
  } else {
    Stmt q(db, "SELECT type, data FROM vals WHERE key=? AND lname=?");
    q.Int(1, id).Blob(2, lname);
    int r = q.Step();
    if (r != SQLITE_DONE && r != SQLITE_ROW) return ErrorOf(r, false);
    v.found = r == SQLITE_ROW;
    v.type = v.found ? (DWORD)q.I(0) : 0;
    if (v.found) v.data = q.Text(1);
    if (cache) cache->values[{id, lname}] = v;
  }
  if (!v.found) return ERROR_FILE_NOT_FOUND;
  const std::string& bytes = v.data;
  if (type) *type = v.type;
  if (!cb) return ERROR_SUCCESS;
  if (!data) {
    *cb = (DWORD)bytes.size();
    return ERROR_SUCCESS;
  }
  if (*cb < bytes.size()) {
    *cb = (DWORD)bytes.size();
    return ERROR_MORE_DATA;
  }
  memcpy(data, bytes.data(), bytes.size());
  *cb = (DWORD)bytes.size();
  return ERROR_SUCCESS;
}

LONG RegQueryValue(HKEY h, LPCSTR sub, LPSTR data, PLONG cb) {
  HKEY k = h;
  bool opened = false;
  if (sub && *sub) {
    LONG e = RegOpenKeyEx(h, sub, 0, KEY_QUERY_VALUE, &k);
    if (e != ERROR_SUCCESS) return e;
    opened = true;
  }
  DWORD type = 0;
  DWORD size = cb ? (DWORD)*cb : 0;
  LONG e = RegQueryValueEx(k, "", nullptr, &type, (LPBYTE)data, cb ? &size : nullptr);
  if (e == ERROR_FILE_NOT_FOUND) {
    // A key without a default value reads as an empty string.
    e = ERROR_SUCCESS;
    if (cb) {
      if (data && *cb >= 1) data[0] = '\0';
      else if (data) e = ERROR_MORE_DATA;
      size = 1;
    }
  } else if (e == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
    e = ERROR_INVALID_DATA;
  }
  if (cb) *cb = (LONG)size;
  if (opened) RegCloseKey(k);
  return e;
}

LONG RegSetValue(HKEY h, LPCSTR sub, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY k = h;
  bool opened = false;
  if (sub && *sub) {
    LONG e = RegCreateKeyEx(h, sub, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    if (e != ERROR_SUCCESS) return e;
    opened = true;
  }
  LONG e = RegSetValueEx(k, "", 0, REG_SZ, (const BYTE*)data, (DWORD)strlen(data) + 1);
  if (opened) RegCloseKey(k);
  return e;
}

LONG RegEnumKeyEx(HKEY h, DWORD index, LPSTR name, LPDWORD cch, LPDWORD, LPSTR cls, LPDWORD cchClass,
                  PFILETIME lastWrite) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  Stmt q(db, "SELECT name, mtime FROM keys WHERE parent=? AND id<>1 ORDER BY lname LIMIT 1 OFFSET ?");
  q.Int(1, id).Int(2, index);
  int r = q.Step();
  if (r == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (r != SQLITE_ROW) return ErrorOf(r, false);
  e = CopyName(q.Text(0), name, cch);
  if (e != ERROR_SUCCESS) return e;
  if (cls && cchClass && *cchClass) cls[0] = '\0';
  if (cchClass) *cchClass = 0;
  if (lastWrite) {
    uint64_t t = (uint64_t)q.I(1);
    lastWrite->dwLowDateTime = (DWORD)t;
    lastWrite->dwHighDateTime = (DWORD)(t >> 32);
  }
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY h, DWORD index, LPSTR name, DWORD cch) {
  DWORD n = cch;
  return RegEnumKeyEx(h, index, name, &n, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY h, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD cb) {
  if (data && !cb) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  Stmt q(db, "SELECT name, type, data FROM vals WHERE key=? ORDER BY rowid LIMIT 1 OFFSET ?");
  q.Int(1, id).Int(2, index);
  int r = q.Step();
  if (r == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (r != SQLITE_ROW) return ErrorOf(r, false);
  std::string bytes = q.Text(2);
  e = CopyName(q.Text(0), name, cchName);
  if (type) *type = (DWORD)q.I(1);
  if (e != ERROR_SUCCESS) {
    if (cb && !data) *cb = (DWORD)bytes.size();
    return e;
  }
  if (cb) {
    if (data) {
      if (*cb < bytes.size()) {
        *cb = (DWORD)bytes.size();
        return ERROR_MORE_DATA;
      }
      memcpy(data, bytes.data(), bytes.size());
    }
    *cb = (DWORD)bytes.size();
  }
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKey(HKEY h, LPSTR cls, LPDWORD cchClass, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                     LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                     LPDWORD securityDescriptor, PFILETIME lastWrite) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Hive hive;
  sqlite3* db;
  sqlite3_int64 id;
  LONG e = Resolve(h, hive, db, id);
  if (e != ERROR_SUCCESS) return e;
  Txn t(db, false);
  Stmt k(db, "SELECT count(*), coalesce(max(length(name)),0) FROM keys WHERE parent=? AND id<>1");
  k.Int(1, id);
  if (k.Step() != SQLITE_ROW) return ERROR_CANTREAD;
  Stmt v(db, "SELECT count(*), coalesce(max(length(name)),0), coalesce(max(length(data)),0) FROM vals WHERE key=?");
  v.Int(1, id);
  if (v.Step() != SQLITE_ROW) return ERROR_CANTREAD;
  Stmt m(db, "SELECT mtime FROM keys WHERE id=?");
  m.Int(1, id);
  sqlite3_int64 mt = m.Step() == SQLITE_ROW ? m.I(0) : 0;
  if (cls && cchClass && *cchClass) cls[0] = '\0';
  if (cchClass) *cchClass = 0;
  if (subKeys) *subKeys = (DWORD)k.I(0);
  if (maxSubKeyLen) *maxSubKeyLen = (DWORD)k.I(1);
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = (DWORD)v.I(0);
  if (maxValueNameLen) *maxValueNameLen = (DWORD)v.I(1);
  if (maxValueLen) *maxValueLen = (DWORD)v.I(2);
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) {
    lastWrite->dwLowDateTime = (DWORD)(uint64_t)mt;
    lastWrite->dwHighDateTime = (DWORD)((uint64_t)mt >> 32);
  }
  return ERROR_SUCCESS;
}
