// The painting warning check (see paintwarnings.h).
#include "paintwarnings.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <cstdio>
#include <mutex>

namespace paintcheck {
namespace {

QtMessageHandler g_previous = nullptr;
std::mutex g_lock;  // warnings may come from any thread
std::vector<std::string>* g_collect = nullptr;
bool g_failTests = false;

void Handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
  const std::string text = msg.toStdString();
  if (type != QtDebugMsg && type != QtInfoMsg && IsPaintWarning(text)) {
    std::unique_lock<std::mutex> l(g_lock);
    if (g_collect) {
      g_collect->push_back("Qt: " + text);
    } else if (g_failTests) {
      l.unlock();
      ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
      // Inside a test, or a suite's set-up or tear-down: GoogleTest gives the
      // failure to whichever is running.
      if (unit->current_test_info() || unit->current_test_suite()) ADD_FAILURE() << "Qt painting warning: " << text;
    }
  }
  if (g_previous) g_previous(type, ctx, msg);
  else fprintf(stderr, "%s\n", text.c_str());
}

void EnsureHandler() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous = qInstallMessageHandler(Handler); });
}

}  // namespace

bool IsPaintWarning(const std::string& m) {
  // (A picture's reader, QPicturePaintEngine::checkFormat, warns about the
  // data it is given, not about painting.)
  static const char* const kinds[] = {"QPainter::",   "QPaintDevice",     "QPaintEngine",    "paintEngine",
                                      "Paint device", "QPixmap::",        "QWidget::repaint", "QWidget::render",
                                      "QBackingStore", "Recursive repaint"};
  for (const char* k : kinds)
    if (m.find(k) != std::string::npos) return true;
  return false;
}

void Install() {
  EnsureHandler();
  std::lock_guard<std::mutex> l(g_lock);
  g_failTests = true;
}

std::vector<std::string>* CollectInto(std::vector<std::string>* collector) {
  EnsureHandler();
  std::lock_guard<std::mutex> l(g_lock);
  std::vector<std::string>* previous = g_collect;
  g_collect = collector;
  return previous;
}

}  // namespace paintcheck
