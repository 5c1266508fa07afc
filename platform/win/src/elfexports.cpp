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

template <class T>
bool At(const std::vector<uint8_t>& b, uint64_t off, T& out)
{
    if (off > b.size() || b.size() - off < sizeof(T)) return false;
    memcpy(&out, b.data() + off, sizeof(T));
    return true;
}

template <class Ehdr, class Shdr, class Sym, unsigned char (*Bind)(unsigned char), unsigned char (*Type)(unsigned char)>
bool Scan(const std::vector<uint8_t>& b, const char* name)
{
    Ehdr eh;
    if (!At(b, 0, eh) || eh.e_shentsize != sizeof(Shdr)) return false;
    size_t nlen = strlen(name);
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        if (!At(b, eh.e_shoff + (uint64_t)i * sizeof(Shdr), sh)) return false;
        if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Sym)) continue;
        Shdr str;
        if (sh.sh_link >= eh.e_shnum || !At(b, eh.e_shoff + (uint64_t)sh.sh_link * sizeof(Shdr), str)) return false;
        if (str.sh_offset > b.size() || b.size() - str.sh_offset < str.sh_size) return false;
        if (sh.sh_offset > b.size() || b.size() - sh.sh_offset < sh.sh_size) return false;
        uint64_t count = sh.sh_size / sizeof(Sym);
        for (uint64_t k = 0; k < count; ++k) {
            Sym s;
            At(b, sh.sh_offset + k * sizeof(Sym), s);
            if (s.st_shndx == SHN_UNDEF || Type(s.st_info) != STT_FUNC) continue;
            if (Bind(s.st_info) != STB_GLOBAL && Bind(s.st_info) != STB_WEAK) continue;
            if (s.st_name >= str.sh_size || str.sh_size - s.st_name < nlen + 1) continue;
            const char* sym = reinterpret_cast<const char*>(b.data() + str.sh_offset + s.st_name);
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

bool ElfExportsFunction(const std::vector<uint8_t>& image, const char* name)
{
    if (!name || image.size() < EI_NIDENT || memcmp(image.data(), ELFMAG, SELFMAG) != 0) return false;
    if (image[EI_DATA] != ELFDATA2LSB) return false;
    if (image[EI_CLASS] == ELFCLASS64) return Scan<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, Bind64, Type64>(image, name);
    if (image[EI_CLASS] == ELFCLASS32) return Scan<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, Bind32, Type32>(image, name);
    return false;
}

bool FileExportsFunction(const char* linuxPath, const char* name)
{
    struct stat st;
    if (!linuxPath || stat(linuxPath, &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size > kMaxImage) return false;
    FILE* f = fopen(linuxPath, "rb");
    if (!f) return false;
    std::vector<uint8_t> image((size_t)st.st_size);
    bool ok = image.empty() || fread(image.data(), 1, image.size(), f) == image.size();
    fclose(f);
    return ok && ElfExportsFunction(image, name);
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
