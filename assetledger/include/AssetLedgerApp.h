// The ledger library's application object. It is a command target, not a
// second CWinApp: the host program's application object stays the one
// AfxGetApp() returns. It holds the registry key the editors keep their
// settings under, set once per process.
#pragma once

#include <afxwin.h>

#include <mutex>

class CAssetLedgerApp : public CCmdTarget {
 public:
  CAssetLedgerApp() = default;
  // Sets the key unless one was set before.
  void SetRegistryKeyOnce(const char* pszKey);
  BOOL IsRegistryKeySet() const;
  CString GetRegistryKey() const;

 private:
  mutable std::mutex m_mutex;
  BOOL m_bRegistryKeySet = FALSE;
  CString m_strRegistryKey;
};

CAssetLedgerApp& AssetLedgerApp();
