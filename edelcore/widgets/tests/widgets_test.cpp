// The document tools' dialog and tool bar pieces: bitmap effects, label
// sizes, path separators, the pointer list and the resizing dialogs.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "widgets/PathDelim.h"
#include <win/codepage.h>
#include <win/pathmap.h>
#include <sys/stat.h>
#include "widgets/ResizingDialog.h"
#include "widgets/ToolBar24.h"

namespace {

// A bitmap of the given pixels (one row), and its pixels read back.
void MakeBitmap(CEnBitmap& bmp, const std::vector<COLORREF>& px) {
  std::vector<RGBX> bits;
  for (COLORREF c : px) bits.push_back(RGBX{GetBValue(c), GetGValue(c), GetRValue(c), 0});
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = (LONG)px.size();
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = ::GetDC(nullptr);
  HBITMAP h = ::CreateCompatibleBitmap(dc, (int)px.size(), 1);
  ::SetDIBits(dc, h, 0, 1, bits.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  bmp.Attach(h);
}

std::vector<COLORREF> Pixels(CBitmap& bmp, int n) {
  std::vector<RGBX> bits((size_t)n);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = n;
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, (HBITMAP)bmp.GetSafeHandle(), 0, 1, bits.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  std::vector<COLORREF> out;
  for (const RGBX& p : bits) out.push_back(RGB(p.btRed, p.btGreen, p.btBlue));
  return out;
}

class FailingProcessor : public C32BitImageProcessor {
 public:
  BOOL Transform(RGBX*, CSize, RGBX*, CSize) override { return FALSE; }
};

}  // namespace

TEST(EnBitmap, DisabledAndInactiveImagesKeepMagenta) {
  const COLORREF magenta = RGB(255, 0, 255);
  CEnBitmap disabled;
  MakeBitmap(disabled, {RGB(0, 0, 0), RGB(100, 50, 0), magenta, RGB(255, 255, 255)});
  ASSERT_TRUE(disabled.MakeDisabled(magenta));
  std::vector<COLORREF> d = Pixels(disabled, 4);
  EXPECT_EQ(d[0], RGB(60, 60, 60));  // 0 -> 20 -> 40 -> 60 over the three steps
  EXPECT_EQ(d[2], magenta);

  CEnBitmap gray;
  MakeBitmap(gray, {RGB(100, 50, 0)});
  ASSERT_TRUE(gray.GrayImage());
  EXPECT_EQ(Pixels(gray, 1)[0], RGB(60, 60, 60));

  CEnBitmap inactive;
  MakeBitmap(inactive, {RGB(255, 255, 255), magenta, RGB(0, 0, 200)});
  ASSERT_TRUE(inactive.MakeNotActive(magenta));
  std::vector<COLORREF> i = Pixels(inactive, 3);
  EXPECT_EQ(i[0], RGB(255, 255, 255));
  EXPECT_EQ(i[1], magenta);
  EXPECT_GT(GetBValue(i[2]), 200);  // lighter

  // Made from another bitmap: the same pixels as made in place, and the
  // other bitmap keeps its own.
  const std::vector<COLORREF> strip = {RGB(0, 0, 0), RGB(100, 50, 0), magenta, RGB(0, 0, 200), RGB(255, 255, 255)};
  CEnBitmap source, inPlaceDisabled, inPlaceInactive, fromDisabled, fromInactive;
  for (CEnBitmap* b : {&source, &inPlaceDisabled, &inPlaceInactive}) MakeBitmap(*b, strip);
  ASSERT_TRUE(inPlaceDisabled.MakeDisabled(magenta));
  ASSERT_TRUE(inPlaceInactive.MakeNotActive(magenta));
  ASSERT_TRUE(fromDisabled.MakeDisabled(magenta, (HBITMAP)source.GetSafeHandle()));
  ASSERT_TRUE(fromInactive.MakeNotActive(magenta, (HBITMAP)source.GetSafeHandle()));
  EXPECT_EQ(Pixels(fromDisabled, 5), Pixels(inPlaceDisabled, 5));
  EXPECT_EQ(Pixels(fromInactive, 5), Pixels(inPlaceInactive, 5));
  EXPECT_EQ(Pixels(source, 5), strip);

  CEnBitmap untouched;
  MakeBitmap(untouched, {RGB(10, 20, 30)});
  FailingProcessor fail;
  C32BitGrayProcessor ok;
  C32BIPArray chain;
  chain.Add(&ok);
  chain.Add(&fail);
  EXPECT_FALSE(untouched.ProcessImage(chain));
  EXPECT_EQ(Pixels(untouched, 1)[0], RGB(10, 20, 30));
}

// A lightness step over a whole strip gives every pixel what the step gives
// its colour alone, also where thousands of colours share the places the
// step keeps its results in; and it works each colour out only once.
TEST(EnBitmap, LightnessStepWorksEachColourOutOnce) {
  struct Counting : C32BitLightnessProcessor {
    explicit Counting(float amount) : C32BitLightnessProcessor(amount) {}
    mutable int calls = 0;
    RGBX Lighten(const RGBX& px) const override {
      ++calls;
      return C32BitLightnessProcessor::Lighten(px);
    }
  };
  auto alone = [](float amount, RGBX px) {
    C32BitLightnessProcessor step(amount);
    step.SetMaskColor(255, 0, 255);
    RGBX out{};
    step.Transform(&px, CSize(1, 1), &out, CSize(1, 1));
    return out;
  };
  auto same = [](const RGBX& a, const RGBX& b) {
    return a.btRed == b.btRed && a.btGreen == b.btGreen && a.btBlue == b.btBlue && a.btUnused == b.btUnused;
  };

  // 3000 colours, each twice, with magenta between; the spare byte goes along.
  std::vector<RGBX> strip;
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 3000; ++k) {
      strip.push_back(RGBX{(BYTE)(k * 7), (BYTE)(k / 3), (BYTE)(k * 13 + round), (BYTE)k});
      if (k % 100 == 0) strip.push_back(RGBX{255, 0, 255, 0});
    }
  for (float amount : {0.08f, -0.3f}) {
    Counting step(amount);
    step.SetMaskColor(255, 0, 255);
    std::vector<RGBX> out(strip.size());
    const CSize size((int)strip.size(), 1);
    ASSERT_TRUE(step.Transform(strip.data(), size, out.data(), size));
    for (size_t i = 0; i < strip.size(); ++i)
      ASSERT_TRUE(same(out[i], alone(amount, strip[i]))) << "pixel " << i << " of a step by " << amount;
  }

  // A strip of 600 pixels in three colours and the mask colour.
  std::vector<RGBX> few;
  for (int i = 0; i < 150; ++i)
    for (RGBX px : {RGBX{10, 20, 30, 0}, RGBX{255, 0, 255, 0}, RGBX{200, 100, 0, 0}, RGBX{10, 20, 31, 0}})
      few.push_back(px);
  Counting step(0.04f);
  step.SetMaskColor(255, 0, 255);
  std::vector<RGBX> out(few.size());
  ASSERT_TRUE(step.Transform(few.data(), CSize(600, 1), out.data(), CSize(600, 1)));
  EXPECT_EQ(step.calls, 3) << "each colour once, the mask colour never";
  EXPECT_TRUE(same(out[1], RGBX{255, 0, 255, 0}));
}

TEST(ToolBarWT, PlainSizeIsTakenOnceAndLabelsCanBeTakenOff) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "bar"));
  CToolBarWT bar;
  ASSERT_TRUE(bar.Create(frame));
  UINT ids[] = {100, 101};
  bar.SetButtons(ids, 2);
  bar.SetSizes(CSize(23, 22), CSize(16, 15));
  TOOLBAR_TEXT_INFO texts[] = {{0, "開く"}, {1, "長いラベルのボタン"}};
  bar.InitToolBarText(texts, 2, CSize(16, 15));
  CSize plain = bar.GetPlainSize(), labelled = bar.GetTextSize();
  EXPECT_EQ(plain, CSize(23, 22));
  EXPECT_GT(labelled.cy, plain.cy);
  bar.InitToolBarText(texts, 2, CSize(16, 15));
  EXPECT_EQ(bar.GetPlainSize(), plain);
  bar.ChangeBarSize(FALSE, CSize(16, 15));
  CRect rc;
  bar.GetItemRect(0, &rc);
  EXPECT_EQ(rc.Size(), plain);
  EXPECT_EQ(bar.GetButtonText(1), CString());
  bar.ChangeBarSize(TRUE, CSize(16, 15));
  EXPECT_EQ(bar.GetButtonText(1), CString("長いラベルのボタン"));
  frame->DestroyWindow();
}

TEST(PathDelim, SeparatorsAndSplitting) {
  struct Case {
    const char* in;
    const char* removed;
    const char* added;
    const char* fileSpecRemoved;
  } cases[] = {
      {"C:\\", "C:", "C:\\", "C:\\"},
      {"a\\\\", "a\\", "a\\\\", "a\\\\"},
      {"表", "表", "表\\", ""},  // 0x95 0x5C: the trail byte is no separator
      {"", "", "\\", ""},
      {"\\", "", "\\", "\\"},
      {"C:\\a\\b.txt", "C:\\a\\b.txt", "C:\\a\\b.txt\\", "C:\\a\\"},
      {"a/b", "a/b", "a/b\\", "a/"},
  };
  for (const Case& c : cases) {
    char buf[64];
    strcpy(buf, c.in);
    EXPECT_STREQ(path::RemovePathDelimiter(buf), c.removed) << c.in;
    strcpy(buf, c.in);
    EXPECT_STREQ(path::AddPathDelimiter(buf), c.added) << c.in;
    strcpy(buf, c.in);
    EXPECT_STREQ(path::RemoveFileSpec(buf), c.fileSpecRemoved) << c.in;
  }
  char folder[260], name[256];
  path::SplitFileSpec("b.txt", folder, name);
  EXPECT_STREQ(folder, "");
  EXPECT_STREQ(name, "b.txt");
  path::SplitFileSpec("", folder, name);
  EXPECT_STREQ(folder, "");
  EXPECT_STREQ(name, "");
  std::string longName(400, 'x');
  path::SplitFileSpec(("d\\" + longName).c_str(), folder, name);
  EXPECT_EQ(strlen(name), 255u);

  CString s;
  EXPECT_EQ(FormatByteSize(s, 1234567), CString("1,234,567 バイト"));
  EXPECT_EQ(FormatByteSize(s, 999), CString("999 バイト"));
}

// What a person reads: the file system's own path for a path of the suite,
// whichever separators and drive it was written with; a path the file layer
// cannot map keeps its names (a trail byte 0x5C is no separator).
TEST(PathDelim, DisplayPathIsTheFileSystemsPath) {
  char tmpl[] = "/tmp/display_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  const std::string dir = std::string(tmpl) + u8"/表 ソ";
  ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
  const std::string linuxFile = dir + "/a.txt";
  const std::string winFile = win::ToWindowsPath(linuxFile);
  ASSERT_EQ(winFile.find('/'), std::string::npos) << winFile;
  struct Case {
    std::string in, shown;
  } cases[] = {
      {winFile, win::FromUtf8(linuxFile)},
      {win::ToWindowsPath(dir) + "\\", win::FromUtf8(dir)},
      {"Data\\documents\\表\\ソ", "Data/documents/表/ソ"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string shown = (LPCTSTR)path::DisplayPath(c.in.c_str());
    // Without its trailing separator, the folder as the file system names it.
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    EXPECT_EQ(shown, c.shown) << c.in;
    EXPECT_EQ(shown.find(':'), std::string::npos) << shown;
  }
  rmdir(dir.c_str());
  rmdir(tmpl);
}

TEST(PointerList, NullsAndIndexesOutsideTheList) {
  CPointerList borrowed(0);
  int a = 1, b = 2;
  borrowed.AddTail(&a);
  borrowed.AddTail(nullptr);
  borrowed.AddTail(&b);
  EXPECT_EQ(borrowed.GetSize(), 2);
  EXPECT_EQ(borrowed.GetObjectA(1), &b);
  EXPECT_EQ(borrowed.GetObjectA(-1), nullptr);
  EXPECT_EQ(borrowed.GetObjectA(2), nullptr);
  borrowed.RemoveAll(0);  // not owned: nothing is freed
  EXPECT_EQ(borrowed.GetSize(), 0);
  CPointerList owning;
  owning.AddTail(new int(3));
  owning.RemoveAt(0, 1);
  EXPECT_EQ(owning.GetSize(), 0);
}

TEST(ResizingDialog, RegisteredControlsFollowTheSizeFromTheSecondSizeOn) {
  AfxTestHook hook;
  struct Dlg : CResizingDialog {
    Dlg() : CResizingDialog(1000) {}
    BOOL OnInitDialog() override {
      CResizingDialog::OnInitDialog();
      AddResizeCtrl(IDOK, kMoveRight | kStretchWidth);
      AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
      return TRUE;
    }
  };
  CRect okBefore, okAfter, cancelBefore, cancelAfter;
  hook.AnswerDialog(1000, [&](CDialog* d) {
    CRect rc;
    d->GetClientRect(&rc);
    d->GetDlgItem(IDOK)->GetWindowRect(&okBefore);
    d->GetDlgItem(IDCANCEL)->GetWindowRect(&cancelBefore);
    d->ScreenToClient(&okBefore);
    d->ScreenToClient(&cancelBefore);
    d->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width() + 30, rc.Height() + 20));
    d->GetDlgItem(IDOK)->GetWindowRect(&okAfter);
    d->GetDlgItem(IDCANCEL)->GetWindowRect(&cancelAfter);
    d->ScreenToClient(&okAfter);
    d->ScreenToClient(&cancelAfter);
    return IDCANCEL;
  });
  Dlg dlg;
  dlg.DoModal();
  // Move right is ignored when the width stretches.
  EXPECT_EQ(okAfter.left, okBefore.left);
  EXPECT_EQ(okAfter.Width(), okBefore.Width() + 30);
  EXPECT_EQ(cancelAfter.TopLeft(), cancelBefore.TopLeft() + CPoint(30, 20));
  EXPECT_GT(dlg.GetMinimumSize().cx, 0);
}

TEST(SizingDlg, GripStaysInTheCorner) {
  AfxTestHook hook;
  CRect grip, client;
  hook.AnswerDialog(1000, [&](CDialog* d) {
    d->MoveWindow(0, 0, 400, 300);
    d->GetClientRect(&client);
    d->GetDlgItem(100)->GetWindowRect(&grip);
    d->ScreenToClient(&grip);
    return IDCANCEL;
  });
  edelcore::CSizingDlg dlg(1000);
  dlg.DoModal();
  EXPECT_EQ(grip.BottomRight(), client.BottomRight());
  EXPECT_EQ(grip.Size(), CSize(13, 13));
}

// The photo side's and the document tools' resizable dialogs live in one
// program (the document library links the photo database library): each
// keeps its own grip.
TEST(SizingDlg, PhotoAndDocumentGripsMeetInOneProgramEachWithItsOwnSize) {
  struct Case {
    bool document;
    int grip;
  };
  for (const Case& c : {Case{false, 13}, Case{true, 16}, Case{false, 13}}) {
    SCOPED_TRACE(c.document ? "document tools" : "photo side");
    AfxTestHook hook;
    CRect grip, client;
    hook.AnswerDialog(1000, [&](CDialog* d) {
      d->MoveWindow(0, 0, 420, 310);
      d->GetClientRect(&client);
      d->GetDlgItem(edelcore::CSizingDlg::kGripId)->GetWindowRect(&grip);
      d->ScreenToClient(&grip);
      return IDCANCEL;
    });
    if (c.document) {
      edeldoc::CSizingDlg dlg(1000);
      dlg.DoModal();
    } else {
      edelcore::CSizingDlg dlg(1000);
      dlg.DoModal();
    }
    EXPECT_EQ(grip.BottomRight(), client.BottomRight());
    EXPECT_EQ(grip.Size(), CSize(c.grip, c.grip));
  }
}

// No library of the program folder defines a resizable dialog base outside
// the shared one: a second class of that name would take the place of the
// other's functions when both libraries are loaded.
TEST(SizingDlg, NoLibraryDefinesAnotherSizingDialogBase) {
  const char* bin = getenv("SUITE_BIN_DIR");
  if (!bin || access("/usr/bin/nm", X_OK) != 0) GTEST_SKIP() << "no program folder or no nm";
  // One nm for every library (an nm started per library costs most of a
  // second of set-up); it heads each library's symbols with "name:".
  std::string cmd = std::string("cd '") + bin +
                    "' && nm -DC --defined-only *.so 2>/dev/null | "
                    "awk '/^$/ { next } /:$/ { f = substr($0, 1, length($0) - 1); next } "
                    "{ sub(/^[0-9a-f]* [A-Za-z] /, \"\"); print f \": \" $0 }' | "
                    "grep -E '(^|[^:A-Za-z_])(CSizingDlg|CSizingCtrl)::' | grep -vE '(edelcore|edeldoc)::CSizing'; "
                    "ls *.so 2>/dev/null | wc -l";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  // The last line counts the libraries looked at.
  size_t last = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
  std::string count = last == std::string::npos ? out : out.substr(last + 1);
  std::string found = last == std::string::npos ? "" : out.substr(0, last + 1);
  if (atoi(count.c_str()) == 0) GTEST_SKIP() << "no libraries built in " << bin;
  EXPECT_EQ(found, "") << "other sizing dialog bases";
}
