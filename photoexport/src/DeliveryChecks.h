// The sources of the check before a completion-documents delivery.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CConstruction;
class CXmlOutModuleSet;

namespace pe {
// A source of findings: appends its rows (see FindingRow) for the
// construction, whose standard module is selected with its output data
// open; the number of rows added, below 0 when it could not check.
typedef int (*FindingsSource)(CConstruction* con, CXmlOutModuleSet& modules, CStringArray& rows);
extern const FindingsSource kDeliveryChecks[];
extern const int kDeliveryCheckCount;

// One row as XmlLibInputCheck gives it: where (a binder as the document
// window's tree names it, or 工事情報), the record's number in that
// binder's list (0 for none), the record's title, the item, the message and
// the binder's data name.
CString FindingRow(const CString& where, int number, const CString& title, const CString& item, const CString& message,
                   const CString& dataName = CString());
}  // namespace pe
