/*
 * Gives the exchange dialogs their GUI helpers: running functions on the GUI thread, filling check
 * lists from node trees, a batched log and progress feed, and window layout. Work from another
 * thread travels as a heap-allocated function inside a WM_EXCHANGE_UI message, which the dialog
 * hands to RunPostedUi to run and free. LogFeed queues log lines, progress and functions under one
 * mutex, posts a single wake-up per batch, and lets Flush apply the batch in order on the GUI
 * thread. A dialog calls SetupColumns before FillRows, because the column titles are the names by
 * which FillRows looks up each row's texts.
 */
#include "ExchangeUi.h"

#include <cstring>
#include <memory>

#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace exchange {

// Ownership of the heap copy passes to the message once it is posted; RunPostedUi deletes it, and
// a failed post deletes it here. Without a window the function runs at once on the GUI thread and
// is dropped on any other thread, so callers can't count on it having run.
void PostUi(CWnd* pDlg, std::function<void()> fn) {
  HWND hWnd = pDlg ? pDlg->GetSafeHwnd() : nullptr;
  if (!hWnd || !::IsWindow(hWnd)) {
    if (AfxIsGuiThread()) fn();
    return;
  }
  auto* p = new std::function<void()>(std::move(fn));
  if (!::PostMessage(hWnd, WM_EXCHANGE_UI, 0, reinterpret_cast<LPARAM>(p))) delete p;
}

// The unique_ptr frees the function even if it throws, so one lParam may be passed in only once.
LRESULT RunPostedUi(LPARAM lParam) {
  std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lParam));
  if (fn && *fn) (*fn)();
  return 0;
}

// The calling thread's own main window is preferred; the application's is the fallback for threads
// that have none. The result is null when that window is of another class.
CMainFrameBase* CurrentFrame() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->m_pMainWnd : nullptr;
  if (!pMain) {
    CWinApp* pApp = AfxGetApp();
    pMain = pApp ? pApp->m_pMainWnd : nullptr;
  }
  return dynamic_cast<CMainFrameBase*>(pMain);
}

CBaseDoc* CurrentDoc() {
  CMainFrameBase* pFrame = CurrentFrame();
  return pFrame ? pFrame->GetDoc() : nullptr;
}

namespace {

CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

CString ChildText(CNodeOb* pNode, const CString& strName) {
  CString s;
  if (pNode) pNode->GetChildText(strName, &s);
  return s;
}

// The alignment keywords of a column definition; any other gives left.
int ColumnFormat(const CString& strKey) {
  if (strKey == "LVCFMT_RIGHT") return LVCFMT_RIGHT;
  if (strKey == "LVCFMT_CENTER") return LVCFMT_CENTER;
  return LVCFMT_LEFT;
}

bool IsElement(CNodeOb* p) { return p && p->GetNodeType() == CNodeOb::NODE_ELEMENT; }

// The name and extension of a path written with either separator.
CString FileNamePart(const CString& strPath) {
  int n = strPath.GetLength();
  const unsigned char* s = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strPath));
  int last = -1;
  for (int k = 0; k < n; ++k) {
    // A double-byte character is skipped whole because its second byte can equal a backslash, as
    // in 表 (0x95 0x5C) in code page 932. For "C:\data\a.pdf" the last separator is at 7 and Mid(8)
    // gives "a.pdf"; with no separator, last stays -1 and the whole text is returned.
    if (_ismbblead(s[k]) && k + 1 < n) {
      ++k;
      continue;
    }
    if (s[k] == '\\' || s[k] == '/' || s[k] == ':') last = k;
  }
  return strPath.Mid(last + 1);
}

CString ColumnTitle(CListCtrl& list, int nCol) {
  char szText[256] = "";
  LVCOLUMN col;
  memset(&col, 0, sizeof col);
  col.mask = LVCF_TEXT;
  col.pszText = szText;
  col.cchTextMax = 255;
  if (!list.GetColumn(nCol, &col)) return CString();
  return CString(col.pszText ? col.pszText : "");
}

}  // namespace

// The definition is the child named strDataName under the list data's element whose data_name is
// "data_import". On FALSE neither the list nor strBinderFile has been touched.
BOOL SetupColumns(CListCtrl& list, CBaseDoc* pDoc, const CString& strDataName, CString& strBinderFile) {
  CNodeOb* pList = pDoc ? pDoc->GetListData() : nullptr;
  if (!pList) return FALSE;
  CNodeOb* pImport = nullptr;
  for (int i = 0; i < pList->GetChildCnt() && !pImport; ++i) {
    CNodeOb* c = pList->GetChild(i);
    if (IsElement(c) && Att(c, "data_name") == "data_import") pImport = c;
  }
  CNodeOb* pDef = pImport && !strDataName.IsEmpty() ? pImport->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  if (!pDef) return FALSE;
  strBinderFile = Att(pDef, "filen_name");
  int nCol = 0;
  for (int i = 0; i < pDef->GetChildCnt(); ++i) {
    CNodeOb* c = pDef->GetChild(i);
    if (!IsElement(c)) continue;
    list.InsertColumn(nCol++, Att(c, "name"), ColumnFormat(Att(c, "format")), atoi(Att(c, "width")));
  }
  return TRUE;
}

// Each row's item data is a bare pointer into pNode's tree, so the rows must be deleted before
// that tree is.
int FillRows(CListCtrl& list, CNodeOb* pNode, BOOL bExport) {
  if (!pNode) return 0;
  int nCols = list.GetHeaderCtrl() ? list.GetHeaderCtrl()->GetItemCount() : 0;
  // Every row ends checked: with check boxes a row is made checked, rather
  // than checked again after it is made.
  const bool bChecks = (list.GetExtendedStyle() & LVS_EX_CHECKBOXES) != 0;
  auto insertRow = [&list, bChecks](int nAt, const CString& strText) {
    LVITEM item;
    memset(&item, 0, sizeof item);
    item.mask = LVIF_TEXT | (bChecks ? LVIF_STATE : 0);
    item.iItem = nAt;
    item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(strText));
    // State image 2 is the checked box and 1 the unchecked one.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return list.InsertItem(&item);
  };
  if (pNode->GetChild("サブフォルダ情報")) {
    // Other documents kept in sub-folders: one row per document, with its
    // sub-folder's Japanese name beside it.
    for (int i = 0; i < pNode->GetChildCnt(); ++i) {
      CNodeOb* pSub = pNode->GetChild(i);
      if (!IsElement(pSub) || pSub->EleName() != "サブフォルダ情報") continue;
      CString strSub = ChildText(pSub, "その他サブフォルダ日本語名");
      for (int j = 0; j < pSub->GetChildCnt(); ++j) {
        CNodeOb* pDocNode = pSub->GetChild(j);
        if (!IsElement(pDocNode) || pDocNode->EleName() != "その他資料情報") continue;
        CString strName = ChildText(pDocNode, "資料名");
        if (strName.IsEmpty()) continue;
        int nRow = insertRow(list.GetItemCount(), strName);
        list.SetItemText(nRow, 1, strSub);
        list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pDocNode));
      }
    }
  } else {
    // Titles are read once up front, since they serve every record as the names of the children to
    // show.
    std::vector<CString> titles;
    for (int c = 0; c < nCols; ++c) titles.push_back(ColumnTitle(list, c));
    for (int i = 0; i < pNode->GetChildCnt(); ++i) {
      CNodeOb* pItem = pNode->GetChild(i);
      if (!IsElement(pItem)) continue;
      int nRow = -1;
      for (int c = 0; c < nCols; ++c) {
        const CString& strTitle = titles[c];
        CString strText;
        if (bExport && strTitle == "ファイル名")
          strText = FileNamePart(ChildText(pItem, "file_path"));
        else
          strText = ChildText(pItem, strTitle);
        if (c == 0) {
          // A record without text for the first column gets no row: nRow stays -1 and the
          // remaining columns are not looked up.
          if (strText.IsEmpty()) break;
          // Rows keep the order of the children; the index never passes
          // the rows already made.
          int nAt = i < list.GetItemCount() ? i : list.GetItemCount();
          nRow = insertRow(nAt, strText);
          if (bExport) list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pItem));
        } else {
          list.SetItemText(nRow, c, strText);
        }
      }
      if (nRow >= 0 && !bExport) list.SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pItem));
    }
  }
  // The count covers the whole list, including rows present before the call, so it equals the rows
  // added only if the list started empty.
  int n = list.GetItemCount();
  for (int i = 0; i < n; ++i)
    if (!list.GetCheck(i)) list.SetCheck(i, TRUE);
  return n;
}

namespace {

// A log text with the edit's line breaks.
CString LogText(const CString& strText) {
  // Existing CR LF pairs are reduced to LF first; otherwise the second replacement would turn them
  // into CR CR LF.
  CString s = strText;
  s.Replace("\r\n", "\n");
  s.Replace("\n", "\r\n");
  return s;
}

// Puts text at the end whatever the caret's place; the edit scrolls to its
// caret, so the newest line shows.
void AppendToEnd(CEdit& log, const CString& s) {
  int nEnd = log.GetWindowTextLength();
  log.SetSel(nEnd, nEnd);
  log.ReplaceSel(s);
}

}  // namespace

void AppendLog(CEdit& log, const CString& strText) {
  if (!log.GetSafeHwnd()) return;
  AppendToEnd(log, LogText(strText));
}

LogFeed::~LogFeed() { Stop(); }

void LogFeed::Add(const CString& strText, int nPos, int nTotal) { Queue({strText, nPos, nTotal, nullptr}); }

void LogFeed::Post(std::function<void()> fn) { Queue({CString(), 0, 0, std::move(fn)}); }

// Only the first step after a flush posts a wake-up; later ones just join the batch while m_posted
// is set. The post happens outside the lock because PostUi may call Posted directly, and Flush
// locks the same mutex.
void LogFeed::Queue(Step step) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.push_back(std::move(step));
    if (m_posted) return;
    m_posted = true;
  }
  PostUi(&m_dlg, [this] { Posted(); });
}

// Limits repainting to about once per kInterval: if 30 ms have passed since the last flush, the
// timer is set for the remaining kInterval minus 30 ms. A remainder under one millisecond
// truncates to 0 and is raised to 1. If no timer can be had, the batch is shown immediately.
void LogFeed::Posted() {
  const auto wait = std::chrono::milliseconds(kInterval) - (Clock::now() - m_shown);
  HWND hWnd = m_dlg.GetSafeHwnd();
  if (wait <= Clock::duration::zero() || !hWnd) {
    Flush();
    return;
  }
  // Shown soon, with whatever has come in by then.
  if (!m_timer) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    m_timer = ::SetTimer(hWnd, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(ms < 1 ? 1 : ms), OnTimer) != 0;
    if (!m_timer) Flush();
  }
}

// The line goes through the queue rather than straight to the log, so lines queued earlier by a
// worker come out before it. It flushes on the calling thread and therefore belongs on the GUI
// thread.
void LogFeed::Show(const CString& strText, int nPos, int nTotal) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.push_back({strText, nPos, nTotal, nullptr});
  }
  Flush();
}

// From a worker this blocks until the GUI thread has flushed, so that thread must keep handling
// messages meanwhile. The wait is also what lets the function refer to the local bRan.
void LogFeed::Sync() {
  if (AfxIsGuiThread()) {
    Flush();
    return;
  }
  HWND hWnd = m_dlg.GetSafeHwnd();
  if (!hWnd || !::IsWindow(hWnd)) return;
  // Run on the GUI thread by the dialog's handler, which frees it; freed
  // here when the window was gone before the handler could run.
  bool bRan = false;
  auto* fn = new std::function<void()>([this, &bRan] {
    bRan = true;
    Flush();
  });
  ::SendMessage(hWnd, WM_EXCHANGE_UI, 0, reinterpret_cast<LPARAM>(fn));
  if (!bRan) delete fn;
}

// The timer's id is the feed's address, which is how this static callback finds its object; the
// timer must be killed before the feed goes away.
void CALLBACK LogFeed::OnTimer(HWND, UINT, UINT_PTR nId, DWORD) { reinterpret_cast<LogFeed*>(nId)->Flush(); }

// Cancels only the delayed flush; steps still pending stay queued and are not shown.
void LogFeed::Stop() {
  if (!m_timer) return;
  if (HWND hWnd = m_dlg.GetSafeHwnd()) ::KillTimer(hWnd, reinterpret_cast<UINT_PTR>(this));
  m_timer = false;
}

void LogFeed::Flush() {
  // Killing the timer here makes it fire once per batch, though Windows timers repeat.
  Stop();
  std::vector<Step> steps;
  {
    // The batch is taken and m_posted cleared under one lock, so a step added afterwards posts its
    // own wake-up. The steps then run unlocked, which lets a queued function add steps itself.
    std::lock_guard<std::mutex> guard(m_lock);
    steps.swap(m_pending);
    m_posted = false;
  }
  m_shown = Clock::now();
  if (steps.empty()) return;
  // The lines of the batch go to the log in one change, then the bar moves
  // once to where the last of them put it; a change queued among them runs
  // after the lines before it. What shows after the batch is what one change
  // per call would have left.
  const bool bLog = m_log.GetSafeHwnd() != nullptr;
  int nTarget = m_bar.GetPos();
  CString strText;
  auto show = [&] {
    if (!strText.IsEmpty()) AppendToEnd(m_log, strText);
    strText.Empty();
    if (nTarget > m_bar.GetPos()) StepProgressTo(m_bar, nTarget);
  };
  for (const Step& step : steps) {
    if (step.fn) {
      show();
      step.fn();
      // The function may have moved or reset the bar, so the target restarts from where the bar
      // now stands.
      nTarget = m_bar.GetPos();
      continue;
    }
    nTarget = ProgressTarget(nTarget, step.pos, step.total);
    if (bLog) strText += LogText(step.text);
  }
  show();
}

void StepProgressTo(CProgressCtrl& bar, int n) {
  if (!bar.GetSafeHwnd()) return;
  // Zero is the only value that moves the bar back; any other target at or below the current
  // position is ignored.
  if (n == 0) {
    bar.SetPos(0);
    return;
  }
  bar.SetStep(1);
  if (bar.GetPos() >= n) return;
  // Each step would paint the bar again: it paints once, at the end.
  bar.SetRedraw(FALSE);
  // The guard ends the loop when the bar can't reach n, for instance because n lies above its
  // range.
  int nGuard = 0;
  while (bar.GetPos() < n && nGuard++ < 1000) bar.StepIt();
  bar.SetRedraw(TRUE);
  bar.UpdateWindow();
}

// A position up to the total is a share of it: 30 of 120 gives 25. A position above the total is
// already a percentage, so 50 with total 0 gives 50. Position 0 with total 0 keeps the current
// value, which lets a plain log line leave the bar alone. The result never falls below nCurrent:
// with the bar at 40, a computed 25 stays 40.
int ProgressTarget(int nCurrent, int nPosition, int nTotal) {
  int nTarget = nPosition;
  if (nPosition <= nTotal) nTarget = nTotal > 0 ? static_cast<int>(nPosition * 100.0 / nTotal) : nCurrent;
  return nTarget > nCurrent ? nTarget : nCurrent;
}

void LayoutControls(CWnd* pDlg, const LayoutIds& ids) {
  // If one control is missing, nothing is moved, so the lookups below can't yield null.
  const UINT all[] = {ids.label, ids.edit, ids.browse, ids.group, ids.title, ids.list, ids.log, ids.bar, IDOK, IDCANCEL};
  for (UINT id : all)
    if (!pDlg->GetDlgItem(id)) return;
  CRect rc, rcBtn;
  pDlg->GetClientRect(&rc);
  pDlg->GetDlgItem(IDOK)->GetWindowRect(&rcBtn);
  int W = rc.Width(), H = rc.Height(), bw = rcBtn.Width(), bh = rcBtn.Height();
  // Rows above the list hang from the top edge and those below it from the bottom; the list takes
  // the height between. With H = 400 and bh = 24 the list runs from 139 to 256, the log from 266
  // to 346 and the bar starts at 356, leaving gaps of 10.
  struct Place {
    UINT id;
    int x, y, w, h;
  } places[] = {
      {ids.label, 10, 109, ids.labelWidth, bh},
      {ids.group, 10, 60, W - 20, 35},
      {ids.title, 20, 70, W - 20, 25},
      {ids.edit, ids.editLeft, 105, W - bw - 20 - ids.editLeft, bh},
      {ids.browse, W - bw - 10, 105, bw, bh},
      {ids.list, 10, bh + 115, W - 20, H - 2 * bh - 235},
      {ids.log, 10, H - bh - 110, W - 20, 80},
      {ids.bar, 10, H - bh - 20, W - 2 * bw - 40, bh},
      {IDOK, W - 2 * bw - 20, H - bh - 20, bw, bh},
      {IDCANCEL, W - bw - 10, H - bh - 20, bw, bh},
  };
  for (const Place& p : places) pDlg->GetDlgItem(p.id)->MoveWindow(p.x, p.y, p.w, p.h, TRUE);
  pDlg->Invalidate();
}

void ApplyPlacement(CWnd* pDlg, const char* pszEntry) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !pDlg->GetSafeHwnd()) return;
  LPBYTE pData = nullptr;
  UINT nSize = 0;
  if (pApp->GetProfileBinary("Placement", pszEntry, &pData, &nSize) && pData) {
    // Data of another size is ignored, as is an empty rectangle below. Only the normal rectangle
    // is applied, so a maximized state is not restored.
    if (nSize == sizeof(WINDOWPLACEMENT)) {
      WINDOWPLACEMENT wp;
      memcpy(&wp, pData, sizeof wp);
      const RECT& r = wp.rcNormalPosition;
      if (r.right > r.left && r.bottom > r.top)
        pDlg->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    // GetProfileBinary allocates the buffer and leaves freeing it to the caller.
    delete[] pData;
  }
}

void SavePlacement(CWnd* pDlg, const char* pszEntry) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !pDlg->GetSafeHwnd()) return;
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  // GetWindowPlacement requires the length to be set beforehand. The window must still exist, so a
  // dialog has to save before its destruction completes.
  wp.length = sizeof wp;
  if (pDlg->GetWindowPlacement(&wp))
    pApp->WriteProfileBinary("Placement", pszEntry, reinterpret_cast<LPBYTE>(&wp), sizeof wp);
}

// The edge being dragged gives way and the opposite one stays put, so the window doesn't drift.
// Dragging the left edge to 200 with right at 600 and w = 500 sets left back to 100.
void KeepMinimumSize(UINT nSide, LPRECT pRect, int w, int h) {
  if (!pRect) return;
  if (pRect->right - pRect->left < w) {
    if (nSide == WMSZ_LEFT || nSide == WMSZ_TOPLEFT || nSide == WMSZ_BOTTOMLEFT)
      pRect->left = pRect->right - w;
    else
      pRect->right = pRect->left + w;
  }
  if (pRect->bottom - pRect->top < h) {
    if (nSide == WMSZ_TOP || nSide == WMSZ_TOPLEFT || nSide == WMSZ_TOPRIGHT)
      pRect->top = pRect->bottom - h;
    else
      pRect->bottom = pRect->top + h;
  }
}

void MakeTitleFont(CFont& font) {
  // A font already created is kept, so repeated calls don't attach a second handle to the same
  // object.
  if (font.GetSafeHandle()) return;
  LOGFONT lf;
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
  font.CreateFontIndirect(&lf);
}

}  // namespace exchange
