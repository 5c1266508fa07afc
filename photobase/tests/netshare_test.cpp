// Shares of this computer, the rights that sharing gives a folder, the
// network listings and the connection of the data folder.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ClientUser.h"
#include "DlgCancel.h"
#include "NetShare.h"
#include "dbms_testdb.h"
#include "net/net.h"
#include "win/registry.h"

namespace {

// Runs folder sharing, access rights, network listings and data folder connections against real
// directories in a temporary folder that each test gets for itself. SetUp points the
// configuration, runtime and system settings variables into that folder before a test makes its
// first call, so shares and settings written by one test stay apart from the next. Tests then call
// the library and check the outcome from outside: getfacl shows the rights on disk, and the hook's
// records show the message boxes. TearDown puts the system settings variable back and removes the
// folder.
class NetShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxshare");
        std::filesystem::create_directories(m_dir / "photo" / "sub");
        std::filesystem::create_directories(m_dir / "system");
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
        // getenv returns null for an unset variable, which a std::string cannot take, so an empty
        // string stands for it.
        m_oldSystem = getenv("NX_SYSTEM_CONFIG_DIR") ? getenv("NX_SYSTEM_CONFIG_DIR") : "";
        setenv("NX_SYSTEM_CONFIG_DIR", (m_dir / "system").c_str(), 1);
        m_unc = "\\\\" + net::ComputerName() + "\\PHOTO";
    }
    void TearDown() override
    {
        setenv("NX_SYSTEM_CONFIG_DIR", m_oldSystem.c_str(), 1);
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Acl(const std::filesystem::path& p)
    {
        std::string all;
        // The options drop the header and keep absolute paths. Every line ends in a newline, so a
        // search for "\ngroup:users:rwx\n" matches one whole entry and not part of a longer one.
        for (const auto& line : dbms_testing::RunProgram({"/usr/bin/getfacl", "-cp", p.string()})) all += line + "\n";
        return all;
    }
    // The hook's records add up over a test, so callers compare counts before and after a call or
    // look at the last box.
    std::vector<AfxShownRecord> Boxes(AfxTestHook& hook)
    {
        std::vector<AfxShownRecord> out;
        for (const AfxShownRecord& r : hook.Shown())
            if (r.kind == AfxShownRecord::MessageBox) out.push_back(r);
        return out;
    }

    std::filesystem::path m_dir;
    std::string m_oldSystem, m_unc;
};

}  // namespace

TEST_F(NetShareTest, SharingGivesTheUsersGroupRightsOnTheWholeFolder)
{
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    // The file exists before the folder is shared, so the rights must reach contents already there
    // and not just new ones.
    std::ofstream(m_dir / "photo" / "sub" / "a.jpg") << "x";
    const std::string folder = (m_dir / "photo").string() + "\\";
    ASSERT_EQ(AddShare("photo", folder.c_str()), 0);
    EXPECT_TRUE(Boxes(hook).empty());
    CStringArray shares;
    EnumShares(NULL, shares, NULL);
    ASSERT_EQ(shares.GetSize(), 1);
    // Added as "photo" but listed in capitals.
    EXPECT_STREQ(shares[0], "PHOTO");

    for (const auto& p : {m_dir / "photo", m_dir / "photo" / "sub"}) {
        std::string acl = Acl(p);
        EXPECT_NE(acl.find("\ngroup:users:rwx\n"), std::string::npos) << acl;
        // A default entry is what files and folders created later inherit; without it only the
        // present contents would be open to the group.
        EXPECT_NE(acl.find("\ndefault:group:users:rwx\n"), std::string::npos) << acl;
        EXPECT_EQ(acl.find("other::rwx"), std::string::npos) << acl;
    }
    // A plain file gets read and write but no execute right, unlike the folders.
    EXPECT_NE(Acl(m_dir / "photo" / "sub" / "a.jpg").find("\ngroup:users:rw-\n"), std::string::npos);

    // Shared again: the name is taken, and the rights are given all the
    // same, here to the group the settings name.
    std::ofstream(m_dir / "system" / "loginadmin.ini") << "[share]\ngroup=nogroup\n";
    EXPECT_EQ(AddShare("PHOTO", folder.c_str()), 2118);
    auto boxes = Boxes(hook);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "共有名が既に使われています");
    EXPECT_EQ(boxes[0].caption, "エラー");
    EXPECT_EQ(boxes[0].icon, (UINT)MB_ICONINFORMATION);
    EXPECT_NE(Acl(m_dir / "photo").find("\ngroup:nogroup:rwx\n"), std::string::npos);

    EXPECT_EQ(AddShare("GONE", (m_dir / "missing").c_str()), 2116);
    EXPECT_EQ(Boxes(hook).back().text, "デバイスかディレクトリが存在しません");
    // The share is found under the lower-case name too.
    EXPECT_EQ(DelShare("photo"), 0);
}

TEST_F(NetShareTest, FolderRightsNeedAVolumeWithAccessListsAndARight)
{
    EXPECT_TRUE(IsNtfsVolume(m_dir.c_str()));
    // A path that does not exist yet still gets an answer, so a folder can be checked before it is
    // made.
    EXPECT_TRUE(IsNtfsVolume((m_dir / "not" / "yet").c_str()));
    EXPECT_FALSE(IsNtfsVolume("C:\\proc\\self"));
    EXPECT_FALSE(IsNtfsVolume(""));

    const std::string before = Acl(m_dir / "photo");
    // No right (0) and an empty path are both refused with 87, and the list compared below shows
    // that the folder was left untouched.
    EXPECT_EQ(SetFolderAclEveryone((m_dir / "photo").c_str(), 0), 87);
    EXPECT_EQ(SetFolderAclUsers("", 1), 87);
    EXPECT_EQ(Acl(m_dir / "photo"), before);
    EXPECT_EQ(SetFolderAclUsers((m_dir / "photo").c_str(), 1), 0);
    EXPECT_NE(Acl(m_dir / "photo" / "sub").find("\ngroup:users:rwx\n"), std::string::npos);
}

TEST_F(NetShareTest, ListingsStopWhenCancelled)
{
    std::filesystem::create_directories(m_dir / "config" / "nxsuite" / "net");
    // This line maps a share on SERVER1 to a local folder, which is enough for both the computer
    // and its share to be listed.
    std::ofstream(m_dir / "config" / "nxsuite" / "net" / "unc.ini") << "\\\\SERVER1\\Photo=" << m_dir.string() << "\n";
    CStringArray names;
    EnumNetworkComputers(names, NULL);
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[1], "SERVER1");
    EXPECT_EQ(EnumSharesNt("\\\\SERVER1", names, NULL), 0);
    // The array held two computers before the call and holds one share now: a listing replaces the
    // old contents.
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_STREQ(names[0], "Photo");

    CDlgCancel cancel;
    // Cancelled before the listing starts, so even the name left from the last call must be gone.
    cancel.m_bCancel = 1;
    EnumNetworkComputers(names, &cancel);
    EXPECT_EQ(names.GetSize(), 0);
    // The first answer of a share listing always comes.
    EXPECT_EQ(EnumShares9x("\\\\SERVER1", names, &cancel), 0);
    EXPECT_EQ(names.GetSize(), 1);
}

TEST_F(NetShareTest, DataFolderConnectionsAndTheirMessages)
{
    ASSERT_EQ(net::AddShare("PHOTO", (m_dir / "photo").string()), 0);
    ASSERT_EQ(net::AddShare("OTHER", (m_dir / "photo" / "sub").string()), 0);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    // A null message means that the call must show no box.
    struct Case { std::string folder; int code; const char* message; } cases[] = {
        {m_unc + "\\", 0, nullptr},
        {"\\\\NOSERVER\\photo", 53, "ネットワーク パスが見つかりません。"},
        {"\\\\" + net::ComputerName() + "\\NOSHARE", 67,
         "lpRemoteName で指定した値を、どのネットワーク資源のプロバイダも受け付けません。"
         "資源の名前が無効か、指定した資源が見つかりません。"},
    };
    for (const auto& c : cases) {
        // Counted before the call, so that just the box of this case is checked.
        size_t shown = Boxes(hook).size();
        EXPECT_EQ(ConnectDataFolder(c.folder.c_str()), c.code) << c.folder;
        auto boxes = Boxes(hook);
        if (!c.message) {
            EXPECT_EQ(boxes.size(), shown);
        } else {
            ASSERT_EQ(boxes.size(), shown + 1);
            EXPECT_EQ(boxes.back().text, c.message);
        }
    }
    EXPECT_TRUE(net::IsConnected(m_unc));
    // Connected again: the old connection is replaced.
    EXPECT_EQ(ConnectDataFolder(m_unc.c_str()), 0);
    EXPECT_TRUE(net::IsConnected(m_unc));
    // The server is connected under another login already: that counts
    // as connected, without a message.
    EXPECT_EQ(net::CancelConnection(m_unc), 0);
    std::string other = "\\\\" + net::ComputerName() + "\\OTHER";
    ASSERT_EQ(net::AddConnection(other, "someone-else", ""), 0);
    size_t shown = Boxes(hook).size();
    EXPECT_EQ(ConnectDataFolder(m_unc.c_str()), 0);
    EXPECT_EQ(Boxes(hook).size(), shown);
}

// The data folder is connected under the client's own login: the client
// holds no administrator password, and the administrator's name is not
// borrowed for the connection.
TEST_F(NetShareTest, DataFolderIsConnectedUnderTheClientsOwnLogin)
{
    ASSERT_EQ(net::AddShare("PHOTO", (m_dir / "photo").string()), 0);
    ASSERT_EQ(net::AddShare("OTHER", (m_dir / "photo" / "sub").string()), 0);
    win::ResetRegistryStore();  // the user store of this test's folder
    HKEY key = NULL;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ODBCINFO", 0, NULL, 0,
                             KEY_ALL_ACCESS, NULL, &key, NULL),
              ERROR_SUCCESS);
    // The size of a REG_SZ value includes the closing null: six letters and one make 7.
    ASSERT_EQ(RegSetValueEx(key, "USER", 0, REG_SZ, (const BYTE*)"yamada", 7), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(GetClientLoginName(), "yamada");
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    ASSERT_EQ(ConnectDataFolder(m_unc.c_str()), 0);
    // One login per server: another share of it takes the same login only.
    std::string other = "\\\\" + net::ComputerName() + "\\OTHER";
    CString admin, password;
    GetAdminLogin(admin, password);
    // The refusal under the administrator's name and the success under "yamada" together show
    // which login ConnectDataFolder used.
    EXPECT_NE(net::AddConnection(other, (LPCTSTR)admin, ""), 0);
    EXPECT_EQ(net::AddConnection(other, "yamada", ""), 0);
    // The store now holds "yamada"; it is reset so that the name does not carry over into later
    // tests.
    win::ResetRegistryStore();
}
