// The original-file pages of both families inside a document frame: the
// list filled from a document node and completed by the timer, the fields of
// the selected file, moves and the order check, drops through the input
// view, copies, mail and the jump to a field.
#include <QAbstractItemView>
#include <QImage>
#include <QtTest/QTest>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <edelres/EdelResId.h>

#include "DragDropPayload.h"
#include "FilePage.h"
#include "MainFrameBase.h"
#include "OrgFilePage.h"
#include "PathFunc.h"
#include "TestModule.h"
#include "widgets/CoreUtil.h"
#include "TestDataSource.h"


namespace {

const char kFile[] = "オリジナルファイル情報";

// A standard module's page: kind 0 (meetings) or 2 (other documents), the
// fields named after the kind's data name.
template <class Base>
class CTestPage : public Base {
 public:
  int kind = 0;
  CNodeOb* ctrl = nullptr;
  void SetDataType() override {
    this->m_nDataType = kind;
    this->m_strDataName = kind == 2 ? "othrs" : "meet";
    this->m_edVersion.SetCtrlName(this->m_strDataName + "_softversion");
    this->m_edContent.SetCtrlName(this->m_strDataName + "_filecontent");
    this->m_edJpName.SetCtrlName(this->m_strDataName + "_jpfilename");
    for (int i = 0; i < 3; ++i) {
      CString s;
      s.Format("othrs_reserve%d", i + 1);
      this->m_edSpare[i].SetCtrlName(s);
    }
  }
  CNodeOb* GetCtrlData() override { return ctrl; }
};

template <class SheetBase, class PageBase>
class CTestSheet : public SheetBase {
 public:
  CTestSheet(CWnd* pParent, int kind, CNodeOb* ctrl) : SheetBase(pParent), kind_(kind), ctrl_(ctrl) {}
  COrgFilePageCommon* GetFilePage() override {
    auto* p = new CTestPage<PageBase>;
    p->kind = kind_;
    p->ctrl = ctrl_;
    return p;
  }
  int kind_;
  CNodeOb* ctrl_;
};

template <class ViewBase, class SheetBase, class PageBase>
class CTestView : public ViewBase {
 public:
  CTestView(int kind, CNodeOb* ctrl) { this->m_pSheet = new CTestSheet<SheetBase, PageBase>(this, kind, ctrl); }
  using ViewBase::OnInitialUpdate;
};

// The module's input view: adds dropped files to the document node as the
// document would, at most `limit` of them, copying those that exist into the
// data folder's "ORG".
class CTestInput : public CWnd {
 public:
  CNodeOb* doc = nullptr;
  CString dataFolder;
  int limit = 100;
  std::vector<std::string> asked;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_FRAME_ADDFILES) return CWnd::WindowProc(message, wParam, lParam);
    auto* req = reinterpret_cast<FRAME_ADDFILES_DATA*>(wParam);
    auto* paths = static_cast<CStringArray*>(*req->ppPaths);
    auto* nodes = new CNodeList(0);
    for (INT_PTR i = 0; i < paths->GetSize(); ++i) {
      asked.push_back(std::string((*paths)[i]));
      if (doc->GetChildCntAttName("no") >= limit) break;
      CNodeOb* f = doc->AddChild(kFile);
      CString no;
      no.Format("%d", doc->GetChildCnt());
      f->AddAtt("no", no);
      f->AddChild(CString("file_path"), CString("ORG\\") + splitename((*paths)[i]));
      ::CreateDirectory(dataFolder + "\\ORG", nullptr);
      ::CopyFile((*paths)[i], dataFolder + "\\ORG\\" + splitename((*paths)[i]), TRUE);
      nodes->AddTail(f);
    }
    *req->ppPaths = nodes;
    return 0;
  }
};


// The control definitions of the fields: each reads a child of the file node.
CNodeOb* CtrlData(const char* kind) {
  auto* root = new CNodeOb(CString("ctrl"), nullptr);
  auto add = [&](CString name, const char* path) {
    CNodeOb* c = root->AddChild("c", CNodeOb::NODE_ELEMENT);
    c->AddAtt("name", name);
    c->AddAtt("data_path", CString(kFile) + "\\" + path);
  };
  add(CString(kind) + "_softversion", "soft_version");
  add(CString(kind) + "_filecontent", "file_content");
  add(CString(kind) + "_jpfilename", "jp_name");
  add("othrs_reserve1", "reserve1");
  add("othrs_reserve2", "reserve2");
  add("othrs_reserve3", "reserve3");
  return root;
}

class OrgFileTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CMainFrameBase;
    ASSERT_TRUE(frame_->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 500)));
    AfxGetApp()->m_pMainWnd = frame_;
    doc_ = new CTestModuleDoc(Dtd::k03, SuitePath(dir_), 12);
    doc_->m_bAutoDelete = FALSE;
    node_ = new CNodeOb(CString("meet"), nullptr);
    input_.doc = node_;
    input_.dataFolder = SuitePath(dir_);
    ASSERT_TRUE(input_.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), frame_, 4321, nullptr));
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    if (frame_) frame_->DestroyWindow();
    delete doc_;
    delete node_;
    delete ctrl_;
    DlvDocTest::TearDown();
  }
  // Opens the view of the family (16: newer) for the kind and shows it.
  COrgFilePageCommon* Open(bool newer, int kind) {
    ctrl_ = CtrlData(kind == 2 ? "othrs" : "meet");
    CScrollView* v;
    if (newer)
      v = new CTestView<COrgFileView16Base, COrgFileSheet16Base, COrgFilePage16Base>(kind, ctrl_);
    else
      v = new CTestView<COrgFileViewBase, COrgFileSheetBase, COrgFilePageBase>(kind, ctrl_);
    view_ = dynamic_cast<COrgFileViewCommon*>(v);
    doc_->AddView(v);
    if (!v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 780, 300), frame_, AFX_IDW_PANE_FIRST, nullptr))
      return nullptr;
    frame_->SetActiveView(v);
    v->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(&input_), 0);
    if (newer)
      static_cast<CTestView<COrgFileView16Base, COrgFileSheet16Base, COrgFilePage16Base>*>(v)->OnInitialUpdate();
    else
      static_cast<CTestView<COrgFileViewBase, COrgFileSheetBase, COrgFilePageBase>*>(v)->OnInitialUpdate();
    view_->ShowView(1);
    return view_->GetFilePage();
  }
  CNodeOb* File(const char* no, const char* path) {
    CNodeOb* f = node_->AddChild(kFile);
    f->AddAtt("no", no);
    f->AddChild("file_path", path);
    f->AddChild(CString("soft_version"), CString("v") + no);
    f->AddChild(CString("file_content"), CString("c") + no);
    f->AddChild(CString("jp_name"), CString("j") + no);
    f->AddChild(CString("reserve1"), CString("r") + no);
    return f;
  }
  static std::vector<std::string> Col(COrgFilePageCommon* p, int c) {
    std::vector<std::string> v;
    for (int i = 0; i < p->GetListCtrl()->GetItemCount(); ++i) v.push_back(std::string(p->GetListCtrl()->GetItemText(i, c)));
    return v;
  }
  static void Select(COrgFilePageCommon* p, std::vector<int> rows) {
    CListCtrl* l = p->GetListCtrl();
    for (int i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, 0, LVIS_SELECTED);
    for (int r : rows) l->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
  static void Fill(COrgFilePageCommon* p) {
    for (int i = 0; i < 5; ++i) p->RefreshStep();
  }
  // A point in row r (upper or lower half), in page coordinates.
  static CPoint RowPoint(COrgFilePageCommon* p, int r, bool lower) {
    CRect rc;
    p->GetListCtrl()->GetItemRect(r, &rc, LVIR_BOUNDS);
    CPoint pt(rc.left + 10, lower ? rc.bottom - 2 : rc.top + 2);
    p->GetListCtrl()->ClientToScreen(&pt);
    p->ScreenToClient(&pt);
    return pt;
  }
  static std::string Clipboard() {
    std::string s;
    if (!::OpenClipboard(nullptr)) return s;
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
      s = static_cast<const char*>(::GlobalLock(h));
      ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return s;
  }
  CMainFrameBase* frame_ = nullptr;
  CTestModuleDoc* doc_ = nullptr;
  CNodeOb* node_ = nullptr;
  CNodeOb* ctrl_ = nullptr;
  CTestInput input_;
  COrgFileViewCommon* view_ = nullptr;
};

// The list shows file names at once and the numbers after the timer; the
// fields appear only for a single selection, bound to that file, with the
// spare fields only on an other-documents page of the newer family.
TEST_F(OrgFileTest, FillShowsNamesThenNumbersAndFieldsFollowTheSelection) {
  const struct {
    bool newer;
    int kind;
    int fields;  // fields shown for one selected row
  } cases[] = {{true, 0, 3}, {true, 2, 6}, {false, 2, 2}};
  const UINT fieldIds[6] = {25017, 25018, 25158, 25159, 25160, 25161};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "newer " << c.newer << " kind " << c.kind);
    node_->DelAllChild(1);
    File("2", "ORG\\b.doc");
    File("1", "ORG\\a.xls");
    node_->AddChild("other")->AddChild("file_path", "x.txt");
    COrgFilePageCommon* page = Open(c.newer, c.kind);
    ASSERT_NE(page, nullptr);
    // The sheet inside the pane shows no buttons of its own.
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL)}) {
      CWnd* pButton = page->GetParent()->GetDlgItem(id);
      EXPECT_TRUE(pButton && !pButton->IsWindowVisible()) << "button " << id;
    }
    EXPECT_EQ(page->SetData(node_), 0);
    EXPECT_EQ(Col(page, 1), (std::vector<std::string>{"b.doc", "a.xls"}));
    EXPECT_EQ(Col(page, 0), (std::vector<std::string>{"", ""}));
    Fill(page);
    EXPECT_EQ(Col(page, 0), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(page->UpdateFilelistSet(), 1) << "2, 1 from the top is out of order";

    auto shown = [&] {
      int n = 0;
      for (UINT id : fieldIds)
        if (CWnd* w = page->GetDlgItem(id); w && w->IsWindowVisible()) ++n;
      return n;
    };
    EXPECT_EQ(shown(), 0);
    Select(page, {1});
    EXPECT_EQ(shown(), c.fields);
    EXPECT_EQ(page->GetCurFileNode(), node_->GetChild(1));
    CString text;
    page->GetDlgItem(25017)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "v1");
    Select(page, {0, 1});
    EXPECT_EQ(shown(), 0);

    // An empty document empties the list.
    CNodeOb empty(CString("meet"), nullptr);
    page->SetData(&empty);
    EXPECT_EQ(page->GetListCtrl()->GetItemCount(), 0);
    frame_->SetActiveView(nullptr);
    view_->DestroyWindow();
    delete ctrl_;
    ctrl_ = nullptr;
  }
}

// The four moves act on one selected row only; moved rows keep their old
// numbers until the order is confirmed, and the order given back is the
// order shown.
TEST_F(OrgFileTest, MovesReorderAndTheOrderCheckFollows) {
  for (const char* no : {"1", "2", "3", "4"}) File(no, (std::string("ORG\\f") + no + ".txt").c_str());
  COrgFilePageCommon* page = Open(true, 0);
  ASSERT_NE(page, nullptr);
  page->SetData(node_);
  Fill(page);
  EXPECT_EQ(page->UpdateFilelistSet(), 0);

  Select(page, {0, 1});
  EXPECT_EQ(view_->CanUpMove() + view_->CanDownMove(), 0);
  Select(page, {0});
  EXPECT_EQ(view_->CanUpMove(), 0);
  EXPECT_EQ(view_->CanDownMove(), 1);
  Select(page, {3});
  EXPECT_EQ(view_->CanDownMove(), 0);

  const struct {
    int row;
    std::function<void()> move;
    std::vector<std::string> order;
  } cases[] = {
      {2, [&] { view_->UpMove(); }, {"1", "3", "2", "4"}},
      {2, [&] { view_->UpMoveTop(); }, {"2", "1", "3", "4"}},
      {1, [&] { view_->DownMove(); }, {"2", "3", "1", "4"}},
      {2, [&] { view_->DownMove(); }, {"2", "3", "4", "1"}},
      {0, [&] { view_->DownMoveEnd(); }, {"3", "4", "1", "2"}},
  };
  for (const auto& c : cases) {
    Select(page, {c.row});
    c.move();
    Fill(page);
    EXPECT_EQ(Col(page, 0), c.order);
    EXPECT_EQ(page->UpdateFilelistSet(), 1);
  }
  CNodeList order(0);
  page->FilelistSet(&order);
  ASSERT_EQ(order.GetCount(), 4);
  EXPECT_EQ(order.GetObjectA(0), node_->GetChild(2));

  // The frame's "to the top" command reaches the active original-file view.
  Select(page, {3});
  frame_->SendMessage(WM_COMMAND, MAKEWPARAM(32868, 0), 0);
  Fill(page);
  EXPECT_EQ(Col(page, 0), (std::vector<std::string>{"2", "3", "4", "1"}));
  doc_->SetReadOnlyFlag(1);
  EXPECT_EQ(page->UpdateFilelistSet(), 0) << "read-only";
}

// Dropped files go to the input view and the files it registered stand at
// the drop row; rows dragged in the page move to the drop row; blocks of
// another window, and anything in a read-only construction, are refused.
TEST_F(OrgFileTest, DropsAddThroughTheInputViewAndReorderOwnRows) {
  for (const char* no : {"1", "2", "3"}) File(no, (std::string("ORG\\f") + no + ".txt").c_str());
  COrgFilePageCommon* page = Open(false, 0);
  ASSERT_NE(page, nullptr);
  page->SetData(node_);
  EXPECT_EQ(page->GetInsertIndex(RowPoint(page, 1, false)), 1);
  EXPECT_EQ(page->GetInsertIndex(RowPoint(page, 1, true)), 2);
  EXPECT_EQ(page->GetInsertIndex(RowPoint(page, 2, true)), -1);
  CPoint below = RowPoint(page, 2, true);
  below.y += 60;
  EXPECT_EQ(page->GetInsertIndex(below), -1);

  CStringArray paths;
  paths.Add(SuitePath(dir_ + "/new1.dwg"));
  paths.Add(SuitePath(dir_ + "/new2.dwg"));
  input_.limit = 4;  // the document takes one of the two
  EXPECT_EQ(page->DropFiles(&paths, DROPEFFECT_COPY, RowPoint(page, 1, false)), 1);
  EXPECT_EQ(input_.asked.size(), 2u);
  EXPECT_EQ(Col(page, 1), (std::vector<std::string>{"f1.txt", "new1.dwg", "f2.txt", "f3.txt"}));
  input_.asked.clear();
  EXPECT_EQ(page->DropFiles(&paths, DROPEFFECT_NONE, RowPoint(page, 1, false)), 1);
  EXPECT_TRUE(input_.asked.empty());

  // Own rows: rows 0 and 1 dragged, dropped before row 3 (the last row's
  // lower half is the end).
  Select(page, {0, 1});
  WriteBytes(dir_ + "/ORG/f1.txt", "1");
  WriteBytes(dir_ + "/ORG/new1.dwg", "2");
  COleDataSource source;
  page->SendMessage(WM_NULL);
  page->BuildDragData(source);
  std::string block, hdrop;
  for (auto& d : source.Data()) {
    if (d.first == cfmtNxDlvOrgFileNode) block = d.second;
    if (d.first == CF_HDROP) hdrop = d.second;
  }
  ASSERT_FALSE(block.empty());
  {
    HGLOBAL h = ::GlobalAlloc(GHND, hdrop.size());
    memcpy(::GlobalLock(h), hdrop.data(), hdrop.size());
    ::GlobalUnlock(h);
    CStringArray dragged;
    ReadDropFilePaths(h, dragged);
    ::GlobalFree(h);
    ASSERT_EQ(dragged.GetSize(), 2);
    EXPECT_EQ(std::string(dragged[1]), std::string(SuitePath(dir_ + "/ORG/new1.dwg")));
  }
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
  CTestSource own, foreign, files, none;
  own.Add(cfmtNxDlvOrgFileNode, makeBlock([](CDragDropNode&) {}));
  CWnd other;
  ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), frame_, 77, nullptr));
  foreign.Add(cfmtNxDlvOrgFileNode, makeBlock([&](CDragDropNode& n) { n.SetSender(&other); }));
  files.Add(CF_HDROP, CreateDropFilesData(paths));
  COleDataObject oOwn(&own), oForeign(&foreign), oFiles(&files), oNone(&none);
  CPoint in = RowPoint(page, 1, false);
  EXPECT_EQ(page->DragOver(&oOwn, 0, in), DROPEFFECT_LINK);
  EXPECT_EQ(page->DragOver(&oForeign, 0, in), DROPEFFECT_NONE);
  EXPECT_EQ(page->DragOver(&oFiles, 0, in), DROPEFFECT_COPY);
  EXPECT_EQ(page->DragOver(&oNone, 0, in), DROPEFFECT_NONE);

  // The insertion line lies on the top edge of the row under the point.
  CRect line = page->GetDragLineRect();
  CRect row;
  page->GetListCtrl()->GetItemRect(1, &row, LVIR_BOUNDS);
  page->GetListCtrl()->ClientToScreen(&row);
  page->ScreenToClient(&row);
  EXPECT_EQ(line.top + 1, row.top);
  EXPECT_EQ(line.Height(), 2);
  page->DeleteDragLine();
  EXPECT_TRUE(page->GetDragLineRect().IsRectEmpty());

  COrgFileDropTarget target;
  EXPECT_FALSE(target.OnDrop(page, &oForeign, DROPEFFECT_LINK, RowPoint(page, 3, false)));
  EXPECT_EQ(Col(page, 1), (std::vector<std::string>{"f1.txt", "new1.dwg", "f2.txt", "f3.txt"}));
  EXPECT_TRUE(target.OnDrop(page, &oOwn, DROPEFFECT_LINK, RowPoint(page, 3, false)));
  EXPECT_EQ(Col(page, 1), (std::vector<std::string>{"f2.txt", "f1.txt", "new1.dwg", "f3.txt"}));

  doc_->SetReadOnlyFlag(1);
  EXPECT_EQ(page->DragOver(&oFiles, 0, in), DROPEFFECT_NONE);
  EXPECT_EQ(page->UpdateFileAddOrg(), 0);
  other.DestroyWindow();
}

// Files moved from the daily management folder onto the page: the one the
// document made a record of leaves the folder, the refused one stays; a
// copy leaves both.
TEST_F(OrgFileTest, MoveDropFromTheDailyFolderDeletesWhatGotARecord) {
  COrgFilePageCommon* page = Open(true, 0);
  ASSERT_NE(page, nullptr);
  const std::string daily = dir_ + u8"/documents/Dlv00012/日常管理フォルダ";
  for (DWORD effect : {DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_LINK)}) {
    SCOPED_TRACE(effect);
    node_->DelAllChild(1);
    File("1", "ORG\\f1.txt");
    page->SetData(node_);
    input_.limit = 2;  // the document takes the first dropped file only
    std::filesystem::remove_all(dir_ + "/ORG");
    WriteBytes(daily + "/taken.pdf", "t");
    WriteBytes(daily + "/refused.pdf", "r");
    auto filePage = std::make_unique<CFilePage>();
    ASSERT_TRUE(filePage->Create(IDD_EDEL_DAILYFOLDER, frame_));
    filePage->m_explorer.ShowFile(nullptr, 1, 0);
    CListCtrl& rows = filePage->m_list;
    for (int i = 0; i < rows.GetItemCount(); ++i) rows.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(rows.GetItemCount(), 2);

    CStringArray paths;
    paths.Add(SuitePath(daily + "/taken.pdf"));
    paths.Add(SuitePath(daily + "/refused.pdf"));
    CDragDropNoRegFile block(64);
    block.SetSender(filePage.get());
    block.AddPaths(paths, nullptr);
    CTestSource source;
    source.Add(CF_HDROP, CreateDropFilesData(paths));
    source.Add(cfmtNxDlvNoRegistFile, static_cast<HGLOBAL>(block.Detach()));
    COleDataObject data(&source);
    COrgFileDropTarget target;
    EXPECT_TRUE(target.OnDrop(page, &data, effect, RowPoint(page, 0, true)));
    EXPECT_EQ(Col(page, 1), (std::vector<std::string>{"f1.txt", "taken.pdf"}));
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/ORG/taken.pdf"));
    EXPECT_EQ(effect != DROPEFFECT_LINK, std::filesystem::exists(daily + "/taken.pdf"));
    EXPECT_TRUE(std::filesystem::exists(daily + "/refused.pdf"));
    filePage->DestroyWindow();
  }
}

// Copies follow the order shown, quote as CSV or not at all; mail attaches
// the selected files; a field is found by its data path.
TEST_F(OrgFileTest, CopiesMailAndJumpToAField) {
  File("1", "ORG\\say \"hi\".txt");
  File("2", "ORG\\b.doc");
  WriteBytes(dir_ + "/ORG/b.doc", "DOCDATA");
  COrgFilePageCommon* page = Open(true, 0);
  ASSERT_NE(page, nullptr);
  page->SetData(node_);
  Fill(page);
  EXPECT_EQ(page->UpdateFilelistcopyCsv(), 0);
  Select(page, {0, 1});
  page->FilelistcopyCsv();
  EXPECT_EQ(Clipboard(), "\"No\",\"ファイル名\"\r\n\"1\",\"say \"\"hi\"\".txt\"\r\n\"2\",\"b.doc\"\r\n");
  page->FilelistcopyExcel();
  EXPECT_EQ(Clipboard(), "No\tファイル名\r\n1\tsay \"hi\".txt\r\n2\tb.doc");

  std::string outbox = dir_ + "/outbox";
  std::filesystem::create_directories(outbox);
  setenv("NX_MAIL_PROGRAM", "", 1);
  setenv("NX_MAIL_OUTBOX", outbox.c_str(), 1);
  Select(page, {1});
  {
    AfxTestHook hook;
    page->SendMailOrg();
    ASSERT_EQ(hook.Shown().size(), 1u) << "where the mail was put";
  }
  std::vector<std::string> mails;
  for (auto& e : std::filesystem::directory_iterator(outbox))
    if (e.path().extension() == ".eml") mails.push_back(ReadBytes(e.path().string()));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("b.doc"), std::string::npos);
  EXPECT_NE(mails[0].find("RE9DREFUQQ"), std::string::npos) << "the file's bytes, base64";
  unsetenv("NX_MAIL_PROGRAM");
  unsetenv("NX_MAIL_OUTBOX");

  EXPECT_EQ(page->SelectEditCtrl(CString(kFile) + "\\file_content", node_->GetChild(0)), 1);
  EXPECT_EQ(::GetFocus(), page->GetDlgItem(25018)->GetSafeHwnd());
  EXPECT_EQ(page->GetListCtrl()->GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(page->GetListCtrl()->GetSelectedCount(), 1u);
  EXPECT_EQ(page->SelectEditCtrl(CString(kFile) + "\\reserve1", nullptr), 0) << "spare fields are not searched";

  page->ReadOnlyCon(1);
  EXPECT_TRUE(page->GetDlgItem(25017)->GetStyle() & ES_READONLY);
}

// By mouse: a click on a row paints its values in the fields, the splitter
// widens the list at the fields' expense, and a double click on a file that
// would run as a program is refused.
TEST_F(OrgFileTest, MouseSelectsRowsDragsTheSplitterAndOpensOnlyDocuments) {
  File("1", "ORG\\plan.doc");
  File("2", "ORG\\setup.exe");
  WriteBytes(dir_ + "/ORG/setup.exe", "MZ");
  COrgFilePageCommon* page = Open(true, 0);
  ASSERT_NE(page, nullptr);
  page->SetData(node_);
  Fill(page);
  auto pump = [] {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  };
  CListCtrl* list = page->GetListCtrl();
  auto* lv = static_cast<QAbstractItemView*>(AfxGetQWidget(list->GetSafeHwnd()));
  auto rowAt = [&](int r) {
    CRect rc;
    list->GetItemRect(r, &rc, LVIR_BOUNDS);
    return lv->viewport()->mapFrom(lv, QPoint(rc.left + 40, rc.CenterPoint().y));
  };
  // Dark pixels inside field 25017 as the page paints it.
  auto inkInField = [&] {
    page->UpdateWindow();
    QImage img = static_cast<QWidget*>(AfxGetQWidget(page->GetSafeHwnd()))->grab().toImage();
    CRect rc;
    page->GetDlgItem(25017)->GetWindowRect(&rc);
    page->ScreenToClient(&rc);
    int n = 0;
    for (int y = rc.top + 2; y < rc.bottom - 2 && y < img.height(); ++y)
      for (int x = rc.left + 2; x < rc.right - 2 && x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
  };
  // The page fills the view, and its fields reach to the page's right side.
  view_->MoveWindow(0, 0, 900, 300);
  CRect rcPage, rcField;
  page->GetWindowRect(&rcPage);
  page->GetDlgItem(25017)->GetWindowRect(&rcField);
  EXPECT_GE(rcPage.Width(), 880);
  EXPECT_EQ(rcField.right, rcPage.right - 8);

  EXPECT_EQ(inkInField(), 0);
  QTest::mouseClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(0));
  pump();
  EXPECT_EQ(page->GetCurFileNode(), node_->GetChild(0));
  EXPECT_GT(inkInField(), 0) << "v1 shows in the field";

  CRect listBefore, fieldBefore;
  list->GetWindowRect(&listBefore);
  page->GetDlgItem(25017)->GetWindowRect(&fieldBefore);
  auto* bar = static_cast<QWidget*>(AfxGetQWidget(page->m_wndSplitter.GetSafeHwnd()));
  QPoint start(bar->width() / 2, bar->height() / 2);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
  pump();
  QTest::mouseMove(bar, start + QPoint(20, 0));
  pump();
  QTest::mouseMove(bar, start + QPoint(40, 0));
  pump();
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 0));
  pump();
  CRect listAfter, fieldAfter;
  list->GetWindowRect(&listAfter);
  page->GetDlgItem(25017)->GetWindowRect(&fieldAfter);
  EXPECT_EQ(listAfter.Width(), listBefore.Width() + 40);
  EXPECT_EQ(fieldAfter.left, fieldBefore.left + 40);
  EXPECT_EQ(fieldAfter.right, fieldBefore.right);

  AfxTestHook hook;
  QTest::mouseDClick(lv->viewport(), Qt::LeftButton, Qt::NoModifier, rowAt(1));
  pump();
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(std::string(hook.Shown()[0].text).find("setup.exe"), std::string::npos);
}

}  // namespace
