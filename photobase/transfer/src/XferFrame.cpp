// The run guard of the transfer engines, the error report of file
// operations and the helpers every engine uses.
#include "XferEngine.h"

#include <afxwin.h>
#include <windows.h>

#include <mutex>
#include <string>

#include "Recset.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace {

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
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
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
    SetLastError(code);
    ShowLastErrorMsg(text);
}
