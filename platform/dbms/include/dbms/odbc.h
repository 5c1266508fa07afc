// Small ODBC helpers shared by the class library's recordsets and the
// engine dialects: one statement handle with bound parameters, text
// converted between code page 932 (inside) and UTF-8 (the drivers).
#pragma once
#include "dbms/sqlinc.h"
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbms {

// Code page 932 <-> UTF-8. Bytes that do not convert become "?".
std::string ToUtf8(const std::string& cp932);
std::string FromUtf8(const std::string& utf8);
// The same in place (text that is all ASCII is left as it is).
void FromUtf8InPlace(std::string& text);
// UTF-8 to code page 932 into a buffer of n bytes, which is enough: every
// UTF-8 sequence becomes one or two bytes, an invalid byte one "?".
// Returns the length written, or (size_t)-1 should it not fit.
size_t FromUtf8Into(const char* utf8, size_t n, char* out);
// True when none of the n bytes has its high bit set; eight at a time, as
// values are mostly short ASCII read in bulk.
inline bool IsAscii(const char* text, size_t n)
{
    const uint64_t high = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        memcpy(&w, text + i, 8);
        if (w & high) return false;
    }
    for (; i < n; ++i)
        if ((unsigned char)text[i] >= 0x80) return false;
    return true;
}

// One bound value: NULL, integer, text (code page 932) or bytes.
struct Param {
    enum Kind { Null, Int, Text, Bytes } kind = Null;
    long long num = 0;
    std::string str;
    Param() = default;
    Param(int v) : kind(Int), num(v) {}
    Param(long v) : kind(Int), num(v) {}
    Param(long long v) : kind(Int), num(v) {}
    Param(const char* s) : kind(s ? Text : Null), str(s ? s : "") {}
    Param(const std::string& s) : kind(Text), str(s) {}
    static Param Blob(const std::string& b) { Param p; p.kind = Bytes; p.str = b; return p; }
    // Empty text is stored as NULL, as the suite's writers expect.
    static Param TextOrNull(const std::string& s) { return s.empty() ? Param() : Param(s); }
};
using Params = std::vector<Param>;

// The first diagnostic record of a handle.
struct Diag {
    std::string state;
    int native = 0;
    std::string message;   // code page 932
};
Diag GetDiag(SQLSMALLINT handleType, SQLHANDLE handle);

// A failed call, with the driver's diagnostic.
class Error : public std::runtime_error {
public:
    Error(SQLRETURN rc, const Diag& d)
        : std::runtime_error(d.message), rc(rc), diag(d) {}
    SQLRETURN rc;
    Diag diag;
};

// A lost server link: a connection exception (class 08, 08S01 the
// communication link failure) or the server ending the session (57P01-03).
bool IsLinkFailure(const std::string& state);
// Called, when set, each time a statement or a fetch fails on a lost server
// link, before the failure goes to the caller: a program keeps what was
// typed there whichever statement met the link first. One hook per process.
void SetLinkLostHook(void (*hook)());

// One statement on a connection. Exec/Query throw dbms::Error on failure;
// the Try forms return the ODBC return code instead. A statement with bound
// values that is run again with the same text is not prepared again (unless
// the schema changed in between): only the new values are bound.
class Stmt {
public:
    explicit Stmt(SQLHDBC dbc);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    SQLRETURN TryExec(const std::string& sql, const Params& params = {});
    void Exec(const std::string& sql, const Params& params = {});
    // Executes and prepares to fetch; the result's columns are read as text.
    void Query(const std::string& sql, const Params& params = {});
    bool Fetch();
    int Columns() const { return m_cols; }
    // Column value of the current row from 1; empty when NULL.
    std::optional<std::string> Get(int col);
    std::string Text(int col) { auto v = Get(col); return v ? *v : std::string(); }
    long long Int(int col, long long fallback = 0);
    long long RowCount();
    SQLHSTMT Handle() const { return m_stmt; }
    SQLHDBC Connection() const { return m_dbc; }
    // Lets the result go (the statement stays prepared for another run).
    void CloseCursor();
    Diag LastDiag() const { return GetDiag(SQL_HANDLE_STMT, m_stmt); }

private:
    SQLRETURN Run(const std::string& sql, const Params& params);
    SQLHDBC m_dbc;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    int m_cols = 0;
    std::string m_prepared;              // the text prepared last, in UTF-8
    unsigned m_preparedGen = 0;          // the schema generation it was prepared in
    std::vector<std::string> m_utf;      // converted parameter texts
    std::vector<SQLLEN> m_ind;
    std::vector<long long> m_nums;
};

// Convenience: the first column of the first row, or nothing.
std::optional<std::string> QueryValue(SQLHDBC dbc, const std::string& sql, const Params& params = {});

// Connects a fresh connection handle; throws dbms::Error.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    void Open(const std::string& connect);   // code page 932 connect text
    bool IsOpen() const { return m_open; }
    void Close();
    SQLHDBC Handle() const { return m_dbc; }
private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_open = false;
};

}  // namespace dbms
