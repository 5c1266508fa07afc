// What the change-of-standard preview needs besides its window: the check
// configuration of a standard, found by asking the standard modules of a
// folder for their codes, and the data of a binder that a configuration does
// not define.
#pragma once
#include <afx.h>

class CNodeOb;
class CNodeList;

// The folder of this library, ending with a backslash.
CString MigrateLibraryFolder();

// The file name of the check configuration of the standard strCode, from the
// first standard module of strFolder (ending with a backslash) whose
// GetCriterion gives that code; empty when none does. Only the folder's
// libraries whose symbol tables export both GetCriterion and GetXmlChkFName
// are loaded, each once, and each is released after its answer.
CString FindXmlChkFName(const CString& strFolder, const CString& strCode);

// The check configuration of strCode read from strFolder's MastSet folder;
// null when no module names one or it cannot be read. The caller owns it.
CNodeOb* ReadCheckTree(const CString& strFolder, const CString& strCode);

// Every element called file_path becomes the attribute file_path of its
// parent (an empty text gives no attribute), and the element is deleted.
void FilePathToAttribute(CNodeOb* pNode);

// The data nodes of pBinder that the configuration's definition of the
// binder (the child named after its data_name) lacks, appended to pOut; the
// configuration counts only when its criterion is strCode. The count listed.
int CollectDropped(CNodeOb* pBinder, CNodeOb* pCheckTree, const CString& strCode, CNodeList* pOut);

// The row texts of a dropped node: its path below the binders' parent, and
// its text when its first child is a text node.
CString DroppedPath(CNodeOb* pNode);
CString DroppedText(CNodeOb* pNode);

// Order of two cells of the list of dropped data: as decimal numbers first
// when bNumber (equal numbers fall back to the text), else the texts without
// regard to case; nDirection 1 reverses.
int CompareDroppedCells(const CString& a, const CString& b, BOOL bNumber, int nDirection);
