// Text measuring without a device: every double-byte character a square of
// the font size, a single-byte one half as wide. Used where the program
// gives no screen metrics.
#pragma once
#include "TextLayout.h"

class CNominalTextMetrics : public CTextMetrics {
 public:
  CSize CharCell(const char* ch, int len) override {
    int h = m_size * 20;
    return CSize(len >= 2 ? h : h / 2, h);
  }
  int Extent(const char* text, int len, int spacing) override {
    int w = 0;
    for (int i = 0; i < len;) {
      int n = CharLength(text, text + i);
      if (n <= 0) n = 1;
      w += CharCell(text + i, n).cx + spacing;
      i += n;
    }
    return w;
  }
  void SetFont(const CAPTIONFORMAT&, int size) override { m_size = size > 0 ? size : 1; }

 private:
  int m_size = 12;
};
