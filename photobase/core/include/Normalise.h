// The standard-string normalisation of user text (full-width letters,
// digits and listed signs to half-width, half-width katakana to full-width),
// done by the common library, which this library loads at run time.
#pragma once
#include <afx.h>

#include "FieldInfo.h"

// Normalises in place; leaves the text as it is when the common library
// cannot be loaded. Returns what the common library returned, or 0.
PHOTOBASE_API int PbConvStdString(CString& text);
