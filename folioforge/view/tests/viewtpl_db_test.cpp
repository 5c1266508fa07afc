// Templates pasted by the view with the album's construction open, on both
// engines: the construction's texts of the template show its values.
#include <afxtesthook.h>
#include <afxwin.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "PageList.h"
#include "TemplateNames.h"
#include "TemplateWindows.h"
#include "albumdbtest.h"

namespace fs = std::filesystem;

namespace {

// Saves a template holding one text to a temporary data folder, opens an album view on a
// construction from the database fixture, and pastes the template through the template window and
// then the manager. Each paste goes to whichever card is current at that moment, and the text read
// back from the document's pages must be the open construction's name, not the one saved in the
// template.
class CTplDbTestApp : public CWinApp {};
CTplDbTestApp theApp;

class ViewTemplateDbTest : public AlbumDbFixture {
 protected:
  void SetUp() override {
    AlbumDbFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
    // tested here; frame_ then stays null, which TearDown checks.
    if (IsSkipped() || HasFatalFailure()) return;
    GetAlbumState().constructionNo = 5;
    // The process id keeps parallel test processes apart, but runs within one process share the
    // path, hence the removal first.
    root_ = fs::temp_directory_path() / ("viewtpldb_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Picture");
    GetAlbumState().dataFolder = ((root_ / "Picture").string() + "/").c_str();
    // The template: a text bound to the construction's name, saved with
    // another construction's value.
    CPageListObject pages;
    pages.AppendPage(1, 3);
    CCaptionObject* t = new CCaptionObject(0, 14);
    t->m_pos.SetRect(0.5, 0.5, 4, 1.2);
    t->m_itemName = "工事名称";
    t->m_showValue = 1;
    // Deliberately differs from the expected name, so a paste that merely copied the saved text
    // would fail.
    t->m_text = "別の工事";
    pages.GetCard(0, 0)->AddObject(t);
    ASSERT_TRUE(SaveCardAsTemplate(pages, 0, 0, "工事名"));
    doc_ = new CQVDoc;
    frame_ = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CQVView);
    ctx.m_pCurrentDoc = doc_;
    ASSERT_TRUE(frame_->Create(nullptr, "album", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 1000), nullptr, nullptr, 0,
                               &ctx));
    theApp.m_pMainWnd = frame_;
    frame_->InitialUpdateFrame(doc_, TRUE);
    view_ = CQVView::GetView();
    view_->m_thumbMode = 1;
    view_->m_defColumns = 1;
    view_->m_defRows = 3;
    // The same 1 x 3 layout as the template's page, because the template window lists only
    // templates of the shown page's layout.
    view_->ResetAlbum(1, 3);
    view_->SetCurrentCard(view_->GetCardWnd(1), FALSE);
  }
  void TearDown() override {
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    fs::remove_all(root_);
    AlbumDbFixture::TearDown();
  }
  // Gives an empty string for a missing card, an empty card or a first object that is not a
  // caption.
  std::string TextOf(int card) {
    CCardObject* c = doc_->Pages().GetCard(0, card);
    CCaptionObject* t = c && c->GetCount() ? DYNAMIC_DOWNCAST(CCaptionObject, c->GetObject(0)) : nullptr;
    return t ? std::string(t->m_text) : std::string();
  }

  fs::path root_;
  CQVDoc* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  CQVView* view_ = nullptr;
};

TEST_P(ViewTemplateDbTest, PastedConstructionTextsShowTheOpenConstruction) {
  view_->RunCommand(IDV_TEMPLATE_WINDOW);
  CTemplateWnd* w = view_->m_pTemplateWnd;
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->List().GetItemCount(), 1);
  w->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  AfxTestHook::Click(w, 1301);
  EXPECT_EQ(TextOf(1), "橋梁工事");

  // The manager's paste onto the current card, the same.
  view_->SetCurrentCard(view_->GetCardWnd(2), FALSE);
  view_->RunCommand(IDV_TEMPLATE_MANAGER);
  CTemplateManageDlg* m = view_->m_pTemplateManager;
  ASSERT_NE(m, nullptr);
  m->List().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  AfxTestHook::Click(m, 1301);
  EXPECT_EQ(TextOf(2), "橋梁工事");
  // Card 0 was never current during a paste, so it must still be empty.
  EXPECT_EQ(TextOf(0), "");
}

INSTANTIATE_ON_BOTH_ENGINES(ViewTemplateDbTest);

}  // namespace
