// The view's commands that open the dialogs of the templates, the outputs
// and the album files: layouts and templates of the cards, the release of
// the automatic layout, any division of the page, the database refresh and
// the clean-up, the partial output, older albums, the album's properties
// and the slide shows.
#include <afxdlgs.h>

#include <memory>

#include "AlbumHelpers.h"
#include "AlbumMergeDlg.h"
#include "JpegOutputDlg.h"
#include "OutputRun.h"
#include "WebOutputDlg.h"
#include "AlbumOps.h"
#include "PathFunc.h"
#include "ProgressDlg.h"
#include "AlbumPropertyDlg.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "AutoLayoutDlg.h"
#include "CardWnd.h"
#include "LayoutDialogs.h"
#include "MainStatusBar.h"
#include "OldAlbum.h"
#include "PageList.h"
#include "PartialOutput.h"
#include "SlideShowDlg.h"
#include "TemplateDialogs.h"
#include "TemplateFile.h"

namespace {

// The status bar's progress bar over the pages of an output run: shown at
// the first page, one step a page, removed when the pages are done.
class OutputProgress {
 public:
  // The run's page count becomes the bar's range. The bar itself is untouched until the first
  // step, so a run that ends before its first page leaves the status bar as it was.
  explicit OutputProgress(int pages) : m_pages(pages) {}
  // Takes the bar down when a run stops early and no negative page was reported.
  ~OutputProgress() { End(); }
  // The returned function captures this object by pointer, so the object must outlive the run that
  // calls it. A page number of zero or more counts as one step whatever its value; a negative one
  // means the pages are done.
  OutputStep Step() {
    return [this](int page) {
      if (page < 0) {
        End();
        return;
      }
      if (!m_bar) {
        m_bar = CMainStatusBar::Find();
        // A bar that refuses to begin is dropped, so the output runs on without progress and the
        // next page tries again.
        if (m_bar && !m_bar->BeginProgress()) m_bar = nullptr;
        if (m_bar) m_bar->SetProgressRange(m_pages);
      }
      if (m_bar) m_bar->StepProgress();
    };
  }

 private:
  void End() {
    if (m_bar) m_bar->EndProgress();
    // Clearing the pointer makes a second End harmless: a negative page ends the bar, and the
    // destructor then finds nothing to end.
    m_bar = nullptr;
  }
  int m_pages;
  CMainStatusBar* m_bar = nullptr;
};
// IsToolCommand looks ids up here, and RunToolCommand has a case for each of them. A new command
// needs both, and a case in IsToolCommandEnabled as well unless it may be used at any time.
const UINT kToolCommands[] = {
    IDV_AUTO_LAYOUT, IDV_TEMPLATE_LAYOUT, IDV_SAVE_TEMPLATE, IDV_RELEASE_LAYOUT, IDV_FREE_LAYOUT,
    IDV_REFRESH_DB,  IDV_CLEAN_UP,        IDV_FILE_PARTIAL,  IDV_FILE_OLD_ALBUM, IDV_FILE_PROPERTY,
    IDV_SLIDE_SHOW,  IDV_PHOTO_SLIDE,     IDV_TEMPLATE_EXPORT, IDV_TEMPLATE_IMPORT, IDV_CROP,
    IDV_FILE_APPEND, IDV_FILE_DELETE,     IDV_FILE_JPEG,   IDV_FILE_WEB,       IDV_FILE_MERGE,
};

// The copy of template folders, asking about each template that exists
// with the overwrite dialog.
class CViewTemplateTransfer : public CTemplateTransfer {
 public:
  explicit CViewTemplateTransfer(CWnd* pParent) : m_pParent(pParent) {}
  // The dialog's end code goes back unchanged as the answer, so the values the dialog ends with
  // must be those the base class expects.
  int AskOverwrite(const char* fileName) override {
    CTemplateOverwriteDlg dlg(m_pParent);
    dlg.m_message.Format("%sと同名のテンプレートが見つかりました。上書きしてもよろしいですか？", fileName);
    return (int)dlg.DoModal();
  }

 private:
  CWnd* m_pParent;
};

// Accepts a null window, so the result of GetCardWnd can be passed without a test.
BOOL CardHasObjects(CCardWnd* w) { return w && w->m_pCard && w->m_pCard->GetCount() > 0; }
}  // namespace

BOOL CQVView::IsToolCommand(UINT id) {
  for (UINT c : kToolCommands)
    if (c == id) return TRUE;
  return FALSE;
}

// An id without a case here falls through to TRUE. That covers the album properties, the older
// album, the JPEG and Web outputs, the merge, the deletion and the slide show of the whole album.
BOOL CQVView::IsToolCommandEnabled(UINT id) {
  const AlbumState& st = GetAlbumState();
  CQVDoc* doc = GetDocument();
  BOOL locked = st.editLocked;
  CCardWnd* w = GetCardWnd(m_card);
  switch (id) {
    case IDV_AUTO_LAYOUT:
    case IDV_TEMPLATE_LAYOUT: return w != nullptr && !locked;
    case IDV_SAVE_TEMPLATE: return CardHasObjects(w);
    case IDV_RELEASE_LAYOUT: return st.autoLayout.mode != 0 && !locked;
    case IDV_FREE_LAYOUT: return !locked;
    // -1 stands for an album without a construction, the value OldAlbumCommand sets; there is then
    // no record to refresh from.
    case IDV_REFRESH_DB: return st.constructionNo != -1;
    case IDV_CLEAN_UP: return !locked && !doc->m_referenceMode;
    case IDV_TEMPLATE_EXPORT:
    case IDV_TEMPLATE_IMPORT: return !doc->m_referenceMode;
    case IDV_FILE_PARTIAL:
    case IDV_FILE_APPEND: return !locked;
    case IDV_CROP: {
      // A crop already under way disables the command, so BeginCrop is not offered twice for one
      // card. After that, one picture object on the card is enough, selected or not.
      if (locked || !w || !w->m_pCard || w->m_cropMode) return FALSE;
      for (int i = 0; i < w->m_pCard->GetCount(); ++i)
        if (DYNAMIC_DOWNCAST(CPictureObject, w->m_pCard->GetObject(i))) return TRUE;
      return FALSE;
    }
    // Exactly one selected photo with a file path is required, as the show starts from that
    // picture.
    case IDV_PHOTO_SLIDE: return CountSelectedPhotos(FALSE) == 1;
  }
  return TRUE;
}

// TRUE means the id belongs here, not that the work was done: a cancelled dialog also returns
// TRUE. FALSE is left for ids without a case.
BOOL CQVView::RunToolCommand(UINT id) {
  switch (id) {
    case IDV_AUTO_LAYOUT: AutoLayoutCommand(); return TRUE;
    case IDV_TEMPLATE_LAYOUT: TemplateLayoutCommand(); return TRUE;
    case IDV_SAVE_TEMPLATE: {
      CTemplateCardSaveDlg dlg(this, GetPageList(), m_page, m_card);
      dlg.DoModal();
      return TRUE;
    }
    case IDV_RELEASE_LAYOUT: {
      CLayoutReleaseDlg dlg(this);
      if (dlg.DoModal() == IDOK) {
        DestroyCardWnds();
        CAlbumOps(GetDocument()).ReleaseAutoLayout();
        if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(-1, -1);
      }
      // Runs after a cancel too, and just brings the pane in line with the current state.
      if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->UpdateAutoLayoutPane();
      return TRUE;
    }
    case IDV_FREE_LAYOUT: FreeLayoutCommand(); return TRUE;
    case IDV_REFRESH_DB: {
      // One undo step takes the album back to the data before the refresh.
      RefreshFromDatabase(TRUE, FALSE);
      if (GetAlbumHooks().refreshThumbnails) GetAlbumHooks().refreshThumbnails(-1, -1);
      return TRUE;
    }
    case IDV_CLEAN_UP: {
      // Card windows point at their cards through m_pCard, so they go before the clean-up changes
      // the pages and are built again afterwards.
      DestroyCardWnds();
      CAlbumOps ops(GetDocument());
      // The passes over the pages show their progress.
      std::unique_ptr<CAlbumProgressDlg> dlg;
      CheckProgress progress;
      // The three callbacks hold references to dlg, a local of this case, so they may be called
      // only while CleanUp runs. The dialog is created when the number of steps is known; if
      // Create fails, the clean-up goes on without it.
      progress.start = [&](int steps) {
        dlg.reset(new CAlbumProgressDlg(IDS_PROGRESS_REFRESH_TEXT));
        if (!dlg->Create(this)) return;
        dlg->SetWindowText("リンク切れ写真をチェックしています．．．");
        dlg->SetRange(0, steps);
        dlg->SetStep(1);
      };
      progress.step = [&](const char* text) {
        // Covers both a step before the start and a dialog whose window could not be created.
        if (!dlg || !dlg->GetSafeHwnd()) return;
        dlg->SetStatusText(text);
        dlg->StepIt();
      };
      progress.end = [&] {
        if (dlg) dlg->DestroyWindow();
      };
      ops.m_pProgress = &progress;
      ops.CleanUp();
      // The clean-up can leave fewer pages. With page index 4 shown and 3 pages left, the index
      // becomes 2; with no pages left it becomes 0.
      if (m_page >= GetPageCount()) m_page = std::max(0, GetPageCount() - 1);
      CreateCardWnds();
      if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(0);
      UpdatePageManager();
      return TRUE;
    }
    case IDV_FILE_PARTIAL: PartialOutputCommand(); return TRUE;
    case IDV_FILE_OLD_ALBUM: OldAlbumCommand(); return TRUE;
    case IDV_FILE_PROPERTY: {
      CAlbumPropertyDlg dlg(this, GetDocument()->GetAlbumRow());
      dlg.DoModal();
      return TRUE;
    }
    case IDV_SLIDE_SHOW: SlideShowCommand(FALSE); return TRUE;
    case IDV_PHOTO_SLIDE: SlideShowCommand(TRUE); return TRUE;
    case IDV_TEMPLATE_EXPORT: TemplateTransferCommand(TRUE); return TRUE;
    case IDV_TEMPLATE_IMPORT: TemplateTransferCommand(FALSE); return TRUE;
    case IDV_CROP:
      if (CCardWnd* w = GetCardWnd(m_card)) w->BeginCrop();
      return TRUE;
    case IDV_FILE_APPEND: {
      CQVDoc* doc = GetDocument();
      CString path;
      if (!doc->RunAlbumDialog(path, "アルバムの追加読み込み", 0, "指定したアルバムを読み込み、最終ページに追加します。",
                               305))
        return TRUE;
      // The dialog has been accepted by now, so a cancel leaves the card windows alone. They are
      // removed before the pages change and rebuilt from the result.
      DestroyCardWnds();
      doc->AppendAlbumFile(path);
      CreateCardWnds();
      return TRUE;
    }
    case IDV_FILE_JPEG: {
      CQVDoc* doc = GetDocument();
      // Declining to write into an existing image folder opens the dialog
      // again with the settings just stored.
      for (;;) {
        CJpegOutputDlg dlg(this, GetPageCount(), "JPEGファイルとして保存");
        if (dlg.DoModal() != IDOK) return TRUE;
        // Both ends of the range count: pages 3 to 7 give 7 - 3 + 1 = 5 steps. The object belongs
        // to one turn of the loop, so its bar is gone before the dialog can open again.
        OutputProgress progress(dlg.GetEndPage() - dlg.GetStartPage() + 1);
        OutputRunResult r =
            RunJpegOutput(doc->Pages(), doc->GetAlbumName(), dlg.GetFolder(), dlg.GetStartPage(), dlg.GetEndPage(),
                          dlg.GetQuality(), dlg.GetResolution(), dlg.m_openFolder, progress.Step());
        // Any other result, a failure included, ends the command; only the request to ask again
        // repeats the loop.
        if (r != OUTPUT_ASK_AGAIN) return TRUE;
      }
    }
    case IDV_FILE_WEB: {
      CQVDoc* doc = GetDocument();
      // Declining to replace an existing page opens the dialog again.
      for (;;) {
        CWebOutputDlg dlg(this, GetPageCount(), "Webページとして保存", doc->GetAlbumName());
        if (dlg.DoModal() != IDOK) return TRUE;
        // As for the JPEG output, the count includes both end pages and the bar lasts for one turn
        // of the loop.
        OutputProgress progress(dlg.GetEndPage() - dlg.GetStartPage() + 1);
        OutputRunResult r = RunWebOutput(doc->Pages(), dlg.m_path, dlg.GetStartPage(), dlg.GetEndPage(),
                                         dlg.GetQuality(), dlg.GetResolution(), dlg.m_open, progress.Step());
        if (r != OUTPUT_ASK_AGAIN) return TRUE;
      }
    }
    case IDV_FILE_MERGE: {
      // The open album stays as it is; the new album is opened later like
      // any other.
      CAlbumMergeDlg dlg(nullptr, GetAlbumState().constructionNo);
      dlg.DoModal();
      return TRUE;
    }
    case IDV_FILE_DELETE: {
      // The dialog deletes the album the user picks.
      CQVDoc* doc = GetDocument();
      CString path;
      // The result is not needed, since the dialog does the deleting itself; the title is brought
      // up to date after a cancel as well.
      doc->RunAlbumDialog(path, "アルバムを削除", 2, "指定したアルバムを削除します。", 307);
      doc->UpdateTitle();
      return TRUE;
    }
  }
  return FALSE;
}

void CQVView::TemplateTransferCommand(BOOL bExport) {
  const char* prompt = bExport ? "テンプレートの出力先を選択してください。\n選択フォルダ以下のTMPEXPフォルダに出力します。"
                               : "テンプレートの入力元を選択してください。\n選択フォルダからテンプレートを読み込みます。";
  // Both directions start browsing at the last export folder. Cancelling gives null or an empty
  // path, and nothing is copied.
  const char* chosen = SelectFolder(prompt, m_templateExportFolder, 0x41, this);
  if (!chosen || !*chosen) return;
  // The path gets its own string before further calls, so it no longer depends on the buffer
  // behind the returned pointer.
  CString folder = chosen;
  CViewTemplateTransfer transfer(this);
  if (bExport) {
    // Only an export changes the remembered folder; an import from elsewhere leaves it as it was.
    m_templateExportFolder = folder;
    transfer.Export(folder);
  } else {
    transfer.Import(folder);
  }
}

// The last step of the automatic and the template layout, run when the layout was applied. Windows
// made for the old cards cannot stay, and the status pane shows the layout mode.
void CQVView::AfterLayoutChange() {
  DestroyCardWnds();
  CreateCardWnds();
  if (CMainStatusBar* bar = CMainStatusBar::Find()) bar->UpdateAutoLayoutPane();
}

void CQVView::AutoLayoutCommand() {
  int columns = 0, rows = 0;
  // Without a valid layout of the current page there are no columns and rows to offer, so the
  // command ends before the dialog.
  if (GetPageList().GetPageLayout(m_page, &columns, &rows) <= 0) return;
  CAutoLayoutDlg dlg(this, columns, rows);
  dlg.m_mode = 0;
  // With no current card (a negative m_card) the first card of the page gives the reference size;
  // if that is missing too, the dialog keeps its own default.
  if (CCardObject* card = GetPageList().GetCard(m_page, m_card >= 0 ? m_card : 0)) dlg.m_referenceCard = card->GetSize();
  if (s_pPhotoItemNames) dlg.m_itemNames.Copy(*s_pPhotoItemNames);
  if (dlg.DoModal() != IDOK) return;
  AUTOCARDINFO info;
  dlg.FillInfo(info);
  if (CAlbumOps(GetDocument()).ApplyAutoLayout(info, dlg.m_position, columns, rows, dlg.m_automatic,
                                              !dlg.m_cardOnly, m_card))
    AfterLayoutChange();
}

void CQVView::TemplateLayoutCommand() {
  // The lock is tested here as well as in IsToolCommandEnabled, so the command stays without
  // effect when called directly.
  if (GetAlbumState().editLocked) return;
  int columns = 0, rows = 0;
  if (GetPageList().GetPageLayout(m_page, &columns, &rows) <= 0) return;
  CTemplateLayoutDlg dlg(this, columns, rows);
  dlg.m_mode = 0;
  // OK without a chosen template counts as a cancel.
  if (dlg.DoModal() != IDOK || dlg.GetLayoutInfo().path.IsEmpty()) return;
  if (CAlbumOps(GetDocument()).ApplyTemplateLayout(dlg.GetLayoutInfo().path, dlg.m_automatic, !dlg.m_cardOnly,
                                                  m_card))
    AfterLayoutChange();
}

void CQVView::FreeLayoutCommand() {
  AlbumState& st = GetAlbumState();
  CPageSplitDlg dlg(this);
  GetDefaultLayout(&dlg.m_columns, &dlg.m_rows);
  dlg.m_direction = st.paperDirection;
  // The paper turns only while the album is one page with empty cards.
  BOOL empty = TRUE;
  for (CCardWnd* w : m_cards)
    if (CardHasObjects(w)) empty = FALSE;
  // Both conditions are needed: CanChangePaperDirection judges the album, the loop above the cards
  // on show. One object on a card keeps the paper as it is.
  dlg.m_paperChangeable = CanChangePaperDirection() && empty;
  if (dlg.DoModal() != IDOK) return;
  // The paper is turned before the division is set, so the new layout is made for the new
  // direction.
  if (dlg.m_paperChangeable && dlg.m_direction != st.paperDirection) SetPaperDirection(dlg.m_direction);
  int columns, rows;
  // Read again after the possible turn, so the comparison uses the defaults in force now and not
  // those shown in the dialog.
  GetDefaultLayout(&columns, &rows);
  // Equal numbers alone are not enough to skip the work. If the default is 2 by 3 and the user
  // picks 2 by 3 while the page has another layout, IsCurrentLayout fails and the preset is
  // applied.
  if (dlg.m_columns != columns || dlg.m_rows != rows || !IsCurrentLayout(dlg.m_columns, dlg.m_rows))
    SetPresetLayout(dlg.m_columns, dlg.m_rows);
}

void CQVView::PartialOutputCommand() {
  CQVDoc* doc = GetDocument();
  CPartialOutputDlg dlg(this, 1, GetPageCount());
  if (dlg.DoModal() != IDOK) return;
  // The range goes into an album the user names, like a save.
  CString path;
  // Stays -1 unless the dialog fills in the row of the album chosen.
  long row = -1;
  if (!doc->RunAlbumDialog(path, "アルバムの部分出力", 1, "指定した範囲をアルバムファイルとして保存します。", 310,
                           &row))
    return;
  // The dialog counts pages from 1 and the document from 0: pages 3 to 5 are saved as 2 to 4.
  doc->SaveRangeAsAlbum(path, row, dlg.GetStartPage() - 1, dlg.GetEndPage() - 1);
}

void CQVView::OldAlbumCommand() {
  CQVDoc* doc = GetDocument();
  // The older album replaces the open one, so unsaved changes are settled first; a refusal ends
  // the command before the file dialog.
  if (!doc->ConfirmSave()) return;
  CWinApp* app = AfxGetApp();
  CString start = app ? app->GetProfileString("Env", "OldAlbName", "") : CString();
  CString path;
  {
    CWaitCursor wait;
    CFileDialog dlg(TRUE, nullptr, start, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                    "アルバムファイル (*.hlx)|*.hlx||", this);
    dlg.m_ofn.lpstrTitle = "旧バージョンのアルバムを開く";
    if (dlg.DoModal() != IDOK) return;
    path = dlg.GetPathName();
  }
  // Stored before the file is read, so the next file dialog starts here even if the reader refuses
  // the album.
  if (app) app->WriteProfileString("Env", "OldAlbName", path);
  // The undo step must be taken before the reader replaces the pages.
  doc->SaveUndo(TRUE, TRUE);
  DestroyCardWnds();
  COldAlbumReader reader;
  if (reader.ReadOldAlbum(path, doc->Pages()) != 1) {
    // Refused before anything changed: the album stays as it was shown.
    CreateCardWnds();
    return;
  }
  {
    // An older album is shown for reference only: no construction, no
    // editing, no saving over it.
    AlbumState& st = GetAlbumState();
    // These three values drive the command tests: -1 disables the database refresh, the lock
    // disables editing, and the reference mode disables the clean-up and the template transfer.
    st.constructionNo = -1;
    st.editLocked = TRUE;
    doc->m_referenceMode = 1;
    doc->SetAlbumName(path);
    char fname[256] = {0};
    // The title shows the bare file name: for Spring.hlx it is "[ Spring ]".
    _splitpath(path, nullptr, nullptr, fname, nullptr);
    CString title;
    title.Format("[ %s ]", fname);
    doc->SetTitle(title);
    doc->SetModifiedFlag(FALSE);
  }
  // The old position may not exist in the album just read, so the view starts at the first card of
  // the first page. The paper direction follows before the card windows are built.
  m_page = 0;
  m_card = 0;
  SetPaperDirection(1);
  CreateCardWnds();
  if (GetAlbumHooks().rebuildThumbnails) GetAlbumHooks().rebuildThumbnails(0);
}

void CQVView::SlideShowCommand(BOOL bFromSelection) {
  CQVDoc* doc = GetDocument();
  CSlideShowDlg dlg(doc->Pages(), this);
  if (bFromSelection) {
    CPictureObject* pic = nullptr;
    // The call hands back the first selected photo with a path, or null when there is none.
    CountSelectedPhotos(FALSE, &pic);
    if (!pic) {
      AfxMessageBox("画像が選択されていません。", MB_OK);
      return;
    }
    dlg.SetStartPicture(m_page, m_card, pic->GetNumber());
  }
  // The dialog calls this for the picture whose page is to be shown. It works on the view while
  // DoModal runs, turning the page if needed and rebuilding the card windows.
  dlg.showPicturePage = [this](const SLIDEENTRY& e) {
    if (m_page != e.page) {
      m_page = e.page;
      UpdatePageManager();
    }
    // An edit still open in a card is ended before its window goes.
    EndCardEdits(TRUE);
    m_card = e.card;
    DestroyCardWnds();
    CreateCardWnds();
    // A locked album still turns to the page, but no object is marked as selected.
    if (GetAlbumState().editLocked) return;
    if (CCardObject* card = GetPageList().GetCard(e.page, e.card)) {
      // The picture's own index becomes the single selection of the card; the other objects are
      // cleared in the same pass.
      for (int i = 0; i < card->GetCount(); ++i)
        if (CComDataObject* o = card->GetObject(i)) o->m_selected = i == e.object ? 1 : 0;
    }
    // The selection was written straight into the objects, so the windows have to be told to
    // repaint.
    for (CCardWnd* w : m_cards) w->Invalidate();
  };
  dlg.DoModal();
}
