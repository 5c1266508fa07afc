// The splitter bar of the album program's dialogs is the shared one; the
// names the dialogs use for its notification.
#pragma once
#include "widgets/SplitterControl.h"

#define SPN_MOVED CSplitterControl::SPN_SIZED
typedef SPC_NMHDR SPLITTERNOTIFY;
