// The construction list's summary of one construction and the lookups that
// name who is using it: the photo sessions and the document tools' lock file.
#include "DlgOpenCon.h"

#include "DBSystem.h"
#include "Construction.h"
#include "SiteFields.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "KeyPath.h"
#include "SiteFieldsRes.h"
#include "StdFile.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

#include <string.h>
#include <win/lockfile.h>

#include <map>
#include <string>

namespace {

// The applicable-standard lines of definition files, read once per file
// without touching the library's field tables.
CStringArray* g_lines = NULL;

void CollectLines(CStringArray& path, const CString&, CStringArray& values)
{
    if (g_lines && path.GetSize() > 1 && path[1] == "適用基準") g_lines->Append(values);
}

const CStringArray& StandardLines(const CString& file)
{
    static std::map<std::string, CStringArray*> cache;
    auto found = cache.find((LPCTSTR)file);
    if (found != cache.end()) return *found->second;
    auto* lines = new CStringArray;
    cache[(LPCTSTR)file] = lines;
    CString path = CSiteFieldsNameDef::GetDefFolder() + file;
    try {
        CItemSaxReader reader(path);
        reader.SetItemProc(CollectLines);
        reader.Reset();
        g_lines = lines;
        reader.Parse();
        g_lines = NULL;
    } catch (...) {
        g_lines = NULL;
    }
    return *lines;
}

// A path under the data folder, which is expanded here unless the caller
// has it already.
CString DataPath(const char* data, const CString& rest)
{
    if (data && *data) return data + rest;
    CString path = "%pic%" + rest;
    ExpandKeyPath(path);
    return path;
}

// The document tools' lock file of a construction.
CString LockFilePath(int nCon, const char* data = NULL)
{
    CString rest;
    rest.Format("documents\\Dlv%05d\\Dlv%05d.lck", nCon, nCon);
    return DataPath(data, rest);
}

// Whether the construction has document files at all: its document folder
// or an archive of an earlier version.
bool HasDocuments(long nCon, const char* data)
{
    CString expanded = data && *data ? CString(data) : DataPath(NULL, "");
    CString folder, archive;
    folder.Format("%sdocuments\\Dlv%05ld", (LPCTSTR)expanded, nCon);
    archive.Format("%slgc%05ld.lgc", (LPCTSTR)expanded, nCon);
    return GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES || GetFileAttributes(archive) != INVALID_FILE_ATTRIBUTES;
}

// Whether a program of the suite holds the file open: an exclusive open
// fails while any other open exists.
bool IsHeld(const CString& path)
{
    CFile probe;
    if (!probe.Open(path, CFile::modeRead | CFile::shareExclusive)) return true;
    probe.Close();
    return false;
}

// The lock's first line. The lock is read without following a link, without
// waiting on a FIFO and only as far as a lock's text goes; opened is false
// when what lies under the name is no regular file or cannot be read.
bool ReadFirstLine(const CString& path, CString& line, bool& opened)
{
    line.Empty();
    std::string text;
    opened = win::ReadLockFileAt(path, text) == win::LockFileState::Read;
    if (!opened) return false;
    line = win::LockTextFirstLine(text).c_str();
    return !text.empty();
}

// A line "[computer]user": the computer's name, and the line becomes the user.
bool SplitHolder(CString& line, CString& computer)
{
    int close = line.Find(']');
    int open = line.Find('[');
    if (open < 0 || close < 0 || open > close) return false;
    computer = line.Mid(open + 1, close - open - 1);
    line = line.Mid(close + 1);
    return true;
}

// Whether the lock file is in force, with the user it names. A lock whose
// computer has no session is stale and deleted, unless a program still
// holds the file.
int LockInForce(const CString& path, CString& user)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return 0;
    bool opened = false;
    ReadFirstLine(path, user, opened);
    if (!opened) return 1;
    CString computer;
    if (SplitHolder(user, computer)) {
        CDatabase* db = CDBSystem::GetDatabase();
        if (db && CountHostSessions(db, computer) == 0 && !IsHeld(path)) {
            CFile::Remove(path);
            return 0;
        }
    }
    return 1;
}

}  // namespace

// ------------------------------------------------------------ summary

void CDlgOpenCon::ShowInfoText(const CString& text)
{
    m_strInfo = text;
    if (m_infoPane.GetSafeHwnd()) m_infoPane.SetWindowText(text);
    // A construction that cannot be described cannot be chosen.
    if (text.IsEmpty()) m_nSelCon = 0;
}

void CDlgOpenCon::SetConInfo(long nEnt, long nCon, int)
{
    if (m_bFilling) return;
    if (nEnt == 0 || nCon == 0) {
        m_strInfo.Empty();
        if (m_infoPane.GetSafeHwnd()) m_infoPane.SetWindowText("");
        return;
    }
    CString* text = NULL;
    if (m_infoCache.Lookup(nCon, text) && text) {
        ShowInfoText(*text);
        return;
    }
    text = new CString;
    m_infoCache.SetAt(nCon, text);
    m_nInfoEnt = nEnt;
    m_nInfoCon = nCon;
    GetConInfo(m_pDBSystem, nEnt, nCon, *text, m_strDataFolder, &m_infoStmt);
    ShowInfoText(*text);
}

void CDlgOpenCon::DropInfo(long nCon)
{
    CString* text = NULL;
    if (m_infoCache.Lookup(nCon, text)) {
        delete text;
        m_infoCache.RemoveKey(nCon);
    }
}

void CDlgOpenCon::GetConInfo(CDBSystem* pDBSystem, long nEnt, long nCon, CString& text, const char* pszDataFolder,
                             std::unique_ptr<dbms::Stmt>* pReuse)
{
    CWaitCursor wait;
    CEnterprise* ent = pDBSystem ? pDBSystem->FindByID((int)nEnt) : NULL;
    CDatabase* db = ent ? ent->GetDatabase() : NULL;
    if (!db || !db->IsOpen()) return;
    // The construction's row, its trash boxes and its counts in one read;
    // photos in the trash box are not counted.
    std::string hint = db->GetDialect().DirtyReadHint();
    std::string sql =
        "SELECT C.[工事名称], C.CON_TEKIYO,"
        " (SELECT COUNT(*) FROM CABINET WHERE CABINET.CON_RECNO = C.CON_RECNO AND CAB_PARENT = -1),"
        " (SELECT COUNT(*) FROM PICTURE" + hint + " WHERE PICTURE.CON_RECNO = C.CON_RECNO AND PICTURE.CAB_RECNO NOT IN"
        " (SELECT CAB_RECNO FROM CABINET WHERE CABINET.CON_RECNO = C.CON_RECNO AND CAB_PARENT = -1)),"
        " (SELECT COUNT(*) FROM ALBUM WHERE ALBUM.CON_RECNO = C.CON_RECNO),"
        " (SELECT COUNT(*) FROM DRAFT WHERE DRAFT.CON_RECNO = C.CON_RECNO)"
        " FROM CONSTRUCTION C WHERE C.CON_RECNO = ? AND C.ENT_RECNO = ?";
    CString name, standard;
    long trash = 0, photos = 0, albums = 0, drawings = 0;
    std::unique_ptr<dbms::Stmt> own;
    std::unique_ptr<dbms::Stmt>& slot = pReuse ? *pReuse : own;
    if (!slot || slot->Connection() != db->m_hdbc) slot = std::make_unique<dbms::Stmt>(db->m_hdbc);
    dbms::Stmt& st = *slot;
    try {
        st.Query((LPCTSTR)db->TranslateSQL(sql.c_str()), {nCon, nEnt});
        bool found = st.Fetch();
        if (found) {
            name = st.Text(1).c_str();
            standard = st.Text(2).c_str();
            trash = (long)st.Int(3, 0);
            photos = (long)st.Int(4, 0);
            albums = (long)st.Int(5, 0);
            drawings = (long)st.Int(6, 0);
        }
        // The result is let go at once: a kept statement holds no read
        // open on the database between summaries.
        st.CloseCursor();
        if (!found) return;
    } catch (const dbms::Error&) {
        slot.reset();
        return;
    }
    if (trash == 0) {
        text = "\n【注意！】\nこの工事はデータの一部破損しています。\n"
               "「工事の削除」を実行するか、データベースユーティリティの「写真情報の修復」を実行してください。";
        return;
    }
    text.Format("◆事業『%s』　工事『%s』の情報\r\n写真枚数：【%ld】　 参考図数：【%ld】  アルバム数：【%ld】",
                (LPCTSTR)ent->Name(), (LPCTSTR)name, photos, drawings, albums);
    // The document folder is all the file count needs: a construction
    // object without a database reads nothing else.
    CStringArray kinds;
    CDWordArray counts;
    int files = 0;
    if (HasDocuments(nCon, pszDataFolder)) {
        CConstruction docs(nCon, ent, NULL, NULL);
        files = docs.GetDlvFileInfo(kinds, counts);
    }
    if (kinds.GetSize() > 0) {
        text += "\r\n完成図書ファイル数（ ";
        for (INT_PTR i = 0; i < kinds.GetSize(); ++i) {
            CString one;
            one.Format("%s【%d】", (LPCTSTR)kinds[i], i < counts.GetSize() ? (int)counts[i] : 0);
            text += one;
        }
        text += " ）";
    } else {
        text += files == 2 ? "\r\n旧バージョン完成図書ファイルあり。" : "\r\n完成図書ファイルなし。";
    }
    // A row of the older layout gets its standard worked out by the records.
    int index = -1;
    if (!standard.IsEmpty()) {
        index = sfdlg::FindStandard(standard);
    } else {
        CConstruction con(nCon, ent, NULL, db);
        index = con.GetKijyunNo();
    }
    GetTekiyoInfo(index, text);
}

void CDlgOpenCon::GetTekiyoInfo(int nIndex, CString& text)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    CString file = nIndex >= 0 && nIndex < list.GetSize() ? list[nIndex].strFile : CString();
    if (file.IsEmpty()) {
        text.Empty();
        return;
    }
    const CStringArray& lines = StandardLines(file);
    text += "\r\n\r\n◆適用基準\r\n";
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) text += lines[i] + "\r\n";
}

int CDlgOpenCon::GetPicCount(CConstruction* pCon)
{
    if (!pCon || !pCon->TrashBox()) return -1;
    CDatabase* db = pCon->GetDatabase();
    if (!db || !db->IsOpen()) return 0;
    std::string hint = db->GetDialect().DirtyReadHint();
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query("SELECT COUNT(PICTURE.PIC_RECNO) AS PIC_COUNT FROM PICTURE" + hint +
                     " INNER JOIN CONSTRUCTION ON PICTURE.CON_RECNO = CONSTRUCTION.CON_RECNO"
                     " WHERE CONSTRUCTION.CON_RECNO = ? AND PICTURE.CAB_RECNO <> ?",
                 {pCon->ID(), pCon->TrashBoxID()});
        return st.Fetch() ? (int)st.Int(1, 0) : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

int CDlgOpenCon::GetAlbCount(CConstruction* pCon)
{
    CDatabase* db = pCon ? pCon->GetDatabase() : NULL;
    if (!db || !db->IsOpen()) return 0;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query("SELECT COUNT(*) AS ALB_COUNT FROM ALBUM WHERE CON_RECNO = ?", {pCon->ID()});
        return st.Fetch() ? (int)st.Int(1, 0) : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

// ------------------------------------------------------------ who uses a construction

int CDlgOpenCon::IsValidDlvLockFile(int nCon, char* pszUser, int nSize)
{
    CString user;
    int result = LockInForce(LockFilePath(nCon), user);
    // The holder is named also when a stale lock was just removed.
    if (!user.IsEmpty() && pszUser && nSize > 0) {
        int n = sfdlg::CutLength(user, nSize - 1);
        memcpy(pszUser, (LPCTSTR)user, (size_t)n);
        pszUser[n] = 0;
    }
    return result;
}

int CDlgOpenCon::GetDlvAccessUser(long nCon, CString& text)
{
    return LockInForce(LockFilePath((int)nCon, m_strDataFolder), text);
}

void CDlgOpenCon::ReadSessions()
{
    m_conUsers.RemoveAll();
    CString data = "%pic%";
    m_strDataFolder = ExpandKeyPath(data) ? data : CString();
    CStringArray ids, names;
    CDBSystem::GetAllUser(ids, names);
    CString current, shown;
    CDBSystem::GetCurUser(current);
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        if (ids[i] == current) continue;
        if (m_pDBSystem && m_pDBSystem->IsSameUser(ids[i], current)) {
            m_strSameUser = ids[i];
            continue;
        }
        int con = 0, owner = 0;
        if (CDBSystem::GetUserTbl("CON_RECNO", con, ids[i]) != SQL_SUCCESS || con == 0) continue;
        if (CDBSystem::GetUserTbl("OWNER_FLAG", owner, ids[i]) != SQL_SUCCESS || owner != 1) continue;
        if (!m_conUsers.Lookup(con, shown)) m_conUsers[con] = i < names.GetSize() ? names[i] : CString();
    }
}

int CDlgOpenCon::GetConAccessUser(long nCon, CString& text) { return m_conUsers.Lookup(nCon, text) ? 1 : 0; }

int CDlgOpenCon::CanEditEntCon(long nEnt, long nCon)
{
    if (nEnt == 0) {
        int row = SelectedRow();
        nEnt = row >= 0 ? RowEnt(m_listCon.GetItemData(row)) : 0;
    }
    CString entName, conName;
    if (CEnterprise* ent = m_pDBSystem ? m_pDBSystem->FindByID((int)nEnt) : NULL) {
        entName = ent->Name();
        ent->Init(0);
        for (int i = 0; i < ent->Count(); ++i)
            if (ent->ItemID(i) == nCon) conName = ent->ItemName(i);
        ent->Exit();
    }
    CStringArray ids, names;
    CDBSystem::GetAllUser(ids, names);
    if (ids.GetSize() == 0) return 1;
    CString current;
    CDBSystem::GetCurUser(current);
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        if (ids[i] == current) continue;
        int con = 0;
        if (CDBSystem::GetUserTbl("CON_RECNO", con, ids[i]) != SQL_SUCCESS || con == 0) continue;
        CString otherEnt, otherCon;
        if (m_pDBSystem) m_pDBSystem->GetEntConNameFromConID(con, otherEnt, otherCon);
        if (entName.IsEmpty()) continue;
        if (conName.IsEmpty() && otherEnt == entName) return 0;
        if (!conName.IsEmpty() && !otherEnt.IsEmpty() && !otherCon.IsEmpty() && otherEnt == entName &&
            otherCon == conName)
            return 0;
    }
    return 1;
}

unsigned CDlgOpenCon::ConInfoThreadProc(void* pDlg)
{
    auto* dlg = static_cast<CDlgOpenCon*>(pDlg);
    if (!dlg || !dlg->GetSafeHwnd() || !dlg->GetDlgItem(IDC_SF_INFO)) return 0;
    CString text;
    GetConInfo(dlg->m_pDBSystem, dlg->m_nInfoEnt, dlg->m_nInfoCon, text, dlg->m_strDataFolder);
    if (!::IsWindow(dlg->GetSafeHwnd())) return 0;
    if (dlg->m_nInfoCon == dlg->m_nSelCon) dlg->SetDlgItemText(IDC_SF_INFO, text);
    CString* entry = NULL;
    if (dlg->m_infoCache.Lookup(dlg->m_nInfoCon, entry) && entry) *entry = text;
    return 0;
}
