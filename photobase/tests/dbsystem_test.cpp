#include "ApiDataSource.h"
#include "ClientUser.h"
#include "DBSystem.h"
#include "FileFuncs.h"
#include "RegLayout.h"
#include "pbtest.h"

#include <afxtesthook.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>

// Clients of one database, each with its own connection sequence. The
// library keeps one connection per process, so the fixture switches the
// process-wide members between the clients it holds.
class DBSystemTest : public PhotoDbTest {
protected:
    struct Client {
        CDBSystem* sys = nullptr;
        CDatabase* pdb = nullptr;
        CString id, name;
    };

    void SetUp() override
    {
        PhotoDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxsys");
        std::filesystem::create_directories(m_home);
        setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
        m_dsn = dbms_testing::UniqueName("OstrelDB8");
        std::vector<std::string> attrs;
        std::string driver;
        if (GetParam() == dbms::Engine::PostgreSQL) {
            driver = "PostgreSQL ANSI";
            attrs = {std::string("Servername=") + dbms_testing::Env("SUITE_PG_HOST"),
                     std::string("Port=") + dbms_testing::Env("SUITE_PG_PORT"), "Database=" + m_test->Name(),
                     "ConnSettings=SET client_encoding TO 'UTF8'"};
            CClientUserDlg::s_strUser = dbms_testing::Env("SUITE_PG_USER");
            CClientUserDlg::s_strPasswd = dbms_testing::Env("SUITE_PG_PASSWORD");
        } else {
            driver = "SQLite3";
            attrs = {"Database=" + m_test->Name(), "Timeout=30000"};
        }
        ASSERT_TRUE(dbms::AddDataSource(m_dsn, driver, attrs));
    }
    void TearDown() override
    {
        for (auto& c : m_clients) Drop(c);
        m_clients.clear();
        CDBSystem::m_pdb = nullptr;
        PhotoDbTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    Client& Connect()
    {
        CDBSystem::m_pdb = nullptr;
        CDBSystem::m_connect_id.Empty();
        m_clients.push_back(Client());
        Client& c = m_clients.back();
        c.sys = new CDBSystem(m_dsn.c_str(), nullptr, 1);
        c.pdb = CDBSystem::m_pdb;
        c.id = CDBSystem::m_connect_id;
        c.name = CDBSystem::m_connect_name;
        return c;
    }
    void Use(Client& c)
    {
        CDBSystem::m_pdb = c.pdb;
        CDBSystem::m_connect_id = c.id;
        CDBSystem::m_connect_name = c.name;
    }
    void Drop(Client& c)
    {
        if (!c.sys) return;
        Use(c);
        delete c.sys;
        c.sys = nullptr;
    }

    std::filesystem::path m_home;
    std::string m_dsn;
    std::list<Client> m_clients;
};

TEST_P(DBSystemTest, ConnectionSequenceRegistersTheClient)
{
    // A client that ended without removing its row.
    Exec("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME) VALUES ('[999999][2000-01-01]', 0, 'gone')");
    Client& a = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    EXPECT_EQ(a.id.Left(1), "[");
    EXPECT_NE(a.id.Find("]["), -1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '[999999][2000-01-01]'"), "0");
    Use(a);
    CString name;
    EXPECT_EQ(CDBSystem::GetUserTbl("USER_NAME", name, nullptr), SQL_SUCCESS);
    EXPECT_EQ(name, a.name);
    EXPECT_FALSE(a.name.IsEmpty());
    CString stored = Raw(("SELECT USER_NAME FROM USERTABLE WHERE USER_ID = '" + std::string(a.id) + "'").c_str()).c_str();
    EXPECT_EQ(stored.Find(a.name + "[{"), 0);
    EXPECT_TRUE(CDBSystem::m_pic_perm & 8);
    EXPECT_FALSE(CDBSystem::IsLock(0));
    EXPECT_TRUE(a.sys->CanEdit());

    Client& b = Connect();
    ASSERT_EQ(b.sys->m_nStatus, 1);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(b.sys->CanEdit());
    Drop(b);
    EXPECT_EQ(Raw(("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + std::string(b.id) + "'").c_str()), "0");
}

TEST_P(DBSystemTest, StatusReportsMissingTablesAndServerSignalsOnlyForThePhotoPrograms)
{
    Exec("DROP TABLE DRAFT");
    dbms::Dialect::For(db.m_hdbc).SetMaintenance(db.m_hdbc, true);
    Client& a = Connect();
    // Not one of the photo programs: the maintenance signal does not stop it.
    EXPECT_EQ(a.sys->m_nStatus, -2);
    EXPECT_EQ(Raw(("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + std::string(a.id) + "'").c_str()), "1");
    Use(a);
    EXPECT_TRUE(a.sys->IsDatabaseOptionON("msdb", "ANSI nulls"));
    EXPECT_FALSE(a.sys->IsDatabaseOptionON("x", "read only"));
}

TEST_P(DBSystemTest, UnreachableNetworkDataFolderStopsBeforeTheClientRow)
{
    CString dsn = m_dsn.c_str(), pic = "Pic", picture = "Picture", folder = "\\\\NOSERVER\\photo";
    ASSERT_EQ(RegSetCurDsn(dsn), 0);
    RegSetKeys(picture, pic);
    RegSetDir(pic, folder);
    // Asked where this computer reaches the folder, the user gives no answer.
    AfxTestHook hook;
    hook.AnswerDialog(IDD_SHAREFOLDER, IDCANCEL);
    Client& a = Connect();
    EXPECT_EQ(a.sys->m_nStatus, -4);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM USERTABLE"), "0");
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(hook.Shown().front().dialogId, (UINT)IDD_SHAREFOLDER);
    RegSetDataFolder(dsn, NULL);
}

namespace {
std::vector<std::string> s_reports;
int RecordReport(LPCTSTR text, UINT)
{
    s_reports.push_back(text ? text : "");
    return IDOK;
}
}  // namespace

TEST_P(DBSystemTest, DataSourceNameThatWouldAddAttributesIsRefused)
{
    // The name would point the connection at another database file.
    std::string evil = m_dsn + ";DATABASE=" + (m_home / "other.db").string();
    CString user = CClientUserDlg::s_strUser;
    if (user.IsEmpty()) CClientUserDlg::s_strUser = "yamada";
    s_reports.clear();
    AFX_REPORT_ERROR_HOOK old = AfxSetReportErrorHook(RecordReport);
    CDBSystem sys(evil.c_str(), nullptr, 1);
    AfxSetReportErrorHook(old);
    CClientUserDlg::s_strUser = user;
    EXPECT_EQ(sys.m_nStatus, 0);
    EXPECT_FALSE(CDBSystem::m_pdb && CDBSystem::m_pdb->IsOpen());
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_EQ(s_reports[0].rfind("データソース名「" + evil + "」には使用できない文字が含まれています。", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_home / "other.db"));
}

TEST_P(DBSystemTest, DestructionFreesTheRecordObjectsOfTheLists)
{
    static int alive = 0;
    auto newEnt = CDBSystem::s_pfnNewEnterprise;
    auto delEnt = CDBSystem::s_pfnDeleteEnterprise;
    auto newMst = CDBSystem::s_pfnNewEntMaster;
    auto delMst = CDBSystem::s_pfnDeleteEntMaster;
    CDBSystem::s_pfnNewEnterprise = [](CDatabase*, long) { ++alive; return reinterpret_cast<CEnterprise*>(new char); };
    CDBSystem::s_pfnDeleteEnterprise = [](CEnterprise* e) { --alive; delete reinterpret_cast<char*>(e); };
    CDBSystem::s_pfnNewEntMaster = [](CDatabase*, long) { ++alive; return reinterpret_cast<CEntMaster*>(new char); };
    CDBSystem::s_pfnDeleteEntMaster = [](CEntMaster* e) { --alive; delete reinterpret_cast<char*>(e); };
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '国道')");
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (2, '河川')");
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_NAME, EMS_TYPE) VALUES (1, '工種', 0)");
    alive = 0;
    Client& a = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    Use(a);
    a.sys->Init();
    a.sys->Init();
    EXPECT_EQ(alive, 3);
    Drop(a);
    EXPECT_EQ(alive, 0);
    CDBSystem::s_pfnNewEnterprise = newEnt;
    CDBSystem::s_pfnDeleteEnterprise = delEnt;
    CDBSystem::s_pfnNewEntMaster = newMst;
    CDBSystem::s_pfnDeleteEntMaster = delMst;
}

TEST_P(DBSystemTest, DatabaseUsersAreAskedOnAConnectionOfTheirOwn)
{
    Client& a = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    Use(a);
    // The database's owner is one of its users, and so is a login of it,
    // whatever the case of the name asked for.
    std::string owner;
    if (GetParam() == dbms::Engine::PostgreSQL) {
        owner = dbms_testing::Env("SUITE_PG_USER");
    } else {
        char user[257] = {0};
        DWORD size = sizeof user;
        GetUserName(user, &size);
        owner = user;
    }
    std::string login = dbms_testing::UniqueName("nxuser");
    AddSqlLogin(&db, login.c_str(), "pw_1");
    CString upper = login.c_str();
    upper.MakeUpper();
    s_reports.clear();
    AFX_REPORT_ERROR_HOOK old = AfxSetReportErrorHook(RecordReport);
    EXPECT_EQ(a.sys->IsDatabaseUser(owner.c_str()), 1);
    EXPECT_EQ(a.sys->IsDatabaseUser(upper), 1);
    EXPECT_TRUE(s_reports.empty());
    // Someone else: the message, answered with OK.
    EXPECT_EQ(a.sys->IsDatabaseUser("nx-nobody"), 0);
    AfxSetReportErrorHook(old);
    DropSqlLogin(&db, login.c_str());
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_EQ(s_reports[0].rfind("データベース『" + std::string(db.GetDatabaseName()) + "』にユーザー『nx-nobody』は登録されていません。", 0), 0u)
        << s_reports[0];
    // The object's own connection and status are untouched.
    EXPECT_EQ(a.sys->m_nStatus, 1);
    EXPECT_TRUE(a.pdb->IsOpen());
}

TEST_P(DBSystemTest, MessagesBetweenTwoClients)
{
    Client& a = Connect();
    Client& b = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    ASSERT_EQ(b.sys->m_nStatus, 1);
    Use(a);
    EXPECT_EQ(CDBSystem::QueUserMsg("箱を更新", 12, 0x400, b.id), SQL_SUCCESS);
    EXPECT_EQ(CDBSystem::QueUserMsg("二", 0x400, b.id), SQL_SUCCESS);
    CString all = "全員";
    CDBSystem::QueAllUserMsg(0x100000, all);
    EXPECT_EQ(CDBSystem::QueUserMsg("x", 1, "[999999][2000-01-01]"), SQL_NO_DATA);

    Use(b);
    CString text, from;
    int box = 0, kind = 0;
    EXPECT_EQ(CDBSystem::GetUserMsg(text, from, box, kind, nullptr), 1);
    EXPECT_STREQ(text, "箱を更新");
    EXPECT_EQ(from, a.id);
    EXPECT_EQ(box, 12);
    EXPECT_EQ(kind, 0x400);
    EXPECT_EQ(CDBSystem::RemoveUserMsg(1, nullptr), SQL_SUCCESS);
    EXPECT_EQ(CDBSystem::GetUserMsg(text, from, kind, nullptr), 2);
    CDBSystem::RemoveUserMsg(2, nullptr);
    EXPECT_EQ(CDBSystem::GetUserMsg(text, from, kind, nullptr), 3);
    EXPECT_STREQ(text, "全員");
    CDBSystem::RemoveUserMsg(3, nullptr);
    EXPECT_EQ(CDBSystem::GetUserMsg(text, from, kind, nullptr), -1);

    // Empty texts are stored as NULL.
    CString empty;
    EXPECT_EQ(CDBSystem::SetUserTbl("USER_MESS", empty, nullptr), SQL_SUCCESS);
    EXPECT_EQ(Raw(("SELECT USER_MESS FROM USERTABLE WHERE USER_SUBNO = 0 AND USER_ID = '" + std::string(b.id) + "'").c_str()),
              "<null>");
    // Users of one construction.
    int con = 5, owner = 1;
    CDBSystem::SetUserTbl("CON_RECNO", con, nullptr);
    CDBSystem::SetUserTbl("OWNER_FLAG", owner, nullptr);
    Use(a);
    CString id;
    EXPECT_EQ(CDBSystem::GetOwnerID(5, id), SQL_SUCCESS);
    EXPECT_EQ(id, b.id);
    CString note = "工事";
    CDBSystem::QueSameConUserMsg(5, 0x400, note);
    Use(b);
    EXPECT_EQ(CDBSystem::GetUserMsg(text, from, kind, nullptr), 1);
}

TEST_P(DBSystemTest, ActivityFlagsRefuseConflictingWork)
{
    Client& a = Connect();
    Client& b = Connect();
    Use(b);
    EXPECT_EQ(b.sys->SetRegFlagUserTbl(5), 0);
    EXPECT_EQ(b.sys->SetMoveFlagUserTbl(20, 7), 0);   // flags now 3: matches no question
    Use(a);
    EXPECT_EQ(CDBSystem::IsRegPicUserTbl(5), 0);
    Use(b);
    int flags = 2;
    CDBSystem::SetUserTbl("USER_FLAG", flags, nullptr);
    CString five = "5";
    CDBSystem::SetUserTbl("USER_MESS", five, nullptr);
    Use(a);
    EXPECT_EQ(a.sys->SetMoveFlagUserTbl(1, 5), 3);   // into the other's registration box
    int mine = -1;
    CDBSystem::GetUserTbl("USER_FLAG", mine, nullptr);
    EXPECT_EQ(mine, 0);

    Use(b);
    flags = 1;
    CString dest = "7", src = "8";
    CDBSystem::SetUserTbl("USER_FLAG", flags, nullptr);
    CDBSystem::SetUserTbl("USER_MESS", dest, nullptr);
    CDBSystem::SetUserTbl("予備1", src, nullptr);
    Use(a);
    EXPECT_EQ(a.sys->SetMoveFlagUserTbl(7, 9), 2);   // from a box the other moves into
    EXPECT_EQ(a.sys->SetMoveFlagUserTbl(9, 8), 1);   // into a box the other moves out of
    EXPECT_EQ(a.sys->SetMoveFlagUserTbl(30, 31), 0);
    CDBSystem::GetUserTbl("USER_FLAG", mine, nullptr);
    EXPECT_EQ(mine, 1);
    mine = 0;   // the move ended
    CDBSystem::SetUserTbl("USER_FLAG", mine, nullptr);
    EXPECT_EQ(CDBSystem::SetMasterFlagUserTbl(), 0);
    Use(b);
    EXPECT_EQ(CDBSystem::SetMasterFlagUserTbl(), 1);
    EXPECT_TRUE(CDBSystem::IsMasterUserTbl());
}

// A client that is in a box holds it against the others; one that ended
// without leaving (its process killed) holds it no longer, though its row
// is still there.
TEST_P(DBSystemTest, AKilledClientHoldsNoBox)
{
    Client& a = Connect();
    Client& b = Connect();
    Use(b);
    int box = 5, con = 3;
    CDBSystem::SetUserTbl("CAB_RECNO", box, nullptr);
    CDBSystem::SetUserTbl("CON_RECNO", con, nullptr);
    Use(a);
    EXPECT_TRUE(a.sys->IsOtherUserAccessCab(-1, 5));
    EXPECT_TRUE(a.sys->IsOtherUserAccessCab(3, 5));
    EXPECT_FALSE(a.sys->IsOtherUserAccessCab(-1, 6));
    CDWordArray used;
    a.sys->GetOtherUserAccessCab(3, used);
    ASSERT_EQ(used.GetSize(), 1);
    EXPECT_EQ(used[0], 5u);
    // The connection goes as it goes with a killed process: nothing of the
    // client's own leaving code runs.
    b.pdb->Close();
    b.sys = nullptr;
    Use(a);
    EXPECT_GT(CDBSystem::GetCountUserTbl(("CAB_RECNO = 5 AND USER_ID = '" + std::string((LPCTSTR)b.id) + "'").c_str()), 0);
    EXPECT_FALSE(a.sys->IsOtherUserAccessCab(-1, 5));
    EXPECT_FALSE(a.sys->IsOtherUserAccessCab(3, 5));
    used.RemoveAll();
    a.sys->GetOtherUserAccessCab(3, used);
    EXPECT_EQ(used.GetSize(), 0);
}

// A connection the server ended (a restart, an administrator) is known as
// lost once a statement has met it, so that the program's once-a-second
// poll notices it within seconds; the other client's stays.
TEST_P(DBSystemTest, ALostServerConnectionIsNoticedByThePoll)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "the local database has no server to lose";
    Client& a = Connect();
    Client& b = Connect();
    Use(a);
    EXPECT_FALSE(CDBSystem::IsLinkLost());
    std::string spid = std::string((LPCTSTR)a.id).substr(1, std::string((LPCTSTR)a.id).find(']') - 1);
    dbms::Stmt(dbms_testing::PgAdmin::Get().Handle()).Exec("SELECT pg_terminate_backend(" + spid + ", 10000)");
    CString text, from;
    int kind = 0;
    CDBSystem::GetUserMsg(text, from, kind, nullptr);
    EXPECT_TRUE(CDBSystem::IsLinkLost());
    Use(b);
    CDBSystem::GetUserMsg(text, from, kind, nullptr);
    EXPECT_FALSE(CDBSystem::IsLinkLost());
    a.sys = nullptr;  // its connection is gone: nothing of it to end

    // Where no statement runs (the dialogs of the program's start), the
    // probe's own statement finds it.
    EXPECT_FALSE(CDBSystem::ProbeLink());
    std::string bpid = std::string((LPCTSTR)b.id).substr(1, std::string((LPCTSTR)b.id).find(']') - 1);
    dbms::Stmt(dbms_testing::PgAdmin::Get().Handle()).Exec("SELECT pg_terminate_backend(" + bpid + ", 10000)");
    EXPECT_FALSE(CDBSystem::IsLinkLost()) << "known lost before any statement met it";
    EXPECT_TRUE(CDBSystem::ProbeLink());
    b.sys = nullptr;
}

INSTANTIATE_ON_BOTH_ENGINES(DBSystemTest);

// The network edition asks for the login with the registration dialog, so
// the status is asked of the local database only.
class DBStatusTest : public DBSystemTest {};

TEST_P(DBStatusTest, StatusOfTheCurrentDataSource)
{
    CString dsn = m_dsn.c_str();
    ASSERT_EQ(RegSetCurDsn(dsn), 0);
    CDBSystem::m_pdb = nullptr;
    EXPECT_EQ(GetDBStatus(), 1);
    EXPECT_EQ(CDBSystem::m_pdb, nullptr);   // the object and its connection are gone
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM USERTABLE"), "0");
    Exec("DROP TABLE DRAFT");
    EXPECT_EQ(GetDBStatus(), -2);
    CString none;
    RegSetCurDsn(none);
}

INSTANTIATE_ON_SQLITE(DBStatusTest);


class BusinessTest : public DBSystemTest {};

TEST_P(BusinessTest, BusinessesAreUniqueByName)
{
    Client& a = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    Use(a);
    long no = 0;
    EXPECT_TRUE(a.sys->CreateEnt("国道１号", &no));
    EXPECT_EQ(no, 1);
    EXPECT_FALSE(a.sys->CreateEnt("国道１号"));
    EXPECT_TRUE(a.sys->CreateEnt("河川"));
    EXPECT_EQ(a.sys->FindArrayID("河川"), 1);
    EXPECT_EQ(a.sys->FindArrayID("河"), -1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTERPRISE"), "2");
    Exec("UPDATE ENTERPRISE SET ENT_NAME = '県道' WHERE ENT_RECNO = 2");
    EXPECT_EQ(a.sys->ReBuildEnt(), 1);
    ASSERT_EQ(a.sys->GetItemCount(), 2);
    EXPECT_EQ(a.sys->FindArrayID("県道"), 1);
    a.sys->Delete(0);
    EXPECT_EQ(a.sys->GetItemCount(), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTERPRISE"), "1");
}

TEST_P(BusinessTest, MasterCsvRoundTrip)
{
    Client& a = Connect();
    Use(a);
    const std::string body =
        "1,土木,道路,舗装,表層,A\n"
        "2,土木,道路,舗装,基層\n"
        "3,土木,道路,区画線\n"
        "4,建築,外装\n";
    auto in = m_home / "in.csv";
    auto out = m_home / "out.csv";
    {
        std::ofstream f(in, std::ios::binary);
        f << "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\n" << body;
    }
    ASSERT_EQ(a.sys->CreateFromCSV(in.c_str(), 0), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTMASTER"), "2");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM MASTER"), "7");
    // The second line repeats three levels: only its level-3 entry is new,
    // under the first line's level-2 entry.
    EXPECT_EQ(Raw("SELECT MST_PARENT FROM MASTER WHERE MST_NAME = '基層'"),
              Raw("SELECT MST_RECNO FROM MASTER WHERE MST_NAME = '舗装'"));
    EXPECT_EQ(Raw("SELECT MST_SORT FROM MASTER WHERE MST_NAME = '区画線'"), "2");

    ASSERT_EQ(a.sys->GetEMstInfo(0), 1);
    ASSERT_EQ(a.sys->GetEMstCount(), 2);
    ASSERT_EQ(a.sys->CreateCsvFromMst(out.c_str(), 0), 1);
    std::ifstream f(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());   // text files end lines with CR LF
    EXPECT_EQ(text, "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\n" + body);

    // A header with another text in one of its fields is refused.
    {
        std::ofstream bad(in, std::ios::binary);
        bad << "ID,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\n" << body;
    }
    EXPECT_EQ(a.sys->CreateFromCSV(in.c_str(), 0), 0);
}

// A line that stops short of the line before it names entries that exist
// already: it adds no rows (the import used to add the last line's deepest
// entry again and again, without end), and the lines after it carry on under
// the earlier path.
TEST_P(BusinessTest, MasterCsvLineShorterThanTheOneBefore)
{
    Client& a = Connect();
    Use(a);
    auto in = m_home / "short.csv";
    {
        std::ofstream f(in, std::ios::binary);
        f << "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\n"
             "1,土木,道路,舗装,表層\n"
             "2,土木,道路,舗装\n"
             "3,土木,道路\n"
             "4,土木,道路,舗装,基層\n";
    }
    ASSERT_EQ(a.sys->CreateFromCSV(in.c_str(), 0), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM ENTMASTER"), "1");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM MASTER"), "4");
    EXPECT_EQ(Raw("SELECT MST_PARENT FROM MASTER WHERE MST_NAME = '基層'"),
              Raw("SELECT MST_RECNO FROM MASTER WHERE MST_NAME = '舗装'"));
    EXPECT_EQ(Raw("SELECT MST_SORT FROM MASTER WHERE MST_NAME = '基層'"), "2");
}

// The positions of root items count on through the whole file, across
// business masters; the positions below a root start again under it.
TEST_P(BusinessTest, MasterCsvRootPositionsRunThroughTheFile)
{
    Client& a = Connect();
    Use(a);
    auto in = m_home / "roots.csv";
    {
        std::ofstream f(in, std::ios::binary);
        f << "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\n"
             "1,A,B,C\n2,A,B,D\n3,E,B,F\n";
    }
    ASSERT_EQ(a.sys->CreateFromCSV(in.c_str(), 0), 1);
    EXPECT_EQ(Raw("SELECT m.MST_SORT FROM MASTER m JOIN ENTMASTER e ON e.EMS_RECNO = m.EMS_RECNO "
                  "WHERE e.EMS_NAME = 'E' AND m.MST_NAME = 'B'"),
              "2");
    EXPECT_EQ(Raw("SELECT MST_SORT FROM MASTER WHERE MST_NAME = 'F'"), "1");
    EXPECT_EQ(Raw("SELECT MST_SORT FROM MASTER WHERE MST_NAME = 'D'"), "2");
}

// The export lists root items by number and the items under a parent by
// position; rows of older databases without a position come first, on
// either engine.
TEST_P(BusinessTest, MasterCsvExportOrderDoesNotDependOnTheEngine)
{
    Client& a = Connect();
    Use(a);
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 0, 'A')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES "
         "(10, 0, 2, 10, 1, 'P'), (11, 0, 1, 11, 1, 'Q'), (12, 0, NULL, 12, 1, 'R'), "
         "(20, 10, 2, 10, 1, 'c2'), (21, 10, 1, 10, 1, 'c1'), (22, 10, NULL, 10, 1, 'c0')");
    ASSERT_EQ(a.sys->GetEMstInfo(0), 1);
    auto out = m_home / "order.csv";
    ASSERT_EQ(a.sys->CreateCsvFromMst(out.c_str(), 0), 1);
    std::ifstream f(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text.substr(text.find('\n') + 1), "1,A,P,c0\n2,A,P,c1\n3,A,P,c2\n4,A,Q\n5,A,R\n");
}

// An export that fails leaves the chosen file as it was, and leaves nothing
// beside it; one that succeeds replaces it.
TEST_P(BusinessTest, AFailedMasterExportKeepsTheFile)
{
    Client& a = Connect();
    Use(a);
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (1, 0, 'A')");
    Exec("INSERT INTO MASTER (MST_RECNO, MST_PARENT, MST_SORT, MST_ROOT, EMS_RECNO, MST_NAME) VALUES "
         "(10, 0, 1, 10, 1, 'P')");
    ASSERT_EQ(a.sys->GetEMstInfo(0), 1);
    std::filesystem::path folder = m_home / "export";
    std::filesystem::create_directories(folder);
    std::filesystem::path out = folder / "masters.csv";
    { std::ofstream(out, std::ios::binary) << "kept"; }
    auto content = [&] {
        std::ifstream f(out, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    Exec("ALTER TABLE MASTER RENAME TO MASTER_AWAY");
    EXPECT_EQ(a.sys->CreateCsvFromMst(out.c_str(), 0), 0);
    Exec("ALTER TABLE MASTER_AWAY RENAME TO MASTER");
    EXPECT_EQ(content(), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(a.sys->CreateCsvFromMst(out.c_str(), 0), 1);
    EXPECT_NE(content().find("1,A,P"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_ON_BOTH_ENGINES(BusinessTest);

class SmallQueryTest : public DBSystemTest {};

namespace {
// The unsorted construction's objects, counted as they are made and deleted.
struct NoFillingCount {
    static int made, deleted;
    static CConstruction* (*makeNext)(CDatabase*, const CString&, BOOL);
    static void (*deleteNext)(CConstruction*);
    static CConstruction* Make(CDatabase* db, const CString& user, BOOL newRow)
    {
        ++made;
        return makeNext(db, user, newRow);
    }
    static void Delete(CConstruction* con)
    {
        ++deleted;
        deleteNext(con);
    }
};
int NoFillingCount::made = 0, NoFillingCount::deleted = 0;
CConstruction* (*NoFillingCount::makeNext)(CDatabase*, const CString&, BOOL) = nullptr;
void (*NoFillingCount::deleteNext)(CConstruction*) = nullptr;
}  // namespace

TEST_P(SmallQueryTest, UnsortedConstructionAndLookups)
{
    Client& a = Connect();
    Use(a);
    EXPECT_FALSE(a.sys->IsTouchDB());
    Exec("INSERT INTO MASTER (MST_RECNO, MST_NAME, SYS_FLAG) VALUES (1, 'm', '1000')");
    EXPECT_FALSE(a.sys->IsTouchDB());   // delivered masters only

    // Made once more, the unsorted construction replaces the one before,
    // which is deleted, not lost.
    ASSERT_NE(CDBSystem::s_pfnNewNoFilling, nullptr);
    NoFillingCount::makeNext = CDBSystem::s_pfnNewNoFilling;
    NoFillingCount::deleteNext = CDBSystem::s_pfnDeleteConstruction;
    NoFillingCount::made = NoFillingCount::deleted = 0;
    CDBSystem::s_pfnNewNoFilling = NoFillingCount::Make;
    CDBSystem::s_pfnDeleteConstruction = NoFillingCount::Delete;
    a.sys->SetNoFillingCab();
    CConstruction* first = CDBSystem::GetNoFillingCab();
    a.sys->SetNoFillingCab();
    EXPECT_EQ(NoFillingCount::made, 2);
    EXPECT_EQ(NoFillingCount::deleted, 1);
    EXPECT_NE(CDBSystem::GetNoFillingCab(), nullptr);
    EXPECT_NE(CDBSystem::GetNoFillingCab(), first);
    a.sys->DeleteNoFillingCab();
    EXPECT_EQ(NoFillingCount::deleted, 2);
    EXPECT_EQ(CDBSystem::GetNoFillingCab(), nullptr);
    CDBSystem::s_pfnNewNoFilling = NoFillingCount::makeNext;
    CDBSystem::s_pfnDeleteConstruction = NoFillingCount::deleteNext;
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = -1"), "1");
    EXPECT_EQ(Raw("SELECT [工事名称] FROM CONSTRUCTION WHERE CON_RECNO = -1"), "未整理");
    EXPECT_TRUE(a.sys->IsTouchDB());

    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (3, '国道')");
    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (7, 3, '舗装工事')");
    CString ent, con;
    EXPECT_EQ(a.sys->GetEntConNameFromConID(7, ent, con), 0);
    EXPECT_STREQ(ent, "国道");
    EXPECT_STREQ(con, "舗装工事");
    EXPECT_EQ(a.sys->GetEntConNameFromConID(8, ent, con), SQL_NO_DATA);

    Exec("INSERT INTO PICTURE (PIC_RECNO, [写真GUID], [写真区分]) VALUES (4, 'g-4', '出来型管理写真')");
    EXPECT_STREQ(a.sys->GetGuidFromPicID(4), "g-4");
    EXPECT_STREQ(a.sys->GetGuidFromPicID(5), "");

    // Other users' unsorted boxes, whatever the letter case of the own name.
    CString lower = a.name;
    lower.MakeLower();
    CString sql;
    sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO) VALUES (101, -1)");
    Exec(sql);
    Exec("ALTER TABLE CABINET ADD [更新ユーザ] varchar(127)");
    sql.Format("UPDATE CABINET SET [更新ユーザ] = '%s' WHERE CAB_RECNO = 101", (LPCTSTR)lower);
    Exec(sql);
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, [更新ユーザ]) VALUES (102, -1, '佐藤')");
    CStringArray users;
    a.sys->GetNoFillUser(users);
    ASSERT_EQ(users.GetSize(), 1);
    EXPECT_STREQ(users[0], "佐藤");
}

TEST_P(SmallQueryTest, DocumentLockFilesOfOtherComputers)
{
    auto docs = m_home / "db" / "documents" / "Dlv00001";
    std::filesystem::create_directories(docs);
    std::string dsn = "_" + m_dsn;
    ASSERT_TRUE(dbms::AddDataSource(dsn, "SQLite3", {"DBQ=" + (m_home / "db" / "HolloMst.db").string()}));
    CString host;
    EXPECT_FALSE(CDBSystem::IsDlvFileLocked(m_dsn.c_str(), host, 0));
    std::ofstream(docs / "Dlv00001.lck") << "OTHERPC\r\n";
    EXPECT_TRUE(CDBSystem::IsDlvFileLocked(m_dsn.c_str(), host, 0));
    EXPECT_STREQ(host, "OTHERPC");
    char me[256] = {0};
    gethostname(me, sizeof me - 1);
    std::ofstream(docs / "Dlv00001.lck") << me << "\r\n";
    EXPECT_FALSE(CDBSystem::IsDlvFileLocked(m_dsn.c_str(), host, 0));
    EXPECT_FALSE(CDBSystem::IsDlvFileLocked(m_dsn.c_str(), host, 1));
    EXPECT_FALSE(std::filesystem::exists(docs / "Dlv00001.lck"));
}

INSTANTIATE_ON_BOTH_ENGINES(SmallQueryTest);

// The walk for document locks meets what a user can put in the documents
// folder: a FIFO or a link to a device in a lock's place, folder links that
// lead back up (a -> .., b -> ..). Each gives its answer at once.
TEST(DocumentLockWalk, CraftedLocksAndFolderLoopsAnswerPromptly)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("nxwalk_" + std::to_string(getpid()));
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        int found;
        const char* host;
    };
    const Case cases[] = {
        {"lock of a host", [](const std::filesystem::path& d) { std::ofstream(d / "Dlv1" / "Dlv00001.lck") << "PC-7\r\n"; },
         1, "PC-7"},
        {"FIFO", [](const std::filesystem::path& d) { mkfifo((d / "Dlv1" / "Dlv00001.lck").c_str(), 0666); }, 1, ""},
        {"link to /dev/zero",
         [](const std::filesystem::path& d) { std::filesystem::create_symlink("/dev/zero", d / "Dlv1" / "Dlv00001.lck"); },
         1, ""},
        {"folder links back up, no lock",
         [](const std::filesystem::path& d) {
             std::filesystem::create_directory_symlink("..", d / "Dlv1" / "a");
             std::filesystem::create_directory_symlink("..", d / "Dlv1" / "b");
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Dlv1");
        c.make(root);
        CString host;
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(CDBSystem::SearchDlvTree(root.c_str(), host, 0), c.found);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        EXPECT_STREQ(host, c.host);
    }
    std::filesystem::remove_all(root);
}
