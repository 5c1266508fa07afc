// The document's commands on a photo database of the engine under test:
// the trash box, photos made from a bitmap and from the image editor's
// result.
#include "records_env.h"

#include "DocCommands.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <fstream>
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

// Runs the photo document's commands against a real database and checks the results through return
// values, recorded message boxes and the tables themselves. SetUp builds a construction with two
// top boxes, one holding a sub-box, and wires a bare document to it by hand. The tests queue
// dialog answers on the hook first, then call the command, since the answers must be waiting when
// it asks. Counts come partly from the engine's own client, so a result doesn't rest on the
// program's view alone.
class DocCommandTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        m_con = NewConstruction("写真工事");
        ASSERT_NE(m_con, nullptr);
        m_a = m_con->RootCab()->CreateCab("箱A", 0);
        m_a1 = m_a->CreateCab("箱A1", 0);
        m_b = m_con->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(m_a && m_a1 && m_b);
        m_doc = new CQvDBMainDoc;
        m_doc->m_pCon = m_con;
        m_doc->m_pEnt = m_ent.get();
        m_doc->m_nEnt = 1;
        m_doc->m_nCon = (int)m_con->ID();
        // AddPictureFromBits is given no box; the bitmap test finds its photo in box A because of
        // this line.
        m_doc->m_nCurCab = (int)m_a->ID();
    }
    void TearDown() override
    {
        // The document is destroyed without its pointer to the construction, which the fixture
        // still has to exit afterwards.
        if (m_doc) m_doc->m_pCon = nullptr;
        delete m_doc;
        if (m_con) m_con->Exit();
        RecordsTest::TearDown();
    }
    // A photo row of a box with a classification and further columns.
    void Row(long id, CCabinet* box, const char* cls, const char* kou = nullptr, const char* flag = nullptr)
    {
        CString sql;
        // The id also serves as sort position and GUID suffix: Row(2, ...) gives PIC_RECNO 2,
        // PIC_SORT 2 and GUID 'g2'. Ids must therefore differ within a test. The three question
        // marks take class, work type and flag in that order.
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, PIC_SORT, [写真区分], [工種], [写真整理フラグ], "
                   "[写真GUID], SYS_FLAG) VALUES (%ld, %ld, %ld, %ld, ?, ?, ?, 'g%ld', '100000000000000')",
                   id, m_con->ID(), box->ID(), id, id);
        dbms::Stmt st(db.m_hdbc);
        st.Exec((LPCTSTR)db.TranslateSQL(sql),
                {dbms::Param::TextOrNull(cls ? cls : ""), dbms::Param::TextOrNull(kou ? kou : ""),
                 dbms::Param::TextOrNull(flag ? flag : "")});
    }
    // The same count as the engine's own client gives it.
    long ClientCount(const std::string& where)
    {
        auto rows = dbms_testing::ClientQuery(*m_test, "SELECT COUNT(*) FROM PICTURE WHERE " + where);
        // No result row gives -1, so a query without an answer can't pass for the zero that the
        // trash test expects.
        return rows.empty() ? -1 : atol(rows[0].c_str());
    }
    bool Shown(const std::string& part) const
    {
        // Searches everything recorded since the last Clear, so a test with two halves must clear
        // the hook between them.
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }

    CConstruction* m_con = nullptr;
    CCabinet *m_a = nullptr, *m_a1 = nullptr, *m_b = nullptr;
    CQvDBMainDoc* m_doc = nullptr;
};

}  // namespace

TEST_P(DocCommandTest, EmptyingTheTrashRemovesItsPhotosOnly)
{
    Row(1, m_a, nullptr);
    Row(2, m_con->TrashBox(), nullptr);
    Row(3, m_con->TrashBox(), nullptr);
    EXPECT_TRUE(m_doc->HasTrashPictures());
    // Cancel keeps everything.
    m_hook->AnswerMessageBox(IDCANCEL, "ごみ箱に含まれる写真を削除します");
    m_doc->EmptyTrash();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PICTURE"), 3);
    m_hook->AnswerMessageBox(IDOK, "ごみ箱に含まれる写真を削除します");
    m_doc->EmptyTrash();
    CString trash;
    trash.Format("CAB_RECNO = %ld", m_con->TrashBoxID());
    EXPECT_EQ(ClientCount((LPCTSTR)trash), 0);
    EXPECT_EQ(ClientCount("PIC_RECNO = 1"), 1);
    EXPECT_FALSE(m_doc->HasTrashPictures());
}

TEST_P(DocCommandTest, ADeliveryThatStopsLeavesNoDeliveryMark)
{
    // Nothing to deliver: the photo filter is confirmed, the date check
    // skipped, and the command says so (through the command table).
    m_hook->AnswerDialog(0, IDOK);
    m_hook->AnswerMessageBox(IDNO, "写真日付の整合性チェック");
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_EXPORT_PHOTO, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(Shown("提出用標準データがありません。"));
    EXPECT_EQ(m_con->IsAccess(ACCESS_DELIVERY), 0);

    // Another user on the construction: refused, the mark cleared again.
    m_hook->Clear();
    CString sql;
    sql.Format("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CON_RECNO) VALUES ('other-a', 0, %ld)", m_con->ID());
    Exec(sql);
    sql.Format("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, CON_RECNO) VALUES ('other-b', 0, %ld)", m_con->ID());
    Exec(sql);
    m_hook->AnswerDialog(0, IDOK);
    EXPECT_TRUE(m_doc->OnCmdMsg(ID_EXPORT_PHOTO, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(Shown("他のユーザがアクセス中のため提出データ作成はできません。"));
    // The refusal comes before the date question. This holds only because the hook was cleared
    // after the first half, where that question was answered.
    EXPECT_FALSE(Shown("写真日付の整合性チェック"));
    EXPECT_EQ(m_con->IsAccess(ACCESS_DELIVERY), 0);
}

TEST_P(DocCommandTest, ABitmapBecomesAPhotoOfTheCurrentBox)
{
    // A packed 24-bit bitmap of 32 x 16 pixels.
    const int w = 32, h = 16, stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + stride * h, 0x40);
    BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)dib.data();
    // Only the header is zeroed; the pixels keep 0x40. Zero compression and colour count mean
    // plain RGB with no palette, so the pixels follow the header directly.
    memset(bih, 0, sizeof *bih);
    bih->biSize = sizeof *bih;
    bih->biWidth = w;
    bih->biHeight = h;
    bih->biPlanes = 1;
    bih->biBitCount = 24;
    bih->biSizeImage = stride * h;
    MainOption.m_nAutoTitle = 0;
    m_a->Init(1);
    int before = m_a->CountPicAll();
    EXPECT_EQ(m_doc->AddPictureFromBits(dib.data()), 1);
    EXPECT_EQ(m_a->CountPicAll(), before + 1);
    CString where;
    where.Format("CAB_RECNO = %ld", m_a->ID());
    EXPECT_EQ(ClientCount((LPCTSTR)where), before + 1);
    m_a->Exit();
}

namespace {

// The image editor played by the test program from a program folder of the
// test; the suite's folder comes back afterwards.
class EditorFolder {
public:
    explicit EditorFolder(const fs::path& root) : m_dir(root / "bin")
    {
        // Copied into a string because the later setenv may invalidate the pointer getenv
        // returned.
        m_saved = getenv("SUITE_BIN_DIR") ? getenv("SUITE_BIN_DIR") : "";
        fs::create_directories(m_dir);
        fs::create_symlink(TestPath("TEST_EDITOR"), m_dir / "retouch");
        // Comes last, so an exception while making the folder or link leaves the environment
        // unchanged.
        setenv("SUITE_BIN_DIR", m_dir.c_str(), 1);
    }
    ~EditorFolder()
    {
        setenv("SUITE_BIN_DIR", m_saved.c_str(), 1);
        // The test sets these two variables itself; clearing them here covers its early returns
        // from failed assertions too.
        unsetenv("PD_TEST_EXIT");
        unsetenv("PD_TEST_IMAGE");
    }

private:
    fs::path m_dir;
    std::string m_saved;
};

// Work folders of the image editor left in the temporary folder.
int WorkFolders()
{
    int n = 0;
    // rfind with position 0 matches only at the start of the name, which makes it a prefix test.
    for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().rfind("pdwork-", 0) == 0) n++;
    return n;
}

}  // namespace

TEST_P(DocCommandTest, TheImageEditorsResultBecomesANewPhoto)
{
    m_a->Init(1);
    CPicture* source = m_a->AddPicture(Photo("IMG_0001.JPG").c_str());
    ASSERT_NE(source, nullptr);
    long sourceId = source->ID();
    std::string edited = (m_src / "edited.jpg").string();
    exifjpeg::Save(edited, exifjpeg::Encode(40, 30, 9));
    EditorFolder editor(m_root);
    setenv("PD_TEST_IMAGE", edited.c_str(), 1);
    // The temporary folder is shared, so leftovers are compared with this starting count and not
    // with zero.
    int folders = WorkFolders();

    // The code the editor ends with, the number of photos expected from it, and the file extension
    // to check, where null means no check.
    struct Case {
        int exit;
        int made;
        const char* ext;
    } cases[] = {{0, 0, nullptr}, {1, 1, nullptr}, {2, 1, ".jpg"}};
    for (const Case& c : cases) {
        setenv("PD_TEST_EXIT", std::to_string(c.exit).c_str(), 1);
        int before = m_a->CountPicAll();
        if (c.exit) m_hook->AnswerMessageBox(IDYES);
        EXPECT_EQ(m_doc->RunImageEditor(m_a, sourceId), c.made) << c.exit;
        // Fatal, because the search below relies on the new photo being there.
        ASSERT_EQ(m_a->CountPicAll(), before + c.made) << c.exit;
        EXPECT_EQ(WorkFolders(), folders) << "the work copy is removed on every path";
        if (!c.made) continue;
        // The new photo holds the editor's picture and is neither delivered
        // nor in an album; the source is untouched.
        CPicture* made = nullptr;
        // The box holds just the source and the new photo, so the first id other than the source's
        // is the new one.
        for (int i = 0; i < m_a->CountPicAll(); i++) {
            long id = m_a->ItemIDPicFromAll(i);
            if (id != sourceId && !made) made = m_a->ItemPicFromAll(i);
        }
        ASSERT_NE(made, nullptr);
        made->Init(0);
        CString flag, file = made->GetPicFileName(0);
        made->GetField("写真整理フラグ", flag);
        made->Exit();
        EXPECT_TRUE(flag.IsEmpty());
        EXPECT_EQ(exifjpeg::Load(Linux(file)), exifjpeg::Load(edited)) << c.exit;
        if (c.ext) {
            EXPECT_EQ(file.Right(4).CompareNoCase(c.ext), 0) << (LPCTSTR)file;
        }
        // Takes the box back to the source alone; otherwise the next case's search could pick up
        // this photo.
        m_a->DeletePic(made);
    }
    source->Init(0);
    EXPECT_EQ(exifjpeg::Load(Linux(source->GetPicFileName(0))), exifjpeg::Load(Linux(Photo("IMG_0001.JPG").c_str())));
    source->Exit();
    m_a->Exit();
}

// A TEST_P suite runs nothing until it is instantiated with its parameters.
INSTANTIATE_ON_BOTH_ENGINES(DocCommandTest);
