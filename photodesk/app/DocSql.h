// The statements of the document's commands that read or change the photo
// database directly. Values are bound, never pasted into the text; column
// names that come from settings are taken only when the photo table has
// such a user column.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <map>

class CConstruction;

namespace doccmd {

// Sets a construction access mark only when it is clear, in one statement:
// false when it was already set (another user runs that operation).
bool TakeAccess(CConstruction* con, int mask);

// The photos per box of a construction outside its trash box. cls limits
// them to a photo class (a name that is not one of the classes before the
// last stands for the last, catch-all class); narrowing applies the
// construction's narrowing by a field; user limits them to the photos a
// user registered (unsorted boxes); albumFlag to the photos whose
// 写真整理フラグ has that value. Counts may read rows other transactions
// have not committed yet, where the engine offers that.
std::map<long, int> CountByBox(CDatabase* db, CConstruction* con, const char* cls, bool narrowing,
                               const CString& user, const char* albumFlag);

// Adds the counts to the construction total and, for the boxes of the
// tree, to the tree total.
void SumCounts(const std::map<long, int>& counts, const CArray<long, long&>& tree, int& conCount, int& treeCount);

}  // namespace doccmd
