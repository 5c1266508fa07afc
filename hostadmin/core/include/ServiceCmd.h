// The two services the server utility switches:
//   "MSSQLServer"    the database server's cluster, run with pg_ctl (by
//                    full path from the server's tools) on the data folder
//                    that "[server] datadir" names;
//   "SQLServerAgent" the job agent HostAgent of the program folder, found
//                    through its pid file ("[server] agentpid", else
//                    HostAgent.pid in the system settings folder), which
//                    the running agent keeps locked.
// The start type ("-auto", "-demand") is kept in the layer's machine store
// under SYSTEM\CurrentControlSet\Services\<name>, value "Start" (2
// automatic, 3 on demand). So that an automatic service starts at boot, it
// is also written as a systemd unit (a system unit when run as root, a user
// unit otherwise) and enabled or disabled through systemctl; a machine
// without systemctl keeps the start type and says so (NoServiceManager).
//
// Settings of "[server]": "systemctl" the service manager's program (else
// $NX_SYSTEMCTL, where an empty value means none, else /usr/bin/systemctl
// or /bin/systemctl); "unitdir" the folder of the unit files (else
// $NX_SERVICE_UNIT_DIR, else /etc/systemd/system for root and
// $XDG_CONFIG_HOME/systemd/user otherwise).
#pragma once
#include <afx.h>

#include <string>
#include <vector>

#include "ServerTools.h"

struct ServiceName {
    const char* name;
    const char* display = nullptr;
};

class HOSTADMIN_API CServiceCmd {
public:
    enum State { Running, Stopped, Missing };
    enum Result {
        Done = 0,
        AlreadyRunning,   // a start found it running
        NotRunning,       // a stop found it stopped
        NotInstalled,     // unknown service, no data folder or no program
        Failed,           // the tool or the program failed; see Error()
        NoServiceManager, // start type kept, but nothing starts it at boot
    };

    explicit CServiceCmd(const ServiceName& name);

    // The command words, found anywhere in the text: "-auto", "-demand",
    // "-start" (waits until it runs), "-stop" (does not wait). Always 0;
    // the result of the last word is LastResult().
    int RunCommand(const char* command);

    State Query();
    Result Start();
    // Asks the service to stop; with waitSeconds > 0 also waits that long
    // for it to be gone (Failed when it is not).
    Result Stop(int waitSeconds = 0);
    Result SetStartType(bool automatic);
    // TRUE when the start type is automatic: the unit enabled in the
    // service manager, or without one the kept start type.
    BOOL IsAutomatic();

    // The service's unit file name and its text as SetStartType writes it
    // (empty, with Error() set, when the service cannot be written as one).
    std::string UnitName() const;
    std::string UnitText();
    static std::string UnitFolder();
    // The service manager's program; empty when there is none.
    static std::string ServiceManager();

    Result LastResult() const { return m_last; }
    const std::string& Error() const { return m_error; }

    static const char* DatabaseServer() { return "MSSQLServer"; }
    static const char* Agent() { return "SQLServerAgent"; }
    // Where the agent keeps its pid file.
    static std::string AgentPidFile();

private:
    bool IsAgent() const;
    bool IsServer() const;
    Result WriteUnit();
    Result ManagerRun(const std::vector<std::string>& args);
    std::string m_name;
    std::string m_display;
    Result m_last = Done;
    std::string m_error;
};

// For the agent itself: takes the pid file's lock and writes this
// process's number into it: the descriptor, held for the process's life;
// -2 when another agent holds it, -1 when the file cannot be made.
HOSTADMIN_API int LockAgentPidFile(const std::string& path);

// Asks the running agent (if any) to look for requested runs now.
HOSTADMIN_API void WakeAgent();
