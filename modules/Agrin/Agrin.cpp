// Agrin: the standard module of the agricultural ministry's general civil works completion documents.
#define D02_WORD Agrin
#define D02_INDEX d02::kAgrin
#include "D02Plugin.inc"
