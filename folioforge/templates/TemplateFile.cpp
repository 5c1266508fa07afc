/*
 * Stores one album card as a small binary file, reads it back and lays its arrangement onto
 * another card. Both ways of saving go through WriteCard, which writes a 20-byte header and an
 * emptied clone into a temporary file that takes the target's place once it is complete. Reading
 * checks the header first, and the paper direction in the shared album state must match it before
 * a card is built. Cards returned from here belong to the caller. InstallTemplateHooks hands the
 * default-template functions to the album model.
 */
#include "TemplateFile.h"

#include <cstring>
#include <vector>

#include "AlbumIO.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "ApiKijyun.h"
#include "KeyPath.h"
#include "PageList.h"
#include "PathFunc.h"

#include <win/savefile.h>

namespace {
const char* const kUserFolder = "Zelk Arden Inc\\Norvix OSTREL";

// True for folders as well as files, since just the attributes are asked for; GetLayoutIniPath
// relies on both.
BOOL Exists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Empties the child list before the card goes. Null is accepted, so a failed load can be passed in
// unchecked.
void FreeCard(CCardObject* c) {
  if (!c) return;
  c->Children().RemoveAll(TRUE);
  delete c;
}

// A construction number of -1 stands for no construction, and then the value stored in the album
// state is used.
DWORD CurrentKbn() {
  const AlbumState& st = GetAlbumState();
  return st.constructionNo != -1 ? (DWORD)GetEnterKbn(st.constructionNo) : st.constructionKbn;
}

// Writes the header and a cleared clone of the card; FALSE when the header
// cannot be written.
BOOL WriteCard(CFile& f, const CCardObject* card, int columns, int rows) {
  AlbumState& st = GetAlbumState();
  // The shared state itself is corrected, not just the header: the reader refuses a direction
  // above 1 and compares the header with this same state.
  if (st.paperDirection != 0 && st.paperDirection != 1) st.paperDirection = 1;
  TEMPLATEHEADER h;
  memcpy(h.magic, "TMP1", 4);
  h.major = 1;
  h.minor = 0;
  h.kbn = CurrentKbn();
  h.direction = (DWORD)st.paperDirection;
  h.columns = (WORD)columns;
  h.rows = (WORD)rows;
  if (!FileWrite(&f, h)) return FALSE;
  // The clearing works in place, so it is done on a clone and the caller's card keeps its photos.
  CCardObject* clone = card->Clone();
  CTemplateFile::ClearCardData(clone);
  BOOL ok = clone->Save(&f);
  FreeCard(clone);
  return ok;
}
// Closes a file written; FALSE when what was buffered cannot be written.
BOOL CloseWritten(CFile& f) {
  try {
    f.Close();
  } catch (CFileException* e) {
    // A caught MFC exception is freed with Delete. Abort then closes the handle without throwing,
    // where a second Close could throw again.
    e->Delete();
    f.Abort();
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Groups the values into three classes: 6 gives 0, 7 gives 2, and everything else, such as 8 or
// -1, gives 1.
int GetEnterKbnClass(int kbn) {
  if (kbn >= 0 && kbn <= 6) return 0;
  if (kbn == 7) return 2;
  return 1;
}

// A null result alone does not mean failure: with load 0 a good file also gives null, and the
// caller tells the cases apart by the out values. They keep the layout, too, when the header was
// good but the card behind it could not be loaded.
CCardObject* CTemplateFile::ReadTemplateFile(const char* path, int* pColumns, int* pRows, int load) {
  *pColumns = *pRows = 0;
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
  TEMPLATEHEADER h;
  if (!FileRead(&f, h)) return nullptr;
  if (memcmp(h.magic, "TMP1", 4) != 0 || h.major != 1 || h.minor != 0) return nullptr;
  const AlbumState& st = GetAlbumState();
  // The unsigned test comes first because 0xFFFFFFFF would become -1 in the cast and could then
  // equal a state of -1.
  if (h.direction > 1 || (int)h.direction != st.paperDirection) return nullptr;
  if (h.columns < 1 || h.rows < 1) return nullptr;
  *pColumns = h.columns;
  *pRows = h.rows;
  if (load != 1) return nullptr;
  CCardObject* card = new CCardObject(0, h.columns, h.rows);
  if (!card->Load(&f)) {
    FreeCard(card);
    return nullptr;
  }
  return card;
}

// The folder comes from m_columns and m_rows, but the header from the page's own layout. The
// caller therefore sets both members to the page's layout first, as SaveCardAsTemplate does.
BOOL CTemplateFile::WriteTemplateFile(const char* fileName, const CPageListObject& pages, int page, int card) {
  CWaitCursor wait;
  CString folder = GetTemplateFolder(m_columns, m_rows, GetAlbumState().paperDirection);
  if (!CreateFolderPath(folder)) {
    AfxMessageBox("テンプレートフォルダ作成に失敗しました。", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  CCardObject* c = pages.GetCard(page, card);
  CPageObject* p = pages.GetPage(page);
  if (!c || !p) {
    AfxMessageBox("テンプレートファイルを保存出来ませんでした。", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  CString path = folder + "\\" + fileName;
  // Written beside the template and renamed over it when complete, so that
  // a failed write keeps the template that was there.
  win::SaveFile save(path);
  // Declared after save and so destroyed before it: on an early return the temporary file is
  // already closed when save goes.
  CFile f;
  if (!save.Begin() || !f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) {
    save.Abandon();
    AfxMessageBox("テンプレートファイルを保存出来ませんでした。", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // The file has to be closed before Commit, because data still in the buffer can fail to be
  // written as late as in Close.
  BOOL ok = WriteCard(f, c, p->GetColumns(), p->GetRows()) && CloseWritten(f);
  if (!ok || !save.Commit()) {
    AfxMessageBox("テンプレートファイルを保存出来ませんでした。", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  return TRUE;
}

// A -1 in either dimension replaces both with the members, so a caller cannot override just one of
// them.
CString CTemplateFile::GetTemplateFolder(int columns, int rows, int direction) const {
  if (columns == -1 || rows == -1) {
    columns = m_columns;
    rows = m_rows;
  }
  if (direction == -1) direction = GetAlbumState().paperDirection;
  // Zero-filled and copied to one byte less than its size, so that a path cut short by strncpy
  // still ends in a zero.
  char data[MAX_PATH] = {0};
  if (!GetAlbumState().dataFolder.IsEmpty())
    strncpy(data, GetAlbumState().dataFolder, sizeof data - 1);
  else
    GetDBPath(data, sizeof data);
  char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0};
  _splitpath(data, drive, dir, nullptr, nullptr);
  CString folder;
  // The part behind the last backslash is dropped: "D:\Photos\album.mdb" with 2 x 3 and direction
  // 1 gives "D:\Photos\TEMPLATE\TEMP2x3_V".
  folder.Format("%s%sTEMPLATE\\TEMP%dx%d_%s", drive, dir, columns, rows, direction == 1 ? "V" : "H");
  return folder;
}

// Counts by extension without opening the files, so one with a refused header counts too. A folder
// that does not exist gives 0.
int CTemplateFile::CountTemplates(int columns, int rows, int direction) const {
  CFileFind find;
  int n = 0;
  BOOL more = find.FindFile(GetTemplateFolder(columns, rows, direction) + "\\*.TPL");
  while (more) {
    // CFileFind has file data to ask about only after FindNextFile, whose result says whether
    // another file follows. The last file is therefore counted in the round that ends the loop.
    more = find.FindNextFile();
    if (!find.IsDirectory()) ++n;
  }
  return n;
}

CString CTemplateFile::GetDefTempFolder() {
  char app[MAX_PATH] = {0};
  GetAppDataFolder(app);
  CString p = app;
  path::AddPathDelimiter(p);
  return p + kUserFolder + "\\DefTemp";
}

// Asking for the path also creates the user's folder and, the first time, the file. Without an
// installed default the path returned names a file that does not exist yet.
CString CTemplateFile::GetLayoutIniPath() {
  char app[MAX_PATH] = {0};
  GetAppDataFolder(app);
  CString p = app;
  path::AddPathDelimiter(p);
  p += kUserFolder;
  if (!Exists(p)) CreateFolderPath(p);
  path::AddPathDelimiter(p);
  p += "LAYOUT.INI";
  if (!Exists(p)) {
    // The installation's default settings, copied once for this user.
    CString def = GetHomeDir();
    path::AddPathDelimiter(def);
    def += "LAYOUT.INI";
    // TRUE makes the copy fail rather than overwrite a file that has appeared since the test.
    if (Exists(def)) CopyFile(def, p, TRUE);
  }
  return p;
}

// Tells the user only when the folder cannot be made; a null card or a failed write returns
// silently, and without Commit the earlier default stays.
void CTemplateFile::SaveDefaultTemplate(int bEven, CCardObject* pCard, int columns, int rows) {
  CWaitCursor wait;
  CString folder = GetDefTempFolder();
  if (!CreateFolderPath(folder)) {
    AfxMessageBox("テンプレートフォルダ作成に失敗しました。", MB_OK | MB_ICONSTOP);
    return;
  }
  if (!pCard) return;
  CString path = folder + (bEven ? "\\Even.tpl" : "\\Odd.tpl");
  win::SaveFile save(path);
  CFile f;
  if (!save.Begin() || !f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) return;
  if (WriteCard(f, pCard, columns, rows) && CloseWritten(f)) save.Commit();
}

CCardObject* CTemplateFile::LoadDefaultTemplate(int bEven, int* pColumns, int* pRows) {
  return ReadTemplateFile(GetDefTempFolder() + (bEven ? "\\Even.tpl" : "\\Odd.tpl"), pColumns, pRows, 1);
}

void CTemplateFile::ClearCardData(CCardObject* pCard) {
  if (!pCard) return;
  for (POSITION pos = pCard->Children().GetHeadPosition(); pos;)
    ClearObjectData((CComDataObject*)pCard->Children().GetNext(pos));
}

// Takes away what ties an object to one photo and leaves its place and look, so that the card can
// serve as a pattern.
void CTemplateFile::ClearObjectData(CComDataObject* pObj) {
  if (!pObj) return;
  if (pObj->IsPhoto()) {
    CPictureObject* p = (CPictureObject*)pObj;
    p->m_photoKey.Empty();
    p->m_sourceFile.Empty();
    p->m_path.Empty();
    p->m_drawingKey.Empty();
    p->m_drawingTitle.Empty();
    p->m_drawingIndex = -1;
    p->FreeImage();
    p->m_description.Empty();
  } else if (pObj->GetType() == OBJ_TEXT) {
    CCaptionObject* t = (CCaptionObject*)pObj;
    if (!t->m_itemName.IsEmpty() || !t->m_text.IsEmpty()) {
      // Typed text is part of the pattern and stays; a bound text gets its words from data again
      // later.
      if (t->IsBound()) t->m_text.Empty();
      // The key becomes "0" and not empty, because ApplyTemplate takes a bound text with an empty
      // key for construction data.
      if (!t->m_photoKey.IsEmpty()) t->m_photoKey = "0";
      t->m_description.Empty();
    }
  }
}

// Gives a bare name without folder or extension: the base name, then "(1)", "(2)" and so on. With
// all of them taken the base name comes back, and saving under it asks before overwriting.
CString CTemplateFile::ProposeTemplateName(const char* folder) {
  const char* base = "新規テンプレート";
  CString path;
  path.Format("%s\\%s.TPL", folder, base);
  if (!Exists(path)) return base;
  for (int n = 1; n <= 65535; ++n) {
    path.Format("%s\\%s (%d).TPL", folder, base, n);
    if (!Exists(path)) {
      CString name;
      name.Format("%s (%d)", base, n);
      return name;
    }
  }
  return base;
}

// The types are compared first, which makes the casts below valid. A type without a case never
// counts as the same.
BOOL CTemplateFile::IsSameObject(const CComDataObject* a, const CComDataObject* b) {
  if (!a || !b || a->GetType() != b->GetType()) return FALSE;
  switch (a->GetType()) {
    case OBJ_PHOTO: return ((const CPictureObject*)a)->IsSameAs(*(const CPictureObject*)b);
    case OBJ_TEXT: return ((const CCaptionObject*)a)->IsSameAs(*(const CCaptionObject*)b);
    case OBJ_LINE: return ((const CDrawObject*)a)->IsSameAs(*(const CDrawObject*)b);
  }
  return FALSE;
}

// Both defaults must load, and matching one of them is enough. Objects are compared index by
// index, so the same objects in another order do not match, while an empty card matches an empty
// template.
BOOL CTemplateFile::MatchesDefaultTemplate(const CCardObject* pCard) {
  if (!pCard || GetAlbumState().autoLayout.mode == 0) return FALSE;
  int c, r;
  CCardObject* even = LoadDefaultTemplate(TRUE, &c, &r);
  CCardObject* odd = LoadDefaultTemplate(FALSE, &c, &r);
  BOOL match = FALSE;
  if (even && odd) {
    for (CCardObject* t : {even, odd}) {
      if (t->GetCount() != pCard->GetCount()) continue;
      BOOL same = TRUE;
      for (int i = 0; same && i < t->GetCount(); ++i) same = IsSameObject(pCard->GetObject(i), t->GetObject(i));
      if (same) match = TRUE;
    }
  }
  FreeCard(even);
  FreeCard(odd);
  return match;
}

// Rebuilds the card from clones of the template's objects and deals the old photos out to its
// frames in their order. With two frames and three photos the third returns as a free object; with
// fewer photos the remaining frames stay as the template has them.
BOOL CTemplateFile::ApplyTemplate(const CCardObject* pTemplate, CCardObject* pCard) {
  CWaitCursor wait;
  std::vector<CPictureObject*> photos;
  for (int i = 0; i < pCard->GetCount(); ++i) {
    CComDataObject* o = pCard->GetObject(i);
    if (o && o->IsPhoto()) {
      CPictureObject* p = (CPictureObject*)o;
      // The photos are cloned before the card is emptied; frames with neither key hold nothing
      // worth keeping and are left behind.
      if (!p->m_photoKey.IsEmpty() || !p->m_drawingKey.IsEmpty()) photos.push_back((CPictureObject*)p->Clone());
    }
  }
  pCard->Children().RemoveAll(TRUE);
  pCard->SetColor(pTemplate->GetColor());
  // Decides who ends up with each photo clone: a placed one is deleted after its data was copied,
  // the others pass to the card.
  std::vector<bool> placed(photos.size(), false);
  size_t next = 0;
  for (POSITION pos = pTemplate->Children().GetHeadPosition(); pos;) {
    CComDataObject* clone = ((CComDataObject*)pTemplate->Children().GetNext(pos))->Clone();
    // Objects with a drawing key are stepped over and take no frame, so they come back through the
    // last loop.
    if (clone->IsPhoto()) {
      while (next < photos.size() && !photos[next]->m_drawingKey.IsEmpty()) ++next;
      if (next < photos.size()) {
        CPictureObject* frame = (CPictureObject*)clone;
        CPictureObject* src = photos[next];
        placed[next++] = true;
        frame->m_photoKey = src->m_photoKey;
        frame->m_sourceFile = src->m_sourceFile;
        frame->m_path = src->m_path;
        frame->m_drawingKey = src->m_drawingKey;
        frame->m_drawingTitle = src->m_drawingTitle;
        frame->m_drawingIndex = src->m_drawingIndex;
        frame->m_imageWidth = src->m_imageWidth;
        frame->m_imageHeight = src->m_imageHeight;
        // Neither the template's trim nor the photo's own carries over into the new frame.
        frame->m_trim = CTrimSize(0, 0, 0, 0);
        CInchRect f = frame->m_pos;
        CInchRect r = src->m_pos;
        // The width is fitted first, then the height if it still sticks out: a 4 x 3 photo in a 2
        // x 1 frame becomes 2 x 1.5 and then 1.33 x 1.
        r.ScaleToFit(f.Width(), 0);
        if (r.Height() > f.Height()) r.ScaleToFit(0, f.Height());
        r.Offset(f.left, f.top);
        if (GetAlbumState().tempPosMode == 1) r.Offset((f.Width() - r.Width()) / 2, (f.Height() - r.Height()) / 2);
        frame->m_pos = r;
      }
    } else if (clone->GetType() == OBJ_TEXT) {
      CCaptionObject* t = (CCaptionObject*)clone;
      // A text of construction data shows the open construction's value.
      if (t->IsBound() && t->m_photoKey.IsEmpty()) t->GetDisplayText(nullptr);
    }
    pCard->Children().Add(clone);
  }
  // Photos no frame took come back as free objects where they were.
  for (size_t i = 0; i < photos.size(); ++i) {
    if (placed[i]) {
      delete photos[i];
      continue;
    }
    photos[i]->m_linkNo = -1;
    photos[i]->m_selected = 0;
    // The count is read before Add, so the number equals the count of objects already on the card.
    photos[i]->SetNumber(pCard->GetCount());
    pCard->Children().Add(photos[i]);
  }
  return TRUE;
}

// The hooks make a fresh CTemplateFile for each call, which is enough because reading the defaults
// does not use m_columns or m_rows.
void InstallTemplateHooks() {
  AlbumHooks& hooks = GetAlbumHooks();
  hooks.loadDefaultTemplate = [](BOOL bEven, int* pColumns, int* pRows) {
    CTemplateFile tf;
    return tf.LoadDefaultTemplate(bEven, pColumns, pRows);
  };
  hooks.clearObjectData = [](CComDataObject* obj) { CTemplateFile::ClearObjectData(obj); };
  hooks.matchesDefaultTemplate = [](CCardObject* card) {
    CTemplateFile tf;
    return tf.MatchesDefaultTemplate(card);
  };
}
