/*
 * Builds SQL from checked column names and quoted or bound values, runs it, and manages the row
 * locks the clients share. One-column reads and writes look the column up in the column tables
 * first, and the single row lock is built on them. A lock is a connection id stored in DB_CONNECT;
 * it is read, judged, written and read back while a transaction holds COUNTTABLE, so a successful
 * LockCountTable must be followed by UnlockCountTable. The rest resolves stored paths inside
 * registered folders, cuts Shift-JIS text, lists folders and runs the progress dialog.
 */
#include "RecUtil.h"

#include <windows.h>
#include <dirent.h>
#include <sys/stat.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <string>

#include "DBSystem.h"
#include "DlgCancel.h"
#include "Recset.h"
#include "StrExt.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/presence.h"
#include "win/pathmap.h"

namespace rec {

CString Lit(CDatabase* db, const char* text)
{
    return db->GetDialect().QuoteLiteral(text ? text : "").c_str();
}

CString LikeLit(CDatabase* db, const char* text, bool prefix, bool suffix)
{
    dbms::Dialect& d = db->GetDialect();
    // The order matters: the wildcards in the text are escaped first, then the whole pattern is
    // quoted. The escape clause has to follow the literal, or the engine would not know which
    // character marks an escaped wildcard.
    CString s = d.QuoteLiteral(d.LikeLiteral(text ? text : "", prefix, suffix)).c_str();
    return s + d.LikeEscapeClause();
}

// The answer is the table's own spelling and not the caller's text, so what goes into a statement
// comes from the column table.
CString CheckColumn(CFieldNameDef& table, const char* name)
{
    if (!name || !*name) return CString();
    for (int i = 0; i < table.GetSize(); ++i)
        if (CString(table[i].Name()).CompareNoCase(name) == 0) return table[i].Name();
    return CString();
}

CString BracketColumn(CFieldNameDef& table, const char* name)
{
    CString c = CheckColumn(table, name);
    // An unknown column stays empty instead of becoming "[]", so callers can test the result with
    // IsEmpty.
    return c.IsEmpty() ? c : "[" + c + "]";
}

CFieldNameDef* TableDef(const char* table)
{
    if (!table) return NULL;
    // The list of tables ends with an entry whose name is NULL.
    for (const TABLEDEF* t = g_photoTables; t->name; ++t)
        if (CString(t->name).CompareNoCase(table) == 0) return t->fields;
    return NULL;
}

void Throw(const dbms::Error& e)
{
    // The class library throws its exceptions by pointer; whoever catches this one has to call
    // Delete on it.
    CDBException* x = new CDBException(e.rc);
    x->m_strError = e.diag.message.c_str();
    x->m_strSqlState = e.diag.state.c_str();
    x->m_nNativeError = e.diag.native;
    throw x;
}

void Exec(CDatabase* db, const CString& sql, const dbms::Params& params)
{
    // A missing or closed connection raises the same exception type as a failed statement, so one
    // handler covers both.
    if (!db || !db->IsOpen()) AfxThrowDBException(SQL_INVALID_HANDLE, db, SQL_NULL_HSTMT);
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Exec((LPCTSTR)db->TranslateSQL(sql), params);
    } catch (const dbms::Error& e) {
        Throw(e);
    }
}

SQLRETURN TryExec(CDatabase* db, const CString& sql, const dbms::Params& params)
{
    if (!db || !db->IsOpen()) return SQL_ERROR;
    try {
        dbms::Stmt st(db->m_hdbc);
        return st.TryExec((LPCTSTR)db->TranslateSQL(sql), params);
    } catch (const dbms::Error& e) {
        // Errors thrown while the statement is set up come back as a code too, so callers have
        // only the return value to check.
        return e.rc;
    }
}

CString NumberList(const std::vector<long>& ids)
{
    CString list;
    for (size_t i = 0; i < ids.size(); ++i) {
        CString n;
        // The comma goes in front of every number but the first: 7 and 8 give "7", then ",8". No
        // ids give an empty text, which is not a valid IN list, so callers check for that
        // beforehand.
        n.Format(i ? ",%ld" : "%ld", ids[i]);
        list += n;
    }
    return list;
}

long long QueryNumber(CDatabase* db, const CString& sql, const dbms::Params& params, long long fallback)
{
    CString text;
    // NULL and an empty text both lead to the fallback. A text that is no number does not: atoll
    // turns it into 0.
    if (!QueryText(db, sql, params, text) || text.IsEmpty()) return fallback;
    return atoll(text);
}

bool QueryText(CDatabase* db, const CString& sql, const dbms::Params& params, CString& out)
{
    if (!db || !db->IsOpen()) return false;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql), params);
        // On this and the other false answers, out keeps what the caller had in it.
        if (!st.Fetch()) return false;
        out = st.Text(1).c_str();
        return true;
    } catch (const dbms::Error&) {
        return false;
    }
}

namespace {

// The checked column of a table, or empty.
CString KnownColumn(const char* table, const char* column)
{
    CFieldNameDef* def = TableDef(table);
    return def ? CheckColumn(*def, column) : CString();
}

// Reads the column of the row; read gets the statement on the fetched row.
template <class Read>
short ReadColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, Read read)
{
    CString col = KnownColumn(table, column);
    // An unknown table, an unknown column and a closed connection all end here with SQL_ERROR,
    // before any SQL is built.
    if (col.IsEmpty() || !db || !db->IsOpen()) return SQL_ERROR;
    CString sql;
    // The table has matched the table list by now and the column is in its listed spelling, but
    // key is inserted as given and must be a column name of that table. Only the id is bound.
    sql.Format("SELECT [%s] FROM %s WHERE [%s] = ?", (LPCTSTR)col, table, key);
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql), {id});
        if (!st.Fetch()) return SQL_NO_DATA;
        // The reader runs only on a fetched row, so the caller's value stays unchanged when there
        // is no row or the query fails.
        read(st, col);
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

short WriteColumn(CDatabase* db, const char* table, const char* key, long id, const char* column,
                  const dbms::Param& value)
{
    CString col = KnownColumn(table, column);
    if (col.IsEmpty() || !db || !db->IsOpen()) return SQL_ERROR;
    CString sql;
    sql.Format("UPDATE %s SET [%s] = ? WHERE [%s] = ?", table, (LPCTSTR)col, key);
    try {
        dbms::Stmt st(db->m_hdbc);
        return (short)st.TryExec((LPCTSTR)db->TranslateSQL(sql), {value, id});
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

}  // namespace

short GetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, CString& value,
                int maxBytes)
{
    return ReadColumn(db, table, key, id, column, [&](dbms::Stmt& st, const CString& col) {
        CString v = st.Text(1).c_str();
        // Number-as-text columns come back without their padding.
        for (const STRNUMINFO* p = FindStrNumTable(table); p && p->column; ++p)
            if (col == p->column) v.TrimLeft(' ');
        // A maxBytes of zero or less returns the text uncut. The cut comes after the padding is
        // trimmed, so blanks in front of a number do not use up the limit.
        value = maxBytes > 0 ? CutMbs(v, maxBytes) : v;
    });
}

short SetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column,
                const CString& value)
{
    return WriteColumn(db, table, key, id, column, dbms::Param::TextOrNull((LPCTSTR)value));
}

short GetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, int& value)
{
    return ReadColumn(db, table, key, id, column,
                      [&](dbms::Stmt& st, const CString&) { value = (int)st.Int(1, 0); });
}

short SetColumn(CDatabase* db, const char* table, const char* key, long id, const char* column, int value)
{
    return WriteColumn(db, table, key, id, column, dbms::Param(value));
}

// A holder is live while the engine holds its session, whichever login it
// runs under: the session list does not show other logins' sessions in
// full, so it cannot decide. A holder that cannot be asked about counts as
// live, so that no lock is taken over on a failed question.
int LockHolderState(CDatabase* db, const CString& holder)
{
    if (holder.IsEmpty()) return 0;
    // The own id is recognised by plain comparison, without asking the engine.
    if (holder == CDBSystem::m_connect_id) return 1;
    // A holder reads "[session][time]". For "[57][T]", open is 0, mid is 3 and end is 6, which
    // gives session 57 and time "T". Text of another shape names no session and counts as free.
    int open = holder.Find('['), mid = holder.Find("]["), end = holder.ReverseFind(']');
    if (open != 0 || mid < 0 || end != holder.GetLength() - 1 || !db || !db->IsOpen()) return 0;
    int spid = atoi(holder.Mid(1, mid - 1));
    CString time = holder.Mid(mid + 2, end - mid - 2);
    try {
        return dbms::SessionAlive(db->m_hdbc, spid, (LPCTSTR)time) ? 2 : 0;
    } catch (const dbms::Error&) {
        return 2;
    }
}

bool LockCountTable(CRecset& rs)
{
    // The transaction starts before the table is opened, so that the lock taken by the open lasts
    // until the commit or rollback and not just for the read.
    rs.BeginTrans();
    try {
        if (rs.Open("SELECT * FROM COUNTTABLE")) return true;
    } catch (CDBException* e) {
        e->Delete();
    }
    // Reached when Open answers false and when it throws; either way no transaction is left for
    // the caller to end.
    rs.RollbackTrans();
    return false;
}

void UnlockCountTable(CRecset& rs)
{
    try {
        // The recordset is closed before the commit; an error in either step rolls the transaction
        // back.
        rs.RClose();
        rs.CommitTrans();
    } catch (CDBException* e) {
        e->Delete();
        rs.RollbackTrans();
    }
}

int TakeRowLock(CDatabase* db, const char* table, const char* key, long id, bool rightless)
{
    if (!db || !db->IsOpen()) return 0;
    CRecset rs(db);
    if (!LockCountTable(rs)) return 0;
    // A rightless caller and a row already held by this connection keep this 1 without any write.
    int result = 1;
    if (!rightless) {
        CString holder;
        GetColumn(db, table, key, id, "DB_CONNECT", holder);
        int state = LockHolderState(db, holder);
        if (state == 2) {
            result = 0;
        } else if (state == 0) {
            SetColumn(db, table, key, id, "DB_CONNECT", CDBSystem::m_connect_id);
            CString back;
            // The write's return code is not looked at; the value read back decides. For a row
            // that does not exist, the holder is empty and looks free, the update changes nothing,
            // and the empty value read back refuses the lock.
            GetColumn(db, table, key, id, "DB_CONNECT", back);
            result = back == CDBSystem::m_connect_id ? 1 : 0;
        }
    }
    UnlockCountTable(rs);
    return result;
}

std::vector<int> TakeRowLocks(CDatabase* db, const char* table, const char* key, const std::vector<long>& ids,
                              bool rightless)
{
    std::vector<int> taken(ids.size(), 0);
    if (ids.empty() || !db || !db->IsOpen()) return taken;
    // No lock is written for a rightless caller, so COUNTTABLE is not needed here.
    if (rightless) return std::vector<int>(ids.size(), 1);
    CRecset rs(db);
    if (!LockCountTable(rs)) return taken;
    const CString own = CDBSystem::m_connect_id;
    // The holders of a list of rows; a row that is not there has none.
    auto holders = [&](const std::vector<long>& v, std::map<long, CString>& out) {
        CString sql;
        sql.Format("SELECT [%s], [DB_CONNECT] FROM %s WHERE [%s] IN (%s)", key, table, key, (LPCTSTR)NumberList(v));
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql));
        while (st.Fetch()) out[(long)st.Int(1)] = st.Text(2).c_str();
    };
    const size_t chunk = 500;
    try {
        // Long lists are handled in parts to keep each IN list short: 1200 ids make parts of 500,
        // 500 and 200.
        for (size_t start = 0; start < ids.size(); start += chunk) {
            const std::vector<long> part(ids.begin() + start, ids.begin() + std::min(ids.size(), start + chunk));
            std::map<long, CString> held;
            holders(part, held);
            std::vector<long> free;
            std::map<long, int> state;
            // A holder's session is asked about once for all its rows.
            std::map<std::string, int> known;
            for (long id : part) {
                auto it = held.find(id);
                // A row that is not there is refused, as one lock refuses it.
                int s = 2;
                if (it != held.end()) {
                    const std::string holder = (LPCTSTR)it->second;
                    auto k = known.find(holder);
                    // The answer is stored while it is being used, so further rows with the same
                    // holder text take it from the map.
                    s = k != known.end() ? k->second : (known[holder] = LockHolderState(db, it->second));
                }
                state[id] = s;
                if (s == 0) free.push_back(id);
            }
            if (!free.empty()) {
                CString sql;
                sql.Format("UPDATE %s SET [DB_CONNECT] = ? WHERE [%s] IN (%s)", table, key, (LPCTSTR)NumberList(free));
                dbms::Stmt up(db->m_hdbc);
                // As with one lock, the result of the update is ignored and the second read of the
                // holders decides.
                up.TryExec((LPCTSTR)db->TranslateSQL(sql), {(LPCTSTR)own});
                std::map<long, CString> back;
                holders(free, back);
                for (long id : free) state[id] = back.count(id) && back[id] == own ? 1 : 2;
            }
            // Answers are copied only after the whole part is confirmed. If a statement throws,
            // this part and the later ones keep their 0, while earlier parts keep their answers.
            for (size_t i = 0; i < part.size(); ++i) taken[start + i] = state[part[i]] == 1 ? 1 : 0;
        }
    } catch (const dbms::Error&) {
        // The rows not yet confirmed stay refused.
    }
    UnlockCountTable(rs);
    return taken;
}

void OwnerPhrase(CDatabase* db, const CString& holder, CString& text)
{
    CString login;
    CString spid;
    if (!holder.IsEmpty()) {
        int open = holder.Find('[');
        int close = holder.Find(']');
        // Takes the text between the first pair of brackets, which is the session number:
        // "[57][T]" gives "57".
        if (open >= 0 && close > open) spid = holder.Mid(open + 1, close - open - 1);
    }
    if (!spid.IsEmpty()) GetSessionLoginName(db, spid, login);
    int slash = login.ReverseFind('\\');
    if (slash >= 0) login = login.Mid(slash + 1);
    if (login.IsEmpty())
        text = "他のネットワークユーザ";
    else
        text.Format("ユーザ『%s』さん", (LPCTSTR)login);
}

CString CutMbs(const CString& text, int bytes)
{
    if (text.GetLength() <= bytes) return text;
    const unsigned char* p = (const unsigned char*)(LPCTSTR)text;
    int n = 0;
    while (n < bytes) {
        // A lead byte at the very end of the text has no partner and counts as one byte, so the
        // step never passes the terminator.
        int step = IsLead(p[n]) && p[n + 1] ? 2 : 1;
        // With a limit of 2, one single-byte letter followed by a double-byte character stops at n
        // = 1: the next step would reach 3. The result can therefore be shorter than the limit.
        if (n + step > bytes) break;
        n += step;
    }
    return text.Left(n);
}

bool HasDoubleByte(const CString& text)
{
    const unsigned char* p = (const unsigned char*)(LPCTSTR)text;
    // Trail bytes need no skipping, because the first complete pair already ends the search.
    for (; *p; ++p)
        if (IsLead(*p) && p[1]) return true;
    return false;
}

CString NewGuid()
{
    UUID u;
    RPC_CSTR text = NULL;
    CString guid;
    if (UuidCreate(&u) == RPC_S_OK && UuidToString(&u, &text) == RPC_S_OK && text) {
        guid = (const char*)text;
        // The text is allocated by the RPC runtime and must go back to it. If either call fails,
        // the result is an empty string.
        RpcStringFree(&text);
    }
    guid.MakeLower();
    return guid;
}

bool DataFolderFile(const CString& stored, CString& path)
{
    if (stored.Left(1) != "%") return false;
    CString key = GetPathKeyName(stored);
    CString prefix = "%" + key + "%";
    // Rebuilding the prefix from the key makes sure the key stands at the very start, between two
    // percent signs. In "%KEY%sub\a.jpg" the rest is "sub\a.jpg".
    if (key.IsEmpty() || stored.Left(prefix.GetLength()) != prefix) return false;
    CString rest = stored.Mid(prefix.GetLength());
    if (rest.IsEmpty() || rest.Find(':') >= 0 || rest.Left(1) == "\\" || rest.Left(1) == "/") return false;
    // Every component must be a plain name.
    CString part;
    const unsigned char* p = (const unsigned char*)(LPCTSTR)rest;
    for (int i = 0;; ++i) {
        if (!p[i] || p[i] == '\\' || p[i] == '/') {
            // Empty parts are refused along with the dot names, so doubled and trailing separators
            // fail as well.
            if (part == ".." || part == "." || part.IsEmpty()) return false;
            if (!p[i]) break;
            part.Empty();
            continue;
        }
        part += (char)p[i];
        // The trail byte is taken together with its lead byte because it can be 0x5C, the code of
        // the backslash, and would otherwise split a name in two.
        if (IsLead(p[i]) && p[i + 1]) part += (char)p[++i];
    }
    CString folder = key;
    // The folder variable goes in holding the key and comes back holding the directory.
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) return false;
    if (folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
    path = folder + rest;
    return true;
}

bool DeleteDataFile(const CString& stored)
{
    CString path;
    if (!DataFolderFile(stored, path)) return false;
    return DeleteFile(path) != FALSE;
}

namespace {
// A counter instead of a flag, so that nested holders work: writing stays held until the outermost
// one is destroyed. Each thread has its own count.
thread_local int t_imageWriteHeld = 0;
}

HoldImageWrite::HoldImageWrite() { ++t_imageWriteHeld; }
HoldImageWrite::~HoldImageWrite() { --t_imageWriteHeld; }
bool HoldImageWrite::Held() { return t_imageWriteHeld > 0; }

namespace {

std::string LinuxOf(const CString& path) { return win::ToLinuxPath(path); }

}  // namespace

bool ListFolder(const CString& folder, CArray<DirEntry, DirEntry&>& entries)
{
    std::string dir = LinuxOf(folder);
    if (dir.empty()) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (struct dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        std::string full = dir + "/" + e->d_name;
        // lstat looks at the link itself, so a link to a folder is listed as a file. An entry that
        // vanished after readdir returned it is skipped.
        if (lstat(full.c_str(), &st) != 0) continue;
        DirEntry entry;
        entry.name = dbms::FromUtf8(e->d_name).c_str();
        entry.folder = S_ISDIR(st.st_mode);
        entries.Add(entry);
    }
    closedir(d);
    return true;
}

bool FolderExists(const CString& folder)
{
    struct stat st;
    std::string p = LinuxOf(folder);
    // stat follows links, unlike the listing above: a link to a folder counts as a folder here.
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const CString& path)
{
    struct stat st;
    std::string p = LinuxOf(path);
    return !p.empty() && stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

SiteFields::SiteFields() : m_h(LoadLibrary("sitefields.dll")) {}

SiteFields::~SiteFields()
{
    if (m_h) FreeLibrary(m_h);
}

FARPROC SiteFields::Proc(const char* name) const
{
    // Without the library every lookup gives NULL, so callers test the pointer before calling. A
    // pointer found here must not be used after this object has unloaded the library.
    return m_h ? GetProcAddress(m_h, name) : NULL;
}

void ConvStd(CString& text) { CStrExt::ConvStdString(text); }

CDlgCancel* OpenProgress(long total, const char* text, int hideCancel)
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd()) return NULL;
    CDlgCancel* progress = new CDlgCancel(main, hideCancel);
    progress->m_strMessage = text ? text : "";
    // A dialog that could not be created is deleted here; one that is returned belongs to the
    // caller, who ends it with CloseProgress.
    if (!progress->DoCreate(main)) {
        delete progress;
        return NULL;
    }
    progress->ShowWindow(SW_SHOW);
    progress->m_progress.SetRange32(0, (int)total);
    return progress;
}

void CloseProgress(CDlgCancel* progress)
{
    if (!progress) return;
    progress->DoExit();
    delete progress;
}

}  // namespace rec
