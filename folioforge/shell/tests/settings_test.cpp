// The album program's settings: byte blocks as hex text, its own "Env" keys
// and the sizing rule of its resizable windows.
#include <gtest/gtest.h>

#include <cstring>

#include "AlbumApp.h"
#include "AlbumState.h"

CAlbumApp theApp;

namespace {

TEST(AlbumSettings, HexBlocks) {
  AfxWinInit();
  theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  BYTE block[16];
  for (int i = 0; i < 16; ++i) block[i] = (BYTE)(i * 17);
  ASSERT_TRUE(theApp.WriteProfileHex("Env", "TestBlock", block, 16));
  EXPECT_EQ(std::string((LPCSTR)theApp.GetProfileString("Env", "TestBlock")),
            "00112233445566778899aabbccddeeff");
  BYTE back[16] = {0};
  theApp.GetProfileHex("Env", "TestBlock", back, 16);
  EXPECT_EQ(memcmp(back, block, 16), 0);
  // 31 characters for 16 bytes: all bytes stay; 32: all are replaced.
  BYTE keep[16];
  memset(keep, 7, sizeof keep);
  theApp.WriteProfileString("Env", "Short", CString('a', 31));
  theApp.GetProfileHex("Env", "Short", keep, 16);
  for (BYTE b : keep) EXPECT_EQ(b, 7);
  theApp.WriteProfileString("Env", "Short", CString('a', 32));
  theApp.GetProfileHex("Env", "Short", keep, 16);
  for (BYTE b : keep) EXPECT_EQ(b, 0xAA);
  // Not hex: nothing changes.
  theApp.WriteProfileString("Env", "Short", "zz" + CString('a', 30));
  theApp.GetProfileHex("Env", "Short", keep, 16);
  EXPECT_EQ(keep[1], 0xAA);
}

TEST(AlbumSettings, EnvKeysAndTheLayoutsDirection) {
  AfxWinInit();
  theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  AlbumState& st = GetAlbumState();
  st.autoLayout.mode = 2;
  st.autoLayout.columns = 2;
  st.autoLayout.rows = 4;
  st.autoLayout.direction = 0;  // made for landscape
  theApp.m_dropCheckMsg = 0;
  theApp.ExchangeEnvSettings(FALSE);
  EXPECT_EQ(theApp.GetProfileInt("Env", "APP_DefYCount", -1), 4);
  st = AlbumState();
  theApp.m_dropCheckMsg = 1;
  theApp.ExchangeEnvSettings(TRUE);
  EXPECT_EQ(st.autoLayout.columns, 2);
  EXPECT_EQ(theApp.m_dropCheckMsg, 0);
  // A portrait album does not take a landscape automatic layout.
  EXPECT_EQ(st.autoLayout.mode, 0);
  EXPECT_TRUE(st.halftone);  // no photo management option stored: on
  st = AlbumState();
}

TEST(AlbumSettings, SizingKeepsTheMinimum) {
  RECT minimum = {0, 0, 300, 200};
  struct Case {
    UINT edge;
    RECT in, out;
  } cases[] = {
      {4, {100, 100, 350, 280}, {50, 80, 350, 280}},    // top and left move
      {8, {100, 100, 350, 280}, {100, 100, 400, 300}},  // bottom and right move
      {2, {100, 100, 350, 280}, {100, 100, 400, 280}},  // height kept as it is
      {8, {0, 0, 400, 300}, {0, 0, 400, 300}},          // large enough
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    AdjustSizingRect(c.edge, &r, minimum);
    EXPECT_TRUE(EqualRect(&r, &c.out)) << c.edge << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace

namespace {

// Where the main window starts: the stored rectangle, or the right half of
// the work area for -D and for anything unusable stored.
TEST(AlbumSettings, WindowRectOrTheRightHalf) {
  // A 1208 x 808 maximised window with 4-pixel frames: the work area
  // 1200 x 800.
  const CRect half(600, 0, 1200, 800);
  struct Case {
    const char* stored;
    BOOL rightHalf;
    CRect expected;
  } cases[] = {
      {"10,20,610,420", FALSE, CRect(10, 20, 610, 420)},
      {"10,20,610,420", TRUE, half},
      {"", FALSE, half},
      {"10,20,610", FALSE, half},
      {"10,20,5,420", FALSE, half},
      {"a,b,c,d", FALSE, half},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlbumWindowRect(c.stored, c.rightHalf, 1208, 808, 4, 4), c.expected) << c.stored << " " << c.rightHalf;
}

}  // namespace
