// The document template each standard module creates for its document,
// frame and view classes, and the clipboard formats of the document tools'
// own drags.
#pragma once

#include <afxwin.h>
#include <afxole.h>

class CNxSingleDocTemplate : public CSingleDocTemplate {
  DECLARE_DYNAMIC(CNxSingleDocTemplate)
 public:
  // The module file recorded is the file of hInstance (the module that
  // constructs the template); with a null instance, the module of the caller.
  CNxSingleDocTemplate(HINSTANCE hInstance, UINT nIDResource, CRuntimeClass* pDocClass,
                       CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass, CString strCriterion);
  ~CNxSingleDocTemplate() override;

  void LoadTemplate() override;
  void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE) override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;

  CString GetCriterionName() const { return m_strCriterion; }
  UINT GetResourceID() const { return m_nResourceID; }
  CString GetFileName() const { return m_strModuleFile; }
  HINSTANCE GetModuleInstance() const { return m_hModuleInstance; }

 protected:
  CString m_strCriterion;
  CString m_strModuleFile;
  UINT m_nResourceID;
  HINSTANCE m_hModuleInstance;
};

// A clipboard format registered by name when the library is loaded.
class CClipfmt {
 public:
  explicit CClipfmt(const char* pszName);
  operator CLIPFORMAT() const { return m_cf; }
  CLIPFORMAT m_cf;
};

extern CClipfmt cfmtNxDlvOrgFileNode;   // "HolloDlv DragDrop OrgFileNode"
extern CClipfmt cfmtNxDlvHyodaiNode;    // "HolloDlv DragDrop HyodaiNode"
extern CClipfmt cfmtNxDlvNoRegistFile;  // "HolloDlv DragDrop NoRegistFile"
