/*
 * Settings pass through GetRegData and SetRegData under two sections, and a folder missing there
 * is replaced by a default worked out on each call. The remaining helpers test paths, load XML
 * trees and write resources or whole files at the current position of a CFile the caller has
 * opened.
 */
#include "Settings.h"

#include <rc/resources.h>
#include <shlobj.h>

#include "NodeOb.h"
#include "PathFunc.h"
#include "ReadXml.h"
#include "XRegKey.h"

CString GetXmlRegData(const char* name) { return GetRegData("XML", name); }

int SetXmlRegData(const char* name, const char* text) { return SetRegData("XML", name, text) == ERROR_SUCCESS; }

// The fallback is returned without being stored, so a later change of the documents folder is
// followed.
CString GetXmlDirsRegData(const char* name)
{
    CString folder = GetRegData("XML/Dirs", name);
    if (!folder.IsEmpty()) return folder;
    char docs[MAX_PATH] = "";
    HWND owner = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : NULL;
    SHGetSpecialFolderPath(owner, docs, CSIDL_PERSONAL, TRUE);
    folder = docs;
    if (name && strcmp(name, "ExPath") == 0) {
        // A documents path ending in a delimiter would otherwise give a doubled backslash before
        // the subfolder.
        path::RemovePathDelimiter(folder);
        folder += "\\提出";
        CreateDirectory(folder, NULL);
    }
    return folder;
}

// The folder comes first here, unlike in SetXmlRegData. Null is stored as empty text, which brings
// back the default on the next read.
int SetXmlDirsRegData(const char* folder, const char* name)
{
    return SetRegData("XML/Dirs", name, folder ? folder : "") == ERROR_SUCCESS;
}

int IsPathExist(const char* path, int folder)
{
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(path, &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FindClose(h);
    bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return folder ? dir : !dir;
}

CNodeOb* LoadXmlTreeSax(const char* path)
{
    CReadXml reader(0);
    // The caller decides what a file that cannot be read means.
    if (reader.ReadFileSax(path, false) != 1) {
        // A failed read may leave a partial tree, which is freed here because the caller gets only
        // null.
        delete reader.GetObTree();
        return NULL;
    }
    return reader.GetObTree();
}

namespace pe {

int WriteOwnResource(CFile* file, const char* type, UINT id)
{
    HMODULE self = rc::ThisModule();
    HRSRC res = FindResource(self, MAKEINTRESOURCE(id), type);
    if (!res) return -1;
    HGLOBAL h = LoadResource(self, res);
    const void* p = h ? LockResource(h) : NULL;
    DWORD size = SizeofResource(self, res);
    if (!p) return -1;
    if (!size) return 0;
    file->Write(p, size);
    return 1;
}

int AppendFileToMemFile(CFile* file, const char* path)
{
    CFile in;
    if (!in.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
    ULONGLONG n = in.GetLength();
    std::string buf((size_t)n, '\0');
    // The text is written only after a complete read, so a short read appends nothing.
    if (n && in.Read(&buf[0], (UINT)n) == n) file->Write(buf.data(), (UINT)n);
    return 0;
}

}  // namespace pe
