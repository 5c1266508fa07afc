// Grids of photo information: the one-field-per-row grid and the colours of
// the fields whose validity depends on another field (the work-type levels
// under the photo classification, the spare management values under the
// main one).
#pragma once
#include <afxwin.h>

class CExGridCtrl;
class CSiteFieldsNameDef;
class CConstruction;
class SITEFIELDSINFO;

namespace fieldgrid {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBoxSet = RGB(232, 232, 232);     // set by the photo box
const COLORREF kUnused = RGB(255, 232, 232);     // not used by the standard

// Kinds of SetupFieldGrid.
enum { kRequiredOnly = 1, kAllButRequired = 2, kAll = 0 };

// The work-type levels in hierarchy order, and the test for one of them.
extern const char* const kWorkTypeLevels[6];
int WorkTypeLevel(const char* name);  // 0..5, -1 for other fields

// The field by which the construction's photo list is narrowed (empty when
// it is not narrowed).
CString NarrowingField(CConstruction* con);

// The photo field of that display or internal name; null when none.
SITEFIELDSINFO* PhotoField(const char* name);

void SetupFieldGrid(CExGridCtrl& grid, CSiteFieldsNameDef& fields, int kind, CConstruction* con);
int FindFieldRow(CExGridCtrl& grid, const char* name);
int FindFieldCol(CExGridCtrl& grid, const char* name);
CString GetRankMark(int rank);
void CheckWorkTypeRows(CExGridCtrl& grid);
void CheckWorkTypeCols(CExGridCtrl& grid, int row);
void MarkWorkTypeRanks(CExGridCtrl& grid);
BOOL IsUpperLevelFilled(CExGridCtrl& grid, int row);
void ColorManageValueRows(CExGridCtrl& grid);
void ColorManageValueCells(CExGridCtrl& grid, int row);
void LoadFieldHistory(CExGridCtrl& grid, const char* name);

}  // namespace fieldgrid
