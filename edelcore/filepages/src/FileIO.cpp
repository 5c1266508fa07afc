// The file pages' rename with its read-only question, the list of folder
// entries and the message box with named buttons.
#include "FileIO.h"

#include <win/codepage.h>
#include <win/pathmap.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <tchar.h>
#include <unistd.h>

namespace {

const int kIconStatic = 14002;
const int kTextStatic = 14003;
const UINT kTemplate = 14039;
const UINT kReadOnlyIcon = 25022;

// Drops drive and folder: "C:\docs\a.txt" gives "a.txt". A folder path without a closing backslash
// gives the folder's own name.
CString NameAndExt(const CString& path) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(path, drive, dir, fname, ext);
  return CString(fname) + ext;
}

// Renames without ever replacing an existing entry; a rename that only
// changes the case of the name is allowed. errno tells why it failed.
bool RenameNoReplace(const CString& strOld, const CString& strNew) {
  std::string from, to;
  // The comma operator sets errno first and then returns false, so the caller can read the reason.
  if (!win::ToLinuxPath(strOld, from)) return errno = ENOENT, false;
  // The new name as typed: only its folder is matched without regard to case.
  int slash = std::max(strNew.ReverseFind('\\'), strNew.ReverseFind('/'));
  // A new name without a folder part is refused. "C:\docs\New.txt" is split into "C:\docs", which
  // must resolve, and "New.txt", which is appended unchanged.
  if (slash < 0 || !win::ToLinuxPath(strNew.Left(slash), to)) return errno = ENOENT, false;
  to += "/" + win::ToUtf8((LPCSTR)strNew.Mid(slash + 1));
  struct stat a, b;
  // lstat looks at a link itself, matching rename, which moves the link and not its target.
  if (lstat(from.c_str(), &a) != 0) return false;
  // Equal device and inode mean both names lead to the same entry, as with "a.txt" to "A.txt" on a
  // volume that ignores case. Anything else under the new name is a real collision.
  if (lstat(to.c_str(), &b) == 0 && !(a.st_dev == b.st_dev && a.st_ino == b.st_ino)) return errno = EEXIST, false;
  // RENAME_NOREPLACE lets the kernel refuse a name that appeared after the lstat above. The flag
  // is dropped for identical paths, where it would report the entry as colliding with itself.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), from == to ? 0 : RENAME_NOREPLACE) == 0) return true;
  // These two codes mean that the file system or the kernel does not know the flag. Plain rename
  // then does the work, relying on the lstat comparison for the collision test.
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// ---- CFolderEntryList ----

CFileInfo* CFolderEntryList::GetObjectA(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  POSITION pos = FindIndex(index);
  return pos ? static_cast<CFileInfo*>(GetAt(pos)) : nullptr;
}

// With del equal to 1 the object is deleted too; with other values it is merely unlinked and the
// caller must own it. The pointer is fetched first because the position is invalid after the
// removal.
void CFolderEntryList::RemoveAt(POSITION pos, int del) {
  if (!pos) return;
  CObject* p = GetAt(pos);
  CObList::RemoveAt(pos);
  if (del == 1) delete p;
}

void CFolderEntryList::RemoveAt(int index, int del) {
  if (index < 0 || index >= GetCount()) return;
  RemoveAt(FindIndex(index), del);
}

void CFolderEntryList::RemoveAll(int del) {
  for (INT_PTR n = GetCount(); n > 0; --n) RemoveAt(GetHeadPosition(), del);
}

// ---- CFileIO: rename (the listings are built with the picture library) ----

int CFileIO::ConfirmReadOnly(CWnd* pOwner, CString strPath, CString strMessage, CString strCaption, int nReport) {
  // Results: 0 go on, 1 the user declined, 3 the entry could not be read. m_data keeps the
  // attributes from before the change, which Rename needs to put the read-only bit back.
  if (!GetFileInfo(strPath, &m_data)) return 3;
  if (!(m_data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return 0;
  if (nReport == 1) {
    // The one-character string 0xFF ends the list. With base id 50, Yes returns 50 and No 51; the
    // default index 1 puts the focus on No.
    const CString captions[] = {"は　い(&Y)", "いいえ(&N)", CString('\xFF')};
    CButtonMessageDlg dlg(pOwner, strCaption, strMessage, kReadOnlyIcon, captions, 1, 50);
    // Only Yes goes on: No, Esc and the close box leave the entry alone.
    if (dlg.DoModal() != 50) return 1;
  }
  // Reached without a question when nReport is not 1.
  SetFileAttributes(strPath, m_data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
  return 0;
}

// Asks about a read-only entry, renames it, restores its attributes and reports a failure. Returns
// ConfirmReadOnly's codes, with 3 also standing for a rename that failed.
int CFileIO::Rename(CWnd* pOwner, CString strOld, CString strNew, int nReport) {
  WIN32_FIND_DATA fd;
  if (!GetFileInfo(strOld, &fd)) return 3;
  CString kind = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "フォルダ" : "ファイル";
  CString oldName = NameAndExt(strOld), newName = NameAndExt(strNew);
  CString message;
  message.Format("'%s' は読み取り専用%sです。\n'%s' に名前を変更してもよろしいですか？", (LPCSTR)oldName, (LPCSTR)kind,
                 (LPCSTR)newName);
  int result = ConfirmReadOnly(pOwner, strOld, message, "名前の変更の確認", nReport);
  int err = 0;
  if (result == 0) {
    CString strNow = strNew;
    if (!RenameNoReplace(strOld, strNew)) {
      // Saved at once, since the calls that follow may overwrite errno.
      err = errno;
      strNow = strOld;
      result = 3;
    }
    // A read-only entry stays read-only, under whichever name it now has.
    if (m_data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributes(strNow, m_data.dwFileAttributes);
  }
  // A refusal by the user, result 1, shows no error box. When ConfirmReadOnly itself failed, err
  // is still 0 and the text keeps to its first line.
  if (result == 3 && nReport == 1) {
    CString text;
    text.Format("'%s' は変更できません。", (LPCSTR)oldName);
    // The second line only when the new name is really taken.
    if (err == EEXIST || err == ENOTEMPTY) text += "\n指定したファイルは既に存在しています。別の名前を指定してください。";
    CString caption;
    caption.Format("%s名の変更のエラー", (LPCSTR)kind);
    ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, text, caption, MB_OK | MB_ICONERROR);
  }
  return result;
}

// ---- CButtonMessageDlg ----

UINT CButtonMessageDlg::s_nBaseId = 0;

CButtonMessageDlg::CButtonMessageDlg(CWnd* pParent, CString strCaption, CString strMessage, UINT nIconId,
                                     const CString* pCaptions, int nDefault, UINT nBaseId)
    : CDialog(kTemplate, pParent),
      m_strMessage(strMessage),
      m_hSavedCursor(::GetCursor()),
      m_strCaption(strCaption),
      m_nIconId(nIconId),
      m_nDefault(nDefault) {
  // The base id is static, so it holds the value given to the dialog constructed last.
  s_nBaseId = nBaseId;
  // A null array gives no buttons; any other must end with the 0xFF string, or the loop runs past
  // its end.
  for (const CString* p = pCaptions; p; ++p) {
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    if (p->GetLength() == 1 && (unsigned char)(*p)[0] == 0xFF) break;
    m_captions.AddTail(*p);
  }
  if (m_nDefault < 0 || m_nDefault >= (int)m_captions.GetCount()) m_nDefault = 0;
}

// Both lists hold plain pointers that this dialog allocated in OnInitDialog, so it has to delete
// them itself.
CButtonMessageDlg::~CButtonMessageDlg() {
  for (POSITION pos = m_buttons.GetHeadPosition(); pos;) delete static_cast<CButton*>(m_buttons.GetNext(pos));
  for (POSITION pos = m_rects.GetHeadPosition(); pos;) delete static_cast<RECT*>(m_rects.GetNext(pos));
  if (m_hSavedCursor) ::SetCursor(m_hSavedCursor);
}

void CButtonMessageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kIconStatic, m_wndIcon);
  DDX_Text(pDX, kTextStatic, m_strMessage);
}

// The order matters: the text is measured first, the window is widened to hold text and buttons,
// and the buttons are then placed from the final client size.
BOOL CButtonMessageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  CWnd* pText = GetDlgItem(kTextStatic);
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  if (pText) {
    // The text's own extent; lines break only at line feeds.
    CRect rc;
    pText->GetWindowRect(&rc);
    CClientDC dc(pText);
    // DrawText measures with the font selected in the DC, so the control's own font goes in first
    // and the old one is put back before the DC is released.
    CFont* pOld = dc.SelectObject(pText->GetFont());
    CRect calc(0, 0, 0, 0);
    dc.DrawText(m_strMessage, &calc, DT_CALCRECT);
    dc.SelectObject(pOld);
    rc.right = rc.left + calc.Width() + 20;
    rc.bottom = rc.top + std::max(calc.Height(), rc.Height());
    // MoveWindow on a child expects client coordinates of the parent, while GetWindowRect gave
    // screen ones.
    ScreenToClient(&rc);
    pText->MoveWindow(&rc);
  }
  if (m_nIconId) {
    HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCE(m_nIconId), RT_ICON);
    if (HICON icon = ::LoadIcon(res, MAKEINTRESOURCE(m_nIconId))) m_wndIcon.SetIcon(icon);
  }
  // Buttons as large as their captions.
  int total = 0, height = 0;
  {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(GetFont());
    for (POSITION pos = m_captions.GetHeadPosition(); pos;) {
      CRect calc(0, 0, 0, 0);
      dc.DrawText(m_captions.GetNext(pos), &calc, DT_CALCRECT | DT_SINGLELINE);
      // Room for the button's frame around the caption.
      calc.right += 16;
      calc.bottom += 10;
      // At this stage the rectangle carries a size alone; the second loop gives it its position.
      // m_rects and m_captions stay in the same order.
      m_rects.AddTail(new RECT(calc));
      total += calc.Width();
      height = std::max(height, (int)calc.Height());
    }
    dc.SelectObject(pOld);
  }
  int n = (int)m_captions.GetCount();
  int textRight = 0;
  if (pText) {
    CRect rc;
    pText->GetWindowRect(&rc);
    textRight = rc.right - rcWindow.left;
  }
  // Buttons need a gap of 10 on each side: widths 60 and 70 take 130 + 10 * 3 = 160. The next line
  // keeps the window from getting narrower than its template.
  int width = std::max(textRight + 10, total + 10 * (n + 1));
  width = std::max(width, rcWindow.Width());
  SetWindowPos(nullptr, 0, 0, width, rcWindow.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect client;
  GetClientRect(&client);
  // Aligns the row to the right. With a client width of 300 and widths 60 and 70, x starts at 300
  // - 20 - 130 = 150; the buttons span 150 to 210 and 220 to 290, leaving 10 free.
  int x = client.Width() - 10 * n - total;
  int y = client.Height() - height - 10;
  int index = 0;
  POSITION rpos = m_rects.GetHeadPosition();
  for (POSITION pos = m_captions.GetHeadPosition(); pos; ++index) {
    CString caption = m_captions.GetNext(pos);
    RECT* r = static_cast<RECT*>(m_rects.GetNext(rpos));
    int w = r->right - r->left;
    auto* b = new CButton;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (index == m_nDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    *r = CRect(x, y, x + w, y + height);
    b->Create(caption, style, *r, this, s_nBaseId + index);
    b->SetFont(pText ? pText->GetFont() : GetFont());
    m_buttons.AddTail(b);
    x += w + 10;
  }
  // False when there are no captions, so FindIndex is not asked for a button that does not exist.
  if (m_nDefault < (int)m_buttons.GetCount()) {
    auto* def = static_cast<CButton*>(m_buttons.GetAt(m_buttons.FindIndex(m_nDefault)));
    def->SetFocus();
    SetDefID(s_nBaseId + m_nDefault);
  }
  // FALSE tells the dialog manager that the focus has been set here and must not be moved.
  return FALSE;
}

BOOL CButtonMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A high word of 0 is a button click. The id becomes DoModal's result; Esc and the close box
  // arrive as IDCANCEL and are left to the base class, so the base id must keep the range clear of
  // it.
  if (HIWORD(wParam) == 0 && id >= s_nBaseId && id < s_nBaseId + (UINT)m_captions.GetCount()) EndDialog(id);
  return CDialog::OnCommand(wParam, lParam);
}
