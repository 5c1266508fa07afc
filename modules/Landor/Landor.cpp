// Landor: the standard module of the land ministry's general civil works completion documents.
#define D02_WORD Landor
#define D02_INDEX d02::kLandor
#include "D02Plugin.inc"
