// Update handlers shared by several commands, and the rules of the commands
// whose own files do not hold them. They run at every menu opening and idle
// pass, so they read only the document, the rights read at connection time
// and the view's selection; the few that query the database say so.
#include "DocCommands.h"

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <Construction.h>
#include <DBSystem.h>

using namespace doccmd;

void CQvDBMainDoc::OnUpdateOpenIdle(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Idle(this));
}

void CQvDBMainDoc::OnUpdateSearch(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.Search != NULL && Open(this) && Idle(this) && Sorted(this));
}

void CQvDBMainDoc::OnUpdateViewList(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Sorted(this));
    pCmdUI->SetCheck(docview::Mode(this) == 3);
}

void CQvDBMainDoc::OnUpdateOpenIdleSorted(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Idle(this) && Sorted(this));
}

void CQvDBMainDoc::OnUpdateOpenIdleFree(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Idle(this) && Free());
}

void CQvDBMainDoc::OnUpdateOpen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this));
}

void CQvDBMainDoc::OnUpdateOpenSorted(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(Open(this) && Sorted(this));
}

// Ids that have an update entry and no command handler.
void CQvDBMainDoc::OnUpdateNever(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}

// Ids whose update handler leaves the item as it is (enabled).
void CQvDBMainDoc::OnUpdateNothing(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void CQvDBMainDoc::OnUpdateViewOkSel(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ViewOk(this) && docview::SelectedCount(this) > 0 && g_toolDialogs.PicOut != NULL);
}

void CQvDBMainDoc::OnUpdateSelAny(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(docview::SelectedCount(this) > 0 && g_toolDialogs.FullScreen != NULL);
}

// Copy and cut: only when the view in front is not the photo view, which
// answers these ids itself.
void CQvDBMainDoc::OnUpdateEditCopyCut(CCmdUI* pCmdUI)
{
    int cab = docview::CabNo(this);
    if (IsTrashCab(this, cab)) {
        pCmdUI->Enable(FALSE);
        return;
    }
    bool enable = true;
    if (Idle(this)) enable = docview::HasSelection(this) != 0;
    if (enable && Open(this)) {
        bool cut = pCmdUI->m_nID == ID_EDIT_CUT;
        if (!IsNoFillingCab(cab)) {
            enable = !CDBSystem::IsLock(30);
            if (enable && !cut) enable = Rights(0);
            if (enable && cut) enable = Rights(2) && GetConstruction()->CanEdit(1);
        } else if (cut) {
            enable = UnsortedOk(this) && !(g_pDBSystem && g_pDBSystem->IsOtherUserAccessCab(-1, cab));
        }
    }
    pCmdUI->Enable(enable);
}

// The construction information check of a photo delivery.
int CQvDBMainDoc::CheckConstructionInfo()
{
    return CheckConstructionInfo(GetConstruction(), 1);
}
