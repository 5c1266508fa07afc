/*
 * Runs SQL through ODBC for callers whose text is code page 932, while the driver is given UTF-8.
 * Connection opens the session; a Stmt on it goes through Exec or Query, then Fetch for each row
 * and Get for its columns. Statement text and text parameters are converted on the way in, fetched
 * values and diagnostics on the way back, by a lookup table first and by iconv where the table has
 * no answer. TryExec returns the ODBC code, while Exec, Fetch and Get throw Error. The schema
 * generation and the lost-link hook are shared by the whole process.
 */
#include "dbms/odbc.h"
#include "dbms/connect.h"
#include "dbms/schema.h"
#include "dbms/damage.h"

#include <iconv.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <strings.h>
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

// A descriptor carries conversion state, so threads cannot share one. Both are opened at a
// thread's first call and closed when it ends; a failed open stays (iconv_t)-1, which callers must
// test for.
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
        // On an error iconv leaves src at the offending byte and dst behind what it has written,
        // so the loop can put "?" there, step over one byte and go on.
        if (errno == E2BIG || dstLeft < 1) return (size_t)-1;
        *dst++ = '?';
        --dstLeft;
        ++src;
        --srcLeft;
    }
    return (size_t)(dst - out);
}

// Without a converter the text comes back unchanged. A buffer that proves too small is doubled and
// the whole text converted again, which works because ConvertInto resets the descriptor first.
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

// The gap between the two ranges, 0xA0 to 0xDF, holds single-byte codes, among them the half-width
// katakana.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// UTF-8 to code page 932 by table, for text read in bulk. The table holds,
// for every character that code page 932 has, the bytes iconv makes of it,
// so that both give the same result; text with any other character or an
// invalid sequence is left to iconv.
class Cp932Table {
public:
    // Built at the first call; the language lets one thread construct it while others wait.
    // Afterwards it is only read, so no lock is needed.
    static const Cp932Table& Get()
    {
        static const Cp932Table table;
        return table;
    }
    // Converts n bytes into out; false when the table does not cover them.
    bool Convert(const char* in, size_t n, char* out, size_t& written) const;

private:
    static constexpr uint16_t kNone = 0xFFFF;   // never a code page 932 code
    Cp932Table();
    // Stays empty when iconv offers no converter, and Convert then refuses every text.
    std::vector<uint16_t> m_code;   // by BMP code point
    bool m_asciiSame = false;       // ASCII maps to itself
};

// Goes both ways: all codes are decoded to find the characters, then each character is encoded
// again. Several codes may stand for one character, so only the second step tells which code iconv
// chooses for it.
Cp932Table::Cp932Table()
{
    iconv_t from = iconv_open("UTF-8", "CP932");
    iconv_t to = iconv_open("CP932", "UTF-8");
    if (from == (iconv_t)-1 || to == (iconv_t)-1) {
        if (from != (iconv_t)-1) iconv_close(from);
        if (to != (iconv_t)-1) iconv_close(to);
        return;
    }
    // Every code: single bytes, then each lead byte with each trail byte.
    std::string codes;
    // A lead byte on its own is left out, since it would take the next code's first byte as its
    // trail byte.
    for (int b = 0; b < 0x100; ++b)
        if (!IsLeadByte((unsigned char)b)) codes += (char)b;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte((unsigned char)lead)) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            codes += (char)lead;
            codes += (char)trail;
        }
    }
    // The characters they stand for; codes without one are passed over.
    std::string utf(codes.size() * 3, '\0');
    char* src = &codes[0];
    size_t srcLeft = codes.size();
    char* dst = &utf[0];
    size_t dstLeft = utf.size();
    while (srcLeft > 0 && iconv(from, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) {
        if (errno == E2BIG) break;
        // An unassigned pair is skipped whole; skipping only its lead byte would leave the trail
        // byte to be read as a code of its own.
        size_t skip = IsLeadByte((unsigned char)*src) && srcLeft >= 2 ? 2 : 1;
        src += skip;
        srcLeft -= skip;
    }
    utf.resize(utf.size() - dstLeft);
    std::vector<uint32_t> chars;
    for (size_t i = 0; i < utf.size();) {
        unsigned char c = (unsigned char)utf[i];
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > utf.size()) break;
        // The lead byte gives the top bits and each further byte six more: E3 81 82 gives 3, then
        // 0xC1, then 0x3042.
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | ((unsigned char)utf[i + k] & 0x3F);
        // The table has one entry per 16-bit code point, so higher characters are left to iconv.
        if (cp < 0x10000) chars.push_back(cp);
        i += len;
    }
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());

    // What iconv makes of each character, converted together: the output
    // is one code of one or two bytes per character converted.
    std::string text;
    std::vector<size_t> at;   // where each character starts in text
    for (uint32_t cp : chars) {
        at.push_back(text.size());
        if (cp < 0x80) {
            text += (char)cp;
        } else if (cp < 0x800) {
            text += (char)(0xC0 | (cp >> 6));
            text += (char)(0x80 | (cp & 0x3F));
        } else {
            text += (char)(0xE0 | (cp >> 12));
            text += (char)(0x80 | ((cp >> 6) & 0x3F));
            text += (char)(0x80 | (cp & 0x3F));
        }
    }
    // One extra entry for the end of the text, so that the last character has an end and a
    // position there maps to chars.size().
    at.push_back(text.size());
    m_code.assign(0x10000, kNone);
    std::string out(text.size() * 2 + 16, '\0');
    size_t next = 0;   // the first character not yet converted
    // Each round converts up to the next character iconv refuses. That one keeps kNone, and the
    // following round starts just behind it.
    while (next < chars.size()) {
        src = &text[at[next]];
        srcLeft = text.size() - at[next];
        dst = &out[0];
        dstLeft = out.size();
        size_t r = iconv(to, &src, &srcLeft, &dst, &dstLeft);
        size_t stop = chars.size();   // the character iconv refused, if any
        if (r == (size_t)-1) {
            size_t pos = (size_t)(src - text.data());
            // Turns the byte position where iconv stopped into a character index: with starts 0,
            // 1, 4 and position 4, the index is 2. A position that is no character's start ends
            // the build, as output and characters could no longer be paired.
            stop = (size_t)(std::lower_bound(at.begin(), at.end(), pos) - at.begin());
            if (errno == E2BIG || stop >= chars.size() || at[stop] != pos) break;
        }
        const unsigned char* o = (const unsigned char*)out.data();
        const unsigned char* oEnd = (const unsigned char*)dst;
        for (size_t k = next; k < stop && o < oEnd; ++k) {
            if (IsLeadByte(*o) && o + 1 < oEnd) {
                // The lead byte goes in the high half, so 82 A0 is stored as 0x82A0; single-byte
                // codes stay at 0xFF or below, which is how Convert tells them apart.
                m_code[chars[k]] = (uint16_t)(o[0] << 8 | o[1]);
                o += 2;
            } else {
                m_code[chars[k]] = *o++;
            }
        }
        next = stop + 1;
    }
    iconv_close(from);
    iconv_close(to);
    m_asciiSame = true;
    for (uint32_t c = 0; c < 0x80; ++c)
        if (m_code[c] != c) m_asciiSame = false;
}

// May return false after part of out has been written, so the caller must then ignore out and
// convert again from the start. written is set only on success.
bool Cp932Table::Convert(const char* in, size_t n, char* out, size_t& written) const
{
    if (m_code.empty()) return false;
    const unsigned char* p = (const unsigned char*)in;
    const unsigned char* end = p + n;
    char* o = out;
    while (p < end) {
        unsigned c = *p;
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            if (m_asciiSame) {
                *o++ = (char)c;
                ++p;
                continue;
            }
            cp = c;
            // C0 and C1 could only begin overlong forms; they fall through to the refusal below,
            // as do stray continuation bytes and four-byte sequences.
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
            cp = (c & 0x1F) << 6 | (p[1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return false;   // overlong, surrogate
            cp = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            len = 3;
        } else {
            return false;
        }
        uint16_t code = m_code[cp];
        if (code == kNone) return false;
        if (code > 0xFF) *o++ = (char)(code >> 8);
        *o++ = (char)(code & 0xFF);
        p += len;
    }
    written = (size_t)(o - out);
    return true;
}

}  // namespace

std::string ToUtf8(const std::string& cp932)
{
    return IsAscii(cp932.data(), cp932.size()) ? cp932 : Convert(true, cp932);
}

std::string FromUtf8(const std::string& utf8)
{
    if (IsAscii(utf8.data(), utf8.size())) return utf8;
    std::string out(utf8.size(), '\0');
    size_t n = FromUtf8Into(utf8.data(), utf8.size(), &out[0]);
    // "?" replacements and iconv's own choices are not bound by the table, so a result that did
    // not fit is redone with a growing buffer.
    if (n == (size_t)-1) return Convert(false, utf8);
    out.resize(n);
    return out;
}

void FromUtf8InPlace(std::string& text)
{
    if (!IsAscii(text.data(), text.size())) text = FromUtf8(text);
}

// out needs room for n bytes. The result is the length written, or (size_t)-1 when iconv's output
// does not fit; with no converter the bytes are copied as they are.
size_t FromUtf8Into(const char* utf8, size_t n, char* out)
{
    if (IsAscii(utf8, n)) {
        memcpy(out, utf8, n);
        return n;
    }
    size_t written = 0;
    if (Cp932Table::Get().Convert(utf8, n, out, written)) return written;
    iconv_t cd = Converter(false);
    if (cd == (iconv_t)-1) {
        memcpy(out, utf8, n);
        return n;
    }
    return ConvertInto(cd, utf8, n, out, n);
}

// Reads only the first diagnostic record. A null handle or a handle without a record gives a Diag
// with its default values.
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
        // There is no statement handle yet, so the reason has to be read from the connection.
        Diag d = GetDiag(SQL_HANDLE_DBC, dbc);
        m_stmt = SQL_NULL_HSTMT;
        throw Error(rc, d);
    }
}

Stmt::~Stmt()
{
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

namespace {

// Counts schema statements over all connections of the process; Run compares it with the count at
// which its statement was prepared.
std::atomic<unsigned> g_schemaGeneration{0};

// Whether a statement may change the schema: its first word is CREATE, DROP
// or ALTER.
bool ChangesSchema(const std::string& sql)
{
    size_t i = 0;
    while (i < sql.size() && (isspace((unsigned char)sql[i]) || sql[i] == '(')) ++i;
    for (const char* word : {"CREATE", "DROP", "ALTER"}) {
        size_t n = strlen(word);
        if (sql.size() - i >= n && strncasecmp(sql.c_str() + i, word, n) == 0 &&
            (sql.size() - i == n || !isalnum((unsigned char)sql[i + n])))
            return true;
    }
    return false;
}

}  // namespace

unsigned SchemaGeneration() { return g_schemaGeneration.load(); }

namespace {

std::atomic<void (*)()> g_linkLostHook{nullptr};

// The hook told of a failed call whose diagnostic is a lost link.
void TellIfLinkLost(SQLHSTMT stmt)
{
    // Loaded once, so that the test and the call use the same pointer even if another thread
    // changes the hook in between.
    void (*hook)() = g_linkLostHook.load();
    if (hook && IsLinkFailure(GetDiag(SQL_HANDLE_STMT, stmt).state)) hook();
}

}  // namespace

// Class 08 is the standard's connection exceptions; the 57P states are PostgreSQL's for a server
// shutting down, crashed or not yet accepting connections.
bool IsLinkFailure(const std::string& state)
{
    return state.compare(0, 2, "08") == 0 || state == "57P01" || state == "57P02" || state == "57P03";
}

void SetLinkLostHook(void (*hook)()) { g_linkLostHook.store(hook); }

// Parameters are bound to member buffers, not to params, because the driver reads them only at
// SQLExecute. The same text with parameters run again on this object skips the prepare.
SQLRETURN Stmt::Run(const std::string& sql, const Params& params)
{
    // Counted before the statement runs, so a failed one counts too; that costs other statements
    // no more than one extra prepare.
    if (ChangesSchema(sql)) ++g_schemaGeneration;
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    // The old bindings point into m_utf, m_ind and m_nums, so they are dropped before those are
    // refilled below.
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_cols = 0;
    std::string text = ToUtf8(sql);
    // All three get their full size before binding starts: growing them later would move elements
    // the driver already has pointers to.
    m_utf.assign(params.size(), std::string());
    m_ind.assign(params.size(), 0);
    m_nums.assign(params.size(), 0);
    if (params.empty()) {
        // Direct execution replaces whatever was prepared on the handle, so the remembered text no
        // longer applies.
        m_prepared.clear();
        return SQLExecDirect(m_stmt, (SQLCHAR*)text.c_str(), SQL_NTS);
    }
    SQLRETURN rc = SQL_SUCCESS;
    const unsigned generation = g_schemaGeneration.load();
    // Prepared at generation 4, a statement is prepared again once a DROP through any Stmt has
    // made it 5, as its plan may refer to the old schema.
    if (m_prepared.empty() || text != m_prepared || generation != m_preparedGen) {
        m_prepared.clear();
        rc = SQLPrepare(m_stmt, (SQLCHAR*)text.c_str(), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) return rc;
        m_prepared = std::move(text);
        m_preparedGen = generation;
    }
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
            // Sizes are those of the UTF-8 text: 1500 kana of two bytes each become 4500 bytes and
            // go as SQL_LONGVARCHAR. For an empty text the declared size is 1, while the indicator
            // still says 0.
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR,
                                  m_utf[i].size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                  m_utf[i].size() ? m_utf[i].size() : 1, 0,
                                  (SQLPOINTER)m_utf[i].data(), (SQLLEN)m_utf[i].size(), &m_ind[i]);
            break;
        case Param::Bytes:
            // Binary data is bound as it is; a conversion would alter it.
            m_utf[i] = p.str;
            m_ind[i] = (SQLLEN)m_utf[i].size();
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                  m_utf[i].size() ? m_utf[i].size() : 1, 0,
                                  (SQLPOINTER)m_utf[i].data(), (SQLLEN)m_utf[i].size(), &m_ind[i]);
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            m_prepared.clear();
            return rc;
        }
    }
    rc = SQLExecute(m_stmt);
    // After a failure the statement is prepared afresh the next time.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) m_prepared.clear();
    return rc;
}

// A change refused for damage returns SQL_ERROR without reaching the driver, so the statement
// holds no diagnostic for it. Exec therefore makes the same test first and supplies its own.
SQLRETURN Stmt::TryExec(const std::string& sql, const Params& params)
{
    // A connection whose file was found damaged takes no more changes.
    if (IsDamaged(m_dbc) && IsChange(sql)) return SQL_ERROR;
    SQLRETURN rc = Run(sql, params);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) TellIfLinkLost(m_stmt);
    if (SQL_SUCCEEDED(rc)) {
        // Zero for a statement without a result set, which makes Fetch return false without asking
        // the driver.
        SQLSMALLINT cols = 0;
        SQLNumResultCols(m_stmt, &cols);
        m_cols = cols;
    }
    return rc;
}

void Stmt::Exec(const std::string& sql, const Params& params)
{
    if (IsDamaged(m_dbc) && IsChange(sql)) throw Error(SQL_ERROR, NoteFailure(m_dbc, Diag{"HY000", 11, "database disk image is malformed"}));
    SQLRETURN rc = TryExec(sql, params);
    // SQL_NO_DATA is what ODBC 3 returns for an UPDATE or DELETE that matched no row, so it is not
    // a failure.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw Error(rc, NoteFailure(m_dbc, LastDiag()));
}

void Stmt::Query(const std::string& sql, const Params& params)
{
    Exec(sql, params);
}

// Closing the cursor leaves the prepared statement on the handle, so m_prepared stays valid for
// the next Run.
void Stmt::CloseCursor()
{
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    m_cols = 0;
}

bool Stmt::Fetch()
{
    if (m_cols <= 0) return false;
    SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(rc)) {
        TellIfLinkLost(m_stmt);
        throw Error(rc, NoteFailure(m_dbc, LastDiag()));
    }
    return true;
}

// Reads the value in pieces of up to 4095 bytes plus a terminator. For 10000 bytes the indicator
// reports 10000, 5905 and 1810 left, and the last piece ends the loop. Conversion waits for the
// whole value, since a piece may end inside a character.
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

// The fallback stands for NULL and empty values only; text that does not begin with a number gives
// 0.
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

// Gives the first column of the first row. No row and a NULL value both come back as nullopt, so
// callers cannot tell them apart.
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
    // The version must be set before a connection handle can be allocated on the environment.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
}

// ODBC requires this order: disconnect, free the connection, then free its environment.
Connection::~Connection()
{
    Close();
    if (m_dbc) SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env) SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void Connection::Open(const std::string& connect)
{
    // An empty data source name would let the driver manager's default
    // source take the connect text, password and all, for its database.
    for (const auto& a : ParseConnectText(connect))
        if (strcasecmp(a.first.c_str(), "DSN") == 0 && a.second.empty()) {
            Diag d;
            d.state = "IM002";
            d.message = "データソース名が指定されていません。";
            throw Error(SQL_ERROR, d);
        }
    std::string text = ToUtf8(connect);
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(m_dbc, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out,
                                    &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) throw Error(rc, GetDiag(SQL_HANDLE_DBC, m_dbc));
    // Set before PrepareConnection, because Close disconnects only when m_open is true and the
    // handler below relies on that.
    m_open = true;
    try {
        PrepareConnection(m_dbc);
    } catch (const Error&) {
        Close();
        throw;
    }
}

// Keeps the handles, so Open can be called again on the same object.
void Connection::Close()
{
    ForgetDamage(m_dbc);
    if (m_open) SQLDisconnect(m_dbc);
    m_open = false;
}

}  // namespace dbms
