// The photo delivery library's entry points, exported by plain name:
// deliveries of a construction's photos and documents, their pre-checks,
// the completion-document check of the construction's standard module and
// the import of delivered photo data.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>

class CConstruction;
class CEnterprise;

#ifndef PHOTOEXPORT_API
#define PHOTOEXPORT_API __attribute__((visibility("default")))
#endif

extern "C" {
// photoOnly 1 delivers the photos (and for some standards the index), 0 the
// photos with the completion documents; ids null delivers every photo marked
// for delivery. 1 when the delivery was written.
PHOTOEXPORT_API int XmlExp(CConstruction* con, int photoOnly, CArray<long, long&>* ids);
// 1 to go on with a delivery, 0 to stop.
PHOTOEXPORT_API int XmlExpChecks(CConstruction* con, CArray<long, long&>* ids);
// The standard module's unfilled-input flag; -1 without document data, -2
// without a module for the standard.
PHOTOEXPORT_API int XmlLibChecks(CConstruction* con);
// The items the delivery index of construction number `construction`'s
// standard requires of its construction information and it does not hold, one row
// each ("工事情報: 発注者名称が入力されていません"), for the input check's
// findings before a delivery; the number of rows.
PHOTOEXPORT_API int XmlConstructionFindings(long construction, CStringArray* rows);
// The check before a completion-documents delivery, over the data the
// delivery writes: one row per item it would leave empty or wrong,
// "where<TAB>record number<TAB>record title<TAB>item<TAB>message<TAB>binder
// data name" (where: the binder as the document window's tree names it, or
// 工事情報; the number as the binder's list numbers the record, 0 for
// none). The number of rows; -1 without document data, -2 without a module
// for the standard, -3 when the module has no check of its own.
PHOTOEXPORT_API int XmlLibInputCheck(CConstruction* con, CStringArray* rows);
// The same check as a question's text: what is missing, a line each (at
// most twelve, the rest counted), and that the owner's check would refuse
// the delivery. The number of rows, or XmlLibInputCheck's negative answer
// (the text is then left alone).
PHOTOEXPORT_API int XmlLibInputCheckText(CConstruction* con, CString* text);
// Reads a delivery (kind 0 PHOTO.XML, 1 the index file with the documents)
// into a construction of the business; *construction is -1 for a new one and
// holds the construction written on return. 1 on success.
PHOTOEXPORT_API int XmlImp(CEnterprise* business, long* construction, int standard, int kind, int unused);
}

typedef int (*PFN_XmlExp)(CConstruction*, int, CArray<long, long&>*);
typedef int (*PFN_XmlExpChecks)(CConstruction*, CArray<long, long&>*);
typedef int (*PFN_XmlLibChecks)(CConstruction*);
typedef int (*PFN_XmlConstructionFindings)(long, CStringArray*);
typedef int (*PFN_XmlLibInputCheck)(CConstruction*, CStringArray*);
typedef int (*PFN_XmlLibInputCheckText)(CConstruction*, CString*);
typedef int (*PFN_XmlImp)(CEnterprise*, long*, int, int, int);
