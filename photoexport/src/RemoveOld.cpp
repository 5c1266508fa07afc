// Before a delivery is written its folder is cleared of an earlier one,
// after asking: what is removed goes to the user's trash, where it can be
// taken back.
#include "XmlExpJob.h"

#include <shell/shell.h>

#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"

namespace {

const char* const kDefaultFolders[] = {"DRAWINGS", "MEET", "PLAN", "DRAWINGF", "PHOTO", "OTHRS"};
const char* const kMechFolders[] = {"K_BOOK\\B_SPC",   "K_BOOK\\B_CHECK",  "K_BOOK\\B_INST", "K_BOOK\\B_DEVICE",
                                    "K_BOOK\\B_EXAM",  "K_BOOK\\B_MANUAL", "K_DRAW\\D_LDR",  "K_DRAW\\D_SPC",
                                    "K_DRAW\\D_CHECK", "K_DRAW\\D_DRAWF",  "K_DRAW\\D_DEVICE", "K_DRAW\\D_EXAM",
                                    "K_DRAW\\D_MANUAL"};
const char* const kRepraFolders[] = {"PLAN",    "SCHEDULE", "MEET",     "MATERIAL", "PROCESS",
                                     "INSPECT", "SALVAGE",  "DRAWINGF", "MAINT",    "OTHRS"};

CString Join(const char* folder, const char* name)
{
    char buf[MAX_PATH];
    addpath(buf, folder, name);
    return buf;
}

bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// "DISK" (any case) followed by a disk number of one or more digits.
bool IsDiskFolderName(const CString& name)
{
    if (name.GetLength() < 5 || name.Left(4).CompareNoCase("DISK") != 0) return false;
    for (int i = 4; i < name.GetLength(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

int CXmlExpJob::RemoveFolderTree(const char* folder)
{
    if (!folder || !*folder) return 0;
    CFileFind find;
    BOOL more = find.FindFile(Join(folder, "*.*"));
    int ok = 1;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        if (find.IsDirectory()) {
            if (!RemoveFolderTree(find.GetFilePath()) || !RemoveDirectory(find.GetFilePath())) ok = 0;
        } else {
            DeleteFile(find.GetFilePath());
        }
    }
    return ok;
}

int CXmlExpJob::RemoveOldDelivery(const char* root, int ask)
{
    CString repairFolder;
    if (criterion == 7 && photoOnly && pe::IsPlainName(constructionName)) repairFolder = constructionName;
    bool found = false;
    if (ask) {
        std::vector<CString> look;
        for (const char* f : kDefaultFolders) look.push_back(f);
        look.push_back("DRAWINGS\\SPEC");
        look.push_back("FACILITY");
        for (const char* f : kMechFolders) look.push_back(f);
        for (const char* f : kRepraFolders) look.push_back(f);
        if (!repairFolder.IsEmpty()) look.push_back(repairFolder);
        for (const CString& f : look)
            if (IsFolder(Join(root, f))) {
                found = true;
                break;
            }
        if (found && ShowMessageId(IDS_OLDDATA, MB_OKCANCEL) != IDOK) return 0;
    }
    if (found || !ask) {
        StopAnimation();
        CString failed;
        // Moves an item to the trash; an item that stays is a failure.
        auto trash = [&](const CString& path) {
            if (!Exists(path)) return;
            if (!shell::MoveToTrash(path) && Exists(path) && failed.IsEmpty()) failed = path;
        };
        auto sweepRoot = [&](const char* pattern) {
            CFileFind find;
            BOOL more = find.FindFile(Join(root, pattern));
            while (more) {
                more = find.FindNextFile();
                if (!find.IsDirectory()) trash(find.GetFilePath());
            }
        };
        for (const char* f : kDefaultFolders) {
            CString folder = Join(root, f);
            if (!IsFolder(folder)) continue;
            for (const char* pattern : {"*.XML", "*.DTD", "*.HTM"}) sweepRoot(pattern);
            trash(Join(root, "AUTORUN.INF"));
            if (strcmp(f, "PHOTO") == 0) {
                for (const char* name : {"Readme.txt", "Viewer.exe", "StartVw.exe", "PHOTOSCOPE"}) trash(Join(root, name));
            }
            trash(folder);
        }
        trash(Join(root, "BOOKLENS"));
        trash(Join(root, "BKLENS_K"));
        for (const char* f : {"DRAWINGS", "MEET", "PLAN", "DRAWINGF", "PHOTO", "OTHRS", "FACILITY"}) {
            if (!IsFolder(Join(root, f))) continue;
            trash(Join(root, "INDEX_C.XML"));
            trash(Join(root, "INDE_C01.DTD"));
            trash(Join(root, f));
        }
        for (const char* f : kRepraFolders) {
            if (!IsFolder(Join(root, f))) continue;
            trash(Join(root, "INDEX_C.XML"));
            trash(Join(root, "INXC_B01.DTD"));
            trash(Join(root, f));
        }
        for (const char* f : kMechFolders) trash(Join(root, f));
        trash(Join(root, "K_BOOK"));
        trash(Join(root, "K_DRAW"));
        if (!repairFolder.IsEmpty()) trash(Join(root, repairFolder));
        StartAnimation();
        if (!failed.IsEmpty()) {
            CString text;
            text.Format("以前の提出データを削除できませんでした。\n%s", (LPCTSTR)failed);
            ShowMessage(text, MB_OK);
            return 0;
        }
    }
    // Disk folders of an earlier split delivery.
    int askDisk = ask;
    CFileFind find;
    BOOL more = find.FindFile(Join(root, "*.*"));
    std::vector<CString> diskFolders;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots() && find.IsDirectory() && IsDiskFolderName(find.GetFileName()))
            diskFolders.push_back(find.GetFilePath());
    }
    find.Close();
    std::sort(diskFolders.begin(), diskFolders.end());
    for (const CString& disk : diskFolders) {
        int r = RemoveOldDelivery(disk, askDisk);
        if (r == 0) return 0;
        if (r == 1) {
            if (!shell::MoveToTrash(disk) && Exists(disk)) {
                CString text;
                text.Format("以前の提出データを削除できませんでした。\n%s", (LPCTSTR)disk);
                ShowMessage(text, MB_OK);
                return 0;
            }
            askDisk = 0;
        }
    }
    return found || !ask ? 1 : -1;
}
