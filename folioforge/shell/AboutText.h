// The texts of the album program's about box: the version lines, the block
// of system facts it shows, and the text its Copy button puts on the
// clipboard. The facts come from the shared system information functions;
// a fact that could not be had is empty and leaves its line empty.
#pragma once
#include <afxwin.h>

struct AboutFacts {
  CString product, version, copyright;
  CString os, ie, memory, winDir, screen, dataFolder, drive, driveSpace;
};

// "\nバージョン: %s\n%s\n" with the version and the legal notice.
CString FormatAboutVersion(const AboutFacts& f);
// The seven lines shown in the dialog (LF ends, tabs before the colons).
CString FormatAboutSystem(const AboutFacts& f);
// The clipboard text (CR LF ends, one blank each side of the colons).
CString FormatAboutCopy(const AboutFacts& f);
