// A second process of the suite on the desktop's clipboard: "put" places a
// block of photo field cells on it and keeps serving it until its input
// closes; "get" prints the block found there as hexadecimal bytes, or
// "none".
#include <afxwin.h>

#include <poll.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>

#include "CellClipboard.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;

int main(int argc, char** argv)
{
    if (argc < 2 || !AfxWinInit()) return 2;
    if (strcmp(argv[1], "put") == 0) {
        CCellClipboard cells;
        cells.m_nKind = CCellClipboard::kBlock;
        cells.m_types.Add(0);
        cells.m_types.Add(3);
        cells.m_texts.Add("橋台");
        cells.m_texts.Add("A'B");
        if (!::OpenClipboard(nullptr)) return 3;
        ::EmptyClipboard();
        int set = cells.SetClipboard();
        ::CloseClipboard();
        printf("%s\n", set ? "put" : "failed");
        fflush(stdout);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            pollfd p{0, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char b[16];
                if (read(0, b, sizeof b) <= 0) break;
            }
        }
        return 0;
    }
    CCellClipboard cells;
    if (!::OpenClipboard(nullptr)) return 3;
    int got = cells.GetClipboard();
    ::CloseClipboard();
    if (!got) {
        printf("none\n");
        return 0;
    }
    for (BYTE b : cells.ToBytes()) printf("%02x", b);
    printf("\n");
    return 0;
}
