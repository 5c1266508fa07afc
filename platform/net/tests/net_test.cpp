#include "net/net.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

class NetTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("nxnet_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir / "photo" / "sub");
        std::filesystem::create_directories(m_dir / "mnt");
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(NetTest, SharesOfThisComputer)
{
    EXPECT_EQ(net::AddShare("Photo", (m_dir / "photo").string()), net::kOk);
    EXPECT_EQ(net::AddShare("PHOTO", (m_dir / "photo").string()), net::kDuplicateShare);
    EXPECT_EQ(net::AddShare("x", (m_dir / "missing").string()), net::kDirectoryNotFound);
    auto shares = net::EnumShares("");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0], "PHOTO");
    // This computer's own share is a network folder too.
    std::string unc = "\\\\" + net::ComputerName() + "\\photo\\sub";
    EXPECT_EQ(net::MapUncPath(unc), (m_dir / "photo" / "sub").string());
    EXPECT_EQ(net::AddConnection(unc, "admin", "pw"), net::kOk);
    EXPECT_EQ(net::DelShare("photo"), net::kOk);
    EXPECT_EQ(net::DelShare("photo"), net::kShareNotFound);
    EXPECT_EQ(net::AddConnection(unc, "admin", "pw"), net::kBadNetPath);
}

TEST_F(NetTest, ServersOfTheMap)
{
    std::filesystem::create_directories(m_dir / "config" / "nxsuite" / "net");
    std::ofstream(m_dir / "config" / "nxsuite" / "net" / "unc.ini")
        << "\\\\SERVER1\\Photo=" << (m_dir / "mnt").string() << "\n";
    auto computers = net::EnumComputers();
    ASSERT_EQ(computers.size(), 2u);
    EXPECT_EQ(computers[1], "SERVER1");
    EXPECT_EQ(net::EnumShares("\\\\server1"), std::vector<std::string>{"Photo"});
    EXPECT_EQ(net::MapUncPath("\\\\server1\\photo\\a\\b.jpg"), (m_dir / "mnt" / "a" / "b.jpg").string());
    EXPECT_EQ(net::AddConnection("\\\\SERVER2\\x", "", ""), net::kBadNetPath);
}

TEST(NetLookup, ResolvesLocalhostAndPingsLoopback)
{
    std::string addr;
    ASSERT_TRUE(net::ResolveHost("localhost", addr));
    EXPECT_EQ(addr, "127.0.0.1");
    EXPECT_FALSE(net::ResolveHost("no-such-host.invalid", addr));
    int rtt = -1;
    std::string error;
    int status = net::Ping("127.0.0.1", 1000, rtt, &error);
    if (status == 11050) GTEST_SKIP() << "unprivileged ICMP sockets are not allowed here: " << error;
    EXPECT_EQ(status, 0);
    EXPECT_GE(rtt, 0);
}
