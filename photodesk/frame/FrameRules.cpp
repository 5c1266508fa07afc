/*
 * Holds the frame's calculations: window placements, scanner error texts, the photo-count
 * interval, list scrolling, album arguments and the check of a stored bar layout. UsableArea asks
 * the system for its metrics; the others work from their arguments, and BarStateFits reaches the
 * profile and the frame through its two callbacks.
 */
#include "FrameRules.h"

#include <afxres.h>

#include <algorithm>

namespace framerules {

WINDOWPLACEMENT DefaultPlacement(int W, int H) {
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof(WINDOWPLACEMENT);
  wp.showCmd = SW_SHOWNORMAL;
  if (W > 1024) {
    // A usable width of 1280 gives left 128 and right 1152.
    wp.rcNormalPosition.left = (W - 1024) / 2;
    wp.rcNormalPosition.right = wp.rcNormalPosition.left + 1024;
  } else {
    wp.rcNormalPosition.left = 0;
    wp.rcNormalPosition.right = W;
  }
  if (H >= 739) {
    // A usable height of 768 gives top 15 and bottom 753; at 738 the other branch yields the same
    // full height.
    wp.rcNormalPosition.top = (H - 738) / 2;
    wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + 738;
  } else {
    wp.rcNormalPosition.top = 0;
    wp.rcNormalPosition.bottom = H;
  }
  return wp;
}

void UsableArea(int& width, int& height) {
  width = ::GetSystemMetrics(SM_CXMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CXFRAME);
  height = ::GetSystemMetrics(SM_CYMAXIMIZED) - 2 * ::GetSystemMetrics(SM_CYFRAME);
}

BOOL NormalisePlacement(WINDOWPLACEMENT& wp) {
  // On FALSE the placement is left as it was, so the caller must replace it.
  if (wp.length != 44 && wp.length != sizeof(WINDOWPLACEMENT)) return FALSE;
  if (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_MINIMIZE || wp.showCmd == SW_SHOWMAXIMIZED ||
      wp.showCmd == SW_SHOWMINNOACTIVE)
    wp.showCmd = SW_SHOWNORMAL;
  return TRUE;
}

WINDOWPLACEMENT AlbumPlacement(int W, int H) {
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof(WINDOWPLACEMENT);
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition.left = 0;
  wp.rcNormalPosition.top = 0;
  wp.rcNormalPosition.right = (int)(W * 0.5);
  wp.rcNormalPosition.bottom = H;
  return wp;
}

CString TwainErrorText(int kind) {
  const char* detail;
  switch (kind) {
    case 0: detail = "(データソースマネージャのオープンに失敗しました。)"; break;
    case 1: detail = "(データソースのオープンに失敗しました。)"; break;
    case 2: detail = "(データソースを使用可能な状態に設定できませんでした。)"; break;
    case 3: detail = "\"capability set outside state 4 (SOURCE_OPEN)\""; break;
    case 4: detail = "\"capability set failed\""; break;
    default: detail = "(不明なエラーです。)"; break;
  }
  return CString("TWAIN機器が設定されていません。\n") + detail;
}

// The floor holds up to 10000 photos; 40000 give 2000 ms.
DWORD PhotoCountInterval(int photos) { return (DWORD)std::max(500, photos / 20); }

int ScrollTopFor(int i, int t, int c, int r) {
  if (c <= 0 || r <= 0) return t;
  // An item above the view puts its row at the top: with 4 columns item 6 gives top 4.
  if (t >= i) return c * (i / c);
  // An item below the view puts its row last: with 4 columns, 3 rows and top 0, item 14 gives 4 *
  // ((14 - 8) / 4) = 4, so items 4 to 15 show.
  if (i >= t + c * r) return c * ((i - c * (r - 1)) / c);
  return t;
}

std::vector<std::string> AlbumArguments(int construction, BOOL defaultDisplay, BOOL referenceMode) {
  std::vector<std::string> args{"-" + std::to_string(construction)};
  if (defaultDisplay) args.push_back("-d");
  if (referenceMode) args.push_back("-l");
  return args;
}

bool BarStateFits(const char* profile, const std::function<int(const CString& section, const char* key)>& readInt,
                  const std::function<bool(int id)>& barExists) {
  CString summary;
  summary.Format("%s-Summary", profile);
  int count = readInt(summary, "Bars");
  // An absent section reads as 0 bars, so a first start does not load a layout.
  if (count <= 0) return false;
  for (int i = 0; i < count; ++i) {
    CString section;
    section.Format("%s-Bar%d", profile, i);
    int id = readInt(section, "BarID");
    if (id >= (int)AFX_IDW_DOCKBAR_TOP && id <= (int)AFX_IDW_DOCKBAR_BOTTOM) {
      // A docking edge: its list names bars ("Bar#0" and zero entries are
      // row markers).
      int n = readInt(section, "Bars");
      for (int k = 1; k < n; ++k) {
        CString entry;
        entry.Format("Bar#%d", k);
        int bar = readInt(section, entry);
        if (bar != 0 && !barExists(bar)) return false;
      }
    } else if (!barExists(id)) {
      return false;
    }
  }
  return true;
}

}  // namespace framerules
