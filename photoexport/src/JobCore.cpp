// The delivery job: creation, the standard's head definitions, the output
// location (drive, capacity, folder paths), the plan's bookkeeping and the
// job's side of the progress dialog.
#include "XmlExpJob.h"

#include <afxwin.h>

#include <climits>

#include "Construction.h"
#include "CopyDlg.h"
#include "DiskInfo.h"
#include "DlgCancel.h"
#include "IndexWriter.h"
#include "ItemTables.h"
#include "ModuleSet.h"
#include "PathFunc.h"
#include "PeStrings.h"
#include "SiteFieldsBind.h"
#include "StdFile.h"

namespace {

// A null source becomes an empty string, and a longer path is cut to MAX_PATH - 1 characters.
// strncpy writes no terminator when it fills its count, so the last byte is set by hand.
void CopyPath(char* out, const char* in)
{
    strncpy(out, in ? in : "", MAX_PATH - 1);
    out[MAX_PATH - 1] = 0;
}

}  // namespace

CXmlFolderBase::CXmlFolderBase()
    : splitClusters(0), sectorsPerCluster(0), bytesPerSector(0), freeClusters(0), totalClusters(0), driveType(0),
      running(1), totalCount(0), progressDlg(NULL), diskCapacity(0), clusterBytes(0), writtenCount(0)
{
    drivePath[0] = photoPicPath[0] = photoDraPath[0] = textFilePath[0] = photoFolderPath[0] = 0;
    diskRoot[0] = outputRoot[0] = 0;
}

CXmlFolderBase::~CXmlFolderBase() {}

// Builds on folderPaths, so those must be filled first; MakeFolderPaths and SetPhotoRoot both call
// this as their last step.
void CXmlFolderBase::MakeSubFolderPaths(int standard)
{
    for (int k = 0; k < pe::KindCount(standard); ++k) {
        const pe::FolderRow& row = pe::Row(standard, k);
        char buf[MAX_PATH];
        addpath(buf, folderPaths[k], row.sub);
        folderMakePaths[k] = buf;
        // With no subfolder in the row, the path to create is the folder itself, so a trailing
        // delimiter is taken off.
        if (!*row.sub) path::RemovePathDelimiter(folderMakePaths[k]);
    }
    // For standard 7 the PIC and DRA paths are left as they were; for the others they hang below
    // the photo folder.
    if (standard != 7) {
        addpath(photoPicPath, folderPaths[pe::kKindPhoto], "PIC");
        addpath(photoDraPath, folderPaths[pe::kKindPhoto], "DRA");
    }
}

CXmlExpJob::CXmlExpJob(int photoOnlyFlag) : photoOnly(photoOnlyFlag), module(0, ""), plan(NULL)
{
    installFolder = GetHomeDir();
    path::RemovePathDelimiter(installFolder);
    // Held for the life of the job. LoadLibrary counts references, so LoadDefinitions, which loads
    // and frees the same library, gives back only its own reference and this handle stays valid.
    siteFields = LoadLibrary("sitefields.dll");
}

CXmlExpJob::~CXmlExpJob()
{
    ClearPlan();
    // The index writers read through the construction's connection only
    // while its job lives.
    pe::SetIndexDatabase(NULL);
    if (siteFields) FreeLibrary(siteFields);
}

int CXmlExpJob::OpenTextFile() { return 0; }

// Fills the library-wide item tables and then copies them into the job's own arrays. The applied
// standard is written into the copy only, so the shared tables keep what was loaded.
void CXmlExpJob::LoadDefinitions()
{
    // Emptied before the library is tried: if it or one of its entry points is absent, the lists
    // stay empty instead of keeping an earlier load's rows.
    softwareTags.RemoveAll();
    indexXmlDefs.RemoveAll();
    indexXmlFiles.RemoveAll();
    HMODULE lib = LoadLibrary("sitefields.dll");
    if (lib) {
        // The lists of the construction's own standard: its definitions are
        // loaded first, so that a delivery never takes another standard's head.
        auto nameDef = (PFN_GetSiteFieldsNameDef)GetProcAddress(lib, "GetSiteFieldsNameDef");
        if (nameDef && construction) nameDef(construction->GetKijyunNo(), 0, NULL, NULL);
        if (auto getXmlDef = (PFN_GetXmlDef)GetProcAddress(lib, "GetXmlDef")) getXmlDef(12, &softwareTags, NULL);
        if (auto getIndexDef = (PFN_GetIndexXmlDef)GetProcAddress(lib, "GetIndexXmlDef"))
            getIndexDef(&indexXmlFiles, &indexXmlDefs);
    }
    LoadBasicInfoItems(g_basicInfoItems);
    LoadSoftwareInfoItems(g_softwareInfoItems);
    if (lib) FreeLibrary(lib);
    headerLines.RemoveAll();
    for (int i = 0; i < g_basicInfoItems.m_header.GetSize(); ++i) headerLines.Add("<" + g_basicInfoItems.m_header[i] + ">");
    basicNames.Copy(g_basicInfoItems.m_names);
    basicValues.Copy(g_basicInfoItems.m_data);
    // Every file of a delivery names the one applied standard of the
    // construction's standard, whose module may state it apart from the
    // definition file that several standards share.
    const CString applied = pe::AppliedStandard(construction);
    // Names and values are parallel arrays that may differ in length, hence the second bound. An
    // empty applied standard skips the loop and leaves the loaded value standing.
    for (int i = 0; i < basicNames.GetSize() && !applied.IsEmpty(); ++i)
        if (basicNames[i] == "適用要領基準" && i < basicValues.GetSize()) basicValues[i] = applied;
    softNames.Copy(g_softwareInfoItems.m_names);
    softValues.Copy(g_softwareInfoItems.m_data);
    pe::ReadProgramVersion(productName, fileVersion, comments);
}

// Copies the settings into the job and starts it with an empty plan. For a numbered photo delivery
// with start numbers on and startMedia 3, both mediaNumber and firstMediaNumber become 3; with
// start numbers off they are 1 and mediaTotal is 0.
void CXmlExpJob::SetUp(CXmlExpSettings& s, CConstruction* con)
{
    // Without a construction the job keeps the standard it had. A photo-only delivery takes the
    // construction's own code, while a document delivery asks the output modules through
    // DocumentsStandard.
    int std = !con ? (int)criterion : s.photoOnly ? con->GetEnterKbn() : pe::DocumentsStandard(con);
    bool numbered = s.photoOnly && (std == 4 || pe::Gen2004(std));
    mediaNumber = s.useMediaNumbers ? s.mediaNumber : 1;
    mediaTotal = s.useMediaNumbers ? s.mediaTotal : 0;
    if (numbered) {
        mediaNumber = s.useStartNumbers ? s.startMedia : 1;
        mediaTotal = s.useStartNumbers ? s.mediaTotal : 0;
    }
    if (s.photoOnly) {
        firstMediaNumber = s.useStartNumbers ? s.startMedia : 1;
        firstPhotoSerial = s.useStartNumbers ? s.startSerial : 1;
    } else {
        firstMediaNumber = mediaNumber;
        firstPhotoSerial = 1;
    }
    CopyPath(outputRoot, s.outputFolder);
    CopyPath(diskRoot, s.outputFolder);
    construction = con;
    firstDrawingSerial = 1;
    // Only the address is kept, so the settings object must outlive the job's use of the photo
    // list.
    photoIds = &s.photoIds;
    convertToJpeg = s.convertToJpeg;
    jpegQuality = con ? con->GetJpegQuality() : jpegQuality;
    attachPhotoViewer = s.attachPhotoViewer;
    attachDocViewer = s.attachDocViewer;
    omitShootingDate = s.omitShootingDate;
    omitJapaneseNames = s.omitJapaneseNames;
    exifDate = s.exifDate;
    oldFormat = s.oldFormat;
    attachAutorun = s.attachAutorun;
    photoOnly = s.photoOnly;
    layerListS = s.layerListS;
    layerListO = s.layerListO;
    reduceSizeIndex = s.reduceSizeIndex;
    orderByClass = s.orderByClass;
    mediaReserve = s.mediaReserve;
    // Must be set before SetFolderOn, which reads criterion and photoOnly and may switch
    // attachPhotoViewer off again; that call therefore stays last.
    criterion = (unsigned)std;
    ClearPlan();
    writtenCount = 0;
    skippedDrawings = 0;
    skippedTiff = 0;
    planNeedsCorrection = false;
    drawingNameByGuid.RemoveAll();
    titleCounter.RemoveAll();
    tiffSeen.RemoveAll();
    for (int k = 0; k < pe::kMaxKinds; ++k) kindClusters[k] = 0;
    SetFolderOn(s.documentFlags);
}

// Decides which document kinds get a folder. The flags are indexed by kind, not packed: standard
// 10 reads up to index 21, so the caller's array needs at least 22 elements there.
void CXmlExpJob::SetFolderOn(const int* documentFlags)
{
    for (int k = 0; k < pe::kMaxKinds; ++k) folderOn[k] = 0;
    int std = (int)criterion;
    // A photo-only delivery ignores the document flags; the index is added just for standard 4 and
    // those Gen2004 accepts.
    if (photoOnly) {
        folderOn[pe::kKindPhoto] = 1;
        if (std == 4 || pe::Gen2004(std)) folderOn[pe::kKindIndex] = 1;
        if (std == 7) attachPhotoViewer = 0;
        return;
    }
    folderOn[pe::kKindIndex] = 1;
    if (std == 6 || std == 9) {
        for (int k = 1; k <= 8; ++k)
            if (k != 7) folderOn[k] = documentFlags[k];
    } else if (std == 7) {
        attachPhotoViewer = 0;
        for (int k = 1; k <= 10; ++k) folderOn[k] = documentFlags[k];
    } else if (std == 10) {
        for (int k = 1; k <= 21; ++k)
            if (k != 7) folderOn[k] = documentFlags[k];
    } else {
        for (int k = 1; k <= 6; ++k) folderOn[k] = documentFlags[k];
    }
    // Drawings bring the spec folder with them even if its own flag is off, except under standard
    // 7.
    if (std != 7 && folderOn[pe::kKindDrawings]) folderOn[pe::kKindSpec] = 1;
}

int CXmlExpJob::DriveTypeMessage(UINT type)
{
    static const char* const texts[] = {"ドライブの種類が判別できません。", "指定のルートディレクトリが存在しません。",
                                        "ドライブからディスクを抜くことができます。",
                                        "ドライブからディスクを抜くことができません。",
                                        "リモート (ネットワーク) ドライブです。", "CD-ROM ドライブです。",
                                        "RAM ディスクです。"};
    // The texts follow the order of GetDriveType's results, 0 to 6; a value beyond them falls back
    // to the "unknown" text.
    return AfxMessageBox(texts[type < 7 ? type : 0], MB_OK);
}

// Leaves drivePath and driveType behind for GetCapacity, so it has to run first. A CD-ROM drive
// brings up the message, but the result still depends on DrvInit and the write test.
int CXmlExpJob::CheckDrive()
{
    UINT type = 0;
    int ok = DrvInit(diskRoot, drivePath, type);
    driveType = type;
    if (!ok || type == DRIVE_CDROM) DriveTypeMessage(type);
    if (type == DRIVE_FIXED) {
        CString root = diskRoot;
        path::RemovePathDelimiter(root);
        // Refuses the bare root of a fixed drive: "D:\" is reduced to "D:", two characters ending
        // in a colon, while "D:\out" passes. Roots of removable drives are not held back here.
        if (root.GetLength() == 2 && root[1] == ':') {
            AfxMessageBox(pe::kMsgRootDrive, MB_OK);
            return 0;
        }
    }
    // A folder that cannot be written is refused here, before anything is
    // planned, rather than reported as a failed delivery later.
    if (ok && !pe::IsWritableFolder(diskRoot)) {
        AfxMessageBox(pe::kMsgReadOnlyMedia, MB_OK | MB_ICONSTOP);
        return 0;
    }
    return ok;
}

// Works out how many clusters one disk may take. Returns 0 if the drive cannot be queried or
// reports a cluster size of zero, which would break the divisions below.
int CXmlExpJob::GetCapacity()
{
    if (!GetDiskFreeSpaceSpc(drivePath, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return 0;
    clusterBytes = sectorsPerCluster * bytesPerSector;
    if (clusterBytes == 0) return 0;
    // Drives with more free clusters than a count can hold are as good as full ones.
    diskCapacity = freeClusters > (DWORD)INT_MAX ? INT_MAX : (int)freeClusters;
    // Without a split size, a drive that is not removable offers all its free clusters, with no
    // reserve held back.
    if (driveType != DRIVE_REMOVABLE && splitClusters == 0) return 1;
    if (splitClusters != 0) diskCapacity = splitClusters;
    // Holds back 5 % below 100 MB and a flat 5 MB from there up. With 4096-byte clusters the
    // border is 25600: 10000 clusters become 9500, and 30000 become 30000 - 1280 = 28720. At the
    // border both rules give 24320, so there is no jump.
    if ((long long)diskCapacity < 104857600LL / clusterBytes)
        diskCapacity = (int)((long long)diskCapacity * 95 / 100);
    else
        diskCapacity -= (int)(5242880LL / clusterBytes);
    return 1;
}

void CXmlExpJob::MakeFolderPaths(int standard)
{
    // Clears all kMaxKinds slots, not just this standard's, so that paths of a standard with more
    // kinds do not linger.
    for (int k = 0; k < pe::kMaxKinds; ++k) {
        folderPaths[k].Empty();
        folderMakePaths[k].Empty();
    }
    for (int k = 0; k < pe::KindCount(standard); ++k) {
        const pe::FolderRow& row = pe::Row(standard, k);
        // A null folder means the kind has no place on the disk and its path stays empty; an empty
        // string means the disk root itself.
        if (!row.folder) continue;
        char buf[MAX_PATH];
        addpath(buf, diskRoot, row.folder);
        folderPaths[k] = buf;
        if (!*row.folder) path::RemovePathDelimiter(folderPaths[k]);
    }
    addpath(photoFolderPath, diskRoot, "PHOTO");
    MakeSubFolderPaths(standard);
}

// Moves the photo folder away from the disk root and rebuilds the paths below it. Call it after
// MakeFolderPaths, which would set the default location again.
void CXmlExpJob::SetPhotoRoot(const char* folder, int standard)
{
    CopyPath(photoFolderPath, folder);
    folderPaths[pe::kKindPhoto] = folder;
    MakeSubFolderPaths(standard);
}

CString CXmlExpJob::PicPath(const char* name) const
{
    char buf[MAX_PATH];
    addpath(buf, photoPicPath, name);
    return buf;
}

CString CXmlExpJob::DraPath(const char* name) const
{
    char buf[MAX_PATH];
    addpath(buf, photoDraPath, name);
    return buf;
}

// Rounds up, since a file occupies whole clusters: with 4096-byte clusters, 4097 bytes take 2.
// Gives 0 until GetCapacity has set clusterBytes, and caps the result at INT_MAX.
int CXmlExpJob::Clusters(long long bytes) const
{
    if (bytes <= 0 || clusterBytes == 0) return 0;
    long long c = (bytes + clusterBytes - 1) / clusterBytes;
    return c > INT_MAX ? INT_MAX : (int)c;
}

// Takes kilobytes, not bytes: 512 is shown as 512 K, 1536 as 1.50 M and 1048576 as 1.00 G.
CString CXmlExpJob::SizeText(long long kb) const
{
    CString s;
    if (kb < 1024)
        s.Format("%.*f %cﾊﾞｲﾄ", 0, (double)kb, 'K');
    else if (kb < 1024LL * 1024)
        s.Format("%.*f %cﾊﾞｲﾄ", 2, kb / 1024.0, 'M');
    else
        s.Format("%.*f %cﾊﾞｲﾄ", 2, kb / 1048576.0, 'G');
    return s;
}

long long CDiskPlan::NeededClusters() const
{
    // The cast on the first term makes the running total 64-bit, so the cluster counts added to it
    // do not overflow an int.
    long long n = (long long)photoClusters + drawingClusters + viewerClusters;
    for (int k = 0; k < pe::kMaxKinds; ++k) n += xmlClusters[k] + dtdClusters[k];
    return n;
}

long long CXmlExpJob::DiskKilobytes(const CDiskPlan* p) const
{
    return p->NeededClusters() * (long long)clusterBytes / 1024;
}

// The arrays are parallel and must lose the same index together. Those after the first three may
// be shorter, so each is checked against its own size.
void CXmlExpEntry::RemoveDrawing(int i)
{
    drawGuids.RemoveAt(i);
    drawNames.RemoveAt(i);
    drawSources.RemoveAt(i);
    if (i < drawClusters.GetSize()) drawClusters.RemoveAt(i);
    if (i < drawStorage.GetSize()) drawStorage.RemoveAt(i);
    if (i < drawMediaSerial.GetSize()) drawMediaSerial.RemoveAt(i);
    if (i < drawMediaType.GetSize()) drawMediaType.RemoveAt(i);
    if (i < drawMediaLabel.GetSize()) drawMediaLabel.RemoveAt(i);
}

// Leaves the job ready for a new plan and can be called repeatedly, as SetUp and the destructor
// do: pointers are nulled and arrays emptied after the deletes.
void CXmlExpJob::ClearPlan()
{
    for (int k = 0; k < pe::kMaxKinds; ++k) {
        delete xmlText[k];
        delete dtdText[k];
        xmlText[k] = dtdText[k] = NULL;
        xmlBytes[k] = dtdBytes[k] = 0;
    }
    for (int i = 0; i < entries.GetSize(); ++i) delete entries[i];
    entries.RemoveAll();
    // Only emptied, because the entries are deleted through the entries array above.
    photoEntries.RemoveAll();
    for (int i = 0; i < disks.GetSize(); ++i) delete disks[i];
    disks.RemoveAll();
    constructionLines.RemoveAll();
    othrsFolders.RemoveAll();
    FreePlan();
}

// ---- progress and messages ----------------------------------------------------------

HWND CXmlFolderBase::ProgressWindow()
{
    if (!progressDlg) return NULL;
    std::lock_guard<std::mutex> guard(progressDlg->lock);
    return progressDlg->window;
}

// Returns 0 only when a dialog was attached and its window is gone; a job running without a dialog
// gets 1. The message is posted, so the job does not wait for the window to draw.
int CXmlFolderBase::SetProgress(int n)
{
    HWND wnd = ProgressWindow();
    if (!wnd) return dialogAttached ? 0 : 1;
    ::PostMessage(wnd, WM_PE_PROGRESS, (WPARAM)n, 0);
    return 1;
}

void CXmlFolderBase::SetItemText(const char* text)
{
    if (!progressDlg) return;
    std::lock_guard<std::mutex> guard(progressDlg->lock);
    progressDlg->item = text ? text : "";
}

void CXmlFolderBase::StopAnimation()
{
    // Sent, not posted: the job goes on only after the window has handled it. ProgressWindow has
    // released the lock by then, so the handler is free to take it.
    if (HWND wnd = ProgressWindow()) ::SendMessage(wnd, WM_PE_ANIMATE, 0, 0);
}

void CXmlFolderBase::StartAnimation()
{
    if (HWND wnd = ProgressWindow()) ::PostMessage(wnd, WM_PE_ANIMATE, 1, 0);
}

void CXmlFolderBase::MarkFailed()
{
    if (!progressDlg) return;
    std::lock_guard<std::mutex> guard(progressDlg->lock);
    progressDlg->success = false;
}

// Cuts the tie between job and dialog before closing the window. Afterwards ProgressWindow gives
// NULL, and messages go through AfxMessageBox.
void CXmlFolderBase::DetachAndClose()
{
    if (!progressDlg) return;
    HWND wnd;
    {
        // The guard lives in its own block because the mutex belongs to the object that reset()
        // lets go of; it must be unlocked before that. The window handle is saved here for the
        // WM_CLOSE that follows.
        std::lock_guard<std::mutex> guard(progressDlg->lock);
        progressDlg->job = NULL;
        wnd = progressDlg->window;
    }
    progressDlg.reset();
    if (wnd) ::PostMessage(wnd, WM_CLOSE, 0, 0);
}

int CXmlFolderBase::ShowMessage(const char* text, UINT flags)
{
    HWND wnd = ProgressWindow();
    // A warning unless the caller names its icon (the end of a delivery that
    // went well is news, not a warning).
    if (wnd) return ::MessageBox(wnd, text, pe::kCaption, (flags & MB_ICONMASK) ? flags : flags | MB_ICONWARNING);
    return AfxMessageBox(text, flags);
}

int CXmlFolderBase::ShowMessageId(UINT id, UINT flags) { return ShowMessage(pe::Str(id), flags); }
