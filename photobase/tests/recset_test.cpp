/*
 * Checks the record set class against a real photo database on each engine: opening and moving,
 * typed reads, writing back, appending and erasing, number allocation and locking. Tests prepare
 * rows with plain SQL, work on them through CRecset, and read the outcome with Raw, so that a
 * mistake in the class cannot hide itself. Changes reach the database when a set is disposed of or
 * closed, which is why many sets live in a block that ends before the result is read. The last two
 * tests add clients on threads, each with its own connection.
 */
#include "pbtest.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using dbms::Engine;

class RecsetTest : public PhotoDbTest {
protected:
    // Rows numbered 1 to n, all in box 1 of construction 1, with the title 写真 followed by the
    // number. They go in by SQL, so no CRecset write has touched their SYS_FLAG.
    void AddPictures(int n)
    {
        for (int i = 1; i <= n; ++i) {
            CString sql;
            sql.Format("INSERT INTO PICTURE (PIC_RECNO, CAB_RECNO, CON_RECNO, SYS_FLAG, [写真タイトル]) "
                       "VALUES (%d, 1, 1, '1100', '写真%d')", i, i);
            Exec(sql);
        }
    }
};

TEST_P(RecsetTest, CreatesEveryLocalTableWithCountRows)
{
    CDBSchema again;
    ASSERT_EQ(again.CreateTables(&db), 1);   // over an existing database
    // Still 8 after the second creation: the count rows are not added twice.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM COUNTTABLE"), "8");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE"), "0");
    CRecset rs(&db);
    ASSERT_EQ(rs.Open("SELECT * FROM CABINET"), 1);
    EXPECT_EQ(rs.GetFieldCount(), 35);
    EXPECT_EQ(rs.GetFieldIndex("更新ユーザ"), -1);
    EXPECT_EQ(rs.GetFieldIndex("CAB_RECNO"), 0);
    rs.RClose();
    // The statement has to throw. MFC exceptions are caught by pointer and freed with Delete.
    try {
        db.ExecuteSQL("SELECT * FROM USERPASSTABLE");
        ADD_FAILURE() << "USERPASSTABLE is a server table";
    } catch (CDBException* e) {
        e->Delete();
    }
}

TEST_P(RecsetTest, NavigatesAndCountsWithoutLosingThePosition)
{
    AddPictures(5);
    CRecset rs(&db);
    ASSERT_EQ(rs.Open("SELECT * FROM PICTURE ORDER BY PIC_RECNO"), 1);
    // A set that is already open refuses a second query and keeps its first one, on which the
    // moves below rely.
    EXPECT_EQ(rs.Open("SELECT * FROM PICTURE"), 0);
    EXPECT_EQ(rs.MovePrev(), 0);   // first row stays current
    int no = 0;
    rs.GetField("PIC_RECNO", no);
    EXPECT_EQ(no, 1);
    EXPECT_EQ(rs.MoveNext(), 1);
    EXPECT_EQ(rs.MovePrev(), 1);
    rs.MoveNext();
    rs.MoveNext();
    // Two steps from row 1 lead to row 3. Counting all 5 rows must leave the set there, as the
    // next read shows.
    EXPECT_EQ(rs.GetRecordCount(), 5);
    rs.GetField("PIC_RECNO", no);
    EXPECT_EQ(no, 3);
    // MoveNext gives 1 while there is a row. The step past the last row ends the loop, and a
    // further one gives -1.
    while (rs.MoveNext() == 1) {
    }
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.MoveNext(), -1);

    CRecset empty(&db);
    ASSERT_EQ(empty.Open("SELECT * FROM ALBUM"), 1);
    // With no rows at all the result is -1, unlike the 0 given on the first row of a filled set.
    EXPECT_EQ(empty.MovePrev(), -1);
    EXPECT_EQ(empty.MoveFirst(), 0);
    EXPECT_EQ(empty.GetRecordCount(), 0);
}

TEST_P(RecsetTest, TypedAccessConvertsOnlyWhereItShould)
{
    AddPictures(1);
    CRecset rs(&db);
    ASSERT_EQ(rs.Open("SELECT * FROM PICTURE"), 1);
    // A value no column holds: the refused conversion from text to number must leave the variable
    // untouched.
    int n = 77;
    EXPECT_EQ(rs.GetField("写真タイトル", n), 0);
    EXPECT_EQ(n, 77);
    CString s;
    EXPECT_EQ(rs.GetField("CAB_RECNO", s), 1);
    EXPECT_STREQ(s, "1");
    EXPECT_EQ(rs.GetField("写真タイトル", s), 1);
    EXPECT_STREQ(s, "写真1");
    // Column names are matched with their case.
    EXPECT_EQ(rs.GetFieldIndex("pic_recno"), -1);
    EXPECT_EQ(rs.GetField("NO_SUCH", s), 0);
    EXPECT_EQ(rs.GetFieldType("PIC_RECNO"), SQL_INTEGER);
    EXPECT_EQ(rs.IsFieldNull((short)rs.GetFieldIndex("PIC_SAVEPATH")), 1);
    // An index outside the row gives -1, which keeps it apart from a field that is merely not
    // null.
    EXPECT_EQ(rs.IsFieldNull(500), -1);
    char buf[8];
    // The buffer of 8 takes 7 characters and the terminator, so PIC_RECNO is cut to PIC_REC and
    // the result is the length copied.
    EXPECT_EQ(rs.GetFieldName(0, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "PIC_REC");

    if (GetParam() == Engine::SQLite) {
        // The local engine keeps values longer than the declared length:
        // they are read whole.
        std::string longer(300, 'x');
        Exec(("UPDATE PICTURE SET [写真-大分類] = '" + longer + "'").c_str());
        // Runs the query again, so that the set sees the update made outside it.
        ASSERT_EQ(rs.ReOpen(), 1);
        rs.GetField("写真-大分類", s);
        EXPECT_EQ(std::string(s), longer);
    }
}

TEST_P(RecsetTest, WritesKeepNumberColumnsBackupMarkAndLongTexts)
{
    AddPictures(1);
    // Starts without a backup mark, to see what a write makes of a NULL.
    Exec("UPDATE PICTURE SET SYS_FLAG = NULL");
    std::string longTitle;
    for (int i = 0; i < 300; ++i) longTitle += "長";   // 600 bytes here, 900 at the driver
    {
        CRecset rs(&db);
        ASSERT_EQ(rs.Open("SELECT * FROM PICTURE"), 1);
        CString serial = "12", title = longTitle.c_str(), empty;
        EXPECT_EQ(rs.SetField("シリアル番号", serial), 1);
        EXPECT_EQ(rs.SetField("写真タイトル", title), 1);
        EXPECT_EQ(rs.SetField("撮影箇所", empty), 1);
        EXPECT_EQ(rs.Dispose(), 1);
    }
    // The number column holds text of seven places, right-aligned: '12' gets five blanks in front.
    // Reading takes them off again, and '12345678' is cut to its first seven digits below.
    EXPECT_EQ(Raw("SELECT [シリアル番号] FROM PICTURE"), "     12");
    EXPECT_EQ(Raw("SELECT SYS_FLAG FROM PICTURE"), "000000000000000");
    // An empty string is stored as NULL, which Raw prints as <null>.
    EXPECT_EQ(Raw("SELECT [撮影箇所] FROM PICTURE"), "<null>");
    {
        CRecset rs(&db);
        ASSERT_EQ(rs.Open("SELECT * FROM PICTURE"), 1);
        CString s;
        rs.GetField("シリアル番号", s);
        EXPECT_STREQ(s, "12");
        rs.GetField("写真タイトル", s);
        EXPECT_EQ(std::string(s), longTitle);
        CString serial = "12345678";
        rs.SetField("シリアル番号", serial);
    }   // closing writes back
    EXPECT_EQ(Raw("SELECT [シリアル番号] FROM PICTURE"), "1234567");

    Exec("UPDATE PICTURE SET SYS_FLAG = '1100'");
    {
        CRecset rs(&db);
        rs.Open("SELECT * FROM PICTURE");
        int box = 9;
        rs.SetField("CAB_RECNO", box);
    }
    // A write clears the first character of the mark and keeps the rest, so '1100' becomes '0100'.
    EXPECT_EQ(Raw("SELECT SYS_FLAG FROM PICTURE"), "0100");
    EXPECT_EQ(Raw("SELECT CAB_RECNO FROM PICTURE"), "9");

    // The user ID contains square brackets, which otherwise enclose column names in SQL; the write
    // must still find its row.
    Exec("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME) VALUES ('[1][x]', 0, 'a')");
    {
        CRecset rs(&db);
        rs.Open("SELECT * FROM USERTABLE");
        CString name = "b";
        rs.SetField("USER_NAME", name);
    }
    EXPECT_EQ(Raw("SELECT USER_NAME FROM USERTABLE"), "b");
}

TEST_P(RecsetTest, AppendEraseAndCopyWithRenaming)
{
    AddPictures(3);
    CRecset rs(&db);
    ASSERT_EQ(rs.Open("SELECT * FROM PICTURE ORDER BY PIC_RECNO"), 1);
    // Of rows 1, 2 and 3 the last is erased first, leaving the set on 2. Erasing row 1 then moves
    // on to the following row, which is 2 again.
    rs.MoveLast();
    EXPECT_EQ(rs.Erase(), 1);   // the last row: the previous one becomes current
    int no = 0;
    rs.GetField("PIC_RECNO", no);
    EXPECT_EQ(no, 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Erase(), 1);
    rs.GetField("PIC_RECNO", no);
    EXPECT_EQ(no, 2);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE"), "1");

    ASSERT_EQ(rs.Append(), 1);
    int n = 10;
    CString title = "新規";
    rs.SetField("PIC_RECNO", n);
    rs.SetField("写真タイトル", title);
    rs.Dispose();
    EXPECT_EQ(Raw("SELECT [写真タイトル] FROM PICTURE WHERE PIC_RECNO = 10"), "新規");

    // A row of the earlier layout copied out under the current names.
    Exec("CREATE TABLE OLDPIC (PIC_RECNO int, [写真大分類] varchar(16))");
    Exec("INSERT INTO OLDPIC (PIC_RECNO, [写真大分類]) VALUES (10, '工事')");
    CRecset old(&db);
    ASSERT_EQ(old.Open("SELECT * FROM OLDPIC"), 1);
    // The appended row 10 has to be in the set before MoveLast can reach it; the order by number
    // puts it after row 2.
    ASSERT_EQ(rs.ReOpen(), 1);
    rs.MoveLast();
    // The list holds the earlier column names and ends with a null pointer. The value of 写真大分類
    // arrives in 写真-大分類.
    const char* names[] = {"写真大分類", nullptr};
    EXPECT_EQ(old.CopyFieldsByList2(&rs, names), 1);
    rs.Dispose();
    EXPECT_EQ(Raw("SELECT [写真-大分類] FROM PICTURE WHERE PIC_RECNO = 10"), "工事");
}

TEST_P(RecsetTest, NewNumbersStartAtOneAndNeverCollideBetweenClients)
{
    CRecset rs(&db);
    ASSERT_EQ(rs.Open("SELECT * FROM PICTURE ORDER BY PIC_RECNO"), 1);
    EXPECT_EQ(rs.AppendAutoNum("PIC_RECNO"), 1);
    rs.Dispose();
    EXPECT_EQ(rs.AppendAutoNum("PIC_RECNO"), 2);
    rs.RClose();
    CRecset cab(&db);
    // This form names the table itself, so the set need not be opened first.
    EXPECT_EQ(cab.AppendAutoNum("CABINET", "CAB_RECNO"), 1);
    CString name = "箱";
    cab.SetField("CAB_NAME", name);
    cab.RClose();
    EXPECT_EQ(Raw("SELECT CAB_NAME FROM CABINET WHERE CAB_RECNO = 1"), "箱");

    // Two clients allocate at once.
    std::vector<int> got[2];
    std::atomic<int> failures{0};
    // Each thread has its own connection and its own result vector; only the failure counter is
    // shared, and it is atomic.
    auto worker = [&](int k) {
        CDatabase c;
        OpenClient(c);
        for (int i = 0; i < 25; ++i) {
            CRecset r(&c);
            int n = r.AppendAutoNum("DRAFTCAB", "DCB_RECNO");
            if (n < 0) ++failures; else got[k].push_back(n);
        }
    };
    std::thread t1(worker, 0), t2(worker, 1);
    t1.join();
    t2.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<int> all(got[0].begin(), got[0].end());
    all.insert(got[1].begin(), got[1].end());
    // Two clients with 25 numbers each: a number given out twice would make the set smaller than
    // 50.
    EXPECT_EQ(all.size(), 50u);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM DRAFTCAB WHERE DCB_RECNO = 0"), "0");
}

TEST_P(RecsetTest, LockTableSelectInsideTransactionSerialisesClients)
{
    CRecset a(&db);
    // The transaction must begin before the select, so that the lock taken on the count table
    // lasts until CommitTrans.
    a.BeginTrans();
    ASSERT_EQ(a.Open("SELECT * FROM COUNTTABLE"), 1);
    std::atomic<bool> done{false};
    std::thread other([&] {
        CDatabase c;
        OpenClient(c);
        CRecset b(&c);
        b.BeginTrans();
        b.Open("SELECT * FROM COUNTTABLE");
        c.ExecuteSQL("UPDATE COUNTTABLE SET AUTO_COUNT = 2 WHERE TABLE_NAME = 'PICTURE'");
        b.CommitTrans();
        done = true;
    });
    // Gives the other client time to reach its own select, where it has to wait for this
    // transaction.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load());
    // This client writes 1 while holding the lock and the other writes 2 after it, so a final
    // value of 2 shows the order in which they ran.
    db.ExecuteSQL("UPDATE COUNTTABLE SET AUTO_COUNT = 1 WHERE TABLE_NAME = 'PICTURE'");
    a.RClose();
    a.CommitTrans();
    other.join();
    EXPECT_EQ(Raw("SELECT AUTO_COUNT FROM COUNTTABLE WHERE TABLE_NAME = 'PICTURE'"), "2");
}

INSTANTIATE_ON_BOTH_ENGINES(RecsetTest);
