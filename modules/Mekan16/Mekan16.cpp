// Mekan16: the standard module of national road mechanical equipment works.
#define MECH_WORD Mekan16
#define MECH_INDEX mech::kMekan16
#include "MechPlugin.inc"
