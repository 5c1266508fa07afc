// The conversion of an older version's database on the database server
// (the network edition): the old database "CNVTEMPDB" of the older
// schema, a flat old data folder, and the server's profile data source.
#include <sys/stat.h>
#include <afxcmn.h>

#include "Recset.h"
#include "dbms/dialect.h"
#include "xfertest.h"

using namespace xfertest;

namespace {

// Old tables: older column names, drawings known by name, photos naming
// their drawings in columns of their own.
const char* const kOldSchema[] = {
    "CREATE TABLE ENTERPRISE (ENT_RECNO INTEGER, EMS_RECNO INTEGER, ENT_NAME VARCHAR(128))",
    "CREATE TABLE CONSTRUCTION (CON_RECNO INTEGER, ENT_RECNO INTEGER, [工事名称] VARCHAR(128), CON_USER INTEGER, "
    "[工事箇所] VARCHAR(128))",
    "CREATE TABLE CABINET (CAB_RECNO INTEGER, CAB_PARENT INTEGER, CON_RECNO INTEGER, CAB_NAME VARCHAR(128), "
    "CAB_SORT INTEGER)",
    "CREATE TABLE DRAFT (DRA_RECNO INTEGER, CON_RECNO INTEGER, DCB_RECNO INTEGER, DRA_SORT INTEGER, DRA_NAME "
    "VARCHAR(128), DRA_SAVEPATH VARCHAR(255), DRA_LABEL VARCHAR(64), DRA_MEDIA VARCHAR(64))",
    "CREATE TABLE PICTURE (PIC_RECNO INTEGER, CAB_RECNO INTEGER, PIC_SORT INTEGER, CON_RECNO INTEGER, PIC_SAVEPATH "
    "VARCHAR(255), PIC_LABEL VARCHAR(64), PIC_MEDIA VARCHAR(64), [写真GUID] VARCHAR(127), [写真ファイル名] "
    "VARCHAR(255), [参考図１] VARCHAR(128), [参考図２] VARCHAR(128), [参考図３] VARCHAR(128), [付加情報予備] "
    "VARCHAR(254))",
    "CREATE TABLE ALBUM (ALB_RECNO INTEGER, CON_RECNO INTEGER, ALB_NAME VARCHAR(128), ALB_FILENAME VARCHAR(255))",
    "CREATE TABLE ENTMASTER (EMS_RECNO INTEGER, EMS_TYPE INTEGER, EMS_NAME VARCHAR(128))",
    "CREATE TABLE MASTER (MST_RECNO INTEGER, EMS_RECNO INTEGER, MST_NAME VARCHAR(128))",
    "CREATE TABLE REGTABLE (REG_ID INTEGER, CON_RECNO INTEGER, REG_DATA VARCHAR(255))",
};

const char* const kOldRows[] = {
    "INSERT INTO ENTERPRISE VALUES (3, 0, '旧事業')",
    "INSERT INTO CONSTRUCTION VALUES (21, 3, '旧工事', 35, '旧箇所'), (22, 3, '隣工事', 0, '')",
    "INSERT INTO CABINET VALUES (40, 0, 21, '旧工事', 0), (41, 40, 21, '箱', 1)",
    "INSERT INTO DRAFT VALUES (7, 21, 0, 1, '平面図', '%Pic%DRA00007.JPG', '[0][3]', ''), "
    "(8, 22, 0, 1, '詳細図', '%Pic%DRA00008.JPG', '[0][3]', '')",
    "INSERT INTO PICTURE VALUES (11, 41, 1, 21, '%Pic%PIC00011.JPG', '[0][3]', '', 'og-1', '一.jpg', '平面図', "
    "'詳細図', '', '北側'), (12, 41, 2, 21, '%Pic%PIC00012.JPG', '[0][3]', '', 'og-2', '二.jpg', '', '', '', '')",
    "INSERT INTO ALBUM VALUES (5, 21, '旧アルバム', '%Pic%ALB00005.HLX')",
    "INSERT INTO ENTMASTER VALUES (1, 0, '旧マスタ')",
    "INSERT INTO MASTER VALUES (1, 1, '旧項目')",
    "INSERT INTO REGTABLE VALUES (4, 21, '旧登録')",
};

}  // namespace

class ConvertTest : public XferTest {
protected:
    void SetUp() override
    {
        XferTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "the conversion is the network edition's";
        // The administrator login and the server's picture folder are
        // settings of the system folder.
        m_system = m_root / "system";
        fs::create_directories(m_system);
        std::ofstream(m_system / "loginadmin.ini") << "[admin]\nuser=" << dbms_testing::Env("SUITE_PG_USER")
                                                   << "\npassword=" << dbms_testing::Env("SUITE_PG_PASSWORD") << "\n";
        chmod((m_system / "loginadmin.ini").c_str(), 0600);  // a password: private
        m_oldSystem = getenv("NX_SYSTEM_CONFIG_DIR") ? getenv("NX_SYSTEM_CONFIG_DIR") : "";
        setenv("NX_SYSTEM_CONFIG_DIR", m_system.c_str(), 1);
        m_picture = m_root / "server";
        fs::create_directories(m_picture);
        HKEY h = NULL;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Zelk Arden Inc.\\NxOstrel\\Server", 0, NULL, 0,
                                 KEY_ALL_ACCESS, NULL, &h, NULL),
                  ERROR_SUCCESS);
        std::string pic = Win(m_picture);
        RegSetValueEx(h, "picpath", 0, REG_SZ, (const BYTE*)pic.c_str(), (DWORD)pic.size() + 1);
        RegCloseKey(h);
        // The server's profile data source names the new database.
        setenv("ODBCINI", (m_root / "odbc.ini").c_str(), 1);
        ASSERT_TRUE(dbms::AddDataSource(
            "OstrelDB8", "PostgreSQL ANSI",
            {std::string("Servername=") + dbms_testing::Env("SUITE_PG_HOST"),
             std::string("Port=") + (dbms_testing::Env("SUITE_PG_PORT") ? dbms_testing::Env("SUITE_PG_PORT") : "5432"),
             "Database=" + m_test->Name(), "ConnSettings=SET client_encoding TO 'UTF8'"}));
        // The old database has a fixed name on the server: concurrent runs
        // wait for each other.
        m_admin.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB")
                                                                               : "postgres"));
        dbms::Stmt(m_admin.Handle()).Exec("SELECT pg_advisory_lock(7105115)");
        dbms::Stmt(m_admin.Handle()).Exec("DROP DATABASE IF EXISTS \"CNVTEMPDB\"");
        dbms::Stmt(m_admin.Handle()).Exec("CREATE DATABASE \"CNVTEMPDB\" ENCODING 'UTF8' TEMPLATE template0");
        m_made = true;
        CDatabase old;
        try {
            ASSERT_TRUE(old.OpenEx(dbms_testing::PgConnect("CNVTEMPDB").c_str(), CDatabase::noOdbcDialog));
            for (const char* sql : kOldSchema) old.ExecuteSQL(old.TranslateSQL(sql));
            for (const char* sql : kOldRows) old.ExecuteSQL(old.TranslateSQL(sql));
        } catch (CDBException* e) {
            ADD_FAILURE() << win::ToUtf8(e->m_strError);
            e->Delete();
        }
        old.Close();
        m_old = m_root / "old";
        for (const char* name : {"PIC00011.JPG", "PIC00012.JPG", "DRA00007.JPG", "DRA00008.JPG"})
            WriteFile(m_old / name, Jpeg(24, 16, name[5] + name[7]));
        WriteFile(m_old / "ALB00005.HLX", AlbumBytes({"og-1"}));
        // Earlier settings the conversion must leave as they were.
        CString dirs = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\OstrelDB8\\Dirs", previous = Win(m_data).c_str();
        HKEY k = NULL;
        RegCreateKeyEx(HKEY_CURRENT_USER, dirs, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL);
        RegSetValueEx(k, "Pic", 0, REG_SZ, (const BYTE*)(LPCTSTR)previous, previous.GetLength() + 1);
        RegCloseKey(k);
    }
    void TearDown() override
    {
        if (m_made) {
            try {
                dbms::Stmt(m_admin.Handle()).Exec("DROP DATABASE IF EXISTS \"CNVTEMPDB\"");
                dbms::Stmt(m_admin.Handle()).Exec("SELECT pg_advisory_unlock(7105115)");
            } catch (...) {
            }
        }
        if (!m_oldSystem.empty()) setenv("NX_SYSTEM_CONFIG_DIR", m_oldSystem.c_str(), 1);
        unsetenv("ODBCINI");
        XferTest::TearDown();
    }
    std::string PicSetting()
    {
        HKEY k = NULL;
        char buf[512] = {0};
        DWORD size = sizeof buf - 1, type = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\OstrelDB8\\Dirs", 0, KEY_READ,
                         &k) != ERROR_SUCCESS)
            return "<none>";
        RegQueryValueEx(k, "Pic", NULL, &type, (LPBYTE)buf, &size);
        RegCloseKey(k);
        return buf;
    }
    bool LeftoverDataSources()
    {
        for (const std::string& name : dbms::UserDataSources())
            if (name == "CNVTEMPDSN" || name == "CNVNEWDSN") return true;
        return false;
    }

    fs::path m_system, m_picture, m_old;
    std::string m_oldSystem;
    dbms::Connection m_admin;
    bool m_made = false;
};

// The old tables arrive with their numbers, older columns in their current
// fields, drawings with identities and links from the photos' drawing
// names, files copied from where they lie into the server's folder, and
// the masters replaced; no setting of the conversion stays behind.
TEST_P(ConvertTest, OldDatabaseConverts)
{
    Exec("INSERT INTO ENTMASTER (EMS_RECNO, EMS_TYPE, EMS_NAME) VALUES (9, 0, '今のマスタ')");
    std::string old = Win(m_old);
    EXPECT_EQ(ConvertDBToDB(old.c_str(), 1, NULL, 50), 1);
    EXPECT_EQ(Select(db, "SELECT CON_RECNO, [住所1], COALESCE(CAST(CON_USER AS VARCHAR(9)), 'NULL') FROM "
                         "CONSTRUCTION ORDER BY 1"),
              (std::vector<std::string>{"21|旧箇所|NULL", "22||NULL"}));
    EXPECT_EQ(Select(db, "SELECT CAB_RECNO, CAB_NAME FROM CABINET ORDER BY 1"),
              (std::vector<std::string>{"40|旧工事", "41|箱"}));
    EXPECT_EQ(Select(db, "SELECT DRA_RECNO, [参考図タイトル], [参考図ファイル日本語名], COALESCE([付加情報予備], '') FROM "
                         "DRAFT ORDER BY 1"),
              (std::vector<std::string>{"7|平面図|平面図.JPG|北側", "8|詳細図|詳細図.JPG|"}));
    EXPECT_EQ(Select(db, "SELECT PIC_RECNO, [写真ファイル日本語名] FROM PICTURE ORDER BY 1"),
              (std::vector<std::string>{"11|一.jpg", "12|二.jpg"}));
    // The second drawing belongs to another construction: no link.
    EXPECT_EQ(Select(db, "SELECT l.[写真GUID], d.DRA_RECNO, l.DLK_SORT FROM DRAFTLINK l JOIN DRAFT d ON d.[参考図GUID] = "
                         "l.[参考図GUID]"),
              std::vector<std::string>{"og-1|7|1"});
    for (const char* table : {"PICTURE", "DRAFT"}) {
        CString sql;
        sql.Format("SELECT %s FROM %s", strcmp(table, "PICTURE") == 0 ? "PIC_SAVEPATH" : "DRA_SAVEPATH", table);
        for (const std::string& stored : Select(db, sql)) {
            EXPECT_EQ(stored.substr(0, 5), "%Pic%");
            CString path = stored.c_str();
            path.Replace("%Pic%", Win(m_picture).c_str() + CString("\\"));
            EXPECT_TRUE(fs::exists(Lin(path))) << stored;
        }
    }
    std::vector<std::string> album = Select(db, "SELECT ALB_FILENAME FROM ALBUM");
    ASSERT_EQ(album.size(), 1u);
    CString albumPath = album[0].c_str();
    albumPath.Replace("%Pic%", Win(m_picture).c_str() + CString("\\"));
    EXPECT_EQ(AlbumKeys(ReadFile(Lin(albumPath))), (std::vector<std::string>{"og-1", "og-1"}));
    EXPECT_EQ(Select(db, "SELECT EMS_NAME FROM ENTMASTER"), std::vector<std::string>{"旧マスタ"});
    EXPECT_EQ(Select(db, "SELECT REG_ID, CON_RECNO FROM REGTABLE"), std::vector<std::string>{"4|21"});
    // Nothing was put into, or taken from, the folders themselves.
    for (auto& e : fs::directory_iterator(m_picture)) EXPECT_TRUE(e.is_directory()) << e.path();
    EXPECT_EQ(std::distance(fs::directory_iterator(m_old), fs::directory_iterator()), 5);
    EXPECT_FALSE(LeftoverDataSources());
    EXPECT_EQ(PicSetting(), Win(m_data));
    // The data source file never held the login.
    std::string ini = ReadFile(m_root / "odbc.ini");
    EXPECT_EQ(ini.find(dbms_testing::Env("SUITE_PG_PASSWORD")), std::string::npos);

    // A second conversion in the same process converts the masters again.
    Exec("DELETE FROM ENTMASTER");
    Exec("DELETE FROM PICTURE");
    Exec("DELETE FROM DRAFT");
    Exec("DELETE FROM DRAFTLINK");
    Exec("DELETE FROM ALBUM");
    Exec("DELETE FROM CABINET");
    Exec("DELETE FROM CONSTRUCTION");
    Exec("DELETE FROM ENTERPRISE");
    EXPECT_EQ(ConvertDBToDB(old.c_str(), 0, NULL, 50), 1);
    EXPECT_EQ(Select(db, "SELECT EMS_NAME FROM ENTMASTER"), std::vector<std::string>{"旧マスタ"});
    // Without the copy the photos keep their stored paths.
    EXPECT_EQ(Select(db, "SELECT PIC_SAVEPATH FROM PICTURE ORDER BY PIC_RECNO"),
              (std::vector<std::string>{"%Pic%PIC00011.JPG", "%Pic%PIC00012.JPG"}));
}

// A table that fails ends the conversion with a message and 0; the
// temporary data sources and the folder setting are undone all the same.
TEST_P(ConvertTest, FailureIsReportedAndUndone)
{
    CDatabase old;
    ASSERT_TRUE(old.OpenEx(dbms_testing::PgConnect("CNVTEMPDB").c_str(), CDatabase::noOdbcDialog));
    old.ExecuteSQL("DROP TABLE CABINET");
    old.Close();
    std::string folder = Win(m_old);
    EXPECT_EQ(ConvertDBToDB(folder.c_str(), 1, NULL, 50), 0);
    ASSERT_NE(Shown("旧データベースの変換に失敗しました。（CABINET）"), nullptr);
    EXPECT_FALSE(LeftoverDataSources());
    EXPECT_EQ(PicSetting(), Win(m_data));
    EXPECT_EQ(N("SELECT COUNT(*) FROM CONSTRUCTION"), 2);   // what was converted before stays
}

INSTANTIATE_ON_BOTH_ENGINES(ConvertTest);
