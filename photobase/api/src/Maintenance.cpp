// Database maintenance and the removal of the programs' settings.
#include "ApiMaint.h"

#include <afxdb.h>
#include <afxwin.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>

#include "../../records/src/RecUtil.h"
#include "ApiConnect.h"
#include "ApiInternal.h"
#include "Construction.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "Recset.h"
#include "RegLayout.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

// Only names new trash boxes. Existing ones are found by CAB_PARENT = -1, so renaming such a box
// does no harm.
const char kTrashName[] = "ごみ箱";

long Number(CDatabase* db, const char* sql, const dbms::Params& params, long fallback = 0)
{
    return (long)rec::QueryNumber(db, sql, params, fallback);
}

// A new box row: its number, or -1.
long AppendBox(CDatabase* db, long construction, long parent, const CString& name)
{
    // The parent 0 makes a root box and -1 a trash box. A database exception is turned into -1, so
    // callers may count a box only when the result is above 0.
    CRecset rs(db);
    rs.SetLockingMode(1);
    try {
        long no = rs.AppendAutoNum("CABINET", "CAB_RECNO");
        if (no < 0) return -1;
        int p = (int)parent, sort = 0, con = (int)construction;
        CString n = name;
        rs.SetField("CAB_PARENT", p);
        rs.SetField("CAB_SORT", sort);
        rs.SetField("CON_RECNO", con);
        rs.SetField("CAB_NAME", n);
        rs.RClose();
        return no;
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
}

long RootBox(CDatabase* db, long construction)
{
    // If a construction has several boxes with parent 0, the lowest number is its root;
    // RepairBoxes moves the others below it. The result 0 means that there is no root.
    return Number(db, "SELECT MIN(CAB_RECNO) FROM CABINET WHERE CON_RECNO = ? AND CAB_PARENT = 0", {construction}, 0);
}

int NextSort(CDatabase* db, long parent)
{
    // Sort numbers start at 0: a parent without boxes falls back to -1, and -1 + 1 = 0. If the
    // highest is 4, the next is 5.
    return (int)Number(db, "SELECT MAX(CAB_SORT) FROM CABINET WHERE CAB_PARENT = ?", {parent}, -1) + 1;
}

// Every construction gets its root box and its trash box; a construction
// numbered 0 is renumbered after the last one.
void RepairConstructions(CDatabase* db, int& count)
{
    CRecset rs(db);
    // The ascending order is what makes last the highest number after the loop. Constructions 0, 1
    // and 5 leave last = 5, so construction 0 becomes 6.
    rs.m_strSort = "CON_RECNO";
    bool zero = false;
    long last = 0;
    try {
        if (!rs.Open("SELECT * FROM CONSTRUCTION")) return;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int con = 0;
            CString name;
            rs.GetField("CON_RECNO", con);
            rs.GetField("工事名称", name);
            last = con;
            if (con == 0) zero = true;
            if (Number(db, "SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = ? AND CAB_PARENT = 0", {con}) == 0 &&
                AppendBox(db, con, 0, name) > 0)
                ++count;
            if (Number(db, "SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = ? AND CAB_PARENT = -1", {con}) == 0 &&
                AppendBox(db, con, -1, kTrashName) > 0)
                ++count;
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return;
    }
    // Renumbering waits until the recordset is closed. It covers the boxes just added for
    // construction 0 as well, because CABINET is among the tables.
    if (!zero) return;
    static const char* const kTables[] = {"ALBUM", "CABINET", "CONSTRUCTION", "DRAFT", "DRAFTLINK", "PICTURE"};
    for (const char* table : kTables) {
        CString sql;
        // A table name cannot be bound as a parameter, so it is formatted in from the fixed list
        // above; the number itself is bound. The first failed update ends the repair without
        // counting it.
        sql.Format("UPDATE %s SET CON_RECNO = ? WHERE CON_RECNO = 0", table);
        if (!rec::Ran(rec::TryExec(db, sql, {last + 1}))) return;
    }
    ++count;
}

// Second roots, boxes whose parent is gone or belongs to another
// construction, and unsorted boxes under another user's box.
void RepairBoxes(CDatabase* db, int& count)
{
    CRecset rs(db);
    rs.m_strSort = "CAB_RECNO";
    try {
        if (!rs.Open("SELECT * FROM CABINET")) return;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int p = 0, r = 0, c = 0;
            rs.GetField("CAB_PARENT", p);
            rs.GetField("CAB_RECNO", r);
            rs.GetField("CON_RECNO", c);
            // -2 stands for "leave as it is", because 0 and -1 are real parent values.
            long newParent = -2;
            int newSort = 0;
            // If boxes 3 and 7 of one construction both have parent 0, RootBox gives 3 and box 7
            // is moved below it. Construction -1 holds the unsorted boxes and is left out, so
            // several of them may stand at the top level.
            if (p == 0 && c != -1) {
                long root = RootBox(db, c);
                if (root > 0 && root != r) {
                    newParent = root;
                    newSort = NextSort(db, root);
                }
            } else if (p != 0 && p != -1) {
                // The fallback LONG_MIN tells a missing parent row from a parent in construction
                // -1, which is a valid owner.
                long owner = Number(db, "SELECT CON_RECNO FROM CABINET WHERE CAB_RECNO = ?", {p}, LONG_MIN);
                long root = RootBox(db, c);
                // Without the test root != r the root box could become its own parent. With no
                // root in the construction the box stays where it is.
                if ((owner == LONG_MIN || owner != c) && root > 0 && root != r) {
                    newParent = root;
                    newSort = NextSort(db, root);
                }
            }
            // Without the user column (local databases) every unsorted box
            // is of the one user.
            if (newParent == -2 && c == -1 && p > 0 && rs.GetFieldIndex("更新ユーザ") >= 0) {
                CString mine, theirs;
                rs.GetField("更新ユーザ", mine);
                // Only a parent that is itself an unsorted box gives a row here. If its user
                // differs, the box moves to the top level with sort number 0.
                if (rec::QueryText(db, "SELECT CABINET.[更新ユーザ] FROM CABINET WHERE CON_RECNO = -1 AND CAB_RECNO = ?", {p},
                                   theirs) &&
                    mine != theirs)
                    newParent = 0;
            }
            if (newParent == -2) continue;
            int parent = (int)newParent;
            rs.SetField("CAB_PARENT", parent);
            rs.SetField("CAB_SORT", newSort);
            rs.Dispose();
            ++count;
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
}

// The data source whose data folders the stored paths use: the one that a
// temporary data source stands in for, else the current one.
CString FolderSource()
{
    CString dsn;
    RegGetCurDsn(dsn);
    if (dsn == CPhotobaseApp::s_szServerUtilDsn && !api::App()->m_strSavedDsn.IsEmpty()) dsn = api::App()->m_strSavedDsn;
    return dsn;
}

// Expands a path's data-folder key with the folders of that data source.
void ExpandWith(const CString& dsn, CString& path)
{
    CString key = GetPathKeyName(path);
    if (key.IsEmpty()) return;
    HKEY h = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, CString(api::kDbKey) + "\\" + dsn + "\\Dirs", 0, KEY_READ, &h) != ERROR_SUCCESS)
        return;
    char folder[MAX_PATH + 1] = {0};
    // One byte less than the zeroed buffer, so the text ends in a null even if the registry value
    // was stored without one.
    DWORD size = sizeof folder - 1, type = 0;
    if (RegQueryValueEx(h, key, NULL, &type, (LPBYTE)folder, &size) == ERROR_SUCCESS && type == REG_SZ && *folder) {
        CString f = folder;
        // The key is replaced together with its percent signs by a folder that ends in a
        // backslash: "%KEY%a.jpg" with "C:\photo" becomes "C:\photo\a.jpg". If the data source has
        // no such value the path keeps its key.
        if (f.Right(1) != "\\") f += "\\";
        path.Replace("%" + key + "%", f);
    }
    RegCloseKey(h);
}

// A stored path as a file of this computer, for comparing.
std::string FileOf(const CString& stored)
{
    CString path = stored;
    ExpandWith(FolderSource(), path);
    std::string linux;
    if (!win::ToLinuxPath(path, linux)) return std::string();
    // Normalizing works on the text alone, turning "/a/./b//c" into "/a/b/c". Sweep normalizes the
    // paths it finds in the same way, and the two must stay alike or named files would not be
    // recognized. A path that cannot be mapped gives an empty string.
    return fs::path(linux).lexically_normal().string();
}

void Referenced(CDatabase* db, const char* table, const char* column, std::set<std::string>& files)
{
    try {
        CString sql;
        sql.Format("SELECT %s FROM %s", column, table);
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)sql);
        while (st.Fetch()) {
            CString stored = st.Text(1).c_str();
            if (stored.IsEmpty()) continue;
            std::string f = FileOf(stored);
            // The set grows over several calls, one for each table, and holds a file once however
            // many rows name it. All the calls have to come before Sweep.
            if (!f.empty()) files.insert(f);
        }
    } catch (const dbms::Error&) {
    }
}

// Deletes the files of the photo folders under the folder that no row
// names; files elsewhere and links stay as they are.
void Sweep(const fs::path& folder, const std::set<std::string>& keep)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        // is_regular_file follows a link to its target, so links need the second test.
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        // Only the folder part is searched for the marker, in all lower or all upper case, and it
        // may stand anywhere in it: "/d/picfld1/a.jpg" qualifies, "/d/x/picfld.jpg" does not.
        std::string parent = e.path().parent_path().string();
        if (parent.find("picfld") == std::string::npos && parent.find("PICFLD") == std::string::npos) continue;
        if (keep.count(e.path().lexically_normal().string())) continue;
        // A file that cannot be removed is passed over: its error is dropped and the walk goes on.
        fs::remove(e.path(), ec);
        ec.clear();
    }
}

// Pictures whose box is gone go to their construction's trash box, rows
// without a file go, and the photo folder loses the files nothing names.
// The files of drawings and albums count as named too: they lie in the same
// photo folders, and a sweep that knew only the pictures' files would
// delete them.
int RepairPictures(CDatabase* db, int& count)
{
    db->SetQueryTimeout(3000);
    CRecset rs(db);
    rs.m_strSort = "PIC_RECNO";
    CString root;
    bool any = false;
    try {
        if (!rs.Open("SELECT * FROM PICTURE")) return 0;
        while (!rs.IsEOF()) {
            any = true;
            int box = 0, con = 0;
            rs.GetField("CAB_RECNO", box);
            rs.GetField("CON_RECNO", con);
            // Box 0 is accepted without a lookup. If the construction has no trash box either, the
            // picture gets box 0, and a later run will not count it again.
            if (box != 0 && Number(db, "SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = ?", {box}) == 0) {
                int trash = (int)Number(db, "SELECT MIN(CAB_RECNO) FROM CABINET WHERE CON_RECNO = ? AND CAB_PARENT = -1",
                                        {con}, 0);
                rs.SetField("CAB_RECNO", trash);
                ++count;
            }
            CString path;
            rs.GetField("PIC_SAVEPATH", path);
            if (path.IsEmpty()) {
                rs.Dispose();
                // Erasing moves on; a row that cannot go is passed over.
                if (!rs.Erase()) rs.MoveNext();
                continue;
            }
            // The first path with a data-folder key supplies the root for the sweep: "%KEY%a.jpg"
            // gives "%KEY%". Everything up to the last percent sign is taken.
            if (root.IsEmpty() && path.Find('%') >= 0) root = path.Left(path.ReverseFind('%') + 1);
            rs.MoveNext();
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    // If no picture path contains a key there is no root, and no file is deleted.
    if (!root.IsEmpty()) {
        std::set<std::string> keep;
        Referenced(db, "PICTURE", "PIC_SAVEPATH", keep);
        Referenced(db, "DRAFT", "DRA_SAVEPATH", keep);
        Referenced(db, "ALBUM", "ALB_FILENAME", keep);
        std::string folder = FileOf(root);
        if (folder.empty()) {
            CString share = CDBSystem::GetDataFolderFromDB(db);
            // The name from the database is used only when the root cannot be mapped. It gets its
            // leading and closing backslashes here, so "srv\photo" becomes "\\srv\photo\".
            if (!share.IsEmpty()) folder = FileOf("\\\\" + share + "\\");
        }
        if (!folder.empty()) Sweep(folder, keep);
    }
    if (any) db->SetQueryTimeout(30);
    return 1;
}

// Deletes the subkeys of a key except the one named keep.
int DeleteSubkeys(HKEY root, const char* path, const char* keep, bool& found)
{
    HKEY h = NULL;
    LONG rc = RegOpenKeyEx(root, path, 0, KEY_ALL_ACCESS, &h);
    found = rc == ERROR_SUCCESS;
    // A key that does not exist counts as success, as there is nothing to delete; any other
    // failure to open it gives 0.
    if (!found) return rc == ERROR_FILE_NOT_FOUND ? 1 : 0;
    CStringArray names;
    char name[256];
    // The names are collected before anything is deleted. Deleting during the enumeration would
    // shift the indexes and skip subkeys.
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        if (RegEnumKeyEx(h, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        // Registry key names ignore case, so the comparison has to as well.
        if (_stricmp(name, keep) != 0) names.Add(name);
    }
    LONG last = ERROR_SUCCESS;
    for (int i = 0; i < names.GetSize(); ++i) last = RegDeleteTree(h, names[i]);
    RegCloseKey(h);
    return last == ERROR_SUCCESS ? 1 : 0;
}

}  // namespace

int CreateDB(const char* dsn)
{
    CWaitCursor wait;
    CDBSchema schema;
    return schema.CreateDatabase(dsn);
}

int RepairPic(int& constructions, int& boxes, int& pictures)
{
    constructions = boxes = pictures = 0;
    const char* temp = CPhotobaseApp::s_szServerUtilDsn;
    bool made = false;
    // made is set only if this call added the temporary data source, so one that existed before is
    // not removed at the end.
    if (!IsSqlServerDsn(temp)) made = AddSqlServerDsn(temp) != 0;
    int result = 0;
    try {
        AcquireApiDatabase(NULL, NULL);
        CDatabase* db = api::App()->m_pApiDb;
        // The order matters: RepairBoxes needs the root boxes and RepairPictures the trash boxes
        // that RepairConstructions adds.
        RepairConstructions(db, constructions);
        RepairBoxes(db, boxes);
        result = RepairPictures(db, pictures);
        ReleaseApiDatabase();
    } catch (CException* e) {
        // After an exception the result stays 0, but the counts keep what was reached, since the
        // steps add to the caller's variables directly. The temporary data source is still removed
        // below.
        e->Delete();
    }
    if (made) RemoveSqlServerDsn(temp);
    return result;
}

int PermitEditCon()
{
    api::Reference ref;
    if (!ref.Db()) return 0;
    CDatabase* db = api::App()->m_pApiDb;
    long count = Number(db, "SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_ACCESS = 1", {});
    if (count != 0) {
        if (AfxMessageBox("工事編集が許可されていない工事があります。これらの工事をすべて編集可能しますか？\n"
                          "（他のユーザに編集させたくない工事がある場合は「いいえ」を選択してください）",
                          MB_YESNO | MB_DEFBUTTON2) == IDYES)
            rec::TryExec(db, "UPDATE CONSTRUCTION SET CON_ACCESS = 0");
        else
            AfxMessageBox("工事の編集不可を解除する場合は「工事情報」ダイアログの「ＤＢを共有化した場合でも、"
                          "この工事に対し共有を許可しない」を無効にしてください。",
                          MB_OK);
    }
    // Tells whether locked constructions were found, not what the user answered: "Yes" and "No"
    // both give 1, and 0 means none found or no database.
    return count != 0 ? 1 : 0;
}

int ClearThumnailFromDatabase()
{
    // Asked before the database is opened, with "No" as the default button. A refusal gives -1,
    // which callers can tell from the 0 of a failure.
    if (AfxMessageBox("データベース中のサムネイルイメージをすべて消去します。（入力された写真情報等は消去されません）\n"
                      "データベースの大きさによっては時間がかかる場合があります。\n処理を実行してもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return -1;
    api::Reference ref;
    if (!ref.Db()) return 0;
    int result;
    {
        CWaitCursor wait;
        result = rec::Ran(rec::TryExec(api::App()->m_pApiDb, "UPDATE PICTURE SET PIC_IMAGE = NULL")) ? 1 : 0;
    }
    return result;
}

void DeleteDB()
{
    {
        // The inner block ends the database work: sys and then keep are destroyed before any files
        // are deleted below.
        api::SavedConnection keep;
        CDBSystem sys(NULL, NULL, 1, 0, 0);
        if (sys.m_nStatus == 0) return;
        CWaitCursor wait;
        sys.Init();
        sys.SetNoFillingCab();
        for (int i = 0; i < sys.GetItemCount(); ++i) {
            CEnterprise* ent = sys.Item(i);
            if (!ent) continue;
            ent->Init(0);
            // Runs backwards so that deleting an item does not shift those still to come: with
            // three items the order is 2, 1, 0.
            for (int j = ent->Count() - 1; j >= 0; --j) ent->DeleteItem(j);
            ent->Exit();
        }
        if (CConstruction* none = CDBSystem::GetNoFillingCab()) {
            none->Init(1, 1);
            none->DeleteItem(0);
            none->Exit();
        }
        sys.Exit();
        sys.DeleteNoFillingCab();
    }
    char data[MAX_PATH + 1] = {0};
    if (!GetDBPath(data, sizeof data)) return;
    // Joined without a separator, so the path from GetDBPath has to end in a backslash.
    CString documents = CString(data) + "documents";
    DeleteDirTree(documents);
    RemoveDirectory(documents);
    std::string folder;
    if (!win::ToLinuxPath(data, folder)) return;
    std::error_code ec;
    // Looks only at the entries directly in the data folder. Files, links and folders that still
    // hold something stay.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_directory(ec) && !e.is_symlink(ec) && fs::is_empty(e.path(), ec)) fs::remove(e.path(), ec);
}

int RemoveAlbumReg()
{
    // The subkey "Env" survives. A missing key gives 1, so the call can be repeated.
    CString key = CString(api::kProductKey) + "\\アルバム作成ツール";
    bool found = false;
    return DeleteSubkeys(HKEY_CURRENT_USER, key, "Env", found);
}

int RemoveDBReg()
{
    bool found = false;
    // Both keys lose their subkeys except "HISTORY". The results of these two calls do not affect
    // the return value, which depends on the "BACK" key alone.
    DeleteSubkeys(HKEY_CURRENT_USER, CString(api::kProductKey) + "\\Norvix", "HISTORY", found);
    DeleteSubkeys(HKEY_CURRENT_USER, CString(api::kProductKey) + "\\MAIN", "HISTORY", found);
    HKEY product = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, api::kProductKey, 0, KEY_ALL_ACCESS, &product) == ERROR_SUCCESS) {
        // "BACK" is deleted with everything in it and created again below, so that afterwards it
        // holds nothing but BACKTYPE.
        RegDeleteTree(product, "BACK");
        RegCloseKey(product);
    }
    HKEY back = NULL;
    DWORD disp = 0;
    LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, CString(api::kProductKey) + "\\BACK", 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                             &back, &disp);
    if (rc != ERROR_SUCCESS) return rc == ERROR_FILE_NOT_FOUND ? 1 : 0;
    // The size 2 counts the letter and its closing null, as REG_SZ data should include it.
    RegSetValueEx(back, "BACKTYPE", 0, REG_SZ, (const BYTE*)"N", 2);
    RegCloseKey(back);
    return 1;
}
