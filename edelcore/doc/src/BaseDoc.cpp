// The document: construction, flags and hints, open and save through worker
// threads, the construction information command.
#include "BaseDoc.h"

#include "DocInternal.h"
#include "MainFrameBase.h"
#include "ReadAnimeThread.h"
#include "NodeOb.h"
#include "StrChk.h"
#include "WriteXml.h"
#include "edelres/EdelResId.h"
#include "edelres/ResouceDumy.h"
#include "win/savefile.h"

IMPLEMENT_DYNCREATE(CBaseDoc, CDocument)

BEGIN_MESSAGE_MAP(CBaseDoc, CDocument)
  ON_COMMAND(ID_EDEL_CONSTINFO, OnInformationCon)
END_MESSAGE_MAP()

namespace {

// Keeps the resource library mapped, so that its dialogs, menus, strings and
// pictures are on the resource chain of every program that uses documents.
CResouceDumy s_resourceLibrary;

// What a worker of open or save is given and gives back.
struct DocWork {
  CBaseDoc* pDoc = nullptr;
  CString strPath;
  int nCause = 0;  // save: CFileException cause of a failed write
};

// Runs a worker created suspended and keeps the user-interface thread
// dispatching until it has ended. The thread object is kept until then, so
// the wait never reads a deleted object, and the wait ends with the worker,
// whether messages come or not.
DWORD RunWorker(AFX_THREADPROC pfn, DocWork* pWork) {
  CWinThread* pThread = AfxBeginThread(pfn, pWork, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!pThread) return static_cast<DWORD>(-1);
  pThread->m_bAutoDelete = FALSE;
  pThread->ResumeThread();
  while (::WaitForSingleObject(pThread->m_hThread, 20) == WAIT_TIMEOUT) AfxPumpPendingMessages();
  DWORD dwCode = pThread->GetExitCode();
  delete pThread;
  return dwCode;
}

UINT OpenWorker(LPVOID pParam) {
  DocWork* pWork = static_cast<DocWork*>(pParam);
  if (!pWork || !pWork->pDoc) return static_cast<UINT>(-1);
  pWork->pDoc->SetTreeData(LoadFile(pWork->strPath));
  return 0;
}

UINT SaveWorker(LPVOID pParam) {
  DocWork* pWork = static_cast<DocWork*>(pParam);
  if (!pWork || !pWork->pDoc) return static_cast<UINT>(-1);
  pWork->nCause = doc::WriteTreeFile(pWork->pDoc->GetTreeData(), pWork->strPath);
  return 0;
}

}  // namespace

namespace doc {

namespace {
int Cause(DWORD dwError) {
  int n = CFileException::OsErrorToException(static_cast<LONG>(dwError));
  return n == CFileException::none ? CFileException::genericException : n;
}
}  // namespace

int WriteTreeFile(CNodeOb* pTree, const CString& strPath) {
  if (!pTree) return CFileException::genericException;
  CMemFile mem(1024 * 1024);
  CWriteXml::WriteFile(&mem, pTree, CString(), 0);
  ULONGLONG nSize = mem.GetLength64();
  BYTE* pData = mem.Detach();
  // The new contents go to a temporary beside the file, synced, then renamed
  // over it: a crash at any moment leaves the old file or the new one whole.
  int nCause = CFileException::none;
  win::SaveFile save(strPath);
  if (!save.Begin()) {
    nCause = Cause(GetLastError());
  } else {
    CFile file;
    CFileException fe;
    if (!file.Open(save.TempPath(), CFile::modeWrite | CFile::typeBinary, &fe)) {
      nCause = fe.m_cause == CFileException::none ? CFileException::genericException : fe.m_cause;
    } else {
      try {
        const BYTE* p = pData;
        ULONGLONG nLeft = nSize;
        while (nLeft > 0) {
          UINT n = static_cast<UINT>(nLeft > 0x40000000u ? 0x40000000u : nLeft);
          file.Write(p, n);
          p += n;
          nLeft -= n;
        }
        file.Close();
      } catch (CFileException* e) {
        nCause = e->m_cause == CFileException::none ? CFileException::genericException : e->m_cause;
        e->Delete();
        file.Abort();
      }
    }
    if (nCause == CFileException::none && !save.Commit()) nCause = Cause(GetLastError());
    if (nCause != CFileException::none) save.Abandon();
  }
  free(pData);
  return nCause;
}

}  // namespace doc

// ---------------------------------------------------------------------------
// Construction and destruction

CBaseDoc::CBaseDoc()
    : m_nModify(0),
      m_pSysImageList(nullptr),
      m_nReadOnly(0),
      m_nConNum(0),
      m_pTreeData(nullptr),
      m_pListData(nullptr),
      m_pCtrlData(nullptr),
      m_pExplainData(nullptr),
      m_pHistoryData(nullptr),
      m_pCandidateData(nullptr),
      m_pOutputCSVData(nullptr),
      m_pXmlChkData(nullptr),
      m_pSaveAnime(nullptr),
      m_pLeftView(nullptr),
      m_MeetTypeList(10) {
  m_strOpenPath.Empty();
  if (m_HyoudaiImageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1)) {
    CBitmap bmp;
    if (bmp.LoadBitmap(IDB_EDEL_LISTTITLE)) m_HyoudaiImageList.Add(&bmp, RGB(255, 0, 255));
  }
}

CBaseDoc::~CBaseDoc() {
  EndSaveAnime();
  InitDataTree();
  InitListData();
  InitCtrlData();
  InitExplainData();
  InitHistoryData();
  InitCandidateData();
  InitOutputCSVData();
  InitXmlChkData();
  m_HyoudaiImageList.DeleteImageList();
  SaveComOption();
}

void CBaseDoc::Serialize(CArchive&) {}

void CBaseDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU) {
  CDocument::SetPathName(lpszPathName, bAddToMRU);
  CString strName;
  GetConName(strName);
  SetTitle(strName);
}

void CBaseDoc::DeleteContents() {
  UpdateAllViews(nullptr, HINT_DELETE_CONTENTS);
  CDocument::DeleteContents();
}

BOOL CBaseDoc::OnNewDocument() { return CDocument::OnNewDocument() ? 1 : 0; }

// ---------------------------------------------------------------------------
// Open and save

BOOL CBaseDoc::OnOpenDocument(LPCTSTR lpszPathName) {
  m_strOpenPath = lpszPathName ? lpszPathName : "";
  BackupDlv(m_strOpenPath);
  InitDataTree();

  DocWork work;
  work.pDoc = this;
  work.strPath = m_strOpenPath;
  RunWorker(OpenWorker, &work);
  if (!m_pTreeData) return 0;

  CString strCriterion;
  if (CNodeOb* pNode = m_pTreeData->GetChildByPath("dlvdata\\manage_info\\criterion")) pNode->GetChildText(&strCriterion);
  if (strCriterion != Criterion())
    AfxMessageBox("不適合な適用基準で工事を読込もうとしています。ファイルが壊れている可能性があります。\n"
                  "工事一覧から工事完成図書のみを削除し起動しなおしてください。",
                  MB_OK);

  CString strName;
  if (GetConName(strName)) SetTitle(strName);
  return 1;
}

const char* const CBaseDoc::kSavedMessage = "データを保存しました。";

void CBaseDoc::OnFileSave() {
  // Nothing to write without a data tree (a failed open leaves none).
  CMainFrameBase* pMain = CMainFrameBase::GetThreadMainFrame();
  if (!pMain || !pMain->GetSafeHwnd() || m_nReadOnly || !m_pTreeData) return;

  pMain->EnableWindow(FALSE);
  StartSaveAnime();

  char szDrive[_MAX_DRIVE], szDir[_MAX_DIR], szName[_MAX_FNAME], szExt[_MAX_EXT];
  _splitpath(m_strOpenPath, szDrive, szDir, szName, szExt);
  DocWork work;
  work.pDoc = this;
  work.strPath.Format("%s%s%s.dlv", szDrive, szDir, szName);
  {
    // The wait cursor belongs to the user-interface thread, which shows it
    // for as long as the worker writes.
    CWaitCursor wait;
    RunWorker(SaveWorker, &work);
  }

  EndSaveAnime();
  pMain->EnableWindow(TRUE);

  // A failed write is told with the file's name; the document keeps its
  // modified flag, so the user can try again.
  if (work.nCause != CFileException::none) {
    CString strMsg;
    strMsg.Format("%s\n(%s)", static_cast<LPCTSTR>(CWriteXml::FileErrorMessage(work.nCause)),
                  static_cast<LPCTSTR>(work.strPath));
    AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The save has no dialog of its own: the status bar tells that it is done.
  pMain->StatusBarMessage(kSavedMessage);
}

void CBaseDoc::OnUpdateFileSave(CCmdUI* pCmdUI) {
  if (pCmdUI) pCmdUI->Enable(m_nReadOnly == 0);
}

// The waiting animation of Save, drawn in the middle of the main window
// while the worker writes.
void CBaseDoc::StartSaveAnime() {
  if (m_pSaveAnime) EndSaveAnime();
  CReadAnimeThread* pAnime = new CReadAnimeThread(1, AfxGetMainWnd());
  if (!pAnime->CreateThread()) {
    delete pAnime;
    return;
  }
  m_pSaveAnime = pAnime;
}

void CBaseDoc::EndSaveAnime() {
  if (!m_pSaveAnime) return;
  // The animation stops at once on this thread; the object is then freed.
  while (m_pSaveAnime->IsRunning()) m_pSaveAnime->ExitThread();
  delete m_pSaveAnime;
  m_pSaveAnime = nullptr;
}

// ---------------------------------------------------------------------------
// Construction information

void CBaseDoc::OnInformationCon() {
  HMODULE hLib = LoadLibrary("SiteFields.dll");
  if (!hLib) {
    AfxMessageBox("error : SiteFields.dllが見つかりません", MB_OK);
    return;
  }
  typedef int (*PFN_INFORMATIONCON)(CWnd*, int);
  if (auto pfn = reinterpret_cast<PFN_INFORMATIONCON>(GetProcAddress(hLib, "InformationCon")))
    pfn(CMainFrameBase::GetThreadMainFrame(), m_nConNum);
  FreeLibrary(hLib);
}

// ---------------------------------------------------------------------------
// Flags and hints

void CBaseDoc::DocModified(int nModify) {
  if (nModify) SetInpChkFlg(0);
  m_nModify = nModify;
}

void CBaseDoc::SetInpChkFlg(int nFlg) {
  if (!m_pTreeData) return;
  CNodeOb* pNode = m_pTreeData->GetChildByPath("dlvdata\\manage_info\\check_flg");
  if (!pNode) return;
  CString strText;
  strText.Format("%d", nFlg);
  pNode->DelAllChild(1);
  pNode->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

int CBaseDoc::GetInpChkFlg() {
  if (!m_pTreeData) return -1;
  CString strText;
  if (CNodeOb* pNode = m_pTreeData->GetChildByPath("dlvdata\\manage_info\\check_flg")) pNode->GetChildText(&strText);
  return atoi(strText);
}

void CBaseDoc::ReadOnlyCon(int nReadOnly) {
  m_nReadOnly = nReadOnly;
  UpdateAllViews(nullptr, nReadOnly ? HINT_READONLY_ON : HINT_READONLY_OFF);
}

void CBaseDoc::UpdateUILook(int nHint) { UpdateAllViews(nullptr, nHint); }

CString CBaseDoc::GetCurTimeString() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  SYSTEMTIME date = {};
  date.wYear = st.wYear;
  date.wMonth = st.wMonth;
  date.wDay = st.wDay;
  CString strDate;
  CStrChk::DateToStr(date, &strDate);
  return strDate;
}
