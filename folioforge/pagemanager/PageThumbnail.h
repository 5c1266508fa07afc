// One cell of the page manager: its page number and rectangle, the drawing
// of the cell and the page's thumbnail, rendered by a loader thread of its
// own. At most ten loaders of the process draw at a time (the semaphore
// "preview_count"); the others wait, looking every 100 ms whether they
// were cancelled. Loaders render a private copy of the page from the photo
// files and never touch the window: the next paint copies the result. A
// loader that is stopped is let go rather than waited for (it may be in the
// middle of decoding a large photo): it finishes on its own copy and hands
// nothing back.
#pragma once
#include <afxmt.h>
#include <afxwin.h>

#include <atomic>
#include <functional>
#include <memory>

class CPageManageDlg;
class CPageObject;
class CPageListObject;

// A 24-bit image with its memory device context.
struct CThumbImage {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
  int width = 0, height = 0;
  BOOL Create(int w, int h);
  void Release();
  // The colour of a pixel (for checks); 0 outside.
  COLORREF Pixel(int x, int y) const;
  ~CThumbImage() { Release(); }
};

class CPageThumbnail {
 public:
  CPageThumbnail();
  virtual ~CPageThumbnail();

  void SetCell(CPageManageDlg* pOwner, int left, int top, int right, int bottom);
  // Starts the loader when the thumbnail is not ready and draws the cell.
  void Show(CDC* pDC);
  // Cancels a running loader and lets it go: it returns at once, and the
  // loader no longer reaches this entry.
  void Stop();
  // Waits until the thread of every loader of the process, let go or not,
  // has ended, its own clean-up included (the end of the program and tests).
  static void WaitForAllLoaders();
  void ReleaseImages();

  BOOL m_placed = FALSE;
  CRect m_cell;
  CPageManageDlg* m_pOwner = nullptr;
  int m_page = 1;
  BOOL m_selected = FALSE;
  std::atomic<int> m_ready{0};
  CThumbImage* m_pCellImage = nullptr;
  CThumbImage* m_pThumbImage = nullptr;
  int m_thumbWidth = 71, m_thumbHeight = 71;
  int m_cellWidth = 96, m_cellHeight = 116;
  // The text of the cell while it has no thumbnail.
  CString PlaceholderText() const;
  BOOL IsRunning() const { return m_running; }

  // Called while a loader holds its slot, before it draws (tests measure
  // with it how many draw at once).
  static std::function<void()>& DrawingHook();

 private:
  friend struct CThumbJob;
  static UINT PageThumbnailProc(LPVOID pParam);
  void DrawCell(CDC* pDC);

  CFont m_numberFont, m_smallFont;
  // The running loader's work: its page copy, sizes and cancel flag, shared
  // with its thread until the entry lets it go.
  std::shared_ptr<struct CThumbJob> m_job;
  std::atomic<int> m_running{0};
  CCriticalSection m_lock;
  CSemaphore* m_pSemaphore = nullptr;
  CSingleLock* m_pSlot = nullptr;
};
