#include <afxdb.h>

#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"

#include <memory>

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

INSTANTIATE_ON_BOTH_ENGINES(RecordsetReadTest);
