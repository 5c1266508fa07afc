// Imports: an exported box tree into a box of another construction, and a
// backup into the open construction.
#include "CsvTableFile.h"
#include "DlgDBKey.h"
#include "Recset.h"
#include "xfertest.h"

using namespace xfertest;

class ImportTest : public XferTest {
protected:
    std::vector<int> Import(CCabinet* target, const std::vector<fs::path>& folders, Driver& d)
    {
        std::vector<int> results;
        InitImport(target);
        for (const fs::path& f : folders) {
            std::string win = Win(f);
            int r = OnWorker([&] {
                return StartImport(&d, win.c_str(), Driver::Continue, Driver::Progress, Driver::Status,
                                   Driver::Pause);
            });
            results.push_back(r);
            if (r != 1) break;
        }
        ExitImport();
        return results;
    }
    std::vector<int> ImportCon(CConstruction* con, const std::vector<fs::path>& folders, Driver& d)
    {
        std::vector<int> results;
        InitImportCon(NULL, con);
        for (size_t i = 0; i < folders.size(); ++i) {
            std::string win = Win(folders[i]);
            int last = i + 1 == folders.size();
            int r = OnWorker([&] {
                return StartImportCon(&d, win.c_str(), Driver::Continue, Driver::Progress, Driver::Status,
                                      Driver::Pause, last);
            });
            results.push_back(r);
            if (r != 1) break;
        }
        ExitImportCon();
        return results;
    }
    // A photo's file renamed to ".gif", made a real GIF when real is set.
    void MakeGif(long photo, bool real)
    {
        CString path = PhotoFile(photo);
        CString gif = path.Left(path.GetLength() - 4) + ".gif";
        fs::rename(Lin(path), Lin(gif));
        if (real) WriteFile(Lin(gif), std::string("GIF89a") + std::string(40, '\0'));
        CString stored = gif, sql;
        CollapseKeyPath(stored);
        sql.Format("UPDATE PICTURE SET PIC_SAVEPATH = '%s' WHERE PIC_RECNO = %ld", (LPCTSTR)stored, photo);
        Exec(sql);
    }
    // Boxes of a construction as "name<parent name" lines, in name order.
    std::vector<std::string> Boxes(CDatabase& c, long con)
    {
        CString sql;
        sql.Format("SELECT b.CAB_NAME, COALESCE(p.CAB_NAME, '-') FROM CABINET b LEFT JOIN CABINET p ON p.CAB_RECNO = "
                   "b.CAB_PARENT WHERE b.CON_RECNO = %ld AND b.CAB_PARENT >= 0 ORDER BY b.CAB_RECNO",
                   con);
        return Select(c, sql);
    }
};

// An exported tree lands below the chosen box, which keeps its name and
// place; a second import adds the photos again but no drawing twice, and
// the links name the new photos.
TEST_P(ImportTest, ExportedTreeImportedTwice)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    Driver exp;
    ASSERT_EQ(exp.Export(f.a, m_out), std::vector<int>{1});

    UseFreshDatabase();
    Exec2("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    CEnterprise ent(1, &db2);
    ent.Init(0);
    CConstruction* con = ent.CreateItem("先工事", NULL, 1);
    ASSERT_NE(con, nullptr);
    con->Init(1, 1);
    CCabinet* r = con->RootCab()->CreateCab("R", 0);
    CCabinet* t = r->CreateCab("T", 0);
    ASSERT_TRUE(r && t);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
        Driver d;
        EXPECT_EQ(Import(t, exp.folders, d), std::vector<int>{1});
        EXPECT_EQ(Boxes(db2, con->ID()), (std::vector<std::string>{"先工事|-", "R|先工事", "T|R", "箱A1|T"}));
        CString sql;
        sql.Format("SELECT b.CAB_NAME, COUNT(*) FROM PICTURE p JOIN CABINET b ON b.CAB_RECNO = p.CAB_RECNO WHERE "
                   "p.CON_RECNO = %ld GROUP BY b.CAB_NAME ORDER BY 1",
                   con->ID());
        EXPECT_EQ(Select(db2, sql),
                  (std::vector<std::string>{"T|" + std::to_string(2 * run), "箱A1|" + std::to_string(run)}));
        sql.Format("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = %ld", con->ID());
        EXPECT_EQ(Select(db2, sql), std::vector<std::string>{"1"});
        sql.Format("SELECT COUNT(*) FROM DRAFTLINK l JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = %ld "
                   "JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] AND d.CON_RECNO = %ld",
                   con->ID(), con->ID());
        EXPECT_EQ(Select(db2, sql), std::vector<std::string>{std::to_string(2 * run)});
        sql.Format("SELECT COUNT(DISTINCT [写真GUID]) FROM PICTURE WHERE CON_RECNO = %ld", con->ID());
        EXPECT_EQ(Select(db2, sql), std::vector<std::string>{std::to_string(3 * run)});
        // The second import's photos follow the first ones in their box.
        sql.Format("SELECT p.PIC_SORT FROM PICTURE p JOIN CABINET b ON b.CAB_RECNO = p.CAB_RECNO WHERE b.CAB_NAME = 'T' "
                   "ORDER BY p.PIC_RECNO");
        std::vector<std::string> sorts = Select(db2, sql);
        if (run == 2) {
            EXPECT_EQ(sorts, (std::vector<std::string>{"1", "2", "3", "4"}));
        }
    }
    con->Exit();
    ent.Exit();
}

// Box rows of levels 0, 1, 2, 1 put the second level-1 box beside the
// first; boxes whose names exist are merged.
TEST_P(ImportTest, BoxLevelsPlaceBoxes)
{
    CConstruction* con = NewConstruction("工事");
    ASSERT_NE(con, nullptr);
    CCabinet* x = con->RootCab()->CreateCab("X", 0);
    CCabinet* a = x->CreateCab("A", 0);
    ASSERT_NE(a->CreateCab("B", 0), nullptr);
    ASSERT_NE(x->CreateCab("C", 0), nullptr);
    Driver exp;
    ASSERT_EQ(exp.Export(x, m_out, 1), std::vector<int>{1});
    CCabinet* t = con->RootCab()->CreateCab("T", 0);
    ASSERT_NE(t->CreateCab("C", 0), nullptr);   // merged, not doubled
    m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
    Driver d;
    EXPECT_EQ(Import(t, exp.folders, d), std::vector<int>{1});
    EXPECT_EQ(Boxes(db, con->ID()), (std::vector<std::string>{"工事|-", "X|工事", "A|X", "B|A", "C|X", "T|工事", "C|T",
                                                               "A|T", "B|A"}));
    EXPECT_EQ(Select(db, "SELECT CAB_NAME FROM CABINET WHERE CAB_RECNO = " + CString(std::to_string(t->ID()).c_str())),
              std::vector<std::string>{"T"});
}

// A data set of an older version, without its link table, is refused.
TEST_P(ImportTest, OlderExportIsRefused)
{
    CConstruction* con = NewConstruction("工事");
    ASSERT_NE(con, nullptr);
    Driver exp;
    ASSERT_EQ(exp.Export(con->RootCab(), m_out, 1), std::vector<int>{1});
    fs::remove(exp.folders[0] / "DRAFTLINK");
    Driver d;
    EXPECT_EQ(Import(con->RootCab(), exp.folders, d), std::vector<int>{0});
    EXPECT_EQ(m_hook->Shown().back().text, "旧バージョンで作成されたデータのためインポートすることができません。");
}

// Refused image files: a ".gif" that is a GIF is refused with a message;
// one that is not is imported. A link of a photo that was not imported is
// not added.
TEST_P(ImportTest, RefusedImageFiles)
{
    Fixture f = Build("工事");
    ASSERT_TRUE(f.ok);
    // The first photo's file becomes a real GIF, the second a JPEG named .gif.
    MakeGif(f.photos[0], true);
    MakeGif(f.photos[1], false);
    CString sql;
    Driver exp;
    ASSERT_EQ(exp.Export(f.a, m_out), std::vector<int>{1});
    CConstruction* other = NewConstruction("別工事");
    ASSERT_NE(other, nullptr);
    m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
    Driver d;
    EXPECT_EQ(Import(other->RootCab(), exp.folders, d), std::vector<int>{1});
    bool refused = false;
    for (const AfxShownRecord& r : m_hook->Shown())
        refused = refused || (r.text.find("は未サポートのファイルです。") != std::string::npos && r.icon == MB_ICONERROR);
    EXPECT_TRUE(refused);
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", other->ID());
    EXPECT_EQ(N(sql), 2);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = %ld", other->ID());
    EXPECT_EQ(N(sql), 1);   // the link of the refused photo is not added
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK l WHERE l.CON_RECNO = %ld AND NOT EXISTS (SELECT 1 FROM PICTURE p "
               "WHERE p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = l.CON_RECNO)",
               other->ID());
    EXPECT_EQ(N(sql), 0);
}

// Box information copied into imported photos, with the automatic title:
// "工種" A, "種別" empty, "細別" C and the separator ":" give "A:C".
TEST_P(ImportTest, BoxInformationAndAutomaticTitle)
{
    Fixture f = Build("工事");
    ASSERT_TRUE(f.ok);
    CString sql;
    sql.Format("UPDATE PICTURE SET [写真タイトル] = NULL, [写真ファイル日本語名] = NULL WHERE CON_RECNO = %ld", f.con->ID());
    Exec(sql);
    // The exported box's values come with it onto the target box.
    sql.Format("UPDATE CABINET SET [工種] = 'A', [種別] = NULL, [細別] = 'C' WHERE CAB_RECNO = %ld", f.a1->ID());
    Exec(sql);
    Driver exp;
    ASSERT_EQ(exp.Export(f.a1, m_out), std::vector<int>{1});
    CConstruction* other = NewConstruction("別工事");
    ASSERT_NE(other, nullptr);
    CCabinet* t = other->RootCab()->CreateCab("T", 0);
    CDBSystem::m_CopyMove = 1;
    CDBSystem::m_AutoTitle = 3;
    CDBSystem::m_TitleSep = 1;
    m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
    Driver d;
    EXPECT_EQ(Import(t, exp.folders, d), std::vector<int>{1});
    sql.Format("SELECT [写真タイトル], [工種], [細別] FROM PICTURE WHERE CON_RECNO = %ld", other->ID());
    EXPECT_EQ(Select(db, sql), std::vector<std::string>{"A:C|A|C"});
}

// A backup split over three folders imported into another construction:
// boxes merged by name, new identities, links and the album following
// them, an album name already taken numbered.
TEST_P(ImportTest, BackupIntoTheOpenConstruction)
{
    m_photoW = 640;
    m_photoH = 480;
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    Driver whole;
    ASSERT_EQ(whole.Backup(f.con->RootCab(), m_out / "whole"), std::vector<int>{1});
    Driver backup;
    backup.budget = whole.total / 3 + 1000;
    std::vector<int> written = backup.Backup(f.con->RootCab(), m_out);
    ASSERT_GE(written.size(), 3u);

    CConstruction* con = NewConstruction("先工事");
    ASSERT_NE(con, nullptr);
    ASSERT_NE(con->RootCab()->CreateCab("箱B", 0), nullptr);
    ASSERT_GT(AddAlbum(con, "アルバム1", {}), 0);
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容のバックアップデータ");
    Driver d;
    EXPECT_EQ(ImportCon(con, backup.folders, d), std::vector<int>(written.size(), 1));
    EXPECT_NE(Shown("（分割されている場合は１枚目の情報を表示しています）"), nullptr);
    EXPECT_EQ(Boxes(db, con->ID()),
              (std::vector<std::string>{"元工事|-", "箱B|元工事", "箱A|元工事", "箱A1|箱A"}));
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE a JOIN PICTURE b ON a.[写真GUID] = b.[写真GUID] WHERE a.CON_RECNO = %ld "
               "AND b.CON_RECNO = %ld",
               f.con->ID(), con->ID());
    EXPECT_EQ(N(sql), 0);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK l JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = %ld "
               "JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] AND d.CON_RECNO = %ld WHERE l.CON_RECNO = %ld",
               con->ID(), con->ID(), con->ID());
    EXPECT_EQ(N(sql), 3);
    sql.Format("SELECT ALB_NAME, ALB_FILENAME FROM ALBUM WHERE CON_RECNO = %ld ORDER BY ALB_RECNO", con->ID());
    std::vector<std::string> albums = Select(db, sql);
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[1].substr(0, albums[1].find('|')), "アルバム1(1)");
    std::string stored = albums[1].substr(albums[1].find('|') + 1);
    std::vector<std::string> guids = AlbumGuids(stored.c_str());
    EXPECT_EQ(guids.size(), 4u);
    for (const std::string& guid : guids) {
        sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND [写真GUID] = '%s'", con->ID(), guid.c_str());
        EXPECT_EQ(N(sql), 1) << guid;
    }
}

// A backup link whose photo was refused goes after the last disk, unless
// the construction holds a photo with that identity (a backup imported
// into its own construction); the links held before stay as they were.
TEST_P(ImportTest, LinkOfARefusedPhotoStaysOnlyWhereItsPhotoIs)
{
    Fixture f = Build("工事");
    ASSERT_TRUE(f.ok);
    MakeGif(f.photos[0], true);   // photo 0 has a link to the plan drawing
    Driver backup;
    ASSERT_EQ(backup.Backup(f.con->RootCab(), m_out), std::vector<int>{1});
    CString sql;
    sql.Format("SELECT DLK_RECNO, [写真GUID], [参考図GUID] FROM DRAFTLINK WHERE CON_RECNO = %ld ORDER BY DLK_RECNO",
               f.con->ID());
    const std::vector<std::string> before = Select(db, sql);
    ASSERT_EQ(before.size(), 3u);

    CConstruction* other = NewConstruction("別工事");
    ASSERT_NE(other, nullptr);
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容のバックアップデータ");
    Driver d;
    EXPECT_EQ(ImportCon(other, backup.folders, d), std::vector<int>{1});
    CString dangling;
    dangling.Format("SELECT COUNT(*) FROM DRAFTLINK l WHERE l.CON_RECNO = %ld AND NOT EXISTS (SELECT 1 FROM PICTURE p "
                    "WHERE p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = l.CON_RECNO)",
                    other->ID());
    EXPECT_EQ(N(dangling), 0);
    CString count;
    count.Format("SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = %ld", other->ID());
    EXPECT_EQ(N(count), 2);

    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容のバックアップデータ");
    Driver self;
    EXPECT_EQ(ImportCon(f.con, backup.folders, self), std::vector<int>{1});
    std::vector<std::string> after = Select(db, sql);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3), before);
    // The refused photo's link names the photo and drawing it named before.
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = %ld AND [写真GUID] = '%s'", f.con->ID(),
               (LPCTSTR)f.guids[0]);
    EXPECT_EQ(N(sql), 2);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK l WHERE l.CON_RECNO = %ld AND NOT EXISTS (SELECT 1 FROM DRAFT d "
               "WHERE d.[参考図GUID] = l.[参考図GUID] AND d.CON_RECNO = l.CON_RECNO)",
               f.con->ID());
    EXPECT_EQ(N(sql), 0);
}

// A key without a folder here is asked for once: the key chosen for all
// files replaces it in every later path, and the photo folder entry is
// what it was after the run. Cancelling the question stops the import.
TEST_P(ImportTest, MissingKeyIsAskedForOnce)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    Driver exp;
    ASSERT_EQ(exp.Export(f.a, m_out), std::vector<int>{1});
    fs::path table = exp.folders[0] / "PICTURE";
    std::string bytes = ReadFile(table);
    for (size_t at; (at = bytes.find("%Pic%")) != std::string::npos;) bytes.replace(at, 5, "%K1%");
    WriteFile(table, bytes);
    // A data set edited by hand carries no table index (as one written
    // before the index existed).
    fs::remove(exp.folders[0] / "TABLES.INF");
    CConstruction* other = NewConstruction("別工事");
    ASSERT_NE(other, nullptr);

    m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
    m_hook->AnswerDialog(IDD_DBKEY, IDCANCEL);
    Driver cancelled;
    EXPECT_EQ(Import(other->RootCab(), exp.folders, cancelled), std::vector<int>{0});

    std::string message;
    int asked = 0;
    m_hook->AnswerMessageBox(IDYES, "の子階層に以下の内容のエクスポートデータ");
    m_hook->AnswerDialog(IDD_DBKEY, [&](CDialog* dlg) {
        ++asked;
        message = AfxTestHook::GetText(dlg, IDC_DBKEY_MESSAGE);
        return AfxTestHook::Click(dlg, IDOK);   // the photo folder's key, for every file
    });
    Driver d;
    EXPECT_EQ(Import(other->RootCab(), exp.folders, d), std::vector<int>{1});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(message, "写真フォルダキー『K1』が見つかりません。\n別なキーを指定するか、キーの位置を指定してください。");
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", other->ID());
    EXPECT_EQ(N(sql), 3);
    EXPECT_EQ(PictureKey(), "Pic");
}

// An older backup into the open construction: drawings known by name get
// identities, and the photos' drawing names become links to them.
TEST_P(ImportTest, OlderBackupIntoTheOpenConstruction)
{
    fs::path dir = m_out / "old";
    Head(dir);
    for (const char* name : {"DRA00005.JPG", "PIC00001.JPG"}) WriteFile(dir / name, Jpeg(16, 16, name[3]));
    Table(dir, "DRAFT", {"DRA_RECNO INTEGER", "CON_RECNO INTEGER", "DRA_NAME CHAR", "DRA_SAVEPATH CHAR"},
          {{"5", "12", "平面図", "%Pic%drafld0000\\DRA00005.JPG"}});
    Table(dir, "PICTURE",
          {"PIC_RECNO INTEGER", "CAB_RECNO INTEGER", "CON_RECNO INTEGER", "PIC_SAVEPATH CHAR", "写真GUID CHAR",
           "参考図１ CHAR", "参考図２ CHAR", "参考図３ CHAR", "付加情報予備 CHAR"},
          {{"1", "101", "12", "%Pic%picfld0000\\PIC00001.JPG", "g-1", "", "平面図", "", ""}});
    CConstruction* con = NewConstruction("先工事");
    ASSERT_NE(con, nullptr);
    m_hook->AnswerMessageBox(IDYES, "現在編集中の工事に以下の内容のバックアップデータ");
    Driver d;
    EXPECT_EQ(ImportCon(con, {dir}, d), std::vector<int>{1});
    CString sql;
    sql.Format("SELECT d.[参考図タイトル], d.[参考図ファイル日本語名], l.DLK_SORT, b.CAB_NAME FROM DRAFTLINK l JOIN DRAFT d "
               "ON d.[参考図GUID] = l.[参考図GUID] JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] JOIN CABINET b ON "
               "b.CAB_RECNO = p.CAB_RECNO WHERE l.CON_RECNO = %ld",
               con->ID());
    EXPECT_EQ(Select(db, sql), std::vector<std::string>{"平面図|平面図.JPG|1|箱"});
}

// Damaged data sets: the restore and both imports check every table and
// its rows against the folder's table index before they change anything,
// and refuse a damaged set with its fault named; the intact set goes in.
TEST_P(ImportTest, DamagedDataSetsAreRefusedBeforeAnythingChanges)
{
    Fixture f = Build("元工事");
    ASSERT_TRUE(f.ok);
    Driver backup, exp;
    ASSERT_EQ(backup.Backup(f.con->RootCab(), m_out / "b"), std::vector<int>{1});
    ASSERT_EQ(exp.Export(f.a, m_out / "e"), std::vector<int>{1});
    CConstruction* target = NewConstruction("先工事");
    ASSERT_NE(target, nullptr);

    auto edit = [](const fs::path& file, const std::function<void(std::string&)>& change) {
        std::string bytes = ReadFile(file);
        change(bytes);
        WriteFile(file, bytes);
    };
    auto cutLastRow = [&](const fs::path& file) {
        edit(file, [](std::string& b) { b.erase(b.rfind("\r\n", b.size() - 3) + 2); });
    };
    auto replace = [&](const fs::path& file, const std::string& from, const std::string& to) {
        edit(file, [&](std::string& b) {
            size_t at = b.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            b.replace(at, from.size(), to);
        });
    };
    struct Case {
        const char* name;
        bool exported;   // the case damages the exported box set (else the backup)
        std::function<void(const fs::path&)> damage;
        const char* fault;
    };
    const Case cases[] = {
        {"a photo row cut off", false, [&](const fs::path& d) { cutLastRow(d / "PICTURE"); },
         "PICTURE の行数が 4 行のはずが 3 行です。"},
        {"the album table gone", false, [&](const fs::path& d) { fs::remove(d / "ALBUM"); }, "ALBUM がありません。"},
        {"the album section gone from schema.ini", false,
         [&](const fs::path& d) {
             edit(d / "schema.ini", [](std::string& b) { b.erase(b.find("[ALBUM]")); });
         },
         "schema.ini の内容が記録と違います。"},
        {"schema.ini empty", false, [&](const fs::path& d) { WriteFile(d / "schema.ini", ""); },
         "schema.ini の内容が記録と違います。"},
        {"schema.ini gone", false, [&](const fs::path& d) { fs::remove(d / "schema.ini"); }, "schema.ini がありません。"},
        {"a value changed in place", false, [&](const fs::path& d) { replace(d / "DRAFT", "平面図", "立面図"); },
         "DRAFT の内容が記録と違います。"},
        {"a row added", false,
         [&](const fs::path& d) { edit(d / "ALBUM", [](std::string& b) { b += b.substr(b.find("\r\n") + 2); }); },
         "ALBUM の行数が 1 行のはずが 2 行です。"},
        {"the index cut short", false, [&](const fs::path& d) { cutLastRow(d / "TABLES.INF"); },
         "TABLES.INF が壊れています。"},
        {"the index empty", false, [&](const fs::path& d) { WriteFile(d / "TABLES.INF", ""); },
         "TABLES.INF が壊れています。"},
        {"a row count of the index changed", false, [&](const fs::path& d) { replace(d / "TABLES.INF", "PICTURE,4,", "PICTURE,5,"); },
         "PICTURE の行数が 5 行のはずが 4 行です。"},
        {"an exported photo row cut off", true, [&](const fs::path& d) { cutLastRow(d / "PICTURE"); },
         "PICTURE の行数が 3 行のはずが 2 行です。"},
        {"the exported box table gone", true, [&](const fs::path& d) { fs::remove(d / "CABINET"); },
         "CABINET がありません。"},
        {"exported schema.ini garbled", true, [&](const fs::path& d) { replace(d / "schema.ini", "[PICTURE]", "[PICTUR]"); },
         "schema.ini の内容が記録と違います。"},
    };
    auto counts = [&] {
        return Q("SELECT (SELECT COUNT(*) FROM CONSTRUCTION) || ',' || (SELECT COUNT(*) FROM CABINET) || ',' || "
                 "(SELECT COUNT(*) FROM PICTURE) || ',' || (SELECT COUNT(*) FROM DRAFT) || ',' || "
                 "(SELECT COUNT(*) FROM DRAFTLINK) || ',' || (SELECT COUNT(*) FROM ALBUM)");
    };
    const std::string before = counts();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path copy = m_out / ("case" + std::to_string(++n)) / (c.exported ? "Export1" : "Disk1");
        fs::create_directories(copy);
        fs::copy(c.exported ? exp.folders[0] : backup.folders[0], copy, fs::copy_options::recursive);
        c.damage(copy);
        const std::string refusal = std::string(c.exported ? "EXPORT1のエクスポートデータが壊れているため"
                                                           : "DISK1のバックアップデータが壊れているため") +
                                    "、";
        // Every question would be answered Yes.
        std::vector<std::function<int()>> runs;
        if (c.exported) {
            runs.push_back([&] {
                Driver d;
                return Import(target->RootCab(), {copy}, d)[0];
            });
        } else {
            runs.push_back([&] {
                CDBSystem sys(m_dsn, &db, 1, 0, 0);
                sys.Init();
                Driver d;
                return d.Restore(&sys, {copy})[0];
            });
            runs.push_back([&] {
                Driver d;
                return ImportCon(target, {copy}, d)[0];
            });
        }
        for (auto& r : runs) {
            m_hook->Clear();
            for (int k = 0; k < 3; ++k) m_hook->AnswerMessageBox(IDYES, "以下の内容の");
            EXPECT_EQ(r(), 0);
            const AfxShownRecord* shown = Shown("壊れているため");
            ASSERT_NE(shown, nullptr);
            EXPECT_NE(shown->text.find(refusal), std::string::npos) << shown->text;
            EXPECT_EQ(shown->text.substr(shown->text.find('\n') + 1), c.fault);
            EXPECT_EQ(Shown("以下の内容の"), nullptr);
            EXPECT_EQ(counts(), before);
        }
    }
    // The intact sets go in.
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDYES, "以下の内容の");
    Driver d;
    EXPECT_EQ(ImportCon(target, backup.folders, d), std::vector<int>{1});
    m_hook->AnswerMessageBox(IDYES, "以下の内容の");
    EXPECT_EQ(Import(target->RootCab(), exp.folders, d), std::vector<int>{1});
    EXPECT_EQ(Shown("壊れているため"), nullptr);
    EXPECT_NE(counts(), before);
}

// Box imports of 30 photos killed at random moments by another client:
// once the next import has settled what a kill left, every photo file of
// the data folder is named by a row and every row's file is there.
TEST_P(ImportTest, KilledBoxImportsLeaveWholePhotosOrNothing)
{
    const char* runner = getenv("XFER_RUNNER");
    ASSERT_NE(runner, nullptr) << "the transfer runner is not given";
    CConstruction* con = NewConstruction("工事");
    ASSERT_NE(con, nullptr);
    CCabinet* source = con->RootCab()->CreateCab("元", 0);
    CCabinet* target = con->RootCab()->CreateCab("先", 0);
    ASSERT_TRUE(source && target);
    source->Init(1);
    for (int i = 1; i <= 30; ++i) {
        CString name;
        name.Format("写真%d.JPG", i);
        ASSERT_NE(AddPhoto(source, name, i), nullptr);
    }
    Driver exp;
    ASSERT_EQ(exp.Export(source, m_out), std::vector<int>{1});
    source->Exit();
    CString conNo, boxNo;
    conNo.Format("%ld", con->ID());
    boxNo.Format("%ld", target->ID());
    const std::vector<std::string> args = {runner, m_test->Connect(), (LPCTSTR)m_dsn, "import",
                                           Win(exp.folders[0]), (LPCTSTR)conNo, (LPCTSTR)boxNo};
    KillCounts c;
    ASSERT_TRUE(KillLoop([&](int) { return args; }, c));
    std::printf("box import kills: %d; left a file no row names: %d (%d after the next import); a row without its "
                "file: %d\n",
                c.kills, c.loneAfterKill, c.loneAfterNext, c.missing);
    EXPECT_EQ(c.loneAfterNext, 0);
    EXPECT_EQ(c.missing, 0);
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = %ld", target->ID());
    EXPECT_GE(N(sql), 60);
    con->Exit();
}

INSTANTIATE_ON_BOTH_ENGINES(ImportTest);
