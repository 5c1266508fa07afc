// The print and slide show entries of the photo tools' dialog table.
#include "DeskPrint.h"

#include "DocCommands.h"
#include "SlideShow.h"

namespace {

int PrintSetup(CQvDBMainDoc* doc, int print)
{
    return RunPrintCommand(doc, print);
}

}  // namespace

void InstallPrintDialogs()
{
    g_toolDialogs.PrintSetup = PrintSetup;
    g_toolDialogs.SlideShow = ShowSlideShowCommand;
    g_toolDialogs.FullScreen = ShowFullScreen;
}
