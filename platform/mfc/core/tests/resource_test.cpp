// Texts loaded from the string table of this test program.
#include <afxdisp.h>
#include <gtest/gtest.h>

TEST(StringResources, LoadAndFormatById) {
  CString s;
  ASSERT_TRUE(s.LoadString(102));
  EXPECT_STREQ("%d 枚 (%s)", s);
  EXPECT_FALSE(s.LoadString(9999));
  EXPECT_TRUE(s.IsEmpty());

  s.Format(102, 3, "表");
  EXPECT_STREQ("3 枚 (表)", s);
  AfxFormatString2(s, 101, "P0000001.JPG", "C:\\写真");
  EXPECT_STREQ("写真 P0000001.JPG を C:\\写真 に保存できません。", s);
  EXPECT_STREQ("2004年04月", CTime(2004, 4, 1, 12, 0, 0).Format((UINT)103));
  EXPECT_STREQ("2004年04月", COleDateTime(2004, 4, 1, 0, 0, 0).Format((DWORD)103));
  EXPECT_STREQ("%d 枚 (%s)", CString(MAKEINTRESOURCE(102)));

  char buf[5];
  EXPECT_EQ(3, AfxLoadString(102, buf, sizeof buf));  // "%d 枚" would be cut inside 枚
  EXPECT_STREQ("%d ", buf);
}
