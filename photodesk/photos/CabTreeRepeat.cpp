#include "CabTreeRepeat.h"

#include <DBSystem.h>
#include <Records.h>

#include "BoxTreeDialogs.h"
#include "DocSql.h"
#include "LeftView.h"
#include "QvDBMainDoc.h"

namespace {

const CString* LastText(CQvDBMainDoc* doc)
{
    CLeftView* left = doc ? doc->GetLeftView() : nullptr;
    return left && !left->m_strMultiAdd.IsEmpty() ? &left->m_strMultiAdd : nullptr;
}

}  // namespace

bool CanRepeatCabTreeText(CQvDBMainDoc* doc, CCabinet* box)
{
    return doc && doc->GetConstruction() && box && !box->IsTrashBox() && LastText(doc) && !CDBSystem::IsLock(20) &&
           !CDBSystem::IsLock(0);
}

int RepeatCabTreeText(CQvDBMainDoc* doc, CCabinet* box)
{
    if (!CanRepeatCabTreeText(doc, box)) return 0;
    CConstruction* con = doc->GetConstruction();
    if (!doccmd::TakeAccess(con, ACCESS_CABCREATE)) {
        CString text;
        text.Format("%sが写真箱作成中のため%sができません。時間を置いてから再度実行してください。", "他のユーザ",
                    "写真箱の追加");
        AfxMessageBox(text, MB_OK);
        return -1;
    }
    CString text = *LastText(doc);
    int created = ApplyCabTreeText(doc, box, text);
    con->ClrAccess(ACCESS_CABCREATE);
    return created;
}
