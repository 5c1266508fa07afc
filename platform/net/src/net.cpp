/*
 * Keeps shares, network folder mappings and connections as rows of small text tables, and does
 * IPv4 name lookup and ICMP echo with sockets. No table is cached: each operation reads its file
 * anew, and a change writes the whole table back through WriteTable. Network paths are first split
 * by SplitUnc into server, share and rest; MapUncPath then finds the local folder, in the share
 * table for this computer or else in the map. AddConnection builds on that result but records the
 * connection in a separate session table, which CancelConnection and IsConnected consult without
 * looking at the folder.
 */
#include "net/net.h"
#include "paths.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace net {

namespace {

// An empty XDG_CONFIG_HOME counts as unset. The fallback is .config under HOME, or under /tmp when
// HOME is missing too.
std::string ConfigDir()
{
    const char* x = getenv("XDG_CONFIG_HOME");
    std::string base = x && *x ? x : std::string(getenv("HOME") ? getenv("HOME") : "/tmp") + "/.config";
    return base + "/nxsuite/net";
}

// Changes ASCII letters alone and keeps the length, so an offset found in the upper-case text is
// valid in the original as well. Bytes of UTF-8 characters stay as they are, which makes accented
// letters compare by exact case.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// The user's session: connections end with it.
std::string SessionDir()
{
    const char* x = getenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the connection list falls back to the configuration folder, beside
    // the share table.
    return x && *x ? std::string(x) + "/nxsuite/net" : ConfigDir();
}

// "key=value" lines; keys compare without regard to case.
std::vector<std::pair<std::string, std::string>> ReadTable(const std::string& file,
                                                           const std::string& dir = ConfigDir())
{
    std::vector<std::pair<std::string, std::string>> out;
    // A file that does not exist yet fails to open and gives an empty table, the same as one with
    // no rows.
    std::ifstream f(dir + "/" + file);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first equals sign splits the line, so "A=/x=y" gives key "A" and value "/x=y". Rows
        // keep their file order, duplicates included.
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

// Replaces the whole file with the given rows. Comment lines that ReadTable skipped are not among
// them, so they disappear at the first change.
bool WriteTable(const std::string& file, const std::vector<std::pair<std::string, std::string>>& rows,
                const std::string& dir = ConfigDir())
{
    // Create the folder levels with owner-only rights.
    std::string path;
    // Starting at 1 passes over the leading slash: "/a/b" makes "/a", then "/a/b". The result of
    // mkdir is ignored because existing levels fail as well; a folder that is really missing shows
    // up when the temporary file cannot be opened.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            path = dir.substr(0, i);
            mkdir(path.c_str(), 0700);
        }
    }
    // The temporary file lies in the target's own folder so that rename stays within one file
    // system and replaces the old table in one step. The inner block closes the stream, and so
    // flushes it, before the rename.
    std::string tmp = dir + "/" + file + ".tmp";
    {
        std::ofstream f(tmp, std::ios::trunc);
        if (!f) return false;
        for (const auto& r : rows) f << r.first << "=" << r.second << "\n";
        if (!f) return false;
    }
    return rename(tmp.c_str(), (dir + "/" + file).c_str()) == 0;
}

bool IsDir(const std::string& p)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ComputerName()
{
    char host[256] = {0};
    // The last byte of the zeroed buffer is withheld from gethostname, so the text is terminated
    // even when the name is cut. "office-pc.lan" becomes "OFFICE-PC".
    gethostname(host, sizeof host - 1);
    std::string h = host;
    size_t dot = h.find('.');
    if (dot != std::string::npos) h.resize(dot);
    return Upper(h).substr(0, 15);
}

int AddShare(const std::string& name, const std::string& folder)
{
    if (name.empty()) return kInvalidParameter;
    std::string dir = PosixPath(folder);
    // The folder is checked before the name, so a missing folder is reported even when the share
    // name is also taken.
    if (!IsDir(dir)) return kDirectoryNotFound;
    auto rows = ReadTable("shares.ini");
    for (const auto& r : rows)
        if (Upper(r.first) == Upper(name)) return kDuplicateShare;
    rows.emplace_back(Upper(name), dir);
    return WriteTable("shares.ini", rows) ? kOk : kAccessDenied;
}

int DelShare(const std::string& name)
{
    auto rows = ReadTable("shares.ini");
    for (size_t i = 0; i < rows.size(); ++i) {
        if (Upper(rows[i].first) == Upper(name)) {
            rows.erase(rows.begin() + i);
            return WriteTable("shares.ini", rows) ? kOk : kAccessDenied;
        }
    }
    return kShareNotFound;
}

std::vector<std::string> EnumShares(const std::string& server)
{
    std::vector<std::string> out;
    std::string s = server;
    while (!s.empty() && s[0] == '\\') s.erase(0, 1);
    if (s.empty() || Upper(s) == ComputerName()) {
        for (const auto& r : ReadTable("shares.ini")) out.push_back(r.first);
        return out;
    }
    // The closing backslash belongs to the prefix: without it a query for "SRV" would also match
    // the rows of "SRV2". The share name is cut from the original key and so keeps its spelling.
    std::string prefix = "\\\\" + Upper(s) + "\\";
    for (const auto& r : ReadTable("unc.ini")) {
        std::string key = Upper(r.first);
        if (key.compare(0, prefix.size(), prefix) == 0) out.push_back(r.first.substr(prefix.size()));
    }
    return out;
}

std::string ShareFolder(const std::string& name)
{
    for (const auto& r : ReadTable("shares.ini"))
        if (Upper(r.first) == Upper(name)) return r.second;
    return std::string();
}

// This computer comes first, then each mapped server once in map order, however many of its shares
// are listed.
std::vector<std::string> EnumComputers()
{
    std::vector<std::string> out{ComputerName()};
    for (const auto& r : ReadTable("unc.ini")) {
        std::string k = r.first;
        if (k.compare(0, 2, "\\\\") != 0) continue;
        size_t end = k.find('\\', 2);
        std::string server = Upper(k.substr(2, end == std::string::npos ? std::string::npos : end - 2));
        bool seen = false;
        for (const auto& o : out) seen = seen || o == server;
        if (!seen) out.push_back(server);
    }
    return out;
}

namespace {

// "\\server\share\rest" split; false when the text is no network path.
bool SplitUnc(const std::string& unc, std::string& server, std::string& share, std::string& rest)
{
    std::string u = unc;
    for (char& c : u)
        if (c == '/') c = '\\';
    // For "\\srv\docs\a", s1 is 5 and s2 is 10: server "SRV", share "docs", rest "\a". The server
    // comes back in upper case, the share as typed, and callers rely on this when they build keys.
    // A lone trailing backslash counts as no rest. The outputs may already be filled when the
    // result is false for an empty share.
    if (u.compare(0, 2, "\\\\") != 0) return false;
    size_t s1 = u.find('\\', 2);
    if (s1 == std::string::npos || s1 == 2) return false;
    size_t s2 = u.find('\\', s1 + 1);
    server = Upper(u.substr(2, s1 - 2));
    share = u.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
    rest = s2 == std::string::npos ? std::string() : u.substr(s2);
    while (rest == "\\") rest.clear();
    return !share.empty();
}

// Compares exactly, so the server must already be in upper case, as SplitUnc returns it.
bool IsKnownServer(const std::string& server)
{
    for (const auto& c : EnumComputers())
        if (c == server) return true;
    return false;
}

}  // namespace

std::string MapUncPath(const std::string& unc)
{
    std::string server, share, rest;
    if (!SplitUnc(unc, server, share, rest)) return std::string();
    std::string base;
    if (server == ComputerName()) base = ShareFolder(share);
    // Also reached for this computer's own name when the share table has no such share, so the map
    // can supply one. The loop does not stop at a match: the last of several equal keys wins.
    if (base.empty()) {
        std::string key = Upper("\\\\" + server + "\\" + share);
        for (const auto& r : ReadTable("unc.ini"))
            if (Upper(r.first) == key) base = r.second;
    }
    if (base.empty()) return std::string();
    return PosixPath(base + rest);
}

int SetUncMapping(const std::string& remote, const std::string& folder)
{
    std::string server, share, rest;
    if (!SplitUnc(remote, server, share, rest) || !rest.empty()) return kBadNetPath;
    // Trailing slashes go because MapUncPath appends a rest that begins with its own separator.
    // The root folder "/" is kept.
    std::string dir = PosixPath(folder);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!IsDir(dir)) return kDirectoryNotFound;
    const std::string key = "\\\\" + server + "\\" + share;
    auto rows = ReadTable("unc.ini");
    bool replaced = false;
    // Updates every row with this key, so duplicates cannot leave an old folder in force.
    for (auto& r : rows)
        if (Upper(r.first) == Upper(key)) {
            r.second = dir;
            replaced = true;
        }
    if (!replaced) rows.emplace_back(key, dir);
    return WriteTable("unc.ini", rows) ? kOk : kAccessDenied;
}

int AddConnection(const std::string& remote, const std::string& user, const std::string&)
{
    std::string server, share, rest;
    if (!SplitUnc(remote, server, share, rest)) return kBadNetPath;
    std::string path = MapUncPath(remote);
    // No mapping has two causes: a server that is known lacks the share, while an unknown one is a
    // bad path.
    if (path.empty()) return IsKnownServer(server) ? kBadNetName : kBadNetPath;
    if (!IsDir(path)) return kBadNetPath;
    // Read permission is needed to list the folder and execute permission to enter it. The
    // password parameter is unnamed and plays no part.
    if (access(path.c_str(), R_OK | X_OK) != 0) return kAccessDenied;
    // One login per server and session, as the network client keeps it.
    const std::string key = "\\\\" + server + "\\" + Upper(share);
    const std::string prefix = "\\\\" + server + "\\";
    auto rows = ReadTable("connections.ini", SessionDir());
    // The whole table is checked for a conflict before an existing row is accepted. With
    // "\\SRV\DOCS=a" recorded, connecting "\\SRV\DATA" as "b" gives 1219, and so does "\\SRV\DOCS"
    // as "b". Logins compare with regard to case.
    for (const auto& r : rows)
        if (Upper(r.first).compare(0, prefix.size(), prefix) == 0 && r.second != user) return kCredentialConflict;
    // Connecting again under the same login succeeds without adding a second row.
    for (const auto& r : rows)
        if (Upper(r.first) == key) return kOk;
    rows.emplace_back(key, user);
    return WriteTable("connections.ini", rows, SessionDir()) ? kOk : kAccessDenied;
}

// Removes the record and leaves the mapping and the folder alone, so it works even when the folder
// can no longer be reached.
int CancelConnection(const std::string& remote)
{
    std::string server, share, rest;
    if (!SplitUnc(remote, server, share, rest)) return kNotConnected;
    const std::string key = "\\\\" + server + "\\" + Upper(share);
    auto rows = ReadTable("connections.ini", SessionDir());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (Upper(rows[i].first) == key) {
            rows.erase(rows.begin() + i);
            return WriteTable("connections.ini", rows, SessionDir()) ? kOk : kAccessDenied;
        }
    }
    return kNotConnected;
}

bool IsConnected(const std::string& remote)
{
    std::string server, share, rest;
    if (!SplitUnc(remote, server, share, rest)) return false;
    const std::string key = "\\\\" + server + "\\" + Upper(share);
    for (const auto& r : ReadTable("connections.ini", SessionDir()))
        if (Upper(r.first) == key) return true;
    return false;
}

bool ResolveHost(const std::string& host, std::string& address)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    struct addrinfo* res = nullptr;
    // The hints restrict the answer to IPv4, which the cast to sockaddr_in below depends on. On
    // failure address keeps its old value.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    char buf[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &reinterpret_cast<struct sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
    freeaddrinfo(res);
    address = buf;
    return true;
}

int Ping(const std::string& address, int timeoutMs, int& rttMs, std::string* error, int* ttl)
{
    struct sockaddr_in to;
    memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    // Accepts dotted IPv4 text and no host names; those go through ResolveHost first.
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        if (error) *error = "invalid address";
        return 11010 + 8;   // IP_BAD_DESTINATION
    }
    // An unprivileged ICMP socket where the system allows one, else a raw
    // socket (with the capability to open it).
    bool raw = false;
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) {
        fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = fd >= 0;
    }
    if (fd < 0) {
        if (error) *error = strerror(errno);
        return 11050;   // IP_GENERAL_FAILURE: unprivileged ICMP is not allowed
    }
    struct icmphdr req;
    memset(&req, 0, sizeof req);
    req.type = ICMP_ECHO;
    req.un.echo.sequence = htons(1);
    // On an unprivileged ICMP socket Linux puts its own identifier in place of this one.
    req.un.echo.id = htons((uint16_t)getpid());
    char packet[64] = {0};
    memcpy(packet, &req, sizeof req);
    memcpy(packet + sizeof req, "nxsuite echo", 12);
    if (raw) {
        // Raw sockets need the checksum; the kernel fills it for ICMP sockets.
        uint32_t sum = 0;
        const uint16_t* w = reinterpret_cast<const uint16_t*>(packet);
        // The Internet checksum is summed while its own field is still zero. Header and text are 8
        // + 12 = 20 bytes, ten whole words; a text of odd length would need padding. Carries are
        // then folded back: 0x1FFFE becomes 0xFFFE + 1 = 0xFFFF.
        for (size_t i = 0; i < (sizeof req + 12) / 2; ++i) sum += w[i];
        while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
        reinterpret_cast<struct icmphdr*>(packet)->checksum = (uint16_t)~sum;
    }
    // The reply's time-to-live: in the IP header a raw socket receives, else
    // handed over beside the data.
    int on = 1;
    if (!raw) setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
    auto t0 = std::chrono::steady_clock::now();
    if (sendto(fd, packet, sizeof req + 12, 0, reinterpret_cast<struct sockaddr*>(&to), sizeof to) < 0) {
        if (error) *error = strerror(errno);
        close(fd);
        return 11050;
    }
    int status = 11010;   // IP_REQ_TIMED_OUT
    for (;;) {
        // The time left is worked out anew for each packet, so unrelated packets cannot prolong
        // the wait: with 1000 ms and one arriving after 300, the next poll waits 700.
        int left = timeoutMs - (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - t0).count();
        struct pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char reply[256];
        char control[CMSG_SPACE(sizeof(int)) * 2];
        struct iovec iov = {reply, sizeof reply};
        struct msghdr msg;
        memset(&msg, 0, sizeof msg);
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = recvmsg(fd, &msg, 0);
        // The low four bits of the first byte give the IP header's length in 32-bit words: 5 means
        // the ICMP part starts at byte 20.
        size_t off = raw && n > 0 ? (size_t)((reply[0] & 0x0F) * 4) : 0;   // raw replies carry the IP header
        // The cast keeps the comparison signed, so the -1 of a failed recvmsg does not pass as a
        // large size. Short packets and other ICMP types go round the loop again.
        if (n >= (ssize_t)(off + sizeof(struct icmphdr)) &&
            reinterpret_cast<struct icmphdr*>(reply + off)->type == ICMP_ECHOREPLY) {
            status = 0;
            // Stays -1 when no control message carries the time-to-live.
            int replyTtl = -1;
            if (raw) {
                replyTtl = (unsigned char)reply[8];
            } else {
                for (struct cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                        memcpy(&replyTtl, CMSG_DATA(c), sizeof replyTtl);
            }
            if (ttl) *ttl = replyTtl;
            // Whole milliseconds, rounded down, so an answer in under one gives 0. Without a reply
            // rttMs is left unchanged.
            rttMs = (int)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                        .count();
            break;
        }
    }
    if (status != 0 && error) *error = "Request timed out.";
    close(fd);
    return status;
}

}  // namespace net
