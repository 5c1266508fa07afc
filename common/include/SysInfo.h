// Facts about this machine for about boxes and support requests. Each
// function sets the text it is given and returns 1, or clears it and
// returns 0 when the fact cannot be had.
#pragma once
#include <afx.h>

// The system's name and release ("Debian GNU/Linux 12 (bookworm) / Linux 6.1.0"),
// from os-release and the kernel.
int GetSysInfoOS(CString& text);
// The desktop's default web browser, as the browser line of an about box
// shows it: the name its desktop entry gives, with the version when the
// entry states one (an AppImage's does), and the entry's id ("Firefox ESR (firefox-esr.desktop)").
// Read from the freedesktop default-application lists (the handler of
// https, else http, else HTML) and the entry itself; no program is run.
// 0 with an empty text when no default browser is set.
int GetSysInfoIE(CString& text);
// "%d / %d MB": available and total physical memory.
int GetSysInfoMemory(CString& text);
// "%d x %d Pixel": the primary screen.
int GetSysInfoScreen(CString& text);
// The system folder of the suite's platform layer (where profile files
// without a folder of their own live), as the suite names it ("C:\...").
int GetSysInfoWinDir(CString& text);
// "%.2f / %.2f GB": used and total size of the volume that holds the path.
int GetSysInfoDisk(const char* path, CString& text);
// The drive letter under which the suite sees the path ("C" for the root
// file system); empty when it has none.
CString GetSysInfoDrive(const char* path);
// Formats a byte count as the disk line does ("%.2f").
CString FormatGigabytes(unsigned long long bytes);
// A string of a program's or library's version block ("ProductName",
// "FileVersion", "LegalCopyright", ...), at most 128 bytes; empty when the
// module or the value is missing.
CString GetModuleVersionValue(const char* module, const char* name);
