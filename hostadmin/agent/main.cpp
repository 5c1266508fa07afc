// HostAgent: runs the server utility's jobs when they are started and on
// their schedules. One agent per server: a second one waits for the lock.
//   HostAgent [--once] [--interval seconds]
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Agent.h"
#include "ServiceCmd.h"
#include "dblink.h"

namespace {

volatile sig_atomic_t s_stop = 0;
volatile sig_atomic_t s_wake = 0;
void OnSignal(int) { s_stop = 1; }
// A program that asked for a run wakes the agent.
void OnWake(int) { s_wake = 1; }

}  // namespace

int main(int argc, char** argv)
{
    bool once = false;
    int interval = 1;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--once") == 0) once = true;
        else if (strcmp(argv[i], "--interval") == 0 && i + 1 < argc) interval = std::max(1, atoi(argv[++i]));
    }
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    signal(SIGUSR1, OnWake);
    // Work folders of tool runs that a killed agent left behind.
    RemoveStaleWorkFolders();

    ServerLogin sa;
    sa.database = (LPCTSTR)GetServerSetting("maintenance", "postgres");
    sa.user = (LPCTSTR)GetServerSetting("sa", "sa");
    CString pw;
    if (!GetSaPassword(pw)) {
        fprintf(stderr, "HostAgent: no password of the maintenance login in an owner-only store\n");
        return 2;
    }
    sa.password = (LPCTSTR)pw;
    // A running agent keeps its pid file locked; the server utility starts,
    // stops and queries it through that file.
    std::string pidFile = CServiceCmd::AgentPidFile();
    int held = -1;
    if (!once) {
        held = LockAgentPidFile(pidFile);
        if (held == -2) {
            fprintf(stderr, "HostAgent: another agent runs (%s)\n", pidFile.c_str());
            return 0;
        }
        if (held == -1) fprintf(stderr, "HostAgent: cannot write %s: %s\n", pidFile.c_str(), strerror(errno));
    }
    CString error;
    if (!EnsureAgentDatabase(sa, &error)) {
        fprintf(stderr, "HostAgent: %s\n", (LPCTSTR)error);
        return 2;
    }
    // The lock is held by a connection of its own for the agent's life.
    Cdblink lock;
    if (lock.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str())) != 0) return 2;
    for (;;) {
        if (lock.SelectSQL("SELECT CASE WHEN pg_try_advisory_lock(20113) THEN 1 ELSE 0 END") == 0 && lock.NextRec() == 0 &&
            lock.GetValue(1) == "1")
            break;
        if (once || s_stop) return 0;
        std::this_thread::sleep_for(std::chrono::seconds(interval));
    }
    AgentRecover(sa);
    do {
        // A pid file that was removed or replaced asks this agent to go.
        struct stat mine, now;
        if (held >= 0 && (fstat(held, &mine) != 0 || stat(pidFile.c_str(), &now) != 0 || mine.st_ino != now.st_ino ||
                          mine.st_dev != now.st_dev))
            break;
        s_wake = 0;
        AgentPass(sa, time(nullptr));
        if (once) break;
        for (int i = 0; i < interval * 100 && !s_stop && !s_wake; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (!s_stop);
    return 0;
}
