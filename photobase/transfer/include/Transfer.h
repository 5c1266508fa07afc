// Moving constructions and photo boxes between the photo database and data
// set folders: backup, export, restore, photo box import, construction
// import and merge, each an engine driven through Init, Start and Exit
// entries by a caller that shows the progress (usually from a worker
// thread). The conversion of an older database and the error report of the
// file operations are here too.
#pragma once
#include <afx.h>

#include "FieldInfo.h"

class CCabinet;
class CConstruction;
class CDBSystem;
class CProgressCtrl;

// Callbacks of a transfer; ctx is the caller's, passed back unchanged.
// space: whether the next piece (a row's text and the file copied with it,
// in bytes) still fits into the current folder; nonzero: it fits.
typedef int (*XFER_SPACE)(void* ctx, long long rowBytes, long long fileBytes, long long, long long);
// continue: 0 when the user asked to stop.
typedef int (*XFER_CONTINUE)(void* ctx);
// progress: 0 to 100 within the current table.
typedef void (*XFER_PROGRESS)(void* ctx, int percent);
// status: the step in work (the text is valid during the call only).
typedef void (*XFER_STATUS)(void* ctx, const char* text);
// pause: 0 before the engine asks the user something, 1 after it.
typedef void (*XFER_PAUSE)(void* ctx, int run);
// index: the caller writes its own index file of the folder (BACKUP.INF,
// Export.INF) into the new data set, given as folder, before the set takes
// the folder's name: a kill then leaves the earlier set or the new one, each
// with its index. state is what Start is about to return (1, 0 or -1);
// nonzero when the file was written, else the new set is dropped.
typedef int (*XFER_INDEX)(void* ctx, const char* folder, int state);

// Writers. Start is called once per folder ("Disk1", "Disk2", ... of the
// backup, "Export1", ... of the export): 1 everything written, 0 the folder
// is full (call again with a new folder), -1 failed, declined or stopped.
PHOTOBASE_API void InitBackUp(CCabinet* box, int albums, int reserved, int tables, int structure);
PHOTOBASE_API int StartBackUp(void* ctx, const char* folder, XFER_SPACE space, XFER_CONTINUE cont,
                              XFER_PROGRESS progress, XFER_STATUS status, XFER_PAUSE pause,
                              XFER_INDEX index = nullptr);
PHOTOBASE_API void ExitBackUp();

PHOTOBASE_API void InitExport(CCabinet* box, int treeOnly);
PHOTOBASE_API int StartExport(void* ctx, const char* folder, XFER_SPACE space, XFER_CONTINUE cont,
                              XFER_PROGRESS progress, XFER_STATUS status, XFER_PAUSE pause,
                              XFER_INDEX index = nullptr);
PHOTOBASE_API void ExitExport();

// Whether a transfer is running in this process (a Start has not returned);
// Init, Start and Exit of every kind are refused meanwhile.
PHOTOBASE_API int IsTransferRunning();

// The report of a failed file operation: the text, then the system's
// description of the last error.
PHOTOBASE_API void ShowLastErrorMsg(const char* text);
PHOTOBASE_API void ShowLastErrorMsgF(const char* format, const char* first, const char* second);

// Readers. Start is called once per folder of the data set, in order;
// 1 when everything of that folder was read, else 0.
PHOTOBASE_API void InitRestore(void* dbSystem, int);
// The number of users who have the backup's construction open (0 when
// nothing stands in the way, also without an engine).
PHOTOBASE_API int CheckRestore(const char* folder);
PHOTOBASE_API int StartRestore(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                               XFER_STATUS status, XFER_PAUSE pause, int lastDisk);
// Whether a data set folder is whole: every table and every photo, drawing
// and document file its table index names, with the rows, size and checksum
// recorded there (a folder written before the index existed passes). 0 with
// the fault in problem otherwise (the missing files named).
PHOTOBASE_API int CheckDataSet(const char* folder, char* problem, int size);
// The business and construction the restore wrote (0 for one not restored).
PHOTOBASE_API void GetEntConID(long& business, long& construction);
PHOTOBASE_API void ExitRestore();

// The import of an exported photo box tree into a box of the open
// construction; one Start per folder.
PHOTOBASE_API void InitImport(CCabinet* box);
PHOTOBASE_API int StartImport(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                              XFER_STATUS status, XFER_PAUSE pause);
PHOTOBASE_API void ExitImport();

// The import of a backup into the open construction; the last folder's
// Start has the last-disk flag set.
PHOTOBASE_API void InitImportCon(CDBSystem* sys, CConstruction* con);
PHOTOBASE_API int StartImportCon(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress,
                                 XFER_STATUS status, XFER_PAUSE pause, int lastDisk);
PHOTOBASE_API void ExitImportCon();

// The merge of another construction of the database into the open one.
// SelectMergeCon lets the user choose it (both numbers preselected and
// written back); 1 when the choice ended with OK.
PHOTOBASE_API int SelectMergeCon(CDBSystem* sys, long& business, long& construction);
PHOTOBASE_API void InitMerge(CDBSystem* sys, CConstruction* con, long business, long construction);
PHOTOBASE_API int StartMerge(void* ctx, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
                             XFER_PAUSE pause);
PHOTOBASE_API void ExitMerge();

// Converts the older version's database "CNVTEMPDB" of the database server
// into the server database, reading the older version's files in its data
// folder (copy set: the photo files are copied into the data folder). The
// progress bar advances over the given range. 1 when every table was
// converted and the temporary settings removed again, else 0 (after a
// message).
PHOTOBASE_API int ConvertDBToDB(const char* oldFolder, int copy, CProgressCtrl* progress, int range);
