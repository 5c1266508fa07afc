// What the document asks of the document frame and its binder tree view,
// and the tree view built from the data tree.
#include "TestModule.h"

#include <QImage>
#include <QWidget>

#include "LeftViewBase.h"
#include "MainFrameBase.h"

namespace {

// A binder tree view that records what is asked of it, in order.
class CRecordingView : public CLeftViewBase {
 public:
  std::vector<std::string> calls;
  int CreateTree() override {
    calls.push_back("CreateTree");
    return CLeftViewBase::CreateTree();
  }
  void SelectRootItem() override {
    calls.push_back("SelectRootItem");
    CLeftViewBase::SelectRootItem();
  }
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
    calls.push_back("hint " + std::to_string(static_cast<int>(lHint)));
    CLeftViewBase::OnUpdate(pSender, lHint, pHint);
  }
};

// The data tree file of the newer standard without the binders from
// `from` on (the module has five).
std::string TreeWithout(const char* from) {
  std::string text = TreeText(Dtd::k03, "MEKAN16");
  size_t begin = text.find(std::string("<") + from);
  size_t end = text.find("</完成図書データ>");
  return text.substr(0, begin) + text.substr(end);
}

class FrameDocTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CMainFrameBase;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 480)));
    AfxGetApp()->m_pMainWnd = frame_;
    doc_ = new CTestModuleDoc(Dtd::k03, SuitePath(dir_), 12);
    doc_->m_bAutoDelete = FALSE;
    doc_->m_strConName = "港湾改修工事";
  }
  // Opens the tree text, then puts the tree view into the frame.
  void Open(const std::string& text) {
    WriteBytes(dir_ + "/Dlv00012.dlv", text);
    ASSERT_TRUE(doc_->OnOpenDocument(SuitePath(dir_ + "/Dlv00012.dlv")));
    view_ = new CRecordingView;
    doc_->AddView(view_);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 440), frame_, AFX_IDW_PANE_FIRST,
                              nullptr));
    view_->OnInitialUpdate();
    CLeftViewBase::SetInsertPause(0);
    view_->CreateTree();  // as the document's start hint does
    view_->calls.clear();
  }
  void TearDown() override {
    CLeftViewBase::SetInsertPause(50);
    AfxGetApp()->m_pMainWnd = nullptr;
    if (frame_) frame_->DestroyWindow();  // the view goes with it
    delete doc_;
    DlvDocTest::TearDown();
  }
  // The binders' names, as the tree's top items show them (without their
  // record counts).
  std::vector<std::string> ChildTexts() {
    std::vector<std::string> v;
    CTreeCtrl& t = view_->GetTreeCtrl();
    for (HTREEITEM h = t.GetRootItem(); h; h = t.GetNextSiblingItem(h)) {
      std::string s = static_cast<LPCTSTR>(t.GetItemText(h));
      v.push_back(s.substr(0, s.rfind(" [")));
    }
    return v;
  }
  CMainFrameBase* frame_ = nullptr;
  CTestModuleDoc* doc_ = nullptr;
  CRecordingView* view_ = nullptr;
};

const std::vector<std::string> kAllBinders = {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料"};

}  // namespace

// Each kind of input control marks the frame's document modified.
TEST_F(FrameDocTest, InputControlsMarkTheDocumentModified) {
  Open(TreeText(Dtd::k03, "MEKAN16"));
  for (UINT nMsg : {0x481u, 0x482u, 0x483u}) {
    doc_->DocModified(0);
    frame_->SendMessage(nMsg, 0, 0);
    EXPECT_EQ(1, doc_->GetDocModifyFlg()) << std::hex << nMsg;
    EXPECT_FALSE(doc_->IsModified()) << "closing saves anyway; the close must not ask";
  }
  view_->DestroyWindow();
}

// Both corrections let the frame's tree view rebuild and select its first
// binder before the views hear hint 1340; a correction that adds nothing
// leaves the view alone.
TEST_F(FrameDocTest, BinderCorrectionsRebuildTheFramesTreeViewBeforeTheHint) {
  const struct {
    const char* what;
    void (*run)(CBaseDoc*);
  } kinds[] = {{"CorrectBinder", [](CBaseDoc* d) { d->CorrectBinder(); }},
               {"CorrectDlv", [](CBaseDoc* d) { d->CorrectDlv(); }}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    Open(TreeWithout("完成図面"));
    EXPECT_EQ(view_, frame_->GetLeftViewBase());
    EXPECT_EQ(std::vector<std::string>({"発注図面", "打合せ簿", "施工計画書"}), ChildTexts());
    AfxTestHook hook;
    k.run(doc_);
    // The rebuilt tree selects its first item, and the document again.
    EXPECT_EQ(std::vector<std::string>({"CreateTree", "SelectRootItem", "SelectRootItem", "hint 1340"}), view_->calls);
    EXPECT_EQ(kAllBinders, ChildTexts());
    CTreeCtrl& t = view_->GetTreeCtrl();
    EXPECT_EQ(t.GetRootItem(), t.GetSelectedItem());
    EXPECT_EQ(doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面"), view_->GetSelectedItemData());
    view_->DestroyWindow();
  }
  Open(TreeText(Dtd::k03, "MEKAN16"));
  AfxTestHook hook;
  doc_->CorrectDlv();
  EXPECT_TRUE(view_->calls.empty());
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ("修正するデータはありませんでした。", hook.Shown()[0].text);
}

// The frame's base answers, the document it serves and the selection its
// tree view reports.
TEST_F(FrameDocTest, FrameAndTreeViewAnswerForTheDocument) {
  Open(TreeText(Dtd::k03, "MEKAN16"));
  EXPECT_EQ(frame_, CMainFrameBase::GetThreadMainFrame());
  EXPECT_EQ(doc_, frame_->GetDoc());
  EXPECT_EQ(1, frame_->EnableDrawFileCheck());
  CString server = "kept";
  EXPECT_EQ(0, frame_->GetServerName(server));
  EXPECT_EQ(CString("kept"), server);
  EXPECT_EQ(nullptr, frame_->SwitchView("meet", doc_->GetTreeData()));
  EXPECT_NE(nullptr, frame_->GetProp("DocDesk"));
  EXPECT_EQ(CString(), view_->GetShowSelectedItem());

  CTreeCtrl& t = view_->GetTreeCtrl();
  EXPECT_EQ(CString("drawings"), view_->GetSelectedItemDataName()) << "the first binder, once the tree stood";
  CNodeOb* meet = doc_->GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  HTREEITEM item = view_->SearchItem(meet, nullptr);
  ASSERT_NE(nullptr, item);
  t.SelectItem(item);
  EXPECT_EQ(meet, view_->GetSelectedItemData());
  EXPECT_EQ(CString("meet"), view_->GetSelectedItemDataName());

  // The items keep the document's nodes: they go when its contents go.
  doc_->DeleteContents();
  EXPECT_EQ(0u, t.GetCount());
  // A view gone leaves the frame without one.
  view_->DestroyWindow();
  EXPECT_EQ(nullptr, frame_->GetLeftViewBase());
  EXPECT_EQ(nullptr, frame_->GetDoc());
}

// What the tree view paints grows by the binders the correction added.
TEST_F(FrameDocTest, TreeViewPaintsTheBindersAddedByTheCorrection) {
  Open(TreeWithout("打合せ簿"));
  QWidget* w = static_cast<QWidget*>(AfxGetQWidget(view_->GetTreeCtrl().m_hWnd));
  ASSERT_NE(nullptr, w);
  // The lowest row painted right of the lines and buttons: dark text, or
  // the selected item's highlight.
  auto lowestInk = [&]() {
    QImage img = w->grab().toImage();
    int lowest = -1;
    // (inside the control's border)
    for (int y = 2; y < img.height() - 2; ++y)
      for (int x = 40; x < img.width() - 2; ++x)
        if (qGray(img.pixel(x, y)) < 200) {
          lowest = y;
          break;
        }
    return lowest;
  };
  int before = lowestInk();
  ASSERT_GT(before, 0) << "the first binder is painted";
  doc_->CorrectBinder();
  int after = lowestInk();
  CRect first;
  ASSERT_TRUE(view_->GetTreeCtrl().GetItemRect(view_->GetTreeCtrl().GetRootItem(), &first, FALSE));
  // Four binders more: at least three rows further down.
  EXPECT_GE(after - before, 3 * first.Height()) << before << " -> " << after;
}
