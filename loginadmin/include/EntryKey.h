// The entry key: how the entry login's password (see GetEntryLogin) reaches
// a workstation. The server utility shows it as one line a person can read
// out or paste, and the workstation's server connection asks for it when a
// new user has to register and no entry password is kept yet.
#pragma once
#include <afx.h>

#include "AdminLogin.h"

// A new entry password: 24 characters of capital letters and digits
// without the ones a person confuses when reading them out (I, O, 0, 1);
// empty when the system's random source fails.
LOGINADMIN_API CString MakeEntryPassword();
// The key of a password: its letters and digits in groups of four joined by
// "-"; empty for an empty password or one with other characters.
LOGINADMIN_API CString FormatEntryKey(const CString& password);
// The password a typed or pasted key stands for: blanks and "-" are
// dropped; empty when anything else than ASCII letters and digits is left.
LOGINADMIN_API CString ParseEntryKey(const CString& key);
// Whether the file that keeps the entry password exists (GetEntryLogin
// reads it).
LOGINADMIN_API BOOL HasEntryPasswordFile();
// An entry password for this process only, used by GetEntryLogin while no
// file keeps one (when the system settings folder could not be written).
LOGINADMIN_API void UseEntryPassword(const CString& password);
// The path of the file that keeps the entry password.
LOGINADMIN_API CString EntryPasswordPath();
