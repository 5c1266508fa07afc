// Plain versions of document operations whose full versions belong to the
// command files; a full definition elsewhere in the program takes their place
// (these are weak symbols).
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Construction.h>

#define PD_WEAK __attribute__((weak))

PD_WEAK void CQvDBMainDoc::EditBusinessMaster() {}

// Pictures of a box and all boxes below it (the own count in pnOwn).
PD_WEAK int CQvDBMainDoc::CountPicturesByClass(int nCab, LPCTSTR lpszKey, int* pnOwn) {
  CCabinet* pCab = FindCab(nCab);
  if (!pCab) return 0;
  int own = (lpszKey && *lpszKey) ? pCab->CountPartPic(lpszKey) : pCab->CountPicture();
  if (pnOwn) *pnOwn = own;
  int total = own;
  for (int i = 0; i < pCab->CountCab(); i++)
    if (pCab->ItemCab(i)) total += CountPicturesByClass(pCab->ItemIDCab(i), lpszKey, nullptr);
  return total;
}

PD_WEAK int CQvDBMainDoc::CountSubmittedPictures(int) { return 0; }
PD_WEAK void CQvDBMainDoc::OnBoxChangeNotice(CChangeNotice&) {}
PD_WEAK int CQvDBMainDoc::CheckConstructionInfo() { return 1; }
