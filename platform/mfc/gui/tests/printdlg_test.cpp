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
  auto output = [](const std::string& cmd) {
    std::string text;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
      pclose(p);
    }
    return text;
  };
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
