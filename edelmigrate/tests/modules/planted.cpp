// A library in the program folder that answers to GetCriterion but lacks
// GetXmlChkFName: the module scan must never load it. Loading it leaves a
// mark file where EDELMIGRATE_PLANTED_MARK names.
#include <afx.h>

#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void Loaded() {
  if (const char* mark = getenv("EDELMIGRATE_PLANTED_MARK"))
    if (FILE* f = fopen(mark, "w")) fclose(f);
}

extern "C" __attribute__((visibility("default"))) CString GetCriterion() { return "TERRAK"; }
