// The message that ends the program after its database link failed.
#include "LinkFailure.h"

#include <UnsavedInput.h>

BOOL TellLinkFailure(CWnd* owner) {
  // The program ends after it: once is enough, however many failed calls
  // report the link meanwhile.
  static bool told = false;
  if (told) return FALSE;
  told = true;
  std::vector<unsaved::Entry> typed = unsaved::Collect();
  CString text = "[Microsoft][ODBC SQL Server Driver]通信リンクが失敗しました。\n\nvazuvedを強制終了します。";
  CString more = unsaved::Describe(typed, unsaved::Keep(typed));
  if (!more.IsEmpty()) text += "\n\n" + more;
  if (owner && owner->GetSafeHwnd())
    owner->MessageBox(text, AfxGetAppName(), MB_OK);
  else
    AfxMessageBox(text, MB_OK);
  return TRUE;
}
