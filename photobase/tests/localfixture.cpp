// A local-government library for the tests: it names one city.
#include <afx.h>

extern "C" __attribute__((visibility("default"))) int GetLocalName(CString* name)
{
    if (!name) return 0;
    *name = "横浜市";
    return 1;
}
