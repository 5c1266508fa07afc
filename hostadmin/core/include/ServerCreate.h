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
    CString adminLogin;     // the administrator login and its password
    CString adminPassword;
    std::string workDir;    // TABLE.SQL and the loader's data files
    std::vector<MasterFile> masters;
    int maxLogCount = 10000;
};

// Asks the user a Yes/No question; true for Yes.
using AskFunction = std::function<bool(const char* question)>;

// Creates the database. When it exists already, both questions are asked
// first and nothing is changed unless both are answered Yes; then only the
// logins the suite registered in it are removed with it. 1 done, 2
// cancelled, -1 failed (message says what failed; a failed schema script
// or master load is reported, never success).
HOSTADMIN_API int CreateServerDatabase(const ServerLogin& sa, const CreateRequest& request, const AskFunction& ask,
                                       CString& message);
