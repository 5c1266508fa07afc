// The dialogs of the library's programming interface, as the transfer
// engines use them.
#include "XferDialogs.h"

#include <afxwin.h>

#if __has_include("DlgDBKey.h")
#include "DlgDBKey.h"
#define XFER_KEY_DIALOG 1
#endif
#if __has_include("DlgSelCon.h")
#include "DlgSelCon.h"
#define XFER_SELCON_DIALOG 1
#endif

namespace xfer {

int AskDataFolderKey(const CString& message, CString& key, BOOL& applyAll)
{
#ifdef XFER_KEY_DIALOG
    CDlgDBKey dlg(CWnd::GetSafeOwner(NULL, NULL));
    dlg.m_strMessage = message;
    dlg.m_strKey = key;
    if (dlg.DoModal() != IDOK) return IDCANCEL;
    key = dlg.m_strKey;
    applyAll = dlg.m_bApplyAll;
    return IDOK;
#else
    // Without the key dialog the key cannot be replaced: the path keeps it
    // and counts as one without a known key.
    applyAll = FALSE;
    return IDOK;
#endif
}

int SelectConstruction(CDBSystem* sys, long& business, long& construction)
{
#ifdef XFER_SELCON_DIALOG
    CDlgSelCon dlg(sys, NULL, 1);
    return dlg.ShowSelCon(business, construction) ? 1 : 0;
#else
    return 0;
#endif
}

}  // namespace xfer
