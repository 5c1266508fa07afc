// The library's own resources are current while one of its dialogs runs.
#pragma once
#include <afxwin.h>

#include <rc/resources.h>

class COwnResources {
public:
    COwnResources() : m_old(AfxGetResourceHandle()) { AfxSetResourceHandle(rc::ThisModule()); }
    ~COwnResources() { AfxSetResourceHandle(m_old); }

private:
    HINSTANCE m_old;
};
