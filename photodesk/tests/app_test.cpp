// The application object's small services: the command line, the photo
// task queue, window placement in twips and the access-mark messages; the
// box tree pane's tabs.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <shell/shell.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <Dib.h>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <cstring>

#include "LeftView.h"
#include "MainFrm.h"
#include "PicTask.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"
#include "SplashWnd.h"
#include "resource.h"

namespace {

TEST(CommandLine, SwitchesAreReadByTheirBeginningInAnyCase) {
  struct Case {
    std::vector<const char*> args;
    int ent, con, d, n;
  } cases[] = {
      {{"-e:12", "-c:34"}, 12, 34, 0, 0},
      {{"/E:5", "/C:6"}, 5, 6, 0, 0},
      {{"-n"}, 0, 0, 0, 1},
      {{"-NoOpen"}, 0, 0, 0, 1},
      {{"-d", "plainword"}, 0, 0, 1, 0},
      {{"-c:7x"}, 0, 7, 0, 0},
  };
  for (const Case& c : cases) {
    CQvCommandLineInfo info;
    for (size_t i = 0; i < c.args.size(); i++) {
      const char* a = c.args[i];
      bool flag = a[0] == '-' || a[0] == '/';
      info.ParseParam(flag ? a + 1 : a, flag, i + 1 == c.args.size());
    }
    EXPECT_EQ(info.m_nEnt, c.ent) << c.args[0];
    EXPECT_EQ(info.m_nCon, c.con) << c.args[0];
    EXPECT_EQ(info.m_bD, c.d) << c.args[0];
    EXPECT_EQ(info.m_bN, c.n) << c.args[0];
  }
}

// A task that records its steps and leaves the queue after a number of them.
struct FakeTask : CPicTask {
  FakeTask(std::string name, int steps, std::vector<std::string>* log) : m_name(name), m_left(steps), m_log(log) {}
  BOOL Begin() override {
    QvApp()->AddTask(this);
    return TRUE;
  }
  void End() override {
    m_log->push_back(m_name + " end");
    QvApp()->RemoveTask(this);
    delete this;
  }
  void Step() override {
    m_log->push_back(m_name);
    if (--m_left == 0) End();
  }
  BOOL DoItem(int) override { return TRUE; }
  std::string m_name;
  int m_left;
  std::vector<std::string>* m_log;
};

TEST(TaskQueue, QueuedTasksTakeTurnsUntilEachEnds) {
  std::vector<std::string> log;
  (new FakeTask("A", 2, &log))->Begin();
  (new FakeTask("B", 3, &log))->Begin();
  for (int i = 0; i < 8 && QvApp()->GetTaskCount() > 0; i++) QvApp()->OnTaskTimer();
  std::vector<std::string> want = {"A", "B", "A", "A end", "B", "B", "B end"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(QvApp()->GetTaskCount(), 0);
}

TEST(TaskQueue, CancelAllEndsEveryTaskOnTheNextTick) {
  std::vector<std::string> log;
  (new FakeTask("A", 5, &log))->Begin();
  (new FakeTask("B", 5, &log))->Begin();
  QvApp()->m_bCancelAllTasks = 1;
  QvApp()->OnTaskTimer();
  std::vector<std::string> want = {"A end", "B end"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(QvApp()->GetTaskCount(), 0);
  EXPECT_EQ(QvApp()->m_bCancelAllTasks, 0);
}

TEST(TaskQueue, RemovingATaskBeforeTheCursorKeepsTheTurnOrder) {
  std::vector<std::string> log;
  FakeTask* a = new FakeTask("A", 9, &log);
  a->Begin();
  (new FakeTask("B", 9, &log))->Begin();
  (new FakeTask("C", 9, &log))->Begin();
  QvApp()->OnTaskTimer();  // A
  QvApp()->OnTaskTimer();  // B; the cursor now points at C
  a->End();
  QvApp()->OnTaskTimer();
  EXPECT_EQ(log.back(), "C");
  QvApp()->CancelAllTasks();
}

TEST(WindowUtilities, NegativeTwipsCountFromTheParentsFarEdge) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, 0, 0, 1016, 839, nullptr,
                              nullptr));
  CRect client;
  parent.GetClientRect(&client);
  CWnd child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &parent, 1));
  MoveWndTwips(&child, 150, 300, -1440, -720);
  CRect rc;
  child.GetWindowRect(&rc);
  parent.ScreenToClient(&rc);
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.top, 20);
  EXPECT_EQ(rc.right, client.Width() - 96);
  EXPECT_EQ(rc.bottom, client.Height() - 48);
  parent.DestroyWindow();
}

namespace {

// The colour of a pixel of a 24-bit picture (rows bottom-up, padded to 4 bytes).
COLORREF PixelOf(const CDib& dib, int x, int y) {
  CSize size = dib.GetDimensions();
  int stride = (size.cx * 3 + 3) & ~3;
  const BYTE* p = dib.m_lpImage + (size.cy - 1 - y) * stride + x * 3;
  return RGB(p[2], p[1], p[0]);
}

// A metafile picture on the clipboard: a 100 x 100 window whose right half is blue.
void PutMetaPict(LONG xExt, LONG yExt) {
  CMetaFileDC mf;
  ASSERT_TRUE(mf.Create());
  mf.SetMapMode(MM_ANISOTROPIC);
  mf.SetWindowExt(100, 100);
  mf.FillSolidRect(50, 0, 50, 100, RGB(0, 0, 255));
  HMETAFILE h = mf.Close();
  ASSERT_NE(h, nullptr);
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
  *static_cast<METAFILEPICT*>(::GlobalLock(block)) = METAFILEPICT{MM_ANISOTROPIC, xExt, yExt, h};
  ::GlobalUnlock(block);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::SetClipboardData(CF_METAFILEPICT, block);
  ::CloseClipboard();
}

}  // namespace

// Pictures from the clipboard: a metafile picture is played at the size its
// extents give (hundredths of a millimetre, an aspect ratio fitted to the
// desktop, or the desktop), a bitmap is taken as it is.
TEST(ClipboardImage, MetafilePicturesAndBitmapsBecomePictures) {
  CRect desk;
  ::GetClientRect(::GetDesktopWindow(), &desk);
  HDC screen = ::GetDC(nullptr);
  // One inch across and half an inch down, in the display's pixels per inch.
  double ppiX = 25.4 * ::GetDeviceCaps(screen, HORZRES) / ::GetDeviceCaps(screen, HORZSIZE);
  double ppiY = 25.4 * ::GetDeviceCaps(screen, VERTRES) / ::GetDeviceCaps(screen, VERTSIZE);
  ::ReleaseDC(nullptr, screen);

  PutMetaPict(2540, 1270);
  ASSERT_TRUE(IsClipboardImage());
  CDib inch;
  ASSERT_TRUE(GetClipboardImage(&inch));
  CSize size = inch.GetDimensions();
  EXPECT_NEAR(ppiX, size.cx, 1.0);
  EXPECT_NEAR(ppiY / 2, size.cy, 1.0);
  EXPECT_EQ(24, inch.m_lpBMIH->biBitCount);
  // Played into the whole picture over the white of the fill.
  EXPECT_EQ(RGB(255, 255, 255), PixelOf(inch, size.cx / 4, size.cy / 2));
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(inch, size.cx * 3 / 4, size.cy / 2));

  // Negative extents: two to one, as large as the desktop allows.
  PutMetaPict(-2000, -1000);
  CDib wide;
  ASSERT_TRUE(GetClipboardImage(&wide));
  size = wide.GetDimensions();
  CSize fit = desk.Width() <= 2 * desk.Height() ? CSize(desk.Width(), desk.Width() / 2)
                                                 : CSize(2 * desk.Height(), desk.Height());
  EXPECT_NEAR(fit.cx, size.cx, 1);
  EXPECT_NEAR(fit.cy, size.cy, 1);

  // Zero extents: the desktop's size.
  PutMetaPict(0, 0);
  CDib full;
  ASSERT_TRUE(GetClipboardImage(&full));
  EXPECT_EQ(desk.Size(), full.GetDimensions());

  // A bitmap: its own size and pixels.
  const int stride = (3 * 3 + 3) & ~3;
  HGLOBAL packed = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * 2);
  BYTE* p = (BYTE*)::GlobalLock(packed);
  auto* bih = (BITMAPINFOHEADER*)p;
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = 3;
  bih->biHeight = 2;
  bih->biPlanes = 1;
  bih->biBitCount = 24;
  bih->biCompression = BI_RGB;
  bih->biSizeImage = stride * 2;
  p[sizeof(BITMAPINFOHEADER) + stride + 2] = 0xFF;  // top left red (rows bottom-up)
  ::GlobalUnlock(packed);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ASSERT_NE(nullptr, ::SetClipboardData(CF_DIB, packed));
  ::CloseClipboard();
  CDib got;
  ASSERT_TRUE(GetClipboardImage(&got));
  EXPECT_EQ(CSize(3, 2), got.GetDimensions());
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(got, 0, 0));
  EXPECT_EQ(RGB(0, 0, 0), PixelOf(got, 2, 1));

  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  ::CloseClipboard();
  CDib none;
  EXPECT_FALSE(IsClipboardImage());
  EXPECT_FALSE(GetClipboardImage(&none));
}

TEST(AccessMessages, TheFirstMarkSetPicksTheText) {
  struct Case {
    int access;
    const char* part;
  } cases[] = {
      {0x4 | 0x10, "バックアップ作成"},
      {0x10 | 0x40, "提出データ作成"},
      {0x1000, "写真日付の整合性チェック"},
      {0x2, "写真箱作成中"},
  };
  for (const Case& c : cases) {
    CString text = CQvDBMainDoc::AccessMessage(c.access, "他のユーザ", "指定の工事を開くこと");
    EXPECT_NE(text.Find(c.part), -1) << c.access << ": " << (LPCTSTR)text;
    EXPECT_EQ(text.Find("他のユーザが"), 0) << (LPCTSTR)text;
  }
}

// Each command carries a status-bar prompt and a tooltip in the string of
// its own number: the commands no menu offers under their given texts, every
// command of the main menu and every tool bar button.
TEST(CommandStrings, EveryCommandHasItsPromptAndTooltip) {
  auto parts = [](UINT id, CString& prompt, CString& tip) {
    CString full;
    if (!full.LoadString(id)) return false;
    int nl = full.Find('\n');
    if (nl < 0) return false;
    prompt = full.Left(nl);
    tip = full.Mid(nl + 1);
    return !prompt.IsEmpty() && !tip.IsEmpty();
  };
  struct Case {
    UINT id;
    const char* prompt;
  } cases[] = {
      {32793, "デジタル写真管理情報基準 (PHOTO.XML)データの読み込み"},
      {32795, "バックアップﾟした工事データの回復"},
      {32819, "同工事のvazuvedを開く"},
      {32895, "写真箱の追加、移動などの工事編集権を要求"},
      {32897, "写真を再読込みしてサムネイルを更新"},
      {32928, "参考図３のプレビューウィンドウ表示"},
      {33092, "現在の工事に他工事の工事写真を取り込む"},
      {33901, "工事完成図書の電子納品要領案手引き書（第３版）のPDFファイルを開く"},
  };
  for (const Case& c : cases) {
    CString prompt, tip;
    ASSERT_TRUE(parts(c.id, prompt, tip)) << c.id;
    EXPECT_STREQ((LPCTSTR)prompt, c.prompt) << c.id;
  }

  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
  int commands = 0;
  bool importsFound = false;
  std::function<void(CMenu*)> walk = [&](CMenu* m) {
    for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
      if (CMenu* sub = m->GetSubMenu((int)i)) {
        CString caption;
        m->GetMenuString(i, caption, MF_BYPOSITION);
        // The imports into the open construction sit under their own popup.
        if (sub->GetMenuItemCount() > 0 && sub->GetMenuItemID(0) == 33093) {
          importsFound = true;
          EXPECT_STREQ((LPCTSTR)caption, "取り込み(&T)");
        }
        walk(sub);
        continue;
      }
      UINT id = m->GetMenuItemID((int)i);
      if (id == 0) continue;  // separator
      ++commands;
      CString prompt, tip;
      EXPECT_TRUE(parts(id, prompt, tip)) << "menu command " << id;
    }
  };
  walk(&menu);
  EXPECT_GT(commands, 60);
  EXPECT_TRUE(importsFound);
  menu.DestroyMenu();

  const UINT buttons[] = {32801, 32802, 32772, 32773, 32778, 32781, 33027, 33023, 33021, 32792, 32790, 33065,
                          32901, 32902, 32930, 32931, 33028, 33029, 32922, 32929, 32962, 33075, 32973, 32894};
  for (UINT id : buttons) {
    CString prompt, tip;
    EXPECT_TRUE(parts(id, prompt, tip)) << "button " << id;
  }
}

// The start-up picture: centred at the picture's size, with the program's
// version from its version table and the server line only for a server.
TEST(Splash, CentredAtThePicturesSizeWithTheVersion) {
  CSplashWnd splash(nullptr);
  ASSERT_TRUE(splash.Show());
  CRect r;
  splash.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(400, 260));
  int sx = ::GetSystemMetrics(SM_CXSCREEN), sy = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(r.left, (sx - 400) / 2);
  EXPECT_EQ(r.top, (sy - 260) / 2);
  EXPECT_STREQ((LPCTSTR)CSplashWnd::VersionText(), "5, 0, 0, 1");
  EXPECT_STREQ((LPCTSTR)CSplashWnd::ServerText("srv01"), "『srv01』に接続中...");
  EXPECT_TRUE(CSplashWnd::ServerText("").IsEmpty());
  // The version is painted in grey inside the picture's right half.
  AfxPumpPendingMessages();
  auto* widget = static_cast<QWidget*>(AfxGetQWidget(splash.m_hWnd));
  ASSERT_NE(widget, nullptr);
  QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int grey = 0, rightmost = 0;
  for (int y = shot.height() / 2; y < shot.height(); ++y)
    for (int x = shot.width() / 2; x < shot.width(); ++x) {
      QRgb c = shot.pixel(x, y);
      if (std::abs(qRed(c) - 128) < 24 && std::abs(qGreen(c) - 128) < 24 && std::abs(qBlue(c) - 128) < 24) {
        ++grey;
        rightmost = std::max(rightmost, x);
      }
    }
  EXPECT_GT(grey, 20) << "no version text";
  EXPECT_LT(rightmost, shot.width() - 2) << "the version runs out of the window";
  splash.DestroyWindow();
}

// The box tree pane: its two tabs 100 x 22 pixels side by side at the top,
// the tree in the tab control's display area, also after a resize.
TEST(BoxTreePane, TabsAtTheirSizeAboveTheTree) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr,
                             nullptr));
  auto* pane = static_cast<CLeftView*>(RUNTIME_CLASS(CLeftView)->CreateObject());
  ASSERT_TRUE(pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 240, 500), &frame, 1, nullptr));
  pane->OnInitialUpdate();
  auto* tab = static_cast<CTabCtrl*>(pane->GetDlgItem(IDC_BOXTREE_TAB));
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->GetItemCount(), 2);
  const char* texts[] = {" 通　常 ", "撮影箇所"};
  const CRect rects[] = {{2, 2, 102, 24}, {102, 2, 202, 24}};
  for (int i = 0; i < 2; ++i) {
    char buf[32] = {};
    TCITEM ti = {};
    ti.mask = TCIF_TEXT;
    ti.pszText = buf;
    ti.cchTextMax = sizeof buf;
    ASSERT_TRUE(tab->GetItem(i, &ti));
    EXPECT_STREQ(buf, texts[i]);
    CRect r;
    ASSERT_TRUE(tab->GetItemRect(i, &r));
    EXPECT_EQ(r, rects[i]) << "tab " << i;
  }
  TCHITTESTINFO ht = {{150, 12}, 0};
  EXPECT_EQ(tab->HitTest(&ht), 1);
  EXPECT_TRUE(tab->IsWindowVisible());
  for (CSize size : {CSize(240, 500), CSize(180, 320)}) {
    pane->MoveWindow(0, 0, size.cx, size.cy);
    CRect tabRect, treeRect, area(CPoint(0, 0), size);
    tab->GetWindowRect(&tabRect);
    pane->ScreenToClient(&tabRect);
    pane->GetTreeCtrl().GetWindowRect(&treeRect);
    pane->ScreenToClient(&treeRect);
    EXPECT_EQ(tabRect, area);
    tab->AdjustRect(FALSE, &area);
    EXPECT_EQ(treeRect, area) << size.cx << " x " << size.cy;
    EXPECT_GE(treeRect.top, rects[0].bottom) << "the tree lies below the tabs";
  }
  frame.DestroyWindow();
}

}  // namespace

// The main menu carries the frame's own commands under their texts: the bar
// switches, help and manual, photo information and deletion, TWAIN input and
// the album program.
TEST(MainMenu, FrameCommandsCarryTheirTexts) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(128));  // the main menu
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {59392, "ツールバー(&T)"},
      {32952, "イメージバー(&I)"},
      {32974, "ネットワークバー(&N)"},
      {59393, "ステータスバー(&S)"},
      {32876, "大きなツールバー(&L)"},
      {57667, "vazuvedのヘルプ(&H)...\tF1"},
      {33087, "PDFマニュアルを開く(&O)..."},
      {32779, "写真情報(&E)...\tCtrl+Enter"},
      {32781, "写真の削除(&D)\tCtrl+Del"},
      {32790, "アルバム作成ツールの起動(&A)...\tF5"},
      {32917, "TWAIN機器から写真追加(&T)..."},
      {32918, "TWAIN機器の選択(&W)..."},
  };
  for (const auto& c : cases) {
    CString text;
    menu.GetMenuString(c.id, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, c.text) << c.id;
  }
  menu.DestroyMenu();
}

// The scanner's source manager is no part of the frame's start, nor of the
// idle update of the menu's items: it is loaded and opened as a menu first
// opens, whose scanner items are then enabled, and it stays open.
TEST(MainFrame, ScannerManagerComesWhenAMenuFirstOpens) {
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  EXPECT_EQ(frame->GetState(), 1) << "the window came with a source manager";
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->GetState(), 1) << "the idle update loaded the source manager";
  CMenu* bar = frame->GetMenu();
  ASSERT_NE(bar, nullptr);
  CMenu* scanner = nullptr;  // the drop-down with the choice of the scanner
  for (int i = 0; !scanner && i < bar->GetMenuItemCount(); ++i)
    if (CMenu* sub = bar->GetSubMenu(i))
      if (sub->GetMenuState(32918, MF_BYCOMMAND) != (UINT)-1) scanner = sub;
  ASSERT_NE(scanner, nullptr);
  for (int open = 0; open < 2; ++open) {
    frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)scanner->m_hMenu, 0);
    EXPECT_EQ(frame->GetState(), 3) << "opening " << open;
    EXPECT_FALSE(scanner->GetMenuState(32918, MF_BYCOMMAND) & MF_GRAYED) << "opening " << open;
  }
  frame->DestroyWindow();
}

// The status panes take their texts from the frame's handlers on the idle
// pass: the server pane its six blanks before the server's name, the photo
// position pane " 0/0 " once a photo pane exists, nothing without one.
TEST(MainFrame, StatusPanesTakeTheirTextsOnTheIdlePass) {
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  frame->ShowWindow(SW_SHOW);
  CStatusBar& bar = frame->m_wndStatusBar;
  ASSERT_EQ(bar.GetCount(), 5);
  EXPECT_EQ(std::string((LPCTSTR)bar.GetPaneText(1)), "ヘルプを表示するには [F1] を押してください。")
      << "the message pane starts with the idle prompt";
  bar.SetPaneText(4, "x");
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(std::string((LPCTSTR)bar.GetPaneText(3)).substr(0, 6), "      ");
  EXPECT_EQ(std::string((LPCTSTR)bar.GetPaneText(4)), "") << "no document, no position";
  // The server icon is painted at the start of its pane: the tower's green
  // lamp, in the right half of the bar where the server pane lies.
  auto* widget = static_cast<QWidget*>(AfxGetQWidget(bar.m_hWnd));
  ASSERT_NE(widget, nullptr);
  QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int lamp = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = shot.width() / 2; x < shot.width(); ++x) {
      QRgb c = shot.pixel(x, y);
      lamp += qRed(c) < 80 && qGreen(c) > 170 && qBlue(c) < 100;
    }
  EXPECT_GT(lamp, 0) << "no server icon in the status bar";
  frame->DestroyWindow();
}

// Back from the document program (command 500, once that program has
// ended): the frame and the album program's window are restored.
TEST(MainFrame, ReturnFromTheDocumentProgramRestoresTheAlbumWindow) {
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  frame->ShowWindow(SW_SHOW);
  CFrameWnd album;
  ASSERT_TRUE(album.CreateEx(0, "Host", "album", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr));
  ::SetProp(album.m_hWnd, "DorozOdadu", (HANDLE)1);
  album.ShowWindow(SW_SHOWMINIMIZED);
  ASSERT_TRUE(album.IsIconic());
  frame->ShowWindow(SW_SHOWMINIMIZED);
  frame->SendMessage(WM_COMMAND, 500, 0);
  EXPECT_FALSE(album.IsIconic()) << "the album program's window stays minimised";
  EXPECT_FALSE(frame->IsIconic());
  ::RemoveProp(album.m_hWnd, "DorozOdadu");
  album.DestroyWindow();
  frame->DestroyWindow();
}

// The desktop's AutoPlay is refused while the frame is in front; other
// registered messages still go to the default handling.
TEST(MainFrame, AnswersQueryCancelAutoPlay) {
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  UINT autoPlay = ::RegisterWindowMessage("QueryCancelAutoPlay");
  UINT other = ::RegisterWindowMessage("SomeOtherQuery");
  EXPECT_EQ(frame->SendMessage(autoPlay, 0, 0), 1);
  EXPECT_EQ(frame->SendMessage(other, 0, 0), 0);
  frame->DestroyWindow();
}

// The frame is made with its menu as it stays: the drop-downs' items show
// the tool bars' images from the first, and the menu bar is not built again.
TEST(MainFrame, MenuComesWithTheToolBarsImages) {
  auto* frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  auto* window = static_cast<QWidget*>(AfxGetQWidget(frame->m_hWnd));
  ASSERT_NE(window, nullptr);
  auto* bar = window->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr);
  QPointer<QMenuBar> first(bar);
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  EXPECT_EQ(window->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly), first.data());

  // The album program's item (a button of the tool bar) has its image, the
  // bar switches (no button) have none.
  const QString album = QString::fromUtf8(u8"アルバム作成ツールの起動(&A)...");
  const QString toolBar = QString::fromUtf8(u8"ツールバー(&T)");
  int found = 0;
  for (QAction* top : bar->actions()) {
    QMenu* drop = top->menu();
    if (!drop) continue;
    emit drop->aboutToShow();
    for (QAction* a : drop->findChildren<QAction*>()) {
      QString text = a->text().section('\t', 0, 0);
      if (text == album) {
        ++found;
        EXPECT_FALSE(a->icon().isNull()) << "the album item shows no image";
      } else if (text == toolBar) {
        ++found;
        EXPECT_TRUE(a->icon().isNull()) << "the tool bar switch shows an image";
      }
    }
  }
  EXPECT_EQ(found, 2);
  frame->DestroyWindow();
}

// Help is the program's own page beside it: opened by the desktop's browser,
// or, when the page is missing, the shell's message and nothing opened.
TEST(MainMenu, HelpOpensThePageBesideTheProgramOrSaysItIsMissing) {
  AfxTestHook hook;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pdhelp" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened.push_back(target); });
  CString folder = (dir.string() + "/").c_str();
  EXPECT_FALSE(CMainFrame::OpenHelpPage(nullptr, folder));
  EXPECT_TRUE(opened.empty());
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->text, "指定されたファイルが見つかりませんでした。");
  hook.Clear();
  std::ofstream(dir / "PhotoDesk.html") << "<html></html>";
  EXPECT_TRUE(CMainFrame::OpenHelpPage(nullptr, folder));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (dir / "PhotoDesk.html").string());
  EXPECT_EQ(hook.Last(), nullptr);
  shell::SetOpenRecorder({});
  std::filesystem::remove_all(dir);
}
