// The album document: the pages, a one-step undo copy, the temporary
// snapshot of a drag, the album file's path and the album's row in the
// photo database, which the document holds open while the album is edited.
#pragma once
#include <afxwin.h>
#include <afxdocview_.h>

#include "PageList.h"

// What the document asks of the view that shows it. Without a view (tools,
// tests) the document works alone.
class CAlbumViewLink {
 public:
  virtual ~CAlbumViewLink() {}
  virtual int GetCurrentPage() = 0;
  virtual void SetCurrentPage(int page) = 0;
  virtual void SelectCard(int card) = 0;
  virtual void DestroyCardWindows() = 0;
  virtual void BuildCardWindows() = 0;
  // The card windows take the cards of the current page again (after undo).
  virtual void RelinkCardWindows() = 0;
  virtual void RefreshDBData() = 0;
  virtual void SetPaperDirection(int direction) = 0;
  // After a successful save of the whole album or a part: album-use flags
  // and the preview picture of the first page.
  virtual void AfterSave(const char* path) = 0;
};

struct ALBUMUNDOSTATE {
  CString albumPath;
  int page = 0;
  int cards = 0;
  long construction = -1;
  BOOL editLocked = FALSE;
  int referenceMode = 0;
  int direction = 1;
};

class CQVDoc : public CDocument {
  DECLARE_DYNCREATE(CQVDoc)
 public:
  CQVDoc();
  ~CQVDoc() override;

  CPageListObject& Pages() { return *m_pPages; }
  CPageListObject& UndoPages() { return *m_pUndo; }
  CAlbumViewLink* m_pView = nullptr;

  BOOL IsModified() override { return m_modified; }
  void SetModifiedFlag(BOOL b = TRUE) override { m_modified = b; }
  BOOL SaveModified() override { return ConfirmSave(); }
  // A file the framework opens or saves by name is an album file too.
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  BOOL OnSaveDocument(LPCTSTR lpszPathName) override;

  const CString& GetAlbumPath() const { return m_albumPath; }
  void SetAlbumName(const char* path) { m_albumPath = path; }
  CString GetAlbumName();
  const CString& UpdateTitle(BOOL bSet = TRUE);
  BOOL ConfirmSave();

  BOOL SaveUndo(BOOL bSaveState, BOOL bFresh);
  void Undo(BOOL bState);
  void SaveUndoState();
  BOOL BeginTemporaryUndo();
  void EndTemporaryUndo(BOOL bRollBack);
  BOOL HasTemporaryUndo() const { return m_pSetAside != nullptr; }

  // The menu's open, save and save-as commands go through the album dialog,
  // which answers them from its own library (OnFileCommand). Without it the
  // document refuses them rather than let the framework write a file that
  // is not an album.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  enum : UINT { ID_ALBUM_OPEN = 57601, ID_ALBUM_SAVE = 57603, ID_ALBUM_SAVE_AS = 57604 };
  static BOOL (*s_fileCommand)(CQVDoc* pDoc, UINT nID);
  // The commands themselves (with the dialog): TRUE when the album was
  // read or written.
  BOOL OnFileCommand(UINT nID);

  // File commands.
  BOOL OpenAlbum(const char* path, long row);
  // Chooses an album of the construction through the album file dialog
  // (mode 0 open, 1 save, 2 delete); TRUE on OK with its path and row.
  // Built with the dialog, in the album file library.
  BOOL RunAlbumDialog(CString& path, const char* title, int mode, const char* prompt, int iconId,
                      long* pRow = nullptr);
  BOOL Save();
  BOOL SaveAs(const char* path, long row);
  BOOL SaveRangeAsAlbum(const char* path, long row, int first, int last);
  BOOL AppendAlbumFile(const char* path);
  // The album row: closed when another is taken; -1 none.
  void TakeAlbumRow(long row);
  void CloseAlbumRow();
  long GetAlbumRow() const { return m_albumRow; }
  // Opens the row as the album dialog does for "open": locked by another
  // user gives the holder's name.
  void CheckAlbumLock(long row);

  int m_referenceMode = 0;
  CString m_windowTitle;
  int m_undoCounter = 0;
  int m_locked = 0;
  CString m_lockHolder;

 private:
  friend BOOL ReadAlbumFile(CQVDoc* pDoc, const char* path, BOOL bReplace);
  friend BOOL WriteAlbumFile(CQVDoc* pDoc, const char* path, int firstPage, int pageCount, long albumRow);
  void TakeSnapshot(BOOL bSaveState);
  CPageListObject* m_pPages;
  CPageListObject* m_pUndo;
  CPageListObject* m_pSetAside = nullptr;
  CString m_albumPath;
  ALBUMUNDOSTATE m_undoState;
  long m_albumRow = -1;
  BOOL m_modified = FALSE;
};

extern const char* const kNewAlbum;  // "新規アルバム"
