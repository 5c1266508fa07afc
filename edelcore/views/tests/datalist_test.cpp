// The record list of a binder inside a document frame, and the binder tree's
// branch operations: rows by tab, the later columns filled by the timer,
// order commands and their commit, copies, deletion with the names a data
// tree may carry, and drops of the list's own and of foreign blocks.
#include <unistd.h>

#include <QImage>
#include <QtTest/QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "DataListViewBase.h"
#include "DocUtil.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "TestModule.h"
#include "ViewFrameLink.h"
#include "widgets/CoreUtil.h"
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>
#include <shell/shell.h>
#include <sys/stat.h>
#include <sys/time.h>
#include "TestDataSource.h"


namespace {

class CListTestDoc : public CTestModuleDoc {
 public:
  using CTestModuleDoc::CTestModuleDoc;
  void SetListData(CNodeOb* p) { m_pListData = p; }
  void UpdateIndexData(CString strDataName, CNodeList* pItems) override {
    ++commits;
    order.clear();
    for (int i = 0; i < pItems->GetSize(); ++i) {
      CString no;
      pItems->GetObjectA(i)->GetAttValue(CString("no"), &no);
      order.push_back(std::string(no));
    }
  }
  int commits = 0;
  std::vector<std::string> order;  // the committed records by their "no"
};

// A list whose Delete goes to the base deletion of its kind.
class CTestListView : public CDataListViewBase {
 public:
  int titles = 0;
  int IsHyoudai() override { return titles; }
  int DeleteSelectedItems() override { return deleteAll ? CDataListViewBase::DeleteSelectedItems(titles) : 0; }
  int deleteAll = 1;
  using CDataListViewBase::DeleteSelectedItems;
  using CDataListViewBase::GetInsertIndex;
  using CDataListViewBase::InsertItemData;
  using CDataListViewBase::OnInitialUpdate;
  using CDataListViewBase::OnUpdate;
};


// fileColumns: the file's size, time and type in columns 4 to 6.
CNodeOb* ListSetting(bool fileColumns = false) {
  auto* lists = new CNodeOb(CString("list_data"), nullptr);
  CNodeOb* l = lists->AddChild("list");
  l->AddAtt("data_name", "drawings");
  CNodeOb* tab = l->AddChild("tab");
  tab->AddAtt("data_name", "kind");
  tab->AddChild("t")->AddAtt("name", "全体");
  tab->AddChild("t")->AddAtt("name", "図面");
  CNodeOb* cols = l->AddChild("column");
  auto col = [&](const char* no, const char* name, const char* path, const char* dataName) {
    CNodeOb* c = cols->AddChild("c");
    c->AddAtt("no", no);
    c->AddAtt("name", name);
    c->AddAtt("data_path", path);
    c->AddAtt("data_name", dataName);
    c->AddAtt("width", "80");
  };
  col("0", "No", "", "number");
  col("1", "名称", "rec\\title", "title");
  col("2", "種類", "rec\\kind", "kind");
  col("3", "ファイル", "rec\\file_path", "file_path");
  if (fileColumns) {
    col("4", "サイズ", "rec\\file_path", "file_size");
    col("5", "更新日時", "rec\\file_path", "file_date");
    col("6", "種類", "rec\\file_path", "file_type");
  }
  return lists;
}

class DataListTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CMainFrameBase;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
    AfxGetApp()->m_pMainWnd = frame_;
    doc_ = new CListTestDoc(Dtd::k03, SuitePath(dir_), 12);
    doc_->m_bAutoDelete = FALSE;
    doc_->SetListData(ListSetting());
    binder_ = new CNodeOb(CString("発注図面"), nullptr);
    binder_->AddAtt("data_name", "drawings");
    binder_->AddAtt("item_type", "binder");
    MakeView();
  }
  void MakeView() {
    view_ = new CTestListView;
    view_->SetDataName("drawings");
    doc_->AddView(view_);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_, AFX_IDW_PANE_FIRST,
                              nullptr));
    view_->OnInitialUpdate();
    view_->OnUpdate(nullptr, HINT_DLV_START, nullptr);
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    if (frame_) frame_->DestroyWindow();
    delete doc_;
    delete binder_;
    DlvDocTest::TearDown();
  }
  // A record; kind "" leaves the category out, file "" the file.
  CNodeOb* Record(const char* no, const char* title, const char* kind, const char* file = "",
                  const char* type = "file", const char* folder = "") {
    CNodeOb* r = binder_->AddChild("rec");
    r->AddAtt("item_type", type);
    r->AddAtt("no", no);
    if (*folder) r->AddAtt("folder_name", folder);
    r->AddChild("title", title);
    if (*kind) r->AddChild("kind", kind);
    if (*file) r->AddChild("file_path", file);
    return r;
  }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> v;
    CListCtrl* l = view_->GetListCtrl();
    for (int i = 0; i < l->GetItemCount(); ++i) v.push_back(std::string(l->GetItemText(i, c)));
    return v;
  }
  void Select(std::vector<int> rows) {
    CListCtrl* l = view_->GetListCtrl();
    for (int i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, 0, LVIS_SELECTED);
    for (int r : rows) l->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
  void Pump(int ms) {
    DWORD end = ::GetTickCount() + ms;
    MSG msg;
    while (::GetTickCount() < end)
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
  }
  // Lets the fill timer run until the last row's column c is filled, as a
  // loaded machine may take longer than one pass (at most 10 s).
  void PumpUntilFilled(int c) {
    CListCtrl* l = view_->GetListCtrl();
    DWORD end = ::GetTickCount() + 10000;
    do Pump(50);
    while (::GetTickCount() < end && l->GetItemCount() > 0 && l->GetItemText(l->GetItemCount() - 1, c).IsEmpty());
  }
  // Dark pixels painted in the cell of row r, column c.
  int InkInCell(int r, int c) {
    CListCtrl* l = view_->GetListCtrl();
    l->UpdateWindow();
    QImage img = static_cast<QWidget*>(AfxGetQWidget(l->GetSafeHwnd()))->grab().toImage();
    CRect rc;
    l->GetSubItemRect(r, c, LVIR_BOUNDS, rc);
    int n = 0;
    for (int y = rc.top + 1; y < rc.bottom - 1 && y < img.height(); ++y)
      for (int x = rc.left + 4; x < rc.right - 4 && x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
  }
  // A point inside row r of the list (upper or lower half), in view
  // coordinates.
  CPoint RowPoint(int r, bool lower) {
    CRect rc;
    view_->GetListCtrl()->GetItemRect(r, &rc, LVIR_BOUNDS);
    CPoint pt(rc.left + 10, lower ? rc.bottom - 2 : rc.top + 2);
    view_->GetListCtrl()->ClientToScreen(&pt);
    view_->ScreenToClient(&pt);
    return pt;
  }
  CMainFrameBase* frame_ = nullptr;
  CListTestDoc* doc_ = nullptr;
  CNodeOb* binder_ = nullptr;
  CTestListView* view_ = nullptr;
};

TEST_F(DataListTest, TabsFilterRowsAndTheTimerFillsTheLaterColumns) {
  Record("1", "配置図", "図面");
  Record("2", "仕様書", "書類");
  Record("3", "平面図", "図面");
  Record("4", "メモ", "", "", "hyoudai");  // a title: not a row of a file list
  view_->InitViewListData(binder_);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"", "", ""})) << "rows start with their first column";
  EXPECT_EQ(InkInCell(0, 1), 0);
  PumpUntilFilled(1);
  EXPECT_GT(InkInCell(0, 1), 0) << "the title is painted once the timer filled it";
  EXPECT_EQ(Column(1), (std::vector<std::string>{"配置図", "仕様書", "平面図"}));
  EXPECT_EQ(Column(2), (std::vector<std::string>{"図面", "書類", "図面"}));
  EXPECT_TRUE(view_->GetTabCtrl().IsWindowVisible()) << "two tabs show the tab control";

  view_->GetTabCtrl().SetCurSel(1);
  NMHDR hdr = {view_->GetTabCtrl().GetSafeHwnd(), IDC_DLV_TAB, (UINT)TCN_SELCHANGE};
  view_->SendMessage(WM_NOTIFY, IDC_DLV_TAB, reinterpret_cast<LPARAM>(&hdr));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(view_->GetDefaultDataFromTab(), "図面");
  EXPECT_FALSE(view_->UpdateFilelistSet()) << "order is committed from the whole list only";
}

// The size, time and type columns are read from each row's own file when
// the timer fills the row; a missing file leaves size and time empty.
TEST_F(DataListTest, FileColumnsShowEachRowsOwnFile) {
  doc_->InitListData();
  doc_->SetListData(ListSetting(true));
  view_->OnInitialUpdate();
  std::filesystem::create_directories(dir_ + "/DRAW");
  std::ofstream(dir_ + "/DRAW/a.pdf") << std::string(100, 'a');
  std::ofstream(dir_ + "/DRAW/b.txt") << std::string(3000, 'b');
  struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimes((dir_ + "/DRAW/a.pdf").c_str(), old));
  Record("1", "a", "", "DRAW\\a.pdf");
  Record("2", "b", "", "DRAW\\b.txt");
  Record("3", "c", "", "DRAW\\gone.pdf");
  view_->InitViewListData(binder_);
  EXPECT_EQ(Column(4), (std::vector<std::string>{"", "", ""})) << "filled by the timer";
  PumpUntilFilled(1);
  std::vector<std::string> sizes, times, types;
  for (const char* f : {"a.pdf", "b.txt", "gone.pdf"}) {
    std::string path = std::string(SuitePath(dir_)) + "\\DRAW\\" + f;
    sizes.push_back(std::string(GetFileSizeText(path.c_str())));
    times.push_back(std::string(GetFileTimeText(path.c_str())));
    types.push_back(std::string(GetFileTypeName(path.c_str())));
  }
  EXPECT_EQ(sizes, (std::vector<std::string>{"1 KB", "3 KB", ""}));
  EXPECT_NE(times[0], times[1]);
  EXPECT_EQ(times[2], "");
  EXPECT_EQ(Column(4), sizes);
  EXPECT_EQ(Column(5), times);
  EXPECT_EQ(Column(6), types);
  EXPECT_NE(types[0], types[1]);
}

// Column 1 is shown leftmost and column 0 second: before the timer fills
// the later columns the left cell is blank and the number stands second; a
// click on the left title sorts by column 1.
// The widths the user gave the columns come back with the binder's next
// list, also when only some of them changed.
TEST_F(DataListTest, ColumnWidthsComeBackWithTheNextList) {
  CListCtrl* l = view_->GetListCtrl();
  const int kept = l->GetColumnWidth(1), old = l->GetColumnWidth(2);
  for (int width : {old + 37, old + 11}) {
    view_->GetListCtrl()->SetColumnWidth(2, width);
    view_->DestroyWindow();
    MakeView();
    EXPECT_EQ(width, view_->GetListCtrl()->GetColumnWidth(2));
    EXPECT_EQ(kept, view_->GetListCtrl()->GetColumnWidth(1));
  }
  view_->GetListCtrl()->SetColumnWidth(2, old);
}

// The rightmost column reaches the list's right edge in a wide window, and
// it is stored at its own width: a narrow window later shows that width.
TEST_F(DataListTest, TheRightmostColumnFillsAWideListAndKeepsItsOwnWidth) {
  CListCtrl* l = view_->GetListCtrl();
  const int n = l->GetHeaderCtrl()->GetItemCount();
  ASSERT_GE(n, 2);
  std::vector<int> order(n);
  ASSERT_TRUE(l->GetColumnOrderArray(order.data(), n));
  const int last = order[n - 1];
  view_->MoveWindow(0, 0, 150, 300);
  const int own = l->GetColumnWidth(last);
  view_->MoveWindow(0, 0, 1600, 300);
  CRect rc;
  l->GetClientRect(&rc);
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += l->GetColumnWidth(i);
  EXPECT_EQ(sum, rc.Width()) << "the columns leave room at the right";
  EXPECT_GT(l->GetColumnWidth(last), own);
  view_->DestroyWindow();
  MakeView();
  view_->MoveWindow(0, 0, 150, 300);
  EXPECT_EQ(own, view_->GetListCtrl()->GetColumnWidth(last)) << "the stretched width was stored";
}

TEST_F(DataListTest, TheSecondColumnIsShownFirstAndItsTitleSortsByIt) {
  Record("1", "C", "");
  Record("2", "A", "");
  Record("3", "B", "");
  view_->InitViewListData(binder_);
  CListCtrl* l = view_->GetListCtrl();
  int order[4] = {};
  ASSERT_TRUE(l->GetColumnOrderArray(order, 4));
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{1, 0, 2, 3}));
  auto* view = static_cast<QAbstractItemView*>(AfxGetQWidget(l->GetSafeHwnd()));
  QImage shot = view->grab().toImage();
  CRect row;
  l->GetItemRect(0, &row, LVIR_BOUNDS);
  auto ink = [&](int x0, int x1) {
    int n = 0;
    for (int y = row.top + 1; y < row.bottom - 1; ++y)
      for (int x = x0; x < x1; ++x) n += qGray(shot.pixel(x, y)) < 100;
    return n;
  };
  EXPECT_EQ(ink(row.left + 4, row.left + 76), 0) << "column 1, not yet filled, at the left";
  EXPECT_GT(ink(row.left + 84, row.left + 156), 0) << "the number second";
  PumpUntilFilled(1);
  ASSERT_EQ(Column(1), (std::vector<std::string>{"C", "A", "B"}));
  auto* header = static_cast<QTreeView*>(view)->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
  EXPECT_EQ(Column(1), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "3", "1"}));
}

// Moves of the one selected row; the order commands are enabled once the
// numbers no longer run 1, 2, 3 and commit the rows' order.
TEST_F(DataListTest, MovesReorderRowsAndTheCommitTakesTheRowOrder) {
  for (const char* no : {"1", "2", "3", "4"}) Record(no, "t", "図面");
  view_->InitViewListData(binder_);
  struct Case {
    int row;
    void (CDataListViewBase::*move)();
    std::vector<std::string> after;
  } cases[] = {
      {2, &CDataListViewBase::UpMoveTop, {"3", "1", "2", "4"}},
      {2, &CDataListViewBase::UpMove, {"1", "3", "2", "4"}},
      {1, &CDataListViewBase::DownMove, {"1", "3", "2", "4"}},
      {2, &CDataListViewBase::DownMove, {"1", "2", "4", "3"}},
      {0, &CDataListViewBase::DownMoveEnd, {"2", "3", "4", "1"}},
      {0, &CDataListViewBase::UpMove, {"1", "2", "3", "4"}},      // the first row stays
      {3, &CDataListViewBase::DownMoveEnd, {"1", "2", "3", "4"}},  // the last row stays
  };
  for (const Case& c : cases) {
    view_->InitViewListData(binder_);
    EXPECT_FALSE(view_->UpdateFilelistSet());
    Select({c.row});
    (view_->*c.move)();
    EXPECT_EQ(Column(0), c.after) << c.row;
  }
  view_->InitViewListData(binder_);
  Select({3});
  view_->UpMoveTop();
  ASSERT_TRUE(view_->UpdateFilelistSet());
  EXPECT_FALSE(view_->UpdateHyoudailistSet()) << "a file list has no title order";
  view_->SendMessage(WM_COMMAND, ID_DLV_FILE_ORDER);
  EXPECT_EQ(doc_->commits, 1);
  EXPECT_EQ(doc_->order, (std::vector<std::string>{"4", "1", "2", "3"}));
  doc_->SetReadOnlyFlag(1);
  EXPECT_FALSE(view_->UpdateFilelistSet());
}

// Which list commands a selection enables, writable and read-only.
TEST_F(DataListTest, CommandRulesFollowSelectionAndReadOnly) {
  for (const char* no : {"1", "2", "3"}) Record(no, "t", "");
  view_->InitViewListData(binder_);
  struct Case {
    std::vector<int> rows;
    int readOnly;
    int up, down, del, open;
  } cases[] = {
      {{}, 0, 0, 0, 0, 0},     {{0}, 0, 0, 1, 1, 1},    {{1}, 0, 1, 1, 1, 1},
      {{2}, 0, 1, 0, 1, 1},    {{0, 1}, 0, 0, 0, 1, 0}, {{1}, 1, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    doc_->SetReadOnlyFlag(c.readOnly);
    Select(c.rows);
    std::string at = std::to_string(c.rows.size()) + " rows, read-only " + std::to_string(c.readOnly);
    EXPECT_EQ(view_->CanUpMove(), c.up) << at;
    EXPECT_EQ(view_->CanDownMoveEnd(), c.down) << at;
    EXPECT_EQ(view_->CanFileDel(), c.del) << at;
    EXPECT_EQ(view_->CanFileOpen(), c.open) << at;
  }
  view_->SetDataName("meet");  // a title binder: no file commands
  doc_->SetReadOnlyFlag(0);
  Select({1});
  EXPECT_EQ(view_->CanFileDel(), 0);
  EXPECT_EQ(view_->CanFileOpen(), 0);
}

TEST_F(DataListTest, CopiesTrimTrailingTabsAndQuoteEveryCsvCell) {
  Record("1", "配置図", "");
  Record("2", "仕\"様", "図面");
  view_->InitViewListData(binder_);
  Pump(200);
  Select({0, 1});
  // Column 1 is shown leftmost.
  EXPECT_EQ(view_->CopyText(0), "名称\tNo\t種類\tファイル\r\n配置図\t1\r\n仕\"様\t2\t図面");
  EXPECT_EQ(view_->CopyText(1),
            "\"名称\",\"No\",\"種類\",\"ファイル\"\r\n\"配置図\",\"1\",\"\",\"\"\r\n\"仕\"\"様\",\"2\",\"図面\",\"\"\r\n");
}

// Deleting titles: their folder is named by the data tree, so each part
// must be one plain name and no link on the way is followed; a Delete
// that deleted nothing commits no order.
TEST_F(DataListTest, TitleDeletionTakesOnlyPlainFolderNamesInsideTheDocumentFolder) {
  namespace fs = std::filesystem;
  std::string docs = dir_ + "/documents/Dlv00012/DRAWINGS";
  fs::create_directories(docs + "/T1");
  fs::create_directories(dir_ + "/outside/victim");
  std::ofstream(dir_ + "/outside/victim/keep.txt") << "k";
  fs::create_symlink(dir_ + "/outside/victim", docs + "/link");
  view_->titles = 1;
  struct Case {
    const char* folder;
    bool deleted;
  } cases[] = {
      {"T1", true},       {"..", false},     {"../../outside/victim", false}, {"a\\b", false},
      {"C:x", false},     {"link", false},   {"", false},                      {"missing", true},
  };
  for (const Case& c : cases) {
    while (binder_->GetChildCnt()) binder_->DelChild(binder_->GetChild(0), 1);
    Record("1", "keep", "", "", "hyoudai", "T0");
    Record("2", "t", "", "", "hyoudai", c.folder);
    view_->InitViewListData(binder_);
    Select({1});
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    EXPECT_EQ(view_->DeleteSelectedItems(1), c.deleted ? 1 : 0) << c.folder;
    EXPECT_EQ(binder_->GetChildCnt(), c.deleted ? 1 : 2) << c.folder;
    EXPECT_EQ(view_->GetListCtrl()->GetItemCount(), c.deleted ? 1 : 2) << c.folder;
    if (!c.deleted) {
      ASSERT_EQ(hook.Shown().size(), 1u) << c.folder;
      EXPECT_EQ(hook.Shown()[0].text, "標題を削除することが出来ませんでした。");
    }
  }
  EXPECT_FALSE(fs::exists(docs + "/T1"));
  EXPECT_TRUE(fs::exists(dir_ + "/outside/victim/keep.txt"));
  EXPECT_TRUE(fs::is_symlink(docs + "/link"));
}

TEST_F(DataListTest, FileDeletionKeepsRecordsLeadingOutsideAndDeleteCommitsOnlyAfterDeleting) {
  namespace fs = std::filesystem;
  std::string inside = dir_ + "/documents/Dlv00012/DRAWINGS/a.pdf";
  fs::create_directories(fs::path(inside).parent_path());
  std::ofstream(inside) << "a";
  fs::create_directories(dir_ + "/../h35v_out");
  std::string outside = fs::canonical(dir_ + "/..").string() + "/h35v_out/x.pdf";
  std::ofstream(outside) << "x";
  Record("2", "a", "", "documents\\Dlv00012\\DRAWINGS\\a.pdf");
  Record("1", "x", "", "documents\\Dlv00012\\..\\..\\..\\h35v_out\\x.pdf");
  view_->InitViewListData(binder_);
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);  // the confirmation
    hook.AnswerMessageBox(IDOK);  // the failure
    Select({1});
    view_->DeleteKey();
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(binder_->GetChildCnt(), 2);
    EXPECT_EQ(doc_->commits, 0) << "nothing was deleted";
    ASSERT_GE(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown().back().text, "ファイルを削除することが出来ませんでした。");
  }
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    view_->deleteAll = 0;  // a module that leaves Delete alone
    Select({0});
    view_->DeleteKey();
    EXPECT_EQ(doc_->commits, 0);
    view_->deleteAll = 1;
  }
  {
    // The Delete key pressed on the list.
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    Select({0});
    QTest::keyClick(static_cast<QWidget*>(AfxGetQWidget(view_->GetListCtrl()->GetSafeHwnd())), Qt::Key_Delete);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "選択されたファイルを削除します。よろしいですか？");
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_EQ(binder_->GetChildCnt(), 1);
    EXPECT_EQ(doc_->commits, 1);
    EXPECT_EQ(doc_->order, (std::vector<std::string>{"1"}));
  }
  fs::remove_all(fs::path(outside).parent_path());
}

// The list's own drag block moves its rows; a block of another window or
// process, or with records that were never dragged, moves nothing.
TEST_F(DataListTest, DropsMoveOwnRowsAndRefuseForeignBlocks) {
  for (const char* no : {"1", "2", "3", "4"}) Record(no, "t", "図面");
  view_->InitViewListData(binder_);
  Select({0, 1});
  COleDataSource source;
  view_->BuildDragData(source);
  std::string block;
  for (auto& d : source.Data())
    if (d.first == cfmtNxDlvHyodaiNode) block = d.second;
  ASSERT_EQ(block.size(), 36u + 64u * 44u);
  auto makeBlock = [&](std::function<void(CDragDropNode&)> change) {
    HGLOBAL h = ::GlobalAlloc(GHND, block.size());
    memcpy(::GlobalLock(h), block.data(), block.size());
    ::GlobalUnlock(h);
    CDragDropNode n;
    n.Attach(h);
    change(n);
    n.Empty();
    return h;
  };
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "o", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
  struct Case {
    const char* what;
    std::function<void(CDragDropNode&)> change;
  } refused[] = {
      {"another window", [&](CDragDropNode& n) { n.ViewPtr() = DragWindowId(&other); }},
      {"another process", [&](CDragDropNode& n) { n.ProcessId() += 1; }},
      {"ids never handed out", [&](CDragDropNode& n) { n[0].dwData += 100, n[1].dwData += 100; }},
      {"count over capacity", [&](CDragDropNode& n) { n.m_pData[20] = 65; }},
  };
  CPoint below = RowPoint(3, true);
  for (const Case& c : refused) {
    HGLOBAL h = makeBlock(c.change);
    view_->DropNode(h, DROPEFFECT_LINK, below);
    ::GlobalFree(h);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4"})) << c.what;
  }
  // Its own block, with the effect of a move: after row 3's lower half.
  HGLOBAL h = makeBlock([](CDragDropNode&) {});
  EXPECT_EQ(view_->DropNode(h, DROPEFFECT_LINK, RowPoint(2, true)), 1);
  ::GlobalFree(h);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "1", "2", "4"}));
  other.DestroyWindow();

  // What a drag over the list would do with each kind of data.
  CTestSource own, foreign, files;
  own.Add(cfmtNxDlvHyodaiNode, makeBlock([](CDragDropNode&) {}));
  foreign.Add(cfmtNxDlvHyodaiNode, makeBlock([](CDragDropNode& n) { n.ProcessId() += 1; }));
  CStringArray paths;
  paths.Add(SuitePath(dir_));
  files.Add(CF_HDROP, CreateDropFilesData(paths));
  COleDataObject oOwn(&own), oForeign(&foreign), oFiles(&files);
  EXPECT_EQ(view_->DragOver(&oOwn, 0, RowPoint(1, false)), DROPEFFECT_LINK);
  EXPECT_EQ(view_->DragOver(&oForeign, 0, RowPoint(1, false)), DROPEFFECT_NONE);
  EXPECT_EQ(view_->DragOver(&oFiles, 0, RowPoint(1, false)), DROPEFFECT_COPY);
  doc_->SetReadOnlyFlag(1);
  EXPECT_EQ(view_->DragOver(&oOwn, 0, RowPoint(1, false)), DROPEFFECT_NONE);
}

// A list of another kind that records what is dropped on it.
class CDropListView : public CTestListView {
 public:
  int DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint) override {
    for (INT_PTR i = 0; i < pPaths->GetSize(); ++i) dropped.push_back(std::string((*pPaths)[i]));
    effect = dwEffect;
    return 1;
  }
  std::vector<std::string> dropped;
  DWORD effect = 0;
};

TEST_F(DataListTest, DroppedFilesReachTheViewWithoutFoldersAndWhole) {
  auto* view = new CDropListView;
  view->SetDataName("drawings");
  doc_->AddView(view);
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_, 1234, nullptr));
  view->OnInitialUpdate();
  view->OnUpdate(nullptr, HINT_DLV_START, nullptr);
  std::string deep = dir_ + "/" + std::string(130, 'd') + "/" + std::string(130, 'e');
  std::filesystem::create_directories(deep);
  WriteBytes(dir_ + "/a.pdf", "a");
  WriteBytes(deep + "/b.pdf", "b");
  CStringArray paths;
  paths.Add(SuitePath(dir_));
  paths.Add(SuitePath(dir_ + "/a.pdf"));
  paths.Add(SuitePath(deep + "/b.pdf"));
  CTestSource files, outsideRows;
  files.Add(CF_HDROP, CreateDropFilesData(paths));
  COleDataObject data(&files);
  CDataListDropTarget target;
  EXPECT_TRUE(target.OnDrop(view, &data, DROPEFFECT_COPY, CPoint(300, 200)));
  EXPECT_EQ(view->dropped, (std::vector<std::string>{std::string(paths[1]), std::string(paths[2])}));

  // Unregistered files of a file page: the paths in entry order, the effect
  // as reported.
  CDragDropNoRegFile block(64);
  block.Add(paths[1]);
  EXPECT_EQ(block.Add(paths[2]), -1) << "too long for an entry";
  block.Add(paths[1]);
  view->dropped.clear();
  CTestSource page;
  page.Add(cfmtNxDlvNoRegistFile, static_cast<HGLOBAL>(block.Detach()));
  COleDataObject pageData(&page);
  EXPECT_TRUE(target.OnDrop(view, &pageData, DROPEFFECT_LINK, CPoint(300, 200)));
  EXPECT_EQ(view->dropped, (std::vector<std::string>{std::string(paths[1]), std::string(paths[1])}));
  EXPECT_EQ(view->effect, DROPEFFECT_LINK);

  // Outside the list nothing is dropped.
  view->dropped.clear();
  EXPECT_FALSE(target.OnDrop(view, &data, DROPEFFECT_COPY, CPoint(900, 900)));
  EXPECT_TRUE(view->dropped.empty());
}

TEST_F(DataListTest, MailAttachesTheSelectedFiles) {
  std::string outbox = dir_ + "/outbox";
  std::filesystem::create_directories(outbox);
  setenv("NX_MAIL_PROGRAM", "", 1);
  setenv("NX_MAIL_OUTBOX", outbox.c_str(), 1);
  WriteBytes(dir_ + "/documents/Dlv00012/DRAWINGS/plan.pdf", "PDFDATA");
  Record("1", "t", "", "documents\\Dlv00012\\DRAWINGS\\plan.pdf");
  Record("2", "u", "");
  view_->InitViewListData(binder_);
  EXPECT_EQ(view_->SendMailData(), 0) << "nothing selected";
  Select({0, 1});
  AfxTestHook hook;
  EXPECT_EQ(view_->SendMailData(), 1);
  std::vector<std::string> mails;
  for (auto& e : std::filesystem::directory_iterator(outbox))
    if (e.path().extension() == ".eml") mails.push_back(ReadBytes(e.path().string()));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("plan.pdf"), std::string::npos);
  EXPECT_NE(mails[0].find("UERGREFUQQ"), std::string::npos) << "the file's bytes, base64";
  unsetenv("NX_MAIL_PROGRAM");
  unsetenv("NX_MAIL_OUTBOX");
}

// A module's list view that maps the base class's command handlers to its
// menu items.
class CMappedListView : public CTestListView {
 public:
  enum { kMail = 33001, kOpen, kDelFile, kCsv, kExcel, kDelTitle };
  int canTitleDel = 0;
  int CanHyodaiDel() override { return canTitleDel; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMappedListView, CTestListView)
  ON_COMMAND(kMail, OnSendMailData)
  ON_UPDATE_COMMAND_UI(kMail, OnUpdateSendMailData)
  ON_COMMAND(kOpen, OnOpenFileData)
  ON_UPDATE_COMMAND_UI(kOpen, OnUpdateOpenFileData)
  ON_COMMAND(kDelFile, OnDelFileData)
  ON_UPDATE_COMMAND_UI(kDelFile, OnUpdateDelFileData)
  ON_COMMAND(kCsv, OnDatalistcopyCsv)
  ON_UPDATE_COMMAND_UI(kCsv, OnUpdateDatalistcopyCsv)
  ON_COMMAND(kExcel, OnDatalistcopyExcel)
  ON_UPDATE_COMMAND_UI(kExcel, OnUpdateDatalistcopyExcel)
  ON_COMMAND(kDelTitle, OnDelHyodaiData)
  ON_UPDATE_COMMAND_UI(kDelTitle, OnUpdateDelHyodaiData)
END_MESSAGE_MAP()

TEST_F(DataListTest, MappedCommandHandlersFollowTheSelectionAndAskBeforeDeleting) {
  namespace fs = std::filesystem;
  frame_->DestroyWindow();
  frame_ = new CMainFrameBase;
  ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
  AfxGetApp()->m_pMainWnd = frame_;
  auto* view = new CMappedListView;
  view_ = view;
  view->SetDataName("drawings");
  doc_->AddView(view);
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame_, AFX_IDW_PANE_FIRST, nullptr));
  view->OnInitialUpdate();
  view->OnUpdate(nullptr, HINT_DLV_START, nullptr);
  const std::string file = dir_ + "/documents/Dlv00012/DRAWINGS/a.pdf";
  WriteBytes(file, "a");
  Record("1", "a", "", "documents\\Dlv00012\\DRAWINGS\\a.pdf");
  Record("2", "b", "");
  Record("3", "c", "");
  view->InitViewListData(binder_);

  auto enabled = [&](UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(view, TRUE);
    return ui.m_bEnabled ? 1 : 0;
  };
  struct Case {
    std::vector<int> rows;
    int titleDel;
    int mail, open, delFile, csv, excel, delTitle;
  } cases[] = {
      {{}, 0, 0, 0, 0, 0, 0, 0},
      {{0}, 0, 1, 1, 1, 1, 1, 0},
      {{0, 2}, 1, 1, 0, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows.size()) + " rows");
    Select(c.rows);
    view->canTitleDel = c.titleDel;
    EXPECT_EQ(enabled(CMappedListView::kMail), c.mail);
    EXPECT_EQ(enabled(CMappedListView::kOpen), c.open);
    EXPECT_EQ(enabled(CMappedListView::kDelFile), c.delFile);
    EXPECT_EQ(enabled(CMappedListView::kCsv), c.csv);
    EXPECT_EQ(enabled(CMappedListView::kExcel), c.excel);
    EXPECT_EQ(enabled(CMappedListView::kDelTitle), c.delTitle);
  }

  // The copies put the rows' text on the clipboard.
  auto clipboard = [&] {
    CString text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
      text = static_cast<const char*>(::GlobalLock(h));
      ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return text;
  };
  Select({1, 2});
  view->SendMessage(WM_COMMAND, CMappedListView::kCsv);
  EXPECT_EQ(clipboard(), view->CopyText(1));
  view->SendMessage(WM_COMMAND, CMappedListView::kExcel);
  EXPECT_EQ(clipboard(), view->CopyText(0));

  // File deletion asks first: No keeps the file and its row, Yes deletes.
  Select({0});
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDCANCEL);
    view->SendMessage(WM_COMMAND, CMappedListView::kDelFile);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "選択されたファイルを削除します。よろしいですか？");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(view->GetListCtrl()->GetItemCount(), 3);
  }
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    view->SendMessage(WM_COMMAND, CMappedListView::kDelFile);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "3"}));
  }

  // Records put back where a row index says, in their list order.
  CItemDataList moved(0);
  for (int r : {1, 0}) moved.Add(reinterpret_cast<CItemData*>(view->GetListCtrl()->GetItemData(r)));
  view->GetListCtrl()->DeleteAllItems();
  EXPECT_EQ(view->InsertItemData(-1, &moved), 0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "2"}));
  CItemDataList again(0);
  again.Add(moved.GetAt(1));
  EXPECT_EQ(view->InsertItemData(1, &again), 1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "2", "2"}));
  EXPECT_EQ(view->InsertItemData(0, nullptr), -1);
  view->GetListCtrl()->DeleteItem(1);
}

// With the web mail client as the default nothing is sent.
TEST_F(DataListTest, MailRefusesTheWebMailClient) {
  std::string outbox = dir_ + "/outbox";
  std::filesystem::create_directories(outbox);
  setenv("NX_MAIL_PROGRAM", "", 1);
  setenv("NX_MAIL_OUTBOX", outbox.c_str(), 1);
  WriteBytes(dir_ + "/documents/Dlv00012/DRAWINGS/plan.pdf", "PDFDATA");
  Record("1", "t", "", "documents\\Dlv00012\\DRAWINGS\\plan.pdf");
  view_->InitViewListData(binder_);
  Select({0});
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\Mail", &key), ERROR_SUCCESS);
  const char client[] = "Windows Live Hotmail";
  ASSERT_EQ(RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(client), sizeof client), ERROR_SUCCESS);
  {
    AfxTestHook hook;
    EXPECT_EQ(view_->SendMailData(), 0);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "Hotmailには対応していません。");
    EXPECT_TRUE(std::filesystem::is_empty(outbox));
  }
  const char other[] = "Thunderbird";
  RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
  {
    AfxTestHook hook;
    EXPECT_EQ(view_->SendMailData(), 1);
    EXPECT_TRUE(hook.Shown().empty() || hook.Shown()[0].text != "Hotmailには対応していません。");
    EXPECT_FALSE(std::filesystem::is_empty(outbox));
  }
  RegDeleteValue(key, "");
  RegCloseKey(key);
  unsetenv("NX_MAIL_PROGRAM");
  unsetenv("NX_MAIL_OUTBOX");
}

TEST_F(DataListTest, InsertIndexFollowsTheRowHalves) {
  for (const char* no : {"1", "2", "3"}) Record(no, "t", "");
  view_->InitViewListData(binder_);
  EXPECT_EQ(view_->GetInsertIndex(RowPoint(1, false)), 1);
  EXPECT_EQ(view_->GetInsertIndex(RowPoint(1, true)), 2);
  EXPECT_EQ(view_->GetInsertIndex(RowPoint(2, true)), -1);
  CPoint pt = RowPoint(2, true);
  EXPECT_EQ(view_->GetInsertIndex(CPoint(pt.x, pt.y + 100)), -1);
}

// The frame's answers a test watches, put back afterwards.
struct LinkRecorder {
  edelview::FrameLink saved = edelview::Link();
  std::vector<std::string> opened, props, status;
  int erased = 0;
  LinkRecorder() {
    auto& l = edelview::Link();
    l.runApli = [this](CFrameWnd*, const CString& p) { return opened.push_back(std::string(p)), 1; };
    l.showFileProp = [this](CFrameWnd*, const CString& p) { return props.push_back(std::string(p)), 1; };
    l.statusText = [this](CFrameWnd*, const CString& s) { status.push_back(std::string(s)); };
    l.eraseStatus = [this](CFrameWnd*) { ++erased; };
  }
  ~LinkRecorder() { edelview::Link() = saved; }
};

// A double-click or Enter on one row opens its file through the frame, the
// properties command shows them; with two rows Enter does nothing.
TEST_F(DataListTest, OpenAndPropertiesTakeTheRowsFullPath) {
  WriteBytes(dir_ + "/documents/Dlv00012/DRAWINGS/a.pdf", "A");
  WriteBytes(dir_ + "/documents/Dlv00012/DRAWINGS/b.pdf", "B");
  Record("1", "配置図", "", "documents\\Dlv00012\\DRAWINGS\\a.pdf");
  Record("2", "平面図", "", "documents\\Dlv00012\\DRAWINGS\\b.pdf");
  view_->InitViewListData(binder_);
  LinkRecorder rec;
  CListCtrl* l = view_->GetListCtrl();
  auto* lv = static_cast<QAbstractItemView*>(AfxGetQWidget(l->GetSafeHwnd()));
  CRect rc;
  l->GetItemRect(1, &rc, LVIR_BOUNDS);
  QPoint at = lv->viewport()->mapFrom(lv, QPoint(rc.left + 30, rc.CenterPoint().y));
  QTest::mouseClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  std::string b = std::string(doc_->GetDataPath()) + "\\documents\\Dlv00012\\DRAWINGS\\b.pdf";
  ASSERT_EQ(rec.opened, std::vector<std::string>{b});

  Select({0});
  l->SetFocus();
  QTest::keyClick(lv, Qt::Key_Return);
  EXPECT_EQ(rec.opened.size(), 2u);
  EXPECT_EQ(rec.opened.back(), std::string(doc_->GetDataPath()) + "\\documents\\Dlv00012\\DRAWINGS\\a.pdf");
  view_->SendMessage(WM_COMMAND, ID_DLV_FILE_PROP);
  EXPECT_EQ(rec.props, std::vector<std::string>{rec.opened.back()});

  Select({0, 1});
  QTest::keyClick(lv, Qt::Key_Return);
  view_->SendMessage(WM_COMMAND, ID_DLV_FILE_PROP);
  EXPECT_EQ(rec.opened.size(), 2u);
  EXPECT_EQ(rec.props.size(), 1u);
}

// Records whose file_path leads out of the construction's folder ("..",
// a full path, a link out) or names no regular file (a FIFO, a device) are
// never opened, mailed or dragged: open names the record's path and why;
// mail and the drag's file list leave them out, and they are named.
TEST_F(DataListTest, FilesOutsideTheConstructionAreNeitherOpenedNorMailedNorDragged) {
  const std::string draw = dir_ + "/documents/Dlv00012/DRAWINGS";
  WriteBytes(draw + "/plan.pdf", "PDFDATA");
  WriteBytes(dir_ + "/secret.txt", "SECRET");
  ASSERT_EQ(0, symlink((dir_ + "/secret.txt").c_str(), (draw + "/link_out").c_str()));
  ASSERT_EQ(0, mkfifo((draw + "/fifo").c_str(), 0600));
  const struct {
    const char* path;
    const char* reason;
  } refused[] = {
      {"..\\secret.txt", "「.」や「..」でフォルダの外を指しています"},
      {"secret.txt", "フォルダの外を指しています"},
      {"documents\\Dlv00012\\DRAWINGS\\link_out", "フォルダの外へのリンクです"},
      {"documents\\Dlv00012\\DRAWINGS\\fifo", "通常のファイルではありません"},
  };
  Record("1", "plan", "", "documents\\Dlv00012\\DRAWINGS\\plan.pdf");
  int no = 2;
  for (const auto& r : refused) Record(std::to_string(no++).c_str(), "x", "", r.path);
  view_->InitViewListData(binder_);
  LinkRecorder rec;

  // Open, row by row.
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    Select({row});
    AfxTestHook hook;
    std::string shown;
    hook.AnswerMessageBox([&](const std::string& text) { return shown = text, IDOK; }, "開けません");
    view_->OpenFileData();
    EXPECT_EQ(0u, hook.PendingAnswers());
    EXPECT_NE(std::string::npos, shown.find(std::string(refused[row - 1].path) + "（" + refused[row - 1].reason))
        << shown;
  }
  EXPECT_TRUE(rec.opened.empty());

  // The drag's and the mail's file lists.
  Select({0, 1, 2, 3, 4});
  CStringArray paths;
  CString named;
  EXPECT_EQ(1, view_->GetSelectedFileAry(&paths, &named));
  EXPECT_EQ(std::string(doc_->GetDataPath()) + "\\documents\\Dlv00012\\DRAWINGS\\plan.pdf", std::string(paths[0]));
  for (const auto& r : refused) EXPECT_NE(-1, named.Find(r.path)) << r.path;

  std::string outbox = dir_ + "/outbox";
  std::filesystem::create_directories(outbox);
  setenv("NX_MAIL_PROGRAM", "", 1);
  setenv("NX_MAIL_OUTBOX", outbox.c_str(), 1);
  {
    AfxTestHook hook;
    std::string shown;
    hook.AnswerMessageBox([&](const std::string& text) { return shown = text, IDOK; }, "除きました");
    EXPECT_EQ(1, view_->SendMailData());
    for (const auto& r : refused) EXPECT_NE(std::string::npos, shown.find(r.path)) << r.path;
  }
  unsetenv("NX_MAIL_PROGRAM");
  unsetenv("NX_MAIL_OUTBOX");
  std::vector<std::string> mails;
  for (auto& e : std::filesystem::directory_iterator(outbox))
    if (e.path().extension() == ".eml") mails.push_back(ReadBytes(e.path().string()));
  ASSERT_EQ(1u, mails.size());
  EXPECT_NE(std::string::npos, mails[0].find("plan.pdf"));
  EXPECT_EQ(std::string::npos, mails[0].find("secret")) << "no attachment of a refused record";
  EXPECT_EQ(std::string::npos, mails[0].find("U0VDUkVU")) << "the secret's bytes, base64";
}

// Opening a file that would run as a program is refused with its name, a
// missing one is named; a document goes to the desktop's opener as one
// argument.
TEST_F(DataListTest, PlainOpenRefusesFilesThatWouldRun) {
  struct Case {
    const char* name;
    const char* bytes;
    bool exec;
    bool opens;
  } cases[] = {
      {"plan.pdf", "%PDF", false, true},   {"run.pdf", "%PDF", true, false},
      {"setup.exe", "MZ", false, false},   {"app.desktop", "[Desktop Entry]", false, false},
      {"note.txt", "#!/bin/sh\n", false, false}, {"go.BAT", "echo", false, false},
      {"gone.pdf", nullptr, false, false},
  };
  for (const Case& c : cases) {
    std::string path = dir_ + "/" + c.name;
    if (c.bytes) {
      WriteBytes(path, c.bytes);
      chmod(path.c_str(), c.exec ? 0755 : 0644);
    }
    std::vector<std::string> opened;
    shell::SetOpenRecorder([&](const std::string&, const std::string& t) { opened.push_back(t); });
    AfxTestHook hook;
    CString winPath = SuitePath(path);
    edelview::Link().runApli(frame_, winPath);
    shell::SetOpenRecorder(nullptr);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.name;
    if (c.opens) {
      EXPECT_TRUE(hook.Shown().empty()) << c.name;
    } else {
      ASSERT_EQ(hook.Shown().size(), 1u) << c.name;
      EXPECT_NE(hook.Shown()[0].text.find(c.name), std::string::npos) << hook.Shown()[0].text;
    }
  }
}

// While the frame is busy the timer fills nothing; then a pass names the
// last row it filled in the status bar, and the message goes once all are
// done.
TEST_F(DataListTest, BusyFrameHoldsTheFillAndTheStatusFollowsIt) {
  Record("1", "配置図", "");
  Record("2", "平面図", "");
  view_->InitViewListData(binder_);
  LinkRecorder rec;
  frame_->SetBusy(1);
  EXPECT_EQ(view_->FillPass(), 0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(rec.erased, 1);
  frame_->SetBusy(0);
  EXPECT_EQ(view_->FillPass(), 1);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"配置図", "平面図"}));
  EXPECT_EQ(rec.status, (std::vector<std::string>{"読み込み中(2/2)... '2'"}));
  EXPECT_EQ(view_->FillPass(), 0);
  EXPECT_EQ(rec.erased, 2);
}

// An input view that records what the list tells it.
class CProbeInputView : public CView {
 public:
  void OnDraw(CDC*) override {}
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_DLV_GOTOITEM) got.emplace_back(w, l);
    return CView::WindowProc(m, w, l);
  }
  std::vector<std::pair<WPARAM, LPARAM>> got;
};

// Selecting by a node array picks its first record on the tab "全体" and
// sends the input view the array; an array without a record selects
// nothing. Tab goes on to the input view.
TEST_F(DataListTest, SelectingByNodeArrayTellsTheInputView) {
  Record("1", "配置図", "図面");
  CNodeOb* second = Record("2", "仕様書", "書類");
  view_->InitViewListData(binder_);
  auto* input = new CProbeInputView;
  ASSERT_TRUE(input->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 400, 100, 440), frame_, 5, nullptr));
  view_->SetInputView(input);
  view_->GetTabCtrl().SetCurSel(1);  // "図面": the second record is not shown
  CNodeOb* nodes[] = {binder_, second, nullptr};
  EXPECT_EQ(view_->SelectItem(nodes, 7), 1);
  EXPECT_EQ(view_->GetDefaultDataFromTab(), "");
  ASSERT_EQ(view_->GetSelectedItemCnt(), 1);
  EXPECT_EQ(Column(0)[view_->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED)], "2");
  ASSERT_EQ(input->got.size(), 1u);
  EXPECT_EQ(input->got[0], std::make_pair(reinterpret_cast<WPARAM>(nodes), (LPARAM)7));

  CNodeOb* none[] = {binder_, nullptr};
  EXPECT_EQ(view_->SelectItem(none, 1), 0);
  EXPECT_EQ(input->got.size(), 1u);

  // Tab in the list goes on to the first control of the input view the
  // frame shows (this frame has no split layout: it answers with the probe).
  edelview::FrameLink saved = edelview::Link();
  edelview::Link().showInputView = [input](CFrameWnd*) -> CView* { return input; };
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 20), input, 9));
  frame_->SetActiveWindow();
  view_->GetListCtrl()->SetFocus();
  ASSERT_EQ(::GetFocus(), view_->GetListCtrl()->GetSafeHwnd());
  QTest::keyClick(static_cast<QWidget*>(AfxGetQWidget(view_->GetListCtrl()->GetSafeHwnd())), Qt::Key_Tab);
  EXPECT_EQ(::GetFocus(), edit.GetSafeHwnd());
  edelview::Link() = saved;
  edit.DestroyWindow();
  view_->SetInputView(nullptr);
  input->DestroyWindow();  // a view deletes itself
}

// With the colouring on, a record numbered 1 is painted on yellow, one
// whose file is missing on red; the data folder is that of the frame's
// document.
TEST_F(DataListTest, ColouringMarksTheFirstRecordAndMissingFiles) {
  WriteBytes(dir_ + "/documents/a.pdf", "A");
  WriteBytes(dir_ + "/documents/c.pdf", "C");
  Record("2", "詳細図", "", "documents\\c.pdf");  // the current row: sampled only for not being marked
  Record("1", "配置図", "", "documents\\a.pdf");
  Record("3", "平面図", "", "documents\\gone.pdf");
  frame_->SetActiveView(view_);
  view_->InitViewListData(binder_);
  static_cast<CSortListCtrl*>(view_->GetListCtrl())->SetPaintNo1Item(TRUE);
  CListCtrl* l = view_->GetListCtrl();
  l->Invalidate();
  Pump(50);
  QImage img = static_cast<QWidget*>(AfxGetQWidget(l->GetSafeHwnd()))->grab().toImage();
  auto colourOf = [&](int r) {
    CRect rc;
    l->GetItemRect(r, &rc, LVIR_BOUNDS);
    QRgb c = img.pixel(l->GetColumnWidth(0) + l->GetColumnWidth(1) + 20, rc.CenterPoint().y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
  };
  EXPECT_EQ(colourOf(1), RGB(240, 240, 170));
  EXPECT_EQ(colourOf(2), RGB(255, 0, 0));
  EXPECT_NE(colourOf(0), RGB(240, 240, 170));
  EXPECT_NE(colourOf(0), RGB(255, 0, 0));
}

}  // namespace
