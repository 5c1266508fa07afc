// Run-time classes of the non-template collections.
#include <afxcoll.h>

// Registers run-time class information for the collection classes, all based directly on CObject,
// and defines LookupKey() for the three string-keyed maps. The IMPLEMENT_SERIAL classes can also
// be created and loaded through a CArchive. LookupKey() returns FALSE and leaves rKey alone when
// the key is absent; otherwise rKey points into the map's entry and depends on that entry staying
// there.
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)

// The stored key's characters are returned through the map's own element.
#define IMPLEMENT_LOOKUPKEY(class_name) \
  BOOL class_name::LookupKey(LPCTSTR key, LPCTSTR& rKey) const { \
    UINT nHash; \
    CAssoc* pAssoc = GetAssocAt(key, nHash); \
    if (pAssoc == NULL) return FALSE; \
    rKey = pAssoc->key; \
    return TRUE; \
  }

IMPLEMENT_LOOKUPKEY(CMapStringToPtr)
IMPLEMENT_LOOKUPKEY(CMapStringToOb)
IMPLEMENT_LOOKUPKEY(CMapStringToString)
