// One applicable standard of the standards list, as the construction
// information library hands the list out: the category path (owned, NULL
// when empty), the title, the field definition file, the criterion code, the
// standard name stored in CONSTRUCTION.CON_TEKIYO, the default business
// master name and the business classification 0 to 12. The layout is shared
// with that library, which fills arrays of it across the library boundary.
#pragma once
#include <afx.h>
#include <afxcoll.h>

struct KIJYUNINFO {
    CStringArray* pAryCategory;
    CString strTitle;
    CString strFileName;
    CString strCriterion;
    CString strKijyunName;
    CString strMasterName;
    int nEnterKbn;
};
