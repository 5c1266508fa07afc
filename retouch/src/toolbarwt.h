// Tool bars of the editor: true-colour button images with a transparent
// colour, and text labels under the images that can be switched off with the
// large size.
#pragma once
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <vector>

// One label: the index of the button on the bar and its text.
struct TOOLBAR_TEXT_INFO {
  int nIndex;
  LPCTSTR lpszText;
};

class CToolBar24 : public CToolBar {
 public:
  // Takes the button images from a 24-bit bitmap strip of images of the given
  // size; crMask is the transparent colour. FALSE when the strip is missing.
  BOOL SetFullColorImage(UINT nBitmapID, COLORREF crMask, CSize sizeImage);
  CSize ImageSize() const { return m_sizeImage; }

 protected:
  CImageList m_imageList;
  CSize m_sizeImage;
};

class CToolBarWT : public CToolBar24 {
 public:
  CToolBarWT() : m_bLarge(TRUE) {}
  // Remembers the labels and shows them (large size).
  void InitToolBarText(const TOOLBAR_TEXT_INFO* pInfo, int nCount, CSize sizeImage);
  // Large: the buttons carry their labels under the images; small: images only.
  void ChangeBarSize(BOOL bLarge, CSize sizeImage);
  // Lays a floating bar out again for the new size; a docked bar is laid out
  // by its frame.
  void RefreshFloatingBar(BOOL bLarge);
  BOOL IsLarge() const { return m_bLarge; }

 private:
  struct Label {
    int index;
    CString text;
  };
  std::vector<Label> m_labels;
  BOOL m_bLarge;
};
