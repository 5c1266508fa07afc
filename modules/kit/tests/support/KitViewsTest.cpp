/*
 * Sets up what item view tests need: a temporary program folder, trees parsed from text, a frame
 * with input views, and key input and colour counts taken at the Qt widget behind a window. A test
 * calls StartBench, makes views with MakeInputView, loads items with Select, reaches controls
 * through Control and ends with StopBench. The program folder is announced through an environment
 * variable of the process, so the one made last counts.
 */
#include "KitViewsTest.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>
#include <QtGui/QKeyEvent>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "DataListViewBase.h"
#include "ItemViews.h"
#include "MainFrameBase.h"
#include "KitTestSupport.h"
#include "Option.h"
#include "ReadXml.h"

namespace fs = std::filesystem;

namespace kittest {

namespace {
std::vector<std::string>& ProgramDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}
}  // namespace

std::string MakeProgramDir(const std::string& name, const std::string& mastSet) {
  const std::string d = (fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))).string();
  fs::remove_all(d);
  fs::create_directories(d);
  fs::copy(mastSet, d + "/MastSet", fs::copy_options::recursive);
  setenv("SUITE_BIN_DIR", d.c_str(), 1);
  // Registered once, with the first folder. The call to ProgramDirs just before constructs the
  // list ahead of the registration, so at exit the handler runs before the list is destroyed.
  if (ProgramDirs().empty())
    std::atexit([] {
      std::error_code ec;
      for (const std::string& dir : ProgramDirs()) fs::remove_all(dir, ec);
    });
  ProgramDirs().push_back(d);
  return d;
}

// Both arguments go in unescaped, so they have to be valid XML content already.
std::string DataTreeText(const std::string& code, const std::string& binders) {
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata><manage_info><check_flg>0</check_flg><criterion>" +
         code + "</criterion><dll_version>7, 0, 1, 3</dll_version><dlv_version>6</dlv_version></manage_info>" +
         "<完成図書データ>" + binders + "</完成図書データ></dlvdata>\r\n";
}

CNodeOb* ParseXml(const std::string& text) {
  // A unique name: two tests of a process never share it.
  static int s_serial = 0;
  const std::string path =
      (fs::temp_directory_path() / ("kitxml_" + std::to_string(getpid()) + "_" + std::to_string(++s_serial) + ".xml"))
          .string();
  WriteBytes(path, text);
  CXmlSax sax;
  // DetachEleOb hands the tree over, and the caller has to delete it. Text that does not load
  // gives null, and the file is removed either way.
  CNodeOb* p = sax.LoadFile(Win(path), false) ? sax.DetachEleOb() : nullptr;
  fs::remove(path);
  return p;
}

void Key(CWnd* w, int key, const QString& text) {
  auto* widget = static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd()));
  // sendEvent delivers at once and takes no ownership, so the events can live on the stack and
  // have been handled when Key returns.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &release);
}

void Type(CWnd* w, const std::string& ascii) {
  // Each byte becomes one character, which holds for ASCII only.
  for (char c : ascii) Key(w, Qt::Key_unknown, QString(QChar(c)));
}

double ShareOf(CWnd* w, COLORREF c) {
  auto* widget = static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd()));
  QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb want = QColor(GetRValue(c), GetGValue(c), GetBValue(c)).rgb();
  int n = 0, all = 0;
  // Leaves out a 4-pixel edge: 108 by 58 pixels leave 100 by 50, and 1250 exact matches among
  // those 5000 give 0.25. A window too small to have an inside gives 0.
  for (int y = 4; y < shot.height() - 4; ++y)
    for (int x = 4; x < shot.width() - 4; ++x, ++all) n += shot.pixel(x, y) == want;
  return all ? double(n) / all : 0;
}

void ItemViewBench::StartBench() {
  CComOption defaults;
  ComOption.m_aryFileExt.Copy(defaults.m_aryFileExt);
  ComOption.m_aryFileVersion.Copy(defaults.m_aryFileVersion);
  ComOption.m_bEnableFileVer = FALSE;
  ComOption.m_bStartWinSize = FALSE;
  m_hook.reset(new AfxTestHook);
  m_frame = new CMainFrameBase;
  if (m_frame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)))
    AfxGetThread()->m_pMainWnd = m_frame;
  else
    m_frame = nullptr;
}

void ItemViewBench::StopBench() {
  // MFC posts a quit message when the thread's main window is destroyed, so the pointer is cleared
  // first.
  AfxGetThread()->m_pMainWnd = nullptr;
  if (m_frame) m_frame->DestroyWindow();
  m_frame = nullptr;
}

CItemInputView* ItemViewBench::MakeInputView(CDocument* pDoc, CRuntimeClass* pClass, const char* kind) {
  if (!pClass || !m_frame) return nullptr;
  auto* v = static_cast<CItemInputView*>(pClass->CreateObject());
  pDoc->AddView(v);
  if (!v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 330), m_frame, AFX_IDW_PANE_FIRST, nullptr))
    return nullptr;
  m_frame->SetActiveView(v);
  // The view is sent a bare pointer, so m_lists keeps the list object alive for it.
  m_lists.emplace_back(new CDataListViewBase);
  m_lists.back()->SetDataName(kind);
  v->SendMessage(WM_FRAME_SETLISTVIEW, reinterpret_cast<WPARAM>(m_lists.back().get()));
  return v;
}

void ItemViewBench::Select(CWnd* v, CNodeOb* pItem) {
  v->SendMessage(WM_DLV_SHOWINPUT, 0, pItem ? 1 : 0);
  v->SendMessage(WM_DLV_FORGETITEM);
  v->SendMessage(WM_DLV_LOADITEM, reinterpret_cast<WPARAM>(pItem));
}

CWnd* ItemViewBench::Control(CItemInputView* v, int page, UINT id) {
  CPropertySheet* s = v->GetItemSheet() ? v->GetItemSheet()->SheetWnd() : nullptr;
  CPropertyPage* p = s && page < s->GetPageCount() ? s->GetPage(page) : nullptr;
  // A page without a window yet gives null, like a missing sheet or a page number past the end;
  // pages count from 0.
  return p && p->GetSafeHwnd() ? p->GetDlgItem(id) : nullptr;
}

CString ItemViewBench::WindowText(CWnd* w) {
  CString s;
  if (w) w->GetWindowText(s);
  return s;
}

}  // namespace kittest
