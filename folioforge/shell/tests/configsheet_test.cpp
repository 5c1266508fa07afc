// The settings sheet: OK takes the values of the pages that were shown,
// Cancel none, and always-on-top puts the frame into the topmost band.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include "AlbumApp.h"
#include "AlbumState.h"
#include "ConfigSheet.h"

namespace {

TEST(ConfigSheet, OkTakesTheShownPagesAndCancelNothing) {
  CAlbumApp* app = GetAlbumApp();
  ASSERT_NE(app, nullptr);
  app->m_dropCheckMsg = 1;
  app->m_showSelectLayout = 1;
  app->m_alwaysOnTop = 0;
  GetAlbumState().tempPosMode = 0;
  struct Case {
    bool visitTemplate;
    int button;
    int dropCheck, onTop, tempPos;
  } cases[] = {
      {false, IDOK, 0, 1, 0},      // the template page never shown keeps its value
      {true, IDCANCEL, 0, 1, 0},   // cancel changes nothing
      {true, IDOK, 1, 0, 1},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    CConfigSheet sheet("各種設定");
    hook.AnswerPropertySheet([&](CWnd* w) {
      AfxTestHook::Click(&sheet.m_general, 1280);
      AfxTestHook::Click(&sheet.m_general, 1304);
      if (c.visitTemplate) {
        sheet.SetActivePage(1);
        AfxTestHook::Click(&sheet.m_template, 1282);
      }
      return AfxTestHook::Click(w, c.button);
    });
    EXPECT_EQ(sheet.DoModal(), c.button);
    EXPECT_EQ(app->m_dropCheckMsg, c.dropCheck);
    EXPECT_EQ(app->m_alwaysOnTop, c.onTop);
    EXPECT_EQ(app->m_showSelectLayout, 1);
    EXPECT_EQ(GetAlbumState().tempPosMode, c.tempPos);
  }
}

TEST(ConfigSheet, AlwaysOnTopAppliesAtOnce) {
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  ApplyAlwaysOnTop(&w, TRUE);
  EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
  ApplyAlwaysOnTop(&w, FALSE);
  EXPECT_FALSE(w.GetExStyle() & WS_EX_TOPMOST);
  w.DestroyWindow();
}

}  // namespace
