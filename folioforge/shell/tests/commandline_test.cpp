// The album program's switches.
#include <gtest/gtest.h>

#include <string>

#include "CommandLine.h"

namespace {

TEST(CommandLine, Switches) {
  struct Case {
    const char* param;
    BOOL own;
    long construction;
    BOOL rightHalf, reference, albumNamed;
    std::string name;
  } cases[] = {
      {"", TRUE, 0, FALSE, FALSE, FALSE, ""},
      {"12", TRUE, 12, FALSE, FALSE, FALSE, ""},
      {"12a", FALSE, -1, FALSE, FALSE, FALSE, ""},
      {"Dx", TRUE, -1, TRUE, FALSE, FALSE, ""},
      {"d", TRUE, -1, TRUE, FALSE, FALSE, ""},
      {"LOCK", TRUE, -1, FALSE, TRUE, FALSE, ""},
      {"A:8341", TRUE, -1, FALSE, FALSE, TRUE, "\x83\x41"},
      {"a:8341205a", TRUE, -1, FALSE, FALSE, TRUE, "\x83\x41 Z"},
      {"A:834", TRUE, -1, FALSE, FALSE, TRUE, ""},     // odd digits: empty, still named
      {"A", FALSE, -1, FALSE, FALSE, FALSE, ""},       // no colon: not ours
      {"A:83G1", TRUE, -1, FALSE, FALSE, TRUE, "\x83\x01"},  // no hex digit: 0
  };
  for (const Case& c : cases) {
    ALBUMCOMMANDLINE cl;
    EXPECT_EQ(ParseAlbumSwitch(c.param, cl), c.own) << c.param;
    EXPECT_EQ(cl.construction, c.construction) << c.param;
    EXPECT_EQ(cl.rightHalf, c.rightHalf) << c.param;
    EXPECT_EQ(cl.reference, c.reference) << c.param;
    EXPECT_EQ(cl.albumNamed, c.albumNamed) << c.param;
    EXPECT_EQ(std::string((LPCSTR)cl.albumName, cl.albumName.GetLength()), c.name) << c.param;
  }
}

TEST(CommandLine, GroupUserAndLimits) {
  ALBUMCOMMANDLINE cl;
  CString group = "工事写真 1", user = "山田";
  ASSERT_TRUE(ParseAlbumSwitch("C:" + EncodeHexString(group), cl));
  ASSERT_TRUE(ParseAlbumSwitch("u:" + EncodeHexString(user), cl));
  EXPECT_EQ(cl.albumGroup, group);
  EXPECT_EQ(cl.albumUser, user);
  EXPECT_FALSE(cl.albumNamed);
  // 1024 bytes pass; one byte more refuses the switch.
  std::string ok(2048, 'a'), tooLong(2050, 'a');
  ASSERT_TRUE(ParseAlbumSwitch(("A:" + ok).c_str(), cl));
  EXPECT_EQ(cl.albumName.GetLength(), 1024);
  ALBUMCOMMANDLINE other;
  ASSERT_TRUE(ParseAlbumSwitch(("A:" + tooLong).c_str(), other));
  EXPECT_FALSE(other.albumNamed);
  EXPECT_TRUE(other.albumName.IsEmpty());
}

}  // namespace
