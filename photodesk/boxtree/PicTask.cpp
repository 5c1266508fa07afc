// Photo tasks: the announcement in the user table, the step under a cancel
// dialog, and the end that withdraws, notifies and deletes the task.
#include "PicTask.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <DlgCancel.h>
#include <FileFuncs.h>
#include <Picture.h>
#include <imgfile.h>

#include "ChangeNotice.h"
#include "LeftView.h"
#include "PicFileImport.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

// The photo field that takes m_strKey. The category task also asks the view whether it shows this
// field before it reloads the grid.
static const char kKindField[] = "写真区分";

// ---- Base ------------------------------------------------------------------------
CPicTask::CPicTask() : m_pNotice(nullptr), m_pCancel(nullptr) {}
// The notice is still here when Begin was refused and deleted the task; after a normal run
// CommonEnd has already sent and cleared it.
CPicTask::~CPicTask() { delete m_pNotice; }

// Called last in Begin, once the user table has accepted the task. g_bTaskIdle stays 0 from here
// until CommonEnd.
void CPicTask::CommonStart() {
  CDBSystem::SetDCDivAll(0);
  g_bTaskIdle = 0;
  QvApp()->AddTask(this);
}

// Must be the last call of an End, because it deletes the task and no member may be touched
// afterwards. The two user table fields are emptied before g_bTaskIdle goes back to 1.
void CPicTask::CommonEnd() {
  QvApp()->RemoveTask(this);
  if (m_pNotice) {
    QvApp()->SendChangeNotice(*m_pNotice);
    delete m_pNotice;
    m_pNotice = nullptr;
  }
  CString id, empty;
  CDBSystem::GetCurUser(id);
  CDBSystem::SetUserTbl("USER_MESS", empty, id);
  CDBSystem::SetUserTbl("予備1", empty, id);
  g_bTaskIdle = 1;
  delete this;
}

void CPicTask::RunSteps(int nCount, LPCTSTR lpszFormat) {
  CWaitCursor wait;
  // A refused preparation skips the dialog, the items and FinishStep, so a PrepareStep that
  // returns FALSE must not leave a box initialised. End still runs and gives back what Begin took.
  if (!PrepareStep()) {
    // The task ends (announcement withdrawn, counts given back) before its
    // message waits for the user; End deletes the task.
    CString message = m_strEndMessage;
    End();
    if (!message.IsEmpty()) AfxMessageBox(message, MB_OK);
    return;
  }
  m_pCancel = new CDlgCancel(nullptr);
  m_pCancel->DoCreate(AfxGetMainWnd());
  m_pCancel->ShowWindow(SW_SHOW);
  m_pCancel->m_progress.SetRange32(0, nCount);
  // Cancel is looked at between items only, so an item once begun is completed. A cancel or a
  // FALSE from DoItem just leaves the loop: FinishStep and End run in either case, and what was
  // done so far stays.
  for (int i = 1; i <= nCount; i++) {
    if (m_pCancel->IsCancel()) break;
    if (!DoItem(i - 1)) break;
    m_pCancel->m_strMessage.Format(lpszFormat, i, nCount);
    m_pCancel->m_progress.SetPos(i);
    m_pCancel->UpdateData(FALSE);
  }
  m_pCancel->DoExit();
  delete m_pCancel;
  m_pCancel = nullptr;
  FinishStep();
  // End deletes the task: what it has to tell is taken first.
  CString message = m_strEndMessage;
  End();
  if (!message.IsEmpty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

static void ShowBusy(int code, LPCTSTR what) {
  // Codes 3 and 4 have texts of their own; any other refusal, including the 1 that Begin uses when
  // there is no database system, gets the move text.
  UINT id = code == 3 ? IDS_REG_BUSY : code == 4 ? IDS_RELOAD_BUSY : IDS_MOVE_BUSY;
  CString fmt, text;
  fmt.LoadString(id);
  text.Format(fmt, "他のユーザ", what);
  AfxMessageBox(text, MB_OK);
}

// Undoes the IncCount of Begin, both when the task is refused and when it ends. Each Begin that
// counted must reach this exactly once, or the box keeps a wrong count.
static void GiveBackCount(CCabinet* pCab) {
  if (!pCab) return;
  pCab->Init(0);
  pCab->DecCount();
  pCab->Exit();
}

// The ItemCon test comes first because both sides could be null, and a box without a container
// would then pass for an unsorted one.
static BOOL IsUnsortedCab(CCabinet* pCab) {
  return pCab && pCab->ItemCon() && pCab->ItemCon() == CDBSystem::GetNoFillingCab();
}

// Sends the current user's name when another user has the target box open, otherwise a message
// with an empty text. A null target takes the second way.
static void QueueUnsortedNotice(CCabinet* pTarget) {
  CString name;
  CDBSystem::GetCurName(name);
  if (g_pDBSystem && pTarget && g_pDBSystem->IsOtherUserAccessCab(-1, pTarget->ID())) {
    CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, name);
  } else {
    CString empty;
    CDBSystem::QueAllUserMsg(UMSG_UNSORTED_COUNT, empty);
  }
}

// Accepts null, since End also runs for a task that never found its source box. Unsorted boxes are
// left out here; the End methods of the move and add tasks announce them through
// QueueUnsortedNotice.
static void QueueReload(CConstruction* pCon, CCabinet* pCab) {
  if (!pCon || !pCab || IsUnsortedCab(pCab)) return;
  CString text = CQvDBMainDoc::CabChangedText();
  CDBSystem::QueSameConUserMsg((int)pCon->ID(), (int)pCab->ID(), UMSG_CABCHANGED, text);
}

static void ClearUserFlag(int bits) {
  CString id;
  CDBSystem::GetCurUser(id);
  ClearUserFlagBits(id, bits);
}

// ---- Move family -------------------------------------------------------------------
CPicMoveTask::CPicMoveTask()
    : m_pDoc(nullptr), m_pCon(nullptr), m_pSource(nullptr), m_pTarget(nullptr), m_nInsert(-2), m_nNext(-1),
      m_bTrashSource(0) {}
CPicMoveTask::~CPicMoveTask() { m_aryPics.RemoveAll(); }

// The target is counted before the user table is asked, so a refusal has to undo it: the count is
// given back, the document's transfer count is reset and the task deletes itself. The update lock
// and the queueing come only after acceptance and need no undoing.
BOOL CPicMoveTask::Begin() {
  if (m_pDoc) m_pDoc->m_nTransferCount = (int)m_aryPics.GetSize();
  m_pNotice = new CChangeNotice(m_pDoc ? m_pDoc->m_nEnt : 0, m_pDoc ? m_pDoc->m_nCon : 0);
  if (m_pTarget) {
    m_pNotice->AddChange(2, (DWORD)m_pTarget->ID(), 2);
    m_pTarget->Init(0);
    m_pTarget->IncCount();
    m_pTarget->Exit();
  }
  int code = g_pDBSystem ? g_pDBSystem->SetMoveFlagUserTbl(m_pSource ? m_pSource->ID() : 0,
                                                           m_pTarget ? m_pTarget->ID() : 0)
                         : 1;
  // Zero means accepted. After the FALSE below the caller's pointer is no longer valid.
  if (code) {
    ShowBusy(code, "写真の移動またはコピー");
    GiveBackCount(m_pTarget);
    if (m_pDoc) m_pDoc->m_nTransferCount = 0;
    delete this;
    return FALSE;
  }
  m_nNext = 0;
  if (m_pDoc) m_pDoc->BeginLockUpdate();
  CommonStart();
  return TRUE;
}

void CPicMoveTask::Step() { RunSteps((int)m_aryPics.GetSize(), ProgressFormat()); }

LPCTSTR CPicMoveTask::ProgressFormat() const { return "「写真コピー中(%d/%d)」"; }
LPCTSTR CPicMoveTask::NoSourceMessage() const { return "コピー元の写真箱が見つからないためコピーができません。"; }
LPCTSTR CPicRelocateTask::ProgressFormat() const { return "「写真移動中(%d/%d)」"; }
LPCTSTR CPicRelocateTask::NoSourceMessage() const { return "移動元の写真箱が見つからないため移動ができません。"; }
LPCTSTR CPicPasteTask::ProgressFormat() const { return "「写真貼付け中(%d/%d)」"; }
LPCTSTR CPicPasteTask::NoSourceMessage() const { return "コピー元の写真箱が見つからないため貼り付けができません。"; }
LPCTSTR CPicCategoryTask::ProgressFormat() const { return "「写真区分変更中(%d/%d)」"; }

// Only the first photo decides the box. Photos of the list that lie in other boxes are not found
// there later, and DoItem passes over them without a message.
CCabinet* CPicMoveTask::FindSourceCab() {
  if (!m_pCon || m_aryPics.GetSize() == 0) return nullptr;
  long box = m_pCon->FindIDByPic((long)m_aryPics[0]);
  CCabinet* p = m_pCon->FindByID((int)box);
  // The construction is searched first, then the container of unsorted boxes, which may not exist.
  if (!p && CDBSystem::GetNoFillingCab()) p = CDBSystem::GetNoFillingCab()->FindByID((int)box);
  return p;
}

BOOL CPicMoveTask::PrepareStep() {
  // An empty or used up list ends the task without a message; a missing box ends it with one.
  if (m_nNext >= (int)m_aryPics.GetSize()) return FALSE;
  if (!m_pSource) m_pSource = FindSourceCab();
  if (!m_pSource || !m_pTarget) {
    m_strEndMessage = NoSourceMessage();
    return FALSE;
  }
  // Both boxes stay initialised for the whole run, and FinishStep closes them again.
  m_pSource->Init(1);
  m_pTarget->Init(1);
  return TRUE;
}

// Looks the photo up in the target box, so it has to be called after the photo has arrived there.
// An empty key leaves the classification as it is.
void CPicMoveTask::SetPicKind(long lPic) {
  if (m_strKey.IsEmpty() || !m_pTarget) return;
  CPicture* pPic = m_pTarget->FindByIDPic((int)lPic);
  if (!pPic) return;
  pPic->Init(0);
  CString key = m_strKey;
  pPic->SetField(kKindField, key);
  pPic->Exit();
}

BOOL CPicMoveTask::DoItem(int) {
  // The index moves on before anything can return, so a photo that is no longer in the source is
  // skipped and not tried again.
  long id = (long)m_aryPics[m_nNext++];
  CPicture* pPic = m_pSource->FindByIDPic((int)id);
  if (!pPic) return TRUE;
  if (m_pCon && (m_pCon->GetTreeDspMode() & 16)) m_pNotice->AddChange(2, (DWORD)m_pSource->ID(), 2);
  // A negative or too large position gives a null anchor. The anchor is looked up anew for each
  // photo because the target changes: with m_nInsert at 3, three photos use positions 3, 4 and 5
  // and so keep the order of the list.
  CPicture* pAt = (m_nInsert >= 0 && m_nInsert < m_pTarget->CountPic()) ? m_pTarget->ItemPic(m_nInsert) : nullptr;
  m_pSource->Larkspan(m_pTarget, pPic, pAt, 0, 1);
  if (m_nInsert >= 0) m_nInsert++;
  return TRUE;
}

// Runs after a cancel as well, so the photos already transferred are sorted in before the target
// is closed. The IsInit tests keep Exit paired with an Init.
void CPicMoveTask::FinishStep() {
  if (m_pTarget && m_pTarget->IsInit()) {
    m_pTarget->SetSortAfterMove();
    m_pTarget->Exit();
  }
  if (m_pSource && m_pSource->IsInit()) m_pSource->Exit();
}

BOOL CPicRelocateTask::DoItem(int) {
  long id = (long)m_aryPics[m_nNext++];
  CPicture* pPic = m_pSource->FindByIDPic((int)id);
  if (!pPic) return TRUE;
  // Unlike a copy, a move always changes the source, so it is noted whatever the tree display
  // mode.
  m_pNotice->AddChange(2, (DWORD)m_pSource->ID(), 2);
  CPicture* pAt = (m_nInsert >= 0 && m_nInsert < m_pTarget->CountPic()) ? m_pTarget->ItemPic(m_nInsert) : nullptr;
  const int moved = m_pSource->MovePic(m_pTarget, pPic, pAt, 0);
  NoteRefusal(moved);
  // A refused photo keeps its classification and does not advance m_nInsert, so the next one takes
  // the place meant for it.
  if (!moved) return TRUE;
  SetPicKind(id);
  if (m_nInsert >= 0) m_nInsert++;
  return TRUE;
}

void CPicMoveTask::NoteRefusal(int moved) {
  // Called with every result; a successful move or one without an error text counts for nothing.
  if (moved || !m_pSource || m_pSource->m_strMoveError.IsEmpty()) return;
  if (m_nRefused++ == 0) m_strRefused = m_pSource->m_strMoveError;
  // The text is rebuilt at each refusal, so after three of them it names 3 photos and the reason
  // of the first. RunSteps shows it once End is through.
  m_strEndMessage.Format("%d枚の写真を移動できませんでした。写真は元の写真箱に残っています。\n\n%s", m_nRefused,
                         (LPCTSTR)m_strRefused);
}

BOOL CPicPasteTask::PrepareStep() {
  // A paste always takes the photos from the box of its first photo.
  m_pSource = FindSourceCab();
  // When no box was found, the base method searches once more and then ends the task with the
  // paste's own message.
  return CPicMoveTask::PrepareStep();
}

BOOL CPicPasteTask::DoItem(int) {
  long id = (long)m_aryPics[m_nNext++];
  CPicture* pPic = m_pSource->FindByIDPic((int)id);
  if (!pPic) return TRUE;
  // Photos pasted from the trash box are moved out of it, all others are copied. Both calls pass a
  // null anchor, so m_nInsert plays no part in a paste.
  if (m_pSource->IsTrashBox()) {
    m_pNotice->AddChange(2, (DWORD)m_pSource->ID(), 2);
    const int moved = m_pSource->MovePic(m_pTarget, pPic, nullptr, 0);
    NoteRefusal(moved);
    if (moved) SetPicKind(id);
  } else {
    CPicture* pCopy = m_pSource->Larkspan(m_pTarget, pPic, nullptr, 0, 1);
    // The copy has its own number; using id here would look for the original in the target box.
    if (pCopy) SetPicKind(pCopy->ID());
  }
  return TRUE;
}

// Also runs when PrepareStep failed, so each box may be null. The update lock is lifted and the
// move flag withdrawn before the notices are queued, and CommonEnd comes last because it deletes
// the task.
void CPicMoveTask::End() {
  if (m_pTarget) GiveBackCount(m_pTarget);
  if (m_pCon) m_pCon->CountPictureAll();
  if (m_pDoc) {
    m_pDoc->m_nTransferCount = 0;
    m_pDoc->EndLockUpdate();
  }
  ClearUserFlag(UFLAG_MOVE);
  if (IsUnsortedCab(m_pTarget) || IsUnsortedCab(m_pSource)) QueueUnsortedNotice(m_pTarget);
  QueueReload(m_pCon, m_pTarget);
  QueueReload(m_pCon, m_pSource);
  CommonEnd();
}

// ---- Classification change -------------------------------------------------------------
BOOL CPicCategoryTask::PrepareStep() {
  // Works on the source box alone: it is not searched for when missing, and the task then ends
  // without a message.
  if (!m_pSource || m_nNext >= (int)m_aryPics.GetSize()) return FALSE;
  m_pSource->Init(1);
  return TRUE;
}

BOOL CPicCategoryTask::DoItem(int) {
  long id = (long)m_aryPics[m_nNext++];
  CPicture* pPic = m_pSource->FindByIDPic((int)id);
  if (!pPic) return TRUE;
  // The field is changed in place between Init and Exit; the photo stays where it is, and no
  // insert position is used.
  pPic->Init(0);
  CString key = m_strKey;
  pPic->SetField(kKindField, key);
  pPic->Exit();
  return TRUE;
}

void CPicCategoryTask::FinishStep() {
  if (m_pSource && m_pSource->IsInit()) m_pSource->Exit();
}

void CPicCategoryTask::End() {
  if (m_pTarget) GiveBackCount(m_pTarget);
  if (m_pCon) m_pCon->CountPictureAll();
  if (m_pDoc) {
    m_pDoc->m_nTransferCount = 0;
    // The update lock is lifted first, then the view reloads its box.
    m_pDoc->EndLockUpdate();
    if (CQvDBMainView* pView = m_pDoc->GetMainView()) {
      pView->ReloadCurrentCab();
      // The items show the old category until their cell texts are read again.
      if (pView->ShowsField(kKindField)) pView->m_thumbs.RelloadGridData();
    }
  }
  if (m_pSource) m_pSource->SetModify(1);
  ClearUserFlag(UFLAG_MOVE);
  QueueReload(m_pCon, m_pSource);
  QueueReload(m_pCon, m_pTarget);
  CommonEnd();
}

// ---- Adding files ---------------------------------------------------------------------------
CPicAddTask::CPicAddTask()
    : m_pDoc(nullptr), m_pCon(nullptr), m_pTarget(nullptr), m_nInsert(-2), m_nNext(-1), m_bReload(0) {}
CPicAddTask::~CPicAddTask() {}

BOOL CPicAddTask::Begin() {
  CWaitCursor wait;
  if (m_pDoc) m_pDoc->m_nTransferCount = (int)m_aryFiles.GetSize();
  m_pNotice = new CChangeNotice(m_pDoc ? m_pDoc->m_nEnt : 0, m_pDoc ? m_pDoc->m_nCon : 0);
  if (m_pTarget) {
    m_pNotice->AddChange(2, (DWORD)m_pTarget->ID(), 2);
    m_pTarget->Init(0);
    m_pTarget->IncCount();
    m_pTarget->Exit();
  }
  // Without a target there is nothing to register for, and the task is refused like a busy one.
  int code = (g_pDBSystem && m_pTarget) ? g_pDBSystem->SetRegFlagUserTbl(m_pTarget->ID()) : 1;
  if (code) {
    ShowBusy(code, "写真の追加");
    GiveBackCount(m_pTarget);
    if (m_pDoc) m_pDoc->m_nTransferCount = 0;
    delete this;
    return FALSE;
  }
  m_nNext = 0;
  m_bReload = 0;
  // What a killed add into this box left goes first.
  if (m_pTarget) ClearPhotoLeftovers(CDBSystem::GetDatabase(), m_pTarget->ID());
  if (m_pDoc) m_pDoc->BeginLockUpdate();
  // g_pDBSystem needs no test here, because without it the code above is 1 and Begin has already
  // returned. End switches this off again.
  g_pDBSystem->SetDCMemoEnable(1);
  CommonStart();
  return TRUE;
}

void CPicAddTask::Step() { RunSteps((int)m_aryFiles.GetSize(), "「写真追加中(%d/%d)」"); }

BOOL CPicAddTask::PrepareStep() {
  if (!m_pTarget || m_nNext >= (int)m_aryFiles.GetSize()) return FALSE;
  m_pTarget->Init(1);
  return TRUE;
}

// A file that is not added is named in the task's closing message and the
// run goes on with the next one: one bad file never hides the rest, and no
// file is left out without the user being told.
BOOL CPicAddTask::DoItem(int) {
  // The index moves on first, so every return below leaves the run at the next file.
  CString path = m_aryFiles[m_nNext++];
  if (FileCheck::ExtCheck(path) < 0) {
    m_aryFailed.Add(path);
    return TRUE;
  }
  // The row and its file go in whole or not at all.
  CPhotoWrite write(CDBSystem::GetDatabase());
  // Created after the write object, so that the new row falls within it as well as the file.
  CPicture* pPic = m_pTarget->CreatePic(path);
  if (!pPic) {
    m_aryFailed.Add(path);
    return TRUE;
  }
  pPic->Init(1);
  int result = pPic->AddPicture(path);
  // The last error is read at once, before DeletePic can overwrite it. Only a full disk stops the
  // run; other failures drop the photo and go on.
  if (result <= 0) {
    // A full disk, named by the copy's message, ends the run: the files
    // left are listed with this one.
    const bool full = GetLastError() == ERROR_DISK_FULL;
    m_aryFailed.Add(path);
    m_pTarget->DeletePic(pPic);
    if (!full) return TRUE;
    while (m_nNext < (int)m_aryFiles.GetSize()) m_aryFailed.Add(m_aryFiles[m_nNext++]);
    m_bDiskFull = TRUE;
    return FALSE;
  }
  // The number is taken while the photo is open; the new photo is found again by it further down.
  long id = pPic->ID();
  pPic->Exit();
  if (!write.Commit()) {
    m_aryFailed.Add(path);
    m_pTarget->DeletePic(pPic);
    return TRUE;
  }
  // A result of 2 asks for the construction to be opened anew, which End does once for the whole
  // run.
  if (result == 2) m_bReload = 1;
  ++m_nAdded;
  CString note = CPicture::RenamedFileNote(path);
  if (!note.IsEmpty()) m_aryRenamed.Add(note);
  if (m_nInsert >= 0) {
    CPicture* pAt = m_nInsert < m_pTarget->CountPic() ? m_pTarget->ItemPic(m_nInsert) : nullptr;
    CPicture* pNew = m_pTarget->FindByIDPic((int)id);
    // The new photo is already in the box when the anchor is looked up, so it may be its own
    // anchor and then stays put. Otherwise it moves to the wanted place, and the next file goes
    // one further.
    if (pNew && pAt && pNew != pAt) m_pTarget->MovePic(m_pTarget, pNew, pAt, 0);
    m_nInsert++;
  }
  return TRUE;
}

void CPicAddTask::FinishStep() {
  if (m_pTarget && m_pTarget->IsInit()) {
    m_pTarget->SetSortAfterMove();
    m_pTarget->Exit();
  }
}

void CPicAddTask::End() {
  if (m_pTarget) GiveBackCount(m_pTarget);
  if (m_pDoc) m_pDoc->m_nTransferCount = 0;
  if (m_pCon) m_pCon->CountPictureAll();
  if (m_pDoc) m_pDoc->EndLockUpdate();
  ClearUserFlag(UFLAG_REG);
  if (IsUnsortedCab(m_pTarget))
    QueueUnsortedNotice(m_pTarget);
  else
    QueueReload(m_pCon, m_pTarget);
  if (m_bReload && m_pDoc) {
    // The current box is remembered before the construction is opened again and selected
    // afterwards.
    int cur = m_pDoc->m_nCurCab;
    m_pDoc->OpenConstruction(m_pDoc->m_nEnt, m_pDoc->m_nCon);
    if (CLeftView* pLeft = m_pDoc->GetLeftView()) pLeft->SelectCab(cur);
  }
  if (g_pDBSystem) g_pDBSystem->SetDCMemoEnable(0);
  // The log tells what was added, also when the run was stopped early.
  if (m_bLogAdded && m_pDoc && m_pTarget) {
    CString log;
    log.Format("%sの写真箱へ%d枚の写真を追加しました。", (LPCTSTR)m_pTarget->Name(), m_nAdded);
    m_pDoc->WriteLog(log);
  }
  // Files that could not be added are named, so that nothing is lost
  // without the user knowing.
  ReportFilesNotAdded(m_aryFailed, m_bDiskFull ? kDiskFullReason : nullptr);
  ReportNamesChanged(m_aryRenamed);
  // The log and both reports read members of the task, so they have to come before this call
  // deletes it.
  CommonEnd();
}
