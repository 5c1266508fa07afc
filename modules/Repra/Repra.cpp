// Repra: the standard module of the building repair works' completion
// documents.
#include <afxwin.h>

#include <vector>

#include "D02Module.h"
#include "D02RepraDoc.h"
#include "D02RepraDrawf.h"
#include "D02RepraFrame.h"
#include "D02RepraIO.h"
#include "D02RepraOrgFilePages.h"
#include "D02RepraViews.h"
#include "MainFrameBase.h"
#include "ModuleKit.h"

// The template's view: the frame shows the module's real views in its
// panes, this one only holds the place.
class CRepraView : public CScrollView {
  DECLARE_DYNCREATE(CRepraView)

 protected:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM, CObject*) override {}
};
IMPLEMENT_DYNCREATE(CRepraView, CScrollView)

namespace {

// The ten flat binders of a new tree.
struct EmptyTreeBinders {
  modkit::BinderDef defs[10];
  int count = 0;
  EmptyTreeBinders() {
    int n = 0;
    const repra::RepraKind* kinds = repra::Kinds(&n);
    for (int i = 0; i < n && count < 10; ++i) defs[count++] = {kinds[i].element, kinds[i].dataName, nullptr};
  }
};
const EmptyTreeBinders g_binders;

int g_anchor;
modkit::ModuleJobs g_jobs;

CRuntimeClass* DocClass() { return RUNTIME_CLASS(CRepraDoc); }
CRuntimeClass* FrameClass() { return RUNTIME_CLASS(CMainFrameRepra); }
CRuntimeClass* ViewClass() { return RUNTIME_CLASS(CRepraView); }

const modkit::ModuleDesc g_desc = {
    "REPRA",
    "repra",
    "Repra.dll",
    d02::kNewDlvVersion,
    DocClass,
    FrameClass,
    ViewClass,
    g_binders.defs,
    g_binders.count,
    modkit::NewWriter<COutXmlRepra>,
    modkit::LoadCheckTree<COutXmlRepra>,
    modkit::NewImporter<CInXmlTreeRepra>,
    &g_anchor,
};

// The panes of the ten kinds: the completed drawings' own input view, the
// common one for the other nine, one original-file view for all; and the
// options dialog's default-values pages, the drawings' under the common one.
CRuntimeClass* InputPane(const char* pszKind) {
  if (CRuntimeClass* p = repra::DrawfViewClass(pszKind)) return p;
  return repra::CommonViewClass(pszKind);
}
void RunOptions(CWnd* pParent) {
  std::vector<kit::OptionPage> defaults = {repra::CommonDefaultsPage(), repra::DrawfDefPage("既定値の設定")};
  repra::RunOptionDialog(pParent, defaults);
}
const bool g_panesSet = (repra::SetPaneClasses({InputPane, repra::OrgFileViewClass, RunOptions}), true);

}  // namespace

MODULE_ENTRY(DLLDocTemplate, g_desc, g_jobs)
MODULE_ENTRY(GetCriterion, g_desc, g_jobs)
MODULE_ENTRY(GetXmlChkFName, g_desc, g_jobs)
MODULE_ENTRY(DLLCloseFrame, g_desc, g_jobs)
MODULE_ENTRY(DLLRestoreWindow, g_desc, g_jobs)
MODULE_ENTRY(DLLSetBC_MENU, g_desc, g_jobs)
MODULE_ENTRY(DLLStartProcess, g_desc, g_jobs)
// The empty tree: ten flat binders, converted at the first open.
MODULE_KIT_EXPORT CNodeOb* DLLGetEmptyDlvTree() { return repra::EmptyTree(g_desc); }
MODULE_ENTRY(DLLInitOutXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLExitOutXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLGetNameAry, g_desc, g_jobs)
MODULE_ENTRY(DLLGetPathAry, g_desc, g_jobs)
MODULE_ENTRY(DLLGetSizeAry, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateXML, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateDTD, g_desc, g_jobs)
MODULE_ENTRY(DLLGetUnInpChkFlg, g_desc, g_jobs)
MODULE_ENTRY(DLLOutInputCheck, g_desc, g_jobs)
MODULE_ENTRY(DLLInitInXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLExitInXmlData, g_desc, g_jobs)
MODULE_ENTRY(DLLChkStructure, g_desc, g_jobs)
MODULE_ENTRY(DLLCreateDir, g_desc, g_jobs)
MODULE_ENTRY(DLLImportStart, g_desc, g_jobs)
MODULE_ENTRY(DLLDeleteData, g_desc, g_jobs)
