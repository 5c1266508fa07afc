#include "PageThumbnail.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"
#include "PageManageDlg.h"

namespace {

const COLORREF kBody = RGB(173, 203, 247);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kSelection = RGB(0, 255, 0);
const char* const kSemaphoreName = "preview_count";

void MakeFont(CFont& font, int points) {
  LOGFONT lf = {};
  lf.lfHeight = MulDiv(points, -96, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  strcpy(lf.lfFaceName, "ＭＳ ゴシック");
  font.CreateFontIndirect(&lf);
}

}  // namespace

// ---- images ------------------------------------------------------------------------------

BOOL CThumbImage::Create(int w, int h) {
  Release();
  if (w < 1 || h < 1) return FALSE;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    Release();
    return FALSE;
  }
  dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    Release();
    return FALSE;
  }
  previous = SelectObject(dc, bitmap);
  width = w;
  height = h;
  return TRUE;
}

void CThumbImage::Release() {
  if (dc) {
    if (previous) SelectObject(dc, previous);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  dc = nullptr;
  bitmap = nullptr;
  previous = nullptr;
  bits = nullptr;
  width = height = 0;
}

COLORREF CThumbImage::Pixel(int x, int y) const {
  if (!bits || x < 0 || y < 0 || x >= width || y >= height) return 0;
  GdiFlush();
  int stride = (width * 3 + 3) & ~3;
  // Bottom-up rows.
  const BYTE* p = (const BYTE*)bits + (height - 1 - y) * stride + x * 3;
  return RGB(p[2], p[1], p[0]);
}

// ---- the loader's work ------------------------------------------------------------------

// What a loader works on: its own page copy and sizes. The entry and the
// thread share it; the entry's pointer is cleared (under the lock) when the
// entry lets the loader go, after which the thread hands nothing back.
struct CThumbJob {
  std::mutex lock;
  CPageThumbnail* entry = nullptr;
  std::atomic<int> cancel{0};
  CPageListObject* pageCopy = nullptr;
  int thumbWidth = 0, thumbHeight = 0;
  ~CThumbJob() {
    if (pageCopy) {
      pageCopy->Children().RemoveAll(TRUE);
      delete pageCopy;
    }
  }
  BOOL DrawPage(CThumbImage& target);
  BOOL DrawCard(CCardObject* card, CDC* pDC, const CRect& rc, double dpi);
  void Render();
};

namespace {
// Loader threads of the process, let go ones included, until they are
// joined. A loader's count of work done says nothing of its thread: after
// the routine returns, the thread still frees its thread object and its
// thread-local state (the layer's and the graphics library's), and a
// program that ended meanwhile would free what that clean-up uses. So the
// end waits for the threads themselves: their handles are signalled once a
// thread has wholly ended.
std::mutex g_loadersLock;
std::vector<CWinThread*> g_loaders;

// Frees the objects of loaders that have ended (with the lock held).
void ReapEndedLoaders() {
  auto ended = [](CWinThread* th) {
    if (::WaitForSingleObject(th->m_hThread, 0) != WAIT_OBJECT_0) return false;
    delete th;
    return true;
  };
  g_loaders.erase(std::remove_if(g_loaders.begin(), g_loaders.end(), ended), g_loaders.end());
}

// A program that did not wait for its loaders before it ended waits here.
struct LoadersAtExit {
  ~LoadersAtExit() { CPageThumbnail::WaitForAllLoaders(); }
} g_loadersAtExit;
}  // namespace

void CPageThumbnail::WaitForAllLoaders() {
  for (;;) {
    std::vector<CWinThread*> running;
    {
      std::lock_guard<std::mutex> l(g_loadersLock);
      running.swap(g_loaders);
    }
    if (running.empty()) return;
    for (CWinThread* th : running) {
      ::WaitForSingleObject(th->m_hThread, INFINITE);
      delete th;
    }
  }
}

// A card as the album shows it: its colour, then every object in stacking
// order, empty photo frames with their placeholder and texts with their
// items; photos are loaded at this resolution only while they are drawn.
BOOL CThumbJob::DrawCard(CCardObject* card, CDC* pDC, const CRect& rc, double dpi) {
  pDC->FillSolidRect(rc, card->GetColor());
  const CPoint origin = rc.TopLeft();
  for (int i = 0; i < card->GetCount(); ++i) {
    if (cancel) return FALSE;
    CComDataObject* o = card->GetObject(i);
    if (!o) continue;
    o->Draw(pDC, dpi, &origin);
    o->FreeImage();
  }
  return TRUE;
}

BOOL CThumbJob::DrawPage(CThumbImage& target) {
  CThumbImage work;
  if (cancel || !work.Create(target.width * 4, target.height * 4)) return FALSE;
  CDC* pDC = CDC::FromHandle(work.dc);
  CRect all(0, 0, work.width, work.height);
  pDC->FillSolidRect(all, kBody);
  if (cancel) return FALSE;
  // The paper fitted and centred, its cards in equal parts of it; the work
  // stops between cards and between objects once cancelled.
  CPageObject* page = pageCopy->GetPage(0);
  const AlbumState& st = GetAlbumState();
  double pw = st.paperWidthCm / 2.54, ph = st.paperHeightCm / 2.54;
  if (page && pw > 0 && ph > 0) {
    int fw = all.Width(), fh = (int)(all.Width() * ph / pw);
    if (fh > all.Height()) {
      fh = all.Height();
      fw = (int)(all.Height() * pw / ph);
    }
    CRect fitted(all.Width() / 2 - fw / 2, all.Height() / 2 - fh / 2, 0, 0);
    fitted.right = fitted.left + fw;
    fitted.bottom = fitted.top + fh;
    const double dpi = fw / pw;
    int columns = std::max(1, page->GetColumns()), rows = std::max(1, page->GetRows());
    int w = fw / columns, h = fh / rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        if (cancel) return FALSE;
        CCardObject* card = page->GetCard(c + r * columns);
        if (!card) continue;
        CRect cr(fitted.left + c * w, fitted.top + r * h, fitted.left + (c + 1) * w, fitted.top + (r + 1) * h);
        if (!DrawCard(card, pDC, cr, dpi)) return FALSE;
      }
  }
  if (cancel) return FALSE;
  GdiFlush();
  SetStretchBltMode(target.dc, GetAlbumState().halftone ? HALFTONE : COLORONCOLOR);
  SetBrushOrgEx(target.dc, 0, 0, nullptr);
  StretchBlt(target.dc, 0, 0, target.width, target.height, work.dc, 0, 0, work.width, work.height, SRCCOPY);
  GdiFlush();
  return TRUE;
}

void CThumbJob::Render() {
  std::unique_ptr<CThumbImage> image;
  if (!cancel) {
    // A slot of ten, looking every 100 ms whether to give up. The thread
    // opens the named semaphore itself: the entry may be gone before it
    // gives the slot back.
    CSemaphore slots(10, 10, kSemaphoreName);
    BOOL held = FALSE;
    while (!cancel && !(held = slots.Lock(100))) {
    }
    if (held) {
      if (!cancel) {
        if (CPageThumbnail::DrawingHook()) CPageThumbnail::DrawingHook()();
        image.reset(new CThumbImage);
        if (!image->Create(thumbWidth, thumbHeight) || !DrawPage(*image)) image.reset();
      }
      slots.Unlock();
    }
  }
  // Handed back only to an entry that still waits for it; a cancelled or
  // failed rendering leaves the thumbnail not ready.
  std::lock_guard<std::mutex> l(lock);
  if (!entry) return;
  if (!cancel && image) {
    delete entry->m_pThumbImage;
    entry->m_pThumbImage = image.release();
    entry->m_ready = 1;
  }
  entry->m_running = 0;
  // Windows belong to the painting thread: the owner is asked to invalidate
  // the cell there.
  if (entry->m_pOwner) {
    HWND owner = entry->m_pOwner->GetSafeHwnd();
    if (owner) ::PostMessage(owner, CPageManageDlg::kThumbnailReady, (WPARAM)entry->m_page, 0);
  }
}

// ---- the entry ---------------------------------------------------------------------------

std::function<void()>& CPageThumbnail::DrawingHook() {
  static std::function<void()> hook;
  return hook;
}

CPageThumbnail::CPageThumbnail() {
  MakeFont(m_numberFont, 12);
  MakeFont(m_smallFont, 9);
  m_pSemaphore = new CSemaphore(10, 10, kSemaphoreName);
  m_pSlot = new CSingleLock(m_pSemaphore, FALSE);
}

CPageThumbnail::~CPageThumbnail() {
  Stop();
  m_numberFont.DeleteObject();
  m_smallFont.DeleteObject();
  ReleaseImages();
  if (m_pSlot) m_pSlot->Unlock();
  delete m_pSlot;
  delete m_pSemaphore;
}

void CPageThumbnail::SetCell(CPageManageDlg* pOwner, int left, int top, int right, int bottom) {
  m_cell.SetRect(left, top, right, bottom);
  if (m_placed) return;
  m_pOwner = pOwner;
  m_ready = 0;
  m_pCellImage = nullptr;
  m_pThumbImage = nullptr;
  m_placed = TRUE;
}

void CPageThumbnail::ReleaseImages() {
  delete m_pCellImage;
  m_pCellImage = nullptr;
  delete m_pThumbImage;
  m_pThumbImage = nullptr;
}

void CPageThumbnail::Stop() {
  if (!m_job) return;
  {
    std::lock_guard<std::mutex> l(m_job->lock);
    m_job->cancel = 1;
    m_job->entry = nullptr;
  }
  m_job.reset();
  m_running = 0;
}

CString CPageThumbnail::PlaceholderText() const { return m_cellWidth >= 96 ? "読込中..." : "..."; }

void CPageThumbnail::Show(CDC* pDC) {
  if (!m_ready) {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_running) {
      m_job.reset();  // a finished loader's work
      CPageListObject* pages = m_pOwner && m_pOwner->Host() ? m_pOwner->Host()->GetPages() : nullptr;
      CPageObject* page = pages ? pages->GetPage(m_page - 1) : nullptr;
      if (page) {
        auto job = std::make_shared<CThumbJob>();
        job->entry = this;
        job->pageCopy = new CPageListObject;
        CPageObject* copy = page->Clone();
        copy->SetNumber(0);
        job->pageCopy->Children().Add(copy);
        job->thumbWidth = m_thumbWidth;
        job->thumbHeight = m_thumbHeight;
        m_job = job;
        m_running = 1;
        // Started held, so that its object stays ours until joined.
        auto* param = new std::shared_ptr<CThumbJob>(job);
        CWinThread* th = AfxBeginThread(PageThumbnailProc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (!th) {
          delete param;
          m_job.reset();
          m_running = 0;
        } else {
          th->m_bAutoDelete = FALSE;
          std::lock_guard<std::mutex> l(g_loadersLock);
          ReapEndedLoaders();
          g_loaders.push_back(th);
          th->ResumeThread();
        }
      }
    }
  }
  DrawCell(pDC);
}

UINT CPageThumbnail::PageThumbnailProc(LPVOID pParam) {
  if (!pParam) return (UINT)-1;
  {
    std::unique_ptr<std::shared_ptr<CThumbJob>> job((std::shared_ptr<CThumbJob>*)pParam);
    (*job)->Render();
  }
  return 0;
}

void CPageThumbnail::DrawCell(CDC* pDC) {
  if (!pDC) return;
  int current = m_pOwner && m_pOwner->Host() ? m_pOwner->Host()->GetCurrentPage() : 0;
  BOOL isCurrent = current == m_page;
  auto* cell = new CThumbImage;
  if (!cell->Create(m_cellWidth, m_cellHeight)) {
    delete cell;
    return;
  }
  delete m_pCellImage;
  m_pCellImage = cell;
  CDC* dc = CDC::FromHandle(cell->dc);
  dc->FillSolidRect(0, 0, m_cellWidth, m_cellHeight, RGB(255, 255, 255));
  CRect body(0, 0, m_cellWidth - 4, m_cellHeight - 4);
  {
    CBrush shadow(kShadow), blue(kBody);
    CPen none(PS_NULL, 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&none);
    CBrush* oldBrush = dc->SelectObject(&shadow);
    CRect s = body;
    s.OffsetRect(5, 5);
    dc->RoundRect(&s, CPoint(5, 5));
    dc->SelectObject(&blue);
    dc->RoundRect(&body, CPoint(5, 5));
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  if (m_ready && m_pThumbImage) {
    ::BitBlt(cell->dc, 10, 10, m_thumbWidth, m_thumbHeight, m_pThumbImage->dc, 0, 0, SRCCOPY);
  } else {
    CRect r(10, 10, 10 + m_thumbWidth, 10 + m_thumbHeight);
    dc->FillSolidRect(&r, RGB(255, 255, 255));
    CFont* old = dc->SelectObject(m_cellWidth <= 96 ? &m_smallFont : &m_numberFont);
    CString text = PlaceholderText();
    CSize ts = dc->GetTextExtent(text);
    dc->SetBkMode(TRANSPARENT);
    dc->TextOut(10 + m_thumbWidth / 2 - ts.cx / 2, m_thumbHeight / 2 - ts.cy / 2 + 10, text);
    dc->SelectObject(old);
  }
  CThumbImage shown;
  if (!shown.Create(m_cellWidth, m_cellHeight)) return;
  CDC* sdc = CDC::FromHandle(shown.dc);
  ::BitBlt(shown.dc, 0, 0, m_cellWidth, m_cellHeight, cell->dc, 0, 0, SRCCOPY);
  if (m_selected) {
    CBrush green(kSelection);
    CRgn rgn;
    rgn.CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, 5, 5);
    sdc->FrameRgn(&rgn, &green, 4, 4);
  }
  CFont* old = sdc->SelectObject(&m_numberFont);
  CString number;
  number.Format("%3d", m_page);
  CSize box = sdc->GetTextExtent("999"), ts = sdc->GetTextExtent(number);
  int left = (m_cellWidth - 5) / 2 - box.cx / 2, top = m_thumbHeight + 15;
  CRect nr(left - 1, top - 1, left + box.cx + 1, top + box.cy + 1);
  sdc->FillSolidRect(&nr, ::GetSysColor(isCurrent ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  CBrush black(RGB(0, 0, 0));
  sdc->FrameRect(&nr, &black);
  sdc->SetBkMode(TRANSPARENT);
  sdc->SetTextColor(::GetSysColor(isCurrent ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  sdc->TextOut((m_cellWidth - 5) / 2 - ts.cx / 2, top + box.cy / 2 - ts.cy / 2, number);
  sdc->SelectObject(old);
  ::BitBlt(pDC->GetSafeHdc(), m_cell.left, m_cell.top, m_cellWidth, m_cellHeight, shown.dc, 0, 0, SRCCOPY);
}
