// The second program of the construction dialog tests: calls a plain
// function of the construction field library as another program of the
// suite does, with the framework's test hook answering its dialogs.
//   client selectcon <construction> <row to choose, or -1 to cancel>
//   client information <construction>
//   client ordercode <buffer size>
// Prints "result <value>", then one "shown <text>" line per message box and
// dialog. A login for a server database comes from SF_CLIENT_USER and
// SF_CLIENT_PASSWORD, as a stored login would.
#include <afxcmn.h>
#include <afxtesthook.h>

#include <stdio.h>
#include <stdlib.h>

#include "ClientUser.h"
#include "SiteFieldsDlgs.h"
#include "win/codepage.h"

namespace {

void Print(const char* tag, const std::string& cp932)
{
    std::string line = win::ToUtf8(cp932);
    for (char& c : line)
        if (c == '\n') c = ' ';
    printf("%s %s\n", tag, line.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3 || !AfxWinInit()) return 2;
    if (const char* user = getenv("SF_CLIENT_USER")) CClientUserDlg::s_strUser = user;
    if (const char* pw = getenv("SF_CLIENT_PASSWORD")) CClientUserDlg::s_strPasswd = pw;
    std::string mode = argv[1];
    AfxTestHook hook;
    long result = -99;
    char code[64] = {0};
    if (mode == "selectcon" && argc == 4) {
        int row = atoi(argv[3]);
        hook.AnswerDialog(1044, [row](CDialog* d) {
            if (row < 0) return AfxTestHook::Click(d, IDCANCEL);
            CListCtrl* list = static_cast<CListCtrl*>(d->GetDlgItem(1059));
            list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            return AfxTestHook::Click(d, IDOK);
        });
        result = SelectCon(nullptr, atol(argv[2]), 0);
    } else if (mode == "information") {
        hook.AnswerDialog(4128, [](CDialog* d) { return AfxTestHook::Click(d, IDCANCEL); });
        result = InformationCon(nullptr, atoi(argv[2]));
    } else if (mode == "ordercode") {
        // Bound by name, as the document tools bind it.
        HMODULE lib = LoadLibrary("SiteFields.dll");
        auto fn = lib ? (PFN_GetCorinsOrderCode)GetProcAddress(lib, "GetCorinsOrderCode") : nullptr;
        if (!fn) return 3;
        hook.AnswerDialog(4127, [](CDialog* d) {
            auto pick = [d](UINT id, const char* text) {
                CListBox* list = static_cast<CListBox*>(d->GetDlgItem((int)id));
                list->SetCurSel(list->FindStringExact(-1, text));
                d->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), (LPARAM)list->GetSafeHwnd());
            };
            pick(1365, "国土交通省");
            pick(1303, "関東地方整備局");
            return AfxTestHook::Click(d, IDOK);
        });
        result = fn(nullptr, code, atoi(argv[2]));
    } else {
        return 2;
    }
    printf("result %ld\n", result);
    if (code[0]) printf("code %s\n", code);
    for (const AfxShownRecord& r : hook.Shown()) Print("shown", r.text);
    return 0;
}
