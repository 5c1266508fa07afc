// Creation of the server database: the database named after the computer,
// its settings row, the photo tables, the business masters and the
// administrator login.
#pragma once
#include <afx.h>

#include <functional>
#include <string>
#include <vector>

#include "ServerTools.h"

struct MasterFile {
    std::string csvFile;   // the owner's classification table
    int masterNo;          // its master number, used when name is empty
    CString name;          // the master's name, registered before the import
};

struct CreateRequest {
    CString database;       // the computer name
    CString shareName;      // stored in dbpath as computer\share
    CString adminLogin;     // the administrator login and its password;
    CString adminPassword;  // empty: a random one, kept by SetAdminPassword
    std::string workDir;    // TABLE.SQL and the loader's data files
    std::vector<MasterFile> masters;
    int maxLogCount = 10000;
    std::string dataFolder;  // the shared data folder: emptied when an old database is replaced
    // Told the progress of the steps: 30 database, 40 schema, 50 and two
    // more for each master, 70 masters done, 80 administrator login, 90 its
    // password kept.
    std::function<void(int)> progress;
};

// Whether the folder (or the nearest of its parents that exists) lies on a
// disk the kernel reports as removable (/sys/dev/block/MAJ:MIN of its
// device, or of the disk the partition belongs to: "removable" is 1).
// sysRoot names the sysfs folder.
HOSTADMIN_API bool OnRemovableDisk(const std::string& folder, const std::string& sysRoot = "/sys");

// Deletes everything inside the folder and nothing outside it: links are
// removed, never followed; a folder that is itself a link is left alone.
// The number of entries that could not be deleted, -1 when the folder
// cannot be read.
HOSTADMIN_API int ClearFolder(const std::string& folder);

// Brings a server database up to this version's registration scheme
// through the tables' owner (sa on the database) and the administrator
// login (both on the database): the client users' group, the entry login
// and the registration functions owned by the administrator login
// (InstallServerFunctions); the entry login's password is made and kept
// (SetEntryPassword) when none is kept yet. Safe to run again. 1 done, 0
// failed (why says why).
HOSTADMIN_API int UpgradeServerDatabase(const ServerLogin& saOnDb, const ServerLogin& adminOnDb,
                                        CString* why = nullptr);

// Asks the user a Yes/No question; true for Yes.
using AskFunction = std::function<bool(const char* question)>;

// Creates the database. When it exists already, both questions are asked
// first and nothing is changed unless both are answered Yes; then the data
// folder is emptied and only the logins the suite registered in it are
// removed with it. The job log's rows are made anew with today's date; a
// master file that is missing is named in message and fails the creation. 1 done, 2
// cancelled, -1 failed (message says what failed; a failed schema script
// or master load is reported, never success).
HOSTADMIN_API int CreateServerDatabase(const ServerLogin& sa, const CreateRequest& request, const AskFunction& ask,
                                       CString& message);
