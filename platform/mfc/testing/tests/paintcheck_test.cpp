// The painting warning check as every test program of windows has it: it is
// not named by this program, suite_test links it in.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <string>
#include <thread>
#include <vector>

#include "paintwarnings.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "paintcheck_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A widget that draws on itself outside its paint event, as a mouse or
// timer handler that paints at once would; and one that paints as it should.
class DrawsAtOnce : public QWidget {
 public:
  void Draw() {
    QPainter p(this);
    p.fillRect(rect(), Qt::red);
  }
};
class PaintsInItsEvent : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::green);
  }
};

void DrawOutsideThePaintEvent() {
  App();
  DrawsAtOnce w;
  w.resize(40, 40);
  w.show();
  w.Draw();
}

void WarnFromAnotherThread() {
  std::thread t([] { qWarning("QPainter::begin: A paint device can only be painted by one painter at a time."); });
  t.join();
}

// The failures a statement adds on any thread, caught instead of failing
// this test.
std::vector<std::string> FailuresOf(void (*statement)()) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    statement();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

TEST(PaintCheck, APaintingWarningFailsTheRunningTest) {
  std::vector<std::string> failures = FailuresOf(DrawOutsideThePaintEvent);
  std::string all;
  for (const std::string& f : failures) all += f + "\n";
  EXPECT_NE(all.find("Qt painting warning: QWidget::paintEngine: Should no longer be called"), std::string::npos)
      << all;
  // Loaders and other workers paint on images in threads of their own.
  failures = FailuresOf(WarnFromAnotherThread);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Qt painting warning: QPainter::begin: A paint device"), std::string::npos)
      << failures[0];
}

// Painting in the paint event, and Qt's other warnings, fail nothing.
TEST(PaintCheck, SoundPaintingAndOtherWarningsPass) {
  App();
  PaintsInItsEvent w;
  w.resize(40, 40);
  w.show();
  w.repaint();
  QImage grabbed = w.grab().toImage();
  EXPECT_EQ(grabbed.pixelColor(20, 20), QColor(Qt::green));
  qWarning("QFont::setPointSizeF: Point size <= 0 (0.000000), must be greater than 0");
}

TEST(PaintCheck, KnowsQtsPaintingWarnings) {
  struct Case {
    const char* message;
    bool painting;
  } cases[] = {
      {"QWidget::repaint: Recursive repaint detected", true},
      {"QWidget::paintEngine: Should no longer be called", true},
      {"QPainter::begin: Paint device returned engine == 0, type: 1", true},
      {"QPaintDevice: Cannot destroy paint device that is being painted", true},
      {"QPaintEngine::setSystemClip: Should not be changed while engine is active", true},
      {"QFont::setPointSizeF: Point size <= 0 (0.000000), must be greater than 0", false},
      {"QObject::connect: No such signal", false},
      {"QPicturePaintEngine::checkFormat: Incorrect header", false},
  };
  for (const Case& c : cases) EXPECT_EQ(paintcheck::IsPaintWarning(c.message), c.painting) << c.message;
}

}  // namespace
