// The print settings dialog driven through the test hook: edits clamped
// into the live record, the first-page switch moving the start number,
// Cancel restoring the record, the start number checked on OK, the font
// size typed out of range, and the binding strip in the preview.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PrintSettingDlg.h"

namespace {

struct Dlg {
  PRINTSETUPINFO info;
  Dlg() {
    AfxWinInit();
    InitPrintSetup(info);
  }
};

void Command(CDialog* d, UINT id, UINT code) {
  d->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)d->GetDlgItem(id)->GetSafeHwnd());
}

TEST(PrintSettingDialog, EditsGoIntoTheRecordAndCancelPutsItBack) {
  Dlg t;
  t.info.flags = PSI_PAGE_NUMBER;
  AfxTestHook hook;
  CPrintSettingDlg dlg(nullptr, nullptr, CRect(0, 0, 182, 257), &t.info, 25.4, 8.27, 11.69);
  PRINTSETUPINFO during;
  std::vector<std::string> start;
  hook.AnswerDialog(1547, [&](CDialog* d) {
    AfxTestHook::SetText(d, 1264, "80");
    AfxTestHook::SetText(d, 1265, "-7");
    AfxTestHook::Click(d, 1129);  // page number off
    AfxTestHook::Click(d, 1198);
    start.push_back(AfxTestHook::GetText(d, 1178));
    AfxTestHook::Click(d, 1198);
    start.push_back(AfxTestHook::GetText(d, 1178));
    AfxTestHook::SetText(d, 1201, "0");
    Command(d, 1201, CBN_EDITCHANGE);
    start.push_back(AfxTestHook::GetText(d, 1201));
    AfxTestHook::SetText(d, 1201, "70000");
    Command(d, 1201, CBN_EDITCHANGE);
    start.push_back(AfxTestHook::GetText(d, 1201));
    during = t.info;
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(during.offsetY, 50);
  EXPECT_EQ(during.offsetX, -7);
  EXPECT_EQ(during.flags & PSI_PAGE_NUMBER, 0u);
  EXPECT_EQ(during.font.size, 65535);
  EXPECT_EQ(start, (std::vector<std::string>{"2", "1", "1", "65535"}));
  // Cancel: the record as it was.
  EXPECT_EQ(t.info.offsetY, 0);
  EXPECT_EQ(t.info.flags, (DWORD)PSI_PAGE_NUMBER);
  EXPECT_EQ(t.info.font.size, 8);
}

TEST(PrintSettingDialog, FaceListOffersTheInstalledFacesAndKeepsAMissingOne) {
  Dlg t;
  AfxTestHook hook;
  const struct {
    const char* face;
    bool installed;
  } cases[] = {{"IPA Pゴシック", true}, {"Nowhere Gothic", false}};
  for (const auto& c : cases) {
    strcpy(t.info.font.faceName, c.face);
    CPrintSettingDlg dlg(nullptr, nullptr, CRect(0, 0, 182, 257), &t.info, 25.4, 8.27, 11.69);
    int count = 0;
    std::string shown, chosen;
    bool hasDejaVu = false;
    hook.AnswerDialog(1547, [&](CDialog* d) {
      auto* faces = static_cast<CComboBox*>(d->GetDlgItem(1200));
      count = faces->GetCount();
      shown = AfxTestHook::GetText(d, 1200);
      hasDejaVu = faces->FindStringExact(-1, "DejaVu Sans") != CB_ERR;
      // Another face goes into the record.
      faces->SetCurSel(faces->FindStringExact(-1, "DejaVu Sans"));
      Command(d, 1200, CBN_SELCHANGE);
      chosen = t.info.font.faceName;
      return AfxTestHook::Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    if (!hasDejaVu) GTEST_SKIP() << "fonts-dejavu is not installed";
    EXPECT_GT(count, 2) << c.face;
    EXPECT_EQ(shown, c.face);
    EXPECT_EQ(chosen, "DejaVu Sans");
  }
}

TEST(PrintSettingDialog, StartNumberIsCheckedOnOk) {
  Dlg t;
  AfxTestHook hook;
  CPrintSettingDlg dlg(nullptr, nullptr, CRect(0, 0, 182, 257), &t.info, 25.4, 8.27, 11.69);
  std::string message;
  hook.AnswerDialog(1547, [&](CDialog* d) {
    AfxTestHook::SetText(d, 1178, "0");
    hook.AnswerMessageBox(IDOK);
    AfxTestHook::Click(d, IDOK);
    for (const AfxShownRecord& r : hook.Shown())
      if (r.text.find("ページ開始番号") != std::string::npos) message = r.text;
    AfxTestHook::SetText(d, 1178, "5");
    AfxTestHook::SetText(d, 1112, "10");
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(message, "ページ開始番号は1から32767の数値を指定してください。");
  EXPECT_EQ(dlg.m_startNumber, 5);
  EXPECT_EQ(t.info.bindingWidth, 10);
}

TEST(PrintSettingDialog, PreviewKeepsTheBindingStripEmpty) {
  Dlg t;
  t.info.bindingWidth = 25;  // about an inch
  CPrintSettingDlg dlg(nullptr, nullptr, CRect(0, 0, 100, 100), &t.info, 25.4, 8.0, 10.0);
  CRect frame(0, 0, 208, 308), paper, image;
  dlg.ComputePreview(frame, paper, image);
  // Height decides for a portrait paper: 300 / 10 = 30 pixels per inch.
  EXPECT_EQ(paper.Width(), 240);
  EXPECT_EQ(image.Width(), (int)((8.0 - 25 / 25.4) * 30));
  EXPECT_EQ(image.left - paper.left, (int)(25 / 25.4 * 30));  // strip on the left
  t.info.flags |= PSI_BINDING_RIGHT;
  t.info.offsetX = 254 / 10;  // 25 mm right
  dlg.ComputePreview(frame, paper, image);
  EXPECT_EQ(image.left - paper.left, (int)(25 / 25.4 * 30));  // moved by the correction only
}

// What the frame shows: grey around the paper, the page image on it and the
// binding strip left white.
TEST(PrintSettingDialog, PreviewIsPaintedInItsFrame) {
  Dlg t;
  t.info.bindingWidth = 25;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "o", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
  CClientDC screen(&owner);
  CDC page;
  ASSERT_TRUE(page.CreateCompatibleDC(&screen));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 182, 257));
  CBitmap* old = page.SelectObject(&bmp);
  page.FillSolidRect(CRect(0, 0, 182, 257), RGB(255, 0, 0));
  AfxTestHook hook;
  CPrintSettingDlg dlg(nullptr, &page, CRect(0, 0, 182, 257), &t.info, 22.0, 8.27, 11.69);
  COLORREF corner = 0, strip = 0, image = 0, moved = 0;
  hook.AnswerDialog(1547, [&](CDialog* d) {
    CWnd* frame = d->GetDlgItem(1190);
    frame->SendMessage(WM_PAINT);  // the hidden test screen paints on demand only
    CClientDC dc(frame);
    CRect paper = dlg.m_previewPaper, img = dlg.m_previewImage;
    corner = dc.GetPixel(1, 1);
    strip = dc.GetPixel(paper.left + (img.left - paper.left) / 2, paper.CenterPoint().y);
    image = dc.GetPixel(img.CenterPoint().x, img.CenterPoint().y);
    // The binding on the right: the strip's place now shows the page.
    AfxTestHook::Click(d, 1080);
    frame->SendMessage(WM_PAINT);
    moved = dc.GetPixel(paper.left + (img.left - paper.left) / 2, paper.CenterPoint().y);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  dlg.DoModal();
  page.SelectObject(old);
  EXPECT_EQ(corner & 0xFFFFFF, RGB(128, 128, 128)) << std::hex << corner;
  EXPECT_EQ(strip & 0xFFFFFF, RGB(255, 255, 255)) << std::hex << strip;
  EXPECT_EQ(image & 0xFFFFFF, RGB(255, 0, 0)) << std::hex << image;
  EXPECT_EQ(moved & 0xFFFFFF, RGB(255, 0, 0)) << std::hex << moved;
}

}  // namespace
