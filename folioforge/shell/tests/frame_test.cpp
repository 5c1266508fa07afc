// The main frame: its bars and their toggles, the stored bar layout, the
// enable rule of commands nothing answers yet, the manual, snapping and the
// topmost band.
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>
#include <string>
#include <utility>

#include <shell/shell.h>

#include "AlbumApp.h"
#include "AlbumState.h"
#include "DrawTextLayout.h"
#include "MainFrm.h"
#include "PageManagerLink.h"
#include "resource.h"
#include "win/pathmap.h"

extern CAlbumApp theApp;

namespace {

struct Frame {
  CAlbumFrame* f = new CAlbumFrame;
  Frame() {
    AfxWinInit();
    theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
    EXPECT_TRUE(f->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
    theApp.m_pMainWnd = f;
  }
  ~Frame() {
    if (f->GetSafeHwnd()) f->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    delete f;
  }
  CCmdUI Update(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(f, FALSE);  // only the handlers decide
    return ui;
  }
};

void ForgetBarState() {
  for (int i = 0; i < 12; ++i) {
    CString sec;
    sec.Format("ControlBar-Bar%d", i);
    theApp.WriteProfileString(sec, nullptr, nullptr);
  }
  theApp.WriteProfileString("ControlBar-Summary", nullptr, nullptr);
}

TEST(MainFrame, BarsAtStartAndTheirToggles) {
  ForgetBarState();
  Frame fr;
  CAlbumFrame& f = *fr.f;
  struct Bar {
    CControlBar* bar;
    const char* title;
    bool shown;
  } bars[] = {
      {&f.m_albumBar, "アルバム編集", true},     {&f.m_objectEditBar, "オブジェクト編集", false},
      {&f.m_pageEditBar, "ページ編集", true},    {&f.m_objectAddBar, "オブジェクト追加", false},
      {&f.m_ruledLineBar, "罫線ツール", false},
  };
  for (const Bar& b : bars) {
    ASSERT_TRUE(b.bar->GetSafeHwnd()) << b.title;
    CString title;
    b.bar->GetWindowText(title);
    EXPECT_EQ(std::string((LPCSTR)title), b.title);
    EXPECT_EQ(CAlbumFrame::IsBarVisible(b.bar) != 0, b.shown) << b.title;
  }
  // Labels under the buttons, separators included in the table.
  EXPECT_EQ(std::string((LPCSTR)f.m_albumBar.GetButtonText(f.m_albumBar.CommandToIndex(33037))), "ﾃﾝﾌﾟﾚｰﾄ");
  EXPECT_EQ(std::string((LPCSTR)f.m_pageEditBar.GetButtonText(f.m_pageEditBar.CommandToIndex(33031))), "設定");
  EXPECT_EQ(f.m_objectEditBar.GetCount(), 12);

  // Object edit bar twice: shown with a check mark, then hidden without.
  for (int round = 0; round < 2; ++round) {
    f.SendMessage(WM_COMMAND, ID_VIEW_OBJECT_EDIT_BAR, 0);
    bool shown = round == 0;
    EXPECT_EQ(CAlbumFrame::IsBarVisible(&f.m_objectEditBar) != 0, shown);
    EXPECT_EQ(fr.Update(ID_VIEW_OBJECT_EDIT_BAR).m_nCheck, shown ? 1 : 0);
  }
  f.SendMessage(WM_COMMAND, ID_VIEW_RULED_LINE_BAR, 0);
  EXPECT_TRUE(CAlbumFrame::IsBarVisible(&f.m_ruledLineBar));

  // The status bar's panes: page and card, a stretching pane, the layout.
  // It is the bar the view and its commands find.
  EXPECT_EQ(CMainStatusBar::Find(), &f.m_statusBar);
  EXPECT_EQ(CDrawBar::Find(), &f.m_ruledLineBar);
  EXPECT_EQ(f.m_statusBar.GetCount(), 3);
  EXPECT_EQ(std::string((LPCSTR)f.m_statusBar.GetPaneText(2)), "");  // no automatic layout
  f.m_statusBar.SetPageText("  2/ 10", "1×3");
  CCmdUI pane = fr.Update(ID_INDICATOR_PAGE);
  EXPECT_EQ(std::string((LPCSTR)pane.m_strText), "ページ   2/ 10 - カード 1×3");
}

TEST(MainFrame, AutomaticLayoutPaneAtStart) {
  AlbumState saved = GetAlbumState();
  AlbumAutoLayout& al = GetAlbumState().autoLayout;
  al.mode = 1;
  al.columns = 2;
  al.rows = 3;
  al.direction = GetAlbumState().paperDirection;
  // The stored settings are read when the frame is made: store these.
  AfxWinInit();
  theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  theApp.ExchangeEnvSettings(FALSE);
  {
    Frame fr;
    EXPECT_EQ(std::string((LPCSTR)fr.f->m_statusBar.GetPaneText(2)), "自動（2×3）");
    // The album switching the layout off (a broken layout) empties the pane.
    al.mode = 0;
    ASSERT_TRUE(GetAlbumHooks().autoLayoutChanged);
    GetAlbumHooks().autoLayoutChanged();
    EXPECT_EQ(std::string((LPCSTR)fr.f->m_statusBar.GetPaneText(2)), "");
    // Texts are measured in the fonts themselves while the program runs:
    // a longer text of the same characters is wider.
    ASSERT_TRUE(GetAlbumHooks().textMetrics);
    CTextMetrics* m = GetAlbumHooks().textMetrics();
    ASSERT_NE(m, nullptr);
    CAPTIONFORMAT f;
    InitCaptionFormat(&f, 12);
    m->SetFont(f, 12);
    EXPECT_GT(m->Extent("写真写真", 8, 0), m->Extent("写真", 4, 0));
    EXPECT_GT(m->Extent("WWWW", 4, 0), m->Extent("iiii", 4, 0)) << "proportional widths, not one cell each";
  }
  EXPECT_FALSE(GetAlbumHooks().autoLayoutChanged) << "the frame's hook outlives it";
  EXPECT_FALSE(GetAlbumHooks().textMetrics);
  GetAlbumState() = saved;
  theApp.ExchangeEnvSettings(FALSE);
}

TEST(MainFrame, WithoutPageManagerItsCommandsDoNothing) {
  Frame fr;
  CAlbumFrame& f = *fr.f;
  EXPECT_FALSE(f.HasPageManager());
  f.SendMessage(WM_COMMAND, ID_THUMB_LARGE, 0);
  for (UINT id = ID_THUMB_SMALL; id <= ID_THUMB_LARGE; ++id) EXPECT_EQ(fr.Update(id).m_nCheck, 0) << id;
  EXPECT_FALSE(fr.Update(ID_VIEW_PAGE_MANAGER).m_bEnabled);
  EXPECT_EQ(f.RefreshPageThumbnails(1, 3), 0);
  EXPECT_EQ(f.SetPageManagerLoading(1), 0);
}

// A page manager that records what the frame asks of it.
struct FakePageManager : CPageManagerLink {
  struct Bar : CControlBar {} cbar;
  int thumb = 1, selected = 0, refreshes = 0, loading = -1;
  CControlBar* CreateBar(CFrameWnd* frame, UINT id) override {
    cbar.CreateEx(0, AfxRegisterWndClass(0), "ページ管理", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 200), frame, id);
    cbar.SetBarStyle(CBRS_ALIGN_LEFT);
    return &cbar;
  }
  void LoadSizes(LPCTSTR) override {}
  void SaveSizes(LPCTSTR) override {}
  void SetRedraw(BOOL) override {}
  int RefreshPageRange(int from, int to) override { return to - from + 1; }
  void SyncPageEntries(int) override {}
  void Refresh() override { ++refreshes; }
  void SelectPage(int page, BOOL) override { selected = page; }
  void RedrawCells() override {}
  void SetLoading(int value) override { loading = value; }
  void SetThumbSize(int index) override { thumb = index; }
  int GetThumbSizeIndex() override { return thumb; }
  void MouseWheel(UINT, short, CPoint) override {}
};

TEST(MainFrame, PageManagerBarThroughItsLink) {
  FakePageManager pm;
  SetPageManagerLink(&pm);
  {
    Frame fr;
    CAlbumFrame& f = *fr.f;
    ASSERT_TRUE(f.HasPageManager());
    EXPECT_TRUE(CAlbumFrame::IsBarVisible(f.m_pPageBar));
    f.SendMessage(WM_COMMAND, ID_THUMB_LARGE, 0);
    EXPECT_EQ(pm.thumb, 2);
    EXPECT_EQ(pm.selected, 1);  // no view: the first page
    EXPECT_EQ(fr.Update(ID_THUMB_LARGE).m_nCheck, 1);
    EXPECT_EQ(fr.Update(ID_THUMB_SMALL).m_nCheck, 0);
    EXPECT_EQ(f.RefreshPageThumbnails(2, 4), 3);
    f.SetPageManagerLoading(1);
    EXPECT_EQ(pm.loading, 1);
    // The album model reaches the bar through the frame.
    ASSERT_TRUE(GetAlbumHooks().setPageManagerLoading);
    GetAlbumHooks().setPageManagerLoading(FALSE);
    EXPECT_EQ(pm.loading, 0);
    f.SendMessage(WM_COMMAND, ID_VIEW_PAGE_MANAGER, 0);
    EXPECT_FALSE(CAlbumFrame::IsBarVisible(f.m_pPageBar));
  }
  SetPageManagerLink(nullptr);
  EXPECT_FALSE(GetAlbumHooks().setPageManagerLoading);  // let go with the frame
}

TEST(MainFrame, StoredBarLayout) {
  ForgetBarState();
  {
    Frame fr;
    fr.f->SendMessage(WM_COMMAND, ID_VIEW_OBJECT_ADD_BAR, 0);  // shown now
    fr.f->SendMessage(WM_COMMAND, ID_VIEW_PAGE_EDIT_BAR, 0);   // hidden now
  }  // the layout is stored on closing
  {
    Frame fr;
    EXPECT_TRUE(CAlbumFrame::IsBarVisible(&fr.f->m_objectAddBar));
    EXPECT_FALSE(CAlbumFrame::IsBarVisible(&fr.f->m_pageEditBar));
    // Closing in the full-screen display keeps the stored layout as it was.
    theApp.m_fullScreen = 1;
    fr.f->SendMessage(WM_COMMAND, ID_VIEW_PAGE_EDIT_BAR, 0);
    fr.f->DestroyWindow();
    theApp.m_fullScreen = 0;
  }
  {
    Frame fr;
    EXPECT_FALSE(CAlbumFrame::IsBarVisible(&fr.f->m_pageEditBar));
  }
  // A stored layout that names a bar this frame lacks is not used.
  theApp.WriteProfileInt("ControlBar-Bar1", "BarID", 4321);
  {
    Frame fr;
    EXPECT_FALSE(fr.f->VerifyBarState("ControlBar"));
    EXPECT_TRUE(CAlbumFrame::IsBarVisible(&fr.f->m_albumBar));
    EXPECT_TRUE(CAlbumFrame::IsBarVisible(&fr.f->m_pageEditBar));
    EXPECT_FALSE(CAlbumFrame::IsBarVisible(&fr.f->m_objectAddBar));
    EXPECT_FALSE(CAlbumFrame::IsBarVisible(&fr.f->m_objectEditBar));
  }
  ForgetBarState();
}

TEST(MainFrame, CommandsNothingAnswersAreDisabled) {
  Frame fr;
  struct Case {
    UINT id;
    bool enabled;
  } cases[] = {
      {32787, false},  // the view's JPEG output: no view in this frame
      {33035, true},   // the frame's settings sheet
      {57664, true},   // the application's about box
      {32917, true},   // the application's help
      {32804, true},   // the application's edit lock
      {57606, true},   // the application's printer set-up
      {33087, true},   // the frame's manual
      {147, true},     // a bar toggle
      {32988, false},  // the view's slide show: no view in this frame
      {33002, false},  // the view's album merge
      {32944, false},  // the view's album properties
      {32821, true},   // the print settings
      {32880, false},  // the view's older album
      {32991, false},  // the view's one picture full screen
      {32984, false},  // the cover page: its window is not there yet
      {32782, false},
      {5006, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fr.Update(c.id).m_bEnabled != 0, c.enabled) << c.id;
}

// Printer set-up: the paper and orientation chosen hold for every later
// print of the run; Cancel changes nothing.
TEST(MainFrame, PrinterSetUpHoldsForLaterPrints) {
  Frame fr;
  AfxResetPrinterSettings();
  auto chosen = [] {
    HGLOBAL names = nullptr, mode = nullptr;
    AfxGetPrinterSettings(&names, &mode);
    std::pair<int, int> out{0, 0};
    if (auto* dm = mode ? static_cast<DEVMODE*>(::GlobalLock(mode)) : nullptr) {
      out = {dm->dmPaperSize, dm->dmOrientation};
      ::GlobalUnlock(mode);
    }
    return out;
  };
  {
    AfxTestHook hook;
    AfxPrintAnswer a;
    a.printer = "PDF";
    a.paper = DMPAPER_A3;
    a.orientation = DMORIENT_LANDSCAPE;
    hook.AnswerPrintDialog(a);
    theApp.OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
  }
  EXPECT_EQ(chosen(), std::make_pair((int)DMPAPER_A3, (int)DMORIENT_LANDSCAPE));
  {
    AfxTestHook hook;
    AfxPrintAnswer a;
    a.bOK = FALSE;
    a.paper = DMPAPER_B5;
    hook.AnswerPrintDialog(a);
    theApp.OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr);
  }
  EXPECT_EQ(chosen(), std::make_pair((int)DMPAPER_A3, (int)DMORIENT_LANDSCAPE));
  AfxResetPrinterSettings();
}

TEST(MainFrame, ManualOpensFromTheProgramFolder) {
  Frame fr;
  std::string folder = win::ProgramFolder() + "/manual";
  std::string pdf = folder + "/Nxmanual.pdf";
  std::remove(pdf.c_str());
  ::RemoveDirectory(win::ToWindowsPath(folder).c_str());
  std::string opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened = target; });
  EXPECT_EQ(fr.f->OpenPdfManual(), 3);  // no folder
  ASSERT_TRUE(::CreateDirectory(win::ToWindowsPath(folder).c_str(), nullptr));
  EXPECT_EQ(fr.f->OpenPdfManual(), 2);  // no file
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    fr.f->SendMessage(WM_COMMAND, ID_HELP_PDF_MANUAL, 0);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "指定されたファイルが見つかりませんでした。");
  }
  FILE* fp = std::fopen(pdf.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fputs("%PDF-1.4\n", fp);
  std::fclose(fp);
  EXPECT_GT(fr.f->OpenPdfManual(), 32);
  EXPECT_NE(opened.find("Nxmanual.pdf"), std::string::npos);
  shell::SetOpenRecorder(nullptr);
  std::remove(pdf.c_str());
  ::RemoveDirectory(win::ToWindowsPath(folder).c_str());
}

TEST(MainFrame, HomePageOnlyAsAWebAddress) {
  Frame fr;
  std::string opened;
  shell::SetOpenRecorder([&](const std::string&, const std::string& target) { opened = target; });
  theApp.WriteProfileString("Env", "HomePage", "file:///etc/passwd");
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    fr.f->SendMessage(WM_COMMAND, ID_HELP_HOME_PAGE, 0);
    EXPECT_EQ(hook.Shown().size(), 1u);
  }
  EXPECT_TRUE(opened.empty());
  theApp.WriteProfileString("Env", "HomePage", "https://example.org/album");
  fr.f->SendMessage(WM_COMMAND, ID_HELP_HOME_PAGE, 0);
  EXPECT_EQ(opened, "https://example.org/album");
  theApp.WriteProfileString("Env", "HomePage", nullptr);
  shell::SetOpenRecorder(nullptr);
}

void SetSnapOption(const DWORD* value) {
  HKEY h;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  if (value)
    RegSetValueEx(h, "WINDOWSNAP", 0, REG_DWORD, (const BYTE*)value, sizeof *value);
  else
    RegDeleteValue(h, "WINDOWSNAP");
  RegCloseKey(h);
}

TEST(MainFrame, SnapsToTheScreenEdgeUnlessSwitchedOff) {
  Frame fr;
  CAlbumFrame& f = *fr.f;
  CList<CRect, CRect&> areas;
  ASSERT_GE(edelcore::CWndSnap().GetWorkAreas(areas), 1);
  CRect work = areas.GetHead();
  struct Case {
    bool stored;
    DWORD value;
    bool snaps;
  } cases[] = {{false, 0, true}, {true, 1, true}, {true, 0, false}};
  for (const Case& c : cases) {
    SetSnapOption(c.stored ? &c.value : nullptr);
    EXPECT_EQ(CAlbumFrame::ReadWindowSnapOption() != 0, c.snaps);
    f.SetWindowPos(nullptr, work.left + 100, work.top + 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    WINDOWPOS pos = {f.m_hWnd, nullptr, work.left + 6, work.top + 100, 400, 300, SWP_NOZORDER};
    f.SendMessage(WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    CRect r(pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy);
    // Sizing snaps the dragged edge alike.
    RECT sized = {work.left + 100, work.top + 100, work.right - 4, work.top + 300};
    f.SendMessage(WM_SIZING, 2, (LPARAM)&sized);
    EXPECT_EQ(sized.right, c.snaps ? work.right : work.right - 4);
    EXPECT_EQ(r.left, c.snaps ? work.left : work.left + 6) << c.stored << c.value;
  }
  SetSnapOption(nullptr);
}

TEST(MainFrame, AlwaysOnTopEntersAndLeavesTheTopmostBand) {
  Frame fr;
  theApp.m_alwaysOnTop = 1;
  fr.f->UpdateZOrder(TRUE);
  EXPECT_TRUE(fr.f->GetExStyle() & WS_EX_TOPMOST);
  theApp.m_alwaysOnTop = 0;
  fr.f->UpdateZOrder(TRUE);  // kept as it is
  EXPECT_TRUE(fr.f->GetExStyle() & WS_EX_TOPMOST);
  fr.f->UpdateZOrder(FALSE);
  EXPECT_FALSE(fr.f->GetExStyle() & WS_EX_TOPMOST);
}

TEST(MainFrame, MenuCarriesEveryCommandWithItsIcons) {
  Frame fr;
  HMENU h = fr.f->LoadBCMenu();
  ASSERT_NE(h, nullptr);
  // Every command of the program is in the menu, down to the sub menus.
  std::function<bool(HMENU, UINT)> has = [&](HMENU m, UINT id) {
    for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
      if (::GetMenuItemID(m, i) == id) return true;
      if (HMENU sub = ::GetSubMenu(m, i))
        if (has(sub, id)) return true;
    }
    return false;
  };
  for (UINT id : {57600u, 32939u, 33002u, 32944u, 32880u, 32984u, 32988u, 32991u, 33045u, 33087u, 33074u, 57664u,
                  5002u, 32958u, 33033u, 32942u, 33004u, 32952u, 32956u, 32937u, 32861u, 32879u})
    EXPECT_TRUE(has(h, id)) << id;
  ::DestroyMenu(h);
}

// A menu as tokens: "[title" opens a popup and "]" closes it, an item is
// its id followed by its text (all texts, or those of the listed ids);
// separators are "-" unless left out.
std::vector<std::string> MenuTokens(HMENU m, const std::set<UINT>* texts, bool separators) {
  std::vector<std::string> out;
  for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
    char buf[256] = {};
    ::GetMenuString(m, (UINT)i, buf, sizeof buf, MF_BYPOSITION);
    if (HMENU sub = ::GetSubMenu(m, i)) {
      out.push_back(std::string("[") + buf);
      for (const std::string& t : MenuTokens(sub, texts, separators)) out.push_back(t);
      out.push_back("]");
      continue;
    }
    UINT id = ::GetMenuItemID(m, i);
    if (id == 0) {
      if (separators) out.push_back("-");
      continue;
    }
    out.push_back(texts && !texts->count(id) ? std::to_string(id) : std::to_string(id) + " " + buf);
  }
  return out;
}

// The zoom and layout menus of the two tool buttons, item for item, and the
// main menu's items in their order with the texts the commands are known by.
TEST(MainFrame, MenusHoldTheirItemsInOrder) {
  Frame fr;
  const std::vector<std::string> zoom = {"33024 拡大(&I)\tCtrl++", "33025 縮小(&O)\tCtrl+-", "-", "5003 実際の大きさ(&R)",
                                         "5004 全体表示(&A)", "5005 幅に合わせる(&W)", "-", "5006 倍率指定(&S)..."};
  const std::vector<std::string> layouts = {"33026 横１×縦１", "33027 横１×縦２", "33028 横１×縦３", "33032 横１×縦４",
                                            "33029 横２×縦３", "33034 横３×縦４", "33033 横４×縦５", "-",
                                            "33018 任意設定(&S)..."};
  struct Popup {
    UINT id;
    std::vector<std::string> items;
  } popups[] = {
      {233, zoom},
      {367, [&] {
         auto v = layouts;
         for (const char* t : {"-", "[用紙方向(&H)", "32941 横(&H)", "32942 縦(&V)", "]"}) v.push_back(t);
         return v;
       }()},
  };
  for (const Popup& p : popups) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(p.id)) << p.id;
    ASSERT_NE(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(MenuTokens(menu.GetSubMenu(0)->GetSafeHmenu(), nullptr, true), p.items) << p.id;
  }
  // The tool buttons pop up those menus.
  for (auto button : {std::make_pair(32891u, 233u), std::make_pair(33031u, 367u)}) {
    AfxTestHook hook;
    hook.AnswerPopupMenu(0);
    fr.f->SendMessage(WM_COMMAND, button.first, 0);
    ASSERT_EQ(hook.Shown().size(), 1u) << button.first;
    const std::string& shown = hook.Shown()[0].text;
    EXPECT_EQ(shown.substr(0, shown.find('\n')), button.second == 233 ? "拡大(&I)\tCtrl++" : "横１×縦１") << button.first;
  }

  // The main menu: the texts the commands are known by; the rest by id.
  const std::set<UINT> known = {57600, 57601, 57603, 57604, 32939, 32799, 32784, 33002, 32944, 32787, 32786, 57607,
                                57609, 32821, 57606, 57665, 59392, 147,   249,   148,   59393, 33003, 32967, 32969,
                                5000,  5001,  5002,  32958, 33000, 32861, 32984, 32988, 33045, 33035, 33087, 33074};
  std::vector<std::string> expected = {
      "[ファイル(&F)", "57600 新規アルバム作成(&N)\tCtrl+N", "57601 アルバムを開く(&O)...\tCtrl+O",
      "57603 上書き保存(&S)\tCtrl+S", "57604 名前を付けて保存(&A)...", "32939 アルバムを削除(&D)...",
      "32799 アルバムの部分出力(&L)...", "32784 アルバムの追加読み込み(&E)...", "33002 アルバムの結合(&M)...",
      "32944 アルバムプロパティ(&T)...", "32787 JPEGファイルとして保存(&J)...", "32786 Webページとして保存(&W)...",
      "57607 印刷(&P)...\tCtrl+P", "57609 印刷プレビュー(&V)", "32821 印刷設定(&I)...", "57606 プリンタの設定(&R)...",
      "57665 アプリケーションの終了(&X)", "]",
      "[編集(&E)", "57643", "57635", "57634", "57637", "32982", "32874", "32990", "32883", "32804", "]",
      "[表示(&V)", "[ツールバー(&T)", "59392 アルバム編集ツール(&A)", "147 オブジェクト編集ツール(&O)",
      "249 オブジェクト追加ツール(&D)", "148 ページ編集ツール(&T)", "]", "59393 ステータス バー(&S)",
      "33003 大きなツールバー(&L)", "32967 罫線ツール(&R)", "32969 ページ管理ツール(&P)", "[ページサムネイル(&U)",
      "5000 小(&S)", "5001 中(&M)", "5002 大(&L)", "32958 サムネイル更新低減モード(&O)", "]", "[移動(&M)", "32859",
      "32857", "32858", "32860", "32981", "]", "[表示サイズの切り替え(&G)"};
  for (const std::string& t : zoom)
    if (t != "-") expected.push_back(t.substr(0, t.find(' ')));
  for (const char* t : {"]", "33000 全画面表示(&F)\tF", "32861 最新のデータベース情報に更新(&N)\tF5", "]",
                        "[オブジェクト(&O)", "[オブジェクトの追加(&A)", "32772", "32812", "32862", "32811", "32937", "]",
                        "32956", "32968", "32824", "32773", "[回転(&R)", "32927", "32926", "]", "32778", "32776",
                        "32777", "32951", "32952", "32991", "]",
                        "[ページ(&P)", "32815", "32805", "32878", "32856", "32807", "32808", "32960", "[ページ設定(&L)"})
    expected.push_back(t);
  for (const std::string& t : layouts)
    if (t != "-") expected.push_back(t.substr(0, t.find(' ')));
  for (const char* t :
       {"]", "[用紙方向(&H)", "32941", "32942", "]", "]", "[カード(&C)", "32781", "32826", "5007", "32816", "32817",
        "32782", "32979", "32980", "]", "[レイアウト(&L)", "32904", "32903", "[整列(&A)", "32827", "32828", "32829",
        "32830", "]", "[中央寄せ(&C)", "32789", "32790", "32814", "]", "[スペースの均等化(&E)", "32791", "32792", "]",
        "[同じサイズに設定(&M)", "32794", "32795", "32797", "32798", "]", "[文字オブジェクトのサイズ調整(&F)", "32923",
        "32925", "32864", "33004", "]", "]", "[ツール(&T)", "32984 表紙作成(&V)...", "[レイアウトの変更(&C)", "33036",
        "33037", "]", "33017", "33039", "32953", "32954", "32988 スライドショー(&L)...",
        "33045 リンク切れ写真の整理(&D)...", "33035 各種設定(&O)...", "]", "[ヘルプ(&H)", "32917",
        "33087 PDFマニュアルを開く(&O)...", "33074 製品ホームページを開く(&P)...", "57664", "]"})
    expected.push_back(t);
  HMENU h = fr.f->LoadBCMenu();
  ASSERT_NE(h, nullptr);
  std::vector<std::string> actual = MenuTokens(h, &known, false);
  ::DestroyMenu(h);
  // Commands reached by no bar are kept in the menu besides: the older
  // album, the photo flags and the template windows.
  const std::vector<std::string> extra = {"32880", "32879", "[テンプレート(&M)", "32825", "32966", "32943", "32983",
                                          "32947"};
  std::vector<std::string> kept;
  bool inExtraPopup = false;
  for (const std::string& t : actual) {
    if (t == "[テンプレート(&M)") inExtraPopup = true;
    if (inExtraPopup) {
      if (t == "]") inExtraPopup = false;
      continue;
    }
    if (std::find(extra.begin(), extra.end(), t) == extra.end()) kept.push_back(t);
  }
  EXPECT_EQ(kept, expected);
}

TEST(MainFrame, LargeBarsSwitchAndAreKept) {
  {
    Frame fr;
    CAlbumFrame& f = *fr.f;
    theApp.m_largeBar = 1;
    CSize large = f.m_albumBar.CalcFixedLayout(FALSE, TRUE);
    f.SendMessage(WM_COMMAND, 33003, 0);
    EXPECT_EQ(theApp.m_largeBar, 0);
    EXPECT_EQ(fr.Update(33003).m_nCheck, 0);
    EXPECT_LT(f.m_albumBar.CalcFixedLayout(FALSE, TRUE).cy, large.cy);
  }  // stored on closing
  theApp.m_largeBar = 1;
  {
    Frame fr;
    EXPECT_EQ(theApp.m_largeBar, 0);
    EXPECT_EQ(fr.Update(33003).m_nCheck, 0);
    fr.f->SendMessage(WM_COMMAND, 33003, 0);
    EXPECT_EQ(fr.Update(33003).m_nCheck, 1);
  }
}

}  // namespace
