// The string checker library.
#pragma once

#include "DataTreeChk.h"
#include "DeliveryText.h"
#include "ExactTree.h"
#include "NoInpChk.h"
#include "OverwriteConfirmDlg.h"
#include "StrChk.h"
