// A second program for the program's tests: it holds a file, takes a lock
// at a signal, or tries to write or delete a file, as another workstation
// would; or it plays the photo management or album window of this
// workstation.
#include <afx.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "ipc/ipc.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "DocDeskApp.h"

namespace {

bool Exists(const char* path) { return access(path, F_OK) == 0; }

// The file appears with its text whole: the test reads it once it exists.
void Touch(const char* path, const std::string& text = std::string()) {
  std::string temp = std::string(path) + ".part";
  std::ofstream(temp) << text;
  rename(temp.c_str(), path);
}

// The window a "window" helper publishes, and its log (one line per event,
// appended whole).
ipc::WindowInfo g_window;
std::mutex g_logMutex;
std::string g_log;

void LogLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  std::ofstream(g_log, std::ios::app) << line << std::endl;
}

// The document program's frame, found as the photo database library finds
// it: a visible window whose title holds the program's name.
bool FindDocFrame(const std::string& titlePart, ipc::WindowInfo* out) {
  for (const ipc::WindowInfo& w : ipc::Windows())
    if (w.visible && w.title.find(titlePart) != std::string::npos) {
      *out = w;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  if (mode == "hold" && argc == 4) {  // hold <file> <ready>
    HANDLE h = ::CreateFile(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 3;
    Touch(argv[3]);
    for (;;) pause();
  }
  if (mode == "take" && argc == 6) {  // take <dlv> <owner> <go> <result>
    while (!Exists(argv[4])) usleep(200);
    CFile* held = nullptr;
    CString holder;
    docdesk::LockResult r = docdesk::TakeLock(argv[2], argv[3], &held, &holder);
    Touch(argv[5], std::to_string(static_cast<int>(r)));
    for (;;) pause();
  }
  if (mode == "takes" && argc >= 7 && (argc - 4) % 3 == 0) {
    // takes <owner> <ready> (<dlv> <go> <result>)...: announces itself,
    // then takes each lock in turn at its signal and holds them all.
    Touch(argv[3]);
    for (int i = 4; i < argc; i += 3) {
      while (!Exists(argv[i + 1])) usleep(200);
      CFile* held = nullptr;
      CString holder;
      docdesk::LockResult r = docdesk::TakeLock(argv[i], argv[2], &held, &holder);
      Touch(argv[i + 2], std::to_string(static_cast<int>(r)));
    }
    for (;;) pause();
  }
  if (mode == "signal" && argc == 4) {  // signal <name> <ready>: holds the name as the program does
    CLanchChk chk;
    chk.SetAppName(argv[2]);
    if (chk.IsAppAlreadyRunning(1)) return 3;
    Touch(argv[3]);
    for (;;) pause();
  }
  if (mode == "probe") {  // probe <name>: 1 when a program holds the name
    CLanchChk chk;
    chk.SetAppName(argv[2]);
    return chk.IsAppAlreadyRunning(1);
  }
  if (mode == "write") {  // write <file>: 0 or the error
    HANDLE h = ::CreateFile(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    ::CloseHandle(h);
    return 0;
  }
  if (mode == "read") {  // read <file>: 0 or the error
    HANDLE h = ::CreateFile(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    ::CloseHandle(h);
    return 0;
  }
  if (mode == "window" && argc == 6) {
    // window <title> <property> <log> <ask>: publishes a window with the
    // property, logs "minimise", "activate" and every message; when <ask>
    // is a title part (not "-"), sends 6124 to that document frame once it
    // shows, as the photo window does, and logs the answer.
    g_log = argv[4];
    g_window.id = 1;
    g_window.title = argv[2];
    g_window.className = "Afx:helper";
    g_window.visible = true;
    g_window.handle = 0x5150;
    g_window.props[argv[3]] = 1;
    ipc::Listen([](const ipc::Message& m) -> int64_t {
      if (m.kind == ipc::Kind::Activate) {
        g_window.iconic = false;
        ipc::Publish(g_window);
        LogLine("activate");
      } else if (m.msg == 0x7FFF0002u) {
        g_window.iconic = true;
        ipc::Publish(g_window);
        LogLine("minimise");
      } else {
        LogLine("msg " + std::to_string(m.msg) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam));
      }
      return 0;
    });
    if (!ipc::Publish(g_window)) return 3;
    LogLine("ready");
    std::string ask = argv[5];
    if (ask != "-") {
      ipc::WindowInfo frame;
      while (!FindDocFrame(ask, &frame)) usleep(2000);
      int64_t r = 0;
      bool sent = ipc::Send(frame.pid, frame.id, 6124, g_window.handle, 0, 10000, &r);
      LogLine("asked " + std::to_string(sent ? r : -1));
    }
    for (;;) pause();
  }
  if (mode == "delete") {  // delete <file>: 0 or the error
    return ::DeleteFile(argv[2]) ? 0 : static_cast<int>(::GetLastError());
  }
  if (mode == "serve") {
    // serve -: answers requests on its input, one a line, each with one
    // line on its output: "probe <name>" (1 when a program holds the name)
    // and "read|write|delete <file>" (0 or the error).
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
      std::string request(line);
      while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.pop_back();
      size_t space = request.find(' ');
      std::string op = request.substr(0, space), arg = space == std::string::npos ? "" : request.substr(space + 1);
      long answer = -1;
      if (op == "probe") {
        CLanchChk chk;
        chk.SetAppName(arg.c_str());
        answer = chk.IsAppAlreadyRunning(1);
        chk.LetAnotherInstanceRun();
      } else if (op == "delete") {
        answer = ::DeleteFile(arg.c_str()) ? 0 : static_cast<long>(::GetLastError());
      } else if (op == "read" || op == "write") {
        HANDLE h = ::CreateFile(arg.c_str(), op == "read" ? GENERIC_READ : GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
          answer = static_cast<long>(::GetLastError());
        } else {
          ::CloseHandle(h);
          answer = 0;
        }
      }
      printf("%ld\n", answer);
      fflush(stdout);
    }
    return 0;
  }
  return 2;
}
