// The applicable standard of a construction, read from the installed
// standards list of the construction information library, on both engines.
#include "Construction.h"
#include "SiteFieldsExports.h"
#include "rectest.h"
#include "test_paths.h"

using dbms_testing::TestPath;

// Checks how a construction object turns the standard named in its CONSTRUCTION row into a list
// index, a classification and display names, and how changing the standard rewrites the row. Tests
// insert rows with Add, open a CConstruction on them and compare its answers with the standards
// list through Find and with the stored columns through raw SQL. Rows must be inserted before the
// object is built, since building it can already write a missing standard back. The library is
// loaded for each test, and the test is skipped when that fails.
class KijyunTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A skip or fatal assertion in the base only leaves the base's own SetUp, so it has to be
        // tested here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        m_lib = LoadLibrary("sitefields.dll");
        if (!m_lib) GTEST_SKIP() << "the construction information library is not built";
    }
    void TearDown() override
    {
        // Still null when SetUp stopped early, and TearDown runs even then.
        if (m_lib) FreeLibrary(m_lib);
        RecordsTest::TearDown();
    }
    // A null tekiyo is stored as SQL NULL, which differs from an empty text: the tests use it for
    // rows whose standard must come from CON_USER. Text is put between quotes unescaped, so it
    // must not contain a single quote.
    void Add(long id, const char* tekiyo, int user)
    {
        CString sql;
        // The temporary strings behind the pointer live until the end of this statement, long
        // enough for Format to copy them.
        sql.Format("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称], CON_TEKIYO, CON_USER, SYS_FLAG) VALUES "
                   "(%ld, 1, 'k', %s, %d, '111000000000000')",
                   id, tekiyo ? (LPCTSTR)("'" + CString(tekiyo) + "'") : "NULL", user);
        Exec(sql);
    }
    // Position of the standard whose key matches exactly, or -1 when the list has none, comparable
    // with GetKijyunNo.
    int Find(CConstruction& con, const char* key)
    {
        CArray<KIJYUNINFO, KIJYUNINFO&>& list = *con.GetKijyunArray();
        for (int i = 0; i < list.GetSize(); ++i)
            if (list[i].strKey == key) return i;
        return -1;
    }
    HMODULE m_lib = nullptr;
};

TEST_P(KijyunTest, StandardAndClassificationFromTheRow)
{
    Add(1, "国土交通省(営繕工事)", 0);
    Add(2, nullptr, 80);     // earlier layout: classification 8
    Add(3, nullptr, 990);    // a classification no standard has
    Add(4, "廃止された基準", 0);
    CConstruction c1(1, nullptr, nullptr, &db);
    ASSERT_GT(c1.GetKijyunArray()->GetSize(), 10);
    EXPECT_EQ(c1.GetKijyunNo(), Find(c1, "国土交通省(営繕工事)"));
    EXPECT_EQ(c1.GetEnterKbn(), 7);
    EXPECT_STREQ(c1.GetCriterionName(), "REPRA");
    EXPECT_STREQ(c1.GetDefMasterName(), "国土交通省");

    CConstruction c2(2, nullptr, nullptr, &db);
    // Read straight after construction: the constructor alone has replaced the NULL with the name
    // found for CON_USER 80.
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 2"), "国土交通省(一般土木H16)");
    EXPECT_EQ(c2.GetEnterKbn(), 8);
    EXPECT_EQ(c2.GetKijyunNo(), Find(c2, "国土交通省(一般土木H16)"));

    CConstruction c3(3, nullptr, nullptr, &db);
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 3"), "");
    // An empty standard counts as entry 0, while the unknown name in row 4 gives -1. Both fall
    // back to classification 12.
    EXPECT_EQ(c3.GetKijyunNo(), 0);
    EXPECT_EQ(c3.GetEnterKbn(), 12);

    CConstruction c4(4, nullptr, nullptr, &db);
    EXPECT_EQ(c4.GetKijyunNo(), -1);
    EXPECT_EQ(c4.GetEnterKbn(), 12);
    EXPECT_STREQ(c4.GetCriterionName(), "");
    EXPECT_STREQ(c4.GetEnterName(), "廃止された基準");
    EXPECT_STREQ(c4.GetDefMasterName(), "国土交通省");

    // Storing a name changes nothing else; an index past the list stores
    // an empty standard.
    c4.SetTekiyoKijyun("国土交通省(営繕工事)");
    EXPECT_EQ(c4.GetEnterKbn(), 7);
    c4.SetTekiyoKijyun("どれでもない");
    // Setting an unlisted name gives entry 0, unlike loading one from the row, which gave -1
    // above.
    EXPECT_EQ(c4.GetKijyunNo(), 0);
    EXPECT_EQ(c4.GetEnterKbn(), 12);
    // The list size is the first index past the end.
    c4.SetTekiyoKijyun((int)c4.GetKijyunArray()->GetSize());
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 4"), "");
    EXPECT_EQ(c4.GetEnterKbn(), 12);

    // A standard of a classification: one candidate needs no choice.
    CString criterion, key, display;
    // The result is the number of candidates: 1 for classification 7, and 0 for 42 below.
    EXPECT_EQ(c1.GetCriterionFromEnterKbn(7, criterion, key, display), 1);
    EXPECT_STREQ(criterion, "REPRA");
    EXPECT_STREQ(key, "国土交通省(営繕工事)");
    EXPECT_STREQ(display, "国土交通省 営繕 営繕工事");
    // With a single candidate the standard is stored at once, filling the row that was left empty
    // above.
    EXPECT_EQ(c3.SetKijyunFromEnterKbn(7), 1);
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 3"), "国土交通省(営繕工事)");
    EXPECT_EQ(c1.GetCriterionFromEnterKbn(42, criterion, key, display), 0);
}

TEST_P(KijyunTest, OwnerTextOfALocalGovernmentIsDerivedNotStored)
{
    Add(1, "地方自治体", 0);
    CConstruction con(1, nullptr, nullptr, &db);
    // No local-government library in the program folder.
    EXPECT_STREQ(con.GetEnterName(), "国土交通省 土木工事 一般土木");
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 1"), "地方自治体");
    EXPECT_EQ(Raw("SELECT SYS_FLAG FROM CONSTRUCTION WHERE CON_RECNO = 1"), "111000000000000");
    con.Init(0, 0);
    EXPECT_EQ(con.IsBackupConst(), 1);
    con.Exit();
    // The same object must follow the changed row once Init has run again.
    Exec("UPDATE CONSTRUCTION SET SYS_FLAG = '000000000000000'");
    con.Init(0, 0);
    EXPECT_EQ(con.IsBackupConst(), 0);
    con.Exit();
}

TEST_P(KijyunTest, OwnerTextFromTheLocalGovernmentLibrary)
{
    // A program folder with the local-government library beside the
    // construction information library.
    std::filesystem::path bin = m_home / "bin", real = getenv("SUITE_BIN_DIR");
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(real / "libSiteFields.so", bin / "libSiteFields.so");
    std::filesystem::create_directory_symlink(real / "MastSet", bin / "MastSet");
    std::filesystem::create_symlink(std::filesystem::path(TestPath("LOCAL_FIXTURE_DIR")) / "liblocal.so",
                                    bin / "liblocal.so");
    // Must come before the construction is opened, so that the lookup of the owner text sees the
    // folder with the extra library.
    setenv("SUITE_BIN_DIR", bin.c_str(), 1);
    Add(1, "地方自治体", 0);
    CConstruction con(1, nullptr, nullptr, &db);
    EXPECT_STREQ(con.GetEnterName(), "横浜市(一般土木)");
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 1"), "地方自治体");
    // Later tests in this process need the real folder again. The checks above are EXPECTs, so a
    // failed one still reaches this line.
    setenv("SUITE_BIN_DIR", real.c_str(), 1);
}

TEST_P(KijyunTest, ChangingTheStandardClearsTheFieldsItLeaves)
{
    auto nameDef = (PFN_GetSiteFieldsNameDef)GetProcAddress(m_lib, "GetSiteFieldsNameDef");
    ASSERT_NE(nameDef, nullptr);
    Add(1, "国土交通省(一般土木H16)", 0);
    Add(2, "国土交通省(一般土木H16)", 0);
    Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (10, 1, 0, 'r')");
    CConstruction con(1, nullptr, nullptr, &db);
    int from = con.GetKijyunNo(), to = Find(con, "国土交通省(一般土木)");
    ASSERT_GE(from, 0);
    // Rules out -1 from Find, which would otherwise be passed on as a list index.
    ASSERT_GE(to, 0);
    // A construction field of the old standard that the new one lacks,
    // and one that both have.
    CStringArray shown, oldNames, newNames;
    // The second argument selects the table: 0 gives construction fields here, 2 gives photo
    // fields further down.
    nameDef(from, 0, &shown, &oldNames);
    nameDef(to, 0, &shown, &newNames);
    CString gone, kept;
    for (int i = 0; i < oldNames.GetSize(); ++i) {
        bool shared = false;
        for (int j = 0; j < newNames.GetSize(); ++j) shared = shared || newNames[j] == oldNames[i];
        // A field name of the standard may have no column in the table; FindIndex is then negative
        // and the field is passed over.
        const FIELDINFO* f = tblConstruction.FindIndex(oldNames[i]) >= 0 ? &tblConstruction[tblConstruction.FindIndex(oldNames[i])] : nullptr;
        bool text = f && f->SQLTyp() == -1;
        if (text && !shared && gone.IsEmpty()) gone = oldNames[i];
        if (text && shared && kept.IsEmpty()) kept = oldNames[i];
    }
    ASSERT_FALSE(gone.IsEmpty());
    ASSERT_FALSE(kept.IsEmpty());
    // Without a WHERE clause both rows get the values, so row 2 can show that clearing stays
    // within construction 1.
    std::string set = "UPDATE CONSTRUCTION SET [" + std::string(gone) + "] = 'g', [" + std::string(kept) + "] = 'k'";
    Exec(set.c_str());
    con.SetTekiyoKijyun(to);
    EXPECT_EQ(con.GetEnterKbn(), 0);
    EXPECT_EQ(Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 1"), "国土交通省(一般土木)");
    EXPECT_EQ(Raw(("SELECT [" + std::string(gone) + "] FROM CONSTRUCTION WHERE CON_RECNO = 1").c_str()), "<null>");
    EXPECT_EQ(Raw(("SELECT [" + std::string(kept) + "] FROM CONSTRUCTION WHERE CON_RECNO = 1").c_str()), "k");
    EXPECT_EQ(Raw(("SELECT [" + std::string(gone) + "] FROM CONSTRUCTION WHERE CON_RECNO = 2").c_str()), "g");

    // Photo columns the standard does not define are cleared after an
    // import; the programs' own columns stay, and other constructions'.
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO) VALUES (1, 1, 10)");
    // This photo shares box 10 with the first and differs in its construction number, so clearing
    // by box would wrongly reach it.
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO) VALUES (2, 2, 10)");
    CStringArray photo;
    nameDef(to, 2, &shown, &photo);
    CString undefined;
    // Stops at the first text column that the new standard's photo fields do not name.
    for (int i = 0; i < tblPicture.GetSize() && undefined.IsEmpty(); ++i) {
        if (tblPicture[i].Type() != FIELD_KIND_TEXT || tblPicture[i].SQLTyp() != -1) continue;
        bool defined = false;
        for (int j = 0; j < photo.GetSize(); ++j) defined = defined || photo[j] == tblPicture[i].Name();
        if (!defined) undefined = tblPicture[i].Name();
    }
    if (undefined.IsEmpty()) return;   // the standard defines every photo column
    std::string col = "[" + std::string(undefined) + "]";
    Exec(("UPDATE PICTURE SET " + col + " = 'x', [登録ユーザ] = 'u'").c_str());
    EXPECT_EQ(con.ClrDefferentField(0), 1);
    EXPECT_EQ(Raw(("SELECT " + col + " FROM PICTURE WHERE PIC_RECNO = 1").c_str()), "<null>");
    EXPECT_EQ(Raw("SELECT [登録ユーザ] FROM PICTURE WHERE PIC_RECNO = 1"), "u");
    EXPECT_EQ(Raw(("SELECT " + col + " FROM PICTURE WHERE PIC_RECNO = 2").c_str()), "x");
}

TEST_P(KijyunTest, IncompleteConstructionIsNotReadyForDelivery)
{
    Add(1, "国土交通省(一般土木)", 0);
    CConstruction con(1, nullptr, nullptr, &db);
    con.Init(0, 0);
    EXPECT_EQ(con.IsInvalidXmlCon(0), 1);   // its required fields are empty
    con.Exit();
}

// Parameterized tests run only once they are instantiated, here once for each engine.
INSTANTIATE_ON_BOTH_ENGINES(KijyunTest);
