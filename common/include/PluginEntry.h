// A library bound by file name for one call and released after it. A missing
// library or entry stops the command with a message that names it, unless the
// caller asks for quiet.
#pragma once
#include <afxwin.h>

class CPluginEntry {
public:
    CPluginEntry(const char* library, const char* entry, bool quiet = false);
    ~CPluginEntry();
    CPluginEntry(const CPluginEntry&) = delete;
    CPluginEntry& operator=(const CPluginEntry&) = delete;
    template <typename T>
    T Get() const
    {
        return reinterpret_cast<T>(m_fn);
    }
    explicit operator bool() const { return m_fn != NULL; }

private:
    HMODULE m_module;
    FARPROC m_fn;
};
