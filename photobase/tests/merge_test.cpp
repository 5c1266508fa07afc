// The merge of another construction into the open one.
#include "DlgSelCon.h"
#include "Recset.h"
#include "xfertest.h"

using namespace xfertest;

class MergeTest : public XferTest {
protected:
    int Merge(CDBSystem* sys, CConstruction* into, CConstruction* from, Driver& d)
    {
        InitMerge(sys, into, 1, from->ID());
        int r = OnWorker([&] {
            return StartMerge(&d, Driver::Continue, Driver::Progress, Driver::Status, Driver::Pause);
        });
        ExitMerge();
        return r;
    }
};

// Boxes by their path (an existing one is filled, its photos first), new
// identities for photos and drawings, links and the album following them,
// a taken album name numbered; the trash and the source stay as they were.
TEST_P(MergeTest, ConstructionIntoTheOpenOne)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    CString sql;
    sql.Format("UPDATE PICTURE SET CAB_RECNO = %ld WHERE PIC_RECNO = %ld", f.con->TrashBoxID(), f.photos[3]);
    Exec(sql);   // the photo of box B lies in the trash
    CConstruction* con = NewConstruction("先工事");
    ASSERT_NE(con, nullptr);
    CCabinet* a = con->RootCab()->CreateCab("箱A", 0);
    a->Init(1);
    ASSERT_NE(AddPhoto(a, "既存.JPG", 50), nullptr);
    a->Exit();
    AddAlbum(con, "アルバム1", {});
    AddAlbum(con, "アルバム1(1)", {});
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容の工事データ");
    Driver d;
    EXPECT_EQ(Merge(&sys, con, f.con, d), 1);
    EXPECT_NE(Shown("写真枚数 【3】、参考図数【2】、アルバム数【1】"), nullptr);   // not the trashed photo

    sql.Format("SELECT b.CAB_NAME, p.[写真ファイル日本語名], p.PIC_SORT FROM PICTURE p JOIN CABINET b ON b.CAB_RECNO = "
               "p.CAB_RECNO WHERE p.CON_RECNO = %ld ORDER BY p.PIC_RECNO",
               con->ID());
    EXPECT_EQ(Select(db, sql), (std::vector<std::string>{"箱A|既存.JPG|1", "箱A|写真1.JPG|2", "箱A|写真2.JPG|3",
                                                          "箱A1|写真3.JPG|1"}));
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = %ld AND CAB_NAME = '箱A'", con->ID());
    EXPECT_EQ(N(sql), 1);
    sql.Format("SELECT COUNT(*) FROM PICTURE a JOIN PICTURE b ON a.[写真GUID] = b.[写真GUID] WHERE a.CON_RECNO = %ld "
               "AND b.CON_RECNO = %ld",
               f.con->ID(), con->ID());
    EXPECT_EQ(N(sql), 0);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK l JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = %ld "
               "JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] AND d.CON_RECNO = %ld WHERE l.CON_RECNO = %ld",
               con->ID(), con->ID(), con->ID());
    EXPECT_EQ(N(sql), 2);   // the trashed photo's link stays behind with it
    sql.Format("SELECT ALB_NAME, ALB_FILENAME FROM ALBUM WHERE CON_RECNO = %ld ORDER BY ALB_RECNO", con->ID());
    std::vector<std::string> albums = Select(db, sql);
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(albums[2].substr(0, albums[2].find('|')), "アルバム1(2)");
    for (const std::string& guid : AlbumGuids(albums[2].substr(albums[2].find('|') + 1).c_str())) {
        sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND [写真GUID] = '%s'", con->ID(), guid.c_str());
        EXPECT_EQ(N(sql), 1) << guid;
    }
    // The source keeps everything.
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", f.con->ID());
    EXPECT_EQ(N(sql), 4);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = %ld", f.con->ID());
    EXPECT_EQ(N(sql), 3);
}

// A drawing the open construction holds already is not copied again and
// the merged links point to it; a photo that is refused is not merged and
// neither is its link, while the link rows of others stay.
TEST_P(MergeTest, HeldDrawingsAndRefusedPhotos)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    CString gif = PhotoFile(f.photos[0]);
    gif = gif.Left(gif.GetLength() - 4) + ".GIF";
    fs::rename(Lin(PhotoFile(f.photos[0])), Lin(gif));
    WriteFile(Lin(gif), std::string("GIF89a") + std::string(40, '\0'));
    CString stored = gif, sql;
    CollapseKeyPath(stored);
    sql.Format("UPDATE PICTURE SET PIC_SAVEPATH = '%s' WHERE PIC_RECNO = %ld", (LPCTSTR)stored, f.photos[0]);
    Exec(sql);
    CConstruction* con = NewConstruction("先工事");
    ASSERT_NE(con, nullptr);
    sql.Format("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図GUID], [参考図タイトル]) SELECT 900, %ld, [参考図GUID], "
               "'保持図' FROM DRAFT WHERE DRA_RECNO = %ld",
               con->ID(), f.drawing);
    Exec(sql);
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (950, 77, 'x', 'y')");
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容の工事データ");
    Driver d;
    EXPECT_EQ(Merge(&sys, con, f.con, d), 1);
    sql.Format("SELECT d.[参考図タイトル], COUNT(*) FROM DRAFTLINK l JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] AND "
               "d.CON_RECNO = l.CON_RECNO WHERE l.CON_RECNO = %ld GROUP BY d.[参考図タイトル] ORDER BY 1",
               con->ID());
    EXPECT_EQ(Select(db, sql), (std::vector<std::string>{"保持図|1", "外の図|1"}));
    sql.Format("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = %ld", con->ID());
    EXPECT_EQ(N(sql), 2);
    EXPECT_EQ(N("SELECT COUNT(*) FROM DRAFTLINK WHERE DLK_RECNO = 950"), 1);
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", con->ID());
    EXPECT_EQ(N(sql), 3);
}

// Stopped among the photos: what was merged stays, the photo folder entry
// is what it was, and the merge reports failure.
TEST_P(MergeTest, StopKeepsTheBoxes)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    CConstruction* con = NewConstruction("先工事");
    ASSERT_NE(con, nullptr);
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容の工事データ");
    Driver d;
    d.stopAt = 5;   // three boxes below the root, then the first photo
    EXPECT_EQ(Merge(&sys, con, f.con, d), 0);
    CString sql;
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = %ld AND CAB_PARENT > 0", con->ID());
    EXPECT_EQ(N(sql), 3);
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", con->ID());
    EXPECT_EQ(N(sql), 0);
    EXPECT_EQ(PictureKey(), "Pic");
}

// The source is chosen in the construction selection, both numbers
// preselected and handed back.
TEST_P(MergeTest, SelectTheSource)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    bool shown = false;
    m_hook->AnswerDialog(IDD_SELCON, [&](CDialog* dlg) {
        shown = !dlg->GetDlgItem(IDC_SELCON_DBSWITCH)->IsWindowVisible();
        return AfxTestHook::Click(dlg, IDOK);
    });
    long ent = 1, con = f.con->ID();
    EXPECT_EQ(OnWorker([&] { return SelectMergeCon(&sys, ent, con); }), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ent, 1);
    EXPECT_EQ(con, f.con->ID());
}

INSTANTIATE_ON_BOTH_ENGINES(MergeTest);
