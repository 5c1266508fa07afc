// Registration of client users as database logins and the stored
// connection settings of the client.
#pragma once
#include <afxdb.h>
#include <afxwin.h>

#include "AdminLogin.h"
#include "DialogHeader.h"

// The login name the client registered with (the current user's stored
// settings), empty when none is stored.
LOGINADMIN_API CString GetClientLoginName();

// The server connection dialog (server, login name and password of the
// client user) and the registration operations behind it.
class LOGINADMIN_API CClientUserDlg : public CDialog {
public:
    explicit CClientUserDlg(CWnd* pParent = NULL);
    ~CClientUserDlg() override;

    // Registers the client user: 2, 1 or 0 when a valid login is stored,
    // negative when refused (-1 cancelled or refused, -2 server or set-up
    // failure, -3 new logins not allowed).
    long UserEntry();
    // The server connection dialog; IDOK when the settings hold the
    // entered values.
    virtual int ShowDialog();

    // Stored settings (current user's registry store).
    long GetDsnReg(CString& s);
    long SetDsnReg(CString& s);
    long GetServerReg(CString& s);
    long SetServerReg(CString& s);
    long GetUserReg(CString& s);
    long SetUserReg(CString& s);
    // The password is kept only while the user asks for it; without a
    // stored one the password typed in this process is returned.
    long GetPasswdReg(CString& s);
    long SetPasswdReg(CString& s);
    long DeletePasswdReg();
    int GetPasswdChkReg();
    long SetPasswdChkReg(int flag);
    // Removes the subkey "ODBC" of the settings key: 1 when it was there
    // and is gone, else 0.
    int DeleteODBCReg();

    // The client's data source (unixODBC's odbc.ini).
    int CheckDSN();
    int CheckDSN(CString dsn);
    int SetDSN();
    int SetDSN(CString server, CString dsn);
    int DeleteDSN(CString server, CString dsn);

    // Server operations; each opens and closes its own connection.
    int ConectChkODBC(CString user, CString passwd);
    int ConectChkODBC(CString server, CString dsn, CString user, CString passwd);
    int UserChk2Server();
    int UserChk2Server(CString server, CString user, CString passwd);
    int UserLoginChk(CString login);
    int UserPasswdChk2Server();
    int UserPasswdChk2Server(CString server, CString user, CString passwd);
    int UserEntChk(CString server);
    int CreateUser2Server(CString server, CString user, CString passwd);
    int DeleteUser2Server(CString server, CString user, CString passwd);

    // Process-wide settings of the library.
    static CString s_strDsn;
    static CString s_strServer;
    static CString s_strServerAtStart;
    static CString s_strUser;
    static CString s_strPasswd;
    static int s_bSavePasswd;
    static CString s_strStoredHash;
    static const char* const s_aGrantTables[];

    // The port and database of a server as the server utility of this
    // computer publishes them (hostadmin.ini of the system settings folder)
    // when the server named is the one it administers; else the engine's
    // usual port and the database named after the server's computer name
    // (empty for an address).
    static void ServerDefaults(const CString& server, CString& port, CString& database);

    // Data source settings that the client's data source carries besides
    // the server (driver, port, database); "KEY=value" entries.
    static CStringArray s_aDsnAttributes;
    static CString s_strDriver;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnNetchkBtn();
    // Another server chosen or typed: the port and database that were its
    // predecessor's defaults follow it.
    afx_msg void OnServerChange();
    DECLARE_MESSAGE_MAP()

    CDialogHeader m_header;

private:
    BOOL OpenEntry(CDatabase& db, BOOL report);
    BOOL OpenAs(CDatabase& db, const CString& dsn, const CString& user, const CString& passwd);
};
