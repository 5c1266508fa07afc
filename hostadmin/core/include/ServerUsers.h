// The system's users as logins of the server database: the rights word of
// each (0x01 read, 0x02 add, 0x04 delete, 0x08 update, 0x20 references),
// its grants, and the password digests the login library compares.
#pragma once
#include <afx.h>

#include <string>
#include <vector>

#include "ServerTools.h"

// The rights word from the three user rights.
HOSTADMIN_API int RightsWord(bool add, bool update, bool remove);
// The list marks of a rights word: "  ○  " or "  ×  " for add, update and
// delete (a word of 0 grants nothing and shows × in all three).
HOSTADMIN_API void RightsMarks(int word, CString& add, CString& update, CString& remove);

// The administrator login of the suite: the suite's rights on every table
// and the right to create the users' logins; made by the maintenance login.
HOSTADMIN_API int AddAdminLogin(const ServerLogin& sa, const CString& login, const CString& password);
// A user login with its rights word's grants and its password's digest:
// the administrator login makes the login and the digest, the maintenance
// login (the tables' owner) grants. 1 when made; a login that could not be
// made whole is removed again and reported (0, message).
HOSTADMIN_API int AddUserLogin(const ServerLogin& admin, const ServerLogin& sa, const CString& login,
                               const CString& password, int word, CString* message = nullptr);
// The grants of a rights word: the word on the photo tables, reading and
// writing on the others the programs use; nothing on the password table.
HOSTADMIN_API int GrantUserTables(const ServerLogin& sa, const CString& login, int word);
HOSTADMIN_API int GetTablePermission(const ServerLogin& admin, const CString& table, const CString& login, int& word);
// Changes a password in place after checking the old one against the
// stored digest. 1 done; 0 with the message otherwise.
HOSTADMIN_API int ChangeUserPassword(const ServerLogin& admin, const CString& login, const CString& oldPassword,
                                     const CString& newPassword, CString* message = nullptr);
// Removes a user login (only a login the suite registered), with the
// maintenance login that granted its rights.
HOSTADMIN_API int DropUserLogin(const ServerLogin& sa, const CString& login);
// Whether a photo program is connected under that login.
HOSTADMIN_API bool IsUserRunning(const ServerLogin& admin, const CString& login);
// After a restore: the user logins named in the restored database (sa's
// database) are removed, since a backup's users register again. A name
// reaches DROP ROLE only when it is a user login this system made (marked
// when it was added); the administrator login and other roles stay. 1 when
// every removal worked.
HOSTADMIN_API int RemoveRestoredUsers(const ServerLogin& sa, const CString& adminLogin,
                                      std::vector<std::string>* dropped = nullptr);
// Deletes a user's unfiled photos (construction -1): their files, only
// those inside the data folder, then the photo rows and the user's boxes
// (by the box table's user column where it has one, else the unfiled
// boxes left empty). The account
// may carry a domain ("domain\\login"). False when the database could not
// be used.
HOSTADMIN_API bool DeleteUserPhotos(const ServerLogin& sa, const CString& account, const std::string& dataFolder,
                                    int* deletedFiles = nullptr);
