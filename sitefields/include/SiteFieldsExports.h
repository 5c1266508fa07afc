// The plain functions of the construction field library, bound by name at
// run time ("SiteFields"): their declarations for the library and the
// function pointer types its callers cast GetProcAddress results to.
//
// Table numbers of the item functions: 0 construction, 1 second construction
// set, 2 photo box, 3 photo, 4 facility, 5 building, 6 water route, 7 survey
// point, 8 distance post. Kinds of GetSiteFieldsNameDef: 0 construction,
// 1 second construction set, 2 photo, 3 facility, 4 building, 5 water route,
// 6 survey point, 7 distance post, 8 photo box. Any other number answers 0
// and touches nothing.
//
// Text buffers are passed with their size in bytes; a text is never written
// past it (a name that does not fit is not copied at all, a longer local
// standard text is cut on a character boundary).
#pragma once
#include "SiteFieldsTypes.h"

#ifndef SITEFIELDS_API
#define SITEFIELDS_API __attribute__((visibility("default")))
#endif

extern "C" {
SITEFIELDS_API int GetSiteFieldsName(int nTable, char* pszName, int nSize);
SITEFIELDS_API int GetSiteFieldsRank(int nTable, const char* pszName);
SITEFIELDS_API int GetSiteFieldsType(int nTable, const char* pszName);
SITEFIELDS_API int GetSiteFieldsAttr(int nTable, const char* pszName);
SITEFIELDS_API int GetSiteFieldsConvValue(int nTable, const char* pszName, CString* pValue, int nSave, int nList);
SITEFIELDS_API int GetSiteFieldsNameDef(int nKijyun, int nKind, CStringArray* pViews, CStringArray* pNames);
SITEFIELDS_API int GetXmlDef(int nKind, CStringArray* pFirst, CStringArray* pSecond);
SITEFIELDS_API int GetIndexXmlDef(CStringArray* pIndex, CLibFolderArray* pFolders);
SITEFIELDS_API int GetPhotoRank(CDWordArray* pKosyu, CDWordArray* pSyubetu, CDWordArray* pSaibetu);
SITEFIELDS_API int GetLocalTekiyo(char* pszText, int nSize);
SITEFIELDS_API int GetLocalBasis(char* pszText, int nSize);
SITEFIELDS_API int InitKijyunArray(const char* pszFile);
SITEFIELDS_API int ExitKijyunArray();
SITEFIELDS_API int GetKijyunArray(CKijyunArray* pArray);
}

typedef int (*PFN_GetSiteFieldsName)(int, char*, int);
typedef int (*PFN_GetSiteFieldsRank)(int, const char*);
typedef int (*PFN_GetSiteFieldsType)(int, const char*);
typedef int (*PFN_GetSiteFieldsAttr)(int, const char*);
typedef int (*PFN_GetSiteFieldsConvValue)(int, const char*, CString*, int, int);
typedef int (*PFN_GetSiteFieldsNameDef)(int, int, CStringArray*, CStringArray*);
typedef int (*PFN_GetXmlDef)(int, CStringArray*, CStringArray*);
typedef int (*PFN_GetIndexXmlDef)(CStringArray*, CLibFolderArray*);
typedef int (*PFN_GetPhotoRank)(CDWordArray*, CDWordArray*, CDWordArray*);
typedef int (*PFN_GetLocalTekiyo)(char*, int);
typedef int (*PFN_GetLocalBasis)(char*, int);
typedef int (*PFN_InitKijyunArray)(const char*);
typedef int (*PFN_ExitKijyunArray)();
typedef int (*PFN_GetKijyunArray)(CKijyunArray*);
