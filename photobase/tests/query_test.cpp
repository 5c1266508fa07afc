// Photo search: the conditions of the search grid, read cell by cell into
// comparisons whose values never become statement text, the three scopes,
// the sort, and releasing the marks of the photos found. Both engines.
#include "records_env.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

class QueryTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_con = NewConstruction("検索工事");
        ASSERT_NE(m_con, nullptr);
        m_a = m_con->RootCab()->CreateCab("A", 0);
        m_b = m_con->RootCab()->CreateCab("B", 0);
        ASSERT_TRUE(m_a && m_b);
        m_a1 = m_a->CreateCab("A1", 0);
        ASSERT_NE(m_a1, nullptr);
        // Photos: title, shooting date, box.
        Add(m_a, "O'Brien", "20240101");
        Add(m_a, "橋梁\\下部", "20240102");
        Add(m_a1, "橋梁上部", "20240103");
        Add(m_a1, NULL, "20240104");
        Add(m_b, "道路", "20240101");
        Add(m_con->TrashBox(), "道路", "20240105");
    }
    void TearDown() override
    {
        if (m_con) m_con->Exit();
        RecordsTest::TearDown();
    }
    long Add(CCabinet* box, const char* title, const char* date)
    {
        box->Init(1);
        CPicture* pic = box->CreatePic("x.jpg");
        EXPECT_NE(pic, nullptr);
        long id = pic ? pic->ID() : 0;
        CString t = title ? title : "", d = date, jpn = "元.jpg";
        if (pic) {
            // Written as the programs write them: the date right-aligned.
            pic->Init(1);
            pic->SetField("写真タイトル", t);
            pic->SetField("撮影年月日", d);
            pic->SetField("写真ファイル日本語名", jpn);
            pic->Exit();
        }
        box->Exit();
        m_ids.push_back(id);
        return id;
    }
    // The numbers of the photos a search finds, in its order.
    std::vector<long> Find(std::vector<const char*> items, std::vector<const char*> cells, int scope = 0,
                           CCabinet* box = nullptr, CQueryCab** keep = nullptr)
    {
        CStringArray it, val;
        for (const char* i : items) it.Add(i);
        for (const char* c : cells) val.Add(c);
        CQueryCab* q = m_con->CreateQueryCab(it, val, scope, box);
        std::vector<long> ids;
        for (int i = 0; q && i < q->CountPic(); ++i) ids.push_back(q->ItemIDPic(i));
        if (keep) *keep = q;
        else m_con->DeleteQueryCab(q);
        return ids;
    }
    std::vector<long> Ids(std::initializer_list<int> photos)
    {
        std::vector<long> v;
        for (int p : photos) v.push_back(m_ids[p]);
        return v;
    }

    CConstruction* m_con = nullptr;
    CCabinet *m_a = nullptr, *m_b = nullptr, *m_a1 = nullptr;
    std::vector<long> m_ids;
};

TEST_P(QueryTest, EachCellIsOneComparison)
{
    struct Case {
        std::vector<const char*> items, cells;
        std::initializer_list<int> found;
    } cases[] = {
        {{"写真タイトル"}, {"= 'O''Brien'"}, {0}},
        {{"写真タイトル"}, {"LIKE '橋梁\\%'"}, {1}},
        {{"写真タイトル"}, {"NOT LIKE '橋梁%'"}, {0, 4}},
        // ASCII letters compare without regard to case on both engines; one
        // character in brackets stands for itself.
        {{"写真タイトル"}, {"LIKE 'o''brien'"}, {0}},
        {{"写真タイトル"}, {"LIKE '_''BRIEN'"}, {0}},
        {{"写真タイトル"}, {"LIKE '[_]''Brien'"}, {}},
        {{"写真タイトル"}, {"LIKE '橋梁[\\]%'"}, {1}},
        {{"写真タイトル"}, {"NOT LIKE '%[%]%'"}, {0, 1, 2, 4}},
        {{"写真タイトル"}, {"  = ''"}, {3}},
        {{"写真タイトル"}, {"<> ''"}, {0, 1, 2, 4}},
        {{"撮影年月日"}, {"BETWEEN '20240102' AND '20240103'"}, {1, 2}},
        {{"撮影年月日"}, {">= '20240104'"}, {3}},
        {{"PIC_RECNO"}, {"<= 2"}, {0, 1}},
        // Rows are joined by OR, the cells of a row by AND; empty rows add nothing.
        {{"写真タイトル", "撮影年月日"}, {"= '道路'", "= '20240101'", "", "", "", "= '20240104'"}, {3, 4}},
        {{"写真タイトル"}, {""}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<long> want;
        for (int p : c.found) want.push_back(m_ids[p]);
        EXPECT_EQ(Find(c.items, c.cells), want) << c.items[0] << " " << c.cells[0];
    }
    EXPECT_TRUE(m_hook->Shown().empty());
}

TEST_P(QueryTest, LikeIgnoresTheCaseOfAsciiLettersOnly)
{
    // Full-width and Greek letters keep their case, as in SQLite's LIKE,
    // whatever case mapping the server's locale knows.
    const long wide = Add(m_b, "ＡｂＣ写真", "20240106");
    const long greek = Add(m_b, "ωmega", "20240106");
    struct Case {
        const char* cell;
        std::vector<long> found;
    } cases[] = {
        {"LIKE 'ＡｂＣ%'", {wide}},
        {"LIKE 'ＡＢＣ%'", {}},
        {"LIKE 'ａｂｃ%'", {}},
        {"LIKE 'ωMEGA'", {greek}},
        {"LIKE 'ΩMEGA'", {}},
        {"NOT LIKE '%ＡＢＣ%'", {m_ids[0], m_ids[1], m_ids[2], m_ids[4], wide, greek}},
    };
    for (const Case& c : cases) EXPECT_EQ(Find({"写真タイトル"}, {c.cell}), c.found) << c.cell;
    EXPECT_TRUE(m_hook->Shown().empty());
}

TEST_P(QueryTest, NumbersStoredAsTextArePadded)
{
    // シリアル番号 holds the photo number right-aligned in seven places.
    CString cell;
    cell.Format("= ' %ld '", m_ids[2]);
    EXPECT_EQ(Find({"シリアル番号"}, {cell}), Ids({2}));
    cell.Format("BETWEEN '%ld' AND '%ld'", m_ids[1], m_ids[3]);
    EXPECT_EQ(Find({"シリアル番号"}, {cell}), Ids({1, 2, 3}));
    // Quotes holding only blanks ask for an empty column.
    EXPECT_EQ(Find({"シリアル番号"}, {"= '   '"}), std::vector<long>{});
}

TEST_P(QueryTest, CellsThatDoNotReadAreRefusedWithAMessage)
{
    const char* bad[] = {"道路", "= '道路", "= '道路' OR 1 = 1", "'; DROP TABLE PICTURE; --", "LIKE 5",
                         "BETWEEN '1'", "= 'a' 'b'", "IS NULL"};
    for (const char* cell : bad) {
        m_hook->Clear();
        EXPECT_EQ(Find({"写真タイトル"}, {cell}), std::vector<long>{}) << cell;
        ASSERT_EQ(m_hook->Shown().size(), 1u) << cell;
        EXPECT_NE(m_hook->Last()->text.find("「写真タイトル」の検索条件"), std::string::npos);
    }
    // A column that is no photo column, and a word in a number column.
    m_hook->Clear();
    EXPECT_EQ(Find({"PIC_RECNO; DELETE FROM PICTURE"}, {"= 1"}), std::vector<long>{});
    EXPECT_EQ(Find({"PIC_RECNO"}, {"= 'x'"}), std::vector<long>{});
    EXPECT_EQ(m_hook->Shown().size(), 2u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE"), 6);
}

TEST_P(QueryTest, ScopesSortAndMarks)
{
    // Scope 0: the construction without its trash box; 1: one box; 2: a
    // box and the boxes below it.
    EXPECT_EQ(Find({"撮影年月日"}, {"<> ''"}, 0), Ids({0, 1, 2, 3, 4}));
    EXPECT_EQ(Find({"撮影年月日"}, {"<> ''"}, 1, m_a), Ids({0, 1}));
    EXPECT_EQ(Find({"撮影年月日"}, {"<> ''"}, 2, m_a), Ids({0, 1, 2, 3}));

    // Photos without a title are listed under their file name.
    CQueryCab* q = nullptr;
    Find({"撮影年月日"}, {"= '20240104'"}, 0, nullptr, &q);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->CountPic(), 1);
    EXPECT_EQ(q->NamePic(0), "(元.jpg)");
    m_con->DeleteQueryCab(q);

    // The sort text of the box orders the next reading.
    Find({"写真タイトル"}, {"LIKE '橋梁%'"}, 0, nullptr, &q);
    ASSERT_NE(q, nullptr);
    q->SetSortOrder("写真タイトル", 1);
    q->Exit();
    q->Init();
    ASSERT_EQ(q->CountPic(), 2);
    EXPECT_EQ(q->ItemIDPic(0), m_ids[2]);   // descending: 橋梁上部 before 橋梁\下部
    EXPECT_EQ(q->ItemIDPic(1), m_ids[1]);
    m_con->DeleteQueryCab(q);

    // Releasing the marks touches the photos found and no others, and
    // never another client's marks.
    CString own = CDBSystem::m_connect_id;
    dbms::Stmt st(db.m_hdbc);
    st.Exec("UPDATE PICTURE SET DB_CONNECT = ?", {(LPCTSTR)own});
    CString sql;
    sql.Format("UPDATE PICTURE SET DB_CONNECT = '[9999][x]' WHERE PIC_RECNO = %ld", m_ids[1]);
    Exec(sql);
    Find({"写真タイトル"}, {"LIKE '橋梁%'"}, 2, m_a1, &q);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->CountPic(), 1);   // 橋梁\下部 lies outside the branch
    EXPECT_TRUE(SQL_SUCCEEDED(q->ClearLock()));
    m_con->DeleteQueryCab(q);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT IS NULL"), 1);
    sql.Format("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = %ld", m_ids[2]);
    EXPECT_EQ(Raw(sql), "<null>");
    sql.Format("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = %ld", m_ids[1]);
    EXPECT_EQ(Raw(sql), "[9999][x]");
}

TEST_P(QueryTest, PhotosMarkedTogetherAreMarkedAsEachAlone)
{
    // Photo 0 is free, 1 already this client's, 2 held by a session that
    // has ended, 4 by a live client; no photo has the last number.
    const CString own = CDBSystem::m_connect_id;
    CString sql;
    sql.Format("UPDATE PICTURE SET DB_CONNECT = '%s' WHERE PIC_RECNO = %ld", (LPCTSTR)own, m_ids[1]);
    Exec(sql);
    sql.Format("UPDATE PICTURE SET DB_CONNECT = '[9999][x]' WHERE PIC_RECNO = %ld", m_ids[2]);
    Exec(sql);
    auto other = std::make_unique<CDatabase>();
    OpenClient(*other, PB_APP_NAME);
    Become(*other);
    const CString otherId = CDBSystem::m_connect_id;
    {
        CPicture pic(m_ids[4], nullptr, other.get());
        ASSERT_EQ(pic.SetLock(), 1);
    }
    Become(db);

    struct Case {
        long id;
        int state;
        CString holder;
    } cases[] = {
        {m_ids[0], 1, own}, {m_ids[1], 1, own}, {m_ids[2], 1, own}, {m_ids[4], 2, otherId}, {999999, 2, "<null>"},
    };
    std::vector<std::unique_ptr<CPicture>> owned;
    std::vector<CPicture*> pics;
    for (const Case& c : cases) {
        owned.push_back(std::make_unique<CPicture>(c.id, nullptr, &db));
        pics.push_back(owned.back().get());
    }
    CQueryCab::SetLocks(&db, pics);
    for (size_t i = 0; i < pics.size(); ++i) {
        EXPECT_EQ(pics[i]->IsLock(0), cases[i].state) << i;
        sql.Format("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = %ld", cases[i].id);
        if (cases[i].id != 999999) EXPECT_EQ(Raw(sql), std::string(cases[i].holder)) << i;
    }

    // Without the right to change photos each counts as held, and nothing
    // is written.
    sql.Format("UPDATE PICTURE SET DB_CONNECT = NULL WHERE PIC_RECNO = %ld", m_ids[0]);
    Exec(sql);
    const int perm = CDBSystem::m_pic_perm;
    CDBSystem::m_pic_perm = 1;
    CQueryCab::SetLocks(&db, pics);
    CDBSystem::m_pic_perm = perm;
    for (CPicture* pic : pics) EXPECT_EQ(pic->m_nLockState, 3);
    sql.Format("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = %ld", m_ids[0]);
    EXPECT_EQ(Raw(sql), "<null>");
    Drop(other, otherId);
}

TEST_P(QueryTest, ManyFoundReleaseOnlyTheirOwnMarks)
{
    // More photos found than one release statement takes: the marks are
    // read first and only the found ones of this connection go.
    CString sql;
    sql.Format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
               "INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, SYS_FLAG, [写真タイトル], [撮影年月日]) "
               "SELECT 100000 + i, %ld, %ld, i, '000000000000000', '多数 ' || i, '20240201' FROM n",
               m_con->ID(), m_b->ID());
    Exec(sql);
    CString own = CDBSystem::m_connect_id;
    dbms::Stmt st(db.m_hdbc);
    st.Exec("UPDATE PICTURE SET DB_CONNECT = ?", {(LPCTSTR)own});
    Exec("UPDATE PICTURE SET DB_CONNECT = '[9999][x]' WHERE PIC_RECNO = 100700");
    CQueryCab* q = nullptr;
    Find({"写真タイトル"}, {"LIKE '多数%'"}, 0, nullptr, &q);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->CountPic(), 1200);
    EXPECT_TRUE(SQL_SUCCEEDED(q->ClearLock()));
    m_con->DeleteQueryCab(q);
    // The six photos of the fixture were not found and keep their marks;
    // the other client's mark stays.
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT = '%s'", (LPCTSTR)own);
    EXPECT_EQ(Count(sql), 6);
    EXPECT_EQ(Raw("SELECT DB_CONNECT FROM PICTURE WHERE PIC_RECNO = 100700"), "[9999][x]");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT IS NULL"), 1199);
}

INSTANTIATE_ON_BOTH_ENGINES(QueryTest);
