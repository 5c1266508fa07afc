// Another program calling a code builder: it loads a library from the
// program folder by name, looks the builder up by its plain name, presses
// OK on the builder's template and prints the result and the code.
//   edeldrawing_code_caller LIBRARY FUNCTION TEMPLATE PRESET
#include <afxtesthook.h>
#include <afxwin.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5) return 5;
    if (!AfxWinInit()) return 4;
    AfxTestHook hook;
    hook.AnswerDialog(UINT(atoi(argv[3])), [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    HMODULE module = LoadLibrary(argv[1]);
    if (!module) {
        printf("no library\n");
        return 2;
    }
    auto fn = reinterpret_cast<int (*)(CWnd*, char*)>(GetProcAddress(module, argv[2]));
    if (!fn) {
        printf("no function\n");
        return 3;
    }
    // Room for the longest code and its terminator.
    char code[18];
    snprintf(code, sizeof code, "%s", argv[4]);
    int result = fn(nullptr, code);
    printf("%d %s\n", result, code);
    return 0;
}
