// The drawings of one construction as both the construction and its
// pictures reach them: listing, finding by identifier, the link test and
// the deletion of a drawing row with its file.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "RecordTypes.h"

class CDraft;

namespace rec {

// Appends the drawings in DRA_RECNO order; 0 when they cannot be read.
int EnumDrafts(CDatabase* db, long con, CArray<DRAINFO, DRAINFO&>& list);
// The drawing number of an identifier, -1 when there is none.
long DraftByGuid(CDatabase* db, long con, const char* guid);
// 1 when no link of the construction names the drawing; 0 when one does or
// the links cannot be read.
int CanDeleteDraft(CDatabase* db, long con, const char* guid);
// Deletes the drawing row, then its file when it lies in a data folder; 1
// when the row was there and is gone.
int DeleteDraftByGuid(CDatabase* db, long con, const char* guid);
// The identifier of a drawing object.
CString DraftGuid(CDraft* drawing);

}  // namespace rec
