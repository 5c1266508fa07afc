/*
 * Plays a user's actions on a document window and reads back what the window shows. OpenFrame
 * builds the window over a document and CloseFrame takes it down; in between, the click, command
 * and key helpers act and then run Pump, so that what they set off has been handled before the
 * test looks. StartHost lays out the folders beforehand, and the save check joins these helpers
 * with reads of the file on disk.
 */
#include "KitWindowTest.h"

#include "KitTestSupport.h"

#include <afxext.h>

#include "BaseDoc.h"
#include "CtrlInfo.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "TestDataSource.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "UtilityView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kittest {

// Handling one event may post another, hence several Qt rounds before the window messages are
// pumped.
void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  AfxPumpPendingMessages();
}

bool Shown(CWnd* pWnd) { return pWnd && pWnd->GetSafeHwnd() && pWnd->IsWindowVisible(); }

void ClickItem(CTreeCtrl& t, HTREEITEM h) {
  auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
  // Scrolling moves the item, so it has to settle before the rectangle is read.
  t.EnsureVisible(h);
  Pump();
  CRect rc;
  ASSERT_TRUE(t.GetItemRect(h, &rc, TRUE));
  // The rectangle is in the control's coordinates while the click goes to the viewport, so the
  // point is mapped across.
  QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                    qt->viewport()->mapFrom(qt, QPoint(rc.CenterPoint().x, rc.CenterPoint().y)));
  Pump();
}

void SendCommand(CWnd* pFrame, UINT nID) {
  pFrame->SendMessage(WM_COMMAND, nID);
  Pump();
}

void CtrlKey(CWnd* pWnd, char cLetter) {
  auto* q = static_cast<QWidget*>(AfxGetQWidget(pWnd->GetSafeHwnd()));
  ASSERT_NE(nullptr, q);
  // Takes either case of an ASCII letter: 's' becomes 'S', 18 past 'A', giving Qt::Key_A + 18,
  // which is Key_S.
  QTest::keyClick(q, static_cast<Qt::Key>(Qt::Key_A + (std::toupper(static_cast<unsigned char>(cLetter)) - 'A')),
                  Qt::ControlModifier);
  Pump();
}

bool Enabled(CCmdTarget* pFrame, UINT nID) {
  // Stands in for a menu item and records the last Enable call. It starts at false, so a command
  // whose update handler never calls Enable counts as disabled.
  struct Probe : CCmdUI {
    bool on = false;
    void Enable(BOOL b) override { on = b != FALSE; }
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
  } probe;
  probe.m_nID = nID;
  probe.m_nIndexMax = 1;
  probe.DoUpdate(pFrame, FALSE);
  return probe.on;
}

std::string Messages(const AfxTestHook& hook) {
  std::string all;
  for (const AfxShownRecord& r : hook.Shown()) all += "\n[" + r.text + "]";
  return all;
}

// Counts messages, not occurrences: one that holds the text twice adds one.
int MessagesWith(const AfxTestHook& hook, const std::string& text) {
  int n = 0;
  for (const AfxShownRecord& r : hook.Shown())
    if (r.text.find(text) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> ListTextsOnScreen(CListCtrl* pList, int nRow) {
  const int nCols = pList->GetHeaderCtrl()->GetItemCount();
  // Holds column indexes by screen position: with {2, 0, 1} the text of column 2 comes first.
  std::vector<int> order(nCols);
  pList->GetColumnOrderArray(order.data(), nCols);
  std::vector<std::string> texts;
  for (int nCol : order) {
    if (nRow >= 0) {
      texts.push_back(std::string(static_cast<LPCTSTR>(pList->GetItemText(nRow, nCol))));
      continue;
    }
    // A header text longer than 127 bytes does not fit and would come back cut.
    char buf[128] = {};
    LVCOLUMN col = {};
    col.mask = LVCF_TEXT;
    col.pszText = buf;
    col.cchTextMax = sizeof buf;
    pList->GetColumn(nCol, &col);
    texts.push_back(buf);
  }
  return texts;
}

// Up to 400 rounds with a 10 ms sleep each, about 4 seconds plus the pumping. A list without rows
// counts as filled at once, and running out of time is not reported, so the caller's own checks
// must notice it.
void WaitForFilledRows(CListCtrl* pList) {
  auto filled = [&] {
    for (int row = 0; row < pList->GetItemCount(); ++row)
      for (const std::string& cell : ListTextsOnScreen(pList, row))
        if (cell.empty()) return false;
    return true;
  };
  for (int i = 0; i < 400 && !filled(); ++i) {
    Pump();
    usleep(10000);
  }
}

CMainFrameBase* OpenFrame(CMainFrameBase* pFrame, CDocument* pDoc) {
  CCreateContext ctx;
  ctx.m_pCurrentDoc = pDoc;
  if (!pFrame->LoadFrame(25004, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) return nullptr;
  AfxGetApp()->m_pMainWnd = pFrame;
  pFrame->MoveWindow(CRect(0, 0, 1100, 760));
  pFrame->InitialUpdateFrame(pDoc, TRUE);
  pFrame->ShowWindow(SW_SHOW);
  pFrame->StartProcess();
  pFrame->SetActiveView(pFrame->GetLeftViewBase());
  Pump();
  return pFrame;
}

void CloseFrame(CMainFrameBase* pFrame, CDocument* pDoc) {
  if (!pFrame) return;
  // With the flag cleared, closing has no changes to ask about.
  pDoc->SetModifiedFlag(FALSE);
  pFrame->SendMessage(WM_CLOSE);
  AfxGetApp()->m_pMainWnd = nullptr;
  Pump();
}

// Searches depth first and returns the first match; the root itself is not tested.
CWnd* FieldAt(CWnd* pRoot, const char* pszPath) {
  for (CWnd* p = pRoot ? pRoot->GetWindow(GW_CHILD) : nullptr; p; p = p->GetWindow(GW_HWNDNEXT)) {
    auto* pInfo = dynamic_cast<CCtrlInfo*>(p);
    if (pInfo && pInfo->GetDataPath() == pszPath) return p;
    if (CWnd* pFound = FieldAt(p, pszPath)) return pFound;
  }
  return nullptr;
}

void ExpectAssistLines(CMainFrameBase* pFrame, CWnd* pField, std::initializer_list<const char*> expected) {
  pFrame->SetActiveWindow();
  pField->SetFocus();
  Pump();
  std::vector<std::string> lines;
  std::string all = static_cast<LPCTSTR>(pFrame->GetAssistView()->GetText()), line;
  for (char c : all) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  // The text after the last line break has no '\n' to push it: "a\r\nb" gives "a" and "b".
  lines.push_back(line);
  for (const char* pszLine : expected)
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), pszLine)) << pszLine;
}

void ExpectCtrlSSavesTheDataTree(const SaveByKey& w) {
  auto addTitles = [&w](std::initializer_list<const char*> names) {
    AfxFileAnswer answer;
    for (const char* name : names) answer.paths.push_back(w.src(name));
    w.pHook->AnswerFileDialog(answer);
    SendCommand(w.pFrame, 32773);
  };
  addTitles({"m1.pdf", "m2.pdf"});
  // Adding titles must leave the file alone, so that the count of 2 further down can come from the
  // key alone.
  ASSERT_EQ("0", XmlLintXPath(w.file, w.countXPath));
  EXPECT_TRUE(Enabled(w.pFrame, ID_FILE_SAVE));
  CtrlKey(w.pKeys, 's');
  EXPECT_EQ("", XmlLintComplaint(w.file));
  EXPECT_EQ("2", XmlLintXPath(w.file, w.countXPath));
  EXPECT_EQ(w.criterion, XmlLintXPath(w.file, "string(/dlvdata/manage_info/criterion)"));
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(w.file).parent_path()))
    EXPECT_NE('.', e.path().filename().string()[0]) << e.path();

  // A third title gives the document an unsaved change before it turns read-only; otherwise an
  // unchanged file would prove nothing.
  addTitles({"m3.pdf"});
  w.pDoc->ReadOnlyCon(1);
  const std::string before = ReadBytes(w.file);
  EXPECT_FALSE(Enabled(w.pFrame, ID_FILE_SAVE));
  CtrlKey(w.pKeys, 's');
  EXPECT_EQ(before, ReadBytes(w.file));
  w.pDoc->ReadOnlyCon(0);
}

std::string StartHost(const std::string& name, modkit::HostValues& host) {
  namespace fs = std::filesystem;
  const std::string dir = (fs::temp_directory_path() / (name + "_" + std::to_string(getpid()))).string();
  // Clears what an earlier call with the same name in this process, or an older process with the
  // same id, left behind.
  fs::remove_all(dir);
  fs::create_directories(dir + "/data/dlvsetting");
  fs::create_directories(dir + "/src");
  host.dataPath = Win(dir + "/data");
  host.settingPath = Win(dir + "/data/dlvsetting");
  host.conNumber = 1;
  host.dlvFilePath = Win(dir + "/data/documents/Dlv00001/Dlv00001.dlv");
  modkit::SetHostValuesForTest(&host);
  return dir;
}

ShellDrop::ShellDrop(CDataListViewBase* pView, const CStringArray& paths)
    : m_pView(pView), m_pSource(new CTestSource), m_data(m_pSource.get()) {
  CStringArray copy;
  copy.Copy(paths);
  static_cast<CTestSource*>(m_pSource.get())->Add(CF_HDROP, CreateDropFilesData(copy));
  CRect rc;
  pView->GetListCtrl()->GetWindowRect(&rc);
  // The drop point is kept in the view's client coordinates, taken once here; a list moved later
  // is not followed.
  pView->ScreenToClient(&rc);
  m_at = rc.CenterPoint();
}

ShellDrop::~ShellDrop() = default;

BOOL ShellDrop::Drop(DROPEFFECT effect) {
  CDataListDropTarget target;
  return target.OnDrop(m_pView, &m_data, effect, m_at);
}

}  // namespace kittest
