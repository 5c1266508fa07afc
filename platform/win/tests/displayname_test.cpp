// The name a user knows a file by, where the file layer reaches it by an
// alias: its own name with the closest letters code page 932 has.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "testutil.h"
#include <win/displayname.h>
#include <win/pathmap.h>

namespace {

TEST(DisplayName, GivesTheOwnNameOfAnAliasedFile) {
  const std::string dir = testutil::NewDir("display");
  for (const char* n : {u8"café.jpg", u8"Straße.JPG", u8"写真.jpg", "CA36AF~1.JPG.txt"})
    testutil::WriteText(dir + "/" + n, "x");
  const std::string folder = win::ToWindowsPath(dir);
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile((folder + "\\*").c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  std::multiset<std::string> listed, shown, changes;
  do {
    listed.insert(fd.cFileName);
    shown.insert(win::DisplayNameOf((folder + "\\" + fd.cFileName).c_str()));
    changes.insert(win::DisplayNameChanges((folder + "\\" + fd.cFileName).c_str()));
  } while (FindNextFile(h, &fd));
  FindClose(h);
  // The listing gives aliases for the two names code page 932 cannot hold...
  ASSERT_EQ(4u, listed.size());
  EXPECT_EQ(1u, listed.count("写真.jpg"));
  EXPECT_EQ(0u, listed.count("cafe.jpg"));
  int aliases = 0;
  for (const std::string& n : listed) aliases += shown.count(n) ? 0 : 1;
  EXPECT_EQ(2, aliases);
  // ...and their own names come back; other names stay as they are.
  EXPECT_EQ((std::multiset<std::string>{"cafe.jpg", "Strasse.JPG", "写真.jpg", "CA36AF~1.JPG.txt"}), shown);
  // What had to change is told character by character; kept names tell nothing.
  EXPECT_EQ((std::multiset<std::string>{"U+00E9→e", "U+00DF→ss", "", ""}), changes);
  // A name that names nothing is given back as written.
  EXPECT_EQ("NONE~1.JPG", win::DisplayNameOf((folder + "\\NONE~1.JPG").c_str()));

  const struct {
    const char* utf8;
    const char* cp932;
  } names[] = {{u8"naïve", "naive"}, {u8"Æsir Œuvre", "AEsir OEuvre"}, {u8"Ωmega", "Ωmega"},
               {u8"旅行😀", "旅行_"}, {u8"a?b", "a?b"}, {u8"Łódź", "Lodz"}};
  for (const auto& n : names) EXPECT_EQ(n.cp932, win::NearestCp932(n.utf8)) << n.utf8;
}

}  // namespace
