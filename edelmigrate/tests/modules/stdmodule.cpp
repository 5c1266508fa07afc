// A standard module as the conversion library sees one: its standard code and
// the name of its check configuration, from the module kit. Built once per
// standard.
#include <afxwin.h>

#include "ModuleKit.h"

namespace {

int g_anchor;
[[maybe_unused]] modkit::ModuleJobs g_jobs;

const modkit::ModuleDesc g_desc = {
    MODULE_CODE, MODULE_PREFIX, MODULE_CODE ".dll", "5", nullptr, nullptr, nullptr, nullptr, 0,
    nullptr,     nullptr,       nullptr,            &g_anchor,
};

}  // namespace

MODULE_ENTRY(GetCriterion, g_desc, g_jobs)
MODULE_ENTRY(GetXmlChkFName, g_desc, g_jobs)
