// The test program folder and the fixture of the construction dialogs.
#include "dlgenv.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "DBSystem.h"
#include "XRegKey.h"
#include "run_program.h"
#include "win/codepage.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

// Empty until ProgramFolderEnv::SetUp has run, so the folder functions below give usable paths
// only from then on. The process number in the name keeps parallel runs apart.
fs::path g_root;

// Orderer classes, works, business types and harbour routes for the code
// dialogs; the installed master has none of these.
const char kMasterRows[] = u8R"(
DELETE FROM DaiBunrui; DELETE FROM ChuBunrui; DELETE FROM SyoBunrui; DELETE FROM SaiBunrui;
INSERT INTO DaiBunrui VALUES ('1', '国'), ('2', '都道府県');
INSERT INTO ChuBunrui VALUES ('1', '01', '国土交通省'), ('1', '02', '農林水産省'), ('2', '13', '東京都');
INSERT INTO SyoBunrui VALUES ('1', '01', '10', '関東地方整備局'), ('1', '01', '20', '近畿地方整備局');
INSERT INTO SaiBunrui VALUES ('1', '01', '10', '001', '河川部'), ('1', '01', '10', '002', '道路部'),
  ('1', '01', '20', '001', '河川部');
INSERT INTO DaiBunrui50 VALUES ('1', '旧国');
INSERT INTO ChuBunrui50 VALUES ('1', '01', '旧建設省');
INSERT INTO Kousyu VALUES ('K01', '河川土工'), ('K02', '舗装工');
INSERT INTO KohoKeishiki VALUES ('K01', 'H01', '掘削'), ('K01', 'H02', '盛土'), ('K02', 'H03', 'アスファルト舗装');
INSERT INTO KojiBunya VALUES ('B1', '河川'), ('B2', '道路');
INSERT INTO KojiSyurui VALUES ('G1', '土木一式工事'), ('G2', '舗装工事');
INSERT INTO Harbo VALUES ('13', '0', '東京都'), ('13', '101', '多摩川'), ('13', '102', '荒川');
)";

// Builds the program folder once, before the first test, and removes it after the last. The order
// counts: the settings variables are set before AfxWinInit, and SUITE_BIN_DIR is read before it is
// pointed at the new folder.
class ProgramFolderEnv : public testing::Environment {
public:
    void SetUp() override
    {
        const char* real = getenv("SUITE_BIN_DIR");
        ASSERT_TRUE(real && *real) << "SUITE_BIN_DIR is not set";
        g_root = fs::temp_directory_path() / ("nxsfdlg_" + std::to_string(getpid()));
        // Process numbers come round again, and a folder left by a broken run would make
        // create_symlink fail on names that exist.
        fs::remove_all(g_root);
        // Settings of their own: tests running side by side register other
        // current data sources and data folders. The second program of a
        // test inherits them.
        fs::create_directories(g_root / "config");
        setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
        setenv("ODBCINI", (g_root / "odbc.ini").c_str(), 1);
        ASSERT_TRUE(AfxWinInit());
        fs::path bin = g_root / "bin";
        fs::create_directories(bin);
        fs::create_directories(g_root / "floppy");
        for (auto& e : fs::directory_iterator(real)) {
            std::string name = e.path().filename().string();
            // The master is copied further down instead of linked, because rows are added to it
            // and a link would change the installed one.
            if (name == "HolloMst.db") continue;
            fs::create_symlink(e.path(), bin / name);
        }
        // The stand-ins take the place of the real plug-ins of the same name.
        for (auto& e : fs::directory_iterator(TestPath("STANDIN_DIR"))) {
            fs::remove(bin / e.path().filename());
            fs::create_symlink(e.path(), bin / e.path().filename());
        }
        fs::copy_file(fs::path(real) / "HolloMst.db", bin / "HolloMst.db");
        // copy_file takes over the permissions of the source, so a read-only master would refuse
        // the inserts.
        fs::permissions(bin / "HolloMst.db", fs::perms::owner_read | fs::perms::owner_write);
        std::ofstream(g_root / "master.sql") << kMasterRows;
        std::string cmd = "/usr/bin/sqlite3 '" + (bin / "HolloMst.db").string() + "' < '" +
                          (g_root / "master.sql").string() + "'";
        // system gives 0 when the shell ran and the command ended with 0; otherwise set-up stops
        // here.
        ASSERT_EQ(0, system(cmd.c_str()));
        // Replaces the suite's folder for this process and for the programs it starts, which
        // inherit the environment.
        setenv("SUITE_BIN_DIR", bin.c_str(), 1);
        setenv("SF_STANDIN_LOG", (g_root / "standin.log").c_str(), 1);
        fs::create_directories(g_root / "net");
        // Each drive has two entries, its folder and its type, parted by semicolons: A is
        // removable, N is remote.
        std::string drives = "A=" + (g_root / "floppy").string() + ";A.type=removable;N=" + (g_root / "net").string() +
                             ";N.type=remote";
        setenv("NX_DRIVES", drives.c_str(), 1);
        CSiteFieldsNameDef::InitKijyunArray("kijyun.xml");
    }
    void TearDown() override
    {
        // With an error code a failed removal does not throw. Links are removed as links, so the
        // suite's own files stay.
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
};

// The variable exists to run the registration before main, ahead of RUN_ALL_TESTS. The test
// framework owns the object and deletes it.
testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new ProgramFolderEnv);

}  // namespace

namespace sftest {

fs::path ProgramFolder() { return g_root / "bin"; }
fs::path FloppyFolder() { return g_root / "floppy"; }

// A log not yet written gives an empty list, not an error.
std::vector<std::string> StandinLog()
{
    std::vector<std::string> lines;
    std::ifstream in(g_root / "standin.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

void ClearStandinLog() { fs::remove(g_root / "standin.log"); }

// The name "X" stands for libX.so. The link is moved out of the program folder, so a load from
// there fails while this object lives; a name that is not there makes the rename throw.
MissingLibrary::MissingLibrary(const char* name)
    : m_path(ProgramFolder() / (std::string("lib") + name + ".so")), m_aside(g_root / (std::string("aside_") + name))
{
    fs::rename(m_path, m_aside);
}

MissingLibrary::~MissingLibrary()
{
    // A destructor must not throw, hence the error code.
    std::error_code ec;
    fs::rename(m_aside, m_path, ec);
}

int StandardOf(int family)
{
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i].nFamily == family) return (int)i;
    return -1;
}

std::string PeerProgram() { return TestPath("PEER_PROGRAM"); }
std::string ClientProgram() { return TestPath("CLIENT_PROGRAM"); }

// Plays the grid's part: SendMessage returns after the dialog has handled nm, so nm.text then
// holds the dialog's version. A typed "H17.4.12" can come back as "2005-04-12", and that goes into
// the cell.
LRESULT GridNotify(CWnd* dlg, int code, int row, int col, const char* text, short key, short button)
{
    NM_EXGRIDVIEW nm;
    nm.hdr.hwndFrom = dlg->GetDlgItem(1015)->GetSafeHwnd();
    nm.hdr.idFrom = 1015;
    nm.hdr.code = (UINT)code;
    nm.row = row;
    nm.col = col;
    nm.text = text;
    nm.reserved1 = nm.reserved2 = 0;
    nm.editKind = 0;
    nm.endFlag = 1;
    nm.keyCode = key;
    nm.button = button;
    nm.shift = 0;
    nm.x = nm.y = 0;
    LRESULT r = dlg->SendMessage(WM_NOTIFY, 1015, (LPARAM)&nm);
    // The grid keeps the text its parent leaves.
    if (code == EXGN_ENDEDITING) Grid(dlg)->SetTextMatrix(row, col, nm.text);
    return r;
}

// FromHandlePermanent finds just the objects attached to a window, never a temporary wrapper, so
// the cast can check the real class; it gives null for another class.
CExGridCtrl* Grid(CWnd* dlg) { return DYNAMIC_DOWNCAST(CExGridCtrl, CWnd::FromHandlePermanent(dlg->GetDlgItem(1015)->GetSafeHwnd())); }

// Compares column 1, from row 1 on, and returns the first match. Without a grid or a match the
// result is -1, which callers pass on as a row number.
int Row(CWnd* dlg, const char* view)
{
    CExGridCtrl* g = Grid(dlg);
    for (int r = 1; g && r < g->GetRows(); ++r)
        if (g->GetTextMatrix(r, 1) == view) return r;
    return -1;
}

namespace {
// Tries an item, then its children, then the next sibling, so the first of several equal texts in
// display order wins. A null item ends the recursion.
HTREEITEM Find(CTreeCtrl& tree, HTREEITEM item, const char* text)
{
    for (; item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) == text) return item;
        if (HTREEITEM f = Find(tree, tree.GetChildItem(item), text)) return f;
    }
    return NULL;
}
}  // namespace

bool SelectTreeItem(CWnd* dlg, UINT id, const char* text)
{
    CTreeCtrl* tree = static_cast<CTreeCtrl*>(dlg->GetDlgItem((int)id));
    HTREEITEM item = Find(*tree, tree->GetRootItem(), text);
    return item && tree->SelectItem(item);
}

}  // namespace sftest

void SiteDbTest::SetUp()
{
    RecordsTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here. m_a then stays null, which TearDown checks.
    if (IsSkipped() || HasFatalFailure()) return;
    m_hook = std::make_unique<AfxTestHook>();
    // Each test starts without the dialogs' saved settings.
    CXRegKey main;
    if (main.OpenPath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/MAIN") == ERROR_SUCCESS) {
        main.DelRegKey("OPTIONS");
        main.DelRegKey("HISTORY");
    }
    m_a = &Connect();
    m_a->sys->Init();
    // Cleared last, so lines logged while the connection was set up do not count for the test.
    sftest::ClearStandinLog();
}

void SiteDbTest::TearDown()
{
    if (m_a && m_a->sys) {
        // A test may have left another client in use; the first one is made current again before
        // its system is closed.
        Use(*m_a);
        m_a->sys->Exit();
    }
    m_hook.reset();
    RecordsTest::TearDown();
}

// FindArrayID gives a place in the list and ItemID turns it into the number; a negative place
// means the business has yet to be made.
long SiteDbTest::Business(const char* name)
{
    int i = m_a->sys->FindArrayID(name);
    if (i >= 0) return m_a->sys->ItemID(i);
    long no = 0;
    EXPECT_TRUE(m_a->sys->CreateEnt(name, &no));
    return no;
}

CEnterprise* SiteDbTest::Ent(long ent)
{
    CEnterprise* e = m_a->sys->FindByID((int)ent);
    if (!e) {
        // The list in memory can lack a business made since it was built, so it is rebuilt once
        // and searched again before null is returned.
        m_a->sys->ReBuildEnt();
        e = m_a->sys->FindByID((int)ent);
    }
    return e;
}

// Opens the business first, then the construction. If the construction is missing, the business is
// closed again; otherwise the caller owes a Close.
CConstruction* SiteDbTest::Con(long ent, long con)
{
    CEnterprise* e = Ent(ent);
    if (!e) return nullptr;
    e->Init(0);
    CConstruction* c = e->FindByID((int)con);
    if (c)
        c->Init(0, 1);
    else
        e->Exit();
    return c;
}

void SiteDbTest::Close(CConstruction* con)
{
    if (!con) return;
    // The business is fetched while the construction is still open, then both are closed in the
    // reverse order of Con.
    CEnterprise* e = con->ItemEnt();
    con->Exit();
    if (e) e->Exit();
}

// Leaves nothing open and returns 0 on failure. SetTekiyoKijyun takes a place in the standards
// list, so StandardOf translates the family first.
long SiteDbTest::NewConstruction(long ent, const char* name, int family)
{
    CEnterprise* e = Ent(ent);
    if (!e) return 0;
    e->Init(0);
    CConstruction* c = e->CreateItem(name, NULL, 1);
    long no = 0;
    if (c) {
        c->Init(0, 1);
        c->SetTekiyoKijyun(sftest::StandardOf(family));
        no = c->ID();
        c->Exit();
    }
    e->Exit();
    return no;
}

std::vector<std::string> SiteDbTest::Messages() const
{
    std::vector<std::string> texts;
    for (auto& r : m_hook->Shown())
        if (r.kind == AfxShownRecord::MessageBox) texts.push_back(r.text);
    return texts;
}

bool SiteDbTest::Shown(const std::string& part) const
{
    for (auto& r : m_hook->Shown())
        if (r.text.find(part) != std::string::npos) return true;
    return false;
}

std::string SiteDbTest::ShownText() const
{
    std::string all;
    for (auto& r : m_hook->Shown()) all += win::ToUtf8(r.text) + " | ";
    return all;
}
