// Binding of the ledger library at run time, and the dialog in which the
// user chooses which ledger to create.
#pragma once

#include <afxwin.h>

// DL_INFO and the entry points' signatures, as the ledger library declares them.
#include "../../../assetledger/include/AssetLedgerApi.h"

// Loads the ledger library from the program folder when it is constructed
// and forwards each call with the ledger standard set. Copies hold a
// reference of their own on the library.
class CAssetLedger {
 public:
  CAssetLedger();
  CAssetLedger(const CAssetLedger& other);
  CAssetLedger& operator=(const CAssetLedger& other);
  virtual ~CAssetLedger();

  // The library's file: "libAssetLedger.so" in the program folder.
  static CString LibraryPath();

  void SetDLCriterion(int nStandard) { m_nStandard = nStandard; }
  int GetDLInformation(const char* pszPath, DL_INFO* pInfo);  // -1 without the entry
  int DLEdit(long lOwner, const char* pszPath, int nKind);     // -1 without the entry
  int ImportDLXML(const char* pszPath, const char* pszSecond); // 0 without the entry
  int ValidateDLXML(const char* pszPath, char* pszMessage);    // 0 without the entry

  BOOL IsLoaded() const { return m_hLib != nullptr; }

 protected:
  HINSTANCE m_hLib;
  PFN_GetDLInformation m_pfnGetDLInformation;
  PFN_DLEdit m_pfnDLEdit;
  PFN_ImportDLXML m_pfnImportDLXML;
  PFN_ValidateDLXML m_pfnValidateDLXML;
  int m_nStandard;
};

// Dialog "台帳の選択": the facility ledger button ends it with IDOK, the
// equipment ledger button with IDCANCEL, and cancelling with 0.
class CLdrSelectDlg : public CDialog {
 public:
  explicit CLdrSelectDlg(CWnd* pParent = nullptr);
  enum { IDD = 25162, IDC_FACILITY = 25163, IDC_DEVICE = 25164 };

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnFacility();
  afx_msg void OnDevice();
  CFont m_font;
  DECLARE_MESSAGE_MAP()
};
