#include "OldToNewCriterionDlg.h"

#include <afxcmn.h>
#include <rc/resources.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CriterionConvert.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "WriteXml.h"
#include "edelmigrate_res.h"
#include "shell/shell.h"
#include "win/pathmap.h"

namespace {
const UINT WM_CONVERT_PROGRESS = WM_APP + 10;
const UINT WM_CONVERT_STATUS = WM_APP + 11;

// The writer's output passed to an open file through one buffer of fixed
// size, so that a large tree is not first built as a whole in memory.
class CStreamFile : public CFile {
 public:
  explicit CStreamFile(int fd) : m_fd(fd) { m_buf.reserve(kSize); }
  void Write(const void* lpBuf, UINT nCount) override {
    const char* p = static_cast<const char*>(lpBuf);
    // A large piece (the writer passes its lines in pieces of a quarter of
    // the buffer and more) goes to the file as it is, not copied first.
    if (m_buf.size() + nCount > kSize || nCount >= kDirect) Drain();
    if (nCount >= kDirect) {
      Put(p, nCount);
      return;
    }
    m_buf.insert(m_buf.end(), p, p + nCount);
  }
  // Writes what is buffered; false when any write failed.
  bool Finish() {
    Drain();
    return !m_bFailed;
  }
  // Why the first failed write failed.
  int Cause() const { return m_nErrno == ENOSPC ? CFileException::diskFull : CFileException::hardIO; }

 private:
  static const size_t kSize = 1 << 20;
  static const size_t kDirect = kSize / 4;
  void Drain() {
    Put(m_buf.data(), m_buf.size());
    m_buf.clear();
  }
  void Put(const char* p, size_t n) {
    while (n > 0 && !m_bFailed) {
      ssize_t w = ::write(m_fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        m_bFailed = true;
        m_nErrno = w < 0 ? errno : ENOSPC;
        break;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
  int m_fd;
  std::vector<char> m_buf;
  bool m_bFailed = false;
  int m_nErrno = 0;
};
}  // namespace

int COldToNewCriterionDlg::s_nItemPauseMs = 50;

BEGIN_MESSAGE_MAP(COldToNewCriterionDlg, CDialog)
  ON_WM_CLOSE()
  ON_MESSAGE(WM_CONVERT_PROGRESS, OnProgressNote)
  ON_MESSAGE(WM_CONVERT_STATUS, OnStatusNote)
END_MESSAGE_MAP()

COldToNewCriterionDlg::COldToNewCriterionDlg(const CString& strPath, CWnd* pParent)
    : CDialog(IDD_OLD_TO_NEW, pParent), m_strPath(strPath) {}

COldToNewCriterionDlg::~COldToNewCriterionDlg() {
  StopWorker();
  delete m_pSrcTree;
  delete m_pNewTree;
}

int COldToNewCriterionDlg::DoModal() {
  HINSTANCE hPrevious = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
  int nResult = CDialog::DoModal();
  AfxSetResourceHandle(hPrevious);
  return nResult;
}

BOOL COldToNewCriterionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString strCaption;
  GetWindowText(strCaption);
  m_header.SetTitleText(strCaption);
  m_header.SetDescText("適用区分の変換を行います。開始ボタンで変更処理を開始します。");
  m_header.SetIconHandle(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_EDELMIGRATE)));
  m_header.SetHeaderHeight(40);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (CProgressCtrl* pBar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_OTN_PROGRESS))) {
    pBar->SetRange(0, 100);
    pBar->SetStep(1);
    pBar->SetPos(0);
  }
  m_fontBold.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
  for (UINT nID : {IDC_OTN_SOURCE, IDC_OTN_ARROW, IDC_OTN_TARGET})
    if (CWnd* p = GetDlgItem(nID)) p->SetFont(&m_fontBold);
  SetDlgItemText(IDC_OTN_TRACE, "");
  Prepare();
  return TRUE;
}

void COldToNewCriterionDlg::Refuse(const char* pszText) {
  SetDlgItemText(IDC_OTN_SOURCE, pszText);
  if (CWnd* p = GetDlgItem(IDOK)) p->EnableWindow(FALSE);
}

void COldToNewCriterionDlg::Prepare() {
  CFileStatus status;
  if (m_strPath.IsEmpty() || !CFile::GetStatus(m_strPath, status) || (status.m_attribute & CFile::directory))
    return Refuse("変換するファイルがありません");
  CReadXml reader(0);
  if (!reader.ReadFileSax(m_strPath, false) || !reader.GetObTree()) return Refuse("ファイルの読み込みに失敗しました");
  delete m_pSrcTree;
  m_pSrcTree = reader.GetObTree();
  reader.m_pObTree = nullptr;
  CString strCode;
  m_pSrcTree->GetChildByPathText("dlvdata\\manage_info\\criterion", strCode);
  m_strSrcCode = strCode;
  const CRITERION_CONVERT* pRow = FindCriterionConvert(m_strSrcCode);
  if (!pRow) return Refuse("基準の変換は出来ません");
  if (m_strSrcName.IsEmpty()) {
    m_strSrcName = pRow->pszSourceName;
    m_strTargetName = pRow->pszTargetName;
  }
  SetDlgItemText(IDC_OTN_SOURCE, m_strSrcName);
  SetDlgItemText(IDC_OTN_ARROW, "↓");
  SetDlgItemText(IDC_OTN_TARGET, m_strTargetName);
}

void COldToNewCriterionDlg::OnOK() {
  if (!m_pSrcTree || m_thread.joinable()) return;
  if (CWnd* p = GetDlgItem(IDOK)) p->EnableWindow(FALSE);
  delete m_pNewTree;
  m_pNewTree = nullptr;
  m_nConverted = 0;
  m_bRunning = 1;
  m_bAlive = 1;
  // The tree read from the file is not needed once it is converted: the
  // worker converts it in place, and it becomes the converted tree.
  CNodeOb* pTree = m_pSrcTree;
  m_pSrcTree = nullptr;
  m_thread = std::thread(&COldToNewCriterionDlg::Worker, this, m_hWnd, pTree);
  PumpUntilEnded();
  if (m_thread.joinable()) m_thread.join();
  SendMessage(WM_CLOSE);
}

void COldToNewCriterionDlg::Worker(HWND hWnd, CNodeOb* pTree) {
  CCriterionConvert conv(pTree, m_strSrcCode, m_strTargetCode);
  conv.m_nPauseMs = s_nItemPauseMs;
  conv.m_fnStatus = [this, hWnd](const CString& s) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_strStatus = s;
    }
    ::PostMessage(hWnd, WM_CONVERT_STATUS, 0, 0);
  };
  conv.m_fnProgress = [hWnd](int n) { ::PostMessage(hWnd, WM_CONVERT_PROGRESS, (WPARAM)n, 0); };
  conv.m_fnGo = [this] { return WaitGo(); };
  int nDone = conv.Run();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pNewTree = pTree;
  }
  m_nConverted = nDone;
  m_bRunning = 0;
  m_bAlive = 0;
  ::PostMessage(hWnd, WM_NULL, 0, 0);
}

bool COldToNewCriterionDlg::WaitGo() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [this] { return !m_bHold; });
  return m_bRunning.load() != 0;
}

// Dispatches the dialog's messages until the worker has ended.
void COldToNewCriterionDlg::PumpUntilEnded() {
  while (m_bAlive) {
    MSG msg;
    bool bAny = false;
    while (m_bAlive && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      bAny = true;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (!bAny) ::Sleep(5);
  }
}

// The stop question, asked while the worker waits before its next item. OK
// stops the conversion; nothing will be written.
void COldToNewCriterionDlg::AskStop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bHold = true;
  }
  int nAnswer = AfxMessageBox(
      "処理中ですが中断してよろしいですか？\n中断する場合はOKボタンを、変換処理を続ける場合はキャンセルボタンをクリックしてください。",
      MB_OKCANCEL);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nAnswer == IDOK) {
      m_bCancel = 1;
      m_bRunning = 0;
    }
    m_bHold = false;
  }
  m_cv.notify_all();
  if (nAnswer == IDOK) PumpUntilEnded();
}

void COldToNewCriterionDlg::OnCancel() {
  if (m_bAlive) return AskStop();
  m_bCancel = 1;
  EndDialog(IDCANCEL);
}

void COldToNewCriterionDlg::OnClose() {
  // A close while converting asks as the stop button does; the tree is not
  // written while the worker still changes it.
  if (m_bAlive) return AskStop();
  if (!m_bCancel && m_pNewTree && m_nConverted) {
    SetDlgItemText(IDC_OTN_TRACE, "ファイルを書き込み中");
    m_nResult = WriteTree();
  }
  CDialog::OnClose();
}

LRESULT COldToNewCriterionDlg::OnProgressNote(WPARAM wParam, LPARAM) {
  CProgressCtrl* pBar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_OTN_PROGRESS));
  if (pBar)
    while (pBar->GetPos() < (int)wParam) pBar->StepIt();
  return 0;
}

LRESULT COldToNewCriterionDlg::OnStatusNote(WPARAM, LPARAM) {
  CString s;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    s = m_strStatus;
  }
  SetDlgItemText(IDC_OTN_TRACE, s);
  return 0;
}

void COldToNewCriterionDlg::StopWorker() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = 0;
    m_bHold = false;
  }
  m_cv.notify_all();
  m_thread.join();
}

// The converted tree replaces the file: it is written to a private file
// beside it, the old file goes to the user's trash and the new one takes its
// name and mode. 1 when the new file is in place.
int COldToNewCriterionDlg::WriteTree() {
  std::string target = win::ToLinuxPath(m_strPath);
  if (target.empty()) return 0;
  struct stat old;
  bool bOld = ::stat(target.c_str(), &old) == 0;
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(&temp[0]);
  if (fd < 0) return 0;
  CStreamFile out(fd);
  CWriteXml::WriteFile(&out, m_pNewTree, "", 0);
  bool bWritten = out.Finish();
  int nCause = out.Cause();
  if (::close(fd) != 0 && bWritten) {
    bWritten = false;
    nCause = errno == ENOSPC ? CFileException::diskFull : CFileException::hardIO;
  }
  if (!bWritten) {
    ::unlink(temp.c_str());
    CString strMsg;
    strMsg.Format("%s\n(%s)", static_cast<LPCTSTR>(CWriteXml::FileErrorMessage(nCause)),
                  static_cast<LPCTSTR>(m_strPath));
    AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  if (bOld) ::chmod(temp.c_str(), old.st_mode & 07777);
  // Without a trash the old file is replaced in one step.
  if (bOld) shell::MoveToTrash(m_strPath);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  return 1;
}
