// The program's entry: the one application object and the framework's main.
#include "DocDeskApp.h"

CDocDeskApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
