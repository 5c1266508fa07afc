// The picture record: opening its PICTURE row, its fields, adding a photo
// file into the data folder, the stored file's names, the thumbnail kept
// in the row and the lock one workstation holds on the photo.
#include "Picture.h"

#include <windows.h>

#include <win/displayname.h>

#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "Dib.h"
#include "DiskInfo.h"
#include "FileFuncs.h"
#include "InchRect.h"
#include "KeyPath.h"
#include "PhotobaseApp.h"
#include "PicPart.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"
#include "RegLayout.h"
#include "StrExt.h"

// Reaches a photo's PICTURE row in two ways: through the recordset that Init opens by number or
// GUID, or column by column with direct statements when the row is closed. Adding a photo copies
// or converts its file into the data folder and records names, label and path in the open row; the
// file methods later turn that path back into a full one. The column list is shared by the
// pictures, and index-based access steps over the image column when it was not selected. The lock
// is the row's DB_CONNECT value.
CArray<CODBCFieldInfo, CODBCFieldInfo&> CPicture::m_picfieldarray;

namespace {

const char kImageColumn[] = "PIC_IMAGE";

// -1 means that the column list is still empty or lacks the image column.
int ImageIndex()
{
    for (int i = 0; i < CPicture::m_picfieldarray.GetSize(); ++i)
        if (CPicture::m_picfieldarray[i].m_strName.CompareNoCase(kImageColumn) == 0) return i;
    return -1;
}

BOOL IsTextSqlType(short t) { return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR; }

}  // namespace

CPicture::CPicture(long id, CCabinet* box, CDatabase* db, CRecset*, long, const char*)
    : m_pCabinet(box), m_nID(id), m_pThumbNail(new CDib), m_nSelectMode(1), m_nImageIndex(-1), m_nTouch(0),
      m_nLockState(0)
{
    m_pDatabase = db;
    // Reads the shared list while it is empty. With a closed database this is skipped, and a later
    // picture fills it.
    if (m_picfieldarray.GetSize() == 0 && db && db->IsOpen()) {
        CRecset rs(db);
        try {
            if (rs.Open("SELECT * FROM PICTURE Where PIC_RECNO = -1")) {
                for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
                    CODBCFieldInfo info;
                    rs.GetODBCFieldInfo(i, info);
                    m_picfieldarray.Add(info);
                }
                rs.RClose();
            }
        } catch (CDBException* e) {
            e->Delete();
        }
    }
}

CPicture::~CPicture()
{
    if (m_nOpen > 0) {
        m_nOpen = 1;
        try {
            Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    // A recordset still there at this point, counted or not, is handed to CloseNoImagePic before
    // the members go.
    if (m_pRecset) CloseNoImagePic();
    delete m_pThumbNail;
    m_pThumbNail = NULL;
    DelAllItemDlk();
    DelAllItemRsv();
}

// ---------------------------------------------------------------- opening

void CPicture::Init(int mode)
{
    // A nested opening only counts. The mode of the first one stays, so Init(1) on a picture
    // opened without its image column does not bring that column in.
    if (m_nOpen > 0) {
        ++m_nOpen;
        return;
    }
    CString filter;
    filter.Format("%s = %ld", "PIC_RECNO", m_nID);
    m_nSelectMode = mode;
    m_pRecset = new CRecset(m_pDatabase);
    m_pRecset->m_strFilter = filter;
    if (!OpenPicture(mode)) {
        // Clearing the pointer is what marks the picture as closed: the field methods test it
        // before they touch the row.
        delete m_pRecset;
        m_pRecset = NULL;
        return;
    }
    m_nOpen = 1;
}

// Opens the row by its 写真GUID. A picture constructed with number 0 gets its real number from the
// row in MakeDraftLinkInfo.
void CPicture::Init(const char* guid, int mode)
{
    if (m_nOpen > 0) {
        ++m_nOpen;
        return;
    }
    m_nSelectMode = mode;
    m_pRecset = new CRecset(m_pDatabase);
    m_pRecset->m_strFilter = "[写真GUID] = " + rec::Lit(m_pDatabase, guid);
    if (!OpenPicture(mode)) {
        delete m_pRecset;
        m_pRecset = NULL;
        return;
    }
    m_nOpen = 1;
}

// Mode 1 selects every column; other modes name the columns of tblPicture without the image, so
// the thumbnail bytes are not fetched. Answers 1 with the recordset on the row, 0 otherwise; the
// caller then drops the recordset.
int CPicture::OpenPicture(int mode)
{
    if (!m_pRecset || !m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    CString sql;
    if (mode == 1) {
        sql = "SELECT * FROM PICTURE";
    } else {
        sql = "SELECT ";
        BOOL first = TRUE;
        for (int i = 0; i < tblPicture.GetSize(); ++i) {
            if (strcmp(tblPicture[i].Name(), kImageColumn) == 0) continue;
            // The comma hangs on first and not on i, because a skipped image column at index 0
            // would otherwise leave a comma right after SELECT.
            if (!first) sql += ",";
            sql += CString("[") + tblPicture[i].Name() + "]";
            first = FALSE;
        }
        sql += " FROM PICTURE";
        m_nImageIndex = ImageIndex();
    }
    try {
        // A row that is not there leaves the picture closed.
        if (!m_pRecset->Open(sql)) return 0;
        if (m_pRecset->IsEOF()) {
            m_pRecset->RClose();
            return 0;
        }
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    MakeDraftLinkInfo();
    return 1;
}

void CPicture::MakeDraftLinkInfo()
{
    // A picture that already has its number returns here; only number 0 is replaced, and
    // GetItemDlk follows once the number is set.
    if (m_nID != 0 || !m_pRecset) return;
    int id = 0;
    m_pRecset->GetField("PIC_RECNO", id);
    m_nID = id;
    GetItemDlk();
}

// ----------------------------------------------------------------- fields

int CPicture::FieldCount()
{
    int n = (int)m_picfieldarray.GetSize();
    // Without the image column there is one field less: 20 listed columns give 19.
    return m_nSelectMode == 1 || n == 0 ? n : n - 1;
}

namespace {
// Turns an index of the reduced select into one of the shared list. With the image at 5 and a mode
// other than 1, 4 stays 4 and 5 becomes 6. This needs tblPicture to name its columns in the order
// of the table.
int ColumnIndex(int index, int mode, int image) { return mode != 1 && image >= 0 && index >= image ? index + 1 : index; }
}  // namespace

CString& CPicture::FieldName(int index)
{
    static CString none;
    int i = ColumnIndex(index, m_nSelectMode, ImageIndex());
    if (i < 0 || i >= m_picfieldarray.GetSize()) {
        none.Empty();
        return none;
    }
    return m_picfieldarray[i].m_strName;
}

long CPicture::GetFieldSize(int index)
{
    int i = ColumnIndex(index, m_nSelectMode, ImageIndex());
    if (i < 0 || i >= m_picfieldarray.GetSize()) return 0;
    const CODBCFieldInfo& f = m_picfieldarray[i];
    // The precision is a length in characters for text types only, so other types answer 0.
    return IsTextSqlType(f.m_nSQLType) ? (long)f.m_nPrecision : 0;
}

long CPicture::GetFieldSize(const char* name)
{
    for (int i = 0; name && i < m_picfieldarray.GetSize(); ++i)
        if (m_picfieldarray[i].m_strName.CompareNoCase(name) == 0)
            return IsTextSqlType(m_picfieldarray[i].m_nSQLType) ? (long)m_picfieldarray[i].m_nPrecision : 0;
    return 0;
}

int CPicture::SetField(const char* name, int& value)
{
    if (!m_pRecset) return 0;
    int current = 0;
    // An unchanged value is neither written nor marked in m_nTouch. The null test is needed for 0:
    // a null column can leave current at its starting 0, and the 0 would then never be stored.
    if (m_pRecset->GetField(name, current) > 0 && current == value && !m_pRecset->IsFieldNull((short)m_pRecset->GetFieldIndex(name)))
        return 1;
    m_nTouch |= 1;
    return m_pRecset->SetField(name, value);
}

int CPicture::SetField(const char* name, CString& value)
{
    if (!m_pRecset) return 0;
    CString current;
    // Unchanged text ends here, before the box is marked as modified.
    if (m_pRecset->GetField(name, current) > 0 && current == value) return 1;
    m_nTouch |= 1;
    // Bit 2 comes on top of bit 1, so a changed 写真区分 takes m_nTouch from 0 to 3.
    if (name && strcmp(name, "写真区分") == 0) m_nTouch |= 2;
    int r = m_pRecset->SetField(name, value);
    if (r > 0 && name && _stricmp(name, "写真タイトル") == 0) {
        // m_strName follows the title once it is written. With an empty title it shows the file
        // name in brackets, as (bridge.jpg).
        if (value.IsEmpty()) {
            CString jpn;
            m_pRecset->GetField("写真ファイル日本語名", jpn);
            m_strName = "(" + jpn + ")";
        } else {
            m_strName = value;
        }
    }
    if (m_pCabinet) m_pCabinet->SetModify(1);
    return r;
}

// The box is looked up by the CAB_RECNO of the row, not taken from m_pCabinet, which serves only
// to reach the construction.
CCabinet* CPicture::ItemOwnerCab()
{
    if (!m_pCabinet || !m_pCabinet->ItemCon()) return NULL;
    int cab = 0;
    if (m_pRecset && m_pRecset->IsOpen()) {
        m_pRecset->GetField("CAB_RECNO", cab);
    } else {
        CString v;
        if (GetFieldData("CAB_RECNO", v) != SQL_SUCCESS) return NULL;
        cab = atoi(v);
    }
    return m_pCabinet->ItemCon()->FindByID(cab);
}

// Builds the path from the box upwards. Box C in B directly under the root gives \B\C; if a parent
// is not found on the way, the names found so far stay without the leading backslash.
void CPicture::GetTreePath(CString& path)
{
    path.Empty();
    CCabinet* box = m_pCabinet;
    CConstruction* con = box ? box->ItemCon() : NULL;
    BOOL reachedRoot = FALSE;
    while (box) {
        path = path.IsEmpty() ? box->Name() : box->Name() + "\\" + path;
        CCabinet* parent = con ? con->FindByPID((int)box->ID()) : NULL;
        if (!parent) break;
        if (parent->IsRootCab()) {
            reachedRoot = TRUE;
            break;
        }
        box = parent;
    }
    if (reachedRoot) path = "\\" + path;
}

namespace {

// A column of the picture's row: through the open row, or read directly.
CString ReadColumn(CPicture* pic, const char* name)
{
    CString v;
    if (pic->m_pRecset && pic->m_pRecset->IsOpen())
        pic->m_pRecset->GetField(name, v);
    else
        pic->GetFieldData(name, v);
    return v;
}

}  // namespace

// The flag is a text column, and only exactly 1 counts as set; an empty value answers 0.
int CPicture::IsKeyPhoto() { return ReadColumn(this, "代表写真") == "1" ? 1 : 0; }
int CPicture::IsAlbPhoto() { return ReadColumn(this, "写真整理フラグ") == "1" ? 1 : 0; }

// ------------------------------------------------------------------ files

int CPicture::IsAvailableFile(const char* path)
{
    CImageDll image;
    // ExtCheck answers -1 when the image library or its export is not there, so no file is
    // accepted then. LZW-compressed TIFF is refused.
    return image.ExtCheck(path) >= 0 && !image.IsTiffLZW(path) ? 1 : 0;
}

// Reports a file that cannot be read in a message box, so the call waits for the user.
int CPicture::IsExistFile(const char* path)
{
    if (rec::FileReadable(path)) return 1;
    CString text = CString("指定された写真(") + (path ? path : "") + ")が見つかりません。";
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return 0;
}

int CPicture::AddPicture(const char* path) { return AddPicture(path, CImageDll().ExtCheck(path)); }

// Needs the row open, as SetField stores nothing without a recordset. Answers -1 when the file
// could not be stored, 0 after a database error, otherwise what SetImageInfo answers.
int CPicture::AddPicture(const char* path, int type)
{
    CString dest;
    try {
        // The file's own name, not the short alias that reaches a name code
        // page 932 cannot hold.
        CString name = rec::ShownName(path);
        CString jpn = rec::BaseName(name);
        rec::ConvStd(jpn);
        // The extension is joined after the conversion and so keeps its spelling.
        jpn += rec::ExtName(name);
        SetField("写真ファイル日本語名", jpn);
        // LarkspanFile points src at the stored file after a conversion, so SetImageInfo gets both
        // the original path and the file actually converted.
        CString src = path;
        unsigned long serial = 0;
        unsigned int drive = 0;
        if (!LarkspanFile(dest, src, m_nID, serial, drive)) return -1;
        CString label = rec::MakeLabel(serial, drive);
        SetField("PIC_LABEL", label);
        SetField("PIC_SAVEPATH", dest);
        return SetImageInfo(path, type, src);
    } catch (CDBException* e) {
        e->Delete();
        // dest is declared outside the try block so that the copy can be removed here; otherwise a
        // file would remain that no row names.
        rec::DeleteDataFile(dest);
        return 0;
    }
}

CString CPicture::RenamedFileNote(const char* path)
{
    std::string changes = win::DisplayNameChanges(path);
    if (changes.empty()) return CString();
    return rec::ShownName(path) + "（" + changes.c_str() + "）";
}

CString CPicture::RenamedFilesText(const CStringArray& notes)
{
    if (notes.GetSize() == 0) return CString();
    CString text = "次の名前には、シフトJIS（JIS X 0208）で表せない文字があるため、"
                   "その文字を近い文字に置き換えて登録しました。\n";
    // 25 notes show the first 20 and a line with dots; exactly 20 show no dots.
    for (INT_PTR i = 0; i < notes.GetSize() && i < 20; i++) text += "\n" + notes[i];
    if (notes.GetSize() > 20) text += "\n...";
    return text;
}

// Stores src under a name made from the number. On success dest holds the path in its key form,
// and serial and driveType describe the volume it lies on; 0 means failure.
int CPicture::LarkspanFile(CString& dest, CString& src, long number, unsigned long& serial, unsigned int& driveType)
{
    char ext[MAX_PATH] = "";
    strncpy(ext, rec::ExtName(src), sizeof ext - 1);
    CString root;
    if (!MakePicFileName(dest, root, ext, (int)number)) return 0;
    CImageDll image;
    int result = 0;
    const int mode = CDBSystem::m_progJpeg ? 2 : 1;
    // DXF comes first because it is turned into JPEG whatever the copy mode. Other files are
    // converted in copy mode 2 and copied in the other modes.
    if (_stricmp(rec::ExtName(src), ".dxf") == 0) {
        result = image.ConvDxf2Jpeg(src, dest, CDBSystem::m_jpegQuality, mode);
        if (result) src = dest;
    } else if (CDBSystem::m_copyMode == 2) {
        // FileConv takes a writable buffer, so dest is read back from it after the call.
        char target[MAX_PATH * 2] = "";
        strncpy(target, dest, sizeof target - 1);
        result = image.FileConv(src, target, CDBSystem::m_jpegQuality, mode);
        dest = target;
        src = dest;
    } else {
        result = CopyFileChkSpace(src, dest, 0);
    }
    if (!result) return 0;
    // A copy can carry the read-only attribute over from its source, which would block a later
    // deletion.
    SetFileAttributes(dest, FILE_ATTRIBUTE_NORMAL);
    DWORD s = 0;
    UINT t = 0;
    // Has to run while dest is still a full path; the replacement below puts the key in place of
    // the folder.
    ScopedDiskVol(dest, s, t);
    serial = s;
    driveType = t;
    CString key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return 0;
    CString folder = root;
    if (folder.Right(1) != "\\") folder += "\\";
    // With key K and root D:\Data, D:\Data\1\a.jpg becomes %K%1\a.jpg: the backslash after the
    // folder goes with it. ExpandKeyPath undoes this when the file is needed.
    dest.Replace(folder, "%" + key + "%");
    return result;
}

// Tries the key form first, then, for drive types 2 and 5, a search on the media with the serial
// from the label. Empty means that this search failed; in other cases the path is returned
// although it did not expand.
CString CPicture::GetPicFileName(int ask)
{
    CString path = ReadColumn(this, "PIC_SAVEPATH");
    if (ExpandKeyPath(path, NULL)) return path;
    DWORD serial = 0;
    int type = 0;
    rec::ParseLabel(ReadColumn(this, "PIC_LABEL"), serial, type);
    if (type == 2 || type == 5) {
        CString media = ReadColumn(this, "PIC_MEDIA");
        if (!FindFileOnMedia(media, serial, type, path, ask)) return CString();
    }
    return path;
}

CString CPicture::GetPicJpnName()
{
    CString path = ReadColumn(this, "PIC_SAVEPATH");
    ExpandKeyPath(path, NULL);
    CString jpn = ReadColumn(this, "写真ファイル日本語名");
    if (jpn.IsEmpty()) return path;
    // The extension comes from the stored file, since a conversion can change it: a photo named
    // bridge.tif and stored as .jpg answers bridge.jpg in the stored folder.
    return rec::FolderOf(path) + rec::BaseName(jpn) + rec::ExtName(path);
}

CString CPicture::GetLarkspanFileName()
{
    CString path = ReadColumn(this, "PIC_SAVEPATH");
    return ExpandKeyPath(path, NULL) ? path : CString();
}

int CPicture::IsLarkspan()
{
    CString path = ReadColumn(this, "PIC_SAVEPATH");
    return ExpandKeyPath(path, NULL) ? 1 : 0;
}

// Only a stored copy inside a data folder is ever deleted.
int CPicture::DelPicFile()
{
    CString path;
    int r = m_pRecset && m_pRecset->IsOpen() ? m_pRecset->GetField("PIC_SAVEPATH", path)
                                             : (GetFieldData("PIC_SAVEPATH", path) == SQL_SUCCESS ? 1 : 0);
    CString file;
    // Answers the result of the read when the path lies outside the data folders, so 1 can also
    // mean that there was nothing to delete.
    if (r <= 0 || !rec::DataFolderFile(path, file)) return r;
    return rec::RemoveFile(file) ? 1 : 0;
}

// -------------------------------------------------------------- thumbnail

int CPicture::SetThumbNail(CDib& dib)
{
    if (!m_pRecset) return 0;
    CByteArray bytes;
    CImageDll().SetThumbNail(bytes, dib);
    // The answer of the method is that of this write alone; file information that cannot be read
    // does not turn it into a failure.
    int r = m_pRecset->SetField(kImageColumn, bytes);
    // The cached file information follows the stored file.
    CString path = GetPicFileName(0);
    if (!path.IsEmpty()) {
        CStringArray names, values;
        // The loop reads values[1] to values[5], so at least six entries are needed; values[0] is
        // not stored.
        if (CImageDll().GetPhotoFileInfo((char*)(LPCTSTR)path, &names, &values) && values.GetSize() > 5) {
            static const char* const kCache[] = {"ExifInfo1", "ExifInfo2", "ExifInfo3", "ExifDateSub1", "ExifDate1"};
            for (int i = 0; i < 5; ++i) {
                CString v = values[i + 1];
                if (i == 4 && v == "【Exif情報がありません】") v = "NOEXIF";
                m_pRecset->SetField(kCache[i], v);
            }
        }
    }
    return r;
}

// The bitmap belongs to the picture and is reused by the next call. Without a recordset or image
// data it still holds what was decoded before; EmptyThumbNail clears it.
CDib* CPicture::GetThumbNail()
{
    if (!m_pRecset) return m_pThumbNail;
    CByteArray bytes;
    if (m_pRecset->GetField(kImageColumn, bytes) > 0) CImageDll().GetThumbNail(bytes, *m_pThumbNail);
    return m_pThumbNail;
}

void CPicture::EmptyThumbNail()
{
    if (m_pThumbNail) m_pThumbNail->Empty();
}

int CPicture::LoadDib(CDib& dib, int size)
{
    CString path = ReadColumn(this, "PIC_SAVEPATH");
    CString label = ReadColumn(this, "PIC_LABEL");
    DWORD serial = 0;
    int type = 0;
    rec::ParseLabel(label, serial, type);
    if (!ExpandKeyPath(path, NULL) && (type == 2 || type == 5)) {
        CString media = ReadColumn(this, "PIC_MEDIA");
        if (!FindFileOnMedia(media, serial, type, path, 1)) return 0;
    }
    dib.Empty();
    CImageDll image;
    // A size below 1 asks for the whole image, loaded straight into dib.
    if (size < 1) {
        CInchRect full;
        return image.loadImageFile(dib, path, &full, NULL, NULL, 0) ? 1 : 0;
    }
    CDib work;
    // Size 150 gives a rectangle of 0.5 by 0.5; an integer division would give 0. The image is
    // loaded to this rectangle first and then brought to size.
    CInchRect fit(0, 0, size / 300.0, size / 300.0);
    if (!image.loadImageFile(work, path, &fit, NULL, NULL, 0)) return 0;
    return ConvThumbnailStaged(dib, work, size, 24) ? 1 : 0;
}

// ------------------------------------------------------------------- lock

int CPicture::IsLock(int check)
{
    // Without permission bit 8 the answer is 3 before anything else is looked at. Check 0 gives
    // the remembered state without asking the database; other values read the holder afresh.
    if (!(CDBSystem::m_pic_perm & 8)) return 3;
    if (check == 0) return m_nLockState;
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    return rec::LockHolderState(m_pDatabase, holder);
}

int CPicture::SetLock()
{
    const bool rightless = !(CDBSystem::m_pic_perm & 8);
    // While another session moves the box's photos nothing of the row is
    // written, so a free lock cannot be taken; one already held stays.
    if (!rightless && m_pCabinet && m_pCabinet->IsMovePic()) {
        const int held = IsLock(1) == 1;
        m_nLockState = held ? 1 : 2;
        return held ? 1 : 0;
    }
    int r = rec::TakeRowLock(m_pDatabase, "PICTURE", "PIC_RECNO", m_nID, rightless);
    // The state kept for IsLock(0) is the outcome: a lock found free and
    // taken reads as this client's (1), not as free, so that lists show it
    // as held here; one whose write did not read back is another's (2).
    m_nLockState = rightless ? 3 : (r ? 1 : 2);
    return r;
}

// Empties DB_CONNECT only when this client holds the lock, so another holder's entry stays.
// Answers 1 also when there was nothing to release.
int CPicture::ClearLock()
{
    if (IsLock(1) == 1) {
        CString none;
        rec::SetColumn(m_pDatabase, "PICTURE", "PIC_RECNO", m_nID, "DB_CONNECT", none);
    }
    return 1;
}

void CPicture::GetOwnerID(CString& id) { GetFieldData("DB_CONNECT", id); }

void CPicture::GetOwnerName(CString& text)
{
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    rec::OwnerPhrase(m_pDatabase, holder, text);
}

// Reads by number, so it works on a closed picture; one constructed with number 0 for a GUID has
// to be opened first.
short CPicture::GetFieldData(const char* name, CString& value)
{
    return rec::GetColumn(m_pDatabase, "PICTURE", "PIC_RECNO", m_nID, name, value, 0);
}

short CPicture::SetFieldData(const char* name, CString& value)
{
    // Nothing is written while another session moves the box's photos.
    if (m_pCabinet && m_pCabinet->IsMovePic()) return 0;
    // Goes straight to the table by number, past the open recordset and without marking m_nTouch.
    return rec::SetColumn(m_pDatabase, "PICTURE", "PIC_RECNO", m_nID, name, value);
}
