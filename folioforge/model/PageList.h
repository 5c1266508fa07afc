// The pages of an album and the operations on them. Card insertion and
// deletion flow cards through the run of following pages of the same layout.
#pragma once
#include <functional>

#include "AlbumObjects.h"

// The page flag that marks the page after a generated cover page.
const DWORD PAGE_COVER_MARK = 0x1;

class CPageListObject : public CBaseObject {
  DECLARE_DYNAMIC(CPageListObject)
 public:
  CPageListObject() {}
  CPageObject* GetPage(int page) const { return (CPageObject*)m_children.FindById(page); }
  CCardObject* GetCard(int page, int card) const;
  int GetPageLayout(int page, int* pColumns, int* pRows) const;
  int GetSameLayoutEnd(int page) const;
  BOOL AddPage(int number, int columns, int rows);
  BOOL AppendPage(int columns, int rows) { return AddPage(GetCount(), columns, rows); }
  BOOL InsertPage(int number, int columns, int rows, CPageObject* pPage);
  BOOL DeletePage(int number, BOOL bNotify);
  BOOL ClearPage(int number);
  BOOL InsertCard(int page, int card, int runStart, CCardObject* pCard);
  BOOL DeleteCard(int page, int card);
  BOOL ExchangeCards(int pageA, int cardA, int pageB, int cardB);
  BOOL ClearTemplateCards();
  // Copies page from (1-based) before page to; FALSE when a number is below
  // 1, the source is missing or the copy cannot be inserted.
  BOOL CopyPage(int from, int to);
  // Moves page from (1-based) before page to: the copy is inserted first
  // and the source removed only then, so that a failed copy keeps it.
  // *pCurrent (0-based) receives the page index the caller shows next.
  BOOL MovePage(int from, int to, int* pCurrent = nullptr);
  // Replaces this list's pages by clones of another's.
  void CopyFrom(const CPageListObject& other);
  // Exchanges the pages of two lists.
  void SwapPages(CPageListObject& other);
  // Removes the cover mark from every page. Inserting, deleting or moving
  // the first page does it, so that a cover run replaces only its own cover.
  void ClearCoverMark();
};

// The database data of every card of the pages in one run: the construction
// is opened once, its texts are read for all cards, and the photos are then
// read while it stays open, so that opening a photo finds the business kind
// and standard there instead of opening the construction each time. onPage,
// when given, is called with the page index and count before each page's
// photos are read.
void RefreshPagesDBData(CPageListObject& pages, const std::function<void(int, int)>& onPage = {});
