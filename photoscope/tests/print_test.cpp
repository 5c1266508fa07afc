// Printing the three sheets to PDF through the print dialog, the pages
// looked at through poppler, and the page arithmetic behind them.
#include <afxcmn.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>

#include <QtGui/QImage>

#include "DeliveryFixture.h"
#include "PrintDlg.h"
#include "ViewerPrint.h"
#include "ViewerHarness.h"

using fixture::Delivery;
using fixture::Photo;

namespace {

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

int PdfPages(const std::string& pdf) {
  std::smatch m;
  std::string info = Run("pdfinfo '" + pdf + "' 2>/dev/null");
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// One printed page as pixels, rendered by poppler at kDpi.
struct PageImage {
  static constexpr int kDpi = 60;
  QImage image;
  PageImage(const std::string& pdf, int page) {
    std::string prefix = pdf + "-" + std::to_string(page);
    Run("pdftoppm -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
        " -singlefile '" + pdf + "' '" + prefix + "'");
    image.load(QString::fromStdString(prefix + ".ppm"));
    remove((prefix + ".ppm").c_str());
  }
  static int Px(double twips) { return (int)(twips * kDpi / 1440.0); }
  // "A" red, "B" blue, "-" neither: the colour in the middle of a cell's picture.
  std::string CellColour(const CPrintImageData& s, int col, int row) const {
    double x = s.m_nLeftMargin + col * (s.m_nCellWidth + 15.0) + s.m_nCellWidth / 2.0;
    double y = s.m_nTopMargin + row * (s.m_nCellHeight + 15.0) + 120 + (s.m_nCellHeight - 480) / 2.0;
    QColor c = image.pixelColor(Px(x), Px(y));
    if (c.red() > 150 && c.blue() < 100) return "A";
    if (c.blue() > 150 && c.red() < 100) return "B";
    return "-";
  }
  // Something drawn between two heights (twips).
  bool HasInk(int top, int bottom) const {
    for (int y = std::max(0, Px(top)); y < std::min(image.height(), Px(bottom)); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 200) return true;
    return false;
  }
};

// Box A (土砂掘削) holds 14 photos and box B (路体盛土) 3; the delivery
// lists them mixed: A, B, A, B, A, B, then the rest of A.
std::vector<Photo> MixedBoxes() {
  std::vector<Photo> v;
  int a = 0, b = 0;
  auto add = [&](bool inA) {
    Photo p;
    p.file = "P" + std::string(7 - std::to_string(v.size() + 1).size(), '0') + std::to_string(v.size() + 1) + ".JPG";
    if (inA) {
      p.title = "A" + std::to_string(++a);
      p.colour = 0xDC1E1E;
    } else {
      p.title = "B" + std::to_string(++b);
      p.colour = 0x1E1EDC;
      p.shubetsu = "路体盛土工";
      p.saibetsu = "路体盛土";
    }
    v.push_back(p);
  };
  for (int i = 0; i < 3; ++i) {
    add(true);
    add(false);
  }
  while (a < 14) add(true);
  return v;
}

struct PrintRun {
  int dialogPages = -1;
  std::string pdf;
};

// Prints from the viewer with the dialog on one tab; setup runs on the
// tab's page before OK.
PrintRun Print(AfxTestHook& hook, Viewer& v, int tab, std::function<void(CDlgPrintMain*)> setup,
               const std::string& name) {
  PrintRun run;
  run.pdf = fixture::NewFolder("print-out") + "/" + name + ".pdf";
  remove(run.pdf.c_str());
  hook.AnswerDialog(IDD_PRINT_MAIN, [&](CDialog* dlg) {
    auto* main = static_cast<CDlgPrintMain*>(dlg);
    main->m_tab.CTabCtrl::SetCurSel(tab);
    NMHDR hdr = {main->m_tab.m_hWnd, IDC_PR_TAB, (UINT)TCN_SELCHANGE};
    main->SendMessage(WM_NOTIFY, IDC_PR_TAB, (LPARAM)&hdr);
    if (setup) setup(main);
    run.dialogPages = main->GetPageCount();
    return AfxTestHook::Click(dlg, IDOK);
  });
  AfxFileAnswer answer;
  answer.paths = {run.pdf};
  hook.AnswerFileDialog(answer);
  v.Command(ID_FILE_PRINT);
  return run;
}

void ClickOn(CWnd* page, UINT id) { AfxTestHook::Click(page, id); }

void Uncheck(CWnd* page, UINT id) {
  auto* button = static_cast<CButton*>(page->GetDlgItem(id));
  button->SetCheck(BST_UNCHECKED);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button->m_hWnd);
}

}  // namespace

TEST(PrintSheets, ThumbnailSheetPrintsEveryPhotoOfEachBoxTogether) {
  Delivery d = fixture::Written("print-thumb", MixedBoxes());
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  // Large cells: 3 x 4 on A4. Box A takes two pages, box B one.
  PrintRun run = Print(hook, v, 0, nullptr, "thumb");
  EXPECT_EQ(run.dialogPages, 3);
  ASSERT_EQ(PdfPages(run.pdf), 3);
  const CPrintPictData& sheet = v.Doc()->m_printPict;
  ASSERT_EQ(sheet.m_nCols * sheet.m_nRows, 12);
  // The photos listed after box B in the delivery still print with box A.
  std::vector<std::string> cells[3];
  for (int page = 1; page <= 3; ++page) {
    PageImage img(run.pdf, page);
    ASSERT_FALSE(img.image.isNull());
    for (int r = 0; r < sheet.m_nRows; ++r)
      for (int c = 0; c < sheet.m_nCols; ++c) cells[page - 1].push_back(img.CellColour(sheet, c, r));
    // Construction name and box on top, page number below.
    EXPECT_TRUE(img.HasInk(0, 720)) << page;
    EXPECT_TRUE(img.HasInk(sheet.m_nPageHeight - 720, sheet.m_nPageHeight)) << page;
  }
  EXPECT_EQ(cells[0], std::vector<std::string>(12, "A"));
  std::vector<std::string> second(12, "-");
  second[0] = second[1] = "A";
  EXPECT_EQ(cells[1], second);
  std::vector<std::string> third(12, "-");
  third[0] = third[1] = third[2] = "B";
  EXPECT_EQ(cells[2], third);

  // Without page breaks the boxes run on: 17 photos, 12 a page, box by box.
  run = Print(hook, v, 0, [](CDlgPrintMain* m) { Uncheck(&m->m_thumb, IDC_PR_BREAK); }, "thumb-run-on");
  EXPECT_EQ(run.dialogPages, 2);
  ASSERT_EQ(PdfPages(run.pdf), 2);
  PageImage last(run.pdf, 2);
  std::vector<std::string> runOn;
  for (int c = 0; c < 6; ++c) runOn.push_back(last.CellColour(sheet, c % 3, c / 3));
  EXPECT_EQ(runOn, (std::vector<std::string>{"A", "A", "B", "B", "B", "-"}));
}

TEST(PrintSheets, PhotoSheetOfTheBoxOrOfItsSelectedPhotos) {
  Delivery d = fixture::Written("print-photo", MixedBoxes());
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  v.Select(v.Node({"道路土工", "掘削工", "土砂掘削"}));
  // Three a page, every photo of the box: 14 photos on 5 pages.
  PrintRun run = Print(hook, v, 1, [](CDlgPrintMain* m) {
    ClickOn(&m->m_photo, IDC_PR_SCOPE_BOX);
    ClickOn(&m->m_photo, IDC_PR_KIND_ALL);
    ClickOn(&m->m_photo, IDC_PR_THREE);
  }, "photo");
  EXPECT_EQ(run.dialogPages, 5);
  ASSERT_EQ(PdfPages(run.pdf), 5);
  const CPrintImageData& sheet = v.Doc()->m_printImage;
  ASSERT_EQ(sheet.m_nCols, 1);
  ASSERT_EQ(sheet.m_nRows, 3);
  PageImage last(run.pdf, 5);
  EXPECT_EQ(last.CellColour(sheet, 0, 0), "A");
  EXPECT_EQ(last.CellColour(sheet, 0, 1), "A");
  EXPECT_EQ(last.CellColour(sheet, 0, 2), "-");

  // Only the selected photos, one a page.
  CThumbnail& t = v.View()->m_thumb;
  for (int i = 0; i < t.GetListCount(); ++i) t.SetIsItemSelected(i, 0);
  t.SetIsItemSelected(1, 1);
  t.SetIsItemSelected(4, 1);
  run = Print(hook, v, 1, [](CDlgPrintMain* m) {
    ClickOn(&m->m_photo, IDC_PR_SCOPE_BOX);
    ClickOn(&m->m_photo, IDC_PR_KIND_SEL);
    ClickOn(&m->m_photo, IDC_PR_ONE);
  }, "photo-selected");
  EXPECT_EQ(run.dialogPages, 2);
  EXPECT_EQ(PdfPages(run.pdf), 2);
  ASSERT_EQ(v.Doc()->m_printImage.m_pics.size(), 2u);
  EXPECT_EQ(v.Doc()->m_data.GetPhotoTitle(v.Doc()->m_printImage.m_pics[1]), CString("A5"));
}

TEST(PrintSheets, InformationSheetRunsOverAsManyPagesAsItsTableNeeds) {
  Delivery many;
  many.kojiYobi.clear();
  for (int i = 1; i <= 400; ++i) many.kojiYobi.push_back("R" + std::to_string(i));
  Photo p;
  p.file = "P0000001.JPG";
  Delivery d = fixture::Written("print-info", {p}, many);
  AfxTestHook hook;
  Viewer v({d.photoXml});
  ASSERT_TRUE(v.started);
  PrintRun run = Print(hook, v, 2, nullptr, "info");
  ASSERT_GE(run.dialogPages, 3);
  ASSERT_EQ(PdfPages(run.pdf), run.dialogPages);
  // The table's rows run on page after page, none lost or repeated.
  const CPrintInfoData& sheet = v.Doc()->m_printInfo;
  ASSERT_EQ((int)sheet.m_first.size(), run.dialogPages);
  EXPECT_EQ(sheet.m_first[0], 0);
  for (size_t i = 1; i < sheet.m_first.size(); ++i) {
    EXPECT_EQ(sheet.m_first[i], sheet.m_end[i - 1]);
    EXPECT_GT(sheet.m_end[i], sheet.m_first[i]);
  }
  EXPECT_GE(sheet.m_end.back(), 400);
  for (int page = 1; page <= run.dialogPages; ++page) {
    PageImage img(run.pdf, page);
    // Rows down to the foot of every page but the last.
    EXPECT_TRUE(img.HasInk(1023, 3000)) << page;
    if (page < run.dialogPages) EXPECT_TRUE(img.HasInk(sheet.m_sizePage.cy - 2400, sheet.m_sizePage.cy - 720)) << page;
  }
}

TEST(PrintPages, BoxesAndPages) {
  CBPrintData data;
  DWORD_PTR a = 1, b = 2, c = 3, e = 4;
  data.m_boxes = {{a, 0, 5, 0}, {b, -1, 0, 0}, {c, 5, 1, 0}, {e, 6, 12, 0}};
  struct Case {
    int perPage, breaks, pages;
  } cases[] = {{4, 1, 2 + 1 + 3}, {4, 0, 5}, {12, 1, 3}, {18, 0, 1}, {0, 1, 0}, {0, 0, 0}};
  for (const Case& k : cases) {
    data.m_bPageBreak = k.breaks;
    EXPECT_EQ(data.CountPages(k.perPage), k.pages) << k.perPage << " " << k.breaks;
  }
  // Pages of each box in turn; the empty box has none.
  data.m_bPageBreak = 1;
  data.CountPages(4);
  struct Find {
    int page;
    DWORD_PTR box;
    int within;
  } finds[] = {{0, a, 0}, {1, a, 1}, {2, c, 0}, {3, e, 0}, {5, e, 2}};
  for (const Find& f : finds) {
    int page = f.page;
    const CBPrintData::BoxEntry* found = data.FindPageCab(page);
    ASSERT_NE(found, nullptr) << f.page;
    EXPECT_EQ(found->box, f.box) << f.page;
    EXPECT_EQ(page, f.within) << f.page;
  }
  int past = 6;
  EXPECT_EQ(data.FindPageCab(past), nullptr);
}
