// The text object's property sheet: what each page writes into the working
// format, the corrections of typed values, and the OK rule of the text.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "DrawTextLayout.h"
#include "TextPropSheet.h"

namespace {

void Notify(CWnd* dlg, UINT id, UINT code) {
  CWnd* c = dlg->GetDlgItem(id);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)(c ? c->GetSafeHwnd() : nullptr));
}

void Type(CWnd* dlg, UINT id, const char* text, UINT code) {
  AfxTestHook::SetText(dlg, id, text);
  Notify(dlg, id, code);
}

void MoveSlider(CWnd* dlg, UINT id, int pos) {
  CSliderCtrl* s = (CSliderCtrl*)dlg->GetDlgItem(id);
  ASSERT_NE(s, nullptr);
  s->SetPos(pos);
  dlg->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), (LPARAM)s->GetSafeHwnd());
}

CAPTIONFORMAT DefaultFormat() {
  CAPTIONFORMAT f;
  memset(&f, 0, sizeof f);
  InitCaptionFormat(&f, 12);
  return f;
}

// Runs the sheet on a format and a text; the script acts on the sheet and
// returns the button to end it with.
struct SheetRun {
  CAPTIONFORMAT format = DefaultFormat();
  std::string text = "text";
  int gap = 1;
  BOOL readOnly = FALSE;
  int result = 0;
  CAPTIONFORMAT out{};
  std::string outText;
  int outGap = -1;
  BOOL outFrame = FALSE;

  void Run(const std::function<int(CCaptionProperty&)>& script) {
    AfxTestHook hook;
    CCaptionProperty sheet("文字入力");
    sheet.SetFormat(&format);
    sheet.SetText(text.c_str());
    sheet.m_gap = gap;
    sheet.m_readOnly = readOnly;
    hook.AnswerPropertySheet([&](CWnd*) {
      int r = script(sheet);
      return r;
    });
    result = sheet.DoModal();
    sheet.GetFormat(&out);
    char buf[kCaptionTextMax + 1];
    sheet.GetText(buf);
    outText = buf;
    outGap = sheet.m_gap;
    outFrame = sheet.m_frame;
  }
};

int End(CCaptionProperty& sheet, int button) {
  int r = AfxTestHook::Click(&sheet, button);
  return r == -1 ? AfxTestHook::Click(&sheet, IDCANCEL) : r;
}

TEST(TextSheet, OkNeedsAVisibleCharacterAndTakesTheText) {
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {{"", false}, {"   ", false}, {" \r\n\t", false}, {"  x", true}, {"写真", true}};
  for (const Case& c : cases) {
    SheetRun run;
    bool enabled = false;
    run.Run([&](CCaptionProperty& sheet) {
      Type(&sheet.m_input, 1002, c.typed, EN_CHANGE);
      enabled = sheet.GetDlgItem(IDOK)->IsWindowEnabled();
      return End(sheet, IDOK);
    });
    EXPECT_EQ(enabled, c.accepted) << "'" << c.typed << "'";
    EXPECT_EQ(run.result, c.accepted ? IDOK : IDCANCEL) << "'" << c.typed << "'";
    if (c.accepted) {
      EXPECT_EQ(run.outText, c.typed);
    }
  }
  // "クリア" empties the text and disables OK again.
  SheetRun run;
  bool enabledBefore = false, enabledAfter = true;
  run.Run([&](CCaptionProperty& sheet) {
    enabledBefore = sheet.GetDlgItem(IDOK)->IsWindowEnabled();
    AfxTestHook::Click(&sheet.m_input, 1073);
    enabledAfter = sheet.GetDlgItem(IDOK)->IsWindowEnabled();
    return End(sheet, IDOK);
  });
  EXPECT_TRUE(enabledBefore);
  EXPECT_FALSE(enabledAfter);
  EXPECT_EQ(run.result, IDCANCEL);
}

TEST(TextSheet, ReadOnlyTextCannotBeChangedOrCleared) {
  SheetRun run;
  run.readOnly = TRUE;
  bool editEnabled = true, clearEnabled = true;
  run.Run([&](CCaptionProperty& sheet) {
    editEnabled = sheet.m_input.GetDlgItem(1002)->IsWindowEnabled();
    clearEnabled = sheet.m_input.GetDlgItem(1073)->IsWindowEnabled();
    return End(sheet, IDOK);
  });
  EXPECT_FALSE(editEnabled);
  EXPECT_FALSE(clearEnabled);
  EXPECT_EQ(run.result, IDOK);
  EXPECT_EQ(run.outText, "text");
}

TEST(TextSheet, TextLongerThanTheBufferIsCut) {
  CCaptionProperty sheet("文字入力");
  std::string big(kCaptionTextMax + 100, 'a');
  sheet.SetText(big.c_str());
  std::string buf(kCaptionTextMax + 1 + 16, '#');
  sheet.GetText(&buf[0]);
  EXPECT_EQ(strlen(buf.c_str()), (size_t)kCaptionTextMax);
  EXPECT_EQ(buf[kCaptionTextMax + 1], '#');
  // A double-byte character across the limit is left out whole.
  std::string mixed = "a" + std::string(kCaptionTextMax / 2, ' ');
  mixed.resize(kCaptionTextMax - 1, 'b');
  mixed += "写真";
  sheet.SetText(mixed.c_str());
  sheet.GetText(&buf[0]);
  EXPECT_EQ(strlen(buf.c_str()), (size_t)kCaptionTextMax - 1);
}

TEST(TextSheet, TypedSizesAreCorrectedInTheField) {
  struct Case {
    const char* typed;
    const char* shown;
    int size;
  } cases[] = {{"0", "1", 1}, {"-5", "1", 1}, {"70000", "65535", 65535}, {"20", "20", 20}};
  for (const Case& c : cases) {
    SheetRun run;
    std::string shown;
    run.Run([&](CCaptionProperty& sheet) {
      Type(&sheet.m_input, 1201, c.typed, CBN_EDITCHANGE);
      shown = AfxTestHook::GetText(&sheet.m_input, 1201);
      return End(sheet, IDOK);
    });
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_EQ(run.out.size, c.size) << c.typed;
  }
}

TEST(TextSheet, StylesColoursAndFrameAreWritten) {
  SheetRun run;
  run.format.background = 0;
  run.Run([&](CCaptionProperty& sheet) {
    AfxTestHook hook;
    hook.AnswerColorDialog(TRUE, RGB(200, 10, 20));
    hook.AnswerColorDialog(FALSE, RGB(1, 2, 3));
    AfxTestHook::Click(&sheet.m_input, 1012);  // text colour: taken
    AfxTestHook::Click(&sheet.m_input, 1014);  // background colour: cancelled
    for (UINT id : {1202, 1203, 1204, 1205, 1185, 1016}) AfxTestHook::Click(&sheet.m_input, id);
    return End(sheet, IDOK);
  });
  ASSERT_EQ(run.result, IDOK);
  EXPECT_EQ(run.out.textColor, (DWORD)RGB(200, 10, 20));
  EXPECT_EQ(run.out.backColor, DefaultFormat().backColor);
  EXPECT_EQ(run.out.weight, 700u);
  EXPECT_EQ(run.out.italic, 1);
  EXPECT_EQ(run.out.strikeOut, 1);
  EXPECT_EQ(run.out.underline, 1);
  EXPECT_EQ(run.out.background, 1);
  EXPECT_TRUE(run.outFrame);
}

TEST(TextSheet, WritingDirectionDerivesTheFaceWhenTheListHasIt) {
  struct Case {
    const char* face;
    UINT button;
    const char* faceAfter;
    int horizontal;
  } cases[] = {
      {"ＭＳ Ｐゴシック", 1018, "@ＭＳ Ｐゴシック", 0},
      {"@ＭＳ 明朝", 1017, "ＭＳ 明朝", 1},
      // No vertical form: the face stays, the direction changes anyway.
      {"Arial", 1018, "Arial", 0},
  };
  for (const Case& c : cases) {
    SheetRun run;
    strcpy(run.format.faceName, c.face);
    run.format.horizontal = c.button == 1018 ? 1 : 0;
    run.Run([&](CCaptionProperty& sheet) {
      AfxTestHook::Click(&sheet.m_input, c.button);
      return End(sheet, IDOK);
    });
    EXPECT_STREQ(run.out.faceName, c.faceAfter) << c.face;
    EXPECT_EQ(run.out.horizontal, c.horizontal) << c.face;
  }
}

TEST(TextSheet, ShadowAnglesAreCorrectedAndStoredInOneTurn) {
  struct Case {
    const char* typed;
    const char* shown;
    int stored;
  } cases[] = {{"400", "360", 0}, {"-400", "-360", 0}, {"-45", "-45", 315}, {"90", "90", 90}};
  for (const Case& c : cases) {
    SheetRun run;
    run.format.decoration = 1;
    std::string shown;
    run.Run([&](CCaptionProperty& sheet) {
      sheet.SetActivePage(1);
      Type(&sheet.m_shadow.m_shadow, 1001, c.typed, EN_CHANGE);
      shown = AfxTestHook::GetText(&sheet.m_shadow.m_shadow, 1001);
      return End(sheet, IDOK);
    });
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_EQ(run.out.shadowAngle, c.stored) << c.typed;
  }
  // Only showing the page stores the default -45 as 315; without showing
  // it the angle is untouched.
  SheetRun shown, hidden;
  shown.format.decoration = 1;
  hidden.format.decoration = 1;
  shown.Run([](CCaptionProperty& sheet) {
    sheet.SetActivePage(1);
    return End(sheet, IDOK);
  });
  hidden.Run([](CCaptionProperty& sheet) { return End(sheet, IDOK); });
  EXPECT_EQ(shown.out.shadowAngle, 315);
  EXPECT_EQ(hidden.out.shadowAngle, -45);
}

TEST(TextSheet, DraggingThePointerSetsTheAngle) {
  CSize box(40, 40);
  struct Case {
    CPoint at;
    int angle;
  } cases[] = {{{20, 38}, -90}, {{2, 20}, 180}, {{38, 20}, 0}, {{20, 2}, 90}, {{38, 2}, 45}};
  for (const Case& c : cases) EXPECT_EQ(CShadowSettingDlg::AngleFromPoint(c.at, box), c.angle);

  // A press inside the angle control and a move below its centre.
  SheetRun run;
  run.format.decoration = 1;
  std::string shown;
  run.Run([&](CCaptionProperty& sheet) {
    sheet.SetActivePage(1);
    CShadowSettingDlg& panel = sheet.m_shadow.m_shadow;
    CRect r;
    panel.GetDlgItem(1027)->GetWindowRect(&r);
    panel.ScreenToClient(&r);
    CPoint centre = r.CenterPoint();
    panel.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x + 5, centre.y));
    panel.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.left + r.Width() / 2, r.bottom - 1));
    panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + r.Width() / 2, r.bottom - 1));
    shown = AfxTestHook::GetText(&panel, 1001);
    return End(sheet, IDOK);
  });
  EXPECT_EQ(shown, "-90");
  EXPECT_EQ(run.out.shadowAngle, 270);
}

TEST(TextSheet, DecorationShowsItsPanelAndPanelsCorrectStoredValues) {
  struct Case {
    int distance, width;
    int distanceAfter, widthAfter;
  } cases[] = {{0, 0, 1, 1}, {40, 9, 30, 7}, {12, 4, 12, 4}};
  for (const Case& c : cases) {
    SheetRun run;
    run.format.decoration = 1;
    run.format.shadowDistance = (WORD)c.distance;
    run.format.outlineWidth = (WORD)c.width;
    bool shadowShown = false, edgeShown = true, edgeShownAfter = false, shadowShownAfter = true;
    int slider = -1;
    run.Run([&](CCaptionProperty& sheet) {
      sheet.SetActivePage(1);
      shadowShown = sheet.m_shadow.m_shadow.IsWindowVisible();
      edgeShown = sheet.m_shadow.m_edge.IsWindowVisible();
      slider = ((CSliderCtrl*)sheet.m_shadow.m_shadow.GetDlgItem(1041))->GetPos();
      AfxTestHook::Click(&sheet.m_shadow, 1030);
      edgeShownAfter = sheet.m_shadow.m_edge.IsWindowVisible();
      shadowShownAfter = sheet.m_shadow.m_shadow.IsWindowVisible();
      return End(sheet, IDOK);
    });
    EXPECT_TRUE(shadowShown);
    EXPECT_FALSE(edgeShown);
    EXPECT_TRUE(edgeShownAfter);
    EXPECT_FALSE(shadowShownAfter);
    EXPECT_EQ(slider, c.distanceAfter);
    EXPECT_EQ(run.out.decoration, 2);
    EXPECT_EQ(run.out.shadowDistance, c.distanceAfter);
    EXPECT_EQ(run.out.outlineWidth, c.widthAfter);
  }
  // Sliders and the outline colour store at once; an unknown decoration
  // checks "なし" and shows no panel.
  SheetRun run;
  run.format.decoration = 5;
  bool noneChecked = false, anyPanel = true;
  run.Run([&](CCaptionProperty& sheet) {
    sheet.SetActivePage(1);
    noneChecked = sheet.m_shadow.IsDlgButtonChecked(1023) != 0;
    anyPanel = sheet.m_shadow.m_shadow.IsWindowVisible() || sheet.m_shadow.m_edge.IsWindowVisible();
    AfxTestHook::Click(&sheet.m_shadow, 1027);
    MoveSlider(&sheet.m_shadow.m_shadow, 1041, 25);
    AfxTestHook::Click(&sheet.m_shadow, 1030);
    MoveSlider(&sheet.m_shadow.m_edge, 1043, 6);
    AfxTestHook hook;
    hook.AnswerColorDialog(TRUE, RGB(0, 0, 255));
    AfxTestHook::Click(&sheet.m_shadow.m_edge, 1046);
    return End(sheet, IDOK);
  });
  EXPECT_TRUE(noneChecked);
  EXPECT_FALSE(anyPanel);
  EXPECT_EQ(run.out.shadowDistance, 25);
  EXPECT_EQ(run.out.outlineWidth, 6);
  EXPECT_EQ(run.out.outlineColor, (DWORD)RGB(0, 0, 255));
}

TEST(TextSheet, FormatPageSpacingAlignmentAndGap) {
  SheetRun run;
  run.format.charSpacing = 55;
  run.format.lineSpacing = 20;
  run.format.horizontal = 0;
  run.gap = 3;
  int charPos = -1, linePos = -1;
  bool anyGap = true;
  std::string left, right;
  run.Run([&](CCaptionProperty& sheet) {
    sheet.SetActivePage(2);
    CCaptionFormat& page = sheet.m_formatPage;
    charPos = ((CSliderCtrl*)page.GetDlgItem(1080))->GetPos();
    linePos = ((CSliderCtrl*)page.GetDlgItem(1082))->GetPos();
    anyGap = page.IsDlgButtonChecked(1187) || page.IsDlgButtonChecked(1188) || page.IsDlgButtonChecked(1189);
    left = AfxTestHook::GetText(&page, 1056);
    right = AfxTestHook::GetText(&page, 1060);
    MoveSlider(&page, 1082, 7);
    AfxTestHook::Click(&page, 1060);
    AfxTestHook::Click(&page, 1067);
    return End(sheet, IDOK);
  });
  EXPECT_EQ(charPos, 5);
  EXPECT_EQ(linePos, 2);
  EXPECT_FALSE(anyGap);
  EXPECT_EQ(left, "上揃え");
  EXPECT_EQ(right, "下揃え");
  // The character spacing untouched keeps 55; the moved one is a multiple of 10.
  EXPECT_EQ(run.out.charSpacing, 55);
  EXPECT_EQ(run.out.lineSpacing, 70);
  EXPECT_EQ(run.out.alignment, 2);
  EXPECT_EQ(run.out.wordWrap, 0);
  EXPECT_EQ(run.outGap, 3);

  SheetRun wide;
  wide.Run([](CCaptionProperty& sheet) {
    sheet.SetActivePage(2);
    AfxTestHook::Click(&sheet.m_formatPage, 1189);
    return End(sheet, IDOK);
  });
  EXPECT_EQ(wide.outGap, 2);
}

TEST(TextSheet, HeaderFollowsTheActivePage) {
  SheetRun run;
  std::vector<std::string> titles;
  run.Run([&](CCaptionProperty& sheet) {
    for (int i : {1, 2, 0}) {
      sheet.SetActivePage(i);
      titles.push_back((LPCSTR)sheet.m_header.GetTitleText());
    }
    return End(sheet, IDCANCEL);
  });
  EXPECT_EQ(run.result, IDCANCEL);
  EXPECT_EQ(titles, (std::vector<std::string>{"影・袋文字の設定", "書式設定", "文字入力"}));
}

TEST(TextSheet, VerticalFaceNames) {
  struct Case {
    const char* face;
    const char* vertical;
    const char* horizontal;
  } cases[] = {{"ＭＳ 明朝", "@ＭＳ 明朝", "ＭＳ 明朝"},
               {"@ＭＳ 明朝", "@ＭＳ 明朝", "ＭＳ 明朝"},
               {"IPAGothic", "@IPAGothic", "IPAGothic"},
               {"Arial", "Arial", "Arial"},
               {"@Arial", "@Arial", "@Arial"},
               {"", "", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(MakeVerticalFaceName(nullptr, c.face), c.vertical) << c.face;
    EXPECT_EQ(MakeHorizontalFaceName(nullptr, c.face), c.horizontal) << c.face;
  }
}

}  // namespace
