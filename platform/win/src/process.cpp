// Processes, command lines and the environment.
#include "internal.h"
#include "win/argvproc.h"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs Win32-style process, command-line and environment calls on POSIX. Command lines are cut
// into arguments and joined again by the Windows quoting rules, names are resolved to files, and
// both ways of creating a process end in SpawnArgs, which calls posix_spawn and hands out handles
// to a ProcessObj. The end of a process is not announced: it is found out when Poll runs, from a
// wait or from the exit code and terminate calls, which hold WaitMutex meanwhile. Text is
// converted to and from UTF-8 where it meets the system.
extern char** environ;

using win::detail::KObject;
using win::detail::Kind;

namespace {

// One object stands behind both the process and the thread handle. Once exited is set, exitCode is
// final and the pid is not used for polling or killing again, since the system may give it to
// another process.
struct ProcessObj : KObject {
  ProcessObj() : KObject(Kind::Process) {}
  pid_t pid = 0;
  // When true, waitpid can deliver the exit status; when false, only the existence of the pid can
  // be probed.
  bool child = true;
  bool exited = false;
  bool terminated = false;  // by TerminateProcess
  DWORD terminateCode = 0;
  DWORD exitCode = STILL_ACTIVE;
  ~ProcessObj() override {
    // Reap the child when it ends so that it does not linger as a zombie.
    if (child && !exited && pid > 0) {
      int st;
      // Zero means the child still runs. If it has already ended, this same call reaps it and no
      // thread is needed. The thread gets a copy of the pid because it outlives the object.
      if (waitpid(pid, &st, WNOHANG) == 0) {
        pid_t p = pid;
        std::thread([p] {
          int s;
          waitpid(p, &s, 0);
        }).detach();
      }
    }
  }
  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return true; }
  void Poll() {
    if (exited || pid <= 0) return;
    if (!child) {
      // Signal 0 delivers nothing and only tests the pid. Any error but ESRCH, such as EPERM for
      // another user's process, still means that it exists. The real exit code of a non-child
      // cannot be read, so 0 is reported unless it was terminated through this object.
      if (kill(pid, 0) != 0 && errno == ESRCH) {
        exited = true;
        exitCode = terminated ? terminateCode : 0;
      }
      return;
    }
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      exited = true;
      // The code given to TerminateProcess comes first; otherwise its SIGKILL would show as
      // 0xC0000009. A normal exit yields only the low 8 bits, so exit(256) reads as 0.
      if (terminated) exitCode = terminateCode;
      else if (WIFEXITED(st)) exitCode = (DWORD)WEXITSTATUS(st);
      else if (WIFSIGNALED(st)) exitCode = 0xC0000000u | (DWORD)WTERMSIG(st);
    } else if (r < 0 && errno == ECHILD) {
      // The status was already collected elsewhere, for instance through a second object for the
      // same pid, and is lost. The process counts as ended.
      exited = true;
      exitCode = terminated ? terminateCode : 0;
    }
  }
  bool Signaled() override {
    Poll();
    return exited;
  }
  // Acquiring changes no state, so an ended process satisfies each wait on it, however many there
  // are.
  DWORD TryAcquire() override { return Signaled() ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

bool HasDirPart(const std::string& s) {
  // Steps by whole characters, so that a later byte of a multibyte character that equals a
  // backslash is not taken for a separator.
  for (const char* p = s.c_str(); *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/' || *p == ':') return true;
  return false;
}

bool EndsWithI(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && _stricmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Tests only for a regular file. Missing execute permission shows up later, when posix_spawn fails
// with EACCES.
bool Executable(const std::string& linux) {
  struct stat st;
  return stat(linux.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds the program file for a Windows-style name; "" when there is none.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> candidates;
  // The name as given is tried first, then without its extension: "tool.exe" yields "tool.exe" and
  // "tool". Nothing is ever appended, so "tool" yields only itself.
  auto addWithStripped = [&](const std::string& n) {
    candidates.push_back(n);
    for (const char* ext : {".exe", ".com", ".bat", ".cmd"})
      if (EndsWithI(n, ext)) candidates.push_back(n.substr(0, n.size() - strlen(ext)));
  };
  if (HasDirPart(name)) {
    addWithStripped(name);
  } else {
    // A bare name is looked for in the program folder only: never in the
    // current folder (whoever chose it could put a program of that name
    // there) nor along a search path.
    std::string prog = win::ToWindowsPath(win::ProgramFolder());
    if (prog.back() != '\\') prog += '\\';
    addWithStripped(prog + name);
  }
  for (const std::string& c : candidates) {
    std::string linux;
    if (win::ResolvePath(c.c_str(), linux) && Executable(linux)) return linux;
  }
  return std::string();
}

// The block is a run of zero-terminated strings closed by an empty one: "A=1", "B=2", "" gives two
// entries.
std::vector<std::string> EnvBlockToList(const void* block, bool unicode) {
  std::vector<std::string> out;
  if (unicode) {
    const char16_t* p = static_cast<const char16_t*>(block);
    while (*p) {
      std::u16string s(p);
      out.push_back(win::Utf16ToUtf8(s));
      p += s.size() + 1;
    }
  } else {
    const char* p = static_cast<const char*>(block);
    while (*p) {
      std::string s(p);
      out.push_back(win::ToUtf8(s));
      p += s.size() + 1;
    }
  }
  return out;
}

}  // namespace

namespace win {

std::vector<std::string> SplitCommandLine(const char* cmd) {
  std::vector<std::string> args;
  if (!cmd) return args;
  const char* p = cmd;
  while (IsSpace(*p)) ++p;
  if (!*p) return args;
  // The program name: up to the closing quote or the first blank, taken as it is.
  std::string first;
  // Backslashes do not escape here, so a quoted name cannot contain a quote. Text right after the
  // closing quote starts the next argument.
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') {
      size_t n = CharLen(p);
      first.append(p, n);
      p += n;
    }
    if (*p == '"') ++p;
  } else {
    while (*p && !IsSpace(*p)) {
      size_t n = CharLen(p);
      first.append(p, n);
      p += n;
    }
  }
  args.push_back(first);
  for (;;) {
    while (IsSpace(*p)) ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    // An unclosed quote takes in the rest of the line, blanks included. A bare "" enters the loop
    // and leaves arg empty, which is how empty arguments survive.
    while (*p && (quoted || !IsSpace(*p))) {
      if (*p == '\\') {
        size_t slashes = 0;
        while (*p == '\\') {
          ++slashes;
          ++p;
        }
        if (*p == '"') {
          // Before a quote, each pair of backslashes stands for one. Three and a quote give one
          // backslash and a literal quote; two and a quote give one backslash, and the quote is
          // left for the next turn to open or close quoting.
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++p;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (*p == '"') {
        // A doubled quote inside quotes is one literal quote and quoting goes on: "a""b" becomes
        // a"b.
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        size_t n = CharLen(p);
        arg.append(p, n);
        p += n;
      }
    }
    args.push_back(arg);
  }
  return args;
}

// The reverse of the argument rules in SplitCommandLine. Text without blanks, line breaks or
// quotes passes unchanged, even with backslashes in it.
std::string QuoteArgument(const std::string& arg) {
  bool needs = arg.empty();
  for (char c : arg)
    if (c == ' ' || c == '\t' || c == '"' || c == '\n' || c == '\v') needs = true;
  if (!needs) return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (const char* p = arg.c_str(); *p;) {
    size_t n = CharLen(p);
    if (n == 1 && *p == '\\') {
      ++slashes;
      out += '\\';
    } else if (n == 1 && *p == '"') {
      // The n backslashes before the quote are already written once; n + 1 more make 2n + 1, which
      // reads back as n backslashes and a literal quote.
      out.append(slashes + 1, '\\');
      out += '"';
      slashes = 0;
    } else {
      out.append(p, n);
      slashes = 0;
    }
    p += n;
  }
  out.append(slashes, '\\');
  out += '"';
  return out;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ' ';
    // The program name cannot carry escaped quotes: it is only wrapped.
    if (i == 0 && (args[0].find(' ') != std::string::npos || args[0].find('\t') != std::string::npos || args[0].empty()))
      out += "\"" + args[0] + "\"";
    else
      out += i == 0 ? args[0] : QuoteArgument(args[i]);
  }
  return out;
}

}  // namespace win

LPSTR* CommandLineToArgv(LPCSTR cmd, int* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::string> args;
  if (!cmd || !*cmd) {
    char self[4096];
    DWORD n = GetModuleFileName(nullptr, self, sizeof self);
    args.push_back(n ? std::string(self, n) : std::string());
  } else {
    args = win::SplitCommandLine(cmd);
  }
  // Pointers and text share one block, so a single LocalFree releases it all. For "a" and "bc"
  // with 8-byte pointers that is 3 * 8 + 2 + 3 = 29 bytes. The closing null pointer is not
  // included in count.
  size_t bytes = (args.size() + 1) * sizeof(char*);
  for (auto& a : args) bytes += a.size() + 1;
  char** block = static_cast<char**>(LocalAlloc(LMEM_FIXED, bytes));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  char* text = reinterpret_cast<char*>(block + args.size() + 1);
  for (size_t i = 0; i < args.size(); ++i) {
    block[i] = text;
    memcpy(text, args[i].c_str(), args[i].size() + 1);
    text += args[i].size() + 1;
  }
  block[args.size()] = nullptr;
  *count = (int)args.size();
  return block;
}

static BOOL SpawnArgs(const std::string& programName, const std::vector<std::string>& args, DWORD flags,
                      LPVOID env, LPCSTR cwd, LPSTARTUPINFO si, LPPROCESS_INFORMATION pi);

BOOL CreateProcess(LPCSTR app, LPSTR cmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD flags,
                   LPVOID env, LPCSTR cwd, LPSTARTUPINFO si, LPPROCESS_INFORMATION pi) {
  if ((!app || !*app) && (!cmdLine || !*cmdLine)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::string> args = win::SplitCommandLine(cmdLine);
  std::string programName = app && *app ? std::string(app) : (args.empty() ? std::string() : args[0]);
  // SpawnArgs overwrites the first argument, so the list must not be empty, as it would be with a
  // null command line.
  if (args.empty()) args.push_back(programName);
  if (!app || !*app) {
    // Without an application name, an unquoted program path with blanks is
    // tried word by word, as Windows does ("C:\Program Files\x.exe a b").
    std::string line = cmdLine;
    // For C:\My Tools\x.exe a b, the first word C:\My is not found, so the heads C:\My and then
    // C:\My Tools\x.exe are tried. The shortest head that names a program wins.
    if (!line.empty() && line[0] != '"' && FindProgram(programName).empty()) {
      size_t pos = 0;
      while ((pos = line.find(' ', pos + 1)) != std::string::npos) {
        std::string head = line.substr(0, pos);
        if (!FindProgram(head).empty()) {
          programName = head;
          // The "x" stands in for a program name, so that the rest is parsed by the argument
          // rules; begin() + 1 drops it again.
          std::vector<std::string> rest = win::SplitCommandLine(("x " + line.substr(pos + 1)).c_str());
          args.assign(1, head);
          args.insert(args.end(), rest.begin() + 1, rest.end());
          break;
        }
      }
    }
  }
  return SpawnArgs(programName, args, flags, env, cwd, si, pi);
}

namespace win {

// Takes the arguments as a list, so blanks and quotes in them need no quoting and are not parsed
// again.
BOOL CreateProcessArgs(const std::vector<std::string>& args, DWORD flags, LPVOID env, LPCSTR cwd,
                       LPSTARTUPINFO si, LPPROCESS_INFORMATION pi) {
  if (args.empty() || args[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SpawnArgs(args[0], args, flags, env, cwd, si, pi);
}

}  // namespace win

static BOOL SpawnArgs(const std::string& programName, const std::vector<std::string>& args, DWORD flags,
                      LPVOID env, LPCSTR cwd, LPSTARTUPINFO si, LPPROCESS_INFORMATION pi) {
  std::string program = FindProgram(programName);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string dir;
  if (cwd && *cwd) {
    struct stat st;
    // Checked before spawning, because a failed chdir in the child would come back as the same
    // ENOENT as a missing program.
    if (!win::ToLinuxPath(cwd, dir) || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }
  std::vector<std::string> argvU;
  for (auto& a : args) argvU.push_back(win::ToUtf8(a));
  // The program's own name is its real path, as a shell would give it: the
  // program's window class and X11 names are taken from it, and a name in
  // Windows form ("C:\...\DocDesk.exe") would show as they are.
  argvU[0] = program;
  std::vector<char*> argv;
  // These pointers refer to the strings in argvU, which must not change from here until
  // posix_spawn returns.
  for (auto& a : argvU) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envU;
  std::vector<char*> envp;
  if (env) {
    envU = EnvBlockToList(env, (flags & CREATE_UNICODE_ENVIRONMENT) != 0);
    for (auto& e : envU) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::vector<int> dupFds;
  if (si && (si->dwFlags & STARTF_USESTDHANDLES)) {
    HANDLE hs[3] = {si->hStdInput, si->hStdOutput, si->hStdError};
    for (int i = 0; i < 3; ++i) {
      // A slot without a usable handle is skipped, and the child keeps this process's descriptor
      // for it.
      if (!hs[i] || hs[i] == INVALID_HANDLE_VALUE) continue;
      int fd = win::detail::DupFd(hs[i]);
      if (fd >= 0) {
        dupFds.push_back(fd);
        posix_spawn_file_actions_adddup2(&fa, fd, i);
      }
    }
  }
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // Blocked and ignored signals are inherited across exec. The child therefore starts with nothing
  // blocked and with SIGPIPE at its default action.
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &def);
  // The group attribute keeps its default of 0, which makes the child the leader of a new group
  // numbered by its own pid.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                      ((flags & CREATE_NEW_PROCESS_GROUP) ? POSIX_SPAWN_SETPGROUP : 0));
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), env ? envp.data() : environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  // The duplicates served only the child's dup2 calls. Left open here, a pipe's write end would
  // keep its reader from seeing the end of the data.
  for (int fd : dupFds) close(fd);
  // posix_spawn returns the error number itself, so rc is examined and not errno.
  if (rc != 0) {
    SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                 : rc == EACCES ? ERROR_ACCESS_DENIED : win::ErrorFromErrno(rc));
    return FALSE;
  }
  auto obj = std::make_shared<ProcessObj>();
  obj->pid = pid;
  if (pi) {
    pi->hProcess = win::detail::NewHandle(obj);
    pi->hThread = win::detail::NewHandle(obj);  // the main thread ends with the process
    pi->dwProcessId = (DWORD)pid;
    pi->dwThreadId = (DWORD)pid;
  } else {
    // Nobody waits: the object still reaps the child when it ends.
    HANDLE h = win::detail::NewHandle(obj);
    CloseHandle(h);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (h == GetCurrentProcess()) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = win::detail::LookupAs<ProcessObj>(h, Kind::Process);
  if (!p) return FALSE;
  // waitpid hands out a status only once. Without the lock, two threads could poll together and
  // one would get ECHILD in place of the exit code.
  std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
  p->Poll();
  *code = p->exited ? p->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE h, UINT code) {
  // Ends at once, without the atexit handlers and static destructors that ExitProcess runs through
  // exit.
  if (h == GetCurrentProcess()) _exit((int)code);
  auto p = win::detail::LookupAs<ProcessObj>(h, Kind::Process);
  if (!p) return FALSE;
  std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
  // Polling comes first: after a child is reaped its pid may belong to another process, which the
  // kill below must not reach.
  p->Poll();
  if (p->exited) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (kill(p->pid, SIGKILL) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  // exited stays false here, as the process may take a moment to end. A later Poll notices that
  // and reports the code stored now.
  p->terminated = true;
  p->terminateCode = code;
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD pid) {
  if (pid == 0 || (kill((pid_t)pid, 0) != 0 && errno == ESRCH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ProcessObj>();
  obj->pid = (pid_t)pid;
  // A child of this process can be waited for; any other is watched with kill(pid, 0).
  siginfo_t info;
  memset(&info, 0, sizeof info);
  // WNOWAIT leaves the status in place for a later Poll, and WNOHANG makes the call succeed at
  // once for a child that still runs. For a process that is not a child it fails.
  obj->child = waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
  return win::detail::NewHandle(obj);
}

DWORD GetProcessId(HANDLE h) {
  if (h == GetCurrentProcess()) return (DWORD)getpid();
  auto p = win::detail::LookupAs<ProcessObj>(h, Kind::Process);
  return p ? (DWORD)p->pid : 0;
}

void ExitProcess(UINT code) { exit((int)code); }

LPSTR GetCommandLine() {
  // Built on the first call and kept, so the returned pointer stays valid and is shared by all
  // callers.
  static std::string line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string raw = ss.str();
    std::vector<std::string> args;
    size_t start = 0;
    // The arguments are separated by zero bytes. They are quoted again when joined, so "a" and "b
    // c" become a "b c" and split back into the same two.
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      args.push_back(win::FromUtf8(raw.substr(start, end - start)));
      start = end + 1;
    }
    return win::JoinCommandLine(args);
  }();
  return const_cast<LPSTR>(line.c_str());
}

void GetStartupInfo(LPSTARTUPINFO si) {
  if (!si) return;
  memset(si, 0, sizeof *si);
  si->cb = sizeof *si;
  si->wShowWindow = 1;  // SW_SHOWNORMAL
}

DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buf, DWORD size) {
  if (!name || !*name || strchr(name, '=')) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const char* v = getenv(win::ToUtf8(name).c_str());
  if (!v) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::string value = win::FromUtf8(v);
  // Two kinds of result: for "abc", 4 is the size needed with the terminator when nothing was
  // copied, and 3 is the length without it after a copy.
  if (!buf || value.size() + 1 > size) return (DWORD)value.size() + 1;
  memcpy(buf, value.c_str(), value.size() + 1);
  return (DWORD)value.size();
}

BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) {
  if (!name || !*name || strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string n = win::ToUtf8(name);
  // A null value removes the variable, while an empty string sets it to empty.
  int r = value ? setenv(n.c_str(), win::ToUtf8(value).c_str(), 1) : unsetenv(n.c_str());
  if (r != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size) {
  if (!src) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  for (const char* p = src; *p;) {
    if (*p == '%') {
      const char* end = p + 1;
      while (*end && *end != '%') end += win::CharLen(end);
      if (*end == '%' && end > p + 1) {
        std::string name(p + 1, end);
        const char* v = getenv(win::ToUtf8(name).c_str());
        if (v) {
          out += win::FromUtf8(v);
          p = end + 1;
          continue;
        }
        // Unknown names stay as written; the closing % may open the next one.
        out.append(p, end);
        p = end;
        continue;
      }
      out += *p++;
      continue;
    }
    size_t n = win::CharLen(p);
    out.append(p, n);
    p += n;
  }
  DWORD needed = (DWORD)out.size() + 1;
  // A buffer that is too small is left untouched; the caller can tell because the result, which
  // counts the terminator, exceeds size.
  if (dst && size >= needed) memcpy(dst, out.c_str(), needed);
  return needed;
}

LPSTR GetEnvironmentStrings() {
  std::string block;
  for (char** e = environ; e && *e; ++e) {
    block += win::FromUtf8(*e);
    block += '\0';
  }
  // The extra zero ends the block in the layout EnvBlockToList reads. The copy goes by size
  // because the text has zeros inside.
  block += '\0';
  char* p = static_cast<char*>(malloc(block.size()));
  if (p) memcpy(p, block.data(), block.size());
  return p;
}

// Must match the malloc in GetEnvironmentStrings; a null pointer is accepted, as free ignores it.
BOOL FreeEnvironmentStrings(LPSTR p) {
  free(p);
  return TRUE;
}
