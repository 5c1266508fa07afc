// The desktop shell as the suite needs it on Linux: special folders mapped
// to the XDG folders, a folder browser, and shortcut files (freedesktop
// .desktop links or symbolic links). Paths are Windows-style, code page 932.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

namespace shell {

// Special folders (CSIDL_* of <shlobj.h>) as Windows-style paths without a
// trailing backslash:
//   CSIDL_PERSONAL        $XDG_DOCUMENTS_DIR, else the DOCUMENTS entry of
//                         $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents
//   CSIDL_APPDATA,
//   CSIDL_LOCAL_APPDATA   $XDG_DATA_HOME, else ~/.local/share
//   CSIDL_DESKTOPDIRECTORY $XDG_DESKTOP_DIR / DESKTOP entry, else ~/Desktop
// With create set a missing folder is created. False when the folder is
// unknown or cannot be made.
bool SpecialFolder(int csidl, bool create, std::string& path);

// Lets the user choose a folder. The browser opens at the initial folder
// (may be empty); OK is offered only for folders that canSelect accepts.
// True with the chosen folder (Windows-style), false when cancelled.
// Under the class library's test hook the choice is scripted.
bool BrowseForFolder(HWND owner, const char* title, const char* initial, UINT flags,
                     const std::function<bool(const char*)>& canSelect, std::string& chosen);

// Reads a shortcut: a .desktop file (Type=Link with URL=, or
// Type=Application with Exec=; the description is Comment=, else Name=) or
// a symbolic link (no description). S_OK, or a failure code:
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the file is missing, E_FAIL
// when it is not a shortcut.
HRESULT ReadLink(const char* linkFile, std::string* target, std::string* description);

// Opens a document (a Windows-style or Linux path of an existing file) with
// the desktop's program for its type: xdg-open, or the program named by
// NX_DESKTOP_OPEN (an absolute path), started by full path with the file as
// its one argument. False when the file or the opener is missing.
bool OpenDocument(const char* path);

// The same, telling why a document was not opened.
enum class OpenResult {
  Opened,
  NotFound,     // the file, its folder or the opener is missing
  NotStarted,   // the opener could not be started
};
OpenResult OpenDocumentFor(const char* path);

// Moves a file or a folder (with all it holds) to the user's trash, where a
// file manager can restore it: the trash of the home folder when the item
// lies on the same file system, else the trash folder at the top of the
// item's own file system. False when it could not be moved (the item then
// stays where it was).
bool MoveToTrash(const char* path);

}  // namespace shell

namespace shell {

// Observer of shell file operations (SHFileOperation): told after each item
// with the number done, the number of items and the item's path. Installed
// by tests; an empty function removes it.
typedef std::function<void(int done, int total, const std::string& item)> FileOpProgress;
void SetFileOperationProgress(FileOpProgress observer);

// Opens a document or an address with the desktop's program for it
// (xdg-open, started by full path with the target as its one argument).
// verb is the Windows verb (null or "open"). False when nothing could be
// started. A recorder installed by a test receives the request instead, so
// nothing is run.
bool Open(HWND owner, const char* verb, const char* target);
typedef std::function<void(const std::string& verb, const std::string& target)> OpenRecorder;
// Installs (or with an empty function removes) the recorder.
void SetOpenRecorder(OpenRecorder recorder);

}  // namespace shell
