// Drawings, picture lists, facilities and water routes, document files and
// the unsorted construction of a construction, on both engines.
#include "Cabinet.h"
#include "Construction.h"
#include "DBSystem.h"
#include "Draft.h"
#include "Institution.h"
#include "rectest.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>

// Checks what CConstruction and CDBSystem report against the rows and files that really exist.
// SetUp seeds construction 5 with a root box, 50, and a trash box, 51, and most tests then build
// their own CConstruction over that number. A test usually writes rows with Exec or files with
// DataFile, asks the object, and reads the tables back with Raw, so both the answer and the stored
// state are checked. Tests with several clients choose the acting one with Use, and the last two
// work on the construction numbered -1 instead of 5.
class ConListsTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so without this
        // check the inserts would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (5, 1, '工事')");
        Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (50, 5, 0, '工事')");
        Exec("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (51, 5, -1, 'ごみ箱')");
    }
};

TEST_P(ConListsTest, DrawingsGetTitlesIdentifiersAndOrder)
{
    CConstruction con(5, nullptr, nullptr, &db);
    CArray<DRAINFO, DRAINFO&> list;
    // The result tells success, not a count: a construction without drawings also gives 1, with an
    // empty list.
    EXPECT_EQ(con.EnumDra(list), 1);
    EXPECT_EQ(list.GetSize(), 0);
    CString title;
    con.GetDefaultDraName(title);
    EXPECT_STREQ(title, "新規参考図");

    std::set<std::string> guids;
    // The first two titles take the default name and its first numbered form, so the next default
    // must end in 2. The third holds a quote, which would break an SQL statement that did not
    // escape it.
    for (const char* t : {"新規参考図", "新規参考図1", "平面図'A"}) {
        CDraft* d = con.CreateDra(t);
        ASSERT_NE(d, nullptr);
        // CreateDra hands the object to the caller. Deleting it leaves the row, which EnumDra
        // reads next.
        delete d;
    }
    ASSERT_EQ(con.EnumDra(list), 1);
    ASSERT_EQ(list.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        std::string g = (LPCTSTR)list[i].strGuid;
        EXPECT_EQ(g.size(), 36u);
        EXPECT_EQ(g.find_first_not_of("0123456789abcdef-"), std::string::npos) << g;
        guids.insert(g);
    }
    // The set drops duplicates, so a size of 3 proves that no two drawings share an identifier.
    EXPECT_EQ(guids.size(), 3u);
    EXPECT_STREQ(list[2].strTitle, "平面図'A");
    // Three rows match and the first one's value is compared: the order numbers start at 1 and, by
    // the next check, reach 3.
    EXPECT_EQ(Raw("SELECT DRA_SORT FROM DRAFT ORDER BY DRA_RECNO"), "1");
    EXPECT_EQ(Raw("SELECT MAX(DRA_SORT) FROM DRAFT"), "3");
    con.GetDefaultDraName(title);
    EXPECT_STREQ(title, "新規参考図2");
    // A title already in use gives 0, a free one 1.
    EXPECT_EQ(con.IsRightDraName("平面図'A"), 0);
    EXPECT_EQ(con.IsRightDraName("立面図"), 1);

    // A drawing linked to a picture may not be deleted; deleting removes
    // its file in the data folder.
    CString g1 = list[0].strGuid, g2 = list[1].strGuid;
    Exec(("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [参考図GUID]) VALUES (1, 5, '" + std::string(g1) + "')").c_str());
    EXPECT_EQ(con.CanDeleteDra(g1), 0);
    EXPECT_EQ(con.CanDeleteDra(g2), 1);
    DataFile("drafld0000/DRA00002.JPG");
    // The row must point at the file before DeleteDra runs, or the deletion would have no stored
    // path leading to it.
    Exec(("UPDATE DRAFT SET DRA_SAVEPATH = '" + Stored("drafld0000/DRA00002.JPG") + "' WHERE [参考図GUID] = '" +
          std::string(g2) + "'")
             .c_str());
    CDraft* found = con.ItemDra(g2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ID(), list[1].lNo);
    delete found;
    EXPECT_EQ(con.DeleteDra(g2), 1);
    EXPECT_FALSE(std::filesystem::exists(m_home / "data" / "drafld0000" / "DRA00002.JPG"));
    // The first call removed the row, so repeating it gives 0 and looking the drawing up gives
    // null.
    EXPECT_EQ(con.DeleteDra(g2), 0);
    EXPECT_EQ(con.ItemDra(g2), nullptr);
}

TEST_P(ConListsTest, PictureListsOfTheConstruction)
{
    const char* rows[] = {
        "(1, 50, '下流', '%Pic%picfld0000\\PIC00001.JPG', 'm1', '1')",
        "(2, 50, '上流', '%pic%picfld0000\\PIC00002.JPG', 'm2', '1')",
        "(3, 50, '上流', 'D:\\photos\\a.jpg', 'm3', '0')",
        "(4, 51, 'ごみ', 'E:\\b.jpg', 'm0', '1')",
        "(5, 50, NULL, '%Pictures%x.jpg', 'm4', NULL)",
    };
    // Each row text loses its closing bracket so that construction number 5 can be appended as the
    // last column.
    for (const char* r : rows)
        Exec((std::string("INSERT INTO PICTURE (PIC_RECNO, CAB_RECNO, [撮影箇所], PIC_SAVEPATH, PIC_MEDIA, [代表写真], "
                          "CON_RECNO) VALUES ") +
              std::string(r, strlen(r) - 1) + ", 5)")
                 .c_str());
    CConstruction con(5, nullptr, nullptr, &db);
    con.Init(0, 0);
    CStringArray places;
    EXPECT_EQ(con.GetSokutenArray(places), 1);
    ASSERT_EQ(places.GetSize(), 3);   // NULL, 上流, 下流 in the engine's order; the trash box's left out
    // Files outside the data folders: the key compares without case, and a
    // key that merely begins like one is no key.
    CDWordArray numbers;
    // Rows 1 and 2 start with the picture key in different case and are left out. Row 3 has a
    // drive path and row 5 the longer key, so both are listed; row 4 also has a drive path but
    // lies in the trash box.
    EXPECT_EQ(con.GetNoCopyPictures(numbers), 1);
    ASSERT_EQ(numbers.GetSize(), 2);
    EXPECT_EQ(numbers[0], 3u);
    EXPECT_EQ(numbers[1], 5u);
    // Rows 1, 2 and 4 carry '1'. The '0' of row 3 and the NULL of row 5 do not count.
    EXPECT_EQ(con.GetCountKeyPhoto(), 3);   // the trash box's too
    con.Exit();
}

TEST_P(ConListsTest, KeyPhotosAreCountedInFull)
{
    // The recursive query yields 1 to 70000, used as picture numbers. The total is above 65535 on
    // purpose: a count cut to 16 bits would come back as 4464.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
         "INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, [代表写真]) SELECT i, 5, 50, '1' FROM n");
    CConstruction con(5, nullptr, nullptr, &db);
    EXPECT_EQ(con.GetCountKeyPhoto(), 70000);
}

TEST_P(ConListsTest, PicturesLockedByLiveClientsOnlyStopDeletion)
{
    Client& a = Connect();
    Client& b = Connect();
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO) VALUES (1, 5, 50)");
    // The current connection and session id are static members of CDBSystem, shared by both
    // clients, so the test must say which one acts.
    Use(a);
    CConstruction con(5, nullptr, nullptr, a.pdb);
    EXPECT_EQ(con.CanDeletePic(), 1);
    Exec(("UPDATE PICTURE SET DB_CONNECT = '" + std::string(a.id) + "'").c_str());
    EXPECT_EQ(con.CanDeletePic(), 1);   // this client's own
    Exec(("UPDATE PICTURE SET DB_CONNECT = '" + std::string(b.id) + "'").c_str());
    EXPECT_EQ(con.CanDeletePic(), 0);
    // The row keeps b's id. Only the end of b's session changes the next answer from 0 to 1.
    Drop(b);
    Use(a);
    EXPECT_EQ(con.CanDeletePic(), 1);   // its session has ended
}

TEST_P(ConListsTest, FacilitiesAndWaterRoutes)
{
    // The classification decides the layout of the facility texts: 10 gives two with the name at
    // index 0, 7 gives four with the name at index 1.
    for (int kbn : {10, 7}) {
        Exec("DELETE FROM INSTITUTION");
        CConstruction con(5, nullptr, nullptr, &db);
        con.m_nEnterKbn = kbn;
        CInstitution* ins = con.CreateIns("第一'施設");
        ASSERT_NE(ins, nullptr);
        ASSERT_EQ(con.CountIns(), 1);
        EXPECT_STREQ(con.NameIns(0), "第一'施設");
        Exec(("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称]) VALUES (900, 5, " +
              std::to_string(ins->ID()) + ", '建物')")
                 .c_str());
        // After a reload the name stands at the classification's position;
        // buildings are not facilities.
        ASSERT_EQ(con.GetItemInfoIns(5), 1);
        ASSERT_EQ(con.CountIns(), 1);
        EXPECT_STREQ(con.InfoIns(0)->pAryText->GetAt(kbn == 10 ? 0 : 1), "第一'施設");
        EXPECT_EQ(con.InfoIns(0)->pAryText->GetSize(), kbn == 10 ? 2 : 4);
        // Deleting a facility takes its buildings along.
        CInstitution stranger(1, &con, &db);
        // An object that is not in the list still gives 1, but nothing is removed, so the count
        // has to be checked as well.
        EXPECT_EQ(con.DeleteIns(&stranger), 1);
        EXPECT_EQ(con.CountIns(), 1);
        EXPECT_EQ(con.DeleteIns(con.ItemIns(0)), 1);
        EXPECT_EQ(con.CountIns(), 0);
        // Building 900 was never in the object's list, so an empty table shows that its row went
        // through its parent number.
        EXPECT_EQ(Raw("SELECT COUNT(*) FROM INSTITUTION"), "0");
    }
    CConstruction con(5, nullptr, nullptr, &db);
    // Without an argument DeleteRou removes every route, and having none counts as success. With
    // an argument, as further down, it removes just that one.
    EXPECT_EQ(con.DeleteRou(), 1);
    ASSERT_NE(con.CreateRou(), nullptr);
    ASSERT_NE(con.CreateRou(), nullptr);
    // This relies on the first route made in the empty table getting number 1.
    Exec("UPDATE WATERROUTE SET [対象水系路線名] = '一級河川' WHERE ROU_RECNO = 1");
    ASSERT_EQ(con.GetItemInfoRou(5), 1);
    ASSERT_EQ(con.CountRou(), 2);
    EXPECT_EQ(con.InfoRou(0)->pAryText->GetSize(), 32);
    EXPECT_STREQ(con.InfoRou(0)->pAryText->GetAt(0), "一級河川");
    EXPECT_EQ(con.DeleteRou(con.ItemRou(1)), 1);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM WATERROUTE"), "1");
    EXPECT_EQ(con.DeleteRou(), 1);
    EXPECT_EQ(con.CountRou(), 0);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM WATERROUTE"), "0");
}

TEST_P(ConListsTest, DocumentFilesAndTheirLock)
{
    CConstruction con(5, nullptr, nullptr, &db);
    CStringArray names;
    CDWordArray counts;
    EXPECT_EQ(con.GetDlvFileInfo(names, counts), 0);
    DataFile("lgc00005.lgc");
    // The result has three values here: 0 when nothing is there, 2 when just the lgc file exists,
    // and 1 once the document folder can be listed.
    EXPECT_EQ(con.GetDlvFileInfo(names, counts), 2);
    EXPECT_EQ(names.GetSize(), 0);
    DataFile("documents/Dlv00005/Dlv00005.DLV");   // the data tree file, not a document
    DataFile("documents/Dlv00005/a.txt");
    DataFile("documents/Dlv00005/b.txt");
    DataFile(u8"documents/Dlv00005/図面/c.txt");
    DataFile(u8"documents/Dlv00005/図面/d/e.txt");
    DataFile(u8"documents/Dlv00005/図面/d/f.txt");
    EXPECT_EQ(con.GetDlvFileInfo(names, counts), 1);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names[0], "図面");
    // The files c, e and f are counted under the top folder, however deep they lie. The nested
    // folder d gets no entry of its own, and a.txt and b.txt lie outside the count.
    EXPECT_EQ(counts[0], 3u);
    CString folder = m_data + "\\documents\\Dlv00005";
    EXPECT_EQ(con.SearchDlvTree(folder, names, counts, 1), 2);

    CString holder = "none";
    EXPECT_EQ(con.IsDlvFileLocked(holder), 0);
    std::filesystem::path lock = DataFile("documents/Dlv00005/Dlv00005.lck", "PC-12\r\nmore\r\n");
    EXPECT_EQ(con.IsDlvFileLocked(holder), 1);
    // Only the first line of the lock file names the holder, without its line end.
    EXPECT_STREQ(holder, "PC-12");

    // Crafted in the lock's place: counted as a lock of nobody known, at once
    // (a FIFO is not waited on, a device not read).
    for (int crafted = 0; crafted < 2; ++crafted) {
        std::filesystem::remove(lock);
        // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never
        // ends, so a plain read of either could hang the test.
        if (crafted == 0) ASSERT_EQ(mkfifo(lock.c_str(), 0666), 0);
        else std::filesystem::create_symlink("/dev/zero", lock);
        holder = "none";
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(con.IsDlvFileLocked(holder), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
        // The preset text must survive, since no holder could be read.
        EXPECT_STREQ(holder, "none");
    }
}

TEST_P(ConListsTest, UnsortedConstructionGetsOneRootPerUser)
{
    // The server database's boxes carry their user.
    Exec("ALTER TABLE CABINET ADD [更新ユーザ] VARCHAR(127)");
    Client& a = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    Use(a);
    a.sys->SetNoFillingCab();
    CConstruction* nf = CDBSystem::GetNoFillingCab();
    ASSERT_NE(nf, nullptr);
    EXPECT_EQ(nf->ID(), -1);
    EXPECT_EQ(nf->IsNoFilling(), 1);
    EXPECT_EQ(Raw("SELECT [工事名称] FROM CONSTRUCTION WHERE CON_RECNO = -1"), "未整理");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = -1 AND CAB_PARENT = 0 AND CAB_NAME = '未整理'"), "1");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = -1 AND CAB_PARENT = -1"), "1");
    EXPECT_STREQ(Raw("SELECT MIN([更新ユーザ]) FROM CABINET WHERE CON_RECNO = -1").c_str(), a.name);
    // Again for the same user: the boxes are there already.
    a.sys->DeleteNoFillingCab();
    a.sys->SetNoFillingCab();
    // Still one root box and one trash box, so the second start added none.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = -1"), "2");
    // Another user gets boxes of his own.
    Exec("UPDATE CABINET SET [更新ユーザ] = 'someone else' WHERE CON_RECNO = -1");
    a.sys->DeleteNoFillingCab();
    a.sys->SetNoFillingCab();
    // The two boxes now under the other name stay and two new ones join them, giving 4, while the
    // construction row itself is shared by the users.
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = -1"), "4");
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = -1"), "1");
    a.sys->DeleteNoFillingCab();
}

TEST_P(ConListsTest, UnsortedBoxesOfTheLocalLayoutAreFoundAgain)
{
    // CABINET without the user column: the boxes made at one start are the
    // ones of the next, and no other user's boxes are listed.
    Client& a = Connect();
    ASSERT_EQ(a.sys->m_nStatus, 1);
    Use(a);
    a.sys->SetNoFillingCab();
    ASSERT_NE(CDBSystem::GetNoFillingCab(), nullptr);
    // The root's number is kept because a count of 2 alone would not show whether the same boxes
    // were reused.
    const std::string root = Raw("SELECT CAB_RECNO FROM CABINET WHERE CON_RECNO = -1 AND CAB_PARENT = 0");
    ASSERT_FALSE(root.empty());
    a.sys->DeleteNoFillingCab();
    a.sys->SetNoFillingCab();
    ASSERT_NE(CDBSystem::GetNoFillingCab(), nullptr);
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = -1"), "2");
    EXPECT_EQ(Raw("SELECT MIN(CAB_RECNO) FROM CABINET WHERE CON_RECNO = -1 AND CAB_PARENT = 0"), root);
    CStringArray users;
    a.sys->GetNoFillUser(users);
    EXPECT_EQ(users.GetSize(), 0);
    a.sys->DeleteNoFillingCab();
}

// The TEST_P bodies are only patterns and run once they are instantiated with an engine.
INSTANTIATE_ON_BOTH_ENGINES(ConListsTest);
