// The photo classifications of the standard in use; the binding to the
// image library by name comes with it (ImageDll.h).
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"
#include "ImageDll.h"

class PHOTOBASE_API CPicPart {
public:
    CPicPart();
    ~CPicPart();

    int GetSize() const { return m_nCount; }
    PICPART& GetAt(int i) const { return *static_cast<PICPART*>(m_aryPart[i]); }
    PICPART& operator[](int i) const { return GetAt(i); }
    int FindIndex(const char* name);
    int GetRank(const char* item, const char* majorClass, const char* name);

    CPtrArray m_aryPart;
    int m_nCount;
};
