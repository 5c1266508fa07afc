// The application object of the program under test.
#include "ProgramDialogs.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;

// The program's start hands its dialogs to the document's commands.
static const bool s_installed = (InstallProgramDialogs(), true);
