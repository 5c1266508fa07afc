/*
 * Runs the PostgreSQL client programs as child processes for scripts, single commands and bulk
 * loads. A call turns its ServerLogin into connection arguments and a temporary password file,
 * adds the psql options, and hands both to RunTool, which waits for the tool and returns its exit
 * code and error text. The password file must outlive that run, so callers hold the PassFile as a
 * local until RunTool has returned. Work folders left by processes that have ended are cleared
 * before the first password file is made.
 */
#include "ServerTools.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

// Starts the program directly with no shell in between, so arguments need no shell quoting. It
// blocks until the tool ends. Standard error is collected in the result; standard output goes to
// outFile, or is discarded when outFile is empty.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& outFile)
{
    ToolResult result;
    // execv does not search PATH, so a bare name would be looked up in the current folder.
    if (program.empty() || program[0] != '/') {
        result.errors = "not a full path: " + program;
        return result;
    }
    int errPipe[2];
    if (pipe(errPipe) != 0) return result;
    // Taken before the fork, so the child can tell its real parent from whatever process adopts
    // it.
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(errPipe[0]);
        close(errPipe[1]);
        return result;
    }
    if (pid == 0) {
        // The tool ends with the program that ran it: a killed backup leaves
        // no dump running on into the files and sessions of the next one.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died between fork and
        // prctl, the parent id has already changed and the child ends here.
        if (getppid() != parent) _exit(127);
        dup2(errPipe[1], 2);
        close(errPipe[0]);
        close(errPipe[1]);
        int out = outFile.empty() ? open("/dev/null", O_WRONLY)
                                  : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out >= 0) dup2(out, 1);
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        for (const auto& e : env) putenv(strdup(e.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read loop below would never see end of
    // file.
    close(errPipe[1]);
    char buf[4096];
    // The pipe is drained before waiting: a tool that writes more than the pipe holds would block,
    // and waitpid would then never return.
    ssize_t n;
    while ((n = read(errPipe[0], buf, sizeof buf)) > 0) result.errors.append(buf, (size_t)n);
    close(errPipe[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool ended by a signal has no exit code and reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result.exitCode == 127 && result.errors.empty()) result.errors = "cannot start " + program;
    return result;
}

// The "bindir" setting wins. Otherwise the highest version folder that contains bin/psql is used,
// and /usr/bin when there is none.
std::string ServerToolDir()
{
    CString dir = GetServerSetting("bindir");
    if (!dir.IsEmpty()) return (LPCTSTR)dir;
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
        if (std::filesystem::exists(e.path() / "bin" / "psql")) found.push_back(e.path().filename().string());
    if (found.empty()) return "/usr/bin";
    // Compared as numbers: as text "9" would sort after "16", and the older tools would be chosen.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return atoi(a.c_str()) < atoi(b.c_str());
    });
    return "/usr/lib/postgresql/" + found.back() + "/bin";
}

namespace {

// A password file field: backslash and colon are escaped.
std::string PassField(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // For example, a:b\c becomes a\:b\\c, so a colon in a user name or password does not end
        // the field.
        if (c == '\\' || c == ':') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// Returns how many folders were removed; those that cannot be removed are left and not counted.
int RemoveStaleWorkFolders(const std::string& tempDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir = tempDir.empty() ? fs::temp_directory_path(ec) : fs::path(tempDir);
    if (dir.empty()) return 0;
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.compare(0, 7, "nxhost.") != 0) continue;
        struct stat st;
        // lstat does not follow links, so a link bearing the prefix is skipped, as are folders of
        // other users.
        if (lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        std::string rest = name.substr(7);
        size_t dot = rest.find('.');
        bool stale = false;
        // The first character that is not a digit must be the dot itself: in "1234.Ab12Cd" both
        // positions are 4.
        if (dot != std::string::npos && dot > 0 && rest.find_first_not_of("0123456789") == dot) {
            // "nxhost.<pid>.XXXXXX": stale once its process is gone.
            long pid = atol(rest.substr(0, dot).c_str());
            // Signal 0 delivers nothing and only tests for the process. Just ESRCH means it is
            // gone; EPERM would mean it runs under another user.
            stale = pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH;
        } else if (dot == std::string::npos && rest.size() == 6) {
            // The older form carries no process: stale when an hour old.
            auto mtime = fs::last_write_time(e.path(), ec);
            stale = !ec && now - mtime > std::chrono::hours(1);
        }
        if (!stale) continue;
        std::error_code rec;
        fs::remove_all(e.path(), rec);
        if (!rec) ++removed;
    }
    return removed;
}

// mkdtemp makes a folder only this user can enter. If that fails, both members stay empty; after a
// short write only m_path is cleared, and m_dir is kept so that the destructor still removes the
// folder.
PassFile::PassFile(const ServerLogin& login)
{
    // Work folders of processes killed before they could remove theirs go
    // the first time this process needs one.
    static std::once_flag s_cleaned;
    std::call_once(s_cleaned, [] { RemoveStaleWorkFolders(); });
    std::string tmpl =
        (std::filesystem::temp_directory_path() / ("nxhost." + std::to_string(getpid()) + ".XXXXXX")).string();
    if (!mkdtemp(&tmpl[0])) return;
    m_dir = tmpl;
    m_path = m_dir + "/pgpass";
    int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // The fields are host, port, database, user and password. The stars match any server and
    // database, so the file serves whatever ConnectionArgs names.
    std::string line = "*:*:*:" + PassField(dbms::ToUtf8(login.user)) + ":" + PassField(dbms::ToUtf8(login.password)) + "\n";
    if (write(fd, line.data(), line.size()) != (ssize_t)line.size()) m_path.clear();
    close(fd);
}

PassFile::~PassFile()
{
    if (!m_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
}

std::vector<std::string> PassFile::Environment() const
{
    return {"PGPASSFILE=" + m_path, "PGCLIENTENCODING=UTF8", "PGCONNECT_TIMEOUT=10"};
}

// The password is left out on purpose of the argument list, which other processes can read; it
// travels through PassFile.
std::vector<std::string> ConnectionArgs(const ServerLogin& login)
{
    return {"-h", (LPCTSTR)GetServerSetting("host", "localhost"), "-p", (LPCTSTR)GetServerSetting("port", "5432"),
            "-U", dbms::ToUtf8(login.user), "-d", dbms::ToUtf8((LPCTSTR)ServerDatabaseName(login.database.c_str()))};
}

ToolResult RunScript(const ServerLogin& login, const std::string& scriptFile)
{
    PassFile pass(login);
    std::vector<std::string> args = ConnectionArgs(login);
    // -X ignores the user's psqlrc, -w fails instead of prompting for a password, and
    // ON_ERROR_STOP makes a failed statement end the script with a nonzero exit code.
    args.insert(args.end(), {"-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", "-f", scriptFile});
    return RunTool(ServerToolDir() + "/psql", args, pass.Environment());
}

namespace {

// Client commands (-c each) in one run of the client, each committed by
// itself; the first that fails ends the run.
ToolResult RunClientCommands(const ServerLogin& login, const std::vector<std::string>& commands)
{
    PassFile pass(login);
    std::vector<std::string> args = ConnectionArgs(login);
    args.insert(args.end(), {"-X", "-q", "-w", "-v", "ON_ERROR_STOP=1"});
    for (const std::string& command : commands) args.insert(args.end(), {"-c", command});
    return RunTool(ServerToolDir() + "/psql", args, pass.Environment());
}

}  // namespace

ToolResult RunClientCommand(const ServerLogin& login, const std::string& command)
{
    return RunClientCommands(login, {command});
}

ToolResult CopyIn(const ServerLogin& login, const std::string& table, const std::string& dataFile)
{
    return CopyIn(login, {{table, dataFile}});
}

// Loads the files in the given order. Tables loaded before a failing one keep their rows, since
// each command commits by itself. An empty list runs nothing and returns a default ToolResult.
ToolResult CopyIn(const ServerLogin& login, const std::vector<std::pair<std::string, std::string>>& tablesAndFiles)
{
    // The file name goes in as a quoted literal of the client command; the
    // client reads the file, so the server needs no access to it.
    const dbms::Dialect& d = dbms::Dialect::Get(dbms::Engine::PostgreSQL);
    std::vector<std::string> commands;
    for (const auto& [table, dataFile] : tablesAndFiles) {
        // \copy ends at the line break, so a file name containing one cannot be passed; nothing is
        // loaded then, not even the tables before it.
        if (dataFile.find_first_of("\r\n") != std::string::npos) return ToolResult();
        commands.push_back("\\copy " + dbms::ToUtf8(d.QuoteIdent(table)) + " FROM " + d.QuoteLiteral(dataFile) +
                           " WITH (FORMAT text, ENCODING 'SJIS')");
    }
    if (commands.empty()) return ToolResult();
    return RunClientCommands(login, commands);
}
