// A program that opens the construction information editor of the
// construction field library, bound by name from the program folder as the
// document tools bind it, and presses the edit button of the first
// facility's "施設コード" row. The editor calls the facility code builder of
// the core library by name; this program answers the builder with the
// orderer code given and the classes 1, 0123, P and 045, then OK in both.
//   sitefields_edit_caller <construction> <orderer code>
// Prints "cell <text>" (the row after the builder, "cell -" without the
// row), "result <value>" and one "shown <text>" line per message box and
// dialog.
#include <afxcmn.h>
#include <afxtesthook.h>
#include <afxwin.h>

#include <stdio.h>
#include <stdlib.h>

#include "ExGridCtrl.h"
#include "win/codepage.h"

namespace {

void Print(const char* tag, const std::string& cp932)
{
    std::string line = win::ToUtf8(cp932);
    for (char& c : line)
        if (c == '\n') c = ' ';
    printf("%s %s\n", tag, line.c_str());
}

HTREEITEM Find(CTreeCtrl& tree, HTREEITEM item, const char* text)
{
    for (; item; item = tree.GetNextSiblingItem(item)) {
        if (tree.GetItemText(item) == text) return item;
        if (HTREEITEM f = Find(tree, tree.GetChildItem(item), text)) return f;
    }
    return NULL;
}

bool Select(CDialog* d, const char* text)
{
    CTreeCtrl* tree = static_cast<CTreeCtrl*>(d->GetDlgItem(9001));
    HTREEITEM item = tree ? Find(*tree, tree->GetRootItem(), text) : NULL;
    return item && tree->SelectItem(item);
}

void Choose(CDialog* d, UINT id, int index)
{
    CWnd* box = d->GetDlgItem((int)id);
    box->SendMessage(CB_SETCURSEL, (WPARAM)index);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), (LPARAM)box->GetSafeHwnd());
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 3 || !AfxWinInit()) return 2;
    HMODULE lib = LoadLibrary("SiteFields.dll");
    auto open = lib ? reinterpret_cast<int (*)(CWnd*, int)>(GetProcAddress(lib, "InformationCon")) : nullptr;
    if (!open) return 3;
    const char* orderer = argv[2];
    AfxTestHook hook;
    hook.AnswerDialog(25157, [orderer](CDialog* d) {
        d->SetDlgItemText(25261, orderer);
        Choose(d, 25263, 0);
        d->SetDlgItemText(25264, "0123");
        Choose(d, 25265, 2);
        d->SetDlgItemText(25266, "045");
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerDialog(4128, [](CDialog* d) {
        Select(d, "●施設情報");
        AfxTestHook::Click(d, 9003);
        Select(d, "新規施設名称");
        auto* grid = DYNAMIC_DOWNCAST(CExGridCtrl, CWnd::FromHandlePermanent(d->GetDlgItem(1015)->GetSafeHwnd()));
        int row = -1;
        for (int r = 1; grid && r < grid->GetRows() && row < 0; ++r)
            if (grid->GetTextMatrix(r, 1) == "施設コード") row = r;
        if (row < 0) {
            printf("cell -\n");
            return AfxTestHook::Click(d, IDCANCEL);
        }
        NM_EXGRIDVIEW nm;
        nm.hdr.hwndFrom = grid->GetSafeHwnd();
        nm.hdr.idFrom = 1015;
        nm.hdr.code = (UINT)EXGN_CLICKEDITBUTTON;
        nm.row = row;
        nm.col = 2;
        nm.reserved1 = nm.reserved2 = 0;
        nm.editKind = nm.endFlag = nm.keyCode = nm.shift = 0;
        nm.button = 1;
        nm.x = nm.y = 0;
        d->SendMessage(WM_NOTIFY, 1015, (LPARAM)&nm);
        Print("cell", (LPCTSTR)grid->GetTextMatrix(row, 2));
        return AfxTestHook::Click(d, IDOK);
    });
    int result = open(nullptr, atoi(argv[1]));
    printf("result %d\n", result);
    for (const AfxShownRecord& r : hook.Shown()) Print("shown", r.text);
    return 0;
}
