// Putting a photo on a card: a database photo by its record number or a
// plain image file, into a new object or into a frame that waits for it.
#include <algorithm>
#include <new>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "DrawPrimitives.h"
#include "PhotoLoader.h"
#include "PhotoLock.h"

namespace {
// A size scaled down, aspect kept, to a width and then to a height.
void ScaleInto(double& w, double& h, double maxW, double maxH) {
  if (w > maxW && w > 0) {
    h = h * maxW / w;
    w = maxW;
  }
  if (h > maxH && h > 0) {
    w = w * maxH / h;
    h = maxH;
  }
}

// Where the next photo of a cascade goes (top-left corner, inches).
CInchPoint g_cascade(0, 0);
}  // namespace

CPictureObject* CCardObject::AddPictureObject(int* pPicNo, CString path, CPictureObject* pTarget, CPoint pt,
                                              BOOL bNew, BOOL bFill, BOOL bBatch, BOOL bShowError) {
  const double dpi = GetAlbumState().displayDpi;
  BOOL opened = FALSE;
  CString key;
  if (pPicNo && *pPicNo != -1) {
    if (!OpenPicSync(*pPicNo, GetAlbumState().constructionNo)) return nullptr;
    opened = TRUE;
    char guid[256] = {0}, save[MAX_PATH * 2] = {0};
    if (GetValueGuid(guid, sizeof guid) != 1 || !guid[0] || GetValueSavePath(save, sizeof save) != 1 || !save[0]) {
      ClosePicSync();
      return nullptr;
    }
    key = guid;
    path = save;
  } else if (path.IsEmpty()) {
    return nullptr;
  }
  struct Closer {
    BOOL on;
    ~Closer() {
      if (on) ClosePicSync();
    }
  } closer{opened};

  // The image size, read without loading where the format allows.
  CPictureLoader loader;
  int w = 0, h = 0, bits = 0;
  BITMAPINFO* loaded = nullptr;
  if (!loader.GetImageSize(path, &w, &h, &bits)) {
    loaded = loader.LoadPicture(path, nullptr, nullptr, &dpi, 0, FALSE);
    if (!loaded) return pTarget;
    w = loaded->bmiHeader.biWidth;
    h = std::abs(loaded->bmiHeader.biHeight);
  }
  const CInchSize card = GetSize();
  BOOL targetShows = pTarget && !pTarget->m_path.IsEmpty() && pTarget->GetImage();
  CPictureObject* p = nullptr;
  if (!pTarget || bNew || (targetShows && !bFill)) {
    try {
      p = new CPictureObject(GetCount());
    } catch (const std::bad_alloc&) {
      p = nullptr;
    }
    if (!p) {
      if (bShowError) AfxMessageBox("写真追加に失敗しました", MB_ICONERROR);
      return nullptr;
    }
    CInchRect r;
    r.SetDefaultPhotoSize(w, h);
    double cw = r.Width(), ch = r.Height();
    ScaleInto(cw, ch, card.cx, card.cy);
    double cx = pt.x / dpi, cy = pt.y / dpi;
    p->m_pos.SetRect(cx - cw / 2, cy - ch / 2, cx + cw / 2, cy + ch / 2);
    AddObject(p);
  } else {
    p = pTarget;
    BOOL placeholder = !targetShows;
    CInchRect vis = p->GetRect();
    double iw = w / dpi, ih = h / dpi;
    // Scaled to the frame's width, then to its height when still higher.
    ih = ih * vis.Width() / iw;
    iw = vis.Width();
    if (ih > vis.Height() && ih > 0) {
      iw = iw * vis.Height() / ih;
      ih = vis.Height();
    }
    double left = vis.left, top = vis.top;
    if (placeholder && GetAlbumState().tempPosMode == 1) {
      left = vis.left + (vis.Width() - iw) / 2;
      top = vis.top + (vis.Height() - ih) / 2;
    }
    p->m_pos.SetRect(left, top, left + iw, top + ih);
    p->FreeImage();
  }
  p->m_trim = CTrimSize(0, 0, 0, 0);
  p->m_bounds.SetRect(0, 0, card.cx, card.cy);
  if (bNew) {
    double pw = p->m_pos.Width(), ph = p->m_pos.Height();
    p->m_pos.SetRect(g_cascade.x + 0.2, g_cascade.y + 0.2, g_cascade.x + 0.2 + pw, g_cascade.y + 0.2 + ph);
    p->MoveIntoCard();
  } else {
    p->MoveIntoCard();
  }
  g_cascade = CInchPoint(p->m_pos.left, p->m_pos.top);
  p->m_photoKey = key;
  p->m_sourceFile = path;
  if (opened) {
    p->m_driveType = GetDriveTypePic();
    char org[MAX_PATH * 2] = {0};
    if (GetValueOrgFile(org, sizeof org) == 1) p->m_sourceFile = org;
  }
  p->m_path = path;
  p->m_rotation = 0;
  p->m_flags &= ~(DWORD)(CPictureObject::PATTERN | 0x00FF0000u);
  if (loaded) p->SetImage(GlobalHandle(loaded));
  p->m_imageWidth = w;
  p->m_imageHeight = h;
  p->m_drawingKey.Empty();
  p->m_drawingTitle.Empty();
  p->m_drawingIndex = -1;
  p->m_description.Empty();
  if (opened) LinkTextsToPhoto(p);
  if (!bBatch)
    p->m_selected = 1;
  else
    p->FreeImage();
  return p;
}

CPictureObject* CCardObject::FindEmptyPhotoFrame() const {
  for (int i = 0; i < GetCount(); ++i) {
    CComDataObject* o = GetObject(i);
    if (o && o->IsPhoto() && ((CPictureObject*)o)->m_path.IsEmpty() && ((CPictureObject*)o)->m_drawingKey.IsEmpty())
      return (CPictureObject*)o;
  }
  return nullptr;
}
