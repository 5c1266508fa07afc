// The application object of the program under test.
#include "OfficeTools.h"
#include "QvDBMainApp.h"
#include "SearchInstall.h"

CQvDBMainApp theApp;
static const bool s_toolsInstalled = (InstallOptionTools(), true);

// The program's start hands the tool windows to the document's commands.
static const bool s_installed = (InstallSearchDialogs(), true);
