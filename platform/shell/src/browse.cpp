// The folder browser: a Qt directory chooser whose OK button is offered only
// for folders the caller accepts.
#include "shell/shell.h"

#include <win/codepage.h>
#include <win/pathmap.h>

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#if __has_include(<afxtesthook.h>)
#include <afxtesthook.h>
#define NX_SHELL_HAVE_TESTHOOK 1
#endif

namespace shell {

namespace {
// Goes from code page 932 through UTF-8, since Qt would not read the suite's strings correctly as
// they are.
QString ToQt(const std::string& cp932) { return QString::fromUtf8(win::ToUtf8(cp932).c_str()); }
}  // namespace

bool BrowseForFolder(HWND owner, const char* title, const char* initial, UINT flags,
                     const std::function<bool(const char*)>& canSelect, std::string& chosen) {
  (void)owner;
  (void)flags;
#ifdef NX_SHELL_HAVE_TESTHOOK
  // When the hook declines to answer, control falls through to the real dialog. A scripted folder
  // still has to pass canSelect.
  if (AfxTestHook* hook = AfxTestHook::Current()) {
    BOOL ok = FALSE;
    std::string path;
    if (hook->OnFolderDialog(title, initial, ok, path)) {
      if (!ok || path.empty() || !canSelect(path.c_str())) return false;
      chosen = path;
      return true;
    }
  }
#endif
  // Qt cannot create widgets without an application object, so this counts as a cancel.
  if (!QApplication::instance()) return false;
  QFileDialog dlg(QApplication::activeWindow(), ToQt(title ? title : ""));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  // The update function below looks for the button box among the dialog's child widgets, which
  // only Qt's own dialog has.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  if (initial && *initial) {
    std::string start;
    win::ResolvePath(initial, start);
    if (!start.empty()) dlg.setDirectory(QString::fromUtf8(start.c_str()));
  }
  // Sets the accept button's state for a folder, converting the path first because canSelect
  // expects Windows-style ones. The button may be either Open or Ok, so both are tried.
  auto update = [&](const QString& dir) {
    QDialogButtonBox* box = dlg.findChild<QDialogButtonBox*>();
    QPushButton* ok = box ? box->button(QDialogButtonBox::Open) : nullptr;
    if (!ok && box) ok = box->button(QDialogButtonBox::Ok);
    if (!ok) return;
    std::string w = win::ToWindowsPath(dir.toUtf8().toStdString());
    ok->setEnabled(!w.empty() && canSelect(w.c_str()));
  };
  // Highlighting a folder and stepping into one are separate signals, and both change what would
  // be chosen.
  QObject::connect(&dlg, &QFileDialog::currentChanged, update);
  QObject::connect(&dlg, &QFileDialog::directoryEntered, update);
  if (dlg.exec() != QDialog::Accepted) return false;
  QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return false;
  chosen = win::ToWindowsPath(QDir::cleanPath(files.front()).toUtf8().toStdString());
  // Asks again about the final path, which may differ from the last one the signals reported.
  return !chosen.empty() && canSelect(chosen.c_str());
}

}  // namespace shell
