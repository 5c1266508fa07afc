#include <algorithm>
// The option sheet and its pages, and the version dialog, driven offscreen.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <SiteFields.h>
#include <XRegKey.h>

#include <sys/utsname.h>

#include <string>

#include "DlgAbout.h"
#include "MainOption.h"
#include "PshOption.h"

namespace {

const char kKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";

class OptionSheet : public testing::Test {
 protected:
  void SetUp() override {
    CXRegKey parent;
    if (parent.OpenPath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/MAIN") == ERROR_SUCCESS)
      parent.DelRegKey("OPTIONS");
    MainOption.SetDefaults();
    MainOption.SelectListsForKind(0);
    m_hook = std::make_unique<AfxTestHook>();
  }
  void TearDown() override { m_hook.reset(); }

  static BOOL Key(CPshOption* sheet, char letter) {
    MSG msg = {};
    msg.hwnd = sheet->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = (WPARAM)letter;
    return sheet->PreTranslateMessage(&msg);
  }
  static DWORD StoredInt(const char* name) {
    CXRegKey key;
    DWORD type = 0, v = 0xDEAD, size = sizeof v;
    if (key.OpenPath(HKEY_CURRENT_USER, kKey) != ERROR_SUCCESS) return 0xBAD;
    key.GetKeyValue(name, &type, &v, &size);
    return v;
  }
  // Runs the sheet with a script; the script gets the sheet.
  int Run(std::function<int(CPshOption*)> script) {
    m_hook->AnswerPropertySheet([script](CWnd* w) { return script(static_cast<CPshOption*>(w)); });
    return ShowOption(nullptr);
  }

  std::unique_ptr<AfxTestHook> m_hook;
};

}  // namespace

TEST_F(OptionSheet, LetterKeysSwitchPagesAndOkSavesTheRecord) {
  std::vector<std::string> captions;
  BOOL firstT = FALSE, secondT = TRUE;
  int afterT = -1, afterA = -1;
  bool helpShown = true;
  int result = Run([&](CPshOption* sheet) {
    CTabCtrl* tabs = sheet->GetTabControl();
    for (int i = 0; tabs && i < tabs->GetItemCount(); i++) {
      char text[64] = {0};
      TCITEM item = {};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      tabs->GetItem(i, &item);
      captions.push_back(text);
    }
    CWnd* help = sheet->GetDlgItem(9);
    helpShown = help && help->IsWindowVisible();
    firstT = Key(sheet, 'T');
    afterT = sheet->GetActiveIndex();
    secondT = Key(sheet, 'T');  // the active page's key goes on to the base
    Key(sheet, 'A');
    afterA = sheet->GetActiveIndex();
    EXPECT_STREQ("動作の設定", sheet->m_header.GetTitleText());
    return AfxTestHook::Click(sheet, IDOK);
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ((std::vector<std::string>{"表示(&D)", "動作(&A)", "写真の取扱い(&P)", "背景(&B)", "サムネイル表示項目(&T)",
                                      "カード表示項目(&C)"}),
            captions);
  EXPECT_FALSE(helpShown);
  EXPECT_TRUE(firstT);
  EXPECT_EQ(4, afterT);
  EXPECT_FALSE(secondT);
  EXPECT_EQ(1, afterA);
  // The display page saved the record on OK.
  EXPECT_EQ(1u, StoredInt("VIEWMODE"));
}

// The first page lies in the tab control's display area below the header
// band, as every page shown later does: the band covers none of it.
TEST_F(OptionSheet, TheFirstPageLiesBelowTheBandInTheTabs) {
  CRect band, first, second, area;
  Run([&](CPshOption* sheet) {
    sheet->m_header.GetWindowRect(&band);
    sheet->GetActivePage()->GetWindowRect(&first);
    CTabCtrl* tabs = sheet->GetTabControl();
    tabs->GetWindowRect(&area);
    sheet->ScreenToClient(&area);
    tabs->AdjustRect(FALSE, &area);
    sheet->ClientToScreen(&area);
    Key(sheet, 'A');
    sheet->GetActivePage()->GetWindowRect(&second);
    return IDCANCEL;
  });
  EXPECT_GE(first.top, band.bottom) << "the band covers the top of the first page";
  EXPECT_EQ(first, area);
  EXPECT_EQ(first, second) << "the first and a later page lie in different places";
}

// Escape on a control of a page cancels the sheet, as the page has no
// Cancel button of its own.
TEST_F(OptionSheet, EscapeOnAPageCancelsTheSheet) {
  int result = Run([&](CPshOption* sheet) {
    CWnd* page = sheet->GetActivePage();
    CWnd* control = page->GetWindow(GW_CHILD);
    MSG msg = {};
    msg.hwnd = control ? control->GetSafeHwnd() : page->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    // The message loop offers a key to the windows from the control up.
    for (CWnd* w = CWnd::FromHandle(msg.hwnd); w; w = w->GetParent())
      if (w->PreTranslateMessage(&msg)) break;
    return IDOK;  // what the sheet would give had the key done nothing
  });
  EXPECT_EQ(IDCANCEL, result);
}

// The background page's pattern list is as high as its closed box, not as
// the open list of its template: the colour buttons below it stay clear.
TEST_F(OptionSheet, ThePatternListIsAsHighAsItsClosedBox) {
  CRect combo, button;
  Run([&](CPshOption* sheet) {
    Key(sheet, 'B');
    CWnd* page = sheet->GetActivePage();
    page->GetDlgItem(1333)->GetWindowRect(&combo);
    page->GetDlgItem(1336)->GetWindowRect(&button);
    return IDCANCEL;
  });
  EXPECT_LT(combo.Height(), 40);
  EXPECT_LE(combo.bottom, button.top) << "the pattern list covers the colour button";
}

TEST_F(OptionSheet, EveryPageKeepsItsOptionsThroughOk) {
  CMainOption& o = MainOption;
  o.m_clrStdThumb = 0x010203;
  o.m_nViewMode = 3;
  o.m_nCabCnt = 1;
  o.m_nTreeOpen = 1;
  o.m_nTreeDspMode = 1;
  o.m_bAutoAlbFlag = 0;
  o.m_bAlbFlagMsg = 1;
  o.m_bMoveCheck = 0;
  o.m_bTitleUpdMsg = 0;
  o.m_nAutoTitle = 6;
  o.m_nTitleSep = 3;
  o.m_nTitleUpd = 2;
  o.m_nReloadTime = -30;
  o.m_nFileCopyQuality = 85;
  o.m_nFileCopyMode = 2;
  o.m_nBackMode = -1;
  o.m_clrFore = 0x112233;
  o.m_clrBack = 0x445566;
  o.m_nCardView = 2;
  CString quality, interval;
  BOOL intervalEnabled = TRUE, noReload = FALSE, patternEnabled = TRUE, useChecked = TRUE, albMsgEnabled = TRUE;
  int result = Run([&](CPshOption* sheet) {
    for (int i = 0; i < sheet->GetPageCount(); i++) sheet->SetActivePage(i);
    CPropertyPage* display = sheet->GetPage(0);
    albMsgEnabled = display->GetDlgItem(1415)->IsWindowEnabled();
    CPropertyPage* photo = sheet->GetPage(2);
    photo->GetDlgItemText(1063, quality);
    photo->GetDlgItemText(1253, interval);
    intervalEnabled = photo->GetDlgItem(1253)->IsWindowEnabled();
    noReload = photo->IsDlgButtonChecked(1254);
    CPropertyPage* back = sheet->GetPage(3);
    useChecked = back->IsDlgButtonChecked(1005);
    patternEnabled = back->GetDlgItem(1333)->IsWindowEnabled();
    return AfxTestHook::Click(sheet, IDOK);
  });
  ASSERT_EQ(IDOK, result);
  EXPECT_FALSE(albMsgEnabled);  // follows "自動的に更新する" when the page is filled
  EXPECT_STREQ("標準（80%）", quality);
  EXPECT_STREQ("30", interval);
  EXPECT_FALSE(intervalEnabled);
  EXPECT_TRUE(noReload);
  EXPECT_FALSE(useChecked);
  EXPECT_FALSE(patternEnabled);
  EXPECT_EQ(0x010203u, o.m_clrStdThumb);
  EXPECT_EQ(3, o.m_nViewMode);
  EXPECT_EQ(1, o.m_nCabCnt);
  EXPECT_EQ(1, o.m_nTreeOpen);
  EXPECT_EQ(1, o.m_nTreeDspMode);
  EXPECT_EQ(0, o.m_bAutoAlbFlag);
  EXPECT_EQ(1, o.m_bAlbFlagMsg);
  EXPECT_EQ(0, o.m_bTitleUpdMsg);
  EXPECT_EQ(6, o.m_nAutoTitle);
  EXPECT_EQ(3, o.m_nTitleSep);
  EXPECT_EQ(2, o.m_nTitleUpd);
  EXPECT_EQ(-30, o.m_nReloadTime);
  EXPECT_EQ(85, o.m_nFileCopyQuality);
  EXPECT_EQ(2, o.m_nFileCopyMode);
  EXPECT_EQ(-1, o.m_nBackMode);
  EXPECT_EQ(0x112233u, o.m_clrFore);
  EXPECT_EQ(0x445566u, o.m_clrBack);
  EXPECT_EQ(2, o.m_nCardView);
  // Saved by the pages that save: the background page's mode among them.
  EXPECT_EQ((DWORD)-1, StoredInt("BACKMODE"));
  EXPECT_EQ(2u, StoredInt("TITLEUPD"));
}

TEST_F(OptionSheet, LinkedFieldsQuestionAndTitleQuestionComeBack) {
  MainOption.m_bNoEditKosyu = 1;
  MainOption.m_bMoveCheck = 1;
  MainOption.m_bTitleUpdMsg = 0;
  BOOL afterNo = FALSE, afterYes = TRUE;
  int result = Run([&](CPshOption* sheet) {
    sheet->SetActivePage(1);
    CPropertyPage* page = sheet->GetPage(1);
    m_hook->AnswerMessageBox(IDNO, "このまま設定を無効にしてもよろしいですか");
    AfxTestHook::Click(page, 1402);
    afterNo = page->IsDlgButtonChecked(1402);
    m_hook->AnswerMessageBox(IDYES, "このまま設定を無効にしてもよろしいですか");
    AfxTestHook::Click(page, 1402);
    afterYes = page->IsDlgButtonChecked(1402);
    return AfxTestHook::Click(sheet, IDOK);
  });
  ASSERT_EQ(IDOK, result);
  EXPECT_TRUE(afterNo);
  EXPECT_FALSE(afterYes);
  EXPECT_EQ(0, MainOption.m_bNoEditKosyu);
  EXPECT_EQ(1, MainOption.m_bTitleUpdMsg);
}

TEST_F(OptionSheet, CardItemsInsertInOrderAndAnEmptyListKeepsTheSheetOpen) {
  if (sitefields::fldPicture.GetSize() < 5) GTEST_SKIP() << "the photo field table is not loaded";
  MainOption.m_aryCardList.RemoveAll();
  MainOption.m_aryCardList.Add(sitefields::fldPicture[0].View());
  MainOption.m_aryCardList.Add(sitefields::fldPicture[1].View());
  std::vector<std::string> shown;
  bool stayed = false;
  int result = Run([&](CPshOption* sheet) {
    sheet->SetActivePage(5);
    CPropertyPage* page = sheet->GetPage(5);
    CListBox* all = static_cast<CListBox*>(page->GetDlgItem(1375));
    CListBox* items = static_cast<CListBox*>(page->GetDlgItem(1376));
    // Three fields inserted before the second shown item.
    all->SetSel(-1, FALSE);
    for (int i = 2; i <= 4; i++) all->SetSel(i, TRUE);
    items->SetSel(-1, FALSE);
    items->SetSel(1, TRUE);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(1376, LBN_SELCHANGE), (LPARAM)items->GetSafeHwnd());
    AfxTestHook::Click(page, 1372);
    for (int i = 0; i < items->GetCount(); i++) {
      CString t;
      items->GetText(i, t);
      shown.push_back((LPCTSTR)t);
    }
    // Emptied, OK keeps the sheet open with the message.
    m_hook->AnswerMessageBox(IDYES, "出力項目を全て削除します");
    AfxTestHook::Click(page, 1353);
    stayed = AfxTestHook::Click(sheet, IDOK) == -1;
    all->SetSel(-1, FALSE);
    all->SetSel(0, TRUE);
    AfxTestHook::Click(page, 1371);
    return AfxTestHook::Click(sheet, IDOK);
  });
  ASSERT_EQ(IDOK, result);
  std::vector<std::string> expected;
  for (int i : {0, 2, 3, 4, 1}) expected.push_back((LPCTSTR)sitefields::fldPicture[i].View());
  EXPECT_EQ(expected, shown);
  EXPECT_TRUE(stayed);
  bool told = false;
  for (const AfxShownRecord& r : m_hook->Shown()) told = told || r.text == "カード表示の項目を１つ以上指定してください。";
  EXPECT_TRUE(told);
  ASSERT_EQ(1, MainOption.m_aryCardList.GetSize());
  EXPECT_STREQ(sitefields::fldPicture[0].View(), MainOption.m_aryCardList[0]);
}

TEST(VersionDialog, ShowsThisMachineAndCopiesItsFacts) {
  AfxTestHook hook;
  ASSERT_TRUE(AfxWinInit());
  std::string system, copied;
  hook.AnswerDialog(CDlgAbout::IDD, [&](CDialog* d) {
    system = AfxTestHook::GetText(d, 1003);
    AfxTestHook::Click(d, 1004);
    if (::OpenClipboard(d->GetSafeHwnd())) {
      if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(::GlobalLock(h))) copied = p;
        ::GlobalUnlock(h);
      }
      ::CloseClipboard();
    }
    return AfxTestHook::Click(d, IDOK);
  });
  CDlgAbout dlg(nullptr);
  dlg.DoModal();
  struct utsname u;
  ASSERT_EQ(0, uname(&u));
  // The kernel release as uname(1) gives it, and the screen's size.
  EXPECT_NE(std::string::npos, system.find(std::string("OS\t\t\t : ")));
  EXPECT_NE(std::string::npos, system.find(u.release)) << system;
  CString screen;
  screen.Format("%d x %d Pixel", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NE(std::string::npos, system.find((LPCTSTR)screen)) << system;
  EXPECT_NE(std::string::npos, copied.find(std::string("OS : ") + "")) << copied;
  EXPECT_NE(std::string::npos, copied.find(u.release));
  // Nine lines, the browser's and the system folder's among them, and the
  // copy in the same order.
  EXPECT_EQ(8, std::count(system.begin(), system.end(), '\n')) << system;
  EXPECT_NE(std::string::npos, system.find("Windowsﾃﾞｨﾚｸﾄﾘ\t : ")) << system;
  size_t ie = copied.find("\r\nInternet Explorer : "), mem = copied.find("\r\nﾒﾓﾘの容量 : "),
         win = copied.find("\r\nWindowsﾃﾞｨﾚｸﾄﾘ : "), screenAt = copied.find("\r\nﾃﾞｨｽﾌﾟﾚｲ解像度 : ");
  EXPECT_TRUE(ie != std::string::npos && ie < mem && mem < win && win < screenAt && screenAt != std::string::npos)
      << copied;
  bool told = false;
  for (const AfxShownRecord& r : hook.Shown()) told = told || r.text == "クリップボードにシステムの情報をコピーしました。";
  EXPECT_TRUE(told);
}
