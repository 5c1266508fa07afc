// One delivery folder entry of a standard's definition ("XML出力情報"):
// four NUL-terminated names of at most nine bytes. Callers that bind the
// construction field library by name include this header alone.
#pragma once
#include <afx.h>
#include <afxtempl.h>

// One delivery folder entry: four NUL-terminated names of at most nine bytes.
struct LibFolder {
    char szFolder[10];   // delivery folder name
    char szOrgFolder[10];  // its sub-folder for the source files
    char szXmlFile[10];  // XML file name
    char szDtdName[10];  // DTD name
};
typedef CArray<LibFolder, LibFolder&> CLibFolderArray;
