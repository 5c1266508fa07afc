// Data sources and the server connection settings of this workstation.
#include "ApiDataSource.h"

#include <afxdb.h>

#include <string>
#include <vector>

#include "ApiConnect.h"
#include "ApiFuncs.h"
#include "ApiInternal.h"
#include "ClientUser.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "FileFuncs.h"
#include "PathFunc.h"
#include "RegLayout.h"
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "net/net.h"
#include "win/codepage.h"
#include "win/pathmap.h"

namespace {

// This form carries the root key's name in front, whereas kSoftwareKey starts below the Software
// key, so the two texts are not interchangeable.
const char kCurrentUserKey[] = "HKEY_CURRENT_USER\\Software\\Zelk Arden Inc.\\NxOstrel";
const char kSoftwareKey[] = "Zelk Arden Inc.\\NxOstrel";
const char kOldVersionKey[] = "NorvixV6.0";

// Hands back the caller's own buffer on success, so nothing has to be freed. NULL means that
// api::CopyOut reported no success.
char* CopyKey(char* buffer, int size, const char* text)
{
    return api::CopyOut(buffer, size, text) ? buffer : NULL;
}

// The driver of the local database's data source (string 2 of the
// library's resources).
CString LocalDriver()
{
    CString driver;
    // A missing string and an empty one are treated alike: both fall back to the fixed driver
    // name, so the result is not empty.
    if (!driver.LoadString(2) || driver.IsEmpty()) driver = "SQLite3";
    return driver;
}

// A data source counts as existing when it has a non-empty Driver attribute. A name with other
// attributes but no driver is taken as free.
bool DataSourceExists(const CString& name)
{
    return !dbms::DataSourceAttribute((LPCTSTR)name, "Driver").empty();
}

bool HasKey(const CString& entry, const char* key)
{
    // The "=" belongs to the comparison, so "Port" matches "port=5432" but not "Ports=1". Case is
    // ignored.
    CString prefix = CString(key) + "=";
    return entry.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// A "Key=value" entry of the login library's data source settings.
CString LoginAttribute(const char* key)
{
    // The first matching entry wins. With the key "Port" and the entry "Port=5432", Mid(5) skips
    // the four letters and the "=" and leaves "5432". No match gives an empty string, the same as
    // an entry with an empty value.
    for (int i = 0; i < CClientUserDlg::s_aDsnAttributes.GetSize(); ++i)
        if (HasKey(CClientUserDlg::s_aDsnAttributes[i], key))
            return CClientUserDlg::s_aDsnAttributes[i].Mid((int)strlen(key) + 1);
    return CString();
}

// Replaces the first matching entry, which is the one LoginAttribute reads, or appends a new one.
// The array is static in CClientUserDlg, so the change outlives the caller and also reaches later
// AddServerDataSource calls.
void SetLoginAttribute(const char* key, const CString& value)
{
    for (int i = 0; i < CClientUserDlg::s_aDsnAttributes.GetSize(); ++i)
        if (HasKey(CClientUserDlg::s_aDsnAttributes[i], key)) {
            CClientUserDlg::s_aDsnAttributes.SetAt(i, CString(key) + "=" + value);
            return;
        }
    CClientUserDlg::s_aDsnAttributes.Add(CString(key) + "=" + value);
}

// The record's port and database: the data source's own, else the login
// library's settings; empty when neither has them.
void FillConnection(DSNRECORD& record)
{
    // strName must be set before this runs, as both lookups go by it. strSpare1 carries the port
    // and strSpare2 the database throughout this code.
    record.strSpare1 = dbms::DataSourceAttribute((LPCTSTR)record.strName, "Port").c_str();
    if (record.strSpare1.IsEmpty()) record.strSpare1 = LoginAttribute("Port");
    record.strSpare2 = dbms::DataSourceAttribute((LPCTSTR)record.strName, "Database").c_str();
    if (record.strSpare2.IsEmpty()) record.strSpare2 = LoginAttribute("Database");
}

// A server data source of the login library's kind for that server, on the
// record's port and database (the login library's when the record has
// none).
bool AddServerDataSource(const DSNRECORD& record, int trusted)
{
    // The server is written under two keys. The loop below drops the login library's entries for
    // both, so the record's server has no rival in the list.
    std::vector<std::string> attrs = {std::string("Servername=") + (LPCTSTR)record.strServer,
                                      std::string("SERVER=") + (LPCTSTR)record.strServer};
    if (!record.strSpare1.IsEmpty()) attrs.push_back(std::string("Port=") + (LPCTSTR)record.strSpare1);
    if (!record.strSpare2.IsEmpty()) attrs.push_back(std::string("Database=") + (LPCTSTR)record.strSpare2);
    bool encoding = false;
    for (int i = 0; i < CClientUserDlg::s_aDsnAttributes.GetSize(); ++i) {
        const CString& a = CClientUserDlg::s_aDsnAttributes[i];
        // An entry of the login library yields to the record's own value. With "5433" in the
        // record, a library entry "Port=5432" is skipped; with an empty port in the record the
        // same entry is copied, which is how the library's value serves as the default.
        if ((HasKey(a, "Port") && !record.strSpare1.IsEmpty()) || (HasKey(a, "Database") && !record.strSpare2.IsEmpty()) ||
            HasKey(a, "Servername") || HasKey(a, "SERVER"))
            continue;
        // Remembers whether a ConnSettings entry was copied, so that the default below does not
        // add a second one.
        encoding = encoding || HasKey(a, "ConnSettings");
        attrs.push_back((LPCTSTR)a);
    }
    // MakeUpper works on a temporary copy, which makes the search independent of case and leaves
    // the shared s_strDriver as it is.
    if (!encoding && CString(CClientUserDlg::s_strDriver).MakeUpper().Find("POSTGRESQL") >= 0)
        attrs.push_back("ConnSettings=SET client_encoding TO 'UTF8'");
    // The parameter decides here, not record.bTrusted: the two server set-up functions below pass
    // 0 although the dialog leaves bTrusted at 1.
    if (trusted) attrs.push_back("TRUSTED_CONNECTION=YES");
    return dbms::AddDataSource((LPCTSTR)record.strName, (LPCTSTR)CClientUserDlg::s_strDriver, attrs);
}

// Creates every level of a folder.
void MakeFolder(const CString& folder)
{
    // RegisterPhotoFolder passes an empty folder when the server has no share, and then there is
    // nothing to create.
    if (folder.IsEmpty()) return;
    spPath path;
    path.LmkDir(folder);
}

// A test connection to a data source with this workstation's client login:
// 1 opened (and closed again), 0 refused without a report, -1 refused with
// the driver's report in why.
int TestConnection(const CString& dsn, bool trusted, CString& why)
{
    CString login, password;
    api::ClientLogin(dsn, login, password);
    // Every value goes in through the connect text's quoting.
    CString connect = dbms::DataSourceConnect((LPCTSTR)dsn, (LPCTSTR)login, (LPCTSTR)password).c_str();
    // Without a connect text there is nothing to try, so this counts as a refusal without a
    // report.
    if (connect.IsEmpty()) return 0;
    CDatabase test;
    try {
        // noOdbcDialog keeps the driver manager from prompting for missing values. A failure then
        // shows up either as FALSE, which has no text, or as a CDBException, which has one.
        if (!test.OpenEx(connect, CDatabase::noOdbcDialog)) return 0;
    } catch (CDBException* e) {
        why.Format("%s%s", (LPCTSTR)e->m_strError, (LPCTSTR)e->m_strStateNativeOrigin);
        // MFC throws this exception by pointer, so the handler has to release it once the texts
        // are copied into why.
        e->Delete();
        return -1;
    }
    // With the local account's own authentication its login gets the suite's
    // table rights.
    if (trusted) GrantWindowsLogin(&test);
    test.Close();
    return 1;
}

// The photo folder of the current data source: the key "Pic" for the
// role "Picture", standing for the server's shared folder (or nothing).
void RegisterPhotoFolder()
{
    // The folder is stored under the key, and the role refers to the key. Callers that change the
    // current data source do so before they call this, since the entries are meant for that
    // source.
    CString role = "Picture", key = "Pic";
    RegSetKeys(role, key);
    CString share;
    GetShareFld(share);
    // A share "SRV\photo" becomes "\\SRV\photo". An empty share stays empty instead of turning
    // into a bare "\\", so the key is registered with no folder and MakeFolder returns at once.
    CString folder = share.IsEmpty() ? CString() : "\\\\" + share;
    RegSetDir(key, folder);
    MakeFolder(folder);
}

}  // namespace

char* GetCurrentUserKey(char* buffer, int size) { return CopyKey(buffer, size, kCurrentUserKey); }

// The buffer must hold at least 256 bytes, because the function has no size parameter and passes
// that figure on.
char* GetSoftwareKey(char* buffer) { return CopyKey(buffer, 256, kSoftwareKey); }

// Returns 0 and leaves the buffer untouched when the registry gives no current data source;
// otherwise the result is that of api::CopyOut.
int GetCurDSN(char* buffer, int size)
{
    CString name;
    if (RegGetCurDsn(name) != ERROR_SUCCESS) return 0;
    return api::CopyOut(buffer, size, name);
}

// NULL is stored as the empty name, which stands for the local database's data source.
int SetCurDSN(const char* name)
{
    CString n = name ? name : "";
    return RegSetCurDsn(n) == ERROR_SUCCESS ? 1 : 0;
}

// Passes on RegGetDsnServer's own result, while the two getters below translate ERROR_SUCCESS into
// 1. A caller must not test all three in the same way.
long GetServerName(CString& server) { return RegGetDsnServer(server); }

int GetODBCINFOServer(CString& server) { return RegGetODBCINFOServer(server) == ERROR_SUCCESS ? 1 : 0; }

int GetODBCINFODsn(CString& name) { return RegGetODBCINFODsn(name) == ERROR_SUCCESS ? 1 : 0; }

int AddODBC(CWnd* owner, const char* name)
{
    CDBSchema schema;
    return schema.AddDataSource(owner ? owner->GetSafeHwnd() : NULL, name);
}

// The empty name is the local database's data source, not the current one.
CString GetPathODBC(const char* name)
{
    // NULL and "" both mean the local source. DBQ is asked first because ChangeDataSource stores
    // the path there as the caller wrote it, while Database holds the file system's form. A source
    // with only a Database entry returns that text even if it is no file path.
    std::string n = name ? name : "";
    std::string path = dbms::DataSourceAttribute(n, "DBQ");
    if (path.empty()) path = dbms::DataSourceAttribute(n, "Database");
    return path.c_str();
}

// GetFileAttributes also succeeds for a folder, so 1 means that the path exists, not that it is a
// database file. A source without a path gives 0.
int CheckODBC(const char* name)
{
    CString path = GetPathODBC(name);
    return !path.IsEmpty() && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

// Gives the space the file takes on its disk: its size rounded up to whole clusters. Without a
// path the result is 0.
int GetSizeODBC(const char* name)
{
    CString path = GetPathODBC(name);
    if (path.IsEmpty()) return 0;
    DWORD size = 0;
    GetFileSizeByName(path, &size);
    // The root of the path: its drive, or the share of a network path.
    CString root;
    // For "\\srv\share\db\x.db" the search finds the backslashes at 5 and 11, and Left(12) gives
    // "\\srv\share\". GetDiskFreeSpace wants the closing backslash on a share, so one is added
    // when the path ends at the share.
    if (path.Left(2) == "\\\\") {
        int share = path.Find('\\', 2);
        int end = share < 0 ? -1 : path.Find('\\', share + 1);
        root = end < 0 ? path + "\\" : path.Left(end + 1);
    } else if (path.GetLength() > 1 && path[1] == ':') {
        // "C:\data\x.db" gives "C:\".
        root = path.Left(2) + "\\";
    } else {
        // A path with forward slashes gives its folder: "/srv/db/x.db" becomes "/srv/db/". Without
        // a slash ReverseFind returns -1 and the root is empty.
        root = path.Left(path.ReverseFind('/') + 1);
    }
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    // A failed query leaves a cluster size of 0. The next line then returns the plain size, which
    // also keeps the division below from dividing by zero.
    DWORD cluster = GetDiskFreeSpace(root, &sectors, &bytes, &freeClusters, &clusters) ? sectors * bytes : 0;
    if (cluster == 0) return (int)size;
    // With a size of 10000 and clusters of 4096, (10000 + 4095) / 4096 is 3, so the result is
    // 12288. A size that is already a multiple stays the same.
    return (int)(((size + cluster - 1) / cluster) * cluster);
}

// Points the local data source at another file by removing the entry and writing a new one, so no
// old attribute is carried over. An empty path, a failed removal or a failed addition gives 0.
int ChangeDataSource(const char* path)
{
    if (!path || !*path) return 0;
    // The local database's data source has the empty name.
    std::string error;
    if (!dbms::RemoveDataSource("", &error)) return 0;
    // The file's name on the file system, in the suite's code page as every
    // attribute.
    std::string file = win::ToLinuxPath(path);
    // When the path has no Linux form, the caller's text is used for both attributes.
    file = file.empty() ? std::string(path) : win::FromUtf8(file);
    return dbms::AddDataSource("", (LPCTSTR)LocalDriver(),
                               {"Database=" + file, std::string("DBQ=") + path, "Timeout=30000"}, &error)
               ? 1
               : 0;
}

// Both outputs are set just before the 1 is returned; with 0 they keep what the caller had. The
// old registration alone is not enough, as its database path must exist too. The third argument
// has no effect.
int IsExistOldDB(CString& appKey, CString& name, int)
{
    CString dsn;
    if (RegGetAppDsn(dsn, kOldVersionKey) != ERROR_SUCCESS || !CheckODBC(dsn)) return 0;
    appKey = kOldVersionKey;
    name = dsn;
    return 1;
}

int IsTouchDB()
{
    // Declared before sys and therefore destroyed after it, so its clean-up runs when the
    // temporary system is gone.
    api::SavedConnection keep;
    CDBSystem sys(NULL, NULL, 1, 0, 0);
    // A system that did not reach a positive status is not asked, and the answer is then 0.
    return sys.m_nStatus > 0 ? sys.IsTouchDB() : 0;
}

long SetMasterFlagReg(DWORD value) { return RegSetMasterFlag((int)value); }

// Edits the current data source, or sets up a new one, and tests it. Returns 1 when the connection
// opened, 0 when the user cancelled and -1 when writing or testing failed.
int ChangeDSNConfig()
{
    DSNRECORD record;
    LONG trusted = RegIsTrustedDsn();
    // A result other than 0 counts as trusted. The dialog's OnOK sets bTrusted to 1, so the value
    // found here survives just in the copy that restore uses.
    record.bTrusted = trusted == 0 ? 0 : 1;
    bool hadCurrent = RegGetCurDsn(record.strName) == ERROR_SUCCESS;
    RegGetDsnServer(record.strServer);
    FillConnection(record);
    // The copy has to be taken before the dialog opens, because the dialog writes straight into
    // record.
    const DSNRECORD kept = record;
    // Read from the data source again rather than taken from record: FillConnection may have
    // filled the record with the login library's values, which are not this source's own.
    const std::string keptPort = dbms::DataSourceAttribute((LPCTSTR)record.strName, "Port");
    const std::string keptDatabase = dbms::DataSourceAttribute((LPCTSTR)record.strName, "Database");
    {
        CDlgDataSource dlg(&record, NULL);
        if (dlg.DoModal() != IDOK) return 0;
    }
    CWaitCursor wait;
    // Has to be asked after the dialog, where the name may have been typed. A source that the
    // dialog removed because the user agreed to overwrite it counts as new here.
    const bool existed = DataSourceExists(record.strName);
    // A name that no data source has yet gets a server data source of the
    // login library's kind.
    auto configure = [](const DSNRECORD& r, const std::string& port, const std::string& database) {
        // Serves both to apply the new settings and to put back the old ones. The first failure
        // ends the work, and an empty port or database is not written.
        if (!ConfigDsnTrusted(r.strName, r.strServer, r.bTrusted)) return false;
        bool ok = true;
        if (!port.empty()) ok = dbms::SetDataSourceAttribute((LPCTSTR)r.strName, "Port", &port);
        if (ok && !database.empty()) ok = dbms::SetDataSourceAttribute((LPCTSTR)r.strName, "Database", &database);
        return ok;
    };
    if (existed ? !configure(record, std::string((LPCTSTR)record.strSpare1), std::string((LPCTSTR)record.strSpare2))
                : !AddServerDataSource(record, record.bTrusted))
        return -1;
    auto restore = [&] {
        // A source created in this call is removed again; one that was there before gets its
        // earlier server, trust setting, port and database written back.
        if (!existed)
            dbms::RemoveDataSource((LPCTSTR)record.strName);
        else
            configure(kept, keptPort, keptDatabase);
    };
    CString alias;
    // For a server "SRV1" the alias text is "DBMSSOCN,SRV1,1433": the TCP/IP network library, the
    // host and the port.
    alias.Format("DBMSSOCN,%s,1433", (LPCTSTR)record.strServer);
    RegSetClientAlias(record.strServer, alias);

    CString why;
    int test = TestConnection(record.strName, record.bTrusted != 0, why);
    // Both kinds of failure undo the change and return -1. The message appears just for -1, since
    // a result of 0 brings no reason to show.
    if (test <= 0) {
        if (test < 0) {
            CString text;
            text.Format("エラーのためデータベースに接続できませんでした。\n\n[理由]\n%s\n", (LPCTSTR)why);
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        }
        restore();
        return -1;
    }
    // A current data source that was already set stays the current one. A new one has to be stored
    // before RegisterPhotoFolder, which works on the current source.
    if (!hadCurrent) RegSetCurDsn(record.strName);
    RegisterPhotoFolder();
    return 1;
}

// Creates the server data source under a fixed name and makes it current once a test connection
// opens. Returns 1 on success and 0 for a cancel or a failure; name is set on success alone.
int SetUpServerDataSource(CString& name)
{
    COwnResources own;
    DSNRECORD record;
    // The name comes from the resources. As it is filled in, the dialog locks its name field and
    // skips the overwrite question.
    record.strName.LoadString(20);
    RegGetDsnServer(record.strServer);
    FillConnection(record);
    record.bTrusted = 1;
    {
        CDlgDataSource dlg(&record, NULL);
        if (dlg.DoModal() != IDOK) return 0;
    }
    CWaitCursor wait;
    // The result is ignored, since there may be no source of that name yet. Removing it first
    // keeps old attributes out of the new one.
    dbms::RemoveDataSource((LPCTSTR)record.strName);
    if (!AddServerDataSource(record, 0)) return 0;
    CString why;
    int test = TestConnection(record.strName, false, why);
    // Just a refusal with a report leads to the offer of manual set-up. A result of 0 falls
    // through to the removal below without a message.
    if (test < 0) {
        dbms::RemoveDataSource((LPCTSTR)record.strName);
        CString text;
        text.Format("エラーのためデータベースに接続できませんでした。\n\n[理由]\n%s\nデータソースを手動で設定しますか？",
                    (LPCTSTR)why);
        if (AfxMessageBox(text, MB_YESNO | MB_ICONSTOP) != IDYES) return 0;
        CWnd* main = AfxGetMainWnd();
        CDBSchema schema;
        if (!schema.AddDataSource(main ? main->GetSafeHwnd() : NULL, record.strName)) return 0;
        // The data source the user set up last.
        std::vector<std::string> all = dbms::UserDataSources();
        // The manual set-up may have used another name, so the record takes over the last one
        // listed, and the second test and all later steps use it. An empty list gives the empty
        // name.
        record.strName = all.empty() ? "" : all.back().c_str();
        test = TestConnection(record.strName, false, why);
    }
    // Reached after the first test or the second one; a source that still does not connect is not
    // kept, even if the user made it by hand.
    if (test <= 0) {
        dbms::RemoveDataSource((LPCTSTR)record.strName);
        return 0;
    }
    RegSetCurDsn(record.strName);
    RegisterPhotoFolder();
    name = record.strName;
    return 1;
}

// Chooses and writes the server data source ahead of the login step. It makes no test connection
// and leaves the current data source setting alone. Returns 1 when stored, 0 on cancel and -1 when
// writing failed.
int ChooseServerDataSource(CString& name)
{
    COwnResources own;
    DSNRECORD record;
    record.bTrusted = 0;
    // The server data source in use or set up last, else a new one of the
    // usual name.
    CString current, stored;
    // This dialog object is not shown here; it gives access to the login library's stored data
    // source and server.
    CClientUserDlg login(NULL);
    // Each candidate must still exist and must not be the local source. The current one goes
    // first, then the one stored by the login library, and the resource name is the last resort.
    if (RegGetCurDsn(current) == ERROR_SUCCESS && !current.IsEmpty() && !api::IsLocalDataSource(current) &&
        DataSourceExists(current))
        record.strName = current;
    else if (login.GetDsnReg(stored) == ERROR_SUCCESS && DataSourceExists(stored) && !api::IsLocalDataSource(stored))
        record.strName = stored;
    else
        record.strName.LoadString(20);
    // An existing source supplies its own server, port and database. For a new one just the stored
    // server is known, and the dialog fills in that server's default port and database.
    if (DataSourceExists(record.strName)) {
        record.strServer = dbms::DataSourceAttribute((LPCTSTR)record.strName, "Servername").c_str();
        FillConnection(record);
    } else if (login.GetServerReg(stored) == ERROR_SUCCESS) {
        record.strServer = stored;
    }
    {
        CDlgDataSource dlg(&record, NULL);
        if (dlg.DoModal() != IDOK) return 0;
    }
    CWaitCursor wait;
    dbms::RemoveDataSource((LPCTSTR)record.strName);
    if (!AddServerDataSource(record, 0)) return -1;
    // The login step that follows shows this server and writes the same
    // data source again.
    CClientUserDlg::s_strDsn = record.strName;
    CClientUserDlg::s_strServer = record.strServer;
    // AddServerDataSource takes defaults from this list, so the values the user just confirmed
    // replace the old ones there.
    SetLoginAttribute("Port", record.strSpare1);
    SetLoginAttribute("Database", record.strSpare2);
    // The server is not written when storing the data source name fails.
    if (login.SetDsnReg(record.strName) != ERROR_SUCCESS || login.SetServerReg(record.strServer) != ERROR_SUCCESS)
        return -1;
    name = record.strName;
    return 1;
}

// ------------------------------------------------------------- dialog 1010

namespace {

// GetProcAddress checks no types, so this signature has to agree with the library's exported
// function.
typedef const char* (*PFN_SelectFolder)(const char* title, const char* initial, UINT flags, CWnd* owner);

// Where this computer reaches a network folder of the server: a folder that
// exists, recorded in the network map.
class CDlgShareFolder : public CDialog {
public:
    CDlgShareFolder(const CString& remote, const CString& suggested)
        : CDialog(IDD_SHAREFOLDER, NULL), m_remote(remote), m_folder(suggested)
    {
    }
    // Holds the suggestion when the dialog opens and the trimmed text of the field after OnOK.
    CString m_folder;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CString text;
        text.Format("サーバーのデータフォルダ「%s」を、このコンピューターで開くフォルダ"
                    "（サーバーの共有をマウントした場所）を指定してください。",
                    (LPCTSTR)m_remote);
        SetDlgItemText(IDC_SHAREFOLDER_TEXT, text);
        SetDlgItemText(IDC_SHAREFOLDER_PATH, m_folder);
        return TRUE;
    }
    void OnOK() override
    {
        GetDlgItemText(IDC_SHAREFOLDER_PATH, m_folder);
        m_folder.Trim();
        // The mapping is recorded while the dialog is still open. It closes with IDOK on success
        // alone, so that result tells MapServerFolder that the mapping exists; otherwise the user
        // can correct the folder.
        int rc = net::SetUncMapping((LPCTSTR)m_remote, LocalFolder(m_folder));
        if (rc == net::kOk) {
            EndDialog(IDOK);
            return;
        }
        AfxMessageBox(rc == net::kDirectoryNotFound ? "指定したフォルダが見つかりません。"
                                                    : "フォルダの場所を記録できませんでした。",
                      MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(IDC_SHAREFOLDER_PATH)) w->SetFocus();
    }
    afx_msg void OnBrowse()
    {
        // The folder selection of the common library, when that library is
        // in the process.
        HMODULE common = GetModuleHandle("common.dll");
        PFN_SelectFolder select =
            common ? reinterpret_cast<PFN_SelectFolder>(GetProcAddress(common, "SelectFolder")) : NULL;
        if (!select) return;
        CString folder;
        GetDlgItemText(IDC_SHAREFOLDER_PATH, folder);
        const char* chosen = select("データフォルダの選択", folder, 0x41, this);
        // NULL or an empty text means that nothing was chosen, and the field keeps its content.
        if (!chosen || !*chosen) return;
        // The folder browser answers in the drive form; the field shows the
        // folder as this computer names it, as it is typed.
        std::string local = win::ToLinuxPath(chosen);
        // The temporary string from FromUtf8 lives until the end of the full statement, so its
        // c_str() stays valid during the call.
        SetDlgItemText(IDC_SHAREFOLDER_PATH, local.empty() ? chosen : win::FromUtf8(local).c_str());
    }
    // The folder of the field as a path of this computer: typed as a Linux
    // path or in the drive form, in the program's code page.
    static std::string LocalFolder(const CString& field)
    {
        // Both branches give UTF-8: a path that ToLinuxPath converts is used as converted, and
        // other text is just recoded from the program's code page.
        std::string local = win::ToLinuxPath((LPCTSTR)field);
        return local.empty() ? win::ToUtf8((LPCTSTR)field) : local;
    }
    DECLARE_MESSAGE_MAP()

private:
    CString m_remote;
};

BEGIN_MESSAGE_MAP(CDlgShareFolder, CDialog)
    ON_BN_CLICKED(IDC_SHAREFOLDER_BROWSE, OnBrowse)
END_MESSAGE_MAP()

}  // namespace

// Returns 1 when the share has a local folder, known before or entered now, and 0 for a cancelled
// dialog or a text that is no network path.
int MapServerFolder(const char* folder)
{
    // "\\SERVER\share", nothing below it.
    CString remote = folder ? folder : "";
    while (remote.GetLength() > 2 && remote.Right(1) == "\\") remote = remote.Left(remote.GetLength() - 1);
    if (remote.Left(2) != "\\\\") return 0;
    // In "\\SRV\pic\2024" the search from 2 finds the backslash at 5 and the next one at 9, so
    // Left(9) leaves "\\SRV\pic". A server without a share, such as "\\SRV", is turned down.
    int share = remote.Find('\\', 2);
    if (share < 0) return 0;
    int below = remote.Find('\\', share + 1);
    if (below >= 0) remote = remote.Left(below);
    // A share that is already mapped needs no question.
    if (!net::MapUncPath((LPCTSTR)remote).empty()) return 1;
    // On the server itself, the folder its server utility shares.
    CString suggested;
    // With the backslash at 5 this is Mid(2, 3), which gives "SRV".
    CString server = remote.Mid(2, share - 2);
    if (server.CompareNoCase(net::ComputerName().c_str()) == 0) {
        HKEY key = NULL;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Zelk Arden Inc.\\NxOstrel\\Server", 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            char buf[1024] = {0};
            // RegQueryValueEx does not promise a terminated string. The zeroed buffer and a size
            // of one byte less keep a zero at the end in every case.
            DWORD size = sizeof buf - 1, type = 0;
            if (RegQueryValueEx(key, "picpath", NULL, &type, (LPBYTE)buf, &size) == ERROR_SUCCESS) suggested = buf;
            RegCloseKey(key);
        }
    }
    COwnResources own;
    CDlgShareFolder dlg(remote, suggested);
    return dlg.DoModal() == IDOK ? 1 : 0;
}

// ------------------------------------------------------------- dialog 1009

CDlgDataSource::CDlgDataSource(DSNRECORD* record, CWnd* pParent) : CDialog(IDD_DATASOURCE, pParent), m_pRecord(record) {}

int CDlgDataSource::DoModal()
{
    // Lives until the base class returns, so it covers the dialog's whole run.
    COwnResources own;
    return CDialog::DoModal();
}

void CDlgDataSource::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The fields are bound to the caller's record itself, so a refused OnOK may already have
    // changed it. Callers must disregard the record after a cancel.
    if (!m_pRecord) return;
    DDX_Text(pDX, IDC_DATASOURCE_NAME, m_pRecord->strName);
    DDX_Text(pDX, IDC_DATASOURCE_SERVER, m_pRecord->strServer);
    DDX_Text(pDX, IDC_DATASOURCE_PORT, m_pRecord->strSpare1);
    DDX_Text(pDX, IDC_DATASOURCE_DATABASE, m_pRecord->strSpare2);
}

BEGIN_MESSAGE_MAP(CDlgDataSource, CDialog)
    ON_EN_CHANGE(IDC_DATASOURCE_SERVER, OnServerChange)
END_MESSAGE_MAP()

BOOL CDlgDataSource::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A name given by the caller is fixed. OnOK later reads the enabled state of this field to
    // decide whether the name still needs checking.
    if (m_pRecord && !m_pRecord->strName.IsEmpty()) GetDlgItem(IDC_DATASOURCE_NAME)->EnableWindow(FALSE);
    // The defaults of the server shown where the record has no port or
    // database of its own.
    m_defaultsOf.Empty();
    OnServerChange();
    GetDlgItem(IDC_DATASOURCE_SERVER)->SetFocus();
    // FALSE tells the framework that the focus has been set here.
    return FALSE;
}

// Keeps port and database in step with the server while it is typed, without overwriting the
// user's own entries.
void CDlgDataSource::OnServerChange()
{
    CString server, port, database, oldPort, oldDatabase, newPort, newDatabase;
    GetDlgItemText(IDC_DATASOURCE_SERVER, server);
    server.Trim();
    GetDlgItemText(IDC_DATASOURCE_PORT, port);
    GetDlgItemText(IDC_DATASOURCE_DATABASE, database);
    if (!m_defaultsOf.IsEmpty()) CClientUserDlg::ServerDefaults(m_defaultsOf, oldPort, oldDatabase);
    if (!server.IsEmpty()) CClientUserDlg::ServerDefaults(server, newPort, newDatabase);
    // A field that still shows the previous server's default follows the change, and one the user
    // altered stays. If the default goes from 5432 to 5433, a field with "5432" becomes "5433"
    // while "6000" is kept.
    if (port.IsEmpty() || port == oldPort) SetDlgItemText(IDC_DATASOURCE_PORT, newPort);
    if (database.IsEmpty() || database == oldDatabase) SetDlgItemText(IDC_DATASOURCE_DATABASE, newDatabase);
    // Must come last, as the comparison above needs the previous server.
    m_defaultsOf = server;
}

void CDlgDataSource::OnOK()
{
    if (!m_pRecord || !UpdateData(TRUE)) return;
    DSNRECORD& r = *m_pRecord;
    r.strServer.Trim();
    r.strSpare1.Trim();
    r.strSpare2.Trim();
    CString port, database;
    CClientUserDlg::ServerDefaults(r.strServer, port, database);
    // A field the user cleared gets the server's default again before the checks run, and
    // UpdateData(FALSE) shows the result.
    if (r.strSpare1.IsEmpty()) r.strSpare1 = port;
    if (r.strSpare2.IsEmpty()) r.strSpare2 = database;
    UpdateData(FALSE);
    // atoi alone would read "54a" as 54, so the check below also requires that the text consists
    // of digits. An empty port gives 0 and fails the range.
    const int portNo = atoi(r.strSpare1);
    // The rows are in the order of the fields. The loop reports the first failure, moves the focus
    // there and leaves the dialog open. The refused characters include separators of "Key=value"
    // entries.
    const struct {
        bool failed;
        const char* text;
        UINT focus;
    } checks[] = {
        {r.strServer.IsEmpty() || r.strServer.FindOneOf(";{}=\r\n") >= 0, "サーバ名を入力してください。",
         IDC_DATASOURCE_SERVER},
        {r.strSpare1.SpanIncluding("0123456789") != r.strSpare1 || portNo < 1 || portNo > 65535,
         "ポート番号は1から65535までの数字で入力してください。", IDC_DATASOURCE_PORT},
        {r.strSpare2.IsEmpty() || r.strSpare2.FindOneOf(";{}\r\n") >= 0, "データベース名を入力してください。",
         IDC_DATASOURCE_DATABASE},
    };
    for (const auto& c : checks) {
        if (!c.failed) continue;
        AfxMessageBox(c.text, MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(c.focus)) w->SetFocus();
        return;
    }
    m_pRecord->bTrusted = 1;
    // True just when the dialog opened without a name, so the user typed this one.
    if (GetDlgItem(IDC_DATASOURCE_NAME)->IsWindowEnabled()) {
        std::string why;
        if (!dbms::CheckDataSourceName((LPCTSTR)m_pRecord->strName, &why) || m_pRecord->strName.IsEmpty()) {
            // An empty name can be refused without a text in why, and then the dialog simply stays
            // open.
            if (!why.empty()) AfxMessageBox(why.c_str(), MB_OK | MB_ICONSTOP);
            return;
        }
        COdbcHandles odbc;
        if (SQL_SUCCEEDED(odbc.Alloc(1))) {
            char name[32];
            // Starts with the user data sources, and SQL_FETCH_NEXT goes on within that list, so
            // system data sources are not compared.
            SQLUSMALLINT direction = SQL_FETCH_FIRST_USER;
            while (SQL_SUCCEEDED(odbc.DataSources(direction, name, sizeof name))) {
                direction = SQL_FETCH_NEXT;
                if (m_pRecord->strName.CompareNoCase(name) != 0) continue;
                // On a No the dialog stays open for another name, and the destructor of odbc frees
                // the handle.
                if (AfxMessageBox("既に同名のデータソースが存在します。上書きしてもよろしいですか？", MB_YESNO) != IDYES)
                    return;
                dbms::RemoveDataSource(name);
                break;
            }
        }
        odbc.Free();
    }
    EndDialog(IDOK);
}

// ------------------------------------------------------------- ODBC handles

COdbcHandles::COdbcHandles() { Clear(); }

COdbcHandles::~COdbcHandles() { Free(); }

// Resets the members without freeing anything, so live handles must go through Free.
void COdbcHandles::Clear()
{
    m_henv = SQL_NULL_HENV;
    m_hdbc = SQL_NULL_HDBC;
    m_hstmt = SQL_NULL_HSTMT;
    m_bConnected = 0;
}

void COdbcHandles::Free()
{
    // ODBC requires this order: the statement before its connection, a disconnect before the
    // connection handle is freed, and the environment last. Clear then makes a second call
    // harmless, as when OnOK frees the handles and the destructor follows.
    if (m_hstmt) SQLFreeHandle(SQL_HANDLE_STMT, m_hstmt);
    if (m_bConnected) SQLDisconnect(m_hdbc);
    if (m_hdbc) SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    if (m_henv) SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
    Clear();
}

// Level 1 allocates the environment, 2 the connection and 3 the statement. Each level uses the
// handle of the one before, so they must be called in that order. The result is to be tested with
// SQL_SUCCEEDED.
int COdbcHandles::Alloc(int level)
{
    switch (level) {
    case 1: {
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv);
        // The ODBC version has to be declared before the environment can be used for listing
        // sources or allocating connections.
        if (SQL_SUCCEEDED(rc)) rc = SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
        return rc;
    }
    case 2:
        return SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc);
    case 3:
        return SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &m_hstmt);
    default:
        return -1;
    }
}

SQLRETURN COdbcHandles::DataSources(SQLUSMALLINT direction, char* name, int size)
{
    char utf[256] = {0}, desc[256];
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLRETURN rc = SQLDataSources(m_henv, direction, (SQLCHAR*)utf, sizeof utf, &nameLen, (SQLCHAR*)desc, sizeof desc,
                                  &descLen);
    if (!SQL_SUCCEEDED(rc)) return rc;
    std::string n = dbms::FromUtf8(utf);
    // The local database's source is stored under a section name of its own; callers know it by
    // the empty name.
    if (n == dbms::kLocalDataSourceSection) n.clear();
    // Names longer than the buffer are cut; they never match an entry.
    if (size > 0) {
        // One byte is kept for the terminator: a buffer of 32 takes at most 31 bytes of the name.
        // With a size of 0 or less the buffer is not touched.
        size_t len = std::min(n.size(), (size_t)size - 1);
        memcpy(name, n.data(), len);
        name[len] = 0;
    }
    return rc;
}
