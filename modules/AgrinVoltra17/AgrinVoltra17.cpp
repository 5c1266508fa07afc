// AgrinVoltra17: a standard module of the 2004-2005 family.
#define D03_WORD AgrinVoltra17
#define D03_INDEX d03::kAgrinVoltra17
#include "D03Plugin.inc"
