// The data folder move: its size texts, the destination checks, and a copy
// of a fixture folder that registers the new place.
#include "dlgenv.h"

#include <fstream>

#include "DiskInfo.h"
#include "KeyPath.h"
#include "PathFunc.h"
#include "RegLayout.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

// The dialog needs the registered data folder only.
class MoveFolderTest : public testing::Test {
protected:
    // The process number keeps runs at the same time apart, and the removal clears what an aborted
    // run with the same number left. A failed ASSERT here skips the test body, so no dialog runs
    // without its registered folder.
    void SetUp() override
    {
        m_hook = std::make_unique<AfxTestHook>();
        m_root = fs::temp_directory_path() / ("nxsfmove_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "data" / "picfld0001");
        // The stream is a temporary and closes at the end of the statement, so all 3000 bytes are
        // written before a test measures or copies the file.
        std::ofstream(m_root / "data" / "picfld0001" / "PIC00001.JPG") << std::string(3000, 'j');
        std::ofstream(m_root / "data" / "index.txt") << "x";
        CString dsn = "MoveTest";
        ASSERT_EQ(0, RegSetCurDsn(dsn));
        ASSERT_EQ(0, RegSetDataFolder(dsn, Win(m_root / "data").c_str()));
    }
    void TearDown() override
    {
        m_hook.reset();
        // With the error code, a failed removal does not throw, so cleaning up cannot fail a test.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    static std::string Win(const fs::path& p) { return win::ToWindowsPath(p.string()); }
    bool Shown(const std::string& part) const
    {
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Runs the dialog: the folder chosen with the browse button, then OK.
    int Move(const std::string& chosen)
    {
        CDlgMoveDataFolder dlg;
        m_hook->AnswerFolderDialog(TRUE, chosen.c_str());
        m_hook->AnswerDialog(269, [](CDialog* d) {
            AfxTestHook::Click(d, 1265);
            // A click gives -1 while the dialog stays open. OK was refused then, and Cancel must
            // end the dialog or DoModal would not return. A refused move therefore comes back as
            // IDCANCEL.
            int r = AfxTestHook::Click(d, IDOK);
            return r == -1 ? AfxTestHook::Click(d, IDCANCEL) : r;
        });
        return (int)dlg.DoModal();
    }
    std::unique_ptr<AfxTestHook> m_hook;
    fs::path m_root;
};

}  // namespace

TEST_F(MoveFolderTest, SizeTexts)
{
    EXPECT_EQ("ディスク空き容量: 900.0 MB", std::string(CDlgMoveDataFolder::FreeSpaceText(900)));
    // The argument is in megabytes: 2048 / 1024 gives 2.00 GB, while 900 stays below one gigabyte.
    EXPECT_EQ("ディスク空き容量: 2.00 GB", std::string(CDlgMoveDataFolder::FreeSpaceText(2048)));
    // Files count whole clusters; a link is not followed.
    double size = CDlgMoveDataFolder::GetFolderSize(Win(m_root / "data").c_str());
    int total = 0, free = 0, cluster = 0;
    ASSERT_TRUE(GetDiskFree(MakeGetPath(Win(m_root / "data" / "index.txt").c_str()), total, free, cluster));
    // The cluster size is read from the disk, as it differs between machines. With 4096 bytes, the
    // picture takes (3000 + 4095) / 4096 = 1 cluster and the one-byte index another, so the size
    // is 2 * 4096 / 1024 = 8 KB.
    EXPECT_DOUBLE_EQ((double)((3000 + cluster - 1) / cluster + 1) * cluster / 1024.0, size);
    std::ofstream(m_root / "big") << std::string(100000, 'b');
    // The target lies outside the data folder. Following the link would add its 100000 bytes,
    // which is 25 clusters of 4096.
    fs::create_symlink(m_root / "big", m_root / "data" / "link.jpg");
    EXPECT_DOUBLE_EQ(size, CDlgMoveDataFolder::GetFolderSize(Win(m_root / "data").c_str()));
}

TEST_F(MoveFolderTest, CopiesTheFolderAndRegistersTheNewPlace)
{
    fs::path dest = m_root / "moved";
    // The destination exists but is empty, so the question about existing contents does not come
    // up and one Yes is enough.
    fs::create_directories(dest);
    m_hook->AnswerMessageBox(IDYES, "指定されたフォルダに写真ファイルを移動します。");
    CDlgMoveDataFolder dlg;
    m_hook->AnswerFolderDialog(TRUE, Win(dest).c_str());
    m_hook->AnswerDialog(269, [&](CDialog* d) {
        EXPECT_EQ(Win(m_root / "data"), AfxTestHook::GetText(d, 1266));
        EXPECT_EQ(0u, AfxTestHook::GetText(d, 1310).find("ディスク使用容量: "));
        // OK is disabled until a destination has been chosen.
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        AfxTestHook::Click(d, 1265);
        EXPECT_EQ(Win(dest) + "\\", AfxTestHook::GetText(d, 1267));
        EXPECT_EQ(0u, AfxTestHook::GetText(d, 1311).find("ディスク空き容量: "));
        EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(Shown("フォルダの移動は正常に終了しました。"));
    EXPECT_EQ(3000u, fs::file_size(dest / "picfld0001" / "PIC00001.JPG"));
    // The source files stay in place: the folder is copied and then the registration changes.
    EXPECT_TRUE(fs::exists(m_root / "data" / "picfld0001" / "PIC00001.JPG"));
    CString key = "pic";
    // The key goes in and the registered folder comes back in the same string.
    ASSERT_EQ(1, GetDirReg(key));
    // The registered path may or may not end in a backslash, so one is added where needed before
    // comparing.
    EXPECT_EQ(Win(dest) + "\\", std::string(key).back() == '\\' ? std::string(key) : std::string(key) + "\\");
}

TEST_F(MoveFolderTest, RefusedDestinations)
{
    struct Case {
        std::string chosen;
        const char* message;
    } cases[] = {
        {"A:\\", "データ管理フォルダをルートドライブに移動することはできません。"},
        {Win(m_root / "data"), "移動先フォルダが現在のデータ管理フォルダと同じです。"},
        {Win(m_root / "data" / "picfld0001"), "移動先フォルダが現在のデータ管理フォルダの配下になっています。"},
    };
    for (const Case& c : cases) {
        // Drops the messages of the case before, which could otherwise satisfy this case's check.
        m_hook->Clear();
        EXPECT_EQ(IDCANCEL, Move(c.chosen)) << c.chosen;
        EXPECT_TRUE(Shown(c.message)) << c.chosen;
    }
    // A destination that holds something asks; No keeps the dialog.
    fs::create_directories(m_root / "full");
    std::ofstream(m_root / "full" / "other.txt") << "o";
    m_hook->Clear();
    m_hook->AnswerMessageBox(IDNO, "移動先のフォルダに、ファイルまたはフォルダが存在しています。");
    EXPECT_EQ(IDCANCEL, Move(Win(m_root / "full")));
    EXPECT_TRUE(Shown("移動先のフォルダに、ファイルまたはフォルダが存在しています。"));
    // After No, nothing may have been copied.
    EXPECT_FALSE(fs::exists(m_root / "full" / "picfld0001"));
}

TEST_F(MoveFolderTest, ANetworkFolderIsQuestionedTwice)
{
    char root[MAX_PATH] = {0};
    UINT type = 0;
    DrvInit("N:\\x\\", root, type);
    // The two questions depend on the drive type that the system reports, so the test is skipped
    // where N: is not a network drive.
    if (type != DRIVE_REMOTE) GTEST_SKIP() << "the drive table cannot mark a network drive here";
    fs::create_directories(win::ToLinuxPath("N:\\x"));
    m_hook->AnswerMessageBox(IDYES, "【警告！】ネットワーク上のフォルダを選択しようとしています。");
    // Yes to the first question and No to the second: the chosen folder is not taken, the
    // destination box stays empty and OK stays disabled.
    m_hook->AnswerMessageBox(IDNO, "【注意！】");
    CDlgMoveDataFolder dlg;
    m_hook->AnswerFolderDialog(TRUE, "N:\\x");
    m_hook->AnswerDialog(269, [](CDialog* d) {
        AfxTestHook::Click(d, 1265);
        EXPECT_EQ("", AfxTestHook::GetText(d, 1267));
        EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
        return AfxTestHook::Click(d, IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(Shown("【注意！】"));
}
