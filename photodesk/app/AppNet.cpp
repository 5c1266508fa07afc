// Messages between users of the database (polled from the user table once a
// second) and change notices between photo management windows of this
// workstation.
#include <Cabinet.h>
#include <Construction.h>
#include <dbms/dialect.h>
#include <dbms/odbc.h>
#include <DBSystem.h>

#include <cstdlib>
#include <cstring>

#include "ChangeNotice.h"
#include "ExtView.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "PhotoHolders.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "resource.h"

// The administrator's messages carry this sender. The database vouches for
// it when a local file database is used (no other writer) or when the server
// keeps the guard that lets only the administrator's login write it.
static BOOL IsAdminMessageVouched() {
  CDatabase* db = CDBSystem::GetDatabase();
  if (!db || !db->IsOpen()) return FALSE;
  if (db->GetDialect().GetEngine() == dbms::Engine::SQLite) return TRUE;
  try {
    auto v = dbms::QueryValue(db->m_hdbc,
                              "SELECT COUNT(*) FROM pg_trigger WHERE tgname = ? AND NOT tgisinternal",
                              {"usertable_admini_guard"});
    return v && atoi(v->c_str()) > 0;
  } catch (...) {
    return FALSE;
  }
}

// ---- Owner of the boxes and open dialogs --------------------------------------------
static BOOL CALLBACK FindDialogProc(HWND hWnd, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd || !pWnd->IsWindowVisible()) return TRUE;
  if (!pWnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
  CWnd* parent = pWnd->GetParent();
  if (!parent) parent = pWnd->GetOwner();
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CMainFrame))) {
    *(CWnd**)lParam = pWnd;
    return FALSE;
  }
  return TRUE;
}

CWnd* CQvDBMainApp::FindOpenDialog() {
  CWnd* found = nullptr;
  ::EnumWindows(FindDialogProc, (LPARAM)&found);
  return found;
}

static BOOL IsToolWindowOpen() { return g_pDBSystem && g_pDBSystem->IsSubAppOpen(); }

CWnd* CQvDBMainApp::GetMessageOwner(BOOL* pbToolWindow) {
  if (pbToolWindow) *pbToolWindow = FALSE;
  if (IsToolWindowOpen() && g_pDBSystem->m_hSubAppWnd) {
    if (pbToolWindow) *pbToolWindow = TRUE;
    return CWnd::FromHandle(g_pDBSystem->m_hSubAppWnd);
  }
  if (CWnd* dlg = FindOpenDialog()) return dlg;
  return m_pMainWnd;
}

int CQvDBMainApp::ShowNetMessage(LPCTSTR lpszText, UINT nType) {
  BOOL tool = FALSE;
  CWnd* owner = GetMessageOwner(&tool);
  if (tool) nType |= MB_SYSTEMMODAL;
  if (owner && owner->GetSafeHwnd()) return owner->MessageBox(lpszText, m_pszAppName, nType);
  return AfxMessageBox(lpszText, nType);
}

void CQvDBMainApp::CloseOpenDialog() {
  BOOL tool = FALSE;
  CWnd* owner = GetMessageOwner(&tool);
  if (!owner || owner == m_pMainWnd) return;
  ShowNetMessage("現在処理中のダイアログは強制的に閉じられます。", MB_OK | MB_ICONINFORMATION);
  owner->SendMessage(WM_CLOSE);
}

// ---- Timer 103 ---------------------------------------------------------------------
void CQvDBMainApp::OnUserMessageTimer() {
  StopFrameTimer(PD_TIMER_USERMSG);
  // The poll's statement is the first to meet a lost server connection:
  // the main window is told at once, not at the next recordset a person's
  // action opens, and the poll stops.
  // The driver's mark alone misses a session the server ended: the probe
  // asks the server.
  if (g_pDBSystem && (CDBSystem::IsLinkLost() || CDBSystem::ProbeLink())) {
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->PostMessage(WM_USER + 4, 0, 0);
    return;
  }
  if (g_pDBSystem && !ShowQueuedMessage() && m_bStarted) {
    CString id, mess;
    CDBSystem::GetCurUser(id);
    CDBSystem::GetUserTbl("USER_MESS", mess, id);
    if (!mess.IsEmpty() && (HandleEditRightRequest() || HandleEditRightAnswer())) {
      ClearUserFlagBits(id, UFLAG_EDITREQ | UFLAG_EDITGIVEN | UFLAG_EDITREFUSED);
      CString empty;
      CDBSystem::SetUserTbl("USER_MESS", empty, id);
      CDBSystem::SetUserTbl("予備1", empty, id);
    } else {
      ConsumeNotice();
    }
  }
  // Which boxes hold photos other users have open: the box tree marks them
  // at its next idle pass.
  if (g_pDBSystem && m_bStarted) {
    CQvDBMainDoc* pDoc = GetMainDoc();
    PollHeldBoxes(CDBSystem::GetDatabase(), pDoc && pDoc->m_pCon ? (long)pDoc->m_pCon->ID() : 0);
  }
  StartFrameTimer(PD_TIMER_USERMSG, 1000);
}

void CQvDBMainApp::OnLinkTimer() {
  if (!g_pDBSystem || !CDBSystem::ProbeLink()) return;
  StopFrameTimer(PD_TIMER_LINK);
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->PostMessage(WM_USER + 4, 0, 0);
}

int CQvDBMainApp::ShowQueuedMessage() {
  CString text, from, id;
  int box = 0, kind = 0;
  CDBSystem::GetCurUser(id);
  int subno = CDBSystem::GetUserMsg(text, from, box, kind, id);
  if (subno <= 0) return 0;
  switch (kind) {
    case UMSG_UNSORTED_USER:
      m_strUnsortedUser = text;
      if (m_nReloadTime > 0) StartFrameTimer(PD_TIMER_UNSORTED, m_nReloadTime * 1000);
      return 0;
    case UMSG_UNSORTED_COUNT:
      if (CConstruction* p = CDBSystem::GetNoFillingCab()) p->SetModify(1);
      RemoveQueuedMessages(UMSG_UNSORTED_USER);
      return 0;
    case UMSG_RELEASE:
    case UMSG_CABCHANGED:
      return 0;
  }
  CDBSystem::RemoveUserMsg(subno, id);
  CString show;
  if (from == "Admini" && IsAdminMessageVouched()) {
    show.Format("『データベース管理者』からのメッセージ\n\n%s", (LPCTSTR)text);
    ShowNetMessage(show, MB_OK | MB_ICONINFORMATION);
    return 1;
  }
  CString name;
  CDBSystem::GetUserTbl("USER_NAME", name, from);
  show.Format("『%s』さんからのメッセージ\n\n%s\n\n\tすぐ返信しますか？", (LPCTSTR)name, (LPCTSTR)text);
  if (ShowNetMessage(show, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
    if (CQvDBMainDoc* pDoc = GetMainDoc()) {
      pDoc->m_strReplyText = text;
      pDoc->m_strReplyFrom = from;
    }
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_COMMAND, ID_NETUSERS, 0);
  }
  return 1;
}

void CQvDBMainApp::ConsumeNotice() {
  if (m_bDeferredNotice && !FindOpenDialog() && !IsToolWindowOpen()) {
    m_bDeferredNotice = 0;
    m_nNoticeCab = 0;
    m_bReloadPending = 1;
    if (m_nReloadTime > 0) StartFrameTimer(PD_TIMER_RELOAD, m_nReloadTime * 1000);
    return;
  }
  CString text, from, id;
  int box = 0, kind = 0;
  CDBSystem::GetCurUser(id);
  int subno = CDBSystem::GetUserMsg(text, from, box, kind, id);
  if (subno <= 0) return;
  CDBSystem::RemoveUserMsg(subno, id);
  if (kind == UMSG_RELEASE) {
    if (ShowNetMessage(text, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
      if (FindOpenDialog()) CloseOpenDialog();
      RemoveQueuedMessages(UMSG_CABCHANGED);
      CMainFrame::ClosePicPropSheets();
      if (m_pMainWnd) m_pMainWnd->SendMessage(WM_PD_RELOADCONS, 512, 0);
    }
    RemoveQueuedMessages(UMSG_RELEASE);
    return;
  }
  if (kind != UMSG_CABCHANGED) return;
  m_nNoticeCab = box;
  m_strNoticeText = text;
  m_strNoticeFrom = from;
  CQvDBMainDoc* pDoc = GetMainDoc();
  CConstruction* pCon = pDoc ? pDoc->m_pCon : nullptr;
  int cur = pDoc ? pDoc->m_nCurCab : 0;
  BOOL concernsCurrent;
  if (pCon && (pCon->GetTreeDspMode() & 0x10)) {
    // The box shown lists its sub-boxes' photos too: a change in any of them is its own.
    CCabinet* shown = cur > 0 ? pCon->FindByID(cur) : nullptr;
    concernsCurrent = box == cur || (box > 0 && shown && shown->IsChildCab(box));
  } else {
    concernsCurrent = box == 0 || box == cur;
  }
  if (!concernsCurrent && pDoc && pCon) {
    // Another box changed: only its counts in the photo box tree.
    if (CCabinet* pCab = pCon->FindByID(box)) pCab->SetModify(1);
    if (CLeftView* pLeft = pDoc->GetLeftView()) RefreshChangedCaptions(&pLeft->GetTreeCtrl(), pCon);
    return;
  }
  if (m_bReloadPending) {
    RemoveQueuedMessages(UMSG_CABCHANGED);
  } else {
    m_bReloadPending = 1;
    StopFrameTimer(PD_TIMER_RELOAD);
    if (m_nReloadTime > 0) StartFrameTimer(PD_TIMER_RELOAD, m_nReloadTime * 1000);
  }
}

// ---- Timers 104 and 105 --------------------------------------------------------------
int CQvDBMainApp::OnReloadTimer() {
  StopFrameTimer(PD_TIMER_RELOAD);
  if (!m_bReloadPending) return 0;
  if (FindOpenDialog() || IsToolWindowOpen()) {
    m_bDeferredNotice = 1;
    return 0;
  }
  CQvDBMainDoc* pDoc = GetMainDoc();
  if (!pDoc || !pDoc->GetLeftView()) return 0;
  ShowNetMessage(m_strNoticeText, MB_OK | MB_ICONINFORMATION);
  RemoveQueuedMessages(UMSG_CABCHANGED);
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_PD_RELOADCONS, 0, 0);
  return 1;
}

int CQvDBMainApp::OnUnsortedReloadTimer() {
  StopFrameTimer(PD_TIMER_UNSORTED);
  if (FindOpenDialog() || IsToolWindowOpen()) {
    StartFrameTimer(PD_TIMER_UNSORTED, m_nReloadTime * 1000);
    return 0;
  }
  CQvDBMainDoc* pDoc = GetMainDoc();
  if (!pDoc || !pDoc->GetExtView()) return 0;
  CString user;
  if (CMainFrame* pFrame = GetMainFrame()) user = pFrame->GetNetUserName();
  CString login;
  login.LoadString(IDS_LOGIN_USER);
  if (user.IsEmpty() || user == login) CDBSystem::GetCurName(user);
  if (user != m_strUnsortedUser) return 0;
  CString text;
  text.LoadString(IDS_UNSORTED_CHANGED);
  ShowNetMessage(text, MB_OK | MB_ICONINFORMATION);
  RemoveQueuedMessages(UMSG_UNSORTED_USER);
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_PD_RELOADUNSORTED, 0, 0);
  return 1;
}

// ---- Edit right ------------------------------------------------------------------------
int CQvDBMainApp::HandleEditRightRequest() {
  CString id;
  CDBSystem::GetCurUser(id);
  int flag = 0;
  CDBSystem::GetUserTbl("USER_FLAG", flag, id);
  if (!(flag & UFLAG_EDITREQ)) return 0;
  int owner = 0;
  CDBSystem::GetUserTbl("OWNER_FLAG", owner, id);
  if (!owner) return 1;
  CString requester, name, mess;
  CDBSystem::GetUserTbl("予備1", requester, id);
  CDBSystem::GetUserTbl("USER_NAME", name, requester);
  CDBSystem::GetUserTbl("USER_MESS", mess, id);
  CString text;
  text.Format("『%s』さんからのメッセージ\n\n%s\n\n権利を譲りますか？", (LPCTSTR)name, (LPCTSTR)mess);
  int answer = ShowNetMessage(text, MB_YESNO | MB_ICONINFORMATION | MB_SYSTEMMODAL);
  if (answer == IDYES) {
    BOOL tool = FALSE;
    CWnd* w = GetMessageOwner(&tool);
    if (w && w != m_pMainWnd) {
      answer = ShowNetMessage("編集権を譲りますと現在処理中のダイアログは強制的に閉じられます。このまま処理を続けてよろしいですか？",
                              MB_YESNO);
      if (answer == IDYES) w->SendMessage(WM_CLOSE);
    }
  }
  int theirCon = 0;
  CDBSystem::GetUserTbl("CON_RECNO", theirCon, requester);
  CQvDBMainDoc* pDoc = GetMainDoc();
  if (!pDoc || theirCon != pDoc->m_nCon) {
    text.Format("『%s』さんは既に工事を閉じています。", (LPCTSTR)name);
    ShowNetMessage(text, MB_OK);
    return 1;
  }
  int theirFlag = 0;
  CString reply;
  if (answer == IDYES) {
    RemoveQueuedMessages(UMSG_CABCHANGED);
    int zero = 0, one = 1;
    CDBSystem::SetUserTbl("OWNER_FLAG", zero, id);
    CDBSystem::SetUserTbl("OWNER_FLAG", one, requester);
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_PD_RELOADCONS, 0, 0);
    theirFlag = UFLAG_EDITGIVEN;
    reply = "工事編集権を譲ります。";
  } else {
    theirFlag = UFLAG_EDITREFUSED;
    reply = "都合により工事編集権を譲ることができません。";
  }
  SetUserAnswer(requester, theirFlag, reply, id);
  return 1;
}

int CQvDBMainApp::HandleEditRightAnswer() {
  CString id;
  CDBSystem::GetCurUser(id);
  int flag = 0;
  CDBSystem::GetUserTbl("USER_FLAG", flag, id);
  if (!(flag & (UFLAG_EDITGIVEN | UFLAG_EDITREFUSED))) return 0;
  CString from, name, mess;
  CDBSystem::GetUserTbl("予備1", from, id);
  CDBSystem::GetUserTbl("USER_NAME", name, from);
  CDBSystem::GetUserTbl("USER_MESS", mess, id);
  CString text;
  text.Format("『%s』さんからのメッセージ\n\n%s", (LPCTSTR)name, (LPCTSTR)mess);
  ShowNetMessage(text, MB_OK | MB_ICONINFORMATION);
  if (FindOpenDialog() || IsToolWindowOpen()) CloseOpenDialog();
  if (flag == UFLAG_EDITGIVEN) {
    RemoveQueuedMessages(UMSG_CABCHANGED);
    CMainFrame::ClosePicPropSheets();
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_PD_RELOADCONS, 128, 0);
  }
  return 1;
}

void CQvDBMainApp::RemoveQueuedMessages(int nKind) {
  CString id;
  CDBSystem::GetCurUser(id);
  int last = -1;
  // Walks the head of the queue; a message of another kind at the head ends
  // the walk (it comes back as the same number twice).
  for (;;) {
    CString text, from;
    int box = 0, kind = 0;
    int subno = CDBSystem::GetUserMsg(text, from, box, kind, id);
    if (subno <= 0 || subno == last) break;
    last = subno;
    if (kind == nKind) CDBSystem::RemoveUserMsg(subno, id);
  }
}

// ---- Change notices ---------------------------------------------------------------------
void CQvDBMainApp::SendChangeNotice(CChangeNotice& notice) {
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame || !pFrame->GetSafeHwnd()) return;
  void* view = pFrame->GetChangeView(pFrame->GetSafeHwnd());
  if (!view) return;  // no block of our own: nothing is written
  // The pause before a notice goes out to the other frames; without a block
  // of our own nothing goes out, and nothing waits.
  ::Sleep(300);
  // A block holds at most 510 items: longer notices go out in parts.
  INT_PTR total = notice.m_aryItems.GetSize();
  INT_PTR done = 0;
  do {
    CChangeNotice part(notice.m_nEnt, notice.m_nCon);
    for (INT_PTR i = done; i < total && i < done + CHANGE_MAX_ITEMS; i++) part.m_aryItems.Add(notice.m_aryItems[i]);
    done += part.m_aryItems.GetSize();
    DWORD len = 0;
    void* block = part.WriteBlock(len);
    memcpy(view, block, len);
    free(block);
    pFrame->BroadcastToFrames(WM_PD_CHANGENOTICE, 0, (LPARAM)pFrame->GetSafeHwnd());
  } while (done < total);
}

void CQvDBMainApp::ApplyChangeNotice(const void* pBlock, DWORD dwSize) {
  if (!pBlock || dwSize < 16) return;
  DWORD len = 0;
  memcpy(&len, pBlock, 4);
  // The stated length must fit the block it came in.
  if (len > dwSize || len > CHANGE_BLOCK_SIZE) return;
  CChangeNotice notice;
  if (!notice.ReadBlock(pBlock, len)) return;
  if (CQvDBMainDoc* pDoc = GetMainDoc()) pDoc->OnBoxChangeNotice(notice);
}
