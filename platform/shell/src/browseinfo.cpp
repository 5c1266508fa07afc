// Item id lists and the folder browser with its events: the caller's
// callback hears of the start, of each selection and of a typed path that
// names no folder, and steers the browser through its window.
#include "shlobj.h"

#include <afxtesthook.h>
#include <afxwin.h>

#include <win/codepage.h>
#include <win/pathmap.h>

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <string>
#include <sys/stat.h>

LPITEMIDLIST ILCreateFromPath(LPCSTR pszPath) {
  if (!pszPath || !*pszPath) return nullptr;
  size_t n = strlen(pszPath) + 1;
  if (n > 0xFFFF) return nullptr;
  auto* pidl = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(sizeof(ITEMIDLIST) + n));
  if (!pidl) return nullptr;
  pidl->cb = (USHORT)n;
  memcpy(pidl->path, pszPath, n);
  return pidl;
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath) {
  if (!pszPath) return FALSE;
  *pszPath = 0;
  if (!pidl || pidl->cb == 0 || pidl->cb > MAX_PATH) return FALSE;
  std::string linux;
  if (!win::ToLinuxPath(pidl->path, linux)) return FALSE;
  struct stat st;
  if (stat(linux.c_str(), &st) != 0) return FALSE;  // not an item of the file system
  memcpy(pszPath, pidl->path, pidl->cb);
  return TRUE;
}

namespace {

bool IsFolder(const std::string& winPath) {
  std::string linux;
  struct stat st;
  return win::ToLinuxPath(winPath.c_str(), linux) && stat(linux.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The browser's window as its callback sees it: it takes the BFFM_ messages
// and keeps what they asked for.
class CBrowseWnd : public CWnd {
 public:
  std::string selection;   // the selected folder
  std::string status;      // the status text
  BOOL okEnabled = TRUE;
  QFileDialog* dialog = nullptr;

  void Apply() {
    if (!dialog) return;
    if (QDialogButtonBox* box = dialog->findChild<QDialogButtonBox*>()) {
      QPushButton* ok = box->button(QDialogButtonBox::Open);
      if (!ok) ok = box->button(QDialogButtonBox::Ok);
      if (ok) ok->setEnabled(okEnabled);
    }
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case BFFM_SETSELECTION: {
        const char* path = wParam ? reinterpret_cast<const char*>(lParam)
                                  : (lParam ? reinterpret_cast<LPCITEMIDLIST>(lParam)->path : nullptr);
        if (!path) return 0;
        selection = path;
        if (dialog) {
          std::string l;
          if (win::ToLinuxPath(path, l)) dialog->setDirectory(QString::fromUtf8(l.c_str()));
        }
        return 1;
      }
      case BFFM_ENABLEOK:
        okEnabled = lParam != 0;
        Apply();
        return 0;
      case BFFM_SETSTATUSTEXT:
        status = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

int Notify(LPBROWSEINFOA bi, CBrowseWnd& wnd, UINT msg, LPARAM lParam) {
  return bi->lpfn ? bi->lpfn(wnd.GetSafeHwnd(), msg, lParam, bi->lParam) : 0;
}

int NotifySelection(LPBROWSEINFOA bi, CBrowseWnd& wnd, const std::string& path) {
  wnd.okEnabled = TRUE;
  LPITEMIDLIST item = ILCreateFromPath(path.c_str());
  int r = Notify(bi, wnd, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item));
  ILFree(item);
  return r;
}

// The chosen item, with its display name filled in.
LPITEMIDLIST Chosen(LPBROWSEINFOA bi, const std::string& path) {
  if (bi->pszDisplayName) {
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
    strncpy(bi->pszDisplayName, name.c_str(), MAX_PATH - 1);
    bi->pszDisplayName[MAX_PATH - 1] = 0;
  }
  bi->iImage = 0;
  return ILCreateFromPath(path.c_str());
}

}  // namespace

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFOA bi) {
  if (!bi) return nullptr;
  CBrowseWnd wnd;
  if (!wnd.CreateEx(0, AfxRegisterWndClass(0), bi->lpszTitle ? bi->lpszTitle : "", WS_POPUP, 0, 0, 0, 0,
                    bi->hwndOwner, nullptr))
    return nullptr;
  LPITEMIDLIST result = nullptr;
  if (AfxTestHook* hook = AfxTestHook::Current()) {
    Notify(bi, wnd, BFFM_INITIALIZED, 0);
    // Each scripted answer is one attempt; the browser stays open while the
    // callback refuses a typed path or the OK button is off.
    for (;;) {
      BOOL ok = FALSE;
      std::string path;
      hook->OnFolderDialog(bi->lpszTitle, wnd.selection.c_str(), ok, path);
      if (!ok) break;
      if (!path.empty() && IsFolder(path)) {
        NotifySelection(bi, wnd, path);
        if (!wnd.okEnabled) continue;
        result = Chosen(bi, path);
        break;
      }
      if (bi->ulFlags & BIF_VALIDATE) {
        if (Notify(bi, wnd, BFFM_VALIDATEFAILED, reinterpret_cast<LPARAM>(path.c_str())) != 0) continue;
        break;  // closed: nothing chosen
      }
      result = Chosen(bi, path);  // an item outside the file system
      break;
    }
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QFileDialog dlg(QApplication::activeWindow(), QString::fromUtf8(win::ToUtf8(bi->lpszTitle ? bi->lpszTitle : "").c_str()));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    wnd.dialog = &dlg;
    Notify(bi, wnd, BFFM_INITIALIZED, 0);
    QObject::connect(&dlg, &QFileDialog::currentChanged, [&](const QString& dir) {
      NotifySelection(bi, wnd, win::ToWindowsPath(dir.toUtf8().toStdString()));
      wnd.Apply();
    });
    while (dlg.exec() == QDialog::Accepted) {
      QStringList files = dlg.selectedFiles();
      if (files.isEmpty()) break;
      std::string path = win::ToWindowsPath(QDir::cleanPath(files.front()).toUtf8().toStdString());
      if (!IsFolder(path) && (bi->ulFlags & BIF_VALIDATE) &&
          Notify(bi, wnd, BFFM_VALIDATEFAILED, reinterpret_cast<LPARAM>(path.c_str())) != 0)
        continue;
      if (IsFolder(path) || !(bi->ulFlags & BIF_VALIDATE)) result = Chosen(bi, path);
      break;
    }
    wnd.dialog = nullptr;
  }
  wnd.DestroyWindow();
  return result;
}
