// The resizable dialog base that the photo database library exports for the
// programs' own resizable dialogs: a 13-pixel size grip kept in the lower
// right corner of the client area.
#pragma once
#include <widgets/ResizingDialog.h>

#include "FieldInfo.h"

using edelcore::CSizingCtrl;
using edelcore::CSizingDlg;
