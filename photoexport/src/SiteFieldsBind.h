// The functions of the construction field library that the delivery library
// binds by name ("sitefields.dll"), with the records they exchange.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "LibFolder.h"

typedef int (*PFN_GetXmlDef)(int, CStringArray*, CStringArray*);
typedef int (*PFN_GetIndexXmlDef)(CStringArray*, CLibFolderArray*);
typedef int (*PFN_GetSiteFieldsNameDef)(int, int, CStringArray*, CStringArray*);
typedef int (*PFN_GetSiteFieldsConvValue)(int, const char*, CString*, int, int);
