#include "dbms/odbc.h"

#include <iconv.h>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace dbms {

namespace {

// One converter per direction and thread: opening one costs far more than
// converting a short text.
struct IconvHandle {
    iconv_t cd = (iconv_t)-1;
    IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (cd != (iconv_t)-1) iconv_close(cd);
    }
};

iconv_t Converter(bool toUtf8)
{
    thread_local IconvHandle toUtf8Cd("UTF-8", "CP932");
    thread_local IconvHandle fromUtf8Cd("CP932", "UTF-8");
    return toUtf8 ? toUtf8Cd.cd : fromUtf8Cd.cd;
}

// Converts n bytes into out (room for cap bytes). An invalid or incomplete
// sequence becomes one "?" per byte. Returns the length written, or
// (size_t)-1 when out is too small.
size_t ConvertInto(iconv_t cd, const char* in, size_t n, char* out, size_t cap)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);   // initial state
    char* src = const_cast<char*>(in);
    size_t srcLeft = n;
    char* dst = out;
    size_t dstLeft = cap;
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != (size_t)-1) break;
        if (errno == E2BIG || dstLeft < 1) return (size_t)-1;
        *dst++ = '?';
        --dstLeft;
        ++src;
        --srcLeft;
    }
    return (size_t)(dst - out);
}

std::string Convert(bool toUtf8, const std::string& in)
{
    if (in.empty()) return in;
    iconv_t cd = Converter(toUtf8);
    if (cd == (iconv_t)-1) return in;
    std::string out;
    // A code page 932 byte becomes at most three UTF-8 bytes.
    for (size_t cap = in.size() * 3 + 16;; cap *= 2) {
        out.resize(cap);
        size_t n = ConvertInto(cd, in.data(), in.size(), &out[0], cap);
        if (n != (size_t)-1) {
            out.resize(n);
            return out;
        }
    }
}

}  // namespace

std::string ToUtf8(const std::string& cp932)
{
    return IsAscii(cp932.data(), cp932.size()) ? cp932 : Convert(true, cp932);
}

std::string FromUtf8(const std::string& utf8)
{
    return IsAscii(utf8.data(), utf8.size()) ? utf8 : Convert(false, utf8);
}

void FromUtf8InPlace(std::string& text)
{
    if (!IsAscii(text.data(), text.size())) text = Convert(false, text);
}

size_t FromUtf8Into(const char* utf8, size_t n, char* out)
{
    if (IsAscii(utf8, n)) {
        memcpy(out, utf8, n);
        return n;
    }
    iconv_t cd = Converter(false);
    if (cd == (iconv_t)-1) {
        memcpy(out, utf8, n);
        return n;
    }
    return ConvertInto(cd, utf8, n, out, n);
}

Diag GetDiag(SQLSMALLINT type, SQLHANDLE handle)
{
    Diag d;
    SQLCHAR state[8] = {0};
    SQLINTEGER native = 0;
    SQLCHAR msg[2048] = {0};
    SQLSMALLINT len = 0;
    if (handle && SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, msg, sizeof msg, &len))) {
        d.state = reinterpret_cast<char*>(state);
        d.native = native;
        d.message = FromUtf8(reinterpret_cast<char*>(msg));
    }
    return d;
}

Stmt::Stmt(SQLHDBC dbc) : m_dbc(dbc)
{
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt);
    if (!SQL_SUCCEEDED(rc)) {
        Diag d = GetDiag(SQL_HANDLE_DBC, dbc);
        m_stmt = SQL_NULL_HSTMT;
        throw Error(rc, d);
    }
}

Stmt::~Stmt()
{
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

SQLRETURN Stmt::Run(const std::string& sql, const Params& params)
{
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_cols = 0;
    std::string text = ToUtf8(sql);
    m_utf.assign(params.size(), std::string());
    m_ind.assign(params.size(), 0);
    m_nums.assign(params.size(), 0);
    if (params.empty())
        return SQLExecDirect(m_stmt, (SQLCHAR*)text.c_str(), SQL_NTS);
    SQLRETURN rc = SQLPrepare(m_stmt, (SQLCHAR*)text.c_str(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) return rc;
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        SQLUSMALLINT n = (SQLUSMALLINT)(i + 1);
        switch (p.kind) {
        case Param::Null:
            m_ind[i] = SQL_NULL_DATA;
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &m_ind[i]);
            break;
        case Param::Int:
            m_nums[i] = p.num;
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &m_nums[i], 0, nullptr);
            break;
        case Param::Text:
            m_utf[i] = ToUtf8(p.str);
            m_ind[i] = (SQLLEN)m_utf[i].size();
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR,
                                  m_utf[i].size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                  m_utf[i].size() ? m_utf[i].size() : 1, 0,
                                  (SQLPOINTER)m_utf[i].data(), (SQLLEN)m_utf[i].size(), &m_ind[i]);
            break;
        case Param::Bytes:
            m_utf[i] = p.str;
            m_ind[i] = (SQLLEN)m_utf[i].size();
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                  m_utf[i].size() ? m_utf[i].size() : 1, 0,
                                  (SQLPOINTER)m_utf[i].data(), (SQLLEN)m_utf[i].size(), &m_ind[i]);
            break;
        }
        if (!SQL_SUCCEEDED(rc)) return rc;
    }
    return SQLExecute(m_stmt);
}

SQLRETURN Stmt::TryExec(const std::string& sql, const Params& params)
{
    SQLRETURN rc = Run(sql, params);
    if (SQL_SUCCEEDED(rc)) {
        SQLSMALLINT cols = 0;
        SQLNumResultCols(m_stmt, &cols);
        m_cols = cols;
    }
    return rc;
}

void Stmt::Exec(const std::string& sql, const Params& params)
{
    SQLRETURN rc = TryExec(sql, params);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw Error(rc, LastDiag());
}

void Stmt::Query(const std::string& sql, const Params& params)
{
    Exec(sql, params);
}

bool Stmt::Fetch()
{
    if (m_cols <= 0) return false;
    SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) throw Error(rc, LastDiag());
    return true;
}

std::optional<std::string> Stmt::Get(int col)
{
    std::string out;
    char buf[4096];
    SQLLEN ind = 0;
    for (;;) {
        SQLRETURN rc = SQLGetData(m_stmt, (SQLUSMALLINT)col, SQL_C_CHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) throw Error(rc, LastDiag());
        if (ind == SQL_NULL_DATA) return std::nullopt;
        if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= (SQLLEN)sizeof buf)) {
            out.append(buf, sizeof buf - 1);
            continue;
        }
        out.append(buf, ind >= 0 ? (size_t)ind : strlen(buf));
        break;
    }
    return FromUtf8(out);
}

long long Stmt::Int(int col, long long fallback)
{
    auto v = Get(col);
    if (!v || v->empty()) return fallback;
    return strtoll(v->c_str(), nullptr, 10);
}

long long Stmt::RowCount()
{
    SQLLEN n = 0;
    SQLRowCount(m_stmt, &n);
    return n;
}

std::optional<std::string> QueryValue(SQLHDBC dbc, const std::string& sql, const Params& params)
{
    Stmt st(dbc);
    st.Query(sql, params);
    if (!st.Fetch()) return std::nullopt;
    return st.Get(1);
}

Connection::Connection()
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
}

Connection::~Connection()
{
    Close();
    if (m_dbc) SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void Connection::Open(const std::string& connect)
{
    std::string text = ToUtf8(connect);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out,
                                    &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) throw Error(rc, GetDiag(SQL_HANDLE_DBC, m_dbc));
    m_open = true;
}

void Connection::Close()
{
    if (m_open) SQLDisconnect(m_dbc);
    m_open = false;
}

}  // namespace dbms
