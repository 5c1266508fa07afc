// Activity flags of a client's row in the user table, each change one
// statement: a flag is set only when it is clear, so two programs never
// both believe they hold it, and bits other programs set stay untouched.
#include <DBSystem.h>
#include <dbms/odbc.h>

#include "QvDBMainApp.h"

static CDatabase* OpenDb() {
  CDatabase* db = CDBSystem::GetDatabase();
  return db && db->IsOpen() ? db : nullptr;
}

BOOL SetUserFlagIfClear(LPCTSTR lpszID, int nBits) {
  CDatabase* db = OpenDb();
  if (!db) return FALSE;
  try {
    dbms::Stmt st(db->m_hdbc);
    if (!SQL_SUCCEEDED(st.TryExec("UPDATE USERTABLE SET USER_FLAG = COALESCE(USER_FLAG, 0) | CAST(? AS INTEGER) "
                                  "WHERE USER_ID = ? AND USER_SUBNO = 0 AND (COALESCE(USER_FLAG, 0) & CAST(? AS INTEGER)) = 0",
                                  {nBits, lpszID, nBits})))
      return FALSE;
    return st.RowCount() == 1;
  } catch (const dbms::Error&) {
    return FALSE;
  }
}

void ClearUserFlagBits(LPCTSTR lpszID, int nBits) {
  CDatabase* db = OpenDb();
  if (!db) return;
  try {
    dbms::Stmt st(db->m_hdbc);
    st.TryExec("UPDATE USERTABLE SET USER_FLAG = COALESCE(USER_FLAG, 0) & ~CAST(? AS INTEGER) "
               "WHERE USER_ID = ? AND USER_SUBNO = 0",
               {nBits, lpszID});
  } catch (const dbms::Error&) {
  }
}

void SetUserAnswer(LPCTSTR lpszID, int nBits, LPCTSTR lpszMess, LPCTSTR lpszFrom) {
  CDatabase* db = OpenDb();
  if (!db) return;
  try {
    dbms::Stmt st(db->m_hdbc);
    st.TryExec((LPCTSTR)db->TranslateSQL("UPDATE USERTABLE SET USER_FLAG = COALESCE(USER_FLAG, 0) | CAST(? AS INTEGER), "
                                         "USER_MESS = ?, [予備1] = ? WHERE USER_ID = ? AND USER_SUBNO = 0"),
               {nBits, lpszMess, lpszFrom, lpszID});
  } catch (const dbms::Error&) {
  }
}
