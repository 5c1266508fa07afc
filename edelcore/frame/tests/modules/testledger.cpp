// The ledger library of the tests: each entry notes its call in a log the
// test reads through TestLedgerLog.
#include <cstdio>
#include <cstring>
#include <string>

// Exported entries each append a record such as "Edit(a.xml,3,1);" to one shared string and return
// a fixed or echoed value. The order of the records is the order of the calls, until
// TestLedgerClear empties the string.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
void Note(const char* what, const char* path, int a, int standard) {
  char line[512];
  snprintf(line, sizeof line, "%s(%s,%d,%d);", what, path ? path : "", a, standard);
  g_log += line;
}
}  // namespace

struct DL_INFO;

// Points into the log itself, so the text must be read or copied before the next entry or clear
// changes it.
EXPORT const char* TestLedgerLog() { return g_log.c_str(); }
EXPORT void TestLedgerClear() { g_log.clear(); }

EXPORT int GetDLInformation(const char* path, DL_INFO*, int standard) {
  Note("Info", path, 0, standard);
  return 5;
}
EXPORT int DLEdit(long, const char* path, int kind, int standard) {
  Note("Edit", path, kind, standard);
  return kind;
}
EXPORT int ImportDLXML(const char* path, const char*, int standard) {
  Note("Import", path, 0, standard);
  return 1;
}
EXPORT int ValidateDLXML(const char* path, char* message, int standard) {
  Note("Validate", path, 0, standard);
  if (message) strcpy(message, "施設コードがありません");
  return 0;
}
