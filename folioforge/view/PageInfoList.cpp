#include "PageInfoList.h"

#include <utility>

IMPLEMENT_DYNAMIC(CPageInfoObject, CObject)

CAlbumInfoObject* CopyAlbumInfo(const CAlbumInfoObject& from) {
  CAlbumInfoObject* to = new CAlbumInfoObject;
  to->m_status = from.m_status;
  to->m_name = from.m_name;
  to->m_path = from.m_path;
  to->m_group = from.m_group;
  to->m_user = from.m_user;
  to->m_lockUser = from.m_lockUser;
  to->m_pageCount = from.m_pageCount;
  to->m_direction = from.m_direction;
  to->m_editLock = from.m_editLock;
  to->m_created = from.m_created;
  to->m_accessed = from.m_accessed;
  to->m_written = from.m_written;
  to->m_index = from.m_index;
  to->m_row = from.m_row;
  return to;
}

CString CPageInfoListBox::TextOf(const CAlbumInfoObject& record) {
  CString s;
  s.Format("%3d %s", record.m_index + 1, (LPCSTR)record.m_name);
  return s;
}

CAlbumInfoObject* CPageInfoListBox::GetRecord(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  DWORD_PTR d = GetItemData(index);
  if (d == (DWORD_PTR)LB_ERR) return nullptr;
  return (CAlbumInfoObject*)d;
}

int CPageInfoListBox::AddItem(const CAlbumInfoObject& record) { return InsertItem(-1, record); }

int CPageInfoListBox::InsertItem(int index, const CAlbumInfoObject& record) {
  CAlbumInfoObject* copy = CopyAlbumInfo(record);
  int at = index < 0 ? AddString(TextOf(*copy)) : InsertString(index, TextOf(*copy));
  if (at < 0) {
    delete copy;
    return LB_ERR;
  }
  SetItemData(at, (DWORD_PTR)copy);
  return at;
}

int CPageInfoListBox::DeleteItem(int index) {
  CAlbumInfoObject* r = GetRecord(index);
  if (!r) return -1;
  delete r;
  SetItemData(index, 0);
  return DeleteString(index);
}

void CPageInfoListBox::DeleteAllItems() {
  for (int i = GetCount() - 1; i >= 0; --i) DeleteItem(i);
}

void CPageInfoListBox::SwapItems(int a, int b) {
  CAlbumInfoObject* ra = GetRecord(a);
  CAlbumInfoObject* rb = GetRecord(b);
  if (!ra || !rb || a == b) return;
  BOOL multi = (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  BOOL selA = multi && GetSel(a) > 0, selB = multi && GetSel(b) > 0;
  CString ta, tb;
  GetText(a, ta);
  GetText(b, tb);
  // Rewrite the higher index first so that the lower one keeps its place.
  if (a < b) {
    std::swap(a, b);
    std::swap(ra, rb);
    std::swap(ta, tb);
    std::swap(selA, selB);
  }
  DeleteString(a);
  InsertString(a, tb);
  SetItemData(a, (DWORD_PTR)rb);
  DeleteString(b);
  InsertString(b, ta);
  SetItemData(b, (DWORD_PTR)ra);
  if (multi) {
    SetSel(a, selA);
    SetSel(b, selB);
  }
}
