// A library's start-up can fail, as a Windows library's entry point can
// refuse its process attach. The library reports the failure from its
// static initialisation; the load it belongs to is then refused.
#pragma once
#include "win/types.h"

namespace win {
// Called by a library while its static initialisation runs, when it cannot
// work. Inside LoadLibrary the load fails with ERROR_DLL_INIT_FAILED (also
// the load of a library that depends on it) and later loads of the same file
// are refused as well. A library linked into the program at start-up ends
// the process with exit code 127 after writing the reason to standard error:
// the program cannot start without it.
void ModuleStartFailed(HMODULE module, const char* reason);
}  // namespace win
