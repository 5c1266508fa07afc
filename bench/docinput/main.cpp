// The drawing binder of a DTD 03 module (the general civil works one) in the
// document program, offscreen: 2,000 drawings in the binder's list, the down
// arrow pressed through 1,000 rows, each step rebinding the five drawing
// pages under the list and the visible page painted again. In the same run
// as many plain Qt line edits as the pages have edit fields are given the
// same texts and painted, row by row. Prints both times and their ratio
// (goal: at most 3 x).
//
//   docinput_bench [drawings] [rows]
//
// "key and rebinding" is the list's key handling with the pages taking the
// new record; "painting" is the loop's turn after it, which paints the list
// and the page in view.
#include <afxwin.h>
#include <afxdb.h>
#include <afxdlgs.h>
#include <afxtesthook.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BaseDoc.h"
#include "BenchSupport.h"
#include "DBSystem.h"
#include "DataListViewBase.h"
#include "DeskBench.h"
#include "DocDeskApp.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "win/codepage.h"
#include "win/pathmap.h"

CDocDeskApp theApp;

namespace fs = std::filesystem;

namespace {

CPropertySheet* FindSheet(CWnd* pWnd) {
  for (CWnd* c = pWnd ? pWnd->GetWindow(GW_CHILD) : nullptr; c; c = c->GetWindow(GW_HWNDNEXT)) {
    CWnd* p = CWnd::FromHandlePermanent(c->GetSafeHwnd());
    if (p && p->IsKindOf(RUNTIME_CLASS(CPropertySheet))) return static_cast<CPropertySheet*>(p);
    if (CPropertySheet* s = FindSheet(c)) return s;
  }
  return nullptr;
}

// The texts of the edit fields below the window, in order.
void EditTexts(CWnd* pWnd, std::vector<QString>& out) {
  for (CWnd* c = pWnd->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    char cls[32] = {0};
    ::GetClassName(c->GetSafeHwnd(), cls, sizeof cls);
    if (strcmp(cls, "Edit") == 0) {
      CString s;
      c->GetWindowText(s);
      out.push_back(QString::fromStdString(win::ToUtf8(std::string(s))));
    }
    EditTexts(c, out);
  }
}

void Key(CWnd* pWnd, int key) {
  auto* w = static_cast<QWidget*>(AfxGetQWidget(pWnd->GetSafeHwnd()));
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const int drawings = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 2000;
  const int rows = std::min(drawings - 1, argc > 2 && atoi(argv[2]) > 0 ? atoi(argv[2]) : 1000);
  std::string root = bench::MakeScratchRoot("docinput");
  if (root.empty()) return 1;
  bench::UsePrivateSession(root);
  const std::string data = root + "/data", file = root + "/docinput.db", src = root + "/src";
  fs::create_directories(data);
  fs::create_directories(src);
  AfxWinInit(argc, argv);
  AfxTestHook hook;

  CDatabase db;
  if (!bench::OpenPhotoDatabase(db, "BenchDocInput", data, file)) return 1;
  bench::AddConstruction(db, 1, "一般土木工事", "国土交通省(一般土木H16)");
  if (!bench::AddSqliteDataSource("BenchDocInput", file) || !bench::MakeDailyFolder(data, 1)) return 1;

  CStringArray paths;
  for (int i = 0; i < drawings; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/D%05d.pdf", i + 1);
    std::ofstream(src + name, std::ios::binary) << "%PDF-1.4\n" << std::string(512, 'x');
    paths.Add(win::ToWindowsPath(src + name).c_str());
  }

  int rc = 1;
  {
    bench::Desk desk(theApp);
    if (!desk.Start("-c:1 -k:TERRAK")) return printf("the construction did not open\n"), 1;
    CMainFrameBase* pFrame = desk.Frame();
    CLeftViewBase* pTree = pFrame ? pFrame->GetLeftViewBase() : nullptr;
    CBaseDoc* pDoc = pFrame ? pFrame->GetDoc() : nullptr;
    CNodeOb* pBinder = pDoc && pDoc->GetTreeData()
                           ? pDoc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面")
                           : nullptr;
    if (!pTree || !pBinder) return printf("no binder tree or drawing binder\n"), 1;
    CTreeCtrl& t = pTree->GetTreeCtrl();
    if (bench::PumpUntil([&] { return pTree->SearchItem(pBinder, nullptr) != nullptr; }, 60) < 0)
      return printf("the drawing binder is not in the tree\n"), 1;

    // The drawings, then the binder's list with every row filled.
    printf("adding %d drawings...\n", drawings);
    pDoc->AddDrawings16(pBinder, &paths, CString(), nullptr, 0, nullptr, 1);
    t.SelectItem(pTree->SearchItem(pBinder, nullptr));
    CDataListViewBase* pList = nullptr;
    CListCtrl* l = nullptr;
    double filled = bench::PumpUntil([&] {
      pList = pFrame->GetShowDataListView();
      l = pList && pList->GetDataNode() == pBinder ? pList->GetListCtrl() : nullptr;
      // A selection made while the tree was still being built is not
      // followed by the views: the binder is selected anew until its list
      // shows, as a user would click it again.
      static double retried = bench::Now();
      if (!l && bench::Now() - retried > 2) {
        retried = bench::Now();
        if (HTREEITEM h = pTree->SearchItem(pBinder, nullptr)) {
          t.SelectItem(nullptr);
          t.SelectItem(h);
        }
      }
      if (!l || l->GetItemCount() != drawings) return false;
      auto* p = reinterpret_cast<CItemData*>(l->GetItemData(drawings - 1));
      return p && p->m_bFilled;
    });
    CView* pInput = pFrame->GetShowInputView();
    if (filled < 0 || !pInput) return printf("the list of %d drawings did not fill\n", drawings), 1;
    l->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    bench::PumpUntil([] { return true; });
    CPropertySheet* pSheet = FindSheet(pInput);
    if (!pSheet || l->GetNextItem(-1, LVNI_SELECTED) != 0) return printf("no drawing pages under the list\n"), 1;
    printf("list of %d drawings; drawing sheet of %d pages\n", l->GetItemCount(), pSheet->GetPageCount());

    // Down through the rows: the list's selection rebinds the pages at
    // once, and the page in view is painted again by the loop.
    std::vector<std::vector<QString>> texts(static_cast<size_t>(rows));
    double ours = 0, painting = 0;
    int reached = 0;
    for (int i = 0; i < rows; ++i) {
      double t0 = bench::Now();
      Key(l, Qt::Key_Down);
      double t1 = bench::Now();
      // The program's loop serves what the step posted and paints what the
      // new texts changed.
      AfxPumpPendingMessages();
      QApplication::processEvents();
      double t2 = bench::Now();
      ours += t2 - t0;
      painting += t2 - t1;
      if (l->GetNextItem(-1, LVNI_SELECTED) != i + 1) break;
      ++reached;
      for (int p = 0; p < pSheet->GetPageCount(); ++p)
        if (CPropertyPage* pg = pSheet->GetPage(p); pg && pg->GetSafeHwnd()) EditTexts(pg, texts[i]);
    }
    // DOCINPUT_SHOT=file.png keeps a picture of the input pane as the screen
    // shows it after the last row.
    if (const char* shot = getenv("DOCINPUT_SHOT")) {
      auto* pane = static_cast<QWidget*>(AfxGetQWidget(pInput->GetSafeHwnd()));
      QWidget* top = pane->window();
      QPoint at = pane->mapTo(top, QPoint(0, 0));
      top->screen()->grabWindow(top->winId(), at.x(), at.y(), pane->width(), pane->height()).save(QString::fromLocal8Bit(shot));
    }
    size_t fields = texts.empty() ? 0 : texts[0].size();
    printf("%d of %d rows reached; %zu edit fields per drawing; key and rebinding %.3f s, painting %.3f s\n", reached,
           rows, fields, ours - painting, painting);

    // The same texts into as many plain line edits, painted each row.
    double theirs = 0;
    {
      QWidget w;
      w.resize(600, 700);
      auto* layout = new QVBoxLayout(&w);
      std::vector<QLineEdit*> edits;
      for (size_t k = 0; k < fields; ++k) {
        edits.push_back(new QLineEdit(&w));
        layout->addWidget(edits.back());
      }
      w.show();
      QApplication::processEvents();
      for (int i = 0; i < reached; ++i) {
        double t0 = bench::Now();
        const auto& row = texts[static_cast<size_t>(i)];
        for (size_t k = 0; k < edits.size() && k < row.size(); ++k) edits[k]->setText(row[k]);
        w.repaint();
        theirs += bench::Now() - t0;
      }
    }
    bench::Ratio("down arrow through the drawings, pages rebound", ours, "Qt line edits", theirs, 3.0);
    pDoc->SetModifiedFlag(FALSE);
    rc = reached == rows && fields > 0 ? 0 : 1;
  }
  CDBSystem::m_pdb = nullptr;
  db.Close();
  fs::remove_all(root);
  return rc;
}
