// What every transfer engine shares: the caller's callbacks, the one-run-
// at-a-time guard of the process, and small helpers for data set folders.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "Transfer.h"

class CRecset;

namespace xfer {

// Callbacks of the latest Start; absent ones do nothing (continue: go on).
struct Callbacks {
    void* ctx = nullptr;
    XFER_SPACE space = nullptr;
    XFER_CONTINUE cont = nullptr;
    XFER_PROGRESS progress = nullptr;
    XFER_STATUS status = nullptr;
    XFER_PAUSE pause = nullptr;

    int Space(int row, int file) const { return space ? space(ctx, row, file, 0, 0) : 1; }
    int Continue() const { return cont ? cont(ctx) : 1; }
    void Progress(int percent) const
    {
        if (progress) progress(ctx, percent);
    }
    void Status(const char* text) const
    {
        if (status) status(ctx, text);
    }
    void Pause(int run) const
    {
        if (pause) pause(ctx, run);
    }
};

// Held by a Start for its whole run: a second Start, and any Init or Exit,
// is refused while one runs (the engines and their open recordsets belong
// to the running thread meanwhile).
class RunGuard {
public:
    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    bool Acquired() const { return m_acquired; }

private:
    bool m_acquired;
};
bool IsRunning();

// "%s\\%s" of a folder and a name.
CString Join(const CString& folder, const char* name);
// A plain file name: not empty, no separator, drive or parent reference.
bool IsPlainName(const CString& name);
// The file name and extension of a stored path.
CString NameOf(const char* path);
bool FileExists(const CString& path);
bool FolderExists(const CString& path);

// The system's text for an error code (without its line end).
CString SystemText(DWORD code);

// Runs a statement text with the connection's "[name]" translation and
// reads the first column of the first row as a number (fallback on any
// failure or NULL).
long QueryLong(CDatabase* db, const CString& sql, long fallback);

// Deletes a recordset after closing it, swallowing database errors.
void DropRecset(CRecset*& rs);

}  // namespace xfer
