// File, media and small helper functions of the photo database library,
// and the server-side administration functions over a connection.
#pragma once
#include <afxdb.h>

#include "FieldInfo.h"

PHOTOBASE_API int FindFileOnMedia(CString& volume, unsigned serial, int driveType, CString& path, int check);
PHOTOBASE_API CString& ReplaceDrive(CString& out, const char* root, const char* path);
PHOTOBASE_API int DeleteFilePath(const char* path);
PHOTOBASE_API int HasFreeSpaceFor(const char* target, const char* source);
// The cluster size and the free clusters of the drive a target path lies
// on, as HasFreeSpaceFor counts them; 0 when the drive does not say.
PHOTOBASE_API int FreeClustersFor(const char* target, unsigned long long& clusterBytes, long long& freeClusters);
PHOTOBASE_API int CopyFileChkSpace(const char* source, const char* target, int failIfExists);
// The message CopyFileChkSpace shows when the target drive lacks the room,
// naming the disk of the target when one is given. CopyFileChkSpace leaves
// ERROR_DISK_FULL as the last error then.
PHOTOBASE_API void ShowNoFreeSpaceMessage(const char* target = NULL);

// One photo written whole or not at all. While one is open on this thread
// the library's file copies (CopyFileChkSpace) go to a temporary name beside
// their target, its rows are written in one database transaction, and
// each file takes its name beside a mark (the temporary name) that Commit
// removes only after the transaction committed. One that is not committed
// rolls the rows back and removes its files. A kill in between leaves marks,
// which ClearPhotoLeftovers settles the next time photos are added: the
// file of a committed row stays, any other goes.
class PHOTOBASE_API CPhotoWrite {
public:
    explicit CPhotoWrite(CDatabase* db);
    ~CPhotoWrite();
    CPhotoWrite(const CPhotoWrite&) = delete;
    CPhotoWrite& operator=(const CPhotoWrite&) = delete;
    BOOL Commit();
    // For a write whose rows go in a transaction of the caller's (one made
    // with no database): the rows of the files placed so far were committed
    // (their marks go and their files stay) or rolled back (their files go).
    void Settle(BOOL committed);
    // The open write of this thread, if any; the temporary name it gives a
    // target and remembers.
    static CPhotoWrite* Current();
    CString TempFor(const char* target);
    // Gives a copied temporary file its target name, the temporary name
    // kept as the mark of a photo not yet committed.
    BOOL Place(const char* temp, const char* target);

private:
    CDatabase* m_db;
    BOOL m_own;
    BOOL m_done;
    CPhotoWrite* m_outer;
    CStringArray m_temps, m_targets, m_placed;
};

// What killed photo writes left: a temporary file of a photo whose row was
// committed gets its name, every other temporary file (of this computer's
// processes that are gone) is removed, and rows of the box (every box when
// 0) that hold nothing but their number, box and order are deleted.
PHOTOBASE_API void ClearPhotoLeftovers(CDatabase* db, long box);

PHOTOBASE_API char* MbsTok(char* text, const char* delimiters);
PHOTOBASE_API int IsGifFile(const char* path);
PHOTOBASE_API int DeleteDirTree(const char* folder);
PHOTOBASE_API CString FormatKBSize(double kilobytes);
PHOTOBASE_API int AskAlbumFlagUpdate();

// Logins, users and rights of the database.
PHOTOBASE_API void ListSqlLogins(CDatabase* db, CStringArray& logins);
PHOTOBASE_API short AddSqlLogin(CDatabase* db, const char* login, const char* password);
PHOTOBASE_API short DropSqlLogin(CDatabase* db, const char* login);
PHOTOBASE_API short GrantTablePermissions(CDatabase* db, const char* table, const char* user, int rights);
PHOTOBASE_API int GetTablePermissions(CDatabase* db, const char* table, const char* login);
PHOTOBASE_API short GetDataFolderFromDB(CDatabase* db, CString& path);
PHOTOBASE_API void GetDefaultDomain(CDatabase* db, CString& domain);
PHOTOBASE_API void ListNtDbUsers(CDatabase* db, CStringArray& names);
PHOTOBASE_API short GrantWindowsLogin(CDatabase* db);
PHOTOBASE_API LONG RegSetClientAlias(const char* name, const char* value);
PHOTOBASE_API int ConfigDsnTrusted(const char* dsn, const char* server, int trusted);
PHOTOBASE_API LONG RegIsTrustedDsn();
