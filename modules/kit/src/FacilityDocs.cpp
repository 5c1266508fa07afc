// The facility documents of the electrical equipment modules.
#include "FacilityDocs.h"

#include <afxwin.h>

#include <StrChk.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BaseDoc.h"
#include "ItemFiles.h"
#include "NamingFiles.h"
#include "NoSortNode.h"
#include "NodeOb.h"

namespace facility {

// Keeps the original-file records of facility items in step with the files they describe.
// CreateOrgFile and AddOrgFile take the same path: find the item's folder, settle the target
// through Place, put the file there, and only then let AddRecord write the record. NameBinder runs
// the naming pass, in which NumberItems writes the serial numbers that NameRecords builds into the
// file names. Renumber and RepairItems rewrite numbers by position and give no names.
const char kBinder[] = "設備図書";
const char kItem[] = "設備図書情報";
const char kOrgFile[] = "オリジナルファイル情報";
const char kNameEle[] = "設備図書オリジナルファイル名";

namespace {

using items::AddText;
using items::Att;
using items::ChildText;

// Deletes before adding, so a node that is numbered again does not depend on what AddAtt does with
// a name already present.
void SetAtt(CNodeOb* p, const char* name, const CString& value) {
  p->DelAtt(CString(name), 1);
  p->AddAtt(CString(name), value);
}

// Returns a list of its own in child order, so callers may change the tree while they walk it. A
// null node gives an empty list, and a null name matches every element.
std::vector<CNodeOb*> Elements(CNodeOb* p, const char* name = nullptr) {
  std::vector<CNodeOb*> v;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    CNodeOb* c = p->GetChild(i);
    if (c->GetNodeType() == CNodeOb::NODE_ELEMENT && (!name || c->EleName() == name)) v.push_back(c);
  }
  return v;
}

// ReverseFind gives -1 when a separator is missing, so a bare name starts at 0 and comes back
// whole. With mixed separators the later one counts: "a\b/c.txt" gives "c.txt".
CString FileName(const CString& strPath) {
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}

// Only the last extension goes: "a.tar.gz" gives "a.tar".
CString NameNoExt(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? s : s.Left(n);
}

// The dot stays in the result: "plan.dwg" gives ".DWG". The search covers the file name alone, so
// a dot in a folder name, as in "v1.2\readme", gives an empty string.
CString UpperExtension(const CString& strPath) {
  CString strName = FileName(strPath);
  int nDot = strName.ReverseFind('.');
  CString s = nDot < 0 ? CString() : strName.Mid(nDot);
  s.MakeUpper();
  return s;
}

// Where a file goes: 0 free, 1 上書き (the file in the way went to the
// trash), -1 refused or cancelled.
int Place(CBaseDoc* pDoc, const CString& strFolder, bool bFresh, CString& strPath, const CString& strItem) {
  if (bFresh && items::PlainNameIn(strFolder, strPath)) return 0;
  // This check must come before ResolveClash, which may move an existing file to the trash; a
  // refused path then leaves the disk untouched.
  if (!items::InsideConstruction(pDoc, strPath, strItem)) return -1;
  return items::ResolveClash(strPath);
}

}  // namespace

// Expects the file to be in place already, as its version is read from strPath.
CNodeOb* AddRecord(CBaseDoc* pDoc, CNodeOb* pItem, const CString& strPath, RecordLayout layout) {
  CNodeOb* pEntry = pItem->AddChild(kOrgFile);
  CString strJp = FileName(strPath), strVersion, strContent = NameNoExt(strPath);
  pDoc->GetOrgFileVersion(strPath, strVersion);
  CStrChk::CorrectString(strJp, items::kFileTextRule);
  CStrChk::CorrectString(strVersion, items::kFileTextRule);
  CStrChk::CorrectString(strContent, items::kFileTextRule);
  // The name is stored uncorrected; only the Japanese name, version and content texts pass through
  // CorrectString.
  AddText(pEntry, kNameEle, FileName(strPath));
  if (layout.jpName) AddText(pEntry, "設備図書オリジナルファイル日本語名", strJp);
  AddText(pEntry, "設備図書オリジナルファイル作成ソフトバージョン情報", strVersion);
  AddText(pEntry, "オリジナルファイル内容", strContent);
  AddText(pEntry, "file_path", pDoc->CreateDlvPathName(strPath, pItem, 1));
  return pEntry;
}

// A null result is not always a failure: after an overwrite no record is added, but strPath still
// names the new file.
CNodeOb* CreateOrgFile(CBaseDoc* pDoc, CNodeOb* pItem, const CString& strFileName, CString& strPath,
                       RecordLayout layout) {
  if (!pItem || strFileName.IsEmpty()) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(pDoc, pItem, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  strPath.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strFileName));
  int nClash = Place(pDoc, strFolder, bFresh, strPath, strFileName);
  if (nClash < 0) {
    strPath.Empty();
    return nullptr;
  }
  // The file comes before the record, so a failed creation leaves no record without a file.
  if (!items::CreateEmptyFile(strPath)) return nullptr;
  if (nClash == 1) return nullptr;  // the record of that name describes the file already
  return AddRecord(pDoc, pItem, strPath, layout);
}

CNodeOb* AddOrgFile(CBaseDoc* pDoc, CNodeOb* pItem, const CString& strSource, CString& strPath,
                    const CString& strDestName, RecordLayout layout) {
  if (!pItem || strSource.IsEmpty()) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(pDoc, pItem, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  strPath = pDoc->CreateDestPathName(strSource, strFolder, strDestName);
  // An empty destination path counts as a refusal and never reaches Place.
  int nClash = strPath.IsEmpty()
                   ? -1
                   : Place(pDoc, strFolder, bFresh, strPath, strDestName.IsEmpty() ? strSource : strDestName);
  if (nClash < 0) {
    strPath.Empty();
    return nullptr;
  }
  // A file that was not copied is no file to open.
  if (!items::CopyIn(strSource, strPath)) {
    strPath.Empty();
    return nullptr;
  }
  // As in CreateOrgFile, an overwritten file keeps its existing record.
  if (nClash == 1) return nullptr;
  return AddRecord(pDoc, pItem, strPath, layout);
}

CNodeOb* AddOtherGroup(CNodeOb* pItem) {
  if (!pItem) return nullptr;
  CNodeOb* pOther = pItem->AddChild("その他");
  pOther->AddChild("請負者説明文");
  pOther->AddChild("発注者説明文");
  // The three spare elements share one name, so the no attribute is what tells them apart.
  for (const char* no : {"1", "2", "3"}) pOther->AddChild("予備")->AddAtt(CString("no"), CString(no));
  return pOther;
}

void FitName(CBaseDoc* pDoc, CString& strName, const char* pszWho) {
  if (strName.IsEmpty()) return;
  CNodeOb* pCtrl = nullptr;
  // The first facility_name control found wins; the walk goes on but no longer changes pCtrl.
  for (CNodeOb* pData : Elements(pDoc->GetCtrlData()))
    if (Att(pData, "data_name") == "facility")
      for (CNodeOb* c : Elements(pData))
        if (!pCtrl && Att(c, "name") == "facility_name") pCtrl = c;
  CNodeOb* pRule = pCtrl ? pCtrl->GetChild("input_correct") : nullptr;
  CNodeOb* pLimit = pCtrl ? pCtrl->GetChild("input_limit") : nullptr;
  // ChkName runs only when the control has both a correction type and a size limit; otherwise the
  // user sees pszWho in a message and the name stays as it was.
  if (!pRule || !pLimit || Att(pRule, "type").IsEmpty() || Att(pLimit, "size").IsEmpty()) {
    AfxMessageBox(CString("error : ") + pszWho, MB_OK);
    return;
  }
  pDoc->ChkName(strName, pCtrl);
}

// Files go first, while the records still hold their paths. A record without file_path has no file
// removed, but stays in the list passed to DelChildNode.
void DeleteOrgFiles(CBaseDoc* pDoc, CNodeOb* pItem, CNodeList* pRecords) {
  if (!pItem || !pRecords) return;
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CNodeOb* pEntry = pRecords->GetObjectA(i);
    CNodeOb* pPath = pEntry ? pEntry->GetChild("file_path") : nullptr;
    if (!pPath) continue;
    CString strRel;
    pPath->GetChildText(&strRel);
    // A file_path that leads outside the construction deletes nothing.
    CString strFull = strRel.IsEmpty() ? CString() : items::TreeFilePath(pDoc, strRel, FileName(strRel));
    if (!strFull.IsEmpty()) items::RemoveFile(strFull);
    pPath->DelAllChild(1);
  }
  pDoc->DelChildNode(pItem, pRecords);
}

CNodeOb* Renumber(CNodeList* pRecords) {
  if (!pRecords) return nullptr;
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CString no;
    no.Format("%d", i + 1);
    SetAtt(pRecords->GetObjectA(i), "no", no);
  }
  // Only the tail's parent is sorted, so the records must be siblings.
  CNodeOb* pParent = pRecords->GetTail() ? pRecords->GetTail()->GetParentPtr() : nullptr;
  if (pParent) CNoSortNode().SortNode(pParent);
  return pParent;
}

int NumberItems(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CString strKind = Att(pBinder, "data_name");
  if (strKind != "meet" && strKind != "plan" && strKind != "othrs" && strKind != "facility") return 0;
  // Sorting comes before counting, so the new numbers follow the sorted order and close gaps: 2,
  // 5, 9 become 1, 2, 3.
  CNoSortNode().SortNode(pBinder);
  int n = 0;
  for (CNodeOb* pItem : Elements(pBinder)) {
    CString s;
    s.Format("%d", ++n);
    SetAtt(pItem, "no", s);
    pItem->DelChildren(CString("シリアル番号"), 1);
    pItem->AddChild(CString("シリアル番号"), s);
  }
  return 1;
}

int NameRecords(int nSerial, CNodeList* pRecords) {
  if (!pRecords) return 0;
  char szSerial[4] = {0};
  // Two characters number at most 359 items and files: beyond that no name
  // is given, rather than one given twice.
  if (!CNamingFiles::CreateFileNum(szSerial, nSerial) || pRecords->GetCount() > NAMING_MAX_FILE_NUM) {
    // The report goes to the item's parent if there is one, else to the item, or null for an empty
    // list.
    CNodeOb* pItem = pRecords->GetCount() ? pRecords->GetObjectA(0)->GetParentPtr() : nullptr;
    CNamingFiles::ReportTooManyFiles(pItem && pItem->GetParentPtr() ? pItem->GetParentPtr() : pItem);
    return 0;
  }
  for (int i = 0; i < pRecords->GetCount(); ++i) {
    CNodeOb* pOrg = pRecords->GetObjectA(i);
    char szNum[4] = {0};
    // The count check above keeps i + 1 within NAMING_MAX_FILE_NUM.
    CNamingFiles::CreateFileNum(szNum, i + 1);
    CString strName;
    // The extension comes from file_path, not from the old name, so naming again gives the same
    // result. The file on disk is not renamed here.
    strName.Format("FCL%s_%s%s", szSerial, szNum, static_cast<LPCTSTR>(UpperExtension(ChildText(pOrg, "file_path"))));
    pOrg->DelChildren(CString(kNameEle), 1);
    pOrg->AddChild(CString(kNameEle), strName);
  }
  return 1;
}

int NameBinder(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  std::vector<CNodeOb*> items = Elements(pBinder, kItem);
  // Checked before NumberItems, so a binder with too many items is left unchanged.
  if (static_cast<int>(items.size()) > NAMING_MAX_FILE_NUM) {
    CNamingFiles::ReportTooManyFiles(pBinder);
    return 0;
  }
  if (NumberItems(pBinder) != 1) return 0;
  int nResult = 1;
  for (CNodeOb* pItem : items) {
    CNoSortNode().SortNode(pItem);
    CNodeList records(0);
    for (CNodeOb* pOrg : Elements(pItem, kOrgFile)) records.AddTail(pOrg);
    // The serial is the one NumberItems has just written. A failure here makes the result 0, but
    // the remaining items are still named.
    if (!NameRecords(std::atoi(ChildText(pItem, "シリアル番号")), &records)) nResult = 0;
    records.RemoveAll(0);
  }
  return nResult;
}

// Numbers by present position without sorting, and leaves serial numbers and file names alone.
int RepairItems(CNodeOb* pBinder, const char* pszItem) {
  if (!pBinder) return 0;
  std::vector<CNodeOb*> items = Elements(pBinder, pszItem);
  CString s;
  for (size_t i = 0; i < items.size(); ++i) {
    s.Format("%d", static_cast<int>(i) + 1);
    SetAtt(items[i], "no", s);
    int k = 0;
    // An item without その他 yields a null node, for which Elements returns an empty list.
    for (CNodeOb* pSpare : Elements(items[i]->GetChild("その他"), "予備")) {
      s.Format("%d", ++k);
      SetAtt(pSpare, "no", s);
    }
    k = 0;
    for (CNodeOb* pOrg : Elements(items[i], kOrgFile)) {
      s.Format("%d", ++k);
      SetAtt(pOrg, "no", s);
    }
  }
  return 1;
}

}  // namespace facility
