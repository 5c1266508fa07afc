// Whole data sets in and out of the open construction: backup and restore,
// box export and import, the imports into the construction, PHOTO.XML as a
// new construction, business master editing and the CSV outputs.
#include "DocCommands.h"

#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <ApiFuncs.h>
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <DlgSelCon.h>
#include <Enterprise.h>
#include <MessageDlg.h>
#include <PhotoExport.h>
#include <RefCatalog.h>
#include <SiteFieldsDlgs.h>

using namespace doccmd;

namespace {

// Carries out the commands that move whole data sets into or out of the open construction, edit
// the business master and write CSV files. Backup, box export, box import and the imports into the
// construction share one path: set an access mark, refuse if other users are in the way, then do
// the work, mostly through an entry of SafeKeep.DLL that Plugin loads and these typedefs give a
// signature. Commands that change the open construction's data then reload the views or open the
// construction again. The update handlers grey a command by the lock, rights and idle conditions.
typedef int (*PFN_DtBackUp)(CConstruction*, int, long);
typedef int (*PFN_DtRestore)(CDBSystem*, long*, long*);
typedef int (*PFN_DtExport)(CConstruction*, long);
typedef int (*PFN_DtImport)(CConstruction*, long);
// Used for DtImportCon as well as DtMerge, so both entries must take the same arguments.
typedef int (*PFN_DtMerge)(CDBSystem*, CConstruction*);

const char kBackupLib[] = "SafeKeep.DLL";
const char kAlbumOpen[] = "アルバムがオープン中は取り込みはできません。アルバムを閉じてから再度実行してください。";

// Clears a construction access mark on every path out of a command.
class AccessMark {
public:
    // The mark is set through con at once, so con must not be null.
    AccessMark(CConstruction* con, int mask) : m_con(con), m_mask(mask) { m_con->SetAccess(mask); }
    ~AccessMark() { Clear(); }
    // Dropping m_con makes a second call do nothing. A handler can therefore clear the mark early,
    // and the destructor does not clear it again.
    void Clear()
    {
        if (m_con) m_con->ClrAccess(m_mask);
        m_con = NULL;
    }

private:
    CConstruction* m_con;
    int m_mask;
};

}  // namespace

// The entry must have the signature of PFN_DtExport, which PFN_DtImport shares. No access mark is
// set here, so holding one is up to the caller. -1 means the library or its entry could not be
// loaded.
int doccmd::RunBoxTransfer(const char* entry, CConstruction* con, long box)
{
    Plugin lib(kBackupLib, entry);
    return lib ? lib.Get<PFN_DtExport>()(con, box) : -1;
}

// ---- Backup and restore -------------------------------------------------------------------

void CQvDBMainDoc::OnBackup()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    // The mark goes on before the users are counted. It belongs to ACCESS_OPEN_MASK, so nobody can
    // slip into the construction between the count and the backup.
    AccessMark mark(con, ACCESS_BACKUP);
    if (OtherUsers(con)) {
        // Cleared before the message, because the box waits for an answer and the mark would keep
        // other users out all that time.
        mark.Clear();
        ShowOtherUser(this, "%sがアクセス中のためバックアップ作成はできません。");
        return;
    }
    if (con->IsAlbumOpen(0)) {
        mark.Clear();
        ViewMessage(this, kAlbumOpen, MB_OK);
        return;
    }
    Plugin lib(kBackupLib, "DtBackUp");
    if (lib) lib.Get<PFN_DtBackUp>()(con, m_nCurCab, m_nRootCab);
}

void CQvDBMainDoc::OnUpdateBackup(CCmdUI* pCmdUI)
{
    CConstruction* con = GetConstruction();
    pCmdUI->Enable(HaveBackupLibrary() && con && con->IsLock() == 0 && Idle(this) && Rights(0) && Free());
}

void CQvDBMainDoc::OnRestore()
{
    if (GetConstruction()) {
        if (AfxMessageBox("現在編集中の工事を閉じます。よろしいですか？", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        // A zero answer means the construction stays open, and the restore is given up before the
        // library is loaded.
        if (!CloseConstruction(1)) return;
    }
    Plugin lib(kBackupLib, "DtRestore");
    if (!lib) return;
    long ent = 0, con = 0;
    // Both numbers start at 0, so a restore that reports success but names no construction opens
    // nothing.
    if (lib.Get<PFN_DtRestore>()(g_pDBSystem, &ent, &con) && con > 0) OpenConstruction((int)ent, (int)con);
}

void CQvDBMainDoc::OnUpdateRestore(CCmdUI* pCmdUI)
{
    bool enable = HaveBackupLibrary() && Free();
    // The lock kinds and rights matter only while a construction is open, since the restore has to
    // close it first.
    if (enable && GetConstruction())
        enable = !CDBSystem::IsLock(10) && !CDBSystem::IsLock(20) && !CDBSystem::IsLock(30) && Rights(0) && Idle(this);
    pCmdUI->Enable(enable);
}

// ---- Box export and import ----------------------------------------------------------------

void CQvDBMainDoc::OnBoxExport()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    AccessMark mark(con, ACCESS_DELIVERY);
    // The question here concerns the current box alone, so users elsewhere in the construction do
    // not stop the export as they would stop a backup.
    if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(con->ID(), m_nCurCab)) {
        mark.Clear();
        ShowOtherUser(this, "%sがアクセス中のため写真箱のエクスポートはできません。");
        return;
    }
    Plugin lib(kBackupLib, "DtExport");
    if (lib) lib.Get<PFN_DtExport>()(con, m_nCurCab);
}

void CQvDBMainDoc::OnUpdateBoxExport(CCmdUI* pCmdUI)
{
    CConstruction* con = GetConstruction();
    pCmdUI->Enable(HaveBackupLibrary() && con && Box(this) && Sorted(this) && con->IsLock() == 0 && Idle(this) &&
                   Rights(0) && Free());
}

void CQvDBMainDoc::OnBoxImport()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    // Stays -1 when the library cannot be loaded, and the refresh below is then skipped. A result
    // of 0 still refreshes.
    int result = -1;
    {
        AccessMark mark(con, ACCESS_IMPORT);
        if (OtherUsers(con)) {
            mark.Clear();
            ShowOtherUser(this, "%sがアクセス中のため写真箱のインポートはできません。");
            return;
        }
        Plugin lib(kBackupLib, "DtImport");
        if (lib) result = lib.Get<PFN_DtImport>()(con, m_nCurCab);
    }
    if (result < 0) return;
    NotifyCabChanged(0);
    con->CountPictureAll();
    UpdateAllViews(NULL, PD_HINT_RELOAD);
}

void CQvDBMainDoc::OnUpdateBoxImport(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HaveBackupLibrary() && Open(this) && Box(this) && Sorted(this) && !CDBSystem::IsLock(10) &&
                   !CDBSystem::IsLock(20) && !CDBSystem::IsLock(30) && Rights(0) && Idle(this) && Free());
}

// ---- Imports into the construction --------------------------------------------------------

// 0 merge of another construction, 1 PHOTO.XML, 2 a construction backup.
// The result of the library, -1 when refused.
int CQvDBMainDoc::ImportInto(int nWhich)
{
    CConstruction* con = GetConstruction();
    if (!con) return -1;
    int result = -1;
    {
        AccessMark mark(con, ACCESS_DATAIMPORT);
        if (OtherUsers(con)) {
            mark.Clear();
            ShowOtherUser(this, "%sがアクセス中のため取り込み処理はできません。");
            return -1;
        }
        if (con->IsAlbumOpen(0)) {
            mark.Clear();
            ViewMessage(this, kAlbumOpen, MB_OK);
            return -1;
        }
        if (nWhich == 1) {
            // XmlImp takes the number by address. Passing the open construction's ID makes it the
            // target, where OnImportXmlNew passes -1 to get a new one.
            long number = con->ID();
            result = XmlImp(GetEnterprise(), &number, con->GetEnterKbn(), 0, 1);
            mark.Clear();
            if (number > 0) con->ClrDefferentField(0);
        } else {
            Plugin lib(kBackupLib, nWhich == 0 ? "DtMerge" : "DtImportCon");
            if (lib) result = lib.Get<PFN_DtMerge>()(g_pDBSystem, con);
        }
    }
    // The mark was cleared when the block ended, so it is off before the construction is opened
    // again to show the imported data. A result of 0 reopens too; only a negative one leaves
    // everything as it was.
    if (result >= 0) OpenConstruction(m_nEnt, m_nCon);
    return result;
}

void CQvDBMainDoc::OnImportMerge()
{
    ImportInto(0);
}

void CQvDBMainDoc::OnImportXml()
{
    ImportInto(1);
}

void CQvDBMainDoc::OnImportBackup()
{
    ImportInto(2);
}

void CQvDBMainDoc::OnUpdateImportInto(CCmdUI* pCmdUI)
{
    bool enable = HaveBackupLibrary();
    // The XML import goes through XmlImp and not through the backup library, so it stays available
    // without SafeKeep.DLL.
    if (pCmdUI->m_nID == ID_IMPORT_XML) enable = true;
    pCmdUI->Enable(enable && Open(this) && Sorted(this) && !CDBSystem::IsLock(10) && !CDBSystem::IsLock(20) &&
                   !CDBSystem::IsLock(30) && Rights(0) && Idle(this) && Free());
}

void CQvDBMainDoc::OnUpdateImportXml(CCmdUI* pCmdUI)
{
    OnUpdateImportInto(pCmdUI);
}

// ---- PHOTO.XML as a new construction ----------------------------------------------------

void CQvDBMainDoc::OnImportXmlNew()
{
    if (GetConstruction() &&
        AfxMessageBox("現在編集中の工事を閉じます。よろしいですか？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Copied so that the business chosen here outlasts the closing of the construction below.
    long ent = m_nEnt;
    if (ent <= 0 && g_pDBSystem) {
        if (g_pDBSystem->GetItemCount() > 0) {
            CDlgSelCon dlg(g_pDBSystem, AfxGetMainWnd());
            if (dlg.ShowSelEnt(ent) != 1) return;
        } else {
            CDlgNewEnterprise dlg(AfxGetMainWnd());
            if (dlg.ShowNewEnt(g_pDBSystem) != 1) return;
            ent = dlg.m_nNewEnt;
        }
    }
    // Closing waits until a business is settled, so cancelling either dialog above leaves the
    // current construction open.
    if (GetConstruction() && !CloseConstruction(1)) return;
    // Asks again until copying is switched on or the user accepts the risk. The third button
    // answers IDCANCEL and opens the options: if the mode is then 1 the loop ends without another
    // question, and if it is still 0 the question returns.
    while (MainOption.m_nFileCopyMode == 0) {
        const char* buttons[] = {"はい(&Y)", "いいえ(&N)", "ｵﾌﾟｼｮﾝ(&O)"};
        int answer = MessageDlg("データベースユーティリティの「写真の取扱い」で\n写真を「コピーしない」に設定されています。\n"
                                "このまま実行すると写真が閲覧できなくなる場合があります。\nこのまま処理を続けますか？",
                                AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION, NULL, buttons);
        if (answer == IDYES) break;
        if (answer == IDNO || !g_toolDialogs.ShowOption) return;
        if (g_toolDialogs.ShowOption(AfxGetMainWnd()) == IDOK && GetConstruction()) {
            docview::SetMode(this, MainOption.m_nViewMode);
            docview::LoadCabinet(this);
        }
    }
    CEnterprise* business = g_pDBSystem ? g_pDBSystem->FindByID((int)ent) : NULL;
    if (!business) return;
    // -1 stands for no construction yet. XmlImp writes the new number here, and the cleanup below
    // depends on it: if it is still -1, there is nothing to delete.
    long number = -1;
    if (XmlImp(business, &number, MainOption.m_nEnterKbn, 0, 1) == 1 && number > 0) {
        OpenConstruction((int)ent, (int)number);
        return;
    }
    // A construction made before the import failed goes again.
    g_pDBSystem->ReBuildEnt();
    // Looked up again after the rebuild, so that the pointer from before ReBuildEnt is not used
    // any further.
    business = g_pDBSystem->FindByID((int)ent);
    if (business && number > 0) {
        // Init precedes the search for the construction, and the Exit below pairs with it whether
        // or not one was found.
        business->Init(0);
        CConstruction* made = business->FindByID((int)number);
        if (made) {
            AfxMessageBox("途中まで取り込んだ工事を削除します。", MB_OK);
            CWaitCursor wait;
            made->Init(0, 0);
            business->DeleteItem(made, 0);
        }
        business->Exit();
    }
}

void CQvDBMainDoc::OnUpdateImportXmlNew(CCmdUI* pCmdUI)
{
    bool enable = Idle(this) && Free();
    if (enable && GetConstruction())
        enable = !CDBSystem::IsLock(10) && !CDBSystem::IsLock(20) && !CDBSystem::IsLock(30) && Rights(0);
    pCmdUI->Enable(enable);
}

// ---- Business masters ----------------------------------------------------------------------

void CQvDBMainDoc::EditBusinessMaster()
{
    EditBusinessMasterEx();
}

// Boxes of the open construction from the business master the editor chose
// (under the current box), committing the editor's transaction first. Refused
// while another user creates boxes in the construction.
BOOL CQvDBMainDoc::ImportCabFromMaster(CDatabase* pDb)
{
    CConstruction* con = GetConstruction();
    if (!con || !pDb) return FALSE;
    // No AccessMark guards this mark, so any return added after this test has to clear it by hand.
    if (!TakeAccess(con, ACCESS_CABCREATE)) {
        CWnd* main = AfxGetMainWnd();
        CString text;
        text.Format("%sが写真箱作成中のため%sができません。時間を置いてから再度実行してください。", "他のユーザ",
                    "マスタからの取込");
        ::MessageBox(main ? main->GetSafeHwnd() : NULL, text, AfxGetAppName(), MB_OK);
        // Together with the commit below, this ends the editor's transaction on either outcome, so
        // the caller only has to close the connection.
        pDb->Rollback();
        return FALSE;
    }
    pDb->CommitTrans();
    CMaster master(IdMaster(), pDb);
    CCabinet* under = FindCab(m_nCurCab);
    if (con->CreateTree(&master, under)) UpdateAllViews(NULL, PD_HINT_RELOAD);
    // Sent even when CreateTree answers 0; only the reload of the own views depends on its result.
    NotifyCabChanged(0);
    con->ClrAccess(ACCESS_CABCREATE);
    return TRUE;
}

// Master editing runs on a connection of the program's own data source and
// login, with the rights that login holds; no other login is used.
int CQvDBMainDoc::EditBusinessMasterEx()
{
    CWnd* main = AfxGetMainWnd();
    // A nonzero answer means another user holds the editing mark. After a zero answer the own row
    // carries 0x20000, and every return further down must remove it or others stay refused.
    if (CDBSystem::SetMasterFlagUserTbl()) {
        CString text;
        text.Format("%sが事業マスターの編集中のため%sができません。時間を置いてから再度実行してください。", "他のユーザ",
                    "事業マスター編集");
        ::MessageBox(main ? main->GetSafeHwnd() : NULL, text, AfxGetAppName(), MB_OK);
        return 0;
    }
    CDatabase* own = CDBSystem::GetDatabase();
    CDatabase db;
    bool opened = false;
    try {
        // A second connection keeps the editor's transaction apart from work on the program's own
        // one, so a rollback undoes master edits only.
        opened = own && own->IsOpen() && db.OpenEx(own->GetConnect(), CDatabase::noOdbcDialog);
    } catch (CDBException* e) {
        e->Delete();
    }
    if (!opened) {
        RemoveOwnFlag(0x20000);
        AfxMessageBox("データベースに接続できないため、事業マスターを編集できません。", MB_OK | MB_ICONSTOP);
        return 0;
    }
    db.BeginTrans();
    CConstruction* con = GetConstruction();
    int kind = con ? con->GetEnterKbn() : MainOption.m_nEnterKbn;
    int result = EditMaster(main, &db, con ? (int)con->ID() : 0, kind, g_pDBSystem ? g_pDBSystem->IsDBLock() : 0);
    // The editing mark goes once the editor's transaction has ended: on a
    // local database that transaction holds the file, and the own row could
    // not be written before it ends.
    if (result == 1) {
        db.CommitTrans();
    } else if (result == 10 && con) {
        if (!ImportCabFromMaster(&db)) {
            db.Close();
            RemoveOwnFlag(0x20000);
            return 0;
        }
    } else {
        db.Rollback();
    }
    db.Close();
    RemoveOwnFlag(0x20000);
    return result;
}

void CQvDBMainDoc::OnEditMaster()
{
    EditBusinessMasterEx();
}

void CQvDBMainDoc::OnUpdateEditMaster(CCmdUI* pCmdUI)
{
    bool enable = true;
    // Without an open construction there are no boxes to disturb, so the command stays enabled.
    if (GetConstruction()) enable = Idle(this) && Sorted(this) && Rights(0);
    pCmdUI->Enable(enable);
}

void CQvDBMainDoc::OnMasterCsv()
{
    CFileDialog dlg(FALSE, ".csv", NULL, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "CSVﾌｧｲﾙ(*.csv)|*.csv|全てのﾌｧｲﾙ(*.*)|*.*|", AfxGetMainWnd());
    if (dlg.DoModal() != IDOK || !g_pDBSystem) return;
    g_pDBSystem->CreateCsvFromMst(dlg.GetPathName(), 0);
}

// ---- CSV outputs and the data folder move ------------------------------------------------

void CQvDBMainDoc::OnCsvCab()
{
    // The entry may be null, and the update handler greys the command by the same test.
    if (g_toolDialogs.CabCsvOut) g_toolDialogs.CabCsvOut(AfxGetMainWnd(), GetConstruction());
}

void CQvDBMainDoc::OnCsvCons()
{
    if (g_toolDialogs.ConCsvOut) g_toolDialogs.ConCsvOut(AfxGetMainWnd(), GetConstruction());
}

void CQvDBMainDoc::OnCsvPic()
{
    if (g_toolDialogs.PicCsvOut) g_toolDialogs.PicCsvOut(AfxGetMainWnd(), GetConstruction());
}

void CQvDBMainDoc::OnUpdateCsvCab(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.CabCsvOut != NULL && Open(this));
}

void CQvDBMainDoc::OnUpdateCsvCons(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.ConCsvOut != NULL && Open(this));
}

void CQvDBMainDoc::OnUpdateCsvPic(CCmdUI* pCmdUI)
{
    // Unlike the other two outputs, this one is also greyed while the current box is an unsorted
    // one.
    pCmdUI->Enable(g_toolDialogs.PicCsvOut != NULL && Open(this) && Sorted(this));
}

void CQvDBMainDoc::OnMoveDataFolder()
{
    // The move is for a local database that is not shared; each of the two refusals has its own
    // message, and sharing has to be ended first.
    if (!IsDBLocal()) {
        AfxMessageBox("ネットワークＤＢに対し「データ管理フォルダ移動」は実行できません。", MB_OK | MB_ICONSTOP);
        return;
    }
    if (IsDBShared()) {
        AfxMessageBox("共有化されたＤＢに対し「データ管理フォルダ移動」は実行できません。\n"
                      "データベースユーティリティで共有化を解除してから実行してください。",
                      MB_OK | MB_ICONSTOP);
        return;
    }
    // A registered dialog takes the place of the built-in one, and the return keeps the two from
    // appearing one after the other.
    if (g_toolDialogs.MoveDataFolder) return (void)g_toolDialogs.MoveDataFolder(AfxGetMainWnd());
    CDlgMoveDataFolder dlg(AfxGetMainWnd());
    dlg.DoModal();
}
