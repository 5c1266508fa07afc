// Which data file goes where in a delivery: the file lists of each binder.
#include "OutXml.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "DeliveryUtil.h"
#include "DocUtil.h"
#include "NodeOb.h"
#include "win/codepage.h"
#include "win/pathmap.h"

using dlv::ChildText;

namespace {

// The files of a title sit together in its folder and a list asks for them
// in turn: the folder is looked up once and each file is looked at by its
// name in it. A name not there as written (another spelling of its case)
// is left to the file layer's whole-path look-up, as any file was before.
class FolderSizes {
 public:
  // Forgets the folder: a new list looks at the disk afresh.
  void Reset() {
    m_folder.Empty();
    m_dir.clear();
  }
  // Gives the size of strPath in bytes, trying a stat inside the remembered folder first and
  // asking GetFileByteSize only when that fails. The result is 0 when the fallback fails too, or
  // when the stat finds a folder.
  DWORD Size(const CString& strPath) {
    int cut = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    // With no separator, or one only at position 0, there is no folder part to remember, so the
    // path goes straight to the fallback.
    if (cut > 0) {
      CString strFolder = strPath.Left(cut);
      if (strFolder != m_folder) {
        // The name is stored even when the folder does not resolve. m_dir is then empty, so
        // further files of the same missing folder skip the look-up and go to the fallback.
        m_folder = strFolder;
        if (!win::ResolvePath(strFolder, m_dir)) m_dir.clear();
      }
      struct stat st;
      std::string name = win::ToUtf8(static_cast<LPCTSTR>(strPath) + cut + 1);
      // An empty name, "." or ".." would make stat describe a folder instead of a listed file, so
      // those are kept away from it.
      if (!m_dir.empty() && !name.empty() && name != "." && name != ".." &&
          stat((m_dir + "/" + name).c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(st.st_size);
    }
    DWORD dw = 0;
    return GetFileByteSize(strPath, dw) ? dw : 0;
  }

 private:
  CString m_folder;  // as the list names it
  std::string m_dir;  // its Linux path, empty when it is missing
};
// One instance per thread, so lists built on different threads never overwrite each other's
// folder.
thread_local FolderSizes t_sizes;

// Every output is optional: a null pointer means the caller does not want that part of the list.
void Empty(CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes, CNodeList* pNodes) {
  if (pPaths) pPaths->RemoveAll();
  if (pNames) pNames->RemoveAll();
  if (pSizes) pSizes->RemoveAll();
  if (pNodes) pNodes->RemoveAll(0);
}
}  // namespace

// Call this before the first AddFileEntry of a list. It clears the remembered folder even when it
// returns an empty string because neither paths nor sizes are wanted.
CString COutXml::ListFolder(const CStringArray* pPaths, const CDWordArray* pSizes) {
  // The data folder may come from the settings store: one look per list,
  // none for a list of names only.
  t_sizes.Reset();
  return pPaths || pSizes ? GetDataFolder() : CString();
}

// Adds one file to whichever outputs were passed, so the same index in paths, names and sizes
// means the same file. A file without a name node adds nothing to pNodes, so positions there need
// not match the arrays.
void COutXml::AddFileEntry(const CString& strFolder, CNodeOb* pFileNode, const CString& strName, CNodeOb* pNameNode,
                           CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes, CNodeList* pNodes) {
  CString strPath;
  // A data folder "D" and a file_path "m\a.pdf" give "D\m\a.pdf". The path is also needed when
  // only sizes are wanted.
  if (pPaths || pSizes) strPath = strFolder + "\\" + ChildText(pFileNode, "file_path");
  if (pPaths) pPaths->Add(strPath);
  if (pNames) pNames->Add(strName);
  if (pSizes) {
    // Sizes past 4 GB stay at the largest 32-bit value, never wrap.
    pSizes->Add(t_sizes.Size(strPath));
  }
  if (pNodes && pNameNode) pNodes->AddTail(pNameNode);
}

// Lists the original files two levels below the binder, in tree order. strNameNode picks the child
// element that holds the delivered name; a non-zero nOrg turns "M0001_01.PDF" into
// "ORG\M0001_01.PDF". A null binder returns 0 and leaves the outputs as they were; otherwise they
// are emptied first and the result is 1, even when no file is found.
int COutXml::GetHyoudaiFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames,
                                   CDWordArray* pSizes, CString strNameNode, CNodeList* pNodes, int nOrg) {
  if (!pBinder) return 0;
  Empty(pPaths, pNames, pSizes, pNodes);
  const CString strDataFolder = ListFolder(pPaths, pSizes);
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pHead = pBinder->GetChild(i);
    for (int j = 0; j < pHead->GetChildCnt(); ++j) {
      CNodeOb* pFile = pHead->GetChild(j);
      if (pFile->EleName() != "オリジナルファイル情報") continue;
      CString strName = ChildText(pFile, strNameNode);
      if (nOrg) strName = "ORG\\" + strName;
      AddFileEntry(strDataFolder, pFile, strName, pFile->GetChild(strNameNode), pPaths, pNames, pSizes, pNodes);
    }
  }
  return 1;
}

// Walks the binder like GetHyoudaiFileDataAry, but the delivered folder depends on the name
// element asked for, and drawings in ORG folders are appended after the ordinary files.
int COutXml::GetHyoudaiFileDataAry_16(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames,
                                      CDWordArray* pSizes, CString strNameNode, CNodeList* pNodes) {
  if (!pBinder) return 0;
  Empty(pPaths, pNames, pSizes, pNodes);
  const CString strDataFolder = ListFolder(pPaths, pSizes);
  bool bOutputCopy = pBinder->EleName() == "othrsdata";
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pHead = pBinder->GetChild(i);
    for (int j = 0; j < pHead->GetChildCnt(); ++j) {
      CNodeOb* pFile = pHead->GetChild(j);
      if (pFile->EleName() != "オリジナルファイル情報") continue;
      CString strText = ChildText(pFile, strNameNode);
      CString strName;
      // Only the オリジナルファイル名 element leads to a folder chosen by the document's kind; a kind
      // missing from the type list ends up in "ORG000". Names from another element go under "ORG".
      if (strNameNode != "オリジナルファイル名")
        strName = "ORG\\" + strText;
      else
        strName = GetOthrsFolderName(ChildText(pHead, "その他資料種類")) + "\\" + strText;
      CNodeOb* pNameNode = pFile->GetChild(strNameNode);
      // This changes the tree while listing: in an "othrsdata" binder the name node receives its
      // document's orgfolder_name as the attribute "foldername". An empty value adds no attribute.
      if (bOutputCopy && pNameNode) {
        CString strFolder;
        pHead->GetAttValue(CString("orgfolder_name"), &strFolder);
        if (!strFolder.IsEmpty()) pNameNode->AddAtt("foldername", strFolder);
      }
      AddFileEntry(strDataFolder, pFile, strName, pNameNode, pPaths, pNames, pSizes, pNodes);
    }
  }
  // The empty prefix makes these names start with "ORG". The call appends, so the entries gathered
  // above stay in place.
  GetOrgFolderDataAry(pBinder, pPaths, pNames, pSizes, pNodes, CString());
  return 1;
}

// Lists the binder's own drawings first and then those inside its "OTHRS" child. nSpec puts only
// the first group under "SPEC"; the second is always under "OTHRS".
int COutXml::GetDrawingFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames,
                                   CDWordArray* pSizes, CString strNameNode, int nSpec, CNodeList* pNodes) {
  if (!pBinder) return 0;
  Empty(pPaths, pNames, pSizes, pNodes);
  const CString strDataFolder = ListFolder(pPaths, pSizes);
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pDraw = pBinder->GetChild(i);
    if (pDraw->EleName() != "図面情報") continue;
    CString strName = ChildText(pDraw, strNameNode);
    if (nSpec) strName = "SPEC\\" + strName;
    AddFileEntry(strDataFolder, pDraw, strName, pDraw->GetChild(strNameNode), pPaths, pNames, pSizes, pNodes);
  }
  if (CNodeOb* pOthrs = pBinder->GetChild("OTHRS")) {
    for (int i = 0; i < pOthrs->GetChildCnt(); ++i) {
      CNodeOb* pDraw = pOthrs->GetChild(i);
      if (pDraw->EleName() != "図面情報") continue;
      CString strText = ChildText(pDraw, strNameNode);
      // A drawing without a delivered name takes the file name from its file_path, so that its
      // entry is more than the bare folder "OTHRS\".
      if (strText.IsEmpty()) strText = dlv::FileNamePart(ChildText(pDraw, "file_path"));
      AddFileEntry(strDataFolder, pDraw, "OTHRS\\" + strText, pDraw->GetChild(strNameNode), pPaths, pNames, pSizes,
                   pNodes);
    }
  }
  return 1;
}

// Original files lie three levels down here: sub-folder, document, file. Each sub-folder's files
// are followed by its own ORG drawings before the next sub-folder starts.
int COutXml::GetOthrsFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                                 CNodeList* pNodes) {
  if (!pBinder) return 0;
  Empty(pPaths, pNames, pSizes, pNodes);
  const CString strDataFolder = ListFolder(pPaths, pSizes);
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pSub = pBinder->GetChild(i);
    if (pSub->EleName() != "サブフォルダ情報") continue;
    CString strSub = ChildText(pSub, "その他サブフォルダ名");
    for (int j = 0; j < pSub->GetChildCnt(); ++j) {
      CNodeOb* pDoc = pSub->GetChild(j);
      if (pDoc->EleName() != "その他資料情報") continue;
      for (int k = 0; k < pDoc->GetChildCnt(); ++k) {
        CNodeOb* pFile = pDoc->GetChild(k);
        if (pFile->EleName() != "オリジナルファイル情報") continue;
        AddFileEntry(strDataFolder, pFile, strSub + "\\" + ChildText(pFile, "オリジナルファイル名"),
                     pFile->GetChild("オリジナルファイル名"), pPaths, pNames, pSizes, pNodes);
      }
    }
    // With strSub as prefix the drawings go under the sub-folder's name, for example "ORG001"; if
    // it is empty they fall back to "ORG".
    GetOrgFolderDataAry(pSub, pPaths, pNames, pSizes, pNodes, strSub);
  }
  return 1;
}

// Appends the drawings of all ORG folders below pNode without emptying the outputs, so callers
// must have done that. It calls itself for nested folders before listing a folder's own drawings,
// so inner drawings come first.
void COutXml::GetOrgFolderDataAry(CNodeOb* pNode, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                                  CNodeList* pNodes, CString strPrefix) {
  if (!pNode) return;
  CString strDataFolder;
  // The data folder is asked for at the first drawing found, and once per call, so a node without
  // such drawings costs no look at the settings.
  bool bFolderAsked = false;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* pOrg = pNode->GetChild(i);
    if (pOrg->EleName() != "ORG") continue;
    GetOrgFolderDataAry(pOrg, pPaths, pNames, pSizes, pNodes, strPrefix);
    CString strFolder = GetOrgFolderPath(pOrg);
    for (int j = 0; j < pOrg->GetChildCnt(); ++j) {
      CNodeOb* pDraw = pOrg->GetChild(j);
      if (pDraw->EleName() != "図面情報") continue;
      CString strName;
      strName.Format("%s\\%s\\%s", static_cast<LPCTSTR>(strPrefix.IsEmpty() ? CString("ORG") : strPrefix),
                     static_cast<LPCTSTR>(strFolder), static_cast<LPCTSTR>(ChildText(pDraw, "図面ファイル名")));
      if (!bFolderAsked) strDataFolder = ListFolder(pPaths, pSizes);
      bFolderAsked = true;
      // ORG-folder drawings add no entry to the node list.
      AddFileEntry(strDataFolder, pDraw, strName, nullptr, pPaths, pNames, pSizes, nullptr);
    }
  }
}

CString COutXml::GetOrgFolderPath(CNodeOb* pOrgFolder) {
  CString strPath;
  for (CNodeOb* p = pOrgFolder; p && p->EleName() == "ORG"; p = p->GetParentPtr()) {
    if (!strPath.IsEmpty()) strPath += "\\";
    strPath += ChildText(p, "org_name");
  }
  return strPath;
}

// Collects the distinct Japanese names of the binder's children in order of first appearance and
// returns their number. Children without a name share one placeholder: names A, empty, A, empty
// give two entries. jpNames is emptied even when the binder is null.
int COutXml::GetSubFolderAry(CNodeOb* pBinder, CStringArray& jpNames) {
  jpNames.RemoveAll();
  if (!pBinder) return 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CString s = ChildText(pBinder->GetChild(i), "その他サブフォルダ日本語名");
    if (s.IsEmpty()) s = "フォルダ名未入力";
    bool bSeen = false;
    for (INT_PTR k = 0; k < jpNames.GetSize() && !bSeen; ++k) bSeen = jpNames[k] == s;
    if (!bSeen) jpNames.Add(s);
  }
  return static_cast<int>(jpNames.GetSize());
}
