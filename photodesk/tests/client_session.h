// What a test reads back through the engine's own command-line client, as
// dbms_testing::ClientQuery gives it (UTF-8 rows, "|" between the columns),
// with one difference: on PostgreSQL one psql session stays open for the
// queries of a test instead of a psql start and login per query, which cost
// about a second each on a busy machine. The session is an idle login
// without an application name, like the fixture's own connection; on SQLite
// each query still runs sqlite3, which holds no file open between queries.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbms_testdb.h"
#include "psql_program.h"

extern char** environ;

namespace desk_testing {

class ClientSession {
 public:
  explicit ClientSession(const dbms_testing::TestDatabase& db) : m_db(db) {}
  ~ClientSession() { Close(); }
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  std::vector<std::string> Query(const std::string& sql) {
    if (m_db.Engine() != dbms::Engine::PostgreSQL) return dbms_testing::ClientQuery(m_db, sql);
    if (m_pid <= 0 && !Start()) return {};
    // The statement ends however it was written; the mark comes after its
    // rows (an error goes to the test's error output, leaving no rows).
    const std::string text = sql + "\n;\n\\echo " + kMark + "\n";
    if (!Write(text)) {
      Close();
      return {};
    }
    std::vector<std::string> rows;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      size_t nl = m_buf.find('\n');
      if (nl != std::string::npos) {
        std::string line = m_buf.substr(0, nl);
        m_buf.erase(0, nl + 1);
        if (line == kMark) return rows;
        rows.push_back(line);
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{m_out, POLLIN, 0};
      char b[65536];
      ssize_t n = left.count() > 0 && poll(&p, 1, (int)left.count()) > 0 ? read(m_out, b, sizeof b) : 0;
      if (n <= 0) {
        // The client ended or hung: the next query starts another.
        Close();
        return rows;
      }
      m_buf.append(b, (size_t)n);
    }
  }

  // Ends the session (before its database goes).
  void Close() {
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
    m_buf.clear();
    if (m_pid > 0) {
      int status = 0;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
          kill(m_pid, SIGKILL);
          waitpid(m_pid, &status, 0);
          break;
        }
        usleep(2000);
      }
    }
    m_pid = -1;
  }

 private:
  static constexpr const char* kMark = "--nx-client-session-end--";

  // A client that has ended must not end the test with SIGPIPE.
  bool Write(const std::string& text) {
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(m_in, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += (size_t)n;
    }
    if (done < text.size()) {
      timespec none{0, 0};
      sigtimedwait(&pipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return done == text.size();
  }

  bool Start() {
    const char* port = dbms_testing::Env("SUITE_PG_PORT");
    const char* password = dbms_testing::Env("SUITE_PG_PASSWORD");
    std::vector<std::string> args = {dbms_testing::PsqlProgram(), "-X", "-q", "-A", "-t", "-h",
                                     dbms_testing::Env("SUITE_PG_HOST"), "-p", port ? port : "5432", "-U",
                                     dbms_testing::Env("SUITE_PG_USER"), "-d", m_db.Name()};
    std::vector<std::string> env = {std::string("PGPASSWORD=") + (password ? password : ""), "PGAPPNAME="};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("PGPASSWORD=", 0) != 0 && std::string(*e).rfind("PGAPPNAME=", 0) != 0) env.push_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    if (m_pid <= 0) Close();
    return m_pid > 0;
  }

  const dbms_testing::TestDatabase& m_db;
  pid_t m_pid = -1;
  int m_in = -1, m_out = -1;
  std::string m_buf;
};

}  // namespace desk_testing
