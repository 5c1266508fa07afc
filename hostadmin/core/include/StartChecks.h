// What the server utility checks and signals when it starts: its mode, the
// clients still connected and the document tools still in use, the exit
// requests to the clients, and the maintenance signal that keeps the photo
// programs off the database while it runs.
#pragma once
#include <afx.h>

#include <functional>
#include <string>
#include <vector>

#include "ServerTools.h"

enum HostAdminMode { kModeAll = 0, kModeCreate = 1, kModeUsers = 2, kModeConvert = 3 };

// The mode of a command line's first word (any case); install is set for
// "INITDB".
HOSTADMIN_API int ParseHostAdminMode(const CString& commandLine, bool& install);

// Walks the document lock files below the data folder's "documents": the
// first ".lck" file of a folder decides for it. A lock whose host is a
// connected client (isClient) is in use: 1 with the user text; a lock of
// a host that is gone is stale and deleted; an unreadable lock counts as
// in use. 0 when nothing is in use.
HOSTADMIN_API int CheckDocumentLocks(const std::string& dataFolder,
                                     const std::function<bool(const CString& host)>& isClient, CString& user);

// The users with a photo program connected ("『name』" each), the
// administrator login left out.
HOSTADMIN_API CString RunningClients(const ServerLogin& admin, const CString& adminLogin);

// Writes the exit request for every entry of the client table; 1 when
// every write ran.
HOSTADMIN_API int SendExitRequest(const ServerLogin& admin);

// The maintenance signal of the database, by which the photo programs
// refuse to connect; false when it could not be set.
HOSTADMIN_API bool SetDenyOption(const ServerLogin& sa, bool on);
