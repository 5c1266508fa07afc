// The program's entry: the one application object and the framework's main.
#include "app.h"

CImageEditApp theApp;

int main(int argc, char** argv) {
  CImageEditApp::SetEditorArguments(argc, argv);
  return AfxWinMain(argc, argv);
}
