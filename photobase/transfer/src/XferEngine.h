// What every transfer engine shares: the caller's callbacks, the one-run-
// at-a-time guard of the process, and small helpers for data set folders.
#pragma once

#include <afxdb.h>
#include <afxtempl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    void Set(void* c, XFER_SPACE sp, XFER_CONTINUE co, XFER_PROGRESS pr, XFER_STATUS st, XFER_PAUSE pa)
    {
        ctx = c;
        space = sp;
        cont = co;
        progress = pr;
        status = st;
        pause = pa;
    }
    int Space(long long row, long long file) const { return space ? space(ctx, row, file, 0, 0) : 1; }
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

// Copies a file into a folder given by its Linux path, under a new name,
// replacing a file of that name: the copies of a transfer go into data set
// folders of thousands of files, where a name is created without the case-
// insensitive search for an existing one that a suite path costs (the
// caller checks the free space of the target drive first). FALSE with the
// last error set as the file functions set it.
BOOL CopyIntoFolder(const CString& source, const std::string& linuxFolder, const CString& name);

// Copies a file between two Linux paths: 0, or the error code the file
// functions would set. A fresh copy never replaces a file that is there
// (ERROR_FILE_EXISTS); a failed copy leaves no file behind.
DWORD CopyFileBytes(const std::string& from, const std::string& to, bool fresh);

// Copies of files made by a few threads of their own while the caller goes
// on with its rows; their outcomes come back in the order they were added.
// Each copy makes a new file and never replaces one. The files of copies
// whose outcome was not taken are removed by Discard and when the queue
// goes, so that a run that ends early leaves only what it took.
class CopyQueue {
public:
    CopyQueue();
    ~CopyQueue();
    CopyQueue(const CopyQueue&) = delete;
    CopyQueue& operator=(const CopyQueue&) = delete;

    void Add(const std::string& from, const std::string& to);
    // Copies added whose outcome was not taken yet.
    size_t Size() const;
    // Waits for the oldest copy: 0, or its error code as CopyFileBytes
    // gives it.
    DWORD TakeOldest();
    void Discard();

private:
    struct Copy {
        std::string from, to;
        bool done = false;
        DWORD error = 0;
    };
    void Work();

    mutable std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<Copy> m_copies;   // in the order added; the front is the oldest not taken
    size_t m_started = 0;        // copies of m_copies handed to a thread
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Expands the data folder keys of stored paths as ExpandKeyPath does, with
// each key's folder read from the settings once: a transfer expands a path
// per row.
class KeyFolders {
public:
    int Expand(CString& path);
    // Whether a key has a folder.
    bool Known(const CString& key);
    void Forget() { m_folders.RemoveAll(); }

private:
    CMapStringToString m_folders;   // key -> folder with its backslash, "" when none
};

// The system's text for an error code (without its line end).
CString SystemText(DWORD code);

// Runs a statement text with the connection's "[name]" translation and
// reads the first column of the first row as a number (fallback on any
// failure or NULL).
long QueryLong(CDatabase* db, const CString& sql, long fallback);

// Deletes a recordset after closing it, swallowing database errors.
void DropRecset(CRecset*& rs);

// The rows a long step writes are committed in groups, each at most about
// a second or a few hundred rows long, instead of one commit per row: the
// engines of both kinds pay a disk flush per commit. A group holds the
// database's write lock only that long. Whatever is open is committed when
// the object goes; a database error rolls the open group back.
class WriteBatch {
public:
    // maxRows: rows of a group (0: the default); a second ends a group
    // whatever the rows.
    explicit WriteBatch(CDatabase* db, int maxRows = 0);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    // After each row: ends the group when it is long enough and begins
    // the next one.
    void Tick();
    void Commit();
    void Rollback();
    // Whether a group is open, and a number of its own for each group, so
    // that what a group's locks guarantee is known to last while it does.
    bool IsOpen() const { return m_bOpen; }
    unsigned Serial() const { return m_nSerial; }

    // A writer that holds rows back while a group is open: they are
    // written before the group commits (a failure raises the database's
    // error with the group still open, so that it is rolled back) and
    // forgotten when it rolls back. A writer stays joined, and alive, as
    // long as the batch.
    class Holder {
    public:
        virtual void WriteHeld() = 0;
        virtual void DropHeld() = 0;

    protected:
        ~Holder() = default;
    };
    void Join(Holder* holder);

private:
    void Begin();
    std::vector<Holder*> m_holders;
    CDatabase* m_pDatabase;
    bool m_bOpen;
    unsigned m_nSerial = 0;
    int m_nRows;
    int m_nMaxRows;
    double m_dStart;
};

}  // namespace xfer
