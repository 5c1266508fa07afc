// The album program's entry: the one application object and the framework's main.
#include "AlbumApp.h"

CAlbumApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
