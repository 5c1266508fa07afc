/*
 * Checks the column tables listed in g_photoTables, the fld views on them, and the CREATE TABLE
 * and index text that CDBSchema derives from them. The plain tests compare in-memory tables and
 * SQL strings without using a database. StoredSchemaTest runs on SQLite and on PostgreSQL: it
 * writes through Exec and reads the catalog back with the engine's own client, so a name damaged
 * on the way in cannot be hidden by the same path on the way out. A type map has to be chosen with
 * SetTypeMap before a table text is built.
 */
#include "DBSchema.h"
#include "FieldInfo.h"
#include "pbtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(FieldTables, TablesHaveTheirColumnsWithSystemColumnsFirst)
{
    // Total columns, then how many of them are leading system columns. PICTURE has 60 with 17
    // system, which leaves the 43 that fldPicture reports below; equal numbers, as for ALBUM, mean
    // a table of system columns alone.
    struct Case { const char* table; int columns; int system; } cases[] = {
        {"PICTURE", 60, 17}, {"CABINET", 35, 8},     {"CONSTRUCTION", 74, 10}, {"INSTITUTION", 17, 8},
        {"WATERROUTE", 39, 7}, {"ENTERPRISE", 5, 5}, {"ALBUM", 12, 12},        {"DRAFTLINK", 6, 4},
        {"DRAFT", 20, 13},   {"DRAFTCAB", 6, 6},     {"RESERVE", 7, 5},        {"ENTMASTER", 4, 4},
        {"MASTER", 7, 7},    {"REGTABLE", 3, 3},     {"COUNTTABLE", 3, 3},     {"USERTABLE", 9, 9},
        {"USERPASSTABLE", 5, 5}, {"LOGTABLE", 5, 5}};
    int seen = 0;
    for (const TABLEDEF* t = g_photoTables; t->name; ++t, ++seen) {
        const Case* c = nullptr;
        for (const auto& x : cases)
            if (std::string(x.table) == t->name) c = &x;
        // A table added to g_photoTables without a row in cases stops the test here, before c is
        // dereferenced.
        ASSERT_NE(c, nullptr) << t->name;
        CFieldNameDef& f = *t->fields;
        EXPECT_EQ(f.GetSize(), c->columns) << t->name;
        // Reads one entry past the last column on purpose: the array behind a column table ends
        // with an entry whose name is null, and GetSize does not count it.
        EXPECT_EQ(f[f.GetSize()].Name(), nullptr) << t->name << ": end marker";
        EXPECT_EQ(CFieldNameDef::GetSystemSize(&f[0]), c->system) << t->name;
        // Holds in both directions, so the system columns must form one unbroken run at the front;
        // a system column added after a user column fails here.
        for (int i = 0; i < f.GetSize(); ++i)
            EXPECT_EQ(f[i].Type() == FIELD_KIND_SYSTEM, i < c->system) << t->name << " " << i;
    }
    // The loop walks g_photoTables, so a row of cases whose table has gone from there shows up in
    // this count alone.
    EXPECT_EQ(seen, 18);
}

TEST(FieldTables, UserColumnViewsStartAfterTheSystemColumns)
{
    EXPECT_EQ(fldPicture.GetSize(), 43);
    EXPECT_STREQ(fldPicture[0].Name(), "シリアル番号");
    EXPECT_EQ(fldCabinet.GetSize(), 27);
    EXPECT_EQ(fldConstruction.GetSize(), 64);
    EXPECT_STREQ(fldConstruction[fldConstruction.GetSize() - 1].Name(), "更新ユーザ");
    EXPECT_EQ(fldDraft.GetSize(), 7);
    // A name missing from the view gives -1, even though the CONSTRUCTION view ends with a column
    // of that name.
    EXPECT_EQ(fldCabinet.FindIndex("更新ユーザ"), -1);
}

TEST(FieldTables, LookupsAndRanks)
{
    // Lookup is case-sensitive, and a null name is answered with -1 like an unknown one.
    EXPECT_EQ(tblPicture.FindIndex("pic_recno"), -1);
    EXPECT_EQ(tblPicture.FindIndex("PIC_RECNO"), 0);
    EXPECT_EQ(tblPicture.FindIndex(nullptr), -1);
    // The count and the lookup after it together pin PIC_IMAGE as the single binary column of
    // PICTURE.
    int binaries = 0;
    for (int i = 0; i < tblPicture.GetSize(); ++i)
        if (tblPicture[i].SQLTyp() == SQL_LONGVARBINARY) ++binaries;
    EXPECT_EQ(binaries, 1);
    EXPECT_EQ(tblPicture[tblPicture.FindIndex("PIC_IMAGE")].SQLTyp(), SQL_LONGVARBINARY);

    FIELDINFO f(12, 10, 0, "x", 0, 10, 1, 2, -1, -1);
    EXPECT_EQ(f.Rank(1), 2);
    EXPECT_EQ(f.Rank3(), 2);
    const FIELDINFO& contractor = tblConstruction[tblConstruction.FindIndex("請負者コード")];
    // The two ranks of one column can differ, so Rank(0) and Rank3() are not interchangeable.
    EXPECT_EQ(contractor.Rank(0), 1);
    EXPECT_EQ(contractor.Rank3(), 2);
    // A year is stored as text of length 4; its SQL type looks like other text, and Type() is what
    // tells it apart.
    const FIELDINFO& year = tblConstruction[tblConstruction.FindIndex("発注年度")];
    EXPECT_EQ(year.SQLTyp(), SQL_VARCHAR);
    EXPECT_EQ(year.SQLLen(), 4);
    EXPECT_EQ(year.Type(), FIELD_KIND_YEAR);

    static FIELDINFO empty[] = {FIELDINFO(0, -1, 0, nullptr, 0, 0, 1, 0, 0, -1)};
    EXPECT_EQ(CFieldNameDef(empty, 0).GetSize(), 0);
}

TEST(FieldTables, NumberColumnsStoredAsText)
{
    const STRNUMINFO* p = FindStrNumTable("PICTURE");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p[0].column, "シリアル番号");
    EXPECT_EQ(p[0].width, 7);
    EXPECT_EQ(p[1].width, 10);
    // The list ends with a null column name, so PICTURE has two such columns.
    EXPECT_EQ(p[2].column, nullptr);
    // A table without such columns gives a null pointer, not an empty list, so the result must be
    // tested before it is indexed.
    EXPECT_EQ(FindStrNumTable("CABINET"), nullptr);
}

TEST(SchemaTexts, ProductsGetTheirTypesKeysAndIndexes)
{
    CDBSchema schema;
    CStringArray idx;
    schema.SetTypeMap("ACCESS");
    CString con = schema.BuildCreateTable("CONSTRUCTION", tblConstruction, idx);
    // The 62 characters stop inside the third column name, which fixes the first two columns,
    // their type and the comma without a space.
    EXPECT_EQ(std::string(con.Left(62)), "CREATE TABLE CONSTRUCTION ([CON_RECNO] int,[ENT_RECNO] int,[CA");
    // The second closing parenthesis ends the CREATE TABLE, so the key constraint has to come
    // after the last column.
    EXPECT_NE(con.Find(",CONSTRAINT CONSTRUCTION_PK PRIMARY KEY([CON_RECNO]))"), -1);
    EXPECT_NE(con.Find("[工事番号] LONGTEXT,"), -1);
    ASSERT_EQ(idx.GetSize(), 2);
    EXPECT_STREQ(idx[0], "CREATE INDEX [ENT_RECNO_IND] ON CONSTRUCTION([ENT_RECNO])");

    CString user = schema.BuildCreateTable("USERTABLE", tblUserTable, idx);
    // Two key columns share one constraint, in column order.
    EXPECT_NE(user.Find("CONSTRAINT USERTABLE_PK PRIMARY KEY([USER_ID],[USER_SUBNO])"), -1);
    schema.BuildCreateTable("RESERVE", tblReserve, idx);
    // idx has been through earlier calls and still holds 2 entries, so BuildCreateTable replaces
    // the list instead of appending to it.
    ASSERT_EQ(idx.GetSize(), 2);
    EXPECT_NE(CString(idx[0]).Find("[CON_RECNO_IND]"), -1);
    EXPECT_NE(CString(idx[1]).Find("[写真GUID_IND]"), -1);
    schema.BuildCreateTable("DRAFTLINK", tblDraftLink, idx);
    EXPECT_EQ(idx.GetSize(), 3);

    schema.SetTypeMap("Oracle");
    CString pic = schema.BuildCreateTable("PICTURE", tblPicture, idx);
    EXPECT_NE(pic.Find("[PIC_RECNO] number(10,0)"), -1);
    EXPECT_NE(pic.Find("[PIC_IMAGE] long raw"), -1);
    EXPECT_NE(pic.Find("[PIC_SAVEPATH] varchar2(255)"), -1);
    // The same object can change product: PIC_IMAGE turns from long raw into image with the next
    // build.
    schema.SetTypeMap("Microsoft SQL Server");
    pic = schema.BuildCreateTable("PICTURE", tblPicture, idx);
    EXPECT_NE(pic.Find("[PIC_IMAGE] image"), -1);
    EXPECT_NE(pic.Find("[写真タイトル] text"), -1);
}

// The schema as the engine stores it, read with the engine's own client:
// every column of every column table under its own name, in table order,
// and the index names. PostgreSQL folds the single-byte letters of
// unquoted names to lower case and nothing else.
class StoredSchemaTest : public PhotoDbTest {
protected:
    // Gives a name as the engine's catalog holds it: PIC_RECNO stays as it is on SQLite and
    // becomes pic_recno on PostgreSQL. Conversion comes before folding because in UTF-8 no byte of
    // a multi-byte character falls between A and Z, so the loop cannot alter Japanese text.
    std::string Stored(const char* name)
    {
        std::string s = dbms::ToUtf8(name);
        if (GetParam() == dbms::Engine::PostgreSQL)
            for (char& c : s)
                if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        return s;
    }
};

TEST_P(StoredSchemaTest, EveryColumnAndIndexKeepsItsName)
{
    // The two server tables are built from their column tables as well.
    CDBSchema schema;
    schema.SetTypeMap(GetParam() == dbms::Engine::PostgreSQL ? "PostgreSQL" : "SQLite");
    // These must exist before the catalog is read, since the expected list covers the whole of
    // g_photoTables.
    for (const char* t : {"USERPASSTABLE", "LOGTABLE"}) {
        CStringArray idx;
        for (const TABLEDEF* d = g_photoTables; d->name; ++d)
            if (std::string(d->name) == t) Exec(schema.BuildCreateTable(t, *d->fields, idx));
    }

    std::vector<std::string> expected, expectedIndexes;
    for (const TABLEDEF* t = g_photoTables; t->name; ++t) {
        CFieldNameDef& f = *t->fields;
        for (int i = 0; i < f.GetSize(); ++i) {
            expected.push_back(Stored(t->name) + "|" + Stored(f[i].Name()));
            // Key kind 2 marks an indexed column. The stored index name has the table in front,
            // CONSTRUCTION_ENT_RECNO_IND, while the built text says [ENT_RECNO_IND]; both engines
            // need index names unique across the schema, not per table.
            if (f[i].SQLKey() == 2)
                expectedIndexes.push_back(Stored((std::string(t->name) + "_" + f[i].Name() + "_IND").c_str()));
        }
    }
    // Byte order, which matches COLLATE "C" on PostgreSQL and SQLite's default collation; another
    // ordering in the queries would break the comparison of the two lists.
    std::sort(expectedIndexes.begin(), expectedIndexes.end());

    // Table by table in the order of the column tables, in one run of the
    // client (a run each costs a process and a server session).
    std::vector<std::string> columns, indexes;
    std::string sql;
    int order = 0;
    if (GetParam() == dbms::Engine::PostgreSQL) {
        // Pairs the stored table name with a running number, because the catalog has no notion of
        // the order in g_photoTables. The join below sorts by that number and also drops tables
        // that are not listed.
        for (const TABLEDEF* t = g_photoTables; t->name; ++t)
            sql += std::string(sql.empty() ? "" : ", ") + "('" + Stored(t->name) + "', " + std::to_string(++order) + ")";
        columns = dbms_testing::ClientQuery(
            *m_test, "SELECT c.table_name || '|' || c.column_name FROM information_schema.columns c JOIN (VALUES " + sql +
                         ") AS o(name, n) ON c.table_name = o.name WHERE c.table_schema = 'public' "
                         "ORDER BY o.n, c.ordinal_position");
        // The pattern is lower case because the stored names are folded, and it leaves out the
        // indexes behind the _PK constraints.
        indexes = dbms_testing::ClientQuery(
            *m_test, "SELECT indexname FROM pg_indexes WHERE schemaname = 'public' AND indexname LIKE '%_ind' "
                     "ORDER BY indexname COLLATE \"C\"");
    } else {
        for (const TABLEDEF* t = g_photoTables; t->name; ++t)
            sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(++order) +
                   " AS n, cid, '" + t->name + "' || '|' || name AS c FROM pragma_table_info('" + t->name + "')";
        columns = dbms_testing::ClientQuery(*m_test, "SELECT c FROM (" + sql + ") ORDER BY n, cid");
        indexes = dbms_testing::ClientQuery(
            *m_test, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%_IND' ORDER BY 1");
    }
    // Stops on a size mismatch, so the loop below cannot index past the end of columns.
    ASSERT_EQ(columns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(columns[i], expected[i]);
    EXPECT_EQ(indexes, expectedIndexes);

    // Reading and writing through the suite's own spelling still meets the
    // stored columns.
    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, [発注年度], [更新ユーザ]) VALUES (1, '2024', '佐藤')");
    EXPECT_EQ(Raw("SELECT [発注年度] FROM CONSTRUCTION"), "2024");
    EXPECT_EQ(Raw("SELECT [更新ユーザ] FROM CONSTRUCTION WHERE [発注年度] = '2024'"), "佐藤");
}

INSTANTIATE_ON_BOTH_ENGINES(StoredSchemaTest);

// A database of the first layout, whose PICTURE lacks the columns that came
// after it: the upgrade adds them once, keeps the rows, and leaves alone a
// database without the table. The stored columns are read with the engine's
// own client.
TEST_P(StoredSchemaTest, AnOlderPictureTableGetsTheLaterColumnsOnce)
{
    int later = tblPicture.FindIndex("提出頻度写真");
    // The column must be the last one, because its index also serves as the number of columns
    // before it: with 60 columns, later is 59. A column appended after it means reworking this
    // test.
    ASSERT_EQ(later, tblPicture.GetSize() - 1);
    CDBSchema schema;
    schema.SetTypeMap(GetParam() == dbms::Engine::PostgreSQL ? "PostgreSQL" : "SQLite");
    CStringArray idx;
    Exec("DROP TABLE PICTURE");
    // Covers entries 0 to later - 1 of tblPicture, which makes the older layout.
    CFieldNameDef first(&tblPicture[0], later);
    Exec(schema.BuildCreateTable("PICTURE", first, idx));
    Exec("INSERT INTO PICTURE (PIC_RECNO, [代表写真], [写真タイトル]) VALUES (5, '1', '床掘')");
    auto pictureColumns = [&] {
        // Without COALESCE a column that has no character length would make the whole concatenated
        // text null.
        if (GetParam() == dbms::Engine::PostgreSQL)
            return dbms_testing::ClientQuery(*m_test, "SELECT column_name || ' ' || data_type || ' ' || "
                                                      "COALESCE(character_maximum_length, 0) FROM "
                                                      "information_schema.columns WHERE table_schema = 'public' "
                                                      "AND table_name = 'picture' ORDER BY ordinal_position");
        return dbms_testing::ClientQuery(*m_test, "SELECT name || ' ' || type FROM pragma_table_info('PICTURE') "
                                                  "ORDER BY cid");
    };
    ASSERT_EQ(pictureColumns().size(), (size_t)later);

    EXPECT_EQ(schema.UpgradeTables(&db), 1);
    auto columns = pictureColumns();
    ASSERT_EQ(columns.size(), (size_t)tblPicture.GetSize());
    EXPECT_EQ(columns.back(), GetParam() == dbms::Engine::PostgreSQL ? std::string(u8"提出頻度写真 character varying 1")
                                                                   : std::string(u8"提出頻度写真 varchar(1)"));
    // The return value tells whether something was changed: 1 for the first run, 0 for a repeat.
    EXPECT_EQ(schema.UpgradeTables(&db), 0);
    EXPECT_EQ(pictureColumns().size(), (size_t)tblPicture.GetSize());

    // Filled before the read below, since || yields null as soon as one part is null. The row's
    // other values date from before the upgrade, so the result also shows that they were kept.
    Exec("UPDATE PICTURE SET [提出頻度写真] = '1' WHERE PIC_RECNO = 5");
    EXPECT_EQ(dbms_testing::ClientQuery(*m_test, GetParam() == dbms::Engine::PostgreSQL
                                                     ? u8"SELECT pic_recno || '|' || \"代表写真\" || '|' || \"写真タイトル\" "
                                                       u8"|| '|' || \"提出頻度写真\" FROM picture"
                                                     : u8"SELECT PIC_RECNO || '|' || 代表写真 || '|' || 写真タイトル || "
                                                       u8"'|' || 提出頻度写真 FROM PICTURE"),
              (std::vector<std::string>{u8"5|1|床掘|1"}));

    Exec("DROP TABLE PICTURE");
    // A missing PICTURE is reported like an up-to-date one, with 0.
    EXPECT_EQ(schema.UpgradeTables(&db), 0);
}
