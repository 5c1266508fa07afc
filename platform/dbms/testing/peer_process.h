// Another program of the workstation, played for window tests by a helper
// program of the test folder: started by full path with an argument list,
// its standard output read line by line while a test built with Qt keeps
// handling its own events. It ends when its standard input closes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<QtCore/QCoreApplication>)
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#define PEER_PROCESS_EVENTS() QCoreApplication::processEvents(QEventLoop::AllEvents, 10)
#else
#define PEER_PROCESS_EVENTS() ((void)0)
#endif

#include <chrono>
#include <climits>
#include <string>
#include <vector>

extern char** environ;

namespace dbms_testing {

// A program built beside the running test executable.
inline std::string BesideTest(const char* name)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string self(buf, (size_t)n);
    return self.substr(0, self.rfind('/') + 1) + name;
}

class Peer {
public:
    Peer(const std::string& path, std::vector<std::string> args)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &fa, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Peer()
    {
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool Started() const { return m_pid > 0; }
    // Writes a line to the peer's input.
    bool Send(const std::string& line)
    {
        std::string text = line + "\n";
        const char* p = text.data();
        size_t left = text.size();
        while (left > 0 && m_in >= 0) {
            ssize_t n = write(m_in, p, left);
            if (n <= 0) return false;
            p += n;
            left -= (size_t)n;
        }
        return left == 0;
    }
    pid_t Pid() const { return m_pid; }
    // The next line the peer writes; "" after a while. Events of this
    // program are handled meanwhile.
    std::string Line(int seconds = 5)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            size_t nl = m_buf.find('\n');
            if (nl != std::string::npos) {
                std::string line = m_buf.substr(0, nl);
                m_buf.erase(0, nl + 1);
                return line;
            }
            PEER_PROCESS_EVENTS();
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                // All the pipe holds at once: a turn of the event loop between
                // small reads made a long line cost seconds.
                char b[65536];
                ssize_t n = read(m_out, b, sizeof b);
                if (n <= 0) return "";
                m_buf.append(b, (size_t)n);
            }
        }
        return "";
    }
    // Closes the peer's input, which ends it, and waits for its end.
    int Close(int seconds = 20)
    {
        if (m_in >= 0) close(m_in);
        m_in = -1;
        return Wait(seconds);
    }
    // Waits for the peer's end; its exit status (-1 when it was killed or
    // did not end in time).
    int Wait(int seconds = 20)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            PEER_PROCESS_EVENTS();
            usleep(5000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buf;
};

}  // namespace dbms_testing
