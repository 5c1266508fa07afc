// The program's entry: the one application object and the framework's main.
#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <Thumbnail.h>

#include <StartupTrace.h>

#include "App.h"

CDb3XmlApp theApp;

int main(int argc, char** argv) {
  StartupStep("main");
  CThumbnail::RegisterWindowClass();
  CExGridCtrl::RegisterWindowClass();
  CRecMoveCtrl::RegisterClass();
  return AfxWinMain(argc, argv);
}
