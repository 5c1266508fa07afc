// The dash plotter's pieces, the line-style patterns and the curve routines.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dashplot.h"

namespace {
// Records the drawn pieces as "x0,y0-x1,y1" and the moves.
struct Recorder : CPlotTarget {
  POINT cur{0, 0};
  std::vector<std::string> pieces;
  int curves = 0;
  void MoveTo(int x, int y) override { cur = {x, y}; }
  void LineTo(int x, int y) override {
    if (x != cur.x || y != cur.y)
      pieces.push_back(std::to_string(cur.x) + "," + std::to_string(cur.y) + "-" + std::to_string(x) + "," +
                       std::to_string(y));
    cur = {x, y};
  }
  void PolyBezierTo(const POINT* p) override {
    ++curves;
    cur = p[2];
  }
};
}  // namespace

TEST(DashPattern, RunsOfEachStyle) {
  struct Case {
    BOOL round;
    int unit, style;
    std::vector<int> runs;
  } cases[] = {
      {FALSE, 4, 0, {}},
      {FALSE, 4, 1, {12, 4}},
      {FALSE, 4, 2, {4, 4}},
      {FALSE, 4, 3, {12, 4, 4, 4}},
      {FALSE, 4, 4, {12, 4, 4, 4, 4, 4}},
      {FALSE, 4, 5, {12, 4, 4, 4, 4, 4, 4, 4}},
      {TRUE, 4, 1, {8, 8}},
      {TRUE, 4, 2, {1, 8}},
      {TRUE, 4, 6, {8, 16}},  // the gap doubles, the round dash stays 2u
      {FALSE, 4, 7, {4, 8}},
      {FALSE, 2, 42, {6, 4, 2, 4, 2, 4, 2, 4}},
  };
  for (const Case& c : cases) {
    int runs[DASH_MAX_RUNS];
    int n = BuildDashPattern(runs, c.round, c.unit, c.style);
    EXPECT_EQ(std::vector<int>(runs, runs + n), c.runs) << "style " << c.style << " round " << c.round;
  }
}

TEST(DashPlotter, HorizontalDashedLine) {
  Recorder r;
  int runs[2] = {12, 4};
  CDashPlotter p(&r, runs, 2);
  p.MoveTo(0, 0);
  p.LineTo(40, 0);
  EXPECT_EQ(r.pieces, (std::vector<std::string>{"0,0-12,0", "16,0-28,0", "32,0-40,0"}));
}

TEST(DashPlotter, ZeroLengthLineKeepsThePattern) {
  Recorder r;
  int runs[2] = {5, 5};
  CDashPlotter p(&r, runs, 2);
  p.MoveTo(3, 3);
  p.LineTo(3, 3);
  EXPECT_TRUE(r.pieces.empty());
  EXPECT_EQ(p.RunIndex(), 0);
  EXPECT_EQ(p.Remaining(), 5);
}

TEST(DashPlotter, PatternContinuesAroundACornerAndRestartsAtMove) {
  Recorder r;
  int runs[2] = {6, 4};
  CDashPlotter p(&r, runs, 2);
  p.MoveTo(0, 0);
  p.LineTo(8, 0);  // 6 drawn, 2 of the gap
  p.LineTo(8, 10);  // 2 more gap, then 6 drawn
  EXPECT_EQ(r.pieces, (std::vector<std::string>{"0,0-6,0", "8,2-8,8"}));
  r.pieces.clear();
  p.MoveTo(20, 0);
  p.LineTo(30, 0);
  EXPECT_EQ(r.pieces, (std::vector<std::string>{"20,0-26,0"}));
}

TEST(DashPlotter, SolidRectOutlineOverlapsAtTheCorners) {
  Recorder r;
  CDashPlotter p(&r, nullptr, 0);
  p.DrawRectOutline(CRect(10, 10, 0, 0), 2);  // normalised first
  EXPECT_EQ(r.pieces, (std::vector<std::string>{"-2,0-12,0", "10,-2-10,12", "12,10--2,10", "0,12-0,-2"}));
}

TEST(DashPlotter, PolygonEdgesEachStartDrawn) {
  Recorder r;
  int runs[2] = {3, 100};
  CDashPlotter p(&r, runs, 2);
  POINT pts[3] = {{0, 0}, {20, 0}, {20, 20}};
  p.DrawPolygonOutline(pts, 3);
  EXPECT_EQ(r.pieces, (std::vector<std::string>{"0,0-3,0", "20,0-20,3", "20,20-17,17"}));
}

TEST(DashPlotter, DashedCurveIsCutIntoPieces) {
  Recorder solid, dashed;
  POINT arc[3] = {{0, 30}, {30, 30}, {30, 0}};
  {
    CDashPlotter p(&solid, nullptr, 0);
    p.MoveTo(0, 0);
    p.PolyBezierTo(arc);
  }
  int runs[2] = {5, 5};
  CDashPlotter p(&dashed, runs, 2);
  p.MoveTo(0, 0);
  p.PolyBezierTo(arc);
  EXPECT_EQ(solid.curves, 1);
  // The arc is about 47 pixels long: some five drawn pieces of 5.
  EXPECT_GE(dashed.curves, 4);
  EXPECT_LE(dashed.curves, 6);
  EXPECT_EQ(dashed.cur.x, 30);
  EXPECT_EQ(dashed.cur.y, 0);
}

TEST(Curves, LengthSearchFindsTheParameterOfAStraightCurve) {
  BezierCurve c = {{0, 10, 20, 30}, {0, 0, 0, 0}};
  int run = 15;
  double t = BezierParamAtLength(c, run);
  EXPECT_NEAR(t, 0.5, 0.05);
  EXPECT_EQ(run, 0);
  int tooLong = 50;
  BezierParamAtLength(c, tooLong);
  EXPECT_EQ(tooLong, 20);  // the curve ends first
  BezierCurve piece = BezierSplitAt(c, 0.5);
  EXPECT_DOUBLE_EQ(piece.x[3], 15);
  EXPECT_DOUBLE_EQ(c.x[0], 15);
}

TEST(Curves, EllipsePointsOfARectangle) {
  POINT p[13];
  EllipseBezierPoints(CRect(0, 0, 100, 50), p);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 25);
  EXPECT_EQ(p[1].y, 25 - 13);  // trunc(50 * 0.2761...)
  EXPECT_EQ(p[2].x, 50 - 27);
  EXPECT_EQ(p[3].x, 50);
  EXPECT_EQ(p[3].y, 0);
  EXPECT_EQ(p[6].x, 100);
  EXPECT_EQ(p[9].y, 50);
  EXPECT_EQ(p[12].x, p[0].x);
  EXPECT_EQ(p[12].y, p[0].y);
}
