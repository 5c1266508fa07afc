// The document: opening and closing the open construction, the views, the
// current box, bulk updates and the small commands of the whole document.
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <FieldHistory.h>
#include <SiteFields.h>
#include <SiteFieldsDlgs.h>
#include <dbms/odbc.h>

#include <cstdlib>

#include "DocCommands.h"
#include "ExtView.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainView.h"
#include "resource.h"

// Keeps at most one construction open and leads the views from it to the next. Opening first
// closes what is open, looks up the business and then the construction in it, reads field
// definitions, root box, access marks and edit right, and only then updates the views. Closing
// goes the other way: whatever still uses the construction ends first, then the construction and
// its business are let go and the ids return to 0. Box lookups cover both the open construction
// and the unsorted boxes, which are held separately.
IMPLEMENT_DYNCREATE(CQvDBMainDoc, CDocument)

CQvDBMainDoc::CQvDBMainDoc() {
  m_pMainFrame = nullptr;
  m_nLockUpdate = 0;
  m_nEnt = m_nCon = 0;
  m_pEnt = nullptr;
  m_pCon = nullptr;
  // The unsorted boxes are read when a construction opens, which shows them.
  m_pNoFilling = CDBSystem::GetNoFillingCab();
  if (m_pNoFilling) {
    CString name;
    CDBSystem::GetCurName(name);
    m_pNoFilling->SetNoFillingUser(name);
  }
  m_nCurCab = m_nRootCab = 0;
  m_pLastTree = nullptr;
  m_bCabChanged = 0;
  m_pQuery = nullptr;
  m_nPrevKind = -1;
  m_pPhotoPrint = m_pListPrint = m_pThumbPrint = nullptr;
  // The option lands in bit 0x10, so a value of 1 gives 0x10. The low four bits start clear and
  // are cleared again at each opening.
  m_nDispFlags = MainOption.m_nTreeDspMode * 16;
  m_nTransferCount = 0;
  m_nFirstMovedPos = -1;
  m_bReadOnly = 0;
  // The class tabs are made when the first construction opens (its
  // standard names them).
}

CQvDBMainDoc::~CQvDBMainDoc() {
  // A document that goes with its construction open gives the construction
  // back (its user-table registration and its access marks with it), and
  // lets go of the unsorted boxes it read.
  if (m_pCon) CloseConstruction(1);
  if (m_pNoFilling && m_pNoFilling->IsInit()) m_pNoFilling->Exit();
  // The tab objects belong to the document; RemoveAll alone would drop just the pointers.
  for (INT_PTR i = 0; i < m_aryTabs.GetSize(); i++) delete m_aryTabs[i];
  m_aryTabs.RemoveAll();
}

BOOL CQvDBMainDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return FALSE;
  SetTitle("");
  return TRUE;
}

// The caption counts only while a main window exists; the fallback shows the application's own
// title.
int CQvDBMainDoc::DocMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszCaption) {
  CWnd* owner = AfxGetMainWnd();
  if (owner && owner->GetSafeHwnd())
    return owner->MessageBox(lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
  return AfxMessageBox(lpszText, nType);
}

// ---- Views ------------------------------------------------------------------------
template <class T>
static T* FindView(CDocument* pDoc) {
  // Yields the first attached view of the wanted type, or null when there is none, which is why
  // callers test the result.
  POSITION pos = pDoc->GetFirstViewPosition();
  while (pos) {
    CView* v = pDoc->GetNextView(pos);
    if (T* t = dynamic_cast<T*>(v)) return t;
  }
  return nullptr;
}
CQvDBMainView* CQvDBMainDoc::GetMainView() { return FindView<CQvDBMainView>(this); }
CLeftView* CQvDBMainDoc::GetLeftView() { return FindView<CLeftView>(this); }
CExtView* CQvDBMainDoc::GetExtView() { return FindView<CExtView>(this); }

void CQvDBMainDoc::SetCurrentCab(int nCab) {
  if (nCab == m_nCurCab) return;
  // Stored before the update so that views asking for the current box during it get the new one.
  m_nCurCab = nCab;
  m_bCabChanged = 1;
  UpdateAllViews(nullptr, PD_HINT_NONE);
}

BOOL CQvDBMainDoc::IsNoFillingCab(int nCab) {
  return m_pNoFilling && nCab > 0 && m_pNoFilling->FindByID(nCab) != nullptr;
}

CCabinet* CQvDBMainDoc::FindCab(int nCab) {
  if (nCab <= 0) return nullptr;
  // The open construction is searched first, so an id present in both places means its box and not
  // the unsorted one.
  if (m_pCon) {
    if (CCabinet* p = m_pCon->FindByID(nCab)) return p;
  }
  return m_pNoFilling ? m_pNoFilling->FindByID(nCab) : nullptr;
}

// ---- Messages --------------------------------------------------------------------
CString CQvDBMainDoc::AccessMessage(int nAccess, LPCTSTR who, LPCTSTR what) {
  static const struct {
    int bit;
    UINT id;
  } kAccess[] = {{ACCESS_BACKUP, IDS_ACC_BACKUP},         {ACCESS_RESTORE, IDS_ACC_RESTORE},
                 {ACCESS_DELIVERY, IDS_ACC_DELIVERY},     {ACCESS_IMPORT, IDS_ACC_IMPORT},
                 {ACCESS_CONDELETE, IDS_ACC_CONDELETE},   {ACCESS_PRINT, IDS_ACC_PRINT},
                 {ACCESS_OLDCONV, IDS_ACC_OLDCONV},       {ACCESS_DATAIMPORT, IDS_ACC_DATAIMPORT},
                 {ACCESS_CLASSCHANGE, IDS_ACC_CLASSCHANGE}, {ACCESS_DATECHECK, IDS_ACC_DATECHECK},
                 {ACCESS_INFOCHECK, IDS_ACC_INFOCHECK}};
  // The text used when no table entry matches. With several marks set the table order decides:
  // backup and print together give the backup text.
  UINT id = IDS_ACC_CABCREATE;
  for (const auto& a : kAccess)
    if (nAccess & a.bit) {
      id = a.id;
      break;
    }
  CString fmt, text;
  fmt.LoadString(id);
  text.Format(fmt, who, what);
  return text;
}

CString CQvDBMainDoc::CabChangedText() {
  CString name, fmt, text;
  CDBSystem::GetCurName(name);
  fmt.LoadString(IDS_CAB_CHANGED);
  // The cast is needed because Format takes variable arguments and expects a plain string pointer
  // there.
  text.Format(fmt, (LPCTSTR)("『" + name + "』さん"));
  return text;
}

// The access marks of a construction as stored now.
int CQvDBMainDoc::ReadAccess(CConstruction* pCon) {
  CDatabase* db = CDBSystem::GetDatabase();
  if (!pCon || !db || !db->IsOpen()) return 0;
  try {
    auto v = dbms::QueryValue(db->m_hdbc, "SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = ?",
                              {(int)pCon->ID()});
    return v ? atoi(v->c_str()) : 0;
  } catch (const dbms::Error&) {
    return 0;
  }
}

// ---- Opening and closing -------------------------------------------------------
void CQvDBMainDoc::OpenConstruction(int nEnt, int nCon) {
  if (!g_pDBSystem) return;
  // Both flags must be worked out before the close below, which zeroes the ids. With 3/12 open,
  // asking for 3/12 gives reopen and not other; asking for 3/15 gives the reverse. Negative stored
  // ids count as a reopen whatever is asked for, and then both flags can be true.
  BOOL bReopen = (m_nEnt < 0 && m_nCon < 0) || (m_nEnt == nEnt && m_nCon == nCon);
  BOOL bOther = !(m_nEnt == nEnt && m_nCon == nCon);
  // Fails only when another construction is asked for while an album is open; the old construction
  // then stays as it was.
  if (!CloseConstruction(bOther ? 1 : 0)) return;

  m_pMainFrame = QvApp()->GetMainFrame();
  m_nEnt = nEnt;
  m_nCon = nCon;
  m_pEnt = g_pDBSystem->FindByID(nEnt);
  if (!m_pEnt) {
    m_nEnt = m_nCon = 0;
    return;
  }
  m_pEnt->Init(0);
  m_pCon = m_pEnt->FindByID(nCon);
  if (!m_pCon) {
    // Balances the Init above, since CloseConstruction is not used on this path.
    m_pEnt->Exit();
    m_pEnt = nullptr;
    m_nEnt = m_nCon = 0;
    return;
  }
  // From here on a failed opening is undone through CloseConstruction, which ends the user-table
  // registration before the construction itself.
  m_pCon->InitUserTable();
  m_pCon->Init(1, 1);

  // The field definitions of the construction's standard.
  CKijyunArray& kijyun = CSiteFieldsNameDef::GetKijyunArray();
  int idx = m_pCon->GetKijyunNo();
  CString defFile;
  // A standard number outside the array leaves the name empty, and the opening then ends without a
  // message.
  if (idx >= 0 && idx < kijyun.GetSize()) defFile = kijyun[idx].strFile;
  if (defFile.IsEmpty()) {
    CloseConstruction(1);
    return;
  }
  CSiteFieldsNameDef::InitFieldName(CSiteFieldsNameDef::GetDefFolder() + defFile);
  // The classifications of this standard replace the last ones in the class history.
  g_fieldHistory.AddStandardItems();
  MainOption.SelectListsForKind(m_pCon->GetEnterKbn());

  // The unsorted boxes are read afresh for a different construction; a reopen keeps those already
  // loaded.
  if (!bReopen && m_pNoFilling) {
    m_pNoFilling->Exit();
    m_pNoFilling->Init(1, 1);
  }
  SetTitle(m_pCon->Name());

  CCabinet* pRoot = m_pCon->RootCab();
  if (!pRoot) {
    CString text;
    text.Format("工事『%s』はデータの一部が破損しているため開けません。\n工事一覧で「工事の削除」を実行するか、"
                "データベースユーティリティで「写真情報の修復」を実行してください。",
                (LPCTSTR)m_pCon->Name());
    DocMessageBox(text, MB_OK | MB_ICONSTOP);
    CloseConstruction(1);
    return;
  }
  m_nCurCab = m_nRootCab = (int)pRoot->ID();
  COLORREF bk = ::GetSysColor(g_pDBSystem->IsDBLock() ? COLOR_BTNFACE : COLOR_WINDOW);
  CLeftView* pLeft = GetLeftView();
  CExtView* pExt = GetExtView();
  if (pLeft) pLeft->GetTreeCtrl().SetBkColor(bk);
  if (pExt) pExt->GetTreeCtrl().SetBkColor(bk);

  CQvDBMainView* pView = GetMainView();
  if (!bReopen) {
    if (m_aryTabs.GetSize() > 0) m_strCurTabKey = m_aryTabs[0]->strKey;
    if (pView) {
      if (CTabCtrl* tab = pView->GetTabCtrl()) tab->SetCurSel(0);
      // Set by hand because SetCurSel sends no selection notification to the tab's parent.
      pView->m_nCurTab = 0;
    }
  }
  // A reload or notice still waiting from before is dropped, as the construction has just been
  // read.
  QvApp()->m_bReloadPending = 0;
  QvApp()->m_bDeferredNotice = 0;

  // Only marks within the open mask refuse the opening; others stored in the same column are
  // ignored here.
  int access = ReadAccess(m_pCon) & ACCESS_OPEN_MASK;
  if (access) {
    DocMessageBox(AccessMessage(access, "他のユーザ", "指定の工事を開くこと"), MB_OK);
    SetTitle("");
    CloseConstruction(1);
    return;
  }
  if (m_pMainFrame && m_pMainFrame->GetNetUserIndex() > 0 && pExt)
    pExt->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_BTNFACE));

  // Edit right.
  int lockAdd = CDBSystem::IsLock(0), lockUpd = CDBSystem::IsLock(1), lockDel = CDBSystem::IsLock(2);
  CString locked;
  if (lockAdd) locked += "「追加」";
  if (lockUpd) locked += "「更新」";
  if (lockDel) locked += "「削除」";
  // Read-only needs all three locks or a missing edit right. With adding and updating locked but
  // deleting free, the construction stays editable and the user is only told of the two limits.
  m_bReadOnly = !m_pCon->CanEdit(0) || (lockAdd && lockUpd && lockDel);
  CString fmt, text;
  if (m_bReadOnly) {
    if (pLeft) pLeft->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_BTNFACE));
    // A plain reload of the same construction skips the message, so it is not repeated at each
    // refresh.
    if (bOther) {
      m_pCon->CountPictureAll();
      // Chooses the explanation: either the user's own row gives up its owner flag and the text
      // lists the locked rights, or the text names the present owner.
      if (m_pCon->CanEdit(1)) {
        int zero = 0;
        CString id;
        CDBSystem::GetCurUser(id);
        CDBSystem::SetUserTbl("OWNER_FLAG", zero, id);
        fmt.LoadString(IDS_NO_EDIT_RIGHT);
        text.Format(fmt, (LPCTSTR)locked);
      } else {
        CString owner;
        m_pCon->GetOwnerName(owner);
        fmt.LoadString(IDS_OTHER_EDITING);
        text.Format(fmt, (LPCTSTR)owner);
      }
      DocMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
  } else {
    if (bOther && !locked.IsEmpty()) {
      fmt.LoadString(IDS_RIGHTS_LIMITED);
      text.Format(fmt, (LPCTSTR)locked);
      DocMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    if (pLeft) pLeft->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_WINDOW));
  }

  if (!bReopen && pExt) pExt->Rebuild();
  // A negative saved mode means there is nothing to restore.
  if (pView && pView->m_nSavedViewMode >= 0 && pView->m_nSavedViewMode != pView->m_nViewMode)
    pView->m_nViewMode = pView->m_nSavedViewMode;
  // The box tree opens on its first tab: no narrowing, and the photos of
  // the sub-boxes shown as the display flags (the option) say.
  m_nDispFlags &= ~0x0F;
  // Replaces the low five bits and keeps the higher ones. A tree mode of 0x23 with display flags
  // 0x12 gives flags 0x10 and a tree mode of 0x30.
  m_pCon->SetTreeDspMode((m_pCon->GetTreeDspMode() & ~0x1F) | (m_nDispFlags & 0x10));
  if (pLeft) pLeft->ShowFirstTab();

  int kind = m_pCon->GetEnterKbn();
  auto special = [](int k) { return k == 4 || k == 7 || k == 8 || k == 9 || k == 10; };
  LPARAM hint = bReopen ? PD_HINT_RELOAD : PD_HINT_NONE;
  // Moving into or out of one of the special kinds forces a full reload: 4 to 1 does, 1 to 2 does
  // not. The initial previous kind of -1 is not special, so a first opening is judged by the new
  // kind alone.
  if (kind != m_nPrevKind && (special(kind) || special(m_nPrevKind))) hint = PD_HINT_RELOAD;
  if (m_aryTabs.GetSize() == 0) hint = PD_HINT_RELOAD;
  m_nPrevKind = kind;
  UpdateAllViews(nullptr, hint);
  if (pLeft) {
    pLeft->SetFocus();
    if (m_pMainFrame) m_pMainFrame->SetActiveView(pLeft);
  }
}

// Returns FALSE, with nothing changed, only when bCheck is set and an album is open. With bCheck 0
// the album test is skipped and the views get a reload hint. It may also be called with nothing
// open.
BOOL CQvDBMainDoc::CloseConstruction(int bCheck) {
  if (bCheck && m_pCon && m_pCon->IsAlbumOpen(1)) return FALSE;
  // A photo information sheet open over the construction (a change notice
  // reloads it while the sheet is up) lets go of its photos first: its
  // pages clear their lock when they lose the focus, and must not read a
  // record deleted here.
  CMainFrame::ClosePicPropSheets();
  CQvDBMainView* pView = GetMainView();
  // An open print preview ends while its construction is still ours, so the
  // print mark it holds is cleared on that construction.
  if (pView) pView->EndPrintPreview();
  CLeftView* pLeft = GetLeftView();
  if (pLeft) pLeft->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_WINDOW));
  if (pView) pView->ClearView();
  if (m_pQuery) {
    // The search window and its result end with the construction.
    if (g_toolDialogs.SearchReset) g_toolDialogs.SearchReset(this, 1);
    m_pQuery = nullptr;
  }
  if (pView && pView->m_nViewMode == 3 && pView->m_nLockedCab > 0) {
    // The lock must go before the construction is released below, because FindCab looks for the
    // box in it.
    if (CCabinet* pCab = FindCab(pView->m_nLockedCab)) pCab->ClearLock();
    pView->m_nLockedCab = 0;
  }
  if (m_pCon) {
    m_pCon->ExitUserTable();
    // The construction was obtained from the business, so it is ended first.
    m_pCon->Exit();
    m_pCon = nullptr;
  }
  if (m_pEnt) {
    m_pEnt->Exit();
    m_pEnt = nullptr;
  }
  SetTitle("");
  // Worked out while the ids still hold their old values; the next lines reset them.
  LPARAM hint = ((m_nEnt < 0 && m_nCon < 0) || !bCheck) ? PD_HINT_RELOAD : PD_HINT_NONE;
  m_nCurCab = 0;
  m_nEnt = m_nCon = 0;
  m_bReadOnly = 0;
  // The views are told last, when the document already shows no construction and no current box.
  UpdateAllViews(nullptr, hint);
  return TRUE;
}

int CQvDBMainDoc::ShowConstructionInfo(int nMode, BOOL markMissing) {
  CDlgTreeConInfo dlg(g_pDBSystem, nMode, AfxGetMainWnd());
  dlg.m_bMarkMissing = markMissing;
  return dlg.ShowInfo(m_pEnt, m_pCon);
}

int CQvDBMainDoc::BeginLockUpdate() {
  // Calls nest: only the first one stops the redrawing, and it resumes when the count is back at
  // 0. Two begins therefore need two ends. The view mode commands stay disabled meanwhile.
  if (++m_nLockUpdate == 1) {
    AfxGetApp()->BeginWaitCursor();
    if (CLeftView* p = GetLeftView()) p->SetRedraw(FALSE);
    if (CQvDBMainView* p = GetMainView()) p->SetRedraw(FALSE);
  }
  return m_nLockUpdate;
}

int CQvDBMainDoc::EndLockUpdate() {
  if (m_nLockUpdate > 0) m_nLockUpdate--;
  if (m_nLockUpdate == 0) {
    AfxGetApp()->EndWaitCursor();
    if (CLeftView* p = GetLeftView()) p->SetRedraw(TRUE);
    if (CQvDBMainView* p = GetMainView()) p->SetRedraw(TRUE);
  }
  return m_nLockUpdate;
}

// ---- Commands of the whole document -----------------------------------------------
void CQvDBMainDoc::OnCloseCons() {
  if (CloseConstruction(1)) SetTitle("");
}

void CQvDBMainDoc::OnConsInfo() {
  if (!m_pCon) return;
  if (ShowConstructionInfo(MainOption.m_nPhotoConst == 0 ? 1 : 0) == 1) {
    // A result of 1 marks the root box as modified and takes the title from the construction
    // again, so a changed name shows.
    if (CCabinet* pRoot = m_pCon->RootCab()) pRoot->SetModify(1);
    SetTitle(m_pCon->Name());
  }
}

void CQvDBMainDoc::SetViewMode(int nMode) {
  if (CQvDBMainView* pView = GetMainView()) pView->SetViewMode(nMode);
}
void CQvDBMainDoc::OnViewLarge() { SetViewMode(0); }
void CQvDBMainDoc::OnViewMedium() { SetViewMode(1); }
void CQvDBMainDoc::OnViewSmall() { SetViewMode(2); }
void CQvDBMainDoc::OnViewList() { SetViewMode(3); }
void CQvDBMainDoc::OnUpdateViewMode(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pCon && m_nCurCab > 0 && m_nLockUpdate == 0);
  CQvDBMainView* pView = GetMainView();
  int mode = pView ? pView->m_nViewMode : -1;
  // Commands other than these three get -2 and their check mark is left alone. It differs from the
  // -1 used when there is no main view.
  int mine = pCmdUI->m_nID == ID_VIEW_LARGE ? 0 : pCmdUI->m_nID == ID_VIEW_MEDIUM ? 1 : pCmdUI->m_nID == ID_VIEW_SMALL ? 2 : -2;
  if (mine >= 0) pCmdUI->SetCheck(mode == mine);
}

void CQvDBMainDoc::OnSearch() {
  // The search tool is a hook that may be unset; the command then does nothing.
  if (g_toolDialogs.Search) g_toolDialogs.Search(this);
}

void CQvDBMainDoc::OnCreateFromCsv() {
  CFileDialog dlg(TRUE, ".csv", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                  "CSVﾌｧｲﾙ(*.csv)|*.csv|全てのﾌｧｲﾙ(*.*)|*.*|", AfxGetMainWnd());
  if (dlg.DoModal() != IDOK) return;
  g_pDBSystem->CreateFromCSV(dlg.GetPathName(), 0);
}
