// Tool bars with full-colour button images: the normal, hot and disabled
// images are made from one bitmap (the disabled one grey and lightened, the
// normal one slightly lightened), and a variant carries text labels under
// its buttons that it can show or hide.
#pragma once
#include <afxcmn.h>
#include <afxext.h>
#include <afxtempl.h>
#include <afxwin.h>

#include <vector>

// One 32-bit pixel as a 32-bit DIB stores it.
struct RGBX {
  BYTE btBlue, btGreen, btRed, btUnused;
};

class C32BitImageProcessor {
 public:
  virtual ~C32BitImageProcessor() {}
  virtual CSize GetOutputSize(CSize sizeSrc) { return sizeSrc; }
  // The base copies the target size's pixels from source to target.
  virtual BOOL Transform(RGBX* pSrc, CSize sizeSrc, RGBX* pDest, CSize sizeDest);
  void SetMaskColor(int red, int green, int blue);
  BOOL IsMaskPixel(const RGBX& px) const;

 protected:
  BOOL m_bMask = FALSE;
  int m_nMaskRed = 0, m_nMaskGreen = 0, m_nMaskBlue = 0;
};

// Grey by (6 green + 3 red + blue) / 10; mask pixels stay.
class C32BitGrayProcessor : public C32BitImageProcessor {
 public:
  BOOL Transform(RGBX* pSrc, CSize sizeSrc, RGBX* pDest, CSize sizeDest) override;
};

// Adds an amount to every pixel's lightness (0 to 1); mask pixels stay.
// Each colour of the image is worked out once: button strips hold a few
// hundred colours over thousands of pixels.
class C32BitLightnessProcessor : public C32BitImageProcessor {
 public:
  explicit C32BitLightnessProcessor(float amount) : m_fAmount(amount) {}
  BOOL Transform(RGBX* pSrc, CSize sizeSrc, RGBX* pDest, CSize sizeDest) override;
  float m_fAmount;

 protected:
  // The colour one pixel of the given colour becomes (not for mask pixels).
  virtual RGBX Lighten(const RGBX& px) const;
};

// A colour as red, green, blue and as hue (0-360), lightness and saturation (0-1).
class CHlsColor {
 public:
  void SetRgb(BYTE r, BYTE g, BYTE b);
  void SetHls(double h, double l, double s);
  BYTE Red() { ToRgb(); return m_r; }
  BYTE Green() { ToRgb(); return m_g; }
  BYTE Blue() { ToRgb(); return m_b; }
  double Hue() { ToHls(); return m_h; }
  double Lightness() { ToHls(); return m_l; }
  double Saturation() { ToHls(); return m_s; }

 private:
  void ToRgb();
  void ToHls();
  BYTE m_r = 0, m_g = 0, m_b = 0;
  double m_h = 0, m_l = 0, m_s = 0;
  bool m_rgbValid = true, m_hlsValid = false;
};

typedef CArray<C32BitImageProcessor*, C32BitImageProcessor*> C32BIPArray;

class CEnBitmap : public CBitmap {
 public:
  explicit CEnBitmap(COLORREF crBkgnd = RGB(255, 255, 255));
  virtual ~CEnBitmap();
  BOOL GrayImage();
  // The effects work on this bitmap's pixels, or on those of hFrom when it
  // is given (which stays as it is; this bitmap becomes the result).
  BOOL MakeDisabled(COLORREF crMask, HBITMAP hFrom = nullptr);
  BOOL MakeNotActive(COLORREF crMask, HBITMAP hFrom = nullptr);
  BOOL ProcessImage(C32BitImageProcessor* pProcessor);
  BOOL ProcessImage(C32BIPArray& aProcessors, HBITMAP hFrom = nullptr);
  COLORREF m_crBkgnd;

 protected:
  RGBX* GetDIBits32(HBITMAP hBitmap = nullptr);
  int PrepareBitmapInfo32(BITMAPINFO& bi, HBITMAP hBitmap = nullptr);
  static void Fill(RGBX* pPixels, CSize size, COLORREF color);
};

class CToolBar24 : public CToolBar {
 public:
  // The normal, hot and disabled image lists from one bitmap of images of
  // the given size; crMask is the transparent colour.
  BOOL SetFullColorImage(UINT nIDBitmap, COLORREF crMask, int cx, int cy);
  CSize GetImageSize() const { return m_sizeImage; }

 protected:
  CBitmap m_bmpNormal;
  CImageList m_ilHot;
  CEnBitmap m_bmpDisabled;
  CImageList m_ilDisabled;
  CEnBitmap m_bmpInactive;
  CImageList m_ilNormal;
  CSize m_sizeImage = CSize(16, 15);
};

// One label: the index of its button and its text.
struct TOOLBAR_TEXT_INFO {
  int nIndex;
  const char* lpszText;
};

class CToolBarWT : public CToolBar24 {
 public:
  // The first call remembers the button size without labels; sets the labels
  // and applies the button size with them.
  void InitToolBarText(const TOOLBAR_TEXT_INFO* pInfo, int nCount, CSize sizeImage);
  // With labels (bText) or without, at the given image size.
  void ChangeBarSize(BOOL bText, CSize sizeImage);
  void RefreshFloatingBar(BOOL bText);
  void ChangeDropDownState(UINT nID, BOOL bDropDown);
  BOOL HasText() const { return m_bText; }
  CSize GetPlainSize() const { return m_sizePlain; }
  CSize GetTextSize() const { return m_sizeText; }

 protected:
  CSize m_sizePlain = CSize(0, 0);
  CSize m_sizeText = CSize(0, 0);
  BOOL m_bText = TRUE;
  struct Label {
    int index;
    CString text;
  };
  std::vector<Label> m_labels;
};
