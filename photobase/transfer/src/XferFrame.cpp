// The run guard of the transfer engines, the error report of file
// operations and the helpers every engine uses.
#include "XferEngine.h"

#include <afxwin.h>
#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <exception>
#include <mutex>
#include <string>

#include "FileFuncs.h"
#include "KeyPath.h"
#include "Recset.h"
#include "RegLayout.h"
#include "dbms/odbc.h"
#include "win/codepage.h"
#include "win/pathmap.h"

namespace {

// Admits one transfer run at a time through a process-wide flag, and gives the engines file
// copying, folder lookup by path key and grouped database commits. A copy queue passes work from
// the caller to its threads through one locked deque, and outcomes are taken from its front. A
// write batch opens a transaction, counts rows through Tick and lets joined holders write before a
// commit; photo files are settled once the outcome is known. Error messages start from the last
// error code, so that code is read before other work is done.
std::mutex s_runMutex;
bool s_running = false;

}  // namespace

namespace xfer {

RunGuard::RunGuard() : m_acquired(false)
{
    std::lock_guard<std::mutex> lock(s_runMutex);
    if (s_running) return;
    s_running = true;
    m_acquired = true;
}

// Only the guard that set the flag clears it; a refused guard leaves the running one's claim in
// place.
RunGuard::~RunGuard()
{
    if (!m_acquired) return;
    std::lock_guard<std::mutex> lock(s_runMutex);
    s_running = false;
}

bool IsRunning()
{
    std::lock_guard<std::mutex> lock(s_runMutex);
    return s_running;
}

CString Join(const CString& folder, const char* name)
{
    CString out = folder;
    if (!out.IsEmpty() && out.Right(1) != "\\" && out.Right(1) != "/") out += "\\";
    out += name;
    return out;
}

// Only the exact names "." and ".." are refused, so "a..b.jpg" passes, while "..\a.jpg" fails on
// its separator and "C:a.jpg" on its colon.
bool IsPlainName(const CString& name)
{
    if (name.IsEmpty() || name == "." || name == "..") return false;
    return name.FindOneOf("\\/:") < 0;
}

CString NameOf(const char* path)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path ? path : "", drive, dir, fname, ext);
    return CString(fname) + ext;
}

bool FileExists(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const CString& path)
{
    DWORD a = GetFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has the directory bit set too, so without the first test a missing
    // path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD CopyFileBytes(const std::string& from, const std::string& to, bool fresh)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : win::ErrorFromErrno(errno);
    struct stat st;
    // Opening a directory for reading succeeds on Linux, so the type is checked here, before the
    // target is created or truncated.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return ERROR_ACCESS_DENIED;
    }
    // With O_EXCL the existence test and the creation are one step. A refusal returns before the
    // unlink below, so the file already there stays.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC), 0644);
    if (out < 0) {
        DWORD e = fresh && errno == EEXIST ? ERROR_FILE_EXISTS : win::ErrorFromErrno(errno);
        close(in);
        return e;
    }
    bool ok = true;
    off_t left = st.st_size;
    while (ok && left > 0) {
        // NULL offsets advance the positions of both descriptors, so the plain read and write
        // fallback can go on where a partial copy stopped. A call may copy less than asked, hence
        // the loop.
        ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)left, 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            // Not between these file systems: plain reads and writes.
            char buf[65536];
            for (;;) {
                ssize_t r = read(in, buf, sizeof buf);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) {
                    ok = r == 0;
                    break;
                }
                for (ssize_t off = 0; ok && off < r;) {
                    ssize_t w = write(out, buf + off, r - off);
                    if (w < 0 && errno != EINTR) ok = false;
                    if (w > 0) off += w;
                }
            }
            break;
        }
        ok = false;
    }
    // errno is turned into a code before close, which could overwrite it.
    DWORD err = ok ? 0 : (errno == ENOSPC ? ERROR_DISK_FULL : win::ErrorFromErrno(errno));
    close(in);
    // Some file systems report a failed write only on close, so its result counts too.
    if (close(out) != 0 && ok) {
        ok = false;
        err = win::ErrorFromErrno(errno);
    }
    if (!ok) unlink(to.c_str());
    return ok ? 0 : err;
}

BOOL CopyIntoFolder(const CString& source, const std::string& linuxFolder, const CString& name)
{
    std::string from;
    if (!win::ToLinuxPath(source, from)) return FALSE;
    DWORD err = CopyFileBytes(from, linuxFolder + "/" + win::ToUtf8((LPCTSTR)name), false);
    if (err) SetLastError(err);
    return err == 0;
}

// ------------------------------------------------------------ copy queue

namespace {

// Threads of a copy queue: a few, as the kernel's copies of page-cached
// files scale with the processors; more wait on the same disk.
size_t CopyThreads()
{
    // hardware_concurrency returns 0 when the number is unknown, which gives one thread; 4
    // processors give 2 and 8 give 3.
    unsigned n = std::thread::hardware_concurrency();
    return n > 4 ? 3 : n > 2 ? 2 : 1;
}

}  // namespace

CopyQueue::CopyQueue() {}

CopyQueue::~CopyQueue()
{
    // Discard comes first: with the deque empty, the threads woken by m_stop return instead of
    // beginning further copies.
    Discard();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& t : m_threads) t.join();
}

void CopyQueue::Add(const std::string& from, const std::string& to)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_copies.emplace_back();
        m_copies.back().from = from;
        m_copies.back().to = to;
    }
    // The threads start with the first copy: most tables name no files.
    if (m_threads.empty())
        for (size_t i = CopyThreads(); i > 0; --i) m_threads.emplace_back([this] { Work(); });
    m_work.notify_one();
}

void CopyQueue::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stop || m_started < m_copies.size(); });
        if (m_started >= m_copies.size()) return;
        // The copy stays in the deque (whose elements do not move) until its
        // outcome is taken, which waits for it to be done.
        Copy& c = m_copies[m_started++];
        // The copy runs unlocked so that Add, Size and the other threads are not held up.
        // m_started is already raised, so no other thread picks the same entry.
        lock.unlock();
        DWORD error = CopyFileBytes(c.from, c.to, true);
        lock.lock();
        c.error = error;
        c.done = true;
        m_done.notify_all();
    }
}

size_t CopyQueue::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_copies.size();
}

DWORD CopyQueue::TakeOldest()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_copies.empty()) return ERROR_INVALID_PARAMETER;
    m_done.wait(lock, [this] { return m_copies.front().done; });
    DWORD error = m_copies.front().error;
    m_copies.pop_front();
    // The taken copy was a started one, so the count falls with it: with 5 entries and 3 started,
    // taking one leaves 4 and 2, and m_copies[2] is the next to begin.
    --m_started;
    return error;
}

void CopyQueue::Discard()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Copies not begun are dropped; those under way are waited for.
    m_copies.resize(m_started);
    // The wait releases the lock so that the threads can record their outcomes; clearing the deque
    // earlier would destroy entries they still use.
    m_done.wait(lock, [this] {
        for (const Copy& c : m_copies)
            if (!c.done) return false;
        return true;
    });
    // A failed copy is skipped: it removed its own file, or the name belongs to a file that was
    // there before.
    for (const Copy& c : m_copies)
        if (c.error == 0) unlink(c.to.c_str());
    m_copies.clear();
    m_started = 0;
}

bool KeyFolders::Known(const CString& key)
{
    CString probe = "%" + key + "%";
    return Expand(probe) == 1;
}

int KeyFolders::Expand(CString& path)
{
    CString key = GetPathKeyName(path);
    if (key.IsEmpty()) return 0;
    CString folder;
    // A key without a folder is stored as an empty string, so the settings are not asked again
    // until Forget.
    if (!m_folders.Lookup(key, folder)) {
        folder = key;
        if (RegGetDir(folder) != ERROR_SUCCESS) folder.Empty();
        if (!folder.IsEmpty()) {
            // A trailing backslash of its own, not the trail byte of a
            // double-byte character.
            const unsigned char* p = (const unsigned char*)(LPCTSTR)folder;
            bool backslash = false;
            for (int i = 0; i < folder.GetLength(); ++i) {
                // A folder ending in 表 has the last bytes 95 5C: 95 is a lead byte, so 5C is
                // skipped as its trail byte and a backslash is added.
                bool lead = (p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC);
                if (lead && i + 1 < folder.GetLength()) {
                    ++i;
                    backslash = false;
                    continue;
                }
                backslash = p[i] == '\\';
            }
            if (!backslash) folder += "\\";
        }
        m_folders.SetAt(key, folder);
    }
    if (folder.IsEmpty()) return 0;
    path.Replace("%" + key + "%", folder);
    return 1;
}

CString SystemText(DWORD code)
{
    char* buf = NULL;
    CString text;
    if (FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                      code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&buf, 0, NULL) &&
        buf) {
        text = buf;
        LocalFree(buf);
    }
    text.TrimRight("\r\n");
    return text;
}

long QueryLong(CDatabase* db, const CString& sql, long fallback)
{
    if (!db || !db->IsOpen()) return fallback;
    try {
        auto v = dbms::QueryValue(db->m_hdbc, (LPCTSTR)db->TranslateSQL(sql));
        // Text that does not start with a number gives 0 from atol, not the fallback.
        return v && !v->empty() ? atol(v->c_str()) : fallback;
    } catch (const dbms::Error&) {
        return fallback;
    }
}

void DropRecset(CRecset*& rs)
{
    if (!rs) return;
    try {
        if (rs->IsOpen()) rs->RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
    delete rs;
    rs = NULL;
}

namespace {

double Seconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

const int kBatchRows = 400;
const double kBatchSeconds = 1.0;

}  // namespace

WriteBatch::WriteBatch(CDatabase* db, int maxRows)
    : m_pDatabase(db), m_bOpen(false), m_nRows(0), m_nMaxRows(maxRows > 0 ? maxRows : kBatchRows), m_dStart(0)
{
    Begin();
}

WriteBatch::~WriteBatch()
{
    // While an exception unwinds the stack the group's rows may be incomplete, so they are rolled
    // back instead of committed.
    if (std::uncaught_exceptions() > 0) {
        Rollback();
        return;
    }
    try {
        Commit();
    } catch (CDBException* e) {
        // Whoever needs to know commits before the batch goes.
        e->Delete();
        Rollback();
    }
}

void WriteBatch::Join(Holder* holder)
{
    for (Holder* h : m_holders)
        if (h == holder) return;
    m_holders.push_back(holder);
}

void WriteBatch::Begin()
{
    // A transaction that is open already (the caller's) is left to it.
    m_bOpen = m_pDatabase && m_pDatabase->IsOpen() && m_pDatabase->BeginTrans();
    // When BeginTrans fails the batch stays closed: Tick and Commit do nothing, and the serial
    // keeps its value.
    if (m_bOpen) ++m_nSerial;
    m_nRows = 0;
    m_dStart = Seconds();
}

void WriteBatch::Tick()
{
    if (!m_bOpen) return;
    // The row is counted first: with the default of 400 the 400th Tick ends the group, and so does
    // a 30th that comes 1.2 seconds after the start. Time is looked at only here, so one slow row
    // can stretch a group.
    if (++m_nRows < m_nMaxRows && Seconds() - m_dStart < kBatchSeconds) return;
    Commit();
    Begin();
}

void WriteBatch::Commit()
{
    if (!m_bOpen) return;
    // Held rows are written while m_bOpen is still true, so that after an exception from a holder
    // Rollback can still undo the group.
    for (Holder* h : m_holders) h->WriteHeld();
    m_bOpen = false;
    const BOOL committed = m_pDatabase->CommitTrans();
    // The photo files of the group's rows keep their names only when the
    // rows are in.
    if (CPhotoWrite* write = CPhotoWrite::Current()) write->Settle(committed);
}

void WriteBatch::Rollback()
{
    // Holders drop their rows even when no group is open, so nothing held back reaches a later
    // group.
    for (Holder* h : m_holders) h->DropHeld();
    if (!m_bOpen) return;
    m_bOpen = false;
    m_pDatabase->Rollback();
    if (CPhotoWrite* write = CPhotoWrite::Current()) write->Settle(FALSE);
}

}  // namespace xfer

int IsTransferRunning()
{
    return xfer::IsRunning() ? 1 : 0;
}

void ShowLastErrorMsg(const char* text)
{
    DWORD code = GetLastError();
    CString message = text ? text : "";
    if (code != 0) {
        CString system = xfer::SystemText(code);
        CString full;
        if (system.IsEmpty())
            full.Format("%s\n(%d)", (LPCTSTR)message, (int)code);
        else
            full.Format("%s\n\n%s", (LPCTSTR)message, (LPCTSTR)system);
        message = full;
    }
    AfxMessageBox(message, MB_OK);
}

void ShowLastErrorMsgF(const char* format, const char* first, const char* second)
{
    DWORD code = GetLastError();
    CString text;
    text.Format(format ? format : "", first ? first : "", second ? second : "");
    // Format may change the last error, so the saved code is put back for ShowLastErrorMsg to
    // read.
    SetLastError(code);
    ShowLastErrorMsg(text);
}
