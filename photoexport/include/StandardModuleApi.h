// The plain C entry points of a standard module (one plug-in library per
// owner standard) as the photo delivery library calls them: the output side
// for the completion documents of a delivery, the input side for their
// import. Modules export them under these names; any may be missing.
#pragma once
#include <afx.h>
#include <afxcoll.h>

// Progress of an import: (user value, status text, text, position, total,
// flag); -1 asks the module to stop.
typedef int (*PFN_ExchangeProgress)(long user, CString status, CString text, int position, int total, int flag);

typedef CString (*PFN_GetCriterion)();
typedef int (*PFN_DLLInitOutXmlData)(long construction);
typedef void (*PFN_DLLExitOutXmlData)();
typedef int (*PFN_DLLGetNameAry)(CStringArray* names, const char* kind);
typedef int (*PFN_DLLGetPathAry)(CStringArray* paths, const char* kind);
typedef int (*PFN_DLLGetSizeAry)(CDWordArray* sizes, const char* kind);
typedef int (*PFN_DLLCreateXML)(CFile* file, const char* kind);
typedef int (*PFN_DLLCreateDTD)(CFile* file, const char* kind);
// The other documents' sub-folders: their names and their Japanese names
// (a null array is left alone).
typedef int (*PFN_DLLSubFolderName)(CStringArray* names, CStringArray* jpNames);
typedef int (*PFN_DLLGetUnInpChkFlg)();
// The module's missing-input check over the open output data, the data the
// delivery writes: one row per finding, "binder<TAB>record number<TAB>record
// title<TAB>item<TAB>message<TAB>binder data name" (the binder as the
// document window's tree names it, the number as its list numbers the
// record, 0 for the binder itself); the number of rows, -1 without output
// data.
typedef int (*PFN_DLLOutInputCheck)(CStringArray* rows);
// The standard number whose folder set a completion-documents delivery of
// the module is laid out in, where it is not the construction's own (a
// later edition delivering in an earlier owner's layout).
typedef int (*PFN_DLLDeliveryStandard)();
// The applied standard (適用要領基準) the module writes into the common
// information of its delivered documents: it tells which standard of a
// shared folder set a delivery was made under.
typedef CString (*PFN_DLLAppliedStandard)();
typedef int (*PFN_DLLInitInXmlData)(long construction);
typedef void (*PFN_DLLExitInXmlData)();
typedef int (*PFN_DLLChkStructure)(CString folder);
typedef int (*PFN_DLLCreateDir)();
typedef int (*PFN_DLLImportStart)(CString folder, PFN_ExchangeProgress progress, long user);
typedef int (*PFN_DLLDeleteData)();
