// The AVI reader and decoder of animation clips: clips written here chunk by
// chunk, good ones decoded pixel for pixel, damaged ones refused.
#include <afxavi_.h>

#include <gtest/gtest.h>

#include <vector>

#include "avi_builder.h"

namespace {

using namespace avitest;

const uint32_t R = 0xFF0000, G = 0x00FF00, K = 0;

}  // namespace

TEST(AviReader, UncompressedFramesDecodeBottomUp) {
  Spec s;
  // Rows are stored bottom first and padded to four bytes.
  s.frames.push_back({1, 1, 1, 1, 2, 2, 2, 2});
  afxavi::Clip clip;
  ASSERT_EQ(afxavi::kOk, afxavi::Parse(MakeAvi(s), clip));
  EXPECT_EQ(100000u, clip.microSecPerFrame);
  afxavi::Decoder d(clip);
  ASSERT_TRUE(d.Seek(0));
  EXPECT_EQ((std::vector<uint32_t>{G, G, G, G, R, R, R, R}), d.Pixels());

  Spec t;
  t.bits = 24;
  t.width = 1;
  t.height = 1;
  t.frames.push_back({0x10, 0x20, 0x30, 0});
  ASSERT_EQ(afxavi::kOk, afxavi::Parse(MakeAvi(t), clip));
  afxavi::Decoder d24(clip);
  ASSERT_TRUE(d24.Seek(0));
  EXPECT_EQ(0x302010u, d24.Pixels()[0]);
}

TEST(AviReader, RunLengthFramesBuildOnTheFrameBefore) {
  Spec s;
  s.compression = 1;
  s.frames.push_back({4, 1, 0, 0, 4, 2, 0, 1});  // bottom row red, top row green
  s.frames.push_back({0, 2, 1, 1, 2, 0, 0, 1});  // delta to (1,1), two black
  s.frames.push_back({});                         // no change
  s.frames.push_back({0, 3, 2, 1, 2, 0, 0, 1});  // absolute run of three, padded
  afxavi::Clip clip;
  ASSERT_EQ(afxavi::kOk, afxavi::Parse(MakeAvi(s), clip));
  ASSERT_EQ(4u, clip.frames.size());
  afxavi::Decoder d(clip);
  ASSERT_TRUE(d.Seek(1));
  EXPECT_EQ((std::vector<uint32_t>{G, K, K, G, R, R, R, R}), d.Pixels());
  ASSERT_TRUE(d.Seek(2));
  EXPECT_EQ((std::vector<uint32_t>{G, K, K, G, R, R, R, R}), d.Pixels());
  ASSERT_TRUE(d.Seek(3));
  EXPECT_EQ((std::vector<uint32_t>{G, K, K, G, G, R, G, R}), d.Pixels());
  ASSERT_TRUE(d.Seek(0));  // backwards starts again from a blank picture
  EXPECT_EQ((std::vector<uint32_t>{G, G, G, G, R, R, R, R}), d.Pixels());
}

TEST(AviReader, DamagedAndUnsupportedClipsAreRefused) {
  struct Case {
    const char* name;
    Spec spec;
    afxavi::Result expected;
  };
  Spec ok;
  ok.frames.push_back({1, 1, 1, 1, 2, 2, 2, 2});
  Spec huge = ok;
  huge.width = 100000;
  Spec wide = ok;
  wide.width = 4096;
  wide.height = 4096;
  Spec jpeg = ok;
  jpeg.compression = 0x47504A4D;  // MJPG
  Spec bits16 = ok;
  bits16.bits = 16;
  Spec noFrames = ok;
  noFrames.frames.clear();
  Spec topDownRle = ok;
  topDownRle.compression = 1;
  topDownRle.height = -2;
  Case cases[] = {{"huge width", huge, afxavi::kTooLarge},
                  {"too many pixels", wide, afxavi::kTooLarge},
                  {"compressed", jpeg, afxavi::kUnsupported},
                  {"16 bits", bits16, afxavi::kUnsupported},
                  {"no frames", noFrames, afxavi::kDamaged},
                  {"top-down run length", topDownRle, afxavi::kDamaged}};
  for (const Case& c : cases) {
    afxavi::Clip clip;
    EXPECT_EQ(c.expected, afxavi::Parse(MakeAvi(c.spec), clip)) << c.name;
  }
  afxavi::Clip clip;
  EXPECT_EQ(afxavi::kNotAvi, afxavi::Parse(Bytes{'R', 'I', 'F', 'F'}, clip));
  // A frame chunk whose size runs past the end of the file is not taken.
  Bytes cut = MakeAvi(ok);
  cut.resize(cut.size() - 3);
  EXPECT_EQ(afxavi::kDamaged, afxavi::Parse(cut, clip));
  // A frame too short for the picture, and run-length data that ends early.
  Spec shortFrame;
  shortFrame.frames.push_back({1, 1});
  ASSERT_EQ(afxavi::kOk, afxavi::Parse(MakeAvi(shortFrame), clip));
  EXPECT_FALSE(afxavi::Decoder(clip).Seek(0));
  Spec badRle;
  badRle.compression = 1;
  badRle.frames.push_back({0, 9, 1, 2});  // absolute run of nine with two bytes
  ASSERT_EQ(afxavi::kOk, afxavi::Parse(MakeAvi(badRle), clip));
  EXPECT_FALSE(afxavi::Decoder(clip).Seek(0));
}
