// The drawing page and sheet on a photo database of each engine, driven
// offscreen through the test hook: adding drawings from files, the
// clipboard and SANE's test scanner, picking them (also through the entry
// bound by name), links, boxes with drag and drop, the attribute grid and
// its history, export, mail and deletion. What is stored is read back with
// the engine's own client; mail with base64(1) and djpeg(1).
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <afxole.h>

#include <algorithm>
#include <functional>
#include <set>

#include "ExGridCtrl.h"
#include "FieldHistory.h"
#include "PlanSheet.h"
#include "SiteFields.h"
#include "Thumbnail.h"
#include "records_env.h"
#include "resource.h"
#include "run_program.h"
#include "win/module.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

using Rows = std::vector<std::string>;

void Pump()
{
    // Repeated because handling one message can post another.
    for (int i = 0; i < 3; ++i) AfxPumpPendingMessages();
}

// Takes a Qt key code, not a virtual key. The events go straight to the widget behind the handle
// and are handled before sendEvent returns, so no focus is needed.
void Key(HWND h, int key)
{
    auto* w = static_cast<QWidget*>(AfxGetQWidget(h));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// A packed DIB on the clipboard: w x h, 24 bits, one colour.
void PutDibOnClipboard(int w, int h)
{
    // DIB rows are padded to four bytes: 40 pixels take 120 bytes as they are, 41 pixels take 123
    // and are padded to 124. With a height of 0 the block is just the header.
    int stride = (w * 3 + 3) & ~3;
    // Zero-filled memory leaves the remaining header fields at 0, which for the compression field
    // means uncompressed pixels.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + (size_t)stride * h);
    auto* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = w;
    bih->biHeight = h;
    bih->biPlanes = 1;
    bih->biBitCount = 24;
    auto* bits = reinterpret_cast<BYTE*>(bih + 1);
    // Bytes run blue, green, red, so each pixel is 200, 40, 40. This needs a row length divisible
    // by 3, which the width of 40 used by the tests gives.
    for (int i = 0; i < stride * h; ++i) bits[i] = (BYTE)(i % 3 == 0 ? 200 : 40);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    // On success the system owns the block, so it is not freed here.
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
}

// A one-pixel TIFF whose compression is LZW (the check reads only its
// directory).
std::string LzwTiff()
{
    // The length is given because the header contains zero bytes, at which a plain C string would
    // stop. The last four bytes point to the directory at offset 8.
    std::string t("II*\0\x08\0\0\0", 8);
    auto u16 = [&t](unsigned v) { t += (char)(v & 0xFF), t += (char)(v >> 8); };
    auto u32 = [&t](unsigned v) { for (int i = 0; i < 4; ++i) t += (char)((v >> (8 * i)) & 0xFF); };
    // One 12-byte directory entry with a count of 1. A 16-bit value (type 3) fills the first half
    // of the value field and is followed by two zero bytes; other types take all four.
    auto entry = [&](unsigned tag, unsigned type, unsigned value) {
        u16(tag), u16(type), u32(1);
        if (type == 3) u16(value), u16(0); else u32(value);
    };
    // The strip starts after the 8-byte header, the 2-byte entry count, eight entries of 12 bytes
    // and the 4-byte link to the next directory: 8 + 2 + 96 + 4 = 110.
    const unsigned data = 8 + 2 + 8 * 12 + 4;
    u16(8);
    // The entries stay in ascending tag order, as TIFF requires, and their number must match the 8
    // written above and used in the offset.
    entry(256, 3, 1);
    entry(257, 3, 1);
    entry(258, 3, 8);
    // The compression tag; the value 5 means LZW and is what the refusal depends on.
    entry(259, 3, 5);
    entry(262, 3, 1);
    entry(273, 4, data);
    entry(278, 3, 1);
    // The strip's byte count, equal to the three bytes appended at the end.
    entry(279, 4, 3);
    u32(0);
    t += std::string("\x80\x00\x40", 3);
    return t;
}

// A drag source that offers the same bytes for whatever format is asked, so a test need not know
// the registered format number. COleDataObject gets a pointer to it, so it is declared before the
// object and outlives it.
class Block : public COleDataObject::Source {
public:
    explicit Block(std::string b) : bytes(std::move(b)) {}
    bool Has(UINT) const override { return true; }
    bool Get(UINT, std::string& out) const override
    {
        out = bytes;
        return true;
    }
    std::string bytes;
};

}  // namespace

class PlanSheetTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A skip or fatal failure in the base set-up does not end this function by itself, and the
        // steps below need its database.
        if (IsSkipped() || HasFatalFailure()) return;
        CString defs = CSiteFieldsNameDef::GetDefFolder() + "landor.xml";
        CSiteFieldsNameDef::InitFieldName(defs);
        ASSERT_GT(sitefields::fldDraft.GetSize(), 0);
        m_con = NewConstruction("工事");
        ASSERT_NE(m_con, nullptr);
        // Every test here relies on the construction having a root box for drawings.
        ASSERT_NE(m_con->ItemDraCab(0), nullptr);
        // Drops what the set-up recorded, so that Boxes() and the other records contain just what
        // the test causes.
        m_hook->Clear();
    }
    void TearDown() override
    {
        // Null when the set-up stopped early; the base tear-down still has to run then.
        if (m_con) {
            m_con->Exit();
            m_con = nullptr;
        }
        RecordsTest::TearDown();
    }

    // A drawing of the construction from a JPEG of that size.
    long Drawing(const char* title, int w = 64, int h = 48, const char* japanese = nullptr)
    {
        // The title also names the JPEG file, so two drawings with different titles come from
        // different files.
        std::string file = Photo((std::string(title) + ".jpg").c_str(), nullptr, w, h);
        CDraft* d = m_con->CreateDra(title);
        if (!d) return 0;
        d->Init();
        d->AddDraft(file.c_str());
        // Null leaves the Japanese file name field as AddDraft left it, while an empty string
        // stores an empty name; the export test uses that difference.
        if (japanese) {
            CString j = japanese;
            d->SetField("参考図ファイル日本語名", j);
        }
        d->Exit();
        // The number is read before the record is deleted; callers work with the number and fetch
        // the drawing again when they need it.
        long id = d->ID();
        delete d;
        return id;
    }

    // A photo of the root box, as a row; the record the caller deletes.
    CPicture* PhotoRow(long id = 900)
    {
        CString sql;
        // The row is written by SQL, so no image file belongs to it. The GUID is built from the
        // number: 901 gives photo-guid-901, which the link test looks for.
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO, [写真GUID], [写真タイトル]) "
                   "VALUES (%ld, %ld, %ld, 'photo-guid-%ld', '写真%ld')",
                   id, m_con->ID(), m_con->RootID(), id, id);
        Exec(sql);
        return m_con->GetByIDPic(id, 1);
    }

    // Runs the construction's drawing sheet with the script; its result.
    int Sheet(std::function<int(CDraftSheet*, CDraftPage*)> script, CArray<DRAINFO, DRAINFO&>* result = nullptr,
              int select = 1, int readOnly = 0, long editPicId = 0)
    {
        // The answer is queued before the sheet opens and runs while it is modal, so whatever the
        // script does happens with live windows. The script decides how the sheet ends through the
        // value it returns.
        m_hook->AnswerPropertySheet([script](CWnd* w) {
            auto* sheet = static_cast<CDraftSheet*>(w);
            return script(sheet, &sheet->m_pageConstruction);
        });
        CArray<DRAINFO, DRAINFO&> none;
        // The overload without a photo: the sheet has just the construction's page, with managing
        // switched on. Picks a test does not ask for land in the local array.
        return CDraftSheet::SelDraft(NULL, m_con, editPicId, result ? result : &none, readOnly, select);
    }

    // SQL of the tests' own text (code page 932); rows in UTF-8.
    Rows Query(const std::string& sql) { return dbms_testing::ClientQuery(*m_test, dbms::ToUtf8(sql)); }
    // A file name as the file dialog answers it: a path of this system.
    static std::string Native(const std::string& winPath) { return win::FromUtf8(win::ToLinuxPath(winPath.c_str())); }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        // In the order they were shown since the last Clear, so comparing the whole list also
        // proves that no other message came up.
        for (auto& r : m_hook->Shown())
            if (r.kind == AfxShownRecord::MessageBox) texts.push_back(r.text);
        return texts;
    }
    static void Command(CDraftPage* page, UINT id)
    {
        // SendMessage returns after the handler has run; the pump then delivers what the handler
        // posted, so the caller can check the result at once.
        page->SendMessage(WM_COMMAND, id, 0);
        Pump();
    }
    static void SelectItems(CDraftPage* page, std::initializer_list<int> items)
    {
        // Cleared first, so the selection is exactly the listed items, whatever was selected
        // before.
        page->GetThumbnail()->ClearSelectItem();
        for (int i : items) page->GetThumbnail()->SetIsItemSelected(i, 1);
    }

    CConstruction* m_con = nullptr;
};

TEST_P(PlanSheetTest, FilesBecomeDrawingsAndUnsupportedTiffIsRefused)
{
    std::string a = Photo("平面図.jpg", nullptr, 80, 60), b = Photo("側面図.jpg", nullptr, 40, 30);
    fs::path tiff = m_src / "lzw.tif";
    exifjpeg::Save(tiff.string(), LzwTiff());
    // Answers are used in order: the first add command gets both JPEG files, the second gets the
    // TIFF.
    m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {Native(a), Native(b)}, 0});
    m_hook->AnswerFileDialog(AfxFileAnswer{TRUE, {win::FromUtf8(tiff.string())}, 0});
    CArray<DRAINFO, DRAINFO&> picked;
    int r = Sheet(
        [](CDraftSheet* sheet, CDraftPage* page) {
            EXPECT_STREQ(page->m_strPageTitle, "工事全体の参考図  (0)");
            Command(page, ID_DRAFT_ADD);
            EXPECT_EQ(page->GetThumbnail()->GetCount(), 2);
            EXPECT_STREQ(page->m_strPageTitle, "工事全体の参考図  (2)");
            Command(page, ID_DRAFT_ADD);
            // The refused TIFF leaves the two earlier drawings and their count untouched.
            EXPECT_EQ(page->GetThumbnail()->GetCount(), 2);
            return AfxTestHook::Click(sheet, IDOK);
        },
        &picked);
    EXPECT_EQ(r, IDOK);
    // OK without a selection returns IDOK and adds nothing: freshly added drawings are not picked
    // by themselves.
    EXPECT_EQ(picked.GetSize(), 0);
    // The dialog carried its title panel.
    bool panel = false;
    for (auto& rec : m_hook->Shown()) panel = panel || (rec.kind == AfxShownRecord::Dialog && rec.dialogId == 2019);
    EXPECT_TRUE(panel);
    EXPECT_EQ(Boxes(), Rows{"サポートされていないファイル形式です。"});
    auto rows = Query("SELECT \"参考図タイトル\", DRA_WIDTH, DRA_HEIGHT FROM DRAFT ORDER BY DRA_RECNO");
    EXPECT_EQ(rows, (Rows{dbms::ToUtf8("平面図") + "|80|60", dbms::ToUtf8("側面図") + "|40|30"}));
    // One stored file for each JPEG and none for the refused TIFF.
    EXPECT_EQ(DataFiles(), 2u);
}

TEST_P(PlanSheetTest, ClipboardPicturesGetTheDefaultTitles)
{
    PutDibOnClipboard(40, 30);
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        Command(page, ID_DRAFT_CLIP);
        // The same picture again: the default title is taken by now, so the second drawing gets
        // the number 1 behind it.
        Command(page, ID_DRAFT_CLIP);
        EXPECT_EQ(page->GetThumbnail()->GetCount(), 2);
        // Cancel does not undo the pastes; the query below finds both rows because each command
        // stores its drawing at once.
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Query("SELECT \"参考図タイトル\", DRA_WIDTH, DRA_HEIGHT FROM DRAFT ORDER BY DRA_RECNO"),
              (Rows{dbms::ToUtf8("新規参考図") + "|40|30", dbms::ToUtf8("新規参考図1") + "|40|30"}));
}

TEST_P(PlanSheetTest, AClipboardPictureWithoutPixelsIsRefusedBySize)
{
    // Height 0 makes a valid header with no pixel data behind it.
    PutDibOnClipboard(40, 0);
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        Command(page, ID_DRAFT_CLIP);
        EXPECT_EQ(page->GetThumbnail()->GetCount(), 0);
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Boxes(), Rows{"画像サイズが不正です。"});
    // The refusal must come before anything is stored: neither a row nor a file may remain.
    EXPECT_TRUE(Query("SELECT DRA_RECNO FROM DRAFT").empty());
    EXPECT_EQ(DataFiles(), 0u);
}

// A metafile picture on the clipboard: drawn in a 1000 x 500 window, its
// left half red and its right half blue.
void PutMetaPictOnClipboard(LONG mm, LONG xExt, LONG yExt)
{
    CMetaFileDC mf;
    ASSERT_TRUE(mf.Create());
    mf.SetMapMode(MM_ANISOTROPIC);
    // The drawing is 1000 x 500 logical units whatever size it is played at, so the colour change
    // must fall on the middle of the stored image.
    mf.SetWindowExt(1000, 500);
    mf.FillSolidRect(0, 0, 500, 500, RGB(255, 0, 0));
    mf.FillSolidRect(500, 0, 500, 500, RGB(0, 0, 255));
    HMETAFILE h = mf.Close();
    ASSERT_NE(h, nullptr);
    // The clipboard gets a block that holds the extents and the metafile handle. After
    // SetClipboardData both belong to the system, so neither is freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    *static_cast<METAFILEPICT*>(GlobalLock(block)) = METAFILEPICT{mm, xExt, yExt, h};
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(NULL));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_METAFILEPICT, block), nullptr);
    CloseClipboard();
}

TEST_P(PlanSheetTest, MetafilePictureIsPastedAsItsDrawing)
{
    // Real size in hundredths of a millimetre, and aspect ratio only.
    int drawings = 0;
    // 5080 x 2540 hundredths of a millimetre are 50.8 x 25.4 mm. The negative pair carries no
    // size, just the ratio 2:1.
    for (auto ext : {std::make_pair(5080L, 2540L), std::make_pair(-2000L, -1000L)}) {
        SCOPED_TRACE(ext.first);
        ++drawings;
        // The files present before the paste; the one that is new afterwards is this round's
        // image, since drawings of earlier rounds stay stored.
        std::set<fs::path> before;
        for (auto& e : fs::recursive_directory_iterator(m_data))
            if (e.is_regular_file()) before.insert(e.path());
        CSize size, viewport;
        // The expected size comes from the function under use; its own results are checked by the
        // separate mapping test at the end.
        ASSERT_TRUE(CDraftPage::CreateMapMode(MM_ANISOTROPIC, ext.first, ext.second, size, viewport));
        // Wide enough for the sample points, which lie up to 3 pixels from the middle and the
        // edges, to stay inside their halves.
        ASSERT_GT(size.cx, 20);
        PutMetaPictOnClipboard(MM_ANISOTROPIC, ext.first, ext.second);
        Sheet([drawings](CDraftSheet* sheet, CDraftPage* page) {
            Command(page, ID_DRAFT_CLIP);
            EXPECT_EQ(page->GetThumbnail()->GetCount(), drawings);
            return AfxTestHook::Click(sheet, IDCANCEL);
        });
        EXPECT_EQ(Query("SELECT DRA_WIDTH, DRA_HEIGHT FROM DRAFT ORDER BY DRA_RECNO DESC LIMIT 1"),
                  Rows{std::to_string(size.cx) + "|" + std::to_string(size.cy)});
        std::vector<fs::path> stored;
        for (auto& e : fs::recursive_directory_iterator(m_data))
            if (e.is_regular_file() && !before.count(e.path())) stored.push_back(e.path());
        ASSERT_EQ(stored.size(), 1u);
        QImage img(QString::fromStdString(stored[0].string()));
        ASSERT_FALSE(img.isNull()) << stored[0];
        ASSERT_EQ(img.size(), QSize(size.cx, size.cy));
        // Compares with a tolerance of less than 40 per channel, so small colour shifts from
        // storing the image do not fail the test.
        auto near = [&](int x, int y, QColor want) {
            QColor c = img.pixelColor(x, y);
            return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                   std::abs(c.blue() - want.blue()) < 40;
        };
        int w = size.cx, h = size.cy;
        // Top, middle and bottom of the red half. For an image of 200 x 100 the points are (2, 2),
        // (50, 50) and (97, 97).
        for (auto pt : {QPoint(2, 2), QPoint(w / 4, h / 2), QPoint(w / 2 - 3, h - 3)})
            EXPECT_TRUE(near(pt.x(), pt.y(), Qt::red)) << pt.x() << "," << pt.y() << " " << img.pixelColor(pt).name().toStdString();
        // The same for the blue half: (103, 2), (150, 50) and (198, 98) at 200 x 100. A mirrored,
        // shifted or partly drawn picture fails at one of the six points.
        for (auto pt : {QPoint(w / 2 + 3, 2), QPoint(3 * w / 4, h / 2), QPoint(w - 2, h - 2)})
            EXPECT_TRUE(near(pt.x(), pt.y(), Qt::blue)) << pt.x() << "," << pt.y() << " " << img.pixelColor(pt).name().toStdString();
    }
}

TEST_P(PlanSheetTest, ScannedPageBecomesADrawing)
{
    // Set before the command so that SANE finds the configuration with its test scanner.
    setenv("SANE_CONFIG_DIR", TestPath("SANE_TEST_CONFIG").c_str(), 1);
    m_hook->AnswerDialog(100, [](CDialog* dlg) {
        auto* res = static_cast<CComboBox*>(dlg->GetDlgItem(1002));
        // A fixed resolution makes the size comparable with the scanimage run below, which asks
        // for 75 as well.
        res->SetCurSel(res->FindStringExact(-1, "75 dpi"));
        return AfxTestHook::Click(dlg, IDOK);
    });
    // The scan dialog is shown again after a scan; this second answer closes it.
    m_hook->AnswerDialog(100, IDCANCEL);
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        Command(page, ID_DRAFT_TWAIN);
        EXPECT_EQ(page->GetThumbnail()->GetCount(), 1);
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    // Both dialog answers were used, so the dialog did come up twice.
    EXPECT_EQ(m_hook->PendingAnswers(), 0u);
    // The size scanimage(1) reads from the same scanner.
    if (access("/usr/bin/scanimage", X_OK) != 0) return;
    fs::path ref = m_root / "ref.pnm";
    dbms_testing::RunProgram({"/usr/bin/scanimage", "-d", "test:0", "--mode", "Color", "--resolution", "75",
                              "--format=pnm", "-o", ref.string()},
                             {std::string("SANE_CONFIG_DIR=") + TestPath("SANE_TEST_CONFIG")});
    std::ifstream in(ref);
    // The header of the reference file is read as a format line, a comment line, and then width
    // and height.
    std::string magic, comment, w, h;
    std::getline(in, magic);
    std::getline(in, comment);
    in >> w >> h;
    EXPECT_EQ(Query("SELECT \"参考図タイトル\", DRA_WIDTH, DRA_HEIGHT FROM DRAFT"),
              (Rows{dbms::ToUtf8("新規参考図") + "|" + w + "|" + h}));
}

TEST_P(PlanSheetTest, PhotoFormBoundByNameReturnsThePickedDrawing)
{
    long first = Drawing("位置図"), second = Drawing("平面図");
    ASSERT_GT(first, 0);
    std::unique_ptr<CPicture> owner(PhotoRow());
    CPicture* pic = owner.get();
    ASSERT_NE(pic, nullptr);
    // The link is created between Init and Exit of the photo record, the bracket the sheet's
    // constructor also uses when it reads the links.
    pic->Init(0);
    CDraft* linked = m_con->ItemDra(first);
    ASSERT_NE(pic->CreateDlk(linked, NULL), nullptr);
    delete linked;
    pic->Exit();

    HMODULE lib = LoadLibrary("plansheet.dll");
    ASSERT_NE(lib, nullptr);
    typedef int (*SelDraftProc)(CWnd*, CPicture*, CConstruction*, CArray<DRAINFO, DRAINFO&>*, int, int);
    // The type repeats the exported function's parameters by hand and must be kept in step with
    // it.
    auto select = reinterpret_cast<SelDraftProc>(GetProcAddress(lib, "CDraftSheet_SelDraft"));
    ASSERT_NE(select, nullptr);
    m_hook->AnswerPropertySheet([](CWnd* w) {
        auto* sheet = static_cast<CDraftSheet*>(w);
        // The photo's page shows the one linked drawing, the construction's page both drawings.
        EXPECT_EQ(sheet->GetPageCount(), 2);
        EXPECT_EQ(sheet->m_pagePicture.GetThumbnail()->GetCount(), 1);
        EXPECT_TRUE(sheet->GetDlgItem(IDOK)->IsWindowEnabled());
        // Switching pages creates the second page's window and makes it the page whose selection
        // is returned; without it the result would come from the photo's page.
        sheet->SetActivePage(1);
        CDraftPage* page = &sheet->m_pageConstruction;
        EXPECT_EQ(page->GetThumbnail()->GetCount(), 2);
        SelectItems(page, {1});
        return AfxTestHook::Click(sheet, IDOK);
    });
    CArray<DRAINFO, DRAINFO&> picked;
    EXPECT_EQ(select(NULL, pic, m_con, &picked, 0, 1), IDOK);
    ASSERT_EQ(picked.GetSize(), 1);
    // This is the drawing's number since the pick was made on the construction page; from the
    // photo page it would be the link's number.
    EXPECT_EQ(picked[0].lNo, second);
    EXPECT_EQ(picked[0].strTitle, "平面図");
    // The GUID is compared with the stored one, since it was generated and has no value known
    // beforehand.
    EXPECT_EQ(Query("SELECT 参考図GUID FROM DRAFT WHERE DRA_RECNO = " + std::to_string(second)),
              Rows{dbms::ToUtf8((LPCTSTR)picked[0].strGuid)});

    // Without picking the sheet only shows; a cancel leaves the array.
    m_hook->AnswerPropertySheet([](CWnd* w) {
        // The last argument, select, is 0 in this call, which EnableOK turns into a disabled
        // button.
        EXPECT_FALSE(w->GetDlgItem(IDOK)->IsWindowEnabled());
        return AfxTestHook::Click(w, IDCANCEL);
    });
    EXPECT_EQ(select(NULL, pic, m_con, &picked, 0, 0), IDCANCEL);
    // Still the one entry of the first call: a cancelled sheet does not touch the array.
    EXPECT_EQ(picked.GetSize(), 1);
    FreeLibrary(lib);
}

TEST_P(PlanSheetTest, PhotoPageLinksPickedDrawingsAndUnlinksThem)
{
    long id = Drawing("位置図");
    std::unique_ptr<CPicture> owner(PhotoRow());
    CPicture* pic = owner.get();
    ASSERT_NE(pic, nullptr);
    // The page as the photo's information sheet hosts it.
    CDraftPage page;
    page.m_pConstruction = m_con;
    page.m_pPicture = pic;
    page.m_strTitle = "参考図";
    CPropertySheet host("写真情報");
    host.AddPage(&page);
    // Two sheets are answered in turn. This script is for the host; its link command opens the
    // drawing sheet while the script is still running, and that one takes the second answer.
    m_hook->AnswerPropertySheet([&page](CWnd* w) {
        // The link command picks in the drawing sheet of the construction.
        Command(&page, ID_LINK_DRA);
        EXPECT_EQ(page.GetThumbnail()->GetCount(), 1);
        SelectItems(&page, {0});
        // On a photo's page this command removes the link; the drawing itself stays, as the last
        // query shows.
        Command(&page, ID_DRAFT_CLR);
        EXPECT_EQ(page.GetThumbnail()->GetCount(), 0);
        return AfxTestHook::Click(w, IDCANCEL);
    });
    m_hook->AnswerPropertySheet([](CWnd* w) {
        auto* sheet = static_cast<CDraftSheet*>(w);
        SelectItems(&sheet->m_pageConstruction, {0});
        return AfxTestHook::Click(sheet, IDOK);
    });
    m_hook->AnswerMessageBox(IDOK, "リンクを解除します");
    host.DoModal();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM DRAFTLINK"), Rows{"0"});
    // The link existed in between: its number was taken.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM DRAFT WHERE DRA_RECNO = " + std::to_string(id)), Rows{"1"});
    // Shows that the inner sheet and the question about unlinking really appeared; otherwise their
    // answers would still be waiting.
    EXPECT_EQ(m_hook->PendingAnswers(), 0u);
}

TEST_P(PlanSheetTest, LinkedPhotoListKeepsTheLinkOfThePhotoBeingEdited)
{
    long id = Drawing("位置図");
    // Two photos link the drawing; the first one is being edited.
    for (long photo : {901L, 902L}) {
        // The records are fetched, linked and released one by one, so no photo or drawing is held
        // when the sheet opens.
        std::unique_ptr<CPicture> pic(PhotoRow(photo));
        ASSERT_NE(pic, nullptr);
        pic->Init(0);
        CDraft* drawing = m_con->ItemDra(id);
        pic->CreateDlk(drawing, NULL);
        delete drawing;
        pic->Exit();
    }
    m_hook->AnswerDialog(1003, [](CDialog* dlg) {
        auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(1090));
        EXPECT_EQ(list->GetItemCount(), 2);
        EXPECT_STREQ(list->GetItemText(0, 0), "写真901");
        auto* thumbs = static_cast<CThumbnail*>(dlg->GetDlgItem(1000));
        thumbs->SetIsItemSelected(0, 1);
        // Both photos are selected, so the command meets one link it may remove and one it must
        // keep, in a single run.
        thumbs->SetIsItemSelected(1, 1);
        // SendMessage returns after the command is done, so the list can be counted straight away:
        // photo 902 is gone, 901 remains.
        dlg->SendMessage(WM_COMMAND, ID_DRAFT_CLR);
        EXPECT_EQ(list->GetItemCount(), 1);
        return AfxTestHook::Click(dlg, IDOK);
    });
    Sheet(
        [](CDraftSheet* sheet, CDraftPage* page) {
            SelectItems(page, {0});
            Command(page, ID_LINK_PIC);
            return AfxTestHook::Click(sheet, IDCANCEL);
        },
        nullptr, 1, 0, 901);
    EXPECT_EQ(Boxes(), Rows{"指定された写真は現在編集中のためリンク情報を解除できません。"});
    EXPECT_EQ(Query("SELECT 写真GUID FROM DRAFTLINK"), Rows{"photo-guid-901"});
}

TEST_P(PlanSheetTest, DrawingsMoveIntoABoxByDragAndDrop)
{
    Drawing("一");
    Drawing("二");
    Drawing("三");
    Sheet([this](CDraftSheet* sheet, CDraftPage* page) {
        CTreeCtrl& tree = page->GetTree();
        HTREEITEM root = tree.GetRootItem();
        // The label carries the number of drawings in the box, so the labels below show whether a
        // move was counted on both sides.
        EXPECT_EQ(tree.GetItemText(root), "参考図箱 (3)");
        // A new box under the root, from the tree's menu at the root.
        CRect r;
        tree.GetItemRect(root, &r, TRUE);
        CPoint at = r.CenterPoint();
        tree.ClientToScreen(&at);
        // A right-click notification carries no position, so the cursor is put on the root item
        // first.
        SetCursorPos(at.x, at.y);
        NMHDR rc = {tree.GetSafeHwnd(), (UINT_PTR)tree.GetDlgCtrlID(), (UINT)NM_RCLICK};
        // Queued before the click, because the menu is shown and answered while the notification
        // is being handled.
        m_hook->AnswerPopupMenu(ID_DRACAB_ADD);
        page->SendMessage(WM_NOTIFY, rc.idFrom, (LPARAM)&rc);
        Pump();
        HTREEITEM box = tree.GetChildItem(root);
        EXPECT_NE(box, nullptr);
        // A new box starts with its label being edited; Return commits the name.
        if (CEdit* edit = tree.GetEditControl()) {
            edit->SetWindowText("詳細図");
            Key(edit->GetSafeHwnd(), Qt::Key_Return);
            Pump();
        }
        EXPECT_EQ(tree.GetItemText(box), "詳細図 (0)");
        // Two drawings of the root box dragged onto it.
        tree.SelectItem(root);
        page->SendMessage(WM_COMMAND, ID_POP_DRALIST);
        CListCtrl& list = page->GetList();
        // Items 0 and 2, the first and third drawing, leave a gap between them, so a move of a
        // plain range would be noticed.
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        tree.GetItemRect(box, &r, TRUE);
        // Stands in for the mouse: when the drag begins, the drop is made at this point of the
        // tree, here the new box.
        m_hook->AnswerDragDrop(tree.GetSafeHwnd(), r.CenterPoint());
        m_hook->AnswerMessageBox(IDYES, "移動します");
        NMLISTVIEW nm = {};
        nm.hdr = {list.GetSafeHwnd(), (UINT_PTR)list.GetDlgCtrlID(), (UINT)LVN_BEGINDRAG};
        page->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
        EXPECT_EQ(tree.GetItemText(box), "詳細図 (2)");
        EXPECT_EQ(tree.GetItemText(root), "参考図箱 (1)");
        EXPECT_EQ(page->GetList().GetItemCount(), 1);
        // Onto the box they come from: no drop.
        tree.GetItemRect(root, &r, TRUE);
        // No message answer is queued here, for the drop has to be refused before the question
        // about moving is asked.
        m_hook->AnswerDragDrop(tree.GetSafeHwnd(), r.CenterPoint());
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        page->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
        EXPECT_EQ(m_hook->Last()->kind, AfxShownRecord::DragDrop);
        EXPECT_EQ(m_hook->Last()->type, (UINT)DROPEFFECT_NONE);
        // A block whose header claims more than it holds is not read.
        std::string bad(32 + 44, '\0');
        // The block really holds 76 bytes, a header and one entry, but the header names 1000
        // entries, which would need 32 + 1000 x 44 = 44032 bytes. Box 99 as its source keeps the
        // same-box rule from being the reason for refusal.
        DWORD head[8] = {(DWORD)bad.size(), 0, 99, 1000, 1000, 0, 0, 0};
        memcpy(&bad[0], head, sizeof head);
        Block data(bad);
        COleDataObject object(&data);
        // The target registered for the tree's window, so the calls below go through the same
        // object as a real drag.
        COleDropTarget* target = COleDropTarget::FromWindow(tree.GetSafeHwnd());
        EXPECT_EQ(target->OnDragOver(&tree, &object, MK_LBUTTON, r.CenterPoint()), (DROPEFFECT)DROPEFFECT_NONE);
        m_hook->AnswerMessageBox(IDYES, "移動します");
        // OnDrop is called even though OnDragOver refused, because it must check the block by
        // itself. The queued Yes makes sure that a question, if asked, would not stop the move.
        target->OnDrop(&tree, &object, DROPEFFECT_LINK, r.CenterPoint());
        EXPECT_EQ(tree.GetItemText(root), "参考図箱 (1)");
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    // The moved drawings: in the new box, numbered after its count read anew.
    Rows moved = Query("SELECT d.\"参考図タイトル\", d.DRA_SORT FROM DRAFT d JOIN DRAFTCAB c ON d.DCB_RECNO = c.DCB_RECNO "
                       "WHERE c.DCB_NAME = '詳細図' ORDER BY d.DRA_SORT");
    // The box was empty, so the two drawings get the sort numbers 1 and 2, in their old order.
    EXPECT_EQ(moved, (Rows{dbms::ToUtf8("一") + "|1", dbms::ToUtf8("三") + "|2"}));
}

// A block naming a drawing of another construction (from another window) is
// refused whole: neither that drawing nor this construction's moves.
TEST_P(PlanSheetTest, ADropNamingAnotherConstructionsDrawingMovesNothing)
{
    long mine = Drawing("一");
    CConstruction* other = NewConstruction("他の工事");
    ASSERT_NE(other, nullptr);
    std::unique_ptr<CDraft> theirs(other->CreateDra("よその図"));
    ASSERT_NE(theirs, nullptr);
    const long foreign = theirs->ID();
    // Releases the record before the drop, and the number is kept, so the refusal cannot come from
    // the drawing being held.
    theirs.reset();
    other->Exit();
    auto where = [this](long id) {
        // Construction, box and sort number in one string; COALESCE turns a missing value into 0,
        // as joining with NULL would make the whole string NULL.
        return Query("SELECT CON_RECNO || '/' || COALESCE(DCB_RECNO, 0) || '/' || COALESCE(DRA_SORT, 0) FROM DRAFT "
                     "WHERE DRA_RECNO = " + std::to_string(id));
    };
    Rows before = where(foreign), mineBefore = where(mine);
    Sheet([&](CDraftSheet* sheet, CDraftPage* page) {
        CTreeCtrl& tree = page->GetTree();
        HTREEITEM root = tree.GetRootItem();
        CRect r;
        tree.GetItemRect(root, &r, TRUE);
        // Source box 999 (not the root), entries: this construction's drawing, then the other's.
        std::string bytes(32 + 2 * 44, '\0');
        DWORD head[8] = {(DWORD)bytes.size(), 0, 999, 2, 2, 0, 0, 0};
        memcpy(&bytes[0], head, sizeof head);
        // The permitted drawing comes first, so code that moved entries as it went would already
        // have moved it before meeting the foreign one.
        DWORD numbers[2] = {(DWORD)mine, (DWORD)foreign};
        // Each entry starts with its record number: the first at byte 32, the second at byte 76.
        // The rest of the 44 bytes stays zero.
        memcpy(&bytes[32], &numbers[0], 4);
        memcpy(&bytes[32 + 44], &numbers[1], 4);
        Block data(bytes);
        COleDataObject object(&data);
        COleDropTarget* target = COleDropTarget::FromWindow(tree.GetSafeHwnd());
        // Yes is ready, so that the drop cannot be stopped merely by an unanswered question.
        m_hook->AnswerMessageBox(IDYES, "移動します");
        target->OnDrop(&tree, &object, DROPEFFECT_LINK, r.CenterPoint());
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(where(foreign), before);
    // The construction's own drawing has kept its box and sort number too, which shows that the
    // whole block was refused.
    EXPECT_EQ(where(mine), mineBefore);
    std::vector<std::string> shown = Boxes();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "この工事の参考図ではないため移動できません。"), shown.end());
}

TEST_P(PlanSheetTest, GridStoresTrimmedTitlesCutsLongValuesAndKeepsTheHistory)
{
    Drawing("位置図");
    Sheet([this](CDraftSheet* sheet, CDraftPage* page) {
        SelectItems(page, {0});
        // Fills the grid with the attributes of the drawing at position 0; the rows looked up
        // below do not exist in a usable form before that.
        page->LoadDraft(0);
        CExGridCtrl* grid = page->GetGrid();
        int title = -1, extra = -1;
        // Rows are found by the field name in column 1 and not by number, since their order comes
        // from the field definitions. Row 0 is skipped as the heading.
        for (int r = 1; r < grid->GetRows(); ++r) {
            if (grid->GetTextMatrix(r, 1) == "参考図タイトル") title = r;
            if (grid->GetTextMatrix(r, 1) == "付加情報予備") extra = r;
        }
        EXPECT_GT(title, 0);
        EXPECT_GT(extra, 0);
        EXPECT_EQ(grid->GetTextMatrix(title, 2), "位置図");
        // Enters a value as a user would: opens the cell, replaces the text, and hides the
        // control, which makes the grid take it over.
        auto type = [&](int row, const char* text) {
            page->Edit(row, 0);
            grid->SetControlText(text);
            grid->HideControl();
        };
        // A full-width space and an ordinary one in front; both have to be removed.
        type(title, "　 配置図");
        EXPECT_EQ(grid->GetTextMatrix(title, 2), "配置図");
        EXPECT_EQ(page->GetThumbnail()->GetList(0), "配置図");
        // Nothing is left after trimming, so the title is refused with the first message and the
        // old one stays.
        type(title, "  ");
        EXPECT_EQ(grid->GetTextMatrix(title, 2), "配置図");
        // 300 characters are cut to 254 with the second message; the value is stored shortened,
        // not refused.
        type(extra, std::string(300, 'x').c_str());
        EXPECT_EQ(grid->GetTextMatrix(extra, 2).GetLength(), 254);
        // Two more changes give the history a known order: the last title typed is expected in
        // front of the one before it.
        type(title, "位置図");
        type(title, "配置図");
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    Rows boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "参考図タイトルは空白にはできません。");
    // In code page 932 the first 30 bytes are 15 double-byte characters, up to the opening
    // bracket; the part after it is not compared.
    EXPECT_EQ(boxes[1].substr(0, 30), std::string("入力可能文字数を超えました。（付加情報予備").substr(0, 30));
    EXPECT_EQ(Query("SELECT \"参考図タイトル\", LENGTH(\"付加情報予備\") FROM DRAFT"), Rows{dbms::ToUtf8("配置図") + "|254"});

    // The newest entry first, once; the registry keeps at most twenty.
    CFieldHistory& history = DraftHistory();
    CFieldHistoryItem* e = history.GetItem("参考図タイトル", 0);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->GetCount(), 2);
    EXPECT_STREQ(e->GetText(0), "配置図");
    EXPECT_STREQ(e->GetText(1), "位置図");
    // Put into the list directly, past whatever limit typing has, so that it holds over thirty
    // texts and Save has to cut it.
    for (int i = 0; i < 30; ++i) e->m_texts.Add(CString("t") + CString(std::to_string(i).c_str()));
    history.Save(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/MAIN/HISTORY");
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\HISTORY", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char buf[4096];
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "参考図タイトル", NULL, &type, (BYTE*)buf, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, (DWORD)REG_MULTI_SZ);
    int strings = 0;
    // A multi-string value is a row of zero-terminated strings closed by an empty one, which is
    // where the loop stops.
    for (const char* p = buf; *p; p += strlen(p) + 1) ++strings;
    EXPECT_EQ(strings, 20);
}

TEST_P(PlanSheetTest, ExportAsksBeforeOverwritingAndUsesStoredNamesWhenThereIsNoJapaneseName)
{
    // The first two drawings share a Japanese file name, so they collide in the target folder; the
    // third has an empty one and falls back to its stored name.
    Drawing("一", 64, 48, "配置図.jpg");
    long second = Drawing("二", 32, 24, "配置図.jpg");
    Drawing("三", 16, 12, "");
    fs::path out = m_root / "out";
    fs::create_directories(out);
    m_hook->AnswerFolderDialog(TRUE, win::ToWindowsPath(out.string()).c_str());
    // The question about the existing file is expected once, for the second drawing, and this
    // button lets the export overwrite.
    m_hook->AnswerDialog(208, [](CDialog* dlg) { return AfxTestHook::Click(dlg, 1182); });
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        SelectItems(page, {0, 1, 2});
        Command(page, ID_DRAFT_EXP);
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(m_hook->PendingAnswers(), 0u);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Three drawings give two files, as two of them share a name. In byte order the ASCII name
    // comes before the Japanese one.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].substr(0, names[1].rfind('.')), dbms::ToUtf8("配置図"));
    // The second drawing's file overwrote the first's.
    CDraft* overwriting = m_con->ItemDra(second);
    // Comparing whole file contents tells the two apart although they have the same name; it also
    // shows that the export copies the stored file unchanged.
    EXPECT_EQ(exifjpeg::Load((out / names[1]).string()), exifjpeg::Load(Linux(overwriting->GetDraFileName())));
    delete overwriting;
    EXPECT_EQ(names[0].substr(0, 3), "DRA");
}

TEST_P(PlanSheetTest, MailSendsReducedCopiesAndLeavesNoWorkFiles)
{
    if (access("/usr/bin/djpeg", X_OK) != 0) GTEST_SKIP() << "djpeg is not installed";
    // One picture below and one above the reduced size, to cover both the untouched and the
    // reduced case.
    Drawing("小", 320, 200, "小図.jpg");
    Drawing("大", 2000, 1500, "大図.jpg");
    fs::path outbox = m_root / "outbox";
    setenv("NX_MAIL_OUTBOX", outbox.c_str(), 1);
    setenv("NX_MAIL_PROGRAM", "", 1);
    // Sets the mail dialog's options by control number instead of relying on their initial state,
    // which may come from earlier settings.
    m_hook->AnswerDialog(4124, [](CDialog* dlg) {
        dlg->CheckDlgButton(1377, BST_UNCHECKED);
        dlg->CheckDlgButton(1020, BST_CHECKED);
        dlg->CheckDlgButton(1277, BST_CHECKED);
        return AfxTestHook::Click(dlg, IDOK);
    });
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        SelectItems(page, {0, 1});
        Command(page, ID_SEND_MAIL);
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    // Removed before the first assertion, so a failure below does not leave the variables set for
    // later tests.
    unsetenv("NX_MAIL_OUTBOX");
    unsetenv("NX_MAIL_PROGRAM");
    std::vector<fs::path> mails;
    for (auto& e : fs::directory_iterator(outbox)) mails.push_back(e.path());
    ASSERT_EQ(mails.size(), 1u);
    std::string eml = exifjpeg::Load(mails[0].string());
    // Each attachment decoded and measured by djpeg.
    std::vector<std::string> sizes;
    // The UTF-8 file names 小図 and 大図 in percent form, as they stand in the attachment headers,
    // with the dot that begins the extension.
    for (const char* name : {"%E5%B0%8F%E5%9B%B3.", "%E5%A4%A7%E5%9B%B3."}) {
        size_t at = eml.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        // The attachment's data runs from the blank line that ends its headers to the line that
        // starts the next boundary. The 4 skips the two line ends themselves.
        size_t start = eml.find("\r\n\r\n", at) + 4, end = eml.find("\r\n--", start);
        fs::path b64 = m_root / "part.b64", jpg = m_root / "part.jpg";
        exifjpeg::Save(b64.string(), eml.substr(start, end - start));
        // The paths are passed as arguments $1 and $2 and quoted, so the shell does not interpret
        // characters in them.
        dbms_testing::RunProgram({"/bin/sh", "-c", "/usr/bin/base64 -d -i \"$1\" > \"$2\"", "sh", b64.string(), jpg.string()});
        auto pnm = dbms_testing::RunProgram({"/usr/bin/djpeg", "-pnm", jpg.string()});
        // The second line of djpeg's output is width and height; an empty text is recorded when
        // decoding gave nothing.
        sizes.push_back(pnm.size() > 1 ? pnm[1] : "");
    }
    // 320 x 200 is small enough and stays. 2000 x 1500 is divided by 3.125 to 640 x 480, which
    // keeps its 4:3 shape.
    EXPECT_EQ(sizes, (std::vector<std::string>{"320 200", "640 480"}));
    // No work file beside the stored ones, none left in the temporary folder.
    for (auto& e : fs::recursive_directory_iterator(m_data))
        EXPECT_EQ(e.path().filename().string().find("_tmp"), std::string::npos) << e.path();
    for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().rfind("nxmail-", 0) == 0) ADD_FAILURE() << "left behind: " << e.path();
}

TEST_P(PlanSheetTest, DeletedDrawingGoesToTheTrashBoxAndAHeldOneMakesThePageReadOnly)
{
    Drawing("位置図", 64, 48, "位置図.jpg");
    m_hook->AnswerMessageBox(IDYES, "ごみ箱に移動します");
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        SelectItems(page, {0});
        Command(page, ID_DRAFT_DEL);
        EXPECT_EQ(page->GetThumbnail()->GetCount(), 0);
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Query("SELECT COUNT(*) FROM DRAFT"), Rows{"0"});
    // A deleted drawing's row leaves DRAFT and its picture turns up as a photo in the trash box,
    // under the Japanese file name it had.
    EXPECT_EQ(Query("SELECT \"写真ファイル日本語名\" FROM PICTURE WHERE CAB_RECNO = " +
                    std::to_string(m_con->TrashBoxID())),
              Rows{dbms::ToUtf8("位置図.jpg")});

    // Two drawings held by one other client: one message, no picking.
    long a = Drawing("一"), b = Drawing("二");
    // A second connection, kept open until after the sheet, so the session number written below
    // belongs to a client that is really there.
    CDatabase other;
    OpenClient(other, PB_APP_NAME);
    CString holder;
    GetOwnSessionId(&other, holder);
    CString sql;
    // Marks both drawings as held by that session, directly in the table, without a second
    // program.
    sql.Format("UPDATE DRAFT SET DB_CONNECT = '%s' WHERE DRA_RECNO IN (%ld, %ld)", (LPCTSTR)holder, a, b);
    Exec(sql);
    // Drops the question from the deletion above, so the count of messages below starts at zero.
    m_hook->Clear();
    Sheet([](CDraftSheet* sheet, CDraftPage* page) {
        // The sheet was opened with readOnly 0; the page has become read-only by itself on finding
        // the held drawings, and OK follows it.
        EXPECT_TRUE(page->m_bReadOnly);
        EXPECT_FALSE(sheet->GetDlgItem(IDOK)->IsWindowEnabled());
        return AfxTestHook::Click(sheet, IDCANCEL);
    });
    Rows boxes = Boxes();
    // Two held drawings, one message: the holder is reported once and not for each drawing.
    ASSERT_EQ(boxes.size(), 1u);
    // The start of the message names the holder and differs from run to run, so just the fixed
    // part is looked for.
    EXPECT_NE(boxes[0].find("が編集中のため、参照以外の編集操作はできません。"), std::string::npos);
    other.Close();
}

INSTANTIATE_ON_BOTH_ENGINES(PlanSheetTest);

// The size a clipboard metafile picture is drawn at: its own extents only
// when it scales freely and names them; sizes that only give a ratio fit
// the desktop; nothing comes out negative, empty or beyond the limit.
TEST(PlanSheetMetaPicture, BitmapSizeFromMappingModeAndExtents)
{
    HDC dc = ::GetDC(NULL);
    ASSERT_NE(dc, nullptr);
    // The display's own scale is measured, because the expected sizes in pixels depend on the
    // screen the test runs on.
    double pxPerMm = (double)::GetDeviceCaps(dc, HORZRES) / ::GetDeviceCaps(dc, HORZSIZE);
    ::ReleaseDC(NULL, dc);
    const CSize desktop(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    const int limit = CDraftPage::kMaxMetaPixels;
    // Each case gives the mapping mode and extents as a clipboard picture would carry them.
    // Positive extents are a size in hundredths of a millimetre, negative ones just a ratio.
    struct Case {
        const char* what;
        LONG mode, x, y;
        BOOL own;  // the picture's extents decide the size
    } cases[] = {
        {"fixed mapping mode", MM_TEXT, 10000, 5000, FALSE},
        {"no extents", MM_ANISOTROPIC, 0, 0, FALSE},
        {"one extent missing", MM_ISOTROPIC, 0, -300, FALSE},
        {"100 x 50 mm", MM_ANISOTROPIC, 10000, 5000, TRUE},
        {"ratio 2:1 only", MM_ISOTROPIC, -2000, -1000, TRUE},
        {"ratio 1:3 only", MM_ANISOTROPIC, -100, -300, TRUE},
        {"mixed signs", MM_ANISOTROPIC, -1, 3000, TRUE},
        {"far too wide", MM_ANISOTROPIC, 0x7FFFFFFF, 1, TRUE},
        {"far too large a ratio", MM_ISOTROPIC, -0x7FFFFFFF, -0x7FFFFFFF, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start values outside the valid range, so an output the function leaves unset fails the
        // checks below.
        CSize bitmap(-1, -1), viewport(-1, -1);
        EXPECT_EQ(CDraftPage::CreateMapMode(c.mode, c.x, c.y, bitmap, viewport), c.own);
        // These bounds hold for all cases. They are the main check for the mixed signs and the two
        // oversized ones, for which no exact size is expected below.
        EXPECT_GE(bitmap.cx, 1);
        EXPECT_GE(bitmap.cy, 1);
        EXPECT_LE(bitmap.cx, limit);
        EXPECT_LE(bitmap.cy, limit);
        EXPECT_EQ(viewport, bitmap);
        if (!c.own) {
            // When the picture's extents do not count, the whole desktop is the size.
            EXPECT_EQ(bitmap, desktop);
        } else if (c.x > 0 && c.y > 0 && c.x < 100000) {
            // Hundredths of a millimetre at the display's pixels per millimetre.
            EXPECT_NEAR(bitmap.cx, c.x * pxPerMm / 100, 1);
            // 10000 x 5000 is 100 x 50 mm; at 4 pixels per millimetre that would be 400 x 200. One
            // pixel of difference is allowed for rounding.
            EXPECT_NEAR(bitmap.cy, c.y * pxPerMm / 100, 1);
        } else if (c.x < 0 && c.y < 0 && c.x > -100000) {
            // The largest picture of that shape on the desktop.
            EXPECT_TRUE(bitmap.cx == desktop.cx || bitmap.cy == desktop.cy);
            // On a desktop of 1920 x 1080 the ratio 2:1 gives 1920 x 960 and 1:3 gives 360 x 1080:
            // one side fills the desktop and the other must not exceed it.
            EXPECT_LE(bitmap.cx, desktop.cx);
            EXPECT_LE(bitmap.cy, desktop.cy);
        }
    }
}
