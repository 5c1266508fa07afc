// Saving and restoring the control bars of a frame in the application's
// profile: each bar's visibility, and for each docking edge the bars docked
// along it.
#include <afxwin.h>
#include <afxext.h>

#include <vector>

// Saves and restores a frame's control bars through the application's profile. Both directions
// start by collecting the frame's bars. Saving writes one numbered section per bar, then one per
// docking edge in use, and last a summary holding the number of sections. Loading reads that
// number first, walks the sections in the same numbering and tells the two kinds apart by the
// range of their "BarID". A bar is matched by its control ID, so the bars must exist before their
// state is loaded.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

// Direct children only, in the window manager's sibling order, which is also the order the
// sections get. Children without a permanent CWnd object, or whose object is not a control bar,
// are passed over.
std::vector<CControlBar*> FrameBars(const CFrameWnd* frame) {
  std::vector<CControlBar*> bars;
  if (!frame || !frame->m_hWnd) return bars;
  for (HWND h = ::GetWindow(frame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h))) bars.push_back(bar);
  }
  return bars;
}

CString Section(LPCTSTR profile, int index) {
  CString s;
  s.Format("%s-Bar%d", profile, index);
  return s;
}

CString Summary(LPCTSTR profile) {
  CString s;
  s.Format("%s-Summary", profile);
  return s;
}

// The docking edge a bar's style names (status bars sit at the bottom).
UINT DockBarOf(CControlBar* bar) {
  // The bits are tested one after another, so a style with several of them counts for the first
  // match, bottom before left, right and top.
  DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
  if (align & CBRS_ALIGN_BOTTOM) return AFX_IDW_DOCKBAR_BOTTOM;
  if (align & CBRS_ALIGN_LEFT) return AFX_IDW_DOCKBAR_LEFT;
  if (align & CBRS_ALIGN_RIGHT) return AFX_IDW_DOCKBAR_RIGHT;
  if (align & CBRS_ALIGN_TOP) return AFX_IDW_DOCKBAR_TOP;
  return bar->GetDlgCtrlID() == AFX_IDW_STATUS_BAR ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_TOP;
}

// The way back from DockBarOf; an ID other than bottom, left or right gives the top edge.
DWORD AlignOf(UINT dockBarId) {
  switch (dockBarId) {
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return CBRS_ALIGN_TOP;
  }
}

}  // namespace

void CFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const {
  CWinApp* app = AfxGetApp();
  if (!app || !lpszProfileName) return;
  std::vector<CControlBar*> bars = FrameBars(this);
  int index = 0;
  // With two toolbars at the top and a status bar, sections 0 to 2 are the bars, 3 is the top edge
  // ("Bars" = 3 with the marker), 4 the bottom edge ("Bars" = 2), and the summary says 5.
  for (CControlBar* bar : bars) {
    CString sec = Section(lpszProfileName, index++);
    // A null entry name deletes the whole section, so a "Visible" left by an earlier save cannot
    // outlive a bar that is shown again.
    app->WriteProfileString(sec, nullptr, nullptr);
    app->WriteProfileInt(sec, "BarID", bar->GetDlgCtrlID());
    // Only a hidden bar gets the entry; loading takes a missing one as visible.
    if (!(bar->GetStyle() & WS_VISIBLE)) app->WriteProfileInt(sec, "Visible", FALSE);
  }
  // Each docking edge lists its bars in order ("Bar#0" is the leading row
  // marker); an edge without bars is not written.
  const UINT edges[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM};
  for (UINT edge : edges) {
    std::vector<int> ids;
    for (CControlBar* bar : bars)
      if (DockBarOf(bar) == edge) ids.push_back(bar->GetDlgCtrlID());
    if (ids.empty()) continue;
    CString sec = Section(lpszProfileName, index++);
    app->WriteProfileString(sec, nullptr, nullptr);
    app->WriteProfileInt(sec, "BarID", (int)edge);
    app->WriteProfileInt(sec, "Bars", (int)ids.size() + 1);
    app->WriteProfileInt(sec, "Bar#0", 0);
    for (size_t k = 0; k < ids.size(); ++k) {
      CString entry;
      entry.Format("Bar#%d", (int)k + 1);
      app->WriteProfileInt(sec, entry, ids[k]);
    }
  }
  CString sum = Summary(lpszProfileName);
  app->WriteProfileString(sum, nullptr, nullptr);
  app->WriteProfileInt(sum, "Bars", index);
  app->WriteProfileInt(sum, "ScreenCX", ::GetSystemMetrics(SM_CXSCREEN));
  app->WriteProfileInt(sum, "ScreenCY", ::GetSystemMetrics(SM_CYSCREEN));
}

void CFrameWnd::LoadBarState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!app || !lpszProfileName || !m_hWnd) return;
  int count = (int)app->GetProfileInt(Summary(lpszProfileName), "Bars", 0);
  if (count <= 0) return;  // nothing saved
  std::vector<CControlBar*> bars = FrameBars(this);
  auto find = [&bars](int id) -> CControlBar* {
    for (CControlBar* b : bars)
      if (b->GetDlgCtrlID() == id) return b;
    return nullptr;
  };
  for (int i = 0; i < count; ++i) {
    CString sec = Section(lpszProfileName, i);
    int id = (int)app->GetProfileInt(sec, "BarID", 0);
    // Relies on the four dock bar IDs being consecutive, from top to bottom.
    if (id >= (int)AFX_IDW_DOCKBAR_TOP && id <= (int)AFX_IDW_DOCKBAR_BOTTOM) {
      int n = (int)app->GetProfileInt(sec, "Bars", 0);
      // Starts at 1 to step over the marker, which "Bars" counts too.
      for (int k = 1; k < n; ++k) {
        CString entry;
        entry.Format("Bar#%d", k);
        CControlBar* bar = find((int)app->GetProfileInt(sec, entry, 0));
        // A saved bar that the frame no longer has is skipped.
        if (!bar) continue;
        bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | AlignOf((UINT)id));
      }
      continue;
    }
    if (CControlBar* bar = find(id)) {
      BOOL visible = (BOOL)app->GetProfileInt(sec, "Visible", TRUE);
      bar->ShowWindow(visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
  }
  // One layout at the end takes in all the changed edges and visibilities.
  RecalcLayout();
}
