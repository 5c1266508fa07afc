// The new-file dialog.
#include "NewFileDataDlg.h"

#include <shellapi.h>
#include <shell/shell.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "SmallDlgs.h"

namespace {

// Ids of the dialog's own controls, shared by the message map and DoDataExchange; the numbers must
// match those in the dialog resource.
const int kList = 25009, kName = 25010, kLabel = 25011, kRun = 25069;
// OnOK refuses a name holding one of these characters, comma and semicolon included, once the
// type's own extension has been cut off.
const char kBadChars[] = "\\/:,;*?\"<>|";

// The types the registry offers "new file" templates for: extensions whose
// ShellNew key makes the file neither by a command nor from inline data.
// Keys are opened for reading only.
void RegistryTypes(std::vector<CNewFileDataDlg::Entry>& out) {
  HKEY root = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, "", 0, KEY_READ, &root) != ERROR_SUCCESS) return;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyEx overwrites len with the length of the name it returned, so the full buffer size
    // is set again each round; otherwise a short name would leave too little room for a longer one
    // after it.
    DWORD len = sizeof name;
    LONG r = RegEnumKeyEx(root, i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS) continue;
    if (name[0] != '.') continue;
    CString sub;
    sub.Format("%s\\ShellNew", name);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, sub, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    // With null data pointers the query tells only whether the value exists; its content is not
    // read.
    bool byCommand = RegQueryValueEx(key, "Command", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    bool byData = RegQueryValueEx(key, "Data", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (byCommand || byData) continue;
    CNewFileDataDlg::Entry e;
    e.ext = name;
    out.push_back(e);
  }
  RegCloseKey(root);
}

// The template files of the desktop's templates folder (XDG_TEMPLATES_DIR,
// this platform's counterpart of the system's ShellNew folder): each becomes
// the template of its extension's type, or a type of its own.
void TemplateFiles(std::vector<CNewFileDataDlg::Entry>& out) {
  std::string folder;
  if (!shell::SpecialFolder(CSIDL_TEMPLATES, false, folder)) return;
  CString pattern;
  pattern.Format("%s\\*.*", folder.c_str());
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  // Only the entries present on entry are searched for a match. With .txt registered, a.txt and
  // b.txt both go to that entry and the one found later stays; with .foo not registered, a.foo and
  // b.foo become two entries.
  size_t fromRegistry = out.size();
  do {
    CString name = fd.cFileName;
    if (name == "." || name == ".." || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    int dot = name.ReverseFind('.');
    // A file without a dot gets an empty extension, so OnOK adds nothing to the name typed for
    // that type.
    CString ext = dot >= 0 ? name.Mid(dot) : CString();
    ext.MakeLower();
    CString path;
    path.Format("%s\\%s", folder.c_str(), (LPCSTR)name);
    bool matched = false;
    for (size_t i = 0; i < fromRegistry && !matched; ++i) {
      if (out[i].ext == ext) {
        out[i].templ = path;
        matched = true;
      }
    }
    if (!matched) {
      CNewFileDataDlg::Entry e;
      e.ext = ext;
      e.templ = path;
      out.push_back(e);
    }
  } while (FindNextFile(h, &fd));
  FindClose(h);
}

}  // namespace

BEGIN_MESSAGE_MAP(CNewFileDataDlg, edeldoc::CSizingDlg)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_DESTROY()
  ON_NOTIFY(LVN_DELETEITEM, kList, OnDeleteItem)
END_MESSAGE_MAP()

CNewFileDataDlg::CNewFileDataDlg(CWnd* pParent) : edeldoc::CSizingDlg(IDD, pParent) {}

void CNewFileDataDlg::DoDataExchange(CDataExchange* pDX) {
  edeldoc::CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kLabel, m_label);
  DDX_Control(pDX, kName, m_edtName);
  DDX_Control(pDX, kRun, m_chkRun);
}

BOOL CNewFileDataDlg::OnInitDialog() {
  edeldoc::CSizingDlg::OnInitDialog();
  HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCE(25049), RT_ICON);
  m_header.SetHeaderData(::LoadIcon(res, MAKEINTRESOURCE(25049)), "ファイル新規作成",
                         "リストから新規に作成したいファイル形式を選んで、ファイル名を入力し作成ボタンをクリックしてください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(60);

  m_list.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_list.SetExtendedStyle(0x230);
  m_list.InsertColumn(0, "作成ソフト", LVCFMT_LEFT, 280);
  CollectTypes();

  m_edtName.SetLimitText(256);
  Layout();
  if (CWinApp* app = AfxGetApp()) {
    BYTE* data = nullptr;
    UINT bytes = 0;
    // GetProfileBinary allocates the buffer and the caller frees it with delete[]. Data of another
    // size than WINDOWPLACEMENT, or with an empty rectangle, is ignored. A move that changes the
    // size brings OnSize, which runs Layout again.
    if (app->GetProfileBinary("Placement", "NewFileDataDlg_Placement", &data, &bytes)) {
      if (bytes == sizeof(WINDOWPLACEMENT)) {
        auto* wp = reinterpret_cast<WINDOWPLACEMENT*>(data);
        CRect rc(wp->rcNormalPosition);
        if (rc.Width() > 0 && rc.Height() > 0) MoveWindow(&rc, FALSE);
      }
      delete[] data;
    }
    m_chkRun.SetCheck(app->GetProfileInt("Setting", "NewFileDataDlg_RunApli", 1) ? BST_CHECKED : BST_UNCHECKED);
  } else {
    m_chkRun.SetCheck(BST_CHECKED);
  }
  return TRUE;
}

void CNewFileDataDlg::CollectTypes() {
  std::vector<Entry> entries;
  RegistryTypes(entries);
  TemplateFiles(entries);
  // The sort is stable, so several templates with the same extension keep the order in which the
  // folder search found them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return strcmp(a.ext, b.ext) < 0; });
  HIMAGELIST images = nullptr;
  for (Entry& e : entries) {
    SHFILEINFO info;
    CString pattern;
    pattern.Format("*%s", (LPCSTR)e.ext);
    // SHGFI_USEFILEATTRIBUTES makes the shell answer from the pattern's extension alone, so no
    // such file has to exist. The return value is the system image list, which is handed to the
    // list control once.
    DWORD_PTR list = SHGetFileInfo(pattern, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                   SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    if (list && !images) {
      images = reinterpret_cast<HIMAGELIST>(list);
      m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images);
    }
    e.typeName = info.szTypeName;
    // Each row owns a heap copy, because entries dies with this method. OnDeleteItem frees it when
    // the row goes; if the insertion fails there is no row to do so, and it is freed here.
    auto* row = new Entry(e);
    int index = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(),
                                  e.typeName.IsEmpty() ? e.ext : e.typeName, 0, 0, info.iIcon, (LPARAM)row);
    if (index < 0) delete row;
  }
}

void CNewFileDataDlg::Layout() {
  // WM_SIZE can arrive before DoDataExchange has attached the controls, so nothing is placed until
  // all of them have windows.
  if (!m_list.GetSafeHwnd() || !m_edtName.GetSafeHwnd() || !m_label.GetSafeHwnd() || !m_chkRun.GetSafeHwnd()) return;
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (!ok || !cancel) return;
  m_header.MoveHeader(this);
  CRect client, rc;
  GetClientRect(&client);
  int W = client.Width(), H = client.Height();
  ok->GetWindowRect(&rc);
  int bw = rc.Width(), bh = rc.Height();
  m_edtName.GetWindowRect(&rc);
  int eh = rc.Height();
  m_label.GetWindowRect(&rc);
  int sw = rc.Width(), sh = rc.Height();
  m_chkRun.GetWindowRect(&rc);
  int ch = rc.Height();
  // Everything below the list is placed upwards from the bottom edge. With H 400, name box 20,
  // buttons 24, label 12 and check box 16 high, the list runs from 70 to 270, the check box starts
  // at 278, the label at 304, the name box at 326 and the buttons at 356.
  m_list.MoveWindow(10, 70, W - 20, std::max(0, H - ch - eh - bh - 140));
  m_edtName.MoveWindow(10, H - eh - bh - 30, W - 20, eh);
  m_label.MoveWindow(10, H - eh - bh - sh - 40, sw, sh);
  m_chkRun.MoveWindow(10, H - eh - bh - sh - ch - 50, W - 20, ch);
  ok->MoveWindow(W - 2 * bw - 20, H - bh - 20, bw, bh);
  cancel->MoveWindow(W - bw - 10, H - bh - 20, bw, bh);
  Invalidate();
}

void CNewFileDataDlg::OnSize(UINT nType, int cx, int cy) {
  edeldoc::CSizingDlg::OnSize(nType, cx, cy);
  Layout();
}

void CNewFileDataDlg::OnSizing(UINT nSide, LPRECT pRect) {
  edeldoc::CSizingDlg::OnSizing(nSide, pRect);
  MinimumSizing(nSide, pRect, 350, 270);
}

void CNewFileDataDlg::OnOK() {
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  int row = pos ? m_list.GetNextSelectedItem(pos) : -1;
  auto* entry = row >= 0 ? reinterpret_cast<Entry*>(m_list.GetItemData(row)) : nullptr;
  if (!entry) {
    AfxMessageBox("ファイル形式が選択されていません。", MB_OK);
    return;
  }
  CString name;
  m_edtName.GetWindowText(name);
  int dot = name.ReverseFind('.');
  // A typed extension equal to the type's is cut off so that it is not doubled: for .txt, memo.TXT
  // becomes memo and then memo.txt, while memo.v2 becomes memo.v2.txt. The checks below see the
  // shortened name, so .txt alone counts as empty.
  if (dot >= 0 && name.Mid(dot).CompareNoCase(entry->ext) == 0) name = name.Left(dot);
  if (name.IsEmpty()) {
    AfxMessageBox("出力するファイル名が入力されていません。", MB_OK);
    return;
  }
  // Names with separators or ".." would put the file elsewhere: refused
  // with the other characters a file name cannot hold.
  if (name.FindOneOf(kBadChars) >= 0 || name == "..") {
    AfxMessageBox("ファイル名には次の文字は使えません。\n\t\\/：，；*?\\\"<>|", MB_ICONERROR);
    return;
  }
  m_strFileName.Format("%s%s", (LPCSTR)name, (LPCSTR)entry->ext);
  // Empty for a registry type that no template file matched.
  m_strPathName = entry->templ;
  EndDialog(IDOK);
}

BOOL CNewFileDataDlg::PreTranslateMessage(MSG* pMsg) {
  // Enter and Esc in the list or the name box neither create nor cancel.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB) {
    CWnd* focus = GetFocus();
    HWND ok = GetDlgItem(IDOK) ? GetDlgItem(IDOK)->GetSafeHwnd() : nullptr;
    HWND cancel = GetDlgItem(IDCANCEL) ? GetDlgItem(IDCANCEL)->GetSafeHwnd() : nullptr;
    HWND f = focus ? focus->GetSafeHwnd() : nullptr;
    // Returning FALSE here skips the base class's dialog key handling, and the key goes straight
    // to the focused control. Tab, and keys pressed on the two buttons, still take the normal way.
    if (f != ok && f != cancel) return FALSE;
  }
  return edeldoc::CSizingDlg::PreTranslateMessage(pMsg);
}

void CNewFileDataDlg::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  delete reinterpret_cast<Entry*>(nm->lParam);
  *pResult = 0;
}

void CNewFileDataDlg::OnDestroy() {
  // The rows are deleted while the list window still exists, so that OnDeleteItem is called for
  // each and frees its Entry. Placement and check box are read before the base call for the same
  // reason: they need live windows.
  m_list.DeleteAllItems();
  if (CWinApp* app = AfxGetApp()) {
    WINDOWPLACEMENT wp;
    memset(&wp, 0, sizeof wp);
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp))
      app->WriteProfileBinary("Placement", "NewFileDataDlg_Placement", reinterpret_cast<LPBYTE>(&wp), sizeof wp);
    app->WriteProfileInt("Setting", "NewFileDataDlg_RunApli", m_chkRun.GetCheck() == BST_CHECKED ? 1 : 0);
  }
  edeldoc::CSizingDlg::OnDestroy();
}
