// Before a delivery is written its folder is cleared of an earlier one,
// after asking: what is removed goes to the user's trash, where it can be
// taken back.
#include "XmlExpJob.h"

#include <shell/shell.h>
#include <sys/stat.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include <set>
#include <string>
#include <vector>

#include "FolderTables.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"

namespace {

using pe::Join;

const char* const kDefaultFolders[] = {"DRAWINGS", "MEET", "PLAN", "DRAWINGF", "PHOTO", "OTHRS"};
const char* const kMechFolders[] = {"K_BOOK\\B_SPC",   "K_BOOK\\B_CHECK",  "K_BOOK\\B_INST", "K_BOOK\\B_DEVICE",
                                    "K_BOOK\\B_EXAM",  "K_BOOK\\B_MANUAL", "K_DRAW\\D_LDR",  "K_DRAW\\D_SPC",
                                    "K_DRAW\\D_CHECK", "K_DRAW\\D_DRAWF",  "K_DRAW\\D_DEVICE", "K_DRAW\\D_EXAM",
                                    "K_DRAW\\D_MANUAL"};
const char* const kRepraFolders[] = {"PLAN",    "SCHEDULE", "MEET",     "MATERIAL", "PROCESS",
                                     "INSPECT", "SALVAGE",  "DRAWINGF", "MAINT",    "OTHRS"};

// "DISK" followed by a disk number of one or more digits, as the delivery
// names its disk folders.
bool IsDiskFolderName(const CString& name)
{
    if (name.GetLength() < 5 || name.Left(4) != "DISK") return false;
    for (int i = 4; i < name.GetLength(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Whether the folder holds an entry of exactly this name ("\\" separating
// folders), in no other case and not through a link: on Linux a folder
// named "photoscope" is not the "PHOTOSCOPE" a delivery writes.
bool HasExact(const char* folder, const char* name, bool wantFolder)
{
    std::string dir;
    if (!win::ToLinuxPath(folder, dir) || !name || !*name) return false;
    std::string rel = win::ToUtf8(name);
    for (char& c : rel)
        if (c == '\\') c = '/';
    struct stat st;
    if (lstat((dir + "/" + rel).c_str(), &st) != 0) return false;
    return wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

bool HasExactEntry(const char* folder, const char* name) { return HasExact(folder, name, true) || HasExact(folder, name, false); }

// Whether the folder holds a delivery of ours: the index a standard writes
// at the disk root (INDEX_C.XML and its kin), or the photo delivery's
// PHOTO\PHOTO.XML.
bool HoldsDelivery(const char* folder)
{
    if (HasExact(folder, "PHOTO\\PHOTO.XML", false) || HasExact(folder, "PHOTO_JH.XML", false)) return true;
    std::set<CString> seen;
    for (int standard = 0; standard < 32; ++standard) {
        const pe::FolderRow& index = pe::Row(standard, pe::kKindIndex);
        if (!index.folder || *index.folder || !*index.xml || !seen.insert(index.xml).second) continue;
        if (HasExact(folder, CString(index.xml) + ".XML", false)) return true;
    }
    return false;
}

// The root texts a delivery writes: capitals, digits and underscores with an
// extension .XML, .DTD or .HTM, written so.
bool IsDeliveryText(const CString& name)
{
    int dot = name.ReverseFind('.');
    if (dot <= 0) return false;
    CString ext = name.Mid(dot);
    if (ext != ".XML" && ext != ".DTD" && ext != ".HTM") return false;
    for (int i = 0; i < dot; ++i) {
        char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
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

// Clears a folder of an earlier delivery of ours, and only that: the names
// a delivery writes, written exactly so, beside the index of that delivery
// (a folder of a user that happens to share a name stays, whatever its
// case). Disk folders of an earlier split delivery go whole when they hold
// such a delivery. 0 when the user declined or something could not be
// cleared (after the message), 1 when an earlier delivery was cleared, -1
// when there was none.
int CXmlExpJob::RemoveOldDelivery(const char* root, int ask)
{
    CString repairFolder;
    if (criterion == 7 && photoOnly && pe::IsPlainName(constructionName)) repairFolder = constructionName;
    const bool ours = HoldsDelivery(root);
    const bool repair = !repairFolder.IsEmpty() && HasExact(root, repairFolder, true);
    const bool found = ours || repair;
    if (found && ask && ShowMessageId(IDS_OLDDATA, MB_OKCANCEL) != IDOK) return 0;
    if (found) {
        StopAnimation();
        CString failed;
        // Moves an entry of exactly that name to the trash; an entry that
        // stays is a failure.
        auto trash = [&](const char* name) {
            if (!HasExactEntry(root, name)) return;
            CString path = Join(root, name);
            if (!shell::MoveToTrash(path) && HasExactEntry(root, name) && failed.IsEmpty()) failed = path;
        };
        if (ours) {
            std::vector<CString> texts;
            CFileFind find;
            BOOL more = find.FindFile(Join(root, "*.*"));
            while (more) {
                more = find.FindNextFile();
                if (!find.IsDirectory() && IsDeliveryText(find.GetFileName())) texts.push_back(find.GetFileName());
            }
            find.Close();
            for (const CString& t : texts) trash(t);
            for (const char* name : {"AUTORUN.INF", "Readme.txt", "Viewer.exe", "StartVw.exe", "PHOTOSCOPE", "BOOKLENS",
                                     "BKLENS_K"})
                trash(name);
            for (const char* f : kDefaultFolders) trash(f);
            trash("FACILITY");
            for (const char* f : kRepraFolders) trash(f);
            for (const char* f : kMechFolders) trash(f);
            trash("K_BOOK");
            trash("K_DRAW");
        }
        if (repair) trash(repairFolder);
        StartAnimation();
        if (!failed.IsEmpty()) {
            CString text;
            text.Format("以前の提出データを削除できませんでした。\n%s", (LPCTSTR)failed);
            ShowMessage(text, MB_OK);
            return 0;
        }
    }
    // Disk folders of an earlier split delivery: the first one asks again.
    int askDisk = ask;
    CFileFind find;
    BOOL more = find.FindFile(Join(root, "*.*"));
    std::vector<CString> diskFolders;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots() && find.IsDirectory() && IsDiskFolderName(find.GetFileName()) &&
            HasExact(root, find.GetFileName(), true))
            diskFolders.push_back(find.GetFileName());
    }
    find.Close();
    std::sort(diskFolders.begin(), diskFolders.end());
    bool cleared = found;
    for (const CString& name : diskFolders) {
        CString disk = Join(root, name);
        if (!HoldsDelivery(disk)) continue;
        if (askDisk && ShowMessageId(IDS_OLDDATA, MB_OKCANCEL) != IDOK) return 0;
        askDisk = 0;
        if (!shell::MoveToTrash(disk) && HasExact(root, name, true)) {
            CString text;
            text.Format("以前の提出データを削除できませんでした。\n%s", (LPCTSTR)disk);
            ShowMessage(text, MB_OK);
            return 0;
        }
        cleared = true;
    }
    return cleared ? 1 : -1;
}
