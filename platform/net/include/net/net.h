// Network services of the suite: folder shares of this computer, the
// connection of network folders ("\\server\share"), the computers of the
// network, name lookup and ICMP echo.
//
// Shares live in a share table of this computer
// ($XDG_CONFIG_HOME/nxsuite/net/shares.ini, "name=folder" lines). Network
// folders map to local mount points through
// $XDG_CONFIG_HOME/nxsuite/net/unc.ini ("\\SERVER\share=/mount/point");
// this computer's own shares map to their folders. The computers of the
// network are this computer and the servers named in the map. The network
// folders this user connected are listed, for the user's session, in
// $XDG_RUNTIME_DIR/nxsuite/net/connections.ini ("\\SERVER\share=login").
#pragma once
#include <string>
#include <vector>

namespace net {

// Win32 and network API codes the callers test.
enum {
    kOk = 0,
    kAccessDenied = 5,
    kNotSupported = 50,
    kBadNetPath = 53,          // the server is not known
    kBadNetName = 67,          // the server has no such share
    kInvalidParameter = 87,
    kNoneMapped = 1332,        // no account or group of that name
    kCredentialConflict = 1219,   // the server is connected under another login
    kNotConnected = 2250,      // NERR_UseNotFound
    kDirectoryNotFound = 2116,   // NERR_UnknownDevDir
    kDuplicateShare = 2118,      // NERR_DuplicateShare
    kShareNotFound = 2310        // NERR_NetNameNotFound
};

// This computer's name, upper case, at most 15 characters.
std::string ComputerName();

int AddShare(const std::string& name, const std::string& folder);
int DelShare(const std::string& name);
// The shares of a computer (empty or this computer's name: the local table).
std::vector<std::string> EnumShares(const std::string& server);
// The folder behind a share of this computer, empty when there is none.
std::string ShareFolder(const std::string& name);

std::vector<std::string> EnumComputers();

// Maps "\\server\share\rest" to a local path; empty when not mapped.
std::string MapUncPath(const std::string& unc);
// Records in the map file where a network folder ("\\server\share",
// nothing below it) is reached on this computer, replacing an earlier entry
// of it: 0, kBadNetPath when the text is no network folder,
// kDirectoryNotFound when the folder does not exist, kAccessDenied when the
// map cannot be written.
int SetUncMapping(const std::string& remote, const std::string& folder);
// Connects a network folder ("\\server\share", nothing below it): 0 when
// its mapped folder can be used and the connection is recorded, else
// kBadNetPath (unknown server or missing folder), kBadNetName (no such
// share), kAccessDenied, or kCredentialConflict when another share of the
// server is connected under another login.
int AddConnection(const std::string& remote, const std::string& user, const std::string& password);
// Ends the connection: 0, or kNotConnected when there was none.
int CancelConnection(const std::string& remote);
bool IsConnected(const std::string& remote);

// Folder rights as POSIX access lists. Whether the file system that holds
// the path (or would hold it) keeps access lists.
bool SupportsAcl(const std::string& path);
// Gives an account or group (a group of that name first) the rights
// (bits 4 read, 2 write, 1 execute) on a folder and on everything below it,
// and makes them the default of every folder so that new files and
// folders inherit them; the folders' other entries become defaults too.
// Files get execute only where their owner has it. 0, or kInvalidParameter
// (empty folder or account, no rights), kNoneMapped, 3 (path not found),
// kAccessDenied or kNotSupported; the first error when several occur.
int GrantFolderAccess(const std::string& folder, const std::string& account, int rights);

// Name lookup: the first IPv4 address of a host name as text.
bool ResolveHost(const std::string& host, std::string& address);
// ICMP echo through an unprivileged ICMP socket. 0 when answered (the round
// trip in rttMs, the reply's time-to-live in *ttl), 11010 (timed out), or
// another error code.
int Ping(const std::string& address, int timeoutMs, int& rttMs, std::string* error = nullptr, int* ttl = nullptr);

}  // namespace net
