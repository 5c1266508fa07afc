// Voltra: the standard module of the completion documents of electrical and
// communication equipment works, with the facility documents.
#include "D02FacilityDoc.h"

#define D02_WORD Voltra
#define D02_INDEX d02::kVoltra
#define D02_DOC_BASE CD02FacilityDoc
#include "D02Plugin.inc"
