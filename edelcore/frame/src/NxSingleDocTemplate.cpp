/*
 * A single-document template that also keeps a criterion string, its resource id and the path of
 * the module it belongs to, next to three clipboard formats registered by name.
 */
#include "NxSingleDocTemplate.h"

#include <win/module.h>

IMPLEMENT_DYNAMIC(CNxSingleDocTemplate, CSingleDocTemplate)

// Registered while the library starts, before any caller can use them.
CClipfmt cfmtNxDlvOrgFileNode("HolloDlv DragDrop OrgFileNode");
CClipfmt cfmtNxDlvHyodaiNode("HolloDlv DragDrop HyodaiNode");
CClipfmt cfmtNxDlvNoRegistFile("HolloDlv DragDrop NoRegistFile");

// Windows returns the same number for each registration of one name, so programs that register
// these strings agree on the formats.
CClipfmt::CClipfmt(const char* pszName) : m_cf(static_cast<CLIPFORMAT>(::RegisterClipboardFormat(pszName))) {}

CNxSingleDocTemplate::CNxSingleDocTemplate(HINSTANCE hInstance, UINT nIDResource, CRuntimeClass* pDocClass,
                                           CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                           CString strCriterion)
    : CSingleDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass),
      m_strCriterion(strCriterion),
      m_nResourceID(nIDResource),
      m_hModuleInstance(hInstance) {
  // Without a handle, the module is found from the return address, which lies in the code calling
  // this constructor. m_hModuleInstance still keeps the null that was passed.
  HMODULE hModule = hInstance ? hInstance : win::ModuleFromAddress(__builtin_return_address(0));
  char szFile[256] = {0};
  // With no module found, the path stays empty.
  if (hModule) ::GetModuleFileName(hModule, szFile, sizeof szFile);
  m_strModuleFile = szFile;
}

CNxSingleDocTemplate::~CNxSingleDocTemplate() = default;

void CNxSingleDocTemplate::LoadTemplate() { CSingleDocTemplate::LoadTemplate(); }

void CNxSingleDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocument* CNxSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  return CSingleDocTemplate::OpenDocumentFile(lpszPathName, bMakeVisible);
}
