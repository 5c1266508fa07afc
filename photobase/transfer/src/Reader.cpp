// The operations the reading engines share.
#include "Reader.h"

#include <afxwin.h>
#include <windows.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "AlbumConvert.h"
#include "Cabinet.h"
#include "Construction.h"
#include "CsvTableFile.h"
#include "DraCab.h"
#include "Draft.h"
#include "Dib.h"
#include "DiskInfo.h"
#include "FileFuncs.h"
#include "InchRect.h"
#include "KeyPath.h"
#include "MessageDlg.h"
#include "PhotobaseApp.h"
#include "PathFunc.h"
#include "PicPart.h"
#include "Picture.h"
#include "Recset.h"
#include "RegLayout.h"
#include "StrExt.h"
#include "XferDialogs.h"
#include "dbms/dialect.h"
#include "win/codepage.h"
#include "win/pathmap.h"

namespace xfer {

namespace {

// The column that holds a table's file path, or NULL for a table without files, for which
// DataSetFile returns an empty result.
const char* PathColumnOf(const char* table)
{
    if (strcmp(table, "PICTURE") == 0) return "PIC_SAVEPATH";
    if (strcmp(table, "DRAFT") == 0) return "DRA_SAVEPATH";
    if (strcmp(table, "ALBUM") == 0) return "ALB_FILENAME";
    return NULL;
}

// A regular file (a symbolic link of a data set is never followed).
bool IsRegularFile(const CString& path)
{
    std::string linux;
    struct stat st;
    // lstat looks at the link itself, where stat would report on the file it points to and let a
    // link pass as a regular file.
    return win::ResolvePath(path, linux) && lstat(linux.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether a list of ";"-separated extensions holds the path's extension.
bool ExtensionIn(const char* path, const char* list)
{
    CString ext = CStrExt::GetFileNameExt(path);
    if (ext.IsEmpty()) return false;
    CString items = list;
    int start = 0;
    // For the extension .TIFF and the list ".tif;.tiff", the first pass compares characters 0 to
    // 3, then start moves to 5 and the rest matches regardless of case. An empty item matches
    // nothing, as an empty extension was ruled out above.
    while (start <= items.GetLength()) {
        int end = items.Find(';', start);
        if (end < 0) end = items.GetLength();
        if (ext.CompareNoCase(items.Mid(start, end - start)) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Lists the folders and regular files directly in a folder, with their names converted from the
// UTF-8 of the file system. A folder that cannot be resolved or opened gives an empty list, so
// callers cannot tell it from an empty folder.
std::vector<PlainEntry> ListPlain(const CString& folder)
{
    std::vector<PlainEntry> out;
    std::string dir;
    if (!win::ResolvePath(folder, dir)) return out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (lstat((dir + "/" + e->d_name).c_str(), &st) != 0) continue;
        // Because lstat was used, symbolic links are neither type and drop out here together with
        // devices and pipes.
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        PlainEntry entry;
        entry.name = win::FromUtf8(e->d_name).c_str();
        entry.folder = S_ISDIR(st.st_mode);
        out.push_back(entry);
    }
    closedir(d);
    return out;
}

// Returns false only when the file cannot be opened. The line "3,0012ABCD,7" gives number 3,
// serial 0x0012ABCD and last 7; values missing from a short or empty line stay 0.
bool ReadIndex(const CString& folder, const char* name, int& number, unsigned& serial, int& last)
{
    CStdioFile f;
    if (!f.Open(Join(folder, name), CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) return false;
    CString line;
    number = 0;
    serial = 0;
    last = 0;
    if (!f.ReadString(line)) return true;
    sscanf(line, "%d,%08X,%d", &number, &serial, &last);
    return true;
}

// A missing table and one that cannot be opened both give false. Others may read the file
// meanwhile but not write to it.
bool OpenTable(CCsvTableFile& file, const CString& folder, const char* table)
{
    if (!FileExists(Join(folder, table))) return false;
    file.m_nOpenFlags = CFile::modeRead | CFile::shareDenyWrite;
    return file.Open(Join(folder, table)) == 1;
}

// Counts a missing or unreadable table as 0 rows, so totals can be added up without testing for
// errors.
int TableRows(const CString& folder, const char* table)
{
    CCsvTableFile file;
    if (!OpenTable(file, folder, table)) return 0;
    int n = file.GetRecordCount();
    return n < 0 ? 0 : n;
}

// Starts with the settings for reading a data set with key dialogs; derived engines change the
// flags in their own constructors. An outside answer of 0 means that the question has not been
// asked yet.
CReaderEngine::CReaderEngine()
    : m_pDatabase(NULL), m_pRecset(NULL), m_pConstruction(NULL), m_nDisk(0), m_nResult(R_FAILED), m_bAskKeys(true),
      m_bComBox(false), m_bDataSet(true), m_bKeySaved(false), m_bPictureKnown(false), m_nOutsideAnswer(0)
{
    // The table size has to be set while the map is still empty.
    m_mapBox.InitHashTable(17);
    m_mapBoxCount.InitHashTable(17);
}

CReaderEngine::~CReaderEngine()
{
    CloseRecset();
}

void CReaderEngine::CloseRecset()
{
    DropRecset(m_pRecset);
}

// Called at the start of a run. Besides storing the callbacks it clears the refused files and the
// remembered key folders, so that nothing of these is carried over from an earlier run.
void CReaderEngine::KeepCallbacks(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                                  XFER_STATUS status, XFER_PAUSE pause)
{
    m_cb.Set(ctx, nullptr, cont, progress, status, pause);
    m_strFolder = folder ? folder : "";
    m_aryRefused.RemoveAll();
    m_keyFolders.Forget();
    // Makes ResolveKeyPath read the Picture role from the registry again before comparing with it.
    m_bPictureKnown = false;
}

int CReaderEngine::Message(const char* text, UINT type)
{
    return m_bComBox ? ComMessageBox(text, type) : AfxMessageBox(text, type);
}

// Quotes text as the database's dialect requires, so callers put the result into SQL without
// adding quotes of their own. NULL becomes an empty literal.
CString CReaderEngine::Lit(const char* text) const
{
    return m_pDatabase->GetDialect().QuoteLiteral(text ? text : "").c_str();
}

bool CReaderEngine::Exists(const CString& sql) const
{
    return QueryLong(m_pDatabase, sql, 0) > 0;
}

// Lists the columns of a CSV table except those in leftOut, which are compared without regard to
// case. leftOut may be NULL, and then no column is left out.
void CReaderEngine::MakeColumnList(CCsvTableFile& file, const char* const* leftOut, ColumnList& list)
{
    list.text.clear();
    list.names.clear();
    for (short i = 0; i < file.GetFieldCount(); ++i) {
        CString name = file.GetFieldName(i);
        bool skip = false;
        for (const char* const* p = leftOut; p && *p && !skip; ++p) skip = name.CompareNoCase(*p) == 0;
        if (!skip) list.text.push_back((LPCTSTR)name);
    }
    // The names point into the strings of list.text, so they are taken only when that vector is
    // complete: a later push_back could move the strings and leave the pointers dangling. For the
    // same reason text must not be changed while names is in use.
    for (const std::string& n : list.text) list.names.push_back(n.c_str());
    list.names.push_back(NULL);
}

// Remembers which key the Picture role names. RegGetKeys takes the role and returns the key in the
// same variable. Without an entry, Picture itself counts as the current key.
void CReaderEngine::SavePictureKey()
{
    CString key = "Picture";
    m_bKeySaved = RegGetKeys(key) == ERROR_SUCCESS && !key.IsEmpty();
    m_strSavedKey = m_bKeySaved ? key : CString();
    m_strPicture = m_bKeySaved ? key : CString("Picture");
    m_bPictureKnown = true;
}

// Writes back only a key that SavePictureKey found. The known flag is cleared first, so a later
// ResolveKeyPath does not trust the key of this run.
void CReaderEngine::RestorePictureKey()
{
    m_bPictureKnown = false;
    if (!m_bKeySaved || m_strSavedKey.IsEmpty()) return;
    CString role = "Picture";
    RegSetKeys(role, m_strSavedKey);
}

// Replaces the %key% at the start of a stored path by its folder. Returns -1 when the user
// cancelled and 0 when there is no key or the chosen name is not plain; otherwise it returns the
// result of Expand, where callers take 1 as resolved.
int CReaderEngine::ResolveKeyPath(CString& path)
{
    CString key = GetPathKeyName(path);
    if (key.IsEmpty()) return 0;
    CString renamed;
    // A replacement decided earlier applies without asking: with Pic2 mapped to Pic,
    // "%Pic2%\a.jpg" becomes "%Pic%\a.jpg".
    if (m_mapKeys.Lookup(key, renamed)) {
        path.Replace("%" + key + "%", "%" + renamed + "%");
        return m_keyFolders.Expand(path);
    }
    if (!m_keyFolders.Known(key)) {
        if (!m_bAskKeys) {
            // The restore puts files of unknown keys into the photo folder.
            m_mapKeys.SetAt(key, "Pic");
            path.Replace("%" + key + "%", "%Pic%");
            key = "Pic";
        } else {
            CString message, chosen = key;
            message.Format("写真フォルダキー『%s』が見つかりません。\n別なキーを指定するか、キーの位置を指定してください。",
                           (LPCTSTR)key);
            BOOL applyAll = FALSE;
            if (AskDataFolderKey(message, chosen, applyAll) != IDOK) return -1;
            // The dialog may have given the key a folder.
            m_keyFolders.Forget();
            if (chosen != key) {
                if (!IsPlainName(chosen)) return 0;
                // Without "apply to all" the choice holds for this row only, and the next row with
                // the same unknown key asks again.
                if (applyAll) m_mapKeys.SetAt(key, chosen);
                path.Replace("%" + key + "%", "%" + chosen + "%");
                key = chosen;
            }
        }
    }
    if (!m_bPictureKnown) {
        m_strPicture = "Picture";
        if (RegGetKeys(m_strPicture) != ERROR_SUCCESS) m_strPicture = "Picture";
        m_bPictureKnown = true;
    }
    // The registry is written only when the key changes, so a run of rows with the same key costs
    // one write.
    if (m_strPicture != key) {
        CString role = "Picture";
        RegSetKeys(role, key);
        m_strPicture = key;
    }
    return m_keyFolders.Expand(path);
}

// Searches the drives for the medium a file was stored on and asks for it until it is found. On
// success it returns 1 and path is changed to the drive where the file is; cancelling returns 0.
// Without a medium name there is nothing to ask for, and path stays as it is.
int CReaderEngine::WaitForMedia(const CString& medium, DWORD serial, int type, CString& path)
{
    if (medium.IsEmpty()) return 1;
    CString kind = type == 2 ? "リムーバブルメディア" : type == 5 ? "ＣＤ－ＲＯＭ" : "";
    CString prompt = kind + " 『" + medium + "』 を挿入してください。\n準備ができましたらＯＫボタンを押下してください。";
    for (;;) {
        for (char letter = 'Z'; letter >= 'A'; --letter) {
            char root[4] = {letter, ':', '\\', 0};
            // type is a GetDriveType value, 2 for removable and 5 for CD-ROM. Drives of another
            // kind are passed over before their files are touched.
            if ((int)GetDriveType(root) != type) continue;
            CString candidate;
            ReplaceDrive(candidate, root, path);
            if (GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES) continue;
            DWORD sn = 0;
            UINT t = 0;
            // The same path may exist on another disk, so only the volume with the recorded serial
            // number is accepted.
            if (!GetDiskVol(candidate, sn, t) || sn != serial) continue;
            path = candidate;
            return 1;
        }
        m_cb.Pause(0);
        int answer = Message(prompt, MB_OKCANCEL);
        m_cb.Pause(1);
        if (answer != IDOK) return 0;
    }
}

// Refuses GIF files and TIFF files with LZW compression. The extension only selects the test; the
// file itself must then confirm it, so other extensions are accepted unread.
int CReaderEngine::IsUnsupportedFile(const char* path)
{
    if (ExtensionIn(path, ".gif")) return IsGifFile(path) ? 1 : 0;
    if (ExtensionIn(path, ".tif;.tiff")) return CImageDll().IsTiffLZW(path) ? 1 : 0;
    return 0;
}

// Inserts a photo row and stores its file. Returns the new number, 0 when the file could not be
// stored and the row was removed again, or -1 when no row could be inserted. The columns are
// copied first, so that StorePhoto can replace the path they brought.
int CReaderEngine::NewPhoto(CRecset& rs, CCsvTableFile& file, ColumnList& list, CString& source)
{
    int n = NewRow(rs, "PICTURE", "PIC_RECNO");
    if (n < 0) return -1;
    file.CopyToRecset(&rs, list.Get());
    if (StorePhoto(rs, source, n)) return n;
    DropRow(rs, "PICTURE", "PIC_RECNO", n);
    return 0;
}

// Tells the user about an unsupported file and returns true, upon which the caller leaves the row
// out.
bool CReaderEngine::Unsupported(const CString& path, bool common)
{
    if (!IsUnsupportedFile(path)) return false;
    CString text = path + "は未サポートのファイルです。";
    if (common) ComMessageBox(text, MB_OK | MB_ICONERROR);
    else AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return true;
}

// Reads the picture, reduces it to 128 and writes it into PIC_IMAGE. Each failure returns 0 and
// leaves the row without a new thumbnail.
int CReaderEngine::CreateThumbnail(CRecset* rs, const char* path)
{
    CImageDll image;
    CDib dib, thumb;
    // The divisor is a double on purpose: 128 / 300.0 is about 0.427, while integer division would
    // give 0.
    CInchRect fit(0, 0, 128 / 300.0, 128 / 300.0);
    if (!image.loadImageFile(dib, path, &fit, NULL, NULL, 0)) return 0;
    if (!ConvThumbnailStaged(thumb, dib, 128, 24)) return 0;
    CByteArray bytes;
    if (!image.SetThumbNail(bytes, thumb)) return 0;
    int index = rs ? rs->GetFieldIndex("PIC_IMAGE") : -1;
    if (index < 0) return 0;
    return rs->SetFieldValue((short)index, &bytes);
}

CString CReaderEngine::NewGuid()
{
    UUID id;
    RPC_STATUS s = UuidCreate(&id);
    // A local-only UUID is accepted too; it is unique on this computer but not guaranteed to be so
    // elsewhere. If no text comes out, GetGuid supplies the value.
    if (s == RPC_S_OK || s == RPC_S_UUID_LOCAL_ONLY) {
        RPC_CSTR text = NULL;
        if (UuidToStringA(&id, &text) == RPC_S_OK && text) {
            CString out = (const char*)text;
            // UuidToStringA allocated the text, so it is released once it has been copied.
            RpcStringFreeA(&text);
            if (!out.IsEmpty()) return out;
        }
    }
    return GetGuid();
}

// Returns the first child of exactly this name and creates one if there is none. This is why
// importing the same tree twice fills the same boxes instead of adding second ones.
CCabinet* CReaderEngine::ChildByName(CCabinet* parent, const CString& name)
{
    if (!parent) return NULL;
    for (int i = 0; i < parent->CountCab(); ++i)
        if (parent->ItemCab(i) && parent->NameCab(i) == name) return parent->ItemCab(i);
    return parent->CreateCab(name, 0);
}

// Opens a box and returns its recordset. After success the caller must call Exit on the box; after
// failure it is closed already and m_nResult holds the reason.
CRecset* CReaderEngine::OpenBox(CCabinet* box)
{
    if (!box) {
        m_nResult = R_STOPPED;
        return NULL;
    }
    box->Init(1);
    if (CRecset* rs = box->GetRecset()) return rs;
    box->Exit();
    m_nResult = R_OPENFAIL;
    return NULL;
}

// Walks down from the root box and creates the names that are missing. An empty list gives the
// root box; a step that yields no box ends the walk with NULL.
CCabinet* CReaderEngine::FindOrCreateBoxPath(const CStringArray& names)
{
    CCabinet* box = m_pConstruction ? m_pConstruction->ItemCab(0) : NULL;
    for (int i = 0; box && i < names.GetSize(); ++i) box = ChildByName(box, names[i]);
    return box;
}

void CReaderEngine::Refuse(const CString& what)
{
    m_aryRefused.Add(what);
}

// Lists at most 20 files: with 23 refused, 20 are named and the last line gives the remaining 3.
// The list is emptied, so a second call shows nothing.
void CReaderEngine::ReportRefused()
{
    if (m_aryRefused.GetSize() == 0) return;
    CString text = "次のファイルは取り込みませんでした。\n";
    const int shown = 20;
    for (int i = 0; i < m_aryRefused.GetSize() && i < shown; ++i) text += "\n" + m_aryRefused[i];
    if (m_aryRefused.GetSize() > shown) text.AppendFormat("\nほか %d 件", (int)m_aryRefused.GetSize() - shown);
    m_aryRefused.RemoveAll();
    Message(text, MB_OK | MB_ICONWARNING);
}

// Decides where the file of a data set row is read from and whether it may be read. A path with a
// resolved key leads to the copy in the data set folder, a label of drive type 2 or 5 to the named
// medium, and any other path needs the user's consent. Callers read source only when take is set;
// the other flags tell why it is not.
RowFile CReaderEngine::DataSetFile(CCsvTableFile& file, const char* table)
{
    RowFile rf;
    const char* column = PathColumnOf(table);
    if (!column) return rf;
    const bool drawing = strcmp(table, "DRAFT") == 0;
    file.GetField(column, rf.stored);
    CString key = GetPathKeyName(rf.stored);
    // Tested before ResolveKeyPath, so that a key containing path parts never reaches the key
    // dialog or the registry.
    if (!key.IsEmpty() && !IsPlainName(key)) {
        rf.refused = true;
        Refuse(rf.stored);
        return rf;
    }
    int r = ResolveKeyPath(rf.stored);
    if (r < 0) {
        rf.cancelled = true;
        return rf;
    }
    CString label;
    file.GetField(drawing ? "DRA_LABEL" : "PIC_LABEL", label);
    // The label "[1A2B3C4D][5]" gives serial 0x1A2B3C4D and drive type 5.
    if (!label.IsEmpty()) sscanf(label, "[%X][%d]", &rf.serial, &rf.driveType);
    if (r == 1) {
        // The data set holds its own copy, under the file's plain name.
        CString name = NameOf(rf.stored);
        rf.keyed = 1;
        rf.source = Join(m_strFolder, name);
        // The name comes from the data, so it must not lead out of the folder, and whatever exists
        // under it must be a regular file, not a link or a folder.
        if (!IsPlainName(name) || (GetFileAttributes(rf.source) != INVALID_FILE_ATTRIBUTES && !IsRegularFile(rf.source))) {
            rf.refused = true;
            Refuse(rf.stored);
            return rf;
        }
        rf.take = true;   // a copy that is missing fails like any copy
        return rf;
    }
    rf.source = rf.stored;
    // No file, or a key that still has no folder: nothing can be read.
    if (rf.stored.IsEmpty() || !GetPathKeyName(rf.stored).IsEmpty()) return rf;
    if (rf.driveType == 2 || rf.driveType == 5) {
        // Read only from the medium the label names.
        CString medium;
        file.GetField(drawing ? "DRA_MEDIA" : "PIC_MEDIA", medium);
        if (medium.IsEmpty()) {
            rf.refused = true;
            Refuse(rf.stored);
            return rf;
        }
        CString path = rf.stored;
        if (!WaitForMedia(medium, rf.serial, rf.driveType, path)) {
            rf.noMedium = true;
            return rf;
        }
        rf.source = path;
        rf.take = true;
        return rf;
    }
    // Any other path lies outside the data set: read only after the user
    // agreed once for the run, having been told how many there are.
    if (m_nOutsideAnswer == 0) {
        // Goes through the three tables and counts the rows that would come to this point: a path
        // without a key whose label names neither drive type 2 nor 5.
        int count = 0;
        for (const char* t : {"PICTURE", "DRAFT", "ALBUM"}) {
            CCsvTableFile other;
            if (!OpenTable(other, m_strFolder, t)) continue;
            const char* col = PathColumnOf(t);
            const char* lab = strcmp(t, "DRAFT") == 0 ? "DRA_LABEL" : "PIC_LABEL";
            for (; !other.IsEOF(); other.MoveNext()) {
                CString stored, text;
                other.GetField(col, stored);
                other.GetField(lab, text);
                DWORD s = 0;
                int ty = 0;
                if (!text.IsEmpty()) sscanf(text, "[%X][%d]", &s, &ty);
                if (!stored.IsEmpty() && GetPathKeyName(stored).IsEmpty() && ty != 2 && ty != 5) ++count;
            }
        }
        CString question;
        question.Format("データの中に、データのフォルダの外にあるファイルを指している行が %d 件あります。\n"
                        "これらのファイルを読み込んでもよろしいですか？",
                        count);
        m_cb.Pause(0);
        // Whatever is not Yes is stored as IDNO, which is not 0, so the question does not come up
        // again.
        m_nOutsideAnswer = Message(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES ? IDYES : IDNO;
        m_cb.Pause(1);
    }
    if (m_nOutsideAnswer != IDYES) {
        rf.refused = true;
        Refuse(rf.stored);
        return rf;
    }
    rf.take = true;
    return rf;
}

// The counterpart of DataSetFile for rows read from the database. A path with a key is read from
// the key's own folder, not from a data set, and other paths need no consent. The medium is asked
// for only when the path has no resolved key.
RowFile CReaderEngine::DatabaseFile(const CString& stored, const CString& label, const CString& medium)
{
    RowFile rf;
    rf.stored = stored;
    int r = ResolveKeyPath(rf.stored);
    if (r < 0) {
        rf.cancelled = true;
        return rf;
    }
    DWORD serial = 0;
    int type = 0;
    if (!label.IsEmpty()) sscanf(label, "[%X][%d]", &serial, &type);
    rf.serial = serial;
    rf.driveType = type;
    rf.keyed = r;
    rf.source = rf.stored;
    if (r == 0 && (type == 2 || type == 5)) {
        CString path = rf.stored;
        if (!WaitForMedia(medium, serial, type, path)) {
            rf.noMedium = true;
            return rf;
        }
        rf.source = path;
    }
    // A row without a path is not taken.
    rf.take = !rf.source.IsEmpty();
    return rf;
}


// Finds or creates the box for one row of a tree listed parents first. level is the depth below
// the root, and path keeps the names of the current branch between calls. The box used as parent
// is returned through parentOut, so the caller can write its number into the row.
CCabinet* CReaderEngine::PlaceBox(CConstruction* con, CStringArray& path, int level, long oldParent,
                                  const CString& name, CCabinet** parentOut)
{
    if (parentOut) *parentOut = NULL;
    CCabinet* root = con ? con->ItemCab(0) : NULL;
    if (!root) return NULL;
    if (level <= 0) {
        path.RemoveAll();
        return root;
    }
    // The path of names below the root: element level - 1 is this row's.
    if (path.GetSize() > level - 1) path.SetSize(level - 1);
    while (path.GetSize() < level - 1) path.Add(CString());
    // With path A, X, Y and a row B at level 2, the path is cut to A and becomes A, B. If levels
    // are missing, empty names fill the gap: a first row at level 3 gives two empty names and its
    // own.
    path.Add(name);
    // Rows come after their parent, on this disk or an earlier one: the
    // parent's box is known by its old number. Only rows whose parent is
    // not known are placed by their path, and then never under a missing
    // (empty) name.
    long mapped = 0;
    CCabinet* parent = NULL;
    // The number is preferred to the names because two branches can hold boxes of the same name.
    if (oldParent > 0 && m_mapBox.Lookup(oldParent, mapped)) parent = con->FindByID((int)mapped);
    if (!parent) {
        parent = root;
        for (int i = 0; parent && i < level - 1; ++i)
            if (!path[i].IsEmpty()) parent = ChildByName(parent, path[i]);
    }
    if (parentOut) *parentOut = parent;
    return parent ? ChildByName(parent, name) : NULL;
}


// Inserts a row and returns its number, or a negative value with m_nResult set. The row is in the
// table from here on, so a caller that gives up must remove it with DropRow.
int CReaderEngine::NewRow(CRecset& rs, const char* table, const char* key)
{
    rs.SetLockingMode(1);
    int n = rs.AppendAutoNum(table, key);
    if (n < 0) m_nResult = R_APPEND;
    return n;
}

void CReaderEngine::DropRow(CRecset& rs, const char* table, const char* key, long n)
{
    // The row was inserted when its number was drawn: it goes again.
    try {
        // The recordset is closed first, so that it no longer holds the row that the DELETE
        // removes.
        if (rs.IsOpen()) rs.Close();
    } catch (CDBException* e) {
        e->Delete();
    }
    CString sql;
    sql.Format("DELETE FROM %s WHERE %s = %ld", table, key, n);
    try {
        m_pDatabase->ExecuteSQL(sql);
    } catch (CDBException* e) {
        // Database errors are swallowed here, as the caller is already handling a failure and goes
        // on with its own result.
        e->Delete();
    }
}

// Stores the photo file under the number n and enters its new path in the row. On false the row is
// left to the caller, who drops it. withLabel false keeps the label the row already has, as the
// merge needs.
bool CReaderEngine::StorePhoto(CRecset& rs, CString& source, long n, bool withLabel)
{
    CString dest;
    unsigned long serial = 0;
    unsigned int type = 0;
    if (!CPicture::LarkspanFile(dest, source, n, serial, type)) return false;
    if (withLabel) {
        CString label;
        // Writes the form DataSetFile and DatabaseFile parse: serial 0x1A2B3C4D with type 3 gives
        // "[1A2B3C4D][3]".
        label.Format("[%X][%d]", (unsigned)serial, (int)type);
        rs.SetField("PIC_LABEL", label);
    }
    // An empty dest leaves the path that was copied into the row.
    if (!dest.IsEmpty()) rs.SetField("PIC_SAVEPATH", dest);
    return true;
}

// Like StorePhoto, but path and label are both written each time, and the caller's source stays
// unchanged because a local copy is passed on.
bool CReaderEngine::StoreDrawing(CRecset& rs, const CString& source, long n)
{
    CString dest, from = source, label;
    DWORD serial = 0;
    UINT type = 0;
    if (!CDraft::CopyDraFile(dest, from, n, serial, type)) return false;
    label.Format("[%X][%d]", (unsigned)serial, (int)type);
    rs.SetField("DRA_SAVEPATH", dest);
    rs.SetField("DRA_LABEL", label);
    return true;
}

// Gives a drawing a new GUID and records the old one, so that links can be translated. With a name
// it also sets the title and the file name made of title and extension, and records nameKey for
// OldDrawingRefs, which finds drawings by name.
CString CReaderEngine::RenewDrawing(CRecset& rs, const CString& oldGuid, const CString* name, const CString& source,
                                    const CString& nameKey)
{
    CString fresh = NewGuid();
    rs.SetField("参考図GUID", fresh);
    if (!oldGuid.IsEmpty()) m_mapDrawGuid.SetAt(oldGuid, fresh);
    if (name) {
        CString title = *name, jpn = *name + GetFileExt(source);
        rs.SetField("参考図タイトル", title);
        rs.SetField("参考図ファイル日本語名", jpn);
        m_mapDrawName.SetAt(nameKey, fresh);
    }
    return fresh;
}

// Puts a drawing at the end of the first drawing box: with 4 drawings there it gets position 5.
// Without a drawing box the row is left unchanged.
void CReaderEngine::IntoFirstDrawingBox(CRecset& rs)
{
    CDraCab* first = m_pConstruction ? m_pConstruction->ItemDraCab(0) : NULL;
    if (!first) return;
    first->Init(1);
    int box = (int)first->ID(), sort = first->CountDra() + 1;
    rs.SetField("DCB_RECNO", box);
    rs.SetField("DRA_SORT", sort);
    first->Exit();
}

// Returns base if no album of the open construction has that name. If "A" and "A(1)" are taken the
// result is "A(2)", as each try starts from base and not from the last name.
CString CReaderEngine::FreeAlbumName(const CString& base)
{
    CString name = base;
    for (int i = 1;; ++i) {
        CString sql;
        sql.Format("SELECT COUNT(*) FROM ALBUM WHERE CON_RECNO = %ld AND ALB_NAME = %s", m_pConstruction->ID(),
                   (LPCTSTR)Lit(name));
        if (!Exists(sql)) return name;
        name.Format("%s(%d)", (LPCTSTR)base, i);
    }
}

// Copies an album file under a name made from the number n, then converts the copy in place. The
// photo GUIDs in m_mapPhotoGuid are handed to the conversion, so photos have to be read before
// albums.
bool CReaderEngine::CopyAlbum(const CString& source, const CString& stored, long n, int ownerKind, CString& target)
{
    CString folder;
    char ext[_MAX_EXT] = "";
    // One byte less than the buffer is copied, so the zero from the initialisation always ends the
    // text.
    strncpy(ext, GetFileExt(stored), sizeof ext - 1);
    if (!MakeAlbFileName(target, folder, ext, (int)n) || !CopyFileChkSpace(source, target, 0)) return false;
    // A copy takes over the read-only attribute of its source, which would keep the conversion
    // from writing to it.
    SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    CAlbumConvert convert;
    convert.InitConvert();
    convert.ConvertAlbum(target, target, ownerKind, &m_mapPhotoGuid);
    return true;
}

// Does for a recordset what MakeColumnList does for a CSV table, with the same rule that names
// points into text.
void CReaderEngine::ColumnsOf(CRecset& rs, const char* const* leftOut, ColumnList& list)
{
    list.text.clear();
    list.names.clear();
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        char name[256] = "";
        rs.GetFieldName((short)i, name, sizeof name);
        bool skip = false;
        for (const char* const* p = leftOut; p && *p && !skip; ++p) skip = strcasecmp(name, *p) == 0;
        if (!skip) list.text.push_back(name);
    }
    for (const std::string& n : list.text) list.names.push_back(n.c_str());
    list.names.push_back(NULL);
}

// Inserts one link between a photo and a drawing, both given by GUID. Returns 0 when no row could
// be inserted.
int CReaderEngine::AddLink(long con, int sort, const CString& photo, const CString& drawing)
{
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    if (rs.AppendAutoNum("DRAFTLINK", "DLK_RECNO") < 0) return 0;
    int conNo = (int)con;
    CString p = photo, d = drawing;
    rs.SetField("DLK_SORT", sort);
    rs.SetField("CON_RECNO", conNo);
    rs.SetField("写真GUID", p);
    rs.SetField("参考図GUID", d);
    rs.RClose();
    return 1;
}

// Writes the additional text to a drawing of the given construction. The construction number is
// part of the filter because the GUID alone may also match a drawing elsewhere in the database.
// Returns 0 when there is no such drawing.
int CReaderEngine::SetDrawingAddInfo(long con, const CString& drawing, const CString& text)
{
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("[参考図GUID] = %s AND %s = %ld", (LPCTSTR)Lit(drawing), "CON_RECNO", con);
    if (!rs.Open("SELECT * FROM DRAFT") || rs.IsEOF()) return 0;
    CString value = text;
    rs.SetField("付加情報予備", value);
    rs.RClose();
    return 1;
}

// Turns the three drawing columns of a photo row, which hold names, into link rows. The names are
// looked up in m_mapDrawName, so RenewDrawing must have recorded the drawings before.
void CReaderEngine::OldDrawingRefs(CCsvTableFile& f, long con, const CString& photoGuid)
{
    static const char* const kRefs[3] = {"参考図１", "参考図２", "参考図３"};
    int sort = 0;
    CString first;
    for (int i = 0; i < 3; ++i) {
        CString name, guid;
        if (!f.GetField(kRefs[i], name)) return;
        if (!name.IsEmpty() && m_mapDrawName.Lookup(name, guid)) {
            // The position advances only for names that are found: if the first and third are
            // known and the second is not, the links get positions 1 and 2.
            if (!AddLink(con, ++sort, photoGuid, guid)) return;
            if (i == 0) first = guid;
        }
        // The additional text of the photo row belongs to its first drawing, so it is written as
        // soon as that one has been looked up.
        if (i == 0) {
            CString info;
            if (!f.GetField("付加情報予備", info)) return;
            if (!info.IsEmpty() && (first.IsEmpty() || !SetDrawingAddInfo(con, first, info))) return;
        }
    }
}

}  // namespace xfer
