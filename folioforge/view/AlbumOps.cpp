/*
 * Carries out the album-wide operations: laying templates over cards, refreshing cards from the
 * photo database, removing dead cards and pages, and copying template folders out and in. Layout
 * requests end in one routine that takes the undo step, optionally records the layout as the
 * default, and applies it to one card or to the pages of that layout. Clean-up first settles which
 * photos are gone, clears their data, and then judges cards by their photo keys, so the refresh
 * has to come before the removals. The template transfer works on files alone; its export leaves a
 * mark file that its import demands.
 */
#include "AlbumOps.h"
#include "PageList.h"

#include <memory>

#include <win/codepage.h>
#include <win/pathmap.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "AlbumState.h"
#include "ApiCursors.h"
#include "MessageDlg.h"
#include "PhotoLock.h"
#include "TemplateFile.h"

namespace fs = std::filesystem;

const char* const kMsgCleanUpAsk =
    "リンク切れの写真があるカード、空白カード、空白ページを削除します。よろしいですか？\n\n"
    "※はじめに最新のデータベース情報に更新するため、処理に時間がかかる場合があります。";
const char* const kMsgCleanUpNothing = "削除対象のカード及びページはありませんでした。";
const char* const kMsgCleanUpDatabase =
    "データベースから最新の情報を読み込めませんでした。\nアルバムは変更せずに整理を中止します。";
const char* const kMsgExportDone = "テンプレートのエクスポートは正常に終了しました。";
const char* const kMsgImportDone = "テンプレートのインポートは正常に終了しました。";
const char* const kMsgImportNoFolder =
    "テンプレートファイルが見つかりません。フォルダを確認の上再度実行してください。";
const char* const kMsgImportWrongKind = "テンプレートの形式が違うため、インポートできません。";
const char* const kMsgNoCardForTemplate = "テンプレートを貼り付けるカードを選択してください。";

namespace {
const char* const kExportFolder = "TMPEXP";
// Export writes this text and Import compares the first line of the mark file with it exactly, so
// changing it makes folders exported earlier unreadable.
const char* const kExportMark = "Ver7.00Template";

CCardObject* CardAt(CPageObject* page, int k) { return page ? page->GetCard(k) : nullptr; }

// A photo counts as linked while its key names a photo row.
bool IsLinked(CComDataObject* o) {
  // An empty key and the key "0" both mean no photo; the database is not asked here.
  if (!o->IsPhoto()) return false;
  const CString& key = ((CPictureObject*)o)->m_photoKey;
  return !key.IsEmpty() && key != "0";
}

struct CardState {
  int objects = 0, photos = 0, linked = 0;
};

// Counts so that linked <= photos <= objects. A null card gives all zeros and therefore reads as
// an empty card to the removal passes.
CardState StateOf(CCardObject* c) {
  CardState s;
  if (!c) return s;
  for (int i = 0; i < c->GetCount(); ++i) {
    CComDataObject* o = c->GetObject(i);
    if (!o) continue;
    ++s.objects;
    if (o->IsPhoto()) {
      ++s.photos;
      if (IsLinked(o)) ++s.linked;
    }
  }
  return s;
}
}  // namespace

// Arrangement 0 gives a to both, 1 gives a to odd and b to even, 2 gives b to odd and a to even, 3
// gives b to both. Odd means the printed page number, so page index 0 takes *pOdd.
void ChooseArrangement(int arrangement, CCardObject* a, CCardObject* b, CCardObject** pOdd, CCardObject** pEven) {
  *pOdd = (arrangement == 2 || arrangement == 3) ? b : a;
  *pEven = (arrangement == 1 || arrangement == 3) ? b : a;
}

// ------------------------------------------------------------ templates

int CAlbumOps::ApplyTemplateToPages(const CCardObject* pOdd, const CCardObject* pEven, int columns, int rows) {
  // Indexes of the pages that were laid out; their thumbnails are redrawn after the data refresh,
  // and their number is the result.
  std::vector<int> changed;
  CPageListObject& pages = Pages();
  for (int i = 0; i < pages.GetCount(); ++i) {
    CPageObject* page = pages.GetPage(i);
    // Pages of another layout are passed over, since the template was made for cards of this
    // columns x rows division.
    if (!page || page->GetColumns() != columns || page->GetRows() != rows) continue;
    const CCardObject* tpl = (i % 2 == 0) ? pOdd : pEven;
    for (int k = 0; k < page->GetCount(); ++k)
      if (CCardObject* c = page->GetCard(k)) CTemplateFile::ApplyTemplate(tpl, c);
    changed.push_back(i);
  }
  RefreshAllPages();
  ClearPhotoDescriptions();
  int current = CurrentPage();
  CPageObject* cur = pages.GetPage(current);
  if (m_pDoc->m_pView && cur && cur->GetColumns() == columns && cur->GetRows() == rows)
    m_pDoc->m_pView->SetCurrentPage(current);
  if (GetAlbumHooks().refreshThumbnails)
    for (int i : changed) GetAlbumHooks().refreshThumbnails(i, i);
  m_pDoc->SetModifiedFlag(TRUE);
  return (int)changed.size();
}

// The common end of automatic and file templates. Both cards stay the caller's, which frees them
// afterwards. Returns FALSE when either card is null, or when a single card is wanted and
// currentCard names none. With bAllPages, currentCard has no effect on what is changed.
BOOL CAlbumOps::ApplyLayoutCards(CCardObject* a, CCardObject* b, int arrangement, int columns, int rows, int mode,
                                 BOOL bDefault, BOOL bAllPages, int currentCard) {
  if (!a || !b) return FALSE;
  CCardObject *odd = nullptr, *even = nullptr;
  ChooseArrangement(arrangement, a, b, &odd, &even);
  CCardObject* target = Pages().GetCard(CurrentPage(), currentCard);
  if (!bAllPages && !target) {
    AfxMessageBox(kMsgNoCardForTemplate, MB_ICONINFORMATION);
    return FALSE;
  }
  // Taken after the checks, so a refused call leaves no undo step, and before the first change, so
  // the step holds the old cards.
  SaveUndo();
  CWaitCursor wait;
  if (bDefault) {
    // The mode tells where the layout came from: ApplyAutoLayout passes 1, ApplyTemplateLayout
    // passes 2, and ReleaseAutoLayout sets it back to 0.
    AlbumAutoLayout& al = GetAlbumState().autoLayout;
    al.mode = mode;
    al.arrangement = arrangement;
    al.columns = columns;
    al.rows = rows;
    al.direction = GetAlbumState().paperDirection;
    // The model takes "Even" for page indexes 0, 2, 4 ..., the pages with
    // odd numbers.
    CTemplateFile tf;
    tf.SaveDefaultTemplate(TRUE, odd, columns, rows);
    tf.SaveDefaultTemplate(FALSE, even, columns, rows);
  }
  if (bAllPages) {
    ApplyTemplateToPages(odd, even, columns, rows);
  } else {
    // The current page's parity picks the card as in the all-pages case: index 4 is page number 5
    // and takes the odd one.
    CTemplateFile::ApplyTemplate(CurrentPage() % 2 == 0 ? odd : even, target);
    target->RefreshDBData();
    m_pDoc->SetModifiedFlag(TRUE);
    if (m_pDoc->m_pView) m_pDoc->m_pView->RelinkCardWindows();
  }
  if (GetAlbumHooks().autoLayoutChanged) GetAlbumHooks().autoLayoutChanged();
  return TRUE;
}

BOOL CAlbumOps::ApplyAutoLayout(const AUTOCARDINFO& info, int arrangement, int columns, int rows, BOOL bDefault,
                                BOOL bAllPages, int currentCard) {
  // Both forms are built even if the arrangement uses one, because ApplyLayoutCards refuses a null
  // card and picks between them itself.
  std::unique_ptr<CCardObject> normal(CTemplateFile::CreateAutoCard(info, columns, rows, 0));
  std::unique_ptr<CCardObject> mirrored(CTemplateFile::CreateAutoCard(info, columns, rows, 1));
  BOOL done = ApplyLayoutCards(normal.get(), mirrored.get(), arrangement, columns, rows, 1, bDefault, bAllPages,
                               currentCard);
  // The child objects are released explicitly; the unique_ptr then deletes the card itself. Either
  // card may be null if it could not be built.
  if (normal) normal->Children().RemoveAll(TRUE);
  if (mirrored) mirrored->Children().RemoveAll(TRUE);
  return done;
}

BOOL CAlbumOps::ApplyTemplateLayout(const char* path, BOOL bDefault, BOOL bAllPages, int currentCard) {
  CTemplateFile tf;
  int columns = 0, rows = 0;
  CCardObject* card = tf.ReadTemplateFile(path, &columns, &rows, 1);
  if (!card) return FALSE;
  BOOL done = FALSE;
  if (OpenConstruction()) {
    // A file holds one card, so it is passed as both a and b, and arrangement 0 puts it on odd and
    // even pages alike.
    done = ApplyLayoutCards(card, card, 0, columns, rows, 2, bDefault, bAllPages, currentCard);
    CloseConstruction();
  }
  card->Children().RemoveAll(TRUE);
  delete card;
  return done;
}

void CAlbumOps::ReleaseAutoLayout() {
  SaveUndo();
  Pages().ClearTemplateCards();
  GetAlbumState().autoLayout.mode = 0;
  m_pDoc->SetModifiedFlag(TRUE);
  if (m_pDoc->m_pView) m_pDoc->m_pView->BuildCardWindows();
  if (GetAlbumHooks().autoLayoutChanged) GetAlbumHooks().autoLayoutChanged();
}

// TRUE means the construction is open and has to be closed with CloseConstruction. Number -1
// stands for no construction and fails without asking the database. Callers also use an open and
// close pair just to test that the database answers.
BOOL CAlbumOps::OpenConstruction() {
  long con = GetAlbumState().constructionNo;
  return con != -1 && OpenCon(con) == 1;
}

void CAlbumOps::CloseConstruction() { CloseCon(); }

// Answers TRUE only for a photo that cannot be opened while its construction can. A database that
// does not answer gives FALSE, so an outage is not mistaken for a deleted photo.
BOOL CAlbumOps::IsPhotoGone(const char* key) {
  if (OpenPicSyncByGuid(key)) {
    ClosePicSync();
    return FALSE;
  }
  // The row is gone only when the database itself still answers.
  if (!OpenConstruction()) return FALSE;
  CloseConstruction();
  return TRUE;
}

// ------------------------------------------------------ database data

BOOL CAlbumOps::RefreshAllPages(BOOL bClearMissing, const std::function<void(int, int)>& onPage) {
  if (bClearMissing) {
    // Which photos are gone is settled before anything changes; a database
    // that cannot be read stops here.
    if (!OpenConstruction()) return FALSE;
    CloseConstruction();
    CStringArray keys;
    CollectPhotoKeys(keys);
    std::vector<CString> gone;
    {
      // One read run for every photo asked about, their rows read in groups.
      const int run = BeginPicReads();
      // Reading ahead and ending the run both depend on BeginPicReads having succeeded; without a
      // run the photos are still looked up one by one.
      if (run) ReadAheadPics(keys);
      for (int i = 0; i < keys.GetSize(); ++i)
        if (keys[i] != "0" && IsPhotoGone(keys[i])) gone.push_back(keys[i]);
      if (run) EndPicReads();
    }
    // A lookup that failed midway counted its photo as present. Opening the construction again
    // shows that the database still answers before anything is cleared.
    if (!OpenConstruction()) return FALSE;
    CloseConstruction();
    for (const CString& k : gone) ClearPhotoData(k);
  }
  RefreshPagesDBData(Pages(), onPage);
  m_pDoc->UpdateTitle();
  ClearPhotoDescriptions();
  return TRUE;
}

// Visits objects in page, card and list order, skipping null entries. It walks by index, so f may
// change an object's contents but must not add or remove objects.
template <class F>
static void ForEachObject(CPageListObject& pages, F f) {
  for (int i = 0; i < pages.GetCount(); ++i) {
    CPageObject* page = pages.GetPage(i);
    for (int k = 0; page && k < page->GetCount(); ++k) {
      CCardObject* c = page->GetCard(k);
      for (int n = 0; c && n < c->GetCount(); ++n)
        if (CComDataObject* o = c->GetObject(n)) f(o);
    }
  }
}

// Clears the photo and also the texts filled from it, which carry the same key; otherwise captions
// of a deleted photo would stay on the card.
void CAlbumOps::ClearPhotoData(const char* key) {
  ForEachObject(Pages(), [&](CComDataObject* o) {
    if (o->GetType() == OBJ_PHOTO && ((CPictureObject*)o)->m_photoKey == key) {
      o->FreeImage();
      CTemplateFile::ClearObjectData(o);
      o->m_description.Empty();
    } else if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->m_photoKey == key) {
      CTemplateFile::ClearObjectData(o);
      o->m_description.Empty();
    }
  });
}

void CAlbumOps::ClearPhotoDescriptions() {
  ForEachObject(Pages(), [](CComDataObject* o) {
    if (o->GetType() == OBJ_PHOTO) o->m_description.Empty();
  });
}

int CAlbumOps::CountAllObjects() const {
  int n = 0;
  ForEachObject(m_pDoc->Pages(), [&](CComDataObject*) { ++n; });
  return n;
}

// Adds each key once, in order of first appearance: photos with keys A, B, A give A, B. Text keys
// count too, so a caption whose photo is no longer on a card is still checked. A key "0" is
// collected here and skipped by RefreshAllPages.
void CAlbumOps::CollectPhotoKeys(CStringArray& keys) const {
  auto add = [&](const CString& k) {
    if (k.IsEmpty()) return;
    for (int i = 0; i < keys.GetSize(); ++i)
      if (strcmp(keys[i], k) == 0) return;
    keys.Add(k);
  };
  ForEachObject(m_pDoc->Pages(), [&](CComDataObject* o) {
    if (o->IsPhoto()) add(((CPictureObject*)o)->m_photoKey);
    if (o->GetType() == OBJ_TEXT) add(((CCaptionObject*)o)->m_photoKey);
  });
}

// ------------------------------------------------------------ clean-up

void CAlbumOps::StepCheck(const char* format, int visit, int count) {
  // Silent unless CleanUp has set m_checking, so the removal passes can also run without a
  // progress display.
  if (!m_checking || !m_pProgress || !m_pProgress->step) return;
  CString text;
  text.Format(format, visit, count);
  m_pProgress->step(text);
}

// Returns the number of pages with no object on any card; with bDelete FALSE they are only
// counted.
int CAlbumOps::RemoveBlankPages(BOOL bDelete) {
  int removed = 0;
  const int count = Pages().GetCount();
  // Runs from the last page down so that a deletion does not shift the pages still to be visited.
  // The progress number count - i rises meanwhile: with 3 pages, index 2 shows 1 and index 0 shows
  // 3.
  for (int i = Pages().GetCount() - 1; i >= 0; --i) {
    StepCheck("ページをチェックしています．．．\n[%3d/%3d]", count - i, count);
    CPageObject* page = Pages().GetPage(i);
    if (!page) continue;
    bool blank = true;
    for (int k = 0; k < page->GetCount() && blank; ++k)
      if (StateOf(page->GetCard(k)).objects > 0) blank = false;
    if (!blank) continue;
    if (bDelete) Pages().DeletePage(i, FALSE);
    ++removed;
  }
  return removed;
}

// Returns the number of cards removed, or with bDelete FALSE the number it finds. A card is a
// candidate when it is empty or has photos of which none is linked; a card with text but no photo
// is kept. Candidates at the end of a page may stay as free places.
int CAlbumOps::RemoveBrokenCards(BOOL bDelete) {
  int removed = 0;
  // Layout of the nearest later page that holds something worth keeping. It starts as 0 x 0, which
  // stands for no such page yet.
  int keptColumns = 0, keptRows = 0;
  const int count = Pages().GetCount();
  for (int i = Pages().GetCount() - 1; i >= 0; --i) {
    StepCheck("データをチェックしています．．．\n[%3d/%3d]", count - i, count);
    CPageObject* page = Pages().GetPage(i);
    if (!page) continue;
    const int columns = page->GetColumns(), rows = page->GetRows(), n = page->GetCount();
    const bool keptLayout = columns == keptColumns && rows == keptRows;
    bool whollyRemovable = true, deleted = false;
    for (int k = n - 1; k >= 0; --k) {
      // Fetched again on each turn because DeleteCard may have changed the pages since the last
      // one.
      page = Pages().GetPage(i);
      CardState s = StateOf(CardAt(page, k));
      if (s.linked > 0 || (s.objects > 0 && s.photos == 0)) whollyRemovable = false;
      bool candidate = s.objects == 0 || (s.photos > 0 && s.linked == 0);
      if (!candidate) continue;
      bool linkedAfter = false;
      for (int j = k + 1; j < n && !linkedAfter; ++j) linkedAfter = StateOf(CardAt(page, j)).linked > 0;
      // A gap is closed only if something follows it: a later page of the same layout with kept
      // cards, or a linked card further on in this page. Take a last 2 x 3 page with cards linked,
      // empty, linked, broken, empty, empty: only the second goes, and the three at the end stay.
      if (keptLayout || linkedAfter) {
        if (bDelete) Pages().DeleteCard(i, k);
        ++removed;
        deleted = true;
      }
    }
    // Nothing on the page is worth keeping and the loop above removed nothing, so all n cards go.
    // Testing deleted keeps cards from being removed and counted twice.
    if (whollyRemovable && !deleted) {
      for (int k = n - 1; k >= 0; --k) {
        if (bDelete) Pages().DeleteCard(i, k);
        ++removed;
      }
    } else if (!whollyRemovable) {
      keptColumns = columns;
      keptRows = rows;
    }
  }
  return removed;
}

void CAlbumOps::CleanUp(int* pCards, int* pPages) {
  // Zeroed first, so that declining, an empty album or a database failure reports no removals.
  if (pCards) *pCards = 0;
  if (pPages) *pPages = 0;
  if (AfxMessageBox(kMsgCleanUpAsk, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  if (Pages().GetCount() == 1 && CountAllObjects() == 0) {
    AfxMessageBox(kMsgCleanUpNothing, MB_ICONINFORMATION);
    return;
  }
  CWaitCursor wait;
  // The view stays hidden while the pages change under it.
  struct HiddenView {
    // Null when there is no window to hide, and after Show, so the destructor does not show the
    // view a second time.
    CWnd* view;
    explicit HiddenView(CWnd* v) : view(v && v->GetSafeHwnd() ? v : nullptr) {
      if (view) view->ShowWindow(SW_HIDE);
    }
    void Show() {
      if (!view) return;
      view->ShowWindow(SW_SHOW);
      view->Invalidate();
      view = nullptr;
    }
    ~HiddenView() { Show(); }
  } hidden(dynamic_cast<CWnd*>(m_pDoc->m_pView));
  // The refresh runs on a copy first: a database failure leaves the album
  // exactly as it was.
  CPageListObject before;
  before.CopyFrom(Pages());
  if (!RefreshAllPages(TRUE)) {
    // Puts the untouched copy back into the document; the half-refreshed pages leave with the
    // local list.
    Pages().SwapPages(before);
    hidden.Show();
    AfxMessageBox(kMsgCleanUpDatabase, MB_ICONEXCLAMATION);
    return;
  }
  // The undo step holds the album as it was before the clean-up.
  Pages().SwapPages(before);
  SaveUndo();
  Pages().SwapPages(before);
  if (GetAlbumHooks().setPageManagerLoading) GetAlbumHooks().setPageManagerLoading(TRUE);
  m_checking = Pages().GetCount() > 1 && m_pProgress;
  // Three passes follow, each making one step per page it finds. Pages removed by an earlier pass
  // make the later ones shorter than this total.
  if (m_checking && m_pProgress->start) m_pProgress->start(3 * Pages().GetCount());
  int pages = RemoveBlankPages(TRUE);
  int cards = RemoveBrokenCards(TRUE);
  // Removing cards can leave further pages blank, so the first pass is repeated and its count
  // added.
  pages += RemoveBlankPages(TRUE);
  if (m_checking && m_pProgress->end) m_pProgress->end();
  m_checking = FALSE;
  if (GetAlbumHooks().setPageManagerLoading) GetAlbumHooks().setPageManagerLoading(FALSE);
  m_pDoc->UpdateTitle();
  ClearPhotoDescriptions();
  if (cards || pages) m_pDoc->SetModifiedFlag(TRUE);
  if (m_pDoc->m_pView) {
    // The current page may lie beyond the new end: index 7 with 4 pages left becomes 3.
    int current = std::min(CurrentPage(), Pages().GetCount() - 1);
    m_pDoc->m_pView->SetCurrentPage(std::max(current, 0));
  }
  hidden.Show();
  CString msg;
  if (!cards && !pages)
    msg = kMsgCleanUpNothing;
  else if (!cards)
    msg.Format("空白ページを %d ページ削除しました。", pages);
  else if (pages)
    msg.Format("空白またはリンク切れの写真があるカードを %d 枚、空白ページを %d ページ削除しました。", cards, pages);
  else
    msg.Format("空白またはリンク切れの写真があるカードを %d 枚削除しました。", cards);
  AfxMessageBox(msg, MB_ICONINFORMATION);
  if ((cards || pages) && GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(0);
  if (pCards) *pCards = cards;
  if (pPages) *pPages = pages;
}

// ------------------------------------------------- template transfer

namespace {
bool IsTemplateName(const fs::path& p) {
  // Compares without regard to case, so a.TPL, b.tpl and c.Tpl all count. The unsigned char keeps
  // bytes above 0x7F valid for toupper.
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return (char)toupper(c); });
  return e == ".TPL";
}

std::string Linux(const char* winPath) { return win::ToLinuxPath(winPath); }
CString Windows(const fs::path& p) { return CString(win::ToWindowsPath(p.string()).c_str()); }

void ShowFolderError(const std::error_code& ec) {
  CString msg;
  msg.Format("フォルダが作成できません。\n%s", ec.message().c_str());
  AfxMessageBox(msg, MB_OK | MB_ICONSTOP);
}

// Creates a folder inside the target; an existing folder is fine, a link
// in its place is not.
bool MakeFolder(const fs::path& p) {
  std::error_code ec;
  // Looks at the entry itself and not at what a link points to. Only the last folder of the path
  // is created; its parent must exist.
  fs::file_status st = fs::symlink_status(p, ec);
  if (fs::is_directory(st)) return true;
  if (fs::exists(st)) ec = std::make_error_code(std::errc::file_exists);
  else fs::create_directory(p, ec);
  if (ec) {
    ShowFolderError(ec);
    return false;
  }
  return true;
}
}  // namespace

CString CTemplateTransfer::GetTemplateRoot() {
  // Any layout's folder will do, as the layouts lie side by side: a folder ending in
  // TEMPLATE\TEMP1x1_V gives the one ending in TEMPLATE.
  CString folder = CTemplateFile().GetTemplateFolder(1, 1, 1);
  int slash = folder.ReverseFind('\\');
  return slash > 0 ? folder.Left(slash) : folder;
}

// The copy goes ahead on IDYES, goes ahead without further questions on kOverwriteAll, stops
// altogether on IDCANCEL, and skips the file on other answers.
int CTemplateTransfer::AskOverwrite(const char* fileName) {
  CString msg;
  msg.Format("%sと同名のテンプレートが見つかりました。上書きしてもよろしいですか？", fileName);
  static const char* const buttons[] = {"はい(&Y)", "いいえ(&N)", "キャンセル"};
  return ComMessageBox(msg, MB_YESNOCANCEL | MB_ICONQUESTION, buttons);
}

// top is the target folder of the whole copy: when it lies inside the
// source tree it is not copied into itself.
static BOOL CopyTree(CTemplateTransfer& t, const fs::path& source, const fs::path& target, BOOL& overwriteAll,
                     const fs::path& top) {
  std::error_code ec;
  // The listing is gathered before copying starts, so entries created meanwhile do not disturb it,
  // and sorted so that questions come in a steady order.
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end());
  for (const fs::directory_entry& e : entries) {
    fs::file_status st = e.symlink_status(ec);
    if (ec) continue;
    const fs::path name = e.path().filename();
    if (fs::is_symlink(st)) {
      ++t.m_skippedLinks;  // never followed: it may lead out of the tree
      continue;
    }
    const fs::path dest = target / name;
    if (fs::is_directory(st)) {
      std::error_code same;
      // Exporting into the template root itself makes TMPEXP a child of the source; without this
      // test the copy would descend into its own output.
      if (fs::equivalent(e.path(), top, same)) continue;
      if (!MakeFolder(dest)) return FALSE;
      // overwriteAll is passed by reference, so an answer given in one subfolder holds for the
      // rest of the tree. FALSE ends every level; files copied so far remain.
      if (!CopyTree(t, e.path(), dest, overwriteAll, top)) return FALSE;
      continue;
    }
    // Other files are left out, among them the export mark, which therefore does not reach the
    // template root on import.
    if (!fs::is_regular_file(st) || !IsTemplateName(name)) continue;
    fs::file_status ds = fs::symlink_status(dest, ec);
    if (fs::is_symlink(ds) || fs::is_directory(ds)) {
      ++t.m_skippedLinks;  // not written through a link nor over a folder
      continue;
    }
    if (!overwriteAll && fs::exists(ds)) {
      int r = t.AskOverwrite(win::FromUtf8(name.string()).c_str());
      if (r == IDCANCEL) return FALSE;
      if (r == CTemplateTransfer::kOverwriteAll)
        overwriteAll = TRUE;
      else if (r != IDYES)
        continue;
    }
    // A destination that does not exist yet may have left an error from the status query, which is
    // not a failed copy.
    ec.clear();
    fs::copy_file(e.path(), dest, fs::copy_options::overwrite_existing, ec);
    // Gives the copy mode 0644 whatever the source had, so a read-only original does not leave a
    // template its owner cannot overwrite.
    if (!ec) fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::others_read, ec);
    if (ec) {
      CString msg;
      msg.Format("%s を\n%s に\nコピーできませんでした。\n%s", (const char*)Windows(e.path()),
                 (const char*)Windows(dest), ec.message().c_str());
      AfxMessageBox(msg, MB_OK | MB_ICONSTOP);
      return FALSE;
    }
    ++t.m_copied;
  }
  return TRUE;
}

BOOL CTemplateTransfer::CopyTemplateTree(const char* source, const char* target, BOOL& overwriteAll) {
  std::string s = Linux(source), d = Linux(target);
  if (s.empty() || d.empty()) return FALSE;
  std::error_code ec;
  // Both ends must be real folders; a link at either one gives FALSE without a message.
  if (!fs::is_directory(fs::symlink_status(s, ec)) || !fs::is_directory(fs::symlink_status(d, ec))) return FALSE;
  return CopyTree(*this, s, d, overwriteAll, d);
}

BOOL CTemplateTransfer::Export(const char* chosenFolder) {
  CString chosen = chosenFolder;
  while (chosen.GetLength() > 1 && (chosen.Right(1) == "\\" || chosen.Right(1) == "/"))
    chosen = chosen.Left(chosen.GetLength() - 1);
  CString out;
  out.Format("%s\\%s", (const char*)chosen, kExportFolder);
  if (!MakeFolder(Linux(out))) return FALSE;
  CString root = GetTemplateRoot();
  if (!MakeFolder(Linux(root))) return FALSE;
  // Export replaces files of an earlier export without asking; Import starts with FALSE and asks.
  BOOL all = TRUE;
  if (!CopyTemplateTree(root, out, all)) return FALSE;
  // Written after the copy has succeeded, so a first export that breaks off leaves no mark and
  // Import refuses the folder.
  fs::path mark = fs::path(Linux(out)) / "expinf";
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(mark, ec))) {
    std::ofstream f(mark, std::ios::binary | std::ios::trunc);
    if (f) f << kExportMark;
  }
  AfxMessageBox(kMsgExportDone, MB_OK);
  return TRUE;
}

BOOL CTemplateTransfer::Import(const char* chosenFolder) {
  CString folder = chosenFolder;
  while (folder.GetLength() > 1 && (folder.Right(1) == "\\" || folder.Right(1) == "/"))
    folder = folder.Left(folder.GetLength() - 1);
  fs::path chosen = Linux(folder);
  // The user may pick the export folder or the one above it: D:\Out becomes D:\Out\TMPEXP, while
  // D:\Out\tmpexp is used as it is.
  if (strcasecmp(chosen.filename().string().c_str(), kExportFolder) != 0) {
    folder += "\\";
    folder += kExportFolder;
  }
  std::string src = Linux(folder);
  std::error_code ec;
  if (src.empty() || !fs::is_directory(fs::status(src, ec))) {
    AfxMessageBox(kMsgImportNoFolder, MB_OK);
    return FALSE;
  }
  std::string first;
  {
    std::ifstream f(fs::path(src) / "expinf", std::ios::binary);
    if (f) std::getline(f, first);
    // Accepts a mark line ended by CR LF. A missing mark file leaves the line empty, which is then
    // refused as the wrong kind.
    if (!first.empty() && first.back() == '\r') first.pop_back();
  }
  if (first != kExportMark) {
    AfxMessageBox(kMsgImportWrongKind, MB_OK);
    return FALSE;
  }
  CString root = GetTemplateRoot();
  if (!MakeFolder(Linux(root))) return FALSE;
  BOOL all = FALSE;
  if (!CopyTree(*this, src, Linux(root), all, Linux(root))) return FALSE;
  AfxMessageBox(kMsgImportDone, MB_OK);
  return TRUE;
}
