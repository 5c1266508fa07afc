#include "DlgPlacement.h"

namespace {

const char kOptionsKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";

// The options key when placements may be used: the key opens and its
// "DEFAULTDSP" is a DWORD other than 1. Null otherwise; the caller closes it.
HKEY OpenPlacementKey(REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kOptionsKey, 0, access, &key) != ERROR_SUCCESS) return nullptr;
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueEx(key, "DEFAULTDSP", nullptr, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value || value == 1) {
        RegCloseKey(key);
        return nullptr;
    }
    return key;
}

}  // namespace

bool RestoreDlgPlacement(CWnd* wnd, const char* valueName)
{
    if (!wnd || !wnd->GetSafeHwnd()) return false;
    HKEY key = OpenPlacementKey(KEY_READ);
    if (!key) return false;
    WINDOWPLACEMENT wp;
    DWORD type = 0, size = sizeof wp;
    bool found = RegQueryValueEx(key, valueName, nullptr, &type, (LPBYTE)&wp, &size) == ERROR_SUCCESS &&
                 type == REG_BINARY && size == sizeof wp;
    RegCloseKey(key);
    if (!found) return false;
    const RECT& r = wp.rcNormalPosition;
    if (r.right <= r.left || r.bottom <= r.top) return false;
    wnd->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return true;
}

void StoreDlgPlacement(CWnd* wnd, const char* valueName)
{
    if (!wnd || !wnd->GetSafeHwnd()) return;
    HKEY key = OpenPlacementKey(KEY_READ | KEY_WRITE);
    if (!key) return;
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    wp.length = sizeof wp;
    if (wnd->GetWindowPlacement(&wp)) RegSetValueEx(key, valueName, 0, REG_BINARY, (const BYTE*)&wp, sizeof wp);
    RegCloseKey(key);
}
