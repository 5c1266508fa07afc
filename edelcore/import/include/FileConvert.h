// Brings a construction's data tree from an older layout version to the
// current one (6), step by step, each step stamping the next version and
// the converting module's file version.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CNodeOb;

class CFileConvert {
 public:
  CFileConvert(CNodeOb* pTree, CString strModuleFile, CString strDataPath, int nConNum, CString strOutPath);
  virtual ~CFileConvert();
  CFileConvert(const CFileConvert&) = delete;
  CFileConvert& operator=(const CFileConvert&) = delete;

  virtual void Convert0to1();
  virtual void Convert1to2();
  virtual void Convert2to3();
  virtual void Convert3to4();
  virtual void Convert4to5();
  virtual void Convert5to6();

  // Runs the steps the tree needs and writes it to the output path when a
  // step ran; 0 without a tree.
  int Convert();
  void SetDllDlvVersion(const char* pszModuleFile, const char* pszVersion);
  int GetDlvVersion();
  int GetDllVersion();

  // The other-documents binder regrouped into sub-folders, with the items'
  // files moved below their sub-folder.
  void ConvertOthrs16_5To6();
  static CString GetOthrsFName(CString strJpName);
  static CString GetHyoudaiFolderName(CString strFolder, int bCreate);
  void SetOthrsInfoOrgFileNo(CNodeOb* pBinder);
  // Moves every item's folder below its sub-folder: renamed in one step, or
  // across file systems copied and deleted only after each of its files
  // reached the new place; a "file_path" is rewritten only for a file found
  // there. A new folder that already exists
  // is a clash: nothing is copied or deleted there, and the clash is shown.
  // 1 when every item was moved, 0 when something stayed where it was.
  int MoveOrgFile(CNodeOb* pBinder);

  CString m_strModuleFile;
  CString m_strDataPath;
  int m_nConNum;
  CNodeOb* m_pTree;  // lent by the caller
  CString m_strOutPath;
};
