// The data of one binder as a CSV file: a header of the chosen columns and
// one line per item; columns about the original files expand into one
// column per file.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CNodeOb;
class CNodeList;
class CBaseDoc;

class COutCsv {
 public:
  COutCsv();
  virtual ~COutCsv();                                                       // 0
  virtual int OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems);  // 1
  virtual int CreateSubmitFileNameOthrs(CNodeOb* pBinder);                  // 2
  virtual CString GetOrgFileXmlPath(CNodeOb* pBinder);                      // 3
  virtual int CreateOrgFileName(CNodeOb* pBinder);                          // 4
  virtual int GetMaxOrgFileCnt(CNodeOb* pBinder);                           // 5
  virtual void CheckItem(CString strColumn, CString& strText, CNodeOb* pNode);  // 6
  virtual CString GetLineDataName(CNodeOb* pBinder);                        // 7
  virtual CNodeOb* GetDataNode(CNodeOb* pTree, CString strKind);            // 8
  virtual CString MEET_ORG_FILENAME();                                      // 9
  virtual CString PLAN_ORG_FILENAME();                                      // 10
  virtual CString OTHRS_ORG_FILENAME();                                     // 11

  int OutPut(CBaseDoc* pDoc, CString strFile, CString strKind, CNodeList* pItems);
  int CreateHeader(CStringArray& lines, CNodeOb* pBinder, CNodeList* pItems);
  int CreateDataCSVs(CNodeOb* pBinder, CNodeList* pItems, CStringArray& lines);
  int CreateDataCSV(CNodeOb* pItem, CNodeList* pItems, CString& strLine);
  void CheckCSVHeader(CString& strTitle, CNodeOb* pBinder);
  // 0, with the file named in a message, when it cannot be written.
  int OutPutCSVFile(CString strFile, CStringArray& lines);
  int CreateSubmitFileNameMeet(CNodeOb* pBinder);
  int CreateSubmitFileNamePlan(CNodeOb* pBinder);
  void GetMeetFileName(CString& strOut, CString strPath, int nItem, int nFile);
  void GetPlanFileName(CString& strOut, CString strPath, int nItem, int nFile);
  void GetOthrsFileName(CString& strOut, CString strPath, int nItem, int nFile, CString strKind);
  int DeleteSubmitFileName(CNodeOb* pBinder);
  static int CreateFileNameNum(char* pszOut, int n);

 protected:
  // The n fields of an expanding column for the item's original files.
  CString ExpandFiles(const CString& strColumn, CNodeOb* pItem);
  CString DataFolder();

  CBaseDoc* m_pDoc = nullptr;
};
