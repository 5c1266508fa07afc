// The server utility's business master CSV file, converted into the bulk
// loader's data files as the import does before it reaches the server.
#include "harness.h"

#include <MasterImport.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The lines as the import reads them (std::getline on '\n').
  std::vector<std::string> lines;
  std::string text((const char*)data, size);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  CMasterImport import(0, 0);
  std::string emst, mst;
  if (import.Convert(lines, 1, emst, mst)) {
    // Every data line has the loader's field count; a field that carries a
    // raw tab or line end would shift the columns on the server.
    for (const std::string* t : {&emst, &mst}) {
      size_t want = t == &emst ? 3 : 6;
      size_t tabs = 0;
      for (char c : *t) {
        if (c == '\t') ++tabs;
        if (c == '\n') {
          if (tabs != want) fuzz::Fail("a data line with the wrong field count");
          tabs = 0;
        }
      }
    }
  }
  return 0;
}
