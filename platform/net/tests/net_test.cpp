/*
 * Checks the net functions against real folders, real access lists and the loopback interface. The
 * fixture builds a folder tree for each test and points the XDG variables into it, so the server
 * map is read and written below that tree and goes away with it. The share and connection tests
 * work through UNC paths of this computer, which need no second machine, while the map tests name
 * servers that exist only in unc.ini. FolderRightsTest adds a reader for access lists, so rights
 * are judged by what getfacl reports and not by the return code alone.
 */
#include "net/net.h"
#include "run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

class NetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        m_dir = std::filesystem::temp_directory_path() / ("nxnet_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir / "photo" / "sub");
        std::filesystem::create_directories(m_dir / "mnt");
        // Both variables must be set before the first net call of a test; the 1 replaces a value
        // the caller's environment already has.
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_dir / "run").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(NetTest, SharesOfThisComputer)
{
    EXPECT_EQ(net::AddShare("Photo", (m_dir / "photo").string()), net::kOk);
    // Share names are compared without regard to case, so "PHOTO" collides with "Photo".
    EXPECT_EQ(net::AddShare("PHOTO", (m_dir / "photo").string()), net::kDuplicateShare);
    EXPECT_EQ(net::AddShare("x", (m_dir / "missing").string()), net::kDirectoryNotFound);
    auto shares = net::EnumShares("");
    ASSERT_EQ(shares.size(), 1u);
    // The share was added as "Photo": this computer's own shares are listed in upper case.
    EXPECT_EQ(shares[0], "PHOTO");
    // This computer's own share is a network folder too.
    std::string unc = "\\\\" + net::ComputerName() + "\\photo\\sub";
    // The server and share part gives way to the share's folder, and the rest follows with "/" as
    // separator.
    EXPECT_EQ(net::MapUncPath(unc), (m_dir / "photo" / "sub").string());
    EXPECT_EQ(net::DelShare("photo"), net::kOk);
    EXPECT_EQ(net::DelShare("photo"), net::kShareNotFound);
    // This computer is known, the share is not.
    EXPECT_EQ(net::AddConnection(unc, "admin", "pw"), net::kBadNetName);
}

TEST_F(NetTest, ConnectionsLastUntilCancelled)
{
    ASSERT_EQ(net::AddShare("Photo", (m_dir / "photo").string()), net::kOk);
    ASSERT_EQ(net::AddShare("Other", (m_dir / "mnt").string()), net::kOk);
    std::string photo = "\\\\" + net::ComputerName() + "\\photo";
    std::string other = "\\\\" + net::ComputerName() + "\\OTHER";
    EXPECT_FALSE(net::IsConnected(photo));
    // The trailing "\" and the case of the share name do not matter: the next check finds the same
    // connection without the one and with other case.
    EXPECT_EQ(net::AddConnection(photo + "\\", "admin", "pw"), net::kOk);
    EXPECT_TRUE(net::IsConnected("\\\\" + net::ComputerName() + "\\PHOTO"));
    // Repeating a connection with the same login succeeds but is not counted: the single cancel
    // below ends it, and a second cancel finds nothing.
    EXPECT_EQ(net::AddConnection(photo, "admin", "pw"), net::kOk);
    // One login per server: another share of it under another login.
    EXPECT_EQ(net::AddConnection(other, "tanaka", "pw"), net::kCredentialConflict);
    EXPECT_FALSE(net::IsConnected(other));
    EXPECT_EQ(net::CancelConnection(photo), net::kOk);
    EXPECT_FALSE(net::IsConnected(photo));
    EXPECT_EQ(net::CancelConnection(photo), net::kNotConnected);
    // The server had refused this login while photo was connected; with that connection cancelled,
    // a new login is accepted.
    EXPECT_EQ(net::AddConnection(other, "tanaka", "pw"), net::kOk);
    EXPECT_EQ(net::CancelConnection(other), net::kOk);
}

// Folder rights, read back with getfacl.
class FolderRightsTest : public NetTest {
protected:
    // The options drop the comment header and keep the leading "/" of the path. Every line gets
    // its "\n" back, so that a test can search for a whole entry.
    std::string Acl(const std::filesystem::path& p)
    {
        std::string all;
        for (const auto& line : dbms_testing::RunProgram({"/usr/bin/getfacl", "-cp", p.string()})) all += line + "\n";
        return all;
    }
};

TEST_F(FolderRightsTest, RightsReachEverythingBelowAndWhatComesLater)
{
    // Without access lists on the temporary folder's volume none of the checks below would mean
    // anything, so the test stops here.
    ASSERT_TRUE(net::SupportsAcl(m_dir.string()));
    std::ofstream(m_dir / "photo" / "a.jpg") << "x";
    std::ofstream(m_dir / "photo" / "sub" / "b.jpg") << "x";
    const std::string folder = (m_dir / "photo").string() + "\\";   // a suite path may end in "\"
    // The rights are the usual permission bits: 7 shows up as rwx, and 5 (4 + 1) as r-x. The same
    // parameter takes a group or a user name.
    EXPECT_EQ(net::GrantFolderAccess(folder, "users", 7), 0);
    EXPECT_EQ(net::GrantFolderAccess(folder, "nobody", 5), 0);   // a named account

    for (const auto& dir : {m_dir / "photo", m_dir / "photo" / "sub"}) {
        std::string acl = Acl(dir);
        // The leading "\n" ties the match to the start of a line; without it the entry
        // "default:group:users:rwx" would match as well.
        EXPECT_NE(acl.find("\ngroup:users:rwx\n"), std::string::npos) << acl;
        EXPECT_NE(acl.find("\nuser:nobody:r-x\n"), std::string::npos) << acl;
        EXPECT_NE(acl.find("default:group:users:rwx\n"), std::string::npos) << acl;
    }
    // Files get no execute right their owner does not have.
    EXPECT_NE(Acl(m_dir / "photo" / "sub" / "b.jpg").find("group:users:rw-"), std::string::npos);
    // Default entries serve inheritance and exist on folders only.
    EXPECT_EQ(Acl(m_dir / "photo" / "sub" / "b.jpg").find("default:"), std::string::npos);
    // What is created later inherits the rights.
    std::filesystem::create_directories(m_dir / "photo" / "sub" / "new");
    EXPECT_NE(Acl(m_dir / "photo" / "sub" / "new").find("group:users:rwx"), std::string::npos);
    // Others gain nothing.
    EXPECT_EQ(Acl(m_dir / "photo").find("other::rwx"), std::string::npos);

    // Calls that must be refused: an empty folder, an empty account, no rights at all, an unknown
    // account and a missing folder.
    struct Case { std::string folder; const char* account; int rights; int code; } cases[] = {
        {"", "users", 7, net::kInvalidParameter},
        {(m_dir / "mnt").string(), "", 7, net::kInvalidParameter},
        {(m_dir / "mnt").string(), "users", 0, net::kInvalidParameter},
        {(m_dir / "mnt").string(), "nx-no-such-group", 7, net::kNoneMapped},
        {(m_dir / "missing").string(), "users", 7, 3},
    };
    // Three of the cases name this folder, so an unchanged list shows that a refused call alters
    // nothing.
    const std::string before = Acl(m_dir / "mnt");
    for (const auto& c : cases) EXPECT_EQ(net::GrantFolderAccess(c.folder, c.account, c.rights), c.code) << c.folder;
    EXPECT_EQ(Acl(m_dir / "mnt"), before);
}

TEST(FolderRights, VolumesWithAndWithoutAccessLists)
{
    auto tmp = std::filesystem::temp_directory_path();
    EXPECT_TRUE(net::SupportsAcl(tmp.string()));
    // A path that does not exist yet still gets an answer.
    EXPECT_TRUE(net::SupportsAcl((tmp / "nx-missing" / "deeper").string()));
    EXPECT_FALSE(net::SupportsAcl("/proc/self"));
}

TEST_F(NetTest, ServersOfTheMap)
{
    std::filesystem::create_directories(m_dir / "config" / "nxsuite" / "net");
    std::ofstream(m_dir / "config" / "nxsuite" / "net" / "unc.ini")
        << "\\\\SERVER1\\Photo=" << (m_dir / "mnt").string() << "\n";
    auto computers = net::EnumComputers();
    ASSERT_EQ(computers.size(), 2u);
    // The list has one entry ahead of the mapped server, hence index 1.
    EXPECT_EQ(computers[1], "SERVER1");
    // The lookup ignores case, but the share comes back as spelled in the map.
    EXPECT_EQ(net::EnumShares("\\\\server1"), std::vector<std::string>{"Photo"});
    EXPECT_EQ(net::MapUncPath("\\\\server1\\photo\\a\\b.jpg"), (m_dir / "mnt" / "a" / "b.jpg").string());
    EXPECT_EQ(net::AddConnection("\\\\SERVER2\\x", "", ""), net::kBadNetPath);
}

// The set-up records where a server's share is reached: once per share,
// in the map the network folders are looked up in.
TEST_F(NetTest, ShareMappingsAreRecordedOncePerShare)
{
    std::filesystem::create_directories(m_dir / "mnt2");
    // A mapping needs the two leading "\" and exactly a server and a share, with nothing below.
    EXPECT_EQ(net::SetUncMapping("SERVER1\\Photo", (m_dir / "mnt").string()), net::kBadNetPath);
    EXPECT_EQ(net::SetUncMapping("\\\\SERVER1\\Photo\\below", (m_dir / "mnt").string()), net::kBadNetPath);
    EXPECT_EQ(net::SetUncMapping("\\\\SERVER1\\Photo", (m_dir / "missing").string()), net::kDirectoryNotFound);
    // The refused calls left no mapping behind; an empty text means the path is not mapped.
    EXPECT_EQ(net::MapUncPath("\\\\server1\\photo\\a.jpg"), "");
    ASSERT_EQ(net::SetUncMapping("\\\\server1\\Photo", (m_dir / "mnt").string() + "/"), net::kOk);
    EXPECT_EQ(net::MapUncPath("\\\\SERVER1\\photo\\a.jpg"), (m_dir / "mnt" / "a.jpg").string());
    ASSERT_EQ(net::SetUncMapping("\\\\SERVER1\\PHOTO", (m_dir / "mnt2").string()), net::kOk);
    EXPECT_EQ(net::MapUncPath("\\\\server1\\photo\\a.jpg"), (m_dir / "mnt2" / "a.jpg").string());
    std::ifstream in(m_dir / "config" / "nxsuite" / "net" / "unc.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One line remains after two calls: the server is in upper case, the share keeps its first
    // spelling, and the folder is the last one given.
    EXPECT_EQ(text, "\\\\SERVER1\\Photo=" + (m_dir / "mnt2").string() + "\n");
}

TEST(NetLookup, ResolvesLocalhostAndPingsLoopback)
{
    std::string addr;
    ASSERT_TRUE(net::ResolveHost("localhost", addr));
    EXPECT_EQ(addr, "127.0.0.1");
    // The top-level domain "invalid" is reserved and never resolves.
    EXPECT_FALSE(net::ResolveHost("no-such-host.invalid", addr));
    // Starting at -1 shows whether the call filled them in, since 0 is a valid round trip on
    // loopback.
    int rtt = -1, ttl = -1;
    std::string error;
    int status = net::Ping("127.0.0.1", 1000, rtt, &error, &ttl);
    if (status == 11050) GTEST_SKIP() << "unprivileged ICMP sockets are not allowed here: " << error;
    EXPECT_EQ(status, 0);
    EXPECT_GE(rtt, 0);
    // The reply comes from this computer's own stack, with its default TTL.
    std::ifstream f("/proc/sys/net/ipv4/ip_default_ttl");
    int expected = 0;
    f >> expected;
    // No router lies on the way to lower the value, so it arrives as it was sent.
    EXPECT_EQ(ttl, expected);
}
