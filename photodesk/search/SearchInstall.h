// Hands the search window and the compare and preview windows to the
// document's commands; called once at program start.
#pragma once

void InstallSearchDialogs();
