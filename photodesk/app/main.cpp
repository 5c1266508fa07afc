// The program's entry: the one application object and the framework's main.
#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include <StartupTrace.h>

#include "QvDBMainApp.h"

CQvDBMainApp theApp;

int main(int argc, char** argv) {
  StartupStep("main");
  AfxSetCommandLineHelp(
      "使い方: PhotoDesk [-e:事業番号 -c:工事番号] [-n]\n"
      "工事写真の写真データベースを管理する写真管理プログラムです。\n"
      "指定がなければ、前回開いていた工事を開きます。\n"
      "\n"
      "  -e:番号     開く工事の事業番号\n"
      "  -c:番号     開く工事の工事番号（-e: と共に指定します）\n"
      "  -n          工事を開かずに始めます。\n"
      "スイッチは「-」または「/」で始め、大文字と小文字は区別しません。\n");
  CThumbnail::RegisterWindowClass();
  CExGridCtrl::RegisterWindowClass();
  return AfxWinMain(argc, argv);
}
