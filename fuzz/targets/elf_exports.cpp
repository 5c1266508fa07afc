// Shared libraries of the program folder as the standard-module loader reads
// them before loading any: the ELF header, the section table and the dynamic
// symbol table with its strings.
#include "harness.h"

#include <win/elfexports.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  win::ElfExportsFunction(image, "GetCriterion");
  win::ElfExportsFunction(image, "DLLInitInXmlData");
  return 0;
}
