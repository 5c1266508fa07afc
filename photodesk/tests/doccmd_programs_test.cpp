// Programs started from the document: found in the program folder only,
// arguments passed one by one, the exit code of a waited-for program, and
// messages for what is missing.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include "DocPrograms.h"
#include "XRegKey.h"
#include "shell/shell.h"
#include "win/pathmap.h"
#include "win/registry.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

// A program folder of the test holding the stand-in under the names the
// document starts; the suite's own program folder comes back afterwards.
class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hook = std::make_unique<AfxTestHook>();
        m_saved = getenv("SUITE_BIN_DIR") ? getenv("SUITE_BIN_DIR") : "";
        m_dir = fs::temp_directory_path() / ("pdprog_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "bin");
        for (const char* name : {"retouch", "DocDesk", "PhotoDesk"})
            fs::create_symlink(TestPath("TEST_EDITOR"), m_dir / "bin" / name);
        setenv("SUITE_BIN_DIR", (m_dir / "bin").c_str(), 1);
        m_log = m_dir / "args.log";
        setenv("PD_TEST_LOG", m_log.c_str(), 1);
        // A program of the same name in the current folder is never taken.
        m_cwd = fs::current_path();
        fs::create_directories(m_dir / "cwd");
        fs::create_symlink(TestPath("TEST_EDITOR"), m_dir / "cwd" / "NxImage");
        fs::current_path(m_dir / "cwd");
    }
    void TearDown() override
    {
        fs::current_path(m_cwd);
        setenv("SUITE_BIN_DIR", m_saved.c_str(), 1);
        unsetenv("PD_TEST_LOG");
        unsetenv("PD_TEST_EXIT");
        m_hook.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The argument lists the stand-in logged (UTF-8, as programs get
    // them), one list per start.
    std::vector<std::vector<std::string>> Starts()
    {
        std::vector<std::vector<std::string>> all(1);
        std::ifstream in(m_log);
        std::string line;
        while (std::getline(in, line)) {
            if (line == "--")
                all.emplace_back();
            else
                all.back().push_back(line);
        }
        all.pop_back();
        return all;
    }
    bool Shown(const std::string& part) const
    {
        for (auto& r : m_hook->Shown())
            if (r.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<AfxTestHook> m_hook;
    std::string m_saved;
    fs::path m_dir, m_log, m_cwd;
};

}  // namespace

TEST_F(ProgramFolderTest, RunAndWaitReturnsTheExitCodeOfTheProgram)
{
    for (int code : {0, 1, 2, 7}) {
        setenv("PD_TEST_EXIT", std::to_string(code).c_str(), 1);
        EXPECT_EQ(pdprog::RunAndWait("retouch", {"C:\\tmp\\a b\\写真_tmp.jpg", "-D"}, NULL), (DWORD)code) << code;
    }
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 4u);
    // The work file travels as one argument, blanks and all.
    EXPECT_EQ(starts[0], (std::vector<std::string>{u8"C:\\tmp\\a b\\写真_tmp.jpg", "-D"}));
    EXPECT_TRUE(m_hook->Shown().empty());
}

TEST_F(ProgramFolderTest, ArgumentsWithQuotesAndBlanksStayOneArgumentEach)
{
    // A standard code is data of the construction; whatever it holds, the
    // program gets it as the one argument after "-k:".
    ASSERT_TRUE(pdprog::StartProgram("DocDesk.exe", {"-c:12", "-k:土木 \"案\" & x"}, NULL));
    for (int i = 0; i < 200 && Starts().empty(); i++) usleep(10000);
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (std::vector<std::string>{"-c:12", u8"-k:土木 \"案\" & x"}));
}

// The document program started as the photo program starts it gets its
// real path as its own name (its window class and X11 names come from it),
// not the Windows form of the name it was started by.
TEST_F(ProgramFolderTest, AStartedProgramIsNamedByItsRealPath)
{
    const fs::path named = m_dir / "argv0.txt";
    setenv("PD_TEST_ARGV0", named.c_str(), 1);
    ASSERT_TRUE(pdprog::StartProgram("DocDesk.exe", {"-c:12"}, NULL));
    std::error_code ec;
    for (int i = 0; i < 200 && (Starts().empty() || fs::file_size(named, ec) == 0 || ec); i++) usleep(10000);
    unsetenv("PD_TEST_ARGV0");
    std::ifstream in(named);
    std::string argv0((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(argv0, (m_dir / "bin" / "DocDesk").string());
}

TEST_F(ProgramFolderTest, AMissingProgramIsReportedAndNotLookedForElsewhere)
{
    // NxImage lies in the current folder only: it is not started from there.
    EXPECT_FALSE(pdprog::StartProgram("NxImage", {}, NULL));
    EXPECT_TRUE(Shown("NxImage"));
    usleep(100000);
    EXPECT_TRUE(Starts().empty());

    m_hook->Clear();
    CFrameWnd main;
    ASSERT_TRUE(main.Create(NULL, "main"));
    EXPECT_EQ(pdprog::RunAndWait("NoSuchEditor", {}, &main), 0u);
    EXPECT_EQ(m_hook->Shown().size(), 1u);
    EXPECT_TRUE(main.IsWindowEnabled()) << "the main window is usable again";
    main.DestroyWindow();

    // An optional program that is not installed says nothing.
    m_hook->Clear();
    EXPECT_FALSE(pdprog::StartProgramIfPresent("NxUpdateChk", {}));
    EXPECT_TRUE(m_hook->Shown().empty());
}

TEST_F(ProgramFolderTest, ManualsLieBelowTheInstallationFolder)
{
    CXRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN"), ERROR_SUCCESS);
    ::RegDeleteValue(key, "InstalledDir");
    // Without the value the path starts with the doc folder.
    EXPECT_STREQ(pdprog::ManualPath(33904), "doc\\国土交通省\\2002-07デジタル写真管理情報基準(案).pdf");
    EXPECT_TRUE(pdprog::ManualPath(33907).IsEmpty());

    std::string install = win::ToWindowsPath(m_dir.string());
    ASSERT_EQ(key.SetKeyValue("InstalledDir", install.c_str()), ERROR_SUCCESS);
    CString path = pdprog::ManualPath(33902);
    EXPECT_STREQ(path, (install + "\\doc\\国土交通省\\2001-03電子納品ガイドライン.pdf").c_str());

    // A manual that is not installed gets a message; one that is opens.
    std::vector<std::string> opened;
    shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened.push_back(target); });
    EXPECT_FALSE(pdprog::OpenManual(33902, NULL));
    EXPECT_TRUE(Shown("マニュアル"));
    // Names on disk are UTF-8.
    fs::create_directories(m_dir / "doc" / u8"国土交通省");
    std::ofstream(m_dir / "doc" / u8"国土交通省" / u8"2001-03電子納品ガイドライン.pdf") << "%PDF-1.4";
    EXPECT_TRUE(pdprog::OpenManual(33902, NULL));
    shell::SetOpenRecorder(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string((LPCTSTR)path));
    ::RegDeleteValue(key, "InstalledDir");
}
