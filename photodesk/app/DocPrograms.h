// Other programs started by the photo management program: programs of the
// suite from the program folder, outside programs, manuals and web pages.
//
// Every program is started by its full path in the program folder with an
// argument list; nothing goes through a shell or the search path.
#pragma once
#include <afxwin.h>

#include <vector>

namespace pdprog {

// The full (Windows-style) path of a program in the program folder; a
// trailing ".exe" that the file lacks is dropped. Empty when there is none.
CString ProgramPath(const char* name);

// Starts a program of the program folder with the arguments and returns at
// once. A missing program or a failed start shows a message naming it (box
// owned by owner) and returns FALSE.
BOOL StartProgram(const char* name, const std::vector<CString>& args, CWnd* owner);

// Starts the program only when it is present; nothing is said otherwise.
// Used for programs that are optional parts of an installation.
BOOL StartProgramIfPresent(const char* name, const std::vector<CString>& args);

// Starts a program of the program folder and waits for it while the message
// loop keeps running; the main window is disabled meanwhile and enabled
// again afterwards. The end of the program is seen at once, not with the
// next message. Returns the exit code; 0 when it could not be started (the
// system's text is shown then) or its code cannot be read.
DWORD RunAndWait(const char* name, const std::vector<CString>& args, CWnd* mainWnd);

// The installation folder ("InstalledDir" of the machine's MAIN key) with a
// trailing backslash; empty when it is not recorded.
CString InstalledDir();

// The path of a manual command (33900 to 33906) below the installation
// folder; empty for another id.
CString ManualPath(UINT id);

// Opens a manual with the desktop's viewer; a missing file is reported.
BOOL OpenManual(UINT id, CWnd* owner);

// The product home page.
extern const char kHomePage[];

// Brings the album program's main window forward (or minimises it).
void ActivateAlbumWindow(int minimise);

}  // namespace pdprog
