// The viewer control, the property dialog and the effect dialog, driven on the
// offscreen platform through the test hook.
#include <Dib.h>
#include <DxfConvertDlg.h>
#include <EffectDlg.h>
#include <TrimDlg.h>
#include <ImageWnd.h>
#include <imgcodec.h>
#include <imgdib.h>
#include <imgfile.h>
#include <image_res.h>

#include <afxtesthook.h>
#include <win/pathmap.h>
#include <win/winclip.h>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "fixtures.h"

#include <gtest/gtest.h>

namespace {
// Runs once before the first test. googletest runs no tests when a fatal assertion fails in an
// environment's SetUp, so a failed AfxWinInit ends the run here instead of in every test that
// opens a window.
class GuiEnv : public ::testing::Environment {
public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// The variable exists only so that the call runs during static initialisation, before the tests
// start. googletest takes ownership of the environment and deletes it, so nothing here may.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// A 600 x 500 frame holding a 400 x 300 viewer, plus a blank 24-bit picture of the size asked. The
// zoom factors and rectangles expected below follow from that 400 x 300 area. The frame comes from
// new and is not deleted here, because an MFC frame window deletes itself when its window is
// destroyed.
struct Host {
  CFrameWnd* frame = new CFrameWnd;
  CImage image;
  CDib dib;
  Host(int w, int h) {
    frame->Create(nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 500));
    image.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, 1001);
    dib.CreateDIB(CSize(w, h), 24);
  }
  // The control goes before its parent, and both windows are gone before the members are
  // destroyed, so no live window is left holding the address of dib.
  ~Host() {
    image.DestroyWindow();
    frame->DestroyWindow();
  }
};

// Counts the entries of the first submenu, the one SetFileName and SetPorperty extend.
int PopupItems(CImage& img) { return (int)img.m_menu.GetSubMenu(0)->GetMenuItemCount(); }

// A patterned 24-bit picture in the container, saved as a BMP file.
bool PatternBmp(DibCon& con, LONG w, LONG h, const std::string& path) {
  if (!con.Create(w, h, 24, 0)) return false;
  FillPattern(con);
  return con.SaveBmp(path.c_str()) != 0;
}
}

TEST(ImageViewer, FitsTheWindowAndZoomsThroughTheTable) {
  Host h(800, 600);
  // The fit scale is the smaller of 400/800 and 300/600, here 0.5 for both.
  h.image.SetDib(&h.dib, 0);
  EXPECT_DOUBLE_EQ(0.5, h.image.GetZoom());
  h.image.ZoomUp(CPoint(200, 150));
  EXPECT_DOUBLE_EQ(0.7, h.image.GetZoom());
  // Ten steps are more than the table has left above 0.7, so the loop also covers calls made when
  // the limit is already reached.
  for (int i = 0; i < 10; ++i) h.image.ZoomUp(CPoint(200, 150));
  EXPECT_DOUBLE_EQ(8.0, h.image.GetZoom());  // 16 x the fit scale, and no further
  h.image.ZoomDown(CPoint(200, 150));
  EXPECT_DOUBLE_EQ(5.5, h.image.GetZoom());
  // A small picture is shown at 100 % and centred.
  Host small(200, 100);
  // Fitting would allow a factor of 2, but the picture is not enlarged. The margins are (400 -
  // 200) / 2 = 100 and (300 - 100) / 2 = 100, which gives the rectangle below.
  small.image.SetDib(&small.dib, 0);
  EXPECT_DOUBLE_EQ(1.0, small.image.GetZoom());
  EXPECT_EQ(CRect(100, 100, 300, 200), small.image.m_dst);
}

TEST(ImageViewer, CopyPutsTheVisiblePartOnTheClipboard) {
  Host h(800, 600);
  h.image.SetDib(&h.dib, 0);
  // At 0.7 the whole picture would take 560 x 420 pixels, more than the control's 400 x 300, so
  // m_src has to be a part of it.
  h.image.ZoomUp(CPoint(200, 150));
  h.image.SendMessage(WM_COMMAND, ID_IMG_CLIPBOARD, 0);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // The clipboard owns this bitmap: it is not deleted here, and its size has to be read before the
  // clipboard is closed.
  HBITMAP bmp = (HBITMAP)::GetClipboardData(CF_BITMAP);
  BITMAP info;
  std::memset(&info, 0, sizeof info);
  // The outcome is kept in a flag and asserted after closing, because a failing ASSERT returns at
  // once and would leave the clipboard open.
  bool got = bmp && ::GetObject(bmp, sizeof info, &info) != 0;
  ::CloseClipboard();
  ASSERT_TRUE(got);
  EXPECT_EQ(h.image.m_src.Width(), info.bmWidth);
  EXPECT_EQ(h.image.m_src.Height(), info.bmHeight);
  EXPECT_LT(info.bmWidth, 800);  // only the zoomed-in part
}

TEST(ImageViewer, FileNameAddsOneItemAndPropertyAddsEachTime) {
  Host h(40, 30);
  int base = PopupItems(h.image);
  h.image.SetFileName("a.jpg", nullptr);
  h.image.SetFileName("a.jpg", nullptr);
  // Counted after both calls, so this pins the total of two new entries and not how they divide
  // between the calls.
  EXPECT_EQ(base + 2, PopupItems(h.image));
  // A second host starts with an untouched menu. Comparing it with base relies on each new control
  // starting with the same number of entries.
  Host p(40, 30);
  p.image.SetPorperty("a.jpg");
  p.image.SetPorperty("a.jpg");
  EXPECT_EQ(base + 4, PopupItems(p.image));
}

TEST(ImageViewer, PropertyCommandShowsTheFileFacts) {
  DibCon con;
  ASSERT_TRUE(con.Create(300, 200, 24, 0));
  std::string path = TempPath("prop.jpg");
  ASSERT_TRUE(con.SaveFile(path.c_str(), 80));
  Host h(40, 30);
  h.image.SetPorperty(path.c_str());
  AfxTestHook hook;
  std::string size, format;
  // The handler has to be registered before the command is sent, because SendMessage returns only
  // once the modal dialog has closed. The texts are copied out inside it, while the dialog's
  // controls still exist.
  hook.AnswerDialog(1548, [&](CDialog* dlg) {
    size = AfxTestHook::GetText(dlg, 1009);
    format = AfxTestHook::GetText(dlg, 1011);
    return AfxTestHook::Click(dlg, IDOK);
  });
  // Here 1001 is a menu command sent to the control itself; it only happens to equal the child
  // window id that Host uses.
  h.image.SendMessage(WM_COMMAND, 1001, 0);
  EXPECT_EQ("300 X 200 (24BitColors)", size);
  EXPECT_EQ("JPEG ファイル", format);
}

TEST(ImageViewer, EditorIsStartedFromTheProgramFolderWithTheFileAsItsOneArgument) {
  // Quotes, blanks and backslashes in a file name stay one argument.
  for (const char* path : {"C:\\photos\\a b.jpg", "C:\\p\\a\" -x \"b.jpg", "C:\\p\\end\\\" c.jpg"}) {
    // The second path holds quotes around something that looks like an option, and the third a
    // backslash right before a quote. Splitting or requoting a joined command line would change
    // the count or the text.
    std::vector<std::string> args = ImageEditorArguments(path);
    ASSERT_EQ(2u, args.size()) << path;
    EXPECT_EQ(path, args[1]);
    // Compares the last seven characters, the length of "retouch". A shorter program path would
    // make substr throw instead of failing the check.
    EXPECT_EQ("retouch", args[0].substr(args[0].size() - 7));
    EXPECT_NE(std::string::npos, args[0].find_first_of("\\/")) << "by full path: " << args[0];
  }
}

TEST(EffectDialog, SlidersApplyOnReleaseAndOkReturnsTheFullPicture) {
  DibCon con;
  ASSERT_TRUE(con.Create(320, 240, 24, 0));
  con.FillColor(0x404040);
  std::string path = TempPath("effect.bmp");
  ASSERT_TRUE(con.SaveBmp(path.c_str()));
  CEffectDialog dlg(nullptr, path.c_str());
  AfxTestHook hook;
  // OK starts disabled and becomes available only after a slider has been released, so both states
  // are checked around the scroll message.
  hook.AnswerDialog(130, [](CDialog* d) {
    EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    CEffectDialog* e = static_cast<CEffectDialog*>(d);
    // The middle of the slider, 256, stands for no change, so +100 is position 356.
    e->m_slider[0].SetPos(356);  // brightness +100
    // SetPos moves the slider without telling the dialog. Code 8 is SB_ENDSCROLL, the notification
    // sent on release, and the slider's handle tells the dialog which one moved.
    d->SendMessage(WM_HSCROLL, 8, (LPARAM)e->m_slider[0].GetSafeHwnd());
    EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    return AfxTestHook::Click(d, IDOK);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  BITMAPINFO* out = dlg.GetBitmapInfo();
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(320, out->bmiHeader.biWidth);
  // Each channel goes from 0x40 to 0x40 + 0x64 = 0xA4 (64 + 100 = 164). No channel carries into
  // the next, so the packed values can simply be added.
  EXPECT_EQ(0x404040u + 0x646464u, DibGetPixel(out, nullptr, 10, 10));
}

TEST(DxfConversion, RendersAtTheScaleAndWritesTheJpegAfterOk) {
  std::string dxf = TempPath("plan2.dxf");
  // DXF text alternates a group code line with a value line: 0 starts an entity or section, 10 and
  // 20 are the start point, 11 and 21 the end point. This is one line from (0, 0) to (200, 50).
  std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n200\n21\n50\n0\nENDSEC\n0\nEOF\n";
  WriteBytes(dxf, std::vector<uint8_t>(text.begin(), text.end()));
  CString drawing(dxf.c_str()), output(TempPath("plan2.bmp").c_str());
  AfxTestHook hook;
  bool okEnabled = false;
  std::string size;
  std::string bmp;
  hook.AnswerDialog(1039, [&](CDialog* d) {
    // The rendering lives in a private file of this conversion's own.
    bmp = win::ToLinuxPath((LPCTSTR) static_cast<CDxfConvertDlg*>(d)->m_bmpPath);
    struct stat st;
    // lstat does not follow symbolic links, so the next check proves that the name itself is a
    // regular file and not a link to one.
    EXPECT_EQ(0, lstat(bmp.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    // A BMP's file header and info header take 14 + 40 = 54 bytes, so a larger file already holds
    // pixels when the dialog appears.
    EXPECT_GT(st.st_size, 54);
    EXPECT_EQ(std::string::npos, bmp.find("~tempBmpFile"));
    okEnabled = d->GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
    size = AfxTestHook::GetText(d, 1053);
    // Choosing another background asks for a new rendering first.
    AfxTestHook::Click(d, 1049);
    EXPECT_FALSE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    // This click renders again with the new choice, which makes OK available once more.
    AfxTestHook::Click(d, 1033);
    EXPECT_TRUE(d->GetDlgItem(IDOK)->IsWindowEnabled());
    return AfxTestHook::Click(d, IDOK);
  });
  ASSERT_TRUE(CFileRead::ConvDxf2Jpeg(drawing, output, 80, 1));
  EXPECT_TRUE(okEnabled);
  // Proves that the handler ran. With an empty path the check for the removed file below would
  // pass without testing anything.
  ASSERT_FALSE(bmp.empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(bmp.c_str()));
  EXPECT_EQ("元ｻｲｽﾞ 200 × 50", size);
  // The output name is changed in place: plan2.bmp went in, and the upper-case name with the JPEG
  // extension comes back.
  EXPECT_NE(-1, output.Find("PLAN2.JPG"));
  int w = 0, h = 0;
  ASSERT_TRUE(JpegReadSize(output, &w, &h, nullptr, nullptr));
  // A line from 0 to 200 covers 201 columns when both end points get a pixel.
  EXPECT_EQ(201, w);
}

TEST(TrimDialog, ACutOfTheShownAreaIsConfirmedAndReturned) {
  DibCon con;
  std::string path = TempPath("trim.bmp");
  ASSERT_TRUE(PatternBmp(con, 64, 48, path));
  CTrimDlg dlg(nullptr, path.c_str(), 1, 1);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO, "写真箱の最後");
  hook.AnswerMessageBox(IDYES, "写真箱の最後");
  hook.AnswerDialog(4100, [](CDialog* d) {
    CTrimDlg* t = static_cast<CTrimDlg*>(d);
    t->CheckDlgButton(1002, 1);
    // A band too small to cut is refused with its message.
    CRect draw = t->m_view.DrawRect();
    // A band of 2 x 2 pixels is refused, so no cut picture exists afterwards.
    t->m_view.Cut(CRect(draw.left, draw.top, draw.left + 2, draw.top + 2));
    EXPECT_EQ(nullptr, t->m_view.GetBitmapInfo());
    // The whole shown area: the first confirmation is declined, the second accepted.
    t->m_view.Cut(draw);
    // A declined cut still leaves a picture in the view, unlike the refused band above; what it
    // does not do is end the dialog.
    EXPECT_NE(nullptr, t->m_view.GetBitmapInfo());
    t->m_view.Cut(draw);
    // DoModal is still expected to give IDOK: the accepted cut has already ended the dialog, and
    // this value does not replace that result.
    return IDCANCEL;
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  void* cut = dlg.GetBitmapInfo();
  ASSERT_NE(nullptr, cut);
  // The cut goes from view coordinates back to picture coordinates, so up to two of the 64 columns
  // may be lost to rounding.
  EXPECT_GE(DibWidth(cut), 62);
  EXPECT_EQ(DibGetPixel(con.m_pDib, con.m_pBits, 0, 0), DibGetPixel(cut, nullptr, 0, 0));
  // The refusal and the two confirmations already make three.
  ASSERT_GE(hook.Shown().size(), 3u);
}

// A click zooms in, a right double click shows the whole picture again, and
// switching cut mode on ends the hand mode.
TEST(TrimDialog, RightDoubleClickShowsTheWholePictureAndCutModeEndsPanning) {
  DibCon con;
  std::string path = TempPath("trimzoom.bmp");
  ASSERT_TRUE(PatternBmp(con, 200, 150, path));
  CTrimDlg dlg(nullptr, path.c_str(), 1, 0);
  AfxTestHook hook;
  hook.AnswerDialog(4100, [](CDialog* d) {
    CTrimDlg* t = static_cast<CTrimDlg*>(d);
    CTrimView& v = t->m_view;
    // Forces a repaint before reading the text, so that a zoom value refreshed while painting is
    // up to date when it is compared.
    auto zoomText = [&]() {
      v.Invalidate();
      v.UpdateWindow();
      CString text;
      t->GetDlgItemText(1001, text);
      return text;
    };
    CPoint c = v.DrawRect().CenterPoint();
    LPARAM at = MAKELPARAM(c.x, c.y);
    CString whole = zoomText();
    v.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    v.SendMessage(WM_LBUTTONUP, 0, at);
    CString zoomed = zoomText();
    EXPECT_NE(whole, zoomed);
    v.SendMessage(WM_RBUTTONDBLCLK, MK_RBUTTON, at);
    EXPECT_EQ(whole, zoomText());
    // Zoomed in again, the middle button turns the hand on; cut mode ends it.
    v.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    v.SendMessage(WM_LBUTTONUP, 0, at);
    v.SendMessage(WM_MBUTTONUP, 0, at);
    EXPECT_TRUE(v.m_pan);
    t->CheckDlgButton(1002, 1);
    // CheckDlgButton only changes the box. The dialog reacts to the BN_CLICKED notification a real
    // click would send, so it is sent by hand.
    t->SendMessage(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), (LPARAM)t->GetDlgItem(1002)->GetSafeHwnd());
    EXPECT_FALSE(v.m_pan);
    return IDCANCEL;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// Thumbnails of the file services: the longer side at the size asked, the
// other in proportion, the colours where the photo has them; a file that
// cannot be read leaves no picture.
TEST(PictureLoading, ThumbnailsKeepTheShapeAndColoursOfThePhoto) {
  // The expected size follows from the longer side: 640 x 480 at 100 gives 100 and 480 * 100 / 640
  // = 75. The last row shows that a picture smaller than the size asked is enlarged, 64 x 48
  // becoming 200 x 150.
  struct Case {
    const char* name;
    LONG w, h;
    int size;
    LONG tw, th;
  } cases[] = {{"wide.jpg", 640, 480, 100, 100, 75},
               {"tall.jpg", 480, 640, 100, 75, 100},
               {"wide.bmp", 300, 200, 150, 150, 100},
               {"small.jpg", 64, 48, 200, 200, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Red on the left half, blue on the right.
    DibCon con;
    ASSERT_TRUE(con.Create(c.w, c.h, 24, 0));
    // These values carry red in the high byte, unlike a Win32 COLORREF; the checks on the stored
    // blue, green, red bytes below depend on it.
    for (LONG y = 0; y < c.h; ++y)
      for (LONG x = 0; x < c.w; ++x) DibSetPixel(con.m_pDib, con.m_pBits, x, y, x < c.w / 2 ? 0xFF0000 : 0x0000FF);
    std::string path = TempPath(c.name);
    ASSERT_TRUE(con.SaveFile(path.c_str(), 95));
    CDib dib;
    ASSERT_EQ(1, FileCheck::LoadDib(dib, path.c_str(), c.size, 1));
    ASSERT_EQ(CSize(c.tw, c.th), dib.GetDimensions());
    ASSERT_EQ(24, dib.m_lpBMIH->biBitCount);
    // Rows are padded to a multiple of four bytes: 75 pixels take 225 bytes and are stored in 228.
    const DWORD stride = (DWORD)((c.tw * 3 + 3) & ~3);
    const BYTE* row = dib.m_lpImage + stride * (c.th / 2);
    // Samples an eighth of the width in from each side, columns 12 and 87 of 100, well away from
    // the middle where scaling and JPEG coding mix the two colours. The limits of 200 and 60 allow
    // for coding loss.
    const BYTE* left = row + 3 * (c.tw / 8);
    const BYTE* right = row + 3 * (c.tw - 1 - c.tw / 8);
    EXPECT_GT(left[2], 200);  // blue, green, red
    EXPECT_LT(left[0], 60);
    EXPECT_GT(right[0], 200);
    EXPECT_LT(right[2], 60);
  }
  CDib none;
  EXPECT_EQ(0, FileCheck::LoadDib(none, TempPath("missing.jpg").c_str(), 100, 1));
  EXPECT_EQ(nullptr, none.m_lpBMIH);
}

namespace {
// The header and the pixels of a 24-bit picture, without the padding that
// ends its rows (never written, so it holds whatever the memory held).
std::vector<uint8_t> DibBytes(CDib& dib) {
  // A picture that was not loaded gives an empty vector, which cannot equal the bytes of a loaded
  // one.
  if (!dib.m_lpBMIH) return {};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(dib.m_lpBMIH);
  std::vector<uint8_t> out(p, p + dib.GetSizeHeader());
  CSize size = dib.GetDimensions();
  const size_t row = (size_t)size.cx * 3, stride = (row + 3) & ~(size_t)3;
  // The height may be negative, which marks a DIB stored top row first; the number of rows is its
  // absolute value.
  for (LONG y = 0; y < std::abs(size.cy); ++y)
    out.insert(out.end(), dib.m_lpImage + y * stride, dib.m_lpImage + y * stride + row);
  return out;
}
}

TEST(PictureLoading, QuietJpegLoadingGivesTheLoadersPictureOnAnyThreadAndSaysNothing) {
  // Static, because a lambda converts to a plain function pointer only when it captures nothing.
  // It is cleared since a repeated run would find the old entries.
  static std::vector<std::string> messages;
  messages.clear();
  // Puts the previous hook back when the test ends, also when an ASSERT returns early.
  struct Hook {
    CFileRead::MessageHook previous = CFileRead::s_messageHook;
    Hook() { CFileRead::s_messageHook = [](const char* text, int*) { messages.push_back(text); }; }
    ~Hook() { CFileRead::s_messageHook = previous; }
  } hook;
  std::string plain = TempPath("quiet_plain.jpg"), grey = TempPath("quiet_grey.jpg"),
              turned = TempPath("quiet_turned.jpg");
  WriteJpegRaw(plain, 640, 480, 3, false, 80);
  WriteJpegRaw(grey, 300, 500, 1, true, 80);
  WriteJpegRaw(turned, 640, 480, 3, false, 80);
  AddExif(turned, "2024:06:15 10:00:00", 6);  // shown a quarter turn round
  // Sizes are in inches at 300 dpi, so 128 / 300 asks for 128 pixels.
  CInchRect fit(0, 0, 128 / 300.0, 128 / 300.0);
  std::vector<std::string> files = {plain, grey, turned};
  std::vector<std::vector<uint8_t>> expected;
  for (const std::string& f : files) {
    CDib dib;
    ASSERT_EQ(1, FileCheck::loadImageFile(dib, f.c_str(), &fit, nullptr, nullptr, 0)) << f;
    expected.push_back(DibBytes(dib));
  }
  // Several threads read all of them at once, each time the same picture as
  // the loader's.
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element. They are compared only after
  // the joins, which keeps the assertions on the main thread.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round)
        for (size_t i = 0; i < files.size(); ++i) {
          CInchRect area(0, 0, 128 / 300.0, 128 / 300.0);
          CDib dib;
          if (FileCheck::LoadJpegQuiet(dib, files[i].c_str(), &area) != 1 || DibBytes(dib) != expected[i]) ++wrong[t];
        }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(std::vector<int>(4, 0), wrong);

  // What it cannot read is left to the loader, without a word.
  std::string broken = TempPath("quiet_broken.jpg");
  // A JPEG start marker and an APP0 segment whose length of 2 covers only the length field, then
  // the file ends: recognisable as JPEG, but without a picture.
  WriteBytes(broken, {0xFF, 0xD8, 0xFF, 0xE0, 0, 2});
  DibCon gif;
  ASSERT_TRUE(gif.Create(4, 4, 8, 0));
  std::string g = TempPath("quiet.gif");
  ASSERT_TRUE(gif.SaveFile(g.c_str(), 0));
  for (const std::string& f : {TempPath("quiet_missing.jpg"), broken, g}) {
    CDib dib;
    EXPECT_EQ(0, FileCheck::LoadJpegQuiet(dib, f.c_str(), &fit)) << f;
    EXPECT_EQ(nullptr, dib.m_lpBMIH);
  }
  EXPECT_TRUE(messages.empty());
}

TEST(Thumbnails, StoredBytesAreTheEncodedPictureAndNothingAfterIt) {
  CDib dib;
  ASSERT_TRUE(dib.CreateDIB(CSize(128, 96), 24));
  // Varied bytes make the coder produce real data. Rows of 128 * 3 = 384 bytes need no padding, so
  // the loop sets pixels only.
  for (DWORD i = 0; i < dib.GetSizeImage(); ++i) dib.m_lpImage[i] = (BYTE)(i * 7);
  CByteArray first, second;
  ASSERT_EQ(1, FileCheck::SetThumbNail(first, dib));
  ASSERT_EQ(1, FileCheck::SetThumbNail(second, dib));
  ASSERT_GT(first.GetSize(), 4);
  // FF D9 is the JPEG end marker. Finding it in the last two bytes shows that the stored array
  // stops with the picture; the comparison of two encodings below would also expose stray memory
  // contents.
  EXPECT_EQ(0xFF, first[first.GetSize() - 2]);
  EXPECT_EQ(0xD9, first[first.GetSize() - 1]);
  ASSERT_EQ(first.GetSize(), second.GetSize());
  EXPECT_EQ(0, std::memcmp(first.GetData(), second.GetData(), (size_t)first.GetSize()));
  CDib back;
  ASSERT_EQ(1, FileCheck::GetThumbNail(first, back));
  EXPECT_EQ(CSize(128, 96), back.GetDimensions());
}
