// File dialogs with a child template (OFN_ENABLETEMPLATE): the template's
// window is created on the CFileDialog object beside the file list, and
// every change of the selected file name is reported to the object.
#include "internal.h"
#include "win/pathmap.h"

#include <afxdlgs.h>

#include <QtCore/QEventLoop>
#include <QtWidgets/QFileDialog>

namespace {

using afxq::ChosenPath;

// The template's resources: the module the caller named, else the chain.
HINSTANCE TemplateModule(const OPENFILENAME& ofn) { return ofn.hInstance; }

std::string FilterList(LPCSTR f, std::vector<QString>& names) {
  std::string first;
  while (f && *f) {
    std::string name = f;
    f += name.size() + 1;
    std::string pat = *f ? f : "*.*";
    if (*f) f += pat.size() + 1;
    names.push_back(afxq::FileFilterEntry(name, pat));
    if (first.empty()) first = name;
  }
  return first;
}

}  // namespace

void CFileDialog::ReportFileNameChange(const std::string& path) {
  // GetPathName names the selected file while the dialog runs.
  lstrcpyn(m_ofn.lpstrFile, path.c_str(), (int)m_ofn.nMaxFile);
  m_ofn.nFileOffset = 0;
  OnFileNameChange();
}

BOOL CFileDialog::AskWithTemplate() {
  afxq::EnsureApplication();
  std::string initial = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
  m_hResource = TemplateModule(m_ofn);
  CWnd* owner = CWnd::FromHandle(m_ofn.hwndOwner);

  if (AfxTestHook* hook = AfxTestHook::Current()) {
    // The script answers the file names; the template then sees the answer
    // selected, and what it shows for it is recorded as a dialog.
    BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
    if (!ok) return FALSE;
    std::string chosen = m_ofn.lpstrFile;
    std::vector<char> saved(m_ofn.lpstrFile, m_ofn.lpstrFile + m_ofn.nMaxFile);
    WORD offset = m_ofn.nFileOffset, ext = m_ofn.nFileExtension;
    CWnd host;
    if (host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 640, 480, m_ofn.hwndOwner, nullptr) &&
        CDialog::Create(m_ofn.lpTemplateName, &host)) {
      OnInitDone();
      ReportFileNameChange(chosen);
      UpdateWindow();
      AfxShownRecord rec;
      rec.kind = AfxShownRecord::Dialog;
      rec.dialogId = IS_INTRESOURCE(m_ofn.lpTemplateName) ? (UINT)(ULONG_PTR)m_ofn.lpTemplateName : 0;
      rec.className = GetRuntimeClass() ? GetRuntimeClass()->m_lpszClassName : "";
      rec.controls = AfxTestHook::Controls(this);
      rec.initialPath = chosen;
      hook->Record(rec);
      DestroyWindow();
    }
    if (host.GetSafeHwnd()) host.DestroyWindow();
    memcpy(m_ofn.lpstrFile, saved.data(), saved.size());
    m_ofn.nFileOffset = offset;
    m_ofn.nFileExtension = ext;
    return TRUE;
  }

  // The file list and the template side by side in one window.
  CWnd host;
  const char* title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "開く" : "名前を付けて保存");
  if (!host.CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 760, 480,
                     m_ofn.hwndOwner, nullptr))
    return FALSE;
  if (!CDialog::Create(m_ofn.lpTemplateName, &host)) {
    host.DestroyWindow();
    return FALSE;
  }
  CRect child;
  GetWindowRect(&child);
  QWidget* frame = afxq::WidgetOf(host.m_hWnd);
  auto* files = new QFileDialog(frame);
  files->setWindowFlags(Qt::Widget);
  files->setOption(QFileDialog::DontUseNativeDialog, true);
  files->setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!m_strAcceptLabel.IsEmpty()) files->setLabelText(QFileDialog::Accept, afxq::Q(m_strAcceptLabel));
  files->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (m_bOpenFileDialog && (m_ofn.Flags & OFN_ALLOWMULTISELECT))
    files->setFileMode(QFileDialog::ExistingFiles);
  else
    files->setFileMode(m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
  std::vector<QString> filters;
  FilterList(m_ofn.lpstrFilter, filters);
  if (!filters.empty()) {
    QStringList list;
    for (const QString& f : filters) list << f;
    files->setNameFilters(list);
    int idx = m_ofn.nFilterIndex > 0 ? (int)m_ofn.nFilterIndex - 1 : 0;
    if (idx < list.size()) files->selectNameFilter(list[idx]);
  }
  if (!initial.empty()) files->selectFile(afxq::Q(initial.c_str()));
  const int listWidth = 760 - child.Width();
  files->setGeometry(0, 0, listWidth, 480);
  SetWindowPos(nullptr, listWidth, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  QObject::connect(files, &QFileDialog::currentChanged, files, [this](const QString& path) {
    // The chosen file as the program names it (an alias, never a '?').
    ReportFileNameChange(ChosenPath(path));
  });
  QObject::connect(files, &QFileDialog::directoryEntered, files, [this](const QString&) { OnFolderChange(); });
  QEventLoop loop;
  QObject::connect(files, &QFileDialog::finished, &loop, &QEventLoop::quit);
  if (owner) owner->EnableWindow(FALSE);
  host.ShowWindow(SW_SHOW);
  files->show();
  OnInitDone();
  for (;;) {
    loop.exec();
    QString refused;
    if (files->result() == QDialog::Accepted)
      for (const QString& f : files->selectedFiles())
        if (!afxq::NameableFile(f)) refused = f;
    if (refused.isEmpty()) break;
    // A new name the program cannot hold is refused, and asked again.
    ::MessageBox(host.m_hWnd, afxq::UnnameableFileText(refused).c_str(),
                 m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "名前を付けて保存", MB_OK | MB_ICONEXCLAMATION);
    files->show();
  }
  if (owner) owner->EnableWindow(TRUE);
  BOOL ok = files->result() == QDialog::Accepted && !files->selectedFiles().isEmpty();
  std::vector<std::string> paths;
  if (ok)
    for (const QString& f : files->selectedFiles()) paths.push_back(ChosenPath(f));
  DestroyWindow();
  host.DestroyWindow();
  lstrcpyn(m_ofn.lpstrFile, initial.c_str(), (int)m_ofn.nMaxFile);
  return ok && afxq::StoreFileNames(&m_ofn, paths);
}
