// The field grids of the construction information editor: the
// construction's fields and the fields of its facilities and routes share
// one layout.
#pragma once
#include <afx.h>

class CExGridCtrl;
class CSiteFieldsNameDef;
class SITEFIELDSINFO;

namespace coninfo {

// Whether the display filter (0 all, 1 required only, 2 all but required)
// shows the field.
bool Shown(const SITEFIELDSINFO& f, int filter);
// Lays the grid out for the fields [first, first + count) of the table that
// the filter shows; the number of rows shown.
int SetupGrid(CExGridCtrl& grid, CSiteFieldsNameDef& table, int first, int count, int filter, int readOnly);
// Shows a value in its row: red when its storage form does not pass, else
// the display form in the window text colour.
void ShowValue(CExGridCtrl& grid, int row, const SITEFIELDSINFO& f, const CString& value);

}  // namespace coninfo
