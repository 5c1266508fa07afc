// A standard module of the tests built from the module kit: its document
// template, its standard code and (the full variant) every other entry of
// a standard module.
#include <afxwin.h>
#include <afxcoll.h>

#include "ModuleKit.h"
#include "NxSingleDocTemplate.h"

namespace {

class CTestModDoc : public CDocument {
  DECLARE_DYNCREATE(CTestModDoc)
};
IMPLEMENT_DYNCREATE(CTestModDoc, CDocument)

int g_anchor;  // an address inside this module
[[maybe_unused]] modkit::ModuleJobs g_jobs;

CRuntimeClass* DocClass() { return RUNTIME_CLASS(CTestModDoc); }
CRuntimeClass* FrameClass() { return RUNTIME_CLASS(CFrameWnd); }

const modkit::BinderDef kBinders[] = {{"打合せ簿", "meet", nullptr}};

// No writer and no importer: the jobs of this module never open.
const modkit::ModuleDesc g_desc = {
    "TESTMOD", "testmod", "FrameModFull.dll", "5", DocClass, FrameClass, nullptr, kBinders, 1,
    nullptr,   nullptr,   nullptr,            &g_anchor,
};

}  // namespace

#ifdef MODULE_FULL
MODULE_STANDARD_ENTRIES(g_desc, g_jobs)
#else
MODULE_ENTRY(DLLDocTemplate, g_desc, g_jobs)
MODULE_ENTRY(GetCriterion, g_desc, g_jobs)
#endif
