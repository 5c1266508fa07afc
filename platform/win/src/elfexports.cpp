/*
 * Finds out whether an ELF library defines given functions, by reading its section headers and
 * dynamic symbols without loading it. The bytes come from memory or from a file through sources
 * that share one bounds-checked Get, so a single scanner serves both. ScanElf checks the
 * identification bytes and picks the 32-bit or 64-bit structures; Scan then ticks off names in a
 * shared found list and stops once none is left. The folder search runs that same check on its
 * library files. Unreadable or malformed input counts as not exporting.
 */
#include "win/elfexports.h"

#include <dirent.h>
#include <elf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace win {
namespace {

// Largest library read for its symbols.
const size_t kMaxImage = 256u * 1024 * 1024;

// The bytes of an image held in memory.
struct ImageSource {
    // A reference, so the vector must outlive the source and the pointers Get hands out.
    const std::vector<uint8_t>& b;
    bool Get(uint64_t off, uint64_t len, std::vector<uint8_t>&, const uint8_t*& p) const
    {
        // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 90
        // and length 20, 10 < 20 fails.
        if (off > b.size() || b.size() - off < len) return false;
        p = b.data() + off;
        return true;
    }
};

// The bytes of a file, read range by range: a library's headers and its
// dynamic symbols are a small part of it.
struct FileSource {
    int fd;
    uint64_t size;
    // The pointer handed out lies in buf and holds only until buf is used for another read.
    bool Get(uint64_t off, uint64_t len, std::vector<uint8_t>& buf, const uint8_t*& p) const
    {
        if (off > size || size - off < len || len > kMaxImage) return false;
        buf.resize((size_t)len);
        for (size_t done = 0; done < len;) {
            ssize_t n = pread(fd, buf.data() + done, (size_t)len - done, (off_t)(off + done));
            if (n < 0 && errno == EINTR) continue;
            // Zero means the file ended early, as when it shrank after its size was taken.
            if (n <= 0) return false;
            done += (size_t)n;
        }
        p = buf.data();
        return true;
    }
};

// Marks in `found` the names the dynamic symbol tables define as global or
// weak functions; true when every name was found.
template <class Ehdr, class Shdr, class Sym, unsigned char (*Bind)(unsigned char), unsigned char (*Type)(unsigned char),
          class Source>
bool Scan(const Source& src, const std::vector<const char*>& names, std::vector<bool>& found)
{
    // One buffer per range: the section table, strings and symbols are in use at the same time, so
    // sharing one would overwrite bytes still being read.
    std::vector<uint8_t> headBuf, tableBuf, strBuf, symBuf;
    const uint8_t* p = nullptr;
    Ehdr eh;
    if (!src.Get(0, sizeof eh, headBuf, p)) return false;
    memcpy(&eh, p, sizeof eh);
    // The table is walked in steps of sizeof(Shdr), so another entry size would misplace each
    // later header.
    if (eh.e_shentsize != sizeof(Shdr)) return false;
    const uint8_t* table = nullptr;
    if (!src.Get(eh.e_shoff, (uint64_t)eh.e_shnum * sizeof(Shdr), tableBuf, table)) return false;
    size_t left = 0;
    for (size_t j = 0; j < names.size(); ++j) left += found[j] ? 0 : 1;
    for (unsigned i = 0; i < eh.e_shnum && left; ++i) {
        Shdr sh;
        memcpy(&sh, table + (size_t)i * sizeof(Shdr), sizeof sh);
        if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Sym)) continue;
        // sh_link is the index of the section holding this table's names.
        if (sh.sh_link >= eh.e_shnum) return false;
        Shdr str;
        memcpy(&str, table + (size_t)sh.sh_link * sizeof(Shdr), sizeof str);
        const uint8_t* strings = nullptr;
        const uint8_t* syms = nullptr;
        if (!src.Get(str.sh_offset, str.sh_size, strBuf, strings)) return false;
        if (!src.Get(sh.sh_offset, sh.sh_size, symBuf, syms)) return false;
        uint64_t count = sh.sh_size / sizeof(Sym);
        for (uint64_t k = 0; k < count && left; ++k) {
            Sym s;
            memcpy(&s, syms + k * sizeof(Sym), sizeof s);
            // An undefined symbol is an import: the library uses the function but does not supply
            // it.
            if (s.st_shndx == SHN_UNDEF || Type(s.st_info) != STT_FUNC) continue;
            if (Bind(s.st_info) != STB_GLOBAL && Bind(s.st_info) != STB_WEAK) continue;
            if (s.st_name >= str.sh_size) continue;
            const char* sym = reinterpret_cast<const char*>(strings + s.st_name);
            uint64_t room = str.sh_size - s.st_name;
            // No break after a match, so a name listed twice is marked twice and left still
            // reaches zero.
            for (size_t j = 0; j < names.size(); ++j) {
                size_t nlen = strlen(names[j]);
                // Comparing nlen + 1 bytes takes in the terminator, so "foo" does not match
                // "foobar". It needs 4 bytes of room, which keeps the compare inside the string
                // table.
                if (found[j] || room < nlen + 1 || memcmp(sym, names[j], nlen + 1) != 0) continue;
                found[j] = true;
                --left;
            }
        }
    }
    return left == 0;
}

// The ELF macros cannot be template arguments, so these functions wrap them. An info byte of 0x12
// splits into binding 1 (global) and type 2 (function).
unsigned char Bind32(unsigned char i) { return ELF32_ST_BIND(i); }
unsigned char Type32(unsigned char i) { return ELF32_ST_TYPE(i); }
unsigned char Bind64(unsigned char i) { return ELF64_ST_BIND(i); }
unsigned char Type64(unsigned char i) { return ELF64_ST_TYPE(i); }

}  // namespace

namespace {

// The class and byte order of the ELF file, then its scan.
template <class Source>
bool ScanElf(const Source& src, const std::vector<const char*>& names, std::vector<bool>& found)
{
    std::vector<uint8_t> buf;
    const uint8_t* ident = nullptr;
    if (!src.Get(0, EI_NIDENT, buf, ident) || memcmp(ident, ELFMAG, SELFMAG) != 0) return false;
    // Fields are copied straight into structs with no byte swapping, so big-endian files are
    // turned away.
    if (ident[EI_DATA] != ELFDATA2LSB) return false;
    if (ident[EI_CLASS] == ELFCLASS64) return Scan<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, Bind64, Type64>(src, names, found);
    if (ident[EI_CLASS] == ELFCLASS32) return Scan<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, Bind32, Type32>(src, names, found);
    return false;
}

// True when the file exports every one of the names.
bool FileExportsAll(const char* linuxPath, const std::vector<const char*>& names)
{
    struct stat st;
    if (!linuxPath || stat(linuxPath, &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size > kMaxImage) return false;
    // O_NONBLOCK keeps the open from hanging if the path has become a pipe since stat; fstat then
    // repeats the checks on the file really opened.
    int fd = open(linuxPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size <= kMaxImage;
    std::vector<bool> found(names.size(), false);
    ok = ok && ScanElf(FileSource{fd, (uint64_t)st.st_size}, names, found);
    close(fd);
    return ok;
}

}  // namespace

bool ElfExportsFunction(const std::vector<uint8_t>& image, const char* name)
{
    if (!name) return false;
    std::vector<bool> found(1, false);
    return ScanElf(ImageSource{image}, {name}, found);
}

bool FileExportsFunction(const char* linuxPath, const char* name)
{
    return name && FileExportsAll(linuxPath, {name});
}

std::vector<std::string> LibrariesExporting(const std::string& linuxFolder, std::initializer_list<const char*> names)
{
    std::vector<std::string> found;
    if (linuxFolder.empty()) return found;
    DIR* dir = opendir(linuxFolder.c_str());
    if (!dir) return found;
    std::vector<std::string> files;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        // More than 6 characters asks for something between "lib" and ".so": "liba.so" passes,
        // "lib.so" and "liba.so.1" do not.
        if (n.size() > 6 && n.compare(0, 3, "lib") == 0 && n.compare(n.size() - 3, 3, ".so") == 0) files.push_back(n);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    const std::string prefix = linuxFolder.back() == '/' ? linuxFolder : linuxFolder + "/";
    std::vector<const char*> wanted;
    for (const char* name : names) {
        // One null name empties the whole result.
        if (!name) return {};
        wanted.push_back(name);
    }
    for (const std::string& n : files) {
        std::string full = prefix + n;
        // One pass over the file's symbols for all the names.
        if (wanted.empty() || FileExportsAll(full.c_str(), wanted)) found.push_back(full);
    }
    return found;
}

}  // namespace win
