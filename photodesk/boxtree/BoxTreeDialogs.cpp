#include "BoxTreeDialogs.h"

#include <DBSystem.h>
#include <Records.h>

#include "CabTreeText.h"
#include "DlgAddCabTree.h"
#include "DlgMarkJump.h"
#include "DocCommands.h"
#include "LeftView.h"
#include "NetUser.h"
#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

namespace {

// The tree text comes back as the one entry of names.
int MultiCabAdd(CWnd* parent, CStringArray& names)
{
    CDlgAddCabTree dlg(parent);
    int result = (int)dlg.DoModal();
    names.RemoveAll();
    if (result == IDOK) names.Add(dlg.m_strResult);
    return result;
}

// 1236 with the chosen box when the user jumps.
int MarkJump(CWnd* parent, CConstruction* con, int box, int* chosen)
{
    CCabinet* cab = con && box > 0 ? con->FindByID(box) : nullptr;
    CDlgMarkJump dlg(con, cab, parent);
    int result = (int)dlg.DoModal();
    if (result == CDlgMarkJump::IDC_JUMP && chosen && dlg.m_pCab) *chosen = (int)dlg.m_pCab->ID();
    return result;
}

// The users who have the box open come first; a message goes to them.
int BoxUsers(CWnd* parent, int box)
{
    CDlgNetUser dlg(nullptr, nullptr, &box, parent);
    return (int)dlg.DoModal();
}

}  // namespace

int ApplyCabTreeText(CQvDBMainDoc* doc, CCabinet* under, const CString& text)
{
    if (!doc || !under || under->IsTrashBox()) return 0;
    if (CLeftView* left = doc->GetLeftView()) left->m_strMultiAdd = text;
    CString rest = text;
    std::vector<CCabinet*> created;
    AddCabTreeLevel(under, rest, &created);
    CConstruction* con = doc->GetConstruction();
    for (CCabinet* box : created) {
        (void)box;
        if (!con) break;
        CString name, who, note;
        CDBSystem::GetCurName(name);
        who = "『" + name + "』さん";
        note.Format("%sによって写真箱の内容が変更されました。\n写真箱を再ロードします。", (LPCTSTR)who);
        CDBSystem::QueSameConUserMsg((int)con->ID(), (int)under->ID(), 1024, note);
    }
    return (int)created.size();
}

void InstallBoxTreeDialogs()
{
    g_toolDialogs.MultiCabAdd = MultiCabAdd;
    g_toolDialogs.MarkJump = MarkJump;
    g_toolDialogs.BoxUsers = BoxUsers;
}
