// Other-documents binder: sub-folders, the fixed folders, folder numbers,
// the "その他" block of an item and the two layouts of the binder.
#include "BaseDoc.h"

#include "DocInternal.h"
#include "NodeOb.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the sub-folders of the other-documents binder and converts the binder between two
// layouts. In the newer one documents sit inside sub-folders; in the older one they sit directly
// under the binder and carry their kind as a child. RepairOldOthrsData groups documents by kind
// into sub-folders, and the two ChangeOthrsData members go back by copying the sub-folder names
// into the documents, lifting these out and then adapting the file entries. That order matters,
// because each step reads what the one before it left. New folders get their number from
// SetFolderName.
const char kSubFolder[] = "サブフォルダ情報";
const char kSubName[] = "その他サブフォルダ名";
const char kSubJpName[] = "その他サブフォルダ日本語名";
const char kDocument[] = "その他資料情報";
const char kKind[] = "その他資料種類";
const char kOrgInfo[] = "オリジナルファイル情報";

// A null node and a missing attribute both give an empty text, so callers can pass a parent that
// may not exist. ChildText works the same way for child elements.
CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

CString ChildText(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetChildText(CString(pszName), &s);
  return s;
}

// An element with a text child, or a bare element for an empty text.
CNodeOb* AddTextChild(CNodeOb* pParent, const char* pszName, const CString& strText) {
  CNodeOb* pNode = pParent->AddChild(pszName);
  if (pNode && !strText.IsEmpty()) pNode->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
  return pNode;
}

// Returns a copy of the child pointers, so callers can rename, detach or delete children while
// they walk the result. Looping over GetChild directly would skip nodes as the indexes shift.
// Without a name, children of all types are returned.
std::vector<CNodeOb*> Children(CNodeOb* pNode, const char* pszName = nullptr) {
  std::vector<CNodeOb*> out;
  if (!pNode) return out;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pChild = pNode->GetChild(i);
    if (!pszName || pChild->EleName() == pszName) out.push_back(pChild);
  }
  return out;
}

void Rename(CNodeOb* pParent, const char* pszFrom, const char* pszTo) {
  for (CNodeOb* p : Children(pParent, pszFrom)) p->SetEleName(pszTo);
}

// Adds a その他 block with the two remark elements, and with three numbered 予備 elements if bSpares is
// set.
CNodeOb* OtherBlock(CNodeOb* pParent, bool bSpares) {
  if (!pParent) return nullptr;
  CNodeOb* pOther = pParent->AddChild("その他");
  pOther->AddChild("請負者説明文");
  pOther->AddChild("発注者説明文");
  if (bSpares) {
    for (int i = 1; i <= 3; ++i) {
      CString strNo;
      strNo.Format("%d", i);
      pOther->AddChild("予備")->AddAtt(CString("no"), strNo);
    }
  }
  return pOther;
}

// Removes a folder tree without following links: a link is removed itself.
bool RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  // Anything that is not a real folder ends here. lstat reports a link as a link, so its target is
  // left alone.
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // A failure further down is not passed up directly. It shows in the rmdir below, which fails
      // as long as something is left in the folder.
      RemoveTree(path + "/" + name);
    }
    closedir(d);
  }
  return rmdir(path.c_str()) == 0;
}

}  // namespace

void CBaseDoc::SetFolderName(CNodeOb* pParent, CNodeOb* pData, int& nFolderNum) {
  if (!pParent || !pData) {
    AfxMessageBox("ｴﾗｰ:void CBaseDoc::SetFolderNum( CNodeOb* pParent, CNodeOb* pData )", MB_OK);
    return;
  }
  // nFolderNum works both ways. A value from 0 to 99999 is taken as it is, without looking for a
  // clash; any other value, such as the -1 used in this file, asks for the lowest free number. The
  // number used is written back.
  int nNum = nFolderNum;
  if (nNum < 0 || nNum > 99999) {
    // With c children at most c numbers can be taken, so c + 1 slots hold at least one free one
    // and the search below must end inside the vector.
    std::vector<bool> used(static_cast<size_t>(pParent->GetChildCnt()) + 1, false);
    for (CNodeOb* pChild : Children(pParent)) {
      if (pChild == pData || pChild->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
      // atol gives 0 for a missing or non-numeric name, so such a sibling takes up number 0.
      long n = atol(Att(pChild, "folder_name"));
      // Numbers beyond the slots can be ignored, since the lowest free number is always below
      // them. With siblings 00000, 00001 and 00003 plus pData there are five slots; 0, 1 and 3 are
      // marked and the new name is 00002.
      if (n >= 0 && n < static_cast<long>(used.size())) used[static_cast<size_t>(n)] = true;
    }
    nNum = 0;
    while (used[static_cast<size_t>(nNum)]) ++nNum;
  }
  CString strName;
  strName.Format("%05d", nNum);
  pData->AddAtt(CString("folder_name"), strName);
  nFolderNum = nNum;
}

// Compares the whole name. A null name is treated as empty and finds a sub-folder whose Japanese
// name is empty; pExcept leaves out one node, such as the one being renamed.
CNodeOb* CBaseDoc::FindSubJpFolder(CNodeOb* pBinder, const char* lpszJpName, CNodeOb* pExcept) {
  if (!pBinder) return nullptr;
  CString strName = lpszJpName ? lpszJpName : "";
  for (CNodeOb* pSub : Children(pBinder, kSubFolder))
    if (pSub != pExcept && ChildText(pSub, kSubJpName) == strName) return pSub;
  return nullptr;
}

CNodeOb* CBaseDoc::FolderAdd(CNodeOb* pBinder) {
  if (!pBinder) return nullptr;
  CString strName = "サブフォルダ";
  // The plain name is tried first and then numbers from 1 up. If サブフォルダ and サブフォルダ1 exist, the new
  // folder becomes サブフォルダ2.
  for (int i = 1; FindSubJpFolder(pBinder, strName, nullptr); ++i) strName.Format("サブフォルダ%d", i);
  CNodeOb* pSub = pBinder->AddChild(kSubFolder);
  pSub->AddAtt(CString("data_name"), CString("sub_folder"));
  pSub->AddAtt(CString("item_type"), CString("folder"));
  pSub->AddAtt(CString("othrs_fname"), CString("OTH"));
  pSub->AddChild(kSubName);
  AddTextChild(pSub, kSubJpName, strName);
  // -1 asks for the lowest free number. The new node is already a child of the binder, but
  // SetFolderName leaves it out of the count.
  int nNum = -1;
  SetFolderName(pBinder, pSub, nNum);
  return pSub;
}

// Deletes the folder on disk and then the node. It returns 0 for a null node or a name that leads
// outside, and pSubFolder is no longer valid after a result of 1.
int CBaseDoc::FolderDel(CNodeOb* pSubFolder) {
  if (!pSubFolder) return 0;
  CNodeOb* pParent = pSubFolder->GetParentPtr();
  CString strData = Att(pParent, "data_name");
  CString strFolder = Att(pSubFolder, "folder_name");
  // Names that would lead out of the construction's folder: nothing is
  // deleted, and the node stays so that the data can be mended.
  if (!doc::IsPlainFolderName(strData) || !doc::IsPlainFolderName(strFolder)) {
    doc::ReportOutsidePath(pSubFolder->GetXmlNodePath() + " folder_name=" + strFolder + " data_name=" + strData);
    return 0;
  }
  // A sub-folder without a folder name (or under a binder without a data
  // name) has no folder of its own: only its node goes.
  if (!strData.IsEmpty() && !strFolder.IsEmpty()) {
    // The folder on disk is the upper-case form of the binder's data_name. With data_name "othrs",
    // folder_name "00003" and construction 12 the path ends in "Dlv00012\OTHRS\00003".
    strData.MakeUpper();
    CString strPath;
    strPath.Format("%s\\%s\\%s", static_cast<LPCTSTR>(doc::ConstructionFolder(m_strDataPath, m_nConNum)),
                   static_cast<LPCTSTR>(strData), static_cast<LPCTSTR>(strFolder));
    std::string linux = doc::LinuxPath(strPath);
    struct stat st;
    // A folder that does not exist is no obstacle: the node is deleted all the same. lstat makes
    // sure that a link in this place is not taken for the folder.
    if (!linux.empty() && lstat(linux.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) RemoveTree(linux);
  }
  if (pParent)
    pParent->DelChild(pSubFolder, 1);
  else
    delete pSubFolder;
  return 1;
}

void CBaseDoc::AddDefaultSubFolder() {
  if (!m_pTreeData) return;
  CNodeOb* pBinder = m_pTreeData->GetChildByPath("dlvdata\\完成図書データ\\その他資料");
  if (!pBinder) return;
  static const struct {
    const char* jpName;
    const char* fname;
    const char* folder;
    const char* name;
  } kDefaults[] = {{"工事履行報告書", "PRG", "00000", "ORG001"}, {"段階確認書", "CHK", "00001", "ORG002"}};
  // The check goes by Japanese name, so a second call adds nothing that is already there. The
  // folder numbers come from the table and not from SetFolderName.
  for (const auto& d : kDefaults) {
    if (FindSubJpFolder(pBinder, d.jpName, nullptr)) continue;
    CNodeOb* pSub = pBinder->AddChild(kSubFolder);
    pSub->AddAtt(CString("data_name"), CString("sub_folder"));
    pSub->AddAtt(CString("item_type"), CString("folder"));
    pSub->AddAtt(CString("othrs_fname"), CString(d.fname));
    pSub->AddAtt(CString("folder_name"), CString(d.folder));
    AddTextChild(pSub, kSubName, d.name);
    AddTextChild(pSub, kSubJpName, d.jpName);
  }
}

CNodeOb* CBaseDoc::OthrsFolderAdd(CNodeOb* pParent) {
  if (!pParent) return nullptr;
  CNodeOb* pNode = pParent->AddChild("OTHRS");
  pNode->AddAtt(CString("data_name"), CString("othrs_folder"));
  pNode->AddAtt(CString("item_type"), CString("folder"));
  pNode->AddAtt(CString("folder_name"), CString("OTHRS"));
  AddTextChild(pNode, "othrs_jpname", "オリジナルフォルダ");
  return pNode;
}

// Unlike OthrsFolderAdd, which uses the fixed folder name OTHRS, this folder gets the lowest free
// number among its siblings.
CNodeOb* CBaseDoc::OthrsOrgAdd(CNodeOb* pParent) {
  if (!pParent) return nullptr;
  CNodeOb* pNode = pParent->AddChild("ORG");
  pNode->AddAtt(CString("data_name"), CString("org_folder"));
  pNode->AddAtt(CString("item_type"), CString("folder"));
  int nNum = -1;
  SetFolderName(pParent, pNode, nNum);
  AddTextChild(pNode, "org_jpname", "オリジナルフォルダ");
  return pNode;
}

CNodeOb* CBaseDoc::CreateMeetOtherNode(CNodeOb* pParent) { return OtherBlock(pParent, true); }
CNodeOb* CBaseDoc::CreatePlanOtherNode(CNodeOb* pParent) { return OtherBlock(pParent, true); }
CNodeOb* CBaseDoc::CreateOthrsOtherNode(CNodeOb* pParent) { return OtherBlock(pParent, true); }
CNodeOb* CBaseDoc::CreateOthrs16OtherNode(CNodeOb* pParent) { return OtherBlock(pParent, false); }

// Both the version and at least one document directly under the binder are needed. An empty binder
// is therefore neither old here nor new in ChkNewOthrsData.
int CBaseDoc::ChkOldOthrsData(CNodeOb* pBinder) {
  return pBinder && Att(pBinder, "DTD_version") == "02" && pBinder->GetChild(kDocument) ? 1 : 0;
}

int CBaseDoc::ChkNewOthrsData(CNodeOb* pBinder) {
  return pBinder && Att(pBinder, "DTD_version") == "03" && pBinder->GetChild(kSubFolder) ? 1 : 0;
}

// Collects the different kinds in the order of their first appearance, which becomes the order of
// the sub-folders in RepairOldOthrsData. Children without a kind are passed over.
int CBaseDoc::GetOthrsTypeAry(CNodeOb* pBinder, CStringArray& kinds) {
  kinds.RemoveAll();
  if (!pBinder) return 0;
  for (CNodeOb* pChild : Children(pBinder)) {
    CString strKind = ChildText(pChild, kKind);
    if (strKind.IsEmpty()) continue;
    bool bSeen = false;
    for (INT_PTR i = 0; i < kinds.GetSize() && !bSeen; ++i) bSeen = kinds[i] == strKind;
    if (!bSeen) kinds.Add(strKind);
  }
  return static_cast<int>(kinds.GetSize());
}

// Turns the older layout into sub-folders, one for each kind. Documents with the kinds A, B, A and
// none give a sub-folder A with the first and third, a sub-folder B with the second, and the
// fourth is deleted. The binder's DTD_version is not touched.
int CBaseDoc::RepairOldOthrsData(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CStringArray kinds;
  // The kinds have to be read before the loop below empties the binder.
  GetOthrsTypeAry(pBinder, kinds);
  std::vector<CNodeOb*> docs;
  for (CNodeOb* pChild : Children(pBinder)) {
    if (pChild->EleName() == kDocument) {
      // With 0 the node is detached but stays alive, so this function owns it until it is inserted
      // again or deleted. With 1, as below, it is deleted.
      pBinder->DelChild(pChild, 0);
      docs.push_back(pChild);
    } else {
      pBinder->DelChild(pChild, 1);
    }
  }
  for (INT_PTR k = 0; k < kinds.GetSize(); ++k) {
    CNodeOb* pSub = pBinder->AddChild(kSubFolder);
    AddTextChild(pSub, kSubName, "ORG");
    AddTextChild(pSub, kSubJpName, kinds[k]);
    // The reference lets the loop clear the slot of a document that has found its sub-folder. What
    // is not null at the end still belongs to this function.
    for (CNodeOb*& pDoc : docs) {
      if (!pDoc || ChildText(pDoc, kKind) != kinds[k]) continue;
      pDoc->DelChildren(CString("シリアル番号"), 1);
      // The kind can go because the sub-folder's Japanese name now holds it. It must not be
      // removed before the comparison above.
      pDoc->DelChildren(CString(kKind), 1);
      pDoc->DelChildren(CString("保管場所"), 1);
      if (CNodeOb* pOther = pDoc->GetChild("その他")) pOther->DelChildren(CString("予備"), 1);
      for (CNodeOb* pInfo : Children(pDoc, kOrgInfo)) {
        pInfo->AddAtt(CString("subfolder_name"), CString("ORG"));
        Rename(pInfo, "その他資料オリジナルファイル作成ソフトバージョン情報", "オリジナルファイル作成ソフトバージョン情報");
        Rename(pInfo, "その他資料オリジナルファイル名", "オリジナルファイル名");
      }
      pSub->InsertChild(pDoc, pSub->GetChildCnt());
      pDoc = nullptr;
    }
  }
  // Documents without a kind belong to no sub-folder.
  for (CNodeOb* pDoc : docs) delete pDoc;
  return 1;
}

// Writes the sub-folder's name on each original-file entry below it, the same attribute that
// RepairOldOthrsData sets to "ORG".
int CBaseDoc::RepairNewOthrsData(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  for (CNodeOb* pSub : Children(pBinder, kSubFolder)) {
    CString strName = ChildText(pSub, kSubName);
    for (CNodeOb* pDoc : Children(pSub, kDocument))
      for (CNodeOb* pInfo : Children(pDoc, kOrgInfo)) pInfo->AddAtt(CString("subfolder_name"), strName);
  }
  return 1;
}

// First step on the way back: each document gets its sub-folder's two names, because DelSubfolder
// removes the place where they are kept. It should run once per conversion, since a second run
// would add another kind element.
void CBaseDoc::RepairOthrsType(CNodeOb* pBinder) {
  if (!pBinder) return;
  for (CNodeOb* pSub : Children(pBinder, kSubFolder)) {
    CString strJp = ChildText(pSub, kSubJpName);
    CString strName = ChildText(pSub, kSubName);
    for (CNodeOb* pDoc : Children(pSub, kDocument)) {
      AddTextChild(pDoc, kKind, strJp);
      pDoc->AddAtt(CString("orgfolder_name"), strName);
    }
  }
}

void CBaseDoc::DelSubfolder(CNodeOb* pBinder) {
  if (!pBinder) return;
  std::vector<CNodeOb*> copies;
  // The documents are cloned because deleting the sub-folders below deletes the originals with
  // them. Pointers to the old documents are invalid afterwards.
  for (CNodeOb* pSub : Children(pBinder, kSubFolder))
    for (CNodeOb* pDoc : Children(pSub, kDocument)) copies.push_back(pDoc->CreateClon());
  // This clears the whole binder, so children that are not documents inside a sub-folder are lost
  // as well.
  pBinder->DelAllChild(1);
  for (CNodeOb* pCopy : copies) pBinder->InsertChild(pCopy, pBinder->GetChildCnt());
}

// Last step, working on documents that are directly under the binder. With nGeneration 1 it just
// drops the serial number and uses the short name label; with other values it restores the long
// labels and removes the children the older layout does not have.
void CBaseDoc::RepairOrgFileInfo(CNodeOb* pBinder, int nGeneration) {
  if (!pBinder) return;
  for (CNodeOb* pDoc : Children(pBinder, kDocument)) {
    CString strFolder = Att(pDoc, "orgfolder_name");
    for (CNodeOb* pInfo : Children(pDoc, kOrgInfo)) {
      pInfo->DelChildren(CString("シリアル番号"), 1);
      if (nGeneration == 1) {
        Rename(pInfo, "その他資料オリジナルファイル名", "オリジナルファイル名");
        continue;
      }
      for (CNodeOb* pName : Children(pInfo, "オリジナルファイル名")) {
        pName->SetEleName("その他資料オリジナルファイル名");
        // The folder name comes from the orgfolder_name attribute that RepairOthrsType set, and is
        // empty if that step was left out.
        pName->AddAtt(CString("foldername"), strFolder);
      }
      Rename(pInfo, "オリジナルファイル作成ソフトバージョン情報", "その他資料オリジナルファイル作成ソフトバージョン情報");
      pInfo->DelChildren(CString("予備"), 1);
      pInfo->DelChildren(CString("オリジナルファイル日本語名"), 1);
    }
  }
}

int CBaseDoc::ChangeOthrsDataNewToOld(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  RepairOthrsType(pBinder);
  DelSubfolder(pBinder);
  RepairOrgFileInfo(pBinder, 0);
  return 1;
}

// Same steps as ChangeOthrsDataNewToOld, but the file entries keep their short labels, their
// Japanese names and their 予備 elements.
int CBaseDoc::ChangeOthrsDataNewToOld16(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  RepairOthrsType(pBinder);
  DelSubfolder(pBinder);
  RepairOrgFileInfo(pBinder, 1);
  return 1;
}
