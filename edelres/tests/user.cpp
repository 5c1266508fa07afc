// A module that links the resource library, as the standard modules link the
// document core that links it.
#include "edelres/ResouceDumy.h"

extern "C" __attribute__((visibility("default"))) int EdelResUser()
{
    CResouceDumy keep;
    return 1;
}
