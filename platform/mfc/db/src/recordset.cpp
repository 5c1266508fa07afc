#include <afxdb.h>

#include "dbms/damage.h"

#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms/schema.h"
#include "keycache.h"
#include "native.h"

#include <sqlite3.h>

#include <algorithm>
#include <sys/mman.h>

#include <list>
#include <map>
#include <set>
#include <mutex>
#include <cstdlib>
#include <cstring>

namespace {

bool IsBinaryType(SWORD t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }
bool IsIntegerType(SWORD t)
{
    return t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_BIGINT || t == SQL_BIT;
}

[[noreturn]] void ThrowText(RETCODE rc, LPCTSTR text)
{
    CDBException* e = new CDBException(rc);
    e->m_strError = text;
    throw e;
}

[[noreturn]] void ThrowFrom(const dbms::Error& err)
{
    CDBException* e = new CDBException(err.rc);
    e->m_strError = err.diag.message.c_str();
    e->m_strSqlState = err.diag.state.c_str();
    e->m_nNativeError = err.diag.native;
    e->m_strStateNativeOrigin.Format("State:%s,Native:%d,Origin:[unixODBC]\n", err.diag.state.c_str(),
                                     err.diag.native);
    throw e;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// Skips blanks; returns the position of the next non-blank byte.
size_t SkipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    return i;
}

// The single table of a SELECT: the name after FROM when nothing but a
// WHERE, ORDER, GROUP or WITH clause follows it. Empty for joins.
std::string SingleTable(const std::string& sql)
{
    std::string up = Upper(sql);
    size_t from = std::string::npos;
    // Find " FROM " outside literals.
    bool inLit = false;
    for (size_t i = 0; i + 4 < up.size(); ++i) {
        unsigned char c = (unsigned char)up[i];
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) { ++i; continue; }
        if (c == '\'') inLit = !inLit;
        if (inLit) continue;
        if (up.compare(i, 4, "FROM") == 0 && (i == 0 || strchr(" \t\r\n)", up[i - 1])) &&
            (i + 4 >= up.size() || strchr(" \t\r\n[\"", up[i + 4]))) {
            from = i + 4;
            break;
        }
    }
    if (from == std::string::npos) return std::string();
    size_t i = SkipBlanks(sql, from);
    std::string name;
    if (i < sql.size() && (sql[i] == '[' || sql[i] == '"')) {
        char close = sql[i] == '[' ? ']' : '"';
        size_t j = sql.find(close, i + 1);
        if (j == std::string::npos) return std::string();
        name = sql.substr(i + 1, j - i - 1);
        i = j + 1;
    } else {
        size_t j = i;
        while (j < sql.size() && !strchr(" \t\r\n,;()", sql[j])) ++j;
        name = sql.substr(i, j - i);
        i = j;
    }
    i = SkipBlanks(sql, i);
    if (i >= sql.size()) return name;
    std::string rest = up.substr(i);
    for (const char* kw : {"WHERE", "ORDER", "GROUP", "WITH", "FOR"})
        if (rest.compare(0, strlen(kw), kw) == 0) return name;
    return std::string();
}

}  // namespace

CRecordset::CRecordset(CDatabase* pDatabase)
    : m_pDatabase(pDatabase), m_hstmt(SQL_NULL_HSTMT), m_nFields(0), m_nParams(0), m_nDefaultType(snapshot),
      m_bCheckCacheForDirtyFields(TRUE), m_bOpen(FALSE), m_bBOF(TRUE), m_bEOF(TRUE), m_bDeleted(FALSE),
      m_bReadOnly(FALSE), m_bAppendOnly(FALSE), m_nEditMode(noMode), m_nOpenType(snapshot), m_dwOptions(0),
      m_nCurrent(-1)
{
}

CRecordset::~CRecordset()
{
    Close();
}

namespace {

// A table name alone stands for every column of the table.
CString BaseStatement(CString sql)
{
    sql.TrimLeft();
    if (sql.Left(6).CompareNoCase("SELECT") != 0 && sql.Find(' ') < 0) sql = "SELECT * FROM " + sql;
    return sql;
}

CString WithFilterAndSort(const CString& base, const CString& filter, const CString& sort)
{
    CString sql = base;
    if (!filter.IsEmpty()) sql += " WHERE " + filter;
    if (!sort.IsEmpty()) sql += " ORDER BY " + sort;
    return sql;
}

}  // namespace

CString CRecordset::GetDefaultConnect() { return "ODBC;"; }
CString CRecordset::GetDefaultSQL() { return CString(); }
void CRecordset::OnSetOptions(HSTMT hstmt)
{
    if (m_pDatabase && m_pDatabase->m_dwQueryTimeout)
        SQLSetStmtAttr(hstmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)(uintptr_t)m_pDatabase->m_dwQueryTimeout, 0);
}

void CRecordset::ThrowDBException(RETCODE nRetCode, HSTMT hstmt)
{
    AfxThrowDBException(nRetCode, m_pDatabase, hstmt != SQL_NULL_HSTMT ? hstmt : m_hstmt);
}

BOOL CRecordset::Open(UINT nOpenType, LPCTSTR lpszSQL, DWORD dwOptions)
{
    if (m_bOpen) return FALSE;
    if (!m_pDatabase) {
        m_pDatabase = new CDatabase;   // owned by the caller's design; rare
    }
    if (!m_pDatabase->IsOpen()) m_pDatabase->OpenEx(GetDefaultConnect(), CDatabase::noOdbcDialog);
    TakeOpenOptions(nOpenType, lpszSQL, dwOptions);

    RETCODE rc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &m_hstmt);
    if (!SQL_SUCCEEDED(rc)) {
        m_hstmt = SQL_NULL_HSTMT;
        return FALSE;
    }
    OnSetOptions(m_hstmt);
    try {
        ReadResult();
    } catch (...) {
        Close();
        throw;
    }
    m_bOpen = TRUE;
    m_pDatabase->m_listRecordsets.AddTail(this);
    m_bKeysLoaded = false;   // read with the first change written back
    return TRUE;
}

BOOL CRecordset::OpenOnRow(const CRecordset& source, long nRow, LPCTSTR lpszSQL, UINT nOpenType, DWORD dwOptions)
{
    if (m_bOpen || !source.m_bOpen || nRow < 0 || (size_t)nRow >= source.m_rows.size()) return FALSE;
    if (!m_pDatabase || m_pDatabase != source.m_pDatabase || !m_pDatabase->IsOpen()) return FALSE;
    TakeOpenOptions(nOpenType, lpszSQL, dwOptions);
    m_strSQL = WithFilterAndSort(m_strBaseSQL, m_strFilter, m_strSort);

    m_fields = source.m_fields;
    m_nFields = (UINT)m_fields.size();
    ClearRows();
    m_store.BeginRow(m_fields.size());
    for (size_t c = 0; c < m_fields.size(); ++c) {
        Value v = source.StoredValue(nRow, (short)c);
        if (!v.null) {
            char* out = m_store.Room(v.size + 1);
            memcpy(out, v.data, v.size + 1);
            m_store.Add(v.size + 1);
        }
        m_store.EndValue(c, v.null);
    }
    m_rows.push_back(m_store.RowStart());
    m_nCurrent = 0;
    m_bBOF = m_bEOF = FALSE;
    m_bDeleted = FALSE;
    m_nEditMode = noMode;
    m_bOpen = TRUE;
    m_pDatabase->m_listRecordsets.AddTail(this);
    m_bKeysLoaded = false;
    return TRUE;
}

void CRecordset::TakeOpenOptions(UINT nOpenType, LPCTSTR lpszSQL, DWORD dwOptions)
{
    m_nOpenType = nOpenType == AFX_DB_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
    m_dwOptions = dwOptions;
    m_bReadOnly = (dwOptions & readOnly) != 0;
    m_bAppendOnly = (dwOptions & appendOnly) != 0;
    m_strBaseSQL = BaseStatement(lpszSQL && *lpszSQL ? CString(lpszSQL) : GetDefaultSQL());
    m_strTableName = SingleTable((LPCTSTR)m_strBaseSQL).c_str();
}

namespace {

// A statement of the local engine read through SQLite itself: one read-only
// statement that yields columns, in text the driver would pass on as it is
// (it rewrites ODBC escapes, which are written in braces), with one bound
// value per mark. Null when the statement does not qualify.
struct NativeStmt {
    sqlite3_stmt* st = nullptr;
    NativeStmt(sqlite3* db, const std::string& text, size_t params)
    {
        if (!db || text.find('{') != std::string::npos) return;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, text.c_str(), (int)text.size() + 1, &st, &tail) != SQLITE_OK || !st) {
            Drop();
            return;
        }
        while (tail && (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';')) ++tail;
        if ((tail && *tail) || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) <= 0 ||
            (size_t)sqlite3_bind_parameter_count(st) != params)
            Drop();
    }
    ~NativeStmt() { Drop(); }
    NativeStmt(const NativeStmt&) = delete;
    NativeStmt& operator=(const NativeStmt&) = delete;
    void Drop()
    {
        if (st) sqlite3_finalize(st);
        st = nullptr;
    }
    explicit operator bool() const { return st != nullptr; }

    // Binds the values as the driver binds them: numbers as 64-bit
    // integers, text as UTF-8 text, bytes as a blob.
    bool Bind(const dbms::Params& params)
    {
        for (size_t i = 0; i < params.size(); ++i) {
            const dbms::Param& p = params[i];
            const int n = (int)i + 1;
            int rc = SQLITE_OK;
            switch (p.kind) {
            case dbms::Param::Null: rc = sqlite3_bind_null(st, n); break;
            case dbms::Param::Int: rc = sqlite3_bind_int64(st, n, p.num); break;
            case dbms::Param::Text: {
                std::string utf = dbms::ToUtf8(p.str);
                rc = sqlite3_bind_text(st, n, utf.data(), (int)utf.size(), SQLITE_TRANSIENT);
                break;
            }
            case dbms::Param::Bytes:
                rc = sqlite3_bind_blob(st, n, p.str.data(), (int)p.str.size(), SQLITE_TRANSIENT);
                break;
            }
            if (rc != SQLITE_OK) return false;
        }
        return true;
    }
};

// A failed step, reported as the driver reports it.
[[noreturn]] void ThrowNative(sqlite3* db, SQLHDBC dbc)
{
    const int code = sqlite3_errcode(db);
    CDBException* e = new CDBException(SQL_ERROR);
    dbms::Diag d{"HY000", code, "[SQLite]" + dbms::FromUtf8(sqlite3_errmsg(db)) + " (" + std::to_string(code) + ")"};
    std::string message = dbms::NoteFailure(dbc, d).message;
    e->m_strError = (message + "\n").c_str();
    e->m_strSqlState = "HY000";
    e->m_nNativeError = code;
    e->m_strStateNativeOrigin.Format("State:HY000,Native:%d,Origin:[unixODBC]\n", code);
    throw e;
}

// The type the driver gives a column of no declared type (an expression),
// judged by its value in the first row: integers and reals as such, a blob
// as binary, anything else as text.
void GuessType(int valueType, SWORD& type, UDWORD& precision)
{
    switch (valueType) {
    case SQLITE_INTEGER: type = SQL_INTEGER; precision = 10; break;
    case SQLITE_FLOAT: type = SQL_DOUBLE; precision = 54; break;
    case SQLITE_BLOB: type = SQL_BINARY; precision = 255; break;
    default: type = SQL_VARCHAR; precision = 255; break;
    }
}

// Values read as text arrive as UTF-8: ASCII needs no conversion; other
// text is converted once per distinct value in a row, as a column often
// holds the same text in many rows in turn (a kind, a place, a date).
template <class Store>
class ValueWriter {
public:
    ValueWriter(Store& store, size_t cols) : m_store(store), m_lastUtf8(cols), m_lastText(cols) {}
    void Text(size_t c, const char* p, size_t n)
    {
        char* out = m_store.Room(n + 1);
        size_t m;
        if (dbms::IsAscii(p, n)) {
            memcpy(out, p, n);
            m = n;
        } else if (m_lastUtf8[c].size() == n && memcmp(m_lastUtf8[c].data(), p, n) == 0) {
            m = m_lastText[c].size();
            memcpy(out, m_lastText[c].data(), m);
        } else {
            m = dbms::FromUtf8Into(p, n, out);
            if (m == (size_t)-1) {
                std::string t = dbms::FromUtf8(std::string(p, n));
                out = m_store.Room(t.size() + 1);
                m = t.size();
                memcpy(out, t.data(), m);
            }
            m_lastUtf8[c].assign(p, n);
            m_lastText[c].assign(out, m);
        }
        out[m] = 0;
        m_store.Add(m + 1);
    }
    void Bytes(const char* p, size_t n)
    {
        char* out = m_store.Room(n + 1);
        memcpy(out, p, n);
        out[n] = 0;
        m_store.Add(n + 1);
    }
    // A blob read as text: the driver shows it as a literal, X'0AFF'.
    void BlobText(const unsigned char* p, size_t n)
    {
        static const char hex[] = "0123456789ABCDEF";
        char* out = m_store.Room(2 * n + 4);
        char* o = out;
        *o++ = 'X';
        *o++ = '\'';
        for (size_t i = 0; i < n; ++i) {
            *o++ = hex[p[i] >> 4];
            *o++ = hex[p[i] & 15];
        }
        *o++ = '\'';
        *o++ = 0;
        m_store.Add((size_t)(o - out));
    }

private:
    Store& m_store;
    std::vector<std::string> m_lastUtf8, m_lastText;
};

}  // namespace

void CRecordset::ReadResult()
{
    m_strSQL = WithFilterAndSort(m_strBaseSQL, m_strFilter, m_strSort);

    m_fields.clear();
    ClearRows();
    if (m_hstmt == SQL_NULL_HSTMT) {   // opened on another result's row
        RETCODE arc = SQLAllocHandle(SQL_HANDLE_STMT, m_pDatabase->m_hdbc, &m_hstmt);
        if (!SQL_SUCCEEDED(arc)) {
            m_hstmt = SQL_NULL_HSTMT;
            ThrowDBException(arc, SQL_NULL_HSTMT);
        }
        OnSetOptions(m_hstmt);
    }
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
    std::string text = dbms::ToUtf8((LPCTSTR)m_pDatabase->TranslateSQL(m_strSQL));

    // The columns as the driver describes them, after executing or after
    // preparing the statement.
    auto describe = [&]() {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(m_hstmt, &cols);
        m_fields.resize(cols);
        for (SQLSMALLINT c = 0; c < cols; ++c) {
            SQLCHAR name[512] = {0};
            SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(m_hstmt, (SQLUSMALLINT)(c + 1), name, sizeof name, &nameLen, &type, &size, &scale,
                           &nullable);
            Field& f = m_fields.Edit(c);
            f.info.m_strName = dbms::CanonicalName(dbms::FromUtf8((const char*)name)).c_str();
            f.info.m_nSQLType = type;
            f.info.m_nPrecision = (UDWORD)size;
            f.info.m_nScale = scale;
            f.info.m_nNullability = nullable;
            f.binary = IsBinaryType(type);
            char buf[1024] = {0};
            SQLSMALLINT len = 0;
            if (SQL_SUCCEEDED(SQLColAttribute(m_hstmt, (SQLUSMALLINT)(c + 1), SQL_DESC_TABLE_NAME, buf, sizeof buf,
                                              &len, NULL)))
                f.table = dbms::CanonicalName(dbms::FromUtf8(buf)).c_str();
            buf[0] = 0;
            if (SQL_SUCCEEDED(SQLColAttribute(m_hstmt, (SQLUSMALLINT)(c + 1), SQL_DESC_SCHEMA_NAME, buf, sizeof buf,
                                              &len, NULL)))
                f.owner = dbms::FromUtf8(buf).c_str();
        }
        m_nFields = (UINT)cols;
        return cols;
    };
    auto finish = [&]() {
        SQLFreeStmt(m_hstmt, SQL_CLOSE);
        SQLFreeStmt(m_hstmt, SQL_RESET_PARAMS);
        m_nCurrent = m_rows.empty() ? -1 : 0;
        m_bBOF = m_bEOF = m_rows.empty();
        m_bDeleted = FALSE;
        m_nEditMode = noMode;
    };

    // The local engine's rows come straight from SQLite on the driver's own
    // connection; the driver still prepares the statement to describe its
    // columns. Anything else it would treat differently, and every error of
    // preparing, takes the way through the driver.
    sqlite3* local = native::For(m_pDatabase->m_hdbc);
    NativeStmt nst(local, text, m_params.size());
    if (nst && nst.Bind(m_params) && SQL_SUCCEEDED(SQLPrepare(m_hstmt, (SQLCHAR*)text.c_str(), SQL_NTS))) {
        const size_t cols = (size_t)describe();
        if (cols != (size_t)sqlite3_column_count(nst.st)) {
            m_fields.clear();
            m_nFields = 0;
            SQLFreeStmt(m_hstmt, SQL_CLOSE);
        } else {
            int rc = sqlite3_step(nst.st);
            if (rc == SQLITE_ROW)
                for (size_t c = 0; c < cols; ++c) {
                    const char* decl = sqlite3_column_decltype(nst.st, (int)c);
                    if (decl && *decl) continue;
                    Field& f = m_fields.Edit(c);
                    GuessType(sqlite3_column_type(nst.st, (int)c), f.info.m_nSQLType, f.info.m_nPrecision);
                    f.binary = IsBinaryType(f.info.m_nSQLType);
                }
            std::vector<char> binary(cols);
            for (size_t c = 0; c < cols; ++c) binary[c] = m_fields[c].binary;
            ValueWriter<decltype(m_store)> put(m_store, cols);
            for (; rc == SQLITE_ROW; rc = sqlite3_step(nst.st)) {
                m_store.BeginRow(cols);
                for (size_t c = 0; c < cols; ++c) {
                    const int i = (int)c;
                    const int type = sqlite3_column_type(nst.st, i);
                    if (type == SQLITE_NULL) {
                        m_store.EndValue(c, true);
                        continue;
                    }
                    if (type == SQLITE_BLOB) {
                        const void* p = sqlite3_column_blob(nst.st, i);
                        const size_t n = (size_t)sqlite3_column_bytes(nst.st, i);
                        if (binary[c])
                            put.Bytes((const char*)p, n);
                        else
                            put.BlobText((const unsigned char*)p, n);
                    } else {
                        // The driver keeps a value as a C string: it ends at
                        // its first zero byte.
                        const char* p = (const char*)sqlite3_column_text(nst.st, i);
                        const size_t n = p ? strlen(p) : 0;
                        if (binary[c])
                            put.Bytes(p ? p : "", n);
                        else
                            put.Text(c, p ? p : "", n);
                    }
                    m_store.EndValue(c, false);
                }
                m_rows.push_back(m_store.RowStart());
            }
            if (rc != SQLITE_DONE) {
                m_fields.clear();
                m_nFields = 0;
                ClearRows();
                SQLFreeStmt(m_hstmt, SQL_CLOSE);
                ThrowNative(local, m_pDatabase->m_hdbc);
            }
            finish();
            return;
        }
    }
    nst.Drop();

    // The bound values stay put until the rows are read: a driver may read
    // them as it steps through the result.
    std::vector<std::string> bytes(m_params.size());
    std::vector<SQLLEN> ind(m_params.size(), 0);
    std::vector<long long> nums(m_params.size(), 0);
    RETCODE rc;
    if (m_params.empty()) {
        rc = SQLExecDirect(m_hstmt, (SQLCHAR*)text.c_str(), SQL_NTS);
    } else {
        rc = SQLPrepare(m_hstmt, (SQLCHAR*)text.c_str(), SQL_NTS);
        for (size_t i = 0; SQL_SUCCEEDED(rc) && i < m_params.size(); ++i) {
            const dbms::Param& p = m_params[i];
            SQLUSMALLINT n = (SQLUSMALLINT)(i + 1);
            switch (p.kind) {
            case dbms::Param::Null:
                ind[i] = SQL_NULL_DATA;
                rc = SQLBindParameter(m_hstmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &ind[i]);
                break;
            case dbms::Param::Int:
                nums[i] = p.num;
                rc = SQLBindParameter(m_hstmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &nums[i], 0, nullptr);
                break;
            case dbms::Param::Text:
            case dbms::Param::Bytes: {
                const bool isText = p.kind == dbms::Param::Text;
                bytes[i] = isText ? dbms::ToUtf8(p.str) : p.str;
                ind[i] = (SQLLEN)bytes[i].size();
                SQLSMALLINT type = !isText ? SQL_LONGVARBINARY : bytes[i].size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
                rc = SQLBindParameter(m_hstmt, n, SQL_PARAM_INPUT, isText ? SQL_C_CHAR : SQL_C_BINARY, type,
                                      bytes[i].empty() ? 1 : bytes[i].size(), 0, (SQLPOINTER)bytes[i].data(),
                                      (SQLLEN)bytes[i].size(), &ind[i]);
                break;
            }
            }
        }
        if (SQL_SUCCEEDED(rc)) rc = SQLExecute(m_hstmt);
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) ThrowDBException(rc, m_hstmt);

    SQLSMALLINT cols = describe();
    if (cols > 0) FetchRows(cols);
    finish();
}

namespace {

// Bound buffers of one block of rows take about this many bytes (they stay
// in the processor's cache), and a block holds at most kMaxBlockRows rows.
const size_t kBlockBytes = 64 * 1024;
const SQLULEN kMaxBlockRows = 256;

// The buffer a column is bound with: room for every value of the declared
// length, or for the common short value of a long column. A longer value
// is read again whole.
size_t BindWidth(SWORD type, SQLULEN precision, bool binary)
{
    if (IsIntegerType(type)) return 24;
    if (binary) return type != SQL_LONGVARBINARY && precision > 0 && precision <= 255 ? (size_t)precision : 256;
    switch (type) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
        // Up to four bytes a character in UTF-8, and the terminating zero.
        return precision > 0 && precision <= 255 ? (size_t)precision * 4 + 1 : 256;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
        return 256;   // memos are mostly short or empty
    default:
        return 64;    // numbers, dates, times
    }
}

// Puts the statement's fetch settings back as they were before the rows
// were read, whichever way the reading ends.
struct FetchSettings {
    HSTMT h;
    bool block = false;
    ~FetchSettings()
    {
        SQLFreeStmt(h, SQL_UNBIND);
        if (!block) return;
        SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
        SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
        SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, NULL, 0);
    }
};

}  // namespace

void CRecordset::FetchRows(short nCols)
{
    const size_t cols = (size_t)nCols;
    HSTMT h = m_hstmt;
    // Columns are bound when the driver also reads a bound column with
    // SQLGetData (for a value longer than its buffer), and rows are
    // fetched in blocks when it does so in any row of a block.
    SQLUINTEGER ext = 0;
    SQLGetInfo(m_pDatabase->m_hdbc, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, NULL);
    const bool bind = (ext & SQL_GD_ANY_COLUMN) && (ext & SQL_GD_ANY_ORDER) && (ext & SQL_GD_BOUND);

    // Column after column: a column's values of a block lie together.
    struct Column {
        size_t width = 0;   // 0: read with SQLGetData
        size_t offset = 0;  // of its values in buf
        bool binary = false;
    };
    std::vector<Column> col(cols);
    size_t rowWidth = 0;
    for (size_t c = 0; c < cols; ++c) {
        const Field& f = m_fields[c];
        col[c].binary = f.binary;
        if (!bind) continue;
        col[c].width = BindWidth(f.info.m_nSQLType, f.info.m_nPrecision, f.binary);
        rowWidth += col[c].width;
    }
    SQLULEN blockRows = 1;
    if (bind && (ext & SQL_GD_BLOCK))
        blockRows = std::max<SQLULEN>(1, std::min<SQLULEN>(kMaxBlockRows, kBlockBytes / std::max<size_t>(rowWidth, 1)));
    std::vector<SQLUSMALLINT> status(blockRows, SQL_ROW_SUCCESS);
    SQLULEN fetched = 1;
    FetchSettings settings{h};
    if (blockRows > 1) {
        settings.block = true;
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, (SQLPOINTER)SQL_BIND_BY_COLUMN, 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)blockRows, 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)) ||
            !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0))) {
            SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, (SQLPOINTER)1, 0);
            SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, NULL, 0);
            SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, NULL, 0);
            settings.block = false;
            blockRows = 1;
        }
    }
    std::vector<char> buf(rowWidth * blockRows);
    std::vector<SQLLEN> ind(cols * blockRows);
    for (size_t c = 0, at = 0; c < cols; ++c) {
        if (!col[c].width) continue;
        col[c].offset = at;
        at += col[c].width * blockRows;
        if (!SQL_SUCCEEDED(SQLBindCol(h, (SQLUSMALLINT)(c + 1), col[c].binary ? SQL_C_BINARY : SQL_C_CHAR,
                                      &buf[col[c].offset], (SQLLEN)col[c].width, &ind[c * blockRows])))
            col[c].width = 0;
    }

    // The driver's count of rows, where it gives one, saves regrowing.
    SQLLEN expected = 0;
    if (SQL_SUCCEEDED(SQLRowCount(h, &expected)) && expected > 0 && expected < 100000000)
        m_rows.reserve((size_t)expected);

    // Text arrives as UTF-8 and is converted as the native path does.
    ValueWriter<decltype(m_store)> put(m_store, cols);
    auto putText = [&](size_t c, const char* p, size_t n) { put.Text(c, p, n); };
    auto putBytes = [&](const char* p, size_t n) { put.Bytes(p, n); };

    // A value longer than its buffer, or of an unbound column, is read
    // whole with SQLGetData, piece by piece.
    std::string whole;
    std::vector<char> piece(4096);
    auto readWhole = [&](size_t c) -> bool {
        bool binary = m_fields[c].binary;
        SQLSMALLINT ctype = binary ? SQL_C_BINARY : SQL_C_CHAR;
        size_t room = piece.size() - (binary ? 0 : 1);   // text pieces end with a zero
        whole.clear();
        bool null = true;
        for (;;) {
            SQLLEN n = 0;
            SQLRETURN r = SQLGetData(h, (SQLUSMALLINT)(c + 1), ctype, piece.data(), (SQLLEN)piece.size(), &n);
            if (r == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(r)) ThrowDBException(r, h);
            if (n == SQL_NULL_DATA) break;
            null = false;
            if (n == SQL_NO_TOTAL || (size_t)n > room) {
                whole.append(piece.data(), room);
                continue;
            }
            whole.append(piece.data(), (size_t)n);
            break;
        }
        return !null;
    };

    for (;;) {
        RETCODE rc = SQLFetch(h);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) ThrowDBException(rc, h);
        SQLULEN rows = blockRows > 1 ? fetched : 1;
        SQLULEN positioned = 1;   // the row of the block SQLGetData reads, from 1
        for (SQLULEN r = 0; r < rows; ++r) {
            if (status[r] == SQL_ROW_NOROW) continue;
            if (status[r] == SQL_ROW_ERROR) ThrowDBException(SQL_ERROR, h);
            m_store.BeginRow(cols);
            for (size_t c = 0; c < cols; ++c) {
                const Column& k = col[c];
                SQLLEN n = ind[c * blockRows + r];
                if (k.width && n == SQL_NULL_DATA) {
                    m_store.EndValue(c, true);
                    continue;
                }
                // Text needs room for its terminating zero as well.
                if (k.width && n >= 0 && (size_t)n + (k.binary ? 0 : 1) <= k.width) {
                    const char* p = &buf[k.offset + r * k.width];
                    if (k.binary)
                        putBytes(p, (size_t)n);
                    else
                        putText(c, p, (size_t)n);
                    m_store.EndValue(c, false);
                    continue;
                }
                if (blockRows > 1 && positioned != r + 1) {
                    RETCODE prc = SQLSetPos(h, (SQLSETPOSIROW)(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
                    if (!SQL_SUCCEEDED(prc)) ThrowDBException(prc, h);
                    positioned = r + 1;
                }
                bool value = readWhole(c);
                if (value) {
                    if (k.binary)
                        putBytes(whole.data(), whole.size());
                    else
                        putText(c, whole.data(), whole.size());
                }
                m_store.EndValue(c, !value);
            }
            m_rows.push_back(m_store.RowStart());
        }
    }
}

const char* CRecordset::StoreRow(const Row& row)
{
    m_store.BeginRow(row.size());
    for (size_t c = 0; c < row.size(); ++c) {
        const Cell& cell = row[c];
        if (!cell.null) {
            char* out = m_store.Room(cell.data.size() + 1);
            memcpy(out, cell.data.data(), cell.data.size());
            out[cell.data.size()] = 0;
            m_store.Add(cell.data.size() + 1);
        }
        m_store.EndValue(c, cell.null);
    }
    return m_store.RowStart();
}

void CRecordset::ClearRows()
{
    m_rows.clear();
    m_store.Clear();
}

namespace {

// Blocks of the row stores, kept once a result is done with them: the next
// result (a list read again, the next box) fills pages already mapped
// instead of faulting fresh ones in. Blocks of the common size only, and at
// most kKeptBlocks of them.
const size_t kStoreBlock = 2 << 20;
const size_t kKeptBlocks = 24;
// The first block of a result: most results are a few rows, and a fresh
// large page costs the kernel a clearing (and at times a compaction) of 2 MB
// on its first touch, some tenths of a millisecond each.
const size_t kFirstBlock = 64 << 10;

char* CommonBlockStart(char* block)
{
    return (char*)(((uintptr_t)block + kStoreBlock - 1) & ~(uintptr_t)(kStoreBlock - 1));
}

// A block of the common size lies on a boundary of the processor's large
// pages inside an allocation of twice its size, and asks for a large page:
// one page fault fills it, where small pages take 512.
std::unique_ptr<char[]> NewCommonBlock()
{
    std::unique_ptr<char[]> block(new char[2 * kStoreBlock]);
    madvise(CommonBlockStart(block.get()), kStoreBlock, MADV_HUGEPAGE);
    return block;
}

class BlockPool {
public:
    std::unique_ptr<char[]> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty()) return nullptr;
        std::unique_ptr<char[]> b = std::move(m_free.back());
        m_free.pop_back();
        return b;
    }
    // Keeps a block of the common size; drops it when enough are kept.
    void Give(std::unique_ptr<char[]> block)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_large.erase(block.get())) return;
        if (m_free.size() < kKeptBlocks) m_free.push_back(std::move(block));
    }
    // A block of another size than the common one, not to be kept.
    void NoteLarge(const char* block)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_large.insert(block);
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<char[]>> m_free;
    std::set<const char*> m_large;
};

BlockPool& Pool()
{
    static BlockPool* pool = new BlockPool;   // lives as long as the process
    return *pool;
}

}  // namespace

void CRecordset::RowStore::Clear()
{
    for (auto& b : m_blocks) Pool().Give(std::move(b));
    m_blocks.clear();
    m_row = m_pos = m_end = nullptr;
}

void CRecordset::RowStore::BeginRow(size_t nCols)
{
    // Offsets are read four bytes at a time: rows start on a multiple of four.
    size_t pad = (size_t)(-(uintptr_t)m_pos & 3);
    m_pos = (size_t)(m_end - m_pos) >= pad ? m_pos + pad : m_end;
    m_row = m_pos;
    uint32_t first = (uint32_t)((nCols + 1) * sizeof(uint32_t));
    Room(first);
    memcpy(m_pos, &first, sizeof first);
    Add(first);
}

void CRecordset::RowStore::TooLarge()
{
    ThrowText(SQL_ERROR, "A row of the result is too large.\n");
}

char* CRecordset::RowStore::Grow(size_t n)
{
    // A new block takes the row built so far and n more bytes.
    size_t partial = (size_t)(m_pos - m_row);
    size_t size = std::max(kStoreBlock, partial + n);
    if (m_blocks.empty() && partial + n <= kFirstBlock) size = kFirstBlock;
    std::unique_ptr<char[]> block;
    char* start;
    if (size == kStoreBlock) {
        block = Pool().Take();
        if (!block) block = NewCommonBlock();
        start = CommonBlockStart(block.get());
    } else {
        block.reset(new char[size]);
        Pool().NoteLarge(block.get());
        start = block.get();
    }
    if (partial) memcpy(start, m_row, partial);
    m_row = start;
    m_pos = m_row + partial;
    m_end = m_row + size;
    m_blocks.push_back(std::move(block));
    return m_pos;
}

namespace {

// Key columns of the tables, per connection: asked of the driver once
// until the schema changes or the connection closes.
struct TableKeys {
    unsigned generation;
    std::vector<std::string> names;
};
std::mutex g_keysMutex;
std::map<std::pair<const CDatabase*, std::string>, TableKeys> g_keys;

}  // namespace

void ForgetTableKeys(const CDatabase* db)
{
    std::lock_guard<std::mutex> lock(g_keysMutex);
    for (auto it = g_keys.begin(); it != g_keys.end();)
        it = it->first.first == db ? g_keys.erase(it) : std::next(it);
}

void CRecordset::LoadKeys()
{
    if (m_bKeysLoaded) return;
    m_bKeysLoaded = true;
    m_keys.clear();
    if (m_strTableName.IsEmpty() || !m_pDatabase) return;
    std::string table = (LPCTSTR)m_strTableName;
    if (m_pDatabase->GetDialect().GetEngine() == dbms::Engine::PostgreSQL)
        for (char& c : table)
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    std::vector<std::string> names;
    const unsigned generation = dbms::SchemaGeneration();
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(g_keysMutex);
        auto it = g_keys.find({m_pDatabase, table});
        if (it != g_keys.end() && it->second.generation == generation) {
            names = it->second.names;
            known = true;
        }
    }
    if (!known) try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        std::string utf = dbms::ToUtf8(table);
        RETCODE rc = SQLPrimaryKeys(st.Handle(), NULL, 0, NULL, 0, (SQLCHAR*)utf.c_str(), SQL_NTS);
        if (SQL_SUCCEEDED(rc)) {
            SQLCHAR col[512];
            SQLLEN ind = 0;
            while (SQL_SUCCEEDED(SQLFetch(st.Handle()))) {
                if (SQL_SUCCEEDED(SQLGetData(st.Handle(), 4, SQL_C_CHAR, col, sizeof col, &ind)) && ind != SQL_NULL_DATA)
                    names.push_back(dbms::FromUtf8((const char*)col));
            }
            std::lock_guard<std::mutex> lock(g_keysMutex);
            g_keys[{m_pDatabase, table}] = TableKeys{generation, names};
        }
    } catch (const dbms::Error&) {
        names.clear();
    }
    for (const auto& n : names) {
        short found = -1;
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (Upper((LPCTSTR)m_fields[i].info.m_strName) == Upper(n)) found = (short)i;
        if (found < 0) {
            m_keys.clear();   // a key column is not in the result: match on all columns
            return;
        }
        m_keys.push_back(found);
    }
}

void CRecordset::Close()
{
    if (m_pDatabase) {
        POSITION pos = m_pDatabase->m_listRecordsets.Find(this);
        if (pos) m_pDatabase->m_listRecordsets.RemoveAt(pos);
    }
    if (m_hstmt != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
        m_hstmt = SQL_NULL_HSTMT;
    }
    m_pWrite.reset();
    m_held.clear();
    m_bOpen = FALSE;
    m_fields.clear();
    ClearRows();
    m_keys.clear();
    m_bKeysLoaded = false;
    m_nFields = 0;
    m_nCurrent = -1;
    m_bBOF = m_bEOF = TRUE;
    m_bDeleted = FALSE;
    m_nEditMode = noMode;
}

BOOL CRecordset::Requery()
{
    if (!m_bOpen) return FALSE;
    FlushAdds();
    ReadResult();
    return TRUE;
}

BOOL CRecordset::CanUpdate() const
{
    return m_bOpen && !m_bReadOnly && !m_bAppendOnly && !m_strTableName.IsEmpty() && m_pDatabase->CanUpdate();
}

BOOL CRecordset::CanAppend() const
{
    return m_bOpen && !m_bReadOnly && !m_strTableName.IsEmpty() && m_pDatabase->CanUpdate();
}

void CRecordset::Move(long nRows, WORD wFetchType)
{
    if (!m_bOpen) ThrowText(SQL_ERROR, "Recordset is not open.\n");
    m_nEditMode = noMode;
    long size = (long)m_rows.size();
    long idx = m_nCurrent;
    switch (wFetchType) {
    case SQL_FETCH_NEXT:
        if (m_bEOF && !m_bDeleted) ThrowText(SQL_ERROR, "Attempt to move past the end of the recordset.\n");
        idx = m_bDeleted ? idx : idx + 1;
        break;
    case SQL_FETCH_PRIOR:
        if (m_bBOF) ThrowText(SQL_ERROR, "Attempt to move before the beginning of the recordset.\n");
        idx = idx - 1;
        break;
    case SQL_FETCH_FIRST: idx = 0; break;
    case SQL_FETCH_LAST: idx = size - 1; break;
    case SQL_FETCH_ABSOLUTE: idx = nRows > 0 ? nRows - 1 : size + nRows; break;
    default: idx = (m_bDeleted && nRows > 0 ? idx - 1 : idx) + nRows; break;
    }
    m_bDeleted = FALSE;
    if (size == 0) {
        m_nCurrent = -1;
        m_bBOF = m_bEOF = TRUE;
        return;
    }
    if (idx < 0) {
        m_nCurrent = -1;
        m_bBOF = TRUE;
        m_bEOF = FALSE;
    } else if (idx >= size) {
        m_nCurrent = size;
        m_bEOF = TRUE;
        m_bBOF = FALSE;
    } else {
        m_nCurrent = idx;
        m_bBOF = m_bEOF = FALSE;
    }
}

void CRecordset::CheckRow(short nIndex) const
{
    if (!m_bOpen || nIndex < 0 || nIndex >= (short)m_fields.size())
        ThrowText(SQL_ERROR, "Invalid field index.\n");
    if (m_nEditMode == noMode && (m_bBOF || m_bEOF || m_bDeleted || m_nCurrent < 0 ||
                                  m_nCurrent >= (long)m_rows.size()))
        ThrowText(SQL_NO_DATA, "No current record.\n");
}

void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldinfo) const
{
    if (nIndex < 0 || nIndex >= (short)m_fields.size()) ThrowText(SQL_ERROR, "Invalid field index.\n");
    fieldinfo = m_fields[nIndex].info;
}

CString CRecordset::GetFieldTableName(short nIndex) const
{
    return nIndex >= 0 && nIndex < (short)m_fields.size() ? m_fields[nIndex].table : CString();
}

CString CRecordset::GetFieldOwnerName(short nIndex) const
{
    return nIndex >= 0 && nIndex < (short)m_fields.size() ? m_fields[nIndex].owner : CString();
}

// The values of the edit buffer in edit or add mode; otherwise there is no
// current row, or no such column.
CRecordset::Value CRecordset::EditValue(short nIndex) const
{
    CheckRow(nIndex);
    if (m_nEditMode == noMode) return StoredValue(m_nCurrent, nIndex);
    const Cell& c = m_editRow[nIndex];
    return Value{c.data.c_str(), c.null ? 0 : c.data.size(), c.null};
}

BOOL CRecordset::IsFieldNull(short nIndex) const
{
    return CurrentValue(nIndex).null;
}

void CRecordset::GetFieldValue(short nIndex, CByteArray& value) const
{
    Value v = CurrentValue(nIndex);
    value.SetSize((INT_PTR)v.size);
    if (v.size) memcpy(value.GetData(), v.data, v.size);
}

long CRecordset::GetFieldLong(short nIndex) const
{
    Value v = CurrentValue(nIndex);
    return v.null ? 0 : (long)strtoll(v.data, NULL, 10);
}

double CRecordset::GetFieldDouble(short nIndex) const
{
    Value v = CurrentValue(nIndex);
    return v.null ? 0.0 : strtod(v.data, NULL);
}

void CRecordset::Edit()
{
    if (!CanUpdate()) ThrowText(SQL_ERROR, "Recordset is read-only.\n");
    if (m_bBOF || m_bEOF || m_bDeleted || m_nCurrent < 0) ThrowText(SQL_NO_DATA, "No current record.\n");
    FlushAdds();
    m_editRow.assign(m_fields.size(), Cell());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Value v = StoredValue(m_nCurrent, (short)i);
        m_editRow[i].null = v.null;
        m_editRow[i].data.assign(v.data, v.size);
    }
    m_dirty.assign(m_fields.size(), false);
    m_nEditMode = edit;
}

void CRecordset::AddNew()
{
    if (!CanAppend()) ThrowText(SQL_ERROR, "Recordset is read-only.\n");
    m_editRow.assign(m_fields.size(), Cell());
    m_dirty.assign(m_fields.size(), false);
    m_nEditMode = addnew;
}

void CRecordset::CancelUpdate()
{
    m_nEditMode = noMode;
}

CRecordset::Cell& CRecordset::EditCell(short nIndex)
{
    if (m_nEditMode == noMode) ThrowText(SQL_ERROR, "Recordset is not in edit mode.\n");
    if (nIndex < 0 || nIndex >= (short)m_fields.size()) ThrowText(SQL_ERROR, "Invalid field index.\n");
    m_dirty[nIndex] = true;
    return m_editRow[nIndex];
}

void CRecordset::SetFieldValue(short nIndex, LPCTSTR lpszValue)
{
    Cell& c = EditCell(nIndex);
    c.null = lpszValue == NULL;
    c.data = lpszValue ? lpszValue : "";
}

void CRecordset::SetFieldValue(short nIndex, long nValue)
{
    Cell& c = EditCell(nIndex);
    c.null = false;
    c.data = std::to_string(nValue);
}

void CRecordset::SetFieldValue(short nIndex, double dValue)
{
    Cell& c = EditCell(nIndex);
    char buf[64];
    snprintf(buf, sizeof buf, "%.17g", dValue);
    c.null = false;
    c.data = buf;
}

void CRecordset::SetFieldValue(short nIndex, const CByteArray& value)
{
    Cell& c = EditCell(nIndex);
    c.null = false;
    c.data.assign((const char*)value.GetData(), (size_t)value.GetSize());
}

void CRecordset::SetFieldNull(short nIndex)
{
    Cell& c = EditCell(nIndex);
    c.null = true;
    c.data.clear();
}

namespace {

dbms::Param ParamOf(const CODBCFieldInfo& info, bool binary, bool null, const std::string& data)
{
    if (null) return dbms::Param();
    if (binary) return dbms::Param::Blob(data);
    if (IsIntegerType(info.m_nSQLType)) return dbms::Param((long long)strtoll(data.c_str(), NULL, 10));
    return dbms::Param(data);
}

}  // namespace

BOOL CRecordset::Update()
{
    if (m_nEditMode == noMode) ThrowText(SQL_ERROR, "Recordset is not in edit mode.\n");
    dbms::Dialect& d = m_pDatabase->GetDialect();
    std::string table = d.QuoteIdent((LPCTSTR)m_strTableName);
    std::string sql;
    dbms::Params params;
    bool any = false;
    for (size_t i = 0; i < m_fields.size(); ++i) any = any || m_dirty[i];
    if (!any) {
        m_nEditMode = noMode;
        return FALSE;
    }
    if (m_nEditMode == addnew) {
        HeldRow row;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (!m_dirty[i]) continue;
            row.cols.push_back((short)i);
            row.params.push_back(ParamOf(m_fields[i].info, m_fields[i].binary, m_editRow[i].null, m_editRow[i].data));
        }
        m_held.push_back(std::move(row));
        // The row joins the result now; it reaches the database with the
        // rows held with it.
        m_rows.push_back(StoreRow(m_editRow));
        if (m_rows.size() == 1) {
            // The first row of an empty result becomes current.
            m_nCurrent = 0;
            m_bBOF = m_bEOF = FALSE;
        }
        if ((int)m_held.size() >= m_nAddBatch) FlushAdds();
        m_nEditMode = noMode;
        return TRUE;
    } else {
        std::string set, where;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (!m_dirty[i]) continue;
            if (!set.empty()) set += ", ";
            set += d.QuoteIdent((LPCTSTR)m_fields[i].info.m_strName) + " = ?";
            params.push_back(ParamOf(m_fields[i].info, m_fields[i].binary, m_editRow[i].null, m_editRow[i].data));
        }
        // The row is found by its key, or by every comparable column when
        // the table has no key in the result.
        LoadKeys();
        std::vector<short> match = m_keys;
        if (match.empty())
            for (size_t i = 0; i < m_fields.size(); ++i)
                if (!m_fields[i].binary && m_fields[i].info.m_nSQLType != SQL_LONGVARCHAR &&
                    m_fields[i].info.m_nSQLType != SQL_DOUBLE && m_fields[i].info.m_nSQLType != SQL_FLOAT &&
                    m_fields[i].info.m_nSQLType != SQL_REAL)
                    match.push_back((short)i);
        for (short k : match) {
            if (!where.empty()) where += " AND ";
            std::string col = d.QuoteIdent((LPCTSTR)m_fields[k].info.m_strName);
            Value old = StoredValue(m_nCurrent, k);
            if (old.null) {
                where += col + " IS NULL";
            } else {
                where += col + " = ?";
                params.push_back(ParamOf(m_fields[k].info, false, false, std::string(old.data, old.size)));
            }
        }
        sql = "UPDATE " + table + " SET " + set + (where.empty() ? "" : " WHERE " + where);
    }
    ExecWrite(sql, params, true);
    // The row as written takes its place in the store; its old bytes stay
    // there unused until the result is read again.
    m_rows[m_nCurrent] = StoreRow(m_editRow);
    m_nEditMode = noMode;
    return TRUE;
}

namespace {

// On a server a statement prepared by one recordset costs round trips to
// prepare and describe it, and another to let it go when the recordset
// closes: a program that writes a row through a new recordset each time
// (a new photo, say) paid them for every row. The writes of one connection
// keep their prepared statements here, by text, the last kWriteStatements
// used, until the connection closes. A statement is taken out while it
// runs, so a write that runs inside another prepares its own.
const size_t kWriteStatements = 16;

struct WriteStatement {
    const CDatabase* db;
    SQLHDBC dbc;
    std::string sql;
    std::unique_ptr<dbms::Stmt> st;
};

std::mutex g_writesMutex;
std::list<WriteStatement> g_writes;  // most recently used first

std::unique_ptr<dbms::Stmt> TakeWriteStatement(const CDatabase* db, const std::string& sql)
{
    {
        std::lock_guard<std::mutex> lock(g_writesMutex);
        for (auto it = g_writes.begin(); it != g_writes.end(); ++it)
            if (it->db == db && it->dbc == db->m_hdbc && it->sql == sql) {
                std::unique_ptr<dbms::Stmt> st = std::move(it->st);
                g_writes.erase(it);
                return st;
            }
    }
    return std::make_unique<dbms::Stmt>(db->m_hdbc);
}

void KeepWriteStatement(const CDatabase* db, const std::string& sql, std::unique_ptr<dbms::Stmt> st)
{
    std::unique_ptr<dbms::Stmt> dropped;  // freed outside the lock: the driver may talk to the server
    std::lock_guard<std::mutex> lock(g_writesMutex);
    g_writes.push_front(WriteStatement{db, db->m_hdbc, sql, std::move(st)});
    size_t mine = 0;
    for (auto it = g_writes.begin(); it != g_writes.end(); ++it) {
        if (it->db != db || ++mine <= kWriteStatements) continue;
        dropped = std::move(it->st);
        g_writes.erase(it);
        break;
    }
}

}  // namespace

void ForgetWriteStatements(const CDatabase* db)
{
    std::list<WriteStatement> dropped;
    {
        std::lock_guard<std::mutex> lock(g_writesMutex);
        for (auto it = g_writes.begin(); it != g_writes.end();) {
            auto next = std::next(it);
            if (it->db == db) dropped.splice(dropped.end(), g_writes, it);
            it = next;
        }
    }
}

void CRecordset::ExecWrite(const std::string& sql, const dbms::Params& params, bool bMustMatch)
{
    try {
        if (m_pDatabase->GetDialect().GetEngine() == dbms::Engine::PostgreSQL && !params.empty()) {
            std::unique_ptr<dbms::Stmt> st = TakeWriteStatement(m_pDatabase, sql);
            st->Exec(sql, params);
            const long long rows = st->RowCount();
            KeepWriteStatement(m_pDatabase, sql, std::move(st));
            if (bMustMatch && rows == 0)
                ThrowText(SQL_NO_DATA, "No rows were affected by the update or delete operation.\n");
            return;
        }
        if (!m_pWrite) m_pWrite = std::make_unique<dbms::Stmt>(m_pDatabase->m_hdbc);
        m_pWrite->Exec(sql, params);
        if (bMustMatch && m_pWrite->RowCount() == 0)
            ThrowText(SQL_NO_DATA, "No rows were affected by the update or delete operation.\n");
    } catch (const dbms::Error& err) {
        ThrowFrom(err);
    }
}

void CRecordset::FlushAdds()
{
    if (m_held.empty()) return;
    std::vector<HeldRow> rows;
    rows.swap(m_held);   // dropped whatever happens
    dbms::Dialect& d = m_pDatabase->GetDialect();
    const std::string table = d.QuoteIdent((LPCTSTR)m_strTableName);
    // Bound values per statement: the server's limit is far higher; SQLite
    // takes 999 at the least.
    const size_t maxValues = d.GetEngine() == dbms::Engine::PostgreSQL ? 16000 : 999;
    std::string sql;
    dbms::Params params;
    for (size_t at = 0; at < rows.size();) {
        // Rows that set the same columns go in together.
        const std::vector<short>& cols = rows[at].cols;
        const size_t most = std::max<size_t>(1, maxValues / cols.size());
        size_t end = at + 1;
        while (end < rows.size() && end - at < most && rows[end].cols == cols) ++end;
        std::string names, marks = "(";
        for (size_t c = 0; c < cols.size(); ++c) {
            if (c) { names += ", "; marks += ", "; }
            names += d.QuoteIdent((LPCTSTR)m_fields[cols[c]].info.m_strName);
            marks += "?";
        }
        marks += ")";
        sql = "INSERT INTO " + table + " (" + names + ") VALUES ";
        params.clear();
        for (size_t r = at; r < end; ++r) {
            if (r > at) sql += ", ";
            sql += marks;
            for (auto& p : rows[r].params) params.push_back(std::move(p));
        }
        try {
            ExecWrite(sql, params, false);
        } catch (CDBException*) {
            // The rows not written leave the result: held rows are always
            // its last ones, as every other change writes them first.
            m_rows.resize(m_rows.size() - std::min(m_rows.size(), rows.size() - at));
            if (m_rows.empty()) {
                m_nCurrent = -1;
                m_bBOF = m_bEOF = TRUE;
            } else if (m_nCurrent >= (long)m_rows.size()) {
                m_nCurrent = (long)m_rows.size();
                m_bEOF = TRUE;
            }
            throw;
        }
        at = end;
    }
}

void CRecordset::Delete()
{
    if (!CanUpdate()) ThrowText(SQL_ERROR, "Recordset is read-only.\n");
    if (m_bBOF || m_bEOF || m_bDeleted || m_nCurrent < 0) ThrowText(SQL_NO_DATA, "No current record.\n");
    FlushAdds();
    dbms::Dialect& d = m_pDatabase->GetDialect();
    LoadKeys();
    std::vector<short> match = m_keys;
    if (match.empty())
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (!m_fields[i].binary && m_fields[i].info.m_nSQLType != SQL_LONGVARCHAR) match.push_back((short)i);
    std::string where;
    dbms::Params params;
    for (short k : match) {
        if (!where.empty()) where += " AND ";
        std::string col = d.QuoteIdent((LPCTSTR)m_fields[k].info.m_strName);
        Value old = StoredValue(m_nCurrent, k);
        if (old.null) {
            where += col + " IS NULL";
        } else {
            where += col + " = ?";
            params.push_back(ParamOf(m_fields[k].info, false, false, std::string(old.data, old.size)));
        }
    }
    std::string sql = "DELETE FROM " + d.QuoteIdent((LPCTSTR)m_strTableName) + (where.empty() ? "" : " WHERE " + where);
    ExecWrite(sql, params, false);
    m_rows.erase(m_rows.begin() + m_nCurrent);
    m_bDeleted = TRUE;
    m_nEditMode = noMode;
}
