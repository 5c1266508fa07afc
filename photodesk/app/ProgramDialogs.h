// The program's windows and dialogs handed to the document's commands.
#pragma once

// Fills the photo tools' dialog table: photo dialogs, search, printing and
// the slide show, options and office tools. The program's start calls it,
// and so does every test application.
void InstallProgramDialogs();
