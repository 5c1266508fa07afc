// Print settings: the stored record read back only when whole, the odd and
// even page ranges, page numbers with the first page left out, and the side
// of the binding strip page by page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PrintSetup.h"

namespace {

TEST(PrintSetup, StoredRecordIsReadOnlyWhenWhole) {
  AfxWinInit();
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  app->SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  PRINTSETUPINFO info;
  InitPrintSetup(info);
  EXPECT_EQ(info.font.size, 8);
  info.offsetX = -12;
  info.bindingWidth = 10;
  info.flags = PSI_PAGE_NUMBER | PSI_SWAP_ON_EVEN;
  SavePrintSetup(info);
  std::string stored = (LPCSTR)app->GetProfileString("Env", "PrintSetupInfo");
  ASSERT_EQ(stored.size(), 192u);
  EXPECT_EQ(stored.substr(0, 8), "f4ffffff");  // -12, little-endian, lower case

  PRINTSETUPINFO back;
  InitPrintSetup(back);
  LoadPrintSetup(back);
  EXPECT_EQ(back.offsetX, -12);
  EXPECT_EQ(back.bindingWidth, 10);
  EXPECT_EQ(back.flags, (DWORD)(PSI_PAGE_NUMBER | PSI_SWAP_ON_EVEN | PSI_PATTERN_REGIONS));

  // 190 characters: ignored as a whole; 200: the first 192 read.
  app->WriteProfileString("Env", "PrintSetupInfo", stored.substr(0, 190).c_str());
  PRINTSETUPINFO shortRead;
  InitPrintSetup(shortRead);
  LoadPrintSetup(shortRead);
  EXPECT_EQ(shortRead.offsetX, 0);
  EXPECT_EQ(shortRead.flags, (DWORD)PSI_PATTERN_REGIONS);
  app->WriteProfileString("Env", "PrintSetupInfo", (stored + "zzzzzzzz").c_str());
  PRINTSETUPINFO longRead;
  InitPrintSetup(longRead);
  LoadPrintSetup(longRead);
  EXPECT_EQ(longRead.offsetX, -12);
  app->WriteProfileString("Env", "PrintSetupInfo", nullptr);
}

TEST(PrintSetup, OddAndEvenRanges) {
  struct Case {
    int mode, first, last;
    BOOL ok;
    int outFirst, outLast;
  } cases[] = {
      {1, 1, 1, FALSE, 0, 0},  // one page, even pages only: nothing to print
      {2, 2, 5, TRUE, 3, 5},
      {1, 2, 5, TRUE, 2, 4},
      {0, 2, 5, TRUE, 2, 5},
      {2, 2, 2, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    int f = c.first, l = c.last;
    EXPECT_EQ(NarrowPrintRange(c.mode, f, l), c.ok) << c.mode << " " << c.first << ".." << c.last;
    if (c.ok) {
      EXPECT_EQ(f, c.outFirst);
      EXPECT_EQ(l, c.outLast);
    }
  }
}

TEST(PrintSetup, PageNumbersAndBindingSides) {
  EXPECT_EQ(PrintedPageNumber(1, 3, 0), 3);
  EXPECT_EQ(PrintedPageNumber(4, 3, 0), 6);
  // The first page left out: switching it on at 1 makes the second page 2.
  int start = StartNumberAfterFirstPageSwitch(1, TRUE);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(PrintedPageNumber(1, start, PSI_SKIP_FIRST_PAGE), 0);
  EXPECT_EQ(PrintedPageNumber(2, start, PSI_SKIP_FIRST_PAGE), 2);
  EXPECT_EQ(StartNumberAfterFirstPageSwitch(start, FALSE), 1);
  EXPECT_EQ(StartNumberAfterFirstPageSwitch(1, FALSE), 1);
  EXPECT_EQ(StartNumberAfterFirstPageSwitch(32767, TRUE), 32767);

  for (int p = 1; p <= 3; ++p) {
    EXPECT_TRUE(BindingOnLeft(p, 0));
    EXPECT_FALSE(BindingOnLeft(p, PSI_BINDING_RIGHT));
    EXPECT_EQ(BindingOnLeft(p, PSI_SWAP_ON_EVEN) != 0, p % 2 == 1) << p;
  }
  CTime t(2026, 12, 14, 15, 5, 0);
  EXPECT_EQ(std::string((LPCSTR)FormatPrintStamp(t, PSI_DATE)), "2026/12/14");
  EXPECT_EQ(FormatPrintStamp(t, 0), "");
  EXPECT_NE(std::string((LPCSTR)FormatPrintStamp(t, PSI_DATE | PSI_TIME)).find("03:05"), std::string::npos);
}

}  // namespace
