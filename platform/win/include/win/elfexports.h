// Reads the exported function names of a shared library from its dynamic
// symbol table, without loading it: the loaders of standard modules load
// only libraries that export their entry points. Every offset and size taken
// from the file is checked against the file.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace win {

// True when the ELF file's dynamic symbol table defines a global or weak
// function of that name; false for any other file, or a damaged one.
bool ElfExportsFunction(const std::vector<uint8_t>& image, const char* name);
bool FileExportsFunction(const char* linuxPath, const char* name);

// The libraries "lib*.so" directly in a folder whose symbol tables export
// every one of the functions, as full paths in name order.
std::vector<std::string> LibrariesExporting(const std::string& linuxFolder, std::initializer_list<const char*> names);

}  // namespace win
