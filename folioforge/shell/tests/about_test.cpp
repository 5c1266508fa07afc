// The about box's texts: the shown block with LF ends and tabs, the copied
// text with CR LF ends, and empty lines for facts that could not be had.
#include <gtest/gtest.h>

#include "AboutText.h"

namespace {

TEST(AboutText, ShownAndCopiedForms) {
  AboutFacts f;
  f.product = "PhotoDesk";
  f.version = "7.0.1";
  f.copyright = "(C) builders";
  f.os = "Debian 12";
  f.memory = "1024 / 4096 MB";
  f.winDir = "C:\\";
  f.screen = "1920 x 1080 Pixel";
  f.dataFolder = "D:\\data\\";
  f.drive = "D";
  f.driveSpace = "1.00 / 2.00 GB";
  EXPECT_EQ(FormatAboutVersion(f), "\nバージョン: 7.0.1\n(C) builders\n");
  EXPECT_EQ(FormatAboutSystem(f),
            "OS\t\t\t : Debian 12\n\nﾒﾓﾘの容量\t\t : 1024 / 4096 MB\nWindowsﾃﾞｨﾚｸﾄﾘ\t : C:\\\n"
            "ﾃﾞｨｽﾌﾟﾚｲ解像度\t : 1920 x 1080 Pixel\nﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所\t : D:\\data\\\n"
            "Dﾄﾞﾗｲﾌﾞの容量\t\t : 1.00 / 2.00 GB");
  EXPECT_EQ(FormatAboutCopy(f),
            "PhotoDesk (7.0.1)\r\nOS : Debian 12\r\nInternet Explorer : \r\nﾒﾓﾘの容量 : 1024 / 4096 MB\r\n"
            "Windowsﾃﾞｨﾚｸﾄﾘ : C:\\\r\nﾃﾞｨｽﾌﾟﾚｲ解像度 : 1920 x 1080 Pixel\r\nﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所 : D:\\data\\\r\n"
            "Dﾄﾞﾗｲﾌﾞの容量 : 1.00 / 2.00 GB\r\n");
}

TEST(AboutText, MissingFactsLeaveEmptyLines) {
  AboutFacts none;
  EXPECT_EQ(FormatAboutVersion(none), "\nバージョン: \n\n");
  EXPECT_EQ(FormatAboutSystem(none), "\n\n\n\n\n\n");
  EXPECT_EQ(FormatAboutCopy(none).Left(5), " ()\r\n");
}

}  // namespace
