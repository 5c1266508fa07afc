// Output of photos and reference drawings to a folder.
#include "PicOut.h"

#include <Construction.h>
#include <Draft.h>
#include <FileDlgs.h>
#include <MessageDlg.h>
#include <Picture.h>
#include <StrExt.h>
#include <XRegKey.h>
#include <imgfile.h>
#include <shell/shell.h>
#include <shlobj.h>

namespace {

// The value "Enterprise" under this key holds the state of the resize check box as 0 or 1.
// OnInitDialog reads it and Start writes it.
const char kExpKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/EXP";
// True while a file is being written. CopyOne may show a message box or the overwrite question,
// and their message loops still deliver timer messages; without this flag OnTimer would enter Step
// again for the same file.
bool s_inTick = false;

// Name part and extension of a path.
void SplitName(const CString& path, CString& name, CString& ext) {
  int slash = path.ReverseFind('\\');
  int fslash = path.ReverseFind('/');
  if (fslash > slash) slash = fslash;
  CString file = path.Mid(slash + 1);
  // The dot is looked for in the file part alone, so "v1.2\\photo" gives "photo" and no extension.
  // The extension keeps its dot: "pic00001.jpg" gives "pic00001" and ".jpg".
  int dot = file.ReverseFind('.');
  name = dot >= 0 ? file.Left(dot) : file;
  ext = dot >= 0 ? file.Mid(dot) : CString();
}

}  // namespace

// Shared by all instances and kept while the program runs, so the next output starts in the folder
// used last.
CString CDlgPicOut::s_lastDir;

BEGIN_MESSAGE_MAP(CDlgPicOut, CDialog)
  ON_WM_TIMER()
  ON_NOTIFY(TVN_SELCHANGED, 1180, OnFolderChanged)
  ON_BN_CLICKED(1204, OnNewFolder)
END_MESSAGE_MAP()

CDlgPicOut::CDlgPicOut(CWnd* parent)
    : CDialog(IDD, parent),
      m_nMode(0),
      m_pCon(nullptr),
      m_bBusy(0),
      m_nNext(0),
      m_bOverwriteAll(0),
      m_nTotal(0),
      m_bResize(0),
      m_bJpnName(1) {}

void CDlgPicOut::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1180, m_tree);
  DDX_Control(pDX, 1183, m_progress);
  DDX_Check(pDX, 1236, m_bResize);
  DDX_Check(pDX, 1345, m_bJpnName);
}

// Mode 2 collects the reference drawings linked to the photos; the other modes collect the photo
// files themselves. The lists are rebuilt from nothing, and ids without a photo are skipped.
void CDlgPicOut::BuildSources() {
  m_arySrc.RemoveAll();
  m_aryJpn.RemoveAll();
  m_mapSrc.clear();
  m_mapJpn.clear();
  m_aryMissing.RemoveAll();
  if (!m_pCon) return;
  for (INT_PTR i = 0; i < m_aryIds.GetSize(); i++) {
    CPicture* pic = m_pCon->GetByIDPic((long)m_aryIds[i], 1);
    if (!pic) continue;
    pic->Init(1);
    pic->GetItemDlk();
    if (m_nMode != 2) {
      CString src = pic->GetPicFileName(1);
      if (src.IsEmpty() || ::GetFileAttributes(src) == INVALID_FILE_ATTRIBUTES) {
        // Named in a message; the other photos are still written.
        m_aryMissing.Add(pic->Name());
      } else {
        // m_arySrc and m_aryJpn are filled in step, because Step uses one index for both. A photo
        // without a file goes into neither.
        m_arySrc.Add(src);
        m_aryJpn.Add(pic->GetPicJpnName());
      }
    } else {
      for (int k = 0; k < pic->CountDlk(); k++) {
        CDraftLink* link = pic->ItemDlk(k);
        if (!link) continue;
        CString guid;
        link->GetField("参考図GUID", guid);
        // Keyed by GUID, so a drawing linked to several photos is written once, with the data of
        // the link read last.
        m_mapSrc[guid] = link->GetDraFileName();
        m_mapJpn[guid] = link->GetDraJpnName();
      }
    }
    pic->Exit();
    // The photo object belongs to this loop and is deleted after its Exit call; the links are left
    // alone.
    delete pic;
  }
}

BOOL CDlgPicOut::OnInitDialog() {
  CDialog::OnInitDialog();
  CString start = s_lastDir;
  while (start.GetLength() > 3 && (start.Right(1) == "\\" || start.Right(1) == "/")) start.Delete(start.GetLength() - 1);
  if (start.IsEmpty() || ::GetFileAttributes(start) == INVALID_FILE_ATTRIBUTES) {
    std::string docs;
    if (shell::SpecialFolder(CSIDL_PERSONAL, true, docs)) start = docs.c_str();
  }
  m_tree.InitTree();
  m_tree.SelectPath(start, TRUE);
  // The folder is read back from the tree, since the selection is what counts and the tree may not
  // have reached the wanted path.
  m_strOutDir = m_tree.GetSelectedPath();
  if (!m_strOutDir.IsEmpty() && m_strOutDir.Right(1) != "\\") m_strOutDir += "\\";
  BuildSources();
  int count = m_nMode == 2 ? (int)m_mapSrc.size() : (int)m_aryIds.GetSize();
  static const char* const kTitles[3] = {"選択された写真出力", "検索された写真出力", "選択された参考図出力"};
  static const char* const kTexts[3] = {
      "選択された写真%d枚を、指定されたフォルダに出力します。リサイズした場合はファイル名が「写真ファイル名_s(例 pic00001_s)」になります。",
      "検索された写真%d枚を、指定されたフォルダに出力します。リサイズした場合はファイル名が「写真ファイル名_s(例 pic00001_s)」になります。",
      "選択された写真にリンクされている参考図%d枚を、指定されたフォルダに出力します。リサイズした場合はファイル名が「参考図ファイル名_s(例 dra00001_s)」になります。"};
  // Keeps the index inside the title and text tables; an unknown mode is shown as 0.
  int mode = m_nMode < 0 || m_nMode > 2 ? 0 : m_nMode;
  CString text;
  text.Format(kTexts[mode], count);
  SetWindowText(kTitles[mode]);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(mode == 2 ? 399 : 404) : nullptr, kTitles[mode], text);
  m_header.SetHeaderHeight(80);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (m_nMode == 2 && m_mapSrc.empty()) {
    AfxMessageBox("出力対象となる参考図がありません。", MB_OK | MB_ICONINFORMATION);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  {
    CXRegKey key;
    DWORD type = 0, v = 0, size = sizeof v;
    if (key.OpenPath(HKEY_CURRENT_USER, kExpKey) == ERROR_SUCCESS &&
        key.GetKeyValue("Enterprise", &type, &v, &size) == ERROR_SUCCESS && type == REG_DWORD && size == 4)
      m_bResize = v ? 1 : 0;
  }
  UpdateData(FALSE);
  UpdateOk();
  return TRUE;
}

void CDlgPicOut::UpdateOk() { GetDlgItem(IDOK)->EnableWindow(!m_strOutDir.IsEmpty() && !m_bBusy); }

void CDlgPicOut::OnFolderChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // The target folder must not change between two files of one run.
  if (m_bBusy) return;
  m_strOutDir = m_tree.GetSelectedPath();
  DWORD attr = m_strOutDir.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(m_strOutDir);
  // An empty path keeps OK disabled. A folder gets its closing backslash here because Destination
  // appends the file name directly.
  if (attr == INVALID_FILE_ATTRIBUTES)
    m_strOutDir.Empty();
  else if ((attr & FILE_ATTRIBUTE_DIRECTORY) && m_strOutDir.Right(1) != "\\")
    m_strOutDir += "\\";
  UpdateOk();
}

void CDlgPicOut::OnNewFolder() { CreateSubFolder(this, &m_tree); }

void CDlgPicOut::Start() {
  UpdateData(TRUE);
  s_lastDir = m_strOutDir;
  m_bBusy = 1;
  m_nNext = 0;
  m_bOverwriteAll = 0;
  // The total is fixed now: in mode 2 the map shrinks as drawings are written, and Step works out
  // the progress from the difference.
  m_nTotal = m_nMode == 2 ? (int)m_mapSrc.size() : (int)m_arySrc.GetSize();
  // 32-bit bounds: selections beyond 65535 files keep their progress.
  m_progress.SetRange32(0, m_nTotal);
  m_progress.SetPos(0);
  UpdateOk();
  CXRegKey key;
  if (key.CreatePath(HKEY_CURRENT_USER, kExpKey) == ERROR_SUCCESS) key.SetKeyValue("Enterprise", (DWORD)(m_bResize ? 1 : 0));
}

void CDlgPicOut::OnOK() {
  CWaitCursor wait;
  UpdateData(TRUE);
  if (m_aryMissing.GetSize() > 0) {
    CString names;
    // At most 20 names are listed, so the message box stays a usable size; "..." stands for the
    // rest.
    for (INT_PTR i = 0; i < m_aryMissing.GetSize() && i < 20; i++) names += "\n" + m_aryMissing[i];
    if (m_aryMissing.GetSize() > 20) names += "\n...";
    CString text;
    text.Format("次の写真のファイルが見つからないため出力できません。%s", (LPCTSTR)names);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    // Nothing left to write is not a success.
    if (m_arySrc.GetSize() == 0 && m_nMode != 2) {
      EndDialog(IDCANCEL);
      return;
    }
  }
  Start();
  // The files are written one per timer tick rather than in a loop here, so the dialog can repaint
  // and move its progress bar in between.
  SetTimer(100, 100, nullptr);
}

// With resizing on, "pic00001.jpg" becomes "pic00001_s.jpg" in the output folder. Folders in the
// given name are dropped.
CString CDlgPicOut::Destination(const CString& nameSource) const {
  CString name, ext;
  SplitName(nameSource, name, ext);
  if (m_bResize) return m_strOutDir + name + "_s" + ext;
  return m_strOutDir + name + ext;
}

// Returns 0 to go on, 1 when the user chose to overwrite all, and -1 to stop the run. A file the
// user declines to overwrite also gives 0 and counts as done.
int CDlgPicOut::CopyOne(const CString& dest, const CString& src) {
  CWaitCursor wait;
  char target[MAX_PATH * 2];
  strncpy(target, dest, sizeof target - 1);
  target[sizeof target - 1] = 0;
  BOOL failIfExists = !m_bOverwriteAll;
  // The copy itself is told to fail on an existing file, so the question comes up only when there
  // is a clash.
  BOOL ok = m_bResize ? ResizeCopy(src, target, failIfExists) : ::CopyFile(src, target, failIfExists);
  // CopyFile carries the source's attributes over, so a read-only source would leave a read-only
  // copy; the attributes are reset to normal.
  if (ok) {
    ::SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    return 0;
  }
  // Read before any dialog is shown, since later calls may replace it.
  DWORD error = ::GetLastError();
  if (error == ERROR_FILE_EXISTS && !m_bOverwriteAll) {
    CDlgFileOverwrite ask;
    ask.SetFilePath(target);
    int answer = (int)ask.DoModal();
    if (answer == IDCANCEL) return -1;
    if (answer == IDNO) return 0;
    BOOL again = m_bResize ? ResizeCopy(src, target, FALSE) : ::CopyFile(src, target, FALSE);
    if (!again) {
      GSysErrorMsgBox(::GetLastError());
      return -1;
    }
    ::SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
    return answer == CDlgFileOverwrite::IDOVERWRITEALL ? 1 : 0;
  }
  GSysErrorMsgBox(error);
  return -1;
}

// Writes one file and returns 1 while more remain, 0 when finished and -1 to stop. With nothing to
// write it returns 0 at once.
int CDlgPicOut::Step() {
  if (m_nMode != 2) {
    if (m_nNext < m_arySrc.GetSize()) {
      // Without a Japanese name the source's own file name is used, even when the box is ticked.
      CString from = m_bJpnName && !m_aryJpn[m_nNext].IsEmpty() ? m_aryJpn[m_nNext] : m_arySrc[m_nNext];
      int r = CopyOne(Destination(from), m_arySrc[m_nNext]);
      if (r < 0) return -1;
      if (r > 0) m_bOverwriteAll = 1;
      m_nNext++;
    }
    if (m_progress.GetSafeHwnd()) m_progress.SetPos(m_nNext);
    return m_nNext < m_arySrc.GetSize() ? 1 : 0;
  }
  if (!m_mapSrc.empty()) {
    auto it = m_mapSrc.begin();
    // Copies are taken because CopyOne may run a message loop and the entry is erased afterwards.
    CString key = it->first, src = it->second, jpn = m_mapJpn[key];
    int r = CopyOne(Destination(m_bJpnName && !jpn.IsEmpty() ? jpn : src), src);
    if (r < 0) return -1;
    if (r > 0) m_bOverwriteAll = 1;
    m_mapSrc.erase(key);
    m_mapJpn.erase(key);
  }
  // With 5 drawings in total and 2 left in the map, the bar stands at 3.
  if (m_progress.GetSafeHwnd()) m_progress.SetPos(m_nTotal - (int)m_mapSrc.size());
  return m_mapSrc.empty() ? 0 : 1;
}

void CDlgPicOut::OnTimer(UINT nIDEvent) {
  if (nIDEvent != 100 || s_inTick || !m_bBusy) return;
  s_inTick = true;
  int r = Step();
  s_inTick = false;
  if (r < 0) {
    // The timer is stopped before the dialog ends, so no further tick starts another file. Files
    // already written stay in the folder after a stop.
    KillTimer(100);
    m_bBusy = 0;
    EndDialog(IDCANCEL);
  } else if (r == 0) {
    KillTimer(100);
    m_bBusy = 0;
    EndDialog(IDOK);
  }
}
