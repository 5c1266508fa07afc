// A ledger library for the tests: a file whose first line is "FACILITY" is a
// facility ledger, "EQUIPMENT" an equipment ledger; "MAFF-FACILITY" is a
// facility ledger only under the agricultural settings. DLEdit writes the
// line of the kind asked for.
#include <cstdio>
#include <cstring>
#include <string>

#include <win/pathmap.h>

#include "AssetLedgerApi.h"

namespace {

std::string LocalPath(const char* path) { return win::ToLinuxPath(path ? path : ""); }

}  // namespace

DL_EXPORT int GetDLInformation(const char* path, DL_INFO* info, int standard) {
  if (!info) return -1;
  std::memset(info, 0, sizeof *info);
  FILE* f = std::fopen(LocalPath(path).c_str(), "rb");
  if (!f) return 0;
  char line[64] = {0};
  if (!std::fgets(line, sizeof line, f)) line[0] = 0;
  std::fclose(f);
  std::string s(line);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  if (s == "FACILITY" || (s == "MAFF-FACILITY" && standard == DL_CRITERION_MAFF)) info->nKind = DL_KIND_FACILITY;
  if (s == "EQUIPMENT") info->nKind = DL_KIND_EQUIPMENT;
  return 1;
}

DL_EXPORT int DLEdit(long, const char* path, int kind, int) {
  FILE* f = std::fopen(LocalPath(path).c_str(), "wb");
  if (!f) return 0;
  std::fputs(kind == DL_KIND_EQUIPMENT ? "EQUIPMENT\n" : "FACILITY\n", f);
  std::fclose(f);
  return 1;
}
