// The card's binding to the photo database: texts showing construction and
// photo items, photos following the files the database names for them. The
// photo cursor is the process's one; every use is bracketed by the photo
// lock.
#include <string>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageList.h"
#include "ApiCursors.h"
#include "DrawPrimitives.h"
#include "PhotoLoader.h"
#include "PhotoLock.h"

namespace {
std::vector<CComDataObject*> Objects(const CCardObject* card) {
  std::vector<CComDataObject*> v;
  for (POSITION pos = card->Children().GetHeadPosition(); pos;)
    v.push_back((CComDataObject*)card->Children().GetNext(pos));
  return v;
}

CString ReadCon(const CString& item) {
  char buf[4096] = {0};
  return GetValueCon(item, buf, sizeof buf) == 1 ? CString(buf) : CString();
}

CString ReadPic(const CString& item) {
  char buf[4096] = {0};
  return GetValuePic(item, buf, sizeof buf) == 1 ? CString(buf) : CString();
}
}  // namespace

void CCaptionObject::GetDisplayText(CString* pOut) {
  if (!IsBound()) return;
  CString value;
  if (m_showValue == 0) {
    value = m_itemName;
  } else if (m_photoKey.IsEmpty()) {
    value = ReadCon(m_itemName);
  } else if (m_photoKey != "0") {
    value = ReadPic(m_itemName);
  }
  if (value.IsEmpty()) value = CString(' ', 32);
  if (pOut) {
    *pOut = value;
  } else if (value != m_text) {
    m_text = value;
    m_description.Empty();
  }
}

void CCaptionObject::SetPhotoKey(int linkNo, const char* key) {
  if (!IsBound()) return;
  if (linkNo != -1 && linkNo == m_linkNo)
    m_photoKey = key;
  else if (!m_photoKey.IsEmpty())
    return;
  GetDisplayText(nullptr);
  m_description.Empty();
}

void CCardObject::RefreshConstructionTexts() {
  std::vector<CCaptionObject*> texts;
  for (CComDataObject* o : Objects(this))
    if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->IsBound() && ((CCaptionObject*)o)->m_photoKey.IsEmpty())
      texts.push_back((CCaptionObject*)o);
  if (texts.empty()) return;
  BOOL opened = FALSE;
  if (!IsOpenCon()) {
    long con = GetAlbumState().constructionNo;
    if (con == -1 || OpenCon(con) != 1) return;
    opened = TRUE;
  }
  for (CCaptionObject* t : texts) t->GetDisplayText(nullptr);
  if (opened) CloseCon();
}

void CCardObject::UpdatePhotoFile(CPictureObject* p, const CString& path, BOOL bDrawing) {
  // The database's record of the file's size is trusted only when it agrees
  // with the object; otherwise (or for a drawing) the file itself tells. A
  // file whose size cannot be learnt changes nothing.
  int fileSize = 0, w = 0, h = 0;
  BOOL same = !bDrawing && GetFileInfoPic(fileSize, w, h) == 1 && w == p->m_imageWidth && h == p->m_imageHeight;
  if (!same) {
    CPictureLoader loader;
    int bits = 0;
    if (!loader.GetImageSize(path, &w, &h, &bits) || w <= 0 || h <= 0) {
      const double dpi = GetAlbumState().displayDpi;
      BITMAPINFO* dib = loader.LoadPicture(path, nullptr, nullptr, &dpi, 0, FALSE);
      if (!dib) return;
      w = dib->bmiHeader.biWidth;
      h = std::abs(dib->bmiHeader.biHeight);
      FreeDib(dib);
      if (w <= 0 || h <= 0) return;
    }
  }
  if (w != p->m_imageWidth || h != p->m_imageHeight) {
    // The file was edited to another size: the photo keeps the width (or
    // height) of its visible part and loses crop and rotation.
    CInchRect vis = p->GetRect();
    p->m_imageWidth = w;
    p->m_imageHeight = h;
    p->m_rotation = 0;
    double dpi = GetAlbumState().displayDpi;
    CInchRect r(0, 0, w / dpi, h / dpi);
    r.ScaleToFit(vis.Width(), 0);
    if (r.Height() > vis.Height()) r.ScaleToFit(0, vis.Height());
    r.Offset(vis.left, vis.top);
    p->m_trim = CTrimSize(0, 0, 0, 0);
    p->m_pos = r;
    p->MoveIntoCard();
  }
  if (path != p->m_path) p->m_description.Empty();
  p->m_path = path;
  p->FreeImage();
}

void CCardObject::RefreshDBData(BOOL bConstructionTexts) {
  if (GetCount() == 0) return;
  RelinkPhotoTexts();
  std::vector<CString> keys;
  BOOL constructionTexts = FALSE;
  auto add = [&](const CString& k) {
    for (const CString& x : keys)
      if (x == k) return;
    keys.push_back(k);
  };
  for (CComDataObject* o : Objects(this)) {
    if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->IsBound()) {
      CCaptionObject* t = (CCaptionObject*)o;
      if (t->m_photoKey.IsEmpty())
        constructionTexts = TRUE;
      else
        add(t->m_photoKey);
    } else if (o->IsPhoto()) {
      CPictureObject* p = (CPictureObject*)o;
      if (!p->m_photoKey.IsEmpty())
        add(p->m_photoKey);
      else if (!p->m_drawingKey.IsEmpty())
        add(p->m_drawingKey);
    }
  }
  for (const CString& key : keys) {
    if (key == "0" || !OpenPicSyncByGuid(key)) continue;  // a record that cannot be opened changes nothing
    for (CComDataObject* o : Objects(this)) {
      if (o->GetType() == OBJ_TEXT) {
        CCaptionObject* t = (CCaptionObject*)o;
        if (t->IsBound() && t->m_photoKey == key) {
          CString v;
          t->GetDisplayText(&v);
          if (v != t->m_text) {
            t->m_text = v;
            t->m_description.Empty();
          }
        }
      } else if (o->IsPhoto()) {
        CPictureObject* p = (CPictureObject*)o;
        if (p->m_photoKey == key && p->m_drawingKey.IsEmpty()) {
          char save[MAX_PATH * 2] = {0};
          if (GetValueSavePath(save, sizeof save) == 1 && save[0]) {
            UpdatePhotoFile(p, save, FALSE);
            p->m_driveType = GetDriveTypePic();
            char org[MAX_PATH * 2] = {0};
            if (GetValueOrgFile(org, sizeof org) == 1 && org[0]) p->m_sourceFile = org;
          }
        } else if (p->m_drawingKey == key && p->m_drawingIndex < 0) {
          CString title, file;
          if (GetFileDra(key, title, file) == 1 && !file.IsEmpty()) UpdatePhotoFile(p, file, TRUE);
        }
      }
    }
    // Reference drawings reached through their photo.
    for (CComDataObject* o : Objects(this)) {
      if (!o->IsPhoto()) continue;
      CPictureObject* p = (CPictureObject*)o;
      if (p->m_drawingKey != key || p->m_drawingIndex < 0) continue;
      CString title, guid;
      GetGuidDra(p->m_drawingIndex, title, guid);
      if (!guid.IsEmpty()) {
        CString t2, file;
        if (GetFileDra(guid, t2, file) == 1) UpdatePhotoFile(p, file, TRUE);
        p->m_driveType = GetDriveTypeDra(guid);
        p->SetDrawingTitle(title);
      } else if (GetAlbumHooks().clearObjectData) {
        // The photo no longer has that drawing: the frame stays empty.
        p->FreeImage();
        GetAlbumHooks().clearObjectData(p);
        p->m_description.Empty();
      }
    }
    ClosePicSync();
  }
  if (constructionTexts && bConstructionTexts) {
    long con = GetAlbumState().constructionNo;
    if (con != -1 && OpenCon(con) == 1) {
      for (CComDataObject* o : Objects(this))
        if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->IsBound() && ((CCaptionObject*)o)->m_photoKey.IsEmpty())
          ((CCaptionObject*)o)->GetDisplayText(nullptr);
      CloseCon();
    }
  }
}

void RefreshPagesDBData(CPageListObject& pages, const std::function<void(int, int)>& onPage) {
  auto cardsOf = [&](int i) {
    std::vector<CCardObject*> cards;
    CPageObject* page = pages.GetPage(i);
    for (int k = 0; page && k < page->GetCount(); ++k)
      if (CCardObject* c = page->GetCard(k))
        if (c->GetCount() > 0) cards.push_back(c);
    return cards;
  };
  long con = GetAlbumState().constructionNo;
  // Every photo of the album is opened in turn: one read run for all.
  struct ReadRun {
    int started = BeginPicReads();
    ~ReadRun() {
      if (started) EndPicReads();
    }
  } run;
  if (run.started) {
    // The photos about to be opened, so that their rows are read in groups.
    CStringArray keys;
    for (int i = 0; i < pages.GetCount(); ++i)
      for (CCardObject* c : cardsOf(i))
        for (CComDataObject* o : Objects(c)) {
          if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->IsBound())
            keys.Add(((CCaptionObject*)o)->m_photoKey);
          else if (o->IsPhoto())
            keys.Add(((CPictureObject*)o)->m_photoKey);
        }
    ReadAheadPics(keys);
  }
  BOOL opened = FALSE;
  if (!IsOpenCon() && con != -1) opened = OpenCon(con) == 1;
  BOOL held = IsOpenCon();
  // The construction texts first: opening a photo replaces the item names
  // that construction values are looked up by.
  if (held)
    for (int i = 0; i < pages.GetCount(); ++i)
      for (CCardObject* c : cardsOf(i)) c->RefreshConstructionTexts();
  for (int i = 0; i < pages.GetCount(); ++i) {
    if (onPage) onPage(i, pages.GetCount());
    // Without a construction each card does what it can on its own.
    for (CCardObject* c : cardsOf(i)) c->RefreshDBData(!held);
  }
  if (opened)
    CloseCon();
  else if (held)
    OpenCon(con);  // the caller's construction again, with its own item names
}
