// The document's own statements on a photo database of the engine under
// test: counts by class with their values bound and columns checked, and
// access marks taken only when clear.
#include "records_env.h"

#include "DocSql.h"
#include "PicPart.h"

namespace {

class DocSqlTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_con = NewConstruction("写真工事");
        ASSERT_NE(m_con, nullptr);
        m_a = m_con->RootCab()->CreateCab("箱A", 0);
        m_a1 = m_a->CreateCab("箱A1", 0);
        m_b = m_con->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(m_a && m_a1 && m_b);
    }
    void TearDown() override
    {
        if (m_con) m_con->Exit();
        RecordsTest::TearDown();
    }
    // A photo row of a box with a classification and further columns.
    void Row(long id, CCabinet* box, const char* cls, const char* kou = nullptr, const char* flag = nullptr)
    {
        CString sql;
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, [写真区分], [工種], [写真整理フラグ], "
                   "[写真GUID], SYS_FLAG) VALUES (%ld, %ld, %ld, %ld, ?, ?, ?, 'g%ld', '100000000000000')",
                   id, m_con->ID(), box->ID(), id, id);
        dbms::Stmt st(db.m_hdbc);
        st.Exec((LPCTSTR)db.TranslateSQL(sql),
                {dbms::Param::TextOrNull(cls ? cls : ""), dbms::Param::TextOrNull(kou ? kou : ""),
                 dbms::Param::TextOrNull(flag ? flag : "")});
    }
    // The same count as the engine's own client gives it.
    long ClientCount(const std::string& where)
    {
        auto rows = dbms_testing::ClientQuery(*m_test, "SELECT COUNT(*) FROM PICTURE WHERE " + where);
        return rows.empty() ? -1 : atol(rows[0].c_str());
    }
    // Photos of the construction and of a box's tree (the box and its sub-boxes).
    std::pair<int, int> Counts(CCabinet* box, const char* cls, bool narrowing = false, const char* flag = nullptr)
    {
        CArray<long, long&> tree;
        Tree(box, tree);
        int con = 0, sub = 0;
        doccmd::SumCounts(doccmd::CountByBox(&db, m_con, cls, narrowing, CString(), flag), tree, con, sub);
        return {con, sub};
    }
    static void Tree(CCabinet* box, CArray<long, long&>& tree)
    {
        long id = box->ID();
        tree.Add(id);
        for (int i = 0; i < box->CountCab(); i++) Tree(box->ItemCab(i), tree);
    }

    CConstruction* m_con = nullptr;
    CCabinet *m_a = nullptr, *m_a1 = nullptr, *m_b = nullptr;
};

}  // namespace

TEST_P(DocSqlTest, CountsByClassBindTheirValues)
{
    CPicPart parts;
    if (parts.GetSize() < 2) GTEST_SKIP() << "the installed standard has fewer than two photo classes";
    CString first = parts[0].m_strName, last = parts[parts.GetSize() - 1].m_strName;
    const char* hostile = "x' OR '1'='1";
    Row(1, m_a, first);
    Row(2, m_a, nullptr);
    Row(3, m_a1, first);
    Row(4, m_a1, hostile);
    Row(5, m_b, first);
    Row(6, m_con->TrashBox(), first);
    Row(7, m_b, last);

    // Box A's tree is A and A1; the trash box never counts.
    EXPECT_EQ(Counts(m_a, nullptr), std::make_pair(6, 4));
    EXPECT_EQ(Counts(m_a, first), std::make_pair(3, 2));
    // The last class gathers photos without a class or with any other text.
    EXPECT_EQ(Counts(m_a, last), std::make_pair(3, 2));
    // A name that is no class is the catch-all too, never a condition of its own.
    EXPECT_EQ(Counts(m_a, hostile), Counts(m_a, last));
    CString outside;
    outside.Format("CON_RECNO = %ld AND CAB_RECNO <> %ld", m_con->ID(), m_con->TrashBoxID());
    EXPECT_EQ(Counts(m_b, nullptr).first, ClientCount((LPCTSTR)outside));
}

TEST_P(DocSqlTest, NarrowingTakesOnlyAColumnOfThePhotoTable)
{
    Row(1, m_a, nullptr, "橋梁'工");
    Row(2, m_a, nullptr, "道路");
    Row(3, m_a, nullptr, nullptr);
    m_con->SetTreeDspMode(m_con->GetTreeDspMode() | 0x01);
    struct Case {
        const char* field;
        const char* value;
        int tree;
    } cases[] = {
        {"工種", "橋梁'工", 1},          // a quote in the value is data
        {"工種", "", 1},                 // empty: photos without a value
        {"工種", "(指定なし)", 3},       // no restriction
        {"PIC_RECNO) OR (1=1", "x", 3},  // not a column: no condition at all
    };
    for (const Case& c : cases) {
        m_con->m_strTreeField = c.field;
        m_con->m_strTreeValue = c.value;
        EXPECT_EQ(Counts(m_a, nullptr, true).second, c.tree) << c.field << " = " << c.value;
        EXPECT_EQ(Counts(m_a, nullptr, false).second, 3) << "unsorted boxes are not narrowed";
    }
}

TEST_P(DocSqlTest, SubmittedPhotosAreThoseInAlbums)
{
    Row(1, m_a, nullptr, nullptr, "1");
    Row(2, m_a1, nullptr, nullptr, "1");
    Row(3, m_a1, nullptr, nullptr, "0");
    Row(4, m_b, nullptr, nullptr, "1");
    EXPECT_EQ(Counts(m_a, nullptr, false, "1").second, 2);
    EXPECT_EQ(Counts(m_a1, nullptr, false, "1").second, 1);
}

TEST_P(DocSqlTest, AnAccessMarkIsTakenOnlyWhenClear)
{
    EXPECT_TRUE(doccmd::TakeAccess(m_con, 0x2));
    EXPECT_FALSE(doccmd::TakeAccess(m_con, 0x2)) << "someone holds it";
    EXPECT_TRUE(doccmd::TakeAccess(m_con, 0x10)) << "other marks are independent";
    EXPECT_EQ(m_con->IsAccess(0x2 | 0x10), 0x2 | 0x10);
    m_con->ClrAccess(0x2);
    EXPECT_TRUE(doccmd::TakeAccess(m_con, 0x2));
}

INSTANTIATE_ON_BOTH_ENGINES(DocSqlTest);
