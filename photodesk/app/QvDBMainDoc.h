// The document of the photo management program: the open construction with
// its business, the current photo box, the tabs of the photo view and the
// print settings. Views, dialogs and commands reach the open construction
// through it. The photo box operations, photo moves and tasks, and file
// registration are declared here; the menu commands live in the document's
// command files.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>
#include <afxole.h>

#include <map>

class CDBSystem;
class CDatabase;
class CEnterprise;
class CConstruction;
class CCabinet;
class CBCabinet;
class CPicture;
class CMainFrame;
class CLeftView;
class CExtView;
class CQvDBMainView;
class CChangeNotice;
class CPshQuery;
class CPhotoDragBlock;

// One tab of the photo view: the key of a photo set and the tab's caption.
struct TABITEM {
  CString strKey;
  CString strCaption;
};

// Update hints of the document's views.
#define PD_HINT_NONE 0
#define PD_HINT_RELOAD 100

// Construction access marks (CON_ACCESS bits).
#define ACCESS_CABCREATE 0x2
#define ACCESS_BACKUP 0x4
#define ACCESS_RESTORE 0x8
#define ACCESS_DELIVERY 0x10
#define ACCESS_IMPORT 0x20
#define ACCESS_CONDELETE 0x40
#define ACCESS_PRINT 0x80
#define ACCESS_OLDCONV 0x100
#define ACCESS_DATAIMPORT 0x200
#define ACCESS_CLASSCHANGE 0x400
#define ACCESS_DATECHECK 0x1000
#define ACCESS_INFOCHECK 0x2000
// Marks that keep another user from opening the construction.
#define ACCESS_OPEN_MASK 0x37FE

// User message kinds of the user table.
#define UMSG_TEXT 0
#define UMSG_RELEASE 512
#define UMSG_CABCHANGED 1024
#define UMSG_UNSORTED_USER 0x100000
#define UMSG_UNSORTED_COUNT 0x200000

// USER_FLAG bits of a client's connection row.
#define UFLAG_MOVE 0x1
#define UFLAG_REG 0x2
#define UFLAG_EDITREQ 0x40
#define UFLAG_EDITGIVEN 0x80
#define UFLAG_EDITREFUSED 0x100

class CQvDBMainDoc : public CDocument {
  DECLARE_DYNCREATE(CQvDBMainDoc)
 public:
  CQvDBMainDoc();
  ~CQvDBMainDoc() override;
  BOOL OnNewDocument() override;

  // ---- Open construction ---------------------------------------------------------
  void OpenConstruction(int nEnt, int nCon);
  BOOL CloseConstruction(int bCheck);
  // markMissing: the editor marks the required items left empty (the
  // delivery's construction check opens it so).
  int ShowConstructionInfo(int nMode, BOOL markMissing = FALSE);
  CMainFrame* GetMainFrame() const { return m_pMainFrame; }
  CQvDBMainView* GetMainView();
  CLeftView* GetLeftView();
  CExtView* GetExtView();
  void SetCurrentCab(int nCab);
  int BeginLockUpdate();
  int EndLockUpdate();
  BOOL IsNoFillingCab(int nCab);
  BOOL IsOpen() const { return m_pCon != nullptr; }
  CConstruction* GetConstruction() const { return m_pCon; }
  CEnterprise* GetEnterprise() const { return m_pEnt; }
  CConstruction* GetNoFilling() const { return m_pNoFilling; }
  // The box of either construction (open or unsorted) with that number.
  CCabinet* FindCab(int nCab);
  // The message for the first access mark set in nAccess, formatted with
  // who and what ("他のユーザ", "指定の工事を開くこと").
  static int ReadAccess(CConstruction* pCon);
  static CString AccessMessage(int nAccess, LPCTSTR who, LPCTSTR what);
  // The notice text "『name』さんによって写真箱の内容が変更されました..."
  static CString CabChangedText();
  // Message box owned by the main window (the test hook answers it).
  int DocMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption = nullptr);

  // ---- Photo file registration -------------------------------------------------
  int AddPictureFile(LPCTSTR lpszPath, int nIndex);
  int DropFiles(const CStringArray& files, int nCab, int nIndex);
  int DropFiles(HDROP hDrop, int nCab, int nIndex);
  BOOL IsAvailableFile(LPCTSTR lpszPath);
  // Notices to other users after photos of a box changed.
  void NotifyCabChanged(int nCab);

  // ---- Photo boxes ----------------------------------------------------------------
  void DeleteCab(int nCab, int bUpdateTree);
  // Stores a box's new name in its row (and the classification column of
  // its level, when boxes name their classification); 0 when it fails.
  static int StoreCabName(CCabinet* pCab, const CString& name);
  int MovePicsToTrash(CCabinet* pCab, CCabinet* pTrash);
  // The operation log (one line per change of photo boxes).
  void WriteLog(LPCTSTR lpszText);

  // ---- Photo moves and tasks -----------------------------------------------------
  void MovePhotos(int nTarget, int nSource, int nCount, const DWORD* pEntries, int nIndex);
  void StartPhotoCopy(int nTarget, int nSource, int nCount, const DWORD* pEntries, int nIndex);
  int StartPhotoPaste(int nTarget, CPhotoDragBlock& block);
  int StartPhotoPasteSet(int nTarget, CPhotoDragBlock& block, LPCTSTR lpszKey);
  int StartKindChange(int nCab, CPhotoDragBlock& block, LPCTSTR lpszKey);

  // ---- Operations of the command files (declared here, defined there) ----------
  void EditBusinessMaster();
  int CountPicturesByClass(int nCab, LPCTSTR lpszKey, int* pnOwn = nullptr);
  int CountSubmittedPictures(int nCab);
  void OnBoxChangeNotice(CChangeNotice& notice);
  int CheckConstructionInfo();

  // ---- State ----------------------------------------------------------------------
  CMainFrame* m_pMainFrame;
  CArray<TABITEM*, TABITEM*> m_aryTabs;
  CString m_strCurTabKey;
  int m_nLockUpdate;
  int m_nEnt;
  int m_nCon;
  CEnterprise* m_pEnt;
  CConstruction* m_pCon;
  CConstruction* m_pNoFilling;
  int m_nCurCab;
  int m_nRootCab;
  CView* m_pLastTree;
  int m_bCabChanged;
  CPshQuery* m_pQuery;
  CString m_strReplyText;
  CString m_strReplyFrom;
  int m_nPrevKind;
  CObject* m_pPhotoPrint;
  CObject* m_pListPrint;
  CObject* m_pThumbPrint;
  CString m_strListForm;
  int m_nDispFlags;
  int m_nTransferCount;   // photos or files of the running task
  int m_nFirstMovedPos;   // position of the first photo moved within a box
  int m_bReadOnly;        // the construction may not be edited by this user

  // The message map (the document's command table) and its handlers are in
  // the command files.
  afx_msg void OnCloseCons();
  afx_msg void OnConsInfo();
  afx_msg void OnViewLarge();
  afx_msg void OnViewMedium();
  afx_msg void OnViewSmall();
  afx_msg void OnViewList();
  afx_msg void OnUpdateViewMode(CCmdUI* pCmdUI);
  afx_msg void OnSearch();
  afx_msg void OnCreateFromCsv();
  afx_msg void OnAddCab();
  void AddCab(BOOL fromUnsortedTree);
  afx_msg void OnUpdateAddCab(CCmdUI* pCmdUI);
  afx_msg void OnDeleteCab();
  afx_msg void OnUpdateDeleteCab(CCmdUI* pCmdUI);
  afx_msg void OnRenameCab();
  afx_msg void OnUpdateRenameCab(CCmdUI* pCmdUI);
  afx_msg void OnCabInfo();
  afx_msg void OnUpdateCabInfo(CCmdUI* pCmdUI);
  void SetViewMode(int nMode);
  DECLARE_MESSAGE_MAP()

#include "DocCmdMembers.h"
};
