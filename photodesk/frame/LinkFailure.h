// The end of the program after its database link failed.
#pragma once
#include <afxwin.h>

// The fixed message, followed by what was typed and not stored and where
// it was kept. Shown once a run; FALSE when it was shown before.
BOOL TellLinkFailure(CWnd* owner = nullptr);
