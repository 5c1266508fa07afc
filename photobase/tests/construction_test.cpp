// The construction record on both engines: opening and fields, sharing
// among clients (user table, access bits, use counter, row lock),
// deletion, delivery checks and order, batch updates, drawings, counts,
// facilities and water routes, and document files.
#include "Construction.h"
#include "Picture.h"
#include "rectest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

// Tests that insert rows as plain SQL, drive CConstruction objects against them, and read the
// tables back with Raw to see what was really stored. The fixture supplies constructions, boxes
// and pictures; the deletion fixture builds two complete constructions on top of it, so that one
// can be deleted while the other is compared. Sharing is tested with two clients at once: Use
// selects the client whose turn it is before its object is called, and both objects work on the
// same row. The suites run on both database engines.
class ConstructionTest : public RecordsTest {
protected:
    // extra is pasted straight behind the SYS_FLAG value, so it has to start with a comma, as in
    // ", 65535"; when it is not empty the column list gains CON_ACCESS to match. The name goes
    // into the literal unescaped and must not contain a single quote.
    void AddConstruction(long id, const char* name = "工事", const char* extra = "")
    {
        CString sql;
        // The leading 1 of SYS_FLAG means unchanged to IsTouch, which the backup test relies on:
        // rows added here do not count as touched until a test changes the flag.
        sql.Format("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称], SYS_FLAG%s) VALUES (%ld, 1, '%s', "
                   "'100000000000000'%s)",
                   *extra ? ", CON_ACCESS" : "", id, name, extra);
        Exec(sql);
    }
    // A parent of 0 makes a root box and -1 the trash box; other values are the number of the
    // parent box. Empty kou or syu are stored as NULL, not as an empty text.
    void AddBox(long id, long con, long parent, int sort, const char* name, const char* kou = "", const char* syu = "")
    {
        CString sql;
        // The quoted CString temporaries live until the end of the whole Format call, so the
        // pointers taken from them stay valid while the text is built.
        sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME, [工種], [種別], SYS_FLAG) "
                   "VALUES (%ld, %ld, %ld, %d, '%s', %s, %s, '100000000000000')",
                   id, con, parent, sort, name, *kou ? (LPCTSTR)("'" + CString(kou) + "'") : "NULL",
                   *syu ? (LPCTSTR)("'" + CString(syu) + "'") : "NULL");
        Exec(sql);
    }
    // A picture with its classification and its stored file path.
    void AddPic(long id, long con, long box, std::vector<const char*> cls = {}, const char* path = "")
    {
        CString values;
        // The values start with a comma because they continue the list InsertPicture begins, in
        // the order of the extra columns named below. The GUID is derived from the number: picture
        // 500 gets g500, which the DRAFTLINK rows of the deletion fixture refer to.
        values.Format(", 0, '%s', '0', '工事', 'g%ld', '100000000000000'", path, id);
        InsertPicture(id, con, box, cls, ", PIC_SORT, PIC_SAVEPATH, [写真整理フラグ], [写真-大分類], [写真GUID], SYS_FLAG",
                      values);
    }
};

TEST_P(ConstructionTest, OpensCountedAndReadsItsFields)
{
    AddConstruction(5, "橋梁補修");
    CConstruction con(5, nullptr, nullptr, &db);
    EXPECT_STREQ(con.Name(), "橋梁補修");
    EXPECT_EQ(con.FieldCount(), tblConstruction.GetSize());
    // Init and Exit are counted. Two Init calls and one Exit leave a count of one, so the record
    // is still open and readable; the second Exit closes it.
    con.Init(0, 0);
    con.Init(0, 0);
    con.Exit();
    EXPECT_TRUE(con.IsInit());
    CString name;
    EXPECT_EQ(con.GetField("工事名称", name), 1);
    EXPECT_STREQ(name, "橋梁補修");
    con.Exit();
    EXPECT_FALSE(con.IsInit());

    // Destroying an object opened three times releases it completely.
    {
        CConstruction opened(5, nullptr, nullptr, &db);
        for (int i = 0; i < 3; ++i) opened.Init(0, 0);
    }
    // A number of 0 reads the columns of the table and no name.
    CConstruction none(0, nullptr, nullptr, &db);
    EXPECT_EQ(none.FieldCount(), tblConstruction.GetSize());
    EXPECT_STREQ(none.Name(), "");

    // Direct column access: integers, texts with quotes, NULL for empty,
    // 254 bytes at most, columns checked against the table.
    int access = 0;
    // The record was closed by the last Exit, so this and the following calls show that
    // GetFieldData and SetFieldData need no open record.
    EXPECT_EQ(con.GetFieldData("CON_ACCESS", access), SQL_SUCCESS);
    int value = 77;
    EXPECT_EQ(con.SetFieldData("CON_TREE", value), SQL_SUCCESS);
    EXPECT_EQ(Raw("SELECT CON_TREE FROM CONSTRUCTION WHERE CON_RECNO = 5"), "77");
    // The quote and the semicolon must arrive as part of the value. The row count checked further
    // down would fail if the text had been run as a statement.
    CString text = "'; DELETE FROM CONSTRUCTION; --";
    EXPECT_EQ(con.SetFieldData("路線水系名等", text), SQL_SUCCESS);
    EXPECT_EQ(Raw("SELECT [路線水系名等] FROM CONSTRUCTION WHERE CON_RECNO = 5"), std::string(text));
    // The text is longer than 254 bytes: 150 x, the two-byte character, then 150 y. The cut keeps
    // 150 + 2 + 102 = 254 bytes and falls among the y, behind the two-byte character.
    std::string longName(150, 'x');
    longName += std::string("あ");   // two bytes at 151..152
    longName += std::string(150, 'y');
    Exec(("UPDATE CONSTRUCTION SET [工事名称] = '" + longName + "' WHERE CON_RECNO = 5").c_str());
    CString cut;
    EXPECT_EQ(con.GetFieldData("工事名称", cut), SQL_SUCCESS);
    EXPECT_EQ(cut.GetLength(), 254);
    // The name holds a whole assignment plus a second column. It matches no column of the table,
    // so the call returns SQL_ERROR.
    EXPECT_EQ(con.SetFieldData("CON_TREE = 1, CON_USER", value), SQL_ERROR);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CONSTRUCTION"), "1");
    CConstruction missing(9, nullptr, nullptr, &db);
    EXPECT_EQ(missing.GetFieldData("CON_TREE", value), SQL_NO_DATA);
}

TEST_P(ConstructionTest, UserTableAndAccessBitsFollowTheFirstAndLastClient)
{
    // 65535 is 0xFFFF: all sixteen access bits are set before anyone opens the construction, as if
    // left over from earlier use.
    AddConstruction(5, "工事", ", 65535");
    Client& a = Connect();
    Client& b = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    ASSERT_EQ(b.sys->m_nStatus, 1);
    // 14335 is 0x37FF, bits 0 to 10, 12 and 13. These are the bits the first client clears on
    // opening and the last one on leaving. Of 0xFFFF, 0xC800 remains: bits 11, 14 and 15.
    const int mask = 14335;

    Use(a);
    CConstruction conA(5, nullptr, nullptr, a.pdb);
    // Set before Init, since the entries in the user table are checked right after that call.
    conA.m_bUserTable = 1;
    conA.Init(0, 0);
    EXPECT_EQ(conA.IsAccess(0xFFFF), 0xFFFF & ~mask);
    EXPECT_EQ(conA.m_strConnectID, a.id);
    int owner = 0, conNo = 0;
    CDBSystem::GetUserTbl("OWNER_FLAG", owner, nullptr);
    CDBSystem::GetUserTbl("CON_RECNO", conNo, nullptr);
    EXPECT_EQ(owner, 1);
    EXPECT_EQ(conNo, 5);
    // One bit from each side of the mask: 0x400 is bit 10 and goes when the last client leaves,
    // 0x800 is bit 11 and stays until ClrAccess removes it.
    EXPECT_EQ(conA.SetAccess(0x400 | 0x800), SQL_SUCCESS);

    // A second client keeps the bits of the first.
    Use(b);
    CConstruction conB(5, nullptr, nullptr, b.pdb);
    conB.m_bUserTable = 1;
    conB.Init(0, 0);
    EXPECT_EQ(conB.IsAccess(0x400), 0x400);
    // The first client still has the construction open, so this Exit is not the last one and must
    // not clear bit 10.
    conB.Exit();
    EXPECT_EQ(conB.IsAccess(0x400), 0x400);
    // owner still holds the 1 read for the first client, so a 0 afterwards can only come from this
    // query.
    CDBSystem::GetUserTbl("OWNER_FLAG", owner, nullptr);
    EXPECT_EQ(owner, 0);

    // The last client to leave clears them; bit 11 survives.
    Use(a);
    conA.Exit();
    EXPECT_EQ(conA.IsAccess(0xFFFF), 0xFFFF & ~mask);
    EXPECT_EQ(conA.IsAccess(0x800), 0x800);
    EXPECT_EQ(conA.ClrAccess(0x800), SQL_SUCCESS);
    EXPECT_EQ(conA.IsAccess(0x800), 0);
    EXPECT_EQ(conA.CanEdit(0), 1);
    // This flag is static and outlives the test, so it is set back to 0 below. The check between
    // is an EXPECT, which does not leave the function on failure, so the reset still runs.
    CDBSystem::m_other_access_cab = 1;
    EXPECT_EQ(conA.CanEdit(1), 0);
    CDBSystem::m_other_access_cab = 0;
}

TEST_P(ConstructionTest, UseCounterKeepsEveryStepOfConcurrentClients)
{
    AddConstruction(5);
    CConstruction con(5, nullptr, nullptr, &db);
    // The row was inserted without CON_USER; the counter reads as 0 then. IncCount and DecCount
    // return the value after the step.
    EXPECT_EQ(con.GetCount(), 0);
    EXPECT_EQ(con.IncCount(), 1);
    EXPECT_EQ(con.IncCount(), 2);
    EXPECT_EQ(con.DecCount(), 1);
    EXPECT_EQ(con.GetCount(), 1);

    // Two connections change the counter at the same time.
    CDatabase other1, other2;
    // Each thread gets a connection and a CConstruction of its own, so the two meet only in the
    // database row.
    OpenClient(other1);
    OpenClient(other2);
    CConstruction c1(5, nullptr, nullptr, &other1), c2(5, nullptr, nullptr, &other2);
    std::atomic<int> failures{0};
    auto run = [&](CConstruction* c) {
        for (int i = 0; i < 100; ++i) {
            // An exception leaving a thread function would end the whole test program, so it is
            // caught and counted here. It is thrown as a pointer, hence Delete.
            try {
                c->IncCount();
            } catch (CDBException* e) {
                e->Delete();
                ++failures;
            }
        }
    };
    std::thread t1(run, &c1), t2(run, &c2);
    t1.join();
    t2.join();
    EXPECT_EQ(failures.load(), 0);
    // The counter stood at 1 after the steps above, and two threads add 100 each: 1 + 200 = 201.
    // If one client overwrote a step of the other, the sum would be lower.
    EXPECT_EQ(Raw("SELECT CON_USER FROM CONSTRUCTION WHERE CON_RECNO = 5"), "201");
}

TEST_P(ConstructionTest, RowLockBetweenConnections)
{
    AddConstruction(5);
    Client& a = Connect();
    Client& b = Connect();
    Use(a);
    CConstruction conA(5, nullptr, nullptr, a.pdb);
    CString phrase;
    conA.GetOwnerName(phrase);
    EXPECT_EQ(phrase, "ユーザ『" + a.name + "』さん");   // free: this client's own login
    // IsLock tells four states apart in this test: 0 free, 1 held by this client, 2 held by
    // another, 3 no update right.
    EXPECT_EQ(conA.IsLock(), 0);
    EXPECT_EQ(conA.SetLock(), 1);
    // Locking again by the holder succeeds and changes nothing.
    EXPECT_EQ(conA.SetLock(), 1);
    EXPECT_EQ(conA.IsLock(), 1);
    CString id;
    conA.GetOwnerID(id);
    EXPECT_EQ(id, a.id);

    Use(b);
    CConstruction conB(5, nullptr, nullptr, b.pdb);
    EXPECT_EQ(conB.IsLock(), 2);
    EXPECT_EQ(conB.SetLock(), 0);
    conB.GetOwnerName(phrase);
    EXPECT_EQ(phrase, "ユーザ『" + a.name + "』さん");
    // ClearLock returns 1 here although the lock is not this client's. The following IsLock shows
    // that the other client's lock is still in place, so the return value does not prove a
    // release.
    EXPECT_EQ(conB.ClearLock(), 1);
    EXPECT_EQ(conB.IsLock(), 2);
    // Without the update right the lock counts as held and is not written.
    CDBSystem::m_con_perm &= ~8;
    EXPECT_EQ(conB.IsLock(), 3);
    EXPECT_EQ(conB.SetLock(), 1);
    // The right has to be back before the takeover below, because without it SetLock returns 1 and
    // writes nothing. The row still names the first client, which proves that the SetLock above
    // left it alone.
    CDBSystem::m_con_perm = b.conPerm;
    EXPECT_STREQ(Raw("SELECT DB_CONNECT FROM CONSTRUCTION").c_str(), a.id);

    // The holder's session ends: the lock is free and can be taken over.
    Drop(a);
    Use(b);
    EXPECT_EQ(conB.IsLock(), 0);
    // The phrase is now the general one, unlike at the start, where the never locked row gave the
    // asking client's own name.
    conB.GetOwnerName(phrase);
    EXPECT_EQ(phrase, "他のネットワークユーザ");
    EXPECT_EQ(conB.SetLock(), 1);
    EXPECT_STREQ(Raw("SELECT DB_CONNECT FROM CONSTRUCTION").c_str(), b.id);
    EXPECT_EQ(conB.ClearLock(), 1);
    EXPECT_EQ(Raw("SELECT DB_CONNECT FROM CONSTRUCTION"), "<null>");
}

// A construction with a row in every table that deletion touches, its
// files in the data folder, and a neighbour that must stay untouched.
class ConstructionDeleteTest : public ConstructionTest {
protected:
    void SetUp() override
    {
        ConstructionTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the rows below would be written with no usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        // Numbers follow from the construction: 5 gets boxes 50 (root), 51 (trash) and 52, and
        // picture 500 in box 52; 6 gets 60 to 62 and 600. The two sets never share a number, so a
        // deletion reaching too far shows up in the counts.
        for (long con : {5L, 6L}) {
            AddConstruction(con);
            AddBox(con * 10, con, 0, 0, "root");
            AddBox(con * 10 + 1, con, -1, 0, "ごみ箱");
            AddBox(con * 10 + 2, con, con * 10, 0, "box");
            std::string pic = "picfld0000/PIC" + std::to_string(con) + ".JPG";
            DataFile(pic);
            AddPic(con * 100, con, con * 10 + 2, {}, Stored(pic).c_str());
            std::string dra = "drafld0000/DRA" + std::to_string(con) + ".JPG";
            DataFile(dra);
            CString sql;
            sql.Format("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, DRA_SAVEPATH) VALUES (%ld, %ld, '%s')", con, con,
                       Stored(dra).c_str());
            Exec(sql);
            sql.Format("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (%ld, %ld, 'g%ld', 'd')",
                       con, con, con * 100);
            Exec(sql);
            sql.Format("INSERT INTO DRAFTCAB (DCB_RECNO, CON_RECNO, DCB_PARENT, DCB_NAME) VALUES (%ld, %ld, -1, 'x')", con,
                       con);
            Exec(sql);
            std::string alb = "albfld0000/ALB" + std::to_string(con) + ".ALB";
            DataFile(alb);
            sql.Format("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_FILENAME) VALUES (%ld, %ld, '%s')", con, con,
                       Stored(alb).c_str());
            Exec(sql);
            sql.Format("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT) VALUES (%ld, %ld, 0)", con, con);
            Exec(sql);
            sql.Format("INSERT INTO WATERROUTE (ROU_RECNO, CON_RECNO) VALUES (%ld, %ld)", con, con);
            Exec(sql);
            // The file lies two folders deep, so removing the document folder has to descend. The
            // buffer is used again below for the name of the lgc file.
            char folder[64];
            snprintf(folder, sizeof folder, "documents/Dlv%05ld/sub/deeper", con);
            DataFile(std::string(folder) + "/a.txt");
            snprintf(folder, sizeof folder, "lgc%05ld.lgc", con);
            DataFile(folder);
        }
        // Stored paths that point out of the data folder.
        m_outside = m_home / "outside.txt";
        std::ofstream(m_outside) << "keep";
        // Seen from the data folder this path leads one level up, to outside.txt. With this row
        // and the album row below, construction 5 has two pictures and two albums, while 6 has one
        // of each.
        Exec(("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SAVEPATH) VALUES (501, 5, 52, '" +
              Stored("../outside.txt") + "')")
                 .c_str());
        Exec(("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_FILENAME) VALUES (502, 5, '" +
              win::ToWindowsPath(m_outside.string()) + "')")
                 .c_str());
        // A read-only file and a link to a folder outside in the document tree.
        std::filesystem::path ro = DataFile("documents/Dlv00005/ro.txt");
        // Done after DataFile has made the file, as the mode would otherwise hinder writing it.
        chmod(ro.c_str(), 0444);
        std::filesystem::create_directories(m_home / "elsewhere");
        std::ofstream(m_home / "elsewhere" / "keep.txt") << "keep";
        std::filesystem::create_directory_symlink(m_home / "elsewhere", m_home / "data" / "documents" / "Dlv00005" / "link");
    }
    // The count comes back as text, so it is compared with strings such as "0".
    std::string Count(const char* table, long con)
    {
        return Raw((std::string("SELECT COUNT(*) FROM ") + table + " WHERE CON_RECNO = " + std::to_string(con)).c_str());
    }
    bool Exists(const std::string& relative) { return std::filesystem::exists(m_home / "data" / relative); }
    std::filesystem::path m_outside;
};

TEST_P(ConstructionDeleteTest, EachKindRemovesItsPartAndKeepsTheRest)
{
    // The cases run one after another on the same data, so they go from the smallest deletion to
    // the complete one. Kind 2 removes the documents and leaves pictures, boxes and facilities;
    // kind 1 also takes both pictures and one of the three boxes; kind 0 leaves nothing. The
    // facilities value serves INSTITUTION and WATERROUTE alike.
    struct Case {
        int kind;
        const char* pictures;
        const char* boxes;
        const char* facilities;
        const char* construction;
        bool documents;
    } cases[] = {
        {2, "2", "3", "1", "1", false},
        {1, "0", "2", "1", "1", false},
        {0, "0", "0", "0", "0", false},
    };
    for (const Case& c : cases) {
        CConstruction con(5, nullptr, nullptr, &db);
        con.Init(0, 0);
        EXPECT_EQ(con.DeleteItem(c.kind), 1) << c.kind;
        con.Exit();
        EXPECT_EQ(Count("PICTURE", 5), c.pictures) << c.kind;
        EXPECT_EQ(Count("CABINET", 5), c.boxes) << c.kind;
        EXPECT_EQ(Count("INSTITUTION", 5), c.facilities) << c.kind;
        EXPECT_EQ(Count("WATERROUTE", 5), c.facilities) << c.kind;
        EXPECT_EQ(Count("CONSTRUCTION", 5), c.construction) << c.kind;
        EXPECT_EQ(Exists("documents/Dlv00005"), c.documents) << c.kind;
        EXPECT_FALSE(Exists("lgc00005.lgc")) << c.kind;
    }
    // Checked only after the complete deletion, so the test does not say which kind removes
    // drawings and albums.
    EXPECT_EQ(Count("DRAFT", 5), "0");
    EXPECT_EQ(Count("DRAFTLINK", 5), "0");
    EXPECT_EQ(Count("DRAFTCAB", 5), "0");
    EXPECT_EQ(Count("ALBUM", 5), "0");
    EXPECT_FALSE(Exists("picfld0000/PIC5.JPG"));
    EXPECT_FALSE(Exists("drafld0000/DRA5.JPG"));
    EXPECT_FALSE(Exists("albfld0000/ALB5.ALB"));
    // Files outside the data folder stay, whatever their rows said; the
    // document tree's link was removed, not followed.
    EXPECT_TRUE(std::filesystem::exists(m_outside));
    EXPECT_TRUE(std::filesystem::exists(m_home / "elsewhere" / "keep.txt"));
    // The neighbour is whole.
    for (const char* table : {"PICTURE", "DRAFT", "DRAFTLINK", "DRAFTCAB", "ALBUM", "INSTITUTION", "WATERROUTE",
                              "CONSTRUCTION"})
        EXPECT_EQ(Count(table, 6), "1") << table;
    EXPECT_EQ(Count("CABINET", 6), "3");
    EXPECT_TRUE(Exists("picfld0000/PIC6.JPG"));
    EXPECT_TRUE(Exists("documents/Dlv00006/sub/deeper/a.txt"));
    EXPECT_TRUE(Exists("lgc00006.lgc"));
}

TEST_P(ConstructionDeleteTest, AFailingDeletionLeavesEveryRowAndFile)
{
    // The last table of a complete deletion cannot be written.
    Exec("DROP TABLE WATERROUTE");
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    // The failure is reported as 0. Rows can be rolled back but removed files cannot, so the
    // checks below hold only if no file is deleted before the database work has succeeded.
    EXPECT_EQ(con.DeleteItem(0), 0);
    con.Exit();
    for (const char* table : {"DRAFT", "DRAFTLINK", "DRAFTCAB", "CONSTRUCTION"})
        EXPECT_EQ(Count(table, 5), "1") << table;
    EXPECT_EQ(Count("PICTURE", 5), "2");
    EXPECT_EQ(Count("ALBUM", 5), "2");
    EXPECT_EQ(Count("CABINET", 5), "3");
    EXPECT_TRUE(Exists("picfld0000/PIC5.JPG"));
    EXPECT_TRUE(Exists("drafld0000/DRA5.JPG"));
    EXPECT_TRUE(Exists("albfld0000/ALB5.ALB"));
    EXPECT_TRUE(Exists("documents/Dlv00005/sub/deeper/a.txt"));
    EXPECT_TRUE(Exists("lgc00005.lgc"));
}

TEST_P(ConstructionTest, TouchedSinceTheLastBackup)
{
    AddConstruction(5);
    AddBox(50, 5, 0, 0, "root");
    AddBox(51, 5, -1, 0, "ごみ箱");
    AddPic(500, 5, 51);
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    EXPECT_EQ(con.IsTouch(), 0);
    // Marks that do not count: the trash box and a picture in it.
    Exec("UPDATE CABINET SET SYS_FLAG = '000000000000000' WHERE CAB_RECNO = 51");
    // The picture lies in box 51, the trash. Its flag stays zero for the rest of the test.
    Exec("UPDATE PICTURE SET SYS_FLAG = '000000000000000' WHERE PIC_RECNO = 500");
    EXPECT_EQ(con.IsTouch(), 0);
    struct Case {
        const char* mark;
    } cases[] = {{"UPDATE CABINET SET SYS_FLAG = '0' WHERE CAB_RECNO = 50"},
                 {"INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, SYS_FLAG) VALUES (1, 5, '0')"},
                 {"INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, SYS_FLAG) VALUES (1, 5, '0')"},
                 {"UPDATE CONSTRUCTION SET SYS_FLAG = '0' WHERE CON_RECNO = 5"}};
    // Each mark is tried alone: the statements after the check undo it, so a 1 in the next round
    // cannot stem from the round before. ALBUM and DRAFT were empty at the start and are simply
    // emptied again.
    for (const Case& c : cases) {
        Exec(c.mark);
        EXPECT_EQ(con.IsTouch(), 1) << c.mark;
        Exec("UPDATE CABINET SET SYS_FLAG = '1'");
        Exec("DELETE FROM ALBUM");
        Exec("DELETE FROM DRAFT");
        Exec("UPDATE CONSTRUCTION SET SYS_FLAG = '1'");
    }
    con.Exit();
}

// GoogleTest joins an instantiation with the tests of the suite wherever they stand, so the test
// further down runs on both engines too.
INSTANTIATE_ON_BOTH_ENGINES(ConstructionTest);
INSTANTIATE_ON_BOTH_ENGINES(ConstructionDeleteTest);

// A database of the layout before the photo's submission-frequency mark:
// the first construction opened on it adds the column, and a photo then
// keeps the mark it is given.
TEST_P(ConstructionTest, AnOlderDatabaseGetsTheFrequencyMarkWhenAConstructionOpens)
{
    // The index of the column is also the number of columns in front of it, which is how it is
    // used below. It must be above 0, or the old table would have no columns.
    int later = tblPicture.FindIndex("提出頻度写真");
    ASSERT_GT(later, 0);
    CDBSchema schema;
    schema.SetTypeMap(GetParam() == dbms::Engine::PostgreSQL ? "PostgreSQL" : "SQLite");
    CStringArray idx;
    Exec("DROP TABLE PICTURE");
    // Describes only the first columns of the current table, up to but without the frequency mark,
    // and so gives the older layout.
    CFieldNameDef first(&tblPicture[0], later);
    Exec(schema.BuildCreateTable("PICTURE", first, idx));
    AddConstruction(5, "橋梁補修");
    AddBox(50, 5, 0, 0, "根");
    AddPic(11, 5, 50);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM PICTURE"), "1");

    // Constructing the object is enough; Init is not called before the check. The query would fail
    // without the column, and COUNT of a column skips NULL, so 0 with one row present means that
    // the column exists and the old photo has no mark.
    CConstruction con(5, nullptr, nullptr, &db);
    EXPECT_EQ(Raw("SELECT COUNT([提出頻度写真]) FROM PICTURE"), "0");
    {
        CPicture pic(11, nullptr, &db);
        pic.Init(0);
        // Filled beforehand, so that the empty text proves GetField wrote to it.
        CString mark = "x";
        EXPECT_EQ(pic.GetField("提出頻度写真", mark), 1);
        EXPECT_STREQ(mark, "");
        mark = "1";
        EXPECT_EQ(pic.SetField("提出頻度写真", mark), 1);
        pic.Exit();
    }
    EXPECT_EQ(Raw("SELECT [提出頻度写真] FROM PICTURE WHERE PIC_RECNO = 11"), "1");
}
