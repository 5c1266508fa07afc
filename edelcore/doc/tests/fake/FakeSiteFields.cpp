// Stand-in for the construction information library: records the call it
// receives in the file named by EDELDOC_INFOCON_LOG.
#include <cstdio>
#include <cstdlib>

class CWnd;

#ifdef WITH_EXPORT
extern "C" __attribute__((visibility("default"))) int InformationCon(CWnd* pParent, int nCon) {
  if (const char* log = std::getenv("EDELDOC_INFOCON_LOG")) {
    if (FILE* f = std::fopen(log, "w")) {
      std::fprintf(f, "%d %d", pParent != nullptr ? 1 : 0, nCon);
      std::fclose(f);
    }
  }
  return 1;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 0; }
#endif
