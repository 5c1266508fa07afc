// Version numbers and values of program files as the document tools show
// them (about boxes, the data file's software section, the support mail).
#pragma once

#include <VerUtils.h>  // verutils::GetResourceVersionInfo: string values

namespace verutils {

// Writes the file version of `file` (a file in the running program's
// folder; null: the running program itself) into `out`: "%d.%d.%d.%d" with
// `longForm` not 0, else "%d.%d" (the major and minor parts). 1, or 0 with
// `out` untouched when the file has no readable version resource. `out`
// must hold 24 characters.
int GetResourceVersionNumber(const char* file, char* out, int longForm);

}  // namespace verutils
