// The check before a completion-documents delivery: every item the
// delivery would leave empty or wrong, from each source in turn (the
// standard module's missing-input check of the data it writes, first),
// as rows the caller lists for the user.
#include "PhotoExport.h"

#include <afxwin.h>

#include "Construction.h"
#include "DeliveryChecks.h"
#include "IndexWriter.h"
#include "ModuleSet.h"

namespace pe {

namespace {

// The standard module's own check, over the tree its writer delivers.
int ModuleFindings(CConstruction*, CXmlOutModuleSet& modules, CStringArray& rows)
{
    return modules.OutInputCheck(&rows);
}

// The items the delivery index requires of the construction information
// and the construction does not hold.
int ConstructionInfoFindings(CConstruction* con, CXmlOutModuleSet&, CStringArray& rows)
{
    CStringArray missing;
    ConstructionFindings(con->ID(), missing);
    const CString prefix = "工事情報: ";
    for (INT_PTR i = 0; i < missing.GetSize(); ++i) {
        CString message = missing[i];
        if (message.Left(prefix.GetLength()) == prefix) message = message.Mid(prefix.GetLength());
        rows.Add(FindingRow("工事情報", 0, "", "", message, ""));
    }
    return (int)missing.GetSize();
}

}  // namespace

// The sources, in the order their rows are listed. A source gives the
// number of rows it added, or below 0 when it could not check; the module's
// check is the first and its failure decides the answer.
const FindingsSource kDeliveryChecks[] = {ModuleFindings, ConstructionInfoFindings};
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

namespace {

// One row as the question lists it: the binder, the record by its number in
// the binder's list and its title, the item and what is wrong.
CString FindingLine(const CString& row)
{
    CStringArray f;
    int start = 0;
    for (int i = 0; i < 6; ++i) {
        int tab = row.Find('\t', start);
        f.Add(tab < 0 ? row.Mid(start) : row.Mid(start, tab - start));
        start = tab < 0 ? row.GetLength() : tab + 1;
    }
    CString line = "・" + f[0];
    int number = atoi(f[1]);
    if (number > 0) {
        CString record;
        if (f[2].IsEmpty())
            record.Format(" %d件目（名称なし）", number);
        else
            record.Format(" %d件目「%s」", number, (LPCTSTR)f[2]);
        line += record;
    }
    if (!f[3].IsEmpty()) line += " の " + f[3];
    line += "：" + f[4];
    return line;
}

// The rows a question lists; the others are counted.
const int kShownFindings = 12;

}  // namespace

extern "C" int XmlLibInputCheckText(CConstruction* con, CString* text)
{
    CStringArray rows;
    int found = XmlLibInputCheck(con, &rows);
    if (found <= 0 || !text) return found;
    *text = "工事完成図書ファイルに未入力または入力誤りの項目があります。\n\n";
    for (int i = 0; i < found && i < kShownFindings; ++i) *text += FindingLine(rows[i]) + "\n";
    if (found > kShownFindings) {
        CString more;
        more.Format("ほか %d 件\n", found - kShownFindings);
        *text += more;
    }
    *text += "\nこのまま出力すると、発注者の電子納品チェックで不合格になります。";
    return found;
}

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
