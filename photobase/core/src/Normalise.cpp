#include "Normalise.h"

#include <windows.h>

namespace {

typedef int (*ConvStdStringFn)(CString&);

// The common library stays loaded for the process once found.
ConvStdStringFn Resolve()
{
    static bool tried = false;
    static ConvStdStringFn fn = NULL;
    if (!tried) {
        tried = true;
        HMODULE lib = LoadLibrary("common");
        // CStrExt::ConvStdString(CString&), by the name the compiler gives it.
        if (lib) fn = (ConvStdStringFn)GetProcAddress(lib, "_ZN7CStrExt13ConvStdStringER7CString");
    }
    return fn;
}

}  // namespace

int PbConvStdString(CString& text)
{
    ConvStdStringFn fn = Resolve();
    return fn ? fn(text) : 0;
}
