// The construction list's commands: new constructions and businesses,
// information, deletion, backup and restore, business changes, the data
// folder move, delivery data and the standard conversion. Each runs its
// checks against other users, other programs and running operations first.
#include "DlgOpenCon.h"

#include <PluginEntry.h>

#include "ApiFuncs.h"
#include "Construction.h"
#include "DBSystem.h"
#include "SiteFields.h"
#include "DiskInfo.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "KeyPath.h"
#include "LanchChk.h"
#include "MessageDlg.h"
#include "QueryCab.h"
#include "Recset.h"
#include "SiteFieldsRes.h"
#include "dbms/odbc.h"

namespace {

// The entry is looked up by its name string while the type is given separately to Get, so the
// compiler cannot compare the two. A change of parameters in a plugin has to be repeated here by
// hand.
typedef int (*PFN_DtBackUp)(CConstruction*, int, long);
typedef int (*PFN_DtRestore)(CDBSystem*, long*, long*);
typedef int (*PFN_XmlExp)(CConstruction*, int, CArray<long, long&>*);
typedef int (*PFN_XmlLibChecks)(CConstruction*);
typedef int (*PFN_XmlLibInputCheckText)(CConstruction*, CString*);
typedef int (*PFN_XmlImp)(CEnterprise*, long*, void*, int, int);
typedef int (*PFN_DLLOldToNewCriterionEx)(const char*, const char*, const char*, const char*);

using Plugin = CPluginEntry;

// A business and one of its constructions, open while the object lives.
class OpenPair {
public:
    // A missing system, business or construction leaves the pointers null, so a non-null Con()
    // implies a non-null Ent() and callers need to test only Con(). The business is opened first
    // because the construction is looked up in it.
    OpenPair(CDBSystem* sys, long ent, long con) : m_ent(NULL), m_con(NULL)
    {
        m_ent = sys ? sys->FindByID((int)ent) : NULL;
        if (!m_ent) return;
        m_ent->Init(0);
        m_con = m_ent->FindByID((int)con);
        if (m_con) m_con->Init(0, 1);
    }
    ~OpenPair() { Close(); }
    OpenPair(const OpenPair&) = delete;
    OpenPair& operator=(const OpenPair&) = delete;
    // The construction is left before the business that holds it. Clearing both pointers lets a
    // command close the pair early, before it rebuilds the list, and makes the destructor's second
    // call do nothing.
    void Close()
    {
        if (m_con) m_con->Exit();
        if (m_ent) m_ent->Exit();
        m_con = NULL;
        m_ent = NULL;
    }
    // The construction was deleted with its object.
    void Forget() { m_con = NULL; }
    CEnterprise* Ent() const { return m_ent; }
    CConstruction* Con() const { return m_con; }

private:
    CEnterprise* m_ent;
    CConstruction* m_con;
};

// Put into messages where a user would be named: the marks are bits and carry no name.
const char kOthers[] = "他のユーザ";

// Reads the operation marks from the database row, so marks set by other clients are seen too. A
// result of 0 means no mark was found, which includes a closed database, a missing row and a
// failed query.
int ReadAccess(CConstruction* con)
{
    CDatabase* db = con ? con->GetDatabase() : NULL;
    if (!db || !db->IsOpen()) return 0;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query("SELECT CON_ACCESS FROM CONSTRUCTION WHERE CON_RECNO = ?", {con->ID()});
        return st.Fetch() ? (int)st.Int(1, 0) : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

}  // namespace

// ------------------------------------------------------------ shared checks

int CDlgOpenCon::CommandBusiness(long& nEnt)
{
    // A business chosen in the combo box wins. With 0, no particular business, the id comes from
    // the selected list row; without a row it stays 0 and the caller is told to stop.
    nEnt = m_nSelEnt;
    if (nEnt == 0) {
        int row = SelectedRow();
        nEnt = row >= 0 ? RowEnt(m_listCon.GetItemData(row)) : 0;
    }
    return nEnt > 0;
}

// Counts the USERTABLE rows of the construction that belong to somebody else. With rows for A, B
// and C and A as the current user the result is 2; if m_strSameUser is B, an extended call gives
// 1. A closed database or a failed query also gives 0.
int CDlgOpenCon::OtherUsers(long nCon, int extended)
{
    CDatabase* db = CDBSystem::GetDatabase();
    if (!db || !db->IsOpen()) return 0;
    CString current;
    CDBSystem::GetCurUser(current);
    // The ids are bound, never pasted into the statement.
    std::string sql = "SELECT COUNT(*) FROM USERTABLE WHERE CON_RECNO = ? AND USER_ID <> ?";
    // The values must stand in the order of the question marks, so the extra user id is appended
    // together with its condition.
    dbms::Params params = {nCon, (LPCTSTR)current};
    if (extended && !m_strSameUser.IsEmpty()) {
        sql += " AND USER_ID <> ?";
        params.push_back((LPCTSTR)m_strSameUser);
    }
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query(sql, params);
        return st.Fetch() ? (int)st.Int(1, 0) : 0;
    } catch (const dbms::Error&) {
        return 0;
    }
}

// Tells the user which running operation stands in the way. The marks are read again here, since
// TakeMark learns only that its update changed no row.
void CDlgOpenCon::MarkMessage(CConstruction* pCon, int mask, const char* operation)
{
    static const struct {
        int bit;
        UINT id;
    } kMarks[] = {{0x004, IDS_SF_MARK_BACKUP}, {0x008, IDS_SF_MARK_RESTORE}, {0x010, IDS_SF_MARK_EXPORT},
                  {0x020, IDS_SF_MARK_IMPORT}, {0x040, IDS_SF_MARK_DELETE},  {0x080, IDS_SF_MARK_PRINT},
                  {0x100, IDS_SF_MARK_CONVERT}, {0x200, IDS_SF_MARK_DATAIMPORT}, {0x400, IDS_SF_MARK_PHOTOCLASS}};
    // The first table entry that matches decides the text: with marks 0x050 and mask 0x7FE, both
    // 0x010 and 0x040 are set and the export text is shown. Bit 0x002 has no entry, so alone it
    // keeps the default text, as does a mark that was cleared in the meantime.
    int set = ReadAccess(pCon) & mask;
    UINT id = IDS_SF_MARK_CAB;
    for (const auto& m : kMarks)
        if (set & m.bit) {
            id = m.id;
            break;
        }
    AfxMessageBox(sfdlg::Format(id, kOthers, operation), MB_OK);
}

// The mark is set in one statement only where no bit of the mask is set,
// so of two clients starting at once one wins and the other is told.
int CDlgOpenCon::TakeMark(CConstruction* pCon, int bit, int mask, const char* operation)
{
    // A return of 1 obliges the caller to call ClrAccess with the same bit on every path, unless
    // the construction itself is deleted. Without an open database the result is 0 and no message
    // appears.
    CDatabase* db = pCon ? pCon->GetDatabase() : NULL;
    if (!db || !db->IsOpen()) return 0;
    long long changed = 0;
    try {
        dbms::Stmt st(db->m_hdbc);
        // COALESCE lets a NULL column count as no marks. With CON_ACCESS 0, bit 0x10 and mask
        // 0x7FE the row becomes 0x10; a second client then finds 0x10 under its mask, changes no
        // row and gets 0.
        st.Exec("UPDATE CONSTRUCTION SET CON_ACCESS = COALESCE(CON_ACCESS, 0) | CAST(? AS INTEGER) "
                "WHERE CON_RECNO = ? AND (COALESCE(CON_ACCESS, 0) & CAST(? AS INTEGER)) = 0",
                {bit, pCon->ID(), mask});
        changed = st.RowCount();
    } catch (const dbms::Error&) {
        changed = 0;
    }
    // Only one changed row means the mark is ours. A refused update and a failed statement both
    // end in the message.
    if (changed == 1) return 1;
    MarkMessage(pCon, mask, operation);
    return 0;
}

// Reports a lock only when both tests agree: the document file is locked, and the user information
// read from it passes the check of the database system. The format must hold exactly one %s, which
// receives that line.
int CDlgOpenCon::DocLocked(CConstruction* pCon, const char* format)
{
    CString line;
    if (!pCon->IsDlvFileLocked(line) || !m_pDBSystem->CheckNetowrkUserIsUseDlv(line)) return 0;
    CString text;
    text.Format(format, (LPCTSTR)line);
    AfxMessageBox(text, MB_OK);
    return 1;
}

// The first combo entry stands for no particular business. Setting m_nSelEnt to 0 makes
// CommandBusiness take the business from the selected row from then on.
void CDlgOpenCon::Refresh()
{
    if (m_cmbEnt.GetCurSel() == 0) m_nSelEnt = 0;
    ResetOpenCon();
}

// ------------------------------------------------------------ new construction and information

void CDlgOpenCon::OnFileNewcon()
{
    CDlgNewCons dlg(m_pDBSystem, -1, this);
    long ent = 0, con = 0;
    int result = dlg.ShowNewCon(ent, con);
    // Only 1 and 100 mean that a construction was made. 100 additionally brings imported data,
    // which is handed on to the information dialog below.
    if (result != 1 && result != 100) return;
    CDlgTreeConInfo info(m_pDBSystem, 1, NULL);
    if (result == 100) {
        info.m_bCorinsImport = 1;
        info.m_aryCorinsData.Copy(dlg.m_aryCorins);
    }
    CEnterprise* pEnt = m_pDBSystem->FindByID((int)ent);
    if (pEnt) {
        pEnt->Init(0);
        if (CConstruction* pCon = pEnt->FindByID((int)con)) {
            // m_bUserTable is raised only for a construction that nobody in this program had open,
            // and is lowered again after Exit. The count is read before Init so that it describes
            // the state before this command opened it.
            bool flag = pCon->GetOpenCount() == 0;
            if (flag) pCon->m_bUserTable = 1;
            pCon->Init(0, 1);
            info.ShowInfo(pEnt, pCon);
            m_nSelCon = con;
            pCon->Exit();
            if (flag) pCon->m_bUserTable = 0;
        }
        pEnt->Exit();
    }
    // A chosen business switches to the one of the new construction so that the list can show it.
    // With 0 the choice is left alone. The list is rebuilt before the information is set.
    if (m_nSelEnt != 0) m_nSelEnt = ent;
    ResetOpenCon();
    SetConInfo(ent, con);
}

void CDlgOpenCon::OnFileInfomation()
{
    int row = SelectedRow();
    long ent = row >= 0 ? RowEnt(m_listCon.GetItemData(row)) : 0;
    if (ent == 0 || m_nSelCon == 0) {
        AfxMessageBox("工事を選択してください。", MB_OK);
        return;
    }
    if (!IfOpenConstAskClose(1)) return;
    CDlgTreeConInfo info(m_pDBSystem, 1, NULL);
    CEnterprise* pEnt = m_pDBSystem->FindByID((int)ent);
    if (!pEnt) return;
    pEnt->Init(0);
    CConstruction* pCon = pEnt->FindByID((int)m_nSelCon);
    if (!pCon) {
        pEnt->Exit();
        return;
    }
    // Editing only looks at the marks and takes none of its own. 0x7FE covers bits 0x002 to 0x400,
    // so 0x001 does not prevent editing. The test comes before the construction is opened, so only
    // the business has to be closed on refusal.
    if (ReadAccess(pCon) & 0x7FE) {
        MarkMessage(pCon, 0x7FE, "工事情報を編集すること");
        pEnt->Exit();
        return;
    }
    bool flag = pCon->GetOpenCount() == 0;
    if (flag) pCon->m_bUserTable = 1;
    pCon->Init(0, 1);
    int result = info.ShowInfo(pEnt, pCon);
    pCon->Exit();
    if (flag) pCon->m_bUserTable = 0;
    pEnt->Exit();
    // The list is rebuilt only after OK, and the stored information is dropped first if the dialog
    // reports a change.
    if (result == IDOK) {
        if (info.IsModify()) DropInfo(m_nSelCon);
        Refresh();
    }
}

// ------------------------------------------------------------ deletion

void CDlgOpenCon::OnFileDelete() { DeleteCommand(0); }
void CDlgOpenCon::OnFileDelphoto() { DeleteCommand(1); }
void CDlgOpenCon::OnFileDellgc() { DeleteCommand(2); }

// Kind 0 deletes the whole construction, 1 only its photo data, 2 only its document data. The
// number indexes both text tables and is passed on to DeleteItem, so the three must keep the same
// order.
void CDlgOpenCon::DeleteCommand(int kind)
{
    static const char* const kWhat[] = {
        "この工事に含まれたアルバム、写真箱、写真、参考図および図書管理ツールのデータは失われ、回復することはできません。\n",
        "この工事に含まれたアルバム、写真箱、写真、参考図のデータは失われ、回復することはできません。\n",
        "この工事に含まれた完成図書および日常管理のデータは失われ、回復することはできません。\n"};
    static const char* const kHead[] = {"事業『%s』の工事『%s』をデータベースから削除します。\n",
                                        "事業『%s』の工事『%s』から工事写真データのみを削除します。\n",
                                        "事業『%s』の工事『%s』から工事完成図書データのみを削除します。\n"};
    // Deleting only the photos leaves 0x400 out of the mask, so that mark alone does not stop it;
    // the other two kinds are stopped by it.
    const int mask = kind == 1 ? 0x3FE : 0x7FE;
    long ent = 0;
    if (!CommandBusiness(ent) || m_nSelCon == 0) {
        AfxMessageBox("削除する工事を選択してください。", MB_OK);
        return;
    }
    if (!IfOpenConstAskClose(0)) return;
    CString users = sfdlg::Format(IDS_SF_DELETE_USERS, "選択の工事");
    if (OtherUsers(m_nSelCon, 0) > 0) {
        AfxMessageBox(users, MB_OK);
        return;
    }
    OpenPair open(m_pDBSystem, ent, m_nSelCon);
    CConstruction* con = open.Con();
    if (!con) return;
    // Asked only for a whole deletion, and not when the command runs inside the document program,
    // which would otherwise block itself.
    if (kind == 0 && !m_bDocTool && con->IsLgcOpen()) {
        AfxMessageBox("図書管理ツールを起動している場合は一旦終了してから実行してください。", MB_OK);
        return;
    }
    // Deleting only photos leaves the documents alone, so an edited document file matters just for
    // kinds 0 and 2.
    if (kind != 1 && DocLocked(con, "指定の工事は「%s」が完成図書ファイル編集中のため削除することができません。")) return;
    CString question;
    question.Format(kHead[kind], (LPCTSTR)open.Ent()->Name(), (LPCTSTR)con->Name());
    question += CString(kWhat[kind]) + "本当によろしいですか？";
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK) return;
    if (con->IsTouch() && sfdlg::Message(IDS_SF_NOBACKUP, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK)
        return;
    // The questions above can stay open for a long time, and somebody may have opened the
    // construction meanwhile, so the users are counted again.
    if (OtherUsers(m_nSelCon, 0) > 0) {
        AfxMessageBox(users, MB_OK);
        return;
    }
    // The mark is taken after the last question, so none of the cancelled paths above has a mark
    // to clear.
    if (!TakeMark(con, 0x40, mask, "指定の工事を削除すること")) return;
    int deleted;
    {
        CWaitCursor wait;
        deleted = open.Ent()->DeleteItem(con, kind);
    }
    // After a successful whole deletion the object no longer exists, and Forget keeps Close from
    // calling Exit on it. In the other cases the construction lives on and its mark has to be
    // removed.
    if (kind == 0 && deleted) {
        open.Forget();
    } else {
        con->ClrAccess(0x40);
    }
    DropInfo(m_nSelCon);
    // The pair is closed before the list is rebuilt. The selection is cleared only if the
    // construction is really gone; after a partial or failed deletion it stays.
    open.Close();
    if (kind == 0 && deleted) m_nSelCon = 0;
    Refresh();
}

// ------------------------------------------------------------ businesses

void CDlgOpenCon::OnEntNew()
{
    if (!IfOpenConstAskClose(1)) return;
    CDlgNewEnterprise dlg(this);
    if (dlg.ShowNewEnt(m_pDBSystem) != 1) return;
    // The former selection belongs to another business, so it is cleared before the list is
    // rebuilt for the new one.
    m_nSelCon = 0;
    m_nSelEnt = dlg.m_nNewEnt;
    ResetOpenCon();
}

// Finds the business of the current combo entry and returns its index and id as well. An entry
// whose item data is 0 or less is no business and brings up the prompt; no selection at all
// returns NULL silently. The returned object is not opened yet.
CEnterprise* CDlgOpenCon::ChosenBusiness(const char* prompt, int& sel, long& nEnt)
{
    sel = m_cmbEnt.GetCurSel();
    if (sel < 0) return NULL;
    nEnt = (long)(LONG_PTR)m_cmbEnt.GetItemData(sel);
    if (nEnt <= 0) {
        AfxMessageBox(prompt, MB_OK);
        return NULL;
    }
    return m_pDBSystem->FindByID((int)nEnt);
}

void CDlgOpenCon::OnEntEdit()
{
    int sel = -1;
    long data = 0;
    CEnterprise* ent = ChosenBusiness("名称変更したい事業名を「事業名称」から選択してください。", sel, data);
    if (!ent) return;
    CDlgEnterpriseRename dlg(m_pDBSystem, NULL);
    m_cmbEnt.GetLBText(sel, dlg.m_strName);
    if (dlg.DoModal() != IDOK) return;
    ent->Init(0);
    // The name is kept in four places: the database field, the business object, the entry in
    // m_aryEnt and the combo box. The list is not rebuilt here, so each of them is updated by
    // hand.
    ent->SetField("ENT_NAME", dlg.m_strName);
    if (CRecset* rs = ent->GetRecset()) rs->Dispose();
    ent->Exit();
    ent->m_strName = dlg.m_strName;
    for (int i = 0; i < m_pDBSystem->GetItemCount(); ++i)
        if (m_pDBSystem->ItemID(i) == data) m_pDBSystem->m_aryEnt[i].strName = dlg.m_strName;
    // A combo box cannot change the text of an entry, so the entry is replaced at the same index.
    // Its item data and the selection are lost with the old entry and must be set again.
    m_cmbEnt.DeleteString(sel);
    int row = m_cmbEnt.InsertString(sel, dlg.m_strName);
    m_cmbEnt.SetItemData(row, (DWORD_PTR)data);
    m_cmbEnt.SetCurSel(row);
}

void CDlgOpenCon::OnEntDelete()
{
    int sel = -1;
    long data = 0;
    CEnterprise* ent = ChosenBusiness("削除したい事業名を「事業名称」を選択してください。", sel, data);
    if (!ent) return;
    ent->Init(0);
    // Only an empty business may be deleted. The count is taken while the business is open, and
    // each way out from here on closes it first.
    if (ent->Count() > 0) {
        ent->Exit();
        AfxMessageBox("工事を含む事業を削除することはできません。", MB_OK);
        return;
    }
    CString question;
    question.Format("事業『%s』をデータベースから削除します。\n本当によろしいですか？", (LPCTSTR)ent->Name());
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK) {
        ent->Exit();
        return;
    }
    ent->Exit();
    m_pDBSystem->Delete(ent);
    m_cmbEnt.DeleteString(sel);
    // SetCurSel sends no selection notification, so ChangeEnt is called directly after both
    // selections are reset.
    m_cmbEnt.SetCurSel(0);
    m_nSelCon = 0;
    m_nSelEnt = 0;
    ChangeEnt();
}

void CDlgOpenCon::OnEntChg()
{
    if (!IfOpenConstAskClose(1)) return;
    long ent = 0;
    if (!CommandBusiness(ent)) return;
    int result;
    {
        // The inner block closes the construction and both its objects' use before the list is
        // rebuilt below.
        OpenPair open(m_pDBSystem, ent, m_nSelCon);
        if (!open.Con()) return;
        CDlgChgEnterprise dlg(m_pDBSystem, (int)ent, open.Con()->Name(), this);
        result = (int)dlg.DoModal();
        if (result == IDOK) {
            int chosen = dlg.m_nEnt;
            // Moving a construction means only writing the id of the other business into its
            // record. From here on ent names the new business, which SetConInfo needs further
            // down.
            open.Con()->SetField("ENT_RECNO", chosen);
            if (CRecset* rs = open.Con()->GetRecset()) rs->Dispose();
            ent = chosen;
        }
    }
    if (result != IDOK) return;
    Refresh();
    CString* text = NULL;
    // Information is renewed only if some was already stored for this construction. Refresh has
    // run before, so m_nSelEnt already tells whether a particular business is chosen.
    if (m_infoCache.Lookup(m_nSelCon, text)) {
        DropInfo(m_nSelCon);
        if (m_nSelEnt == 0) SetConInfo(ent, m_nSelCon);
    }
}

// ------------------------------------------------------------ backup and restore

void CDlgOpenCon::OnToolBackup()
{
    long ent = 0;
    if (!CommandBusiness(ent) || m_nSelCon == 0) {
        AfxMessageBox("バックアップを取りたい工事を選択してください。", MB_OK);
        return;
    }
    if (IsInstalledTeskTool())
        AfxMessageBox("「工事のバックアップ」には、テスク管理ツールのデータは含まれません。\n"
                      "（出来形データのバックアップはテスク管理ツールの工事一覧で行ってください）",
                      MB_OK);
    OpenPair open(m_pDBSystem, ent, m_nSelCon);
    CConstruction* con = open.Con();
    if (!con) return;
    Plugin lib("SafeKeep.DLL", "DtBackUp");
    // The plugin is tested before the mark is taken, so a missing one leaves no mark behind. From
    // here on each of the three branches clears 0x04 itself.
    if (!lib || !TakeMark(con, 0x04, 0x7FE, "バックアップ作成")) return;
    // Users are counted after the mark is set: whoever checks the marks later is stopped by it,
    // and whoever was already inside appears in the count.
    if (OtherUsers(m_nSelCon, 0) > 0) {
        con->ClrAccess(0x04);
        AfxMessageBox(sfdlg::Format(IDS_SF_BACKUP_USERS, kOthers), MB_OK);
    } else if (con->IsAlbumOpen(0)) {
        con->ClrAccess(0x04);
        sfdlg::Message(IDS_SF_ALBUMOPEN);
    } else {
        long root = con->RootID();
        lib.Get<PFN_DtBackUp>()(con, (int)root, root);
        con->ClrAccess(0x04);
    }
}

void CDlgOpenCon::OnToolRestore()
{
    if (!IfOpenConstAskClose(1)) return;
    long ent = 0, con = 0;
    int restored;
    {
        Plugin lib("SafeKeep.DLL", "DtRestore");
        if (!lib) return;
        restored = lib.Get<PFN_DtRestore>()(m_pDBSystem, &ent, &con);
        if (restored) {
            m_nSelEnt = ent;
            m_nSelCon = con;
        } else {
            // A failed restore can leave a partly filled construction. The businesses are read
            // again so that it can be found by the ids the plugin wrote.
            m_pDBSystem->ReBuildEnt();
            if (CEnterprise* pEnt = m_pDBSystem->FindByID((int)ent)) {
                pEnt->Init(0);
                CConstruction* pCon = pEnt->FindByID((int)con);
                if (pCon && AfxMessageBox("途中まで取り込んだ工事を削除しますか。", MB_YESNO) == IDYES) {
                    pCon->Init(0, 1);
                    CWaitCursor wait;
                    // DeleteItem destroys the object when it succeeds, so Exit may be called only
                    // after a failure.
                    if (!pEnt->DeleteItem(pCon, 0)) pCon->Exit();
                }
                pEnt->Exit();
            }
        }
        DropInfo(con);
    }
    ResetOpenCon();
    if (restored) SetConInfo(ent, con);
}

// ------------------------------------------------------------ data folder move

void CDlgOpenCon::OnToolMovfld()
{
    if (!IsDBLocal()) {
        AfxMessageBox("ネットワークＤＢに対し「データ管理フォルダ移動」は実行できません。", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsDBShared()) {
        AfxMessageBox("共有化されたＤＢに対し「データ管理フォルダ移動」は実行できません。\n"
                      "データベースユーティリティで共有化を解除してから実行してください。",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The document program's name stays held while the command runs.
    CLanchChk docs;
    docs.SetAppName("DOCDESK_RUNNING");
    if (docs.IsAppAlreadyRunning(1)) {
        AfxMessageBox("図書管理ツールを起動中は「データ管理フォルダ移動」は実行できません。\n"
                      "図書管理ツールを終了してから実行してください。",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CLanchChk tesk;
    tesk.SetAppName("ZELKTESKTOOL");
    if (tesk.IsAppAlreadyRunning(1)) {
        // The text about another account is used only when the running program is not local and
        // the system test IsXP holds; in the other cases the plain text is shown.
        if (tesk.m_bLocal || !tesk.IsXP())
            AfxMessageBox("テスク管理ツールを起動中は「データ管理フォルダ移動」は実行できません。\n"
                          "テスク管理ツールを終了してから実行してください。",
                          MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox("他のアカウントでテスク管理ツールを起動中は「データ管理フォルダ移動」は実行できません。\n"
                          "テスク管理ツールを終了してから実行してください。",
                          MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // This name is given up before the dialog opens, unlike that of the document program above.
    tesk.LetAnotherInstanceRun();
    if (!IfOpenConstAskClose(1)) return;
    CDlgMoveDataFolder dlg(NULL);
    dlg.DoModal();
}

// ------------------------------------------------------------ delivery data

int CDlgOpenCon::XmlExpChecks(CEnterprise* pEnt, CConstruction* pCon, int photoStandard)
{
    // For categories 4, 8, 9 and 10 the check runs with photoStandard 0, whatever the caller
    // passed. This also selects the message and the form of the information dialog below.
    int category = pCon->GetEnterKbn();
    if (category == 4 || category == 8 || category == 9 || category == 10) photoStandard = 0;
    // Returns 1 to go on and 0 to stop. The third button opens the construction information with
    // missing entries marked and then checks again, so the loop ends only with valid data or one
    // of the first two buttons.
    for (;;) {
        if (pCon->IsInvalidXmlCon(photoStandard) == 0) return 1;
        UINT id = !photoStandard ? IDS_SF_INVALID_LIB : category == 2 ? IDS_SF_INVALID_DENSI : IDS_SF_INVALID_DIGITAL;
        CString text = sfdlg::Text(id) + "\n作業を継続しますか？";
        static const char* const kButtons[] = {"OK(&O)", "キャンセル(&C)", "工事情報(&E)"};
        // The buttons are relabelled: IDYES is OK, IDNO is cancel, and the remaining answer opens
        // the construction information.
        int answer = MessageDlg(text, "工事情報のチェック", MB_YESNOCANCEL | MB_ICONINFORMATION, NULL, kButtons);
        if (answer == IDYES) return 1;
        if (answer == IDNO) return 0;
        CDlgTreeConInfo info(m_pDBSystem, !photoStandard, NULL);
        info.m_bMarkMissing = 1;
        info.ShowInfo(pEnt, pCon);
    }
}

// Returns 0 to go on and -1 to stop. Nothing found, or no query at all, goes on without a
// question.
int CDlgOpenCon::ToolNoinp(CConstruction* pCon)
{
    CQueryNoInput* query = pCon->CreateQueryNoInp();
    int count = query ? query->CountPicAll() : 0;
    if (count == 0) {
        pCon->DeleteQueryNoInp(query);
        return 0;
    }
    UINT id;
    switch (pCon->GetEnterKbn()) {
    case 2: id = IDS_SF_NOINP_DENSI; break;
    case 4: id = IDS_SF_NOINP_KIROKU; break;
    case 7: id = IDS_SF_NOINP_EIZEN; break;
    default: id = IDS_SF_NOINP_DIGITAL; break;
    }
    CString text;
    text.Format(sfdlg::Text(id), count);
    text += "作業を継続しますか？";
    // The count is already in the text, so the query can be released before the user is asked.
    pCon->DeleteQueryNoInp(query);
    return AfxMessageBox(text, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK ? 0 : -1;
}

// Returns -1 if the user cancels either the choice of condition or the question, and otherwise 0.
// Answering no keeps the photos found in the delivery and still goes on.
int CDlgOpenCon::ToolExif(CConstruction* pCon)
{
    int condition = pCon->GetCondExifDate();
    if (condition < 0) return -1;
    CQueryExifDate* query = pCon->CreateQueryExifDate(condition);
    int count = query ? query->CountPicAll() : 0;
    if (count == 0) {
        pCon->DeleteQueryExifDate(query);
        return 0;
    }
    CString text;
    text.Format("写真日付の整合性チェックで%d件の写真が抽出されました。\n", count);
    text += "抽出された写真を非提出にしますか？";
    int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONINFORMATION);
    // The flags are cleared through the query, so unlike in ToolNoinp it must outlive the
    // question. It cannot be null here, because a null query counts as 0 and has returned above.
    if (answer == IDYES) query->ClearPictFlag();
    pCon->DeleteQueryExifDate(query);
    return answer == IDCANCEL ? -1 : 0;
}

namespace {

// A plugin that cannot be loaded gives 0. The photos argument is 1 for the photo delivery and 0
// for the document delivery.
int Export(CConstruction* con, int photos, CArray<long, long&>& list)
{
    Plugin lib("photoexport.DLL", "XmlExp");
    return lib ? lib.Get<PFN_XmlExp>()(con, photos, &list) : 0;
}

const char kDateQuestion[] = "写真日付の整合性チェック処理を行いますか？\n\n"
                             "（「いいえ」をクリックすると整合性チェックをスキップすることができます）";

}  // namespace

// Takes the mark first and counts the other users second, giving the mark back if there are some.
// The count uses m_nSelCon, so pCon must be the selected construction. After a return of 1 the
// caller has to clear the bit.
int CDlgOpenCon::TakeMarkAlone(CConstruction* pCon, int bit, const char* operation, UINT usersText, int extended)
{
    if (!TakeMark(pCon, bit, 0x7FE, operation)) return 0;
    if (OtherUsers(m_nSelCon, extended) <= 0) return 1;
    pCon->ClrAccess(bit);
    AfxMessageBox(sfdlg::Format(usersText, kOthers), MB_OK);
    return 0;
}

void CDlgOpenCon::OnXmlExpphoto() { ExportDelivery(1); }
void CDlgOpenCon::OnXmlExplib() { ExportDelivery(0); }

void CDlgOpenCon::ExportDelivery(int photos)
{
    long ent = 0;
    if (!CommandBusiness(ent) || m_nSelCon == 0) {
        AfxMessageBox("提出データを作成する工事を選択してください。", MB_OK);
        return;
    }
    CWaitCursor wait;
    OpenPair open(m_pDBSystem, ent, m_nSelCon);
    CConstruction* con = open.Con();
    if (!con) return;
    if (con->IsLgcOpen()) {
        AfxMessageBox(sfdlg::Format(IDS_SF_DOCTOOL, "提出データの作成"), MB_OK | MB_ICONSTOP);
        return;
    }
    CStringArray kinds;
    CDWordArray counts;
    // A result of 2 without a single kind is how a document file of the old form shows itself.
    // Photo deliveries do not touch it and skip the test.
    if (!photos && con->GetDlvFileInfo(kinds, counts) == 2 && kinds.GetSize() == 0) {
        AfxMessageBox("旧バージョンの完成図書ファイルが存在する工事データで提出データを作成することはできません。\n\n"
                      "（一度、該当工事の完成図書ファイルを開くことにより提出データを作成できる形式となります）",
                      MB_OK | MB_ICONSTOP);
        return;
    }
    // The mark is taken and cleared in this method alone, so ExportPhotos and ExportLibrary may
    // return at any point without caring about it.
    if (!TakeMarkAlone(con, 0x10, "提出データの作成", IDS_SF_EXPORT_USERS, 1)) return;
    if (photos)
        ExportPhotos(open.Ent(), con);
    else
        ExportLibrary(open.Ent(), con);
    con->ClrAccess(0x10);
}

void CDlgOpenCon::ExportPhotos(CEnterprise* pEnt, CConstruction* con)
{
    if (con->AskXmlExpFilter(0) != 1) return;
    // The date check comes before the photos are collected, because ToolExif may withdraw some of
    // them from the delivery.
    if (AfxMessageBox(kDateQuestion, MB_YESNO) == IDYES && ToolExif(con) == -1) return;
    CArray<long, long&> list;
    con->GetXmlPic(list, NULL);
    if (list.GetSize() == 0) {
        sfdlg::Message(IDS_SF_NODATA, MB_OK | MB_ICONSTOP);
        return;
    }
    int category = con->GetEnterKbn();
    CString question = category == 7 ? CString("写真情報の未入力チェック処理を行いますか？\n\n"
                                               "（「いいえ」をクリックすると未入力チェックをスキップすることができます）")
                                     : sfdlg::Text(IDS_SF_ASK_NOINP);
    // Answering no skips the checks and exports at once. Answering yes requires XmlExpChecks,
    // except for category 7, and then ToolNoinp to let the export through.
    if (AfxMessageBox(question, MB_YESNO) != IDYES) {
        Export(con, 1, list);
    } else if ((category == 7 || XmlExpChecks(pEnt, con, 1) == 1) && ToolNoinp(con) == 0) {
        Export(con, 1, list);
    }
}

void CDlgOpenCon::ExportLibrary(CEnterprise* pEnt, CConstruction* con)
{
    int checks;
    {
        Plugin lib("photoexport.DLL", "XmlLibChecks");
        if (!lib) return;
        checks = lib.Get<PFN_XmlLibChecks>()(con);
    }
    // Values below -1 end the command silently, and -1 goes on only if the user agrees. 0 and 1
    // matter further down, where the document check could not run.
    if (checks < -1) return;
    if (checks == -1 && sfdlg::Message(IDS_SF_LIB_NONE, MB_YESNO) != IDYES) return;
    // The documents' own check, run now on what the delivery writes: what
    // it finds is listed. Only a library or module without that check
    // leaves the question to the flag of the document program's check.
    int found = -3;
    CString text;
    if (checks >= 0) {
        Plugin lib("photoexport.DLL", "XmlLibInputCheckText");
        if (lib) found = lib.Get<PFN_XmlLibInputCheckText>()(con, &text);
    }
    // A positive result shows the findings and asks, and 0 goes on without a question. A negative
    // one, including the starting value -3, falls back to the question for checks 0 or 1; after -1
    // neither applies, as the user has already agreed.
    if (found > 0 && AfxMessageBox(text + "\n作業を継続しますか？", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    if (found < 0) {
        if (checks == 0 && sfdlg::Message(IDS_SF_LIB_NOTCHECKED, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
        if (checks == 1 && sfdlg::Message(IDS_SF_LIB_MISSING, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    }
    CArray<long, long&> list;
    // Category 7 exports with an empty photo list and skips the filter and the date check.
    // Answering no to the question skips XmlExpChecks as well.
    if (con->GetEnterKbn() == 7) {
        if (sfdlg::Message(IDS_SF_ASK_NOINP_EIZEN, MB_YESNO) == IDYES && XmlExpChecks(pEnt, con, 0) != 1) return;
        Export(con, 0, list);
        return;
    }
    if (con->AskXmlExpFilter(0) != 1) return;
    if (AfxMessageBox(kDateQuestion, MB_YESNO) == IDYES && ToolExif(con) == -1) return;
    // Unlike the photo delivery, an empty list does not stop the export here.
    con->GetXmlPic(list, NULL);
    if (sfdlg::Message(IDS_SF_ASK_NOINP, MB_YESNO) != IDYES) {
        Export(con, 0, list);
    } else if (XmlExpChecks(pEnt, con, 0) != 0 && ToolNoinp(con) == 0) {
        Export(con, 0, list);
    }
}

void CDlgOpenCon::OnXmlImpphoto() { ImportXml(0); }
void CDlgOpenCon::OnXmlImplib() { ImportXml(1); }

void CDlgOpenCon::ImportXml(int kind)
{
    m_pDBSystem->ReBuildEnt();
    // An import needs a business to put the construction in, so with none in the database one is
    // created first and becomes the chosen one.
    if (m_pDBSystem->GetItemCount() == 0) {
        CDlgNewEnterprise dlg(this);
        if (dlg.ShowNewEnt(m_pDBSystem) != 1) return;
        m_nSelEnt = dlg.m_nNewEnt;
    }
    if (m_nSelEnt == 0) {
        // Everything that stands in the way is said at once: from the
        // document program the photo program must not run either.
        CString text = "提出データを読込む事業名を「事業名称」から選択してください。";
        if (m_bDocTool && PhotoProgramRuns())
            text += "\n\n写真管理データベース起動中は処理できません。一旦写真管理データベースを終了させてから実行してください。";
        AfxMessageBox(text, MB_OK);
        return;
    }
    if (!IfOpenConstAskClose(1)) return;
    CEnterprise* ent = m_pDBSystem->FindByID((int)m_nSelEnt);
    if (!ent) {
        AfxMessageBox("事業を選択してください。", MB_OK);
        return;
    }
    ent->Init(0);
    // Stays -1 until the plugin reports a construction, so a failed import that created none is
    // not mistaken for a partial one.
    long con = -1;
    {
        Plugin lib("photoexport.DLL", "XmlImp");
        if (lib) {
            if (lib.Get<PFN_XmlImp>()(ent, &con, NULL, kind, 1)) {
                m_nSelCon = con;
            } else {
                // After a failure the constructions are read again so that a partly imported one
                // can be found. It is deleted without a question, unlike after a failed restore.
                ent->ReBuildCon(NULL);
                if (CConstruction* part = ent->FindByID((int)con)) {
                    AfxMessageBox("途中まで取り込んだ工事を削除します。", MB_OK);
                    part->Init(0, 1);
                    CWaitCursor wait;
                    if (!ent->DeleteItem(part, 0)) part->Exit();
                }
            }
        }
        DropInfo(con);
    }
    ent->Exit();
    ResetOpenCon();
}

// ------------------------------------------------------------ standard conversion

void CDlgOpenCon::OnFileOld2new()
{
    long ent = 0;
    if (!CommandBusiness(ent)) return;
    if (!IfOpenConstAskClose(0)) return;
    OpenPair open(m_pDBSystem, ent, m_nSelCon);
    CConstruction* con = open.Con();
    if (!con) return;
    CStringArray kinds;
    CDWordArray counts;
    int files = con->GetDlvFileInfo(kinds, counts);
    if (files == 2 && kinds.GetSize() == 0) {
        AfxMessageBox("旧バージョンの完成図書ファイルが存在する工事データを変換することはできません。\n\n"
                      "（一度、該当工事の完成図書ファイルを開くことにより変換できる形式となります）",
                      MB_OK | MB_ICONSTOP);
        return;
    }
    int category = con->GetEnterKbn();
    CString question = "旧基準の工事を新基準に変換します。新基準にない項目は削除され元に戻せません。\n\n";
    if (category == 3 && kinds.GetSize() > 0)
        question += "（【注意】写真情報の撮影情報予備、施工管理値予備等に記入されている内容はすべて削除されます。\n"
                    "          また図書管理ツールの技術情報インデックス(AQUOR_K.XML）も削除されます）";
    else
        question += "（【注意】写真情報の撮影情報予備、施工管理値予備等に記入されている内容はすべて削除されます）";
    question += "\n\n必要であれば実行前にバックアップを取ってください。処理を実行してもよろしいですか？";
    if (AfxMessageBox(question, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    if (!m_bDocTool && con->IsLgcOpen()) {
        AfxMessageBox("図書管理ツールを起動している場合は一旦終了してから実行してください。", MB_OK);
        return;
    }
    if (!TakeMarkAlone(con, 0x100, "旧データ変換", IDS_SF_CONVERT_USERS, 0)) return;
    // Each way out after the mark is taken has to go through this, or the construction would stay
    // marked as being converted.
    auto stop = [&] { con->ClrAccess(0x100); };
    if (DocLocked(con, "指定の工事は「%s」が完成図書ファイル編集中のため変換することができません。")) return stop();
    if (GetAlbCount(con) > 0 &&
        AfxMessageBox("【注意】\nデータ変換後、アルバムデータの工事情報、写真情報の一部は表示枠が小さくなったり、表示内容が変わったりする場合があります。\n"
                      "テンプレートを使用している場合はテンプレートの差し替えなどを実行して表示内容を修正してください。\n"
                      "処理を実行してもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return stop();
    CString path;
    // The doubled percent signs leave a key for ExpandKeyPath: id 42 gives
    // %pic%documents\Dlv00042\Dlv00042.dlv before the expansion.
    path.Format("%%pic%%documents\\Dlv%05ld\\Dlv%05ld.dlv", con->ID(), con->ID());
    ExpandKeyPath(path);
    // Category 6 becomes 9, the categories up to 5 except 4 become 8, and the rest stay: 3 gives
    // 8, while 4 and 7 are unchanged.
    int newCategory = category == 6 ? 9 : category <= 5 && category != 4 ? 8 : category;
    CString criterion, key, display;
    if (!con->GetCriterionFromEnterKbn(newCategory, criterion, key, display)) return stop();
    CFileStatus status;
    // Without a document file there is nothing for the plugin to convert, and only the standard of
    // the construction changes.
    if (CFile::GetStatus(path, status)) {
        // The data tree, the new standard's code, the current standard key
        // and the new standard's display text.
        Plugin lib("EdelMigrate.dll", "DLLOldToNewCriterionEx");
        if (!lib || !lib.Get<PFN_DLLOldToNewCriterionEx>()(path, criterion, con->GetEnterName(), display))
            return stop();
    }
    // Written only after the documents were converted, so a failed conversion leaves the
    // construction on its old standard.
    con->SetTekiyoKijyun(key);
    // Existing entries are loaded first, and a new one is created only if there are still none.
    if (con->CountRou() == 0) {
        con->GetItemInfoRou(con->ID());
        if (con->CountRou() == 0) con->CreateRou();
    }
    // The mark is cleared while the construction is still open, since Close below drops the pair.
    // Clearing it before the message also keeps others from waiting for the user to answer.
    stop();
    AfxMessageBox("新基準へのデータの変換は正常に終了しました。", MB_OK);
    open.Close();
    DropInfo(m_nSelCon);
    ResetOpenCon();
}
