// Line breaking with the line-start rule, and text sizes, with fixed metrics:
// a half-width character is size x 10 twips wide, a full-width one twice
// that, every character size x 20 twips high.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
