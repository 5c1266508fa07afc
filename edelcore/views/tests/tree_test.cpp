// The binder tree's branches: item texts with their record counts, a
// branch rebuilt when folder nodes go, the counts and rules the commands
// ask for, and the original-file folder dialog.
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <QAbstractItemView>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "DataListViewBase.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "ReadAnimeThread.h"
#include "TestModule.h"
#include "ViewFrameLink.h"
#ifdef HAVE_EDELATTRIBUTES
#include "ClrCtrls.h"
#endif

namespace {

// A module's tree that counts file records.
class CFileCountView : public CLeftViewBase {
 public:
  CString GetChildItemType(CNodeOb*) override { return "file"; }
};

const char kDrawings[] =
    "<f1 item_type=\"folder\" data_name=\"org_folder\"><org_jpname>旧名</org_jpname>"
    "<f2 item_type=\"folder\" data_name=\"sub_folder\"/><f3 item_type=\"folder\">"
    "<r no=\"1\" item_type=\"file\"/><r item_type2=\"file\"/><r item_type=\"\"/></f3>"
    "<r item_type=\"file\"/><r item_type=\"file\"/></f1>"
    "<r item_type=\"file\"/><r item_type=\"file\"/><r item_type=\"file\"/><r item_type=\"hyoudai\"/>";

// A document whose binder checks answer as a test sets them.
class CCheckDoc : public CTestModuleDoc {
 public:
  using CTestModuleDoc::CTestModuleDoc;
  int ChkLastBinder() override { return lastOk; }
  int ChkBinder() override { return binderOk; }
  void CorrectBinder() override { ++corrected; }
  int lastOk = 1, binderOk = 1, corrected = 0;
};

// A module frame that records which view the tree asks for.
class CSwitchFrame : public CMainFrameBase {
 public:
  CWnd* SwitchView(CString strDataName, CNodeOb* pNode) override {
    switched.emplace_back(std::string(strDataName), pNode);
    return nullptr;
  }
  std::vector<std::pair<std::string, CNodeOb*>> switched;
};

class TreeTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CSwitchFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 480)));
    AfxGetApp()->m_pMainWnd = frame_;
    doc_ = new CCheckDoc(Dtd::k03, SuitePath(dir_), 12);
    doc_->m_bAutoDelete = FALSE;
    WriteBytes(dir_ + "/Dlv00012.dlv", TreeText(Dtd::k03, "MEKAN16", kDrawings));
    ASSERT_TRUE(doc_->OnOpenDocument(SuitePath(dir_ + "/Dlv00012.dlv")));
    view_ = new CFileCountView;
    doc_->AddView(view_);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 440), frame_, AFX_IDW_PANE_FIRST,
                              nullptr));
    view_->OnInitialUpdate();
    CLeftViewBase::SetInsertPause(0);
    ASSERT_EQ(view_->CreateTree(), 1);
    drawings_ = doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面");
    ASSERT_NE(drawings_, nullptr);
  }
  void TearDown() override {
    CLeftViewBase::SetInsertPause(50);
    AfxGetApp()->m_pMainWnd = nullptr;
    if (frame_) frame_->DestroyWindow();
    delete doc_;
    DlvDocTest::TearDown();
  }
  std::string Text(CNodeOb* p) {
    HTREEITEM h = view_->SearchItem(p, nullptr);
    return h ? std::string(view_->GetTreeCtrl().GetItemText(h)) : "(none)";
  }
  CSwitchFrame* frame_ = nullptr;
  CCheckDoc* doc_ = nullptr;
  CFileCountView* view_ = nullptr;
  CNodeOb* drawings_ = nullptr;
};

TEST_F(TreeTest, TextsCountTheModulesRecordTypeAndRecordsStayOutOfTheTree) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  EXPECT_EQ(Text(drawings_), "発注図面 [3]");
  EXPECT_EQ(Text(f1), "f1 [2]");
  EXPECT_EQ(Text(f1->GetChild("f2")), "f2 [0]");
  // The type is read wherever it stands among the attributes, and only
  // under its own name.
  EXPECT_EQ(Text(f1->GetChild("f3")), "f3 [1]");
  EXPECT_EQ(Text(f1->GetChild("r")), "(none)");

  // The counts and the add rule of the selected binder.
  struct Case {
    const char* binder;
    int count;
    int canAdd;
  } cases[] = {{"発注図面", 3, 1}, {"打合せ簿", 0, 0}};
  for (const Case& c : cases) {
    CNodeOb* p = doc_->GetTreeData()->GetChildByPath(CString("dlvdata\\完成図書データ\\") + c.binder);
    ASSERT_TRUE(view_->SelectItem(p)) << c.binder;
    EXPECT_EQ(view_->GetChildDataCnt(), c.count) << c.binder;
    EXPECT_EQ(view_->CanFileAdd(), c.canAdd) << c.binder;
    EXPECT_EQ(view_->GetSelectedItemType(), "binder");
  }
  view_->SelectItem(drawings_);
  doc_->SetReadOnlyFlag(1);
  EXPECT_EQ(view_->CanFileAdd(), 0) << "read-only";
}

// A folder node that goes takes its items along at once: no item is left
// holding the freed node, and the branch shows what is left.
TEST_F(TreeTest, RemovingAFolderNodeRebuildsItsBranch) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  CNodeOb* f2 = f1->GetChild("f2");
  ASSERT_TRUE(view_->SelectItem(f2));
  ASSERT_TRUE(view_->RemoveNode(f2));
  EXPECT_EQ(view_->SearchItem(f2, nullptr), nullptr);
  CTreeCtrl& t = view_->GetTreeCtrl();
  HTREEITEM h1 = view_->SearchItem(f1, nullptr);
  ASSERT_NE(h1, nullptr);
  HTREEITEM hLeft = t.GetChildItem(h1);
  EXPECT_EQ(hLeft, view_->SearchItem(f1->GetChild("f3"), nullptr)) << "only the other folder is left";
  EXPECT_EQ(t.GetNextSiblingItem(hLeft), nullptr);
  // Every item still names a node of the tree.
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
    for (; h; h = t.GetNextSiblingItem(h)) {
      auto* p = reinterpret_cast<CNodeOb*>(t.GetItemData(h));
      EXPECT_NE(p, f2);
      walk(t.GetChildItem(h));
    }
  };
  walk(t.GetRootItem());
  EXPECT_EQ(view_->GetSelectedItemData() == f2, false);

  // A record added later shows in the branch's text after a rebuild.
  f1->AddChild("r")->AddAtt("item_type", "file");
  view_->UpdateChildItem(view_->SearchItem(drawings_, nullptr));
  view_->UpdateTreeItemText(nullptr);
  EXPECT_EQ(Text(drawings_->GetChild("f1")), "f1 [3]");
}

TEST_F(TreeTest, OrgFolderDialogRenamesOnlyWithText) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  struct Case {
    const char* typed;
    int button;
    int result;
    const char* name;
  } cases[] = {{"新名", IDOK, 1, "新名"}, {"", IDOK, 1, "新名"}, {"別名", IDCANCEL, 0, "新名"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(view_->SelectItem(f1));
    AfxTestHook hook;
    std::string shownName;
    hook.AnswerDialog(25139, [&](CDialog* dlg) {
      CString s;
      dlg->GetDlgItemText(25218, s);
      shownName = s;
      dlg->SetDlgItemText(25218, c.typed);
      return AfxTestHook::Click(dlg, c.button);
    });
    EXPECT_EQ(view_->FolderEdit(), c.result) << c.typed;
    CString name;
    f1->GetChildText(CString("org_jpname"), &name);
    EXPECT_EQ(std::string(name), c.name) << c.typed;
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].caption, "オリジナルフォルダ");
  }
  ASSERT_TRUE(view_->SelectItem(f1->GetChild("f3")));
  EXPECT_EQ(view_->FolderEdit(), 0) << "a folder of no kind";
}

// Clicking an item switches the frame to its binder's views; a folder
// without a kind to "coninfo". A double-click keeps the branch as it is.
TEST_F(TreeTest, ClickingAnItemSwitchesTheFramesViews) {
  CTreeCtrl& t = view_->GetTreeCtrl();
  auto* view = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
  QWidget* w = view->viewport();
  auto click = [&](CNodeOb* p, bool twice) {
    HTREEITEM h = view_->SearchItem(p, nullptr);
    CRect rc;
    EXPECT_TRUE(t.GetItemRect(h, &rc, TRUE));
    QPoint at = w->mapFrom(view, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    if (twice) QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    else QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    return h;
  };
  frame_->switched.clear();
  click(drawings_->GetChild("f1")->GetChild("f3"), false);
  ASSERT_FALSE(frame_->switched.empty());
  EXPECT_EQ(frame_->switched.back().first, "coninfo");
  click(drawings_, false);
  EXPECT_EQ(frame_->switched.back(), std::make_pair(std::string("drawings"), drawings_));

  HTREEITEM h = view_->SearchItem(drawings_, nullptr);
  UINT before = t.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED;
  click(drawings_, true);
  EXPECT_EQ(t.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED, before);

  // No switching while the tree is rebuilt: only the first binder, once it
  // stands.
  frame_->switched.clear();
  view_->CreateTree();
  ASSERT_EQ(frame_->switched.size(), 1u);
  EXPECT_EQ(frame_->switched[0].second, reinterpret_cast<CNodeOb*>(t.GetItemData(t.GetRootItem())));
}

// The worker fills the tree while the dialog keeps the window modal: the
// dialog goes out of sight, names each item on the way, refuses to close
// until the worker allows it, and every item waits its pause.
TEST_F(TreeTest, TreeIsBuiltByAWorkerBehindTheHiddenDialog) {
  CLeftViewBase::SetInsertPause(20);
  AfxTestHook hook;
  std::vector<std::string> texts;
  bool refused = false, hidden = false;
  hook.AnswerDialog(25153, [&](CDialog* dlg) {
    auto* build = static_cast<CMakeTreeDlg*>(dlg);
    build->SendMessage(WM_CLOSE);
    refused = build->GetSafeHwnd() != nullptr && !build->m_nCloseFlg;
    DWORD end = ::GetTickCount() + 20000;
    while (!build->m_nCloseFlg && ::GetTickCount() < end) {
      AfxPumpPendingMessages();
      CRect rc;
      build->GetWindowRect(&rc);
      if (rc.Width() == 0 && rc.Height() == 0) hidden = true;
      CString s;
      build->GetDlgItemText(25276, s);
      if (!s.IsEmpty() && (texts.empty() || texts.back() != std::string(s))) texts.push_back(std::string(s));
    }
    return IDCANCEL;
  });
  DWORD start = ::GetTickCount();
  ASSERT_EQ(view_->CreateTree(), 1);
  DWORD elapsed = ::GetTickCount() - start;
  EXPECT_TRUE(refused) << "closed before the worker allowed it";
  EXPECT_TRUE(hidden);
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "発注図面 作成中・・・"), texts.end());

  // Every binder and folder, each after its pause; texts set, first root
  // selected.
  CTreeCtrl& t = view_->GetTreeCtrl();
  int items = 0;
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
    for (; h; h = t.GetNextSiblingItem(h), ++items) walk(t.GetChildItem(h));
  };
  walk(t.GetRootItem());
  EXPECT_GE(items, 4);
  EXPECT_GE(elapsed, (DWORD)(items * 20 - 5));
  EXPECT_EQ(Text(drawings_), "発注図面 [3]");
  EXPECT_EQ(t.GetSelectedItem(), t.GetRootItem());
  EXPECT_EQ(t.GetParentItem(view_->SearchItem(drawings_->GetChild("f1"), nullptr)),
            view_->SearchItem(drawings_, nullptr));
  EXPECT_TRUE(t.GetItemState(view_->SearchItem(drawings_->GetChild("f1"), nullptr), TVIS_EXPANDED) & TVIS_EXPANDED);
}

// The control takes its first item by itself while it is filled (as it does
// when it gets the focus): the frame's views follow that item once the tree
// stands, though its selection does not change then.
TEST_F(TreeTest, AnItemSelectedWhileTheTreeIsFilledIsFollowedOnceItStands) {
  CLeftViewBase::SetInsertPause(20);
  AfxTestHook hook;
  CTreeCtrl& t = view_->GetTreeCtrl();
  bool selectedEarly = false;
  hook.AnswerDialog(25153, [&](CDialog* dlg) {
    auto* build = static_cast<CMakeTreeDlg*>(dlg);
    DWORD end = ::GetTickCount() + 20000;
    while (!build->m_nCloseFlg && ::GetTickCount() < end) {
      AfxPumpPendingMessages();
      // Once the fill has begun (the dialog went out of sight) and before it ends.
      CRect rc;
      build->GetWindowRect(&rc);
      if (!selectedEarly && !build->m_nCloseFlg && rc.IsRectEmpty() && t.GetRootItem())
        selectedEarly = t.SelectItem(t.GetRootItem());
    }
    return IDCANCEL;
  });
  frame_->switched.clear();
  ASSERT_EQ(view_->CreateTree(), 1);
  ASSERT_TRUE(selectedEarly);
  ASSERT_EQ(frame_->switched.size(), 1u);
  EXPECT_EQ(frame_->switched[0].second, reinterpret_cast<CNodeOb*>(t.GetItemData(t.GetRootItem())));
}

// The start hint builds the tree and checks the binders: a bad last binder
// gets its error line, damaged data the repair question, and the repair
// runs only on Yes.
TEST_F(TreeTest, StartChecksTheBindersWithTheirMessages) {
  struct Case {
    int lastOk, binderOk, answer;
    std::vector<std::string> shown;
    int corrected;
  } cases[] = {
      {1, 1, 0, {}, 0},
      {0, 1, IDOK, {"Error : void CLeftViewBase::StartProcess()"}, 0},
      {1, 0, IDYES, {"読込もうとしたデータが破損しているため"}, 1},
      {1, 0, IDNO, {"読込もうとしたデータが破損しているため"}, 0},
  };
  for (const Case& c : cases) {
    doc_->lastOk = c.lastOk;
    doc_->binderOk = c.binderOk;
    doc_->corrected = 0;
    AfxTestHook hook;
    if (c.answer) hook.AnswerMessageBox(c.answer);
    view_->OnUpdate(nullptr, 1330, nullptr);
    std::vector<std::string> shown;
    for (const auto& r : hook.Shown())
      if (r.kind == AfxShownRecord::MessageBox) shown.push_back(r.text);
    ASSERT_EQ(shown.size(), c.shown.size()) << c.lastOk << c.binderOk;
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.shown[i], 0), 0u) << shown[i];
    EXPECT_EQ(doc_->corrected, c.corrected);
    EXPECT_NE(view_->SearchItem(drawings_, nullptr), nullptr);
  }
}

// New records and added files dispatch on the selected binder's kind; a
// kind without a branch shows the developer's message and still refreshes.
TEST_F(TreeTest, AdditionsDispatchOnTheBindersKind) {
  CString created;
  ASSERT_TRUE(view_->SelectItem(drawings_));
  EXPECT_EQ(view_->CreateDataNew("新規.txt", created), 1);
  EXPECT_EQ(drawings_->GetChildCntAtt(CString("item_type"), CString("file")), 4);
  EXPECT_EQ(Text(drawings_), "発注図面 [4]") << "texts refreshed";

  struct Case {
    CNodeOb* node;
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {drawings_->GetChild("f1")->GetChild("f2"), [&] { return view_->CreateDataNew("a.txt", created); },
       "CLeftViewBase::CreateDataNew\nﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]"},
      {drawings_->GetChild("f1")->GetChild("f2"), [&] { return view_->AddDataNew("a.txt", "b.txt", created); },
       "CLeftViewBase::AddDataNew\nﾌｧｲﾙ追加ｴﾗｰ\n[virtual function]"},
      {doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿"),
       [&] {
         CStringArray paths;
         paths.Add("x.txt");
         return view_->FileAdd(&paths, nullptr, 0);
       },
       "CLeftViewBase::FileAdd\nﾌｧｲﾙ追加ｴﾗｰ\n\n[virtual function]"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(view_->SelectItem(c.node));
    AfxTestHook hook;
    EXPECT_EQ(c.call(), 1) << c.message;
    ASSERT_EQ(hook.Shown().size(), 1u) << c.message;
    EXPECT_EQ(hook.Shown()[0].text, c.message);
  }
  // Without a selection nothing runs and nothing is said.
  view_->GetTreeCtrl().SelectItem(nullptr);
  AfxTestHook hook;
  EXPECT_EQ(view_->CreateDataNew("b.txt", created), 0);
  EXPECT_TRUE(hook.Shown().empty());
}

#ifdef HAVE_EDELATTRIBUTES
// With the attribute library loaded, the sub-folder kind opens its dialog
// and the original-file folder's box is its coloured edit.
TEST_F(TreeTest, AttributeLibraryGivesTheFolderDialogsTheirControls) {
  CNodeOb* f1 = drawings_->GetChild("f1");
  ASSERT_TRUE(view_->SelectItem(f1->GetChild("f2")));
  {
    AfxTestHook hook;
    hook.AnswerDialog(25137, IDCANCEL);
    EXPECT_EQ(view_->FolderEdit(), 0);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].dialogId, 25137u);
  }
  ASSERT_TRUE(view_->SelectItem(f1));
  AfxTestHook hook;
  bool coloured = false;
  hook.AnswerDialog(25139, [&](CDialog* dlg) {
    coloured = DYNAMIC_DOWNCAST(CClrEdit, CWnd::FromHandlePermanent(dlg->GetDlgItem(25218)->GetSafeHwnd())) != nullptr;
    return IDCANCEL;
  });
  view_->FolderEdit();
  EXPECT_TRUE(coloured);
}
#endif

// The sub-folder kind goes to the dialog the link names.
TEST_F(TreeTest, SubFolderEditGoesToTheInstalledDialog) {
  auto saved = edelview::Link().subFolderEdit;
  CNodeOb* seen = nullptr;
  edelview::Link().subFolderEdit = [&](CNodeOb* p, CWnd*) { return seen = p, 1; };
  CNodeOb* f2 = drawings_->GetChild("f1")->GetChild("f2");
  ASSERT_TRUE(view_->SelectItem(f2));
  EXPECT_EQ(view_->FolderEdit(), 1);
  EXPECT_EQ(seen, f2);
  edelview::Link().subFolderEdit = saved;
}

// A construction's user-interface thread: its own frame, document and tree.
class CConThread : public CWinThread {
 public:
  BOOL InitInstance() override {
    frame = new CSwitchFrame;
    if (!frame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 480))) return FALSE;
    m_pMainWnd = frame;
    view = new CFileCountView;
    doc->AddView(view);
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 440), frame, AFX_IDW_PANE_FIRST, nullptr))
      return FALSE;
    view->OnInitialUpdate();
    view->CreateTree();
    return TRUE;
  }
  int ExitInstance() override {
    if (frame) frame->DestroyWindow();
    return CWinThread::ExitInstance();
  }
  CTestModuleDoc* doc = nullptr;
  CSwitchFrame* frame = nullptr;
  CFileCountView* view = nullptr;
};

// Two constructions open in one process: each tree switches its own
// frame's views, whatever the application's main window is.
TEST_F(TreeTest, EachConstructionsTreeSwitchesItsOwnFrame) {
  std::vector<std::unique_ptr<CTestModuleDoc>> docs;
  std::vector<CConThread*> cons;
  for (int no : {21, 22}) {
    WriteBytes(dir_ + "/Dlv000" + std::to_string(no) + ".dlv", TreeText(Dtd::k03, "MEKAN16", kDrawings));
    docs.emplace_back(new CTestModuleDoc(Dtd::k03, SuitePath(dir_), no));
    docs.back()->m_bAutoDelete = FALSE;
    ASSERT_TRUE(docs.back()->OnOpenDocument(SuitePath(dir_ + "/Dlv000" + std::to_string(no) + ".dlv")));
    auto* th = new CConThread;
    th->m_bAutoDelete = FALSE;
    th->doc = docs.back().get();
    ASSERT_TRUE(th->CreateThread());
    cons.push_back(th);
  }
  frame_->switched.clear();
  for (CConThread* th : cons) {
    ASSERT_EQ(th->frame->switched.size(), 1u) << "the first binder, once the tree stood";
    CTreeCtrl& t = th->view->GetTreeCtrl();
    CNodeOb* binders = th->doc->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ");
    for (int i = 0; i < binders->GetChildCnt(); ++i) {
      th->view->SelectItem(binders->GetChild(i));
      ASSERT_FALSE(th->frame->switched.empty());
      EXPECT_EQ(th->frame->switched.back().second, binders->GetChild(i));
    }
    // A click served for this tree's window.
    auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
    CNodeOb* drawings = binders->GetChild("発注図面");
    CRect rc;
    ASSERT_TRUE(t.GetItemRect(th->view->SearchItem(drawings, nullptr), &rc, TRUE));
    QTest::mouseClick(qt->viewport(), Qt::LeftButton, Qt::NoModifier,
                      qt->viewport()->mapFrom(qt, QPoint(rc.CenterPoint().x, rc.CenterPoint().y)));
    EXPECT_EQ(th->frame->switched.back(), std::make_pair(std::string("drawings"), drawings));
  }
  EXPECT_TRUE(frame_->switched.empty()) << "the application's main window saw another construction's switch";
  for (CConThread* th : cons) {
    th->ExitInstance();
    delete th;
  }
}

// A right click selects the item under it and offers the tree's menu to
// the main window; Tab goes on to the list the frame shows.
class CShownList : public CDataListViewBase {
 public:
  using CDataListViewBase::OnInitialUpdate;
  using CDataListViewBase::OnUpdate;
};

TEST_F(TreeTest, RightClickMenuAndTabKey) {
  auto* list = new CShownList;
  list->SetDataName("drawings");
  doc_->AddView(list);
  ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 300, 300, 440), frame_, 7, nullptr));
  list->OnInitialUpdate();
  list->OnUpdate(nullptr, 1330, nullptr);

  CTreeCtrl& t = view_->GetTreeCtrl();
  auto* qt = static_cast<QAbstractItemView*>(AfxGetQWidget(t.GetSafeHwnd()));
  CNodeOb* f1 = drawings_->GetChild("f1");
  CRect rc;
  ASSERT_TRUE(t.GetItemRect(view_->SearchItem(f1, nullptr), &rc, TRUE));
  AfxTestHook hook;
  hook.AnswerPopupMenu(0);
  QPoint at = qt->viewport()->mapFrom(qt, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
  QCursor::setPos(qt->viewport()->mapToGlobal(at));  // the pointer goes there, as a person's would
  QTest::mouseClick(qt->viewport(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_EQ(view_->GetSelectedItemData(), f1);
  ASSERT_FALSE(hook.Shown().empty());
  EXPECT_EQ(hook.Shown().back().kind, AfxShownRecord::PopupMenu);

  // This frame has no split layout: it answers with the list it holds.
  edelview::FrameLink saved = edelview::Link();
  edelview::Link().showDataListView = [list](CFrameWnd*) -> CView* { return list; };
  t.SetFocus();
  QTest::keyClick(qt, Qt::Key_Tab);
  EXPECT_EQ(::GetFocus(), list->GetListCtrl()->GetSafeHwnd());
  edelview::Link() = saved;
  list->DestroyWindow();
}

}  // namespace
