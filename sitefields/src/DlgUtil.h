// Helpers the dialogs of the library share.
#pragma once
#include <afxwin.h>

#include <rc/resources.h>

class CDialogHeader;
class CConstruction;

namespace sfdlg {

// The library's own resources are current while one of its dialogs runs.
class OwnResources : public rc::ModuleScope {
public:
    OwnResources() : rc::ModuleScope(rc::ThisModule()) {}
};

// A string of the library's table, and one formatted with texts.
CString Text(UINT id);
CString Format(UINT id, const char* a, const char* b = NULL);
// A message box of the library's texts.
int Message(const char* text, UINT type = MB_OK);
int Message(UINT id, UINT type = MB_OK);

// The text without its leading half-width and full-width blanks.
CString SkipBlanks(const char* text);
// Both ends trimmed of blanks of both widths.
CString TrimBlanks(const char* text);
// The byte count of the text cut to at most limit bytes without splitting
// a double-byte character.
int CutLength(const char* text, int limit);

// An icon of the library's resources.
HICON Icon(UINT id);
// Sets up the header band and attaches it above the dialog's controls.
void AttachHeader(CDialogHeader& header, CWnd* dlg, const char* title, const char* desc, UINT icon, int height);
// Keeps the band as wide as the dialog after a resize.
void LayoutHeader(CDialogHeader& header, CWnd* dlg);

// Screen measures the dialogs of the library share: twips per pixel and the
// scroll bar sizes, taken by the dialogs' constructors.
struct ScreenMeasures {
    int twipsX = 15, twipsY = 15, vScroll = 16, hScroll = 16;
};
ScreenMeasures& Screen();
void MeasureScreen();

// The definition file of a standards-list entry (the first entry's for an
// index outside the list); empty when the list is empty.
CString KijyunFile(int index);
// The family of the construction's standard (12 when it is not listed).
int Family(CConstruction* con);
// The standards-list entry of a stored standard key, -1 when none is.
int FindStandard(const CString& key);
// The text a construction's owner column shows for a listed standard: its
// categories and its name.
CString StandardText(int index);

}  // namespace sfdlg
