// Stand-ins of the two libraries the facility code dialogs load by name:
// the photo database library's facility choice and the construction
// information library's orderer choice. Their answers come from the
// environment, and what they were asked is left there for the test.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

#ifdef STANDIN_PHOTOBASE
// The facility chosen for the construction: STANDIN_FACILITY_CODE, or no
// choice when it is not set.
__attribute__((visibility("default"))) int GetConstInfo(int construction, const char* label, char* out, char* out2)
{
    char seen[64];
    snprintf(seen, sizeof seen, "%d %s", construction, label ? label : "");
    setenv("STANDIN_CONSTINFO_ASKED", seen, 1);
    const char* code = getenv("STANDIN_FACILITY_CODE");
    if (!code) return 0;
    snprintf(out, 64, "施設");
    snprintf(out2, 64, "%s", code);
    return 1;
}
#endif

#ifdef STANDIN_SITEFIELDS
// The orderer chosen: STANDIN_ORDERER_CODE (cut to the buffer), or no
// choice when it is not set.
__attribute__((visibility("default"))) int GetCorinsOrderCode(void*, char* code, int size)
{
    char seen[32];
    snprintf(seen, sizeof seen, "%d %d", size, code && code[0] == 0 ? 1 : 0);
    setenv("STANDIN_ORDERER_ASKED", seen, 1);
    const char* answer = getenv("STANDIN_ORDERER_CODE");
    if (!answer || !code || size <= 0) return 2;
    if (strlen(answer) >= (size_t)size) return -1;
    memcpy(code, answer, strlen(answer) + 1);
    return 1;
}
#endif
}
