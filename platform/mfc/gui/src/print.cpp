// Printing: printer DCs over QPrinter (PDF files or CUPS printers), the
// print information of a job and the view's print loop.
//
// A printer DC draws each page into a page-sized image at the printer's
// resolution (the library's DCs all paint into images, so every drawing
// call works unchanged); EndPage hands the finished page to QPrinter. For
// a PDF file the page's text goes along as text, laid invisibly over the
// same places of the image: the file looks as printed, and its text can be
// searched, copied and extracted. A printer gets its pages as they were
// drawn (vector lines and text, photos as images at no more than the page's
// resolution), unless a page draws with raster operations (XOR, NOT), which
// only its image shows: that page goes as the image with its text over it.
#include "internal.h"
#include <afxdlgs.h>
#include <afxtesthook.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPicture>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace afxq;

namespace {

const int kPdfDpi = 300;

struct PrintJob {
  QString device;       // CUPS printer name, or empty for PDF
  QString output;       // PDF file (empty: to the printer)
  int dpi = kPdfDpi;
  QSize page;           // full page, pixels at dpi
  QRect printable;      // printable area inside the page
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QPainter> painter;
  bool inDoc = false, inPage = false;
  int pages = 0;
  int copies = 1;       // a printer's copies (a file is written once)
  int paperCode = 0;    // DMPAPER_* chosen in a print dialog (0: the default)
  int orientation = 0;  // DMORIENT_* chosen in a print dialog (0: the default)
  std::vector<DrawnText> texts;  // the text of the page being drawn
  // A printer's page is also drawn as it is drawn (lines, text, photos as
  // images) into its vector copy, which is what the printer gets; a page
  // with raster operations goes as its image, with its text over it.
  std::unique_ptr<QPicture> vectorPage;
  std::unique_ptr<QPainter> vectorPainter;
  bool rasterOnly = false;
  // A preview keeps each finished page, reduced, instead of writing it.
  bool preview = false;
  struct PreviewPage {
    QByteArray jpeg;
    bool blank = true;
  };
  std::map<int, PreviewPage> previewPages;  // by place in the preview, from 0
  int previewSlot = -1;                     // where the next page goes (-1: after the last)
  // A printer's job is written as PDF, as the PDF writer writes it (page
  // images with their text), into a private folder, and handed to the
  // printing system whole at the end.
  std::unique_ptr<QTemporaryDir> spoolDir;
  QString spool;
  QString docName;
};

// The longer side of a preview page, in pixels.
const int kPreviewSide = 1100;

std::mutex g_jobsMutex;
std::map<HDC, std::unique_ptr<PrintJob>>& Jobs() {
  static std::map<HDC, std::unique_ptr<PrintJob>> jobs;
  return jobs;
}
// The job of a printer DC. A DC deleted without AfxDeletePrinterDC no longer
// holds the job's page bitmap (a new DC may even have its address): its job
// is dropped here.
PrintJob* JobOf(HDC h) {
  std::unique_ptr<PrintJob> stale;
  {
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    auto it = Jobs().find(h);
    if (it == Jobs().end()) return nullptr;
    if (::GetCurrentObject(h, OBJ_BITMAP) == it->second->bitmap) return it->second.get();
    stale = std::move(it->second);
    Jobs().erase(it);
  }
  if (stale->painter && stale->painter->isActive()) stale->painter->end();
  ::DeleteObject(stale->bitmap);
  return nullptr;
}

// Keeps the text a printer DC draws on its page.
void KeepPageText(HDC hdc, const DrawnText& text) {
  PrintJob* job = JobOf(hdc);
  if (job && job->inPage) job->texts.push_back(text);
}

// Lays a page's text over its image, where the image shows it: in ink that
// does not show for a PDF file, whose readers find it there; for a printer
// queue in the ink it was drawn in, as glyphs over their own picture, since
// the printing system's converters drop text that does not show.
void DrawPageText(QPainter& painter, const std::vector<DrawnText>& texts, bool visible) {
  painter.save();
  painter.setPen(QColor(0, 0, 0, 0));
  for (const DrawnText& t : texts) {
    if (visible) painter.setPen(t.color);
    // Text its clip hides entirely is not on the page (readers of the file
    // would find it all the same).
    QRectF box = QFontMetricsF(t.font).boundingRect(t.text).translated(t.baseline);
    if (t.clipped && !t.clip.intersects(box.toAlignedRect())) continue;
    if (t.clipped)
      painter.setClipRegion(t.clip);
    else
      painter.setClipping(false);
    painter.setFont(t.font);
    painter.drawText(t.baseline, t.text);
  }
  painter.restore();
}

bool IsPdfName(const QString& d) { return d.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0; }

// The paper and orientation chosen for the printers: NX_PRINTER_PAPER (A4,
// A3, B4, B5 of the Japanese series, Letter) and NX_PRINTER_ORIENTATION
// (portrait, landscape). Unset or unknown: the printer's own.
bool ChosenPaper(QPageSize& size) {
  const char* env = std::getenv("NX_PRINTER_PAPER");
  if (!env || !*env) return false;
  static const struct {
    const char* name;
    QPageSize::PageSizeId id;
  } papers[] = {{"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"B4", QPageSize::JisB4}, {"B5", QPageSize::JisB5},
                {"LETTER", QPageSize::Letter}};
  QString name = QString::fromUtf8(env).trimmed().toUpper();
  for (const auto& p : papers)
    if (name == QLatin1String(p.name)) {
      size = QPageSize(p.id);
      return true;
    }
  return false;
}

QPageLayout::Orientation ChosenOrientation() {
  return afxq::DefaultOrientation() == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Page geometry of a printer: A4 for PDF, the printer's default page
// otherwise, unless a paper is chosen; turned for landscape.
void SetUpGeometry(PrintJob* job) {
  QPageSize size(QPageSize::A4);
  if (!job->device.isEmpty()) {
    QPrinterInfo info = QPrinterInfo::printerInfo(job->device);
    if (!info.isNull()) size = info.defaultPageSize();
    QPrinter probe(info, QPrinter::HighResolution);
    // Each page is an image in memory: beyond 600 dpi it would take
    // hundreds of megabytes for nothing a photo print shows.
    if (probe.resolution() > 0) job->dpi = std::min(probe.resolution(), 600);
  }
  // A paper chosen in a print dialog wins over the defaults.
  QPageSize::PageSizeId chosen = job->paperCode > 0 ? QPageSize::id(job->paperCode) : QPageSize::Custom;
  if (chosen != QPageSize::Custom)
    size = QPageSize(chosen);
  else
    ChosenPaper(size);
  QPageLayout::Orientation orientation = job->orientation == DMORIENT_LANDSCAPE  ? QPageLayout::Landscape
                                         : job->orientation == DMORIENT_PORTRAIT ? QPageLayout::Portrait
                                                                                 : ChosenOrientation();
  QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0));
  job->page = layout.fullRectPixels(job->dpi).size();
  job->printable = QRect(QPoint(0, 0), job->page);
}

}  // namespace

namespace afxq {

bool IsPdfDevice(const QString& device) { return IsPdfName(device); }

QString QueueOf(const QString& device) {
  if (device.endsWith(QueueMark())) return device.left(device.size() - QueueMark().size());
  return device;
}

QString ListedQueueName(const QString& queue) { return IsPdfName(queue) ? queue + QueueMark() : queue; }

// A test's own printer queue, and the program its jobs go to.
bool IsTestQueue(const QString& queue, QString* program = nullptr) {
  AfxTestHook* hook = AfxTestHook::Current();
  if (!hook || hook->PrinterQueue().empty() || queue != QString::fromStdString(hook->PrinterQueue())) return false;
  if (program) *program = QString::fromStdString(hook->PrinterQueueProgram());
  return true;
}

bool SendToQueue(const QString& queue, const QString& file, const QString& title, int copies) {
  // The printing system's own client, by its full path with an argument
  // list (no shell).
  QString lp = QStringLiteral("/usr/bin/lp");
  IsTestQueue(queue, &lp);
  QStringList args{"-d", queue, "-n", QString::number(std::max(1, copies))};
  if (!title.isEmpty()) args << "-t" << title;
  args << "--" << file;
  QProcess run;
  run.start(lp, args);
  if (!run.waitForStarted(10000)) return false;
  if (!run.waitForFinished(120000)) {
    run.kill();
    return false;
  }
  return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

QString DefaultPrinterDevice() {
  if (const char* env = std::getenv("NX_PRINTER"))
    if (*env) return QString::fromUtf8(env);
  QString def = QPrinterInfo::defaultPrinterName();
  return def.isEmpty() ? QStringLiteral("PDF") : ListedQueueName(def);
}

int DefaultPaperCode(const QString& device) {
  QPageSize size(QPageSize::A4);
  if (!IsPdfName(device)) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QueueOf(device));
    if (!info.isNull() && info.defaultPageSize().isValid()) size = info.defaultPageSize();
  }
  ChosenPaper(size);
  return size.windowsId() > 0 ? size.windowsId() : DMPAPER_A4;
}

int DefaultOrientation() {
  const char* env = std::getenv("NX_PRINTER_ORIENTATION");
  return env && QString::fromUtf8(env).trimmed().toLower() == QLatin1String("landscape") ? DMORIENT_LANDSCAPE
                                                                                         : DMORIENT_PORTRAIT;
}

}  // namespace afxq

// ---------------------------------------------------------------------------
// Printer DCs

HDC AFXAPI AfxCreatePrinterDC(LPCTSTR lpszDevice, LPCTSTR lpszOutputFile) {
  return afxq::CreatePrinterDCFor(lpszDevice && *lpszDevice ? Q(lpszDevice) : QString(),
                                  lpszOutputFile ? Q(lpszOutputFile) : QString(), 0, 0, 1);
}

HDC afxq::CreatePrinterDCFor(const QString& deviceName, const QString& output, int paperCode, int orientation,
                             int copies) {
  EnsureApplication();
  SetTextListener(KeepPageText);
  QString device = deviceName.isEmpty() ? DefaultPrinterDevice() : deviceName;
  auto job = std::make_unique<PrintJob>();
  job->paperCode = paperCode;
  job->orientation = orientation;
  job->copies = std::max(1, copies);
  if (!IsPdfName(device)) {
    QString queue = QueueOf(device);
    if (!IsTestQueue(queue) && !QPrinterInfo::availablePrinterNames().contains(queue)) return nullptr;
    job->device = queue;
  }
  job->output = output;
  SetUpGeometry(job.get());
  HDC hdc = ::CreateCompatibleDC(nullptr);
  if (!hdc) return nullptr;
  job->bitmap = ::CreateCompatibleBitmap(hdc, job->page.width(), job->page.height());
  if (!job->bitmap) {
    ::DeleteDC(hdc);
    return nullptr;
  }
  job->oldBitmap = ::SelectObject(hdc, job->bitmap);
  if (QImage* img = BitmapImage(job->bitmap)) img->fill(Qt::white);
  std::lock_guard<std::mutex> lock(g_jobsMutex);
  Jobs()[hdc] = std::move(job);
  return hdc;
}

BOOL AFXAPI AfxSetPrinterOutput(HDC hDC, LPCTSTR lpszOutputFile) {
  PrintJob* job = JobOf(hDC);
  if (!job || job->inDoc) return FALSE;
  job->output = lpszOutputFile ? Q(lpszOutputFile) : QString();
  return TRUE;
}

BOOL AFXAPI AfxResetPrinterDC(HDC hDC, const DEVMODE* pDevMode) {
  PrintJob* job = JobOf(hDC);
  if (!job || job->inDoc || !pDevMode) return FALSE;
  const DEVMODE& dm = *pDevMode;
  int paper = job->paperCode, orientation = job->orientation;
  if ((dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize > 0 && QPageSize::id(dm.dmPaperSize) != QPageSize::Custom)
    paper = dm.dmPaperSize;
  if ((dm.dmFields & DM_ORIENTATION) && (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE))
    orientation = dm.dmOrientation;
  if ((dm.dmFields & DM_COPIES) && dm.dmCopies > 0) job->copies = dm.dmCopies;
  if (paper == job->paperCode && orientation == job->orientation) return TRUE;
  QSize oldPage = job->page;
  job->paperCode = paper;
  job->orientation = orientation;
  SetUpGeometry(job);
  if (job->page == oldPage) return TRUE;
  HBITMAP bitmap = ::CreateCompatibleBitmap(hDC, job->page.width(), job->page.height());
  if (!bitmap) return FALSE;
  ::SelectObject(hDC, bitmap);
  ::DeleteObject(job->bitmap);
  job->bitmap = bitmap;
  if (QImage* img = BitmapImage(bitmap)) img->fill(Qt::white);
  return TRUE;
}

BOOL AFXAPI AfxSetPrinterPreview(HDC hDC, BOOL bPreview) {
  PrintJob* job = JobOf(hDC);
  if (!job || job->inDoc) return FALSE;
  job->preview = bPreview != FALSE;
  job->previewPages.clear();
  return TRUE;
}

int AFXAPI AfxPrinterPreviewPages(HDC hDC) {
  PrintJob* job = JobOf(hDC);
  return job && job->preview ? (int)job->previewPages.size() : 0;
}

BOOL AFXAPI AfxIsPrinterDC(HDC hDC) { return JobOf(hDC) != nullptr; }
BOOL AFXAPI AfxIsPdfPrinterDC(HDC hDC) {
  PrintJob* job = JobOf(hDC);
  return job && job->device.isEmpty();
}

void AFXAPI AfxDeletePrinterDC(HDC hDC) {
  std::unique_ptr<PrintJob> job;
  {
    std::lock_guard<std::mutex> lock(g_jobsMutex);
    auto it = Jobs().find(hDC);
    if (it == Jobs().end()) return;
    job = std::move(it->second);
    Jobs().erase(it);
  }
  if (job->painter && job->painter->isActive()) job->painter->end();
  ::SelectObject(hDC, job->oldBitmap);
  ::DeleteObject(job->bitmap);
}

BOOL AFXAPI AfxPrinterDeviceCaps(HDC hDC, int nIndex, int* pValue) {
  PrintJob* job = JobOf(hDC);
  if (!job || !pValue) return FALSE;
  int v = 0;
  switch (nIndex) {
    case TECHNOLOGY: v = DT_RASPRINTER; break;
    case HORZRES: v = job->printable.width(); break;
    case VERTRES: v = job->printable.height(); break;
    case HORZSIZE: v = MulDiv(job->printable.width(), 254, job->dpi * 10); break;
    case VERTSIZE: v = MulDiv(job->printable.height(), 254, job->dpi * 10); break;
    case LOGPIXELSX: case LOGPIXELSY: v = job->dpi; break;
    case PHYSICALWIDTH: v = job->page.width(); break;
    case PHYSICALHEIGHT: v = job->page.height(); break;
    case PHYSICALOFFSETX: v = job->printable.left(); break;
    case PHYSICALOFFSETY: v = job->printable.top(); break;
    case BITSPIXEL: v = 24; break;
    case PLANES: v = 1; break;
    case NUMCOLORS: v = -1; break;
    case ASPECTX: case ASPECTY: v = job->dpi; break;
    case ASPECTXY: v = (int)(job->dpi * 1.41421356); break;
    case RASTERCAPS: v = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB; break;
    default: return FALSE;  // the DC's own answer
  }
  *pValue = v;
  return TRUE;
}

int AFXAPI AfxPrinterStartDoc(HDC hDC, LPCTSTR lpszDocName) {
  PrintJob* job = JobOf(hDC);
  if (!job || job->inDoc) return SP_ERROR;
  if (job->preview) {
    job->previewPages.clear();
    job->inDoc = true;
    job->pages = 0;
    return 1;
  }
  if (job->device.isEmpty() && job->output.isEmpty()) return SP_ERROR;  // PDF needs a file
  if (job->device.isEmpty()) {
    job->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setOutputFileName(job->output);
  } else {
    job->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(job->device), QPrinter::HighResolution);
    // Printing to a file from a real printer writes PDF as well; printing
    // to the printer writes the same PDF into the private spool folder.
    QString file = job->output;
    if (file.isEmpty()) {
      job->spoolDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/nxprint-XXXXXX");
      if (!job->spoolDir->isValid()) {
        job->spoolDir.reset();
        job->printer.reset();
        return SP_ERROR;
      }
      job->spool = job->spoolDir->filePath("job.pdf");
      file = job->spool;
    }
    job->printer->setOutputFormat(QPrinter::PdfFormat);
    job->printer->setOutputFileName(file);
  }
  job->printer->setResolution(job->dpi);
  if (!job->device.isEmpty() && job->output.isEmpty()) job->printer->setCopyCount(std::max(1, job->copies));
  job->printer->setFullPage(true);
  job->printer->setPageLayout(QPageLayout(QPageSize(QSizeF(job->page.width() * 72.0 / job->dpi,
                                                           job->page.height() * 72.0 / job->dpi),
                                                    QPageSize::Point),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  if (lpszDocName) job->printer->setDocName(Q(lpszDocName));
  job->docName = lpszDocName ? Q(lpszDocName) : QString();
  job->painter = std::make_unique<QPainter>();
  if (!job->painter->begin(job->printer.get())) {
    job->painter.reset();
    job->printer.reset();
    return SP_ERROR;
  }
  job->inDoc = true;
  job->pages = 0;
  return 1;
}

int AFXAPI AfxPrinterStartPage(HDC hDC) {
  PrintJob* job = JobOf(hDC);
  if (!job || !job->inDoc || job->inPage) return SP_ERROR;
  if (QImage* img = BitmapImage(job->bitmap)) img->fill(Qt::white);
  job->texts.clear();
  if (!job->preview && !job->device.isEmpty()) {
    job->vectorPage = std::make_unique<QPicture>();
    job->vectorPainter = std::make_unique<QPainter>();
    job->rasterOnly = !job->vectorPainter->begin(job->vectorPage.get());
    if (!job->rasterOnly) {
      job->vectorPainter->fillRect(QRect(QPoint(0, 0), job->page), Qt::white);
      SetVectorPage(hDC, job->vectorPainter.get(), &job->rasterOnly);
    }
  }
  job->inPage = true;
  return 1;
}

int AFXAPI AfxPrinterEndPage(HDC hDC) {
  PrintJob* job = JobOf(hDC);
  if (!job || !job->inPage) return SP_ERROR;
  QImage* img = BitmapImage(job->bitmap);
  if (!img) return SP_ERROR;
  if (job->preview) {
    QImage small = img->scaled(QSize(kPreviewSide, kPreviewSide), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    PrintJob::PreviewPage page;
    for (int y = 0; y < small.height() && page.blank; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
      for (int x = 0; x < small.width(); ++x)
        if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
          page.blank = false;
          break;
        }
    }
    QBuffer buffer(&page.jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", 90);
    int slot = job->previewSlot >= 0 ? job->previewSlot
                                     : (job->previewPages.empty() ? 0 : job->previewPages.rbegin()->first + 1);
    job->previewPages[slot] = std::move(page);
    job->previewSlot = -1;
    job->texts.clear();
    ++job->pages;
    job->inPage = false;
    return 1;
  }
  SetVectorPage(hDC, nullptr, nullptr);
  if (job->vectorPainter) job->vectorPainter->end();
  bool vector = job->vectorPage && !job->rasterOnly;
  if (job->pages > 0 && !job->printer->newPage()) return SP_ERROR;
  if (vector) {
    // A picture is played scaled from its own resolution to the device's;
    // the page's copy holds the page's pixels, so it is scaled back.
    QPainter& p = *job->painter;
    p.save();
    p.scale((qreal)job->vectorPage->logicalDpiX() / p.device()->logicalDpiX(),
            (qreal)job->vectorPage->logicalDpiY() / p.device()->logicalDpiY());
    p.drawPicture(0, 0, *job->vectorPage);
    p.restore();
  } else {
    QRect target(QPoint(0, 0), job->page);
    job->painter->drawImage(target, *img);
    DrawPageText(*job->painter, job->texts, !job->spool.isEmpty());
  }
  job->vectorPainter.reset();
  job->vectorPage.reset();
  job->texts.clear();
  ++job->pages;
  job->inPage = false;
  return 1;
}

int AFXAPI AfxPrinterEndDoc(HDC hDC) {
  PrintJob* job = JobOf(hDC);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->inPage) AfxPrinterEndPage(hDC);
  if (job->preview) {
    job->inDoc = false;
    return 1;
  }
  bool ok = job->painter->end();
  job->painter.reset();
  job->printer.reset();
  job->inDoc = false;
  if (ok && !job->spool.isEmpty()) ok = afxq::SendToQueue(job->device, job->spool, job->docName, job->copies);
  job->spool.clear();
  job->spoolDir.reset();
  return ok ? 1 : SP_ERROR;
}

int AFXAPI AfxPrinterAbortDoc(HDC hDC) {
  PrintJob* job = JobOf(hDC);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->preview) {
    job->previewPages.clear();
    job->inDoc = job->inPage = false;
    return 1;
  }
  SetVectorPage(hDC, nullptr, nullptr);
  job->vectorPainter.reset();
  job->vectorPage.reset();
  if (job->painter) job->painter->end();
  job->painter.reset();
  if (job->printer) job->printer->abort();
  job->printer.reset();
  job->inDoc = job->inPage = false;
  // An aborted PDF is not left as if it were complete.
  if (job->device.isEmpty() && !job->output.isEmpty()) QFile::remove(job->output);
  job->spool.clear();
  job->spoolDir.reset();  // nothing reaches the printer
  return 1;
}

// ---------------------------------------------------------------------------
// CPrintInfo

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)),
      m_bDocObject(FALSE), m_dwFlags(0), m_bPreview(FALSE), m_bDirect(FALSE), m_bContinuePrinting(TRUE),
      m_nCurPage(1), m_nNumPreviewPages(1), m_lpUserData(nullptr), m_rectDraw(0, 0, 0, 0) {
  m_pPD->m_pd.nMinPage = 1;
  m_pPD->m_pd.nMaxPage = 0xFFFF;
  m_pPD->m_pd.nFromPage = 1;
  m_pPD->m_pd.nToPage = 0xFFFF;
  if (m_pPD->m_pd.nCopies == 0) m_pPD->m_pd.nCopies = 1;
}

CPrintInfo::~CPrintInfo() {
  if (m_pPD->m_pd.hDC) {
    AfxDeletePrinterDC(m_pPD->m_pd.hDC);
    ::DeleteDC(m_pPD->m_pd.hDC);
    m_pPD->m_pd.hDC = nullptr;
  }
  delete m_pPD;
}

void CPrintInfo::SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
void CPrintInfo::SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }
UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
UINT CPrintInfo::GetFromPage() const {
  return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? std::max<UINT>(m_pPD->m_pd.nFromPage, GetMinPage()) : GetMinPage();
}
UINT CPrintInfo::GetToPage() const {
  return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? std::min<UINT>(m_pPD->m_pd.nToPage, GetMaxPage()) : GetMaxPage();
}

// ---------------------------------------------------------------------------
// The view's printing

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  CPrintDialog* pd = pInfo->m_pPD;
  // The dialog starts from the program's printer, paper and orientation.
  if (!pd->m_pd.hDevNames || !pd->m_pd.hDevMode) {
    if (pd->m_pd.hDevNames) ::GlobalFree(pd->m_pd.hDevNames);
    if (pd->m_pd.hDevMode) ::GlobalFree(pd->m_pd.hDevMode);
    AfxGetPrinterSettings(&pd->m_pd.hDevNames, &pd->m_pd.hDevMode);
  }
  HDC hdc = nullptr;
  if (pInfo->m_bDirect || pInfo->m_bPreview) {
    // Direct printing and the preview use the program's printer.
    hdc = AfxCreatePrinterDCFromSettings(pd->m_pd.hDevNames, pd->m_pd.hDevMode);
  } else {
    pd->m_pd.Flags |= PD_RETURNDC;
    if (pd->DoModal() != IDOK) return FALSE;
    // What was chosen is the program's printer from now on.
    AfxSetPrinterSettings(pd->m_pd.hDevNames, pd->m_pd.hDevMode);
    hdc = pd->m_pd.hDC;
    pd->m_pd.hDC = nullptr;
    if (!AfxIsPrinterDC(hdc)) {
      if (hdc) ::DeleteDC(hdc);
      hdc = AfxCreatePrinterDCFromSettings(pd->m_pd.hDevNames, pd->m_pd.hDevMode);
    }
  }
  if (!hdc) {
    AfxMessageBox("プリンタが見つかりません。プリンタの設定を確認してください。", MB_ICONEXCLAMATION);
    return FALSE;
  }
  pd->m_pd.hDC = hdc;
  return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

BOOL CView::PrintDocument(CPrintInfo* pInfo) {
  if (!OnPreparePrinting(pInfo)) return FALSE;
  HDC hdc = pInfo->m_pPD->m_pd.hDC;
  if (!hdc) return FALSE;
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  if (title.IsEmpty()) title = "無題";
  // A PDF (or "print to file") needs a file name: the job's, else asked for.
  CString output = pInfo->m_strOutputFile;
  bool toFile = AfxIsPdfPrinterDC(hdc) || (pInfo->m_pPD->m_pd.Flags & PD_PRINTTOFILE);
  if (toFile && output.IsEmpty()) {
    if (pInfo->m_bPreview) {
      QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
      output = A(QDir(dir).filePath(Q(title) + QStringLiteral("-preview.pdf")));
    } else {
      // Offered in the user's documents folder (the home folder without one).
      QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      if (docs.isEmpty() || !QDir(docs).exists()) docs = QDir::homePath();
      CString initial = A(QDir(docs).filePath(Q(title) + QStringLiteral(".pdf")));
      CFileDialog dlg(FALSE, "pdf", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                      "PDF ファイル (*.pdf)|*.pdf||", this);
      if (dlg.DoModal() != IDOK) return FALSE;
      output = dlg.GetPathName();
    }
  }
  if (toFile) AfxSetPrinterOutput(hdc, output);
  if (PrintJob* job = JobOf(hdc)) job->copies = pInfo->m_pPD->GetCopies();

  CDC dc;
  dc.Attach(hdc);
  dc.m_bPrinting = TRUE;
  OnBeginPrinting(&dc, pInfo);
  BOOL ok = TRUE;
  if (AfxPrinterStartDoc(hdc, title) <= 0) {
    OnEndPrinting(&dc, pInfo);
    dc.Detach();
    AfxMessageBox("印刷を開始できませんでした。", MB_ICONEXCLAMATION);
    return FALSE;
  }
  UINT from = pInfo->GetFromPage(), to = pInfo->GetToPage();
  for (pInfo->m_nCurPage = from; pInfo->m_nCurPage <= to && ok; ++pInfo->m_nCurPage) {
    int saved = dc.SaveDC();
    OnPrepareDC(&dc, pInfo);
    if (!pInfo->m_bContinuePrinting) {
      dc.RestoreDC(saved);
      break;
    }
    // The printable area in the view's logical units.
    pInfo->m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&pInfo->m_rectDraw);
    if (AfxPrinterStartPage(hdc) <= 0) {
      ok = FALSE;
    } else {
      OnPrint(&dc, pInfo);
      if (AfxPrinterEndPage(hdc) <= 0) ok = FALSE;
    }
    dc.RestoreDC(saved);
  }
  OnEndPrinting(&dc, pInfo);
  if (ok)
    ok = AfxPrinterEndDoc(hdc) > 0;
  else
    AfxPrinterAbortDoc(hdc);
  dc.Detach();
  if (!ok) AfxMessageBox("印刷中にエラーが発生しました。", MB_ICONEXCLAMATION);
  if (ok) pInfo->m_strOutputFile = output;
  return ok;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  const MSG* msg = GetCurrentMessage();
  if (msg && msg->message == WM_COMMAND && LOWORD(msg->wParam) == ID_FILE_PRINT_DIRECT) info.m_bDirect = TRUE;
  PrintDocument(&info);
}

// The preview is the document printed to a PDF file in the temporary folder
// and opened with the desktop's viewer.
void CView::OnFilePrintPreview() {
  CPrintInfo info;
  info.m_bPreview = TRUE;
  if (!PrintDocument(&info)) return;
  if (!AfxTestHook::IsInstalled())
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(info.m_strOutputFile)));
}

// ---------------------------------------------------------------------------
// The print preview

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CView*) { OnEndPrinting(pDC, pInfo); }

namespace {

std::map<const CView*, CPrintPreviewWnd*>& OpenPreviews() {
  static std::map<const CView*, CPrintPreviewWnd*> previews;
  return previews;
}

// The window: a row of buttons with the page number over the page shown.
class PreviewWidget : public QWidget {
 public:
  explicit PreviewWidget(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
  void Forget() { onClose_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    QWidget::closeEvent(e);
    if (auto f = std::move(onClose_)) {
      onClose_ = nullptr;
      f();
    }
  }

 private:
  std::function<void()> onClose_;
};

}  // namespace

struct CPrintPreviewWnd::Impl {
  QPointer<PreviewWidget> widget;
  QLabel* page = nullptr;
  QLabel* number = nullptr;
  QPushButton *prev = nullptr, *next = nullptr;
  int current = 1;
  UINT first = 1;  // the print information's page of the preview's first page
  int pages = 0;
};

namespace {

// Draws a page of the preview (1 = its first) unless it is drawn already;
// the kept page, or null when it could not be drawn.
const PrintJob::PreviewPage* DrawPreviewPage(CView* view, CDC* dc, CPrintInfo* info, UINT firstPage, int page) {
  HDC hdc = dc->GetSafeHdc();
  PrintJob* job = JobOf(hdc);
  if (!job || !job->preview) return nullptr;
  auto it = job->previewPages.find(page - 1);
  if (it != job->previewPages.end()) return &it->second;
  info->m_nCurPage = firstPage + (UINT)(page - 1);
  int saved = dc->SaveDC();
  view->OnPrepareDC(dc, info);
  info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  dc->DPtoLP(&info->m_rectDraw);
  bool ok = AfxPrinterStartPage(hdc) > 0;
  if (ok) {
    view->OnPrint(dc, info);
    job->previewSlot = page - 1;
    ok = AfxPrinterEndPage(hdc) > 0;
  }
  dc->RestoreDC(saved);
  if (!ok) return nullptr;
  it = job->previewPages.find(page - 1);
  return it == job->previewPages.end() ? nullptr : &it->second;
}

}  // namespace

CPrintPreviewWnd* CPrintPreviewWnd::Of(const CView* pView) {
  auto it = OpenPreviews().find(pView);
  return it == OpenPreviews().end() ? nullptr : it->second;
}

CPrintPreviewWnd::CPrintPreviewWnd(CView* pView, CDC* pDC, CPrintInfo* pInfo)
    : m_pView(pView), m_pDC(pDC), m_pInfo(pInfo), m_pImpl(new Impl) {
  OpenPreviews()[pView] = this;
  // A range of known pages is drawn a page at a time as it is shown; an
  // open-ended one was drawn before.
  m_pImpl->first = pInfo->GetFromPage();
  int drawn = AfxPrinterPreviewPages(pDC->GetSafeHdc());
  m_pImpl->pages = pInfo->GetMaxPage() == 0xFFFF ? drawn : (int)(pInfo->GetToPage() - pInfo->GetFromPage() + 1);
  auto* w = new PreviewWidget([this] {
    // Ending the preview: the view ends its printing, then the print
    // information and its printer DC go with this object.
    OpenPreviews().erase(m_pView);
    AfxPrinterEndDoc(m_pDC->GetSafeHdc());
    m_pView->OnEndPrintPreview(m_pDC, m_pInfo, CPoint(0, 0), m_pView);
    if (m_pImpl->widget) m_pImpl->widget->deleteLater();
    delete this;
  });
  m_pImpl->widget = w;
  w->setWindowTitle(Q("印刷プレビュー"));
  auto* layout = new QVBoxLayout(w);
  auto* bar = new QHBoxLayout;
  m_pImpl->prev = new QPushButton(Q("前ページ(&V)"), w);
  m_pImpl->next = new QPushButton(Q("次ページ(&N)"), w);
  auto* close = new QPushButton(Q("閉じる(&C)"), w);
  m_pImpl->number = new QLabel(w);
  bar->addWidget(m_pImpl->prev);
  bar->addWidget(m_pImpl->next);
  bar->addWidget(m_pImpl->number);
  bar->addStretch(1);
  bar->addWidget(close);
  layout->addLayout(bar);
  auto* area = new QScrollArea(w);
  m_pImpl->page = new QLabel;
  m_pImpl->page->setAlignment(Qt::AlignCenter);
  area->setWidget(m_pImpl->page);
  area->setWidgetResizable(true);
  area->setBackgroundRole(QPalette::Dark);
  layout->addWidget(area, 1);
  QObject::connect(m_pImpl->prev, &QPushButton::clicked, w, [this] { ShowPage(GetCurPage() - 1); });
  QObject::connect(m_pImpl->next, &QPushButton::clicked, w, [this] { ShowPage(GetCurPage() + 1); });
  QObject::connect(close, &QPushButton::clicked, w, [this] { Close(); });
  w->resize(900, 1000);
  ShowPage(1);
  w->show();
}

CPrintPreviewWnd::~CPrintPreviewWnd() {
  if (m_pImpl->widget) m_pImpl->widget->Forget();
  if (m_pDC) {
    m_pDC->Detach();
    delete m_pDC;
  }
  delete m_pInfo;  // deletes the printer DC
  delete m_pImpl;
}

int CPrintPreviewWnd::GetPageCount() const { return m_pImpl->pages; }
int CPrintPreviewWnd::GetCurPage() const { return m_pImpl->current; }

void CPrintPreviewWnd::ShowPage(int nPage) {
  if (m_pImpl->pages == 0) return;
  nPage = std::max(1, std::min(nPage, m_pImpl->pages));
  m_pImpl->current = nPage;
  QImage image;
  if (const PrintJob::PreviewPage* page = DrawPreviewPage(m_pView, m_pDC, m_pInfo, m_pImpl->first, nPage))
    image.loadFromData(page->jpeg, "JPEG");
  m_pImpl->page->setPixmap(QPixmap::fromImage(image));
  CString text;
  text.Format("%d / %d ページ", nPage, m_pImpl->pages);
  m_pImpl->number->setText(Q(text));
  m_pImpl->prev->setEnabled(nPage > 1);
  m_pImpl->next->setEnabled(nPage < m_pImpl->pages);
}

BOOL CPrintPreviewWnd::IsPageBlank(int nPage) const {
  if (nPage < 1 || nPage > m_pImpl->pages) return TRUE;
  const PrintJob::PreviewPage* page = DrawPreviewPage(m_pView, m_pDC, m_pInfo, m_pImpl->first, nPage);
  return page ? page->blank : TRUE;
}

void CPrintPreviewWnd::Close() {
  if (m_pImpl->widget) m_pImpl->widget->close();
}

BOOL CView::DoPrintPreview() {
  // One preview a view: an open one ends first.
  if (CPrintPreviewWnd* open = CPrintPreviewWnd::Of(this)) open->Close();
  auto* info = new CPrintInfo;
  info->m_bPreview = TRUE;
  if (!OnPreparePrinting(info)) {
    delete info;
    return FALSE;
  }
  CPrintDialog* pd = info->m_pPD;
  HDC hdc = pd->m_pd.hDC;
  if (!hdc) {
    hdc = AfxCreatePrinterDCFromSettings(pd->m_pd.hDevNames, pd->m_pd.hDevMode);
    pd->m_pd.hDC = hdc;
  }
  if (!hdc || !AfxSetPrinterPreview(hdc, TRUE)) {
    delete info;
    AfxMessageBox("プリンタが見つかりません。プリンタの設定を確認してください。", MB_ICONEXCLAMATION);
    return FALSE;
  }
  auto* dc = new CDC;
  dc->Attach(hdc);
  dc->m_bPrinting = TRUE;
  OnBeginPrinting(dc, info);
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  BOOL ok = AfxPrinterStartDoc(hdc, title.IsEmpty() ? "無題" : (LPCTSTR)title) > 0;
  UINT from = info->GetFromPage(), to = info->GetToPage();
  if (ok && info->GetMaxPage() == 0xFFFF) {
    // Pages the view counts as it prints them: drawn now, until it stops.
    for (info->m_nCurPage = from; ok && info->m_nCurPage <= to; ++info->m_nCurPage) {
      int saved = dc->SaveDC();
      OnPrepareDC(dc, info);
      if (!info->m_bContinuePrinting) {
        dc->RestoreDC(saved);
        break;
      }
      info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
      dc->DPtoLP(&info->m_rectDraw);
      if (AfxPrinterStartPage(hdc) <= 0) {
        ok = FALSE;
      } else {
        OnPrint(dc, info);
        if (AfxPrinterEndPage(hdc) <= 0) ok = FALSE;
      }
      dc->RestoreDC(saved);
    }
    ok = ok && AfxPrinterPreviewPages(hdc) > 0;
  } else if (ok) {
    // The first page now, to know the printing works; the others as shown.
    ok = from <= to && DrawPreviewPage(this, dc, info, from, 1) != nullptr;
  }
  if (!ok) {
    AfxPrinterAbortDoc(hdc);
    OnEndPrintPreview(dc, info, CPoint(0, 0), this);
    dc->Detach();
    delete dc;
    delete info;
    AfxMessageBox("印刷プレビューを表示できませんでした。", MB_ICONEXCLAMATION);
    return FALSE;
  }
  info->m_nCurPage = from;
  new CPrintPreviewWnd(this, dc, info);
  return TRUE;
}
