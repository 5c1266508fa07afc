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
    Content before = Read(db, f.con->ID());
    std::vector<std::string> albumBefore = AlbumPhotos(db, f.con->ID());
    ASSERT_EQ(albumBefore.size(), 4u);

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
    const AfxShownRecord* confirm = nullptr;
    for (const AfxShownRecord& r : m_hook->Shown())
        if (r.text.find("バックアップデータを回復します") != std::string::npos) confirm = &r;
    ASSERT_NE(confirm, nullptr);
    // The first folder's counts, with the note that more folders follow.
    EXPECT_NE(confirm->text.find("\t事業名『事業一』\n\t工事名『工事一』\n"), std::string::npos);
    EXPECT_NE(confirm->text.find("（分割されている場合は１枚目の情報を表示しています）"), std::string::npos);

    Content after = Read(db2, restore.con);
    EXPECT_EQ(after, before);
    EXPECT_EQ(AlbumPhotos(db2, restore.con), albumBefore);
    CString sql;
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
    const AfxShownRecord* confirm = nullptr;
    for (const AfxShownRecord& r : m_hook->Shown())
        if (r.text.find("バックアップデータを回復します") != std::string::npos) confirm = &r;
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
    EXPECT_EQ(AlbumPhotos(db, restore.con), albumBefore);
    sql.Format("SELECT COUNT(*) FROM DRAFTLINK l JOIN PICTURE p ON p.[写真GUID] = l.[写真GUID] AND p.CON_RECNO = %ld "
               "JOIN DRAFT d ON d.[参考図GUID] = l.[参考図GUID] AND d.CON_RECNO = %ld WHERE l.CON_RECNO = %ld",
               restore.con, restore.con, restore.con);
    EXPECT_EQ(N(sql), 3);
}

INSTANTIATE_ON_BOTH_ENGINES(RestoreTest);
