// Album files as the album program opens them (header probe, whole read into
// a document, appended read) and the older variant that the photo flags read
// to collect the photos an album uses.
#include "harness.h"
#include "quiet_ui.h"

#include <AlbumDoc.h>
#include <AlbumFile.h>
#include <AlbumIO.h>
#include <AlbumObjects.h>
#include <AlbumState.h>
#include <PageList.h>

namespace {
// What a document holds after a read is drawable: every position and trim
// finite and within reach of the page (a huge one makes each repaint walk
// its whole area).
void CheckDrawable(CQVDoc& doc) {
  CPageListObject& pages = doc.Pages();
  for (int i = 0; i < pages.GetCount(); ++i) {
    CPageObject* p = pages.GetPage(i);
    if (!p) continue;
    if (p->GetColumns() > 5 || p->GetRows() > 5) fuzz::Fail("a page divided beyond 5 x 5 accepted");
    for (int c = 0; c < p->GetCount(); ++c) {
      CCardObject* card = p->GetCard(c);
      if (!card) continue;
      for (int o = 0; o < card->GetCount(); ++o) {
        CComDataObject* obj = card->GetObject(o);
        if (!obj) continue;
        const CInchRect& r = obj->m_pos;
        if (!AlbumLengthsValid({r.left, r.top, r.right, r.bottom})) fuzz::Fail("a position out of range accepted");
        if (obj->GetType() == OBJ_PHOTO) {
          const CTrimSize& t = ((CPictureObject*)obj)->m_trim;
          if (!AlbumLengthsValid({t.left, t.top, t.right, t.bottom})) fuzz::Fail("a trim out of range accepted");
        }
      }
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  std::string path = fuzz::WriteInput(data, size, "input.hlx");
  GetAlbumState() = AlbumState();
  {
    CAlbumInfoObject info;
    ReadAlbumFileInfo(path.c_str(), info);
  }
  {
    CQVDoc doc;
    doc.Pages().AppendPage(1, 1);
    ReadAlbumFile(&doc, path.c_str(), TRUE);
    if (doc.Pages().GetCount() < 1) fuzz::Fail("the document lost its pages");
    CheckDrawable(doc);
    ReadAlbumFile(&doc, path.c_str(), FALSE);
  }
  {
    CFile f;
    if (f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
      int code = ReadOldAlbumTag(&f);
      if (code) {
        CPageListObject pages;
        DWORD lock = 0;
        ValidateAlbumPages(&f, pages, code, TRUE, TRUE, &lock);
      }
    }
  }
  return 0;
}
