// The dialogs of the library's programming interface, as the transfer
// engines use them.
#include "XferDialogs.h"

#include <afxwin.h>

#include "DlgDBKey.h"
#include "DlgSelCon.h"

namespace xfer {

int AskDataFolderKey(const CString& message, CString& key, BOOL& applyAll)
{
    CDlgDBKey dlg(CWnd::GetSafeOwner(NULL, NULL));
    dlg.m_strMessage = message;
    dlg.m_strKey = key;
    if (dlg.DoModal() != IDOK) return IDCANCEL;
    key = dlg.m_strKey;
    applyAll = dlg.m_bApplyAll;
    return IDOK;
}

int SelectConstruction(CDBSystem* sys, long& business, long& construction)
{
    CDlgSelCon dlg(sys, NULL, 1);
    return dlg.ShowSelCon(business, construction) ? 1 : 0;
}

}  // namespace xfer
