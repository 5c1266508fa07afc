// SXF drawings through the drawing reading calls: the header, the layer
// table, every assembly of both types and every feature.
#include "harness.h"

#include <SxfAP202.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteInput(data, size, "input.p21");
  char h[4][260];
  if (SXFopen_AP202(path.c_str(), 0, 0.1, 0.1, 0.0, 2, 2, h[0], h[1], h[2], h[3]) < 0) {
    SXFPopMsg_AP202(h[0], nullptr, h[1]);
    return 0;
  }
  SXFLayerRecord rec;
  int end = 0;
  while (!end && SXFread_table_AP202(1, &rec, &end) > 0) {}
  for (int type = 2; type >= 1; --type) {
    end = 0;
    while (!end) {
      void* assembly = nullptr;
      if (SXFread_assembly_name_AP202(type, &assembly, &end) < 0) break;
      SXFdelete_assembly_AP202(type, &assembly);
      int fend = 0;
      while (!fend) {
        char name[64];
        void* feature = nullptr;
        if (SXFread_next_feature_AP202(name, &feature, &fend) < 0) break;
        SXFdelete_feature_AP202(name, &feature);
      }
    }
  }
  SXFclose_AP202();
  while (SXFPopMsg_AP202(nullptr, nullptr, nullptr) == 0) {}
  return 0;
}
