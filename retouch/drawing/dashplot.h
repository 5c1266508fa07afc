// Dashed and dotted outlines for thick pens: a path is walked pixel by pixel
// and drawn or skipped according to a cyclic pattern of runs.
#pragma once
#include <windows.h>

class CDC;

// Where the plotter's primitives go. The device-context target forwards to a
// CDC; tests record the calls.
class CPlotTarget {
 public:
  virtual ~CPlotTarget() {}
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // A cubic arc from the current point through two control points to pts[2].
  virtual void PolyBezierTo(const POINT* pts) = 0;
};

class CDCPlotTarget : public CPlotTarget {
 public:
  explicit CDCPlotTarget(CDC* dc) : m_pDC(dc) { m_cur.x = m_cur.y = 0; }
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void PolyBezierTo(const POINT* pts) override;

 private:
  CDC* m_pDC;
  POINT m_cur;
};

enum { DASH_MAX_RUNS = 8 };

class CDashPlotter {
 public:
  CDashPlotter(CPlotTarget* target, const int* runs, int count);
  ~CDashPlotter();
  CDashPlotter(const CDashPlotter&) = delete;
  CDashPlotter& operator=(const CDashPlotter&) = delete;

  void SetPattern(const int* runs, int count);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void PolyBezierTo(const POINT* pts);
  void DrawRectOutline(const RECT& rect, int extension);
  void DrawPolygonOutline(const POINT* pts, int n);

  int RunIndex() const { return m_nRun; }
  int Remaining() const { return m_nRemaining; }

 private:
  void Restart();
  void NextRun();

  CPlotTarget* m_pTarget;
  int m_nRun;
  int m_nRunCount;
  int m_nRemaining;
  int* m_pRuns;
  int m_x, m_y;
};

// Writes the runs of a line style (0 solid .. 10) for a pen unit u and
// returns their number.
int BuildDashPattern(int* runs, BOOL roundPen, int unit, int style);

// ---- cubic curves with real coordinates -------------------------------------------
struct BezierCurve {
  double x[4], y[4];
};
void BezierSplitHalf(const BezierCurve& c, BezierCurve& left, BezierCurve& right);
// Returns the piece [0, t] and keeps [t, 1] in the curve.
BezierCurve BezierSplitAt(BezierCurve& c, double t);
// Walks the curve from its start until `accumulated` reaches `remaining`
// (which is set to 0 when found); t collects the parameter walked.
void BezierLengthSearch(const BezierCurve& c, double tolerance, double& remaining, double& t, double& accumulated,
                        int depth = 0);
// Parameter at which the run length is used up; the run is reduced by the
// length found (0 when the curve is long enough).
double BezierParamAtLength(const BezierCurve& c, int& run);
void RoundBezierPoints(const BezierCurve& c, POINT* pts4);
// The 13 points of four Bezier arcs approximating the ellipse in rect.
void EllipseBezierPoints(const RECT& rect, POINT* pts13);
