// Reading delivered e-delivery data back into a construction: the whole
// delivery folder into a new data tree, or chosen items of another tree into
// a binder of the open document, with the renumbering that follows.
//
// Every standard module derives its importer from CInXml and supplies the
// abstract operations; the module's entry points drive it.
//
// Names taken from delivered XML and from folder listings (file names,
// sub-folder names, "orgfolder_name", "subfolder_name") are used only when
// they are plain names: a name with a separator, a drive, "." or ".." is
// refused (the callback gets the result 0 and the item is left out), and a
// delivered entry that is a symbolic link is never read or followed.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <win/pathinside.h>

#include "BaseDoc.h"  // DLVPROGRESSPROC

class CNodeOb;
class CNodeList;
class CReadXml;

class CInXml {
 public:
  CInXml(int nConNum, CString strCriterion, CString strDataPath);
  virtual ~CInXml();
  CInXml(const CInXml&) = delete;
  CInXml& operator=(const CInXml&) = delete;

  // ---- Virtual operations, in their order ---------------------------------
  virtual CNodeOb* _GetDataNode(CNodeOb* pTree, CString strDataName);
  virtual CNodeOb* GetDrawingsData(CString strDataName, DLVPROGRESSPROC pProc, long lParam);
  virtual CNodeOb* GetDrawingfData(CString strDataName, DLVPROGRESSPROC pProc, long lParam);
  virtual int RepairDrawingData(CNodeOb* pItem, int nIndex);
  virtual CNodeOb* GetManageInfo() = 0;
  virtual CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) = 0;
  virtual int Init() = 0;
  virtual int ChkStructure(CString strFolder) = 0;
  virtual int CreateDir() = 0;
  virtual int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) = 0;
  virtual int DeleteData();
  virtual int ImportPartData(CString strDataName, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                             DLVPROGRESSPROC pProc, long lParam) = 0;
  virtual int RepairMeet(CNodeOb* pTree, CString strDataName, CString strEleName);

  // ---- Reading a delivered binder (whole-folder import) -------------------
  // Each returns a new binder owned by the caller, or null when cancelled.
  CNodeOb* GetSpecData(CString strDataName, DLVPROGRESSPROC pProc, long lParam);
  CNodeOb* GetMeetData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam);
  CNodeOb* GetPlanData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam);
  CNodeOb* GetOthrsData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam);
  // Fills the given binder from the read OTHRS.XML root; 0 when cancelled
  // (the binder is then deleted).
  int GetOthrsData16(CNodeOb* pBinder, CNodeOb* pRoot, CString strFolder, CString strDataName, CString strTag,
                     DLVPROGRESSPROC pProc, long lParam);

  // ---- Small operations -----------------------------------------------------
  static CNodeOb* GetDataNode(CNodeOb* pTree, CString strDataName);
  void SetDrawFileAttribute(CNodeOb* pItem);
  void SetConType(CNodeOb* pItem);
  unsigned long CountSpecFiles(CString strFolder);
  int GetFileAllCnt(CNodeOb* pRoot);
  int GetFileAllCntOthrs16(CNodeOb* pRoot);
  int GetOrgFileCnt(CNodeList* pItems);
  void ChkOutFolder(CString strPath);
  int ImportDrawingfOthrs(CNodeOb* pBinder, CString strFolder, DLVPROGRESSPROC pProc, long lParam);

  // ---- Import of chosen items ----------------------------------------------
  int ImportSpec(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                 DLVPROGRESSPROC pProc, long lParam);
  int ImportDrawing(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                    DLVPROGRESSPROC pProc, long lParam);
  int ImportMeet(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                 DLVPROGRESSPROC pProc, long lParam);
  int ImportPlan(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                 DLVPROGRESSPROC pProc, long lParam);
  int ImportOthrs(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                  DLVPROGRESSPROC pProc, long lParam);
  int ImportOthrs16(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                    DLVPROGRESSPROC pProc, long lParam);
  void ImportOrg(CNodeOb* pParent, CString strFolder, int nDepth);

  // ---- Sub-folders and ORG folders -------------------------------------------
  CNodeOb* CreateSubFolder(CNodeOb* pBinder, CString strJpName, CNodeOb* pItem);
  static CNodeOb* GetSubFolder(CNodeOb* pBinder, CString strJpName);
  static CString GetSubFolderJpName(CNodeOb* pItem);
  static CNodeOb* GetOrgNode(CNodeOb* pParent, CString strName);
  void ImportOrgFile(CNodeOb* pOrg, CString strFolder);
  static CString GetNumFolderPath(CNodeOb* pNode);

  // ---- Renumbering -------------------------------------------------------------
  int RepairDrawings(CNodeOb* pTree, CString strDataName, CString strEleName);
  int RepairSpec(CNodeOb* pTree, CString strDataName, CString strEleName);
  int RepairPlan(CNodeOb* pTree, CString strDataName, CString strEleName);
  int RepairDrawingf(CNodeOb* pTree, CString strDataName, CString strEleName);
  int RepairOthrs(CNodeOb* pTree, CString strDataName, CString strEleName);
  int RepairOthrs16(CNodeOb* pTree, CString strDataName, CString strEleName);
  int RepairSpecData(CNodeOb* pItem, int nIndex);
  int RepairMeetData(CNodeOb* pItem, int nIndex);
  int RepairPlanData(CNodeOb* pItem, int nIndex);
  int RepairOthrsData(CNodeOb* pItem, int nIndex);
  int RepairOthrsData16(CNodeOb* pItem, int nIndex);
  int RepairOrgData(CNodeOb* pNode);

  // Whether a name taken from delivered data names one plain entry.
  static bool IsPlainEntryName(const CString& strName);

  // Once turned on (by a whole-folder import, and by the import of chosen
  // drawings for its own run), the files copied in are still opened and
  // made one after another in their turn (a missing or refused file is told
  // at once), but their contents are copied by a few threads while the next
  // files are made: thousands of item folders are filled far sooner than by
  // one. FinishCopies waits for the copies under way and
  // tells whether every one was whole; a file whose contents could not be
  // copied is removed, and the delivered file is named in *pFailed (the
  // Linux paths of all such files made since the last call are added to
  // *pFailedTargets). Turning runs on or off finishes the copies under way
  // first; turning them on forgets an earlier failure.
  void CopyInRuns(bool bOn);
  bool FinishCopies(CString* pFailed = nullptr, std::vector<std::string>* pFailedTargets = nullptr);

  // The binder files of the delivery that were there but could not be read
  // (a code Shift_JIS leaves unassigned, a file that is not well-formed, a
  // DTD it names refused), one line each for the user: the file, and the line, the
  // record and the item where they are known. A binder read from such a
  // file would come in empty, so the import that meets one stores nothing.
  const CStringArray& Unreadable() const { return m_unreadable; }
  // The entries the last import left out (their file missing, refused or
  // not copied), one line each; null for a reader that keeps no list.
  virtual const CStringArray* LeftOutList() const { return nullptr; }

  // ---- Members, in their order --------------------------------------------
  CNodeOb* m_pChkTree;    // the standard's check tree; owned when m_nOwnChkTree
  CNodeOb* m_pNewTree;    // the tree a whole-folder import built; owned
  int m_nConNum;
  CString m_strCriterion;
  CString m_strDataPath;  // the shared data folder
  CString m_strInFolder;  // the delivery being read (set by ChkStructure)
  int m_nCancel;
  int m_nOwnChkTree;

 protected:
  // Reads a binder file of the delivery that is there (the caller has
  // looked): 1 when read; else 0, and the file is named in Unreadable.
  int ReadDelivered(CReadXml& reader, const CString& strXml);
  // "{data}\documents\Dlv%05d".
  CString ConstructionFolder() const;
  // Creates the folder with its missing parents and remembers every level
  // it made, so that DeleteData can take back exactly this import's work.
  BOOL MakeFolder(const CString& strPath);
  // Copies a delivered file in: the source must be a plain file (no link),
  // the target new and inside the construction's folder. Remembers the file.
  BOOL CopyIn(const CString& strSrc, const CString& strDest);
  // Copies a file that resolves to a regular file below strRoot.
  BOOL CopyInside(const CString& strRoot, const CString& strSrc, const CString& strDest);
  // Remembers a file the module wrote for this import (the data tree file).
  void RememberFile(const CString& strPath) { m_copied.push_back(strPath); }
  // The Linux path of a delivered folder read from, when it is a real folder
  // inside the root with no link on the way; empty otherwise.
  static std::string SourceDir(const CString& strRoot, const CString& strFolder);
  // Copies the named delivered file of that folder in: by the name as it
  // is, else (another case on disk) through the file layer's lookup. The
  // name must be a plain name.
  BOOL CopyDelivered(const CString& strRoot, const CString& strFolder, const std::string& dir, const CString& strName,
                     const CString& strDest);

 private:
  CNodeOb* ReadHyoudai(const char* pszBinder, const char* pszXml, const char* pszItem, CString strDataName,
                       CString strTag, bool bPlanOrg, DLVPROGRESSPROC pProc, long lParam);
  CNodeOb* ReadFileBinder(const char* pszBinder, const char* pszXml, CString strDataName, DLVPROGRESSPROC pProc,
                          long lParam);
  int ImportHyoudai(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strDataName,
                    int nLimit, bool bOthrs, DLVPROGRESSPROC pProc, long lParam);
  bool InsideConstruction(const CString& strPath) const;
  // Whether a file may be copied in at strDest: inside the construction's
  // folder with no link on the way, and under a free name (strDest changed
  // as CStrChk::ChkSameFileName changes it when an entry of that name
  // stands there in any case). In a folder already verified the destination
  // is looked at once: nothing of its name there answers both.
  bool FreeDestination(CString& strDest);
  // The Linux path of a path below the construction's folder, built by name
  // (a folder of a thousand records is not scanned for every file); empty
  // when the path is not below the folder or has a "." or ".." step.
  std::string ConLinux(const CString& strPath) const;
  BOOL MakeFolderWin(const CString& strPath);
  // Whether a Linux folder lies inside the construction's folder without a
  // link on the way (remembered once known).
  bool VerifiedDir(const std::string& dir);
  // Copies the open source (a Linux path, not followed when a link) to the
  // target; *pMissing tells that the source was not found under that name.
  BOOL CopyInLinux(const std::string& src, const CString& strDest, bool* pMissing);

  // The real Linux path of a delivered folder below strRoot with no link on
  // the way (empty when it is not one), remembered for the files that follow.
  const std::string& DeliveredFolder(const CString& strRoot, const CString& strFolder);
  CString m_strSourceRoot;
  std::unordered_map<std::string, std::string> m_sourceDirs;

  mutable CString m_strConKey;    // the construction folder m_conRoot maps
  mutable std::string m_conRoot;  // its Linux path
  std::unordered_set<std::string> m_okDirs;

  // The threads that copy the contents of files made in runs.
  class CopyQueue;

  std::vector<CString> m_made;    // folders this importer created, in order
  std::vector<CString> m_copied;  // files this importer copied in
  CStringArray m_unreadable;      // binder files found but not read
  bool m_bRuns = false;
  std::unique_ptr<CopyQueue> m_queue;
  CString m_strCopyFailed;  // the first delivered file whose contents failed
  // The files copied from one root are resolved inside it by one resolver:
  // the root, and the real path of each folder below it, are looked up
  // once while this importer goes through the root's files.
  CString m_strResolverRoot;
  std::unique_ptr<win::InsideResolver> m_pResolver;
};
