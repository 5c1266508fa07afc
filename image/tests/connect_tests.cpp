// Joined-photo items: picture rules, rotation, resizing and composition.
#include <ConnectPhoto.h>
#include <imgdib.h>

#include <cmath>

#include "fixtures.h"

#include <gtest/gtest.h>

namespace {
// A packed 24-bit picture of one colour (blue-green-red value).
void* Solid(LONG w, LONG h, DWORD colour) {
  // The picture is built in one packed block that the caller owns and must release with DibFree.
  // Pixels are set with a null bits pointer, so their place has to follow from the header alone.
  void* dib = DibCreate24(w, h);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) DibSetPixel(dib, nullptr, x, y, colour);
  return dib;
}
}

TEST(ConnectPhoto, SmallPicturesAreRefusedAndTheDisplayIsAQuarter) {
  CConnectPhoto photo;
  // One short side is enough for a refusal: 15 fails although the height is 200, while 16 by 16
  // passes below. The caller still frees its block after a refusal.
  void* thin = Solid(15, 200, 0x112233);
  EXPECT_FALSE(photo.SetPicture("thin.jpg", thin));
  DibFree(thin);
  void* square = Solid(16, 16, 0x112233);
  ASSERT_TRUE(photo.SetPicture("sq.jpg", square));
  DibFree(square);
  EXPECT_EQ(4, photo.m_rect.right - photo.m_rect.left);
  EXPECT_EQ(4, photo.m_rect.bottom - photo.m_rect.top);
  EXPECT_DOUBLE_EQ(1.0, photo.m_scale);
}

TEST(ConnectPhoto, QuarterTurnSwapsTheRectangleAndKeepsItsCentre) {
  CConnectPhoto photo;
  void* pic = Solid(160, 80, 0x445566);
  ASSERT_TRUE(photo.SetPicture("p.jpg", pic));
  DibFree(pic);
  RECT before = photo.m_rect;  // 40 x 20
  // Dragging a corner from straight right of the centre to straight below
  // it turns the photo by a quarter (bearings grow anticlockwise on screen).
  LONG cx = before.left + 20, cy = before.top + 10;
  // The drag runs a quarter turn clockwise, against the direction in which bearings grow. The
  // difference of minus a quarter is brought into the range from zero to a full turn, which gives
  // 3 * pi / 2.
  ASSERT_TRUE(photo.Rotate(before, POINT{cx + 50, cy}, POINT{cx, cy + 50}));
  EXPECT_NEAR(3 * M_PI / 2, photo.m_angle, 1e-9);
  EXPECT_NEAR(20, photo.m_rect.right - photo.m_rect.left, 1);
  EXPECT_NEAR(40, photo.m_rect.bottom - photo.m_rect.top, 1);
  EXPECT_NEAR(cx, (photo.m_rect.left + photo.m_rect.right) / 2, 1);
  EXPECT_NEAR(cy, (photo.m_rect.top + photo.m_rect.bottom) / 2, 1);
}

TEST(ConnectPhoto, ResizeHalvesTheScaleAndComposeKeepsTheCornersClear) {
  CConnectPhoto below, above;
  void* red = Solid(480, 480, 0x0000FF);
  void* green = Solid(80, 80, 0x00FF00);
  ASSERT_TRUE(below.SetPicture("a.jpg", red));
  ASSERT_TRUE(above.SetPicture("b.jpg", green));
  // Both blocks are gone before Resize, Rotate and Compose run, so each photo has to draw from a
  // copy of its own.
  DibFree(red);
  DibFree(green);
  // The 80 pixel photo is shown 20 units wide, so the halved rectangle is 10 by 10 and the scale
  // becomes 0.5.
  RECT half = above.m_rect;
  half.right = half.left + (half.right - half.left) / 2;
  half.bottom = half.top + (half.bottom - half.top) / 2;
  ASSERT_TRUE(above.Resize(half));
  EXPECT_DOUBLE_EQ(0.5, above.m_scale);
  // Move it over the middle of the lower photo, then turn it by 45 degrees:
  // its corners must not cover the lower photo.
  for (LONG* v : {&above.m_rect.left, &above.m_rect.right, &above.m_rect.top, &above.m_rect.bottom}) *v += 50;
  RECT r = above.m_rect;
  LONG cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  ASSERT_TRUE(above.Rotate(r, POINT{cx + 30, cy}, POINT{cx + 30, cy + 30}));
  DibCon joined;
  ASSERT_TRUE(joined.Create(480, 480, 24, 0));
  joined.FillColor(0xFFFFFF);
  // The range from 10 to 130 is 120 display units, which at four pixels each fill the 480 pixel
  // target. The lower photo goes first because the later one is drawn over it.
  ASSERT_TRUE(below.Compose(&joined, 10, 10, 130, 130));
  ASSERT_TRUE(above.Compose(&joined, 10, 10, 130, 130));
  LONG jx = ((above.m_rect.left + above.m_rect.right) / 2 - 10) * 4, jy = ((above.m_rect.top + above.m_rect.bottom) / 2 - 10) * 4;
  EXPECT_EQ(0x00FF00u, DibGetPixel(joined.m_pDib, joined.m_pBits, jx, jy));
  // This point is just inside the upper photo's bounding rectangle but outside the turned photo
  // itself, so the lower photo must show through.
  EXPECT_EQ(0x0000FFu, DibGetPixel(joined.m_pDib, joined.m_pBits, (above.m_rect.left - 10) * 4 + 1, (above.m_rect.top - 10) * 4 + 1));
  EXPECT_EQ(0x0000FFu, DibGetPixel(joined.m_pDib, joined.m_pBits, 5, 5));
}

TEST(ConnectPhoto, RotationByZeroKeepsTheSize) {
  CDibRotator rot;
  void* pic = Solid(17, 9, 0x010203);
  void* same = rot.RotateDib24(pic, nullptr, 0, 0);
  ASSERT_NE(nullptr, same);
  EXPECT_EQ(17, DibWidth(same));
  EXPECT_EQ(9, DibHeight(same));
  EXPECT_EQ(0x010203u, DibGetPixel(same, nullptr, 16, 8));
  DibFree(same);
  DibFree(pic);
  // Two equal points have no direction, and zero is the agreed answer.
  EXPECT_DOUBLE_EQ(0, ConnectBearing(5, 5, 5, 5));
  EXPECT_NEAR(M_PI, ConnectBearing(5, 9, 5, 5), 1e-12);  // straight below
}
