// Restores of backups: into an empty database and over a construction of
// the same name, split backups, older backups, media, and crafted data
// sets that must not reach outside their folder.
#include "CsvTableFile.h"
#include "DBSchema.h"
#include "Recset.h"
#include "xfertest.h"

using namespace xfertest;

namespace {

// What a construction holds, without its record numbers: boxes by their
// path, photos by identifier with their box, order and file bytes,
// drawings, links and albums.
struct Content {
    std::vector<std::string> boxes, photos, drawings, links, albums;
    bool operator==(const Content& o) const
    {
        return boxes == o.boxes && photos == o.photos && drawings == o.drawings && links == o.links &&
               albums == o.albums;
    }
};

void PrintTo(const Content& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.boxes) << ::testing::PrintToString(c.photos)
        << ::testing::PrintToString(c.drawings) << ::testing::PrintToString(c.links)
        << ::testing::PrintToString(c.albums);
}

std::string FileSum(CString stored)
{
    ExpandKeyPath(stored, NULL);
    std::string bytes = ReadFile(Lin(stored));
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}

Content Read(CDatabase& db, long con)
{
    Content c;
    CString sql;
    sql.Format("SELECT c.CAB_NAME, p.CAB_NAME, c.CAB_SORT FROM CABINET c LEFT JOIN CABINET p ON p.CAB_RECNO = "
               "c.CAB_PARENT WHERE c.CON_RECNO = %ld AND c.CAB_PARENT >= 0 ORDER BY c.CAB_NAME",
               con);
    c.boxes = Select(db, sql);
    sql.Format("SELECT p.[写真ファイル日本語名], b.CAB_NAME, p.PIC_SORT, p.PIC_SAVEPATH FROM PICTURE p JOIN CABINET "
               "b ON b.CAB_RECNO = p.CAB_RECNO WHERE p.CON_RECNO = %ld ORDER BY 1",
               con);
    for (const std::string& row : Select(db, sql)) {
        size_t bar = row.rfind('|');
        c.photos.push_back(row.substr(0, bar) + "|" + FileSum(row.substr(bar + 1).c_str()));
    }
    sql.Format("SELECT d.[参考図タイトル], d.DRA_SAVEPATH, COALESCE(b.DCB_NAME, '参考図箱') FROM DRAFT d LEFT JOIN DRAFTCAB b ON b.DCB_RECNO = "
               "d.DCB_RECNO WHERE d.CON_RECNO = %ld ORDER BY d.[参考図タイトル]",
               con);
    for (const std::string& row : Select(db, sql)) {
        size_t a = row.find('|'), b = row.rfind('|');
        c.drawings.push_back(row.substr(0, a) + "|" + FileSum(row.substr(a + 1, b - a - 1).c_str()) + row.substr(b));
    }
    sql.Format("SELECT p.[写真ファイル日本語名], d.[参考図タイトル] FROM DRAFTLINK l JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] "
               "JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] WHERE l.CON_RECNO = %ld ORDER BY 1, 2",
               con);
    c.links = Select(db, sql);
    sql.Format("SELECT ALB_NAME FROM ALBUM WHERE CON_RECNO = %ld ORDER BY ALB_NAME", con);
    c.albums = Select(db, sql);
    return c;
}

}  // namespace

class RestoreTest : public XferTest {
protected:
    std::vector<int> RestoreFrom(const fs::path& folder, Driver& d)
    {
        CDBSystem sys(m_dsn, &db, 1, 0, 0);
        sys.Init();
        return d.Restore(&sys, {folder});
    }
    // The photo titles an album's references lead to.
    std::vector<std::string> AlbumPhotos(CDatabase& c, long con)
    {
        CString sql;
        sql.Format("SELECT ALB_FILENAME FROM ALBUM WHERE CON_RECNO = %ld", con);
        std::vector<std::string> files = Select(c, sql);
        std::vector<std::string> titles;
        if (files.empty()) return titles;
        for (const std::string& guid : AlbumGuids(files[0].c_str())) {
            CString q;
            q.Format("SELECT [写真ファイル日本語名] FROM PICTURE WHERE [写真GUID] = '%s' AND CON_RECNO = %ld", guid.c_str(), con);
            std::vector<std::string> t = Select(c, q);
            titles.push_back(t.empty() ? "?" + guid : t[0]);
        }
        return titles;
    }
};

// A backup split over three folders, one of them on a removable disk, is
// restored into an empty database: everything arrives with new numbers,
// the files byte for byte, the document folder renumbered, and the
// construction is free again after the restore.
TEST_P(RestoreTest, SplitBackupIntoAnEmptyDatabase)
{
    m_photoW = 640;
    m_photoH = 480;
    Fixture f = Build("工事一");
    ASSERT_TRUE(f.ok);
    // A building construction, so that its facilities travel with it: a
    // building and a floor of it.
    CString sql;
    sql.Format("UPDATE CONSTRUCTION SET CON_TEKIYO = '国土交通省(営繕工事)' WHERE CON_RECNO = %ld", f.con->ID());
    Exec(sql);
    f.con->Exit();
    f.con->Init(1, 1);
    ASSERT_EQ(f.con->GetEnterKbn(), 7);
    sql.Format("INSERT INTO INSTITUTION (INS_RECNO, CON_RECNO, INS_PARENT, [施設名称]) VALUES (31, %ld, 0, '本館'), "
               "(32, %ld, 31, '一階')",
               f.con->ID(), f.con->ID());
    Exec(sql);
    Content before = Read(db, f.con->ID());
    std::vector<std::string> albumBefore = AlbumPhotos(db, f.con->ID());
    ASSERT_EQ(albumBefore, (std::vector<std::string>{"写真1.JPG", "写真1.JPG", "写真3.JPG", "写真3.JPG"}));

    fs::path removable = m_root / "usb";
    fs::create_directories(removable);
    SetDrives("R=" + removable.string() + ";R.type=removable;R.serial=0BADCAFE");
    Driver whole;
    ASSERT_EQ(whole.Backup(f.con->RootCab(), m_out / "whole"), std::vector<int>{1});
    Driver backup;
    backup.budget = whole.total / 3 + 1000;
    backup.roots[2] = removable;
    std::vector<int> written = backup.Backup(f.con->RootCab(), m_out);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written.back(), 1);
    EXPECT_EQ(Win(backup.folders[1]).substr(0, 3), "R:\\");

    UseFreshDatabase();
    CDBSystem sys(m_dsn + "_2", &db2, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Driver restore;
    EXPECT_EQ(restore.Restore(&sys, backup.folders), std::vector<int>(written.size(), 1));
    ASSERT_GT(restore.con, 0);
    const AfxShownRecord* confirm = Shown("バックアップデータを回復します");
    ASSERT_NE(confirm, nullptr);
    // The first folder's counts, with the note that more folders follow.
    EXPECT_NE(confirm->text.find("\t事業名『事業一』\n\t工事名『工事一』\n"), std::string::npos);
    EXPECT_NE(confirm->text.find("（分割されている場合は１枚目の情報を表示しています）"), std::string::npos);

    Content after = Read(db2, restore.con);
    EXPECT_EQ(after, before);
    EXPECT_EQ(AlbumPhotos(db2, restore.con), albumBefore);
    sql.Format("SELECT f.[施設名称], COALESCE(p.[施設名称], '-') FROM INSTITUTION f LEFT JOIN INSTITUTION p ON "
               "p.INS_RECNO = f.INS_PARENT WHERE f.CON_RECNO = %ld ORDER BY f.INS_RECNO",
               restore.con);
    EXPECT_EQ(Select(db2, sql), (std::vector<std::string>{"本館|-", "一階|本館"}));
    sql.Format("SELECT SUBSTR(ALB_FILENAME, 1, 5) FROM ALBUM WHERE CON_RECNO = %ld", restore.con);
    EXPECT_EQ(Select(db2, sql), std::vector<std::string>{"%Pic%"});
    // Every drawing lies in a drawing box of the construction.
    sql.Format("SELECT COUNT(*) FROM DRAFT d JOIN DRAFTCAB b ON b.DCB_RECNO = d.DCB_RECNO AND b.CON_RECNO = d.CON_RECNO "
               "WHERE d.CON_RECNO = %ld",
               restore.con);
    EXPECT_EQ(Select(db2, sql), std::vector<std::string>{"2"});
    // The access bit of the restore is gone after ExitRestore.
    sql.Format("SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = %ld", restore.con);
    EXPECT_EQ(atoi(Select(db2, sql)[0].c_str()) & 8, 0);

    // The data tree names the new number; its line ends are kept.
    char folder[32], tree[32];
    snprintf(folder, sizeof folder, "Dlv%05ld", restore.con);
    snprintf(tree, sizeof tree, "Dlv%05ld.dlv", restore.con);
    fs::path docs = m_data2 / "documents" / folder;
    std::string text = ReadFile(docs / tree);
    char element[64], path[64];
    snprintf(element, sizeof element, "\t<con_number>%ld</con_number>\r\n", restore.con);
    snprintf(path, sizeof path, "documents\\Dlv%05ld\\sub", restore.con);
    EXPECT_NE(text.find(element), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_EQ(ReadFile(docs / "sub" / "a.pdf"), std::string(3000, 'p'));
}

// A backup restored over the construction of the same name: both
// questions, then the old construction is replaced by a new one.
TEST_P(RestoreTest, OverTheSameNamedConstruction)
{
    Fixture f = Build("工事二");
    ASSERT_TRUE(f.ok);
    Content before = Read(db, f.con->ID());
    long old = f.con->ID();
    Driver backup;
    ASSERT_EQ(backup.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();

    // No to the second question: nothing is replaced.
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    m_hook->AnswerMessageBox(IDYES, "既に同名の工事が存在します。");
    m_hook->AnswerMessageBox(IDNO, "本当に実行してもよろしいですか？");
    Driver no;
    EXPECT_EQ(no.Restore(&sys, backup.folders), std::vector<int>{0});
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", old);
    EXPECT_EQ(N(sql), 4);

    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    m_hook->AnswerMessageBox(IDYES, "既に同名の工事が存在します。");
    m_hook->AnswerMessageBox(IDYES, "本当に実行してもよろしいですか？");
    Driver yes;
    EXPECT_EQ(yes.Restore(&sys, backup.folders), std::vector<int>{1});
    const AfxShownRecord* confirm = Shown("バックアップデータを回復します");
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(confirm->text.find("写真枚数 【4】、参考図数【2】、アルバム数【1】、完成図書ファイル数【2】\n\n"),
              std::string::npos);
    EXPECT_EQ(yes.ent, 1);
    EXPECT_EQ(N("SELECT COUNT(*) FROM CONSTRUCTION"), 1);
    EXPECT_EQ(Read(db, yes.con), before);
}

// A restored copy beside its original: photos and drawings whose
// identifiers are taken get new ones, and the album and the links follow.
TEST_P(RestoreTest, CopyBesideItsOriginalGetsNewIdentities)
{
    Fixture f = Build("工事三");
    ASSERT_TRUE(f.ok);
    std::vector<std::string> albumBefore = AlbumPhotos(db, f.con->ID());
    Driver backup;
    ASSERT_EQ(backup.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    CString sql;
    sql.Format("UPDATE CONSTRUCTION SET [工事名称] = '改名' WHERE CON_RECNO = %ld", f.con->ID());
    Exec(sql);
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Driver restore;
    EXPECT_EQ(restore.Restore(&sys, backup.folders), std::vector<int>{1});
    sql.Format("SELECT COUNT(*) FROM PICTURE a JOIN PICTURE b ON a.[写真GUID] = b.[写真GUID] WHERE a.CON_RECNO = %ld "
               "AND b.CON_RECNO = %ld",
               f.con->ID(), restore.con);
    EXPECT_EQ(N(sql), 0);
    sql.Format("SELECT COUNT(*) FROM DRAFT a JOIN DRAFT b ON a.[参考図GUID] = b.[参考図GUID] WHERE a.CON_RECNO = %ld "
               "AND b.CON_RECNO = %ld",
               f.con->ID(), restore.con);
    EXPECT_EQ(N(sql), 0);
    sql.Format("SELECT COUNT(DISTINCT [参考図GUID]) FROM DRAFT WHERE CON_RECNO = %ld", restore.con);
    EXPECT_EQ(N(sql), 2);
    EXPECT_EQ(AlbumPhotos(db, restore.con), albumBefore);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK l JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = %ld "
               "JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] AND d.CON_RECNO = %ld WHERE l.CON_RECNO = %ld",
               restore.con, restore.con, restore.con);
    EXPECT_EQ(N(sql), 3);
}

// An older backup: old column names, the owner text from CON_USER, drawings
// known by name only, and photos that name their drawings in columns of
// their own, which become links.
TEST_P(RestoreTest, OlderBackup)
{
    fs::path dir = m_out / "old";
    Head(dir);
    // One photo lies under a key of its own: the photo folder entry follows
    // it during the restore and is put back afterwards.
    CString key = "Old", folder = Win(m_root / "olddata").c_str();
    RegSetDir(key, folder);
    for (const char* name : {"DRA00005.JPG", "DRA00006.JPG", "PIC00001.JPG", "PIC00002.JPG", "PIC00003.JPG"})
        WriteFile(dir / name, Jpeg(16, 16, name[3] + name[7]));
    Table(dir, "DRAFT",
          {"DRA_RECNO INTEGER", "CON_RECNO INTEGER", "DRA_NAME CHAR", "DRA_SAVEPATH CHAR", "DRA_LABEL CHAR"},
          {{"5", "12", "平面図", "%Pic%drafld0000\\DRA00005.JPG", "[0][3]"},
           {"6", "12", "詳細図", "%Pic%drafld0000\\DRA00006.JPG", "[0][3]"}});
    Table(dir, "PICTURE",
          {"PIC_RECNO INTEGER", "CAB_RECNO INTEGER", "CON_RECNO INTEGER", "PIC_SAVEPATH CHAR", "写真GUID CHAR",
           "写真ファイル名 CHAR", "参考図１ CHAR", "参考図２ CHAR", "参考図３ CHAR", "付加情報予備 CHAR"},
          {{"1", "101", "12", "%Pic%picfld0000\\PIC00001.JPG", "g-1", "一.jpg", "平面図", "", "詳細図", "北側"},
           {"2", "101", "12", "%Pic%picfld0000\\PIC00002.JPG", "g-2", "二.jpg", "", "平面図", "", "南側"},
           {"3", "101", "12", "%Old%PIC00003.JPG", "g-3", "三.jpg", "無い図", "", "", ""}});
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Driver d;
    ASSERT_EQ(RestoreFrom(dir, d), std::vector<int>{1});
    EXPECT_EQ(PictureKey(), "Pic");
    EXPECT_TRUE(fs::exists(m_root / "olddata" / "picfld0000"));   // the photo went to its key's folder
    CString sql;
    sql.Format("SELECT CON_TEKIYO, [住所1] FROM CONSTRUCTION WHERE CON_RECNO = %ld", d.con);
    EXPECT_EQ(Select(db, sql), std::vector<std::string>{"国土交通省(一般土木)|旧箇所"});
    sql.Format("SELECT [参考図タイトル], [参考図ファイル日本語名], COALESCE([付加情報予備], '') FROM DRAFT WHERE CON_RECNO "
               "= %ld ORDER BY DRA_RECNO",
               d.con);
    EXPECT_EQ(Select(db, sql), (std::vector<std::string>{"平面図|平面図.JPG|北側", "詳細図|詳細図.JPG|"}));
    sql.Format("SELECT COUNT(DISTINCT [参考図GUID]) FROM DRAFT WHERE CON_RECNO = %ld AND [参考図GUID] <> ''", d.con);
    EXPECT_EQ(N(sql), 2);
    sql.Format("SELECT p.[写真ファイル日本語名], d.[参考図タイトル], l.DLK_SORT FROM DRAFTLINK l JOIN PICTURE p ON "
               "p.[写真GUID] = l.[写真GUID] JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] WHERE l.CON_RECNO = %ld "
               "ORDER BY 3",
               d.con);
    EXPECT_EQ(Select(db, sql), (std::vector<std::string>{"一.jpg|平面図|1", "一.jpg|詳細図|2"}));
}

// Data sets are outside input: a keyed path is only ever a file of the
// data set folder, keys are plain names, a path elsewhere is read only
// after one question for the run, links are never followed, and quotes in
// identifiers and names are only text.
TEST_P(RestoreTest, CraftedDataSetStaysInItsFolder)
{
    fs::path dir = m_out / "crafted";
    Head(dir, "工事'いち\"");
    WriteFile(dir / "inside.jpg", Jpeg(16, 16, 1));
    WriteFile(m_root / "inside.jpg", Jpeg(16, 16, 2));   // beside the data set: never read
    WriteFile(m_root / "secret.jpg", Jpeg(16, 16, 3));
    fs::create_symlink(m_root / "secret.jpg", dir / "link.jpg");
    std::string secret = Win(m_root / "secret.jpg");
    Table(dir, "PICTURE",
          {"PIC_RECNO INTEGER", "CAB_RECNO INTEGER", "CON_RECNO INTEGER", "PIC_SAVEPATH CHAR", "PIC_LABEL CHAR",
           "写真GUID CHAR", "写真ファイル日本語名 CHAR"},
          {{"1", "101", "12", "%Pic%..\\..\\inside.jpg", "[0][3]", "a'b\"c", "上へ.jpg"},
           {"2", "101", "12", secret, "[0][3]", "g2", "外.jpg"},
           {"3", "101", "12", "%..\\x%y.jpg", "[0][3]", "g3", "鍵.jpg"},
           {"4", "101", "12", "%Pic%link.jpg", "[0][3]", "g4", "リンク.jpg"}});
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    m_hook->AnswerMessageBox(IDNO, "外にあるファイルを指している行が 1 件あります。");
    Driver d;
    ASSERT_EQ(RestoreFrom(dir, d), std::vector<int>{1});
    CString sql;
    sql.Format("SELECT [写真GUID], [写真ファイル日本語名], PIC_SAVEPATH FROM PICTURE WHERE CON_RECNO = %ld", d.con);
    std::vector<std::string> rows = Select(db, sql);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(0, rows[0].rfind('|')), "a'b\"c|上へ.jpg");
    EXPECT_EQ(ReadFile(Lin(PhotoFile(atol(Q("SELECT MAX(PIC_RECNO) FROM PICTURE").c_str())))),
              ReadFile(dir / "inside.jpg"));
    sql.Format("SELECT [工事名称] FROM CONSTRUCTION WHERE CON_RECNO = %ld", d.con);
    EXPECT_EQ(Select(db, sql), std::vector<std::string>{"工事'いち\""});
    // The rows left out are named at the end.
    const AfxShownRecord& report = m_hook->Shown().back();
    EXPECT_NE(report.text.find("次のファイルは取り込みませんでした。"), std::string::npos);
    EXPECT_NE(report.text.find(secret), std::string::npos);
    EXPECT_NE(report.text.find("%..\\x%y.jpg"), std::string::npos);
    EXPECT_NE(report.text.find("link.jpg"), std::string::npos);

    // Without its index file, or without schema.ini, nothing is read.
    fs::path bare = m_out / "bare";
    Head(bare, "無印", false);
    Driver none;
    EXPECT_EQ(RestoreFrom(bare, none), std::vector<int>{0});
    fs::remove(dir / "schema.ini");
    Driver noSchema;
    EXPECT_EQ(RestoreFrom(dir, noSchema), std::vector<int>{0});
    EXPECT_EQ(m_hook->Shown().back().text, "処理データの中にschema.iniファイルが見つかりません。");
    EXPECT_EQ(N("SELECT COUNT(*) FROM CONSTRUCTION"), 1);
}

// Photos kept on CD-ROMs are read from the drive whose disc has the
// label's serial number, whatever drive the path names; a disc that is not
// there is asked for, and the photo is left out when the user gives up.
TEST_P(RestoreTest, PhotosOnMedia)
{
    fs::path d = m_root / "cd1", e = m_root / "cd2";
    WriteFile(d / "photos" / "p.jpg", Jpeg(16, 16, 11));
    WriteFile(e / "photos" / "p.jpg", Jpeg(16, 16, 12));   // another disc, same path
    SetDrives("D=" + d.string() + ";D.type=cdrom;D.serial=1A2B3C4D;E=" + e.string() + ";E.type=cdrom;E.serial=11111111");
    fs::path dir = m_out / "media";
    Head(dir);
    Table(dir, "PICTURE",
          {"PIC_RECNO INTEGER", "CAB_RECNO INTEGER", "CON_RECNO INTEGER", "PIC_SAVEPATH CHAR", "PIC_LABEL CHAR",
           "PIC_MEDIA CHAR", "写真GUID CHAR", "写真ファイル日本語名 CHAR"},
          {{"1", "101", "12", "E:\\photos\\p.jpg", "[1A2B3C4D][5]", "DISC1", "m1", "円盤.jpg"},
           {"2", "101", "12", "E:\\photos\\gone.jpg", "[1A2B3C4D][5]", "DISC1", "m2", "無.jpg"}});
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    m_hook->AnswerMessageBox(IDCANCEL, "ＣＤ－ＲＯＭ 『DISC1』 を挿入してください。\n準備ができましたら");
    Driver r;
    ASSERT_EQ(RestoreFrom(dir, r), std::vector<int>{1});
    CString sql;
    sql.Format("SELECT PIC_RECNO FROM PICTURE WHERE CON_RECNO = %ld", r.con);
    std::vector<std::string> rows = Select(db, sql);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ReadFile(Lin(PhotoFile(atol(rows[0].c_str())))), ReadFile(d / "photos" / "p.jpg"));
    EXPECT_EQ(r.pauses, (std::vector<int>{0, 1, 0, 1}));   // the confirmation, then the medium prompt
}

// An engine left over without ExitRestore is ended by the next
// InitRestore: the construction does not keep the restore's access bit.
TEST_P(RestoreTest, LeftoverEngineIsReleased)
{
    fs::path dir = m_out / "head";
    Head(dir);
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    InitRestore(&sys, 0);
    std::string folder = Win(dir);
    Driver d;
    ASSERT_EQ(OnWorker([&] {
                  return StartRestore(&d, folder.c_str(), Driver::Continue, Driver::Progress, Driver::Status,
                                      Driver::Pause, 1);
              }),
              1);
    long ent = 0, con = 0;
    GetEntConID(ent, con);
    ASSERT_GT(con, 0);
    CString sql;
    sql.Format("SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = %ld", con);
    EXPECT_EQ(N(sql) & 8, 8);
    InitRestore(&sys, 0);
    EXPECT_EQ(N(sql) & 8, 0);
    ExitRestore();
}

// A box table continued in the next folder starts below level 1: those
// rows go under their parents restored from the first folder, never under
// boxes of missing names; a drawing whose file is not in the data set is
// left out like a photo.
TEST_P(RestoreTest, BoxesContinuedInTheNextFolder)
{
    fs::path one = m_out / "Disk1", two = m_out / "Disk2";
    fs::create_directories(one);
    WriteFile(one / "BACKUP.INF", "1,00000002,0\r\n1,0,1,0\r\nVer7.5\r\n");
    Table(one, "ENTERPRISE", {"ENT_RECNO INTEGER", "ENT_NAME CHAR"}, {{"9", "旧事業"}});
    Table(one, "CONSTRUCTION",
          {"CON_RECNO INTEGER", "ENT_RECNO INTEGER", "工事名称 CHAR", "CON_USER INTEGER", "工事箇所 CHAR"},
          {{"12", "9", "旧工事", "63", "旧箇所"}});
    Table(one, "CABINET",
          {"CAB_RECNO INTEGER", "CAB_PARENT INTEGER", "CON_RECNO INTEGER", "CAB_NAME CHAR", "BKRS_LEVEL INTEGER"},
          {{"100", "0", "12", "旧工事", "0"}, {"101", "100", "12", "箱", "1"}, {"102", "101", "12", "中", "2"}});
    fs::create_directories(two);
    WriteFile(two / "BACKUP.INF", "2,00000002,1\r\n1,0,1,0\r\nVer7.5\r\n");
    Table(two, "CABINET",
          {"CAB_RECNO INTEGER", "CAB_PARENT INTEGER", "CON_RECNO INTEGER", "CAB_NAME CHAR", "BKRS_LEVEL INTEGER"},
          {{"103", "102", "12", "奥", "3"}, {"104", "101", "12", "隣", "2"}});
    Table(two, "DRAFT",
          {"DRA_RECNO INTEGER", "CON_RECNO INTEGER", "DRA_SAVEPATH CHAR", "参考図GUID CHAR", "参考図タイトル CHAR"},
          {{"5", "12", "%Pic%drafld0000\\DRA00005.JPG", "d-5", "無い図"}});
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Driver d;
    ASSERT_EQ(d.Restore(&sys, {one, two}), (std::vector<int>{1, 1}));
    CString sql;
    sql.Format("SELECT b.CAB_NAME, p.CAB_NAME FROM CABINET b JOIN CABINET p ON p.CAB_RECNO = b.CAB_PARENT WHERE "
               "b.CON_RECNO = %ld ORDER BY b.CAB_RECNO",
               d.con);
    EXPECT_EQ(Select(db, sql), (std::vector<std::string>{"箱|旧工事", "中|箱", "奥|中", "隣|箱"}));
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = %ld AND (CAB_NAME IS NULL OR CAB_NAME = '')", d.con);
    EXPECT_EQ(N(sql), 0);
    sql.Format("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = %ld", d.con);
    EXPECT_EQ(N(sql), 0);
}

// The users who have the backup's construction open stand in the way.
TEST_P(RestoreTest, CheckRestoreCountsUsers)
{
    Fixture f = Build("工事四");
    ASSERT_TRUE(f.ok);
    Driver backup;
    ASSERT_EQ(backup.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    CDBSystem sys(m_dsn, &db, 1, 0, 0);
    sys.Init();
    std::string folder = Win(backup.folders[0]);
    EXPECT_EQ(CheckRestore(folder.c_str()), 0);   // no engine
    InitRestore(&sys, 0);
    EXPECT_EQ(CheckRestore(folder.c_str()), 0);
    CString sql;
    sql.Format("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME, CON_RECNO) VALUES ('other', 0, 'o', %ld)", f.con->ID());
    Exec(sql);
    EXPECT_EQ(CheckRestore(folder.c_str()), 1);
    std::string elsewhere = Win(m_out);
    EXPECT_EQ(CheckRestore(elsewhere.c_str()), 0);
    ExitRestore();
}

// Photos are written many to a statement: 230 rows go in whole and in
// order, whatever their neighbours hold (quotes, empty text, empty numbers
// kept NULL), numbered one after another. On the server a row the table
// refuses (an identifier longer than its column) fails the restore, and the
// rows that did go in are the data set's first ones with their own values.
TEST_P(RestoreTest, ManyPhotosGoInWholeAndInOrder)
{
    const int count = 230;
    const std::string jpeg = Jpeg(16, 16, 7);
    auto rowsOf = [&](const fs::path& dir, const char* con, int tooLong) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> expected;
        for (int i = 1; i <= count; ++i) {
            char file[16];
            snprintf(file, sizeof file, "P%03d.JPG", i);
            WriteFile(dir / file, jpeg);
            std::string n = std::to_string(i);
            std::string guid = i % 4 == 0 ? "g'" + n + "\"" : "g" + n;
            if (i == tooLong) guid = std::string(200, 'x');
            std::string title = i % 3 == 0 ? "" : "写'真\"" + n;
            std::string sort = i % 5 == 0 ? "" : n;
            rows.push_back({n, "101", "12", "%Pic%picfld0000\\" + std::string(file), "[0][3]", guid, title, sort});
            expected.push_back(guid + "|" + title + "|" + (sort.empty() ? "NULL" : sort));
        }
        Head(dir, con);
        Table(dir, "PICTURE",
              {"PIC_RECNO INTEGER", "CAB_RECNO INTEGER", "CON_RECNO INTEGER", "PIC_SAVEPATH CHAR", "PIC_LABEL CHAR",
               "写真GUID CHAR", "写真ファイル日本語名 CHAR", "PIC_SORT INTEGER"},
              rows);
        return expected;
    };
    auto restored = [&](long con) {
        CString sql;
        sql.Format("SELECT [写真GUID], [写真ファイル日本語名], COALESCE(CAST(PIC_SORT AS VARCHAR(10)), 'NULL') FROM "
                   "PICTURE WHERE CON_RECNO = %ld ORDER BY PIC_RECNO",
                   con);
        return Select(db, sql);
    };

    std::vector<std::string> expected = rowsOf(m_out / "many", "多数", 0);
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Driver d;
    ASSERT_EQ(RestoreFrom(m_out / "many", d), std::vector<int>{1});
    EXPECT_EQ(restored(d.con), expected);
    CString sql;
    sql.Format("SELECT MAX(PIC_RECNO) - MIN(PIC_RECNO) + 1 FROM PICTURE WHERE CON_RECNO = %ld", d.con);
    EXPECT_EQ(N(sql), count);

    if (GetParam() != dbms::Engine::PostgreSQL) return;   // SQLite keeps a value of any length
    // The refused row lies in the last rows written, after the loop.
    // The photos restored above go, so that no identifier is taken.
    expected = rowsOf(m_out / "refused", "拒否", 210);
    Exec("DELETE FROM PICTURE");
    m_hook->AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    Driver r;
    EXPECT_EQ(RestoreFrom(m_out / "refused", r), std::vector<int>{0});
    std::vector<std::string> got = Select(db, "SELECT [写真GUID], [写真ファイル日本語名], "
                                             "COALESCE(CAST(PIC_SORT AS VARCHAR(10)), 'NULL') FROM PICTURE ORDER BY PIC_RECNO");
    ASSERT_LT(got.size(), 210u);
    EXPECT_EQ(got, std::vector<std::string>(expected.begin(), expected.begin() + got.size()));
}

// Restores of 150 photos killed at random moments by another client: once
// the next restore has settled what a kill left, every photo file of the
// data folder is named by a row and every row's file is there.
TEST_P(RestoreTest, KilledRestoresLeaveWholePhotosOrNothing)
{
    const char* runner = getenv("XFER_RUNNER");
    ASSERT_NE(runner, nullptr) << "the transfer runner is not given";
    const std::string jpeg = Jpeg(64, 48, 3);
    auto argsOf = [&](int run) {
        const fs::path dir = m_out / ("k" + std::to_string(run));
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= 150; ++i) {
            char file[16];
            snprintf(file, sizeof file, "P%03d.JPG", i);
            WriteFile(dir / file, jpeg);
            const std::string n = std::to_string(i);
            rows.push_back({n, "101", "12", "%Pic%picfld0000\\" + std::string(file), "[0][3]", "g" + n, "写真" + n, n});
        }
        Head(dir, ("工事" + std::to_string(run)).c_str());
        Table(dir, "PICTURE",
              {"PIC_RECNO INTEGER", "CAB_RECNO INTEGER", "CON_RECNO INTEGER", "PIC_SAVEPATH CHAR", "PIC_LABEL CHAR",
               "写真GUID CHAR", "写真ファイル日本語名 CHAR", "PIC_SORT INTEGER"},
              rows);
        return std::vector<std::string>{runner, m_test->Connect(), (LPCTSTR)m_dsn, "restore", Win(dir)};
    };
    KillCounts c;
    ASSERT_TRUE(KillLoop(argsOf, c));
    std::printf("restore kills: %d; left a file no row names: %d (%d after the next restore); a row without its "
                "file: %d\n",
                c.kills, c.loneAfterKill, c.loneAfterNext, c.missing);
    EXPECT_EQ(c.loneAfterNext, 0);
    EXPECT_EQ(c.missing, 0);
    EXPECT_GE(N("SELECT COUNT(*) FROM PICTURE"), 300);   // the first and the last run whole
}

INSTANTIATE_ON_BOTH_ENGINES(RestoreTest);
