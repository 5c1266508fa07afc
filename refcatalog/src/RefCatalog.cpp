// The library's entry points and the master chosen last.
#include "RefCatalog.h"

#include "MasterDlgs.h"
#include "rc/resources.h"

namespace {

// The master chosen last by the selection dialog or by "写真箱へ追加".
long s_nChosenId = 0;
CString s_strChosenName;


}  // namespace

int DlgMaster(CWnd* parent, CDBSystem* system)
{
    // The library's resources are the current ones while its dialogs run.
    rc::ModuleScope res(rc::ThisModule());
    CDlgSelMaster dlg(system, parent);
    int result = dlg.DoModal();
    if (result == IDOK) {
        s_nChosenId = dlg.m_nSelected;
        s_strChosenName = dlg.m_strSelected;
    }
    return result;
}

long IdMaster() { return s_nChosenId; }

CString StrMaster() { return s_strChosenName; }

int EditMaster(CWnd* parent, CDatabase* database, int construction, int category, int readOnly)
{
    // The library's resources are the current ones while its dialogs run.
    rc::ModuleScope res(rc::ThisModule());
    CDlgEditMaster dlg(parent, database, construction, category, readOnly);
    int result = dlg.DoModal();
    if (result == CDlgEditMaster::IDADDTOBOX) s_nChosenId = dlg.m_nChosen;
    return result;
}
