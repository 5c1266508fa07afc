// The viewer's binding to the image library: every call looks its export up
// by name in the library, loaded once per program.
#pragma once
#include <afx.h>

class CDib;

class CImageDll {
 public:
  CImageDll();
  virtual ~CImageDll() {}
  // A packed DIB in global memory (the caller frees it), or null.
  void* LoadPicture(LPCTSTR path);
  int GetInfoImage(LPCTSTR path, unsigned long& width, unsigned long& height, unsigned long& bits);
  // size > 0: reduced to a 24-bit picture that fits a square of that size.
  int LoadDib(CDib& dib, LPCTSTR path, int size, int flag = 0);
  int RotateDib(CDib& dib, int quarterTurns);
  static HMODULE Module();
};
