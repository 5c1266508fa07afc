// The application object of the program under test.
#include "QvDBMainApp.h"
#include "SearchInstall.h"

CQvDBMainApp theApp;

// The program's start hands the tool windows to the document's commands.
static const bool s_installed = (InstallSearchDialogs(), true);
