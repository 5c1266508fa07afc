// Picture objects over a bitmap or an icon, and CPictureHolder.
#include <afxctl.h>

#include <atomic>

// Wraps a GDI handle in a reference-counted COM object that reports its size in HIMETRIC and draws
// itself scaled, and gives other code a holder for one such object. Handles enter through
// OleCreatePictureIndirect, which checks the descriptor and builds a Picture; the holder's
// CreateFromBitmap and CreateFromIcon end in Create, which swaps the new object in.
// SetPictureDispatch takes an existing object instead, so the holder reaches its picture only
// through the interface. The ownership flag given at creation decides whether the last Release
// also destroys the handles.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const IID IID_IPictureDisp = {0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

// Pixels of the screen (96 per inch) to HIMETRIC (0.01 mm) and back.
LONG PixelsToHimetric(int px) { return MulDiv(px, 2540, 96); }

// The handle is used directly, not copied: when m_own is false, the caller must keep it alive as
// long as the picture may be drawn.
class Picture : public IPictureDisp {
 public:
  Picture(SHORT type, HANDLE handle, HPALETTE pal, BOOL own) : m_type(type), m_handle(handle), m_pal(pal), m_own(own) {
    int w = 0, h = 0;
    if (type == PICTYPE_BITMAP) {
      BITMAP bm = {};
      if (::GetObject((HBITMAP)handle, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight;
      }
    } else if (type == PICTYPE_ICON) {
      ICONINFO ii = {};
      if (::GetIconInfo((HICON)handle, &ii)) {
        BITMAP bm = {};
        // An icon without a colour bitmap stacks its two masks in hbmMask, so the real height is
        // half: a 32x64 mask means a 32x32 icon.
        HBITMAP src = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
        if (src && ::GetObject(src, sizeof bm, &bm)) {
          w = bm.bmWidth;
          h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        }
        // GetIconInfo hands out new bitmaps that the caller must delete, or each icon picture
        // would leak two GDI objects.
        if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
        if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
      }
      // An icon that can't be measured gets the system icon size; a bitmap in that position stays
      // 0x0, and Render then fails.
      if (w <= 0 || h <= 0) {
        w = ::GetSystemMetrics(SM_CXICON);
        h = ::GetSystemMetrics(SM_CYICON);
      }
    }
    m_pxWidth = w;
    m_pxHeight = h;
    // At 96 pixels per inch, 32 pixels become 32 * 2540 / 96 = 847 HIMETRIC, rounded.
    m_width = PixelsToHimetric(w);
    m_height = PixelsToHimetric(h);
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPicture || riid == IID_IPictureDisp) {
      *ppv = static_cast<IPictureDisp*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The count is taken from the decrement itself: another thread may change m_refs afterwards,
    // and after the delete the member no longer exists.
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT get_Handle(OLE_HANDLE* p) override {
    if (!p) return E_POINTER;
    *p = (OLE_HANDLE)m_handle;
    return S_OK;
  }
  HRESULT get_hPal(OLE_HANDLE* p) override {
    if (!p) return E_POINTER;
    *p = (OLE_HANDLE)m_pal;
    return S_OK;
  }
  HRESULT get_Type(SHORT* p) override {
    if (!p) return E_POINTER;
    *p = m_type;
    return S_OK;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* p) override {
    if (!p) return E_POINTER;
    *p = m_width;
    return S_OK;
  }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* p) override {
    if (!p) return E_POINTER;
    *p = m_height;
    return S_OK;
  }
  HRESULT set_hPal(OLE_HANDLE hPal) override {
    m_pal = (HPALETTE)hPal;
    return S_OK;
  }
  HRESULT get_KeepOriginalFormat(BOOL* p) override {
    if (!p) return E_POINTER;
    *p = m_keep;
    return S_OK;
  }
  HRESULT put_KeepOriginalFormat(BOOL keep) override {
    m_keep = keep;
    return S_OK;
  }

  HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                 OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override {
    if (!hDC) return E_INVALIDARG;
    if (m_type == PICTYPE_NONE || m_type == PICTYPE_UNINITIALIZED) return S_OK;
    // An icon is drawn whole into the target rectangle; the source rectangle is ignored.
    if (m_type == PICTYPE_ICON) {
      return ::DrawIconEx(hDC, x, y, (HICON)m_handle, cx, cy, 0, nullptr, DI_NORMAL) ? S_OK : E_FAIL;
    }
    // Also keeps zero divisors out of the MulDiv calls below.
    if (m_type != PICTYPE_BITMAP || m_width <= 0 || m_height <= 0) return E_FAIL;
    // HIMETRIC y grows upwards from the bottom edge of the picture.
    LONG top = cySrc < 0 ? m_height - ySrc : m_height - (ySrc + cySrc);
    // A negative cySrc means ySrc is the top edge. For a bitmap 100 pixels high (2646 HIMETRIC),
    // ySrc = 2646 and cySrc = -2646 give top = 0 and hmH = 2646, so sy = 0 and sh = 100: the full
    // height.
    LONG hmH = cySrc < 0 ? -cySrc : cySrc;
    int sx = MulDiv(xSrc, m_pxWidth, m_width);
    int sw = MulDiv(cxSrc, m_pxWidth, m_width);
    int sy = MulDiv(std::max<LONG>(top, 0), m_pxHeight, m_height);
    int sh = MulDiv(hmH, m_pxHeight, m_height);
    // A source that scales to no pixels draws nothing and still counts as success.
    if (sw <= 0 || sh <= 0) return S_OK;
    HDC mem = ::CreateCompatibleDC(hDC);
    if (!mem) return E_FAIL;
    // The previous bitmap is selected back before the DC is deleted, so the picture's bitmap isn't
    // left selected and can be deleted later.
    HGDIOBJ old = ::SelectObject(mem, (HBITMAP)m_handle);
    BOOL ok = ::StretchBlt(hDC, x, y, cx, cy, mem, sx, sy, sw, sh, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return ok ? S_OK : E_FAIL;
  }

 private:
  ~Picture() override {
    if (!m_own) return;
    if (m_type == PICTYPE_BITMAP && m_handle) ::DeleteObject((HBITMAP)m_handle);
    if (m_type == PICTYPE_ICON && m_handle) ::DestroyIcon((HICON)m_handle);
    if (m_pal) ::DeleteObject(m_pal);
  }

  // Starts at 1 for the creator, which is why OleCreatePictureIndirect returns the new object
  // without calling AddRef.
  std::atomic<ULONG> m_refs{1};
  SHORT m_type;
  HANDLE m_handle;
  HPALETTE m_pal;
  BOOL m_own;
  BOOL m_keep = TRUE;
  int m_pxWidth = 0, m_pxHeight = 0;
  LONG m_width = 0, m_height = 0;
};

}  // namespace

// A null desc gives a PICTYPE_NONE picture. On every error return *ppv is null and the caller
// still owns its handles, whatever fOwn says.
HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID riid, BOOL fOwn, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  SHORT type = PICTYPE_NONE;
  HANDLE handle = nullptr;
  HPALETTE pal = nullptr;
  if (desc) {
    if (desc->cbSizeofstruct != sizeof(PICTDESC)) return E_INVALIDARG;
    // picType is unsigned while PICTYPE_UNINITIALIZED is -1; the cast lets 0xFFFFFFFF match that
    // case.
    switch ((int)desc->picType) {
      case PICTYPE_UNINITIALIZED:
      case PICTYPE_NONE:
        type = (SHORT)(int)desc->picType;
        break;
      case PICTYPE_BITMAP:
        if (!desc->bmp.hbitmap) return E_INVALIDARG;
        type = PICTYPE_BITMAP;
        handle = desc->bmp.hbitmap;
        pal = desc->bmp.hpal;
        break;
      case PICTYPE_ICON:
        if (!desc->icon.hicon) return E_INVALIDARG;
        type = PICTYPE_ICON;
        handle = desc->icon.hicon;
        break;
      case PICTYPE_METAFILE:
      case PICTYPE_ENHMETAFILE:
        return E_NOTIMPL;
      default:
        return E_INVALIDARG;
    }
  }
  // Checked before the object exists, so a refused interface leaves nothing to undo.
  if (!(riid == IID_IUnknown || riid == IID_IPicture || riid == IID_IPictureDisp)) return E_NOINTERFACE;
  auto* p = new Picture(type, handle, pal, fOwn);
  *ppv = static_cast<IPictureDisp*>(p);
  return S_OK;
}

// ---- CPictureHolder

CPictureHolder::CPictureHolder() : m_pPict(nullptr) {}
CPictureHolder::~CPictureHolder() {
  if (m_pPict) m_pPict->Release();
}

BOOL CPictureHolder::Create(PICTDESC& desc, BOOL bOwn) {
  LPPICTURE pict = nullptr;
  if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, bOwn, (LPVOID*)&pict)) || !pict) return FALSE;
  // The old picture is released only once the new one exists, so a failed Create leaves the holder
  // unchanged.
  if (m_pPict) m_pPict->Release();
  m_pPict = pict;
  return TRUE;
}

BOOL CPictureHolder::CreateEmpty() {
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = (UINT)PICTYPE_NONE;
  return Create(desc, FALSE);
}

BOOL CPictureHolder::CreateFromBitmap(HBITMAP hbm, HPALETTE hpal, BOOL bTransferOwnership) {
  if (!hbm) return CreateEmpty();
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = hbm;
  desc.bmp.hpal = hpal;
  return Create(desc, bTransferOwnership);
}

BOOL CPictureHolder::CreateFromBitmap(CBitmap* pBitmap, CPalette* pPal, BOOL bTransferOwnership) {
  HBITMAP hbm = pBitmap ? (HBITMAP)pBitmap->GetSafeHandle() : nullptr;
  HPALETTE hpal = pPal ? (HPALETTE)pPal->GetSafeHandle() : nullptr;
  BOOL ok = CreateFromBitmap(hbm, hpal, bTransferOwnership);
  // After a failure the C++ objects keep their handles and still delete them.
  if (ok && bTransferOwnership) {
    // The picture now owns the handles: the C++ objects let go of them.
    if (pBitmap) pBitmap->Detach();
    if (pPal) pPal->Detach();
  }
  return ok;
}

BOOL CPictureHolder::CreateFromBitmap(UINT idResource) {
  HBITMAP hbm = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(idResource));
  // LoadBitmap makes a bitmap the caller must delete, so the picture takes ownership. A failed
  // load returns FALSE and keeps the current picture, whereas a null HBITMAP passed in empties it.
  return hbm ? CreateFromBitmap(hbm, nullptr, TRUE) : FALSE;
}

BOOL CPictureHolder::CreateFromIcon(HICON hIcon, BOOL bTransferOwnership) {
  if (!hIcon) return CreateEmpty();
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_ICON;
  desc.icon.hicon = hIcon;
  return Create(desc, bTransferOwnership);
}

BOOL CPictureHolder::CreateFromIcon(UINT idResource) {
  HICON h = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(idResource));
  // LoadIcon returns a shared icon, which must not be destroyed, hence FALSE for ownership.
  return h ? CreateFromIcon(h, FALSE) : FALSE;
}

short CPictureHolder::GetType() {
  // Stays the answer when the holder has no object; after CreateEmpty there is one, and the type
  // is PICTYPE_NONE.
  SHORT t = PICTYPE_UNINITIALIZED;
  if (m_pPict) m_pPict->get_Type(&t);
  return t;
}

BOOL CPictureHolder::GetDisplayString(CString& strValue) {
  switch (GetType()) {
    case PICTYPE_NONE: case PICTYPE_UNINITIALIZED: strValue = "(None)"; break;
    case PICTYPE_BITMAP: strValue = "(Bitmap)"; break;
    case PICTYPE_ICON: strValue = "(Icon)"; break;
    case PICTYPE_METAFILE: strValue = "(Metafile)"; break;
    default: strValue = "(Picture)"; break;
  }
  return TRUE;
}

LPPICTUREDISP CPictureHolder::GetPictureDispatch() {
  LPPICTUREDISP disp = nullptr;
  // QueryInterface adds a reference, which the caller must release.
  if (m_pPict) m_pPict->QueryInterface(IID_IPictureDisp, (void**)&disp);
  return disp;
}

void CPictureHolder::SetPictureDispatch(LPPICTUREDISP pDisp) {
  LPPICTURE pict = nullptr;
  // The new reference is taken before the old one is dropped, so setting the object already held
  // can't destroy it midway. A null pDisp, or one without IPicture, leaves the holder empty.
  if (pDisp) pDisp->QueryInterface(IID_IPicture, (void**)&pict);
  if (m_pPict) m_pPict->Release();
  m_pPict = pict;
}

void CPictureHolder::Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds) {
  if (!pDC || !m_pPict) return;
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  m_pPict->get_Width(&w);
  m_pPict->get_Height(&h);
  // Source y starts at the top edge (h) and runs down by -h, because HIMETRIC y points upwards;
  // this selects the whole picture, upright.
  m_pPict->Render(pDC->m_hDC, rcRender.left, rcRender.top, rcRender.Width(), rcRender.Height(), 0, h, w, -h,
                  &rcWBounds);
}
