// Other users of the network edition: the network users dialog and the
// request of the construction's edit right.
#include "DocCommands.h"

#include "QvDBMainApp.h"
#include "QvDBMainDoc.h"

#include <Construction.h>
#include <DBSystem.h>
#include <dbms/odbc.h>

using namespace doccmd;

BOOL CQvDBMainDoc::IsOtherUserOnCons()
{
    return OtherUsers(GetConstruction()) ? TRUE : FALSE;
}

// "ネットワークユーザ(&U)..."
void CQvDBMainDoc::OnNetUsers()
{
    if (!g_toolDialogs.NetUser) return;
    bool preset = !m_strReplyFrom.IsEmpty();
    CWnd* parent = AfxGetMainWnd();
    if (g_pDBSystem && g_pDBSystem->IsSubAppOpen() && g_pDBSystem->m_hSubAppWnd)
        parent = CWnd::FromHandle(g_pDBSystem->m_hSubAppWnd);
    CString quitName;
    int result = g_toolDialogs.NetUser(parent, preset ? (LPCTSTR)m_strReplyFrom : NULL,
                                       preset ? (LPCTSTR)m_strReplyText : NULL, &quitName);
    if (result == 100) {
        CString text;
        text.Format("ユーザー『%s』さんはvazuvedを終了した為メッセージを送信できませんでした。", (LPCTSTR)quitName);
        AfxMessageBox(text, MB_OK);
    }
    m_strReplyFrom.Empty();
    m_strReplyText.Empty();
}

void CQvDBMainDoc::OnUpdateNetUsers(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_toolDialogs.NetUser != NULL && g_pDBSystem && g_pDBSystem->CountAllNetUser() > 0 && Idle(this));
}

namespace {

// Writes the request on the owner's row only while that row is still as it
// was read (no message, the same flags), so that two requesters cannot both
// take it; true when written.
bool WriteRequest(const CString& owner, int flags, const CString& requester)
{
    CDatabase* db = CDBSystem::GetDatabase();
    if (!db || !db->IsOpen()) return false;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Exec((LPCTSTR)db->TranslateSQL("UPDATE USERTABLE SET USER_FLAG = ?, USER_MESS = ?, [予備1] = ? "
                                          "WHERE USER_ID = ? AND USER_SUBNO = 0 AND COALESCE(USER_FLAG, 0) = ? "
                                          "AND (USER_MESS IS NULL OR USER_MESS = '')"),
                {flags | UFLAG_EDITREQ, "工事の編集権を要求します。", (LPCTSTR)requester, (LPCTSTR)owner, flags});
        return st.RowCount() == 1;
    } catch (const dbms::Error&) {
        return false;
    }
}

// The answer for an owner who is busy or already asked.
CString BusyText(const CString& ownerName, const CString& reserve, int flags, const CString& me)
{
    const char* wait = "もう少し待ってからもう一度実行してください。";
    CString text;
    if (flags & UFLAG_EDITREQ) {
        if (reserve != me) {
            text = "既に他ユーザが編集権を要求中です。\n";
            text += wait;
        } else {
            text.Format("%sに編集権を要求中です。\n", (LPCTSTR)("『" + ownerName + "』さん"));
            text += "もう少し待ちください。";
        }
        return text;
    }
    CString who = "『" + ownerName + "』さん";
    if (flags == UFLAG_MOVE)
        text.Format("%sが写真の移動、または削除中です。", (LPCTSTR)who);
    else if (flags == UFLAG_REG)
        text.Format("%sが写真登録中です。", (LPCTSTR)who);
    else if (flags == 0x40000)
        text.Format("%sが写真の出力中です。", (LPCTSTR)who);
    return text + wait;
}

}  // namespace

// Request of the construction edit right.
void CQvDBMainDoc::OnEditRight()
{
    CConstruction* con = GetConstruction();
    if (!con) return;
    CString owner, me;
    CDBSystem::GetOwnerID((int)con->ID(), owner);
    CDBSystem::GetCurUser(me);
    if (owner.IsEmpty() || owner == me) {
        CWnd* main = AfxGetMainWnd();
        if (main) main->SendMessage(WM_PD_RELOADCONS, 0, 0);
        return;
    }
    CString ownerName;
    CDBSystem::GetUserTbl("USER_NAME", ownerName, owner);
    CString text;
    text.Format("%sに対して工事編集権を要求しますか？", (LPCTSTR)("『" + ownerName + "』さん"));
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (con->CanEdit(1)) return;
    CString reserve, mess;
    int flags = 0;
    if (CDBSystem::GetUserTbl("予備1", reserve, owner) != SQL_SUCCESS) return;  // the owner has gone
    CDBSystem::GetUserTbl("USER_MESS", mess, owner);
    CDBSystem::GetUserTbl("USER_FLAG", flags, owner);
    if (mess.IsEmpty() && WriteRequest(owner, flags, me)) return;
    // Busy, already asked, or the row changed between reading and writing:
    // read it again for the answer.
    CDBSystem::GetUserTbl("予備1", reserve, owner);
    CDBSystem::GetUserTbl("USER_FLAG", flags, owner);
    AfxMessageBox(BusyText(ownerName, reserve, flags, me), MB_OK);
}

void CQvDBMainDoc::OnUpdateEditRight(CCmdUI* pCmdUI)
{
    CConstruction* con = GetConstruction();
    bool enable = con && Idle(this);
    if (enable) {
        // Only while another user holds the construction, unless this user
        // lacks all three of insert, update and delete.
        bool noRights = !Rights(0) && !Rights(1) && !Rights(2);
        enable = noRights || !con->CanEdit(1);
    }
    pCmdUI->Enable(enable);
}
