// The document of one construction's e-delivery data: the data tree file,
// its set-up trees, open and save in worker threads, and the operations
// that every standard module's document inherits or replaces.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>

// Forward declarations are enough here because the declarations below use these types only through
// pointers. A source file that calls into one of them, or deletes one, has to include its full
// header first, since deleting an incomplete type skips its destructor.
class CNodeOb;
class CNodeList;
class CNoInpList;
class CDrawFallOnList;
class COutXml;
class CReadAnimeThread;
class CLeftViewBase;
class CMainFrameBase;

// Progress of the export, import and check operations: user value, data
// name, message line, position, total, flag.
typedef int (*DLVPROGRESSPROC)(long, CString, CString, int, int, int);
// Progress of file copies and adds: user value, percentage.
typedef int (*FILEPROGRESSPROC)(long, int);

// Update hints sent to the views.
enum {
  // Each value is written out, and the sequence has gaps, so adding a hint cannot renumber the
  // others. Keep it that way: sender and receiving view must be built with the same number, and a
  // shifted value would still compile but reach the wrong case.
  HINT_MEET_ORGFILE_RELOAD = 1226,
  HINT_PLAN_ORGFILE_RELOAD = 1227,
  HINT_OTHRS_ORGFILE_RELOAD = 1228,
  HINT_ITEMS_ADDED = 1230,
  HINT_READONLY_ON = 1231,
  HINT_READONLY_OFF = 1324,
  HINT_SELECT_NODE = 1331,
  HINT_NEW_MEET_ORGFILE = 1336,
  HINT_NEW_PLAN_ORGFILE = 1337,
  HINT_NEW_OTHRS_ORGFILE = 1338,
  HINT_DELETE_CONTENTS = 1339,
  HINT_BINDER_CORRECTED = 1340,
};

// ---- Loaders of the data tree file and the other XML files -----------------
// Each returns a new tree that the caller frees, or null.
CNodeOb* LoadFile(CString strPath);
CNodeOb* LoadLgcFile(CString strPath);
CNodeOb* LoadDlvFile(CString strPath);
CNodeOb* LoadXmlFile(CString strPath);

// Whether a file name is a standard drawing file name.
int ChkeckDrawingFile(CString strFileName);

// Carries one main data tree and seven set-up trees as raw pointers, next to the flags, paths and
// image lists the views ask for. Most operations take a data name or a node instead of being tied
// to one kind of data, and the virtual ones let a standard's module swap in its own rules while
// callers keep a CBaseDoc pointer. Non-virtual methods cannot be replaced that way: a module that
// redeclares one only hides it.
class CBaseDoc : public CDocument {
  // MFC document templates create documents through this run-time class information, which needs a
  // constructor without arguments and a matching IMPLEMENT_DYNCREATE in one source file. A derived
  // document needs its own pair, or the framework cannot create it by its own class.
  DECLARE_DYNCREATE(CBaseDoc)

 public:
  CBaseDoc();
  ~CBaseDoc() override;

  // ---- Framework overrides --------------------------------------------------
  void Serialize(CArchive& ar) override;
  // The default for bAddToMRU comes from the static type at the call, not from the override that
  // runs. An override in a module should therefore repeat TRUE, or the same call would behave
  // differently through a base pointer.
  void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
  // MFC calls this before a new or opened document is loaded as well as on closing, so it can run
  // on a document that is still empty and more than once on the same object. Whatever it frees
  // must be set back to null, or the next run would free it again.
  void DeleteContents() override;
  // In a single-document application MFC reuses the same document object for each new or opened
  // file. State set by the constructor is therefore not renewed between files and has to be reset
  // on this path and in OnOpenDocument.
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;

  // ---- The document's own virtual operations, in this order -------------------
  virtual CString DrawKeepPlace();                                                      // 1
  // The numbers at the right record the declaration order, which fixes the position of each
  // virtual function in the table. Inserting or moving one shifts those after it, and a module
  // built against the earlier order would then call the wrong function. A new virtual function
  // belongs after number 67, followed by a rebuild of the modules.
  virtual int GetDataFileNodeList(CString strDataName, CNodeOb* pData, CNodeList* pList);  // 2
  virtual CString GetFilePathName(CString strFolder, CString strDataName, CNodeOb* pFile);  // 3
  virtual int ChkOldOthrsData(CNodeOb* pBinder);                                         // 4
  virtual CStringArray* GetOthrsTypeAry();                                               // 5
  virtual int RepairBinder(CNodeOb* pBinder);                                            // 6
  virtual void InitMeetTypeList();                                                       // 7
  // The file name is a non-const reference, so the caller must supply a CString variable and may
  // find it changed afterwards. ExportDtd has the same parameter list, so mixing up the two calls
  // compiles without a warning.
  virtual int ExportXml(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName);  // 8
  virtual int ExportDtd(CString strDataName, CString strFolder, COutXml* pOut, CString& strFileName);  // 9
  virtual int SetConType(CNodeOb* pDrawInfo, CString strCriterion);                      // 10
  // The source path comes before the output string and the new name after it. The Temp methods
  // further down take the new name first and then the source; both are CString, so arguments
  // copied from one style to the other compile in the wrong order.
  virtual CNodeOb* AddMekan16OrgFile(CNodeOb* pNode, CString strSrc, CString& strOut, CString strNewName,
                                     int nFlag);                                        // 11
  virtual CNodeOb* CreateMekan16OrgFile(CNodeOb* pNode, CString strName, CString& strOut, int nFlag);  // 12
  virtual void DelChildOrgFileNode(CNodeOb* pParent, CNodeList* pItems);                 // 13
  virtual CString Criterion();                                                           // 14
  virtual int GetConName(CString& strName);                                              // 15
  virtual int GetHyoudaiAllCnt();                                                        // 16
  virtual int DelOrgFilePath(CNodeOb* pItem);                                            // 17
  // A char** carries no length, so a loop over it needs its bound from elsewhere; GetDataCnt is
  // the count declared beside it. A module that replaces one of these three functions should check
  // the other two, or the names, the Japanese names and the count may no longer match.
  virtual char** GetDataName();                                                          // 18
  virtual char** GetDataNameJp();                                                        // 19
  virtual int GetDataCnt();                                                              // 20
  virtual int ChkBinder();                                                               // 21
  virtual void CorrectBinder();                                                          // 22
  virtual int ChkLastBinder();                                                           // 23
  virtual CNodeOb* GetDataNode(CNodeOb* pTree, CString strDataName);                     // 24
  // The callback is a plain function pointer and cannot carry an object, so the caller's context
  // has to travel in lUser. The array is passed by reference because MFC collection classes cannot
  // be copied; it is not const, so a caller that needs its contents unchanged should keep its own
  // copy.
  virtual int DataExport(CString strDataName, CString strFolder, CDWordArray& items, DLVPROGRESSPROC pProc,
                         long lUser);                                                    // 25
  virtual int ChkExportFileName(CString strDataName, CDWordArray& items, CDWordArray& missing,
                                DLVPROGRESSPROC pProc, long lUser);                      // 26
  virtual int ChkDataStructure(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser, int n1,
                               int n2);                                                  // 27
  virtual void DelUnNecData(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);  // 28
  virtual int ChkFilePlace(CString strDataName, CString strFolder, CNodeOb* pData, DLVPROGRESSPROC pProc,
                           long lUser, int n1, int n2);                                  // 29
  virtual int ChkDataContents(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);  // 30
  virtual void DelNotFindFile(CString strDataName, CString strFolder, CNodeOb* pData, DLVPROGRESSPROC pProc,
                              long lUser);                                               // 31
  virtual int DataImport(CString strDataName, CString strFolder, CNodeList* pItems, DLVPROGRESSPROC pProc,
                         long lUser);                                                    // 32
  virtual void DelUnNecText(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);  // 33
  // Two virtual overloads share this name. A derived class that declares only one of them hides
  // the other for calls made through the derived type, unless it adds a using-declaration for
  // CBaseDoc::NoInpChk. The same holds for GetOthrsTypeAry, which has a virtual form and a
  // non-virtual one.
  virtual int NoInpChk(CString strDataName, CDWordArray& items, CNoInpList* pResult);   // 34
  virtual int NoInpChk(CNoInpList* pResult);                                             // 35
  virtual void UpdateIndexData(CString strDataName, CNodeList* pItems);                  // 36
  // Strings come back by value from this group of option getters, so the caller holds its own
  // copy, and changing it does not alter the option. A change has to go through the setter.
  virtual CString GetFilePagePathOption();                                               // 37
  virtual int GetFileAddPreViewOption();                                                 // 38
  virtual void SetFileAddPreViewOption(int n);                                           // 39
  virtual int GetMeetOpEnable();                                                         // 40
  virtual CString GetMeetMaker();                                                        // 41
  virtual CString GetMeetSubmit();                                                       // 42
  virtual CString GetMeetType();                                                         // 43
  virtual CString GetOthrsType();                                                        // 44
  virtual CString GetDrawsDrawer();                                                      // 45
  virtual CString GetDrawsScale();                                                       // 46
  virtual CString GetDrawfDrawer();                                                      // 47
  virtual CString GetDrawfScale();                                                       // 48
  // Getter and setter are separate virtual functions. A module that stores an option in a place of
  // its own must replace both halves, because a value set through one implementation would
  // otherwise not be seen by the other.
  virtual void SetMeetOpEnable(int n);                                                   // 49
  virtual void SetMeetMaker(CString s);                                                  // 50
  virtual void SetMeetSubmit(CString s);                                                 // 51
  virtual void SetMeetType(CString s);                                                   // 52
  virtual void SetOthrsType(CString s);                                                  // 53
  virtual void SetDrawsDrawer(CString s);                                                // 54
  virtual void SetDrawsScale(CString s);                                                 // 55
  virtual void SetDrawfDrawer(CString s);                                                // 56
  virtual void SetDrawfScale(CString s);                                                 // 57
  virtual int GetEnablePath();                                                           // 58
  virtual void SetAddPath(CString s);                                                    // 59
  virtual void SetDrawsConKindNum(CString s);                                            // 60
  // An override has to repeat this exact spelling, which differs from that of the getter
  // GetDrawsConKind. With another spelling it becomes a new function that calls through CBaseDoc
  // never reach; marking it override turns such a slip into a compile error.
  virtual void SetDrarsConKind(CString s);                                               // 61
  virtual void SetDrawfConKindNum(CString s);                                            // 62
  virtual void SetDrawfConKind(CString s);                                               // 63
  virtual CString GetDrawsConKindNum();                                                  // 64
  virtual CString GetDrawsConKind();                                                     // 65
  virtual CString GetDrawfConKindNum();                                                  // 66
  virtual CString GetDrawfConKind();                                                     // 67

  // ---- State, flags and hints ------------------------------------------------------
  void DocModified(int nModify);
  // Reads the document's own m_nModify, which is separate from the modified flag inside CDocument.
  // A call to SetModifiedFlag alone does not change this value, and IsModified does not report it.
  int GetDocModifyFlg() { return m_nModify; }
  void SetInpChkFlg(int nFlg);
  int GetInpChkFlg();
  void ReadOnlyCon(int nReadOnly);
  // The result is an int, not a bool, so test it against zero and do not compare it with TRUE,
  // which matches the value 1 alone.
  int IsReadOnlyCon() { return m_nReadOnly; }
  // MFC keeps its window objects in per-thread maps, and views belong to the thread that created
  // them. Work done in a worker thread should therefore pass its hint to the user interface thread
  // instead of updating views directly.
  void UpdateUILook(int nHint);
  CString GetCurTimeString();
  // This is the address of a member, so it is never null, must not be deleted and is valid only
  // while the document exists. GetSysImageList next to it returns a stored pointer and gives no
  // such guarantee.
  CImageList* GetHyoudaiImageList() { return &m_HyoudaiImageList; }
  CImageList* GetSysImageList() { return m_pSysImageList; }
  int GetConNum() { return m_nConNum; }
  // Returns the text held in m_strShowCriterion. The virtual Criterion is a separate source that a
  // module can replace, so do not assume that the two give the same string.
  CString ShowCriterion() { return m_strShowCriterion; }
  CNodeOb* GetTreeData() { return m_pTreeData; }
  // Only overwrites the pointer: the former tree is not freed, the modified flag stays as it was
  // and no view is told. A caller replacing a tree must fetch the old pointer with GetTreeData
  // first if it is to be freed. The findings of DeliveryTextChk point at nodes of the tree, so
  // drop them before those nodes are freed.
  void SetTreeData(CNodeOb* pTree) { m_pTreeData = pTree; }
  // Stores the address and nothing more. Pass null once the view is gone, because GetLeftViewPtr
  // would otherwise keep handing out the address of a destroyed window; callers of the getter must
  // in turn expect null.
  void SetLeftViewPtr(CLeftViewBase* pView) { m_pLeftView = pView; }
  CLeftViewBase* GetLeftViewPtr() { return m_pLeftView; }

  // This hides the CDocument handler of the same name instead of overriding it, since that one is
  // not virtual. It takes effect through an entry in this class's message map, which MFC searches
  // before the map of the base class.
  afx_msg void OnFileSave();
  // The status bar text after the data was saved.
  static const char* const kSavedMessage;
  // MFC calls update handlers before a menu opens and again during idle time for toolbars, so this
  // runs very often. It should only look at flags already in memory and not touch the disk.
  afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
  afx_msg void OnInformationCon();
  void StartSaveAnime();
  void EndSaveAnime();

  // ---- Paths --------------------------------------------------------------------------
  CString GetDataPath() { return m_strDataPath; }
  // Three path strings exist side by side: m_strDataPath, m_strOpenPath and the one CDocument
  // returns from GetPathName. Setting one does not change the others by itself, so check which of
  // them a caller needs.
  CString GetOpenPathName() { return m_strOpenPath; }
  // The parameters are const char*, to which a CString converts by itself only in a build where
  // TCHAR is char. Under UNICODE such calls would no longer compile without an explicit
  // conversion.
  CString CreateDlvPathName(const char* lpszSrc, const char* lpszDataName);
  CString CreateDlvPathName(const char* lpszFullPath, CNodeOb* pNode, int n);
  // Code that looks for separators in these char paths must step by character, not by byte. In
  // Shift_JIS the second byte of a character can equal the backslash: 表 is 0x95 0x5C, and a search
  // by bytes would split the path in the middle of it.
  CString CreateDestPathName(const char* lpszSrc, const char* lpszFolder, const char* lpszNewName);
  CString GetFileDirectory(CString strDataName);
  CString GetFileDirectory(CNodeOb* pNode, int n);
  void CreateDataFolder(CString strParent, CString strChild);
  CNodeOb* GetTreeItemData(CNodeOb* pViewNode);

  // ---- Set-up trees, common options, templates ----------------------------------
  void InitDataTree();
  void InitListData();
  void InitCtrlData();
  void InitExplainData();
  void InitHistoryData();
  void InitCandidateData();
  void InitOutputCSVData();
  void InitXmlChkData();
  // These getters return the stored pointers as they are, without loading anything, so the
  // matching Init method has to come first. A pointer kept by a caller becomes stale once the tree
  // behind it is freed.
  CNodeOb* GetListData() { return m_pListData; }
  CNodeOb* GetCtrlData() { return m_pCtrlData; }
  CNodeOb* GetExplainData() { return m_pExplainData; }
  CNodeOb* GetHistoryData() { return m_pHistoryData; }
  CNodeOb* GetCandidateData() { return m_pCandidateData; }
  CNodeOb* GetOutputCSVData() { return m_pOutputCSVData; }
  CNodeOb* GetXmlChkData() { return m_pXmlChkData; }
  // The form without an argument returns the root of the whole tree, while this one takes a data
  // name. Both return CNodeOb*, so leaving out the name still compiles and gives the caller a
  // different node to work on.
  CNodeOb* GetCtrlData(CString strDataName);
  CNodeOb* GetExplainData(CString strDataName);
  CNodeOb* GetHistoryData(CString strDataName);
  CNodeOb* GetCandidateData(CString strDataName);
  CNodeOb* PickUpData(CNodeOb* pRoot, CString strDataName);
  // A CMapStringToString holds one value for each key, so storing a key twice keeps the later
  // value. Its lookup is case-sensitive, which means the keys must be written exactly as they are
  // searched for.
  void SetDefaultData(CNodeOb* pNode, CMapStringToString* pValues);
  CString GetConfigPathName(CString strFileName);
  unsigned int GetCfgVersion(CNodeOb* pRoot);
  int LoadComOption();
  int SaveComOption();
  int GetStartWinSizeFlg();
  CStringArray* GetFileVerAry();
  CStringArray* GetFileExtAry();
  int GetOrgFileVersion(const char* lpszFileName, CString& strVersion);
  int ExistDocTemplate(CString strDataPath);
  int CopyDocTemplate(CString strDataPath, FILEPROGRESSPROC pProc, long lUser);
  // The total is passed by value and stays fixed, while nDone is a reference, so a running count
  // can continue through nested folders. The callback takes a percentage, not a count: 3 files
  // done out of 12 correspond to 25. The caller must set nDone before the first call.
  int CopyFolder(CString strSrc, CString strDest, int nTotal, int& nDone, FILEPROGRESSPROC pProc, long lUser);

  // ---- Binder list and data versions -------------------------------------------------
  void CorrectDlv();
  // Versions are unsigned, so compare them with < or > and not by the sign of a difference: 3
  // minus 5 wraps to 4294967294 and looks like a large positive gap. A negative error value cannot
  // be told apart from a huge version either.
  unsigned int GetDllVersion();
  unsigned int GetDlvVersion();
  void SetDllDlvVersion(CString strModulePath, CString strDlvVersion);

  // ---- Other-documents folders and layouts ------------------------------------------
  static void SetFolderName(CNodeOb* pParent, CNodeOb* pData, int& nFolderNum);
  CNodeOb* FindSubJpFolder(CNodeOb* pBinder, const char* lpszJpName, CNodeOb* pExcept);
  CNodeOb* FolderAdd(CNodeOb* pBinder);
  int FolderDel(CNodeOb* pSubFolder);
  void AddDefaultSubFolder();
  CNodeOb* OthrsFolderAdd(CNodeOb* pParent);
  CNodeOb* OthrsOrgAdd(CNodeOb* pParent);
  CNodeOb* CreateMeetOtherNode(CNodeOb* pParent);
  CNodeOb* CreatePlanOtherNode(CNodeOb* pParent);
  CNodeOb* CreateOthrsOtherNode(CNodeOb* pParent);
  CNodeOb* CreateOthrs16OtherNode(CNodeOb* pParent);
  int ChkNewOthrsData(CNodeOb* pBinder);
  // Takes the caller's array by reference, whereas the virtual form without arguments returns a
  // pointer. This one is not virtual, so a call to it through CBaseDoc runs the same code for each
  // module.
  int GetOthrsTypeAry(CNodeOb* pBinder, CStringArray& kinds);
  int RepairOldOthrsData(CNodeOb* pBinder);
  int RepairNewOthrsData(CNodeOb* pBinder);
  void RepairOthrsType(CNodeOb* pBinder);
  void DelSubfolder(CNodeOb* pBinder);
  void RepairOrgFileInfo(CNodeOb* pBinder, int nGeneration);
  int ChangeOthrsDataNewToOld(CNodeOb* pBinder);
  int ChangeOthrsDataNewToOld16(CNodeOb* pBinder);

  // ---- Drawing nodes ------------------------------------------------------------------
  CNodeOb* CreateDrawNode(CNodeOb* pParent, const char* lpszPath, const char* lpszUnused, unsigned long ulFlags);
  // The last argument is a completion value, not the flag word that CreateDrawNode takes in the
  // same position. Integers convert silently between the two types, so changing a call from one
  // method to the other also means changing that argument.
  CNodeOb* CreateDraw16Node(CNodeOb* pParent, const char* lpszPath, const char* lpszUnused, int nCompletion);
  int GetLastDrawNumber(CNodeOb* pParent);
  void UpdateAttNo(CString strEleName, CNodeOb* pParent);
  void AddDrawScaleNode(CNodeOb* pData);
  void AddDrawScaleNode16(CNodeOb* pData);

  // ---- Construction types and name rules ------------------------------------------
  int SetConTypeDrawingData(CNodeOb* pData, CString strCriterion);
  void GetAddConType(CNodeOb* pDrawInfo, int nNumber, CString& strSummary);
  // The name comes in by non-const reference and nothing is returned, so a correction can reach
  // the caller only through its own string. Pass a copy where the original text is still needed,
  // for example to compare the name before and after.
  void ChkDrawingsName(CString& strName);
  void ChkMeetName(CString& strName);
  void ChkPlanName(CString& strName);
  void ChkDrawingfName(CString& strName);
  void ChkOthrsName(CString& strName);
  int ChkName(CString& strText, CNodeOb* pCtrl);
  CNodeOb* GetChildAttNode(CNodeOb* pParent, CString strAttName, CString strValue);
  int ChkSameEleName(CNodeOb* pParent, CString strEleName);

  // ---- Data export and input checks ----------------------------------------------------
  int DataExportCom(CString strDataName, CString strFolder, COutXml* pOut, DLVPROGRESSPROC pProc, long lUser);
  CNodeOb* GetSelectNewData(CString strDataName, CDWordArray& items);
  // The texts of the chosen items against what a delivery may hold (the
  // characters a Shift_JIS reader takes and the standards allow, the
  // lengths of the control definitions): one finding per element, pointing
  // at the tree's own nodes. The number of findings.
  int DeliveryTextChk(CString strDataName, CDWordArray& items, CNoInpList* pResult);
  void DelNodeExceptFor1(CNodeOb* pCopy);
  // All five lists have the same type, so the compiler cannot notice two of them being swapped.
  // Keep the order the same at the call and in the definition.
  int DrawFileNameFallOnChk(CDrawFallOnList* p1, CDrawFallOnList* p2, CDrawFallOnList* p3, CDrawFallOnList* p4,
                            CDrawFallOnList* p5);

  // ---- Delivery data checks and repairs ------------------------------------------------
  int CheckOrgFileName(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);
  int CheckSoftwareVersionInfo(CString strDataName, CNodeOb* pData, DLVPROGRESSPROC pProc, long lUser);

  // ---- Daily backup ----------------------------------------------------------------------
  void BackupDlv(const char* lpszPath);
  CString GetBackupFileName(const char* lpszPath);
  void DeleteOldBackupFileName(const char* lpszPath);

  // ---- Deletion, renumbering and add limits -----------------------------------------
  int ShowDelFileDlg();
  int ShowDelHyodaiDlg();
  void DelChildNode(CNodeOb* pParent, CNodeList* pItems);
  void DelChildFileNode(CNodeOb* pParent, CNodeList* pItems);
  int DelFilePath(CNodeOb* pItem);
  void UpdateIndexMeetOrgFile(CNodeList* pList);
  void UpdateIndexPlanOrgFile(CNodeList* pList);
  void UpdateIndexOthrsOrgFile(CNodeList* pList);
  // Being static, this has no document to consult: the parent, the limit and the child name all
  // have to come from the caller. It can therefore be used where only a node is at hand, but a
  // module cannot replace it.
  static int ChkAddFileCnt(CNodeOb* pParent, int nLimit, CString strChildName, int nShowMsg);
  CString CheckMeetType(const char* lpszTitle);

  // ---- Original-file entries ---------------------------------------------------------
  void CreateMeetOrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify, unsigned int uKind);
  // Nothing is returned; strOut is the one output parameter. A protected builder of the same name
  // below returns the new entry and lacks nNotify, so the number of arguments decides which of the
  // two is called.
  void CreatePlanOrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify, unsigned int uKind);
  void CreateOthrsOrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify, unsigned int uKind);
  void CreateMeet16OrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify);
  void CreatePlan16OrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify);
  void CreateOthrs16OrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, int nNotify);
  // The new name comes before the source path here, the reverse of the protected Add builders.
  // There is also no uKind, unlike in the Create and Add methods for the same kind of entry.
  void TempMeetOrgFile(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify);
  void TempPlanOrgFile(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify);
  void TempOthrsOrgFile(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify);
  void TempMeet16OrgFile(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify);
  void TempPlan16OrgFile(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify);
  void TempOthrs16OrgFile(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, int nNotify);
  // Handles a whole array of paths, so the results go into the list pOut and not into a single
  // output string. The forms with 16 in their name end at nNotify and take no uKind, so moving a
  // call between the two families means changing its last arguments.
  void AddMeetOrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pOut,
                       int nNotify, unsigned int uKind);
  void AddPlanOrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pOut,
                       int nNotify, unsigned int uKind);
  void AddOthrsOrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pOut,
                        int nNotify, unsigned int uKind);
  void AddMeet16OrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pOut,
                         int nNotify);
  void AddPlan16OrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pOut,
                         int nNotify);
  void AddOthrs16OrgFiles(CNodeOb* pOwner, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                          CNodeList* pOut, int nNotify);
  void DelMeetOrgFile(CNodeOb* pOwner, CNodeList* pItems);
  void DelPlanOrgFile(CNodeOb* pOwner, CNodeList* pItems);
  void DelOthrsOrgFile(CNodeOb* pOwner, CNodeList* pItems);
  int DelOrgFile(CNodeOb* pEntry);

  // ---- Drawing and 仕様書 file items ----------------------------------------
  void CreateDrawings(CNodeOb* pOwner, CString strFileName, CString& strOut, CString strUnused, int nNotify);
  // The argument strUnused still takes up a position, so callers must supply it. It follows strOut
  // in the Create and Temp methods but comes directly after the path array in the Add methods.
  void CreateDrawingf(CNodeOb* pOwner, CString strFileName, CString& strOut, CString strUnused, int nNotify);
  void CreateDrawings16(CNodeOb* pOwner, CString strFileName, CString& strOut, CString strUnused, int nNotify);
  void CreateDrawingf16(CNodeOb* pOwner, CString strFileName, CString& strOut, CString strUnused, int nNotify);
  void CreateSpecFiles(CNodeOb* pOwner, CString strFileName, CString& strOut, CString strUnused, int nNotify);
  // Returns a node, while the Create methods of this group are void and the Add methods report
  // through pOut. Code that needs the new item at once can take it from here without searching the
  // tree.
  CNodeOb* TempDrawings(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, CString strUnused,
                        int nNotify);
  CNodeOb* TempDrawingf(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, CString strUnused,
                        int nNotify);
  CNodeOb* TempDrawings16(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, CString strUnused,
                          int nNotify);
  CNodeOb* TempDrawingf16(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, CString strUnused,
                          int nNotify);
  CNodeOb* TempSpecFiles(CNodeOb* pOwner, CString strNewName, CString strSrc, CString& strOut, CString strUnused,
                         int nNotify);
  void AddDrawings(CNodeOb* pOwner, CStringArray* pPaths, CString strUnused, FILEPROGRESSPROC pProc, long lUser,
                   CNodeList* pOut, int nNotify);
  void AddDrawingf(CNodeOb* pOwner, CStringArray* pPaths, CString strUnused, FILEPROGRESSPROC pProc, long lUser,
                   CNodeList* pOut, int nNotify);
  void AddDrawings16(CNodeOb* pOwner, CStringArray* pPaths, CString strUnused, FILEPROGRESSPROC pProc, long lUser,
                     CNodeList* pOut, int nNotify);
  void AddDrawingf16(CNodeOb* pOwner, CStringArray* pPaths, CString strUnused, FILEPROGRESSPROC pProc, long lUser,
                     CNodeList* pOut, int nNotify);
  void AddSpecFiles(CNodeOb* pOwner, CStringArray* pPaths, CString strUnused, FILEPROGRESSPROC pProc, long lUser,
                    CNodeList* pOut, int nNotify);
  void AddOthrsDrawFiles(CNodeOb* pOwner, CStringArray* pPaths, CString strUnused, FILEPROGRESSPROC pProc,
                         long lUser, CNodeList* pOut, int nNotify);

  // ---- Title nodes ------------------------------------------------------------------------
  void CreateMeetHyodai(CNodeOb* pParent, CString strFileName, CString& strOut, CString strType, int nNotify,
                        unsigned int uKind);
  void CreatePlanHyodai(CNodeOb* pParent, CString strFileName, CString& strOut, CString strType, int nNotify,
                        unsigned int uKind);
  void CreateOthrsHyodai(CNodeOb* pParent, CString strFileName, CString& strOut, CString strType, int nNotify,
                         unsigned int uKind);
  // The forms with 16 in their name have no uKind, so nNotify is the last argument. In the other
  // title methods nNotify comes just before uKind, and as both are integers a swapped pair would
  // compile.
  void CreateMeet16Hyodai(CNodeOb* pParent, CString strFileName, CString& strOut, CString strType, int nNotify);
  void CreatePlan16Hyodai(CNodeOb* pParent, CString strFileName, CString& strOut, CString strType, int nNotify);
  void CreateOthrs16Hyodai(CNodeOb* pParent, CString strFileName, CString& strOut, CString strType, int nNotify);
  // Two neighbouring strings have opposite roles: the new name comes first, then the path of the
  // source. The type text follows only after strOut, so three of the CString arguments can be
  // mixed up without a compile error.
  CNodeOb* TempMeetHyodai(CNodeOb* pParent, CString strNewName, CString strSrc, CString& strOut, CString strType,
                          int nNotify, unsigned int uKind);
  CNodeOb* TempPlanHyodai(CNodeOb* pParent, CString strNewName, CString strSrc, CString& strOut, CString strType,
                          int nNotify, unsigned int uKind);
  CNodeOb* TempOthrsHyodai(CNodeOb* pParent, CString strNewName, CString strSrc, CString& strOut, CString strType,
                           int nNotify, unsigned int uKind);
  CNodeOb* TempMeet16Hyodai(CNodeOb* pParent, CString strNewName, CString strSrc, CString& strOut, CString strType,
                            int nNotify);
  CNodeOb* TempPlan16Hyodai(CNodeOb* pParent, CString strNewName, CString strSrc, CString& strOut, CString strType,
                            int nNotify);
  CNodeOb* TempOthrs16Hyodai(CNodeOb* pParent, CString strNewName, CString strSrc, CString& strOut,
                             CString strType, int nNotify);
  void AddMeetHyodai(CNodeOb* pParent, CStringArray* pPaths, CString strType, FILEPROGRESSPROC pProc, long lUser,
                     CNodeList* pOut, int nNotify, unsigned int uKind);
  void AddPlanHyodai(CNodeOb* pParent, CStringArray* pPaths, CString strType, FILEPROGRESSPROC pProc, long lUser,
                     CNodeList* pOut, int nNotify, unsigned int uKind);
  void AddOthrsHyodai(CNodeOb* pParent, CStringArray* pPaths, CString strType, FILEPROGRESSPROC pProc, long lUser,
                      CNodeList* pOut, int nNotify, unsigned int uKind);
  void AddMeet16Hyodai(CNodeOb* pParent, CStringArray* pPaths, CString strType, FILEPROGRESSPROC pProc,
                       long lUser, CNodeList* pOut, int nNotify);
  void AddPlan16Hyodai(CNodeOb* pParent, CStringArray* pPaths, CString strType, FILEPROGRESSPROC pProc,
                       long lUser, CNodeList* pOut, int nNotify);
  void AddOthrs16Hyodai(CNodeOb* pParent, CStringArray* pPaths, CString strType, FILEPROGRESSPROC pProc,
                        long lUser, CNodeList* pOut, int nNotify);

 protected:
  // Original-file entry builders; each returns the new entry or null.
  CNodeOb* CreateMeetOrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, unsigned int uKind);
  // Shares its name with the public method that also takes nNotify. A call with four arguments
  // lands here: in CreatePlanOrgFile(p, s, out, 1) the 1 is read as uKind, not as a notify flag.
  // Outside the class hierarchy that is an access error, but inside it compiles.
  CNodeOb* CreatePlanOrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, unsigned int uKind);
  CNodeOb* CreateOthrsOrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut, unsigned int uKind);
  // The order is source, output, new name, unlike the public Temp methods, which start with the
  // new name. Check both strings when passing arguments on from one to the other.
  CNodeOb* AddMeetOrgFile(CNodeOb* pOwner, CString strSrc, CString& strOut, CString strNewName, unsigned int uKind);
  CNodeOb* AddPlanOrgFile(CNodeOb* pOwner, CString strSrc, CString& strOut, CString strNewName, unsigned int uKind);
  CNodeOb* AddOthrsOrgFile(CNodeOb* pOwner, CString strSrc, CString& strOut, CString strNewName,
                           unsigned int uKind);
  // Here three arguments select the builder and a fourth, nNotify, selects the public void method.
  // Adding or dropping that one argument inside the class changes which function runs.
  CNodeOb* CreateMeet16OrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut);
  CNodeOb* CreatePlan16OrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut);
  CNodeOb* CreateOthrs16OrgFile(CNodeOb* pOwner, CString strFileName, CString& strOut);
  CNodeOb* AddMeet16OrgFile(CNodeOb* pOwner, CString strSrc, CString& strOut, CString strNewName);
  CNodeOb* AddPlan16OrgFile(CNodeOb* pOwner, CString strSrc, CString& strOut, CString strNewName);
  CNodeOb* AddOthrs16OrgFile(CNodeOb* pOwner, CString strSrc, CString& strOut, CString strNewName);
  // Title builders; each returns the new title or null.
  CNodeOb* CreateMeetNode(CNodeOb* pParent, const char* lpszPath, CString strType, int& nFolderNum);
  // The folder number is a reference to the caller's variable, so a loop that adds several titles
  // can carry one count from call to call. It must be initialised beforehand, and a constant
  // cannot be passed.
  CNodeOb* CreateMeet16Node(CNodeOb* pParent, const char* lpszPath, CString strType, int& nFolderNum);
  CNodeOb* CreatePlan16Node(CNodeOb* pParent, CString strPath, CString strType, int& nFolderNum);
  CNodeOb* CreateOthrs16Node(CNodeOb* pParent, CString strPath, CString strType, int& nFolderNum);

  // Members, in this order.
  int m_nModify;
  // Modules can reach these protected fields directly, and the inline getters compile their
  // offsets into the calling code. Adding, removing or moving a field therefore requires every
  // module that includes this header to be rebuilt.
  CImageList m_HyoudaiImageList;
  CImageList* m_pSysImageList;
  int m_nReadOnly;
  int m_nConNum;
  CString m_strDataPath;
  CString m_strOpenPath;
  CString m_strShowCriterion;
  // These pointers have no initialisers here, and new does not clear them, so the constructor has
  // to set each one. Otherwise a getter, or a DeleteContents that runs before any load, would work
  // with a random address.
  CNodeOb* m_pTreeData;
  CNodeOb* m_pListData;
  CNodeOb* m_pCtrlData;
  CNodeOb* m_pExplainData;
  CNodeOb* m_pHistoryData;
  CNodeOb* m_pCandidateData;
  CNodeOb* m_pOutputCSVData;
  CNodeOb* m_pXmlChkData;
  // There is room for one thread object only, so a second one stored here would lose track of the
  // first.
  CReadAnimeThread* m_pSaveAnime;
  CLeftViewBase* m_pLeftView;
  // A CStringList keeps duplicates, so code that fills it again must empty it first or each type
  // would be listed twice.
  CStringList m_MeetTypeList;

  // The macro switches the access level to protected, so a member added after it would be
  // protected as well. It also needs a BEGIN_MESSAGE_MAP block for CBaseDoc in one source file,
  // where the command handlers above are connected to their command IDs.
  DECLARE_MESSAGE_MAP()
};
