// The library's dialogs that the transfer engines show: the database key
// dialog when a stored path's key has no folder here, and the construction
// selection of the merge.
#pragma once
#include <afx.h>

class CDBSystem;

namespace xfer {

// Asks for the key to use instead of a missing one, or for the missing
// key's folder (which the dialog registers). IDOK with the key to use and
// whether it applies to every later path of the run; IDCANCEL otherwise.
int AskDataFolderKey(const CString& message, CString& key, BOOL& applyAll);

// The business and construction selection with both numbers preselected;
// 1 when it ended with OK. The numbers are written back in any case.
int SelectConstruction(CDBSystem* sys, long& business, long& construction);

}  // namespace xfer
