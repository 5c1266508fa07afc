// The one place where the program's parts hand their dialogs to the
// document's command table.
#include "ProgramDialogs.h"

#include "DeskPrint.h"
#include "OfficeTools.h"
#include "PhotoDialogs.h"
#include "SearchInstall.h"

void InstallProgramDialogs()
{
    InstallPhotoDialogs();
    InstallSearchDialogs();
    InstallPrintDialogs();
    InstallOptionTools();
}
