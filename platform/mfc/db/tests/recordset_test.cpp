#include <afxdb.h>

#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "native.h"

#include <sqlite3.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using dbms::Engine;
using dbms_testing::TestDatabase;

namespace {

std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

std::string Bytes(int count)
{
    std::string b;
    for (int i = 0; i < count; ++i) b += (char)(i * 7 + 3);   // every byte value, zero included
    return b;
}

struct Row {
    int id;
    const char* kind;
    bool memoNull;
    std::string memo;
    bool dataNull;
    std::string data;
};

}  // namespace

class RecordsetReadTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        tdb = std::make_unique<TestDatabase>(GetParam());
        conn.Open(tdb->Connect());
        db.OpenEx(tdb->Connect().c_str(), CDatabase::noOdbcDialog);
    }
    std::unique_ptr<TestDatabase> tdb;
    dbms::Connection conn;
    CDatabase db;
};

// Values of every length class come back whole: short ones, memos and
// binaries longer than any read buffer, NULL against empty, Japanese text
// repeated in a column and then changing, read into one reused string.
TEST_P(RecordsetReadTest, ReadsEveryValueWholeWhateverItsLength)
{
    const std::vector<Row> rows = {
        {1, "工事", false, "short memo", false, std::string("\0\xFF" "A", 3)},
        {2, "工事", false, Repeat("長", 400) + "終", false, Bytes(1000)},
        {3, "工程", true, "", true, ""},
        {4, "工事", false, "", false, "x"},
        {5, "a", false, std::string(255, 'm'), false, Bytes(256)},   // around the 256-byte buffer
        {6, "a", false, std::string(256, 'n'), false, Bytes(257)},
        {7, "b", false, std::string(700, 'o'), false, Bytes(255)},
    };
    dbms::Dialect& d = dbms::Dialect::For(conn.Handle());
    dbms::Stmt st(conn.Handle());
    st.Exec("CREATE TABLE T (ID " + d.ColumnType(SQL_INTEGER, -1) + ", KIND " + d.ColumnType(SQL_VARCHAR, 16) +
            ", MEMO " + d.ColumnType(SQL_LONGVARCHAR, -1) + ", DATA " + d.ColumnType(SQL_LONGVARBINARY, -1) + ")");
    for (const Row& r : rows)
        st.Exec("INSERT INTO T (ID, KIND, MEMO, DATA) VALUES (?, ?, ?, ?)",
                {r.id, r.kind, r.memoNull ? dbms::Param() : dbms::Param(r.memo),
                 r.dataNull ? dbms::Param() : dbms::Param::Blob(r.data)});

    CRecordset rs(&db);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, "SELECT ID, KIND, MEMO, DATA FROM T ORDER BY ID"));
    CString text;   // one string for every value, as a reading loop does
    CByteArray bytes;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_FALSE(rs.IsEOF());
        rs.GetFieldValue((short)0, text);
        EXPECT_EQ(std::string(text), std::to_string(r.id));
        rs.GetFieldValue((short)1, text);
        EXPECT_EQ(std::string(text), r.kind);
        EXPECT_EQ(rs.IsFieldNull(2), r.memoNull);
        rs.GetFieldValue((short)2, text);
        EXPECT_EQ(std::string(text, text.GetLength()), r.memo);
        EXPECT_EQ(rs.IsFieldNull(3), r.dataNull);
        rs.GetFieldValue((short)3, bytes);
        EXPECT_EQ(std::string((const char*)bytes.GetData(), (size_t)bytes.GetSize()), r.data);
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());
}


namespace {

// One row of the many-row table; nullopt is NULL.
struct Many {
    int id;
    std::optional<long> num;
    std::string kind;
    std::optional<std::string> memo;
    std::optional<std::string> data;
};

Many ManyRow(int i, bool longKinds)
{
    Many m;
    m.id = i;
    if (i % 9) m.num = i * 3L - 500;
    // Runs of the same Japanese kind, and on SQLite (which keeps what it is
    // given) a kind far longer than its declared length now and then.
    m.kind = longKinds && i % 11 == 0 ? Repeat("長すぎる種類", 12) : (i / 4) % 2 ? "工事" : "a";
    // Memos longer than any buffer at scattered rows and in one long run,
    // distinct Japanese ones, ASCII ones and NULLs.
    if (i % 5 == 0)
        m.memo.reset();
    else if (i % 7 == 0 || (i >= 110 && i < 130))
        m.memo = Repeat("写", 150 + i % 50) + std::to_string(i);
    else
        m.memo = i % 3 ? "memo " + std::to_string(i) : "メモ" + std::to_string(i);
    if (i % 4) m.data = Bytes(i % 13 == 0 ? 300 + i : i % 20);
    return m;
}

void ExpectRow(CRecordset& rs, const Many& m)
{
    SCOPED_TRACE(m.id);
    ASSERT_FALSE(rs.IsEOF());
    ASSERT_FALSE(rs.IsBOF());
    CString text;
    CByteArray bytes;
    EXPECT_EQ(rs.GetFieldLong(0), m.id);
    EXPECT_EQ(rs.IsFieldNull(1), !m.num);
    EXPECT_EQ(rs.GetFieldLong(1), m.num.value_or(0));
    rs.GetFieldValue((short)2, text);
    EXPECT_EQ(std::string(text), m.kind);
    EXPECT_EQ(rs.IsFieldNull(3), !m.memo);
    rs.GetFieldValue((short)3, text);
    EXPECT_EQ(std::string(text, text.GetLength()), m.memo.value_or(""));
    EXPECT_EQ(rs.IsFieldNull(4), !m.data);
    rs.GetFieldValue((short)4, bytes);
    EXPECT_EQ(std::string((const char*)bytes.GetData(), (size_t)bytes.GetSize()), m.data.value_or(""));
}

}  // namespace

// Enough rows to arrive in several blocks, with values read again whole at
// every place in a block; navigation, edits by key and a requery then see
// the same values as the database.
TEST_P(RecordsetReadTest, ManyRowsKeepTheirValuesAcrossBlocksMovesAndEdits)
{
    const int count = 1000;
    const bool longKinds = GetParam() == Engine::SQLite;
    dbms::Dialect& d = dbms::Dialect::For(conn.Handle());
    dbms::Stmt st(conn.Handle());
    st.Exec("CREATE TABLE T (ID " + d.ColumnType(SQL_INTEGER, -1) + " PRIMARY KEY, NUM " +
            d.ColumnType(SQL_INTEGER, -1) + ", KIND " + d.ColumnType(SQL_VARCHAR, 8) + ", MEMO " +
            d.ColumnType(SQL_LONGVARCHAR, -1) + ", DATA " + d.ColumnType(SQL_LONGVARBINARY, -1) + ")");
    std::vector<Many> rows;
    d.Begin(conn.Handle());
    for (int i = 1; i <= count; ++i) {
        rows.push_back(ManyRow(i, longKinds));
        const Many& m = rows.back();
        st.Exec("INSERT INTO T (ID, NUM, KIND, MEMO, DATA) VALUES (?, ?, ?, ?, ?)",
                {m.id, m.num ? dbms::Param(*m.num) : dbms::Param(), m.kind,
                 m.memo ? dbms::Param(*m.memo) : dbms::Param(), m.data ? dbms::Param::Blob(*m.data) : dbms::Param()});
    }
    d.Commit(conn.Handle());

    CRecordset rs(&db);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, "SELECT ID, NUM, KIND, MEMO, DATA FROM T ORDER BY ID"));
    ASSERT_EQ(rs.GetRecordCount(), count);
    for (const Many& m : rows) {
        ExpectRow(rs, m);
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());

    rs.SetAbsolutePosition(119);
    ExpectRow(rs, rows[118]);
    rs.MovePrev();
    ExpectRow(rs, rows[117]);
    rs.SetAbsolutePosition(-1);
    ExpectRow(rs, rows[count - 1]);
    rs.MoveFirst();
    ExpectRow(rs, rows[0]);
    rs.MovePrev();
    EXPECT_TRUE(rs.IsBOF());
    rs.MoveLast();
    ExpectRow(rs, rows[count - 1]);

    // Row 120 gets a short memo and a NULL kind; a new row is added; row 121
    // is deleted.
    rs.SetAbsolutePosition(120);
    rs.Edit();
    rs.SetFieldValue((short)3, "short");
    rs.SetFieldNull((short)1);
    ASSERT_TRUE(rs.Update());
    rows[119].memo = "short";
    rows[119].num.reset();
    rs.AddNew();
    Many added = ManyRow(count + 1, false);
    added.memo = Repeat("追", 300);
    rs.SetFieldValue((short)0, (long)added.id);
    rs.SetFieldValue((short)1, *added.num);
    rs.SetFieldValue((short)2, added.kind.c_str());
    rs.SetFieldValue((short)3, added.memo->c_str());
    CByteArray blob;
    blob.SetSize((INT_PTR)added.data->size());
    memcpy(blob.GetData(), added.data->data(), added.data->size());
    rs.SetFieldValue((short)4, blob);
    ASSERT_TRUE(rs.Update());
    rs.SetAbsolutePosition(121);
    rs.Delete();
    rs.MoveNext();
    ExpectRow(rs, rows[121]);
    rs.SetAbsolutePosition(120);
    ExpectRow(rs, rows[119]);
    rs.MoveLast();
    ExpectRow(rs, added);

    rows.erase(rows.begin() + 120);
    rows.push_back(added);
    ASSERT_TRUE(rs.Requery());
    ASSERT_EQ(rs.GetRecordCount(), (long)rows.size());
    for (const Many& m : rows) {
        ExpectRow(rs, m);
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());
}

// A NULL in a column of every type reads as NULL: empty text, no bytes,
// zero; a value of each type reads as the driver's text for it.
TEST_P(RecordsetReadTest, NullAndValueInColumnsOfEveryType)
{
    const bool pg = GetParam() == Engine::PostgreSQL;
    dbms::Dialect& d = dbms::Dialect::For(conn.Handle());
    struct Col {
        std::string type;
        const char* value;   // SQL literal
        std::string text;    // as read
    };
    const std::vector<Col> cols = {
        {d.ColumnType(SQL_INTEGER, -1), "-2147483647", "-2147483647"},
        {d.ColumnType(SQL_SMALLINT, -1), "7", "7"},
        {d.ColumnType(SQL_VARCHAR, 10), "'abc'", "abc"},
        {d.ColumnType(SQL_LONGVARCHAR, -1), "'長いメモ'", "長いメモ"},
        {d.ColumnType(SQL_DOUBLE, -1), "1.5", "1.5"},
        {d.ColumnType(SQL_NUMERIC, -1), "12.25", "12.25"},
        {d.ColumnType(SQL_BIT, -1), pg ? "true" : "1", "1"},
        {"date", "'2006-04-01'", "2006-04-01"},
        {d.ColumnType(SQL_LONGVARBINARY, -1), pg ? "'\\x00ff41'::bytea" : "X'00FF41'", std::string("\0\xFF" "A", 3)},
    };
    std::string create = "CREATE TABLE T (ID " + d.ColumnType(SQL_INTEGER, -1);
    std::string values;
    for (size_t i = 0; i < cols.size(); ++i) {
        create += ", C" + std::to_string(i) + " " + cols[i].type;
        values += std::string(", ") + cols[i].value;
    }
    dbms::Stmt st(conn.Handle());
    st.Exec(create + ")");
    st.Exec("INSERT INTO T (ID) VALUES (1)");
    st.Exec("INSERT INTO T VALUES (2" + values + ")");

    CRecordset rs(&db);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, "SELECT * FROM T ORDER BY ID"));
    ASSERT_EQ(rs.GetODBCFieldCount(), (short)(cols.size() + 1));
    CString text = "left over";
    CByteArray bytes;
    for (size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(cols[i].type);
        short c = (short)(i + 1);
        EXPECT_TRUE(rs.IsFieldNull(c));
        rs.GetFieldValue(c, text);
        EXPECT_TRUE(text.IsEmpty());
        rs.GetFieldValue(c, bytes);
        EXPECT_EQ(bytes.GetSize(), 0);
        EXPECT_EQ(rs.GetFieldLong(c), 0);
        EXPECT_EQ(rs.GetFieldDouble(c), 0.0);
    }
    rs.MoveNext();
    for (size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(cols[i].type);
        short c = (short)(i + 1);
        EXPECT_FALSE(rs.IsFieldNull(c));
        rs.GetFieldValue(c, bytes);
        EXPECT_EQ(std::string((const char*)bytes.GetData(), (size_t)bytes.GetSize()), cols[i].text);
    }
    EXPECT_EQ(rs.GetFieldLong(1), -2147483647L);
    EXPECT_EQ(rs.GetFieldDouble(5), 1.5);
}

// Edits find their row by the table's key, read once per connection: a
// table made again with another key is matched by the new key, so an edit
// changes its one row and no other.
TEST_P(RecordsetReadTest, EditsFollowTheKeyOfATableMadeAgain)
{
    db.ExecuteSQL("CREATE TABLE KEYED (A INTEGER PRIMARY KEY, B INTEGER, C VARCHAR(20))");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (1, 10, 'one')");
    auto edit = [&](const char* sql, const char* value) {
        CRecordset rs(&db);
        ASSERT_TRUE(rs.Open(CRecordset::dynaset, sql));
        ASSERT_FALSE(rs.IsEOF());
        rs.Edit();
        rs.SetFieldValue((short)2, value);
        ASSERT_TRUE(rs.Update());
    };
    edit("SELECT * FROM KEYED", "first");
    EXPECT_EQ(dbms::QueryValue(conn.Handle(), "SELECT C FROM KEYED WHERE A = 1"), "first");

    db.ExecuteSQL("DROP TABLE KEYED");
    db.ExecuteSQL("CREATE TABLE KEYED (A INTEGER, B INTEGER PRIMARY KEY, C VARCHAR(20))");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (1, 10, 'x')");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (1, 20, 'x')");
    edit("SELECT * FROM KEYED WHERE B = 20", "second");
    EXPECT_EQ(dbms::QueryValue(conn.Handle(), "SELECT C FROM KEYED WHERE B = 10"), "x");
    EXPECT_EQ(dbms::QueryValue(conn.Handle(), "SELECT C FROM KEYED WHERE B = 20"), "second");
}

// Values bound to the markers select the rows (a quote in a text is data,
// not syntax) and stay bound for Requery; a recordset opened on one row of
// that result reads its values, NULL kept apart from empty, writes its edit
// back to that one row and reads the row anew on Requery.
TEST_P(RecordsetReadTest, BoundValuesSelectAndARecordsetOpensOnOneRowOfTheResult)
{
    db.ExecuteSQL("CREATE TABLE KEYED (A INTEGER PRIMARY KEY, B INTEGER, C VARCHAR(20))");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (1, 10, 'one')");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (2, 20, 'it''s')");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (3, 30, NULL)");
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (4, 40, '')");

    CRecordset group(&db);
    group.m_strFilter = "C IN (?, ?) OR A = ? OR C = ?";
    group.m_strSort = "A";
    group.m_params = {"it's", "", 3, "x' OR 'a' = 'a"};
    ASSERT_TRUE(group.Open(CRecordset::snapshot, "SELECT * FROM KEYED"));
    std::vector<long> keys;
    for (; !group.IsEOF(); group.MoveNext()) keys.push_back(group.GetFieldLong(0));
    EXPECT_EQ(keys, (std::vector<long>{2, 3, 4}));
    db.ExecuteSQL("INSERT INTO KEYED (A, B, C) VALUES (5, 50, 'it''s')");
    ASSERT_TRUE(group.Requery());
    keys.clear();
    for (; !group.IsEOF(); group.MoveNext()) keys.push_back(group.GetFieldLong(0));
    EXPECT_EQ(keys, (std::vector<long>{2, 3, 4, 5}));

    struct Case {
        long row, key;
        bool null;
        const char* text;
    } cases[] = {{0, 2, false, "it's"}, {1, 3, true, ""}, {2, 4, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CRecordset one(&db);
        one.m_strFilter.Format("A = %ld", c.key);
        ASSERT_TRUE(one.OpenOnRow(group, c.row, "SELECT * FROM KEYED"));
        EXPECT_FALSE(one.OpenOnRow(group, c.row, "SELECT * FROM KEYED"));   // already open
        ASSERT_FALSE(one.IsEOF());
        ASSERT_EQ(one.GetODBCFieldCount(), 3);
        EXPECT_EQ(one.GetFieldLong(0), c.key);
        EXPECT_EQ(one.GetFieldLong(1), c.key * 10);
        EXPECT_EQ(one.IsFieldNull(2), c.null);
        CString text;
        one.GetFieldValue((short)2, text);
        EXPECT_EQ(std::string((LPCTSTR)text), c.text);
        one.MoveNext();
        EXPECT_TRUE(one.IsEOF());   // that row alone
    }

    // The edit goes to the row's key; Requery runs the statement.
    CRecordset one(&db);
    one.m_strFilter = "A = 3";
    ASSERT_TRUE(one.OpenOnRow(group, 1, "SELECT * FROM KEYED"));
    one.Edit();
    one.SetFieldValue((short)2, "edited");
    ASSERT_TRUE(one.Update());
    EXPECT_EQ(dbms::QueryValue(conn.Handle(), "SELECT C FROM KEYED WHERE A = 3"), "edited");
    EXPECT_EQ(dbms::QueryValue(conn.Handle(), "SELECT COUNT(*) FROM KEYED WHERE C = 'edited'"), "1");
    db.ExecuteSQL("UPDATE KEYED SET B = 33 WHERE A = 3");
    ASSERT_TRUE(one.Requery());
    ASSERT_FALSE(one.IsEOF());
    EXPECT_EQ(one.GetFieldLong(1), 33);

    // Past the result's rows, or on a closed result, nothing opens.
    CRecordset none(&db);
    EXPECT_FALSE(none.OpenOnRow(group, 9, "SELECT * FROM KEYED"));
    group.Close();
    EXPECT_FALSE(none.OpenOnRow(group, 0, "SELECT * FROM KEYED"));
}

// Rows added in groups reach the table whole and in order: a group crossing
// the flush size, neighbours that set other columns, quotes, NULL against
// empty text. Held rows are part of the result at once and go in before an
// edit. A statement the database refuses writes none of its rows, and they
// leave the result; rows of an earlier statement stay.
TEST_P(RecordsetReadTest, RowsAddedInGroupsGoInWholeOrNotAtAll)
{
    db.ExecuteSQL("CREATE TABLE KEYED (A INTEGER PRIMARY KEY, B INTEGER, C VARCHAR(20))");
    struct Add {
        long a;
        int b;              // kUnset: not set, kNull: set NULL
        const char* c;      // NULL: set NULL
    };
    const int kUnset = -1, kNull = -2;
    auto add = [](CRecordset& rs, const Add& r) {
        rs.AddNew();
        rs.SetFieldValue((short)0, r.a);
        if (r.b == kNull)
            rs.SetFieldNull((short)1);
        else if (r.b != kUnset)
            rs.SetFieldValue((short)1, (long)r.b);
        rs.SetFieldValue((short)2, r.c);
        return rs.Update();
    };
    auto count = [&] { return dbms::QueryValue(conn.Handle(), "SELECT COUNT(*) FROM KEYED").value_or("?"); };
    auto table = [&] {
        std::vector<std::string> out;
        dbms::Stmt st(conn.Handle());
        st.Query("SELECT A, B, C FROM KEYED ORDER BY A");
        while (st.Fetch()) {
            auto b = st.Get(2), c = st.Get(3);
            out.push_back(st.Text(1) + "|" + (b ? *b : "NULL") + "|" + (c ? "'" + *c + "'" : "NULL"));
        }
        return out;
    };

    CRecordset rs(&db);
    ASSERT_TRUE(rs.Open(CRecordset::dynaset, "SELECT * FROM KEYED"));
    rs.SetAddBatch(3);
    const Add rows[] = {{1, 10, "it's"}, {2, kUnset, ""},   {3, 30, NULL},      {4, 40, "x' OR 'a' = 'a"},
                        {5, kNull, "五"}, {6, 60, "six"}, {7, 70, "seven"}};
    const struct {
        int held;
        const char* inTable;
    } after[] = {{1, "0"}, {2, "0"}, {0, "3"}, {1, "3"}, {2, "3"}, {0, "6"}, {1, "6"}};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(add(rs, rows[i]));
        EXPECT_EQ(rs.GetHeldAdds(), after[i].held);
        EXPECT_EQ(count(), after[i].inTable);
        EXPECT_EQ(rs.GetRecordCount(), (long)i + 1);
    }
    // The held row is in the result; the edit of row 1 writes it first.
    rs.MoveLast();
    EXPECT_EQ(rs.GetFieldLong(0), 7);
    rs.MoveFirst();
    rs.Edit();
    EXPECT_EQ(count(), "7");
    rs.SetFieldValue((short)2, "edited");
    ASSERT_TRUE(rs.Update());
    const std::vector<std::string> written = {"1|10|'edited'", "2|NULL|''",  "3|30|NULL",     "4|40|'x' OR 'a' = 'a'",
                                              "5|NULL|'五'",   "6|60|'six'", "7|70|'seven'"};
    EXPECT_EQ(table(), written);

    // Row 8 sets B and goes alone; 9 and the second row 1 share a statement,
    // which the key refuses.
    rs.SetAddBatch(10);
    ASSERT_TRUE(add(rs, {8, 80, "eight"}));
    ASSERT_TRUE(add(rs, {9, kUnset, "nine"}));
    ASSERT_TRUE(add(rs, {1, kUnset, "again"}));
    EXPECT_EQ(rs.GetRecordCount(), 10);
    bool refused = false;
    try {
        rs.FlushAdds();
    } catch (CDBException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(rs.GetHeldAdds(), 0);
    std::vector<std::string> expected = written;
    expected.push_back("8|80|'eight'");
    EXPECT_EQ(table(), expected);
    ASSERT_EQ(rs.GetRecordCount(), 8);
    rs.MoveLast();
    EXPECT_EQ(rs.GetFieldLong(0), 8);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
}

INSTANTIATE_ON_BOTH_ENGINES(RecordsetReadTest);

// On the server, rows written through recordsets opened one after another
// on a connection share one prepared statement per text: the server holds
// it once, not once per recordset, and holds a bounded number however many
// texts were written. Every value lands in its row, also after the table
// was made again and after the connection was closed and opened again.
TEST(RecordsetServerWrites, RecordsetsOfAConnectionShareABoundedSetOfPreparedWrites)
{
    SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
    TestDatabase tdb(Engine::PostgreSQL);
    dbms::Connection conn;
    conn.Open(tdb.Connect());
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(tdb.Connect().c_str(), CDatabase::noOdbcDialog));
    auto make = [&] {
        std::string columns;
        for (int c = 1; c <= 20; ++c) columns += ", C" + std::to_string(c) + " VARCHAR(20)";
        db.ExecuteSQL(("CREATE TABLE WIDE (A INTEGER PRIMARY KEY" + columns + ")").c_str());
        for (int a = 1; a <= 30; ++a) db.ExecuteSQL(("INSERT INTO WIDE (A) VALUES (" + std::to_string(a) + ")").c_str());
    };
    auto write = [&](int row, int column, const std::string& value) {
        CRecordset rs(&db);
        ASSERT_TRUE(rs.Open(CRecordset::dynaset, ("SELECT * FROM WIDE WHERE A = " + std::to_string(row)).c_str()));
        ASSERT_FALSE(rs.IsEOF());
        rs.Edit();
        rs.SetFieldValue((short)column, value.c_str());  // A comes first, then C1 to C20
        ASSERT_TRUE(rs.Update());
    };
    auto prepared = [&] {
        return dbms::QueryValue(db.m_hdbc,
                                "SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE 'UPDATE \"wide\"%'")
            .value_or("?");
    };
    auto value = [&](int row, int column) {
        return dbms::QueryValue(conn.Handle(), "SELECT C" + std::to_string(column) + " FROM WIDE WHERE A = " +
                                                   std::to_string(row))
            .value_or("<NULL>");
    };

    make();
    for (int row = 1; row <= 5; ++row) write(row, 1, "v" + std::to_string(row));
    EXPECT_EQ(prepared(), "1");
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(value(row, 1), "v" + std::to_string(row));

    for (int column = 1; column <= 20; ++column) write(10 + column % 10, column, "c" + std::to_string(column));
    EXPECT_LE(atoi(prepared().c_str()), 16);
    for (int column = 1; column <= 20; ++column) EXPECT_EQ(value(10 + column % 10, column), "c" + std::to_string(column));

    db.ExecuteSQL("DROP TABLE WIDE");
    make();
    write(3, 1, "again");
    EXPECT_EQ(value(3, 1), "again");

    db.Close();
    ASSERT_TRUE(db.OpenEx(tdb.Connect().c_str(), CDatabase::noOdbcDialog));
    write(4, 1, "reopened");
    EXPECT_EQ(value(4, 1), "reopened");
    EXPECT_EQ(prepared(), "1");
}

// ---------------------------------------------------------------------------
// The local engine's rows are read through SQLite itself on the driver's
// connection. What a recordset shows must not depend on it: the columns'
// descriptions and every value, NULL against empty, come out as the driver
// gives them, and the connection's transaction, locks and busy wait hold.

namespace {

// A result as the recordset shows it: per column its description, per row
// each value's bytes or "<NULL>".
struct Shown {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::string error;
    bool operator==(const Shown& o) const { return columns == o.columns && rows == o.rows && error == o.error; }
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    for (const auto& c : s.columns) out << c << "\n";
    for (const auto& r : s.rows) {
        for (const auto& v : r) out << "[" << v << "]";
        out << "\n";
    }
    return out << s.error;
}

Shown Show(CDatabase& db, const char* sql, const dbms::Params& params = {})
{
    Shown s;
    try {
        CRecordset rs(&db);
        rs.m_params = params;
        rs.Open(CRecordset::snapshot, sql);
        for (short c = 0; c < rs.GetODBCFieldCount(); ++c) {
            CODBCFieldInfo info;
            rs.GetODBCFieldInfo(c, info);
            s.columns.push_back(std::string(info.m_strName) + " type " + std::to_string(info.m_nSQLType) + " size " +
                                std::to_string(info.m_nPrecision) + " scale " + std::to_string(info.m_nScale) +
                                " null " + std::to_string(info.m_nNullability) + " table " +
                                std::string(rs.GetFieldTableName(c)) + " owner " +
                                std::string(rs.GetFieldOwnerName(c)));
        }
        for (; !rs.IsEOF(); rs.MoveNext()) {
            std::vector<std::string> row;
            CByteArray bytes;
            for (short c = 0; c < rs.GetODBCFieldCount(); ++c) {
                rs.GetFieldValue(c, bytes);
                row.push_back(rs.IsFieldNull(c) ? "<NULL>"
                                                : std::string((const char*)bytes.GetData(), (size_t)bytes.GetSize()));
            }
            s.rows.push_back(row);
        }
    } catch (CDBException* e) {
        s.error = std::string(e->m_strError) + "|" + std::string(e->m_strSqlState) + "|" +
                  std::to_string(e->m_nNativeError);
        e->Delete();
    }
    return s;
}

// Switches the native reading off for its lifetime.
struct ThroughDriver {
    ThroughDriver() { native::SetEnabled(false); }
    ~ThroughDriver() { native::SetEnabled(true); }
};

}  // namespace

class LocalEngineReadTest : public testing::Test {
protected:
    void SetUp() override
    {
        tdb = std::make_unique<TestDatabase>(Engine::SQLite);
        db.OpenEx(tdb->Connect().c_str(), CDatabase::noOdbcDialog);
        ASSERT_NE(native::For(db.m_hdbc), nullptr) << "the driver's SQLite connection was not found";
    }
    std::unique_ptr<TestDatabase> tdb;
    CDatabase db;
};

// Declared types of every kind, values of another kind than declared,
// NULLs, empty text and blobs, long and Japanese text, text with a zero
// byte, blobs read as text, expressions whose type the driver guesses from
// the first row, bound values, no rows, and an error while stepping.
TEST_F(LocalEngineReadTest, ShowsWhatTheDriverShows)
{
    db.ExecuteSQL("CREATE TABLE T (I INTEGER, S SMALLINT, V VARCHAR(20), M MEMO, TX TEXT, D DATETIME, DT DATE, "
                  "R REAL, N NUMERIC(10,2), BT BIT, B BLOB, IM IMAGE, X, [写真タイトル] VARCHAR(40))");
    db.ExecuteSQL("INSERT INTO T VALUES (1, 2, 'abc', 'memo', 'tx', '2006-04-01 10:00:00', '2006/04/01', 0.1, 12.5, 1, "
                  "x'00ff41', x'', 3.25, '写真')");
    db.ExecuteSQL("INSERT INTO T VALUES (NULL, NULL, '', NULL, x'4142', 2454000.5, 20060401, NULL, -0.0, 0, NULL, "
                  "'abc', x'ff', '')");
    db.ExecuteSQL("INSERT INTO T VALUES ('12a', 99999999999, 123, 4.5, 7, 'x', 'y', 1e300, 1.0/3, 8, 4, 5, NULL, "
                  "'工事' || char(0) || '後')");
    const std::string longText = Repeat("長い文", 3000) + "end";
    const std::string longBytes = Bytes(70000);
    db.ExecuteSQL(("INSERT INTO T (I, M, TX, B) VALUES (4, '" + longText + "', '" + Repeat("x", 5000) + "', x'" +
                   [&] {
                       std::string h;
                       static const char hex[] = "0123456789abcdef";
                       for (unsigned char c : longBytes) h += {hex[c >> 4], hex[c & 15]};
                       return h;
                   }() + "')").c_str());

    struct Case {
        const char* sql;
        dbms::Params params;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM T", {}},
        {"T", {}},
        {"SELECT COUNT(*), 1.5, x'00ff', 'a' || 'b', NULL, MAX(I), I + 1 AS Y FROM T", {}},
        {"SELECT X, I + 0 FROM T ORDER BY X IS NOT NULL, X", {}},
        {"SELECT B, TX, M FROM T WHERE I = ? OR V = ? OR B = ? OR S IS ?",
         {4, "abc", dbms::Param::Blob(std::string("\0\xFF" "A", 3)), dbms::Param()}},
        {"SELECT * FROM T WHERE [写真タイトル] = ?", {"写真"}},
        {"SELECT I FROM T WHERE 0", {}},
        {"SELECT abs(-9223372036854775808) FROM T", {}},
        {"SELECT nosuch FROM T", {}},
        {"SELECT I FROM T; SELECT S FROM T", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Shown ours = Show(db, c.sql, c.params);
        Shown driver;
        {
            ThroughDriver off;
            driver = Show(db, c.sql, c.params);
        }
        EXPECT_EQ(ours, driver);
    }
    // The case table does read values (not two empty results alike).
    Shown all = Show(db, "SELECT I, M, B FROM T WHERE I = 4");
    ASSERT_EQ(all.rows.size(), 1u);
    EXPECT_EQ(all.rows[0][1], longText);
    EXPECT_EQ(all.rows[0][2], longBytes);
}

// A read sees the connection's own uncommitted rows and loses them with
// the rollback; another connection's read waits for a writer's lock (the
// driver's busy wait) and then sees what it committed. The database's name
// needs the percent-encoded file name form.
TEST_F(LocalEngineReadTest, KeepsTheConnectionsTransactionLocksAndWait)
{
    auto dir = std::filesystem::path(tdb->Name()).parent_path() / "a;b%c d";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "HolloMst.db").string();
    CDatabase one, two;
    one.OpenEx(dbms::SQLiteConnect(file).c_str(), CDatabase::noOdbcDialog);
    two.OpenEx(dbms::SQLiteConnect(file).c_str(), CDatabase::noOdbcDialog);
    ASSERT_NE(native::For(one.m_hdbc), nullptr);
    ASSERT_NE(native::For(two.m_hdbc), nullptr);
    EXPECT_NE(native::For(one.m_hdbc), native::For(two.m_hdbc));
    one.ExecuteSQL("CREATE TABLE T (ID INTEGER)");
    EXPECT_TRUE(std::filesystem::exists(file));

    auto count = [](CDatabase& d) {
        CRecordset rs(&d);
        rs.Open(CRecordset::snapshot, "SELECT COUNT(*) FROM T");
        return rs.GetFieldLong(0);
    };
    ASSERT_TRUE(one.BeginTrans());
    one.ExecuteSQL("INSERT INTO T VALUES (1)");
    EXPECT_EQ(count(one), 1);
    EXPECT_EQ(count(two), 0);
    one.Rollback();
    EXPECT_EQ(count(one), 0);

    // The writer holds the file's exclusive lock for a while; the reader
    // waits for it instead of failing with "database is locked".
    one.ExecuteSQL("BEGIN EXCLUSIVE");
    one.ExecuteSQL("INSERT INTO T VALUES (2)");
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        one.ExecuteSQL("COMMIT");
    });
    long seen = -1;
    try {
        seen = count(two);
    } catch (CDBException* e) {
        ADD_FAILURE() << e->m_strError;
        e->Delete();
    }
    writer.join();
    EXPECT_EQ(seen, 1);
}

// The local data source reads through SQLite itself; a named data source,
// whose entry may hold options of the driver, reads through the driver.
TEST(LocalEngineSource, NamedDataSourcesStayWithTheDriver)
{
    TestDatabase tdb(Engine::SQLite);
    auto ini = std::filesystem::path(tdb.Name()).parent_path() / "odbc.ini";
    const char* was = getenv("ODBCINI");
    const std::string oldIni = was ? was : "";
    setenv("ODBCINI", ini.c_str(), 1);
    ASSERT_TRUE(dbms::AddDataSource("", "SQLite3", {"Database=" + tdb.Name()}));
    ASSERT_TRUE(dbms::AddDataSource("PhotoNamed", "SQLite3", {"Database=" + tdb.Name()}));
    {
        CDatabase local, named;
        local.OpenEx("DSN=", CDatabase::noOdbcDialog);
        named.OpenEx("DSN=PhotoNamed", CDatabase::noOdbcDialog);
        EXPECT_NE(native::For(local.m_hdbc), nullptr);
        EXPECT_EQ(native::For(named.m_hdbc), nullptr);
        local.ExecuteSQL("CREATE TABLE T (A INTEGER)");
        local.ExecuteSQL("INSERT INTO T VALUES (7)");
        EXPECT_EQ(Show(named, "SELECT A FROM T").rows, Show(local, "SELECT A FROM T").rows);
        EXPECT_EQ(Show(named, "SELECT A FROM T").rows.size(), 1u);
    }
    if (oldIni.empty())
        unsetenv("ODBCINI");
    else
        setenv("ODBCINI", oldIni.c_str(), 1);
}

namespace {

// Opens of one file, counted while it is watched.
class FileOpens {
public:
    explicit FileOpens(const std::string& path) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // Closes are watched too: the kernel folds an event into the same
        // one before it while it is unread.
        if (m_fd >= 0) inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~FileOpens()
    {
        if (m_fd >= 0) close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    // The opens since the last call.
    int Take()
    {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = read(m_fd, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + ((inotify_event*)p)->len)
                n += (((inotify_event*)p)->mask & IN_OPEN) != 0;
        return n;
    }

private:
    int m_fd;
};

// The file and settings a connection of the local engine was opened with,
// as the engine shows them.
std::string EngineSettings(SQLHDBC dbc)
{
    std::string out;
    for (const char* sql : {"PRAGMA synchronous", "PRAGMA journal_mode", "PRAGMA foreign_keys"})
        out += std::string(sql + 7) + "=" + dbms::QueryValue(dbc, sql).value_or("?") + " ";
    dbms::Stmt st(dbc);
    st.Query("PRAGMA database_list");
    while (st.Fetch())
        if (st.Text(2) == "main") out += "file=" + st.Text(3);
    return out;
}

}  // namespace

// A data source of the SQLite driver opens the file its entry names with
// the settings of its entry, as the driver manager and the driver open it
// when they read the entry themselves; its entry is read once, not again
// for every attribute the driver asks for. Entries the driver could not be
// given in a connect text are left to it.
TEST(LocalEngineSource, DataSourceEntriesAreReadOnceAndOpenTheSameWay)
{
    TestDatabase tdb(Engine::SQLite);
    const auto dir = std::filesystem::path(tdb.Name()).parent_path();
    const std::string ini = (dir / "odbc.ini").string();
    const char* was = getenv("ODBCINI");
    const std::string oldIni = was ? was : "";
    setenv("ODBCINI", ini.c_str(), 1);
    const std::string file = tdb.Name(), odd = (dir / "a;b.db").string();

    struct Case {
        const char* what;
        std::vector<std::string> entry;
        bool readOnce;
    } cases[] = {
        {"the local database's entry", {"Database=" + file, "DBQ=" + file, "Timeout=30000"}, true},
        {"the file alone", {"Database=" + file}, true},
        {"options of the driver", {"Database=" + file, "SyncPragma=FULL", "JournalMode=TRUNCATE", "FKSupport=1"}, true},
        {"options in another letter case", {"DATABASE=" + file, "syncpragma=OFF", "fksupport=yes"}, true},
        {"a file name with a semicolon", {"Database=" + odd, "SyncPragma=FULL"}, false},
        {"an option without a value", {"Database=" + file, "JournalMode="}, false},
    };
    for (const Case& c : cases) {
        for (const std::string name : {"", "PhotoNamed"}) {
            SCOPED_TRACE(std::string(c.what) + " / data source \"" + name + "\"");
            dbms::RemoveDataSource(name);
            ASSERT_TRUE(dbms::AddDataSource(name, "SQLite3", c.entry));
            const std::string section = name.empty() ? dbms::kLocalDataSourceSection : name;
            FileOpens opens(ini);
            ASSERT_TRUE(opens.Watching());
            CDatabase db;
            db.OpenEx(("DSN=" + name).c_str(), CDatabase::noOdbcDialog);
            const int reads = opens.Take();
            if (c.readOnce)
                EXPECT_LE(reads, 1);
            else
                EXPECT_GT(reads, 1);
            // The driver reading the entry itself (second: the installer
            // keeps what it read for a moment).
            dbms::Connection driver;
            driver.Open("DSN=" + section);
            EXPECT_EQ(EngineSettings(db.m_hdbc), EngineSettings(driver.Handle()));
        }
    }
    // The entry's options do reach the engine (not two default openings alike).
    dbms::RemoveDataSource("");
    ASSERT_TRUE(dbms::AddDataSource("", "SQLite3", {"Database=" + file, "SyncPragma=FULL", "JournalMode=TRUNCATE"}));
    {
        CDatabase db;
        db.OpenEx("DSN=", CDatabase::noOdbcDialog);
        EXPECT_EQ(EngineSettings(db.m_hdbc), "synchronous=2 journal_mode=truncate foreign_keys=0 file=" + file);
    }

    // The entry's busy wait: a read that meets another client's write lock
    // gives up after the entry's time, not the driver's default.
    dbms::RemoveDataSource("");
    ASSERT_TRUE(dbms::AddDataSource("", "SQLite3", {"Database=" + file, "Timeout=200"}));
    {
        CDatabase writer, reader;
        writer.OpenEx("DSN=", CDatabase::noOdbcDialog);
        reader.OpenEx("DSN=", CDatabase::noOdbcDialog);
        writer.ExecuteSQL("CREATE TABLE W (A INTEGER)");
        writer.ExecuteSQL("BEGIN EXCLUSIVE");
        // The lock goes once the read gave up, or after 1.5 s.
        std::atomic<bool> done{false};
        const auto from = std::chrono::steady_clock::now();
        std::thread release([&] {
            while (!done && std::chrono::steady_clock::now() - from < std::chrono::milliseconds(1500))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            writer.ExecuteSQL("COMMIT");
        });
        bool refused = false;
        try {
            reader.ExecuteSQL("SELECT COUNT(*) FROM W");
            CRecordset rs(&reader);
            rs.Open(CRecordset::snapshot, "SELECT COUNT(*) FROM W");
        } catch (CDBException* e) {
            refused = true;
            e->Delete();
        }
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        done = true;
        release.join();
        EXPECT_TRUE(refused);
        EXPECT_LT(waited, 1.0);
    }
    dbms::RemoveDataSource("");
    dbms::RemoveDataSource("PhotoNamed");
    if (oldIni.empty())
        unsetenv("ODBCINI");
    else
        setenv("ODBCINI", oldIni.c_str(), 1);
}

// The tables of sessions, signals and logins are made when the program
// connects; the signals and rights it reads afterwards do not make them
// again while the file's schema stays as it was, and do once another
// client has dropped one of them.
TEST(LocalEngineSessions, SupportTablesAreMadeOnceAConnection)
{
    TestDatabase tdb(Engine::SQLite);
    CDatabase db;
    db.OpenEx((tdb.Connect() + ";APP=PhotoDesk").c_str(), CDatabase::noOdbcDialog);
    sqlite3* engine = native::For(db.m_hdbc);
    ASSERT_NE(engine, nullptr);
    std::vector<std::string> made;
    sqlite3_trace_v2(
        engine, SQLITE_TRACE_STMT,
        [](unsigned, void* list, void*, void* sql) {
            if (strstr((const char*)sql, "CREATE TABLE"))
                ((std::vector<std::string>*)list)->push_back((const char*)sql);
            return 0;
        },
        &made);
    dbms::Dialect& d = db.GetDialect();
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(d.IsReadOnly(db.m_hdbc));
        EXPECT_FALSE(d.IsMaintenance(db.m_hdbc));
        EXPECT_EQ(d.TableRights(db.m_hdbc, "nobody", "NX_STATE"), 0);
        EXPECT_FALSE(d.LoginExists(db.m_hdbc, "nobody"));
    }
    EXPECT_TRUE(made.empty()) << made.size() << " tables made again, first: " << made.front();

    {
        dbms::Connection other;
        other.Open(tdb.Connect());
        dbms::Stmt(other.Handle()).Exec("DROP TABLE NX_STATE");
    }
    EXPECT_NO_THROW(EXPECT_FALSE(d.IsReadOnly(db.m_hdbc)));
    EXPECT_FALSE(made.empty());
    d.SetReadOnly(db.m_hdbc, true);
    EXPECT_TRUE(d.IsReadOnly(db.m_hdbc));
    sqlite3_trace_v2(engine, 0, nullptr, nullptr);
}
