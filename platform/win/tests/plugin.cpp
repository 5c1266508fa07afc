// A library loaded by name in the module tests.
#include <windows.h>

namespace {
int g_marker;
}

extern "C" int NxPlugAnswer() { return 42; }
extern "C" HMODULE NxPlugSelf() { return win::ModuleFromAddress(&g_marker); }
