// The database administrator login and the server-only tables.
//
// The administrator login's name and password are settings, never text of
// the programs: the file "loginadmin.ini" of the program folder holds the
// defaults, and the same file in the system settings folder
// ($NX_SYSTEM_CONFIG_DIR, else /etc/nxsuite) overrides them:
//   [admin]
//   user=...
//   group=...      (may read the password file, see SetAdminPassword)
//   [share]
//   group=...      (the group whose members use the shared data folders)
#pragma once
#include <afxdb.h>

#include <string>

#include "Sha1.h"

// Reads the administrator login: the name from the settings, the password
// from "loginadmin.secret" of the system settings folder (read only when it
// belongs to this user or root and others may not read it), else from that
// folder's "loginadmin.ini". FALSE when either is missing: the installed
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

// Stores the digest of a login's password in the login table (update or
// insert). TRUE when written.
LOGINADMIN_API BOOL SetPasswordDigest(CDatabase* db, const char* login, const char* password);
