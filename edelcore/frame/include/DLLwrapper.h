// Binding of one standard module: the module is loaded by its full path and
// its entry points are looked up by name. Every record holds a reference of
// its own on the module, copies included, so freeing one record never
// unloads a module another record still uses.
#pragma once

#include <afxwin.h>

class CNodeOb;
class CNxSingleDocTemplate;
class CStringArray;
class CDWordArray;
class CFile;

typedef CNxSingleDocTemplate* (*PFN_DLLDocTemplate)();
typedef CString (*PFN_GetCriterion)();
typedef int (*PFN_DLLRestoreWindow)();
typedef void (*PFN_DLLSetBC_MENU)();
typedef void (*PFN_DLLStartProcess)();
typedef void (*PFN_DLLCloseFrame)();
typedef CNodeOb* (*PFN_DLLGetEmptyDlvTree)();
typedef int (*PFN_DLLInitXmlData)();
typedef int (*PFN_DLLExitXmlData)();
typedef int (*PFN_DLLGetNameAryW)(CStringArray* names, const char* kind);
typedef int (*PFN_DLLGetPathAryW)(CStringArray* paths, const char* kind);
typedef int (*PFN_DLLGetSizeAryW)(CDWordArray* sizes, const char* kind);
typedef int (*PFN_DLLCreateXMLW)(CFile* file, const char* kind);
typedef int (*PFN_DLLCreateDTDW)(CFile* file, const char* kind);

class DLLwrapper {
 public:
  explicit DLLwrapper(CString strPath = CString());
  DLLwrapper(const DLLwrapper& other);
  DLLwrapper& operator=(const DLLwrapper& other);
  virtual ~DLLwrapper();

  // Loads the module and looks up its entries; 1 when it loaded, else 0
  // with the record as it was. Only a full path naming a file directly in
  // the program folder is loaded: a bare name or a file elsewhere would let
  // the library search (or a planted file) decide what code runs.
  int LoadDLL(CString strPath);
  // Drops this record's reference and clears path, handle and entries; 1.
  int FreeDLL();

  // True for a full path of a file directly inside the program folder.
  static bool IsProgramFolderPath(const CString& strPath);

  CString m_strPath;
  HINSTANCE m_hModule;

  PFN_DLLDocTemplate DLLDocTemplate;
  PFN_GetCriterion GetCriterion;
  PFN_DLLRestoreWindow DLLRestoreWindow;
  PFN_DLLSetBC_MENU DLLSetBC_MENU;
  PFN_DLLStartProcess DLLStartProcess;
  PFN_DLLCloseFrame DLLCloseFrame;
  PFN_DLLGetEmptyDlvTree DLLGetEmptyDlvTree;
  PFN_DLLInitXmlData DLLInitXmlData;
  PFN_DLLExitXmlData DLLExitXmlData;
  PFN_DLLGetNameAryW DLLGetNameAry;
  PFN_DLLGetPathAryW DLLGetPathAry;
  PFN_DLLGetSizeAryW DLLGetSizeAry;
  PFN_DLLCreateXMLW DLLCreateXML;
  PFN_DLLCreateDTDW DLLCreateDTD;

 private:
  void ClearEntries();
  void CopyEntries(const DLLwrapper& other);
  void LookUpEntries();
};
