// The album file converter: walks the records of an album file, replaces
// the photo references that the map names and writes the result through a
// private file beside the target, renamed over it.
#include "AlbumConvert.h"

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "HlxFormat.h"
#include "win/pathmap.h"

namespace {

// Albums hold layouts and references, never images: anything larger is not
// an album this converter takes on.
const size_t kMaxAlbumBytes = 256u * 1024 * 1024;

// The size is checked before memory is taken for it. An empty file is a successful read of no
// bytes, which ConvertAlbum then turns away as shorter than a header.
bool ReadWhole(const char* path, std::string& bytes)
{
    CFile f;
    if (!path || !f.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
    ULONGLONG size = f.GetLength();
    if (size > kMaxAlbumBytes) return false;
    bytes.resize((size_t)size);
    UINT got = size ? f.Read(&bytes[0], (UINT)size) : 0;
    f.Close();
    return got == size;
}

// Copies the bytes of one string, replaced when the map names it.
bool CopyString(hlx::Reader& r, const std::string& in, std::string& out, CMapStringToString* map, int& replaced)
{
    size_t start = r.Pos();
    std::string text;
    if (!r.String(text)) return false;
    CString mapped;
    // An empty reference is not looked up, and a null map leaves every reference as it is.
    if (map && !text.empty() && map->Lookup(text.c_str(), mapped)) {
        // The length prefix is written anew, so the identifier may change size: "abc" takes 4
        // bytes, a five-character replacement 6. Later records simply move, since they are found
        // by walking and not by offsets.
        out += hlx::EncodeString((LPCTSTR)mapped);
        ++replaced;
    } else {
        // The original bytes are copied and not encoded again, so a short string stored in the
        // long 0xFF form keeps that form.
        out.append(in, start, r.Pos() - start);
    }
    return true;
}

bool CopyBytes(hlx::Reader& r, const std::string& in, std::string& out, size_t n)
{
    size_t start = r.Pos();
    if (!r.Skip(n)) return false;
    out.append(in, start, n);
    return true;
}

// The string is decoded only to find where it ends; its bytes go out unchanged and the map is not
// asked.
bool SkipString(hlx::Reader& r, const std::string& in, std::string& out)
{
    size_t start = r.Pos();
    std::string text;
    if (!r.String(text)) return false;
    out.append(in, start, r.Pos() - start);
    return true;
}

// One object record and its payload.
bool CopyObject(hlx::Reader& r, const std::string& in, std::string& out, CMapStringToString* map, int& replaced)
{
    if (r.Left() < hlx::kObjectSize) return false;
    // Read ahead of the copy, which moves the cursor past the record.
    uint32_t type = hlx::GetU32((const unsigned char*)in.data() + r.Pos() + hlx::kObjectType);
    if (!CopyBytes(r, in, out, hlx::kObjectSize)) return false;
    switch (type) {
    case hlx::kPhoto:
        // The calls follow the field order of the payload, and && stops at the first field that
        // does not fit. Only the two CopyString fields can be replaced.
        return CopyBytes(r, in, out, hlx::kPhotoFrame) && CopyString(r, in, out, map, replaced) &&
               SkipString(r, in, out) && SkipString(r, in, out) && CopyBytes(r, in, out, hlx::kPhotoImage) &&
               CopyString(r, in, out, map, replaced) && CopyBytes(r, in, out, 4) && SkipString(r, in, out) &&
               CopyBytes(r, in, out, 4);
    case hlx::kText:
        return SkipString(r, in, out) && CopyBytes(r, in, out, hlx::kCaptionFormatSize) &&
               CopyString(r, in, out, map, replaced) && SkipString(r, in, out) &&
               CopyBytes(r, in, out, hlx::kTextTail);
    case hlx::kLine:
        return CopyBytes(r, in, out, hlx::kLinePayload);
    default:
        // The payload of an unknown object cannot be stepped over.
        return false;
    }
}

bool Convert(const std::string& in, std::string& out, int ownerCategory, CMapStringToString* map, int& replaced)
{
    const unsigned char* data = (const unsigned char*)in.data();
    hlx::Reader r(data, in.size());
    uint32_t pages = 0;
    // The header is copied whole while the cursor is still at 0. Skipping 20 bytes and reading the
    // 4-byte page count brings the cursor to 24, level with the output.
    out.assign(in, 0, hlx::kHeaderSize);
    if (!r.Skip(hlx::kHeaderPages) || !r.U32(pages)) return false;
    // Only 0 to 12 is written; with any other value the source's classification stays.
    if (ownerCategory >= 0 && ownerCategory < 13) hlx::SetU32(out, hlx::kHeaderClassification, (uint32_t)ownerCategory);
    for (uint32_t p = 0; p < pages; ++p) {
        if (!r.Tag("PAGE") || r.Left() < hlx::kPageSize) return false;
        unsigned columns = hlx::GetU16(data + r.Pos() + 4), rows = hlx::GetU16(data + r.Pos() + 6);
        if (!CopyBytes(r, in, out, hlx::kPageSize)) return false;
        // The number of cards comes from the grid, so 2 columns and 3 rows mean 6 card records.
        // Two 16-bit factors cannot overflow the unsigned product.
        for (unsigned c = 0; c < columns * rows; ++c) {
            uint32_t objects = 0;
            if (r.Left() < hlx::kCardSize) return false;
            // Taken before the copy moves the cursor. With 100 bytes left after the card record,
            // the check below admits at most 100 / 44 = 2 objects.
            objects = hlx::GetU32(data + r.Pos() + hlx::kCardObjects);
            if (!CopyBytes(r, in, out, hlx::kCardSize)) return false;
            // Each object takes at least its record: a count beyond the
            // bytes left is damage, not a reason to loop.
            if (objects > r.Left() / hlx::kObjectSize) return false;
            for (uint32_t o = 0; o < objects; ++o)
                if (!CopyObject(r, in, out, map, replaced)) return false;
        }
    }
    // Whatever follows the last page is kept.
    out.append(in, r.Pos(), std::string::npos);
    return true;
}

bool WriteBeside(const char* target, const std::string& bytes)
{
    std::string linux;
    if (!target || !win::ToLinuxPath(target, linux)) return false;
    size_t slash = linux.find_last_of('/');
    // The private file must be in the target's own folder, because rename cannot cross file
    // systems. "/a/b.hlx" gives "/a", "/b.hlx" gives "/", and a bare name gives ".".
    std::string folder = slash == std::string::npos ? "." : linux.substr(0, slash == 0 ? 1 : slash);
    std::string name = folder + "/.hlxconvXXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) ok = false;
        else done += (size_t)n;
    }
    struct stat st;
    // mkstemp creates the file for its owner alone; an existing target passes on its permissions.
    if (ok && stat(linux.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    // fsync and close stand left of && so that both run even after a failure. The rename waits for
    // them, so the target is replaced only by a complete file.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(name.c_str(), linux.c_str()) == 0;
    if (!ok) unlink(name.c_str());
    return ok;
}

}  // namespace

CAlbumConvert::CAlbumConvert() : m_nReplaced(0) {}

CAlbumConvert::~CAlbumConvert() {}

int CAlbumConvert::InitConvert()
{
    m_nReplaced = 0;
    return 1;
}

int CAlbumConvert::ConvertAlbum(const char* source, const char* target, int ownerCategory, CMapStringToString* map)
{
    m_nReplaced = 0;
    std::string in;
    if (!ReadWhole(source, in)) return 0;
    // The magic and version are tested before any record is walked, so a foreign or too short file
    // gives 2, while damage found later gives 0.
    if (in.size() < hlx::kHeaderSize || memcmp(in.data(), hlx::kMagic, 4) != 0 ||
        hlx::GetU16((const unsigned char*)in.data() + 4) != hlx::kMajor ||
        hlx::GetU16((const unsigned char*)in.data() + 6) != hlx::kMinor)
        return 2;
    std::string out;
    int replaced = 0;
    if (!Convert(in, out, ownerCategory, map, replaced)) return 0;
    if (!WriteBeside(target, out)) return 0;
    // Set only once the target is in place, so the count stays 0 after any failure.
    m_nReplaced = replaced;
    return 1;
}
