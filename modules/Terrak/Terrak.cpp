// Terrak: a standard module of the 2004-2005 family.
#define D03_WORD Terrak
#define D03_INDEX d03::kTerrak
#include "D03Plugin.inc"
