// One photo delivery: the settings the wizard gives it, the plan of its
// disks (entries, folder texts, sizes) and the writing of the disks.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DeliverySettings.h"
#include "FolderTables.h"
#include "ModuleSet.h"
#include "LibFolder.h"

class CConstruction;
class CPicture;
class CDlgCancel;
class CStdMemFile;
class CTreeCtrl;
class CXmlCopyDlg;
class CXmlFolderBase;

namespace pe {
// What a job and its progress dialog share: the dialog's window while it is
// attached, the job while the dialog may still touch it, the result, and the
// current item's text. Either side changes it under the lock only.
struct CopyLink {
    std::mutex lock;
    HWND window = NULL;
    CXmlFolderBase* job = NULL;
    bool success = true;
    CString item;
};
}  // namespace pe

// One line list with its byte count (each line counts two more for CR LF).
struct CLineList {
    CStringArray lines;
    long bytes = 0;
    void Add(const CString& line)
    {
        lines.Add(line);
        bytes += line.GetLength() + 2;
    }
    void RemoveAll()
    {
        lines.RemoveAll();
        bytes = 0;
    }
};

// The base shared with the import job: the output location and folder set.
class CXmlFolderBase {
public:
    CXmlFolderBase();
    virtual ~CXmlFolderBase();
    // Sets folderMakePaths and the PHOTO sub-folders for a folder set.
    virtual void MakeSubFolderPaths(int standard);
    virtual int OpenTextFile() = 0;

    char drivePath[MAX_PATH];
    int splitClusters;
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    UINT driveType;
    std::atomic<int> running;
    std::atomic<int> totalCount;
    std::shared_ptr<pe::CopyLink> progressDlg;  // null while no dialog shows the job
    int diskCapacity;
    DWORD clusterBytes;
    int writtenCount;
    CString folderPaths[pe::kMaxKinds];
    CString folderMakePaths[pe::kMaxKinds];
    char photoPicPath[MAX_PATH];
    char photoDraPath[MAX_PATH];
    char textFilePath[MAX_PATH];
    char photoFolderPath[MAX_PATH];
    char diskRoot[MAX_PATH];
    char outputRoot[MAX_PATH];

    // Progress and messages, called by the worker; a job never shown by a
    // dialog (tests, benchmarks) reports progress to nobody and goes on.
    int SetProgress(int n);
    void SetItemText(const char* text);
    void StopAnimation();
    void StartAnimation();
    void MarkFailed();
    // Forgets the dialog and asks it to close; the dialog ends with OK
    // unless the run was marked failed or stopped.
    void DetachAndClose();
    int ShowMessage(const char* text, UINT flags);
    int ShowMessageId(UINT id, UINT flags);
    HWND ProgressWindow();
    bool dialogAttached = false;
};

// One output file: a photo with its drawings, or one document file.
class CXmlExpEntry : public CObject {
public:
    CLineList lines;
    int kind = pe::kKindPhoto;
    CString targetName;
    CString sourcePath;
    CStringArray drawGuids, drawNames, drawSources;
    int clusters = 0;
    CDWordArray drawClusters;
    CStringArray workKinds;
    CString shootingDate;
    CByteArray drawStorage;
    int storageKind = 0;
    // A file registered from removable media (storage kind 1): the medium's
    // name (mediaLabel, the record's media field) and its identification
    // "[serial][drive type]" (mediaSerial, the record's label field).
    CString mediaSerial, mediaType, mediaLabel;
    CStringArray drawMediaSerial, drawMediaType, drawMediaLabel;
    int mediaLine = -1;

    void RemoveDrawing(int i);
};

// One disk of the plan.
class CDiskPlan : public CObject {
public:
    int photoClusters = 0;
    int drawingClusters = 0;
    int viewerClusters = 0;
    int xmlClusters[pe::kMaxKinds] = {};
    int dtdClusters[pe::kMaxKinds] = {};
    int drawingCount = 0;
    CObArray entries;  // not owned
    int capacity = 0;
    CMapStringToPtr drawingUses;
    int kindPresent[pe::kMaxKinds] = {};
    int kindEntries[pe::kMaxKinds] = {};

    long long NeededClusters() const;
};

class CXmlExpJob : public CXmlFolderBase {
public:
    explicit CXmlExpJob(int photoOnly);
    ~CXmlExpJob() override;
    int OpenTextFile() override;

    // ---- settings (copied by SetUp from the wizard; tests set them directly)
    int convertToJpeg = 0;
    int jpegQuality = 80;
    CConstruction* construction = NULL;
    CPicture* picture = NULL;
    int firstPhotoSerial = 1;
    int firstDrawingSerial = 1;
    CArray<long, long&>* photoIds = NULL;
    int attachPhotoViewer = 0;
    int omitShootingDate = 0;
    CString constructionName;
    int folderOn[pe::kMaxKinds] = {};
    int fileCount[pe::kMaxKinds] = {};
    CStdMemFile* xmlText[pe::kMaxKinds] = {};
    CStdMemFile* dtdText[pe::kMaxKinds] = {};
    int xmlBytes[pe::kMaxKinds] = {};
    int dtdBytes[pe::kMaxKinds] = {};
    int kindClusters[pe::kMaxKinds] = {};
    CLineList headerLines;
    CLineList constructionLines;
    CObArray disks;
    CObArray photoEntries;
    CObArray entries;
    int photoOnly;
    int attachDocViewer = 0;
    int omitJapaneseNames = 0;
    int exifDate = 0;
    int oldFormat = 0;
    int attachAutorun = 0;
    int firstMediaNumber = 1;
    int mediaNumber = 1;
    int mediaTotal = 0;
    CString layerListS, layerListO;
    int reduceSizeIndex = -1;
    int orderByClass = 0;
    CStringArray softwareTags;
    CMapStringToString drawingNameByGuid;
    // The document folders the disk writer made on the current disk, by
    // their path as the entries name it (ASCII letters folded): the files of
    // one folder mostly follow each other, but a title's files and its
    // binder's own alternate. Each keeps its Linux path (empty when it did
    // not resolve), whether its names are known (it held few when the
    // writer first came to it), and those names with the ones written into
    // it since, case folded as the file layer folds them.
    struct MadeFolder {
        std::string path;
        bool listed = false;
        std::set<std::u16string> names;
    };
    std::map<std::string, MadeFolder> madeFolders;
    MadeFolder* madeNow = nullptr;  // the folder entered last
    bool EnterKnownFolder(const char* dir);
    void EnterMadeFolder(const char* dir);
    BOOL CopyIntoMadeFolder(const char* source, const CString& target);
    // The folders of the sources looked at, as the entries name them, and
    // their Linux paths (empty when one did not resolve): the files of a
    // title sit together in its folder, the photos in a few folders with
    // their drawings in another. Forgotten when a source is not found as
    // written (its folder may have been renamed meanwhile).
    std::map<CString, std::string> sourceFolders;
    bool SourceInFolder(const char* source, std::string& linuxPath);
    CMapStringToString titleCounter;
    int skippedDrawings = 0;
    int skippedTiff = 0;
    // Planning stopped at an entry the user has to correct (a photo without
    // its shooting date): the wizard stays where it is, nothing is written.
    bool planNeedsCorrection = false;
    CMapStringToString tiffSeen;
    unsigned criterion = 12;
    CLibFolderArray indexXmlDefs;
    CStringArray indexXmlFiles;
    CXmlOutModuleSet module;
    CStringArray othrsFolders;
    CDlgCancel* cancelDlg = NULL;
    int planStep = 0;
    // Whether the planning's progress dialog was cancelled (looked at now
    // and then).
    bool Cancelled();
    // Head definitions of the standard (GetXmlDef lists 8, 9, 10, 12).
    CStringArray basicNames, basicValues, softNames, softValues;
    // The media reserve text of step 3.
    CString mediaReserve;
    // The software strings of the photo management program's version block.
    CString productName, fileVersion, comments;
    // Install folder without trailing backslash (the program folder).
    CString installFolder;
    // The construction information library stays loaded while the job
    // lives: its definition lists are what the job's writers read.
    HMODULE siteFields = NULL;

    // ---- wizard operations
    // Takes the wizard's settings over (media numbers derived, the plan and
    // counters emptied, the delivered folders set).
    void SetUp(CXmlExpSettings& s, CConstruction* con);
    // Loads the head definitions of the construction's standard.
    void LoadDefinitions();
    void SetFolderOn(const int* documentFlags);
    int CheckDrive();
    int GetCapacity();
    void MakeFolderPaths(int standard);
    void SetPhotoRoot(const char* path, int standard);
    CString PicPath(const char* name) const;
    CString DraPath(const char* name) const;
    int PlanDisks();
    void BuildPreviewTree(CTreeCtrl& tree);
    void ClearPlan();
    CString SizeText(long long kilobytes) const;
    long long DiskKilobytes(const CDiskPlan* plan) const;

    // ---- PHOTO.XML
    int BuildPhotoEntryLines(CXmlExpEntry* entry);
    int BuildPhotoXml();
    int BuildPhotoDtd();
    CString DtdNameFor(const char* xmlName) const;
    // Whether PHOTO.XML follows the photo DTD of the 2008 edition (PHOTO05).
    bool Photo05Layout() const;
    // Whether it follows PHOTO04: the 2004 layout (no MIME, no reserves,
    // no construction block, the key-photo mark after the shooting data).
    bool Photo04Layout() const;

    // ---- writing
    int WriteDisks();
    int WriteDisk(int number, CDiskPlan* plan);
    int CopyEntry(CXmlExpEntry* entry);
    int CopyPhotoEntry(CXmlExpEntry* entry);
    int CopyDocumentFile(const char* folder, const char* name, const char* source);
    // The folder a document goes into, entered (made first when this disk
    // has not made it yet); true when it was made earlier on the disk.
    bool EnterDocumentFolder(const char* dir);
    // After a document's first copy (copied or not): a failed copy into a
    // folder made earlier makes it again and tries once more; a copy that
    // still fails is told to the user. 1 copied, 0 failed.
    int FinishDocumentCopy(const char* source, const CString& target, const char* dir, bool made, BOOL copied);
    // The entries of a disk in order. The plain document files (a new name
    // in a folder this disk made, the source found by its name) and the
    // photos delivered as they are (with their drawings) are copied by a few
    // threads at once, a run of them at a time; every other entry, and any
    // copy that failed, is handled on this thread in its turn, as CopyEntry
    // handles it. 0 when the writing stopped.
    int CopyEntries(CDiskPlan* plan);
    struct QuickCopy {
        enum Role { kDocument, kPhoto, kDrawing };
        CXmlExpEntry* entry = nullptr;
        Role role = kDocument;
        bool last = true;  // the entry's last copy: the entry counts once it is done
        CString target;    // a document's delivery path; a photo's or drawing's name
        CString source;    // a photo's or drawing's source
        std::string dir;
        bool made = false;
        std::string from, to;
        int out = -1;  // the target, created new and open for writing
        bool created = false;
        bool done = false;
        bool ok = false;
        DWORD err = 0;
    };
    // Fills `copy` for an entry that is a plain document file (its folder is
    // entered and its name taken); false, with nothing taken, for any other.
    bool PrepareQuickCopy(CXmlExpEntry* entry, QuickCopy& copy);
    // Adds the copies of a photo delivered as it is (no conversion, reduction
    // or Exif date, its files on this computer, its names plain) and of its
    // drawings to `run`; false, with nothing added, for any other entry.
    bool PrepareQuickPhoto(CXmlExpEntry* entry, std::vector<QuickCopy>& run);
    // A photo's or drawing's copy finished in its turn; 1 copied, 0 failed.
    int FinishQuickImage(QuickCopy& copy);
    // The photo and drawing folders of the disk as Linux paths (empty while
    // not resolved, or when they do not resolve).
    std::string picFolderPath, draFolderPath;
    // The end of a quick copy on this thread: a source not found by the name
    // as written is opened through the file layer, and a failure goes as in
    // CopyDocumentFile. 1 copied, 0 failed.
    int FinishQuickCopy(QuickCopy& copy);
    // Writes a folder text (XML or DTD) of the disk; 0 when it failed.
    int WriteMemFile(const CString& path, CStdMemFile* file);
    // The folder texts of a disk's kinds, taken while the disk is written and
    // written together before its index (each beside its name, synced and
    // renamed into place, as WriteMemFile writes it).
    struct PendingText {
        CString path;
        std::vector<char> bytes;
    };
    std::vector<PendingText> pendingTexts;
    int QueueMemFile(const CString& path, CStdMemFile* file);
    int WritePendingTexts();
    int TransferImage(const char* folder, CString& name, const char* source, int unique);
    static int MakeUniqueName(CString& path);
    // Finds a file registered on removable media ("[serial][type]" label)
    // on the medium now inserted; 0 when it cannot be found.
    int ResolveMediaPath(CString& path, const CString& media, const CString& label);
    int WriteExifDate(CXmlExpEntry* entry, const char* file);
    int CopyRepairPhoto(CXmlExpEntry* entry);
    int WriteRepairText(CXmlExpEntry* entry, const char* photoPath);
    int AttachPhotoViewer();
    int AttachViewer(const char* autorun, const char* folder, const char* targetFolder);
    int AttachDocViewer();
    int PhotoViewerClusters();
    int DocViewerClusters();
    int CopyFolderTree(const char* source, const char* target);
    int RemoveOldDelivery(const char* root, int ask);
    static int RemoveFolderTree(const char* path);

    int Clusters(long long bytes) const;

private:
    // Planning steps.
    int GatherEntries();
    int GatherKind(int kind);
    int LeaveOutForeignFiles(int kind, CStringArray& paths, CStringArray& names, CDWordArray& sizes);
    int BuildPhotoEntries();
    int PhotoWalk(const CString& condition);
    int PlanRepairPhotos();
    int BuildFolderTexts();
    // Every text of the plan against the characters and lengths the
    // standard allows; 0 with the findings in words when one does not fit.
    int CheckDeliveryTexts(CStringArray& findings);
    // A photo as its card shows it: the name of the file it was registered
    // from, else its title, else its stored file's name.
    CString PhotoCardName(const std::vector<CString>& row) const;
    CString RegisteredName(const std::vector<CString>& row) const;
    int BuildKindText(int kind, bool dtd);
    int BuildIndexDtd();
    int BuildIndexXml();
    void StartDiskPlan(CDiskPlan* plan);
    int SplitEntries();
    // What the missing-file messages name.
    struct FileOwner {
        CString boxPath, title, regName;
    };
    long long ImageSize(CString& path, int storageKind, const CString& media, const CString& label,
                        const FileOwner& owner);
    int SizePhotoEntry(CXmlExpEntry* entry);
    const std::vector<CString>* currentRow = NULL;
    void AddTextKinds(CDiskPlan* plan, int kind);
    int StepCancel();
    void OpenCancel(int range);
    void CloseCancel();
    int SplitPlannedEntries();
    DWORD cancelCheckedAt = 0;
    int BuildRepairEntry(CXmlExpEntry* entry);
    void ShowMissingFile(const CString& source, const FileOwner& owner);
    int DriveTypeMessage(UINT type);
    void FreePlan();

public:
    // The photo rows of the delivery walk (filled once per planning).
    struct PhotoRow;
    struct DrawingRow;
    // Keep the medium of a photo row, and of a drawing (appended to the
    // entry's drawing media; empty unless its storage kind is 1).
    void ReadPhotoMedia(CXmlExpEntry* e, const std::vector<CString>& row);
    void AddDrawingMedia(CXmlExpEntry* e, const DrawingRow& d, int storageKind);
    bool DrawingSource(const DrawingRow& d, CString& source, int& kind);
    struct PlanData;
    PlanData* plan;
};

// The worker thread of a delivery: writes the disks, tells the result and
// deletes the job.
UINT DeliveryWorker(LPVOID job);
