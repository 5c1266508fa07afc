// The library's entries: each asks for its folder, tells the photo
// database's engine what to transfer and runs the transfer under the
// progress dialog.
#include "SafeKeep.h"

#include <rc/resources.h>
#include <shlobj.h>

#include "Construction.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "FolderDlgs.h"
#include "KeyPath.h"
#include "PathFunc.h"
#include "Records.h"
#include "Transfer.h"
#include "TransferDlg.h"
#include "XRegKey.h"

namespace {

// The current directory of the process when the library was loaded: the
// progress dialog finds its animation there by a relative name.
char g_szInstall[MAX_PATH] = "";

// Runs when the library is loaded, ahead of the entries, so the folder is recorded before a later
// change of directory can hide it.
__attribute__((constructor)) void RememberInstallFolder()
{
    GetCurrentDirectory(sizeof g_szInstall, g_szInstall);
}

void EnterInstallFolder()
{
    // The change holds for the whole process and is not undone when an entry returns.
    if (g_szInstall[0]) SetCurrentDirectory(g_szInstall);
}

const char kBadChars[] = "\\ / : , ; * ? \" < > |";

bool FolderExists(const CString& folder)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would take a missing
    // path for a folder.
    DWORD attr = GetFileAttributes(folder);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder of "XML/Dirs": My Documents when none is stored; with
// dataFallback a stored folder that is gone gives the photo data folder.
CString StartFolder(const char* name, bool dataFallback)
{
    CString folder = GetRegData("XML/Dirs", name);
    if (folder.IsEmpty()) {
        char docs[MAX_PATH] = "";
        // TRUE lets the shell create the documents folder when it is missing.
        SHGetSpecialFolderPath(NULL, docs, CSIDL_PERSONAL, TRUE);
        return docs;
    }
    // Backup and export ask for this fallback; restore and import hand a stored folder that is
    // gone to their dialog unchanged.
    if (dataFallback && !FolderExists(folder)) {
        char data[MAX_PATH] = "";
        GetDBPath(data, sizeof data);
        folder = data;
    }
    return folder;
}

// Called right after OK, before a sub-folder is added: were "Save\Bridge" stored instead of
// "Save", the next run would build "Save\Bridge\Bridge". The choice is also kept when the transfer
// then fails.
void StoreFolder(const char* name, const CString& folder) { SetRegData("XML/Dirs", name, folder); }

// The folder with a sub-folder named after a construction or a box; FALSE
// after the message when the name cannot be a folder name.
BOOL AddNamedFolder(CString& folder, const CString& name, const char* format)
{
    // An empty name counts as success and leaves the folder as chosen, so the data goes straight
    // into it.
    if (name.IsEmpty()) return TRUE;
    if (!IsVaidFileName(name)) {
        CString text;
        // The format must hold two %s, first for the name, then for the list of characters.
        text.Format(format, (LPCTSTR)name, kBadChars);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // Only the path text changes here; the directory is made later, when the writer creates its
    // first disk folder.
    path::AddPathDelimiter(folder);
    folder += name;
    return TRUE;
}

}  // namespace

// Returns 1 only for a transfer that ended well; cancel, a refused name, a failure and an
// exception all give 0.
SAFEKEEP_API int DtBackUp(CConstruction* con, int, long box)
{
    if (!con) return 0;
    try {
        rc::ModuleScope res(rc::ThisModule());
        CDlgBackUpDest dlg;
        dlg.m_strFolder = StartFolder("BackUpPath", true);
        if (dlg.DoModal() != IDOK) return 0;
        CString folder = dlg.m_strFolder;
        StoreFolder("BackUpPath", folder);
        if (dlg.m_bConFolder &&
            !AddNamedFolder(folder, con->Name(),
                            "工事名『%s』にはフォルダ名として使えない文字【%s】が含まれているためフォルダを作成できません。\n"
                            "バックアップ作成の「工事名でフォルダを作成する」の設定を解除するか、工事名を変更してください。"))
            return 0;
        // Size in MB, where 0 means no splitting; text without a leading number and negative
        // values end up as 0 too. With 640 the writer budgets 640 * 512 = 327680 clusters of 2048
        // bytes per disk.
        int split = dlg.m_bSplit ? atoi(dlg.m_strSize) : 0;
        if (split < 0) split = 0;
        EnterInstallFolder();
        // One array feeds both the engine and the writer, which puts it as "1,0,1,0" into each
        // BACKUP.INF, so the two agree.
        static const int options[4] = {1, 0, 1, 0};
        InitBackUp(con->FindByID((int)box), options[0], options[1], options[2], options[3]);
        // The transfer object is deleted by the worker, or by the dialog if no worker started, so
        // it must not be used afterwards. RunTransfer waits for the worker, so ExitBackUp comes
        // after the engine's last step.
        int r = RunTransfer(new CDiskSetWriter(1, folder, split, options));
        ExitBackUp();
        return r;
    } catch (...) {
        return 0;
    }
}

SAFEKEEP_API int DtExport(CConstruction* con, long box)
{
    if (!con) return 0;
    try {
        rc::ModuleScope res(rc::ThisModule());
        CDlgExportDest dlg;
        dlg.m_strFolder = StartFolder("ExportPath", true);
        if (dlg.DoModal() != IDOK) return 0;
        CString folder = dlg.m_strFolder;
        StoreFolder("ExportPath", folder);
        CCabinet* cab = con->FindByID((int)box);
        if (dlg.m_bCabFolder) {
            // The root box, or an id that finds no box, takes the construction's name instead.
            CString name = cab && !cab->IsRootCab() ? cab->Name() : con->Name();
            if (!AddNamedFolder(folder, name,
                                "写真箱名『%s』にはフォルダ名として使えない文字【%s】が含まれているためフォルダを作成できません。\n"
                                "エクスポートの「写真箱名でフォルダを作成する」の設定を解除するか、写真箱名を変更してください。"))
                return 0;
        }
        EnterInstallFolder();
        InitExport(cab, dlg.m_bTreeOnly);
        // The leading 0 selects an export: folders Export1, Export2 and so on, no split budget,
        // and an index file without the options line.
        int r = RunTransfer(new CDiskSetWriter(0, folder, 0, NULL));
        ExitExport();
        return r;
    } catch (...) {
        return 0;
    }
}

namespace {

// The restore folder dialog; FALSE when cancelled.
BOOL AskRestoreFolder(CString& folder, int& overwrite)
{
    CDlgRestoreSrc dlg;
    dlg.m_strFolder = StartFolder("RestorePath", false);
    // On cancel neither output is touched and no folder is stored.
    if (dlg.DoModal() != IDOK) return FALSE;
    folder = dlg.m_strFolder;
    overwrite = dlg.m_bOverwrite;
    StoreFolder("RestorePath", folder);
    return TRUE;
}

}  // namespace

SAFEKEEP_API int DtRestore(CDBSystem* sys, long* business, long* construction)
{
    // Cleared first, so each early return leaves zeros; either pointer may be null.
    if (business) *business = 0;
    if (construction) *construction = 0;
    try {
        rc::ModuleScope res(rc::ThisModule());
        CString folder;
        int overwrite = 1;
        if (!AskRestoreFolder(folder, overwrite)) return 0;
        EnterInstallFolder();
        // May change the folder: picking "D:\Save\Disk1" gives "D:\Save" unless a Disk1 lies
        // inside it. The path for CheckRestore must therefore be built after this call.
        if (!CDiskSetReader::FindBase(CDiskSetReader::kRestore, folder)) return 0;
        CString first = folder;
        path::AddPathDelimiter(first);
        first += "Disk1";
        // Asked before InitRestore, so a refusal leaves no engine run to close.
        if (CheckRestore(first) > 0) {
            AfxMessageBox("回復しようとしている工事を開いているユーザがいるため、バックアップ回復を実行できません。",
                          MB_OK | MB_ICONSTOP);
            return 0;
        }
        InitRestore(sys, overwrite);
        int r = RunTransfer(new CDiskSetReader(CDiskSetReader::kRestore, folder, overwrite));
        long ent = 0, con = 0;
        // Fetched whatever the transfer returned, so callers must judge success by the return
        // value and not by these ids.
        GetEntConID(ent, con);
        if (business) *business = ent;
        if (construction) *construction = con;
        ExitRestore();
        return r;
    } catch (...) {
        return 0;
    }
}

// Unlike DtRestore, a cancelled dialog gives -1 here, which callers can tell from the 0 of a
// failure.
SAFEKEEP_API int DtImportCon(CDBSystem* sys, CConstruction* con)
{
    try {
        rc::ModuleScope res(rc::ThisModule());
        CString folder;
        int overwrite = 1;
        // The engine of this import takes no overwrite option: the switch is
        // only kept for the next time.
        if (!AskRestoreFolder(folder, overwrite)) return -1;
        EnterInstallFolder();
        if (!CDiskSetReader::FindBase(CDiskSetReader::kImportCon, folder)) return 0;
        InitImportCon(sys, con);
        int r = RunTransfer(new CDiskSetReader(CDiskSetReader::kImportCon, folder, overwrite));
        ExitImportCon();
        return r;
    } catch (...) {
        return 0;
    }
}

SAFEKEEP_API int DtImport(CConstruction* con, long box)
{
    if (!con) return 0;
    try {
        rc::ModuleScope res(rc::ThisModule());
        CDlgImportSrc dlg;
        dlg.m_strFolder = StartFolder("ImportPath", false);
        if (dlg.DoModal() != IDOK) return -1;
        CString folder = dlg.m_strFolder;
        StoreFolder("ImportPath", folder);
        EnterInstallFolder();
        if (!CDiskSetReader::FindBase(CDiskSetReader::kImport, folder)) return 0;
        InitImport(con->FindByID((int)box));
        // An import has no overwrite switch, hence 0. The reader goes from Export1 to the next
        // folder as long as the index file's state is 0.
        int r = RunTransfer(new CDiskSetReader(CDiskSetReader::kImport, folder, 0));
        ExitImport();
        return r;
    } catch (...) {
        return 0;
    }
}

SAFEKEEP_API int DtMerge(CDBSystem* sys, CConstruction* con)
{
    if (!con) return -1;
    try {
        rc::ModuleScope res(rc::ThisModule());
        // The open construction's business comes up first.
        long business = con->ItemEnt() ? con->ItemEnt()->ID() : 0, construction = 0;
        // Any result but 1 counts as nothing chosen.
        if (SelectMergeCon(sys, business, construction) != 1) return -1;
        // Refuses to merge the open construction into itself, before the engine is set up.
        if (construction == con->ID()) {
            AfxMessageBox("現在編集中の工事は選択できません。", MB_OK | MB_ICONEXCLAMATION);
            return -1;
        }
        EnterInstallFolder();
        InitMerge(sys, con, business, construction);
        int r = RunTransfer(new CMergeRun);
        ExitMerge();
        return r;
    } catch (...) {
        return 0;
    }
}
