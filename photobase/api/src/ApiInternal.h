// Helpers shared by the exported functions of the library: text into a
// caller's buffer, the client login, the registry keys of the product, the
// program folder's plug-ins and the search for the photo management window.
#pragma once
#include <afxdb.h>
#include <afxwin.h>
#include <windows.h>

#include "ApiResources.h"
#include "PhotobaseApp.h"

namespace api {

// Registry keys of the product under HKEY_CURRENT_USER ("\" separated).
extern const char kProductKey[];   // Software\Zelk Arden Inc.\NxOstrel
extern const char kDbKey[];        // ...\ＤＢ
extern const char kOdbcKey[];      // ...\ＤＢ\ODBC
extern const char kOptionsPath[];  // "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS"

inline CPhotobaseApp* App() { return GetPhotobaseApp(); }

// Copies the text with its terminating zero when it fits the buffer of that
// size: 1, else 0 with the buffer untouched.
int CopyOut(char* buffer, int size, const CString& text);

// This computer's name as the network knows it (at most 15 characters).
CString ComputerName();
// The account that runs the program.
CString OsUserName();

// The login a client of this workstation connects with: the one entered in
// this process, else the one the login library stored. Nothing on a local
// database file, which has no logins.
void ClientLogin(const char* dsn, CString& login, CString& password);
// Whether a data source names a local database file.
bool IsLocalDataSource(const char* dsn);

// Loads a plug-in of the program folder by its full path; NULL when the
// file is not there or does not load.
HMODULE LoadPlugin(const char* name);

// Enumerates the top-level windows: fills the application object's captions
// and, when a caption holds "- vazuved", its photo management window (left
// as it was when none is found, as the album flag functions expect; the
// link functions clear it first).
void EnumTopWindows(bool clearPhotoWnd);

// A reference on the exported functions' connection for the time of a call;
// Db() is null when the connection could not be opened.
class Reference {
public:
    Reference();
    ~Reference();
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    CDatabase* Db() const { return m_held ? App()->m_pApiDb : NULL; }

private:
    bool m_held = false;
};

// An export of the construction information library loaded by DB3Init;
// null while it is not loaded or lacks the export.
template <class F>
F SiteProc(const char* name)
{
    HMODULE h = App()->m_hSiteFields;
    return h ? reinterpret_cast<F>(GetProcAddress(h, name)) : nullptr;
}
// A label (or a column name) as its column in the given mode of the
// construction information library's name conversion; an unknown text stays.
CString ColumnOfLabel(const char* label, int mode);
// The column of the application object's field list at an index; empty
// outside the list.
CString FieldItemAt(int index);

// Keeps the process's current connection and this client's connection id
// while a database system object of its own comes and goes, and gives them
// back afterwards. Declare it before that object.
class SavedConnection {
public:
    SavedConnection();
    ~SavedConnection();

private:
    CDatabase* m_pdb;
    CString m_id;
    CString m_name;
};

}  // namespace api
