// Photo tasks: copying, moving and pasting photos between boxes, changing
// their classification and adding files. A task announces itself in the
// user table, is queued with the application object, runs its transfer in
// one step under a cancel dialog, and at its end withdraws the announcement
// and tells other users and other windows.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

class CChangeNotice;
class CQvDBMainDoc;
class CConstruction;
class CCabinet;
class CDlgCancel;

class CPicTask {
 public:
  CPicTask();
  virtual ~CPicTask();
  // Announces and queues the task; FALSE (the task is deleted) when refused.
  virtual BOOL Begin() = 0;
  // Withdraws, notifies, unqueues and deletes the task.
  virtual void End() = 0;
  virtual void Step() = 0;

  CChangeNotice* m_pNotice;

 protected:
  void CommonStart();
  void CommonEnd();
  // The step frame: cancel dialog with progress, one item per call of
  // DoItem; returns after End.
  void RunSteps(int nCount, LPCTSTR lpszFormat);
  // FALSE ends the task at once; m_strEndMessage, when set, is shown after.
  virtual BOOL PrepareStep() { return TRUE; }
  virtual BOOL DoItem(int i) = 0;
  virtual void FinishStep() {}
  CDlgCancel* m_pCancel;
  CString m_strEndMessage;
};

class CPicMoveTask : public CPicTask {
 public:
  CPicMoveTask();
  ~CPicMoveTask() override;
  BOOL Begin() override;
  void End() override;
  void Step() override;

  CString m_strKey;           // photo classification (move, paste, class change)
  CQvDBMainDoc* m_pDoc;
  CConstruction* m_pCon;
  CCabinet* m_pSource;
  CCabinet* m_pTarget;
  int m_nInsert;              // -2 at construction; negative = at the end
  int m_nNext;                // -1 after construction, 0 after Begin
  CDWordArray m_aryPics;

 protected:
  BOOL PrepareStep() override;
  BOOL DoItem(int i) override;
  void FinishStep() override;
  // The box of the first photo when there is no source box.
  CCabinet* FindSourceCab();
  void SetPicKind(long lPic);
  virtual LPCTSTR ProgressFormat() const;
  virtual LPCTSTR NoSourceMessage() const;
  // A move the database refused: counted, the first reason kept, told after.
  void NoteRefusal(int moved);
  int m_bTrashSource;
  int m_nRefused = 0;
  CString m_strRefused;
};

class CPicRelocateTask : public CPicMoveTask {
 protected:
  BOOL DoItem(int i) override;
  LPCTSTR ProgressFormat() const override;
  LPCTSTR NoSourceMessage() const override;
};

class CPicPasteTask : public CPicMoveTask {
 protected:
  BOOL PrepareStep() override;
  BOOL DoItem(int i) override;
  LPCTSTR ProgressFormat() const override;
  LPCTSTR NoSourceMessage() const override;
};

class CPicCategoryTask : public CPicMoveTask {
 public:
  void End() override;
 protected:
  BOOL PrepareStep() override;
  BOOL DoItem(int i) override;
  void FinishStep() override;
  LPCTSTR ProgressFormat() const override;
};

class CPicAddTask : public CPicTask {
 public:
  CPicAddTask();
  ~CPicAddTask() override;
  BOOL Begin() override;
  void End() override;
  void Step() override;

  CQvDBMainDoc* m_pDoc;
  CConstruction* m_pCon;
  CCabinet* m_pTarget;
  int m_nInsert;
  int m_nNext;
  CStringArray m_aryFiles;
  int m_bReload;
  // The file that could not be added last, and why (shown at the end).
  CStringArray m_aryFailed;
  CStringArray m_aryRenamed;  // files registered with characters of their names changed
  // The photos added, and whether the end writes them to the operation log.
  int m_nAdded = 0;
  BOOL m_bLogAdded = FALSE;
  BOOL m_bDiskFull = FALSE;  // a full disk ended the run

 protected:
  BOOL PrepareStep() override;
  BOOL DoItem(int i) override;
  void FinishStep() override;
};
