// Copies for the suite's own code, on handles already open and destinations
// already mapped, so that a caller that holds both does not look them up
// again. Not part of the Win32 names: include it explicitly.
#pragma once
#include <string>

#include "win/types.h"

namespace win {

// The descriptor behind a file handle from CreateFile. It belongs to the
// handle: valid until CloseHandle, never closed by the caller, and it holds
// the handle's share-mode locks. -1 (ERROR_INVALID_HANDLE) for any other
// handle.
int FileHandleFd(HANDLE h);

constexpr DWORD COPY_HANDLE_FAIL_IF_EXISTS = 0x1;  // as CopyFile's bFailIfExists
constexpr DWORD COPY_HANDLE_NO_FOLLOW = 0x2;       // a symbolic link at the destination is refused, not written through
constexpr DWORD COPY_HANDLE_WRITABLE = 0x4;        // the copy is writable by its owner whatever the source's mode
// The destination is expected to be new: it is made by an exclusive create
// without a look first. Should something stand there after all, it is
// replaced by the same rules as without this flag (or refused with
// COPY_HANDLE_FAIL_IF_EXISTS).
constexpr DWORD COPY_HANDLE_CREATE_FIRST = 0x8;

// CopyFile from an open handle (opened with read access) to a Linux path,
// as ToLinuxPath gives it. The whole file is copied from its start; the
// handle's file position is left alone. The destination follows CopyFile's
// rules and errors: ERROR_FILE_EXISTS with COPY_HANDLE_FAIL_IF_EXISTS,
// ERROR_SHARING_VIOLATION for the source itself or a file another handle
// holds, ERROR_ACCESS_DENIED for a read-only file (and, with
// COPY_HANDLE_NO_FOLLOW, for a link); the copy takes the source's mode and
// times (a new file's mode is set after the copy, whatever the umask made
// of it; a replaced file's only when it differs). A copy that fails leaves no
// destination behind. FALSE with the thread's last error set.
BOOL CopyHandleToPath(HANDLE hFrom, const std::string& linuxTo, DWORD flags);

// CreateFile(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
// OPEN_EXISTING) on a Linux path followed by CopyHandleToPath, without a
// look at the source before it is opened. The source's errors are
// CreateFile's (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
// for a folder, ERROR_SHARING_VIOLATION while another handle denies reading
// or deletes it), the destination's CopyHandleToPath's. The name is taken
// as it is written: it is not matched without regard to case.
BOOL CopyPathToPath(const std::string& linuxFrom, const std::string& linuxTo, DWORD flags);

// CopyPathToPath into a file the caller has just created at linuxTo (new
// and empty) and hands over open for writing as `out`: the call closes it.
// The source is opened and its errors are told as CopyPathToPath tells
// them; the copy takes the source's contents, times and mode (writable with
// COPY_HANDLE_WRITABLE, the only flag taken). A copy that fails removes
// linuxTo. For a caller that creates files one after another in a folder
// (each creation holds the folder) and copies their contents on other
// threads.
BOOL CopyPathToCreated(const std::string& linuxFrom, int out, const std::string& linuxTo, DWORD flags);

}  // namespace win
