// The check before a completion-documents delivery: every item the
// delivery would leave empty or wrong, from each source in turn (the
// standard module's missing-input check of the data it writes, first),
// as rows the caller lists for the user.
#include "PhotoExport.h"

#include <afxwin.h>

#include "Construction.h"
#include "DeliveryChecks.h"
#include "ModuleSet.h"

namespace pe {

namespace {

// The standard module's own check, over the tree its writer delivers.
int ModuleFindings(CConstruction*, CXmlOutModuleSet& modules, CStringArray& rows)
{
    return modules.OutInputCheck(&rows);
}

}  // namespace

// The sources, in the order their rows are listed. A source gives the
// number of rows it added, or below 0 when it could not check; the module's
// check is the first and its failure decides the answer.
const FindingsSource kDeliveryChecks[] = {ModuleFindings};
const int kDeliveryCheckCount = sizeof kDeliveryChecks / sizeof kDeliveryChecks[0];

CString FindingRow(const CString& where, int number, const CString& title, const CString& item, const CString& message,
                   const CString& dataName)
{
    CString row;
    row.Format("%s\t%d\t%s\t%s\t%s\t%s", (LPCTSTR)where, number, (LPCTSTR)title, (LPCTSTR)item, (LPCTSTR)message,
               (LPCTSTR)dataName);
    return row;
}

}  // namespace pe

extern "C" int XmlLibInputCheck(CConstruction* con, CStringArray* rows)
{
    if (!con || !rows) return -2;
    rows->RemoveAll();
    CXmlOutModuleSet modules(con->ID(), con->GetCriterionName());
    modules.SetStandard(con->GetEnterKbn());
    int r = modules.Select();
    if (r <= 0) {
        modules.Exit();
        return r < 0 ? -2 : -1;
    }
    int result = 0;
    for (int i = 0; i < pe::kDeliveryCheckCount; ++i) {
        int n = pe::kDeliveryChecks[i](con, modules, *rows);
        if (n < 0 && i == 0) {
            result = n;
            break;
        }
    }
    modules.Exit();
    return result < 0 ? result : (int)rows->GetSize();
}
