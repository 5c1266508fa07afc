// The disk set reader's index file checks and the writer's capacity
// arithmetic, on folders of the test.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TransferDlg.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/nxsafekeep.XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

void Write(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Win(const fs::path& p) { return win::ToWindowsPath(p.string()); }

struct InfCase {
    const char* name;
    const char* disk1;
    const char* disk2;   // null: only disk 1 is read
    int expect;          // ReadInf of the last disk
    const char* message; // shown, or null
};

}  // namespace

// Index files of a backup: the set of disk 1 binds the others; newer
// versions are refused; a file that does not read as an index file is
// refused like another set's.
TEST(DiskSetReader, IndexFiles)
{
    const InfCase cases[] = {
        {"plain", "1,1A2B3C4D,0\r\n1,0,1,0\r\nVer7.5\r\n", "2,1A2B3C4D,1\r\n1,0,1,0\r\nVer7.5\r\n", 1, nullptr},
        {"no version line", "1,1A2B3C4D,1\r\n1,0,1,0\r\n", nullptr, 1, nullptr},
        {"other set", "1,1A2B3C4D,0\r\n1,0,1,0\r\nVer7.5\r\n", "2,0BADF00D,1\r\n1,0,1,0\r\nVer7.5\r\n", 0,
         "メディア番号が違います"},
        {"wrong number", "1,1A2B3C4D,0\r\n1,0,1,0\r\nVer7.5\r\n", "3,1A2B3C4D,1\r\n1,0,1,0\r\nVer7.5\r\n", 0,
         "メディア番号が違います"},
        {"version 7.6", "1,1A2B3C4D,1\r\n1,0,1,0\r\nVer7.6\r\n", nullptr, -1, nullptr},
        {"version 8.0", "1,1A2B3C4D,1\r\n1,0,1,0\r\nVer8.0\r\n", nullptr, -1, nullptr},
        {"garbage", "PK\x03\x04 not an index\r\n", nullptr, 0, "メディア番号が違います"},
        {"no options", "1,1A2B3C4D,1\r\n", nullptr, 0, "メディア番号が違います"},
        {"bad version", "1,1A2B3C4D,1\r\n1,0,1,0\r\nVersion seven\r\n", nullptr, 0, "メディア番号が違います"},
        {"state out of range", "1,1A2B3C4D,7\r\n1,0,1,0\r\nVer7.5\r\n", nullptr, 0, "メディア番号が違います"},
    };
    for (const InfCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Write(dir.path / "Disk1" / "BACKUP.INF", c.disk1);
        if (c.disk2) Write(dir.path / "Disk2" / "BACKUP.INF", c.disk2);
        AfxTestHook hook;
        CDiskSetReader reader(CDiskSetReader::kRestore, Win(dir.path).c_str(), 1);
        reader.m_nDisk = 1;
        reader.m_strFolder = Win(dir.path / "Disk1").c_str();
        int r = reader.ReadInf();
        if (c.disk2) {
            ASSERT_EQ(r, 1);
            reader.m_nDisk = 2;
            reader.m_strFolder = Win(dir.path / "Disk2").c_str();
            r = reader.ReadInf();
        }
        EXPECT_EQ(r, c.expect);
        if (c.message) {
            ASSERT_FALSE(hook.Shown().empty());
            EXPECT_EQ(hook.Shown().back().text, c.message);
        } else {
            EXPECT_TRUE(hook.Shown().empty());
        }
    }
}

// A disk of another set on a fixed drive: refused, then the missing-file
// message, and the run stops; an export set reads Export.INF of two lines.
TEST(DiskSetReader, FindDiskOnAFixedDrive)
{
    TempDir dir;
    Write(dir.path / "Export1" / "Export.INF", "1,00C0FFEE,0\r\nVer7.5\r\n");
    Write(dir.path / "Export2" / "Export.INF", "2,0000BEEF,1\r\nVer7.5\r\n");
    AfxTestHook hook;
    CDiskSetReader reader(CDiskSetReader::kImport, Win(dir.path).c_str(), 0);
    reader.m_nDisk = 1;
    reader.m_strFolder = Win(dir.path / "Export1").c_str();
    EXPECT_EQ(reader.FindDisk(), 1);
    EXPECT_EQ(reader.m_nSetId, 0x00C0FFEEu);
    reader.m_nDisk = 2;
    reader.m_strFolder = Win(dir.path / "Export2").c_str();
    EXPECT_EQ(reader.FindDisk(), 0);
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[0].text, "メディア番号が違います");
    EXPECT_EQ(hook.Shown()[1].text, "管理ファイルが見つかりませんでした。\n指定のフォルダにデータが存在するか確認してください。");
}

// The chosen folder is the set's folder or its first disk folder.
TEST(DiskSetReader, BaseFolder)
{
    TempDir dir;
    fs::create_directories(dir.path / "set" / "disk1");
    AfxTestHook hook;
    CString folder = Win(dir.path / "set").c_str();
    EXPECT_TRUE(CDiskSetReader::FindBase(CDiskSetReader::kRestore, folder));
    EXPECT_EQ(std::string(folder), Win(dir.path / "set"));
    folder = (Win(dir.path / "set" / "disk1") + "\\").c_str();
    EXPECT_TRUE(CDiskSetReader::FindBase(CDiskSetReader::kRestore, folder));
    EXPECT_EQ(std::string(folder), Win(dir.path / "set"));
    EXPECT_TRUE(hook.Shown().empty());
    folder = Win(dir.path / "set" / "disk1").c_str();
    EXPECT_FALSE(CDiskSetReader::FindBase(CDiskSetReader::kImport, folder));
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text,
              "エクスポートフォルダ（Export1）が見つかりません。\nフォルダの指定が間違っていないか確認してください。");
}

// Split sets count their own budget in 2048-byte clusters, a request that
// was taken counting as written; a drive whose free space cannot be read
// stops the transfer with the drive's message instead of being taken for
// an empty one.
TEST(DiskSetWriter, Capacity)
{
    TempDir dir;
    AfxTestHook hook;
    const int options[4] = {1, 0, 1, 0};
    CDiskSetWriter split(1, Win(dir.path).c_str(), 1, options);   // 1 MB: 512 clusters
    split.m_link = std::make_shared<sk::Link>();
    ASSERT_EQ(split.CheckDrive(), 1);
    split.m_nFreeClusters = split.m_nSplitClusters;
    EXPECT_EQ(split.m_nSplitClusters, 512);
    EXPECT_TRUE(split.FitsBytes(300 * 2048, 1, 0, 0));         // 301 clusters of 508 usable
    EXPECT_FALSE(split.FitsBytes(207 * 2048, 0, 0, 0));        // 207 more of 207 left
    EXPECT_TRUE(split.FitsBytes(206 * 2048 - 1, 0, 0, 0));     // the refusal used nothing
    EXPECT_FALSE(split.FitsBytes(1, 0, 0, 0));
    EXPECT_TRUE(hook.Shown().empty());
    std::set<unsigned> ids;
    for (int i = 0; i < 8; ++i) ids.insert(CDiskSetWriter(1, "C:\\", 0, options).m_nSetId);
    EXPECT_EQ(ids.size(), 8u);

    CDiskSetWriter lost(1, Win(dir.path).c_str(), 0, options);
    lost.m_link = std::make_shared<sk::Link>();
    ASSERT_EQ(lost.CheckDrive(), 1);
    strcpy(lost.m_szRoot, Win(dir.path / "gone").c_str());
    EXPECT_FALSE(lost.FitsBytes(1, 0, 0, 0));
    EXPECT_EQ(lost.m_link->running.load(), 0);
    EXPECT_TRUE(lost.m_bSpaceFailed);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "ドライブからディスクを抜くことができません");
}
