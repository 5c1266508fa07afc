// HarboTerrak: a standard module of the 2004-2005 family.
#define D03_WORD HarboTerrak
#define D03_INDEX d03::kHarboTerrak
#include "D03Plugin.inc"
