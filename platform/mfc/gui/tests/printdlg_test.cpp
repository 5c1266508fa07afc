// The print and print set-up dialogs answered through the test hook: the
// choice reaches the printer DC, a program's template runs with its own
// handlers beside the standard controls, and Cancel changes nothing.
#include <afxwin.h>
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinterInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>
#include <cstdlib>
#include <string>

#include "resource.h"

namespace {

// Each case starts from the defaults: no program choice, no variables.
class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxResetPrinterSettings();
    setenv("NX_PRINTER", "PDF", 1);
    unsetenv("NX_PRINTER_PAPER");
    unsetenv("NX_PRINTER_ORIENTATION");
  }
  void TearDown() override {
    AfxResetPrinterSettings();
    unsetenv("NX_PRINTER");
    unsetenv("NX_PRINTER_PAPER");
    unsetenv("NX_PRINTER_ORIENTATION");
  }
};

// The page of a printer DC in millimetres.
void PageMm(HDC hdc, double& w, double& h) {
  CDC* dc = CDC::FromHandle(hdc);
  int dpi = dc->GetDeviceCaps(LOGPIXELSX);
  w = dc->GetDeviceCaps(PHYSICALWIDTH) * 25.4 / dpi;
  h = dc->GetDeviceCaps(PHYSICALHEIGHT) * 25.4 / dpi;
}

void FreeDC(HDC hdc) {
  if (!hdc) return;
  AfxDeletePrinterDC(hdc);
  ::DeleteDC(hdc);
}

struct Settings {
  int paper = 0, orientation = 0;
  std::string device;
};
Settings ProgramSettings() {
  HGLOBAL names = nullptr, mode = nullptr;
  AfxGetPrinterSettings(&names, &mode);
  CPrintDialog probe(TRUE);
  probe.m_pd.hDevNames = names;
  probe.m_pd.hDevMode = mode;
  Settings s;
  LPDEVMODE dm = probe.GetDevMode();
  s.paper = dm->dmPaperSize;
  s.orientation = dm->dmOrientation;
  ::GlobalUnlock(mode);
  s.device = (LPCTSTR)probe.GetDeviceName();
  return s;
}

TEST_F(PrintDialogTest, SetUpFormChangesPaperAndOrientationOfEveryLaterPrinterDC) {
  // The variables are only the defaults the form starts from.
  setenv("NX_PRINTER_PAPER", "B4", 1);
  const struct {
    int paper, orientation;
    double w, h;
  } cases[] = {
      {DMPAPER_A3, DMORIENT_LANDSCAPE, 420, 297},
      {DMPAPER_B5, DMORIENT_PORTRAIT, 182, 257},
      {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 279.4, 215.9},
  };
  for (const auto& c : cases) {
    AfxResetPrinterSettings();
    AfxTestHook hook;
    int shownPaper = -1;
    hook.AnswerDialog(AFX_IDD_PRINTSETUP, [&](CDialog* d) {
      auto* box = static_cast<CComboBox*>(d->GetDlgItem(PDC_PAPER));
      shownPaper = box && box->GetCurSel() >= 0 ? (int)box->GetItemData(box->GetCurSel()) : 0;
      AfxPrintAnswer a;
      a.paper = c.paper;
      a.orientation = c.orientation;
      return AfxTestHook::ChoosePrint(d, a);
    });
    ASSERT_EQ(AfxDoPrintSetup(), IDOK) << c.paper;
    EXPECT_EQ(shownPaper, DMPAPER_B4);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].caption, "プリンタの設定");
    Settings s = ProgramSettings();
    EXPECT_EQ(s.paper, c.paper);
    EXPECT_EQ(s.orientation, c.orientation);
    EXPECT_EQ(s.device, "PDF");
    HGLOBAL names = nullptr, mode = nullptr;
    AfxGetPrinterSettings(&names, &mode);
    HDC hdc = AfxCreatePrinterDCFromSettings(names, mode);
    ::GlobalFree(names);
    ::GlobalFree(mode);
    ASSERT_NE(hdc, nullptr);
    double w = 0, h = 0;
    PageMm(hdc, w, h);
    EXPECT_NEAR(w, c.w, 1) << c.paper;
    EXPECT_NEAR(h, c.h, 1) << c.paper;
    FreeDC(hdc);
  }
  // Cancel keeps what was chosen.
  AfxTestHook hook;
  AfxPrintAnswer no;
  no.bOK = FALSE;
  no.paper = DMPAPER_A5;
  hook.AnswerPrintDialog(no);
  EXPECT_EQ(AfxDoPrintSetup(), IDCANCEL);
  EXPECT_EQ(ProgramSettings().paper, DMPAPER_LETTER);
  EXPECT_EQ(ProgramSettings().orientation, DMORIENT_LANDSCAPE);
}

// What a command prints on its standard output.
std::string CommandOutput(const std::string& cmd) {
  std::string text;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    pclose(p);
  }
  return text;
}

// The images of a PDF as pdfimages lists them: page, pixel size and the
// resolution they are placed at.
struct ListedImage {
  int page, width, height, ppi;
};
std::vector<ListedImage> PdfImages(const std::string& file) {
  std::vector<ListedImage> images;
  std::string list = CommandOutput("pdfimages -list '" + file + "' 2>/dev/null");
  size_t at = 0;
  while ((at = list.find('\n', at)) != std::string::npos) {
    ++at;
    ListedImage i{};
    char type[32] = {};
    if (sscanf(list.c_str() + at, "%d %*d %31s %d %d %*s %*d %*d %*s %*s %*d %*d %d", &i.page, type, &i.width,
               &i.height, &i.ppi) == 5 &&
        std::string(type) == "image")
      images.push_back(i);
  }
  return images;
}

// A printer queue named "PDF" (the PDF printer of the printing system,
// cups-pdf) is offered beside the suite's own PDF writer under a name of its
// own, and a job printed to it reaches the queue as PDF whose text the
// printing system's output still holds (read with pdftotext).
TEST_F(PrintDialogTest, AQueueNamedPdfIsOfferedBesideTheWriterAndItsJobsKeepTheirText) {
  if (!QPrinterInfo::availablePrinterNames().contains("PDF"))
    GTEST_SKIP() << "no printer queue named PDF here (cups-pdf under CUPS)";
  const std::string queue = std::string("PDF") + (LPCTSTR)CString(" (プリンタ)");
  std::vector<std::string> offered;
  AfxTestHook hook;
  hook.AnswerDialog(AFX_IDD_PRINTSETUP, [&](CDialog* d) {
    if (auto* box = static_cast<CComboBox*>(d->GetDlgItem(PDC_SETUP_PRINTER)))
      for (int i = 0; i < box->GetCount(); ++i) {
        CString text;
        box->GetLBText(i, text);
        offered.push_back((LPCTSTR)text);
      }
    return IDCANCEL;
  });
  CPrintDialog setup(TRUE, PD_PRINTSETUP);
  setup.DoModal();
  EXPECT_NE(std::find(offered.begin(), offered.end(), "PDF"), offered.end());
  EXPECT_NE(std::find(offered.begin(), offered.end(), queue), offered.end());

  // A page with a line of text, to the queue.
  namespace fs = std::filesystem;
  const auto started = fs::file_time_type::clock::now();
  const std::string marker = "QUEUEPROBE" + std::to_string(getpid());
  HDC hdc = AfxCreatePrinterDC(queue.c_str(), nullptr);
  ASSERT_NE(hdc, nullptr);
  CDC* dc = CDC::FromHandle(hdc);
  ASSERT_GT(dc->StartDoc("queue probe"), 0);
  ASSERT_GT(dc->StartPage(), 0);
  CFont font;
  font.CreatePointFont(240, "ＭＳ ゴシック", dc);
  CFont* was = dc->SelectObject(&font);
  dc->TextOut(300, 300, marker.c_str());
  dc->SelectObject(was);
  ASSERT_GT(dc->EndPage(), 0);
  ASSERT_GT(dc->EndDoc(), 0);
  FreeDC(hdc);

  // The job as the printing system received it holds the text; and what
  // the queue made of it holds the text as glyphs of a font (cups-pdf writes
  // into the job owner's PDF folder), not only a picture of the page.
  auto output = CommandOutput;
  auto newer = [&](const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().filename().string().rfind(prefix, 0) == 0 && e.last_write_time(ec) >= started) files.push_back(e.path());
    return files;
  };
  const char* home = getenv("HOME");
  bool received = false, glyphs = false;
  for (int i = 0; i < 600 && !(received && glyphs); ++i) {
    for (const fs::path& f : newer("/var/spool/cups", "d"))
      received = received || output("pdftotext '" + f.string() + "' - 2>/dev/null").find(marker) != std::string::npos;
    for (const fs::path& folder : {fs::path(home ? home : "/root") / "PDF", fs::path("/root/PDF")})
      for (const fs::path& f : newer(folder, "queue_probe")) {
        std::string fonts = output("pdffonts '" + f.string() + "' 2>/dev/null");
        glyphs = glyphs || std::count(fonts.begin(), fonts.end(), '\n') > 2;
      }
    if (!(received && glyphs)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(received) << "the job the queue received does not hold the text " << marker;
  EXPECT_TRUE(glyphs) << "the queue's output holds no text, only a picture";
}

// A job for a printer queue reaches lp as PDF whose pages are drawn as they
// were drawn: the photo as an image of its own, the text as text, the page
// a few hundred kilobytes; a page drawn with XOR goes as its picture (which
// alone shows XOR), its text still text. The queue is the test's, its lp a
// script that keeps the job.
TEST_F(PrintDialogTest, APrinterJobsPagesGoAsDrawnWithTheirPhotosAsImages) {
  if (system("pdfimages -v >/dev/null 2>&1") != 0 || system("pdftotext -v >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "poppler-utils (pdfimages, pdftotext) are not installed";
  namespace fs = std::filesystem;
  char folder[] = "/tmp/lpjob-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path dir(folder), kept = dir / "kept.pdf", lp = dir / "lp";
  {
    FILE* f = fopen(lp.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "#!/bin/sh\nfor a; do last=\"$a\"; done\necho \"$@\" > '%s/args'\ncp \"$last\" '%s'\n", folder,
            kept.c_str());
    fclose(f);
    chmod(lp.c_str(), 0755);
  }
  AfxTestHook hook;
  hook.AddPrinterQueue("office", lp.c_str());
  HDC hdc = AfxCreatePrinterDC("office", nullptr);
  ASSERT_NE(hdc, nullptr) << "the test's queue was not taken as a printer";
  CDC* dc = CDC::FromHandle(hdc);
  const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
  // A photo: 640 x 480 of noise (nothing compresses it away).
  const int pw = 640, ph = 480, stride = (pw * 3 + 3) & ~3;
  std::vector<unsigned char> bits(stride * ph);
  unsigned seed = 7;
  for (auto& b : bits) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = pw;
  bmi.bmiHeader.biHeight = ph;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  CFont font;
  font.CreatePointFont(120, "ＭＳ ゴシック", dc);
  ASSERT_GT(dc->StartDoc("vector probe"), 0);
  // Page 1 as a photo print lays it out; page 2 the same with an XOR frame.
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(dc->StartPage(), 0);
    ::StretchDIBits(hdc, dpi, dpi, pw * 2, ph * 2, 0, 0, pw, ph, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    dc->Rectangle(dpi / 2, dpi / 2, dpi * 7, dpi * 9);
    dc->MoveTo(dpi, dpi * 5);
    dc->LineTo(dpi * 6, dpi * 5);
    CFont* was = dc->SelectObject(&font);
    dc->TextOut(dpi, dpi * 6, ("PAGEPROBE" + std::to_string(page)).c_str());
    dc->SelectObject(was);
    if (page == 2) {
      int rop = dc->SetROP2(R2_XORPEN);
      dc->Rectangle(dpi * 2, dpi * 7, dpi * 4, dpi * 8);
      dc->SetROP2(rop);
    }
    ASSERT_GT(dc->EndPage(), 0);
  }
  ASSERT_GT(dc->EndDoc(), 0);
  FreeDC(hdc);
  ASSERT_TRUE(fs::exists(kept)) << "lp was not given the job";
  EXPECT_NE(CommandOutput("cat '" + dir.string() + "/args'").find("-d office"), std::string::npos);

  // Page 1: the photo alone is an image, at no more than the page's pixels
  // for its place; page 2: one page-sized picture.
  std::vector<ListedImage> images = PdfImages(kept.string());
  std::vector<ListedImage> first, second;
  for (const ListedImage& i : images) (i.page == 1 ? first : second).push_back(i);
  ASSERT_EQ(1u, first.size()) << "page 1 is not its photo as one image";
  EXPECT_EQ(pw, first[0].width);
  EXPECT_EQ(ph, first[0].height);
  EXPECT_NEAR(dpi / 2, first[0].ppi, 2) << "the photo is not where it was drawn, at its size";
  ASSERT_EQ(1u, second.size());
  EXPECT_GT(second[0].width, dpi * 8) << "the XOR page is not its picture";
  for (int page = 1; page <= 2; ++page) {
    std::string text = CommandOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                     kept.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("PAGEPROBE" + std::to_string(page)), std::string::npos) << "page " << page;
  }
  // The text stands where it was drawn (an inch from the left, in points).
  std::string boxes = CommandOutput("pdftotext -bbox -f 1 -l 1 '" + kept.string() + "' - 2>/dev/null");
  size_t word = boxes.find(">PAGEPROBE1<");
  ASSERT_NE(word, std::string::npos);
  size_t x = boxes.rfind("xMin=\"", word);
  ASSERT_NE(x, std::string::npos);
  EXPECT_NEAR(72.0, std::atof(boxes.c_str() + x + 6), 4.0);
  // The vector page's size: its photo (a megabyte of noise at most) and little
  // else; the whole job, with the raster page, more.
  const std::string one = (dir / "one.pdf").string();
  ASSERT_EQ(0, system(("pdfseparate -f 1 -l 1 '" + kept.string() + "' '" + one + "' 2>/dev/null").c_str()));
  const auto vectorBytes = fs::file_size(one);
  std::printf("job %ju bytes for 2 pages; the vector page alone %ju bytes\n", (uintmax_t)fs::file_size(kept),
              (uintmax_t)vectorBytes);
  EXPECT_LT(vectorBytes, (uintmax_t)pw * ph * 3 + 200000);
  if (!HasFailure()) fs::remove_all(dir);  // kept to look at when it fails
}

TEST_F(PrintDialogTest, PrinterThatIsGoneIsRefusedAtOk) {
  // A stored choice naming a printer that no longer exists: the form shows
  // it, and OK refuses it until another printer is chosen.
  CPrintDialog dlg(TRUE, PD_PRINTSETUP);
  HGLOBAL names = nullptr, mode = nullptr;
  AfxGetPrinterSettings(&names, &mode);
  ::GlobalFree(names);
  dlg.m_pd.hDevMode = mode;
  {
    LPDEVMODE dm = dlg.GetDevMode();
    strcpy(dm->dmDeviceName, "removed-printer");
    ::GlobalUnlock(mode);
  }
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "removed-printer");
  hook.AnswerDialog(AFX_IDD_PRINTSETUP, [](CDialog* d) {
    EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);  // refused, the form stays
    AfxPrintAnswer a;
    a.printer = "PDF";
    return AfxTestHook::ChoosePrint(d, a);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ((LPCTSTR)dlg.GetDeviceName(), "PDF");
  EXPECT_EQ(hook.PendingAnswers(), 0u);
}

// A program's print dialog on its own template: two check boxes of its own
// that exclude each other, the collate box hidden, the choice kept at OK.
class COwnPrintDialog : public CPrintDialog {
 public:
  COwnPrintDialog() : CPrintDialog(FALSE, PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE) {
    m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    m_pd.lpPrintTemplateName = MAKEINTRESOURCE(IDD_PRINT_OWN);
  }
  int m_parity = -1;
  bool m_collateShown = true;

 protected:
  BOOL OnInitDialog() override {
    CPrintDialog::OnInitDialog();
    if (CWnd* w = GetDlgItem(PDC_COLLATE)) w->ShowWindow(SW_HIDE);
    return TRUE;
  }
  void OnOK() override {
    m_parity = IsDlgButtonChecked(IDC_ODD_ONLY) ? 2 : IsDlgButtonChecked(IDC_EVEN_ONLY) ? 1 : 0;
    CPrintDialog::OnOK();
  }
  afx_msg void OnOdd() {
    if (IsDlgButtonChecked(IDC_ODD_ONLY)) CheckDlgButton(IDC_EVEN_ONLY, BST_UNCHECKED);
  }
  afx_msg void OnEven() {
    if (IsDlgButtonChecked(IDC_EVEN_ONLY)) CheckDlgButton(IDC_ODD_ONLY, BST_UNCHECKED);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnPrintDialog, CPrintDialog)
ON_BN_CLICKED(IDC_ODD_ONLY, OnOdd)
ON_BN_CLICKED(IDC_EVEN_ONLY, OnEven)
END_MESSAGE_MAP()

TEST_F(PrintDialogTest, ProgramTemplateRunsItsHandlersBesideTheStandardControls) {
  COwnPrintDialog dlg;
  dlg.m_pd.nMinPage = 1;
  dlg.m_pd.nMaxPage = 5;
  AfxTestHook hook;
  std::string printer, shownTo;
  bool collateVisible = true, selectionEnabled = true;
  hook.AnswerMessageBox(IDOK, "1 から 5");
  hook.AnswerDialog(IDD_PRINT_OWN, [&](CDialog* d) {
    printer = AfxTestHook::GetText(d, PDC_PRINTER);
    shownTo = AfxTestHook::GetText(d, PDC_TO);
    collateVisible = d->GetDlgItem(PDC_COLLATE)->IsWindowVisible();
    selectionEnabled = d->GetDlgItem(PDC_SELECTION)->IsWindowEnabled();
    AfxTestHook::Click(d, IDC_ODD_ONLY);
    AfxTestHook::Click(d, IDC_EVEN_ONLY);  // the program's handler clears "odd"
    // A range beyond the last page is refused and the dialog stays.
    AfxPrintAnswer bad;
    bad.fromPage = 2;
    bad.toPage = 9;
    EXPECT_EQ(AfxTestHook::ChoosePrint(d, bad), -1);
    // Paper and orientation through "プロパティ", then range and copies.
    AfxPrintAnswer a;
    a.paper = DMPAPER_A5;
    a.orientation = DMORIENT_LANDSCAPE;
    a.fromPage = 2;
    a.toPage = 4;
    a.copies = 3;
    return AfxTestHook::ChoosePrint(d, a);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(printer, "PDF");
  EXPECT_EQ(shownTo, "5");
  EXPECT_FALSE(collateVisible);
  EXPECT_FALSE(selectionEnabled);
  EXPECT_EQ(dlg.m_parity, 1);
  EXPECT_TRUE(dlg.PrintRange());
  EXPECT_EQ(dlg.GetFromPage(), 2);
  EXPECT_EQ(dlg.GetToPage(), 4);
  EXPECT_EQ(dlg.GetCopies(), 3);
  LPDEVMODE dm = dlg.GetDevMode();
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  ::GlobalUnlock(dlg.m_pd.hDevMode);
  // The dialog was answered as the program's template, the set-up form
  // inside it as the library's.
  ASSERT_GE(hook.Shown().size(), 3u);
  EXPECT_EQ(hook.Shown()[0].dialogId, (UINT)IDD_PRINT_OWN);
  EXPECT_EQ(hook.Shown().back().dialogId, (UINT)AFX_IDD_PRINTSETUP);
  // PD_RETURNDC: the DC prints on the chosen paper.
  ASSERT_NE(dlg.GetPrinterDC(), nullptr);
  double w = 0, h = 0;
  PageMm(dlg.GetPrinterDC(), w, h);
  EXPECT_NEAR(w, 210, 1);
  EXPECT_NEAR(h, 148, 1);
  FreeDC(dlg.GetPrinterDC());
}

TEST_F(PrintDialogTest, CancelLeavesTheChoiceAsItWas) {
  CPrintDialog dlg(FALSE, PD_ALLPAGES);
  dlg.m_pd.nMaxPage = 8;
  AfxTestHook hook;
  hook.AnswerDialog(AFX_IDD_PRINT, [](CDialog* d) {
    AfxPrintAnswer a;
    a.paper = DMPAPER_A3;
    a.fromPage = 3;
    a.toPage = 4;
    a.bOK = TRUE;
    AfxTestHook::Current()->AnswerPrintDialog(a);
    AfxTestHook::Click(d, PDC_PROPERTIES);
    AfxTestHook::Click(d, PDC_PAGES);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(dlg.PrintAll());
  EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
  LPDEVMODE dm = dlg.GetDevMode();
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
  ::GlobalUnlock(dlg.m_pd.hDevMode);
}

TEST(FileDialogLabel, SaveDialogCanRelabelItsAcceptButton) {
  AfxTestHook hook;
  AfxFileAnswer answer;
  answer.paths = {::testing::TempDir() + "out.csv"};
  hook.AnswerFileDialog(answer);
  hook.AnswerFileDialog(answer);
  CFileDialog plain(FALSE, "csv");
  ASSERT_EQ(plain.DoModal(), IDOK);
  CFileDialog relabelled(FALSE, "csv");
  relabelled.SetControlText(IDOK, "OK");
  ASSERT_EQ(relabelled.DoModal(), IDOK);
  ASSERT_EQ(hook.Shown().size(), 2u);
  auto accept = [](const AfxShownRecord& r) {
    for (const auto& c : r.controls)
      if (c.id == IDOK) return c.text;
    return std::string("(none)");
  };
  EXPECT_EQ(accept(hook.Shown()[0]), "保存(&S)");
  EXPECT_EQ(accept(hook.Shown()[1]), "OK");
}

}  // namespace
