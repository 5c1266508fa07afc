// The arithmetic and texts of the main frame, apart from the window so that
// they can be checked on their own.
#pragma once
#include <windows.h>
#include <afx.h>

#include <functional>
#include <string>
#include <vector>

namespace framerules {

// The first-start placement: within the usable area (maximised size less the
// two sizing frames) a window 1024 wide and 738 high, centred, or the full
// usable width or height when the area is smaller.
WINDOWPLACEMENT DefaultPlacement(int usableWidth, int usableHeight);
// The usable area of the screen, as the default placement takes it.
void UsableArea(int& width, int& height);
// A stored placement fit to apply: its length must be 44; a minimised or
// maximised show command becomes normal. FALSE when the length is wrong.
BOOL NormalisePlacement(WINDOWPLACEMENT& wp);
// The album layout: the left half of the usable area.
WINDOWPLACEMENT AlbumPlacement(int usableWidth, int usableHeight);

// The message of a TWAIN failure kind.
CString TwainErrorText(int kind);

// Milliseconds between two refreshes of the photo-count pane: the photo
// count / 20, at least 500.
DWORD PhotoCountInterval(int photos);

// The top index that brings item i into a view of c columns and r rows
// whose top index is t (unchanged when it is visible).
int ScrollTopFor(int i, int t, int c, int r);

// The arguments of the album program: "-<construction number>", then "-d"
// with the default display and "-l" in reference mode.
std::vector<std::string> AlbumArguments(int construction, BOOL defaultDisplay, BOOL referenceMode);

// Whether the bar state stored under the profile name can be applied to a
// frame: something is stored, every bar it lists (also in the lists of the
// docking edges) exists, and every bar with a saved entry exists. readInt
// reads an integer of a profile section (0 when absent); barExists answers
// for a bar id of the frame.
bool BarStateFits(const char* profile, const std::function<int(const CString& section, const char* key)>& readInt,
                  const std::function<bool(int id)>& barExists);

}  // namespace framerules
