// The host program's answer to a query another program sends a document
// frame (6124: which construction is open). The frame hands the message on
// unchanged; without a host answer it is not handled.
#pragma once

#include <afxwin.h>

typedef LRESULT (*FRAMEHOSTQUERYPROC)(UINT message, WPARAM wParam, LPARAM lParam);
void SetFrameHostQueryProc(FRAMEHOSTQUERYPROC pfn);
