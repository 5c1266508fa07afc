// The Win32 interface of the suite's platform layer: everything except the
// windowing and drawing functions, which come from win/winuser.h and
// win/wingdi.h when present.
#pragma once
#include "win/types.h"
#include "win/winerror.h"
#include "win/codepage.h"
#include "win/crt.h"
#include "win/memory.h"
#include "win/fileapi.h"
#include "win/filemap.h"
#include "win/pathmap.h"
#include "win/registry.h"
#include "win/sync.h"
#include "win/process.h"
#include "win/module.h"
#include "win/sysinfo.h"
#include "win/winbase.h"
#if __has_include("win/winres.h")
#include "win/winres.h"
#endif
#if __has_include("win/winuser.h")
#include "win/winuser.h"
#endif
#if __has_include("win/wingdi.h")
#include "win/wingdi.h"
#endif
