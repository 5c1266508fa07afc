// Test helpers for windows as a person meets them.
//
// The form walk opens every dialog template of a module (and the class
// library's own forms) offscreen at the template's font and size, as a
// dialog, or inside a property sheet when the template is a child form, and
// reports every fault of the run at once, one line each:
//   - a static text, push button, check box, radio button or group box
//     caption whose text does not fit its control (with the wrapping the
//     control's style gives);
//   - a control with text that paints nothing where it stands in the window;
//   - a label, check box or radio button whose text a group box's frame line
//     runs through;
//   - a painting warning of Qt while the form is opened and drawn.
//
// Painting warnings: InstallPaintWarningCheck() makes every Qt warning about
// painting fail the running test (GoogleTest); linking the object library
// mfc_paintcheck installs it for a whole test program.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

namespace rc {
struct DialogTemplate;
}

namespace formwalk {

// The faults of one form: name names it in the report ("dialog 123 「…」").
std::vector<std::string> WalkTemplate(const rc::DialogTemplate* t, const std::string& name);
// The faults of a window as it is shown now (a program's frame with its
// panes and pages): the same checks on its shown controls.
std::vector<std::string> WalkWindow(HWND window, const std::string& name);
// Every dialog template of a module (null: the executable).
std::vector<std::string> WalkModule(HINSTANCE module);
// Every dialog template of every loaded module that has resources (the
// executable and the shared libraries it links); faults start with the
// module's name.
std::vector<std::string> WalkLoadedModules();
// The class library's own forms (print and print set-up).
std::vector<std::string> WalkLibraryForms();
// Number of forms the last WalkModule/WalkLibraryForms opened.
int FormsWalked();

// One line per fault, for a test's failure message.
std::string Report(const std::vector<std::string>& faults);

// Whether a Qt message is a painting warning.
bool IsPaintWarning(const std::string& message);
// Installs (once) a Qt message handler that turns painting warnings into
// failures of the running test and passes every message on.
void InstallPaintWarningCheck();

}  // namespace formwalk
