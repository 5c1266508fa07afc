// Business masters and their CSV files.
#include "MasterApi.h"

#include <afxdb.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include "../../records/src/RecUtil.h"
#include "ApiConnect.h"
#include "ApiInternal.h"
#include "DBSystem.h"
#include "KeyPath.h"
#include "PathFunc.h"
#include "RegTable.h"
#include "StrExt.h"
#include "dbms/dialect.h"

namespace {

const char kFilter[] = "CSVﾌｧｲﾙ(*.csv)|*.csv|全てのﾌｧｲﾙ(*.*)|*.*|";
// IsMasterFile compares these byte for byte, so the full-width letters and the parentheses belong
// to the file format.
const char* const kHeader[] = {"ＩＤ", "事業区分(レベル0)", "工事区分(レベル1)", "工種(レベル2)", "種別(レベル3)",
                               "細別(レベル4)"};
const int kFields = 6;
// String resource with the file name that InitializeMst looks for before it asks the user.
const UINT kMasterFileName = 62018;

// Splits at every comma and knows no quoting, so a comma inside quotes splits too. Empty fields
// are kept: "1,A,," gives "1", "A", "" and "".
void Fields(const CString& line, CStringArray& out)
{
    out.RemoveAll();
    int start = 0;
    for (;;) {
        int comma = line.Find(',', start);
        out.Add(comma < 0 ? line.Mid(start) : line.Mid(start, comma - start));
        if (comma < 0) break;
        start = comma + 1;
    }
}

// Whether the whole file is a master file: its header, then lines of an
// ID, a category and one to four levels without gaps (blank lines and
// empty trailing fields pass).
bool IsMasterFile(const char* path)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText | CFile::shareDenyWrite)) return false;
    CString line;
    CStringArray f;
    try {
        if (!file.ReadString(line)) return false;
        line.TrimRight("\r\n");
        Fields(line, f);
        // Only the columns present are compared, up to six, so a shorter header passes when its
        // columns match and further columns are ignored.
        for (int i = 0; i < f.GetSize() && i < kFields; ++i)
            if (f[i] != kHeader[i]) return false;
        while (file.ReadString(line)) {
            line.TrimRight("\r\n");
            if (line.IsEmpty()) continue;
            Fields(line, f);
            // Trailing empty fields are dropped before counting: "5,A,B,," splits into five fields
            // and counts as three, which passes. "5,A,,C" counts as four and fails below on its
            // empty third field. The ID itself may be empty, as that loop starts at 1.
            int n = (int)f.GetSize();
            while (n > 0 && f[n - 1].IsEmpty()) --n;
            if (n < 3 || n > kFields) return false;
            for (int i = 1; i < n; ++i)
                if (f[i].IsEmpty()) return false;
        }
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    // A file with nothing after its header also gets here and passes.
    return true;
}

// Removes a master's categories and items, and its name when asked; on
// the database system object's own connection.
int DeleteMasterData(CDatabase* db, int master, bool name)
{
    try {
        // MASTER rows are found through their ENTMASTER rows, so they must go first. With the
        // order reversed the subquery would find nothing and the items would stay behind.
        rec::Exec(db, "DELETE FROM MASTER WHERE EMS_RECNO IN (SELECT EMS_RECNO FROM ENTMASTER WHERE EMS_TYPE = ?)",
                  {master});
        rec::Exec(db, "DELETE FROM ENTMASTER WHERE EMS_TYPE = ?", {master});
        if (name) rec::Exec(db, "DELETE FROM REGTABLE WHERE REG_ID = 0 AND CON_RECNO = ?", {master});
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// Replaces a master with a file's: the file is checked first, then the old
// data go and the new come in one transaction, the tables locked so that
// the new category numbers stay unique.
int ReadMasterFile(const char* path, int master)
{
    if (!IsMasterFile(path)) {
        AfxMessageBox("ファイルが正しくありません。内容を確認の上もう一度実行してください。", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // Declared before sys, so it is destroyed after sys.
    api::SavedConnection keep;
    CDBSystem sys(NULL, NULL, 1, 0, 0);
    CDatabase* db = sys.m_pDatabase;
    // BeginTrans stands last in the chain, so the early return leaves no open transaction behind.
    if (sys.m_nStatus <= 0 || !db || !db->IsOpen() || !db->BeginTrans()) return 0;
    int result = 0;
    try {
        db->GetDialect().LockTable(db->m_hdbc, "ENTMASTER");
        db->GetDialect().LockTable(db->m_hdbc, "MASTER");
        // The name is kept (false), since only the contents are replaced. A failed deletion leaves
        // result at 0 and skips the import.
        if (DeleteMasterData(db, master, false)) result = sys.CreateFromCSV(path, master);
    } catch (const dbms::Error&) {
        result = 0;
    } catch (CException* e) {
        e->Delete();
        result = 0;
    }
    // Zero from either step, or an exception, ends in the rollback that brings the old rows back.
    if (result)
        db->CommitTrans();
    else
        db->Rollback();
    return result;
}

// A file name of the program folder: no folder, drive or way up in it.
bool IsPlainFileName(const char* file)
{
    // NULL becomes an empty name and is refused. "a.csv" passes, while "..\a.csv" and "C:a.csv" do
    // not.
    CString name = file ? file : "";
    return !name.IsEmpty() && name.FindOneOf("\\/:") < 0 && name != "." && name != "..";
}

// Paints at once what the closed dialog covered, because the work that follows keeps this thread
// from handling paint messages.
void Repaint(CWnd* parent)
{
    CWnd* w = parent ? parent : AfxGetMainWnd();
    if (w && w->GetSafeHwnd()) w->UpdateWindow();
}

// Reads a master file the user chooses (ask, or no name given) or one of
// the program folder.
int ImportMasterFile(CWnd* parent, const char* file, int master, bool ask)
{
    if (ask || !file || !*file) {
        CFileDialog dlg(TRUE, ".csv", file, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, kFilter, parent);
        dlg.m_ofn.lpstrTitle = "事業マスターの読込み";
        // A cancelled dialog returns 0, which callers cannot tell from a failed read.
        if (dlg.DoModal() != IDOK) return 0;
        Repaint(parent);
        CWaitCursor wait;
        return ReadMasterFile(dlg.GetPathName(), master);
    }
    if (!IsPlainFileName(file)) return 0;
    CString home = GetHomeDir();
    if (home.Right(1) != "\\" && home.Right(1) != "/") home += "\\";
    return ReadMasterFile(home + file, master);
}

}  // namespace

int InitializeMst(CWnd* parent, int master)
{
    CString file;
    {
        COwnResources own;
        file.LoadString(kMasterFileName);
    }
    // A file that exists is read without asking. Otherwise the dialog opens with this name
    // proposed.
    if (GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES) {
        CWaitCursor wait;
        return ReadMasterFile(file, master);
    }
    return ImportMasterFile(parent, file, master, true);
}

int ImportMst(CWnd* parent, int master) { return ImportMasterFile(parent, NULL, master, true); }

// Without a file this only tests the name: 1 when it is new, 0 when it is taken, and nothing is
// added. With a file, the name is added first because the rows are stored under the number it
// receives.
int ImportMst(const char* name, const char* file)
{
    api::Reference ref;
    if (!ref.Db()) return 0;
    CStringArray names;
    CDWordArray numbers;
    GetMasterName(names, numbers);
    bool fresh = true;
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i] == (name ? name : "")) fresh = false;
    int result = fresh ? 1 : 0;
    if (file && *file && fresh) {
        // A file that cannot be read leaves no name behind.
        int n = IsPlainFileName(file) ? AddMasterName(name) : -1;
        if (n > 0) {
            result = ImportMasterFile(NULL, file, n, false);
            if (!result) DelMasterName(name);
        } else if (n < 0) {
            result = 0;
        }
    }
    return result;
}

int ExportMst(CWnd* parent, int master)
{
    const char* temp = CPhotobaseApp::s_szServerUtilDsn;
    bool made = false;
    // Remembers whether the data source was created here, so that one already present is not
    // removed at the end.
    if (!IsSqlServerDsn(temp)) made = AddSqlServerDsn(temp) != 0;
    int result = 0;
    try {
        // The masters are read under the administrator login.
        CString login, password;
        if (GetApiAdminLogin(login, password))
            AcquireApiDatabase(login, password);
        else
            AcquireApiDatabase(NULL, NULL);
        {
            // The inner block destroys sys before ReleaseApiDatabase runs, as sys works on that
            // shared connection.
            CDBSystem sys(NULL, api::App()->m_pApiDb, 1, 0, 0);
            char folder[MAX_PATH + 1] = {0};
            GetDBPath(folder, sizeof folder);
            CString proposed;
            // No separator is inserted, so the folder has to end with its own.
            proposed.Format("%s事業マスター.csv", folder);
            CFileDialog dlg(FALSE, ".csv", proposed, OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT,
                            kFilter, parent);
            dlg.m_ofn.lpstrTitle = "事業マスターの出力";
            int answer = (int)dlg.DoModal();
            if (answer == IDOK) {
                Repaint(parent);
                CWaitCursor wait;
                sys.Init();
                sys.GetEMstInfo(master);
                result = sys.CreateCsvFromMst(dlg.GetPathName(), master);
                sys.Exit();
            } else if (answer == IDCANCEL) {
                // Cancelling returns 2, which keeps it apart from the 0 of a failure.
                result = 2;
            }
        }
        ReleaseApiDatabase();
    } catch (CException* e) {
        e->Delete();
    }
    if (made) RemoveSqlServerDsn(temp);
    return result;
}

int DeleteMst(int master)
{
    api::SavedConnection keep;
    CDBSystem sys(NULL, NULL, 1, 0, 0);
    if (sys.m_nStatus <= 0) return 0;
    return DeleteMasterData(sys.m_pDatabase, master, true);
}

// Looks for categories, not for the name: a master that has a name but no ENTMASTER rows gives 0.
int IsExistMst(int master)
{
    api::SavedConnection keep;
    CDBSystem sys(NULL, NULL, 1, 0, 0);
    if (sys.m_nStatus <= 0) return 0;
    return rec::QueryNumber(sys.m_pDatabase, "SELECT COUNT(*) FROM ENTMASTER WHERE EMS_TYPE = ?", {master}, 0) != 0 ? 1
                                                                                                                   : 0;
}

int GetMasterName(CStringArray& names, CDWordArray& numbers)
{
    CDatabase* db = api::App()->m_pApiDb;
    if (!db) return 0;
    CMasterNameTable table(db);
    return table.GetNameList(names, numbers) ? 1 : 0;
}

// Returns -1 without a connection, which ImportMst turns into a failure.
int AddMasterName(const char* name)
{
    CDatabase* db = api::App()->m_pApiDb;
    if (!db) return -1;
    CMasterNameTable table(db);
    return table.AddName(name);
}

int DelMasterName(const char* name)
{
    CDatabase* db = api::App()->m_pApiDb;
    if (!db) return 0;
    CMasterNameTable table(db);
    return table.DeleteName(name);
}

// Returns the largest value in the column, not a number of rows: values 2, 4 and 9 give 9.
long GetMstCount(const char* column, const char* table)
{
    // Only a column the table has is named in the statement.
    CFieldNameDef* def = rec::TableDef(table);
    // Column and table names cannot be bound as parameters, so both are checked before they enter
    // the SQL text. An unknown table or column leaves col empty and returns 0.
    CString col = def ? rec::CheckColumn(*def, column) : CString();
    if (col.IsEmpty()) return 0;
    api::Reference ref;
    if (!ref.Db()) return 0;
    CString sql;
    sql.Format("SELECT MAX([%s]) FROM %s", (LPCTSTR)col, table);
    long result = (long)rec::QueryNumber(api::App()->m_pApiDb, sql, {}, 0);
    return result;
}
