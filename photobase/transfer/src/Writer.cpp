// Backup and export: table sections and files, rows copied from the
// database with the files they name, photo box rows with their level in
// the tree, the document folder of a construction, and the split over
// several folders with the resume at the refused row.
#include "Writer.h"

#include "RegLayout.h"

#include <afxwin.h>
#include <windows.h>

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>
#include <sys/stat.h>
#include <string.h>
#include <strings.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <set>

#include "ApiFuncs.h"
#include "Cabinet.h"
#include "Construction.h"
#include "CsvTableFile.h"
#include "FieldInfo.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "MessageDlg.h"
#include "PathFunc.h"
#include "PhotobaseApp.h"
#include "Recset.h"
#include "dbms/odbc.h"
#include "shell/shell.h"
#include "win/codepage.h"
#include "win/pathmap.h"

#include "TableIndex.h"

namespace xfer {

namespace {

const char kDiskFull[] = "ディスクの容量が足りません。\n（ CD 分割の場合は指定サイズを増やして下さい。）";
const char kOpenFailed[] = "データベースのオープンに失敗しました。";

// The record number column of a table whose rows the writers mark, or NULL.
const char* NumberColumn(const char* table)
{
    static const char* const pairs[][2] = {{"ENTERPRISE", "ENT_RECNO"}, {"CONSTRUCTION", "CON_RECNO"},
                                           {"INSTITUTION", "INS_RECNO"}, {"WATERROUTE", "ROU_RECNO"},
                                           {"CABINET", "CAB_RECNO"},     {"DRAFT", "DRA_RECNO"},
                                           {"PICTURE", "PIC_RECNO"},     {"DRAFTLINK", "DLK_RECNO"},
                                           {"DRAFTCAB", "DCB_RECNO"},    {"ALBUM", "ALB_RECNO"}};
    for (const auto& p : pairs)
        if (strcmp(p[0], table) == 0) return p[1];
    return NULL;
}

// Rows per marking statement: well under every engine's limit of bound values.
const size_t kMarkGroup = 400;

// The column of a table that names a file, or NULL.
const char* PathColumn(const char* table)
{
    if (strcmp(table, "PICTURE") == 0) return "PIC_SAVEPATH";
    if (strcmp(table, "DRAFT") == 0) return "DRA_SAVEPATH";
    if (strcmp(table, "ALBUM") == 0) return "ALB_FILENAME";
    return NULL;
}

const char* TypeWord(short sqlType, bool exporting)
{
    switch (sqlType) {
    case 12: return "CHAR";
    case 4: return "INTEGER";
    case 5: return "short";
    case -4: return exporting ? NULL : "longbinary";
    case 8: return "float";
    case -7: return "bit";
    case -1: return "LONGCHAR";
    default: return NULL;
    }
}

// Tables whose column tables give the widths of the size estimate.
bool HasOwnWidths(const char* table, bool exporting)
{
    static const char* const backup[] = {"ENTERPRISE", "CONSTRUCTION", "INSTITUTION", "WATERROUTE", "DRAFTLINK",
                                         "DRAFTCAB",   "CABINET",      "PICTURE",     "DRAFT",      "MASTER",
                                         "ENTMASTER",  "ALBUM",        NULL};
    static const char* const exported[] = {"ENTERPRISE", "CONSTRUCTION", "CABINET", "PICTURE",
                                           "DRAFT",      "MASTER",       "ENTMASTER", "ALBUM", NULL};
    for (const char* const* p = exporting ? exported : backup; *p; ++p)
        if (strcmp(*p, table) == 0) return true;
    return false;
}

CFieldNameDef* ColumnTable(const char* table)
{
    for (const TABLEDEF* t = g_photoTables; t->name; ++t)
        if (strcmp(t->name, table) == 0) return t->fields;
    return NULL;
}

// Text files of the data set are written in text mode (line ends CR LF).
void AppendText(const CString& path, const CString& text, bool create)
{
    CStdioFile f;
    UINT flags = CFile::modeWrite | CFile::modeCreate | CFile::typeText | CFile::shareDenyWrite;
    if (!create) flags |= CFile::modeNoTruncate;
    CFileException e;
    if (!f.Open(path, flags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, path);
    f.SeekToEnd();
    f.WriteString(text);
    f.Close();
}

// The names of an earlier data set in a folder: its schema.ini, the table
// files its sections name, the files its rows name, its index files and
// its document folders. Nothing else of the folder belongs to it.
void OldDataSet(const CString& folder, std::set<CString>& names)
{
    names.insert("schema.ini");
    CStringArray sections;
    {
        CStdioFile schema;
        if (schema.Open(Join(folder, "schema.ini"), CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
            CString line;
            while (schema.ReadString(line))
                if (line.GetLength() > 2 && line[0] == '[' && line.Right(1) == "]") {
                    CString name = line.Mid(1, line.GetLength() - 2);
                    if (IsPlainName(name)) sections.Add(name);
                }
        }
    }
    for (int i = 0; i < sections.GetSize(); ++i) {
        CString table = Join(folder, sections[i]);
        if (!FileExists(table)) continue;
        names.insert(sections[i]);
        const char* column = PathColumn(sections[i]);
        if (!column) continue;
        CCsvTableFile file;
        file.m_nOpenFlags = CFile::modeRead | CFile::shareDenyNone;
        if (!file.Open(table)) continue;
        for (; !file.IsEOF(); file.MoveNext()) {
            CString stored;
            if (!file.GetField(column, stored) || stored.IsEmpty()) continue;
            CString name = NameOf(stored);
            if (IsPlainName(name) && FileExists(Join(folder, name))) names.insert(name);
        }
    }
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(Join(folder, "*"), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        CString name = fd.cFileName;
        bool folderEntry = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!folderEntry && (name.CompareNoCase("BACKUP.INF") == 0 || name.CompareNoCase("Export.INF") == 0))
            names.insert(name);
        // The tree-only export leaves an empty link table without a section.
        if (!folderEntry && name == "DRAFTLINK" && fd.nFileSizeLow == 0 && fd.nFileSizeHigh == 0) names.insert(name);
        if (folderEntry && name.GetLength() == 8 && name.Left(3).CompareNoCase("dlv") == 0) {
            bool digits = true;
            for (int i = 3; i < 8; ++i) digits = digits && isdigit((unsigned char)name[i]);
            if (digits) names.insert(name);
        }
    } while (FindNextFile(h, &fd));
    FindClose(h);
}

}  // namespace

// ------------------------------------------------------------ the frame

CWriterEngine::CWriterEngine(CDatabase* db, bool exporting)
    : m_pDatabase(db), m_bExport(exporting), m_pConstruction(NULL), m_pCabinet(NULL), m_pRecset(NULL), m_nTodo(0),
      m_nResult(W_FAILED), m_nCounter(1), m_bWritten(0), m_nTotal(0), m_marks(db)
{
}

CWriterEngine::~CWriterEngine()
{
    CloseRecset();
}

void CWriterEngine::CloseRecset()
{
    DropRecset(m_pRecset);
}

int CWriterEngine::Message(const char* text, UINT type)
{
    return m_bExport ? AfxMessageBox(text, type) : ComMessageBox(text, type);
}

int CWriterEngine::Start(void* ctx, const char* folder, XFER_SPACE space, XFER_CONTINUE cont,
                         XFER_PROGRESS progress, XFER_STATUS status, XFER_PAUSE pause, XFER_INDEX index)
{
    m_cb.Set(ctx, space, cont, progress, status, pause);
    m_index = index;
    m_strTarget = folder ? folder : "";
    m_strFolder = m_strTarget;
    m_nResult = W_FAILED;
    m_bWritten = 0;
    m_names.clear();
    if (!AskOverwrite()) return W_FAILED;
    m_keys.Forget();
    if (!BeginSet()) {
        Message(SystemText(GetLastError()), MB_OK);
        return W_FAILED;
    }
    try {
        AppendText(Join(m_strFolder, "schema.ini"), "", true);
    } catch (CFileException* e) {
        e->Delete();
        DiscardSet();
        return W_FAILED;
    }
    int ok = 0;
    try {
        // Every step's marks go into the run's groups of rows, each ended by
        // its time: a commit is a disk flush, which waits behind the copies'
        // writes, so not one per table or box.
        WriteBatch batch(m_pDatabase, 100000);
        m_pBatch = &batch;
        ok = RunSteps();
    } catch (CDBException* e) {
        e->Delete();
        m_nResult = W_OPENFAIL;
    } catch (CFileException* e) {
        e->Delete();
        m_nResult = W_FAILED;
    }
    m_pBatch = NULL;
    // What was written is the folder's data set from now on, also after a
    // stop (its index file then says so).
    const int code = ok ? W_DONE : m_nResult;
    if (!FinishSet(code == W_DONE ? 1 : code == W_FULL ? 0 : -1)) {
        DWORD code = GetLastError();
        DiscardSet();
        Message(SystemText(code ? code : ERROR_WRITE_FAULT), MB_OK);
        return W_FAILED;
    }
    if (ok) return W_DONE;
    if (m_nResult == W_OPENFAIL) Message(kOpenFailed, MB_OK);
    return m_nResult;
}

int CWriterEngine::AskOverwrite()
{
    m_bOldSet = false;
    CString schema = Join(m_strFolder, "schema.ini");
    if (!FileExists(schema)) return 1;
    m_cb.Pause(0);
    const char* question =
        m_bExport ? "指定のフォルダには既にエクスポートデータが存在します。\n現在のデータを削除後、エクスポートを開始してもよろしいですか？"
                  : "指定のフォルダには既にバックアップデータが存在します。\n現在のデータを削除後、バックアップを開始してもよろしいですか？";
    if (Message(question, MB_YESNO) != IDYES) return 0;
    if (m_bExport && m_strFolder.IsEmpty()) return 0;
    // The earlier data set stays until the new one is complete.
    m_bOldSet = true;
    m_cb.Pause(1);
    return 1;
}

namespace {

// Siblings of a data set folder: ".<name>~new.<pid>" holds a data set
// being written, ".<name>~old.<pid>" the data set it replaced on its way to
// the trash.
std::string Sibling(const std::string& parent, const std::string& base, const char* kind, long pid)
{
    return parent + "/." + base + "~" + kind + "." + std::to_string(pid);
}

bool SplitFolder(const std::string& folder, std::string& parent, std::string& base)
{
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    size_t slash = f.rfind('/');
    if (slash == std::string::npos) return false;
    parent = slash == 0 ? std::string("/") : f.substr(0, slash);
    base = f.substr(slash + 1);
    return !base.empty() && base != "." && base != "..";
}

bool SyncPath(const std::string& path, bool wholeFileSystem)
{
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = (wholeFileSystem ? syncfs(fd) : fsync(fd)) == 0;
    close(fd);
    return ok;
}

// Moves a folder to the trash; without a trash it stays beside the data set
// folder under a name of its own, which the message gives.
void TrashOrKeep(const std::string& old, const std::string& parent, const std::string& base, bool exporting)
{
    if (shell::MoveToTrash(win::ToWindowsPath(old).c_str())) return;
    std::string kept;
    for (int n = 1; n < 1000; ++n) {
        kept = parent + "/" + base + (n == 1 ? std::string(".old") : ".old" + std::to_string(n));
        struct stat st;
        if (lstat(kept.c_str(), &st) != 0 && rename(old.c_str(), kept.c_str()) == 0) break;
        kept.clear();
    }
    CString text;
    text.Format(exporting ? "以前のエクスポートデータをごみ箱に移せませんでした。\n次のフォルダに残しています。\n%s"
                          : "以前のバックアップデータをごみ箱に移せませんでした。\n次のフォルダに残しています。\n%s",
                (LPCTSTR)win::ToWindowsPath(kept.empty() ? old : kept).c_str());
    if (exporting)
        AfxMessageBox(text, MB_OK);
    else
        ComMessageBox(text, MB_OK);
}

// The siblings that killed runs left: a data set never finished is
// removed, a replaced one goes on to the trash. Siblings of a run that is
// still alive stay.
void ClearStaleSiblings(const std::string& parent, const std::string& base, bool exporting)
{
    DIR* dir = opendir(parent.c_str());
    if (!dir) return;
    std::vector<std::pair<std::string, bool>> stale;   // path, finished
    std::string prefix = "." + base + "~";
    while (struct dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        bool fresh = rest.compare(0, 4, "new.") == 0, old = rest.compare(0, 4, "old.") == 0;
        if (!fresh && !old) continue;
        std::string digits = rest.substr(4);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        long pid = atol(digits.c_str());
        if (pid != (long)getpid() && (kill((pid_t)pid, 0) == 0 || errno == EPERM)) continue;
        stale.push_back({parent + "/" + name, old});
    }
    closedir(dir);
    for (const auto& s : stale) {
        if (s.second) {
            TrashOrKeep(s.first, parent, base, exporting);
        } else {
            std::error_code ec;
            std::filesystem::remove_all(s.first, ec);
        }
    }
}

}  // namespace

bool CWriterEngine::BeginSet()
{
    if (!win::ResolvePath(m_strTarget, m_strTargetLinux)) m_strTargetLinux = win::ToLinuxPath(m_strTarget);
    while (m_strTargetLinux.size() > 1 && m_strTargetLinux.back() == '/') m_strTargetLinux.pop_back();
    std::string parent, base;
    if (m_strTargetLinux.empty() || !SplitFolder(m_strTargetLinux, parent, base)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    ClearStaleSiblings(parent, base, m_bExport);
    std::string temp = Sibling(parent, base, "new", (long)getpid());
    if (mkdir(temp.c_str(), 0777) != 0) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED
                                                                                          : ERROR_PATH_NOT_FOUND);
        return false;
    }
    m_strFolderLinux = temp;
    m_strFolder = win::ToWindowsPath(temp).c_str();
    return true;
}

void CWriterEngine::DiscardSet()
{
    if (m_strFolderLinux.empty() || m_strFolderLinux == m_strTargetLinux) return;
    std::error_code ec;
    std::filesystem::remove_all(m_strFolderLinux, ec);
    m_strFolder = m_strTarget;
    m_strFolderLinux = m_strTargetLinux;
}

bool CWriterEngine::FinishSet(int state)
{
    const std::string temp = m_strFolderLinux;
    std::string parent, base;
    if (!SplitFolder(m_strTargetLinux, parent, base)) return false;
    if (!WriteTableIndex(m_strFolder)) return false;
    // The caller's index file goes in last, still inside the new set.
    SetLastError(0);
    if (m_index && !m_index(m_cb.ctx, m_strFolder, state)) {
        if (!GetLastError()) SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // Everything of the data set (the copies made by other threads too) is
    // on the disk before the folder takes the caller's name.
    if (!SyncPath(temp, true)) return false;
    std::string old = Sibling(parent, base, "old", (long)getpid());
    struct stat st;
    bool existed = lstat(m_strTargetLinux.c_str(), &st) == 0;
    if (existed && !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    if (!existed) {
        if (rename(temp.c_str(), m_strTargetLinux.c_str()) != 0) return false;
    } else if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, m_strTargetLinux.c_str(), RENAME_EXCHANGE) == 0) {
        // The earlier folder now has the sibling's name.
        if (rename(temp.c_str(), old.c_str()) != 0) old = temp;
    } else {
        // A file system that cannot exchange: the earlier folder steps
        // aside first (a kill in between leaves it there, found and moved
        // on by the next run).
        if (rename(m_strTargetLinux.c_str(), old.c_str()) != 0) return false;
        if (rename(temp.c_str(), m_strTargetLinux.c_str()) != 0) {
            rename(old.c_str(), m_strTargetLinux.c_str());
            return false;
        }
    }
    SyncPath(parent, false);
    m_strFolder = m_strTarget;
    m_strFolderLinux = m_strTargetLinux;
    if (existed) RetireOldSet(old);
    return true;
}

void CWriterEngine::RetireOldSet(const std::string& old)
{
    std::string parent, base;
    SplitFolder(m_strTargetLinux, parent, base);
    // What belongs to the earlier data set: only when it was one (else just
    // its leftover index files).
    std::set<CString> names;
    CString oldWin = win::ToWindowsPath(old).c_str();
    if (m_bOldSet) OldDataSet(oldWin, names);
    names.insert("BACKUP.INF");
    names.insert("Export.INF");
    names.insert(kTableIndex);
    bool kept = false;
    DIR* dir = opendir(old.c_str());
    std::vector<std::string> others;
    if (dir) {
        while (struct dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            CString cp = win::FromUtf8(name).c_str();
            if (names.count(cp)) {
                kept = true;
                continue;
            }
            others.push_back(name);
        }
        closedir(dir);
    }
    for (const std::string& name : others) {
        std::string to = m_strTargetLinux + "/" + name;
        struct stat st;
        // A file of the new data set of that name replaced it.
        if (lstat(to.c_str(), &st) == 0 || rename((old + "/" + name).c_str(), to.c_str()) != 0) kept = true;
    }
    if (!others.empty()) SyncPath(m_strTargetLinux, false);
    if (!kept && rmdir(old.c_str()) == 0) return;
    TrashOrKeep(old, parent, base, m_bExport);
}

int CWriterEngine::WriteSection(const char* table, CFieldNameDef& fields, bool boxLevel)
{
    CString section, header;
    section.Format("[%s]\nColNameHeader=True\nCharacterSet=OEM\nFormat=CSVDelimited\n", table);
    int n = 0;
    for (int i = 0; i < fields.GetSize(); ++i) {
        FIELDINFO& f = fields[i];
        if (strcasecmp(f.Name(), "PIC_IMAGE") == 0) continue;
        CString spec = f.Name();
        spec += " ";
        if (const char* word = TypeWord(f.SQLTyp(), m_bExport)) spec += word;
        if (f.SQLLen() >= 0) spec.AppendFormat(" Width %d", f.SQLLen());
        spec.TrimRight(' ');
        section.AppendFormat("Col%d=%s\n", ++n, (LPCTSTR)spec);
        header.AppendFormat("%s\"%s\"", n > 1 ? "," : "", f.Name());
    }
    if (boxLevel) {
        section.AppendFormat("Col%d=BKRS_LEVEL INTEGER\n", ++n);
        header += ",\"BKRS_LEVEL\"";
    }
    header += "\n";
    try {
        AppendText(Join(m_strFolder, "schema.ini"), section, false);
        AppendText(Join(m_strFolder, table), header, true);
    } catch (CFileException* e) {
        e->Delete();
        m_nResult = W_FAILED;
        return 0;
    }
    return 1;
}

int CWriterEngine::SpaceRefused(CCsvTableFile* file)
{
    if (file) file->Close();
    if (!m_bWritten) {
        Message(kDiskFull, MB_OK);
        m_nResult = W_STOPPED;
    } else {
        m_nResult = W_FULL;
    }
    return 0;
}

int CWriterEngine::RowEstimate(const char* table, CRecset& rs, const char* const* names)
{
    CFieldNameDef* def = HasOwnWidths(table, m_bExport) ? ColumnTable(table) : NULL;
    int sum = 0;
    for (const char* const* p = names; *p; ++p) {
        int width = -1;
        if (!m_bExport && strcmp(table, "REGTABLE") == 0 && strcmp(*p, "REG_DATA") == 0) width = 40;
        if (width < 0 && def) {
            int i = def->FindIndex(*p);
            if (i >= 0 && (*def)[i].Type() != FIELD_KIND_SYSTEM) width = (*def)[i].Size();
        }
        if (width < 0) {
            int i = rs.GetFieldIndex(*p);
            CODBCFieldInfo info;
            if (i >= 0) {
                rs.GetODBCFieldInfo((short)i, info);
                width = (int)info.m_nPrecision;
            }
        }
        sum += 1 + (width > 0 ? width : 0);
    }
    return sum;
}

void CWriterEngine::DescribeRow(const char* table, CRecset& rs, RowFile& row)
{
    if (strcmp(table, "PICTURE") == 0) {
        rs.GetField("CAB_RECNO", row.box);
        rs.GetField("写真ファイル日本語名", row.photoName);
    } else if (strcmp(table, "ALBUM") == 0) {
        rs.GetField("ALB_NAME", row.albumName);
    }
}

BOOL CWriterEngine::CopyChecked(const CString& from, const CString& name)
{
    // As every file copy of the library: the free space of the target
    // drive first, with its own message when it is short.
    if (!HasFreeSpaceFor(Join(m_strFolder, name), from)) {
        ShowNoFreeSpaceMessage(Join(m_strFolder, name));
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return CopyIntoFolder(from, m_strFolderLinux, name);
}

bool CWriterEngine::RoomFor(const CString& name, unsigned long long size,
                            const std::vector<unsigned long long>& underWay)
{
    unsigned long long cluster = 0;
    long long free = 0;
    if (!FreeClustersFor(Join(m_strFolder, name), cluster, free)) return true;
    // A copy under way may have taken part of its room already: counted
    // whole again, the answer errs on the side of the careful path.
    long long need = (long long)((size + cluster - 1) / cluster);
    for (unsigned long long bytes : underWay) need += (long long)((bytes + cluster - 1) / cluster);
    return need < free - 4;
}

int CWriterEngine::CopyRowFile(const char* table, const RowFile& row)
{
    if (CopyChecked(row.source, NameOf(row.source))) return 1;
    return AskForFile(table, row, GetLastError());
}

int CWriterEngine::AskForFile(const char* table, const RowFile& row, DWORD code)
{
    const CString& source = row.source;
    CString text;
    if (code >= 2 && code <= 5)
        text.Format("%s\nｺﾋﾟｰ元ﾌｧｲﾙ名：\t%s\n", (LPCTSTR)SystemText(code), (LPCTSTR)source);
    else
        text.Format("ﾌｧｲﾙのｺﾋﾟｰに失敗しました。(error:%d)\n\nｺﾋﾟｰ元ﾌｧｲﾙ名：\t%s\n", (int)code, (LPCTSTR)source);
    if (strcmp(table, "PICTURE") == 0) {
        CString tree;
        if (CCabinet* cab = m_pConstruction ? m_pConstruction->FindByID(row.box) : NULL) cab->GetTreePath(tree, 1);
        text += "\n写  真  箱  名：\t" + tree + "\n元写真ﾌｧｲﾙ名：\t" + row.photoName;
    } else if (strcmp(table, "ALBUM") == 0) {
        text += "\nアルバム名：\t" + row.albumName;
    }
    m_cb.Pause(0);
    CFileLocationDlg dlg(AfxGetMainWnd());
    dlg.m_strMessage = text;
    dlg.m_strPath = source;
    int answer = (int)dlg.DoModal();
    m_cb.Pause(1);
    if (answer == IDC_FILELOC_BROWSE) return CopyChecked(dlg.m_strPath, NameOf(source)) ? 1 : 0;
    if (answer == IDC_FILELOC_SKIP) return 0;
    return -1;
}

void CWriterEngine::MarkRow(CRecset& rs, bool construction)
{
    CString flag;
    rs.GetField("SYS_FLAG", flag);
    flag = MarkedFlag(flag, construction);
    rs.SetField("SYS_FLAG", flag);
}

bool CWriterEngine::MarkTaken(CRecset& rs, const char* numberColumn, bool construction)
{
    int number = 0;
    if (!numberColumn || rs.GetField(numberColumn, number) != 1) {
        // Without its number the row is marked through the recordset, which
        // writes it when it moves on.
        MarkRow(rs, construction);
        return true;
    }
    CString flag;
    rs.GetField("SYS_FLAG", flag);
    return m_marks.Add(number, MarkedFlag(flag, construction));
}

bool MarkBatch::Begin(const char* table, const char* key)
{
    bool ok = Flush();
    m_table = table ? table : "";
    m_key = key ? key : "";
    return ok;
}

bool MarkBatch::Add(long number, const CString& flag)
{
    m_groups[(LPCTSTR)flag].push_back(number);
    if (++m_nPending < kMarkGroup) return true;
    return Flush();
}

bool MarkBatch::Flush()
{
    if (m_nPending == 0) return true;
    bool ok = true;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        for (const auto& group : m_groups) {
            std::string sql = "UPDATE " + m_table + " SET SYS_FLAG = ? WHERE " + m_key + " IN (";
            dbms::Params params;
            params.push_back(group.first);
            for (size_t i = 0; i < group.second.size(); ++i) {
                sql += i ? ",?" : "?";
                params.push_back(group.second[i]);
            }
            sql += ")";
            st.Exec(sql, params);
        }
    } catch (const dbms::Error&) {
        ok = false;
    }
    m_groups.clear();
    m_nPending = 0;
    return ok;
}

int CWriterEngine::TableWriter(const TableStep& step)
{
    if (!(m_nTodo & step.bit)) return 1;
    if (step.beginStatus) m_cb.Status(step.beginStatus);
    if (!WriteSection(step.table, *step.fields, false)) return 0;
    if (!m_pRecset) {
        CRecset* rs = new CRecset(m_pDatabase);
        if (step.filtered) rs->m_strFilter.Format("%s = %ld", "CON_RECNO", m_pConstruction->ID());
        if (step.sort) rs->m_strSort = step.sort;
        int opened = 0;
        try {
            opened = step.sql.IsEmpty() ? rs->OpenNoImagePic() : rs->Open(step.sql);
        } catch (CDBException* e) {
            e->Delete();
        }
        if (!opened) {
            delete rs;
            m_nResult = W_OPENFAIL;
            return 0;
        }
        if (rs->IsEOF()) {
            DropRecset(rs);
            m_nTodo &= ~step.bit;
            return 1;
        }
        m_pRecset = rs;
        m_nCounter = 1;
        m_cb.Progress(0);
    }
    CRecset& rs = *m_pRecset;
    CCsvTableFile file;
    if (!file.Open(Join(m_strFolder, step.table))) {
        m_nResult = W_OPENFAIL;
        return 0;
    }
    CStringArray nameText;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        char name[256] = "";
        rs.GetFieldName((short)i, name, sizeof name);
        if (strcasecmp(name, "PIC_IMAGE") == 0) continue;
        if (m_bExport && strcasecmp(name, "DCB_RECNO") == 0) continue;
        nameText.Add(name);
    }
    CArray<const char*, const char*> names;
    for (int i = 0; i < nameText.GetSize(); ++i) names.Add(nameText[i]);
    names.Add(NULL);
    const int estimate = RowEstimate(step.table, rs, names.GetData());
    const int total = Total(step.table, rs);
    const char* pathColumn = PathColumn(step.table);
    const char* kind = strcmp(step.table, "PICTURE") == 0 ? "写真情報" : "参考図";
    const char* verb = m_bExport ? "エクスポート" : "バックアップ";
    const bool construction = strcmp(step.table, "CONSTRUCTION") == 0;
    WriteBatch& batch = *m_pBatch;
    // The marks of the rows written so far reach the database on every way
    // out, within the open group of rows.
    const char* numberColumn = NumberColumn(step.table);
    m_marks.Begin(step.table, numberColumn ? numberColumn : "");
    struct FlushMarks {
        MarkBatch& marks;
        ~FlushMarks() { marks.Flush(); }
    } flushMarks{m_marks};

    // Rows whose files are being copied by the queue's threads while the
    // next rows are read, up to kQueued of them; the oldest reaches the
    // table file and is marked when the queue is full or the table ends,
    // once its copy is done, so that the data set and the marks are those
    // of one copy after the other. A row the queue cannot take (a name
    // copied before, a drive nearly full, a path that does not map) waits
    // for the queue to empty and is copied on its own.
    struct QueuedRow {
        RowFile file;
        unsigned long long size;
        bool copying;
        CString line;
        long number;
        CString flag;
    };
    CopyQueue copies;
    std::deque<QueuedRow> queued;
    const size_t kQueued = 32;
    // Room beyond a file and the copies under way that leaves the drive's
    // answers unchanged by those copies: more than the space callback keeps
    // back on any drive.
    const unsigned long long kRoomMargin = 64ull << 20;
    auto counted = [&] {
        if (total > 0) {
            CString text;
            text.Format("%s%s中(%d/%d)", kind, verb, m_nCounter, total);
            m_cb.Progress(m_nCounter * 100 / total);
            m_cb.Status(text);
            ++m_nCounter;
        }
        m_bWritten = 1;
    };
    // Writes the oldest queued rows, each once its copy is done, until no
    // more than `keep` remain: 1, or 0 with the result set.
    auto settle = [&](size_t keep) -> int {
        while (queued.size() > keep) {
            QueuedRow& q = queued.front();
            if (q.copying) {
                DWORD code = copies.TakeOldest();
                int copied = 1;
                if (code == ERROR_FILE_EXISTS) {
                    // A file of that name was in the folder before the run:
                    // replaced, as a copy of its own replaces it.
                    copied = CopyIntoFolder(q.file.source, m_strFolderLinux, NameOf(q.file.source))
                                 ? 1
                                 : AskForFile(step.table, q.file, GetLastError());
                } else if (code != 0) {
                    copied = AskForFile(step.table, q.file, code);
                }
                if (copied < 0) {
                    m_nResult = W_FAILED;
                    return 0;
                }
                if (copied == 0) {
                    queued.pop_front();
                    continue;
                }
            }
            counted();
            file.WriteLine(q.line);
            if (!m_marks.Add(q.number, q.flag)) {
                m_nResult = W_OPENFAIL;
                return 0;
            }
            batch.Tick();
            queued.pop_front();
        }
        return 1;
    };

    while (!rs.IsEOF()) {
        if (!TakeRow(step.table, rs)) {
            if (rs.MoveNext() < 0) break;
            continue;
        }
        if (!m_cb.Continue()) {
            if (settle(0)) m_nResult = W_STOPPED;
            file.Close();
            return 0;
        }
        RowTaken(step.table, rs);
        RowFile row;
        bool hasFile = false, mapped = false;
        std::string linux;
        unsigned long long size = 0;
        if (pathColumn) {
            rs.GetField(pathColumn, row.source);
            if (!row.source.IsEmpty() && m_keys.Expand(row.source)) {
                hasFile = true;
                struct stat st;
                mapped = win::ToLinuxPath(row.source, linux);
                if (mapped && stat(linux.c_str(), &st) == 0) size = (unsigned long long)st.st_size;
            }
        }
        CString name = hasFile ? NameOf(row.source) : CString();
        // The space callback and the free-space check see the drive as it
        // is with every earlier file copied: when the drive may be nearly
        // full, the copies under way land first.
        bool roomy = false;
        if (hasFile && mapped) {
            std::vector<unsigned long long> underWay;
            for (const QueuedRow& q : queued)
                if (q.copying) underWay.push_back(q.size);
            roomy = RoomFor(name, size + kRoomMargin, underWay);
            if (!roomy && !queued.empty() && !settle(0)) {
                file.Close();
                return 0;
            }
        }
        if (!m_cb.Space(estimate, (long long)size)) {
            if (!settle(0)) {
                file.Close();
                return 0;
            }
            return SpaceRefused(&file);
        }
        DescribeRow(step.table, rs, row);
        bool fresh = hasFile && m_names.insert((LPCTSTR)name).second;
        int number = 0;
        bool queue = pathColumn && numberColumn && rs.GetField(numberColumn, number) == 1;
        if (queue && hasFile) queue = mapped && fresh && (roomy || RoomFor(name, size, {}));
        if (queue) {
            QueuedRow q;
            q.file = row;
            q.size = size;
            q.copying = hasFile;
            file.AddNew();
            file.CopyFromRecset(&rs, names.GetData());
            q.line = file.TakeRow();
            q.number = number;
            CString flag;
            rs.GetField("SYS_FLAG", flag);
            q.flag = MarkedFlag(flag, construction);
            if (hasFile) copies.Add(linux, m_strFolderLinux + "/" + win::ToUtf8((LPCTSTR)name));
            queued.push_back(q);
            if (!settle(kQueued - 1)) {
                file.Close();
                return 0;
            }
            if (rs.MoveNext() < 0 && !rs.IsEOF()) {
                if (settle(0)) m_nResult = W_OPENFAIL;
                file.Close();
                return 0;
            }
            continue;
        }
        // A row of its own, after every queued row.
        if (!settle(0)) {
            file.Close();
            return 0;
        }
        if (hasFile) {
            int copied = CopyRowFile(step.table, row);
            if (copied < 0) {
                file.Close();
                m_nResult = W_FAILED;
                return 0;
            }
            if (copied == 0) {
                if (rs.MoveNext() < 0) break;
                continue;
            }
        }
        counted();
        file.AddNew();
        file.CopyFromRecset(&rs, names.GetData());
        // A mark that cannot be written is a database failure, not a reason
        // to write the row again.
        if (!MarkTaken(rs, numberColumn, construction) || (rs.MoveNext() < 0 && !rs.IsEOF())) {
            file.Close();
            m_nResult = W_OPENFAIL;
            return 0;
        }
        batch.Tick();
    }
    if (!settle(0)) {
        file.Close();
        return 0;
    }
    file.Close();
    if (!m_marks.Flush()) {
        m_nResult = W_OPENFAIL;
        return 0;
    }
    CloseRecset();
    m_nTodo &= ~step.bit;
    return 1;
}

int CWriterEngine::BoxWriter()
{
    if (m_aryBoxNo.GetSize() == 0) return 1;
    CCabinet* box = m_pConstruction->FindByID(m_aryBoxNo[0]);
    if (!box) {
        m_nResult = W_FAILED;
        return 0;
    }
    // Each box's mark is written as its row closes, in the run's group.
    WriteBatch& batch = *m_pBatch;
    // Only the box's own row is written: its photo list is not loaded.
    box->Init(0);
    if (!box->GetRecset()) {
        box->Exit();
        m_nResult = W_OPENFAIL;
        return 0;
    }
    CCsvTableFile file;
    if (!file.Open(Join(m_strFolder, "CABINET"))) {
        box->Exit();
        m_nResult = W_OPENFAIL;
        return 0;
    }
    CArray<const char*, const char*> names;
    int estimate = 0;
    for (int i = 0; i < tblCabinet.GetSize(); ++i) {
        names.Add(tblCabinet[i].Name());
        estimate += tblCabinet[i].Size();
    }
    names.Add(NULL);
    m_cb.Progress(0);
    const int count = (int)m_aryBoxNo.GetSize();
    const char* verb = m_bExport ? "エクスポート" : "バックアップ";
    for (int i = 1;; ++i) {
        if (!m_cb.Continue()) {
            box->Exit();
            file.Close();
            m_nResult = W_STOPPED;
            return 0;
        }
        if (!m_cb.Space(estimate, 0)) {
            box->Exit();
            return SpaceRefused(&file);
        }
        CString text;
        text.Format("写真箱%s中(%d/%d)", verb, i, count);
        m_cb.Progress(i * 100 / count);
        m_cb.Status(text);
        m_bWritten = 1;
        file.AddNew();
        file.CopyFromRecset(box->GetRecset(), names.GetData());
        MarkRow(*box->GetRecset(), false);
        int level = m_aryBoxLevel[0];
        file.SetField("BKRS_LEVEL", level);
        box->Exit();
        batch.Tick();
        m_aryBoxNo.RemoveAt(0);
        m_aryBoxLevel.RemoveAt(0);
        if (m_aryBoxNo.GetSize() == 0) break;
        box = m_pConstruction->FindByID(m_aryBoxNo[0]);
        if (!box) {
            file.Close();
            m_nResult = W_FAILED;
            return 0;
        }
        box->Init(0);
        if (!box->GetRecset()) {
            box->Exit();
            file.Close();
            m_nResult = W_OPENFAIL;
            return 0;
        }
    }
    file.Close();
    return 1;
}

void CWriterEngine::BuildBoxList(CCabinet* from, CCabinet* chosen)
{
    // The boxes from 'from' down to the chosen one (its ancestors when from
    // is the root), then the chosen box and everything below it.
    CArray<CCabinet*, CCabinet*> path;
    std::function<bool(CCabinet*)> find = [&](CCabinet* box) {
        path.Add(box);
        if (box == chosen) return true;
        for (int i = 0; i < box->CountCab(); ++i)
            if (box->ItemCab(i) && find(box->ItemCab(i))) return true;
        path.RemoveAt(path.GetSize() - 1);
        return false;
    };
    if (!from || !chosen || !find(from)) return;
    for (int i = 0; i + 1 < path.GetSize(); ++i) {
        m_aryBoxNo.Add((int)path[i]->ID());
        m_aryBoxLevel.Add(i);
    }
    std::function<void(CCabinet*, int)> walk = [&](CCabinet* box, int depth) {
        m_aryBoxNo.Add((int)box->ID());
        m_aryBoxLevel.Add(depth);
        m_subtree.insert(box->ID());
        for (int i = 0; i < box->CountCab(); ++i)
            if (box->ItemCab(i)) walk(box->ItemCab(i), depth + 1);
    };
    walk(chosen, (int)path.GetSize() - 1);
}

// ------------------------------------------------------------ backup

CBackUpEngine::CBackUpEngine(CDatabase* db) : CWriterEngine(db, false), m_nEntNo(0) {}

void CBackUpEngine::Init(CConstruction* con, CCabinet* box, int marks)
{
    m_pConstruction = con;
    m_pCabinet = box;
    m_nTodo = marks;
    m_nResult = W_FAILED;
    m_nCounter = 1;
    m_aryBoxNo.RemoveAll();
    m_aryBoxLevel.RemoveAll();
    m_subtree.clear();
    m_aryDocs.RemoveAll();
    if (!con) return;
    int ent = 0;
    con->GetField("ENT_RECNO", ent);
    m_nEntNo = ent;
    BuildBoxList(con->ItemCab(0), box);

    // The document files to copy are listed now: each is taken off the list
    // once it is copied, so that a later folder holds only the rest. The
    // document folder itself is not touched.
    CString docs;
    docs.Format("%%pic%%documents\\dlv%05ld", con->ID());
    m_strDocFolder.Empty();
    if (!ExpandKeyPath(docs, NULL) || !FolderExists(docs)) return;
    m_strDocFolder = docs;
    std::function<void(const CString&)> list = [&](const CString& rel) {
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFile(Join(rel.IsEmpty() ? docs : Join(docs, rel), "*"), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        CStringArray folders;
        do {
            if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
            DocEntry e;
            e.rel = rel.IsEmpty() ? CString(fd.cFileName) : Join(rel, fd.cFileName);
            e.folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            e.size = ((long long)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
            m_aryDocs.Add(e);
            if (e.folder) list(e.rel);
        } while (FindNextFile(h, &fd));
        FindClose(h);
    };
    list(CString());
}

int CBackUpEngine::RunSteps()
{
    const TableStep steps[] = {
        {"ENTERPRISE", &tblEnterprise, "SELECT * FROM ENTERPRISE", false, NULL, "事業バックアップ中", 0x0008},
        {"CONSTRUCTION", &tblConstruction, "SELECT * FROM CONSTRUCTION", true, NULL, "工事バックアップ中", 0x0010},
        {"INSTITUTION", &tblInstitution, "SELECT * FROM INSTITUTION", true, NULL, "施設情報バックアップ中", 0x0800},
        {"WATERROUTE", &tblWaterRoute, "SELECT * FROM WATERROUTE", true, NULL, "水系情報バックアップ中", 0x1000},
    };
    for (const TableStep& s : steps)
        if (!TableWriter(s)) return 0;
    if (m_nTodo & 0x0020) {
        if (!WriteSection("CABINET", tblCabinet, true) || !BoxWriter()) return 0;
        m_nTodo &= ~0x0020;
    }
    const TableStep rest[] = {
        {"DRAFT", &tblDraft, "SELECT * FROM DRAFT", true, NULL, NULL, 0x0100},
        {"PICTURE", &tblPicture, "", true, "CAB_RECNO, PIC_SORT", NULL, 0x0040},
        {"DRAFTLINK", &tblDraftLink, "SELECT * FROM DRAFTLINK", true, NULL, NULL, 0x0080},
        {"DRAFTCAB", &tblDraftCab, "SELECT * FROM DRAFTCAB", true, NULL, NULL, 0x0400},
        {"ALBUM", &tblAlbum, "SELECT * FROM ALBUM", true, NULL, "アルバムバックアップ中", 0x0001},
    };
    for (const TableStep& s : rest)
        if (!TableWriter(s)) return 0;
    return DocumentStep();
}

bool CBackUpEngine::TakeRow(const char* table, CRecset& rs)
{
    if (strcmp(table, "ENTERPRISE") == 0) {
        int ent = 0;
        rs.GetField("ENT_RECNO", ent);
        return ent == m_nEntNo;
    }
    if (strcmp(table, "INSTITUTION") == 0) {
        int kbn = m_pConstruction->GetEnterKbn();
        return kbn == 7 || kbn == 10;
    }
    if (strcmp(table, "WATERROUTE") == 0) {
        int kbn = m_pConstruction->GetEnterKbn();
        return kbn == 8 || kbn == 9;
    }
    if (strcmp(table, "PICTURE") == 0) {
        int box = 0;
        rs.GetField("CAB_RECNO", box);
        return IsInSubtree(box);
    }
    return true;
}

int CBackUpEngine::PhotoCount()
{
    CString list;
    std::function<void(CCabinet*)> walk = [&](CCabinet* box) {
        list.AppendFormat("%s%ld", list.IsEmpty() ? "" : ",", box->ID());
        for (int i = 0; i < box->CountCab(); ++i)
            if (box->ItemCab(i)) walk(box->ItemCab(i));
    };
    if (CCabinet* root = m_pConstruction->ItemCab(0)) walk(root);
    if (list.IsEmpty()) return 0;
    return (int)QueryLong(m_pDatabase, "SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO IN (" + list + ")", 0);
}

int CBackUpEngine::Total(const char* table, CRecset& rs)
{
    if (strcmp(table, "DRAFT") == 0 || strcmp(table, "DRAFTLINK") == 0) return (int)rs.GetRecordCount();
    if (strcmp(table, "PICTURE") == 0) return PhotoCount();
    return 0;
}

CString CBackUpEngine::MarkedFlag(const CString& old, bool construction)
{
    CString flag = old.IsEmpty() ? CString("000000000000000") : old;
    flag.SetAt(0, '1');
    if (construction && flag.GetLength() > 2) flag.SetAt(2, '1');
    return flag;
}

int CBackUpEngine::DocumentStep()
{
    m_cb.Status("完成図書ファイルバックアップ中");
    if (m_strDocFolder.IsEmpty() || m_aryDocs.GetSize() == 0) return 1;
    CString target;
    target.Format("%s\\dlv%05ld", (LPCTSTR)m_strFolder, m_pConstruction->ID());
    spPath().LmkDir(target);
    while (m_aryDocs.GetSize() > 0) {
        DocEntry e = m_aryDocs[0];
        CString to = Join(target, e.rel);
        if (e.folder) {
            if (!CreateDirectory(to, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
                ComMessageBox("フォルダが作成できません。", MB_OK);
                m_nResult = W_FAILED;
                return 0;
            }
            m_aryDocs.RemoveAt(0);
            continue;
        }
        if (!m_cb.Continue()) {
            m_nResult = W_STOPPED;
            return 0;
        }
        if (!m_cb.Space(0, e.size)) return SpaceRefused(NULL);
        // The file's folder was made in an earlier folder of the run when
        // the split fell inside it.
        int slash = e.rel.ReverseFind('\\');
        if (slash > 0) spPath().LmkDir(Join(target, e.rel.Left(slash)));
        CString from = Join(m_strDocFolder, e.rel);
        if (!CopyFile(from, to, FALSE)) {
            ShowLastErrorMsgF("完成図書ファイルをコピーできませんでした。\n%s", from, NULL);
            m_nResult = W_FAILED;
            return 0;
        }
        m_bWritten = 1;
        m_aryDocs.RemoveAt(0);
    }
    return 1;
}

// ------------------------------------------------------------ export

CExportEngine::CExportEngine(CDatabase* db) : CWriterEngine(db, true), m_bTreeOnly(0) {}

void CExportEngine::Init(CConstruction* con, CCabinet* box, int treeOnly)
{
    m_pConstruction = con;
    m_pCabinet = box;
    m_bTreeOnly = treeOnly;
    m_nResult = W_FAILED;
    m_nCounter = 1;
    m_nTodo = 0x0040 | 0x0080 | 0x0100;
    m_aryBoxNo.RemoveAll();
    m_aryBoxLevel.RemoveAll();
    m_subtree.clear();
    m_photoIds.clear();
    m_drawingIds.clear();
    BuildBoxList(box, box);
}

int CExportEngine::RunSteps()
{
    if (!WriteSection("CABINET", tblCabinet, true) || !BoxWriter()) return 0;
    if (m_bTreeOnly) {
        // The photo box import refuses a folder without a link table.
        CFile f;
        if (!f.Open(Join(m_strFolder, "DRAFTLINK"), CFile::modeCreate | CFile::modeWrite)) {
            m_nResult = W_FAILED;
            return 0;
        }
        f.Close();
        return 1;
    }
    const TableStep steps[] = {
        {"PICTURE", &tblPicture, "", true, "CAB_RECNO, PIC_SORT", NULL, 0x0040},
        {"DRAFTLINK", &tblDraftLink, "SELECT * FROM DRAFTLINK", true, NULL, NULL, 0x0080},
        {"DRAFT", &tblDraft, "SELECT * FROM DRAFT", true, NULL, NULL, 0x0100},
    };
    for (const TableStep& s : steps)
        if (!TableWriter(s)) return 0;
    return 1;
}

bool CExportEngine::TakeRow(const char* table, CRecset& rs)
{
    if (strcmp(table, "PICTURE") == 0) {
        int box = 0;
        rs.GetField("CAB_RECNO", box);
        return IsInSubtree(box);
    }
    if (strcmp(table, "DRAFTLINK") == 0) {
        CString photo, drawing;
        rs.GetField("写真GUID", photo);
        if (!m_photoIds.count((LPCTSTR)photo)) return false;
        rs.GetField("参考図GUID", drawing);
        if (!drawing.IsEmpty()) m_drawingIds.insert((LPCTSTR)drawing);
        return true;
    }
    if (strcmp(table, "DRAFT") == 0) {
        CString drawing;
        rs.GetField("参考図GUID", drawing);
        return m_drawingIds.count((LPCTSTR)drawing) > 0;
    }
    return true;
}

void CExportEngine::RowTaken(const char* table, CRecset& rs)
{
    if (strcmp(table, "PICTURE") != 0) return;
    CString guid;
    rs.GetField("写真GUID", guid);
    if (!guid.IsEmpty()) m_photoIds.insert((LPCTSTR)guid);
}

int CExportEngine::Total(const char* table, CRecset& rs)
{
    if (strcmp(table, "PICTURE") == 0) {
        CString list;
        for (long box : m_subtree) list.AppendFormat("%s%ld", list.IsEmpty() ? "" : ",", box);
        if (list.IsEmpty()) return 0;
        return (int)QueryLong(m_pDatabase, "SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO IN (" + list + ")", 0);
    }
    return (int)rs.GetRecordCount();
}

CString CExportEngine::MarkedFlag(const CString& old, bool)
{
    CString flag = old.IsEmpty() ? CString("000000000000000") : old;
    if (flag.GetLength() > 1) flag.SetAt(1, '1');
    return flag;
}

}  // namespace xfer

// ------------------------------------------------------------ entries

namespace {

xfer::CBackUpEngine* s_pBackUp = NULL;
xfer::CExportEngine* s_pExport = NULL;

// Writer Start results: 1 finished, 0 the folder is full, -1 otherwise.
int WriterResult(int code)
{
    return code == xfer::W_DONE ? 1 : code == xfer::W_FULL ? 0 : -1;
}

}  // namespace

void InitBackUp(CCabinet* box, int albums, int, int tables, int structure)
{
    if (xfer::IsRunning()) return;
    delete s_pBackUp;
    s_pBackUp = NULL;
    if (!box || !box->ItemCon()) return;
    int marks = (albums ? 0x0001 : 0) | (tables ? 0x1DF8 : 0) | (structure ? 0x0038 : 0);
    s_pBackUp = new xfer::CBackUpEngine(box->GetDatabase());
    s_pBackUp->Init(box->ItemCon(), box, marks);
}

int StartBackUp(void* ctx, const char* folder, XFER_SPACE space, XFER_CONTINUE cont, XFER_PROGRESS progress,
                XFER_STATUS status, XFER_PAUSE pause, XFER_INDEX index)
{
    CRegReadScope settings;   // read once for the whole run
    xfer::RunGuard guard;
    if (!guard.Acquired() || !s_pBackUp) return -1;
    return WriterResult(s_pBackUp->Start(ctx, folder, space, cont, progress, status, pause, index));
}

void ExitBackUp()
{
    if (xfer::IsRunning() || !s_pBackUp) return;
    s_pBackUp->CloseRecset();
    delete s_pBackUp;
    s_pBackUp = NULL;
}

void InitExport(CCabinet* box, int treeOnly)
{
    if (xfer::IsRunning()) return;
    delete s_pExport;
    s_pExport = NULL;
    if (!box || !box->ItemCon()) return;
    s_pExport = new xfer::CExportEngine(box->GetDatabase());
    s_pExport->Init(box->ItemCon(), box, treeOnly);
}

int StartExport(void* ctx, const char* folder, XFER_SPACE space, XFER_CONTINUE cont, XFER_PROGRESS progress,
                XFER_STATUS status, XFER_PAUSE pause, XFER_INDEX index)
{
    CRegReadScope settings;   // read once for the whole run
    xfer::RunGuard guard;
    if (!guard.Acquired() || !s_pExport) return -1;
    return WriterResult(s_pExport->Start(ctx, folder, space, cont, progress, status, pause, index));
}

void ExitExport()
{
    if (xfer::IsRunning() || !s_pExport) return;
    s_pExport->CloseRecset();
    delete s_pExport;
    s_pExport = NULL;
}
