// The class that programs and libraries of the document tools import from
// the resource library, so that the library is mapped (and has joined the
// resource chain) before any of them starts. The resources themselves are
// found by id, not through symbols: a module that links the library but uses
// none of its symbols loses the dependency at link time (the linker drops
// unused shared libraries), so every importer keeps a reference to this
// class, e.g. one static instance.
#pragma once

#define EDELRES_API __attribute__((visibility("default")))

class EDELRES_API CResouceDumy {
public:
    CResouceDumy();
    CResouceDumy(const CResouceDumy& other);
    CResouceDumy& operator=(const CResouceDumy& other);
    virtual ~CResouceDumy();
};
