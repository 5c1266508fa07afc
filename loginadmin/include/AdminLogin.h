// The database administrator login and the server-only tables.
//
// The administrator login's name and password are settings, never text of
// the programs: the file "loginadmin.ini" of the program folder holds the
// defaults, and the same file in the system settings folder
// ($NX_SYSTEM_CONFIG_DIR, else /etc/nxsuite) overrides them:
//   [admin]
//   user=...
//   password=...
//   [share]
//   group=...      (the group whose members use the shared data folders)
#pragma once
#include <afxdb.h>

#include <string>

#include "Sha1.h"

// Reads the administrator login; FALSE when no setting holds it.
LOGINADMIN_API BOOL GetAdminLogin(CString& user, CString& password);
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
