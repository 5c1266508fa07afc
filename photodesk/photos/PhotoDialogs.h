// The dialogs of this folder offered to the document's commands.
#pragma once

// Sets the entries of the document's tool dialogs that this folder and the
// box tree's dialogs provide; called once at program start.
void InstallPhotoDialogs();
