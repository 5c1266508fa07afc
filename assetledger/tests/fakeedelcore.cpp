// The equipment code builder as the ledger lists call it: the code the
// person put together, 15 characters.
#include <cstring>

class CWnd;

extern "C" __attribute__((visibility("default"))) int GetDeviceCode(CWnd*, char* code) {
  if (!code) return 0;
  strcpy(code, "KP0123456789ABC");
  return 1;
}
