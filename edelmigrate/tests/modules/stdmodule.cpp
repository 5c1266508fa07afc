// A standard module as the conversion library sees one: its standard code and
// the name of its check configuration. Built once per standard.
#include <afx.h>

extern "C" __attribute__((visibility("default"))) CString GetCriterion() { return MODULE_CODE; }
extern "C" __attribute__((visibility("default"))) CString GetXmlChkFName() { return MODULE_CHKFILE; }
