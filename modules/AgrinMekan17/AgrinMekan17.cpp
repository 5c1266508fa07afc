// AgrinMekan17: the standard module of agricultural mechanical equipment works.
#define MECH_WORD AgrinMekan17
#define MECH_INDEX mech::kAgrinMekan17
#include "MechPlugin.inc"
