// Pictures as OLE picture objects: IPicture / IPictureDisp over a bitmap or
// an icon, OleCreatePictureIndirect, and CPictureHolder.
//
// There is no automation here: IPictureDisp offers the picture's properties
// through the same get_ functions as IPicture (one object answers both).
// OLE_HANDLE is pointer-sized because GDI handles are pointers on this system.
#pragma once
#include <afxwin.h>

#ifndef PICTYPE_BITMAP
#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4
#endif

typedef UINT_PTR OLE_HANDLE;
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;
typedef const GUID& REFIID;

extern const IID IID_IUnknown;
extern const IID IID_IPicture;
extern const IID IID_IPictureDisp;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IPicture : IUnknown {
  virtual HRESULT get_Handle(OLE_HANDLE* pHandle) = 0;
  virtual HRESULT get_hPal(OLE_HANDLE* phPal) = 0;
  virtual HRESULT get_Type(SHORT* pType) = 0;
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) = 0;
  // Draws the part (xSrc, ySrc, cxSrc, cySrc) of the picture, in HIMETRIC
  // with y going up from the bottom (so a whole picture is 0, height,
  // width, -height), into the rectangle (x, y, cx, cy) of hDC.
  virtual HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                         OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) = 0;
  virtual HRESULT set_hPal(OLE_HANDLE hPal) = 0;
  virtual HRESULT get_KeepOriginalFormat(BOOL* pKeep) = 0;
  virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
};
typedef IPicture* LPPICTURE;

struct IPictureDisp : IPicture {};
typedef IPictureDisp* LPPICTUREDISP;

typedef struct tagPICTDESC {
  UINT cbSizeofstruct;
  UINT picType;
  union {
    struct {
      HBITMAP hbitmap;
      HPALETTE hpal;
    } bmp;
    struct {
      HANDLE hmeta;
      int xExt;
      int yExt;
    } wmf;
    struct {
      HICON hicon;
    } icon;
    struct {
      HANDLE hemf;
    } emf;
  };
} PICTDESC, *LPPICTDESC;

// Creates a picture (riid IID_IPicture, IID_IPictureDisp or IID_IUnknown)
// with one reference. With fOwn the picture deletes its bitmap/icon (and
// palette) when the last reference goes. A null lpPictDesc, or the type
// PICTYPE_UNINITIALIZED / PICTYPE_NONE, makes an empty picture. Metafiles
// are not supported (E_NOTIMPL).
HRESULT OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj);

class CPictureHolder {
 public:
  CPictureHolder();
  ~CPictureHolder();

  BOOL CreateEmpty();
  BOOL CreateFromBitmap(UINT idResource);
  BOOL CreateFromBitmap(CBitmap* pBitmap, CPalette* pPal = NULL, BOOL bTransferOwnership = TRUE);
  BOOL CreateFromBitmap(HBITMAP hbm, HPALETTE hpal = NULL, BOOL bTransferOwnership = FALSE);
  BOOL CreateFromIcon(UINT idResource);
  BOOL CreateFromIcon(HICON hIcon, BOOL bTransferOwnership = FALSE);

  short GetType();
  BOOL GetDisplayString(CString& strValue);
  // The picture with one more reference (the caller releases it); null when empty.
  LPPICTUREDISP GetPictureDispatch();
  void SetPictureDispatch(LPPICTUREDISP pDisp);
  void Render(CDC* pDC, const CRect& rcRender, const CRect& rcWBounds);

  LPPICTURE m_pPict;

 private:
  BOOL Create(PICTDESC& desc, BOOL bOwn);
  CPictureHolder(const CPictureHolder&) = delete;
  CPictureHolder& operator=(const CPictureHolder&) = delete;
};
