// Voltra16: a standard module of the 2004-2005 family.
#define D03_WORD Voltra16
#define D03_INDEX d03::kVoltra16
#include "D03Plugin.inc"
