// The list of the photo view: rows filled as the grid shows them, cell
// colours and backgrounds, the validity of a value in its row, and the end
// of an edit of a cell.
#include "QvDBMainView.h"

#include "FieldGrid.h"
#include "MainOption.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Construction.h>
#include <DBSystem.h>
#include <FieldHistory.h>
#include <PicPart.h>
#include <Picture.h>
#include <Recset.h>
#include <SiteFields.h>

namespace {

// These names are compared as exact text with the names in the field table and handed to GetField
// and SetField; one that differs from the table makes ColumnOf return 0.
const char kClassField[] = "写真区分";
const char kMajorField[] = "写真-大分類";
const char kFlagField[] = "写真整理フラグ";
const char kKeyField[] = "代表写真";
const char kTitleField[] = "写真タイトル";
const COLORREF kRed = RGB(255, 0, 0);

// The text colour doubles as the record of a cell's validity: cells in this colour count as valid,
// kRed marks a refused value, and IsCellValueValid and EndCellEdit read the colour back.
COLORREF WindowText() { return ::GetSysColor(COLOR_WINDOWTEXT); }

// The list column of a photo field, 0 when there is none.
int ColumnOf(const char* name) {
  int i = sitefields::fldPicture.FindIndex(name);
  // Field columns start at 1, so field index 4 is column 5, and 0 is free to mean that there is no
  // such column.
  return i >= 0 && i < sitefields::fldPicture.GetSize() ? i + 1 : 0;
}

bool IsManagementValue(const CString& name) {
  return name == "施工管理値" || name == "施工管理値予備1" || name == "施工管理値予備2" || name == "施工管理値予備3";
}

}  // namespace

// The value is a parameter because the cell may still hold its old text; what it is judged
// against, the class, the major class and the cell on the left, is read from the grid row. A
// column outside the field table passes.
BOOL CQvDBMainView::IsCellValueValid(int nRow, int nCol, const CString& value) {
  CQvDBMainDoc* doc = GetDocument();
  if (nCol < 1 || nCol > sitefields::fldPicture.GetSize()) return TRUE;
  if (doc && doc->m_pCon && doc->m_pCon->GetEnterKbn() == 7) return TRUE;
  const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(nCol - 1);
  const int classCol = ColumnOf(kClassField);
  CString cls = classCol > 0 ? m_grid.GetTextMatrix(nRow, classCol) : CString();
  // With the option off, each row is judged as this major class, whatever its own major class cell
  // holds.
  CString major = "工事";
  if (MainOption.m_bKousyuCheck) {
    const int majorCol = ColumnOf(kMajorField);
    major = majorCol > 0 ? m_grid.GetTextMatrix(nRow, majorCol) : CString();
  }
  CPicPart parts;
  // An empty value skips the rank test, but a lower work kind must still pass the test of its left
  // neighbour below.
  if (!value.IsEmpty() && parts.GetRank(f.Name(), major, cls) == 3) return FALSE;
  // A work kind below the first hangs on the level before it, the cell on
  // its left.
  if (fieldgrid::WorkTypeLevel(f.Name()) >= 1)
    return nCol > 1 && !m_grid.GetTextMatrix(nRow, nCol - 1).IsEmpty() &&
           m_grid.GetCellColor(nRow, nCol - 1) == WindowText();
  return TRUE;
}

// The tests run from weakest to strongest and each overwrites the one before, so a field of
// negative rank gets kUnused even when it is also held, read-only or narrowed.
COLORREF CQvDBMainView::CellBackColor(const SITEFIELDSINFO& f, BOOL bHeld) {
  CQvDBMainDoc* doc = GetDocument();
  COLORREF back = bHeld || (f.Attr() & SFA_READONLY) ? ::GetSysColor(COLOR_BTNFACE) : ::GetSysColor(COLOR_WINDOW);
  if (MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(f.Name()) >= 0) back = fieldgrid::kBoxSet;
  CString narrowing = fieldgrid::NarrowingField(doc ? doc->m_pCon : nullptr);
  if (!narrowing.IsEmpty() && f.Name() == narrowing) back = fieldgrid::kBoxSet;
  if (f.Rank() < 0) back = fieldgrid::kUnused;
  return back;
}

void CQvDBMainView::FillRequestedRows(int nFirst, int nLast) {
  if (!m_pCab || !m_grid.GetSafeHwnd()) return;
  nFirst = std::max(1, nFirst);
  // Row 0 is no photo row and row r shows photo r - 1. With 21 grid rows, a request for 0 to 50
  // becomes 1 to 20; with row 0 alone the loop does not run.
  nLast = std::min(nLast, m_grid.GetRows() - 1);
  for (int r = nFirst; r <= nLast; r++) {
    // The request mark of column 1 stands for the whole row, so a row already filled is not read
    // again.
    if (m_grid.GetCols() < 2 || !m_grid.GetIsRequestValue(r, 1)) continue;
    if (CPicture* pic = PictureAt(r - 1)) {
      pic->Init(1);
      FillGridRow(r, pic);
      pic->Exit();
    }
  }
}

void CQvDBMainView::OnGridRequestValue(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  if (nm->row < 1 || m_nViewMode != PV_LIST) return;
  CPicture* pic = PictureAt(nm->row - 1);
  if (!pic) {
    // No photo behind the row any more: nothing to ask for.
    for (int c = 1; c < m_grid.GetCols(); c++) m_grid.SetIsRequestValue(nm->row, c, 0);
    return;
  }
  pic->Init(1);
  FillGridRow(nm->row, pic);
  pic->Exit();
}

// The text goes in as typed and may come back changed: cut, emptied or, for a refused edit,
// replaced by the stored value. The result is whether the photo was stored, not whether the value
// was valid.
BOOL CQvDBMainView::EndCellEdit(int nRow, int nCol, CString& text) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !m_pCab || nRow < 1 || nCol < 1 || nCol > sitefields::fldPicture.GetSize()) return FALSE;
  CPicture* pic = PictureAt(nRow - 1);
  if (!pic) return FALSE;
  const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(nCol - 1);
  // A photo another user holds, or a field never written, keeps its value.
  if (pic->IsLock(0) > 1 || (f.Attr() & SFA_READONLY) || (g_pDBSystem && g_pDBSystem->IsDBLock())) {
    pic->Init(1);
    text = FieldOf(pic, f);
    pic->Exit();
    return FALSE;
  }
  // Too long: cut after a message; a date that is not one: emptied after a
  // message.
  const BOOL valid = f.ConvValue(text, 1, 0, 0) ? TRUE : FALSE;
  const BOOL chained = f.Name() == kClassField || f.Name() == kMajorField || fieldgrid::WorkTypeLevel(f.Name()) >= 0;
  CFieldHistoryItem* history = g_fieldHistory.GetItem(f.View(), 1);
  if (!chained) {
    if (valid && IsCellValueValid(nRow, nCol, text)) {
      if (history && !text.IsEmpty()) history->AddText(text);
      m_grid.SetCellColor(nRow, nCol, WindowText());
    } else {
      // An invalid value is only marked red; it is still written to the photo below.
      m_grid.SetCellColor(nRow, nCol, kRed);
    }
  } else {
    // The class, the major class and each work kind decide the validity of
    // the work kinds after them.
    m_grid.SetCellColor(nRow, nCol, valid ? WindowText() : kRed);
    // CheckWorkTypeCols gets just the grid and the row, so the new text must be in the cell before
    // it runs. The history test comes after it and reads the colour the check left.
    m_grid.SetTextMatrix(nRow, nCol, text);
    fieldgrid::CheckWorkTypeCols(m_grid, nRow);
    if (history && !text.IsEmpty() && m_grid.GetCellColor(nRow, nCol) == WindowText()) history->AddText(text);
  }
  if (IsManagementValue(f.Name())) {
    m_grid.SetTextMatrix(nRow, nCol, text);
    fieldgrid::ColorManageValueCells(m_grid, nRow);
  }
  pic->Init(1);
  // The old value has to be read before SetField replaces it, as the class change test below
  // compares the two.
  CString old = FieldOf(pic, f), stored = text;
  pic->SetField(f.Name(), stored);
  // Choosing a key photo fills an empty flag with "0"; a flag that already has a value is kept.
  if (f.Name() == kKeyField && text == "1") {
    CString flag;
    pic->GetField(kFlagField, flag);
    if (flag.IsEmpty()) {
      CString submitted = "0";
      pic->SetField(kFlagField, submitted);
    }
  }
  const BOOL written = StorePicture(pic);
  const BOOL classChanged = written && f.Name() == kClassField && old != stored;
  if ((f.Name() == kTitleField || f.Name() == kClassField || f.Name() == kFlagField || f.Name() == kKeyField) &&
      pic->GetViewTouch())
    doc->NotifyCabChanged(m_nCurCab);
  pic->Exit();
  if (valid) f.ConvValue(text, 0, 0, 0);
  // Forgetting the clicked cell means that two plain clicks are needed again to reopen the editor.
  m_gridClick = CCellPos(-1, -1);
  if (classChanged)
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(1034, 400);
  // The message above is posted, not sent, so the main window handles it after this edit has
  // returned.
  return written;
}

// nKey tells how the edit starts: 0 opens the editor on the present text, 32 or more replaces the
// text with that character, and VK_DELETE empties a flag without an editor. TRUE means the editor
// opened or the flag was emptied.
BOOL CQvDBMainView::BeginCellEdit(int nRow, int nCol, int nKey) {
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !m_pCab || nRow < 1 || nRow >= m_grid.GetRows() || nCol < 1 || nCol > sitefields::fldPicture.GetSize())
    return FALSE;
  const SITEFIELDSINFO& f = sitefields::fldPicture.GetAt(nCol - 1);
  // A row the grid has not asked for yet is filled first, so that the editor does not start from a
  // blank cell.
  FillRequestedRows(nRow, nRow);
  CPicture* pic = PictureAt(nRow - 1);
  if (!pic) return FALSE;
  if (pic->IsLock(0) > 1 || (f.Attr() & SFA_READONLY) || (g_pDBSystem && g_pDBSystem->IsDBLock())) {
    // A click passes 0 and is refused silently here; a key gets the beep.
    if (nKey) ::MessageBeep(MB_ICONINFORMATION);
    return FALSE;
  }
  const CString narrowing = fieldgrid::NarrowingField(doc->m_pCon);
  if ((MainOption.m_bNoEditKosyu && fieldgrid::WorkTypeLevel(f.Name()) >= 0) ||
      (!narrowing.IsEmpty() && f.Name() == narrowing) || f.Rank() < 0) {
    ::MessageBeep(MB_ICONINFORMATION);
    return FALSE;
  }
  const int kind = f.Type();
  if (kind == SFT_FREE) {
    // A flag is never typed: Delete empties it at once.
    if (nKey != VK_DELETE) return FALSE;
    m_bGridWriting = 1;
    m_grid.SetTextMatrix(nRow, nCol, "");
    m_bGridWriting = 0;
    pic->Init(1);
    CString none;
    pic->SetField(f.Name(), none);
    StorePicture(pic);
    pic->Exit();
    return TRUE;
  }
  // The types are compared by their numeric order, so the place of a new type relative to SFT_YEAR
  // decides whether it can be edited.
  if (!(kind <= SFT_YEAR || kind == SFT_SIGNED)) return FALSE;
  fieldgrid::LoadFieldHistory(m_grid, f.View());
  const BOOL typed = nKey >= 32;
  if (typed) m_grid.SetTextMatrix(nRow, nCol, "");
  m_grid.MoveCurrent(nRow, nCol);
  m_grid.ShowEdit(nRow, nCol, 0);
  if (!m_grid.GetVisibleCtrl()) return FALSE;
  if (typed) {
    char key[2] = {(char)nKey, 0};
    m_grid.SetControlText(key);
    m_grid.SetSelControl(1, 1);
  } else {
    m_grid.SetSelControl(-1, -1);
  }
  return TRUE;
}

// The first plain click on a cell only remembers it and a second on the same cell opens the
// editor. Clicks on (3,2), (3,4) and (3,4) open it at the third; a click with another button or a
// shift state starts the count afresh.
void CQvDBMainView::OnGridDataClick(const NM_EXGRIDVIEW& nm) {
  CQvDBMainDoc* doc = GetDocument();
  const BOOL plain = nm.button == 1 && nm.shift == 0;
  if (!plain || nm.col < 1 || !doc || !doc->m_pCon || doc->m_nLockUpdate > 0) {
    m_gridClick = CCellPos(-1, -1);
    return;
  }
  const CCellPos cell(nm.row, nm.col);
  if (m_gridClick != cell) {
    m_gridClick = cell;
    return;
  }
  BeginCellEdit(nm.row, nm.col, 0);
}

// TRUE means the key was used up, even when BeginCellEdit then refuses the cell. While an editor
// is open the key is left to others.
BOOL CQvDBMainView::OnGridDataKey(short nKey) {
  if ((nKey != VK_RETURN && nKey != VK_DELETE) || m_grid.GetVisibleCtrl()) return FALSE;
  const int row = m_grid.GetRow(), col = m_grid.GetCol();
  if (row < 1 || col < 1 || col > sitefields::fldPicture.GetSize()) return FALSE;
  const BOOL flag = sitefields::fldPicture.GetAt(col - 1).Type() == SFT_FREE;
  if (nKey == VK_DELETE) {
    // Only one data cell: a block or several ranges are cleared instead.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (m_grid.GetSelRangeCount() != 1 || m_grid.GetSelRange(0, &r1, &c1, &r2, &c2) != 0) return FALSE;
  }
  // Only a flag receives the key itself. VK_DELETE is 46, which BeginCellEdit would take for a
  // typed "." in an ordinary cell, so there 0 is passed and the editor opens on the present text.
  BeginCellEdit(row, col, flag ? nKey : 0);
  return TRUE;
}

void CQvDBMainView::OnGridKeyPress(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
  *pResult = 0;
  CQvDBMainDoc* doc = GetDocument();
  if (!doc || !doc->m_pCon || doc->m_nLockUpdate > 0 || m_grid.GetVisibleCtrl() || nm->keyCode < 32) return;
  // A character typed on the current cell opens its editor with it; a flag
  // is not typed into.
  const int col = m_grid.GetCol();
  if (col < 1 || col > sitefields::fldPicture.GetSize() || sitefields::fldPicture.GetAt(col - 1).Type() == SFT_FREE)
    return;
  // The row is not tested here; BeginCellEdit refuses one below 1 or past the end.
  BeginCellEdit(m_grid.GetRow(), col, nm->keyCode);
}
