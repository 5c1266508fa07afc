#include "PhotoHolders.h"

#include <Cabinet.h>
#include <DBSystem.h>
#include <Picture.h>
#include <dbms/odbc.h>

BOOL FindPhotoHolder(CDatabase* db, CCabinet* pCab, BOOL bSubBoxes, CString& who) {
  if (!db || !db->IsOpen() || !pCab) return FALSE;
  CDWordArray held;
  try {
    dbms::Stmt st(db->m_hdbc);
    st.Query("SELECT PIC_RECNO FROM PICTURE WHERE CAB_RECNO = ? AND DB_CONNECT IS NOT NULL AND DB_CONNECT <> ?",
             {(long)pCab->ID(), (LPCTSTR)CDBSystem::m_connect_id});
    while (st.Fetch()) held.Add((DWORD)st.Int(1));
  } catch (const dbms::Error&) {
    who = "他のユーザ";
    return TRUE;  // the holders could not be read: nothing may go
  }
  for (INT_PTR i = 0; i < held.GetSize(); i++) {
    CPicture pic((long)held[i], nullptr, db);
    if (pic.IsLock(1) != 2) continue;  // its session has ended
    pic.GetOwnerName(who);
    return TRUE;
  }
  if (bSubBoxes)
    for (int i = 0; i < pCab->CountCab(); i++)
      if (FindPhotoHolder(db, pCab->ItemCab(i), TRUE, who)) return TRUE;
  return FALSE;
}
