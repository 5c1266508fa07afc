// File and folder dialogs of the document tools.
#include "FileDialogs.h"

#include <cstring>

#include <PathFunc.h>

#include "DocUtil.h"

// ---- CFolderDialog ----

IMPLEMENT_DYNAMIC(CFolderDialog, CDialog)

CFolderDialog::CFolderDialog(const char* pszTitle, const char* pszInitial, CWnd* pParent, UINT nFlags)
    : CDialog(), m_hBrowse(nullptr) {
  m_pParentWnd = pParent;
  // Zeroing leaves pidlRoot null, so the shell dialog starts its tree at the desktop.
  memset(&m_bi, 0, sizeof m_bi);
  m_szFolderPath[0] = m_szInitial[0] = m_szDisplayName[0] = 0;
  m_bi.hwndOwner = pParent ? pParent->GetSafeHwnd() : nullptr;
  // The shell writes the chosen item's display name here, so the buffer is a member that lives as
  // long as m_bi.
  m_bi.pszDisplayName = m_szDisplayName;
  // Just the pointer is stored: the caller's title text must stay valid until DoModal has
  // returned.
  m_bi.lpszTitle = pszTitle;
  m_bi.ulFlags = nFlags;
  m_bi.lpfn = &CFolderDialog::BrowseCallbackProc;
  // Comes back as lpData in BrowseCallbackProc, which is how the static callback finds its object.
  m_bi.lParam = reinterpret_cast<LPARAM>(this);
  if (pszInitial) {
    // strncpy writes no terminator when the source fills the count, hence the explicit zero after
    // it. A longer path is cut to MAX_PATH - 1 characters.
    strncpy(m_szInitial, pszInitial, MAX_PATH - 1);
    m_szInitial[MAX_PATH - 1] = 0;
  }
}

// Takes effect at the next DoModal, because OnInitialized reads m_szInitial when the browse window
// opens. A null path clears the start folder.
int CFolderDialog::SetSelectedFolder(const char* pszPath) {
  m_szInitial[0] = 0;
  if (pszPath) {
    strncpy(m_szInitial, pszPath, MAX_PATH - 1);
    m_szInitial[MAX_PATH - 1] = 0;
  }
  return 1;
}

// Returns IDOK with m_szFolderPath filled, IDCANCEL when the chosen item has no file-system path,
// and -1 when the shell gives no item, as on Cancel. Callers have to tell the two negative answers
// apart from IDOK, not from each other's value alone.
int CFolderDialog::DoModal() {
  CWnd* pOwner = CWnd::GetSafeOwner(m_pParentWnd);
  m_bi.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  if (pOwner) pOwner->EnableWindow(FALSE);
  LPITEMIDLIST item = SHBrowseForFolder(&m_bi);
  // Enabled again ahead of the returns below, so that no result leaves the owner disabled.
  if (pOwner) pOwner->EnableWindow(TRUE);
  if (!item) return -1;
  BOOL ok = SHGetPathFromIDList(item, m_szFolderPath);
  // The shell allocated the item list and the caller owns it, so it is freed whether or not the
  // path could be read.
  ILFree(item);
  return ok ? IDOK : IDCANCEL;
}

// m_hBrowse is set for the length of one callback. The helpers that send messages to the browse
// window therefore work from within the On... handlers and do nothing when called outside them.
int CALLBACK CFolderDialog::BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData) {
  auto* self = reinterpret_cast<CFolderDialog*>(lpData);
  if (!self) return 0;
  self->m_hBrowse = hwnd;
  int result = 0;
  switch (uMsg) {
    case BFFM_INITIALIZED: self->OnInitialized(); break;
    case BFFM_SELCHANGED: self->OnSelChanged(reinterpret_cast<ITEMIDLIST*>(lParam)); break;
    // For this message the result counts: 0 lets the dialog close, nonzero keeps it open.
    case BFFM_VALIDATEFAILED: result = self->OnValidateFailed(reinterpret_cast<const char*>(lParam)); break;
  }
  self->m_hBrowse = nullptr;
  return result;
}

void CFolderDialog::OnInitialized() {
  if (m_szInitial[0]) SetSelection(m_szInitial);
}

// No is the default button, so a plain Enter gives 1 and returns the user to the browse dialog.
int CFolderDialog::OnValidateFailed(const char*) {
  int answer = ::MessageBox(m_hBrowse, "The path entered is not valid! Continue ?", nullptr,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  return answer == IDYES ? 0 : 1;
}

void CFolderDialog::OnSelChanged(ITEMIDLIST*) {}

void CFolderDialog::EnableOK(int bEnable) {
  if (m_hBrowse) ::SendMessage(m_hBrowse, BFFM_ENABLEOK, 0, bEnable);
}

void CFolderDialog::SetSelection(ITEMIDLIST* pItem) {
  // FALSE in wParam tells the shell that lParam is an item list; the overload below passes TRUE
  // for a path string.
  if (m_hBrowse) ::SendMessage(m_hBrowse, BFFM_SETSELECTION, FALSE, reinterpret_cast<LPARAM>(pItem));
}

void CFolderDialog::SetSelection(const char* pszPath) {
  if (m_hBrowse) ::SendMessage(m_hBrowse, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(pszPath));
}

void CFolderDialog::SetStatusText(const char* pszText) {
  if (m_hBrowse) ::SendMessage(m_hBrowse, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(pszText));
}

// ---- CFolderDlg ----

namespace {
int CALLBACK StartFolderProc(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData) {
  const char* start = reinterpret_cast<const char*>(lpData);
  if (uMsg == BFFM_INITIALIZED && start && *start) ::SendMessage(hwnd, BFFM_SETSELECTION, TRUE, (LPARAM)start);
  return 0;
}
}  // namespace

CFolderDlg::CFolderDlg() : m_pOwner(nullptr), m_pFolder(nullptr) {}
CFolderDlg::CFolderDlg(CWnd* pOwner) : m_pOwner(nullptr), m_pFolder(nullptr) { SetOnwerWnd(pOwner); }
CFolderDlg::~CFolderDlg() { delete m_pFolder; }

int CFolderDlg::SetOnwerWnd(CWnd* pOwner) {
  if (!pOwner) return 0;
  m_pOwner = pOwner;
  return 1;
}

// Returns 1 with m_pFolder holding the path plus a backslash, for example "C:\Work" as "C:\Work\".
// On 0 after the dialog m_pFolder is null; without an owner the earlier result is left untouched.
int CFolderDlg::DoModal() {
  if (!m_pOwner) return 0;
  delete m_pFolder;
  m_pFolder = new CString;
  char start[MAX_PATH] = "";
  GetCurrentDirectory(MAX_PATH, start);
  size_t n = strlen(start);
  if (n > 0 && start[n - 1] == '\\') start[n - 1] = 0;
  BROWSEINFO bi;
  memset(&bi, 0, sizeof bi);
  bi.hwndOwner = m_pOwner->GetSafeHwnd();
  bi.lpszTitle = "フォルダを選択してください。";
  bi.lpfn = StartFolderProc;
  // A local buffer is enough here: SHBrowseForFolder returns after the dialog has closed, so the
  // callback never outlives it.
  bi.lParam = reinterpret_cast<LPARAM>(start);
  LPITEMIDLIST item = SHBrowseForFolder(&bi);
  char path[MAX_PATH] = "";
  // An item without a file-system path counts as nothing chosen.
  BOOL ok = item && SHGetPathFromIDList(item, path);
  if (item) ILFree(item);
  if (!ok) {
    delete m_pFolder;
    m_pFolder = nullptr;
    return 0;
  }
  *m_pFolder = path;
  *m_pFolder += "\\";
  return 1;
}

// ---- CCustomFileDlg ----

IMPLEMENT_DYNAMIC(CCustomFileDlg, CFileDialog)

CCustomFileDlg::CCustomFileDlg(BOOL bOpen, const char* pszDefExt, const char* pszFileName, DWORD dwFlags,
                               const char* pszFilter, CWnd* pParent)
    : CFileDialog(bOpen, pszDefExt, pszFileName, dwFlags, pszFilter, pParent) {}

int CCustomFileDlg::DoModal() {
  OnInitDialog();
  return CFileDialog::DoModal();
}

BOOL CCustomFileDlg::OnInitDialog() {
  // The system dialog takes its OK caption from here before it shows.
  if (!m_strOkText.IsEmpty()) SetControlText(IDOK, m_strOkText);
  return TRUE;
}

// ---- CFilePropertyDlg ----

CString FormatFileSizeBytes(ULONGLONG size) {
  CString s = FormatCommaNumber((LONGLONG)size);
  return s + " ﾊﾞｲﾄ";
}

CFilePropertyDlg::CFilePropertyDlg(CWnd* pParent, CString strPath) : CDialog(IDD, pParent), m_strPath(strPath) {}

void CFilePropertyDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1103, m_edtName);
  DDX_Control(pDX, 1104, m_edtSize);
  DDX_Control(pDX, 1322, m_edtCreated);
  DDX_Control(pDX, 1328, m_edtWritten);
}

// The name is filled in before the disk is asked, so it shows even when the entry cannot be found;
// size and times then keep what the template gave them.
BOOL CFilePropertyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_strPath.IsEmpty()) return TRUE;
  m_edtName.SetWindowText(splitename(m_strPath));
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(m_strPath, &fd);
  if (h == INVALID_HANDLE_VALUE) return TRUE;
  // The data is already copied into fd, so the search handle can go at once.
  FindClose(h);
  // The whole 64-bit size.
  ULONGLONG size = ((ULONGLONG)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
  m_edtSize.SetWindowText(FormatFileSizeBytes(size));
  // File times are kept in UTC, so they are moved to local time before being split into fields. 5
  // March 2024, 9:07:02 comes out as "2024/03/05 09:07:02".
  auto timeText = [](const FILETIME& ft) {
    FILETIME local;
    SYSTEMTIME st;
    FileTimeToLocalFileTime(&ft, &local);
    FileTimeToSystemTime(&local, &st);
    CString s;
    s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return s;
  };
  m_edtCreated.SetWindowText(timeText(fd.ftCreationTime));
  m_edtWritten.SetWindowText(timeText(fd.ftLastWriteTime));
  return TRUE;
}
