// A second client for the transfer tests: connects to the database as the
// photo program and restores a backup folder, or imports an export folder
// below a box, answering yes to the question that asks to go on, as a
// person starting the transfer would. Exit code 0 when the transfer was
// done.
//
//   xfer_runner <connect> <dsn> restore <folder>
//   xfer_runner <connect> <dsn> import <folder> <construction> <box>
#include <afxtesthook.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "client_open.h"
#include "RegLayout.h"
#include "Transfer.h"

namespace {

int Continue(void*) { return 1; }
void Progress(void*, int) {}
void Status(void*, const char*) {}
void Pause(void*, int) {}

}  // namespace

int main(int argc, char** argv)
{
    const bool restore = argc == 5 && strcmp(argv[3], "restore") == 0;
    const bool import = argc == 7 && strcmp(argv[3], "import") == 0;
    if (!restore && !import) {
        fprintf(stderr, "usage: %s connect dsn restore folder | connect dsn import folder construction box\n",
                argv[0]);
        return 2;
    }
    CDatabase db;
    if (!OpenAsPhotoProgram(db, argv[1])) return 3;
    CString dsn = argv[2];
    RegSetCurDsn(dsn);
    CDBSystem::m_copyMode = 0;
    CDBSystem::m_CreateThumb = 0;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES, restore ? "以下の内容のバックアップデータを回復します。"
                                         : "の子階層に以下の内容のエクスポートデータ");
    int result = 0;
    if (restore) {
        CDBSystem sys(dsn, &db, 1, 0, 0);
        sys.Init();
        InitRestore(&sys, 0);
        result = StartRestore(nullptr, argv[4], Continue, Progress, Status, Pause, 1);
        ExitRestore();
    } else {
        CConstruction con(atol(argv[5]), NULL, NULL, &db);
        con.Init(1, 0);
        CCabinet* box = con.FindByID(atoi(argv[6]));
        if (!box) return 4;
        InitImport(box);
        result = StartImport(nullptr, argv[4], Continue, Progress, Status, Pause);
        ExitImport();
        con.Exit();
    }
    CDBSystem::m_pdb = NULL;
    db.Close();
    if (result != 1) fprintf(stderr, "the transfer ended with %d\n", result);
    return result == 1 ? 0 : 1;
}
