// The database server's command-line tools as the server utility starts
// them: by full path from the server's own program folder, with argument
// lists, the login's password in a private password file and never on a
// command line.
#pragma once
#include <afx.h>

#include <string>
#include <utility>
#include <vector>

#ifndef HOSTADMIN_API
#define HOSTADMIN_API __attribute__((visibility("default")))
#endif

// What a tool run left: its exit code (-1 when it could not start) and
// the text it wrote to its error output (UTF-8).
struct ToolResult {
    int exitCode = -1;
    std::string errors;
    bool Ok() const { return exitCode == 0; }
};

// Runs a program by full path with an argument list and extra environment
// entries; its standard output goes to outFile when one is named.
HOSTADMIN_API ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env = {}, const std::string& outFile = "");

// The folder of the server's tools: the setting "[server] bindir", else the
// newest installed PostgreSQL's.
HOSTADMIN_API std::string ServerToolDir();

// One login of the server for the tools.
struct ServerLogin {
    std::string database;
    std::string user;
    std::string password;
};

// A password file (PGPASSFILE) readable by its owner only, removed with
// the object.
class HOSTADMIN_API PassFile {
public:
    explicit PassFile(const ServerLogin& login);
    ~PassFile();
    PassFile(const PassFile&) = delete;
    PassFile& operator=(const PassFile&) = delete;
    const std::string& Path() const { return m_path; }
    // The environment the tools need: password file, host and port.
    std::vector<std::string> Environment() const;

private:
    std::string m_path;
    std::string m_dir;
};

// Removes the private work folders ("nxhost.<pid>.*" in the temporary
// folder, or tempDir) that processes of this user left when they were
// killed; folders of running processes stay. Returns how many went.
HOSTADMIN_API int RemoveStaleWorkFolders(const std::string& tempDir = "");

// The connection arguments of the tools (-h, -p, -U, -d) for a login.
HOSTADMIN_API std::vector<std::string> ConnectionArgs(const ServerLogin& login);

// Runs an SQL script with the command-line client, stopping at its first
// error (the script tool of the server utility).
HOSTADMIN_API ToolResult RunScript(const ServerLogin& login, const std::string& scriptFile);
// Runs one client command or statement (-c).
HOSTADMIN_API ToolResult RunClientCommand(const ServerLogin& login, const std::string& command);
// Loads a tab-separated data file in Shift-JIS into a table (the bulk
// loader); the table name is quoted here.
HOSTADMIN_API ToolResult CopyIn(const ServerLogin& login, const std::string& table, const std::string& dataFile);
// Loads several such files, each into its table, in one run of the client:
// each load is committed by itself, in the order given, and the first that
// fails ends the run (those before it stay loaded).
HOSTADMIN_API ToolResult CopyIn(const ServerLogin& login,
                                const std::vector<std::pair<std::string, std::string>>& tablesAndFiles);
