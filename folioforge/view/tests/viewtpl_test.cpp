// The view's template commands offscreen: when they are enabled, the
// template window and manager shown and closed, templates pasted onto the
// current card or onto every card of their layout as the default
// templates, a card saved under a name, the photo position and the
// automatic template.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumOps.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "TemplateFile.h"
#include "TemplateNames.h"
#include "TemplateWindows.h"

namespace fs = std::filesystem;

namespace {

class CTestApp : public CWinApp {};
CTestApp theApp;

class CTestFrame : public CFrameWnd {
 public:
  CMainStatusBar m_bar;
};

// Columns and rows of a template file's header, read from the bytes.
std::pair<int, int> HeaderLayout(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char h[20] = {};
  in.read(h, sizeof h);
  if (in.gcount() != (std::streamsize)sizeof h || std::string(h, 4) != "TMP1") return {0, 0};
  uint16_t columns, rows;
  memcpy(&columns, h + 16, 2);
  memcpy(&rows, h + 18, 2);
  return {columns, rows};
}

class ViewTemplates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AfxWinInit(); }

  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
    root_ = fs::temp_directory_path() / ("viewtpl_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Picture");
    GetAlbumState().dataFolder = ((root_ / "Picture").string() + "/").c_str();
    fs::create_directories(root_ / "appdata");
    setenv("XDG_DATA_HOME", (root_ / "appdata").c_str(), 1);
    hooks_ = GetAlbumHooks();
    InstallTemplateHooks();
    doc_ = new CQVDoc;
    frame_ = new CTestFrame;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CQVView);
    ctx.m_pCurrentDoc = doc_;
    ASSERT_TRUE(frame_->Create(nullptr, "album", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 1000), nullptr, nullptr, 0,
                               &ctx));
    theApp.m_pMainWnd = frame_;
    frame_->m_bar.CreateBar(frame_);
    frame_->InitialUpdateFrame(doc_, TRUE);
    view_ = CQVView::GetView();
    ASSERT_NE(view_, nullptr);
    view_->m_thumbMode = 1;
    view_->m_defColumns = 1;
    view_->m_defRows = 3;
    view_->ResetAlbum(1, 3);
    view_->AppendNewPage();
    view_->GoToPage(0);
    Select(0);
  }
  void TearDown() override {
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    GetAlbumState() = saved_;
    GetAlbumHooks() = hooks_;
    CQVView::s_pPhotoItemNames = nullptr;
    fs::remove_all(root_);
  }
  CCardObject* Card(int page, int card) { return doc_->Pages().GetCard(page, card); }
  void Select(int card) { view_->SetCurrentCard(card < 0 ? nullptr : view_->GetCardWnd(card), FALSE); }
  CCaptionObject* AddText(CCardObject* card, const char* text) {
    CCaptionObject* t = new CCaptionObject(card->GetCount(), 14);
    t->m_pos.SetRect(0.5, 0.5, 4, 1.2);
    t->m_text = text;
    card->AddObject(t);
    return t;
  }
  // A template "工事写真" of the 1 x 3 layout: a text and a coloured card.
  void SaveSampleTemplate() {
    CPageListObject pages;
    pages.AppendPage(1, 3);
    pages.GetCard(0, 0)->SetColor(RGB(200, 220, 240));
    AddText(pages.GetCard(0, 0), "工事写真");
    ASSERT_TRUE(SaveCardAsTemplate(pages, 0, 0, "工事写真"));
  }
  std::string TextOf(CCardObject* card, int i) {
    CCaptionObject* t = card ? DYNAMIC_DOWNCAST(CCaptionObject, card->GetObject(i)) : nullptr;
    return t ? std::string(t->m_text) : std::string();
  }
  void ChooseFirst(CTemplateChooser* w) {
    ASSERT_GT(w->List().GetItemCount(), 0);
    w->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  }

  // The user's default templates, as the disk has them.
  fs::path DefaultTemplate(const char* name) {
    fs::path p = root_ / "appdata" / "Zelk Arden Inc" / "Norvix OSTREL" / "DefTemp" / name;
    return fs::exists(p) ? p : root_ / "appdata" / "Zelk Arden Inc\\Norvix OSTREL" / "DefTemp" / name;
  }

  AlbumState saved_;
  AlbumHooks hooks_;
  fs::path root_;
  CQVDoc* doc_ = nullptr;
  CTestFrame* frame_ = nullptr;
  CQVView* view_ = nullptr;
};

// Enabled by state: the windows and the photo position need a document
// that is not for reference; the save a current card with objects; the
// automatic template a current card that is not locked.
// The header bands of the album's dialogs show a picture each: the album
// file dialog (open, append, save, delete), cover page, outputs, merge, text
// settings, information paste, patterns and print settings.
TEST_F(ViewTemplates, EveryDialogHeaderHasAPicture) {
  for (int id : {305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 327, 337, 346}) {
    HICON icon = AfxGetApp()->LoadIcon((UINT)id);
    EXPECT_NE(icon, nullptr) << id;
    if (!icon) continue;
    CBitmap bmp;
    CDC* screen = CDC::FromHandle(::GetDC(nullptr));
    CDC mem;
    mem.CreateCompatibleDC(screen);
    bmp.CreateCompatibleBitmap(screen, 32, 32);
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 32, 32, RGB(255, 255, 255));
    ::DrawIconEx(mem.GetSafeHdc(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    int ink = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ink += mem.GetPixel(x, y) != RGB(255, 255, 255);
    mem.SelectObject(old);
    ::ReleaseDC(nullptr, screen->GetSafeHdc());
    EXPECT_GT(ink, 100) << id << ": the picture paints almost nothing";
  }
}

TEST_F(ViewTemplates, EnableRules) {
  enum State { EMPTY_CARD, CARD_WITH_OBJECTS, NO_CARD, LOCKED, REFERENCE };
  const UINT ids[] = {IDV_TEMPLATE_WINDOW, IDV_TEMPLATE_MANAGER, IDV_TEMPLATE_SAVE_AS, IDV_TEMPLATE_POSITION,
                      IDV_AUTO_TEMPLATE};
  struct Case {
    State state;
    BOOL enabled[5];
  } cases[] = {
      {EMPTY_CARD, {1, 1, 0, 1, 1}}, {CARD_WITH_OBJECTS, {1, 1, 1, 1, 1}}, {NO_CARD, {1, 1, 0, 1, 0}},
      {LOCKED, {1, 1, 1, 1, 0}},     {REFERENCE, {0, 0, 1, 0, 1}},
  };
  AddText(Card(0, 1), "あり");
  for (const Case& c : cases) {
    GetAlbumState().editLocked = c.state == LOCKED;
    doc_->m_referenceMode = c.state == REFERENCE;
    Select(c.state == NO_CARD ? -1 : c.state == EMPTY_CARD ? 0 : 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(view_->IsCommandEnabled(ids[i]), c.enabled[i]) << c.state << " " << ids[i];
  }
}

// The commands show and close the windows with a check mark while shown;
// the close box ends a window too; a document turned to reference closes
// both. The manager starts with the default option when the automatic
// layout is this layout's.
TEST_F(ViewTemplates, WindowsShowCloseAndFollowTheDocument) {
  GetAlbumState().autoLayout = {2, 0, 1, 3, 1};
  int check = -1;
  for (UINT id : {IDV_TEMPLATE_WINDOW, IDV_TEMPLATE_MANAGER}) {
    EXPECT_TRUE(view_->RunCommand(id));
    view_->IsCommandEnabled(id, &check);
    EXPECT_EQ(check, 1) << id;
  }
  ASSERT_NE(view_->m_pTemplateWnd, nullptr);
  ASSERT_NE(view_->m_pTemplateManager, nullptr);
  EXPECT_EQ(view_->m_pTemplateManager->IsDlgButtonChecked(1304), BST_CHECKED);

  view_->RunCommand(IDV_TEMPLATE_WINDOW);
  EXPECT_EQ(view_->m_pTemplateWnd, nullptr);
  view_->IsCommandEnabled(IDV_TEMPLATE_WINDOW, &check);
  EXPECT_EQ(check, 0);

  // The manager's Close button.
  AfxTestHook::Click(view_->m_pTemplateManager, IDCANCEL);
  view_->IsCommandEnabled(IDV_TEMPLATE_MANAGER, &check);
  EXPECT_EQ(check, 0);
  EXPECT_EQ(view_->m_pTemplateManager, nullptr);

  // Another layout off the automatic one: no default option.
  GetAlbumState().autoLayout = {2, 0, 2, 2, 1};
  view_->RunCommand(IDV_TEMPLATE_MANAGER);
  ASSERT_NE(view_->m_pTemplateManager, nullptr);
  EXPECT_EQ(view_->m_pTemplateManager->IsDlgButtonChecked(1304), BST_UNCHECKED);
  view_->RunCommand(IDV_TEMPLATE_WINDOW);
  doc_->m_referenceMode = 1;
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_TEMPLATE_WINDOW, &check));
  EXPECT_EQ(view_->m_pTemplateWnd, nullptr);
  EXPECT_EQ(view_->m_pTemplateManager, nullptr);
}

// The window follows the page shown: on a page of another layout it lists
// that layout's templates.
TEST_F(ViewTemplates, WindowFollowsThePageLayout) {
  SaveSampleTemplate();
  view_->RunCommand(IDV_TEMPLATE_WINDOW);
  CTemplateWnd* w = view_->m_pTemplateWnd;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->List().GetItemCount(), 1);
  view_->SetPresetLayout(1, 2);  // the current page becomes 1 x 2
  EXPECT_EQ(w->Columns(), 1);
  EXPECT_EQ(w->Rows(), 2);
  EXPECT_EQ(w->List().GetItemCount(), 0);
}

// The window's paste: the current card is asked about when it holds
// objects (No keeps it), then takes the template's objects and colour as
// one undo step; without a current card a message.
TEST_F(ViewTemplates, PasteFromTheWindow) {
  SaveSampleTemplate();
  AddText(Card(0, 0), "既存");
  view_->RunCommand(IDV_TEMPLATE_WINDOW);
  CTemplateWnd* w = view_->m_pTemplateWnd;
  ASSERT_NE(w, nullptr);
  ChooseFirst(w);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  AfxTestHook::Click(w, 1301);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "カードをクリアしてテンプレートを読み込みます。\nよろしいですか？");
  EXPECT_EQ(hook.Shown()[0].type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
  EXPECT_EQ(TextOf(Card(0, 0), 0), "既存");

  hook.AnswerMessageBox(IDYES);
  EXPECT_EQ(view_->PasteTemplateToCard(w), 1);
  ASSERT_EQ(Card(0, 0)->GetCount(), 1);
  EXPECT_EQ(TextOf(Card(0, 0), 0), "工事写真");
  EXPECT_EQ(Card(0, 0)->GetColor(), RGB(200, 220, 240));
  EXPECT_EQ(Card(0, 1)->GetCount(), 0);
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(TextOf(Card(0, 0), 0), "既存");

  // An empty card takes it without a question.
  Select(2);
  hook.Clear();
  EXPECT_EQ(view_->PasteTemplateToCard(w), 1);
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_EQ(TextOf(Card(0, 2), 0), "工事写真");

  Select(-1);
  hook.AnswerMessageBox(IDOK);
  EXPECT_EQ(view_->PasteTemplateToCard(w), 0);
  EXPECT_EQ(hook.Last()->text, kMsgNoCardForTemplate);
}

// The manager's paste as the default templates: Yes replaces every card
// of the layout and writes both default templates (checked on disk), No
// only the current card, Cancel nothing.
TEST_F(ViewTemplates, ManagerPasteAsDefaultTemplates) {
  SaveSampleTemplate();
  view_->RunCommand(IDV_TEMPLATE_MANAGER);
  CTemplateManageDlg* m = view_->m_pTemplateManager;
  ASSERT_NE(m, nullptr);
  ChooseFirst(m);
  AfxTestHook::Click(m, 1304);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDCANCEL);
  AfxTestHook::Click(m, 1301);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(hook.Shown()[0].text.find("すべての1 x 3カード"), std::string::npos);
  EXPECT_EQ(hook.Shown()[0].type & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 0);

  hook.AnswerMessageBox(IDNO);
  AfxTestHook::Click(m, 1301);
  EXPECT_EQ(TextOf(Card(0, 0), 0), "工事写真");
  EXPECT_EQ(Card(0, 1)->GetCount(), 0);
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 2);

  hook.AnswerMessageBox(IDYES);
  AfxTestHook::Click(m, 1301);
  for (int page = 0; page < 2; ++page)
    for (int card = 0; card < 3; ++card) EXPECT_EQ(TextOf(Card(page, card), 0), "工事写真") << page << card;
  const AlbumAutoLayout& al = GetAlbumState().autoLayout;
  EXPECT_EQ(al.columns, 1);
  EXPECT_EQ(al.rows, 3);
  for (const char* name : {"Even.tpl", "Odd.tpl"})
    EXPECT_EQ(HeaderLayout(DefaultTemplate(name)), std::make_pair(1, 3)) << name;
  // New pages of the layout now start from the default template.
  ASSERT_TRUE(view_->AppendNewPage());
  EXPECT_EQ(TextOf(Card(2, 1), 0), "工事写真");
}

// Without the default option the manager's paste changes the current card
// only; with no template chosen it does nothing.
TEST_F(ViewTemplates, ManagerPasteToTheCurrentCard) {
  SaveSampleTemplate();
  view_->RunCommand(IDV_TEMPLATE_MANAGER);
  CTemplateManageDlg* m = view_->m_pTemplateManager;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(view_->ApplyTemplateToCards(FALSE), 0);  // nothing chosen
  ChooseFirst(m);
  Select(1);
  AfxTestHook hook;
  AfxTestHook::Click(m, 1301);
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_EQ(TextOf(Card(0, 1), 0), "工事写真");
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 0);
}

// Save as template: the prompt proposes a free name; the card goes into
// the layout's folder through a hidden manager, or through the open one,
// whose list shows it.
TEST_F(ViewTemplates, SaveTheCardUnderAName) {
  AddText(Card(0, 1), "保存する");
  Select(1);
  AfxTestHook hook;
  std::string proposal;
  hook.AnswerDialog(118, [&](CDialog* d) {
    proposal = AfxTestHook::GetText(d, 1298);
    AfxTestHook::SetText(d, 1298, "A");
    return AfxTestHook::Click(d, IDOK);
  });
  view_->RunCommand(IDV_TEMPLATE_SAVE_AS);
  EXPECT_EQ(proposal, "新規テンプレート");
  fs::path folder = root_ / "Picture" / "TEMPLATE" / "TEMP1x3_V";
  EXPECT_EQ(HeaderLayout(folder / "A.TPL"), std::make_pair(1, 3));
  EXPECT_EQ(view_->m_pTemplateManager, nullptr);

  view_->RunCommand(IDV_TEMPLATE_MANAGER);
  view_->RunCommand(IDV_TEMPLATE_WINDOW);
  ASSERT_NE(view_->m_pTemplateManager, nullptr);
  ASSERT_NE(view_->m_pTemplateWnd, nullptr);
  hook.AnswerDialog(118, [&](CDialog* d) {
    AfxTestHook::SetText(d, 1298, "B");
    return AfxTestHook::Click(d, IDOK);
  });
  view_->RunCommand(IDV_TEMPLATE_SAVE_AS);
  EXPECT_TRUE(fs::exists(folder / "B.TPL"));
  EXPECT_EQ(view_->m_pTemplateManager->List().GetItemCount(), 2);
  EXPECT_EQ(view_->m_pTemplateWnd->List().GetItemCount(), 2);
  // Cancel saves nothing.
  hook.AnswerDialog(118, IDCANCEL);
  view_->RunCommand(IDV_TEMPLATE_SAVE_AS);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// The photo position: the dialog shows the setting; OK stores the choice
// in the setting and the profile, Cancel keeps it.
TEST_F(ViewTemplates, PhotoPositionSetting) {
  GetAlbumState().tempPosMode = 1;
  AfxTestHook hook;
  hook.AnswerDialog(247, [](CDialog* d) {
    EXPECT_EQ(d->GetCheckedRadioButton(1281, 1282), 1282u);
    AfxTestHook::Click(d, 1281);
    return AfxTestHook::Click(d, IDOK);
  });
  view_->RunCommand(IDV_TEMPLATE_POSITION);
  EXPECT_EQ(GetAlbumState().tempPosMode, 0);
  EXPECT_EQ(theApp.GetProfileInt("Env", "TempPosMode", -1), 0);
  hook.AnswerDialog(247, [](CDialog* d) {
    AfxTestHook::Click(d, 1282);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  view_->RunCommand(IDV_TEMPLATE_POSITION);
  EXPECT_EQ(GetAlbumState().tempPosMode, 0);
}

// The automatic template: the current card gets the photo frame and the
// chosen items' texts; with the automatic layout on this layout it asks,
// and Yes gives every card of the layout the card of its page's parity
// and writes the default templates.
TEST_F(ViewTemplates, AutomaticTemplate) {
  CStringArray names;
  for (const char* n : {"写真タイトル", "撮影年月日", "工種"}) names.Add(n);
  CQVView::s_pPhotoItemNames = &names;
  AfxTestHook hook;
  auto answer = [&](int arrangement) {
    hook.AnswerDialog(101, [arrangement](CDialog* d) {
      ((CListBox*)d->GetDlgItem(1178))->SetSel(0, TRUE);
      ((CListBox*)d->GetDlgItem(1178))->SetSel(2, TRUE);
      AfxTestHook::Click(d, 1255 + arrangement);
      return AfxTestHook::Click(d, IDOK);
    });
  };
  Select(1);
  answer(0);
  view_->RunCommand(IDV_AUTO_TEMPLATE);
  auto count = [](CCardObject* c, int type) {
    int n = 0;
    for (int i = 0; i < c->GetCount(); ++i) n += c->GetObject(i)->GetType() == type;
    return n;
  };
  EXPECT_EQ(count(Card(0, 1), OBJ_PHOTO), 1);
  EXPECT_GE(count(Card(0, 1), OBJ_TEXT), 2);
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  EXPECT_TRUE(hook.Shown().size() == 1u) << "no question without the automatic layout";

  // The automatic layout of this layout: Yes to every card; page 0 takes
  // the normal card and page 1 the mirrored one (arrangement 1).
  GetAlbumState().autoLayout = {1, 0, 1, 3, 1};
  answer(1);
  hook.AnswerMessageBox(IDYES);
  view_->RunCommand(IDV_AUTO_TEMPLATE);
  EXPECT_NE(hook.Last()->text.find("自動作成したテンプレートを既定のテンプレートに設定します。"), std::string::npos);
  auto photoLeft = [](CCardObject* c) {
    for (int i = 0; i < c->GetCount(); ++i)
      if (c->GetObject(i)->GetType() == OBJ_PHOTO) return c->GetObject(i)->m_pos.left;
    return -1.0;
  };
  for (int card = 0; card < 3; ++card) {
    EXPECT_EQ(count(Card(0, card), OBJ_PHOTO), 1) << card;
    EXPECT_EQ(count(Card(1, card), OBJ_PHOTO), 1) << card;
    EXPECT_LT(photoLeft(Card(0, card)), photoLeft(Card(1, card))) << card;
  }
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 1);
  EXPECT_EQ(GetAlbumState().autoLayout.arrangement, 1);
  EXPECT_EQ(HeaderLayout(DefaultTemplate("Even.tpl")), std::make_pair(1, 3));
  EXPECT_EQ(HeaderLayout(DefaultTemplate("Odd.tpl")), std::make_pair(1, 3));

  // Cancel at the question changes nothing.
  size_t before = Card(0, 0)->GetCount();
  answer(0);
  hook.AnswerMessageBox(IDCANCEL);
  view_->RunCommand(IDV_AUTO_TEMPLATE);
  EXPECT_EQ((size_t)Card(0, 0)->GetCount(), before);
  EXPECT_EQ(GetAlbumState().autoLayout.arrangement, 1);
}

}  // namespace
