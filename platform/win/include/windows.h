// The Win32 interface as the suite uses it, provided on Linux by platform/win.
#pragma once
#include "win/types.h"
#if __has_include("win/winapi.h")
#include "win/winapi.h"
#endif
