/*
 * Reads one named string from the version resource of a file in the program folder, or of the
 * running module when no file is given. VersionValue supplies the buffer and turns any failure
 * into an empty string.
 */
#include "VerUtils.h"

#include <win/pathmap.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace verutils {

// The caller's buffer must hold 128 bytes. It is emptied first, so a 0 result leaves an empty
// string.
int GetResourceVersionInfo(const char* file, char* out, const char* name)
{
    if (out) *out = 0;
    if (!out || !name) return 0;
    char path[MAX_PATH * 2] = {0};
    if (!file) {
        GetModuleFileName(nullptr, path, sizeof path);
    } else {
        std::string folder = win::ToWindowsPath(win::ProgramFolder());
        snprintf(path, sizeof path, "%s\\%s", folder.c_str(), file);
    }
    DWORD handle = 0, size = GetFileVersionInfoSize(path, &handle);
    if (!size) return 0;
    std::vector<char> block(size + 1);
    if (!GetFileVersionInfo(path, 0, size, block.data())) return 0;
    struct Translation {
        WORD language, codePage;
    }* tr = nullptr;
    UINT len = 0;
    if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", (LPVOID*)&tr, &len) || len < sizeof *tr) return 0;
    // Only the first translation is used. Language 0x0411 with code page 932 gives the block name
    // "041103A4".
    char query[160];
    snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\%s", tr->language, tr->codePage, name);
    char* value = nullptr;
    if (!VerQueryValue(block.data(), query, (LPVOID*)&value, &len) || !value) return 0;
    CString text(value);
    int n = text.GetLength();
    // A two-byte character starting at offset 126 would need 128 bytes, so the text ends at 126.
    if (n > 127) {
        // Never half a double-byte character.
        n = 0;
        while (n < text.GetLength()) {
            int step = IsDBCSLeadByte((BYTE)text[n]) && n + 1 < text.GetLength() ? 2 : 1;
            if (n + step > 127) break;
            n += step;
        }
    }
    memcpy(out, (LPCTSTR)text, (size_t)n);
    out[n] = 0;
    return 1;
}

CString VersionValue(const char* file, const char* name)
{
    char buf[128];
    return GetResourceVersionInfo(file, buf, name) ? CString(buf) : CString();
}

}  // namespace verutils
