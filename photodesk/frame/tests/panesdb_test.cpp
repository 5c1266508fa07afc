// The photo box tree and the photo view over a construction of the engine
// under test: the tree built from the boxes, the view's photos in the list,
// and a field edited in the list, checked through the engine's own client.
#include <afxtesthook.h>
#include <shellapi.h>
#include <win/codepage.h>
#include <win/pathmap.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include <Cabinet.h>
#include <Construction.h>
#include <Enterprise.h>
#include <FieldHistory.h>
#include <Picture.h>
#include <Draft.h>
#include <DBSystem.h>
#include <PicPart.h>
#include <SiteFields.h>
#include <XRegKey.h>

#include "CellClipboard.h"
#include "DocCommands.h"
#include "PhotoDragBlock.h"
#include "ExtView.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "resource.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "QvDBMainView.h"
#include "client_session.h"
#include "desk_panes.h"
#include "PicPropSheet.h"
#include "ExifJpeg.h"
#include "peer_process.h"
#include "rectest.h"
#include "statement_log.h"
#include "UserCombForm.h"
#include <PhotoCtrls.h>
#include <PlanSheet.h>

#include <afxole.h>
#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <QtCore/QUrl>
#include <chrono>
#include <thread>
#include "test_paths.h"

using dbms_testing::TestPath;

extern void (*g_pfnWriteLog)(const char* text);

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
    ASSERT_TRUE(desk_testing::AddConstruction("国道改良工事", ent, m_con));
    ASSERT_TRUE(desk_testing::OpenPanes(ent, m_con, m_frame, m_doc, m_tree, m_view));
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
    m_clientSession.reset();
    RecordsTest::TearDown();
  }
  // The engine's client speaks UTF-8: the query goes and the answer comes
  // back in the suite's code page.
  std::string Value(const std::string& sql) {
    if (!m_clientSession) m_clientSession = std::make_unique<desk_testing::ClientSession>(*m_test);
    auto rows = m_clientSession->Query(win::ToUtf8(sql));
    return rows.empty() ? "" : win::FromUtf8(rows[0]);
  }
  int Column(const char* name) {
    for (int i = 0; i < sitefields::fldPicture.GetSize(); i++)
      if (sitefields::fldPicture.GetAt(i).Name() == name) return i + 1;
    return -1;
  }

  std::unique_ptr<AfxTestHook> m_hook;
  std::unique_ptr<desk_testing::ClientSession> m_clientSession;
  Client* m_client = nullptr;
  CFrameWnd m_frame;
  CQvDBMainDoc* m_doc = nullptr;
  CLeftView* m_tree = nullptr;
  CQvDBMainView* m_view = nullptr;
  long m_con = 0;
  int m_box = 0;
};

// A drag block of one photo of a box, as the view and the tree build it.
void MakePhotoNode(CPhotoDragBlock& node, long id, long con, long cab) {
  node.Alloc(DDN_GROW);
  node.Add(id);
  node.Header()->lCon = (LONG)con;
  node.Header()->lCab = cab;
}

// The same block offered by a drag source.
struct PhotoBlockSource : COleDataObject::Source {
  PhotoBlockSource(long id, long con, long cab) {
    CPhotoDragBlock node;
    MakePhotoNode(node, id, con, cab);
    HGLOBAL h = node.Detach();
    bytes.assign((const char*)::GlobalLock(h), ::GlobalSize(h));
    ::GlobalUnlock(h);
    ::GlobalFree(h);
  }
  std::string bytes;
  bool Has(UINT cf) const override { return cf == (g_cfDragPicture & 0xFFFF); }
  bool Get(UINT cf, std::string& out) const override {
    if (!Has(cf)) return false;
    out = bytes;
    return true;
  }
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
  m_tree->UpdateTrashImage();
  int image = 0, selected = 0;
  t.GetItemImage(trash, image, selected);
  EXPECT_EQ(BOX_IMG_TRASH_EMPTY, image);
  // Selecting the box makes it the document's current box.
  t.SelectItem(box);
  EXPECT_EQ(m_box, m_doc->m_nCurCab);
}

// The idle refresh shows the trash full or empty from one count of its
// photos, as it runs again and again: the box's own row is not read for it.
TEST_P(PanesTest, TheTrashShowsWhetherItHoldsPhotosFromOneCount) {
  m_tree->BuildTree();
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  HTREEITEM trash = t.GetNextSiblingItem(t.GetRootItem());
  ASSERT_NE(trash, nullptr);
  struct Case {
    bool photo;
    int image;
  } cases[] = {{false, BOX_IMG_TRASH_EMPTY}, {true, BOX_IMG_TRASH_FULL}};
  for (const Case& c : cases) {
    if (c.photo) InsertPicture(9003, m_con, m_doc->m_pCon->TrashBoxID(), {});
    desk_testing::StatementLog log;
    m_tree->UpdateTrashImage();
    int image = 0, selected = 0;
    t.GetItemImage(trash, image, selected);
    EXPECT_EQ(c.image, image) << c.photo;
    EXPECT_EQ(1u, log.Texts().size()) << log.All();
  }
}

// The box tree's captions give each box's own photos, or in the fuller mode
// the photos below it too; all boxes are counted with one statement,
// however many the tree has.
TEST_P(PanesTest, BoxCaptionsAreCountedWithOneStatementForTheTree) {
  CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
  ASSERT_NE(b, nullptr);
  CCabinet* b1 = b->CreateCab("箱B1", 0);
  ASSERT_NE(b1, nullptr);
  InsertPicture(9003, m_con, b1->ID(), {});
  const int mode = MainOption.m_nTreeDspMode;
  struct Case {
    int mode;
    const char *root, *a, *b, *b1;
  } cases[] = {
      {0, "国道改良工事 (0)", "箱A (2)", "箱B (0)", "箱B1 (1)"},
      {2, "国道改良工事 [3](0)", "箱A [2](2)", "箱B [1](0)", "箱B1 [1](1)"},
  };
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  for (const Case& c : cases) {
    MainOption.m_nTreeDspMode = c.mode;
    m_tree->BuildTree();
    desk_testing::StatementLog log;
    QvApp()->RefreshCabCaptions(&t, m_doc->m_pCon);
    EXPECT_STREQ(c.root, t.GetItemText(t.GetRootItem())) << c.mode;
    EXPECT_STREQ(c.a, t.GetItemText(m_tree->FindCabItem(m_box))) << c.mode;
    EXPECT_STREQ(c.b, t.GetItemText(m_tree->FindCabItem((int)b->ID()))) << c.mode;
    EXPECT_STREQ(c.b1, t.GetItemText(m_tree->FindCabItem((int)b1->ID()))) << c.mode;
    EXPECT_EQ(1, log.Count({"FROM PICTURE"})) << c.mode << "\n" << log.All();
  }
  MainOption.m_nTreeDspMode = mode;
}

// The engine's client answers each query with its own rows, in order, also
// after a query the engine refused and across several rows and columns.
TEST_P(PanesTest, TheEnginesClientAnswersEachQueryWithItsOwnRows) {
  desk_testing::ClientSession client(*m_test);
  EXPECT_EQ(std::vector<std::string>{"2"}, client.Query("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " +
                                                        std::to_string(m_box)));
  EXPECT_TRUE(client.Query("SELECT NO_SUCH_COLUMN FROM PICTURE").empty());
  EXPECT_EQ((std::vector<std::string>{"9001|" + std::to_string(m_box), "9002|" + std::to_string(m_box)}),
            client.Query("SELECT PIC_RECNO, CAB_RECNO FROM PICTURE ORDER BY PIC_RECNO;"));
  EXPECT_TRUE(client.Query("SELECT PIC_RECNO FROM PICTURE WHERE PIC_RECNO = 1").empty());
  Exec("UPDATE PICTURE SET CAB_RECNO = 0 WHERE PIC_RECNO = 9002");
  EXPECT_EQ(std::vector<std::string>{"1"}, client.Query("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = 0"));
}

// The idle handler reads the trees' colour each time it runs (an editable
// tree has the window colour): reading it must leave the tree as it is, as a
// tree given a colour repaints, and the repaint starts the idle handler again.
TEST_P(PanesTest, ReadingATreesColourLeavesItAsItIs) {
  m_tree->BuildTree();
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  auto* q = static_cast<QWidget*>(AfxGetQWidget(t.GetSafeHwnd()));
  ASSERT_NE(q, nullptr);
  struct Count : QObject {
    int changes = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::PaletteChange) changes++;
      return false;
    }
  } count;
  q->installEventFilter(&count);
  for (QWidget* w : q->findChildren<QWidget*>()) w->installEventFilter(&count);
  // A read-only tree's colour.
  t.SetBkColor(::GetSysColor(COLOR_BTNFACE));
  const int afterSet = count.changes;
  EXPECT_GT(afterSet, 0) << "giving the colour is seen";
  for (int i = 0; i < 3; i++) EXPECT_EQ(GetTreeBkColor(t), ::GetSysColor(COLOR_BTNFACE));
  AfxPumpPendingMessages();
  EXPECT_EQ(count.changes, afterSet) << "reading the colour changed the tree";
}

// The program's drag and split-bar cursors, and the user combo form that
// is made from its run-time class.
// The effect of a photo block over the view: a move without keys and with
// Shift, a copy with Ctrl alone, a move into the source box itself whatever
// the keys, and none for other key combinations, for another construction
// and while another client works in the source box.
TEST_P(PanesTest, DropEffectOfAPhotoBlockFollowsKeysConstructionAndOtherClients) {
  CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
  ASSERT_NE(b, nullptr);
  const int other = (int)b->ID();
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_box, 0);
  auto effect = [&](int source, long con, DWORD keys) {
    CPhotoDragBlock node;
    MakePhotoNode(node, 9001, con, source);
    return m_view->GetDropEffect(node, keys);
  };
  const DWORD kAlt = 0x20;
  struct Case {
    int source;
    long con;
    DWORD keys;
    DROPEFFECT want;
  } cases[] = {
      {other, m_con, 0, DROPEFFECT_LINK},
      {other, m_con, MK_SHIFT, DROPEFFECT_LINK},
      {other, m_con, MK_CONTROL, DROPEFFECT_COPY},
      {other, m_con, MK_CONTROL | MK_SHIFT, DROPEFFECT_NONE},
      {other, m_con, kAlt, DROPEFFECT_NONE},
      {m_box, m_con, MK_CONTROL, DROPEFFECT_LINK},
      {m_box, m_con, MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK},
      {other, m_con + 1000, 0, DROPEFFECT_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, effect(c.source, c.con, c.keys)) << c.source << " " << c.con << " " << c.keys;
  Exec(("INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME, USER_FLAG, CON_RECNO, CAB_RECNO) VALUES "
        "('another', 0, 'another', 0, " + std::to_string(m_con) + ", " + std::to_string(other) + ")").c_str());
  EXPECT_EQ(DROPEFFECT_NONE, effect(other, m_con, 0));
  EXPECT_EQ(DROPEFFECT_LINK, effect(m_box, m_con, 0));
}

// The class tabs come from the construction's standard as soon as a fresh
// document opens it: "全体" with an empty key first, then each photo
// classification under its short name.
TEST_P(PanesTest, ClassTabsFollowTheStandardsPhotoClassifications) {
  if (sitefields::aryPhotoSelect.GetSize() == 0) GTEST_SKIP() << "the standard lists no photo classifications";
  const INT_PTR n = sitefields::aryPhotoSelect.GetSize();
  ASSERT_EQ(n + 1, m_doc->m_aryTabs.GetSize());
  EXPECT_EQ("", std::string((LPCTSTR)m_doc->m_aryTabs[0]->strKey));
  CTabCtrl* tabs = m_view->GetTabCtrl();
  ASSERT_NE(tabs, nullptr);
  char text[64] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(tabs->GetItem(0, &item));
  EXPECT_STREQ("全体", text);
  for (INT_PTR k = 1; k <= n; k++) {
    EXPECT_EQ(sitefields::aryPhotoSelect[k - 1], m_doc->m_aryTabs[k]->strKey) << k;
    if (k < sitefields::aryPhotoSelSml.GetSize() + 1) {
      EXPECT_EQ(sitefields::aryPhotoSelSml[k - 1], m_doc->m_aryTabs[k]->strCaption) << k;
    }
  }
  EXPECT_EQ(n + 1, (INT_PTR)tabs->GetItemCount());
}

// The three field lines under each thumbnail of the medium mode have the
// room of a line of text, whichever mode was shown before.
TEST_P(PanesTest, MediumThumbnailsGiveEachFieldLineItsHeight) {
  CClientDC dc(&m_view->m_thumbs);
  CFont* old = dc.SelectObject(m_view->m_thumbs.GetFont());
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  for (int before : {PV_SMALL, PV_LARGE}) {
    m_view->SetViewMode(before);
    m_view->LoadCabinet(m_box, 0);
    m_view->SetViewMode(PV_MEDIUM);
    m_view->LoadCabinet(m_box, 0);
    ASSERT_EQ(m_view->m_thumbs.GetListCount(), 2) << before;
    EXPECT_GE(m_view->m_thumbs.GetLabelHeight() / 3, tm.tmHeight) << "after mode " << before;
  }
}

// The list's columns: one per photo field under its view name, as wide as
// the options keep them; a stored width out of range becomes 1440 twips at
// start, while a reload lets widths above 20000 stand. The user may resize
// the columns.
TEST_P(PanesTest, ListColumnsComeFromTheFieldsAndTheirStoredWidths) {
  int saved[4];
  std::copy(MainOption.m_aListWidth, MainOption.m_aListWidth + 4, saved);
  MainOption.m_aListWidth[1] = -5;
  MainOption.m_aListWidth[2] = 30000;
  MainOption.m_aListWidth[3] = 1500;  // whole pixels
  auto* view = static_cast<CQvDBMainView*>(RUNTIME_CLASS(CQvDBMainView)->CreateObject());
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD, CRect(0, 0, 300, 300), &m_frame, 3, nullptr));
  view->OnInitialUpdate();
  CExGridCtrl& g = view->m_grid;
  const int fields = sitefields::fldPicture.GetSize();
  ASSERT_GE(fields, 3);
  EXPECT_EQ(fields + 1, g.GetCols());
  EXPECT_STREQ(sitefields::fldPicture.GetAt(0).View(), g.GetTextMatrix(0, 1));
  EXPECT_NE(0, g.GetIsColResize());
  EXPECT_EQ(720, g.GetColWidth(0));
  EXPECT_EQ((std::vector<long>{1440, 1440, 1500}),
            (std::vector<long>{g.GetColWidth(1), g.GetColWidth(2), g.GetColWidth(3)}));
  view->DestroyWindow();
  m_view->OnUpdate(nullptr, PD_HINT_RELOAD, nullptr);
  CExGridCtrl& shown = m_view->m_grid;
  EXPECT_EQ((std::vector<long>{1440, 30000, 1500}),
            (std::vector<long>{shown.GetColWidth(1), shown.GetColWidth(2), shown.GetColWidth(3)}));
  std::copy(saved, saved + 4, MainOption.m_aListWidth);
}

// Choosing a class tab: the highlight moves to it, the box shown is loaded
// with that class only, the box tree shows its boxes' plain names again and
// every box counts its photos anew.
TEST_P(PanesTest, ChoosingAClassTabFiltersTheBoxAndResetsTheTreeCaptions) {
  if (sitefields::aryPhotoSelect.GetSize() == 0) GTEST_SKIP() << "the standard lists no photo classifications";
  m_view->OnUpdate(nullptr, PD_HINT_RELOAD, nullptr);
  const CString cls = sitefields::aryPhotoSelect[0];
  Exec("UPDATE PICTURE SET 写真区分 = '" + cls + "' WHERE PIC_RECNO = 9002");
  m_tree->BuildTree();
  m_doc->SetCurrentCab(m_box);
  m_view->LoadCabinet(m_box, 0);
  ASSERT_EQ(2, m_view->GetPictureCount());
  CTabCtrl* tabs = m_view->GetTabCtrl();
  ASSERT_NE(nullptr, tabs);
  ASSERT_GT(tabs->GetItemCount(), 1);
  auto lit = [&](int tab) { return (tabs->GetItemState(tab, TCIS_HIGHLIGHTED) & TCIS_HIGHLIGHTED) != 0; };
  EXPECT_TRUE(lit(0));
  CTreeCtrl& tree = m_tree->GetTreeCtrl();
  HTREEITEM item = m_tree->FindCabItem(m_box);
  ASSERT_NE(nullptr, item);
  tree.SetItemText(item, "箱A (2)");
  m_doc->m_pCon->SetModifyAllCab(0);
  NMHDR nm{tabs->GetSafeHwnd(), IDC_VIEW_TAB, (UINT)TCN_SELCHANGING};
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_TAB, (LPARAM)&nm);
  EXPECT_FALSE(lit(0)) << "the tab left loses its highlight";
  tabs->SetCurSel(1);
  nm.code = (UINT)TCN_SELCHANGE;
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_TAB, (LPARAM)&nm);
  EXPECT_EQ(cls, m_doc->m_strCurTabKey);
  EXPECT_EQ(1, m_view->GetPictureCount());
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(lit(0));
  EXPECT_EQ(1, m_view->GetCurrentTab());
  EXPECT_STREQ("箱A", tree.GetItemText(item));
  EXPECT_NE(0, m_doc->FindCab(m_box)->GetModify());
}

TEST(ProgramResources, CursorsAndTheUserComboForm) {
  for (UINT id : {226u, 227u, 228u, 237u})
    EXPECT_NE(nullptr, ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id))) << id;
  CDragBar across, down;
  HCURSOR we = across.SetMode(0, 8), ns = down.SetMode(1, 8);
  EXPECT_NE(nullptr, we);
  EXPECT_NE(nullptr, ns);
  EXPECT_NE(we, ns);

  CFrameWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  CRuntimeClass* rc = CRuntimeClass::FromName("CUserCombForm");
  ASSERT_NE(nullptr, rc);
  auto* form = static_cast<CFormView*>(rc->CreateObject());
  ASSERT_NE(nullptr, form);
  ASSERT_TRUE(form->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), &frame, 1, nullptr));
  CWnd* combo = form->GetDlgItem(1270);
  ASSERT_NE(nullptr, combo);
  TCHAR cls[32] = {};
  ::GetClassName(combo->m_hWnd, cls, 32);
  EXPECT_STREQ("ComboBox", cls);
  frame.DestroyWindow();
}

// A name typed into the tree is checked and converted as the box field is
// before it is stored; a refused name leaves the stored one.
TEST_P(PanesTest, RenamingInTheTreeStoresOnlyACheckedName) {
  m_tree->BuildTree();
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  HTREEITEM box = m_tree->FindCabItem(m_box);
  ASSERT_NE(box, nullptr);
  struct Case {
    const char* typed;
    const char* message;  // part of the message shown, or null
    const char* stored;
  } cases[] = {
      {"①工区", "入力した内容に禁則文字が含まれています。", "箱A"},
      {"   ", "写真箱の名称が重なっているか", "箱A"},
      {"  ＡＢ工区　", nullptr, "AB工区"},
  };
  for (const Case& c : cases) {
    m_hook->Clear();
    if (c.message) m_hook->AnswerMessageBox(IDOK, c.message);
    CString typed = c.typed;
    NMTVDISPINFO info = {};
    info.hdr.hwndFrom = t.m_hWnd;
    info.hdr.idFrom = IDC_BOXTREE_TREE;
    info.hdr.code = TVN_ENDLABELEDIT;
    info.item.hItem = box;
    info.item.pszText = typed.GetBuffer();
    m_tree->SendMessage(WM_NOTIFY, IDC_BOXTREE_TREE, (LPARAM)&info);
    typed.ReleaseBuffer();
    size_t shown = m_hook->Shown().size();
    EXPECT_EQ(c.message ? 1u : 0u, shown) << c.typed;
    if (c.message && shown) {
      EXPECT_NE(std::string::npos, m_hook->Shown()[0].text.find(c.message)) << c.typed;
    }
    EXPECT_EQ(c.stored, Value("SELECT CAB_NAME FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_box))) << c.typed;
  }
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

// The controls cover the view: its background is left as it is, so they
// do not flicker.
TEST_P(PanesTest, TheViewNeverErasesItsBackground) {
  CDC screen;
  screen.Attach(::GetDC(NULL));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 8, 8));
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  CBitmap* old = mem.SelectObject(&bitmap);
  const COLORREF painted = RGB(12, 34, 56);
  mem.FillSolidRect(0, 0, 8, 8, painted);
  EXPECT_NE(0, m_view->SendMessage(WM_ERASEBKGND, (WPARAM)mem.GetSafeHdc())) << "taken as erased";
  EXPECT_EQ(painted, mem.GetPixel(4, 4));
  mem.SelectObject(old);
  ::ReleaseDC(NULL, screen.Detach());
}

INSTANTIATE_ON_BOTH_ENGINES(PanesTest);

// The box tree's context menu: each command acts on the right-clicked box,
// whatever box is selected, and comes back through the frame's routing.
namespace {

std::vector<std::string> g_treeLog;

// The test's document as the application's own, for the parts of the
// program that find it through the document template.
class MainDocument {
 public:
  explicit MainDocument(CDocument* doc) : m_doc(doc) {
    static CSingleDocTemplate* docs = [] {
      auto* t = new CSingleDocTemplate(IDR_POPUP_MAIN, RUNTIME_CLASS(CQvDBMainDoc), RUNTIME_CLASS(CFrameWnd),
                                       RUNTIME_CLASS(CQvDBMainView));
      QvApp()->AddDocTemplate(t);
      return t;
    }();
    m_docs = docs;
    m_docs->AddDocument(m_doc);
  }
  ~MainDocument() { m_docs->RemoveDocument(m_doc); }

 private:
  CDocument* m_doc;
  CSingleDocTemplate* m_docs = nullptr;
};

class BoxMenuTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!QvApp()->m_menuMain.GetSafeHmenu()) QvApp()->m_menuMain.LoadMenu(IDR_POPUP_MAIN);
    m_savedMain = QvApp()->m_pMainWnd;
    QvApp()->m_pMainWnd = &m_frame;
    g_treeLog.clear();
    g_pfnWriteLog = [](const char* text) { g_treeLog.push_back(text); };
    m_saved = g_toolDialogs;
    CCabinet* root = m_doc->m_pCon->RootCab();
    CCabinet* b = root->CreateCab("箱B", 0);
    ASSERT_NE(b, nullptr);
    CCabinet* b1 = b->CreateCab("箱B1", 0);
    ASSERT_NE(b1, nullptr);
    CCabinet* b2 = b1->CreateCab("箱B2", 0);
    ASSERT_NE(b2, nullptr);
    m_b = (int)b->ID();
    m_b1 = (int)b1->ID();
    m_b2 = (int)b2->ID();
    m_tree->BuildTree();
    m_tree->SelectCab(m_box);
    ASSERT_EQ(m_box, m_doc->m_nCurCab);
  }
  void TearDown() override {
    g_toolDialogs = m_saved;
    g_pfnWriteLog = nullptr;
    QvApp()->m_pMainWnd = m_savedMain;
    QvApp()->m_menuMain.DestroyMenu();  // before the framework's menu table goes at exit
    PanesTest::TearDown();
  }
  // Right-clicks the box's item and picks the command from the menu.
  void Choose(int box, UINT cmd) {
    HTREEITEM h = m_tree->FindCabItem(box);
    ASSERT_NE(h, nullptr);
    m_hook->AnswerPopupMenu(cmd);
    m_tree->ShowContextMenu(h, CPoint(10, 10));
  }
  bool Enabled(UINT cmd) {
    CCmdUI ui;
    ui.m_nID = cmd;
    ui.DoUpdate(m_tree, TRUE);
    return ui.m_bEnabled;
  }
  std::string Shown() const {
    std::string all;
    for (auto& r : m_hook->Shown()) all += r.text + "\n";
    return all;
  }
  std::string Con() const { return std::to_string(m_con); }
  // The middle of the box's item in the tree, in the box tree view's client
  // coordinates.
  CPoint BoxPoint(int box) {
    CTreeCtrl& t = m_tree->GetTreeCtrl();
    CRect rc;
    EXPECT_TRUE(t.GetItemRect(m_tree->FindCabItem(box), &rc, TRUE));
    CPoint at = rc.CenterPoint();
    t.ClientToScreen(&at);
    m_tree->ScreenToClient(&at);
    return at;
  }
  // Drags the list's first row onto the box's tree item with the keys given;
  // the drop is answered by the test hook.
  void DragFirstListRowOnto(int box, DWORD keys) {
    CExGridCtrl& g = m_view->m_grid;
    g.SelectRow(1, 1);
    m_hook->AnswerDragDrop(m_tree->GetSafeHwnd(), BoxPoint(box), keys);
    CRect cell;
    ASSERT_TRUE(g.GetCellRect(cell, 1, 0));
    NM_EXGRIDVIEW nm;
    nm.hdr.hwndFrom = g.GetSafeHwnd();
    nm.hdr.idFrom = IDC_VIEW_GRID;
    nm.hdr.code = (UINT)EXGN_MOUSEDOWN;
    nm.row = 1;
    nm.col = 0;
    nm.button = 1;
    nm.shift = 0;
    nm.x = cell.CenterPoint().x;
    nm.y = cell.CenterPoint().y;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
    nm.hdr.code = (UINT)EXGN_MOUSEMOVE;
    nm.button = MK_LBUTTON;
    nm.y += 3;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
  }
  // Enter, over and drop on the box's item, as the desktop delivers them,
  // and the tasks the drop started run to their end: the drop's effect.
  DROPEFFECT DropOnBox(const QMimeData* md, int box, DWORD keys) {
    COleDropTarget* target = COleDropTarget::FromWindow(m_tree->GetSafeHwnd());
    if (!target) return DROPEFFECT_NONE;
    const CPoint at = BoxPoint(box);
    COleDataObject data;
    data.AttachMimeData(md);
    target->OnDragEnter(m_tree, &data, keys, at);
    DROPEFFECT effect = target->OnDragOver(m_tree, &data, keys, at);
    if (effect != DROPEFFECT_NONE) target->OnDrop(m_tree, &data, effect, at);
    else target->OnDragLeave(m_tree);
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
    return effect;
  }
  PhotoToolDialogs m_saved{};
  CWnd* m_savedMain = nullptr;
  int m_b = 0, m_b1 = 0, m_b2 = 0;
};

}  // namespace

TEST_P(BoxMenuTest, AddingPutsANewBoxUnderTheRightClickedBoxAndReleasesTheMark) {
  Choose(m_b1, ID_TREE_ADDCAB);
  std::string parent = std::to_string(m_b1);
  EXPECT_EQ("2", Value("SELECT COUNT(*) FROM CABINET WHERE CAB_PARENT = " + parent)) << Shown();
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  HTREEITEM created = t.GetSelectedItem();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(m_tree->FindCabItem(m_b1), t.GetParentItem(created));
  EXPECT_EQ(nullptr, t.GetNextSiblingItem(created));  // the last child
  EXPECT_EQ("新規写真箱", Value("SELECT CAB_NAME FROM CABINET WHERE CAB_RECNO = " + std::to_string(t.GetItemData(created))));
  EXPECT_EQ("0", Value("SELECT COALESCE(CON_ACCESS, 0) FROM CONSTRUCTION WHERE CON_RECNO = " + Con()));
  ASSERT_EQ(1u, g_treeLog.size());
  EXPECT_EQ(0u, g_treeLog[0].find("箱B1の写真箱へ新規写真箱の追加をしました。"));
}

TEST_P(BoxMenuTest, AnotherClientsBoxCreationRefusesTheAddAndKeepsItsMark) {
  Exec(("UPDATE CONSTRUCTION SET CON_ACCESS = 2 WHERE CON_RECNO = " + Con()).c_str());
  std::string boxes = Value("SELECT COUNT(*) FROM CABINET");
  Choose(m_b, ID_TREE_ADDCAB);
  EXPECT_NE(Shown().find("他のユーザが写真箱作成中のため写真の追加ができません。"), std::string::npos) << Shown();
  EXPECT_EQ(boxes, Value("SELECT COUNT(*) FROM CABINET"));
  EXPECT_EQ("2", Value("SELECT CON_ACCESS FROM CONSTRUCTION WHERE CON_RECNO = " + Con()));
  EXPECT_TRUE(g_treeLog.empty());
}

TEST_P(BoxMenuTest, DeletingLogsOnlyABoxThatWasDeleted) {
  MainOption.m_bTrashCheck = 0;  // no second confirmation
  // Declined: the box with its two photos stays and nothing is logged.
  m_hook->AnswerMessageBox(IDNO, "2 枚の写真");
  Choose(m_box, ID_TREE_DELCAB);
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_box))) << Shown();
  EXPECT_TRUE(g_treeLog.empty());
  // Confirmed while another box is selected: the right-clicked one goes.
  m_tree->SelectCab(m_b2);
  m_hook->AnswerMessageBox(IDYES, "2 枚の写真");
  Choose(m_box, ID_TREE_DELCAB);
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_box))) << Shown();
  EXPECT_EQ(nullptr, m_tree->FindCabItem(m_box));
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM CABINET WHERE CAB_RECNO = " + std::to_string(m_b2)));
  ASSERT_EQ(1u, g_treeLog.size());
  EXPECT_EQ("箱Aの写真箱を削除しました。", g_treeLog[0]);
}

TEST_P(BoxMenuTest, EnablingFollowsTheRightClickedBox) {
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  int root = (int)m_doc->m_pCon->RootID(), trash = (int)m_doc->m_pCon->TrashBoxID();
  g_toolDialogs.BoxUsers = [](CWnd*, int) { return IDOK; };
  g_toolDialogs.ListEditorOut = nullptr;
  struct Case {
    int box;
    UINT cmd;
    bool on;
  };
  std::vector<Case> cases = {
      {m_b, ID_TREE_ADDCAB, true},     {trash, ID_TREE_ADDCAB, false},   {root, ID_TREE_DELCAB, false},
      {trash, ID_TREE_DELCAB, false},  {m_b, ID_TREE_DELCAB, true},      {root, ID_TREE_RENAMECAB, false},
      {m_b1, ID_TREE_RENAMECAB, true}, {m_b1, ID_TREE_EXPANDALL, true},  {m_b2, ID_TREE_EXPANDALL, false},
      {m_b, ID_TREE_SENDMESSAGE, false}, {m_b, ID_TREE_LISTEDITOR, false}, {m_b, ID_TREE_EMPTYTRASH, false},
  };
  for (const Case& c : cases) {
    m_tree->m_nContextCab = c.box;
    EXPECT_EQ(c.on, Enabled(c.cmd)) << "box " << c.box << " command " << c.cmd;
  }
  // Another user has the box open: its item shows image 6.
  HTREEITEM hb = m_tree->FindCabItem(m_b);
  t.SetItemImage(hb, BOX_IMG_OTHER_OPEN, BOX_IMG_OTHER_OPEN);
  m_tree->m_nContextCab = m_b;
  EXPECT_TRUE(Enabled(ID_TREE_SENDMESSAGE));
  // A photo in the trash.
  Exec(("UPDATE PICTURE SET CAB_RECNO = " + std::to_string(trash) + " WHERE PIC_RECNO = 9001").c_str());
  EXPECT_TRUE(Enabled(ID_TREE_EMPTYTRASH));
}

TEST_P(BoxMenuTest, CollapsingHidesTheCurrentBoxAndSelectsTheCollapsedOne) {
  m_tree->ExpandAll(m_tree->FindCabItem(m_b), TVE_EXPAND);
  m_tree->SelectCab(m_b2);
  ASSERT_EQ(m_b2, m_doc->m_nCurCab);
  Choose(m_b, ID_TREE_EXPANDALL);
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  EXPECT_FALSE(t.GetItemState(m_tree->FindCabItem(m_b1), TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(m_b, m_doc->m_nCurCab);
  Choose(m_b, ID_TREE_EXPANDALL);
  EXPECT_TRUE(t.GetItemState(m_tree->FindCabItem(m_b1), TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_P(BoxMenuTest, MarkJumpStartsAtTheRightClickedBoxAndSelectsTheChosenOne) {
  static int s_asked;
  static int s_target;
  s_asked = 0;
  s_target = m_b2;
  g_toolDialogs.MarkJump = [](CWnd*, CConstruction*, int box, int* chosen) {
    s_asked = box;
    *chosen = s_target;
    return 1236;
  };
  Choose(m_b1, ID_TREE_MARKJUMP);
  EXPECT_EQ(m_b1, s_asked);
  EXPECT_EQ(m_b2, m_doc->m_nCurCab);
}

TEST_P(BoxMenuTest, ListEditorGetsTheNamesOnTheBoxsPathByLevel) {
  static std::vector<std::vector<std::string>> s_columns;
  static std::string s_path;
  s_columns.clear();
  g_toolDialogs.ListEditorOut = [](const char* path, const CStringArray* columns) {
    s_path = path;
    for (int c = 0; c < LIST_EDITOR_LEVELS; c++) {
      s_columns.emplace_back();
      for (INT_PTR i = 0; i < columns[c].GetSize(); i++) s_columns.back().push_back((LPCTSTR)columns[c][i]);
    }
    return 1;
  };
  auto saved = CLeftView::s_pfnListEditorAvailable;
  // Without the list editor: its message, no file asked for.
  CLeftView::s_pfnListEditorAvailable = [] { return 0; };
  Choose(m_b1, ID_TREE_LISTEDITOR);
  EXPECT_NE(Shown().find("List Editorがインストールされている必要があります"), std::string::npos) << Shown();
  EXPECT_TRUE(s_columns.empty());
  // With it: the box at level 2 gives its level-1 ancestor, itself and
  // what lies below it; the other branch is left out.
  CLeftView::s_pfnListEditorAvailable = [] { return 1; };
  AfxFileAnswer answer;
  answer.paths = {"/tmp/list.mta"};
  m_hook->AnswerFileDialog(answer);
  Choose(m_b1, ID_TREE_LISTEDITOR);
  CLeftView::s_pfnListEditorAvailable = saved;
  ASSERT_EQ(5u, s_columns.size()) << Shown();
  EXPECT_EQ("/tmp/list.mta", s_path);
  EXPECT_EQ(std::vector<std::string>{"箱B"}, s_columns[0]);
  EXPECT_EQ(std::vector<std::string>{"箱B1"}, s_columns[1]);
  EXPECT_EQ(std::vector<std::string>{"箱B2"}, s_columns[2]);
  EXPECT_TRUE(s_columns[3].empty());
  const AfxShownRecord* file = nullptr;
  for (auto& r : m_hook->Shown())
    if (r.kind == AfxShownRecord::FileDialog) file = &r;
  ASSERT_NE(file, nullptr);
  EXPECT_NE(file->filter.find("*.mta"), std::string::npos);
}

// A thumbnail dragged 12 pixels onto a box of the tree moves the photo there
// through the document's task; with Ctrl it is copied.
TEST_P(BoxMenuTest, PhotoDraggedFromTheViewOntoABoxMovesOrCopiesIt) {
  MainOption.m_bMoveCheck = 0;
  // The second photo has its file: a copy needs it.
  exifjpeg::Save(DataFile("p9002.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9002.jpg") + "' WHERE PIC_RECNO = 9002").c_str());
  m_view->SetViewMode(PV_LARGE);
  auto drag = [&](int box, DWORD keys) {
    m_view->LoadCabinet(m_box, 0);
    m_view->m_thumbs.ClearSelectItem();
    m_view->m_thumbs.SetIsItemSelected(0, 1);
    // The point of the box's item in the tree pane's client coordinates.
    CTreeCtrl& t = m_tree->GetTreeCtrl();
    HTREEITEM h = m_tree->FindCabItem(box);
    CRect rc;
    ASSERT_TRUE(t.GetItemRect(h, &rc, TRUE));
    CPoint at = rc.CenterPoint();
    t.ClientToScreen(&at);
    m_tree->ScreenToClient(&at);
    m_hook->AnswerDragDrop(m_tree->GetSafeHwnd(), at, keys);
    CRect item;
    ASSERT_TRUE(m_view->m_thumbs.GetItemRect(item, 0));
    NM_THUMBVIEW nm{};
    nm.hdr.hwndFrom = m_view->m_thumbs.GetSafeHwnd();
    nm.hdr.idFrom = IDC_VIEW_THUMBS;
    nm.x = item.CenterPoint().x;
    nm.y = item.CenterPoint().y;
    nm.hdr.code = (UINT)THN_MOUSEDOWN;
    nm.button = 1;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&nm);
    nm.hdr.code = (UINT)THN_MOUSEMOVE;
    nm.button = MK_LBUTTON;
    nm.x += 11;  // not yet a drag
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&nm);
    ASSERT_EQ(1u, m_hook->PendingAnswers());
    nm.x += 1;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&nm);
    EXPECT_EQ(0u, m_hook->PendingAnswers());
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  };
  drag(m_b2, MK_LBUTTON);
  EXPECT_EQ(std::to_string(m_b2), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001")) << Shown();
  int image = 0, selected = 0;
  m_tree->GetTreeCtrl().GetItemImage(m_tree->FindCabItem(m_b2), image, selected);
  EXPECT_EQ(BOX_IMG_DROPPED, image);
  // The next photo of box A, copied with Ctrl: the original stays.
  drag(m_b1, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(std::to_string(m_box), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002")) << Shown();
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_b1))) << Shown();
}

// Photos dragged out of another process of the suite: the peer builds the
// block and offers it as a drag does; the data the desktop carries reach
// this process's box tree, which copies or moves the photos by their
// numbers, refuses another construction's or another database's block and
// adds dropped files.
namespace {
// The data of drags started one after the other by one other process, in the
// order given; empty when the peer ended without all of them.
std::vector<std::unique_ptr<QMimeData>> OtherProcessDrags(const std::vector<std::vector<std::string>>& drags) {
  std::vector<std::string> args;
  for (const auto& d : drags) {
    if (!args.empty()) args.push_back("--");
    args.insert(args.end(), d.begin(), d.end());
  }
  std::vector<std::unique_ptr<QMimeData>> out;
  dbms_testing::Peer peer(TestPath("DRAG_PEER"), std::move(args));
  while (out.size() < drags.size()) {
    auto md = std::make_unique<QMimeData>();
    for (std::string line = peer.Line(30); line != "end"; line = peer.Line(30)) {
      size_t cut = line.rfind(' ');
      if (line.empty() || cut == std::string::npos) return {};  // the peer ended without its data
      md->setData(QString::fromStdString(line.substr(0, cut)),
                  QByteArray::fromHex(QByteArray::fromStdString(line.substr(cut + 1))));
    }
    out.push_back(std::move(md));
  }
  return out;
}
}  // namespace

TEST_P(BoxMenuTest, PhotosDraggedFromAnotherProcessAreCopiedOrMovedIntoTheBox) {
  MainOption.m_bMoveCheck = 0;
  exifjpeg::Save(DataFile("p9001.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9001.jpg") + "' WHERE PIC_RECNO = 9001").c_str());
  ASSERT_NE(COleDropTarget::FromWindow(m_tree->GetSafeHwnd()), nullptr);
  auto drop = [&](const QMimeData* md, int box, DWORD keys) { return DropOnBox(md, box, keys); };
  auto count = [&](int box) { return Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(box)); };

  std::string here = (LPCTSTR)DragOriginOfDatabase();
  ASSERT_FALSE(here.empty());
  std::string file = DataFile("dropped.jpg").string();
  exifjpeg::Save(file, exifjpeg::Encode(32, 24, 1));
  // The drags below, started by one other process.
  auto drags = OtherProcessDrags({{Con(), std::to_string(m_box), "9001", "-o", here},
                                  {Con(), std::to_string(m_box), "9001", "9002"},
                                  {std::to_string(m_con + 1), std::to_string(m_b2), "9001"},
                                  {Con(), std::to_string(m_b2), "9001", "9002", "-o", "another database"},
                                  {Con(), "0", "-f", file}});
  ASSERT_EQ(5u, drags.size());
  // Ctrl: the photo is copied, the original stays in box A.
  const QMimeData* copy = drags[0].get();
  EXPECT_EQ(DROPEFFECT_COPY, drop(copy, m_b1, MK_LBUTTON | MK_CONTROL)) << Shown();
  EXPECT_EQ("1", count(m_b1)) << Shown();
  EXPECT_EQ(std::to_string(m_box), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"));

  // No key: both photos of box A are moved (a program that names no
  // database is taken at its word).
  EXPECT_EQ(DROPEFFECT_LINK, drop(drags[1].get(), m_b2, MK_LBUTTON)) << Shown();
  EXPECT_EQ(std::to_string(m_b2), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"));
  EXPECT_EQ(std::to_string(m_b2), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002"));
  EXPECT_EQ("0", count(m_box));

  // A block of another construction is refused while it is dragged.
  EXPECT_EQ(DROPEFFECT_NONE, drop(drags[2].get(), m_b, MK_LBUTTON));
  EXPECT_EQ("0", count(m_b));
  // So is a block of this construction's number from another database: its
  // numbers name other photos.
  EXPECT_EQ(DROPEFFECT_NONE, drop(drags[3].get(), m_b, MK_LBUTTON | MK_CONTROL));
  EXPECT_EQ("0", count(m_b));
  EXPECT_EQ("2", count(m_b2));

  // Files dragged along from the other process become new photos of the box.
  const QMimeData* files = drags[4].get();
  EXPECT_TRUE(files->hasUrls());
  EXPECT_EQ(DROPEFFECT_COPY, drop(files, m_b, MK_LBUTTON)) << Shown();
  EXPECT_EQ("1", count(m_b)) << Shown();
}

// Photos dropped into the box shown are counted in the frame's status bar
// shortly after, although the idle pass right after the drop comes within
// the counting interval and no input follows.
TEST_P(BoxMenuTest, TheStatusBarCountsDroppedPhotosWithoutAnotherInput) {
  MainOption.m_bMoveCheck = 0;
  const int started = QvApp()->m_bStarted;
  QvApp()->m_bStarted = 1;
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  frame->ShowWindow(SW_SHOW);
  frame->SetActiveView(m_view, FALSE);
  m_tree->SelectCab(m_box);
  // Whether the count pane shows the text as it is painted: the bar painted
  // again with that text in the pane is unchanged.
  CStatusBar& bar = frame->m_wndStatusBar;
  auto pane = [&] {
    auto* widget = static_cast<QWidget*>(AfxGetQWidget(bar.m_hWnd));
    return widget ? widget->grab().toImage() : QImage();
  };
  auto painted = [&](const char* text) {
    const QImage now = pane();
    const CString was = bar.GetPaneText(0);
    bar.SetPaneText(0, text);
    const bool same = !now.isNull() && pane() == now;
    bar.SetPaneText(0, was);
    return same;
  };
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  AfxPumpPendingMessages();
  EXPECT_TRUE(painted("総写真数 2 / 写真箱以下 2")) << (LPCTSTR)bar.GetPaneText(0);

  QMimeData files;
  QList<QUrl> urls;
  for (const char* name : {"add1.jpg", "add2.jpg", "add3.jpg"}) {
    std::string file = DataFile(name).string();
    exifjpeg::Save(file, exifjpeg::Encode(32, 24, 1));
    urls << QUrl::fromLocalFile(QString::fromStdString(file));
  }
  files.setUrls(urls);
  ASSERT_NE(DROPEFFECT_NONE, DropOnBox(&files, m_box, MK_LBUTTON));
  ASSERT_EQ("5", Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_box))) << Shown();
  // The idle pass after the drop, within the interval of the first count.
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  for (int turn = 0; turn < 150 && bar.GetPaneText(0) != "総写真数 5 / 写真箱以下 5"; turn++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    AfxPumpPendingMessages();
  }
  EXPECT_TRUE(painted("総写真数 5 / 写真箱以下 5")) << (LPCTSTR)bar.GetPaneText(0);
  frame->SetActiveView(nullptr, FALSE);
  frame->DestroyWindow();
  QvApp()->m_bStarted = started;
}

// Deleting several photos moves every one of them into the trash (the
// transfer reads them as the entries of a photo block).
TEST_P(BoxMenuTest, DeletingSeveralPhotosMovesThemAllIntoTheTrash) {
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_box, 0);
  m_view->m_thumbs.ClearSelectItem();
  m_view->m_thumbs.SetIsItemSelected(0, 1);
  m_view->m_thumbs.SetIsItemSelected(1, 1);
  m_hook->AnswerDialog(0, IDYES);  // "選択された写真をごみ箱に移動します。よろしいですか？"
  m_view->DeleteSelectedPictures(TRUE);
  for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  std::string trash = std::to_string(m_doc->m_pCon->TrashBoxID());
  EXPECT_EQ(trash, Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001")) << Shown();
  EXPECT_EQ(trash, Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002")) << Shown();
}

// A photo block copied in a process on another database names other photos:
// pasting it is refused with the construction message; the same block from
// this database is pasted.
TEST_P(BoxMenuTest, APhotoBlockOfAnotherDatabaseIsNotPasted) {
  exifjpeg::Save(DataFile("p9001.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9001.jpg") + "' WHERE PIC_RECNO = 9001").c_str());
  auto put = [&](const char* origin) {
    CPhotoDragBlock node;
    MakePhotoNode(node, 9001, m_con, m_box);
    HGLOBAL o = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(origin) + 1);
    std::memcpy(::GlobalLock(o), origin, std::strlen(origin));
    ::GlobalUnlock(o);
    ASSERT_TRUE(m_view->OpenClipboard());
    ::EmptyClipboard();
    ::SetClipboardData(g_cfDragPicture & 0xFFFF, node.Detach());
    ::SetClipboardData(g_cfDragOrigin & 0xFFFF, o);
    ::CloseClipboard();
  };
  auto paste = [&] {
    m_view->PasteFromClipboard();
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
    return Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_b1));
  };
  m_tree->SelectCab(m_b1);
  ASSERT_EQ(m_b1, m_doc->m_nCurCab);
  put("another database");
  EXPECT_EQ("0", paste());
  EXPECT_NE(Shown().find("異なる工事同士での写真データのペーストはできません。"), std::string::npos) << Shown();
  put(DragOriginOfDatabase());
  EXPECT_EQ("1", paste()) << Shown();
}

// Each load gives back the box shown before, so the view holds one open
// reference on the box it shows however often it loads; loading the same box
// again reads its photos afresh, and a pending sort order is taken once.
TEST_P(BoxMenuTest, LoadingABoxGivesBackTheOneShownBeforeAndReadsItAgain) {
  m_view->SetViewMode(PV_LARGE);
  CCabinet* a = m_doc->FindCab(m_box);
  CCabinet* b = m_doc->FindCab(m_b);
  ASSERT_TRUE(a && b);
  m_view->LoadCabinet(m_box, 0);
  const int heldA = a->m_nOpenRow;
  ASSERT_GT(heldA, 0);
  m_view->LoadCabinet(m_b, 0);
  EXPECT_EQ(heldA - 1, a->m_nOpenRow);
  const int heldB = b->m_nOpenRow;
  for (int i = 0; i < 3; i++) m_view->LoadCabinet(m_b, 0);
  EXPECT_EQ(heldB, b->m_nOpenRow);
  m_view->LoadCabinet(m_box, 0);
  EXPECT_EQ(heldA, a->m_nOpenRow);
  EXPECT_EQ(heldB - 1, b->m_nOpenRow);
  // Emptying the view gives its box back too.
  m_view->ClearView();
  EXPECT_EQ(heldA - 1, a->m_nOpenRow);
  EXPECT_EQ(0, m_view->GetCurrentCabID());

  InsertPicture(9003, m_con, m_box, {});
  Exec(("UPDATE PICTURE SET PIC_SORT = PIC_RECNO - 9000 WHERE CAB_RECNO = " + std::to_string(m_box)).c_str());
  auto shown = [&] {
    std::vector<long> ids;
    for (int i = 0; i < m_view->m_thumbs.GetCount(); i++) ids.push_back(m_view->m_thumbs.GetItemData(i));
    return ids;
  };
  m_view->LoadCabinet(m_box, 0);
  EXPECT_EQ((std::vector<long>{9001, 9002, 9003}), shown());
  // The sort command asks for the order and loads the box.
  MainOption.m_bMoveCheck = 0;
  m_doc->SetPhotoSort("PIC_RECNO", nullptr, 1);
  EXPECT_EQ(0, m_doc->m_bSortChanged);
  EXPECT_EQ((std::vector<long>{9003, 9002, 9001}), shown());
  // The box keeps the order it was sorted into.
  m_view->LoadCabinet(m_box, 0);
  EXPECT_EQ((std::vector<long>{9003, 9002, 9001}), shown());
}

// Pasting photos loads the box again: a photo that came into it meanwhile
// is shown at once, before the paste itself has run.
TEST_P(BoxMenuTest, PastingPhotosLoadsTheBoxAgain) {
  exifjpeg::Save(DataFile("p9001.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9001.jpg") + "' WHERE PIC_RECNO = 9001").c_str());
  m_view->SetViewMode(PV_LARGE);
  m_tree->SelectCab(m_b1);
  ASSERT_EQ(m_b1, m_doc->m_nCurCab);
  m_view->LoadCabinet(m_b1, 0);
  ASSERT_EQ(0, m_view->m_thumbs.GetCount());
  CPhotoDragBlock node;
  MakePhotoNode(node, 9001, m_con, m_box);
  ASSERT_TRUE(m_view->OpenClipboard());
  ::EmptyClipboard();
  ::SetClipboardData(g_cfDragPicture & 0xFFFF, node.Detach());
  ::CloseClipboard();
  InsertPicture(9003, m_con, m_b1, {});
  m_view->PasteFromClipboard();
  ASSERT_EQ(1, m_view->m_thumbs.GetCount()) << Shown();
  EXPECT_EQ(9003, m_view->m_thumbs.GetItemData(0));
  for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  EXPECT_EQ("2", Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(m_b1))) << Shown();
}

// Rows dragged by their numbers onto a box: a move brings the list in step
// with the box when the drag ends, a copy leaves the list as it was.
TEST_P(BoxMenuTest, AMoveDraggedFromTheListRefreshesTheBox) {
  MainOption.m_bMoveCheck = 0;
  exifjpeg::Save(DataFile("p9001.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9001.jpg") + "' WHERE PIC_RECNO = 9001").c_str());
  const int title = Column("写真タイトル");
  ASSERT_GT(title, 0);
  m_view->SetViewMode(PV_LIST);
  CExGridCtrl& g = m_view->m_grid;
  struct Case {
    const char* what;
    DWORD keys;
    bool refreshed;
  } cases[] = {
      {"copy", MK_LBUTTON | MK_CONTROL, false},
      {"move", MK_LBUTTON, true},
  };
  long fresh = 9990;  // below the numbers the copies take
  for (const Case& c : cases) {
    m_view->LoadCabinet(m_box, 0);
    // A photo the list has not read yet.
    fresh -= 10;
    const std::string name = "fresh" + std::to_string(fresh);
    InsertPicture(fresh, m_con, m_box, {});
    Exec(("UPDATE PICTURE SET PIC_SORT = 100, \"写真タイトル\" = '" + name + "' WHERE PIC_RECNO = " +
          std::to_string(fresh)).c_str());
    DragFirstListRowOnto(m_b2, c.keys);
    if (HasFatalFailure()) return;
    ASSERT_EQ(0u, m_hook->PendingAnswers()) << c.what << ": the drag did not start";
    bool listed = false;
    for (int r = 1; r < g.GetRows(); r++) listed = listed || name == (LPCTSTR)g.GetTextMatrix(r, title);
    EXPECT_EQ(c.refreshed, listed) << c.what;
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  }
  EXPECT_EQ(std::to_string(m_b2), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001")) << Shown();
}

// Opening a construction reads its business's constructions once, whether
// the program reopens the last one at its start or is given its number.
TEST_P(BoxMenuTest, OpeningAConstructionReadsItsBusinessOnce) {
  MainDocument registered(m_doc);
  const int ent = m_doc->m_nEnt;
  {
    CXRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.CreatePath(HKEY_CURRENT_USER, PD_REG_INIT));
    key.SetKeyValue("Enterprise", m_doc->m_pEnt->Name());
    key.SetKeyValue("Construction", m_doc->m_pCon->Name());
  }
  struct Case {
    const char* how;
    std::function<void()> open;
  } cases[] = {
      {"the last one", [] { QvApp()->OpenLastConstruction(); }},
      {"by its number", [&] { QvApp()->OpenConstruction(ent, (int)m_con); }},
  };
  for (const Case& c : cases) {
    m_doc->CloseConstruction(0);
    ASSERT_EQ(nullptr, m_doc->m_pCon);
    desk_testing::StatementLog log;
    c.open();
    ASSERT_NE(nullptr, m_doc->m_pCon) << c.how << ": " << Shown();
    EXPECT_EQ(m_con, m_doc->m_pCon->ID()) << c.how;
    EXPECT_EQ(1, log.Count({"FROM CONSTRUCTION", "ENT_RECNO"})) << c.how << "\n" << log.All();
  }
}

INSTANTIATE_ON_BOTH_ENGINES(BoxMenuTest);

// The photo information sheet opened from the view shows afterwards what it
// changed: the list shows the new value at the cell that was current; the
// file list has the frame reload the box when a photo went to another box,
// and only then.
TEST_P(BoxMenuTest, ThePhotoSheetsChangesAreShownWhenItCloses) {
  const int title = Column("写真タイトル");
  ASSERT_GT(title, 2);
  m_doc->SetCurrentCab(m_box);
  // The list shows the changed photo again, and a photo shown with the
  // modified mark asks the frame to reload the box; the file list shows no
  // fields and asks only when a photo was moved.
  struct Case {
    int mode;
    int touch;  // the marks the sheet leaves on the second photo
    bool reload;
  } cases[] = {{PV_LIST, 1, true}, {PV_FILES, 1, false}, {PV_FILES, 3, true}, {PV_SMALL, 1, false}};
  // The small thumbnails' labels show the title.
  CStringArray labels;
  for (int i = 0; i < 4; i++) labels.Add("写真タイトル");
  CStringArray* savedLabels = MainOption.m_pThumbTitle;
  MainOption.m_pThumbTitle = &labels;
  for (const Case& c : cases) {
    m_view->SetViewMode(c.mode);
    m_view->LoadCabinet(m_box, 0);
    if (c.mode == PV_LIST) m_view->m_grid.MoveCurrent(2, title);
    else if (c.mode == PV_FILES) m_view->m_files.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    else m_view->SelectPicture(1);
    const std::string value = "改" + std::to_string(c.touch) + std::to_string(c.mode);
    int opened = -1;
    m_hook->AnswerPropertySheet([&](CWnd*) {
      CPicture* pic = m_doc->FindCab(m_box)->FindByIDPic(9002);
      if (!pic) return (int)IDCANCEL;
      opened = m_doc->FindCab(m_box)->ItemIdxPic(9002);
      pic->Init(1);
      CString v = value.c_str();
      pic->SetField("写真タイトル", v);
      pic->GetRecset()->Dispose();
      pic->Exit();
      pic->SetTouch(c.touch);
      return (int)IDOK;
    });
    MSG msg{};
    // Only what the sheet posts counts: loading the list again may ask for a
    // reload of its own when it shows a photo changed before.
    while (::PeekMessage(&msg, m_frame.GetSafeHwnd(), 1034, 1034, PM_REMOVE)) {
    }
    EXPECT_EQ(1, m_view->ShowPictureInfo(-1, 0, 0)) << c.mode;
    EXPECT_EQ(1, opened) << "the sheet starts at the current photo";
    bool posted = false;
    while (::PeekMessage(&msg, m_frame.GetSafeHwnd(), 1034, 1034, PM_REMOVE)) posted = posted || msg.wParam == 400;
    EXPECT_EQ(c.reload, posted) << c.mode << " " << c.touch;
    if (c.mode == PV_LIST) {
      EXPECT_EQ(value, (LPCTSTR)m_view->m_grid.GetTextMatrix(2, title));
      EXPECT_EQ(2, m_view->m_grid.GetRow());
      EXPECT_EQ(title, m_view->m_grid.GetCol());
    } else if (c.mode == PV_FILES) {
      EXPECT_EQ(1, m_view->m_files.GetNextItem(-1, LVNI_SELECTED));
    } else {
      EXPECT_STREQ(value.c_str(), m_view->m_thumbs.GetList(1));
      EXPECT_EQ(1, m_view->m_thumbs.GetListIndex());
    }
  }
  MainOption.m_pThumbTitle = savedLabels;
}

// Photos added to the box shown in the list get rows of their own, filled
// at once: the first one into an empty list makes its first cell current,
// and one put before it pushes it down a row.
TEST_P(BoxMenuTest, PhotosAddedInTheListGetFilledRowsAndTheFirstCellIsCurrent) {
  const int title = Column("写真タイトル");
  ASSERT_GT(title, 1);
  m_doc->SetCurrentCab(m_b2);
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_b2, 0);
  CExGridCtrl& g = m_view->m_grid;
  ASSERT_EQ(1, g.GetRows()) << "an empty box";
  CCabinet* box = m_doc->FindCab(m_b2);
  ASSERT_NE(nullptr, box);
  // A new photo is titled after its file.
  auto add = [&](const char* file, int index) {
    CPicture* pic = box->CreatePic(file);
    if (!pic) return 0L;
    const long id = pic->ID();
    EXPECT_EQ(1, m_view->AddPictureItem(id, index)) << file;
    return id;
  };
  const long first = add("一枚目.jpg", -1);
  ASSERT_EQ(2, g.GetRows());
  EXPECT_EQ(1, g.GetRow());
  EXPECT_EQ(1, g.GetCol());
  EXPECT_EQ(first, (long)g.GetCellData(1, 0));
  EXPECT_STREQ("一枚目", g.GetTextMatrix(1, title));
  const long before = add("前の一枚.jpg", 0);
  ASSERT_EQ(3, g.GetRows());
  EXPECT_EQ(before, (long)g.GetCellData(1, 0));
  EXPECT_EQ(first, (long)g.GetCellData(2, 0));
  EXPECT_STREQ("2", g.GetTextMatrix(2, 0)) << "numbered again";
  EXPECT_STREQ("前の一枚", g.GetTextMatrix(1, title));
  m_view->SetViewMode(PV_FILES);
  EXPECT_EQ(0, m_view->AddPictureItem(first, -1)) << "the file list shows no added photo by itself";
}

// While a thumbnail reload reads the images again, the frame's status bar
// says how to stop it and the frame's task timer runs.
TEST_P(BoxMenuTest, ThumbnailReloadTellsHowToStopAndKeepsTheTaskTimer) {
  CStatusBar bar;
  ASSERT_TRUE(bar.Create(&m_frame));
  static const UINT panes[] = {ID_SEPARATOR};
  ASSERT_TRUE(bar.SetIndicators(panes, 1));
  m_view->SetViewMode(PV_MEDIUM);
  m_view->LoadCabinet(m_box, 0);
  m_frame.KillTimer(PD_TIMER_TASK);
  bar.SetPaneText(0, "");
  m_view->LoadCabinet(m_box, 0);
  EXPECT_EQ("", std::string((LPCTSTR)bar.GetPaneText(0))) << "a plain load says nothing";
  EXPECT_FALSE(m_frame.KillTimer(PD_TIMER_TASK));
  m_view->ReloadThumbnailsOfBox();
  EXPECT_EQ("ESCで、処理を中断することができます", std::string((LPCTSTR)bar.GetPaneText(0)));
  EXPECT_TRUE(m_frame.KillTimer(PD_TIMER_TASK));
  bar.DestroyWindow();
}

// Escape held down during a thumbnail reload stops the reading of the
// images: the items left wait for the control to ask for them.
TEST_P(BoxMenuTest, EscapeHeldDuringAThumbnailReloadLeavesTheImagesToTheirRequests) {
  CThumbnail& t = m_view->m_thumbs;
  auto waiting = [&] {
    int n = 0;
    for (int i = 0; i < t.GetCount(); i++) n += t.GetIsReqImage(i) != 0;
    return n;
  };
  for (const char* pic : {"9001", "9002"}) {
    const std::string file = std::string("p") + pic + ".jpg";
    exifjpeg::Save(DataFile(file).string(), exifjpeg::Encode(40, 30, 2));
    Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored(file) + "' WHERE PIC_RECNO = " + pic).c_str());
  }
  m_view->SetViewMode(PV_MEDIUM);
  m_view->LoadCabinet(m_box, 0);
  m_view->ReloadThumbnailsOfBox();
  ASSERT_EQ(2, t.GetCount());
  ASSERT_EQ(0, waiting()) << "every image read at once";
  QWidget elsewhere;  // the key may reach any window of the program
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&elsewhere, &press);
  m_view->ReloadThumbnailsOfBox();
  const int left = waiting();
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&elsewhere, &release);
  EXPECT_EQ(t.GetCount(), left);
  m_view->ReloadThumbnailsOfBox();
  EXPECT_EQ(0, waiting()) << "read again once Escape is up";
}

// A notice that a box changed waits for the reload timer only when it
// concerns the box shown: that box itself, one of its sub-boxes when the
// construction lists sub-box photos, or (without that) no box in
// particular. Other boxes are only recounted. Two notices before the timer
// give one reload, and the timer shows the last notice once.
TEST_P(BoxMenuTest, BoxNoticesWaitForTheReloadTimerOnlyWhenTheyConcernTheBoxShown) {
  MainDocument registered(m_doc);
  ASSERT_EQ(m_doc, QvApp()->GetMainDoc());
  CString id;
  CDBSystem::GetCurUser(id);
  const int started = QvApp()->m_bStarted, reloadTime = QvApp()->m_nReloadTime;
  QvApp()->m_bStarted = 1;
  QvApp()->m_nReloadTime = 30;
  CConstruction* con = m_doc->m_pCon;
  const int treeMode = con->GetTreeDspMode();
  m_tree->SelectCab(m_b);
  ASSERT_EQ(m_b, m_doc->m_nCurCab);
  struct Case {
    int treeMode;
    int box;
    bool reload;
  } cases[] = {
      {0, m_b, true},        {0, m_b2, false},       {0, m_box, false},       {0, 0, true},
      {0x10, m_b, true},     {0x10, m_b2, true},     {0x10, m_box, false},    {0x10, 0, false},
  };
  for (const Case& c : cases) {
    con->SetTreeDspMode(c.treeMode);
    QvApp()->m_bReloadPending = 0;
    m_frame.KillTimer(PD_TIMER_RELOAD);
    CDBSystem::QueUserMsg("changed", c.box, UMSG_CABCHANGED, "", id);
    QvApp()->OnUserMessageTimer();
    EXPECT_EQ(c.reload ? 1 : 0, QvApp()->m_bReloadPending) << c.treeMode << " box " << c.box;
    EXPECT_EQ(c.reload, m_frame.KillTimer(PD_TIMER_RELOAD) != FALSE) << c.treeMode << " box " << c.box;
  }
  con->SetTreeDspMode(treeMode);

  // Two changes of the box shown: one reload waits, the second notice goes.
  QvApp()->m_bReloadPending = 0;
  CDBSystem::QueUserMsg("one", m_b, UMSG_CABCHANGED, "", id);
  CDBSystem::QueUserMsg("two", m_b, UMSG_CABCHANGED, "", id);
  QvApp()->OnUserMessageTimer();
  QvApp()->OnUserMessageTimer();
  EXPECT_EQ(1, QvApp()->m_bReloadPending);
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + std::string(id) + "' AND USER_SUBNO > 0"));
  m_hook->Clear();
  EXPECT_EQ(1, QvApp()->OnReloadTimer());
  ASSERT_EQ(1u, m_hook->Shown().size());
  EXPECT_EQ("two", m_hook->Shown()[0].text) << "the last notice taken";
  EXPECT_FALSE(m_frame.KillTimer(PD_TIMER_RELOAD)) << "the timer fires once";
  // Nothing waits: the timer does nothing.
  QvApp()->m_bReloadPending = 0;
  EXPECT_EQ(0, QvApp()->OnReloadTimer());
  QvApp()->m_bStarted = started;
  QvApp()->m_nReloadTime = reloadTime;
}

// The photo view's own commands on the selected thumbnails.
namespace {

// Command state tables: each row names a command and the states ('1' for
// enabled) it should show at each step of a test; a step adds one state to
// every row.
template <class Row, size_t N>
void TakeCommandStates(CCmdTarget* target, const Row (&rows)[N], std::string (&got)[N]) {
  for (size_t i = 0; i < N; i++) {
    CCmdUI ui;
    ui.m_nID = rows[i].id;
    ui.DoUpdate(target, FALSE);
    got[i] += ui.m_bEnabled ? '1' : '0';
  }
}

template <class Row, size_t N>
void ExpectCommandStates(const Row (&rows)[N], const std::string (&got)[N]) {
  for (size_t i = 0; i < N; i++) EXPECT_EQ(rows[i].states, got[i]) << "command " << rows[i].id;
}

class PhotoCommandTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_view->SetViewMode(PV_LARGE);
    m_view->LoadCabinet(m_box, 0);
    ASSERT_EQ(2, m_view->m_thumbs.GetCount());
  }
  void Field(long pic, const char* field, const char* value) {
    CString sql;
    sql.Format("UPDATE PICTURE SET \"%s\" = '%s' WHERE PIC_RECNO = %ld", field, value, pic);
    Exec(sql);
  }
  std::string Get(long pic, const char* field) {
    // Names of plain letters are folded by the engine; the Japanese ones are quoted.
    std::string name = (unsigned char)field[0] < 0x80 ? field : std::string("\"") + field + "\"";
    return Value("SELECT COALESCE(CAST(" + name + " AS VARCHAR(255)), '') FROM PICTURE WHERE PIC_RECNO = " +
                 std::to_string(pic));
  }
  void SelectBoth() {
    m_view->LoadCabinet(m_box, 0);
    for (int i = 0; i < m_view->m_thumbs.GetCount(); i++) m_view->m_thumbs.SetIsItemSelected(i, 1);
  }
  size_t Boxes() const {
    size_t n = 0;
    for (auto& r : m_hook->Shown()) n += r.kind == AfxShownRecord::MessageBox;
    return n;
  }
};

}  // namespace

TEST_P(PhotoCommandTest, WithdrawingSubmissionAsksOnceForAllKeyPhotos) {
  for (long pic : {9001L, 9002L}) {
    Field(pic, "代表写真", "1");
    Field(pic, "写真整理フラグ", "0");
  }
  // No keeps both photos as they were.
  SelectBoth();
  m_hook->AnswerMessageBox(IDNO, "代表写真も解除されますが");
  EXPECT_EQ(0, m_view->SetSubmissionFlag(""));
  EXPECT_EQ(1u, Boxes());
  EXPECT_EQ("1", Get(9001, "代表写真"));
  EXPECT_EQ("0", Get(9002, "写真整理フラグ"));
  // Yes clears flag and key photo of both, still with one question.
  m_hook->Clear();
  SelectBoth();
  m_hook->AnswerMessageBox(IDYES, "代表写真も解除されますが");
  EXPECT_EQ(2, m_view->SetSubmissionFlag(""));
  EXPECT_EQ(1u, Boxes());
  for (long pic : {9001L, 9002L}) {
    EXPECT_EQ("", Get(pic, "代表写真"));
    EXPECT_EQ("", Get(pic, "写真整理フラグ"));
  }
  SelectBoth();
  EXPECT_EQ(2, m_view->SetSubmissionFlag("0"));
  EXPECT_EQ("0", Get(9001, "写真整理フラグ"));
}

TEST_P(PhotoCommandTest, KeyPhotoSubmitsOnlyAnUnsubmittedPhoto) {
  Field(9001, "写真整理フラグ", "1");
  SelectBoth();
  EXPECT_EQ(2, m_view->SetKeyPhoto(TRUE));
  EXPECT_EQ("1", Get(9001, "写真整理フラグ"));  // submitted with the album: kept
  EXPECT_EQ("0", Get(9002, "写真整理フラグ"));
  EXPECT_EQ("1", Get(9002, "代表写真"));
  SelectBoth();
  m_view->SetKeyPhoto(FALSE);
  EXPECT_EQ("", Get(9002, "代表写真"));
  EXPECT_EQ("0", Get(9002, "写真整理フラグ"));
}

TEST_P(PhotoCommandTest, PhotoClassComesFromTheTabAfterTheFirst) {
  // The tab of every class, then one class of the test's own.
  for (INT_PTR i = 0; i < m_doc->m_aryTabs.GetSize(); i++) delete m_doc->m_aryTabs[i];
  m_doc->m_aryTabs.RemoveAll();
  TABITEM* all = new TABITEM;
  all->strCaption = "全体";
  m_doc->m_aryTabs.Add(all);
  TABITEM* tab = new TABITEM;
  tab->strKey = tab->strCaption = "着手前･完成";
  m_doc->m_aryTabs.Add(tab);
  m_view->LoadCabinet(m_box, 0);
  m_view->m_thumbs.SetIsItemSelected(1, 1);
  EXPECT_EQ(1, m_view->SetPhotoClass(0));
  EXPECT_EQ("着手前･完成", Get(9002, "写真区分"));
  EXPECT_EQ("", Get(9001, "写真区分"));
  EXPECT_EQ(0, m_view->SetPhotoClass(1));  // no such tab
}

// Photos dropped on a class tab: those of the box shown take the tab's
// class and stay in the box; a block from another box, a copy and the first
// tab change nothing.
TEST_P(PhotoCommandTest, PhotosDroppedOnAClassTabTakeItsClassOnlyFromTheBoxShown) {
  if (m_doc->m_aryTabs.GetSize() == 0) m_doc->m_aryTabs.Add(new TABITEM);  // every class
  TABITEM* cls = new TABITEM;
  cls->strKey = cls->strCaption = "着手前･完成";
  const int k = (int)m_doc->m_aryTabs.Add(cls);
  m_view->LoadCabinet(m_box, 0);
  auto drop = [&](int source, int tab, DROPEFFECT effect) {
    CPhotoDragBlock node;
    MakePhotoNode(node, 9002, m_con, source);
    int n = m_view->DropPicturesOnTab(node, tab, effect);
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
    return n;
  };
  const int other = (int)m_doc->m_pCon->RootCab()->CreateCab("箱B", 0)->ID();
  EXPECT_EQ(0, drop(other, k, DROPEFFECT_LINK));
  EXPECT_EQ(0, drop(m_box, k, DROPEFFECT_COPY));
  EXPECT_EQ(0, drop(m_box, 0, DROPEFFECT_LINK));
  EXPECT_EQ("", Get(9002, "写真区分"));
  EXPECT_NE(0, drop(m_box, k, DROPEFFECT_LINK));
  EXPECT_EQ("着手前･完成", Get(9002, "写真区分"));
  EXPECT_EQ(std::to_string(m_box), Get(9002, "CAB_RECNO"));
  EXPECT_EQ("", Get(9001, "写真区分"));
}

// Copy and cut of a selected photo are offered in a box, never in the trash.
TEST_P(PhotoCommandTest, CopyAndCutAreNotOfferedInTheTrash) {
  auto enabled = [&](UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(m_view, TRUE);
    return ui.m_bEnabled;
  };
  Exec(("UPDATE PICTURE SET CAB_RECNO = " + std::to_string(m_doc->m_pCon->TrashBoxID()) + " WHERE PIC_RECNO = 9002")
           .c_str());
  for (int box : {m_box, (int)m_doc->m_pCon->TrashBoxID()}) {
    m_view->LoadCabinet(box, 0);
    ASSERT_GE(m_view->m_thumbs.GetCount(), 1);
    m_view->m_thumbs.SetIsItemSelected(0, 1);
    EXPECT_EQ(box == m_box, (bool)enabled(57634)) << box;
    EXPECT_EQ(box == m_box, (bool)enabled(57635)) << box;
  }
}

TEST_P(PhotoCommandTest, SortingMovesPhotosIntoTheirWorkKindBoxesOnlyWhenConfirmed) {
  Field(9001, "工種", "道路土工");
  Field(9001, "種別", "掘削工");
  std::string own = std::to_string(m_box);
  std::string flag = "SELECT COALESCE(USER_FLAG, 0) FROM USERTABLE WHERE USER_ID = '" +
                     std::string((LPCTSTR)m_client->id) + "'";
  std::string before = Value(flag);
  // No: nothing moves and no activity mark stays behind.
  m_view->LoadCabinet(m_box, 0);
  m_view->m_thumbs.SetIsItemSelected(0, 1);
  m_hook->AnswerMessageBox(IDNO, "1件の写真を振分けます");
  EXPECT_EQ(0, m_view->SortIntoBoxes());
  EXPECT_EQ(own, Get(9001, "CAB_RECNO"));
  EXPECT_EQ(before, Value(flag));
  // Yes: the photo goes to root / 道路土工 / 掘削工, created on the way.
  m_view->LoadCabinet(m_box, 0);
  m_view->m_thumbs.SetIsItemSelected(0, 1);
  m_hook->AnswerMessageBox(IDYES, "1件の写真を振分けます");
  EXPECT_EQ(1, m_view->SortIntoBoxes());
  std::string target = Value(
      "SELECT c2.CAB_RECNO FROM CABINET c1 JOIN CABINET c2 ON c2.CAB_PARENT = c1.CAB_RECNO "
      "WHERE c1.CAB_NAME = '道路土工' AND c2.CAB_NAME = '掘削工'");
  ASSERT_FALSE(target.empty());
  EXPECT_EQ(target, Get(9001, "CAB_RECNO"));
  EXPECT_EQ(own, Get(9002, "CAB_RECNO"));
  EXPECT_EQ(before, Value(flag));
}

TEST_P(PhotoCommandTest, ClearingCellsEmptiesOnlyFieldsTheListMayChange) {
  for (long pic : {9001L, 9002L}) {
    Field(pic, "写真タイトル", "橋脚");
    Field(pic, "工種", "道路土工");
  }
  int saved = MainOption.m_bNoEditKosyu;
  MainOption.m_bNoEditKosyu = 1;  // work kinds are not changed in the list
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  int title = Column("写真タイトル"), kind = Column("工種");
  ASSERT_GT(title, 0);
  ASSERT_GT(kind, 0);
  m_view->m_grid.SelectRow(1, 2);  // whole rows: every field of both photos
  m_hook->AnswerMessageBox(IDNO, "選択された項目を削除します");
  EXPECT_EQ(0, m_view->ClearSelectedCells());
  EXPECT_EQ("橋脚", Get(9001, "写真タイトル"));
  m_hook->AnswerMessageBox(IDYES, "選択された項目を削除します");
  EXPECT_GE(m_view->ClearSelectedCells(), 2);
  MainOption.m_bNoEditKosyu = saved;
  for (long pic : {9001L, 9002L}) {
    EXPECT_EQ("", Get(pic, "写真タイトル"));
    EXPECT_EQ("道路土工", Get(pic, "工種"));
  }
}

// Deleting photos: into the trash after the not-again question (titled
// "削除の確認"), from the trash only after the final warning, which also
// empties the clipboard's photos and writes the log line.
TEST_P(PhotoCommandTest, DeletingMovesToTheTrashAndDeletesFromItOnlyWhenConfirmed) {
  const int savedTrashCheck = MainOption.m_bTrashCheck;
  MainOption.m_bTrashCheck = 1;
  g_treeLog.clear();
  g_pfnWriteLog = [](const char* text) { g_treeLog.push_back(text); };
  const std::string trash = std::to_string(m_doc->m_pCon->TrashBoxID());
  auto boxOf = [&](long pic) { return Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = " + std::to_string(pic)); };
  auto selectFirst = [&](int box) {
    m_view->LoadCabinet(box, 0);
    m_view->m_thumbs.ClearSelectItem();
    m_view->m_thumbs.SetIsItemSelected(0, 1);
  };
  CString caption;
  for (int answer : {IDNO, IDYES}) {
    selectFirst(m_box);
    m_hook->AnswerDialog(1000, [&](CDialog* d) {
      d->GetWindowText(caption);
      return answer;
    });
    m_view->DeleteSelectedPictures(TRUE);
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
    EXPECT_STREQ("削除の確認", caption);
    EXPECT_EQ(answer == IDYES ? trash : std::to_string(m_box), boxOf(9001)) << answer;
  }
  // Only the deletion that ran is logged.
  ASSERT_EQ(1u, g_treeLog.size());
  EXPECT_EQ("箱Aの写真箱から1枚の写真を削除しました。", g_treeLog[0]);
  g_treeLog.clear();

  // The photo block on the clipboard goes with a final deletion.
  selectFirst((int)m_doc->m_pCon->TrashBoxID());
  m_view->CopySelection(FALSE);
  UINT block = ::RegisterClipboardFormat("HolloDB DragDrop Picture");
  ASSERT_TRUE(::IsClipboardFormatAvailable(block));
  for (int answer : {IDCANCEL, IDOK}) {
    m_hook->Clear();
    m_hook->AnswerMessageBox(answer, "ごみ箱に含まれる写真を削除します。一旦削除された写真は、復活させる事はできません。");
    m_view->DeleteSelectedPictures(FALSE);  // as cut: the final warning still comes
    EXPECT_EQ(1u, Boxes()) << answer;
    EXPECT_EQ(answer == IDOK ? "0" : "1", Value("SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 9001")) << answer;
  }
  EXPECT_FALSE(::IsClipboardFormatAvailable(block));
  ASSERT_EQ(1u, g_treeLog.size());
  EXPECT_EQ("ごみ箱の写真箱から1枚の写真を削除しました。", g_treeLog[0]);
  EXPECT_EQ(std::to_string(m_box), boxOf(9002));
  g_pfnWriteLog = nullptr;
  MainOption.m_bTrashCheck = savedTrashCheck;
}

// Without the right to delete, no photo of a construction's box goes into
// the trash, whatever asks for it: the command sent straight to the view (as
// the main window forwards it) asks nothing and leaves the photo where it is.
TEST_P(PhotoCommandTest, WithoutTheDeleteRightNoPhotoGoesToTheTrash) {
  const int savedTrashCheck = MainOption.m_bTrashCheck, rights = CDBSystem::m_pic_perm;
  MainOption.m_bTrashCheck = 1;
  CDBSystem::m_pic_perm &= ~4;
  m_view->LoadCabinet(m_box, 0);
  m_view->m_thumbs.ClearSelectItem();
  m_view->m_thumbs.SetIsItemSelected(0, 1);
  bool asked = false;
  m_hook->AnswerDialog(1000, [&](CDialog*) {
    asked = true;
    return IDYES;
  });
  m_view->SendMessage(WM_COMMAND, 32781);
  for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  CDBSystem::m_pic_perm = rights;
  MainOption.m_bTrashCheck = savedTrashCheck;
  EXPECT_FALSE(asked);
  EXPECT_EQ(std::to_string(m_box), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"));
  m_hook->Clear();
}

// While photos go into the trash or out of it, idle work waits and this
// client's user row carries the move mark with the trash box (seen from
// another connection when the log line is written); both are gone after,
// and the row names the box shown again.
TEST_P(PhotoCommandTest, DeletingMarksThisClientAndPausesIdleWorkWhileThePhotosGo) {
  const std::string own =
      " FROM USERTABLE WHERE USER_SUBNO = 0 AND USER_ID = '" + std::string((LPCTSTR)m_client->id) + "'";
  auto state = [&] {
    return Value("SELECT COALESCE(USER_FLAG, 0) % 2" + own) + "/" + Value("SELECT COALESCE(CAB_RECNO, 0)" + own) +
           "/" + std::to_string(QvApp()->m_bStarted);
  };
  static std::function<void()> s_probe;
  std::vector<std::string> seen;
  s_probe = [&] { seen.push_back(state()); };
  g_pfnWriteLog = [](const char*) { s_probe(); };
  const int savedTrashCheck = MainOption.m_bTrashCheck, savedStarted = QvApp()->m_bStarted;
  MainOption.m_bTrashCheck = 0;
  QvApp()->m_bStarted = 1;
  const int trash = (int)m_doc->m_pCon->TrashBoxID();
  const std::string during = "1/" + std::to_string(trash) + "/0";
  for (int box : {m_box, trash}) {
    m_view->LoadCabinet(box, 0);
    m_view->m_thumbs.ClearSelectItem();
    m_view->m_thumbs.SetIsItemSelected(0, 1);
    if (box == trash) m_hook->AnswerMessageBox(IDOK, "ごみ箱に含まれる写真を削除します");
    m_view->DeleteSelectedPictures(TRUE);
    ASSERT_EQ(box == trash ? 2u : 1u, seen.size()) << box;
    EXPECT_EQ(during, seen.back()) << box;
    // Afterwards the row names the box shown again, never none.
    EXPECT_EQ("0/" + std::to_string(box) + "/1", state()) << box;
  }
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 9001"));
  g_pfnWriteLog = nullptr;
  MainOption.m_bTrashCheck = savedTrashCheck;
  QvApp()->m_bStarted = savedStarted;
}

// The box's thumbnail reload: medium and small images are read again from
// their files at once (the stored thumbnail is rebuilt); large thumbnails are
// still left to the control's requests. The box holds no photo afterwards.
TEST_P(PhotoCommandTest, ThumbnailReloadReadsMediumAndSmallImagesAgainFromTheFiles) {
  exifjpeg::Save(DataFile("p9002.jpg").string(), exifjpeg::Encode(400, 300, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9002.jpg") + "' WHERE PIC_RECNO = 9002").c_str());
  auto thumbs = [&] { return Value("SELECT COUNT(*) FROM PICTURE WHERE PIC_IMAGE IS NOT NULL"); };
  const int savedOption = CDBSystem::m_CreateThumb;
  g_pDBSystem->SetCreateThumbOption(1);
  for (int mode : {PV_LARGE, PV_MEDIUM}) {
    m_view->SetViewMode(mode);
    m_view->LoadCabinet(m_box, 0);
    ASSERT_EQ("0", thumbs()) << "a plain load reads no file again";
    m_view->ReloadThumbnailsOfBox();
    ASSERT_EQ(2, m_view->m_thumbs.GetCount());
    EXPECT_EQ(mode == PV_LARGE ? "0" : "1", thumbs()) << mode;
    EXPECT_EQ(mode == PV_LARGE ? 1 : 0, m_view->m_thumbs.GetIsReqImage(1)) << mode;
    EXPECT_EQ("0", Value("SELECT COUNT(*) FROM PICTURE WHERE DB_CONNECT IS NOT NULL")) << mode;
    EXPECT_EQ(0, m_view->m_bThumbReload);
  }
  EXPECT_EQ("400", Get(9002, "PIC_WIDTH"));
  g_pDBSystem->SetCreateThumbOption(savedOption);
}

// Thumbnails rebuilt from the files: a photo with a file gets its thumbnail
// and sizes, every treated photo is counted, the option is put back, and the
// count is reported with the verb of the run.
TEST_P(PhotoCommandTest, RecreatingThumbnailsRereadsTheFilesAndReportsTheCount) {
  exifjpeg::Save(DataFile("p9002.jpg").string(), exifjpeg::Encode(400, 300, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9002.jpg") + "' WHERE PIC_RECNO = 9002").c_str());
  auto thumbs = [&] { return Value("SELECT COUNT(*) FROM PICTURE WHERE PIC_IMAGE IS NOT NULL"); };
  ASSERT_EQ("0", thumbs());
  const int savedOption = MainOption.m_bCreateThumb;
  MainOption.m_bCreateThumb = 0;
  g_pDBSystem->SetCreateThumbOption(0);

  // Only the first photo selected: it is treated and counted, though it has no file.
  m_view->LoadCabinet(m_box, 0);
  m_view->m_thumbs.ClearSelectItem();
  m_view->m_thumbs.SetIsItemSelected(0, 1);
  m_hook->Clear();
  m_hook->AnswerMessageBox(IDOK);
  EXPECT_EQ(1, m_view->RecreateThumbnails(TRUE));
  ASSERT_EQ(1u, Boxes());
  EXPECT_EQ("1件の写真のサムネイルを作成しました。", m_hook->Shown().back().text);
  EXPECT_EQ("0", thumbs());

  // All photos: the one with a file gets its thumbnail and sizes.
  m_hook->Clear();
  m_hook->AnswerMessageBox(IDOK);
  EXPECT_EQ(2, m_view->RecreateThumbnails(FALSE));
  ASSERT_EQ(1u, Boxes());
  EXPECT_EQ("2件の写真のサムネイルを更新しました。", m_hook->Shown().back().text);
  EXPECT_EQ("1", thumbs());
  EXPECT_EQ("400", Get(9002, "PIC_WIDTH"));
  EXPECT_EQ(0, CDBSystem::m_CreateThumb) << "the option is restored after each photo";

  // Nothing selected: nothing treated.
  m_view->m_thumbs.ClearSelectItem();
  m_hook->Clear();
  m_hook->AnswerMessageBox(IDOK);
  EXPECT_EQ(0, m_view->RecreateThumbnails(TRUE));
  ASSERT_EQ(1u, Boxes());
  EXPECT_EQ("サムネイルを作成した写真はありませんでした。", m_hook->Shown().back().text);
  MainOption.m_bCreateThumb = savedOption;
  g_pDBSystem->SetCreateThumbOption(savedOption);
}

TEST_P(PhotoCommandTest, FileListShowsTheFileInformationOfEachPhoto) {
  exifjpeg::Save(DataFile("p9002.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9002.jpg") + "' WHERE PIC_RECNO = 9002").c_str());
  m_view->SetViewMode(PV_FILES);
  m_view->LoadCabinet(m_box, 0);
  CListCtrl& files = m_view->m_files;
  ASSERT_EQ(2, files.GetItemCount());
  EXPECT_STREQ("p9002.jpg", files.GetItemText(1, 0));
  EXPECT_EQ(0, files.GetItemText(1, 2).Find("40 X 30")) << (LPCTSTR)files.GetItemText(1, 2);
  // A photo without a file has no information: five spaces, not a blank.
  EXPECT_STREQ("     ", files.GetItemText(0, 2));
  // Each row shows the shell's icon of its file's type, by name alone.
  auto icon = [](const char* name) {
    SHFILEINFO info;
    EXPECT_NE(0u, ::SHGetFileInfo(name, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                  SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    return info.iIcon;
  };
  EXPECT_EQ(icon("nowhere/a.JPG"), icon("b.jpg"));
  EXPECT_NE(icon("b.jpg"), icon("c.txt"));
  LVITEM row{};
  row.mask = LVIF_IMAGE;
  row.iItem = 1;
  ASSERT_TRUE(files.GetItem(&row));
  EXPECT_EQ(icon("b.jpg"), row.iImage);
  ASSERT_NE(nullptr, files.GetImageList(LVSIL_SMALL));
  EXPECT_GT(files.GetImageList(LVSIL_SMALL)->GetImageCount(), row.iImage);

  // Copied thumbnails offer their files too; a photo without one adds none.
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_box, 0);
  m_view->SelectAllPictures();
  m_view->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  ASSERT_TRUE(m_view->OpenClipboard());
  HANDLE list = ::GetClipboardData(CF_HDROP);
  std::vector<std::string> copied = list ? COleDataSource::FilesOfDropBlock((HGLOBAL)list) : std::vector<std::string>();
  ::CloseClipboard();
  ASSERT_EQ(1u, copied.size());
  EXPECT_NE(std::string::npos, copied[0].find("p9002.jpg")) << copied[0];
}

// The document's enabling rules over the states that decide them. Each row
// gives one command's expected state in the columns: B the open box with no
// photo selected, 1 and 2 photos selected, T the trash box current, L one
// photo selected under a bulk update, R one selected by a user who may only
// read, F one selected with the database restricted, N no construction.
TEST_P(PhotoCommandTest, EachCommandIsEnabledByItsRule) {
  struct Row {
    UINT id;
    const char* states;  // B 1 2 T L R F N
  };
  const Row rows[] = {
      {32772, "11100000"},  // add a box: open, idle, box, free, box and insert rights
      {32773, "11100000"},  // delete a box: ... delete right
      {32774, "11100000"},  // rename a box: ... update right
      {32777, "11110110"},  // construction information: open, idle
      {32778, "11100000"},  // photos from files: box, free, photo and insert rights
      {32782, "11100110"},  // select all: the view's box holds photos
      {32784, "11110110"},  // large thumbnails: open, a box, idle
      {32793, "11110001"},  // delivered data as a new construction: idle, free; rights only while open
      {32796, "11110011"},  // business masters: idle, sorted, insert right only while open
      {32815, "11111111"},  // file list: no rule
      {32819, "11110110"},  // second window
      {32835, "11110110"},  // close the construction
      {32877, "11110010"},  // reload thumbnails: update right
      {32880, "11110100"},  // input check: open, idle, free
      {32897, "11110110"},  // reload the box
      {32901, "01001000"},  // effect: exactly one photo, insert right, free
      {32904, "11111111"},  // trimming of drawing 1: no rule
      {32905, "00000000"},  // never
      {32907, "00000000"},  // never
      {32922, "00100000"},  // join: exactly two photos
      {32924, "01101010"},  // link drawings: photos selected, photo and update rights
      {33021, "11110110"},  // document program
      {33023, "11110110"},  // drawing manager
      {33028, "01101000"},  // rotations drop-down: one photo or more, free; a photo the user may not
                            // change counts as held (no selection)
      {33070, "11111110"},  // cards: open, sorted
      {33135, "11110100"},  // photo delivery: open, idle, free
      {57634, "01101010"},  // copy: not the trash, a selection while idle, photo and insert rights
      {57635, "01101010"},  // cut: ... delete right
      {59410, "11111110"},  // list: open, sorted
  };
  const int trash = (int)m_doc->m_pCon->TrashBoxID();
  const int perms[3] = {CDBSystem::m_con_perm, CDBSystem::m_cab_perm, CDBSystem::m_pic_perm};
  auto show = [&](int box, int selected) {
    m_doc->SetCurrentCab(box);
    m_view->SetViewMode(PV_LARGE);
    m_view->LoadCabinet(box, 0);
    for (int i = 0; i < selected && i < m_view->m_thumbs.GetCount(); i++) m_view->m_thumbs.SetIsItemSelected(i, 1);
  };
  std::string got[std::size(rows)];  // each command's states, one a step
  auto take = [&] { TakeCommandStates(m_doc, rows, got); };
  show(m_box, 0);
  take();
  show(m_box, 1);
  take();
  show(m_box, 2);
  take();
  show(trash, 0);
  take();
  show(m_box, 1);
  m_doc->m_nLockUpdate = 1;
  take();
  m_doc->m_nLockUpdate = 0;
  CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 1;  // select only
  take();
  CDBSystem::m_con_perm = perms[0];
  CDBSystem::m_cab_perm = perms[1];
  CDBSystem::m_pic_perm = perms[2];
  g_pDBSystem->m_bDBLock = 1;
  take();
  g_pDBSystem->m_bDBLock = 0;
  m_doc->CloseConstruction(0);
  take();
  ExpectCommandStates(rows, got);
}

// The display-mode items carry the check mark of the view's mode; the file
// list item carries none.
TEST_P(PhotoCommandTest, DisplayModeItemsAreCheckedByTheViewsMode) {
  m_doc->SetCurrentCab(m_box);
  const UINT items[] = {32784, 32785, 32786, 59410, 33070};
  for (int mode = 0; mode <= 4; mode++) {
    m_view->SetViewMode(mode);
    m_view->LoadCabinet(m_box, 0);
    for (int i = 0; i < 5; i++) {
      CCmdUI ui;
      ui.m_nID = items[i];
      ui.DoUpdate(m_doc, FALSE);
      EXPECT_EQ(i == mode ? 1 : 0, ui.m_nCheck) << "mode " << mode << ", command " << items[i];
    }
  }
  CCmdUI files;
  files.m_nID = 32815;
  files.DoUpdate(m_doc, FALSE);
  EXPECT_EQ(-1, files.m_nCheck);
}

// Linking a drawing chosen in the drawing manager to the selected photos:
// the link is stored and the photo's thumbnail shows the drawing mark; the
// photo not selected keeps the mark of no drawing.
TEST_P(PhotoCommandTest, LinkingADrawingStoresTheLinkAndShowsTheMark) {
  const std::string plan = DataFile("plan.jpg").string();
  exifjpeg::Save(plan, exifjpeg::Encode(64, 48, 2));
  CDraft* drawing = m_doc->m_pCon->CreateDra("平面図");
  ASSERT_NE(nullptr, drawing);
  drawing->Init();
  ASSERT_GT(drawing->AddDraft(win::ToWindowsPath(plan).c_str()), 0);
  drawing->Exit();
  // Links name their photos by GUID.
  for (const char* pic : {"9001", "9002"})
    Exec((std::string("UPDATE PICTURE SET 写真GUID = 'guid-") + pic + "' WHERE PIC_RECNO = " + pic).c_str());
  m_doc->SetCurrentCab(m_box);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  const int item = t.GetItemData(0) == 9002 ? 0 : 1;
  t.SetIsItemSelected(item, 1);
  m_hook->AnswerPropertySheet([](CWnd* w) {
    auto* sheet = static_cast<CDraftSheet*>(w);
    CThumbnail* drawings = sheet->m_pageConstruction.GetThumbnail();
    EXPECT_EQ(1, drawings->GetCount());
    drawings->ClearSelectItem();
    drawings->SetIsItemSelected(0, 1);
    return AfxTestHook::Click(sheet, IDOK);
  });
  m_hook->AnswerMessageBox(IDYES, "リンクします");
  m_view->SendMessage(WM_COMMAND, 32924);
  EXPECT_EQ(0u, m_hook->PendingAnswers());
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM DRAFTLINK WHERE 写真GUID = 'guid-9002'"));
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM DRAFTLINK WHERE 写真GUID = 'guid-9001'"));
  EXPECT_EQ(0, t.GetSelectIcon(item)) << "the drawing mark";
  m_view->LoadCabinet(m_box, 0);
  for (int i = 0; i < t.GetCount(); i++) {
    t.SetIsReqImage(i, 1);
    NM_THUMBVIEW nm{};
    nm.hdr.hwndFrom = t.GetSafeHwnd();
    nm.hdr.idFrom = IDC_VIEW_THUMBS;
    nm.hdr.code = (UINT)THN_REQUESTIMAGE;
    nm.index = i;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&nm);
    EXPECT_EQ(t.GetItemData(i) == 9002 ? 0 : 1, t.GetSelectIcon(i)) << "after a new load, item " << i;
  }
}

// The view's own commands over the states that decide them. Columns: a
// large thumbnails, none selected; b one selected; c small thumbnails, one
// selected and right-clicked; d one selected under a bulk update; e with the
// database restricted; f by a user who may only read; g the photo held by
// another client; h the construction narrowed to key photos; i the list with
// a whole row selected; j the list with one cell; k the file list.
TEST_P(PhotoCommandTest, TheViewsCommandsAreEnabledByTheirRules) {
  struct Row {
    UINT id;
    const char* states;  // a b c d e f g h i j k
  };
  const Row rows[] = {
      {57635, "01100011110"},  // cut: a selection while idle, unrestricted, delete right
      {32820, "00000000010"},  // clear cells: cells, not whole rows, in the list
      // submit and key photo: thumbnails selected (the current or selected
      // row of the list or the file list selects its own), none held or
      // closed to the user, not narrowed to key photos
      {32850, "01111000111"},
      {62519, "01111000111"},
      {34882, "01100001000"},  // first photo class: thumbnail modes, none held, idle, unrestricted
      {32853, "00100000000"},  // title edit: small thumbnails, one selected, idle, rights
      {32893, "01101011100"},  // sort into boxes: whole rows or thumbnails, idle, all rights
      {33061, "01111111111"},  // mail: a photo selected, in every mode
  };
  Client& other = Connect();
  Use(*m_client);
  const int perms[3] = {CDBSystem::m_con_perm, CDBSystem::m_cab_perm, CDBSystem::m_pic_perm};
  CConstruction* con = m_doc->m_pCon;
  const int treeMode = con->GetTreeDspMode();
  m_doc->SetCurrentCab(m_box);
  auto show = [&](int mode, bool select) {
    m_view->SetViewMode(PV_LARGE);
    m_view->LoadCabinet(m_box, 0);
    m_view->ClearThumbnailSelection();
    m_view->SetViewMode(mode);
    if (select) {
      m_view->m_thumbs.SetIsItemSelected(0, 1);
      m_view->m_thumbs.SetListIndex(0);
      m_view->m_nRClickedItem = 0;
    }
  };
  TABITEM* tab = new TABITEM;
  tab->strKey = tab->strCaption = "着手前･完成";
  m_doc->m_aryTabs.Add(tab);
  std::string got[std::size(rows)];  // each command's states, one a step
  auto take = [&] { TakeCommandStates(m_view, rows, got); };
  show(PV_LARGE, false);
  take();
  show(PV_LARGE, true);
  take();
  show(PV_SMALL, true);
  take();
  show(PV_LARGE, true);
  m_doc->m_nLockUpdate = 1;
  take();
  m_doc->m_nLockUpdate = 0;
  g_pDBSystem->m_bDBLock = 1;
  take();
  g_pDBSystem->m_bDBLock = 0;
  CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 1;  // select only
  take();
  CDBSystem::m_con_perm = perms[0];
  CDBSystem::m_cab_perm = perms[1];
  CDBSystem::m_pic_perm = perms[2];
  {
    Use(other);
    CPicture held((long)m_view->m_thumbs.GetItemData(0), nullptr, other.pdb);
    ASSERT_EQ(1, held.SetLock());
    Use(*m_client);
    take();
    Use(other);
    held.ClearLock();
    Use(*m_client);
  }
  con->SetTreeDspMode(treeMode | 0x02);
  take();
  con->SetTreeDspMode(treeMode);
  show(PV_LIST, false);
  m_view->m_grid.SelectRow(1, 1);
  take();
  m_view->m_grid.MoveCurrent(1, 2);
  take();
  show(PV_FILES, false);
  m_view->m_files.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  take();
  ExpectCommandStates(rows, got);
}

// Select all takes every photo: the list's rows from the first, or every
// thumbnail.
TEST_P(PhotoCommandTest, SelectAllTakesEveryPhotoInTheListAndTheThumbnails) {
  for (int mode : {PV_LIST, PV_LARGE}) {
    m_view->SetViewMode(mode);
    m_view->LoadCabinet(m_box, 0);
    m_view->SelectAllPictures();
    CDWordArray ids;
    EXPECT_EQ(2, m_view->GetSelectedPictureIds(ids)) << mode;
  }
}

// An image command that leaves the photos where they are brings the view in
// step with its box without filling it anew: the current photo stays
// current, a photo that came into the box meanwhile is shown, and the
// thumbnails already shown keep their images.
TEST_P(PhotoCommandTest, ImageCommandsKeepTheCurrentPhotoAndShowPhotosAddedMeanwhile) {
  const PhotoToolDialogs saved = g_toolDialogs;
  g_toolDialogs.JpegConv = [](CWnd*, CBCabinet*, CArray<long, long&>&) { return (int)IDOK; };
  for (long pic : {9001L, 9002L}) {
    const std::string file = "p" + std::to_string(pic) + ".jpg";
    exifjpeg::Save(DataFile(file).string(), exifjpeg::Encode(40, 30, 2));
    Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored(file) + "' WHERE PIC_RECNO = " + std::to_string(pic)).c_str());
  }
  m_doc->SetCurrentCab(m_box);
  long fresh = 9100;
  for (int mode : {PV_SMALL, PV_LARGE, PV_LIST, PV_FILES}) {
    m_view->SetViewMode(mode);
    m_view->LoadCabinet(m_box, 0);
    const int before = m_view->GetPictureCount();
    ASSERT_GE(before, 2) << mode;
    CThumbnail& t = m_view->m_thumbs;
    if (mode == PV_LIST) {
      m_view->m_grid.SelectRow(2, 2);
      m_view->m_grid.SetRow(2);
    } else if (mode == PV_FILES) {
      m_view->m_files.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
      t.SetListIndex(1);
      t.SetIsItemSelected(1, 1);
    }
    ASSERT_EQ(1, m_view->GetCurrentIndex()) << mode;
    IPictureDisp* image = mode == PV_SMALL ? t.GetListImage(0) : nullptr;
    if (mode == PV_SMALL) {
      ASSERT_NE(nullptr, image);
    }
    InsertPicture(++fresh, m_con, m_box, {});
    Exec(("UPDATE PICTURE SET PIC_SORT = 1000 WHERE PIC_RECNO = " + std::to_string(fresh)).c_str());
    m_view->SendMessage(WM_COMMAND, 32930);
    EXPECT_EQ(before + 1, m_view->GetPictureCount()) << mode;
    const int shown = mode == PV_LIST    ? m_view->m_grid.GetRows() - 1
                      : mode == PV_FILES ? m_view->m_files.GetItemCount()
                                         : t.GetCount();
    EXPECT_EQ(before + 1, shown) << mode;
    EXPECT_EQ(1, m_view->GetCurrentIndex()) << mode;
    if (mode == PV_SMALL) {
      EXPECT_EQ(image, t.GetListImage(0)) << "the first thumbnail was made again";
      EXPECT_EQ(fresh, t.GetItemData(t.GetCount() - 1));
    }
  }
  g_toolDialogs = saved;
}

// The tooltip over the thumbnails: its delays come from the options (16-bit
// values), the thumbnails get their four marks, and the mouse over the
// thumbnails names the item under it, outside the list and the file list.
TEST_P(PhotoCommandTest, TooltipFollowsTheOptionsAndTheItemUnderTheMouse) {
  const int init = MainOption.m_nTooltipInit, autopop = MainOption.m_nTooltipAuto;
  MainOption.m_nTooltipInit = 0x10000 + 700;
  MainOption.m_nTooltipAuto = 9000;
  m_view->SetupTooltip();
  MainOption.m_nTooltipInit = init;
  MainOption.m_nTooltipAuto = autopop;
  EXPECT_EQ(700, m_view->Tooltip().GetDelayTime(TTDT_INITIAL));
  EXPECT_EQ(9000, m_view->Tooltip().GetDelayTime(TTDT_AUTOPOP));
  EXPECT_EQ(1200, m_view->Tooltip().GetMaxTipWidth());
  for (int slot = 0; slot < 4; slot++) EXPECT_NE(nullptr, m_view->m_thumbs.GetListIcon(slot)) << slot;

  CThumbnail& t = m_view->m_thumbs;
  auto moveOver = [&](int item) {
    RECT rc;
    EXPECT_TRUE(t.GetItemRect(rc, item));
    MSG msg{};
    msg.hwnd = t.GetSafeHwnd();
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    m_view->PreTranslateMessage(&msg);
  };
  for (int mode : {PV_LARGE, PV_SMALL, PV_LIST, PV_FILES}) {
    m_view->SetViewMode(PV_LARGE);
    m_view->LoadCabinet(m_box, 0);
    m_view->m_nTooltipItem = -1;
    m_view->SetViewMode(mode);
    if (mode == PV_LIST || mode == PV_FILES) {
      // The thumbnails keep their items, hidden.
      moveOver(1);
      EXPECT_EQ(-1, m_view->m_nTooltipItem) << mode;
      continue;
    }
    moveOver(1);
    EXPECT_EQ(1, m_view->m_nTooltipItem) << mode;
    CString tip;
    m_view->Tooltip().GetText(tip, &t);
    EXPECT_NE(-1, tip.Find("内部ファイル名")) << mode << ": " << (LPCTSTR)tip;
    // Scrolling takes the tip down.
    NMHDR hdr{t.GetSafeHwnd(), IDC_VIEW_THUMBS, (UINT)THN_TOPINDEXCHANGED};
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&hdr);
    EXPECT_EQ(-1, m_view->m_nTooltipItem) << mode;
  }
}

INSTANTIATE_ON_BOTH_ENGINES(PhotoCommandTest);

TEST(PhotoViewTooltip, TextNamesColoursSizeAndFile) {
  struct Case {
    int colour;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{1, "MONO"}, {4, "16"}, {8, "256"}, {16, "High color"}, {24, "True color"},
                                         {32, "True color"}, {2, "不明"}}) {
    CString t = CQvDBMainView::TooltipText("橋脚", "image/jpeg", c.colour, 4000, 3000, 1025,
                                           "%Pic%\\0001\\P0000001.JPG", FALSE);
    EXPECT_EQ(0, t.Find(CString("ﾀｲﾄﾙ    橋脚\nMIME    image/jpeg\n色数     ") + c.text + "\n")) << (LPCTSTR)t;
  }
  // Bytes round up to whole KB; the internal name is the stored file's own.
  CString unsorted = CQvDBMainView::TooltipText("x", "image/jpeg", 24, 640, 480, 1025, "%Pic%\\0001\\P1.JPG", TRUE);
  EXPECT_STREQ("MIME    image/jpeg\n色数     True color\n解像度  640x480\nサイズ   2KB\n内部ファイル名\nP1.JPG", unsorted);
}

// The unsorted box tree: boxes dragged within it, never into the construction.
namespace {

class UnsortedTreeTest : public PanesTest {
 protected:
  void SetUp() override {
    PanesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MainOption.m_bMoveCheck = 0;
    g_pDBSystem->SetNoFillingCab();
    m_doc->m_pNoFilling = CDBSystem::GetNoFillingCab();
    ASSERT_NE(m_doc->m_pNoFilling, nullptr);
    if (!m_doc->m_pNoFilling->RootCab()) m_doc->m_pNoFilling->Init(1, 1);
    if (!m_doc->m_pNoFilling->RootCab()) m_doc->m_pNoFilling->CreateCab("未整理");
    CCabinet* root = m_doc->m_pNoFilling->RootCab();
    ASSERT_NE(root, nullptr);
    m_u1 = (int)root->CreateCab("未整理1", 0)->ID();
    m_u2 = (int)root->CreateCab("未整理2", 0)->ID();
    m_ext = static_cast<CExtView*>(RUNTIME_CLASS(CExtView)->CreateObject());
    ASSERT_TRUE(m_ext->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 500, 200, 590), &m_frame, 3, nullptr));
    m_doc->AddView(m_ext);
    m_ext->OnInitialUpdate();
    m_ext->Rebuild();
    m_ext->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_WINDOW));
    ASSERT_NE(m_ext->FindCabItem(m_u1), nullptr);
  }
  // Drags the box's item with the mouse onto the target's item.
  void Drag(CView* from, CTreeCtrl& fromTree, HTREEITEM item, CView* to, CTreeCtrl& toTree, HTREEITEM target,
            DWORD keys) {
    CRect rc, at;
    ASSERT_TRUE(toTree.GetItemRect(target, &at, TRUE));
    CPoint drop = at.CenterPoint();
    toTree.ClientToScreen(&drop);
    to->ScreenToClient(&drop);
    m_hook->AnswerDragDrop(to->GetSafeHwnd(), drop, keys);
    ASSERT_TRUE(fromTree.GetItemRect(item, &rc, TRUE));
    NMNOTIFYTREE n{};
    n.hdr.hwndFrom = fromTree.GetSafeHwnd();
    n.hdr.idFrom = fromTree.GetDlgCtrlID();
    n.x = rc.CenterPoint().x;
    n.y = rc.CenterPoint().y;
    n.hdr.code = (UINT)NTN_LBUTTONDOWN;
    from->SendMessage(WM_NOTIFY, n.hdr.idFrom, (LPARAM)&n);
    n.hdr.code = (UINT)NTN_MOUSEMOVE;
    n.flags = MK_LBUTTON;
    n.x += 20;
    from->SendMessage(WM_NOTIFY, n.hdr.idFrom, (LPARAM)&n);
  }
  void TearDown() override {
    // The unsorted construction belongs to this test's connection.
    if (m_doc) m_doc->m_pNoFilling = nullptr;
    if (g_pDBSystem) g_pDBSystem->DeleteNoFillingCab();
    PanesTest::TearDown();
  }
  std::string Parent(int box) { return Value("SELECT CAB_PARENT FROM CABINET WHERE CAB_RECNO = " + std::to_string(box)); }
  CExtView* m_ext = nullptr;
  int m_u1 = 0, m_u2 = 0;
};

}  // namespace

TEST_P(UnsortedTreeTest, ABoxDraggedWithShiftBecomesTheTargetsChild) {
  CTreeCtrl& t = m_ext->GetTreeCtrl();
  Drag(m_ext, t, m_ext->FindCabItem(m_u1), m_ext, t, m_ext->FindCabItem(m_u2), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(std::to_string(m_u2), Parent(m_u1)) << m_hook->PendingAnswers();
  HTREEITEM moved = m_ext->FindCabItem(m_u1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(m_ext->FindCabItem(m_u2), t.GetParentItem(moved));
}

TEST_P(UnsortedTreeTest, BoxesDoNotCrossBetweenUnsortedAndConstructionTrees) {
  std::string before = Parent(m_u1);
  m_tree->BuildTree();
  // An unsorted box dropped on a construction's box, and the other way.
  Drag(m_ext, m_ext->GetTreeCtrl(), m_ext->FindCabItem(m_u1), m_tree, m_tree->GetTreeCtrl(),
       m_tree->FindCabItem(m_box), MK_LBUTTON);
  Drag(m_tree, m_tree->GetTreeCtrl(), m_tree->FindCabItem(m_box), m_ext, m_ext->GetTreeCtrl(),
       m_ext->FindCabItem(m_u2), MK_LBUTTON);
  EXPECT_EQ(before, Parent(m_u1));
  EXPECT_EQ(std::to_string(m_doc->m_pCon->RootID()), Parent(m_box));
  for (auto& r : m_hook->Shown())
    if (r.kind == AfxShownRecord::DragDrop) {
      EXPECT_EQ(0u, r.type) << "a refused drop shows no effect";
    }
}

TEST_P(UnsortedTreeTest, ABoxOfTheConstructionDraggedWithShiftBecomesTheTargetsChild) {
  CCabinet* b = m_doc->m_pCon->RootCab()->CreateCab("箱B", 0);
  ASSERT_NE(b, nullptr);
  int nb = (int)b->ID();
  m_tree->BuildTree();
  CTreeCtrl& t = m_tree->GetTreeCtrl();
  Drag(m_tree, t, m_tree->FindCabItem(nb), m_tree, t, m_tree->FindCabItem(m_box), MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(std::to_string(m_box), Parent(nb));
}

// The rules that tell the unsorted boxes apart: with an unsorted box current,
// the commands for sorted boxes are grey, and the others follow whether the
// unsorted tree is active (its background) or greyed.
// An unsorted box has no list and no cards: asking for them gives the
// default mode of the options, and large thumbnails when that is one of
// them too.
TEST_P(UnsortedTreeTest, ListAndCardsGiveTheDefaultModeInAnUnsortedBox) {
  const int savedDefault = MainOption.m_nViewMode;
  m_doc->SetCurrentCab(m_u1);
  m_view->LoadCabinet(m_u1, 0);
  struct Case {
    int asked, byDefault, shown;
  } cases[] = {
      {PV_LIST, PV_MEDIUM, PV_MEDIUM}, {PV_CARD, PV_SMALL, PV_SMALL}, {PV_LIST, PV_CARD, PV_LARGE},
      {PV_CARD, PV_LIST, PV_LARGE},    {PV_FILES, PV_LIST, PV_FILES}, {PV_SMALL, PV_LIST, PV_SMALL},
  };
  for (const Case& c : cases) {
    m_view->SetViewMode(PV_MEDIUM);
    MainOption.m_nViewMode = c.byDefault;
    m_view->SetViewMode(c.asked);
    EXPECT_EQ(c.shown, m_view->GetViewMode()) << "asked " << c.asked << ", default " << c.byDefault;
  }
  MainOption.m_nViewMode = savedDefault;
}

TEST_P(UnsortedTreeTest, CommandsOnAnUnsortedBoxFollowItsTree) {
  ASSERT_NE(g_toolDialogs.CabProp, nullptr);
  ASSERT_NE(g_toolDialogs.MarkJump, nullptr);
  struct Row {
    UINT id;
    const char* states;  // sorted box, unsorted box with its tree active, the same with the tree greyed
  };
  const Row rows[] = {
      {32772, "110"},  // add a box: the box rights, or an active tree
      {32776, "100"},  // box information: sorted boxes only (the unsorted pane has its own)
      {32778, "110"},  // photos from files: an active tree
      {32784, "111"},  // large thumbnails: any box
      {32791, "100"},  // search: sorted
      {32888, "100"},  // mark and jump: sorted
      {32897, "110"},  // reload the box: an active tree
      {33070, "100"},  // cards: sorted
      {59410, "100"},  // list: sorted
  };
  std::string got[3];
  auto take = [&](int column) {
    for (const Row& r : rows) {
      CCmdUI ui;
      ui.m_nID = r.id;
      ui.DoUpdate(m_doc, FALSE);
      got[column] += ui.m_bEnabled ? '1' : '0';
    }
  };
  m_doc->SetCurrentCab(m_box);
  take(0);
  m_doc->SetCurrentCab(m_u1);
  ASSERT_TRUE(m_doc->IsNoFillingCab(m_u1));
  take(1);
  m_ext->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_BTNFACE));
  take(2);
  m_ext->GetTreeCtrl().SetBkColor(::GetSysColor(COLOR_WINDOW));
  for (size_t i = 0; i < std::size(rows); i++) {
    std::string states;
    for (const std::string& column : got) states += column[i];
    EXPECT_EQ(rows[i].states, states) << "command " << rows[i].id;
  }
}

INSTANTIATE_ON_BOTH_ENGINES(UnsortedTreeTest);

// ---- editing on the thumbnails, cut in the list, the unsorted tree's trash and bulk add ----------

TEST(PhotoViewZones, PressPointsFallIntoTheItemsParts) {
  using V = CQvDBMainView;
  V::ItemMetrics plain;
  plain.width = 150;
  plain.height = 160;
  plain.labelHeight = 40;
  plain.labelLines = 2;
  V::ItemMetrics noLabel = plain;
  noLabel.labelLines = 0;
  V::ItemMetrics sub = plain;
  sub.subBoxMode = TRUE;
  V::ItemMetrics subPhoto = sub;
  subPhoto.subBoxPhoto = TRUE;
  V::ItemMetrics card = subPhoto;
  card.card = TRUE;
  card.labelLeft = 250;
  struct Case {
    const char* what;
    V::ItemMetrics m;
    int x, y, zones;
  };
  const Case cases[] = {
      {"drawing icon", plain, 20, 15, V::kZoneIcon},
      {"drawing icon of an item further on", plain, 150 + 20, 160 + 15, V::kZoneIcon},
      {"right of the icon", plain, 60, 15, 0},
      {"label lines", plain, 75, 100, V::kZoneLabel},
      {"just above the label lines", plain, 75, 90, 0},
      {"no label lines", noLabel, 75, 140, 0},
      {"jump corner of an own photo", sub, 140, 20, V::kZoneJump},
      {"no jump outside sub-box mode", plain, 140, 20, 0},
      {"a sub-box photo's icon sits lower", subPhoto, 30, 35, V::kZoneIcon},
      {"a sub-box photo's jump corner", subPhoto, 130, 40, V::kZoneJump},
      {"card: jump left of its label", card, 240, 20, V::kZoneJump},
      {"card: plain icon even for a sub-box photo", card, 20, 15, V::kZoneIcon},
      {"outside the control", plain, -5, 15, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.zones, V::PressZones(c.m, c.x, c.y)) << c.what;
}

namespace {

class ThumbEditTest : public BoxMenuTest {
 protected:
  void SetUp() override {
    BoxMenuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_savedTitles = MainOption.m_pThumbTitle;
    m_titles.RemoveAll();
    for (const char* f : {"写真タイトル", "写真区分", "工種", "写真タイトル"}) m_titles.Add(f);
    MainOption.m_pThumbTitle = &m_titles;
    Exec("UPDATE PICTURE SET \"写真タイトル\" = '橋台' WHERE PIC_RECNO = 9001");
  }
  void TearDown() override {
    MainOption.m_pThumbTitle = m_savedTitles;
    BoxMenuTest::TearDown();
  }
  LRESULT Notify(int code, int index, int x = 0, int y = 0, short button = 1, int row = 0, const char* text = "") {
    NM_THUMBVIEW nm{};
    nm.hdr.hwndFrom = m_view->m_thumbs.GetSafeHwnd();
    nm.hdr.idFrom = IDC_VIEW_THUMBS;
    nm.hdr.code = (UINT)code;
    nm.index = index;
    nm.x = x;
    nm.y = y;
    nm.button = button;
    nm.gridRow = row;
    nm.gridCol = 1;
    nm.text = text;
    return m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&nm);
  }
  // The box in large items, drawn: the control makes the grids as it draws
  // the items and asks for their values.
  CThumbnail& ShowLargeItems() {
    m_view->SetViewMode(PV_LARGE);
    m_view->LoadCabinet(m_box, 0);
    CThumbnail& t = m_view->m_thumbs;
    t.Invalidate();
    t.UpdateWindow();
    return t;
  }
  void Click(CPoint pt) {
    Notify(THN_MOUSEDOWN, -1, pt.x, pt.y);
    Notify(THN_MOUSEUP, -1, pt.x, pt.y);
  }
  std::string Title(long pic) {
    return Value("SELECT COALESCE(\"写真タイトル\", '') FROM PICTURE WHERE PIC_RECNO = " + std::to_string(pic));
  }
  bool OtherCanLock(Client& other, long id) {
    Use(other);
    CPicture pic(id, nullptr, other.pdb);
    bool took = pic.SetLock() == 1 && pic.IsLock(0) == 1;
    if (took) pic.ClearLock();
    Use(*m_client);
    return took;
  }
  size_t Menus() const {
    size_t n = 0;
    for (auto& r : m_hook->Shown()) n += r.kind == AfxShownRecord::PopupMenu;
    return n;
  }
  CStringArray m_titles;
  CStringArray* m_savedTitles = nullptr;
};

}  // namespace

TEST_P(ThumbEditTest, ASecondClickInTheLabelEditsItAndStoresTheStandardForm) {
  Client& other = Connect();
  Use(*m_client);
  m_view->SetViewMode(PV_SMALL);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  ASSERT_EQ(2, t.GetCount());
  EXPECT_STREQ("橋台", t.GetList(0));
  // A point of the first item's label lines, and one on its picture.
  CRect item;
  ASSERT_TRUE(t.GetItemRect(item, 0));
  CPoint label(item.CenterPoint().x, item.bottom - 12), picture(item.CenterPoint().x, item.top + 30);
  ASSERT_EQ(0, t.HitTest(label.x, label.y));
  ASSERT_TRUE(CQvDBMainView::PressZones(m_view->MetricsAt(0), label.x, label.y) & CQvDBMainView::kZoneLabel);
  ASSERT_FALSE(CQvDBMainView::PressZones(m_view->MetricsAt(0), picture.x, picture.y) & CQvDBMainView::kZoneLabel);
  t.SetIsItemSelected(0, 1);
  Click(picture);
  Click(picture);
  EXPECT_FALSE(t.IsEditing()) << "clicks on the picture only select";
  Click(label);
  ASSERT_TRUE(t.IsEditing());
  EXPECT_FALSE(OtherCanLock(other, 9001)) << "the edited photo is held";
  t.GetLabelEdit().SetWindowText("ＡＢＣ１２ｹｲｻﾝ");
  t.HideEdit();
  EXPECT_FALSE(t.IsEditing());
  EXPECT_EQ("ABC12ケイサン", Title(9001));
  EXPECT_STREQ("ABC12ケイサン", t.GetList(0));
  EXPECT_TRUE(OtherCanLock(other, 9001)) << "released when the edit ends";
  // A double click opens no editor on its release.
  Notify(THN_DBLCLICK, -1, label.x, label.y);
  Notify(THN_MOUSEUP, -1, label.x, label.y);
  EXPECT_FALSE(t.IsEditing());
}

// A command that works on the photos' fields first ends an edit in place,
// so the typed text is stored before the command reads the photos.
TEST_P(ThumbEditTest, BulkUpdateEndsTheLabelEditBeforeItsDialog) {
  m_view->SetViewMode(PV_SMALL);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  CRect item;
  ASSERT_TRUE(t.GetItemRect(item, 0));
  CPoint label(item.CenterPoint().x, item.bottom - 12), picture(item.CenterPoint().x, item.top + 30);
  t.SetIsItemSelected(0, 1);
  Click(picture);
  Click(label);
  ASSERT_TRUE(t.IsEditing());
  t.GetLabelEdit().SetWindowText("新題");
  static CThumbnail* s_thumbs;
  static int s_editingAtDialog;
  s_thumbs = &t;
  s_editingAtDialog = -1;
  g_toolDialogs.BatchUpdate = [](CWnd*, CConstruction*, int, int, int*, CArray<PICTUPDATE, PICTUPDATE&>*) {
    s_editingAtDialog = s_thumbs->IsEditing() ? 1 : 0;
    return (int)IDCANCEL;
  };
  m_view->SendMessage(WM_COMMAND, 32780);
  EXPECT_EQ(0, s_editingAtDialog);
  EXPECT_FALSE(t.IsEditing());
  EXPECT_EQ("新題", Title(9001));
}

// Turned photos are shown afresh and stay selected, the first of them current.
TEST_P(ThumbEditTest, TurnedPhotosStaySelected) {
  m_view->SetViewMode(PV_SMALL);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  ASSERT_EQ(2, t.GetCount());
  t.SetIsItemSelected(1, 1);
  g_toolDialogs.PicRotate = [](CWnd*, CBCabinet*, CArray<long, long&>&, int, int) { return (int)IDOK; };
  m_view->SendMessage(WM_COMMAND, 32909);
  CDWordArray ids;
  ASSERT_EQ(1, m_view->GetSelectedPictureIds(ids));
  EXPECT_EQ((DWORD)t.GetItemData(1), ids[0]);
  EXPECT_EQ(1, m_view->GetCurrentIndex());
}

TEST_P(ThumbEditTest, TheTitleEditCommandRefusesHeldPhotosAndFieldsThatAreNotTyped) {
  m_view->SetViewMode(PV_SMALL);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  auto enabled = [&] {
    CCmdUI ui;
    ui.m_nID = 32853;
    ui.DoUpdate(m_view, TRUE);
    return ui.m_bEnabled;
  };
  t.SetIsItemSelected(1, 1);
  m_view->m_nRClickedItem = 1;
  EXPECT_TRUE(enabled());
  t.SetIsItemSelected(0, 1);
  EXPECT_FALSE(enabled()) << "one item only";
  t.SetIsItemSelected(0, 0);
  // Another client holds the photo: its name is given and nothing opens.
  Client& other = Connect();
  Use(other);
  CPicture held(9002, nullptr, other.pdb);
  ASSERT_EQ(1, held.SetLock());
  Use(*m_client);
  m_view->SendMessage(WM_COMMAND, 32853);
  EXPECT_FALSE(t.IsEditing());
  EXPECT_NE(std::string::npos, Shown().find("が編集中のため、参照以外の編集操作はできません。")) << Shown();
  Use(other);
  held.ClearLock();
  Use(*m_client);
  // The photo class is chosen from its menu; a work kind the list may not
  // change only beeps.
  int savedKinds = MainOption.m_bNoEditKosyu;
  MainOption.m_bNoEditKosyu = 1;
  struct Case {
    const char* field;
    size_t menus;
    bool edits;
  } cases[] = {{"写真区分", 1, false}, {"工種", 0, false}, {"写真タイトル", 0, true}};
  for (const Case& c : cases) {
    m_titles.SetAt(3, c.field);
    m_hook->Clear();
    m_view->SendMessage(WM_COMMAND, 32853);
    EXPECT_EQ(c.menus, Menus()) << c.field;
    EXPECT_EQ(c.edits, (bool)t.IsEditing()) << c.field;
    t.HideEditEscape();
  }
  MainOption.m_bNoEditKosyu = savedKinds;
}

// A class change run as a task shows the new class in the items' grids
// once it ends, without another reload of the box.
TEST_P(ThumbEditTest, ClassChangeTaskRefreshesTheItemGrids) {
  CThumbnail& t = ShowLargeItems();
  ASSERT_NE(nullptr, t.GetItemGrid(0));
  EXPECT_STREQ("", t.GetGridValue(0, 1, 1));
  CPhotoDragBlock node;
  MakePhotoNode(node, 9001, m_con, m_box);
  ASSERT_TRUE(m_doc->StartKindChange(m_box, node, "完成"));
  for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  EXPECT_EQ("完成", Value("SELECT 写真区分 FROM PICTURE WHERE PIC_RECNO = 9001"));
  t.Invalidate();
  t.UpdateWindow();
  EXPECT_STREQ("橋台", t.GetGridValue(0, 0, 1));  // still photo 9001's item
  EXPECT_STREQ("完成", t.GetGridValue(0, 1, 1));
}

TEST_P(ThumbEditTest, ItemGridsAreFilledWhenShownAndEditedInPlace) {
  CThumbnail& t = ShowLargeItems();
  ASSERT_NE(nullptr, t.GetItemGrid(0));
  EXPECT_STREQ("橋台", t.GetGridValue(0, 0, 1));
  EXPECT_STREQ("写真区分", t.GetGridValue(0, 1, 0));
  // The title typed into the first item's grid is stored at once.
  EXPECT_EQ(0, Notify(THN_TABLESTARTEDIT, 0, 0, 0, 1, 0));
  EXPECT_TRUE(t.GetIsItemSelected(0));
  EXPECT_EQ(0, t.GetListIndex());
  EXPECT_EQ(0, Notify(THN_TABLEENDEDIT, 0, 0, 0, 1, 0, "橋脚の配筋"));
  EXPECT_EQ("橋脚の配筋", Title(9001));
  EXPECT_STREQ("橋脚の配筋", t.GetGridValue(0, 0, 1));
  // The class row opens the class menu instead of an editor.
  m_hook->Clear();
  EXPECT_NE(0, Notify(THN_TABLESTARTEDIT, 1, 0, 0, 1, 1));
  EXPECT_EQ(1u, Menus());
  // A photo another client holds is not edited.
  Client& other = Connect();
  Use(other);
  CPicture held(9002, nullptr, other.pdb);
  ASSERT_EQ(1, held.SetLock());
  Use(*m_client);
  EXPECT_NE(0, Notify(THN_TABLESTARTEDIT, 1, 0, 0, 1, 0));
  EXPECT_NE(std::string::npos, Shown().find("が編集中のため")) << Shown();
  Use(other);
  held.ClearLock();
  Use(*m_client);
}

TEST_P(ThumbEditTest, CutInTheListMovesCellValuesAndWholeRows) {
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  int title = Column("写真タイトル");
  ASSERT_GT(title, 0);
  CExGridCtrl& g = m_view->m_grid;
  // One cell: copied, then cleared after the question; pasted into the next row.
  g.MoveCurrent(1, title);
  m_hook->AnswerMessageBox(IDYES, "選択された項目を削除します");
  m_view->SendMessage(WM_COMMAND, ID_EDIT_CUT);
  EXPECT_EQ("", Title(9001)) << Shown();
  EXPECT_TRUE(::IsClipboardFormatAvailable(g_cfClipboardCells & 0xFFFF));
  g.MoveCurrent(2, title);
  m_view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
  EXPECT_EQ("橋台", Title(9002));
  // A whole row: its photo goes to the clipboard and into the trash box, unasked.
  m_hook->Clear();
  g.SelectRow(2, 2);
  m_view->SendMessage(WM_COMMAND, ID_EDIT_CUT);
  for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  EXPECT_EQ(std::to_string(m_doc->m_pCon->TrashBoxID()), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9002"))
      << Shown();
  EXPECT_EQ(std::to_string(m_box), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"));
  EXPECT_TRUE(::IsClipboardFormatAvailable(g_cfDragPicture & 0xFFFF));
  EXPECT_EQ("", Shown()) << "cut asks nothing before the trash";
}

TEST_P(ThumbEditTest, CardsListTheirPhotosDrawingsInTheirStrips) {
  Exec("UPDATE PICTURE SET 写真GUID = '{6A1E0C52-0000-4000-8000-000000009002}' WHERE PIC_RECNO = 9002");
  {
    CCabinet* box = m_doc->FindCab(m_box);
    ASSERT_NE(box, nullptr);
    box->Init(1);
    CPicture* linked = box->FindByIDPic(9002);
    ASSERT_NE(linked, nullptr);
    linked->Init(1);
    std::unique_ptr<CDraft> drawing(linked->CreateDra("平面図"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_NE(linked->CreateDlk(drawing.get(), NULL), nullptr);
    linked->Exit();
  }
  CStringArray cardFields;
  cardFields.Add("写真タイトル");
  cardFields.Add("工種");
  CStringArray* savedCards = MainOption.m_pCardList;
  int savedMode = MainOption.m_bCardDraMode, savedView = MainOption.m_nCardView;
  MainOption.m_pCardList = &cardFields;
  MainOption.m_bCardDraMode = 1;
  MainOption.m_nCardView = 0;
  m_view->SetViewMode(PV_CARD);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  t.Invalidate();
  t.UpdateWindow();
  CListCtrl* none = t.GetDraListCtrl(0);
  CListCtrl* strip = t.GetDraListCtrl(1);
  EXPECT_STREQ("橋台", t.GetGridValue(0, 0, 1));
  EXPECT_STREQ("工種", t.GetGridValue(0, 1, 0));
  if (none && strip) {
    EXPECT_EQ(0, none->GetItemCount());
    ASSERT_EQ(1, strip->GetItemCount());
    EXPECT_STREQ("平面図", strip->GetItemText(0, 0));
    // The drawing has no image file: its row still shows a picture.
    LVITEM row = {};
    row.mask = LVIF_IMAGE;
    row.iItem = 0;
    ASSERT_TRUE(strip->GetItem(&row));
    EXPECT_GE(row.iImage, 0);
    CImageList* pictures = t.GetDraImageList(1);
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(1, pictures->GetImageCount());
    // Asked again for the card's values, the strip is rebuilt, not added to.
    t.RelloadGridData();
    EXPECT_EQ(1, strip->GetItemCount());
  } else {
    ADD_FAILURE() << "the cards have no drawing strips";
  }
  MainOption.m_pCardList = savedCards;
  MainOption.m_bCardDraMode = savedMode;
  MainOption.m_nCardView = savedView;
}

INSTANTIATE_ON_BOTH_ENGINES(ThumbEditTest);

// A construction whose boxes list their sub-boxes' photos after their own:
// box B holds two photos, its sub-box B1 two more.
namespace {

class SubBoxTest : public ThumbEditTest {
 protected:
  void SetUp() override {
    ThumbEditTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (long id : {9201L, 9202L}) InsertPicture(id, m_con, m_b, {});
    for (long id : {9203L, 9204L}) InsertPicture(id, m_con, m_b1, {});
    Exec("UPDATE PICTURE SET PIC_SORT = PIC_RECNO WHERE PIC_RECNO > 9200");
    m_savedTreeMode = m_doc->m_pCon->GetTreeDspMode();
    m_doc->m_pCon->SetTreeDspMode(m_savedTreeMode | 0x10);
    m_doc->SetCurrentCab(m_b);
  }
  void TearDown() override {
    if (m_doc && m_doc->m_pCon) m_doc->m_pCon->SetTreeDspMode(m_savedTreeMode);
    ThumbEditTest::TearDown();
  }
  std::vector<long> Items() {
    std::vector<long> ids;
    for (int i = 0; i < m_view->m_thumbs.GetCount(); i++) ids.push_back(m_view->m_thumbs.GetItemData(i));
    return ids;
  }
  int m_savedTreeMode = 0;
};

}  // namespace

// Photos dragged over the list of box B may land before its first sub-box
// photo or after the last row, never among the sub-box photos after it.
TEST_P(SubBoxTest, TheListRefusesDropsAmongTheSubBoxPhotos) {
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_b, 0);
  CExGridCtrl& g = m_view->m_grid;
  ASSERT_EQ(5, g.GetRows());
  ASSERT_EQ(9203, (long)g.GetCellData(3, 0)) << "the box's own photos come first";
  PhotoBlockSource block(9201, m_con, m_b);
  COleDataObject data(&block);
  auto at = [&](int row, int dy) {
    CRect cell;
    g.GetCellRect(cell, row, 1);
    CPoint p(cell.CenterPoint().x, cell.CenterPoint().y + dy);
    g.ClientToScreen(&p);
    m_view->ScreenToClient(&p);
    return p;
  };
  struct Case {
    const char* where;
    int row, dy;
    DROPEFFECT effect;
  } cases[] = {
      {"an own photo", 1, 0, DROPEFFECT_LINK},
      {"the first sub-box photo", 3, 0, DROPEFFECT_LINK},
      {"a later sub-box photo", 4, 0, DROPEFFECT_NONE},
      {"below the last row", 4, 60, DROPEFFECT_LINK},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.effect, m_view->OnDragOver(&data, 0, at(c.row, c.dy)) & ~DROPEFFECT_SCROLL) << c.where;
  m_view->OnDragLeave();
}

// A refresh puts a photo another user added to box B among its own photos,
// before the sub-box photos, and fills the items' field grids again from
// their photos.
TEST_P(SubBoxTest, RefreshKeepsOwnPhotosFirstAndFillsTheItemGridsAgain) {
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_b, 0);
  CThumbnail& t = m_view->m_thumbs;
  t.Invalidate();
  t.UpdateWindow();
  ASSERT_NE(nullptr, t.GetItemGrid(0));
  EXPECT_EQ((std::vector<long>{9201, 9202, 9203, 9204}), Items());
  EXPECT_STREQ("", t.GetGridValue(0, 0, 1));
  InsertPicture(9205, m_con, m_b, {});
  Exec("UPDATE PICTURE SET PIC_SORT = 9205 WHERE PIC_RECNO = 9205");
  Exec("UPDATE PICTURE SET \"写真タイトル\" = '護岸' WHERE PIC_RECNO = 9201");
  m_view->RefreshCabinet();
  EXPECT_EQ((std::vector<long>{9201, 9202, 9205, 9203, 9204}), Items());
  EXPECT_STREQ("護岸", t.GetGridValue(0, 0, 1));
}

INSTANTIATE_ON_BOTH_ENGINES(SubBoxTest);

// The list: rows read as they come into sight, each holding its photo; the
// colours of values by their row; the end of a cell edit.
namespace {

class ListEditTest : public ThumbEditTest {
 protected:
  void SetUp() override {
    ThumbEditTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_savedKouCheck = CDBSystem::m_KouCheck;
    m_savedNoEdit = MainOption.m_bNoEditKosyu;
  }
  void TearDown() override {
    CDBSystem::m_KouCheck = m_savedKouCheck;
    MainOption.m_bNoEditKosyu = m_savedNoEdit;
    ThumbEditTest::TearDown();
  }
  std::string Field(long pic, const char* name) {
    return Value(std::string("SELECT COALESCE(\"") + name + "\", '') FROM PICTURE WHERE PIC_RECNO = " +
                 std::to_string(pic));
  }
  void AddPhotos(int n) {
    for (long id = 9101; id < 9101 + n; id++) InsertPicture(id, m_con, m_box, {});
    Exec(("UPDATE PICTURE SET PIC_SORT = PIC_RECNO WHERE CAB_RECNO = " + std::to_string(m_box)).c_str());
  }
  COLORREF Text() const { return ::GetSysColor(COLOR_WINDOWTEXT); }
  int m_savedKouCheck = 0, m_savedNoEdit = 0;
};

}  // namespace

TEST_P(ListEditTest, RowsAreReadAsTheyComeIntoSightAndHoldTheirPhotos) {
  AddPhotos(40);
  Client& other = Connect();
  Use(other);
  CPicture held(9002, nullptr, other.pdb);
  ASSERT_EQ(1, held.SetLock());
  Use(*m_client);
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  CExGridCtrl& g = m_view->m_grid;
  const int title = Column("写真タイトル"), last = g.GetRows() - 1;
  ASSERT_GT(title, 0);
  ASSERT_EQ(42, last);
  ASSERT_TRUE(g.IsRowVisible(2));
  ASSERT_FALSE(g.IsRowVisible(last));
  // A row out of sight has its number and photo, nothing read.
  EXPECT_EQ(0, g.GetIsRequestValue(1, title));
  EXPECT_STREQ("橋台", g.GetTextMatrix(1, title));
  EXPECT_EQ(1, g.GetIsRequestValue(last, title));
  EXPECT_STREQ("42", g.GetTextMatrix(last, 0));
  EXPECT_EQ(9140, g.GetCellData(last, 0));
  EXPECT_FALSE(OtherCanLock(other, 9001)) << "a row shown holds its photo";
  EXPECT_TRUE(OtherCanLock(other, 9140)) << "a row not shown does not";
  // The row of a photo another client holds is greyed and keeps its values.
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), g.GetCellBackColor(2, title));
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), g.GetCellBackColor(1, title));
  CString typed = "橋脚";
  EXPECT_FALSE(m_view->EndCellEdit(2, title, typed));
  EXPECT_EQ("", Title(9002));
  // Nor do cells written by the view itself (paste, clearing) reach it.
  EXPECT_FALSE(m_view->EditField(2, title, "橋脚"));
  EXPECT_EQ("", Title(9002));
  // Scrolled into sight, the row is asked for as it is drawn.
  g.SetTopRow(last);
  g.Invalidate();
  g.UpdateWindow();
  EXPECT_EQ(0, g.GetIsRequestValue(last, title));
  EXPECT_FALSE(OtherCanLock(other, 9140));
  // Given back with the box.
  m_view->LoadCabinet(m_b, 0);
  EXPECT_TRUE(OtherCanLock(other, 9001));
  EXPECT_TRUE(OtherCanLock(other, 9140));
  Use(other);
  held.ClearLock();
  Use(*m_client);
}

TEST_P(ListEditTest, WorkKindsAreRedWhenTheClassDoesNotUseThemOrTheLevelAboveIsMissing) {
  CDBSystem::m_KouCheck = 1;
  // A class whose photos carry no work kind, and one that uses the first two levels.
  CPicPart parts;
  CString unused, used;
  for (INT_PTR i = 0; i < sitefields::aryPhotoSelect.GetSize(); i++) {
    const CString& cls = sitefields::aryPhotoSelect[i];
    if (unused.IsEmpty() && parts.GetRank("工種", "工事", cls) == 3) unused = cls;
    if (used.IsEmpty() && parts.GetRank("工種", "工事", cls) != 3 && parts.GetRank("種別", "工事", cls) != 3) used = cls;
  }
  const int kind = Column("工種"), sub = Column("種別");
  ASSERT_GT(kind, 0);
  ASSERT_EQ(kind + 1, sub) << "the levels follow each other";
  struct Case {
    const char* what;
    CString cls;
    const char* kind;
    const char* sub;
    bool kindValid, subValid;
  } cases[] = {
      {"class without work kinds", unused, "土工", "", false, true},
      {"level above empty", used, "", "掘削工", true, false},
      {"both levels", used, "土工", "掘削工", true, true},
  };
  m_view->SetViewMode(PV_LIST);
  CExGridCtrl& g = m_view->m_grid;
  int checked = 0;
  for (const Case& c : cases) {
    // The rank case needs a class of the standard that uses no work kind.
    if (c.cls.IsEmpty() && !c.kindValid) continue;
    checked++;
    Exec(("UPDATE PICTURE SET \"写真区分\" = '" + std::string((LPCTSTR)c.cls) + "', \"工種\" = '" + c.kind +
          "', \"種別\" = '" + c.sub + "' WHERE PIC_RECNO = 9001").c_str());
    m_view->LoadCabinet(m_box, 0);
    EXPECT_EQ(c.kindValid ? Text() : RGB(255, 0, 0), g.GetCellColor(1, kind)) << c.what;
    EXPECT_EQ(c.subValid ? Text() : RGB(255, 0, 0), g.GetCellColor(1, sub)) << c.what;
    EXPECT_EQ(c.kind, std::string((LPCTSTR)g.GetTextMatrix(1, kind))) << "shown as stored: " << c.what;
  }
  EXPECT_GE(checked, 2);
  // Work kinds set by the boxes are greyed.
  MainOption.m_bNoEditKosyu = 1;
  m_view->LoadCabinet(m_box, 0);
  EXPECT_EQ(RGB(232, 232, 232), g.GetCellBackColor(1, kind));
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), g.GetCellBackColor(1, Column("写真タイトル")));
}

TEST_P(ListEditTest, EndingACellEditConvertsStoresAndColoursTheValue) {
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  CExGridCtrl& g = m_view->m_grid;
  const SITEFIELDSINFO* date = nullptr;
  for (int i = 0; i < sitefields::fldPicture.GetSize() && !date; i++)
    if (sitefields::fldPicture.GetAt(i).Type() == SFT_DATE && !(sitefields::fldPicture.GetAt(i).Attr() & SFA_READONLY))
      date = &sitefields::fldPicture.GetAt(i);
  ASSERT_NE(nullptr, date);
  const int title = Column("写真タイトル"), dateCol = Column(date->Name()), key = Column("代表写真");
  const SITEFIELDSINFO& titleField = sitefields::fldPicture.GetAt(title - 1);
  const std::string tooLong(titleField.Size() + 4, 'A');
  struct Case {
    const char* what;
    int col;
    std::string typed, stored, message;
  } cases[] = {
      {"cut to the field's size", title, tooLong, tooLong.substr(0, titleField.Size()), "入力可能文字数を超えました"},
      {"a date that is none is emptied", dateCol, "2021/13/45", "", "の入力に誤りがあります"},
      {"a plain title", title, "橋台の配筋", "橋台の配筋", ""},
  };
  for (const Case& c : cases) {
    m_hook->Clear();
    CString text = c.typed.c_str();
    EXPECT_TRUE(m_view->EndCellEdit(1, c.col, text)) << c.what;
    EXPECT_EQ(c.stored, Field(9001, sitefields::fldPicture.GetAt(c.col - 1).Name())) << c.what;
    if (c.message.empty())
      EXPECT_EQ("", Shown()) << c.what;
    else
      EXPECT_NE(std::string::npos, Shown().find(c.message)) << c.what << ": " << Shown();
  }
  // Only a valid title goes into the field's history.
  CFieldHistoryItem* history = g_fieldHistory.GetItem(titleField.View(), 0);
  ASSERT_NE(nullptr, history);
  EXPECT_STREQ("橋台の配筋", history->GetText(0));
  EXPECT_EQ(Text(), g.GetCellColor(1, title));
  // A new class makes the main window reload the box and its tabs; another
  // field does not.
  auto reloads = [&] {
    MSG msg;
    int n = 0;
    while (::PeekMessage(&msg, m_frame.GetSafeHwnd(), 1034, 1034, PM_REMOVE)) n += msg.wParam == 400;
    return n;
  };
  reloads();
  const int cls = Column("写真区分");
  ASSERT_GT(cls, 0);
  CString text = "x";
  m_view->EndCellEdit(1, title, text);
  EXPECT_EQ(0, reloads());
  text = sitefields::aryPhotoSelect.GetSize() ? sitefields::aryPhotoSelect[0] : CString("着手前");
  m_view->EndCellEdit(1, cls, text);
  EXPECT_EQ(1, reloads());
  text = "";
  m_view->EndCellEdit(1, cls, text);
  EXPECT_EQ(1, reloads());
  // The key photo flag submits a photo not yet sorted, and leaves a photo
  // already in an album as it is.
  ASSERT_GT(key, 0);
  for (auto [before, after] : {std::pair<const char*, const char*>{"", "0"}, {"1", "1"}}) {
    Exec((std::string("UPDATE PICTURE SET \"写真整理フラグ\" = '") + before + "', \"代表写真\" = '' WHERE PIC_RECNO = 9002").c_str());
    m_view->LoadCabinet(m_box, 0);
    CString text = "1";
    EXPECT_TRUE(m_view->EndCellEdit(2, key, text));
    EXPECT_EQ("1", Field(9002, "代表写真"));
    EXPECT_EQ(after, Field(9002, "写真整理フラグ")) << "flag before: '" << before << "'";
  }
}

// Editing a cell starts on a second click of the same cell or on a key,
// and never on a photo another client holds or a field the list may not
// change.
TEST_P(ListEditTest, CellEditsStartOnlyWhereTheRowAndFieldAllowThem) {
  MainOption.m_bNoEditKosyu = 1;
  CExGridCtrl& g = m_view->m_grid;
  const int title = Column("写真タイトル"), kind = Column("工種");
  ASSERT_GT(title, 0);
  ASSERT_GT(kind, 0);
  Client& other = Connect();
  Use(other);
  CPicture held(9002, nullptr, other.pdb);
  ASSERT_EQ(1, held.SetLock());
  Use(*m_client);
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  struct Case {
    const char* what;
    int row, col, key;
    bool opens;
    const char* editorText;
  } cases[] = {
      {"a click keeps the text", 1, title, 0, true, "橋台"},
      {"a letter replaces it", 1, title, 'x', true, "x"},
      {"a photo another client holds", 2, title, 'x', false, ""},
      {"a work kind set by the boxes", 1, kind, 'x', false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.opens, !!m_view->BeginCellEdit(c.row, c.col, c.key)) << c.what;
    EXPECT_EQ(c.opens, !!g.GetVisibleCtrl()) << c.what;
    if (c.opens) {
      EXPECT_STREQ(c.editorText, g.GetControlText()) << c.what;
    }
    g.HideControl();
  }
  EXPECT_EQ("x", Title(9001)) << "closing the editor stores what it showed";
  EXPECT_EQ("", Title(9002));
  // The second plain click on the same data cell opens the editor.
  NM_EXGRIDVIEW nm;
  nm.hdr.hwndFrom = g.GetSafeHwnd();
  nm.hdr.idFrom = IDC_VIEW_GRID;
  nm.hdr.code = (UINT)EXGN_CLICKCELL;
  nm.row = 1;
  nm.col = title;
  nm.button = 1;
  nm.shift = 0;
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
  EXPECT_FALSE(g.GetVisibleCtrl());
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
  EXPECT_TRUE(g.GetVisibleCtrl());
  g.HideControl();
  // With Shift it only selects.
  nm.shift = 1;
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
  EXPECT_FALSE(g.GetVisibleCtrl());
  // A flag field is never typed into; Delete empties it at once.
  int flag = 0;
  for (int i = 0; i < sitefields::fldPicture.GetSize() && !flag; i++)
    if (sitefields::fldPicture.GetAt(i).Type() == SFT_FREE && !(sitefields::fldPicture.GetAt(i).Attr() & SFA_READONLY) &&
        sitefields::fldPicture.GetAt(i).Rank() >= 0)
      flag = i + 1;
  if (flag) {
    const char* name = sitefields::fldPicture.GetAt(flag - 1).Name();
    Exec((std::string("UPDATE PICTURE SET \"") + name + "\" = '1' WHERE PIC_RECNO = 9001").c_str());
    m_view->LoadCabinet(m_box, 0);
    EXPECT_FALSE(m_view->BeginCellEdit(1, flag, 'x'));
    EXPECT_FALSE(g.GetVisibleCtrl());
    EXPECT_TRUE(m_view->BeginCellEdit(1, flag, VK_DELETE));
    EXPECT_EQ("", Field(9001, name));
    EXPECT_STREQ("", g.GetTextMatrix(1, flag));
  }
  Use(other);
  held.ClearLock();
  Use(*m_client);
}

// The photo block of a drag from the list names the photos of whole rows
// alone, first to last.
TEST_P(ListEditTest, OnlyWholeRowsSelectedMakeAGridPhotoBlock) {
  AddPhotos(3);
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  CExGridCtrl& g = m_view->m_grid;
  const int title = Column("写真タイトル");
  struct Case {
    const char* what;
    std::function<void()> select;
    int marked;
    std::vector<long> block;
  } cases[] = {
      {"rows 2 to 4", [&] { g.SelectRow(2, 4); }, 3, {9002, 9101, 9102}},
      {"row 4 back to 2", [&] { g.SelectRow(4, 2); }, 3, {9002, 9101, 9102}},
      {"one cell", [&] { g.MoveCurrent(3, title); }, 0, {}},
      {"a block", [&] {
         // Shift and a click on another data cell.
         g.MoveCurrent(1, 1);
         CRect cell;
         ASSERT_TRUE(g.GetCellRect(cell, 2, 2));
         LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
         g.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
         g.SendMessage(WM_LBUTTONUP, MK_SHIFT, at);
       },
       -1, {}},
  };
  for (const Case& c : cases) {
    c.select();
    CByteArray rows;
    EXPECT_EQ(c.marked, m_view->GetGridSelectedRows(rows)) << c.what;
    HGLOBAL block = m_view->BuildGridPictureBlock();
    if (c.block.empty()) {
      EXPECT_EQ(nullptr, block) << c.what;
      if (block) ::GlobalFree(block);
      continue;
    }
    ASSERT_NE(nullptr, block) << c.what;
    CPhotoDragBlock node;
    ASSERT_TRUE(node.Attach(block));
    EXPECT_EQ(m_con, node.Header()->lCon);
    EXPECT_EQ(m_box, node.Header()->lCab);
    std::vector<long> ids;
    for (int i = 0; i < node.GetCount(); i++) ids.push_back((long)node.GetPic(i));
    EXPECT_EQ(c.block, ids) << c.what;
  }
}

// Rows dragged by their numbers offer their files to other programs too.
TEST_P(ListEditTest, ADragFromTheListOffersThePhotosFiles) {
  exifjpeg::Save(DataFile("p9001.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9001.jpg") + "' WHERE PIC_RECNO = 9001").c_str());
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  const int before = AfxGetLastDrag().drags;
  // A copy, so that the box shown stays as it is.
  DragFirstListRowOnto(m_b2, MK_LBUTTON | MK_CONTROL);
  if (HasFatalFailure()) return;
  ASSERT_EQ(0u, m_hook->PendingAnswers()) << "the drag did not start";
  const AfxDragRecord& drag = AfxGetLastDrag();
  EXPECT_EQ(before + 1, drag.drags);
  ASSERT_EQ(1u, drag.files.size());
  EXPECT_NE(std::string::npos, drag.files[0].find("p9001.jpg")) << drag.files[0];
  EXPECT_EQ(0u, drag.uriList.find("file://")) << drag.uriList;
  for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
}

TEST_P(ListEditTest, DraggingNearTheTopOrBottomScrollsTheViewByOneRow) {
  AddPhotos(80);
  const CRect area = m_view->DisplayRect();
  const CPoint top(area.left + 40, area.top + 5), bottom(area.left + 40, area.bottom - 5),
      middle(area.CenterPoint());
  // The list: one grid row at a time, never above the first.
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  CExGridCtrl& g = m_view->m_grid;
  ASSERT_EQ(1, g.GetTopRow());
  EXPECT_FALSE(m_view->AutoScroll(middle));
  EXPECT_FALSE(m_view->AutoScroll(top));
  EXPECT_TRUE(m_view->AutoScroll(bottom));
  EXPECT_EQ(2, g.GetTopRow());
  EXPECT_TRUE(m_view->AutoScroll(top));
  EXPECT_EQ(1, g.GetTopRow());
  g.SetTopRow(g.GetRows() - 1);
  while (m_view->AutoScroll(top)) {}
  EXPECT_EQ(1, g.GetTopRow());
  // Dragged over the view, a block of the box's own photos shows a move,
  // marked as scrolling while the list scrolls; the drop keeps the move.
  PhotoBlockSource block(9101, m_con, m_box);
  COleDataObject data(&block);
  EXPECT_EQ(DROPEFFECT_LINK, m_view->OnDragOver(&data, 0, middle));
  EXPECT_EQ(DROPEFFECT_LINK | DROPEFFECT_SCROLL, m_view->OnDragOver(&data, 0, bottom));
  EXPECT_EQ(2, g.GetTopRow());
  EXPECT_EQ(DROPEFFECT_LINK | DROPEFFECT_SCROLL, m_view->OnDragOver(&data, 0, top));
  EXPECT_EQ(DROPEFFECT_LINK, m_view->OnDragOver(&data, 0, top)) << "nothing left to scroll";
  m_view->OnDragLeave();
  // Thumbnails: a row of items at a time.
  m_view->SetViewMode(PV_SMALL);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  const int cols = t.GetVisibleCols();
  ASSERT_GT(cols, 0);
  ASSERT_LT(t.GetVisibleRows() * cols, t.GetCount());
  EXPECT_FALSE(m_view->AutoScroll(top));
  EXPECT_TRUE(m_view->AutoScroll(bottom));
  EXPECT_EQ(cols, t.GetTopIndex());
  EXPECT_TRUE(m_view->AutoScroll(top));
  EXPECT_EQ(0, t.GetTopIndex());
  int turns = 0;
  while (m_view->AutoScroll(bottom) && turns < 200) turns++;
  EXPECT_GE(t.GetTopIndex() + t.GetVisibleRows() * cols, t.GetCount()) << "stops with the last items in sight";
}

// Closing the construction leaves the list its header row alone, scrolled
// to the top, and removes every thumbnail.
TEST_P(ListEditTest, ClosingTheConstructionEmptiesTheListAndTheThumbnails) {
  AddPhotos(40);
  m_view->SetViewMode(PV_SMALL);
  m_view->LoadCabinet(m_box, 0);
  m_view->SetViewMode(PV_LIST);
  CExGridCtrl& g = m_view->m_grid;
  ASSERT_EQ(43, g.GetRows());
  ASSERT_EQ(42, m_view->m_thumbs.GetCount());
  g.SetTopRow(30);
  m_doc->CloseConstruction(0);
  EXPECT_EQ(0, m_view->GetCurrentCabID());
  EXPECT_EQ(1, g.GetRows());
  EXPECT_EQ(1, g.GetTopRow());
  EXPECT_EQ(0, m_view->m_thumbs.GetCount());
}

// The file list reads a photo when its row is asked for, once for all its
// columns, and keeps what it read until it is filled again.
TEST_P(ListEditTest, FileListReadsOnlyTheRowsItIsAskedFor) {
  AddPhotos(30);
  exifjpeg::Save(DataFile("p9002.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9002.jpg") + "' WHERE PIC_RECNO = 9002").c_str());
  m_view->SetViewMode(PV_FILES);
  m_view->LoadCabinet(m_box, 0);
  CListCtrl& files = m_view->m_files;
  ASSERT_EQ(32, files.GetItemCount());
  auto cachedRows = [&] {
    int n = 0;
    for (int r = 0; r < 32; r++) {
      bool any = false;
      for (auto& column : m_view->m_aFileText) any = any || !column[r].IsEmpty();
      n += any;
    }
    return n;
  };
  // Only rows the list has drawn are read.
  EXPECT_LT(cachedRows(), 10) << "filling reads no photo";
  EXPECT_TRUE(m_view->m_aFileText[0][31].IsEmpty());
  EXPECT_STREQ("p9002.jpg", files.GetItemText(1, 0));
  EXPECT_EQ(9002, m_view->m_lFileInfoPic);
  EXPECT_EQ(0, files.GetItemText(1, 2).Find("40 X 30"));
  EXPECT_STREQ("p9002.jpg", m_view->m_aFileText[0][1]);
  // A photo without a file: five spaces, kept like any text.
  EXPECT_STREQ("     ", files.GetItemText(0, 2));
  EXPECT_STREQ("     ", m_view->m_aFileText[2][0]);
  // The first cell's icon is the shell's icon of the file's type.
  LVITEM row{};
  row.mask = LVIF_IMAGE;
  row.iItem = 1;
  ASSERT_TRUE(files.GetItem(&row));
  SHFILEINFO info;
  ASSERT_NE(0u, ::SHGetFileInfo("x.jpg", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  EXPECT_EQ(info.iIcon, row.iImage);
  EXPECT_EQ(info.iIcon, m_view->m_aFileIcon[1]);
  // The selected row names its photo.
  files.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CDWordArray ids;
  ASSERT_EQ(1, m_view->GetSelectedPictureIds(ids));
  EXPECT_EQ(9002u, ids[0]);
  m_view->LoadCabinet(m_box, 0);
  EXPECT_TRUE(m_view->m_aFileText[0][1].IsEmpty()) << "filled again, nothing is kept";
  // A double click opens the information sheet at its row.
  int shownAt = -1;
  m_hook->AnswerPropertySheet([&](CWnd* w) {
    if (auto* sheet = dynamic_cast<CPshPicProp*>(w)) shownAt = sheet->m_nIndex;
    return IDCANCEL;
  });
  NMITEMACTIVATE act{};
  act.hdr.hwndFrom = files.GetSafeHwnd();
  act.hdr.idFrom = IDC_VIEW_FILES;
  act.hdr.code = (UINT)NM_DBLCLK;
  act.iItem = 4;
  m_view->SendMessage(WM_NOTIFY, IDC_VIEW_FILES, (LPARAM)&act);
  EXPECT_EQ(4, shownAt);
  // Return opens it at the selected row; other keys do not.
  files.SetItemState(6, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  NMLVKEYDOWN key{};
  key.hdr.hwndFrom = files.GetSafeHwnd();
  key.hdr.idFrom = IDC_VIEW_FILES;
  key.hdr.code = (UINT)LVN_KEYDOWN;
  for (WORD vk : {(WORD)VK_SPACE, (WORD)VK_RETURN}) {
    m_hook->Clear();
    shownAt = -1;
    m_hook->AnswerPropertySheet([&](CWnd* w) {
      if (auto* sheet = dynamic_cast<CPshPicProp*>(w)) shownAt = sheet->m_nIndex;
      return IDCANCEL;
    });
    key.wVKey = vk;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_FILES, (LPARAM)&key);
    EXPECT_EQ(vk == VK_RETURN ? 6 : -1, shownAt) << vk;
  }
  m_hook->Clear();
}

// An image asked for while the photo information sheet is open refreshes
// the sheet: a drawing linked meanwhile shows on its drawing page.
TEST_P(ListEditTest, AnImageRequestRefreshesTheOpenInformationSheet) {
  Exec("UPDATE PICTURE SET 写真GUID = '{6A1E0C52-0000-4000-8000-000000009001}' WHERE PIC_RECNO = 9001");
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_box, 0);
  EXPECT_EQ(nullptr, CQvDBMainView::OpenPicPropSheet());
  bool found = false;
  INT_PTR before = -1, after = -1;
  m_hook->AnswerPropertySheet([&](CWnd* w) {
    found = CQvDBMainView::OpenPicPropSheet() == w;
    auto* sheet = dynamic_cast<CPshPicProp*>(w);
    if (!sheet) return IDCANCEL;
    before = sheet->m_draftPage.m_arDraft.GetSize();
    CPicture* linked = m_doc->FindCab(m_box)->FindByIDPic(9001);
    if (!linked) return IDCANCEL;
    linked->Init(1);
    std::unique_ptr<CDraft> drawing(linked->CreateDra("平面図"));
    if (drawing) linked->CreateDlk(drawing.get(), NULL);
    linked->Exit();
    Notify(THN_REQUESTIMAGE, 0);
    after = sheet->m_draftPage.m_arDraft.GetSize();
    return IDCANCEL;
  });
  m_view->ShowPictureInfoAt(0, 0, -1);
  EXPECT_TRUE(found);
  EXPECT_EQ(0, before);
  EXPECT_EQ(1, after);
}

INSTANTIATE_ON_BOTH_ENGINES(ListEditTest);

// The unsorted boxes are reloaded when the user who changed them is the
// one the network bar names (by default this user), and only then; the
// notices of that change leave the queue.
TEST_P(UnsortedTreeTest, TheUnsortedReloadTimerReloadsForTheUserNamed) {
  MainDocument registered(m_doc);
  CString id, name;
  CDBSystem::GetCurUser(id);
  CDBSystem::GetCurName(name);
  struct Case {
    const char* who;
    int reloaded;
  } cases[] = {{"someone-else", 0}, {name, 1}};
  for (const Case& c : cases) {
    m_hook->Clear();
    QvApp()->m_strUnsortedUser = c.who;
    CDBSystem::QueUserMsg(c.who, 0, 0x100000, "", id);
    EXPECT_EQ(c.reloaded, QvApp()->OnUnsortedReloadTimer()) << c.who;
    EXPECT_EQ(c.reloaded ? 1u : 0u, m_hook->Shown().size()) << c.who;
    if (c.reloaded) {
      EXPECT_EQ("未整理箱の内容が変更されました。\n未整理箱を再ロードします。", m_hook->Shown().at(0).text);
    }
    EXPECT_EQ(c.reloaded ? "0" : "1",
              Value("SELECT COUNT(*) FROM USERTABLE WHERE USER_ID = '" + std::string(id) + "' AND USER_SUBNO > 0"))
        << c.who;
    QvApp()->RemoveQueuedMessages(0x100000);
  }
  QvApp()->m_strUnsortedUser.Empty();
}

TEST_P(UnsortedTreeTest, BulkAddAppliesTheTextLastUsedInTheBoxTree) {
  auto enabled = [&] {
    CCmdUI ui;
    ui.m_nID = ID_EXT_BULKADD;
    ui.DoUpdate(m_ext, TRUE);
    return ui.m_bEnabled;
  };
  m_ext->m_nContextCab = m_u1;
  EXPECT_FALSE(enabled()) << "no text yet";
  m_tree->m_strMultiAdd = "\"工区A\"(\"橋台\",\"橋脚\")";
  ASSERT_TRUE(enabled());
  m_ext->SendMessage(WM_COMMAND, ID_EXT_BULKADD);
  std::string a = Value("SELECT CAB_RECNO FROM CABINET WHERE CAB_NAME = '工区A'");
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(std::to_string(m_u1), Parent(std::stoi(a)));
  EXPECT_EQ("2", Value("SELECT COUNT(*) FROM CABINET WHERE CAB_PARENT = " + a));
}

// The unsorted tree's add command: a box named after the date under the
// right-clicked box, logged under the unsorted boxes.
TEST_P(UnsortedTreeTest, AddingNamesTheBoxAfterTheDateAndLogsItUnderTheUnsortedBoxes) {
  const int savedDateName = MainOption.m_bUseDateName;
  MainOption.m_bUseDateName = 1;
  std::vector<std::string> log;
  static std::vector<std::string>* s_log;
  s_log = &log;
  g_pfnWriteLog = [](const char* text) { s_log->push_back(text); };
  m_ext->m_nContextCab = m_u2;
  m_ext->SendMessage(WM_COMMAND, ID_EXT_ADDCAB);
  g_pfnWriteLog = nullptr;
  MainOption.m_bUseDateName = savedDateName;
  time_t now = time(nullptr);
  struct tm tmv;
  localtime_r(&now, &tmv);
  char name[64];
  snprintf(name, sizeof name, "%4d年%02d月%02d日", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM CABINET WHERE CAB_PARENT = " + std::to_string(m_u2) +
                       " AND CAB_NAME = '" + name + "'"));
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(std::string("未整理箱へ") + name + "の写真箱を追加しました。", log[0]);
}

// A photo deleted in an unsorted box goes into the unsorted boxes' own
// trash, like any other, and is not deleted at once.
TEST_P(UnsortedTreeTest, DeletingInAnUnsortedBoxMovesThePhotosIntoItsOwnTrash) {
  CConstruction* unsorted = m_doc->m_pNoFilling;
  if (!unsorted->TrashBox()) GTEST_SKIP() << "the unsorted construction has no trash box here";
  InsertPicture(9102, unsorted->ID(), m_u1, {});
  const int savedTrashCheck = MainOption.m_bTrashCheck;
  MainOption.m_bTrashCheck = 0;
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_u1, 0);
  ASSERT_EQ(m_u1, m_view->GetCurrentCabID());
  ASSERT_EQ(1, m_view->m_thumbs.GetCount());
  m_view->m_thumbs.SetIsItemSelected(0, 1);
  m_view->DeleteSelectedPictures(TRUE);
  EXPECT_EQ(std::to_string(unsorted->TrashBoxID()), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9102"));
  EXPECT_EQ(0, m_view->m_thumbs.GetCount());
  EXPECT_EQ(std::to_string(m_box), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"));
  MainOption.m_bTrashCheck = savedTrashCheck;
}

TEST_P(UnsortedTreeTest, EmptyingTheUnsortedTrashDeletesOnlyItsPhotos) {
  CConstruction* unsorted = m_doc->m_pNoFilling;
  if (!unsorted->TrashBox()) GTEST_SKIP() << "the unsorted construction has no trash box here";
  int trash = (int)unsorted->TrashBoxID();
  InsertPicture(9101, unsorted->ID(), trash, {});
  InsertPicture(9102, unsorted->ID(), m_u1, {});
  auto enabled = [&] {
    CCmdUI ui;
    ui.m_nID = ID_EXT_EMPTYTRASH;
    ui.DoUpdate(m_ext, TRUE);
    return ui.m_bEnabled;
  };
  m_ext->m_nContextCab = m_u1;
  EXPECT_FALSE(enabled()) << "only on the trash box";
  m_ext->m_nContextCab = trash;
  ASSERT_TRUE(enabled());
  std::vector<std::string> log;
  static std::vector<std::string>* s_log;
  s_log = &log;
  g_pfnWriteLog = [](const char* text) { s_log->push_back(text); };
  m_hook->AnswerMessageBox(IDOK, "ごみ箱に含まれる写真を削除します");
  m_ext->SendMessage(WM_COMMAND, ID_EXT_EMPTYTRASH);
  g_pfnWriteLog = nullptr;
  EXPECT_EQ(1u, log.size());
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 9101"));
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM PICTURE WHERE PIC_RECNO = 9102"));
  EXPECT_EQ(std::to_string(m_box), Value("SELECT CAB_RECNO FROM PICTURE WHERE PIC_RECNO = 9001"));
  EXPECT_FALSE(enabled()) << "an empty trash";
}

// Sorting into the boxes of the work kinds with the automatic title: the
// photo lands in its box at the end of it, and its title is made from the
// box unless the options keep the one it has.
TEST_P(PhotoCommandTest, SortedPhotosTakeTheTitleOfTheirNewBoxAsTheOptionsSay) {
  struct Case {
    int autoTitle, titleUpd;
    const char* title;
    const char* expected;
  };
  const Case cases[] = {
      {6, 0, "橋台", "道路土工"},  // renewed: the box's name
      {6, 1, "橋台", "橋台"},      // a title of its own is kept
      {6, 1, "", "道路土工"},        // an empty one is made
      {-1, 0, "橋台", "橋台"},     // no title to make: kept
      {0, 0, "橋台", "橋台"},      // no automatic title
  };
  const int savedAuto = MainOption.m_nAutoTitle, savedUpd = MainOption.m_nTitleUpd;
  long id = 9100;
  for (const Case& c : cases) {
    id++;
    InsertPicture(id, m_con, m_box, {"道路土工"});
    Field(id, "写真タイトル", c.title);
    MainOption.m_nAutoTitle = c.autoTitle;
    MainOption.m_nTitleUpd = c.titleUpd;
    m_view->LoadCabinet(m_box, 0);
    m_view->ClearThumbnailSelection();
    for (int i = 0; i < m_view->m_thumbs.GetCount(); i++)
      if (m_view->m_thumbs.GetItemData(i) == id) m_view->m_thumbs.SetIsItemSelected(i, 1);
    m_hook->AnswerMessageBox(IDYES, "1件の写真を振分けます");
    EXPECT_EQ(1, m_view->SortIntoBoxes()) << id;
    const std::string target = Value("SELECT CAB_RECNO FROM CABINET WHERE CAB_NAME = '道路土工'");
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(target, Get(id, "CAB_RECNO")) << id;
    EXPECT_EQ(std::to_string(id - 9100), Get(id, "PIC_SORT")) << id;
    EXPECT_EQ(c.expected, Get(id, "写真タイトル")) << id;
  }
  MainOption.m_nAutoTitle = savedAuto;
  MainOption.m_nTitleUpd = savedUpd;
  EXPECT_EQ(std::to_string(m_box), Get(9001, "CAB_RECNO"));
}

// Mail of the selected photos: the stored files go unchanged with "変換なし"
// and when they already fit a size the user chose not to enlarge to;
// otherwise smaller copies go, which are gone once the mail has been handed
// over.
TEST_P(PhotoCommandTest, MailAttachesStoredFilesOrSmallerCopiesRemovedAfterwards) {
  namespace fs = std::filesystem;
  const fs::path outbox = DataFile("outbox/x").parent_path(), work = DataFile("work/x").parent_path();
  fs::remove(outbox / "x");
  fs::remove(work / "x");
  setenv("NX_MAIL_OUTBOX", outbox.c_str(), 1);
  setenv("NX_MAIL_PROGRAM", "", 1);
  // The settings go back however the test ends.
  struct Restore {
    std::string tmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    PhotoToolDialogs dialogs = g_toolDialogs;
    ~Restore() {
      if (tmp.empty()) unsetenv("TMPDIR");
      else setenv("TMPDIR", tmp.c_str(), 1);
      unsetenv("NX_MAIL_OUTBOX");
      unsetenv("NX_MAIL_PROGRAM");
      g_toolDialogs = dialogs;
    }
  } restore;
  setenv("TMPDIR", work.c_str(), 1);
  // The first photo has a Japanese name, whose extension was written
  // otherwise; the second has none.
  for (long pic : {9001L, 9002L}) {
    const std::string file = "p" + std::to_string(pic) + ".jpg";
    exifjpeg::Save(DataFile(file).string(), exifjpeg::Encode(640, 480, 2));
    Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored(file) + "', PIC_WIDTH = 640, PIC_HEIGHT = 480" +
          (pic == 9001 ? ", \"写真ファイル日本語名\" = 'C:\\photos\\bridge.JPG'" : "") +
          " WHERE PIC_RECNO = " + std::to_string(pic))
             .c_str());
  }
  static SIZE chosen;
  static int keep;
  g_toolDialogs.MailSize = [](CWnd*, SIZE* size, int* keepSmaller) {
    *size = chosen;
    *keepSmaller = keep;
    return (int)IDOK;
  };
  // The mail that was sent, and the body of its attachment of that name.
  auto mailed = [&]() -> std::string {
    std::string eml;
    for (auto& e : fs::directory_iterator(outbox)) {
      std::ifstream in(e.path(), std::ios::binary);
      eml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      fs::remove(e.path());
    }
    return eml;
  };
  auto part = [](const std::string& eml, const std::string& name) -> std::string {
    size_t at = eml.find("filename*=UTF-8''" + name);
    if (at == std::string::npos) return "";
    size_t start = eml.find("\r\n\r\n", at), end = eml.find("\r\n--", start);
    return eml.substr(start + 4, end - start - 4);
  };
  struct Case {
    SIZE size;
    int keepSmaller;
    bool copy;
  };
  const Case cases[] = {
      {{0, 0}, 0, false},      // "変換なし"
      {{320, 240}, 0, true},   // made smaller
      {{320, 240}, 1, true},   // larger than the size: made smaller all the same
      {{800, 600}, 1, false},  // fits, and is not to be enlarged
  };
  // Each photo goes under its Japanese name with the stored file's
  // extension, or under the stored file's name, never the work copy's.
  const char* const names[] = {"bridge.jpg", "p9002.jpg"};
  std::string original[2];
  for (const Case& c : cases) {
    chosen = c.size;
    keep = c.keepSmaller;
    m_view->LoadCabinet(m_box, 0);
    for (int i = 0; i < m_view->m_thumbs.GetCount(); i++) m_view->m_thumbs.SetIsItemSelected(i, 1);
    m_hook->Clear();
    EXPECT_EQ(2, m_view->MailSelectedPictures()) << c.size.cx << (m_hook->Last() ? m_hook->Last()->text : "");
    const std::string eml = mailed();
    for (int k = 0; k < 2; k++) {
      const std::string body = part(eml, names[k]);
      ASSERT_FALSE(body.empty()) << names[k] << ", size " << c.size.cx;
      if (original[k].empty()) original[k] = body;
      if (c.copy)
        EXPECT_LT(body.size(), original[k].size()) << names[k] << ", size " << c.size.cx;
      else
        EXPECT_EQ(original[k], body) << names[k] << ", size " << c.size.cx;
    }
    EXPECT_TRUE(fs::is_empty(work)) << "work copies left behind, size " << c.size.cx;
  }
}

// The photo menu: the class submenu lists the class tabs after the first in
// their order, and the key photo items stand at 10 and 11 for the standards
// that have key photos only; the menu of an unsorted box has neither.
TEST_P(ThumbEditTest, PhotoMenuListsTheClassesAndTheKeyPhotoItemsOfItsStandard) {
  if (m_doc->m_aryTabs.GetSize() == 0) m_doc->m_aryTabs.Add(new TABITEM);  // every class
  for (const char* name : {"着手前･完成", "施工状況"}) {
    TABITEM* tab = new TABITEM;
    tab->strKey = tab->strCaption = name;
    m_doc->m_aryTabs.Add(tab);
  }
  MainDocument registered(m_doc);
  CConstruction* con = m_doc->m_pCon;
  const int standard = con->m_nEnterKbn;
  for (int kbn : {0, 7, 8, 9, 10, 11}) {
    con->m_nEnterKbn = kbn;
    m_hook->AnswerPopupMenu(0);
    QvApp()->TrackContextMenu(0, 10, 10, m_view, FALSE);
    CMenu* photo = QvApp()->m_menuMain.GetSubMenu(0);
    ASSERT_NE(nullptr, photo);
    const bool key = kbn >= 8 && kbn <= 10;
    EXPECT_EQ(key ? 62519u : 32850u, photo->GetMenuItemID(10)) << kbn;
    EXPECT_EQ(key ? 62520u : 32875u, photo->GetMenuItemID(11)) << kbn;
    EXPECT_EQ(32850u, photo->GetMenuItemID(key ? 12 : 10)) << kbn;
    EXPECT_EQ(26u + (key ? 2 : 0), photo->GetMenuItemCount()) << kbn;
    CMenu* classes = photo->GetSubMenu(8);
    ASSERT_NE(nullptr, classes);
    ASSERT_EQ((UINT)m_doc->m_aryTabs.GetSize() - 1, classes->GetMenuItemCount());
    for (int i = 0; i + 1 < m_doc->m_aryTabs.GetSize(); i++) {
      CString text;
      classes->GetMenuString(i, text, MF_BYPOSITION);
      EXPECT_EQ((UINT)ID_PICKIND_FIRST + i, classes->GetMenuItemID(i));
      EXPECT_EQ(m_doc->m_aryTabs[i + 1]->strCaption, text);
    }
  }
  con->m_nEnterKbn = standard;
}

// Keys on the thumbnails run the commands only as far as their rules allow:
// nothing under a bulk update, Ctrl+C nothing in the trash box, Ctrl+V and
// Delete nothing without the rights they need.
TEST_P(ThumbEditTest, KeysOnTheThumbnailsRunOnlyWhatTheStateAllows) {
  CThumbnail& t = m_view->m_thumbs;
  auto key = [&](short code, short shift) {
    NM_THUMBVIEW nm{};
    nm.hdr.hwndFrom = t.GetSafeHwnd();
    nm.hdr.idFrom = IDC_VIEW_THUMBS;
    nm.hdr.code = (UINT)THN_KEYDOWN;
    nm.index = -1;
    nm.keyCode = code;
    nm.shift = shift;
    m_view->SendMessage(WM_NOTIFY, IDC_VIEW_THUMBS, (LPARAM)&nm);
    for (int turn = 0; QvApp()->GetTaskCount() > 0 && turn < 100; turn++) QvApp()->OnTaskTimer();
  };
  auto show = [&](int box) {
    m_tree->SelectCab(box);
    m_view->SetViewMode(PV_LARGE);
    m_view->LoadCabinet(box, 0);
    t.ClearSelectItem();
  };
  auto blockOnClipboard = [&] {
    bool have = false;
    if (m_view->OpenClipboard()) {
      have = ::IsClipboardFormatAvailable(g_cfDragPicture & 0xFFFF);
      ::CloseClipboard();
    }
    return have;
  };
  auto count = [&](int box) { return Value("SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = " + std::to_string(box)); };
  // A pasted photo is copied with its file.
  exifjpeg::Save(DataFile("p9001.jpg").string(), exifjpeg::Encode(40, 30, 2));
  Exec(("UPDATE PICTURE SET PIC_SAVEPATH = '" + Stored("p9001.jpg") + "' WHERE PIC_RECNO = 9001").c_str());
  const int trash = (int)m_doc->m_pCon->TrashBoxID();
  const int perms[3] = {CDBSystem::m_con_perm, CDBSystem::m_cab_perm, CDBSystem::m_pic_perm};
  auto readOnly = [&](bool on) {
    CDBSystem::m_con_perm = on ? 1 : perms[0];
    CDBSystem::m_cab_perm = on ? 1 : perms[1];
    CDBSystem::m_pic_perm = on ? 1 : perms[2];
  };
  ASSERT_TRUE(m_view->OpenClipboard());
  ::EmptyClipboard();
  ::CloseClipboard();

  show(m_box);
  m_doc->m_nLockUpdate = 1;
  key('A', 2);
  EXPECT_EQ(0, m_view->CountSelectedThumbnails()) << "a bulk update holds the view";
  m_doc->m_nLockUpdate = 0;
  key('A', 2);
  EXPECT_EQ(2, m_view->CountSelectedThumbnails());

  // Copy in the trash box puts nothing on the clipboard.
  Exec(("UPDATE PICTURE SET CAB_RECNO = " + std::to_string(trash) + " WHERE PIC_RECNO = 9002").c_str());
  show(trash);
  t.SetIsItemSelected(0, 1);
  key('C', 2);
  EXPECT_FALSE(blockOnClipboard());
  show(m_box);
  ASSERT_EQ(1, t.GetCount());
  ASSERT_EQ(9001, t.GetItemData(0));
  t.SetIsItemSelected(0, 1);
  key('C', 2);
  EXPECT_TRUE(blockOnClipboard());

  // Paste into another box needs the insert right.
  show(m_b1);
  readOnly(true);
  key('V', 2);
  EXPECT_EQ("0", count(m_b1));
  readOnly(false);
  key('V', 2);
  EXPECT_EQ("1", count(m_b1)) << Shown();

  // Delete needs the delete right, and asks before the photos go.
  show(m_box);
  t.SetIsItemSelected(0, 1);
  readOnly(true);
  key(VK_DELETE, 0);
  EXPECT_EQ("1", count(m_box));
  readOnly(false);
  m_hook->AnswerDialog(0, IDYES);
  key(VK_DELETE, 0);
  EXPECT_EQ("0", count(m_box)) << Shown();
  EXPECT_EQ("2", count(trash));
}

// The photo menu of an unsorted box is a menu of its own: the key photo
// items of the construction's standard do not come into it.
TEST_P(UnsortedTreeTest, PhotoMenuOfAnUnsortedBoxTakesNoKeyPhotoItems) {
  CMenu& menu = QvApp()->m_menuUnsorted;
  if (!menu.GetSafeHmenu()) menu.LoadMenu(IDR_POPUP_UNSORTED);
  MainDocument registered(m_doc);
  const int standard = m_doc->m_pCon->m_nEnterKbn;
  m_doc->m_pCon->m_nEnterKbn = 8;
  m_doc->SetCurrentCab(m_u1);
  CMenu* photo = menu.GetSubMenu(0);
  ASSERT_NE(nullptr, photo);
  const UINT items = photo->GetMenuItemCount();
  m_hook->AnswerPopupMenu(0);
  QvApp()->TrackContextMenu(0, 10, 10, m_view, FALSE);
  EXPECT_EQ(items, photo->GetMenuItemCount());
  for (UINT i = 0; i < photo->GetMenuItemCount(); i++) {
    EXPECT_NE(62519u, photo->GetMenuItemID((int)i)) << i;
    EXPECT_NE(62520u, photo->GetMenuItemID((int)i)) << i;
  }
  m_doc->m_pCon->m_nEnterKbn = standard;
  menu.DestroyMenu();  // before the framework's menu table goes at exit
}

// A right click selects the item under it alone unless it was selected
// already, makes it current and opens the photo menu; a press beside the
// items drops the selection and the current photo; under a bulk update a
// release does nothing.
TEST_P(ThumbEditTest, RightClickSelectsItsItemAndOpensThePhotoMenu) {
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_box, 0);
  CThumbnail& t = m_view->m_thumbs;
  ASSERT_EQ(2, t.GetCount());
  CRect r0, r1;
  ASSERT_TRUE(t.GetItemRect(r0, 0));
  ASSERT_TRUE(t.GetItemRect(r1, 1));
  auto right = [&](const CRect& r) {
    m_hook->AnswerPopupMenu(0);
    Notify(THN_MOUSEDOWN, -1, r.CenterPoint().x, r.CenterPoint().y, 2);
    Notify(THN_MOUSEUP, -1, r.CenterPoint().x, r.CenterPoint().y, 2);
  };
  auto selected = [&] {
    std::string s;
    for (int i = 0; i < t.GetCount(); i++) s += t.GetIsItemSelected(i) ? '1' : '0';
    return s;
  };
  t.SetIsItemSelected(0, 1);
  right(r1);
  EXPECT_EQ("01", selected());
  EXPECT_EQ(1, t.GetListIndex());
  EXPECT_EQ(1, m_view->m_nRClickedItem);
  EXPECT_EQ(1u, Menus());
  t.SetIsItemSelected(0, 1);
  right(r0);
  EXPECT_EQ("11", selected()) << "a selected item keeps the others";
  EXPECT_EQ(0, t.GetListIndex());
  EXPECT_EQ(2u, Menus());

  CRect client;
  t.GetClientRect(&client);
  const CPoint beside(client.right - 3, client.bottom - 3);
  ASSERT_EQ(-1, t.HitTest(beside.x, beside.y));
  Notify(THN_MOUSEDOWN, -1, beside.x, beside.y);
  EXPECT_EQ("00", selected());
  EXPECT_EQ(-1, t.GetListIndex());

  m_doc->m_nLockUpdate = 1;
  right(r1);
  m_doc->m_nLockUpdate = 0;
  EXPECT_EQ("00", selected());
  EXPECT_EQ(2u, Menus());
}

// The jump to a photo's own box from a box that lists its sub-boxes'
// photos: the tree selects the photo's box, and there the photo is the one
// selected and current.
TEST_P(SubBoxTest, JumpSelectsThePhotosOwnBoxAndThePhotoInIt) {
  m_tree->SelectCab(m_b);
  m_view->SetViewMode(PV_LARGE);
  m_view->LoadCabinet(m_b, 0);
  CThumbnail& t = m_view->m_thumbs;
  ASSERT_EQ((std::vector<long>{9201, 9202, 9203, 9204}), Items());
  t.EnsureVisible(3);
  CRect r;
  ASSERT_TRUE(t.GetItemRect(r, 3));
  m_hook->AnswerPopupMenu(0);
  Notify(THN_MOUSEDOWN, -1, r.CenterPoint().x, r.CenterPoint().y, 2);
  Notify(THN_MOUSEUP, -1, r.CenterPoint().x, r.CenterPoint().y, 2);
  CCmdUI ui;
  ui.m_nID = 33088;
  ui.DoUpdate(m_view, TRUE);
  ASSERT_TRUE(ui.m_bEnabled);
  m_view->SendMessage(WM_COMMAND, 33088);
  EXPECT_EQ(m_b1, m_doc->m_nCurCab);
  EXPECT_EQ(m_b1, m_view->GetCurrentCabID());
  ASSERT_EQ((std::vector<long>{9203, 9204}), Items());
  EXPECT_EQ(1, t.GetListIndex());
  EXPECT_EQ(1, m_view->CountSelectedThumbnails());
  EXPECT_TRUE(t.GetIsItemSelected(1));
  // Without the sub-box photos the command is not offered.
  m_doc->m_pCon->SetTreeDspMode(m_savedTreeMode & ~0x10);
  ui.DoUpdate(m_view, TRUE);
  EXPECT_FALSE(ui.m_bEnabled);
}

// Ctrl keys on the list select, copy, paste or cut and are consumed there;
// under a bulk update the list does nothing with them and lets them pass.
TEST_P(ThumbEditTest, CtrlKeysOnTheListAreConsumedOnlyWhenTheViewIsFree) {
  m_view->SetViewMode(PV_LIST);
  m_view->LoadCabinet(m_box, 0);
  CExGridCtrl& g = m_view->m_grid;
  ASSERT_EQ(3, g.GetRows());
  auto ctrl = [&](short code) {
    NM_EXGRIDVIEW nm;
    nm.hdr.hwndFrom = g.GetSafeHwnd();
    nm.hdr.idFrom = IDC_VIEW_GRID;
    nm.hdr.code = (UINT)EXGN_KEYDOWN;
    nm.keyCode = code;
    nm.shift = 2;
    return m_view->SendMessage(WM_NOTIFY, IDC_VIEW_GRID, (LPARAM)&nm);
  };
  CDWordArray ids;
  const int before = m_view->GetSelectedPictureIds(ids);  // the current row's photo
  ASSERT_LT(before, 2);
  m_doc->m_nLockUpdate = 1;
  EXPECT_EQ(0, ctrl('A'));
  m_doc->m_nLockUpdate = 0;
  EXPECT_EQ(before, m_view->GetSelectedPictureIds(ids));
  EXPECT_EQ(1, ctrl('A'));
  EXPECT_EQ(2, m_view->GetSelectedPictureIds(ids));
  EXPECT_EQ(0, ctrl('B')) << "a key the list does not use passes";
}

// The shooting-place tab reads the tree with the place chosen in its combo
// box: first no place ("(指定なし)", every photo), then one place, whose
// photos alone the box then holds.
TEST_P(PanesTest, ShootingPlaceTabFiltersThePhotosByTheChosenPlace) {
  Exec("UPDATE PICTURE SET 撮影箇所 = '橋梁部' WHERE PIC_RECNO = 9001");
  Exec("UPDATE PICTURE SET 撮影箇所 = '盛土部' WHERE PIC_RECNO = 9002");
  m_tree->BuildTree();
  auto* tab = static_cast<CTabCtrl*>(m_tree->GetDlgItem(IDC_BOXTREE_TAB));
  auto* place = static_cast<CComboBox*>(m_tree->GetDlgItem(IDC_BOXTREE_PLACE));
  ASSERT_NE(nullptr, tab);
  ASSERT_NE(nullptr, place);
  tab->SetCurSel(1);
  NMHDR nm{tab->GetSafeHwnd(), IDC_BOXTREE_TAB, (UINT)TCN_SELCHANGE};
  m_tree->SendMessage(WM_NOTIFY, IDC_BOXTREE_TAB, (LPARAM)&nm);
  CConstruction* con = m_doc->m_pCon;
  EXPECT_EQ(1, con->GetTreeDspMode() & 0x0F);
  EXPECT_STREQ("撮影箇所", con->m_strTreeField);
  EXPECT_STREQ("(指定なし)", con->m_strTreeValue);
  ASSERT_GE(place->GetCount(), 3);
  CString first;
  place->GetLBText(0, first);
  EXPECT_STREQ("(指定なし)", first);
  EXPECT_EQ(2, m_doc->FindCab(m_box)->CountPartPic(nullptr));
  int bridge = place->FindStringExact(-1, "橋梁部");
  ASSERT_GE(bridge, 0);
  place->SetCurSel(bridge);
  m_tree->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BOXTREE_PLACE, CBN_SELCHANGE), (LPARAM)place->GetSafeHwnd());
  EXPECT_STREQ("橋梁部", con->m_strTreeValue);
  EXPECT_EQ(1, m_doc->FindCab(m_box)->CountPartPic(nullptr));
  // Back to the plain tree: no narrowing any more.
  tab->SetCurSel(0);
  m_tree->SendMessage(WM_NOTIFY, IDC_BOXTREE_TAB, (LPARAM)&nm);
  EXPECT_EQ(0, con->GetTreeDspMode() & 0x0F);
  EXPECT_EQ(2, m_doc->FindCab(m_box)->CountPartPic(nullptr));
}
