#include <gtest/gtest.h>
#include <windows.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "testutil.h"
#include <win/codepage.h>
#include <win/pathmap.h>
#include <win/pathstat.h>

namespace {

using testutil::NewDir;
using testutil::WriteText;

// Drive letters point at test folders through the NX_DRIVES variable.
class WinDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    photos = NewDir("drive_p");
    media = NewDir("drive_m");
    mkdir((photos + "/Site").c_str(), 0755);
    mkdir((photos + u8"/Site/写真表").c_str(), 0755);
    WriteText(photos + u8"/Site/写真表/Img01.JPG", "jpg");
    setenv("NX_DRIVES", ("auto=0;P=" + photos + ";M=" + media + "/").c_str(), 1);
    setenv("NX_DRIVES_FILE", "/nonexistent", 1);
    win::ReloadDriveTable();
  }
  void TearDown() override {
    unsetenv("NX_DRIVES");
    unsetenv("NX_DRIVES_FILE");
    win::ReloadDriveTable();
  }
  std::string photos, media;
};

TEST_F(WinDrives, DriveLettersMapThroughTheTable) {
  auto table = win::DriveTable();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].letter, 'C');
  EXPECT_EQ(table[0].root, "/");
  EXPECT_EQ(table[1].letter, 'M');
  EXPECT_EQ(table[1].root, media);
  EXPECT_EQ(table[2].letter, 'P');

  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << ('M' - 'A')) | (1u << ('P' - 'A')));
  char drives[64];
  DWORD n = GetLogicalDriveStrings(sizeof drives, drives);
  EXPECT_EQ(std::string(drives, n), std::string("C:\\\0M:\\\0P:\\\0", 12));
  EXPECT_EQ(GetLogicalDriveStrings(4, drives), 13u);

  EXPECT_EQ(win::ToLinuxPath("p:\\SITE\\写真表\\img01.jpg"), photos + u8"/Site/写真表/Img01.JPG");
  EXPECT_EQ(win::ToLinuxPath("P:/site/new.txt"), photos + "/Site/new.txt");  // a new name keeps its spelling
  EXPECT_EQ(win::ToWindowsPath(photos + u8"/Site/写真表"), "P:\\Site\\写真表");
  EXPECT_EQ(win::ToWindowsPath("/usr/bin"), "C:\\usr\\bin");
  std::string unused;
  EXPECT_FALSE(win::ToLinuxPath("Q:\\x", unused));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetDriveType("Q:\\"), (UINT)DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType("C:\\"), (UINT)DRIVE_FIXED);
}

// What a person reads: the file system's path in code page 932, through the
// drive table and in the case the disk has; a path that maps nowhere keeps
// its names with "/" separators, a trail byte 0x5C being no separator.
TEST_F(WinDrives, DisplayPathIsTheFileSystemsPath) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"p:\\SITE\\写真表\\img01.jpg", win::FromUtf8(photos + u8"/Site/写真表/Img01.JPG")},
      {"M:\\", win::FromUtf8(media)},
      {"C:\\usr\\bin", "/usr/bin"},
      {"/usr/bin", "/usr/bin"},
      {"Q:\\表\\ソ", "Q:/表/ソ"},
      {"Data\\表\\ソ", "Data/表/ソ"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string shown = win::DisplayPath(c.in.c_str());
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    EXPECT_EQ(shown, c.shown) << c.in;
  }
  EXPECT_EQ(win::DisplayPath(nullptr), "");
}

TEST_F(WinDrives, TypeEntriesOverrideTheMountTable) {
  EXPECT_EQ(GetDriveType("M:\\"), (UINT)DRIVE_FIXED);
  setenv("NX_DRIVES", ("auto=0;P=" + photos + ";M=" + media + ";M.type=removable;P.type=nonsense").c_str(), 1);
  win::ReloadDriveTable();
  EXPECT_EQ(GetDriveType("M:\\"), (UINT)DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveType("P:\\"), (UINT)DRIVE_FIXED);  // an unknown type name changes nothing
}

TEST_F(WinDrives, CaseInsensitiveLookup) {
  std::string linux;
  EXPECT_TRUE(win::ResolvePath("P:\\site\\写真表\\IMG01.jpg", linux));
  EXPECT_EQ(linux, photos + u8"/Site/写真表/Img01.JPG");
  EXPECT_FALSE(win::ResolvePath("P:\\site\\missing\\img01.jpg", linux));
  EXPECT_EQ(linux, photos + "/Site/missing/img01.jpg");
  // The file functions use the same lookup.
  EXPECT_NE(GetFileAttributes("p:\\SITE\\写真表\\IMG01.JPG"), INVALID_FILE_ATTRIBUTES);
  HANDLE h = CreateFile("P:\\SITE\\写真表\\img01.jpg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  char longName[MAX_PATH];
  EXPECT_GT(GetLongPathName("p:\\site\\写真表\\IMG01.JPG", longName, MAX_PATH), 0u);
  EXPECT_STREQ(longName, "P:\\Site\\写真表\\Img01.JPG");
  // One name looked for in a folder's listing gives what the whole path's
  // lookup gives; nothing for a missing name or folder.
  const std::string folder = photos + u8"/Site/写真表";
  EXPECT_TRUE(win::ResolveNameIn(folder, "IMG01.jpg", linux));
  EXPECT_EQ(linux, folder + "/Img01.JPG");
  EXPECT_TRUE(win::ResolveNameIn(folder + "/", "img01.JPG", linux));
  EXPECT_EQ(linux, folder + "/Img01.JPG");
  EXPECT_FALSE(win::ResolveNameIn(folder, "img02.jpg", linux));
  EXPECT_FALSE(win::ResolveNameIn(photos + "/missing", "img01.jpg", linux));
  EXPECT_FALSE(win::ResolveNameIn(photos, "site/img01.jpg", linux));
}

// StatPath answers as ToLinuxPath and stat(2) together: the name as written
// or in another case, a link followed to what it names, nothing for a
// dangling link or a missing name.
TEST_F(WinDrives, StatPathFollowsTheMappingAndLinks) {
  const std::string site = photos + "/Site";
  WriteText(site + "/big.dat", std::string(5000, 'x'));
  ASSERT_EQ(symlink("big.dat", (site + "/link.dat").c_str()), 0);
  ASSERT_EQ(symlink("gone.dat", (site + "/dangling.dat").c_str()), 0);
  struct Case {
    const char* path;
    bool found;
    long long size;
    std::string linux;
  } cases[] = {
      {"P:\\Site\\big.dat", true, 5000, site + "/big.dat"},
      {"p:\\SITE\\BIG.DAT", true, 5000, site + "/big.dat"},
      {"P:\\Site\\link.dat", true, 5000, site + "/link.dat"},
      {"P:\\Site", true, -1, site},
      {"P:\\Site\\dangling.dat", false, 0, site + "/dangling.dat"},
      {"P:\\Site\\missing.dat", false, 0, site + "/missing.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat st = {};
    std::string linux;
    EXPECT_EQ(win::StatPath(c.path, st, &linux), c.found);
    EXPECT_EQ(linux, c.linux);
    if (c.found && c.size >= 0) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_size, c.size);
    }
    if (c.found && c.size < 0) {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
  }
  struct stat st;
  EXPECT_FALSE(win::StatPath("Q:\\x", st));
}

// A path is mapped name by name: separators of either kind, "." and doubled
// separators skipped, ".." climbing no higher than the drive's folder but
// past the start of a relative path, a double-byte name whose second byte
// is a backslash kept whole, the "\\?\" prefix dropped.
TEST_F(WinDrives, PathsMapNameByName) {
  const std::string site = photos + "/Site";
  ASSERT_EQ(mkdir((site + u8"/ソ").c_str(), 0755), 0);  // second byte 0x5C in code page 932
  struct Case {
    const char* path;
    std::string linux;
  } cases[] = {
      {"P:\\Site\\写真表\\Img01.JPG", site + u8"/写真表/Img01.JPG"},
      {"P:/Site/./写真表\\\\Img01.JPG", site + u8"/写真表/Img01.JPG"},
      {"P:\\Site\\..\\Site\\写真表", site + u8"/写真表"},
      {"P:\\..\\..\\Site", site},
      {"\\\\?\\P:\\Site\\ソ", site + u8"/ソ"},
      {"P:\\Site\\ソ\\..\\写真表", site + u8"/写真表"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(win::ToLinuxPath(c.path), c.linux);
  }
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir((site + u8"/写真表").c_str()), 0);
  EXPECT_EQ(win::ToLinuxPath("..\\..\\Site"), "../../Site");
  EXPECT_EQ(win::ToLinuxPath("x\\..\\..\\写真表"), u8"../写真表");
  EXPECT_EQ(win::ToLinuxPath("Img01.JPG"), "Img01.JPG");
  ASSERT_EQ(chdir(old), 0);
}

// Names that code page 932 cannot hold (an accent, an emoji) are listed by
// a short alias, unique in their folder, which every file function takes
// for the real name; names the code page holds are untouched.
TEST_F(WinDrives, NamesOutsideTheCodePageHaveShortAliases) {
  const std::string site = photos + "/Site";
  WriteText(site + u8"/café.jpg", "accent");
  WriteText(site + u8"/cafè.jpg", "grave");
  mkdir((site + u8"/旅行😀").c_str(), 0755);
  WriteText(site + u8"/旅行😀/a.jpg", "inside");
  std::map<std::string, std::string> listed;   // cFileName -> cAlternateFileName
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile("P:\\Site\\*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do listed[fd.cFileName] = fd.cAlternateFileName;
  while (FindNextFile(h, &fd));
  FindClose(h);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed.count("写真表"), 1u);
  EXPECT_EQ(listed["写真表"], "");
  std::vector<std::string> aliases;
  for (const auto& e : listed)
    if (e.first != "写真表") {
      EXPECT_EQ(e.second, e.first);
      EXPECT_LE(e.first.size(), 12u);
      EXPECT_NE(e.first.find('~'), std::string::npos);
      EXPECT_EQ(e.first.find('?'), std::string::npos);
      aliases.push_back(e.first);
    }
  // Each alias opens its own entry, in any case.
  std::string accent, grave, folder;
  for (const std::string& a : aliases) {
    std::string linux;
    ASSERT_TRUE(win::ResolvePath(("P:\\Site\\" + a).c_str(), linux)) << a;
    if (linux == site + u8"/café.jpg") accent = a;
    if (linux == site + u8"/cafè.jpg") grave = a;
    if (linux == site + u8"/旅行😀") folder = a;
  }
  ASSERT_FALSE(accent.empty());
  ASSERT_FALSE(grave.empty());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(accent.substr(accent.size() - 4), ".JPG");
  std::string lower = accent;
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  HANDLE f = CreateFile(("p:\\site\\" + lower).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  char buf[16] = {};
  DWORD got = 0;
  ReadFile(f, buf, sizeof buf, &got, nullptr);
  CloseHandle(f);
  EXPECT_EQ(std::string(buf, got), "accent");
  // A path through an aliased folder; copies and searches by the alias.
  const std::string inside = "P:\\Site\\" + folder + "\\a.jpg";
  EXPECT_NE(GetFileAttributes(inside.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(CopyFile(("P:\\Site\\" + grave).c_str(), "M:\\copy.jpg", FALSE));
  EXPECT_EQ(testutil::ReadText(media + "/copy.jpg"), "grave");
  h = FindFirstFile(("P:\\Site\\" + accent).c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::string(fd.cFileName), accent);
  FindClose(h);
  // The way back from the file system gives the aliases; the short path
  // of a long one too.
  const std::string insideLinux = site + u8"/旅行😀/a.jpg", accentLinux = site + u8"/café.jpg";
  EXPECT_EQ(win::ToWindowsPath(insideLinux), inside);
  EXPECT_EQ(win::ToWindowsPath(site + u8"/写真表/Img01.JPG"), "P:\\Site\\写真表\\Img01.JPG");
  char shortPath[MAX_PATH];
  EXPECT_GT(GetShortPathName(inside.c_str(), shortPath, MAX_PATH), 0u);
  EXPECT_EQ(std::string(shortPath), inside);
  // The aliases stay as long as the names do.
  WriteText(site + u8"/ñ.txt", "more");
  EXPECT_EQ(win::ToWindowsPath(accentLinux), "P:\\Site\\" + accent);
}

// Lookups of names not spelled as stored keep a listing per folder: it must
// follow changes made by this process and behind the layer's back.
TEST_F(WinDrives, CaseInsensitiveLookupFollowsFolderChanges) {
  std::string linux;
  const std::string dir = photos + u8"/Site/写真表";
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\写真表\\new01.jpg", linux));  // listing read
  // Created behind the layer's back, then looked up in another case.
  WriteText(dir + "/New01.JPG", "a");
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\写真表\\NEW01.jpg", linux));
  EXPECT_EQ(linux, dir + "/New01.JPG");
  // Created through the layer: found at once in any case, and a second
  // create of the same name in another case opens the same file.
  for (int i = 0; i < 50; ++i) {
    char name[64];
    snprintf(name, sizeof name, "P:\\Site\\写真表\\Made%02d.jpg", i);
    HANDLE h = CreateFile(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    CloseHandle(h);
  }
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\写真表\\MADE07.JPG", linux));
  EXPECT_EQ(linux, dir + "/Made07.jpg");
  EXPECT_EQ(CreateFile("P:\\Site\\写真表\\MADE49.JPG", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  // Removed behind the layer's back: no longer found.
  ASSERT_EQ(unlink((dir + "/Made07.jpg").c_str()), 0);
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\写真表\\MADE07.JPG", linux));
  // Renamed through the layer into a new case.
  ASSERT_TRUE(MoveFile("P:\\Site\\写真表\\made08.jpg", "P:\\Site\\写真表\\Moved08.JPG"));
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\写真表\\MOVED08.jpg", linux));
  EXPECT_EQ(linux, dir + "/Moved08.JPG");
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\写真表\\MADE08.jpg", linux));
  // Two spellings of one name: while either is left, it is found.
  WriteText(dir + "/Twin.jpg", "a");
  WriteText(dir + "/TWIN.JPG", "b");
  ASSERT_TRUE(win::ResolvePath("P:\\Site\\写真表\\twin.jpg", linux));
  ASSERT_EQ(unlink(linux.c_str()), 0);
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\写真表\\twin.jpg", linux));
  ASSERT_EQ(unlink(linux.c_str()), 0);
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\写真表\\twin.jpg", linux));
  // A save's temporary file renamed over a file: the name stays, the
  // temporary's goes.
  WriteText(dir + "/Saved.xml", "old");
  WriteText(dir + "/.Saved.xml~tmp", "new");
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\写真表\\.SAVED.XML~TMP", linux));
  ASSERT_EQ(rename((dir + "/.Saved.xml~tmp").c_str(), (dir + "/Saved.xml").c_str()), 0);
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\写真表\\SAVED.XML", linux));
  EXPECT_EQ(linux, dir + "/Saved.xml");
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\写真表\\.SAVED.XML~TMP", linux));
}

// A kept listing follows more changes than one read of their reports holds,
// made while other folders were looked up; a forked child keeps listings of
// its own and leaves the parent's reports to the parent.
TEST_F(WinDrives, KeptListingsFollowManyChangesAndForks) {
  std::string linux;
  const std::string dir = photos + "/Site/Many";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((photos + "/Site/Other").c_str(), 0755), 0);
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\Many\\x.txt", linux));  // listing kept
  for (int i = 0; i < 2000; ++i) WriteText(dir + "/File" + std::to_string(i) + ".Txt", "");
  EXPECT_FALSE(win::ResolvePath("P:\\Site\\Other\\x.txt", linux));
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\Many\\FILE1999.TXT", linux));
  EXPECT_EQ(linux, dir + "/File1999.Txt");

  WriteText(dir + "/Before.Txt", "");  // reported, not yet taken
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string mine;
    bool ok = win::ResolvePath("P:\\Site\\Many\\BEFORE.TXT", mine) && mine == dir + "/Before.Txt";
    WriteText(dir + "/Child.Txt", "");
    ok = ok && win::ResolvePath("P:\\Site\\Many\\CHILD.TXT", mine);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\Many\\BEFORE.TXT", linux));
  EXPECT_TRUE(win::ResolvePath("P:\\Site\\Many\\CHILD.TXT", linux));
  EXPECT_EQ(linux, dir + "/Child.Txt");
}

TEST_F(WinDrives, VolumeInformationAndFreeSpace) {
  char label[64], fs[32];
  DWORD serial = 0, maxLen = 0, flags = 0;
  ASSERT_TRUE(GetVolumeInformation("P:\\", label, sizeof label, &serial, &maxLen, &flags, fs, sizeof fs));
  DWORD again = 0;
  ASSERT_TRUE(GetVolumeInformation("P:\\", nullptr, 0, &again, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(serial, again);  // stable per file system
  EXPECT_NE(serial, 0u);
  // A file's handle reports the serial of the volume it is on.
  HANDLE h = CreateFile("P:\\Site\\写真表\\Img01.JPG", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(h, &info));
  EXPECT_EQ(info.dwVolumeSerialNumber, serial);
  EXPECT_EQ(info.nFileSizeLow, 3u);
  CloseHandle(h);
  EXPECT_GT(maxLen, 0u);
  EXPECT_GT(strlen(fs), 0u);
  EXPECT_FALSE(GetVolumeInformation("Q:\\", label, sizeof label, &serial, nullptr, nullptr, fs, sizeof fs));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(GetVolumeInformation("P:", label, sizeof label, &serial, nullptr, nullptr, fs, sizeof fs));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_NAME);

  ULARGE_INTEGER avail, total, freeBytes;
  ASSERT_TRUE(GetDiskFreeSpaceEx("P:\\Site", &avail, &total, &freeBytes));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(avail.QuadPart, freeBytes.QuadPart);
  DWORD spc, bps, freeC, totalC;
  ASSERT_TRUE(GetDiskFreeSpace("P:\\", &spc, &bps, &freeC, &totalC));
  EXPECT_EQ(bps, 512u);
  EXPECT_GT(totalC, 0u);
}

// A folder that stands in for a CD-ROM gets its volume serial number from
// the table; other letters keep their file system's own.
TEST_F(WinDrives, SerialEntriesOverrideTheFileSystem) {
  setenv("NX_DRIVES", ("auto=0;P=" + photos + ";M=" + media + ";M.type=cdrom;M.serial=1a2b3c4d").c_str(), 1);
  win::ReloadDriveTable();
  EXPECT_EQ(GetDriveType("M:\\"), (UINT)DRIVE_CDROM);
  DWORD m = 0, p = 0, c = 0;
  ASSERT_TRUE(GetVolumeInformation("M:\\", nullptr, 0, &m, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(GetVolumeInformation("P:\\", nullptr, 0, &p, nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(GetVolumeInformation("C:\\", nullptr, 0, &c, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(m, 0x1A2B3C4Du);
  EXPECT_EQ(p, c);
}

// A drive with a capacity from the table stands in for a small disk: its
// free space is the capacity less its files and folders in 2048-byte
// clusters, through both free-space calls; other drives keep their file
// system's figures.
TEST_F(WinDrives, SizeEntriesGiveASmallDisk) {
  std::string disk = testutil::NewDir("smalldisk");
  setenv("NX_DRIVES", ("auto=0;P=" + photos + ";R=" + disk + ";R.type=removable;R.size=1M").c_str(), 1);
  win::ReloadDriveTable();
  DWORD spc = 0, bps = 0, freeC = 0, totalC = 0;
  ASSERT_TRUE(GetDiskFreeSpace("R:\\", &spc, &bps, &freeC, &totalC));
  EXPECT_EQ(spc * bps, 2048u);
  EXPECT_EQ(totalC, 512u);
  EXPECT_EQ(freeC, 512u);
  ASSERT_EQ(mkdir((disk + "/Disk1").c_str(), 0755), 0);
  testutil::WriteText(disk + "/Disk1/a.bin", std::string(2049, 'a'));  // two clusters
  testutil::WriteText(disk + "/b.bin", std::string(2048, 'b'));        // one
  ASSERT_TRUE(GetDiskFreeSpace("R:\\", &spc, &bps, &freeC, &totalC));
  EXPECT_EQ(freeC, 512u - 1 - 2 - 1);
  ULARGE_INTEGER avail, total, freeBytes;
  ASSERT_TRUE(GetDiskFreeSpaceEx("R:\\Disk1", &avail, &total, &freeBytes));
  EXPECT_EQ(total.QuadPart, 1048576u);
  EXPECT_EQ(avail.QuadPart, (512u - 4) * 2048u);
  // More than the capacity holds leaves nothing free, never a wrapped figure.
  testutil::WriteText(disk + "/c.bin", std::string(1100000, 'c'));
  ASSERT_TRUE(GetDiskFreeSpace("R:\\", &spc, &bps, &freeC, &totalC));
  EXPECT_EQ(freeC, 0u);
  ASSERT_TRUE(GetDiskFreeSpace("P:\\", &spc, &bps, &freeC, &totalC));
  EXPECT_NE(totalC, 512u);
}

TEST_F(WinDrives, RemovedMountPointIsNotReady) {
  setenv("NX_DRIVES", ("auto=0;R=" + testutil::TempRoot() + "/gone").c_str(), 1);
  win::ReloadDriveTable();
  EXPECT_EQ(GetDriveType("R:\\"), (UINT)DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetLogicalDrives() & (1u << ('R' - 'A')), 0u);
  DWORD serial;
  EXPECT_FALSE(GetVolumeInformation("R:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_READY);
}

TEST(WinPaths, FullPathNamesAreLexical) {
  char cwdLinux[PATH_MAX];
  ASSERT_NE(getcwd(cwdLinux, sizeof cwdLinux), nullptr);
  std::string cwd = win::ToWindowsPath(cwdLinux);
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"C:\\a\\.\\b\\..\\c.txt", "C:\\a\\c.txt"},
      {"C:/a/b/", "C:\\a\\b\\"},
      {"C:\\..\\..", "C:\\"},
      {"rel\\表\\x", cwd + "\\rel\\表\\x"},
      {"\\\\srv\\share\\d\\..\\f", "\\\\srv\\share\\f"},
      {"/usr/lib", "C:\\usr\\lib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    char out[MAX_PATH];
    char* part = nullptr;
    DWORD n = GetFullPathName(c.in, MAX_PATH, out, &part);
    EXPECT_EQ(n, c.out.size());
    EXPECT_EQ(out, c.out);
  }
  char small[4];
  EXPECT_EQ(GetFullPathName("C:\\abc\\def", sizeof small, small, nullptr), 11u);  // size needed with NUL
  char out[MAX_PATH];
  char* part = nullptr;
  GetFullPathName("C:\\dir\\ソ", MAX_PATH, out, &part);
  EXPECT_STREQ(part, "ソ");
}

TEST(WinPaths, CurrentDirectoryRoundTrip) {
  std::string dir = NewDir(u8"カレント");
  char old[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(MAX_PATH, old), 0u);
  std::string w = win::ToWindowsPath(dir);
  ASSERT_TRUE(SetCurrentDirectory(w.c_str()));
  char now[MAX_PATH];
  GetCurrentDirectory(MAX_PATH, now);
  EXPECT_EQ(now, w);
  char cwd[MAX_PATH];
  EXPECT_STREQ(_getcwd(cwd, MAX_PATH), w.c_str());
  EXPECT_FALSE(SetCurrentDirectory("C:\\no\\such\\folder"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  SetCurrentDirectory(old);
}

TEST(WinPaths, UncPathsGoThroughTheHook) {
  std::string share = NewDir("share_root");
  WriteText(share + "/doc.txt", "x");
  std::string unused;
  EXPECT_FALSE(win::ToLinuxPath("\\\\server\\docs\\doc.txt", unused));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_NETPATH);
  win::SetUncResolver([&](const std::string& server, const std::string& name, std::string& root) {
    if (_stricmp(server.c_str(), "server") != 0 || _stricmp(name.c_str(), "docs") != 0) return false;
    root = share;
    return true;
  });
  EXPECT_EQ(win::ToLinuxPath("\\\\SERVER\\Docs\\DOC.TXT"), share + "/doc.txt");
  EXPECT_NE(GetFileAttributes("\\\\server\\docs\\doc.txt"), INVALID_FILE_ATTRIBUTES);
  win::SetUncResolver(nullptr);

  // Without the hook, the network layer's map file in the account's settings.
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  std::string savedConfig = oldConfig ? oldConfig : "";
  std::string config = testutil::TempRoot() + "/config";
  std::filesystem::create_directories(config + "/nxsuite/net");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_FALSE(win::ToLinuxPath("\\\\NAS\\Photos\\doc.txt", unused));
  WriteText(config + "/nxsuite/net/unc.ini", "# shares\n\\\\nas\\photos=" + share + "\n");
  EXPECT_EQ(win::ToLinuxPath("\\\\NAS\\Photos\\doc.txt"), share + "/doc.txt");
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// Letters and drive types come from the mount table in mount order.
TEST(WinDriveTable, AutomaticLettersFromTheMountTable) {
  std::string info = testutil::TempRoot() + "/mountinfo";
  testutil::WriteText(info,
                      "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                      "22 21 0:20 / /proc rw - proc proc rw\n"
                      "23 21 0:99 / /media/user/USB\\040STICK rw - vfat /dev/sdx1 rw\n"
                      "24 21 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
                      "25 21 11:0 / /media/cdrom rw - iso9660 /dev/sr0 ro\n"
                      "26 21 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                      "27 25 11:0 / /media/cdrom rw - udf /dev/sr0 ro\n"
                      "28 21 0:42 / /srv/share rw - cifs //pc/share rw\n"
                      "29 21 0:43 / /mnt/ram rw - tmpfs tmpfs rw\n");
  setenv("NX_MOUNTINFO", info.c_str(), 1);
  setenv("NX_DRIVES", "E=", 1);  // a removed letter is skipped by the automatic ones
  setenv("NX_DRIVES_FILE", "/nonexistent", 1);
  win::ReloadDriveTable();
  auto table = win::DriveTable();
  unsetenv("NX_MOUNTINFO");
  unsetenv("NX_DRIVES");
  unsetenv("NX_DRIVES_FILE");
  win::ReloadDriveTable();

  struct Want {
    char letter;
    const char* root;
    UINT type;
  };
  const Want want[] = {{'C', "/", DRIVE_FIXED},
                       {'D', "/media/user/USB STICK", DRIVE_REMOVABLE},
                       {'F', "/mnt/nas", DRIVE_REMOTE},
                       {'G', "/media/cdrom", DRIVE_CDROM},
                       {'H', "/srv/share", DRIVE_REMOTE},
                       {'I', "/mnt/ram", DRIVE_RAMDISK}};
  ASSERT_EQ(table.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].root);
    EXPECT_EQ(table[i].letter, want[i].letter);
    EXPECT_EQ(table[i].root, want[i].root);
    EXPECT_EQ(table[i].driveType, want[i].type);
  }
}

}  // namespace
