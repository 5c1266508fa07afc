// Line breaking with the line-start rule, and text sizes, with fixed metrics:
// a half-width character is size x 10 twips wide, a full-width one twice
// that, every character size x 20 twips high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlbumState.h"
#include "DrawTextLayout.h"
#include "TextLayout.h"

namespace {

class FixedMetrics : public CTextMetrics {
 public:
  int size = 10;
  CSize CharCell(const char* ch, int len) override { return CSize(len * size * 10, size * 20); }
  int Extent(const char* text, int len, int spacing) override {
    int e = 0;
    for (int i = 0; i < len;) {
      int n = CharLength(text, text + i);
      e += n * size * 10 + spacing;
      i += n;
    }
    return e;
  }
  void SetFont(const CAPTIONFORMAT&, int s) override { size = s; }
};

TEST(TextLayout, ByteKinds) {
  const unsigned char* s = (const unsigned char*)"aア表\\A";  // ア = 83 41, 表 = 95 5C
  EXPECT_EQ(GetCharKind(s, s), 4);
  EXPECT_EQ(GetCharKind(s, s + 1), 1);
  EXPECT_EQ(GetCharKind(s, s + 2), 2);  // 0x41 after one lead byte
  EXPECT_EQ(GetCharKind(s, s + 3), 1);
  EXPECT_EQ(GetCharKind(s, s + 4), 2);  // 0x5C as a trail byte
  EXPECT_EQ(GetCharKind(s, s + 5), 4);  // a real backslash
  EXPECT_EQ(GetCharKind(s, s + 6), 4);
}

TEST(TextLayout, LineStartRule) {
  struct Case {
    const char* name;
    std::string text;
    int available, spacing;
    int length, drawSpacing;
  } cases[] = {
      {"plain break", "あいうえお", 600, 0, 6, 0},
      {"closing mark kept by narrower spacing", "あい。う", 600, 20, 6, 0},
      {"closing mark and CR LF kept", "あい。\r\nう", 600, 10, 8, 0},
      {"closing mark takes the character before", "あい。う", 500, 0, 2, 0},
      {"half-width prolonged sound mark", "abcdeｰ", 500, 0, 4, 0},
      {"opening bracket never moves", "abcde(", 500, 0, 5, 0},
      {"CR LF ends the line", "ab\r\ncd", 1000, 0, 4, 0},
      {"everything fits", "abc。", 1000, 5, 5, 5},
      {"too narrow for a mark", "。あ", 100, 0, 0, 0},
  };
  FixedMetrics m;
  CTextLayout layout;
  for (const Case& c : cases) {
    int spacing = -1;
    EXPECT_EQ(layout.BreakLine(m, c.text.data(), (int)c.text.size(), c.available, c.spacing, &spacing), c.length)
        << c.name;
    EXPECT_EQ(spacing, c.drawSpacing) << c.name;
  }
}

TEST(TextLayout, NaturalSizeWithMargins) {
  FixedMetrics m;
  CTextLayout layout;
  CAPTIONFORMAT f;
  InitCaptionFormat(&f, 10);
  double w, h;
  layout.CalcTextSize(m, "ab\r\nあいう", &w, &h, f);
  // Longest line 600, two lines of 200; margins h / 5 = 40.
  EXPECT_NEAR(w * 1440, 680, 1e-6);
  EXPECT_NEAR(h * 1440, 440, 1e-6);
  f.horizontal = 0;
  layout.CalcTextSize(m, "ab\r\nあいう", &w, &h, f);
  EXPECT_NEAR(w * 1440, 440, 1e-6);
  EXPECT_NEAR(h * 1440, 680, 1e-6);
  f.horizontal = 1;
  f.italic = 1;
  f.lineSpacing = 50;  // 100 twips between lines
  layout.CalcTextSize(m, "ab\r\nあいう", &w, &h, f);
  EXPECT_NEAR(w * 1440, 720, 1e-6);
  EXPECT_NEAR(h * 1440, 640, 1e-6);
  layout.CalcTextSize(m, "", &w, &h, f);
  EXPECT_EQ(w, 0);
}

TEST(TextLayout, FittedSizesStayWithinOneTo129) {
  FixedMetrics m;
  CTextLayout layout;
  CAPTIONFORMAT f;
  InitCaptionFormat(&f, 10);
  // "abc" at size s is 38 s x 24 s twips.
  struct Case {
    double boxW, boxH;
    int size;
  } cases[] = {{38 * 20 / 1440.0, 10, 20}, {38 * 20.5 / 1440.0, 10, 20}, {100, 100, 129}, {0.001, 0.001, 1}};
  for (const Case& c : cases) {
    double w = c.boxW, h = c.boxH;
    layout.FitFontSize(m, "abc", &w, &h, f);
    EXPECT_EQ(f.size, c.size) << c.boxW;
    EXPECT_NEAR(w * 1440, 38 * c.size, 1e-6);
  }
}

// The rules after a resize step: a text resized with Shift or Ctrl held takes
// its text's size plus its gap, from the edges the handle moved.
TEST(TextLayout, ResizedTextFitsItsTextWithShiftOrCtrl) {
  FixedMetrics m;
  struct Case {
    const char* text;
    const char* item;
    int gap, edges, keys;
    double l, t, r, b;  // twips
  } cases[] = {
      {"ab\r\nあいう", "", 1, 10, 8, 1440, 1440, 1440 + 824, 1440 + 584},
      {"ab\r\nあいう", "", 2, 5, 4, 4320 - 968, 4320 - 728, 4320, 4320},
      {"  ", "ab\r\nあいう", 0, 10, 4, 1440, 1440, 1440 + 680, 1440 + 440},  // a blank text shows its item
      {"ab\r\nあいう", "", 1, 10, 0, 1440, 1440, 4320, 4320},                  // no key: the dragged size
  };
  for (const Case& c : cases) {
    CCaptionObject t(0);
    InitCaptionFormat(&t.m_format, 10);
    t.m_text = c.text;
    t.m_itemName = c.item;
    t.m_gap = c.gap;
    t.m_bounds.SetRect(0, 0, 5, 5);
    t.m_pos.SetRect(1, 1, 3, 3);
    t.AdjustResize(m, c.edges, c.keys);
    EXPECT_NEAR(t.m_pos.left * 1440, c.l, 1e-6) << c.gap << " " << c.keys;
    EXPECT_NEAR(t.m_pos.top * 1440, c.t, 1e-6) << c.gap << " " << c.keys;
    EXPECT_NEAR(t.m_pos.right * 1440, c.r, 1e-6) << c.gap << " " << c.keys;
    EXPECT_NEAR(t.m_pos.bottom * 1440, c.b, 1e-6) << c.gap << " " << c.keys;
  }
}

// With the grid on, an edge dragged to under the minimum and then snapped
// past the opposite edge still leaves the minimum size.
TEST(TextLayout, ResizeSnapsBeforeTheMinimumSize) {
  AlbumState saved = GetAlbumState();
  GetAlbumState() = AlbumState();
  GetAlbumState().gridOn = TRUE;  // 5 mm
  FixedMetrics m;
  CCaptionObject t(0);
  t.m_bounds.SetRect(0, 0, 5, 5);
  t.m_pos.SetRect(1, 1, 1 + 0.05 / 2.54, 1 + 0.05 / 2.54);  // 0.5 mm, left at 25.4 mm
  t.AdjustResize(m, 10, 0);
  GetAlbumState() = saved;
  EXPECT_NEAR(t.m_pos.left, 1, 1e-9);
  EXPECT_NEAR(t.m_pos.Width(), INCH_PER_MM, 1e-9);
  EXPECT_NEAR(t.m_pos.Height(), INCH_PER_MM, 1e-9);
}


// Without word wrap a line shows its first 1024 bytes, never half a
// double-byte character; with word wrap nothing is cut.
TEST(TextLayout, UnwrappedLinesShowTheirFirst1024Bytes) {
  FixedMetrics m;
  CAPTIONFORMAT f;
  InitCaptionFormat(&f, 10);
  std::string wide = "a";
  for (int i = 0; i < 1500; ++i) wide += "あ";
  struct Case {
    std::string text;
    int wrap;
    std::vector<int> lengths;
  } cases[] = {
      {std::string(3000, 'x'), 0, {1024}},
      {std::string(3000, 'x') + "\r\nyz", 0, {1024, 2}},
      {wide, 0, {1023}},
      {std::string(1024, 'x'), 0, {1024}},
      {std::string(3000, 'x'), 1, {3000}},
  };
  for (const Case& c : cases) {
    f.wordWrap = c.wrap;
    std::vector<CaptionLine> lines;
    int h = 0, gap = 0;
    BreakCaptionLines(m, CString(c.text.c_str()), f, 1 << 30, lines, &h, &gap);
    std::vector<int> lengths;
    for (const CaptionLine& l : lines) lengths.push_back(l.length);
    EXPECT_EQ(lengths, c.lengths) << c.text.size() << " wrap " << c.wrap;
  }
}

}  // namespace
