// The options dialog of the 2004-2005 family: the shared pages with the
// framework's default-values page, in the module's order, the folder page
// working on the module's options.
#pragma once

#include <afxwin.h>

#include <vector>

#include "D03Module.h"
#include "KitOptionPages.h"

class CD03Option;

namespace d03 {

// The folder page's rows of the module (設備図書 last for the modules with
// the facility documents), each with its folder in the options.
std::vector<CFilePlcOp::Place> OptionPlaces(const D03Module& module, CD03Option& option);
// The four pages in the module's order.
std::vector<kit::OptionPage> OptionPages(const D03Module& module);
// The command "オプション設定": the dialog run modally over the parent on
// the module's options. IDOK or IDCANCEL.
int RunOptionDialog(CWnd* pParent, const D03Module& module);

}  // namespace d03
