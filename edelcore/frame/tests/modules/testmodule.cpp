// A standard module of the tests: its document template, its standard code
// and (the full variant) every other entry the loader looks up.
#include <afxwin.h>
#include <afxcoll.h>

#include <win/module.h>

#include "NxSingleDocTemplate.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

class CTestModDoc : public CDocument {
  DECLARE_DYNCREATE(CTestModDoc)
};
IMPLEMENT_DYNCREATE(CTestModDoc, CDocument)

static int g_anchor;  // an address inside this module

EXPORT CNxSingleDocTemplate* DLLDocTemplate() {
  HINSTANCE hSelf = win::ModuleFromAddress(&g_anchor);
  return new CNxSingleDocTemplate(hSelf, 25004, RUNTIME_CLASS(CTestModDoc), RUNTIME_CLASS(CFrameWnd), nullptr,
                                  "TESTMOD");
}
EXPORT CString GetCriterion() { return "TESTMOD"; }

#ifdef MODULE_FULL
class CNodeOb;
class CFile;
EXPORT int DLLRestoreWindow() { return 3; }
EXPORT void DLLSetBC_MENU() {}
EXPORT void DLLStartProcess() {}
EXPORT void DLLCloseFrame() {}
EXPORT CNodeOb* DLLGetEmptyDlvTree() { return nullptr; }
EXPORT int DLLGetNameAry(CStringArray* names, const char*) { return names ? 1 : 0; }
EXPORT int DLLGetPathAry(CStringArray* paths, const char*) { return paths ? 1 : 0; }
EXPORT int DLLGetSizeAry(CDWordArray* sizes, const char*) { return sizes ? 1 : 0; }
EXPORT int DLLCreateXML(CFile*, const char*) { return 1; }
EXPORT int DLLCreateDTD(CFile*, const char*) { return 1; }
#endif
