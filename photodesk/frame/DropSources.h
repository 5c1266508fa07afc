// Drop sources of photo and photo box drags: they show the program's own
// cursors for the effect the target reports.
#pragma once
#include <afxole.h>

#define IDC_DRAG_COPY 226
#define IDC_DRAG_PICMOVE 227
#define IDC_DRAG_CABMOVE 228
#define IDC_DRAG_COPYLINK 237

class CDragCursorSource : public COleDropSource {
 public:
  // The cursor resource shown for the last feedback (0: the default one).
  UINT GetLastCursor() const { return m_nLastCursor; }

 protected:
  SCODE Show(UINT nCursor);
  UINT m_nLastCursor = 0;
};

// Photos: copy shows cursor 226, move or link (a move on the program's
// targets) cursor 227.
class CPicDropSource : public CDragCursorSource {
 public:
  SCODE GiveFeedback(DROPEFFECT dropEffect) override;
};

// Photo boxes: copy 226, move or link 228, copy with link (a right-button
// drag that lets the drop ask) 237.
class CCabDropSource : public CDragCursorSource {
 public:
  SCODE GiveFeedback(DROPEFFECT dropEffect) override;
};
