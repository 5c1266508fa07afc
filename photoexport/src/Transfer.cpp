// Copying the planned entries onto a disk: document files as they are,
// photos and drawings under their delivery names (converted and reduced as
// asked), the shooting date into the Exif dates, and the building-repair
// layout of photos with their drawings and descriptions.
#include "XmlExpJob.h"

#include <win/codepage.h>
#include <win/filecopy.h>
#include <win/pathmap.h>
#include <win/savefile.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "ApiCursors.h"
#include "DiskInfo.h"
#include "FSExifToolKit.h"
#include "FileFuncs.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "StrExt.h"
#include "imgfile.h"

namespace {

using pe::Exists;

// The last error as the system words it, "不明なエラー" without one.
CString LastErrorText()
{
    DWORD err = GetLastError();
    if (!err) return "不明なエラー";
    char buf[512] = "";
    if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, err, 0, buf, sizeof buf, NULL))
        return "不明なエラー";
    CString s = buf;
    s.TrimRight("\r\n ");
    return s;
}

// A relative delivery name stays below the folder it is written into.
bool IsContainedName(const CString& name)
{
    if (name.IsEmpty() || name[0] == '\\' || name[0] == '/') return false;
    if (name.GetLength() >= 2 && name[1] == ':') return false;
    CString rest = name;
    rest.Replace('/', '\\');
    while (!rest.IsEmpty()) {
        int cut = rest.Find('\\');
        CString part = cut < 0 ? rest : rest.Left(cut);
        rest = cut < 0 ? CString() : rest.Mid(cut + 1);
        if (part.IsEmpty() || part == "." || part == "..") return false;
    }
    return true;
}

bool IsCcitt(const char* path) { return FileCheck::IsTiffG3(path) || FileCheck::IsTiffG4(path); }

// Copies a file under a name into a folder that this delivery made. The
// folder is mapped once and the name joined to it as it is: the delivery
// made the folder empty and planned its names unique, so no other spelling
// of the name can be there and the folder is never searched for one. The
// source's share modes are honoured. 1 copied, 0 failed, -1 when the name
// is taken (exclusive copies only).
int CopyIntoFolder(const char* source, const char* folder, const CString& name, bool exclusive)
{
    std::string from, dir;
    if (!win::ToLinuxPath(source, from) || !win::ResolvePath(folder, dir)) return 0;
    HANDLE share = CreateFile(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (share == INVALID_HANDLE_VALUE) return 0;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0) close(in);
        CloseHandle(share);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::string to = dir + "/" + win::ToUtf8((LPCTSTR)name);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), st.st_mode & 0777);
    if (out < 0) {
        int e = errno;
        close(in);
        CloseHandle(share);
        SetLastError(win::ErrorFromErrno(e));
        return e == EEXIST ? -1 : 0;
    }
    bool ok = true;
    for (off_t left = st.st_size; left > 0;) {
        ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)left, 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;  // the file got shorter
        // File systems that cannot copy in the kernel: through a buffer.
        char buf[65536];
        for (;;) {
            ssize_t r = read(in, buf, sizeof buf);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                ok = r == 0;
                break;
            }
            for (ssize_t off = 0; off < r && ok;) {
                ssize_t w = write(out, buf + off, (size_t)(r - off));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) ok = false;
                else off += w;
            }
            if (!ok) break;
        }
        break;
    }
    if (ok) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        // The copy has the source's mode, whatever the umask took from a new
        // file's: as the copies made a run at a time have it.
        struct stat made;
        if (fstat(out, &made) != 0 || (made.st_mode & 0777) != (st.st_mode & 0777)) fchmod(out, st.st_mode & 0777);
    }
    int e = errno;
    close(in);
    if (close(out) != 0) ok = false;
    CloseHandle(share);
    if (!ok) {
        unlink(to.c_str());
        SetLastError(e == ENOSPC ? ERROR_DISK_FULL : win::ErrorFromErrno(e));
    }
    return ok ? 1 : 0;
}

}  // namespace

int CXmlExpJob::CopyEntry(CXmlExpEntry* e)
{
    if (criterion == 7 && photoOnly) return CopyRepairPhoto(e);
    if (e->kind == pe::kKindPhoto && criterion != 7) return CopyPhotoEntry(e);
    // A document's delivery name is relative to the folder of its kind: the
    // module names a meeting's files "ORG\..." for MEET, the 特記仕様書
    // "SPEC\..." for DRAWINGS, a book binder's files bare beside its XML.
    bool ownFolder = e->kind >= 0 && e->kind < pe::kMaxKinds && !folderPaths[e->kind].IsEmpty();
    return CopyDocumentFile(ownFolder ? folderPaths[e->kind] : CString(diskRoot), e->targetName, e->sourcePath);
}

int CXmlExpJob::CopyDocumentFile(const char* folder, const char* name, const char* source)
{
    CString target = CString(folder);
    path::AddPathDelimiter(target);
    target += name;
    if (!IsContainedName(name)) {
        StopAnimation();
        CString text;
        text.Format(pe::kMsgBadName, name, pe::kBadNameChars);
        ShowMessage(text, MB_OK);
        return 0;
    }
    char dir[MAX_PATH];
    spltpath(dir, target);
    bool made = EnterDocumentFolder(dir);
    SetLastError(0);
    return FinishDocumentCopy(source, target, dir, made, CopyIntoMadeFolder(source, target));
}

// A folder is made once on a disk for the files that go into it; a copy
// that still finds no folder makes it again and tries once more.
bool CXmlExpJob::EnterDocumentFolder(const char* dir)
{
    if (EnterKnownFolder(dir)) return true;
    spPath maker;
    maker.LmkDir(dir);
    EnterMadeFolder(dir);
    return false;
}

int CXmlExpJob::FinishDocumentCopy(const char* source, const CString& target, const char* dir, bool made, BOOL copied)
{
    if (!copied && made) {
        spPath maker;
        maker.LmkDir(dir);
        EnterMadeFolder(dir);
        SetLastError(0);
        copied = CopyIntoMadeFolder(source, target);
    }
    if (!copied) {
        CString reason = LastErrorText();
        StopAnimation();
        CString fileName = splitename(target), text;
        if (!IsVaidFileName(fileName)) {
            text.Format(pe::kMsgBadName, (LPCTSTR)fileName, pe::kBadNameChars);
        } else {
            CString why;
            why.Format(" [理由］ %s", (LPCTSTR)reason);
            text.Format(pe::Str(IDS_COPYFAIL), (LPCTSTR)why, source, (LPCTSTR)target);
        }
        ShowMessage(text, MB_OK);
        return 0;
    }
    return 1;
}

namespace {

// A folder holding more names than this is not listed: its copies go
// through the file layer's look-up.
const size_t kMostListedNames = 256;

std::string FolderKey(const char* dir)
{
    std::string key = dir;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return key;
}
}  // namespace

// Goes back to a folder made earlier on this disk; false when there is none.
bool CXmlExpJob::EnterKnownFolder(const char* dir)
{
    auto it = madeFolders.find(FolderKey(dir));
    if (it == madeFolders.end()) return false;
    madeNow = &it->second;
    return true;
}

// Takes the folder as it stands now (just made, or made again).
void CXmlExpJob::EnterMadeFolder(const char* dir)
{
    MadeFolder& f = madeFolders[FolderKey(dir)];
    f = MadeFolder();
    madeNow = &f;
    if (!win::ResolvePath(dir, f.path)) {
        f.path.clear();
        return;
    }
    // What the folder holds already (the folders of other kinds made in it,
    // mostly) is known by its folded names.
    DIR* d = opendir(f.path.c_str());
    if (!d) return;
    f.listed = true;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        if (f.names.size() >= kMostListedNames) {
            f.listed = false;
            f.names.clear();
            break;
        }
        f.names.insert(win::FoldName(e->d_name));
    }
    closedir(d);
}

// The source's Linux path as its folder's mapping, looked up once for the
// files that follow in the same folder, with its name joined as written.
// False when the folder does not resolve or the name is not a plain one:
// the file layer then maps the whole path.
bool CXmlExpJob::SourceInFolder(const char* source, std::string& linuxPath)
{
    CString path = source;
    int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (cut <= 0 || cut + 1 >= path.GetLength()) return false;
    CString folder = path.Left(cut);
    auto known = sourceFolders.find(folder);
    if (known == sourceFolders.end()) {
        known = sourceFolders.emplace(folder, std::string()).first;
        if (!win::ResolvePath(folder, known->second)) known->second.clear();
    }
    std::string name = win::ToUtf8(static_cast<LPCTSTR>(path) + cut + 1);
    if (known->second.empty() || name.empty() || name == "." || name == "..") return false;
    linuxPath = known->second + "/" + name;
    return true;
}

// Copies a document file into the folder entered last, the copy writable
// whatever the source's attributes. Into a folder whose names are known the
// name is joined to the folder's path as it is, unless it is a second
// spelling of a name there: then, as into a folder of many names, the file
// layer maps the whole path and finds the spelling already there.
namespace {
// Whether a delivered file is a text a checker reads as a whole (XML, DTD).
bool IsWholeText(const CString& fileName)
{
    CString ext = fileName.Right(4);
    return ext.CompareNoCase(".XML") == 0 || ext.CompareNoCase(".DTD") == 0;
}

// Copies through a temporary beside the target, synced and renamed into
// place: the copy stands there whole or not at all, as the texts the
// delivery writes itself.
BOOL CopyWhole(const char* source, const CString& target)
{
    HANDLE in = CreateFile(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    win::SaveFile save(target);
    BOOL ok = save.Begin() && win::CopyHandleToPath(in, save.TempLinuxPath(), win::COPY_HANDLE_WRITABLE);
    DWORD err = GetLastError();
    CloseHandle(in);
    if (ok) {
        ok = save.Commit();
        err = GetLastError();
    } else {
        save.Abandon();
    }
    if (!ok) SetLastError(err);
    return ok;
}
}  // namespace

BOOL CXmlExpJob::CopyIntoMadeFolder(const char* source, const CString& target)
{
    CString fileName = splitename(target);
    std::u16string key = win::FoldName(win::ToUtf8((LPCTSTR)fileName));
    // A document that is an XML or DTD (a ledger and its DTD) is read by
    // checkers as the delivery's own texts are: a killed run leaves it whole
    // or not there.
    if (IsWholeText(fileName)) {
        if (madeNow && madeNow->listed) madeNow->names.insert(key);
        return CopyWhole(source, target);
    }
    bool joined = madeNow && madeNow->listed && !madeNow->path.empty() && madeNow->names.insert(key).second;
    // A read-only source gives a read-only copy: the delivered one is not.
    // A name joined to the folder is new there: it is created, never
    // written through; should something stand there after all, it is
    // replaced as any other name would be.
    const DWORD flags = win::COPY_HANDLE_WRITABLE;
    if (joined) {
        std::string from, to = madeNow->path + "/" + win::ToUtf8((LPCTSTR)fileName);
        // The source by its name in its folder; one not there as written
        // (another spelling of its case) is opened through the file layer.
        if (SourceInFolder(source, from)) {
            if (win::CopyPathToPath(from, to, flags | win::COPY_HANDLE_CREATE_FIRST)) return TRUE;
            DWORD err = GetLastError();
            if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) return FALSE;
            sourceFolders.clear();
        }
        HANDLE in = CreateFile(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        if (in == INVALID_HANDLE_VALUE) return FALSE;
        BOOL ok = win::CopyHandleToPath(in, to, flags | win::COPY_HANDLE_CREATE_FIRST);
        DWORD err = GetLastError();
        CloseHandle(in);
        if (!ok) SetLastError(err);
        return ok;
    }
    HANDLE in = CreateFile(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (in == INVALID_HANDLE_VALUE) return FALSE;
    std::string to;
    if (!win::ToLinuxPath(target, to)) {
        CloseHandle(in);
        return FALSE;
    }
    BOOL ok = win::CopyHandleToPath(in, to, flags);
    DWORD err = GetLastError();
    CloseHandle(in);
    if (!ok) SetLastError(err);
    return ok;
}

bool CXmlExpJob::PrepareQuickCopy(CXmlExpEntry* e, QuickCopy& q)
{
    if (criterion == 7 && photoOnly) return false;
    if (e->kind == pe::kKindPhoto && criterion != 7) return false;
    if (!IsContainedName(e->targetName)) return false;
    bool ownFolder = e->kind >= 0 && e->kind < pe::kMaxKinds && !folderPaths[e->kind].IsEmpty();
    CString target = ownFolder ? folderPaths[e->kind] : CString(diskRoot);
    path::AddPathDelimiter(target);
    target += e->targetName;
    CString fileName = splitename(target);
    if (IsWholeText(fileName)) return false;
    char dir[MAX_PATH];
    spltpath(dir, target);
    // Entering the folder is what the copy in order does first, so an entry
    // left to it finds the folder as it would have.
    bool made = EnterDocumentFolder(dir);
    if (!madeNow || !madeNow->listed || madeNow->path.empty()) return false;
    std::u16string key = win::FoldName(win::ToUtf8((LPCTSTR)fileName));
    if (madeNow->names.count(key) || !SourceInFolder(e->sourcePath, q.from)) return false;
    madeNow->names.insert(std::move(key));
    q.entry = e;
    q.target = target;
    q.dir = dir;
    q.made = made;
    q.to = madeNow->path + "/" + win::ToUtf8((LPCTSTR)fileName);
    q.done = q.ok = q.created = false;
    q.out = -1;
    q.err = 0;
    return true;
}

bool CXmlExpJob::PrepareQuickPhoto(CXmlExpEntry* e, std::vector<QuickCopy>& run)
{
    if (criterion == 7 || e->kind != pe::kKindPhoto) return false;
    // Converted, reduced or dated photos are written in their turn, as are
    // those registered on removable media (the medium may have to be asked
    // for).
    if (convertToJpeg || reduceSizeIndex >= 0 || exifDate || e->storageKind == 1) return false;
    if (picFolderPath.empty() || draFolderPath.empty()) return false;
    const size_t start = run.size();
    auto add = [&](QuickCopy::Role role, const CString& name, const CString& source, const std::string& folder) {
        // Delivered as it is: a picture by its source's and its name's
        // extensions, as TransferImage decides.
        if (!pe::IsPlainName(name) || FileCheck::ExtCheck(source) < 0 || FileCheck::ExtCheck(name) < 0) return false;
        QuickCopy q;
        if (!SourceInFolder(source, q.from)) return false;
        q.entry = e;
        q.role = role;
        q.last = false;
        q.target = name;
        q.source = source;
        q.to = folder + "/" + win::ToUtf8((LPCTSTR)name);
        run.push_back(std::move(q));
        return true;
    };
    bool ok = add(QuickCopy::kPhoto, splitename(e->targetName), e->sourcePath, picFolderPath);
    for (int i = 0; ok && i < e->drawSources.GetSize(); ++i) {
        if (e->drawSources[i].IsEmpty()) continue;
        if (i >= e->drawNames.GetSize() || (i < e->drawStorage.GetSize() && e->drawStorage[i] == 1))
            ok = false;
        else
            ok = add(QuickCopy::kDrawing, e->drawNames[i], e->drawSources[i], draFolderPath);
    }
    if (!ok) {
        run.resize(start);
        return false;
    }
    run.back().last = true;
    return true;
}

// A photo's or drawing's copy that did not succeed on the threads (its name
// taken, its source not found as written, or a failure) is made again in its
// turn as a single copy is made: a taken name of a photo gives way to a
// unique one, a drawing's is replaced, and a failure is told.
int CXmlExpJob::FinishQuickImage(QuickCopy& q)
{
    if (q.ok) return 1;
    if (q.err == ERROR_FILE_NOT_FOUND || q.err == ERROR_PATH_NOT_FOUND) sourceFolders.clear();
    CString name = q.target;
    const bool photo = q.role == QuickCopy::kPhoto;
    return TransferImage(photo ? photoPicPath : photoDraPath, name, q.source, photo ? 1 : 0);
}

int CXmlExpJob::FinishQuickCopy(QuickCopy& q)
{
    if (q.ok) return 1;
    BOOL copied = FALSE;
    SetLastError(q.err);
    if (q.err == ERROR_FILE_NOT_FOUND || q.err == ERROR_PATH_NOT_FOUND) {
        // Another spelling of the source's name: opened through the file
        // layer, as CopyIntoMadeFolder does.
        sourceFolders.clear();
        HANDLE in = CreateFile(q.entry->sourcePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                               0, NULL);
        if (in != INVALID_HANDLE_VALUE) {
            copied = win::CopyHandleToPath(in, q.to, win::COPY_HANDLE_WRITABLE | win::COPY_HANDLE_CREATE_FIRST);
            DWORD err = GetLastError();
            CloseHandle(in);
            SetLastError(err);
        }
    }
    return FinishDocumentCopy(q.entry->sourcePath, q.target, q.dir.c_str(), q.made, copied);
}

int CXmlExpJob::MakeUniqueName(CString& path)
{
    int dot = path.ReverseFind('.');
    int slash = path.ReverseFind('\\');
    if (dot < slash) dot = -1;
    CString base = dot < 0 ? path : path.Left(dot), ext = dot < 0 ? CString() : path.Mid(dot);
    // a to z, then the same after a "z" (za, zb, ...); names of any length.
    for (int depth = 0; depth < 64; ++depth) {
        for (char c = 'a'; c <= 'z'; ++c) {
            CString candidate = base + c + ext;
            if (!Exists(candidate)) {
                path = candidate;
                return 1;
            }
        }
        base += 'z';
    }
    return 0;
}

int CXmlExpJob::TransferImage(const char* folder, CString& name, const char* source, int unique)
{
    char buf[MAX_PATH];
    addpath(buf, folder, name);
    CString target = buf;
    if (convertToJpeg && !IsCcitt(source)) target = CStrExt::ChgExt(target, ".JPG");
    int kind = FileCheck::ExtCheck(source);
    int convert = convertToJpeg && kind != 1 && !IsCcitt(source);
    int ok = 0;
    if (reduceSizeIndex < 0 && kind >= 0 && !convert && FileCheck::ExtCheck(target) >= 0) {
        // Delivered as it is.
        int r = CopyIntoFolder(source, folder, splitename(target), unique != 0);
        while (r < 0 && MakeUniqueName(target)) r = CopyIntoFolder(source, folder, splitename(target), true);
        if (r > 0) {
            name = splitename(target);
            return 1;
        }
        target.Empty();
    } else if (unique && Exists(target) && !MakeUniqueName(target)) {
        target.Empty();
    }
    if (!target.IsEmpty()) {
        char dst[MAX_PATH];
        CStrExt::knjcpy(dst, target, MAX_PATH - 1);
        if (reduceSizeIndex < 0) {
            ok = FileCheck::FileConv(source, dst, jpegQuality, convert);
        } else {
            SIZE box = pe::ReductionSize(reduceSizeIndex);
            ok = FileCheck::FileResize(source, dst, jpegQuality, convert, &box, criterion == 4 ? 409600 : -1);
        }
        target = dst;
    }
    if (!ok) {
        StopAnimation();
        CString fileName = splitename(target.IsEmpty() ? CString(buf) : target), text;
        if (!IsVaidFileName(fileName))
            text.Format(pe::kMsgBadName, (LPCTSTR)fileName, pe::kBadNameChars);
        else
            text.Format(pe::Str(IDS_COPYFAIL), "", source, (LPCTSTR)(target.IsEmpty() ? CString(buf) : target));
        ShowMessage(text, MB_OK);
        return 0;
    }
    name = splitename(target);
    return 1;
}

int CXmlExpJob::ResolveMediaPath(CString& path, const CString& media, const CString& label)
{
    unsigned serial = 0;
    int type = 0;
    sscanf(label, "[%x][%d]", &serial, &type);
    // Only a removable disk or a CD-ROM is looked for, as the photo
    // database's own readers do: a file on a fixed drive is where it was.
    CString volume = media;
    if ((type == DRIVE_REMOVABLE || type == DRIVE_CDROM) && !GetFileNameFromMedia(volume, serial, type, path)) return 0;
    DWORD sn = 0;
    UINT dt = 0;
    if (!GetDiskVol(path, sn, dt)) {
        StopAnimation();
        ShowMessageId(IDS_DRIVE0 + (dt < 7 ? dt : 0), MB_OK);
        return 0;
    }
    return 1;
}

int CXmlExpJob::CopyPhotoEntry(CXmlExpEntry* e)
{
    CString source = e->sourcePath;
    if (e->storageKind == 1 && !ResolveMediaPath(source, e->mediaLabel, e->mediaSerial)) return 0;
    CString name = splitename(e->targetName);
    if (!TransferImage(photoPicPath, name, source, 1)) return 0;
    if (exifDate) WriteExifDate(e, PicPath(name));
    for (int i = 0; i < e->drawSources.GetSize(); ++i) {
        CString ds = e->drawSources[i];
        if (ds.IsEmpty()) continue;
        if (i < e->drawStorage.GetSize() && e->drawStorage[i] == 1 &&
            !ResolveMediaPath(ds, e->drawMediaLabel[i], e->drawMediaSerial[i]))
            return 0;
        CString dn = e->drawNames[i];
        if (!TransferImage(photoDraPath, dn, ds, 0)) return 0;
    }
    return 1;
}

int CXmlExpJob::WriteExifDate(CXmlExpEntry* e, const char* file)
{
    if (e->shootingDate.GetLength() != 10 || FileCheck::ExtCheck(file) != 1) return 0;
    CString date = e->shootingDate;
    date.Replace('-', ':');
    typedef int (*Getter)(const char*, char*);
    typedef int (*Setter)(const char*, const char*);
    const struct {
        Getter get;
        Setter set;
    } fields[] = {{FSExifToolKit::FSGetDateTime, FSExifToolKit::FSSetDateTime},
                  {FSExifToolKit::FSGetDateTimeOriginal, FSExifToolKit::FSSetDateTimeOriginal},
                  {FSExifToolKit::FSGetDateTimeDigitized, FSExifToolKit::FSSetDateTimeDigitized}};
    CString last;
    for (const auto& f : fields) {
        char old[32] = "";
        if (!f.get(file, old)) continue;
        CString value = date + CString(old).Mid(10);
        if (f.set(file, value)) last = value;
    }
    if (last.IsEmpty()) return 0;
    struct tm t = {};
    if (sscanf(last, "%d:%d:%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
        return 0;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    std::string linux;
    if (when == (time_t)-1 || !win::ToLinuxPath(file, linux)) return 0;
    struct timeval times[2] = {{when, 0}, {when, 0}};
    return utimes(linux.c_str(), times) == 0;
}

int CXmlExpJob::CopyRepairPhoto(CXmlExpEntry* e)
{
    char full[MAX_PATH];
    addpath(full, diskRoot, e->targetName);
    char folder[MAX_PATH];
    spltpath(folder, full);
    path::RemovePathDelimiter(folder);
    spPath maker;
    if (maker.LmkDir(folder) != 0) {
        StopAnimation();
        ShowMessageId(IDS_MKDIR, MB_OK);
        return 0;
    }
    CString name = splitename(e->targetName);
    if (!TransferImage(folder, name, e->sourcePath, 1)) return 0;
    char photo[MAX_PATH];
    addpath(photo, folder, name);
    if (exifDate) WriteExifDate(e, photo);
    // Each drawing as a BMP named like the photo; several drawings of one
    // photo keep distinct names.
    for (int i = 0; i < e->drawSources.GetSize(); ++i) {
        CString bmp = CStrExt::ChgExt(photo, ".BMP");
        if (Exists(bmp) && !MakeUniqueName(bmp)) return 0;
        if (!FileCheck::FileConvBMP(e->drawSources[i], bmp)) {
            StopAnimation();
            CString text;
            text.Format(pe::Str(IDS_COPYFAIL), "", (LPCTSTR)e->drawSources[i], (LPCTSTR)bmp);
            ShowMessage(text, MB_OK);
            return 0;
        }
    }
    return WriteRepairText(e, photo);
}

int CXmlExpJob::WriteRepairText(CXmlExpEntry* e, const char* photoPath)
{
    if (e->lines.lines.GetSize() == 0) return 1;
    CString path = CStrExt::ChgExt(photoPath, ".TXT");
    CFile out;
    if (!out.Open(path, CFile::modeCreate | CFile::modeWrite)) return 0;
    try {
        for (int i = 0; i < e->lines.lines.GetSize(); ++i) {
            CString line = e->lines.lines[i];
            line.Replace("\r\n", "\n");
            line += "\n";
            line.Replace("\n", "\r\n");
            out.Write((LPCTSTR)line, line.GetLength());
        }
        out.Close();
    } catch (CException* ex) {
        ex->Delete();
        return 0;
    }
    return 1;
}
