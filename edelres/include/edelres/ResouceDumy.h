// The class that programs and libraries of the document tools import from
// the resource library, so that the library is mapped (and has joined the
// resource chain) before any of them starts.
#pragma once

#define EDELRES_API __attribute__((visibility("default")))

class EDELRES_API CResouceDumy {
public:
    CResouceDumy();
    CResouceDumy(const CResouceDumy& other);
    CResouceDumy& operator=(const CResouceDumy& other);
    virtual ~CResouceDumy();
};
