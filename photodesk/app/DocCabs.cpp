// Photo box commands of the document: add, delete, rename and information,
// and the deletion of a box whose photos go to the trash box first.
#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <MessageDlg.h>
#include <Picture.h>
#include <dbms/odbc.h>

#include <ctime>

#include "ExtView.h"
#include "LeftView.h"
#include "MainOption.h"
#include "PhotoHolders.h"
#include "QvDBMainApp.h"
#include "DocCommands.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "resource.h"

// The operation log: one line per change of photo boxes, written through
// a connection of the log library's own.
#ifdef PD_WITH_DBLINK
#include <dblink.h>
static void WriteLogLine(const char* text) {
  Cdblink link;
  link.SetLog(text);
}
void (*g_pfnWriteLog)(const char* text) = WriteLogLine;
#else
void (*g_pfnWriteLog)(const char* text) = nullptr;
#endif

void CQvDBMainDoc::WriteLog(LPCTSTR lpszText) {
  if (g_pfnWriteLog) g_pfnWriteLog(lpszText);
}

// Sets an access mark of the construction only when no one holds it: one
// statement, so two programs never both believe they set it.
static BOOL SetAccessIfClear(CConstruction* pCon, int mask) {
  CDatabase* db = CDBSystem::GetDatabase();
  if (!db || !db->IsOpen() || !pCon) return FALSE;
  try {
    dbms::Stmt st(db->m_hdbc);
    if (!SQL_SUCCEEDED(st.TryExec("UPDATE CONSTRUCTION SET CON_ACCESS = COALESCE(CON_ACCESS, 0) | CAST(? AS INTEGER) "
                                  "WHERE CON_RECNO = ? AND (COALESCE(CON_ACCESS, 0) & CAST(? AS INTEGER)) = 0",
                                  {mask, (int)pCon->ID(), mask})))
      return FALSE;
    return st.RowCount() == 1;
  } catch (const dbms::Error&) {
    return FALSE;
  }
}

void CQvDBMainDoc::NotifyCabChanged(int nCab) {
  CString name;
  CDBSystem::GetCurName(name);
  if (IsNoFillingCab(nCab)) {
    CString text = name;
    if (g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(-1, nCab))
      CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, text);
    else {
      CString empty;
      CDBSystem::QueAllUserMsg(UMSG_UNSORTED_COUNT, empty);
    }
  } else if (m_pCon) {
    CString text = CabChangedText();
    CDBSystem::QueSameConUserMsg((int)m_pCon->ID(), nCab, UMSG_CABCHANGED, text);
  }
}

// ---- Add -----------------------------------------------------------------------------
void CQvDBMainDoc::OnAddCab() { AddCab(FALSE); }

// The unsorted tree's own add command logs the new box under the unsorted
// boxes; the document's command names the box it was added to.
void CQvDBMainDoc::AddCab(BOOL fromUnsortedTree) {
  if (!m_pCon) return;
  CCabinet* pCur = FindCab(m_nCurCab);
  if (!pCur || pCur->IsTrashBox()) return;
  if (!SetAccessIfClear(m_pCon, ACCESS_CABCREATE)) {
    DocMessageBox(AccessMessage(ACCESS_CABCREATE, "他のユーザ", "写真の追加"), MB_OK);
    return;
  }
  BOOL unsorted = IsNoFillingCab(m_nCurCab);
  CString name;
  if (unsorted && MainOption.m_bUseDateName) {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    name.Format("%4d年%02d月%02d日", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
  }
  if (!unsorted) {
    if (m_pCon->GetEnterKbn() == 4) {
      if (pCur->IsRootCab()) {
        if (DocMessageBox("日本道路公団の「電子媒体チェックシステム」では、工種、種別、細別の内容もチェックします。\n"
                          "「電子媒体チェックシステム」を使用する工事については、事業マスターより写真箱を作成することを推奨します。\n"
                          "事業マスターより写真箱を作成しますか？",
                          MB_YESNO) == IDYES) {
          m_pCon->ClrAccess(ACCESS_CABCREATE);
          EditBusinessMaster();
          return;
        }
      } else if (pCur->GetTreeLevel() < 4) {
        if (DocMessageBox("日本道路公団の工事では、工種、種別、細別の内容が決められています。\n"
                          "任意の写真箱を作成する場合は種別箱（４階層目の写真箱）の下（５階層目）に作成することを推奨します。\n"
                          "新規写真箱の作成を中止しますか？",
                          MB_YESNO) == IDYES) {
          m_pCon->ClrAccess(ACCESS_CABCREATE);
          return;
        }
      }
    } else if (pCur->IsRootCab() && pCur->CountCab() == 0) {
      if (DocMessageBox("事業マスタより写真箱を一括して取り込むことができます。取り込みを実行しますか？", MB_YESNO) ==
          IDYES) {
        m_pCon->ClrAccess(ACCESS_CABCREATE);
        EditBusinessMaster();
        return;
      }
    }
  }
  CCabinet* pNew = pCur->CreateCab(name, 0);
  if (!pNew) {
    m_pCon->ClrAccess(ACCESS_CABCREATE);
    return;
  }
  int nNew = (int)pNew->ID();
  CString curName = pCur->Name(), newName = pNew->Name();
  CString log;
  if (unsorted) {
    if (CExtView* pExt = GetExtView()) pExt->AddNewCabItem(nNew);
    m_pCon->ClrAccess(ACCESS_CABCREATE);
    CString user;
    CDBSystem::GetCurName(user);
    CDBSystem::QueAllUserMsg(UMSG_UNSORTED_USER, user);
    if (fromUnsortedTree)
      log.Format("未整理箱へ%sの写真箱を追加しました。", (LPCTSTR)name);
    else
      log.Format("%sの写真箱へ%sの写真箱を追加しました。", (LPCTSTR)curName, (LPCTSTR)newName);
  } else {
    if (CLeftView* pLeft = GetLeftView()) pLeft->AddCabItem(nNew);
    m_pCon->ClrAccess(ACCESS_CABCREATE);
    CString text = CabChangedText();
    CDBSystem::QueSameConUserMsg((int)m_pCon->ID(), UMSG_CABCHANGED, text);
    log.Format("%sの写真箱へ%sの追加をしました。", (LPCTSTR)curName, (LPCTSTR)newName);
  }
  WriteLog(log);
}

int CQvDBMainDoc::StoreCabName(CCabinet* pCab, const CString& name) {
  if (!pCab) return 0;
  pCab->Init(0);
  CString value = name;
  int stored = pCab->SetField("CAB_NAME", value) > 0;
  try {
    pCab->UpdateCabinet();
  } catch (CDBException* e) {
    e->Delete();
    stored = 0;
  }
  pCab->Exit();
  return stored;
}

// ---- Delete ----------------------------------------------------------------------------
void CQvDBMainDoc::OnDeleteCab() {
  CCabinet* pCab = FindCab(m_nCurCab);
  if (!pCab) return;
  CString log;
  if (IsNoFillingCab(m_nCurCab))
    log.Format("未整理箱から%sを削除しました。", (LPCTSTR)pCab->Name());
  else
    log.Format("%sの写真箱を削除しました。", (LPCTSTR)pCab->Name());
  // The log line follows the deletion it reports.
  int before = FindCab(m_nCurCab) != nullptr;
  int nCab = m_nCurCab;
  DeleteCab(nCab, 1);
  if (before && !FindCab(nCab)) WriteLog(log);
}

// Moves the photos of a box and of every box below it into the trash box.
// Returns 0 at the first box whose photos cannot all be moved: the caller
// then abandons the deletion and rolls the moves back.
int CQvDBMainDoc::MovePicsToTrash(CCabinet* pCab, CCabinet* pTrash) {
  // -1 (the lock holders could not be read) is no permission either.
  CString who;
  if (FindPhotoHolder(CDBSystem::GetDatabase(), pCab, FALSE, who) || pCab->CanMovePic() != 1) {
    CString fmt, text;
    fmt.LoadString(IDS_CANNOT_MOVE);
    text.Format(fmt, who.IsEmpty() ? "他のユーザ" : (LPCTSTR)who, "写真編集中");
    DocMessageBox(text, MB_OK);
    return 0;
  }
  BOOL wasLoaded = pCab->IsInit();
  if (wasLoaded) pCab->Exit();
  pCab->SetPicPart(m_aryTabs.GetSize() ? (LPCTSTR)m_aryTabs[0]->strKey : "");
  pCab->Init(1);
  pTrash->Init(1);
  CDWordArray pics;
  for (int i = 0; i < pCab->CountPicAll(); i++) pics.Add((DWORD)pCab->ItemIDPicFromAll(i));
  int moved = 1;
  for (INT_PTR i = 0; i < pics.GetSize() && moved; i++) {
    CPicture* pPic = pCab->FindByIDPic((int)pics[i]);
    if (!pPic || !pCab->MovePic(pTrash, pPic, nullptr, 0)) moved = 0;
  }
  for (int i = 0; i < pCab->CountCab() && moved; i++) {
    if (CCabinet* pSub = pCab->ItemCab(i)) moved = MovePicsToTrash(pSub, pTrash);
  }
  if (moved) pTrash->SetSortAfterMove();
  pTrash->Exit();
  pCab->Exit();
  if (wasLoaded) {
    pCab->SetPicPart(m_strCurTabKey);
    pCab->Init(1);
  }
  return moved;
}

void CQvDBMainDoc::DeleteCab(int nCab, int bUpdateTree) {
  CCabinet* pCab = FindCab(nCab);
  if (!pCab) return;
  CConstruction* pOwner = pCab->ItemCon();
  if (!pOwner || pCab->IsRootCab() || pCab->IsTrashBox()) return;
  BOOL unsorted = IsNoFillingCab(nCab);
  CString fmt, text;
  if (!unsorted && (pOwner->GetTreeDspMode() & 0x1)) {
    text.Format("%sで絞込み中は、写真箱の削除はできません。通常の表示に戻してから削除を実行してください。",
                (pOwner->GetTreeDspMode() & 0x2) ? "代表写真" : "撮影箇所");
    DocMessageBox(text, MB_OK);
    return;
  }
  if (unsorted) {
    CExtView* pExt = GetExtView();
    if (pExt && pExt->HasOtherUserMark(nCab)) {
      fmt.LoadString(IDS_UNSORTED_BUSY);
      text.Format(fmt, "写真箱の削除");
      DocMessageBox(text, MB_OK);
      return;
    }
  }
  // A photo of the box or of a box below it that another user has open
  // stops the deletion before anything moves, naming that user.
  CString who;
  if (FindPhotoHolder(CDBSystem::GetDatabase(), pCab, TRUE, who)) {
    fmt.LoadString(IDS_CANNOT_MOVE);
    text.Format(fmt, (LPCTSTR)who, "写真編集中");
    DocMessageBox(text, MB_OK);
    return;
  }
  // Another user showing the box or a box below it: the tree's mark may lag
  // behind (it follows at idle time), the database decides.
  BOOL shown = FALSE;
  if (!unsorted && g_pDBSystem) {
    CDWordArray used;
    g_pDBSystem->GetOtherUserAccessCab(pOwner->ID(), used);
    CLeftView* tree = GetLeftView();
    for (INT_PTR i = 0; i < used.GetSize() && !shown; i++)
      shown = (int)used[i] == nCab || (tree && tree->IsAncestorCab(nCab, (int)used[i]));
  }
  if (shown || pCab->IsMovePic() || pCab->IsRegPic() || pCab->CanMovePic() != 1) {
    fmt.LoadString(IDS_CAB_BUSY_DELETE);
    text.Format(fmt, "選択の写真箱");
    DocMessageBox(text, MB_OK);
    return;
  }
  int count = CountPicturesByClass(nCab, nullptr);
  if (count > 0 || pCab->CountCab() > 0) {
    CString caption;
    caption.Format("写真箱の削除－%s", (LPCTSTR)pCab->Name());
    if (count > 0) {
      fmt.LoadString(IDS_DELCAB_PICS);
      text.Format(fmt, count);
    } else {
      text.LoadString(IDS_DELCAB_NESTED);
    }
    if (DocMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, caption) != IDYES) return;
  }
  if (MainOption.m_bTrashCheck) {
    int check = MainOption.m_bTrashCheck;
    if (MessageDlg("指定された写真箱を削除します。よろしいですか？", "削除の確認", MB_YESNO, &check) != IDYES) return;
    MainOption.m_bTrashCheck = check;
  }
  if (!unsorted && CountSubmittedPictures(nCab) > 0) {
    if (DocMessageBox("指定された写真箱の中にはアルバムに貼付けられた写真が含まれます。\n"
                      "この写真をごみ箱に移動するとリンクが切れてアルバムから参照することができなくなります。\n"
                      "このまま処理を続けてもよろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) != IDYES)
      return;
  }
  CString id;
  CDBSystem::GetCurUser(id);
  if (!SetUserFlagIfClear(id, UFLAG_MOVE)) {
    fmt.LoadString(IDS_CAB_BUSY_DELETE);
    text.Format(fmt, "選択の写真箱");
    DocMessageBox(text, MB_OK);
    return;
  }
  CQvDBMainApp* app = QvApp();
  app->m_bStarted = 0;
  CCabinet* pTrash = pOwner->TrashBox();
  int trash = pTrash ? (int)pTrash->ID() : 0;
  CDBSystem::SetUserTbl("CAB_RECNO", trash, id);
  AfxGetApp()->BeginWaitCursor();

  // The box is deleted only when the database can take it, checked before
  // any photo moves; a deletion that fails afterwards leaves every photo in
  // its box.
  BOOL deleted = FALSE, moved = TRUE;
  if (pTrash && pOwner->DeleteCabCheck(pCab)) {
    CDatabase* db = CDBSystem::GetDatabase();
    BOOL trans = db && db->BeginTrans();
    moved = MovePicsToTrash(pCab, pTrash);
    deleted = moved && pOwner->DeleteCab(pCab);
    if (trans) {
      if (deleted)
        db->CommitTrans();
      else
        db->Rollback();
    }
  }
  if (deleted) {
    CQvDBMainView* pView = GetMainView();
    if (pView && pView->m_nLockedCab == nCab) pView->m_nLockedCab = 0;
    if (bUpdateTree) {
      if (unsorted) {
        if (CExtView* pExt = GetExtView()) pExt->RemoveCabItem(nCab);
      } else if (CLeftView* pLeft = GetLeftView()) {
        pLeft->RemoveCabItem(nCab);
      }
    }
  } else {
    // Reload the box's photos as they are stored.
    if (pCab->IsInit()) {
      pCab->Exit();
      pCab->Init(1);
    }
    pOwner->SetModifyAllCab(1);
    // A box whose photos could not be moved has said so already.
    if (moved) {
      CString msg;
      msg.LoadString(IDS_CAB_IN_USE);
      DocMessageBox(msg, MB_OK);
    }
  }
  pOwner->CountPictureAll();
  AfxGetApp()->EndWaitCursor();
  ClearUserFlagBits(id, UFLAG_MOVE);
  CDBSystem::SetUserTbl("CAB_RECNO", m_nCurCab, id);
  app->m_bStarted = 1;
  // The box tree changed: the other users of the construction reload it
  // whatever box they look at, as after adding a box.
  if (deleted) NotifyCabChanged(unsorted ? nCab : 0);
}

// ---- Rename and information --------------------------------------------------------
void CQvDBMainDoc::OnRenameCab() {
  if (IsNoFillingCab(m_nCurCab)) {
    if (CExtView* pExt = GetExtView()) pExt->BeginRename();
  } else if (CLeftView* pLeft = GetLeftView()) {
    CTreeCtrl& tree = pLeft->GetTreeCtrl();
    if (HTREEITEM h = tree.GetSelectedItem()) tree.EditLabel(h);
  }
}

void CQvDBMainDoc::OnCabInfo() {
  CCabinet* pCab = FindCab(m_nCurCab);
  if (!pCab || !g_toolDialogs.CabProp) return;
  g_toolDialogs.CabProp(AfxGetMainWnd(), this, pCab);
}

// ---- Enabling ---------------------------------------------------------------------------
static BOOL CodeLocked(int code) { return CDBSystem::IsLock(code) != 0; }

void CQvDBMainDoc::OnUpdateAddCab(CCmdUI* pCmdUI) {
  CCabinet* pCab = FindCab(m_nCurCab);
  BOOL ok = m_pCon && m_nLockUpdate == 0 && pCab && !pCab->IsTrashBox() && g_pDBSystem && !g_pDBSystem->IsDBLock();
  if (ok) {
    if (IsNoFillingCab(m_nCurCab))
      ok = GetExtView() && GetExtView()->IsEditable();
    else
      ok = m_pCon->CanEdit(0) && !CodeLocked(20) && !CodeLocked(0);
  }
  pCmdUI->Enable(ok);
}

void CQvDBMainDoc::OnUpdateDeleteCab(CCmdUI* pCmdUI) {
  CCabinet* pCab = FindCab(m_nCurCab);
  BOOL ok = m_pCon && m_nCurCab > 0 && pCab && !pCab->IsTrashBox() && !pCab->IsRootCab() && g_pDBSystem &&
            !g_pDBSystem->IsDBLock() && m_nLockUpdate == 0;
  if (ok) {
    if (IsNoFillingCab(m_nCurCab))
      ok = GetExtView() && GetExtView()->IsEditable() && !GetExtView()->HasOtherUserMark(m_nCurCab);
    else
      ok = m_pCon->CanEdit(0) && !(GetLeftView() && GetLeftView()->HasOtherUserMark(m_nCurCab, FALSE)) &&
           !CodeLocked(20) && !CodeLocked(2);
  }
  pCmdUI->Enable(ok);
}

void CQvDBMainDoc::OnUpdateRenameCab(CCmdUI* pCmdUI) {
  CCabinet* pCab = FindCab(m_nCurCab);
  BOOL ok = m_pCon && m_nCurCab > 0 && pCab && !pCab->IsTrashBox() && !pCab->IsRootCab() && g_pDBSystem &&
            !g_pDBSystem->IsDBLock() && m_nLockUpdate == 0;
  if (ok) {
    if (IsNoFillingCab(m_nCurCab))
      ok = GetExtView() && GetExtView()->IsEditable();
    else
      ok = m_pCon->CanEdit(1) && !CodeLocked(20) && !CodeLocked(1);
  }
  pCmdUI->Enable(ok);
}

void CQvDBMainDoc::OnUpdateCabInfo(CCmdUI* pCmdUI) {
  CCabinet* pCab = FindCab(m_nCurCab);
  // The unsorted boxes have their own pane's command for this.
  pCmdUI->Enable(g_toolDialogs.CabProp != NULL && m_pCon && m_nLockUpdate == 0 && pCab && !pCab->IsTrashBox() &&
                 !IsNoFillingCab(m_nCurCab));
}
