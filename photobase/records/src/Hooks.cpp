// The record objects the database system object makes through its hooks:
// the per-process unsorted construction.
#include "Construction.h"
#include "DBSystem.h"

namespace {

// The construction numbered -1 showing the boxes of one user; a root box
// "未整理" with its trash box is made when the row is new or the user has
// none yet. Only its boxes are read here: the photo counts come with the
// opening that shows them.
CConstruction* NewNoFilling(CDatabase* db, const CString& user, BOOL newRow)
{
    CConstruction* con = new CConstruction(-1, NULL, NULL, db);
    con->SetNoFillingUser(user);
    con->Init(0, 0);
    if (newRow || con->Count() == 0) con->CreateCab("未整理");
    con->Exit();
    return con;
}

void DeleteConstruction(CConstruction* con) { delete con; }

struct InstallHooks {
    InstallHooks()
    {
        CDBSystem::s_pfnNewNoFilling = NewNoFilling;
        CDBSystem::s_pfnDeleteConstruction = DeleteConstruction;
    }
} s_install;

}  // namespace
