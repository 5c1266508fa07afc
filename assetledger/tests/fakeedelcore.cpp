// The equipment code builder as the ledger lists call it: the code the
// person put together, 14 characters.
#include <cstring>

class CWnd;

extern "C" __attribute__((visibility("default"))) int GetDeviceCode(CWnd*, char* code) {
  if (!code) return 0;
  strcpy(code, "PMSP01MP01DR01");
  return 1;
}
