// Registration of the picture files of a folder (optionally with its
// sub-folders, optionally a photo box per folder) into a photo box.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CConstruction;
class CCabinet;
class CDlgCancel;

class CPicFileImport {
 public:
  struct Node {
    CString strName;  // the folder's name as the user knows it
    CString strNote;  // what that name changed of the folder's own (CPicture::RenamedFileNote)
    CStringArray files;
    CPtrArray subs;  // Node*
    ~Node();
    int Count() const;
  };

  explicit CPicFileImport(CConstruction* pCon);
  virtual ~CPicFileImport();

  int CountFiles(LPCTSTR lpszFolder, int bSubFolders);
  int Import(int nCab, int nCount, LPCTSTR lpszKey, int bFolderCabs);
  virtual BOOL IsTargetFile(LPCTSTR lpszPath);
  static BOOL IsFolder(LPCTSTR lpszPath);

  CConstruction* m_pCon;
  Node* m_pRoot;
  CDlgCancel* m_pCancel;
  int m_nPos;
  CStringArray m_aryFailed;  // files that could not be added in this run
  BOOL m_bDiskFull = FALSE;  // a full disk ended the run
  CStringArray m_aryRenamed;  // names registered with characters changed

 protected:
  int Scan(Node* pNode, const CString& folder, int bSubFolders);
  int RegisterNode(Node* pNode, CCabinet* pCab, LPCTSTR lpszKey, int bFolderCabs);
};

// One message naming the picture files that could not be added (the first
// twenty); nothing when there are none.
// The reason given when a full disk ended a run.
extern const char* const kDiskFullReason;
// The files not added, with the reason when one ended the run.
void ReportFilesNotAdded(const CStringArray& files, LPCTSTR lpszReason = nullptr);
// One message naming the files and folders registered under a name with
// characters changed (CPicture::RenamedFilesText); nothing when there are none.
void ReportNamesChanged(const CStringArray& notes);
