// The viewers a delivery disk may carry: the photo viewer with the PHOTO
// folder and the completion-document viewer with the index file, each with
// an optional AUTORUN.INF.
#include "XmlExpJob.h"

#include <climits>

#include "FolderTables.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"

namespace {

// The path is built in a MAX_PATH stack buffer; returning it constructs a CString, so the caller
// gets its own copy after the buffer is gone.
CString Join(const char* folder, const char* name)
{
    char buf[MAX_PATH];
    addpath(buf, folder, name);
    return buf;
}

// A missing path gives INVALID_FILE_ATTRIBUTES, which has the directory bit set as well, so that
// value must be ruled out before the bit is tested.
bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Bytes of every file of a folder tree, each rounded up to clusters.
long long TreeClusters(const CString& folder, DWORD clusterBytes)
{
    long long total = 0;
    CFileFind find;
    BOOL more = find.FindFile(Join(folder, "*.*"));
    while (more) {
        // FindNextFile has to run before the first entry can be read, and it returns zero on the
        // last entry, which is still valid. The result is therefore kept for the loop test and the
        // entry handled first.
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        // A folder adds only its contents. With 2048-byte clusters a 5000-byte file counts (5000 +
        // 2047) / 2048 = 3 and an empty file 0. A zero cluster size leaves files out instead of
        // dividing by zero.
        if (find.IsDirectory())
            total += TreeClusters(find.GetFilePath(), clusterBytes);
        else if (clusterBytes)
            total += ((long long)find.GetLength() + clusterBytes - 1) / clusterBytes;
    }
    return total;
}

}  // namespace

// Returns 1 on success and 0 once a message has been shown. A missing source counts as success, so
// a caller that needs the folder tests it first. The target must exist already, as only subfolders
// are created here.
int CXmlExpJob::CopyFolderTree(const char* source, const char* target)
{
    if (!IsFolder(source)) return 1;
    CFileFind find;
    BOOL more = find.FindFile(Join(source, "*.*"));
    int ok = 1;
    while (more && ok) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        CString name = find.GetFileName();
        name.MakeUpper();
        CString dest = Join(target, name);
        if (find.IsDirectory()) {
            // CreateDirectory also fails when the folder is already there, so an existing folder
            // is accepted and merged into; a file of the same name is not.
            if (!CreateDirectory(dest, NULL) && !IsFolder(dest)) {
                StopAnimation();
                ShowMessage("フォルダが作成できません。", MB_OK);
                return 0;
            }
            // A failure further down has already been reported, so ok = 0 just ends the loop and
            // passes upward without a second message.
            ok = CopyFolderTree(find.GetFilePath(), dest);
        } else if (!find.IsHidden() && !find.IsSystem()) {
            // A viewer that is not copied whole is no viewer: the disk fails.
            if (!CopyFile(find.GetFilePath(), dest, FALSE)) {
                StopAnimation();
                ShowMessageId(IDS_FILECOPY, MB_OK);
                return 0;
            }
        }
    }
    return ok;
}

int CXmlExpJob::AttachPhotoViewer()
{
    if (!attachPhotoViewer) return 1;
    // Both viewers write the same AUTORUN.INF. When the document viewer goes on the disk too,
    // AttachDocViewer supplies the file and this one is left out.
    if (attachAutorun && !(!photoOnly && attachDocViewer)) {
        if (!CopyFile(Join(installFolder, "Autorun.txt"), Join(diskRoot, "AUTORUN.INF"), FALSE)) {
            StopAnimation();
            ShowMessageId(IDS_FILECOPY, MB_OK);
            return 0;
        }
    }
    CString source = Join(installFolder, "PHOTOSCOPE");
    if (!IsFolder(source)) {
        StopAnimation();
        CString text;
        text.Format(pe::kMsgNoViewer, "PHOTOSCOPE");
        ShowMessage(text, MB_OK);
        return 0;
    }
    CString target = Join(diskRoot, "PHOTOSCOPE");
    spPath maker;
    if (maker.LmkDir(target) != 0) {
        StopAnimation();
        ShowMessage("フォルダが作成できません。", MB_OK);
        return 0;
    }
    return CopyFolderTree(source, target);
}

int CXmlExpJob::AttachDocViewer()
{
    if (!attachDocViewer) return 1;
    int std = (int)criterion;
    if (attachAutorun) {
        // Criterion 10 has an autorun text of its own; the other values share the second one.
        const char* autorun = std == 10 ? "Autorun_k.txt" : "Autorun_t.txt";
        if (!CopyFile(Join(installFolder, autorun), Join(diskRoot, "AUTORUN.INF"), FALSE)) {
            StopAnimation();
            ShowMessageId(IDS_FILECOPY, MB_OK);
            return 0;
        }
    }
    CString source = Join(installFolder, pe::DocViewerSource(std));
    if (!IsFolder(source)) {
        StopAnimation();
        CString text;
        text.Format(pe::kMsgNoViewer, pe::DocViewerSource(std));
        ShowMessage(text, MB_OK);
        return 0;
    }
    CString target = Join(diskRoot, pe::DocViewerTarget(std));
    spPath maker;
    if (maker.LmkDir(target) != 0) {
        StopAnimation();
        ShowMessage("フォルダが作成できません。", MB_OK);
        return 0;
    }
    return CopyFolderTree(source, target);
}

int CXmlExpJob::PhotoViewerClusters()
{
    long long n = TreeClusters(Join(installFolder, "PHOTOSCOPE"), clusterBytes);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The autorun text is counted whenever it is installed, even with attachAutorun off, so the
    // figure can exceed what is copied. The high half is widened before the shift, as a 32-bit
    // value cannot be shifted by 32.
    if (GetFileAttributesEx(Join(installFolder, "Autorun.txt"), GetFileExInfoStandard, &data))
        n += Clusters(((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    // The sum is capped because narrowing a larger count to int could turn it negative.
    return (int)std::min<long long>(n, INT_MAX);
}

int CXmlExpJob::DocViewerClusters()
{
    long long n = TreeClusters(Join(installFolder, pe::DocViewerSource((int)criterion)), clusterBytes);
    return (int)std::min<long long>(n, INT_MAX);
}
