// Scanning through CTwain and the suite's source manager, served by SANE's
// test backend from the tests' own configuration folder. What arrives is
// compared with what scanimage(1) reads from the same device.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Twain.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    BITMAPINFOHEADER header;
    std::string bits;
};

class Scanner : public CTwain {
public:
    std::vector<Image> images;
    std::vector<TW_ERR> errors;
    std::vector<int> states;
    void DibReceived(HGLOBAL h) override
    {
        auto* p = static_cast<const char*>(GlobalLock(h));
        Image im;
        memcpy(&im.header, p, sizeof im.header);
        size_t header = im.header.biSize + im.header.biClrUsed * sizeof(RGBQUAD);
        im.bits.assign(p + header, GlobalSize(h) - header);
        GlobalUnlock(h);
        GlobalFree(h);
        images.push_back(im);
    }
    void TwainError(TW_ERR e) override { errors.push_back(e); }
    void StateChanged(int s) override { states.push_back(s); }
};

class TwainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("nxtwain_" + std::to_string(getpid()));
        fs::create_directories(m_dir / "config" / "nxsuite");
        m_saneDir = std::string(getenv("SUITE_TEST_DATA")) + "/sane";
        setenv("SANE_CONFIG_DIR", m_saneDir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void Settings(const std::string& text) { std::ofstream(m_dir / "config" / "nxsuite" / "scan.conf") << text; }

    // What scanimage reads: width, height and the RGB bytes of a PNM file.
    void Reference(const std::vector<std::string>& options, int& w, int& h, std::string& rgb)
    {
        fs::path out = m_dir / "ref.pnm";
        std::vector<std::string> argv = {"/usr/bin/scanimage", "-d", "test:0", "--format=pnm", "-o", out.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        dbms_testing::RunProgram(argv, {"SANE_CONFIG_DIR=" + m_saneDir});
        std::ifstream in(out, std::ios::binary);
        // The header's numbers, past its comment lines.
        auto next = [&in]() {
            std::string t;
            while (in >> t && t[0] == '#') std::getline(in, t);
            return t;
        };
        std::string magic = next();
        w = atoi(next().c_str());
        h = atoi(next().c_str());
        next();
        in.get();
        std::ostringstream s;
        s << in.rdbuf();
        rgb = s.str();
        ASSERT_EQ(magic, "P6");
    }

    fs::path m_dir;
    std::string m_saneDir;
};

// Picks a combo entry of the scanner's dialog by its text.
void Pick(CDialog* dlg, UINT id, const char* text)
{
    auto* combo = static_cast<CComboBox*>(dlg->GetDlgItem(id));
    combo->SetCurSel(combo->FindStringExact(-1, text));
}

}  // namespace

TEST_F(TwainTest, ScanThroughTheSourceDialogDeliversTheScannersImage)
{
    if (access("/usr/bin/scanimage", X_OK) != 0) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    AfxTestHook hook;
    // The source's dialog: one scan in colour at 100 dpi, then closed.
    hook.AnswerDialog(100, [](CDialog* dlg) {
        EXPECT_EQ(AfxTestHook::GetText(dlg, 1000), "test:0");
        Pick(dlg, 1001, "カラー");
        Pick(dlg, 1002, "100 dpi");
        return AfxTestHook::Click(dlg, IDOK);
    });
    hook.AnswerDialog(100, IDCANCEL);
    Scanner scanner;
    ASSERT_TRUE(scanner.IsAvailable());
    ASSERT_TRUE(scanner.OpenSourceManager(NULL));
    ASSERT_EQ(scanner.GetState(), 3);
    scanner.states.clear();
    EXPECT_TRUE(scanner.Acquire(NULL));
    EXPECT_EQ(scanner.GetState(), 3);
    EXPECT_TRUE(scanner.errors.empty());
    EXPECT_EQ(hook.PendingAnswers(), 0u);
    ASSERT_EQ(scanner.images.size(), 1u);
    // The protocol went up to the transfer and back.
    EXPECT_EQ(scanner.states, (std::vector<int>{4, 5, 6, 7, 5, 5, 4, 3}));

    int w = 0, h = 0;
    std::string rgb;
    Reference({"--mode", "Color", "--resolution", "100"}, w, h, rgb);
    const Image& im = scanner.images[0];
    ASSERT_EQ(im.header.biWidth, w);
    ASSERT_EQ(im.header.biHeight, h);
    EXPECT_EQ(im.header.biBitCount, 24);
    EXPECT_EQ(im.header.biXPelsPerMeter, 3937);
    size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += im.bits[(size_t)(h - 1 - y) * stride + (size_t)x * 3 + (2 - c)] !=
                         rgb[((size_t)y * w + x) * 3 + c];
    EXPECT_EQ(wrong, 0);
    // The settings stay for the next scan.
    std::ifstream conf(m_dir / "config" / "nxsuite" / "scan.conf");
    std::string all((std::istreambuf_iterator<char>(conf)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("resolution=100"), std::string::npos);
}

TEST_F(TwainTest, WithoutItsDialogAFeederDeliversEveryPageThenAsksToClose)
{
    AfxTestHook hook;
    Settings("mode=1\nresolution=75\npaper=Automatic Document Feeder\n");
    Scanner scanner;
    scanner.SetShowUI(FALSE);
    EXPECT_TRUE(scanner.Acquire(NULL));
    // SANE's test feeder holds ten sheets.
    ASSERT_EQ(scanner.images.size(), 10u);
    EXPECT_EQ(scanner.images[0].header.biBitCount, 8);
    EXPECT_EQ(scanner.GetState(), 1);
    EXPECT_TRUE(hook.Shown().empty());
}

TEST_F(TwainTest, CancelledDialogEndsWithoutImages)
{
    AfxTestHook hook;
    hook.AnswerDialog(100, IDCANCEL);
    Scanner scanner;
    ASSERT_TRUE(scanner.OpenSourceManager(NULL));
    EXPECT_TRUE(scanner.Acquire(NULL));
    EXPECT_TRUE(scanner.images.empty());
    EXPECT_EQ(scanner.GetState(), 3);
}

// SANE reads its configuration folder once per process: a machine without
// scanners runs in a process of its own.
TEST_F(TwainTest, WithoutScannersAcquisitionFailsToOpenTheSource)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SANE_CONFIG_DIR", (std::string(getenv("SUITE_TEST_DATA")) + "/sane-none").c_str(), 1);
    auto run = []() {
        Scanner none;
        bool ok = !none.Acquire(NULL) && none.errors == std::vector<TW_ERR>{TWERR_OPEN_SOURCE} &&
                  none.GetState() == 1 && !none.SelectSource(NULL);
        _exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(TwainTest, ChosenSourceIsTheOneOpened)
{
    AfxTestHook hook;
    hook.AnswerDialog(101, [](CDialog* dlg) {
        auto* list = static_cast<CListBox*>(dlg->GetDlgItem(1004));
        EXPECT_EQ(list->GetCount(), 2);
        list->SetCurSel(1);
        return AfxTestHook::Click(dlg, IDOK);
    });
    hook.AnswerDialog(100, [](CDialog* dlg) {
        EXPECT_EQ(AfxTestHook::GetText(dlg, 1000), "test:1");
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    Scanner scanner;
    EXPECT_TRUE(scanner.SelectSource(NULL));
    EXPECT_EQ(scanner.GetState(), 1);
    scanner.Acquire(NULL);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
}

// The protocol walk itself, against a scripted source manager: what the
// class does with each answer of the source, independent of any scanner.
namespace {

struct Script {
    std::vector<TW_UINT16> transfers;  // answers to the native transfers, in order
    std::vector<int> pending;          // images still pending after each end of transfer
    size_t nextTransfer = 0, nextPending = 0;
    int opens = 0, resets = 0, transfersAsked = 0;
};
Script* g_script = nullptr;

TW_UINT16 WINAPI ScriptedEntry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    Script& s = *g_script;
    if (dat == DAT_IDENTITY && msg == MSG_OPENDS) s.opens++;
    if (dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
        static_cast<pTW_EVENT>(data)->TWMessage = MSG_XFERREADY;
        return TWRC_DSEVENT;
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER) {
        s.transfersAsked++;
        if (s.transfersAsked > 20) return TWRC_CANCEL;  // a loop that would not end is stopped here
        TW_UINT16 rc = s.nextTransfer < s.transfers.size() ? s.transfers[s.nextTransfer++] : TWRC_FAILURE;
        if (rc == TWRC_XFERDONE) {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER));
            *static_cast<TW_HANDLE*>(data) = h;
        }
        return rc;
    }
    if (dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER) {
        static_cast<pTW_PENDINGXFERS>(data)->Count =
            (TW_UINT16)(s.nextPending < s.pending.size() ? s.pending[s.nextPending++] : 0);
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PENDINGXFERS && msg == MSG_RESET) {
        s.resets++;
        static_cast<pTW_PENDINGXFERS>(data)->Count = 0;
    }
    return TWRC_SUCCESS;
}

class ScriptedScanner : public Scanner {
public:
    explicit ScriptedScanner(Script& s)
    {
        g_script = &s;
        s_pDSMEntry = ScriptedEntry;
        s_hDSMLib = NULL;
        s_nAvailable = 1;
    }
    ~ScriptedScanner() override
    {
        DropToState(1, NULL);
        s_pDSMEntry = NULL;
        s_nAvailable = -1;
        g_script = nullptr;
    }
    // One message of the owner's loop while the source is enabled.
    void Pump()
    {
        MSG msg = {};
        ProcessMessage(msg);
    }
};

}  // namespace

TEST(TwainProtocol, TransferAnswersDecideImagesAndTheEndOfTheLoop)
{
    struct Case {
        const char* name;
        std::vector<TW_UINT16> transfers;
        std::vector<int> pending;
        size_t images;
        int resets;
    };
    const Case cases[] = {
        {"three images in one acquisition", {TWRC_XFERDONE, TWRC_XFERDONE, TWRC_XFERDONE}, {2, 1, 0}, 3, 0},
        {"a cancelled transfer delivers nothing", {TWRC_XFERDONE, TWRC_CANCEL}, {1, 0}, 1, 0},
        // The source stays ready after a failure: the pending transfers are
        // reset instead of asking again for ever.
        {"a failed transfer ends the loop", {TWRC_XFERDONE, TWRC_FAILURE}, {1}, 1, 1},
    };
    for (const Case& c : cases) {
        Script script;
        script.transfers = c.transfers;
        script.pending = c.pending;
        ScriptedScanner scanner(script);
        ASSERT_TRUE(scanner.BeginAcquire(NULL)) << c.name;
        ASSERT_EQ(scanner.GetState(), 5) << c.name;
        scanner.Pump();
        EXPECT_EQ(scanner.images.size(), c.images) << c.name;
        EXPECT_EQ(script.resets, c.resets) << c.name;
        EXPECT_EQ(script.transfersAsked, (int)c.transfers.size()) << c.name;
        EXPECT_EQ(scanner.GetState(), 5) << c.name << ": the source is ready for the next acquisition";
        EXPECT_TRUE(scanner.errors.empty()) << c.name;
    }
}

TEST(TwainProtocol, AnOpenSourceIsNotOpenedAgain)
{
    Script script;
    ScriptedScanner scanner(script);
    ASSERT_TRUE(scanner.OpenSourceManager(NULL));
    ASSERT_TRUE(scanner.OpenSource());
    EXPECT_EQ(script.opens, 1);
    ASSERT_TRUE(scanner.BeginAcquire(NULL));
    EXPECT_EQ(script.opens, 1);
    EXPECT_EQ(scanner.GetState(), 5);
    // Dropping back walks down one state at a time.
    EXPECT_TRUE(scanner.DropToState(3, NULL));
    EXPECT_EQ(scanner.GetState(), 3);
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 4, 3}), scanner.states);
}
