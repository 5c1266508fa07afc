// HostAgent: runs the server utility's jobs when they are started and on
// their schedules. One agent per server: a second one waits for the lock.
//   HostAgent [--once] [--interval seconds]
// NX_AGENT_CLOCK, when set, names a file holding the time (seconds since the
// epoch) that every pass takes as now, read again at each pass, and each pass
// then writes "pass at <time>: <runs> runs" to the output. It is for tests
// of the schedules; without it the agent runs on the system's clock.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The time the set clock reads, or 0 (no schedule is due at 0) when its
// file holds none.
time_t SetClock(const char* file)
{
    long long t = 0;
    if (FILE* f = fopen(file, "r")) {
        if (fscanf(f, "%lld", &t) != 1) t = 0;
        fclose(f);
    }
    if (t <= 0) fprintf(stderr, "HostAgent: no time in %s\n", file);
    return t > 0 ? (time_t)t : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool once = false;
    int interval = 1;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            fputs(u8"使い方: HostAgent [--once] [--interval 秒]\n"
                  u8"サーバユーティリティのジョブ（予定のバックアップと復元）を動かすサービスです。\n"
                  u8"systemd のユニット hostadmin-agent.service として動きます。\n"
                  u8"\n"
                  u8"  --once          予定を一度だけ見て終わります。\n"
                  u8"  --interval 秒   予定を見る間隔（既定は 1 秒）\n"
                  u8"  --help          この説明を表示して終わります。\n"
                  u8"  --version       版を表示して終わります。\n",
                  stdout);
            return 0;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("HostAgent (Norvix) %s\n", SUITE_VERSION);
            return 0;
        }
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
        // The server is not set up yet: exit code 78 (settings missing), on
        // which the service unit does not restart the agent.
        fprintf(stderr, "HostAgent: no password of the maintenance login in an owner-only store\n");
        return 78;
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
        const bool asked = lock.SelectSQL("SELECT CASE WHEN pg_try_advisory_lock(20113) THEN 1 ELSE 0 END") == 0;
        if (asked && lock.NextRec() == 0 && lock.GetValue(1) == "1") break;
        if (once || s_stop) return 0;
        if (!asked) {
            // The server went (a restart): said once a wait, and the lock's
            // connection opened anew after it.
            fprintf(stderr, "HostAgent: the server connection was lost (%s); trying again in %d s\n",
                    (LPCTSTR)lock.GetLastError(), interval);
            std::this_thread::sleep_for(std::chrono::seconds(interval));
            lock.CloseDB();
            lock.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str()));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::seconds(interval));
    }
    AgentRecover(sa);
    // One connection asks at every pass (a pass each second would otherwise
    // log in anew each time).
    Cdblink passes;
    do {
        // A pid file that was removed or replaced asks this agent to go.
        struct stat mine, now;
        if (held >= 0 && (fstat(held, &mine) != 0 || stat(pidFile.c_str(), &now) != 0 || mine.st_ino != now.st_ino ||
                          mine.st_dev != now.st_dev))
            break;
        s_wake = 0;
        // The lock went with its session (a server restart): another agent
        // may hold it now, so this one ends, in words, and is started again
        // by whoever runs it.
        if (lock.SelectSQL("SELECT 1") != 0) {
            fprintf(stderr, "HostAgent: the server connection was lost (%s); the agent ends\n",
                    (LPCTSTR)lock.GetLastError());
            return 3;
        }
        const char* clock = getenv("NX_AGENT_CLOCK");
        bool setClock = clock && *clock;
        time_t passTime = setClock ? SetClock(clock) : time(nullptr);
        int made = AgentPass(sa, passTime, &passes);
        if (setClock) {
            printf("pass at %lld: %d runs\n", (long long)passTime, made);
            fflush(stdout);
        }
        if (once) break;
        for (int i = 0; i < interval * 100 && !s_stop && !s_wake; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (!s_stop);
    return 0;
}
