// The local database file: where it is, its search on the drives and the
// copy of a data folder with it.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApiDataSource.h"
#include "ApiLocalDB.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms_testdb.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

// These tests use a local file only, so they are not repeated per engine. Each one gets a fresh
// home folder, with its own data source file and its own drives.
class ApiLocalTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_home = fs::temp_directory_path() / dbms_testing::UniqueName("nxlocal");
        fs::create_directories(m_home);
        // ODBCINI has to be set before AddDataSource runs, so that the data source is written into
        // the test's folder and not into the account's own settings.
        setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
        // Two drives: C: and D: are folders of the test.
        fs::create_directories(m_home / "c" / "data");
        fs::create_directories(m_home / "d" / "data");
        std::string drives = "C=" + (m_home / "c").string() + ";D=" + (m_home / "d").string() + ";auto=0";
        setenv("NX_DRIVES", drives.c_str(), 1);
        // The drive table is read again because NX_DRIVES has just changed. Without this, C: and
        // D: would not lead to the two test folders.
        win::ReloadDriveTable();
        // The local database is current, its photo folder beside it.
        File("c/data/photo.mdb");
        // The driver gets the real path of the file, while DBQ carries the Windows path that the
        // tests expect back from GetMDBPath.
        ASSERT_TRUE(dbms::AddDataSource("", "SQLite3", {"Database=" + (m_home / "c/data/photo.mdb").string(),
                                                        "DBQ=C:\\data\\photo.mdb"}));
        CString none = "", role = "Picture", key = "Pic", folder = "C:\\data\\";
        RegSetCurDsn(none);
        // The role Picture leads to the key Pic, and Pic leads to the folder C:\data\.
        // CopyPicFolder and the checks of Dir start from that key.
        RegSetKeys(role, key);
        RegSetDir(key, folder);
    }
    // Registry entries and environment variables outlive a test, so they are undone here. The
    // drives are forgotten before their folders are deleted.
    void TearDown() override
    {
        CString none = "";
        RegSetDataFolder(none, NULL);
        RegDeleteKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\ODBC");
        unsetenv("NX_DRIVES");
        win::ReloadDriveTable();
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        fs::remove_all(m_home, ec);
    }
    // Creates missing parent folders and replaces an existing file. The default text makes a file
    // of one byte, enough where only its presence counts.
    fs::path File(const std::string& relative, const char* text = "x")
    {
        fs::path p = m_home / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }
    CString Dir(const char* key)
    {
        CString k = key;
        // RegGetDir takes the key in the string and puts the folder in its place. The marker keeps
        // a missing key apart from a folder that is empty.
        return RegGetDir(k) == ERROR_SUCCESS ? k : CString("<none>");
    }
    fs::path m_home;
};

TEST_F(ApiLocalTest, PathSizeAndPhotoFolderOfTheLocalDatabase)
{
    char path[MAX_PATH] = {0};
    ASSERT_EQ(GetMDBPath(path, sizeof path), 1);
    EXPECT_STREQ(path, "C:\\data\\photo.mdb");
    // The path needs 18 bytes with its terminator. A buffer of 5 gives 0 and keeps its content, so
    // no shortened path is handed out.
    char small[5] = "keep";
    EXPECT_EQ(GetMDBPath(small, sizeof small), 0);
    EXPECT_STREQ(small, "keep");
    // 3000 bytes are about 2.93 KB and are shown as 3 KB, so the size is not simply cut off.
    File("c/data/photo.mdb", std::string(3000, 'x').c_str());
    char size[32] = {0};
    ASSERT_EQ(GetMDBSize(size, sizeof size), 1);
    EXPECT_STREQ(size, "3 KB");
    char data[MAX_PATH] = {0};
    EXPECT_EQ(GetLocalDataPath(data, sizeof data), 1);
    EXPECT_STREQ(data, "C:\\data\\");
}

TEST_F(ApiLocalTest, AMovedDatabaseIsFoundAtTheSamePlaceOnAnotherDrive)
{
    // The file moves from C: to D: under the same folder, while the data source and the key still
    // name C:.
    fs::remove(m_home / "c/data/photo.mdb");
    File("d/data/photo.mdb");
    AfxTestHook hook;
    // No drive dialog is scripted, because a file at the same path on another drive is found
    // before the user has to choose a drive.
    hook.AnswerMessageBox(IDYES, "「D:\\data\\」にデータベースが見つかりました。");
    EXPECT_EQ(SearchMDBbyLogicalDrive("C:\\data\\photo.mdb"), 1);
    // Accepting the find changes both places that store the location: the data source and the
    // folder of the key Pic.
    EXPECT_STREQ(GetPathODBC(""), "D:\\data\\photo.mdb");
    EXPECT_STREQ(Dir("Pic"), "D:\\data\\");
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "データベース位置が「D:\\data\\photo.mdb」\nデータ管理フォルダ位置が「D:\\data\\」に変更されました。");
}

TEST_F(ApiLocalTest, TheDriveSearchFindsDatabaseFilesOnly)
{
    fs::remove(m_home / "c/data/photo.mdb");
    // The extension here is .bak, so the file must not count as a database. The next one is deeper
    // and in capitals, and has to be found all the same.
    File("d/old/photo.mdb.bak");
    File("d/old/deep/PHOTO.MDB");
    // A folder path longer than 230 characters is not searched.
    File("d/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/x.mdb");
    AfxTestHook hook;
    hook.AnswerDialog(IDD_DRIVESEL, [](CDialog* d) {
        // The single drive option is chosen first, since the dialog starts with all drives and a
        // disabled drive list.
        AfxTestHook::Click(d, IDC_DRIVESEL_ONE);
        ((CComboBox*)d->GetDlgItem(IDC_DRIVESEL_DRIVE))->SelectString(-1, "D:");
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerMessageBox(IDYES, "「D:\\old\\deep\\」にデータベースが見つかりました。");
    EXPECT_EQ(SearchMDBbyLogicalDrive("C:\\data\\photo.mdb"), 1);
    EXPECT_STREQ(GetPathODBC(""), "D:\\old\\deep\\PHOTO.MDB");
    EXPECT_STREQ(Dir("Pic"), "D:\\old\\deep\\");
    // No message may even offer the file in the overlong folder.
    for (const AfxShownRecord& r : hook.Shown()) EXPECT_EQ(r.text.find("x.mdb"), std::string::npos);

    // Nothing on the drive: asked to search another, No ends the search.
    hook.AnswerDialog(IDD_DRIVESEL, [](CDialog* d) {
        AfxTestHook::Click(d, IDC_DRIVESEL_ONE);
        ((CComboBox*)d->GetDlgItem(IDC_DRIVESEL_DRIVE))->SelectString(-1, "C:");
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerMessageBox(IDNO, "Cドライブにデータベースは見つかりませんでした。");
    // The database was removed from C: at the start, so this search finds nothing and returns 0.
    // Cancelling the drive dialog below gives the same result.
    EXPECT_EQ(SearchMDBbyLogicalDrive("C:\\nowhere\\photo.mdb"), 0);
    hook.AnswerDialog(IDD_DRIVESEL, IDCANCEL);
    EXPECT_EQ(SearchMDBbyLogicalDrive("C:\\nowhere\\photo.mdb"), 0);
}

TEST_F(ApiLocalTest, TheDriveChoiceStartsWithAllDrives)
{
    AfxTestHook hook;
    std::vector<AfxShownControl> controls;
    hook.AnswerDialog(IDD_DRIVESEL, [&](CDialog* d) {
        // The controls are recorded while the dialog is up, because their windows are gone once
        // DoModal returns.
        controls = AfxTestHook::Controls(d);
        return AfxTestHook::Click(d, IDOK);
    });
    CDlgDriveSel dlg;
    dlg.m_strDrive = "D:";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The drive given beforehand only fills the list. The choice itself still starts at all
    // drives, so OK returns ALL and not D:.
    EXPECT_STREQ(dlg.m_strDrive, "ALL");
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->caption, "データベースの検索");
    for (const AfxShownControl& c : controls) {
        if (c.id == IDC_DRIVESEL_DRIVE) {
            EXPECT_FALSE(c.enabled);
            EXPECT_EQ(c.text, "D:");
        }
        if (c.id == IDC_DRIVESEL_ALL) EXPECT_EQ(c.text, "すべてのドライブを検索する。");
    }
}

TEST_F(ApiLocalTest, ACopiedDataFolderTakesTheDatabaseAlong)
{
    File("c/data/picfld0000/PIC00001.JPG", "photo");
    // The journal and the .ldb file belong to an open database, so the copy has to leave them
    // behind. The older picture at the target has to be replaced.
    File("c/data/photo.mdb-journal", "lock");
    File("c/data/photo.ldb", "lock");
    fs::create_directories(m_home / "d/copy/picfld0000");
    File("d/copy/picfld0000/PIC00001.JPG", "old");
    AfxTestHook hook;
    EXPECT_EQ(CopyPicFolder("Pic", "D:\\copy\\", NULL), 1);
    EXPECT_TRUE(hook.Shown().empty());
    std::ifstream in(m_home / "d/copy/picfld0000/PIC00001.JPG");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "photo");
    EXPECT_FALSE(fs::exists(m_home / "d/copy/photo.ldb"));
    EXPECT_FALSE(fs::exists(m_home / "d/copy/photo.mdb-journal"));
    EXPECT_TRUE(fs::exists(m_home / "d/copy/photo.mdb"));
    // The data source follows the copied database, in contrast to the key checked next.
    EXPECT_STREQ(GetPathODBC(""), "D:\\copy\\photo.mdb");
    // The key still names the old folder: registering is the caller's.
    EXPECT_STREQ(Dir("Pic"), "C:\\data\\");

    // A tree without the database: the user is told where it stays.
    CString key = "Pic2", folder = "C:\\data\\picfld0000\\";
    // Pic2 names only the picture subfolder. The database is by now in D:\copy, outside that tree,
    // so it stays where it is and the message gives its path.
    RegSetDir(key, folder);
    EXPECT_EQ(CopyPicFolder("Pic2", "D:\\second", NULL), 1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "データベースはデータ管理フォルダと別な場所に設定されているため移動されません。\n\n 【データベース位置】D:\\copy\\photo.mdb");
    // A key that has no folder registered makes the copy fail with 0.
    EXPECT_EQ(CopyPicFolder("NoKey", "D:\\third", NULL), 0);
}

namespace {

// An owner window that looks at the copy's progress window whenever the copy
// has it repainted.
class CopyOwner : public CWnd {
public:
    std::string caption;
    std::vector<int> positions;
    BOOL enabledDuringCopy = TRUE;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        // The progress window is looked up by its title, so a paint that comes before or after the
        // copy records nothing.
        if (CWnd* progress = CWnd::FindWindow(NULL, "データをコピー中...")) {
            CString text;
            progress->GetWindowText(text);
            caption = (LPCTSTR)text;
            if (CProgressCtrl* bar = (CProgressCtrl*)progress->GetDlgItem(25008)) positions.push_back(bar->GetPos());
        }
        // CPaintDC has just marked the window as painted. Invalidating it again makes the next
        // update send another WM_PAINT, which gives a new sample for each step.
        Invalidate();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CopyOwner, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

}  // namespace

TEST_F(ApiLocalTest, TheCopyShowsItsProgressOverTheGivenWindow)
{
    for (int i = 1; i <= 3; ++i) File("c/data/picfld0000/PIC0000" + std::to_string(i) + ".JPG");
    CopyOwner owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), NULL, 0));
    // A hidden window gets no WM_PAINT, so without this no position would be recorded.
    owner.ShowWindow(SW_SHOW);
    AfxTestHook hook;
    EXPECT_EQ(CopyPicFolder("Pic", "D:\\copy", owner.GetSafeHwnd()), 1);
    EXPECT_EQ(owner.caption, "データをコピー中...");
    // One step a file, the database among them.
    EXPECT_EQ(owner.positions, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CWnd::FindWindow(NULL, "データをコピー中..."), nullptr);
    owner.DestroyWindow();
}

TEST(SearchProgress, ReportsTheWorkAndItsCancelOnce)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), NULL, 0));
    CDlgProgress progress;
    // The upper bound is set before Create, and the percentages below are taken from it: position
    // 1 of 4 gives 25%.
    progress.m_nUpper = 4;
    ASSERT_TRUE(progress.Create(&owner));
    // The owner is disabled while the progress window exists, and destroying that window has to
    // enable it again.
    EXPECT_FALSE(owner.IsWindowEnabled());
    CString text;
    progress.GetWindowText(text);
    EXPECT_STREQ(text, "データベースの検索");
    progress.SetStatus("C:\\data");
    EXPECT_EQ(AfxTestHook::GetText(&progress, IDC_PROGRESS_STATUS), "C:\\data");
    progress.SetPos(1);
    EXPECT_EQ(AfxTestHook::GetText(&progress, IDC_PROGRESS_PERCENT), "25%");
    EXPECT_EQ(progress.m_progress.GetPos(), 1);
    progress.SetPos(4);
    EXPECT_EQ(AfxTestHook::GetText(&progress, IDC_PROGRESS_PERCENT), "100%");
    // Cancel only raises the flag, which one look clears.
    EXPECT_FALSE(progress.IsCanceled());
    // The window stays open after Cancel, since stopping is left to the code that polls
    // IsCanceled. The first look returns TRUE and resets the flag, so the second one returns
    // FALSE.
    AfxTestHook::Click(&progress, IDCANCEL);
    EXPECT_TRUE(progress.IsWindowVisible());
    EXPECT_TRUE(progress.IsCanceled());
    EXPECT_FALSE(progress.IsCanceled());
    progress.DestroyWindow();
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}
