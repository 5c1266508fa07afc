// The conversion library: the change-of-standard preview and the conversion
// of a construction's data from an old standard to its successor.
//
// Other programs bind the plain functions by name (LoadLibrary "EdelMigrate",
// GetProcAddress); the class is linked.
#pragma once
#include <afx.h>

class CNodeOb;

#define EDELMIGRATE_API __attribute__((visibility("default")))

extern "C" {
// Shows the data of the file that the target standard lacks; returns 0.
EDELMIGRATE_API int DLLChangeCriterion(const char* pszPath, const char* pszSecond, const char* pszTargetCode,
                                       const char* pszSrcName, const char* pszTargetName);
// Convert the data tree file at pszPath to the successor of its standard;
// 1 when the converted tree was written over the file, else 0.
EDELMIGRATE_API int DLLOldToNewCriterion(const char* pszPath);
// The same with the target standard's code (empty: the conversion's
// default) and the two names to show (empty source name: the defaults).
EDELMIGRATE_API int DLLOldToNewCriterionEx(const char* pszPath, const char* pszTargetCode, const char* pszSrcName,
                                           const char* pszTargetName);
EDELMIGRATE_API int DLLAquorToTerrak(const char* pszPath);
EDELMIGRATE_API int DLLHarboToTerrak(const char* pszPath);
}

class EDELMIGRATE_API CCngCriterion {
 public:
  CCngCriterion();
  // Copies take the five strings; the trees stay with the object that owns them.
  CCngCriterion(const CCngCriterion& other);
  CCngCriterion& operator=(const CCngCriterion& other);
  virtual ~CCngCriterion();

  // The data file, a second string kept as given, the target standard's
  // code, and the source and target names; returns 1.
  int Init(CString strPath, CString strSecond, CString strTargetCode, CString strSrcName, CString strTargetName);
  // Reads the data file and shows the preview of the change for it; 1.
  int StartChange();

  CNodeOb* GetSrcTree() const { return m_pSrcTree; }

 private:
  int ReadSrcDlv();

  CNodeOb* m_pSrcTree = nullptr;
  CNodeOb* m_pDstTree = nullptr;  // owned; not used yet
  CString m_strPath;
  CString m_strSecond;
  CString m_strTargetCode;
  CString m_strSrcName;
  CString m_strTargetName;
};
