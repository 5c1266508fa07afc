/*
 * Manages an ODBC connection from connect text to disconnect, runs SQL and transactions on it, and
 * turns driver failures into CDBException. Open only assembles the text and options; OpenEx
 * allocates the handles, connects, picks the dialect and prepares the session. Later calls go
 * through that dialect, which is held with m_hdbc and the open and transaction flags until Close
 * resets them. Errors from the dbms layer are caught here, then rethrown as CDBException or
 * reported as FALSE or an empty string.
 */
#include <afxdb.h>

#include "dbms/connect.h"
#include "dbms/damage.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "keycache.h"
#include "native.h"

#include <unistd.h>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CDBException, CException)
IMPLEMENT_DYNAMIC(CDatabase, CObject)
IMPLEMENT_DYNAMIC(CRecordset, CObject)

// ---------------------------------------------------------------------------
// CDBException

CDBException::CDBException(RETCODE nRetCode) : m_nRetCode(nRetCode), m_nNativeError(0) {}

// Text longer than the buffer is cut to fit with its terminator. Without a buffer nothing is
// copied and the result is FALSE.
BOOL CDBException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext)
{
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0) return FALSE;
    lstrcpyn(lpszError, m_strError, (int)nMaxError);
    return TRUE;
}

// Must run while the handles are still allocated, as the diagnostics are read from them. The
// statement is asked first, and the connection only if that gave no SQLSTATE.
void CDBException::BuildErrorString(CDatabase* pdb, HSTMT hstmt)
{
    dbms::Diag d;
    if (hstmt != SQL_NULL_HSTMT)
        d = dbms::GetDiag(SQL_HANDLE_STMT, hstmt);
    if (d.state.empty() && pdb && pdb->m_hdbc)
        d = dbms::GetDiag(SQL_HANDLE_DBC, pdb->m_hdbc);
    // The returned diagnostic replaces the one read, so the fields below are filled from it.
    if (pdb && pdb->m_hdbc) d = dbms::NoteFailure(pdb->m_hdbc, d);
    m_strError = d.message.c_str();
    // Messages end in a newline, but an empty one stays empty.
    if (!m_strError.IsEmpty() && m_strError[m_strError.GetLength() - 1] != '\n') m_strError += "\n";
    m_strSqlState = d.state.c_str();
    m_nNativeError = d.native;
    m_strStateNativeOrigin.Format("State:%s,Native:%d,Origin:[unixODBC]\n", d.state.c_str(), d.native);
}

// Thrown as a pointer in the MFC manner, so the catcher has to call Delete on it.
void AFXAPI AfxThrowDBException(RETCODE nRetCode, CDatabase* pdb, HSTMT hstmt)
{
    CDBException* e = new CDBException(nRetCode);
    e->BuildErrorString(pdb, hstmt);
    throw e;
}

namespace {

// Takes everything from err and reads no handle, so it still works after Close has freed the
// connection.
[[noreturn]] void ThrowFrom(const dbms::Error& err)
{
    CDBException* e = new CDBException(err.rc);
    e->m_strError = err.diag.message.c_str();
    if (!e->m_strError.IsEmpty() && e->m_strError[e->m_strError.GetLength() - 1] != '\n') e->m_strError += "\n";
    e->m_strSqlState = err.diag.state.c_str();
    e->m_nNativeError = err.diag.native;
    e->m_strStateNativeOrigin.Format("State:%s,Native:%d,Origin:[unixODBC]\n", err.diag.state.c_str(),
                                     err.diag.native);
    throw e;
}

// Attributes of a connect text, values in braces read by the ODBC rules.
CString ConnectAttr(const CString& text, LPCTSTR key) { return dbms::ConnectValue((LPCTSTR)text, key).c_str(); }

CString RemoveConnectAttr(const CString& text, LPCTSTR key)
{
    return dbms::RemoveConnectValue((LPCTSTR)text, key).c_str();
}

// Cuts the name at the first dot and raises ASCII letters, so "pc7.example" becomes "PC7". The
// zeroed buffer and the spare byte keep the name terminated even if it is cut.
std::string HostName()
{
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    std::string h = host;
    size_t dot = h.find('.');
    if (dot != std::string::npos) h.resize(dot);
    for (char& c : h)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return h;
}

}  // namespace

// ---------------------------------------------------------------------------
// CDatabase

CDatabase::CDatabase()
    : m_henv(SQL_NULL_HENV), m_hdbc(SQL_NULL_HDBC), m_bUpdatable(TRUE), m_bTransactions(TRUE), m_bOpen(FALSE),
      m_bReadOnly(FALSE), m_bInTrans(FALSE), m_dwLoginTimeout(15), m_dwQueryTimeout(15), m_pDialect(NULL)
{
}

CDatabase::~CDatabase()
{
    // Close tests each handle first, so this also works for an object never opened or already
    // closed.
    Close();
}

BOOL CDatabase::Open(LPCTSTR lpszDSN, BOOL bExclusive, BOOL bReadonly, LPCTSTR lpszConnect, BOOL bUseCursorLib)
{
    CString connect = lpszConnect ? lpszConnect : "";
    if (connect.Left(5).CompareNoCase("ODBC;") == 0) connect = connect.Mid(5);
    if (lpszDSN && *lpszDSN) {
        CString dsn;
        dsn.Format("DSN=%s", lpszDSN);
        // The DSN goes first: "Photos" with "ODBC;UID=x" becomes "DSN=Photos;UID=x".
        connect = connect.IsEmpty() ? dsn : dsn + ";" + connect;
    }
    DWORD options = noOdbcDialog;
    if (bExclusive) options |= openExclusive;
    if (bReadonly) options |= openReadOnly;
    if (bUseCursorLib) options |= useCursorLib;
    return OpenEx(connect, options);
}

BOOL CDatabase::OpenEx(LPCTSTR lpszConnectString, DWORD dwOptions)
{
    // On an open database the new text and options are ignored.
    if (IsOpen()) return TRUE;
    CString connect = lpszConnectString ? lpszConnectString : "";
    if (connect.Left(5).CompareNoCase("ODBC;") == 0) connect = connect.Mid(5);
    // The local database's data source has the empty name.
    CString upperConnect = ";" + connect;
    // Only this copy is raised to upper case. The leading semicolon lets one search find DSN at
    // the start as well as later in the text.
    upperConnect.MakeUpper();
    // Both tests are needed: a DSN written but left empty is replaced, while text without any DSN
    // stays as it is.
    if (upperConnect.Find(";DSN=") >= 0 && ConnectAttr(connect, "DSN").IsEmpty()) {
        CString rest = RemoveConnectAttr(connect, "DSN");
        connect = CString("DSN=") + dbms::kLocalDataSourceSection + (rest.IsEmpty() ? "" : ";") + rest;
    }
    CString app = ConnectAttr(connect, "APP");
    CString user = ConnectAttr(connect, "UID");
    // The program name is given to the engine after connecting.
    CString driverText = RemoveConnectAttr(connect, "APP");

    // Handles are created once and reused by a later attempt. The ODBC version has to be set
    // before a connection handle can be allocated.
    if (m_henv == SQL_NULL_HENV) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv);
        SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    }
    if (m_hdbc == SQL_NULL_HDBC) SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc);
    // The login timeout only counts if set before connecting.
    SQLSetConnectAttr(m_hdbc, SQL_ATTR_LOGIN_TIMEOUT, (SQLPOINTER)(uintptr_t)m_dwLoginTimeout, 0);

    // A data source of the SQLite driver is opened with its attributes
    // given in the text, read from odbc.ini once.
    const std::string direct = dbms::DriverConnectText((LPCTSTR)driverText);
    std::string utf = dbms::ToUtf8(direct.empty() ? std::string((LPCTSTR)driverText) : direct);
    SQLCHAR out[2048];
    SQLSMALLINT outLen = 0;
    // Rows are read through SQLite itself for files named in the connect
    // text and for the local data source, whose settings are the suite's
    // own; a named data source may carry driver options that change what
    // is read, and stays with the driver.
    CString dsn = ConnectAttr(connect, "DSN");
    const bool ownSettings = dsn.IsEmpty() || dsn.CompareNoCase(dbms::kLocalDataSourceSection) == 0;
    if (ownSettings) native::BeginCapture();
    RETCODE rc = SQLDriverConnect(m_hdbc, NULL, (SQLCHAR*)utf.c_str(), SQL_NTS, out, sizeof out, &outLen,
                                  SQL_DRIVER_NOPROMPT);
    // The capture is ended before rc is examined, so a failed connect doesn't leave it running.
    sqlite3* local = ownSettings ? native::EndCapture() : nullptr;
    if (!SQL_SUCCEEDED(rc)) {
        CDBException* e = new CDBException(rc);
        // The error text is read before the handle is freed. Clearing m_hdbc then lets the next
        // OpenEx allocate a new one, while the environment is kept.
        e->BuildErrorString(this, SQL_NULL_HSTMT);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
        throw e;
    }
    // Set before the preparation below, so that Close disconnects properly if a later step fails.
    m_bOpen = TRUE;
    m_bReadOnly = (dwOptions & openReadOnly) != 0;
    m_bUpdatable = !m_bReadOnly;
    // Built from connect, not driverText, so the stored text still contains APP.
    m_strConnect = "ODBC;" + connect;
    m_pDialect = &dbms::Dialect::For(m_hdbc);
    native::Remember(m_hdbc, m_pDialect->GetEngine() == dbms::Engine::SQLite ? local : nullptr);
    try {
        dbms::PrepareConnection(m_hdbc);
    } catch (const dbms::Error& err) {
        // err carries its own copy of the diagnostic, so closing first loses nothing.
        Close();
        ThrowFrom(err);
    }
    if (!app.IsEmpty()) {
        try {
            m_pDialect->OnConnect(m_hdbc, (LPCTSTR)app, HostName(), (LPCTSTR)user);
        } catch (const dbms::Error& err) {
            Close();
            ThrowFrom(err);
        }
    }
    return TRUE;
}

void CDatabase::Close()
{
    ForgetTableKeys(this);
    ForgetWriteStatements(this);
    // Open recordsets lose their statements with the connection.
    while (!m_listRecordsets.IsEmpty()) {
        CRecordset* rs = (CRecordset*)m_listRecordsets.GetHead();
        // The loop ends only if closing a recordset takes it off the list.
        rs->Close();
    }
    if (m_hdbc != SQL_NULL_HDBC) {
        native::Forget(m_hdbc);
        dbms::ForgetDamage(m_hdbc);
        if (m_bOpen) {
            // The rollback comes before the disconnect, which ODBC refuses while a transaction is
            // open. It needs m_bInTrans and m_pDialect, so both are reset only at the end.
            if (m_bInTrans) Rollback();
            if (m_pDialect) m_pDialect->OnDisconnect(m_hdbc);
            SQLDisconnect(m_hdbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
    }
    if (m_henv != SQL_NULL_HENV) {
        // The environment can be freed only after its connection handle.
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        m_henv = SQL_NULL_HENV;
    }
    m_bOpen = FALSE;
    m_bInTrans = FALSE;
    m_pDialect = NULL;
}

CString CDatabase::GetDatabaseName() const
{
    if (!IsOpen()) return CString();
    try {
        return GetDialect().CurrentDatabase(m_hdbc).c_str();
    } catch (const dbms::Error&) {
        return CString();
    }
}

dbms::Dialect& CDatabase::GetDialect() const
{
    // With no connection the SQLite dialect stands in, so TranslateSQL can be used before opening.
    return m_pDialect ? *m_pDialect : dbms::Dialect::Get(dbms::Engine::SQLite);
}

CString CDatabase::TranslateSQL(LPCTSTR lpszSQL) const
{
    return dbms::TranslateSql(GetDialect().GetEngine(), lpszSQL ? lpszSQL : "").c_str();
}

// The text is translated for the engine first; a null pointer counts as empty SQL.
void CDatabase::ExecuteSQL(LPCTSTR lpszSQL)
{
    if (!IsOpen()) AfxThrowDBException(SQL_ERROR, this, SQL_NULL_HSTMT);
    try {
        dbms::Stmt st(m_hdbc);
        st.Exec((LPCTSTR)TranslateSQL(lpszSQL));
    } catch (const dbms::Error& err) {
        ThrowFrom(err);
    }
}

BOOL CDatabase::BeginTrans()
{
    // Transactions don't nest: a second BeginTrans returns FALSE and leaves the first one running.
    if (!IsOpen() || m_bInTrans) return FALSE;
    try {
        GetDialect().Begin(m_hdbc);
        m_bInTrans = TRUE;
        return TRUE;
    } catch (const dbms::Error&) {
        return FALSE;
    }
}

BOOL CDatabase::CommitTrans()
{
    if (!IsOpen() || !m_bInTrans) return FALSE;
    // Cleared before the attempt, so the transaction counts as over whether the commit works or
    // not.
    m_bInTrans = FALSE;
    try {
        GetDialect().Commit(m_hdbc);
        return TRUE;
    } catch (const dbms::Error&) {
        // Calls the dialect directly, because the member Rollback would see m_bInTrans already
        // cleared and do nothing.
        GetDialect().Rollback(m_hdbc);
        return FALSE;
    }
}

BOOL CDatabase::Rollback()
{
    // Returns FALSE when there is nothing to undo.
    if (!IsOpen() || !m_bInTrans) return FALSE;
    m_bInTrans = FALSE;
    GetDialect().Rollback(m_hdbc);
    return TRUE;
}
