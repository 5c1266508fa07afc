// The print jobs: photo selection and paging on a photo database of the
// engine under test, and the sheets printed into PDF files read back with
// poppler's pdfinfo and pdftotext.
#include "pdf_tools.h"
#include "records_env.h"

#include "ConstructionPhotos.h"
#include "PrintJobs.h"
#include "PrintRun.h"

#include <Cabinet.h>
#include <Construction.h>
#include <Picture.h>

#include <afxdocview_.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using dbms_testing::HavePoppler;
using dbms_testing::PdfPages;
using dbms_testing::PdfText;

}  // namespace

// ---- Paging, without a database ----------------------------------------------------------

TEST(PrintPaging, CountPagesPerBoxAndForTheWholeList)
{
    struct Case {
        std::vector<int> counts;
        int perPage, withBreak, withoutBreak;
    } cases[] = {
        {{3, 3, 3, 3, 3}, 4, 5, 4},  // a box per page with the break, packed without
        {{3, 0, 5}, 2, 5, 4},        // an empty box has no page
        {{1}, 3, 1, 1},
        {{}, 3, 0, 0},
        {{3, 3}, 0, 0, 0},           // no cell on the page: no page, no division by zero
    };
    for (const Case& c : cases) {
        CBPrintData job;
        for (int n : c.counts) {
            job.m_boxes.push_back({(DWORD_PTR)job.m_boxes.size() + 1, n ? (int)job.m_pics.size() : -1, n, 0});
            for (int i = 0; i < n; i++) job.m_pics.push_back((long)job.m_pics.size() + 1);
        }
        job.m_bPageBreak = 1;
        EXPECT_EQ(job.CountPages(c.perPage), c.withBreak) << c.counts.size() << " boxes, " << c.perPage;
        job.m_bPageBreak = 0;
        EXPECT_EQ(job.CountPages(c.perPage), c.withoutBreak) << c.counts.size() << " boxes, " << c.perPage;
    }
}

TEST(PrintPaging, PagesAreFoundInTheirBoxesAndNeverOnAnEmptyBox)
{
    CBPrintData job;
    job.m_boxes = {{10, 0, 3, 0}, {11, -1, 0, 0}, {12, 3, 5, 0}};
    job.m_pics = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(job.CountPages(2), 5);
    struct {
        int page;
        DWORD_PTR box;
        int inBox;
    } cases[] = {{0, 10, 0}, {1, 10, 1}, {2, 12, 0}, {4, 12, 2}};
    for (auto& c : cases) {
        int p = c.page;
        CBPrintData::BoxEntry* e = job.FindPageCab(p);
        ASSERT_NE(e, nullptr) << c.page;
        EXPECT_EQ(e->box, c.box) << c.page;
        EXPECT_EQ(p, c.inBox) << c.page;
    }
    int past = 5;
    EXPECT_EQ(job.FindPageCab(past), nullptr);
}

TEST(PrintPaging, SheetLayouts)
{
    // A4 portrait printable area of 11,000 x 15,800 twips: large thumbnails
    // 3 x 4, and 3 rows with the display items.
    CPrintPictData thumbs;
    thumbs.SetThumbLayout(11000, 15800, 0, 0);
    EXPECT_EQ(thumbs.m_nCols, 3);
    EXPECT_EQ(thumbs.m_nRows, 4);
    thumbs.SetThumbLayout(11000, 15800, 0, 1);
    EXPECT_EQ(thumbs.m_nRows, 3);
    // A cell larger than the page: no photo per page.
    thumbs.SetThumbLayout(2000, 2000, 0, 0);
    EXPECT_EQ(thumbs.m_nPerPage, 0);

    // Two photos a sheet: side by side on a landscape area, one above the
    // other on a portrait one.
    CPrintImageData photos;
    photos.SetLayout(15800, 11000, 2);
    EXPECT_EQ(photos.m_nCols, 2);
    EXPECT_EQ(photos.m_nRows, 1);
    photos.SetLayout(11000, 15800, 2);
    EXPECT_EQ(photos.m_nCols, 1);
    EXPECT_EQ(photos.m_nRows, 2);
    EXPECT_EQ(photos.m_nCellHeight, (15800 - 2 * 135 - 1455) / 2);
    photos.SetLayout(100, 100, 3);
    EXPECT_EQ(photos.m_nPerPage, 0);
}

// ---- Selection and sheets on a photo database --------------------------------------------

namespace {

class PrintJobTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_con = NewConstruction("印刷工事");
        ASSERT_NE(m_con, nullptr);
        m_a = m_con->RootCab()->CreateCab("箱A", 0);
        m_a1 = m_a->CreateCab("箱A1", 0);
        m_b = m_con->RootCab()->CreateCab("箱B", 0);
        ASSERT_TRUE(m_a && m_a1 && m_b);
    }
    void TearDown() override
    {
        if (m_con) m_con->Exit();
        RecordsTest::TearDown();
    }
    // A photo of a box with its title and submission flag; its number.
    long Add(CCabinet* box, const char* title, const char* flag = "")
    {
        static int seed = 0;
        ++seed;
        CString file;
        file.Format("IMG_%04d.JPG", seed);
        CPicture* pic = box->AddPicture(Photo(file, "2024:05:06 07:08:09", 96, 64, seed).c_str());
        EXPECT_NE(pic, nullptr);
        if (!pic) return 0;
        long id = pic->ID();
        CString sql;
        sql.Format("UPDATE PICTURE SET [写真タイトル] = '%s', [写真整理フラグ] = '%s' WHERE PIC_RECNO = %ld", title, flag, id);
        Exec(db.TranslateSQL(sql));
        return id;
    }
    std::string Pdf(const char* name) { return (m_root / name).string(); }

    CConstruction* m_con = nullptr;
    CCabinet *m_a = nullptr, *m_a1 = nullptr, *m_b = nullptr;
};

}  // namespace

TEST_P(PrintJobTest, SelectionByBoxRangeKindAndViewSelection)
{
    long a1 = Add(m_a, "A-1", ""), a2 = Add(m_a, "A-2", "0"), a3 = Add(m_a, "A-3", "1");
    long s1 = Add(m_a1, "A1-1", "1");
    Add(m_b, "B-1", "1");

    CBPrintData job;
    CConstructionPhotos photos(m_con);
    job.m_pSource = &photos;
    // The box and the boxes below it, in tree order, photos in box order.
    EXPECT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_TREE), 4);
    ASSERT_EQ(job.m_boxes.size(), 2u);
    EXPECT_EQ(job.m_boxes[0].box, (DWORD_PTR)m_a->ID());
    EXPECT_EQ(job.m_boxes[0].count, 3);
    EXPECT_EQ(job.m_boxes[1].box, (DWORD_PTR)m_a1->ID());
    EXPECT_EQ(job.m_pics[job.m_boxes[1].first], s1);
    // Kinds: submitted ('0' or '1') and for the album ('1').
    EXPECT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_TREE | PSEL_KIND_SUBMIT), 3);
    EXPECT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_TREE | PSEL_KIND_ALBUM), 2);
    // The whole construction from its root.
    EXPECT_EQ(job.SelectPictures((int)m_con->RootID(), PSEL_TREE), 5);

    // The box alone, and its photos selected in the photo view.
    EXPECT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_BOX), 3);
    photos.m_selected = {a1, a3, s1};
    EXPECT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_BOX | PSEL_SELECTED), 2);
    EXPECT_EQ(job.m_pics, (std::vector<long>{a1, a3}));
    // The same bit with a box range changes nothing.
    EXPECT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_TREE | PSEL_SELECTED), 4);
    (void)a2;
}

TEST_P(PrintJobTest, PhotoSheetsPrintTheirPagesBoxByBox)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    for (int i = 1; i <= 4; i++) Add(m_a, CString("写真A") + (char)('0' + i));
    Add(m_b, "写真B1");
    Add(m_b, "写真B2");

    CPrintImageData job;
    CConstructionPhotos photos(m_con);
    job.m_pSource = &photos;
    job.m_bConName = job.m_bCabName = job.m_bPageNo = 1;
    job.SetLayout(PdfPrintableTwips().cx, PdfPrintableTwips().cy, 3);
    ASSERT_EQ(job.m_nPerPage, 3);
    ASSERT_EQ(job.SelectPictures((int)m_con->RootID(), PSEL_TREE), 6);

    // With a page per box: A holds two sheets, B one.
    job.m_bPageBreak = 1;
    int pages = job.CountPages(job.m_nPerPage);
    EXPECT_EQ(pages, 3);
    std::string pdf = Pdf("sheets.pdf");
    ASSERT_TRUE(PrintJobToPdf(&job, pages, pdf.c_str()));
    EXPECT_EQ(PdfPages(pdf), 3);
    std::string p1 = PdfText(pdf, 1), p2 = PdfText(pdf, 2), p3 = PdfText(pdf, 3);
    EXPECT_NE(p1.find(u8"印刷工事"), std::string::npos) << p1;
    EXPECT_NE(p1.find(u8"箱A(1)"), std::string::npos) << p1;
    EXPECT_NE(p1.find(u8"写真A3"), std::string::npos) << p1;
    EXPECT_NE(p1.find("- 1/3 -"), std::string::npos) << p1;
    // The last sheet of A holds its fourth photo alone; B starts anew.
    EXPECT_NE(p2.find(u8"写真A4"), std::string::npos) << p2;
    EXPECT_EQ(p2.find(u8"写真B1"), std::string::npos) << p2;
    EXPECT_NE(p2.find(u8"箱A(2)"), std::string::npos) << p2;
    EXPECT_NE(p3.find(u8"箱B(1)"), std::string::npos) << p3;
    EXPECT_NE(p3.find(u8"写真B2"), std::string::npos) << p3;

    // Without the break the photos run on: two sheets, no box names.
    job.m_bPageBreak = 0;
    pages = job.CountPages(job.m_nPerPage);
    EXPECT_EQ(pages, 2);
    ASSERT_TRUE(PrintJobToPdf(&job, pages, pdf.c_str()));
    EXPECT_EQ(PdfPages(pdf), 2);
    p1 = PdfText(pdf, 1);
    EXPECT_NE(p1.find(u8"写真A3"), std::string::npos) << p1;
    EXPECT_EQ(p1.find(u8"箱A("), std::string::npos) << p1;
    EXPECT_NE(PdfText(pdf, 2).find(u8"写真B2"), std::string::npos);
}

TEST_P(PrintJobTest, AMissingPhotoLeavesItsCellEmptyAndAPageBeyondTheBoxesIsBlank)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    Add(m_a, "残る写真");
    long gone = Add(m_a, "消えた写真");
    CPrintImageData job;
    CConstructionPhotos photos(m_con);
    job.m_pSource = &photos;
    job.SetLayout(PdfPrintableTwips().cx, PdfPrintableTwips().cy, 3);
    ASSERT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_BOX), 2);
    ASSERT_EQ(job.CountPages(job.m_nPerPage), 1);
    CString sql;
    sql.Format("DELETE FROM PICTURE WHERE PIC_RECNO = %ld", gone);
    Exec(sql);
    std::string pdf = Pdf("gone.pdf");
    // Two pages asked for where the job has one: the second stays blank.
    ASSERT_TRUE(PrintJobToPdf(&job, 2, pdf.c_str()));
    EXPECT_EQ(PdfPages(pdf), 2);
    std::string p1 = PdfText(pdf, 1);
    EXPECT_NE(p1.find(u8"残る写真"), std::string::npos) << p1;
    EXPECT_EQ(p1.find(u8"消えた写真"), std::string::npos) << p1;
    EXPECT_EQ(PdfText(pdf, 2).find_first_not_of(" \n\f"), std::string::npos);
}

TEST_P(PrintJobTest, ThumbnailSheetsWithDisplayItems)
{
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    Add(m_a, "基礎工の状況");
    CPrintPictData job;
    CConstructionPhotos photos(m_con);
    job.m_pSource = &photos;
    job.m_bPageBreak = 1;
    job.SetThumbLayout(PdfPrintableTwips().cx, PdfPrintableTwips().cy, 1, 1);
    job.m_bInfoItems = 1;
    // A known field with its short label, and a name no field has: printed
    // in full with an empty value.
    job.m_labelItems.Add("写真タイトル");
    job.m_labelItems.Add("存在しない項目");
    ASSERT_EQ(job.SelectPictures((int)m_a->ID(), PSEL_BOX), 1);
    std::string pdf = Pdf("thumbs.pdf");
    ASSERT_TRUE(PrintJobToPdf(&job, job.CountPages(job.m_nPerPage), pdf.c_str(), TRUE));
    std::string text = PdfText(pdf, 1);
    EXPECT_NE(text.find(u8"タイトル:基礎工の状況"), std::string::npos) << text;
    EXPECT_NE(text.find(u8"存在しない項目:"), std::string::npos) << text;
    // The preview kept the reduced picture.
    ASSERT_EQ(job.m_cache.size(), 1u);
    EXPECT_LE(job.m_cache.front().second->GetDimensions().cx, 300);
}

INSTANTIATE_ON_BOTH_ENGINES(PrintJobTest);

// ---- The preview file ------------------------------------------------------------------

// A preview is a new file of its own in a folder only this account may
// enter, never a name another account could guess and prepare; the folder
// goes with the program.
TEST(PrintPreviewFile, PrivateUniqueAndRemovedWhenTheProgramEnds)
{
    int pipefd[2], gofd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    ASSERT_EQ(pipe(gofd), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The program: two previews, their names handed to the test, then its end.
        close(pipefd[0]);
        std::string names = std::string((LPCTSTR)PreviewFileName()) + "\n" + (LPCTSTR)PreviewFileName() + "\n";
        if (write(pipefd[1], names.data(), names.size()) != (ssize_t)names.size()) _exit(3);
        close(pipefd[1]);
        // Wait until the test has looked at them (it closes its end).
        close(gofd[1]);
        char go;
        while (read(gofd[0], &go, 1) > 0) {
        }
        exit(0);
    }
    close(pipefd[1]);
    close(gofd[0]);
    std::string got;
    char buf[512];
    ssize_t n;
    while (got.find('\n', got.find('\n') + 1) == std::string::npos && (n = read(pipefd[0], buf, sizeof buf)) > 0)
        got.append(buf, (size_t)n);
    close(pipefd[0]);
    size_t nl = got.find('\n');
    ASSERT_NE(nl, std::string::npos) << got;
    std::string first = got.substr(0, nl), second = got.substr(nl + 1, got.find('\n', nl + 1) - nl - 1);
    EXPECT_NE(first, second);
    std::string folder = first.substr(0, first.rfind('/'));
    EXPECT_EQ(folder, second.substr(0, second.rfind('/')));
    EXPECT_EQ(first.find("photodesk-preview-" + std::to_string(pid)), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    ASSERT_EQ(lstat(first.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);
    close(gofd[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(lstat(folder.c_str(), &st), 0) << folder << " is left behind";
}
