// The local-government library for the tests: it names its government.
#include <afx.h>

extern "C" __attribute__((visibility("default"))) int GetLocalName(CString* name)
{
    if (!name) return 0;
    *name = "テスト市";
    return 1;
}
