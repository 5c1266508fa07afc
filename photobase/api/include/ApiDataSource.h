// The data sources of the photo database: the current one, the local
// database file's one (named by the empty name), the server settings of
// this workstation and the data source dialog.
#pragma once
#include <afxwin.h>

#include "FieldInfo.h"
#include "dbms/sqlinc.h"

// "HKEY_CURRENT_USER\Software\Zelk Arden Inc.\NxOstrel" and the product's
// key "Zelk Arden Inc.\NxOstrel"; the buffer, or NULL when it is too small.
PHOTOBASE_API char* GetCurrentUserKey(char* buffer, int size);
// Bound by name; its callers give 256 bytes.
extern "C" PHOTOBASE_API char* GetSoftwareKey(char* buffer);
PHOTOBASE_API int GetCurDSN(char* buffer, int size);
PHOTOBASE_API int SetCurDSN(const char* name);
// "SERVER" of the current data source: 0 when read, else the error.
PHOTOBASE_API long GetServerName(CString& server);
PHOTOBASE_API int GetODBCINFOServer(CString& server);
PHOTOBASE_API int GetODBCINFODsn(CString& name);
// The ODBC installer's set-up of a new data source; 1 when one was made.
PHOTOBASE_API int AddODBC(CWnd* owner, const char* name);
// Local database files named by a data source's "DBQ".
PHOTOBASE_API int CheckODBC(const char* name);
PHOTOBASE_API int GetSizeODBC(const char* name);
PHOTOBASE_API CString GetPathODBC(const char* name);
// Makes the local database's data source name that file.
PHOTOBASE_API int ChangeDataSource(const char* path);
PHOTOBASE_API int IsExistOldDB(CString& appKey, CString& name, int);
PHOTOBASE_API int IsTouchDB();
PHOTOBASE_API long SetMasterFlagReg(DWORD value);
// The server settings of the current data source through the data source
// dialog: 1 changed, 0 cancelled, -1 failed (the settings as before).
PHOTOBASE_API int ChangeDSNConfig();

// The data-source set-up that the connection sequence offers after a failed
// connection: a server data source from the data source dialog, tested with
// this workstation's client login and made current with its photo folder.
// 1 with its name, 0 when declined or when it failed (nothing stays set up).
PHOTOBASE_API int SetUpServerDataSource(CString& name);

// The photo management program's way to the server: dialog 1009 names the
// server (with its port and database) and the data source, which is written
// and made the one the login library's server connection dialog shows next.
// 1 with its name, 0 when cancelled, -1 when it could not be written.
PHOTOBASE_API int ChooseServerDataSource(CString& name);

// Where this computer reaches a server's network folder ("\\SERVER\share",
// the data folder of the server's database): an unmapped one is asked for
// (dialog 1010) and recorded in the network map. 1 mapped, 0 not.
PHOTOBASE_API int MapServerFolder(const char* folder);

// What the data source dialog edits.
struct DSNRECORD {
    CString strName;
    CString strServer;
    CString strSpare1;   // a server data source's port
    CString strSpare2;   // a server data source's database
    int bTrusted;
};

#define IDD_DATASOURCE 1009
#define IDC_DATASOURCE_NAME 1003
#define IDC_DATASOURCE_SERVER 1004
#define IDC_DATASOURCE_PORT 1005
#define IDC_DATASOURCE_DATABASE 1006

#define IDD_SHAREFOLDER 1010
#define IDC_SHAREFOLDER_TEXT 1001
#define IDC_SHAREFOLDER_PATH 1002
#define IDC_SHAREFOLDER_BROWSE 1003

// Dialog 1009 "データソース設定": the data source's name (only for a new
// one), its server and, for the server, the port and database (the
// usual port and the database named after the server when left empty).
class PHOTOBASE_API CDlgDataSource : public CDialog {
public:
    CDlgDataSource(DSNRECORD* record, CWnd* pParent = NULL);
    int DoModal() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Another server typed: the port and database that were the defaults
    // of the one before follow it.
    afx_msg void OnServerChange();
    DECLARE_MESSAGE_MAP()

private:
    DSNRECORD* m_pRecord;
    CString m_defaultsOf;
};

// The ODBC handles of a data source listing.
class PHOTOBASE_API COdbcHandles {
public:
    COdbcHandles();
    ~COdbcHandles();
    void Clear();
    void Free();
    // Level 1 the environment, 2 a connection on it, 3 a statement on that;
    // the ODBC return code, -1 for another level.
    int Alloc(int level);
    SQLRETURN DataSources(SQLUSMALLINT direction, char* name, int size);

    SQLHENV m_henv;
    SQLHDBC m_hdbc;
    SQLHSTMT m_hstmt;
    int m_bConnected;
};
