// The database administrator login and the server-only tables.
//
// The administrator login's name and password are settings, never text of
// the programs: the file "loginadmin.ini" of the program folder holds the
// defaults, and the same file in the system settings folder
// ($NX_SYSTEM_CONFIG_DIR, else /etc/nxsuite) overrides them:
//   [admin]
//   user=...
//   group=...      (may read the password file, see SetAdminPassword)
//   [entry]
//   user=...       (the entry login, see GetEntryLogin)
//   group=...      (the client users' group role)
//   [share]
//   group=...      (the group whose members use the shared data folders)
#pragma once
#include <afxdb.h>

#include <string>

#include "PasswordHash.h"
#include "Sha1.h"

// Reads the administrator login: the name from the settings, the password
// from "loginadmin.secret" of the system settings folder (read only when it
// belongs to this user or root and others may not read it), else from that
// folder's "loginadmin.ini" when that file is as private. FALSE when either is missing: the installed
// settings carry no password, the server set-up makes one.
LOGINADMIN_API BOOL GetAdminLogin(CString& user, CString& password);
// What to tell the user when GetAdminLogin finds no password.
LOGINADMIN_API CString AdminLoginSetupText();
// A password of letters and digits from the system's random source; empty
// when the source fails.
LOGINADMIN_API CString MakeRandomPassword(int length = 24);
// Keeps the administrator password in "loginadmin.secret" of the system
// settings folder, readable by its owner only, or also by the group named
// by "[admin] group" of that folder's "loginadmin.ini" (0640).
LOGINADMIN_API BOOL SetAdminPassword(const CString& password);
// A named setting of the same files ("[section] key"), empty when missing.
LOGINADMIN_API CString GetLoginSetting(const char* section, const char* key);
// One "key=value" of a section of a settings file of this layout (section and
// key in any letter case, "#" and ";" lines skipped); FALSE when missing.
LOGINADMIN_API bool ReadIni(const std::string& path, const char* section, const char* key, std::string& value);

// Creates the server-only tables (the login table with the password
// digests, the data-folder row "dbpath" and the server log) on a database
// that has the photo tables. 1 on success.
LOGINADMIN_API int CreateServerTables(CDatabase* db, const char* dataFolder, int userEntry);

// Stores the hash of a login's password (HashPassword) in the login table
// (update or insert). TRUE when written.
LOGINADMIN_API BOOL SetPasswordDigest(CDatabase* db, const char* login, const char* password);

// The comment that marks a server role as a user login of this system.
LOGINADMIN_API extern const char* const kUserLoginComment;

// The entry login: clients that have no login of their own yet connect with
// it to ask whether a name is taken and, when the server utility allows it,
// to register. It holds no right on any table; it may only call the
// registration functions (InstallServerFunctions). Its name is "[entry]
// user" of the settings; its password, made per site by the server set-up,
// is kept in "loginadmin.entry" of the system settings folder, readable by
// its owner and the suite's users group ("[share] group"). It is no
// administrator credential. FALSE when either is missing.
LOGINADMIN_API BOOL GetEntryLogin(CString& user, CString& password);
LOGINADMIN_API BOOL SetEntryPassword(const CString& password);
// The group role whose rights every client-registered login gets ("[entry]
// group").
LOGINADMIN_API CString GetClientGroup();

// Installs (or brings up to date) the server's registration functions on
// the server database: through db, a connection of the tables' owner, the
// client users' group with its rights, the entry login with the given
// password and the schema "nxlogin"; through adminDb, a connection of the
// administrator login, the functions in that schema, owned by it and
// callable only as described at GetEntryLogin. Nothing to do on a local
// file. 1 on success; on failure why tells the server's reason.
LOGINADMIN_API int InstallServerFunctions(CDatabase* db, CDatabase* adminDb, const char* adminLogin,
                                          const char* entryPassword, CString* why = nullptr);
