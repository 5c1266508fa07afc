// The facility documents of the family's document: titles and their
// original files.
#include <afxwin.h>

#include <StrChk.h>

#include <algorithm>

#include "D03Doc.h"
#include "D03Nodes.h"
#include "ItemFiles.h"
#include "NoSortNode.h"
#include "NodeOb.h"

namespace {

using d03::Att;
using d03::Elements;
using items::AddText;

// Builds and edits the facility titles of a document and the original-file records under them. An
// addition starts in a command that marks the document modified and checks the count limit. It
// then passes to a helper that settles the destination folder and any name clash, puts the file on
// disk, and only after that adds the record to the tree. The command then renumbers the records
// and notifies the views. The path of the new file comes back through a reference parameter, which
// is emptied when the destination is refused.
const char kOrgFile[] = "オリジナルファイル情報";
const char kFacilityItem[] = "設備図書情報";
const char kOrgCopyFailed[] = "ｵﾘｼﾞﾅﾙﾌｧｲﾙの取り込みに失敗しました。";
// Passed to ChkAddFileCnt before each addition, both for the original files of one title and for
// the titles of one binder.
enum { kLimit = 359 };
enum { HINT_ORGFILES_CHANGED = 2225, HINT_NEW_FACILITY = 2226, HINT_NEW_FACILITY_ORGFILE = 2227 };

// Cuts after whichever separator comes last, so "a\b/c.txt" gives "c.txt". Without a separator
// both searches return -1 and Mid(0) keeps the whole string.
CString FileName(const CString& strPath) {
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}

CString NameNoExt(const CString& strPath) {
  // Only the last dot counts: "plan.v2.pdf" becomes "plan.v2", and a name without a dot is
  // returned whole.
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? s : s.Left(n);
}

// Where a file goes: 0 free, 1 上書き (the file in the way went to the
// trash), -1 refused or cancelled.
int Place(CBaseDoc* pDoc, const CString& strFolder, bool bFresh, CString& strPath, const CString& strItem) {
  // A plain name in a fresh folder skips both checks below. Otherwise the location is checked
  // before the clash is resolved, because resolving may send the existing file to the trash, which
  // must not happen for a path that is then refused.
  if (bFresh && items::PlainNameIn(strFolder, strPath)) return 0;
  if (!items::InsideConstruction(pDoc, strPath, strItem)) return -1;
  return items::ResolveClash(strPath);
}

}  // namespace

// ---------------------------------------------------------------------------
// Original-file records

CNodeOb* CD03Doc::AddFacilityRecord(CNodeOb* pItem, const CString& strPath) {
  CNodeOb* pEntry = pItem->AddChild(kOrgFile);
  CString strJp = FileName(strPath), strVersion, strContent = NameNoExt(strPath);
  GetOrgFileVersion(strPath, strVersion);
  // Only the descriptive texts are corrected. The file name element and file_path are built from
  // the unchanged path, because they have to match the name on disk.
  CStrChk::CorrectString(strJp, items::kFileTextRule);
  CStrChk::CorrectString(strVersion, items::kFileTextRule);
  CStrChk::CorrectString(strContent, items::kFileTextRule);
  AddText(pEntry, "設備図書オリジナルファイル名", FileName(strPath));
  AddText(pEntry, "設備図書オリジナルファイル日本語名", strJp);
  AddText(pEntry, "設備図書オリジナルファイル作成ソフトバージョン情報", strVersion);
  AddText(pEntry, "オリジナルファイル内容", strContent);
  // Stored in the form CreateDlvPathName gives, not as the full path; DelFacilityOrgFile turns it
  // back into a full path through TreeFilePath.
  AddText(pEntry, "file_path", CreateDlvPathName(strPath, pItem, 0));
  return pEntry;
}

// A null result does not by itself mean failure. After an overwrite the file exists and strPath
// names it, but no second record is added for the same name.
CNodeOb* CD03Doc::CreateFacilityOrgFile(CNodeOb* pItem, CString strFileName, CString& strPath) {
  if (!pItem || strFileName.IsEmpty()) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(this, pItem, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  strPath.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strFileName));
  int nClash = Place(this, strFolder, bFresh, strPath, strFileName);
  if (nClash < 0) {
    strPath.Empty();
    return nullptr;
  }
  if (!items::CreateEmptyFile(strPath)) return nullptr;
  if (nClash == 1) return nullptr;  // the record of that name describes the file already
  return AddFacilityRecord(pItem, strPath);
}

CNodeOb* CD03Doc::AddFacilityOrgFile(CNodeOb* pItem, CString strSource, CString& strPath, CString strDestName) {
  if (!pItem || strSource.IsEmpty()) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(this, pItem, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  strPath = CreateDestPathName(strSource, strFolder, strDestName);
  // An empty destination path counts as a refusal and skips Place, so it takes the same exit as a
  // clash the user cancelled.
  int nClash = strPath.IsEmpty()
                   ? -1
                   : Place(this, strFolder, bFresh, strPath, strDestName.IsEmpty() ? strSource : strDestName);
  if (nClash < 0) {
    strPath.Empty();
    return nullptr;
  }
  // A file that was not copied is no file to open.
  if (!items::CopyIn(strSource, strPath)) {
    strPath.Empty();
    return nullptr;
  }
  if (nClash == 1) return nullptr;
  return AddFacilityRecord(pItem, strPath);
}

void CD03Doc::AddOrgFile(CNodeOb* pItem, CString strFileName, CString strSource, CString& strCreated,
                         int nRefresh) {
  DocModified(1);
  // The limit is tested before the disk is touched, so a full title gets neither a file nor a
  // record.
  if (!pItem || !ChkAddFileCnt(pItem, kLimit, kOrgFile, 1)) return;
  CNodeOb* pEntry = AddFacilityOrgFile(pItem, strSource, strCreated, strFileName);
  UpdateAttNo(kOrgFile, pItem);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
  // pEntry is null when the file was refused, not copied, or overwrote one that already has a
  // record. The hint is sent all the same, so its handlers have to cope with a null node.
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pEntry);
}

void CD03Doc::CreateOrgFile(CNodeOb* pItem, CString strFileName, CString& strCreated, int nRefresh) {
  DocModified(1);
  if (!pItem || !ChkAddFileCnt(pItem, kLimit, kOrgFile, 1)) return;
  CNodeOb* pEntry = CreateFacilityOrgFile(pItem, strFileName, strCreated);
  // Without a new record there is nothing to number or show, so this method returns before any
  // view is notified.
  if (!pEntry) return;
  UpdateAttNo(kOrgFile, pItem);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pEntry);
}

void CD03Doc::AddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                          CNodeList* pNew, int nRefresh) {
  DocModified(1);
  if (!pItem || !pPaths) return;
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    // Checked again on each pass because every success adds a record. Reaching the limit ends the
    // batch but keeps the files already added.
    if (!ChkAddFileCnt(pItem, kLimit, kOrgFile, 1)) break;
    CString strOut;
    CNodeOb* pEntry = AddFacilityOrgFile(pItem, pPaths->GetAt(i), strOut, CString());
    // One file that yields no record does not stop the rest; it is passed over without a progress
    // call.
    if (!pEntry) continue;
    if (!pFirst) pFirst = pEntry;
    if (pNew) pNew->AddTail(pEntry);
    // Computed from the index before it advances: four files report 0, 25, 50 and 75, so the
    // callback never sees 100.
    if (pProc) pProc(lUser, 100 * i / nCount);
  }
  UpdateAttNo(kOrgFile, pItem);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY_ORGFILE, pFirst);
}

void CD03Doc::UpdateOrgFileNo(CNodeList* pRecords) {
  DocModified(1);
  if (!pRecords) return;
  // The order of the list decides the numbers, starting at 1; the parent's children are then
  // sorted to follow.
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CString no;
    no.Format("%d", i + 1);
    d03::SetAtt(pRecords->GetObjectA(i), "no", no);
  }
  // The parent is taken from the last record alone, so the records are expected to share one
  // title. With no tail there is nothing to sort, and the views get a null node.
  CNodeOb* pParent = pRecords->GetTail() ? pRecords->GetTail()->GetParentPtr() : nullptr;
  if (pParent) CNoSortNode().SortNode(pParent);
  UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pParent);
}

void CD03Doc::DelFacilityOrgFile(CNodeOb* pItem, CNodeList* pRecords) {
  DocModified(1);
  if (!pItem || !pRecords) return;
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CNodeOb* pEntry = pRecords->GetObjectA(i);
    CNodeOb* pPath = pEntry ? pEntry->GetChild("file_path") : nullptr;
    // A record without a file_path has no file to remove, but it is still deleted with the others
    // after the loop.
    if (!pPath) continue;
    CString strRel;
    pPath->GetChildText(&strRel);
    // A file_path that leads outside the construction deletes nothing.
    CString strFull = strRel.IsEmpty() ? CString() : items::TreeFilePath(this, strRel, FileName(strRel));
    if (!strFull.IsEmpty()) items::RemoveFile(strFull);
    pPath->DelAllChild(1);
  }
  // Records go last, because the path of each file is read from its record.
  DelChildNode(pItem, pRecords);
  UpdateAllViews(nullptr, HINT_ORGFILES_CHANGED, pItem);
}

// ---------------------------------------------------------------------------
// Facility items

void CD03Doc::ChkFacilityName(CString& strTitle) {
  if (strTitle.IsEmpty()) return;
  CNodeOb* pCtrl = nullptr;
  // Looks in the control data for the facility_name entry under the facility kind. The test on
  // pCtrl keeps the first match if there are several.
  for (CNodeOb* pData : Elements(m_pCtrlData))
    if (Att(pData, "data_name") == "facility")
      for (CNodeOb* c : Elements(pData))
        if (!pCtrl && Att(c, "name") == "facility_name") pCtrl = c;
  CNodeOb* pRule = pCtrl ? pCtrl->GetChild("input_correct") : nullptr;
  CNodeOb* pLimit = pCtrl ? pCtrl->GetChild("input_limit") : nullptr;
  // Both the correction type and the size limit must be present before ChkName is called. If
  // either is missing, a message is shown and the title stays as it was.
  if (!pRule || !pLimit || Att(pRule, "type").IsEmpty() || Att(pLimit, "size").IsEmpty()) {
    AfxMessageBox("error : CVoltraDoc::ChkFacilityName", MB_OK);
    return;
  }
  ChkName(strTitle, pCtrl);
}

CNodeOb* CD03Doc::AddOtherNode(CNodeOb* pItem) {
  if (!pItem) return nullptr;
  CNodeOb* pOther = pItem->AddChild("その他");
  pOther->AddChild("請負者説明文");
  pOther->AddChild("発注者説明文");
  // The three reserve entries are created empty, numbered 1 to 3.
  for (const char* no : {"1", "2", "3"}) pOther->AddChild("予備")->AddAtt(CString("no"), CString(no));
  return pOther;
}

// nFolder is a reference so that a batch can carry the folder counter from one title to the next;
// callers adding a single title start it at -1 and drop it afterwards.
CNodeOb* CD03Doc::CreateFacilityNode(CNodeOb* pBinder, CString strFileName, CString, int& nFolder) {
  if (!pBinder || strFileName.IsEmpty()) return nullptr;
  CNodeOb* pItem = pBinder->AddChild(kFacilityItem);
  SetFolderName(pBinder, pItem, nFolder);
  CString strTitle = NameNoExt(strFileName);
  ChkFacilityName(strTitle);
  pItem->AddChild("シリアル番号", "0");
  AddText(pItem, "設備図書名称", strTitle);
  return pItem;
}

void CD03Doc::CreateFacilityItem(CNodeOb* pBinder, CString strFileName, CString& strCreated, CString strDefault,
                                 int nRefresh) {
  DocModified(1);
  if (!pBinder || !ChkAddFileCnt(pBinder, kLimit, CString(), 1)) return;
  int nFolder = -1;
  CNodeOb* pItem = CreateFacilityNode(pBinder, strFileName, strDefault, nFolder);
  if (pItem) {
    d03::SetAtt(pItem, "item_type", "hyoudai");
    // The result is not tested: the title stays in the binder whether or not its file could be
    // created.
    CreateFacilityOrgFile(pItem, strFileName, strCreated);
    UpdateAttNo(kOrgFile, pItem);
    AddOtherNode(pItem);
  }
  UpdateAttNo(kFacilityItem, pBinder);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY, pItem);
}

CNodeOb* CD03Doc::AddFacilityItem(CNodeOb* pBinder, CString strFileName, CString strTemplate, CString& strCreated,
                                  CString strDefault, int nRefresh) {
  DocModified(1);
  if (!pBinder || !ChkAddFileCnt(pBinder, kLimit, CString(), 1)) return nullptr;
  int nFolder = -1;
  CNodeOb* pItem = CreateFacilityNode(pBinder, strFileName, strDefault, nFolder);
  if (pItem) {
    d03::SetAtt(pItem, "item_type", "hyoudai");
    // strTemplate is the file that is copied, while strFileName supplies both the title and the
    // name of the copy.
    AddFacilityOrgFile(pItem, strTemplate, strCreated, strFileName);
    UpdateAttNo(kOrgFile, pItem);
    AddOtherNode(pItem);
  }
  UpdateAttNo(kFacilityItem, pBinder);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  UpdateAllViews(nullptr, HINT_NEW_FACILITY, pItem);
  return pItem;
}

void CD03Doc::AddFacilityItems(CNodeOb* pBinder, CStringArray* pPaths, CString strDefault, FILEPROGRESSPROC pProc,
                               long lUser, CNodeList* pNew, int nRefresh) {
  DocModified(1);
  if (!pBinder || !pPaths) return;
  // Lives until the method returns, so it covers every title the loop creates.
  items::TitleFolderScope scope(pBinder);
  CNodeOb* pFirst = nullptr;
  int nFolder = -1;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    if (!ChkAddFileCnt(pBinder, kLimit, CString(), 1)) break;
    CString strSrc = pPaths->GetAt(i);
    CNodeOb* pItem = CreateFacilityNode(pBinder, strSrc, strDefault, nFolder);
    // Once a folder number is known, the next title starts from the following one: a counter left
    // at 7 is passed in as 8. While it is negative it is left alone.
    if (nFolder >= 0) ++nFolder;
    if (!pFirst) pFirst = pItem;
    bool bStop = false;
    if (pItem) {
      d03::SetAtt(pItem, "item_type", "hyoudai");
      CString strOut;
      if (!AddFacilityOrgFile(pItem, strSrc, strOut, CString())) {
        // The title stays without its file, the source is named, and no
        // further title is added.
        AfxMessageBox(CString(kOrgCopyFailed) + "\n" + strSrc, MB_OK);
        bStop = true;
      } else {
        UpdateAttNo(kOrgFile, pItem);
        AddOtherNode(pItem);
      }
      // A title whose copy failed is handed out too, since it remains in the tree.
      if (pNew) pNew->AddTail(pItem);
    }
    if (pProc) pProc(lUser, 100 * i / nCount);
    if (bStop) break;
  }
  // Also reached after an early stop, so the titles added up to then are numbered and shown.
  UpdateAttNo(kFacilityItem, pBinder);
  if (nRefresh) UpdateAllViews(nullptr, HINT_ITEMS_ADDED, pBinder);
  UpdateAllViews(nullptr, HINT_SELECT_NODE, pFirst);
}
