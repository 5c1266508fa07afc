// The application object of the program under test.
#include "OfficeTools.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;
static const bool s_toolsInstalled = (InstallOptionTools(), true);
