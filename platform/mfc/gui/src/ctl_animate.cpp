// The animation control: a window of the framework that plays a clip read
// with the class library's AVI reader, one frame per timer tick.
#include <afxcmn.h>
#include <afxavi_.h>

#include <memory>
#include <vector>

namespace {

// Clips larger than this are refused before they are read.
const ULONGLONG kMaxClipBytes = 64ull * 1024 * 1024;
// OnTimer compares against this ID and drops ticks of other timers.
const UINT kFrameTimer = 1;

CWnd* NewAnimateObject() { return new CAnimateCtrl; }

// The static instance registers the class name during static initialisation, so Create and other
// makers of windows by name can use it.
struct ClassRegistrar {
  ClassRegistrar() { CWnd::RegisterWindowClass(ANIMATE_CLASS, &NewAnimateObject); }
} s_registrar;

bool ReadFileBytes(LPCTSTR path, std::vector<uint8_t>& out) {
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  ULONGLONG size = f.GetLength();
  if (size > kMaxClipBytes) return false;
  out.resize((size_t)size);
  // An empty file counts as read and leaves out empty, while a short read counts as a failure. The
  // size limit above keeps the cast to UINT lossless.
  return size == 0 || f.Read(out.data(), (UINT)size) == size;
}

// Copies the resource, so that the bytes belong to the caller and can be moved into the parser.
bool ReadResourceBytes(HINSTANCE module, LPCTSTR name, std::vector<uint8_t>& out) {
  HRSRC res = FindResource(module, name, "AVI");
  if (!res) return false;
  HGLOBAL h = LoadResource(module, res);
  DWORD size = SizeofResource(module, res);
  const uint8_t* p = h ? static_cast<const uint8_t*>(LockResource(h)) : nullptr;
  if (!p || size > kMaxClipBytes) return false;
  out.assign(p, p + size);
  return true;
}

}  // namespace

// The decoder is built on clip and must go before clip does. Declaring it after clip gives that
// order on destruction, and ACM_OPEN keeps it by hand. A frame of -1 means that no clip is open.
struct CAnimateCtrl::Data {
  afxavi::Clip clip;
  std::unique_ptr<afxavi::Decoder> decoder;
  int from = 0, to = 0, frame = -1;
  UINT repeats = 0;  // plays left; (UINT)-1 for ever
  bool playing = false;
};

IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)

BEGIN_MESSAGE_MAP(CAnimateCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CAnimateCtrl::CAnimateCtrl() : m_pAnim(new Data) {}
CAnimateCtrl::~CAnimateCtrl() { delete m_pAnim; }

BOOL CAnimateCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(ANIMATE_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CAnimateCtrl::Open(LPCTSTR lpszFileName) {
  return (BOOL)::SendMessage(m_hWnd, ACM_OPEN, 0, (LPARAM)lpszFileName);
}
BOOL CAnimateCtrl::Open(UINT nID) {
  return (BOOL)::SendMessage(m_hWnd, ACM_OPEN, (WPARAM)AfxGetResourceHandle(), (LPARAM)MAKEINTRESOURCE(nID));
}
// Both frame numbers travel as 16-bit halves of lParam, so an nTo of (UINT)-1 arrives as 0xFFFF,
// which ACM_PLAY reads as the last frame.
BOOL CAnimateCtrl::Play(UINT nFrom, UINT nTo, UINT nRep) {
  return (BOOL)::SendMessage(m_hWnd, ACM_PLAY, (WPARAM)nRep, (LPARAM)MAKELONG(nFrom, nTo));
}
BOOL CAnimateCtrl::Stop() { return (BOOL)::SendMessage(m_hWnd, ACM_STOP, 0, 0); }
BOOL CAnimateCtrl::Close() { return (BOOL)::SendMessage(m_hWnd, ACM_OPEN, 0, 0); }
// A play of one frame, once: the first tick finds the end reached, takes repeats from 1 to 0 and
// stops. The parent therefore gets ACN_START and ACN_STOP for a seek too.
BOOL CAnimateCtrl::Seek(UINT nTo) { return Play(nTo, nTo, 1); }
BOOL CAnimateCtrl::IsPlaying() const { return (BOOL)::SendMessage(m_hWnd, ACM_ISPLAYING, 0, 0); }
int CAnimateCtrl::GetFrameCount() const { return m_pAnim->decoder ? (int)m_pAnim->clip.frames.size() : 0; }
int CAnimateCtrl::GetCurrentFrame() const { return m_pAnim->frame; }

LRESULT CAnimateCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  Data& d = *m_pAnim;
  auto notify = [this](UINT code) {
    CWnd* parent = GetParent();
    if (parent) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), (LPARAM)m_hWnd);
  };
  // playing is cleared before the parent is told, so a handler that calls back finds the play
  // ended. Nothing is sent when nothing was playing.
  auto stop = [&]() {
    if (!d.playing) return;
    d.playing = false;
    KillTimer(kFrameTimer);
    notify(ACN_STOP);
  };
  switch (message) {
    case ACM_OPEN: {
      stop();
      d.decoder.reset();
      d.clip = afxavi::Clip();
      d.frame = -1;
      Invalidate();
      LPCTSTR name = (LPCTSTR)lParam;
      if (!name) return TRUE;  // closing
      std::vector<uint8_t> bytes;
      HINSTANCE module = (HINSTANCE)wParam;
      bool read = false;
      // A numeric name or a given module is looked up as a resource first. A string name falls
      // back to the file system, and Open with a file name passes no module, so it goes there
      // directly.
      if (IS_INTRESOURCE(name) || module) read = ReadResourceBytes(module ? module : AfxGetResourceHandle(), name, bytes);
      if (!read && !IS_INTRESOURCE(name)) read = ReadFileBytes(name, bytes);
      if (!read || afxavi::Parse(std::move(bytes), d.clip) != afxavi::kOk) {
        d.clip = afxavi::Clip();
        return FALSE;
      }
      d.decoder.reset(new afxavi::Decoder(d.clip));
      // The first frame is decoded at once, so that OnPaint can show it before any play.
      d.frame = 0;
      d.decoder->Seek(0);
      if (!(GetStyle() & ACS_CENTER))
        SetWindowPos(nullptr, 0, 0, d.clip.width, d.clip.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (GetStyle() & ACS_AUTOPLAY) Play(0, (UINT)-1, (UINT)-1);
      return TRUE;
    }
    case ACM_PLAY: {
      if (!d.decoder) return FALSE;
      int last = (int)d.clip.frames.size() - 1;
      int from = LOWORD(lParam), to = HIWORD(lParam);
      // In a clip of 10 frames last is 9: a to of 50 becomes 9, while a from of 10 is refused. The
      // refusal comes before stop(), so a bad request leaves the current play running.
      if (to == 0xFFFF || to > last) to = last;
      if (from > last || from > to) return FALSE;
      stop();
      d.from = from;
      d.to = to;
      d.repeats = (UINT)wParam;
      if (d.repeats == 0) return TRUE;
      d.frame = from;
      d.decoder->Seek(from);
      Invalidate();
      // 40000 microseconds give a 40 ms timer; 5000 would give 5 and is raised to 10.
      UINT ms = d.clip.microSecPerFrame / 1000;
      SetTimer(kFrameTimer, ms < 10 ? 10 : ms, nullptr);
      d.playing = true;
      notify(ACN_START);
      return TRUE;
    }
    case ACM_STOP:
      stop();
      return TRUE;
    case ACM_ISPLAYING:
      return d.playing ? TRUE : FALSE;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CAnimateCtrl::OnTimer(UINT nIDEvent) {
  Data& d = *m_pAnim;
  if (nIDEvent != kFrameTimer || !d.playing || !d.decoder) return;
  // Frames 0 to 2 with repeats 2 show 0 1 2 0 1 2 and stop with frame 2 left on view. The value
  // for ever is tested first and so is never counted down.
  if (d.frame >= d.to) {
    if (d.repeats != (UINT)-1 && --d.repeats == 0) {
      Stop();
      return;
    }
    d.frame = d.from;
  } else {
    ++d.frame;
  }
  d.decoder->Seek(d.frame);
  Invalidate(FALSE);
}

// OnPaint fills the whole client area itself, so a separate erase would only add flicker.
BOOL CAnimateCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CAnimateCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
  Data& d = *m_pAnim;
  if (!d.decoder || d.frame < 0) return;
  int w = d.clip.width, h = d.clip.height;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // rows top first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  // The offsets go negative when the clip is larger than the window: a 160 wide clip in a 100 wide
  // client starts at -30 and shows its middle.
  int x = (GetStyle() & ACS_CENTER) ? (client.Width() - w) / 2 : 0;
  int y = (GetStyle() & ACS_CENTER) ? (client.Height() - h) / 2 : 0;
  dc.SetDIBitsToDevice(x, y, w, h, 0, 0, 0, h, d.decoder->Pixels().data(), &bi, DIB_RGB_COLORS);
}
