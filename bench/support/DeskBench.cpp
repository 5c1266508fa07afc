/*
 * Runs the document program inside the calling process: redirects its environment, seeds database
 * rows and folders, then starts it and drives its message loop by hand. The private session has to
 * be set up before data sources are added or the program starts. Desk judges the program by its
 * document manager's thread count: above zero after a start, zero once every window has closed.
 */
#include "DeskBench.h"

#include <afxwin.h>
#include <afxdb.h>

#include <QApplication>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"
#include "DataListViewBase.h"
#include "DocDeskApp.h"
#include "DocManager.h"
#include "MainFrameBase.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace bench {

void UsePrivateSession(const std::string& folder) {
  // The runtime folder is the user's alone, or the window messaging refuses
  // it.
  std::filesystem::create_directories(folder + "/run");
  // Folder creation is subject to the umask, so the mode is set explicitly.
  chmod((folder + "/run").c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
  setenv("NX_GLOBAL_OBJECT_DIR", folder.c_str(), 1);
  // The driver manager finds the user's data sources through this variable.
  setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
}

bool AddSqliteDataSource(const std::string& dsn, const std::string& file) {
  return dbms::AddDataSource(dsn, "SQLite3", {"Database=" + file, "Timeout=30000"});
}

void AddConstruction(CDatabase& db, long no, const char* name, const char* standard) {
  auto exec = [&db](const CString& sql) {
    dbms::Stmt st(db.m_hdbc);
    st.Exec((LPCTSTR)db.TranslateSQL(sql));
  };
  CString sql;
  exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  sql.Format("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称], CON_TEKIYO, [工事番号]) "
             "VALUES (%ld, 1, '%s', '%s', 'K-%ld')",
             no, name, standard, no);
  exec(sql);
  // Box numbers derive from the construction's: construction 3 gets root box 30 and trash box 31.
  // The parent is 0 for the root and -1 for the trash.
  sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) VALUES (%ld, %ld, 0, 1, '%s')",
             no * 10, no, name);
  exec(sql);
  sql.Format("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_SORT, CAB_NAME) "
             "VALUES (%ld, %ld, -1, 1, 'ごみ箱')",
             no * 10 + 1, no);
  exec(sql);
}

bool MakeDailyFolder(const std::string& dataFolder, long no) {
  CString strFolder;
  // The number is padded to five digits, so 3 gives Dlv00003.
  strFolder.Format("%s\\documents\\Dlv%05ld\\日常管理フォルダ", win::ToWindowsPath(dataFolder).c_str(), no);
  std::error_code ec;
  std::filesystem::create_directories(win::ToLinuxPath((LPCTSTR)strFolder), ec);
  return !ec;
}

// The condition is tested after each round of messages and the limit between rounds, so a slow
// handler can overrun the limit.
double PumpUntil(const std::function<bool()>& done, double limit) {
  double start = Now();
  for (;;) {
    AfxPumpPendingMessages();
    QApplication::processEvents();
    if (done()) return Now() - start;
    if (Now() - start > limit) return -1;
    ::Sleep(1);
  }
}

bool FirstPageFilled(CDataListViewBase* pList) {
  CListCtrl* l = pList ? pList->GetListCtrl() : nullptr;
  if (!l || !pList->IsWindowVisible()) return false;
  int n = l->GetItemCount(), top = l->GetTopIndex(), page = l->GetCountPerPage();
  // With 50 rows, top 10 and 20 per page, rows 10 to 29 are checked; an empty visible list counts
  // as filled.
  for (int i = top; i < n && i < top + page; ++i) {
    auto* p = reinterpret_cast<CItemData*>(l->GetItemData(i));
    if (!p || !p->m_bFilled) return false;
  }
  return true;
}

namespace {
CNxDocManager* Manager(CDocDeskApp& app) { return dynamic_cast<CNxDocManager*>(app.m_pDocManager); }
}  // namespace

bool Desk::Start(const std::string& cmdLine) {
  m_cmd = cmdLine;
  // The application keeps a pointer into m_cmd, which is why the text is a member and not a local.
  m_app.m_lpCmdLine = &m_cmd[0];
  // Set before InitInstance so that End also cleans up after a start that failed.
  m_started = true;
  return m_app.InitInstance() && Threads() > 0;
}

int Desk::Threads() { return Manager(m_app) ? Manager(m_app)->GetThreadCount() : 0; }

CMainFrameBase* Desk::Frame(int n) {
  CDocTempThread* pThread = Manager(m_app) ? Manager(m_app)->GetThreadAt(n) : nullptr;
  return pThread ? dynamic_cast<CMainFrameBase*>(pThread->m_pMainWnd) : nullptr;
}

bool Desk::CloseAll(double limit) {
  // Posting just queues the close; the windows go while PumpUntil serves the messages.
  for (int i = Threads() - 1; i >= 0; --i)
    if (CMainFrameBase* pFrame = Frame(i)) pFrame->PostMessage(WM_CLOSE);
  return PumpUntil([this] { return Threads() == 0; }, limit) >= 0;
}

void Desk::End() {
  if (!m_started) return;
  // Cleared first, so a second call, such as the destructor's after an explicit End, does nothing.
  m_started = false;
  // As the program's main does after its start, failed or not: the start
  // may have taken the shell's image list before it stopped.
  m_app.ExitInstance();
  // A lock held by another program is left alone.
  if (!m_app.m_bLockedByOther && !m_app.m_strDlvFilePath.IsEmpty()) m_app.ReleaseLockFile(m_app.m_strDlvFilePath);
  m_app.m_LanchChk.LetAnotherInstanceRun();
  m_app.ReleaseRunningSignal();
  AfxPumpPendingMessages();
  // The last window's end posts the quit of the program's loop, which the
  // benchmark does not run.
  MSG msg;
  ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

Desk::~Desk() {
  // Waits at most about a minute, then ends the program even if a window stayed.
  if (Threads() > 0) CloseAll(60);
  End();
}

}  // namespace bench
