// Deleting items with their files, renumbering original-file entries, the
// add limits and the meeting-record types.
#include "BaseDoc.h"
#include "DocUtil.h"
#include "ItemFiles.h"
#include "NoSortNode.h"

#include <NodeOb.h>
#include <mbstring.h>

#include <vector>

using items::Att;
using items::ChildText;

namespace {

// Removes items from the document tree together with the files and folders they name, and holds
// helpers for renumbering, add limits and meeting types. A deletion first copies the caller's
// list, then resolves each stored path against the construction folder, deletes the file and
// finally detaches the node. A path that leads outside leaves both the file and its node in place.
// The deleting methods mark the document modified before they check their arguments, so even a
// call with null does so.
const char kOrgFileInfo[] = "オリジナルファイル情報";

// Without a main window there is nobody to ask, and the answer is 0, the same as Cancel, so
// nothing is deleted unconfirmed.
int AskDelete(const char* text, const char* caption) {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->m_pMainWnd : nullptr;
  if (!pMain) return 0;
  return pMain->MessageBox(text, caption, MB_OKCANCEL | MB_ICONWARNING) == IDOK ? 1 : 0;
}

// The pointers are copied before anything is changed, so the loops that delete nodes don't depend
// on the list staying intact. Null entries are dropped, which lets callers use each pointer
// unchecked.
std::vector<CNodeOb*> ListNodes(CNodeList* pList) {
  std::vector<CNodeOb*> v;
  if (pList)
    for (int i = 0; i < pList->GetSize(); ++i)
      if (CNodeOb* p = pList->GetObjectA(i)) v.push_back(p);
  return v;
}

// Item name for the messages about a tree value that leads outside.
CString ItemName(CNodeOb* p) { return p ? p->GetXmlNodePath() : CString(); }

// Deletes the file a file_path element names, when it lies inside the
// construction. TRUE when the file is gone or was not there.
BOOL DeletePathOf(CBaseDoc* pDoc, CNodeOb* pFilePath, CNodeOb* pItem, bool& bOutside) {
  CString strRel;
  pFilePath->GetChildText(&strRel);
  bOutside = false;
  // An empty path names no file, so there is nothing to delete and the item may go.
  if (strRel.IsEmpty()) return TRUE;
  CString strFull = items::TreeFilePath(pDoc, strRel, ItemName(pItem) + " file_path=" + strRel);
  // FALSE has two meanings, told apart by bOutside: true means the path was refused, false means
  // that the deletion itself failed.
  if (strFull.IsEmpty()) {
    bOutside = true;
    return FALSE;
  }
  if (GetFileAttributes(strFull) == INVALID_FILE_ATTRIBUTES) return TRUE;
  return items::RemoveFile(strFull);
}

void EmptyText(CNodeOb* p) { p->DelAllChild(1); }

}  // namespace

int CBaseDoc::ShowDelFileDlg() {
  return AskDelete("選択されたファイルを削除します。よろしいですか？", "ファイルの削除確認ダイアログ");
}

int CBaseDoc::ShowDelHyodaiDlg() {
  return AskDelete("選択された標題を削除します。よろしいですか？", "標題の削除確認ダイアログ");
}

void CBaseDoc::DelChildNode(CNodeOb* pParent, CNodeList* pItems) {
  if (!pParent || !pItems) return;
  for (CNodeOb* p : ListNodes(pItems)) pParent->DelChild(p, 1);
}

void CBaseDoc::DelChildFileNode(CNodeOb* pParent, CNodeList* pItems) {
  DocModified(1);
  if (!pParent || !pItems) return;
  for (CNodeOb* p : ListNodes(pItems)) {
    if (CNodeOb* pPath = p->GetChild("file_path")) {
      bool bOutside;
      // The return value isn't used here: only a path outside keeps the item, whereas
      // DelOrgFilePath also keeps an entry whose file could not be deleted.
      DeletePathOf(this, pPath, p, bOutside);
      if (bOutside) continue;  // an item that leads outside stays as it is
      EmptyText(pPath);
    }
    pParent->DelChild(p, 1);
  }
}

void CBaseDoc::DelChildOrgFileNode(CNodeOb* pParent, CNodeList* pItems) {
  DocModified(1);
  if (!pParent || !pItems) return;
  CString strData = Att(pParent, "data_name");
  for (CNodeOb* p : ListNodes(pItems)) {
    bool bOutside = false;
    // The loop stops at the first entry that leads outside; the folder and the node are then kept
    // too, though files of earlier entries are already deleted.
    for (int i = 0; i < p->GetChildCnt() && !bOutside; ++i) {
      CNodeOb* pEntry = p->GetChild(i);
      if (pEntry->EleName() != kOrgFileInfo) continue;
      if (CNodeOb* pPath = pEntry->GetChild("file_path")) DeletePathOf(this, pPath, pEntry, bOutside);
    }
    CString strFolderName = Att(p, "folder_name");
    // The item's folder is built from two attributes: data_name "meet" and folder_name "A1" give
    // MEET\A1 under the construction folder. If either is empty no folder is deleted, but the node
    // still goes.
    if (!bOutside && !strData.IsEmpty() && !strFolderName.IsEmpty()) {
      CString strUpper = strData;
      strUpper.MakeUpper();
      CString strFolder;
      strFolder.Format("%s\\%s\\%s", static_cast<LPCTSTR>(items::ConstructionFolder(this)),
                       static_cast<LPCTSTR>(strUpper), static_cast<LPCTSTR>(strFolderName));
      CString strItem = ItemName(p) + " folder_name=" + strFolderName;
      // Both parts must be plain names before the joined path is tested, since DeleteFolder acts
      // on the whole folder.
      if (!items::IsPlainName(strData) || !items::IsPlainName(strFolderName)) {
        items::ReportOutside(strItem);
        bOutside = true;
      } else if (items::InsideConstruction(this, strFolder, strItem)) {
        DeleteFolder(strFolder);
      } else {
        bOutside = true;
      }
    }
    if (!bOutside) pParent->DelChild(p, 1);
  }
}

int CBaseDoc::DelFilePath(CNodeOb* pItem) {
  DocModified(1);
  if (!pItem) return 0;
  CNodeOb* pPath = pItem->GetChild("file_path");
  // An item without a file_path has no file to remove, which counts as success. The path text
  // itself stays in the tree.
  if (!pPath) return 1;
  bool bOutside;
  return DeletePathOf(this, pPath, pItem, bOutside);
}

int CBaseDoc::DelOrgFilePath(CNodeOb* pItem) {
  DocModified(1);
  if (!pItem) return 0;
  int bStayed = 0;
  // Runs backwards because DelChild shifts the later children down; going forwards would skip the
  // entry after each deleted one.
  for (int i = pItem->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* pEntry = pItem->GetChild(i);
    if (pEntry->EleName() != kOrgFileInfo) continue;
    CNodeOb* pPath = pEntry->GetChild("file_path");
    bool bOutside = false;
    BOOL bGone = pPath ? DeletePathOf(this, pPath, pEntry, bOutside) : TRUE;
    if (!bGone) {
      // The message is for a failed deletion only. In both cases the entry stays and the final
      // result becomes 0, while the remaining entries are still handled.
      if (!bOutside) AfxMessageBox("オリジナルファイルの削除に失敗しました。", MB_OK);
      bStayed = 1;
      continue;
    }
    pItem->DelChild(pEntry, 1);
  }
  return bStayed ? 0 : 1;
}

namespace {
void Renumber(CBaseDoc* pDoc, CNodeList* pList, LPARAM lHint) {
  pDoc->DocModified(1);
  std::vector<CNodeOb*> v = ListNodes(pList);
  for (size_t i = 0; i < v.size(); ++i) {
    CString no;
    no.Format("%d", static_cast<int>(i + 1));
    v[i]->AddAtt(CString("no"), no);
  }
  CNodeOb* pLast = pList && pList->GetSize() ? pList->GetObjectA(pList->GetSize() - 1) : nullptr;
  // The numbers are written before the sort. Only the parent of the list's last entry is sorted,
  // so the entries are expected to share one parent.
  if (pLast && pLast->GetParentPtr()) CNoSortNode().SortNode(pLast->GetParentPtr());
  pDoc->UpdateAllViews(nullptr, lHint, nullptr);
}
}  // namespace

void CBaseDoc::UpdateIndexMeetOrgFile(CNodeList* pList) { Renumber(this, pList, HINT_MEET_ORGFILE_RELOAD); }
void CBaseDoc::UpdateIndexPlanOrgFile(CNodeList* pList) { Renumber(this, pList, HINT_PLAN_ORGFILE_RELOAD); }
void CBaseDoc::UpdateIndexOthrsOrgFile(CNodeList* pList) { Renumber(this, pList, HINT_OTHRS_ORGFILE_RELOAD); }

// Returns 1 while one more child fits: with a limit of 359, 358 children pass and 359 don't. An
// empty strChildName counts every element child whatever its name; text nodes don't count. A null
// parent gives 0 without a message.
int CBaseDoc::ChkAddFileCnt(CNodeOb* pParent, int nLimit, CString strChildName, int nShowMsg) {
  if (!pParent) return 0;
  int n = 0;
  for (int i = 0; i < pParent->GetChildCnt(); ++i) {
    CNodeOb* c = pParent->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (strChildName.IsEmpty() || c->EleName() == strChildName) ++n;
  }
  if (n < nLimit) return 1;
  if (nShowMsg) {
    CString strMsg;
    strMsg.Format("%d個以上は追加できません。", nLimit);
    AfxMessageBox(strMsg, MB_OK);
  }
  return 0;
}

void CBaseDoc::InitMeetTypeList() {
  // The order is a priority, since CheckMeetType returns the first type in the list that occurs in
  // the title. Each call appends, so a second call would double the entries.
  for (const char* type : {"指示", "承諾", "協議", "提出", "提示", "報告", "通知"}) m_MeetTypeList.AddTail(type);
}

// List order decides, not the position in the title: "報告書の提出" gives "提出", which stands before "報告"
// in the list. The result is empty when no type occurs or the list hasn't been filled.
CString CBaseDoc::CheckMeetType(const char* lpszTitle) {
  if (!lpszTitle) return CString();
  CString strTitle = lpszTitle;
  for (POSITION pos = m_MeetTypeList.GetHeadPosition(); pos;) {
    CString strType = m_MeetTypeList.GetNext(pos);
    // A double-byte search, so that a type never matches across characters.
    if (!strType.IsEmpty() && _mbsstr(reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strTitle)),
                                      reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strType))))
      return strType;
  }
  return CString();
}
