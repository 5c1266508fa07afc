// The photo box tree and the photo view over a construction of the engine
// under test: the tree built from the boxes, the view's photos in the list,
// and a field edited in the list, checked through the engine's own client.
#include <afxtesthook.h>
#include <win/codepage.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <Cabinet.h>
#include <Construction.h>
#include <Enterprise.h>
#include <FieldHistory.h>
#include <SiteFields.h>

#include "LeftView.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "rectest.h"

namespace {

class PanesTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_hook = std::make_unique<AfxTestHook>();
    m_client = &Connect();
    g_pDBSystem = m_client->sys;
    g_pDBSystem->Init();
    long ent = 0;
    ASSERT_TRUE(g_pDBSystem->CreateEnt("事業", &ent));
    CEnterprise* e = g_pDBSystem->FindByID((int)ent);
    ASSERT_NE(e, nullptr);
    e->Init(0);
    CConstruction* c = e->CreateItem("国道改良工事", nullptr, 1);
    ASSERT_NE(c, nullptr);
    c->Init(0, 1);
    c->SetTekiyoKijyun(0);
    m_con = c->ID();
    c->Exit();
    e->Exit();

    ASSERT_TRUE(m_frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                 nullptr));
    m_doc = new CQvDBMainDoc;
    m_doc->m_bAutoDelete = FALSE;  // the test deletes it after its panes
    m_tree = static_cast<CLeftView*>(RUNTIME_CLASS(CLeftView)->CreateObject());
    ASSERT_TRUE(m_tree->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 500), &m_frame, 1, nullptr));
    m_view = static_cast<CQvDBMainView*>(RUNTIME_CLASS(CQvDBMainView)->CreateObject());
    ASSERT_TRUE(m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 0, 700, 500), &m_frame, 2, nullptr));
    m_doc->AddView(m_tree);
    m_doc->AddView(m_view);
    m_tree->OnInitialUpdate();
    m_view->OnInitialUpdate();

    m_doc->OpenConstruction((int)ent, (int)m_con);
    ASSERT_NE(m_doc->m_pCon, nullptr);
    CCabinet* a = m_doc->m_pCon->RootCab()->CreateCab("箱A", 0);
    ASSERT_NE(a, nullptr);
    m_box = (int)a->ID();
    InsertPicture(9001, m_con, m_box, {});
    InsertPicture(9002, m_con, m_box, {});
  }
  void TearDown() override {
    if (m_doc) m_doc->CloseConstruction(0);
    // The panes go with their frame and leave the document.
    if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
    delete m_doc;
    if (m_client && m_client->sys) m_client->sys->Exit();
    g_pDBSystem = nullptr;
    m_hook.reset();
    RecordsTest::TearDown();
  }
  // The engine's client speaks UTF-8: the query goes and the answer comes
  // back in the suite's code page.
  std::string Value(const std::string& sql) {
    auto rows = dbms_testing::ClientQuery(*m_test, win::ToUtf8(sql));
    return rows.empty() ? "" : win::FromUtf8(rows[0]);
  }
  int Column(const char* name) {
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++)
      if (sitefields::fldPicture.GetAt(i).Name() == name) return i + 1;
    return -1;
  }

  std::unique_ptr<AfxTestHook> m_hook;
  Client* m_client = nullptr;
  CFrameWnd m_frame;
  CQvDBMainDoc* m_doc = nullptr;
  CLeftView* m_tree = nullptr;
  CQvDBMainView* m_view = nullptr;
  long m_con = 0;
  int m_box = 0;
};

}  // namespace

TEST_P(PanesTest, TreeShowsTheBoxesAndTheTrash) {
  m_tree->BuildTree();
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  HTREEITEM root = t.GetRootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ("国道改良工事", t.GetItemText(root));
  HTREEITEM box = m_tree->FindCabItem(m_box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(root, t.GetParentItem(box));
  HTREEITEM trash = t.GetNextSiblingItem(root);
  ASSERT_NE(trash, nullptr);
  EXPECT_STREQ("ごみ箱", t.GetItemText(trash));
  EXPECT_EQ((DWORD_PTR)m_doc->m_pCon->TrashBoxID(), t.GetItemData(trash));
  m_tree->RefreshTrashImage();
  int image = 0, selected = 0;
  t.GetItemImage(trash, image, selected);
  EXPECT_EQ(BOX_IMG_TRASH_EMPTY, image);
  // Selecting the box makes it the document's current box.
  t.SelectItem(box);
  EXPECT_EQ(m_box, m_doc->m_nCurCab);
}

TEST_P(PanesTest, FieldEditedInTheListIsStoredColouredAndRemembered) {
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  ASSERT_EQ(2, m_view->GetPictureCount());
  EXPECT_EQ(3, m_view->m_grid.GetRows());
  int col = Column("写真タイトル");
  ASSERT_GT(col, 0);
  ASSERT_TRUE(m_view->EditField(1, col, "橋台の配筋"));
  EXPECT_EQ("橋台の配筋", Value("SELECT 写真タイトル FROM PICTURE WHERE PIC_RECNO = 9001"));
  EXPECT_STREQ("橋台の配筋", m_view->m_grid.GetTextMatrix(1, col));
  EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), m_view->m_grid.GetCellColor(1, col));
  CFieldHistoryItem* history = g_fieldHistory.GetItem(sitefields::fldPicture.GetAt(col - 1).View(), 0);
  ASSERT_NE(history, nullptr);
  EXPECT_STREQ("橋台の配筋", history->GetText(0));
  // Refused while the document is busy: nothing is stored.
  m_doc->m_nLockUpdate = 1;
  EXPECT_FALSE(m_view->EditField(2, col, "x"));
  m_doc->m_nLockUpdate = 0;
  EXPECT_NE("x", Value("SELECT 写真タイトル FROM PICTURE WHERE PIC_RECNO = 9002"));
}

INSTANTIATE_ON_BOTH_ENGINES(PanesTest);
