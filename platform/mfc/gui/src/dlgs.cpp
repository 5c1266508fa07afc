// Common dialogs: open/save file, colour, font and print. With the test hook
// installed they take their answers from the script; otherwise the Qt
// dialogs ask the user.
#include "internal.h"
#include "win/pathmap.h"

#include <afxdlgs.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtWidgets/QColorDialog>
#include <QtCore/QTimer>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QFontDialog>

#include <sys/stat.h>

#include <cstring>

#include <win/displayname.h>

namespace {

using afxq::ChosenPath;
using afxq::NameableFile;

// Tells a failure from a cancel after a file dialog returned FALSE: RunFileDialog clears it on
// entry, and a cancel leaves it at 0.
DWORD g_commDlgError = 0;

// The file list's column titles of the library's file dialog, as the suite's
// own file lists title them, whatever the session's language: the library's
// catalogue gives the type and date in other words (or, in an English
// session, none), and the columns would not match the rest of the programs.
class FileColumnTitles : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No catalogue is loaded into this object, so the base class would call it empty.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    // A null string means no translation here, and Qt goes on to the next translator. The context
    // test keeps common words such as "Name" unchanged elsewhere.
    if (!context || !source || std::strcmp(context, "QFileSystemModel") != 0) return QString();
    static const struct {
      const char* source;
      const char* title;
    } kTitles[] = {{"Name", u8"名前"}, {"Size", u8"サイズ"}, {"Type", u8"種類"}, {"Kind", u8"種類"},
                   {"Date Modified", u8"更新日付"}};
    for (const auto& t : kTitles)
      if (std::strcmp(source, t.source) == 0) return QString::fromUtf8(t.title);
    return QString();
  }
};

// Qt's own texts (the file and colour dialogs' buttons, labels and columns)
// in the user's language: the one LC_ALL, LC_MESSAGES or LANG names, and
// Japanese when none does. English needs no catalogue.
void LoadQtTranslations() {
  QString name;
  // The first variable that is set and not empty decides, even if a later one names another
  // language.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) {
      name = QString::fromLatin1(v);
      break;
    }
  }
  QLocale locale(name);
  // The plain C and POSIX locales name no language, so "C.UTF-8" leads to Japanese just as an
  // empty environment does, while "en_US.UTF-8" stays English.
  if (name.isEmpty() || name == "C" || name.startsWith("C.") || name == "POSIX" || locale.language() == QLocale::C)
    locale = QLocale(QLocale::Japanese, QLocale::Japan);
  if (locale.language() != QLocale::English) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* qt = new QTranslator(QCoreApplication::instance());
    // A language without a Qt catalogue gets the Japanese one. The application owns a translator
    // that was loaded; one that found nothing is deleted.
    if (qt->load(locale, "qt", "_", dir) || qt->load(QLocale(QLocale::Japanese, QLocale::Japan), "qt", "_", dir))
      QCoreApplication::installTranslator(qt);
    else
      delete qt;
  }
  // Installed after the catalogue, so asked before it.
  QCoreApplication::installTranslator(new FileColumnTitles(QCoreApplication::instance()));
}
// Runs while the application object is being constructed, as the translators need it as their
// parent and must be in place before the first dialog.
Q_COREAPP_STARTUP_FUNCTION(LoadQtTranslations)
// The accept button's label of the file dialog being asked (null: the usual).
thread_local const char* t_acceptLabel = nullptr;

// "Name\0*.jpg;*.jpeg\0...\0\0" as (name, patterns) pairs.
std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR f) {
  // Each step jumps over one string and its NUL, and an empty name ends the list, so the input has
  // to end with two NULs. A last name without patterns gets "*.*". Null gives no pairs.
  std::vector<std::pair<std::string, std::string>> out;
  if (!f) return out;
  while (*f) {
    std::string name = f;
    f += name.size() + 1;
    if (!*f) {
      out.push_back({name, "*.*"});
      break;
    }
    std::string pat = f;
    f += pat.size() + 1;
    out.push_back({name, pat});
  }
  return out;
}

bool Exists(const std::string& path) {
  struct stat st;
  // Through the layer's lookup, which knows the aliases of names that code
  // page 932 cannot hold.
  std::string native;
  if (!win::ResolvePath(path.c_str(), native)) native = win::ToUtf8(path);
  // A folder of that name counts as existing too.
  return stat(native.c_str(), &st) == 0;
}

// Index of the first character after the last separator of either kind: 6 for "/data/a.txt", 0 for
// a bare name, and the length of the path when it ends in a separator.
size_t NameStart(const std::string& p) {
  size_t s = p.find_last_of("/\\");
  return s == std::string::npos ? 0 : s + 1;
}

// Appends the default extension to a name without one.
std::string WithDefExt(const std::string& p, LPCSTR defExt) {
  if (!defExt || !*defExt) return p;
  std::string name = p.substr(NameStart(p));
  // Only the name part is searched, so a dot in a folder does not count: "/a.d/file" with "txt"
  // becomes "/a.d/file.txt".
  if (name.find('.') != std::string::npos) return p;
  return p + "." + defExt;
}

// Asks the hook or the user for file names; false when cancelled.
bool AskFiles(LPOPENFILENAME ofn, bool open, std::vector<std::string>& paths) {
  paths.clear();
  std::string filterRec;
  // This joined path is for the hook alone; the Qt dialog below takes folder and name separately.
  std::string initial = ofn->lpstrFile && *ofn->lpstrFile ? ofn->lpstrFile : "";
  if (initial.empty() && ofn->lpstrInitialDir) initial = ofn->lpstrInitialDir;
  else if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && NameStart(initial) == 0) {
    std::string dir = ofn->lpstrInitialDir;
    // The separator follows the folder's own style: "C:\Data" and "a.txt" give "C:\Data\a.txt".
    char sep = dir.find('\\') != std::string::npos ? '\\' : '/';
    initial = dir + (dir.empty() || dir.back() == sep ? "" : std::string(1, sep)) + initial;
  }
  if (AfxTestHook* hook = AfxTestHook::Current()) {
    AfxFileAnswer answer;
    hook->OnFileDialog(open, ofn->Flags, ofn->lpstrTitle, initial.c_str(), ofn->lpstrFilter, answer, t_acceptLabel);
    // An accepted answer without a path counts as cancelled, so on success the list has at least
    // one entry.
    if (!answer.bOK || answer.paths.empty()) return false;
    if (answer.filterIndex > 0) ofn->nFilterIndex = (DWORD)answer.filterIndex;
    paths = answer.paths;
    // Without multiple selection only the first scripted path is kept, as StoreFileNames picks its
    // format by the number of paths.
    if (!(ofn->Flags & OFN_ALLOWMULTISELECT) && paths.size() > 1) paths.resize(1);
    return true;
  }
  afxq::EnsureApplication();
  QStringList filters;
  for (auto& f : ParseFilter(ofn->lpstrFilter)) {
    filters << afxq::FileFilterEntry(f.first, f.second);
  }
  QFileDialog dlg(afxq::WidgetOf(ofn->hwndOwner), afxq::Q(ofn->lpstrTitle));
  dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(!open ? QFileDialog::AnyFile
                  : (ofn->Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                  : (ofn->Flags & OFN_FILEMUSTEXIST)    ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
  // RunFileDialog asks this question itself, only when the flag demands it and after the default
  // extension is added; Qt would ask too early and a second time.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (t_acceptLabel && *t_acceptLabel) {
    // Only the library's own dialog can be relabelled.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setLabelText(QFileDialog::Accept, afxq::Q(t_acceptLabel));
  }
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // nFilterIndex counts from 1, and 0 means no choice, which falls to the first filter.
    int idx = ofn->nFilterIndex > 0 ? (int)ofn->nFilterIndex - 1 : 0;
    if (idx < filters.size()) dlg.selectNameFilter(filters[idx]);
  }
  // The dialog opens in the initial folder, or the given name's folder, as
  // the file system names it ("C:\\..." included); only the name goes into
  // the name box, never the folder's path.
  std::string folder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  std::string name = ofn->lpstrFile && *ofn->lpstrFile ? ofn->lpstrFile : "";
  // A folder inside lpstrFile goes before lpstrInitialDir: "/data/a.xml" gives the folder "/data/"
  // and the name "a.xml".
  if (NameStart(name) > 0) {
    folder = name.substr(0, NameStart(name));
    name = name.substr(NameStart(name));
  }
  if (!folder.empty()) {
    std::string native;
    if (!win::ResolvePath(folder.c_str(), native)) native = win::ToLinuxPath(folder.c_str());
    struct stat st;
    // A folder that does not exist is not set, and the dialog opens where it would by itself.
    if (!native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      dlg.setDirectory(QString::fromStdString(native));
      // A name that differs from an existing file's only in case ("Photo.xml"
      // for PHOTO.XML) is that file, as the layer's lookup finds it: the
      // name box takes the file's own spelling, so it can be opened at once.
      std::string file, inFolder = folder;
      // The folder may or may not end in a separator; it is not empty here, so back() is valid.
      if (inFolder.back() != '\\' && inFolder.back() != '/') inFolder += '\\';
      if (!name.empty() && win::ResolvePath((inFolder + name).c_str(), file) && stat(file.c_str(), &st) == 0)
        name = win::FromUtf8(file.substr(file.find_last_of('/') + 1));
    }
  }
  if (!name.empty()) dlg.selectFile(afxq::Q(name.c_str()));
  // The library's own dialog makes its file list when it is shown: there
  // the size, type and date columns take the width of their texts, so that
  // no size or date is cut ("63....KiB"), and the name column the rest of a
  // dialog wide enough for long names.
  QTimer::singleShot(0, &dlg, [&dlg] {
    // Runs once the event loop of exec has started. The timer is bound to the dialog, so the
    // captured reference is not used after the dialog is gone. Without a tree view of Qt's own
    // nothing is changed.
    if (!dlg.findChildren<QTreeView*>().isEmpty() && dlg.width() < 800) dlg.resize(800, dlg.height());
    for (QTreeView* view : dlg.findChildren<QTreeView*>()) {
      QHeaderView* header = view->header();
      if (!header || header->count() < 2) continue;
      // The last column would otherwise take the spare width meant for the name column.
      header->setStretchLastSection(false);
      header->setSectionResizeMode(0, QHeaderView::Stretch);
      for (int c = 1; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
  });
  // The same dialog object runs again after a refusal, so the user's folder and filter remain.
  for (;;) {
    if (dlg.exec() != QDialog::Accepted) return false;
    QString refused;
    for (const QString& f : dlg.selectedFiles())
      if (!NameableFile(f)) refused = f;
    if (refused.isEmpty()) break;
    // Refused as the edit controls refuse such a character, and asked again.
    std::string text = afxq::UnnameableFileText(refused);
    ::MessageBox(ofn->hwndOwner, text.c_str(), ofn->lpstrTitle ? ofn->lpstrTitle : "名前を付けて保存",
                 MB_OK | MB_ICONEXCLAMATION);
  }
  for (const QString& f : dlg.selectedFiles()) paths.push_back(ChosenPath(f));
  // Reports the filter counted from 1. indexOf gives -1 when there is no match, which ends up as
  // 1.
  ofn->nFilterIndex = (DWORD)std::max(1, (int)filters.indexOf(dlg.selectedNameFilter()) + 1);
  return !paths.empty();
}

// Common path of both file dialogs: ask, add the default extension, check, and ask again until the
// names pass or the user cancels. The caller's buffer is written only at the end, by
// StoreFileNames, so a cancel leaves it as it was.
BOOL RunFileDialog(LPOPENFILENAME ofn, bool open) {
  g_commDlgError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_commDlgError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  std::vector<std::string> paths;
  for (;;) {
    if (!AskFiles(ofn, open, paths)) return FALSE;
    // Done before the checks, so that they see the final name: "report" with "txt" is looked up as
    // "report.txt".
    for (auto& p : paths) p = WithDefExt(p, ofn->lpstrDefExt);
    const char* title = ofn->lpstrTitle ? ofn->lpstrTitle : (open ? "開く" : "名前を付けて保存");
    bool retry = false;
    for (auto& p : paths) {
      // The first path that fails stops the loop and the whole selection is asked for again;
      // AskFiles clears the old list.
      if (open && (ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(p)) {
        std::string msg = p.substr(NameStart(p)) + "\nファイルが見つかりません。\nファイル名を確認して再実行してください。";
        ::MessageBox(ofn->hwndOwner, msg.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
        retry = true;
        break;
      }
      if (!open && (ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(p)) {
        std::string msg = p + " は既に存在します。\n上書きしますか?";
        // Any answer but Yes leads back to the dialog, not to a cancel.
        if (::MessageBox(ofn->hwndOwner, msg.c_str(), title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
          retry = true;
          break;
        }
      }
    }
    if (!retry) break;
  }
  return afxq::StoreFileNames(ofn, paths);
}

// Face name, size and style of a Qt font as a LOGFONT (96 dpi).
void LogFontFromQt(const QFont& f, LOGFONT& lf) {
  memset(&lf, 0, sizeof lf);
  // Negative, as LOGFONT marks a character height without the leading. 12 points give 12 * 96 / 72
  // + 0.5 = 16.5, cut to 16, so -16. A font sized in pixels has no positive point size and counts
  // as 9 points, -12.
  lf.lfHeight = -(LONG)((f.pointSizeF() > 0 ? f.pointSizeF() : 9) * 96.0 / 72.0 + 0.5);
  lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.italic();
  lf.lfUnderline = f.underline();
  lf.lfStrikeOut = f.strikeOut();
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // A longer family name is cut to fit the array with its NUL.
  lstrcpyn(lf.lfFaceName, afxq::AS(f.family()).c_str(), LF_FACESIZE);
}

}  // namespace

namespace afxq {

std::string ChosenPath(const QString& f) {
  std::string utf8 = f.toStdString();
  std::string cp = win::FromUtf8(utf8);
  // A path that survives the way to the code page and back is handed out as it is. For any other,
  // ToWindowsPath supplies the name, since the plain conversion would lose characters.
  return win::ToUtf8(cp) == utf8 ? cp : win::ToWindowsPath(utf8);
}

bool NameableFile(const QString& f) {
  std::string utf8 = f.toStdString();
  std::string name = utf8.substr(utf8.find_last_of('/') + 1);
  struct stat st;
  // Only the last component is tested. A file that already exists passes even if its name cannot
  // be converted, because ChosenPath can still name it; so only new names are refused.
  return win::ToUtf8(win::FromUtf8(name)) == name || stat(utf8.c_str(), &st) == 0;
}

std::string UnnameableFileText(const QString& f) {
  return "ファイル名「" + win::NearestCp932(f.section('/', -1).toStdString()) +
         "」には、シフトJIS（JIS X 0208）で表せない文字があります。\n別の名前を指定してください。";
}

QString FileFilterEntry(const std::string& name, const std::string& patterns) {
  // Qt reads patterns from the parentheses at the end, separated by spaces: "Images" with
  // "*.jpg;*.png" becomes "Images (*.jpg *.png)".
  QString pats = Q(patterns.c_str()).replace(';', ' ').simplified();
  QString text = Q(name.c_str()).trimmed();
  // A name that already ends with its patterns, like "Text (*.txt)", is not given them twice.
  if (text.endsWith("(" + pats + ")", Qt::CaseInsensitive)) return text;
  return text + " (" + pats + ")";
}

// Needs at least one path, and for several takes the folder from the first, so all must lie in the
// same one. The layout written here is what CFileDialog::GetNextPathName reads back.
BOOL StoreFileNames(LPOPENFILENAME ofn, const std::vector<std::string>& paths) {
  // One name: the full path. Several: the folder, then the names, each
  // ended by a NUL, with a second NUL at the end.
  std::string buf;
  WORD offset = 0, ext = 0;
  if (paths.size() == 1) {
    buf = paths[0];
    // For "/data/a.txt" the offset is 6 and the extension starts at 8. A dot before the name is
    // part of a folder and leaves the extension at 0.
    offset = (WORD)NameStart(buf);
    size_t dot = buf.find_last_of('.');
    ext = (dot != std::string::npos && dot >= offset) ? (WORD)(dot + 1) : 0;
    buf += '\0';
  } else {
    std::string dir = paths[0].substr(0, NameStart(paths[0]));
    // The folder loses its closing separator, except for a root "/". "/data/a.txt" and
    // "/data/b.txt" give "/data", "a.txt" and "b.txt", each with its NUL, and the offset 6.
    if (dir.size() > 1) dir.pop_back();
    buf = dir + '\0';
    offset = (WORD)buf.size();
    for (auto& p : paths) buf += p.substr(NameStart(p)) + '\0';
  }
  buf += '\0';
  // The size includes both closing NULs. When it does not fit, the first two bytes of the buffer
  // receive the size needed, at most 65535, so that the caller can retry with a larger buffer.
  if (buf.size() > ofn->nMaxFile) {
    g_commDlgError = FNERR_BUFFERTOOSMALL;
    if (ofn->nMaxFile >= 2) *(WORD*)ofn->lpstrFile = (WORD)std::min<size_t>(buf.size(), 0xFFFF);
    return FALSE;
  }
  memcpy(ofn->lpstrFile, buf.data(), buf.size());
  ofn->nFileOffset = offset;
  ofn->nFileExtension = ext;
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
    lstrcpyn(ofn->lpstrFileTitle, paths[0].substr(NameStart(paths[0])).c_str(), (int)ofn->nMaxFileTitle);
  return TRUE;
}

}  // namespace afxq

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, true); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, false); }
DWORD CommDlgExtendedError() { return g_commDlgError; }

short GetFileTitle(LPCSTR path, LPSTR buf, WORD cb) {
  if (!path) return -1;
  std::string p = path;
  std::string name = p.substr(NameStart(p));
  // A buffer that is too small yields the size needed with the NUL, not an error: "a.txt" with 4
  // bytes returns 6. This check also bounds the strcpy below.
  if (name.size() + 1 > cb) return (short)(name.size() + 1);
  if (buf) strcpy(buf, name.c_str());
  return 0;
}

BOOL ChooseColor(LPCHOOSECOLOR cc) {
  if (!cc) return FALSE;
  COLORREF initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
  if (AfxTestHook* hook = AfxTestHook::Current()) {
    // FALSE beforehand, so a hook that sets nothing counts as a cancel.
    BOOL ok = FALSE;
    COLORREF color = initial;
    hook->OnColorDialog(initial, ok, color);
    if (ok) cc->rgbResult = color;
    return ok;
  }
  afxq::EnsureApplication();
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, afxq::QC(cc->lpCustColors[i]));
  QColor c = QColorDialog::getColor(afxq::QC(initial), afxq::WidgetOf(cc->hwndOwner));
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) cc->lpCustColors[i] = afxq::CR(QColorDialog::customColor(i));
  // Qt reports a cancel as an invalid colour; rgbResult then keeps its old value.
  if (!c.isValid()) return FALSE;
  cc->rgbResult = afxq::CR(c);
  return TRUE;
}

BOOL ChooseFont(LPCHOOSEFONT cf) {
  if (!cf || !cf->lpLogFont) return FALSE;
  // Null tells the hook that the caller gave no starting font; the structure's content is then not
  // read.
  const LOGFONT* initial = (cf->Flags & CF_INITTOLOGFONTSTRUCT) ? cf->lpLogFont : nullptr;
  BOOL ok = FALSE;
  LOGFONT lf = initial ? *initial : LOGFONT{};
  if (AfxTestHook* hook = AfxTestHook::Current()) {
    hook->OnFontDialog(initial, ok, lf);
  } else {
    afxq::EnsureApplication();
    bool accepted = false;
    QFont start = initial ? afxq::FontFromLogFont(*initial) : QFont();
    QFont f = QFontDialog::getFont(&accepted, start, afxq::WidgetOf(cf->hwndOwner));
    ok = accepted;
    if (ok) LogFontFromQt(f, lf);
  }
  // The caller's LOGFONT is written only after acceptance.
  if (!ok) return FALSE;
  *cf->lpLogFont = lf;
  // In tenths of a point, the 48 rounding the division by 96: a height of -16 gives (11520 + 48) /
  // 96 = 120, that is 12 points, and -14 gives 105.
  cf->iPointSize = lf.lfHeight < 0 ? (int)((-lf.lfHeight * 720 + 48) / 96) : (int)(lf.lfHeight * 720 / 96);
  return TRUE;
}

BOOL PrintDlg(LPPRINTDLG pd) {
  if (!pd) return FALSE;
  CPrintDialog dlg((pd->Flags & PD_PRINTSETUP) != 0, pd->Flags, CWnd::FromHandle(pd->hwndOwner));
  // Replaces what the constructor prepared, so all of the caller's fields reach the dialog. They
  // are copied back after a cancel too.
  dlg.m_pd = *pd;
  BOOL ok = dlg.DoModal() == IDOK;
  *pd = dlg.m_pd;
  // The blocks are the caller's now.
  dlg.m_pd.hDevNames = dlg.m_pd.hDevMode = nullptr;
  return ok;
}

void afxq::SetCommDlgError(DWORD error) { g_commDlgError = error; }

// ---- CCommonDialog ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd) {}
void CCommonDialog::OnOK() {
  // Values that cannot be taken over keep the dialog open.
  if (!TakeControlValues()) return;
  CDialog::OnOK();
}
void CCommonDialog::OnCancel() { CDialog::OnCancel(); }

// ---- CFileDialog ------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_pSelected(nullptr) {
  memset(&m_ofn, 0, sizeof m_ofn);
  memset(m_szFileName, 0, sizeof m_szFileName);
  memset(m_szFileTitle, 0, sizeof m_szFileTitle);
  m_ofn.lStructSize = sizeof m_ofn;
  // The structure points into this object's own buffers. A caller may set lpstrFile and nMaxFile
  // to a larger buffer before DoModal; the getters read through m_ofn and follow it.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszDefExt) {
    // m_ofn stores only a pointer, so the text is kept in a member that lives as long as the
    // dialog.
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  if (lpszFileName) lstrcpyn(m_szFileName, lpszFileName, (int)sizeof m_szFileName);
  if (lpszFilter) {
    // "a|b|c|d||" becomes the NUL-separated list the dialog reads.
    m_strFilter = lpszFilter;
    // "Text|*.txt||" turns into "Text", "*.txt" and an empty string, each ended by a NUL. The
    // length is passed to ReleaseBuffer explicitly, because counting up to the first NUL would cut
    // the list after "Text".
    char* p = m_strFilter.GetBuffer(0);
    for (; *p; ++p)
      if (*p == '|') *p = '\0';
    m_strFilter.ReleaseBuffer((int)(p - m_strFilter.GetBuffer(0)));
    m_ofn.lpstrFilter = m_strFilter;
    m_ofn.nFilterIndex = 1;
  }
}

CFileDialog::~CFileDialog() { delete m_pSelected; }

int CFileDialog::DoModal() {
  m_ofn.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, nullptr)->GetSafeHwnd();
  // The filter string keeps its embedded NULs only through the buffer.
  std::string filter;
  if (!m_strFilter.IsEmpty() || m_ofn.lpstrFilter) {
    const char* f = m_ofn.lpstrFilter;
    // Only the class's own filter is copied; a pointer the caller put into m_ofn is used as it
    // stands. The two NULs added end the list even if the filter text lacked its closing bars.
    if (f == (LPCTSTR)m_strFilter) {
      filter.assign((LPCTSTR)m_strFilter, (size_t)m_strFilter.GetLength());
      filter += std::string("\0\0", 2);
      m_ofn.lpstrFilter = filter.c_str();
    }
  }
  int result = IDCANCEL;
  // Lends the label to AskFiles for the length of this call. The destructor clears it on every way
  // out, so the next dialog on this thread does not inherit it.
  struct AcceptLabel {
    explicit AcceptLabel(const CString& label) { t_acceptLabel = label.IsEmpty() ? nullptr : (LPCTSTR)label; }
    ~AcceptLabel() { t_acceptLabel = nullptr; }
  } acceptLabel(m_strAcceptLabel);
  // The bound ends a dialog whose OnFileNameOK refuses every name, as a scripted answer could be
  // repeated forever; after 64 refusals the result is IDCANCEL.
  for (int guard = 0; guard < 64; ++guard) {
    BOOL ok = (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName ? AskWithTemplate()
               : m_bOpenFileDialog                                        ? ::GetOpenFileName(&m_ofn)
                                                                          : ::GetSaveFileName(&m_ofn);
    if (!ok) break;
    if (OnFileNameOK()) continue;  // the class refused the name: ask again
    result = IDOK;
    break;
  }
  // The local copy dies with this call, so the pointer returns to the member.
  if (!filter.empty()) m_ofn.lpstrFilter = m_strFilter;
  return result;
}

CString CFileDialog::GetPathName() const {
  // A NUL right before the first name marks the folder-and-names layout; with a single path a
  // separator stands there. The path of the first name is returned then.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == '\0') {
    POSITION pos = GetStartPosition();
    return GetNextPathName(pos);
  }
  return CString(m_ofn.lpstrFile);
}
CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  std::string p = (LPCTSTR)path;
  return CString(p.substr(NameStart(p)).c_str());
}
CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // Only the last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar".
  return dot < 0 ? CString() : name.Mid(dot + 1);
}
CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}
CString CFileDialog::GetFolderPath() const {
  std::string p = (LPCTSTR)GetPathName();
  size_t s = NameStart(p);
  // The closing separator is dropped except at the root: "/data/a.txt" gives "/data", "/a.txt"
  // gives "/", and a bare name an empty string.
  return CString(p.substr(0, s > 1 ? s - 1 : s).c_str());
}
BOOL CFileDialog::GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
// The position is a pointer into lpstrFile, so it is valid only until that buffer changes.
POSITION CFileDialog::GetStartPosition() const { return m_ofn.lpstrFile && *m_ofn.lpstrFile ? (POSITION)m_ofn.lpstrFile : nullptr; }

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* p = (const char*)pos;
  if (!p) return CString();
  const char* file = m_ofn.lpstrFile;
  if (p == file) {
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
      pos = nullptr;
      return CString(file);
    }
    // On the first call this steps over the folder to the first name. If nothing follows, the
    // buffer holds one complete path.
    p += strlen(p) + 1;
    if (!*p) {  // one name: the whole path
      pos = nullptr;
      return CString(file);
    }
  }
  std::string dir = file;
  std::string name = p;
  p += name.size() + 1;
  // The second NUL at the end of the list is seen as an empty name and ends the walk with a null
  // position.
  pos = *p ? (POSITION)p : nullptr;
  char sep = dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos ? '\\' : '/';
  // A root folder already ends in its separator and gets no second one.
  if (!dir.empty() && dir.back() != sep) dir += sep;
  return CString((dir + name).c_str());
}
void CFileDialog::SetDefExt(LPCSTR lpsz) {
  m_strDefExt = lpsz ? lpsz : "";
  // Set again with each change, since the assignment may move the string's buffer; null switches
  // the default extension off.
  m_ofn.lpstrDefExt = lpsz ? (LPCTSTR)m_strDefExt : nullptr;
}
void CFileDialog::SetControlText(int nID, LPCSTR lpsz) {
  // Takes effect at the next DoModal; texts for other controls are ignored.
  if (nID == IDOK) m_strAcceptLabel = lpsz ? lpsz : "";
}
UINT CFileDialog::OnShareViolation(LPCTSTR) { return 0; }
// The sense is reversed: FALSE accepts the name, and a nonzero value makes DoModal ask again.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }

// ---- CColorDialog ----------------------------------------------------------------

COLORREF CColorDialog::clrSavedCustom[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_cc, 0, sizeof m_cc);
  m_cc.lStructSize = sizeof m_cc;
  // One array serves all colour dialogs, so the user's custom colours carry over from one to the
  // next.
  m_cc.lpCustColors = clrSavedCustom;
  m_cc.Flags = dwFlags;
  if ((m_cc.rgbResult = clrInit) != 0) m_cc.Flags |= CC_RGBINIT;
}
int CColorDialog::DoModal() {
  m_cc.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, nullptr)->GetSafeHwnd();
  // Set here whatever the constructor decided, so that a colour given by SetCurrentColor, black
  // included, is the starting one.
  m_cc.Flags |= CC_RGBINIT;
  return ::ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
void CColorDialog::SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
COLORREF* CColorDialog::GetSavedCustomColors() { return clrSavedCustom; }

// ---- CFontDialog -------------------------------------------------------------------

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  memset(&m_cf, 0, sizeof m_cf);
  memset(&m_lf, 0, sizeof m_lf);
  m_cf.lStructSize = sizeof m_cf;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = dwFlags;
  m_cf.hDC = pdcPrinter ? pdcPrinter->GetSafeHdc() : nullptr;
  if (lplfInitial) {
    // Copied, so the caller's structure is not changed by the dialog; the choice is fetched with
    // GetCurrentFont.
    m_lf = *lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}
int CFontDialog::DoModal() {
  m_cf.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, nullptr)->GetSafeHwnd();
  // Points to the member again before each run, as the getters read the result from m_lf.
  m_cf.lpLogFont = &m_lf;
  return ::ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}
void CFontDialog::GetCurrentFont(LPLOGFONT lplf) {
  if (lplf) *lplf = m_lf;
}
CString CFontDialog::GetFaceName() const { return CString(m_lf.lfFaceName); }
CString CFontDialog::GetStyleName() const {
  // The combined style has to be tested first, or a bold italic font would be called only bold.
  if (IsBold() && IsItalic()) return CString("太字 斜体");
  if (IsBold()) return CString("太字");
  if (IsItalic()) return CString("斜体");
  return CString("標準");
}
// In tenths of a point, as ChooseFont computed it: 120 means 12 points. It stays 0 until a font
// has been accepted.
int CFontDialog::GetSize() const { return m_cf.iPointSize; }
