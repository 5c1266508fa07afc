// The album program's entry: the one application object and the framework's main.
#include <StartupTrace.h>

#include "AlbumApp.h"

CAlbumApp theApp;

int main(int argc, char** argv) {
  StartupStep("main");
  return AfxWinMain(argc, argv);
}
