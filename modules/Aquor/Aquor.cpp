// Aquor: the standard module of the water resources agency's completion
// documents.
#define D02_WORD Aquor
#define D02_INDEX d02::kAquor
#include "D02Plugin.inc"
