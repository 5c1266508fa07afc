/*
 * Keeps an album's pages together with one undo copy, and ties them to a file and to a database
 * row that is held open as a lock. An edit first copies the pages with SaveUndo; Undo exchanges
 * the two lists, so a second Undo brings the edit back. A drag sets the undo copy aside between
 * BeginTemporaryUndo and EndTemporaryUndo. Reading and writing go through ReadAlbumFile and
 * WriteAlbumFile, while the title, edit lock and paper direction also depend on the shared
 * AlbumState.
 */
#include "AlbumDoc.h"

#include "AlbumFile.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"

const char* const kNewAlbum = "新規アルバム";

IMPLEMENT_DYNCREATE(CQVDoc, CDocument)

CQVDoc::CQVDoc() {
  // Both lists exist for the document's whole life, so Pages and UndoPages dereference them
  // unchecked. The object behind m_pUndo changes during a temporary undo, so a reference from
  // UndoPages must not be kept across one.
  m_pPages = new CPageListObject;
  m_pUndo = new CPageListObject;
}

CQVDoc::~CQVDoc() {
  delete m_pPages;
  delete m_pUndo;
  delete m_pSetAside;
  CloseAlbumRow();
}

void CQVDoc::CloseAlbumRow() {
  if (m_albumRow != -1) CloseAlb(m_albumRow);
  m_albumRow = -1;
}

// Taking the row already held does nothing, so its open count stays at one. For another row the
// old hold goes first, and -1 just lets go.
void CQVDoc::TakeAlbumRow(long row) {
  if (row == m_albumRow) return;
  CloseAlbumRow();
  m_albumRow = row;
  if (row != -1) OpenAlb(row);
}

// The result of OpenAlb serves as the lock test: -1 means another user holds the row, and the name
// is then fetched. The row is left open, so the caller must either keep it as the hold or close
// it.
void CQVDoc::CheckAlbumLock(long row) {
  if (OpenAlb(row) == -1) {
    m_locked = 1;
    char user[1024] = {0};
    GetUserAlb(user, sizeof user);
    m_lockHolder = user;
  } else {
    m_locked = 0;
    m_lockHolder.Empty();
  }
}

// The database name comes first, and the file name without folder and extension is the fallback.
// The row is opened once more for the query and closed again, which leaves the document's own hold
// in place.
CString CQVDoc::GetAlbumName() {
  if (m_albumPath != kNewAlbum && m_albumRow != -1 && OpenAlb(m_albumRow) != 0) {
    char name[260] = {0};
    int ok = GetValueAlb("ALB_NAME", name, sizeof name);
    CloseAlb(m_albumRow);
    if (ok) return name;
  }
  char fname[_MAX_FNAME] = {0};
  _splitpath(m_albumPath, nullptr, nullptr, fname, nullptr);
  return fname;
}

// Builds "construction - [ name - group ]", dropping the inner dash when name or group is empty.
// This also changes state: if the database gives no name, m_albumPath becomes kNewAlbum, and Save
// then returns FALSE until a path is set again.
const CString& CQVDoc::UpdateTitle(BOOL bSet) {
  AlbumState& st = GetAlbumState();
  CString con, album;
  if (st.constructionNo != -1 && OpenCon(st.constructionNo) == 1) {
    char name[512] = {0};
    GetValueConName(name, sizeof name);
    con = CString(name) + " - ";
    CloseCon();
  }
  if (!m_albumPath.IsEmpty() && m_albumPath != kNewAlbum && m_albumRow != -1 && OpenAlb(m_albumRow) != 0) {
    char name[260] = {0}, group[260] = {0};
    if (GetValueAlb("ALB_NAME", name, sizeof name) && GetValueAlb("ALB_GROUP", group, sizeof group)) {
      CString n = name, g = group;
      album = "[ " + n + ((!n.IsEmpty() && !g.IsEmpty()) ? " - " : "") + g + " ]";
    }
    CloseAlb(m_albumRow);
  }
  if (album.IsEmpty()) {
    m_albumPath = kNewAlbum;
    album.Format("[ %s ]", kNewAlbum);
  }
  m_windowTitle = con + album;
  if (st.editLocked) m_windowTitle += " （編集禁止）";
  if (bSet) SetTitle(m_windowTitle);
  return m_windowTitle;
}

// TRUE means the caller may go on and replace or close the album: nothing to save, saved, or the
// user chose No.
BOOL CQVDoc::ConfirmSave() {
  if (m_referenceMode || !IsModified()) return TRUE;
  CString msg;
  msg.Format("%s への変更を保存しますか？", (LPCSTR)GetAlbumName());
  switch (AfxMessageBox(msg, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
      // Whatever was to follow waits for a save that did not happen (a
      // cancelled name or a failed write): nothing is lost unasked.
      return s_fileCommand ? s_fileCommand(this, ID_ALBUM_SAVE) : Save();
    case IDNO: return TRUE;
    default: return FALSE;
  }
}

void CQVDoc::SaveUndoState() {
  AlbumState& st = GetAlbumState();
  m_undoState.albumPath = m_albumPath;
  m_undoState.page = m_pView ? m_pView->GetCurrentPage() : 0;
  m_undoState.cards = m_pPages->GetPageLayout(m_undoState.page, nullptr, nullptr);
  m_undoState.construction = st.constructionNo;
  m_undoState.editLocked = st.editLocked;
  m_undoState.direction = st.paperDirection;
  m_undoState.referenceMode = m_referenceMode;
}

void CQVDoc::TakeSnapshot(BOOL bSaveState) {
  if (bSaveState) SaveUndoState();
  m_pUndo->CopyFrom(*m_pPages);
  SetModifiedFlag(TRUE);
}

// A fresh call always copies and clears the counter; a plain call copies only while the counter is
// 0. Fresh, plain, plain therefore copies twice, and the third call keeps the second copy, so a
// run of small edits is undone as one.
BOOL CQVDoc::SaveUndo(BOOL bSaveState, BOOL bFresh) {
  if (bFresh) {
    m_undoCounter = 0;
    TakeSnapshot(bSaveState);
  } else if (m_undoCounter == 0) {
    TakeSnapshot(bSaveState);
    m_undoCounter = 1;
  }
  return TRUE;
}

void CQVDoc::Undo(BOOL bState) {
  AlbumState& st = GetAlbumState();
  if (bState) {
    // The present state is recorded before anything is restored and becomes m_undoState below, so
    // that the next Undo can return to it.
    ALBUMUNDOSTATE cur;
    cur.albumPath = m_albumPath;
    cur.page = m_pView ? m_pView->GetCurrentPage() : 0;
    cur.cards = m_pPages->GetPageLayout(cur.page, nullptr, nullptr);
    cur.construction = st.constructionNo;
    cur.editLocked = st.editLocked;
    cur.direction = st.paperDirection;
    cur.referenceMode = m_referenceMode;
    const ALBUMUNDOSTATE& u = m_undoState;
    st.editLocked = u.editLocked;
    m_referenceMode = u.referenceMode;
    if (st.paperDirection != u.direction) {
      st.paperDirection = u.direction;
      st.UpdatePaperSize();
    }
    st.constructionNo = u.construction;
    if (m_albumPath != u.albumPath) SetAlbumName(u.albumPath);
    if (m_pView) {
      if (cur.page != u.page || cur.cards != u.cards) m_pView->SelectCard(0);
      m_pView->SetCurrentPage(u.page);
    }
    m_undoState = cur;
  }
  UpdateTitle();
  // Images held by the photos of the current page move to the matching
  // photos of the pages coming back, so that the exchange reloads nothing.
  int page = m_pView ? m_pView->GetCurrentPage() : 0;
  // Fetched before the exchange, because afterwards the same index leads to the page coming back.
  CPageObject* oldPage = m_pPages->GetPage(page);
  m_pPages->SwapPages(*m_pUndo);
  CPageObject* newPage = m_pPages->GetPage(page);
  if (oldPage && newPage) {
    for (int c = 0; c < newPage->GetCount(); ++c) {
      CCardObject* from = oldPage->GetCard(c);
      CCardObject* to = newPage->GetCard(c);
      if (!from || !to) continue;
      for (int i = 0; i < from->GetCount(); ++i) {
        CComDataObject* a = from->GetObject(i);
        if (!a || a->GetType() != OBJ_PHOTO || !((CPictureObject*)a)->GetImage()) continue;
        CPictureObject* pa = (CPictureObject*)a;
        for (int j = 0; j < to->GetCount(); ++j) {
          CComDataObject* b = to->GetObject(j);
          // A photo that already has an image is passed over, so two photos with the same path
          // each receive one.
          if (b && b->GetType() == OBJ_PHOTO && !((CPictureObject*)b)->GetImage() &&
              ((CPictureObject*)b)->m_path == pa->m_path) {
            ((CPictureObject*)b)->SetImage(pa->DetachImage());
            break;
          }
        }
      }
    }
  }
  if (m_pView) m_pView->RelinkCardWindows();
}

// A drag still open is ended first and its changes kept. The new snapshot leaves m_undoState
// alone, since that still belongs to the copy set aside.
BOOL CQVDoc::BeginTemporaryUndo() {
  if (m_pSetAside) EndTemporaryUndo(FALSE);
  m_pSetAside = m_pUndo;
  m_pUndo = new CPageListObject;
  SaveUndo(FALSE, TRUE);
  return TRUE;
}

void CQVDoc::EndTemporaryUndo(BOOL bRollBack) {
  if (!m_pSetAside) return;
  if (bRollBack) {
    // Pages only: m_undoState still describes the set-aside copy, which becomes the undo copy
    // again.
    Undo(FALSE);
    // The pages exchanged out are the dragged state: dropped.
    delete m_pUndo;
    m_pUndo = m_pSetAside;
  } else {
    // The snapshot from the start of the drag stays as the undo copy, so the older one goes and
    // the state is recorded anew to match it.
    SaveUndoState();
    delete m_pSetAside;
  }
  m_pSetAside = nullptr;
}

// ---------------------------------------------------------------------------
// File commands

BOOL CQVDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  if (!ConfirmSave()) return FALSE;
  return ReadAlbumFile(this, lpszPathName, TRUE);
}

BOOL CQVDoc::OnSaveDocument(LPCTSTR lpszPathName) {
  if (m_referenceMode) return FALSE;
  return WriteAlbumFile(this, lpszPathName, 0, 0, m_albumRow);
}

BOOL (*CQVDoc::s_fileCommand)(CQVDoc* pDoc, UINT nID) = nullptr;

BOOL CQVDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID == ID_ALBUM_OPEN || nID == ID_ALBUM_SAVE || nID == ID_ALBUM_SAVE_AS) {
    // A viewed album (started for reference, or held by another user) is
    // never written: its file may be another user's work in progress.
    const BOOL enabled = s_fileCommand && (nID == ID_ALBUM_OPEN || !m_referenceMode);
    if (nCode == CN_UPDATE_COMMAND_UI) {
      if (!pExtra) return FALSE;
      ((CCmdUI*)pExtra)->Enable(enabled);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      // With pHandlerInfo set, the framework only asks whether a handler exists, so nothing may
      // run.
      if (pHandlerInfo) return TRUE;
      if (enabled) {
        CWaitCursor wait;
        s_fileCommand(this, nID);
      }
      // TRUE even when disabled, which stops the command before CDocument's own handling.
      return TRUE;
    }
  }
  return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CQVDoc::OpenAlbum(const char* path, long row) {
  // CheckAlbumLock overwrites both values, and a failed read has to put them back.
  const int lockedBefore = m_locked;
  const CString holderBefore = m_lockHolder;
  if (row != -1) CheckAlbumLock(row);
  if (!ReadAlbumFile(this, path, TRUE)) {
    // The row opened for the lock test is closed again, held or not. The
    // reader left the document showing the album it had, so the document
    // keeps holding that album's row: letting go of it would let a second
    // user edit the album still open here.
    if (row != -1) CloseAlb(row);
    m_locked = lockedBefore;
    m_lockHolder = holderBefore;
    return FALSE;
  }
  // The row opened for the lock test becomes the document's hold; the
  // previous hold is let go (the same row counted twice included).
  if (m_albumRow != -1) CloseAlb(m_albumRow);
  m_albumRow = row;
  m_albumPath = path;
  UpdateTitle();
  AlbumState& st = GetAlbumState();
  if (st.referenceStart || m_locked) {
    st.editLocked = TRUE;
    m_referenceMode = 1;
    if (m_pView) m_pView->SelectCard(-1);
    // Run again because the title gains its edit-lock suffix only once editLocked is set.
    UpdateTitle();
  }
  if (m_locked) {
    CString msg;
    msg.Format("現在「%s」さんが使用中のため、編集できません。", (LPCSTR)m_lockHolder);
    AfxMessageBox(msg, MB_OK | MB_ICONINFORMATION);
  }
  if (!st.editLocked) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME];
    _splitpath(path, drive, dir, fname, nullptr);
    CString preview;
    preview.Format("%s%s%s.jpg", drive, dir, fname);
    // An editable album without its picture beside it, such as a.jpg for an album file named a,
    // counts as changed, so that closing it offers the save that makes one.
    if (GetFileAttributes(preview) == INVALID_FILE_ATTRIBUTES) SetModifiedFlag(TRUE);
  }
  return TRUE;
}

BOOL CQVDoc::Save() {
  if (!m_albumPath.IsEmpty() && m_albumPath != kNewAlbum && GetFileAttributes(m_albumPath) != INVALID_FILE_ATTRIBUTES)
    return WriteAlbumFile(this, m_albumPath, 0, 0, m_albumRow);
  return FALSE;  // the caller runs Save As (a dialog)
}

BOOL CQVDoc::SaveAs(const char* path, long row) {
  if (m_referenceMode) return FALSE;
  return WriteAlbumFile(this, path, 0, 0, row);
}

BOOL CQVDoc::SaveRangeAsAlbum(const char* path, long row, int first, int last) {
  // Both ends are included: first 2 and last 4 write 3 pages.
  if (!WriteAlbumFile(this, path, first, last - first + 1, row)) return FALSE;
  AfxMessageBox("指定範囲のアルバムを出力しました。", MB_OK | MB_ICONINFORMATION);
  return TRUE;
}

BOOL CQVDoc::AppendAlbumFile(const char* path) {
  if (!ReadAlbumFile(this, path, FALSE)) return FALSE;
  // The pages were added only in memory, so the album needs saving.
  SetModifiedFlag(TRUE);
  AfxMessageBox("最終ページに別アルバムを追加しました。", MB_OK | MB_ICONINFORMATION);
  return TRUE;
}
