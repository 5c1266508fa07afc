// Records that cross the boundary of the construction field library by value:
// one applicable standard of the standards list and one delivery folder entry.
// Programs that bind the library by name at run time include only this header
// and SiteFieldsExports.h; nothing here needs the library itself.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <afxtempl.h>

// One applicable standard, as listed in the standards file.
struct KIJYUNINFO {
    CStringArray* pCategory = nullptr;  // enclosing category names, outermost first; owned; may be null
    CString strName;                    // title shown to the user
    CString strFile;                    // field definition file, relative to the definition folder
    CString strCriterion;               // standard code of the document modules
    CString strKey;                     // text a construction stores as its applied standard
    CString strMaster;                  // default orderer master name
    int nFamily = 0;                    // index 0..12 of the family code
};
typedef CArray<KIJYUNINFO, KIJYUNINFO&> CKijyunArray;

#include "LibFolder.h"
