#include "PluginEntry.h"

CPluginEntry::CPluginEntry(const char* library, const char* entry, bool quiet)
    : m_module(::LoadLibrary(library)), m_fn(NULL)
{
    if (m_module) m_fn = ::GetProcAddress(m_module, entry);
    if (m_fn || quiet) return;
    CString text;
    if (!m_module)
        text.Format("%sが見つからないため、処理を実行できません。", library);
    else
        text.Format("%sに%sが見つからないため、処理を実行できません。", library, entry);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

CPluginEntry::~CPluginEntry()
{
    if (m_module) ::FreeLibrary(m_module);
}
