// What the page manager needs of the program: the open album's pages, the
// current page (numbers from 1) and the page operations. The program's
// application object supplies it; CDocPageHost works on a document alone.
#pragma once
#include <afxwin.h>

#include "AlbumObjects.h"

class CQVDoc;
class CPageListObject;
struct AUTOCARDINFO;

class CPageManagerHost {
 public:
  virtual ~CPageManagerHost() {}
  virtual CQVDoc* GetDocument() = 0;
  CPageListObject* GetPages();
  virtual int GetPageCount();
  // The current page, 1-based (0 without pages).
  virtual int GetCurrentPage() = 0;
  virtual void SetCurrentPage(int page) = 0;
  // Inserts a blank page before a page; 0 appends one.
  virtual BOOL InsertBlankPage(int before);
  // Copies or moves page from before page to (both 1-based).
  virtual BOOL CopyPage(int from, int to);
  virtual BOOL MovePage(int from, int to);
  virtual BOOL IsEditLocked();
  // Where commands that are not the page manager's go (thumbnail size,
  // reduced update mode); null sends them nowhere.
  virtual CWnd* GetCommandTarget() { return AfxGetMainWnd(); }
  // The automatic layout dialog for selected pages of a division: fills
  // the record and the photo position choice; FALSE when cancelled.
  virtual BOOL RunAutoLayoutDialog(CWnd* pParent, int columns, int rows, AUTOCARDINFO& info, int& choice);
  // The photo information items the automatic layout offers.
  virtual void GetPhotoItemNames(CStringArray& names) {}
  // The registered template dialog for a division: the chosen file.
  virtual BOOL RunTemplateLayoutDialog(CWnd* pParent, int columns, int rows, CString& path);
  // The database texts of every page read again after a layout change.
  virtual void RefreshDatabaseTexts() {}
  // The construction the album belongs to.
  virtual long GetConstruction();

 protected:
  // The text format of the last automatic layout chosen (the record points
  // at it).
  CAPTIONFORMAT m_autoFormat{};
};

// The host over one document, keeping the current page itself.
class CDocPageHost : public CPageManagerHost {
 public:
  explicit CDocPageHost(CQVDoc* pDoc) : m_pDoc(pDoc) {}
  CQVDoc* GetDocument() override { return m_pDoc; }
  int GetCurrentPage() override;
  void SetCurrentPage(int page) override { m_current = page; }

 private:
  CQVDoc* m_pDoc;
  int m_current = 1;
};
