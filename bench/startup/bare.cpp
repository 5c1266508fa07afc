// The least a Qt widgets program of the suite does to start: one window,
// shown, listed with the window messaging of the suite and answering its
// messages on the window's own thread, as the suite's programs do. The
// start-up bench starts it beside them as the measure of a bare start.
#include <ipc/ipc.h>

#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

#include <cstring>

#include <StartupTrace.h>

int main(int argc, char** argv) {
  StartupStep("main");
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Start bench");
  window.resize(800, 600);
  // With the argument "text" the window shows a line of Japanese text, as
  // every window of the suite does: the fonts it needs are found and loaded.
  QLabel* label = nullptr;
  if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
    label = new QLabel(QString::fromUtf8(u8"開始計測 写真管理"), &window);
    label->move(10, 10);
  }
  window.show();
  StartupStep("window");
  ipc::Listen([&app](const ipc::Message& m) -> int64_t {
    if (m.kind == ipc::Kind::Activate) return 0;
    if (m.msg == 0x0010 /* WM_CLOSE */) {
      QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
      return 0;
    }
    // A message sent is answered once the window's thread has reached it.
    if (m.kind == ipc::Kind::Send) QMetaObject::invokeMethod(&app, [] {}, Qt::BlockingQueuedConnection);
    return 0;
  });
  ipc::WindowInfo info;
  info.id = 1;
  info.title = "Start bench";
  info.className = "BareWindow";
  info.visible = true;
  info.props["BareWindow"] = 1;
  ipc::Publish(info);
  StartupStep("ready");
  int rc = app.exec();
  ipc::Shutdown();
  return rc;
}
