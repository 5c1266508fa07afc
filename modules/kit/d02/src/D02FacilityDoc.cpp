// The facility documents of a DTD 02 document.
#include "D02FacilityDoc.h"

#include <afxwin.h>

#include <algorithm>

#include "FacilityDocs.h"
#include "LeftViewBase.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD02FacilityDoc, CD02Doc)

namespace {

const facility::RecordLayout kLayout = {false};
const char kCopyFailed[] = "ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。";
const char kCreateFailed[] = "ファイルの作成に失敗しました";

// ReverseFind gives -1 when the separator is absent, so a bare name starts at 0 and comes back
// whole. Taking the larger index copes with mixed separators: in "C:\a/b.txt" they sit at 2 and 4,
// and Mid(5) yields "b.txt".
CString FileName(const CString& strPath) {
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}

// The folder part goes first, so a dot in a folder name cannot be taken for an extension. The cut
// is at the last dot: "a.b.pdf" gives "a.b", and ".txt" gives an empty string, which NewItem
// allows for.
CString NameNoExt(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? s : s.Left(n);
}

}  // namespace

CD02FacilityDoc::CD02FacilityDoc(const d02::D02Module& module) : CD02Doc(module) {}

// Sums the direct children of the six binders named in the loop. A binder that the tree does not
// have adds nothing, and without a tree or the data node the count is 0.
int CD02FacilityDoc::GetHyoudaiAllCnt() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  if (!pList) return 0;
  int n = 0;
  for (const char* name : {"発注図面", "打合せ簿", "施工計画書", "完成図面", "その他資料", facility::kBinder})
    if (CNodeOb* p = pList->GetChild(name)) n += p->GetChildCnt();
  return n;
}

// Names CBaseDoc explicitly, so the call passes over the direct base CD02Doc. The same holds for
// CorrectBinder.
int CD02FacilityDoc::ChkBinder() { return CBaseDoc::ChkBinder(); }
void CD02FacilityDoc::CorrectBinder() { CBaseDoc::CorrectBinder(); }

// ---------------------------------------------------------------------------
// Original files

CNodeOb* CD02FacilityDoc::CreateFacilityOrgFileNode(CNodeOb* pItem, CString strFileName, CString& strPath) {
  return facility::CreateOrgFile(this, pItem, strFileName, strPath, kLayout);
}

CNodeOb* CD02FacilityDoc::AddFacilityOrgFileNode(CNodeOb* pItem, CString strSource, CString& strPath,
                                                 CString strDestName) {
  return facility::AddOrgFile(this, pItem, strSource, strPath, strDestName, kLayout);
}

// The document is marked modified before the checks, so a refused call marks it too. The entry is
// renumbered before the views hear of it, and the hint that carries the new entry goes out even
// when nUpdate is 0.
void CD02FacilityDoc::CreateFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString& strPath, int nUpdate) {
  DocModified(1);
  if (!pItem || !ChkAddFileCnt(pItem, facility::kLimit, facility::kOrgFile, 1)) return;
  CNodeOb* pEntry = CreateFacilityOrgFileNode(pItem, strFileName, strPath);
  if (!pEntry) return;
  UpdateAttNo(facility::kOrgFile, pItem);
  if (nUpdate) UpdateAllViews(nullptr, HINT_FACILITY_ORGFILES, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pEntry);
}

void CD02FacilityDoc::TempFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString strTemplate, int nUpdate,
                                          CString* pCreated) {
  DocModified(1);
  // Emptied before the checks, so the caller can tell a refused or failed copy by an empty path.
  if (pCreated) pCreated->Empty();
  if (!pItem || !ChkAddFileCnt(pItem, facility::kLimit, facility::kOrgFile, 1)) return;
  CString strPath;
  if (AddFacilityOrgFileNode(pItem, strTemplate, strPath, strFileName) && pCreated) *pCreated = strPath;
  // Runs after a failed copy as well; a caller learns of the failure through pCreated, not through
  // the hint.
  UpdateAttNo(facility::kOrgFile, pItem);
  if (nUpdate) UpdateAllViews(nullptr, HINT_FACILITY_ORGFILES, pItem);
}

void CD02FacilityDoc::AddFacilityOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                          CNodeList* pNew, int nUpdate) {
  DocModified(1);
  if (!pItem || !pPaths) return;
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    // Tested again for each file because each record added brings the item nearer the limit.
    // Reaching it ends the loop, and the records already added stay.
    if (!ChkAddFileCnt(pItem, facility::kLimit, facility::kOrgFile, 1)) break;
    CString strPath;
    CNodeOb* pEntry = AddFacilityOrgFileNode(pItem, pPaths->GetAt(i), strPath, CString());
    // A file that fails is passed over and the next one is tried, unlike AddFacilityHyodai, which
    // stops at its first failure.
    if (!pEntry) continue;
    if (!pFirst) pFirst = pEntry;
    if (pNew) pNew->AddTail(pEntry);
    // The share is taken from the index before the increment: four files report 0, 25, 50 and 75,
    // so 100 is not reached here. A skipped file reports nothing.
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(facility::kOrgFile, pItem);
  if (nUpdate) UpdateAllViews(nullptr, HINT_FACILITY_ORGFILES, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pFirst);
}

void CD02FacilityDoc::DelFacilityOrgFile(CNodeOb* pItem, CNodeList* pRecords) {
  DocModified(1);
  if (!pItem || !pRecords) return;
  facility::DeleteOrgFiles(this, pItem, pRecords);
  UpdateAllViews(nullptr, HINT_FACILITY_ORGFILES, pItem);
}

void CD02FacilityDoc::UpdateIndexFacilityOrgFile(CNodeList* pRecords) {
  DocModified(1);
  if (!pRecords) return;
  // Renumber runs while the arguments are evaluated, so the records have their new numbers before
  // the views are told. Its return value is the node passed with the hint.
  UpdateAllViews(nullptr, HINT_FACILITY_ORGFILES, facility::Renumber(pRecords));
}

// ---------------------------------------------------------------------------
// Items

void CD02FacilityDoc::ChkFacilityName(CString& strName) {
  facility::FitName(this, strName, "CVoltraDoc::ChkFacilityName");
}

// Builds the item inside the binder before any file exists, because the original file record needs
// an item to go under. A caller whose file then fails has to undo this with DropItem.
CNodeOb* CD02FacilityDoc::NewItem(CNodeOb* pBinder, const CString& strName) {
  CNodeOb* pItem = pBinder->AddChild(facility::kItem);
  pItem->AddAtt(CString("item_type"), CString("hyoudai"));
  int nFolder = -1;
  SetFolderName(pBinder, pItem, nFolder);
  // ChkFacilityName edits its argument in place, so it works on a copy and strName stays as
  // passed.
  CString strTitle = strName;
  ChkFacilityName(strTitle);
  pItem->AddChild(CString("シリアル番号"), CString("0"));
  // An empty title, as from a file named ".txt", still gets its element, but without a text
  // argument.
  if (strTitle.IsEmpty())
    pItem->AddChild("設備図書名称");
  else
    pItem->AddChild(CString("設備図書名称"), strTitle);
  return pItem;
}

// Takes an item out whose file did not come, with its folder when that
// stayed empty, and names the file.
void CD02FacilityDoc::DropItem(CNodeOb* pBinder, CNodeOb* pItem, const char* pszMessage, const CString& strFile) {
  // The folder path is worked out from the node, so it has to be read before DelChild takes the
  // node out of the binder.
  CString strFolder = GetFileDirectory(pItem, 1);
  if (!strFolder.IsEmpty()) ::RemoveDirectory(strFolder);
  pBinder->DelChild(pItem, 1);
  AfxMessageBox(CString(pszMessage) + "\n" + strFile, MB_OK);
}

// Makes the item first and then its empty file, taking the title from the file name without its
// extension. On failure DropItem removes the item again, but the renumbering and the hint below
// still run.
void CD02FacilityDoc::CreateFacilityHyodai(CNodeOb* pBinder, CString strFileName, CString& strPath, CString,
                                           int nUpdate) {
  DocModified(1);
  if (!pBinder || strFileName.IsEmpty() || !ChkAddFileCnt(pBinder, facility::kLimit, CString(), 1)) return;
  CNodeOb* pItem = NewItem(pBinder, NameNoExt(strFileName));
  if (CreateFacilityOrgFileNode(pItem, strFileName, strPath)) {
    UpdateAttNo(facility::kOrgFile, pItem);
    facility::AddOtherGroup(pItem);
  } else {
    DropItem(pBinder, pItem, kCreateFailed, strFileName);
  }
  UpdateAttNo(facility::kItem, pBinder);
  if (nUpdate) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
}

// Like CreateFacilityHyodai, but the file is a copy of strTemplate stored as strFileName. Returns
// the new item, or null when the arguments or the limit refuse it or the copy fails; the failure
// message names the template.
CNodeOb* CD02FacilityDoc::TempFacilityHyodai(CNodeOb* pBinder, CString strFileName, CString strTemplate,
                                             CString& strPath, CString, int nUpdate) {
  DocModified(1);
  if (!pBinder || strFileName.IsEmpty() || !ChkAddFileCnt(pBinder, facility::kLimit, CString(), 1))
    return nullptr;
  CNodeOb* pItem = NewItem(pBinder, strFileName);
  if (AddFacilityOrgFileNode(pItem, strTemplate, strPath, strFileName)) {
    UpdateAttNo(facility::kOrgFile, pItem);
    facility::AddOtherGroup(pItem);
  } else {
    DropItem(pBinder, pItem, kCopyFailed, strTemplate);
    // DropItem has already taken the node out of the tree, so the pointer must not reach the
    // caller.
    pItem = nullptr;
  }
  UpdateAttNo(facility::kItem, pBinder);
  if (nUpdate) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  return pItem;
}

// Makes one item per path, each with that file as its first original file. Items finished before a
// failure or the limit stay in the binder, and the numbering after the loop covers them.
void CD02FacilityDoc::AddFacilityHyodai(CNodeOb* pBinder, CStringArray* pPaths, CString, FILEPROGRESSPROC pProc,
                                        long lUser, CNodeList* pNew, int nUpdate) {
  DocModified(1);
  if (!pBinder || !pPaths) return;
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    if (!ChkAddFileCnt(pBinder, facility::kLimit, CString(), 1)) break;
    CString strSrc = pPaths->GetAt(i);
    CNodeOb* pItem = NewItem(pBinder, NameNoExt(strSrc));
    CString strPath;
    if (!AddFacilityOrgFileNode(pItem, strSrc, strPath, CString())) {
      // The remaining files are not taken either.
      DropItem(pBinder, pItem, kCopyFailed, strSrc);
      break;
    }
    UpdateAttNo(facility::kOrgFile, pItem);
    facility::AddOtherGroup(pItem);
    if (!pFirst) pFirst = pItem;
    if (pNew) pNew->AddTail(pItem);
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(facility::kItem, pBinder);
  if (nUpdate) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  // Sent after the items-added hint, so the views hear of the new rows before they are asked to
  // select the first one.
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pFirst);
}
