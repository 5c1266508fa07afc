// Helpers shared by the document's source files.
#pragma once

#include <afx.h>

#include <string>

class CNodeOb;

namespace doc {

// Writes a tree as a Shift_JIS XML file without a DOCTYPE line, replacing
// the file only once the new one is complete and synced. Returns
// CFileException::none or the cause of the failure.
int WriteTreeFile(CNodeOb* pTree, const CString& strPath);

// Whether a text taken from a tree can name one folder level: not empty of
// meaning ("." or ".."), and no separator, drive or path inside it.
bool IsPlainFolderName(const CString& strName);

// The construction's own folder "<data>\documents\Dlv%05d".
CString ConstructionFolder(const CString& strDataPath, int nConNum);

// Shows that an item of the tree named a place outside the construction's
// folder; nothing is touched for it.
void ReportOutsidePath(const CString& strItem);

// Linux path of a suite path, "" when it does not map.
std::string LinuxPath(const CString& strPath);

}  // namespace doc
