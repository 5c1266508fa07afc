// Another program calling the machine code builder: it loads the drawing
// library from the program folder by name, looks the builder up by its
// plain name, presses OK on the builder and prints the result and the code.
#include <afxtesthook.h>
#include <afxwin.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!AfxWinInit()) return 4;
    AfxTestHook hook;
    hook.AnswerDialog(25158, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDOK); });
    HMODULE module = LoadLibrary("EdelDrawing.dll");
    if (!module) {
        printf("no library\n");
        return 2;
    }
    auto fn = reinterpret_cast<int (*)(CWnd*, char*)>(GetProcAddress(module, "GetDeviceCode"));
    if (!fn) {
        printf("no function\n");
        return 3;
    }
    char code[15];
    snprintf(code, sizeof code, "%s", argc > 1 ? argv[1] : "");
    int result = fn(nullptr, code);
    printf("%d %s\n", result, code);
    return 0;
}
