// Photo moves and copies between boxes, handed to photo tasks, and file
// registration into the current box.
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <MessageDlg.h>
#include <Picture.h>
#include <StrExt.h>
#include <imgfile.h>

#include "ChangeNotice.h"
#include "PhotoDragBlock.h"
#include "ExtView.h"
#include "LeftView.h"
#include "MainOption.h"
#include "PicFileImport.h"
#include "PhotoHolders.h"
#include "PicTask.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

// Turns photo lists, drag or clipboard blocks and dropped files into photo tasks and starts them.
// FillTask and StartFromBlock resolve box ids to objects and fill in the photo numbers; the public
// methods choose the task class and, where needed, ask the user first. A task is left alone once
// Begin has been called, while one that is given up before that is deleted here. Reordering inside
// one box, importing a single dropped folder and registering one file are done at once without a
// task, so those paths refresh views, counts or other users themselves.
static void FillTask(CPicMoveTask* pTask, CQvDBMainDoc* pDoc, int nTarget, int nSource, int nCount,
                     const DWORD* pEntries, int nIndex) {
  // Each entry of a picture block is 44 bytes; its first word is the number.
  for (int i = 0; i < nCount; i++) pTask->m_aryPics.Add(pEntries[i * (44 / 4)]);
  // A negative index stands for the end of the box, as the confirmation text in MovePhotos shows,
  // so it is handed on unchanged.
  pTask->m_nInsert = nIndex;
  pTask->m_pCon = pDoc->m_pCon;
  pTask->m_pDoc = pDoc;
  pTask->m_pTarget = pDoc->FindCab(nTarget);
  pTask->m_pSource = pDoc->FindCab(nSource);
  // Photos from an unsorted box, or without a known source box, take the key of the current tab.
  // For an ordinary source box the task keeps the key it was constructed with.
  if (!pTask->m_pSource || pDoc->IsNoFillingCab(nSource)) pTask->m_strKey = pDoc->m_strCurTabKey;
}

// Asks for confirmation, refuses a busy source box, then either reorders within the box or starts
// a relocating task. Each refusal returns before a photo is touched. An unknown source is allowed
// and skips the busy checks; an unknown target ends the call.
void CQvDBMainDoc::MovePhotos(int nTarget, int nSource, int nCount, const DWORD* pEntries, int nIndex) {
  if (nCount <= 0 || !pEntries) return;
  CCabinet* pTarget = FindCab(nTarget);
  CCabinet* pSource = FindCab(nSource);
  if (!pTarget) return;
  if (MainOption.m_bMoveCheck) {
    CString place;
    if (nIndex < 0) {
      if (nTarget == nSource)
        place = "写真箱の最後";
      else
        place.Format("写真箱「%s」の最後", (LPCTSTR)pTarget->Name());
    } else {
      CString title;
      pTarget->Init(1);  // its photos, for the one the moved ones go before
      if (nIndex < pTarget->CountPic()) {
        title = pTarget->NamePic(nIndex);
        // A photo without a title is named by its file name in parentheses, so the question still
        // says where the photos will go.
        if (title.IsEmpty()) title = "(" + CStrExt::GetFileNameSpec(pTarget->FindFnameByIDPic((int)pTarget->ItemIDPic(nIndex))) + ")";
      }
      place.Format("「%s」の前", (LPCTSTR)title);
    }
    CString text;
    text.Format("指定された写真を%sに移動します。よろしいですか？", (LPCTSTR)place);
    int check = MainOption.m_bMoveCheck;
    int answer = MessageDlg(text, "移動の確認", MB_YESNO, &check);
    // The tick box state is stored before the answer is looked at, so turning the question off
    // counts even when the move is declined.
    MainOption.m_bMoveCheck = check;
    if (answer != IDYES) return;
  }
  if (pSource) {
    const char* why = nullptr;
    CString who = "他のユーザ";
    // The first condition that holds gives the reason: editing, then moving or copying, then
    // registering. The name starts as the general "another user", so the message has a subject
    // before any check has run.
    if (FindPhotoHolder(CDBSystem::GetDatabase(), pSource, FALSE, who) || !pSource->CanMovePic())
      why = "写真編集中";
    else if (pSource->IsMovePic())
      why = "写真の移動またはコピー中";
    else if (pSource->IsRegPic())
      why = "写真の登録中";
    if (why) {
      CString fmt, text;
      fmt.LoadString(IDS_CANNOT_MOVE);
      // The resource text must keep two string fields in this order, the user and then the reason.
      text.Format(fmt, (LPCTSTR)who, why);
      DocMessageBox(text, MB_OK);
      return;
    }
  }
  if (nTarget == nSource) {
    CChangeNotice notice(m_nEnt, m_nCon);
    notice.AddChange(2, (DWORD)nTarget, 2);
    CWaitCursor wait;
    CArray<long, long> ids;
    // An entry is 44 bytes, or 11 DWORDs, with the photo number first: entry 0 is read at index 0,
    // entry 2 at index 22.
    for (int i = 0; i < nCount; i++) ids.Add((long)pEntries[i * 11]);
    pTarget->MovePicSameCab(nCount, ids.GetData(), nIndex);
    pTarget->SetSortAfterMove();
    // Looked up only after the move and the sort mark, because the photo's position in the box
    // changes with them. At least one id exists, as nCount was checked at the top.
    m_nFirstMovedPos = pTarget->ItemIdxPic((int)ids[0]);
    QvApp()->SendChangeNotice(notice);
    CString text = CabChangedText();
    if (m_pCon) CDBSystem::QueSameConUserMsg((int)m_pCon->ID(), m_nCurCab, UMSG_CABCHANGED, text);
    return;
  }
  CPicRelocateTask* pTask = new CPicRelocateTask;
  // Only a move out of an ordinary box into the trash or an unsorted box cuts album links. Moves
  // between ordinary boxes, or out of the trash, go on without the question.
  BOOL ordinary = pSource && !pSource->IsTrashBox() && !IsNoFillingCab(nSource);
  if (ordinary && (pTarget->IsTrashBox() || IsNoFillingCab(nTarget))) {
    // The source's photos are read in even when no view shows the box (a
    // box dragged from the tree), so that no album photo goes unasked.
    pSource->Init(1);
    BOOL pasted = FALSE;
    for (int i = 0; i < nCount && !pasted; i++) {
      CPicture* pPic = pSource->FindByIDPic((int)pEntries[i * 11]);
      pasted = pPic && pPic->IsAlbPhoto();
    }
    if (pasted && DocMessageBox("指定された写真の中にはアルバムに貼付けられた写真が含まれます。\n"
                                "この写真をごみ箱または未整理箱に移動するとリンクが切れてアルバムから参照することができなくなります。\n"
                                "このまま処理を続けてもよろしいですか？",
                                MB_YESNO | MB_DEFBUTTON2) != IDYES) {
      // The task was created before the question and has not begun, so it still belongs to this
      // method.
      delete pTask;
      return;
    }
  }
  FillTask(pTask, this, nTarget, nSource, nCount, pEntries, nIndex);
  pTask->Begin();
}

// Asks nothing and checks no busy state here. The task is the base class CPicMoveTask, where
// MovePhotos uses the derived CPicRelocateTask.
void CQvDBMainDoc::StartPhotoCopy(int nTarget, int nSource, int nCount, const DWORD* pEntries, int nIndex) {
  if (nCount <= 0 || !pEntries) return;
  CPicMoveTask* pTask = new CPicMoveTask;
  FillTask(pTask, this, nTarget, nSource, nCount, pEntries, nIndex);
  pTask->Begin();
}

// Fills a task from a block instead of raw entries. No insert position is set, a source id of 0
// leaves the task's source as constructed, and a null key leaves its key alone.
static int StartFromBlock(CPicMoveTask* pTask, CQvDBMainDoc* pDoc, int nTarget, CPhotoDragBlock& block, LPCTSTR key,
                          int nSourceCab) {
  block.GetPics(pTask->m_aryPics);
  pTask->m_pDoc = pDoc;
  pTask->m_pCon = pDoc->m_pCon;
  pTask->m_pTarget = pDoc->FindCab(nTarget);
  if (nSourceCab) pTask->m_pSource = pDoc->FindCab(nSourceCab);
  if (key) pTask->m_strKey = key;
  return pTask->Begin();
}

int CQvDBMainDoc::StartPhotoPaste(int nTarget, CPhotoDragBlock& block) {
  return StartFromBlock(new CPicPasteTask, this, nTarget, block, nullptr, 0);
}

int CQvDBMainDoc::StartPhotoPasteSet(int nTarget, CPhotoDragBlock& block, LPCTSTR lpszKey) {
  return StartFromBlock(new CPicPasteTask, this, nTarget, block, lpszKey, 0);
}

// The photos stay in their box: the target is null and only the key says what they change to.
// StartFromBlock does not fit, as it looks up a target box.
int CQvDBMainDoc::StartKindChange(int nCab, CPhotoDragBlock& block, LPCTSTR lpszKey) {
  CPicCategoryTask* pTask = new CPicCategoryTask;
  block.GetPics(pTask->m_aryPics);
  pTask->m_pDoc = this;
  pTask->m_pCon = m_pCon;
  pTask->m_pSource = FindCab(nCab);
  pTask->m_pTarget = nullptr;
  pTask->m_strKey = lpszKey;
  return pTask->Begin();
}

// ---- Registration of files ------------------------------------------------------------
BOOL CQvDBMainDoc::IsAvailableFile(LPCTSTR lpszPath) { return CPicture::IsAvailableFile(lpszPath); }

// Registers one file in the current box. Returns 0 when there is no box, the box is busy or the
// extension is refused; otherwise the result of AddPicture, where 0 or less is a failure.
int CQvDBMainDoc::AddPictureFile(LPCTSTR lpszPath, int nIndex) {
  CCabinet* pCab = FindCab(m_nCurCab);
  if (!pCab) return 0;
  CString fmt, text;
  if (pCab->IsMovePic()) {
    fmt.LoadString(IDS_MOVE_BUSY);
    text.Format(fmt, "他のユーザ", "写真の追加");
    DocMessageBox(text, MB_OK);
    return 0;
  }
  if (pCab->IsRegPic()) {
    fmt.LoadString(IDS_REG_BUSY);
    text.Format(fmt, "他のユーザ", "写真の追加");
    DocMessageBox(text, MB_OK);
    return 0;
  }
  CChangeNotice notice(m_nEnt, m_nCon);
  notice.AddChange(2, (DWORD)m_nCurCab, 2);
  if (FileCheck::ExtCheck(lpszPath) < 0) return 0;
  int result = 0;
  // The record is named from the path: a short alias is named as the user
  // knows the file.
  CPicture* pPic = pCab->CreatePic(lpszPath);
  if (pPic) {
    // Switched off again after the if block below. Both branches reach that line, and a return
    // added in between would leave it on.
    g_pDBSystem->SetDCMemoEnable(1);
    pPic->Init(1);
    result = pPic->AddPicture(lpszPath);
    if (result <= 0) {
      // The record was created before the file was read in, so a failed file has to take its
      // record with it, or the box would keep a photo without a picture.
      pCab->DeletePic(pPic);
      // A file that cannot be added is named, so nothing is lost silently.
      text.Format("写真ファイル「%s」を追加できませんでした。", lpszPath);
      DocMessageBox(text, MB_OK | MB_ICONWARNING);
    } else {
      long id = pPic->ID();
      pPic->Exit();
      CStringArray renamed;
      CString note = CPicture::RenamedFileNote(lpszPath);
      if (!note.IsEmpty()) renamed.Add(note);
      ReportNamesChanged(renamed);
      if (CQvDBMainView* pView = GetMainView()) pView->AddPictureItem(id, nIndex);
      // The count already includes the new photo. With five photos before and index 2, it is moved
      // in front of the photo now at 2. A negative index, or one past the end, leaves it where it
      // was created, and so does an index that hits the new photo itself.
      if (nIndex >= 0 && nIndex < pCab->CountPic()) {
        CPicture* pBefore = pCab->ItemPic(nIndex);
        CPicture* pNew = pCab->FindByIDPic((int)id);
        if (pNew && pBefore && pNew != pBefore) pCab->MovePic(pCab, pNew, pBefore, 0);
      }
    }
    g_pDBSystem->SetDCMemoEnable(0);
    CDBSystem::SetDCDivAll(0);
  }
  pCab->SetSortAfterMove();
  QvApp()->SendChangeNotice(notice);
  if (m_pCon) m_pCon->CountPictureAll();
  g_bSelChangeCheck = 1;
  NotifyCabChanged(m_nCurCab);
  if (result == 2) {
    // Reopening the construction may change the current box, so its number is kept and selected
    // again in the left tree.
    int cur = m_nCurCab;
    OpenConstruction(m_nEnt, m_nCon);
    if (CLeftView* pLeft = GetLeftView()) pLeft->SelectCab(cur);
  }
  return result;
}

// A single folder is imported at once after a question; anything else, including a folder among
// several items, goes to a CPicAddTask. The return value is 0 on every path and tells nothing
// about success.
int CQvDBMainDoc::DropFiles(const CStringArray& files, int nCab, int nIndex) {
  CPicAddTask* pTask = new CPicAddTask;
  pTask->m_pDoc = this;
  pTask->m_pCon = m_pCon;
  pTask->m_pTarget = FindCab(nCab);
  pTask->m_nInsert = nIndex;
  if (files.GetSize() == 1 && CPicFileImport::IsFolder(files[0])) {
    CPicFileImport import(m_pCon);
    int count = import.CountFiles(files[0], 1);
    if (count > 0 && pTask->m_pTarget) {
      CString text;
      text.Format("指定されたフォルダから『%s』に%d枚の写真をコピーします。よろしいですか？",
                  (LPCTSTR)pTask->m_pTarget->Name(), count);
      // The option to create a box with the folder's name starts ticked, and the user's choice is
      // handed to Import.
      int check = 1;
      if (MessageDlg3(AfxGetMainWnd(), text, "ﾌｫﾙﾀﾞのｺﾋﾟｰ", MB_YESNO, &check, "ﾌｫﾙﾀﾞと同名の箱を作成する") == IDYES) {
        import.Import(nCab, count, m_strCurTabKey, check);
        if (IsNoFillingCab(nCab)) {
          if (CExtView* pExt = GetExtView()) pExt->RefreshCab(nCab);
        } else {
          if (m_pCon) m_pCon->CountPictureAll();
          if (CLeftView* pLeft = GetLeftView()) pLeft->RefreshCab(nCab);
        }
      }
    }
    // The folder branch ends here whether files were imported, the user declined or none were
    // found. The task was not begun on any of these paths.
    delete pTask;
    return 0;
  }
  // Paths are cut to 500 characters, the same limit as the 501-byte buffer with its terminator in
  // the HDROP overload.
  for (INT_PTR i = 0; i < files.GetSize(); i++) pTask->m_aryFiles.Add(files[i].Left(500));
  pTask->Begin();
  return 0;
}

// Index 0xFFFFFFFF makes DragQueryFile return the number of files. The drop handle is only read
// and stays with the caller to release.
int CQvDBMainDoc::DropFiles(HDROP hDrop, int nCab, int nIndex) {
  CStringArray files;
  UINT n = ::DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; i++) {
    char buf[501] = {0};
    ::DragQueryFile(hDrop, i, buf, sizeof buf);
    files.Add(buf);
  }
  return DropFiles(files, nCab, nIndex);
}
