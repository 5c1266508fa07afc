// The editor as a whole, offscreen: started on a photo, drawn on through its
// tools, saved on close; the exit code, the saved pixels and the Exif data
// are checked. The single-instance guard is checked on the real program.
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtWidgets/QMenuBar>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cstring>
#include <climits>
#include <functional>
#include <memory>

#include "app.h"
#include "dialogs.h"
#include "doc.h"
#include "mainfrm.h"
#include "resource.h"
#include "testimages.h"
#include "view.h"

extern char** environ;

namespace {
struct Editor {
  std::unique_ptr<CImageEditApp> app;
  BOOL started = FALSE;

  explicit Editor(const std::vector<std::string>& args) {
    app.reset(new CImageEditApp());
    AfxWinInit();
    std::vector<char*> argv;
    std::string prog = "retouch";
    argv.push_back(&prog[0]);
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(&a[0]);
    CImageEditApp::SetEditorArguments((int)argv.size(), argv.data());
    started = app->InitInstance();
  }
  CRetouchFrame* Frame() const { return dynamic_cast<CRetouchFrame*>(app->m_pMainWnd); }
  CQVVIEWView* View() const { return dynamic_cast<CQVVIEWView*>(Frame()->GetActiveView()); }
  CQVVIEWDoc* Doc() const { return View()->GetDocument(); }
  void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
  void Drag(UINT tool, CPoint from, CPoint to) {
    Command(tool);
    CQVVIEWView* v = View();
    v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    v->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    v->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    v->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }
  // Closes the main window as the user would and ends the program.
  int Close() {
    if (CWnd* f = app->m_pMainWnd) f->SendMessage(WM_CLOSE, 0, 0);
    return app->ExitInstance();
  }
};

// The program folder: SUITE_BIN_DIR, else "bin" beside this test's folder.
std::string ProgramFolder() {
  if (const char* bin = getenv("SUITE_BIN_DIR")) return bin;
  char self[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string dir = n > 0 ? std::string(self, (size_t)n) : std::string();
  dir = dir.substr(0, dir.find_last_of('/'));
  return dir.substr(0, dir.find_last_of('/')) + "/bin";
}

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// A one-colour photo with Exif data in the test folder; returns its path.
std::string WritePhoto(const char* name, int width, int height, COLORREF colour) {
  std::string path = TempDir() + "/" + name;
  WriteExifJpeg(path, 1, "2023:11:12 13:14:15", SolidImage(width, height, colour));
  return path;
}

bool AnyDark(const void* dib, const CRect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (Dark(PixelOf(dib, x, y))) return true;
  return false;
}
}  // namespace

TEST(Editor, DrawsWithItsToolsAndSavesWithExif) {
  std::string path = TempDir() + "/photo.jpg";
  WriteExifJpeg(path, 1, "2023:11:12 13:14:15", SolidImage(240, 180, RGB(255, 255, 255)));
  AfxTestHook hook;
  hook.AnswerPropertySheet([](CWnd* w) {
    CPropertyPage* page = static_cast<CPropertySheet*>(w)->GetActivePage();
    AfxTestHook::SetText(page, IDC_TEXT_TEXT, "AB");
    return AfxTestHook::Click(w, IDOK);
  });
  Editor ed({path, "-D"});
  ASSERT_TRUE(ed.started);
  ASSERT_NE(ed.Doc()->m_pImage, nullptr);
  ASSERT_EQ(ed.View()->m_zoom, 1.0);
  EXPECT_STREQ(ed.app->m_pszAppName, "画像編集");
  CString caption;
  ed.Frame()->GetWindowText(caption);
  EXPECT_EQ(caption, CString("画像編集"));  // saving without asking keeps the template's title
  ed.Drag(ID_TOOL_LINE, CPoint(20, 20), CPoint(200, 20));
  ed.Drag(ID_TOOL_ARROW, CPoint(20, 60), CPoint(200, 60));
  ed.Drag(ID_TOOL_RECT, CPoint(30, 90), CPoint(110, 150));
  ed.Drag(ID_TOOL_TEXT, CPoint(150, 110), CPoint(150, 110));
  ASSERT_EQ(ed.Doc()->m_objects.GetCount(), 4);
  CDrawText* text = dynamic_cast<CDrawText*>((CObject*)ed.Doc()->m_objects.GetTail());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->m_text, CString("AB"));
  CRect textBox = text->m_rectImage;
  textBox.NormalizeRect();
  EXPECT_GT(textBox.Width(), 5);  // grown to fit its text
  EXPECT_EQ(textBox.TopLeft(), CPoint(150, 110));
  EXPECT_TRUE(ed.Doc()->IsModified());

  EXPECT_EQ(ed.Close(), 1);  // saved in place without a question
  void* saved = LoadEditorImage(path.c_str(), 0, nullptr, nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(DibWidth(saved), 240);
  EXPECT_TRUE(Dark(PixelOf(saved, 110, 20)));   // the line
  EXPECT_FALSE(Dark(PixelOf(saved, 110, 30)));
  EXPECT_TRUE(Dark(PixelOf(saved, 110, 60)));   // the arrow's shaft
  EXPECT_TRUE(Dark(PixelOf(saved, 194, 61)));   // inside its head
  EXPECT_TRUE(Dark(PixelOf(saved, 30, 120)));   // the rectangle's left edge
  EXPECT_FALSE(Dark(PixelOf(saved, 70, 120)));  // not filled
  EXPECT_TRUE(AnyDark(saved, textBox));         // the letters
  DibFree(saved);
  char date[32] = {0};
  ASSERT_TRUE(FSExifToolKit::FSGetDateTimeOriginal(path.c_str(), date));
  EXPECT_STREQ(date, "2023:11:12 13:14:15");
}

TEST(Editor, ObjectsSurviveTheClipboardAndPrintToPdf) {
  std::string path = TempDir() + "/clip.jpg";
  WriteExifJpeg(path, 1, "2023:11:12 13:14:15", SolidImage(160, 120, RGB(255, 255, 255)));
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);  // do not save on close
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  ed.Drag(ID_TOOL_ELLIPSE, CPoint(10, 10), CPoint(70, 50));
  ed.Drag(ID_TOOL_ARROW, CPoint(80, 100), CPoint(20, 60));
  CQVVIEWView* v = ed.View();
  v->SelectWithin(CRect(0, 0, 160, 120), FALSE);
  ASSERT_EQ(v->m_selection.GetCount(), 2);
  ed.Command(ID_EDIT_CUT);
  EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 0);
  ed.Command(ID_EDIT_PASTE);
  ASSERT_EQ(ed.Doc()->m_objects.GetCount(), 2);
  CDrawRect* ellipse = dynamic_cast<CDrawRect*>((CObject*)ed.Doc()->m_objects.GetHead());
  CDrawRect* arrow = dynamic_cast<CDrawRect*>((CObject*)ed.Doc()->m_objects.GetTail());
  ASSERT_TRUE(ellipse && arrow);
  EXPECT_EQ(ellipse->m_nShape, (UINT)shapeEllipse);
  EXPECT_EQ(ellipse->m_rectImage, CRect(10, 10, 70, 50));
  EXPECT_EQ(arrow->m_nShape, (UINT)shapeArrow);
  EXPECT_EQ(arrow->m_rectImage, CRect(80, 100, 20, 60));
  EXPECT_EQ(v->m_selection.GetCount(), 2);

  std::string pdf = TempDir() + "/page.pdf";
  DeleteFile(pdf.c_str());
  ASSERT_TRUE(v->PrintToFile(pdf.c_str()));
  std::vector<BYTE> bytes = ReadAll(pdf);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "%PDF");
  EXPECT_EQ(ed.Close(), 0);  // answered No: nothing saved
}

namespace {
// The first page of a PDF file as pixels, rendered by poppler's pdftoppm at
// the given resolution (an outside reference for what was printed).
QImage RenderPdfPage(const std::string& pdf, int dpi) {
  const char* tool = "/usr/bin/pdftoppm";
  if (access(tool, X_OK) != 0) {
    ADD_FAILURE() << "pdftoppm (poppler-utils) is needed to look at the printed page";
    return QImage();
  }
  std::string prefix = pdf + "-page";
  std::string res = std::to_string(dpi);
  char* argv[] = {const_cast<char*>(tool), const_cast<char*>("-r"), const_cast<char*>(res.c_str()),
                  const_cast<char*>("-singlefile"), const_cast<char*>(pdf.c_str()),
                  const_cast<char*>(prefix.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, tool, nullptr, nullptr, argv, environ) != 0) return QImage();
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QImage();
  QImage page(QString::fromStdString(prefix + ".ppm"));
  unlink((prefix + ".ppm").c_str());
  return page;
}
}  // namespace

// The printed page shows the image alone: the drawing objects stay on the
// screen. The page is looked at through poppler's renderer.
TEST(Editor, PrintsTheImageWithoutTheDrawing) {
  std::string path = WritePhoto("print.jpg", 160, 120, RGB(255, 0, 0));
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);  // do not save on close
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  ed.Drag(ID_TOOL_RECT, CPoint(40, 30), CPoint(120, 90));
  CDrawRect* box = dynamic_cast<CDrawRect*>((CObject*)ed.Doc()->m_objects.GetHead());
  ASSERT_NE(box, nullptr);
  box->m_bBrush = TRUE;
  box->m_logbrush.lbColor = RGB(0, 0, 0);
  box->m_logpen.lopnWidth.x = box->m_logpen.lopnWidth.y = 6;

  std::string pdf = TempDir() + "/print-page.pdf";
  DeleteFile(pdf.c_str());
  ASSERT_TRUE(ed.View()->PrintToFile(pdf.c_str()));
  QImage page = RenderPdfPage(pdf, 30);
  ASSERT_FALSE(page.isNull());
  // The image fills the page's width from the top-left corner with its
  // proportions; nothing of the black box is on it.
  int reds = 0, darks = 0;
  QRect red;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      QRgb p = page.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
        ++reds;
        red |= QRect(x, y, 1, 1);
      } else if (qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100) {
        ++darks;
      }
    }
  EXPECT_EQ(darks, 0);
  ASSERT_GT(reds, 0);
  EXPECT_GT(red.width(), page.width() * 3 / 4);
  EXPECT_NEAR(red.width() * 3.0 / 4.0, red.height(), 3.0);
  EXPECT_EQ(reds, red.width() * red.height());  // a solid red block
  EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 1);  // printing leaves the drawing alone
  EXPECT_EQ(ed.Close(), 0);
}

// The reload question carries its own caption; answered No it keeps the
// drawing, answered Yes the image is read again without it.
TEST(Editor, ReloadAsksUnderItsOwnCaption) {
  std::string path = WritePhoto("reload.jpg", 80, 60, RGB(255, 255, 255));
  AfxTestHook hook;
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  ed.Drag(ID_TOOL_LINE, CPoint(5, 5), CPoint(60, 40));
  hook.AnswerMessageBox(IDNO);
  ed.Command(ID_RELOAD);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->text, "画像を読み直しますか？");
  EXPECT_EQ(hook.Last()->caption, "確 認");
  EXPECT_EQ(hook.Last()->icon, (UINT)MB_ICONQUESTION);
  EXPECT_EQ(hook.Last()->type & 0x0F, (UINT)MB_YESNO);
  EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 1);
  hook.AnswerMessageBox(IDYES);
  ed.Command(ID_RELOAD);
  EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 0);
  ASSERT_NE(ed.Doc()->m_pImage, nullptr);
  EXPECT_EQ(ed.Close(), 0);
}

namespace {
// Puts an archive of the given list on the clipboard under the editor's format.
void PutDrawingsOnClipboard(CWnd* owner, CObList& list, size_t cut = 0) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
  }
  DWORD size = (DWORD)file.GetLength() - (DWORD)cut;
  BYTE* bytes = file.Detach();
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(::GlobalLock(block), bytes, size);
  ::GlobalUnlock(block);
  free(bytes);
  ASSERT_TRUE(::OpenClipboard(owner->m_hWnd));
  ::EmptyClipboard();
  ::SetClipboardData(::RegisterClipboardFormat("QVVIEW Draw"), block);
  ::CloseClipboard();
}
}  // namespace

// Clipboard blocks of the editor's format made by another program: objects
// of other classes, values beyond what the drawing arithmetic takes, an
// object named twice or none, a cut record. Nothing of them is pasted.
TEST(Editor, ForgedClipboardBlocksPasteNothing) {
  std::string path = WritePhoto("forged.jpg", 80, 60, RGB(255, 255, 255));
  AfxTestHook hook;
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  CWnd* owner = ed.View();
  auto arrow = [] {
    auto* a = new CDrawRect(CRect(5, 5, 50, 40));
    a->m_nShape = shapeArrow;
    a->m_nEndHead = 1;
    return a;
  };
  const struct {
    const char* what;
    std::function<void(CDrawRect*)> change;
    int shape;  // 0: the arrow once; 1: a string array; 2: the arrow twice; 3: a null; 4: cut short
  } cases[] = {
      {"a string array", nullptr, 1},
      {"coordinates past the range", [](CDrawRect* a) { a->m_rectImage.right = 1 << 30; }, 0},
      {"a pen a million pixels wide", [](CDrawRect* a) { a->m_logpen.lopnWidth.x = 1000000; }, 0},
      {"a negative pen", [](CDrawRect* a) { a->m_logpen.lopnWidth.y = -3; }, 0},
      {"an arrow head of 2^30", [](CDrawRect* a) { a->m_nEndHeadSize = 1 << 30; }, 0},
      {"the same arrow twice", nullptr, 2},
      {"no object", nullptr, 3},
      {"a cut record", nullptr, 4},
  };
  for (const auto& c : cases) {
    CObList list;
    CDrawRect* a = arrow();
    if (c.change) c.change(a);
    CStringArray strings;
    strings.Add("not a drawing");
    if (c.shape == 1) list.AddTail(&strings);
    else list.AddTail(a);
    if (c.shape == 2) list.AddTail(a);
    if (c.shape == 3) list.AddTail((CObject*)nullptr);
    PutDrawingsOnClipboard(owner, list, c.shape == 4 ? 6 : 0);
    a->Destroy();
    ed.Doc()->SetModifiedFlag(FALSE);
    ed.Command(ID_EDIT_PASTE);
    EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 0) << c.what;
    EXPECT_FALSE(ed.Doc()->IsModified()) << c.what;
  }
  // Texts whose font would overflow the text arithmetic.
  const struct {
    const char* what;
    LONG height, width;
  } fonts[] = {{"a font 2^30 pixels wide", -12, 1 << 30}, {"a font of the lowest height", INT_MIN, 0}};
  for (const auto& f : fonts) {
    CObList list;
    auto* t = new CDrawText(CRect(5, 5, 50, 40));
    t->m_text = "abc";
    t->m_logfont.lfHeight = f.height;
    t->m_logfont.lfWidth = f.width;
    list.AddTail(t);
    PutDrawingsOnClipboard(owner, list);
    t->Destroy();
    ed.Doc()->SetModifiedFlag(FALSE);
    ed.Command(ID_EDIT_PASTE);
    EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 0) << f.what;
    EXPECT_FALSE(ed.Doc()->IsModified()) << f.what;
  }
  // The same arrow as it is: pasted.
  CObList list;
  CDrawRect* a = arrow();
  list.AddTail(a);
  PutDrawingsOnClipboard(owner, list);
  a->Destroy();
  ed.Command(ID_EDIT_PASTE);
  EXPECT_EQ(ed.Doc()->m_objects.GetCount(), 1);
  hook.AnswerMessageBox(IDNO);
  EXPECT_EQ(ed.Close(), 0);
}

TEST(Editor, TiffIsSavedAsJpegBesideIt) {
  std::string dir = TempDir();
  std::string tif = dir + "/scan.tif", jpg = dir + "/scan.jpg";
  DeleteFile(jpg.c_str());
  void* white = SolidImage(64, 48, RGB(255, 255, 255));
  WriteTiff(tif, white);
  DibFree(white);
  std::vector<BYTE> before = ReadAll(tif);
  Editor ed({tif, "-D"});
  ASSERT_TRUE(ed.started);
  ed.Drag(ID_TOOL_LINE, CPoint(5, 10), CPoint(60, 10));
  EXPECT_EQ(ed.Close(), 2);
  EXPECT_EQ(ReadAll(tif), before);  // the original stays as it was
  void* saved = LoadEditorImage(jpg.c_str(), 0, nullptr, nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(Dark(PixelOf(saved, 30, 10)));
  DibFree(saved);
}

TEST(Editor, AnotherPhotoNamedLikeTheJpegIsNotReplacedSilently) {
  std::string dir = TempDir();
  std::string tif = dir + "/other.tif", jpg = dir + "/other.jpg";
  void* white = SolidImage(32, 32, RGB(255, 255, 255));
  WriteTiff(tif, white);
  DibFree(white);
  WriteAll(jpg, {'k', 'e', 'e', 'p'});
  AfxTestHook hook;
  Editor ed({tif, "-D"});
  ASSERT_TRUE(ed.started);
  ed.Drag(ID_TOOL_RECT, CPoint(2, 2), CPoint(20, 20));
  EXPECT_EQ(ed.Close(), 0);  // refused: nothing of ours is on disk
  EXPECT_EQ(ReadAll(jpg), (std::vector<BYTE>{'k', 'e', 'e', 'p'}));
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->text, "画像の保存に失敗しました。");
}

TEST(Editor, SecondStartIsRefusedThroughTheMutex) {
  std::string program = ProgramFolder() + "/retouch";
  std::string path = TempDir() + "/second.jpg";
  WriteExifJpeg(path, 1, "2023:11:12 13:14:15", SolidImage(16, 16, RGB(255, 255, 255)));
  std::vector<BYTE> before = ReadAll(path);
  CEditorInstance first;
  ASSERT_TRUE(first.Acquire("retouch"));
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), const_cast<char*>("-D"), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 200 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(50 * 1000);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the second editor kept running";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(path), before);
}

TEST(Editor, ZoomStepsLimitsAndTheZoomDialog) {
  std::string path = TempDir() + "/zoom.jpg";
  WriteExifJpeg(path, 1, "2023:11:12 13:14:15", SolidImage(100, 80, RGB(255, 255, 255)));
  AfxTestHook hook;
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  CQVVIEWView* v = ed.View();
  for (int i = 0; i < 4; ++i) ed.Command(ID_ZOOM_IN);
  EXPECT_DOUBLE_EQ(v->m_zoom, 2.0);
  v->SetZoom(3.75);
  ed.Command(ID_ZOOM_IN);
  EXPECT_DOUBLE_EQ(v->m_zoom, 4.0);
  ed.Command(ID_ZOOM_25);
  v->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), MAKELPARAM(10, 10));
  EXPECT_DOUBLE_EQ(v->m_zoom, 0.25);

  hook.AnswerDialog(IDD_ZOOM, [](CDialog* dlg) {
    AfxTestHook::SetText(dlg, IDC_ZOOM_EDIT, "0");
    AfxTestHook::Click(dlg, IDOK);  // refused: the range message, the dialog stays
    AfxTestHook::SetText(dlg, IDC_ZOOM_EDIT, "400");
    return AfxTestHook::Click(dlg, IDOK);
  });
  ed.Command(ID_ZOOM_ANY);
  EXPECT_DOUBLE_EQ(v->m_zoom, 4.0);
  bool rangeShown = false;
  for (const AfxShownRecord& r : hook.Shown())
    if (r.kind == AfxShownRecord::MessageBox && r.text == "25～400%の範囲で指定して下さい。") rangeShown = true;
  EXPECT_TRUE(rangeShown);
  EXPECT_EQ(ed.Close(), 0);
}

TEST(Editor, AsksBeforeSavingOnCloseWithoutTheSwitch) {
  std::string path = TempDir() + "/ask.jpg";
  WriteExifJpeg(path, 1, "2023:11:12 13:14:15", SolidImage(80, 60, RGB(255, 255, 255)));
  std::vector<BYTE> before = ReadAll(path);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDCANCEL);
  hook.AnswerMessageBox(IDYES);
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  CString caption;
  ed.Frame()->GetWindowText(caption);
  EXPECT_EQ(caption, CString("画像編集 "));
  ed.Drag(ID_TOOL_RECT, CPoint(10, 10), CPoint(50, 40));
  ed.Frame()->SendMessage(WM_CLOSE, 0, 0);  // cancelled: the editor stays
  ASSERT_NE(ed.app->m_pMainWnd, nullptr);
  EXPECT_TRUE(::IsWindow(ed.Frame()->GetSafeHwnd()));
  EXPECT_EQ(ReadAll(path), before);
  const AfxShownRecord* q = hook.Last();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->text, "ask.jpg への変更を保存しますか？");
  EXPECT_EQ(q->type & 0x0F, (UINT)MB_YESNOCANCEL);
  EXPECT_EQ(ed.Close(), 1);  // answered Yes
  EXPECT_NE(ReadAll(path), before);
}

TEST(Editor, ImageInformationDialog) {
  std::string path = TempDir() + "/info.bmp";
  DibCon con;
  void* grey = SolidImage(120, 90, RGB(128, 128, 128));
  ASSERT_TRUE(con.SetDib((const BITMAPINFO*)grey, DibGetBits(grey)));
  DibFree(grey);
  ASSERT_TRUE(con.SaveFile(path.c_str(), 90));
  AfxTestHook hook;
  std::string name, format, size, bytes;
  hook.AnswerDialog(IDD_IMAGE_INFO, [&](CDialog* dlg) {
    name = AfxTestHook::GetText(dlg, IDC_INFO_NAME);
    format = AfxTestHook::GetText(dlg, IDC_INFO_FORMAT);
    size = AfxTestHook::GetText(dlg, IDC_INFO_PICSIZE);
    bytes = AfxTestHook::GetText(dlg, IDC_INFO_FILESIZE);
    return IDOK;
  });
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  ed.Command(ID_IMAGE_INFO);
  EXPECT_EQ(name, "info.bmp");
  EXPECT_EQ(format, "BITMAP ファイル");
  EXPECT_EQ(size, "120 X 90 (24BitColors)");
  EXPECT_EQ(bytes, std::string(GroupDigits((DWORD)ReadAll(path).size())) + " バイト");
  EXPECT_EQ(ed.Close(), 0);
}

TEST(Editor, DigitGroups) {
  struct Case {
    DWORD value;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
  for (const Case& c : cases) EXPECT_EQ(GroupDigits(c.value), CString(c.text));
}

namespace {
// A drop block as the windowing library hands it to WM_DROPFILES.
HDROP DropBlock(const std::vector<std::string>& names) {
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const std::string& n : names) bytes += n.size() + 1;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  char* p = static_cast<char*>(::GlobalLock(h));
  reinterpret_cast<DROPFILES*>(p)->pFiles = sizeof(DROPFILES);
  char* q = p + sizeof(DROPFILES);
  for (const std::string& n : names) {
    memcpy(q, n.c_str(), n.size() + 1);
    q += n.size() + 1;
  }
  ::GlobalUnlock(h);
  return (HDROP)h;
}
}  // namespace

// Dropped files are opened one after the other, each after the save question
// of the document open at that moment; a cancelled question keeps it.
TEST(Editor, DroppedFilesOpenInTurnAfterTheSaveQuestion) {
  std::string dir = TempDir();
  std::string first = dir + "/drop-a.jpg", second = dir + "/drop-b.jpg", third = dir + "/drop-c.jpg";
  WriteExifJpeg(first, 1, "2023:01:02 03:04:05", SolidImage(40, 30, RGB(255, 255, 255)));
  WriteExifJpeg(second, 1, "2023:01:02 03:04:05", SolidImage(50, 30, RGB(255, 255, 255)));
  WriteExifJpeg(third, 1, "2023:01:02 03:04:05", SolidImage(60, 30, RGB(255, 255, 255)));
  std::vector<BYTE> before = ReadAll(first);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDCANCEL);  // for the second file: the drawing stays
  hook.AnswerMessageBox(IDNO);      // for the third: the drawing is dropped
  Editor ed({first});
  ASSERT_TRUE(ed.started);
  ed.Drag(ID_TOOL_RECT, CPoint(5, 5), CPoint(30, 20));
  ASSERT_TRUE(ed.Doc()->IsModified());

  ed.Frame()->SendMessage(WM_DROPFILES, (WPARAM)DropBlock({second, third}), 0);

  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[0].text, "drop-a.jpg への変更を保存しますか？");
  EXPECT_EQ(hook.Shown()[1].text, "drop-a.jpg への変更を保存しますか？");
  EXPECT_EQ(ed.Doc()->m_strImagePath, CString(third.c_str()));
  EXPECT_FALSE(ed.Doc()->IsModified());
  EXPECT_EQ(ReadAll(first), before);
  EXPECT_EQ(ed.Close(), 0);
}

// The tool bar carries its labels in the large size only, takes its images
// from the true-colour strip, and its visibility comes back on the next start
// unless the saved state names a bar this frame does not have.
TEST(Editor, ToolBarLabelsSizeAndSavedState) {
  // Settings of its own: editors of tests running beside this one save their
  // bar state too.
  std::string config = TempDir() + "/bar-settings";
  CreateDirectory(config.c_str(), nullptr);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  std::string path = TempDir() + "/bars.jpg";
  WriteExifJpeg(path, 1, "2023:01:02 03:04:05", SolidImage(40, 30, RGB(255, 255, 255)));
  {
    Editor ed({path});
    ASSERT_TRUE(ed.started);
    CToolBarWT& bar = ed.Frame()->m_wndToolBar;
    ASSERT_EQ(bar.GetCount(), 14);
    EXPECT_EQ(bar.GetItemID(13), (UINT)ID_TOOL_TEXT);
    EXPECT_NE(bar.GetToolBarCtrl().GetImageList(), nullptr);
    const struct { int index; const char* text; } labels[] = {{0, "再読込"}, {1, "保存"}, {2, ""}, {6, "選択"}, {13, "文字"}};
    for (const auto& l : labels) EXPECT_EQ(bar.GetButtonText(l.index), CString(l.text)) << l.index;
    CRect large, small;
    bar.GetItemRect(0, &large);

    ed.Command(ID_LARGE_TOOLBAR);
    EXPECT_FALSE(ed.Frame()->m_bLargeToolBar);
    EXPECT_EQ(bar.GetButtonText(0), CString());
    bar.GetItemRect(0, &small);
    EXPECT_LT(small.Height(), large.Height());
    ed.Command(ID_LARGE_TOOLBAR);
    EXPECT_EQ(bar.GetButtonText(7), CString("直線"));

    ed.Command(59392);  // hide the tool bar
    EXPECT_FALSE(bar.IsWindowVisible());
    ed.Close();
  }
  {
    Editor ed({path});
    ASSERT_TRUE(ed.started);
    EXPECT_FALSE(ed.Frame()->m_wndToolBar.IsWindowVisible());  // the saved state
    ed.Close();
    // A state that also names a bar of another layout is not applied.
    CWinApp* app = ed.app.get();
    int count = (int)app->GetProfileInt("ControlBar-Summary", "Bars", 0);
    ASSERT_GT(count, 0);
    CString foreign;
    foreign.Format("ControlBar-Bar%d", count);
    app->WriteProfileInt(foreign, "BarID", 999);
    app->WriteProfileInt("ControlBar-Summary", "Bars", count + 1);
  }
  {
    Editor ed({path});
    ASSERT_TRUE(ed.started);
    EXPECT_TRUE(ed.Frame()->m_wndToolBar.IsWindowVisible());
    ed.Close();  // leaves a state with the bar shown for the other tests
  }
}


// The picture starts right under the tool bar, and at the frame's top once
// the tool bar is hidden.
TEST(Editor, PictureLiesBetweenTheBars) {
  std::string path = WritePhoto("under-bars.jpg", 200, 150, RGB(255, 0, 0));
  AfxTestHook hook;
  Editor ed({path});
  ASSERT_TRUE(ed.started);
  CRetouchFrame* frame = ed.Frame();
  auto rectIn = [frame](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  };
  // The first red row of the frame's pixels, at the picture's middle column.
  auto firstPictureRow = [frame]() {
    QImage img = static_cast<QWidget*>(AfxGetQWidget(frame->m_hWnd))->grab().toImage();
    for (int y = 0; y < img.height(); ++y) {
      QRgb p = img.pixel(100, y);
      if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) return y;
    }
    return -1;
  };
  ASSERT_TRUE(frame->m_wndToolBar.IsWindowVisible());
  // The menu bar runs across the top of the frame; the bars follow below it.
  auto* menu = static_cast<QWidget*>(AfxGetQWidget(frame->m_hWnd))
                   ->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly);
  ASSERT_NE(menu, nullptr);
  const int top = menu->height();
  CRect bar = rectIn(frame->m_wndToolBar), status = rectIn(frame->m_wndStatusBar), view = rectIn(*ed.View());
  EXPECT_EQ(bar.top, top);
  EXPECT_GT(bar.Height(), 20);
  EXPECT_EQ(view.top, bar.bottom);
  EXPECT_EQ(view.bottom, status.top);
  EXPECT_EQ(firstPictureRow(), bar.bottom);

  ed.Command(59392);  // hide the tool bar
  EXPECT_EQ(rectIn(*ed.View()).top, top);
  EXPECT_EQ(firstPictureRow(), top);
  ed.Command(59392);
  EXPECT_EQ(firstPictureRow(), bar.bottom);
  EXPECT_EQ(ed.Close(), 0);
}
