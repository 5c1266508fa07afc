#include "DocCommands.h"

// The box tree's dialogs offered to the document's commands.
void InstallBoxTreeDialogs()
{
}
