// Harbo: the standard module of the ports and harbours bureau's completion documents.
#define D02_WORD Harbo
#define D02_INDEX d02::kHarbo
#include "D02Plugin.inc"
