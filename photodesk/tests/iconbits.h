// Helpers for the pictures in the dialogs' header bands: an icon's colour
// pixels, so that two handles can be told apart by what they show, and the
// band among a window's children.
#pragma once
#include <afxwin.h>
#include <DialogHeader.h>

#include <vector>

// The colour pixels of an icon; empty for a null or unreadable handle.
inline std::vector<BYTE> IconBits(HICON icon)
{
    ICONINFO ii{};
    if (!icon || !::GetIconInfo(icon, &ii)) return {};
    BITMAP bm{};
    std::vector<BYTE> bits;
    if (::GetObject(ii.hbmColor, sizeof bm, &bm) && bm.bmWidthBytes > 0 && bm.bmHeight > 0) {
        bits.resize((size_t)bm.bmWidthBytes * bm.bmHeight);
        if (::GetBitmapBits(ii.hbmColor, (LONG)bits.size(), bits.data()) <= 0) bits.clear();
    }
    ::DeleteObject(ii.hbmColor);
    ::DeleteObject(ii.hbmMask);
    return bits;
}

// The pixels of the program's icon resource id.
inline std::vector<BYTE> ResourceIconBits(UINT id)
{
    return IconBits(AfxGetApp() ? AfxGetApp()->LoadIcon(id) : nullptr);
}

// The header band among the children of a dialog or sheet, or null.
inline CDialogHeader* FindHeaderBand(CWnd* host)
{
    for (CWnd* c = host->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (auto* band = dynamic_cast<CDialogHeader*>(CWnd::FromHandlePermanent(c->GetSafeHwnd()))) return band;
    return nullptr;
}
