// Painting from the windows' own code: a window that is shown and left alone
// stops painting, and painting code that updates windows or peeks at the
// queue does not nest Qt's painting (the test program fails on any painting
// warning of Qt).
#include <afxwin.h>
#include <afxext.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace {

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

void Idle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// How a window's paint code may behave.
enum class Habit { Plain, InvalidateFirst, UpdateItself, UpdateChild, PeekQueue };

class Painter : public CWnd {
 public:
  Habit habit = Habit::Plain;
  CWnd* child = nullptr;
  int paints = 0;
  void OnPaint() {
    ++paints;
    if (habit == Habit::InvalidateFirst) Invalidate();  // before BeginPaint: painted by this paint
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 40, 30, RGB(200, 0, 0));
    if (habit == Habit::UpdateItself) UpdateWindow();
    if (habit == Habit::UpdateChild && child) child->UpdateWindow();
    if (habit == Habit::PeekQueue) {
      MSG msg;
      ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Painter, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

class Child : public CWnd {
 public:
  void OnPaint() {
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 200));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Child, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// A scroll view that states its sizes each time it draws.
class SizingView : public CScrollView {
 public:
  int draws = 0;
  void OnDraw(CDC* pDC) override {
    ++draws;
    SetScrollSizes(MM_TEXT, CSize(400, 300));
    pDC->FillSolidRect(0, 0, 50, 50, RGB(0, 160, 0));
  }
};

}  // namespace

TEST(Painting, AWindowLeftAloneStopsPaintingWhateverItsPaintCodeDoes) {
  // One window of each habit, side by side, left alone together.
  const Habit habits[] = {Habit::Plain, Habit::InvalidateFirst, Habit::UpdateItself, Habit::UpdateChild,
                          Habit::PeekQueue};
  std::vector<std::unique_ptr<Painter>> windows;
  std::vector<std::unique_ptr<Child>> children;
  for (Habit habit : habits) {
    windows.push_back(std::make_unique<Painter>());
    children.push_back(std::make_unique<Child>());
    Painter& w = *windows.back();
    w.habit = habit;
    const int x = 10 + 130 * (int(windows.size()) - 1);
    ASSERT_TRUE(w.CreateEx(0, nullptr, "painter", WS_POPUP | WS_VISIBLE, x, 10, 120, 90, nullptr, nullptr));
    ASSERT_TRUE(children.back()->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(60, 40, 100, 80), &w, 1));
    w.child = children.back().get();
  }
  Idle(150);
  std::vector<int> settled;
  for (auto& w : windows) settled.push_back(w->paints);
  Idle(300);
  for (size_t i = 0; i < windows.size(); ++i) {
    Painter& w = *windows[i];
    EXPECT_GE(settled[i], 1) << int(w.habit);
    EXPECT_EQ(w.paints, settled[i]) << "habit " << int(w.habit) << " keeps painting";
    QImage shot = W(&w)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(200, 0, 0)) << int(w.habit);
    EXPECT_EQ(shot.pixelColor(65, 45), QColor(0, 0, 200)) << int(w.habit);
  }
  for (size_t i = 0; i < windows.size(); ++i) {
    children[i]->DestroyWindow();
    windows[i]->DestroyWindow();
  }
}

TEST(Painting, AViewThatSetsItsScrollSizesWhileDrawingDrawsOnce) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, nullptr, nullptr));
  auto* view = new SizingView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &host, 1));
  Idle(150);
  int settled = view->draws;
  Idle(300);
  EXPECT_GE(settled, 1);
  EXPECT_EQ(view->draws, settled);
  host.DestroyWindow();
}

namespace {
class Counted : public CWnd {
 public:
  int paints = 0;
  void OnPaint() {
    ++paints;
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 8, 8, RGB(0, 120, 0));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Counted, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()
}  // namespace

// Redrawing a window with all its children at once paints each of them once,
// and each shows what it painted.
TEST(Painting, RedrawingAllChildrenNowPaintsEachWindowOnce) {
  Counted top, kids[3], grandchild;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 10, 10, 160, 60, nullptr, nullptr));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(kids[i].Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10 + 50 * i, 10, 50 + 50 * i, 50), &top, 1 + i));
  ASSERT_TRUE(grandchild.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 30, 30), &kids[0], 9));
  Idle(150);
  std::vector<Counted*> all = {&top, &kids[0], &kids[1], &kids[2], &grandchild};
  for (Counted* c : all) c->paints = 0;
  top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->paints, 1) << "window " << i;
  Idle(100);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->paints, 1) << "window " << i << " painted again later";
  QImage shot = W(&top)->grab().toImage();
  EXPECT_EQ(shot.pixelColor(12, 12), QColor(0, 120, 0));
  EXPECT_EQ(shot.pixelColor(32, 32), QColor(0, 120, 0)) << "the grandchild";
  top.DestroyWindow();
}
