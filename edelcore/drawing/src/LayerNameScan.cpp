// Layer names found in drawing files and built from their parts.
#include "LayerNameScan.h"

#include <TokenEx.h>
#include <win/pathmap.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects layer names from the bytes of a drawing, drops those that match no known subject, and
// builds new names in the same dashed form. ReadP21LayerNameFile loads a file and hands its bytes
// to ScanP21LayerNames, which appends to the caller's array without clearing it. FilterLayerNames
// can then thin such an array in place. BuildLayerName works from its arguments alone and shares
// just the double-byte handling with the rest.
const char kAssignment[] = "PRESENTATION_LAYER_ASSIGNMENT";

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The first n bytes, without splitting a double-byte character.
CString LeftChars(const CString& s, int n)
{
    int i = 0;
    while (i < s.GetLength()) {
        // A lead byte at the very end has no partner, so it counts as a single byte.
        int step = IsLead((unsigned char)s[i]) && i + 1 < s.GetLength() ? 2 : 1;
        // With n = 4, one single-byte and two double-byte characters give 3 bytes, since the next
        // step would end at 5.
        if (i + step > n) break;
        i += step;
    }
    return s.Left(i);
}

bool BeginsWithNoCase(const CString& entry, const CString& prefix)
{
    if (prefix.GetLength() > entry.GetLength()) return false;
    return entry.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

}  // namespace

void ScanP21LayerNames(const char* data, size_t size, CStringArray& names)
{
    if (!data) return;
    const size_t wordLen = sizeof kAssignment - 1;
    size_t pos = 0;
    while (pos < size) {
        const void* hit = memmem(data + pos, size - pos, kAssignment, wordLen);
        if (!hit) break;
        size_t at = size_t(static_cast<const char*>(hit) - data) + wordLen;
        const void* open = memchr(data + at, '\'', size - at);
        if (!open) break;
        size_t b = size_t(static_cast<const char*>(open) - data) + 1;
        const void* close = b < size ? memchr(data + b, '\'', size - b) : nullptr;
        if (!close) break;
        size_t e = size_t(static_cast<const char*>(close) - data);
        // The name is the text between the first two apostrophes after the keyword; an empty pair
        // adds an empty name.
        names.Add(CString(data + b, int(e - b)));
        pos = e + 1;
    }
}

bool ReadP21LayerNameFile(const char* path, CStringArray& names)
{
    std::string linuxPath;
    win::ResolvePath(path ? path : "", linuxPath);
    int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Drawings run to a few hundred megabytes; anything far larger is not one.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (off_t(1) << 30);
    std::string data;
    if (ok && st.st_size > 0) {
        try {
            data.resize(size_t(st.st_size));
        } catch (...) {
            ok = false;
        }
        size_t got = 0;
        while (ok && got < data.size()) {
            ssize_t n = ::read(fd, &data[got], data.size() - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        // Trims the unread tail if the file became shorter after fstat, so no zero bytes are
        // scanned.
        data.resize(got);
    }
    ::close(fd);
    if (!ok) return false;
    ScanP21LayerNames(data.data(), data.size(), names);
    return true;
}

void FilterLayerNames(CStringArray& names, const CStringArray& responsible)
{
    CTokenEx tok;
    // Runs from the end, because RemoveAt moves down just the entries already checked.
    for (INT_PTR i = names.GetSize() - 1; i >= 0; --i) {
        CStringArray parts;
        tok.Split(names[i], "-", parts);
        bool keep = parts.GetSize() >= 2 && !parts[0].IsEmpty();
        if (keep) {
            keep = false;
            // The name's first part has to begin a responsible entry: "C-BGD" stays when the list
            // holds "Civil".
            for (INT_PTR k = 0; k < responsible.GetSize() && !keep; ++k)
                keep = BeginsWithNoCase(responsible[k], parts[0]);
        }
        if (!keep) names.RemoveAt(i);
    }
}

CString BuildLayerName(const CString& responsible, const CString& object, const CString& element)
{
    if (responsible.IsEmpty() || object.IsEmpty()) return CString();
    // The subject's first character, also when it is a double-byte one.
    int first = IsLead((unsigned char)responsible[0]) && responsible.GetLength() > 1 ? 2 : 1;
    // "Civil", "Background" and "Text" give "C-Back-Text"; the limit of 4 counts bytes, so it
    // holds two double-byte characters.
    CString name = responsible.Left(first) + "-" + LeftChars(object, 4);
    if (!element.IsEmpty()) name += "-" + LeftChars(element, 4);
    return name;
}
