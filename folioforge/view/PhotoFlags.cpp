#include "PhotoFlags.h"

#include <cstring>
#include <memory>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "HlxFormat.h"

const char* const kMsgFlagsUpdated = "写真整理フラグを更新しました。";

BOOL ReadAlbumPagesApart(const char* path, CPageListObject& pages) {
  char magic[4] = {0};
  {
    CFile f;
    if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
    if (f.Read(magic, 4) != 4) memset(magic, 0, 4);
  }
  // The readers set the paper, the edit lock and the layout of the program
  // as they read; the album being edited keeps its own.
  const AlbumState saved = GetAlbumState();
  BOOL ok = FALSE;
  if (memcmp(magic, hlx::kMagic, 4) == 0) {
    CQVDoc doc;
    ok = ReadAlbumFile(&doc, path, TRUE);
    if (ok) pages.SwapPages(doc.Pages());
  } else {
    CFile f;
    if (f.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
      int code = ReadOldAlbumTag(&f);
      if (code) ok = ValidateAlbumPages(&f, pages, code, TRUE, TRUE, nullptr) == 1;
    }
  }
  GetAlbumState() = saved;
  return ok;
}

namespace {
void CollectPagePhotoKeys(CPageObject* page, CStringArray& keys) {
  auto add = [&](const CString& k) {
    if (k.IsEmpty()) return;
    for (int i = 0; i < keys.GetSize(); ++i)
      if (strcmp(keys[i], k) == 0) return;
    keys.Add(k);
  };
  for (int k = 0; page && k < page->GetCount(); ++k) {
    CCardObject* c = page->GetCard(k);
    for (int n = 0; c && n < c->GetCount(); ++n) {
      CComDataObject* o = c->GetObject(n);
      if (!o) continue;
      if (o->GetType() == OBJ_PHOTO) add(((CPictureObject*)o)->m_photoKey);
      if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->m_linkNo >= 0) add(((CCaptionObject*)o)->m_photoKey);
    }
  }
}
}  // namespace

void CollectAlbumPhotoKeys(const CPageListObject& pages, CStringArray& keys) {
  for (int i = 0; i < pages.GetCount(); ++i) CollectPagePhotoKeys(pages.GetPage(i), keys);
}

int UpdatePhotoFlags(long construction, const std::vector<AlbumFileEntry>& albums, const FlagProgress* pProgress) {
  CStringArray keys;
  CStringArray notRead;
  int read = 0;
  if (GetLastNoPic() > 0) {
    CWaitCursor wait;
    std::vector<std::unique_ptr<CPageListObject>> lists;
    int total = 0;
    for (const AlbumFileEntry& a : albums) {
      auto pages = std::make_unique<CPageListObject>();
      if (!ReadAlbumPagesApart(a.path, *pages)) {
        notRead.Add(a.name.IsEmpty() ? a.path : a.name);
        continue;
      }
      ++read;
      total += pages->GetCount();
      lists.push_back(std::move(pages));
    }
    if (pProgress && pProgress->start) pProgress->start(total);
    for (const auto& pages : lists)
      for (int i = 0; i < pages->GetCount(); ++i) {
        CollectPagePhotoKeys(pages->GetPage(i), keys);
        if (pProgress && pProgress->step) pProgress->step();
      }
    CStringArray marks;
    for (int i = 0; i < keys.GetSize(); ++i)
      if (keys[i] != "0") marks.Add(keys[i]);
    if (marks.GetSize() > 0) SetFlagPic(construction, &marks);
  }
  // Albums that could not be read are named first; the update of the others
  // is reported in every case.
  if (notRead.GetSize() > 0) {
    CString msg = "次のアルバムを読み込めなかったため、その写真の写真整理フラグは更新していません。\n";
    for (int i = 0; i < notRead.GetSize(); ++i) msg += "\n" + notRead[i];
    AfxMessageBox(msg, MB_ICONEXCLAMATION);
  }
  AfxMessageBox(kMsgFlagsUpdated, MB_ICONINFORMATION);
  return read;
}
