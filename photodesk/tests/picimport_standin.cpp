// The registration base of the add dialog, as far as the dialog uses it:
// counting the picture files of a folder tree. The dialog tests run without
// the program's document, which the real registration needs.
#include "PicFileImport.h"

#include <afx.h>

CPicFileImport::Node::~Node()
{
    for (int i = 0; i < subs.GetSize(); i++) delete static_cast<Node*>(subs[i]);
}

int CPicFileImport::Node::Count() const
{
    int n = (int)files.GetSize();
    for (int i = 0; i < subs.GetSize(); i++) n += static_cast<Node*>(subs[i])->Count();
    return n;
}

CPicFileImport::CPicFileImport(CConstruction* pCon) : m_pCon(pCon), m_pRoot(nullptr), m_pCancel(nullptr), m_nPos(1) {}
CPicFileImport::~CPicFileImport() { delete m_pRoot; }
BOOL CPicFileImport::IsTargetFile(LPCTSTR) { return FALSE; }
BOOL CPicFileImport::IsFolder(LPCTSTR lpszPath)
{
    DWORD a = ::GetFileAttributes(lpszPath);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int CPicFileImport::Scan(Node* pNode, const CString& folder, int bSubFolders)
{
    CString dir = folder;
    if (dir.Right(1) != "\\") dir += "\\";
    CFileFind find;
    BOOL more = find.FindFile(dir + "*.*");
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        if (find.IsDirectory()) {
            if (!bSubFolders) continue;
            Node* sub = new Node;
            sub->strName = find.GetFileName();
            pNode->subs.Add(sub);
            Scan(sub, dir + find.GetFileName(), bSubFolders);
        } else if (IsTargetFile(dir + find.GetFileName())) {
            pNode->files.Add(dir + find.GetFileName());
        }
    }
    return pNode->Count();
}

int CPicFileImport::CountFiles(LPCTSTR lpszFolder, int bSubFolders)
{
    delete m_pRoot;
    m_pRoot = new Node;
    return Scan(m_pRoot, lpszFolder, bSubFolders);
}

int CPicFileImport::Import(int, int, LPCTSTR, int) { return 0; }
int CPicFileImport::RegisterNode(Node*, CCabinet*, LPCTSTR, int) { return 0; }
