// The album view offscreen: page layout and scale, card windows, page and
// card commands, mouse edits on cards, the drop feedback's refusals,
// printing to PDF by parity and the page image beside a saved album.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "DropData.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "CardEdit.h"
#include "DrawBar.h"
#include "CoverPage.h"
#include "InfoDialogs.h"
#include "TextPropSheet.h"
#include "ViewDialogs.h"
#include "PrintSetup.h"
#include "DrawPrimitives.h"
#include "PhotoLock.h"
#include "imgdib.h"

#include <afxdlgs.h>

using namespace std::string_literals;

namespace {

class CTestApp : public CWinApp {};
CTestApp theApp;

class CTestFrame : public CFrameWnd {
 public:
  CMainStatusBar m_bar;
};

std::string TempPath(const std::string& name) {
  return "/tmp/ffview_" + std::to_string(::getpid()) + "_" + name;
}

std::string Shell(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "<failed>";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p) == 0 ? out : "<failed>";
}

class AlbumViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AfxWinInit(); }

  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState().editLocked = FALSE;
    GetAlbumState().gridOn = FALSE;
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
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
    // The view reads the grid from the stored settings: off, whatever the
    // last run stored.
    GetAlbumState().gridOn = FALSE;
    // Actual size: 96 pixels an inch, whatever the last run stored.
    view_->SetDisplayMode(1);
    NewLayout(1, 3);
  }
  void TearDown() override {
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    GetAlbumState() = saved_;
  }
  void NewLayout(int columns, int rows) {
    view_->m_defColumns = columns;
    view_->m_defRows = rows;
    view_->ResetAlbum(columns, rows);
  }
  CCardObject* Card(int page, int card) { return doc_->Pages().GetCard(page, card); }
  CDrawObject* AddBox(CCardObject* card, double l, double t, double r, double b) {
    CDrawObject* d = new CDrawObject(card->GetCount());
    d->m_pos.SetRect(l, t, r, b);
    d->m_bounds.SetRect(0, 0, card->GetSize().cx, card->GetSize().cy);
    card->AddObject(d);
    return d;
  }
  CCaptionObject* AddText(CCardObject* card, const char* text) {
    CCaptionObject* t = new CCaptionObject(card->GetCount(), 28);
    t->m_pos.SetRect(0.5, 0.5, 6, 1.5);
    t->m_text = text;
    card->AddObject(t);
    return t;
  }
  CPoint Px(double x, double y) {
    double dpi = GetAlbumState().displayDpi;
    return CPoint((int)(x * dpi), (int)(y * dpi));
  }
  void Mouse(CWnd* w, UINT msg, CPoint p, UINT keys = 0) { w->SendMessage(msg, keys, MAKELPARAM(p.x, p.y)); }
  // Prints the album straight into a PDF file, as File > Print with the
  // file chosen.
  BOOL PrintToPdf(const std::string& pdf) {
    AfxTestHook hook;
    AfxFileAnswer answer;
    answer.paths.push_back(pdf);
    hook.AnswerFileDialog(answer);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    return view_->PrintDocument(&info);
  }

  AlbumState saved_;
  CQVDoc* doc_ = nullptr;
  CTestFrame* frame_ = nullptr;
  CQVView* view_ = nullptr;
};

TEST_F(AlbumViewTest, PageFitsTheWindowInEveryDisplayMode) {
  CRect client;
  view_->GetClientRect(&client);
  view_->SetDisplayMode(0);
  EXPECT_LE(view_->m_pageWidth, client.Width() - 16);
  EXPECT_LE(view_->m_pageHeight, client.Height() - 16);
  EXPECT_GE(view_->m_originX, 8);
  EXPECT_GE(view_->m_originY, 8);
  // One pixel more of page width would no longer fit.
  const AlbumState& st = GetAlbumState();
  double pw = st.paperWidthCm / 2.54, ph = st.paperHeightCm / 2.54;
  double next = (view_->m_pageWidth + 1) / pw;
  EXPECT_TRUE((int)(pw * next) > client.Width() - 16 || (int)(ph * next) > client.Height() - 16);

  view_->SetDisplayMode(1);
  EXPECT_EQ(view_->m_pageWidth, (int)(21.0 / 2.54 * 96));
  EXPECT_EQ(view_->GetZoomPercent(1), 100);
  // Scrolled to the bottom: the last visible row is the page's.
  view_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(view_->m_scrollY, view_->m_pageHeight - (client.Height() - 16));
  view_->SetDisplayMode(2);
  EXPECT_EQ(view_->m_pageWidth, client.Width() - 16);
  // A page smaller than the window does not scroll.
  view_->SetDisplayMode(3, 20);
  view_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(view_->m_scrollY, 0);
}

// The view's "Env" settings: out-of-range layouts and paper directions read
// as their defaults and are written back corrected; the grid block is read
// only when whole; the template folder has a default.
TEST_F(AlbumViewTest, EnvSettingsAreReadCheckedAndWrittenBack) {
  CWinApp* app = AfxGetApp();
  AlbumState& st = GetAlbumState();
  app->WriteProfileInt("Env", "PaperDirection", 7);
  app->WriteProfileInt("Env", "HCardCount", 0);
  app->WriteProfileInt("Env", "VCardCount", 6);
  // Colour 0x0000ff, spacings 3 and 4 mm, shown.
  app->WriteProfileString("Env", "GridInfo", "ff000000030000000400000001000000");
  app->WriteProfileString("Env", "TempExpPath", "");
  // The custom colours: the second one red, the others black.
  std::string colours(128, '0');
  colours.replace(8, 8, "ff000000");
  app->WriteProfileString("Env", "CustColor", colours.c_str());
  st.paperDirection = 0;
  view_->ExchangeSettings(TRUE);
  EXPECT_EQ(st.paperDirection, 1);
  EXPECT_NEAR(st.paperHeightCm, 29.7, 1e-9);
  EXPECT_EQ(view_->m_defColumns, 1);
  EXPECT_EQ(view_->m_defRows, 1);
  EXPECT_EQ(st.gridColor, RGB(255, 0, 0));
  EXPECT_EQ(st.gridXmm, 3);
  EXPECT_EQ(st.gridYmm, 4);
  EXPECT_TRUE(st.gridOn);
  EXPECT_EQ(st.customColors[0], 0u);
  EXPECT_EQ(st.customColors[1], RGB(255, 0, 0));
  ASSERT_FALSE(view_->m_templateExportFolder.IsEmpty());
  EXPECT_EQ(view_->m_templateExportFolder.Right(1), "\\");
  view_->ExchangeSettings(FALSE);
  EXPECT_EQ(app->GetProfileInt("Env", "PaperDirection", -1), 1);
  EXPECT_EQ(std::string((LPCSTR)app->GetProfileString("Env", "GridInfo", "")), "ff000000030000000400000001000000");
  EXPECT_EQ(std::string((LPCSTR)app->GetProfileString("Env", "CustColor", "")), colours);
  // 31 digits of a 16-byte block: the grid stays as it is.
  app->WriteProfileString("Env", "GridInfo", "0000ff00050000000500000000000000"s.substr(0, 31).c_str());
  view_->ExchangeSettings(TRUE);
  EXPECT_EQ(st.gridColor, RGB(255, 0, 0));
  EXPECT_TRUE(st.gridOn);
  st.gridOn = FALSE;
}

// The page background follows the photo management program's options.
TEST_F(AlbumViewTest, BackgroundFollowsThePhotoProgramsOptions) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  DWORD back = RGB(10, 200, 30), fore = RGB(200, 10, 10);
  RegSetValueEx(h, "BACKCOLOR1", 0, REG_DWORD, (const BYTE*)&back, 4);
  RegSetValueEx(h, "FORECOLOR1", 0, REG_DWORD, (const BYTE*)&fore, 4);
  CRect client;
  view_->GetClientRect(&client);
  struct Case {
    int mode;
    const char* expect;  // grey, back, hatch
  } cases[] = {{-1, "grey"}, {6, "back"}, {3, "hatch"}};
  for (const Case& c : cases) {
    DWORD mode = (DWORD)c.mode;
    RegSetValueEx(h, "BACKMODE", 0, REG_DWORD, (const BYTE*)&mode, 4);
    view_->m_backBrushMade = FALSE;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = dc.SelectObject(&bmp);
    view_->SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    // The margin above the page.
    int backs = 0, fores = 0, greys = 0;
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 4; ++y) {
        COLORREF p = dc.GetPixel(x, y) & 0xFFFFFF;
        backs += p == back;
        fores += p == fore;
        greys += p == RGB(128, 128, 128);
      }
    dc.SelectObject(old);
    const std::string e = c.expect;
    if (e == "grey") EXPECT_EQ(greys, 160) << c.mode;
    if (e == "back") EXPECT_EQ(backs, 160) << c.mode;
    if (e == "hatch") {
      EXPECT_GT(backs, 0) << c.mode;
      EXPECT_GT(fores, 0) << c.mode;
    }
  }
  RegCloseKey(h);
  RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS");
  view_->m_backBrushMade = FALSE;
}

TEST_F(AlbumViewTest, CardWindowsCoverTheirCells) {
  NewLayout(2, 3);
  ASSERT_EQ(view_->GetCardWndCount(), 6);
  EXPECT_EQ(view_->GetCardWnd(-1), nullptr);
  EXPECT_EQ(view_->GetCardWnd(6), nullptr);
  CRect a = view_->GetCardRect(view_->GetCardWnd(0)), b = view_->GetCardRect(view_->GetCardWnd(1)),
        c = view_->GetCardRect(view_->GetCardWnd(2));
  EXPECT_EQ(a.right, b.left);
  EXPECT_EQ(a.bottom, c.top);
  EXPECT_EQ(a.TopLeft(), view_->GetPageRect().TopLeft());
  CString text = frame_->m_bar.GetPaneText(0);
  EXPECT_NE(text.Find("  1/  1"), -1) << (LPCSTR)text;
  EXPECT_NE(text.Find("2×3"), -1) << (LPCSTR)text;
}

TEST_F(AlbumViewTest, PagesAreAddedMovedThroughDeletedAndUndone) {
  struct Step {
    UINT id;
    int answer;  // message box answer, 0 none
    int pages, page;
  } steps[] = {
      {IDV_PAGE_NEW, 0, 2, 1},      {IDV_PAGE_NEW, 0, 3, 2},    {IDV_PAGE_FIRST, 0, 3, 0},
      {IDV_PAGE_NEXT, 0, 3, 1},     {IDV_PAGE_INSERT, 0, 4, 1}, {IDV_PAGE_LAST, 0, 4, 3},
      {IDV_PAGE_DELETE, IDNO, 4, 3}, {IDV_PAGE_DELETE, IDYES, 3, 2},
  };
  for (const Step& s : steps) {
    AfxTestHook hook;
    if (s.answer) hook.AnswerMessageBox(s.answer);
    ASSERT_TRUE(view_->IsCommandEnabled(s.id)) << s.id;
    view_->SendMessage(WM_COMMAND, s.id, 0);
    EXPECT_EQ(view_->GetPageCount(), s.pages) << s.id;
    EXPECT_EQ(view_->m_page, s.page) << s.id;
    EXPECT_EQ((int)hook.Shown().size(), s.answer ? 1 : 0) << s.id;
  }
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_PAGE_NEXT));
  EXPECT_TRUE(view_->IsCommandEnabled(IDV_PAGE_PREV));
  // Undo brings the deleted page back; the windows show the page again.
  view_->SendMessage(WM_COMMAND, IDV_EDIT_UNDO, 0);
  EXPECT_EQ(view_->GetPageCount(), 4);
  EXPECT_EQ(view_->GetCardWndCount(), 3);
  EXPECT_EQ(view_->GetCardWnd(0)->m_pCard, Card(view_->m_page, 0));
}

TEST_F(AlbumViewTest, PagePasteAsksBeforeReplacingAFilledPage) {
  AddText(Card(0, 0), "一頁");
  view_->RunCommand(IDV_PAGE_COPY);
  view_->RunCommand(IDV_PAGE_NEW);
  // An empty page is replaced without a question.
  {
    AfxTestHook hook;
    view_->RunCommand(IDV_PAGE_PASTE);
    EXPECT_TRUE(hook.Shown().empty());
  }
  EXPECT_EQ(view_->GetPageCount(), 2);
  EXPECT_EQ(Card(1, 0)->GetCount(), 1);
  // A filled page is kept on No: the paste was an insertion.
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  view_->RunCommand(IDV_PAGE_PASTE);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(view_->GetPageCount(), 3);
}

// A card that is not current paints a 24-bit snapshot of its buffer, taken
// again once the buffer was drawn again; the current card paints the buffer
// itself with its green frame.
TEST_F(AlbumViewTest, CardsThatAreNotCurrentPaintTheirSnapshot) {
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  CCardWnd* w = view_->GetCardWnd(1);
  auto shown = [](CCardWnd* c) {
    QImage all = static_cast<QWidget*>(AfxGetQWidget(c->GetSafeHwnd()))->grab().toImage();
    return all.pixelColor(all.width() / 2, all.height() / 2);
  };
  for (COLORREF colour : {RGB(10, 200, 30), RGB(250, 40, 120)}) {
    Card(0, 1)->SetColor(colour);
    w->Redraw(FALSE);
    EXPECT_EQ(shown(w), QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    const BITMAPINFOHEADER* h = w->Snapshot()->m_pDib;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biWidth, w->m_width);
    EXPECT_EQ(std::abs(h->biHeight), w->m_height);
    const BYTE* px = w->Snapshot()->m_pBits;  // blue, green, red
    EXPECT_EQ((COLORREF)RGB(px[2], px[1], px[0]), colour);
  }
  CCardWnd* current = view_->GetCardWnd(0);
  QImage all = static_cast<QWidget*>(AfxGetQWidget(current->GetSafeHwnd()))->grab().toImage();
  EXPECT_EQ(all.pixelColor(0, all.height() / 2), QColor(0, 255, 0));
  EXPECT_EQ(current->Snapshot()->m_pDib, nullptr);
}

// A new album on a database opened for reference is for viewing only, and
// says so; on any other database a new album can be edited.
TEST_F(AlbumViewTest, NewAlbumsOfAReferenceDatabaseAreViewedOnly) {
  AlbumState& st = GetAlbumState();
  for (BOOL reference : {TRUE, FALSE}) {
    st.referenceStart = reference;
    st.editLocked = !reference;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    view_->ResetAlbum(1, 3);
    EXPECT_EQ(st.editLocked, reference);
    EXPECT_EQ(doc_->m_referenceMode, reference ? 1 : 0);
    ASSERT_EQ(hook.Shown().size(), reference ? 1u : 0u);
    if (reference) EXPECT_EQ(hook.Shown()[0].text, "データベースが参照モードのため、アルバムは参照のみの操作が可能です。");
  }
}

TEST_F(AlbumViewTest, CardsCopiedPastedAndMovedAcrossPages) {
  AddText(Card(0, 0), "札");
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  view_->RunCommand(IDV_CARD_COPY);
  view_->SetCurrentCard(view_->GetCardWnd(2), FALSE);
  view_->RunCommand(IDV_CARD_PASTE);
  EXPECT_EQ(Card(0, 2)->GetCount(), 1);
  // A card moved back from the last card goes to the next page's first.
  view_->RunCommand(IDV_PAGE_NEW);
  view_->RunCommand(IDV_PAGE_FIRST);
  view_->SetCurrentCard(view_->GetCardWnd(2), FALSE);
  view_->RunCommand(IDV_CARD_BACK);
  EXPECT_EQ(view_->m_page, 1);
  EXPECT_EQ(view_->m_card, 0);
  EXPECT_EQ(Card(1, 0)->GetCount(), 1);
  EXPECT_EQ(Card(0, 2)->GetCount(), 0);
  // Another layout refuses the paste.
  view_->RunCommand(IDV_CARD_COPY);
  NewLayout(2, 2);
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  view_->m_defColumns = 1;
  view_->m_defRows = 3;
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  view_->RunCommand(IDV_CARD_PASTE);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "カードサイズが違うため貼り付ける事が出来ません。");
}

TEST_F(AlbumViewTest, ObjectsSelectedMovedAndPutBack) {
  CCardObject* card = Card(0, 0);
  CDrawObject* box = AddBox(card, 1, 0.5, 2, 1.5);
  CDrawObject* other = AddBox(card, 3, 0.5, 3.5, 1);
  CCardWnd* w = view_->GetCardWnd(0);
  w->Redraw(FALSE);
  // A press and release selects the object alone.
  Mouse(w, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(1.5, 1));
  EXPECT_EQ(box->m_selected, 1);
  EXPECT_EQ(other->m_selected, 0);
  EXPECT_EQ(view_->m_card, 0);
  // A drag moves it by the mouse's way, with one undo step.
  Mouse(w, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, Px(2.5, 1.5), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(2.5, 1.5));
  EXPECT_NEAR(box->m_pos.left, 2, 0.02);
  EXPECT_NEAR(box->m_pos.top, 1, 0.02);
  // A right click during a drag puts it back.
  CDrawObject* moved = (CDrawObject*)card->GetObject(0);
  Mouse(w, WM_LBUTTONDOWN, Px(2.5, 1.5), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, Px(4, 2), MK_LBUTTON);
  Mouse(w, WM_RBUTTONDOWN, Px(4, 2));
  moved = (CDrawObject*)Card(0, 0)->GetObject(0);
  EXPECT_NEAR(moved->m_pos.left, 2, 0.02);
  // Ctrl+click adds the other object; the band selects only what lies inside.
  Mouse(w, WM_LBUTTONDOWN, Px(2.5, 1.5), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(2.5, 1.5));
  Mouse(w, WM_LBUTTONDOWN, Px(3.2, 0.7), MK_LBUTTON | MK_CONTROL);
  Mouse(w, WM_LBUTTONUP, Px(3.2, 0.7));
  EXPECT_EQ(Card(0, 0)->GetSelectedCount(), 2);
  Mouse(w, WM_LBUTTONDOWN, Px(2.9, 0.2), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, Px(3.7, 1.2), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(3.7, 1.2));
  EXPECT_EQ(Card(0, 0)->GetObject(0)->m_selected, 0);
  EXPECT_EQ(Card(0, 0)->GetObject(1)->m_selected, 1);
}

// A text resized by its corner keeps the dragged size, or with Shift or Ctrl
// held at the release takes the size of its text.
TEST_F(AlbumViewTest, TextResizedWithShiftOrCtrlFitsItsText) {
  struct Case {
    UINT keys;
    bool fitted;
  } cases[] = {{0, false}, {MK_SHIFT, true}, {MK_CONTROL, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    NewLayout(1, 3);
    CCardObject* card = Card(0, 0);
    CCaptionObject* t = AddText(card, "AB");
    t->m_bounds.SetRect(0, 0, card->GetSize().cx, card->GetSize().cy);
    CCardWnd* w = view_->GetCardWnd(0);
    w->Redraw(FALSE);
    Mouse(w, WM_LBUTTONDOWN, Px(3, 1), MK_LBUTTON);
    Mouse(w, WM_LBUTTONUP, Px(3, 1));
    ASSERT_EQ(t->m_selected, 1);
    // The bottom-right corner dragged up and left.
    CRect frame = t->m_pos.ToPixels(GetAlbumState().displayDpi);
    CPoint corner = frame.BottomRight();
    Mouse(w, WM_LBUTTONDOWN, corner, MK_LBUTTON);
    Mouse(w, WM_MOUSEMOVE, Px(5, 1.25), MK_LBUTTON | c.keys);
    Mouse(w, WM_LBUTTONUP, Px(5, 1.25), c.keys);
    CCaptionObject* after = (CCaptionObject*)Card(0, 0)->GetObject(0);
    ASSERT_NE(after, nullptr);
    if (c.fitted) {
      EXPECT_LT(after->m_pos.Width(), 1.5);
      EXPECT_LT(after->m_pos.Height(), 0.7);
    } else {
      EXPECT_NEAR(after->m_pos.Width(), 4.5, 0.02);
      EXPECT_NEAR(after->m_pos.Height(), 0.75, 0.02);
    }
    EXPECT_NEAR(after->m_pos.left, 0.5, 0.02);
    EXPECT_NEAR(after->m_pos.top, 0.5, 0.02);
  }
}

// While a corner is dragged with the grid on, the frame shows where the
// object will land: on the grid, not under the mouse.
TEST_F(AlbumViewTest, ResizeFrameShowsWhereTheObjectWillLand) {
  GetAlbumState().gridOn = TRUE;
  GetAlbumState().gridXmm = GetAlbumState().gridYmm = 5.0;
  CCardObject* card = Card(0, 0);
  CDrawObject* box = AddBox(card, 1, 0.5, 2, 1.5);
  CCardWnd* w = view_->GetCardWnd(0);
  w->Redraw(FALSE);
  Mouse(w, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(1.5, 1));
  ASSERT_EQ(box->m_selected, 1);
  CRect frame = box->m_pos.ToPixels(GetAlbumState().displayDpi);
  Mouse(w, WM_LBUTTONDOWN, frame.BottomRight(), MK_LBUTTON);
  // 2.3 inches (58 mm) lands on the 60 mm line.
  Mouse(w, WM_MOUSEMOVE, Px(2.3, 1.8), MK_LBUTTON);
  const COLORREF grid = GetAlbumState().gridColor & 0xFFFFFF;
  auto framed = [&](int fromX, int toX) {
    CClientDC dc(w);
    for (int x = fromX; x <= toX; ++x)
      for (int y = Px(0, 0.7).y; y < Px(0, 1.6).y; ++y) {
        COLORREF c = dc.GetPixel(x, y) & 0xFFFFFF;
        if (c != RGB(255, 255, 255) && c != grid) return true;
      }
    return false;
  };
  const int snapped = (int)(60 / 25.4 * 96), mouse = (int)(2.3 * 96);
  EXPECT_TRUE(framed(snapped - 3, snapped + 1));
  EXPECT_FALSE(framed(mouse - 2, mouse + 1));
  Mouse(w, WM_LBUTTONUP, Px(2.3, 1.8));
  EXPECT_NEAR(((CDrawObject*)Card(0, 0)->GetObject(0))->m_pos.right, 60 / 25.4, 1e-6);
}

TEST_F(AlbumViewTest, WithTheGridOnlyTheGrabbedObjectSnapsAndTheOthersKeepTheirOffsets) {
  CCardObject* card = Card(0, 0);
  CDrawObject* box = AddBox(card, 1, 0.5, 2, 1.5);
  CDrawObject* other = AddBox(card, 3, 0.75, 3.5, 1.25);
  box->m_selected = other->m_selected = 1;
  GetAlbumState().gridOn = TRUE;
  GetAlbumState().gridXmm = GetAlbumState().gridYmm = 5;
  CCardWnd* w = view_->GetCardWnd(0);
  // 53 and 27 pixels at 96 an inch: off the 5 mm grid.
  Mouse(w, WM_LBUTTONDOWN, CPoint(144, 96), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, CPoint(197, 123), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, CPoint(197, 123));
  const double step = 5 / 25.4;
  auto onGrid = [&](double v) { return std::fabs(v / step - std::round(v / step)) < 1e-6; };
  EXPECT_TRUE(onGrid(box->m_pos.left)) << box->m_pos.left;
  EXPECT_TRUE(onGrid(box->m_pos.top)) << box->m_pos.top;
  EXPECT_GT(box->m_pos.left, 1.3);
  EXPECT_NEAR(other->m_pos.left - box->m_pos.left, 2, 1e-9);
  EXPECT_NEAR(other->m_pos.top - box->m_pos.top, 0.25, 1e-9);
}

// The cursor over a card follows its mode: panning only when the locked
// page is larger than the window, the crop, reference and ruled-line tools,
// and the handles of one selected object (several selected: all move).
TEST_F(AlbumViewTest, CursorFollowsTheCardsMode) {
  CCardObject* card = Card(0, 0);
  CDrawObject* box = AddBox(card, 1, 0.5, 2, 1.5);
  CDrawObject* other = AddBox(card, 3, 0.5, 3.5, 1);
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  box->m_selected = 1;
  const int nwse = (int)(UINT_PTR)IDC_SIZENWSE, we = (int)(UINT_PTR)IDC_SIZEWE, all = (int)(UINT_PTR)IDC_SIZEALL;
  struct Case {
    double x, y;
    int expected;
  } one[] = {{1, 0.5, nwse}, {2, 1.5, nwse}, {2, 1, we}, {1.3, 0.8, all}, {2.5, 2, 0}};
  for (const Case& c : one) EXPECT_EQ(w->CursorIdAt(Px(c.x, c.y)), c.expected) << c.x << "," << c.y;
  other->m_selected = 1;
  EXPECT_EQ(w->CursorIdAt(Px(1, 0.5)), all);
  EXPECT_EQ(w->CursorIdAt(Px(2, 1)), all);

  view_->m_drawBarShown = TRUE;
  struct Tool {
    int style;
    BOOL fill;
    int expected;
  } tools[] = {{1, FALSE, 276}, {2, TRUE, 275}, {3, TRUE, 278}, {3, FALSE, 272}, {4, FALSE, 273}, {5, TRUE, 279}};
  for (const Tool& t : tools) {
    view_->m_drawStyle = t.style;
    view_->m_drawFill = t.fill;
    EXPECT_EQ(w->CursorIdAt(Px(1.5, 1)), t.expected) << t.style;
  }
  view_->m_drawBarShown = FALSE;
  view_->RunCommand(IDV_SAME_WIDTH);
  EXPECT_EQ(w->CursorIdAt(Px(1.5, 1)), 210);
  w->EndReference(FALSE);
  w->BeginCrop();
  EXPECT_EQ(w->CursorIdAt(Px(1.5, 1)), 209);
  w->EndCropMode(FALSE);

  // Locked: no hand while the page fits, a hand and a pan when it does not.
  GetAlbumState().editLocked = TRUE;
  view_->SetDisplayMode(0);
  EXPECT_EQ(w->CursorIdAt(Px(0.5, 0.5)), 0);
  EXPECT_FALSE(w->m_panning);
  view_->SetDisplayMode(3, 300);
  w = view_->GetCardWnd(0);
  EXPECT_EQ(w->CursorIdAt(Px(0.5, 0.5)), 256);
  Mouse(w, WM_LBUTTONDOWN, CPoint(200, 200), MK_LBUTTON);
  EXPECT_EQ(w->CursorIdAt(Px(0.5, 0.5)), 257);
  Mouse(w, WM_MOUSEMOVE, CPoint(150, 170), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, CPoint(150, 170));
  EXPECT_EQ(view_->m_scrollX, 50);
  EXPECT_EQ(view_->m_scrollY, 30);
  EXPECT_FALSE(box->m_pos.left != 1) << "nothing changes while locked";

  // Every cursor the card windows name is in the program's resources.
  for (int id : {194, 209, 210, 222, 256, 257, 272, 273, 274, 275, 276, 277, 278, 279})
    EXPECT_NE(AfxGetApp()->LoadCursor((UINT)id), nullptr) << id;
}

TEST_F(AlbumViewTest, RuledLinesFollowTheDrag) {
  view_->m_drawBarShown = TRUE;
  CCardWnd* w = view_->GetCardWnd(1);
  struct Case {
    int style;
    double x0, y0, x1, y1;
    int shape;
    double width;
  } cases[] = {
      {2, 1, 2, 2, 1, 32, 1},      // lower left to upper right
      {2, 1, 1, 2, 2, 16, 1},
      {2, 1, 1, 1, 2, 16, 0},      // vertical: stays 16
      {4, 1, 1, 1, 2, 4, 0.01},    // a zero-width rectangle is 0.01 inch wide
  };
  for (const Case& c : cases) {
    view_->m_drawStyle = c.style;
    int before = w->m_pCard->GetCount();
    Mouse(w, WM_LBUTTONDOWN, Px(c.x0, c.y0), MK_LBUTTON);
    Mouse(w, WM_MOUSEMOVE, Px(c.x1, c.y1), MK_LBUTTON);
    Mouse(w, WM_LBUTTONUP, Px(c.x1, c.y1));
    ASSERT_EQ(w->m_pCard->GetCount(), before + 1) << c.style;
    CDrawObject* d = (CDrawObject*)w->m_pCard->GetObject(before);
    EXPECT_EQ(d->GetShape(), c.shape);
    EXPECT_NEAR(d->m_pos.Width(), c.width, 0.02);
  }
  // The bar's fill flag, rows and columns go with a straight line too.
  view_->m_drawStyle = 1;
  view_->m_drawFill = TRUE;
  view_->m_drawRows = 3;
  view_->m_drawColumns = 2;
  int before = w->m_pCard->GetCount();
  Mouse(w, WM_LBUTTONDOWN, Px(1, 1), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, Px(2.5, 1.2), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(2.5, 1.2));
  ASSERT_EQ(w->m_pCard->GetCount(), before + 1);
  CDrawObject* line = (CDrawObject*)w->m_pCard->GetObject(before);
  EXPECT_EQ(line->GetShape(), 1);
  EXPECT_TRUE(line->m_style & CDrawObject::FILLED);
  EXPECT_EQ(line->m_rows, 3);
  EXPECT_EQ(line->m_columns, 2);
}

TEST_F(AlbumViewTest, ObjectDraggedIntoAnotherCard) {
  CDrawObject* box = AddBox(Card(0, 0), 1, 0.5, 2, 1.5);
  box->m_selected = 1;
  CCardWnd* from = view_->GetCardWnd(0);
  CCardWnd* to = view_->GetCardWnd(1);
  CRect a, b;
  from->GetWindowRect(&a);
  to->GetWindowRect(&b);
  // The point in the source card's coordinates that lies over the target.
  CPoint over(b.left - a.left + (int)(2 * GetAlbumState().displayDpi), b.top - a.top + (int)(1 * GetAlbumState().displayDpi));
  Mouse(from, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
  Mouse(from, WM_MOUSEMOVE, over, MK_LBUTTON);
  Mouse(from, WM_LBUTTONUP, over);
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  ASSERT_EQ(Card(0, 1)->GetCount(), 1);
  // Centred on the drop point.
  CInchRect r = Card(0, 1)->GetObject(0)->GetRect();
  EXPECT_NEAR((r.left + r.right) / 2, 2, 0.05);
  EXPECT_NEAR((r.top + r.bottom) / 2, 1, 0.05);
  EXPECT_EQ(view_->m_card, 1);
  // One undo puts it back.
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(Card(0, 0)->GetCount(), 1);
  EXPECT_EQ(Card(0, 1)->GetCount(), 0);
}

// Objects dragged off their card are carried by the view: released over a
// card they land there centred on the point (one step to undo), anywhere
// else or after a right click the edit is rolled back whole; a pause over
// the page background turns at most one page a second.
TEST_F(AlbumViewTest, ObjectsCarriedByTheViewLandInACardOrGoBack) {
  view_->RunCommand(IDV_PAGE_NEW);
  view_->RunCommand(IDV_PAGE_NEW);
  view_->GoToPage(1);
  AddBox(Card(1, 0), 1, 0.5, 2, 1.5);
  auto carryOut = [&] {
    CCardWnd* from = view_->GetCardWnd(0);
    view_->SetCurrentCard(from, FALSE);
    from->m_pCard->GetObject(0)->m_selected = 1;
    Mouse(from, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
    // Above and left of the card, over the page's margin in the view.
    Mouse(from, WM_MOUSEMOVE, CPoint(-4, -4), MK_LBUTTON);
    return from;
  };
  CCardWnd* from = carryOut();
  ASSERT_TRUE(view_->m_objectDrag);
  EXPECT_EQ(view_->m_dragObjects.GetCount(), 1);
  EXPECT_EQ(Card(1, 0)->GetCount(), 0);
  // Released over the third card (the message reaches the card window that
  // started the drag and is passed on to the view).
  CRect a, c;
  from->GetWindowRect(&a);
  view_->GetCardWnd(2)->GetWindowRect(&c);
  CPoint over(c.left - a.left + (int)(3 * GetAlbumState().displayDpi), c.top - a.top + (int)(1 * GetAlbumState().displayDpi));
  Mouse(from, WM_LBUTTONUP, over);
  EXPECT_FALSE(view_->m_objectDrag);
  EXPECT_EQ(Card(1, 0)->GetCount(), 0);
  ASSERT_EQ(Card(1, 2)->GetCount(), 1);
  CInchRect r = Card(1, 2)->GetObject(0)->GetRect();
  EXPECT_NEAR((r.left + r.right) / 2, 3, 0.05);
  EXPECT_NEAR((r.top + r.bottom) / 2, 1, 0.05);
  EXPECT_EQ(view_->m_card, 2);
  view_->RunCommand(IDV_EDIT_UNDO);
  ASSERT_EQ(Card(1, 0)->GetCount(), 1);
  EXPECT_EQ(Card(1, 2)->GetCount(), 0);
  EXPECT_NEAR(Card(1, 0)->GetObject(0)->GetRect().left, 1, 1e-9);

  // Released outside every card, or a right click: all as it was.
  for (int way = 0; way < 2; ++way) {
    from = carryOut();
    ASSERT_TRUE(view_->m_objectDrag) << way;
    if (way == 0) Mouse(from, WM_LBUTTONUP, CPoint(-4, -4));
    else Mouse(view_, WM_RBUTTONDOWN, CPoint(3, 3), MK_RBUTTON);
    EXPECT_FALSE(view_->m_objectDrag);
    ASSERT_EQ(Card(1, 0)->GetCount(), 1) << way;
    EXPECT_NEAR(Card(1, 0)->GetObject(0)->GetRect().left, 1, 1e-9);
    EXPECT_EQ(Card(1, 2)->GetCount(), 0);
  }

  // Turning pages while carrying: left half back, right half on, one a second.
  carryOut();
  ASSERT_TRUE(view_->m_objectDrag);
  CRect client;
  view_->GetClientRect(&client);
  EXPECT_TRUE(view_->FlipPageWhileDragging(CPoint(3, 3), 5000));
  EXPECT_EQ(view_->m_page, 0);
  EXPECT_FALSE(view_->FlipPageWhileDragging(CPoint(client.right - 3, 3), 5900));
  EXPECT_EQ(view_->m_page, 0);
  EXPECT_TRUE(view_->FlipPageWhileDragging(CPoint(client.right - 3, 3), 6100));
  EXPECT_TRUE(view_->FlipPageWhileDragging(CPoint(client.right - 3, 3), 7200));
  EXPECT_EQ(view_->m_page, 2);
  // Dropped into the first card of the last page.
  view_->GetCardWnd(0)->GetWindowRect(&c);
  view_->ScreenToClient(&c);
  Mouse(view_, WM_LBUTTONUP, CPoint(c.left + 20, c.top + 20));
  EXPECT_EQ(Card(1, 0)->GetCount(), 0);
  EXPECT_EQ(Card(2, 0)->GetCount(), 1);
}

// The drop feedback's icon: centred on the card for all photos into it; one
// per card at the edge towards the card that receives the next photo.
// On a page of one card, a move put back by a right click and objects
// carried off the card and released outside it come back where they were
// (the roll back runs inside the card window's own mouse handling).
TEST_F(AlbumViewTest, MovesOnAOneCardPageAreRolledBack) {
  for (int way = 0; way < 2; ++way) {
    NewLayout(1, 1);
    CDrawObject* box = AddBox(Card(0, 0), 1, 0.5, 2, 1.5);
    CCardWnd* w = view_->GetCardWnd(0);
    view_->SetCurrentCard(w, FALSE);
    box->m_selected = 1;
    Mouse(w, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
    Mouse(w, WM_MOUSEMOVE, way == 0 ? Px(3, 2) : CPoint(-4, -4), MK_LBUTTON);
    if (way == 0) {
      Mouse(w, WM_RBUTTONDOWN, Px(3, 2), MK_RBUTTON);
    } else {
      ASSERT_TRUE(view_->m_objectDrag);
      Mouse(w, WM_LBUTTONUP, CPoint(-4, -4));
    }
    ASSERT_EQ(Card(0, 0)->GetCount(), 1) << way;
    EXPECT_NEAR(Card(0, 0)->GetObject(0)->GetRect().left, 1, 1e-9) << way;
    EXPECT_EQ(view_->GetCardWnd(0)->m_pCard, Card(0, 0));
  }
}

TEST_F(AlbumViewTest, DropIconSitsWhereThePhotoGoes) {
  struct Case {
    int columns, rows, card, mode, result;
    const char* where;  // centre, bottom32, bottom16, right, right8
  } cases[] = {
      {1, 3, 1, 1, -1, "centre"},  {1, 3, 0, 2, 1, "centre"},  {1, 3, 0, 2, 0, "bottom32"},
      {1, 3, 0, 2, 2, "bottom16"}, {1, 3, 2, 2, 2, "bottom32"}, {2, 2, 0, 2, 0, "right"},
      {2, 2, 2, 2, 2, "right"},    {2, 2, 1, 2, 2, "right8"},
  };
  for (const Case& c : cases) {
    NewLayout(c.columns, c.rows);
    view_->m_dropCard = c.card;
    CRect r;
    view_->GetCardWnd(c.card)->GetWindowRect(&r);
    view_->ScreenToClient(&r);
    CPoint p = view_->GetDropIconPoint(c.mode, c.result);
    const std::string where = c.where;
    CPoint expected(r.CenterPoint().x - 16, r.CenterPoint().y);
    if (where == "bottom32") expected.y = r.bottom - 32;
    if (where == "bottom16") expected.y = r.bottom - 16;
    if (where == "right") expected.x = r.right - 16;
    if (where == "right8") expected.x = r.right - 24;
    EXPECT_NEAR(p.x, expected.x, 2) << c.columns << "x" << c.rows << " card " << c.card << " " << where;
    EXPECT_NEAR(p.y, expected.y, 2) << c.columns << "x" << c.rows << " card " << c.card << " " << where;
  }
  // Every icon the feedback names is in the program's resources.
  for (int id : {209, 210, 211, 219, 220}) EXPECT_NE(AfxGetApp()->LoadIcon((UINT)id), nullptr) << id;
  view_->m_dropCard = -1;
}

TEST_F(AlbumViewTest, DragsOfPhotosAreRefusedOutsideTheirConstruction) {
  GetAlbumState().constructionNo = 7;
  CCardWnd* w = view_->GetCardWnd(0);
  CRect r;
  w->GetWindowRect(&r);
  view_->ScreenToClient(&r);
  CPoint inside = r.CenterPoint();
  auto block = [](long construction, int n, SIZE_T size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BYTE* p = (BYTE*)GlobalLock(h);
    int32_t v = (int32_t)construction;
    std::memcpy(p + 4, &v, 4);
    v = n;
    std::memcpy(p + 16, &v, 4);
    GlobalUnlock(h);
    return h;
  };
  struct Case {
    long construction;
    int n;
    SIZE_T size;
    BOOL locked;
    DROPEFFECT effect;
    long album = 7;  // the album's construction, -1 none
  } cases[] = {
      {7, 2, 32 + 88, FALSE, DROPEFFECT_COPY},
      {-1, 1, 32 + 44, FALSE, DROPEFFECT_COPY},  // the unsorted box: refused at the drop
      {8, 1, 32 + 44, FALSE, DROPEFFECT_NONE},
      {8, 1, 32 + 44, FALSE, DROPEFFECT_COPY, -1},  // an album without a construction takes any
      {8, 1, 32 + 44, TRUE, DROPEFFECT_NONE, -1},
      {7, 3, 32 + 88, FALSE, DROPEFFECT_NONE},    // entries beyond the block
      {7, 0, 32, FALSE, DROPEFFECT_NONE},
      {7, 1, 32 + 44, TRUE, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) {
    GetAlbumState().editLocked = c.locked;
    GetAlbumState().constructionNo = c.album;
    HGLOBAL h = block(c.construction, c.n, c.size);
    view_->m_dropCard = -1;
    EXPECT_EQ(view_->CheckDragData(h, 0, inside), c.effect) << c.construction << " " << c.n << " " << c.album;
    GlobalFree(h);
  }
  GetAlbumState().editLocked = FALSE;
  GetAlbumState().constructionNo = 7;
  // The unsorted box is reported at the drop and nothing changes.
  view_->m_hDropData = block(-1, 1, 32 + 44);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  view_->PastePhotos(inside, 0);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "未整理箱からの貼り付けはできません。");
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  // The drop mode: Shift one per card, Ctrl all, else by the layout.
  EXPECT_EQ(view_->GetDropMode(MK_SHIFT | MK_CONTROL), 2);
  EXPECT_EQ(view_->GetDropMode(MK_CONTROL), 1);
  EXPECT_EQ(view_->GetDropMode(0), 2);
  NewLayout(1, 1);
  EXPECT_EQ(view_->GetDropMode(0), 1);
}

TEST_F(AlbumViewTest, PrintedPagesFollowTheParity) {
  if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  setenv("NX_PRINTER", "PDF", 1);
  const char* names[] = {"第一頁", "第二頁", "第三頁"};
  AddText(Card(0, 0), names[0]);
  for (int i = 1; i < 3; ++i) {
    view_->RunCommand(IDV_PAGE_NEW);
    AddText(Card(i, 0), names[i]);
  }
  struct Case {
    int parity;
    std::vector<int> pages;
  } cases[] = {{2, {0, 2}}, {1, {1}}, {0, {0, 1, 2}}};
  for (const Case& c : cases) {
    view_->m_printParity = c.parity;
    std::string pdf = TempPath("print" + std::to_string(c.parity) + ".pdf");
    ASSERT_TRUE(PrintToPdf(pdf));
    std::string info2 = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    size_t at = info2.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info2;
    EXPECT_EQ(atoi(info2.c_str() + at + 6), (int)c.pages.size()) << c.parity;
    std::string text = Shell("pdftotext '" + pdf + "' - 2>/dev/null");
    const char* utf8[] = {u8"第一頁", u8"第二頁", u8"第三頁"};
    for (int p = 0; p < 3; ++p) {
      bool expected = std::find(c.pages.begin(), c.pages.end(), p) != c.pages.end();
      EXPECT_EQ(text.find(utf8[p]) != std::string::npos, expected) << c.parity << " " << p << "\n" << text;
    }
  }
  EXPECT_FALSE(GetAlbumState().printing);
}

TEST_F(AlbumViewTest, SavedAlbumGetsAPreviewOfItsFirstPage) {
  if (access("/usr/bin/djpeg", X_OK) != 0) GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  CCardObject* card = Card(0, 0);
  CDrawObject* box = AddBox(card, 0, 0, card->GetSize().cx, card->GetSize().cy);
  box->m_style = 4 | CDrawObject::FILLED;
  box->m_color = RGB(255, 0, 0);
  std::string album = TempPath("preview.hlx");
  view_->AfterSave(album.c_str());
  std::string jpg = TempPath("preview.jpg");
  // 72 dots per inch of A4: 595 x 841, red across the first card.
  std::string ppm = Shell("djpeg -pnm '" + jpg + "'");
  ASSERT_NE(ppm, "<failed>");
  int w = 0, h = 0, max = 0, off = 0;
  ASSERT_EQ(sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &off), 3);
  EXPECT_EQ(w, 595);
  EXPECT_EQ(h, 841);
  const unsigned char* px = (const unsigned char*)ppm.data() + off + 1 + (100 * w + 300) * 3;
  EXPECT_GT(px[0], 200);
  EXPECT_LT(px[1], 60);
  // Below the first card the paper stays white.
  const unsigned char* low = (const unsigned char*)ppm.data() + off + 1 + (700 * w + 300) * 3;
  EXPECT_GT(low[1], 200);
}

TEST_F(AlbumViewTest, CardPasteOverwritesOrInserts) {
  AddText(Card(0, 0), "元");
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  view_->RunCommand(IDV_CARD_COPY);
  AddText(Card(0, 1), "先");
  struct Case {
    UINT button;
    int pages, firstTextsOnCard1, textsOnCard2;
  } cases[] = {
      {IDCANCEL, 1, 1, 0},  // nothing pasted
      {1, 1, 1, 0},         // overwrite: card 1 becomes the copy
      {3, 1, 1, 1},         // insert: the card that was there moves on
  };
  for (const Case& c : cases) {
    view_->SetCurrentCard(view_->GetCardWnd(1), FALSE);
    AfxTestHook hook;
    hook.AnswerDialog(217, [&](CDialog* dlg) { return AfxTestHook::Click(dlg, c.button); });
    view_->RunCommand(IDV_CARD_PASTE);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(view_->GetPageCount(), c.pages) << c.button;
    CCardObject* card = Card(0, 1);
    ASSERT_EQ(card->GetCount(), c.firstTextsOnCard1);
    CString expected = c.button == IDCANCEL ? "先" : "元";
    EXPECT_EQ(((CCaptionObject*)card->GetObject(0))->m_text, expected) << c.button;
    EXPECT_EQ(Card(0, 2)->GetCount(), c.textsOnCard2) << c.button;
  }
}

TEST_F(AlbumViewTest, ZoomDialogKeepsItsRange) {
  struct Case {
    const char* text;
    const char* message;  // null: accepted
  } cases[] = {
      {"200", nullptr},
      {"201", "指定した値が最大値を超えています。"},
      {"0", "指定した値が最小値を超えています。"},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    int stayed = -2;
    hook.AnswerDialog(283, [&](CDialog* dlg) {
      AfxTestHook::SetText(dlg, 1192, c.text);
      stayed = AfxTestHook::Click(dlg, IDOK);
      return stayed == -1 ? AfxTestHook::Click(dlg, IDCANCEL) : stayed;
    });
    view_->RunCommand(IDV_DISP_PERCENT);
    if (c.message) {
      EXPECT_EQ(stayed, -1) << c.text;
      ASSERT_EQ(hook.Shown().size(), 2u);
      EXPECT_EQ(hook.Shown()[1].text, c.message);
    } else {
      EXPECT_EQ(view_->m_dispMode, 3);
      EXPECT_EQ(view_->m_zoomPercent, 200);
      EXPECT_EQ(view_->m_pageWidth, (int)(21.0 / 2.54 * 96 * 2));
    }
  }
}

TEST_F(AlbumViewTest, ItemListBoxKeepsRecordsWithTheirEntries) {
  CItemListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | LBS_NOTIFY, CRect(0, 0, 200, 200), frame_, 4321));
  list.AddItem("工事名", 1);
  list.AddItem("発注者", 2);
  list.AddItem("施工者", 3);
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(text, "発注者 (2)");
  list.SwapItems(1, 1);
  list.GetText(1, text);
  EXPECT_EQ(text, "発注者 (2)");
  list.SwapItems(0, 2);
  list.GetText(0, text);
  EXPECT_EQ(text, "施工者 (3)");
  EXPECT_EQ(list.GetItem(2)->name, "工事名");
  // Updating keeps the selection where it was.
  list.SetCurSel(1);
  list.GetItem(1)->number = 9;
  list.UpdateItem(1);
  EXPECT_EQ(list.GetCurSel(), 1);
  list.GetText(1, text);
  EXPECT_EQ(text, "発注者 (9)");
  list.UpdateItem(0);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(list.DeleteItem(7), -1);
  list.DeleteAllItems();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ZoomSteps, FitWidthAndWholePageTakeTheirPlaces) {
  using Steps = std::vector<std::pair<int, int>>;
  Steps a = CQVView::MergeZoomSteps(87, 40);
  Steps expected = {{200, 3}, {150, 3}, {125, 3}, {100, 3}, {87, 2}, {75, 3}, {66, 3}, {50, 3},
                    {40, 0},  {33, 3},  {25, 3},  {13, 3},  {8, 3},  {6, 3},  {1, 3}};
  EXPECT_EQ(a, expected);
  Steps b = CQVView::MergeZoomSteps(100, 50);
  EXPECT_EQ(std::count(b.begin(), b.end(), std::make_pair(100, 2)), 1);
  EXPECT_EQ(std::count(b.begin(), b.end(), std::make_pair(100, 3)), 0);
  EXPECT_EQ(std::count(b.begin(), b.end(), std::make_pair(50, 0)), 1);
  EXPECT_EQ(b.size(), 13u);
  // Larger than every step: first.
  EXPECT_EQ(CQVView::MergeZoomSteps(250, 20).front(), std::make_pair(250, 2));
}

TEST_F(AlbumViewTest, ZoomStepsFullScreenAndPresets) {
  view_->SetZoom(3, 2, 1);
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_ZOOM_OUT));
  view_->RunCommand(IDV_ZOOM_OUT);
  EXPECT_EQ(view_->GetZoomPercent(view_->m_dispMode), 1);
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_ZOOM_OUT));
  // Zooming in from 75 goes to the next larger step, which may be the
  // whole-page or fit-width percentage of this window.
  view_->SetZoom(3, 75, 1);
  std::pair<int, int> next(1000, 3);
  for (const auto& st : view_->BuildZoomSteps())
    if (st.first > 75 && st.first < next.first) next = st;
  view_->RunCommand(IDV_ZOOM_IN);
  EXPECT_EQ(view_->m_dispMode, next.second);
  EXPECT_EQ(view_->GetZoomPercent(view_->m_dispMode), next.first);
  // Full screen and back: the zoom and the exact scroll position return.
  view_->SetZoom(3, 150, 2);
  view_->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  int y = view_->m_scrollY;
  ASSERT_GT(y, 0);
  view_->RunCommand(IDV_FULL_SCREEN);
  EXPECT_EQ(view_->m_dispMode, 2);
  int check = -1;
  view_->IsCommandEnabled(IDV_FULL_SCREEN, &check);
  EXPECT_EQ(check, 1);
  view_->RunCommand(IDV_FULL_SCREEN);
  EXPECT_EQ(view_->m_dispMode, 3);
  EXPECT_EQ(view_->m_zoomPercent, 150);
  EXPECT_EQ(view_->m_scrollY, y);
  // A preset replaces an empty page at once; a filled one only after Yes.
  view_->RunCommand(IDV_LAYOUT_2x3);
  EXPECT_EQ(view_->GetCardWndCount(), 6);
  view_->IsCommandEnabled(IDV_LAYOUT_2x3, &check);
  EXPECT_EQ(check, 1);
  AddText(Card(0, 0), "残す");
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  view_->RunCommand(IDV_LAYOUT_1x1);
  EXPECT_EQ(view_->GetCardWndCount(), 6);
  EXPECT_TRUE(view_->IsCurrentLayout(2, 3));
  EXPECT_EQ(hook.Shown()[0].text, "分割数を変更すると現在のページがクリアされます。\nよろしいですか？");
}

TEST_F(AlbumViewTest, RuledLineBarDrawsTablesAndKeepsItsCounts) {
  CDrawBar bar;
  ASSERT_TRUE(bar.CreateBar(frame_));
  bar.ShowWindow(SW_SHOW);
  view_->m_pDrawBar = &bar;
  // Every button shows its picture; the closed shapes follow the fill flag.
  auto image = [&](UINT id) { return (HICON)bar.GetDlgItem(id)->SendMessage(BM_GETIMAGE, IMAGE_ICON, 0); };
  for (UINT id : {1116u, 1117u, 1123u, 1118u, 1119u, 1120u, 1121u, 1122u}) EXPECT_NE(image(id), nullptr) << id;
  const UINT shapes[] = {1124, 1125, 1127};
  HICON unfilled[3], filled[3];
  for (int i = 0; i < 3; ++i) unfilled[i] = image(shapes[i]);
  HICON select = image(1116);
  AfxTestHook::Click(&bar, 1126);
  EXPECT_EQ(bar.m_fill, 1);
  for (int i = 0; i < 3; ++i) {
    filled[i] = image(shapes[i]);
    EXPECT_NE(filled[i], nullptr);
    EXPECT_NE(filled[i], unfilled[i]) << shapes[i];
  }
  EXPECT_EQ(image(1116), select);
  AfxTestHook::Click(&bar, 1126);
  EXPECT_EQ(bar.m_fill, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(image(shapes[i]), unfilled[i]) << shapes[i];
  AfxTestHook::Click(&bar, 1125);  // rectangle or table
  EXPECT_EQ(bar.m_style, 4);
  EXPECT_EQ(bar.IsDlgButtonChecked(1125), BST_CHECKED);
  EXPECT_EQ(bar.IsDlgButtonChecked(1116), BST_UNCHECKED);
  AfxTestHook::Click(&bar, 1120);
  EXPECT_EQ(bar.m_thickness, 2);
  struct Case {
    const char *typed, *shown;
  } counts[] = {{"17", "16"}, {"0", "1"}, {"3", "3"}};
  for (const Case& c : counts) {
    AfxTestHook::SetText(&bar, 1209, c.typed);
    EXPECT_EQ(AfxTestHook::GetText(&bar, 1209), c.shown) << c.typed;
  }
  AfxTestHook::SetText(&bar, 1210, "2");
  CCardWnd* w = view_->GetCardWnd(0);
  Mouse(w, WM_LBUTTONDOWN, Px(1, 1), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, Px(3, 2), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(3, 2));
  ASSERT_EQ(w->m_pCard->GetCount(), 1);
  CDrawObject* d = (CDrawObject*)w->m_pCard->GetObject(0);
  EXPECT_EQ(d->GetShape(), 4);
  EXPECT_EQ(d->m_rows, 3);
  EXPECT_EQ(d->m_columns, 2);
  EXPECT_DOUBLE_EQ(d->m_lineWidth, 0.04);
  view_->m_pDrawBar = nullptr;
}

TEST_F(AlbumViewTest, FrameShapeAndGridDialogs) {
  {
    AfxTestHook hook;
    hook.AnswerDialog(135, [](CDialog* dlg) {
      AfxTestHook::Click(dlg, 1026);
      AfxTestHook::Click(dlg, 1035);
      return AfxTestHook::Click(dlg, IDOK);
    });
    CFrameShapeDlg dlg(view_, 0, 0);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetShape(), 2);
    EXPECT_EQ(dlg.GetBorder(), 3);
  }
  struct Case {
    UINT code;
    int start, interval;
  } cases[] = {{TB_BOTTOM, 5, 10}, {TB_LINEUP, 1, 1}, {TB_LINEDOWN, 10, 10}, {TB_PAGEDOWN, 4, 5}};
  // While the grid is hidden the settings ask whether to show it: No keeps
  // it hidden, Yes shows it, and then nothing is asked.
  GetAlbumState().gridOn = FALSE;
  const int answers[] = {IDNO, IDYES, 0, 0};
  const BOOL shownAfter[] = {FALSE, TRUE, TRUE, TRUE};
  for (const Case& c : cases) {
    const size_t i = &c - cases;
    GetAlbumState().gridXmm = c.start;
    AfxTestHook hook;
    if (answers[i]) hook.AnswerMessageBox(answers[i]);
    std::string shown;
    hook.AnswerDialog(139, [&](CDialog* dlg) {
      dlg->SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, 0), (LPARAM)dlg->GetDlgItem(1131)->GetSafeHwnd());
      shown = AfxTestHook::GetText(dlg, 1134);
      return AfxTestHook::Click(dlg, IDOK);
    });
    view_->RunCommand(IDV_GRID_SETTINGS);
    int asked = 0;
    for (const AfxShownRecord& r : hook.Shown()) asked += r.text == "グリッド線を表示しますか？";
    EXPECT_EQ(asked, answers[i] ? 1 : 0) << c.code;
    EXPECT_EQ(GetAlbumState().gridOn, shownAfter[i]) << c.code;
    EXPECT_EQ(GetAlbumState().gridXmm, c.interval) << c.code;
    EXPECT_EQ(GetAlbumState().gridYmm, c.interval);
    char expected[16];
    snprintf(expected, sizeof expected, "%2dmm", c.interval);
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(AlbumViewTest, HeaderFooterAndCoverInPrint) {
  if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  setenv("NX_PRINTER", "PDF", 1);
  view_->RunCommand(IDV_PAGE_NEW);
  view_->RunCommand(IDV_PAGE_NEW);
  view_->m_printParity = 0;
  view_->m_printSettings.flags = CQVView::PF_PAGE_NUMBER | CQVView::PF_COVER | CQVView::PF_ALBUM_NAME;
  std::string pdf = TempPath("header.pdf");
  ASSERT_TRUE(PrintToPdf(pdf));
  struct Case {
    int page;
    const char* number;  // null: no header or footer (the cover)
  } cases[] = {{1, nullptr}, {2, "- 1 -"}, {3, "- 2 -"}};
  for (const Case& c : cases) {
    std::string text = Shell("pdftotext -f " + std::to_string(c.page) + " -l " + std::to_string(c.page) + " '" + pdf +
                             "' - 2>/dev/null");
    // Characters are placed one by one: the spaces between them are not text.
    std::string packed;
    for (char ch : text)
      if (ch != ' ') packed += ch;
    if (c.number) {
      std::string number;
      for (const char* p = c.number; *p; ++p)
        if (*p != ' ') number += *p;
      EXPECT_NE(packed.find(number), std::string::npos) << c.page << "\n" << text;
      EXPECT_NE(text.find(u8"新規アルバム"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("-"), std::string::npos) << text;
    }
  }
}

// Cards that fill the paper print inside the margin a printer cannot
// print: the page as poppler renders it has no ink within 1/6 inch of any
// edge, and the frames are still there.
TEST_F(AlbumViewTest, PrintedInkKeepsThePrintersUnprintableMargin) {
  if (access("/usr/bin/pdftoppm", X_OK) != 0) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  setenv("NX_PRINTER", "PDF", 1);
  view_->m_printParity = 0;
  view_->m_printSettings.flags = CQVView::PF_CARD_FRAME | CQVView::PF_PAGE_NUMBER;
  for (int c = 0; c < 3; ++c) Card(0, c)->SetColor(RGB(40, 40, 40));
  std::string pdf = TempPath("margin.pdf"), png = TempPath("margin");
  ASSERT_TRUE(PrintToPdf(pdf));
  // 254 dots an inch: ten pixels a millimetre.
  Shell("pdftoppm -r 254 -gray -singlefile '" + pdf + "' '" + png + "'");
  QImage page(QString::fromStdString(png + ".pgm"));
  ASSERT_FALSE(page.isNull());
  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "nothing printed";
  const int margin = 254 / 6 - 1;
  EXPECT_GE(left, margin);
  EXPECT_GE(top, margin);
  EXPECT_GE(page.width() - 1 - right, margin);
  EXPECT_GE(page.height() - 1 - bottom, margin);
  // Most of the paper still carries the cards.
  EXPECT_GT((right - left) * 10, page.width() * 8);
}

TEST_F(AlbumViewTest, BindingMarginMovesTheCards) {
  CCardObject* card = Card(0, 0);
  CDrawObject* box = AddBox(card, 0, 0, card->GetSize().cx, card->GetSize().cy);
  box->m_style = 4 | CDrawObject::FILLED;
  box->m_color = RGB(255, 0, 0);
  view_->m_printSettings.bindingMm = 25.4;  // one inch
  struct Case {
    DWORD flags;
    int page;
    bool leftWhite;
  } cases[] = {
      {0, 0, true},
      {CQVView::PF_BIND_RIGHT, 0, false},
      {CQVView::PF_ALTERNATE, 1, false},  // page 2 is bound on the other side
  };
  view_->RunCommand(IDV_PAGE_NEW);
  AddBox(Card(1, 0), 0, 0, card->GetSize().cx, card->GetSize().cy)->m_style = 4 | CDrawObject::FILLED;
  Card(1, 0)->GetObject(0)->SetColor(RGB(255, 0, 0));
  for (const Case& c : cases) {
    view_->m_printSettings.flags = c.flags;
    // 8.27 x 11.69 inches at 50 pixels an inch.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, 413, 584);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 413, 584, RGB(255, 255, 255));
    view_->PrintPage(&dc, c.page, CRect(0, 0, 413, 584), FALSE, FALSE, FALSE);
    COLORREF atLeft = dc.GetPixel(10, 80) & 0xFFFFFF, atRight = dc.GetPixel(403, 80) & 0xFFFFFF;
    dc.SelectObject(old);
    EXPECT_EQ(atLeft == RGB(255, 255, 255), c.leftWhite) << c.flags;
    EXPECT_EQ(atRight == RGB(255, 255, 255), !c.leftWhite) << c.flags;
  }
}

TEST_F(AlbumViewTest, ObjectCommandsOnTheCurrentCard) {
  CCardObject* card = Card(0, 0);
  AddBox(card, 1, 0.5, 2, 1.5);
  AddBox(card, 3, 1, 3.5, 1.5);
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_OBJ_COPY));  // nothing selected
  view_->SendMessage(WM_COMMAND, IDV_OBJ_SELECT_ALL, 0);
  EXPECT_EQ(card->GetSelectedCount(), 2);
  // Copied and pasted into the next card.
  view_->SendMessage(WM_COMMAND, IDV_OBJ_COPY, 0);
  view_->SetCurrentCard(view_->GetCardWnd(1), FALSE);
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_OBJ_PASTE));
  view_->SendMessage(WM_COMMAND, IDV_OBJ_PASTE, 0);
  EXPECT_EQ(Card(0, 1)->GetCount(), 2);
  // Align the tops to the object clicked next (a card that becomes current
  // starts without a selection).
  view_->SetCurrentCard(w, FALSE);
  EXPECT_EQ(card->GetSelectedCount(), 0);
  view_->SendMessage(WM_COMMAND, IDV_OBJ_SELECT_ALL, 0);
  view_->SendMessage(WM_COMMAND, IDV_ALIGN_TOP, 0);
  EXPECT_EQ(w->m_referenceCommand, 64);
  Mouse(w, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
  EXPECT_EQ(w->m_referenceCommand, 0);
  EXPECT_NEAR(Card(0, 0)->GetObject(1)->m_pos.top, 0.5, 1e-6);
  // Grouped objects are selected together.
  view_->SendMessage(WM_COMMAND, IDV_OBJ_GROUP, 0);
  w->DeselectAll(FALSE);
  Mouse(w, WM_LBUTTONDOWN, Px(1.5, 1), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(1.5, 1));
  EXPECT_EQ(Card(0, 0)->GetSelectedCount(), 2);
  // Deleted, and back with one undo.
  view_->SendMessage(WM_COMMAND, IDV_OBJ_DELETE, 0);
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(Card(0, 0)->GetCount(), 2);
  // Locked: no object command.
  GetAlbumState().editLocked = TRUE;
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_OBJ_SELECT_ALL));
}

// The reference mode holds the status bar's prompt while it waits; a right
// click and Esc ask before it ends, another card ends it without a question.
TEST_F(AlbumViewTest, ReferenceModeAsksBeforeItEndsAndFreesTheStatusBar) {
  CCardObject* card = Card(0, 0);
  AddBox(card, 1, 0.5, 2, 1.5);
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  view_->SendMessage(WM_COMMAND, IDV_OBJ_SELECT_ALL, 0);
  view_->SendMessage(WM_COMMAND, IDV_SAME_WIDTH, 0);
  ASSERT_NE(w->m_referenceCommand, 0);
  EXPECT_EQ(std::string((LPCSTR)frame_->m_bar.GetPaneText(1)), "基準のオブジェクトを選択してください");
  EXPECT_TRUE(frame_->m_bar.IsTextLocked());
  {
    AfxTestHook hook;
    for (int i = 0; i < 3; ++i) hook.AnswerMessageBox(IDNO, "基準オブジェクト選択を終了しますか？");
    hook.AnswerMessageBox(IDYES, "基準オブジェクト選択を終了しますか？");
    Mouse(w, WM_RBUTTONDOWN, Px(3, 2), MK_RBUTTON);
    EXPECT_NE(w->m_referenceCommand, 0);
    EXPECT_FALSE(view_->EndCardEdits(TRUE));  // the card keeps its mode
    view_->RunCommand(IDV_LEAVE_CARD);
    EXPECT_NE(w->m_referenceCommand, 0);
    view_->RunCommand(IDV_LEAVE_CARD);
    EXPECT_EQ(w->m_referenceCommand, 0);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
  }
  EXPECT_FALSE(frame_->m_bar.IsTextLocked());
  // Another card made current ends the mode without a question.
  view_->SetCurrentCard(w, FALSE);
  view_->SendMessage(WM_COMMAND, IDV_OBJ_SELECT_ALL, 0);
  view_->SendMessage(WM_COMMAND, IDV_SAME_WIDTH, 0);
  ASSERT_NE(w->m_referenceCommand, 0);
  AfxTestHook none;
  view_->SetCurrentCard(view_->GetCardWnd(1), FALSE);
  EXPECT_EQ(w->m_referenceCommand, 0);
  EXPECT_FALSE(frame_->m_bar.IsTextLocked());
  EXPECT_EQ(none.Last(), nullptr);
}

// Arrangement commands by what is selected: references from one object on,
// text fitting with a selected text, grouping with two objects, spacing
// with three selection units.
TEST_F(AlbumViewTest, ArrangementCommandsEnableByTheSelection) {
  CCardObject* card = Card(0, 0);
  CDrawObject* a = AddBox(card, 1, 0.5, 2, 1.5);
  CDrawObject* b = AddBox(card, 3, 0.5, 4, 1.5);
  CCaptionObject* t = AddText(card, "ABC");
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  const UINT ids[] = {IDV_ALIGN_TOP, IDV_SAME_WIDTH, IDV_SAME_FONT, IDV_FIT_BOTH, IDV_OBJ_GROUP, IDV_SPACE_H};
  struct Case {
    bool a, b, t;
    bool enabled[6];
  } cases[] = {
      {true, false, false, {true, true, false, false, false, false}},
      {false, false, true, {true, true, true, true, false, false}},
      {true, true, false, {true, true, false, false, true, false}},
      {true, true, true, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    a->m_selected = c.a;
    b->m_selected = c.b;
    t->m_selected = c.t;
    for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(view_->IsCommandEnabled(ids[i]) != FALSE, c.enabled[i]) << ids[i] << " " << c.a << c.b << c.t;
  }
}

// Commands on photos ask for photos: a pattern or a text does not turn or
// take a frame shape, clearing and the full-screen photo want exactly one
// photo with a file, the stacking order needs an unselected object left,
// ungrouping a grouped object, related texts an active selected photo.
TEST_F(AlbumViewTest, PhotoCommandsEnableByWhatIsSelected) {
  CCardObject* card = Card(0, 0);
  auto photo = [&](const char* path, DWORD flags) {
    CPictureObject* p = new CPictureObject(card->GetCount());
    p->m_pos.SetRect(0.5, 0.5, 1.5, 1.5);
    p->m_path = path;
    p->m_flags = flags;
    card->AddObject(p);
    return p;
  };
  CPictureObject* p1 = photo("a.jpg", 0);
  CPictureObject* p2 = photo("b.jpg", 0);
  CPictureObject* mark = photo("maru_1.bmp", CPictureObject::PATTERN);
  CCaptionObject* text = AddText(card, "T");
  text->m_group = 1;
  CComDataObject* all[] = {p1, p2, mark, text};
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  const UINT ids[] = {IDV_ROTATE_RIGHT, IDV_OBJ_FRAME,   IDV_SERVICE_SIZE, IDV_OBJ_CLEAR_PHOTOS,
                      IDV_PHOTO_SLIDE,  IDV_OBJ_FRONT,   IDV_OBJ_UNGROUP,  IDV_OBJ_RELATED};
  struct Case {
    const char* selected;  // p1, p2, mark, text as 1 or 0
    CComDataObject* active;
    bool enabled[8];
  } cases[] = {
      {"1000", p1, {true, true, true, true, true, true, false, true}},
      {"1100", p2, {true, true, true, false, false, true, false, true}},
      {"0010", mark, {false, false, true, false, false, true, false, false}},
      {"0001", text, {false, false, false, false, false, true, true, false}},
      {"1111", text, {true, true, true, false, false, false, true, false}},
      {"1011", nullptr, {true, true, true, true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) all[i]->m_selected = c.selected[i] == '1';
    w->m_pActive = c.active;
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(view_->IsCommandEnabled(ids[i]) != FALSE, c.enabled[i]) << ids[i] << " with " << c.selected;
  }
  w->m_pActive = nullptr;
}

// The keys an object brings: a photo its photo key or else its drawing
// key, a text its photo key, each once and only when not empty.
TEST(AddObjectKey, EachKeyOnce) {
  CPictureObject photo(0), drawing(1), empty(2);
  photo.m_photoKey = "{P}";
  photo.m_drawingKey = "{D0}";
  drawing.m_drawingKey = "{D}";
  CCaptionObject text(3), plain(4);
  text.m_photoKey = "{P}";
  CDrawObject line(5);
  CStringArray keys;
  for (const CComDataObject* o : std::initializer_list<const CComDataObject*>{&photo, &drawing, &empty, &text, &plain, &line})
    CQVView::AddObjectKey(keys, o);
  ASSERT_EQ(keys.GetSize(), 2);
  EXPECT_EQ(std::string(keys[0]), "{P}");
  EXPECT_EQ(std::string(keys[1]), "{D}");
}

TEST_F(AlbumViewTest, PageJumpRefusesPagesOutsideTheAlbum) {
  for (int i = 1; i < 12; ++i) view_->RunCommand(IDV_PAGE_NEW);
  ASSERT_EQ(view_->GetPageCount(), 12);
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {{"0", false}, {"13", false}, {"12", true}};
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    std::string count;
    hook.AnswerDialog(287, [&](CDialog* dlg) {
      count = AfxTestHook::GetText(dlg, 1198);
      AfxTestHook::SetText(dlg, 1199, c.typed);
      int r = AfxTestHook::Click(dlg, IDOK);
      return r == -1 ? AfxTestHook::Click(dlg, IDCANCEL) : r;
    });
    view_->RunCommand(IDV_PAGE_FIRST);
    view_->RunCommand(IDV_PAGE_JUMP);
    EXPECT_EQ(count, "/ 12");
    if (c.accepted) {
      EXPECT_EQ(view_->m_page, 11);
      EXPECT_EQ(hook.Shown().size(), 1u);
    } else {
      EXPECT_EQ(view_->m_page, 0) << c.typed;
      ASSERT_EQ(hook.Shown().size(), 2u);
      EXPECT_EQ(hook.Shown()[1].text, "ページ番号には 1 から 12 までの数値を指定してください。");
    }
  }
}

TEST_F(AlbumViewTest, PatternsAreMadeAndChanged) {
  EXPECT_EQ(GetPatternFileName(1, 0), "arw2_1.bmp");
  EXPECT_EQ(GetPatternFileName(4, 15), "maru_16.bmp");
  // Out-of-range choices open at the last kind and variant; turning wraps.
  {
    AfxTestHook hook;
    int variant = -1, kind = -1;
    hook.AnswerDialog(326, [&](CDialog* dlg) {
      AfxTestHook::Click(dlg, 1250);  // right: 15 -> 0
      variant = ((CPatternDlg*)dlg)->m_variant;
      kind = ((CPatternDlg*)dlg)->m_kind;
      AfxTestHook::Click(dlg, 1249);  // left: 0 -> 15
      return AfxTestHook::Click(dlg, IDCANCEL);
    });
    CPatternDlg dlg(view_, 7, 20, 0);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(variant, 0);
    EXPECT_EQ(dlg.m_variant, 15);
  }
  // A new red arrow of kind 2 pointing right, on the current card.
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  AfxTestHook hook;
  hook.AnswerColorDialog(TRUE, RGB(255, 0, 0));
  hook.AnswerDialog(326, [](CDialog* dlg) {
    AfxTestHook::Click(dlg, 1245);
    AfxTestHook::Click(dlg, 1253);
    AfxTestHook::Click(dlg, 1213);
    return AfxTestHook::Click(dlg, IDOK);
  });
  view_->RunCommand(IDV_OBJ_PATTERN);
  ASSERT_EQ(Card(0, 0)->GetCount(), 1);
  CPictureObject* p = (CPictureObject*)Card(0, 0)->GetObject(0);
  EXPECT_TRUE(p->IsPattern());
  EXPECT_EQ(p->m_path, "arw2_5.bmp");
  EXPECT_EQ(p->m_flags, (DWORD)((4 | 1 * 16) * 0x10000 + 0x100));
  EXPECT_EQ(p->GetColor(), RGB(255, 0, 0));
  // Drawn as a red mark on the white card.
  CDC* buffer = w->GetBufferDC();
  ASSERT_NE(buffer, nullptr);
  CRect r = p->GetRect().ToPixels(GetAlbumState().displayDpi);
  int red = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) red += (buffer->GetPixel(x, y) & 0xFFFFFF) == RGB(255, 0, 0);
  EXPECT_GT(red, 20);
  // A double click edits it: ring, same colour.
  AfxTestHook edit;
  edit.AnswerDialog(326, [](CDialog* dlg) {
    AfxTestHook::Click(dlg, 1248);
    return AfxTestHook::Click(dlg, IDOK);
  });
  CPoint c = r.CenterPoint();
  Mouse(w, WM_LBUTTONDBLCLK, c);
  p = (CPictureObject*)Card(0, 0)->GetObject(0);
  EXPECT_EQ(p->m_path, "maru_5.bmp");
  EXPECT_EQ(p->GetColor(), RGB(255, 0, 0));
}

TEST_F(AlbumViewTest, TextsAreMadeAndEditedInTheTextSheet) {
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  // A double click on the empty card: the first new text starts from the
  // built-in format; cancel leaves the card as it was.
  {
    AfxTestHook hook;
    hook.AnswerPropertySheet([](CWnd* sheet) { return AfxTestHook::Click(sheet, IDCANCEL); });
    Mouse(w, WM_LBUTTONDBLCLK, Px(1, 1));
  }
  EXPECT_EQ(Card(0, 0)->GetCount(), 0);
  {
    AfxTestHook hook;
    hook.AnswerPropertySheet([](CWnd* w) {
      CCaptionProperty* sheet = (CCaptionProperty*)w;
      AfxTestHook::SetText(&sheet->m_input, 1002, "工事名");
      AfxTestHook::Click(&sheet->m_input, 1202);  // bold
      AfxTestHook::Click(&sheet->m_input, 1185);  // frame
      sheet->SetActivePage(2);
      AfxTestHook::Click(&sheet->m_formatPage, 1189);  // wide gap
      return AfxTestHook::Click(w, IDOK);
    });
    Mouse(w, WM_LBUTTONDBLCLK, Px(1, 1));
  }
  ASSERT_EQ(Card(0, 0)->GetCount(), 1);
  CCaptionObject* t = (CCaptionObject*)Card(0, 0)->GetObject(0);
  ASSERT_EQ(t->GetType(), OBJ_TEXT);
  EXPECT_EQ(t->m_text, "工事名");
  EXPECT_EQ(t->m_format.weight, 700u);
  EXPECT_EQ(t->m_border, 1);
  EXPECT_EQ(t->m_gap, 2);
  EXPECT_TRUE(t->m_selected);
  EXPECT_NEAR(t->m_pos.left, 1.0, 0.02);
  EXPECT_NEAR(t->m_pos.top, 1.0, 0.02);

  // The second new text starts from the format of the last one.
  unsigned weight = 0;
  {
    AfxTestHook hook;
    hook.AnswerPropertySheet([&](CWnd* w) {
      CCaptionProperty* sheet = (CCaptionProperty*)w;
      weight = sheet->m_format.weight;
      return AfxTestHook::Click(w, IDCANCEL);
    });
    view_->RunCommand(IDV_OBJ_NEW_TEXT);
  }
  EXPECT_EQ(weight, 700u);

  // Edit: an empty text counts as cancel; a new text is taken, with undo.
  {
    AfxTestHook hook;
    hook.AnswerPropertySheet([](CWnd* w) {
      CCaptionProperty* sheet = (CCaptionProperty*)w;
      sheet->m_text.Empty();
      return AfxTestHook::Click(w, IDCANCEL);
    });
    view_->RunCommand(IDV_OBJ_EDIT_TEXT);
  }
  {
    AfxTestHook hook;
    hook.AnswerPropertySheet([](CWnd* w) {
      CCaptionProperty* sheet = (CCaptionProperty*)w;
      AfxTestHook::SetText(&sheet->m_input, 1002, "工事番号");
      AfxTestHook::Click(&sheet->m_input, 1202);  // bold off
      return AfxTestHook::Click(w, IDOK);
    });
    CRect r = t->GetRect().ToPixels(GetAlbumState().displayDpi);
    Mouse(w, WM_LBUTTONDBLCLK, r.CenterPoint());
  }
  t = (CCaptionObject*)Card(0, 0)->GetObject(0);
  EXPECT_EQ(t->m_text, "工事番号");
  EXPECT_EQ(t->m_format.weight, 400u);
  view_->RunCommand(IDV_EDIT_UNDO);
  t = (CCaptionObject*)Card(0, 0)->GetObject(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_text, "工事名");
  EXPECT_EQ(t->m_format.weight, 700u);
}

// A double click on a handle of a text alone selected fits its frame to the
// text, the corner opposite the handle staying where it was.
TEST_F(AlbumViewTest, DoubleClickOnATextHandleFitsTheFrame) {
  struct Case {
    bool bottomRight;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    NewLayout(1, 3);
    CCaptionObject* t = AddText(Card(0, 0), "ABC");
    t->m_pos.SetRect(1, 0.5, 6, 2.5);
    t->m_bounds.SetRect(0, 0, Card(0, 0)->GetSize().cx, Card(0, 0)->GetSize().cy);
    t->m_selected = 1;
    CCardWnd* w = view_->GetCardWnd(0);
    view_->SetCurrentCard(w, FALSE);
    CRect r = t->GetRect().ToPixels(GetAlbumState().displayDpi);
    AfxTestHook none;
    Mouse(w, WM_LBUTTONDBLCLK, c.bottomRight ? CPoint(r.right, r.bottom) : r.TopLeft());
    EXPECT_EQ(none.Last(), nullptr) << "no text sheet from a handle";
    t = (CCaptionObject*)Card(0, 0)->GetObject(0);
    EXPECT_LT(t->m_pos.Width(), 4) << c.bottomRight;
    if (c.bottomRight) {
      EXPECT_NEAR(t->m_pos.left, 1, 1e-6);
      EXPECT_NEAR(t->m_pos.top, 0.5, 1e-6);
    } else {
      EXPECT_NEAR(t->m_pos.right, 6, 1e-6);
      EXPECT_NEAR(t->m_pos.bottom, 2.5, 1e-6);
    }
    // One undo gives the frame back.
    view_->RunCommand(IDV_EDIT_UNDO);
    EXPECT_NEAR(Card(0, 0)->GetObject(0)->m_pos.Width(), 5, 1e-6);
  }
}

TEST_F(AlbumViewTest, BoundTextsInTheTextSheet) {
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  struct Case {
    int showValue;
    const char* typed;  // null: leave the text
    bool readOnly;
    const char* itemAfter;
    const char* textAfter;
  } cases[] = {
      // A value text cannot be typed into and stays bound.
      {1, nullptr, true, "工事名", ""},
      // A name text shows its item name; typing makes it plain.
      {0, "題名", false, "", "題名"},
      // Leaving the name as shown keeps the binding.
      {0, nullptr, false, "工事名", ""},
  };
  for (const Case& c : cases) {
    Card(0, 0)->Children().RemoveAll(TRUE);
    CCaptionObject* t = AddText(Card(0, 0), "");
    t->m_itemName = "工事名";
    t->m_showValue = c.showValue;
    t->m_linkNo = 2;
    t->m_selected = 1;
    bool readOnly = false;
    std::string shown;
    AfxTestHook hook;
    hook.AnswerPropertySheet([&](CWnd* w) {
      CCaptionProperty* sheet = (CCaptionProperty*)w;
      readOnly = sheet->m_readOnly != 0;
      shown = AfxTestHook::GetText(&sheet->m_input, 1002);
      if (c.typed) AfxTestHook::SetText(&sheet->m_input, 1002, c.typed);
      return AfxTestHook::Click(w, IDOK);
    });
    view_->RunCommand(IDV_OBJ_EDIT_TEXT);
    EXPECT_EQ(shown, "工事名");
    EXPECT_EQ(readOnly, c.readOnly);
    EXPECT_EQ(t->m_itemName, c.itemAfter);
    EXPECT_EQ(t->m_text, c.textAfter);
    EXPECT_EQ(t->m_linkNo, *c.itemAfter ? 2 : -1);
  }
}

TEST_F(AlbumViewTest, FindFillsTheResultsOrReportsNoHit) {
  for (int i = 1; i < 4; ++i) view_->RunCommand(IDV_PAGE_NEW);
  ASSERT_EQ(view_->GetPageCount(), 4);
  AddText(Card(2, 0), "ＡＢＣ工事");
  AddText(Card(3, 1), "abc");
  ASSERT_NE(view_->m_pFindResults, nullptr);
  EXPECT_FALSE(view_->m_pFindResults->IsWindowVisible());
  auto find = [&](const char* text) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    hook.AnswerDialog(140, [&](CDialog* dlg) {
      AfxTestHook::SetText(dlg, 1021, text);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1021, EN_CHANGE), (LPARAM)dlg->GetDlgItem(1021)->GetSafeHwnd());
      return AfxTestHook::Click(dlg, IDOK);
    });
    view_->RunCommand(IDV_FIND);
    return hook.Shown();
  };
  // Full-width letters are found by half-width ones; case is kept.
  std::vector<AfxShownRecord> shown = find("ABC");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(view_->m_pFindResults->IsWindowVisible());
  ASSERT_EQ(view_->m_pFindResults->GetHitCount(), 1);
  EXPECT_EQ(std::string(view_->m_pFindResults->m_list.GetItemText(0, 1)), "ＡＢＣ工事");
  CRect row;
  ASSERT_TRUE(view_->m_pFindResults->m_list.GetItemRect(0, &row, LVIR_BOUNDS));
  view_->m_pFindResults->ClickRow(CPoint(row.right + 50, row.CenterPoint().y));
  EXPECT_EQ(view_->m_page, 2);

  shown = find("XYZ");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "該当するデータがありません");
  EXPECT_EQ(shown[1].caption, "検索結果");
  EXPECT_EQ(view_->m_pFindResults->GetHitCount(), 0);
}

TEST_F(AlbumViewTest, CoverPageReplacesOnlyItsOwnCover) {
  view_->RunCommand(IDV_PAGE_NEW);
  AddText(Card(0, 0), "user page");
  CoverSettings s;
  s.title = "工事写真帳";
  ASSERT_TRUE(view_->InsertCoverPage(s));
  ASSERT_EQ(view_->GetPageCount(), 3);
  EXPECT_EQ(view_->m_page, 0);
  EXPECT_EQ(view_->GetCardWndCount(), 1);
  ASSERT_GE(Card(0, 0)->GetCount(), 1);
  EXPECT_EQ(((CCaptionObject*)Card(0, 0)->GetObject(0))->m_text, "工事写真帳");
  // A second run replaces the first cover; the user's pages stay.
  s.title = "第二";
  ASSERT_TRUE(view_->InsertCoverPage(s));
  ASSERT_EQ(view_->GetPageCount(), 3);
  EXPECT_EQ(((CCaptionObject*)Card(0, 0)->GetObject(0))->m_text, "第二");
  EXPECT_EQ(((CCaptionObject*)Card(1, 0)->GetObject(0))->m_text, "user page");
  // Undo brings the first cover back.
  view_->RunCommand(IDV_EDIT_UNDO);
  ASSERT_EQ(view_->GetPageCount(), 3);
  EXPECT_EQ(((CCaptionObject*)Card(0, 0)->GetObject(0))->m_text, "工事写真帳");
  GetAlbumState().editLocked = TRUE;
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_COVER_PAGE));
}

TEST_F(AlbumViewTest, TipsNameTheObjectUnderThePointer) {
  CCardObject* card = Card(0, 0);
  CPictureObject* frame = new CPictureObject(card->GetCount());  // an empty photo frame
  frame->m_pos.SetRect(0.2, 0.2, 3, 2.5);
  card->AddObject(frame);
  AddText(card, "  工事名  ");  // 0.5, 0.5 - 6, 1.5, above the frame
  AddBox(card, 0.1, 2.6, 5, 2.9);  // a ruled line has no tip
  CCardWnd* w = view_->GetCardWnd(0);
  w->Redraw(FALSE);
  EXPECT_EQ(w->GetTipCount(), 2);
  struct Case {
    double x, y;
    const char* tip;
  } cases[] = {
      {1, 1, "工事名"},         // the text lies on top of the frame
      {0.3, 2, "テンプレート"},  // only the frame
      {2, 2.75, ""},             // the ruled line
      {6.5, 2, ""},              // empty card
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string((LPCSTR)w->TipTextAt(Px(c.x, c.y))), c.tip) << c.x << "," << c.y;
    // The window's tip follows the pointer.
    Mouse(w, WM_MOUSEMOVE, Px(c.x, c.y));
    CString shown;
    w->Tooltips().GetText(shown, w, 0);
    EXPECT_EQ(std::string((LPCSTR)shown), c.tip);
  }
  // A deleted object loses its tip at the next redraw.
  card->Children().RemoveById(frame->GetNumber(), TRUE);
  w->Redraw(FALSE);
  EXPECT_EQ(std::string((LPCSTR)w->TipTextAt(Px(0.3, 2))), "");
}

TEST_F(AlbumViewTest, ContextMenusOfObjectsAndCards) {
  CCardObject* card = Card(0, 1);
  AddText(card, "削除される");
  CCardWnd* w = view_->GetCardWnd(1);
  auto rightClick = [&](double x, double y) {
    CPoint p = Px(x, y);
    w->ClientToScreen(&p);
    w->SendMessage(WM_CONTEXTMENU, (WPARAM)w->GetSafeHwnd(), MAKELPARAM(p.x, p.y));
    // The chosen command is posted to the main window.
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
  };
  {
    // On the text: the object menu; its delete reaches the view and the card.
    AfxTestHook hook;
    hook.AnswerPopupMenu(IDV_OBJ_DELETE);
    rightClick(1, 1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->kind, AfxShownRecord::PopupMenu);
    EXPECT_EQ(hook.Last()->text.substr(0, hook.Last()->text.find('\n')), "切り取り(&T)\tCtrl+X");
    EXPECT_EQ(view_->m_card, 1);  // the card clicked became the current one
    EXPECT_EQ(card->GetCount(), 0);
  }
  {
    // On empty card space: the card menu.
    AfxTestHook hook;
    hook.AnswerPopupMenu(0);
    rightClick(1, 1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text.substr(0, hook.Last()->text.find('\n')), "貼り付け(&P)\tCtrl+V");
  }
  {
    // Locked: no menu. A drawing tool: the right button selects again.
    AfxTestHook hook;
    GetAlbumState().editLocked = TRUE;
    rightClick(1, 1);
    GetAlbumState().editLocked = FALSE;
    CDrawBar bar;
    ASSERT_TRUE(bar.CreateBar(frame_));
    bar.ShowWindow(SW_SHOW);
    view_->m_pDrawBar = &bar;
    AfxTestHook::Click(&bar, 1125);
    rightClick(1, 1);
    EXPECT_EQ(bar.m_style, 0);
    EXPECT_TRUE(hook.Shown().empty());
    view_->m_pDrawBar = nullptr;
  }
}

TEST_F(AlbumViewTest, KeysNudgeAndTurnTheSelection) {
  CCardObject* card = Card(0, 0);
  CCaptionObject* text = AddText(card, "動く");
  text->m_bounds.SetRect(0, 0, card->GetSize().cx, card->GetSize().cy);
  text->m_selected = 1;
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  const double left = text->m_pos.left;
  // Three nudges to the right: 0.05 inch each without the grid, one undo.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(view_->RunCommand(IDV_NUDGE_RIGHT));
  EXPECT_NEAR(text->m_pos.left, left + 0.15, 1e-9);
  view_->RunCommand(IDV_EDIT_UNDO);
  text = (CCaptionObject*)Card(0, 0)->GetObject(0);
  EXPECT_NEAR(text->m_pos.left, left, 1e-9);
  // A nudge refreshes the page's thumbnail unless its updates are reduced.
  {
    int refreshed = 0;
    auto saved = GetAlbumHooks().refreshThumbnails;
    GetAlbumHooks().refreshThumbnails = [&](int, int) { ++refreshed; };
    view_->m_thumbMode = 0;
    text->m_selected = 1;
    view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
    ASSERT_TRUE(view_->RunCommand(IDV_NUDGE_DOWN));
    EXPECT_EQ(refreshed, 1);
    view_->m_thumbMode = 1;
    ASSERT_TRUE(view_->RunCommand(IDV_NUDGE_DOWN));
    EXPECT_EQ(refreshed, 1);
    view_->m_thumbMode = 0;
    GetAlbumHooks().refreshThumbnails = saved;
    text->m_selected = 0;
  }

  CPictureObject* photo = new CPictureObject(Card(0, 0)->GetCount());
  photo->m_pos.SetRect(0.5, 0.5, 2.5, 2);
  photo->m_imageWidth = 400;
  photo->m_imageHeight = 300;
  Card(0, 0)->AddObject(photo);
  for (int i = 0; i < Card(0, 0)->GetCount(); ++i) Card(0, 0)->GetObject(i)->m_selected = 0;
  photo->m_selected = 1;
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  struct Step {
    UINT command;
    int rotation;
  } steps[] = {
      {IDV_ROTATE_MINUS1, 3599}, {IDV_ROTATE_PLUS10, 9},    {IDV_ROTATE_MINUS10, 3599}, {IDV_ROTATE_PLUS1, 0},
      {IDV_ROTATE_PLUS900, 900}, {IDV_ROTATE_PLUS900, 1800}, {IDV_ROTATE_MINUS900, 900}, {IDV_ROTATE_MINUS900, 0},
  };
  for (const Step& st : steps) {
    ASSERT_TRUE(view_->IsCommandEnabled(st.command)) << st.command;
    view_->RunCommand(st.command);
    EXPECT_EQ(photo->m_rotation, st.rotation) << st.command;
  }
}

TEST_F(AlbumViewTest, CropMakesACutOutCopyOfThePhoto) {
  CCardObject* card = Card(0, 0);
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_CROP));  // no picture on the card
  CPictureObject* photo = new CPictureObject(card->GetCount());
  photo->m_pos.SetRect(0.5, 0.5, 2.5, 2);
  photo->m_flags = 0x03;  // a frame shape
  card->AddObject(photo);
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_CROP));
  view_->RunCommand(IDV_CROP);
  EXPECT_TRUE(w->m_cropMode);
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_CROP));
  EXPECT_EQ(std::string((LPCSTR)frame_->m_bar.GetPaneText(1)), "切り出す範囲を指定してください。(右クリックで中止)");
  {
    // Less than a millimetre: refused, the mode goes on.
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    Mouse(w, WM_LBUTTONDOWN, Px(1, 1), MK_LBUTTON);
    Mouse(w, WM_MOUSEMOVE, Px(1.02, 1.5), MK_LBUTTON);
    Mouse(w, WM_LBUTTONUP, Px(1.02, 1.5));
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "切り取る範囲が小さすぎます。");
  }
  EXPECT_TRUE(w->m_cropMode);
  EXPECT_EQ(card->GetCount(), 1);
  // A band reaching past the photo is clamped to it.
  Mouse(w, WM_LBUTTONDOWN, Px(1, 1), MK_LBUTTON);
  Mouse(w, WM_MOUSEMOVE, Px(3, 1.5), MK_LBUTTON);
  Mouse(w, WM_LBUTTONUP, Px(3, 1.5));
  ASSERT_EQ(card->GetCount(), 2);
  CPictureObject* cut = (CPictureObject*)card->GetObject(1);
  EXPECT_NEAR(cut->m_trim.left, 25, 2);
  EXPECT_NEAR(cut->m_trim.top, 100.0 / 3, 2);
  EXPECT_NEAR(cut->m_trim.right, 0, 2);
  EXPECT_NEAR(cut->m_trim.bottom, 100.0 / 3, 2);
  EXPECT_EQ(cut->m_flags & 0xFF, 0u);
  EXPECT_EQ(cut->m_linkNo, -1);
  EXPECT_TRUE(cut->m_selected);
  EXPECT_FALSE(w->m_cropMode);
  EXPECT_FALSE(frame_->m_bar.IsTextLocked());
  // A right click asks before the mode ends.
  view_->RunCommand(IDV_CROP);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO, "写真の切り出しを終了しますか？");
  hook.AnswerMessageBox(IDYES, "写真の切り出しを終了しますか？");
  Mouse(w, WM_RBUTTONDOWN, Px(1, 1), MK_RBUTTON);
  EXPECT_TRUE(w->m_cropMode);
  Mouse(w, WM_RBUTTONDOWN, Px(1, 1), MK_RBUTTON);
  EXPECT_FALSE(w->m_cropMode);
  EXPECT_EQ(hook.PendingAnswers(), 0u);
}

// The print command through the album's print dialog: the odd/even choice,
// the range, and the paper chosen through "プロパティ" reach the PDF.
TEST_F(AlbumViewTest, ChoicesInThePrintDialogShapeThePrintedPdf) {
  if (access("/usr/bin/pdfinfo", X_OK) != 0) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  setenv("NX_PRINTER", "PDF", 1);
  AfxResetPrinterSettings();
  const char* utf8[] = {u8"第一頁", u8"第二頁", u8"第三頁", u8"第四頁"};
  const char* names[] = {"第一頁", "第二頁", "第三頁", "第四頁"};
  AddText(Card(0, 0), names[0]);
  for (int i = 1; i < 4; ++i) {
    view_->RunCommand(IDV_PAGE_NEW);
    AddText(Card(i, 0), names[i]);
  }
  struct Case {
    UINT parityBox;  // 0: neither
    int from, to;    // 0: all pages
    int paper;
    std::vector<int> pages;  // page indexes printed; empty: refused
    double widthPt, heightPt;
  } cases[] = {
      {1252, 2, 4, DMPAPER_B5, {2}, 515.9, 728.5},
      {1253, 0, 0, DMPAPER_A3, {1, 3}, 841.9, 1190.6},
      {0, 2, 3, DMPAPER_A4, {1, 2}, 595.3, 841.9},
      {1252, 2, 2, DMPAPER_A4, {}, 0, 0},
  };
  for (const Case& c : cases) {
    std::string pdf = TempPath("dialog" + std::to_string(c.parityBox) + "_" + std::to_string(c.from) + ".pdf");
    unlink(pdf.c_str());
    AfxTestHook hook;
    bool collateShown = true;
    std::string shownTo;
    hook.AnswerDialog(CNxPrintDialog::IDD, [&](CDialog* d) {
      collateShown = d->GetDlgItem(1041)->IsWindowVisible();
      shownTo = AfxTestHook::GetText(d, 1153);
      // The two boxes exclude each other: the other one is cleared.
      AfxTestHook::Click(d, c.parityBox == 1252 ? 1253 : 1252);
      if (c.parityBox) AfxTestHook::Click(d, c.parityBox);
      else if (d->IsDlgButtonChecked(1252)) AfxTestHook::Click(d, 1252);
      AfxPrintAnswer a;
      a.paper = c.paper;
      a.orientation = DMORIENT_LANDSCAPE;  // the album's direction wins
      a.fromPage = c.from;
      a.toPage = c.to;
      return AfxTestHook::ChoosePrint(d, a);
    });
    if (c.pages.empty()) hook.AnswerMessageBox(IDOK, "印刷するページが存在しません。");
    AfxFileAnswer file;
    file.paths.push_back(pdf);
    hook.AnswerFileDialog(file);
    CPrintInfo info;
    BOOL printed = view_->PrintDocument(&info);
    EXPECT_FALSE(collateShown);
    EXPECT_EQ(shownTo, "4");
    EXPECT_EQ(view_->m_printParity, c.parityBox == 1252 ? 2 : c.parityBox == 1253 ? 1 : 0);
    if (c.pages.empty()) {
      EXPECT_FALSE(printed);
      EXPECT_NE(access(pdf.c_str(), F_OK), 0);
      continue;
    }
    ASSERT_TRUE(printed) << c.parityBox << " " << c.from;
    std::string pdfinfo = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    size_t at = pdfinfo.find("Pages:");
    ASSERT_NE(at, std::string::npos) << pdfinfo;
    EXPECT_EQ(atoi(pdfinfo.c_str() + at + 6), (int)c.pages.size()) << c.parityBox << " " << c.from;
    double w = 0, h = 0;
    at = pdfinfo.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(sscanf(pdfinfo.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
    EXPECT_NEAR(w, c.widthPt, 1.5) << c.paper;
    EXPECT_NEAR(h, c.heightPt, 1.5) << c.paper;
    std::string text = Shell("pdftotext '" + pdf + "' - 2>/dev/null");
    for (int p = 0; p < 4; ++p) {
      bool expected = std::find(c.pages.begin(), c.pages.end(), p) != c.pages.end();
      EXPECT_EQ(text.find(utf8[p]) != std::string::npos, expected) << c.parityBox << " page " << p;
    }
  }
  AfxResetPrinterSettings();
}

TEST_F(AlbumViewTest, PrintingReadsTheProgramsPrintSettings) {
  if (access("/usr/bin/pdftotext", X_OK) != 0) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  setenv("NX_PRINTER", "PDF", 1);
  PRINTSETUPINFO live;
  InitPrintSetup(live);
  live.flags = PSI_PAGE_NUMBER;
  int start = 7;
  SetLivePrintSetup(&live, &start);
  struct Reset {
    ~Reset() { SetLivePrintSetup(nullptr, nullptr); }
  } reset;
  view_->m_printParity = 0;
  std::string pdf = TempPath("live.pdf");
  ASSERT_TRUE(PrintToPdf(pdf));
  std::string text, packed;
  text = Shell("pdftotext '" + pdf + "' - 2>/dev/null");
  for (char ch : text)
    if (ch != ' ') packed += ch;
  EXPECT_NE(packed.find("-7-"), std::string::npos) << text;
}

}  // namespace

TEST_F(AlbumViewTest, PropertiesOfTheObjectUnderTheContextMenu) {
  CCardObject* card = Card(0, 0);
  CCardWnd* w = view_->GetCardWnd(0);
  AddText(card, "題名");  // 0.5 - 6 by 0.5 - 1.5 inches
  CPictureObject* photo = new CPictureObject(card->GetCount());
  photo->m_pos.SetRect(0.5, 1.8, 2.5, 2.8);
  photo->m_bounds.SetRect(0, 0, card->GetSize().cx, card->GetSize().cy);
  photo->m_path = TempPath("missing.jpg").c_str();
  card->AddObject(photo);
  AddBox(card, 3, 1.8, 5, 2.8);
  struct Case {
    double x, y;
    const char* key;  // the photo's key
    bool enabled;
    AfxShownRecord::Kind shows;
    const char* text;  // the message shown, if any
  } cases[] = {
      {1, 1, "", true, AfxShownRecord::PropertySheet, nullptr},
      // A photo: its image information, here of a file that cannot be read.
      {1, 2.3, "guid-1", true, AfxShownRecord::MessageBox, "ファイル読み込みに失敗しました。"},
      {1, 2.3, "0", false, AfxShownRecord::PopupMenu, nullptr},
      {1, 2.3, "", false, AfxShownRecord::PopupMenu, nullptr},
      // A ruled line has none.
      {4, 2.3, "", false, AfxShownRecord::PopupMenu, nullptr},
  };
  for (const Case& c : cases) {
    photo->m_photoKey = c.key;
    AfxTestHook hook;
    hook.AnswerPopupMenu(IDV_OBJ_EDIT_TEXT);
    hook.AnswerPropertySheet([](CWnd* s) { return AfxTestHook::Click(s, IDCANCEL); });
    hook.AnswerMessageBox(IDOK);
    CPoint p = Px(c.x, c.y);
    w->ClientToScreen(&p);
    w->SendMessage(WM_CONTEXTMENU, (WPARAM)w->GetSafeHwnd(), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(view_->IsCommandEnabled(IDV_OBJ_EDIT_TEXT), c.enabled) << c.x << "," << c.y << " " << c.key;
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_NE(hook.Shown()[0].text.find("プロパティ(&E)..."), std::string::npos);
    EXPECT_EQ(hook.Last()->kind, c.shows) << c.x << "," << c.y << " " << c.key;
    if (c.text) {
      EXPECT_EQ(hook.Last()->text, c.text);
    }
  }
}

// The view's printing steps, as the framework calls them.
struct PrintProbe : CQVView {
  using CQVView::OnBeginPrinting;
  using CQVView::OnEndPrinting;
  using CQVView::OnPrint;
};

TEST_F(AlbumViewTest, PreviewShowsEachPageAsAPictureAt150PixelsAnInch) {
  ASSERT_TRUE(view_->AppendNewPage());
  AddText(Card(1, 0), "二頁目");
  // The page is drawn once into a picture of the paper at 150 pixels an
  // inch, kept while the same page is shown and dropped at the end.
  PrintProbe* probe = static_cast<PrintProbe*>(view_);
  const AlbumState& st = GetAlbumState();
  const int w = (int)(st.paperWidthCm / 2.54 * 150), h = (int)(st.paperHeightCm / 2.54 * 150);
  CDibSection target;
  ASSERT_TRUE(target.Create(nullptr, 400, 566, 24));
  CDC dc;
  dc.Attach(target.GetSafeHdc());
  CPrintInfo info;
  info.m_bPreview = TRUE;
  info.m_rectDraw.SetRect(0, 0, 400, 566);
  probe->OnBeginPrinting(&dc, &info);
  std::vector<CDibSection*> seen;
  for (int page : {1, 1, 2}) {
    info.m_nCurPage = page;
    probe->OnPrint(&dc, &info);
    ASSERT_NE(view_->m_pPreviewBitmap, nullptr);
    BITMAPINFOHEADER& bh = view_->m_pPreviewBitmap->GetBitmapInfo()->bmiHeader;
    EXPECT_EQ(bh.biWidth, w);
    EXPECT_EQ(std::abs(bh.biHeight), h);
    seen.push_back(view_->m_pPreviewBitmap);
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(view_->m_previewPage, 1);
  probe->OnEndPrinting(&dc, &info);
  EXPECT_EQ(view_->m_pPreviewBitmap, nullptr);
  dc.Detach();

  // The preview command opens the preview window with the album's pages;
  // the second page shows its text. Closing it ends the print job.
  {
    AfxTestHook hook;
    view_->RunCommand(IDV_FILE_PRINT_PREVIEW);
  }
  CPrintPreviewWnd* preview = CPrintPreviewWnd::Of(view_);
  ASSERT_NE(preview, nullptr) << "no preview window";
  EXPECT_EQ(preview->GetPageCount(), 2);
  EXPECT_TRUE(st.printing);
  EXPECT_FALSE(preview->IsPageBlank(2));
  preview->Close();
  QCoreApplication::processEvents();
  EXPECT_EQ(CPrintPreviewWnd::Of(view_), nullptr);
  EXPECT_FALSE(st.printing);
  EXPECT_FALSE(st.previewing);
  EXPECT_EQ(view_->m_pPreviewBitmap, nullptr);
}

namespace {

TEST_F(AlbumViewTest, ColoursOfTheSelectionTheCardAndThePage) {
  CCardObject* card = Card(0, 0);
  AddBox(card, 1, 0.5, 2, 1.5);
  AddText(card, "工事名");
  AddBox(Card(0, 1), 1, 0.5, 2, 1.5);
  const COLORREF other = Card(0, 1)->GetColor();
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_CARD_COLOR));
  // The selected objects; a selected text also colours the next new texts.
  view_->SendMessage(WM_COMMAND, IDV_OBJ_SELECT_ALL, 0);
  {
    AfxTestHook hook;
    hook.AnswerColorDialog(TRUE, RGB(10, 20, 30));
    view_->RunCommand(IDV_CARD_COLOR);
  }
  EXPECT_EQ(Card(0, 0)->GetObject(0)->GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(Card(0, 0)->GetObject(1)->GetColor(), RGB(10, 20, 30));
  EXPECT_EQ(view_->m_textFormat.textColor, (DWORD)RGB(10, 20, 30));
  // Nothing selected: the current card itself.
  w->DeselectAll(FALSE);
  {
    AfxTestHook hook;
    hook.AnswerColorDialog(TRUE, RGB(200, 0, 0));
    view_->RunCommand(IDV_CARD_COLOR);
  }
  EXPECT_EQ(Card(0, 0)->GetColor(), RGB(200, 0, 0));
  EXPECT_EQ(Card(0, 1)->GetColor(), other);
  EXPECT_EQ(Card(0, 0)->GetObject(0)->GetColor(), RGB(10, 20, 30));
  // No current card: every card of the page; cancel changes nothing.
  view_->SetCurrentCard(nullptr, FALSE);
  {
    AfxTestHook hook;
    hook.AnswerColorDialog(FALSE, RGB(1, 1, 1));
    view_->RunCommand(IDV_CARD_COLOR);
  }
  EXPECT_EQ(Card(0, 1)->GetColor(), other);
  {
    AfxTestHook hook;
    hook.AnswerColorDialog(TRUE, RGB(0, 0, 200));
    view_->RunCommand(IDV_CARD_COLOR);
  }
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Card(0, c)->GetColor(), RGB(0, 0, 200)) << c;
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(Card(0, 0)->GetColor(), RGB(200, 0, 0));
  EXPECT_EQ(Card(0, 1)->GetColor(), other);
  GetAlbumState().editLocked = TRUE;
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_CARD_COLOR));
}

TEST_F(AlbumViewTest, FrameShapeStartsFromTheTopmostSelectedPhoto) {
  CCardObject* card = Card(0, 0);
  for (DWORD flags : {0x21u, 0x13u}) {
    CPictureObject* p = new CPictureObject(card->GetCount());
    p->m_pos.SetRect(1, 0.5, 3, 1.5);
    p->m_flags = flags;
    card->AddObject(p);
  }
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  view_->SendMessage(WM_COMMAND, IDV_OBJ_SELECT_ALL, 0);
  int shape = -1, border = -1;
  {
    AfxTestHook hook;
    hook.AnswerDialog(135, [&](CDialog* dlg) {
      shape = ((CFrameShapeDlg*)dlg)->GetShape();
      border = ((CFrameShapeDlg*)dlg)->GetBorder();
      return AfxTestHook::Click(dlg, IDCANCEL);
    });
    view_->RunCommand(IDV_OBJ_FRAME);
  }
  EXPECT_EQ(shape, 3);  // object 1, drawn last
  EXPECT_EQ(border, 1);
}

int OpenAny(long, long) { return 1; }
int OpenGuid(const char* guid) { return std::string(guid) == "{P}" ? 1 : 0; }
void CloseAny() {}
const PicSyncBackend kPhotoP = {OpenAny, OpenGuid, CloseAny};

TEST_F(AlbumViewTest, InformationPastedThroughTheDialogs) {
  SetPicSyncBackend(&kPhotoP);
  CStringArray names;
  names.Add("撮影日");
  names.Add("工種");
  CQVView::s_pPhotoItemNames = &names;
  CCardObject* card = Card(0, 0);
  CPictureObject* p = new CPictureObject(card->GetCount());
  p->m_photoKey = "{P}";
  p->m_path = "C:\\photo.jpg";
  p->m_pos.SetRect(4, 0.2, 6, 1.5);
  card->AddObject(p);
  CCardWnd* w = view_->GetCardWnd(0);
  view_->SetCurrentCard(w, FALSE);
  GetAlbumState().constructionNo = 0;
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_PASTE_CON_INFO));  // no construction
  GetAlbumState().constructionNo = 5;
  EXPECT_TRUE(view_->IsCommandEnabled(IDV_PASTE_CON_INFO));
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_PASTE_PIC_INFO));  // no photo selected
  p->m_selected = 1;
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_PASTE_PIC_INFO));
  {
    AfxTestHook hook;
    hook.AnswerDialog(1564, [](CDialog* dlg) {
      CListBox* fields = (CListBox*)dlg->GetDlgItem(1169);
      fields->SelItemRange(TRUE, 0, fields->GetCount() - 1);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1169, LBN_SELCHANGE), (LPARAM)fields->GetSafeHwnd());
      AfxTestHook::Click(dlg, 1003);
      return AfxTestHook::Click(dlg, IDOK);
    });
    view_->RunCommand(IDV_PASTE_PIC_INFO);
  }
  card = Card(0, 0);
  ASSERT_EQ(card->GetCount(), 3);
  p = (CPictureObject*)card->GetObject(0);
  EXPECT_EQ(p->m_linkNo, 0);  // the photo got the first free link number
  const char* items[] = {"撮影日", "工種"};
  for (int n = 1; n <= 2; ++n) {
    CCaptionObject* t = (CCaptionObject*)card->GetObject(n);
    ASSERT_EQ(t->GetType(), OBJ_TEXT);
    EXPECT_EQ(t->m_itemName, items[n - 1]);
    EXPECT_EQ(t->m_linkNo, 0);
    EXPECT_EQ(t->m_photoKey, "{P}");
    EXPECT_TRUE(t->m_selected);
  }
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(Card(0, 0)->GetCount(), 1);
  // A drawing is not a photo with information.
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  p = (CPictureObject*)Card(0, 0)->GetObject(0);
  p->m_selected = 1;
  p->m_drawingKey = "D1";
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_PASTE_PIC_INFO));
  CQVView::s_pPhotoItemNames = nullptr;
  SetPicSyncBackend(nullptr);
}

}  // namespace

namespace {

TEST_F(AlbumViewTest, ActiveObjectSelectedAndDeselectedWithItsGroup) {
  CCardObject* card = Card(0, 0);
  AddBox(card, 1, 0.5, 2, 1.5);
  AddBox(card, 3, 0.5, 4, 1.5);
  AddText(card, "工事名");
  CCardWnd* w = view_->GetCardWnd(0);
  // The active object is selected and deselected with its group.
  view_->SetCurrentCard(w, FALSE);
  for (int i = 0; i < 3; ++i) {
    card->GetObject(i)->m_selected = 0;
    card->GetObject(i)->m_group = i < 2 ? 1 : 0;
  }
  w->m_pActive = card->GetObject(0);
  EXPECT_TRUE(view_->IsCommandEnabled(IDV_OBJ_SELECT_ACTIVE));
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_OBJ_DESELECT_ACTIVE));
  view_->RunCommand(IDV_OBJ_SELECT_ACTIVE);
  EXPECT_EQ(card->GetSelectedCount(), 2);
  EXPECT_FALSE(view_->IsCommandEnabled(IDV_OBJ_SELECT_ACTIVE));
  view_->RunCommand(IDV_OBJ_DESELECT_ACTIVE);
  EXPECT_EQ(card->GetSelectedCount(), 0);
}

}  // namespace
