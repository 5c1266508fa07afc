// Album-wide operations of the view: laying templates onto the cards of a
// layout (optionally as the default templates), releasing the automatic
// layout, refreshing the database data, clearing a photo that is gone, the
// album's clean-up of unlinked and blank cards and pages, and the export
// and import of the template folders.
#pragma once
#include <afxwin.h>

#include <functional>
#include <vector>

#include "AlbumDoc.h"

class CCardObject;

extern const char* const kMsgCleanUpAsk;
extern const char* const kMsgCleanUpNothing;       // "削除対象のカード及びページはありませんでした。"
extern const char* const kMsgCleanUpDatabase;      // a failed refresh stops the clean-up
extern const char* const kMsgExportDone;           // "テンプレートのエクスポートは正常に終了しました。"
extern const char* const kMsgImportDone;           // "テンプレートのインポートは正常に終了しました。"
extern const char* const kMsgImportNoFolder;       // "テンプレートファイルが見つかりません。..."
extern const char* const kMsgImportWrongKind;      // "テンプレートの形式が違うため、インポートできません。"
extern const char* const kMsgNoCardForTemplate;    // "テンプレートを貼り付けるカードを選択してください。"

// Which of two template cards goes to the pages with odd numbers (index 0,
// 2, 4 ...) and which to the pages with even numbers, by arrangement 0-3.
void ChooseArrangement(int arrangement, CCardObject* a, CCardObject* b, CCardObject** pOdd, CCardObject** pEven);

// The progress of the clean-up's passes over the pages: started with the
// number of steps, one step with its text for each page visited, ended.
struct CheckProgress {
  std::function<void(int steps)> start;
  std::function<void(const char* text)> step;
  std::function<void()> end;
};

class CAlbumOps {
 public:
  explicit CAlbumOps(CQVDoc* pDoc) : m_pDoc(pDoc) {}
  virtual ~CAlbumOps() {}

  CPageListObject& Pages() { return m_pDoc->Pages(); }
  int CurrentPage() const { return m_pDoc->m_pView ? m_pDoc->m_pView->GetCurrentPage() : 0; }

  // Lays the odd-page card onto every card of the pages with index 0, 2 ...
  // and the even-page card onto the others, on every page of the layout;
  // then refreshes the database data. Returns the pages changed.
  int ApplyTemplateToPages(const CCardObject* pOdd, const CCardObject* pEven, int columns, int rows);
  // Two template cards for a layout, by arrangement, to the current card or
  // to every card of the layout; with bDefault they become the default
  // templates and the automatic layout takes mode (1 built, 2 registered).
  BOOL ApplyLayoutCards(CCardObject* a, CCardObject* b, int arrangement, int columns, int rows, int mode,
                        BOOL bDefault, BOOL bAllPages, int currentCard);
  // An automatic layout: the normal card (photo at the left of wide cards)
  // and the mirrored one built for the layout, then laid out as above.
  BOOL ApplyAutoLayout(const struct AUTOCARDINFO& info, int arrangement, int columns, int rows, BOOL bDefault,
                       BOOL bAllPages, int currentCard);
  // A template file to the current card or to every card of its layout.
  BOOL ApplyTemplateLayout(const char* path, BOOL bDefault, BOOL bAllPages, int currentCard);
  // Cards equal to the default template are emptied and the automatic
  // layout is switched off.
  void ReleaseAutoLayout();

  // Database data of every card; photos whose rows were deleted become
  // empty frames when bClearMissing. FALSE when the database could not be
  // read (nothing changed then). onPage, when given, is called before each
  // page with its index and the page count.
  BOOL RefreshAllPages(BOOL bClearMissing = FALSE, const std::function<void(int, int)>& onPage = {});
  void ClearPhotoData(const char* key);
  void ClearPhotoDescriptions();
  int CountAllObjects() const;
  // The photo keys the album uses, without duplicates.
  void CollectPhotoKeys(CStringArray& keys) const;

  // The clean-up: asks, refreshes, and deletes blank pages, cards whose
  // photos all lost their link, and the pages that became blank; reports
  // what it deleted. Returns the cards and pages deleted.
  void CleanUp(int* pCards = nullptr, int* pPages = nullptr);
  int RemoveBlankPages(BOOL bDelete);
  int RemoveBrokenCards(BOOL bDelete);

  // Shown by the clean-up's passes when the album has more than one page.
  const CheckProgress* m_pProgress = nullptr;

  // The construction cursor of the album's construction; tests stand in.
  virtual BOOL OpenConstruction();
  virtual void CloseConstruction();
  // TRUE when a photo row of this key no longer exists (as opposed to a
  // database that cannot be read).
  virtual BOOL IsPhotoGone(const char* key);

 protected:
  void SaveUndo() { m_pDoc->SaveUndo(TRUE, TRUE); }
  // One step of the running progress: the format's text with the visit
  // number and the page count.
  void StepCheck(const char* format, int visit, int count);
  BOOL m_checking = FALSE;
  CQVDoc* m_pDoc;
};

// Template folders: export to "TMPEXP" under a chosen folder, import from
// one. Only folders and ".TPL" files are copied; links are skipped and
// nothing is written outside the target folder.
class CTemplateTransfer {
 public:
  virtual ~CTemplateTransfer() {}
  // The root of the template folders ("TEMPLATE" beside the photo data).
  static CString GetTemplateRoot();
  BOOL Export(const char* chosenFolder);
  BOOL Import(const char* chosenFolder);
  // Copies the tree; overwriteAll skips the question about files that exist.
  BOOL CopyTemplateTree(const char* source, const char* target, BOOL& overwriteAll);
  // The question about a template that exists in the target: IDYES copy,
  // IDNO skip, IDCANCEL stop, kOverwriteAll copy this and every later one.
  virtual int AskOverwrite(const char* fileName);
  enum { kOverwriteAll = 1001 };

  int m_copied = 0;
  int m_skippedLinks = 0;
};
