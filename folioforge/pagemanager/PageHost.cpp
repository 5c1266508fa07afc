#include "PageHost.h"

#include "AlbumDoc.h"
#include "AlbumState.h"
#include "PageList.h"
#include "AutoLayoutDlg.h"
#include "TemplateDialogs.h"

CPageListObject* CPageManagerHost::GetPages() {
  CQVDoc* doc = GetDocument();
  return doc ? &doc->Pages() : nullptr;
}

int CPageManagerHost::GetPageCount() {
  CPageListObject* pages = GetPages();
  return pages ? pages->GetCount() : 0;
}

BOOL CPageManagerHost::InsertBlankPage(int before) {
  CPageListObject* pages = GetPages();
  if (!pages) return FALSE;
  int count = pages->GetCount();
  int index = before <= 0 || before > count ? count : before - 1;
  // A blank page takes the layout of the page it goes before (else of the
  // last page).
  int columns = 1, rows = 1;
  int from = index < count ? index : count - 1;
  if (from >= 0) pages->GetPageLayout(from, &columns, &rows);
  BOOL ok = pages->InsertPage(index, columns, rows, nullptr);
  if (ok) GetDocument()->SetModifiedFlag(TRUE);
  return ok;
}

BOOL CPageManagerHost::CopyPage(int from, int to) {
  CPageListObject* pages = GetPages();
  BOOL ok = pages && pages->CopyPage(from, to);
  if (ok) GetDocument()->SetModifiedFlag(TRUE);
  return ok;
}

BOOL CPageManagerHost::MovePage(int from, int to) {
  CPageListObject* pages = GetPages();
  BOOL ok = pages && pages->MovePage(from, to);
  if (ok) GetDocument()->SetModifiedFlag(TRUE);
  return ok;
}

BOOL CPageManagerHost::IsEditLocked() { return GetAlbumState().editLocked; }

int CDocPageHost::GetCurrentPage() {
  int count = GetPageCount();
  if (count == 0) return 0;
  return m_current < 1 ? 1 : m_current > count ? count : m_current;
}

long CPageManagerHost::GetConstruction() { return GetAlbumState().constructionNo; }

BOOL CPageManagerHost::RunTemplateLayoutDialog(CWnd* pParent, int columns, int rows, CString& path) {
  CTemplateLayoutDlg dlg(pParent, columns, rows);
  dlg.m_mode = 2;
  if (dlg.DoModal() != IDOK) return FALSE;
  path = dlg.GetLayoutInfo().path;
  return !path.IsEmpty();
}

BOOL CPageManagerHost::RunAutoLayoutDialog(CWnd* pParent, int columns, int rows, AUTOCARDINFO& info, int& choice) {
  CAutoLayoutDlg dlg(pParent, columns, rows);
  dlg.m_mode = 2;
  // The reference card: the first card of the first page of this division.
  if (CPageListObject* pages = GetPages())
    for (int i = 0; i < pages->GetCount(); ++i) {
      CPageObject* page = pages->GetPage(i);
      if (!page || page->GetColumns() != columns || page->GetRows() != rows) continue;
      if (CCardObject* card = page->GetCard(0)) dlg.m_referenceCard = card->GetSize();
      break;
    }
  GetPhotoItemNames(dlg.m_itemNames);
  if (dlg.DoModal() != IDOK) return FALSE;
  // The record keeps pointing at the format: the host keeps a copy.
  dlg.FillInfo(info);
  m_autoFormat = dlg.m_settings.format;
  info.Format = &m_autoFormat;
  choice = dlg.m_position;
  return TRUE;
}
