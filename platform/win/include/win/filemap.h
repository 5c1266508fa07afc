// File mappings: views of a file, or of shared memory, mapped into the
// process. A mapping created with INVALID_HANDLE_VALUE and a name is shared
// with other processes that open the same name (the "Global\" / "Local\"
// prefixes work as for the synchronisation objects).
#pragma once
#include "win/types.h"
#include "win/fileapi.h"

#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_WRITECOPY 0x08
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#define SEC_IMAGE 0x1000000
#define SEC_RESERVE 0x4000000
#define SEC_COMMIT 0x8000000
#define SEC_NOCACHE 0x10000000

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

// hFile: an open file (its size, or the size given, which grows a writable
// file), or INVALID_HANDLE_VALUE for shared memory of the given size.
// Sets ERROR_ALREADY_EXISTS when a mapping of that name was open already.
HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES lpAttributes, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCSTR lpName);
#define CreateFileMappingA CreateFileMapping
HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
#define OpenFileMappingA OpenFileMapping
// The offset must be a multiple of the allocation granularity (64 KB);
// dwNumberOfBytesToMap 0 maps up to the end of the mapping.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
// Writes the changed pages of a view (from lpBaseAddress, the whole rest of
// the view when dwNumberOfBytesToFlush is 0) to the file.
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
