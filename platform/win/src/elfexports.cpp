#include "win/elfexports.h"

#include <dirent.h>
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <algorithm>

namespace win {
namespace {

// Largest library read for its symbols.
const size_t kMaxImage = 256u * 1024 * 1024;

// The bytes of an image, read by offset and size: a library in memory, or a
// file read piece by piece (only its headers and symbol tables, not the
// whole library). Every read is checked against the image's size.
class Image {
 public:
    Image(const uint8_t* data, uint64_t size) : m_data(data), m_size(size) {}
    Image(FILE* file, uint64_t size) : m_file(file), m_size(size) {}

    bool Fits(uint64_t off, uint64_t n) const { return off <= m_size && m_size - off >= n; }
    bool Read(uint64_t off, uint64_t n, void* out) const
    {
        if (!Fits(off, n)) return false;
        if (n == 0) return true;
        if (m_data) {
            memcpy(out, m_data + off, n);
            return true;
        }
        return fseeko(m_file, (off_t)off, SEEK_SET) == 0 && fread(out, 1, n, m_file) == n;
    }
    template <class T>
    bool At(uint64_t off, T& out) const { return Read(off, sizeof(T), &out); }
    bool Section(uint64_t off, uint64_t n, std::vector<uint8_t>& out) const
    {
        if (!Fits(off, n)) return false;
        out.resize((size_t)n);
        return Read(off, n, out.data());
    }

 private:
    const uint8_t* m_data = nullptr;
    FILE* m_file = nullptr;
    uint64_t m_size;
};

template <class Ehdr, class Shdr, class Sym, unsigned char (*Bind)(unsigned char), unsigned char (*Type)(unsigned char)>
bool Scan(const Image& b, const char* name)
{
    Ehdr eh;
    if (!b.At(0, eh) || eh.e_shentsize != sizeof(Shdr)) return false;
    size_t nlen = strlen(name);
    std::vector<uint8_t> syms, strs;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        if (!b.At(eh.e_shoff + (uint64_t)i * sizeof(Shdr), sh)) return false;
        if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Sym)) continue;
        Shdr str;
        if (sh.sh_link >= eh.e_shnum || !b.At(eh.e_shoff + (uint64_t)sh.sh_link * sizeof(Shdr), str)) return false;
        if (!b.Section(str.sh_offset, str.sh_size, strs)) return false;
        uint64_t count = sh.sh_size / sizeof(Sym);
        if (!b.Fits(sh.sh_offset, sh.sh_size) || !b.Section(sh.sh_offset, count * sizeof(Sym), syms)) return false;
        for (uint64_t k = 0; k < count; ++k) {
            Sym s;
            memcpy(&s, syms.data() + k * sizeof(Sym), sizeof(Sym));
            if (s.st_shndx == SHN_UNDEF || Type(s.st_info) != STT_FUNC) continue;
            if (Bind(s.st_info) != STB_GLOBAL && Bind(s.st_info) != STB_WEAK) continue;
            if (s.st_name >= str.sh_size || str.sh_size - s.st_name < nlen + 1) continue;
            const char* sym = reinterpret_cast<const char*>(strs.data() + s.st_name);
            if (memcmp(sym, name, nlen + 1) == 0) return true;
        }
    }
    return false;
}

unsigned char Bind32(unsigned char i) { return ELF32_ST_BIND(i); }
unsigned char Type32(unsigned char i) { return ELF32_ST_TYPE(i); }
unsigned char Bind64(unsigned char i) { return ELF64_ST_BIND(i); }
unsigned char Type64(unsigned char i) { return ELF64_ST_TYPE(i); }

}  // namespace

namespace {
bool ExportsFunction(const Image& image, const unsigned char* ident, const char* name)
{
    if (memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return false;
    if (ident[EI_CLASS] == ELFCLASS64) return Scan<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, Bind64, Type64>(image, name);
    if (ident[EI_CLASS] == ELFCLASS32) return Scan<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, Bind32, Type32>(image, name);
    return false;
}
}  // namespace

bool ElfExportsFunction(const std::vector<uint8_t>& image, const char* name)
{
    if (!name || image.size() < EI_NIDENT) return false;
    return ExportsFunction(Image(image.data(), image.size()), image.data(), name);
}

bool FileExportsFunction(const char* linuxPath, const char* name)
{
    struct stat st;
    if (!name || !linuxPath || stat(linuxPath, &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size > kMaxImage)
        return false;
    FILE* f = fopen(linuxPath, "rb");
    if (!f) return false;
    // The headers and the symbol tables are read, not the whole library.
    Image image(f, (uint64_t)st.st_size);
    unsigned char ident[EI_NIDENT];
    bool ok = image.Read(0, EI_NIDENT, ident) && ExportsFunction(image, ident, name);
    fclose(f);
    return ok;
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
        if (n.size() > 6 && n.compare(0, 3, "lib") == 0 && n.compare(n.size() - 3, 3, ".so") == 0) files.push_back(n);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    const std::string prefix = linuxFolder.back() == '/' ? linuxFolder : linuxFolder + "/";
    for (const std::string& n : files) {
        std::string full = prefix + n;
        bool all = true;
        for (const char* name : names) all = all && FileExportsFunction(full.c_str(), name);
        if (all) found.push_back(full);
    }
    return found;
}

}  // namespace win
