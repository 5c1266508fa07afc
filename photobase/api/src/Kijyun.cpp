// Owner standards of constructions and the change of a construction's
// standard, with the construction's facilities, water routes and document
// data brought in line with the new standard.
#include "ApiKijyun.h"

#include <afxdb.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "../../records/src/RecUtil.h"
#include "ApiConnect.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "ApiInternal.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DlgSelCon.h"
#include "FileFuncs.h"
#include "Institution.h"
#include "KeyPath.h"
#include "win/pathmap.h"

namespace {

const UINT kMsgStandardChanged = 6024;
const int kAccessStandard = 1024;

// The open construction of the cursor, or the asked one for the time of
// the question.
template <class T, class F>
T AskConstruction(long number, T fallback, F ask)
{
    // An open construction answers for itself and the number is not looked at; only without one is
    // the asked construction opened, and it is closed again here. The answer is taken before
    // CloseCon, while the object can still be asked.
    if (CConstruction* open = api::App()->m_pOpenCon) return ask(open);
    if (!OpenCon(number)) return fallback;
    T answer = ask(api::App()->m_pOpenCon);
    CloseCon();
    return answer;
}

// Prefix words, each followed by a blank, then the name.
CString DisplayName(const KIJYUNINFO& k)
{
    // Categories "A" and "B" with the name "C" give "A B C"; a null category list gives the bare
    // name.
    CString text;
    for (int i = 0; k.pCategory && i < k.pCategory->GetSize(); ++i) text += k.pCategory->GetAt(i) + " ";
    return text + k.strName;
}

// Each pair is the old and the new category. A change from 5 to 8 is refused, one from 5 to 9 is
// not.
bool IsRefusedChange(int from, int to)
{
    static const int kRefused[][2] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {5, 8}, {6, 9}};
    for (const auto& r : kRefused)
        if (r[0] == from && r[1] == to) return true;
    return false;
}

CString DocumentFile(long construction, const char* ext)
{
    CString path;
    // The doubled percent signs print as single ones: construction 12 with "dlv" gives
    // %pic%documents\Dlv00012\Dlv00012.dlv. No backslash follows the key because ExpandKeyPath
    // ends the folder with one. If the key has no folder, the path keeps its %pic%.
    path.Format("%%pic%%documents\\Dlv%05ld\\Dlv%05ld.%s", construction, construction, ext);
    ExpandKeyPath(path, NULL);
    return path;
}

// Replaces the criterion line of the construction's data tree file. The new
// text goes to a private file beside it, which then replaces the old one.
void RewriteCriterion(long construction, const CString& criterion)
{
    std::string tree;
    if (!win::ToLinuxPath(DocumentFile(construction, "dlv"), tree)) return;
    FILE* in = fopen(tree.c_str(), "rb");
    if (!in) return;
    // The private file lies in the same folder so that rename stays within one file system and can
    // swap it in as a single step. mkstemp writes the final name over the X characters in temp.
    std::string temp = tree + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        fclose(in);
        return;
    }
    FILE* out = fdopen(fd, "wb");
    char line[8192];
    bool ok = out != NULL;
    while (ok && fgets(line, sizeof line, in)) {
        std::string l = line;
        if (l.find("<criterion>") != std::string::npos) {
            // The replaced line keeps the ending it had, CR LF, a bare LF, or none on a last line
            // without one.
            std::string end = l.size() >= 2 && l.compare(l.size() - 2, 2, "\r\n") == 0 ? "\r\n"
                              : !l.empty() && l.back() == '\n'                        ? "\n"
                                                                                      : "";
            l = std::string("\t\t<criterion>") + (LPCTSTR)criterion + "</criterion>" + end;
        }
        ok = fputs(l.c_str(), out) >= 0;
    }
    // fgets returns NULL at the end of the file and on a read error alike; only ferror tells a
    // short read from a complete copy.
    ok = ok && !ferror(in);
    fclose(in);
    // fclose writes out what is still buffered, so a full disk may show only here. It stands
    // before the && so that the file is closed even after an earlier failure.
    if (out) ok = fclose(out) == 0 && ok;
    else close(fd);
    if (!ok || rename(temp.c_str(), tree.c_str()) != 0) unlink(temp.c_str());
}

// The construction's document data held against the document tools for the
// time of the change.
class DocumentLock {
public:
    // Takes the lock only if the construction has a data tree file. In the cases that end early
    // m_held stays false, and Release then has nothing to do.
    explicit DocumentLock(long construction)
        : m_tree(DocumentFile(construction, "dlv")), m_lock(DocumentFile(construction, "lck"))
    {
        if (GetFileAttributes(m_tree) == INVALID_FILE_ATTRIBUTES) return;
        char user[256] = {0};
        GetLgcUserName(user, sizeof user);
        // Others may still open the lock file for reading but not for writing, and the flush below
        // puts the user's name in it while it is held open.
        if (!m_file.Open(m_lock, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) return;
        try {
            CString text = CString(user) + "\r\n";
            m_file.Write((LPCTSTR)text, (UINT)text.GetLength());
            m_file.Flush();
            m_held = true;
        } catch (CException* e) {
            e->Delete();
            m_file.Abort();
        }
    }
    ~DocumentLock() { Release(); }
    // May be called early and then again by the destructor; clearing m_held first makes the second
    // call do nothing. The file is closed before it is deleted, since an open handle without
    // delete sharing blocks the deletion on Windows.
    void Release()
    {
        if (!m_held) return;
        m_held = false;
        m_file.Close();
        DeleteFile(m_lock);
    }

private:
    CString m_tree, m_lock;
    CFile m_file;
    bool m_held = false;
};

// Lets the user choose a construction with the library's selection dialog
// and tells the photo management window which one: 0 when none was chosen.
long ChooseConstruction(CWnd* parent)
{
    // The key is opened only to see that the database settings exist, and is closed at once.
    HKEY h = NULL;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, api::kDbKey, 0, KEY_READ, &h) != ERROR_SUCCESS) {
        AfxMessageBox("データベースデータが初期化されていません。最初にデータベースを起動して初期化してください。", MB_OK);
        return 0;
    }
    RegCloseKey(h);
    // The selection works on a connection of its own.
    long chosen = 0;
    int ok = 0;
    {
        // Declared before sys and therefore destroyed after it, so the selection's own connection
        // is gone when keep ends.
        api::SavedConnection keep;
        CDBSystem sys(NULL, NULL, 1, 0, 0);
        int state = sys.m_nStatus;
        // The special states are sorted out before the general test for zero or less. States -5
        // and -6 end without a message here.
        if (state == -2) {
            AfxMessageBox("データベーステーブルが作成されていません。", MB_OK);
        } else if (state == -5 || state == -6) {
        } else if (state <= 0) {
            AfxMessageBox("データベースが存在しないか、または壊れています。", MB_OK);
        } else {
            sys.Init();
            COwnResources own;
            CDlgSelCon dlg(&sys, parent, 1);
            ok = dlg.ShowSelCon(chosen);
            sys.Exit();
        }
        // A connection that could not be used gives -1, which returns 0 below without telling the
        // photo management window anything.
        if (state <= 0) chosen = -1;
    }
    if (chosen < 0) return 0;
    api::EnumTopWindows(true);
    // SendMessage returns only after the window has handled the number, so that is over before the
    // caller begins the change.
    if (HWND photo = api::App()->m_hPhotoWnd) SendMessage(photo, kMsgStandardChanged, 0, (LPARAM)chosen);
    return ok ? chosen : 0;
}

// Facilities and water routes as the new category has them.
void AdjustFacilities(CConstruction* con, int oldKbn, int newKbn)
{
    // Water routes belong to categories 8 and 9: a change from 8 to 9 keeps them, one from 8 to 7
    // deletes them.
    if ((oldKbn == 8 || oldKbn == 9) && newKbn != 8 && newKbn != 9) con->DeleteRou();
    if (oldKbn == 7 || oldKbn == 10) con->DeleteIns();
    con->GetItemInfoIns(con->ID());
    if (con->CountIns() > 0) return;
    // Category 7 needs a facility with a building in it, category 10 a facility alone. Both get
    // placeholder names, and only when no facility is left at this point.
    if (newKbn == 7) {
        if (CInstitution* ins = con->CreateIns("新規施設名称")) {
            ins->Init();
            ins->Create("新規建築物名称");
            ins->Exit();
        }
    } else if (newKbn == 10) {
        con->CreateIns("新規施設名称");
    }
    if (newKbn == 8 || newKbn == 9) {
        con->GetItemInfoRou(con->ID());
        if (con->CountRou() == 0) con->CreateRou();
    }
}

}  // namespace

// ------------------------------------------------------- questions

int GetEnterKbn(long construction)
{
    // The fallback 0 cannot be told from a construction whose category is 0.
    return AskConstruction<int>(construction, 0, [](CConstruction* c) { return c->GetEnterKbn(); });
}

int GetKijyunNo(long construction)
{
    return AskConstruction<int>(construction, 0, [](CConstruction* c) { return c->GetKijyunNo(); });
}

CString GetDefMasterName(long construction)
{
    return AskConstruction<CString>(construction, CString(), [](CConstruction* c) { return c->GetDefMasterName(); });
}

CString GetEnterName(long construction)
{
    return AskConstruction<CString>(construction, CString(), [](CConstruction* c) { return c->GetEnterName(); });
}

CString GetCriterionName(long construction)
{
    return AskConstruction<CString>(construction, CString(), [](CConstruction* c) { return c->GetCriterionName(); });
}

CString GetKijyunNameFromCriterion(const char* criterion)
{
    HMODULE lib = api::App()->m_hSiteFields;
    // GetModuleHandle adds no reference to the library, so there is nothing to free on any way
    // out.
    if (!lib) lib = GetModuleHandle("sitefields.dll");
    if (!lib || !criterion) return CString();
    auto get = reinterpret_cast<PFN_GetKijyunArray>(GetProcAddress(lib, "GetKijyunArray"));
    if (!get) return CString();
    CKijyunArray list;
    get(&list);
    CString name;
    for (int i = 0; i < list.GetSize(); ++i) {
        // The first match wins, but the loop runs on to the end because the category list of every
        // entry has to be deleted here. The name is built before its list goes.
        if (name.IsEmpty() && list[i].strCriterion == criterion) name = DisplayName(list[i]);
        delete list[i].pCategory;
    }
    return name;
}

int GetLocalKijyun(CString& text)
{
    HMODULE lib = api::LoadPlugin("sitefields.dll");
    if (!lib) return 0;
    int r = 0;
    // The text is copied out of the buffer whatever the result is; without the library or its
    // function it stays unchanged and 0 is returned.
    if (auto basis = reinterpret_cast<PFN_GetLocalBasis>(GetProcAddress(lib, "GetLocalBasis"))) {
        char buf[1024] = {0};
        r = basis(buf, sizeof buf);
        text = buf;
    }
    FreeLibrary(lib);
    return r;
}

int IsDlvFileLocked(CString* user, int flag)
{
    CString holder;
    int r = CDBSystem::IsDlvFileLocked(NULL, holder, flag);
    if (user) *user = holder;
    return r;
}

// ------------------------------------------------------- change of standard

int ChangeEnterKbn(CWnd* parent)
{
    // Returns 0 when nothing was chosen or no database is there, -1 when the change is refused,
    // and otherwise the category the construction had before the dialog, even if the user cancels.
    // A change from 7 to 10 thus returns 7.
    long chosen = 0;
    {
        api::Reference ref;
        if (!ref.Db()) return 0;
        chosen = ChooseConstruction(parent);
    }
    api::Reference ref;
    if (!ref.Db()) return 0;
    int result = 0;
    CPhotobaseApp* app = api::App();
    bool opened = false;
    // opened records that this call opened the construction and has to close it; one that was open
    // already stays open.
    if (chosen > 0 && !app->m_pOpenCon) opened = OpenCon(chosen) != 0;
    CConstruction* con = app->m_pOpenCon;
    if (chosen > 0 && con) {
        COwnResources own;
        CDatabase* db = app->m_pApiDb;
        CString id;
        GetOwnSessionId(db, id);
        // The user's own row is entered before the others are counted, so two users starting
        // together cannot both overlook each other. The condition leaves out the own id, which
        // would otherwise always count.
        CDBSystem::InsertUser(id);
        int number = (int)con->ID(), owner = 1;
        CDBSystem::SetUserTbl("CON_RECNO", number, id);
        CDBSystem::SetUserTbl("OWNER_FLAG", owner, id);
        con->SetAccess(kAccessStandard);

        CString condition, holder, refusal;
        condition.Format("CON_RECNO = %d AND USER_ID <> %s", number, (LPCTSTR)rec::Lit(db, id));
        if (CDBSystem::GetCountUserTbl(condition) > 0)
            refusal = "他のユーザがアクセス中のため適用区分の変更はできません。";
        else if (con->IsDlvFileLocked(holder))
            refusal.Format("指定の工事は「%s」が完成図書ファイル編集中のため適用区分の変更はできません。", (LPCTSTR)holder);

        if (!refusal.IsEmpty()) {
            result = -1;
            AfxMessageBox(refusal, MB_OK);
        } else {
            DocumentLock lock(con->ID());
            result = con->GetEnterKbn();
            CDlgChgKijyun dlg(con, parent);
            // The change needs OK, a real index that differs from the current one, and a Yes to a
            // question whose default button is No.
            if (dlg.DoModal() == IDOK && dlg.m_nNewIndex >= 0 && dlg.m_nNewIndex != dlg.m_nCurIndex &&
                AfxMessageBox("適用区分変更後に失われたデータは、元に戻すことができません。本当に実行してもよろしいですか？",
                              MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES) {
                con->SetTekiyoKijyun(dlg.m_nNewIndex);
                AdjustFacilities(con, dlg.m_nCurKbn, dlg.m_nNewKbn);
                // With an equal criterion the document data stay and only their criterion line is
                // written anew; with a different one the whole document folder is deleted.
                if (dlg.m_strCurCriterion == dlg.m_strNewCriterion) {
                    RewriteCriterion(con->ID(), dlg.m_strNewCriterion);
                } else {
                    // The lock file lies in the folder that goes.
                    lock.Release();
                    char data[MAX_PATH + 1] = {0};
                    // GetDBPath fails on a missing or empty folder, so the path to be deleted
                    // cannot begin at the root. Its result ends in a backslash, which is why the
                    // format has none after %s.
                    if (GetDBPath(data, sizeof data)) {
                        CString folder;
                        folder.Format("%sdocuments\\Dlv%05ld", data, con->ID());
                        DeleteDirTree(folder);
                        RemoveDirectory(folder);
                    }
                    AfxMessageBox("工事完成図書データは削除されました。", MB_OK);
                }
                CString done;
                done.Format("工事名「%s」の適用区分は【%s】に変更されました。", (LPCTSTR)dlg.m_strConName,
                            (LPCTSTR)DisplayName(con->m_aryKijyun[dlg.m_nNewIndex]));
                AfxMessageBox(done, MB_OK);
            }
        }
        // Reached after a refusal, a cancel and a change alike. The access mark and the user's row
        // go before the construction is closed, since con is still needed for the first.
        con->ClrAccess(kAccessStandard);
        CDBSystem::DeleteUser(id);
        if (opened) CloseCon();
    }
    return result;
}

// ------------------------------------------------------- dialog 1042

BEGIN_MESSAGE_MAP(CDlgChgKijyun, CDialog)
ON_CBN_SELCHANGE(IDC_CHGKIJYUN_NEW, OnSelchangeNew)
END_MESSAGE_MAP()

CDlgChgKijyun::CDlgChgKijyun(CConstruction* con, CWnd* pParent)
    : CDialog(IDD_CHGKIJYUN, pParent), m_nCurIndex(0), m_nCurKbn(0), m_nNewIndex(-1), m_nNewKbn(-1),
      m_pConstruction(con)
{
    if (!con) return;
    m_nCurIndex = con->GetKijyunNo();
    m_nCurKbn = con->GetEnterKbn();
    m_strConName = con->Name();
    // A standard number outside the array leaves the current name and criterion empty.
    if (m_nCurIndex >= 0 && m_nCurIndex < con->m_aryKijyun.GetSize()) {
        m_strCurCriterion = con->m_aryKijyun[m_nCurIndex].strCriterion;
        m_strCurName = DisplayName(con->m_aryKijyun[m_nCurIndex]);
    }
}

int CDlgChgKijyun::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

void CDlgChgKijyun::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CHGKIJYUN_NAME, m_strConName);
    DDX_Text(pDX, IDC_CHGKIJYUN_CURRENT, m_strCurName);
    DDX_CBIndex(pDX, IDC_CHGKIJYUN_NEW, m_nNewIndex);
    // Runs after the exchange, when the combo box already shows the index it is to be judged by.
    EnableOK();
}

BOOL CDlgChgKijyun::OnInitDialog()
{
    // The entries must be in the box before the base call, which runs the data exchange and sets
    // the selection from m_nNewIndex, -1 for none. OnOK uses the box index as an index into
    // m_aryKijyun, so the box must keep the order of adding.
    if (CComboBox* box = (CComboBox*)GetDlgItem(IDC_CHGKIJYUN_NEW)) {
        for (int i = 0; m_pConstruction && i < m_pConstruction->m_aryKijyun.GetSize(); ++i)
            box->AddString(DisplayName(m_pConstruction->m_aryKijyun[i]));
    }
    CDialog::OnInitDialog();
    return TRUE;
}

void CDlgChgKijyun::EnableOK()
{
    CComboBox* box = (CComboBox*)GetDlgItem(IDC_CHGKIJYUN_NEW);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(box && box->GetCurSel() >= 0);
}

// The exchange stores the new index and, through DoDataExchange, sets the OK button too.
void CDlgChgKijyun::OnSelchangeNew() { UpdateData(TRUE); }

void CDlgChgKijyun::OnOK()
{
    CComboBox* box = (CComboBox*)GetDlgItem(IDC_CHGKIJYUN_NEW);
    int sel = box ? box->GetCurSel() : -1;
    if (!m_pConstruction || sel < 0 || sel >= m_pConstruction->m_aryKijyun.GetSize()) return;
    // The results are stored before the questions below, so a caller may use them only after IDOK.
    m_nNewIndex = sel;
    m_nNewKbn = m_pConstruction->m_aryKijyun[sel].nFamily;
    m_strNewCriterion = m_pConstruction->m_aryKijyun[sel].strCriterion;
    // A refused pair closes the dialog as cancelled, and the caller changes nothing.
    if (IsRefusedChange(m_nCurKbn, m_nNewKbn)) {
        AfxMessageBox("旧基準の工事を新基準に変換する場合は、写真管理データベース、工事一覧の「ファイル」－「データ変換」を使って行ってください。",
                      MB_OK);
        EndDialog(IDCANCEL);
        return;
    }
    // Any answer but Yes returns with the dialog still open, so another standard can be picked.
    // Standards with the same criterion raise no question, as their document data are kept.
    if (m_strNewCriterion != m_strCurCriterion &&
        AfxMessageBox("指定された適用区分に変更すると、写真管理以外のデータ（工事完成図書、日常管理）は削除されます。\n"
                      "このまま実行してもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    EndDialog(IDOK);
}
