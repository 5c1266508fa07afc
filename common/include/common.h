// Everything the common library offers, for callers that want it all.
#pragma once
#include "StrExt.h"
#include "PathFunc.h"
#include "XRegKey.h"
#include "Dib.h"
#include "LanchChk.h"
#include "MessageDlg.h"
#include "StdFile.h"
#include "DlgCancel.h"
#include "SmallDlgs.h"
#include "DiskInfo.h"
#include "InfoStatic.h"
#include "common_res.h"
