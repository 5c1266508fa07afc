// Document files of a construction, its row lock, and the photo selections
// that delivery and checks ask for.
#include "Construction.h"

#include <afxwin.h>
#include <win/lockfile.h>

#include <string>

#include "ApiDialogs.h"
#include "DBSystem.h"
#include "DlgSelExpPhoto.h"
#include "KeyPath.h"
#include "QueryCab.h"
#include "RecUtil.h"
#include "Recset.h"

int CConstruction::GetDlvFileInfo(CStringArray& names, CDWordArray& counts)
{
    CString folder;
    folder.Format("%%pic%%documents\\Dlv%05ld", m_nID);
    if (ExpandKeyPath(folder) && rec::FolderExists(folder)) {
        SearchDlvTree(folder, names, counts, 1);
        return 1;
    }
    CString archive;
    archive.Format("%%pic%%lgc%05ld.lgc", m_nID);
    if (ExpandKeyPath(archive) && rec::FileExists(archive)) return 2;
    return 0;
}

int CConstruction::SearchDlvTree(const char* folder, CStringArray& names, CDWordArray& counts, int top)
{
    CArray<rec::DirEntry, rec::DirEntry&> entries;
    if (!rec::ListFolder(folder, entries)) return 0;
    CString base = folder;
    if (base.Right(1) != "\\") base += "\\";
    CString tree;
    tree.Format("Dlv%05ld.dlv", m_nID);
    int total = 0;
    for (int i = 0; i < entries.GetSize(); ++i) {
        if (entries[i].folder) {
            int n = SearchDlvTree(base + entries[i].name, names, counts, 0);
            if (top) {
                names.Add(entries[i].name);
                counts.Add((DWORD)n);
            } else {
                total += n;
            }
        } else if (entries[i].name.CompareNoCase(tree) != 0) {
            ++total;
        }
    }
    return total;
}

int CConstruction::IsDlvFileLocked(CString& holder)
{
    CString path;
    path.Format("%%pic%%documents\\Dlv%05ld\\Dlv%05ld.lck", m_nID, m_nID);
    if (!ExpandKeyPath(path) || rec::FolderExists(path)) return 0;
    // Read without following a link or waiting on a FIFO, and only its first
    // line's worth: anything else under the lock's name is a lock of nobody known.
    std::string text;
    win::LockFileState state = win::ReadLockFileAt(path, text);
    if (state == win::LockFileState::Missing) return 0;
    if (state == win::LockFileState::Read) holder = win::LockTextFirstLine(text).c_str();
    return 1;
}

int CConstruction::IsLock()
{
    if (!(CDBSystem::m_con_perm & 8)) return 3;
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    return rec::LockHolderState(m_pDatabase, holder);
}

int CConstruction::SetLock()
{
    return rec::TakeRowLock(m_pDatabase, "CONSTRUCTION", "CON_RECNO", m_nID, !(CDBSystem::m_con_perm & 8));
}

int CConstruction::ClearLock()
{
    CString none;
    if (IsLock() == 1) SetFieldData("DB_CONNECT", none);
    return 1;
}

void CConstruction::GetOwnerID(CString& id) { GetFieldData("DB_CONNECT", id); }

int CConstruction::AskXmlExpFilter(int checkMode)
{
    m_XmlExpFilter.Empty();
    CDlgSelExpPhoto dlg(this, checkMode, NULL);
    return dlg.DoModal();
}

// The whole count: a construction with more than 65535 key photos is told
// its real number, not what is left of it in 16 bits.
int CConstruction::GetCountKeyPhoto()
{
    return (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = ? AND [代表写真] = '1'",
                                 {m_nID}, 0);
}

int CConstruction::GetCondExifDate()
{
    CDlgDateCheck dlg(NULL);
    if (dlg.DoModal() != IDOK) return -1;
    return (dlg.m_bNoExif ? 1 : 0) | (dlg.m_bExifDate ? 2 : 0) | (dlg.m_bFileDate ? 4 : 0);
}

CQueryExifDate* CConstruction::CreateQueryExifDate(int condition)
{
    CWaitCursor wait;
    CQueryExifDate* query = new CQueryExifDate(this, m_pDatabase);
    query->SetQueryCond(condition);
    query->Init();
    return query;
}

void CConstruction::DeleteQueryCab(CDBRecord* query)
{
    if (!query) return;
    query->Exit();
    delete query;
}
