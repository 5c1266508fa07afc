// AgrinTerrak: a standard module of the 2004-2005 family.
#define D03_WORD AgrinTerrak
#define D03_INDEX d03::kAgrinTerrak
#include "D03Plugin.inc"
