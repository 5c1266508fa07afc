// Network services of the suite: folder shares of this computer, the
// connection of network folders ("\\server\share"), the computers of the
// network, name lookup and ICMP echo.
//
// Shares live in a share table of this computer
// ($XDG_CONFIG_HOME/nxsuite/net/shares.ini, "name=folder" lines). Network
// folders map to local mount points through
// $XDG_CONFIG_HOME/nxsuite/net/unc.ini ("\\SERVER\share=/mount/point");
// this computer's own shares map to their folders. The computers of the
// network are this computer and the servers named in the map.
#pragma once
#include <string>
#include <vector>

namespace net {

// Win32 and network API codes the callers test.
enum {
    kOk = 0,
    kAccessDenied = 5,
    kBadNetPath = 53,
    kInvalidParameter = 87,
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
// Connects a network folder: 0 when its mapped folder can be used, else
// kBadNetPath (no mapping or folder) or kAccessDenied.
int AddConnection(const std::string& remote, const std::string& user, const std::string& password);
int CancelConnection(const std::string& remote);

// Name lookup: the first IPv4 address of a host name as text.
bool ResolveHost(const std::string& host, std::string& address);
// ICMP echo through an unprivileged ICMP socket. 0 when answered (the round
// trip in rttMs), 11010 (timed out), or another error code.
int Ping(const std::string& address, int timeoutMs, int& rttMs, std::string* error = nullptr);

}  // namespace net
