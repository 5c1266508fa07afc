// The image information of a picture: size, colours, file size, thumbnail,
// Exif date and time, the camera memo and the sorting it asks for, the
// cached file information, pictures made from bitmaps, and the cursor over
// pictures without their thumbnails.
#include "Picture.h"

#include <windows.h>

#include <stdio.h>

#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "Dib.h"
#include "DiskInfo.h"
#include "FSExifToolKit.h"
#include "FileFuncs.h"
#include "InchRect.h"
#include "ApiFuncs.h"
#include "KeyPath.h"
#include "MessageDlg.h"
#include "PhotobaseApp.h"
#include "PicPart.h"
#include "PictureLookAhead.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"
#include "RegLayout.h"

namespace {

// The display text for a photo without an Exif date. GetPhotoFileInfo swaps it for the short
// marker below when it fills the cache column ExifDate1 and swaps it back when it reads the cache,
// so both constants must keep meaning the same thing.
const char kNoExifText[] = "【Exif情報がありません】";
const char kNoExif[] = "NOEXIF";
const int kThumbSize = 128;
// The order matters: SetImageInfo puts memo value i into column i, and DividePicture hands the
// columns to CreateXmlCab in this same order.
const char* const kClassColumns[6] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};

// The answer to the camera memo question lasts for the process.
int g_memoAnswer = IDYES;

// The reduced image of a file: at most 128 pixels at 300 dpi each way.
int LoadReduced(CImageDll& image, CDib& dib, const char* path)
{
    CInchRect fit(0, 0, kThumbSize / 300.0, kThumbSize / 300.0);
    return image.loadImageFile(dib, path, &fit, NULL, NULL, 0);
}

// A JPEG file ends with its end-of-image marker; a file cut short ends in
// the middle of its data. The marker is looked for near the end, where
// some writers leave a few padding bytes after it.
BOOL JpegComplete(const char* path)
{
    // Sharing for writing lets the open succeed while another program still holds the file open
    // for writing.
    HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    DWORD high = 0;
    DWORD size = GetFileSize(h, &high);
    unsigned char tail[4096];
    // A file shorter than the buffer is read whole, a longer one by its last 4096 bytes: 1000
    // bytes give want = 1000, 10000 bytes give 4096, read from offset 5904. A nonzero high part
    // means 4 GB or more, so the low part alone must not decide.
    DWORD want = high == 0 && size < sizeof tail ? size : (DWORD)sizeof tail, got = 0;
    BOOL ok = FALSE;
    // A file of fewer than 4 bytes is not read at all and counts as incomplete.
    if (want >= 4) {
        LONG move = -(LONG)want;
        SetFilePointer(h, move, NULL, FILE_END);
        // A short read counts as incomplete too. The marker FF D9 is accepted anywhere in the
        // tail, which allows for up to 4094 bytes after it.
        if (ReadFile(h, tail, want, &got, NULL) && got == want)
            for (DWORD i = 0; i + 1 < got && !ok; ++i) ok = tail[i] == 0xFF && tail[i + 1] == 0xD9;
    }
    CloseHandle(h);
    return ok;
}

// A size that cannot be read becomes 0, so callers store 0 instead of an error code.
DWORD FileSizeOf(const char* path)
{
    DWORD size = 0;
    return GetFileSizeByName(path, &size) < 0 ? 0 : size;
}

// The size, colours and file size of the picture a row stores, and whether
// it is a TIFF in fax coding. The reduced picture answers for a file whose
// header tells no size.
void ReadSizes(CImageDll& image, const char* working, int type, CDib& reduced, rec::PreparedImage& out)
{
    // Width, height and depth come from the file at working. Only when GetInfoImage fails do they
    // come from the reduced bitmap, and then they are the reduced measures.
    if (!image.GetInfoImage(working, out.width, out.height, out.bits)) {
        CSize size = reduced.GetDimensions();
        out.width = size.cx;
        out.height = size.cy;
        out.bits = reduced.m_lpBMIH ? reduced.m_lpBMIH->biBitCount : 0;
        // In this fallback a type 3 picture is given at most 8 bits: 24 becomes 8, while 4 stays
        // 4. Without a bitmap header the depth is 0.
        if (type == 3 && out.bits >= 8) out.bits = 8;
    }
    out.fileSize = (int)FileSizeOf(working);
    out.faxTiff = image.IsTiffG3(working) || image.IsTiffG4(working);
}

// "YYYY:MM:DD HH:MM:SS" to "YYYYMMDD".
CString DateOf(const CString& text)
{
    // Only the positions count, not the separators: "2024:05:17 09:30:00" gives "20240517". A text
    // shorter than 10 characters has no full date and gives an empty string.
    if (text.GetLength() < 10) return CString();
    return text.Mid(0, 4) + text.Mid(5, 2) + text.Mid(8, 2);
}

}  // namespace

// Works in three steps: Exif date and camera memo for type 1, then reading the picture, then
// writing the size columns and the thumbnail. Returns 1 when done, 2 when the memo was also used
// to sort the photo, 0 when the user cancels the memo question, and -1 when a file cannot be read.
int CPicture::SetImageInfo(const char* path, int type, const char* second)
{
    int result = 1;
    if (type == 1) {
        if (CDBSystem::m_ExifDate) {
            char text[32] = "";
            // Nineteen characters are the full "YYYY:MM:DD HH:MM:SS". The check lets DateOf cut
            // the date and Right(8) cut the time without meeting a shortened text.
            if (FSExifToolKit::FSGetDateTimeOriginal(path, text) && strlen(text) >= 19) {
                CString date = DateOf(text);
                SetField("撮影年月日", date);
                if (CDBSystem::m_ExifTime) {
                    CString column, current;
                    column.Format("%s1", "撮影情報予備");
                    GetField(column, current);
                    // The date is overwritten on every run, but the time only fills an empty
                    // column, so a text already there is kept. "2024:05:17 09:30:00" stores
                    // "09:30:00".
                    if (current.IsEmpty()) {
                        CString time = CString(text).Right(8);
                        SetField(column, time);
                    }
                }
            }
        }
        if (CDBSystem::m_RicohDCMemo && CDBSystem::m_DCMemoEnable && !CDBSystem::IsLock(20) && !CDBSystem::IsLock(0)) {
            CRicohDCMemo memo;
            CStringArray values, titles;
            if (memo.IsAvailable() && memo.GetRDCMemo(path, &values, &titles)) {
                // At most six values are used, one for each class column.
                int n = (int)values.GetSize() < 6 ? (int)values.GetSize() : 6;
                CString question, line;
                question.Format("画像「%s」はリコーカメラメモの情報として以下の項目が設定されています。\n\n",
                                (LPCTSTR)rec::FileName(path));
                for (int i = 0; i < n; ++i) {
                    // An entry without a title is left out of the question only. Its value is
                    // still stored by index further down.
                    if (i >= titles.GetSize() || titles[i].IsEmpty()) continue;
                    line.Format("\t【%s】%s\n", (LPCTSTR)titles[i], (LPCTSTR)values[i]);
                    question += line;
                }
                question += "\nこの内容により写真の振分けを行いますか？";
                // Once m_bDCDivAll is set, the question is skipped and the answer kept in
                // g_memoAnswer decides for the following photos as well.
                if (!CDBSystem::m_bDCDivAll) {
                    static const char* const kButtons[] = {"はい", "いいえ", "キャンセル", NULL};
                    int check = 1;
                    g_memoAnswer = MessageDlg(question, "Norvix", MB_YESNOCANCEL | MB_ICONQUESTION, &check, kButtons);
                    // Cancel leaves before m_bDCDivAll is touched, so a cancel is not carried over
                    // to later photos.
                    if (g_memoAnswer == IDCANCEL) return 0;
                    // The box value works in reverse: a check that is still nonzero keeps the
                    // question coming for the next photo, and zero makes this answer hold for all.
                    CDBSystem::m_bDCDivAll = check ? 0 : 1;
                }
                if (g_memoAnswer == IDYES) {
                    for (int i = 0; i < 6; ++i) {
                        // Columns beyond the last memo value are emptied, so old classes do not
                        // mix with the new ones: three values leave columns four to six empty.
                        CString v = i < n ? values[i] : CString();
                        SetField(kClassColumns[i], v);
                    }
                    // DividePicture reads the class columns back through GetField, so they must be
                    // set before this call.
                    long box = DividePicture();
                    // The other clients of the owning box's construction
                    // are told; without a box, those of the current one.
                    CConstruction* con = m_pCabinet && m_pCabinet->ItemCon() ? m_pCabinet->ItemCon()
                                                                              : CDBSystem::m_pCurConst;
                    CString name, text;
                    CDBSystem::GetCurName(name);
                    text.Format("『%s』さんによって写真箱の内容が変更されました。\n写真箱を再ロードします。", (LPCTSTR)name);
                    if (con) CDBSystem::QueSameConUserMsg((int)con->ID(), (int)box, 1024, text);
                    result = 2;
                }
            }
        }
    }

    CImageDll image;
    // A second file counts only if it is named and differs from path. The comparison is by text,
    // so case makes a difference.
    const bool other = second && *second && CString(second) != path;
    // A file read ahead on another thread (only the photo's own file is).
    const rec::PreparedImage* ready = other ? NULL : CPictureLookAhead::Use::For(path, type);
    // Declared outside the block because ready points to it until the thumbnail is made.
    rec::PreparedImage read;
    if (!ready) {
        CDib& reduced = read.reduced;
        // A photo that cannot be read, or a JPEG cut short, is no photo.
        if ((type == 1 && !JpegComplete(path)) || !LoadReduced(image, reduced, path)) {
            // The record set is disposed before the failure is returned. None of the PIC_ columns
            // has been set by then.
            if (m_pRecset) m_pRecset->Dispose();
            return -1;
        }
        CString working = path;
        if (other) {
            // With a second file, path must still be readable, but the stored sizes describe the
            // second one. It is decoded here only when a thumbnail is wanted, since the thumbnail
            // is made from the reduced bitmap.
            if (CDBSystem::m_CreateThumb) {
                reduced.Empty();
                if (!LoadReduced(image, reduced, second)) {
                    if (m_pRecset) m_pRecset->Dispose();
                    return -1;
                }
            }
            working = second;
        }
        ReadSizes(image, working, type, reduced, read);
        ready = &read;
    }
    // From here on it makes no difference whether the values were read ahead or just now: both
    // come through the same structure.
    int color = (int)ready->bits, w = (int)ready->width, h = (int)ready->height, fileSize = ready->fileSize;
    SetField("PIC_COLOR", color);
    SetField("PIC_WIDTH", w);
    SetField("PIC_HEIGHT", h);
    SetField("PIC_FILESIZE", fileSize);
    // The image type is written only for fax-coded TIFF files; for others the column is left as it
    // is.
    if (ready->faxTiff) {
        CString tiff = "image/tiff";
        SetField("PIC_IMAGETYPE", tiff);
    }
    if (CDBSystem::m_CreateThumb) {
        CDib thumb;
        // The thumbnail is made from the reduced bitmap, not from the file again. If the
        // conversion fails, the thumbnail is left unset and the call still succeeds.
        if (ConvThumbnailStaged(thumb, const_cast<CDib&>(ready->reduced), kThumbSize, 24)) SetThumbNail(thumb);
    }
    // While a HoldImageWrite is held, the record set stays in place after success. The failure
    // exits above dispose of it in either case.
    if (m_pRecset && !rec::HoldImageWrite::Held()) m_pRecset->Dispose();
    return result;
}

// Does the file reading of SetImageInfo in advance and touches no record. On false, path and type
// are filled in but the sizes may not be, so the object must not be used as a result.
bool rec::PreparedImage::Read(const char* file)
{
    path = file;
    CImageDll image;
    type = image.ExtCheck(file);
    // Only what reads the same on any thread: a whole JPEG file.
    if (type != 1 || !JpegComplete(file)) return false;
    // The same limits as in LoadReduced, so a thumbnail made from this bitmap starts from the same
    // size as one read directly.
    CInchRect fit(0, 0, kThumbSize / 300.0, kThumbSize / 300.0);
    if (!image.LoadJpegQuiet(reduced, file, &fit)) return false;
    ReadSizes(image, file, type, reduced, *this);
    return true;
}

// Moves the picture to the box that matches its six class columns: it finds the construction, asks
// it for the box, then writes the new numbers and, if set so, a title. Returns the box number, or
// 0 when there is no construction or box, in which case no column is changed.
long CPicture::DividePicture()
{
    const char* items[7] = {NULL};
    CString values[6];
    for (int i = 0; i < 6; ++i) {
        GetField(kClassColumns[i], values[i]);
        // The pointers lead into the strings in values, so those must not be changed until
        // CreateXmlCab has returned. Empty classes are passed as NULL, and the seventh entry stays
        // NULL.
        items[i] = values[i].IsEmpty() ? NULL : (LPCTSTR)values[i];
    }
    // The current construction goes first; the one of the picture's own box is used only when
    // there is no current one.
    CConstruction* con = CDBSystem::m_pCurConst ? CDBSystem::m_pCurConst : m_pCabinet ? m_pCabinet->ItemCon() : NULL;
    if (!con) return 0;
    CCabinet* box = con->CreateXmlCab(items);
    if (!box) return 0;
    // The picture goes to the end of the box: with 12 pictures there already, it gets 13.
    int conNo = (int)con->ID(), cab = (int)box->ID(), sort = box->CountPicture() + 1;
    SetField("CON_RECNO", conNo);
    SetField("CAB_RECNO", cab);
    SetField("PIC_SORT", sort);
    if (CDBSystem::m_AutoTitle != 0) {
        CString title;
        GetField("写真タイトル", title);
        // A title already entered is kept only when the lowest bit of m_TitleUpd is set. With the
        // bit clear it is replaced, and an empty title is filled in both cases.
        if (title.IsEmpty() || !(CDBSystem::m_TitleUpd & 1)) {
            box->Init(0);
            title = CConstruction::MakeAutoTitle(box, con->GetEnterKbn());
            box->Exit();
            SetField("写真タイトル", title);
        }
    }
    return box->ID();
}

// Reads the image columns again from the file the row names. The result is that of SetImageInfo,
// or 0 when the file's medium is not found.
int CPicture::ReloadPicture()
{
    CString path, label, media;
    GetField("PIC_SAVEPATH", path);
    GetField("PIC_LABEL", label);
    GetField("PIC_MEDIA", media);
    BOOL inData = ExpandKeyPath(path, NULL);
    DWORD serial = 0;
    int type = 0;
    rec::ParseLabel(label, serial, type);
    // Only a path without a key and with label type 2 or 5 is searched for on its medium. If the
    // search fails, the call ends before any column is changed.
    if (!inData && (type == 2 || type == 5) && !FindFileOnMedia(media, serial, type, path, 1)) return 0;
    return SetImageInfo(path, CImageDll().ExtCheck(path), NULL);
}

int CPicture::ChangePicture(const char* path)
{
    // Must come first, while PIC_SAVEPATH still holds the earlier path.
    DelPicFile();
    CString stored = path ? path : "";
    // The path is stored in its key form, which ReloadPicture expands again. A NULL path is stored
    // as an empty text.
    CollapseKeyPath(stored);
    SetField("PIC_SAVEPATH", stored);
    return ReloadPicture();
}

// Writes the bitmap as a JPEG file under a new name and fills in the row to match. Returns what
// MakeImageFile gave, 0 when a step fails, and -1 on a database exception.
int CPicture::CreatePictureFromBits(BITMAPINFO* bits, CSize* size)
{
    if (!bits) return 0;
    try {
        CString path, root;
        char ext[8] = ".jpg";
        if (!MakePicFileName(path, root, ext, (int)m_nID)) return 0;
        DWORD serial = 0;
        UINT type = 0;
        GetDiskVol(path, serial, type);
        CString label = rec::MakeLabel(serial, type);
        CString key = "Picture";
        if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return 0;
        CString folder = root;
        // The closing backslash belongs to the part that is replaced. With root "D:\Pics" and key
        // K, "D:\Pics\a.jpg" is stored as "%K%a.jpg".
        if (folder.Right(1) != "\\") folder += "\\";
        CString stored = path;
        stored.Replace(folder, "%" + key + "%");
        SetField("PIC_SAVEPATH", stored);
        SetField("PIC_LABEL", label);
        CImageDll image;
        int written = image.MakeImageFile(path, bits, CDBSystem::m_jpegQuality, CDBSystem::m_progJpeg, size);
        if (!written) return 0;
        unsigned long w = 0, h = 0, b = 0;
        // The size and depth are read back from the written file, so the columns describe the JPEG
        // and not the bitmap passed in.
        image.GetInfoImage(path, w, h, b);
        int color = (int)b, width = (int)w, height = (int)h, fileSize = (int)FileSizeOf(path);
        SetField("PIC_COLOR", color);
        SetField("PIC_WIDTH", width);
        SetField("PIC_HEIGHT", height);
        SetField("PIC_FILESIZE", fileSize);
        if (CDBSystem::m_CreateThumb) {
            CDib reduced, thumb;
            if (!LoadReduced(image, reduced, path)) return 0;
            if (ConvThumbnailStaged(thumb, reduced, kThumbSize, 24)) SetThumbNail(thumb);
        }
        return written;
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
}

// Gives six names with their values, from the cache columns if they are filled and otherwise from
// the file, whose answer then fills the cache. A cached answer does not open the file.
int CPicture::GetPhotoFileInfo(int, const char* path, CStringArray& names, CStringArray& values)
{
    CString info1, info2, info3, sub1;
    GetField("ExifInfo1", info1);
    GetField("ExifInfo2", info2);
    GetField("ExifInfo3", info3);
    GetField("ExifDateSub1", sub1);
    // One filled column out of these four is enough for the cache to count. ExifDate1 alone is
    // not.
    if (!info1.IsEmpty() || !info2.IsEmpty() || !info3.IsEmpty() || !sub1.IsEmpty()) {
        CString date;
        GetField("ExifDate1", date);
        if (date == kNoExif) date = kNoExifText;
        static const char* const kNames[] = {"ファイル名", "ファイルサイズ", "画像サイズ", "フォーマット", "更新日時", "Exif撮影日時"};
        for (const char* n : kNames) names.Add(n);
        // The file name is taken from path each time and is not cached, so the order is name,
        // three information texts, update time, Exif date. GetField relies on places 4 and 5.
        values.Add(rec::FileName(path));
        values.Add(info1);
        values.Add(info2);
        values.Add(info3);
        values.Add(sub1);
        values.Add(date);
        return 1;
    }
    int r = CImageDll().GetPhotoFileInfo((char*)path, &names, &values);
    // Value 0 is the file name, so values 1 to 5 go into the five cache columns. With fewer than
    // six values nothing is cached.
    if (values.GetSize() > 5) {
        static const char* const kCache[] = {"ExifInfo1", "ExifInfo2", "ExifInfo3", "ExifDateSub1", "ExifDate1"};
        for (int i = 0; i < 5; ++i) {
            CString v = values[i + 1];
            if (i == 4 && v == kNoExifText) v = kNoExif;
            SetFieldData(kCache[i], v);
        }
    }
    return r;
}

int CPicture::GetField(const char* name, CString& value)
{
    // These two names are worked out from the file information instead of being read from a
    // column. The inner GetField calls use other names and go straight to CDBRecord, so the
    // recursion ends after one step.
    if (name && (strcmp(name, "ファイル更新日付") == 0 || strcmp(name, "Exif撮影日付") == 0)) {
        CString path;
        GetField("PIC_SAVEPATH", path);
        ExpandKeyPath(path, NULL);
        CStringArray names, values;
        if (!GetPhotoFileInfo(0, path, names, values) || values.GetSize() < 6) return 0;
        if (strcmp(name, "ファイル更新日付") == 0) {
            value = DateOf(values[4]);
        } else {
            CString v = values[5];
            // An empty text or the text for missing Exif data is passed on unchanged, as cutting a
            // date out of it would give nonsense.
            value = v.IsEmpty() || v == kNoExifText ? v : DateOf(v);
        }
        return 1;
    }
    return CDBRecord::GetField(name, value);
}

// ------------------------------------------------------------ no-image cursor

int CPicture::OpenNoImagePic(const char* filter, int forwardOnly)
{
    // Frees the record set of an earlier cursor before the pointer is overwritten.
    CloseNoImagePic();
    m_pRecset = new CRecset(m_pDatabase);
    // A forward-only cursor suits GetIDNoImagePic, which just steps ahead. MoveNoImagePic goes to
    // a row by its position and needs a cursor that can do so.
    if (forwardOnly) m_pRecset->SetDefaultType(CRecordset::forwardOnly);
    m_pRecset->m_strFilter = filter ? filter : "";
    try {
        return m_pRecset->OpenNoImagePic();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
}

int CPicture::GetIDNoImagePic(long& number)
{
    if (!m_pRecset || !m_pRecset->IsOpen() || m_pRecset->IsEOF() || m_pRecset->IsBOF()) return 0;
    int id = 0;
    m_pRecset->GetField("PIC_RECNO", id);
    number = id;
    // Moves on after reading, so repeated calls give one number after another until 0 reports the
    // end.
    m_pRecset->MoveNext();
    return 1;
}

int CPicture::MoveNoImagePic(long row)
{
    if (!m_pRecset || !m_pRecset->IsOpen() || m_pRecset->IsEOF() || m_pRecset->IsBOF()) return 0;
    try {
        m_pRecset->SetAbsolutePosition(row);
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    // A position outside the rows leaves the cursor before the first or after the last row, where
    // there is nothing to read.
    if (m_pRecset->IsEOF() || m_pRecset->IsBOF()) return 0;
    int id = 0, con = 0;
    CString guid;
    m_pRecset->GetField("PIC_RECNO", id);
    m_pRecset->GetField("CON_RECNO", con);
    m_pRecset->GetField("写真GUID", guid);
    // The object now stands for the picture of this row, and its link list is replaced to match.
    m_nID = id;
    GetItemDlk(con, guid);
    return 1;
}

void CPicture::CloseNoImagePic()
{
    if (!m_pRecset) return;
    try {
        // A failing close is swallowed so that the record set is still deleted and the pointer
        // cleared below.
        if (m_pRecset->IsOpen()) m_pRecset->RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
    delete m_pRecset;
    m_pRecset = NULL;
}

// ------------------------------------------------------------ camera memo

namespace {

// The addresses from GetProcAddress are cast to these types unchecked, so the parameters must
// match the library's exports exactly.
typedef int (*PFN_IsAvailable)();
typedef int (*PFN_Check)(const char*, int*, int*, int*);
typedef int (*PFN_Read)(const char*, int*, char*, int, char*, int, int*, int*);

HMODULE MemoLibrary()
{
    static HMODULE lib = NULL;
    static BOOL tried = FALSE;
    // The library is looked for once per process. If it is missing, later calls get NULL at once
    // without another search.
    if (!tried) {
        tried = TRUE;
        lib = LoadLibrary("RDCMemo.dll");
    }
    return lib;
}

// A run of zero-terminated texts as an array of count entries.
void ReadTexts(const char* area, int size, int count, CStringArray& out)
{
    out.RemoveAll();
    int at = 0;
    for (int i = 0; i < count && at < size; ++i) {
        // The length is limited to the rest of the area, so a last text without its zero does not
        // run past the end. For "AB", zero, "C", zero and count 2, the texts start at 0 and 3.
        int len = (int)strnlen(area + at, size - at);
        out.Add(CString(area + at, len));
        at += len + 1;
    }
}

}  // namespace

CRicohDCMemo::CRicohDCMemo() {}
CRicohDCMemo::~CRicohDCMemo() {}

int CRicohDCMemo::IsAvailable()
{
    HMODULE lib = MemoLibrary();
    PFN_IsAvailable fn = lib ? (PFN_IsAvailable)GetProcAddress(lib, "RDC_IsAvailableLib") : NULL;
    return fn ? fn() : 0;
}

int CRicohDCMemo::GetRDCMemo(const char* path, CStringArray* values, CStringArray* titles)
{
    if (!path || !values || !titles) return 0;
    HMODULE lib = MemoLibrary();
    PFN_Check check = lib ? (PFN_Check)GetProcAddress(lib, "RDC_CheckXIFFileEx") : NULL;
    PFN_Read read = lib ? (PFN_Read)GetProcAddress(lib, "RDC_GetXIFRMetaRootFile") : NULL;
    if (!check || !read) return 0;
    int format = 0, version = 0, flags = 0;
    int rc = check(path, &format, &version, &flags);
    // Result 41 is let through as well as 0; any other ends the call with both arrays untouched.
    if (rc != 0 && rc != 41) return 0;
    // The initialisers fill both areas with zeros, so entries the library does not write come out
    // as empty texts.
    char titleArea[2048] = "", valueArea[2040] = "";
    int count = 0, titleUsed = 0, valueUsed = 0;
    if (read(path, &count, titleArea, sizeof titleArea, valueArea, sizeof valueArea, &titleUsed, &valueUsed) != 0)
        return 0;
    // Each array may end up shorter than count if its area runs out, so the two can differ in
    // length. SetImageInfo therefore checks its index against titles as well.
    ReadTexts(titleArea, sizeof titleArea, count, *titles);
    ReadTexts(valueArea, sizeof valueArea, count, *values);
    return 1;
}
