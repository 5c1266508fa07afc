#include "ServiceCmd.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "dblink.h"
#include "win/pathmap.h"
#include "win/registry.h"

namespace {

const char* const kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";
const DWORD kAutoStart = 2;
const DWORD kDemandStart = 3;

// The process number in a pid file that its agent holds locked; 0 when no
// agent holds it.
pid_t LockedPid(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    pid_t pid = 0;
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        char buf[32] = {0};
        ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
        pid = n > 0 ? (pid_t)atol(buf) : 0;
        if (pid <= 0) pid = -1;  // held, but the number is not written yet
    }
    close(fd);
    return pid;
}

std::string AgentProgram() { return win::ProgramFolder() + "/HostAgent"; }

std::string PgCtl() { return ServerToolDir() + "/pg_ctl"; }

std::string DataDir() { return (LPCTSTR)GetServerSetting("datadir"); }

// Runs pg_ctl on the data folder. The server refuses to run as root, so
// an administrator working as root runs it as the folder's owner.
ToolResult PgCtlRun(std::vector<std::string> args)
{
    std::string dir = DataDir();
    args.insert(args.begin() + 1, {"-D", dir});
    struct stat st;
    if (geteuid() == 0 && stat(dir.c_str(), &st) == 0 && st.st_uid != 0) {
        struct passwd* owner = getpwuid(st.st_uid);
        const char* runuser = access("/usr/sbin/runuser", X_OK) == 0 ? "/usr/sbin/runuser" : "/sbin/runuser";
        if (!owner) {
            ToolResult r;
            r.errors = "the data folder's owner is unknown";
            return r;
        }
        args.insert(args.begin(), {"-u", owner->pw_name, "--", PgCtl()});
        return RunTool(runuser, args);
    }
    return RunTool(PgCtl(), args);
}

}  // namespace

std::string CServiceCmd::AgentPidFile()
{
    CString path = GetServerSetting("agentpid");
    return path.IsEmpty() ? ServerSettingsFolder() + "/HostAgent.pid" : std::string((LPCTSTR)path);
}

void WakeAgent()
{
    pid_t pid = LockedPid(CServiceCmd::AgentPidFile());
    if (pid > 0) kill(pid, SIGUSR1);
}

int LockAgentPidFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -2;
    }
    char buf[32];
    int n = snprintf(buf, sizeof buf, "%ld\n", (long)getpid());
    if (ftruncate(fd, 0) != 0 || pwrite(fd, buf, (size_t)n, 0) != n) {
        close(fd);
        return -1;
    }
    return fd;
}

CServiceCmd::CServiceCmd(const ServiceName& name) : m_name(name.name ? name.name : ""), m_display(name.display ? name.display : "") {}

bool CServiceCmd::IsAgent() const { return strcasecmp(m_name.c_str(), Agent()) == 0; }
bool CServiceCmd::IsServer() const { return strcasecmp(m_name.c_str(), DatabaseServer()) == 0; }

int CServiceCmd::RunCommand(const char* command)
{
    std::string text = command ? command : "";
    if (text.find("-auto") != std::string::npos) m_last = SetStartType(true);
    if (text.find("-demand") != std::string::npos) m_last = SetStartType(false);
    if (text.find("-start") != std::string::npos) m_last = Start();
    if (text.find("-stop") != std::string::npos) m_last = Stop();
    return 0;
}

CServiceCmd::State CServiceCmd::Query()
{
    m_error.clear();
    if (IsAgent()) {
        if (access(AgentProgram().c_str(), X_OK) != 0) {
            m_error = "no program " + AgentProgram();
            return Missing;
        }
        return LockedPid(AgentPidFile()) != 0 ? Running : Stopped;
    }
    if (IsServer()) {
        std::string dir = DataDir();
        if (dir.empty()) {
            m_error = "no data folder named ([server] datadir)";
            return Missing;
        }
        // pg_ctl status: 0 running, 3 not running, 4 no usable data folder.
        ToolResult r = PgCtlRun({"status"});
        if (r.exitCode == 0) return Running;
        if (r.exitCode == 3) return Stopped;
        m_error = r.errors.empty() ? "pg_ctl status failed" : r.errors;
        return Missing;
    }
    m_error = "unknown service " + m_name;
    return Missing;
}

CServiceCmd::Result CServiceCmd::Start()
{
    State state = Query();
    if (state == Missing) return NotInstalled;
    if (state == Running) return AlreadyRunning;
    if (IsServer()) {
        std::string dir = DataDir();
        ToolResult r = PgCtlRun({"start", "-w", "-t", "120", "-l", dir + "/hostadmin-start.log"});
        if (r.Ok()) return Done;
        m_error = r.errors.empty() ? "pg_ctl start failed" : r.errors;
        return Failed;
    }

    // The agent runs on its own: a new session, detached from this
    // process; its output goes to a log beside the pid file.
    std::string program = AgentProgram();
    std::string pidFile = AgentPidFile();
    std::string log = pidFile + ".log";
    int pidPipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0) {
        m_error = strerror(errno);
        return Failed;
    }
    pid_t first = fork();
    if (first < 0) {
        m_error = strerror(errno);
        close(pidPipe[0]);
        close(pidPipe[1]);
        return Failed;
    }
    if (first == 0) {
        setsid();
        pid_t agent = fork();
        if (agent == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (in >= 0) dup2(in, 0);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execl(program.c_str(), program.c_str(), (char*)nullptr);
            _exit(127);
        }
        ssize_t ignored = write(pidPipe[1], &agent, sizeof agent);
        (void)ignored;
        _exit(agent > 0 ? 0 : 1);
    }
    close(pidPipe[1]);
    pid_t agent = -1;
    if (read(pidPipe[0], &agent, sizeof agent) != (ssize_t)sizeof agent) agent = -1;
    close(pidPipe[0]);
    int status = 0;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    if (agent <= 0) {
        m_error = "cannot start " + program;
        return Failed;
    }
    // Running once the agent holds its pid file; an agent that ended
    // before that could not start (its reason is in the log).
    for (int i = 0; i < 300; ++i) {
        pid_t holder = LockedPid(pidFile);
        if (holder == agent) return Done;
        if (kill(agent, 0) != 0 && errno == ESRCH) {
            m_error = holder > 0 ? "another agent runs" : "HostAgent ended at its start; see " + log;
            return holder > 0 ? AlreadyRunning : Failed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_error = "HostAgent did not take its pid file " + pidFile;
    return Failed;
}

CServiceCmd::Result CServiceCmd::Stop(int waitSeconds)
{
    State state = Query();
    if (state == Missing) return NotInstalled;
    if (state == Stopped) return NotRunning;
    if (IsServer()) {
        std::vector<std::string> args = {"stop", "-m", "fast"};
        if (waitSeconds > 0) args.insert(args.end(), {"-w", "-t", std::to_string(waitSeconds)});
        else args.push_back("-W");
        ToolResult r = PgCtlRun(args);
        if (r.Ok()) return Done;
        m_error = r.errors.empty() ? "pg_ctl stop failed" : r.errors;
        return Failed;
    }
    pid_t pid = LockedPid(AgentPidFile());
    if (pid <= 0 || kill(pid, SIGTERM) != 0) {
        m_error = pid <= 0 ? "the agent's pid file holds no number" : strerror(errno);
        return Failed;
    }
    for (int i = 0; i < waitSeconds * 20; ++i) {
        if (LockedPid(AgentPidFile()) == 0) return Done;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitSeconds > 0) {
        m_error = "the agent did not end";
        return Failed;
    }
    return Done;
}

CServiceCmd::Result CServiceCmd::SetStartType(bool automatic)
{
    if (!IsAgent() && !IsServer()) {
        m_error = "unknown service " + m_name;
        return NotInstalled;
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, (kServicesKey + m_name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS) {
        m_error = "cannot open the service's key";
        return Failed;
    }
    DWORD value = automatic ? kAutoStart : kDemandStart;
    LONG r = RegSetValueEx(key, "Start", 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) {
        m_error = "cannot write the start type";
        return Failed;
    }
    return Done;
}

BOOL CServiceCmd::IsAutomatic()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, (kServicesKey + m_name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD value = 0, type = 0, size = sizeof value;
    LONG r = RegQueryValueEx(key, "Start", nullptr, &type, (LPBYTE)&value, &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD && value == kAutoStart;
}
