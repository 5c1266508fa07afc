// The building repair works document's data items and original files: the
// user's files copied into place, the item and original-file elements built
// with their defaults, numbering and view hints.
#include <afxwin.h>

#include <StrChk.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "D02RepraDoc.h"
#include "ItemFiles.h"
#include "NoSortNode.h"
#include "NodeOb.h"
#include "SxfInfo.h"

namespace {

using items::AddText;

// Rule names joined by '|' and handed to CorrectString. CreateItem and PlaceOrgFile share them, so
// the software name of an item and that of an original file go through the same conversions.
const char kSoftRule[] = "ZENTOHAN_NUM|ZENTOHAN_ALP|HANTOZEN_KATA|ZENTOHAN_KIGOU";

// ReverseFind answers -1 for a separator that is absent, so the larger result is the last
// separator of either sort. In C:\a/b.txt they sit at 2 and 4, and Mid(5) gives b.txt; with
// neither, Mid(0) gives the whole string.
CString FileName(const CString& strPath) {
  int n = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  return strPath.Mid(n + 1);
}

// Cuts at the last dot of the file name, so plan.v2.doc gives plan.v2 and a name that starts with
// its one dot gives an empty string. Dots in folder names don't count, because FileName runs
// first.
CString NameNoExt(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? s : s.Left(n);
}

// The extension comes with its dot and in the case it was written in, so callers that compare it
// must allow for both cases. A name without a dot gives an empty string.
CString Ext(const CString& strPath) {
  CString s = FileName(strPath);
  int n = s.ReverseFind('.');
  return n < 0 ? CString() : s.Mid(n);
}

// Where a file goes: 0 free (or moved to a free name), 1 上書き (the file in
// the way went to the trash), -1 refused or cancelled.
int Place(CBaseDoc* pDoc, const CString& strFolder, bool bFresh, CString& strPath) {
  // With bFresh set, a plain name in the folder is accepted at once: neither the construction
  // check nor the clash handling runs.
  if (bFresh && items::PlainNameIn(strFolder, strPath)) return 0;
  // This check has to come before ResolveClash, which may send the file in the way to the trash or
  // change strPath; a refused path must not get that far.
  if (!items::InsideConstruction(pDoc, strPath, FileName(strPath))) return -1;
  return items::ResolveClash(strPath);
}

// The entries of a binder's flat folder, read once for a batch of added
// files: a search for one name reads every entry of the folder, so with
// thousands of items each add would cost a pass over the folder. A name no
// entry holds is free. Names compare as the folder search compares them,
// with ASCII and full-width Latin letters in either case; a name that is
// held goes the checked way (Place). The folder itself counts as checked
// once one file was placed in it the checked way.
class FolderIndex {
 public:
  // Reads the folder once. If the folder is unnamed or can't be read, m_bRead stays false, Free
  // then answers false for every name, and each file takes the checked way through Place.
  explicit FolderIndex(const CString& strFolder) : m_strFolder(strFolder) {
    if (strFolder.IsEmpty()) return;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(strFolder + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE) {
      // The error code is read straight after the failed call, before another call can replace it.
      // Any other error, such as a missing path, leaves the index unread.
      m_bRead = GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty folder
      return;
    }
    do {
      // Subfolders are entered along with files, since a folder of that name blocks a new file
      // just as well.
      m_names.insert(Fold(fd.cFileName));
    } while (FindNextFile(h, &fd));
    FindClose(h);
    m_bRead = true;
  }
  const CString& Folder() const { return m_strFolder; }
  // A plain name directly in the checked folder that no entry holds.
  bool Free(const CString& strPath) const {
    // All four conditions must hold. As m_bChecked starts false, the first file of a batch goes
    // through Place even when its name is free.
    return m_bRead && m_bChecked && items::PlainNameIn(m_strFolder, strPath) && !m_names.count(Fold(FileName(strPath)));
  }
  // To be called after each successful copy. It opens the short way for the rest of the batch and
  // enters the new name, so that a second source file of the same name is seen as a clash.
  void Placed(const CString& strPath) {
    if (!items::PlainNameIn(m_strFolder, strPath)) return;
    m_bChecked = true;
    m_names.insert(Fold(FileName(strPath)));
  }

 private:
  // Walks the name as Shift-JIS, byte by byte, and lowers Latin letters so that names differing in
  // case alone get the same key. The key serves for comparing and is never used as a path.
  static std::string Fold(const char* psz) {
    std::string s = psz;
    for (size_t i = 0; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      // A lead byte takes the next byte with it. That second byte may look like an ASCII capital,
      // as in 83 41, and lowering it would turn the character into another one.
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        // Full-width capitals are 82 60 to 82 79 and the small letters 82 81 to 82 9A, hence the
        // distance of 0x21: 60 becomes 81 and 79 becomes 9A.
        if (i + 1 < s.size() && c == 0x82 && static_cast<unsigned char>(s[i + 1]) >= 0x60 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x79)
          s[i + 1] = static_cast<char>(s[i + 1] + 0x21);  // Ａ-Ｚ to ａ-ｚ
        ++i;
      } else if (c >= 'A' && c <= 'Z') {
        s[i] = static_cast<char>(c + 32);
      }
    }
    return s;
  }
  CString m_strFolder;
  // Folded names, both those read from the folder and those placed since; look up with Fold
  // applied or nothing will match.
  std::unordered_set<std::string> m_names;
  bool m_bRead = false;
  bool m_bChecked = false;
};

// One file of a batch copied into the binder's folder as CopyDataFile does:
// 1 placed under a new name, 0 refused (or 上書き of a file in the way).
int CopyIntoFolder(CBaseDoc* pDoc, FolderIndex& index, const CString& strSrc, CString& strDest) {
  if (index.Folder().IsEmpty() || strSrc.IsEmpty()) return 0;
  strDest = pDoc->CreateDestPathName(strSrc, index.Folder(), CString());
  // A free name counts as 0 without asking Place, an empty path counts as refused, and the rest
  // goes to Place, which may change strDest to another name.
  int nClash = index.Free(strDest) ? 0 : strDest.IsEmpty() ? -1 : Place(pDoc, index.Folder(), false, strDest);
  if (nClash < 0) {
    strDest.Empty();
    return 0;
  }
  if (!items::CopyIn(strSrc, strDest)) return 0;
  // Entered after the copy has succeeded, so a failed copy neither blocks the name nor marks the
  // folder as checked.
  index.Placed(strDest);
  // An overwritten file answers 0 although the copy was made. AddFiles then builds no second item
  // for a file name that was there before.
  return nClash == 1 ? 0 : 1;
}

// The folder numbers of a binder's items, read once for a batch: each new
// item takes the lowest free number, as SetFolderName finds it, without a
// pass over the binder per item.
class FolderNumbers {
 public:
  explicit FolderNumbers(CNodeOb* pBinder) {
    // N children can hold at most N different numbers, so at the start the lowest free one lies
    // within 0 to N. Three children holding 0, 1 and 3 give a table of four, and the first Next
    // answers 2.
    m_used.assign(static_cast<size_t>(pBinder->GetChildCnt()) + 1, false);
    for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
      CNodeOb* pChild = pBinder->GetChild(i);
      if (pChild->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
      CString strNo;
      pChild->GetAttValue(CString("folder_name"), &strNo);
      // atol reads empty or non-numeric text as 0, so such an item counts as holding number 0.
      long n = atol(strNo);
      if (n >= 0 && n < static_cast<long>(m_used.size())) m_used[static_cast<size_t>(n)] = true;
    }
  }
  // Looks up a number without reserving it; if no item comes of it, the next call offers the same
  // one. m_next can move forward alone because numbers are never given back. The answer may lie
  // one past the table, and Take then enlarges it.
  int Next() {
    while (m_next < m_used.size() && m_used[m_next]) ++m_next;
    return static_cast<int>(m_next);
  }
  // Takes the number the item really ended up with, which need not be the one Next offered,
  // because CreateItem hands nFolder by reference to SetFolderName. A negative number means none
  // and is ignored.
  void Take(int n) {
    if (n < 0) return;
    if (static_cast<size_t>(n) >= m_used.size()) m_used.resize(static_cast<size_t>(n) + 1, false);
    m_used[static_cast<size_t>(n)] = true;
  }

 private:
  std::vector<bool> m_used;
  size_t m_next = 0;
};

struct HintRow {
  const char* kind;
  // Hint sent along with one node, the record just added.
  int item;
  // Hint sent without a node, after records were added or put in a new order.
  int list;
};
// The item hints here must agree with kAddedHints in D02RepraOrgFilePages.cpp, where the view
// selects the new row by them. A kind missing from this table gets 1338 and 1228.
const HintRow kHints[] = {{"plan", 1337, 1227},     {"schedule", 3246, 3256}, {"meet", 1336, 1226},
                          {"material", 3248, 3258}, {"process", 3249, 3259},  {"inspect", 3250, 3260},
                          {"salvage", 3251, 3261},  {"drawingf", 3252, 3262}, {"maint", 3253, 3263}};

}  // namespace

// The fallback 1338 is what the original-file view expects for the kind othrs, which has no row in
// kHints.
int CRepraDoc::GetItemUpdateHint(const CString& strKind) {
  for (const HintRow& r : kHints)
    if (strKind == r.kind) return r.item;
  return 1338;
}

int CRepraDoc::GetListUpdateHint(const CString& strKind) {
  for (const HintRow& r : kHints)
    if (strKind == r.kind) return r.list;
  return 1228;
}

CString CRepraDoc::KindFolder(const CString& strKind) { return GetFileDirectory(strKind); }

// ---------------------------------------------------------------------------
// Main files

int CRepraDoc::CopyDataFile(CString strKind, CString strSrc, CString& strDest, CString strNewName) {
  CString strFolder = KindFolder(strKind);
  if (strFolder.IsEmpty() || strSrc.IsEmpty()) return 0;
  strDest = CreateDestPathName(strSrc, strFolder, strNewName);
  int nClash = strDest.IsEmpty() ? -1 : Place(this, strFolder, false, strDest);
  // The path is cleared so that the caller is not left with the name of a file that was never
  // placed.
  if (nClash < 0) {
    strDest.Empty();
    return 0;
  }
  if (!items::CopyIn(strSrc, strDest)) return 0;
  // Overwriting answers 0 like a refusal, but strDest keeps the path. AddOne therefore builds no
  // element for it, while its caller can still see where the file went.
  return nClash == 1 ? 0 : 1;
}

// Makes an empty file instead of copying one. It doesn't go through Place, so there is no
// overwrite answer: 1 means created, 0 means not.
int CRepraDoc::CreateDataFile(CString strKind, CString& strDest, CString strNewName) {
  CString strFolder = KindFolder(strKind);
  if (strFolder.IsEmpty() || strNewName.IsEmpty()) return 0;
  strDest.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strNewName));
  // The new name was joined to the folder as it came, so the result must prove to be a plain name
  // there before anything is created.
  if (!items::PlainNameIn(strFolder, strDest)) {
    strDest.Empty();
    return 0;
  }
  CStrChk::ChkSameFileName(strDest, 0);
  if (!items::CreateEmptyFile(strDest)) return 0;
  return 1;
}

// Checks a name against the rules of its input control, found by kind: for plan that is the
// control plan_name under the data_name node plan. An empty name passes unchecked.
void CRepraDoc::ChkNameBy(CString& strName, const CString& strKind, const char* pszMessage) {
  if (strName.IsEmpty()) return;
  CNodeOb* pData = GetChildAttNode(m_pCtrlData, "data_name", strKind);
  CNodeOb* pCtrl = GetChildAttNode(pData, "name", strKind + "_name");
  // ChkName works on a copy, so when the check fails or the control is missing, the message
  // appears and the caller's name stays as it was.
  CString strTry = strName;
  if (!pCtrl || !ChkName(strTry, pCtrl)) {
    AfxMessageBox(pszMessage, MB_OK);
    return;
  }
  strName = strTry;
}

void CRepraDoc::ChkShiryouName(CString& strName, CString strKind) {
  ChkNameBy(strName, strKind, "error : CRepraDoc::ChkShiryouName");
}

void CRepraDoc::ChkDrawingfName(CString& strName) {
  ChkNameBy(strName, "drawingf", "error : CRepraDoc::ChkDrawingfName");
}

// Builds the element for a file that is already in place; it copies nothing itself. Both sorts of
// item get their full set of children, with empty text where there is no default, so later code
// finds the same structure in each.
CNodeOb* CRepraDoc::CreateItem(bool bDrawing, CNodeOb* pBinder, const CString& strPath, const CString& strKind,
                               int& nFolder) {
  if (!pBinder) return nullptr;
  CNodeOb* pItem = pBinder->AddChild(repra::ItemElement(bDrawing));
  if (!pItem) return nullptr;
  // nFolder goes in and out: AddOne starts with -1, AddFiles with a number from FolderNumbers, and
  // AddFiles records afterwards whatever stands here.
  SetFolderName(pBinder, pItem, nFolder);
  CString strName = NameNoExt(strPath);
  CString strSoft;
  GetOrgFileVersion(strPath, strSoft);
  CStrChk::CorrectString(strSoft, CString(kSoftRule));
  // Drawings use one fixed folder key whatever strKind says. The cast gives both branches of the
  // choice the same pointer type.
  CString strRel = CreateDlvPathName(strPath, bDrawing ? "DRAWINGF" : static_cast<LPCTSTR>(strKind));
  COptionRepra& o = Option();
  if (!bDrawing) {
    ChkShiryouName(strName, strKind);
    CString strBig, strSmall;
    // With the defaults switched off both groups stay empty, but their elements are still written
    // below.
    if (o.m_bEnableDefData) {
      const repra::RepraKind* k = repra::FindKind(strKind);
      // The kind's own large group wins. The kind othrs, an unknown kind, or one without a group
      // takes the large group set in the options.
      strBig = k && k->bigGroup && strKind != "othrs" ? CString(k->bigGroup) : o.m_strOthrsBigGroup;
      CString* pSmall = o.SmallGroupOf(strKind);
      strSmall = pSmall ? *pSmall : o.m_strOthrsSmall;
    }
    AddText(pItem, "資料大分類", strBig);
    AddText(pItem, "資料小分類", strSmall);
    AddText(pItem, "資料名称", strName);
    AddText(pItem, "資料作成日", GetCurTimeString());
    AddText(pItem, "資料副題", CString());
    AddText(pItem, "資料ファイル名", CString());
    AddText(pItem, "資料ファイル作成ソフトウェア名", strSoft);
  } else {
    // Digits have no case, so these two spellings cover the extension completely. A drawing name
    // stored in the file replaces the file's own name, and comes before ChkDrawingfName so that it
    // is checked too.
    if (Ext(strPath) == ".p21" || Ext(strPath) == ".P21") {
      SXF_INFO info;
      if (Get_SxfInfo(strPath, info) > 0 && info.DrawName[0]) strName = info.DrawName;
    }
    ChkDrawingfName(strName);
    bool bDef = o.m_bEnableDefDrawf != FALSE;
    CString strNumber;
    // Continues from the last number in the binder: if GetLastDrawNumber answers 7, this drawing
    // gets 8.
    strNumber.Format("%d", GetLastDrawNumber(pBinder) + 1);
    AddText(pItem, "図面名称", strName);
    AddText(pItem, "図面種類", bDef ? o.m_strDrawfType : CString());
    AddText(pItem, "階数", bDef ? o.m_strDrawfFloor : CString());
    AddText(pItem, "図面総数", bDef ? o.m_strDrawfAll : CString());
    AddText(pItem, "図面番号", strNumber);
    AddText(pItem, "図面尺度", GetDrawfScale());
    AddText(pItem, "施設識別コード", bDef ? o.m_strDrawfInstCode : CString());
    AddText(pItem, "建築物識別コード", bDef ? o.m_strDrawfBuildCode : CString());
    AddText(pItem, "工事種別", bDef ? o.m_strDrawfKind : CString());
    AddText(pItem, "電子成果物の有無", CString("1"));
    AddText(pItem, "図面ファイル名", CString());
  }
  AddText(pItem, "file_path", strRel);
  CNodeOb* pOther = pItem->AddChild("その他");
  AddText(pOther, "受注者説明文", CString());
  // AddText returns the new element, so each of the three spare entries gets its number right
  // away; without it they could not be told apart.
  for (const char* no : {"1", "2", "3"}) AddText(pOther, "予備", CString())->AddAtt(CString("no"), CString(no));
  return pItem;
}

CNodeOb* CRepraDoc::CreateShiryouNode(CNodeOb* pBinder, CString strPath, CString strKind, int& nFolder) {
  return CreateItem(false, pBinder, strPath, strKind, nFolder);
}

CNodeOb* CRepraDoc::CreateDrawingfNode(CNodeOb* pBinder, CString strPath, CString strKind, int& nFolder) {
  return CreateItem(true, pBinder, strPath, strKind, nFolder);
}

void CRepraDoc::AddFiles(bool bDrawing, CNodeOb* pBinder, CStringArray* pPaths, const CString& strKind,
                         FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nAppend) {
  DocModified(1);
  if (!pBinder || !pPaths) return;
  CString strFolderKind = bDrawing ? CString("drawingf") : strKind;
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pPaths->GetSize());
  // Folder and binder are read once here and kept up to date by Placed and Take. Code added to the
  // loop that places files or numbers items another way must update both.
  FolderIndex index(KindFolder(strFolderKind));
  FolderNumbers numbers(pBinder);
  for (int i = 0; i < nCount; ++i) {
    // Asked again for every file because the binder grows with each item. At the limit the batch
    // ends, and the items added so far stay.
    if (!ChkAddFileCnt(pBinder, repra::kBatchLimit, CString(), 1)) break;
    CString strDest;
    if (!CopyIntoFolder(this, index, pPaths->GetAt(i), strDest)) continue;
    int nFolder = numbers.Next();
    CNodeOb* pItem = CreateItem(bDrawing, pBinder, strDest, strFolderKind, nFolder);
    if (!pItem) continue;
    numbers.Take(nFolder);
    // The old attribute goes first, so that the item doesn't end up with two.
    pItem->DelAtt(CString("item_type"), 1);
    pItem->AddAtt(CString("item_type"), CString("hyoudai"));
    if (!pFirst) pFirst = pItem;
    if (pNew) pNew->AddTail(pItem);
    // Reports the share before this file: four files give 0, 25, 50 and 75, never 100. Skipped
    // files report nothing. The division can't meet a zero count, since the loop wouldn't run.
    if (pProc) pProc(lUser, i * 100 / nCount);
  }
  // Numbered once after the loop rather than per item, which would mean a pass over the binder for
  // each file.
  UpdateAttNo(repra::ItemElement(bDrawing), pBinder);
  if (nAppend) UpdateAllViews(nullptr, 1230, pBinder);
  // Sent even when nothing was added; pFirst is then null, and views answering 1331 must allow for
  // that.
  UpdateAllViews(nullptr, 1331, pFirst);
}

void CRepraDoc::AddShiryouFiles(CNodeOb* pBinder, CStringArray* pPaths, CString strKind, CString,
                                FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nAppend) {
  AddFiles(false, pBinder, pPaths, strKind, pProc, lUser, pNew, nAppend);
}

void CRepraDoc::AddDrawingfFiles(CNodeOb* pBinder, CStringArray* pPaths, CString strKind, CString,
                                 FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nAppend) {
  AddFiles(true, pBinder, pPaths, strKind, pProc, lUser, pNew, nAppend);
}

CNodeOb* CRepraDoc::AddOne(bool bDrawing, CNodeOb* pBinder, const CString* pTemplate, const CString& strNewName,
                           CString& strOut, const CString& strKind, int nAppend) {
  DocModified(1);
  if (!pBinder || !ChkAddFileCnt(pBinder, repra::kOneLimit, CString(), 1)) return nullptr;
  CString strFolderKind = bDrawing ? CString("drawingf") : strKind;
  // A template is copied under the new name; without one an empty file is created. Either way 0
  // means that no element is to be built.
  int nPlaced = pTemplate ? CopyDataFile(strFolderKind, *pTemplate, strOut, strNewName)
                          : CreateDataFile(strFolderKind, strOut, strNewName);
  CNodeOb* pItem = nullptr;
  if (nPlaced) {
    int nFolder = -1;
    pItem = CreateItem(bDrawing, pBinder, strOut, strFolderKind, nFolder);
    if (pItem) {
      pItem->DelAtt(CString("item_type"), 1);
      pItem->AddAtt(CString("item_type"), CString("hyoudai"));
    }
  }
  UpdateAttNo(repra::ItemElement(bDrawing), pBinder);
  if (nAppend) UpdateAllViews(nullptr, 1230, pBinder);
  UpdateAllViews(nullptr, 1331, pItem);
  return pItem;
}

CNodeOb* CRepraDoc::AddShiryouFromTemplate(CNodeOb* pBinder, CString strTemplate, CString strNewName,
                                           CString& strOut, CString strKind, CString, int nAppend) {
  return AddOne(false, pBinder, &strTemplate, strNewName, strOut, strKind, nAppend);
}
CNodeOb* CRepraDoc::AddDrawingfFromTemplate(CNodeOb* pBinder, CString strTemplate, CString strNewName,
                                            CString& strOut, CString strKind, CString, int nAppend) {
  return AddOne(true, pBinder, &strTemplate, strNewName, strOut, strKind, nAppend);
}
CNodeOb* CRepraDoc::AddShiryouNewFile(CNodeOb* pBinder, CString strNewName, CString& strOut, CString strKind,
                                      CString, int nAppend) {
  return AddOne(false, pBinder, nullptr, strNewName, strOut, strKind, nAppend);
}
CNodeOb* CRepraDoc::AddDrawingfNewFile(CNodeOb* pBinder, CString strNewName, CString& strOut, CString strKind,
                                       CString, int nAppend) {
  return AddOne(true, pBinder, nullptr, strNewName, strOut, strKind, nAppend);
}

// ---------------------------------------------------------------------------
// Original files

CNodeOb* CRepraDoc::PlaceOrgFile(bool bDrawing, CNodeOb* pItem, const CString* pSource, const CString& strNewName,
                                 CString& strOut) {
  // A source path is required when copying, a new name when creating; the other of the two may be
  // missing.
  if (!pItem || (pSource ? pSource->IsEmpty() : strNewName.IsEmpty())) return nullptr;
  bool bFresh = false;
  CString strFolder = items::OwnerFolder(this, pItem, bFresh);
  if (strFolder.IsEmpty()) return nullptr;
  if (pSource)
    strOut = CreateDestPathName(*pSource, strFolder, strNewName);
  else
    strOut.Format("%s\\%s", static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(strNewName));
  int nClash = strOut.IsEmpty() ? -1 : Place(this, strFolder, bFresh, strOut);
  if (nClash < 0) {
    strOut.Empty();
    return nullptr;
  }
  // The record is built after the file exists, so a failed copy leaves no entry that points to
  // nothing.
  if (pSource ? !items::CopyIn(*pSource, strOut) : !items::CreateEmptyFile(strOut)) return nullptr;
  if (nClash == 1) return nullptr;  // the element of that name stands for the file already
  CString strSoft;
  GetOrgFileVersion(strOut, strSoft);
  CStrChk::CorrectString(strSoft, CString(kSoftRule));
  CNodeOb* pEntry = pItem->AddChild(repra::OrgElement(bDrawing));
  AddText(pEntry, repra::OrgNameElement(bDrawing), FileName(strOut));
  AddText(pEntry, repra::OrgSoftElement(bDrawing), strSoft);
  AddText(pEntry, "file_path", CreateDlvPathName(strOut, pItem, 0));
  return pEntry;
}

void CRepraDoc::AddOrgFiles(bool bDrawing, CNodeOb* pItem, CStringArray* pPaths, const CString& strKind,
                            FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nRefresh) {
  DocModified(1);
  if (!pItem || !pPaths) return;
  CNodeOb* pFirst = nullptr;
  int nCount = static_cast<int>(pPaths->GetSize());
  for (int i = 0; i < nCount; ++i) {
    // Counts the original-file elements of this item alone, and does so again for each file since
    // every pass may add one.
    if (!ChkAddFileCnt(pItem, repra::kOrgLimit, repra::OrgElement(bDrawing), 1)) break;
    CString strOut, strSrc = pPaths->GetAt(i);
    CNodeOb* pEntry = PlaceOrgFile(bDrawing, pItem, &strSrc, CString(), strOut);
    if (!pEntry) continue;
    if (!pFirst) pFirst = pEntry;
    if (pNew) pNew->AddTail(pEntry);
    if (pProc) pProc(lUser, i * 100 / nCount);
  }
  UpdateAttNo(repra::OrgElement(bDrawing), pItem);
  // The list hint goes first: the original-file view answers the item hint by selecting rows that
  // already show the node, and adds none itself.
  if (nRefresh) UpdateAllViews(nullptr, GetListUpdateHint(strKind), nullptr);
  if (pFirst) UpdateAllViews(nullptr, GetItemUpdateHint(strKind), pFirst);
}

void CRepraDoc::AddShiryouOrgFiles(CNodeOb* pItem, CStringArray* pPaths, CString strKind, FILEPROGRESSPROC pProc,
                                   long lUser, CNodeList* pNew, int nRefresh) {
  AddOrgFiles(false, pItem, pPaths, strKind, pProc, lUser, pNew, nRefresh);
}
void CRepraDoc::AddDrawingfOrgFiles(CNodeOb* pItem, CStringArray* pPaths, CString strKind, FILEPROGRESSPROC pProc,
                                    long lUser, CNodeList* pNew, int nRefresh) {
  AddOrgFiles(true, pItem, pPaths, strKind, pProc, lUser, pNew, nRefresh);
}

void CRepraDoc::AddOrgFromTemplate(bool bDrawing, CNodeOb* pItem, const CString& strNewName,
                                   const CString& strTemplate, const CString& strKind, CString& strOut,
                                   int nRefresh) {
  DocModified(1);
  if (!pItem || !ChkAddFileCnt(pItem, repra::kOrgLimit, repra::OrgElement(bDrawing), 1)) return;
  // The new entry is not passed on: the caller learns the path from strOut, and no item hint goes
  // out to select the row, unlike in AddNewOrgFile.
  PlaceOrgFile(bDrawing, pItem, &strTemplate, strNewName, strOut);
  UpdateAttNo(repra::OrgElement(bDrawing), pItem);
  if (nRefresh) UpdateAllViews(nullptr, GetListUpdateHint(strKind), nullptr);
}

void CRepraDoc::AddShiryouOrgFromTemplate(CNodeOb* pItem, CString strNewName, CString strTemplate, CString strKind,
                                          CString& strOut, int nRefresh) {
  AddOrgFromTemplate(false, pItem, strNewName, strTemplate, strKind, strOut, nRefresh);
}
void CRepraDoc::AddDrawingfOrgFromTemplate(CNodeOb* pItem, CString strNewName, CString strTemplate,
                                           CString strKind, CString& strOut, int nRefresh) {
  AddOrgFromTemplate(true, pItem, strNewName, strTemplate, strKind, strOut, nRefresh);
}

void CRepraDoc::AddNewOrgFile(bool bDrawing, CNodeOb* pItem, const CString& strNewName, CString& strOut,
                              const CString& strKind, int nRefresh) {
  DocModified(1);
  if (!pItem || !ChkAddFileCnt(pItem, repra::kOrgLimit, repra::OrgElement(bDrawing), 1)) return;
  CNodeOb* pEntry = PlaceOrgFile(bDrawing, pItem, nullptr, strNewName, strOut);
  // Without a new record there is nothing to number or show, so the views are left alone.
  if (!pEntry) return;
  UpdateAttNo(repra::OrgElement(bDrawing), pItem);
  if (nRefresh) UpdateAllViews(nullptr, GetListUpdateHint(strKind), nullptr);
  UpdateAllViews(nullptr, GetItemUpdateHint(strKind), pEntry);
}

void CRepraDoc::AddShiryouNewOrgFile(CNodeOb* pItem, CString strNewName, CString& strOut, CString strKind,
                                     int nRefresh) {
  AddNewOrgFile(false, pItem, strNewName, strOut, strKind, nRefresh);
}
void CRepraDoc::AddDrawingfNewOrgFile(CNodeOb* pItem, CString strNewName, CString& strOut, CString strKind,
                                      int nRefresh) {
  AddNewOrgFile(true, pItem, strNewName, strOut, strKind, nRefresh);
}

// Writes each record's place in the list into its no attribute, then has the parent sorted. The
// records are expected to share one parent, since the parent of the last one is all that gets
// sorted.
void CRepraDoc::SetOrgFileOrder(CNodeList* pList, CString strKind) {
  if (!pList) return;
  DocModified(1);
  CNodeOb* pLast = nullptr;
  for (int i = 0; i < pList->GetCount(); ++i) {
    CNodeOb* p = pList->GetObjectA(i);
    if (!p) continue;
    CString no;
    // The number follows the list position, so a null entry leaves a gap: A, null, B become 1 and
    // 3.
    no.Format("%d", i + 1);
    p->DelAtt(CString("no"), 1);
    p->AddAtt(CString("no"), no);
    pLast = p;
  }
  if (pLast && pLast->GetParentPtr()) CNoSortNode().SortNode(pLast->GetParentPtr());
  UpdateAllViews(nullptr, GetListUpdateHint(strKind), nullptr);
}
