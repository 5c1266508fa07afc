// Second process for the cross-process tests. Usage: pf_win_helper <command> [args...]
#include <windows.h>
#include <win/argvproc.h>

#include <string>
#include <vector>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Touch(const char* linuxPath) {
  FILE* f = fopen(linuxPath, "w");
  if (f) fclose(f);
}

[[noreturn]] void Park() {
  for (;;) pause();
}

int RegWrite(HKEY root) {
  HKEY k;
  DWORD disp = 0;
  LONG e = RegCreateKeyEx(root, "Software\\NxTest\\RoundTrip", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, &disp);
  if (e != ERROR_SUCCESS) return 10;
  const char sz[] = "写真管理\\データ";  // 0x5C trail bytes inside
  const char expand[] = "%HOME%\\写真";
  const char multi[] = "一\0two\0三\0";
  DWORD dw = 0x12345678;
  BYTE be[4] = {0x12, 0x34, 0x56, 0x78};
  BYTE bin[5] = {0, 1, 0xFF, 0x5C, 0};
  if (RegSetValueEx(k, "Sz", 0, REG_SZ, (const BYTE*)sz, sizeof sz) ||
      RegSetValueEx(k, "Expand", 0, REG_EXPAND_SZ, (const BYTE*)expand, sizeof expand) ||
      RegSetValueEx(k, "Multi", 0, REG_MULTI_SZ, (const BYTE*)multi, sizeof multi) ||
      RegSetValueEx(k, "Dword", 0, REG_DWORD, (const BYTE*)&dw, sizeof dw) ||
      RegSetValueEx(k, "BigEndian", 0, REG_DWORD_BIG_ENDIAN, be, sizeof be) ||
      RegSetValueEx(k, "Binary", 0, REG_BINARY, bin, sizeof bin) ||
      RegSetValueEx(k, "None", 0, REG_NONE, nullptr, 0) ||
      RegSetValueEx(k, "", 0, REG_SZ, (const BYTE*)"default", 8))
    return 11;
  RegCloseKey(k);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string cmd = argv[1];
  if (cmd == "exit" && argc >= 3) return atoi(argv[2]);
  if (cmd == "echo" && argc >= 3) {
    fputs(argv[2], stdout);
    return 0;
  }
  if (cmd == "sleep" && argc >= 3) {
    Sleep((DWORD)atoi(argv[2]));
    return 0;
  }
  if (cmd == "reg-write" && argc >= 3) return RegWrite(strcmp(argv[2], "HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
  if (cmd == "reg-read-dword" && argc >= 5) {
    // reg-read-dword <subkey> <value> <expected>: exit 0 when the value matches.
    HKEY k;
    LONG e = RegOpenKeyEx(HKEY_CURRENT_USER, argv[2], 0, KEY_READ, &k);
    if (e != ERROR_SUCCESS) return (int)(e & 0xFF);
    DWORD v = 0, type = 0, cb = sizeof v;
    e = RegQueryValueEx(k, argv[3], nullptr, &type, (LPBYTE)&v, &cb);
    RegCloseKey(k);
    if (e != ERROR_SUCCESS) return (int)(e & 0xFF);
    return type == REG_DWORD && v == strtoul(argv[4], nullptr, 0) ? 0 : 99;
  }
  if (cmd == "reg-delete" && argc >= 3) return (int)(RegDeleteTree(HKEY_CURRENT_USER, argv[2]) & 0xFF);
  if (cmd == "reg-many" && argc >= 4) {
    // reg-many <tag> <count>: writes <count> values "<tag>_<i>", each in its own call.
    HKEY k;
    if (RegCreateKey(HKEY_CURRENT_USER, "Software\\NxTest\\Busy", &k) != ERROR_SUCCESS) return 10;
    for (int i = 0; i < atoi(argv[3]); ++i) {
      std::string name = std::string(argv[2]) + "_" + std::to_string(i);
      DWORD v = (DWORD)i;
      if (RegSetValueEx(k, name.c_str(), 0, REG_DWORD, (const BYTE*)&v, sizeof v) != ERROR_SUCCESS) return 11;
    }
    RegCloseKey(k);
    return 0;
  }
  if (cmd == "mutex-hold" && argc >= 4) {
    HANDLE h = CreateMutex(nullptr, TRUE, argv[2]);
    if (!h) return 10;
    Touch(argv[3]);
    Park();
  }
  if (cmd == "mutex-create" && argc >= 3) {
    // Exit 1 when the mutex existed already, 0 when it was new.
    HANDLE h = CreateMutex(nullptr, FALSE, argv[2]);
    if (!h) return 10;
    return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
  }
  if (cmd == "mutex-wait" && argc >= 4) {
    // Exit 0 acquired, 1 abandoned (then acquired), 2 timeout, 3 failure, 4 no such mutex.
    HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, argv[2]);
    if (!h) return GetLastError() == ERROR_FILE_NOT_FOUND ? 4 : 3;
    DWORD r = WaitForSingleObject(h, (DWORD)atoi(argv[3]));
    return r == WAIT_OBJECT_0 ? 0 : r == WAIT_ABANDONED ? 1 : r == WAIT_TIMEOUT ? 2 : 3;
  }
  if (cmd == "sem-release" && argc >= 4) {
    HANDLE h = OpenSemaphore(SEMAPHORE_MODIFY_STATE, FALSE, argv[2]);
    if (!h) return 10;
    return ReleaseSemaphore(h, atoi(argv[3]), nullptr) ? 0 : (int)(GetLastError() & 0xFF);
  }
  if (cmd == "event-set" && argc >= 3) {
    HANDLE h = OpenEvent(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!h) return 10;
    return SetEvent(h) ? 0 : 11;
  }
  if (cmd == "open-deny" && argc >= 5) {
    // open-deny <path> <share flags> <readyfile>: holds the file open for reading.
    HANDLE h = CreateFile(argv[2], GENERIC_READ, (DWORD)atoi(argv[3]), nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return (int)(GetLastError() & 0xFF);
    Touch(argv[4]);
    Park();
  }
  if (cmd == "open" && argc >= 5) {
    // open <path> <access: r|w|rw> <share flags>: exit 0 when the open succeeds, else the error.
    DWORD access = 0;
    if (strchr(argv[3], 'r')) access |= GENERIC_READ;
    if (strchr(argv[3], 'w')) access |= GENERIC_WRITE;
    HANDLE h = CreateFile(argv[2], access, (DWORD)atoi(argv[4]), nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return (int)(GetLastError() & 0xFF);
    CloseHandle(h);
    return 0;
  }
  if (cmd == "delete" && argc >= 3) return DeleteFile(argv[2]) ? 0 : (int)(GetLastError() & 0xFF);
  if (cmd == "spawn" && argc >= 3) {
    // spawn <program> [args...]: starts a program through the layer, as the
    // suite's programs start each other, and waits for its end.
    std::vector<std::string> args(argv + 2, argv + argc);
    STARTUPINFO si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!win::CreateProcessArgs(args, 0, nullptr, nullptr, &si, &pi)) return 11;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
  }
  if (cmd == "argv0" && argc >= 3) {
    // argv0 <outfile>: writes the program's own name as it was given.
    FILE* f = win_fopen(argv[2], "wb");
    if (!f) return 10;
    fprintf(f, "%s", argv[0]);
    fclose(f);
    return 0;
  }
  if (cmd == "args" && argc >= 3) {
    // args <outfile> ...: writes the arguments, the working folder and NXTEST_VAR, one per line.
    FILE* f = win_fopen(argv[2], "wb");
    if (!f) return 10;
    for (int i = 3; i < argc; ++i) fprintf(f, "[%s]\n", argv[i]);
    char cwd[4096];
    fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "");
    const char* v = getenv("NXTEST_VAR");
    fprintf(f, "var=%s\n", v ? v : "(unset)");
    fclose(f);
    const char* code = getenv("NXTEST_EXIT");
    return code ? atoi(code) : 0;
  }
  return 100;
}
