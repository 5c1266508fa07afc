// Backup and restore of the server database and its data folder.
//
// A backup is a pair: the database dump (a custom-format dump of the
// server's dump tool, kept under the ".bak" name the user chose) and the
// copy of the data folder in "BackupPicture" of the data backup folder,
// whose "_backup.inf" names the dump and its digest. A new pair is written
// beside the old one and swapped in last; a restore takes a pair whose
// digest matches and refuses anything else.
#pragma once
#include <afx.h>

#include <string>
#include <vector>

#include "ServerTools.h"

class Cdblink;

struct BackupPaths {
    std::string dumpFile;        // the ".bak" file
    std::string pictureBackup;   // the data backup folder (holding "BackupPicture")
};

// The digest text recorded for a dump: its size and a 64-bit hash.
HOSTADMIN_API std::string DumpDigest(const std::string& file);

// Writes the dump of the database (login.database) next to the old one.
HOSTADMIN_API ToolResult DumpDatabase(const ServerLogin& login, const std::string& file);
// Copies a folder's contents (sub-folders included) into a new folder.
HOSTADMIN_API bool CopyFolder(const std::string& from, const std::string& to, std::string* error);

// Drops a database (WITH (FORCE)), its name as the server has it; TRUE
// once the server has none. The server process of a session that was just
// closed can still be there when the drop comes, and the maintenance login
// may not end another login's process, so the drop fails then: it is tried
// again every 200 ms, on a new connection to login's database, for up to
// patienceSeconds (the link is opened so when it is not open). A drop that
// still fails gives the server's reason and leaves the link closed.
HOSTADMIN_API bool DropDatabaseWhenFree(Cdblink& link, const ServerLogin& login, const std::string& name,
                                        int patienceSeconds, CString* reason = nullptr);

class HOSTADMIN_API CServerBackup {
public:
    // sa: the maintenance login; database: the server database's name.
    CServerBackup(const ServerLogin& sa, const CString& database);

    // Puts an interrupted swap of an earlier backup right (a pair half
    // swapped goes back to the whole one) and removes unfinished files.
    void Recover(const BackupPaths& paths);

    // The dump and the picture copy of the data folder; the database is
    // read-only meanwhile, on every path. 1 done, -1 failed (message).
    // steps (optional) receives "dump" and "copy" as they finish, for the
    // agent's history.
    int Backup(const BackupPaths& paths, const std::string& dataFolder, CString& message);

    // The pair to restore: the dump and the picture folder whose record
    // matches it, or false when none does.
    bool FindPair(const BackupPaths& paths, std::string& dump, std::string& pictures) const;

    // Sessions of other programs on the database ("login (program)").
    std::vector<std::string> OtherSessions(const std::string& database) const;

    // Restores the pair into the database of this computer's name: refused
    // while other sessions use the database; the dump fills a new database
    // that takes the old one's place only when whole, and the picture copy
    // replaces the data folder the same way. 1 done, -1 failed or refused.
    int Restore(const BackupPaths& paths, const std::string& dataFolder, CString& message);

    // The phases of a backup, as the agent's steps run them: the dump
    // beside the old one; the picture copy with its record, and the swap.
    int DumpPhase(const BackupPaths& paths, CString& message);
    int CopyPhase(const BackupPaths& paths, const std::string& dataFolder, CString& message);
    // The phases of a restore: the database, then the data folder.
    int RestoreDatabase(const BackupPaths& paths, CString& message);
    int RestorePictures(const BackupPaths& paths, const std::string& dataFolder, CString& message);
    // Starts copying the pair's picture folder beside the data folder while
    // the database is restored; RestorePictures then only waits for it and
    // swaps. A copy nobody took is removed by FinishPictureCopies.
    void StartPictureCopy(const BackupPaths& paths, const std::string& dataFolder);
    static void FinishPictureCopies();
    // The databases a restore replaced are dropped here, after the restore
    // has reported its end (the agent calls it once the run is over).
    static void DropReplacedDatabases(const ServerLogin& sa);
    // Read-only signal of the database (new sessions only write nothing).
    bool SetReadOnly(bool on);
    bool SetMaintenance(bool on);

    // Clears the read-only and maintenance signals (after a failed or
    // killed job).
    void ClearSignals();

private:
    ServerLogin m_sa;
    CString m_database;
};
