// The facility documents in a delivery: FACILITY.XML written from the
// binder, and the binder read back with its original files.
#include <afxwin.h>

#include <StrChk.h>
#include <sys/stat.h>
#include <win/codepage.h>

#include <memory>
#include <string>
#include <vector>

#include "D02InXml.h"
#include "D02OutXml.h"
#include "DocUtil.h"
#include "FacilityDocs.h"
#include "NodeOb.h"
#include "OutXml.h"
#include "ReadXml.h"
#include "WriteXml.h"

namespace {

CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

CString ChildText(CNodeOb* p, const CString& name) {
  CString s;
  if (p) p->GetChildText(name, &s);
  return s;
}

// Deletes before adding, so the node ends up with the new value whether or not it already had the
// attribute.
void SetAtt(CNodeOb* p, const char* name, const CString& value) {
  p->DelAtt(CString(name), 1);
  p->AddAtt(CString(name), value);
}

// Returns a separate list of pointers, so a caller can delete children of p while walking it, as
// ImportFacility does with records whose file did not come. A null p gives an empty list.
std::vector<CNodeOb*> Elements(CNodeOb* p, const char* name) {
  std::vector<CNodeOb*> v;
  for (int i = 0; p && i < p->GetChildCnt(); ++i)
    if (p->GetChild(i)->EleName() == name) v.push_back(p->GetChild(i));
  return v;
}

// A plain file (never a link) of a checked folder.
bool PathIsPlainFile(const std::string& dir, const char* pszName) {
  struct stat st;
  std::string path = dir + "/" + win::ToUtf8(pszName);
  // lstat looks at the entry itself, where stat would follow a link and report on its target; a
  // link therefore fails the S_ISREG test.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

CString NamePart(const CString& strPath) {
  int n = strPath.ReverseFind('\\');
  return strPath.Mid(n + 1);
}

}  // namespace

namespace d02 {

// Works on a clone, so stripping attributes and file paths leaves the open binder as it was.
// Returns the length of the file after writing, or -1 on failure.
int WriteFacilityXml(CFile* pFile, CNodeOb* pBinder, const char* pszDtd) {
  if (!pFile || !pBinder) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  // Has to come before DTD_version is added, or that attribute would be wiped with the rest.
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  pClone->SetEleName("facilitydata");
  pClone->AddAtt(CString("DTD_version"), CString("01"));
  COutXml::InsertSoftWareInfo(pClone);
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, CString(pszDtd), 0);
  delete pClone;
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

}  // namespace d02

// Returns a new binder that the caller owns. It is null for an unknown kind or a cancelled import;
// when the XML is absent or unreadable, the binder comes back without items.
CNodeOb* CInXmlTreeD02::GetFacilityData(CString strKind, CString strTag, DLVPROGRESSPROC pProc, long lParam) {
  const d02::Kind* k = d02::FindKind(m_module, strKind);
  if (!k) return nullptr;
  CNodeOb* pBinder = new CNodeOb(CString(k->element), nullptr);
  pBinder->AddAtt(CString("data_name"), strKind);
  pBinder->AddAtt(CString("item_type"), CString("binder"));
  CString strSrc = m_strInFolder + "\\" + k->folder;
  std::string dir = SourceDir(m_strInFolder, strSrc);
  CString strXml = strSrc + "\\" + k->xml;
  CReadXml reader;
  int nRead = 0;
  if (!dir.empty() && PathIsPlainFile(dir, k->xml)) nRead = ReadDelivered(reader, strXml);
  // Reports the outcome of reading the XML before any item is taken, with nRead as the flag. A
  // negative answer cancels the whole import.
  if (pProc && pProc(lParam, CString(k->element), CString(), 0, 0, nRead) < 0) {
    m_nCancel = 1;
    delete pBinder;
    return nullptr;
  }
  // The list holds nodes of the reader's tree, not copies. ImportFacility clones each one, so the
  // reader has to live until that call is over.
  CNodeList items(0);
  for (CNodeOb* p : Elements(nRead ? reader.GetObTree() : nullptr, k->item)) items.AddTail(p);
  // No items counts as success. Of the results of ImportFacility, just the negative one, a cancel,
  // discards the binder.
  int r = items.GetCount() ? ImportFacility(pBinder, &items, strSrc, strTag, strKind, pProc, lParam) : 1;
  items.RemoveAll(0);
  if (r < 0) {
    delete pBinder;
    return nullptr;
  }
  // Stopped at the limit: what was read stays.
  return pBinder;
}

// Returns 1 when all items were gone through, 0 for unusable arguments or at the limit, and -1
// when the callback cancels. Each item is cloned, given a folder and its files, and then added to
// the binder.
int CInXmlTreeD02::ImportFacility(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag,
                                  CString strKind, DLVPROGRESSPROC pProc, long lParam) {
  const d02::Kind* k = d02::FindKind(m_module, strKind);
  if (!k || !pBinder || !pItems || strFolder.IsEmpty() || strTag.IsEmpty()) return 0;
  CString strOrg = strFolder + "\\ORG";
  std::string dir = SourceDir(strFolder, strOrg);
  CString strTitle = k->element;
  int nCounter = -1;
  int n = pItems->GetCount();
  for (int i = 0; i < n; ++i) {
    if (!CBaseDoc::ChkAddFileCnt(pBinder, facility::kLimit, CString(), 1)) return 0;
    // Owned here until release() hands it to the binder, so a cancel in the middle of an item
    // frees the unfinished clone.
    std::unique_ptr<CNodeOb> pCopy(pItems->GetObjectA(i)->CreateClon());
    SetAtt(pCopy.get(), "item_type", "hyoudai");
    // Stays -1 until SetFolderName has put a number in it, then moves on by one per item: after 3,
    // the next call gets 4.
    if (nCounter >= 0) ++nCounter;
    CBaseDoc::SetFolderName(pBinder, pCopy.get(), nCounter);
    CString strItemFolder = Att(pCopy.get(), "folder_name");
    CString strDestFolder = ConstructionFolder() + "\\" + k->folder + "\\" + strItemFolder;
    for (CNodeOb* pOrg : Elements(pCopy.get(), facility::kOrgFile)) {
      // The delivered path is dropped because a path to the copied file is written further down.
      pOrg->DelChildren(CString("file_path"), 1);
      CString strName = ChildText(pOrg, strTag);
      if (strName.IsEmpty()) {
        pCopy->DelChild(pOrg, 1);
        continue;
      }
      CString strDest = strDestFolder + "\\" + strName;
      BOOL bCopied = FALSE;
      // Both names must be plain entry names before MakeFolder runs; the short circuit keeps a
      // rejected name from creating a folder.
      if (IsPlainEntryName(strName) && IsPlainEntryName(strItemFolder) && MakeFolder(strDestFolder)) {
        // Can change strDest when the name is taken, which is why the stored path uses
        // NamePart(strDest) and not strName.
        CStrChk::ChkSameFileName(strDest, 0);
        bCopied = CopyDelivered(strFolder, strOrg, dir, strName, strDest);
      }
      CString strText;
      strText.Format("%s 取り込み成功\n", static_cast<LPCTSTR>(strOrg + "\\" + strName));
      // A file that did not come is named to the callback (flag 0) and its
      // record left out; the item keeps the files that came.
      if (pProc && pProc(lParam, strTitle, bCopied ? strText : strName, i + 1, n, bCopied ? 1 : 0) < 0) {
        m_nCancel = 1;
        return -1;
      }
      if (!bCopied) {
        pCopy->DelChild(pOrg, 1);
        continue;
      }
      CString strRel;
      // The path is stored relative, with the number padded to five digits: m_nConNum 12 gives
      // "documents\Dlv00012\" followed by the kind's folder, the item's folder and the file name.
      strRel.Format("documents\\Dlv%05d\\%s\\%s\\%s", m_nConNum, k->folder, static_cast<LPCTSTR>(strItemFolder),
                    static_cast<LPCTSTR>(NamePart(strDest)));
      pOrg->InsertChild(CString("file_path"), strRel, pOrg->GetChildCnt());
    }
    pBinder->AddChild(pCopy.release());
  }
  return 1;
}

int CInXmlTreeD02::RepairFacility(CNodeOb* pTree, CString strKind, CString strItem) {
  CNodeOb* pBinder = _GetDataNode(pTree, strKind);
  if (!pBinder) return 0;
  facility::RepairItems(pBinder, strItem);
  RepairOrgData(pBinder);
  return 1;
}
