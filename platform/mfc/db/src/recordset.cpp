#include <afxdb.h>

#include "dbms/dialect.h"
#include "dbms/odbc.h"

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
    m_nOpenType = nOpenType == AFX_DB_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
    m_dwOptions = dwOptions;
    m_bReadOnly = (dwOptions & readOnly) != 0;
    m_bAppendOnly = (dwOptions & appendOnly) != 0;

    CString sql = lpszSQL && *lpszSQL ? CString(lpszSQL) : GetDefaultSQL();
    sql.TrimLeft();
    CString head = sql.Left(6);
    if (head.CompareNoCase("SELECT") != 0 && sql.Find(' ') < 0) sql = "SELECT * FROM " + sql;
    m_strBaseSQL = sql;
    m_strTableName = SingleTable((LPCTSTR)sql).c_str();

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
    LoadKeys();
    return TRUE;
}

void CRecordset::ReadResult()
{
    m_strSQL = m_strBaseSQL;
    if (!m_strFilter.IsEmpty()) m_strSQL += " WHERE " + m_strFilter;
    if (!m_strSort.IsEmpty()) m_strSQL += " ORDER BY " + m_strSort;

    m_fields.clear();
    m_rows.clear();
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    std::string text = dbms::ToUtf8((LPCTSTR)m_pDatabase->TranslateSQL(m_strSQL));
    RETCODE rc = SQLExecDirect(m_hstmt, (SQLCHAR*)text.c_str(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) ThrowDBException(rc, m_hstmt);

    SQLSMALLINT cols = 0;
    SQLNumResultCols(m_hstmt, &cols);
    m_fields.resize(cols);
    for (SQLSMALLINT c = 0; c < cols; ++c) {
        SQLCHAR name[512] = {0};
        SQLSMALLINT nameLen = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(m_hstmt, (SQLUSMALLINT)(c + 1), name, sizeof name, &nameLen, &type, &size, &scale, &nullable);
        Field& f = m_fields[c];
        f.info.m_strName = dbms::CanonicalName(dbms::FromUtf8((const char*)name)).c_str();
        f.info.m_nSQLType = type;
        f.info.m_nPrecision = (UDWORD)size;
        f.info.m_nScale = scale;
        f.info.m_nNullability = nullable;
        f.binary = IsBinaryType(type);
        char buf[1024] = {0};
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLColAttribute(m_hstmt, (SQLUSMALLINT)(c + 1), SQL_DESC_TABLE_NAME, buf, sizeof buf, &len, NULL)))
            f.table = dbms::CanonicalName(dbms::FromUtf8(buf)).c_str();
        buf[0] = 0;
        if (SQL_SUCCEEDED(SQLColAttribute(m_hstmt, (SQLUSMALLINT)(c + 1), SQL_DESC_SCHEMA_NAME, buf, sizeof buf, &len, NULL)))
            f.owner = dbms::FromUtf8(buf).c_str();
    }
    m_nFields = (UINT)cols;

    if (cols > 0) {
        // Text arrives as UTF-8. ASCII needs no conversion; other text is
        // converted once per distinct value in a row: a column often holds
        // the same text in many rows in turn (a kind, a place, a date).
        struct LastText {
            std::string utf8, cp932;
        };
        std::vector<LastText> last(cols);
        auto toCp932 = [&](SQLSMALLINT c, std::string& text) {
            bool ascii = true;
            for (unsigned char ch : text)
                if (ch >= 0x80) {
                    ascii = false;
                    break;
                }
            if (ascii) return;
            LastText& l = last[c];
            if (text == l.utf8) {
                text = l.cp932;
                return;
            }
            l.utf8 = text;
            dbms::FromUtf8InPlace(text);
            l.cp932 = text;
        };
        std::vector<char> buf(512);   // longer values arrive in pieces
        auto getData = [&](SQLSMALLINT c, Cell& cell) {
            SQLSMALLINT ctype = m_fields[c].binary ? SQL_C_BINARY : SQL_C_CHAR;
            std::string data;
            for (;;) {
                SQLLEN ind = 0;
                SQLRETURN r = SQLGetData(m_hstmt, (SQLUSMALLINT)(c + 1), ctype, buf.data(), (SQLLEN)buf.size(), &ind);
                if (r == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(r)) ThrowDBException(r, m_hstmt);
                if (ind == SQL_NULL_DATA) break;
                cell.null = false;
                size_t room = buf.size() - (ctype == SQL_C_CHAR ? 1 : 0);
                if (ind == SQL_NO_TOTAL || (size_t)ind > room) {
                    data.append(buf.data(), room);
                    continue;
                }
                data.append(buf.data(), (size_t)ind);
                break;
            }
            if (!cell.null) {
                if (!m_fields[c].binary) toCp932(c, data);
                cell.data = std::move(data);
            }
        };

        // Short columns are bound, so that a row arrives in one call; a
        // value longer than its buffer (the engine may not enforce the
        // declared length) is read again in full. Long and binary columns
        // are read piece by piece. Binding needs a driver that reads any
        // column in any order, bound ones too.
        SQLUINTEGER ext = 0;
        SQLGetInfo(m_pDatabase->m_hdbc, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, NULL);
        const bool canBind = (ext & SQL_GD_ANY_COLUMN) && (ext & SQL_GD_ANY_ORDER) && (ext & SQL_GD_BOUND);
        struct Bound {
            std::vector<char> buf;
            SQLLEN ind = 0;
            bool binary = false;
            // The value fits: text needs room for its terminating zero.
            bool Whole() const
            {
                return ind != SQL_NO_TOTAL && ind >= 0 && (size_t)ind + (binary ? 0 : 1) <= buf.size();
            }
        };
        std::vector<Bound> bound(cols);
        for (SQLSMALLINT c = 0; canBind && c < cols; ++c) {
            SWORD t = m_fields[c].info.m_nSQLType;
            UDWORD precision = m_fields[c].info.m_nPrecision;
            bool binary = m_fields[c].binary;
            size_t size = 0;
            if (IsIntegerType(t))
                size = 32;
            else if ((t == SQL_VARCHAR || t == SQL_CHAR) && precision > 0 && precision <= 255)
                size = precision * 4 + 1;
            else if (binary && t != SQL_LONGVARBINARY && precision > 0 && precision <= 255)
                size = precision;
            else if (t == SQL_LONGVARCHAR || t == SQL_VARCHAR || t == SQL_CHAR || binary)
                size = 256;   // memos are mostly short or empty; a longer one is read again in full
            if (!size) continue;
            bound[c].buf.resize(size);
            bound[c].binary = binary;
            if (!SQL_SUCCEEDED(SQLBindCol(m_hstmt, (SQLUSMALLINT)(c + 1), binary ? SQL_C_BINARY : SQL_C_CHAR,
                                          bound[c].buf.data(), (SQLLEN)size, &bound[c].ind)))
                bound[c].buf.clear();
        }
        for (;;) {
            rc = SQLFetch(m_hstmt);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) ThrowDBException(rc, m_hstmt);
            Row row(cols);
            for (SQLSMALLINT c = 0; c < cols; ++c) {
                Cell& cell = row[c];
                const Bound& b = bound[c];
                if (b.buf.empty()) {
                    getData(c, cell);
                } else if (b.ind == SQL_NULL_DATA) {
                    cell.null = true;
                } else if (b.Whole()) {
                    cell.null = false;
                    cell.data.assign(b.buf.data(), (size_t)b.ind);
                    if (!b.binary) toCp932(c, cell.data);
                } else {
                    getData(c, cell);
                }
            }
            m_rows.push_back(std::move(row));
        }
        SQLFreeStmt(m_hstmt, SQL_UNBIND);
    }
    SQLFreeStmt(m_hstmt, SQL_CLOSE);
    m_nCurrent = m_rows.empty() ? -1 : 0;
    m_bBOF = m_bEOF = m_rows.empty();
    m_bDeleted = FALSE;
    m_nEditMode = noMode;
}

void CRecordset::LoadKeys()
{
    m_keys.clear();
    if (m_strTableName.IsEmpty() || !m_pDatabase) return;
    std::string table = (LPCTSTR)m_strTableName;
    if (m_pDatabase->GetDialect().GetEngine() == dbms::Engine::PostgreSQL)
        for (char& c : table)
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    std::vector<std::string> names;
    try {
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
    m_bOpen = FALSE;
    m_fields.clear();
    m_rows.clear();
    m_keys.clear();
    m_nFields = 0;
    m_nCurrent = -1;
    m_bBOF = m_bEOF = TRUE;
    m_bDeleted = FALSE;
    m_nEditMode = noMode;
}

BOOL CRecordset::Requery()
{
    if (!m_bOpen) return FALSE;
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

// In edit or add mode the values read are those of the edit buffer.
#define CURRENT_CELL(i) (m_nEditMode != noMode ? m_editRow[i] : m_rows[m_nCurrent][i])

BOOL CRecordset::IsFieldNull(short nIndex) const
{
    CheckRow(nIndex);
    return CURRENT_CELL(nIndex).null;
}

void CRecordset::GetFieldValue(short nIndex, CString& strValue) const
{
    CheckRow(nIndex);
    const Cell& c = CURRENT_CELL(nIndex);
    if (c.null || c.data.empty()) {
        strValue.Empty();
        return;
    }
    // Into the caller's buffer: a string reused for every value allocates once.
    int n = (int)c.data.size();
    memcpy(strValue.GetBufferSetLength(n), c.data.data(), (size_t)n);
}

void CRecordset::GetFieldValue(short nIndex, CByteArray& value) const
{
    CheckRow(nIndex);
    const Cell& c = CURRENT_CELL(nIndex);
    value.SetSize((INT_PTR)c.data.size());
    if (!c.data.empty()) memcpy(value.GetData(), c.data.data(), c.data.size());
}

long CRecordset::GetFieldLong(short nIndex) const
{
    CheckRow(nIndex);
    const Cell& c = CURRENT_CELL(nIndex);
    return c.null ? 0 : (long)strtoll(c.data.c_str(), NULL, 10);
}

double CRecordset::GetFieldDouble(short nIndex) const
{
    CheckRow(nIndex);
    const Cell& c = CURRENT_CELL(nIndex);
    return c.null ? 0.0 : strtod(c.data.c_str(), NULL);
}

void CRecordset::Edit()
{
    if (!CanUpdate()) ThrowText(SQL_ERROR, "Recordset is read-only.\n");
    if (m_bBOF || m_bEOF || m_bDeleted || m_nCurrent < 0) ThrowText(SQL_NO_DATA, "No current record.\n");
    m_editRow = m_rows[m_nCurrent];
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
        std::string cols, marks;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (!m_dirty[i]) continue;
            if (!cols.empty()) { cols += ", "; marks += ", "; }
            cols += d.QuoteIdent((LPCTSTR)m_fields[i].info.m_strName);
            marks += "?";
            params.push_back(ParamOf(m_fields[i].info, m_fields[i].binary, m_editRow[i].null, m_editRow[i].data));
        }
        sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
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
        std::vector<short> match = m_keys;
        if (match.empty())
            for (size_t i = 0; i < m_fields.size(); ++i)
                if (!m_fields[i].binary && m_fields[i].info.m_nSQLType != SQL_LONGVARCHAR &&
                    m_fields[i].info.m_nSQLType != SQL_DOUBLE && m_fields[i].info.m_nSQLType != SQL_FLOAT &&
                    m_fields[i].info.m_nSQLType != SQL_REAL)
                    match.push_back((short)i);
        const Row& old = m_rows[m_nCurrent];
        for (short k : match) {
            if (!where.empty()) where += " AND ";
            std::string col = d.QuoteIdent((LPCTSTR)m_fields[k].info.m_strName);
            if (old[k].null) {
                where += col + " IS NULL";
            } else {
                where += col + " = ?";
                params.push_back(ParamOf(m_fields[k].info, false, false, old[k].data));
            }
        }
        sql = "UPDATE " + table + " SET " + set + (where.empty() ? "" : " WHERE " + where);
    }
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Exec(sql, params);
        if (m_nEditMode == edit && st.RowCount() == 0)
            ThrowText(SQL_NO_DATA, "No rows were affected by the update or delete operation.\n");
    } catch (const dbms::Error& err) {
        ThrowFrom(err);
    }
    if (m_nEditMode == edit)
        m_rows[m_nCurrent] = m_editRow;
    else
        m_rows.push_back(m_editRow);
    if (m_nEditMode == addnew && m_rows.size() == 1) {
        // The first row of an empty result becomes current.
        m_nCurrent = 0;
        m_bBOF = m_bEOF = FALSE;
    }
    m_nEditMode = noMode;
    return TRUE;
}

void CRecordset::Delete()
{
    if (!CanUpdate()) ThrowText(SQL_ERROR, "Recordset is read-only.\n");
    if (m_bBOF || m_bEOF || m_bDeleted || m_nCurrent < 0) ThrowText(SQL_NO_DATA, "No current record.\n");
    dbms::Dialect& d = m_pDatabase->GetDialect();
    std::vector<short> match = m_keys;
    if (match.empty())
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (!m_fields[i].binary && m_fields[i].info.m_nSQLType != SQL_LONGVARCHAR) match.push_back((short)i);
    const Row& old = m_rows[m_nCurrent];
    std::string where;
    dbms::Params params;
    for (short k : match) {
        if (!where.empty()) where += " AND ";
        std::string col = d.QuoteIdent((LPCTSTR)m_fields[k].info.m_strName);
        if (old[k].null) {
            where += col + " IS NULL";
        } else {
            where += col + " = ?";
            params.push_back(ParamOf(m_fields[k].info, false, false, old[k].data));
        }
    }
    std::string sql = "DELETE FROM " + d.QuoteIdent((LPCTSTR)m_strTableName) + (where.empty() ? "" : " WHERE " + where);
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Exec(sql, params);
    } catch (const dbms::Error& err) {
        ThrowFrom(err);
    }
    m_rows.erase(m_rows.begin() + m_nCurrent);
    m_bDeleted = TRUE;
    m_nEditMode = noMode;
}
