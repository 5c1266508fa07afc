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
#include <fstream>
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

const char* const kServerUnit = "hostadmin-database.service";
const char* const kAgentUnit = "hostadmin-agent.service";

bool UserUnits() { return geteuid() != 0; }

bool Executable(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A text may not break a unit file's line.
bool OneLine(const std::string& text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// One word of a command line in a unit file: quoted, with the manager's
// specifiers (%) and variables ($) taken literally.
std::string UnitWord(const std::string& word)
{
    std::string out = "\"";
    for (char c : word) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '%') out += '%';
        if (c == '$') out += '$';
        out += c;
    }
    return out + "\"";
}

std::string UnitCommand(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + UnitWord(w);
    return out;
}

// A value of Environment= ("NAME=value", quoted) or a path setting: %
// taken literally.
std::string UnitValue(const std::string& text, bool quoted)
{
    std::string out = quoted ? "\"" : "";
    for (char c : text) {
        if (quoted && (c == '\\' || c == '"')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return quoted ? out + "\"" : out;
}

}  // namespace

std::string CServiceCmd::ServiceManager()
{
    std::string program = (LPCTSTR)GetServerSetting("systemctl");
    if (program.empty()) {
        const char* env = getenv("NX_SYSTEMCTL");
        if (env) program = env;   // set but empty: no service manager
        else program = Executable("/usr/bin/systemctl") ? "/usr/bin/systemctl" : "/bin/systemctl";
    }
    // Only a program named by its full path is run.
    return program.size() > 1 && program[0] == '/' && Executable(program) ? program : std::string();
}

std::string CServiceCmd::UnitFolder()
{
    std::string dir = (LPCTSTR)GetServerSetting("unitdir");
    if (!dir.empty()) return dir;
    const char* env = getenv("NX_SERVICE_UNIT_DIR");
    if (env && *env) return env;
    if (!UserUnits()) return "/etc/systemd/system";
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/systemd/user";
    struct passwd* me = getpwuid(geteuid());
    const char* home = getenv("HOME");
    std::string base = home && *home == '/' ? home : me ? me->pw_dir : "/tmp";
    return base + "/.config/systemd/user";
}

std::string CServiceCmd::UnitName() const
{
    if (IsServer()) return kServerUnit;
    if (IsAgent()) return kAgentUnit;
    return std::string();
}

std::string CServiceCmd::UnitText()
{
    m_error.clear();
    std::string description = m_display.empty() ? m_name : m_display;
    std::string service, after = "network.target";
    if (IsServer()) {
        std::string dir = DataDir();
        if (dir.empty() || dir[0] != '/') {
            m_error = "no data folder named ([server] datadir)";
            return std::string();
        }
        std::string pgctl = PgCtl();
        if (!OneLine(dir) || !OneLine(pgctl)) {
            m_error = "the data folder's or the tools' path holds a line break";
            return std::string();
        }
        service = "Type=forking\n";
        struct stat st;
        if (!UserUnits() && stat(dir.c_str(), &st) == 0 && st.st_uid != 0) {
            // The server refuses to run as root: it runs as its folder's owner.
            struct passwd* owner = getpwuid(st.st_uid);
            if (!owner || !OneLine(owner->pw_name)) {
                m_error = "the data folder's owner is unknown";
                return std::string();
            }
            service += std::string("User=") + owner->pw_name + "\n";
        }
        service += "ExecStart=" + UnitCommand({pgctl, "start", "-D", dir, "-w", "-t", "120", "-l", dir + "/hostadmin-start.log"}) + "\n";
        service += "ExecStop=" + UnitCommand({pgctl, "stop", "-D", dir, "-m", "fast"}) + "\n";
        service += "PIDFile=" + UnitValue(dir + "/postmaster.pid", false) + "\n";
        service += "TimeoutSec=180\n";
    } else if (IsAgent()) {
        std::string program = AgentProgram();
        if (access(program.c_str(), X_OK) != 0) {
            m_error = "no program " + program;
            return std::string();
        }
        if (!OneLine(program)) {
            m_error = "the program folder's path holds a line break";
            return std::string();
        }
        after += std::string(" ") + kServerUnit;
        service = "Type=simple\n";
        // The agent finds its settings where this process finds them.
        for (const char* name : {"NX_SYSTEM_CONFIG_DIR", "HOME"}) {
            const char* value = getenv(name);
            if (value && *value && OneLine(value))
                service += "Environment=" + UnitValue(std::string(name) + "=" + value, true) + "\n";
        }
        service += "ExecStart=" + UnitCommand({program}) + "\n";
        service += "Restart=on-failure\nRestartSec=10\n";
    } else {
        m_error = "unknown service " + m_name;
        return std::string();
    }
    if (!OneLine(description)) description = m_name;
    return "# Written by the server utility: the service \"" + m_name +
           "\" starts at boot while its start type is automatic.\n"
           "[Unit]\nDescription=" + UnitValue(description, false) + "\nAfter=" + after + "\n\n[Service]\n" + service +
           "\n[Install]\nWantedBy=" + (UserUnits() ? "default.target" : "multi-user.target") + "\n";
}

CServiceCmd::Result CServiceCmd::WriteUnit()
{
    std::string text = UnitText();
    if (text.empty()) return NotInstalled;
    std::string dir = UnitFolder();
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/')
            if (mkdir(dir.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) {
                m_error = "cannot make " + dir.substr(0, i) + ": " + strerror(errno);
                return Failed;
            }
    // Written beside and renamed over, so the manager never reads half a unit.
    std::string path = dir + "/" + UnitName();
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        m_error = "cannot write " + path + ": " + strerror(errno);
        return Failed;
    }
    fchmod(fd, 0644);
    bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        m_error = "cannot write " + path + ": " + strerror(errno);
        unlink(tmp.c_str());
        return Failed;
    }
    return Done;
}

CServiceCmd::Result CServiceCmd::ManagerRun(const std::vector<std::string>& args)
{
    std::vector<std::string> all;
    if (UserUnits()) all.push_back("--user");
    all.insert(all.end(), args.begin(), args.end());
    ToolResult r = RunTool(ServiceManager(), all);
    if (r.Ok()) return Done;
    m_error = "systemctl " + args.front() + ": " + (r.errors.empty() ? "exit code " + std::to_string(r.exitCode) : r.errors);
    return Failed;
}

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
    m_error.clear();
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

    // The unit is written afresh when the service turns automatic, so that
    // it follows the settings; on demand it stays and is disabled.
    std::string manager = ServiceManager();
    if (automatic) {
        Result w = WriteUnit();
        if (w != Done) return w;
    } else if (access((UnitFolder() + "/" + UnitName()).c_str(), F_OK) != 0) {
        return manager.empty() ? NoServiceManager : Done;
    }
    if (manager.empty()) {
        m_error = "no service manager (systemctl): the service does not start at boot";
        return NoServiceManager;
    }
    // A reload failing (no manager running, as in a container) leaves the
    // enabling to be read at the next boot.
    ManagerRun({"daemon-reload"});
    m_error.clear();
    return ManagerRun({automatic ? "enable" : "disable", UnitName()});
}

BOOL CServiceCmd::IsAutomatic()
{
    if ((IsAgent() || IsServer()) && !ServiceManager().empty()) {
        std::vector<std::string> args;
        if (UserUnits()) args.push_back("--user");
        args.insert(args.end(), {"is-enabled", "--quiet", UnitName()});
        return RunTool(ServiceManager(), args).Ok();
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, (kServicesKey + m_name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD value = 0, type = 0, size = sizeof value;
    LONG r = RegQueryValueEx(key, "Start", nullptr, &type, (LPBYTE)&value, &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD && value == kAutoStart;
}
