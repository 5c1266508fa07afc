/*
 * Turns the effect an OLE drag reports into a cursor. Each GiveFeedback masks out the scroll bit
 * and picks a cursor resource for Show, which records its number and sets it; other effects reset
 * the record to 0 and go to the MFC default.
 */
#include "DropSources.h"

SCODE CDragCursorSource::Show(UINT nCursor) {
  m_nLastCursor = nCursor;
  HCURSOR cursor = AfxGetApp() ? AfxGetApp()->LoadCursor(nCursor) : nullptr;
  // Without the program's cursor the standard arrow still tells the user
  // that a drop is possible here.
  ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
  // S_OK tells OLE that the cursor is already set; the default-cursors code would make it draw its
  // own.
  return S_OK;
}

SCODE CPicDropSource::GiveFeedback(DROPEFFECT dropEffect) {
  switch (dropEffect & ~DROPEFFECT_SCROLL) {
    case DROPEFFECT_COPY:
      return Show(IDC_DRAG_COPY);
    case DROPEFFECT_MOVE:
    case DROPEFFECT_LINK:
      return Show(IDC_DRAG_PICMOVE);
    default:
      m_nLastCursor = 0;
      return COleDropSource::GiveFeedback(dropEffect);
  }
}

SCODE CCabDropSource::GiveFeedback(DROPEFFECT dropEffect) {
  switch (dropEffect & ~DROPEFFECT_SCROLL) {
    case DROPEFFECT_COPY:
      return Show(IDC_DRAG_COPY);
    case DROPEFFECT_MOVE:
    case DROPEFFECT_LINK:
      return Show(IDC_DRAG_CABMOVE);
    case DROPEFFECT_COPY | DROPEFFECT_LINK:
      return Show(IDC_DRAG_COPYLINK);
    default:
      m_nLastCursor = 0;
      return COleDropSource::GiveFeedback(dropEffect);
  }
}
