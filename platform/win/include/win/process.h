// Processes, command lines and the environment.
//
// CreateProcess starts a program without a shell: the application name (or
// the first word of the command line) is a Windows-style path; a ".exe"
// extension that does not exist on disk is dropped ("ImgView.exe" starts the
// program "ImgView" or "imgview"), and a name without a folder is looked for in
// the program folder, then the current folder (never $PATH). The command line
// is split into arguments as Windows programs split it (CommandLineToArgv
// rules) and passed as UTF-8; the environment block ("A=B\0C=D\0\0", code page
// 932) and the working folder are honoured. Exit codes are the child's exit
// status; a child killed by signal n reports 0xC0000000 | n, and
// TerminateProcess(h, code) reports code.
#pragma once
#include "win/types.h"
#include "win/fileapi.h"
#include <string>
#include <vector>

typedef struct _STARTUPINFO {
  DWORD cb; LPSTR lpReserved; LPSTR lpDesktop; LPSTR lpTitle; DWORD dwX; DWORD dwY; DWORD dwXSize;
  DWORD dwYSize; DWORD dwXCountChars; DWORD dwYCountChars; DWORD dwFillAttribute; DWORD dwFlags;
  WORD wShowWindow; WORD cbReserved2; LPBYTE lpReserved2; HANDLE hStdInput; HANDLE hStdOutput; HANDLE hStdError;
} STARTUPINFO, *LPSTARTUPINFO, STARTUPINFOA;
typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess; HANDLE hThread; DWORD dwProcessId; DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;
#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESIZE 0x00000002
#define STARTF_USEPOSITION 0x00000004
#define STARTF_USESTDHANDLES 0x00000100
#define DEBUG_PROCESS 0x00000001
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define IDLE_PRIORITY_CLASS 0x00000040
#define HIGH_PRIORITY_CLASS 0x00000080
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x1F0FFF

// lpStartupInfo->hStdInput/Output/Error (with STARTF_USESTDHANDLES) may be
// file handles of this layer. Fails with ERROR_FILE_NOT_FOUND when the
// program does not exist, ERROR_ACCESS_DENIED / ERROR_BAD_EXE_FORMAT when it
// cannot be started.
BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                   LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFO lpStartupInfo,
                   LPPROCESS_INFORMATION lpProcessInformation);
#define CreateProcessA CreateProcess
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);  // STILL_ACTIVE (259) while running
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// A waitable handle on any process of this user (waits poll; the exit code
// is known only for this process's children).
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
DWORD GetProcessId(HANDLE Process);
[[noreturn]] void ExitProcess(UINT uExitCode);
// This process's command line, Windows-style quoted, code page 932.
LPSTR GetCommandLine();
#define GetCommandLineA GetCommandLine
void GetStartupInfo(LPSTARTUPINFO lpStartupInfo);
#define GetStartupInfoA GetStartupInfo

DWORD GetEnvironmentVariable(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);  // ERROR_ENVVAR_NOT_FOUND
BOOL SetEnvironmentVariable(LPCSTR lpName, LPCSTR lpValue);  // lpValue NULL removes
// Expands %NAME% references (unknown names are left as they are); returns
// the needed size including the NUL.
DWORD ExpandEnvironmentStrings(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);
LPSTR GetEnvironmentStrings();
BOOL FreeEnvironmentStrings(LPSTR penv);
#define GetEnvironmentVariableA GetEnvironmentVariable
#define SetEnvironmentVariableA SetEnvironmentVariable
#define ExpandEnvironmentStringsA ExpandEnvironmentStrings

// Splits a command line as Windows programs do: white space separates
// arguments, "..." groups, 2n backslashes + quote -> n backslashes and a
// quote toggle, 2n+1 backslashes + quote -> n backslashes and a literal quote,
// "" inside quotes -> a literal quote; the first argument (program name) ends
// at the next quote-closed space, backslashes kept. Returns a block allocated
// with LocalAlloc (free with LocalFree) holding the argv array and strings.
LPSTR* CommandLineToArgv(LPCSTR lpCmdLine, int* pNumArgs);
#define CommandLineToArgvA CommandLineToArgv

namespace win {
std::vector<std::string> SplitCommandLine(const char* cmdLine);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(const std::string& arg);
std::string JoinCommandLine(const std::vector<std::string>& args);
}  // namespace win
