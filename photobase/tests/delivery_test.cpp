// Delivery checks and order, the CSV list of box paths, and batch picture
// updates of a construction, on both engines.
#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "rectest.h"

#include <fstream>
#include <sstream>

class DeliveryTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (5, 1, '工事')");
        // root(50) > A(52) > B(53); root > C"x(54); trash 51.
        Box(50, 0, 0, "工事");
        Box(51, -1, 0, "ごみ箱");
        Box(52, 50, 0, "A", "A");
        Box(53, 52, 0, "B", "A", "B");
        Box(54, 50, 1, "C\"x");
        CConstruction::m_XmlExpFilter.Empty();
    }
    void Box(long id, long parent, int sort, const char* name, const char* kou = nullptr, const char* syu = nullptr)
    {
        CString sql;
        sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME, [工種], [種別]) VALUES "
                   "(%ld, 5, %ld, %d, '%s', %s, %s)",
                   id, parent, sort, name, kou ? (LPCTSTR)("'" + CString(kou) + "'") : "NULL",
                   syu ? (LPCTSTR)("'" + CString(syu) + "'") : "NULL");
        Exec(sql);
    }
    // A picture of box 52 with its classification; flag is 写真整理フラグ.
    void Pic(long id, std::vector<const char*> cls, const char* flag = "0", long box = 52, const char* major = "工事")
    {
        CString values;
        values.Format(", %ld, '%s', %s, '%s'", id, flag, major ? (LPCTSTR)("'" + CString(major) + "'") : "NULL",
                      id % 2 ? "1" : "0");
        InsertPicture(id, 5, box, cls, ", PIC_SORT, [写真整理フラグ], [写真-大分類], [代表写真]", values);
    }
    static std::vector<long> Numbers(CArray<long, long&>& a)
    {
        std::vector<long> v;
        for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i]);
        return v;
    }
};

TEST_P(DeliveryTest, OrderFollowsTheBoxTreeAndKeepsEveryPicture)
{
    Pic(1, {"D"});
    Pic(2, {"A", "B", "C"});
    Pic(3, {"A"});
    Pic(4, {"A", "", "C"});   // below \A without a box of its own
    Pic(5, {"A", "B"});
    Pic(6, {""});             // the root's own
    Pic(7, {"A"}, "2");       // not for delivery
    Pic(8, {"A"}, "0", 51);   // in the trash box
    Pic(9, {"Ｅ"});           // normalised before it is keyed
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CArray<long, long&> out;
    ASSERT_EQ(con.GetXmlPic(out, nullptr), 1);
    EXPECT_EQ(Numbers(out), (std::vector<long>{6, 3, 5, 2, 4, 1, 9}));
    EXPECT_EQ(con.CountXmlPic(), 7);

    // Limited to boxes, and to the key photos by the delivery filter (which
    // replaces the choice of photos set for delivery).
    CArray<long, long&> boxes;
    long b = 52;
    boxes.Add(b);
    CConstruction::m_XmlExpFilter = "[代表写真] IN ('1')";
    ASSERT_EQ(con.GetXmlPic(out, &boxes), 1);
    EXPECT_EQ(Numbers(out), (std::vector<long>{3, 7, 5, 1, 9}));
    EXPECT_EQ(con.CountXmlPic(), 5);
    CConstruction::m_XmlExpFilter.Empty();
    con.Exit();
}

TEST_P(DeliveryTest, EveryOneOfManyKeysIsDelivered)
{
    // More distinct classifications than a fixed limit would keep.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30010) "
         "INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, [写真整理フラグ], [工種]) "
         "SELECT i, 5, 52, '0', 'K' || CAST(i AS VARCHAR(10)) FROM n");
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CArray<long, long&> out;
    ASSERT_EQ(con.GetXmlPic(out, nullptr), 1);
    EXPECT_EQ(out.GetSize(), 30010);
    con.Exit();
}

TEST_P(DeliveryTest, MissingRequiredValuesAreCounted)
{
    Pic(1, {"A"});
    Pic(2, {"A"}, "0", 52, nullptr);    // no 写真-大分類
    Pic(3, {"A"}, "1", 52, "");         // empty 写真-大分類, pasted in an album
    Pic(4, {"A"}, "0", 51, nullptr);    // in the trash box
    Pic(5, {"A"}, "2", 52, nullptr);    // not for delivery
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    EXPECT_EQ(con.CountInvalidXmlPic(), 2);
    con.Exit();
}

TEST_P(DeliveryTest, LatitudeAndLongitudeChecks)
{
    CConstruction con(5, nullptr, nullptr, &db);
    struct Case {
        bool latitude;
        const char* value;
        int ok;
    } cases[] = {
        {true, "", 1},         {true, "353000", 0},   {true, "0202514", 1},  {true, "0202513", 0},
        {true, "4533190", 0},  {true, "453319", 0},   {true, "0453319", 1},  {true, "99999999", 1},
        {true, "0353000N", 1}, {false, "1225558", 0}, {false, "1225559", 1}, {false, "1535912", 1},
        {false, "1535913", 0}, {false, "99999999", 1},
    };
    for (const Case& c : cases) {
        int r = c.latitude ? con.CheckLatitudeData("JGD2000", c.value, 0) : con.CheckLongitudeData("", c.value, 0);
        EXPECT_EQ(r, c.ok) << c.value;
    }
}

TEST_P(DeliveryTest, CsvListOfBoxPathsDoublesQuotes)
{
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    std::filesystem::path csv = m_home / "boxes.csv";
    ASSERT_EQ(con.CreateXmlCsv(win::ToWindowsPath(csv.string()).c_str()), 1);
    con.Exit();
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\"工事\",\"A\",\"B\"\r\n\"工事\",\"C\"\"x\"\r\n");
}

TEST_P(DeliveryTest, BatchUpdatesBindTheirValuesAndCheckTheirColumns)
{
    Pic(1, {"A"});
    Pic(2, {"A"}, "0", 53);
    Pic(3, {"A"}, "0", 51);   // trash box
    Exec("UPDATE PICTURE SET [写真タイトル] = 'keep'");
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    auto list = [](std::vector<PICTUPDATE> entries) {
        PICTUPDATE end;
        end.nKind = 0;
        entries.push_back(end);
        return entries;
    };
    auto set = [](const char* field, const char* value) {
        PICTUPDATE u;
        u.nKind = 1;
        u.strField = field;
        u.strValue = value;
        return u;
    };
    // The whole construction: numbers as text are right-aligned, quotes
    // kept, an empty value is NULL; the trash box is left alone.
    auto u = list({set("撮影年月日", "20240105"), set("撮影箇所", "O'Neil; DROP TABLE PICTURE"),
                   set("写真タイトル", "")});
    EXPECT_EQ(con.UpdatePictures(0, nullptr, u.data(), 0), 1);
    EXPECT_EQ(Raw("SELECT [撮影年月日] FROM PICTURE WHERE PIC_RECNO = 1"), "  20240105");
    EXPECT_EQ(Raw("SELECT [撮影箇所] FROM PICTURE WHERE PIC_RECNO = 2"), "O'Neil; DROP TABLE PICTURE");
    EXPECT_EQ(Raw("SELECT [写真タイトル] FROM PICTURE WHERE PIC_RECNO = 1"), "<null>");
    EXPECT_EQ(Raw("SELECT [写真タイトル] FROM PICTURE WHERE PIC_RECNO = 3"), "keep");
    // Longer values are cut to the width.
    u = list({set("撮影年月日", "202401051230")});
    CArray<long, long&> pics;
    long one = 1;
    pics.Add(one);
    EXPECT_EQ(con.UpdatePictures(2, &pics, u.data(), 0), 1);
    EXPECT_EQ(Raw("SELECT [撮影年月日] FROM PICTURE WHERE PIC_RECNO = 1"), "2024010512");

    // Copies from the box: box 53 holds A and B.
    PICTUPDATE copy;
    copy.nKind = 2;
    copy.strField = "種別";
    u = list({copy});
    CArray<long, long&> boxes;
    long b = 53;
    boxes.Add(b);
    EXPECT_EQ(con.UpdatePictures(1, &boxes, u.data(), 0), 1);
    EXPECT_EQ(Raw("SELECT [種別] FROM PICTURE WHERE PIC_RECNO = 2"), "B");
    EXPECT_EQ(Raw("SELECT [種別] FROM PICTURE WHERE PIC_RECNO = 1"), "<null>");
    CDBSystem::m_AutoTitle = 0;
    Exec("UPDATE CABINET SET [細別] = 'S' WHERE CAB_RECNO = 52");
    CCabinet* box = con.FindByID(52);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(con.UpdateCabPic(box), 1);
    EXPECT_EQ(Raw("SELECT [細別] FROM PICTURE WHERE PIC_RECNO = 1"), "S");
    EXPECT_EQ(Raw("SELECT [細別] FROM PICTURE WHERE PIC_RECNO = 2"), "<null>");

    // Refused: no assignment, an unknown or pasted column, an unknown
    // scope, an empty picture list. Nothing changes.
    std::string before = Raw("SELECT [撮影箇所] FROM PICTURE WHERE PIC_RECNO = 1");
    u = list({});
    EXPECT_EQ(con.UpdatePictures(0, nullptr, u.data(), 0), 0);
    u = list({set("撮影箇所", "x"), set("撮影箇所] = 'y', [工種", "z")});
    EXPECT_EQ(con.UpdatePictures(0, nullptr, u.data(), 0), 0);
    u = list({set("撮影箇所", "x")});
    EXPECT_EQ(con.UpdatePictures(4, nullptr, u.data(), 0), 0);
    CArray<long, long&> none;
    EXPECT_EQ(con.UpdatePictures(2, &none, u.data(), 0), 0);
    EXPECT_EQ(Raw("SELECT [撮影箇所] FROM PICTURE WHERE PIC_RECNO = 1"), before);

    // One-column updates with a condition of the caller's own.
    EXPECT_EQ(con.UpdatePicStrField("撮影箇所", "上流'側", "PIC_RECNO = 2"), 1);
    EXPECT_EQ(Raw("SELECT [撮影箇所] FROM PICTURE WHERE PIC_RECNO = 2"), "上流'側");
    EXPECT_EQ(Raw("SELECT [撮影箇所] FROM PICTURE WHERE PIC_RECNO = 1"), before);
    EXPECT_EQ(con.UpdateStrField("USERTABLE", "USER_NAME", "x", "1 = 1"), 0);
    EXPECT_EQ(con.UpdateCabStrField("NO_SUCH", "x", "1 = 1"), 0);
    con.Exit();
}

INSTANTIATE_ON_BOTH_ENGINES(DeliveryTest);
