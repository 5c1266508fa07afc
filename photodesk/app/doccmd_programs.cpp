// Starting other programs: programs of the suite by full path from the
// program folder, the wait for the image editor, manuals and the album
// program's window.
#include "DocPrograms.h"

#include "XRegKey.h"
#include "shell/shell.h"
#include "win/pathmap.h"
#include "win/process.h"

namespace pdprog {

// Resolves a program name to an existing file in the program folder, builds a quoted command line
// and creates the process. StartProgram and StartProgramIfPresent let go of the process at once
// and differ only in reporting failures, while RunAndWait stays until the process ends and hands
// back its exit code. Manuals take another route: their folder comes from the registry and the
// file goes to the shell. The album window is found by a window property, not through a process
// started here.
const char kHomePage[] = "https://www.zelk-arden.co.jp/nxostrel/";

namespace {

// A non-empty result ends in a backslash, so that callers can append a bare file name. An empty
// folder stays empty, which leaves the name relative.
CString ProgramFolderPath()
{
    CString dir(win::ToWindowsPath(win::ProgramFolder()).c_str());
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\') dir += '\\';
    return dir;
}

bool IsFile(const CString& path)
{
    DWORD attr = ::GetFileAttributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// The command line handed to the program: its path and the arguments, each
// quoted so that the program gets them back unchanged.
CString CommandLine(const CString& path, const std::vector<CString>& args)
{
    std::vector<std::string> list;
    list.emplace_back((LPCTSTR)path);
    for (const CString& a : args) list.emplace_back((LPCTSTR)a);
    return CString(win::JoinCommandLine(list).c_str());
}

void ShowMissing(const char* name, CWnd* owner)
{
    CString text;
    text.Format("プログラム「%s」が見つかりません。\nインストールを確認してください。", name);
    HWND h = owner ? owner->GetSafeHwnd() : NULL;
    ::MessageBox(h, text, AfxGetAppName(), MB_OK | MB_ICONSTOP);
}

void ShowSystemError(DWORD err, CWnd* owner)
{
    LPSTR text = NULL;
    ::FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, NULL, err, 0, (LPSTR)&text, 0, NULL);
    CString msg;
    // The system text goes in as an argument, so a percent sign inside it is not read as a format.
    // Without a text for the code the box comes up empty.
    msg.Format("%s", text ? text : "");
    if (text) ::LocalFree(text);
    ::MessageBox(owner ? owner->GetSafeHwnd() : NULL, msg, AfxGetAppName(), MB_OK);
}

// Starts the program; the process handle is returned in pi. FALSE with the
// error in GetLastError.
BOOL Launch(const CString& path, const std::vector<CString>& args, PROCESS_INFORMATION& pi)
{
    STARTUPINFO si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    ZeroMemory(&pi, sizeof pi);
    CString cmd = CommandLine(path, args);
    // CreateProcess may write into the command line, so it gets the string's own buffer and not a
    // constant. No handles are inherited, and the NULL directory gives the child this process's
    // current one.
    BOOL ok = ::CreateProcess(path, cmd.GetBuffer(cmd.GetLength()), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
    cmd.ReleaseBuffer();
    return ok;
}

}  // namespace

// The name is tried as given, then without a trailing .exe in any letter case: DocDesk.exe falls
// back to DocDesk. The reverse is not tried, so PhotoDesk does not become PhotoDesk.exe. Empty
// when neither is a file.
CString ProgramPath(const char* name)
{
    if (!name || !*name) return CString();
    CString path = ProgramFolderPath() + name;
    if (IsFile(path)) return path;
    CString lower(path);
    if (lower.GetLength() > 4 && lower.Right(4).CompareNoCase(".exe") == 0) {
        CString bare = path.Left(path.GetLength() - 4);
        if (IsFile(bare)) return bare;
    }
    return CString();
}

BOOL StartProgram(const char* name, const std::vector<CString>& args, CWnd* owner)
{
    CString path = ProgramPath(name);
    if (path.IsEmpty()) {
        ShowMissing(name, owner);
        return FALSE;
    }
    PROCESS_INFORMATION pi;
    if (!Launch(path, args, pi)) {
        ShowSystemError(::GetLastError(), owner);
        return FALSE;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return TRUE;
}

// Silent counterpart of StartProgram: FALSE covers both a missing file and a failed launch,
// without a message.
BOOL StartProgramIfPresent(const char* name, const std::vector<CString>& args)
{
    CString path = ProgramPath(name);
    if (path.IsEmpty()) return FALSE;
    PROCESS_INFORMATION pi;
    if (!Launch(path, args, pi)) return FALSE;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return TRUE;
}

// A result of 0 means either that the program ended with code 0 or that it could not be started;
// only the second shows a message.
DWORD RunAndWait(const char* name, const std::vector<CString>& args, CWnd* mainWnd)
{
    HWND main = mainWnd ? mainWnd->GetSafeHwnd() : NULL;
    if (main) ::EnableWindow(main, FALSE);
    CString path = ProgramPath(name);
    PROCESS_INFORMATION pi;
    if (path.IsEmpty() || !Launch(path, args, pi)) {
        // The error is read before the window is enabled again, since later system calls may
        // replace it.
        DWORD err = path.IsEmpty() ? ERROR_FILE_NOT_FOUND : ::GetLastError();
        if (main) ::EnableWindow(main, TRUE);
        ShowSystemError(err, mainWnd);
        return 0;
    }
    // Serve the windows while the program runs. The wait between messages is
    // short, so the end of the program is noticed even when no message comes.
    bool quit = false;
    int quitCode = 0;
    while (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
        MSG msg;
        bool any = false;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            any = true;
            // PeekMessage has already taken WM_QUIT off the queue. Its code is kept while the loop
            // goes on to the program's end, then posted again so that the outer message loop still
            // stops.
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = (int)msg.wParam;
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if (!any) ::WaitForSingleObject(pi.hProcess, 10);
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(pi.hProcess, &code)) code = 0;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // The editor enables its caller's window when it closes; enabling it here
    // too covers a program that ended without doing so.
    if (main && ::IsWindow(main)) ::EnableWindow(main, TRUE);
    if (quit) ::PostQuitMessage(quitCode);
    return code;
}

CString InstalledDir()
{
    CXRegKey key;
    CString dir;
    if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN") != ERROR_SUCCESS) return dir;
    char buf[260] = "";
    DWORD size = sizeof buf;
    DWORD type = 0;
    // A value longer than the 260 bytes fails with an error here, and a type other than REG_SZ is
    // refused. Both give an empty folder.
    if (::RegQueryValueEx(key, "InstalledDir", NULL, &type, (LPBYTE)buf, &size) != ERROR_SUCCESS || type != REG_SZ)
        return dir;
    // Registry strings may be stored without a terminator. Shorter ones end at the zeros the
    // buffer was filled with; this line covers one that takes up all 260 bytes.
    buf[sizeof buf - 1] = '\0';
    dir = buf;
    if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\' && dir[dir.GetLength() - 1] != '/') dir += '\\';
    return dir;
}

// Only builds the path; whether the file exists is checked by OpenManual. An id outside the table
// gives an empty string, on which OpenManual returns FALSE without a message.
CString ManualPath(UINT id)
{
    static const struct {
        UINT id;
        const char* path;
    } kManuals[] = {
        {33900, "doc\\国土交通省\\2002-07ＣＡＤ製図基準(案).pdf"},
        {33901, "doc\\社団法人日本土木工業協会\\2002-06工事完成図書の電子納品要領案手引き書（第３版）.pdf"},
        {33902, "doc\\国土交通省\\2001-03電子納品ガイドライン.pdf"},
        {33903, "doc\\国土交通省\\2001-08工事完成図書の電子納品要領(案).pdf"},
        {33904, "doc\\国土交通省\\2002-07デジタル写真管理情報基準(案).pdf"},
        {33905, "doc\\国土交通省\\2001-03事前協議ガイドライン.pdf"},
        {33906, "doc\\社団法人日本土木工業協会\\2002-06電子化文書作成の手引き（改訂版）.pdf"},
    };
    for (const auto& m : kManuals)
        if (m.id == id) return InstalledDir() + m.path;
    return CString();
}

BOOL OpenManual(UINT id, CWnd* owner)
{
    CString path = ManualPath(id);
    if (path.IsEmpty()) return FALSE;
    if (!IsFile(path)) {
        CString text;
        text.Format("マニュアル「%s」が見つかりません。", (LPCTSTR)path);
        ::MessageBox(owner ? owner->GetSafeHwnd() : NULL, text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return shell::Open(owner ? owner->GetSafeHwnd() : NULL, NULL, path) ? TRUE : FALSE;
}

namespace {
struct AlbumSearch {
    HWND found;
};
BOOL CALLBACK FindAlbum(HWND hwnd, LPARAM lParam)
{
    AlbumSearch* s = reinterpret_cast<AlbumSearch*>(lParam);
    if (::GetProp(hwnd, "DorozOdadu")) {
        s->found = hwnd;
        // FALSE ends the enumeration, so the first top-level window with the property is taken.
        return FALSE;
    }
    return TRUE;
}
}  // namespace

void ActivateAlbumWindow(int minimise)
{
    AlbumSearch s = {NULL};
    ::EnumWindows(FindAlbum, (LPARAM)&s);
    if (!s.found) return;
    if (minimise) {
        ::ShowWindow(s.found, SW_SHOWMINIMIZED);
        return;
    }
    // Restored only when minimised, because SW_RESTORE would also shrink a maximised window.
    if (::IsIconic(s.found)) ::ShowWindow(s.found, SW_RESTORE);
    ::SetForegroundWindow(s.found);
}

}  // namespace pdprog
