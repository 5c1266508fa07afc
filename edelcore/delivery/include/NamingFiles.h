// Naming of the files of a delivery: every original file of the meeting
// records, plans and other documents, the 仕様書 files and the drawings of
// ORG folders get the names the standard prescribes, stored back into the
// data tree before the binder XML files are written.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CNodeOb;
class CNodeList;

// The largest number a two-character file number holds ("Z9").
enum { NAMING_MAX_FILE_NUM = 359 };

class CNamingFiles {
 public:
  explicit CNamingFiles(CNodeOb* pTree);
  virtual ~CNamingFiles();                                                             // 0
  virtual int NamingOthrsFile(int nNumber, CString strPrefix, CNodeList* pFiles, CString strNameNode);  // 1
  virtual void GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes);    // 2
  virtual int NamingSpec(CNodeOb* pSpecBinder);                                        // 3
  virtual int NamingSpec();                                                            // 4

  int StartNameing();
  int NamingMeet(CString strNameNode);
  int NamingPlan(CString strNameNode);
  int NamingOthrs(CString strNameNode);
  int NamingMeet(CNodeOb* pBinder, CString strNameNode);
  int NamingPlan(CNodeOb* pBinder, CString strNameNode);
  int NamingOthrs(CNodeOb* pBinder, CString strNameNode);
  int NamingDrawingfOthrs(CNodeOb* pDrawingfBinder);
  // Names the ORG folders under the node and their drawings; 0 (nothing
  // renamed) when a folder holds more drawings than two characters number.
  static int SetOrgName(CNodeOb* pNode);
  // Two characters of n: 0 to 359 give "00" to "Z9"; 0 (out untouched)
  // outside that range, so that no number is ever given twice.
  static int CreateFileNum(char* pszOut, int n);
  // Shows that the binder holds more files than its names can number.
  static void ReportTooManyFiles(CNodeOb* pBinder);

 protected:
  int SetSerialNum(CNodeOb* pBinder);
  int NamingMeetFile(int nSerial, CNodeList* pFiles, CString strNameNode);
  int NamingPlanFile(int nSerial, CNodeList* pFiles, CString strNameNode);
  void InitOthrsOrgFile();
  void GetOthrsOrgFileName(CString strKind, int& nNumber, CString& strPrefix);

  CNodeOb* m_pTree;
  CStringArray m_aryKind;
  CStringArray m_aryPrefix;
  CDWordArray m_aryCount;
};
