// What a program of the suite answers on the command line before it makes
// any window: `--help` and `--version` on standard output, and a clear word
// on standard error when there is no display to show its windows on.
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/codepage.h"

#ifndef SUITE_VERSION
#define SUITE_VERSION "0"
#endif

namespace afxq {

// The name under which the suite's windows and packages go.
const char* const kSuiteName = "Norvix";

namespace {

std::string g_help;

std::string ProgramName(const char* argv0) {
  std::string name = argv0 && *argv0 ? argv0 : "program";
  size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

bool DisplayGivenAtStart() {
  // Read once, before anything of the program (a global object that measures
  // the screen) can have chosen the offscreen platform for want of a display.
  // QT_QPA_PLATFORM names the window system (offscreen among them) when set.
  static const bool given = [] {
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      if (const char* s = getenv(v); s && *s) return true;
    return false;
  }();
  return given;
}

int AnswerCommandLine(int argc, char** argv) {
  const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (strcmp(argv[i], "--help") == 0) {
      std::string text = g_help.empty() ? u8"使い方: " + name + "\n" : win::ToUtf8(g_help);
      if (text.back() != '\n') text += '\n';
      std::fputs(text.c_str(), stdout);
      std::fputs(u8"\n  --help      この説明を表示して終わります。\n"
                 u8"  --version   版を表示して終わります。\n", stdout);
      std::fflush(stdout);
      return 0;
    }
    if (strcmp(argv[i], "--version") == 0) {
      std::printf("%s (%s) %s\n", name.c_str(), kSuiteName, SUITE_VERSION);
      std::fflush(stdout);
      return 0;
    }
  }
  if (!DisplayGivenAtStart()) {
    std::fprintf(stderr,
                 u8"%s: 画面がありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。"
                 u8"デスクトップから起動してください。画面なしで動かすときは QT_QPA_PLATFORM=offscreen を設定します。\n",
                 name.c_str());
    return 1;
  }
  return -1;
}

}  // namespace afxq

void AFXAPI AfxSetCommandLineHelp(LPCTSTR lpszHelp) { afxq::g_help = lpszHelp ? lpszHelp : ""; }
