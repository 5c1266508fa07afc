// Reference drawings: the DRAFT row and its file in the data folder, its
// image, its lock and the pictures linked to it; and the link record that
// stands for the linked drawing.
#include "Draft.h"

#include <windows.h>

#include <vector>

#include "DBSystem.h"
#include "Dib.h"
#include "DiskInfo.h"
#include "FileFuncs.h"
#include "InchRect.h"
#include "ApiFuncs.h"
#include "KeyPath.h"
#include "PhotobaseApp.h"
#include "PicPart.h"
#include "Picture.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"
#include "RegLayout.h"

namespace {

const char kTitle[] = "参考図タイトル";
const char kJpnName[] = "参考図ファイル日本語名";
const char kAddInfo[] = "付加情報予備";
const int kThumbSize = 128;

CString ConFilter(long con)
{
    CString s;
    s.Format("%s = %ld", "CON_RECNO", con);
    return s;
}

// The data folder of the key registered for "Picture", with its separator.
BOOL PictureKey(CString& key)
{
    key = "Picture";
    // An empty key counts as a failure, since Collapse would otherwise write "%%" in front of the
    // file name.
    return RegGetKeys(key) == ERROR_SUCCESS && !key.IsEmpty();
}

// The stored path of a file of the data folder: the folder replaced by the
// key placeholder.
void Collapse(CString& path, const CString& root, const CString& key)
{
    CString folder = root;
    // The separator is replaced together with the folder: with root D:\Data and key K,
    // D:\Data\a.jpg becomes %K%a.jpg.
    if (folder.Right(1) != "\\") folder += "\\";
    path.Replace(folder, "%" + key + "%");
}

// A packed DIB (header, colours and bits in one block) of a bitmap.
std::vector<BYTE> Pack(CDib& dib)
{
    std::vector<BYTE> block;
    // An incomplete bitmap gives an empty block, which AddDraft takes as having nothing to store.
    if (!dib.m_lpBMIH || !dib.m_lpImage) return block;
    int head = dib.GetSizeHeader();
    DWORD bits = dib.GetSizeImage();
    block.resize(head + bits);
    memcpy(block.data(), dib.m_lpBMIH, head);
    memcpy(block.data() + head, dib.m_lpImage, bits);
    return block;
}

}  // namespace

// ================================================================= CDraft

CDraft::CDraft(long id, long conId, CDatabase* db) : m_nID(id), m_nConID(conId), m_bLockFlag(0)
{
    m_pDatabase = db;
    // The names are read once and the row is closed again, so they can be asked for without Init.
    // With id 0 only the column descriptions are loaded.
    CRecset rs(db);
    CString filter;
    filter.Format("%s = %ld", "DRA_RECNO", id);
    if (ReadFieldInfo(rs, "DRAFT", filter)) {
        if (id != 0 && !rs.IsEOF()) {
            rs.GetField(kTitle, m_strName);
            rs.GetField(kJpnName, m_strJPFName);
            rs.GetField(kAddInfo, m_strAddInfo);
        }
        try {
            rs.RClose();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
}

CDraft::~CDraft()
{
    if (m_nOpen > 0) {
        // One exit then closes the row, however many opens were left.
        m_nOpen = 1;
        rec::SafeExit(this);
    }
}

void CDraft::Init()
{
    // Only the first open runs a query; nested ones share the same recordset and its pending
    // changes.
    if (m_nOpen > 0) {
        ++m_nOpen;
        return;
    }
    CRecset* rs = new CRecset(m_pDatabase);
    // A drawing taken through a construction opens only when it is one of
    // that construction's.
    if (m_nConID > 0)
        rs->m_strFilter.Format("%s = %ld AND %s = %ld", "DRA_RECNO", m_nID, "CON_RECNO", m_nConID);
    else
        rs->m_strFilter.Format("%s = %ld", "DRA_RECNO", m_nID);
    int opened = 0;
    try {
        opened = rs->Open("SELECT * FROM DRAFT") && !rs->IsEOF();
    } catch (CDBException* e) {
        e->Delete();
    }
    // A missing row leaves the count at 0 and m_pRecset NULL. Callers have to check one of them,
    // as nothing is returned.
    if (!opened) {
        delete rs;
        return;
    }
    m_pRecset = rs;
    m_nOpen = 1;
}

int CDraft::SetField(const char* name, CString& value)
{
    int r = CDBRecord::SetField(name, value);
    // The cached names follow only a write that the recordset accepted.
    if (r > 0 && name) {
        if (strcmp(name, kTitle) == 0) m_strName = value;
        else if (strcmp(name, kJpnName) == 0) m_strJPFName = value;
        else if (strcmp(name, kAddInfo) == 0) m_strAddInfo = value;
    }
    return r;
}

namespace {

// Sets one column through the row, opening it for the call when needed.
void SetThroughRow(CDraft* d, const char* name, const char* text)
{
    CString v = text ? text : "";
    // If the row is already open this just raises the count, and the row stays open for its owner
    // afterwards.
    d->Init();
    d->SetField(name, v);
    rec::SafeExit(d);
}

}  // namespace

void CDraft::SetName(const char* name)
{
    SetThroughRow(this, kTitle, name);
    // Set here as well, because SetField leaves the member alone when no row could be opened.
    m_strName = name ? name : "";
}

void CDraft::SetJPFName(const char* name)
{
    SetThroughRow(this, kJpnName, name);
    m_strJPFName = name ? name : "";
}

void CDraft::SetAddInfo(const char* text)
{
    SetThroughRow(this, kAddInfo, text);
    m_strAddInfo = text ? text : "";
}

// ------------------------------------------------------------------ files

int CDraft::IsAvailableFile(const char* path) { return CImageDll().ExtCheck(path) >= 0 ? 1 : 0; }

int CDraft::AddDraft(const char* source) { return AddDraft(source, CImageDll().ExtCheck(source)); }

// Stores a copy of the file and describes it in the row, which must be open, since SetField does
// nothing on a closed one. Gives 1, or -1 if the file could not be stored or its image not loaded.
int CDraft::AddDraft(const char* source, int type)
{
    CString jpn = rec::ShownName(source);
    CString src = source ? source : "", dest;
    DWORD serial = 0;
    UINT drive = 0;
    // src goes in by reference and names the new file after a conversion, so the dimensions and
    // size below describe what was stored, not what was handed in.
    if (!CopyDraFile(dest, src, m_nID, serial, drive)) return -1;
    rec::ConvStd(jpn);
    CString label = rec::MakeLabel(serial, drive);
    SetField(kJpnName, jpn);
    SetField("DRA_LABEL", label);
    SetField("DRA_SAVEPATH", dest);

    CImageDll image;
    CDib reduced;
    // The .0 matters: 128 / 300.0 is about 0.427, while whole numbers would divide to 0.
    CInchRect fit(0, 0, kThumbSize / 300.0, kThumbSize / 300.0);
    // Loading a small image proves that the file can be decoded, and supplies figures if its
    // details cannot be read.
    if (!image.loadImageFile(reduced, src, &fit, NULL, NULL, 0)) {
        if (m_pRecset) m_pRecset->Dispose();
        return -1;
    }
    unsigned long w = 0, h = 0, b = 0;
    if (!image.GetInfoImage(src, w, h, b)) {
        CSize size = reduced.GetDimensions();
        w = size.cx;
        h = size.cy;
        b = reduced.m_lpBMIH ? reduced.m_lpBMIH->biBitCount : 0;
        // For type 3 a depth of 24 is recorded as 8, while 1 or 4 bits stay as they are.
        if (type == 3 && b > 7) b = 8;
    }
    int color = (int)b, width = (int)w, height = (int)h;
    SetField("DRA_COLOR", color);
    SetField("DRA_WIDTH", width);
    SetField("DRA_HEIGHT", height);
    if (image.IsTiffG3(src) || image.IsTiffG4(src)) {
        CString tiff = "image/tiff";
        SetField("DRA_IMAGETYPE", tiff);
    }
    DWORD size = 0;
    GetFileSizeByName(src, &size);
    int fileSize = (int)size;
    SetField("DRA_FILESIZE", fileSize);
    return 1;
}

// Puts the file into the data folder by one of three ways: a DXF becomes a JPEG, copy mode 2
// converts, and anything else is copied. dest comes back in its stored form with the key; source
// names the file to examine. 0 means failure.
int CDraft::CopyDraFile(CString& dest, CString& source, long number, DWORD& serial, UINT& driveType)
{
    char ext[MAX_PATH] = "";
    strncpy(ext, rec::ExtName(source), sizeof ext - 1);
    CString root;
    if (!MakeDraFileName(dest, root, ext, (int)number)) return 0;
    CImageDll image;
    const int mode = CDBSystem::m_progJpeg ? 2 : 1;
    int result = 0;
    // Tested ahead of the copy mode, so a DXF is turned into an image in every mode.
    if (_stricmp(rec::ExtName(source), ".dxf") == 0) {
        result = image.ConvDxf2Jpeg(source, dest, CDBSystem::m_jpegQuality, mode);
        if (result) source = dest;
    } else if (CDBSystem::m_copyMode == 2) {
        char target[MAX_PATH * 2] = "";
        strncpy(target, dest, sizeof target - 1);
        result = image.FileConv(source, target, CDBSystem::m_jpegQuality, 1);
        // FileConv gets the name in a writable buffer, so it is read back in case it was changed.
        dest = target;
        source = dest;
    } else {
        result = CopyFileChkSpace(source, dest, 0);
    }
    if (!result) return 0;
    // A copy can bring attributes such as read-only along, which would stop the file from being
    // deleted later.
    SetFileAttributes(dest, FILE_ATTRIBUTE_NORMAL);
    ScopedDiskVol(dest, serial, driveType);
    CString key;
    if (!PictureKey(key)) return 0;
    // This comes last because the calls above need the real path. source was assigned earlier and
    // keeps it.
    Collapse(dest, root, key);
    return result;
}

int CDraft::AddDraft(CDib& dib)
{
    // The call below works on a pointer into this block, so the block has to live until it
    // returns.
    std::vector<BYTE> block = Pack(dib);
    return block.empty() ? 0 : AddDraft((BITMAPINFO*)block.data());
}

// Stores a bitmap held in memory as a JPEG and fills in the row. Gives 0 if the file could not be
// made or its key is missing, and -1 if the file just written cannot be loaded.
int CDraft::AddDraft(BITMAPINFO* bits)
{
    if (!bits) return 0;
    CString path, root, key;
    char ext[8] = ".jpg";
    if (!MakeDraFileName(path, root, ext, (int)m_nID)) return 0;
    CImageDll image;
    if (!image.MakeImageFile(path, bits, CDBSystem::m_jpegQuality, CDBSystem::m_progJpeg, NULL)) return 0;
    DWORD serial = 0;
    UINT drive = 0;
    GetDiskVol(path, serial, drive);
    CString label = rec::MakeLabel(serial, drive);
    SetField("DRA_LABEL", label);
    if (!PictureKey(key)) return 0;
    // The path is collapsed in a copy, because the real one is still needed to load and measure
    // the file.
    CString stored = path;
    Collapse(stored, root, key);
    SetField("DRA_SAVEPATH", stored);
    CDib reduced;
    CInchRect fit(0, 0, kThumbSize / 300.0, kThumbSize / 300.0);
    if (!image.loadImageFile(reduced, path, &fit, NULL, NULL, 0)) {
        if (m_pRecset) m_pRecset->Dispose();
        return -1;
    }
    unsigned long w = 0, h = 0, b = 0;
    if (image.GetInfoImage(path, w, h, b)) {
        int color = (int)b, width = (int)w, height = (int)h;
        SetField("DRA_COLOR", color);
        SetField("DRA_WIDTH", width);
        SetField("DRA_HEIGHT", height);
    }
    DWORD size = 0;
    GetFileSizeByName(path, &size);
    int fileSize = (int)size;
    SetField("DRA_FILESIZE", fileSize);
    return 1;
}

namespace {

// An open row is asked first, since it can hold changes not yet in the database; otherwise a
// single query fetches the column.
CString ColumnOf(CDraft* d, const char* name)
{
    CString v;
    if (d->m_pRecset && d->m_pRecset->IsOpen())
        d->m_pRecset->GetField(name, v);
    else
        d->GetFieldData(name, v);
    return v;
}

}  // namespace

// Gives the real path of the file. A path that does not expand through its key is searched for on
// its medium when the label's type is 2 or 5, and an empty string means it was not found there.
// For other types the path is returned without a search.
CString CDraft::GetDraFileName()
{
    CString path = ColumnOf(this, "DRA_SAVEPATH");
    if (ExpandKeyPath(path, NULL)) return path;
    DWORD serial = 0;
    int type = 0;
    rec::ParseLabel(ColumnOf(this, "DRA_LABEL"), serial, type);
    if (type == 2 || type == 5) {
        CString media = ColumnOf(this, "DRA_MEDIA");
        if (!FindFileOnMedia(media, serial, type, path, 1)) return CString();
    }
    return path;
}

// Builds a path to show: folder and extension of the stored file with the base of the Japanese
// name. D:\d\0012.jpg with the name plan.bmp gives D:\d\plan.jpg, which need not exist on disk.
CString CDraft::GetDraJpnName()
{
    CString path = ColumnOf(this, "DRA_SAVEPATH");
    ExpandKeyPath(path, NULL);
    CString jpn = ColumnOf(this, kJpnName);
    CString base = jpn.IsEmpty() ? rec::BaseName(path) : rec::BaseName(jpn);
    return rec::FolderOf(path) + base + rec::ExtName(path);
}

int CDraft::IsCopyDra()
{
    CString path = ColumnOf(this, "DRA_SAVEPATH");
    return ExpandKeyPath(path, NULL) ? 1 : 0;
}

// Only a stored copy inside a data folder is ever deleted.
int CDraft::DelDraFile()
{
    CString path;
    // The two ways of reading report success differently, so the query's SQL_SUCCESS, which is 0,
    // is turned into 1.
    int r = m_pRecset && m_pRecset->IsOpen() ? m_pRecset->GetField("DRA_SAVEPATH", path)
                                             : (GetFieldData("DRA_SAVEPATH", path) == SQL_SUCCESS ? 1 : 0);
    CString file;
    // A file outside the data folders stays where it is, and the positive result still counts as
    // success.
    if (r <= 0 || !rec::DataFolderFile(path, file)) return r;
    return rec::RemoveFile(file) ? 1 : 0;
}

// Loads the whole image for a size of 0 or less. Otherwise it is first loaded reduced and then
// brought to the wanted size with 24 bits, which avoids holding the full image in memory.
int CDraft::LoadDib(CDib& dib, int size)
{
    CString path = ColumnOf(this, "DRA_SAVEPATH");
    DWORD serial = 0;
    int type = 0;
    rec::ParseLabel(ColumnOf(this, "DRA_LABEL"), serial, type);
    if (!ExpandKeyPath(path, NULL) && (type == 2 || type == 5)) {
        CString media = ColumnOf(this, "DRA_MEDIA");
        if (!FindFileOnMedia(media, serial, type, path, 1)) return 0;
    }
    // Emptied only once the search is over, so a file missing from its medium leaves the caller's
    // image untouched.
    dib.Empty();
    CImageDll image;
    if (size <= 0) {
        CInchRect full;
        return image.loadImageFile(dib, path, &full, NULL, NULL, 0) ? 1 : 0;
    }
    CDib work;
    CInchRect fit(0, 0, size / 300.0, size / 300.0);
    if (!image.loadImageFile(work, path, &fit, NULL, NULL, 0)) return 0;
    return ConvThumbnailStaged(dib, work, size, 24) ? 1 : 0;
}

// ------------------------------------------------------------------ lock

short CDraft::GetFieldData(const char* name, CString& value)
{
    // Goes to the table directly rather than through the recordset, so it works on a closed
    // drawing.
    return rec::GetColumn(m_pDatabase, "DRAFT", "DRA_RECNO", m_nID, name, value);
}

short CDraft::SetFieldData(const char* name, CString& value)
{
    return rec::SetColumn(m_pDatabase, "DRAFT", "DRA_RECNO", m_nID, name, value);
}

int CDraft::IsLock(int)
{
    // Without bit 8 in the permissions the answer is 3 and the database is not asked: 7 & 8 is 0,
    // while 12 & 8 is 8. The parameter plays no part.
    if (!(CDBSystem::m_pic_perm & 8)) return 3;
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    return rec::LockHolderState(m_pDatabase, holder);
}

int CDraft::SetLock()
{
    return rec::TakeRowLock(m_pDatabase, "DRAFT", "DRA_RECNO", m_nID, !(CDBSystem::m_pic_perm & 8));
}

int CDraft::ClearLock()
{
    // In other states the column is left alone, so the entry of another holder is not wiped out.
    // The result is 1 either way.
    if (IsLock() == 1) {
        CString none;
        SetFieldData("DB_CONNECT", none);
    }
    return 1;
}

void CDraft::GetOwnerID(CString& id) { GetFieldData("DB_CONNECT", id); }

void CDraft::GetOwnerName(CString& text)
{
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    rec::OwnerPhrase(m_pDatabase, holder, text);
}

// --------------------------------------------------------- linked pictures

int CDraft::GetLinkPicGuidArray(CStringArray& guids)
{
    CString guid = ColumnOf(this, "参考図GUID");
    CStringArray found;
    if (!rec::QueryColumn(m_pDatabase,
                          "SELECT [写真GUID] FROM DRAFTLINK WHERE CON_RECNO = ? AND [参考図GUID] = ? ORDER BY DLK_RECNO",
                          {m_nConID, (LPCTSTR)guid}, found) ||
        found.GetSize() == 0)
        return 0;
    // Entries already in guids are kept and the new ones follow. On 0, for a failed query or no
    // links, the array is unchanged.
    guids.Append(found);
    return 1;
}

CPicture* CDraft::GetLinkPicture(const char* guid)
{
    CRecset rs(m_pDatabase);
    rs.m_strFilter = ConFilter(m_nConID) + " AND [写真GUID] = " + rec::Lit(m_pDatabase, guid ? guid : "");
    try {
        if (!rs.Open("SELECT PIC_RECNO, [写真タイトル] FROM PICTURE") || rs.IsEOF()) return NULL;
        // If several pictures carry the same identifier, the last row is taken.
        rs.MoveLast();
        int id = 0;
        CString title;
        rs.GetField("PIC_RECNO", id);
        rs.GetField("写真タイトル", title);
        rs.RClose();
        // A new object is made for this call and belongs to the caller.
        CPicture* pic = new CPicture(id, NULL, m_pDatabase, NULL, 0, NULL);
        pic->SetName(title);
        return pic;
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}

// ============================================================= CDraftLink

CDraftLink::CDraftLink(long id, long conId, CDatabase* db) : m_nID(id), m_nConID(conId)
{
    m_pDatabase = db;
    CRecset rs(db);
    CString filter;
    filter.Format("%s = %ld", "DLK_RECNO", id);
    // Opened just to learn the columns, then closed; the values wait for Init.
    if (ReadFieldInfo(rs, "DRAFTLINK", filter)) {
        try {
            rs.RClose();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
}

CDraftLink::~CDraftLink()
{
    if (m_nOpen > 0) {
        m_nOpen = 1;
        rec::SafeExit(this);
    }
}

void CDraftLink::Init()
{
    if (m_nOpen > 0) {
        ++m_nOpen;
        return;
    }
    CRecset* rs = new CRecset(m_pDatabase);
    // The construction is part of the filter in every case, whereas CDraft leaves it out when its
    // number is not positive.
    rs->m_strFilter.Format("%s = %ld AND %s", "DLK_RECNO", m_nID, (LPCTSTR)ConFilter(m_nConID));
    int opened = 0;
    try {
        opened = rs->Open("SELECT * FROM DRAFTLINK") && !rs->IsEOF();
    } catch (CDBException* e) {
        e->Delete();
    }
    if (!opened) {
        delete rs;
        return;
    }
    m_pRecset = rs;
    m_nOpen = 1;
}

void CDraftLink::Exit() { CDBRecord::Exit(); }

// Makes a new object on each call, which the caller must delete. It is separate from the drawing
// in a box's list, so names cached there do not follow changes made through the link.
CDraft* CDraftLink::GetDraft()
{
    // The drawing's identity is in the link row; a closed link is opened
    // for the question.
    Init();
    CString guid;
    if (m_pRecset) m_pRecset->GetField("参考図GUID", guid);
    // Only undoes the Init above: a link that was open before stays open.
    rec::SafeExit(this);
    if (guid.IsEmpty()) return NULL;
    // The default of -1 tells a missing drawing apart from a real number.
    long no = rec::QueryNumber(m_pDatabase, "SELECT DRA_RECNO FROM DRAFT WHERE [参考図GUID] = ? AND CON_RECNO = ?",
                               {(LPCTSTR)guid, m_nConID}, -1);
    return no < 0 ? NULL : new CDraft(no, m_nConID, m_pDatabase);
}

namespace {

// Runs an operation on the linked drawing, opened for it; the fallback
// answers when the drawing is gone.
template <class R, class F>
R WithDraft(CDraftLink* link, R fallback, F op)
{
    // The temporary drawing is deleted before returning, so op must hand back a value and not a
    // reference or pointer into it.
    CDraft* d = link->GetDraft();
    if (!d) return fallback;
    d->Init();
    R r = op(d);
    rec::SafeExit(d);
    delete d;
    return r;
}

}  // namespace

int CDraftLink::GetField(const char* name, CString& value)
{
    // The three names belong to the drawing, not to the link row, and are fetched from there. The
    // answer is 1 even when the drawing is gone, with value then empty.
    if (name && strcmp(name, kJpnName) == 0) return value = JPFName(), 1;
    if (name && strcmp(name, kTitle) == 0) return value = DraName(), 1;
    if (name && strcmp(name, kAddInfo) == 0) return value = AddInfo(), 1;
    return CDBRecord::GetField(name, value);
}

int CDraftLink::SetField(const char* name, CString& value)
{
    // Written through to the drawing, so the change shows in every link to it.
    if (name && strcmp(name, kJpnName) == 0) return SetJPFName(value), 1;
    if (name && strcmp(name, kTitle) == 0) return SetName(value), 1;
    if (name && strcmp(name, kAddInfo) == 0) return SetAddInfo(value), 1;
    return CDBRecord::SetField(name, value);
}

CString CDraftLink::DraName()
{
    return WithDraft(this, CString(), [](CDraft* d) { return d->DraName(); });
}

CString CDraftLink::JPFName()
{
    return WithDraft(this, CString(), [](CDraft* d) { return d->JPFName(); });
}

CString CDraftLink::AddInfo()
{
    return WithDraft(this, CString(), [](CDraft* d) { return d->AddInfo(); });
}

void CDraftLink::SetName(const char* name)
{
    // WithDraft needs a value to return, so a call without one is followed by a 0 that nobody
    // uses.
    WithDraft(this, 0, [&](CDraft* d) { return d->SetName(name), 0; });
}

void CDraftLink::SetJPFName(const char* name)
{
    WithDraft(this, 0, [&](CDraft* d) { return d->SetJPFName(name), 0; });
}

void CDraftLink::SetAddInfo(const char* text)
{
    WithDraft(this, 0, [&](CDraft* d) { return d->SetAddInfo(text), 0; });
}

int CDraftLink::LoadDib(CDib& dib, int size)
{
    return WithDraft(this, 0, [&](CDraft* d) { return d->LoadDib(dib, size); });
}

CString CDraftLink::GetDraFileName()
{
    return WithDraft(this, CString(), [](CDraft* d) { return d->GetDraFileName(); });
}

CString CDraftLink::GetDraJpnName()
{
    return WithDraft(this, CString(), [](CDraft* d) { return d->GetDraJpnName(); });
}

int CDraftLink::IsLock(int check)
{
    return WithDraft(this, 0, [&](CDraft* d) { return d->IsLock(check); });
}

int CDraftLink::SetLock()
{
    // A drawing that is gone has no row to lock, and the answer is then 1.
    return WithDraft(this, 1, [](CDraft* d) { return d->SetLock(); });
}

int CDraftLink::ClearLock()
{
    return WithDraft(this, 1, [](CDraft* d) { return d->ClearLock(); });
}

void CDraftLink::ClearLockFlag()
{
    WithDraft(this, 0, [](CDraft* d) { return d->ClearLockFlag(), 0; });
}

short CDraftLink::GetFieldData(const char* name, CString& value)
{
    // The cast makes the template return a short like the method itself. For a missing drawing the
    // result is 0, the same number as SQL_SUCCESS, and value is not touched.
    return WithDraft(this, (short)0, [&](CDraft* d) { return d->GetFieldData(name, value); });
}

short CDraftLink::SetFieldData(const char* name, CString& value)
{
    return WithDraft(this, (short)0, [&](CDraft* d) { return d->SetFieldData(name, value); });
}

void CDraftLink::GetOwnerName(CString& text)
{
    WithDraft(this, 0, [&](CDraft* d) { return d->GetOwnerName(text), 0; });
}

void CDraftLink::GetOwnerID(CString& id)
{
    WithDraft(this, 0, [&](CDraft* d) { return d->GetOwnerID(id), 0; });
}
