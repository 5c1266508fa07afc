#include "AlbumFile.h"

#include <cstring>
#include <memory>
#include <string>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiKijyun.h"
#include "PageList.h"
#include "ProgressDlg.h"

#include <win/savefile.h>

const char* const kOtherEditionTag = "NorvixLiteVer1.00";

namespace {
CString Fmt(const char* format, const char* arg) {
  CString s;
  s.Format(format, arg);
  return s;
}

// The least a page takes in the file: its header and one empty card.
const ULONGLONG kMinPageBytes = sizeof(PAGEHEADER) + sizeof(CARDHEADER);
// The most columns (and rows) a page is divided into.
const WORD kMaxDivision = 5;

// Keeps the automatic layout off while pages are created from a file, so
// that new pages get blank cards; restored on every way out.
struct AutoLayoutOff {
  int saved;
  AutoLayoutOff() : saved(GetAlbumState().autoLayout.mode) { GetAlbumState().autoLayout.mode = 0; }
  ~AutoLayoutOff() { GetAlbumState().autoLayout.mode = saved; }
};

void SetLoading(BOOL b) {
  if (GetAlbumHooks().setPageManagerLoading) GetAlbumHooks().setPageManagerLoading(b);
}

// Writes the pages to an open file; FALSE when a write fails. With
// bProgress the pages written are shown in a progress window, closed again
// before the caller reports anything.
BOOL WritePages(CFile& f, const CPageListObject& pages, int firstPage, int count, ALBUMHEADER& h, BOOL* pHeaderFailed,
                BOOL bProgress = FALSE) {
  h.pageCount = (DWORD)count;
  if (!WriteAlbumHeader(&f, h)) {
    *pHeaderFailed = TRUE;
    return FALSE;
  }
  std::unique_ptr<CAlbumProgressDlg> progress;
  if (bProgress && count > 0) {
    progress.reset(new CAlbumProgressDlg(IDS_PROGRESS_WRITE_TEXT));
    if (progress->Create(AfxGetMainWnd())) {
      progress->SetRange(0, count);
      progress->SetStep(1);
    } else {
      progress.reset();  // without its resources the save goes on unseen
    }
  }
  for (int i = 0; i < count; ++i) {
    if (progress) {
      CString text;
      text.Format("ページのデータを保存中です．．．\n[%3d/%3d]", i + 1, count);
      progress->SetStatusText(text);
      progress->StepIt();
    }
    CPageObject* p = pages.GetPage(firstPage + i);
    if (!p || !p->Save(&f)) return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL WriteAlbumPages(const char* path, const CPageListObject& pages, int firstPage, int pageCount, DWORD kbn,
                     DWORD direction, DWORD editLock) {
  win::SaveFile save(path);
  if (!save.Begin()) return FALSE;
  ALBUMHEADER h = {};
  h.constructionKbn = kbn;
  h.direction = direction;
  h.editLock = editLock;
  BOOL headerFailed = FALSE;
  CFile f;
  if (!f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) return FALSE;
  BOOL ok = WritePages(f, pages, firstPage, pageCount, h, &headerFailed);
  try {
    f.Close();
  } catch (CFileException* e) {
    e->Delete();
    ok = FALSE;
  }
  return ok && save.Commit();
}

BOOL WriteAlbumFile(CQVDoc* pDoc, const char* path, int firstPage, int pageCount, long albumRow) {
  CWaitCursor wait;
  AlbumState& st = GetAlbumState();
  CPageListObject& pages = pDoc->Pages();
  int count = pageCount == 0 ? pages.GetCount() - firstPage : pageCount;
  if (count < 0) count = 0;
  // The new album is written beside the old one under a private name and
  // renamed over it only when complete: a failure keeps the old file.
  win::SaveFile save(path);
  CFile f;
  if (!save.Begin() || !f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) {
    save.Abandon();
    AfxMessageBox("アルバムを保存出来ませんでした。", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  ALBUMHEADER h = {};
  h.constructionKbn = st.constructionNo != -1 ? (DWORD)GetEnterKbn(st.constructionNo) : st.constructionKbn;
  h.direction = (DWORD)st.paperDirection;
  h.editLock = st.editLocked ? 1 : 0;
  BOOL headerFailed = FALSE;
  BOOL ok = WritePages(f, pages, firstPage, count, h, &headerFailed, TRUE);
  try {
    f.Close();
  } catch (CFileException* e) {
    e->Delete();
    ok = FALSE;
  }
  if (!ok) {
    save.Abandon();
    AfxMessageBox(Fmt(headerFailed ? "ヘッダの書き込みに失敗しました。(%s)" : "ページデータの書き込みに失敗しました。(%s)", path),
                  MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (!save.Commit()) {
    AfxMessageBox("アルバムを保存出来ませんでした。", MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // Saved: only now does the document count as saved.
  if (pageCount == 0) {
    pDoc->SetAlbumName(path);
    pDoc->SetModifiedFlag(FALSE);
  }
  if (pDoc->m_pView) pDoc->m_pView->AfterSave(path);
  if (albumRow >= 1) {
    // A whole save makes the row the document's hold. A range written out
    // leaves the document with its own album and row (taking the other row
    // would let go of the album still edited here); the other row is only
    // brought up to date.
    if (pageCount == 0) pDoc->TakeAlbumRow(albumRow);
    if (OpenAlb(albumRow) == 1) {
      SetPageCountAlb(count);
      SetDirectionAlb(st.paperDirection);
      SetUpdateAlb(1);
    }
    CloseAlb(albumRow);
    pDoc->UpdateTitle();
  }
  return TRUE;
}

BOOL ReadAlbumFile(CQVDoc* pDoc, const char* path, BOOL bReplace) {
  CWaitCursor wait;
  AlbumState& st = GetAlbumState();
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
    AfxMessageBox(Fmt("アルバムの読み込みに失敗しました。(ファイル名:%s)", path), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  ALBUMHEADER h;
  if (!ReadAlbumHeader(&f, h)) {
    AfxMessageBox(Fmt("アルバムファイルのヘッダが読み込めませんでした。(ファイル名:%s)", path), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  if (memcmp(h.magic, hlx::kMagic, 4) != 0 || h.major != hlx::kMajor || h.minor != hlx::kMinor) {
    AfxMessageBox(Fmt("アルバムファイルのバージョンが異なるため、アルバムを開けませんでした。(ファイル名:%s)", path),
                  MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  if (h.direction > 1) {
    AfxMessageBox(Fmt("用紙方向が不正なためアルバムを開けませんでした。(ファイル名:%s)", path), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  // Appending an album of the other direction is refused before anything
  // changes.
  if (!bReplace && (int)h.direction != st.paperDirection) {
    AfxMessageBox("編集されている用紙方向が異なるためアルバムを追加読み込み出来ません。", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // An album has at least one page: a file of none would leave the
  // document without any.
  if (h.pageCount == 0 || (ULONGLONG)h.pageCount * kMinPageBytes > FileBytesLeft(&f)) {
    AfxMessageBox(Fmt("アルバムの読み込みに失敗しました。(ファイル名:%s)", path), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  CPageListObject& pages = pDoc->Pages();
  pDoc->SaveUndo(TRUE, TRUE);
  SetLoading(TRUE);
  if (pDoc->m_pView) pDoc->m_pView->DestroyCardWindows();
  int before = pages.GetCount();
  auto rollBack = [&]() {
    pDoc->Undo(TRUE);
    SetLoading(FALSE);
  };
  if (bReplace && (int)h.direction != st.paperDirection) {
    st.autoLayout.mode = 0;
    st.paperDirection = (int)h.direction;
  }
  st.UpdatePaperSize();
  pDoc->m_referenceMode = 0;
  st.editLocked = h.editLock != 0;
  AutoLayoutOff layoutOff;
  if (bReplace) pages.Children().RemoveAll(TRUE);
  int base = pages.GetCount();
  int read = 0;
  // Reports a page whose data is bad; reading goes on no further. TRUE when
  // earlier pages of this file were read and are kept.
  // A file whose remaining data cannot hold the pages its header still
  // announces was cut short (a save that never finished): it is refused as a
  // whole rather than opened as if the pages read were all of it.
  auto pagesHeld = [&](DWORD pagesLeft) { return (ULONGLONG)pagesLeft * kMinPageBytes <= FileBytesLeft(&f); };
  auto badPage = [&]() {
    CString msg;
    msg.Format("%d ページ目のデータが不正です。", read + 1);
    AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
    if (read > 0 && pagesHeld(h.pageCount - (DWORD)read - 1)) {
      AfxMessageBox(Fmt("アルバムの読み込みを中止します。(ファイル名:%s)", path), MB_OK | MB_ICONEXCLAMATION);
      return TRUE;
    }
    AfxMessageBox(Fmt("アルバムの読み込みに失敗しました。(ファイル名:%s)", path), MB_OK | MB_ICONSTOP);
    return FALSE;
  };
  for (DWORD i = 0; i < h.pageCount; ++i) {
    PAGEHEADER ph;
    if (!ReadPageHeader(&f, ph) || memcmp(ph.tag, "PAGE", 4) != 0) {
      AfxMessageBox(Fmt("アルバムの読み込みに失敗しました。(ファイル名:%s)", path), MB_OK | MB_ICONSTOP);
      rollBack();
      return FALSE;
    }
    // Every card takes at least its 12-byte record: a layout that the rest
    // of the file cannot hold is bad data, not a reason to allocate.
    // A page is divided into at most 5 x 5 cards.
    if (ph.columns < 1 || ph.rows < 1 || ph.columns > kMaxDivision || ph.rows > kMaxDivision ||
        (ULONGLONG)ph.columns * ph.rows * sizeof(CARDHEADER) > FileBytesLeft(&f)) {
      if (badPage()) break;
      rollBack();
      return FALSE;
    }
    int number = base + read;
    if (!pages.AddPage(number, ph.columns, ph.rows)) {
      rollBack();
      return FALSE;
    }
    // The new page is the list's last: taken from there, not looked up by
    // number, since every page added drops the list's index.
    CPageObject* p = (CPageObject*)pages.Children().GetTail();
    p->SetFlags(ph.flags);
    if (!p->Load(&f)) {
      pages.Children().RemoveById(number, TRUE);
      if (badPage()) break;
      rollBack();
      return FALSE;
    }
    ++read;
  }
  if (bReplace) {
    pDoc->SetAlbumName(path);
    pDoc->UpdateTitle();
    if (pDoc->m_pView) pDoc->m_pView->SetPaperDirection(st.paperDirection);
  }
  if (GetAlbumHooks().reloadConstructionFields) GetAlbumHooks().reloadConstructionFields();
  if (pDoc->m_pView) {
    int cur = bReplace ? 0 : std::min(before, pages.GetCount() - 1);
    pDoc->m_pView->SetCurrentPage(cur < 0 ? 0 : cur);
  }
  if (st.referenceStart) {
    pDoc->m_referenceMode = 1;
    st.editLocked = TRUE;
  }
  if (pDoc->m_pView) {
    pDoc->m_pView->BuildCardWindows();
    pDoc->m_pView->RefreshDBData();
  }
  pDoc->SetModifiedFlag(!bReplace);
  SetLoading(FALSE);
  if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(bReplace ? 0 : before);
  return TRUE;
}

BOOL ReadAlbumFileInfo(const char* path, CAlbumInfoObject& info) {
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  ALBUMHEADER h;
  if (!ReadAlbumHeader(&f, h)) return FALSE;
  if (memcmp(h.magic, hlx::kMagic, 4) != 0 || h.major != hlx::kMajor || h.minor != hlx::kMinor) {
    info.m_status = 0;
    info.m_pageCount = 0;
    info.m_direction = 1;
    info.m_editLock = 0;
    return FALSE;
  }
  info.m_status = 7;
  info.m_pageCount = (int)h.pageCount;
  info.m_direction = (int)h.direction;
  info.m_editLock = (int)h.editLock;
  return TRUE;
}

// ---------------------------------------------------------------------------
// The older variant

int GetOldAlbumVersion(const CString& tag) {
  static const struct {
    const char* tag;
    int code;
  } kTags[] = {{"NorvixVer3.00", 2}, {"NorvixVer3.2", 3}, {"NorvixVer4.0", 4}, {"NorvixVer5.0", 5}, {"NorvixVer6.0", 6}};
  for (const auto& t : kTags)
    if (tag == t.tag) return t.code;
  if (tag == kOtherEditionTag) return 1;
  return 0;
}

int ReadOldAlbumTag(CFile* pFile) {
  CString tag;
  int code = FileReadString(pFile, tag) ? GetOldAlbumVersion(tag) : 0;
  if (code == 0) AfxMessageBox("このファイルは編集可能なアルバムファイルではありません。", MB_OK | MB_ICONSTOP);
  return code;
}

int ValidateAlbumPages(CFile* pFile, CPageListObject& pages, int versionCode, BOOL bCheckWord, BOOL bReplace,
                       DWORD* pEditLock) {
  AutoLayoutOff layoutOff;
  if (bReplace) pages.Children().RemoveAll(TRUE);
  if (bCheckWord && versionCode != 2) {
    DWORD w;
    if (!FileRead(pFile, w) || w > 1) return -1;
  }
  DWORD editLock;
  short count;
  // An album without pages is read whole; a negative count is damage.
  if (!FileRead(pFile, editLock) || !FileRead(pFile, count) || count < 0) return -1;
  if (pEditLock) *pEditLock = editLock;
  GetAlbumState().editLocked = editLock != 0;
  CStatusBarProgress progress(count);
  int appended = 0;
  for (int i = 0; i < count; ++i) {
    WORD columns, rows;
    CString msg;
    if (!FileRead(pFile, columns) || columns < 1 || columns > 5) {
      msg.Format("%d ページ目の横分割数が不正です。", i + 1);
      AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
      return appended ? 0 : -1;
    }
    if (!FileRead(pFile, rows) || rows < 1 || rows > 5) {
      msg.Format("%d ページ目の縦分割数が不正です。", i + 1);
      AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
      return appended ? 0 : -1;
    }
    int number = pages.GetCount();
    if (!pages.AddPage(number, columns, rows)) return appended ? 0 : -1;
    if (!((CPageObject*)pages.Children().GetTail())->Load(pFile)) {
      pages.Children().RemoveById(number, TRUE);
      msg.Format("%d ページ目のデータが不正です。", i + 1);
      AfxMessageBox(msg, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    ++appended;
    progress.Step();
  }
  return 1;
}
