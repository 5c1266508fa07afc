// The resizable dialog base of the image library's dialogs.
#pragma once
#include <widgets/ResizingDialog.h>

using edelcore::CSizingCtrl;
using edelcore::CSizingDlg;
