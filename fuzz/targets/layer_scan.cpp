// The layer name scan of drawing files: over the bytes as given and through
// the file, then the filter on the names found.
#include "harness.h"

#include <LayerNameScan.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CStringArray names;
  ScanP21LayerNames(reinterpret_cast<const char*>(data), size, names);
  std::string path = fuzz::WriteInput(data, size, "input.p21");
  CStringArray fromFile;
  ReadP21LayerNameFile(path.c_str(), fromFile);
  if (fromFile.GetSize() != names.GetSize()) fuzz::Fail("the file and its bytes give different names");
  CStringArray responsible;
  responsible.Add("C:受注者");
  responsible.Add("S:発注者");
  FilterLayerNames(names, responsible);
  return 0;
}
