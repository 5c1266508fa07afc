// Sub-folders and file names of the other documents in the newer layout,
// and the regrouping of a flat other-documents binder into sub-folders.
#include "OutXml.h"

#include <map>
#include <string>
#include <vector>

#include "DeliveryUtil.h"
#include "NamingFiles.h"
#include "NodeOb.h"
#include "StrAryEx.h"

using dlv::ChildText;
using dlv::FileNum;
using dlv::NewElement;
using dlv::ReplaceChild;
using dlv::UpperExt;

namespace {
const char kSub[] = "サブフォルダ情報";
const char kDoc[] = "その他資料情報";
const char kOrgFileInfo[] = "オリジナルファイル情報";

// Returns the matching direct children in tree order, or nothing for a null node. The vector is a
// snapshot of pointers still owned by the tree, so it does not follow later additions or removals.
std::vector<CNodeOb*> Children(CNodeOb* pNode, const char* pszName) {
  std::vector<CNodeOb*> v;
  for (int i = 0; pNode && i < pNode->GetChildCnt(); ++i)
    if (pNode->GetChild(i)->EleName() == pszName) v.push_back(pNode->GetChild(i));
  return v;
}

// The sub-folder's file-name prefix: its "othrs_fname", "OTH" when empty,
// at most 255 bytes.
CString SubPrefix(CNodeOb* pSub) {
  CString s;
  pSub->GetAttValue(CString("othrs_fname"), &s);
  if (s.IsEmpty()) s = "OTH";
  if (s.GetLength() > 255) s = s.Left(255);
  return s;
}

// Prefixes that differ only in case get the same key and so share one counter; otherwise "abc" and
// "ABC" would yield names that differ only in case.
std::string UpperKey(CString s) {
  s.MakeUpper();
  return std::string(static_cast<LPCTSTR>(s));
}
}  // namespace

// Removes sub-folders that hold no document. It runs from the last child down, because a removal
// shifts the children behind it.
void COutXml::DeleteSubNoData(CNodeOb* pBinder) {
  if (!pBinder) return;
  for (int i = pBinder->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* c = pBinder->GetChild(i);
    if (c->EleName() == kSub && !c->GetChild(kDoc)) pBinder->DelChild(c, 1);
  }
}

// Numbers the sub-folders ORG001, ORG002 and so on in tree order, replacing the names they had;
// other children do not use up a number.
void COutXml::SetSubFolderName(CNodeOb* pBinder) {
  int n = 0;
  for (CNodeOb* pSub : Children(pBinder, kSub)) {
    CString s;
    s.Format("ORG%03d", ++n);
    ReplaceChild(pSub, "その他サブフォルダ名", s);
  }
}

// Returns 1 when all files are named, and 0 for a null binder, for too many documents or files, or
// when SetOrgName fails.
int COutXml::NamingOthrsOrg(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  std::vector<CNodeOb*> subs = Children(pBinder, kSub);
  // Sub-folders that share a prefix number their documents on from each
  // other; check first that every number fits, then name.
  std::map<std::string, int> counts;
  for (CNodeOb* pSub : subs) {
    int& c = counts[UpperKey(SubPrefix(pSub))];
    std::vector<CNodeOb*> docs = Children(pSub, kDoc);
    c += static_cast<int>(docs.size());
    bool bFits = c <= NAMING_MAX_FILE_NUM;
    // The limit holds for the files of each single document as well, since they are numbered
    // separately.
    for (CNodeOb* d : docs)
      if (Children(d, kOrgFileInfo).size() > NAMING_MAX_FILE_NUM) bFits = false;
    if (!bFits) {
      CNamingFiles::ReportTooManyFiles(pBinder);
      return 0;
    }
  }
  // The first pass left totals here; numbering has to start again from zero.
  counts.clear();
  for (CNodeOb* pSub : subs) {
    if (!CNamingFiles::SetOrgName(pSub)) return 0;
    CString strPrefix = SubPrefix(pSub);
    int& c = counts[UpperKey(strPrefix)];
    std::vector<CNodeOb*> docs = Children(pSub, kDoc);
    for (size_t i = 0; i < docs.size(); ++i) {
      std::vector<CNodeOb*> files = Children(docs[i], kOrgFileInfo);
      for (size_t j = 0; j < files.size(); ++j) {
        // c holds the documents already numbered under this prefix. If two sub-folders share it
        // with 2 and 3 documents, the first gets numbers 1 and 2 and the second 3 to 5.
        CString s = strPrefix + FileNum(c + static_cast<int>(i) + 1) + "_" + FileNum(static_cast<int>(j) + 1) +
                    UpperExt(ChildText(files[j], "file_path"));
        ReplaceChild(files[j], "オリジナルファイル名", s);
      }
    }
    // Raised only after the loop, because the names above add i to c themselves.
    c += static_cast<int>(docs.size());
  }
  return 1;
}

// ---- Regrouping ----------------------------------------------------------------------

CString COutXml::GetOthrsFolderName(CString strKind) {
  // The two lists run in parallel: a kind's position in one gives its folder in the other. An
  // unknown kind, a missing list or a folder list that is too short gives "ORG000".
  CStringArray* pKinds = GetOthrsTypeNames();
  CStringArray* pFolders = GetOthrsFolderNames();
  for (INT_PTR i = 0; pKinds && pFolders && i < pKinds->GetSize(); ++i)
    if (pKinds->GetAt(i) == strKind) return i < pFolders->GetSize() ? pFolders->GetAt(i) : CString("ORG000");
  return "ORG000";
}

CString COutXml::GetOthrsFileStr(CString strKind) {
  CStringArray* pKinds = GetOthrsTypeNames();
  CStringArray* pPrefixes = GetOthrsFilePrefixes();
  for (INT_PTR i = 0; pKinds && pPrefixes && i < pKinds->GetSize(); ++i)
    if (pKinds->GetAt(i) == strKind) return i < pPrefixes->GetSize() ? pPrefixes->GetAt(i) : CString("OTH");
  return "OTH";
}

// Adds each kind once, in the order first met, because CStrAryEx::Add drops repeats. Documents
// without a kind are passed over. Returns the size of kinds, or -1 for a null binder.
int COutXml::GetOthersType(CNodeOb* pBinder, CStrAryEx& kinds) {
  if (!pBinder) return -1;
  for (CNodeOb* d : Children(pBinder, kDoc)) {
    CString s = ChildText(d, "その他資料種類");
    if (!s.IsEmpty()) kinds.Add(s);
  }
  return static_cast<int>(kinds.GetSize());
}

// Moves the documents of one kind out of the binder into pOut; they stay alive for the caller to
// attach elsewhere. Removal runs backwards and AddHead restores the order: children 4 and then 1
// are taken, and the list reads 1, 4.
int COutXml::GetTypeData(CNodeOb* pBinder, CString strKind, CNodeList* pOut) {
  if (!pBinder || !pOut) return 0;
  int nMoved = 0;
  for (int i = pBinder->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* d = pBinder->GetChild(i);
    if (d->EleName() != kDoc || ChildText(d, "その他資料種類") != strKind) continue;
    pBinder->DelChild(d, 0);
    pOut->AddHead(d);
    ++nMoved;
  }
  return nMoved ? 1 : 0;
}

// Renames one document's files after its kind and zero-based nIndex: index 2 gives document number
// 3, and its second file ends in "_02" plus the old extension. nSerial is a reference, so serial
// numbers run on across documents and kinds.
void COutXml::RepairOthrsOrg(CNodeOb* pDocument, CString strKind, int nIndex, int& nSerial) {
  CString strPrefix = GetOthrsFileStr(strKind);
  int k = 0;
  for (CNodeOb* f : Children(pDocument, kOrgFileInfo)) {
    CString strOld = ChildText(f, "オリジナルファイル名");
    CString strExt;
    int nDot = strOld.ReverseFind('.');
    if (nDot >= 0) strExt = strOld.Mid(nDot);
    CString s;
    s.Format("%s%s_%02d%s", static_cast<LPCTSTR>(strPrefix), static_cast<LPCTSTR>(FileNum(nIndex + 1)), ++k,
             static_cast<LPCTSTR>(strExt));
    ReplaceChild(f, "オリジナルファイル名", s);
    f->DelChildren("シリアル番号", 1);
    CString n;
    n.Format("%d", ++nSerial);
    f->InsertChild(NewElement("シリアル番号", n), 0);
  }
}

int COutXml::RepairOthrsXml(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CStrAryEx kinds;
  GetOthersType(pBinder, kinds);
  // Each kind numbers its documents with two characters.
  for (INT_PTR i = 0; i < kinds.GetSize(); ++i) {
    int n = 0;
    for (CNodeOb* d : Children(pBinder, kDoc))
      if (ChildText(d, "その他資料種類") == kinds[i]) ++n;
    // Checked for every kind before anything is moved, so a refusal leaves the binder unchanged.
    if (n > NAMING_MAX_FILE_NUM) {
      CNamingFiles::ReportTooManyFiles(pBinder);
      return 0;
    }
  }
  CNodeOb* pTemp = new CNodeOb(CString("temp"), nullptr);
  int nSerial = 0;
  for (INT_PTR i = 0; i < kinds.GetSize(); ++i) {
    CNodeList docs(0);
    if (!GetTypeData(pBinder, kinds[i], &docs)) continue;
    CNodeOb* pSub = pTemp->AddChild(kSub);
    pSub->AddChild(NewElement("その他サブフォルダ名", GetOthrsFolderName(kinds[i])));
    pSub->AddChild(NewElement("その他サブフォルダ日本語名", kinds[i]));
    for (int j = 0; j < docs.GetSize(); ++j) {
      CNodeOb* d = docs.GetObjectA(j);
      d->DelChildren("シリアル番号", 1);
      d->DelChildren("その他資料種類", 1);
      pSub->AddChild(d);
      RepairOthrsOrg(d, kinds[i], j, nSerial);
    }
  }
  // The grouped documents already hang under pTemp, so clearing the binder does not touch them.
  pBinder->DelAllChild(1);
  while (pTemp->GetChildCnt() > 0) {
    CNodeOb* pSub = pTemp->GetChild(0);
    // Detached before being attached to the binder, so that deleting pTemp does not take the
    // sub-folder with it.
    pTemp->DelChild(pSub, 0);
    pBinder->AddChild(pSub);
  }
  delete pTemp;
  return 1;
}
