/*
 * Copies, finds and clears away photo files, keeps new files in step with their database rows, and
 * carries helpers for text, registry settings, logins and data sources. A copy first checks free
 * space. While a CPhotoWrite is active on the thread, it then goes to a temporary name and takes
 * its real name through Place. The outermost CPhotoWrite owns the file lists and the transaction;
 * Commit keeps the files, and destruction without it removes them. ClearPhotoLeftovers later uses
 * the temporary names to settle what a killed process left behind. The login helpers work through
 * the connection's dialect and turn its exceptions into return values.
 */
#include "FileFuncs.h"

#include <afxwin.h>
#ifdef PHOTOBASE_WITH_COMMON
#include "MessageDlg.h"
#include <win/diskfull.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <signal.h>
#include <fcntl.h>
#include <win/pathmap.h>
#endif

#include <windows.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "DBSystem.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

// Lead bytes of Shift_JIS. The gap between the two ranges holds the single-byte half-width
// katakana, which must not swallow the byte after them.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Where the next MbsTok call resumes, NULL when the text is used up. There is one position for the
// whole process, so two scans cannot be interleaved.
char* s_tokPos = NULL;

}  // namespace

CString& ReplaceDrive(CString& out, const char* root, const char* path)
{
    // Both inputs are copied before out is written, so out may be the same string that path points
    // into. With root "E:\" and path "C:\a\b.jpg" the result is "E:" followed by "\a\b.jpg". A
    // path without a drive letter, such as a network path, comes back unchanged.
    CString p = path ? path : "";
    CString r = root ? root : "";
    if (p.GetLength() >= 2 && p[1] == ':' && !r.IsEmpty())
        out = r.Left(1) + p.Mid(1);
    else
        out = p;
    return out;
}

// Returns 1 with path moved to the drive that was found, or 0 with path untouched when the user
// cancels. An empty volume name means there is no medium to ask for, and path is accepted as it
// is.
int FindFileOnMedia(CString& volume, unsigned serial, int driveType, CString& path, int check)
{
    if (volume.IsEmpty()) return 1;
    CString kind = driveType == 2 ? "リムーバブルメディア" : driveType == 5 ? "ＣＤ－ＲＯＭ" : "";
    CString request = kind + " 『" + volume + "』 を挿入してください。\n準備ができましたらＯＫボタンを押下してください。";
    // Each round tries the drives again from Z down to A, then asks for the medium. Only a find or
    // a cancel ends the loop.
    for (;;) {
        for (char letter = 'Z'; letter >= 'A'; --letter) {
            char root[4] = {letter, ':', '\\', 0};
            if ((int)GetDriveType(root) != driveType) continue;
            CString candidate;
            ReplaceDrive(candidate, root, path);
            // Without check the first drive of the right type is taken, whatever medium it holds
            // and whether or not the file exists.
            if (!check) {
                path = candidate;
                return 1;
            }
            // The file must exist and the volume serial must match. The same path on another disk
            // is not enough, so the search goes on to the next drive.
            if (GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES) continue;
            DWORD sn = 0;
            if (!GetVolumeInformation(root, NULL, 0, &sn, NULL, NULL, NULL, 0) || sn != serial) continue;
            path = candidate;
            return 1;
        }
        if (AfxReportErrorText(request, 1 /* MB_OKCANCEL */) != 1 /* IDOK */) return 0;
    }
}

int DeleteFilePath(const char* path)
{
    return DeleteFile(path);
}

// Returns FALSE when the volume cannot be queried or reports a cluster size of zero, so after TRUE
// the caller can divide by clusterBytes.
int FreeClustersFor(const char* target, unsigned long long& clusterBytes, long long& freeClusters)
{
    CString t = target ? target : "";
    CString root;
    if (t.GetLength() >= 2 && t[1] == ':')
        root = t.Left(2) + "\\";
    else if (t.Left(2) == "\\\\") {
        // A network path is cut after server and share: in "\\srv\share\dir\a.jpg" s is 5 and e is
        // 11, which gives "\\srv\share" plus a closing delimiter.
        int s = t.Find('\\', 2);
        int e = s >= 0 ? t.Find('\\', s + 1) : -1;
        root = (e >= 0 ? t.Left(e) : t) + "\\";
    } else {
        // A file that is yet to be written is looked up by its folder.
        root = t;
        int slash = std::max(t.ReverseFind('\\'), t.ReverseFind('/'));
        if (slash > 0 && GetFileAttributes(t) == INVALID_FILE_ATTRIBUTES) root = t.Left(slash);
    }
    DWORD spc = 0, bps = 0, free = 0, total = 0;
    if (!GetDiskFreeSpace(root, &spc, &bps, &free, &total)) return FALSE;
    clusterBytes = (unsigned long long)spc * bps;
    freeClusters = (long long)free;
    return clusterBytes != 0;
}

// Answers TRUE whenever the size or the free space cannot be found out. The copy then goes ahead
// and reports its own error.
int HasFreeSpaceFor(const char* target, const char* source)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesEx(source, GetFileExInfoStandard, &data)) return TRUE;
    unsigned long long size = ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    unsigned long long cluster = 0;
    long long freeClusters = 0;
    if (!FreeClustersFor(target, cluster, freeClusters)) return TRUE;
    // Rounds up to whole clusters. 10000 bytes in clusters of 4096 need (10000 + 4095) / 4096 = 3.
    unsigned long long need = (size + cluster - 1) / cluster;
    // More than four clusters must remain after the copy, so a need of 3 passes with 8 free
    // clusters and fails with 7. The comparison is signed because freeClusters - 4 can be
    // negative.
    return (long long)need < freeClusters - 4 ? TRUE : FALSE;
}

void ShowNoFreeSpaceMessage(const char* target)
{
    if (!target || !*target) {
        AfxReportErrorText("ディスクの空き容量が不足しているためファイルをコピーできません。"
                           "不要なファイル等を削除して空き容量を増やしてください。",
                           0x10);
        return;
    }
    CString text;
    text.Format("ディスクの空き容量が不足しているためファイルをコピーできません。"
                "不要なファイル等を削除して空き容量を増やしてください。\n\n%s\n%s",
                win::DiskFullText(target).c_str(), target);
    AfxReportErrorText(text, 0x10);
    // Set after the message, since showing it can change the last error. The branch without a
    // target returns earlier and leaves the last error alone.
    SetLastError(ERROR_DISK_FULL);
}

// Returns 1 on success. On failure it returns 0 with the reason in the last error, which is why
// the code is set again after each message or clean-up.
int CopyFileChkSpace(const char* source, const char* target, int failIfExists)
{
    if (!HasFreeSpaceFor(target, source)) {
        ShowNoFreeSpaceMessage(target);
        SetLastError(ERROR_DISK_FULL);
        return 0;
    }
    // Within a photo write the copy takes a temporary name, given its own
    // when the photo's rows are in.
    CString to = target;
    if (CPhotoWrite* write = CPhotoWrite::Current()) {
        // CopyFile will see only the temporary name, so an existing target has to be refused here
        // for failIfExists to hold.
        if (failIfExists && GetFileAttributes(target) != INVALID_FILE_ATTRIBUTES) {
            SetLastError(ERROR_FILE_EXISTS);
            return 0;
        }
        to = write->TempFor(target);
    }
    if (CopyFile(source, to, failIfExists)) {
        // Equal names mean no photo write is active and the copy is already in place.
        if (to == target) return 1;
        if (CPhotoWrite::Current()->Place(to, target)) return 1;
        // Place leaves its reason in errno. It is translated here so that the common failure path
        // below can read it as a last error.
        SetLastError(win::IsDiskFullErrno(errno) ? ERROR_DISK_FULL : ERROR_CANNOT_MAKE);
    }
    // Saved first, because DeleteFile and the message box can overwrite the last error.
    const DWORD err = GetLastError();
    if (to != target) DeleteFile(to);
    // The disk filled during the copy: no part of the file stays, and the
    // disk is named.
    if (err == ERROR_DISK_FULL) {
        DeleteFile(to);
        ShowNoFreeSpaceMessage(target);
    }
    SetLastError(err);
    return 0;
}

// ---- Photos written whole ---------------------------------------------------

namespace {

// The outermost photo write of this thread, or null. Being per thread, it keeps copies made by
// other threads out of this write.
thread_local CPhotoWrite* t_photoWrite = nullptr;

std::string HostPart()
{
    // The zeroed buffer and the shortened length keep the name terminated even when gethostname
    // cuts it off.
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    std::string h;
    // "pc-01" becomes "pc_01", so the host part never contains the "-" that separates it from the
    // process number. The cast is needed because isalnum is undefined for negative values.
    for (const char* p = host; *p; ++p) h += isalnum((unsigned char)*p) ? *p : '_';
    return h;
}

// ".~nx-<host>-<pid>": whose temporary file it is.
std::string TempSuffix(long pid) { return ".~nx-" + HostPart() + "-" + std::to_string(pid); }

}  // namespace

CPhotoWrite::CPhotoWrite(CDatabase* db) : m_db(db), m_own(FALSE), m_done(FALSE), m_outer(t_photoWrite)
{
    // An inner write joins the outer one: its files are named at the
    // outer commit.
    if (!m_outer) {
        // m_own is set only when this object began the transaction. Otherwise Commit and the
        // destructor leave the database alone and handle just the files.
        m_own = m_db && m_db->IsOpen() ? m_db->BeginTrans() : FALSE;
        t_photoWrite = this;
    }
}

CPhotoWrite::~CPhotoWrite()
{
    // An inner write that ends, committed or not, changes nothing. The outer one decides for all
    // the files.
    if (m_outer) return;
    t_photoWrite = nullptr;
    // Past this point the write was not committed. The rows are rolled back before the files go,
    // so no row is committed for a deleted photo.
    if (m_done) return;
    if (m_own) m_db->Rollback();
    for (INT_PTR i = 0; i < m_placed.GetSize(); ++i) DeleteFile(m_placed[i]);
    for (INT_PTR i = 0; i < m_temps.GetSize(); ++i) DeleteFile(m_temps[i]);
}

CPhotoWrite* CPhotoWrite::Current() { return t_photoWrite; }

BOOL CPhotoWrite::Place(const char* temp, const char* target)
{
    // The file takes its name at once, so that what reads it by its name
    // finds it; the temporary name stays as the mark of a photo not yet in
    // until the commit (or, where the disk has no links, an empty file).
    std::string t, f;
    if (!win::ToLinuxPath(temp, t) || !win::ToLinuxPath(target, f)) return FALSE;
    // A hard link gives the same file a second name without copying it, so both names are complete
    // from the start.
    if (link(t.c_str(), f.c_str()) != 0) {
        // These errors are taken to mean that links are not available here, and the file is
        // renamed instead. Any other error fails the placement.
        if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EOPNOTSUPP) return FALSE;
        if (rename(t.c_str(), f.c_str()) != 0) return FALSE;
        // The rename used up the temporary name, so an empty file is put back as the mark.
        // ClearPhotoLeftovers tells the two cases apart by the file's size.
        int fd = open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
    }
    CPhotoWrite* w = this;
    while (w->m_outer) w = w->m_outer;
    // Recorded in the outermost write, the only one whose destructor removes files.
    w->m_placed.Add(target);
    return TRUE;
}

CString CPhotoWrite::TempFor(const char* target)
{
    CPhotoWrite* w = this;
    while (w->m_outer) w = w->m_outer;
    // The temporary file sits beside its target, so link and rename stay within one folder.
    // "a.jpg" becomes "a.jpg.~nx-pc_01-1234" for process 1234 on host pc_01.
    CString temp = CString(target) + TempSuffix((long)getpid()).c_str();
    // Listed before the copy starts, so that a copy that breaks off halfway is cleaned up too.
    w->m_temps.Add(temp);
    w->m_targets.Add(target);
    return temp;
}

// Settles only the files, with no commit or rollback of its own: a committed write loses its
// temporary names, any other its placed files as well. The emptied lists leave nothing for a later
// Commit or destructor to delete.
void CPhotoWrite::Settle(BOOL committed)
{
    CPhotoWrite* w = this;
    while (w->m_outer) w = w->m_outer;
    if (!committed)
        for (INT_PTR i = 0; i < w->m_placed.GetSize(); ++i) DeleteFile(w->m_placed[i]);
    for (INT_PTR i = 0; i < w->m_temps.GetSize(); ++i) DeleteFile(w->m_temps[i]);
    w->m_placed.RemoveAll();
    w->m_temps.RemoveAll();
    w->m_targets.RemoveAll();
}

BOOL CPhotoWrite::Commit()
{
    // An inner commit only reports success. Its rows and files stay open until the outermost write
    // commits.
    if (m_outer) return TRUE;
    // From here on copies on this thread go straight to their target names again.
    t_photoWrite = nullptr;
    if (m_own && !m_db->CommitTrans()) {
        m_db->Rollback();
        // The rollback is done, so the destructor must not repeat it. m_done stays FALSE, and the
        // destructor therefore deletes the files.
        m_own = FALSE;
        return FALSE;
    }
    m_done = TRUE;
    // Where the temporary name is a link, deleting it leaves the photo intact under its target
    // name.
    for (INT_PTR i = 0; i < m_temps.GetSize(); ++i) DeleteFile(m_temps[i]);
    return TRUE;
}

// Works in two steps: empty rows are deleted, then the temporary files of dead processes are
// settled against the PICTURE table. A positive box limits only the row step; the file step covers
// the whole picture folder.
void ClearPhotoLeftovers(CDatabase* db, long box)
{
    if (!db || !db->IsOpen()) return;
    // Rows with nothing but their number, box and order: no file, no name,
    // not even the identity every new row is given.
    CString sql = "DELETE FROM PICTURE WHERE CON_RECNO IS NULL AND PIC_SAVEPATH IS NULL AND [写真GUID] IS NULL "
                  "AND [シリアル番号] IS NULL AND [写真タイトル] IS NULL AND [登録ユーザ] IS NULL";
    // A failed delete is ignored, so the files are still looked after.
    try {
        dbms::Stmt st(db->m_hdbc);
        if (box > 0)
            st.TryExec((LPCTSTR)db->TranslateSQL(sql + " AND CAB_RECNO = ?"), {box});
        else
            st.TryExec((LPCTSTR)db->TranslateSQL(sql));
    } catch (const dbms::Error&) {
    }
    CString key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return;
    CString folder = key;
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) return;
    std::string root;
    if (!win::ToLinuxPath(folder, root) || root.empty()) return;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Only marks of this computer count, because a process number from another host cannot be
    // checked here.
    const std::string mark = ".~nx-" + HostPart() + "-";
    std::error_code ec;
    // Collected first and handled afterwards, so that renaming and removing do not disturb the
    // directory walk.
    std::vector<std::filesystem::path> temps;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        size_t at = name.rfind(mark);
        // A name that starts with the mark has no target name in front of it and is passed over.
        if (at == std::string::npos || at == 0 || !it->is_regular_file(ec)) continue;
        // kill with signal 0 sends nothing and only tests whether the process exists; EPERM means
        // it runs under another user. Files of the current process are skipped by the same test.
        const long pid = atol(name.c_str() + at + mark.size());
        // A process of this computer that still runs is still writing it.
        if (pid <= 0 || (kill((pid_t)pid, 0) == 0 || errno == EPERM)) continue;
        temps.push_back(it->path());
    }
    for (const auto& temp : temps) {
        const std::string name = temp.filename().string();
        const std::filesystem::path target = temp.parent_path() / name.substr(0, name.rfind(mark));
        // The stored name: the folder's key, then the path below it.
        std::string rel = target.string().substr(root.size() + 1);
        std::replace(rel.begin(), rel.end(), '/', '\\');
        // For a root "/data/photo" and a target "/data/photo/2003/a.jpg" the path below is
        // "2003\a.jpg", and the stored name is the key between percent signs followed directly by
        // that path. It must match PIC_SAVEPATH exactly, or the photo counts as having no row.
        const std::string stored = "%" + std::string((LPCTSTR)key) + "%" + dbms::FromUtf8(rel);
        bool named = false;
        try {
            dbms::Stmt st(db->m_hdbc);
            st.Exec("SELECT COUNT(*) FROM PICTURE WHERE PIC_SAVEPATH = ?", {stored});
            named = st.Fetch() && st.Int(1, 0) > 0;
        } catch (const dbms::Error&) {
            continue;  // unknown: left for a later run
        }
        // A photo whose row is in keeps its file (the temporary one when the
        // kill came before it took its name); one whose row is not has none.
        const bool whole = std::filesystem::file_size(temp, ec) > 0 || ec;
        // With a row and no target, a temporary file that has content is the photo itself and
        // takes its name. An empty one is only the mark left after a rename and is never turned
        // into a photo.
        if (named) {
            if (!std::filesystem::exists(target, ec) && whole) std::filesystem::rename(temp, target, ec);
        } else {
            std::filesystem::remove(target, ec);
        }
        // After a successful rename there is nothing left here to remove, and the error code takes
        // up the failure.
        std::filesystem::remove(temp, ec);
    }
}

// Splits text in place: the first call passes the text, later calls pass NULL. Unlike strtok it
// keeps empty fields, so "a,,b" split at "," gives "a", "", "b" and then NULL. The buffer is
// changed and has to stay valid until the last call.
char* MbsTok(char* text, const char* delimiters)
{
    if (text) s_tokPos = text;
    if (!s_tokPos) return NULL;
    char* start = s_tokPos;
    for (char* p = start; *p; ++p) {
        // The second byte of a double-byte character can equal a delimiter such as "\", so the
        // pair is skipped as one. Testing p[1] keeps a lone lead byte at the end from stepping
        // over the terminator.
        if (IsLead((unsigned char)*p) && p[1]) {
            ++p;
            continue;
        }
        if (strchr(delimiters, *p)) {
            *p = 0;
            s_tokPos = p + 1;
            return start;
        }
    }
    // The last field has no delimiter after it. It is returned now, and the next call gives NULL.
    s_tokPos = NULL;
    return start;
}

// Goes by the first three bytes and not by the file name. A file that is shorter or cannot be
// opened is not a GIF.
int IsGifFile(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        // Suite paths may carry "\": let the file layer find it.
        HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE) return FALSE;
        char b[3] = {0};
        DWORD got = 0;
        ReadFile(h, b, 3, &got, NULL);
        CloseHandle(h);
        // A failed read leaves got at 0, so the length test covers that case as well.
        return got == 3 && memcmp(b, "GIF", 3) == 0;
    }
    char b[3] = {0};
    size_t got = fread(b, 1, 3, f);
    fclose(f);
    return got == 3 && memcmp(b, "GIF", 3) == 0;
}

// Empties a folder but leaves the folder itself. A folder that cannot be listed counts as done; 0
// means no folder was given or a subfolder could not be removed.
int DeleteDirTree(const char* folder)
{
    // An empty name would become "\" below and the deletion would start at the root.
    if (!folder || !*folder) return 0;
    CString base = folder;
    if (base.Right(1) != "\\" && base.Right(1) != "/") base += "\\";
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(base + "*.*", &fd);
    if (h == INVALID_HANDLE_VALUE) return 1;
    do {
        // Following these two entries would recurse into the same folder again or climb out of it.
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
        CString path = base + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // RemoveDirectory needs an empty folder, so the contents go first. A file that could
            // not be deleted shows up here, when its folder refuses to go.
            if (!DeleteDirTree(path) || !RemoveDirectory(path)) {
                FindClose(h);
                return 0;
            }
        } else {
            DeleteFile(path);
        }
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return 1;
}

CString FormatKBSize(double kb)
{
    CString s;
    if (kb < 1024)
        s.Format("%.*f %cB", 0, kb, 'K');
    else if (kb < 1024.0 * 1024)
        s.Format("%.*f %cB", 2, kb / 1024, 'M');
    else
        s.Format("%.*f %cB", 2, kb / (1024.0 * 1024), 'G');
    return s;
}

// Returns 1 when the album flags are to be updated, else 0. AUTOALBFLAG at 0 means no without
// asking, ALBFLAGMSG at 0 means yes without asking, and otherwise the user decides. Without the
// options key the answer is 0.
int AskAlbumFlagUpdate()
{
    HKEY h = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_ALL_ACCESS, &h) !=
        ERROR_SUCCESS)
        return 0;
    // A missing value, or one that is not a DWORD, counts as the fallback.
    auto readDword = [&](const char* name, DWORD fallback, bool* present) {
        DWORD type = 0, value = 0, size = sizeof value;
        if (RegQueryValueEx(h, name, NULL, &type, (LPBYTE)&value, &size) == ERROR_SUCCESS &&
            (type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN)) {
            if (present) *present = true;
            return value;
        }
        if (present) *present = false;
        return fallback;
    };
    int result = 0;
    if (readDword("AUTOALBFLAG", 0, NULL) == 0) {
        result = 0;
    } else if (readDword("ALBFLAGMSG", 0, NULL) == 0) {
        result = 1;
    } else {
        DWORD except = readDword("ALBFLAGEXCEPT", 1, NULL);
        int check = except ? 1 : 0;
#ifdef PHOTOBASE_WITH_COMMON
        int answer = MessageDlg3(AfxGetMainWnd(), "アルバムに貼付けられた写真の整理フラグを更新してもよろしいですか？",
                                 "写真整理フラグの更新", MB_YESNO, &check, "非提出の写真は更新しない");
#else
        int answer = AfxReportErrorText("アルバムに貼付けられた写真の整理フラグを更新してもよろしいですか？",
                                        MB_YESNO | MB_ICONQUESTION);
#endif
        result = answer == IDYES ? 1 : 0;
        // The check box is saved even when the answer is no, and becomes the preset for the next
        // question.
        except = check ? 1 : 0;
        RegSetValueEx(h, "ALBFLAGEXCEPT", 0, REG_DWORD, (const BYTE*)&except, sizeof except);
    }
    RegCloseKey(h);
    return result;
}

// --------------------------------------------------- logins, users, rights

void ListSqlLogins(CDatabase* db, CStringArray& logins)
{
    if (!db || !db->IsOpen()) return;
    try {
        // Names are added to what the array already holds, each cut to 128 bytes.
        for (const auto& l : db->GetDialect().Logins(db->m_hdbc)) logins.Add(CString(l.c_str()).Left(128));
    } catch (const dbms::Error&) {
    }
}

// New logins get the rights the programs need on the tables, not server
// administration.
short AddSqlLogin(CDatabase* db, const char* login, const char* password)
{
    if (!db || !db->IsOpen() || !login) return 0;
    try {
        // If creating the login throws, the grant is skipped. The result is 0 either way, so it
        // tells the caller nothing about the outcome.
        db->GetDialect().CreateLogin(db->m_hdbc, login, password ? password : "");
        db->GetDialect().GrantUser(db->m_hdbc, login);
    } catch (const dbms::Error&) {
    }
    return 0;
}

short DropSqlLogin(CDatabase* db, const char* login)
{
    if (!db || !db->IsOpen() || !login) return 0;
    try {
        db->GetDialect().DropLogin(db->m_hdbc, login);
    } catch (const dbms::Error&) {
    }
    return 0;
}

// Gives the result as an ODBC return code: SQL_ERROR without an open connection, otherwise success
// or the code carried by the exception.
short GrantTablePermissions(CDatabase* db, const char* table, const char* user, int rights)
{
    if (!db || !db->IsOpen()) return SQL_ERROR;
    try {
        db->GetDialect().GrantTable(db->m_hdbc, table, user, rights);
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

// A result of 0 can mean no rights, no open connection or a failed query.
int GetTablePermissions(CDatabase* db, const char* table, const char* login)
{
    if (!db || !db->IsOpen()) return 0;
    try {
        return db->GetDialect().TableRights(db->m_hdbc, login ? login : "", table ? table : "");
    } catch (const dbms::Error&) {
        return 0;
    }
}

short GetDataFolderFromDB(CDatabase* db, CString& path)
{
    if (!db || !db->IsOpen()) return SQL_ERROR;
    try {
        dbms::Stmt st(db->m_hdbc);
        SQLRETURN rc = st.TryExec("SELECT path FROM dbpath");
        if (!SQL_SUCCEEDED(rc)) return (short)rc;
        // An empty table gives SQL_NO_DATA. path is written only on SQL_SUCCESS, so the caller's
        // value survives the other results.
        if (!st.Fetch()) return SQL_NO_DATA;
        path = CString(st.Text(1).c_str()).Left(255);
        return SQL_SUCCESS;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

// Logins of these engines carry no domain.
void GetDefaultDomain(CDatabase*, CString& domain)
{
    domain.Empty();
}

void ListNtDbUsers(CDatabase* db, CStringArray& names)
{
    ListSqlLogins(db, names);
}

// The system user of this workstation becomes a login of the database with
// the programs' rights; the engine authenticates it by its own rules.
short GrantWindowsLogin(CDatabase* db)
{
    char user[257] = {0};
    DWORD size = sizeof user;
    if (!db || !db->IsOpen() || !GetUserName(user, &size) || !*user) return 0;
    try {
        dbms::Dialect& d = db->GetDialect();
        // An existing login is not created again, since an error there would skip the grant that
        // follows. Running this repeatedly therefore still renews the rights.
        if (!d.LoginExists(db->m_hdbc, user)) d.CreateLogin(db->m_hdbc, user, "");
        d.GrantUser(db->m_hdbc, user);
    } catch (const dbms::Error&) {
    }
    return 0;
}

LONG RegSetClientAlias(const char* name, const char* value)
{
    HKEY h = NULL;
    DWORD disp = 0;
    LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo", 0, NULL, 0,
                             KEY_ALL_ACCESS, NULL, &h, &disp);
    if (rc != ERROR_SUCCESS) return rc;
    // The length includes the terminating zero, as REG_SZ data should. value must not be null,
    // because strlen reads it.
    rc = RegSetValueEx(h, name, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
    RegCloseKey(h);
    return rc;
}

// The data source's server and authentication change in place; its other
// attributes stay as they are, and a data source that does not exist is
// not created.
int ConfigDsnTrusted(const char* dsn, const char* server, int trusted)
{
    if (!dsn || !*dsn || !dbms::CheckDataSourceName(dsn)) return 0;
    // A data source without a driver entry is taken as not existing, and nothing is written.
    if (dbms::DataSourceAttribute(dsn, "Driver").empty()) return 0;
    const std::string host = server ? server : "";
    const std::string yes = "YES";
    // A null server is written as an empty name. The steps stop at the first failure, and those
    // already done stay in place.
    bool ok = dbms::SetDataSourceAttribute(dsn, "SERVER", &host);
    // The PostgreSQL driver names its server "Servername".
    if (ok && !dbms::DataSourceAttribute(dsn, "Servername").empty())
        ok = dbms::SetDataSourceAttribute(dsn, "Servername", &host);
    // Switching off passes a null value instead of "NO", because RegIsTrustedDsn takes any text in
    // this attribute as trusted.
    if (ok) ok = dbms::SetDataSourceAttribute(dsn, "TRUSTED_CONNECTION", trusted ? &yes : nullptr);
    return ok ? 1 : 0;
}

// Returns 1 or 0 for the current data source, or the registry error code when its name cannot be
// read.
LONG RegIsTrustedDsn()
{
    CString dsn;
    LONG rc = RegGetCurDsn(dsn);
    if (rc != ERROR_SUCCESS) return rc;
    return dbms::DataSourceAttribute((LPCTSTR)dsn, "TRUSTED_CONNECTION").empty() ? 0 : 1;
}
