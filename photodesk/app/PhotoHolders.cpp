#include "PhotoHolders.h"

#include <Cabinet.h>
#include <DBSystem.h>
#include <Picture.h>
#include <dbms/odbc.h>
#include <dbms/presence.h>

#include <stdlib.h>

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

namespace {

CDWordArray s_heldBoxes;

// Whether the client of a lock ("[process][login time]") still runs; a
// holder the engine cannot be asked about counts as live.
bool HolderLive(CDatabase* db, const CString& holder) {
  int open = holder.Find('['), mid = holder.Find("]["), end = holder.ReverseFind(']');
  if (open != 0 || mid < 0 || end != holder.GetLength() - 1) return false;
  try {
    return dbms::SessionAlive(db->m_hdbc, atoi(holder.Mid(1, mid - 1)),
                              (LPCTSTR)holder.Mid(mid + 2, end - mid - 2));
  } catch (const dbms::Error&) {
    return true;
  }
}

}  // namespace

void PollHeldBoxes(CDatabase* db, long construction) {
  s_heldBoxes.RemoveAll();
  if (!db || !db->IsOpen() || construction <= 0) return;
  CStringArray holders;
  CDWordArray boxes;
  try {
    dbms::Stmt st(db->m_hdbc);
    st.Query("SELECT DISTINCT CAB_RECNO, DB_CONNECT FROM PICTURE WHERE CON_RECNO = ? AND DB_CONNECT IS NOT NULL "
             "AND DB_CONNECT <> '' AND DB_CONNECT <> ?",
             {construction, (LPCTSTR)CDBSystem::m_connect_id});
    while (st.Fetch()) {
      boxes.Add((DWORD)st.Int(1));
      holders.Add(st.Text(2).c_str());
    }
  } catch (const dbms::Error&) {
    return;
  }
  // Each holder is asked once, however many photos it holds.
  CStringArray live, dead;
  for (INT_PTR i = 0; i < holders.GetSize(); i++) {
    bool known = false, alive = false;
    for (INT_PTR j = 0; j < live.GetSize() && !known; j++)
      if (live[j] == holders[i]) known = alive = true;
    for (INT_PTR j = 0; j < dead.GetSize() && !known; j++)
      if (dead[j] == holders[i]) known = true;
    if (!known) {
      alive = HolderLive(db, holders[i]);
      (alive ? live : dead).Add(holders[i]);
    }
    if (!alive) continue;
    bool listed = false;
    for (INT_PTR j = 0; j < s_heldBoxes.GetSize() && !listed; j++) listed = s_heldBoxes[j] == boxes[i];
    if (!listed) s_heldBoxes.Add(boxes[i]);
  }
}

const CDWordArray& HeldBoxes() { return s_heldBoxes; }
