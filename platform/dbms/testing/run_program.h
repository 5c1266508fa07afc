// Tests read what other programs see (getfacl, psql, sqlite3): a program
// started by full path with an argument list, its output captured.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace dbms_testing {

// Runs a program by full path and returns its standard output; extra
// environment entries are added to the test's own.
inline std::string RunProgramText(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// The same, split into lines.
inline std::vector<std::string> RunProgram(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& env = {})
{
    const std::string out = RunProgramText(argv, env);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace dbms_testing
